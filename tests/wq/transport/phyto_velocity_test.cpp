// Phytoplankton velocities by velocity model, and the search of the depth at
// which a field peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "settling_lake.hpp"

namespace {

using settlingtest::Lake;

constexpr float kDT = 3600.0f;

struct PhytoCase {
  Lake lake = settlingtest::MakeLake({0.0f, 1.0f, 1.0f, 2.0f}, {0.0f, 100.0f, 80.0f, 50.0f});
  std::vector<int> cells = lake.WetCells();  // tops at 0, 1 and 2 m
  std::vector<float> DN = std::vector<float>(4, 0.0f);
  std::vector<float> IN = std::vector<float>(4, 0.0f), NH4 = std::vector<float>(4, 0.0f),
                     NO3 = std::vector<float>(4, 0.0f);
  peluna_params::Parameters p;
  peluna_settling::PhytoSwitches sw;

  PhytoCase() { p.phyto.pw20 = 998.2f; }

  std::vector<float> Velocity(int model, const std::vector<float>& B) {
    p.phyto.phvel[0] = model;
    peluna_settling::PhytoColumns cols;
    cols.DN = peluna::StridedView(DN.data(), 1, DN.size());
    cols.IN = IN;
    cols.NH4 = NH4;
    cols.NO3 = NO3;
    std::vector<float> w(cells.size());
    peluna_settling::PHYTOSETTLINGVEL(w, 0, B, cols, cells, p, sw, lake.Grid(kDT), lake.state);
    return w;
  }
};

TEST(PhytoVelocity, VariableDensityInTheDarkFallsToItsMinimum) {
  PhytoCase c;
  auto& ph = c.p.phyto;
  ph.c1[0] = 0.1f;
  ph.c3[0] = 0.01f;  // kg/m3/min: 0.6 per hour
  ph.IKm[0] = 100.0f;
  ph.min_pd[0] = 990.0f;
  ph.max_pd[0] = 1100.0f;
  ph.dia[0] = 1.0e-5f;
  const std::vector<float> B = {2.0f, 2.0f, 0.0f};
  c.DN = {0.0f, 2.0f * 1000.0f, 2.0f * 990.3f, 5.0f};
  c.sw.printStep = true;
  c.Velocity(0, B);
  EXPECT_FLOAT_EQ(c.DN[1], 2.0f * (1000.0f - 0.6f));
  EXPECT_FLOAT_EQ(c.DN[2], 2.0f * 990.0f);  // held at the minimum
  EXPECT_EQ(c.DN[3], 0.0f);                  // no biomass: nothing stored
  EXPECT_FLOAT_EQ(c.lake.state.phytoDensTS[0], 999.4f);
}

TEST(PhytoVelocity, ConstantVelocityReachesTheBedOfTheDeepestCell) {
  PhytoCase c;
  c.p.phyto.ws[0] = -1.0e-3f;  // 3.6 m in the step
  const auto w = c.Velocity(1, {1.0f, 1.0f, 1.0f});
  // Room: the deepest top (2 m) plus the cell's own thickness, less its top;
  // the deepest cell leaves by its whole thickness, whatever the switch.
  EXPECT_FLOAT_EQ(w[0], -3.0f / kDT);
  EXPECT_FLOAT_EQ(w[1], -2.0f / kDT);
  EXPECT_FLOAT_EQ(w[2], -2.0f / kDT);
  // Rising as fast, each reaches the surface and no farther.
  c.p.phyto.ws[0] = 1.0e-3f;
  const auto up = c.Velocity(1, {1.0f, 1.0f, 1.0f});
  EXPECT_EQ(up[0], 0.0f);
  EXPECT_FLOAT_EQ(up[1], 1.0f / kDT);
  EXPECT_FLOAT_EQ(up[2], 2.0f / kDT);
}

// The velocity for 20 degC down a column of twenty wet cells below a dry
// row, eight cells at a time where the processor can: each is, bit for bit,
// ws mu(20)/mu(T) rho/rho(20) of its own cell, cut at the surface and at the
// room below the deepest top; fast and slow, sinking and rising, in water of
// several temperatures and one cell of no known density.
TEST(PhytoVelocity, ConstantVelocityCellByCellDownALongColumn) {
  PhytoCase c;
  std::vector<float> dz{0.0f}, areas{0.0f};
  for (int k = 0; k < 20; ++k) {
    dz.push_back(0.4f + 0.15f * static_cast<float>(k % 5));
    areas.push_back(300.0f - 12.0f * static_cast<float>(k));
  }
  c.lake = settlingtest::MakeLake(dz, areas);
  for (std::size_t k = 1; k < dz.size(); ++k) {
    c.lake.temp[k] = 24.0f - 1.1f * static_cast<float>(k);
    c.lake.density[k] = 997.5f + 0.13f * static_cast<float>(k);
  }
  c.lake.density[10] = std::nanf("");
  c.cells = c.lake.WetCells();
  ASSERT_EQ(c.cells.size(), 20u);
  const float Z = c.lake.LZ[20];
  for (float ws : {-1.0e-3f, -2.0e-6f, 1.0e-3f, 3.0e-5f}) {
    c.p.phyto.ws[0] = ws;
    const auto w = c.Velocity(1, std::vector<float>(20, 1.0f));
    const auto& mu = c.lake.state.work.mu;
    const auto& mu20 = c.lake.state.work.mu20;
    for (std::size_t i = 0; i < w.size(); ++i) {
      const auto j = static_cast<std::size_t>(c.cells[i]);
      float expected = ws * mu20[i] / mu[i] * c.lake.density[j] / c.p.phyto.pw20;
      if (expected > 0.0f && c.lake.LZ[j] < expected * kDT) expected = c.lake.LZ[j] / kDT;
      const float down = Z + c.lake.DZ[j] - c.lake.LZ[j];
      if (expected < 0.0f && down < -expected * kDT) expected = -down / kDT;
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(w[i])) << ws << " cell " << j;
      } else {
        EXPECT_EQ(w[i], expected) << ws << " cell " << j;
      }
    }
  }
}

TEST(PhytoVelocity, MotileCellsInTheDarkFollowNitrogenAlone) {
  PhytoCase c;
  c.p.phyto.c4[0] = 1.0f;
  c.p.phyto.c5[0] = 0.5f;  // m/h
  c.p.biocon.IK[0] = 50.0f;
  c.p.nutrient.INmin[0] = 0.02f;
  c.p.nutrient.INmax[0] = 0.1f;
  c.sw.chlaDivisor = 1000.0f;
  c.sw.motilSed = false;
  // Quota at its minimum in the top cell (N = 1), nitrogen peaking at the
  // bottom: the cells swim down at c5; no biomass, no urge.
  c.IN = {0.0f, 0.02f * 0.005f, 0.0f, 0.0f};
  c.NO3 = {0.0f, 0.1f, 0.2f, 0.5f};
  const auto w = c.Velocity(2, {5.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(w[0], -0.5f / 3600.0f);
  EXPECT_EQ(w[1], 0.0f);
  EXPECT_EQ(w[2], 0.0f);
}

TEST(PhytoVelocity, MotileCellsRiseTowardTheLight) {
  PhytoCase c;
  c.p.phyto.c4[0] = 1.0f;
  c.p.biocon.Ist[0] = 100.0f;
  c.lake.par = {0.0f, 400.0f, 100.0f, 10.0f};  // photoinhibited at the surface, optimum in the middle
  c.sw.printStep = true;
  const auto w = c.Velocity(3, {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(w[1], 0.0f);                 // at the optimum
  EXPECT_LT(w[0], 0.0f);                 // above it: down
  EXPECT_GT(w[2], 0.0f);                 // below it: up
  EXPECT_FLOAT_EQ(c.lake.state.phytoLightLayerTS[0], 1.0f);  // the top of the optimum cell
}

// On the NAVRO grid a column ends in a ghost cell whose top is the sediment
// surface: the room below a cell reaches it from the cell's own top when the
// sediment is open, from the top of the cell below when it is closed.
TEST(PhytoVelocity, NavroRoomEndsAtTheSedimentSurface) {
  PhytoCase c;
  auto& l = c.lake;
  l.DZ.push_back(0.0f);
  l.LZ.push_back(4.0f);
  l.area.push_back(0.0f);
  for (auto* v : {&l.temp, &l.density, &l.par}) v->push_back(v->back());
  l.KM1 = {1, 2, 3, 4, 4};
  l.KP1 = {0, 1, 1, 2, 3};
  l.CELL2COL.assign(5, 0);
  l.BOT2SED.assign(5, 0);
  l.botCell = {3};
  l.surfCell = {1};
  std::vector<int> ghost = {4};
  c.DN.assign(5, 0.0f);
  c.IN = {0.0f, 0.02f * 0.005f, 0.0f, 0.0f, 0.0f};
  c.NO3 = {0.0f, 0.1f, 0.2f, 0.5f, 0.0f};
  c.NH4.assign(5, 0.0f);
  auto velocity = [&](int model, const std::vector<float>& B) {
    c.p.phyto.phvel[0] = model;
    peluna_settling::PhytoColumns cols;
    cols.DN = peluna::StridedView(c.DN.data(), 1, c.DN.size());
    cols.IN = c.IN;
    cols.NH4 = c.NH4;
    cols.NO3 = c.NO3;
    auto grid = l.Grid(kDT);
    grid.DriverID = 1;
    grid.ghostCell = ghost;
    std::vector<float> w(c.cells.size());
    peluna_settling::PHYTOSETTLINGVEL(w, 0, B, cols, c.cells, c.p, c.sw, grid, l.state);
    return w;
  };
  c.p.phyto.ws[0] = -1.0e-3f;  // 3.6 m in the step
  auto w = velocity(1, {1.0f, 1.0f, 1.0f});
  EXPECT_FLOAT_EQ(w[0], -1.0e-3f);
  EXPECT_FLOAT_EQ(w[1], -3.0f / kDT);
  EXPECT_FLOAT_EQ(w[2], -2.0f / kDT);

  // Swimming down for nitrogen at 10 m/h with the sediment closed.
  c.p.phyto.c4[0] = 1.0f;
  c.p.phyto.c5[0] = 10.0f;
  c.p.biocon.IK[0] = 50.0f;
  c.p.nutrient.INmin[0] = 0.02f;
  c.p.nutrient.INmax[0] = 0.1f;
  c.sw.motilSed = false;
  w = velocity(2, {5.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(w[0], -3.0f / kDT);
}

TEST(GetMaxLayer, TiesKeepTheUpperCellAndNoPeakGivesTheSurface) {
  Lake lake = settlingtest::MakeLake({0.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 10.0f, 10.0f, 10.0f});
  const std::vector<int> cells = lake.WetCells();
  std::vector<int> K(3);
  peluna_settling::GETMAXLAYER(K, std::vector<float>{0.0f, 0.2f, 0.7f, 0.7f}, cells, lake.Grid(kDT), lake.state);
  EXPECT_EQ(K, (std::vector<int>{2, 2, 2}));
  peluna_settling::GETMAXLAYER(K, std::vector<float>(4, 0.0f), cells, lake.Grid(kDT), lake.state);
  EXPECT_EQ(K, (std::vector<int>{1, 1, 1}));
}

}  // namespace
