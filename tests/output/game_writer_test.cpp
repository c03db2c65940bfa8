/*
 * Runs OpenDestination and WriteGames on real files and compares the console text, the bytes left
 * in the destination and often the number of directory entries, which shows whether a working file
 * was left behind. A test loads a console with typed input, opens a destination by name and
 * option, passes the returned file to WriteGames and reads the result back. A null file means that
 * the opening was cancelled or reported as failed. Options 0 and 2 overwrite and append without a
 * question, while 1 and 3 ask about an existing regular file. Failures are brought about with
 * permissions, links, size limits and a small file system.
 */
#include "output/game_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

const char kGame1[] = "[Event \"One\"]\r\n\r\n1. e4 1-0\r\n";
const char kGame2[] = "[Event \"Two\"]\r\n\r\n1. d4 0-1\r\n";
// One CR LF comes first and one more follows each game. As the games here end their own last line,
// an empty line stands after each of them.
const std::string kOutput =
    std::string("\r\n") + kGame1 + "\r\n" + kGame2 + "\r\n";
const char kOld[] = "old content\r\n";

// Expects the directory and the name joined, as the question shows both; the report of a failed
// opening shows the name alone.
std::string Question(const std::string& fullName) {
  return "\n The file " + fullName +
         " already exists\n\n Enter option...\n\n   a - append (default)\n"
         "   o - overwrite\n   c - cancel\n > ";
}

GameTable TwoGames() {
  GameTable games;
  games.AddGame(kGame1);
  games.AddGame(kGame2);
  return games;
}

std::size_t EntriesIn(const fs::path& directory) {
  return static_cast<std::size_t>(std::distance(
      fs::directory_iterator(directory), fs::directory_iterator()));
}

TEST(OpenDestination, EachAnswerAndOutputOption) {
  const struct {
    const char* label;
    bool exists;
    std::uint8_t option;
    // The first character of the reply decides in these rows: o or O overwrites, a or an empty
    // line appends, and x, c or a leading blank cancels.
    const char* typed;
    bool asked;
    const char* word;  // null: cancelled
    std::string content;
  } cases[] = {
      {"new file", false, 1, "", false, "written", kOutput},
      {"new file, no warning", false, 2, "", false, "written", kOutput},
      {"empty reply appends", true, 1, "\n", true, "appended", kOld + kOutput},
      {"a appends", true, 3, "a\n", true, "appended", kOld + kOutput},
      {"o overwrites", true, 1, "o\n", true, "written", kOutput},
      {"O overwrites", true, 3, "O\n", true, "written", kOutput},
      {"overwrite, cut to 9", true, 1, "overwrite-all\n", true, "written",
       kOutput},
      {"x cancels", true, 1, "x\n", true, nullptr, kOld},
      {"c cancels", true, 3, "c\n", true, nullptr, kOld},
      {"a leading blank cancels", true, 1, " a\n", true, nullptr, kOld},
      {"overwrite (no warning)", true, 0, "", false, "written", kOutput},
      {"append (no warning)", true, 2, "", false, "appended", kOld + kOutput},
      {"damaged option asks", true, 9, "o\n", true, "written", kOutput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    // Joining an empty path adds the closing separator, so that home + name is a full path.
    // WriteFile and ReadFile get the bare name, so the test relies on the temporary directory
    // being the current one.
    const std::string home = (dir.path() / "").string();
    if (c.exists) {
      WriteFile("Trialout.txt", kOld);
    }
    ConsoleHarness h(c.typed);
    OpenedDestination opened =
        OpenDestination(h.console, home, "Trialout.txt", c.option);
    EXPECT_EQ(c.asked ? Question(home + "Trialout.txt") : "", h.Output());
    if (c.word == nullptr) {
      EXPECT_EQ(nullptr, opened.file);
    } else {
      ASSERT_NE(nullptr, opened.file);
      EXPECT_EQ(c.word, opened.outputWord);
      EXPECT_TRUE(WriteGames(h.console, *opened.file, TwoGames()));
      opened.file.reset();
    }
    EXPECT_EQ(Visible(c.content), Visible(ReadFile("Trialout.txt")));
    // Holds for the cancelled rows too: neither a second name nor a working file may remain.
    EXPECT_EQ(1u, EntriesIn(dir.path()));
  }
}

// An empty reply line chooses append, but the end of the input chooses nothing: the program ends
// with code 3 and the file keeps its bytes.
TEST(AskExistingFile, EndOfInputEndsTheProgram) {
  ScopedTempDir dir;
  WriteFile("out.pgn", kOld);
  ConsoleHarness h("");
  EXPECT_EQ(
      3, ExitCodeOf(h, [&] { OpenDestination(h.console, "", "out.pgn", 1); }));
  EXPECT_EQ(Question("out.pgn"), h.Output());
  EXPECT_EQ(kOld, ReadFile("out.pgn"));
}

TEST(OpenDestination, MissingDirectoryIsReported) {
  ScopedTempDir dir;
  // The newline answers the pause after the report; without it the pause would meet the end of the
  // input.
  ConsoleHarness h("\n");
  OpenedDestination opened = OpenDestination(
      h.console, (dir.path() / "").string(), "missing/out.pgn", 1);
  EXPECT_EQ(nullptr, opened.file);
  EXPECT_EQ(
      "\a\nIOError while trying to open missing/out.pgn\n\n Press Enter to "
      "continue... ",
      h.Output());
  EXPECT_EQ(0u, EntriesIn(dir.path()));
}

TEST(OpenDestination, DirectoryOrEmptyNameIsReported) {
  ScopedTempDir dir;
  fs::create_directory("folder");
  for (const char* name : {"folder", "folder/", ""}) {
    SCOPED_TRACE(name);
    ConsoleHarness h("\n");
    OpenedDestination opened = OpenDestination(h.console, "", name, 0);
    EXPECT_EQ(nullptr, opened.file);
    EXPECT_EQ(std::string("\a\nIOError while trying to open ") + name +
                  "\n\n Press Enter to continue... ",
              h.Output());
  }
  // Both levels are counted, since a stray file could land beside the folder or inside it.
  EXPECT_EQ(1u, EntriesIn(dir.path()));
  EXPECT_EQ(0u, EntriesIn(dir.path() / "folder"));
}

// The system would write the file named by the part before the zero byte:
// a destination "Trial.txt" followed by a zero byte wrote over the source
// (found by fuzzing a whole run).
TEST(OpenDestination, NameWithAZeroByteIsReportedAndNothingWritten) {
  ScopedTempDir dir;
  WriteFile("Trial.txt", kOld);
  // The length is given because a plain literal would end at the zero byte: nine characters, the
  // zero and the x make 11.
  const std::string name("Trial.txt\0x", 11);
  // Options 1 and 3 would ask about an existing Trial.txt, yet no question is expected, so the
  // name has to be refused before the file system is asked about it.
  for (std::uint8_t option = 0; option <= 3; ++option) {
    SCOPED_TRACE(static_cast<int>(option));
    ConsoleHarness h("\n");
    OpenedDestination opened = OpenDestination(h.console, "", name, option);
    EXPECT_EQ(nullptr, opened.file);
    EXPECT_EQ("\a\nIOError while trying to open " + name +
                  "\n\n Press Enter to continue... ",
              h.Output());
  }
  EXPECT_EQ(1u, EntriesIn(dir.path()));
  EXPECT_EQ(kOld, ReadFile("Trial.txt"));
}

TEST(OpenDestination, UnfinishedDestinationIsDiscarded) {
  ScopedTempDir dir;
  WriteFile("old.pgn", kOld);
  ConsoleHarness h;
  for (std::uint8_t option : {0, 2}) {
    // The result is dropped, so the destination is destroyed at the end of the statement with
    // nothing written. The old file must keep its content, and new.pgn must not appear.
    OpenDestination(h.console, "", "old.pgn", option);
    OpenDestination(h.console, "", "new.pgn", option);
  }
  EXPECT_EQ(kOld, ReadFile("old.pgn"));
  EXPECT_EQ(1u, EntriesIn(dir.path()));
}

TEST(OpenDestination, OverwriteKeepsPermissionsAndLinks) {
  ScopedTempDir dir;
  fs::create_directory("data");
  WriteFile("data/real.pgn", kOld);
  // This is mode 0640. A new file made with 0666 under the common umask of 022 would get 0644, so
  // a mode that was not carried over shows.
  const fs::perms perms =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions("data/real.pgn", perms);
  fs::create_symlink("data/real.pgn", "link.pgn");
  ConsoleHarness h;
  OpenedDestination opened = OpenDestination(h.console, "", "link.pgn", 0);
  ASSERT_NE(nullptr, opened.file);
  EXPECT_TRUE(WriteGames(h.console, *opened.file, TwoGames()));
  EXPECT_TRUE(fs::is_symlink("link.pgn"));
  // Read while `opened` is still alive: WriteGames itself must have put the content in place,
  // without waiting for the destructor.
  EXPECT_EQ(kOutput, ReadFile("data/real.pgn"));
  EXPECT_EQ(perms, fs::status("data/real.pgn").permissions());
  // Counted beside the real file rather than the link, as a working file for a rename would have
  // to be on the real file's file system.
  EXPECT_EQ(1u, EntriesIn(dir.path() / "data"));
}

TEST(OpenDestination, ReadOnlyFileIsNotOverwritten) {
  // Root passes over permission bits, so the refusal can be seen only without its rights. The
  // directory stays writable, which means a rename could replace the file; the read-only mode must
  // be respected all the same.
  RunUnprivileged([] {
    ScopedTempDir dir;
    WriteFile("out.pgn", kOld);
    fs::permissions("out.pgn", fs::perms::owner_read);
    for (std::uint8_t option : {0, 2}) {
      ConsoleHarness h("\n");
      EXPECT_EQ(nullptr,
                OpenDestination(h.console, "", "out.pgn", option).file);
      EXPECT_EQ(
          "\a\nIOError while trying to open out.pgn\n\n Press Enter to "
          "continue... ",
          h.Output());
    }
    EXPECT_EQ(kOld, ReadFile("out.pgn"));
  });
}

TEST(OpenDestination, LinksAndUnwritableDirectoryAreWrittenInPlace) {
  const struct {
    const char* label;
    const char* name;
    std::uint8_t option;
    std::string content;
  } cases[] = {
      {"hard link, overwrite", "out.pgn", 0, kOutput},
      {"hard link, append", "out.pgn", 2, kOld + kOutput},
      {"unwritable directory, overwrite", "locked/out.pgn", 0, kOutput},
      {"unwritable directory, append", "locked/out.pgn", 2, kOld + kOutput},
  };
  RunUnprivileged([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      ScopedTempDir dir;
      fs::create_directory("locked");
      WriteFile("out.pgn", kOld);
      fs::create_hard_link("out.pgn", "keep.pgn");
      WriteFile("locked/out.pgn", kOld);
      // Read and search permission let the existing file be opened and written, but no entry can
      // be created or renamed here, which rules out replacing the file by a rename.
      fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
      ConsoleHarness h;
      OpenedDestination opened =
          OpenDestination(h.console, "", c.name, c.option);
      ASSERT_NE(nullptr, opened.file);
      EXPECT_TRUE(WriteGames(h.console, *opened.file, TwoGames()));
      EXPECT_EQ("", h.Output());
      EXPECT_EQ(Visible(c.content), Visible(ReadFile(c.name)));
      // A rename over out.pgn would drop the count to 1 and leave the old bytes in keep.pgn. In
      // the rows for the locked directory neither name is touched, so the two still agree.
      EXPECT_EQ(2u, fs::hard_link_count("out.pgn"));
      EXPECT_EQ(ReadFile("out.pgn"), ReadFile("keep.pgn"));
      EXPECT_EQ(1u, EntriesIn("locked"));
      EXPECT_EQ(3u, EntriesIn(dir.path()));
      // Without write permission on the directory an unprivileged process could not remove the
      // file inside it.
      fs::permissions("locked", fs::perms::owner_all);
    }
  });
}

TEST(OpenDestination, RootKeepsTheOwnerOfTheDestination) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can keep another user's ownership";
  }
  for (std::uint8_t option : {0, 2}) {
    SCOPED_TRACE(static_cast<int>(option));
    ScopedTempDir dir;
    WriteFile("out.pgn", kOld);
    // The owner and group differ from root's, so a replacement file made by root would show 0 for
    // both unless its ownership was set to match.
    ASSERT_EQ(0, ::chown("out.pgn", 65534, 65534));
    ASSERT_EQ(0, ::chmod("out.pgn", 0640));
    ConsoleHarness h;
    OpenedDestination opened =
        OpenDestination(h.console, "", "out.pgn", option);
    ASSERT_NE(nullptr, opened.file);
    EXPECT_TRUE(WriteGames(h.console, *opened.file, TwoGames()));
    struct stat info {};
    ASSERT_EQ(0, ::stat("out.pgn", &info));
    EXPECT_EQ(65534u, info.st_uid);
    EXPECT_EQ(65534u, info.st_gid);
    EXPECT_EQ(0640u, info.st_mode & 07777);
  }
}

TEST(OpenDestination, NamedPipeWithoutReaderIsReportedAtOnce) {
  // Opening a pipe for writing normally waits until a reader comes, so a wrong opening would hang;
  // in a child process it cannot hold up the other tests.
  RunInChild(
      [] {
        ScopedTempDir dir;
        ASSERT_EQ(0, ::mkfifo("out.pgn", 0600));
        ConsoleHarness h("\n");
        EXPECT_EQ(nullptr, OpenDestination(h.console, "", "out.pgn", 0).file);
        EXPECT_EQ(
            "\a\nIOError while trying to open out.pgn\n\n Press Enter to "
            "continue... ",
            h.Output());
      },
      10);
}

TEST(WriteGames, LargeGamesAndManyGamesKeepEveryByte) {
  ScopedTempDir dir;
  GameTable games;
  std::string expected = "\r\n";
  for (int i = 0; i < 20000; ++i) {
    std::string text = "[Event \"" + std::to_string(i) + "\"]\r\n";
    // True for games 7, 5007, 10007 and 15007, which get 3 MiB of the letters h, p, x and f. The
    // different letters would show two large games that changed places.
    if (i % 5000 == 7) {
      text += std::string(3 << 20, static_cast<char>('a' + i % 26)) + "\r\n";
    }
    games.AddGame(text);
    expected += text + "\r\n";
  }
  ConsoleHarness h;
  OpenedDestination opened = OpenDestination(h.console, "", "big.pgn", 1);
  ASSERT_NE(nullptr, opened.file);
  EXPECT_TRUE(WriteGames(h.console, *opened.file, games));
  // Compared inside EXPECT_TRUE so that a failure does not print both texts of over 12 MiB.
  EXPECT_TRUE(ReadFile("big.pgn") == expected);
  EXPECT_EQ("", h.Output());
}

// Games whose texts lie in one buffer as a source holds them, some one CR
// LF apart (written as one piece), some further apart or with other bytes
// between them, some copied, and runs of each that cross the groups in which
// the games are cut into pieces: the destination is every text followed by
// a line end, whatever the pieces, written or appended. The room asked for
// ahead of the writes is the new content's own: the file holds no blocks
// beyond its end.
TEST(WriteGames, TextsInPlaceAndCopiedKeepEveryByteAndTheirRoom) {
  constexpr int kGames = 50000;
  std::string layout;
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // offset, size
  for (int i = 0; i < kGames; ++i) {
    const std::string text = "[Event \"" + std::to_string(i) + "\"]\r\n\r\n1-0";
    spans.emplace_back(layout.size(), text.size());
    layout += text;
    // Mostly the one CR LF of a squeezed source; now and then a longer gap
    // or another pair of bytes.
    layout += i % 997 == 0 ? "\r\n\r\n" : i % 1501 == 0 ? "\n\n" : "\r\n";
  }
  auto bytes = std::make_shared<std::string>(layout);
  // The view and the pointers handed out below point into this string, so it must not be changed
  // from here on.
  const std::string_view ownerBytes(*bytes);
  GameTable games;
  std::string output = "\r\n";
  for (int i = 0; i < kGames; ++i) {
    const auto [offset, size] = spans[i];
    // Games 20000 to 39999 are all copied; before and after them one game in thirteen is, which
    // breaks up the runs of texts in place.
    if (i % 13 == 5 || (i / 20000) % 2 == 1) {
      games.AddGame(ownerBytes.substr(offset, size));
    } else {
      games.AddGameInPlace(bytes->data() + offset, size, bytes, ownerBytes);
    }
    output += layout.substr(offset, size) + "\r\n";
  }
  // The length is no multiple of 4096, so on a file system with blocks of that size the appended
  // text starts inside a block.
  const std::string old(100000, 'o');
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "appended" : "written");
    ScopedTempDir dir;
    if (append) {
      WriteFile("out.pgn", old);
    }
    ConsoleHarness h;
    OpenedDestination opened =
        OpenDestination(h.console, "", "out.pgn", append ? 2 : 0);
    ASSERT_NE(nullptr, opened.file);
    EXPECT_TRUE(WriteGames(h.console, *opened.file, games));
    opened.file.reset();
    const std::string expected = append ? old + output : output;
    EXPECT_TRUE(ReadFile("out.pgn") == expected);
    EXPECT_EQ("", h.Output());
    struct stat info {};
    ASSERT_EQ(0, ::stat("out.pgn", &info));
    // Linux counts st_blocks in units of 512 bytes, whatever the block size of the file system;
    // the 8192 below leaves room for rounding up the last block.
    const auto allocated = static_cast<std::size_t>(info.st_blocks) * 512;
    EXPECT_LE(allocated, expected.size() + 8192);
  }
}

TEST(WriteGames, NoGamesGiveOneEmptyLine) {
  ScopedTempDir dir;
  ConsoleHarness h;
  OpenedDestination opened = OpenDestination(h.console, "", "out.pgn", 1);
  ASSERT_NE(nullptr, opened.file);
  EXPECT_TRUE(WriteGames(h.console, *opened.file, GameTable()));
  EXPECT_EQ("\r\n", ReadFile("out.pgn"));
}

TEST(WriteGames, FullDeviceIsReportedAndTheLinkStays) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  ScopedTempDir dir;
  // The device can be opened, but each write to it fails for lack of space. Although the name
  // exists and option 1 is used, no question is expected for it. A rename would have replaced the
  // link, hence the checks on it at the end.
  fs::create_symlink("/dev/full", "out.pgn");
  ConsoleHarness h("\n");
  OpenedDestination opened = OpenDestination(h.console, "", "out.pgn", 1);
  ASSERT_NE(nullptr, opened.file);
  EXPECT_FALSE(WriteGames(h.console, *opened.file, TwoGames()));
  EXPECT_EQ(
      "\a\n IOError while writing out.pgn: No space left on device\n\n Press "
      "Enter to continue... ",
      h.Output());
  EXPECT_TRUE(fs::is_symlink("out.pgn"));
  EXPECT_EQ("/dev/full", fs::read_symlink("out.pgn"));
  EXPECT_EQ(1u, EntriesIn(dir.path()));
}

TEST(WriteGames, FailedWriteLeavesTheDestinationAsItWas) {
  // A plain destination is replaced by a rename, one with another hard link
  // is written in place: either way the size limit leaves it as it was.
  const std::string old(3000, 'o');
  GameTable games;
  for (int i = 0; i < 100; ++i) {
    // Each game adds 1002 bytes and a line end, so the new content is 100 * 1004 + 2 = 100402
    // bytes, about twice the limit set below.
    games.AddGame(std::string(1000, 'g') + "\r\n");
  }
  for (const bool linked : {false, true}) {
    for (std::uint8_t option : {0, 2}) {
      SCOPED_TRACE(std::string(linked ? "linked " : "plain ") +
                   std::to_string(option));
      ScopedTempDir dir;
      WriteFile("out.pgn", old);
      if (linked) {
        fs::create_hard_link("out.pgn", "keep.pgn");
      }
      ConsoleHarness h("\n");
      OpenedDestination opened =
          OpenDestination(h.console, "", "out.pgn", option);
      ASSERT_NE(nullptr, opened.file);
      bool written;
      {
        // The limit covers the call alone; the result leaves the block in `written`, so the checks
        // run after the limit has been lifted.
        FileSizeLimit limit(50000);
        written = WriteGames(h.console, *opened.file, games);
      }
      EXPECT_FALSE(written);
      EXPECT_EQ(
          "\a\n IOError while writing out.pgn: File too large\n\n Press "
          "Enter to continue... ",
          h.Output());
      EXPECT_TRUE(ReadFile("out.pgn") == old);
      if (linked) {
        EXPECT_TRUE(ReadFile("keep.pgn") == old);
      }
      EXPECT_EQ(linked ? 2u : 1u, EntriesIn(dir.path()));
    }
  }
}

TEST(WriteGames, FullFileSystemLeavesTheDestinationAsItWas) {
  GameTable games;
  for (int i = 0; i < 300; ++i) {
    games.AddGame(std::string(1000, 'g') + "\r\n");
  }
  // The new content is 300 * 1004 + 2 = 301202 bytes and the file system has 262144, so it could
  // not fit even without the old files.
  RunOnSmallFileSystem(256 << 10, [&] {
    const std::string old(40 << 10, 'o');
    WriteFile("out.pgn", old);
    WriteFile("linked.pgn", old);
    fs::create_hard_link("linked.pgn", "keep.pgn");
    for (const char* name : {"out.pgn", "linked.pgn"}) {
      for (std::uint8_t option : {0, 2}) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(option));
        ConsoleHarness h("\n");
        OpenedDestination opened = OpenDestination(h.console, "", name, option);
        ASSERT_NE(nullptr, opened.file);
        EXPECT_FALSE(WriteGames(h.console, *opened.file, games));
        EXPECT_EQ(std::string("\a\n IOError while writing ") + name +
                      ": No space left on device\n\n Press Enter to "
                      "continue... ",
                  h.Output());
        // For linked.pgn this is the hard case: the file is written in place, and its old 40960
        // bytes must be there again although the space ran out.
        EXPECT_TRUE(ReadFile(name) == old);
        EXPECT_EQ(3u, EntriesIn("."));
      }
    }
  });
}

TEST(WriteGames, EndOfInputAtTheFailureReportEndsTheProgram) {
  ScopedTempDir dir;
  WriteFile("out.pgn", kOld);
  GameTable games;
  games.AddGame(std::string(100000, 'g'));
  ConsoleHarness h("");
  OpenedDestination opened = OpenDestination(h.console, "", "out.pgn", 2);
  ASSERT_NE(nullptr, opened.file);
  int code;
  {
    FileSizeLimit limit(1000);
    // The pause after the report meets the end of the input, so the program ends inside
    // WriteGames. The appended bytes must have been taken back before that, since the caller gets
    // no chance to do it.
    code = ExitCodeOf(h, [&] { WriteGames(h.console, *opened.file, games); });
  }
  EXPECT_EQ(3, code);
  EXPECT_EQ(kOld, ReadFile("out.pgn"));
}

}  // namespace
}  // namespace tagmend
