#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::ExitCodeOf;

TEST(ReadCommandLine, NoArgumentLeavesTheHomeEmpty) {
  const CommandLineResult result =
      ReadCommandLine({{}, "/opt/Tools/tagmend", "/home/u"});
  EXPECT_TRUE(result.homeDirectory.empty());
  EXPECT_FALSE(result.fileName.has_value());
}

TEST(ReadCommandLine, OneArgumentSetsHomeAndAbsoluteName) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"Games.PGN", "/home/U", "/home/U/Games.PGN"},
      {"sub/Games.pgn", "/home/U/", "/home/U/sub/Games.pgn"},
      {"/data/Games.PGN", "/home/U", "/data/Games.PGN"},
      {"", "/home/U", ""},
  };
  for (const auto& [argument, current, expected] : cases) {
    SCOPED_TRACE(argument);
    const CommandLineResult result =
        ReadCommandLine({{argument}, "/opt/Tools/tagmend", current});
    EXPECT_EQ("/opt/Tools/", result.homeDirectory);
    ASSERT_TRUE(result.fileName.has_value());
    EXPECT_EQ(expected, *result.fileName);
  }
}

TEST(ReadCommandLine, LongNameIsCutTo127) {
  const CommandLineResult result = ReadCommandLine(
      {{"/" + std::string(200, 'g')}, "/opt/tagmend", "/home/u"});
  ASSERT_TRUE(result.fileName.has_value());
  EXPECT_EQ("/" + std::string(126, 'g'), *result.fileName);
}

TEST(ReadCommandLine, TwoArgumentsAreFatal) {
  ConsoleHarness h("\n");
  EXPECT_EQ(0, ExitCodeOf(h, [] {
              ReadCommandLine({{"a.pgn", "b.pgn"}, "/opt/tagmend", "/"});
            }));
  EXPECT_EQ(
      "\nTerminating Error:  program was given more than one input "
      "parameter\nPress Enter to Halt...",
      h.Output());
}

}  // namespace
}  // namespace tagmend
