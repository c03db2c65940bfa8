#pragma once

// The games of a run. Every game the reader accepts becomes one GameRecord
// holding its text, its Site, Event and Round values (accepted and working,
// each with its enclosing double quotes) and the review's flags. The
// GameTable owns the records and keeps their references at positions 1 to
// gameCount(): in load order after loading, in Site and Event order after the
// first sort, in load order again after the second. Sorting moves references
// only; records never move in memory. There is no ceiling on the number of
// games.
//
// A record holds no storage of its own. Game texts live in large blocks the
// table owns, or, for a text that repeats the source byte for byte, where
// it stands in the source's bytes, which the table then keeps alive; a
// record keeps a pointer and a length. Each value is a small reference: an
// offset and a one-byte length in the game's text while it is the text that
// was extracted and shorter than kInlineValueLimit, and the number of a
// value in the table's value pool once a rule gives it another text or when
// it is longer. Values have no length limit. Copying a value (accepting,
// undoing) copies the reference; the table reads a value through it.
// Nothing the table hands out moves or is freed before ReleaseGames.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/text_numbers.h"

namespace tagmend {

// Which of a game's six header values.
enum class HeaderValue : std::uint8_t {
  Site = 0,
  Event = 1,
  Round = 2,
  WorkSite = 3,
  WorkEvent = 4,
  WorkRound = 5,
};

class GameRecord {
 public:
  // Every line of the game, each followed by CR LF.
  std::string_view text() const { return {text_, textSize_}; }
  // The text's storage, for editing it in place.
  char* textStorage() { return text_; }
  // Makes the `size` characters at `storage`, which must stay in place as
  // long as the record, the game's text. The values that lie in the text
  // keep their offsets.
  void SetText(char* storage, std::size_t size) {
    text_ = storage;
    textSize_ = size;
  }

  // Makes the value `to` refer to what the value `from` refers to.
  void CopyValue(HeaderValue to, HeaderValue from) {
    const auto target = static_cast<unsigned>(to);
    const auto source = static_cast<unsigned>(from);
    valueRefs_[target] = valueRefs_[source];
    valueSizes_[target] = valueSizes_[source];
    pooled_ = static_cast<std::uint8_t>((pooled_ & ~(1u << target)) |
                                        (((pooled_ >> source) & 1u) << target));
  }

  // A value in the text of at least this many characters is kept in the
  // value pool, which holds its length.
  static constexpr std::size_t kInlineValueLimit = 255;

  std::int64_t loadNumber = 0;  // 1-based position in load order

 private:
  friend class GameTable;

  char* text_ = nullptr;
  std::size_t textSize_ = 0;
  // Per value: an offset in the text and a length, or, when its bit in
  // pooled_ is set, a number in the value pool.
  std::array<std::uint32_t, 6> valueRefs_{};
  std::array<std::uint8_t, 6> valueSizes_{};
  std::uint8_t pooled_ = 0;

 public:
  bool proposed = false;  // the entry under review proposed a change
  bool changed = false;   // the header text is to be rewritten
  bool marked = false;    // a Marked tag is to be added
  // The header values were taken as the game was read, all of them from
  // its text (ExtractInTextHeaderValues).
  bool valuesTaken = false;
};

// Storage handed out in pieces from large blocks, freed all at once. Blocks
// double in size from `firstBlockSize` up to `blockSize`, so a small table
// stays small; a piece larger than the current block size gets a block of
// its own.
class TextArena {
 public:
  TextArena(std::size_t firstBlockSize, std::size_t blockSize)
      : firstBlockSize_(firstBlockSize),
        blockSize_(blockSize),
        nextBlockSize_(firstBlockSize) {}

  // `size` characters of new storage, uninitialised; stays in place until
  // Release.
  char* Allocate(std::size_t size);
  void Release();
  // Takes over every block of `other`, which is left empty.
  void Adopt(TextArena& other);

 private:
  std::size_t firstBlockSize_;
  std::size_t blockSize_;
  std::size_t nextBlockSize_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

class GameRef;

class GameTable {
 public:
  // Stores a new record with a copy of `text` and the next load number, at
  // position gameCount() + 1. Returns the record.
  GameRecord& AddGame(std::string_view text);
  // Stores a new record as AddGame does, but whose text is the `size`
  // characters at `text` themselves, without a copy: they lie in the
  // storage that `owner` keeps alive, which the table holds until
  // ReleaseGames and may edit in place. Texts of one owner that follow each
  // other there can be written out as one piece (Adjoining).
  GameRecord& AddGameInPlace(char* text, std::size_t size,
                             const std::shared_ptr<void>& owner,
                             std::string_view ownerBytes);
  // Makes room for `count` games in all, so that adding games up to that
  // count moves no references.
  void ReserveGames(std::size_t count) { positions_.reserve(count); }
  // Moves every game of `other` (loaded, not yet extracted) behind the games
  // of this table, in their order; the records stay where they are. `other`
  // is left empty. The load numbers of the moved games follow on once
  // NumberAppendedGames is called (the games added meanwhile are numbered
  // at once): a join of many tables numbers their games together, on several
  // threads, instead of one record after another.
  void AppendGames(GameTable& other);
  // Gives the games moved by AppendGames since the last call their load
  // numbers.
  void NumberAppendedGames();
  // True when the `gap` characters from `end` to `next` lie in the storage
  // of one owner of in-place texts (so that they can be read): `end` being
  // where one text ends and `next` where another begins.
  bool Adjoining(const char* end, const char* next) const;
  // True when a text of the table was stored in place.
  bool HoldsInPlaceTexts() const { return !owners_.empty(); }

  std::size_t gameCount() const { return positions_.size(); }

  // The record at 1-based `position`, 1 to gameCount().
  GameRecord& At(std::size_t position) { return *positions_[position - 1]; }
  const GameRecord& At(std::size_t position) const {
    return *positions_[position - 1];
  }
  // The game at 1-based `position`, 1 to gameCount(), as a handle.
  GameRef GameAt(std::size_t position);

  // The references in position order, for the sorts.
  std::vector<GameRecord*>& References() { return positions_; }
  // Every record of the table once, in load order as the records lie in
  // memory, in runs of at most `most` (> 0) records that follow each other
  // there: for a pass over the games that may take them in any order, and
  // so reads memory in sequence.
  std::vector<std::span<GameRecord>> RecordRuns(std::size_t most);
  // Puts the games in load order by the order their records lie in, when
  // that is load order (each record's load number is its place there):
  // true then; otherwise false, with nothing moved.
  bool PlaceInStoredOrder();

  // `size` characters of new text storage, uninitialised, for a game text
  // that grows.
  char* NewTextStorage(std::size_t size) { return texts_.Allocate(size); }
  // Takes over the blocks of `arena`, which is left empty, so that texts
  // stored there live as long as the table's own.
  void AdoptTextStorage(TextArena& arena) { texts_.Adopt(arena); }

  // The value `which` of `game`, a record of this table: quotes included,
  // empty until extracted. The accepted values are site, event and round;
  // the working values the rules change are workSite, workEvent, workRound.
  std::string_view Value(const GameRecord& game, HeaderValue which) const {
    const auto index = static_cast<unsigned>(which);
    if ((game.pooled_ >> index) & 1u) {
      return pool_.texts()[game.valueRefs_[index]];
    }
    return {game.text_ + game.valueRefs_[index], game.valueSizes_[index]};
  }
  std::string_view site(const GameRecord& game) const {
    return Value(game, HeaderValue::Site);
  }
  std::string_view event(const GameRecord& game) const {
    return Value(game, HeaderValue::Event);
  }
  std::string_view round(const GameRecord& game) const {
    return Value(game, HeaderValue::Round);
  }
  std::string_view workSite(const GameRecord& game) const {
    return Value(game, HeaderValue::WorkSite);
  }
  std::string_view workEvent(const GameRecord& game) const {
    return Value(game, HeaderValue::WorkEvent);
  }
  std::string_view workRound(const GameRecord& game) const {
    return Value(game, HeaderValue::WorkRound);
  }

  // Makes the `size` characters at 0-based `offset` of the text of `game`
  // the value `which`. REQUIRES: the characters lie in the text.
  void SetTextValue(GameRecord& game, HeaderValue which, std::size_t offset,
                    std::size_t size);
  // True when SetTextValue keeps such a value in the text, touching only
  // the record (games of one table may then be given their values on
  // several threads at once); false when it goes to the value pool.
  static bool StaysInText(std::size_t offset, std::size_t size) {
    return offset <= UINT32_MAX && size < GameRecord::kInlineValueLimit;
  }
  // Makes a copy of `value` in the value pool, which keeps each distinct
  // value once, the value `which` of `game`.
  void SetValue(GameRecord& game, HeaderValue which, std::string_view value);
  // The number of `value` in the value pool, a copy of it added when it is
  // new; for giving many games one value (SetPooledValue).
  std::uint32_t PoolNumber(std::string_view value);
  // Makes the pooled value `number` (from PoolNumber) the value `which` of
  // `game`.
  void SetPooledValue(GameRecord& game, HeaderValue which,
                      std::uint32_t number);

  // Releases every record, every text and value, and the table itself.
  void ReleaseGames();

 private:
  // Records are kept in chunks that never grow past their reserved size, so
  // a record never moves. Chunks double in size up to kRecordsPerChunk.
  static constexpr std::size_t kFirstRecordsPerChunk = 64;
  static constexpr std::size_t kRecordsPerChunk = 65536;

  std::vector<std::vector<GameRecord>> records_;
  std::size_t recordCount_ = 0;
  std::vector<GameRecord*> positions_;
  // The games moved by AppendGames and not yet numbered: 0-based positions
  // from `begin` to `end`, whose load numbers are `offset` too small.
  struct Appended {
    std::size_t begin;
    std::size_t end;
    std::int64_t offset;
  };
  std::vector<Appended> appended_;
  TextArena texts_{4 << 10, 16 << 20};
  TextArena valueStore_{1 << 10, 64 << 10};
  // The storage of in-place texts, with its bytes.
  struct TextOwner {
    std::shared_ptr<void> owner;
    std::string_view bytes;
  };
  std::vector<TextOwner> owners_;
  TextNumbers pool_;  // the pooled values by number, in valueStore_
};

// One game of a table: its record together with the table that owns it and
// keeps its values. A copy is as cheap as two pointers and refers to the same
// game; it stays valid as long as the record (until ReleaseGames). Rules, the
// review and the header rewrite take a game this way and ask it for the
// record's fields by their names.
class GameRef {
 public:
  GameRef(GameTable& table, GameRecord& record)
      : table_(&table), record_(&record) {}

  GameTable& table() const { return *table_; }
  // The record, for its flags, its load number and its text storage.
  GameRecord& record() const { return *record_; }

  std::string_view text() const { return record_->text(); }
  std::string_view Value(HeaderValue which) const {
    return table_->Value(*record_, which);
  }
  std::string_view site() const { return Value(HeaderValue::Site); }
  std::string_view event() const { return Value(HeaderValue::Event); }
  std::string_view round() const { return Value(HeaderValue::Round); }
  std::string_view workSite() const { return Value(HeaderValue::WorkSite); }
  std::string_view workEvent() const { return Value(HeaderValue::WorkEvent); }
  std::string_view workRound() const { return Value(HeaderValue::WorkRound); }

  // Gives the value `which` the text `value`, kept in the table's value
  // pool.
  void SetValue(HeaderValue which, std::string_view value) const {
    table_->SetValue(*record_, which, value);
  }
  // Makes the value `to` refer to what the value `from` refers to.
  void CopyValue(HeaderValue to, HeaderValue from) const {
    record_->CopyValue(to, from);
  }

 private:
  GameTable* table_;
  GameRecord* record_;
};

inline GameRef GameTable::GameAt(std::size_t position) {
  return GameRef(*this, At(position));
}

}  // namespace tagmend
