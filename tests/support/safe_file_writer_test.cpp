/*
 * Checks that SafeFileWriter changes a target completely or not at all. A test opens a target with
 * Open or OpenForAppend, passes content to Write and ends with Commit or Discard; the target keeps
 * its old bytes until Commit succeeds. Normally the content goes to a temporary beside the target
 * that takes its place, but a target with several hard links, or one in an unwritable directory,
 * is rewritten in place. Besides the content, the tests list the directory to show that no
 * temporary stays, and read errno for the reason of a failure.
 */
#include "support/safe_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace tagmend {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::RunInChild;
using testing::RunOnSmallFileSystem;
using testing::RunUnprivileged;
using testing::ScopedTempDir;
using testing::WriteFile;

std::vector<std::string> NamesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator gives entries in no fixed order; sorting lets the tests compare whole lists and
  // rely on names[0] being the target.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SafeFileWriter, ReplacesWholeAndKeepsPermissions) {
  ScopedTempDir dir;
  // Longer than the new content, so a rewrite that did not cut the file would leave a visible
  // tail.
  WriteFile("a.txt", "old content that is longer");
  const fs::perms perms =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions("a.txt", perms);
  SafeFileWriter file;
  ASSERT_TRUE(file.Open("a.txt"));
  ASSERT_TRUE(file.Write("new"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ("new", ReadFile("a.txt"));
  EXPECT_EQ(perms, fs::status("a.txt").permissions());
  // The object can be opened again after a commit. This failed attempt must leave no temporary,
  // which the list below confirms.
  EXPECT_FALSE(file.Open("nowhere/a.txt"));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(std::vector<std::string>{"a.txt"}, NamesIn(dir.path()));
}

TEST(SafeFileWriter, WritesThroughALink) {
  ScopedTempDir dir;
  fs::create_directory("cfg");
  WriteFile("cfg/real.ini", "old");
  fs::create_symlink("cfg/real.ini", "Tagmend.INI");
  SafeFileWriter file;
  ASSERT_TRUE(file.Open("Tagmend.INI"));
  // The link is resolved when the file is opened. Putting the new file at the link's own path
  // would replace the link and leave real.ini old.
  EXPECT_EQ(fs::canonical("cfg/real.ini").string(), file.targetPath());
  ASSERT_TRUE(file.Write("new"));
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(fs::is_symlink("Tagmend.INI"));
  EXPECT_EQ("new", ReadFile("cfg/real.ini"));
  EXPECT_EQ((std::vector<std::string>{"Tagmend.INI", "cfg"}),
            NamesIn(dir.path()));
  EXPECT_EQ(std::vector<std::string>{"real.ini"}, NamesIn(dir.path() / "cfg"));
}

TEST(SafeFileWriter, TemporaryLiesBesideTheTargetUntilCommitted) {
  ScopedTempDir dir;
  WriteFile("games.pgn", "old");
  SafeFileWriter file;
  ASSERT_TRUE(file.Open("games.pgn"));
  ASSERT_TRUE(file.Write("new"));
  const std::vector<std::string> names = NamesIn(dir.path());
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ("games.pgn", names[0]);
  // The temporary is named after the target, the process id and a number. The id is what lets a
  // later run tell whether the process that left it has ended.
  const std::string stem = "games.pgn.tmp-" + std::to_string(::getpid()) + "-";
  EXPECT_EQ(stem, names[1].substr(0, stem.size()));
  EXPECT_EQ(std::string::npos,
            names[1].find_first_not_of("0123456789", stem.size()));
  EXPECT_EQ("old", ReadFile("games.pgn"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ("new", ReadFile("games.pgn"));
  EXPECT_EQ(std::vector<std::string>{"games.pgn"}, NamesIn(dir.path()));
}

TEST(SafeFileWriter, UncommittedContentIsDiscarded) {
  ScopedTempDir dir;
  WriteFile("a.txt", "old");
  {
    // No Commit and no Discard here: leaving the scope must drop the content.
    SafeFileWriter file;
    ASSERT_TRUE(file.Open("a.txt"));
    ASSERT_TRUE(file.Write("destroyed"));
  }
  {
    SafeFileWriter file;
    ASSERT_TRUE(file.Open("a.txt"));
    ASSERT_TRUE(file.Write("discarded"));
    // Discard closes the file, so the Commit after it has nothing to work on and reports EBADF.
    file.Discard();
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(EBADF, errno);
  }
  {
    SafeFileWriter file;
    ASSERT_TRUE(file.Open("a.txt"));
    ASSERT_TRUE(file.Write("opened again"));
    // Opening a second target drops the uncommitted content of the first, and only new.txt is
    // committed.
    ASSERT_TRUE(file.Open("new.txt"));
    ASSERT_TRUE(file.Write("second"));
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ("old", ReadFile("a.txt"));
  EXPECT_EQ("second", ReadFile("new.txt"));
  EXPECT_EQ((std::vector<std::string>{"a.txt", "new.txt"}),
            NamesIn(dir.path()));
}

TEST(SafeFileWriter, RefusesWhatItMayNotReplace) {
  // A final slash asks for a directory, so "a.txt/" gives EISDIR although a.txt is a file. The
  // read-only a.txt is refused although its directory is writable and would allow a replacement;
  // the file's own permission is respected.
  const struct {
    const char* name;
    int error;
    bool readOnly;
  } cases[] = {
      {"", ENOENT, false},
      {"folder", EISDIR, false},
      {"folder/", EISDIR, false},
      {"a.txt/", EISDIR, false},
      {"missing/a.txt", ENOENT, false},
      {"pipe", EINVAL, false},
      {"a.txt", EACCES, true},
  };
  RunUnprivileged([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ScopedTempDir dir;
      fs::create_directory("folder");
      ASSERT_EQ(0, ::mkfifo("pipe", 0600));
      WriteFile("a.txt", "old");
      if (c.readOnly) {
        fs::permissions("a.txt", fs::perms::owner_read);
      }
      for (bool append : {false, true}) {
        SafeFileWriter file;
        EXPECT_FALSE(append ? file.OpenForAppend(c.name) : file.Open(c.name));
        // Read right after the open, because the Write and Commit below may set errno themselves.
        EXPECT_EQ(c.error, errno);
        EXPECT_FALSE(file.Write("new"));
        EXPECT_FALSE(file.Commit());
      }
      EXPECT_EQ("old", ReadFile("a.txt"));
      EXPECT_EQ((std::vector<std::string>{"a.txt", "folder", "pipe"}),
                NamesIn(dir.path()));
      EXPECT_TRUE(fs::is_empty("folder"));
    }
  });
}

TEST(SafeFileWriter, AppendWritesOldAndNewBesideTheTarget) {
  ScopedTempDir dir;
  WriteFile("games.pgn", "old\r\n");
  fs::permissions("games.pgn", fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::others_read);
  SafeFileWriter file;
  ASSERT_TRUE(file.OpenForAppend("games.pgn"));
  // An append, too, goes through a temporary, which first receives a copy of the old bytes; a
  // failure halfway therefore cannot leave a half-extended target.
  EXPECT_FALSE(file.inPlace());
  ASSERT_TRUE(file.Write("new"));
  // Until the commit the target is as it was; the temporary holds both.
  const std::vector<std::string> names = NamesIn(dir.path());
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ("old\r\n", ReadFile("games.pgn"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ("old\r\nnew", ReadFile("games.pgn"));
  EXPECT_EQ(
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
      fs::status("games.pgn").permissions());
  EXPECT_EQ(std::vector<std::string>{"games.pgn"}, NamesIn(dir.path()));
  // A missing target is created.
  ASSERT_TRUE(file.OpenForAppend("new.pgn"));
  ASSERT_TRUE(file.Write("first"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ("first", ReadFile("new.pgn"));
}

// Content of several writeback steps, written in pieces of every size: the
// writeback started behind the writes changes nothing of what the target
// gets, and a discard after it leaves the target as it was.
TEST(SafeFileWriter, LargeContentArrivesWhole) {
  struct Case {
    const char* name;
    bool append;
    bool commit;
  };
  const Case cases[] = {
      {"overwrite", false, true},
      {"append", true, true},
      {"discarded", false, false},
  };
  ScopedTempDir dir;
  std::string content;
  // Builds at least 48 MiB of rising numbers, so a lost, doubled or swapped piece changes the
  // text.
  for (std::size_t i = 0; content.size() < 3 * (std::size_t{16} << 20); ++i) {
    content += std::to_string(i);
    content += i % 7 == 0 ? "\r\n" : " ";
  }
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    WriteFile("big.pgn", "old\r\n");
    SafeFileWriter file;
    ASSERT_TRUE(row.append ? file.OpenForAppend("big.pgn")
                           : file.Open("big.pgn"));
    // The sizes run 1, 4, 13, 40, 121 and on, each three times the last plus one, and wrap at
    // 3000017. The added one keeps a piece from being empty, so the loop moves on; substr shortens
    // the last piece to what is left.
    for (std::size_t at = 0, piece = 1; at < content.size();
         at += piece, piece = piece * 3 % 3000017 + 1) {
      ASSERT_TRUE(file.Write(std::string_view(content).substr(at, piece)));
    }
    if (!row.commit) {
      file.Discard();
      EXPECT_EQ("old\r\n", ReadFile("big.pgn"));
      continue;
    }
    ASSERT_TRUE(file.Commit());
    // Compared inside EXPECT_TRUE so that a failure does not print both texts of many megabytes.
    EXPECT_TRUE((row.append ? "old\r\n" + content : content) ==
                ReadFile("big.pgn"));
    EXPECT_EQ(std::vector<std::string>{"big.pgn"}, NamesIn(dir.path()));
  }
}

// The id of a process that has ended.
pid_t EndedProcess() {
  // The parent waits for the child so that it does not remain as a zombie, whose id would still
  // count as in use. The id stays free only until the system gives it to a new process.
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(SafeFileWriter, TemporaryOfAnEndedProcessIsRemoved) {
  ScopedTempDir dir;
  const std::string ended = std::to_string(EndedProcess());
  const std::string own = std::to_string(::getpid());
  WriteFile("a.txt", "old");
  const std::vector<std::string> kept = {
      "a.txt",
      "a.txt.tmp-" + own + "-9",      // this process
      "a.txt.tmp-1-4",                // a process that runs
      "a.txt.tmp-" + ended + "-x",    // not a temporary's name
      "a.txt.tmp-" + ended + "-1-2",  // nor this
      "b.txt.tmp-" + ended + "-1",    // another target's
  };
  // This also overwrites a.txt, which is in the list, with "x".
  for (const std::string& name : kept) {
    WriteFile(name, "x");
  }
  // The two names a removal must recognize: the target, an ended process and a number of one or
  // more digits. The first pass of the loop has to remove both.
  WriteFile("a.txt.tmp-" + ended + "-1", "left by a killed run");
  WriteFile("a.txt.tmp-" + ended + "-12", "left by a killed run");
  for (bool append : {false, true}) {
    SCOPED_TRACE(append);
    SafeFileWriter file;
    ASSERT_TRUE(append ? file.OpenForAppend("a.txt") : file.Open("a.txt"));
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Commit());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, NamesIn(dir.path()));
  }
  // The overwrite of the first pass gives "new", and the append of the second adds another "new".
  EXPECT_EQ("newnew", ReadFile("a.txt"));
}

TEST(SafeFileWriter, HardLinksStayJoined) {
  const struct {
    const char* label;
    bool append;
    std::string content;
    std::string expected;
  } cases[] = {
      {"shorter", false, "new", "new"},
      {"longer", false, std::string(3 << 20, 'n'), std::string(3 << 20, 'n')},
      {"empty", false, "", ""},
      {"append", true, "new", "old content\r\nnew"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    WriteFile("a.txt", "old content\r\n");
    fs::create_hard_link("a.txt", "b.txt");
    SafeFileWriter file;
    ASSERT_TRUE(c.append ? file.OpenForAppend("a.txt") : file.Open("a.txt"));
    // Putting a new file under the name a.txt would leave b.txt with the old content, so both
    // names stay joined only if the shared file itself is rewritten.
    EXPECT_TRUE(file.inPlace());
    ASSERT_TRUE(file.Write(c.content));
    // In place or not, the new content is held back until the commit.
    EXPECT_EQ("old content\r\n", ReadFile("a.txt"));
    ASSERT_TRUE(file.Commit());
    // Read through the other name, which shows the change only if the two still share one file.
    // "new" over 13 old bytes also needs the file cut to 3.
    EXPECT_TRUE(ReadFile("b.txt") == c.expected);
    EXPECT_EQ(2u, fs::hard_link_count("a.txt"));
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt"}),
              NamesIn(dir.path()));
  }
}

TEST(SafeFileWriter, InPlaceFailureLeavesTheTargetAsItWas) {
  for (bool append : {false, true}) {
    SCOPED_TRACE(append);
    ScopedTempDir dir;
    const std::string old(3000, 'o');
    WriteFile("a.txt", old);
    fs::create_hard_link("a.txt", "b.txt");
    SafeFileWriter file;
    ASSERT_TRUE(append ? file.OpenForAppend("a.txt") : file.Open("a.txt"));
    ASSERT_TRUE(file.Write(std::string(5000, 'n')));
    {
      // The limit comes after the Write, so the failure falls into the commit. Both turns exceed
      // it, with 5000 bytes for the overwrite and 3000 + 5000 for the append, while the old 3000
      // bytes fit below it.
      FileSizeLimit limit(4000);
      EXPECT_FALSE(file.Commit());
      EXPECT_EQ(EFBIG, errno);
    }
    EXPECT_FALSE(file.damaged());
    EXPECT_TRUE(ReadFile("b.txt") == old);
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt"}),
              NamesIn(dir.path()));
  }
}

TEST(SafeFileWriter, UnwritableDirectoryRewritesWritableFilesInPlace) {
  RunUnprivileged([] {
    ScopedTempDir dir;
    fs::create_directory("locked");
    WriteFile("locked/a.txt", "old\r\n");
    // No temporary can be created in this directory, but a.txt itself stays writable, which leaves
    // rewriting it in place as the only way.
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    SafeFileWriter file;
    ASSERT_TRUE(file.Open("locked/a.txt"));
    EXPECT_TRUE(file.inPlace());
    ASSERT_TRUE(file.Write("new\r\n"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ("new\r\n", ReadFile("locked/a.txt"));
    ASSERT_TRUE(file.OpenForAppend("locked/a.txt"));
    ASSERT_TRUE(file.Write("more"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ("new\r\nmore", ReadFile("locked/a.txt"));
    // A new file cannot be made there.
    EXPECT_FALSE(file.Open("locked/b.txt"));
    EXPECT_EQ(EACCES, errno);
    fs::permissions("locked", fs::perms::owner_all);
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, NamesIn("locked"));
  });
}

TEST(SafeFileWriter, RootKeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can keep another user's ownership";
  }
  for (bool append : {false, true}) {
    SCOPED_TRACE(append);
    ScopedTempDir dir;
    WriteFile("a.txt", "old");
    ASSERT_EQ(0, ::chown("a.txt", 65534, 65534));
    ASSERT_EQ(0, ::chmod("a.txt", 0640));
    SafeFileWriter file;
    ASSERT_TRUE(append ? file.OpenForAppend("a.txt") : file.Open("a.txt"));
    // The target is replaced by a file that root creates, so owner, group and mode must be carried
    // over to it explicitly.
    EXPECT_FALSE(file.inPlace());
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Commit());
    struct stat info {};
    ASSERT_EQ(0, ::stat("a.txt", &info));
    EXPECT_EQ(65534u, info.st_uid);
    EXPECT_EQ(65534u, info.st_gid);
    // The mask removes the file type bits that st_mode also holds.
    EXPECT_EQ(0640u, info.st_mode & 07777);
    EXPECT_EQ(append ? "oldnew" : "new", ReadFile("a.txt"));
  }
}

TEST(SafeFileWriter, FullFileSystemLeavesTheTargetAsItWas) {
  RunOnSmallFileSystem(256 << 10, [] {
    const std::string old(40 << 10, 'o');
    WriteFile("a.txt", old);
    WriteFile("linked.txt", old);
    fs::create_hard_link("linked.txt", "link2.txt");
    // a.txt takes the way through a temporary and linked.txt, with its second name, the way in
    // place; each is tried with both ways of opening.
    for (const char* name : {"a.txt", "linked.txt"}) {
      for (bool append : {false, true}) {
        SCOPED_TRACE(std::string(name) + (append ? " append" : " overwrite"));
        SafeFileWriter file;
        ASSERT_TRUE(append ? file.OpenForAppend(name) : file.Open(name));
        // 300 KiB exceed the 256 KiB given above even without the old files, so this cannot fit.
        const bool written = file.Write(std::string(300 << 10, 'n'));
        // The space may run out in Write or only in Commit. After a failed Write the Commit is
        // skipped, as it would replace ENOSPC in errno with EBADF.
        EXPECT_FALSE(written && file.Commit());
        EXPECT_EQ(ENOSPC, errno);
        EXPECT_FALSE(file.damaged());
        EXPECT_TRUE(ReadFile(name) == old);
        EXPECT_EQ(
            (std::vector<std::string>{"a.txt", "link2.txt", "linked.txt"}),
            NamesIn("."));
      }
    }
  });
}

TEST(SafeFileWriter, NamedPipeIsRefusedWithoutWaiting) {
  RunInChild(
      [] {
        ScopedTempDir dir;
        // A plain open of a pipe for writing waits for a reader, and there is none.
        ASSERT_EQ(0, ::mkfifo("pipe", 0600));
        SafeFileWriter file;
        EXPECT_FALSE(file.Open("pipe"));
        EXPECT_FALSE(file.OpenForAppend("pipe"));
      },
      10);
}

TEST(SafeFileWriter, FailedWriteLeavesTheTargetAsItWas) {
  // A piece that fills a block goes out at once; a smaller one only at the
  // commit.
  const struct {
    const char* label;
    std::size_t pieceSize;
    bool writeFails;
  } cases[] = {
      {"fails at the commit", 1000, false},
      {"fails at a write", BlockWriter::kBlockSize, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    WriteFile("a.txt", "old");
    SafeFileWriter file;
    ASSERT_TRUE(file.Open("a.txt"));
    {
      FileSizeLimit limit(500);
      // With the limit at 500 bytes, the piece of 1000 is only buffered and Write succeeds; a
      // whole block is written out at once and fails. That failure ends the writer's hold on the
      // file, so the Commit gives EBADF, as after a Discard.
      EXPECT_EQ(!c.writeFails, file.Write(std::string(c.pieceSize, 'n')));
      if (c.writeFails) {
        EXPECT_EQ(EFBIG, errno);
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(EBADF, errno);
      } else {
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(EFBIG, errno);
      }
    }
    EXPECT_EQ("old", ReadFile("a.txt"));
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, NamesIn(dir.path()));
  }
}

TEST(SafeFileWriter, PiecesAroundTheBlockSizeKeepEveryByte) {
  ScopedTempDir dir;
  const std::size_t block = BlockWriter::kBlockSize;
  // The first two pieces fill a block exactly, the third is a block by itself, and 2 followed by
  // block + 5 crosses a boundary. The empty piece must change nothing. In total 3 * block + 17
  // bytes arrive.
  const std::size_t sizes[] = {1, block - 1, block, 2, block + 5, 3, 0, 7};
  std::string expected;
  SafeFileWriter file;
  ASSERT_TRUE(file.Open("big.bin"));
  char next = 'a';
  for (std::size_t size : sizes) {
    // Each piece has its own letter, from 'a' to 'h', so bytes out of place show up.
    const std::string piece(size, next++);
    ASSERT_TRUE(file.Write(piece));
    expected += piece;
  }
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(ReadFile("big.bin") == expected);
}

}  // namespace
}  // namespace tagmend
