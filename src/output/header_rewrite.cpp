#include "output/header_rewrite.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
void RewriteGameHeader(Console&, GameRecord&) {}
void SpliceGameText(GameRecord&, std::size_t, std::optional<std::size_t>,
                    std::string_view) {}
void CheckValueQuotes(Console&, std::string_view) {}
}  // namespace tagmend
