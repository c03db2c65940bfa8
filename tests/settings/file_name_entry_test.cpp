/*
 * Plays scripted replies to the two file name dialogues and checks the resulting name, the exact
 * text and, where the user quits, the exit code. The ShortText passed in is both the value offered
 * for editing and the place of the result. EnterSourceName wants a file that exists and gives "*"
 * when the user asks for the default; EnterDestinationName accepts a new file, and there "*" means
 * a cleared name. ExitCodeOf gives -1 when a dialogue returns normally. Names are relative, so
 * tests that touch files make a ScopedTempDir before anything else.
 */
#include "settings/file_name_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::ExitCodeOf;
using testing::FirstDifference;
using testing::ScopedTempDir;
using testing::WriteFile;

const std::string kIntro =
    "\n Underwrite with changes or press Enter to accept.\n";

// The first display and prompt of the editor for `label` and `value`.
std::string FirstDisplay(const std::string& label, const std::string& value) {
  // The second line has as many blanks as the label has letters, so typed characters fall exactly
  // under the value they replace.
  return kIntro + "\n " + label + " > " + value + "\n " +
         std::string(label.size(), ' ') + " > ";
}

// Expected both when the help is called for directly and after a one-character reply to a source
// name.
const std::string kUnderwriteHelp =
    "\n Underwrite Help:\n\n"
    " It is only necessary to underwrite text that is to be changed. To\n"
    " restore the original text, underwrite the entire field with blanks.\n";

TEST(EnterSourceName, CompletesABareNameWithTheFirstDefaultExtension) {
  // Slots in files that are not needed are null. A null first slot also marks the case in which no
  // file exists.
  struct Case {
    const char* name;
    const char* files[3];
    const char* offered;
  };
  // Together the cases fix the order pgn, txt, doc. With none of these present the bare name is
  // offered unchanged.
  const Case cases[] = {
      {"txt before doc", {"games.txt", "games.doc", nullptr}, "games.txt"},
      {"pgn first", {"games.doc", "games.pgn", "games.txt"}, "games.pgn"},
      {"doc last", {"games.doc", nullptr, nullptr}, "games.doc"},
      {"none present", {nullptr, nullptr, nullptr}, "games"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    for (const char* file : c.files) {
      if (file != nullptr) {
        WriteFile(file, "x");
      }
    }
    // Accept what is offered; a missing file ends in the restore question.
    ConsoleHarness harness("\nn\ny\n");
    ShortText name("games", 127);
    EnterSourceName(harness.console, "", "Source file", name);
    // Compares just the start, because the case without a file goes on with two more questions.
    EXPECT_EQ(FirstDisplay("Source file", c.offered),
              harness.Output().substr(
                  0, FirstDisplay("Source file", c.offered).size()));
    // A file that was found leaves its completed name. Otherwise n declines another try, y asks
    // for the default, and the result is "*".
    EXPECT_EQ(c.files[0] != nullptr ? c.offered : "*", name.str());
  }
}

TEST(EnterSourceName, PutsTheHomeDirectoryInFrontOfABareName) {
  ScopedTempDir dir;
  std::filesystem::create_directory("home");
  WriteFile("home/games.txt", "x");
  WriteFile("games.pgn", "x");  // not in the home directory: not offered
  ConsoleHarness harness("\n");
  // The prefix is joined as it stands, so "home/" brings its own slash, and the extension is then
  // looked for in that directory.
  ShortText name("games", 127);
  EnterSourceName(harness.console, "home/", "Source file", name);
  EXPECT_EQ(FirstDisplay("Source file", "home/games.txt"), harness.Output());
  EXPECT_EQ("home/games.txt", name.str());

  // A name with a dot is offered as it stands, without the home directory.
  ConsoleHarness dotted("\n");
  ShortText other("games.pgn", 127);
  EnterSourceName(dotted.console, "home/", "Source file", other);
  EXPECT_EQ("games.pgn", other.str());
}

TEST(EnterSourceName, NotFoundOffersRetryThenRestore) {
  ScopedTempDir dir;
  WriteFile("games.pgn", "x");
  // Enter, "y" to try again, fix the name, Enter.
  ConsoleHarness harness("\ny\n ames.pgn\n\n");
  ShortText name("gmes.pgn", 127);
  EnterSourceName(harness.console, "", "Source file", name);
  EXPECT_EQ("games.pgn", name.str());
  // Another try starts with the full display and the name that failed. After a change the editor
  // shows the new text and asks for Enter once more, this time without the introduction.
  const std::string expected =
      FirstDisplay("Source file", "gmes.pgn") +
      "\n File gmes.pgn could not be found. Try again? y/n > " +
      FirstDisplay("Source file", "gmes.pgn") +
      "\n Source file > games.pgn (press Enter if ok)\n" +
      std::string(12, ' ') + " > ";
  EXPECT_EQ(expected, harness.Output())
      << FirstDifference(expected, harness.Output());
}

TEST(EnterSourceName, RestoreAnswersGiveTheDefaultSignOrQuit) {
  // An exitCode of -1 stands for a normal return. A null name marks the cases in which the run
  // ends, so there is no result to compare.
  struct Case {
    const char* typed;
    int exitCode;
    const char* name;
  };
  const Case cases[] = {
      {"\nn\ny\n", -1, "*"},  // restore: the menu stores the default
      {"\n\nY\n", -1, "*"},   // an empty answer is no
      {"\nn\nn\n", 0, nullptr},
      {"\nq\n", 0, nullptr},  // "Q" to the question quits at once
      {"\nn\n", 3, nullptr},  // input ends at the question
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScopedTempDir dir;
    ConsoleHarness harness(c.typed);
    ShortText name("lost.pgn", 127);
    EXPECT_EQ(c.exitCode, ExitCodeOf(harness, [&] {
                EnterSourceName(harness.console, "", "Change Table file", name);
              }));
    if (c.name != nullptr) {
      EXPECT_EQ(c.name, name.str());
      EXPECT_EQ(FirstDisplay("Change Table file", "lost.pgn") +
                    "\n File lost.pgn could not be found. Try again? y/n > "
                    "\n Restore default file? y/n > ",
                harness.Output());
    }
  }
}

TEST(EnterSourceName, OneCharacterAnswers) {
  ScopedTempDir dir;
  WriteFile("games.txt", "x");
  // An asterisk typed here shows the help like h does; it does not clear the name.
  for (const char* answer : {"h", "H", "*"}) {
    SCOPED_TRACE(answer);
    // The value at entry comes back unchecked, not the completed name.
    ConsoleHarness harness(std::string(answer) + "\n");
    ShortText name("games", 127);
    EnterSourceName(harness.console, "", "Source file", name);
    EXPECT_EQ("games", name.str());
    EXPECT_EQ(FirstDisplay("Source file", "games.txt") + kUnderwriteHelp,
              harness.Output());
  }
  // As the whole reply, q in either case ends the run; it does not replace the first letter of the
  // name.
  for (const char* answer : {"q", "Q"}) {
    SCOPED_TRACE(answer);
    ConsoleHarness harness(std::string(answer) + "\n");
    ShortText name("games", 127);
    EXPECT_EQ(0, ExitCodeOf(harness, [&] {
                EnterSourceName(harness.console, "", "Source file", name);
              }));
  }
}

TEST(EnterSourceName, AnAsteriskNameReturnsAtOnce) {
  // There is no input to read, so a prompt would end the run instead of returning the name.
  ConsoleHarness harness;
  ShortText name("*", 127);
  EnterSourceName(harness.console, "", "Source file", name);
  EXPECT_EQ("*", name.str());
  EXPECT_EQ("", harness.Output());
}

TEST(EnterSourceName, ANameBeginningWithAnAsteriskIsNotFound) {
  ScopedTempDir dir;
  WriteFile("ax", "x");  // "*x" as a pattern would match it
  ConsoleHarness harness("\nn\ny\n");
  // The sign for the default is an asterisk on its own; with a second character it is an ordinary
  // name that has to exist.
  ShortText name("*x", 127);
  EXPECT_EQ(-1, ExitCodeOf(harness, [&] {
    EnterSourceName(harness.console, "", "Source file", name);
  }));
  EXPECT_EQ(FirstDisplay("Source file", "*x") +
                "\n File *x could not be found. Try again? y/n > "
                "\n Restore default file? y/n > ",
            harness.Output());
  EXPECT_EQ("*", name.str());
}

TEST(EnterSourceName, RemovesEveryBlankBeforeTheTest) {
  ScopedTempDir dir;
  WriteFile("Trial.txt", "x");
  // The deleted 'x' leaves a blank inside the name, which goes.
  ConsoleHarness harness("     *\n\n");
  // Five blanks pass over "Trial" and the asterisk falls on the x, which gives "Trial .txt";
  // without its blank that is the file created above.
  ShortText name("Trialx.txt", 127);
  EnterSourceName(harness.console, "", "Source file", name);
  EXPECT_EQ("Trial.txt", name.str());
}

TEST(EnterDestinationName, AcceptsANewOrExistingPath) {
  ScopedTempDir dir;
  WriteFile("old.txt", "x");
  {
    ConsoleHarness harness("\n");
    ShortText name("new.txt", 127);
    EnterDestinationName(harness.console, "Destination", name);
    EXPECT_EQ("new.txt", name.str());
    EXPECT_EQ(FirstDisplay("Destination", "new.txt"), harness.Output());
    // Entering a name only checks it; the file is not created here.
    EXPECT_FALSE(std::filesystem::exists("new.txt"));
  }
  {
    ConsoleHarness harness("\n");
    ShortText name("old.txt", 127);
    EnterDestinationName(harness.console, "Destination", name);
    EXPECT_EQ("old.txt", name.str());
    // An existing destination gives a bell and a warning but no question, and the name is
    // accepted.
    EXPECT_EQ(FirstDisplay("Destination", "old.txt") +
                  "\a\n Warning: file old.txt already exists\n",
              harness.Output());
  }
}

TEST(EnterDestinationName, KeepsBlanksAndOneCharacterNames) {
  ScopedTempDir dir;
  struct Case {
    const char* value;
    const char* typed;
    const char* name;
  };
  // Unlike in the source dialogue, a lone q or h is a file name, stored as a capital, and returns
  // without a second Enter. Another letter such as a is written over the first character and has
  // to be confirmed: "Trialout.txt" becomes "arialout.txt". The blank left by a deleted character
  // stays in the name.
  const Case cases[] = {
      {"Trialx.txt", "     *\n\n", "Trial .txt"},
      {"Trialout.txt", "q\n", "Q"},
      {"Trialout.txt", "h\n", "H"},
      {"Trialout.txt", "*\n", "*"},  // the menu clears the destination
      {"*", "", "*"},                // returns before the editor
      {"Trialout.txt", "a\n\n", "arialout.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ConsoleHarness harness(c.typed);
    ShortText name(c.value, 127);
    // The -1 matters most for q, which must not end the run here.
    EXPECT_EQ(-1, ExitCodeOf(harness, [&] {
      EnterDestinationName(harness.console, "Destination", name);
    }));
    EXPECT_EQ(c.name, name.str());
  }
  // Six names were accepted or cleared, and still no file was made.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(EnterDestinationName, BadPathOffersRetryThenRestore) {
  ScopedTempDir dir;
  ConsoleHarness harness("\nn\ny\n");
  ShortText name("nodir/out.txt", 127);
  EnterDestinationName(harness.console, "Destination", name);
  // The dialogue stores the default name itself, since "*" would mean a cleared destination.
  EXPECT_EQ("Trialout.txt", name.str());
  const std::string expected =
      FirstDisplay("Destination", "nodir/out.txt") +
      "\n File nodir/out.txt has bad path. Try again? y/n > "
      "\n Restore default filename? y/n > ";
  EXPECT_EQ(expected, harness.Output());

  // Declining both the new try and the default leaves no usable name, so the run ends with code 0.
  ConsoleHarness quits("\nn\nn\n");
  ShortText other("nodir/out.txt", 127);
  EXPECT_EQ(0, ExitCodeOf(quits, [&] {
              EnterDestinationName(quits.console, "Destination", other);
            }));
}

TEST(EnterDestinationName, EmptyNameAsksForAnAsterisk) {
  ScopedTempDir dir;
  // Enter on the empty value is refused, y shows the editor again, and the asterisk then says that
  // the name is meant to be empty.
  ConsoleHarness harness("\ny\n*\n");
  ShortText name("", 127);
  EnterDestinationName(harness.console, "Destination", name);
  EXPECT_EQ("*", name.str());
  const std::string expected =
      FirstDisplay("Destination", "") +
      "\n Type an * to clear a file name. Try again ? y/n > " +
      FirstDisplay("Destination", "");
  EXPECT_EQ(expected, harness.Output())
      << FirstDifference(expected, harness.Output());
}

TEST(ShowUnderwriteHelp, WritesItsLines) {
  ConsoleHarness harness;
  ShowUnderwriteHelp(harness.console);
  EXPECT_EQ(kUnderwriteHelp, harness.Output());
}

}  // namespace
}  // namespace tagmend
