#include "games/header_values.h"

#include <cstddef>
#include <string_view>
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

}  // namespace

void ExtractHeaderValues(GameTable& games, GameRecord& game) {
  StoreHeaderValues(games, game, FindHeaderValues(game.text()));
}

void ExtractAllHeaderValues(GameTable& games) {
  // A game whose values all stay in its text is given them on the thread
  // that found them; the others, whose long values go to the table's pool,
  // get theirs afterwards on this thread, in load order.
  const std::size_t count = games.gameCount();
  std::vector<ValueSpans> spans(count);
  std::vector<char> pooled(count, 0);
  ParallelFor(count, 50000, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      GameRecord& game = games.At(i + 1);
      spans[i] = FindHeaderValues(game.text());
      bool inText = true;
      for (int v = 0; v < 3; ++v) {
        inText = inText &&
                 GameTable::StaysInText(spans[i].offset[v], spans[i].size[v]);
      }
      if (inText) {
        StoreHeaderValues(games, game, spans[i]);
      } else {
        pooled[i] = 1;
      }
    }
  });
  for (std::size_t i = 0; i < count; ++i) {
    if (pooled[i] != 0) {
      StoreHeaderValues(games, games.At(i + 1), spans[i]);
    }
  }
}

}  // namespace tagmend
