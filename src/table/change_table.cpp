/*
 * Holds the fixed catalogue of section kinds and answers lookups from a header's letters to a kind
 * and from a kind to its row. The loader first turns a header into a kind by searching the codes,
 * then uses that kind as an index to learn what its entries may contain. The index works because
 * the rows stand in the order of the enumerators, which is checked while compiling. A kind past
 * the last row is served by a separate row, so callers get a usable row for it too.
 */
#include "table/change_table.h"

#include <array>
#include <cstddef>

namespace tagmend {

namespace {

using F = SectionFields;

// Searched in this order; row 0 (the empty code) is never stored in an
// entry.
constexpr std::array<CatalogueRow, 13> kSectionCatalogue = {{
    {"", SectionKind::None, "NUL", F::None, false, true},
    {"SIR", SectionKind::SiteReplace, "Site Replace", F::Site, false, true},
    {"EVR", SectionKind::EventReplace, "Event Replace", F::Event, false, true},
    {"SER", SectionKind::SiteEventReplace, "S/E Replace", F::SiteThenEvent,
     false, true},
    {"SIS", SectionKind::SiteSubstitution, "Site Substitution", F::Site, false,
     true},
    {"EVS", SectionKind::EventSubstitution, "Event Substitution", F::Event,
     false, true},
    {"SES", SectionKind::SiteEventSubstitution, "S/E Substitution",
     F::SiteThenEvent, false, true},
    {"SIP", SectionKind::SitePattern, "Site Pattern Replace", F::Site, true,
     true},
    {"EVP", SectionKind::EventPattern, "Event Pattern Replace", F::Event, true,
     true},
    {"SEP", SectionKind::SiteEventPattern, "S/E Pattern Replace",
     F::SiteThenEvent, true, true},
    {"SIE", SectionKind::SiteExchange, "Site Exchange", F::Site, false, false},
    {"ROP", SectionKind::RoundReplace, "Round Replace", F::Round, true, true},
    {"ROD", SectionKind::RoundDrop, "Round Drop", F::Round, true, false},
}};

// Row i holds kind i, so a kind finds its row by number.
constexpr bool RowsInKindOrder() {
  for (std::size_t i = 0; i < kSectionCatalogue.size(); ++i) {
    if (static_cast<std::size_t>(kSectionCatalogue[i].kind) != i) {
      return false;
    }
  }
  return true;
}
// A row inserted or moved without its enumerator stops the build here; otherwise FindCatalogueRow
// would hand out the row of another kind.
static_assert(RowsInKindOrder());

constexpr CatalogueRow kOutsideCatalogue = {
    "", SectionKind::UnknownSection, "***maxout***", F::None, false, true};

}  // namespace

SectionKind LookupSectionCode(std::string_view code) {
  for (const CatalogueRow& row : kSectionCatalogue) {
    // The comparison is exact, so "sir" finds nothing and callers must upper-case first. An empty
    // code matches row 0 and gives None, not UnknownSection.
    if (row.code == code) {
      return row.kind;
    }
  }
  return SectionKind::UnknownSection;
}

const CatalogueRow& FindCatalogueRow(SectionKind kind) {
  const auto number = static_cast<std::size_t>(kind);
  // With 13 rows, RoundDrop (12) is the last index inside the array, and UnknownSection (13) is
  // the first outside it. Both results have static storage, so the returned reference stays valid.
  return number < kSectionCatalogue.size() ? kSectionCatalogue[number]
                                           : kOutsideCatalogue;
}

ShortText SectionName(SectionKind kind) {
  return ShortText(FindCatalogueRow(kind).name, 31);
}

}  // namespace tagmend
