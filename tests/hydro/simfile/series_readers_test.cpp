// The forcing series: loaded whole at the first request, served row by row,
// and refused past their last row.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <array>
#include <string>
#include <vector>

#include "simtest.hpp"

namespace {

using simfixture::DestratValue;
using simfixture::InflowValue;
using simfixture::MetValue;
using simfixture::WithdrawalValue;
using simtest::NcReport;
using simtest::SimFileTest;
using simtest::Strings;
using simtest::WithoutErrorTexts;
using testsupport::Capture;
using testsupport::Lines;
using namespace trsimio;

// Right-pads with blanks to 64 characters, the width at which several of the expected messages
// carry a name. A string longer than 64 would be cut.
std::string Pad64(const std::string& s) {
  std::string out = s;
  out.resize(64, ' ');
  return out;
}

// The path and sim that the tests use come from SimFileTest. Tests that need a damaged file edit
// it between Make and Open; the others call MakeAndOpen.
class TrsimioSeriesReaders : public SimFileTest {};

TEST_F(TrsimioSeriesReaders, MetServedRowByRowAndRefusedAfterTheLastRow) {
  MakeAndOpen();  // 2 days of 2 inputs: rows at midnight and noon
  // Each date appears twice because the reader returns year and day of year, so midnight and noon
  // of January 1 both give 2000001.
  const std::vector<int> dates{2000001, 2000001, 2000002, 2000002};
  std::array<float, 6> values{};
  for (int row = 0; row < 4; ++row) {
    int date = 0;
    const auto outcome = Capture([&] { EXPECT_TRUE(CurrentMetData_OK(sim, date, values)); });
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(date, dates[static_cast<std::size_t>(row)]);
    // MetValue is 100 * (k + 1) + row, so row 1 must read 101, 201 and so on up to 601; a swapped
    // column or a skipped row changes the number.
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(values[static_cast<std::size_t>(k)], MetValue(k, row));
  }
  // The 7 is a marker: a refused call must leave the date alone and keep the values of the last
  // row served, 103 in the first column.
  int date = 7;
  const auto outcome = Capture([&] { EXPECT_FALSE(CurrentMetData_OK(sim, date, values)); });
  EXPECT_EQ(outcome.out, " ***  CurrentMetData_OK:  no met record left: all 4 rows of the series have been served.\n");
  EXPECT_EQ(date, 7);
  EXPECT_FLOAT_EQ(values[0], MetValue(0, 3));
}

TEST_F(TrsimioSeriesReaders, MetDateThatCannotBeConverted) {
  Make();
  simfixture::PutDoubleAt(path, "met_DATE", 0, 1000.5);
  Open();
  std::array<float, 6> values{};
  int date = 0;
  const auto outcome = Capture([&] { EXPECT_TRUE(CurrentMetData_OK(sim, date, values)); });
  EXPECT_EQ(outcome.out, " ***  CurrentMetData_OK:  error getting ordinal date from JD number of met data.\n");
  // A date that fails to convert is reported but does not refuse the row: the call succeeds, the
  // date becomes -9999 and the values still arrive, 600 in the last column.
  EXPECT_EQ(date, -9999);
  EXPECT_FLOAT_EQ(values[5], MetValue(5, 0));
}

TEST_F(TrsimioSeriesReaders, InflowsServedStreamAfterStream) {
  MakeAndOpen();  // 2 streams, parameters VOL TEMP SAL DO, 2 rows
  struct Served {
    int date, stream;
  };
  // Both streams of one date are served before the next date begins, so the row is k / 2: k = 2 is
  // stream 1 of row 1.
  const std::vector<Served> order{{2000001, 1}, {2000001, 2}, {2000002, 1}, {2000002, 2}};
  // One slot, for DO, the single parameter that follows volume, temperature and salinity.
  std::vector<float> wq(1);
  for (std::size_t k = 0; k < order.size(); ++k) {
    int date = 0, stream = 0;
    float volume = 0, temperature = 0, salinity = 0;
    const auto outcome =
        Capture([&] { EXPECT_TRUE(CurrentInflowData_OK(sim, date, stream, volume, temperature, salinity, wq)); });
    EXPECT_EQ(date, order[k].date);
    EXPECT_EQ(stream, order[k].stream);
    const int row = static_cast<int>(k / 2);
    const int s = stream - 1;
    // For k = 3, which is stream 2 in row 1, the four values expected here are 2001, 2011, 2021
    // and 2031.
    EXPECT_FLOAT_EQ(volume, InflowValue(s, 0, row));
    EXPECT_FLOAT_EQ(temperature, InflowValue(s, 1, row));
    EXPECT_FLOAT_EQ(salinity, InflowValue(s, 2, row));
    EXPECT_FLOAT_EQ(wq[0], InflowValue(s, 3, row));
    // The first call loads the whole series and prints the names it looks up; the later calls must
    // print nothing, which shows that they serve from memory.
    if (k == 0) {
      const Strings lines = Lines(outcome.out);
      ASSERT_EQ(lines.size(), 16U);  // two lines per stream and parameter, at the load
      EXPECT_EQ(lines[0], " numberStr :  " + Pad64(" 1"));
      EXPECT_EQ(lines[1], " variableName: " + Pad64("stream_1_VOL"));
      EXPECT_EQ(lines[15], " variableName: " + Pad64("stream_2_DO"));
    } else {
      EXPECT_EQ(outcome.out, "");
    }
  }
  int date = 0, stream = 0;
  float volume = 0, temperature = 0, salinity = 0;
  const auto outcome =
      Capture([&] { EXPECT_FALSE(CurrentInflowData_OK(sim, date, stream, volume, temperature, salinity)); });
  // Four calls have used up the series, but the message counts its rows, 2, and not the records
  // per stream.
  EXPECT_EQ(outcome.out,
            " ***  CurrentInflowData_OK:  no inflow record left: all 2 rows of the series have been served.\n");
}

TEST_F(TrsimioSeriesReaders, InflowRequestsTheFileCannotServe) {
  MakeAndOpen();
  int date = 0, stream = 0;
  float volume = 0, temperature = 0, salinity = 0;
  // Without the water-quality array: volume, temperature and salinity only.
  Capture([&] { EXPECT_TRUE(CurrentInflowData_OK(sim, date, stream, volume, temperature, salinity)); });
  EXPECT_FLOAT_EQ(salinity, InflowValue(0, 2, 0));
  // More water-quality values than the file carries.
  std::vector<float> wq(2, -1.0F);
  // The refusal must come before anything is written to the array, so both -1 markers have to
  // survive.
  const auto outcome =
      Capture([&] { EXPECT_FALSE(CurrentInflowData_OK(sim, date, stream, volume, temperature, salinity, wq)); });
  EXPECT_EQ(outcome.out, " CurrentInflowData_OK:  2 water-quality inflow values requested, the file holds 1.\n");
  EXPECT_EQ(wq, (std::vector<float>{-1.0F, -1.0F}));
}

TEST_F(TrsimioSeriesReaders, InflowLoadFailure) {
  Make();
  // The name built for stream 2 no longer exists in the file, so the load fails part of the way
  // through, after stream_1 names have been found.
  simfixture::RenameVar(path, "stream_2_TEMP", "stream_2_temperature");
  Open();
  int date = 0, stream = 0;
  float volume = 0, temperature = 0, salinity = 0;
  const auto outcome =
      Capture([&] { EXPECT_FALSE(CurrentInflowData_OK(sim, date, stream, volume, temperature, salinity)); });
  const Strings lines = WithoutErrorTexts(outcome.out);
  // This has to be an ASSERT: with fewer than five lines, lines.end() - 5 below would point before
  // the start of the vector.
  ASSERT_GE(lines.size(), 5U);
  Strings expected = NcReport(NC_ENOTVAR, "NF_INQ_VARID ", "varID: stream_2_TEMP");
  expected.push_back("    CurrentInflowData_OK:  Error on invocation of function 'UpdateStreamData_OK'.");
  // Only the tail is compared, because the load prints its name lines before the error report.
  EXPECT_EQ(Strings(lines.end() - 5, lines.end()), expected);
}

TEST_F(TrsimioSeriesReaders, ThreeDigitStreamNumbers) {
  simfixture::Spec spec = simfixture::ReaderSpec();
  spec.numModelDays = 1;
  // Three labels leave no water-quality column, which is why the calls below pass no array for
  // one.
  spec.inflowLabels = {"VOL", "TEMP", "SAL"};
  spec.wqEnumerated = {};
  spec.streams.clear();
  for (int s = 1; s <= 100; ++s) spec.streams.push_back({1.0F, 30.0F, 1.0F, 0.01F, "S" + std::to_string(s)});
  MakeAndOpen(spec);
  int date = 0, stream = 0;
  float volume = 0, temperature = 0, salinity = 0;
  // One model day means one row, so a hundred calls walk through its streams and end at stream
  // 100, with a volume of 1000 * 100 = 100000. Capture swallows the name lines of the load.
  for (int k = 0; k < 100; ++k) {
    Capture([&] { EXPECT_TRUE(CurrentInflowData_OK(sim, date, stream, volume, temperature, salinity)); });
  }
  EXPECT_EQ(stream, 100);
  EXPECT_FLOAT_EQ(volume, InflowValue(99, 0, 0));
}

TEST_F(TrsimioSeriesReaders, Withdrawals) {
  Make();
  // The time of day must not shift the result: the second row still has to come back as 2000002.
  simfixture::PutDoubleAt(path, "withdrawal_DATE", 1, simfixture::kJan1st2000 + 1.5);  // noon of day 2
  Open();
  std::vector<float> values(2);
  int date = 0;
  auto outcome = Capture([&] { EXPECT_TRUE(CurrentOutletWithdrawalData_OK(sim, date, values)); });
  EXPECT_EQ(outcome.out, "    withdrawal_OUT1\n    withdrawal_OUT2\n");
  EXPECT_EQ(date, 2000001);
  EXPECT_EQ(values, (std::vector<float>{WithdrawalValue(0, 0), WithdrawalValue(1, 0)}));
  std::vector<float> first(1);  // fewer values than outlets: the first outlets
  // A short request uses up the row just as a full one does, so the next call finds no row left.
  EXPECT_TRUE(CurrentOutletWithdrawalData_OK(sim, date, first));
  EXPECT_EQ(date, 2000002);
  EXPECT_FLOAT_EQ(first[0], WithdrawalValue(0, 1));
  outcome = Capture([&] { EXPECT_FALSE(CurrentOutletWithdrawalData_OK(sim, date, values)); });
  EXPECT_EQ(
      outcome.out,
      " ***  CurrentOutletWithdrawalData_OK:  no daily record left: all 2 rows of the series have been served.\n");

  // The series is already exhausted here, yet the message is about the size: the number of values
  // is checked before the rows left.
  std::vector<float> three(3);
  outcome = Capture([&] { EXPECT_FALSE(CurrentOutletWithdrawalData_OK(sim, date, three)); });
  EXPECT_EQ(outcome.out, " CurrentOutletWithdrawalData_OK:  3 outlet values requested, the file holds 2.\n");
}

TEST_F(TrsimioSeriesReaders, MissingWithdrawalVariable) {
  Make();
  // The list in withdrawalOutletName still says OUT2, so the reader asks for a variable that is
  // gone.
  simfixture::RenameVar(path, "withdrawal_OUT2", "withdrawal_OUT3");
  Open();
  std::vector<float> values(2);
  int date = 0;
  const auto outcome = Capture([&] { EXPECT_FALSE(CurrentOutletWithdrawalData_OK(sim, date, values)); });
  // A name is printed before its variable is looked up, so OUT2 appears ahead of the error report.
  Strings expected{"    withdrawal_OUT1", "    withdrawal_OUT2"};
  for (const auto& line : NcReport(NC_ENOTVAR, "NF_INQ_VARID " + Pad64("withdrawal_OUT2"))) expected.push_back(line);
  EXPECT_EQ(WithoutErrorTexts(outcome.out), expected);
}

TEST_F(TrsimioSeriesReaders, DestratificationAndHeaderItems) {
  MakeAndOpen();
  int count = 0;
  EXPECT_TRUE(NUMOFMETDATAPARAMS_OK(sim, count));
  EXPECT_EQ(count, 6);
  EXPECT_TRUE(NUMOFWQINFLOWINDICATORS_OK(sim, count));
  EXPECT_EQ(count, 1);
  std::vector<int> indicators(1), diffusers(1), impellers(1);
  EXPECT_TRUE(WQINFLOWINDICATORS_OK(sim, indicators));
  EXPECT_TRUE(DIFFUSERCOLNUMS_OK(sim, 1, diffusers));
  EXPECT_TRUE(IMPELLERCOLNUMS_OK(sim, 1, impellers));
  EXPECT_EQ(indicators[0], 274);
  EXPECT_EQ(diffusers[0], 1);
  EXPECT_EQ(impellers[0], 2);

  std::vector<float> rates(2);
  int date = 0;
  for (int row = 0; row < 2; ++row) {
    EXPECT_TRUE(CurrentDestratVolFlowRates_OK(sim, date, rates));
    EXPECT_EQ(date, 2000001 + row);
    // The rates expected are 1 and 2 for the first row, then 1.5 and 2.5.
    EXPECT_EQ(rates, (std::vector<float>{DestratValue(0, row), DestratValue(1, row)}));
  }
}

TEST_F(TrsimioSeriesReaders, DeviceCountsThatDisagreeWithTheFile) {
  Make();
  // Only the attribute is raised to 3; the dimension and the name list still describe two devices.
  // Impeller column 4 lies beyond even the raised count.
  simfixture::PutGlobalInt(path, "destratNumOfDevices", 3);
  simfixture::PutGlobalInts(path, "destratImpellerColNums", {4});
  Open();
  std::vector<int> impellers(1);
  auto outcome = Capture([&] { EXPECT_FALSE(IMPELLERCOLNUMS_OK(sim, 1, impellers)); });
  EXPECT_EQ(outcome.out,
            " IMPELLERCOLNUMS_OK:  column number 4 of impeller 1 is outside 1 to 3, the destratification devices of "
            "the file.\n");
  std::vector<float> rates(2);
  int date = 0;
  outcome = Capture([&] { EXPECT_FALSE(CurrentDestratVolFlowRates_OK(sim, date, rates)); });
  EXPECT_EQ(outcome.out,
            " CurrentDestratVolFlowRates_OK:  variable destratDeviceName holds 2 names where 3 are expected.\n");

  // A fresh SimFile keeps anything loaded from the first file from answering for the second one.
  sim = SimFile{};
  Make();
  simfixture::DeleteGlobal(path, "destratNumOfDevices");
  Open();
  outcome = Capture([&] { EXPECT_FALSE(CurrentDestratVolFlowRates_OK(sim, date, rates)); });
  Strings expected = NcReport(NC_ENOTATT, "NF_GET_ATT_INT", "global: destratNumOfDevices");
  expected.push_back(
      " InstantiateInputDataStructures:  Error during attempt to read 'destratNumOfDevices' from netCDF file.");
  EXPECT_EQ(WithoutErrorTexts(outcome.out), expected);
}

}  // namespace
