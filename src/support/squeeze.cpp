#include "support/squeeze.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)

constexpr std::size_t kBlock = 16;

__m128i LoadBlock(const char* data) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
}

// One bit for each of the sixteen characters of `block`, the lowest for the
// first, set where the character is `ch`.
unsigned BitsEqualTo(__m128i block, char ch) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(ch))));
}

// The bits of the characters of `block` that squeezing would change: a tab,
// or a blank after a blank. `blankBefore` is 1 when the character before
// them is a blank. Sets `blanks` to the bits of the blanks.
unsigned BlockToSqueeze(__m128i block, unsigned blankBefore, unsigned& blanks) {
  blanks = BitsEqualTo(block, ' ');
  return BitsEqualTo(block, '\t') | (blanks & ((blanks << 1) | blankBefore));
}

// FirstToSqueeze on at least sixteen characters.
std::size_t FirstToSqueezeByBlocks(const char* data, std::size_t size) {
  // Set at the start, so that a leading blank counts.
  unsigned blankBefore = 1;
  unsigned blanks = 0;
  std::size_t read = 0;
  for (; read + kBlock <= size; read += kBlock) {
    const unsigned found =
        BlockToSqueeze(LoadBlock(data + read), blankBefore, blanks);
    if (found != 0) {
      return read + static_cast<std::size_t>(std::countr_zero(found));
    }
    blankBefore = blanks >> (kBlock - 1);
  }
  if (read == size) {
    return size;
  }
  // The last sixteen characters, some tested already: none of those is
  // found again, or the loop would have stopped at it.
  const std::size_t last = size - kBlock;
  const unsigned found = BlockToSqueeze(LoadBlock(data + last),
                                        data[last - 1] == ' ' ? 1 : 0, blanks);
  return found == 0 ? size
                    : last + static_cast<std::size_t>(std::countr_zero(found));
}

#endif

}  // namespace

std::size_t FirstToSqueeze(const char* data, std::size_t size) {
#if defined(__SSE2__)
  if (size >= kBlock) {
    return FirstToSqueezeByBlocks(data, size);
  }
#endif
  return FirstToSqueezeByWords(data, size);
}

std::size_t FirstToSqueezeByWords(const char* data, std::size_t size) {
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

std::size_t ScanLine(const char* data, std::size_t size,
                     std::size_t& firstToSqueeze) {
  std::size_t read = 0;
#if defined(__SSE2__)
  // Whole blocks while they lie in the characters; the first to squeeze is
  // kept once found, and the blanks and tabs after the LF do not count.
  constexpr std::size_t kNone = SIZE_MAX;
  std::size_t first = kNone;
  unsigned blankBefore = 1;
  unsigned blanks = 0;
  for (; read + kBlock <= size; read += kBlock) {
    const __m128i block = LoadBlock(data + read);
    unsigned found = BlockToSqueeze(block, blankBefore, blanks);
    const unsigned lineEnds = BitsEqualTo(block, '\n');
    if (lineEnds != 0) {
      const auto end =
          read + static_cast<std::size_t>(std::countr_zero(lineEnds));
      found &= (lineEnds & (0 - lineEnds)) - 1;
      if (first == kNone) {
        first = found != 0
                    ? read + static_cast<std::size_t>(std::countr_zero(found))
                    : end;
      }
      firstToSqueeze = first;
      return end;
    }
    if (first == kNone && found != 0) {
      first = read + static_cast<std::size_t>(std::countr_zero(found));
    }
    blankBefore = blanks >> (kBlock - 1);
  }
#endif
  // The characters left, too few for a block (or every one, elsewhere).
  const void* lineEnd = std::memchr(data + read, '\n', size - read);
  const std::size_t end =
      lineEnd == nullptr
          ? size
          : static_cast<std::size_t>(static_cast<const char*>(lineEnd) - data);
#if defined(__SSE2__)
  if (first != kNone) {
    firstToSqueeze = first;
    return end;
  }
#endif
  firstToSqueeze = FirstToSqueeze(data, end);
  return end;
}

std::size_t SqueezeInPlace(char* data, std::size_t size) {
  return SqueezeInPlaceFrom(data, size, FirstToSqueeze(data, size));
}

// From the first character to change on, the characters are moved left.
std::size_t SqueezeInPlaceFrom(char* data, std::size_t size,
                               std::size_t first) {
  std::size_t read = first;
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
