#pragma once

// The settings record and its file "Tagmend.INI". The record is its own
// fixed 402-byte image; the file holds that image encoded as one line: zero
// bytes become a substitute character and runs of them become run codes, the
// six code characters chosen afresh at every save from the byte values the
// image does not use and written at the head of the line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "support/short_text.h"
#include "support/utf8.h"

namespace tagmend {

// A short text as it lies in the image: a length byte, then its whole
// capacity of character bytes.
template <std::size_t Capacity>
struct StoredText {
  std::uint8_t length;
  char chars[Capacity];

  std::string_view view() const {
    return std::string_view(chars, length <= Capacity ? length : Capacity);
  }
  ShortText Get() const { return ShortText(view(), Capacity); }
  // Stores `text` cut to the capacity, keeping whole characters; the bytes
  // beyond it are left as they are.
  void Set(std::string_view text) {
    const std::size_t cut = Utf8CutSize(text, Capacity);
    const std::size_t n = cut < Capacity ? cut : Capacity;
    for (std::size_t i = 0; i < n; ++i) {
      chars[i] = text[i];
    }
    length = static_cast<std::uint8_t>(n);
  }
};

struct IniRec {
  std::uint8_t CodeBytes[6];
  StoredText<6> Version;
  std::uint8_t Action;        // 0 "Action1", 1 "Action2"
  std::uint8_t OutputOption;  // 0 to 3, see OutputOptionName
  StoredText<127> SourceFile;
  StoredText<127> DestinationFile;
  StoredText<127> ChangeTableFile;
  std::uint8_t SpareValue[2];  // low byte first
  std::uint8_t EndByte;

  std::uint16_t Spare() const {
    return static_cast<std::uint16_t>(SpareValue[0] | (SpareValue[1] << 8));
  }
  void SetSpare(std::uint16_t value) {
    SpareValue[0] = static_cast<std::uint8_t>(value & 0xFF);
    SpareValue[1] = static_cast<std::uint8_t>(value >> 8);
  }
};
static_assert(sizeof(IniRec) == 402, "the settings image is 402 bytes");

inline constexpr std::size_t kSettingsImageSize = 402;
inline constexpr std::string_view kSettingsFileName = "Tagmend.INI";

// A record of zero bytes.
IniRec ZeroSettings();

// Sets the fields a fresh installation starts with: the version tag,
// "Action1", "Overwrite (warn)", "Trial.txt", "Trialout.txt", "SiteTab.txt"
// and the spare value 432. The code bytes, the end byte and the bytes beyond
// each text's length are left as they are.
void SetDefaults(IniRec& record);

// Zeroes every byte of `record` that no field's value holds: the code bytes,
// the end byte and each text's bytes beyond its length (a length above the
// capacity is cut to it). Values stay as they are, so that equal settings
// always save as the same image.
void NormalizeSettings(IniRec& record);

// Loads the home directory's settings file into `record`; false when it is
// missing, unreadable, empty, foreign or does not decode, and `record` is
// then unchanged. Only a file that does not decode writes to the console:
// the bell, an empty line, " defaults will be set (new version)" and the
// Pause wait. A file that reads short ends the run with "INI logic #7289".
bool LoadSettings(Console& console, std::string_view home, IniRec& record);

// Writes `record` encoded, with CR LF, to the home directory's settings file
// through a SafeFileWriter, so that the file holds either the old record or
// the new one; nothing is written when no code character is free. A write
// that fails writes the bell and " Problem attempting to write .INI file",
// and the run goes on. Reads nothing from the console.
void SaveSettings(Console& console, std::string_view home,
                  const IniRec& record);

// The stored form of a 402-byte image, or nothing when no code character is
// free.
std::optional<std::string> EncodeSettings(const IniRec& image);

// Decodes a stored form into `image`; false (image unchanged) when it does
// not expand to exactly 401 bytes. The expansion stops as soon as the text
// grows beyond 401 bytes, so no stored form makes it run away.
bool DecodeSettings(std::string_view stored, IniRec& image);

// Replaces the first occurrence of `oldText` in `text` by `newText`; false
// when there is none (an empty `oldText` is never found). A `newText` no
// longer than `oldText` is put in place; a longer one is built in `scratch`
// and copied back, and without `scratch` ends the run through FatalError
// with "pgmr err 2846; 2nd nil".
bool ReplaceFirstHeap(std::string_view newText, std::string_view oldText,
                      std::string& text, std::string* scratch);

}  // namespace tagmend
