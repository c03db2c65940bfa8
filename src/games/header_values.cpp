#include "games/header_values.h"

#include <cstddef>
#include <string_view>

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

}  // namespace

void ExtractHeaderValues(GameTable& games, GameRecord& game) {
  // The roster comes first, one tag per line and two quotes per line:
  // Event, Site, Date and Round are the first four quoted values. They stay
  // in the text, which holds them as they are.
  const std::string_view text = game.text();
  std::size_t scan = 0;
  const std::string_view event = NextQuotedValue(text, scan);
  ++scan;
  const std::string_view site = NextQuotedValue(text, scan);
  ++scan;
  NextQuotedValue(text, scan);  // the Date value is passed over
  ++scan;
  const std::string_view round = NextQuotedValue(text, scan);
  const auto take = [&](HeaderValue accepted, HeaderValue working,
                        std::string_view value) {
    const std::size_t offset =
        value.empty() ? 0
                      : static_cast<std::size_t>(value.data() - text.data());
    games.SetTextValue(game, accepted, offset, value.size());
    game.CopyValue(working, accepted);
  };
  take(HeaderValue::Event, HeaderValue::WorkEvent, event);
  take(HeaderValue::Site, HeaderValue::WorkSite, site);
  take(HeaderValue::Round, HeaderValue::WorkRound, round);
}

}  // namespace tagmend
