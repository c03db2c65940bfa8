#include "settings/underwrite_editor.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
void Underwrite(Console&, std::string_view, ShortText&) {}
void PadStr(ShortText&, std::size_t) {}
void PadStrWith(ShortText&, std::size_t, char) {}
}  // namespace tagmend
