#pragma once

// Numbers for distinct texts, equal texts getting one number.
// `TextNumbers` is an open-addressing table over the texts' hashes that
// numbers texts as they come (0, 1, 2, ...); `NumberTexts` numbers the
// texts of many items at once on the machine's threads. A TextNumbers is
// used by one thread at a time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "support/parallel_for.h"

namespace tagmend {

class TextNumbers {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  static std::uint64_t HashOf(std::string_view text) {
    return std::hash<std::string_view>{}(text);
  }

  // The number of `text`, whose hash is `hash`; a text not seen before gets
  // the next number. The table keeps `text` itself, not a copy: it must stay
  // in place as long as the table.
  std::uint32_t NumberOf(std::string_view text, std::uint64_t hash) {
    if ((texts_.size() + 1) * 2 > SlotCount()) {
      Grow();
    }
    for (std::size_t at = (hash >> 16) & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.number == kNone) {
        slot = {hash, static_cast<std::uint32_t>(texts_.size())};
        texts_.push_back(text);
        hashes_.push_back(hash);
        return slot.number;
      }
      if (slot.hash == hash && texts_[slot.number] == text) {
        return slot.number;
      }
    }
  }
  std::uint32_t NumberOf(std::string_view text) {
    return NumberOf(text, HashOf(text));
  }

  // The number of `text`, whose hash is `hash`, or kNone when it has none.
  std::uint32_t Find(std::string_view text, std::uint64_t hash) const {
    if (!slots_) {
      return kNone;
    }
    for (std::size_t at = (hash >> 16) & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.number == kNone ||
          (slot.hash == hash && texts_[slot.number] == text)) {
        return slot.number;
      }
    }
  }

  // Asks the processor for the slot where a search for `hash` begins, some
  // time before NumberOf or Find looks for it.
  void PrefetchSlot(std::uint64_t hash) const {
    if (slots_) {
      __builtin_prefetch(&slots_[(hash >> 16) & mask_]);
    }
  }

  // The texts by number, and their hashes.
  const std::vector<std::string_view>& texts() const { return texts_; }
  const std::vector<std::uint64_t>& hashes() const { return hashes_; }

  // How many bytes the texts take together.
  std::size_t TextBytes() const {
    std::size_t bytes = 0;
    for (const std::string_view text : texts_) {
      bytes += text.size();
    }
    return bytes;
  }
  // Copies the texts one after the other, in number order, to the
  // TextBytes() bytes at `storage`, which must stay in place as long as the
  // table, and keeps those copies instead; on up to `threads` threads.
  void MoveTexts(char* storage, std::size_t threads) {
    std::vector<std::size_t> starts(texts_.size() + 1, 0);
    for (std::size_t n = 0; n < texts_.size(); ++n) {
      starts[n + 1] = starts[n] + texts_[n].size();
    }
    ParallelFor(
        texts_.size(),
        std::max<std::size_t>(
            16384, texts_.size() / std::max<std::size_t>(threads, 1)),
        [&](std::size_t begin, std::size_t end) {
          for (std::size_t n = begin; n < end; ++n) {
            std::copy(texts_[n].begin(), texts_[n].end(), storage + starts[n]);
            texts_[n] = std::string_view(storage + starts[n], texts_[n].size());
          }
        });
  }

  // Makes room for `count` texts in all.
  void Reserve(std::size_t count) {
    texts_.reserve(count);
    hashes_.reserve(count);
    std::size_t size = 64;
    while (size < count * 2) {
      size *= 2;
    }
    if (size > SlotCount()) {
      Rehash(size);
    }
  }

 private:
  struct Slot {
    std::uint64_t hash;
    std::uint32_t number;  // kNone in an empty slot
  };

  std::size_t SlotCount() const { return slots_ ? mask_ + 1 : 0; }
  void Grow() { Rehash(std::max<std::size_t>(64, SlotCount() * 2)); }
  void Rehash(std::size_t size) {
    const std::unique_ptr<Slot[]> old = std::move(slots_);
    const std::size_t oldCount = old ? mask_ + 1 : 0;
    // Left uninitialised and emptied on several threads when large: the
    // first touch of each fresh page costs a fault, and faults taken on
    // several threads at once end sooner.
    slots_ = std::make_unique_for_overwrite<Slot[]>(size);
    mask_ = size - 1;
    ParallelFor(
        size, std::size_t{1} << 16, [this](std::size_t begin, std::size_t end) {
          std::fill(slots_.get() + begin, slots_.get() + end, Slot{0, kNone});
        });
    for (std::size_t i = 0; i < oldCount; ++i) {
      const Slot& slot = old[i];
      if (slot.number == kNone) {
        continue;
      }
      std::size_t at = (slot.hash >> 16) & mask_;
      while (slots_[at].number != kNone) {
        at = (at + 1) & mask_;
      }
      slots_[at] = slot;
    }
  }

  std::unique_ptr<Slot[]> slots_;
  std::size_t mask_ = 0;
  std::vector<std::string_view> texts_;
  std::vector<std::uint64_t> hashes_;
};

// The distinct texts of items 0 to count - 1, numbered in the order they
// first appear: `numbers` has each item's number, `table` the texts.
struct NumberedTexts {
  std::vector<std::uint32_t> numbers;
  TextNumbers table;
};

// Numbers the texts `textOf(i)` of items 0 to `count` - 1 on up to
// `threads` threads: each thread numbers the texts of one stretch of the
// items (an item whose text equals the one before it costs no lookup),
// then the stretches' texts are numbered together, stretch after stretch,
// and each item's number is translated. The numbers are those a single
// pass in item order would give, whatever the threads. The texts must stay
// in place as long as the result is used; `textOf` may be called more than
// once for an item.
template <typename TextOf>
NumberedTexts NumberTexts(std::size_t count, std::size_t threads,
                          TextOf textOf) {
  // The texts of the items this far ahead are asked for early: items'
  // texts lie far apart, and each would otherwise begin with a wait.
  constexpr std::size_t kReadAhead = 16;
  const std::size_t stretches =
      std::clamp<std::size_t>(threads, 1, count / 16384 + 1);
  const auto startOf = [count, stretches](std::size_t stretch) {
    return count * stretch / stretches;
  };
  NumberedTexts result;
  result.numbers.resize(count);
  std::vector<TextNumbers> local(stretches);
  ParallelFor(stretches, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t stretch = begin; stretch < end; ++stretch) {
      TextNumbers& numbers = local[stretch];
      std::string_view last;
      std::uint32_t lastNumber = 0;
      const std::size_t stretchEnd = startOf(stretch + 1);
      for (std::size_t i = startOf(stretch); i < stretchEnd; ++i) {
        if (i + kReadAhead < stretchEnd) {
          __builtin_prefetch(textOf(i + kReadAhead).data());
        }
        const std::string_view text = textOf(i);
        if (i == startOf(stretch) || text != last) {
          last = text;
          lastNumber = numbers.NumberOf(text);
        }
        result.numbers[i] = lastNumber;
      }
    }
  });
  TextNumbers& all = result.table;
  std::size_t most = 0;  // what the stretches numbered, repeats included
  for (const TextNumbers& numbers : local) {
    most += numbers.texts().size();
  }
  all.Reserve(most);
  std::vector<std::vector<std::uint32_t>> numberOf(stretches);
  for (std::size_t stretch = 0; stretch < stretches; ++stretch) {
    const TextNumbers& numbers = local[stretch];
    numberOf[stretch].reserve(numbers.texts().size());
    for (std::size_t n = 0; n < numbers.texts().size(); ++n) {
      if (n + kReadAhead < numbers.texts().size()) {
        all.PrefetchSlot(numbers.hashes()[n + kReadAhead]);
      }
      numberOf[stretch].push_back(
          all.NumberOf(numbers.texts()[n], numbers.hashes()[n]));
    }
  }
  if (stretches > 1) {
    ParallelFor(stretches, 1, [&](std::size_t begin, std::size_t end) {
      for (std::size_t stretch = begin; stretch < end; ++stretch) {
        for (std::size_t i = startOf(stretch); i < startOf(stretch + 1); ++i) {
          result.numbers[i] = numberOf[stretch][result.numbers[i]];
        }
      }
    });
  }
  return result;
}

}  // namespace tagmend
