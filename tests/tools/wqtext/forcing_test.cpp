// The forcing configuration file and the forcing text store: the lines and
// data files a configuration takes, and every way reading them fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "tools/wqtext/forcingconfig.hpp"
#include "tools/wqtext/pelunaforcingpreproc.hpp"
#include "tools/wqtext/pelunainitpreproc.hpp"

namespace {

using pelunaForcingPreproc::ForcingStore;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// A region of a configuration text: its name, a number and its data files.
std::string Region(const Strings& files) {
  // The text has three lines for the region and three more for each data file: the name, the
  // identifier count and the identifiers. A region with n files therefore takes 3 + 3n lines,
  // which the expected line counts below rely on.
  std::string text = "region\n0.5\n" + std::to_string(files.size()) + "\n";
  for (const std::string& f : files) text += f + "\n2\nDOC PO4\n";
  return text;
}

// Paths in the temporary directory hold slashes, which would end an unquoted name. An apostrophe
// inside the name is not doubled, so the path must not contain one.
std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// Runs the layout reader alone, on an open file. The data files named in the texts need not exist,
// since this step gathers their names without opening them.
TEST(ForcingConfig, LinesAndDistinctDataFiles) {
  testsupport::TempDir dir;
  struct Case {
    std::string text;
    bool ok;
    // The names and the line count are compared for accepted texts; a refused text is judged by
    // its report.
    Strings names;
    int lines;
    // The whole output, which is empty for an accepted text.
    Strings report;
  };
  const std::vector<Case> cases = {
      {"1\n" + Region({"a.txt"}) + "text after the layout\n", true, {"a.txt"}, 7, {}},
      // Repeats are dropped at their later mentions; case and leading blanks count.
      {"3 regions\n" + Region({"a.txt", "b.txt", "a.txt"}) + Region({"'  b.txt'", "A.txt"}) + Region({"b.txt"}),
       true,
       {"a.txt", "b.txt", "  b.txt", "A.txt"},
       1 + 3 * 3 + 3 * 6,
       {}},
      // A name is the first word: a slash ends it unless it is quoted.
      {"1\n" + Region({"data/c.txt more words"}), true, {"data"}, 7, {}},
      {"1\n" + Region({"'data/c.txt'"}), true, {"data/c.txt"}, 7, {}},
      // A blank line before a value is part of the stored configuration.
      {"\n1\n" + Region({"a.txt"}), true, {"a.txt"}, 8, {}},
      {"0\n",
       false,
       {},
       0,
       {" GetForcingDataDetails:  Number of Forcing Region = 0",
        " GetForcingDataDetails:  Error whilst obtaining number of forcing region from PELUNA forcing file"}},
      {"1\nregion\n0.5\n-2\n",
       false,
       {},
       0,
       {" GetForcingDataDetails:  line =   4 shows number of  forcing data files =     -2"}},
      {"1.5\n",
       false,
       {},
       0,
       {"    CheckReadStatus:  readStatus =   5010", "    Error during read of PELUNA forcing file",
        "    Problem occurred whilst trying to read line number   1",
        "    File: " + dir.file("config.txt") + ", line 1: '1.5' is not a valid integer"}},
      {"2\n" + Region({"a.txt"}) + "region\n",
       false,
       {},
       0,
       {"    CheckReadStatus:  readStatus =     -1", "    Unexpected end of file during read of PELUNA forcing file",
        "    Problem occurred whilst trying to read line number   9"}},
      // The unused real number, the identifier count and its line are read
      // as the model reads them.
      {"1\nregion\nnan\n1\na.txt\n2\nDOC PO4\n",
       false,
       {},
       0,
       {" GetForcingDataDetails:  line 3: NaN cannot be used: it must be a finite number."}},
      {"1\nregion\n0.5\n1\na.txt\n2147483647\nDOC PO4\n",
       false,
       {},
       0,
       {" GetForcingDataDetails:  line 6: 2147483647 cannot be used: line 7 does not list that many identifiers."}},
      {"1\nregion\n0.5\n1\na.txt\n3\nDOC PO4\n",
       false,
       {},
       0,
       {" GetForcingDataDetails:  line 6: 3 cannot be used: line 7 does not list that many identifiers."}},
      {"1\nregion\n0.5\n1\na.txt\n-1\nDOC PO4\n",
       false,
       {},
       0,
       {" GetForcingDataDetails:  line 6: -1 cannot be used: a number of identifiers cannot be negative."}},
      {"1\nregion\n0.5\n1\na.txt\ninf\nDOC PO4\n",
       false,
       {},
       0,
       {"    CheckReadStatus:  readStatus =   5010", "    Error during read of PELUNA forcing file",
        "    Problem occurred whilst trying to read line number   6",
        "    File: " + dir.file("config.txt") + ", line 6: 'inf' is not a valid integer"}},
      {"1\nregion\n0.5\n1\na.txt\n0\n\n", true, {"a.txt"}, 7, {}},
      {"1\nregion\n0.5\n1\na.txt\n3\n3*DOC\n", true, {"a.txt"}, 7, {}},
      {"1\n" + Region({"/data/a.txt"}),
       false,
       {},
       0,
       {" GetForcingDataDetails:  line 5 names no data file; a name holding a slash or a blank must be quoted."}},
      {"1\n" + Region({std::string(65, 'n')}),
       false,
       {},
       0,
       {" GetForcingDataDetails:  the data file name on line 5 has 65 characters; at most 64 are allowed.",
        "    Name: " + std::string(65, 'n')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new input for each row, so that position and line number start again at the beginning.
    listdirected::Input file;
    ASSERT_EQ(file.Open(dir.Write("config.txt", c.text)), 0);
    // The outputs start at -1, a value no accepted row expects, so a result that was never set
    // shows up.
    int numFiles = -1;
    Strings names;
    int lines = -1;
    bool ok = false;
    const auto out = Capture([&] { ok = pelunaForcingPreproc::GetForcingDataDetails(file, numFiles, names, lines); });
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(Lines(out.out), c.report);
    if (c.ok) {
      EXPECT_EQ(names, c.names);
      // The number of files is that of the distinct names, not of the mentions.
      EXPECT_EQ(numFiles, static_cast<int>(c.names.size()));
      EXPECT_EQ(lines, c.lines);
    }
  }
}

// Follows one configuration through the store: two regions mention three data files, the first of
// them twice, and the configuration text is kept beside one copy of each data file.
TEST(ForcingText, StoresTheConfigurationAndEachDataFileOnce) {
  testsupport::TempDir dir;
  // The third line ends this file, although blanks stand before EOF and words follow it. The line
  // of 700 characters is over the length limit but comes later, so it must not cause a failure.
  const std::string a = dir.Write("a.txt", "DATE DOC\n2001001 1.0\n  EOF of the data\n" + std::string(700, 'x') + "\n");
  // The end mark has to be a whole word in capitals. EOFX and eof are stored as data, and the
  // third line ends the file.
  const std::string b = dir.Write("b.txt", "EOFX is data\neof too\nEOF\n");
  // The layout takes 1 + (3 + 2 * 3) + (3 + 3) = 16 lines. The notes after it are not stored.
  const std::string configText =
      "2\n" + Region({Quoted(a), Quoted(b)}) + Region({Quoted(a)}) + "notes after the layout\n";
  const std::string config = dir.Write("force.txt", configText);
  ForcingStore store;
  bool ok = false;
  // The name is passed with a blank at its end. The message and the stored file name below are
  // expected without it.
  auto out =
      Capture([&] { ok = pelunaForcingPreproc::ReadPelunaForcing(config + " ", pnlayout::kBoundaryForcing, store); });
  ASSERT_TRUE(ok) << out.out;
  EXPECT_EQ(out.out, " ReadPelunaForcing:  file = " + config + "   numOfLines =     16\n\n");
  // The two kinds of forcing are kept apart: reading one leaves the other without a text, which is
  // shown by a null pointer.
  EXPECT_EQ(pelunaForcingPreproc::GetPelunaForcingStruct(store, pnlayout::kThreeDimForcing), nullptr);
  const pnlayout::ForcingText* f = pelunaForcingPreproc::GetPelunaForcingStruct(store, pnlayout::kBoundaryForcing);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Config.FileName, config);
  EXPECT_EQ(f->Config.NumOfLines, 16);
  ASSERT_EQ(f->Config.TextLines.size(), 16U);
  // Stored lines are filled up with blanks to 600 characters: DOC PO4 has 7, so 593 follow.
  EXPECT_EQ(f->Config.TextLines[15], "DOC PO4" + std::string(593, ' '));
  EXPECT_EQ(f->NumOfDataFiles, 2);
  ASSERT_EQ(f->Data.size(), 2U);
  EXPECT_EQ(f->Data[0].FileName, a);
  // The line with the end mark is stored and counted too.
  EXPECT_EQ(f->Data[0].NumOfLines, 3);  // up to the line whose first word is EOF
  EXPECT_EQ(f->Data[0].TextLines[2], pelunaInitPreproc::StoredLine("  EOF of the data"));
  EXPECT_EQ(f->Data[1].NumOfLines, 3);

  out = Capture([&] { pelunaForcingPreproc::DumpResults(store, pnlayout::kBoundaryForcing); });
  // Besides the stored text, the dump writes three lines for the configuration and two for each
  // data file, 29 lines in all.
  EXPECT_EQ(Lines(out.out).size(), 3U + 16U + 2U * (2U + 3U));
}

// Covers the two ways a read can end badly: it returns false, or it stops the program. In both
// cases the store must not claim that the forcing was read.
TEST(ForcingText, Failures) {
  testsupport::TempDir dir;
  // The smallest usable data file, for the rows whose fault lies elsewhere.
  const std::string good = dir.Write("good.txt", "1\nEOF\n");
  struct Case {
    std::string config;
    // The kind of forcing; 1 and 2 are accepted and 3 is not.
    int type;
    Strings tail;      // the last lines written
    std::string stop;  // empty: the read returns false
  };
  // Two lines and no end mark, so the reader fails when it looks for a third.
  const std::string noEnd = dir.Write("noend.txt", "1\n2\n");
  // One character more than the 600 a line may have.
  const std::string wide = dir.Write("wide.txt", "1\n" + std::string(601, 'w') + "\nEOF\n");
  const std::string config = dir.file("c.txt");
  // The place of the fault decides how the read ends. A wrong kind, a data file that cannot be
  // opened, a broken layout and a configuration line that is too long return false. Once a data
  // file is open, a missing end mark or a line that is too long stops the program. The long
  // configuration line has 7 + 600 = 607 characters.
  const std::vector<Case> cases = {
      {"1\n" + Region({Quoted(good)}),
       3,
       {" ReadPelunaForcing: Forcing method is incorrect.",
        " Type of Forcing has to be either THREEDIM_FORCING or BNDRY_FORCING."},
       ""},
      {"1\n" + Region({Quoted(dir.file("none.txt"))}),
       1,
       {" ReadPelunaForcing:  error on attemp to open " + dir.file("none.txt") + " for reading.   [2]",
        "    openStatus = 2"},
       ""},
      {"1\nregion\n",
       1,
       {"    Problem occurred whilst trying to read line number   3",
        " GetForcingDataDetails:  Error found in file " + config},
       ""},
      {"1\nregion " + std::string(600, 'r') + "\n0.5\n1\n" + Quoted(good) + "\n0\n\n",
       1,
       {" ValidateTextLine:  line number    2 is too long", "    Maximum allowed line length is 600 characters.",
        " ValidateTextLine:  Error is found in file, " + config},
       ""},
      {"1\n" + Region({Quoted(noEnd)}),
       1,
       {"    CheckReadStatus:  readStatus =     -1", "    Unexpected end of file during read of PELUNA forcing file",
        "    Problem occurred whilst trying to read line number   3", " ReadLine:  error on attempt to read " + noEnd},
       "Stop - Program terminated."},
      {"1\n" + Region({Quoted(wide)}),
       2,
       {" ReadLine:  line number    2 is too long", "    Maximum allowed line length is 600 characters.",
        "    File: " + wide},
       "ReadLine:  input line too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    dir.Write("c.txt", c.config);
    ForcingStore store;
    bool ok = false;
    const auto out = Capture([&] { ok = pelunaForcingPreproc::ReadPelunaForcing(config, c.type, store); });
    EXPECT_FALSE(ok);
    // For a row that only returns false the expected message is empty, so this also shows that the
    // program was not stopped.
    EXPECT_EQ(out.stopMessage, c.stop);
    Strings lines = Lines(out.out);
    // Keeps the last lines, as many as the row expects; earlier output is not compared.
    if (lines.size() > c.tail.size())
      lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(c.tail.size()));
    EXPECT_EQ(lines, c.tail);
    // Neither kind may be marked as read, whichever one was asked for.
    EXPECT_FALSE(store.ForcingIsRead[0] || store.ForcingIsRead[1]);
  }
  // A configuration file that is missing has its own message, ending in [1]; a missing data file,
  // in the table above, gives [2].
  ForcingStore store;
  bool ok = true;
  const auto out = Capture([&] { ok = pelunaForcingPreproc::ReadPelunaForcing(dir.file("none.txt"), 1, store); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out.out),
            (Strings{" ReadPelunaForcing:  error on attempt to open " + dir.file("none.txt") + " for reading.   [1]",
                     "    openStatus = 2"}));
}

// The blocks of a data file are checked as they are stored: each date a
// valid date of its own within its region, each level count matched
// by its rows, each value finite. One edit of a good file per row.
TEST(ForcingText, DataBlocksTheModelCannotUse) {
  testsupport::TempDir dir;
  const std::string good =
      "basin 2005001.0 2\nDEPTH  0.0  40.0\nNO3   0.40  0.60\n"
      "basin 2005016.0 2\nDEPTH  0.0  40.0\nNO3   0.20  0.60\nEOF\n";
  struct Case {
    // The first match in the good file is the one replaced, so an edit of the NO3 or DEPTH rows
    // falls in the first block when both blocks hold the same text.
    std::string from, to;  // the edit of the good file
    int line;              // the line refused (0: accepted)
    std::string what;      // the start of the reason given
  };
  const std::vector<Case> cases = {
      {"", "", 0, ""},
      {"NO3   0.40  0.60", "! a comment line\nNO3   0.40  0.60 0.7", 0, ""},
      {"2005001.0", "nan", 1, "the block date nan cannot be used"},
      {"2005001.0", "1e12", 1, "the block date 1e12 cannot be used"},
      {"2005001.0", "2005367.0", 1, "the block date 2005367.0 cannot be used"},
      {"2005001.0", "-3", 1, "the block date -3 cannot be used"},
      {"2005016.0", "2005001.0", 4, "the block date 2005001.0 repeats a date of an earlier block of basin"},
      {"2005001.0", "2005031.0", 0, ""},  // out of order: the model sorts the blocks
      {"2005001.0 2", "2005001.0 2147483647", 2, "the row holds 2 values, but its block (line 1) announces 2147483647"},
      {"2005001.0 2", "2005001.0 0", 1, "the number of levels 0 cannot be used"},
      {"2005001.0 2", "2005001.0 two", 1, "a block header must give the region, the date and the number of levels."},
      {"NO3   0.40  0.60", "NO3   0.40", 3, "the row holds 1 values, but its block (line 1) announces 2"},
      {"NO3   0.40  0.60", "NO3   inf  0.60", 3, "the value inf cannot be used"},
      {"DEPTH  0.0  40.0\nNO3   0.40  0.60\n", "", 1, "the block announces 2 levels but no row of values follows it."},
      {"NO3   0.40  0.60", "NO3", 3, "the row holds 0 values, but its block (line 1) announces 2"},
      // The model passes over rows of identifiers the region does not list
      // for this file, and over the blocks of regions it does not have.
      {"NO3   0.40  0.60", "NH4   0.01\nNO3   0.40  0.60", 0, ""},
      {"basin 2005016.0 2", "other 2005010.0 3\nNO3 0.1 0.2 0.3\nbasin 2005016.0 2", 0, ""},
  };
  const std::string data = dir.file("nitrate3D.txt");
  // One region, basin, with one data file and the single identifier NO3. The configuration stays
  // the same for all rows; the data file it names is rewritten for each.
  const std::string config = dir.Write("c.txt", "1\nbasin\n40.0\n1\n" + Quoted(data) + "\n1\nNO3\n");
  for (const Case& c : cases) {
    std::string text = good;
    // If the text to replace is not in the good file, replace throws, so a mistyped row fails
    // instead of testing the good file unnoticed.
    if (!c.from.empty()) text.replace(text.find(c.from), c.from.size(), c.to);
    SCOPED_TRACE(text);
    dir.Write("nitrate3D.txt", text);
    ForcingStore store;
    bool ok = false;
    const auto out = Capture([&] { ok = pelunaForcingPreproc::ReadPelunaForcing(config, 1, store); });
    EXPECT_EQ(ok, c.line == 0) << out.out;
    // An accepted file leaves no report to compare.
    if (c.line == 0) continue;
    const Strings lines = Lines(out.out);
    // The checks below index the second line from the end, so fewer than two lines must end the
    // test here.
    ASSERT_GE(lines.size(), 2U);
    // Calling rfind with position 0 can match at the start of the line only, so this is a test for
    // a prefix. The row gives the start of the reason, and the rest of the line is not compared.
    EXPECT_EQ(lines[lines.size() - 2].rfind(" ReadPelunaForcing:  " + c.what, 0), 0U) << lines[lines.size() - 2];
    // The last line gives the place: the number of the refused line and the path of the data file,
    // not of the configuration.
    EXPECT_EQ(lines.back().rfind("    line " + std::to_string(c.line) + " of " + data + ": ", 0), 0U) << lines.back();
  }
}

}  // namespace
