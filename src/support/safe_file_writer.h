#pragma once

// Writing a file so that it is never left half-written. A SafeFileWriter
// writes the new content of a target to a temporary file beside it and
// renames that over the target only when everything is written, synced and
// closed; until then, and whenever a step fails, the target keeps its old
// content and the temporary is removed. A temporary that a killed run left
// beside the target is removed by the next writer of the same target.
// Where a rename would lose what the user had (a target with other hard
// links, one owned by someone the new file could not be given to, or one in
// a directory the user may not write), the complete new content is first
// written to an unnamed temporary file and then copied into the target
// itself. BlockWriter gathers the bytes into large blocks; the destination
// writer uses it as well for what it writes to a device.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tagmend {

// Gathers writes to a file descriptor into blocks of kBlockSize bytes, so
// that a file of millions of small pieces takes few system calls; a piece of
// a block or more goes straight out. Does not own the descriptor.
class BlockWriter {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  // A writer for no descriptor, to be replaced by one for `fd` before use.
  BlockWriter() = default;
  explicit BlockWriter(int fd);

  // Adds `bytes`, writing out what the block cannot hold. False with errno
  // set when a write fails; what was held is then lost.
  bool Put(std::string_view bytes);

  // Writes out what is held. False with errno set when a write fails.
  bool Flush();

 private:
  int fd_ = -1;
  std::string buffer_;
};

// The new content of one file, written beside it and renamed over it. The
// temporary is named after the target: the target's path followed by
// ".tmp-", the process id, '-' and a counter ("games.pgn.tmp-4711-1").
// Opening a target removes every such file beside it whose process no
// longer runs: what a killed run left.
//
//   SafeFileWriter file;
//   if (!file.Open(path) || !file.Write(bytes) || !file.Commit()) { report }
//
// Every operation gives false with errno set when it fails; the temporary is
// then discarded at once, the target is left as it was (see damaged()), and
// the later operations fail with EBADF. A writer destroyed before Commit
// discards its temporary.
class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  ~SafeFileWriter() { Discard(); }
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Begins new content for `path`, discarding any uncommitted content of
  // this writer first. A link is followed, so that the file it names gets
  // the content and the link stays. An existing target keeps its permission
  // bits and, when the process may give them, its owner and group; one that
  // may not be written, a directory or another file that is not regular, an
  // empty name and a name ending in '/' are refused. A new file gets 0666
  // less the umask.
  bool Open(const std::string& path);

  // As Open, for content that follows the target's present content: that
  // is copied to the temporary first, so that a run killed at any moment
  // leaves the target as it was or complete. A failure to copy it is
  // reported, with its errno, by the next Write or Commit.
  bool OpenForAppend(const std::string& path);

  // Adds `bytes` to the content.
  bool Write(std::string_view bytes);

  // Writes out the rest, syncs and closes the temporary and renames it over
  // the target, or copies it into the target when that is written in place.
  // True when the target holds all the content written.
  bool Commit();

  // Closes and removes the temporary, if there is one; the target stays as
  // it was. Keeps errno.
  void Discard();

  // The file that gets the content (the link followed); empty before Open.
  const std::string& targetPath() const { return targetPath_; }

  // Whether the open target is rewritten in place at Commit.
  bool inPlace() const { return inPlace_; }

  // Whether the last Commit failed after it had begun to overwrite the
  // target in place: the target then holds part of the new content. An
  // append in place that fails is cut back to its old length instead.
  bool damaged() const { return damaged_; }

 private:
  bool Begin(const std::string& path, bool append);
  bool CommitInPlace();

  int fd_ = -1;        // the temporary
  int targetFd_ = -1;  // the target, when it is written in place
  int pendingError_ = 0;
  bool inPlace_ = false;
  bool appending_ = false;
  bool damaged_ = false;
  std::int64_t originalSize_ = 0;  // the target's length when opened
  std::string targetPath_;
  std::string tempPath_;  // empty for an unnamed temporary
  BlockWriter writer_;
};

}  // namespace tagmend
