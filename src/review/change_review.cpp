#include "review/change_review.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <tuple>

#include "review/exchange_rules.h"
#include "review/mask_patterns.h"
#include "review/replace_rules.h"
#include "review/rule_kinds.h"
#include "review/value_index.h"
#include "support/parallel_for.h"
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

// Records in `log` each value of `game` whose working value differs from
// its accepted one, as accepting the proposal of the entry at `entry` will
// change it.
void LogAcceptedValues(ChangeLog& log, const GameRef& game, std::size_t entry) {
  const struct {
    std::string_view field;
    HeaderValue accepted;
    HeaderValue working;
  } fields[] = {
      {"Site", HeaderValue::Site, HeaderValue::WorkSite},
      {"Event", HeaderValue::Event, HeaderValue::WorkEvent},
      {"Round", HeaderValue::Round, HeaderValue::WorkRound},
  };
  for (const auto& field : fields) {
    const std::string_view before = game.Value(field.accepted);
    const std::string_view after = game.Value(field.working);
    if (before != after) {
      log.push_back({game.record().loadNumber, field.field, std::string(before),
                     std::string(after), entry});
    }
  }
}

// The review's progress on the error stream (Console::ShowProgress): the
// entries applied out of the total, once the review has run for about a
// second since it started or last waited for the user, redrawn at most ten
// times a second, and cleared before the review writes to the console.
class ReviewProgress {
 public:
  ReviewProgress(Console& console, std::size_t total)
      : console_(console), total_(total) {
    Restart();
  }

  // Shows that `applied` entries are done, when it is time to.
  void Update(std::size_t applied) {
    const Clock::time_point now = Clock::now();
    if (now < next_) {
      return;
    }
    next_ = now + std::chrono::milliseconds(100);
    console_.ShowProgress(
        " Applying change table entries: " + std::to_string(applied) + " of " +
        std::to_string(total_));
  }
  // Clears what is shown and waits another second before showing it again.
  void Restart() {
    console_.ClearProgress();
    next_ = Clock::now() + std::chrono::seconds(1);
  }
  void Clear() { console_.ClearProgress(); }

 private:
  using Clock = std::chrono::steady_clock;
  Console& console_;
  std::size_t total_;
  Clock::time_point next_;
};

// A field an entry's kind tries: the working value, the accepted value it
// comes from, its slot among the value indexes and its flag in the context.
struct Field {
  HeaderValue work;
  HeaderValue accepted;
  std::size_t slot;
  bool RuleContext::*changedFlag;
};

constexpr Field kSiteField{HeaderValue::WorkSite, HeaderValue::Site, 0,
                           &RuleContext::siteChanged};
constexpr Field kEventField{HeaderValue::WorkEvent, HeaderValue::Event, 1,
                            &RuleContext::eventChanged};
constexpr Field kRoundField{HeaderValue::WorkRound, HeaderValue::Round, 2,
                            &RuleContext::roundChanged};

// The fields a kind tries, in the order it tries them.
std::vector<Field> FieldsOf(SectionFields fields) {
  switch (fields) {
    case SectionFields::None:
      break;
    case SectionFields::Site:
      return {kSiteField};
    case SectionFields::Event:
      return {kEventField};
    case SectionFields::SiteThenEvent:
      return {kSiteField, kEventField};
    case SectionFields::Round:
      return {kRoundField};
  }
  return {};
}

// What every value a rule can change, or end the run on, holds: a text it
// contains (empty when there is none: every value is a candidate) and, for
// a mask pattern, a shape (ValueIndex::ShapeOf) its shape contains (empty
// when shorter than three characters). Replace, Substitution and Exchange
// need their first value; a pattern needs the longest run of its exact
// characters and the longest run of its mask that asks for a digit, a
// capital, a small letter or an exact character; a mask that could reach
// "Bad Mask" or "Pattern does not match mask" gives neither.
struct Candidates {
  std::string literal;
  std::string shape;
};
Candidates CandidateTexts(Rule rule, std::string_view fromText) {
  if (rule != &PatternRule && rule != &RoundDropRule) {
    return {std::string(fromText), {}};
  }
  constexpr std::size_t kMaskCapacity = 31;
  const PatternMask pattern = BuildPatternMask(fromText);
  const std::string_view mask = pattern.mask.view().substr(0, kMaskCapacity);
  const std::string_view exact = pattern.exact.view().substr(0, kMaskCapacity);
  if (mask.size() != exact.size() ||
      mask.find_first_not_of("NnAaXxEe?") != std::string_view::npos) {
    return {};
  }
  std::string shape;
  std::string run;
  for (std::size_t at = 0; at <= mask.size(); ++at) {
    const char ch = at < mask.size() ? mask[at] : '?';
    if (ch == 'X' || ch == 'x' || ch == '?') {
      if (run.size() > shape.size()) {
        shape = run;
      }
      run.clear();
    } else {
      run += ch == 'N' || ch == 'n'   ? '0'
             : ch == 'A' || ch == 'a' ? ch
                                      : ValueIndex::ShapeOf(exact[at]);
    }
  }
  if (shape.size() < 3) {
    shape.clear();
  }
  std::size_t best = 0;
  std::size_t bestLength = 0;
  for (std::size_t at = 0; at < mask.size();) {
    if (mask[at] != 'E' && mask[at] != 'e') {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < mask.size() && (mask[end] == 'E' || mask[end] == 'e')) {
      ++end;
    }
    if (end - at > bestLength) {
      best = at;
      bestLength = end - at;
    }
    at = end;
  }
  return {std::string(exact.substr(best, bestLength)), std::move(shape)};
}

// Finds and changes the games of each entry, and accepts or undoes the
// proposals. Keeps the positions of the games the current entry proposed a
// change for, in table order: every other game's `proposed` flag is clear,
// since each entry's prompt ends in accept or undo.
class EntryScanner {
 public:
  // `sorted`, when not empty, numbers the Site and Event values of the
  // games as they stand; the indexes take them.
  EntryScanner(GameTable& games, ReviewScan scan, SiteEventNumbering& sorted,
               std::array<std::unique_ptr<ValueIndex::Fills>, 2>& fills)
      : games_(games),
        indexed_(scan == ReviewScan::Indexed &&
                 games.gameCount() <= UINT32_MAX),
        sorted_(sorted),
        fills_(fills) {}
  EntryScanner(const EntryScanner&) = delete;
  EntryScanner& operator=(const EntryScanner&) = delete;

  // Tries `entry` on the games, proposing and (unless silent) showing each
  // change in table order, the Site before the Event within a game.
  // `progress` is cleared before the first proposal line.
  // With `acceptSilently`, a silent review's proposals are accepted at
  // once (and Accept finds none left), as Accept would accept them but
  // without a log.
  void Scan(Console& console, const ChangeEntry& entry, RuleContext& context,
            ReviewProgress& progress, bool acceptSilently) {
    proposedGames_.clear();
    if (!indexed_) {
      progress.Clear();
      ScanEveryGame(console, entry, context);
    } else {
      ScanIndexed(console, entry, context, progress,
                  acceptSilently && context.silent);
    }
  }

  // Whether the review tries each distinct value rather than each game,
  // as ScanSilently does.
  bool indexed() const { return indexed_; }

  // Tries and accepts at once the entries `first` to `last` of `table`, as
  // Scan (accepting silently) and Accept do for a silent review without a
  // log, entry after entry. The fields run side by side: the Site and
  // Round values on one thread, the Event values on another. The values of
  // a field change only by the entries that try that field, so each thread
  // takes the steps that entry after entry takes there. A rule's internal
  // error ends the run where entry after entry would meet it: at the first
  // entry where a field has one, at the first game in table order holding
  // such a value, the Site before the Event within a game. `progress` is
  // told the entries applied, `appliedBefore` of them before `first`.
  void ScanSilently(Console& console, const ChangeTable& table,
                    std::size_t first, std::size_t last,
                    ReviewProgress& progress, std::size_t appliedBefore) {
    bool tries = false;
    for (std::size_t e = first; e <= last && !tries; ++e) {
      tries = KindRule(table.At(e).kind) != nullptr &&
              !FieldsOf(FindCatalogueRow(table.At(e).kind).fields).empty();
    }
    if (!tries) {
      return;
    }
    AwaitIndexes();
    // Each thread makes the missing indexes of its fields from the sort's
    // numbering first, so that a field whose index is ready sooner starts
    // sooner. An index made from the games themselves is made beside them
    // (until it is made the threads touch only their indexes, and leave the
    // values they accept to be pooled later), and a thread waits for it
    // before its first entry there.
    std::array<bool, 3> ownIndex{};
    std::array<bool, 3> fromGames{};
    for (std::size_t slot = 0; slot < indexes_.size(); ++slot) {
      if (indexes_[slot] == nullptr) {
        (NumberingOf(slot) != nullptr ? ownIndex : fromGames)[slot] = true;
      }
    }
    std::promise<void> gamesIndexed;
    const std::shared_future<void> gamesIndexedFuture =
        gamesIndexed.get_future().share();
    // Until those indexes are made, the values the threads accept are
    // pooled later (AcceptAtOnce).
    poolRead_.store(
        std::find(fromGames.begin(), fromGames.end(), true) != fromGames.end(),
        std::memory_order_relaxed);
    std::jthread gamesIndexing([&] {
      ParallelFor(fromGames.size(), 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t slot = begin; slot < end; ++slot) {
          if (fromGames[slot]) {
            MakeIndex(slot);
          }
        }
      });
      poolRead_.store(false, std::memory_order_release);
      gamesIndexed.set_value();
    });
    const auto makeOwn = [&](std::span<const std::size_t> slots) {
      for (const std::size_t slot : slots) {
        if (ownIndex[slot]) {
          MakeIndex(slot);
        }
      }
    };
    const auto ready = [&](std::size_t slot) {
      if (fromGames[slot]) {
        gamesIndexedFuture.wait();
      }
    };
    constexpr std::array<std::size_t, 2> kSiteAndRound = {kSiteField.slot,
                                                          kRoundField.slot};
    constexpr std::array<std::size_t, 1> kEvent = {kEventField.slot};
    std::atomic<std::size_t> siteDone{0};
    std::atomic<std::size_t> eventDone{0};
    StreamFault siteFault;
    StreamFault eventFault;
    std::future<void> site = std::async(std::launch::async, [&] {
      makeOwn(kSiteAndRound);
      RunFields(console, table, first, last, kSiteAndRound, ready, siteDone,
                siteFault);
      gamesIndexedFuture.wait();
      SettleFields(kSiteAndRound);
    });
    const auto showApplied = [&] {
      progress.Update(appliedBefore +
                      std::min(siteDone.load(std::memory_order_relaxed),
                               eventDone.load(std::memory_order_relaxed)));
    };
    std::exception_ptr eventFailure;
    try {
      makeOwn(kEvent);
      RunFields(console, table, first, last, kEvent, ready, eventDone,
                eventFault, showApplied);
      gamesIndexedFuture.wait();
      SettleFields(kEvent);
    } catch (...) {
      eventFailure = std::current_exception();
    }
    while (site.wait_for(std::chrono::milliseconds(100)) !=
           std::future_status::ready) {
      showApplied();
    }
    site.get();  // raises what the Site thread raised
    if (eventFailure) {
      std::rethrow_exception(eventFailure);
    }
    const StreamFault& fault =
        eventFault.Before(siteFault) ? eventFault : siteFault;
    if (fault.fault.has_value()) {
      progress.Clear();
      throw *fault.fault;
    }
  }

  // Makes the working values of every proposed game its accepted values,
  // recording in `log`, when there is one, each value that changes as that
  // of the entry at `entry`.
  void Accept(ChangeLog* log, std::size_t entry) {
    for (const std::uint32_t position : proposedGames_) {
      const GameRef game = games_.GameAt(position);
      if (log != nullptr) {
        LogAcceptedValues(*log, game, entry);
      }
      AcceptValues(game.record());
    }
    proposedGames_.clear();
  }

  // Writes the records of the games accepted at once, before anything
  // else reads them.
  void Settle() {
    AwaitIndexes();  // the sort's numbering is done with from then on
    WriteSettledRecords();
  }

  // Copies the accepted values back into the working values of every
  // proposed game, for each field the entry changed in any game, and lists
  // them.
  void Undo(Console& console, const RuleContext& context) {
    AwaitIndexes();  // Restore reads them
    console.BlankLine();
    for (const std::uint32_t position : proposedGames_) {
      const GameRef game = games_.GameAt(position);
      ShortText line(" ");
      if (context.siteChanged) {
        Restore(position, kSiteField);
        AppendStr(line, game.site());
        AppendChar(line, ' ');
      }
      if (context.eventChanged) {
        Restore(position, kEventField);
        AppendStr(line, game.event());
        AppendChar(line, ' ');
      }
      if (context.roundChanged) {
        Restore(position, kRoundField);
        line = game.round();
      }
      SqueezeStr(line);
      console.WriteLine(" " + line.str());
      game.record().proposed = false;
    }
    proposedGames_.clear();
  }

 private:
  // What an entry does to one value: the proposed value, or the internal
  // error the rule ended with.
  struct Outcome {
    std::string value;
    ValueIndex::ValueId from;  // the value tried, in the field's index
    ValueIndex::ValueId id;    // the proposed value's id there
    std::optional<FatalFault> fault;
    std::uint32_t poolNumber = kNotPooled;  // once a game takes the value
  };
  static constexpr std::uint32_t kNotPooled = UINT32_MAX;
  static constexpr std::uint32_t kToPool = UINT32_MAX - 1;  // later

  // The outcome the current entry gave the value `id` of `slot`, if any.
  Outcome* OutcomeOf(std::size_t slot, ValueIndex::ValueId id) {
    const std::vector<std::uint32_t>& of = outcomeOf_[slot];
    return id < of.size() && of[id] != 0 ? &outcomes_[slot][of[id] - 1]
                                         : nullptr;
  }
  // Keeps `outcome` as the current entry's for its value in `slot`.
  void KeepOutcome(std::size_t slot, Outcome outcome) {
    std::vector<std::uint32_t>& of = outcomeOf_[slot];
    if (outcome.from >= of.size()) {
      of.resize(std::size_t{outcome.from} + 1, 0);
    }
    outcomes_[slot].push_back(std::move(outcome));
    of[outcomes_[slot].back().from] =
        static_cast<std::uint32_t>(outcomes_[slot].size());
  }
  void ForgetOutcomes(std::size_t slot) {
    for (const Outcome& outcome : outcomes_[slot]) {
      outcomeOf_[slot][outcome.from] = 0;
    }
    outcomes_[slot].clear();
  }

  void ScanEveryGame(Console& console, const ChangeEntry& entry,
                     RuleContext& context) {
    for (std::size_t i = 1; i <= games_.gameCount(); ++i) {
      const GameRef game = games_.GameAt(i);
      const std::optional<bool> matched =
          TryEntryOnGame(console, entry.kind, game, context);
      if (matched.has_value()) {
        game.record().proposed = *matched;
        if (*matched) {
          proposedGames_.push_back(static_cast<std::uint32_t>(i));
        }
      }
    }
  }

  // Makes the missing indexes of `fields`, each on a thread of its own,
  // as they only read the games; an index is made for the first entry
  // that tries a value of its field, so that a table without one costs
  // nothing.
  void MakeIndexes(const std::vector<Field>& fields) {
    AwaitIndexes();
    std::vector<std::size_t> missing;
    for (const Field& field : fields) {
      if (indexes_[field.slot] == nullptr) {
        missing.push_back(field.slot);
      }
    }
    if (missing.empty()) {
      return;
    }
    ParallelFor(missing.size(), 1, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        MakeIndex(missing[i]);
      }
    });
    // The other indexes that the sort's numbering gives are made meanwhile,
    // while the user reads the proposals: they read neither the games nor
    // anything the review changes.
    for (std::size_t slot = 0; slot < indexes_.size(); ++slot) {
      if (indexes_[slot] == nullptr && NumberingOf(slot) != nullptr) {
        madeAside_[slot] =
            std::async(std::launch::async, [this, slot] { MakeIndex(slot); });
      }
    }
  }

  // Waits for the indexes being made meanwhile (MakeIndexes); the indexes
  // are read only after it.
  void AwaitIndexes() {
    for (std::future<void>& making : madeAside_) {
      if (making.valid()) {
        making.get();
      }
    }
  }

  // The sort's numbering of the values of the field at `slot`, when it
  // numbered them (so that the field's index need not read the games), or
  // null.
  ValueNumbering* NumberingOf(std::size_t slot) const {
    ValueNumbering* const numbered[] = {&sorted_.site, &sorted_.event, nullptr};
    ValueNumbering* const numbering = numbered[slot];
    return numbering != nullptr && numbering->size() == games_.gameCount()
               ? numbering
               : nullptr;
  }

  // Makes the index of the field at `slot`, taking the sort's numbering
  // of the Site or Event values when there is one. The indexes of the
  // other fields may be made meanwhile.
  void MakeIndex(std::size_t slot) {
    constexpr std::array<HeaderValue, 3> kWhich = {
        HeaderValue::WorkSite, HeaderValue::WorkEvent, HeaderValue::WorkRound};
    if (ValueNumbering* const numbering = NumberingOf(slot)) {
      indexes_[slot] = std::make_unique<ValueIndex>(std::move(*numbering),
                                                    std::move(fills_[slot]));
    } else {
      indexes_[slot] = std::make_unique<ValueIndex>(games_, kWhich[slot]);
    }
  }

  // Tries `rule` once on each value of `field` that can match it, keeping
  // an outcome for each value it changes or ends the run on; true when one
  // ends the run. `probe` is the entry's context, silent. Without
  // `waitForFills`, an index whose buckets are still being filled (as the
  // user reads the first proposals) is searched value by value.
  bool FindOutcomes(Console& console, Rule rule, const Candidates& candidates,
                    const Field& field, RuleContext& probe, bool waitForFills) {
    ValueIndex& index = *indexes_[field.slot];
    std::vector<ValueIndex::ValueId>& found = candidates_[field.slot];
    ForgetOutcomes(field.slot);
    found.clear();
    if (candidates.shape.empty()) {
      index.FindContaining(candidates.literal, found, waitForFills);
    } else {
      index.FindShaped(candidates.literal, candidates.shape, found,
                       waitForFills);
    }
    bool faulty = false;
    std::string value;
    for (const ValueIndex::ValueId id : found) {
      value.assign(index.Text(id));
      bool changed = false;
      bool anyChange = false;  // the probe's own flag, not the entry's
      try {
        changed = ApplyRuleToValue(console, rule, value, anyChange, probe);
      } catch (const FatalFault& fault) {
        // Raised again where the game-by-game scan would meet it.
        KeepOutcome(field.slot, Outcome{std::string(), id, id, fault});
        faulty = true;
        continue;
      }
      if (changed) {
        const ValueIndex::ValueId to = index.Add(value);
        KeepOutcome(field.slot,
                    Outcome{std::move(value), id, to, std::nullopt});
      }
    }
    return faulty;
  }

  // Tries the rule once on each distinct value that contains the entry's
  // literal, then walks the games of the values it changes in table order,
  // as the game-by-game scan meets them. A rule that ends the run on a
  // value ends it at the first game holding that value, after the
  // proposals of the games before it.
  void ScanIndexed(Console& console, const ChangeEntry& entry,
                   RuleContext& context, ReviewProgress& progress,
                   bool acceptAtOnce) {
    const Rule rule = KindRule(entry.kind);
    const std::vector<Field> fields =
        FieldsOf(FindCatalogueRow(entry.kind).fields);
    if (rule == nullptr || fields.empty()) {
      return;
    }
    MakeIndexes(fields);
    const Candidates candidates = CandidateTexts(rule, context.fromText);
    RuleContext probe = context;
    probe.silent = true;
    bool faulty = false;
    for (const Field& field : fields) {
      faulty = FindOutcomes(console, rule, candidates, field, probe,
                            context.silent) ||
               faulty;
    }
    if (acceptAtOnce && !faulty) {
      for (const Field& field : fields) {
        AcceptAtOnce(field, context);
      }
      return;
    }
    WriteSettledRecords();
    std::vector<std::uint32_t> positions;
    for (const Field& field : fields) {
      for (const Outcome& outcome : outcomes_[field.slot]) {
        indexes_[field.slot]->AppendGames(outcome.from, positions);
      }
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()),
                    positions.end());
    if (!positions.empty() && !context.silent) {
      progress.Clear();
    }
    for (const std::uint32_t position : positions) {
      bool matched = false;
      for (const Field& field : fields) {
        ValueIndex& index = *indexes_[field.slot];
        const ValueIndex::ValueId from = index.IdAt(position);
        Outcome* const outcome = OutcomeOf(field.slot, from);
        if (outcome == nullptr) {
          continue;
        }
        if (outcome->fault.has_value()) {
          progress.Clear();
          throw *outcome->fault;
        }
        context.*field.changedFlag = true;
        context.anyProposal = true;
        if (!context.silent) {
          console.WriteLine(" " + outcome->value);
        }
        // Equal ids are equal texts: the game keeps the value it has.
        if (outcome->id != from) {
          if (outcome->poolNumber == kNotPooled) {
            outcome->poolNumber = games_.PoolNumber(outcome->value);
          }
          games_.SetPooledValue(games_.At(position), field.work,
                                outcome->poolNumber);
          index.Move(position, outcome->id);
        }
        matched = true;
      }
      if (matched) {
        games_.At(position).proposed = true;
        proposedGames_.push_back(position);
      }
    }
  }

  // Proposes and accepts what the entry's outcomes in `field` change, for
  // a silent review: the values, flags and index that proposing game by
  // game and accepting give. The index moves the games value by value; the
  // records are written once the silent entries are done
  // (WriteSettledRecords), so that a game many entries change is written
  // once, with the values the index holds for it then. A value's pool
  // number, once found, stays.
  void AcceptAtOnce(const Field& field, RuleContext& context) {
    ValueIndex& index = *indexes_[field.slot];
    const std::vector<Outcome>& outcomes = outcomes_[field.slot];
    if (outcomes.empty()) {
      return;
    }
    // Every value tried is held by some game: each outcome proposes.
    context.anyProposal = true;
    context.*field.changedFlag = true;
    std::vector<std::uint32_t>& poolOf = poolOfId_[field.slot];
    std::vector<ValueIndex::ValueMove> moves;
    moves.reserve(outcomes.size());
    for (const Outcome& outcome : outcomes) {
      moves.push_back({outcome.from, outcome.id});
      if (outcome.id == outcome.from) {
        continue;
      }
      if (outcome.id >= poolOf.size()) {
        poolOf.resize(std::max<std::size_t>(std::size_t{outcome.id} + 1,
                                            index.ValueCount()),
                      kNotPooled);
      }
      if (poolOf[outcome.id] != kNotPooled) {
        continue;
      }
      if (poolRead_.load(std::memory_order_acquire)) {
        // An index is being made from the games, and reads the pool.
        poolOf[outcome.id] = kToPool;
        toPool_[field.slot].push_back(outcome.id);
      } else {
        // The fields of a silent review may run side by side.
        const std::lock_guard<std::mutex> lock(poolMutex_);
        poolOf[outcome.id] = games_.PoolNumber(outcome.value);
      }
    }
    index.MoveValues(moves);
    fieldUnsettled_[field.slot] = true;
  }

  // Where a thread of ScanSilently met a rule's internal error: the
  // entry, the first game in table order holding a value the rule failed
  // on, and the field's place among the entry's fields.
  struct StreamFault {
    std::size_t entry = SIZE_MAX;  // none
    std::uint32_t position = 0;
    std::size_t fieldPlace = 0;
    std::optional<FatalFault> fault;

    bool Before(const StreamFault& other) const {
      return std::tie(entry, position, fieldPlace) <
             std::tie(other.entry, other.position, other.fieldPlace);
    }
  };

  // ScanSilently's work for the fields of `slots`: entry after entry, the
  // outcomes in those fields, accepted at once; `done` counts the entries
  // done. Calls `ready(slot)` before an entry tries the field at `slot`.
  // Stops at the first entry whose rule fails on a value there, kept in
  // `fault`. Calls `afterEntry` after each entry.
  template <std::size_t kSlots, typename Ready,
            typename AfterEntry = void (*)()>
  void RunFields(
      Console& console, const ChangeTable& table, std::size_t first,
      std::size_t last, const std::array<std::size_t, kSlots>& slots,
      const Ready& ready, std::atomic<std::size_t>& done, StreamFault& fault,
      AfterEntry&& afterEntry = [] {}) {
    RuleContext probe;
    std::array<bool, 3> narrowed{};
    for (std::size_t e = first; e <= last; ++e) {
      const ChangeEntry& entry = table.At(e);
      const Rule rule = KindRule(entry.kind);
      const std::vector<Field> fields =
          FieldsOf(FindCatalogueRow(entry.kind).fields);
      const auto ours = [&](const Field& field) {
        return std::find(slots.begin(), slots.end(), field.slot) != slots.end();
      };
      if (rule != nullptr && std::any_of(fields.begin(), fields.end(), ours)) {
        StartEntry(entry, probe);
        probe.silent = true;
        const Candidates candidates = CandidateTexts(rule, probe.fromText);
        bool faulty = false;
        for (const Field& field : fields) {
          if (ours(field)) {
            ready(field.slot);
            if (!narrowed[field.slot]) {
              narrowed[field.slot] = true;
              NarrowChains(table, e, last, field.slot);
            }
            faulty =
                FindOutcomes(console, rule, candidates, field, probe, true) ||
                faulty;
          }
        }
        if (faulty) {
          KeepFirstFault(e, fields, ours, fault);
          return;
        }
        for (const Field& field : fields) {
          if (ours(field)) {
            AcceptAtOnce(field, probe);
          }
        }
      }
      done.store(e - first + 1, std::memory_order_relaxed);
      afterEntry();
    }
  }

  // Has the index of the field at `slot` chain the values added from now
  // on only where the entries from `first` to `last` that try the field
  // will look for them: the index's only lookups from then on.
  void NarrowChains(const ChangeTable& table, std::size_t first,
                    std::size_t last, std::size_t slot) {
    std::vector<Candidates> candidates;
    for (std::size_t e = first; e <= last; ++e) {
      const ChangeEntry& entry = table.At(e);
      const Rule rule = KindRule(entry.kind);
      const std::vector<Field> fields =
          FieldsOf(FindCatalogueRow(entry.kind).fields);
      if (rule != nullptr &&
          std::any_of(fields.begin(), fields.end(),
                      [&](const Field& field) { return field.slot == slot; })) {
        candidates.push_back(CandidateTexts(rule, entry.fromText));
      }
    }
    std::vector<ValueIndex::Lookup> lookups;
    lookups.reserve(candidates.size());
    for (const Candidates& each : candidates) {
      lookups.push_back({each.literal, each.shape});
    }
    indexes_[slot]->ChainOnlyFor(lookups);
  }

  // Keeps in `fault` the first game in table order, and the first of the
  // entry's fields there, whose value the entry at `entry` failed on.
  template <typename Ours>
  void KeepFirstFault(std::size_t entry, const std::vector<Field>& fields,
                      const Ours& ours, StreamFault& fault) {
    std::vector<std::uint32_t> positions;
    for (std::size_t place = 0; place < fields.size(); ++place) {
      if (!ours(fields[place])) {
        continue;
      }
      const std::size_t slot = fields[place].slot;
      for (const Outcome& outcome : outcomes_[slot]) {
        if (!outcome.fault.has_value()) {
          continue;
        }
        positions.clear();
        indexes_[slot]->AppendGames(outcome.from, positions);
        for (const std::uint32_t position : positions) {
          StreamFault found{entry, position, place, outcome.fault};
          if (found.Before(fault)) {
            fault = std::move(found);
          }
        }
      }
    }
  }

  // Fewest games a thread of WriteSettledRecords takes: starting a thread
  // costs about as much as writing a few thousand records.
  static constexpr std::size_t kGamesPerThread = 4096;

  // Gives every game that entries accepted at once since the last call
  // the values the index holds for it, as accepted and working values,
  // and the flags that accepting gives. A value the game kept in a field
  // stays as the record holds it.
  void WriteSettledRecords() {
    if (std::find(fieldUnsettled_.begin(), fieldUnsettled_.end(), true) ==
        fieldUnsettled_.end()) {
      return;
    }
    AwaitIndexes();
    // The indexes whose moves reach games, settled (SettleFields may have
    // settled some already).
    std::array<const ValueIndex*, 3> moving{};
    for (std::size_t slot = 0; slot < indexes_.size(); ++slot) {
      if (fieldUnsettled_[slot]) {
        if (!groupsSettled_[slot]) {
          indexes_[slot]->SettleGroups();
        }
        moving[slot] = indexes_[slot].get();
      }
    }
    fieldUnsettled_.fill(false);
    groupsSettled_.fill(false);
    PoolLater(kAllSlots);
    const std::array<Field, 3> fields = {kSiteField, kEventField, kRoundField};
    ParallelFor(
        games_.gameCount(), kGamesPerThread,
        [&](std::size_t begin, std::size_t end) {
          for (std::size_t position = begin + 1; position <= end; ++position) {
            if (std::none_of(moving.begin(), moving.end(),
                             [position](const ValueIndex* index) {
                               return index != nullptr &&
                                      index->Reached(position);
                             })) {
              continue;
            }
            GameRecord& record = games_.At(position);
            for (const Field& field : fields) {
              if (indexes_[field.slot] == nullptr) {
                continue;  // no entry has tried the field
              }
              const std::vector<std::uint32_t>& poolOf = poolOfId_[field.slot];
              const ValueIndex::ValueId id =
                  indexes_[field.slot]->IdAt(position);
              if (id < poolOf.size() && poolOf[id] != kNotPooled) {
                games_.SetPooledValue(record, field.work, poolOf[id]);
              }
            }
            AcceptValues(record);
          }
        });
  }

  // Pools the values of the fields of `slots` that AcceptAtOnce left to be
  // pooled later.
  void PoolLater(std::span<const std::size_t> slots) {
    const std::lock_guard<std::mutex> lock(poolMutex_);
    for (const std::size_t slot : slots) {
      for (const ValueIndex::ValueId id : toPool_[slot]) {
        poolOfId_[slot][id] = games_.PoolNumber(indexes_[slot]->Text(id));
      }
      toPool_[slot].clear();
    }
  }

  // Pools and settles the moves of the fields of `slots` that entries
  // accepted at once, as WriteSettledRecords would, from a thread of
  // ScanSilently once nothing reads the pool.
  void SettleFields(std::span<const std::size_t> slots) {
    PoolLater(slots);
    for (const std::size_t slot : slots) {
      if (fieldUnsettled_[slot]) {
        indexes_[slot]->SettleGroups();
        groupsSettled_[slot] = true;
      }
    }
  }

  // What Accept does to a proposed game.
  static void AcceptValues(GameRecord& record) {
    record.CopyValue(HeaderValue::Site, HeaderValue::WorkSite);
    record.CopyValue(HeaderValue::Event, HeaderValue::WorkEvent);
    record.CopyValue(HeaderValue::Round, HeaderValue::WorkRound);
    record.proposed = false;
    record.changed = true;
  }

  // The working value of `field` becomes the accepted one again.
  void Restore(std::uint32_t position, const Field& field) {
    const GameRef game = games_.GameAt(position);
    game.CopyValue(field.work, field.accepted);
    if (indexes_[field.slot] != nullptr) {
      ValueIndex& index = *indexes_[field.slot];
      index.Move(position, index.Add(game.Value(field.work)));
    }
  }

  GameTable& games_;
  bool indexed_;  // false: every game is tried
  SiteEventNumbering& sorted_;
  // The fills begun for the indexes made from `sorted_`, by field slot.
  std::array<std::unique_ptr<ValueIndex::Fills>, 2>& fills_;
  // Site, Event, Round; each made when the first entry tries a value of
  // its field.
  std::array<std::unique_ptr<ValueIndex>, 3> indexes_;
  // Indexes being made meanwhile, by slot (AwaitIndexes); destroyed, and
  // so waited for, before the indexes.
  std::array<std::future<void>, 3> madeAside_;
  std::vector<std::uint32_t> proposedGames_;
  std::array<std::vector<ValueIndex::ValueId>, 3> candidates_;  // by slot
  // Per field slot: the current entry's outcomes, and for each value id 1
  // + the place of its outcome among them (0: none).
  std::array<std::vector<Outcome>, 3> outcomes_;
  std::array<std::vector<std::uint32_t>, 3> outcomeOf_;
  // For the records AcceptAtOnce leaves to WriteSettledRecords: per field
  // slot, the pool number of each value id that an entry gave games there
  // (kNotPooled: none; kToPool: listed in `toPool_`, to be pooled then).
  std::array<std::vector<std::uint32_t>, 3> poolOfId_;
  std::array<std::vector<ValueIndex::ValueId>, 3> toPool_;
  // Whether an index being made from the games reads their value pool, so
  // that values are pooled later; the lock keeps the threads of a silent
  // review from adding to the pool at once.
  std::atomic<bool> poolRead_{false};
  std::mutex poolMutex_;
  static constexpr std::array<std::size_t, 3> kAllSlots = {0, 1, 2};
  // Per field slot: whether AcceptAtOnce moved values there since the
  // records were last written, and whether those moves are settled
  // already (each slot set by one thread only).
  std::array<bool, 3> fieldUnsettled_{};
  std::array<bool, 3> groupsSettled_{};
};

// Asks what to do with the current entry's proposals until they are
// accepted or undone (or the program ends). "s" accepts them and every
// later entry's; "v", "h" and any other reply ask again. `entry` is the
// 1-based position of the entry under review, for the log.
void ReviewPrompt(Console& console, GameTable& games, EntryScanner& scanner,
                  ReviewState& state, RuleContext& context, std::size_t entry) {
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
        scanner.Accept(state.changeLog, entry);
        settled = true;
        break;
      case 'U':
        scanner.Undo(console, context);
        settled = true;
        break;
      case 'S':
        context.silent = true;
        scanner.Accept(state.changeLog, entry);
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

// Puts the games in Site/Event order when the run left the sort to the
// review and it has not been done; `keepNumbering` keeps the Site and
// Event numbering the sort makes for the indexes.
void SortIfPending(GameTable& games, ReviewState& state, bool keepNumbering) {
  if (!state.sortPending) {
    return;
  }
  state.sortPending = false;
  if (keepNumbering) {
    // The indexes' buckets begin to fill as soon as the sort has numbered
    // their values (the numbering the sort replaces is read by no fill).
    state.fills = {};
    state.sortedValues.onNumbered =
        [&state](std::size_t field, std::span<const std::string_view> texts) {
          state.fills[field] = ValueIndex::StartFills(texts);
        };
  }
  SortGames(1, games.gameCount(), games, SortOrder::SiteEvent,
            keepNumbering ? &state.sortedValues : nullptr);
  state.sortedValues.onNumbered = nullptr;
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
                   ReviewState& state, std::size_t firstEntry,
                   ReviewScan scan) {
  RuleContext context;
  context.silent = state.batch;
  const std::size_t first = std::max<std::size_t>(firstEntry, 1);
  ReviewProgress progress(console, table.entryCount() >= first
                                       ? table.entryCount() - first + 1
                                       : 0);
  if (first <= table.entryCount()) {
    SortIfPending(games, state, true);
  }
  EntryScanner scanner(games, scan, state.sortedValues, state.fills);
  for (std::size_t e = first; e <= table.entryCount(); ++e) {
    if (context.silent && state.changeLog == nullptr && !state.showOptions &&
        scanner.indexed()) {
      // Nothing more is shown or asked: the rest runs field by field.
      scanner.ScanSilently(console, table, e, table.entryCount(), progress,
                           e - first);
      break;
    }
    progress.Update(e - first);
    const ChangeEntry& entry = table.At(e);
    StartEntry(entry, context);
    scanner.Scan(console, entry, context, progress, state.changeLog == nullptr);
    if (!context.anyProposal) {
      continue;
    }
    if (!context.silent) {
      progress.Clear();
      console.BlankLine();
      console.WriteLine(RuleHeading(entry));
      console.BlankLine();
    }
    ReviewPrompt(console, games, scanner, state, context, e);
    if (!context.silent) {
      progress.Restart();  // the user was asked: start timing again
    }
  }
  scanner.Settle();
  // Fills that no index took read the numbering's texts until they end.
  state.fills = {};
  state.sortedValues = SiteEventNumbering();
  progress.Clear();
  if (state.batch) {
    return;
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

    SortIfPending(games, state, false);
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
