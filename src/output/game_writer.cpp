#include "output/game_writer.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
class Destination {};
void DestinationDeleter::operator()(Destination* file) const { delete file; }
OpenedDestination OpenDestination(Console&, std::string_view, std::string_view,
                                  std::uint8_t) {
  OpenedDestination opened;
  opened.outputWord = "written";
  return opened;
}
char AskExistingFile(Console&, std::string_view) { return 'C'; }
bool WriteGames(Console&, Destination&, const GameTable&) { return false; }
}  // namespace tagmend
