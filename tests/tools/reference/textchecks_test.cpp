// The checks shared by the readers: line counts, read reports, date series
// and non-negative forcing values.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/testsupport.hpp"
#include "tools/reference/textchecks.hpp"

namespace {

using testsupport::Capture;
using testsupport::Lines;

// A final line end closes the last line without starting another, while text after the last line
// end still counts as a line: "a\n\nc\n" and "a\r\n\r\nc" both give 3. Empty lines in between are
// counted, and an empty file gives 0.
TEST(FileLength, CountsEveryLineWhateverItsEnd) {
  testsupport::TempDir dir;
  struct Case {
    const char* content;
    int lines;
  } cases[] = {{"", 0}, {"a\n\nc\n", 3}, {"a\r\n\r\nc", 3}, {"only line without end", 1}};
  for (const auto& c : cases) {
    const std::string path = dir.Write("f.txt", c.content);
    // Starts at a value that no case expects, so a call that succeeds without setting the count
    // fails here, even for the empty file.
    int count = -1;
    // The three blanks after the path do not belong to the file name and have to be dropped before
    // the file is opened.
    auto outcome = Capture([&] { EXPECT_TRUE(createTRref::fileLENGTH(path + "   ", count)); });
    EXPECT_EQ(count, c.lines) << c.content;
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(FileLength, MissingFileIsReportedAndLeavesTheCount) {
  testsupport::TempDir dir;
  // Any value that a count of a missing file could not plausibly give; it must survive the failed
  // call.
  int count = 42;
  const std::string name = dir.file("missing.txt");
  auto outcome = Capture([&] { EXPECT_FALSE(createTRref::fileLENGTH(name + "  ", count)); });
  EXPECT_EQ(count, 42);
  auto lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0], " Error while attempting to open " + name);
  // Compares the 13 characters of the label and leaves the status number after it open.
  EXPECT_EQ(lines[1].substr(0, 13), "    IOSTAT = ");
  // A folder is no text file either.
  EXPECT_FALSE(Capture([&] { EXPECT_FALSE(createTRref::fileLENGTH(dir.path().string(), count)); }).out.empty());
}

// Status 0 means success, returns true and prints nothing. A positive status such as 5010 is
// reported as a read error with its line number, and -1 as an unexpected end of file. Blanks on
// both sides of the file name are trimmed.
TEST(ReadReports, ReadCorrectlyDoneNamesTheFileOnlyWhenGiven) {
  EXPECT_EQ(Capture([] { EXPECT_TRUE(createTRref::READCORRECTLYDONE(0, 5, "f")); }).out, "");
  auto withName = Capture([] { EXPECT_FALSE(createTRref::READCORRECTLYDONE(5010, 7, "  data.txt ")); });
  EXPECT_EQ(withName.out,
            " createTRref: readStatus =         5010\n"
            "    Error during read of file data.txt\n"
            "    Problem occurred whilst trying to read line number           7\n");
  // With the status alone, the line number report is left out and the sentence about the file ends
  // after "file ", with its trailing blank.
  auto noName = Capture([] { EXPECT_FALSE(createTRref::READCORRECTLYDONE(-1)); });
  EXPECT_EQ(noName.out,
            " createTRref: readStatus =           -1\n"
            "    Unexpected end of file during read of file \n");
  auto located = Capture([] { createTRref::PRINT2SCREEN("f.txt  ", 12, std::string_view("1 2 x  ")); });
  EXPECT_EQ(located.out, " File Name: f.txt\n Line:           12\n text:1 2 x\n");
}

std::vector<double> Daily(double first, int n) {
  std::vector<double> d;
  for (int i = 0; i < n; ++i) d.push_back(first + i);
  return d;
}

TEST(DatesCorrect, AcceptsAndReportsAsTheSeriesDeserve) {
  // Julian days change at noon, so a midnight has the fraction .5.
  const double j = 2453371.5;
  // The verdict and the report are checked separately, because a series can be accepted and still
  // be reported on.
  struct Case {
    const char* what;
    std::vector<double> dates;
    int step;
    bool ok;
    std::vector<std::string> expectLines;  // lines that must appear
    int reportCount;                       // lines printed in all
  };
  // Starting at six, the last record is 2453373.75 and its day ends at 2453374.5, so 2453374.5 -
  // 2453373.75 - 1 = -0.25 is reported without refusal. Both range limits are themselves valid. A
  // step of 1.0009 is off by 0.0009, within the 0.001 bound; 1.002 is off by 0.002. There the
  // following step of 0.998 is wrong too, which makes two reports of five lines. The ten-day gap
  // differs by 10.00000, too wide for the seven-character field, hence the asterisks.
  std::vector<Case> cases{
      {"three midnights", Daily(j, 3), 86400, true, {}, 0},
      {"earliest date is in range", {2415020.5}, 86400, true, {}, 0},
      {"latest date is in range", {2598006.5}, 86400, true, {}, 0},
      {"six in the morning", Daily(j + 0.25, 3), 86400, true,
       {" DatesCorrect:  Jul_Date(1) = 2453371.750",
        "    Must begin the time series at start of first day (i.e., midnight).",
        " DatesCorrect:  Jul_Date(           3) = 2453373.750",
        "    nextCalcJDnum - Jul_Date(           3) - incrDayFrac) =      -0.250",
        "    The last time interval does not match up with end of the last day."},
       7},
      {"noon before 1900", {2415020.0}, 86400, false,
       {" *** createTRref.DatesCorrect:  Invalid date(s) found in inputs.",
        "     The Julian Day numbers must be in the range [2415020.500,2598006.500].",
        "     Out-of-range Julian dates follow:", "    Jul_Date(           1) = 2415020.000"},
       11},
      {"steps off by less than the tolerance", {j, j + 1.0009, j + 2.0}, 86400, true, {}, 0},
      {"steps off by more", {j, j + 1.002, j + 2.0}, 86400, false,
       {" DatesCorrect:  Time increment wrong.",
        "    Jul_Date(           1) = 2453371.500 and Jul_Date(           2) = 2453372.502",
        "    incrDayFrac = 1.00000",
        "    |Jul_Date(           1) + incrDayFrac - Jul_Date(           2)|  = 0.00200",
        "    INP_TIME_STEP_ERR_BND = 0.00100"},
       10},
      {"a ten-day gap", {j, j + 11.0}, 86400, false, {"    |Jul_Date(           1) + incrDayFrac - Jul_Date(           2)|  = *******"}, 5},
  };
  for (const auto& c : cases) {
    auto outcome = Capture([&] { EXPECT_EQ(createTRref::DatesCorrect(c.dates, c.step), c.ok) << c.what; });
    auto lines = Lines(outcome.out);
    // The total catches surplus reports, which the search for expected lines below would miss.
    EXPECT_EQ(static_cast<int>(lines.size()), c.reportCount) << c.what << "\n" << outcome.out;
    for (const auto& l : c.expectLines) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << c.what << ": " << l << "\n" << outcome.out;
    }
  }
}

TEST(DatesCorrect, HourlySeriesWithOneDoubleStep) {
  std::vector<double> d;
  // Records 0 to 11 fall on hours 0 to 11 and records 12 to 23 on hours 13 to 24. Hour 12 is
  // skipped, which makes one two-hour step, and the last record lands on the next midnight.
  for (int i = 0; i < 24; ++i) d.push_back(2453371.5 + (i < 12 ? i : i + 1) / 24.0);
  auto outcome = Capture([&] { EXPECT_FALSE(createTRref::DatesCorrect(d, 3600)); });
  auto lines = Lines(outcome.out);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " DatesCorrect:  Time increment wrong."), 1);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    incrDayFrac = 0.04167"), lines.end());
  // The shifted last record no longer closes its day.
  EXPECT_NE(outcome.out.find("The last time interval does not match"), std::string::npos);
}

// Without a first and a last date there is nothing to check against the day limits, and the answer
// is false rather than a vacuous true.
TEST(DatesCorrect, EmptySeriesIsRefused) {
  EXPECT_FALSE(createTRref::DatesCorrect({}, 86400));
}

TEST(VerifyData, ListsEachNegativeValueByRowAndColumn) {
  // Three columns by five rows; the value of column 2 in row 5 is negative.
  std::vector<float> block(15, 0.0F);
  // Values lie row after row, so row 5, column 2 is at (5 - 1) * 3 + (2 - 1) = 13. The report
  // counts rows and columns from one.
  block[4 * 3 + 1] = -1.5F;
  auto outcome = Capture([&] { EXPECT_FALSE(createTRref::VERIFY_DATA("destrat", block, 3, 5)); });
  auto lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[0], " VERIFY_DATA:  destrat file has invalid forcing data value(s). All data values must");
  EXPECT_EQ(lines[4], "    Value = -0.1500000E+01     row =            5   column =            2");
  // Zero is a valid forcing value: the same block now passes without output.
  block[4 * 3 + 1] = 0.0F;
  EXPECT_EQ(Capture([&] { EXPECT_TRUE(createTRref::VERIFY_DATA("destrat", block, 3, 5)); }).out, "");
}

}  // namespace
