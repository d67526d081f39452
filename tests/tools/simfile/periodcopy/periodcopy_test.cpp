// The period copies of the forcing groups, run group by group on small
// reference files: extraction from the reference file, definition between a
// redefine and an end-define, and the write.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <functional>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "reffixture.hpp"
#include "support/testsupport.hpp"
#include "tools/simfile/periodcopy/destratgroup.hpp"
#include "tools/simfile/periodcopy/inflowgroup.hpp"
#include "tools/simfile/periodcopy/metgroup.hpp"
#include "tools/simfile/periodcopy/morphgroup.hpp"
#include "tools/simfile/periodcopy/wdrgroup.hpp"

namespace {

using reffixture::kJan1st2000;
using testsupport::Lines;

// Julian day of the first day in the default series. The expected messages put it at 2451544.500,
// so J + 2 prints as 2451546.500 and day numbers such as 2000002 stand for J + 1.
constexpr double J = kJan1st2000;

// One group's three steps, as extractTRinfo runs them.
struct Group {
  // `start` and `end` are Julian days and both are included, so `end` is start + days - 1. Every
  // step returns false when it refuses its input, and the next step must then not run.
  std::function<bool(int ref, double start, double end, int days)> extract;
  bool (*define)(int);
  bool (*write)(int);
};

// Morphometry has no dates, so the lambda takes the shared signature and drops the period and the
// day count.
const Group kMorph{[](int ref, double, double, int) { return tovralMorphProc::extractTovralMorph(ref); },
                   tovralCreateNetCDF::initTRncMorphFields, tovralMorphProc::writeTRncMorphFields};
const Group kMet{tovralMetProc::extractTovralMet, tovralCreateNetCDF::initTRncMetFields,
                 tovralMetProc::writeTRncMetFields};
const Group kInflow{tovralInflowProc::extractTovralInflow, tovralCreateNetCDF::initTRncInflowFields,
                    tovralInflowProc::writeTRncInflowFields};
const Group kWdr{tovralWdrProc::extractTovralWdr, tovralCreateNetCDF::initTRncWdrFields,
                 tovralWdrProc::writeTRncWdrFields};
const Group kDestrat{tovralDestratProc::extractTovralDestrat, tovralCreateNetCDF::initTRncDestratFields,
                     tovralDestratProc::writeTRncDestratFields};

class PeriodCopyTest : public ::testing::Test {
 protected:
  // The groups keep extracted data in state that outlives a single test, so all five are cleared
  // here, whichever of them the test uses. Tests that loop over cases call this again by hand,
  // because gtest runs it only once per test.
  void SetUp() override {
    tovralMorphProc::ResetTovralMorph();
    tovralMetProc::ResetTovralMet();
    tovralInflowProc::ResetTovralInflow();
    tovralWdrProc::ResetTovralWdr();
    tovralDestratProc::ResetTovralDestrat();
  }

  // Writes the reference file and an empty simulation file, then copies the
  // period start .. start + days - 1 of the group. `copied` tells whether all
  // three steps succeeded.
  testsupport::Outcome Copy(const reffixture::RefLayout& layout, const Group& g, double start, int days, bool& copied) {
    // Both files are written anew for each call, so a test may call Copy repeatedly on the same
    // two paths.
    reffixture::WriteReference(ref, layout);
    reffixture::WriteSimulation(sim, start, days);
    int refId = -1;
    int simId = -1;
    EXPECT_EQ(nc_open(ref.c_str(), NC_NOWRITE, &refId), NC_NOERR);
    EXPECT_EQ(nc_open(sim.c_str(), NC_WRITE, &simId), NC_NOERR);
    copied = false;
    // The steps run inside Capture so that printed messages and a stop can be checked by the test.
    // A return in the lambda ends only the copy, and the files are still closed below.
    auto outcome = testsupport::Capture([&] {
      // The end is the last day itself, not the day after: start J + 2 with 3 days gives J + 4.
      if (!g.extract(refId, start, start + days - 1.0, days)) return;
      // An existing file opens in data mode, where new dimensions and variables can't be added.
      // The define step therefore needs nc_redef before it, and the write step needs nc_enddef
      // before it.
      EXPECT_EQ(nc_redef(simId), NC_NOERR);
      if (!g.define(simId)) return;
      EXPECT_EQ(nc_enddef(simId), NC_NOERR);
      copied = g.write(simId);
    });
    // The read helpers open the files again by path, so both ids must be closed before the caller
    // checks results. This also writes buffered data out.
    nc_close(refId);
    nc_close(simId);
    return outcome;
  }

  // Must stay declared before `ref` and `sim`, since members are initialised in declaration order
  // and both paths are built from it.
  testsupport::TempDir dir;
  std::string ref = dir.file("ref.nc");
  std::string sim = dir.file("sim.nc");
};

// Both ends are included, so Range(109, 120) holds 12 values. The steps are exact because the
// tests use small whole numbers, which a float holds without rounding; `first` above `last` gives
// an empty vector.
std::vector<float> Range(float first, float last) {
  std::vector<float> v;
  for (float x = first; x <= last; x += 1.0F) v.push_back(x);
  return v;
}

// The period passed to Copy has no effect on this group. Every variable is compared with the
// reference file as a whole, which also covers a different length for each of the three
// dimensions.
TEST_F(PeriodCopyTest, MorphometryIsCopiedWholeWithItsAttributes) {
  reffixture::RefLayout layout;
  layout.streams = {"North", "South", "East"};
  layout.outlets = {"Dam", "Spill"};
  layout.storagePoints = 20;
  // A comment of blanks only is expected to arrive as a text of length zero.
  layout.morphComment = "    ";
  bool copied = false;
  auto out = Copy(layout, kMorph, J + 2, 3, copied);
  ASSERT_TRUE(copied) << out.out;
  EXPECT_EQ(reffixture::DimLength(sim, "morphNumStream"), 3);
  EXPECT_EQ(reffixture::DimLength(sim, "morphNumOutlet"), 2);
  EXPECT_EQ(reffixture::DimLength(sim, "morphNumStg"), 20);
  EXPECT_EQ(reffixture::DimLength(sim, "morphLengthStreamName"), 64);
  for (const char* v : {"morph_INFL_HT", "morph_HALF_ANG", "morph_BED_SLOPE", "morph_DragCoefficient", "morph_ELEV",
                        "morph_HEIGHT", "morph_AREA"}) {
    EXPECT_EQ(reffixture::ReadFloats(sim, v), reffixture::ReadFloats(ref, v)) << v;
  }
  EXPECT_EQ(reffixture::ReadNames(sim, "morphStreamName"), (std::vector<std::string>{"North", "South", "East"}));
  // The fixture writes no long_name or unit on the morphometry variables, so these two texts must
  // come from the define step and not from the reference file.
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "morph_INFL_HT", "long_name"), "streamInflowHeight");
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "morph_AREA", "unit"), "m^2");
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "", "morphComment"), "");
  // Stored as a float and read back as a double; -32.5 is exact in both, so plain equality holds.
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "tovralLakeLatitude"), std::vector<double>{-32.5});
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "", "TovralMorphFilename"), "morph.txt");
}

TEST_F(PeriodCopyTest, MetCopiesTheRowsOfThePeriodWithTheirExtremes) {
  // Four records a day from two days before the start; three days copied.
  reffixture::RefLayout layout;
  // Two days of 4 records precede the period, so it begins at row 2 * 4 + 1 = 9 and takes 3 * 4 =
  // 12 rows. The fixture stores 100 * (column + 1) + row, which makes met_SW run from 109 and
  // met_RAIN, the sixth column, from 609.
  layout.metPerDay = 4;
  layout.metDataType = 3;
  bool copied = false;
  auto out = Copy(layout, kMet, J + 2, 3, copied);
  ASSERT_TRUE(copied) << out.out;
  EXPECT_EQ(reffixture::DimLength(sim, "metRows"), 12);
  EXPECT_EQ(reffixture::ReadFloats(sim, "met_SW"), Range(109, 120));  // rows 9 to 20
  EXPECT_EQ(reffixture::ReadFloats(sim, "met_RAIN"), Range(609, 620));
  // The extremes describe the copied rows only. The reference series starts at 101, so a minimum
  // carried over from the whole series would fail here.
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "met_SW", "min_value"), std::vector<double>{109});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "met_SW", "max_value"), std::vector<double>{120});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "met_DATE", "min_value"), std::vector<double>{J + 2});
  // The last day is copied with all its records: row 12 of the copy lies 11 quarter days after J +
  // 2, which is J + 4.75, later than the end J + 4 passed to the extraction.
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "met_DATE", "max_value"), std::vector<double>{J + 4.75});
  // The fixture labels each met variable "met" with unit "W m^-2". The different texts expected
  // here show that the copy sets its own labels and doesn't take those of the reference file.
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "met_SW", "unit"), "W m^-2 (mean over input interval)");
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "met_LW_related", "unit"), "dimensionless");
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "met_Tair", "long_name"), "Air Temp");
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "", "metComment"), "");
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "numOfInputsPerDay"), std::vector<double>{4});
}

// Reads the label tables directly, without any file. The trailing blanks are trimmed first so that
// padding of the table entries doesn't matter.
TEST_F(PeriodCopyTest, MetIncidentLongWaveIsAMeanFlux) {
  EXPECT_EQ(ftext::TrimRight(tovralMetProc::GETTOVRALMETGRAPHICINFO(1)[1][1]), "W m^-2 (mean over input interval)");
  EXPECT_EQ(ftext::TrimRight(tovralMetProc::GETTOVRALMETGRAPHICINFO(2)[0][1]), "W m^-2 (mean over input interval)");
}

// Start and end are the same day, and that day is the last one available, so an upper bound that
// is off by one in either the range check or the row count shows up.
TEST_F(PeriodCopyTest, OneDayPeriodIsCopiedByEveryDatedGroup) {
  reffixture::RefLayout layout;
  layout.metPerDay = 4;
  layout.destrat = true;
  const double last = J + 9;  // the last day of every series
  struct Case {
    const Group* group;
    std::string dateVar;
    std::string dataVar;
    std::vector<float> values;
  };
  // Each value follows from the fixture's formulas at day 10. Met has 4 records a day, so rows 37
  // to 40 give 137 to 140. Salinity is the third parameter: 2000 + 300 + 10 = 2310. The first
  // outlet gives 10 + 10 = 20, and the second device 0.5 * 2 + 10 = 11.
  const Case cases[] = {
      {&kMet, "met_DATE", "met_SW", Range(137, 140)},
      {&kInflow, "stream_DATE", "stream_2_SAL", {2310}},
      {&kWdr, "withdrawal_DATE", "withdrawal_Outlet1", {20}},
      {&kDestrat, "destrat_DATE", "destrat_Imp1", {11}},
  };
  for (const Case& c : cases) {
    // Clears what the previous case extracted, so that each group starts empty.
    SetUp();
    bool copied = false;
    auto out = Copy(layout, *c.group, last, 1, copied);
    ASSERT_TRUE(copied) << c.dataVar << "\n" << out.out;
    // Only the first date is compared, because the met group holds four for the day and the others
    // one.
    EXPECT_EQ(reffixture::ReadDoubles(sim, c.dateVar).front(), last) << c.dateVar;
    EXPECT_EQ(reffixture::ReadFloats(sim, c.dataVar), c.values) << c.dataVar;
  }
}

// The period J - 1 to J + 1 overlaps the series J to J + 9 but starts a day early. A partial
// overlap must be refused as a whole, by returning false and not by a stop.
TEST_F(PeriodCopyTest, MetPeriodOutsideTheSeriesIsReported) {
  reffixture::RefLayout layout;
  bool copied = false;
  auto out = Copy(layout, kMet, J - 1, 3, copied);
  EXPECT_FALSE(copied);
  EXPECT_FALSE(out.stopped);
  EXPECT_EQ(Lines(out.out), (std::vector<std::string>{
                                "    *** extractTovralMet:  Some or all of the specified simulation period is",
                                "        julStartDate = 2451543.500   julMinMetDate = 2451544.500",
                                "        julEndDate   = 2451545.500   julMaxMetDate = 2451553.500",
                                "    Must have:   julMinMetDate <= julStartDate <= julEndDate <= julMaxMetDate",
                            }));
}

TEST_F(PeriodCopyTest, InflowCopiesFromTheCommonPeriodRows) {
  // The common period starts two days into the inflow series (row 3); the
  // period starts five days after that row: k = 6, rows 8 to 11 copied.
  reffixture::RefLayout layout;
  // Three streams with four parameters give 12 data variables, enough to tell an order by stream
  // from an order by parameter.
  layout.streams = {"North", "South", "East"};
  layout.inflowDays = 15;
  layout.wdrDays = 15;
  // The met series is the last to start, so it sets the beginning of the common period to J + 2.
  layout.metFirstDay = J + 2;
  layout.metDays = 15;
  bool copied = false;
  auto out = Copy(layout, kInflow, J + 7, 4, copied);
  ASSERT_TRUE(copied) << out.out;
  EXPECT_EQ(reffixture::ReadNumAtt(ref, "stream_DATE", "min_index"), std::vector<double>{3});
  // Values are 1000 * stream + 100 * parameter + row, so rows 8 to 11 of the first stream's VOL
  // read 1108 to 1111, and the third stream's DO, the fourth parameter, 3408 to 3411.
  EXPECT_EQ(reffixture::ReadFloats(sim, "stream_1_VOL"), Range(1108, 1111));
  EXPECT_EQ(reffixture::ReadFloats(sim, "stream_3_DO"), Range(3408, 3411));
  EXPECT_EQ(reffixture::ReadDoubles(sim, "stream_DATE"), (std::vector<double>{J + 7, J + 8, J + 9, J + 10}));
  std::vector<std::string> names = reffixture::VarNames(sim);
  // The copy defines the names and the date first, then all streams of one parameter before the
  // next parameter. The reference file is laid out the other way round, stream by stream, so the
  // order can't come from walking its variables.
  std::vector<std::string> expected = {"streamName", "streamParameter", "stream_DATE"};
  for (const char* p : {"VOL", "TEMP", "SAL", "DO"}) {
    for (int s = 1; s <= 3; ++s) expected.push_back("stream_" + std::to_string(s) + "_" + p);
  }
  EXPECT_EQ(names, expected);
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "WQ_enumerated"), std::vector<double>{274});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "num_of_stream"), std::vector<double>{3});
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "stream_2_DO", "long_name"), "Dissolved Oxygen");
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "stream_1_VOL", "unit"), "m^3");
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "stream_1_TEMP", "max_value"), std::vector<double>{1211});
  EXPECT_EQ(reffixture::ReadNames(sim, "streamParameter"), layout.params);
  EXPECT_EQ(reffixture::DimLength(sim, "streamRows"), 4);
}

TEST_F(PeriodCopyTest, InflowDatesWithGapsOutsideThePeriodAreCopiedByDate) {
  // Rows for days 0, 3 to 8 and 12: the period of days 4 to 7 starts at row 3.
  reffixture::RefLayout layout;
  // J + 4 is row 3. Counting days from the first row would give row 5, which holds J + 6, so this
  // passes only when rows are found by their dates.
  layout.inflowDates = {J, J + 3, J + 4, J + 5, J + 6, J + 7, J + 8, J + 12};
  layout.metDays = 13;
  layout.wdrDays = 13;
  bool copied = false;
  auto out = Copy(layout, kInflow, J + 4, 4, copied);
  ASSERT_TRUE(copied) << out.out;
  EXPECT_EQ(reffixture::ReadDoubles(sim, "stream_DATE"), (std::vector<double>{J + 4, J + 5, J + 6, J + 7}));
  EXPECT_EQ(reffixture::ReadFloats(sim, "stream_2_VOL"), Range(2103, 2106));
}

// The period is J + 1 to J + 4. Each list starts at J and ends at J + 9, so the common range
// covers the period and the check of the single days is reached.
TEST_F(PeriodCopyTest, InflowDayMissingFromThePeriodIsNamed) {
  struct Case {
    const char* what;
    std::vector<double> dates;
    std::string line;
  } cases[] = {
      {"a gap inside the period",
       {J, J + 1, J + 2, J + 4, J + 5, J + 9},
       " extractTovralInflow: The reference file holds no inflow record for the simulated day 2000004 (Julian day "
       "2451547.500),"},
      {"the start day missing",
       {J, J + 2, J + 3, J + 4, J + 5, J + 9},
       " extractTovralInflow: The reference file holds no inflow record for the simulated day 2000002 (Julian day "
       "2451545.500),"},
      {"two records on one day",
       {J, J + 1, J + 1.5, J + 2, J + 3, J + 4, J + 9},
       " extractTovralInflow: The reference file holds more than one inflow record for the simulated day 2000002 "
       "(Julian day 2451545.500)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    reffixture::RefLayout layout;
    layout.inflowDates = c.dates;
    bool copied = false;
    auto out = Copy(layout, kInflow, J + 1, 4, copied);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(out.stopped);
    // Only the first line is compared. at(0) throws when nothing was printed, which fails the test
    // instead of reading past the end.
    EXPECT_EQ(Lines(out.out).at(0), c.line) << out.out;
  }
}

// The label is trimmed on both sides before it is joined, and the stream number is written without
// padding. TrimRight removes trailing blanks from the returned name before the comparison.
TEST_F(PeriodCopyTest, InflowVariableNamesUseTheTrimmedLabel) {
  EXPECT_EQ(ftext::TrimRight(tovralInflowProc::InflowVariableName(12, "   TEMP  ")), "stream_12_TEMP");
  EXPECT_EQ(ftext::TrimRight(tovralInflowProc::InflowVariableName(10, "SAL")), "stream_10_SAL");
}

TEST_F(PeriodCopyTest, InflowPeriodBeforeTheCommonRowsIsRefused) {
  // Earlier inflow rows exist, but the period must lie within the common rows.
  reffixture::RefLayout layout;
  // Met covers J + 2 to J + 9, and these become the two limits in the message. The period J + 1 to
  // J + 3 starts one day below them.
  layout.metFirstDay = J + 2;
  layout.metDays = 8;
  bool copied = false;
  auto out = Copy(layout, kInflow, J + 1, 3, copied);
  EXPECT_FALSE(copied);
  EXPECT_EQ(Lines(out.out), (std::vector<std::string>{
                                " The start JD number, 2451545.500 and the end JD number, 2451547.500 is not within "
                                "range.",
                                " The start date must be >= 2451546.500 and the end date must be <= 2451553.500.",
                            }));
}

// Each case spoils one property of an otherwise valid reference file and expects the extraction to
// return false with a message, without stopping the program.
TEST_F(PeriodCopyTest, CountsAndIndexesAreCheckedAgainstTheFile) {
  struct Case {
    std::string name;
    std::function<void(reffixture::RefLayout&)> change;
    const Group* group;
    std::string firstLine;
  };
  const std::vector<Case> cases = {
      {"no common rows", [](auto& s) { s.inflowMinIndex = 0; }, &kInflow,
       " extractTovralInflow: Unable to get the variable stream_DATE."},
      {"rows past the end", [](auto& s) { s.inflowMaxIndex = 12; }, &kInflow,
       " extractTovralInflow: Unable to get the variable stream_DATE."},
      {"WQ values",
       [](auto& s) {
         s.wqEnumerated = {274, 275};
       },
       &kInflow, " extractTovralInflow: Unable to get the Inflow water quality enumerated value(s)."},
      {"too few parameters",
       [](auto& s) {
         s.params = {"VOL", "TEMP"};
         s.wqEnumerated = {};
       },
       &kInflow,
       " extractTovralInflow: The reference file holds 2 inflow parameter(s); at least 3 (volume, temperature, "
       "salinity) are needed."},
      {"outlet count", [](auto& s) { s.wdrNumOutletAtt = 2; }, &kWdr,
       " extractTovralWdr: The number of withdrawal outlets, 2, differs from the number of outlet names, 1."},
      {"diffuser column",
       [](auto& s) {
         s.destrat = true;
         // Column numbers count the devices from 1. With two devices, 3 is the first number that
         // names none.
         s.diffuserColNums = {3};
       },
       &kDestrat, " extractTovralDestrat: The data column number 3 of a diffuser does not name one of the 2 devices."},
      {"met per day",
       [](auto& s) {
         s.metPerDay = 0;
         s.metDays = 1;
       },
       &kMet, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    reffixture::RefLayout layout;
    c.change(layout);
    bool copied = false;
    testsupport::Outcome out;
    if (c.name == "met per day") {
      // A met file cannot hold zero rows a day; patch the attribute instead.
      reffixture::WriteReference(ref, reffixture::RefLayout{});
      int id = -1;
      ASSERT_EQ(nc_open(ref.c_str(), NC_WRITE, &id), NC_NOERR);
      int zero = 0;
      // Overwriting an attribute with one of the same type and length needs no extra space in the
      // file, so netCDF allows it in data mode and no nc_redef is needed.
      ASSERT_EQ(nc_put_att_int(id, NC_GLOBAL, "numOfInputsPerDay", NC_INT, 1, &zero), NC_NOERR);
      nc_close(id);
      // Opened again read-only, the way Copy hands a reference file to the extraction.
      ASSERT_EQ(nc_open(ref.c_str(), NC_NOWRITE, &id), NC_NOERR);
      // The extraction is called directly because Copy would write the reference file again and
      // undo the patch.
      out = testsupport::Capture([&] { copied = tovralMetProc::extractTovralMet(id, J + 1, J + 2, 2); });
      nc_close(id);
      EXPECT_EQ(Lines(out.out).at(0),
                " extractTovralMet: The Meteorological input read rate, 0, must be at least 1 per day.");
    } else {
      out = Copy(layout, *c.group, J + 1, 3, copied);
      EXPECT_EQ(Lines(out.out).at(0), c.firstLine) << c.name << "\n" << out.out;
    }
    EXPECT_FALSE(copied) << c.name;
    EXPECT_FALSE(out.stopped) << c.name;
  }
}

// The period J + 8 to J + 10 runs one day past the last withdrawal record at J + 9, the opposite
// end from the met test.
TEST_F(PeriodCopyTest, WithdrawalPeriodOutsideTheSeriesIsReported) {
  reffixture::RefLayout layout;
  bool copied = false;
  auto out = Copy(layout, kWdr, J + 8, 3, copied);
  EXPECT_FALSE(copied);
  EXPECT_EQ(Lines(out.out), (std::vector<std::string>{
                                "    *** extractTovralWdr:  Some or all of the specified simulation period is",
                                "        outside the range of available data for withdrawal data.",
                                "        julStartDate = 2451552.500   julMinWdrDate = 2451544.500",
                                "        julEndDate   = 2451554.500   julMaxWdrDate = 2451553.500",
                                "    Must have:   julMinWdrDate <= julStartDate <= julEndDate <= julMaxWdrDate",
                            }));
}

TEST_F(PeriodCopyTest, WithdrawalOutletsAreCopiedWithTheFirstOutletsLabels) {
  reffixture::RefLayout layout;
  layout.outlets = {"Dam", "Spill"};
  bool copied = false;
  auto out = Copy(layout, kWdr, J, 2, copied);
  ASSERT_TRUE(copied) << out.out;
  EXPECT_EQ(reffixture::ReadNames(sim, "withdrawalOutletName"), layout.outlets);
  // Values are 10 * outlet + row: the second outlet's first two rows read 21 and 22, and the first
  // outlet's minimum is 11.
  EXPECT_EQ(reffixture::ReadFloats(sim, "withdrawal_Spill"), (std::vector<float>{21, 22}));
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "withdrawal_Dam", "long_name"), "Withdrawal Volume");
  // The attribute is renamed on the way: the reference file has it as TovralWithdFilename, and the
  // old name must not appear in the copy.
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "", "TovralWdrFilename"), "withdrawal.txt");
  EXPECT_FALSE(reffixture::HasAtt(sim, "", "TovralWithdFilename"));
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "withdrawal_Dam", "min_value"), std::vector<double>{11});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "withdrawal_DATE", "max_value"), std::vector<double>{J + 1});
}

TEST_F(PeriodCopyTest, DestratifierGroupCarriesTheDeviceSettings) {
  reffixture::RefLayout layout;
  layout.destrat = true;
  bool copied = false;
  // Four days from J + 3 are rows 4 to 7. The first device stores 0.5 + row, giving 4.5 to 7.5,
  // and the second 1 + row, giving the maximum 8.0.
  auto out = Copy(layout, kDestrat, J + 3, 4, copied);
  ASSERT_TRUE(copied) << out.out;
  // The writer prints this line even on success, and nothing else may be printed.
  EXPECT_EQ(Lines(out.out), std::vector<std::string>{" writeTRncDestratFields: ------------------"});
  EXPECT_EQ(reffixture::ReadNames(sim, "destratDeviceName"), layout.devices);
  EXPECT_EQ(reffixture::ReadFloats(sim, "destrat_Diff1"), (std::vector<float>{4.5F, 5.5F, 6.5F, 7.5F}));
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "destratDiffuserColNums"), std::vector<double>{1});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "destratImpellerColNums"), std::vector<double>{2});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "destratDiametersOfImpellers"), std::vector<double>{1.5});
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "destrat_Imp1", "long_name"), "Destratifier Flow Rate");
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "destrat_Imp1", "unit"), "m^3 s^-1");
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "destrat_Imp1", "max_value"), std::vector<double>{8.0});
  EXPECT_EQ(reffixture::DimLength(sim, "destratRows"), 4);
}

TEST_F(PeriodCopyTest, DestratifierPeriodOutsideShowsTheAvailableRange) {
  reffixture::RefLayout layout;
  layout.destrat = true;
  // Five days from here cover J + 2 to J + 6, that is 2451546.5 to 2451550.5. The message shows
  // both without the half day.
  layout.destratFirstDay = J + 2;
  layout.destratDays = 5;
  bool copied = false;
  auto out = Copy(layout, kDestrat, J + 1, 2, copied);
  EXPECT_FALSE(copied);
  EXPECT_EQ(Lines(out.out), (std::vector<std::string>{
                                " *** extractTovralDestrat:  Some or all of the specified simulation  period is "
                                "outside",
                                "    Available JD number range is [2451546,2451550].",
                            }));
}

// Nothing has been extracted since the reset in SetUp. Three writers then stop the program with a
// message, while the morphometry and inflow writers return false.
TEST_F(PeriodCopyTest, WritersBeforeAnExtractionStopOrRefuse) {
  reffixture::WriteSimulation(sim, J, 1);
  int simId = -1;
  ASSERT_EQ(nc_open(sim.c_str(), NC_WRITE, &simId), NC_NOERR);
  struct Case {
    bool (*write)(int);
    std::string stop;
  };
  const Case cases[] = {
      {tovralMetProc::writeTRncMetFields, "writeTRncMetFields:  met data not read prior to access of this data"},
      {tovralWdrProc::writeTRncWdrFields, "writeTRncWdrFields:  withdrawal data not read prior to access of this data"},
      {tovralDestratProc::writeTRncDestratFields,
       "writeTRncDestratFields:  destratifier data not read prior to access of this data"},
      {tovralMorphProc::writeTRncMorphFields, ""},
      {tovralInflowProc::writeTRncInflowFields, ""},
  };
  // A case with a stop text must stop with exactly that text; a case without one must return
  // normally with false.
  for (const Case& c : cases) {
    bool result = false;  // a stop never returns
    auto out = testsupport::Capture([&] { result = c.write(simId); });
    EXPECT_FALSE(result);
    EXPECT_EQ(out.stopped, !c.stop.empty());
    EXPECT_EQ(out.stopMessage, c.stop);
  }
  // The define step has the same need for an earlier extraction, but it reports the missing data
  // and returns false instead of stopping.
  auto out = testsupport::Capture([&] { EXPECT_FALSE(tovralCreateNetCDF::initTRncMetFields(simId)); });
  EXPECT_EQ(out.out, " getTovralMetAtts: The meteorological data structure is not populated.\n");
  nc_close(simId);
}

}  // namespace
