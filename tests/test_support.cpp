#include "test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tagmend::testing {

ScopedTempDir::ScopedTempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tagmend-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = pattern;
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Visible(std::string_view bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r':
        shown += "\\r";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\a':
        shown += "\\a";
        break;
      case '\t':
        shown += "\\t";
        break;
      default:
        if (c < 32 || c >= 127) {
          static const char* digits = "0123456789ABCDEF";
          shown += "\\x";
          shown += digits[c >> 4];
          shown += digits[c & 15];
        } else {
          shown += static_cast<char>(c);
        }
    }
  }
  return shown;
}

std::string FirstDifference(std::string_view expected,
                            std::string_view actual) {
  if (expected == actual) {
    return "";
  }
  std::size_t line = 1;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) {
    if (expected[i] == '\n') {
      ++line;
      start = i + 1;
    }
    ++i;
  }
  auto lineAt = [start](std::string_view text) {
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos
                                  ? std::string_view::npos
                                  : end - start + 1);
  };
  return "first difference in line " + std::to_string(line) +
         "\n  expected: " + Visible(lineAt(expected)) +
         "\n  actual:   " + Visible(lineAt(actual));
}

}  // namespace tagmend::testing
