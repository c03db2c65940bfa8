#include "review/change_review.h"

#include <algorithm>
#include <string>

#include "review/replace_rules.h"
#include "review/rule_kinds.h"
#include "support/short_text.h"
#include "support/text_utils.h"

namespace tagmend {

namespace {

// Replies at the review prompt and at the browser prompt keep at most this
// many characters.
constexpr std::size_t kReplyCapacity = 9;

// Pages of the browser: one asked for by a number, one reached by advancing.
constexpr long kNumberedPageSize = 20;
constexpr long kAdvancedPageSize = 22;

void ShowOptions(Console& console) {
  console.WriteLine(" Review options:");
  console.WriteLine("  <Enter> - accept");
  console.WriteLine("   u      - undo (undo last change only)");
  console.WriteLine("   s      - silent (accepts remainder)");
  console.WriteLine("   v      - view (games that have not been changed)");
  console.WriteLine("   h      - help (use help to see these options again)");
  console.WriteLine("   q      - quit");
  console.BlankLine();
}

// Makes the working values of every proposed game its accepted values.
void AcceptProposals(GameTable& games) {
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    const GameRef game = games.GameAt(i);
    GameRecord& record = game.record();
    if (!record.proposed) {
      continue;
    }
    game.CopyValue(HeaderValue::Site, HeaderValue::WorkSite);
    game.CopyValue(HeaderValue::Event, HeaderValue::WorkEvent);
    game.CopyValue(HeaderValue::Round, HeaderValue::WorkRound);
    record.proposed = false;
    record.changed = true;
  }
}

// Copies the accepted values back into the working values of every proposed
// game, for each field the entry changed in any game, and lists them.
void UndoProposals(Console& console, GameTable& games,
                   const RuleContext& context) {
  console.BlankLine();
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    const GameRef game = games.GameAt(i);
    GameRecord& record = game.record();
    if (!record.proposed) {
      continue;
    }
    ShortText line(" ");
    if (context.siteChanged) {
      game.CopyValue(HeaderValue::WorkSite, HeaderValue::Site);
      AppendStr(line, game.site());
      AppendChar(line, ' ');
    }
    if (context.eventChanged) {
      game.CopyValue(HeaderValue::WorkEvent, HeaderValue::Event);
      AppendStr(line, game.event());
      AppendChar(line, ' ');
    }
    if (context.roundChanged) {
      game.CopyValue(HeaderValue::WorkRound, HeaderValue::Round);
      line = game.round();
    }
    SqueezeStr(line);
    console.WriteLine(" " + line.str());
    record.proposed = false;
  }
}

// Asks what to do with the current entry's proposals until they are
// accepted or undone (or the program ends). "s" accepts them and every
// later entry's; "v", "h" and any other reply ask again.
void ReviewPrompt(Console& console, GameTable& games, ReviewState& state,
                  RuleContext& context) {
  for (;;) {
    if (state.showOptions) {
      state.showOptions = false;
      ShowOptions(console);
    }
    unsigned char choice = 'A';
    if (!context.silent) {
      console.Write(" Review option > ");
      ShortText reply = console.ReadReply(kReplyCapacity);
      NormalizeReply(reply);
      if (!reply.empty()) {
        choice = reply.At(1);
      }
    }
    bool settled = false;
    switch (choice) {
      case 'A':
        AcceptProposals(games);
        settled = true;
        break;
      case 'U':
        UndoProposals(console, games, context);
        settled = true;
        break;
      case 'S':
        context.silent = true;
        AcceptProposals(games);
        settled = true;
        break;
      case 'V':
        ViewUnchanged(console, games, state);
        break;
      case 'H':
        state.showOptions = true;
        break;
      case 'Q':
        QuitProgram();
      default:
        break;
    }
    if (!context.silent) {
      console.BlankLine();
    }
    if (settled) {
      return;
    }
  }
}

// " " + `number` right-aligned in 5 columns + " " + the working values.
std::string ListingLine(long number, GameRef game) {
  std::string digits = std::to_string(number);
  std::string line(" ");
  if (digits.size() < 5) {
    line.append(5 - digits.size(), ' ');
  }
  line += digits;
  line += ' ';
  line += game.workSite();
  line += ' ';
  line += game.workEvent();
  line += ' ';
  line += game.workRound();
  return line;
}

}  // namespace

void FlagArray::Create(long lowest, long highest) {
  lowest_ = lowest;
  flags_.assign(
      highest >= lowest ? static_cast<std::size_t>(highest - lowest + 1) : 0,
      0);
}

void FlagArray::ClearAll() {
  std::fill(flags_.begin(), flags_.end(), 0);
}

void FlagArray::Set(long number) {
  if (Covers(number)) {
    flags_[static_cast<std::size_t>(number - lowest_)] = 255;
  }
}

bool FlagArray::Test(long number) const {
  return Covers(number) &&
         flags_[static_cast<std::size_t>(number - lowest_)] != 0;
}

bool FlagArray::Covers(long number) const {
  return number >= lowest_ &&
         static_cast<std::size_t>(number - lowest_) < flags_.size();
}

void ReviewChanges(Console& console, const ChangeTable& table, GameTable& games,
                   ReviewState& state, std::size_t firstEntry) {
  RuleContext context;
  context.silent = false;
  for (std::size_t e = std::max<std::size_t>(firstEntry, 1);
       e <= table.entryCount(); ++e) {
    const ChangeEntry& entry = table.At(e);
    StartEntry(entry, context);
    for (std::size_t i = 1; i <= games.gameCount(); ++i) {
      const GameRef game = games.GameAt(i);
      const std::optional<bool> matched =
          TryEntryOnGame(console, entry.kind, game, context);
      if (matched.has_value()) {
        game.record().proposed = *matched;
      }
    }
    if (!context.anyProposal) {
      continue;
    }
    if (!context.silent) {
      console.BlankLine();
      console.WriteLine(RuleHeading(entry));
      console.BlankLine();
    }
    ReviewPrompt(console, games, state, context);
  }
  Beep(console);
  if (context.silent) {
    console.BlankLine();
  }
  console.WriteLine(
      " All changes completed. Offering final \"view unchanged\"");
  ViewUnchanged(console, games, state);
}

void ViewUnchanged(Console& console, GameTable& games, ReviewState& state) {
  const long gameCount = static_cast<long>(games.gameCount());
  long lastListed = 1;
  long listedOnPage = 0;  // 0 until this call has listed a page
  long pageFirst = 1;     // where the last page's listing started
  bool freshStart = true;
  for (;;) {
    if (freshStart) {
      console.BlankLine();
      console.WriteLine(" (type 0 to exit, press Enter to advance)");
    }
    console.BlankLine();
    console.Write(" Starting game number (1-" + std::to_string(gameCount) +
                  ") > ");
    ShortText reply = console.ReadReply(kReplyCapacity);
    console.WriteLine();
    NormalizeReply(reply);

    long next = 0;
    if (reply.empty() || reply.At(1) == 'M') {
      if (!reply.empty() && listedOnPage > 0) {
        // The games listed on the last page lie between its start and the
        // last game listed; the flags tell them from the changed ones.
        for (long n = pageFirst; n <= lastListed; ++n) {
          if (state.listedGames->Test(n)) {
            GameRecord& game = games.At(static_cast<std::size_t>(n));
            game.marked = true;
            game.changed = true;
          }
        }
      }
      if (listedOnPage == 1) {
        return;
      }
      next = lastListed;
      freshStart = false;
    } else {
      next = StrToLong(reply);
      freshStart = true;
    }
    if (next < 1 || next > gameCount) {
      return;
    }

    if (!state.listedGames.has_value() || !state.listedGames->Covers(1) ||
        !state.listedGames->Covers(gameCount)) {
      state.listedGames.emplace();
      state.listedGames->Create(1, gameCount);
    } else {
      state.listedGames->ClearAll();
    }
    const long pageSize = freshStart ? kNumberedPageSize : kAdvancedPageSize;
    pageFirst = next;
    listedOnPage = 0;
    for (long n = next; listedOnPage < pageSize && n <= gameCount; ++n) {
      const GameRef game = games.GameAt(static_cast<std::size_t>(n));
      if (game.record().changed) {
        continue;
      }
      console.WriteLine(ListingLine(n, game));
      lastListed = n;
      state.listedGames->Set(n);
      ++listedOnPage;
    }
    if (listedOnPage == 0) {
      console.WriteLine(" All games have been changed; none to view");
      Pause(console);
      return;
    }
  }
}

}  // namespace tagmend
