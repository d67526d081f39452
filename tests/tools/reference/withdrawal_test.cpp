// Reader of the withdrawal text file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reftestutil.hpp"
#include "support/testsupport.hpp"
#include "tools/reference/readers.hpp"

namespace {

using createTRref::withdrawalSTRUCT;
using testsupport::Capture;
using testsupport::Lines;

// The date column is not counted in numOfCols, which equals the number of outlets. Minimum and
// maximum are kept per outlet over all rows: North runs from 0 to 100, South from 50 to 75.5.
TEST(ReadWithdrawal, TwoOutletsTwoDays) {
  withdrawalSTRUCT w;
  auto outcome =
      Capture([&] { EXPECT_TRUE(createTRref::readTovralWithdrawal(reftest::DataFile("withdrawal.txt"), w)); });
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(w.numOfOutlets, 2);
  EXPECT_EQ(w.numOfCols, 2);
  EXPECT_EQ(w.numOfRows, 2);
  // Names are stored padded with blanks to 64 characters, so a comparison with the bare name would
  // fail.
  EXPECT_EQ(w.dataHEADER, (std::vector<std::string>{reftest::Pad64("North"), reftest::Pad64("South")}));
  const double j = reftest::JD2005(1);
  EXPECT_EQ(w.WITHDRAWALdate, (std::vector<double>{j, j + 1}));
  EXPECT_EQ(w.minWITHDRAWALdate, j);
  EXPECT_EQ(w.maxWITHDRAWALdate, j + 1);
  EXPECT_EQ(w.minWITHDRAWALdata, (std::vector<float>{0.0F, 50.0F}));
  EXPECT_EQ(w.maxWITHDRAWALdata, (std::vector<float>{100.0F, 75.5F}));
  EXPECT_EQ(w.comment.substr(0, 12), "Two outlets ");
}

std::string WithdrawalWith(const std::vector<std::string>& rows, const std::string& header = "Day North South",
                           const std::string& count = "2") {
  std::string t = "Two outlets\n" + count + "\n" + header + "\n";
  for (const auto& r : rows) t += r + "\n";
  return t;
}

TEST(ReadWithdrawal, RejectsBadInputWithItsReport) {
  testsupport::TempDir dir;
  // The path is fixed before the table is built, because some expected reports contain it.
  const std::string name = dir.file("w.txt");
  const std::vector<std::string> good{"2005001 1 2", "2005002 1 2"};
  const std::string plainStop(zlt::kPlainStopText);
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
    // Tells the two kinds of refusal apart: true where the reader stops the program with a
    // message, false where it prints its report and returns false.
    bool stops;
    std::string stop;
  };
  std::vector<Case> cases{
      {"empty file", "",
       {" ******* UNEXPECTED END OF FILE  *******", " Line:            1",
        " createTRref:  Line 1 is supposed to be the comment line for the withdrawal file."},
       true, plainStop},
      {"no outlets", WithdrawalWith(good, "Day North South", "0"), {" createTRref:  ERROR DETECTED", " Line:            2"},
       true, "Require a positive integer value for the number of outlets."},
      {"outlet count 2.5", WithdrawalWith(good, "Day North South", "2.5"),
       {" ******* Input Error *******", " createTRref:  Line 2: Indicate the number of withdrawal outlet."}, true,
       plainStop},
      {"outlet count line empty", WithdrawalWith(good, "Day North South", ""),
       {" ******* Input Error *******", " Line:            2"}, true, plainStop},
      {"a file of two lines", "Two outlets\n2\n",
       {"    Problem occurred whilst trying to read line number           3",
        " withrawalREAD : Error in reading the name of the outlet(s) in the file " + name},
       false, ""},
      {"header with fewer names than outlets", WithdrawalWith(good, "Day North"),
       {" createTRref:  number of withdrawal outlets = 2, but the file holds 1 outlet names on the header line "
        "(line 3).",
        " File Name: " + name, " Line:            2"},
       false, ""},
      {"header with more names than outlets", WithdrawalWith({"2005001 1 2 3"}, "Day North South East"),
       {" createTRref:  number of withdrawal outlets = 2, but the file holds 3 outlet names on the header line "
        "(line 3)."},
       false, ""},
      {"a count near the largest integer", WithdrawalWith(good, "Day North South", "2147483647"),
       {" createTRref:  number of withdrawal outlets = 2147483647, but the file holds 2 outlet names on the "
        "header line (line 3)."},
       false, ""},
      {"an outlet name the model cannot run", WithdrawalWith(good, "Day North " + std::string(47, 'S')),
       {" createTRref:  outlet name " + std::string(47, 'S') +
            " has 47 characters; the lake model runs outlet names of at most 46 characters.",
        " Line:            3"},
       false, ""},
      {"a negative volume", WithdrawalWith({"2005001 1 2", "2005002 -1 2"}),
       {" createTRref:  withdrawal volume of outlet 1 = -1.000000E+00 cannot be used: it must not be negative.",
        " File Name: " + name, " Line:            5"},
       false, ""},
      {"a volume that is not a number", WithdrawalWith({"2005001 1 nan"}),
       {" createTRref:  withdrawal volume of outlet 2 = NaN cannot be used: it must be a finite number.",
        " Line:            4"},
       false, ""},
      {"no data rows", WithdrawalWith({}),
       {" createTRref.readTovralWithdrawal:  The withdrawal file " + name + " holds no data rows."}, false, ""},
      {"a volume that is no word", WithdrawalWith({"2005001 1 much"}),
       {" ******* Input Error *******", " Line:            4", " createTRref:  Line           4: Withdrawal file "},
       true, plainStop},
      {"a row one volume short", WithdrawalWith({"2005001 1 2", "2005002 1"}),
       {" ******* UNEXPECTED END OF FILE  *******", " createTRref:  Line           5: Withdrawal file "}, true,
       plainStop},
      {"an empty line after the last row", WithdrawalWith(good) + "\n",
       {" ******* UNEXPECTED END OF FILE  *******", " Line:            6"}, true, plainStop},
      {"two days apart", WithdrawalWith({"2005001 1 2", "2005003 1 2"}),
       {" DatesCorrect:  Time increment wrong."}, false, ""},
      {"first row in 1899", WithdrawalWith({"1899365 1 2", "1900001 1 2"}),
       {" ***  createTRref.readTovralWithdrawal:  error converting ordinal start date to Julian Day number.",
        "      for withdrawalSTRUCT%WITHDRAWALdate(           1)",
        " *** createTRref.DatesCorrect:  Invalid date(s) found in inputs.",
        "    Jul_Date(           1) =   -9999.000"},
       false, ""},
  };
  for (const auto& c : cases) {
    // Every case overwrites the same file, so the name in the expected reports stays right.
    dir.Write("w.txt", c.content);
    // A new record for each case keeps values of an earlier refusal from leaking into the next.
    withdrawalSTRUCT w;
    // A reader that stops never assigns this, so it stays true; a reader that returns has to turn
    // it to false.
    bool result = true;
    auto outcome = Capture([&] { result = createTRref::readTovralWithdrawal(name, w); });
    // The stop text is passed on for the stopping cases, and an empty text for those that return
    // false.
    reftest::ExpectRefused(outcome, result, c.stops ? c.stop : std::string(), c.lines, c.what);
  }
}

// The fraction .5 on the day number means noon. The series starts half a day late and its last
// interval ends at noon of the following day, which brings both reports, yet the steps are exactly
// one day and the dates are in range, so the reader still returns true.
TEST(ReadWithdrawal, NoonRowsAreReportedButAccepted) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("w.txt", WithdrawalWith({"2005001.5 1 2", "2005002.5 3 4", "2005003.5 5 0"}));
  withdrawalSTRUCT w;
  auto outcome = Capture([&] { EXPECT_TRUE(createTRref::readTovralWithdrawal(path, w)); });
  EXPECT_NE(outcome.out.find("Must begin the time series at start of first day"), std::string::npos);
  EXPECT_NE(outcome.out.find("The last time interval does not match up"), std::string::npos);
  // The second outlet has 2, 4 and 0, so its minimum comes from the last row; zero is a permitted
  // volume.
  EXPECT_EQ(w.minWITHDRAWALdata[1], 0.0F);
}

// The upper limit from its accepted side: 46 characters pass without output, while the 47 in the
// table of refusals do not. The name has to arrive whole, padded to 64.
TEST(ReadWithdrawal, LongestOutletNameTheModelRuns) {
  testsupport::TempDir dir;
  const std::string longest(46, 'N');
  const std::string path = dir.Write("w.txt", WithdrawalWith({"2005001 1 2"}, "Day " + longest + " South"));
  withdrawalSTRUCT w;
  auto outcome = Capture([&] { EXPECT_TRUE(createTRref::readTovralWithdrawal(path, w)); });
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(w.dataHEADER[0], reftest::Pad64(longest));
}

}  // namespace
