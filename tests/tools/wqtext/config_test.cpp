// The water-quality configuration text file: the stores it fills, the names
// it hands on, each way a step can fail, and the check after all files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "tools/wqtext/pelunaconfigpreproc.hpp"

namespace {

using pelunaConfigPreproc::ConfigFileNames;
using pelunaConfigPreproc::ConfigStore;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// The build passes the data directory in as the macro WQTEXT_TEST_DATA. The path is joined with a
// leading slash below, so it needs none at its end.
const std::string kData = WQTEXT_TEST_DATA;

// The file is read again on each call, so a caller may edit the returned lines without touching
// another case.
Strings FixtureLines() { return Lines(testsupport::ReadFile(kData + "/pelunaconfig.txt")); }

// The fixture with line `number` (1-based) replaced by `text` (which may hold
// further lines), cut after `keep` lines when keep > 0.
std::string Variant(int number, const std::string& text, int keep = 0) {
  Strings lines = FixtureLines();
  // The index is not checked, so `number` must be a line the fixture has. Zero means no edit.
  if (number > 0) lines[static_cast<std::size_t>(number - 1)] = text;
  // A `keep` above the length of the fixture would add empty lines rather than cut.
  if (keep > 0) lines.resize(static_cast<std::size_t>(keep));
  std::string out;
  // The last line is ended as well, so text appended to the result starts on a line of its own. A
  // replacement that holds a line break pushes the later fixture lines down by one.
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// What one read leaves behind. `ok` starts as false, so a call that ends without returning a value
// still counts as not read.
struct Read {
  bool ok = false;
  ConfigStore store;
  ConfigFileNames names;
  testsupport::Outcome outcome;
};

// Writes the text under one fixed name and reads it into new stores, so nothing carries over from
// an earlier read. The failure table builds its expected path from the same name, config.txt, and
// the two must stay equal.
Read ReadText(const testsupport::TempDir& dir, const std::string& text) {
  Read r;
  const std::string path = dir.Write("config.txt", text);
  r.outcome = Capture([&] { r.ok = pelunaConfigPreproc::ReadPelunaConfig(path, r.store, r.names); });
  return r;
}

// A text with no more than n lines comes back whole. A comparison with n expected lines then fails
// as a normal mismatch instead of stepping outside the vector.
Strings Tail(const std::string& text, std::size_t n) {
  Strings lines = Lines(text);
  // Iterator arithmetic takes a signed offset, hence the cast of the unsigned n.
  if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
  return lines;
}

// Reads the unchanged fixture and compares the stored values with it, so a change to
// pelunaconfig.txt has to be followed here. The line added at the end shows that text after the
// last step does not disturb the read.
TEST(WQConfig, ReadsEveryStepOfTheFile) {
  testsupport::TempDir dir;
  const Read r = ReadText(dir, Variant(0, "") + "anything after the last step\n");
  ASSERT_TRUE(r.ok) << r.outcome.out;
  // The whole output is compared: a successful read of the fixture writes these two lines and
  // nothing else.
  EXPECT_EQ(Lines(r.outcome.out), (Strings{" readPelunaConfig:  geochemFile = 'NULL'",
                                           " readPelunaConfig:  sedimentFile = 'NULL'"}));
  const auto& c = r.store.config;
  // The real numbers are compared exactly, not within a tolerance. For 0.001, which has no exact
  // binary form, the reader must arrive at the same float as the literal in the test.
  EXPECT_EQ(c.version, 1.0F);
  EXPECT_EQ(c.const_name, "pelunaConst.txt");
  EXPECT_EQ(c.init_name, "pelunaInit.txt");
  EXPECT_EQ(c.for_name, "NULL");
  EXPECT_TRUE(c.pmode);
  EXPECT_FALSE(c.debug);
  EXPECT_EQ(c.DTprt, 60.0F);
  EXPECT_EQ(c.DTtim, 1440.0F);
  EXPECT_EQ(c.is, 1);
  EXPECT_EQ(c.js, 1);
  EXPECT_EQ(c.ks, 0.5F);
  EXPECT_TRUE(c.itsf);
  EXPECT_EQ(c.nphy, 3);
  // A list holds as many entries as the count stored just before it: nphy is 3 and aphy has 1, 2
  // and 4.
  EXPECT_EQ(c.aphy, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(c.gs, 1);
  EXPECT_EQ(c.nzoo, 1);
  EXPECT_EQ(c.azoo, (std::vector<int>{1}));
  EXPECT_EQ(c.nfsh, 0);
  // A count of zero is valid and leaves the list empty.
  EXPECT_TRUE(c.afsh.empty());
  EXPECT_EQ(c.npath, 2);
  EXPECT_EQ(c.apth, (std::vector<int>{1, 3}));
  EXPECT_EQ(c.nsol, 2);
  EXPECT_TRUE(c.reff);
  EXPECT_EQ(c.sednf, 0);
  EXPECT_FALSE(c.metf);
  EXPECT_EQ(c.DTgch, 60.0F);
  // Parentheses, plus and minus signs are part of chemical names and must come through unchanged.
  EXPECT_EQ(c.agch, (Strings{"Fe(OH)3", "CO3-2"}));
  EXPECT_EQ(c.npps, 0);
  EXPECT_EQ(c.obf, 0);
  // The same file also fills a second store, in which counts and lists pair up in the same way:
  // ning is 2 and pgin has two entries.
  const auto& h = r.store.hardwire;
  EXPECT_EQ(h.ning, 2);
  EXPECT_EQ(h.pgin, (std::vector<int>{1, 2}));
  EXPECT_EQ(h.nnfx, 1);
  EXPECT_EQ(h.pgnf, (std::vector<int>{4}));
  EXPECT_EQ(h.minbioP, 0.001F);
  EXPECT_EQ(h.minbioZ, 0.01F);
  EXPECT_EQ(h.minbioO, 0.0001F);
  EXPECT_TRUE(h.mtranf);
  EXPECT_TRUE(h.osedm);
  EXPECT_TRUE(h.settf);
  EXPECT_TRUE(h.resuf);
  EXPECT_EQ(h.nern, 1);
  EXPECT_EQ(h.nera, (std::vector<int>{7}));
  EXPECT_EQ(h.wmode, 1);
  // The names handed on to the caller repeat those in the store. A file that is not used is handed
  // on as the word NULL, not as an empty string.
  EXPECT_EQ(r.names.constants, "pelunaConst.txt");
  EXPECT_EQ(r.names.initialisation, "pelunaInit.txt");
  EXPECT_EQ(r.names.forcing3D, "NULL");
  EXPECT_EQ(r.names.forcingBoundary, "NULL");
  EXPECT_EQ(r.names.geochemistry, "NULL");
  EXPECT_EQ(r.names.sediment, "NULL");
}

// The accepted edge cases of lists and names. Each read starts again from the fixture with one
// line changed, so the edits do not add up.
TEST(WQConfig, CountsListsAndNames) {
  testsupport::TempDir dir;
  // Extra values on a list line are passed over.
  Read r = ReadText(dir, Variant(21, "1 2 4 5 6"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.store.config.aphy, (std::vector<int>{1, 2, 4}));
  // A quoted name is stored without its leading blanks; 64 characters fit.
  const std::string name64(64, 'c');
  r = ReadText(dir, Variant(5, "'   pelunaConst.txt'"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.names.constants, "pelunaConst.txt");
  // This is the longest name allowed. The failure table below has the other side of the limit, a
  // name of 65 characters.
  r = ReadText(dir, Variant(8, name64));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.names.initialisation, name64);
  // A quoted name may hold slashes; a slash after a whole name only ends the read.
  r = ReadText(dir, Variant(5, "'./lake/pelunaConst.txt'"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.names.constants, "./lake/pelunaConst.txt");
  r = ReadText(dir, Variant(5, "pelunaConst.txt/ the constants"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.names.constants, "pelunaConst.txt");
  // "NULL" is exact: in lower case it is a name like any other.
  r = ReadText(dir, Variant(6, "null"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.names.geochemistry, "null");
}

TEST(WQConfig, GeochemistryWithoutAFileStops) {
  testsupport::TempDir dir;
  Read r = ReadText(dir, Variant(60, "T"));
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_EQ(r.outcome.stopMessage, "Stop - Program terminated.");
  // The name is printed in a field of 64 characters, so the four letters of NULL are followed by
  // 60 blanks. The seventh expected line is the empty one that closes the report.
  EXPECT_EQ(Tail(r.outcome.out, 7),
            (Strings{" ******* ERROR *******", " Read Config File Error:",
                     " Simulate Geochem has been selected, but no chem database file", " name has been provided.",
                     " Chem database file: NULL" + std::string(60, ' '), " ******* ERROR *******", ""}));
  // The same switch with a geochemistry file named in lower case reads on.
  std::string text = Variant(60, "T");
  text.replace(text.find("NULL"), 4, "null");
  r = ReadText(dir, text);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.store.config.metf);
}

// Each row spoils the fixture in one place and gives the end of the output that must follow. The
// rows are independent, because the loop builds a new text from the fixture for each.
TEST(WQConfig, EachKindOfStepReportsItsFailure) {
  struct Case {
    // Fixture line to replace, counted from 1; 0 leaves the lines as they are, for the rows that
    // cut the file instead.
    int line;
    std::string text;
    // Number of lines to keep, or 0 for the whole file.
    int keep;
    Strings tail;  // the last lines written
  };
  const std::string file = "config.txt";
  // The shared report, then the file, the line and the text found.
  auto verify = [](const std::string& status, const std::string& how, const std::string& label,
                   const std::string& where) {
    // The at sign stands for the path of the file, which the loop below fills in. `how` brings its
    // own sign, while `where` is the text that follows the path. The rows use status 5010 for a
    // value that cannot be converted and -1 for the end of the file.
    return Strings{" VerifyReadStatus:   readStatus = " + status, "    " + how,
                   "    Problem occurred whilst trying to read " + label, "    File: @" + where};
  };
  auto unusable = [](const std::string& routine, const std::string& what, const std::string& rule, int line) {
    // The line number is passed in by the row and not taken from its `line` field, so both have to
    // be changed together when the fixture moves.
    return Strings{" " + routine + ":  " + what + " cannot be used: it must " + rule + ".",
                   "    File: @, line " + std::to_string(line)};
  };
  const std::string finite = "be a finite number";
  // Zero passes this rule: the fixture itself has counts of 0, such as nfsh.
  const std::string positive = "not be negative";
  const std::string quote = " holds a slash; a name holding a slash or a blank must be quoted.";
  const std::string pgin = "pgin  (phytoplankton groups with internal nitrogen stores)";
  const std::vector<Case> cases = {
      {2, "v1.0", 0,
       verify("5010", "Error during read of file @", "configuration Version",
              ", line 2: 'v1.0' is not a valid real number")},
      {0, "", 2,
       verify("-1", "End of file during read of @", "\"I/O Configuration\" section header line", " ends after line 2")},
      {11, "yes", 0,
       verify("5010", "Error during read of file @", "configuration pmode",
              ", line 11: 'yes' is not a valid logical value (T or F)")},
      {15, "1 one 0.5", 0,
       verify("5010", "Error during read of file @", "configuration is, js, ks",
              ", line 15: 'one' is not a valid integer")},
      {20, "three", 0,
       verify("5010", "Error during read of file @", "configuration nphy",
              ", line 20: 'three' is not a valid integer")},
      {21, "1 two 4", 0,
       verify("5010", "Error during read of file @", "configuration aphy", ", line 21: 'two' is not a valid integer")},
      {0, "", 40, verify("-1", "End of file during read of @", "configuration nfsh", " ends after line 40")},
      {63, "'Fe(OH)3 CO3-2", 0,
       verify("5010", "Error during read of file @", "configuration agch",
              ", line 63: 'Fe(OH)3 CO3-2' is not a valid text")},
      {23,
       "two",
       0,
       {" CreatedGroupAndRead:  error whilst trying to read length of vector " + pgin, "    readSTATUS = 5010",
        "    File: @, line 23: 'two' is not a valid integer"}},
      {24,
       "1 x",
       0,
       {" CreatedGroupAndRead:  error whilst trying to read in values of vector " + pgin, "    readSTATUS = 5010",
        "    File: @, line 24: 'x' is not a valid integer"}},
      {28,
       "-1",
       0,
       {" CreatedGroupAndRead:  negative value error for pgnf  (phytoplankton groups with nitrogen fixation "
        "ability)",
        "    File: @, line 28"}},
      {30,
       "small",
       0,
       {" GotHardwireScalar_Real:  error whilst trying to read hardwire scalar value from hardwire input file",
        "    Scalar:  Min. allowable biomass (phytoplankton)",
        "    File: @, line 30: 'small' is not a valid real number"}},
      {31,
       "maybe",
       0,
       {" GotHardwireScalar_Logical:  error whilst trying to read hardwire scalar value from hardwire input file",
        "    Scalar:  Direction of advection of motile phytoplankton",
        "    File: @, line 31: 'maybe' is not a valid logical value (T or F)"}},
      {76,
       "lake",
       0,
       {" GotHardwireScalar_Integer:  error whilst trying to read hardwire scalar value from hardwire input file",
        "    Scalar:  Type of water environment", "    File: @, line 76: 'lake' is not a valid integer"}},
      // Numbers the model cannot use: not finite anywhere; a negative
      // interval, count or smallest biomass.
      {2, "inf", 0, unusable("ReadPelunaConfig", "configuration Version = Infinity", finite, 2)},
      {13, "nan", 0, unusable("ReadPelunaConfig", "configuration DTprt = NaN", finite, 13)},
      {14, "-Infinity", 0, unusable("ReadPelunaConfig", "configuration DTtim = -Infinity", finite, 14)},
      {15, "1 1 NaN", 0, unusable("ReadPelunaConfig", "configuration is, js, ks = NaN", finite, 15)},
      {13, "-60", 0, unusable("ReadPelunaConfig", "configuration DTprt = -6.000000E+01", positive, 13)},
      {61, "-1.0", 0, unusable("ReadPelunaConfig", "configuration DTgch = -1.000000E+00", positive, 61)},
      {20, "-2\n9 9 9", 0, unusable("ReadPelunaConfig", "configuration nphy = -2", positive, 20)},
      {41, "-1", 0, unusable("ReadPelunaConfig", "configuration nfsh = -1", positive, 41)},
      {43, "-3", 0, unusable("ReadPelunaConfig", "configuration negg = -3", positive, 43)},
      {55, "-1", 0, unusable("ReadPelunaConfig", "configuration nsol = -1", positive, 55)},
      {62, "-1", 0, unusable("ReadPelunaConfig", "configuration ngch = -1", positive, 62)},
      {30, "nan", 0, unusable("GotHardwireScalar_Real", "Min. allowable biomass (phytoplankton) = NaN", finite, 30)},
      {52, "-1e-4", 0,
       unusable("GotHardwireScalar_Real", "Min. allowable biomass (others) = -1.000000E-04", positive, 52)},
      // An unquoted name that a slash would cut.
      {5,
       "./pelunaConst.txt",
       0,
       {" ReadPelunaConfig:  the name given for configuration const_name" + quote, "    File: @, line 5",
        "    Name: ./pelunaConst.txt"}},
      {8,
       "lake/pelunaInit.txt  ! initialisation",
       0,
       {" ReadPelunaConfig:  the name given for configuration init_name" + quote, "    File: @, line 8",
        "    Name: lake/pelunaInit.txt"}},
      {63,
       "Fe(OH)3 ../CO3",
       0,
       {" ReadPelunaConfig:  the name given for configuration agch" + quote, "    File: @, line 63",
        "    Name: ../CO3"}},
      // Names are refused rather than cut or changed.
      {5,
       std::string(65, 'c'),
       0,
       {" ReadPelunaConfig:  the name given for configuration const_name has 65 characters; at most 64 are "
        "allowed.",
        "    File: @, line 5", "    Name: " + std::string(65, 'c')}},
      {63,
       "'Fe(OH)3' '../CO3'",
       0,
       {" ReadPelunaConfig:  the chemical name given for configuration agch may hold only letters, digits and "
        "the characters ()+-_",
        "    File: @, line 63", "    Name: ../CO3"}},
      // A count beyond the 64 entries of a list is refused before its list is made.
      {20,
       "100000000",
       0,
       {" ReadPelunaConfig:  configuration nphy = 100000000 is more than the 64 entries a list can hold.",
        "    File: @, line 20"}},
      {71,
       "65",
       0,
       {" CreatedGroupAndRead:  nera  (3D forcing data subject to error analysis) = 65 is more than the 64 "
        "entries a list can hold.",
        "    File: @, line 71"}},
  };
  // The directory is made after the table, so the rows cannot know its path; this is why they
  // carry a placeholder.
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line > 0 ? "line " + std::to_string(c.line) + ": " + c.text : "cut");
    const Read r = ReadText(dir, Variant(c.line, c.text, c.keep));
    EXPECT_FALSE(r.ok);
    // A fault in the file is reported to the caller through the return value and must not end the
    // program.
    EXPECT_FALSE(r.outcome.stopped);
    // The row is constant, so the path is put into a copy.
    Strings expected = c.tail;
    for (auto& line : expected) {
      // One sign is replaced per line, so an expected line may name the file once at most.
      if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, dir.file(file));
    }
    // As many lines are compared as the row expects. Whatever the reader wrote before its report
    // is left unchecked.
    EXPECT_EQ(Tail(r.outcome.out, expected.size()), expected);
  }
}

TEST(WQConfig, AMissingFileIsReported) {
  testsupport::TempDir dir;
  ConfigStore store;
  ConfigFileNames names;
  // Starts as true, so the check below shows that the call itself returned false.
  bool ok = true;
  const auto out = Capture([&] { ok = pelunaConfigPreproc::ReadPelunaConfig(dir.file("none.txt"), store, names); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out.out),
            (Strings{" ReadPelunaConfig:  Error while attempting to open " + dir.file("none.txt"), "    IOSTAT = 2"}));
}

// Calls the check directly with a few settings and section flags, without reading a file.
TEST(WQConfig, CheckWarnsAboutTheFirstModuleWithoutParameters) {
  using pelunaConfigPreproc::GeochemSectionsFound;
  using pelunaConfigPreproc::SedSectionRead;
  struct Case {
    bool metf;
    bool database;
    int nsol;
    int sednf;
    SedSectionRead sediment;
    // The complete output, so an unexpected second warning makes the row fail.
    Strings lines;
  };
  const SedSectionRead none;
  const SedSectionRead all{true, true, true, true};
  // The first row lacks both the geochemistry database and the particle parameters, but the
  // geochemistry warning alone is expected. With the database found, the second row gets to the
  // suspended solids. The next rows set nsol to 0 to pass over the solids: sednf 0 then asks for
  // the static sediment sections, 1 for the dynamic ones, and 2 gives no warning even with no
  // sediment section read.
  const std::vector<Case> cases = {
      {true, false, 2, 0, none,
       {"  WARNING:  ", "  Geochemistry Module is enabled but the GEOCHEMISTRY DATABASE was not found "}},
      {true, true, 2, 0, none,
       {"  Suspended solids are enabled but the INORGANIC PARTICLES parameters were not found "}},
      {false, false, 0, 0, {false, false, true, true},
       {"  The static diagenesis module is enabled but the STATIC SEDIMENT parameters were not found "}},
      {false, false, 0, 1, {true, true, false, true},
       {"  The dynamic diagenesis module is enabled but the DYNAMIC SEDIMENT parameters were not found "}},
      {false, false, 0, 2, none, {}},
      {true, true, 1, 1, all, {}},
  };
  for (const Case& c : cases) {
    // A new set of values for each row; the fields not assigned here keep their defaults.
    pnlayout::ConfigValues config;
    config.metf = c.metf;
    config.nsol = c.nsol;
    config.sednf = c.sednf;
    GeochemSectionsFound geochem;
    geochem.database = c.database;
    const auto out = Capture([&] { pelunaConfigPreproc::CHECKPELUNACONFIG(config, geochem, c.sediment); });
    EXPECT_EQ(Lines(out.out), c.lines);
  }
}

}  // namespace
