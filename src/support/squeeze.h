#pragma once

// Squeezing in place, the work under SqueezeStr, AppendSqueezed and
// IsSqueezed: tabs become blanks, leading and trailing blanks go, and every
// run of blanks becomes one blank. Every line of the source passes through
// here, so the search for the first character to change tests eight
// characters at a time; any other byte, NUL included, is kept as it is.

#include <cstddef>

namespace tagmend {

// The 0-based offset of the first of the `size` characters at `data` that
// squeezing would change: a tab, a leading blank or the second of two
// adjacent blanks; `size` when there is none. A single trailing blank is
// not counted: it is the caller's to drop.
std::size_t FirstToSqueeze(const char* data, std::size_t size);

// Squeezes the `size` characters at `data` in place and gives the length
// left; the characters after it are unspecified. The stretch before
// FirstToSqueeze's offset is only read; nothing is allocated.
std::size_t SqueezeInPlace(char* data, std::size_t size);

}  // namespace tagmend
