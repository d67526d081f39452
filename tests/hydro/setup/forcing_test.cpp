/*
 * Checks how forcing data (met records, stream inflows, withdrawals and destratification rates)
 * are served from a simulation file that the fixture writes from a Spec. Load builds that file and
 * reads the set-up; InitForForcingData then prepares a ForcingData, and the getters hand out
 * records in sequence rather than by date. The tests therefore have to call the getters in the
 * order the run would. Calls expected to stop go through run->Step, which returns false and leaves
 * the stop message in run->outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/simulateableclass.hpp"
#include "hydro/setup/trforcingdata.hpp"
#include "setupfixture.hpp"
#include "support/wqstandin.hpp"

using setupfixture::Load;
using testsupport::Lines;
namespace fd = trforcingdata;

namespace {

// Starts from 0, so a symbol for which NameToParam sets nothing would come back as 0.
int EnumOf(const char* symbol) {
  int value = 0;
  simulateableclass::NameToParam(symbol, value);
  return value;
}

// Twenty water-quality columns with DO in column 5, PO4 in column 7 and
// EXTC last; one benthic column (SLOUGH).
void ConfiguredModel(peluna::Model& model, const std::string& col9 = "V9") {
  // Column numbers count from 1 and this vector from 0, so names[4] is column 5. Tests replace
  // column 9 through col9 to control which symbol a lookup can find there.
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back("V" + std::to_string(i));
  names[4] = "DO";
  names[6] = "PO4";
  names[8] = col9;
  names[19] = "EXTC";
  wqstandin::Columns{names, {"SLOUGH"}, std::vector<int>(20, 1)}.Configure(model);
}

}  // namespace

TEST(ForcingData, ServesAMultiDaySeriesWithWaterQualityColumns) {
  simfixture::Spec spec;
  spec.doWQ = 1;
  // The -8888 in the first field marks the second stream as a surface inflow.
  spec.streams = {simfixture::Stream{}, simfixture::Stream{-8888.0f, 30.0f, 2.0f, 0.01f, "Second"}};
  spec.inflowLabels = {"VOL", "TEMP", "SAL", "DO", "PO4"};
  // Follows the order of the labels after VOL, TEMP and SAL, so the fourth and fifth inflow values
  // belong to DO and PO4.
  spec.wqEnumerated = {EnumOf("DO"), EnumOf("PO4")};
  // Outer list by day, middle list by stream, inner list in the order of inflowLabels.
  spec.inflows = {{{1000.0f, 12.0f, 0.2f, 8.0f, 0.02f}, {500.0f, 11.0f, 0.1f, 7.0f, 0.01f}},
                  {{1100.0f, 13.0f, 0.3f, 9.0f, 0.03f}, {600.0f, 10.0f, 0.2f, 6.0f, 0.04f}}};
  spec.numModelDays = 2;
  auto run = Load(spec);
  ASSERT_FALSE(run->outcome.stopped) << run->outcome.stopMessage;
  peluna::Model model;
  ConfiguredModel(model);

  fd::ForcingData forcing;
  ASSERT_TRUE(run->Step([&] { fd::InitForForcingData(forcing, run->sim, run->setup, model, 20); }))
      << run->outcome.stopMessage << run->logText();
  // Holds model column numbers, not positions in the inflow record: the fourth inflow value goes
  // to column 5 and the fifth to column 7.
  EXPECT_EQ(forcing.theWQColNumsV, (std::vector<int>{5, 7}));
  const auto log = run->logText();
  EXPECT_NE(log.find("      |DO|                  5\n"), std::string::npos) << log;
  EXPECT_NE(log.find("    theWQColNumsV =\n      5      7\n"), std::string::npos);

  // Day by day: the met record, then each stream's inflow.
  struct Expected {
    // Rows run stream by stream within a day, so the row for a 0-based day and stream is day * 2 +
    // stream. Day 1, stream 0 gives row 2, the 1100 volume.
    int date;
    float volume, temperature, salinity, DO, PO4;
  } expected[] = {{2000060, 1000.0f, 12.0f, 0.2f, 8.0f, 0.02f},
                  {2000060, 500.0f, 11.0f, 0.1f, 7.0f, 0.01f},
                  {2000061, 1100.0f, 13.0f, 0.3f, 9.0f, 0.03f},
                  {2000061, 600.0f, 10.0f, 0.2f, 6.0f, 0.04f}};
  // An array too short for the water-quality attributes is refused before
  // a record is taken.
  EXPECT_FALSE(run->Step([&] {
    // PO4 goes to column 7, index 6, so six elements are one too few. The loop below still gets
    // the first stream of the first day, which shows that the refused call used up no record.
    std::vector<float> shortArray(6);
    int date;
    float v, t, s;
    fd::GetCurrentInflowData(forcing, run->sim, date, v, t, s, shortArray);
  }));
  // Filled with -1 so that a column the call skips would show: columns without an inflow value
  // must come back as 0, not keep their old content.
  std::vector<float> wq(20, -1.0f);
  for (int day = 0; day < 2; ++day) {
    int date = 0;
    trtypes::MetVals met;
    fd::GetCurrentMetData(forcing, run->sim, date, met);
    EXPECT_EQ(date, 2000060 + day);
    EXPECT_FLOAT_EQ(met.SW, 200.0f + day);
    EXPECT_FLOAT_EQ(met.Tair, 15.0f + day);
    for (int stream = 0; stream < 2; ++stream) {
      const auto& e = expected[day * 2 + stream];
      float volume = 0, temperature = 0, salinity = 0;
      fd::GetCurrentInflowData(forcing, run->sim, date, volume, temperature, salinity, wq);
      EXPECT_EQ(date, e.date);
      // Counts from 1 and starts again at 1 on the next day.
      EXPECT_EQ(forcing.currentStreamNum, stream + 1);
      EXPECT_FLOAT_EQ(volume, e.volume);
      EXPECT_FLOAT_EQ(temperature, e.temperature);
      EXPECT_FLOAT_EQ(salinity, e.salinity);  // psu, as stored
      for (int col = 1; col <= 20; ++col) {
        const float want = col == 5 ? e.DO : (col == 7 ? e.PO4 : 0.0f);
        EXPECT_FLOAT_EQ(wq[col - 1], want) << "column " << col;
      }
    }
    // One element for the fixture's single outlet; its volume is 50 on the first day and 100 on
    // the second.
    std::vector<float> volumes(1);
    fd::GetCurrentWithdrawalData(forcing, run->sim, date, volumes);
    EXPECT_FLOAT_EQ(volumes[0], 50.0f * (day + 1));
  }
  // The series ends with the run: a further met record is refused.
  EXPECT_FALSE(run->Step([&] {
    int date;
    trtypes::MetVals met;
    fd::GetCurrentMetData(forcing, run->sim, date, met);
  }));
  EXPECT_EQ(run->outcome.stopMessage, "GetCurrentMetData:  Error in reading met data");
}

// With doWQ left at its default, the inflow call must still deliver volume, temperature and
// salinity but write nothing to the caller's array, whose 42s act as markers.
TEST(ForcingData, WaterQualityOffLeavesTheArrayAlone) {
  auto run = Load(simfixture::Spec{});
  ASSERT_FALSE(run->outcome.stopped);
  peluna::Model model;  // not configured: water quality is off
  fd::ForcingData forcing;
  fd::InitForForcingData(forcing, run->sim, run->setup, model, 0);
  EXPECT_TRUE(forcing.WQinflowValsV.empty());
  EXPECT_EQ(run->logText().find("DetermineWQcolumnNums"), std::string::npos);
  std::vector<float> wq(3, 42.0f);
  int date = 0;
  float v = 0, t = 0, s = 0;
  fd::GetCurrentInflowData(forcing, run->sim, date, v, t, s, wq);
  EXPECT_FLOAT_EQ(v, 100.0f);
  EXPECT_EQ(wq, std::vector<float>(3, 42.0f));
}

TEST(ForcingData, WaterQualityColumnFailures) {
  // SLOUGH exists in the model only as the benthic column, so its lookup gives a number outside
  // the permitted range. DINOF is in neither list of ConfiguredModel, and that lookup ends in an
  // assertion stop instead.
  struct Case {
    const char* symbol;
    std::string col9;
    std::string stop;
  } cases[] = {
      {"SLOUGH", "V9", "DetermineWQcolumnNums:  Range error in theWQColNumsV contents"},
      {"DINOF", "V9", "ASSERT:  program terminated"},
  };
  for (const auto& c : cases) {
    simfixture::Spec spec;
    spec.doWQ = 1;
    // X is only a label: the column is chosen through wqEnumerated, which needs one entry for this
    // one extra inflow value.
    spec.inflowLabels = {"VOL", "TEMP", "SAL", "X"};
    spec.wqEnumerated = {EnumOf(c.symbol)};
    auto run = Load(spec);
    ASSERT_FALSE(run->outcome.stopped);
    peluna::Model model;
  ConfiguredModel(model, c.col9);
    fd::ForcingData forcing;
    EXPECT_FALSE(run->Step([&] { fd::InitForForcingData(forcing, run->sim, run->setup, model, 20); }));
    EXPECT_EQ(run->outcome.stopMessage, c.stop) << c.symbol;
  }

  // A symbol longer than ten characters is looked up by its first ten.
  std::string longSymbol = std::string(simulateableclass::ParameterTable()[421]);
  // Guards the premise: with a symbol of ten characters or fewer, the substr below would shorten
  // nothing and the test would prove nothing.
  ASSERT_GT(longSymbol.size(), 10u);
  simfixture::Spec spec;
  spec.doWQ = 1;
  spec.inflowLabels = {"VOL", "TEMP", "SAL", "X"};
  // Parameter numbers count from 1, so 422 is the table entry at index 421.
  spec.wqEnumerated = {422};
  auto run = Load(spec);
  peluna::Model model;
  // Only the ten-character form is placed in the model, as column 9, so finding 9 proves that the
  // symbol was cut before the lookup.
  ConfiguredModel(model, longSymbol.substr(0, 10));
  fd::ForcingData forcing;
  ASSERT_TRUE(run->Step([&] { fd::InitForForcingData(forcing, run->sim, run->setup, model, 20); }))
      << run->outcome.stopMessage;
  EXPECT_EQ(forcing.theWQColNumsV, std::vector<int>{9});
}

// The rates of one day arrive as a single row over all devices; the two extract calls split it by
// the impeller and diffuser column numbers given in the set-up.
TEST(ForcingData, DestratificationDeviceRates) {
  simfixture::Spec spec;
  spec.doDestrat = 1;
  spec.destratOpPeriod = "CONTINUOUS_OP";
  spec.deviceNames = {"IMP1", "DIF1", "DIF2"};
  spec.impellerLengths = {4.0f};
  spec.impellerDiameters = {1.0f};
  spec.diffuserHeights = {1.0f, 2.0f};
  spec.diffuserPorts = {10, 20};
  spec.impellerColNums = {1};
  spec.diffuserColNums = {2, 3};
  // One row per day in the order of deviceNames: column 1 is the impeller, columns 2 and 3 the
  // diffusers.
  spec.destratRates = {{0.5f, 1.5f, 2.5f}, {0.6f, 1.6f, 2.6f}};
  spec.numModelDays = 2;
  auto run = Load(spec);
  ASSERT_FALSE(run->outcome.stopped) << run->outcome.stopMessage << run->outcome.out;
  peluna::Model model;
  fd::ForcingData forcing;
  ASSERT_TRUE(run->Step([&] { fd::InitForForcingData(forcing, run->sim, run->setup, model, 0); }))
      << run->outcome.stopMessage << run->outcome.out;
  // After initialisation the vector has its full size of three, but it holds -9999 until the first
  // day's rates are read.
  EXPECT_EQ(forcing.destratVolFlowRatesV, std::vector<float>(3, -9999.0f));
  EXPECT_NE(run->logText().find("    NumOfDestratDevices(1) = 3"), std::string::npos);
  for (int day = 0; day < 2; ++day) {
    int date = 0;
    fd::GetCurrentDestratVolFlowRates(forcing, run->sim, date);
    EXPECT_EQ(date, 2000060 + day);
    // Sized by the caller to the number of devices of each kind.
    std::vector<float> diffusers(2), impellers(1);
    fd::EXTRACTDIFFUSERVOLFLOWRATES(forcing, diffusers);
    fd::EXTRACTIMPELLERVOLFLOWRATES(forcing, impellers);
    // On the second day this is 1.5 + 0.1 = 1.6, the middle value of the second row.
    EXPECT_FLOAT_EQ(diffusers[0], 1.5f + 0.1f * day);
    EXPECT_FLOAT_EQ(diffusers[1], 2.5f + 0.1f * day);
    EXPECT_FLOAT_EQ(impellers[0], 0.5f + 0.1f * day);
  }
  EXPECT_NE(run->logText().find(" GetCurrentDestratVolFlowRates:  yearDayNum = 2000061"), std::string::npos);
}

// Uses a bare Run instead of Load, so the set-up has not been read when InitForForcingData is
// called. It must stop and name the missing step in the log.
TEST(ForcingData, NeedsTheSetUpFirst) {
  setupfixture::Run run;
  peluna::Model model;
  fd::ForcingData forcing;
  EXPECT_FALSE(run.Step([&] { fd::InitForForcingData(forcing, run.sim, run.setup, model, 0); }));
  EXPECT_EQ(run.outcome.stopMessage, "InitForForcingData:  Set up info must be initialised first.");
  auto lines = Lines(run.logText());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "    The module initialisation procedure TrSetupData.InitForSetupData must be");
}
