// Settling velocities of particles, consumers and larvae on the lake grid.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "settling_lake.hpp"
#include "support/testsupport.hpp"
#include "wq/transport/peluna_settling_internal.hpp"

namespace {

using settlingtest::Lake;

constexpr float kDT = 3600.0f;
constexpr float kMu20 = (1.7789f - 0.0556f * 20.0f + 0.0008f * 400.0f) / 1000.0f;  // Pa s

float Stokes(float rhoParticle, float rhoWater, float mu, float d) {
  return -(rhoParticle - rhoWater) * 9.81f * d * d / (mu * 18.0f);
}

TEST(StokesWalk, TravelsAtMostItsStartingCellInOneStep) {
  // ws = -0.001 m/s crosses the 0.5 m cell in 500 s and stops; -0.0001 m/s
  // stays inside it for the whole hour.
  Lake lake = settlingtest::MakeLake({0.0f, 0.5f, 2.0f}, {0.0f, 100.0f, 80.0f});
  const auto grid = lake.Grid(kDT);
  const std::vector<int> cells = {1, 2};
  const float d = 1.0e-4f;
  for (const float target : {-1.0e-3f, -1.0e-4f}) {
    const float dRho = -target * kMu20 * 18.0f / (9.81f * d * d);
    const std::vector<float> rho(2, 998.2f + dRho), mu(2, kMu20);
    const float ws = Stokes(rho[0], 998.2f, kMu20, d);
    std::vector<float> w(2);
    peluna_settling::SETTLINGVELUSINGSTOKES(w, cells, lake.density, rho, mu, d, grid);
    EXPECT_NEAR(w[0], ws * std::min(kDT, 0.5f / std::abs(ws)) / kDT, 1e-9f);
    EXPECT_NEAR(w[1], ws * std::min(kDT, 2.0f / std::abs(ws)) / kDT, 1e-9f);
  }
  std::vector<float> none;
  peluna_settling::SETTLINGVELUSINGSTOKES(none, {}, lake.density, {}, {}, d, grid);
}

TEST(StokesWalk, EndsWhereTheGridsBottomRuleSays) {
  // One column of four 0.5 m cells; a particle at 1 mm/s crosses a cell in
  // 500 s and could cross all of them in the hour. Under the lake model it
  // stops in the column's bottom cell (here the third), under NAVRO in the
  // ghost cell below the bed (the fourth), elsewhere after one cell.
  Lake lake = settlingtest::MakeLake({0.5f, 0.5f, 0.5f, 0.5f}, {100.0f, 100.0f, 100.0f, 100.0f});
  lake.CELL2COL.assign(4, 0);
  lake.botCell = {2, 2, 2, 2};
  const std::vector<int> ghost = {3};
  const std::vector<int> cells = {0};
  const float d = 1.0e-4f;
  const float dRho = 1.0e-3f * kMu20 * 18.0f / (9.81f * d * d);
  const std::vector<float> rho(1, 998.2f + dRho), mu(1, kMu20);
  const float ws = Stokes(rho[0], 998.2f, kMu20, d);
  const struct {
    int driver;
    float cells;
  } cases[] = {{2, 2.0f}, {1, 3.0f}, {3, 1.0f}, {4, 1.0f}};
  for (const auto& c : cases) {
    auto grid = lake.Grid(kDT);
    grid.DriverID = c.driver;
    grid.ghostCell = ghost;
    std::vector<float> w(1);
    peluna_settling::SETTLINGVELUSINGSTOKES(w, cells, lake.density, rho, mu, d, grid);
    EXPECT_NEAR(w[0], ws * c.cells * (0.5f / std::abs(ws)) / kDT, 1e-9f) << c.driver;
  }
}

TEST(StokesWalk, ParticleAsDenseAsTheWaterStays) {
  Lake lake = settlingtest::MakeLake({1.0f, 1.0f}, {10.0f, 10.0f});
  const std::vector<int> cells = {0, 1};
  std::vector<float> w(2, 1.0f);
  peluna_settling::SETTLINGVELUSINGSTOKES(w, cells, lake.density, std::vector<float>(2, 998.2f),
                                          std::vector<float>(2, kMu20), 1e-4f, lake.Grid(kDT));
  EXPECT_EQ(w, (std::vector<float>{0.0f, 0.0f}));
}

// Within its own cell for the whole step a particle keeps its Stokes speed,
// rising or sinking, up to the step that ends just as it leaves the cell;
// one whose speed is not a number (water of unknown density) stays put.
TEST(StokesWalk, OnePassWalksKeepTheirSpeedAndANaNSpeedStays) {
  Lake lake = settlingtest::MakeLake({0.0f, 0.5f, 2.0f}, {0.0f, 100.0f, 80.0f});
  lake.density[2] = std::nanf("");
  const auto grid = lake.Grid(kDT);
  const float d = 1.0e-4f;
  const float crossing = 0.5f / kDT;  // m/s that leaves cell 1 exactly at the end of the step
  const struct {
    int cell;
    float target;  // m/s
    bool stays;
  } cases[] = {{1, -1.0e-5f, false}, {1, 1.0e-5f, false}, {1, -crossing, false}, {2, -1.0e-5f, true}};
  for (const auto& c : cases) {
    const float dRho = -c.target * kMu20 * 18.0f / (9.81f * d * d);
    const std::vector<float> rho(1, 998.2f + dRho), mu(1, kMu20);
    std::vector<float> w(1, 1.0f);
    peluna_settling::SETTLINGVELUSINGSTOKES(w, std::vector<int>{c.cell}, lake.density, rho, mu, d, grid);
    if (c.stays) {
      EXPECT_EQ(w[0], 0.0f);
    } else {
      const float ws = Stokes(rho[0], 998.2f, kMu20, d);
      EXPECT_NEAR(w[0], ws, 1e-4f * std::abs(ws)) << c.target;
    }
  }
}

TEST(SettlingVelocity, VelocityForTwentyDegreesIsCorrectedAndLimited) {
  Lake lake = settlingtest::MakeLake({1.0f, 1.0f, 1.0f}, {10.0f, 10.0f, 10.0f});
  const auto cells = lake.WetCells();
  // At 20 degC in water of the reference density the velocity is unchanged.
  std::vector<float> w(3);
  peluna_settling::SETTLINGVELUSINGMUONLY(w, cells, -1.0e-5f, 998.2f, lake.Grid(kDT), lake.state);
  EXPECT_EQ(w, (std::vector<float>(3, -1.0e-5f)));
  // Rising: nothing leaves the surface cell, the cell below rises at most to
  // the surface within the step.
  peluna_settling::SETTLINGVELUSINGMUONLY(w, cells, 1.0e-3f, 998.2f, lake.Grid(kDT), lake.state);
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_FLOAT_EQ(w[1], 1.0f / kDT);
  EXPECT_FLOAT_EQ(w[2], 2.0f / kDT);
  // Colder water is more viscous: a slower velocity.
  lake.temp[2] = 5.0f;
  peluna_settling::SETTLINGVELUSINGMUONLY(w, cells, -1.0e-5f, 998.2f, lake.Grid(kDT), lake.state);
  EXPECT_GT(w[2], -1.0e-5f);
}

TEST(SettlingVelocity, SolidsReachTheBedOfTheDeepestCellOnly) {
  // Heavy particles: the deepest cell sinks at most its own thickness, the
  // cells above as far as the bottom of the lake.
  Lake lake = settlingtest::MakeLake({1.0f, 1.0f, 1.0f}, {10.0f, 10.0f, 10.0f});
  peluna_params::SSParams ss;
  ss.des[0] = 2650.0f;
  ss.diaSS[0] = 2.0e-4f;  // some cm/s: a whole cell within the step
  const auto cells = lake.WetCells();
  std::vector<float> w(3);
  lake.state.tsIndex = 1;
  peluna_settling::SSOLSETTLINGVEL(w, 0, cells, ss, lake.Grid(kDT), lake.state);
  for (float v : w) EXPECT_FLOAT_EQ(v, -1.0f / kDT);
  EXPECT_EQ(lake.state.ssolVelTS[0], w[1]);
  EXPECT_EQ(lake.state.ssolVelMean[0], 0.0f);  // only with the integrated series
}

// On the lake grid each particle's velocity is cut as soon as its walk ends;
// every velocity must come out, bit for bit, as the walk over the whole list
// followed by the distance limit: slow and fast, sinking and rising
// particles, in cells of several thicknesses and temperatures, one of them
// of water whose density is no number.
TEST(SettlingVelocity, LakeParticlesAsTheWalkOfTheListThenItsLimit) {
  Lake lake = settlingtest::MakeLake({0.0f, 0.3f, 1.0f, 2.0f, 0.05f}, {0.0f, 100.0f, 90.0f, 60.0f, 20.0f});
  lake.temp = {0.0f, 21.0f, 17.5f, 8.0f, 4.5f};
  lake.density = {0.0f, 997.9f, 998.6f, std::nanf(""), 999.9f};
  const auto grid = lake.Grid(kDT);
  const auto cells = lake.WetCells();
  const struct {
    float density, diameter;
  } particles[] = {{2650.0f, 2.0e-4f}, {2650.0f, 2.0e-6f}, {1050.0f, 3.0e-5f}, {900.0f, 1.0e-4f}, {998.6f, 1.0e-4f}};
  for (const auto& p : particles) {
    peluna_params::SSParams ss;
    ss.des[0] = p.density;
    ss.diaSS[0] = p.diameter;
    std::vector<float> w(cells.size());
    peluna_settling::SSOLSETTLINGVEL(w, 0, cells, ss, grid, lake.state);

    const std::vector<float> rho(cells.size(), p.density);
    std::vector<float> full(cells.size());
    peluna_settling::SETTLINGVELUSINGSTOKES(full, cells, lake.density, rho, lake.state.work.mu, p.diameter, grid);
    peluna_settling_detail::LimitDistance(full, cells, peluna_settling_detail::LimitForm::Particle, grid);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(w[i]), std::bit_cast<std::uint32_t>(full[i]))
          << p.density << " " << p.diameter << " cell " << cells[i];
    }
  }
}

// A column of twenty wet cells below a dry row, so that the lake's
// velocities go eight cells at a time where the processor can: every one
// must still be, bit for bit, the walk over the whole list followed by the
// distance limit. A block whose particles all stay in their cells, one with
// a thin cell that particles cross within the step and a cell of water whose
// density is no number, and the short block at the end of the list; slow and
// fast, sinking, rising and floating particles.
TEST(SettlingVelocity, LongLakeColumnAsTheWalkOfTheListThenItsLimit) {
  std::vector<float> dz{0.0f}, areas{0.0f};
  for (int k = 0; k < 20; ++k) {
    dz.push_back(k == 11 ? 0.01f : 0.5f + 0.1f * static_cast<float>(k % 4));
    areas.push_back(200.0f - 9.0f * static_cast<float>(k));
  }
  Lake lake = settlingtest::MakeLake(dz, areas);
  for (std::size_t c = 1; c < dz.size(); ++c) {
    lake.temp[c] = 22.0f - 0.8f * static_cast<float>(c);
    lake.density[c] = 997.8f + 0.1f * static_cast<float>(c);
  }
  lake.density[14] = std::nanf("");
  const auto grid = lake.Grid(kDT);
  const auto cells = lake.WetCells();
  ASSERT_EQ(cells.size(), 20u);
  const struct {
    float density, diameter;
  } particles[] = {{2650.0f, 2.0e-6f}, {2650.0f, 2.0e-4f}, {1030.0f, 1.0e-5f}, {900.0f, 3.0e-5f},
                   {999.0f, 1.0e-4f}};
  for (const auto& p : particles) {
    peluna_params::SSParams ss;
    ss.des[0] = p.density;
    ss.diaSS[0] = p.diameter;
    std::vector<float> w(cells.size());
    peluna_settling::SSOLSETTLINGVEL(w, 0, cells, ss, grid, lake.state);

    const std::vector<float> rho(cells.size(), p.density);
    std::vector<float> full(cells.size());
    peluna_settling::SETTLINGVELUSINGSTOKES(full, cells, lake.density, rho, lake.state.work.mu, p.diameter, grid);
    peluna_settling_detail::LimitDistance(full, cells, peluna_settling_detail::LimitForm::Particle, grid);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(w[i]), std::bit_cast<std::uint32_t>(full[i]))
          << p.density << " " << p.diameter << " cell " << cells[i];
      const auto c = static_cast<std::size_t>(cells[i]);
      // Nothing leaves the surface; nothing sinks below the deepest top
      // plus the cell's own thickness.
      EXPECT_LE(w[i] * kDT, lake.LZ[c] * 1.0001f);
      EXPECT_GE(w[i] * kDT, -(lake.LZ[20] + lake.DZ[c] - lake.LZ[c]) * 1.0001f);
    }
  }
}

TEST(SettlingVelocity, OrganicPoolsKeepTheirOwnTimeSeriesValue) {
  Lake lake = settlingtest::MakeLake({2.0f, 2.0f}, {10.0f, 10.0f});
  peluna_params::CNPParams cnp;
  cnp.POMDensity = {1100.0f, 1300.0f};
  cnp.POMDiameter = {1.0e-5f, 1.0e-5f};
  auto grid = lake.Grid(kDT);
  grid.itsf = true;
  std::vector<float> w(2);
  peluna_settling::POMSETTLINGVEL(w, 1, lake.WetCells(), cnp, grid, lake.state);
  EXPECT_EQ(lake.state.pomVelTS[0], 0.0f);
  EXPECT_FLOAT_EQ(lake.state.pomVelTS[1], Stokes(1300.0f, 998.2f, kMu20, 1.0e-5f));
}

// One class of particles settles through the lake for one step: what leaves
// the top cell is the Stokes distance of the step times its area and
// concentration, shared by the cell below and the bed under the top cell.
TEST(SettlingVelocity, OneParticleClassSettlesAtItsStokesVelocity) {
  Lake lake = settlingtest::MakeLake({0.0f, 2.0f, 2.0f}, {0.0f, 100.0f, 60.0f});
  peluna_params::SSParams ss;
  ss.des[0] = 2000.0f;
  ss.diaSS[0] = 1.0e-5f;
  const auto cells = lake.WetCells();
  std::vector<float> w(2);
  peluna_settling::SSOLSETTLINGVEL(w, 0, cells, ss, lake.Grid(kDT), lake.state);
  const float ws = Stokes(2000.0f, 998.2f, kMu20, 1.0e-5f);
  EXPECT_FLOAT_EQ(w[0], ws);

  const std::vector<float> conc = {0.0f, 50.0f, 0.0f};
  std::vector<float> result(3);
  std::vector<double> store(3, 0.0);
  peluna::SedView view(store.data(), 1, 3);
  peluna_settling::UpdatePositions(result, w, conc, cells, &view, lake.Grid(kDT), lake.state);
  const double distance = std::trunc(ws * kDT * 10000.0) / 10000.0;
  const double left = -distance * 100.0 * 50.0;
  EXPECT_NEAR((50.0f - result[1]) * 100.0 * 2.0, left, 1e-3 * left);
  EXPECT_NEAR(result[2] * 60.0 * 2.0 + store[1], left, 1e-3 * left);
  EXPECT_NEAR(store[1], -distance * 40.0 * 50.0, 1e-3 * left);
}

TEST(ConsumerVelocity, ZooplanktonStayAndJellyfishFollowTheLight) {
  Lake lake = settlingtest::MakeLake({1.0f, 1.0f, 1.0f}, {10.0f, 10.0f, 10.0f});
  std::vector<float> w(3, 7.0f);
  peluna_settling::ZOOPSETTLINGVEL(w);
  EXPECT_EQ(w, (std::vector<float>(3, 0.0f)));

  peluna_params::Parameters p;
  p.jf.vuk[0] = 1.0e-4f;
  p.jf.vdk[0] = -2.0e-5f;
  p.biocon.IK[peluna_params::kNutSlotJellyfish] = 50.0f;
  p.phyto.pw20 = 998.2f;
  lake.par = {200.0f, 50.0f, 0.0f};
  peluna_settling::JELLYSETTLINGVEL(w, 0, lake.WetCells(), p, lake.Grid(kDT), lake.state);
  EXPECT_EQ(w[0], 0.0f);  // the surface cell never rises
  EXPECT_FLOAT_EQ(w[1], 1.0e-4f * (1.0f - std::exp(-1.0f)) - 2.0e-5f);
  EXPECT_FLOAT_EQ(w[2], -2.0e-5f);  // dark: the sinking term alone
}

TEST(ConsumerVelocity, LarvaeRiseByDayAndSinkByNight) {
  Lake lake = settlingtest::MakeLake({0.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 10.0f, 10.0f, 10.0f, 10.0f});
  peluna_params::FishParams fish;
  fish.LarvalMigVel = 1.0e-4f;
  fish.LarvalMigIs = 10.0f;   // W/m2
  fish.LarvalMigIk = 30.0f;
  fish.LarvalMigMin = 0.5f;
  fish.LarvalMigMax = 2.0f;
  const auto cells = lake.WetCells();  // tops at 0, 1, 2, 3 m
  std::vector<float> w(4);
  struct Case {
    float surfacePAR;  // uE/m2/s
    float migMax;      // m
    std::vector<float> expected;
  };
  const float v = 1.0e-4f;
  // Day, 200 W/m2 at the surface: the top two cells are bright enough to stay.
  // Surface light exactly at the threshold: night; below MigMax they rise
  // again, a top exactly at MigMax sinks; the deepest cell never sinks.
  for (const auto& c : {Case{1000.0f, 2.0f, {0.0f, 0.0f, v, v}}, Case{50.0f, 2.0f, {-v, -v, -v, v}},
                        Case{50.0f, 10.0f, {-v, -v, -v, 0.0f}}}) {
    fish.LarvalMigMax = c.migMax;
    lake.par = {0.0f, c.surfacePAR, c.surfacePAR * 0.2f, 20.0f, 5.0f};
    peluna_settling::LARVAESETTLINGVEL(w, cells, fish, 1, lake.Grid(kDT));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(w[i], c.expected[i]) << i;
  }
}

}  // namespace
