// Bubble-plume diffusers and impellers on a stratified layer list built by
// the real constructor: they mix the column (the surface-to-bottom
// temperature difference falls) while every step keeps the water, heat and
// salt of the list; the steps in which a device cannot run leave the list
// untouched and say why; a plume that the stratification stops sheds its
// water on the way up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "hydro/lake/layerlist_flows.hpp"
#include "lakefixtures.hpp"
#include "stepfixture.hpp"
#include "support/testsupport.hpp"

using namespace layerlistclass;
using namespace layerclass;
using lakefixtures::RunLogCapture;
using stepfixture::BuildLake;
using stepfixture::LakeSpec;

using stepfixture::At;
using stepfixture::Snapshot;

namespace {



float SurfaceMinusBottom(const LayerList& ll) {
  return LAYERTEMPTURE(At(ll, ll.NumWetLayers)) - LAYERTEMPTURE(At(ll, 1));
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A bowl-shaped basin warming from 6 deg C at the bottom to 20 deg C at
// the surface, with salinity falling upward, and the devices' work layer.
std::unique_ptr<stepfixture::Lake> StratifiedLake() {
  LakeSpec spec;
  spec.profile = {{2.0f, 6.0f, 0.4f}, {4.0f, 7.0f, 0.3f}, {6.0f, 10.0f, 0.25f}, {8.0f, 15.0f, 0.2f},
                  {10.0f, 20.0f, 0.2f}};
  spec.destratDevices = true;
  auto lake = BuildLake(spec);
  EXPECT_FALSE(lake->build.stopped) << lake->build.stopMessage;
  return lake;
}

struct Totals {
  double mass, heat, salt;
};
Totals Of(const LayerList& ll) { return {stepfixture::Mass(ll), stepfixture::Heat(ll), stepfixture::Salt(ll)}; }

void ExpectKept(const Totals& before, const Totals& after) {
  EXPECT_NEAR(after.mass / before.mass, 1.0, 1e-6);
  EXPECT_NEAR(after.heat / before.heat, 1.0, 1e-5);
  EXPECT_NEAR(after.salt / before.salt, 1.0, 1e-5);
}

}  // namespace

TEST(Destratification, DevicesMixTheColumnAndKeepWaterHeatAndSalt) {
  struct Case {
    const char* device;
    void (*run)(LayerList&);
    const char* logText;
  };
  const Case cases[] = {
      {"diffuser, 4 ports at 0.5 m", [](LayerList& ll) { DoLayerListDiffuser(ll, 0.5f, 4, 0.5f); }, ""},
      {"impeller of 6 m and 2 m", [](LayerList& ll) { DoLayerListImpeller(ll, 20.0f, 6.0f, 2.0f); },
       "    DoLayerListImpeller done.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    auto lake = StratifiedLake();
    auto& ll = lake->ll;
    const Totals before = Of(ll);
    const float dT0 = SurfaceMinusBottom(ll);
    RunLogCapture log;
    const auto outcome = testsupport::Capture([&] {
      for (int step = 0; step < 24; ++step) c.run(ll);
    });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << log.text().substr(0, 3000);
    ExpectKept(before, Of(ll));
    EXPECT_LT(SurfaceMinusBottom(ll), 0.8f * dT0);
    EXPECT_NE(log.text().find(c.logText), std::string::npos);
    // The geometry is brought up to date at the end of every device step.
    EXPECT_NEAR(LAYERCUMULVOL(At(ll, ll.NumWetLayers)), stepfixture::Sum(ll, [](const Layer& l) {
                  return static_cast<double>(LAYERVOLUME(l));
                }),
                1.0);
  }
}

// A weak diffuser under strong stratification cannot carry its water far:
// its plume sheds more than once in one step, each time writing the parcel
// and an empty line, and a fresh plume carries on from the top of that layer.
TEST(Destratification, AWeakDiffuserShedsItsWaterOnTheWayUp) {
  auto lake = StratifiedLake();
  auto& ll = lake->ll;
  const Totals before = Of(ll);
  RunLogCapture log;
  const auto outcome = testsupport::Capture([&] { DoLayerListDiffuser(ll, 0.002f, 4, 0.5f); });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  const std::string text = log.text();
  EXPECT_GE(Count(text, " Physical attributes:\n"), 1u) << text;
  // Each parcel report is followed by an empty line of its own.
  EXPECT_EQ(Count(text, " Physical attributes:\n"), Count(text, "\n\n\n")) << text;
  ExpectKept(before, Of(ll));
}

// Steps in which a device does not run: the list is unchanged and the run
// log says why (or, for a diffuser within the surface layer, nothing).
TEST(Destratification, DevicesThatCannotRunLeaveTheListAlone) {
  auto lake = StratifiedLake();
  auto& ll = lake->ll;
  const int n = ll.NumWetLayers;
  const float surfHt = CurrentLayerListSurfHeight(ll);
  const float belowSurfLayer = LAYERHEIGHT(At(ll, n - 1));
  const float surfThick = LAYERTHICKNESS(At(ll, n));
  struct Case {
    const char* what;
    bool diffuser;
    float rate, heightOrLen;
    std::string log;
  };
  const Case cases[] = {
      {"diffuser without air", true, 0.0f, 0.5f, " DontDoCalculations:  Qdiffuser = 0\n"},
      {"diffuser with negative air flow", true, -0.1f, 0.5f,
       " ***  DontDoCalculations:  Qdiffuser = -1.000000E-01 < 0\n"},
      {"diffuser within the surface layer", true, 0.05f, belowSurfLayer + 0.1f, ""},
      {"diffuser above the water", true, 0.05f, surfHt + 1.0f,
       " ***  DontDoCalculations:  diffuser is above the water.\n    diffuserHt = "},
      {"diffuser just below the surface layer's bottom", true, 0.05f, belowSurfLayer - 5.0e-6f,
       " ***  DoLayerListDiffuser:  Diffuser is above water level.\n      Exitting this procedure.\n"},
      {"impeller as long as the surface layer is thick", false, 5.0f, surfThick,
       " DontDoCalculations:  impeller is within surface layer.\n"},
      {"impeller reaching the surface height", false, 5.0f, surfHt,
       " ***  DontDoCalculations:  impeller is sitting on the bottom.\n    impellerLen = "},
      {"impeller without flow", false, 0.0f, 6.0f, " DontDoCalculations:  Qimpeller = 0\n"},
      {"impeller with negative flow", false, -2.0f, 6.0f,
       " ***  DontDoCalculations:  Qimpeller = -2.000000E+00 < 0\n"},
  };
  const auto before = Snapshot(ll);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunLogCapture log;
    const auto outcome = testsupport::Capture([&] {
      if (c.diffuser) {
        DoLayerListDiffuser(ll, c.rate, 4, c.heightOrLen);
      } else {
        DoLayerListImpeller(ll, c.rate, c.heightOrLen, 2.0f);
      }
    });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    EXPECT_EQ(Snapshot(ll), before);
    if (c.log.empty()) {
      EXPECT_EQ(log.text(), "");
    } else {
      EXPECT_EQ(log.text().rfind(c.log, 0), 0u) << log.text();
    }
    if (!c.diffuser) {
      EXPECT_NE(log.text().find("    -->Exiting start of DoLayerListImpeller.\n"), std::string::npos);
    }
  }
}

// An impeller whose base would release into the surface layer (within the
// height tolerance below its bottom) is an impossible floating impeller.
TEST(Destratification, AnImpellerBaseAtTheSurfaceLayerStopsTheRun) {
  auto lake = StratifiedLake();
  auto& ll = lake->ll;
  const float len = LAYERTHICKNESS(At(ll, ll.NumWetLayers)) + 5.0e-6f;
  RunLogCapture log;
  const auto outcome = testsupport::Capture([&] { DoLayerListImpeller(ll, 5.0f, len, 2.0f); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, "DoLayerListImpeller:  base of impeller on or above water surface.");
  EXPECT_NE(log.text().find(" ***!  DoLayerListImpeller:  Calculated startLayerNum >= surface layer number\n"
                            "          Impossible situation for floating impeller.\n"),
            std::string::npos);
}

// In a column of one temperature and salinity the surface water taken down
// is exactly as dense as the water at the impeller's base: it does not rise,
// entrains nothing and goes into the layer below the base.
TEST(Destratification, AnImpellerInAMixedColumnPutsSurfaceWaterBelowItsBase) {
  LakeSpec spec;
  spec.profile = {{2.0f, 10.0f, 0.2f}, {4.0f, 10.0f, 0.2f}, {6.0f, 10.0f, 0.2f}, {8.0f, 10.0f, 0.2f},
                  {10.0f, 10.0f, 0.2f}};
  spec.destratDevices = true;
  auto lake = BuildLake(spec);
  ASSERT_FALSE(lake->build.stopped) << lake->build.stopMessage;
  auto& ll = lake->ll;
  const int n = ll.NumWetLayers;
  const float len = CurrentLayerListSurfHeight(ll) - 5.0f;  // base at 5 m
  int k0 = 0;
  {
    RunLogCapture quiet;
    CalcFluidEmissionStartLayerNum(ll, 5.0f, k0);
  }
  ASSERT_GT(k0, 1);
  ASSERT_LT(k0, n);
  const auto before = Snapshot(ll);
  const float V = 3600.0f * 1.0f;
  RunLogCapture log;
  const auto outcome = testsupport::Capture([&] { DoLayerListImpeller(ll, 1.0f, len, 2.0f); });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  ASSERT_EQ(ll.NumWetLayers, n);
  for (int i = 1; i <= n; ++i) {
    const float vBefore = before[static_cast<std::size_t>(i) - 1][kVolume - 501];
    const float expected = i == k0 - 1 ? vBefore + V : i == n ? vBefore - V : vBefore;
    EXPECT_NEAR(LAYERVOLUME(At(ll, i)), expected, 0.5f) << "layer " << i;
  }
}
