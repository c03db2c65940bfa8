/*
 * Exercises the helpers that build paths, judge names and files, and complete a name with a
 * default extension. Tests that touch the disk first create a ScopedTempDir, whose directory is
 * then the current one, so the relative names they write and look up lie inside it. Tables pair
 * names with expected results, and entry counts afterwards show that a check left nothing behind.
 * Bodies that could block on a pipe or that depend on permission bits go through RunInChild or
 * RunUnprivileged.
 */
#include "support/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

#include "test_support.h"

namespace tagmend {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleHarness;
using testing::ExitCodeOf;
using testing::RunInChild;
using testing::RunUnprivileged;
using testing::ScopedTempDir;
using testing::WriteFile;

// Counts one level only, so the content of a subdirectory needs a call of its own.
std::size_t EntriesIn(const fs::path& directory) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory)) {
    ++count;
  }
  return count;
}

TEST(MakePath, BareNamesGetTheDirectoryPathsStayAsTheyAre) {
  const std::string long130(130, 'n');
  const std::string deepHome = "/" + std::string(200, 'd') + "/";
  // The home is joined as given and must bring its own final slash; a slash in the name means the
  // home is not used. The limit of 127 applies to the name alone: "/opt/Tools/" gives 11 + 127 =
  // 138 characters, and a home of 202 with "Tagmend.INI" gives 213, uncut.
  const std::tuple<const char*, std::string, std::string, std::string> cases[] =
      {
          {"no home", "", "Trial.txt", "Trial.txt"},
          {"home", "/opt/Tools/", "Trial.txt", "/opt/Tools/Trial.txt"},
          {"relative path", "/opt/Tools/", "games/a.pgn", "games/a.pgn"},
          {"absolute path", "/opt/Tools/", "/data/Games.PGN",
           "/data/Games.PGN"},
          {"backslash is no separator", "/opt/Tools/", "a\\b.pgn",
           "/opt/Tools/a\\b.pgn"},
          {"empty name", "/opt/Tools/", "", "/opt/Tools/"},
          {"the name is cut to 127", "/opt/Tools/", long130,
           "/opt/Tools/" + std::string(127, 'n')},
          {"a deep home is kept whole", deepHome, "Tagmend.INI",
           deepHome + "Tagmend.INI"},
      };
  for (const auto& [label, home, name, expected] : cases) {
    SCOPED_TRACE(label);
    EXPECT_EQ(expected, MakePath(home, name));
  }
}

TEST(DirPart, UpToAndIncludingTheLastSlash) {
  // The slash is kept, which is the form in which MakePath takes a home.
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/Tools/tagmend", "/opt/Tools/"},
      {"tagmend", ""},
      {"/tagmend", "/"},
      {"a/b/", "a/b/"},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(expected, DirPart(path));
  }
}

TEST(FileExists, RegularFilesAndLinksToThemOnly) {
  ScopedTempDir dir;
  WriteFile("games.pgn", "x");
  WriteFile("Games.PGN.bak", "x");
  WriteFile("[a].txt", "x");
  fs::create_directory("folder");
  fs::create_directory("folder.pgn");
  WriteFile("folder/inner.pgn", "x");
  fs::create_symlink("games.pgn", "link.pgn");
  fs::create_symlink("folder", "dirlink");
  fs::create_symlink("missing.pgn", "dangling.pgn");
  const std::string absolute = (dir.path() / "games.pgn").string();
  // A pattern counts only if it matches a regular file: "fold*pgn" finds just the directory
  // folder.pgn. A '?' stands for one character, so "ga?.pgn" misses games.pgn. "*.pgn" is false
  // although games.pgn fits it, because a leading asterisk is refused, as it is by PathValid.
  const std::pair<std::string, bool> cases[] = {
      {"games.pgn", true},
      {"GAMES.PGN", false},  // names are case-sensitive
      {absolute, true},
      {"folder/inner.pgn", true},
      {"folder", false},
      {"folder/", false},
      {"link.pgn", true},
      {"dirlink", false},
      {"dangling.pgn", false},
      {"missing.pgn", false},
      {"[a].txt", true},  // only '*' and '?' are special
      {"g*.pgn", true},
      {"g?mes.pgn", true},
      {"ga?.pgn", false},
      {"folder*", false},  // matches the directory only
      {"fold*pgn", false},
      {"f*/inner.pgn", false},  // the directory part is literal
      {"folder/*.pgn", true},
      {"l*", true},   // the link to a file
      {"d*", false},  // the link to a directory and the dangling one
      {"", false},
      {" games.pgn", false},
      {"*.pgn", false},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(expected, FileExists(name));
  }
}

TEST(PathValid, ExistingAndCreatableNamesLeaveNoFileBehind) {
  ScopedTempDir dir;
  WriteFile("old.pgn", "keep");
  fs::create_directory("folder");
  // "folder" exists and still gives false twice, since existed speaks of files. The system itself
  // would create " new.pgn" and "*new.pgn"; refusing that first character is a rule of PathValid.
  const std::tuple<const char*, bool, bool> cases[] = {
      {"old.pgn", true, true},         {"new.pgn", true, false},
      {"folder/new.pgn", true, false}, {"nowhere/new.pgn", false, false},
      {"folder", false, false},        {"", false, false},
      {" new.pgn", false, false},      {"*new.pgn", false, false},
  };
  for (const auto& [name, valid, existed] : cases) {
    SCOPED_TRACE(name);
    const PathCheck check = PathValid(name);
    EXPECT_EQ(valid, check.valid);
    EXPECT_EQ(existed, check.existed);
  }
  // The two entries are old.pgn and folder; a file made to try out a new name and not removed
  // would raise one of these counts.
  EXPECT_EQ(2u, EntriesIn(dir.path()));
  EXPECT_EQ(0u, EntriesIn(dir.path() / "folder"));
  EXPECT_EQ("keep", testing::ReadFile("old.pgn"));
}

// A zero byte ends a name for the system: the file named by the part before
// it must not be taken for the one typed (found by fuzzing a whole run).
TEST(FileExists, NameWithAZeroByteNamesNoFile) {
  ScopedTempDir dir;
  WriteFile("games.pgn", "keep");
  WriteFile("games", "keep");
  // The lengths are needed because a string built from the literal alone ends at the zero byte.
  // Cut there, the second name would be the pattern "g*", which matches both files.
  const std::string names[] = {std::string("games.pgn\0x", 11),
                               std::string("g*\0", 3)};
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::Visible(name));
    EXPECT_FALSE(FileExists(name));
    EXPECT_FALSE(PathValid(name).valid);
  }
  EXPECT_FALSE(PathValid(std::string("new.pgn\0x", 9)).valid);
  // No extension makes "games" and a zero byte open "games".
  const std::string bare("games\0", 6);
  const std::optional<ShortText> tried = TryDefaultExtensions("", "pgn", bare);
  ASSERT_TRUE(tried.has_value());
  // The name must come back with all six bytes, the zero byte included.
  EXPECT_EQ(bare, tried->view());
  EXPECT_EQ(2u, EntriesIn(dir.path()));
  EXPECT_EQ("keep", testing::ReadFile("games.pgn"));
}

TEST(PathValid, UnwritableDirectoryIsNotValid) {
  // Root may write whatever the permission bits say, so the refusal shows only without its rights.
  RunUnprivileged([] {
    ScopedTempDir dir;
    fs::create_directory("locked");
    WriteFile("locked/old.pgn", "x");
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(PathValid("locked/new.pgn").valid);
    // An existing file there is valid: it can be rewritten in place.
    EXPECT_TRUE(PathValid("locked/old.pgn").valid);
    // Deleting old.pgn needs write permission on its directory, so this must come before dir goes
    // out of scope.
    fs::permissions("locked", fs::perms::owner_all);
  });
}

TEST(CheckRegularFile, GivesWhyANameIsNoReadableFile) {
  RunInChild(
      [] {
        ScopedTempDir dir;
        WriteFile("games.pgn", "x");
        fs::create_directory("folder");
        // A plain open of a pipe for reading waits for a writer, so a check that opened it that
        // way would hang here.
        ASSERT_EQ(0, ::mkfifo("pipe", 0600));
        fs::create_symlink("games.pgn", "link.pgn");
        fs::create_symlink("pipe", "pipe-link");
        const std::pair<const char*, int> cases[] = {
            {"games.pgn", 0},        {"link.pgn", 0},
            {"missing.pgn", ENOENT}, {"", ENOENT},
            {"folder", EISDIR},      {"pipe", ESPIPE},
            {"pipe-link", ESPIPE},   {"/dev/null", ENODEV},
        };
        for (const auto& [name, code] : cases) {
          SCOPED_TRACE(name);
          EXPECT_EQ(code, CheckRegularFile(name));
        }
      },
      10);
}

TEST(SameFile, ComparesTheFilesNotTheNames) {
  ScopedTempDir dir;
  WriteFile("Trial.txt", "x");
  WriteFile("copy.txt", "x");
  fs::create_directory("sub");
  fs::create_symlink("../Trial.txt", "sub/link.txt");
  fs::create_hard_link("Trial.txt", "hard.txt");
  // Kept in a variable because the table holds only the pointer from c_str().
  const std::string absolute = (dir.path() / "Trial.txt").string();
  // Equal content is not enough: copy.txt holds the same "x" but is another file. A missing name
  // is not even the same as itself, as there is no file to compare.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"Trial.txt", "Trial.txt", true},
      {"Trial.txt", "./Trial.txt", true},
      {"Trial.txt", "sub/../Trial.txt", true},
      {"Trial.txt", "sub/link.txt", true},
      {"Trial.txt", "hard.txt", true},
      {"Trial.txt", absolute.c_str(), true},
      {"Trial.txt", "copy.txt", false},
      {"Trial.txt", "missing.txt", false},
      {"missing.txt", "missing.txt", false},
      {"Trial.txt", "", false},
  };
  for (const auto& [first, second, same] : cases) {
    SCOPED_TRACE(std::string(first) + " / " + second);
    EXPECT_EQ(same, SameFile(first, second));
  }
}

TEST(TryDefaultExtensions, FirstExtensionThatOpensWins) {
  ScopedTempDir dir;
  // Appending an empty path adds the final slash that a home needs.
  const std::string home = (dir.path() / "").string();
  WriteFile("games.txt", "x");
  WriteFile("games.doc", "x");
  fs::create_directory("match.pgn");  // a directory does not open as a file
  WriteFile("match.doc", "x");
  // A name with a dot stays as it is, whether or not that file exists.
  const std::pair<const char*, const char*> cases[] = {
      {"games", "games.txt"}, {"games.old", "games.old"},
      {"match", "match.doc"}, {"none", "none"},
      {"GAMES", "GAMES"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    // The list is a run of three-letter extensions without separators, tried in order. For "match"
    // the directory match.pgn is passed over, match.txt is missing and match.doc opens. If none
    // opens, the bare name comes back, still with the home in front.
    const std::optional<ShortText> result =
        TryDefaultExtensions(home, "pgntxtdoc", name);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(home + expected, result->str());
    EXPECT_EQ(255u, result->capacity());
  }
  EXPECT_EQ(home + "games", TryDefaultExtensions(home, "", "games")->str());
}

TEST(TryDefaultExtensions, NamedPipeOrDeviceIsPassedOverWithoutWaiting) {
  RunInChild(
      [] {
        ScopedTempDir dir;
        ASSERT_EQ(0, ::mkfifo("games.pgn", 0600));
        fs::create_symlink("/dev/null", "games.txt");
        WriteFile("games.doc", "x");
        EXPECT_EQ("games.doc", *TryDefaultExtensions("", "pgntxtdoc", "games"));
        // Without "doc" in the list only the pipe and the device are left, so the name stays bare.
        EXPECT_EQ("games", *TryDefaultExtensions("", "pgntxt", "games"));
      },
      10);
}

TEST(TryDefaultExtensions, PgnComesBeforeTxt) {
  ScopedTempDir dir;
  WriteFile("games.pgn", "x");
  WriteFile("games.txt", "x");
  EXPECT_EQ("games.pgn", *TryDefaultExtensions("", "pgntxtdoc", "games"));
}

TEST(TryDefaultExtensions, ExtensionsNotInThreesGiveNothing) {
  // Five letters do not divide into threes. The list is refused even though "a.b" has a dot and
  // would take no extension.
  EXPECT_FALSE(TryDefaultExtensions("", "pgntx", "a.b").has_value());
}

TEST(AssignInHome, BareNamesGoToTheHome) {
  EXPECT_EQ("/opt/Tools/Tagmend.INI",
            AssignInHome("/opt/Tools/", "Tagmend.INI"));
  EXPECT_EQ("Tagmend.INI", AssignInHome("", "Tagmend.INI"));
  EXPECT_EQ("cfg/Tagmend.INI", AssignInHome("/opt/Tools/", "cfg/Tagmend.INI"));
}

}  // namespace
}  // namespace tagmend
