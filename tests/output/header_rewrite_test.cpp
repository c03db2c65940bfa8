#include "output/header_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "games/header_values.h"
#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::ExitCodeOf;

// A game as the reader stores it: the seven roster tags, an empty line, the
// movetext and its result, every line ending in CR LF.
std::string GameText(const std::string& event = "Ch URS",
                     const std::string& site = "Moskva",
                     const std::string& round = "12.3",
                     const std::string& moves = "1. e4 e5 1-0") {
  return "[Event \"" + event + "\"]\r\n[Site \"" + site +
         "\"]\r\n[Date \"1961.??.??\"]\r\n[Round \"" + round +
         "\"]\r\n[White \"Tal, M.\"]\r\n[Black \"Spassky, B.\"]\r\n"
         "[Result \"1-0\"]\r\n\r\n" +
         moves + "\r\n";
}

// A changed game of `games` with the given text and accepted and working
// values.
GameRef ChangedGame(GameTable& games, const std::string& text,
                    const std::string& event, const std::string& site,
                    const std::string& round) {
  const GameRef game(games, games.AddGame(text));
  game.SetValue(HeaderValue::Event, event);
  game.CopyValue(HeaderValue::WorkEvent, HeaderValue::Event);
  game.SetValue(HeaderValue::Site, site);
  game.CopyValue(HeaderValue::WorkSite, HeaderValue::Site);
  game.SetValue(HeaderValue::Round, round);
  game.CopyValue(HeaderValue::WorkRound, HeaderValue::Round);
  game.record().changed = true;
  return game;
}

TEST(RewriteGameHeader, WritesAcceptedValuesOfEveryLength) {
  struct Case {
    const char* name;
    std::string event, site, round;
    std::string expected;
  };
  const Case cases[] = {
      {"unchanged values", "\"Ch URS\"", "\"Moskva\"", "\"12.3\"", GameText()},
      {"same length", "\"Ch URS\"", "\"Moscow\"", "\"12.3\"",
       GameText("Ch URS", "Moscow")},
      {"longer", "\"Ch URS\"", "\"Moscow URS\"", "\"12.3\"",
       GameText("Ch URS", "Moscow URS")},
      {"shorter", "\"URS\"", "\"Mos\"", "\"?\"", GameText("URS", "Mos", "?")},
      {"all longer", "\"USSR Championship\"", "\"Moscow URS\"", "\"12.3.1\"",
       GameText("USSR Championship", "Moscow URS", "12.3.1")},
      {"empty to question mark and longer", "\"?\"", "\"Moscow, Central Club\"",
       "\"1\"", GameText("?", "Moscow, Central Club", "1")},
      // Values are written whole, however long.
      {"Event of 130 characters", "\"" + std::string(128, 'E') + "\"",
       "\"Moskva\"", "\"12.3\"", GameText(std::string(128, 'E'))},
      {"Site of 400 characters", "\"Ch URS\"",
       "\"" + std::string(398, 's') + "\"", "\"12.3\"",
       GameText("Ch URS", std::string(398, 's'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleHarness harness;
    GameTable games;
    const GameRef game =
        ChangedGame(games, GameText(), c.event, c.site, c.round);
    RewriteGameHeader(harness.console, game);
    EXPECT_EQ(c.expected, game.text());
    EXPECT_EQ("", harness.Output());
  }
}

TEST(RewriteGameHeader, LeavesMovetextThatLooksLikeTagsAlone) {
  // The movetext holds tag openings of its own; only the tag section counts.
  const std::string moves =
      "{[Site \"x\"] [Round \"y\"]} 1. e4 e5 1-0\r\n[Result \"z\"]";
  ConsoleHarness harness;
  GameTable games;
  const GameRef game = ChangedGame(games, GameText("E", "S", "1", moves),
                                   "\"Event\"", "\"Site\"", "\"2\"");
  game.record().marked = true;
  RewriteGameHeader(harness.console, game);
  std::string expected = GameText("Event", "Site", "2", moves);
  expected.insert(expected.find("[Result \"1-0\"]") + 14,
                  "\r\n[Marked \"MERVANTO\"]");
  EXPECT_EQ(expected, game.text());
}

TEST(RewriteGameHeader, ValueHoldingAnotherTagOpeningIsNotThatTag) {
  // An accepted Event holding the characters of the Site opening must not
  // take the Site's place.
  ConsoleHarness harness;
  GameTable games;
  const GameRef game = ChangedGame(games, GameText(), "\"A [Site \"B\"",
                                   "\"Moscow\"", "\"12.3\"");
  RewriteGameHeader(harness.console, game);
  EXPECT_EQ(GameText("A [Site \"B", "Moscow"), game.text());
}

TEST(RewriteGameHeader, MarkedLineFollowsResultTag) {
  const std::string withRatings =
      "[Event \"E\"]\r\n[Site \"S\"]\r\n[Date \"?\"]\r\n[Round \"1\"]\r\n"
      "[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1/2-1/2\"]\r\n"
      "[WhiteElo \"2700\"]\r\n\r\n1. d4 d5 1/2-1/2\r\n";
  ConsoleHarness harness;
  GameTable games;
  const GameRef game =
      ChangedGame(games, withRatings, "\"E\"", "\"S\"", "\"1\"");
  game.record().marked = true;
  RewriteGameHeader(harness.console, game);
  EXPECT_EQ(
      "[Event \"E\"]\r\n[Site \"S\"]\r\n[Date \"?\"]\r\n[Round \"1\"]\r\n"
      "[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1/2-1/2\"]\r\n"
      "[Marked \"MERVANTO\"]\r\n[WhiteElo \"2700\"]\r\n\r\n1. d4 d5 "
      "1/2-1/2\r\n",
      game.text());

  // A game that already has a Marked tag gets a second one, first in line.
  RewriteGameHeader(harness.console, game);
  EXPECT_EQ(
      "[Event \"E\"]\r\n[Site \"S\"]\r\n[Date \"?\"]\r\n[Round \"1\"]\r\n"
      "[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1/2-1/2\"]\r\n"
      "[Marked \"MERVANTO\"]\r\n[Marked \"MERVANTO\"]\r\n"
      "[WhiteElo \"2700\"]\r\n\r\n1. d4 d5 1/2-1/2\r\n",
      game.text());
}

TEST(RewriteGameHeader, ValueWithoutQuoteEndsTheRun) {
  struct Case {
    const char* name;
    std::string event, site;
    std::string shown;  // the value as the quote error writes it
    std::string text;   // the text left behind
  };
  const Case cases[] = {
      {"Site ends in a letter", "\"Ch URS\"", "\"Moscow", "\"Moscow",
       GameText()},
      {"long Site that lost its quote", "\"Ch URS\"",
       "\"" + std::string(200, 's'), "\"" + std::string(200, 's'), GameText()},
      {"Site of one quote", "\"Ch URS\"", "\"", "\"", GameText()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleHarness harness("\n");
    GameTable games;
    const GameRef game =
        ChangedGame(games, GameText(), c.event, c.site, "\"12.3\"");
    EXPECT_EQ(231, ExitCodeOf(harness, [&] {
                RewriteGameHeader(harness.console, game);
              }));
    EXPECT_EQ("\a\a\n" + c.shown +
                  "\n\n***PROCESSING HAS REMOVED QUOTE FROM ABOVE STRING\n"
                  "   CHECK SITE TABLE (execution terminating)\n"
                  "\nTerminating Error: error in table\nPress Enter to Halt...",
              harness.Output());
    EXPECT_EQ(c.text, game.text());
  }
}

TEST(CheckValueQuotes, PassesQuotedValuesSilently) {
  ConsoleHarness harness;
  CheckValueQuotes(harness.console, "\"\"");
  CheckValueQuotes(harness.console, "\"Moscow URS\"");
  EXPECT_EQ("", harness.Output());
}

TEST(CheckValueQuotes, FaultCarriesErrorInTable) {
  ConsoleHarness harness;
  try {
    CheckValueQuotes(harness.console, "Moscow\"");
    FAIL() << "returned";
  } catch (const FatalFault& fault) {
    EXPECT_EQ("error in table", fault.message);
    EXPECT_FALSE(fault.windowOnly);
  }
  EXPECT_EQ(
      "\a\a\nMoscow\"\n\n***PROCESSING HAS REMOVED QUOTE FROM ABOVE STRING\n"
      "   CHECK SITE TABLE (execution terminating)\n",
      harness.Output());
}

// A value of one double quote is its opening quote alone: written, it would
// leave a tag line without its closing quote, so it faults like any value
// that lost a quote.
TEST(CheckValueQuotes, LoneQuoteHasLostItsClosingQuote) {
  ConsoleHarness harness;
  try {
    CheckValueQuotes(harness.console, "\"");
    FAIL() << "returned";
  } catch (const FatalFault& fault) {
    EXPECT_EQ("error in table", fault.message);
  }
  EXPECT_EQ(
      "\a\a\n\"\n\n***PROCESSING HAS REMOVED QUOTE FROM ABOVE STRING\n"
      "   CHECK SITE TABLE (execution terminating)\n",
      harness.Output());
}

// The reader turns every "]" of a tag line but the last into a brace and
// every double quote but the first and the last into an apostrophe, so a
// stored tag can close with its last quote, followed by more than "]": as
// [Site "Paris"]], [Round "1"]]%]] and [Event "E"]R "2"x]] are stored.
// Rewriting such a game ended the run with "Logic 4241" or "Logic 4243"
// (found by fuzzing a whole run).
TEST(RewriteGameHeader, TagLinesAsTheReaderRepairsThem) {
  const std::string stored =
      "[Event \"E'}R '2\"x}]\r\n[Site \"Paris\"}]\r\n[Date \"?\"]\r\n"
      "[Round \"1\"}}%}]\r\n[White \"W\"]\r\n[Black \"B\"]\r\n"
      "[Result \"1-0\"}]\r\n\r\n1. e4 1-0\r\n";
  ConsoleHarness harness;
  GameTable games;
  const GameRef game =
      ChangedGame(games, stored, "\"Ev\"", "\"Lutetia\"", "\"?\"");
  game.record().marked = true;
  RewriteGameHeader(harness.console, game);
  EXPECT_EQ(
      "[Event \"Ev\"x}]\r\n[Site \"Lutetia\"}]\r\n[Date \"?\"]\r\n"
      "[Round \"?\"}}%}]\r\n[White \"W\"]\r\n[Black \"B\"]\r\n"
      "[Result \"1-0\"}]\r\n[Marked \"MERVANTO\"]\r\n\r\n1. e4 1-0\r\n",
      game.text());
  EXPECT_EQ("", harness.Output());
}

TEST(RewriteGameHeader, MissingTagsAreLogicErrors) {
  auto without = [](const std::string& text, const std::string& cut,
                    const std::string& by) {
    std::string result = text;
    result.replace(result.find(cut), cut.size(), by);
    return result;
  };
  const std::string text = GameText();
  const std::pair<std::string, const char*> cases[] = {
      {without(text, "[Event \"", "[Event  \""), "Logic 4238"},
      {without(text, "Ch URS\"]", "Ch URS\" ]"), "Logic 4239"},
      {without(text, "[Site \"", "[Sites \""), "Logic 4240"},
      {without(text, "Moskva\"]", "Moskva\"}"), "Logic 4241"},
      {without(text, "[Round \"", "[round \""), "Logic 4242"},
      {without(text, "12.3\"]", "12.3]"), "Logic 4243"},
      {without(text, "[Result \"", "[Result\""), "Logic 4244"},
      {without(text, "1-0\"]", "1-0\""), "Logic 4245"},
      // A tag opening that stands only in the movetext is still missing.
      {without(text, "[Round \"12.3\"]", "[Rnd \"12.3\"]") +
           "{[Round \"1\"]}\r\n",
       "Logic 4242"},
  };
  for (const auto& [broken, message] : cases) {
    SCOPED_TRACE(message);
    ConsoleHarness harness;
    GameTable games;
    const GameRef game =
        ChangedGame(games, broken, "\"USSR\"", "\"Moscow\"", "\"7\"");
    game.record().marked = true;
    try {
      RewriteGameHeader(harness.console, game);
      ADD_FAILURE() << "returned";
    } catch (const FatalFault& fault) {
      EXPECT_EQ(message, fault.message);
    }
    EXPECT_EQ("", harness.Output());
    // Nothing is written before every tag is found: the game that fails is
    // left as it was.
    EXPECT_EQ(broken, game.text());
  }
}

TEST(SpliceGameText, ReplacesAndInsertsAtZeroBasedOffsets) {
  struct Case {
    const char* name;
    std::size_t first;
    std::optional<std::size_t> last;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"same length", 2, 4, "XYZ", "abXYZfgh"},
      {"shorter", 2, 4, "X", "abXfgh"},
      {"to nothing", 0, 7, "", ""},
      {"longer", 2, 4, "WXYZ12", "abWXYZ12fgh"},
      {"at the end", 7, 7, "HH", "abcdefgHH"},
      {"insert inside", 3, std::nullopt, "--", "abc--defgh"},
      {"insert at the end", 8, std::nullopt, "!", "abcdefgh!"},
      {"insert at the start", 0, std::nullopt, ">", ">abcdefgh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameTable games;
    const GameRef game(games, games.AddGame("abcdefgh"));
    SpliceGameText(game, c.first, c.last, c.value);
    EXPECT_EQ(c.expected, game.text());
  }
}

TEST(SpliceGameText, KeepsStorageWhenTheValueFits) {
  GameTable games;
  const GameRef game(games, games.AddGame(GameText()));
  const char* storage = game.text().data();
  const char* end = storage + game.text().size();
  SpliceGameText(game, 8, 13, "Moscow");
  EXPECT_EQ(storage, game.text().data());
  // A shorter value moves what stands before it, so the text ends where it
  // ended and the movetext stays in place.
  SpliceGameText(game, 8, 13, "Mos");
  EXPECT_EQ(storage + 3, game.text().data());
  EXPECT_EQ(end, game.text().data() + game.text().size());
  EXPECT_EQ(GameText("Mos"), game.text());

  // A longer value moves the text to new storage of its new length; the old
  // storage is left as it was.
  const GameRef other(games, games.AddGame(GameText()));
  const char* before = other.text().data();
  SpliceGameText(other, 8, 13, "Moscow Central Club");
  EXPECT_EQ(GameText("Moscow Central Club"), other.text());
  EXPECT_NE(before, other.text().data());
  EXPECT_EQ(GameText(), std::string_view(before, GameText().size()));
}

// Extracted values lie in the text that the rewrite splices: a shorter Event
// moves the Site and Round in place, a longer one moves the whole text, and
// the values written are still the accepted ones.
TEST(RewriteGameHeader, WritesValuesThatLieInTheText) {
  const struct {
    const char* name;
    const char* event;
    std::string expected;
  } cases[] = {
      {"shorter event", "\"URS\"", GameText("URS")},
      {"longer event", "\"USSR Championship\"", GameText("USSR Championship")},
      {"event kept", nullptr, GameText()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleHarness harness;
    GameTable games;
    const GameRef game(games, games.AddGame(GameText()));
    ExtractHeaderValues(games, game.record());
    if (c.event != nullptr) {
      game.SetValue(HeaderValue::Event, c.event);
    }
    game.record().changed = true;
    game.record().marked = true;
    RewriteGameHeader(harness.console, game);
    std::string expected = c.expected;
    expected.insert(expected.find("[Result \"1-0\"]") + 14,
                    "\r\n[Marked \"MERVANTO\"]");
    EXPECT_EQ(expected, game.text());
  }
}

// Enough games for the rewrite to run on several threads, some failing: the
// run ends with the fault of the first failing game in table order, after
// its console output alone, whichever thread met it, also when table order
// is not the order in which the games were loaded.
TEST(RewriteChangedGames, EndsWithTheFirstFailingGamesFault) {
  constexpr std::size_t kGames = 300000;
  const std::string quoteError =
      "\a\a\n\"Moscow\n\n***PROCESSING HAS REMOVED QUOTE FROM ABOVE STRING\n"
      "   CHECK SITE TABLE (execution terminating)\n"
      "\nTerminating Error: error in table\nPress Enter to Halt...";
  const std::string logicError =
      "\nTerminating Error: Logic 4240\nPress Enter to Halt...";
  const struct {
    const char* name;
    std::vector<std::size_t> quoteErrors;  // 1-based positions
    std::vector<std::size_t> logicErrors;
    std::string expected;
    bool reversed = false;  // table order is load order backwards
  } cases[] = {
      {"quote error first", {150001, 2, 299999}, {100000, 250000}, quoteError},
      {"logic error first", {299999, 140000}, {250000, 70001}, logicError},
      {"both in one thread's games", {8}, {7, 9}, logicError},
      {"last game alone", {kGames}, {}, quoteError},
      // The quote error is the first failing game loaded.
      {"table order not load order", {299999}, {140000}, logicError, true},
      {"first game in table order loaded last", {1}, {2}, quoteError, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleHarness harness("\n");
    GameTable games;
    for (std::size_t i = 1; i <= kGames; ++i) {
      const std::size_t position = c.reversed ? kGames + 1 - i : i;
      std::string text = GameText();
      std::string site = "\"Moscow URS\"";
      if (std::find(c.logicErrors.begin(), c.logicErrors.end(), position) !=
          c.logicErrors.end()) {
        text.replace(text.find("[Site"), 5, "[Sites");
      }
      if (std::find(c.quoteErrors.begin(), c.quoteErrors.end(), position) !=
          c.quoteErrors.end()) {
        site = "\"Moscow";
      }
      ChangedGame(games, text, "\"Ch URS\"", site, "\"12.3\"");
    }
    if (c.reversed) {
      std::reverse(games.References().begin(), games.References().end());
    }
    StageProgress progress(harness.console, "Rewriting", kGames, "games");
    EXPECT_EQ(231, ExitCodeOf(harness, [&] {
                RewriteChangedGames(harness.console, games, progress);
              }));
    EXPECT_EQ(c.expected, harness.Output());
  }
}

TEST(RewriteChangedGames, RewritesEveryChangedGameAsOneByOne) {
  constexpr std::size_t kGames = 200000;
  ConsoleHarness harness;
  GameTable games;
  GameTable oneByOne;
  for (std::size_t i = 1; i <= kGames; ++i) {
    // Longer, shorter and unchanged values, some games marked, some not
    // changed at all.
    const std::string site = i % 3 == 0   ? "\"Moscow, Central Club\""
                             : i % 3 == 1 ? "\"Mos\""
                                          : "\"Moskva\"";
    for (GameTable* table : {&games, &oneByOne}) {
      const GameRef game =
          ChangedGame(*table, GameText(), "\"Ch URS\"", site, "\"12.3\"");
      game.record().marked = i % 5 == 0;
      game.record().changed = i % 7 != 0;
    }
  }
  StageProgress progress(harness.console, "Rewriting", kGames, "games");
  RewriteChangedGames(harness.console, games, progress);
  for (std::size_t i = 1; i <= kGames; ++i) {
    const GameRef game = oneByOne.GameAt(i);
    if (game.record().changed) {
      RewriteGameHeader(harness.console, game);
    }
  }
  for (std::size_t i = 1; i <= kGames; ++i) {
    ASSERT_EQ(oneByOne.At(i).text(), games.At(i).text()) << "game " << i;
  }
  EXPECT_EQ("", harness.Output());
}

}  // namespace
}  // namespace tagmend
