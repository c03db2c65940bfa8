#include "review/value_index.h"

#include <algorithm>

namespace tagmend {

namespace {

constexpr std::size_t kRunLength = 3;

std::uint32_t RunCode(std::string_view text, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + 1]))
             << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + 2]))
             << 16;
}

}  // namespace

ValueIndex::ValueIndex(GameTable& games, HeaderValue which) {
  const std::size_t count = games.gameCount();
  idAt_.resize(count);
  // Games in Site and Event order mostly hold the value of the game before
  // them: comparing with it saves looking the value up.
  std::string_view last;
  ValueId lastId = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text = games.Value(games.At(i + 1), which);
    if (i == 0 || text != last) {
      last = text;
      lastId = Add(text);
    }
    const ValueId id = lastId;
    idAt_[i] = id;
    ++holders_[id];
    games_[id].push_back(static_cast<std::uint32_t>(i + 1));
  }
}

ValueIndex::ValueId ValueIndex::Add(std::string_view text) {
  const auto found = ids_.find(text);
  if (found != ids_.end()) {
    return found->second;
  }
  const auto id = static_cast<ValueId>(texts_.size());
  const std::string_view stored = texts_.emplace_back(text);
  ids_.emplace(stored, id);
  holders_.push_back(0);
  games_.emplace_back();
  if (stored.size() >= kRunLength) {
    std::vector<std::uint32_t> codes;
    codes.reserve(stored.size() - kRunLength + 1);
    for (std::size_t at = 0; at + kRunLength <= stored.size(); ++at) {
      codes.push_back(RunCode(stored, at));
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    for (const std::uint32_t code : codes) {
      runs_[code].push_back(id);
    }
  }
  return id;
}

void ValueIndex::Move(std::size_t position, ValueId to) {
  const ValueId from = idAt_[position - 1];
  if (from == to) {
    return;
  }
  idAt_[position - 1] = to;
  if (--holders_[from] == 0) {
    games_[from].clear();
    games_[from].shrink_to_fit();
  }
  ++holders_[to];
  games_[to].push_back(static_cast<std::uint32_t>(position));
}

void ValueIndex::FindContaining(std::string_view literal,
                                std::vector<ValueId>& ids) const {
  const auto holds = [&](ValueId id) {
    return holders_[id] > 0 &&
           (literal.empty() ||
            std::string_view(texts_[id]).find(literal) != std::string::npos);
  };
  if (literal.size() < kRunLength) {
    for (ValueId id = 0; id < texts_.size(); ++id) {
      if (holds(id)) {
        ids.push_back(id);
      }
    }
    return;
  }
  // Every value that contains the literal holds each of its runs: the
  // rarest run's values are the candidates.
  const std::vector<ValueId>* rarest = nullptr;
  for (std::size_t at = 0; at + kRunLength <= literal.size(); ++at) {
    const auto found = runs_.find(RunCode(literal, at));
    if (found == runs_.end()) {
      return;
    }
    if (rarest == nullptr || found->second.size() < rarest->size()) {
      rarest = &found->second;
    }
  }
  for (const ValueId id : *rarest) {
    if (holds(id)) {
      ids.push_back(id);
    }
  }
}

void ValueIndex::AppendGames(ValueId id,
                             std::vector<std::uint32_t>& positions) {
  std::vector<std::uint32_t>& list = games_[id];
  if (list.size() != holders_[id]) {
    // Drop the games that moved away and the repeats of a game that came
    // back.
    std::erase_if(list,
                  [&](std::uint32_t position) { return IdAt(position) != id; });
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  positions.insert(positions.end(), list.begin(), list.end());
}

}  // namespace tagmend
