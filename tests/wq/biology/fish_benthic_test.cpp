// Fish feeding on the benthic groups under the bottom cells: the benthos
// loses what the fish take, the macroalgal nitrogen and phosphorus with it,
// so a closed box of water, fish and benthos keeps its mass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "benthic_fixture.hpp"
#include "fish_fixture.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace {

namespace pb = peluna_3dbiology;
namespace b2 = peluna_2dbiology;
using namespace phytotest;

// Three layers of 1.5 m laid out as the lake model lays them: each cell the
// bottom cell of its own sediment point, whose bed is smaller than the
// layer. Or, with `column`, the three cells stacked over one point of
// 500 m2 as another driver lays a water column. One fish group (number 2)
// and the benthic groups of the test, no plankton; the benthic constants of
// the benthic tests' lake. The benthos neither grows, respires, takes up
// nutrients nor feeds, so it changes only by what the fish eat; the fish lay
// no pellets.
struct BenthicBox : fishtest::FishFixture {
  std::vector<int> points{0, 1, 2};
  peluna::BenthicOutputs out;

  BenthicBox(std::vector<int> amac, std::vector<int> asea, std::vector<int> ainv, bool column = false)
      : FishFixture({2}, {}, {}, 3) {
    if (column) points = {0};
    const int npoints = static_cast<int>(points.size());
    auto& c = m.config;
    auto& cols = m.cols;
    c.amac = amac;
    c.asea = asea;
    c.ainv = ainv;
    c.nmac = static_cast<int>(amac.size());
    c.nsea = static_cast<int>(asea.size());
    c.ninv = static_cast<int>(ainv.size());
    c.ms = c.ss = 1;
    int next = cols.na3d + 1;
    for (std::size_t j = 0; j < amac.size(); ++j) cols.colMacro.push_back(next++);
    for (std::size_t j = 0; j < amac.size(); ++j) cols.colINMac.push_back(next++);
    for (std::size_t j = 0; j < amac.size(); ++j) cols.colIPMac.push_back(next++);
    for (std::size_t j = 0; j < asea.size(); ++j) cols.colSeagrass.push_back(next++);
    for (std::size_t j = 0; j < ainv.size(); ++j) cols.colInvert.push_back(next++);
    cols.na2d = next - 1 - cols.na3d;
    cols.sedColumn.resize(static_cast<std::size_t>(next - 1));
    for (int k = 0; k < next - 1; ++k) cols.sedColumn[static_cast<std::size_t>(k)] = k + 1;
    const int groups = c.nmac + c.nsea + c.ninv;
    cols.nbufcols = groups + peluna::kNumFixedBufSlots;
    for (int k = 0; k < groups; ++k) cols.benthicBufCol.push_back(peluna::kNumFixedBufSlots + k + 1);
    const int nf = static_cast<int>(cols.colFish.size());
    m.WQ3D.sed.Allocate(npoints, next - 1);
    m.WQ3F.sed.Allocate(npoints, next - 1);
    m.WQ3D.buf.Allocate(npoints, cols.nbufcols);
    m.WQ3F.buf.Allocate(npoints, nf + 4);
    m.grid.ngrids = ncells;
    m.grid.sgrids = npoints;
    m.sediment.SubstrateType.assign(points.size(), 0);

    sed2bot = column ? std::vector<int>{ncells - 1} : points;
    sedArea = column ? std::vector<float>{500.0f} : std::vector<float>{500.0f, 600.0f, 700.0f};
    if (column) m.run.DriverID = peluna::kDriverPONTA;
    for (int k = 0; k < ncells; ++k) {
      const auto i = static_cast<std::size_t>(k);
      bot2sed[i] = column ? 0 : k;
      DZ[i] = 1.5f;
      area[i] = 2000.0f * static_cast<float>(k + 1);
    }
    in.sed2bot = sed2bot;
    in.sedArea = sedArea;
    m.grid.DWQ.DZ = DZ;
    m.grid.DWQ.AREA = area;

    auto& p = m.params;
    benthictest::Fixture::SetParams(p);
    for (std::size_t s = 0; s < 12; ++s) p.benthic.Vmax[s] = p.benthic.kb[s] = p.benthic.IZ[s] = 0.0f;
    for (std::size_t s = 8; s < 12; ++s) p.biocon.UNmax[s] = p.biocon.UPmax[s] = 0.0f;
    p.fish.PfAUX[1] = 0.0f;
    p.fish.PfPOC(0, 1) = 0.2f;
    pb::SETUP_FISH(m);
    b2::SETUP2DBIOLOGY(m);
  }

  double& Sed(int point, int column) { return m.WQ3D.sed(point, column); }
  // Volume of cell k [m3].
  double Volume(int k) const { return double(area[static_cast<std::size_t>(k)]) * DZ[static_cast<std::size_t>(k)]; }
  // The fish group's grazing factor [1/day per mg C/L of food] in a cell at
  // 20 degC with its start biomass, when every prey it eats has preference
  // 1 and `food` is their excess over the thresholds (A = W = food).
  float Factor(float food) const {
    const auto& f = m.params.fish;
    const float fT = peluna_utilities::FTN(m.params.temperature, peluna_params::kTempSlotFish + 1, 20.0f);
    return f.kiF[1] * 0.5f * fT / (f.KjF[1] + food);
  }

  // The water-column biology, its changes applied, then the benthic step.
  void Step() {
    BiologyStep();
    b2::DO2DBIOLOGY(m, in, out, points, 1);
  }

  struct Totals {
    double C = 0, N = 0, P = 0;
  };
  // Amounts in the box, in double: water and fish by cell volume, the
  // benthic biomass and stores as amounts per point.
  Totals Amounts() const {
    Totals t;
    const auto& f = m.params.fish;
    for (int k = 0; k < ncells; ++k) {
      const double V = Volume(k);
      const double fish = At(k, Fish(0));
      t.C += V * (double(At(k, kDIC)) + At(k, kDOC) + At(k, kPOC) + fish);
      t.N += V * (double(At(k, kNH4)) + At(k, kNO3) + At(k, kDON) + At(k, kPON) + fish * f.INFcon[1]);
      t.P += V * (double(At(k, kPO4)) + At(k, kDOP) + At(k, kPOP) + fish * f.IPFcon[1]);
    }
    const auto& cols = m.cols;
    for (int p : points) {
      for (int col : cols.colMacro) t.C += m.WQ3D.sed(p, col);
      for (int col : cols.colSeagrass) t.C += m.WQ3D.sed(p, col);
      for (int col : cols.colInvert) t.C += m.WQ3D.sed(p, col);
      for (int col : cols.colINMac) t.N += m.WQ3D.sed(p, col);
      for (int col : cols.colIPMac) t.P += m.WQ3D.sed(p, col);
    }
    return t;
  }
};

// A macroalga and the polychaetes under every layer, eaten by one fish
// group that also eats detritus; the macroalgal stores stay at fixed ratios
// inside their bounds and every density far above the floors. Carbon,
// nitrogen and phosphorus are only moved between the benthos, the fish and
// the water over a hundred steps.
TEST(FishOnBenthos, ClosedBoxKeepsCarbonNitrogenAndPhosphorus) {
  BenthicBox box({1}, {}, {2});
  auto& m = box.m;
  const auto& cols = m.cols;
  m.params.fish.PfMAC(0, 1) = 1.0f;
  m.params.fish.PfINV(1, 1) = 0.5f;
  for (int p : box.points) {
    const float A = box.sedArea[static_cast<std::size_t>(p)];
    box.Sed(p, cols.colMacro[0]) = 20.0f * A;
    box.Sed(p, cols.colINMac[0]) = 0.03f * 20.0f * A;
    box.Sed(p, cols.colIPMac[0]) = 0.004f * 20.0f * A;
    box.Sed(p, cols.colInvert[0]) = 8.0f * A;
  }
  b2::CONFIGURE2DBIOLOGY(m);
  const auto start = box.Amounts();
  const float M0 = box.Sed(2, cols.colMacro[0]), I0 = box.Sed(2, cols.colInvert[0]);
  for (int step = 0; step < 100; ++step) box.Step();
  const auto end = box.Amounts();
  EXPECT_NEAR(end.C, start.C, 1e-5 * start.C);
  EXPECT_NEAR(end.N, start.N, 1e-5 * start.N);
  EXPECT_NEAR(end.P, start.P, 1e-5 * start.P);
  // The fish did eat: both groups lost a good part of their biomass, the
  // fish grew on it, and the macroalgae kept their store ratio.
  EXPECT_LT(box.Sed(2, cols.colMacro[0]), 0.9f * M0);
  EXPECT_LT(box.Sed(2, cols.colInvert[0]), 0.95f * I0);
  EXPECT_GT(box.At(2, box.Fish(0)), 0.5f);
  EXPECT_NEAR(box.Sed(2, cols.colINMac[0]) / box.Sed(2, cols.colMacro[0]), 0.03f, 1e-5f);
}

// One step with a macroalga, the seagrass and the grazers on beds of
// different density, one of them at the threshold. The fish of a bottom
// cell take f x pref x (density - 0.01) per day as a concentration of the
// cell, f = kiF F fT / (KjF + A) when every preference is 1 (A = W = the
// available food); each benthic group loses that over the step times the
// cell's volume, and the macroalga its stores with it at their ratio.
TEST(FishOnBenthos, EachBedLosesWhatTheFishOfItsCellEat) {
  BenthicBox box({3}, {1}, {3});
  auto& m = box.m;
  const auto& cols = m.cols;
  auto& f = m.params.fish;
  f.PfPOC(0, 1) = 0.0f;
  f.PfMAC(2, 1) = f.PfSEA[1] = f.PfINV(2, 1) = 1.0f;
  // Areal densities of macroalgae, seagrass and grazers at each point.
  const float density[3][3] = {{4.0f, 2.0f, 1.0f}, {0.01f, 3.0f, 0.5f}, {6.0f, 0.01f, 2.0f}};
  const int col[3] = {cols.colMacro[0], cols.colSeagrass[0], cols.colInvert[0]};
  for (int p : box.points) {
    const float A = box.sedArea[static_cast<std::size_t>(p)];
    for (int g = 0; g < 3; ++g) box.Sed(p, col[g]) = density[p][g] * A;
    box.Sed(p, cols.colINMac[0]) = 0.02f * box.Sed(p, cols.colMacro[0]);
    box.Sed(p, cols.colIPMac[0]) = 0.005f * box.Sed(p, cols.colMacro[0]);
  }
  b2::CONFIGURE2DBIOLOGY(m);
  float before[3][3];
  for (int p : box.points) {
    for (int g = 0; g < 3; ++g) before[p][g] = box.Sed(p, col[g]);
  }
  box.Step();

  const float dt = m.run.DTday;
  for (int p : box.points) {
    float food = 0.0f;
    for (int g = 0; g < 3; ++g) food += std::max(0.0f, density[p][g] - 0.01f);
    const float factor = box.Factor(food);
    for (int g = 0; g < 3; ++g) {
      const double intake = factor * std::max(0.0f, density[p][g] - 0.01f);  // mg C/L/day
      const double lost = double(before[p][g]) - box.Sed(p, col[g]);
      EXPECT_NEAR(lost, intake * box.Volume(p) * dt, 1e-5 * before[p][g] + 1e-3) << "point " << p << " group " << g;
      if (density[p][g] <= 0.01f) {
        EXPECT_EQ(lost, 0.0);
      }
    }
    EXPECT_NEAR(box.Sed(p, cols.colINMac[0]), 0.02f * box.Sed(p, cols.colMacro[0]), 1e-5f * before[p][0] + 1e-6f);
    EXPECT_NEAR(box.Sed(p, cols.colIPMac[0]), 0.005f * box.Sed(p, cols.colMacro[0]), 1e-5f * before[p][0] + 1e-6f);
  }
  // One step's consumption was taken; the benthic step cleared it.
  for (int k : cols.benthicBufCol) EXPECT_EQ(m.WQ3D.buf(0, k), 0.0f);
}

// Cells stacked over one point: only the fish of the bottom cell reach the
// bed, which is charged once, for that cell's intake times its thickness
// and the bed's area; the fish above find no food at all.
TEST(FishOnBenthos, AColumnFeedsOnItsBedThroughTheBottomCellOnly) {
  BenthicBox box({1}, {}, {}, true);
  auto& m = box.m;
  const auto& cols = m.cols;
  m.params.fish.PfPOC(0, 1) = 0.0f;
  m.params.fish.PfMAC(0, 1) = 1.0f;
  const float before = 4.0f * 500.0f;
  box.Sed(0, cols.colMacro[0]) = before;
  box.Sed(0, cols.colINMac[0]) = 0.02f * before;
  box.Sed(0, cols.colIPMac[0]) = 0.005f * before;
  b2::CONFIGURE2DBIOLOGY(m);
  box.Step();
  const double lost = double(before) - box.Sed(0, cols.colMacro[0]);
  const double intake = box.Factor(3.99f) * 3.99;  // mg C/L/day in the bottom cell
  EXPECT_NEAR(lost, intake * 1.5 * 500.0 * m.run.DTday, 1e-5 * before);
  EXPECT_NEAR(box.Sed(0, cols.colINMac[0]), 0.02f * box.Sed(0, cols.colMacro[0]), 1e-5f * before);
  // The upper fish starved (respiration and mortality only); the bottom ones ate.
  EXPECT_LT(box.At(0, box.Fish(0)), 0.5f);
  EXPECT_GT(box.At(2, box.Fish(0)), 0.5f);
}

}  // namespace
