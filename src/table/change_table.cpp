#include "table/change_table.h"

#include <array>

namespace tagmend {

namespace {

struct CatalogueRow {
  std::string_view code;
  SectionKind kind;
  std::string_view name;
};

// Searched in this order; row 0 (the empty code) is never stored in an
// entry.
constexpr std::array<CatalogueRow, 13> kSectionCatalogue = {{
    {"", SectionKind::None, "NUL"},
    {"SIR", SectionKind::SiteReplace, "Site Replace"},
    {"EVR", SectionKind::EventReplace, "Event Replace"},
    {"SER", SectionKind::SiteEventReplace, "S/E Replace"},
    {"SIS", SectionKind::SiteSubstitution, "Site Substitution"},
    {"EVS", SectionKind::EventSubstitution, "Event Substitution"},
    {"SES", SectionKind::SiteEventSubstitution, "S/E Substitution"},
    {"SIP", SectionKind::SitePattern, "Site Pattern Replace"},
    {"EVP", SectionKind::EventPattern, "Event Pattern Replace"},
    {"SEP", SectionKind::SiteEventPattern, "S/E Pattern Replace"},
    {"SIE", SectionKind::SiteExchange, "Site Exchange"},
    {"ROP", SectionKind::RoundReplace, "Round Replace"},
    {"ROD", SectionKind::RoundDrop, "Round Drop"},
}};

}  // namespace

SectionKind LookupSectionCode(std::string_view code) {
  for (const CatalogueRow& row : kSectionCatalogue) {
    if (row.code == code) {
      return row.kind;
    }
  }
  return SectionKind::UnknownSection;
}

ShortText SectionName(SectionKind kind) {
  for (const CatalogueRow& row : kSectionCatalogue) {
    if (row.kind == kind) {
      return ShortText(row.name, 31);
    }
  }
  return ShortText("***maxout***", 31);
}

}  // namespace tagmend
