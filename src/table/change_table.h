#pragma once

// The change table: sectioned correction rules. The section catalogue, the
// entries the loader stores and the table that owns them. No ceiling on the
// number of entries.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/short_text.h"

namespace tagmend {

// An entry value holds at most this many characters, counted as
// support/utf8.h counts them (a code point of UTF-8, or a stray byte), and
// so at most kEntryValueBytes bytes.
inline constexpr std::size_t kEntryValueCapacity = 31;
inline constexpr std::size_t kEntryValueBytes = 4 * kEntryValueCapacity;

enum class SectionKind : std::uint8_t {
  None = 0,
  SiteReplace = 1,
  EventReplace = 2,
  SiteEventReplace = 3,
  SiteSubstitution = 4,
  EventSubstitution = 5,
  SiteEventSubstitution = 6,
  SitePattern = 7,
  EventPattern = 8,
  SiteEventPattern = 9,
  SiteExchange = 10,
  RoundReplace = 11,
  RoundDrop = 12,
  UnknownSection = 13,
};

// The header values a section kind works on, in the order they are tried.
enum class SectionFields : std::uint8_t {
  None = 0,
  Site = 1,
  Event = 2,
  SiteThenEvent = 3,
  Round = 4,
};

// One row of the section catalogue: everything the loader and the review
// know about a kind apart from its rule.
struct CatalogueRow {
  std::string_view code;  // the header's three letters, in capitals
  SectionKind kind;
  std::string_view name;  // shown in the review's heading
  SectionFields fields;
  // The first value is a mask pattern and must hold "A", "a" or "n".
  bool patternValue;
  bool secondValueAllowed;
};

// The kind of the first catalogue row whose code equals `code` exactly;
// UnknownSection when none does.
SectionKind LookupSectionCode(std::string_view code);

// The first catalogue row of `kind`. A kind outside the catalogue
// (UnknownSection) gets a row named "***maxout***" that works on no field,
// is no pattern kind and allows a second value.
const CatalogueRow& FindCatalogueRow(SectionKind kind);

// The display name of `kind`; "***maxout***" for a kind outside the
// catalogue.
ShortText SectionName(SectionKind kind);

// One accepted line of the change table; owns its texts. Both hold at most
// kEntryValueCapacity (31) characters: the loader accepts no longer value.
struct ChangeEntry {
  std::string fromText;
  std::optional<std::string> toText;  // absent when the line has one value
  SectionKind kind = SectionKind::None;
  std::uint8_t separator = 1;   // 1 for ">" or none, 0 for ":"
  std::int64_t lineNumber = 0;  // its line in the change table file
};

class ChangeTable {
 public:
  std::size_t entryCount() const { return entries_.size(); }
  // The entry at 1-based `position`.
  const ChangeEntry& At(std::size_t position) const {
    return entries_[position - 1];
  }
  void Add(ChangeEntry entry) { entries_.push_back(std::move(entry)); }
  void Release() {
    entries_.clear();
    entries_.shrink_to_fit();
  }

 private:
  std::vector<ChangeEntry> entries_;
};

}  // namespace tagmend
