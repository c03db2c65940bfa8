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
GameRecord& GameWith(GameTable& games, std::string_view site,
                     std::string_view event, std::string_view round) {
  GameRecord& game = games.AddGame("");
  games.SetValue(game, HeaderValue::Site, Quoted(site));
  game.CopyValue(HeaderValue::WorkSite, HeaderValue::Site);
  games.SetValue(game, HeaderValue::Event, Quoted(event));
  game.CopyValue(HeaderValue::WorkEvent, HeaderValue::Event);
  games.SetValue(game, HeaderValue::Round, Quoted(round));
  game.CopyValue(HeaderValue::WorkRound, HeaderValue::Round);
  return game;
}

ChangeEntry Entry(SectionKind kind, std::string from,
                  std::optional<std::string> to, std::uint8_t separator = 1) {
  return ChangeEntry{std::move(from), std::move(to), kind, separator};
}

struct KindCase {
  const char* name;
  ChangeEntry entry;
  const char* site;  // the values before, unquoted
  const char* event;
  const char* round;
  const char* siteAfter;  // the values after
  const char* eventAfter;
  const char* roundAfter;
  bool matched;
  const char* shown;  // the proposal lines
};

TEST(TryEntryOnGame, EveryKindWorksOnItsValues) {
  using K = SectionKind;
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
    testing::ConsoleHarness harness;
    RuleContext context;
    GameTable games;
    GameRecord& game = GameWith(games, c.site, c.event, c.round);
    const std::optional<bool> matched =
        TryEntryOnGame(harness.console, c.entry, games, game, context);
    ASSERT_TRUE(matched.has_value());
    EXPECT_EQ(c.matched, *matched);
    EXPECT_EQ(Quoted(c.siteAfter), games.workSite(game));
    EXPECT_EQ(Quoted(c.eventAfter), games.workEvent(game));
    EXPECT_EQ(Quoted(c.roundAfter), games.workRound(game));
    EXPECT_EQ(c.shown, harness.Output());
    EXPECT_EQ(c.matched, context.anyProposal);
    // Accepted values are the review's to change.
    EXPECT_EQ(Quoted(c.site), games.site(game));
    EXPECT_EQ(Quoted(c.event), games.event(game));
    EXPECT_EQ(Quoted(c.round), games.round(game));
  }
}

TEST(TryEntryOnGame, SetsTheFlagsOfTheChangedFields) {
  testing::ConsoleHarness harness;
  RuleContext context;
  GameTable games;
  GameRecord& game = GameWith(games, "Berlin GER", "Open", "1");
  TryEntryOnGame(harness.console,
                 Entry(SectionKind::SiteEventReplace, "GER", "Germany"), games,
                 game, context);
  EXPECT_TRUE(context.siteChanged);
  EXPECT_FALSE(context.eventChanged);
  EXPECT_FALSE(context.roundChanged);

  GameRecord& round = GameWith(games, "Berlin", "Open", "1.2");
  TryEntryOnGame(harness.console, Entry(SectionKind::RoundReplace, "n.n", "n"),
                 games, round, context);
  EXPECT_TRUE(context.roundChanged);
  EXPECT_FALSE(context.eventChanged);
}

TEST(TryEntryOnGame, FillsTheContextFromTheEntry) {
  testing::ConsoleHarness harness;
  RuleContext context;
  GameTable games;
  context.toText = "stale";
  GameRecord& game = GameWith(games, "Berlin GER", "Open", "1");
  TryEntryOnGame(harness.console,
                 Entry(SectionKind::SiteReplace, "GER", std::nullopt, 0), games,
                 game, context);
  EXPECT_EQ("GER", context.fromText);
  EXPECT_EQ("", context.toText);
  EXPECT_EQ(0, context.separator);
  EXPECT_EQ("\"Berlin\"", games.workSite(game));
}

TEST(TryEntryOnGame, UnknownSectionTriesNothing) {
  testing::ConsoleHarness harness;
  RuleContext context;
  GameTable games;
  GameRecord& game = GameWith(games, "GER", "GER", "1");
  game.proposed = true;
  const std::optional<bool> matched = TryEntryOnGame(
      harness.console, Entry(SectionKind::UnknownSection, "GER", "Germany"),
      games, game, context);
  EXPECT_FALSE(matched.has_value());
  EXPECT_EQ("\"GER\"", games.workSite(game));
  EXPECT_EQ("\"GER\"", games.workEvent(game));
  EXPECT_TRUE(game.proposed);
  EXPECT_FALSE(context.anyProposal);
  EXPECT_EQ("", harness.Output());
}

TEST(TryEntryOnGame, SilentStoresWithoutShowing) {
  testing::ConsoleHarness harness;
  RuleContext context;
  GameTable games;
  context.silent = true;
  GameRecord& game = GameWith(games, "Berlin GER", "Open", "1");
  EXPECT_EQ(true,
            TryEntryOnGame(harness.console,
                           Entry(SectionKind::SiteReplace, "GER", "Germany"),
                           games, game, context));
  EXPECT_EQ("\"Berlin Germany\"", games.workSite(game));
  EXPECT_TRUE(context.anyProposal);
  EXPECT_EQ("", harness.Output());
}

}  // namespace
}  // namespace tagmend
