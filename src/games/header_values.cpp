#include "games/header_values.h"

// Placeholder body; the full implementation replaces it.
namespace tagmend {
void ExtractHeaderValues(GameRecord&) {}
}  // namespace tagmend
