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

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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

  // The bytes written out to the descriptor so far.
  std::int64_t writtenOut() const { return writtenOut_; }

 private:
  int fd_ = -1;
  std::string buffer_;
  std::int64_t writtenOut_ = 0;
};

// Has the system begin writing a file's bytes to its device while more of
// them are still being written, on a thread of its own, so that the sync
// that completes a large file finds little left to do. Only a hint: a
// fault is left for the sync to report. Does not own the descriptor; it is
// not written to the device after the starter is destroyed.
class WritebackStarter {
 public:
  // The bytes are handed to the system in steps of this size.
  static constexpr std::int64_t kStep = std::int64_t{16} << 20;

  explicit WritebackStarter(int fd);
  ~WritebackStarter();
  WritebackStarter(const WritebackStarter&) = delete;
  WritebackStarter& operator=(const WritebackStarter&) = delete;

  // The file holds its bytes up to offset `end`.
  void Reached(std::int64_t end);

 private:
  void Run();

  int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::int64_t reached_ = 0;
  std::int64_t started_ = 0;  // handed to the system up to here
  bool stopping_ = false;
  std::thread thread_;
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
  // Asks the file system for the blocks of the next `bytes` of content
  // before they are written, without changing the file's length: the
  // writes then find their room allocated, which costs the writing thread
  // less than the room found page by page as they go. Only a hint: where
  // the file system cannot, or has not the room, the writes meet what they
  // would have met. `bytes` must not exceed what is then written.
  void Reserve(std::int64_t bytes);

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
  // Tells the writeback starter how far the temporary is written, starting
  // one once the content is large.
  void StartWriteback();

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
  // For a temporary that is renamed (not one that is copied in place).
  std::unique_ptr<WritebackStarter> writeback_;
  // How far the content had gone out when StartWriteback last looked.
  std::int64_t writebackSeen_ = 0;
};

}  // namespace tagmend
