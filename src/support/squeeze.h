#pragma once

// Squeezing in place, the work under SqueezeStr, AppendSqueezed and
// IsSqueezed: tabs become blanks, leading and trailing blanks go, and every
// run of blanks becomes one blank. Every line of the source passes through
// here, so the search for the first character to change tests sixteen
// characters at a time where the machine has SSE2 (every x86-64 does), and
// eight at a time elsewhere; any other byte, NUL included, is kept as it is.

#include <cstddef>

namespace tagmend {

// The 0-based offset of the first of the `size` characters at `data` that
// squeezing would change: a tab, a leading blank or the second of two
// adjacent blanks; `size` when there is none. A single trailing blank is
// not counted: it is the caller's to drop.
std::size_t FirstToSqueeze(const char* data, std::size_t size);

// FirstToSqueeze as any machine computes it, eight characters at a time;
// FirstToSqueeze itself where the machine has nothing faster.
std::size_t FirstToSqueezeByWords(const char* data, std::size_t size);

// Finds a line and what squeezing it would change in one pass over it: gives
// the 0-based offset of the first LF of the `size` characters at `data`
// (`size` when there is none) and sets `firstToSqueeze` to FirstToSqueeze
// of the characters before it. A CR before the LF is never to squeeze, so a
// caller that drops it keeps the offset, or the line's length when the
// offset is the CR's.
std::size_t ScanLine(const char* data, std::size_t size,
                     std::size_t& firstToSqueeze);

// Squeezes the `size` characters at `data` in place and gives the length
// left; the characters after it are unspecified. The stretch before
// FirstToSqueeze's offset is only read; nothing is allocated.
std::size_t SqueezeInPlace(char* data, std::size_t size);

// SqueezeInPlace when the caller knows FirstToSqueeze's offset already.
// REQUIRES: `first` == FirstToSqueeze(data, size)
std::size_t SqueezeInPlaceFrom(char* data, std::size_t size, std::size_t first);

}  // namespace tagmend
