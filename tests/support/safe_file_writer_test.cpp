#include "support/safe_file_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace tagmend {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::ScopedTempDir;
using testing::WriteFile;

std::vector<std::string> NamesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SafeFileWriter, ReplacesWholeAndKeepsPermissions) {
  ScopedTempDir dir;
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
    SafeFileWriter file;
    ASSERT_TRUE(file.Open("a.txt"));
    ASSERT_TRUE(file.Write("destroyed"));
  }
  {
    SafeFileWriter file;
    ASSERT_TRUE(file.Open("a.txt"));
    ASSERT_TRUE(file.Write("discarded"));
    file.Discard();
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(EBADF, errno);
  }
  {
    SafeFileWriter file;
    ASSERT_TRUE(file.Open("a.txt"));
    ASSERT_TRUE(file.Write("opened again"));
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
      {"a.txt", EACCES, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.readOnly && ::geteuid() == 0) {
      continue;  // root writes every file
    }
    ScopedTempDir dir;
    fs::create_directory("folder");
    WriteFile("a.txt", "old");
    if (c.readOnly) {
      fs::permissions("a.txt", fs::perms::owner_read);
    }
    SafeFileWriter file;
    EXPECT_FALSE(file.Open(c.name));
    EXPECT_EQ(c.error, errno);
    EXPECT_FALSE(file.Write("new"));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ("old", ReadFile("a.txt"));
    EXPECT_EQ((std::vector<std::string>{"a.txt", "folder"}),
              NamesIn(dir.path()));
    EXPECT_TRUE(fs::is_empty("folder"));
  }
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
  const std::size_t sizes[] = {1, block - 1, block, 2, block + 5, 3, 0, 7};
  std::string expected;
  SafeFileWriter file;
  ASSERT_TRUE(file.Open("big.bin"));
  char next = 'a';
  for (std::size_t size : sizes) {
    const std::string piece(size, next++);
    ASSERT_TRUE(file.Write(piece));
    expected += piece;
  }
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(ReadFile("big.bin") == expected);
}

}  // namespace
}  // namespace tagmend
