/*
 * Tests how an IniRec is packed into the file Tagmend.INI and read back. EncodeSettings puts six
 * code characters in front of a body whose runs of zero bytes are replaced by those codes, and
 * DecodeSettings accepts such a form when it expands to exactly 401 bytes. SaveSettings and
 * LoadSettings add the file handling and the console messages, which a ConsoleHarness captures. An
 * empty directory argument means the working directory; other directories are passed with their
 * trailing slash. Records are compared as raw memory, so both sides must have zeroes beyond their
 * texts. Seeded random tests then probe the same functions with valid, slightly damaged and
 * arbitrary forms.
 */
#include "settings/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <string>

#include "test_support.h"

namespace tagmend {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleHarness;
using testing::ExitCodeOf;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::RunInChild;
using testing::RunOnSmallFileSystem;
using testing::RunUnprivileged;
using testing::ScopedTempDir;
using testing::Visible;
using testing::WriteFile;

// The body uses the values 1 (output option) and 4, 9, 11 and 12 (text lengths), so the six codes
// at the front are the lowest others: 2, 3, 5, 6, 7 and 8. Here 0x02 stands for one zero byte and
// 0x08 for two, so 0x08 0x02 after "@1.0" covers the two unused version characters and a zero
// Action. The five codes after Trialout.txt stand for 127 - 12 = 115 zeroes. Other tests edit this
// string by offset, so a change here shifts their cases too.
const std::string kDefaultFile(
    "\x02\x03\x05\x06\x07\x08"
    "\x04@1.0\x08\x02"
    "\x01"
    "\x09Trial.txt\x05\x05\x05\x06\x06\x08\x02"
    "\x0CTrialout.txt\x05\x05\x05\x06\x06"
    "\x0BSiteTab.txt\x05\x05\x05\x06\x06\x02"
    "\xB0\x01"
    "\r\n",
    71);

// Printed when a file has the version tag and an acceptable size but does not decode. It ends in a
// prompt, so a test that expects it must also decide what the harness supplies as input.
const char kNewVersionMessage[] =
    "\a\n defaults will be set (new version)\n\n Press Enter to continue... ";

// Starting from ZeroSettings leaves the bytes that SetDefaults does not write at zero, which the
// memory comparisons depend on.
IniRec DefaultRecord() {
  IniRec record = ZeroSettings();
  SetDefaults(record);
  return record;
}

// Compares unused text tails and reserved bytes as well as the fields, so two records with equal
// texts still differ if one has leftovers behind a text.
bool SameImage(const IniRec& a, const IniRec& b) {
  return std::memcmp(&a, &b, sizeof(IniRec)) == 0;
}

// A normalised record whose three names hold `bytes` in turn.
IniRec RecordWithNames(const std::string& bytes) {
  // A name holds at most 127 bytes, so the input is cut at 127 and 254. For example, 250 bytes
  // give names of 127, 123 and 0 bytes. The size checks are needed because substr throws when its
  // start lies past the end.
  IniRec record = DefaultRecord();
  record.SourceFile.Set(bytes.substr(0, 127));
  record.DestinationFile.Set(bytes.size() > 127 ? bytes.substr(127, 127) : "");
  record.ChangeTableFile.Set(bytes.size() > 254 ? bytes.substr(254, 127) : "");
  NormalizeSettings(record);
  return record;
}

// Every byte value from 1 to 254 but 10, 13 and those in `except`, then
// `extra`.
std::string ValuesExcept(std::string_view except, std::string_view extra) {
  // Putting these bytes into the names makes them occupied in the body, which leaves just the
  // values in `except` free to serve as codes.
  std::string bytes;
  for (int value = 1; value <= 254; ++value) {
    if (value != 10 && value != 13 &&
        except.find(static_cast<char>(value)) == std::string_view::npos) {
      bytes += static_cast<char>(value);
    }
  }
  bytes += extra;
  return bytes;
}

TEST(SaveSettings, DefaultRecordIsTheKnown71Bytes) {
  ScopedTempDir dir;
  // The count of one directory entry below also shows that the temporary file is gone after a
  // successful save.
  IniRec record = DefaultRecord();
  NormalizeSettings(record);
  ConsoleHarness h;
  SaveSettings(h.console, "", record);
  EXPECT_EQ(Visible(kDefaultFile), Visible(ReadFile("Tagmend.INI")));
  EXPECT_EQ("", h.Output());
  // Written through a file beside it that does not stay.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()),
                             fs::directory_iterator()));
}

TEST(LoadSettings, DefaultFileGivesTheDefaultRecord) {
  ScopedTempDir dir;
  // Uses a subdirectory, so the test fails if the directory argument is ignored in favour of the
  // working directory.
  fs::create_directory("home");
  WriteFile("home/Tagmend.INI", kDefaultFile);
  IniRec record = ZeroSettings();
  ConsoleHarness h;
  ASSERT_TRUE(LoadSettings(h.console, (dir.path() / "home/").string(), record));
  EXPECT_TRUE(SameImage(DefaultRecord(), record));
  EXPECT_EQ(4, record.Version.length);
  EXPECT_EQ("", h.Output());
}

TEST(SaveSettings, RecordsRoundTripThroughTheFile) {
  struct Case {
    const char* label;
    IniRec record;
  };
  // Normalises after the change because the loaded record has zeroes behind its texts; without it
  // the memory comparison could fail on leftovers from a longer default name.
  auto with = [](auto change) {
    IniRec record = DefaultRecord();
    change(record);
    NormalizeSettings(record);
    return record;
  };
  const Case cases[] = {
      {"names of 10 and 13 characters", with([](IniRec& r) {
         // The length bytes of these names are 10 and 13, the same values as the line end. They
         // appear inside the body, so the loader must not stop at the first one it meets.
         r.SourceFile.Set("Games1.pgn");
         r.DestinationFile.Set("Output123.pgn");
         r.ChangeTableFile.Set("");
       })},
      {"full names with high bytes", with([](IniRec& r) {
         // Names of exactly 127 bytes leave no zero run between one text and the next length byte.
         r.SourceFile.Set(std::string(127, '\xE9'));
         r.DestinationFile.Set("/data/" + std::string(121, 'x'));
         r.ChangeTableFile.Set(std::string(127, '\xFF'));
       })},
      {"names cut before a character that runs past 127 bytes",
       with([](IniRec& r) {
         // 126 bytes plus a two-byte UTF-8 character would make 128, so the whole character is
         // dropped rather than split.
         r.SourceFile.Set(std::string(126, 'x') + "\xC3\xB3");
         EXPECT_EQ(std::string(126, 'x'), r.SourceFile.view());
         // Here 125 + 2 = 127, so the first two-byte character still fits and just the second is
         // dropped.
         r.DestinationFile.Set(std::string(125, 'x') + "\xC3\xB3\xC3\xB3");
         EXPECT_EQ(std::string(125, 'x') + "\xC3\xB3",
                   r.DestinationFile.view());
         // 0xE9 followed by another 0xE9 is not a valid UTF-8 sequence, so the bytes count singly
         // and the cut falls at exactly 127.
         r.ChangeTableFile.Set(std::string(126, 'x') + "\xE9\xE9");
         EXPECT_EQ(std::string(126, 'x') + "\xE9", r.ChangeTableFile.view());
       })},
      {"other fields", with([](IniRec& r) {
         // Six characters fill the version text completely. The spare value 0xFFFF puts two bytes
         // of 255 into the body.
         r.Version.Set("@1.0ab");
         r.Action = 7;
         r.OutputOption = 200;
         r.SetSpare(0xFFFF);
       })},
      {"two free code values and a 255 in the body",
       RecordWithNames(ValuesExcept("\x64\xC8", "\xFF\xFF"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    ConsoleHarness h;
    SaveSettings(h.console, "", c.record);
    IniRec loaded = ZeroSettings();
    EXPECT_TRUE(LoadSettings(h.console, "", loaded));
    EXPECT_TRUE(SameImage(c.record, loaded));
    EXPECT_EQ("", h.Output());
  }
}

TEST(EncodeSettings, CodesAreTheLowestUnusedValuesBut10And13) {
  IniRec record = DefaultRecord();
  // The names use 1 to 9, and the lengths of the other two names, 11 and 12, are taken as well.
  // With 10 and 13 barred, the first free value is 14, which gives the codes 0x0E to 0x13.
  record.SourceFile.Set("\x01\x02\x03\x04\x05\x06\x07\x08\x09");
  NormalizeSettings(record);
  const std::optional<std::string> stored = EncodeSettings(record);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ("\x0E\x0F\x10\x11\x12\x13", stored->substr(0, 6));
}

TEST(EncodeSettings, FewFreeValuesLeaveCodePositionsAt255) {
  // Just 100 and 200 stay free. They take the first two code positions and the other four hold
  // 255, so zero runs must be written with two codes alone.
  const IniRec record = RecordWithNames(ValuesExcept("\x64\xC8", ""));
  const std::optional<std::string> stored = EncodeSettings(record);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ("\x64\xC8\xFF\xFF\xFF\xFF", stored->substr(0, 6));
  EXPECT_EQ(std::string::npos, stored->find('\0'));
  IniRec decoded = ZeroSettings();
  ASSERT_TRUE(DecodeSettings(*stored, decoded));
  EXPECT_TRUE(SameImage(record, decoded));
}

TEST(SaveSettings, NoFreeCodeValueWritesNothing) {
  ScopedTempDir dir;
  // The names use up the 252 values from 1 to 254 without 10 and 13, so no code is left for even
  // one zero byte and encoding gives no result. SaveSettings then leaves the existing file as it
  // was and prints nothing.
  const IniRec record = RecordWithNames(ValuesExcept("", ""));
  EXPECT_FALSE(EncodeSettings(record).has_value());
  WriteFile("Tagmend.INI", kDefaultFile);
  ConsoleHarness h;
  SaveSettings(h.console, "", record);
  EXPECT_EQ(kDefaultFile, ReadFile("Tagmend.INI"));
  EXPECT_EQ("", h.Output());
}

TEST(SaveSettings, FailureIsReportedWithoutPause) {
  ScopedTempDir dir;
  ConsoleHarness h;
  // The message ends in a line end, not a prompt: a failed save lets the program go on. The
  // missing directory must not be created as a side effect.
  SaveSettings(h.console, (dir.path() / "missing/").string(), DefaultRecord());
  EXPECT_EQ("\a Problem attempting to write .INI file\n", h.Output());
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(LoadSettings, UnusableFilesGiveFalseAsDesigned) {
  std::string noTag = kDefaultFile;
  // Offsets 0 to 5 hold the codes, 6 the version length and 7 to 10 the tag, so offset 8 is the
  // digit after "@".
  noTag[8] = '2';  // "@1.0" becomes "@2.0"
  std::string short400 = kDefaultFile;
  // Offset 12 is the 0x02 that stands for one zero. Removing it expands the form to 400 bytes, and
  // inserting another one gives 402; both miss the required 401 by one.
  short400.erase(12, 1);  // one zero byte fewer after the version
  std::string long402 = kDefaultFile;
  long402.insert(12, "\x02");
  // Both runaway forms keep the first 11 bytes, so the tag is found, and are short enough as
  // files. The second has 11 + 380 + 2 = 393 bytes but its body alone expands to 760, so the
  // decoder has to watch its output size and not just its input.
  const std::string runaway =
      kDefaultFile.substr(0, 11) + std::string(300, '\x03') + "\r\n";
  const std::string runawaySmall =
      kDefaultFile.substr(0, 11) + std::string(380, '\x08') + "\r\n";
  // The tag is present in this megabyte, yet the file is refused without a message, because size
  // is decided before the tag counts.
  std::string huge(1 << 20, 'x');
  huge.replace(100, 4, "@1.0");
  const struct {
    const char* label;
    std::string file;
    // True where the user is told that defaults will be set. Files without the tag, and files over
    // 403 bytes, are refused silently.
    bool message;
  } cases[] = {
      {"empty", "", false},
      {"one byte", "@", false},
      {"line end only", "\r\n", false},
      {"no version tag", noTag, false},
      {"expands to 400 bytes", short400, true},
      {"expands to 402 bytes", long402, true},
      {"runaway 256-byte codes", runaway, true},
      {"runaway 2-byte codes", runawaySmall, true},
      {"shorter than the codes", "@1.0\r\n", true},
      {"403 bytes", kDefaultFile.substr(0, 69) + std::string(332, 'a') + "\r\n",
       true},
      {"404 bytes", kDefaultFile.substr(0, 69) + std::string(333, 'a') + "\r\n",
       false},
      {"huge", huge, false},
      {"stray NUL", std::string("\x02\x03\x05\x06\x07\x08@1.0\0", 11) + "\r\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    WriteFile("Tagmend.INI", c.file);
    IniRec record = ZeroSettings();
    // Supplies the Enter that the prompt waits for; without it the load would end the program.
    ConsoleHarness h("\n");
    EXPECT_FALSE(LoadSettings(h.console, "", record));
    // A refused file must leave the caller's record untouched, with no partly decoded fields.
    EXPECT_TRUE(SameImage(ZeroSettings(), record));
    EXPECT_EQ(c.message ? kNewVersionMessage : "", h.Output());
  }
}

TEST(LoadSettings, MissingFileOrDirectoryGivesFalseSilently) {
  ScopedTempDir dir;
  IniRec record = ZeroSettings();
  ConsoleHarness h;
  EXPECT_FALSE(LoadSettings(h.console, "", record));
  // Opening a directory for reading can succeed on POSIX systems while reading from it fails, so
  // this is a separate path from the missing file.
  fs::create_directory("Tagmend.INI");
  EXPECT_FALSE(LoadSettings(h.console, "", record));
  EXPECT_EQ("", h.Output());
}

// A record other than the default, so that a save changes the file.
IniRec ChangedRecord() {
  IniRec record = DefaultRecord();
  record.OutputOption = 0;
  NormalizeSettings(record);
  return record;
}

constexpr char kSaveProblem[] = "\a Problem attempting to write .INI file\n";

TEST(SaveSettings, ReadOnlyFileIsReportedAndKept) {
  // Root passes permission checks regardless of the mode bits, so the test needs an ordinary user.
  RunUnprivileged([] {
    ScopedTempDir dir;
    WriteFile("Tagmend.INI", kDefaultFile);
    // The directory stays writable, so renaming a new file over this one would succeed. The save
    // must respect the file's own mode instead.
    fs::permissions("Tagmend.INI", fs::perms::owner_read);
    ConsoleHarness h;
    SaveSettings(h.console, "", ChangedRecord());
    EXPECT_EQ(kSaveProblem, h.Output());
    fs::permissions("Tagmend.INI", fs::perms::owner_all);
    EXPECT_EQ(kDefaultFile, ReadFile("Tagmend.INI"));
  });
}

TEST(SaveSettings, UnwritableDirectoryRewritesAWritableFile) {
  RunUnprivileged([] {
    ScopedTempDir dir;
    fs::create_directory("locked");
    WriteFile("locked/Tagmend.INI", kDefaultFile);
    fs::create_directory("empty");
    // Without write permission on a directory no file can be created beside the old one. The save
    // then has to write into the existing file itself.
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions("empty", fs::perms::owner_read | fs::perms::owner_exec);
    ConsoleHarness h;
    SaveSettings(h.console, (dir.path() / "locked/").string(), ChangedRecord());
    // An empty output here means that the message checked after the second save comes from the
    // "empty" directory alone.
    EXPECT_EQ("", h.Output());
    IniRec loaded = ZeroSettings();
    EXPECT_TRUE(
        LoadSettings(h.console, (dir.path() / "locked/").string(), loaded));
    EXPECT_EQ(0, loaded.OutputOption);
    // Where there is no file to rewrite, none can be made.
    SaveSettings(h.console, (dir.path() / "empty/").string(), ChangedRecord());
    EXPECT_EQ(kSaveProblem, h.Output());
    // Nothing inside the directories could be deleted by this user until write permission is back.
    fs::permissions("locked", fs::perms::owner_all);
    fs::permissions("empty", fs::perms::owner_all);
    EXPECT_EQ(1u, static_cast<std::size_t>(
                      std::distance(fs::directory_iterator("locked"), {})));
    EXPECT_TRUE(fs::is_empty("empty"));
  });
}

TEST(SaveSettings, SizeLimitIsReportedAndTheOldFileKept) {
  // A second hard link makes replacement by rename different from writing in place, because a
  // rename would part the two names. The old content must survive a failed save in both
  // situations.
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked);
    ScopedTempDir dir;
    WriteFile("Tagmend.INI", kDefaultFile);
    if (linked) {
      fs::create_hard_link("Tagmend.INI", "other.INI");
    }
    ConsoleHarness h;
    {
      // The limit of 20 bytes is below the size of any complete settings file here, so the write
      // fails partway. The inner block ends the limit before the results are checked.
      FileSizeLimit limit(20);
      SaveSettings(h.console, "", ChangedRecord());
    }
    EXPECT_EQ(kSaveProblem, h.Output());
    EXPECT_EQ(kDefaultFile, ReadFile("Tagmend.INI"));
    // The expected count is Tagmend.INI plus the link, if there is one, so a leftover temporary
    // file would fail the test.
    EXPECT_EQ(linked ? 2u : 1u, static_cast<std::size_t>(std::distance(
                                    fs::directory_iterator("."), {})));
  }
}

TEST(SaveSettings, FullFileSystemIsReportedAndTheOldFileKept) {
  RunOnSmallFileSystem(64 << 10, [] {
    WriteFile("Tagmend.INI", kDefaultFile);
    // Fill the file system to its last byte.
    {
      std::ofstream filler("filler", std::ios::binary);
      const std::string block(4096, 'f');
      // The stream turns false on the first failed write, which ends the loop when no space is
      // left.
      while (filler.write(block.data(), block.size())) {
      }
    }
    ConsoleHarness h;
    SaveSettings(h.console, "", ChangedRecord());
    EXPECT_EQ(kSaveProblem, h.Output());
    EXPECT_EQ(kDefaultFile, ReadFile("Tagmend.INI"));
    // The two entries are Tagmend.INI and the filler.
    EXPECT_EQ(2u, static_cast<std::size_t>(
                      std::distance(fs::directory_iterator("."), {})));
  });
}

TEST(SaveSettings, RootKeepsTheOwnerOfTheSettingsFile) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can keep another user's ownership";
  }
  ScopedTempDir dir;
  WriteFile("Tagmend.INI", kDefaultFile);
  // A new file made by root would belong to root, so a save that replaces the file has to carry
  // over owner, group and mode. Otherwise the user could lose access to their own settings.
  ASSERT_EQ(0, ::chown("Tagmend.INI", 65534, 65534));
  ASSERT_EQ(0, ::chmod("Tagmend.INI", 0600));
  ConsoleHarness h;
  SaveSettings(h.console, "", ChangedRecord());
  EXPECT_EQ("", h.Output());
  struct stat info {};
  ASSERT_EQ(0, ::stat("Tagmend.INI", &info));
  EXPECT_EQ(65534u, info.st_uid);
  EXPECT_EQ(65534u, info.st_gid);
  // The mask drops the file type bits, which st_mode holds next to the permissions.
  EXPECT_EQ(0600u, info.st_mode & 07777);
  // Shows that the save really took place; an untouched file would pass the ownership checks too.
  EXPECT_NE(kDefaultFile, ReadFile("Tagmend.INI"));
}

TEST(SaveSettings, PipeOfThatNameIsReportedWithoutWaiting) {
  // Opening a pipe for writing normally blocks until a reader appears, and none does here. Running
  // in a child keeps such a hang out of the main test process.
  RunInChild(
      [] {
        ScopedTempDir dir;
        ASSERT_EQ(0, ::mkfifo("Tagmend.INI", 0600));
        ConsoleHarness h;
        SaveSettings(h.console, "", ChangedRecord());
        EXPECT_EQ(kSaveProblem, h.Output());
        // The pipe must not be replaced by a regular file either.
        EXPECT_TRUE(fs::is_fifo("Tagmend.INI"));
      },
      10);
}

TEST(LoadSettings, PipeOfThatNameIsLikeAMissingFile) {
  ScopedTempDir dir;
  ASSERT_EQ(0, ::mkfifo("Tagmend.INI", 0600));
  IniRec record = ZeroSettings();
  ConsoleHarness h;
  // The load runs in its own thread so that the test can notice a blocked open. A future from
  // std::async also waits in its destructor, so leaving the test without releasing the thread
  // would hang as well.
  std::future<bool> loaded = std::async(
      std::launch::async, [&] { return LoadSettings(h.console, "", record); });
  if (loaded.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Release the waiting open, so that the test ends.
    const int writer = ::open("Tagmend.INI", O_WRONLY | O_NONBLOCK);
    loaded.wait();
    ::close(writer);
    FAIL() << "LoadSettings waited for a writer";
  }
  EXPECT_FALSE(loaded.get());
  EXPECT_EQ("", h.Output());
}

TEST(LoadSettings, EndOfInputAtThePauseEndsTheProgram) {
  ScopedTempDir dir;
  std::string long402 = kDefaultFile;
  long402.insert(12, "\x02");
  WriteFile("Tagmend.INI", long402);
  IniRec record = ZeroSettings();
  // With no input at all, the pause after the message meets the end of input and the program exits
  // with code 3 instead of returning false.
  ConsoleHarness h("");
  EXPECT_EQ(3, ExitCodeOf(h, [&] { LoadSettings(h.console, "", record); }));
  EXPECT_EQ(kNewVersionMessage, h.Output());
}

TEST(NormalizeSettings, ZeroesEverythingBeyondTheTexts) {
  IniRec messy = ZeroSettings();
  // Fills the record with a visible non-zero byte, so that anything NormalizeSettings fails to
  // clear shows up in the comparison.
  std::memset(&messy, 'z', sizeof messy);
  messy.Version.length = 4;
  messy.Action = 1;
  messy.OutputOption = 3;
  messy.SourceFile.length = 5;
  messy.DestinationFile.length = 0;
  messy.ChangeTableFile.length = 200;  // damaged: beyond the capacity
  // Set after the fill because the spare value is kept as it is, not cleared.
  messy.SetSpare(432);
  NormalizeSettings(messy);

  IniRec expected = ZeroSettings();
  expected.Version.Set("zzzz");
  expected.Action = 1;
  expected.OutputOption = 3;
  expected.SourceFile.Set("zzzzz");
  // A length of 200 is reduced to the capacity of 127 and the text is kept, not emptied.
  expected.ChangeTableFile.Set(std::string(127, 'z'));
  expected.SetSpare(432);
  EXPECT_TRUE(SameImage(expected, messy));
}

// A normalised record of random fields. Small alphabets for the names leave
// free code values; wide ones use up nearly all of them.
IniRec RandomRecord(std::mt19937& random) {
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<std::size_t> length(0, 127);
  std::uniform_int_distribution<int> widths(0, 39);
  const int pick = widths(random);
  // One record in 40 draws its letters from 1 to 254; the others use alphabets of 2 to 40 values.
  // Zero is never a letter, so zero bytes come from the padding and the numeric fields.
  const int width = pick == 0 ? 254 : pick + 1;
  std::uniform_int_distribution<int> letter(1, width);
  auto name = [&] {
    std::string text(length(random), '\0');
    for (char& ch : text) {
      ch = static_cast<char>(letter(random));
    }
    return text;
  };
  IniRec record = ZeroSettings();
  record.Version.Set(name().substr(0, 6));
  record.Action = static_cast<std::uint8_t>(anyByte(random));
  record.OutputOption = static_cast<std::uint8_t>(anyByte(random));
  record.SourceFile.Set(name());
  record.DestinationFile.Set(name());
  record.ChangeTableFile.Set(name());
  record.SetSpare(
      static_cast<std::uint16_t>(anyByte(random) << 8 | anyByte(random)));
  NormalizeSettings(record);
  return record;
}

// A stored form to feed the decoder: half of them a real encoding with a few
// bytes changed, inserted or removed (often still decodable, or just one
// byte off), the others random bytes that favour the head's code characters
// (often running away far past 401 bytes).
std::string RandomStoredForm(std::mt19937& random) {
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<int> choice(0, 9);
  std::string stored;
  if (choice(random) < 5) {
    // A record without enough free values has no encoding. It gives an empty form here, which the
    // edit loop then skips.
    stored = EncodeSettings(RandomRecord(random)).value_or("");
    for (int edits = choice(random) % 4; edits > 0 && !stored.empty();
         --edits) {
      // Rebuilt for each edit because inserting and erasing change the size. The remainder by 6 in
      // the next step cannot exceed the position itself, so it stays in range even for forms
      // shorter than six bytes.
      std::uniform_int_distribution<std::size_t> at(0, stored.size() - 1);
      const char byte = choice(random) < 5 ? stored[at(random) % 6]
                                           : static_cast<char>(anyByte(random));
      switch (choice(random) % 3) {
        case 0:
          stored[at(random)] = byte;
          break;
        case 1:
          stored.insert(at(random), 1, byte);
          break;
        default:
          stored.erase(at(random), 1);
      }
    }
    return stored;
  }
  std::uniform_int_distribution<std::size_t> size(0, 520);
  stored.assign(size(random), '\0');
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const int pick = choice(random);
    // The first six bytes are random and act as the codes. After them, about half the bytes repeat
    // one of the first five, so long zero runs are frequent.
    stored[i] = i >= 6 && pick < 5 ? stored[static_cast<std::size_t>(pick)]
                                   : static_cast<char>(anyByte(random));
  }
  // Offset 7 is where an encoded record has its tag, after six codes and the version length.
  // Eleven bytes are the least that can hold it there.
  if (stored.size() >= 11 && choice(random) < 7) {
    stored.replace(7, 4, "@1.0");
  }
  return stored;
}

TEST(DecodeSettings, RandomStoredFormsStayInsideTheImage) {
  std::mt19937 random(20240611);
  std::size_t decoded = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string stored = RandomStoredForm(random);
    IniRec image;
    // The 'z' fill makes both results visible: success must overwrite the reserved bytes with
    // zeroes, and failure must leave the whole image as it was.
    std::memset(&image, 'z', sizeof image);
    const IniRec before = image;
    if (DecodeSettings(stored, image)) {
      ++decoded;
      const auto* bytes = reinterpret_cast<const unsigned char*>(&image);
      // Positions 0 to 5 hold the codes in the stored form, and 401 lies just past the 401
      // expanded bytes. None of them is settings data, so the decoder has to clear them itself.
      for (std::size_t i : {0, 1, 2, 3, 4, 5, 401}) {
        ASSERT_EQ(0, bytes[i]) << "round " << round << ", byte " << i;
      }
    } else {
      ASSERT_TRUE(SameImage(before, image)) << "round " << round;
    }
  }
  // The mix reaches both outcomes often.
  EXPECT_LT(2000u, decoded);
  EXPECT_GT(18000u, decoded);
}

TEST(EncodeSettings, RandomRecordsRoundTrip) {
  std::mt19937 random(7289);
  std::size_t stored = 0;
  for (int round = 0; round < 3000; ++round) {
    const IniRec record = RandomRecord(random);
    const std::optional<std::string> form = EncodeSettings(record);
    // Having no encoding is a valid result for a record that uses up the code values. The count
    // after the loop makes sure that this stays the exception.
    if (!form) {
      continue;
    }
    ++stored;
    // A stored form is never longer than its expansion, since a code replaces at least one zero
    // byte. This keeps each saved file within the size that the loader accepts.
    ASSERT_GE(401u, form->size()) << "round " << round;
    ASSERT_EQ(std::string::npos, form->find('\0')) << "round " << round;
    IniRec decoded = ZeroSettings();
    ASSERT_TRUE(DecodeSettings(*form, decoded)) << "round " << round;
    ASSERT_TRUE(SameImage(record, decoded)) << "round " << round;
  }
  EXPECT_LT(2000u, stored);
}

TEST(LoadSettings, RandomFilesEndInADesignedOutcome) {
  std::mt19937 random(402);
  std::uniform_int_distribution<int> extra(0, 3);
  ScopedTempDir dir;
  for (int round = 0; round < 3000; ++round) {
    std::string file = RandomStoredForm(random);
    // Three files in four get the usual line end; the rest check that its absence is handled too.
    if (extra(random) != 0) {
      file += "\r\n";
    }
    WriteFile("Tagmend.INI", file);
    IniRec record = ZeroSettings();
    ConsoleHarness h("\n");
    const bool loaded = LoadSettings(h.console, "", record);
    const std::string output = h.Output();
    ASSERT_TRUE(output.empty() || output == kNewVersionMessage)
        << "round " << round;
    if (!loaded) {
      ASSERT_TRUE(SameImage(ZeroSettings(), record)) << "round " << round;
    } else {
      ASSERT_EQ("", output) << "round " << round;
    }
  }
}

TEST(ReplaceFirstHeap, ReplacesTheFirstOccurrence) {
  const struct {
    const char* newText;
    const char* oldText;
    const char* text;
    bool replaced;
    const char* result;
  } cases[] = {
      {"x", "aa", "baaaa", true, "bxaa"}, {"xyz", "a", "bab", true, "bxyzb"},
      {"", "a", "bab", true, "bb"},       {"x", "c", "bab", false, "bab"},
      {"x", "", "bab", false, "bab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + std::string(" ") + c.oldText);
    std::string text = c.text;
    std::string scratch;
    EXPECT_EQ(c.replaced,
              ReplaceFirstHeap(c.newText, c.oldText, text, &scratch));
    EXPECT_EQ(c.result, text);
  }
}

TEST(ReplaceFirstHeap, LongerTextWithoutScratchIsFatal) {
  // The fatal error also waits for Enter before it halts, so the harness supplies one. Replacing
  // "a" by "xy" makes the text longer, which is the case that needs the scratch string.
  ConsoleHarness h("\n");
  std::string text = "bab";
  EXPECT_EQ(231,
            ExitCodeOf(h, [&] { ReplaceFirstHeap("xy", "a", text, nullptr); }));
  EXPECT_EQ(
      "\nTerminating Error: pgmr err 2846; 2nd nil\nPress Enter to Halt...",
      h.Output());
}

}  // namespace
}  // namespace tagmend
