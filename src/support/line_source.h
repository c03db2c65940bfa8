#pragma once

// A text file read line by line, shared by the game reader and the change
// table loader. The file is mapped into memory (or, when it cannot be
// mapped, read whole), so a line is handed out as a view that stays valid as
// long as the LineSource lives: lines are never cut or copied here. Mapped
// pages well behind the reader are given back to the system as it goes, and
// read again from the file should an old view be used. Lines end
// with LF or CR LF; the CR is not part of the line; the last line may lack a
// line end; a UTF-8 byte-order mark at the very start is skipped. Every
// other byte, NUL included, is part of a line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tagmend {

class LineSource {
 public:
  // Opens `path` for reading. On failure gives nothing and sets `errorCode`
  // to the system's error number.
  static std::optional<LineSource> Open(const std::string& path,
                                        int& errorCode);
  // A source over text held in memory: standard input read whole, or a
  // test's text.
  static LineSource FromText(std::string text);

  LineSource(LineSource&& other) noexcept;
  LineSource& operator=(LineSource&& other) noexcept;
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  ~LineSource();

  // Gives the next line without its line end. False, with an empty line,
  // when no character is left.
  bool NextLine(std::string_view& line);

  // True when no character is left after the line just read.
  bool AtEnd() const { return position_ >= size_; }

  // Offsets into the text: where the next line begins, where the line last
  // handed out began (the start of the text before the first), and the end.
  std::size_t Position() const { return position_; }
  std::size_t LastLineStart() const { return lastLineStart_; }
  std::size_t Size() const { return size_; }
  // The text from `begin` to `end` (offsets, end excluded) as it stands in
  // the file, line ends included. REQUIRES: begin <= end <= Size().
  std::string_view Text(std::size_t begin, std::size_t end) const {
    return std::string_view(data_ + begin, end - begin);
  }

 private:
  LineSource() = default;
  void SkipByteOrderMark();
  void ReleaseReadPages();

  // Mapped pages behind the reader are given back in steps of this size.
  static constexpr std::size_t kReleaseStep = std::size_t{8} << 20;

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  std::size_t lastLineStart_ = 0;
  std::size_t released_ = 0;  // mapped bytes before this were given back
  void* mapping_ = nullptr;   // set when data_ is a mapping of the file
  std::string owned_;         // the text when it is not mapped
};

}  // namespace tagmend
