// Reader of the morphometry text file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reftestutil.hpp"
#include "support/testsupport.hpp"
#include "tools/reference/readers.hpp"

namespace {

using createTRref::morphSTRUCT;
using testsupport::Capture;
using testsupport::Lines;

// Tests the reader of the morphometry text file through the record it fills, the text it prints
// and the way it ends. One sound fixture, morph.txt, is the base of the tests: WithLine swaps one
// line of it, the result goes to a temporary folder, and the reader runs inside Capture, which
// records output and any stop in place of ending the test program. Sound input must be read
// without printing; refused input must give its report and stop message. The line numbers passed
// to WithLine are tied to the layout of the fixture, so a line added to it shifts the cases and
// their expected reports.
TEST(ReadMorph, SoundFileFillsTheRecordSilently) {
  morphSTRUCT m;
  auto outcome = Capture([&] { EXPECT_TRUE(createTRref::readTovralMorph(reftest::DataFile("morph.txt"), m)); });
  EXPECT_EQ(outcome.out, "");
  EXPECT_FLOAT_EQ(m.Latitude, -33.5F);
  EXPECT_FLOAT_EQ(m.Elevation, 120.0F);
  // The ASSERT ends the test on a wrong count, so StreamName[1] below is not reached with too few
  // streams.
  ASSERT_EQ(m.NumOfStreams, 2);
  // The first stream line has the word SURF where the second has a height, and the reader stores
  // -8888 for it.
  EXPECT_EQ(m.InflowHeight, (std::vector<float>{-8888.0F, 12.5F}));
  EXPECT_EQ(m.HalfAngle, (std::vector<float>{80.0F, 60.0F}));
  EXPECT_EQ(m.DragCoefficient, (std::vector<float>{0.016F, 0.020F}));
  // Text in the record has a fixed width: Pad64 fills "South" with blanks to 64 characters, so a
  // comparison with the bare word would fail.
  EXPECT_EQ(m.StreamName[1], reftest::Pad64("South"));
  EXPECT_FLOAT_EQ(m.ZeroHtElevation, 95.0F);
  EXPECT_FLOAT_EQ(m.CrestElevation, 121.0F);
  EXPECT_EQ(m.OutletElevation, (std::vector<float>{118.0F, 119.5F}));
  ASSERT_EQ(m.NumOfStgPoints, 3);
  // The volume column of the storage rows is not read.
  EXPECT_EQ(m.Height, (std::vector<float>{100.0F, 110.0F, 121.5F}));
  EXPECT_EQ(m.Area, (std::vector<float>{2.0e5F, 1.5e6F, 2.5e6F}));
  // The comment too has a fixed width, here 512 characters, whatever the length of its line in the
  // file.
  EXPECT_EQ(m.Comment.size(), 512U);
  // Pad64 also cuts, so for a data path longer than 64 characters this compares just the first 64.
  EXPECT_EQ(m.FileName, reftest::Pad64(reftest::DataFile("morph.txt")));
}

// The fixture with one line replaced (1-based line number).
std::string WithLine(int line, const std::string& text) {
  auto lines = Lines(testsupport::ReadFile(reftest::DataFile("morph.txt")));
  lines[static_cast<std::size_t>(line - 1)] = text;
  std::string out;
  // Each line gets a line end, the last one included, so a file without a final line end cannot be
  // made with this function.
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(ReadMorph, AcceptedVariants) {
  testsupport::TempDir dir;
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"version between blanks", WithLine(1, "   <#3>   ")},
      {"latitude -90", WithLine(3, "-90.0")},
      {"zero area at the bottom only", WithLine(14, "100.0 0.0")},
      {"blank lines after the storage table", testsupport::ReadFile(reftest::DataFile("morph.txt")) + "\n  \n"},
      {"latitude 90", WithLine(3, "90")},
      {"Windows line ends, no last line end", [] {
         // The lambda is called where it stands, so the case holds the finished text and not a
         // function.
         std::string t = testsupport::ReadFile(reftest::DataFile("morph.txt"));
         std::string crlf;
         for (char c : t) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
         // Drops the last two characters, the final CR and LF. This relies on the fixture ending
         // in a line end; without one it would cut into the last storage row.
         return crlf.substr(0, crlf.size() - 2);
       }()},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("m.txt", c.content);
    // A new record for each case, so that values left by an earlier case cannot satisfy the size
    // check.
    morphSTRUCT m;
    auto outcome = Capture([&] { EXPECT_TRUE(createTRref::readTovralMorph(path, m)) << c.what; });
    EXPECT_EQ(outcome.out, "") << c.what;
    EXPECT_EQ(m.Area.size(), 3U) << c.what;
  }
}

// Collects the refused inputs in one table and runs them through one loop. Literal cases come
// first, then two blocks append cases whose report lines are built from shared parts: counts that
// disagree with the file, and values out of bounds.
TEST(ReadMorph, RejectsBadInputWithItsReport) {
  testsupport::TempDir dir;
  // The path is fixed before anything is written because the expected reports quote it. The loop
  // below must therefore write to this same file name in each pass.
  const std::string name = dir.file("m.txt");
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;  // expected lines of the report, in order
    std::string stop;                // empty: the reader returns false
  };
  const std::string badVersion = " morphometry file version string read:  ";
  // The expected lines may be a selection of the report: ExpectRefused looks for each one after
  // the place of the previous one and lets other lines stand between. In the column case the area
  // starts at column 66 (5 characters and 60 blanks before it), and the reader reports it just as
  // it does a row with one value.
  std::vector<Case> cases{
      {"further word after the version", WithLine(1, "<#3> new"),
       {"    ***  Wrong morphometry (text) file version. Expected version string:  <#3>",
        "         Actual version string:  <#3> new"},
       "readTovralMorph:  wrong morphometry (storage) file version"},
      {"other version", WithLine(1, "<#2>"), {"         Actual version string:  <#2>"},
       "readTovralMorph:  wrong morphometry (storage) file version"},
      {"blank inside the brackets", WithLine(1, "< #3>"), {"         Actual version string:  < #3>"},
       "readTovralMorph:  wrong morphometry (storage) file version"},
      {"empty file", "",
       {" VerifyReadStatus:   readStatus = -1", "    Problem occurred whilst trying to read Morphometry file version",
        "         Actual version string:  "},
       "readTovralMorph:  wrong morphometry (storage) file version"},
      {"latitude above 90", WithLine(3, "90.5"),
       {" createTRref: latitude must be in the range [-90,90]", " File Name: " + name,
        " Line:            3"},
       "createTRref:  invalid latitude given"},
      {"latitude not a number", WithLine(3, "north"),
       {" ******* Input Error *******", " createTRref:  File name = " + name, " Line where the error occured = 3",
        " Line 3: Indicate the lake latitude"},
       "createTRref:  input error during read of morphometry file"},
      {"negative stream count", WithLine(5, "-1"),
       {" createTRref: number of stream inflows must be non-negative", " Line:            5"},
       "createTRref:  Require a non-negative integer value for the number of streams"},
      {"negative outlet count with two streams", WithLine(10, "-2"),
       {" createTRref:  number of outlets must be non-negative", " Line:           10"},
       "createTRref:  Require a non-negative integer value for the number of outlets"},
      {"no storage rows", WithLine(12, "0"),
       {" createTRref: number of rows of the storage table must be positive", " Line:           12"},
       "createTRref:  Require a positive integer value for the number of storage table rows"},
      {"negative storage row count", WithLine(12, "-3"), {" Line:           12"},
       "createTRref:  Require a positive integer value for the number of storage table rows"},
      {"storage heights that fall", WithLine(15, "95.0 1.6e6"),
       {" createTRref: the heights of the storage table must strictly increase", " Line:           15"},
       "createTRref:  storage table heights do not strictly increase"},
      {"storage heights that repeat", WithLine(16, "110.0 1.6e6"), {" Line:           16"},
       "createTRref:  storage table heights do not strictly increase"},
      {"storage row with one value", WithLine(15, "110.0"),
       {" ******* UNEXPECTED END OF FILE  *******", " Line where the error occured =           15",
        " Line           15: Morphometry data "},
       "createTRref:  input error during read of morphometry file"},
      {"storage area beyond column 64", WithLine(15, "110.0" + std::string(60, ' ') + "1.5e6"),
       {" ******* UNEXPECTED END OF FILE  *******", " Line           15: Morphometry data "},
       "createTRref:  input error during read of morphometry file"},
      {"storage area a word", WithLine(15, "110.0 abc"),
       {" ******* Input Error *******", " Line           15: Morphometry data "},
       "createTRref:  input error during read of morphometry file"},
      {"stream line with a word for a number", WithLine(7, "12.5 wide 2.0 0.020 South"),
       {" ******* Input Error *******", " Line where the error occured =            7",
        " Line            7: Specify the Inflow Height, HalfAngle, BedSlope, DragCoefficient and StreamName"},
       "createTRref:  input error during read of morphometry file"},
  };
  // Counts that disagree with the rows the file holds, refused before
  // anything is allocated for them.
  {
    auto lines = Lines(testsupport::ReadFile(reftest::DataFile("morph.txt")));
    std::string t;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) t += lines[i] + "\n";
    const std::string countStop = "createTRref:  input error during read of morphometry file";
    const std::string rows = ", but the file holds ";
    struct Count {
      const char* what;
      std::string content;
      std::string report;
      int countLine;
    } counts[] = {
        {"file ends inside the storage table", t,
         "number of rows of the storage table = 3" + rows + "2 rows after the header line.", 12},
        {"a storage row more than counted", WithLine(12, "2"),
         "number of rows of the storage table = 2" + rows + "3 rows after the header line.", 12},
        {"a count near the largest integer", WithLine(12, "2147483647"),
         "number of rows of the storage table = 2147483647" + rows + "3 rows after the header line.", 12},
        {"streams beyond the lines", WithLine(5, "1000000000"),
         "number of stream inflows = 1000000000" + rows + "4 lines that can hold stream lines.", 5},
        {"an outlet elevation missing", WithLine(11, "118.0"),
         "number of outlets = 2" + rows + "1 outlet elevations on line 11.", 10},
        {"an outlet elevation more than counted", WithLine(11, "118.0 119.5 120.0 ! three"),
         "number of outlets = 2" + rows + "3 outlet elevations on line 11.", 10},
    };
    for (const auto& c : counts) {
      // The report sets the line number right-aligned in 12 columns: 12 gets 10 blanks before it
      // and 5 gets 11.
      const std::string line = std::to_string(c.countLine);
      cases.push_back({c.what, c.content,
                       {" createTRref:  " + c.report, " File Name: " + name,
                        " Line: " + std::string(12 - line.size(), ' ') + line},
                       countStop});
    }
  }
  // Values the lake model cannot use.
  {
    const std::string valueStop = "createTRref:  invalid value in the morphometry file";
    // Here the reported line is the line of the bad value itself, so one number serves both for
    // the replacement and for the expected report. Finite values are reported with six decimals
    // and an exponent, for example -0.020 as -2.000000E-02.
    struct Bad {
      const char* what;
      int line;
      std::string text;
      std::string report;
    } bad[] = {
        {"latitude NaN", 3, "nan", " createTRref:  latitude = NaN cannot be used: it must be a finite number."},
        {"infinite elevation", 4, "inf", " createTRref:  lake elevation = Infinity cannot be used: it must be a "
                                         "finite number."},
        {"negative drag", 7, "12.5 60.0 2.0 -0.020 South",
         " createTRref:  stream drag coefficient = -2.000000E-02 cannot be used: it must not be negative."},
        {"NaN half angle", 6, "SURF nan 1.5 0.016 North",
         " createTRref:  stream half angle = NaN cannot be used: it must be a finite number."},
        {"infinite outlet elevation", 11, "118.0 inf",
         " createTRref:  outlet elevation = Infinity cannot be used: it must be a finite number."},
        {"negative area", 14, "100.0 -2.0e5", " createTRref:  storage table area = -2.000000E+05 cannot be used: "
                                             "areas must not be negative."},
        {"zero area above the bottom", 15, "110.0 0.0", " createTRref:  storage table area = 0.000000E+00 cannot "
                                                       "be used: only the bottom row of the storage table may have "
                                                       "a zero area."},
        {"area that decreases", 16, "121.5 1.0e6", " createTRref:  storage table area = 1.000000E+06 cannot be "
                                                  "used: the areas must not decrease with height."},
        {"NaN height", 16, "nan 2.5e6", " createTRref:  storage table height = NaN cannot be used: it must be a "
                                        "finite number."},
    };
    for (const auto& b : bad) {
      cases.push_back({b.what, WithLine(b.line, b.text),
                       {b.report, " File Name: " + name, " Line: " + std::string(12 - std::to_string(b.line).size(), ' ') + std::to_string(b.line)},
                       valueStop});
    }
  }
  for (const auto& c : cases) {
    dir.Write("m.txt", c.content);
    morphSTRUCT m;
    // If the reader stops, the assignment in the lambda does not happen and result stays true.
    // ExpectRefused looks at it only for a case with an empty stop text, where true counts as a
    // failure.
    bool result = true;
    auto outcome = Capture([&] { result = createTRref::readTovralMorph(name, m); });
    // The name of the case is passed on so that a failure in this shared loop tells which input
    // caused it.
    reftest::ExpectRefused(outcome, result, c.stop, c.lines, c.what);
  }
}

TEST(ReadMorph, WrongVersionReportShowsBothVersionTexts) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("m.txt", WithLine(1, "<#4>"));
  morphSTRUCT m;
  auto outcome = Capture([&] { createTRref::readTovralMorph(path, m); });
  auto lines = Lines(outcome.out);
  // The exact count guards the fixed indexes below, which go up to 5.
  ASSERT_EQ(lines.size(), 6U);
  // rfind with position 0 finds the text only at the start of the line, so whatever follows the
  // version number is left open.
  EXPECT_EQ(lines[0].rfind(" readTovralMorph:  ZLT common library version is V4.0.0-35", 0), 0U);
  // The version text is printed in a field of 80 characters: 4 for <#4> and 76 blanks.
  EXPECT_EQ(lines[1], "                   morphometry file version string read:  " + std::string("<#4>") +
                          std::string(76, ' '));
  EXPECT_EQ(lines[4], "    You will need to update the morphometry (storage) text file");
  EXPECT_EQ(lines[5], "    format before continuing.");
}

// The word for a surface stream is matched by case: "surf" is not taken as SURF and is not a
// number either. This ends differently from the bad numbers in the table above: nothing is
// printed, the exit status is kExitUntested, and the stop message carries the file path.
TEST(ReadMorph, InflowHeightThatIsNoNumberEndsTheRunAsAnUntestedFailure) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("m.txt", WithLine(6, "surf 80.0 1.5 0.016 North"));
  morphSTRUCT m;
  auto outcome = Capture([&] { createTRref::readTovralMorph(path, m); });
  ASSERT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.exitStatus, zlt::kExitUntested);
  EXPECT_NE(outcome.stopMessage.find(path), std::string::npos);
  EXPECT_EQ(outcome.out, "");
}

TEST(ReadMorph, StreamLineWithoutItsNameTakesTheNextWord) {
  // Free-form reads go on to the next line for a missing value: the name
  // comes from the next line and every later item moves one line on.
  testsupport::TempDir dir;
  std::string t = WithLine(7, "12.5 60.0 2.0 0.020");
  const std::string path = dir.Write("m.txt", t);
  morphSTRUCT m;
  auto outcome = Capture([&] { createTRref::readTovralMorph(path, m); });
  // The record can be looked at after the stop because the reader fills the caller's object as it
  // goes, so the name read before the failure is still there.
  EXPECT_EQ(m.StreamName[1], reftest::Pad64("95.0"));
  EXPECT_TRUE(outcome.stopped);  // the items after it no longer fit
}

}  // namespace
