// A simulation file made by the tool chain (createTRsim, createTRref,
// extractTRinfo on the example inputs) read into the set-up records, the
// model parameters, the stores and the forcing access, as the simulation
// program does at start-up, then given its result part and a first day.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hydro/lake/layerclass.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/trforcingdata.hpp"
#include "hydro/setup/troutput.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "setupfixture.hpp"
#include "wq/core/peluna_model.hpp"

namespace {

const std::string kExamples = std::string(ZLT_TEST_DATA_DIR) + "/../examples/simple";

}  // namespace

TEST(ToolChainFile, ReadsIntoTheSetUpWithoutError) {
  for (const char* program : {"createTRsim", "createTRref", "extractTRinfo"}) {
    if (!std::filesystem::exists(std::string(ZLT_BIN_DIR) + "/" + program)) GTEST_SKIP() << program << " not built";
  }
  setupfixture::Run run;
  auto tool = [&](const std::string& program, const std::vector<std::string>& args) {
    const auto r = testsupport::RunProgram(program, args, run.dir.path());
    ASSERT_EQ(r.exitStatus, 0) << program << "\n" << r.out << r.err;
  };
  tool("createTRsim", {kExamples + "/profile.txt", kExamples + "/params.txt", "TRsim.nc"});
  tool("createTRref", {kExamples + "/morphometry.txt", kExamples + "/met_daily.txt", kExamples + "/inflow.txt",
                       kExamples + "/withdrawal.txt", kExamples + "/destrat.txt", "ref.nc"});
  // extractTRinfo takes file names of at most 64 characters: the
  // configuration goes in by a short name, wherever the sources lie.
  std::filesystem::copy_file(kExamples + "/config.txt", std::filesystem::path(run.dir.path()) / "config.txt");
  tool("extractTRinfo", {"ref.nc", "TRsim.nc", "config.txt"});

  ASSERT_TRUE(run.Step([&] {
    if (!trsimio::InitTrSimIO_OK(run.sim, run.path())) zlt::Stop("open failed");
    trsetupdata::InitForSetupData(run.setup, run.sim);
    pseudoconsts::InitialisePseudoConsts(run.consts, run.sim, run.setup);
  })) << run.outcome.stopMessage << "\n" << run.outcome.out << run.logText();

  const auto& s = run.setup;
  EXPECT_EQ(trsetupdata::StartDate(s), 2010001);
  EXPECT_EQ(trsetupdata::NumOfModelDays(s), 365);
  EXPECT_EQ(trsetupdata::SimTimeStep(s), 3600);
  EXPECT_EQ(trsetupdata::MetDataTimeStep(s), 86400);
  ASSERT_EQ(trsetupdata::WordSymbolsV(s).size(), 3u);
  EXPECT_EQ(trsetupdata::WordSymbolsV(s)[2], "DENSITY   ");
  EXPECT_EQ(trsetupdata::HEMISPHERE(s), 1);
  EXPECT_EQ(trsetupdata::NumOfInitProfilePoints(s, 1), 8);
  EXPECT_EQ(trsetupdata::NumOfStgPoints(s, 1), 16);
  EXPECT_EQ(trsetupdata::NumOfOutlets(s, 1), 1);
  EXPECT_TRUE(trsetupdata::ALLINFLOWSARESURFINFLOWS(s, 1));
  EXPECT_EQ(run.consts.OutputTime, 43200);
  EXPECT_FALSE(pseudoconsts::DOBBLMIXING(run.consts));

  // Stores as the lake builds them: R from the deepest basin.
  const auto depths = trsetupdata::MaxDepthOfBasinsV(s);
  const int wet = trutilities::MAXNUMOFWETLAYERS(depths[0], trsetupdata::MinLayerThickness(s, 1));
  const int R = trutilities::MAXTOTNUMOFLAYERSMULTILL(std::vector<int>{wet});
  EXPECT_EQ(R, static_cast<int>(std::ceil((12.5 + 36.0) / 0.5)) + 7);  // top stage point above height zero
  physdatastruct::PhysDataStore phys;
  wqdatastruct::WQDataStore wqStore;
  peluna::Model wq;
  troutput::Output out;
  trforcingdata::ForcingData forcing;
  ASSERT_TRUE(run.Step([&] {
    physdatastruct::InstantiatePhysDataStore(phys, run.setup, run.consts, 1, R);
    std::vector<layerclass::Layer> layers(R);
    physdatastruct::FlagNewLLforPhysData(phys);
    for (int k = 0; k < R; ++k) physdatastruct::MapTovralLayerPhys(phys, layers[k].PhysAttrib, layers[k].AbsorpCoeff, k);
    troutput::SetUpForParamOutputs(out, run.sim, phys, wqStore, wq, trsetupdata::WordSymbolsV(s), R - 1,
                                   trsetupdata::TotNumOfProfiles(s), trsetupdata::TotNumOfTimeSteps(s), false);
    trforcingdata::InitForForcingData(forcing, run.sim, run.setup, wq, trsetupdata::NumOfWQAttribs(wq));
  })) << run.outcome.stopMessage << "\n" << run.outcome.out;
  // The surface point of the profile (46.8 m) is the layer of row R - 8.
  EXPECT_FLOAT_EQ(phys.physclAttribsArray.At(R - 8, 501), 46.8f);

  // The first day's forcing in the lake model's terms.
  int date = 0;
  trtypes::MetVals met;
  trforcingdata::GetCurrentMetData(forcing, run.sim, date, met);
  EXPECT_EQ(date, 2010001);
  float volume = 0, temperature = 0, salinity = 0;
  trforcingdata::GetCurrentInflowData(forcing, run.sim, date, volume, temperature, salinity);
  EXPECT_EQ(date, 2010001);
  EXPECT_NEAR(volume, 449147.7f, 0.1f);
  std::vector<float> withdrawals(1);
  trforcingdata::GetCurrentWithdrawalData(forcing, run.sim, date, withdrawals);
  EXPECT_NEAR(withdrawals[0], 485079.5f, 0.1f);
  ASSERT_TRUE(run.Step([&] { troutput::OutputProfiles(out, run.sim, 2010001.5, 8); })) << run.outcome.out;
}
