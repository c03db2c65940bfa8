// The underwrite editor over (value, label, typed lines): the first line of
// the input is the value, the second the label, the rest is typed. The value
// keeps its capacity of 127 whatever is typed, and when no typed line is cut
// to the reply's capacity the editor ends with the value a plain model of
// underwriting gives: blank keeps, asterisk deletes, any other character
// replaces, past the end extends, the result squeezed, an emptied value
// restored; or it takes the quit path when the typed lines run out first.

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "settings/underwrite_editor.h"
#include "support/short_text.h"

namespace tagmend::fuzz {
namespace {

constexpr std::size_t kValueCapacity = 127;

// The lines std::getline gives for `typed`, each without a CR before its end.
std::vector<std::string> TypedLines(std::string_view typed) {
  std::vector<std::string> lines;
  while (!typed.empty()) {
    const std::size_t end = typed.find('\n');
    std::string line(typed.substr(0, end));
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) {
      break;
    }
    typed.remove_prefix(end + 1);
  }
  return lines;
}

struct Outcome {
  bool quit = false;
  std::string value;
};

Outcome Model(std::string value, const std::vector<std::string>& lines) {
  const std::string atEntry = value;
  for (std::string typed : lines) {
    if (typed.empty()) {
      return {false, value};
    }
    if (typed.size() == 1 &&
        std::string_view("*HhQq").find(typed[0]) != std::string_view::npos) {
      const char answer = typed[0] == 'h'   ? 'H'
                          : typed[0] == 'q' ? 'Q'
                                            : typed[0];
      return {false, std::string(1, answer)};
    }
    if (typed.size() >= 4 && value.size() > typed.size() &&
        typed[typed.size() - 4] == '.') {
      typed.resize(value.size(), '*');
    }
    for (std::size_t i = typed.size(); i > 0 && typed[i - 1] == ' '; --i) {
      typed[i - 1] = '*';
    }
    const std::size_t width = std::max(value.size(), typed.size());
    value.resize(width, ' ');
    typed.resize(width, ' ');
    for (std::size_t i = 0; i < width; ++i) {
      if (typed[i] == '*') {
        value[i] = ' ';
      } else if (typed[i] != ' ') {
        value[i] = typed[i];
      }
    }
    value = Squeezed(value);
    if (value.empty()) {
      value = atEntry;
    }
  }
  return {true, {}};
}

}  // namespace

void TestOneInput(std::string_view input) {
  const std::vector<std::string_view> parts = SplitParts(input, "\n", 3);
  ShortText value(kValueCapacity);
  value = parts[0];
  const std::string label(parts[1]);
  const std::vector<std::string> lines = TypedLines(parts[2]);

  std::istringstream in{std::string(parts[2])};
  std::ostringstream out;
  std::ostringstream err;
  Console console(in, out, err);
  const std::string start(value.view());
  int exitCode = -1;
  try {
    Underwrite(console, label, value);
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  } catch (const FatalFault& fault) {
    Require(false, "the editor ends no run: " + fault.message);
  }
  Require(
      value.capacity() == kValueCapacity && value.length() <= kValueCapacity,
      "the value keeps its capacity of 127");
  Require(exitCode == -1 || exitCode == 0 || exitCode == 3,
          "the editor ends only by the quit path at the end of input");

  const bool anyCut = std::any_of(
      lines.begin(), lines.end(),
      [](const std::string& line) { return line.size() > kValueCapacity; });
  if (anyCut) {
    return;
  }
  const Outcome expected = Model(start, lines);
  Require(expected.quit == (exitCode != -1),
          "the editor quits when the typed lines run out");
  Require(expected.quit || value == expected.value,
          "the edited value is what underwriting gives");
}

}  // namespace tagmend::fuzz
