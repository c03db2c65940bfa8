#include "review/change_review.h"

#include <algorithm>

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
void FlagArray::Create(long lowest, long highest) {
  lowest_ = lowest;
  flags_.assign(highest >= lowest ? static_cast<std::size_t>(highest - lowest + 1) : 0, 0);
}
void FlagArray::ClearAll() { std::fill(flags_.begin(), flags_.end(), 0); }
void FlagArray::Set(long number) { flags_[static_cast<std::size_t>(number - lowest_)] = 255; }
bool FlagArray::Test(long number) const { return flags_[static_cast<std::size_t>(number - lowest_)] != 0; }
void ReviewChanges(Console&, const ChangeTable&, GameTable&, ReviewState&,
                   std::size_t) {}
void ViewUnchanged(Console&, GameTable&, ReviewState&) {}
}  // namespace tagmend
