#pragma once

// The destination file: opened (after a question when it exists, as the
// output option says), written with one empty line and then every game's
// text followed by an empty line, and never left half-written: the complete
// new content (for an append, the old content followed by the new games) is
// written to a temporary file beside it and renamed over it, or, where a
// rename would lose the file's links, owner or directory rights, copied into
// it in place once complete (see SafeFileWriter).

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
// A regular file, created, overwritten or appended to, is written through a
// SafeFileWriter; a device or other file that is not regular is written
// directly. One that is destroyed before it is completed is discarded.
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
  // Asks for the room of the next `bytes` of output ahead of the writes
  // (SafeFileWriter::Reserve); nothing for a file that is not regular.
  void Reserve(std::int64_t bytes);

  // Writes out the rest and closes the file; the system's error number, or
  // 0. On failure the destination is left as it was before.
  int Complete();

  // Undoes what was written so far and closes the file.
  void Discard();

  // The name as passed to OpenDestination, for reports.
  const std::string& displayName() const { return displayName_; }

  // Whether a failed Complete had begun to overwrite the file in place, so
  // that it holds part of the new content.
  bool damaged() const { return replacement_.damaged(); }

 private:
  // Opens a device or other file that is not regular, to be written
  // directly; 0, or the system's error number. Sets `handled` when `path`
  // names such a file.
  int OpenDevice(const std::string& path, int flags, bool& handled);

  std::string displayName_;
  SafeFileWriter replacement_;  // a regular file
  int fd_ = -1;                 // a file that is not regular
  BlockWriter direct_;
};

struct OpenedDestination {
  std::unique_ptr<Destination> file;  // null: not opened
  ShortText outputWord{31};           // "written" or "appended"
  bool failed = false;  // not opened because the open failed, not cancelled
};

// Opens the destination `name` (resolved against `home`). A missing one is
// created; an existing one is overwritten without a question when
// `outputOption` is 0, appended to without one when it is 2, and otherwise
// the user is asked (AskExistingFile). A null file when the user cancelled
// or the open failed (reported, and `failed` set).
OpenedDestination OpenDestination(Console& console, std::string_view home,
                                  std::string_view name,
                                  std::uint8_t outputOption);

// The question put when the destination exists: 'A', 'O' or 'C'.
char AskExistingFile(Console& console, std::string_view fullName);

// Writes all games in table order and closes the destination. False when a
// write or the close failed (reported; the destination is left as it was).
bool WriteGames(Console& console, Destination& file, const GameTable& games);

}  // namespace tagmend
