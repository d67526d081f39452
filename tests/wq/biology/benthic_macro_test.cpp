// The macroalgae step and its group models, and the filtration as the
// phytoplankton step applies it.
#include <gtest/gtest.h>

#include <cmath>

#include "benthic_fixture.hpp"
#include "phyto_fixture.hpp"
#include "support/testsupport.hpp"

namespace {

using namespace benthictest;
namespace b2 = peluna_2dbiology;

// Macroalgal biomass 20 per m2 of bed with mid-range stores at every point.
void Seed(Fixture& fx) {
  const auto& cols = fx.m.cols;
  for (int p = 0; p < fx.n; ++p) {
    const float A = fx.sedArea[static_cast<std::size_t>(p)];
    for (std::size_t j = 0; j < cols.colMacro.size(); ++j) {
      fx.Sed(p, cols.colMacro[j]) = 20.0f * A;
      fx.Sed(p, cols.colINMac[j]) = 0.03f * 20.0f * A;
      fx.Sed(p, cols.colIPMac[j]) = 0.004f * 20.0f * A;
    }
  }
}

TEST(Macroalgae, OnlySubstrateZeroAndTheFloor) {
  Fixture fx({{1}, {}, {}, {}});
  auto& m = fx.m;
  Seed(fx);
  m.sediment.SubstrateType[1] = 2;
  const int M = m.cols.colMacro[0];
  fx.Sed(2, M) = 0.001f;  // far below minbioO x A
  fx.Sed(2, m.cols.colINMac[0]) = 0.00003f;
  fx.Sed(2, m.cols.colIPMac[0]) = 0.000004f;
  const float before = fx.Sed(1, M);
  b2::MACROALGAE(m, fx.in, fx.out, fx.points);
  EXPECT_EQ(fx.Sed(1, M), before);
  for (int col : {peluna::kBufMacPO4, peluna::kBufMacNO3, peluna::kBufMacNH4, peluna::kBufMacO2}) {
    EXPECT_EQ(fx.Buf(1, col), 0.0f);
    EXPECT_NE(fx.Buf(0, col), 0.0f);
  }
  EXPECT_EQ(fx.Sed(2, M), m.hw.minbioO * fx.sedArea[2]);
  EXPECT_GT(fx.Sed(0, M), 20.0f * fx.sedArea[0]);  // daylight: it grew
}

// A bed taller than its cell reaches the cell's top: the macroalgae there
// and the seagrass under them get at most the light of the cell's top, not
// light multiplied on the way down through a negative depth of water.
TEST(Macroalgae, ABedTallerThanItsCellTakesTheLightOfTheCellsTop) {
  Fixture fx({{1}, {1}, {}, {}}, 1);
  auto& m = fx.m;
  Seed(fx);
  m.params.benthic.Hmac[0] = 1.0f;  // 20 m of bed in a cell of 1.5 m
  fx.Sed(0, m.cols.colSeagrass[0]) = 10.0f * fx.sedArea[0];
  fx.Buf(0, peluna::kBufSgPAR) = 300.0f;
  fx.Buf(0, peluna::kBufSgSteps) = 1.0f;
  const auto outcome = testsupport::Capture([&] { fx.Step(); });
  ASSERT_FALSE(outcome.stopped);
  const auto& w = m.benthic.work;
  EXPECT_FLOAT_EQ(w.macLightTop[0], 300.0f);
  EXPECT_TRUE(std::isfinite(w.macLightBot[0]) && w.macLightBot[0] >= 0.0f);
  EXPECT_TRUE(std::isfinite(fx.Sed(0, m.cols.colSeagrass[0])));
  EXPECT_TRUE(std::isfinite(fx.Buf(0, peluna::kBufSgO2)));
}

TEST(Macroalgae, NightStopsProductionNotUptake) {
  Fixture fx({{1}, {}, {}, {}}, 1);
  auto& m = fx.m;
  Seed(fx);
  fx.in.surfaceShortwave = 0.0f;
  const float IP = fx.Sed(0, m.cols.colIPMac[0]);
  b2::MACROALGAE(m, fx.in, fx.out, fx.points);
  EXPECT_EQ(m.benthic.work.macGrowth[0], 0.0f);
  EXPECT_GT(m.benthic.work.macPUptake[0], 0.0f);
  EXPECT_NE(fx.Sed(0, m.cols.colIPMac[0]), IP);
  // A nitrogen ratio above INmax gives a negative uptake: the store loses.
  fx.Sed(0, m.cols.colINMac[0]) = 0.05f * fx.Sed(0, m.cols.colMacro[0]);
  m.params.nutrient.INmax[8] = 0.04f;
  b2::GENERICMACROALGA(m, fx.in, 0, 0, 1);
  EXPECT_LT(m.benthic.work.macNUptake[0], 0.0f);
}

TEST(Macroalgae, CladophoraBedAndFullSloughIntoTheWater) {
  Fixture fx({{1, 4}, {}, {}, {}}, 1);
  auto& m = fx.m;
  Seed(fx);
  m.sw.simSloughed = true;
  b2::CONFIGURE2DBIOLOGY(m);
  // The mat of the last list position has run down: it sloughs wholly.
  m.benthic.cladWork2D[1 * 1 + 0] = -0.5f;
  const int M = m.cols.colMacro[1], IN = m.cols.colINMac[1];
  const auto outcome = testsupport::Capture([&] { b2::MACROALGAE(m, fx.in, fx.out, fx.points); });
  EXPECT_FALSE(outcome.stopped);
  const auto& w = m.benthic.work;
  const double A = fx.sedArea[0];
  // Height of the Cladophora bed alone, extinction of the water and both groups.
  EXPECT_NEAR(w.macBedHeight[0], 0.01467 * std::pow(4.0 * 20.0, 0.425), 1e-5);
  EXPECT_NEAR(w.macBedExt[0], 0.4 + 0.02 * 20.0 + 7.83 * std::pow(80.0, 0.25), 1e-4);
  EXPECT_FLOAT_EQ(w.macSlough[0], 0.99f);
  EXPECT_EQ(m.benthic.cladWork2D[1], 0.0f);
  // What leaves the mat enters the bottom cell over its layer area: nothing
  // is lost in the move.
  const double V = static_cast<double>(fx.layerArea[0]) * fx.DZ[0];
  const double left = fx.Sed(0, M);
  EXPECT_NEAR(m.WQ3D.a3d(0, kSLOUGH) * V, left / 0.01 * 0.99, 1e-3 * left / 0.01);
  EXPECT_NEAR(m.WQ3D.a3d(0, kINSLH) * V / 0.99 * 0.01, fx.Sed(0, IN), 1e-3 * fx.Sed(0, IN));
  // The Cladophora store was held at 0.9 INmax of the biomass before the slough.
  EXPECT_NEAR(fx.Sed(0, IN), 0.01 * 0.9 * 0.06 * 20.0 * A, 1e-4 * A);
}

TEST(Cladophora, NightRespirationAndFirstMeans) {
  Fixture fx({{4}, {}, {}, {}}, 1);
  auto& m = fx.m;
  Seed(fx);
  b2::CONFIGURE2DBIOLOGY(m);
  fx.in.surfaceShortwave = 10.0f;  // exactly 10 counts as night
  fx.T[0] = 16.0f;
  m.WQ3F.buf(0, peluna::Columns::FirstStepBufSlot(0) + 3) = 0.2f;
  const auto outcome = testsupport::Capture([&] { b2::MACROALGAE(m, fx.in, fx.out, fx.points); });
  const auto& b = m.benthic;
  EXPECT_FLOAT_EQ(b.cladWorkB[0], 16.0f);  // the first call takes the step's values
  EXPECT_FLOAT_EQ(b.cladWorkC[0], 0.2f);
  EXPECT_EQ(b.cladWorkA[0], 0.0f);  // the light mean moves by day only
  EXPECT_FLOAT_EQ(b.work.macResp[0], 0.151f * (0.1f + 0.0025f * 16.0f));
  EXPECT_EQ(b.work.macGrowth[0], 0.0f);
  EXPECT_EQ(b.work.macRespFac[0], 1.0f);
  const auto lines = testsupport::Lines(outcome.out);
  ASSERT_EQ(lines.size(), 10u);
  const char* labels[] = {"M   ", "IP  ", "PROD", "RBAS", "IP/M", "P_UP", "IP  ", "pfMB", "SLTG", "hf :"};
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(lines[i].substr(1, 4), labels[i]) << i;
}

// The phytoplankton step takes the clams' pressure off its groups: the
// biomass change differs by the clams' specific rate times the biomass.
TEST(Filtration, PhytoplanktonLosesWhatTheClamsFilter) {
  auto run = [](bool clams) {
    phytotest::Fixture fx;
    auto& m = fx.m;
    if (clams) {
      const int na = m.cols.na3d;
      m.config.aclm = {1};
      m.config.nclm = 1;
      m.cols.colClam = {na + 1};
      m.cols.colNClam = {na + 2};
      m.cols.sedColumn.push_back(na + 1);
      m.cols.sedColumn.push_back(na + 2);
      m.WQ3D.sed.Allocate(1, na + 2);
      m.WQ3F.sed.Allocate(1, na + 2);
      m.WQ3D.sed(0, na + 1) = 2.0e4f;  // 2 per m2 of the 1e4 m2 bed
      m.params.benthic.IZ[8] = 0.5f;
      m.params.benthic.KIZ[8] = 1.0f;
      m.params.benthic.BSmin = 15.0f;  // brackish water: the clams feed
      m.params.benthic.BSmax = 35.0f;
      fx.S[0] = 20.0f;
      b2::SETUP2DBIOLOGY(m);
    }
    fx.Step();
    return fx.Rate(0, phytotest::kFirstGroup);
  };
  const float without = run(false), with = run(true);
  const float x = (20.0f - 5.0f) / 22.0f;
  const float fTc = 1.0544662f * (2.0f * x - x * x);
  const float F = 10.0f * 40.0f / 1000.0f;  // no POC in the cell
  const float Rg = 0.5f * fTc * 2.0f / (1.0f + F) / 1.0f;
  EXPECT_NEAR(without - with, Rg * (3600.0f / 86400.0f) * 10.0f, 1e-5f);
}

}  // namespace
