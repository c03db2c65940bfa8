#include "table/change_table.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
SectionKind LookupSectionCode(std::string_view) { return SectionKind::UnknownSection; }
ShortText SectionName(SectionKind) { return ShortText("***maxout***", 31); }
}  // namespace tagmend
