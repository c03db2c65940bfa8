/*
 * Feeds change tables held in memory to the loader and compares the stored entries, the console
 * dialogue and the error stream. A table is a series of section headers starting with an asterisk,
 * each followed by entries of one or two values. Bad headers and data before a valid header are
 * reported on the console, while malformed entries inside a section go to the error stream with
 * file name and line number. Load runs the loader with a fresh harness and reader state, so no
 * case can affect the next.
 */
#include "table/table_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace tagmend {
namespace {

// Keeps the two output channels apart, so that a test can prove a message went to one and that the
// other stayed empty.
struct Loaded {
  std::string output;
  std::string errors;
  ChangeTable table;
};

Loaded Load(std::string text) {
  testing::ConsoleHarness harness;
  LineSource source = LineSource::FromText(std::move(text));
  ReaderState state;
  Loaded loaded;
  // The file name is what the error stream puts before each line number, so the expected texts
  // below begin with "SiteTab.txt:".
  LoadChangeTable(harness.console, source, state, loaded.table, "SiteTab.txt");
  // The texts are copied out here because the harness is destroyed when this function returns.
  loaded.output = harness.Output();
  loaded.errors = harness.err.str();
  return loaded;
}

// The report of one loader error as the console shows it.
std::string Report(std::string_view line, std::string_view message,
                   int lineNumber) {
  // Spells out the layout independently of ReportTableError, whose exact bytes have their own test
  // below. A change of layout has to be made in both places.
  return "\a\n Error: (\"" + std::string(line) + "\")\n\n " +
         std::string(message) + ". Line:" + std::to_string(lineNumber) + "\n";
}

// A null "to" means that the entry must have no second value at all, which differs from an empty
// one. Separator is 0 for a colon and 1 for ">", and also 1 when the line has no separator.
void ExpectEntry(const ChangeEntry& entry, std::string_view from,
                 const char* to, int kind, int separator) {
  EXPECT_EQ(from, entry.fromText);
  if (to == nullptr) {
    EXPECT_FALSE(entry.toText.has_value());
  } else {
    EXPECT_EQ(std::optional<std::string>(to), entry.toText);
  }
  EXPECT_EQ(kind, static_cast<int>(entry.kind));
  EXPECT_EQ(separator, entry.separator);
}

TEST(ReportTableError, ExactBytes) {
  testing::ConsoleHarness harness;
  ReaderState state;
  // The report takes its line and number from the reader state, not from arguments, so both are
  // set by hand here.
  state.currentLine = "*S/E Replace";
  state.lineNumber = 12;
  // The unfinished prompt shows that the report begins with the bell and a line break, which ends
  // whatever line the console was on.
  harness.console.Write(" Loading Site/Event change table...");
  ReportTableError(harness.console, state, "unknown section name");
  EXPECT_EQ(
      " Loading Site/Event change table...\a\n"
      " Error: (\"*S/E Replace\")\n"
      "\n"
      " unknown section name. Line:12\n",
      harness.Output());
}

TEST(LoadChangeTable, SectionHeaders) {
  // The accepted headers fit a code made of the first two letters of the first word and the first
  // letter of the second, in capitals: "*Round Pattern Replace" gives ROP, kind 11, and further
  // words do not matter. "*Round Replace" gives ROR, which is unknown, while "*SIR" has no second
  // word and "*S Replace" too short a first one, so neither is a valid start.
  const struct {
    const char* header;
    int kind;  // of the entry after it; 0 when the header is rejected
    const char* message;
  } cases[] = {
      {"*Site Replace", 1, nullptr},
      {"*event replace", 2, nullptr},
      {"*SE Replace", 3, nullptr},
      {"*Site Substitution", 4, nullptr},
      {"*Event Substitution", 5, nullptr},
      {"*SE Substitution", 6, nullptr},
      {"*Site Pattern Replace", 7, nullptr},
      {"*Event Pattern Replace", 8, nullptr},
      {"*SE Pattern Replace", 9, nullptr},
      {"* Site Exchange", 10, nullptr},
      {"*Round Pattern Replace", 11, nullptr},
      {"*Round Drop", 12, nullptr},
      {"*site replace", 1, nullptr},
      {"*\tSite   Replace and more words", 1, nullptr},
      {"*S/E Replace", 0, "unknown section name"},
      {"*Round Replace", 0, "unknown section name"},
      {"**Site Replace", 0, "unknown section name"},
      {"*SIR", 0, "not a valid section start"},
      {"*S Replace", 0, "not a valid section start"},
      {"*", 0, "not a valid section start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // An entry that every section accepts.
    const Loaded loaded = Load(std::string(c.header) + "\r\nnA\r\n");
    // The entry "nA" suits all sections because it holds pattern letters and has no second value,
    // which some sections refuse.
    if (c.message == nullptr) {
      EXPECT_EQ("", loaded.output);
      ASSERT_EQ(1u, loaded.table.entryCount());
      ExpectEntry(loaded.table.At(1), "nA", nullptr, c.kind, 1);
    } else {
      EXPECT_EQ(Report(c.header, c.message, 1) +
                    Report("nA", "data precedes valid section header", 2),
                loaded.output);
      EXPECT_EQ(0u, loaded.table.entryCount());
    }
  }
}

// Covers just the headers used by EntryLines; a new header there needs a row here.
int KindOf(std::string_view header) {
  const std::pair<std::string_view, int> kinds[] = {
      {"*Site Replace", 1},          {"*Site Pattern Replace", 7},
      {"*Event Pattern Replace", 8}, {"*SE Pattern Replace", 9},
      {"*Site Exchange", 10},        {"*Round Pattern Replace", 11},
      {"*Round Drop", 12},
  };
  for (const auto& [name, kind] : kinds) {
    if (name == header) {
      return kind;
    }
  }
  // ADD_FAILURE records the failure and carries on, which a function returning a value needs: the
  // fatal FAIL and ASSERT macros work only in void functions.
  ADD_FAILURE() << "no kind for " << header;
  return 0;
}

// 25 Cyrillic capital letters EM, two bytes each.
#define CYRILLIC_25                                                          \
  "\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C" \
  "\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C" \
  "\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C"

TEST(LoadChangeTable, EntryLines) {
  // A ">" takes precedence over a colon: "a:b>d" splits into "a:b" and "d". Enclosing apostrophes
  // keep outer blanks, yet squeezing still applies inside them, so "'  x\t'" becomes " x ". A
  // doubled apostrophe inside quotes stands for one, and a run of four also ends as one. A
  // semicolon starts a comment only at the line start or after a blank, so "Moscow;1991" stays
  // whole.
  const struct {
    const char* header;
    const char* line;
    const char* from;  // nullptr: the line is skipped
    const char* to;
    // Not compared for skipped lines, so the 0 in those rows has no meaning.
    int separator;
  } cases[] = {
      {"*Site Replace", "Moscow>Moskva", "Moscow", "Moskva", 1},
      {"*Site Replace", "Moscow > Moskva", "Moscow", "Moskva", 1},
      {"*Site Replace", "Leningrad:St Petersburg", "Leningrad", "St Petersburg",
       0},
      {"*Site Replace", "Open", "Open", nullptr, 1},
      {"*Site Replace", "a:b>d", "a:b", "d", 1},
      {"*Site Replace", "a>b>d", nullptr, nullptr, 0},
      {"*Site Replace", ">x", nullptr, nullptr, 0},
      {"*Site Replace", "a:b:d", nullptr, nullptr, 0},
      {"*Site Replace", ":x", nullptr, nullptr, 0},
      {"*Site Replace", "x>", "x", nullptr, 1},
      {"*Site Replace", "x:", "x", nullptr, 0},
      {"*Site Replace", "'Open '>'Op'", "Open ", "Op", 1},
      {"*Site Replace", "'O''Brien'>x", "O'Brien", "x", 1},
      {"*Site Replace", "'O'Brien'>x", nullptr, nullptr, 0},
      {"*Site Replace", "O'Brien>x", "O'Brien", "x", 1},
      {"*Site Replace", "'a''''b'>x", "a'b", "x", 1},
      {"*Site Replace", "'>x", "'", "x", 1},
      {"*Site Replace", "x>' '", "x", " ", 1},
      {"*Site Replace", "' '>x", nullptr, nullptr, 0},
      {"*Site Replace", "''>x", nullptr, nullptr, 0},
      {"*Site Replace", "x>''", "x", nullptr, 1},
      {"*Site Replace", "'  x\t'>y", " x ", "y", 1},
      {"*Site Replace", "a  \t>   b  c", "a", "b c", 1},
      {"*Site Replace", "Moscow ;old name", "Moscow", nullptr, 1},
      {"*Site Replace", "Moscow;1991", "Moscow;1991", nullptr, 1},
      {"*Site Replace", "Moscow>Moskva ;old > new : x", "Moscow", "Moskva", 1},
      {"*Site Replace", "1234567890123456789012345678901>x",
       "1234567890123456789012345678901", "x", 1},
      {"*Site Replace", "12345678901234567890123456789012>x", nullptr, nullptr,
       0},
      {"*Site Replace", "x>12345678901234567890123456789012", nullptr, nullptr,
       0},
      // The limit holds for the value without its enclosing apostrophes.
      {"*Site Replace", "'1234567890123456789012345678901'>x",
       "1234567890123456789012345678901", "x", 1},
      {"*Site Replace", "'12345678901234567890123456789012'>x", nullptr,
       nullptr, 0},
      // UTF-8 letters count one character each; stray bytes one each too.
      {"*Site Replace", "x>" CYRILLIC_25, "x", CYRILLIC_25, 1},
      {"*Site Replace",
       CYRILLIC_25 "\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C>x",
       CYRILLIC_25 "\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C", "x", 1},
      {"*Site Replace",
       CYRILLIC_25 "\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C\xD0\x9C>x",
       nullptr, nullptr, 0},
      {"*Site Replace", "Krak\xC3\xB3w>Krakow", "Krak\xC3\xB3w", "Krakow", 1},
      {"*Site Replace",
       "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9"
       "\xE9\xE9\xE9"
       "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9>x",
       nullptr, nullptr, 0},
      {"*Site Pattern Replace", "nnnn>x", "nnnn", "x", 1},
      {"*Site Pattern Replace", "NNNN>x", nullptr, nullptr, 0},
      {"*Site Pattern Replace", "9999>x", nullptr, nullptr, 0},
      {"*Event Pattern Replace", "AAA:(AAA)", "AAA", "(AAA)", 0},
      {"*SE Pattern Replace", "a", "a", nullptr, 1},
      {"*Round Pattern Replace", "N.N>N", nullptr, nullptr, 0},
      {"*Round Drop", "n>x", nullptr, nullptr, 0},
      {"*Round Drop", "n", "n", nullptr, 1},
      {"*Round Drop", "9", nullptr, nullptr, 0},
      {"*Site Exchange", "GER>x", nullptr, nullptr, 0},
      {"*Site Exchange", "GER", "GER", nullptr, 1},
      {"*Site Exchange", "GER:", "GER", nullptr, 0},
      {"*Site Exchange", "GER >", "GER", nullptr, 1},
      {"*Round Pattern Replace", "n > n.", "n", "n.", 1},
      {"*Site Exchange", "9", "9", nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.header) + " / " + c.line);
    // The entry line has no line end here, so each case also relies on the last line being read
    // without one.
    const Loaded loaded = Load(std::string(c.header) + "\r\n" + c.line);
    // Invalid lines are skipped without a word in the dialogue; the error
    // stream names them.
    EXPECT_EQ("", loaded.output);
    if (c.from == nullptr) {
      EXPECT_EQ(0u, loaded.table.entryCount());
      // Position 0 means that the message starts the error stream; the reason after it is left to
      // the next test.
      EXPECT_EQ(0u, loaded.errors.find("SiteTab.txt:2: entry skipped: "));
      continue;
    }
    EXPECT_EQ("", loaded.errors);
    // Fatal on purpose of order: At(1) below may only be asked for once an entry is known to
    // exist.
    ASSERT_EQ(1u, loaded.table.entryCount());
    EXPECT_EQ(2, loaded.table.At(1).lineNumber);
    ExpectEntry(loaded.table.At(1), c.from, c.to, KindOf(c.header),
                c.separator);
  }
}

TEST(LoadChangeTable, SkippedLinesAreNamedWithTheirReason) {
  const Loaded loaded = Load(
      "; reasons\r\n*Site Replace\r\na>b>c\r\n'O'Brien'>x\r\n' '>x\r\n"
      "12345678901234567890123456789012>x\r\nkept\r\n\r\n"
      "*Round Drop\r\n9\r\nn>x\r\nn ; kept\r\n");
  EXPECT_EQ(
      "SiteTab.txt:3: entry skipped: two separators, or one before the first "
      "value\n"
      "SiteTab.txt:4: entry skipped: odd number of apostrophes inside a quoted "
      "value\n"
      "SiteTab.txt:5: entry skipped: empty first value\n"
      "SiteTab.txt:6: entry skipped: value over 31 characters\n"
      "SiteTab.txt:10: entry skipped: pattern without A, a or n\n"
      "SiteTab.txt:11: entry skipped: a second value in a section that takes "
      "one value\n",
      loaded.errors);
  EXPECT_EQ("", loaded.output);
  ASSERT_EQ(2u, loaded.table.entryCount());
  EXPECT_EQ(7, loaded.table.At(1).lineNumber);
  EXPECT_EQ(12, loaded.table.At(2).lineNumber);
}

TEST(LoadChangeTable, EmptyAndCommentOnlyFilesLoadNothing) {
  // The last text starts with a UTF-8 byte order mark. Were it left in place, the semicolon would
  // not come first and the line would be reported as data before a header.
  const char* files[] = {"", "\r\n", "; a comment\r\n\r\n  ;another\r\n\r\n",
                         "\t \r\n;x", "\xEF\xBB\xBF; comment"};
  for (const char* file : files) {
    SCOPED_TRACE(testing::Visible(file));
    const Loaded loaded = Load(file);
    EXPECT_EQ("", loaded.output);
    EXPECT_EQ(0u, loaded.table.entryCount());
  }
}

TEST(LoadChangeTable, LineNumbersCountEmptyAndCommentLines) {
  const Loaded loaded = Load(
      "; one\r\n;two\r\n\r\n*Site Replace\r\n; five\r\n\r\n"
      "\t\r\n;eight\r\n\r\n*S/E Replace ;not a section\r\na>b\r\n"
      "*Event Replace\r\n*SIR\r\nc>d\r\n");
  EXPECT_EQ(Report("*S/E Replace", "unknown section name", 10) +
                Report("*SIR", "not a valid section start", 13),
            loaded.output);
  ASSERT_EQ(2u, loaded.table.entryCount());
  // After an unknown header that follows a valid one, entries are stored
  // with the unknown kind; an invalid header keeps the section before it.
  ExpectEntry(loaded.table.At(1), "a", "b", 13, 1);
  ExpectEntry(loaded.table.At(2), "c", "d", 2, 1);

  // Five comment lines and four empty lines before an unknown header.
  EXPECT_EQ(Report("*Open Air", "unknown section name", 10),
            Load(";1\r\n;2\r\n\r\n;4\r\n\r\n;6\r\n\r\n;8\r\n\r\n"
                 "*Open Air\r\n")
                .output);
}

TEST(LoadChangeTable, DataBeforeTheFirstValidHeader) {
  // An unknown header opens no section while no valid one has been seen: "Open" after "*Round
  // Replace" is still refused. This differs from the test above, where a valid header came first
  // and the entry was stored under kind 13.
  const Loaded loaded = Load(
      "Moscow>Moskva\n\nLeningrad:St Petersburg\n*Round Replace\n"
      "Open ;dropped\n*SIR\nx\n*Site Replace\ny>z");
  EXPECT_EQ(Report("Moscow>Moskva", "data precedes valid section header", 1) +
                Report("Leningrad:St Petersburg",
                       "data precedes valid section header", 3) +
                Report("*Round Replace", "unknown section name", 4) +
                Report("Open", "data precedes valid section header", 5) +
                Report("*SIR", "not a valid section start", 6) +
                Report("x", "data precedes valid section header", 7),
            loaded.output);
  ASSERT_EQ(1u, loaded.table.entryCount());
  ExpectEntry(loaded.table.At(1), "y", "z", 1, 1);
}

TEST(LoadChangeTable, TheLastLineCountsWithOrWithoutLineEnd) {
  // Trailing blank lines and a closing comment must not add an entry or repeat the last one.
  const char* files[] = {
      "*Site Replace\r\nGER>Germany",
      "*Site Replace\r\nGER>Germany\r\n",
      "*Site Replace\r\nGER>Germany\r\n\r\n \r\n\r\n",
      "*Site Replace\nGER>Germany\n;end",
  };
  for (const char* file : files) {
    SCOPED_TRACE(testing::Visible(file));
    const Loaded loaded = Load(file);
    EXPECT_EQ("", loaded.output);
    ASSERT_EQ(1u, loaded.table.entryCount());
    ExpectEntry(loaded.table.At(1), "GER", "Germany", 1, 1);
  }
  EXPECT_EQ(Report("x", "data precedes valid section header", 3),
            Load("\r\n\r\nx").output);
}

TEST(LoadChangeTable, EntriesInFileOrderWithoutCeiling) {
  // Each entry has its own text, so At(6000) returning "s6000" proves both the order and that
  // counting starts at 1. The Round Drop entry at the end shows that headers still work after
  // thousands of entries.
  std::string file = "*Site Replace\n";
  for (int i = 1; i <= 6000; ++i) {
    file += "s" + std::to_string(i) + ">t\n";
  }
  file += "*Round Drop\nn\n";
  const Loaded loaded = Load(file);
  ASSERT_EQ(6001u, loaded.table.entryCount());
  ExpectEntry(loaded.table.At(1), "s1", "t", 1, 1);
  ExpectEntry(loaded.table.At(6000), "s6000", "t", 1, 1);
  ExpectEntry(loaded.table.At(6001), "n", nullptr, 12, 1);
}

TEST(LoadChangeTable, LongLinesKeep255CharactersAfterSqueezing) {
  // Blanks that the squeeze removes do not count towards the 255.
  const Loaded indented =
      Load("*Site Replace\n" + std::string(300, '\t') + "GER  >  Germany");
  // The raw line is 315 characters long and begins with 300 tabs. Cutting it to 255 before
  // squeezing would leave nothing but blanks and no entry.
  ASSERT_EQ(1u, indented.table.entryCount());
  ExpectEntry(indented.table.At(1), "GER", "Germany", 1, 1);

  // A long header line is shown cut to its first 255 characters.
  const std::string header = "*X" + std::string(300, 'y');
  const Loaded cut = Load(header);
  EXPECT_EQ(Report(header.substr(0, 255), "not a valid section start", 1),
            cut.output);

  // A trailing comment that the cut shortens is still removed.
  const Loaded commented =
      Load("*Site Replace\nGER>Germany ;" + std::string(300, 'c') + "\nx>y");
  // The semicolon is the 13th character, well inside the 255, so the comment is still recognised.
  // A count of two also shows that the cut remainder did not become an entry of its own before
  // "x>y".
  ASSERT_EQ(2u, commented.table.entryCount());
  ExpectEntry(commented.table.At(1), "GER", "Germany", 1, 1);
}

}  // namespace
}  // namespace tagmend
