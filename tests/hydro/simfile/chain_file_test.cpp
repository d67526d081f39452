// A simulation file made by the tool chain (createTRsim, createTRref,
// extractTRinfo on the example inputs) read item by item, then given its
// result part and a first profile.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "simtest.hpp"

namespace {

using testsupport::Capture;
using namespace trsimio;

// The example inputs are used in place, found relative to the test data directory, so an edit to
// them can change the values expected below.
const std::string kExamples = std::string(ZLT_TEST_DATA_DIR) + "/../examples/simple";

// The example configuration for February 2010 with the destratifier on.
std::string February2010Config() {
  // A missing example leaves the list of lines empty, and the first lines.at() below then throws
  // instead of writing a broken configuration.
  std::ifstream in(kExamples + "/config.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Lines are replaced by position, counted from 0, so the example must keep its line order. The
  // start day is the year followed by the day of the year: January has 31 days, so 2010032 is 1
  // February, and 28 days run to 2010059.
  lines.at(2) = "2010032";
  lines.at(3) = "28";
  // This line is counted from the end, so lines added in the middle of the example do not shift
  // it.
  lines.at(lines.size() - 2) = "T CONTINUOUS_OP";
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

TEST(TrsimioChainFile, EveryItemOfAToolMadeFileReads) {
  // All three programs are needed, since each one's output is used further on; a build without one
  // of them skips the test instead of failing it.
  for (const char* program : {"createTRsim", "createTRref", "extractTRinfo"}) {
    if (!std::filesystem::exists(std::string(ZLT_BIN_DIR) + "/" + program)) GTEST_SKIP() << program << " not built";
  }
  testsupport::TempDir dir;
  // Each program runs with the temporary directory, so bare names such as TRsim.nc end up where
  // dir.file() looks for them later.
  auto run = [&](const std::string& program, const std::vector<std::string>& args) {
    const auto r = testsupport::RunProgram(program, args, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << program << "\n" << r.out << r.err;
  };
  // The order matters: extractTRinfo takes the files made by the two create programs and the
  // config.txt written just before it.
  run("createTRsim", {kExamples + "/profile.txt", kExamples + "/params.txt", "TRsim.nc"});
  run("createTRref", {kExamples + "/morphometry.txt", kExamples + "/met_daily.txt", kExamples + "/inflow.txt",
                      kExamples + "/withdrawal.txt", kExamples + "/destrat.txt", "ref.nc"});
  dir.Write("config.txt", February2010Config());
  run("extractTRinfo", {"ref.nc", "TRsim.nc", "config.txt"});

  SimFile sim;
  // The reads run inside Capture so that a stop in the library ends up in outcome instead of
  // ending the test program. A failed ASSERT leaves only this lambda, and the check on outcome
  // still runs.
  const auto outcome = Capture([&] {
    ASSERT_TRUE(InitTrSimIO_OK(sim, dir.file("TRsim.nc")));
    // Configuration.
    const simtest::ConfigItems c = simtest::ReadConfigItems(sim);
    EXPECT_EQ(c.startDay, 2010032);
    EXPECT_EQ(c.days, 28);
    // Symbols come back padded with blanks to 10 characters, as in DENSITY with three blanks after
    // it.
    EXPECT_EQ(c.symbols, (std::vector<std::string>{"TEMPTURE  ", "SALINITY  ", "DENSITY   "}));
    EXPECT_EQ(c.display, 8);
    // One meteorological input a day gives a step of the whole day, 86400 s.
    EXPECT_EQ(c.metStep, 86400);
    EXPECT_TRUE(c.doDestrat);
    const int days = c.days;

    // Basin.
    int streams = 0, outlets = 0, stagePoints = 0, profilePoints = 0, metType = 0;
    int devices = 0, diffusers = 0, impellers = 0;
    float ht = 0, angle = 0, slope = 0, drag = 0, zero = 0, crest = 0, sensorHt = 0;
    std::string streamName, sensorType;
    EXPECT_TRUE(NumOfStreams_OK(sim, streams));
    EXPECT_TRUE(TheStreamParams_OK(sim, 1, 1, ht, angle, slope, drag, 20, streamName));
    EXPECT_TRUE(ZeroHtElevation_OK(sim, 1, zero));
    EXPECT_TRUE(CrestElevation_OK(sim, 1, crest));
    EXPECT_TRUE(NumOfOutlets_OK(sim, 1, outlets));
    // The reader fills a list that the caller has sized, so the number of outlets has to be read
    // first. The diffuser lists below follow the same rule.
    std::vector<float> outletElevs(static_cast<std::size_t>(outlets));
    EXPECT_TRUE(OutletElevations_OK(sim, 1, outletElevs));
    EXPECT_TRUE(NumOfStgPoints_OK(sim, 1, stagePoints));
    // The call names the basin but no point, so the count read above decides how many calls are
    // made.
    for (int k = 0; k < stagePoints; ++k) {
      float elev = 0, area = 0;
      EXPECT_TRUE(MorphPtAttribs_OK(sim, 1, elev, area)) << k;
    }
    EXPECT_TRUE(NUMOFINITPROFPOINTS_OK(sim, 1, profilePoints));
    for (int k = 0; k < profilePoints; ++k) {
      float h = 0, t = 0, s = 0;
      EXPECT_TRUE(ProfPtAttribsPhyscl_OK(sim, 1, h, t, s)) << k;
    }
    EXPECT_TRUE(MetDataInfoType_OK(sim, metType));
    EXPECT_TRUE(WindSpeedSensorInfo_OK(sim, 1, sensorType, sensorHt));
    EXPECT_TRUE(NumOfDestratDevices_OK(sim, 1, devices));
    EXPECT_TRUE(NumOfDiffusers_OK(sim, 1, diffusers));
    EXPECT_TRUE(NumOfImpellers_OK(sim, 1, impellers));
    std::vector<float> heights(static_cast<std::size_t>(diffusers));
    std::vector<int> ports(static_cast<std::size_t>(diffusers)), colNums(static_cast<std::size_t>(diffusers));
    EXPECT_TRUE(DiffuserDevicesParams_OK(sim, 1, heights, ports));
    EXPECT_TRUE(DIFFUSERCOLNUMS_OK(sim, 1, colNums));
    // The name is padded with blanks to the width of 20 passed to TheStreamParams_OK.
    EXPECT_EQ(streamName, "Glenamong           ");
    EXPECT_EQ(stagePoints, 16);
    EXPECT_EQ(devices, 1);

    // Parameters.
    float value = 0;
    int outputTime = 0;
    // These readers share one signature, so a list of function pointers covers them. Only their
    // success is checked; each one overwrites the same value.
    for (auto* reader :
         {AeroMmtTransptCoeff_OK, MeanAlbedoOfWater_OK, EmissivityOfWater_OK, CriticalWindSpeed_OK,
          BubPlumeEntrainCoeff_OK, BuoyantPlumeEntrainCoeff_OK, ShearProdEffic_OK, PotEnMixingEffic_OK,
          WindStirringEffic_OK, EffectiveSurfAreaCoeff_OK, BBLDissipationCoeff_OK, VerticalMixCoeff_OK}) {
      EXPECT_TRUE(reader(sim, value));
    }
    EXPECT_TRUE(OutputTime_OK(sim, outputTime));

    // Forcing: every day of the period, then nothing more.
    int indicators = -1;
    EXPECT_TRUE(NUMOFWQINFLOWINDICATORS_OK(sim, indicators));
    EXPECT_EQ(indicators, 0);
    // No day is passed to the four forcing readers; each moves on by one day per call. Checking
    // the date after each call shows that they stay in step, from 2010032 for day 0 to 2010059 for
    // day 27.
    for (int day = 0; day < days; ++day) {
      int date = 0, stream = 0;
      std::array<float, kNumMetParams> met{};
      float volume = 0, temperature = 0, salinity = 0;
      std::vector<float> withdrawn(static_cast<std::size_t>(outlets)), rates(static_cast<std::size_t>(devices));
      EXPECT_TRUE(CurrentMetData_OK(sim, date, met));
      EXPECT_EQ(date, 2010032 + day);
      EXPECT_TRUE(CurrentInflowData_OK(sim, date, stream, volume, temperature, salinity));
      EXPECT_EQ(date, 2010032 + day);
      EXPECT_TRUE(CurrentOutletWithdrawalData_OK(sim, date, withdrawn));
      EXPECT_EQ(date, 2010032 + day);
      EXPECT_TRUE(CurrentDestratVolFlowRates_OK(sim, date, rates));
      EXPECT_EQ(date, 2010032 + day);
    }
    int date = 0;
    std::array<float, kNumMetParams> met{};
    // The 28 days are used up, so call 29 has to return false.
    EXPECT_FALSE(CurrentMetData_OK(sim, date, met));

    // Results.
    ASSERT_TRUE(SetSizes_OK(sim, 50, days, days * 24));
    // The column holds 50 values, matching the upper index 50 passed to the output calls.
    std::vector<float> column(50, 4.0F);
    EXPECT_TRUE(OutputCurrentPeriodInfo_OK(sim, 2010032.5, 41, 50));
    EXPECT_TRUE(OutputCurrentProfileVals_OK(sim, 7, ColumnValues(column), 41, 50));
    EXPECT_TRUE(OutputCurrentProfileVals_OK(sim, 3, ColumnValues(column), 41, 50));
    EXPECT_TRUE(OutputCurrentOutflowVals_OK(sim, 2, 461, 1.0F));  // the overflow of the one outlet
    EXPECT_TRUE(EXITTRSIMIO_OK(sim));
  });
  // On a stop, the message and all captured output are shown, which tells how far the reads got.
  EXPECT_FALSE(outcome.stopped) << outcome.stopMessage << "\n" << outcome.out;
}

}  // namespace
