#pragma once

// The destination file: opened (after a question when it exists, as the
// output option says), written with one empty line and then every game's
// text followed by an empty line, and never left half-written: a created or
// overwritten destination is written to a temporary file beside it and
// renamed over it when complete; a failed append is cut back.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "games/game_table.h"
#include "support/safe_file_writer.h"
#include "support/short_text.h"

namespace tagmend {

// An open destination, made by OpenDestination and completed by WriteGames.
// A created or overwritten file is written through a SafeFileWriter. An
// append goes to the file itself and is cut back to the length it had when
// it fails; a device or other file that is not regular is written directly.
// One that is destroyed before it is completed is discarded.
class Destination {
 public:
  explicit Destination(std::string displayName)
      : displayName_(std::move(displayName)) {}
  ~Destination() { Discard(); }
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  // Opens `path` to be created or emptied, or to be appended to; the
  // system's error number, or 0.
  int OpenForCreate(const std::string& path);
  int OpenForAppend(const std::string& path);

  // Adds `bytes` to the output. False with errno set when a write fails.
  bool Put(std::string_view bytes);

  // Writes out the rest and closes the file; the system's error number, or
  // 0. On failure the destination is left as it was before.
  int Complete();

  // Undoes what was written so far and closes the file.
  void Discard();

  // The name as passed to OpenDestination, for reports.
  const std::string& displayName() const { return displayName_; }

 private:
  std::string displayName_;
  SafeFileWriter replacement_;  // a created or overwritten file
  // An append, or a file that is not regular, is written in place.
  int fd_ = -1;
  BlockWriter inPlace_;
  std::string inPlacePath_;
  bool appending_ = false;
  bool regular_ = false;
  std::int64_t originalSize_ = 0;  // the length an append is cut back to
};

struct OpenedDestination {
  std::unique_ptr<Destination> file;  // null: not opened
  ShortText outputWord{31};           // "written" or "appended"
};

// Opens the destination `name` (resolved against `home`). A missing one is
// created; an existing one is overwritten without a question when
// `outputOption` is 0, appended to without one when it is 2, and otherwise
// the user is asked (AskExistingFile). A null file when the user cancelled
// or the open failed (reported).
OpenedDestination OpenDestination(Console& console, std::string_view home,
                                  std::string_view name,
                                  std::uint8_t outputOption);

// The question put when the destination exists: 'A', 'O' or 'C'.
char AskExistingFile(Console& console, std::string_view fullName);

// Writes all games in table order and closes the destination. False when a
// write or the close failed (reported; the destination is left as it was).
bool WriteGames(Console& console, Destination& file, const GameTable& games);

}  // namespace tagmend
