/*
 * Checks the section catalogue from three sides: three-letter code to kind, kind to display name,
 * and kind to the row of rules for its entries. Kind 13 is the shared answer for codes that match
 * nothing.
 */
#include "table/change_table.h"

#include <gtest/gtest.h>

namespace tagmend {
namespace {

TEST(LookupSectionCode, CatalogueCodesAndUnknownOnes) {
  // An empty code gives 0, not 13, and case matters: "sir" is unknown although "SIR" is 1.
  const std::pair<const char*, int> cases[] = {
      {"SIR", 1},  {"EVR", 2},  {"SER", 3},   {"SIS", 4},  {"EVS", 5},
      {"SES", 6},  {"SIP", 7},  {"EVP", 8},   {"SEP", 9},  {"SIE", 10},
      {"ROP", 11}, {"ROD", 12}, {"", 0},      {"sir", 13}, {"S/R", 13},
      {"ROR", 13}, {"SI", 13},  {"SIRX", 13},
  };
  for (const auto& [code, kind] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(kind, static_cast<int>(LookupSectionCode(code)));
  }
}

TEST(SectionName, DisplayNamesAndTheMaxout) {
  // These are names for display, not header spellings: the loader tests reject "*S/E Replace" and
  // "*Round Replace".
  const std::pair<int, const char*> cases[] = {
      {0, "NUL"},
      {1, "Site Replace"},
      {2, "Event Replace"},
      {3, "S/E Replace"},
      {4, "Site Substitution"},
      {5, "Event Substitution"},
      {6, "S/E Substitution"},
      {7, "Site Pattern Replace"},
      {8, "Event Pattern Replace"},
      {9, "S/E Pattern Replace"},
      {10, "Site Exchange"},
      {11, "Round Replace"},
      {12, "Round Drop"},
      {13, "***maxout***"},
      {200, "***maxout***"},
  };
  for (const auto& [kind, name] : cases) {
    SCOPED_TRACE(kind);
    const ShortText shown = SectionName(static_cast<SectionKind>(kind));
    EXPECT_EQ(name, shown);
    EXPECT_EQ(31u, shown.capacity());
  }
}

TEST(FindCatalogueRow, KindsOutsideTheCatalogueWorkOnNothing) {
  // The fallback row demands no pattern and allows a second value, which fits the loader test
  // where a>b is stored under kind 13.
  for (const int kind : {13, 200}) {
    SCOPED_TRACE(kind);
    const CatalogueRow& row = FindCatalogueRow(static_cast<SectionKind>(kind));
    EXPECT_EQ(SectionFields::None, row.fields);
    EXPECT_FALSE(row.patternValue);
    EXPECT_TRUE(row.secondValueAllowed);
  }
  // Each kind finds its own row, not the first with its facts.
  EXPECT_EQ(SectionKind::RoundDrop,
            FindCatalogueRow(SectionKind::RoundDrop).kind);
}

}  // namespace
}  // namespace tagmend
