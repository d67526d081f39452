// The reference file: common period, index ranges, the layout of every
// group, and what a failure leaves behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reftestutil.hpp"
#include "support/testsupport.hpp"
#include "tools/reference/readers.hpp"
#include "tools/reference/refwriter.hpp"

namespace {

using namespace createTRref;
using reftest::JD2005;
using reftest::RefFile;
using testsupport::Capture;
using testsupport::Lines;

// The five records, read from text files through the readers.
struct Inputs {
  morphSTRUCT morph;
  metSTRUCT met;
  inflowSTRUCT inflow;
  withdrawalSTRUCT withdrawal;
  destratSTRUCT destrat;
  // Set when a destratification text was read; Write passes the record on only then.
  bool withDestrat = false;
};

// The tests fill this by position, so the order of the fields matters.
struct Texts {
  std::string morph, met, inflow, withdrawal, destrat;  // destrat empty: none
};

// Writes each text into the folder and runs its reader over it, so the writer gets records as the
// readers leave them, including the path of each source file. A second call with the same folder
// overwrites the texts of the first. All names end in .txt, which Leftovers relies on to tell
// inputs from output.
Inputs Read(const testsupport::TempDir& dir, const Texts& t) {
  Inputs in;
  auto outcome = Capture([&] {
    EXPECT_TRUE(readTovralMorph(dir.Write("morph.txt", t.morph), in.morph));
    EXPECT_TRUE(readTovralMet(dir.Write("met.txt", t.met), in.met));
    EXPECT_TRUE(readTovralInflow(dir.Write("inflow.txt", t.inflow), in.inflow));
    EXPECT_TRUE(readTovralWithdrawal(dir.Write("withdrawal.txt", t.withdrawal), in.withdrawal));
    if (!t.destrat.empty()) {
      EXPECT_TRUE(readTovralDestrat(dir.Write("destrat.txt", t.destrat), in.destrat));
      in.withDestrat = true;
    }
  });
  // A stop inside a reader would skip the readers after it and leave their records empty, so it is
  // reported here with its output.
  EXPECT_FALSE(outcome.stopped) << outcome.out << outcome.stopMessage;
  return in;
}

// If the writer stops instead of returning, ok keeps the value it came in with. Callers therefore
// set it beforehand to the opposite of what they expect.
testsupport::Outcome Write(const Inputs& in, const std::string& ref, bool& ok) {
  return Capture([&] {
    // A null pointer tells the writer that there is no destratification series.
    ok = reference2netCDF(in.morph, in.met, in.inflow, in.withdrawal, ref, in.withDestrat ? &in.destrat : nullptr);
  });
}

// The index range stored on a dated variable.
IndexRange Stored(const RefFile& f, const std::string& var) {
  return {f.Int(var, "min_index"), f.Int(var, "max_index")};
}

// Both limits are row numbers counted from one, and the upper one is included: 3 to 10 covers
// eight rows.
void ExpectRange(const RefFile& f, const std::vector<std::string>& vars, int lo, int hi) {
  for (const auto& v : vars) {
    IndexRange r = Stored(f, v);
    EXPECT_EQ(r.min_index, lo) << v;
    EXPECT_EQ(r.max_index, hi) << v;
  }
}

// Daily inflow and withdrawal from J to J + 9; 3-hourly met from J + 2 to
// J + 12.375.
Texts WorkedExample() {
  // A step of 10800 s gives 8 met records a day. Starting on day 3, which is J + 2, the last of
  // the 84 falls on J + 2 + 83/8 = J + 12.375.
  return {reftest::MorphText(2, 2), reftest::MetText(10800, 3, 84), reftest::InflowText(2, 1, 10),
          reftest::WithdrawalText({"North", "South"}, 1, 10), ""};
}

// The period runs from the latest start, J + 2 of the met series, to the earliest end, J + 9 of
// the inflow and withdrawal series. In the daily series that is rows 3 to 10. In the met series J
// + 9 is row 7 * 8 + 1 = 57, and the seven further records of that day bring the range to 64.
TEST(ReferenceFile, CommonPeriodAndIndexRangesOfTheWorkedExample) {
  testsupport::TempDir dir;
  Inputs in = Read(dir, WorkedExample());
  const std::string ref = dir.file("ref.nc");
  bool ok = false;
  auto outcome = Write(in, ref, ok);
  ASSERT_TRUE(ok) << outcome.out;
  EXPECT_EQ(outcome.out, "");
  RefFile f(ref);
  EXPECT_EQ(f.Double("", "min_JulDate"), JD2005(3));
  EXPECT_EQ(f.Double("", "max_JulDate"), JD2005(10));
  ExpectRange(f, {"stream_DATE", "stream_1_VOL", "stream_2_SAL", "withdrawal_DATE", "withdrawal_North"}, 3, 10);
  // Row 57 holds J + 9; the range runs on to the day's last record.
  ExpectRange(f, {"met_DATE", "met_SW", "met_RAIN"}, 1, 64);
  EXPECT_FALSE(f.HasAtt("", "destratNumOfDiffusers"));
  EXPECT_FALSE(f.HasAtt("", "TovralDestratFilename"));
  // A search backwards from position 0 can match at the very start only, so this tests for the
  // prefix. Without the series, no name of its group may appear.
  for (const auto& d : f.DimNames()) EXPECT_NE(d.rfind("destrat", 0), 0U) << d;
  for (const auto& v : f.VarNames()) EXPECT_NE(v.rfind("destrat", 0), 0U) << v;
}

// The period shrinks to J + 4 through J + 6, the extent of the new series. Daily rows become 5 to
// 7. Met row 17 is 2 * 8 + 1, and row 40 is the last record of day J + 6, which begins at row 33.
// The destratification series counts its own rows, 1 to 3.
TEST(ReferenceFile, DestratificationSeriesNarrowsThePeriod) {
  testsupport::TempDir dir;
  Texts t = WorkedExample();
  t.destrat = reftest::DestratText(5, 3);  // J + 4 to J + 6
  Inputs in = Read(dir, t);
  const std::string ref = dir.file("ref.nc");
  bool ok = false;
  auto outcome = Write(in, ref, ok);
  ASSERT_TRUE(ok) << outcome.out;
  RefFile f(ref);
  EXPECT_EQ(f.Double("", "min_JulDate"), JD2005(5));
  EXPECT_EQ(f.Double("", "max_JulDate"), JD2005(7));
  ExpectRange(f, {"stream_DATE", "stream_2_TEMP", "withdrawal_DATE", "withdrawal_South"}, 5, 7);
  ExpectRange(f, {"met_DATE", "met_Uwind"}, 17, 40);
  ExpectRange(f, {"destrat_DATE", "destrat_D1", "destrat_P2"}, 1, 3);
  // Values cover the whole series, only the indices the period.
  EXPECT_EQ(f.Double("stream_DATE", "min_value"), JD2005(1));
  EXPECT_EQ(f.Double("stream_DATE", "max_value"), JD2005(10));
}

TEST(CommonPeriod, MetSeriesEndingFirstNeverPointsPastItsLastRow) {
  // Hourly met for one day ends at J + 23/24, before every other series.
  metSTRUCT met;
  inflowSTRUCT inflow;
  withdrawalSTRUCT withdrawal;
  met.inputsPerDay = 24;
  // Dividing by 24.0 keeps the fraction of the day; integer division would put all 24 records on
  // the same midnight.
  for (int h = 0; h < 24; ++h) met.METJulDate.push_back(JD2005(1) + h / 24.0);
  met.minMETJulDate = met.METJulDate.front();
  met.maxMETJulDate = met.METJulDate.back();
  // The second row, J + 1, lies after the period's end at J + 23/24, so the inflow range has to
  // stop at row 1.
  inflow.dateSTREAM = {JD2005(1), JD2005(2)};
  inflow.minDate_STREAM = JD2005(1);
  inflow.maxDate_STREAM = JD2005(2);
  withdrawal.WITHDRAWALdate = inflow.dateSTREAM;
  withdrawal.minWITHDRAWALdate = JD2005(1);
  withdrawal.maxWITHDRAWALdate = JD2005(2);
  CommonPeriod p = ComputeCommonPeriod(met, inflow, withdrawal, nullptr);
  EXPECT_EQ(p.max_JulDate, met.maxMETJulDate);
  EXPECT_EQ(p.met.min_index, 1);
  // The period ends on row 24 itself. Running on by the rest of a day's records, as in the worked
  // example, would give 24 + 23 = 47, but the series has 24 rows.
  EXPECT_EQ(p.met.max_index, 24);
  EXPECT_EQ(p.inflow.min_index, 1);
  EXPECT_EQ(p.inflow.max_index, 1);
  // Rows count from one, so the pair 0, 0 cannot be mistaken for a real range when there is no
  // destratification series.
  EXPECT_EQ(p.destrat.min_index, 0);
  EXPECT_EQ(p.destrat.max_index, 0);
}

// The met series is a single daily record on day 2, which cuts the common period to that day,
// while the inflow file holds two days. This separates what follows the period, the indices, from
// what covers the whole series, the data and their minimum and maximum.
TEST(ReferenceFile, TwoStreamInflowGroup) {
  testsupport::TempDir dir;
  Texts t{testsupport::ReadFile(reftest::DataFile("morph.txt")), reftest::MetText(86400, 2, 1),
          testsupport::ReadFile(reftest::DataFile("inflow_two_streams.txt")),
          testsupport::ReadFile(reftest::DataFile("withdrawal.txt")), ""};
  Inputs in = Read(dir, t);
  const std::string ref = dir.file("ref.nc");
  bool ok = false;
  auto outcome = Write(in, ref, ok);
  ASSERT_TRUE(ok) << outcome.out;
  RefFile f(ref);
  const double j = JD2005(1);
  EXPECT_EQ(f.DimLen("streamWordSize"), 64U);
  EXPECT_EQ(f.DimLen("streamRows"), 2U);
  EXPECT_EQ(f.DimLen("streamNumStream"), 2U);
  EXPECT_EQ(f.DimLen("streamNumParameter"), 4U);
  // Collects the names in the order of their definition, so the comparison below checks the order
  // as well as the set. Streams are numbered in the variable names, and their real names are
  // stored in streamName.
  std::vector<std::string> inflowVars;
  for (const auto& v : f.VarNames()) {
    if (v.rfind("stream", 0) == 0) inflowVars.push_back(v);
  }
  EXPECT_EQ(inflowVars, (std::vector<std::string>{"stream_DATE", "stream_1_VOL", "stream_1_TEMP", "stream_1_SAL",
                                                  "stream_1_DO", "stream_2_VOL", "stream_2_TEMP", "stream_2_SAL",
                                                  "stream_2_DO", "streamName", "streamParameter"}));
  EXPECT_EQ(f.DoubleData("stream_DATE"), (std::vector<double>{j, j + 1}));
  EXPECT_EQ(f.Text("stream_DATE", "long_name"), "Yr_Day_Number");
  EXPECT_EQ(f.Double("stream_DATE", "min_value"), j);
  EXPECT_EQ(f.Double("stream_DATE", "max_value"), j + 1);
  EXPECT_EQ(f.FloatData("stream_1_VOL"), (std::vector<float>{100.0F, 0.0F}));
  EXPECT_EQ(f.FloatData("stream_2_DO"), (std::vector<float>{9.0F, 8.5F}));
  EXPECT_EQ(f.Text("stream_1_VOL", "long_name"), "Volume");
  EXPECT_EQ(f.Text("stream_1_VOL", "unit"), "m^3");
  // The minimum 0 is from the second row and the maximum 100 from the first, although the first
  // day is outside the period.
  EXPECT_EQ(f.Floats("stream_1_VOL", "min_value"), std::vector<float>{0.0F});
  EXPECT_EQ(f.Floats("stream_1_VOL", "max_value"), std::vector<float>{100.0F});
  // This attribute is an integer although the variable holds floats, so its type is checked apart
  // from its value.
  EXPECT_EQ(f.AttType("stream_1_VOL", "missing_value"), NC_INT);
  EXPECT_EQ(f.Int("stream_1_VOL", "missing_value"), 0);
  EXPECT_EQ(f.Text("stream_2_DO", "long_name"), "Dissolved Oxygen");
  EXPECT_EQ(f.Text("stream_2_DO", "unit"), "mg L^-1");
  // The names follow one another in fields of 64 characters without separators; the position alone
  // tells where the second one starts.
  EXPECT_EQ(f.TextData("streamName"), reftest::Pad64("North") + reftest::Pad64("South"));
  EXPECT_EQ(f.TextData("streamParameter"),
            reftest::Pad64("VOL") + reftest::Pad64("TEMP") + reftest::Pad64("SAL") + reftest::Pad64("DO"));
  // The attribute holds the path as it was passed to the reader, folder included.
  EXPECT_EQ(f.Text("", "TovralInflowFilename"), dir.file("inflow.txt"));
  EXPECT_EQ(f.Int("", "num_of_stream"), 2);
  EXPECT_EQ(f.AttType("", "WQ_enumerated"), NC_INT);
  EXPECT_EQ(f.Ints("", "WQ_enumerated"), std::vector<int>{274});
  // The period is the second day only: rows 2 to 2, values over both rows.
  ExpectRange(f, {"stream_DATE", "stream_1_VOL", "stream_2_DO", "withdrawal_DATE", "withdrawal_South"}, 2, 2);
  EXPECT_EQ(f.Floats("withdrawal_North", "min_value"), std::vector<float>{0.0F});
  EXPECT_EQ(f.Floats("withdrawal_North", "max_value"), std::vector<float>{100.0F});
}

// Expected layout of one variable.
struct VarLayout {
  std::string name;
  nc_type type;
  // Slowest-varying dimension first: a table of names has the name count before the character
  // length.
  std::vector<std::string> dims;
  // In the order in which they are written, since the lists are compared element by element.
  std::vector<std::string> atts;
};

TEST(ReferenceFile, LayoutOfEveryGroup) {
  testsupport::TempDir dir;
  // The destratification text has a blank comment on its second line, then two devices: a diffuser
  // with height 2.5 and 10 ports, and an impeller with length 1.5 and diameter 0.8. The data
  // columns D1 and P2 belong to them in that order. Having one device of each kind brings out both
  // sets of dimensions and attributes.
  Texts t{testsupport::ReadFile(reftest::DataFile("morph.txt")),
          testsupport::ReadFile(reftest::DataFile("met_hourly.txt")),
          testsupport::ReadFile(reftest::DataFile("inflow_two_streams.txt")),
          testsupport::ReadFile(reftest::DataFile("withdrawal.txt")),
          "<#2>\n\n2\nDIFFUSER 2.5 10\nIMPELLER 1.5 0.8\nDate D1 P2\n2005001 0.5 0\n2005002 0.7 1.25\n"};
  Inputs in = Read(dir, t);
  const std::string ref = dir.file("ref.nc");
  bool ok = false;
  auto outcome = Write(in, ref, ok);
  ASSERT_TRUE(ok) << outcome.out;
  RefFile f(ref);

  // Listed in the order of definition: morphometry, met, inflow, withdrawal, destratification. A
  // new dimension in the writer has to be entered here at its place.
  const std::vector<std::pair<std::string, size_t>> dims{
      {"morphNumStream", 2}, {"morphNumOutlet", 2},      {"morphNumStg", 3},         {"morphLengthStreamName", 64},
      {"metRows", 24},       {"streamWordSize", 64},     {"streamRows", 2},          {"streamNumStream", 2},
      {"streamNumParameter", 4}, {"withdrawalWordSize", 64}, {"withdrawalRows", 2},  {"withdrawalNumOutlet", 2},
      {"destratWordSize", 64},   {"destratRows", 2},         {"destratNumOfDevices", 2}, {"destratNumOfDiffusers", 1},
      {"destratNumOfImpellers", 1}};
  std::vector<std::string> dimNames;
  for (const auto& d : dims) {
    dimNames.push_back(d.first);
    EXPECT_EQ(f.DimLen(d.first), d.second) << d.first;
  }
  // Comparing the whole list also catches a dimension that is surplus or out of order, which the
  // lookups by name above cannot.
  EXPECT_EQ(f.DimNames(), dimNames);

  const std::vector<std::string> none;
  const std::vector<std::string> textPair{"long_name", "unit"};
  // Dates and data of the dated series share these six attributes. The inflow data add
  // missing_value at the end, but stream_DATE does not.
  const std::vector<std::string> dated{"long_name", "unit", "min_value", "max_value", "min_index", "max_index"};
  const std::vector<std::string> inflowData{"long_name", "unit",      "min_value",    "max_value",
                                            "min_index", "max_index", "missing_value"};
  // The order is part of the expectation. The morphometry variables have no dates and therefore no
  // value or index range; morph_INFL_HT and the name tables have no attributes at all.
  std::vector<VarLayout> vars{
      {"morph_INFL_HT", NC_FLOAT, {"morphNumStream"}, none},
      {"morph_HALF_ANG", NC_FLOAT, {"morphNumStream"}, textPair},
      {"morph_BED_SLOPE", NC_FLOAT, {"morphNumStream"}, textPair},
      {"morph_DragCoefficient", NC_FLOAT, {"morphNumStream"}, textPair},
      {"morphStreamName", NC_CHAR, {"morphNumStream", "morphLengthStreamName"}, none},
      {"morph_ELEV", NC_FLOAT, {"morphNumOutlet"}, textPair},
      {"morph_HEIGHT", NC_FLOAT, {"morphNumStg"}, textPair},
      {"morph_AREA", NC_FLOAT, {"morphNumStg"}, textPair},
      {"met_DATE", NC_DOUBLE, {"metRows"}, dated},
  };
  for (const char* v : {"met_SW", "met_LW_related", "met_Tair", "met_Pvapour", "met_Uwind", "met_RAIN"}) {
    vars.push_back({v, NC_FLOAT, {"metRows"}, dated});
  }
  vars.push_back({"stream_DATE", NC_DOUBLE, {"streamRows"}, dated});
  // All four parameters of stream 1 come before those of stream 2.
  for (const char* s : {"1", "2"}) {
    for (const char* p : {"VOL", "TEMP", "SAL", "DO"}) {
      vars.push_back({std::string("stream_") + s + "_" + p, NC_FLOAT, {"streamRows"}, inflowData});
    }
  }
  vars.push_back({"streamName", NC_CHAR, {"streamNumStream", "streamWordSize"}, none});
  vars.push_back({"streamParameter", NC_CHAR, {"streamNumParameter", "streamWordSize"}, none});
  vars.push_back({"withdrawal_DATE", NC_DOUBLE, {"withdrawalRows"}, dated});
  vars.push_back({"withdrawal_North", NC_FLOAT, {"withdrawalRows"}, dated});
  vars.push_back({"withdrawal_South", NC_FLOAT, {"withdrawalRows"}, dated});
  vars.push_back({"withdrawalOutletName", NC_CHAR, {"withdrawalNumOutlet", "withdrawalWordSize"}, none});
  vars.push_back({"destrat_DATE", NC_DOUBLE, {"destratRows"}, dated});
  vars.push_back({"destrat_D1", NC_FLOAT, {"destratRows"}, dated});
  vars.push_back({"destrat_P2", NC_FLOAT, {"destratRows"}, dated});
  vars.push_back({"destratDeviceName", NC_CHAR, {"destratNumOfDevices", "destratWordSize"}, none});

  std::vector<std::string> varNames;
  for (const auto& v : vars) varNames.push_back(v.name);
  // Ends the test on a mismatch, because the checks below look up every variable by its name.
  ASSERT_EQ(f.VarNames(), varNames);
  for (const auto& v : vars) {
    EXPECT_EQ(f.VarType(v.name), v.type) << v.name;
    EXPECT_EQ(f.VarDims(v.name), v.dims) << v.name;
    EXPECT_EQ(f.AttNames(v.name), v.atts) << v.name;
    // Six or more attributes mark the dated variables. Their value range has the type of the
    // variable itself, double for dates and float for data, whereas the row numbers are integers.
    if (v.atts.size() >= 6) {
      EXPECT_EQ(f.AttType(v.name, "min_value"), v.type) << v.name;
      EXPECT_EQ(f.AttType(v.name, "min_index"), NC_INT) << v.name;
    }
  }

  // Global attributes, again in writing order and group by group; the limits of the common period
  // come last.
  const std::vector<std::pair<std::string, nc_type>> globals{
      {"TovralMorphFilename", NC_CHAR},      {"tovralLakeLatitude", NC_FLOAT},
      {"tovralLakeElev", NC_FLOAT},          {"morphZeroHeightElevation", NC_FLOAT},
      {"morphCrestElevation", NC_FLOAT},     {"morphComment", NC_CHAR},
      {"TovralMetFilename", NC_CHAR},        {"metComment", NC_CHAR},
      {"metDataTYPE", NC_INT},               {"numOfInputsPerDay", NC_INT},
      {"WindSpeedSensorHtTYPE", NC_CHAR},    {"WindSpeedSensorHt", NC_FLOAT},
      {"TovralInflowFilename", NC_CHAR},     {"num_of_stream", NC_INT},
      {"WQ_enumerated", NC_INT},             {"TovralWithdFilename", NC_CHAR},
      {"withdrawalComment", NC_CHAR},        {"withdrawal_num_outlet", NC_INT},
      {"TovralDestratFilename", NC_CHAR},    {"destratComment", NC_CHAR},
      {"destratNumOfDevices", NC_INT},       {"destratNumOfDiffusers", NC_INT},
      {"destratDiffuserColNums", NC_INT},    {"destratHeightsOfDiffusers", NC_FLOAT},
      {"destratNumOfDiffuserPorts", NC_INT}, {"destratNumOfImpellers", NC_INT},
      {"destratImpellerColNums", NC_INT},    {"destratLengthsOfImpellers", NC_FLOAT},
      {"destratDiametersOfImpellers", NC_FLOAT}, {"min_JulDate", NC_DOUBLE},
      {"max_JulDate", NC_DOUBLE}};
  std::vector<std::string> globalNames;
  for (const auto& g : globals) {
    globalNames.push_back(g.first);
    EXPECT_EQ(f.AttType("", g.first), g.second) << g.first;
  }
  EXPECT_EQ(f.AttNames(""), globalNames);

  // A few values of each group.
  EXPECT_EQ(f.FloatData("morph_INFL_HT"), (std::vector<float>{-8888.0F, 12.5F}));
  EXPECT_EQ(f.TextData("morphStreamName"), reftest::Pad64("North") + reftest::Pad64("South"));
  EXPECT_EQ(f.FloatData("morph_HEIGHT"), (std::vector<float>{100.0F, 110.0F, 121.5F}));
  EXPECT_EQ(f.Text("morph_HALF_ANG", "long_name"), "streamHalfAngle");
  EXPECT_EQ(f.Text("morph_AREA", "unit"), "m^2");
  EXPECT_EQ(f.Floats("", "tovralLakeLatitude"), std::vector<float>{-33.5F});
  EXPECT_EQ(f.Text("", "morphComment"), "Two streams, two outlets, three storage rows");
  EXPECT_EQ(f.Text("met_SW", "unit"), "W m^-2 (mean over input interval)");
  EXPECT_EQ(f.Text("met_LW_related", "unit"), "W m^-2 (mean over input interval)");
  EXPECT_EQ(f.Text("met_Tair", "long_name"), "Air Temp");
  EXPECT_EQ(f.Text("met_DATE", "long_name"), "Year_Day_Number");
  EXPECT_EQ(f.Int("", "metDataTYPE"), 1);
  EXPECT_EQ(f.Int("", "numOfInputsPerDay"), 24);
  EXPECT_EQ(f.Text("", "WindSpeedSensorHtTYPE"), "FLOATING");
  // Index 12 is the thirteenth record, as the data here count from zero, unlike the stored row
  // ranges.
  EXPECT_EQ(f.FloatData("met_SW")[12], 600.0F);
  ExpectRange(f, {"met_DATE", "met_SW"}, 1, 24);
  EXPECT_EQ(f.Text("withdrawal_North", "long_name"), "Withdrawal Volume");
  EXPECT_EQ(f.Text("withdrawal_North", "unit"), "m^3");
  EXPECT_EQ(f.FloatData("withdrawal_South"), (std::vector<float>{50.0F, 75.5F}));
  EXPECT_EQ(f.TextData("withdrawalOutletName"), reftest::Pad64("North") + reftest::Pad64("South"));
  EXPECT_EQ(f.Int("", "withdrawal_num_outlet"), 2);
  EXPECT_EQ(f.Text("destrat_D1", "long_name"), "Destratifier Flow Rate");
  EXPECT_EQ(f.Text("destrat_D1", "unit"), "m^3 s^-1");
  EXPECT_EQ(f.FloatData("destrat_P2"), (std::vector<float>{0.0F, 1.25F}));
  // The attribute exists with length zero; a blank comment does not make the writer leave it out.
  EXPECT_EQ(f.AttLen("", "destratComment"), 0U);  // a blank comment line
  // Device columns count from one and skip the date: D1 is column 1 and P2 is column 2.
  EXPECT_EQ(f.Ints("", "destratDiffuserColNums"), std::vector<int>{1});
  EXPECT_EQ(f.Ints("", "destratNumOfDiffuserPorts"), std::vector<int>{10});
  EXPECT_EQ(f.Ints("", "destratImpellerColNums"), std::vector<int>{2});
  EXPECT_EQ(f.Floats("", "destratDiametersOfImpellers"), std::vector<float>{0.8F});
}

// The count attribute is written even when it is 0, so that a reader can ask for it without
// testing whether it exists. The dimension and the lists for diffusers are left out; in netCDF a
// dimension defined with length 0 would become the unlimited one.
TEST(ReferenceFile, ImpellersOnlyKeepTheDiffuserCountAttribute) {
  testsupport::TempDir dir;
  Texts t = WorkedExample();
  // Days 4 and 5 lie inside the common period of the other series, so the file can be written.
  t.destrat = "<#2>\nc\n1\nIMPELLER 1.5 0.8\nDate P1\n2005004 1.0\n2005005 1.0\n";
  Inputs in = Read(dir, t);
  const std::string ref = dir.file("ref.nc");
  bool ok = false;
  auto outcome = Write(in, ref, ok);
  ASSERT_TRUE(ok) << outcome.out;
  RefFile f(ref);
  EXPECT_EQ(f.Int("", "destratNumOfDiffusers"), 0);
  EXPECT_FALSE(f.HasAtt("", "destratDiffuserColNums"));
  EXPECT_FALSE(f.HasDim("destratNumOfDiffusers"));
  EXPECT_TRUE(f.HasDim("destratNumOfImpellers"));
  EXPECT_EQ(f.Int("", "destratNumOfImpellers"), 1);
}

// Files in the folder other than the inputs.
std::vector<std::string> Leftovers(const testsupport::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string n = e.path().filename().string();
    // Every input written by Read has .txt in its name, so whatever remains was made by the
    // writer.
    if (n.find(".txt") == std::string::npos) names.push_back(n);
  }
  return names;
}

// Each case changes one text of the worked example, so a single check is responsible for the
// refusal. The counts of streams and outlets have to agree with the morphometry, and all dated
// series need a common period.
TEST(ReferenceFile, ChecksFailBeforeAnyFileIsCreated) {
  struct Case {
    const char* what;
    Texts texts;
    std::vector<std::string> lines;
  };
  Texts streams = WorkedExample();
  streams.morph = reftest::MorphText(3, 2);
  Texts outlets = WorkedExample();
  outlets.morph = reftest::MorphText(2, 1);
  Texts apart = WorkedExample();
  // Three daily records from day 20 start at J + 19 = 2453390.5, after the inflow and withdrawal
  // end at J + 9 = 2453380.5. The latest start is then later than the earliest end, which means an
  // empty period.
  apart.met = reftest::MetText(86400, 20, 3);
  Texts between = WorkedExample();
  // Days 12 and 13 are J + 11 and J + 12. They still lie within the met series, which ends at J +
  // 12.375, but after the last inflow and withdrawal row.
  between.destrat = reftest::DestratText(12, 2);
  std::vector<Case> cases{
      {"three streams against two", streams,
       {" createTRref:  ERROR DETECTED",
        " The number of inflow specified in the inflow file does not match those specified in the morphometry file."}},
      {"one outlet against two", outlets,
       {" createTRref:  ERROR DETECTED",
        " The number of outlets specified in the withdrawal file does not match those specified in the morphometry "
        "file."}},
      {"met series after the others", apart,
       {" createTRref:  ERROR DETECTED",
        " The forcing files have no period in common: every dated series must have rows between the latest",
        "    min_JulDate = 2453390.500   max_JulDate = 2453380.500"}},
      {"destratification after the others", between, {"    destratification series from 2453382.500 to 2453383.500"}},
  };
  for (const auto& c : cases) {
    // A folder for each case, so a file left by one cannot be blamed on another.
    testsupport::TempDir dir;
    Inputs in = Read(dir, c.texts);
    bool ok = true;
    auto outcome = Write(in, dir.file("ref.nc"), ok);
    EXPECT_FALSE(ok) << c.what;
    auto lines = Lines(outcome.out);
    for (const auto& l : c.lines) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << c.what << ": [" << l << "]\n" << outcome.out;
    }
    // Neither the reference file nor any working file may exist, which shows that the checks come
    // before the creation.
    EXPECT_TRUE(Leftovers(dir).empty()) << c.what;
  }
}

// The first write succeeds and its bytes are kept for comparison. The second, to the same path,
// passes the count and period checks and fails while variables are being defined, at a point where
// output has already been started. The finished file must not be touched until the new one is
// complete.
TEST(ReferenceFile, FailureAfterCreationLeavesTheOldFileUntouched) {
  testsupport::TempDir dir;
  Texts t = WorkedExample();
  Inputs good = Read(dir, t);
  const std::string ref = dir.file("ref.nc");
  bool ok = false;
  Write(good, ref, ok);
  ASSERT_TRUE(ok);
  const std::string before = testsupport::ReadFile(ref);

  // Two outlets of one name cannot both become variables.
  t.withdrawal = reftest::WithdrawalText({"Weir", "Weir"}, 1, 10);
  Inputs clash = Read(dir, t);
  auto outcome = Write(clash, ref, ok);
  EXPECT_FALSE(ok);
  auto lines = Lines(outcome.out);
  ASSERT_GE(lines.size(), 5U);
  // The report goes from the inside out: first the netCDF entity and the call that failed, last
  // the step of the writer and the path the caller gave. Lines in between are not compared.
  EXPECT_EQ(lines[0], " CheckNetCDFStatus:  A netCDF access error has occurred.");
  EXPECT_EQ(lines[1], "    netCDF entity:  withdrawal_Data");
  EXPECT_EQ(lines[2], "    Reported by:  NF_DEF_VAR");
  EXPECT_EQ(lines.back(), " reference2netCDF:  Unable to define the withdrawal data in the reference file, " + ref);
  EXPECT_EQ(testsupport::ReadFile(ref), before);
  // The unfinished output has to be removed as well, leaving the earlier reference file alone in
  // the folder.
  EXPECT_EQ(Leftovers(dir), std::vector<std::string>{"ref.nc"});
}

// The inputs are good, so the checks pass and the failure comes from the creation itself.
TEST(ReferenceFile, CreationFailureIsReported) {
  testsupport::TempDir dir;
  Inputs in = Read(dir, WorkedExample());
  // None of these folders exist, and the writer is expected to report that rather than create
  // them.
  const std::string ref = dir.file("no/such/folder/ref.nc");
  bool ok = true;
  auto outcome = Write(in, ref, ok);
  EXPECT_FALSE(ok);
  auto lines = Lines(outcome.out);
  ASSERT_GE(lines.size(), 2U);
  EXPECT_EQ(lines[0], " CheckNetCDFStatus:  A netCDF access error has occurred.");
  EXPECT_EQ(lines[1], "    netCDF entity:  RefFile");
  EXPECT_EQ(lines[2], "    Reported by:  NF_CREATE");
  // The message names the path as the caller gave it.
  EXPECT_EQ(lines.back(), " reference2netCDF:  Unable to create netCDF reference file, " + ref);
}

}  // namespace
