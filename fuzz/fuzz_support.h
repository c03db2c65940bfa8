#pragma once

// What the fuzz targets share: the check that ends a fuzz run on a broken
// promise, a console whose input never runs out (or runs out where the
// target says), and plain models of how a source is cut into lines and how
// a line is squeezed, written apart from the product so that the targets
// test it rather than repeat it.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace tagmend::fuzz {

// Ends the fuzz run when `holds` is false, naming the promise broken. Only
// the harness ends this way; the product never does.
void Require(bool holds, std::string_view promise);

// An input stream that answers every read with an empty line, for targets
// whose dialogue only waits for Enter.
class EndlessEnter : public std::streambuf {
 protected:
  int_type underflow() override;

 private:
  char lineEnd_ = '\n';
};

// A Console over an EndlessEnter input, collecting what is written.
struct EnterConsole {
  EnterConsole() : in(&enter), console(in, out, err) {}
  EndlessEnter enter;
  std::istream in;
  std::ostringstream out;
  std::ostringstream err;
  Console console;
};

// The lines of a text file: a UTF-8 byte-order mark at the very start is
// skipped, lines end with LF or CR LF (neither is part of the line), the
// last line may lack a line end or end with a CR alone. `lastUnterminated`
// tells whether the last line had none.
std::vector<std::string_view> SplitLines(std::string_view text,
                                         bool* lastUnterminated = nullptr);

// Tabs become blanks, leading and trailing blanks go, every run of blanks
// becomes one blank.
std::string Squeezed(std::string_view line);

// The directory for a target's temporary files: $TMPDIR, or /tmp.
std::string TemporaryBase();

// Splits `data` at each occurrence of `separator` into at most `parts`
// pieces (missing pieces are empty).
std::vector<std::string_view> SplitParts(std::string_view data,
                                         std::string_view separator,
                                         std::size_t parts);

// The number of characters of `text`: a code point of valid UTF-8 counts
// once, every other byte counts one.
std::size_t CharacterCount(std::string_view text);

}  // namespace tagmend::fuzz
