/*
 * Ends the process when a stated condition fails, feeds a stream with newlines without end, and
 * cuts, squeezes and counts text by plain byte scans. The two splitting functions return views
 * into the caller's bytes, so those bytes must outlive the result, while squeezing builds a string
 * of its own.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace tagmend::fuzz {

void Require(bool holds, std::string_view promise) {
  if (holds) {
    return;
  }
  std::fprintf(stderr, "\nbroken promise: %.*s\n",
               static_cast<int>(promise.size()), promise.data());
  std::abort();
}

EndlessEnter::int_type EndlessEnter::underflow() {
  // The get area is the one member character, so each consumed newline leads back here and end of
  // file is never reported.
  setg(&lineEnd_, &lineEnd_, &lineEnd_ + 1);
  return traits_type::to_int_type(lineEnd_);
}

std::vector<std::string_view> SplitLines(std::string_view text,
                                         bool* lastUnterminated) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  std::vector<std::string_view> lines;
  bool unterminated = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A CR at the very end is taken as the last line's end, too.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    // Only text left after the last LF gets here: "a\n" gives one terminated line, "a\nb" gives
    // two with the last unterminated.
    if (end == std::string_view::npos) {
      unterminated = true;
      break;
    }
    text.remove_prefix(end + 1);
  }
  if (lastUnterminated != nullptr) {
    *lastUnterminated = unterminated;
  }
  return lines;
}

std::string Squeezed(std::string_view line) {
  std::string out;
  bool pendingBlank = false;
  for (char ch : line) {
    if (ch == ' ' || ch == '\t') {
      // A blank is only noted here and written before the next other character, so leading and
      // trailing ones vanish: " a \t b " gives "a b".
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) {
      out += ' ';
      pendingBlank = false;
    }
    out += ch;
  }
  return out;
}

std::string TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && *base != '\0' ? base : "/tmp";
}

std::vector<std::string_view> SplitParts(std::string_view data,
                                         std::string_view separator,
                                         std::size_t parts) {
  std::vector<std::string_view> pieces;
  while (pieces.size() + 1 < parts) {
    const std::size_t at = data.find(separator);
    if (at == std::string_view::npos) {
      break;
    }
    pieces.push_back(data.substr(0, at));
    data.remove_prefix(at + separator.size());
  }
  // The last piece keeps any further separators: "a,b,c" cut at "," into 2 parts gives "a" and
  // "b,c".
  pieces.push_back(data);
  while (pieces.size() < parts) {
    pieces.emplace_back();
  }
  return pieces;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    }
    bool valid = length > 1 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
    }
    if (valid && length >= 3) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      // No overlong forms, no surrogates, nothing above U+10FFFF.
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
          (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        valid = false;
      }
    }
    // A malformed sequence advances one byte, so its remaining bytes are examined afresh: E2 82 41
    // counts 3.
    i += valid ? length : 1;
    ++count;
  }
  return count;
}

}  // namespace tagmend::fuzz
