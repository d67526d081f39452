// The initialisation text store: which lines and further files are stored,
// and every way the read fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "tools/wqtext/pelunainitpreproc.hpp"

namespace {

using pelunaInitPreproc::InitStore;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// What one read leaves behind. The store is kept whether or not the read succeeds, so a test can
// look into it after a failure or hand it on to a second read.
struct Read {
  bool ok = false;
  InitStore store;
  testsupport::Outcome outcome;
};

// The store comes in by value and is moved into the result before the read fills it there; a
// caller who passes none starts with an empty one. When the read stops the run instead of
// returning, the assignment to ok is not reached and ok keeps its initial false.
Read ReadInit(const std::string& path, InitStore store = {}) {
  Read r;
  r.store = std::move(store);
  r.outcome = Capture([&] { r.ok = pelunaInitPreproc::ReadPelunaInitialisation(path, r.store); });
  return r;
}

// The stored lines of one element without their padding.
Strings Stored(const pnlayout::StoredTextFile& f) {
  Strings lines;
  for (const std::string& line : f.TextLines) {
    // Stored lines have a fixed width of 600 characters. This is checked here because the next
    // step cuts the padding off and would hide a wrong width.
    EXPECT_EQ(line.size(), 600U);
    // For an all-blank line find_last_not_of gives npos, and npos + 1 wraps round to 0, so the
    // line comes back as an empty string. Only blanks are cut: a carriage return left in the store
    // would still show up in the comparison.
    lines.emplace_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  return lines;
}

TEST(InitText, StoresTheFileAndTheFilesItNames) {
  testsupport::TempDir dir;
  // Three lines, the last of them FI_I. If further files were searched for more file names, that
  // line would send the reader looking for a name after it.
  const std::string po4 = dir.Write("po4.txt", "5\n0.0 1.0 2.0 3.0 4.0\nFI_I\n");
  // Fifteen lines that probe the matching of identifiers. FI_I counts with blanks before it and
  // with text directly behind it, so the 8th and 11th lines each name a file. The lower-case fi_i
  // on the 13th line names none, and the " EOF" after it is stored as text because its leading
  // blank keeps it from ending the file. The last line does end it, in spite of the comment that
  // follows.
  const Strings main{"! initial conditions",
                     "3D DATA",
                     "DOC",
                     "CO_I",
                     "\t1.0",
                     "",
                     "PO4",
                     "  FI_I   keyword of the record",
                     "'" + po4 + "'  the profile",
                     "TEMP",
                     "FI_Ifile",
                     "'" + po4 + "'",
                     "fi_i",
                     " EOF",
                     "EOF       comment beyond the identifier field"};
  // Each line ends in a carriage return and a line feed, while the expected lines hold no carriage
  // return, so the reader has to drop it.
  std::string text;
  for (const std::string& line : main) text += line + "\r\n";
  // What follows the end line must not be looked at: the 700 characters would break the limit of
  // 600, and the FI_I would ask for one more file.
  text += std::string(700, 'x') + "\nFI_I\nnot read\n";
  const std::string path = dir.Write("init.txt", text);

  // The blanks after the path have to be trimmed, both for the open to succeed and for the stored
  // FileName to equal the plain path.
  Read r = ReadInit(path + "  ");
  ASSERT_TRUE(r.ok) << r.outcome.out;
  EXPECT_EQ(r.outcome.out, "");
  // An ASSERT, since the elements are indexed below. Element 0 is the initialisation file itself,
  // and the two further files follow in the order of their FI_I lines.
  ASSERT_EQ(r.store.pelunaInit.size(), 3U);
  const auto& f0 = r.store.pelunaInit[0];
  EXPECT_EQ(f0.FileName, path);
  EXPECT_EQ(f0.NumOfLines, 15);
  EXPECT_EQ(Stored(f0), main);
  // The further file is stored once per FI_I record, its lines followed by a
  // blank line; an FI_I line inside it is only text.
  for (std::size_t k : {1U, 2U}) {
    // The name is stored without its quotes, and in the first record without the words that follow
    // it on the line.
    EXPECT_EQ(r.store.pelunaInit[k].FileName, po4);
    EXPECT_EQ(r.store.pelunaInit[k].NumOfLines, 4);
    EXPECT_EQ(Stored(r.store.pelunaInit[k]), (Strings{"5", "0.0 1.0 2.0 3.0 4.0", "FI_I", ""}));
  }

  pnlayout::InitAttributes att;
  EXPECT_TRUE(pelunaInitPreproc::getPNInitAttTrans(r.store, att));
  // NumOfFileInput counts the further files alone, whereas NumOfLines and FileNames also have an
  // entry for the initialisation file, at the front. Hence 2 here but three entries in each list.
  EXPECT_EQ(att.NumOfFileInput, 2);
  EXPECT_EQ(att.NumOfLines, (std::vector<int>{15, 4, 4}));
  EXPECT_EQ(att.FileNames, (Strings{path, po4, po4}));

  const auto out = Capture([&] { pelunaInitPreproc::OutputPelunaInitDataStruct(r.store); });
  // Only the lines of the initialisation file are written: with the two further files there would
  // be 15 + 4 + 4 = 23. They keep their padding, so "3D DATA" with its 7 characters is followed by
  // 593 blanks.
  EXPECT_EQ(Lines(out.out).size(), 15U);
  EXPECT_EQ(Lines(out.out)[1], "3D DATA" + std::string(593, ' '));

  // One store per run.
  r = ReadInit(path, std::move(r.store));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Lines(r.outcome.out),
            (Strings{" setInitInfo_OK:  Error - PelunaInitLineCount does not have correct initial value.",
                     "    Possible cause: This routine may have already been invoked.",
                     " ReadPelunaInitialisation:  error on setting number of lines for PELUNA  initialisation file",
                     "    i.e., on invoking setInitInfo_OK"}));
}

TEST(InitText, LinesEndsAndFurtherFiles) {
  testsupport::TempDir dir;
  // Exactly the longest line allowed. The rows below add either blanks, which are accepted, or one
  // more letter, which is refused.
  const std::string full(600, 'a');
  const std::string empty = dir.Write("empty.txt", "");
  const std::string wide = dir.Write("wide.txt", "1\n" + std::string(601, 'w') + "\n");
  // The slash and 64 letters make 65 characters, one above the limit. The length is refused before
  // the missing file could be noticed.
  const std::string longName = "/" + std::string(64, 'n');
  struct Case {
    std::string text;
    bool ok;
    int lines;     // stored lines of the initialisation file when read
    Strings tail;  // the last lines written
    // The stop message, left empty where the read returns to its caller instead of ending the run.
    std::string stop;
  };
  // A failed read ends in one of two ways. An overlong line in the initialisation file makes the
  // read return false, but the same fault in a further file stops the run, as does a file that
  // ends too early. The row that opens "EOF" relies on the working directory holding no file of
  // that name.
  const std::vector<Case> cases = {
      {"EOF\n" + std::string(800, 'z') + "\n", true, 1, {}, ""},
      // 600 characters are allowed; trailing blanks beyond them are dropped.
      {full + "\n" + full + "     \nEOF\n", true, 3, {}, ""},
      {"x\n" + full + "b\nEOF\n", false, 0, {" GetPNInitInfo:  line number 2 is too long"}, ""},
      // Without its end line the file ends the run.
      {"DOC\nCO_I\n",
       false,
       0,
       {"    CheckReadStatus: readStatus =     -1", "    Unexpected end of during read of PELUNA initialisation file",
        "    Problem occurred whilst trying to read line number   3", "    File: " + dir.file("init.txt")},
       "CheckReadStatus:  problem during read of PELUNA initialisation file"},
      // FI_I right before the end line names a file "EOF".
      {"FI_I\nEOF\n", false, 0, {" ReadPNInitFileInput:  Error while attempting to open EOF", "    IOSTAT = 2"}, ""},
      {"FI_I\n'" + longName + "'\nEOF\n",
       false,
       0,
       {" ReadPelunaInitialisation:  the file name given on line 2 has 65 characters; at most 64 are allowed.",
        "    Name: " + longName, "    File: " + dir.file("init.txt") + ", line 2"},
       ""},
      {"FI_I\n" + empty + "\nEOF\n",
       false,
       0,
       {" ReadPelunaInitialisation:  line 2 follows an FI_I line but names no file; a name holding a slash or a "
        "blank must be quoted.",
        "    File: " + dir.file("init.txt") + ", line 2"},
       ""},
      {"FI_I\n'" + empty + "'\nEOF\n",
       false,
       0,
       {"    CheckReadStatus: readStatus =     -1", "    Unexpected end of during read of PELUNA initialisation file",
        "    Problem occurred whilst trying to read line number   1", "    File: " + empty},
       "CheckReadStatus:  problem during read of PELUNA initialisation file"},
      {"FI_I\n'" + wide + "'\nEOF\n",
       false,
       0,
       {" CountNumLinesInitFile:  line number 2 is too long", "    File: " + wide},
       "CountNumLinesInitFile:  input line too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    // Every row overwrites the same init.txt, which is why the table can already spell out that
    // path in its expected messages.
    const Read r = ReadInit(dir.Write("init.txt", c.text));
    EXPECT_EQ(r.ok, c.ok) << r.outcome.out;
    EXPECT_EQ(r.outcome.stopMessage, c.stop);
    if (c.ok) {
      EXPECT_EQ(r.store.pelunaInit.at(0).NumOfLines, c.lines);
      EXPECT_EQ(r.store.pelunaInit.at(0).TextLines.back(), "EOF" + std::string(597, ' '));
      EXPECT_EQ(r.store.pelunaInit.at(0).TextLines.front().substr(0, 1), c.text.substr(0, 1));
    }
    Strings lines = Lines(r.outcome.out);
    // Keeps just the last lines, as many as the row lists. The test on the size stops the iterator
    // from going before the beginning when less was written than expected; the comparison then
    // reports the difference.
    if (lines.size() > c.tail.size())
      lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(c.tail.size()));
    EXPECT_EQ(lines, c.tail);
  }

  const Read missing = ReadInit(dir.file("none.txt"));
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(Lines(missing.outcome.out),
            (Strings{" ReadPelunaInitialisation:  Error while attempting to open " + dir.file("none.txt"),
                     "    IOSTAT = 2"}));
  pnlayout::InitAttributes att;
  // The failed open left the store without elements, and asking for its attributes is refused with
  // a count of 0.
  const auto out = Capture([&] { EXPECT_FALSE(pelunaInitPreproc::getPNInitAttTrans(missing.store, att)); });
  EXPECT_EQ(Lines(out.out), (Strings{" getNumInitFiles:  The number of PELUNA initialisation  file(s) is below range.",
                                     "    num. of files =    0"}));
}

// Initial values are checked as the text is stored: finite numbers, no
// negative concentration (pH, pe and the charge balance may be negative),
// counts matched by their rows, and no record the simulation file cannot
// carry. One edit of a good file per row.
TEST(InitText, InitialValuesTheModelCannotUse) {
  testsupport::TempDir dir;
  // Both edits made to this text further down fall on its fourth line, the row of values. The
  // blank in the search text "0.5 " belongs to the match.
  const std::string profileText = "SUR\n2 1 4\n0.0 5.0 10.0 40.0\n1.0 1.25 0.5 0.1\n0.0\n2.0\n";
  const std::string profile = dir.Write("profile.txt", profileText);
  const std::string good =
      "3D DATA\nDO\nEX_I\n10.5 6.0 12.0\n4.0\nPO4\nLI_I\n0.008 0.030 0.0 40.0\n0.100\n"
      "NO3\nIN_I\n3\n0.0 10.0 40.0\n0.30 0.35 0.40\n0.10\npH\nCO_I\n-1.5\n6.85\nDOCL\nCO_I\n1.0\n5.0\n"
      "ZOOP1\nD2_I\n0.05\nSiO2\nRI_I\n2 1 0 DOWN_B\n3\n0.0 10.0\n1.0 2.0\n0.5\nFDIAT\nFI_I\n'" +
      profile + "'\nEOF\n";
  struct Case {
    std::string from, to;
    int line;  // the line refused (0: accepted)
    // The beginning of the message after the routine's name; it may break off before the reason.
    std::string what;
  };
  const std::vector<Case> cases = {
      {"", "", 0, ""},
      {"0.0 40.0", "-5.0 40.0", 0, ""},  // a depth, not a concentration
      {"10.5 6.0", "-5 6.0", 4, "the initial value -5 of DO cannot be used: a concentration cannot be negative."},
      {"10.5 6.0", "nan 6.0", 4, "the value nan of DO cannot be used: it must be a finite number."},
      {"12.0", "inf", 4, "the value inf of DO cannot be used: it must be a finite number."},
      {"4.0", "-4.0", 5, "the initial value -4.0 of DO cannot be used"},
      {"0.008 0.030", "0.008 -0.030", 8, "the initial value -0.030 of PO4 cannot be used"},
      {"\n3\n", "\n2147483647\n", 13, "the line holds 3 values where 2147483647 are needed for NO3."},
      {"\n3\n", "\n0\n", 12, "the number of depths 0 of NO3 cannot be used: it must be at least 1."},
      {"0.30 0.35 0.40", "0.30 0.35", 14, "the line holds 2 values where 3 are needed for NO3."},
      {"0.35 0.40", "NaN 0.40", 14, "the value NaN of NO3 cannot be used"},
      {"1.0\n5.0", "1.0\n-5.0", 23, "the initial value -5.0 of DOCL cannot be used"},
      {"0.05", "-0.05", 26, "the initial value -0.05 of ZOOP1 cannot be used"},
      // An along-river record: counts, a bank's ranks, depths and values.
      {"2 1 0 DOWN_B", "2 1.5 0 DOWN_B", 29,
       "the number of downward-bank sites 1.5 of SiO2 cannot be used: it must be a whole number from 0 to 300."},
      {"2 1 0 DOWN_B", "2147483647 1 0 DOWN_B", 29, "the profile length 2147483647 of SiO2 cannot be used"},
      {"2 1 0 DOWN_B", "abc", 29, "the line holds 0 values where 3 are needed for SiO2."},
      {"\n3\n", "\n3.0\n", 12, "the number of depths 3.0 of NO3 cannot be used: it must be a whole number."},
      {"0.0 10.0\n1.0", "0.0\n1.0", 31, "the line holds 1 values where 2 are needed for SiO2."},
      {"1.0 2.0\n0.5", "1.0 -2.0\n0.5", 32, "the initial value -2.0 of SiO2 cannot be used"},
      {"2 1 0 DOWN_B\n3\n0.0 10.0\n1.0 2.0\n", "2 0 0 BOTH_B\n", 0, ""},
      // The model reads these records' data files from the disk.
      {"DOCL\nCO_I", "DOCL\nMB_I", 21,
       "MB_I initialisation of DOCL reads a data file of its own, which the simulation file cannot carry."},
  };
  const std::string path = dir.file("init.txt");
  for (const Case& c : cases) {
    std::string text = good;
    // Replaces the first match only, so the search text must occur first at the place meant.
    // "\n3\n" also matches the rank line of SiO2, but the count of NO3 comes earlier. The empty
    // first row leaves the good file as it is.
    if (!c.from.empty()) text.replace(text.find(c.from), c.from.size(), c.to);
    SCOPED_TRACE(text);
    dir.Write("init.txt", text);
    const Read r = ReadInit(path);
    EXPECT_EQ(r.ok, c.line == 0) << r.outcome.out;
    if (c.line == 0) continue;
    const Strings lines = Lines(r.outcome.out);
    ASSERT_GE(lines.size(), 2U);
    // A refusal ends with two lines, the reason and then the place. rfind with position 0 tests
    // whether the line starts with the text, which leaves the rest of it open.
    EXPECT_EQ(lines[lines.size() - 2].rfind(" ReadPelunaInitialisation:  " + c.what, 0), 0U)
        << lines[lines.size() - 2];
    EXPECT_EQ(lines.back().rfind("    line " + std::to_string(c.line) + " of " + path + ": ", 0), 0U) << lines.back();
  }

  // The further file of FDIAT: every number finite and none negative; the
  // same file for pH may hold negative values.
  dir.Write("init.txt", good);
  const struct {
    std::string from, to, variable;
    std::string what;
  } further[] = {
      {"1.25", "-inf", "FDIAT", "the value -inf cannot be used: it must be a finite number."},
      {"0.5 ", "-0.5 ", "FDIAT", "the value -0.5 cannot be used: no count, depth, factor or concentration is negative."},
      {"0.5 ", "-0.5 ", "pH", ""},
  };
  for (const auto& c : further) {
    std::string text = profileText;
    text.replace(text.find(c.from), c.from.size(), c.to);
    dir.Write("profile.txt", text);
    std::string init = good;
    // Renames the variable that owns the FI_I record, so the same profile is judged once as a
    // concentration and once as pH. The profile is rewritten under its old path, so the name
    // inside the file stays valid.
    init.replace(init.find("FDIAT"), 5, c.variable);
    dir.Write("init.txt", init);
    const Read r = ReadInit(path);
    EXPECT_EQ(r.ok, c.what.empty()) << r.outcome.out;
    if (c.what.empty()) continue;
    const Strings lines = Lines(r.outcome.out);
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[lines.size() - 2], " ReadPelunaInitialisation:  " + c.what);
    // The place given is the line in the further file, not the FI_I record that names it.
    EXPECT_EQ(lines.back().rfind("    line 4 of " + profile + ": ", 0), 0U) << lines.back();
  }
}

}  // namespace
