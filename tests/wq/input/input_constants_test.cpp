// The constant-group loading sequence: the progress lines of the 23 groups,
// and on a synthetic group the stop at a group this configuration needs that
// is missing or at the netCDF fill value, and the run going on without a
// group it does not use.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "input_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/input/peluna_input_config.hpp"
#include "wq/input/peluna_input_constants.hpp"

namespace {

using testsupport::Capture;
using testsupport::Lines;
using testsupport::Outcome;
namespace pi = peluna_input;

class Constants : public inputtest::LoadedConstants {
 protected:
  Outcome Load(bool debug) {
    return LoadedConstants::Load(debug ? "debug.nc" : "quiet.nc", [&](pnlayout::ConfigValues& c) { c.debug = debug; });
  }
};

TEST_F(Constants, DebugShowsTheStartEveryGroupButDiagenesisAndTheEnd) {
  Outcome out = Load(true);
  ASSERT_FALSE(out.stopped) << out.out;
  std::vector<std::string> lines = Lines(out.out);
  lines.erase(lines.begin());  // the end line of the configuration
  ASSERT_EQ(lines.size(), 24u) << out.out;
  EXPECT_EQ(lines.front(), "     Start reading constants from the simFile");
  EXPECT_EQ(lines[1], "       General constants read OK");
  EXPECT_EQ(lines[7], "       Benthic (seagrass, macroalgae and invertebrate)  constants read OK");
  EXPECT_EQ(lines[17], "       Sediment constants read OK");
  EXPECT_EQ(lines[18], "       ASS constants read OK");  // no line for the diagenesis group
  EXPECT_EQ(lines[22], "       Pathogen constants read OK");
  EXPECT_EQ(lines.back(), "      Constants read OK");

  out = Load(false);
  ASSERT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(Lines(out.out).size(), 1u);  // the configuration's end line only
}

// The groups whose records are filled reach the store through the file:
// every slot, whatever the configuration simulates; what the store does not
// take stays behind in the record.
TEST_F(Constants, ChemistryGroupsReachTheStoreSlotForSlot) {
  auto& bac = constants_.bacMetals.bac;
  bac.krB = 0.5f;
  bac.PbPOC = {0.25f, 0.75f};
  bac.KDOBs = 9.0f;  // the sediment variant stays behind
  bac.vT = 1.07f;
  bac.Tmax = 38.0f;
  constants_.ssAss.ss.diaSS = {1e-6f, 2e-6f, 3e-6f, 4e-6f, 5e-6f, 6e-6f};  // six slots with one particle group
  constants_.oxygenNutrients.dissolvedOxygen.YOC = 2.67f;
  constants_.oxygenNutrients.dissolvedOxygen.koNH = 7.0f;  // the CNP group's koNH is the one taken
  auto& cnp = constants_.oxygenNutrients.cnp;
  cnp.DOCmax = {0.01f, 0.001f};  // both pools, refractory pools off
  cnp.koNH = 0.1f;
  cnp.Kad2PO4 = 0.4f;
  auto& sed = constants_.sediment.staticRelease;
  sed.KDOSpo4 = 1.5f;
  sed.resusKT = 3.0f;
  auto& org = constants_.orgComp;
  org.noch = 2;
  org.aoch = {"Fe", "Mn", "Zn"};
  org.KX[pnlayout::OrgCompSlot(2, 7)] = 0.27f;
  org.KX[pnlayout::OrgCompSlot(3, 7)] = 0.37f;  // beyond noch
  org.ChmLimitationModel[pnlayout::OrgCompSlot(1, 2)] = 3;

  const Outcome out = Load(false);
  ASSERT_FALSE(out.stopped) << out.out;
  const peluna_params::Parameters& p = params_;
  EXPECT_EQ(p.bac.krB, 0.5f);
  EXPECT_EQ(p.bac.PbPOC, (peluna_params::PoolArray{0.25f, 0.75f}));
  EXPECT_EQ(p.bac.KDOB, 0.0f);
  EXPECT_EQ(p.temperature.vT[peluna_params::kTempSlotBacteria], 1.07f);
  EXPECT_EQ(p.temperature.Tmax[peluna_params::kTempSlotBacteria], 38.0f);
  EXPECT_EQ(p.temperature.vT[peluna_params::kTempSlotBacteria - 1], 0.0f);
  EXPECT_EQ(p.ss.diaSS, constants_.ssAss.ss.diaSS);
  EXPECT_EQ(p.oxygen.YOC, 2.67f);
  EXPECT_EQ(p.cnp.koNH, 0.1f);
  EXPECT_EQ(p.cnp.DOCmax, (peluna_params::PoolArray{0.01f, 0.001f}));
  EXPECT_EQ(p.cnp.Kad2PO4, 0.4f);
  EXPECT_EQ(p.sediment.KDOSpo4, 1.5f);
  EXPECT_EQ(p.sediment.resusKT, 3.0f);
  EXPECT_EQ(p.orgComp.noch, 2);
  EXPECT_EQ(p.orgComp.listOfOrgComps,
            (std::vector<std::string>{"Fe" + std::string(62, ' '), "Mn" + std::string(62, ' ')}));
  EXPECT_EQ(p.orgComp.KX(1, 6), 0.27f);
  EXPECT_EQ(p.orgComp.KX(2, 6), 0.0f);
  EXPECT_EQ(p.orgComp.ChmLimitationModel(0, 1), 3);
}

// ---- a synthetic group ---------------------------------------------------------------

std::array<float, 3> gRates{};
std::array<int, 1> gCode{};

const pnlayout::ConstVariable kTestVariables[] = {
    {"pelunaConstTestRates", pnlayout::NcType::Float, {pnlayout::Dim::PathSize}, "", "", "",
     pnlayout::FloatSlots{[](pnlayout::Constants&) { return std::span<float>(gRates); }}},
    {"pelunaConstTestCode", pnlayout::NcType::Int, {pnlayout::Dim::ScalarSize}, "", "", "",
     pnlayout::IntSlots{[](pnlayout::Constants&) { return std::span<int>(gCode); }}},
};
const pnlayout::ConstGroup kTestGroup{"", {}, kTestVariables};

bool LoadTestGroup(const pi::ConstantsTarget& t) { return pnsimio::GETPNCONSTGROUP_OK(t.io, kTestGroup, t.constants); }
bool Loaded(const pi::ConstantsTarget&) { return true; }
bool UsedWithPathogens(const pnlayout::ConfigValues& c, const pnlayout::HardwireValues&) { return c.npath >= 1; }

const pi::GroupLoad kTestLoads[] = {
    {LoadTestGroup, &kTestGroup, "Test", "Test constants read OK",
     "Read_constants_simFile: error getting Test  constants",
     "Read_constants_simFile: error whilst obtaining Test  constants", UsedWithPathogens, "   ", "    "},
    {Loaded, &kTestGroup, "Next", "Next constants read OK", "", "", UsedWithPathogens},
};

class SyntheticGroup : public ::testing::Test {
 protected:
  // The sequence over the synthetic group on the fixture, `from` replaced by
  // `to` in its CDL.
  Outcome Run(const std::string& from, const std::string& to, bool used, bool debug) {
    std::string cdl = inputtest::InputCdl("testgroup.cdl");
    if (!from.empty()) cdl = pnsimiotest::Replaced(cdl, from, to);
    const nc::File file = pnsimiotest::Open(pnsimiotest::Generate(dir_, cdl));
    const pnsimio::PnSimIO io = pnsimiotest::BoundTo(file);
    config_.npath = used ? 1 : 0;
    config_.debug = debug;
    gRates = {};
    gCode = {};
    const pi::ConstantsTarget target{io, config_, constants_, params_};
    return Capture([&] { pi::LoadConstantGroups(kTestLoads, target, hardwire_); });
  }

  testsupport::TempDir dir_;
  pnlayout::ConfigValues config_;
  pnlayout::HardwireValues hardwire_;
  pnlayout::Constants constants_;
  peluna_params::Parameters params_;
};

constexpr const char* kCodeGiven = " pelunaConstTestRates = 0.5, 1.5, 2.5 ;\n\n pelunaConstTestCode = 4 ;";
constexpr const char* kRatesGiven = " pelunaConstTestRates = 0.5, 1.5, 2.5 ;";
constexpr const char* kNoRates = "pelunaConstTestRates";
constexpr const char* kOtherName = "pelunaConstTestOther";

TEST_F(SyntheticGroup, AGroupInUseMustBeThereAndHoldValues) {
  Outcome out = Run(kRatesGiven, kCodeGiven, true, true);
  ASSERT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(gCode[0], 4);
  EXPECT_EQ(Lines(out.out), (std::vector<std::string>{"     Start reading constants from the simFile",
                                                      "       Test constants read OK", "       Next constants read OK",
                                                      "      Constants read OK"}));

  // A missing variable: both failure lines with debug on, the second alone
  // with debug off, and no later group is loaded.
  for (const bool debug : {true, false}) {
    out = Run(kNoRates, kOtherName, true, debug);
    ASSERT_TRUE(out.stopped);
    std::vector<std::string> want{"    Read_constants_simFile: error whilst obtaining Test  constants"};
    if (debug) want.insert(want.begin(), "   Read_constants_simFile: error getting Test  constants");
    const std::vector<std::string> lines = Lines(out.out);
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(want.size()), lines.end()), want);
    EXPECT_EQ(out.out.find("Next"), std::string::npos);
    EXPECT_EQ(out.stopMessage, zlt::kPlainStopText);
  }

  // A variable defined and never written.
  out = Run("", "", true, false);
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.out,
            "  Read_constants_simFile: pelunaConstTestCode holds the netCDF fill value: the Test constants were never "
            "given\n"
            "    Read_constants_simFile: error whilst obtaining Test  constants\n");
}

// A value that is not a number, stored by a tool that did not yet refuse
// one, stops a group in use at set-up, naming the constant and its slot; a
// group not in use keeps it unread.
TEST_F(SyntheticGroup, AGroupInUseMustHoldFiniteNumbers) {
  const std::string nan = " pelunaConstTestRates = 0.5, NaNf, 2.5 ;\n\n pelunaConstTestCode = 4 ;";
  const std::string inf = " pelunaConstTestRates = 0.5, 1.5, -Infinityf ;\n\n pelunaConstTestCode = 4 ;";
  Outcome out = Run(kRatesGiven, nan, true, false);
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.out,
            "  Read_constants_simFile: pelunaConstTestRates(2) = NaN is not a finite number: the Test constants cannot "
            "be used\n"
            "    Read_constants_simFile: error whilst obtaining Test  constants\n");
  out = Run(kRatesGiven, inf, true, false);
  ASSERT_TRUE(out.stopped);
  EXPECT_NE(out.out.find("pelunaConstTestRates(3) = -Infinity is not a finite number"), std::string::npos) << out.out;
  out = Run(kRatesGiven, nan, false, false);
  EXPECT_FALSE(out.stopped) << out.out;
}

TEST_F(SyntheticGroup, AGroupNotInUseMayBeMissing) {
  Outcome out = Run(kNoRates, kOtherName, false, true);
  ASSERT_FALSE(out.stopped) << out.out;
  const std::vector<std::string> lines = Lines(out.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3],
            "  Read_constants_simFile: Test constants are not used by this configuration; the run goes on without "
            "them");
  EXPECT_EQ(lines[lines.size() - 2], "       Next constants read OK");

  out = Run("", "", false, false);  // at the fill value
  EXPECT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(out.out, "");
}

}  // namespace
