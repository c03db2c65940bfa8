#include "games/header_values.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "support/parallel_for.h"

namespace tagmend {

namespace {

// The next quoted value at or after `scan`, both quotes included, however
// long; leaves `scan` on its closing quote. A missing quote gives what is
// there: an empty value without an opening quote, the rest of the text
// without a closing one, and `scan` at the end.
std::string_view NextQuotedValue(std::string_view text, std::size_t& scan) {
  const std::size_t open = text.find('"', scan);
  if (open == std::string_view::npos) {
    scan = text.size();
    return {};
  }
  const std::size_t close = text.find('"', open + 1);
  scan = close == std::string_view::npos ? text.size() : close;
  const std::size_t length =
      close == std::string_view::npos ? text.size() - open : close - open + 1;
  return text.substr(open, length);
}

// Where the Event, Site and Round values lie in a game's text: the first,
// second and fourth quoted values, as 0-based offsets and lengths.
struct ValueSpans {
  std::size_t offset[3];
  std::size_t size[3];
};

ValueSpans FindHeaderValues(std::string_view text) {
  // The roster comes first, one tag per line and two quotes per line:
  // Event, Site, Date and Round are the first four quoted values. They stay
  // in the text, which holds them as they are.
  std::size_t scan = 0;
  const std::string_view event = NextQuotedValue(text, scan);
  ++scan;
  const std::string_view site = NextQuotedValue(text, scan);
  ++scan;
  NextQuotedValue(text, scan);  // the Date value is passed over
  ++scan;
  const std::string_view round = NextQuotedValue(text, scan);
  ValueSpans spans{};
  const std::string_view values[3] = {event, site, round};
  for (int i = 0; i < 3; ++i) {
    spans.offset[i] =
        values[i].empty()
            ? 0
            : static_cast<std::size_t>(values[i].data() - text.data());
    spans.size[i] = values[i].size();
  }
  return spans;
}

void StoreHeaderValues(GameTable& games, GameRecord& game,
                       const ValueSpans& spans) {
  const HeaderValue accepted[3] = {HeaderValue::Event, HeaderValue::Site,
                                   HeaderValue::Round};
  const HeaderValue working[3] = {HeaderValue::WorkEvent, HeaderValue::WorkSite,
                                  HeaderValue::WorkRound};
  for (int i = 0; i < 3; ++i) {
    games.SetTextValue(game, accepted[i], spans.offset[i], spans.size[i]);
    game.CopyValue(working[i], accepted[i]);
  }
}

// Whether every value of `spans` can be referred to in the text.
bool StaysInText(const ValueSpans& spans) {
  for (int v = 0; v < 3; ++v) {
    if (!GameTable::StaysInText(spans.offset[v], spans.size[v])) {
      return false;
    }
  }
  return true;
}

}  // namespace

void ExtractHeaderValues(GameTable& games, GameRecord& game) {
  StoreHeaderValues(games, game, FindHeaderValues(game.text()));
}

void ExtractInTextHeaderValues(GameTable& games, GameRecord& game) {
  const ValueSpans spans = FindHeaderValues(game.text());
  if (StaysInText(spans)) {
    StoreHeaderValues(games, game, spans);
    game.valuesTaken = true;
  }
}

void ExtractAllHeaderValues(GameTable& games) {
  // A game whose values all stay in its text is given them on the thread
  // that found them; the others, whose long values go to the table's pool,
  // get theirs afterwards on this thread, in load order.
  const std::size_t count = games.gameCount();
  std::mutex mutex;
  std::vector<std::pair<std::size_t, ValueSpans>> pooled;
  ParallelFor(count, 50000, [&](std::size_t begin, std::size_t end) {
    std::vector<std::pair<std::size_t, ValueSpans>> own;
    for (std::size_t i = begin; i < end; ++i) {
      GameRecord& game = games.At(i + 1);
      if (game.valuesTaken) {
        continue;
      }
      const ValueSpans spans = FindHeaderValues(game.text());
      if (StaysInText(spans)) {
        StoreHeaderValues(games, game, spans);
      } else {
        own.emplace_back(i, spans);
      }
    }
    const std::lock_guard<std::mutex> lock(mutex);
    pooled.insert(pooled.end(), own.begin(), own.end());
  });
  std::sort(pooled.begin(), pooled.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [i, spans] : pooled) {
    StoreHeaderValues(games, games.At(i + 1), spans);
  }
}

}  // namespace tagmend
