#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/file_utils.h"
#include "support/safe_file_writer.h"

namespace tagmend {

namespace {

// The stored form with its line end is at most 401 + 2 bytes; a longer file
// cannot hold a valid record.
constexpr std::size_t kLongestSettingsFile = 403;
// The stored form expands to image bytes 0 to 400; byte 401 ends it.
constexpr std::size_t kExpandedSize = kSettingsImageSize - 1;
constexpr std::size_t kCodeCount = 6;
constexpr std::string_view kVersionTag = "@1.0";
// The zero bytes that code positions 0 to 5 stand for.
constexpr std::size_t kRunLengths[kCodeCount] = {1, 256, 33, 8, 4, 2};
// An unfilled code position: codes are chosen from 1 to 254 only.
constexpr unsigned char kNoCode = 255;

using Image = unsigned char[kSettingsImageSize];

}  // namespace

IniRec ZeroSettings() {
  IniRec record;
  std::memset(&record, 0, sizeof record);
  return record;
}

void SetDefaults(IniRec& record) {
  record.Version.Set(kVersionTag);
  record.Action = 0;
  record.OutputOption = 1;
  record.SourceFile.Set("Trial.txt");
  record.DestinationFile.Set("Trialout.txt");
  record.ChangeTableFile.Set("SiteTab.txt");
  record.SetSpare(432);
}

void NormalizeSettings(IniRec& record) {
  IniRec normal = ZeroSettings();
  normal.Version.Set(record.Version.view());
  normal.Action = record.Action;
  normal.OutputOption = record.OutputOption;
  normal.SourceFile.Set(record.SourceFile.view());
  normal.DestinationFile.Set(record.DestinationFile.view());
  normal.ChangeTableFile.Set(record.ChangeTableFile.view());
  normal.SpareValue[0] = record.SpareValue[0];
  normal.SpareValue[1] = record.SpareValue[1];
  record = normal;
}

bool ReplaceFirstHeap(std::string_view newText, std::string_view oldText,
                      std::string& text, std::string* scratch) {
  if (oldText.empty()) {
    return false;
  }
  const std::size_t at = text.find(oldText);
  if (at == std::string::npos) {
    return false;
  }
  if (newText.size() <= oldText.size()) {
    // In place: the new text over the old, the rest moved left.
    std::copy(newText.begin(), newText.end(), text.begin() + at);
    text.erase(at + newText.size(), oldText.size() - newText.size());
    return true;
  }
  if (scratch == nullptr) {
    FatalError("pgmr err 2846; 2nd nil");
  }
  scratch->assign(text, 0, at);
  scratch->append(newText);
  scratch->append(text, at + oldText.size());
  text.assign(*scratch);
  return true;
}

std::optional<std::string> EncodeSettings(const IniRec& image) {
  Image bytes;
  std::memcpy(bytes, &image, kSettingsImageSize);
  bool used[256] = {};
  for (std::size_t i = kCodeCount; i < kExpandedSize; ++i) {
    used[bytes[i]] = true;
  }
  std::size_t found = 0;
  for (int value = 1; value <= 254 && found < kCodeCount; ++value) {
    if (!used[value] && value != 10 && value != 13) {
      bytes[found++] = static_cast<unsigned char>(value);
    }
  }
  if (found == 0) {
    return std::nullopt;
  }
  for (std::size_t i = found; i < kCodeCount; ++i) {
    bytes[i] = kNoCode;
  }
  const char substitute = static_cast<char>(bytes[0]);
  for (std::size_t i = kCodeCount; i < kExpandedSize; ++i) {
    if (bytes[i] == 0) {
      bytes[i] = bytes[0];
    }
  }
  std::string text(reinterpret_cast<const char*>(bytes), kExpandedSize);
  // Longest runs first, each replacement one character: runs shorter than
  // the first missing code stay as substitutes.
  for (std::size_t code = 1; code < found; ++code) {
    const std::string run(kRunLengths[code], substitute);
    const char codeText[1] = {static_cast<char>(bytes[code])};
    while (
        ReplaceFirstHeap(std::string_view(codeText, 1), run, text, nullptr)) {
    }
  }
  return text;
}

bool DecodeSettings(std::string_view stored, IniRec& image) {
  if (stored.size() < kCodeCount || stored.size() > kExpandedSize) {
    return false;
  }
  const char substitute = stored[0];
  std::string body(stored.substr(kCodeCount));
  std::string scratch;
  scratch.reserve(2 * kSettingsImageSize);
  for (std::size_t code = kCodeCount - 1; code >= 1; --code) {
    // An unfilled position stands for no code: a 255 in the body is a byte
    // of the image, not a run.
    if (static_cast<unsigned char>(stored[code]) == kNoCode) {
      continue;
    }
    const std::string run(kRunLengths[code], substitute);
    const std::string_view codeText = stored.substr(code, 1);
    while (ReplaceFirstHeap(run, codeText, body, &scratch)) {
      if (kCodeCount + body.size() > kExpandedSize) {
        return false;
      }
    }
  }
  if (kCodeCount + body.size() != kExpandedSize) {
    return false;
  }
  Image bytes = {};
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char byte = body[i];
    bytes[kCodeCount + i] =
        byte == substitute ? 0 : static_cast<unsigned char>(byte);
  }
  std::memcpy(&image, bytes, kSettingsImageSize);
  return true;
}

bool LoadSettings(Console& console, std::string_view home, IniRec& record) {
  const std::string path = AssignInHome(home, kSettingsFileName);
  // O_NONBLOCK: a pipe of that name must not stall the start; it is no
  // regular file and is turned away below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info {};
  // A file of one byte, or longer than the longest stored form with its
  // line end, cannot hold a record: like a missing file.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 1 ||
      static_cast<std::size_t>(info.st_size) > kLongestSettingsFile) {
    ::close(fd);
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  char content[kLongestSettingsFile];
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, content + got, size - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got < size) {
    FatalError("INI logic #7289");
  }
  // The last two bytes are the line end; 10 and 13 may occur inside.
  const std::string_view stored(content, size - 2);
  if (stored.find(kVersionTag) == std::string_view::npos) {
    return false;
  }
  if (!DecodeSettings(stored, record)) {
    Beep(console);
    console.BlankLine();
    console.WriteLine(" defaults will be set (new version)");
    Pause(console);
    return false;
  }
  return true;
}

void SaveSettings(Console& console, std::string_view home,
                  const IniRec& record) {
  std::optional<std::string> stored = EncodeSettings(record);
  if (!stored) {
    return;
  }
  stored->append("\r\n");
  SafeFileWriter file;
  if (!file.Open(AssignInHome(home, kSettingsFileName)) ||
      !file.Write(*stored) || !file.Commit()) {
    Beep(console);
    console.WriteLine(" Problem attempting to write .INI file");
  }
}

}  // namespace tagmend
