/*
 * Runs single change entries against games and checks what they leave behind. Apart from the check
 * of StartEntry alone, a test builds games whose working values equal their accepted ones, loads
 * the entry into a RuleContext with StartEntry, then calls TryEntryOnGame. The results are read
 * from the game's working values, the flags in the context and the text the console harness
 * captured. StartEntry has to come first, since TryEntryOnGame is given the entry's kind but not
 * its texts, which reach it through the context.
 */
#include "review/rule_kinds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::Quoted;

// A game of `games` whose accepted and working values are the given ones,
// quoted.
GameRef GameWith(GameTable& games, std::string_view site,
                 std::string_view event, std::string_view round) {
  games.AddGame("");
  // Positions count from one, so right after AddGame the game count is the new game's own
  // position.
  const GameRef game = games.GameAt(games.gameCount());
  game.SetValue(HeaderValue::Site, Quoted(site));
  // The target comes first and the source second. Working values start equal to the accepted ones,
  // so a later difference between them comes from the entry under test.
  game.CopyValue(HeaderValue::WorkSite, HeaderValue::Site);
  game.SetValue(HeaderValue::Event, Quoted(event));
  game.CopyValue(HeaderValue::WorkEvent, HeaderValue::Event);
  game.SetValue(HeaderValue::Round, Quoted(round));
  game.CopyValue(HeaderValue::WorkRound, HeaderValue::Round);
  return game;
}

// The kind leads here but comes third in ChangeEntry, whose braces are filled by position. Pass
// std::nullopt as `to` for an entry without a second text, as the SIE and ROD rows do.
ChangeEntry Entry(SectionKind kind, std::string from,
                  std::optional<std::string> to, std::uint8_t separator = 1) {
  return ChangeEntry{std::move(from), std::move(to), kind, separator};
}

// Starts `entry` in `context` and tries it on `game`, as the review does for
// an entry's first game.
std::optional<bool> StartAndTry(Console& console, const ChangeEntry& entry,
                                GameRef game, RuleContext& context) {
  StartEntry(entry, context);
  // The result has three states: empty when the kind tries nothing, false when the entry was tried
  // without a match, true when it matched.
  return TryEntryOnGame(console, entry.kind, game, context);
}

// Rows are filled by position, so the order of the fields matters. The values before and after
// gain their quotes in the test, while `shown` is compared as it stands and must spell out quotes,
// leading space and newline.
struct KindCase {
  const char* name;
  ChangeEntry entry;
  const char* site;  // the values before, unquoted
  const char* event;
  const char* round;
  const char* siteAfter;  // the values after
  const char* eventAfter;
  const char* roundAfter;
  // Expected both as the returned result and as context.anyProposal.
  bool matched;
  const char* shown;  // the proposal lines
};

TEST(TryEntryOnGame, EveryKindWorksOnItsValues) {
  using K = SectionKind;
  // Most rows put matching text in a field the kind must leave alone, so work on the wrong field
  // shows up. Replacing keeps the rest of the value ("Berlin GER" gives "Berlin Germany"), while
  // substitution gives up the whole of it ("Moscow Central Club" gives "Moscow URS"). In patterns
  // the matched characters carry over: "nnnn/nn" to "nnnn" turns 1895/96 into 1895. The last row
  // fails on case alone.
  const KindCase cases[] = {
      {"SIR", Entry(K::SiteReplace, "GER", "Germany"), "Berlin GER", "GER Ch",
       "1", "Berlin Germany", "GER Ch", "1", true, " \"Berlin Germany\"\n"},
      {"EVR", Entry(K::EventReplace, "GER", "Germany"), "Berlin GER", "GER Ch",
       "1", "Berlin GER", "Germany Ch", "1", true, " \"Germany Ch\"\n"},
      {"SER both", Entry(K::SiteEventReplace, "GER", "Germany"), "Berlin GER",
       "GER Ch", "1", "Berlin Germany", "Germany Ch", "1", true,
       " \"Berlin Germany\"\n \"Germany Ch\"\n"},
      {"SER site alone", Entry(K::SiteEventReplace, "GER", "Germany"),
       "Berlin GER", "Open", "1", "Berlin Germany", "Open", "1", true,
       " \"Berlin Germany\"\n"},
      {"SIS", Entry(K::SiteSubstitution, "Moscow", "Moscow URS"),
       "Moscow Central Club", "Moscow Open", "1", "Moscow URS", "Moscow Open",
       "1", true, " \"Moscow URS\"\n"},
      {"EVS", Entry(K::EventSubstitution, "Moscow", "Moscow URS"),
       "Moscow Central Club", "Moscow Open", "1", "Moscow Central Club",
       "Moscow URS", "1", true, " \"Moscow URS\"\n"},
      {"SES", Entry(K::SiteEventSubstitution, "Moscow", "Moscow URS"),
       "Moscow Central Club", "Moscow Open", "1", "Moscow URS", "Moscow URS",
       "1", true, " \"Moscow URS\"\n \"Moscow URS\"\n"},
      {"SIP", Entry(K::SitePattern, "AAA", "(AAA)"), "Berlin GER", "GER Ch",
       "1", "Berlin (GER)", "GER Ch", "1", true, " \"Berlin (GER)\"\n"},
      {"EVP", Entry(K::EventPattern, "nnnn/nn", "nnnn"), "Hastings 1895/96",
       "Hastings 1895/96", "1", "Hastings 1895/96", "Hastings 1895", "1", true,
       " \"Hastings 1895\"\n"},
      {"SEP", Entry(K::SiteEventPattern, "AAA", "(AAA)"), "Berlin GER",
       "GER Ch", "1", "Berlin (GER)", "(GER) Ch", "1", true,
       " \"Berlin (GER)\"\n \"(GER) Ch\"\n"},
      {"SIE", Entry(K::SiteExchange, "GER", std::nullopt), "GER Berlin",
       "GER Berlin", "1", "Berlin GER", "GER Berlin", "1", true,
       " \"Berlin GER\"\n"},
      {"ROP", Entry(K::RoundReplace, "n.n", "n"), "1.2", "1.2", "1.2", "1.2",
       "1.2", "1", true, " \"1\"\n"},
      {"ROD", Entry(K::RoundDrop, "n", std::nullopt), "1", "1", "3.1", "1", "1",
       "?", true, " \"?\"\n"},
      {"no match", Entry(K::SiteReplace, "ger", "Germany"), "Berlin GER", "GER",
       "1", "Berlin GER", "GER", "1", false, ""},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Harness, context and table are new for every row, so no output, flag or game carries over
    // from the row before.
    testing::ConsoleHarness harness;
    RuleContext context;
    GameTable games;
    const GameRef game = GameWith(games, c.site, c.event, c.round);
    const std::optional<bool> matched =
        StartAndTry(harness.console, c.entry, game, context);
    // Stops the test here on an empty result, because the next line dereferences it.
    ASSERT_TRUE(matched.has_value());
    EXPECT_EQ(c.matched, *matched);
    EXPECT_EQ(Quoted(c.siteAfter), game.workSite());
    EXPECT_EQ(Quoted(c.eventAfter), game.workEvent());
    EXPECT_EQ(Quoted(c.roundAfter), game.workRound());
    EXPECT_EQ(c.shown, harness.Output());
    EXPECT_EQ(c.matched, context.anyProposal);
    // Accepted values are the review's to change.
    EXPECT_EQ(Quoted(c.site), game.site());
    EXPECT_EQ(Quoted(c.event), game.event());
    EXPECT_EQ(Quoted(c.round), game.round());
  }
}

TEST(TryEntryOnGame, SetsTheFlagsOfTheChangedFields) {
  testing::ConsoleHarness harness;
  RuleContext context;
  GameTable games;
  // The entry addresses Site and Event, but GER stands in Site alone, so the Event flag must stay
  // false.
  const GameRef game = GameWith(games, "Berlin GER", "Open", "1");
  StartAndTry(harness.console,
              Entry(SectionKind::SiteEventReplace, "GER", "Germany"), game,
              context);
  EXPECT_TRUE(context.siteChanged);
  EXPECT_FALSE(context.eventChanged);
  EXPECT_FALSE(context.roundChanged);

  // The same context serves again with siteChanged still true. StartEntry, called inside the
  // helper, has to clear it for the checks below to hold.
  const GameRef round = GameWith(games, "Berlin", "Open", "1.2");
  StartAndTry(harness.console, Entry(SectionKind::RoundReplace, "n.n", "n"),
              round, context);
  EXPECT_TRUE(context.roundChanged);
  EXPECT_FALSE(context.siteChanged);
  EXPECT_FALSE(context.eventChanged);
}

TEST(StartEntry, FillsTheContextFromTheEntry) {
  RuleContext context;
  // Stale values go in first, so that a field StartEntry fails to reset is noticed.
  context.toText = "stale";
  context.siteChanged = true;
  context.eventChanged = true;
  context.roundChanged = true;
  context.anyProposal = true;
  context.silent = true;
  // The missing second text must give an empty toText instead of keeping "stale", and the
  // separator 0 differs from the helper's default of 1.
  StartEntry(Entry(SectionKind::SiteReplace, "GER", std::nullopt, 0), context);
  EXPECT_EQ("GER", context.fromText);
  EXPECT_EQ("", context.toText);
  EXPECT_EQ(0, context.separator);
  EXPECT_FALSE(context.siteChanged);
  EXPECT_FALSE(context.eventChanged);
  EXPECT_FALSE(context.roundChanged);
  EXPECT_FALSE(context.anyProposal);
  EXPECT_TRUE(context.silent);  // the review's, over all entries
}

TEST(TryEntryOnGame, OneStartServesEveryGame) {
  testing::ConsoleHarness harness;
  RuleContext context;
  GameTable games;
  // These handles are used after further games are added, so the test relies on them staying valid
  // while the table grows.
  const GameRef first = GameWith(games, "Berlin GER", "Open", "1");
  const GameRef second = GameWith(games, "Bonn", "Open", "1");
  const GameRef third = GameWith(games, "GER Koeln", "Open", "1");
  StartEntry(Entry(SectionKind::SiteReplace, "GER", "Germany"), context);
  // StartEntry is not repeated between games. The second game has no match, and the third must
  // still find the entry's texts in the context.
  for (const GameRef game : {first, second, third}) {
    TryEntryOnGame(harness.console, SectionKind::SiteReplace, game, context);
  }
  EXPECT_EQ("\"Berlin Germany\"", first.workSite());
  EXPECT_EQ("\"Bonn\"", second.workSite());
  EXPECT_EQ("\"Germany Koeln\"", third.workSite());
  EXPECT_EQ(" \"Berlin Germany\"\n \"Germany Koeln\"\n", harness.Output());
}

TEST(TryEntryOnGame, UnknownSectionTriesNothing) {
  testing::ConsoleHarness harness;
  RuleContext context;
  GameTable games;
  const GameRef game = GameWith(games, "GER", "GER", "1");
  // Set by hand so that the check below can tell whether a try of these kinds touches the mark.
  game.record().proposed = true;
  for (const SectionKind kind :
       {SectionKind::UnknownSection, SectionKind::None}) {
    const std::optional<bool> matched = StartAndTry(
        harness.console, Entry(kind, "GER", "Germany"), game, context);
    // Empty, not false: nothing was tried, although GER stands in both Site and Event.
    EXPECT_FALSE(matched.has_value());
  }
  EXPECT_EQ("\"GER\"", game.workSite());
  EXPECT_EQ("\"GER\"", game.workEvent());
  EXPECT_TRUE(game.record().proposed);
  EXPECT_FALSE(context.anyProposal);
  EXPECT_EQ("", harness.Output());
}

TEST(TryEntryOnGame, SilentStoresWithoutShowing) {
  testing::ConsoleHarness harness;
  RuleContext context;
  GameTable games;
  // Set before the entry is started, which works because StartEntry leaves this flag as it is.
  context.silent = true;
  const GameRef game = GameWith(games, "Berlin GER", "Open", "1");
  // Comparing with the optional itself fails for an empty result as well as for false.
  EXPECT_EQ(true, StartAndTry(harness.console,
                              Entry(SectionKind::SiteReplace, "GER", "Germany"),
                              game, context));
  EXPECT_EQ("\"Berlin Germany\"", game.workSite());
  EXPECT_TRUE(context.anyProposal);
  EXPECT_EQ("", harness.Output());
}

}  // namespace
}  // namespace tagmend
