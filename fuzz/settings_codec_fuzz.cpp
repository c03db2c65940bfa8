// The settings codec over any stored form, and the settings file over any
// content. The decoder reads only the stored form it is given (an exactly
// sized copy, so that AddressSanitizer sees a read past its end) and
// changes the image only on success; a decoded image encodes to a stored
// form of at most 401 bytes, none of them zero, that decodes to the same
// image, unless every code value is taken. Loading the settings file gives
// what decoding its content without the line end gives, with the designed
// message when that fails, and a loaded record saved and loaded again comes
// back the same.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "settings/settings_file.h"

namespace tagmend::fuzz {
namespace {

constexpr std::string_view kFailedDecodeMessage =
    "\a\n defaults will be set (new version)\n\n Press Enter to continue... ";

bool SameImage(const IniRec& a, const IniRec& b) {
  return std::memcmp(&a, &b, sizeof(IniRec)) == 0;
}

IniRec Filled(unsigned char byte) {
  IniRec image;
  std::memset(&image, byte, sizeof image);
  return image;
}

// Decodes `stored` from a heap copy of exactly its size.
bool DecodeExact(std::string_view stored, IniRec& image) {
  const std::unique_ptr<char[]> copy(new char[stored.size() + 1]);
  std::memcpy(copy.get(), stored.data(), stored.size());
  return DecodeSettings(std::string_view(copy.get(), stored.size()), image);
}

// A directory of its own for the settings file, removed at the end.
struct TemporaryHome {
  TemporaryHome() {
    std::string pattern = TemporaryBase() + "/tagmend-fuzz-settings-XXXXXX";
    Require(mkdtemp(pattern.data()) != nullptr, "a temporary directory");
    path = pattern + "/";
  }
  ~TemporaryHome() { std::filesystem::remove_all(path); }
  std::string path;
};

const std::string& Home() {
  static const TemporaryHome home;
  return home.path;
}

void WriteSettingsFile(std::string_view bytes) {
  std::ofstream file(Home() + std::string(kSettingsFileName),
                     std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(file.good(), "the settings file is written");
}

// Every code value (1 to 254 but 10 and 13) occurs in image bytes 6 to 400.
bool NoFreeCode(const IniRec& image) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&image);
  bool used[256] = {};
  for (std::size_t i = 6; i <= 400; ++i) {
    used[bytes[i]] = true;
  }
  for (int value = 1; value <= 254; ++value) {
    if (value != 10 && value != 13 && !used[value]) {
      return false;
    }
  }
  return true;
}

void CheckRoundTrip(const IniRec& image) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&image);
  for (std::size_t i : {0, 1, 2, 3, 4, 5, 401}) {
    Require(bytes[i] == 0, "a decoded image has zero code bytes and end byte");
  }
  const std::optional<std::string> stored = EncodeSettings(image);
  if (!stored) {
    Require(NoFreeCode(image), "an image with a free code value is stored");
    return;
  }
  Require(stored->size() <= 401 && stored->find('\0') == std::string::npos,
          "a stored form has at most 401 bytes, none zero");
  IniRec again = Filled(0x5A);
  Require(DecodeExact(*stored, again) && SameImage(image, again),
          "a decoded image encodes to a form that decodes to it");
}

}  // namespace

void TestOneInput(std::string_view content) {
  IniRec image = Filled(0xA5);
  const bool decoded = DecodeExact(content, image);
  if (decoded) {
    CheckRoundTrip(image);
  } else {
    Require(SameImage(image, Filled(0xA5)), "a failed decode changes nothing");
  }

  // The settings file: its content without the last two bytes is decoded.
  WriteSettingsFile(content);
  std::optional<IniRec> expected;
  bool decodeFailed = false;
  if (content.size() >= 2 && content.size() <= 403) {
    const std::string_view stored = content.substr(0, content.size() - 2);
    if (stored.find("@1.0") != std::string_view::npos) {
      IniRec direct = ZeroSettings();
      if (DecodeExact(stored, direct)) {
        expected = direct;
      } else {
        decodeFailed = true;
      }
    }
  }
  EnterConsole harness;
  IniRec record = ZeroSettings();
  bool loaded = false;
  try {
    loaded = LoadSettings(harness.console, Home(), record);
  } catch (const FatalFault& fault) {
    Require(false, "loading the settings ends no run: " + fault.message);
  } catch (const ProgramEnd&) {
    Require(false, "loading the settings ends no run");
  }
  Require(loaded == expected.has_value(),
          "the settings file loads when its content decodes");
  Require(harness.out.str() == (decodeFailed ? kFailedDecodeMessage : ""),
          "only a failed decode is reported");
  if (!loaded) {
    return;
  }
  Require(SameImage(record, *expected),
          "the file loads as its content decodes");

  SaveSettings(harness.console, Home(), record);
  IniRec reloaded = ZeroSettings();
  const std::optional<std::string> stored = EncodeSettings(record);
  if (stored && stored->find("@1.0") != std::string::npos) {
    Require(LoadSettings(harness.console, Home(), reloaded) &&
                SameImage(record, reloaded),
            "a loaded record saved and loaded again comes back the same");
  }
}

}  // namespace tagmend::fuzz
