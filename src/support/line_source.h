#pragma once

// A text file read line by line, shared by the game reader and the change
// table loader. The file is read whole into memory of the program's own
// (with read(), never mapped, so another program that shortens or removes
// the file while it is read cannot raise a signal here: a file found shorter
// than it was when opened is reported as such). A line is handed out as a
// view that stays valid as long as the bytes live: lines are never cut or
// copied here. Lines end with LF or CR LF; the CR is not part of the line;
// the last line may lack a line end; a UTF-8 byte-order mark at the very
// start is skipped. Every other byte, NUL included, is part of a line.
//
// The bytes can be shared: a part of a source (Part) reads a range of the
// same bytes, so that several threads can read one source at once, each its
// own part, and a game text that repeats the source can point into them
// (Owner keeps them alive). One LineSource is used by one thread at a time;
// its bytes are not changed while parts read them.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tagmend {

// Why a source could not be had.
enum class SourceFault {
  None,
  CannotOpen,  // the file could not be opened (errorCode says why)
  ReadError,   // a read failed (errorCode says why)
  Shortened,   // the file ended before the length it had when opened
};

// The bytes of one source, read whole; freed when the last holder goes.
class SourceBytes;

class LineSource {
 public:
  // Opens `path` and reads it whole. On failure gives nothing, sets
  // `errorCode` to the system's error number (0 for a shortened file) and,
  // when given, `fault` to what went wrong.
  static std::optional<LineSource> Open(const std::string& path, int& errorCode,
                                        SourceFault* fault = nullptr);
  // A source over text held in memory, for tests.
  static LineSource FromText(std::string text);

  LineSource(LineSource&& other) noexcept = default;
  LineSource& operator=(LineSource&& other) noexcept = default;
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  ~LineSource();

  // Gives the next line without its line end. False, with an empty line,
  // when no character is left (in a part: none is left in the part).
  bool NextLine(std::string_view& line);
  // NextLine, which also sets `firstToSqueeze` to FirstToSqueeze of the line
  // (0 when no line is given): found in the same pass as the line end.
  bool NextLine(std::string_view& line, std::size_t& firstToSqueeze);

  // True when no character of the source is left after the line just read.
  // A part that has given its last line and is asked for more has overrun:
  // it is then at its end as well, so that a reader of it stops.
  bool AtEnd() const { return position_ >= size_ || overran_; }

  // The 0-based offset in Bytes() of the next line, and of the line given
  // last.
  std::size_t position() const { return position_; }
  std::size_t lineStart() const { return lineStart_; }
  // Every byte of the source, the byte-order mark included.
  std::string_view Bytes() const;
  // The bytes to be changed in place: a game text that repeats the source
  // is kept where it stands (and may be edited there) by the holder of
  // Owner.
  char* WritableBytes() const;
  // Keeps the bytes alive for as long as it is held.
  const std::shared_ptr<void>& Owner() const { return owner_; }

  // A source over the same bytes that gives the lines from 0-based offset
  // `begin` up to `end` (at most Bytes().size()); AtEnd turns true only at
  // the end of the bytes, or when the part is asked for more than it holds.
  // REQUIRES: `begin` is the start of a line.
  LineSource Part(std::size_t begin, std::size_t end) const;
  // Moves the next line to 0-based offset `position`, the start of a line.
  void SetPosition(std::size_t position) {
    position_ = position;
    overran_ = false;
  }
  // Gives the memory of the whole pages inside [`begin`, `end`) back to the
  // system, for bytes that no one reads any more (a source opened from the
  // file reads them again when it comes to them). Nothing for a source not
  // read from a file. Parts on other threads may release other ranges
  // meanwhile.
  void ReleaseBytes(std::size_t begin, std::size_t end) const;
  // A source opened from a file reads its released bytes again from the
  // file before it gives a line that lies in them; a part never does (its
  // own bytes are not released while it reads). When the file can no
  // longer give them, the source ends there and fault() tells why, with
  // faultCode() set as Open sets `errorCode`.
  SourceFault fault() const { return fault_; }
  int faultCode() const { return faultCode_; }

  // The name the source is known by in messages (empty unless set).
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // True when this part was asked for a line beyond its end.
  bool overran() const { return overran_; }

 private:
  LineSource() = default;
  // A source that gives every line of `bytes`, a byte-order mark skipped.
  static LineSource Over(std::shared_ptr<SourceBytes> bytes);
  const void* FindLineEndRestoring();

  std::shared_ptr<SourceBytes> bytes_;
  std::shared_ptr<void> owner_;  // bytes_, as the holders of games keep it
  const char* data_ = nullptr;
  std::size_t size_ = 0;  // of all the bytes
  std::size_t end_ = 0;   // the lines given end here
  std::size_t position_ = 0;
  std::size_t lineStart_ = 0;
  bool overran_ = false;
  bool restores_ = false;       // reads released bytes again (not a part)
  std::size_t restoredTo_ = 0;  // bytes from position_ to here are present
  SourceFault fault_ = SourceFault::None;
  int faultCode_ = 0;
  std::string name_;
};

}  // namespace tagmend
