// The keyword walker of the water-quality keyword files, the conventions of
// their section readers and the shared diagnostics.
#include "tools/wqtext/keywordfile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace {

using keywordfile::SecondWord;
using keywordfile::Section;
using keywordfile::SectionInput;
using keywordfile::SectionResult;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// A walk over `text` with a small section table: each section reads one
// integer value line and records what it got.
struct Walk {
  Strings read;  // "KEYWORD=value" per section read
  testsupport::Outcome outcome;
};

Walk WalkText(const std::string& text, SectionResult alphaResult = SectionResult::Read) {
  testsupport::TempDir dir;
  listdirected::Input file;
  const std::string path = dir.Write("k.txt", text);
  EXPECT_EQ(file.Open(path), 0);
  Walk w;
  auto reader = [&](std::string keyword, SectionResult result) {
    return [&w, &file, keyword, result] {
      SectionInput in(file, "Test group");
      int v = -1;
      if (!in.Values(keyword, {&v}, 2)) return SectionResult::Failed;
      w.read.push_back(keyword + "=" + std::to_string(v));
      return result;
    };
  };
  const std::vector<Section> sections{
      {"ALPHA", {}, SecondWord::Any, reader("ALPHA", alphaResult)},
      {"PATHOGEN", {}, SecondWord::Any, reader("PATHOGEN", SectionResult::Read)},
      {"PATHOGEN/MICROBIAL", {}, SecondWord::Any, reader("PATHOGEN/MICROBIAL", SectionResult::Read)},
      {"DISSOLVED", "OXYGEN", SecondWord::Required, reader("DISSOLVED OXYGEN", SectionResult::Read)},
      {"CNP", "CYCLING", SecondWord::NoneOr, reader("CNP", SectionResult::Read)},
  };
  w.outcome = Capture([&] { keywordfile::WalkSections(file, "k.txt", sections); });
  return w;
}

TEST(KeywordWalker, WordsLinesAndSections) {
  struct Case {
    std::string text;
    Strings read;
    Strings echo;
  };
  const std::vector<Case> cases = {
      // A keyword alone on its line takes its second word from the next line,
      // and one more line is passed over before the section.
      {"ALPHA\nnext line\nskipped\n5 the value\nBETA x\n", {"ALPHA=5"}, {"    ALPHA", "    BETA", "    "}},
      {"ALPHA words\nskipped\n6\n", {"ALPHA=6"}, {"    ALPHA", "    "}},
      // Unquoted, the slash ends the read after "PATHOGEN"; quoted, it is part of the keyword.
      {"PATHOGEN/MICROBIAL\nskipped\n7\n", {"PATHOGEN=7"}, {"    PATHOGEN", "    "}},
      {"'PATHOGEN/MICROBIAL' x\nskipped\n8\n", {"PATHOGEN/MICROBIAL=8"}, {"    PATHOGEN/MICROBIAL", "    "}},
      // A "!" alone makes the next line's first word the comment's second word.
      {"!\nALPHA x\nskipped\n1\n", {}, {"    skipped", "    "}},
      {"! ALPHA\n  ! another comment\nEOF\nALPHA x\n", {}, {"    EOF"}},
      {"ENDFILE", {}, {"    ENDFILE"}},
      {"alpha x\nskipped\n1\n", {}, {"    alpha", "    skipped", "    "}},
      // Rules for the second word.
      {"DISSOLVED OXYGEN\nskipped\n2\nDISSOLVED /\nDISSOLVED oxygen\n", {"DISSOLVED OXYGEN=2"},
       {"    DISSOLVED", "    DISSOLVED", "    DISSOLVED", "    "}},
      {"CNP x\nCNP /\nskipped\n3\nCNP CYCLING\nskipped\n4\n", {"CNP=3", "CNP=4"}, {"    CNP", "    CNP", "    CNP", "    "}},
      // A carriage return alone is no second word.
      {"CNP '\r'\nskipped\n5\n", {"CNP=5"}, {"    CNP", "    "}},
      {"", {}, {"    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Walk w = WalkText(c.text);
    EXPECT_FALSE(w.outcome.stopped) << w.outcome.out;
    EXPECT_EQ(w.read, c.read);
    EXPECT_EQ(Lines(w.outcome.out), c.echo);
  }
  // An unclosed quote in the words of a step is a failure no reader tests for.
  const Walk broken = WalkText("ALPHA 'x\n");
  EXPECT_EQ(broken.outcome.exitStatus, zlt::kExitUntested);
  EXPECT_NE(broken.outcome.stopMessage.find("k.txt at line 1"), std::string::npos) << broken.outcome.stopMessage;
  // A section can end the file.
  const Walk w = WalkText("ALPHA x\nskipped\n9\nALPHA y\nskipped\n10\n", SectionResult::EndOfFile);
  EXPECT_EQ(w.read, Strings{"ALPHA=9"});
}

TEST(KeywordWalker, AValueThatCannotBeReadStopsWithTheFileName) {
  const Strings expected{" Reading error encountered",
                         "    Category: Peluna Constants",
                         "    Group: Test group",
                         "    Constant name: ALPHA",
                         "    Iteration:    2",
                         "",
                         " InputAndCheck:  error during read of constants/parameters input file",
                         "                 input file name:  k.txt",
                         "",
                         " Stop due to fatal read error of consts/params input file"};
  // After the iteration: the file and the line, with the text found or where the file ended.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ALPHA x\nskipped\nabc\n", "/k.txt, line 3: 'abc' is not a valid integer"},
      {"ALPHA", "/k.txt ends after line 1"}};
  for (const auto& [text, where] : cases) {
    const Walk w = WalkText(text);
    EXPECT_TRUE(w.outcome.stopped);
    EXPECT_EQ(w.outcome.stopMessage, "Stop - Program terminated.");
    Strings lines = Lines(w.outcome.out);
    lines.erase(lines.begin());  // the echo
    ASSERT_GT(lines.size(), 5U);
    EXPECT_TRUE(lines[5].starts_with("    File: ") && lines[5].ends_with(where)) << lines[5];
    lines.erase(lines.begin() + 5);
    EXPECT_EQ(lines, expected);
  }
}

TEST(KeywordWalker, SectionSkipsAndWriteCheck) {
  testsupport::TempDir dir;
  listdirected::Input file;
  ASSERT_EQ(file.Open(dir.Write("s.txt", "a\nb\n")), 0);
  SectionInput in(file, "Group");
  auto out = Capture([&] { EXPECT_FALSE(in.SkipOrReport(3, "Error skipping the phytoplankton header")); });
  EXPECT_EQ(out.out,
            " Error skipping the phytoplankton header\n    File: " + dir.file("s.txt") + " ends after line 2\n");
  out = Capture([&] { in.Skip(1); });
  EXPECT_EQ(out.exitStatus, zlt::kExitUntested);
  EXPECT_NE(out.stopMessage.find("s.txt"), std::string::npos);

  out = Capture([&] { EXPECT_FALSE(keywordfile::WriteAndCheck(false)); });
  EXPECT_EQ(Lines(out.out), (Strings{"", " WriteAndCheck:  error during write of PELUNA constants/parameter", "",
                                     " Stop due to fatal write error of PELUNA consts/params "}));
  EXPECT_FALSE(out.stopped);
  out = Capture([&] { EXPECT_TRUE(keywordfile::WriteAndCheck(true)); });
  EXPECT_EQ(out.out, "");
}

}  // namespace
