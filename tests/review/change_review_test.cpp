#include "review/change_review.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::ExitCodeOf;
using testing::FirstDifference;

const std::string kOptions =
    " Review options:\n"
    "  <Enter> - accept\n"
    "   u      - undo (undo last change only)\n"
    "   s      - silent (accepts remainder)\n"
    "   v      - view (games that have not been changed)\n"
    "   h      - help (use help to see these options again)\n"
    "   q      - quit\n"
    "\n";
const std::string kPrompt = " Review option > ";
const std::string kCompletion =
    "\a All changes completed. Offering final \"view unchanged\"\n";
const std::string kHint = "\n (type 0 to exit, press Enter to advance)\n";

// The browser's prompt with the line end written after the reply.
std::string BrowserPrompt(std::size_t gameCount) {
  return "\n Starting game number (1-" + std::to_string(gameCount) + ") > \n";
}

// A browser call left at once with "0": the hint and the prompt.
std::string BrowserLeft(std::size_t gameCount) {
  return kHint + BrowserPrompt(gameCount);
}

// Adds a game whose values (given without quotes) are extracted: accepted
// and working values equal, quotes included.
GameRecord& AddGame(GameTable& games, const std::string& site,
                    const std::string& event, const std::string& round) {
  GameRecord& game = games.AddGame("[Event \"" + event + "\"]\r\n");
  games.SetValue(game, HeaderValue::Site, "\"" + site + "\"");
  game.CopyValue(HeaderValue::WorkSite, HeaderValue::Site);
  games.SetValue(game, HeaderValue::Event, "\"" + event + "\"");
  game.CopyValue(HeaderValue::WorkEvent, HeaderValue::Event);
  games.SetValue(game, HeaderValue::Round, "\"" + round + "\"");
  game.CopyValue(HeaderValue::WorkRound, HeaderValue::Round);
  return game;
}

ChangeEntry Entry(SectionKind kind, const std::string& from,
                  std::optional<std::string> to, std::uint8_t separator = 1) {
  ChangeEntry entry;
  entry.kind = kind;
  entry.fromText = from;
  entry.toText = std::move(to);
  entry.separator = separator;
  return entry;
}

// Runs the review over `typed` and gives its exit code (-1 when it returned).
int Review(ConsoleHarness& harness, const ChangeTable& table, GameTable& games,
           ReviewState& state) {
  return ExitCodeOf(
      harness, [&] { ReviewChanges(harness.console, table, games, state); });
}

// Compares console bytes and names the first line that differs.
void ExpectBytes(const std::string& expected, const std::string& actual) {
  EXPECT_EQ(expected, actual) << FirstDifference(expected, actual);
}

TEST(ReviewChanges, AcceptAndUndoAcrossEntries) {
  GameTable games;
  GameRecord& moskva = AddGame(games, "Moskva", "Ch URS", "1.2");
  GameRecord& berlin = AddGame(games, "Berlin GER", "Open", "2");
  GameRecord& moskva2 = AddGame(games, "Moskva", "Moskva Open", "3");
  ChangeTable table;
  table.Add(Entry(SectionKind::SiteReplace, "Moskva", "Moscow"));
  table.Add(Entry(SectionKind::SiteReplace, "GER", "Germany"));
  table.Add(Entry(SectionKind::SiteReplace, "Moscow", "Moskau"));
  table.Add(Entry(SectionKind::SiteReplace, "Nowhere", "Elsewhere"));
  table.Add(Entry(SectionKind::RoundDrop, "n.n", std::nullopt));
  ReviewState state;
  // Enter accepts, "u" undoes, "A" accepts, "undo" undoes, 0 leaves.
  ConsoleHarness harness("\nu\nA\nundo\n0\n");

  EXPECT_EQ(-1, Review(harness, table, games, state));
  ExpectBytes(
      // Entry 1: both Moskva games; options before the first prompt only.
      " \"Moscow\"\n \"Moscow\"\n"
      "\n 'Moskva' > 'Moscow'  (Site Replace)\n\n" +
          kOptions + kPrompt + "\n" +
          // Entry 2: undone, the restored Site listed.
          " \"Berlin Germany\"\n"
          "\n 'GER' > 'Germany'  (Site Replace)\n\n" +
          kPrompt + "\n \"Berlin GER\"\n\n" +
          // Entry 3 proposes for the games accepted under entry 1.
          " \"Moskau\"\n \"Moskau\"\n"
          "\n 'Moscow' > 'Moskau'  (Site Replace)\n\n" +
          kPrompt + "\n" +
          // Entry 4 proposes nothing and shows nothing; entry 5 drops a
          // Round and its undo lists the restored Round alone.
          " \"?\"\n"
          "\n 'n.n' > ''  (Round Drop)\n\n" +
          kPrompt + "\n \"1.2\"\n\n" + kCompletion + BrowserLeft(3),
      harness.Output());

  EXPECT_EQ("\"Moskau\"", games.site(moskva));
  EXPECT_EQ("\"Moskau\"", games.workSite(moskva));
  EXPECT_EQ("\"1.2\"", games.round(moskva));
  EXPECT_EQ("\"1.2\"", games.workRound(moskva));
  EXPECT_TRUE(moskva.changed);
  EXPECT_EQ("\"Moskau\"", games.site(moskva2));
  EXPECT_EQ("\"Berlin GER\"", games.site(berlin));
  EXPECT_EQ("\"Berlin GER\"", games.workSite(berlin));
  EXPECT_FALSE(berlin.changed);
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    EXPECT_FALSE(games.At(i).proposed);
    EXPECT_FALSE(games.At(i).marked);
  }
}

TEST(ReviewChanges, UndoOfSiteEventEntryRestoresBothFieldsOfBothGames) {
  GameTable games;
  GameRecord& first = AddGame(games, "Moscow URS", "Open", "1");
  GameRecord& second = AddGame(games, "Riga", "Ch URS", "2");
  GameRecord& untouched = AddGame(games, "Kiev", "Cup", "3");
  ChangeTable table;
  table.Add(Entry(SectionKind::SiteEventReplace, "URS", "USSR"));
  ReviewState state;
  ConsoleHarness harness("u\n0\n");

  EXPECT_EQ(-1, Review(harness, table, games, state));
  ExpectBytes(
      " \"Moscow USSR\"\n \"Ch USSR\"\n"
      "\n 'URS' > 'USSR'  (S/E Replace)\n\n" +
          kOptions + kPrompt +
          "\n \"Moscow URS\" \"Open\"\n \"Riga\" \"Ch URS\"\n\n" + kCompletion +
          BrowserLeft(3),
      harness.Output());
  EXPECT_EQ("\"Moscow URS\"", games.workSite(first));
  EXPECT_EQ("\"Open\"", games.workEvent(first));
  EXPECT_EQ("\"Riga\"", games.workSite(second));
  EXPECT_EQ("\"Ch URS\"", games.workEvent(second));
  EXPECT_FALSE(first.changed || second.changed || untouched.changed);
}

TEST(ReviewChanges, SilentAcceptsProposalsOnScreenAndEveryLaterEntry) {
  GameTable games;
  GameRecord& game = AddGame(games, "Moskva", "Ch URS", "1");
  GameRecord& other = AddGame(games, "Riga", "Ch URS", "2");
  ChangeTable table;
  table.Add(Entry(SectionKind::SiteReplace, "Moskva", "Moscow"));
  table.Add(Entry(SectionKind::EventReplace, "URS", "USSR"));
  table.Add(Entry(SectionKind::SiteReplace, "Riga", "Riga LAT"));
  ReviewState state;
  ConsoleHarness harness("s\n0\n");

  EXPECT_EQ(-1, Review(harness, table, games, state));
  // After "s" nothing but the bell, one line end and the completion line.
  ExpectBytes(
      " \"Moscow\"\n"
      "\n 'Moskva' > 'Moscow'  (Site Replace)\n\n" +
          kOptions + kPrompt + "\a\n" + kCompletion.substr(1) + BrowserLeft(2),
      harness.Output());
  EXPECT_EQ("\"Moscow\"", games.site(game));
  EXPECT_EQ("\"Ch USSR\"", games.event(game));
  EXPECT_EQ("\"Riga LAT\"", games.site(other));
  EXPECT_EQ("\"Ch USSR\"", games.event(other));
  EXPECT_TRUE(game.changed && other.changed);
}

TEST(ReviewChanges, QuitEndsTheProgramAtOnce) {
  // The end of input ends it as well, with its own code.
  const std::pair<const char*, int> replies[] = {
      {"q\n", 0}, {"Quit\n", 0}, {"  q  \n", 0}, {"", 3}};
  for (const auto& [typed, code] : replies) {
    SCOPED_TRACE(typed);
    GameTable games;
    GameRecord& game = AddGame(games, "Moskva", "Ch URS", "1");
    ChangeTable table;
    table.Add(Entry(SectionKind::SiteReplace, "Moskva", "Moscow"));
    table.Add(Entry(SectionKind::EventReplace, "URS", "USSR"));
    ReviewState state;
    ConsoleHarness harness(typed);

    EXPECT_EQ(code, Review(harness, table, games, state));
    ExpectBytes(
        " \"Moscow\"\n"
        "\n 'Moskva' > 'Moscow'  (Site Replace)\n\n" +
            kOptions + kPrompt,
        harness.Output());
    EXPECT_FALSE(game.changed);
    EXPECT_EQ("\"Moskva\"", games.site(game));
  }
}

TEST(ReviewChanges, HelpViewAndUnknownRepliesAskAgain) {
  GameTable games;
  GameRecord& game = AddGame(games, "Moskva", "Ch URS", "1");
  AddGame(games, "Riga", "Open", "2");
  ChangeTable table;
  table.Add(Entry(SectionKind::SiteReplace, "Moskva", "Moscow"));
  table.Add(Entry(SectionKind::EventReplace, "Open", "Cup"));
  ReviewState state;
  // Entry 1: help, then view (list from 1, leave), then an unknown reply,
  // then accept. Entry 2: accept. The final browser: leave.
  ConsoleHarness harness("h\nv\n1\n0\nx\n\n\n0\n");

  EXPECT_EQ(-1, Review(harness, table, games, state));
  ExpectBytes(
      " \"Moscow\"\n"
      "\n 'Moskva' > 'Moscow'  (Site Replace)\n\n" +
          kOptions + kPrompt + "\n" + kOptions + kPrompt +
          // The browser shows the pending proposal among the unchanged games.
          kHint + BrowserPrompt(2) +
          "     1 \"Moscow\" \"Ch URS\" \"1\"\n"
          "     2 \"Riga\" \"Open\" \"2\"\n" +
          kHint + BrowserPrompt(2) + "\n" + kPrompt + "\n" + kPrompt + "\n" +
          " \"Cup\"\n"
          "\n 'Open' > 'Cup'  (Event Replace)\n\n" +
          kPrompt + "\n" + kCompletion + BrowserLeft(2),
      harness.Output());
  EXPECT_EQ("\"Moscow\"", games.site(game));
  EXPECT_TRUE(game.changed);
  EXPECT_FALSE(state.showOptions);
}

TEST(ReviewChanges, NothingToReview) {
  GameTable games;
  AddGame(games, "Moskva", "Ch URS", "1");
  ChangeTable none;
  ChangeTable nothingMatches;
  nothingMatches.Add(Entry(SectionKind::SiteReplace, "Berlin", "Berlin GER"));
  nothingMatches.Add(Entry(SectionKind::UnknownSection, "Moskva", "Moscow"));
  for (const ChangeTable* table : {&none, &nothingMatches}) {
    SCOPED_TRACE(table->entryCount());
    ReviewState state;
    ConsoleHarness harness("0\n");
    EXPECT_EQ(-1, Review(harness, *table, games, state));
    ExpectBytes(kCompletion + BrowserLeft(1), harness.Output());
    EXPECT_TRUE(state.showOptions);
    EXPECT_EQ("\"Moskva\"", games.workSite(games.At(1)));
    EXPECT_FALSE(games.At(1).changed);
  }
}

TEST(ReviewChanges, APendingSortIsMadeWhenTheOrderIsFirstNeeded) {
  ChangeTable none;
  ChangeTable nothingMatches;
  nothingMatches.Add(Entry(SectionKind::SiteReplace, "Nowhere", "Elsewhere"));
  const std::string loadOrder = "\"Zagreb\"\"Amsterdam\"";
  const std::string sorted = "\"Amsterdam\"\"Zagreb\"";
  struct Case {
    const char* name;
    const ChangeTable* table;
    const char* typed;
    std::string order;    // of the Sites afterwards
    std::string listing;  // shown by the browser
  };
  const Case cases[] = {
      // Nothing reviewed, nothing listed: the load order stays.
      {"no entry, browser left", &none, "0\n", loadOrder, ""},
      // A page of the browser lists in Site/Event order.
      {"no entry, a page listed", &none, "1\n0\n", sorted,
       "     1 \"Amsterdam\" \"E\" \"1\"\n     2 \"Zagreb\" \"E\" \"1\"\n"},
      // The first entry reviewed sorts, whatever it finds.
      {"an entry", &nothingMatches, "0\n", sorted, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameTable games;
    AddGame(games, "Zagreb", "E", "1");
    AddGame(games, "Amsterdam", "E", "1");
    ReviewState state;
    state.sortPending = true;
    ConsoleHarness harness(c.typed);
    EXPECT_EQ(-1, Review(harness, *c.table, games, state));
    std::string order;
    for (std::size_t i = 1; i <= games.gameCount(); ++i) {
      order += games.site(games.At(i));
    }
    EXPECT_EQ(c.order, order);
    EXPECT_EQ(c.order == loadOrder, state.sortPending);
    EXPECT_EQ(0u, state.sortedValues.site.size());
    EXPECT_NE(std::string::npos, harness.Output().find(c.listing));
  }
}

// `count` games numbered in their Site, so a listing line names its game.
GameTable NumberedGames(int count) {
  GameTable games;
  for (int i = 1; i <= count; ++i) {
    AddGame(games, "S" + std::to_string(i), "E", "1");
  }
  return games;
}

std::string Listing(const GameTable& games, std::size_t from, std::size_t to) {
  std::string lines;
  for (std::size_t i = from; i <= to; ++i) {
    if (games.At(i).changed) {
      continue;
    }
    std::string number = std::to_string(i);
    lines += " " + std::string(5 - number.size(), ' ') + number + " \"S" +
             number + "\" \"E\" \"1\"\n";
  }
  return lines;
}

TEST(ViewUnchanged, PagesOfTwentyAfterANumberAndTwentyTwoAfterEnter) {
  GameTable games = NumberedGames(60);
  games.At(3).changed = true;  // skipped by every page
  games.At(30).changed = true;
  ReviewState state;
  ConsoleHarness harness("1\n\n\n5\n\n\n\n\n");

  EXPECT_EQ(-1, ExitCodeOf(harness, [&] {
    ViewUnchanged(harness.console, games, state);
  }));
  ExpectBytes(kHint + BrowserPrompt(60) + Listing(games, 1, 21) +
                  // Enter: 22 from the last game listed; the hint only
                  // follows a number.
                  kHint + BrowserPrompt(60) + Listing(games, 21, 43) +
                  BrowserPrompt(60) + Listing(games, 43, 60) +
                  BrowserPrompt(60) + Listing(games, 5, 24) + kHint +
                  BrowserPrompt(60) + Listing(games, 24, 46) +
                  BrowserPrompt(60) + Listing(games, 46, 60) +
                  BrowserPrompt(60) + Listing(games, 60, 60) +
                  // Enter after a page of one game leaves.
                  BrowserPrompt(60),
              harness.Output());
  ASSERT_TRUE(state.listedGames.has_value());
  EXPECT_TRUE(state.listedGames->Test(60));
  EXPECT_FALSE(state.listedGames->Test(59));
  for (std::size_t i = 1; i <= 60; ++i) {
    EXPECT_FALSE(games.At(i).marked);
  }
}

TEST(ViewUnchanged, MarkSetsTheLastPageAndAdvancesPastIt) {
  GameTable games = NumberedGames(50);
  ReviewState state;
  // M before any page marks nothing and lists 22 from 1; a number lists
  // 20; M marks them and lists 22 from the next unchanged game; M on the
  // last page of one game marks it and leaves.
  ConsoleHarness harness("m\n10\nM\n\nmark\n");

  EXPECT_EQ(-1, ExitCodeOf(harness, [&] {
    ViewUnchanged(harness.console, games, state);
  }));
  const GameTable unmarked = NumberedGames(50);
  std::string expected = kHint + BrowserPrompt(50) + Listing(unmarked, 1, 22) +
                         BrowserPrompt(50) + Listing(unmarked, 10, 29) + kHint +
                         BrowserPrompt(50);
  std::vector<bool> marked(51, false);
  for (int i = 10; i <= 29; ++i) {
    marked[i] = true;
  }
  // The page after the mark, seen with games 10 to 29 changed.
  GameTable shown = NumberedGames(50);
  for (int i = 10; i <= 29; ++i) {
    shown.At(i).changed = true;
  }
  expected += Listing(shown, 30, 50) + BrowserPrompt(50) +
              Listing(shown, 50, 50) + BrowserPrompt(50);
  marked[50] = true;
  ExpectBytes(expected, harness.Output());
  for (std::size_t i = 1; i <= 50; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(marked[i], games.At(i).marked);
    EXPECT_EQ(marked[i], games.At(i).changed);
  }
}

TEST(ViewUnchanged, MarkBeforeAnyPageOfTheCallMarksNothing) {
  GameTable games = NumberedGames(5);
  ReviewState state;
  ConsoleHarness first("1\n0\n");
  ViewUnchanged(first.console, games, state);
  // A new call does not mark the page the previous call listed.
  ConsoleHarness second("m\n0\n");
  ViewUnchanged(second.console, games, state);
  ExpectBytes(
      kHint + BrowserPrompt(5) + Listing(games, 1, 5) + BrowserPrompt(5),
      second.Output());
  for (std::size_t i = 1; i <= 5; ++i) {
    EXPECT_FALSE(games.At(i).marked);
  }
}

TEST(ViewUnchanged, RepliesThatLeave) {
  GameTable games = NumberedGames(10);
  const char* replies[] = {"0",  "q",   "-1",          "11",
                           "5x", "abc", "99999999999", "70000"};
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    ReviewState state;
    ConsoleHarness harness(std::string(reply) + "\n");
    EXPECT_EQ(-1, ExitCodeOf(harness, [&] {
      ViewUnchanged(harness.console, games, state);
    }));
    ExpectBytes(kHint + BrowserPrompt(10), harness.Output());
  }
}

TEST(ViewUnchanged, NoGamesAtAll) {
  for (const char* reply : {"", "1", "m"}) {
    SCOPED_TRACE(reply);
    GameTable games;
    ReviewState state;
    ConsoleHarness harness(std::string(reply) + "\n");
    EXPECT_EQ(-1, ExitCodeOf(harness, [&] {
      ViewUnchanged(harness.console, games, state);
    }));
    ExpectBytes(kHint + "\n Starting game number (1-0) > \n", harness.Output());
  }
}

TEST(ViewUnchanged, AllGamesChangedFromTheNumberOn) {
  GameTable games = NumberedGames(8);
  for (std::size_t i = 4; i <= 8; ++i) {
    games.At(i).changed = true;
  }
  ReviewState state;
  ConsoleHarness harness("4\n\n");
  EXPECT_EQ(-1, ExitCodeOf(harness, [&] {
    ViewUnchanged(harness.console, games, state);
  }));
  ExpectBytes(kHint + BrowserPrompt(8) +
                  " All games have been changed; none to view\n"
                  "\n Press Enter to continue... ",
              harness.Output());
}

TEST(ViewUnchanged, EndOfInputEndsTheProgram) {
  GameTable games = NumberedGames(3);
  ReviewState state;
  ConsoleHarness harness("1\n");
  EXPECT_EQ(3, ExitCodeOf(harness, [&] {
              ViewUnchanged(harness.console, games, state);
            }));
}

TEST(ViewUnchanged, ListsNumbersRightAlignedInFiveColumns) {
  GameTable games;
  for (int i = 1; i <= 12; ++i) {
    AddGame(games, "Wijk aan Zee", "Hoogovens", "?");
  }
  ReviewState state;
  ConsoleHarness harness("9\n0\n");
  ViewUnchanged(harness.console, games, state);
  ExpectBytes(kHint + BrowserPrompt(12) +
                  "     9 \"Wijk aan Zee\" \"Hoogovens\" \"?\"\n"
                  "    10 \"Wijk aan Zee\" \"Hoogovens\" \"?\"\n"
                  "    11 \"Wijk aan Zee\" \"Hoogovens\" \"?\"\n"
                  "    12 \"Wijk aan Zee\" \"Hoogovens\" \"?\"\n" +
                  kHint + BrowserPrompt(12),
              harness.Output());
}

// Random games and tables for comparing the two scans: values and entry
// texts drawn from a few pieces that overlap, so that entries match, chain
// onto each other's results, meet long values and cuts, and grow values
// until the runaway guard.
class RandomReview {
 public:
  explicit RandomReview(unsigned seed) : rng_(seed) {}

  std::string Value() {
    std::string value;
    if (Below(20) == 0) {
      value.assign(100 + Below(80), 'a');  // past the work text's 127
    }
    for (std::size_t n = Below(4); n > 0; --n) {
      value += Piece();
      value += Pick({" ", " ", "", "  ", "-", "/"});
    }
    return value;
  }

  std::string Piece() {
    return Pick({"Moskva", "URS",      "GER",     "Berlin", "Berlin GER",
                 "Open",   "Ch",       "1895/96", "12",     "1.2",
                 "3",      "a",        "aa",      "(GER)",  "?",
                 "Rd 1",   "\xc3\xa9", "ger",     "URS Ch", "Wijk aan Zee"});
  }

  // Entries of every kind; given the games' values, some Replace entries
  // turn one of them into another (or the same value doubled), so that an
  // entry can change a value into one that it changes again.
  ChangeTable Table(const std::vector<std::string>& held = {}) {
    ChangeTable table;
    for (std::size_t n = 1 + Below(12); n > 0; --n) {
      const auto kind = static_cast<SectionKind>(Below(14));  // 0, 13 unknown
      ChangeEntry entry;
      entry.kind = kind;
      entry.separator = static_cast<std::uint8_t>(Below(2));
      const bool pattern = kind == SectionKind::SitePattern ||
                           kind == SectionKind::EventPattern ||
                           kind == SectionKind::SiteEventPattern ||
                           kind == SectionKind::RoundReplace ||
                           kind == SectionKind::RoundDrop;
      entry.fromText = pattern ? Pick({"AAA", "nnnn/nn", "n.n", "n", "(AAA)",
                                       "Rd n", "An", "aa", "A-a", "Ch"})
                               : Piece();
      if (Below(4) != 0 && kind != SectionKind::SiteExchange &&
          kind != SectionKind::RoundDrop) {
        entry.toText = Below(3) == 0 ? entry.fromText + Piece()
                       : pattern     ? Pick({"(AAA)", "nnnn", "n", "", "Aa"})
                                     : Piece();
      }
      if (!held.empty() && Below(3) == 0) {
        entry.kind = Below(2) == 0 ? SectionKind::SiteReplace
                                   : SectionKind::SiteEventReplace;
        entry.fromText = held[Below(held.size())];
        entry.toText = Below(2) == 0 ? entry.fromText + " " + entry.fromText
                                     : held[Below(held.size())];
      }
      table.Add(std::move(entry));
    }
    return table;
  }

  // Replies for the review and its browsers; the input may run out early.
  std::string Typed() {
    std::string typed;
    for (std::size_t n = Below(16); n > 0; --n) {
      typed += Pick(
          {"", "", "", "u", "a", "h", "v\n0", "v\n1\nm\n0", "x", "s", "q"});
      typed += '\n';
    }
    return typed + "1\nm\n\n0\n";
  }

  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

 private:
  std::string Pick(std::initializer_list<const char*> choices) {
    return *(choices.begin() + Below(choices.size()));
  }

  std::mt19937 rng_;
};

// Everything a review leaves in the games, position by position.
std::string GameState(GameTable& games) {
  std::string state;
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    const GameRef game = games.GameAt(i);
    for (const std::string_view value :
         {game.site(), game.event(), game.round(), game.workSite(),
          game.workEvent(), game.workRound()}) {
      state += value;
      state += '|';
    }
    const GameRecord& record = game.record();
    state += std::to_string(record.proposed) + std::to_string(record.changed) +
             std::to_string(record.marked) + "\n";
  }
  return state;
}

TEST(ReviewChanges, IndexedScanGivesWhatTheGameByGameScanGives) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomReview random(seed);
    std::vector<std::array<std::string, 3>> values(random.Below(30));
    for (auto& game : values) {
      // Neighbours often share values, as games of a tournament do.
      game = {random.Value(), random.Value(), random.Value()};
      if (&game != &values.front() && random.Below(2) == 0) {
        game = *(&game - 1);
      } else if (&game != &values.front() && random.Below(4) == 0) {
        // The Site before it twice, as an entry that doubles it makes it.
        game[0] = (&game - 1)->at(0) + " " + (&game - 1)->at(0);
      }
    }
    // Sites short enough for an entry's 31 characters when doubled.
    std::vector<std::string> held;
    for (const auto& game : values) {
      if (!game[0].empty() && game[0].size() <= 15) {
        held.push_back(game[0]);
      }
    }
    const ChangeTable table = random.Table(held);
    const std::string typed = random.Typed();
    // A batch review accepts silently from the first entry on; a log makes
    // the silent review record every change in order.
    const bool batch = seed % 3 == 0;
    const bool logged = seed % 5 == 0;
    // A pending sort hands its numbering of the Site and Event values to
    // the indexes, each made when an entry first tries its field.
    const bool sorted = seed % 2 == 0;
    std::string outputs[2];
    std::string states[2];
    std::string logs[2];
    int codes[2];
    for (const ReviewScan scan : {ReviewScan::Indexed, ReviewScan::EveryGame}) {
      const auto at = static_cast<std::size_t>(scan);
      GameTable games;
      for (const auto& [site, event, round] : values) {
        AddGame(games, site, event, round);
      }
      ReviewState state;
      state.batch = batch;
      state.sortPending = sorted;
      ChangeLog log;
      if (logged) {
        state.changeLog = &log;
      }
      ConsoleHarness harness(typed);
      codes[at] = ExitCodeOf(harness, [&] {
        ReviewChanges(harness.console, table, games, state, 1, scan);
      });
      outputs[at] = harness.Output();
      states[at] = GameState(games);
      logs[at] = ChangeLogText(table, log);
    }
    EXPECT_EQ(codes[1], codes[0]);
    ExpectBytes(outputs[1], outputs[0]);
    EXPECT_EQ(states[1], states[0]);
    EXPECT_EQ(logs[1], logs[0]);
  }
}

// Runs a batch review of `table` over the games `addGames` stores, with
// the value index and with the game-by-game scan, and expects both to
// leave the games alike.
template <typename AddGames>
void ExpectBatchScansAgree(const ChangeTable& table, AddGames addGames) {
  std::string states[2];
  for (const ReviewScan scan : {ReviewScan::Indexed, ReviewScan::EveryGame}) {
    GameTable games;
    addGames(games);
    ReviewState state;
    state.batch = true;
    ConsoleHarness harness("");
    ReviewChanges(harness.console, table, games, state, 1, scan);
    states[static_cast<std::size_t>(scan)] = GameState(games);
  }
  EXPECT_EQ(states[1], states[0]);
}

// A silent review changes the games of a value on several threads when
// there are many; each game ends as the game-by-game scan leaves it.
TEST(ReviewChanges, ManyGamesOfAValueChangeAsOneByOne) {
  ChangeTable table;
  table.Add(Entry(SectionKind::SiteReplace, "Moskva", "Moscow"));
  table.Add(Entry(SectionKind::SiteEventReplace, "URS", "USSR"));
  table.Add(Entry(SectionKind::SiteEventReplace, "Moscow", "Moskau"));
  table.Add(Entry(SectionKind::RoundDrop, "0n", std::nullopt));
  ExpectBatchScansAgree(table, [](GameTable& games) {
    for (int i = 0; i < 30000; ++i) {
      // Runs of games that share values, in the order of their positions.
      const int block = i / 997;
      AddGame(games, block % 3 == 0 ? "Moskva URS" : "Riga",
              block % 2 == 0 ? "Ch URS Moscow" : "Open",
              "0" + std::to_string(i % 7));
    }
  });
}

// An entry that turns one held value into another held value that it also
// changes: the games of both must stay findable by the entries after it.
TEST(ReviewChanges, ValuesChangedIntoEachOtherStayFindable) {
  struct Case {
    const char* name;
    std::vector<ChangeEntry> entries;
  };
  const Case cases[] = {
      {"in one field",
       {Entry(SectionKind::SiteReplace, "Riga", "Riga Riga"),
        Entry(SectionKind::SiteReplace, "Riga Riga", "Tallinn"),
        Entry(SectionKind::SiteReplace, "Tallinn", "Vilnius")}},
      {"in two fields",
       {Entry(SectionKind::SiteEventReplace, "Riga", "Riga Riga"),
        Entry(SectionKind::EventReplace, "Riga Riga", "Tallinn"),
        Entry(SectionKind::SiteEventReplace, "Riga Riga", "Vilnius")}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ChangeTable table;
    for (const ChangeEntry& entry : test.entries) {
      table.Add(entry);
    }
    ExpectBatchScansAgree(table, [](GameTable& games) {
      for (const char* value : {"Riga", "Riga Riga", "Tallinn", "Riga"}) {
        AddGame(games, value, value, "1");
      }
    });
  }
}

TEST(FlagArray, SetTestAndClear) {
  FlagArray flags;
  flags.Create(1, 5);
  EXPECT_FALSE(flags.Test(3));
  flags.Set(3);
  flags.Set(5);
  flags.Set(6);  // outside the range: ignored
  EXPECT_TRUE(flags.Test(3));
  EXPECT_TRUE(flags.Test(5));
  EXPECT_FALSE(flags.Test(6));
  EXPECT_FALSE(flags.Test(0));
  flags.ClearAll();
  EXPECT_FALSE(flags.Test(3));
  EXPECT_FALSE(flags.Test(5));
}

// The log records what accepting changed: not an undone proposal, and a
// value changed twice once per entry, each with its before and after.
TEST(ReviewChanges, LogRecordsEveryAcceptedValue) {
  GameTable games;
  AddGame(games, "Leningrad", "Open", "1");
  AddGame(games, "Moskva URS", "Ch URS", "08");
  ChangeTable table;
  const std::pair<ChangeEntry, std::int64_t> entries[] = {
      {Entry(SectionKind::SiteReplace, "Moskva", "Moscow"), 3},
      {Entry(SectionKind::EventReplace, "URS", "USSR"), 4},
      {Entry(SectionKind::SiteReplace, "Moscow", "Moskau"), 6},
      {Entry(SectionKind::RoundDrop, "0n", std::nullopt), 9},
  };
  for (auto [entry, line] : entries) {
    entry.lineNumber = line;
    table.Add(entry);
  }
  ReviewState state;
  ChangeLog log;
  state.changeLog = &log;
  ConsoleHarness harness("\nu\n\ns\n0\n");
  EXPECT_EQ(-1, Review(harness, table, games, state));
  EXPECT_EQ(
      "load\tfield\tbefore\tafter\tline\tentry\n"
      "2\tSite\t\"Moskva URS\"\t\"Moscow URS\"\t3\t'Moskva' > 'Moscow'  "
      "(Site Replace)\n"
      "2\tSite\t\"Moscow URS\"\t\"Moskau URS\"\t6\t'Moscow' > 'Moskau'  "
      "(Site Replace)\n"
      "2\tRound\t\"08\"\t\"?\"\t9\t'0n' > ''  (Round Drop)\n",
      ChangeLogText(table, log));
}

}  // namespace
}  // namespace tagmend
