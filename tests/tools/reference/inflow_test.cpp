// Reader of the inflow text file and the sort into one record per date.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reftestutil.hpp"
#include "support/testsupport.hpp"
#include "tools/reference/readers.hpp"

namespace {

using createTRref::inflowSTRUCT;
using testsupport::Capture;
using testsupport::Lines;

// Names and labels come back padded with blanks; this cuts them at the end and keeps blanks
// inside, as in "Beta Creek". For an all-blank text find_last_not_of gives npos, npos + 1 wraps to
// 0, and the result is empty.
std::string Trim(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// Values of parameter p of stream s over all records.
std::vector<float> Series(const inflowSTRUCT& in, int p, int s) {
  std::vector<float> v;
  // at() takes record, parameter and stream, all counted from 0, into one flat vector. The bound
  // is the number of dates after the sort, not the number of rows in the file.
  for (int k = 0; k < in.numDateSTREAM; ++k) v.push_back(in.dataSTREAM[in.at(k, p, s)]);
  return v;
}

TEST(ReadInflow, TwoStreamsSortedIntoRecordsPerDate) {
  inflowSTRUCT in;
  auto outcome =
      Capture([&] { EXPECT_TRUE(createTRref::readTovralInflow(reftest::DataFile("inflow_two_streams.txt"), in)); });
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(in.numSTREAM, 2);
  EXPECT_EQ(Trim(in.nameSTREAM[0]), "North");
  EXPECT_EQ(Trim(in.nameSTREAM[1]), "South");
  // Volume, temperature and salinity come first and do not count as water quality, so 4 parameters
  // leave numWQSTREAM = 4 - 3 = 1. params holds codes for that rest alone: params[i] belongs to
  // parameter i + 3, here 274 to Dissolved Oxygen at index 3.
  EXPECT_EQ(in.numParamSTREAM, 4);
  EXPECT_EQ(in.numWQSTREAM, 1);
  EXPECT_EQ(in.params, std::vector<int>{274});
  EXPECT_EQ(Trim(in.GraphicLabelSTREAM[0]), "Volume");
  EXPECT_EQ(Trim(in.GraphicLabelSTREAM[3]), "Dissolved Oxygen");
  EXPECT_EQ(Trim(in.GraphicUnitSTREAM[1]), "celcius");
  EXPECT_EQ(Trim(in.GraphicUnitSTREAM[3]), "mg L^-1");
  ASSERT_EQ(in.numDateSTREAM, 2);
  const double j = reftest::JD2005(1);
  EXPECT_EQ(in.dateSTREAM, (std::vector<double>{j, j + 1}));
  EXPECT_EQ(in.minDate_STREAM, j);
  EXPECT_EQ(in.maxDate_STREAM, j + 1);
  // North has no row on the second day: zeros there.
  EXPECT_EQ(Series(in, 0, 0), (std::vector<float>{100.0F, 0.0F}));
  EXPECT_EQ(Series(in, 3, 0), (std::vector<float>{8.0F, 0.0F}));
  EXPECT_EQ(Series(in, 0, 1), (std::vector<float>{50.0F, 60.0F}));
  EXPECT_EQ(Series(in, 3, 1), (std::vector<float>{9.0F, 8.5F}));
  // The zero that fills in for the absent row counts towards the extremes: North's one volume is
  // 100, yet its minimum is 0.
  EXPECT_EQ(in.minData_STREAM[in.atParamStream(0, 0)], 0.0F);
  EXPECT_EQ(in.maxData_STREAM[in.atParamStream(0, 0)], 100.0F);
}

TEST(ReadInflow, SeveralStreamsMissingOnSomeDatesWithExtraParameters) {
  inflowSTRUCT in;
  auto outcome =
      Capture([&] { EXPECT_TRUE(createTRref::readTovralInflow(reftest::DataFile("inflow_three_streams.txt"), in)); });
  EXPECT_EQ(outcome.out, "");
  ASSERT_EQ(in.numSTREAM, 3);
  EXPECT_EQ(Trim(in.nameSTREAM[1]), "Beta Creek");
  EXPECT_EQ(in.numParamSTREAM, 5);
  EXPECT_EQ(in.params, (std::vector<int>{274, 279}));  // DO, NO3
  ASSERT_EQ(in.numDateSTREAM, 3);
  // Alpha: day 1, nothing on day 2, day 3 from its later row (the last wins).
  EXPECT_EQ(Series(in, 0, 0), (std::vector<float>{10.0F, 0.0F, 11.0F}));
  // Beta's day-2 row carries the stream number 2.9, cut to 2.
  EXPECT_EQ(Series(in, 4, 1), (std::vector<float>{0.0F, 0.20F, 0.21F}));
  // Gamma came first on day 1 and is dry on day 2.
  EXPECT_EQ(Series(in, 1, 2), (std::vector<float>{13.0F, 0.0F, 13.1F}));
  EXPECT_EQ(in.maxData_STREAM[in.atParamStream(0, 0)], 11.0F);  // the overwritten 99 is gone
  EXPECT_EQ(in.minData_STREAM[in.atParamStream(2, 2)], 0.0F);
  EXPECT_EQ(in.maxData_STREAM[in.atParamStream(2, 2)], 0.3F);
}

// An unknown label among the first three columns does not fail the read: the reader reports it,
// labels the column Unrecognized and goes on. An unknown name in the fourth column makes the read
// return false, as the cases further down show.
TEST(ReadInflow, UnknownColumnLabelIsReportedAndKept) {
  testsupport::TempDir dir;
  const std::string path =
      dir.Write("in.txt", "c\n1\nOnly\nDate Stream vol TEMP SAL\n2005001 1 1.0 2.0 3.0\n2005002 1 1.0 2.0 3.0\n");
  inflowSTRUCT in;
  auto outcome = Capture([&] { EXPECT_TRUE(createTRref::readTovralInflow(path, in)); });
  EXPECT_EQ(outcome.out, "    getTovralInflowLabels:  stream header label 'vol' not recognized.\n");
  EXPECT_EQ(Trim(in.GraphicLabelSTREAM[0]), "Unrecognized");
  EXPECT_EQ(in.numWQSTREAM, 0);
  EXPECT_TRUE(in.params.empty());
}

// A small two-stream file with its data rows replaced.
std::string InflowWith(const std::vector<std::string>& rows, const std::string& header = "Date Stream VOL TEMP SAL") {
  std::string t = "Inflows\n2\nEast\nWest\n" + header + "\n";
  for (const auto& r : rows) t += r + "\n";
  return t;
}

TEST(ReadInflow, RejectsBadInputWithItsReport) {
  testsupport::TempDir dir;
  const std::string name = dir.file("in.txt");
  // Rows that fit the default header. Some header cases reuse them with a header they no longer
  // match, so the header has to be checked before the rows for the expected report to appear.
  const std::vector<std::string> good{"2005001 1 1 2 3", "2005001 2 1 2 3", "2005002 1 1 2 3"};
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
    bool stops;
    std::string stop;
  };
  // Text expected where the reader stops without a message of its own, as on a count of 2.5. A
  // count of 0 can be read and is refused with a specific message.
  const std::string plainStop(zlt::kPlainStopText);
  // The stream count needs that many name lines plus a header line after it. A count of 2 needs 3
  // lines and is refused with 1; 2147483647 is refused with 4, and adding 1 for the header would
  // overflow an int. Stream numbers are cut to whole numbers, so 0.5 becomes 0 and falls outside 1
  // to 2. A row may repeat the date of the row before it but not go back.
  std::vector<Case> cases{
      {"empty file", "", {" ******* Input Error *******", " Line:            1",
                          " createTRref:  Line 1 is supposed to be the comment line for the Inflow file."},
       true, plainStop},
      {"stream count 0", "c\n0\n", {" createTRref:  ERROR DETECTED", " Line:            2"}, true,
       "createTRref:  Require a positive integer value for the number of streams"},
      {"stream count 2.5", "c\n2.5\n",
       {" ******* Input Error *******", " createTRref:  Line 2: Specify the number of inflows"}, true, plainStop},
      {"empty first line", "\nc\nEast\nWest\n",
       {" ******* Input Error *******", " Line:            2"}, true, plainStop},
      {"stream name missing", "c\n2\nEast\n",
       {" createTRref:  number of streams = 2, but the file holds 1 lines after it for the stream names and the "
        "header line.",
        " Line:            2"},
       false, ""},
      {"fourth parameter not simulatable", InflowWith(good, "Date Stream VOL TEMP SAL TEMP"),
       {" createTRref.readTovralInflow: ERROR DETECTED. Cannot recognise one of the parameters in the inflow text "
        "file.",
        " Unable to recognise the inflow parameter, TEMP"},
       false, ""},
      {"parameter in the wrong letter case", InflowWith(good, "Date Stream VOL TEMP SAL do"),
       {" Unable to recognise the inflow parameter, do"}, false, ""},
      {"fewer than three parameters", InflowWith(good, "Date Stream VOL TEMP"),
       {"    number of parameters named =            2"}, false, ""},
      {"header of the two column words only", InflowWith(good, "Date Stream"),
       {"    number of parameters named =            0"}, false, ""},
      {"header with an open quote", InflowWith(good, "Date Stream VOL 'TEMP SAL"),
       {" readTovralInflow : Error in reading the name of the inflow parameter(s) in file " + name}, false, ""},
      {"no data rows", InflowWith({}),
       {" createTRref.readTovralInflow: ERROR DETECTED. The inflow file " + name + " holds no data rows."}, false, ""},
      {"a value that is no number", InflowWith({"2005001 1 1 warm 3"}),
       {" ******* Input Error *******", " Line:            6", " createTRref:  Line            6: Inflow data."},
       true, plainStop},
      {"a row one value short", InflowWith({"2005001 1 1 2 3", "2005001 2 1 2"}),
       {" ******* UNEXPECTED END OF FILE  *******", " createTRref:  Line            7: Inflow data."}, true,
       plainStop},
      {"an empty line after the last row", InflowWith(good) + "\n",
       {" ******* UNEXPECTED END OF FILE  *******", " Line:            9"}, true, plainStop},
      {"stream number 0", InflowWith({"2005001 1 1 2 3", "2005001 0.5 1 2 3"}),
       {" createTRref:  ERROR DETECTED", " Line:            7",
        "    The stream number of this row is not one of the streams 1 to 2."},
       false, ""},
      {"stream number beyond the count", InflowWith({"2005001 3 1 2 3"}),
       {" Line:            6", "    The stream number of this row is not one of the streams 1 to 2."}, false, ""},
      {"a date that goes back", InflowWith({"2005002 1 1 2 3", "2005001 2 1 2 3"}),
       {" Line:            7", "    The dates of the inflow data rows must not decrease."}, false, ""},
      {"a stream count beyond the file", "c\n2147483647\nEast\nWest\nDate Stream VOL TEMP SAL\n2005001 1 1 2 3\n",
       {" createTRref:  number of streams = 2147483647, but the file holds 4 lines after it for the stream names "
        "and the header line.",
        " File Name: " + name, " Line:            2"},
       false, ""},
      {"a volume that is not a number", InflowWith({"2005001 1 1 2 3", "2005001 2 nan 2 3"}),
       {" createTRref:  VOL of stream 2 = NaN cannot be used: it must be a finite number.", " File Name: " + name,
        " Line:            7"},
       false, ""},
      {"a negative volume", InflowWith({"2005001 1 -1 2 3"}),
       {" createTRref:  VOL of stream 1 = -1.000000E+00 cannot be used: it must not be negative.",
        " Line:            6"},
       false, ""},
      {"a negative salinity", InflowWith({"2005001 1 1 2 -3"}),
       {" createTRref:  SAL of stream 1 = -3.000000E+00 cannot be used: it must not be negative."}, false, ""},
      {"a negative phosphate concentration", InflowWith({"2005001 1 1 2 3 -0.02 6.8"}, "Date Stream VOL TEMP SAL PO4 pH"),
       {" createTRref:  PO4 of stream 1 = -2.000000E-02 cannot be used: a concentration cannot be negative.",
        " File Name: " + name, " Line:            6"},
       false, ""},
      {"an infinite temperature", InflowWith({"2005001 1 1 -inf 3"}),
       {" createTRref:  TEMP of stream 1 = -Infinity cannot be used: it must be a finite number."}, false, ""},
      {"a date in 1899", InflowWith({"1899365 1 1 2 3", "1900001 1 1 2 3"}),
       {" JDnumFROMOrdDate:  year is not in valid range.",
        " ***  createTRref.inflowSORT:  error converting ordinal start date to Julian Day number.",
        "      for structINFLOW%dateSTREAM(           1)"},
       false, ""},
  };
  for (const auto& c : cases) {
    dir.Write("in.txt", c.content);
    inflowSTRUCT in;
    bool result = true;
    auto outcome = Capture([&] { result = createTRref::readTovralInflow(name, in); });
    // An empty stop text stands for a false return, so the text is passed on for the stopping
    // cases alone.
    reftest::ExpectRefused(outcome, result, c.stops ? c.stop : std::string(), c.lines, c.what);
  }
}

// Dates need not follow day by day here, unlike the rows of the destrat file. Days 1, 4 and 10
// give three records, with none made up for the days between. Within a date the streams may come
// in either order: on day 4 West stands before East.
TEST(ReadInflow, DatesWithGapsGiveOneRecordPerDateListed) {
  testsupport::TempDir dir;
  const std::string path =
      dir.Write("in.txt", InflowWith({"2005001 1 1 2 3", "2005004 2 4 5 6", "2005004 1 7 8 9", "2005010 2 1 1 1"}));
  inflowSTRUCT in;
  auto outcome = Capture([&] { EXPECT_TRUE(createTRref::readTovralInflow(path, in)); });
  EXPECT_EQ(outcome.out, "");
  const double j = reftest::JD2005(1);
  EXPECT_EQ(in.dateSTREAM, (std::vector<double>{j, j + 3, j + 9}));
  EXPECT_EQ(in.minDate_STREAM, j);
  EXPECT_EQ(in.maxDate_STREAM, j + 9);
  // East has 1 on day 1, 7 on day 4 and no row on day 10, which gives 0. West starts with the 0,
  // as its first row is on day 4.
  EXPECT_EQ(Series(in, 0, 0), (std::vector<float>{1.0F, 7.0F, 0.0F}));
  EXPECT_EQ(Series(in, 0, 1), (std::vector<float>{0.0F, 4.0F, 1.0F}));
}

TEST(InflowSort, LastRowOfADateAndStreamWins) {
  inflowSTRUCT in;
  // The sort is called without a file, so the stream and parameter counts that the reader would
  // supply have to be set first.
  in.numSTREAM = 1;
  in.numParamSTREAM = 1;
  // Three parallel lists: ordinal date, stream number counted from 1, and values row by row. With
  // one parameter there is one value per row.
  createTRref::InflowRows rows{{2005001.0, 2005001.0, 2005002.0}, {1, 1, 1}, {5.0F, 7.0F, 9.0F}};
  EXPECT_TRUE(createTRref::inflowSORT(in, rows));
  EXPECT_EQ(in.numDateSTREAM, 2);
  // Two dates, one stream and one parameter make two values. The 5.0 of the first row is
  // overwritten by the 7.0 of the second; the two are not added.
  EXPECT_EQ(in.dataSTREAM, (std::vector<float>{7.0F, 9.0F}));
}

}  // namespace
