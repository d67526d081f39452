/*
 * Checks how a command line is taken apart into numbered arguments, once from a single text line
 * and once from the argument vector of a process. The line set last is shared state inside
 * cmdline, so a test first sets a line and then asks for count, value, length and status. In the
 * text form blanks and leading quotes decide where a word ends; in the process form the words
 * count as given, whatever characters they hold. The refusal of an empty argument stops the
 * program and is therefore run inside testsupport::Capture.
 */
#include "tools/simfile/cmdline.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace {

struct SplitCase {
  const char* what;
  std::string line;
  int count;
  std::vector<std::string> args;  // arguments 1, 2, ...
};

TEST(CmdLine, SplitsByTheToolsOwnRules) {
  const std::vector<SplitCase> cases = {
      {"plain words", "prog one two three", 3, {"one", "two", "three"}},
      {"quoted program token", "\"C:\\My Tools\\prog.exe\" a b c", 3, {"a", "b", "c"}},
      {"quoted word with a blank", "prog \"a b\" c", 2, {"a b", "c"}},
      {"two quotes side by side", "prog \"\" c", 1, {"c"}},
      {"leading blank inside quotes", "prog \" a\"", 1, {" a"}},
      {"letter after closing quote is lost", "prog \"ab\"c def", 2, {"ab", "def"}},
      {"quote inside a word is ordinary", "prog a\"b c", 2, {"a\"b", "c"}},
      {"tabs do not separate", "prog a\tb", 1, {"a\tb"}},
      {"runs of blanks", "   prog    x     y   ", 2, {"x", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cmdline::SetCommandLineText(c.line, "/bin/prog");
    EXPECT_EQ(cmdline::argumentCount(), c.count);
    // Argument numbers start at 1 because number 0 stands for the executable, so args[0] is
    // compared with argument 1.
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      const cmdline::Argument a = cmdline::getArgument(static_cast<int>(i + 1));
      EXPECT_EQ(a.status, 0);
      EXPECT_EQ(a.value, c.args[i]);
      EXPECT_EQ(a.length, static_cast<int>(c.args[i].size()));
    }
  }
}

TEST(CmdLine, UnclosedQuoteRunsToTheEndOfTheBuffer) {
  // The quote sits at position 6 and the word starts at 7, which in a buffer of 2000 gives 2000 -
  // 6 = 1994 characters, trailing blanks included.
  cmdline::SetCommandLineText("prog \"abc");
  const cmdline::Argument a = cmdline::getArgument(1);
  // Positions 7 .. 2000 of the blank-padded buffer.
  EXPECT_EQ(a.length, cmdline::kBufferLength - 6);
  EXPECT_EQ(a.value.substr(0, 3), "abc");
  EXPECT_EQ(a.value.find_first_not_of(' ', 3), std::string::npos);
  EXPECT_EQ(cmdline::argumentCount(), 1);
}

TEST(CmdLine, ArgumentNumbersOutsideTheLine) {
  cmdline::SetCommandLineText("prog a b", "/opt/tools/prog");
  const cmdline::Argument beyond = cmdline::getArgument(3);
  EXPECT_EQ(beyond.status, 2);
  EXPECT_EQ(beyond.length, 0);
  // This holds for an empty value as well as for one made of blanks, so only the absence of real
  // text is required.
  EXPECT_EQ(beyond.value.find_first_not_of(' '), std::string::npos);
  const cmdline::Argument negative = cmdline::getArgument(-1);
  EXPECT_EQ(negative.status, 1);
  EXPECT_EQ(negative.length, 0);
  const cmdline::Argument exe = cmdline::getArgument(0);
  EXPECT_EQ(exe.status, 0);
  EXPECT_EQ(exe.value, "/opt/tools/prog");
  EXPECT_EQ(exe.length, 15);
}

TEST(CmdLine, LongArgumentIsHandedOutWhole) {
  const std::string longWord(700, 'x');
  cmdline::SetCommandLineText("prog " + longWord + " b");
  const cmdline::Argument a = cmdline::getArgument(1);
  EXPECT_EQ(a.length, 700);
  EXPECT_EQ(a.value, longWord);
  // The word after the long one must still be found, which shows that the 700 characters do not
  // upset the search for later arguments.
  EXPECT_EQ(cmdline::getArgument(2).value, "b");
}

TEST(CmdLine, LineIsCutAfter1999Characters) {
  // "prog " is 5 characters; the word starts at position 6 and is cut at 1999.
  cmdline::SetCommandLineText("prog " + std::string(3000, 'y') + " lost");
  EXPECT_EQ(cmdline::argumentCount(), 1);
  EXPECT_EQ(cmdline::getArgument(1).length, 1999 - 5);
  EXPECT_EQ(cmdline::getArgument(2).status, 2);
}

TEST(CmdLine, EmptyLineIsCountedAfreshNextTime) {
  cmdline::SetCommandLineText("");
  // Without even a program token the count is -1. The last step sets a usable line to prove that
  // this result is not kept for the next one.
  EXPECT_EQ(cmdline::argumentCount(), -1);
  cmdline::SetCommandLineText("   ");
  EXPECT_EQ(cmdline::argumentCount(), -1);
  cmdline::SetCommandLineText("prog a");
  EXPECT_EQ(cmdline::argumentCount(), 1);
}

// Positions count from 1 and include both ends: in "  ab cd" the word ab runs from 3 to 4. The
// second argument limits how many characters are looked at, and 0 for both ends means that no word
// was found.
TEST(CmdLine, NextTokenFindsTheFirstBlankSeparatedWord) {
  int s = -1;
  int e = -1;
  cmdline::nextToken("  ab cd", 7, s, e);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(e, 4);
  cmdline::nextToken("  ab cd", 4, s, e);
  EXPECT_EQ(e, 4);
  cmdline::nextToken("x\ty", 3, s, e);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 3);
  cmdline::nextToken("    ", 4, s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 0);
  cmdline::nextToken("abc", 0, s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 0);
}

// The process's arguments, handed over one by one as main receives them.
void SetProcessArguments(std::vector<std::string> words) {
  // The pointers refer to this function's own copy of the words and end with it. No closing null
  // pointer is added, since the count goes along.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  cmdline::SetProcessCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CmdLine, ProcessArgumentsCountAsTheSystemGivesThem) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after the program token
    // Number of the first argument that is empty or holds only blanks, 0 if there is none. A word
    // of two quote characters is not empty here.
    int firstEmpty;
  } cases[] = {
      {"blanks inside", {"my profile.txt", "params.txt", "out dir/TRsim.nc"}, 0},
      {"leading quote", {"\"a", "b", "c\""}, 0},
      {"empty last", {"ref.nc", "TRsim.nc", ""}, 3},
      {"blank only in the middle", {"a", "   ", "c"}, 2},
      {"tab and quotes", {"x\ty", "\"\""}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> words{"tool"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    SetProcessArguments(words);
    ASSERT_EQ(cmdline::argumentCount(), static_cast<int>(c.args.size()));
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      const cmdline::Argument a = cmdline::getArgument(static_cast<int>(i + 1));
      EXPECT_EQ(a.status, 0);
      EXPECT_EQ(a.value, c.args[i]);
      EXPECT_EQ(a.length, static_cast<int>(c.args[i].size()));
    }
    EXPECT_EQ(cmdline::getArgument(static_cast<int>(c.args.size()) + 1).status, 2);
    EXPECT_EQ(cmdline::firstEmptyArgument(), c.firstEmpty);
  }
  // Argument 0 is the running executable's full path, not argv[0].
  EXPECT_EQ(cmdline::getArgument(0).value, std::filesystem::canonical("/proc/self/exe").string());
  // A long argument is not cut.
  SetProcessArguments({"tool", std::string(3000, 'z')});
  // The limit of 1999 characters belongs to the one-string form alone.
  EXPECT_EQ(cmdline::getArgument(1).length, 3000);
}

TEST(CmdLine, EmptyArgumentIsRefusedByItsPosition) {
  SetProcessArguments({"extractTRinfo", "ref.nc", "TRsim.nc", ""});
  auto outcome = testsupport::Capture([] { cmdline::RefuseEmptyArgument("extractTRinfo"); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_NE(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.stopMessage, "extractTRinfo: command-line argument 3 is empty; every argument must name a file.");
  SetProcessArguments({"extractTRinfo", "ref.nc", "TRsim.nc"});
  EXPECT_FALSE(testsupport::Capture([] { cmdline::RefuseEmptyArgument("extractTRinfo"); }).stopped);
  // In a one-string line an empty word cannot be told apart: "" holds no argument.
  cmdline::SetCommandLineText("prog a \"\" b");
  EXPECT_EQ(cmdline::firstEmptyArgument(), 0);
}

}  // namespace
