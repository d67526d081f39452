// The jellyfish group and the sloughed vegetation on small synthetic
// columns.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "phyto_fixture.hpp"
#include "wq/biology/peluna_3dbiology_fish.hpp"

namespace {

namespace pb = peluna_3dbiology;
using phytotest::Fixture;

// Adds `count` columns after the fixture's own and returns the first.
int AddColumns(Fixture& fx, int count) {
  auto& c = fx.m.cols;
  const int first = c.na3d + 1;
  const peluna::StateTable old = fx.m.WQ3D.a3d;
  c.na3d += count;
  c.sedColumn.resize(static_cast<std::size_t>(c.na3d));
  for (int k = 0; k < c.na3d; ++k) c.sedColumn[static_cast<std::size_t>(k)] = k + 1;
  fx.m.WQ3D.a3d.Allocate(fx.ncells, c.na3d);
  fx.m.WQ3F.a3d.Allocate(fx.ncells, c.na3d);
  fx.m.WQ3D.sed.Allocate(1, c.na3d);
  fx.m.WQ3F.sed.Allocate(1, c.na3d);
  fx.m.WQ3F.buf.Allocate(1, 4);
  for (int k = 0; k < fx.ncells; ++k) {
    for (int col = 1; col < first; ++col) fx.m.WQ3D.a3d(k, col) = old(k, col);
  }
  return first;
}

// Three cells at 25 degC: salinity 20, salinity at Sop (5), and no
// jellyfish; light falls with depth.
TEST(Jellyfish, RatesAndBiomassByCell) {
  Fixture fx({4}, 3);
  const int col = AddColumns(fx, 1);
  auto& m = fx.m;
  m.cols.colJelly = {col};
  m.config.ajel = {1};
  m.config.jes = 1;
  m.sw.simJellyfish = true;
  m.hw.minbioO = 0.001f;
  auto& jf = m.params.jf;
  jf.Jmax[0] = 0.5f;
  jf.Ycj[0] = 0.1f;
  jf.krj[0] = 0.05f;
  jf.kej[0] = 0.02f;
  jf.KBODj[0] = 1.0f;
  m.params.oxygen.YOJ = 2.0f;
  m.params.temperature.vT[7] = 1.1f;
  m.params.biocon.IK[7] = 100.0f;
  m.params.biocon.Sop[7] = 5.0f;
  m.params.biocon.Bep[7] = 10.0f;
  fx.T = {25.0f, 25.0f, 25.0f};
  fx.S = {20.0f, 5.0f, 20.0f};
  fx.in.temperature = fx.T;
  fx.in.salinity = fx.S;
  for (int k = 0; k < 3; ++k) fx.Set(k, phytotest::kPOC, 1.0f);
  fx.Set(0, col, 2.0f);
  fx.Set(1, col, 2.0f);
  std::ostringstream row;
  m.fish.jelly.file = &row;
  pb::SETUP_FISH(m);
  m.WQ3F.a3d.Clear();
  pb::JELLYFISH(m, fx.in, fx.cells);

  const float dt = m.run.DTday;
  const float fS = 15.0f / (20.0f - 10.0f + 10.0f), fI = 1.0f - std::exp(-500.0f / 100.0f), fBOD = 0.5f;
  const float G = 0.5f * 0.5f * fS * (fBOD + fI), Loss = 0.07f;
  EXPECT_NEAR(fx.Rate(0, col), dt * (G - Loss) * 2.0f, 1e-6f);
  const float O2 = (0.5f * fS * fI - 0.05f) * 2.0f * 0.1f * 2.0f;
  EXPECT_NEAR(fx.Rate(0, phytotest::kDO), O2, 1e-6f);
  EXPECT_NEAR(fx.Rate(0, phytotest::kPOC), -0.5f * fS * fBOD * 0.2f + 0.02f * 0.2f, 1e-6f);
  EXPECT_NEAR(m.phyto.flux.jellyO2Cell, dt * O2, 1e-7f);
  // At Sop: no growth and no uptake, only respiration and release.
  EXPECT_NEAR(fx.Rate(1, col), -dt * Loss * 2.0f, 1e-6f);
  EXPECT_NEAR(fx.Rate(1, phytotest::kDO), -0.05f * 2.0f * 0.1f * 2.0f, 1e-6f);
  EXPECT_NEAR(fx.Rate(1, phytotest::kPOC), 0.02f * 0.2f, 1e-7f);
  // No jellyfish: the minimum biomass.
  EXPECT_EQ(fx.Rate(2, col), 0.001f);
  EXPECT_EQ(row.str().size(), 13u + 10u * 11u + 1u);
}

// Sloughed matter in one cell of 1 m over a sediment point of 1e4 m2.
struct SloughFixture : Fixture {
  int S = 0, N = 0, P = 0;
  SloughFixture() : Fixture({4}, 1) {
    S = AddColumns(*this, 3);
    N = S + 1;
    P = S + 2;
    m.cols.colSLOUGH = S;
    m.cols.colINSLH = N;
    m.cols.colIPSLH = P;
    m.sw.simSloughed = true;
    m.params.cnp.POCmax[1] = 0.5f;
    m.params.bac.KDOB = 1.0f;
    m.params.bac.fanB = 0.2f;
    auto& t = m.params.temperature;
    const auto slot = static_cast<std::size_t>(peluna_params::kTempSlotBacteria);
    t.vT[slot] = 1.0f;
    t.Tsta[slot] = 30.0f;
    t.Topt[slot] = 32.0f;
    t.Tmax[slot] = 40.0f;
    Set(0, S, 2.0f);
    Set(0, N, 0.2f);
    Set(0, P, 0.02f);
    SetStep(86400.0f);
    pb::SETUP_FISH(m);
  }
  void Step(float taub = 0.0f) {
    m.WQ3F.a3d.Clear();
    m.WQ3F.sed.Clear();
    m.WQ3F.buf.Clear();
    m.WQ3F.buf(0, 4) = taub;
    const std::vector<int> points{0};
    pb::SLOUGHEDVEGETATION(m, in, cells, points);
  }
};

// The decay takes k S dt and the inorganic pools gain exactly that; the
// rate is capped at 1 / dt; without oxygen it runs at fanB.
TEST(SloughedVegetation, DecayFeedsTheInorganicPools) {
  struct Case {
    float POCmax, DO, dtDays, k;
  };
  // fDO at 8 mg/L with KDOB 1 and fanB 0.2: (8 + 0.2) / 9.
  const Case cases[] = {
      {0.5f, 8.0f, 1.0f, 0.5f * 8.2f / 9.0f},
      {0.5f, 0.0f, 1.0f, 0.5f * 0.2f},
      {5.0f, 8.0f, 0.5f, 2.0f},  // capped: the step takes it all
  };
  for (const auto& c : cases) {
    SloughFixture fx;
    fx.m.params.cnp.POCmax[1] = c.POCmax;
    fx.Set(0, phytotest::kDO, c.DO);
    fx.SetStep(86400.0f * c.dtDays);
    fx.Step();
    const float lost = c.k * c.dtDays;  // share decayed over the step
    EXPECT_NEAR(fx.Rate(0, fx.S), -2.0f * lost, 1e-5f) << c.POCmax << ' ' << c.DO;
    EXPECT_NEAR(fx.Rate(0, fx.N), -0.2f * lost, 1e-6f);
    EXPECT_NEAR(fx.Rate(0, fx.P), -0.02f * lost, 1e-7f);
    EXPECT_NEAR(fx.Rate(0, phytotest::kDIC) * c.dtDays, 2.0f * lost, 1e-5f);
    EXPECT_NEAR(fx.Rate(0, phytotest::kNH4) * c.dtDays, 0.2f * lost, 1e-6f);
    EXPECT_NEAR(fx.Rate(0, phytotest::kPO4) * c.dtDays, 0.02f * lost, 1e-7f);
    EXPECT_EQ(fx.Rate(0, phytotest::kDO), 0.0f);
  }
  SloughFixture fx;
  fx.m.sw.simInorganicC = false;
  fx.Step();
  EXPECT_EQ(fx.Rate(0, phytotest::kDIC), 0.0f);
  EXPECT_LT(fx.Rate(0, fx.S), 0.0f);
}

// The settled store loses flux x DT x area and the bottom cell gains that
// amount over its volume; below the critical stress nothing moves.
TEST(SloughedVegetation, ResuspensionMovesAmounts) {
  SloughFixture fx;
  fx.m.params.cnp.POCmax[1] = 0.0f;
  const float C = 1.0e10f;
  fx.m.WQ3D.sed(0, fx.S) = C;
  fx.Step(0.02f);
  EXPECT_EQ(fx.SedRate(0, fx.S), 0.0f);
  EXPECT_EQ(fx.Rate(0, fx.S), 0.0f);
  fx.Step(0.1f);
  const double flux = (0.1 - 0.0215) * C / (1.0e6 * 1.0e4 + C);
  const double amount = flux * 86400.0 * 1.0e4;
  EXPECT_NEAR(-fx.SedRate(0, fx.S), amount, 1e-5 * amount);
  EXPECT_NEAR(double(fx.Rate(0, fx.S)) * 1.0 * 1.0e4, amount, 1e-5 * amount);
  EXPECT_EQ(fx.SedRate(0, fx.N), 0.0f);  // settled nutrients stay
}

}  // namespace
