/*
 * Feeds small PGN sources to ReadGame and compares the stored texts, load numbers, console bytes
 * and reader state with what is expected. Sources and expected texts are both built from lists of
 * lines: Lf or Crlf makes file bytes, Crlf also gives the form in which games are stored, and
 * Report builds the output for a rejected game. LoadAll keeps one state, table and buffer over its
 * calls, since a later call carries on from the line where the one before it stopped. The last two
 * tests call ReadGame directly, to see where a text lies and what the buffer holds.
 */
#include "games/game_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "games/game_table.h"
#include "support/line_source.h"
#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::FirstDifference;
using Lines = std::vector<std::string>;

// The lines as a source file: each ended by LF.
std::string Lf(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    // The last element gets a line end too, so an empty string at the end of a list makes a blank
    // line: {"1-0", ""} gives "1-0\n\n".
    text += line + "\n";
  }
  return text;
}

// The lines as a stored game text: each followed by CR LF.
std::string Crlf(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    // Games are stored with CR LF whatever the source used, so the result of an LF source is
    // compared with Crlf of its lines.
    text += line + "\r\n";
  }
  return text;
}

// Joins the lists in the order given. Inside the braces {""} is a list of one blank line, while {}
// adds nothing.
Lines Cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// The lines of `lines` from 0-based index `first` on.
Lines From(const Lines& lines, std::size_t first) {
  // `first` must not exceed the number of lines, or the iterator leaves the vector.
  // From(Tags("A"), 2) begins with the Date tag.
  return Lines(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
}

// The first `count` lines of `lines`.
Lines Upto(const Lines& lines, std::size_t count) {
  // `count` has the same bound. Upto(Tags("A"), 6) ends with the Black tag, leaving out Result.
  return Lines(lines.begin(),
               lines.begin() + static_cast<std::ptrdiff_t>(count));
}

// The seven roster tags of a game with Event `event` and Result "1-0".
Lines Tags(const std::string& event) {
  // The event goes in unescaped, which lets a test build a faulty line: the event A" followed by a
  // blank gives [Event "A" "].
  return {"[Event \"" + event + "\"]",
          R"([Site "X"])",
          R"([Date "2020.01.01"])",
          R"([Round "1"])",
          R"([White "W"])",
          R"([Black "B"])",
          R"([Result "1-0"])"};
}

// The roster, the blank line after it and `moves`.
Lines Game(const std::string& event, const Lines& moves) {
  return Cat({Tags(event), {""}, moves});
}

// The console bytes of one game error report: the collected text, the line
// at fault, the skipped lines, the fault and the pause.
std::string Report(const std::string& collected, const std::string& errorLine,
                   const Lines& skipped, const std::string& message,
                   int gameNumber, int lineNumber) {
  // Collected lines already end in CR LF, so the newline added after them shows as an empty line
  // before the line at fault. That line appears twice: ahead of the skipped lines and again under
  // the message.
  std::string bytes = "\n" + collected + "\n " + errorLine + "\n";
  for (const std::string& line : skipped) {
    bytes += " " + line + "\n";
  }
  return bytes + " ***Error noted at : " + message + "\n " + errorLine +
         "\n Game number " + std::to_string(gameNumber) + "\n Line number " +
         std::to_string(lineNumber) +
         "\n Correct with QUORIN.exe\n\n Press Enter to continue... ";
}

// What reading one source leaves, held by value so that it can be checked after the source and the
// table are gone.
struct Loaded {
  std::vector<std::string> texts;
  std::vector<std::int64_t> loadNumbers;
  std::string output;
  ReaderState state;
  bool firstCallEnded = false;  // endOfInput after the first ReadGame
  std::size_t firstCallGames = 0;
};

// Reads every game of `sourceText` as the run does: ReadGame until the end
// of the input. Every pause is answered with Enter.
Loaded LoadAll(std::string sourceText) {
  // Each report waits for Enter; 100 newlines are far more than the sources here use up.
  ConsoleHarness harness(std::string(100, '\n'));
  LineSource source = LineSource::FromText(std::move(sourceText));
  GameTable games;
  std::string buffer;
  Loaded loaded;
  ReadGame(harness.console, source, loaded.state, games, buffer);
  // Both values are taken before the loop, because further calls change the end flag and the
  // number of games.
  loaded.firstCallEnded = loaded.state.endOfInput;
  loaded.firstCallGames = games.gameCount();
  // The limit lets a reader that never reaches the end return to the test, where a check can fail,
  // instead of hanging the run.
  for (int calls = 0; !loaded.state.endOfInput && calls < 1000; ++calls) {
    ReadGame(harness.console, source, loaded.state, games, buffer);
  }
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    // Copied into a string because text() may point into the bytes of `source`, which is destroyed
    // when this function returns.
    loaded.texts.emplace_back(games.At(i).text());
    loaded.loadNumbers.push_back(games.At(i).loadNumber);
  }
  loaded.output = harness.Output();
  return loaded;
}

// The report for a Date tag where the Site tag is due, byte for byte.
TEST(ReadGame, ReportsWrongRosterTagWithItsLayout) {
  const Lines bad = {R"([Event "A"])", R"([Date "2020.01.01"])",
                     R"([Site "X"])",  "",
                     "1. e4 1-0",      ""};
  const Loaded loaded = LoadAll(Lf(Cat({bad, Game("B", {"1. d4 1-0", ""})})));
  // Spelled out rather than built with Report, so it also pins the layout that Report assumes
  // elsewhere. The Event line has a CR because it comes from the collected text; the other lines
  // end in LF alone.
  const std::string expected =
      "\n"
      "[Event \"A\"]\r\n"
      "\n"
      " [Date \"2020.01.01\"]\n"
      " [Site \"X\"]\n"
      " \n"
      " 1. e4 1-0\n"
      " \n"
      " ***Error noted at : Bad [Site ]\n"
      " [Date \"2020.01.01\"]\n"
      " Game number 1\n"
      " Line number 2\n"
      " Correct with QUORIN.exe\n"
      "\n"
      " Press Enter to continue... ";
  EXPECT_EQ("", FirstDifference(expected, loaded.output));
  // The rejected game leaves nothing in the table, so B is the only entry and has load number 1.
  ASSERT_EQ(1u, loaded.texts.size());
  EXPECT_EQ(Crlf(Game("B", {"1. d4 1-0"})), loaded.texts[0]);
  EXPECT_EQ(std::vector<std::int64_t>{1}, loaded.loadNumbers);
}

// One source with the game texts and console bytes it must give. Empty `texts` means that no game
// is stored, empty `output` that nothing is printed.
struct ReaderCase {
  const char* name;
  std::string source;
  std::vector<std::string> texts;
  std::string output;
};

// The rows cover three outcomes: a game stored silently, a game stored after a repair that is
// announced without a pause, and a game rejected with a report, after which reading goes on at the
// next Event line.
TEST(ReadGame, StoresRepairsAndRejectsGames) {
  // Put after a game under test, gameB shows whether reading picks up again. Its closing blank
  // line separates games and is not stored, hence the shorter storedB.
  const Lines gameB = Game("B", {"1. d4 1-0", ""});
  const std::string storedB = Crlf(Game("B", {"1. d4 1-0"}));
  const std::string longMoves = std::string(300, 'a') + " 1-0";
  // The length is needed because a string made from the bare literal would stop at the NUL, after
  // 8 of the 15 characters.
  const std::string nulMoves("1. e4 {a\0b} 1-0", 15);
  // Has 1-0 in the middle, so a line with the result is only a possible end and the line after it
  // decides. "2. Nf3 1-0" is added to the game; an Event line starts the next game, and a last
  // line without the result, such as "2. Nf3 *", is dropped.
  const std::string comment = "1. e4 {1-0 soon} e5";

  const ReaderCase cases[] = {
      {"complete game and a blank line",
       Lf(Game("A", {"1. e4 e5 1-0", ""})),
       {Crlf(Game("A", {"1. e4 e5 1-0"}))},
       ""},
      {"last line without a line end",
       Crlf(Game("A", {})) + "1. e4 e5 1-0",
       {Crlf(Game("A", {"1. e4 e5 1-0"}))},
       ""},
      {"CR LF input",
       Crlf(Cat({Game("A", {"1. e4 1-0", ""}), gameB})),
       {Crlf(Game("A", {"1. e4 1-0"})), storedB},
       ""},
      {"byte-order mark",
       "\xEF\xBB\xBF" + Lf(Game("A", {"1. e4 1-0"})),
       {Crlf(Game("A", {"1. e4 1-0"}))},
       ""},
      {"further tags and a blank line in the movetext",
       Lf(Cat({Tags("A"),
               {R"([WhiteElo "2500"])", "", "1. e4 e5", "", "2. Nf3 1-0", "",
                "", ""},
               gameB})),
       {Crlf(Cat({Tags("A"),
                  {R"([WhiteElo "2500"])", "", "1. e4 e5", "", "2. Nf3 1-0"}})),
        storedB},
       ""},
      {"lines are squeezed",
       "\t[Event   \"A\"]  \n" +
           Lf(Cat({From(Tags("A"), 1), {"  ", "1.  e4\t\te5   1-0"}})),
       {Crlf(Game("A", {"1. e4 e5 1-0"}))},
       ""},
      {"result inside a comment goes on to the next line",
       Lf(Cat({Game("A", {comment, "2. Nf3 1-0", ""}), gameB})),
       {Crlf(Game("A", {comment, "2. Nf3 1-0"})), storedB},
       ""},
      {"result inside a comment, the real result on the last line",
       Lf(Game("A", {comment, "2. Nf3 1-0"})),
       {Crlf(Game("A", {comment, "2. Nf3 1-0"}))},
       ""},
      {"result inside a comment, the last line lacks the result",
       Lf(Game("A", {comment, "2. Nf3 *"})),
       {Crlf(Game("A", {comment}))},
       ""},
      {"result line, then a last line without a line end",
       Lf(Game("A", {"1. e4 1-0"})) + "\x1a",
       {Crlf(Game("A", {"1. e4 1-0"}))},
       ""},
      {"result inside a comment, the next game follows directly",
       Lf(Cat({Game("A", {comment}), gameB})),
       {Crlf(Game("A", {comment})), storedB},
       ""},
      {"missing blank line after the tags",
       Lf(Cat({Tags("A"), {"1. e4 1-0", ""}, gameB})),
       {Crlf(Game("A", {"1. e4 1-0"})), storedB},
       "\n adding missing blank line after last PGN header. Line:8\n"},
      {"embedded quotes and brackets repaired",
       Lf(Cat({{R"([Event "The "Big" Open"])", R"([Site "A [B] C"])"},
               From(Tags("A"), 2),
               {"", "1. e4 1-0"}})),
       {Crlf(Cat({{R"([Event "The 'Big' Open"])", R"([Site "A {B} C"])"},
                  From(Tags("A"), 2),
                  {"", "1. e4 1-0"}}))},
       "\n embedded quote changed to single quote at Line:1\n"
       " [Event \"The 'Big' Open\"]\n"
       "\n embedded bracket changed to { at Line:2\n"
       " [Site \"A {B] C\"]\n"
       "\n embedded bracket changed to } at Line:2\n"
       " [Site \"A {B} C\"]\n"},
      {"Event line not a tag line",
       Lf(Cat({Game("A\" ", {"1-0", ""}), gameB})),
       {storedB},
       Report("", R"([Event "A" "])",
              Cat({From(Tags("A"), 1), {"", "1-0", ""}}), "Bad PGN", 1, 1)},
      {"value ending with a blank",
       Lf(Cat({{R"([Event "A"])", R"([Site "X "])", R"([Date "?"])", "",
                "1. e4 1-0", ""},
               gameB})),
       {storedB},
       Report(Crlf({R"([Event "A"])"}), R"([Site "X "])",
              {R"([Date "?"])", "", "1. e4 1-0", ""}, "Bad PGN", 1, 2)},
      {"movetext line beginning with a bracket",
       Lf(Cat({Game("A", {"[%clk 0:01] 1. e4", "1-0", ""}), gameB})),
       {storedB},
       Report(Crlf(Game("A", {})), "[%clk 0:01] 1. e4", {"1-0", ""}, "Bad PGN",
              1, 9)},
      {"no result runs into the next game, which is skipped too",
       Lf(Cat(
           {Game("A", {"1. e4 e5", ""}), gameB, Game("C", {"1. c4 1-0", ""})})),
       {Crlf(Game("C", {"1. c4 1-0"}))},
       Report(Crlf(Game("A", {"1. e4 e5", ""})), R"([Event "B"])",
              Cat({From(Tags("B"), 1), {"", "1. d4 1-0", ""}}),
              "Expecting game end, found header", 1, 11)},
      {"tag line as the last line",
       Lf(Tags("A")),
       {},
       Report(Crlf(Upto(Tags("A"), 6)), R"([Result "1-0"])", {""},
              "Premature EOF", 1, 7)},
      {"odd game start",
       Lf(Cat({{"", "junk"}, gameB})),
       {storedB},
       Report("", "junk", {}, "Odd game start", 1, 2)},
      {"blank line inside the roster",
       Lf(Cat({{R"([Event "A"])", R"([Site "X"])", ""},
               From(Tags("A"), 2),
               {"", "1. e4 1-0", ""},
               gameB})),
       {storedB},
       Report("", R"([Date "2020.01.01"])",
              Cat({From(Tags("A"), 3), {"", "1. e4 1-0", ""}}),
              "Odd game start", 2, 4)},
      {"second blank line after the tags",
       Lf(Cat({Game("A", {"", "1. e4 1-0", ""}), gameB})),
       {storedB},
       Report(Crlf(Game("A", {})), "", {"1. e4 1-0", ""}, "Expecting notation",
              1, 9)},
      {"tag line inside the movetext",
       Lf(Cat({Game("A", {"1. e4", R"([Annotator "Z"])", "1-0", ""}), gameB})),
       {storedB},
       Report(Crlf(Game("A", {"1. e4"})), R"([Annotator "Z"])", {"1-0", ""},
              "Expecting game end, found header", 1, 10)},
      {"empty Result value never ends the game",
       Lf(Cat({Upto(Tags("A"), 6),
               {R"([Result ""])", "", "1. e4 1-0", ""},
               gameB})),
       {},
       Report(Crlf(Cat({Upto(Tags("A"), 6),
                        {R"([Result ""])", "", "1. e4 1-0", ""}})),
              R"([Event "B"])",
              Cat({From(Tags("B"), 1), {"", "1. d4 1-0", ""}}),
              "Expecting game end, found header", 1, 11)},
      {"lines of a lone bracket",
       Lf({"[", "[", "["}),
       {},
       Report("", "[", {"[", "["}, "Odd game start", 1, 1)},
      {"long line kept whole",
       Lf(Game("A", {longMoves, ""})),
       {Crlf(Game("A", {longMoves}))},
       ""},
      {"NUL inside a line",
       Lf(Game("A", {nulMoves, ""})),
       {Crlf(Game("A", {nulMoves}))},
       ""},
  };
  for (const ReaderCase& row : cases) {
    SCOPED_TRACE(row.name);
    const Loaded loaded = LoadAll(row.source);
    EXPECT_EQ(row.texts, loaded.texts);
    EXPECT_EQ("", FirstDifference(row.output, loaded.output));
    // Fails if LoadAll stopped at its call limit rather than at the end of the source.
    EXPECT_TRUE(loaded.state.endOfInput);
    // Load numbers run from 1 without gaps, also where a rejected game came first.
    for (std::size_t i = 0; i < loaded.loadNumbers.size(); ++i) {
      EXPECT_EQ(static_cast<std::int64_t>(i + 1), loaded.loadNumbers[i]);
    }
  }
}

// Lines skipped after a fault are shown as they stand; the Event line the
// skip stopped at starts the next game, squeezed like every other line.
TEST(ReadGame, ShowsSkippedLinesRaw) {
  // From(Tags("B"), 1) leaves out the regular Event tag of B, since the one with extra blanks
  // takes its place.
  const std::string source = Lf({R"([Event "A"])", R"([Date "?"])",
                                 "1.\te4   e5 ", R"([Event   "B"]  )"}) +
                             Lf(From(Tags("B"), 1)) + Lf({"", "1. d4 1-0"});
  const Loaded loaded = LoadAll(source);
  EXPECT_EQ(Report(Crlf({R"([Event "A"])"}), R"([Date "?"])", {"1.\te4   e5 "},
                   "Bad [Site ]", 1, 2),
            loaded.output);
  EXPECT_EQ(std::vector<std::string>{Crlf(Game("B", {"1. d4 1-0"}))},
            loaded.texts);
}

// Games 1 and 2 good, game 3 broken: the report names game 3 and the next
// good game becomes load number 3.
TEST(ReadGame, GameNumbersCountRejectedGamesLoadNumbersDoNot) {
  const Lines broken = {R"([Event "C"])", R"([Date "?"])", ""};
  const Loaded loaded = LoadAll(
      Lf(Cat({Game("A", {"1. e4 1-0", ""}), Game("B", {"1. d4 1-0", ""}),
              broken, Game("D", {"1. c4 1-0", ""})})));
  EXPECT_EQ(Report(Crlf({R"([Event "C"])"}), R"([Date "?"])", {""},
                   "Bad [Site ]", 3, 22),
            loaded.output);
  EXPECT_EQ((std::vector<std::string>{Crlf(Game("A", {"1. e4 1-0"})),
                                      Crlf(Game("B", {"1. d4 1-0"})),
                                      Crlf(Game("D", {"1. c4 1-0"}))}),
            loaded.texts);
  EXPECT_EQ((std::vector<std::int64_t>{1, 2, 3}), loaded.loadNumbers);
  // Four games were begun, the rejected one included, against three load numbers.
  EXPECT_EQ(4, loaded.state.gameNumber);
}

// The run ends at the first game only when the first ReadGame reached the
// end of the input without storing a game.
TEST(ReadGame, FirstCallLeavesEndOfInputAndTableForTheFirstGameCheck) {
  const Lines one = Game("A", {"1. e4 1-0"});
  // `ended` and `games` are what the first call alone leaves. Blank lines after a game do not keep
  // the input open: the same call that stores the game reads past them and finds the end. A second
  // game does, so that row expects false. The substr drops the final CR LF, two bytes.
  const struct {
    const char* name;
    std::string source;
    bool ended;
    std::size_t games;
  } cases[] = {
      {"empty source", "", true, 0},
      {"blank lines only", "\n \n\t\n", true, 0},
      {"one game without a line end", Crlf(one).substr(0, Crlf(one).size() - 2),
       true, 1},
      {"one game and a line end", Lf(one), true, 1},
      {"one game and blank lines", Lf(one) + "\n\n\n", true, 1},
      {"one rejected game", Lf({R"([Event "A"])", R"([Date "?"])", "1-0"}),
       true, 0},
      {"two games", Lf(Cat({Game("A", {"1-0", ""}), one})), false, 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const Loaded loaded = LoadAll(row.source);
    EXPECT_EQ(row.ended, loaded.firstCallEnded);
    EXPECT_EQ(row.games, loaded.firstCallGames);
  }
}

// A game is kept in the source's bytes exactly when its text repeats them:
// each line unchanged by squeezing and repairs, with a CR LF after it.
TEST(ReadGame, KeepsInPlaceExactlyTheGamesThatRepeatTheSource) {
  // Nine lines: the tags at indexes 0 to 6, the blank line at 7 and the movetext at 8. The Upto
  // and From calls below cut at these indexes.
  const Lines gameA = Game("A", {"1. e4 1-0"});
  const Lines gameB = Game("B", {"1. d4 1-0"});
  // The Round tag, at index 3, gets a quote inside its value; quoteRepaired is the text stored for
  // it.
  const Lines quoted =
      Cat({Upto(gameA, 3), {R"([Round "1"2"])"}, From(gameA, 4)});
  const Lines quoteRepaired =
      Cat({Upto(gameA, 3), {R"([Round "1'2"])"}, From(gameA, 4)});
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> texts;
    std::vector<bool> inPlace;
  } cases[] = {
      {"CR LF games",
       Crlf(Cat({gameA, {""}, gameB})),
       {Crlf(gameA), Crlf(gameB)},
       {true, true}},
      {"LF games",
       Lf(Cat({gameA, {""}, gameB})),
       {Crlf(gameA), Crlf(gameB)},
       {false, false}},
      {"the result line with an LF end",
       Crlf(Upto(gameA, 8)) + Lf({gameA[8], ""}),
       {Crlf(gameA)},
       {false}},
      {"one LF line end",
       Crlf(Upto(gameA, 4)) + Lf({gameA[4]}) + Crlf(From(gameA, 5)),
       {Crlf(gameA)},
       {false}},
      {"last line without a line end",
       Crlf(Upto(gameA, 8)) + gameA[8],
       {Crlf(gameA)},
       {false}},
      {"a tab squeezed",
       Crlf(Cat({Upto(gameA, 8), {"1.\te4 1-0", ""}, gameB})),
       {Crlf(gameA), Crlf(gameB)},
       {false, true}},
      {"a trailing blank dropped",
       Crlf(Cat({Upto(gameA, 2), {gameA[2] + " "}, From(gameA, 3)})),
       {Crlf(gameA)},
       {false}},
      {"two blanks in the Event line",
       Crlf(Cat({{R"([Event  "A"])"}, From(gameA, 1), {""}, gameB})),
       {Crlf(gameA), Crlf(gameB)},
       {false, true}},
      {"an embedded quote repaired",
       Crlf(Cat({quoted, {""}, gameB})),
       {Crlf(quoteRepaired), Crlf(gameB)},
       {false, true}},
      {"an embedded bracket in the Event line repaired",
       Crlf(Cat({{R"([Event "A[1"])"}, From(gameA, 1)})),
       {Crlf(Cat({{R"([Event "A{1"])"}, From(gameA, 1)}))},
       {false}},
      {"the missing blank line added",
       Crlf(Cat({Tags("A"), {"1. e4 1-0", ""}, gameB})),
       {Crlf(gameA), Crlf(gameB)},
       {false, true}},
      {"blank lines before the first game",
       Crlf(Cat({{"", ""}, gameA})),
       {Crlf(gameA)},
       {true}},
      {"a CR inside a line and before the CR LF",
       Crlf(Cat({Upto(gameA, 8), {"1. e4\r1-0\r"}})),
       {Crlf(Cat({Upto(gameA, 8), {"1. e4\r1-0\r"}}))},
       {true}},
      {"a game after a rejected one",
       Crlf(Cat({Upto(gameA, 2), {""}, gameB})),
       {Crlf(gameB)},
       {true}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ConsoleHarness harness(std::string(100, '\n'));
    LineSource source = LineSource::FromText(row.source);
    // Taken before the reading and compared with afterwards, so the bytes must not move while
    // games are read.
    const std::string_view bytes = source.Bytes();
    GameTable games;
    ReaderState state;
    std::string buffer;
    for (int calls = 0; !state.endOfInput && calls < 100; ++calls) {
      ReadGame(harness.console, source, state, games, buffer);
    }
    // An ASSERT, because the loop below asks the table for as many games as the row expects.
    ASSERT_EQ(row.texts.size(), games.gameCount());
    for (std::size_t i = 0; i < row.texts.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const std::string_view text = games.At(i + 1).text();
      EXPECT_EQ(row.texts[i], text);
      // True if the text begins inside the source's bytes. A copied text lies in another object,
      // and std::less and std::less_equal give a total order even for such pointers, which the
      // built-in operators do not promise.
      const bool inPlace =
          std::less_equal<const char*>()(bytes.data(), text.data()) &&
          std::less<const char*>()(text.data(), bytes.data() + bytes.size());
      EXPECT_EQ(row.inPlace[i], inPlace);
    }
  }
}

// A game is added once per acceptance, its text copied from the buffer, and
// the buffer is emptied at the start of every game.
TEST(ReadGame, ReusesTheBufferPerGame) {
  // No typed input is needed, as neither game causes a pause.
  ConsoleHarness harness;
  LineSource source = LineSource::FromText(
      Lf(Cat({Game("A", {"1. e4 1-0", ""}), Game("B", {"1. d4 1-0"})})));
  ReaderState state;
  GameTable games;
  // Old content that must not get into the text of the first game.
  std::string buffer = "left over";
  ReadGame(harness.console, source, state, games, buffer);
  EXPECT_EQ(Crlf(Game("A", {"1. e4 1-0"})), buffer);
  // The reader went on to the next Event line to finish game A. The line waits in the state, and
  // the second call starts game B from it.
  EXPECT_EQ(R"([Event "B"])", state.currentLine);
  ReadGame(harness.console, source, state, games, buffer);
  EXPECT_EQ(Crlf(Game("B", {"1. d4 1-0"})), buffer);
  ASSERT_EQ(2u, games.gameCount());
  // Checked once the buffer holds game B: if the table only pointed at the buffer, the text of
  // game A would be wrong by now.
  EXPECT_EQ(Crlf(Game("A", {"1. e4 1-0"})), games.At(1).text());
  EXPECT_EQ(2, games.At(2).loadNumber);
}

}  // namespace
}  // namespace tagmend
