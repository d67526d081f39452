// The benthic step on the small lake: mass of phosphorus and nitrogen in a
// closed box, the order of the groups and what the step clears.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "benthic_fixture.hpp"
#include "support/testsupport.hpp"

namespace {

using namespace benthictest;
namespace b2 = peluna_2dbiology;

// The nutrient step's share of the exchange: what the macroalgae left in the
// buffer (amounts per point: phosphate over the step, nitrogen per day)
// reaches the bottom cell over its volume, the layer area under the lake
// model times the thickness.
void ApplyBuffers(Fixture& fx) {
  const float dt = fx.m.run.DTday;
  for (int p = 0; p < fx.n; ++p) {
    const int q = fx.sed2bot[static_cast<std::size_t>(p)];
    const double V = static_cast<double>(fx.layerArea[static_cast<std::size_t>(q)]) * fx.DZ[static_cast<std::size_t>(q)];
    fx.m.WQ3D.a3d(q, kPO4) += static_cast<float>(fx.Buf(p, peluna::kBufMacPO4) / V);
    fx.m.WQ3D.a3d(q, kNO3) += static_cast<float>(dt * fx.Buf(p, peluna::kBufMacNO3) / V);
    fx.m.WQ3D.a3d(q, kNH4) += static_cast<float>(dt * fx.Buf(p, peluna::kBufMacNH4) / V);
  }
}

// The algae the clams eat: 40 mg C, 1 mg P and 7 mg N per mg Chla; the
// water holds them in ug Chla/L.
constexpr double kYcc = 40.0, kAlgaeP = 1.0, kAlgaeN = 7.0;

struct Totals {
  double P = 0.0, N = 0.0;
};

// Water column with its algae, sloughed vegetation, macroalgal stores, and
// what the buffer still holds for the water. The clams hold no nitrogen or
// phosphorus of their own: they hand the algae's back to the water.
Totals Sum(Fixture& fx) {
  Totals t;
  const float dt = fx.m.run.DTday;
  const auto& cols = fx.m.cols;
  for (int q = 0; q < fx.n; ++q) {
    const double V = static_cast<double>(fx.layerArea[static_cast<std::size_t>(q)]) * fx.DZ[static_cast<std::size_t>(q)];
    const double algae = fx.m.WQ3D.a3d(q, kPHY) / 1000.0;  // mg Chla/L
    t.P += V * (fx.m.WQ3D.a3d(q, kPO4) + fx.m.WQ3D.a3d(q, kIPSLH) + kAlgaeP * algae);
    t.N += V * (fx.m.WQ3D.a3d(q, kNH4) + fx.m.WQ3D.a3d(q, kNO3) + fx.m.WQ3D.a3d(q, kINSLH) + kAlgaeN * algae);
  }
  for (int p = 0; p < fx.n; ++p) {
    for (std::size_t j = 0; j < cols.colMacro.size(); ++j) {
      t.P += fx.Sed(p, cols.colIPMac[j]);
      t.N += fx.Sed(p, cols.colINMac[j]);
    }
    t.P += fx.Buf(p, peluna::kBufMacPO4);
    t.N += dt * (static_cast<double>(fx.Buf(p, peluna::kBufMacNO3)) + fx.Buf(p, peluna::kBufMacNH4));
  }
  return t;
}

double ClamCarbon(Fixture& fx) {
  double c = 0.0;
  for (int p = 0; p < fx.n; ++p) c += fx.Sed(p, fx.m.cols.colClam[0]);
  return c;
}

// Every group on every bottom point, Cladophora aside (its nitrogen store is
// held at a fixed share of its quota, whatever it took up, so it keeps no
// balance); day and night alternate.
// Phosphorus and nitrogen move between the water, the algae, the stores and
// the buffer; the clams feed on the algae under the brackish cells 1 and 2,
// not in the fresh cell 0, and hand their nitrogen and phosphorus back to
// the water through the step record. The bivalves do not filter in this box.
TEST(BenthicStep, ClosedBoxKeepsPhosphorusAndNitrogen) {
  Fixture fx({{1, 3}, {1}, {1, 2, 3}, {1}});
  auto& m = fx.m;
  const auto& cols = m.cols;
  // No crustacean preference for the macroalgae: their grazing would take
  // nutrients out of the box with the biomass.
  m.params.benthic.Pcm.fill(0.0f);
  m.params.benthic.IZ[5] = 0.0f;
  m.params.benthic.kb[8] = m.params.benthic.km[8] = m.params.benthic.ke[8] = 0.0f;
  m.cols.colPhyto = {kPHY};
  m.config.aphy = {1};
  m.params.biocon.Ycc[0] = static_cast<float>(kYcc);
  m.params.phyto.IPcon[0] = static_cast<float>(kAlgaeP);
  m.params.phyto.INcon[0] = static_cast<float>(kAlgaeN);
  fx.S = {10.0f, 20.0f, 20.0f};
  fx.in.salinity = fx.S;
  for (int p = 0; p < fx.n; ++p) {
    const float A = fx.sedArea[static_cast<std::size_t>(p)];
    for (std::size_t j = 0; j < cols.colMacro.size(); ++j) {
      fx.Sed(p, cols.colMacro[j]) = 20.0f * A;
      fx.Sed(p, cols.colINMac[j]) = 0.03f * 20.0f * A;
      fx.Sed(p, cols.colIPMac[j]) = 0.004f * 20.0f * A;
    }
    fx.Sed(p, cols.colSeagrass[0]) = 5.0f * A;
    for (int col : cols.colInvert) fx.Sed(p, col) = 2.0f * A;
    fx.Sed(p, cols.colClam[0]) = 3.0f * A;
    fx.Sed(p, cols.colNClam[0]) = 100.0f * A;
    fx.Sed(p, kPOCL) = 1.0f * A;
    // The algae are the clams' only food.
    fx.Set(p, kPOCL, 0.0f);
    fx.Set(p, kPHY, 20.0f);
  }
  b2::CONFIGURE2DBIOLOGY(m);
  const double clams = ClamCarbon(fx);
  const Totals start = Sum(fx);
  const float dt = m.run.DTday;
  std::vector<float> bivalves(static_cast<std::size_t>(fx.n)), filt(static_cast<std::size_t>(fx.n));
  for (int step = 1; step <= 100; ++step) {
    fx.in.surfaceShortwave = (step / 12) % 2 == 0 ? 400.0f : 0.0f;
    m.WQ3F.a3d.Clear();
    m.WQ3F.sed.Clear();
    b2::BIVALVEGRAZING(m, fx.in, bivalves, fx.cells);
    b2::CLAMGRAZING(m, fx.in, filt, fx.cells);
    // The phytoplankton step's share: the algae lose the filtered fraction;
    // the nutrient step's: the excreted nutrients of the step record.
    for (int q = 0; q < fx.n; ++q) {
      const auto i = static_cast<std::size_t>(q);
      m.WQ3D.a3d(q, kPHY) *= 1.0f - dt * (bivalves[i] + filt[i]);
      m.WQ3D.a3d(q, kPO4) += dt * m.WQ3F.a3d(q, kPO4);
      m.WQ3D.a3d(q, kNH4) += dt * m.WQ3F.a3d(q, kNH4);
    }
    for (int p = 0; p < fx.n; ++p) {
      fx.Buf(p, peluna::kBufSgPAR) += 150.0f;
      fx.Buf(p, peluna::kBufSgSteps) += 1.0f;
    }
    ApplyBuffers(fx);
    testsupport::Capture([&] { fx.Step(); });
  }
  const Totals end = Sum(fx);
  EXPECT_NEAR(end.P, start.P, 1e-5 * start.P);
  EXPECT_NEAR(end.N, start.N, 1e-5 * start.N);
  // The box was not idle: the stores and the water exchanged, and the clams
  // ate where the water suits them.
  EXPECT_GT(std::fabs(fx.m.WQ3D.a3d(0, kPO4) - 0.05f), 1e-4f);
  EXPECT_GT(std::fabs(fx.m.WQ3D.a3d(0, kNH4) + fx.m.WQ3D.a3d(0, kNO3) - 0.7f), 1e-4f);
  EXPECT_EQ(fx.m.WQ3D.a3d(0, kPHY), 20.0f);
  EXPECT_LT(fx.m.WQ3D.a3d(1, kPHY), 19.0f);
  EXPECT_GT(ClamCarbon(fx) - clams, 0.01 * clams);
}

TEST(BenthicStep, RunsTheGroupsAndClearsOneStepOfFishConsumption) {
  Fixture fx({{1}, {1}, {2}, {}});
  auto& m = fx.m;
  for (int p = 0; p < fx.n; ++p) {
    fx.Sed(p, m.cols.colMacro[0]) = 10.0f;
    fx.Sed(p, m.cols.colSeagrass[0]) = 10.0f;
    fx.Sed(p, m.cols.colInvert[0]) = 10.0f;
    for (int col : m.cols.benthicBufCol) fx.Buf(p, col) = 1.0f;
  }
  m.config.pmode = true;
  fx.in.isPrintStep = true;
  const auto outcome = testsupport::Capture([&] { fx.Step(); });
  EXPECT_EQ(testsupport::Lines(outcome.out).front(), "  2D variables");
  for (int p = 0; p < fx.n; ++p) {
    for (int col : m.cols.benthicBufCol) EXPECT_EQ(fx.Buf(p, col), 0.0f);
    // Without fish the macroalgae ignore their column; seagrass and
    // polychaetes lose one step of it.
    EXPECT_LT(fx.Sed(p, m.cols.colSeagrass[0]), 10.0f);
  }
}

// Only clams: no fish-consumption column exists; the step still runs.
TEST(BenthicStep, OnlyClamsHaveNoFishColumns) {
  Fixture fx({{}, {}, {}, {1}});
  EXPECT_TRUE(fx.m.cols.benthicBufCol.empty());
  for (int p = 0; p < fx.n; ++p) fx.Sed(p, fx.m.cols.colClam[0]) = 5.0f;
  const auto outcome = testsupport::Capture([&] { fx.Step(); });
  EXPECT_FALSE(outcome.stopped);
  EXPECT_LT(fx.Sed(0, fx.m.cols.colClam[0]), 5.0f);
}

}  // namespace

namespace {

using namespace benthictest;

// On print steps each group writes one record to its own file; on other
// steps none, while the state moves on.
TEST(BenthicStep, RowsOnPrintStepsOnly) {
  Fixture fx({{1, 4}, {1}, {1, 2, 3}, {1}});
  auto& m = fx.m;
  for (int p = 0; p < fx.n; ++p) {
    for (int col : m.cols.colMacro) fx.Sed(p, col) = 20.0f * fx.sedArea[static_cast<std::size_t>(p)];
    for (int col : m.cols.colInvert) fx.Sed(p, col) = 1.0f;
    fx.Sed(p, m.cols.colSeagrass[0]) = 1.0f;
    fx.Sed(p, m.cols.colClam[0]) = 1.0f;
  }
  peluna_2dbiology::CONFIGURE2DBIOLOGY(m);
  std::ostringstream macro, sea, biv, poly, crust, clam;
  fx.out.macroalgae = &macro;
  fx.out.seagrass = &sea;
  fx.out.invertebrate = {&biv, &poly, &crust};
  fx.out.clam[0] = &clam;
  testsupport::Capture([&] { fx.Step(); });
  for (auto* s : {&macro, &sea, &biv, &poly, &crust, &clam}) EXPECT_TRUE(s->str().empty());
  const float before = fx.Sed(0, m.cols.colClam[0]);
  fx.in.isPrintStep = true;
  testsupport::Capture([&] { fx.Step(); });
  EXPECT_NE(fx.Sed(0, m.cols.colClam[0]), before);
  // ms selects the first position; the Cladophora row of position 2 is not
  // written. A row holds the model time and 17 values (21 for Cladophora).
  EXPECT_EQ(macro.str().size(), 13u + 17u * 11u + 1u);
  EXPECT_EQ(sea.str().size(), 8u * 11u + 1u);
  for (auto* s : {&biv, &poly, &crust}) EXPECT_EQ(s->str().size(), 13u + 8u * 11u + 1u);
  EXPECT_EQ(clam.str().size(), 13u + 20u * 11u + 1u);
  m.config.ms = 2;
  macro.str("");
  testsupport::Capture([&] { fx.Step(); });
  EXPECT_EQ(macro.str().size(), 13u + 21u * 11u + 1u);
}

}  // namespace
