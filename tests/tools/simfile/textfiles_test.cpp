// The initial-profile and parameter text-file readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "support/testsupport.hpp"
#include "tools/simfile/initprofile.hpp"
#include "tools/simfile/paramfile.hpp"

namespace {

using testsupport::Capture;
using testsupport::Lines;
using tovralInitProfPreproc::InitProfile;
using tovralParamPreproc::ParamRecord;

const std::string kData = SIMFILE_TEST_DATA;

const std::string kHeader = "A lake\n3\nHeight Temp Sal\n";

TEST(InitProfile, ReadsThePointsInFileOrder) {
  InitProfile p;
  auto r = Capture([&] { EXPECT_TRUE(tovralInitProfPreproc::readTovralInitProf(kData + "/profile.txt", p)); });
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(p.loaded);
  EXPECT_EQ(p.comment, ftext::Pad("Test lake, three points", 64));
  EXPECT_EQ(p.numPoints, 3);
  EXPECT_EQ(p.heights, (std::vector<float>{0.0F, 5.5F, 12.0F}));
  EXPECT_EQ(p.temperatures, (std::vector<float>{4.0F, 6.5F, 15.25F}));
  EXPECT_EQ(p.salinities, (std::vector<float>{0.1F, 0.2F, 0.3F}));
}

TEST(InitProfile, LineLayoutCases) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<float> heights;
    std::vector<float> salinities;
  };
  // A point takes its three values across line ends: "1 4" gets its salinity from the next line.
  // Once it has three, the rest of the line is dropped, as with "extra". Blanks and commas both
  // separate values, and blank lines at the end do not count as points.
  const std::vector<Case> cases = {
      {"blank lines after the points", kHeader + "1 4 0.1\n2 5 0.2\n3 6 0.3\n\n\n", {1, 2, 3}, {0.1F, 0.2F, 0.3F}},
      {"a short line continues on the next",
       kHeader + "1 4\n0.1\n2 5 0.2 extra\n3,6,0.3\n",
       {1, 2, 3},
       {0.1F, 0.2F, 0.3F}},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InitProfile p;
    auto r = Capture([&] { EXPECT_TRUE(tovralInitProfPreproc::readTovralInitProf(dir.Write("p.txt", c.text), p)); });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(p.heights, c.heights);
    EXPECT_EQ(p.salinities, c.salinities);
  }
}

TEST(InitProfile, LongCommentIsCutTo64Characters) {
  testsupport::TempDir dir;
  InitProfile p;
  // 70 characters, 6 more than the comment holds. Shorter comments are padded with blanks to the
  // same 64, as the fixture's test shows.
  const std::string comment(70, 'c');
  Capture([&] { tovralInitProfPreproc::readTovralInitProf(dir.Write("p.txt", comment + "\n1\nh\n1 2 3\n"), p); });
  EXPECT_EQ(p.comment, std::string(64, 'c'));
}

TEST(InitProfile, RefusedFiles) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  // Two checks guard the number of points. With one line too few, both report. Two blank lines in
  // place of the third point bring the plain line count to 4, enough for the first check, and only
  // the second, which leaves blank lines out, finds 2 points. Heights must be finite, not negative
  // and strictly ascending, so a repeated height is refused too.
  const std::vector<Case> cases = {
      {"one line too few",
       kHeader + "1 4 0.1\n2 5 0.2\n",
       {" *** Error:  countedNumOfPts < listedNumOfPts", "    countedNumOfPts = 2   listedNumOfPts = 3",
        " readTovralInitProf:  line 2 of p.txt announces 3 profile points, but the file lists 2 point lines after "
        "the headings."}},
      {"blank lines in place of a point",
       kHeader + "1 4 0.1\n2 5 0.2\n\n\n",
       {" readTovralInitProf:  line 2 of p.txt announces 3 profile points, but the file lists 2 point lines after "
        "the headings."}},
      {"more point lines than announced",
       kHeader + "1 4 0.1\n2 5 0.2\n3 6 0.3\n4 7 0.4\n9 9 9\n",
       {" readTovralInitProf:  line 2 of p.txt announces 3 profile points, but the file lists 5 point lines after "
        "the headings."}},
      {"infinite temperature",
       kHeader + "1 4 0.1\n2 inf 0.2\n3 6 0.3\n",
       {" readTovralInitProf:  temperature of point 2 = Infinity cannot be used: it must be a finite number.",
        "    line 5 of p.txt"}},
      {"negative salinity",
       kHeader + "1 4 0.1\n2 5 0.2\n3 6 -0.3\n",
       {" readTovralInitProf:  salinity of point 3 = -3.000000E-01 cannot be used: it must not be negative.",
        "    line 6 of p.txt"}},
      {"negative height",
       kHeader + "-1 4 0.1\n2 5 0.2\n3 6 0.3\n",
       {" readTovralInitProf:  height of point 1 = -1.000000E+00 cannot be used: it must not be negative.",
        "    line 4 of p.txt"}},
      {"no points",
       "A lake\n0\nh\n",
       {" readTovralInitProf:  the initial profile must hold at least one point.", "    listedNumOfPts = 0"}},
      {"negative count",
       "A lake\n-2\nh\n1 2 3\n",
       {" readTovralInitProf:  the initial profile must hold at least one point.", "    listedNumOfPts = -2"}},
      {"repeated height",
       kHeader + "1 4 0.1\n2 5 0.2\n2 6 0.3\n",
       {" readTovralInitProf:  the heights of the profile points must strictly ascend.",
        "    height(2) =   2.000000E+00   height(3) =   2.000000E+00"}},
      {"height not a number",
       kHeader + "1 4 0.1\nnan 5 0.2\n3 6 0.3\n",
       {" readTovralInitProf:  height of point 2 = NaN cannot be used: it must be a finite number.",
        "    line 5 of p.txt"}},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InitProfile p;
    const std::string path = dir.Write("p.txt", c.text);
    auto r = Capture([&] { EXPECT_FALSE(tovralInitProfPreproc::readTovralInitProf(path, p)); });
    EXPECT_FALSE(r.stopped);
    // The reports name the file as given.
    std::vector<std::string> expected = c.lines;
    for (auto& l : expected) {
      // Skips the three characters of "of " and replaces the five of "p.txt" with the full path,
      // since the reader reports the path it was given. Lines without a file name stay as they
      // are.
      if (auto at = l.find("of p.txt"); at != std::string::npos) l.replace(at + 3, 5, path);
    }
    EXPECT_EQ(Lines(r.out), expected);
    EXPECT_FALSE(p.loaded);
    // The count keeps its default even where the announced 3 was read without trouble, so a
    // refused file leaves no partial profile behind.
    EXPECT_EQ(p.numPoints, -9999);
  }
}

TEST(InitProfile, MissingOrMalformedValuesEndTheProgram) {
  testsupport::TempDir dir;
  // The first text has three point lines, so the count agrees, but the last point lacks its
  // salinity and the search for it runs through the blank lines to the end of the file. The others
  // hold a word in place of a number, nothing at all, and a count written as a word.
  const std::vector<std::string> texts = {kHeader + "1 4 0.1\n2 5 0.2\n3 6\n\n\n",
                                          kHeader + "1 4 0.1\n2 x 0.2\n3 6 7\n", "", "A lake\nthree\nh\n"};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    InitProfile p;
    auto r = Capture([&] { tovralInitProfPreproc::readTovralInitProf(dir.Write("p.txt", text), p); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.stopMessage.find("p.txt"), std::string::npos) << r.stopMessage;
  }
}

// A file that cannot be opened gives a report and false, whereas the malformed contents above end
// the program.
TEST(InitProfile, MissingFileIsReported) {
  InitProfile p;
  auto r = Capture([&] { EXPECT_FALSE(tovralInitProfPreproc::readTovralInitProf("/nonexistent/p.txt", p)); });
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{" *** readTovralInitProf:  Error while attempting to open /nonexistent/p.txt",
                                      "    IOSTAT = 2"}));
}

// ---- parameter file -------------------------------------------------------

std::string ParamText(const std::string& version, int items) {
  std::string text = version + "\ncomment\n";
  // Item i stands on line i + 2 and has the value i + 0.5, so a value shows which line it came
  // from. Item 5 is the exception: it is the output time, an integer, and gets 3600. The "x"
  // behind each value has to be ignored.
  for (int i = 1; i <= items; ++i) text += (i == 5 ? std::string("3600") : std::to_string(i) + ".5") + "  x\n";
  return text;
}

TEST(ParamFile, ReadsTheThirteenParametersInOrder) {
  ParamRecord rec;
  auto r = Capture([&] { EXPECT_TRUE(tovralParamPreproc::readTovralParam(kData + "/params.txt", rec)); });
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(rec.loaded);
  EXPECT_EQ(rec.comment, ftext::Pad("Test parameters", 64));
  EXPECT_FLOAT_EQ(rec.aeroMmtTranspCoeff, 0.0013F);
  EXPECT_EQ(rec.outputTime, 43200);
  EXPECT_FLOAT_EQ(rec.effectiveSurfAreaCoeff, 1.0e7F);
  EXPECT_FLOAT_EQ(rec.verticalMixCoeff, 200.0F);

  // Each line gives its first value only; leading blanks before the version.
  testsupport::TempDir dir;
  r = Capture(
      [&] { EXPECT_TRUE(tovralParamPreproc::readTovralParam(dir.Write("p.txt", ParamText("   <#7>  ", 13)), rec)); });
  EXPECT_EQ(r.out, "");
  EXPECT_FLOAT_EQ(rec.aeroMmtTranspCoeff, 1.5F);
  EXPECT_EQ(rec.outputTime, 3600);
  EXPECT_FLOAT_EQ(rec.verticalMixCoeff, 13.5F);
}

TEST(ParamFile, WrongVersionStops) {
  testsupport::TempDir dir;
  // The whole line has to match once blanks at its ends are removed: "<#7>" with blanks around it
  // is accepted above, while added text, another number or missing brackets are not.
  for (const std::string version : {"<#7> new", "<#8>", "#7"}) {
    SCOPED_TRACE(version);
    ParamRecord rec;
    auto r = Capture([&] { tovralParamPreproc::readTovralParam(dir.Write("p.txt", ParamText(version, 13)), rec); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.stopMessage, "readTovralParam:  wrong parameter file version");
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                " readTovralParam:  parameter file version string read:  " + ftext::Pad(version, 80),
                                "    ***  Wrong parameter text file version. Expected version string:  <#7>",
                                "    You will need to update the parameter text file before continuing."}));
  }
}

TEST(ParamFile, EmptyFileReportsTheEndThenTheVersion) {
  testsupport::TempDir dir;
  ParamRecord rec;
  auto r = Capture([&] { tovralParamPreproc::readTovralParam(dir.Write("p.txt", ""), rec); });
  EXPECT_EQ(r.stopMessage, "readTovralParam:  wrong parameter file version");
  const auto lines = Lines(r.out);
  // Three lines report the end of the file and three the wrong version: the reader goes on after
  // the failed read and stops only at the version check.
  ASSERT_EQ(lines.size(), 6U);
  EXPECT_EQ(lines[0], " VerifyReadStatus:   readStatus = -1");
  EXPECT_EQ(lines[2], "    Problem occurred whilst trying to read Parameter file version");
}

TEST(ParamFile, TruncatedFileIsAFailure) {
  testsupport::TempDir dir;
  ParamRecord rec;
  auto r = Capture(
      [&] { EXPECT_FALSE(tovralParamPreproc::readTovralParam(dir.Write("p.txt", ParamText("<#7>", 10)), rec)); });
  EXPECT_FALSE(r.stopped);
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 10U);
  EXPECT_EQ(lines[2], "    Problem occurred whilst trying to read Effective surface area coefficient");
  EXPECT_EQ(lines[5], "    Problem occurred whilst trying to read BBL dissipation coefficient");
  EXPECT_EQ(lines[8], "    Problem occurred whilst trying to read Vertical mixing coefficient");
  EXPECT_EQ(lines[9], " readTovralParam:  the parameter file ends before all 13 parameters have been read.");
  EXPECT_FALSE(rec.loaded);
  EXPECT_EQ(rec.verticalMixCoeff, -9999.0F);
}

TEST(ParamFile, ValueThatIsNotANumberIsRefused) {
  testsupport::TempDir dir;
  ParamRecord rec;
  std::string text = ParamText("<#7>", 13);
  text.replace(text.find("9.5"), 3, "NaN");
  const std::string path = dir.Write("p.txt", text);
  auto r = Capture([&] { EXPECT_FALSE(tovralParamPreproc::readTovralParam(path, rec)); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{" readTovralParam:  Potential energy mixing coefficient = NaN "
                                                     "cannot be used: it must be a finite number.",
                                                     "    line 11 of " + path}));
  EXPECT_FALSE(rec.loaded);
}

TEST(ParamFile, MalformedValueStops) {
  testsupport::TempDir dir;
  ParamRecord rec;
  std::string text = ParamText("<#7>", 13);
  // 3600 occurs only as item 5. A value that cannot be read as the expected type ends the program,
  // while the NaN above is read as a number and then refused.
  text.replace(text.find("3600"), 4, "36.5");  // the output time is an integer
  auto r = Capture([&] { tovralParamPreproc::readTovralParam(dir.Write("p.txt", text), rec); });
  EXPECT_EQ(r.stopMessage, "VerifyReadStatus:  error during input");
  EXPECT_NE(r.out.find("    Problem occurred whilst trying to read Output time of day\n"), std::string::npos);
}

}  // namespace
