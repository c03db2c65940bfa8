#pragma once

// Writing a file so that it is never left half-written. A SafeFileWriter
// writes the new content of a target to a temporary file beside it and
// renames that over the target only when everything is written, synced and
// closed; until then, and whenever a step fails, the target keeps its old
// content and the temporary is removed. BlockWriter gathers the bytes into
// large blocks; the destination writer uses it as well for what it writes in
// place.

#include <cstddef>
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
//
//   SafeFileWriter file;
//   if (!file.Open(path) || !file.Write(bytes) || !file.Commit()) { report }
//
// Every operation gives false with errno set when it fails; the temporary is
// then discarded at once, the target is left as it was, and the later
// operations fail with EBADF. A writer destroyed before Commit discards its
// temporary.
class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  ~SafeFileWriter() { Discard(); }
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Begins new content for `path`, discarding any uncommitted content of
  // this writer first. A link is followed, so that the file it names gets
  // the content and the link stays. An existing target keeps its permission
  // bits; one that may not be written, a directory, an empty name and a name
  // ending in '/' are refused. A new file gets 0666 less the umask.
  bool Open(const std::string& path);

  // Adds `bytes` to the content.
  bool Write(std::string_view bytes);

  // Writes out the rest, syncs and closes the temporary and renames it over
  // the target. True when the target holds all the content written.
  bool Commit();

  // Closes and removes the temporary, if there is one; the target stays as
  // it was. Keeps errno.
  void Discard();

  // The file that gets the content (the link followed); empty before Open.
  const std::string& targetPath() const { return targetPath_; }

 private:
  int fd_ = -1;
  std::string targetPath_;
  std::string tempPath_;
  BlockWriter writer_;
};

}  // namespace tagmend
