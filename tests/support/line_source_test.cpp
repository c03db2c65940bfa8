#include "support/line_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/squeeze.h"
#include "test_support.h"

namespace tagmend {
namespace {

// Every line `source` gives, checking that AtEnd turns true exactly with
// the last one and that a further read gives false and an empty line.
std::vector<std::string> AllLines(LineSource& source) {
  std::vector<std::string> lines;
  std::string_view line;
  while (source.NextLine(line)) {
    EXPECT_FALSE(lines.size() > 100000) << "the source does not end";
    lines.emplace_back(line);
    if (lines.size() > 100000) {
      break;
    }
  }
  EXPECT_TRUE(source.AtEnd());
  line = "left over";
  EXPECT_FALSE(source.NextLine(line));
  EXPECT_TRUE(line.empty());
  return lines;
}

using Lines = std::vector<std::string>;

// The texts a source is read from, with the lines it gives.
const std::pair<std::string, Lines> kTextCases[] = {
    {"a\nb\n", {"a", "b"}},
    {"a\r\nb\r\n", {"a", "b"}},
    {"a\r\nb\nc\r\n", {"a", "b", "c"}},
    {"a\nlast", {"a", "last"}},
    {"a\r\nlast", {"a", "last"}},
    {"", {}},
    {"\n", {""}},
    {"\r\n\r\n", {"", ""}},
    {"a\n\nb", {"a", "", "b"}},
    {"a\rb\n", {"a\rb"}},  // a CR inside a line stays
    {"\xEF\xBB\xBF[Site \"x\"]\r\n", {"[Site \"x\"]"}},
    {"\xEF\xBB\xBF", {}},
    {"\xEF\xBB\xBF\r\n", {""}},
    {"a\n\xEF\xBB\xBF"
     "b\n",
     {"a",
      "\xEF\xBB\xBF"
      "b"}},
    {"\xEF\xBB"
     "a\n",
     {"\xEF\xBB"
      "a"}},
    {std::string("a\0b\r\n\0\n", 7),
     {std::string("a\0b", 3), std::string(1, '\0')}},
    {"\xe9t\xe9\t \n", {"\xe9t\xe9\t "}},
};

TEST(LineSourceNextLine, SplitsTextIntoLines) {
  for (const auto& [text, expected] : kTextCases) {
    SCOPED_TRACE(testing::Visible(text));
    LineSource source = LineSource::FromText(text);
    EXPECT_EQ(expected, AllLines(source));
  }
}

TEST(LineSourceNextLine, AtEndIsSetWithTheLastLine) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"a\nb", 2}, {"a\nb\n", 2}, {"a\nb\r\n", 2}, {"a\n\n", 2}, {"x", 1},
  };
  for (const auto& [text, lineCount] : cases) {
    SCOPED_TRACE(testing::Visible(text));
    LineSource source = LineSource::FromText(text);
    std::string_view line;
    for (std::size_t i = 1; i <= lineCount; ++i) {
      ASSERT_TRUE(source.NextLine(line));
      EXPECT_EQ(i == lineCount, source.AtEnd()) << "after line " << i;
    }
  }
  EXPECT_TRUE(LineSource::FromText("").AtEnd());
  EXPECT_TRUE(LineSource::FromText("\xEF\xBB\xBF").AtEnd());
}

// Every line `source` gives with its first character to squeeze, checked
// against FirstToSqueeze of the line.
Lines LinesCheckingSqueeze(LineSource& source) {
  Lines lines;
  std::string_view line;
  std::size_t firstToSqueeze = 99;
  while (source.NextLine(line, firstToSqueeze)) {
    EXPECT_EQ(FirstToSqueeze(line.data(), line.size()), firstToSqueeze)
        << "line " << lines.size() + 1 << ": " << testing::Visible(line);
    lines.emplace_back(line);
  }
  EXPECT_EQ(0u, firstToSqueeze);
  return lines;
}

// Random lines of blanks, tabs, CRs and letters, long and short, with LF and
// CR LF ends, the last one sometimes without.
std::string RandomLines(std::mt19937& random) {
  const std::string alphabet("  \t\r[a\"b\0\xff", 11);
  std::string text;
  for (std::size_t lines = random() % 8; lines > 0; --lines) {
    const std::size_t length = random() % (random() % 4 == 0 ? 90 : 20);
    for (std::size_t i = 0; i < length; ++i) {
      text += alphabet[random() % alphabet.size()];
    }
    if (lines > 1 || random() % 2 == 0) {
      text += random() % 2 == 0 ? "\n" : "\r\n";
    }
  }
  return text;
}

TEST(LineSourceNextLine, GivesFirstToSqueezeOfEachLine) {
  for (const auto& [text, expected] : kTextCases) {
    SCOPED_TRACE(testing::Visible(text));
    LineSource source = LineSource::FromText(text);
    EXPECT_EQ(expected, LinesCheckingSqueeze(source));
  }
  std::mt19937 random(47);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomLines(random);
    SCOPED_TRACE(testing::Visible(text));
    LineSource whole = LineSource::FromText(text);
    std::string_view line;
    Lines expected;
    while (whole.NextLine(line)) {
      expected.emplace_back(line);
    }
    LineSource source = LineSource::FromText(text);
    ASSERT_EQ(expected, LinesCheckingSqueeze(source));
    // A part that ends anywhere, in a line too, gives the lines up to there.
    const std::size_t end = random() % (text.size() + 1);
    LineSource part = source.Part(0, end);
    LineSource cut = LineSource::FromText(text.substr(0, end));
    const Lines cutLines = LinesCheckingSqueeze(cut);
    ASSERT_EQ(cutLines, LinesCheckingSqueeze(part));
  }
}

TEST(LineSourceOpen, GivesFirstToSqueezeOfEachLine) {
  testing::ScopedTempDir dir;
  std::mt19937 random(53);
  for (int round = 0; round < 50; ++round) {
    std::string text;
    for (int i = 0; i < 20; ++i) {
      text += RandomLines(random);
      text += "\n";
    }
    SCOPED_TRACE(testing::Visible(text));
    LineSource inMemory = LineSource::FromText(text);
    const Lines expected = LinesCheckingSqueeze(inMemory);
    testing::WriteFile("Trial.txt", text);
    int errorCode = 0;
    auto source = LineSource::Open("Trial.txt", errorCode);
    ASSERT_TRUE(source.has_value());
    ASSERT_EQ(expected, LinesCheckingSqueeze(*source));
  }
}

TEST(LineSourceNextLine, KeepsALongLineWhole) {
  std::string longLine;
  for (int i = 0; i < 200000; ++i) {
    longLine.push_back(static_cast<char>('a' + i % 26));
  }
  LineSource source = LineSource::FromText("first\r\n" + longLine + "\r\nend");
  EXPECT_EQ((Lines{"first", longLine, "end"}), AllLines(source));
}

TEST(LineSourceOpen, MissingFileGivesENOENT) {
  testing::ScopedTempDir dir;
  int errorCode = 0;
  EXPECT_FALSE(LineSource::Open("NoSuchFile.txt", errorCode).has_value());
  EXPECT_EQ(ENOENT, errorCode);
  errorCode = 0;
  EXPECT_FALSE(LineSource::Open("missing/dir/x.txt", errorCode).has_value());
  EXPECT_EQ(ENOENT, errorCode);
}

TEST(LineSourceOpen, NameWithAZeroByteIsNotOpened) {
  testing::ScopedTempDir dir;
  testing::WriteFile("games.pgn", "[Event \"x\"]\n");
  int errorCode = 0;
  EXPECT_FALSE(
      LineSource::Open(std::string("games.pgn\0x", 11), errorCode).has_value());
  EXPECT_EQ(ENOENT, errorCode);
}

TEST(LineSourceOpen, DirectoryIsNotOpened) {
  testing::ScopedTempDir dir;
  int errorCode = 0;
  EXPECT_FALSE(LineSource::Open(".", errorCode).has_value());
  EXPECT_EQ(EISDIR, errorCode);
}

TEST(LineSourceOpen, FileShorterThanItsSizeIsShortened) {
  // A file of the system's whose size says more than it holds: what a file
  // that another program shortens while it is read looks like.
  const char* path = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat info {};
  if (::stat(path, &info) != 0 || info.st_size != 4096) {
    GTEST_SKIP() << path << " is not a file shorter than its size";
  }
  int errorCode = -1;
  SourceFault fault = SourceFault::None;
  EXPECT_FALSE(LineSource::Open(path, errorCode, &fault).has_value());
  EXPECT_EQ(SourceFault::Shortened, fault);
  EXPECT_EQ(0, errorCode);
}

// Bytes given back are read again from the file when the source comes to
// them; a part of the source reads what it holds as it stands.
TEST(LineSourceReleaseBytes, ReleasedLinesAreReadAgainFromTheFile) {
  testing::ScopedTempDir dir;
  Lines lines;
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    lines.push_back("line " + std::to_string(i));
    text += lines.back() + (i % 2 == 0 ? "\n" : "\r\n");
  }
  testing::WriteFile("Trial.txt", text);
  int errorCode = 0;
  auto source = LineSource::Open("Trial.txt", errorCode);
  ASSERT_TRUE(source.has_value());
  source->ReleaseBytes(100, text.size() - 100);
  EXPECT_EQ(lines, AllLines(*source));
  EXPECT_EQ(SourceFault::None, source->fault());
}

TEST(LineSourceReleaseBytes, AFileShortenedSinceIsAFault) {
  testing::ScopedTempDir dir;
  const std::string text(100000, 'x');
  testing::WriteFile("Trial.txt", text + "\n" + text + "\n");
  int errorCode = 0;
  auto source = LineSource::Open("Trial.txt", errorCode);
  ASSERT_TRUE(source.has_value());
  source->ReleaseBytes(0, 2 * text.size() + 2);
  ASSERT_EQ(0, ::truncate("Trial.txt", 5000));
  std::string_view line;
  EXPECT_FALSE(source->NextLine(line));
  EXPECT_TRUE(line.empty());
  EXPECT_TRUE(source->AtEnd());
  EXPECT_EQ(SourceFault::Shortened, source->fault());
}

TEST(LineSourceOpen, ReadsAFileLikeItsText) {
  testing::ScopedTempDir dir;
  for (const auto& [text, expected] : kTextCases) {
    SCOPED_TRACE(testing::Visible(text));
    testing::WriteFile("Trial.txt", text);
    int errorCode = -1;
    auto source = LineSource::Open("Trial.txt", errorCode);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(0, errorCode);
    EXPECT_EQ(expected, AllLines(*source));
  }
}

TEST(LineSourceOpen, LinesStayValidWhileTheSourceLives) {
  testing::ScopedTempDir dir;
  std::string text;
  Lines expected;
  for (int i = 0; i < 5000; ++i) {
    expected.push_back("[Event \"Game " + std::to_string(i) + "\"]");
    text += expected.back() + "\r\n";
  }
  testing::WriteFile("Big.pgn", text);
  int errorCode = 0;
  auto source = LineSource::Open("Big.pgn", errorCode);
  ASSERT_TRUE(source.has_value());
  std::vector<std::string_view> views;
  std::string_view line;
  while (source->NextLine(line)) {
    views.push_back(line);
  }
  ASSERT_EQ(expected.size(), views.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    ASSERT_EQ(expected[i], views[i]) << "line " << i + 1;
  }
}

// A source far larger than the pages kept behind the reader: the pages of
// the first lines have been given back when the last is read, and the views
// still show the file's text.
TEST(LineSourceOpen, ViewsSurviveThePagesGivenBack) {
  testing::ScopedTempDir dir;
  constexpr std::size_t kLines = 16;
  constexpr std::size_t kLineLength = std::size_t{2} << 20;
  std::string text;
  for (std::size_t i = 0; i < kLines; ++i) {
    text.append(kLineLength, static_cast<char>('a' + i));
    text += i % 2 == 0 ? "\n" : "\r\n";
  }
  testing::WriteFile("Huge.pgn", text);
  text = std::string();
  int errorCode = 0;
  auto source = LineSource::Open("Huge.pgn", errorCode);
  ASSERT_TRUE(source.has_value());
  std::vector<std::string_view> views;
  std::string_view line;
  while (source->NextLine(line)) {
    views.push_back(line);
  }
  ASSERT_EQ(kLines, views.size());
  for (std::size_t i = 0; i < kLines; ++i) {
    ASSERT_EQ(std::string(kLineLength, static_cast<char>('a' + i)), views[i])
        << "line " << i + 1;
  }
}

TEST(LineSourceMove, KeepsThePositionAndTheText) {
  testing::ScopedTempDir dir;
  testing::WriteFile("Moved.txt", "one\r\ntwo\r\nthree");
  int errorCode = 0;
  auto opened = LineSource::Open("Moved.txt", errorCode);
  ASSERT_TRUE(opened.has_value());
  // A short text in memory lives in the object itself, so moving it must
  // re-point the reading position at the moved text.
  std::pair<const char*, LineSource> sources[] = {
      {"mapped", std::move(*opened)},
      {"in memory", LineSource::FromText("one\r\ntwo\r\nthree")},
  };
  for (auto& [name, source] : sources) {
    SCOPED_TRACE(name);
    std::string_view line;
    ASSERT_TRUE(source.NextLine(line));
    EXPECT_EQ("one", line);
    LineSource moved(std::move(source));
    ASSERT_TRUE(moved.NextLine(line));
    EXPECT_EQ("two", line);
    LineSource assigned = LineSource::FromText("other\n");
    assigned = std::move(moved);
    EXPECT_EQ(Lines{"three"}, AllLines(assigned));
  }
}

}  // namespace
}  // namespace tagmend
