#include "support/squeeze.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tagmend {

namespace {

bool IsBlankOrTab(char ch) {
  return ch == ' ' || ch == '\t';
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;

// The top bit of every byte of `word` that equals `ch`, and no other bit.
std::uint64_t BytesEqualTo(std::uint64_t word, char ch) {
  const std::uint64_t diff =
      word ^ (kEveryByte * static_cast<unsigned char>(ch));
  return ~(((diff & kLowBits) + kLowBits) | diff | kLowBits);
}

// The top bit of every byte of the eight characters at `data` that squeezing
// would change: a tab, or a blank after a blank. `blankBefore` has the top
// bit of its lowest byte set when the character before them is a blank.
std::uint64_t WordToSqueeze(const char* data, std::uint64_t blankBefore,
                            std::uint64_t& blanks) {
  std::uint64_t word;
  std::memcpy(&word, data, sizeof word);
  blanks = BytesEqualTo(word, ' ');
  return BytesEqualTo(word, '\t') | (blanks & ((blanks << 8) | blankBefore));
}

}  // namespace

std::size_t FirstToSqueeze(const char* data, std::size_t size) {
  std::size_t read = 0;
  // Top bit of the lowest byte set when the character before is a blank;
  // set at the start, so that a leading blank counts.
  std::uint64_t blankBefore = 0x80;
  if constexpr (std::endian::native == std::endian::little) {
    if (size >= 8) {
      std::uint64_t blanks = 0;
      for (; read + 8 <= size; read += 8) {
        const std::uint64_t found =
            WordToSqueeze(data + read, blankBefore, blanks);
        if (found != 0) {
          return read + static_cast<std::size_t>(std::countr_zero(found) / 8);
        }
        blankBefore = blanks >> 56;
      }
      if (read == size) {
        return size;
      }
      // The last eight characters, some tested already: none of those is
      // found again, or the loop would have stopped at it.
      const std::size_t last = size - 8;
      const std::uint64_t found =
          WordToSqueeze(data + last, data[last - 1] == ' ' ? 0x80 : 0, blanks);
      return found == 0
                 ? size
                 : last + static_cast<std::size_t>(std::countr_zero(found) / 8);
    }
  }
  bool previousBlank = blankBefore != 0;
  for (; read < size; ++read) {
    const char ch = data[read];
    if (ch == '\t' || (ch == ' ' && previousBlank)) {
      break;
    }
    previousBlank = ch == ' ';
  }
  return read;
}

// From the first character to change on, the characters are moved left.
std::size_t SqueezeInPlace(char* data, std::size_t size) {
  std::size_t read = FirstToSqueeze(data, size);
  if (read == size) {
    return size > 0 && data[size - 1] == ' ' ? size - 1 : size;
  }
  bool previousBlank = read == 0 || data[read - 1] == ' ';
  std::size_t write = read;
  for (; read < size; ++read) {
    const char ch = data[read];
    if (IsBlankOrTab(ch)) {
      if (!previousBlank) {
        data[write++] = ' ';
        previousBlank = true;
      }
    } else {
      data[write++] = ch;
      previousBlank = false;
    }
  }
  if (write > 0 && data[write - 1] == ' ') {
    --write;
  }
  return write;
}

}  // namespace tagmend
