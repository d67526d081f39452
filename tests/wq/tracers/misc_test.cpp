// Per-step services of the water-quality step: clock, forcing refresh,
// density with particles, bottom-light sums, tracer, bottom shear stress and
// suspended solids.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "common/fixedtext.hpp"
#include "support/testsupport.hpp"
#include "tracer_lake.hpp"
#include "wq/core/peluna_utilities_water.hpp"
#include "wq/input/forcing_fixture.hpp"
#include "wq/input/peluna_fdrout.hpp"

namespace {

using tracertest::Lake;

TEST(SimTime, DateDayAndModelTimeFollowTheStepNumber) {
  struct Case {
    double start;
    int step;
    double date;
    float dayOfYear;
    double modelTime;
  };
  for (const Case& c : {Case{2001365.0, 24, 2002001.0, 1.0f, 366.0},    // day 365 of 365 plus one day
                        Case{2004365.0, 24, 2004366.0, 366.0f, 366.0},  // leap year
                        Case{2004365.0, 48, 2005001.0, 1.0f, 367.0},
                        Case{2001365.0, 6, 2002000.25, 0.25f, 365.25},  // carries over before midnight
                        Case{120.0, 12, 120.5, 120.5f, 120.5},          // a day number is not wrapped
                        Case{2001300.0, 2400, 2002035.0, 35.0f, 400.0}}) {
    Lake lake = tracertest::MakeLake({1.0f}, {1.0f}, 1, 3600.0f);
    lake.m().run.startTime = c.start;
    peluna_misc::SIMTIME(lake.m(), c.step, false);
    EXPECT_NEAR(lake.m().run.simTime, c.date, 1e-6) << c.start << " " << c.step;
    EXPECT_FLOAT_EQ(lake.m().tracers.dayOfYear, c.dayOfYear);
    EXPECT_NEAR(lake.m().tracers.modelTime, c.modelTime, 1e-9);
  }
}

TEST(SimTime, PrintModeAnnouncesPrintStepsOnly) {
  Lake lake = tracertest::MakeLake({1.0f}, {1.0f}, 1, 3600.0f);
  lake.m().run.startTime = 2001001.0;
  lake.m().config.pmode = true;
  EXPECT_EQ(testsupport::Capture([&] { peluna_misc::SIMTIME(lake.m(), 12, true); }).out, "   Start PELUNA    12\n");
  EXPECT_EQ(testsupport::Capture([&] { peluna_misc::SIMTIME(lake.m(), 13, false); }).out, "");
  lake.m().config.pmode = false;
  EXPECT_EQ(testsupport::Capture([&] { peluna_misc::SIMTIME(lake.m(), 12, true); }).out, "");
}

TEST(ForcingRefresh, WithoutRegionsTheStateIsUntouched) {
  Lake lake = tracertest::MakeLake({1.0f, 1.0f}, {1.0f, 1.0f}, 2, 3600.0f);
  lake.m().WQ3D.a3d(0, 1) = 4.0f;
  lake.m().hw.nern = 1;
  lake.m().hw.nera = {1};
  std::ostringstream debug, errors;
  lake.m().debug.file = &debug;
  peluna_misc::WQ_DATA_UPDATE(lake.m(), 3, 0, 0, true, lake.Cells(), &errors);
  EXPECT_EQ(lake.m().WQ3D.a3d(0, 1), 4.0f);
  EXPECT_EQ(debug.str(), " No 3D forcing so skipping FD_Data_update\n");
  EXPECT_EQ(errors.str(), "");
}

// One region over the whole column, oxygen profiles at two dates: the step
// writes the profile of its date at each cell's mid-depth and records the
// change at the time-series cell.
TEST(ForcingRefresh, WritesTheForcedProfileAtEachCellsMidDepth) {
  Lake lake = tracertest::MakeLake({2.0f, 2.0f, 4.0f}, {1.0f, 1.0f, 1.0f}, 2, 43200.0f);
  peluna::Model& m = lake.m();
  forcingtest::StoredForcing stored;
  stored.Store({{"force.txt", "1\nREG1\n0\n1\nd.txt\n1\nDO\n"},
                {"d.txt", "REG1 2001001.0 2\nDEPTH 0 4\nDO 8 4\nREG1 2001002.0 2\nDEPTH 0 4\nDO 10 6\nEOF\n"}},
               "force.txt");
  std::vector<std::string> names3D, allIden;
  for (const char* n : {"DO", "NO3", "NULL", "NULL", "NULL", "NULL"}) names3D.push_back(ftext::Pad(n, 10));
  for (const char* n : {"DO", "NO3"}) allIden.push_back(ftext::Pad(n, 10));
  peluna_fdrout::SetupInputs in;
  in.controlName = "force.txt";
  in.simTime = 2001001.0;
  in.allIden = allIden;
  in.names3D = names3D;
  in.na3d = 2;
  ASSERT_FALSE(testsupport::Capture([&] { peluna_fdrout::FD_Data_init(stored.input, m.forcing.set3D, in); }).stopped);
  m.forcing.reg_locs = {0, 1, 2};
  m.forcing.regLocsWidth = 3;
  m.run.startTime = 2001001.0;
  m.hw.nern = 1;
  m.hw.nera = {1};
  for (int c = 0; c < 3; ++c) m.WQ3D.a3d(c, 2) = -1.0f;

  // Half a day in: halfway between the two profiles, at depths 1, 3 and 6 m.
  peluna_misc::SIMTIME(m, 1, true);
  std::ostringstream errors;
  const auto out = testsupport::Capture([&] { peluna_misc::WQ_DATA_UPDATE(m, 1, 1, 0, true, lake.Cells(), &errors); });
  ASSERT_FALSE(out.stopped) << out.out << out.stopMessage;
  EXPECT_FLOAT_EQ(m.WQ3D.a3d(0, 1), 8.0f);
  EXPECT_FLOAT_EQ(m.WQ3D.a3d(1, 1), 6.0f);
  EXPECT_FLOAT_EQ(m.WQ3D.a3d(2, 1), 5.0f);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(m.WQ3D.a3d(c, 2), -1.0f);  // nitrate is not forced
  EXPECT_EQ(errors.str(), "  0.15000E+01  0.800E+01  0.000E+00  0.800E+01\n");

  // The lake's rows above its surface have no cell below (-1): the refresh
  // passes over them instead of reading outside the grid.
  lake.KM1[2] = -1;
  lake.DZ[2] = 0.0f;
  const auto dry = testsupport::Capture([&] { peluna_misc::WQ_DATA_UPDATE(m, 1, 1, 0, false, lake.Cells(), &errors); });
  ASSERT_FALSE(dry.stopped) << dry.out << dry.stopMessage;
  EXPECT_FLOAT_EQ(m.WQ3D.a3d(1, 1), 6.0f);
}

TEST(WaterDensity, EquationOfStatePlusTheExcessWeightOfParticles) {
  Lake lake = tracertest::MakeLake({1.0f, 5.0e-9f, 2.0f, 0.0f}, {10.0f, 10.0f, 10.0f, 10.0f}, 3, 3600.0f);
  lake.temp = {10.0f, 12.0f, 8.0f, 8.0f};
  lake.salt = {0.5f, 0.5f, 0.5f, 0.5f};
  lake.WPM = {1, 1, 0, 1};
  peluna::Model& m = lake.m();
  peluna_misc::CALCWATERDENSITY(m, lake.Cells(), m.tracers);
  EXPECT_FLOAT_EQ(lake.density[0], peluna_utilities::DENS(10.0f, 0.5f, 0.0f));
  EXPECT_EQ(lake.density[1], 0.0f);  // too thin for the equation of state
  EXPECT_EQ(lake.density[2], 0.0f);  // dry

  m.sw.simSSOL = true;
  m.cols.colSSOL = {1, 2};
  m.params.ss.des = {2000.0f, 1000.0f};  // twice the water's density; neutral
  for (int c = 0; c < 4; ++c) {
    m.WQ3D.a3d(c, 1) = 10.0f;
    m.WQ3D.a3d(c, 2) = 50.0f;
  }
  peluna_misc::CALCWATERDENSITY(m, lake.Cells(), m.tracers);
  EXPECT_FLOAT_EQ(lake.density[0], peluna_utilities::DENS(10.0f, 0.5f, 0.0f) + 0.005f);
  EXPECT_FLOAT_EQ(lake.density[1], 0.005f);
  EXPECT_FLOAT_EQ(lake.density[2], 0.005f);
  EXPECT_EQ(lake.density[3], 0.0f);  // no thickness: no addition either

  // Each cell's density is its water's plus the additions reported alone,
  // bit for bit, whatever each cell holds.
  for (int c = 0; c < 4; ++c) {
    m.WQ3D.a3d(c, 1) = 3.7f * static_cast<float>(c + 1);
    m.WQ3D.a3d(c, 2) = 0.3f / static_cast<float>(c + 1);
  }
  m.params.ss.des = {2650.0f, 1300.0f};
  peluna_misc::CALCWATERDENSITY(m, lake.Cells(), m.tracers);
  std::vector<float> addition(4);
  peluna_misc::RETURNPNDENSADDITIONS(addition, m, lake.Cells());
  const float water[] = {peluna_utilities::DENS(10.0f, 0.5f, 0.0f), 0.0f, 0.0f, 0.0f};
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(lake.density[c]), std::bit_cast<std::uint32_t>(water[c] + addition[c])) << c;
  }
  EXPECT_EQ(addition[3], 0.0f);
}

// From step to step the density follows every change of a cell's
// temperature, salinity and depth, alone or together, and of its water,
// bit for bit: fresh water (salinity +0) as well as -0, and a temperature
// that is not finite.
TEST(WaterDensity, FollowsEachChangeOfTheCell) {
  Lake lake = tracertest::MakeLake({1.0f, 2.0f}, {10.0f, 10.0f}, 1, 3600.0f);
  peluna::Model& m = lake.m();
  struct Case {
    float T, S, z, dz;
  };
  const float inf = INFINITY;
  for (const Case& c : {Case{10.0f, 0.5f, 1.0f, 2.0f}, Case{10.0f, 0.5f, 1.0f, 2.0f}, Case{11.0f, 0.5f, 1.0f, 2.0f},
                        Case{11.0f, 30.0f, 1.0f, 2.0f}, Case{11.0f, 30.0f, 80.0f, 2.0f}, Case{4.0f, 0.0f, 3.0f, 2.0f},
                        Case{4.0f, 0.0f, 3.0f, 0.0f}, Case{4.0f, 0.0f, 3.0f, 2.0f}, Case{4.0f, 0.0f, 1.0f, 2.0f},
                        Case{4.0f, -0.0f, 1.0f, 2.0f}, Case{4.0f, 0.0f, 1.0f, 2.0f}, Case{inf, 0.0f, 1.0f, 2.0f},
                        Case{-inf, 0.0f, 2.0f, 2.0f}, Case{-3.0f, 0.0f, 2.0f, 2.0f}}) {
    lake.temp[1] = c.T;
    lake.salt[1] = c.S;
    lake.LZ[1] = c.z;
    lake.DZ[1] = c.dz;
    peluna_misc::CALCWATERDENSITY(m, lake.Cells(), m.tracers);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(lake.density[1]),
              std::bit_cast<std::uint32_t>(c.dz > 0.0f ? peluna_utilities::DENS(c.T, c.S, c.z) : 0.0f))
        << c.T << ' ' << c.S << ' ' << c.z << ' ' << c.dz;
    EXPECT_EQ(lake.density[0], peluna_utilities::DENS(20.0f, 0.0f, 0.0f));
  }
}

// Twenty cells, in blocks of eight and a short one: cells that dry out,
// stay dry from step to step, take water again or hold a negative
// thickness, and a first step over densities left from elsewhere; every
// cell as the equation of state gives it.
TEST(WaterDensity, CellsDryingOutAndWettingAgain) {
  Lake lake = tracertest::MakeLake(std::vector<float>(20, 1.0f), std::vector<float>(20, 10.0f), 1, 3600.0f);
  peluna::Model& m = lake.m();
  for (std::size_t i = 0; i < 20; ++i) lake.temp[i] = 4.0f + static_cast<float>(i);
  std::fill(lake.density.begin(), lake.density.end(), 7.0f);
  auto level = [](std::size_t dry, std::vector<std::pair<std::size_t, float>> changed = {}) {
    std::vector<float> dz(20, 1.0f);
    std::fill_n(dz.begin(), dry, 0.0f);
    for (const auto& [i, v] : changed) dz[i] = v;
    return dz;
  };
  for (const auto& dz : {level(0), level(12), level(12), level(12, {{3, 0.5f}, {19, 0.0f}, {17, -1.0f}}),
                         level(12, {{10, -0.0f}}), level(0)}) {
    std::copy(dz.begin(), dz.end(), lake.DZ.begin());
    peluna_misc::CALCWATERDENSITY(m, lake.Cells(), m.tracers);
    for (std::size_t i = 0; i < 20; ++i) {
      EXPECT_EQ(lake.density[i], dz[i] > 0.0f ? peluna_utilities::DENS(lake.temp[i], 0.0f, lake.LZ[i]) : 0.0f) << i;
    }
  }
}

TEST(Averages, SumTheBottomLightAndClearTheStepAccumulators) {
  Lake lake = tracertest::MakeLake({1.0f, 1.0f}, {10.0f, 5.0f}, 1, 3600.0f);
  peluna::Model& m = lake.m();
  m.config.nfsh = 2;
  for (int slot = 3; slot <= 5; ++slot) m.WQ3F.buf(1, slot) = 9.0f;
  m.WQ3F.buf(1, 6) = 7.0f;
  const std::vector<float> par = {300.0f, 0.0f};
  const std::vector<int> points = {0, 1};
  peluna_misc::AVERAGES(m, points, par, lake.Cells());
  peluna_misc::AVERAGES(m, points, par, lake.Cells());
  EXPECT_EQ(m.WQ3D.buf(0, 1), 600.0f);
  EXPECT_EQ(m.WQ3D.buf(0, 2), 2.0f);
  EXPECT_EQ(m.WQ3D.buf(1, 1), 0.0f);  // dark bottom still counts the step
  EXPECT_EQ(m.WQ3D.buf(1, 2), 2.0f);
  for (int slot = 3; slot <= 5; ++slot) EXPECT_EQ(m.WQ3F.buf(1, slot), 0.0f);
  EXPECT_EQ(m.WQ3F.buf(1, 6), 7.0f);
}

TEST(Tracer, FirstOrderChangeKeptNonNegative) {
  struct Case {
    float rate, DTdays, C, change;
  };
  for (const Case c : {Case{-0.1f, 0.5f, 8.0f, -0.4f}, Case{0.2f, 0.25f, 4.0f, 0.2f}, Case{-2.0f, 1.0f, 3.0f, -3.0f},
                       Case{-5.0f, 1.0f, 0.0f, 0.0f}}) {
    Lake lake = tracertest::MakeLake({1.0f}, {1.0f}, 2, c.DTdays * 86400.0f);
    peluna::Model& m = lake.m();
    m.cols.colCOL = 2;
    m.constants.bacMetals.colour.TracerDecayRate = c.rate;
    m.WQ3D.a3d(0, 2) = c.C;
    peluna_misc::DOTRACER(m, std::vector<int>{0});
    EXPECT_NEAR(m.WQ3F.a3d(0, 2), c.change, 1e-6f) << c.rate;
  }
}

// A worked case of the wind-wave hindcast under the lake model: 8 m/s of
// wind over a lake of 1 km2 (fetch 1128.38 m), 3 m of water, fine sand.
TEST(BottomShearStress, WorkedCaseOfTheLakeModel) {
  Lake lake = tracertest::MakeLake({3.0f, 2.0f}, {1.0e6f, 5.0e5f}, 1, 3600.0f);
  lake.windX = {8.0f, 8.0f};
  lake.density = {1000.0f, 1000.0f};
  peluna::Model& m = lake.m();
  m.config.itsf = true;
  const std::vector<int> c = {0, 1};
  const std::vector<float> tau1 = {0.01f, 0.02f}, tau2 = {0.0f, 0.0f};
  std::vector<float> S(2);
  peluna_misc::BOTTOMSHEARSTRESS(S, 1.0e-4f, c, m, lake.Cells(), 1, m.tracers, tau1, tau2);
  EXPECT_NEAR(S[0], 0.0118830f, 2e-6f);
  EXPECT_NEAR(S[1], 0.0218830f, 2e-6f);
  const auto& st = m.tracers;
  EXPECT_NEAR(st.tsFetch, 1.1283792f, 1e-6f);
  EXPECT_NEAR(st.tsWaveHeight, 0.191899f, 1e-5f);
  EXPECT_NEAR(st.tsWavePeriod, 1.584452f, 1e-5f);
  EXPECT_NEAR(st.tsWaveLength, 3.919391f, 1e-4f);
  EXPECT_NEAR(st.tsOrbitalVelocity, std::sqrt(3.8503e-5f), 1e-5f);
  EXPECT_EQ(st.tsBottomStress, S[1]);
  EXPECT_NEAR(st.meanBottomStress, 0.016883f, 2e-6f);
  EXPECT_NEAR(st.varBottomStress, 0.000025f, 1e-8f);
}

TEST(BottomShearStress, CalmKeepsTheCurrentPartAndTheLastWaveMeans) {
  Lake lake = tracertest::MakeLake({3.0f}, {1.0e6f}, 1, 3600.0f);
  lake.density = {1000.0f};
  peluna::Model& m = lake.m();
  m.config.itsf = true;
  m.tracers.meanWaveHeight = 0.3f;
  m.tracers.tsWaveHeight = 0.3f;
  std::vector<float> S(1);
  const std::vector<float> tau1 = {0.03f}, tau2 = {0.04f};
  peluna_misc::BOTTOMSHEARSTRESS(S, 1.0e-4f, std::vector<int>{0}, m, lake.Cells(), 0, m.tracers, tau1, tau2);
  EXPECT_FLOAT_EQ(S[0], 0.05f);
  EXPECT_EQ(m.tracers.tsWaveHeight, 0.0f);
  EXPECT_EQ(m.tracers.meanWaveHeight, 0.3f);
}

TEST(SuspendedSolids, ResuspensionMovesSettledMassIntoTheBottomCell) {
  Lake lake = tracertest::MakeLake({2.0f, 1.0f}, {100.0f, 40.0f}, 3, 600.0f);
  peluna::Model& m = lake.m();
  m.sw.simSSOL = true;
  m.cols.colSSOL = {1, 2};
  m.params.ss.tcs = {0.1f, 0.1f};
  m.resuspension.alpSS = {0.001f, 0.001f};
  m.resuspension.KTSS = {0.5f, 0.5f};
  const std::vector<float> sedRef = {1.0f, 1.0f, 0.0f};
  const std::vector<int> cells = {0, 1}, points = {0, 1};
  for (int c = 0; c < 2; ++c) {
    m.WQ3D.a3d(c, 1) = 5.0f;
    m.WQ3D.sed(c, 1) = 300.0f;  // g on the bed under each layer
    m.WQ3F.buf(c, 4) = c == 0 ? 0.05f : 0.4f;  // below and above the critical stress
  }
  m.WQ3F.a3d(1, 1) = -0.5f;  // what the step's other processes changed
  std::vector<float> N(4);
  peluna_misc::SUSPENDEDSOLIDS(N, m, cells, points, lake.Cells(), sedRef, 0, 1, false, {}, {}, {});
  EXPECT_FLOAT_EQ(N[0], 5.0f);  // stress below critical: nothing lifted
  EXPECT_EQ(m.WQ3F.sed(0, 1), 0.0f);
  const float lifted = -m.WQ3F.sed(1, 1);
  EXPECT_GT(lifted, 0.0f);
  EXPECT_NEAR((N[2] - 4.5f) * 40.0f * 1.0f, lifted, 1e-4f * lifted);
  EXPECT_FLOAT_EQ(N[1], 1.0e-10f);  // an empty group stays at its floor
}

// Points listed with their bottom cells out of order lift what the same
// points in order lift; a bottom cell without water takes nothing, its
// store keeps its particles, and the water gains what the stores give up.
TEST(SuspendedSolids, ListOrderOfThePointsAndADryBottomCell) {
  struct Result {
    std::vector<float> N, store;
  };
  auto run = [](const std::vector<int>& points) {
    Lake lake = tracertest::MakeLake({2.0f, 1.0f, 0.0f}, {100.0f, 60.0f, 40.0f}, 2, 600.0f);
    peluna::Model& m = lake.m();
    m.sw.simSSOL = true;
    m.cols.colSSOL = {1};
    m.params.ss.tcs = {0.1f};
    m.resuspension.alpSS = {0.001f};
    m.resuspension.KTSS = {0.5f};
    for (int c = 0; c < 3; ++c) {
      m.WQ3D.a3d(c, 1) = 5.0f;
      m.WQ3D.sed(c, 1) = 300.0f;
      m.WQ3F.buf(c, 4) = 0.2f + 0.1f * static_cast<float>(c);
    }
    const std::vector<int> cells = {0, 1};
    Result r{std::vector<float>(2), {}};
    peluna_misc::SUSPENDEDSOLIDS(r.N, m, cells, points, lake.Cells(), std::vector<float>{1.0f, 0.0f}, 0, 0, false,
                                 {}, {}, {});
    for (int p = 0; p < 3; ++p) r.store.push_back(m.WQ3F.sed(p, 1));
    return r;
  };
  const Result ordered = run({0, 1, 2}), reversed = run({2, 0, 1});
  EXPECT_EQ(reversed.N, ordered.N);
  EXPECT_EQ(reversed.store, ordered.store);
  EXPECT_EQ(ordered.store[2], 0.0f);
  EXPECT_LT(ordered.store[0], 0.0f);
  EXPECT_LT(ordered.store[1], 0.0f);
  const double gained = (ordered.N[0] - 5.0) * 2.0 * 100.0 + (ordered.N[1] - 5.0) * 1.0 * 60.0;
  EXPECT_NEAR(gained, -(static_cast<double>(ordered.store[0]) + ordered.store[1]), 1e-4 * gained);
}

// A step on which no stress reaches the critical one lifts nothing; the
// stores and the water must come out, bit for bit and with the signs of
// their zeros, as from the full computation: taken here by a point whose
// store is empty at the critical stress of one group or both, so that it
// lifts nothing either, and by a report to write. The third bottom cell
// holds no water; one cell's water and record sum to -0, another's water is
// no number. The series rows, with the gains and their means, must match too.
TEST(SuspendedSolids, NothingLiftedBelowTheCriticalStressAsInTheFullComputation) {
  enum class Path { BelowCritical, EmptyStoreAtCritical, EmptyStoreAtFirstCritical, Reported };
  auto run = [](Path path) {
    Lake lake = tracertest::MakeLake({2.0f, 1.0f, 0.0f, 0.5f}, {100.0f, 60.0f, 50.0f, 20.0f}, 2, 600.0f);
    peluna::Model& m = lake.m();
    m.sw.simSSOL = true;
    m.cols.colSSOL = {1, 2};
    m.params.ss.tcs = {0.1f, 0.3f};
    m.resuspension.alpSS = {0.001f, 0.002f};
    m.resuspension.KTSS = {0.5f, 0.5f};
    for (int c = 0; c < 4; ++c) {
      for (int col = 1; col <= 2; ++col) {
        m.WQ3D.a3d(c, col) = 5.0f + static_cast<float>(c + col);
        m.WQ3D.sed(c, col) = 300.0f;
      }
      m.WQ3F.buf(c, 4) = 0.02f * static_cast<float>(c + 1);
    }
    m.WQ3F.a3d(0, 1) = -6.0f;  // the floor of the first group's top cell
    m.WQ3F.a3d(1, 2) = -0.75f;
    m.WQ3D.a3d(3, 2) = m.WQ3F.a3d(2, 2) = -0.0f;  // the third listed cell is cell 3
    m.WQ3D.a3d(1, 1) = std::numeric_limits<float>::quiet_NaN();
    m.config.itsf = true;
    std::ostringstream report, wc, its;
    if (path == Path::EmptyStoreAtCritical || path == Path::EmptyStoreAtFirstCritical) {
      m.WQ3D.sed(3, 1) = m.WQ3D.sed(3, 2) = 0.0f;
      m.WQ3F.buf(3, 4) = path == Path::EmptyStoreAtCritical ? 0.3f : 0.1f;
    }
    if (path == Path::Reported) m.debug.file = &report;
    const std::vector<int> cells = {0, 1, 3}, points = {0, 1, 2, 3};
    std::vector<float> N(6);
    peluna_misc::SUSPENDEDSOLIDS(N, m, cells, points, lake.Cells(), std::vector<float>{1.0f, 1.0f}, 0, 2, true, {},
                                 {}, {&wc, &its});
    std::vector<std::uint64_t> bits;
    for (float v : N) bits.push_back(std::bit_cast<std::uint32_t>(v));
    for (int p = 0; p < 4; ++p) {
      for (int col = 1; col <= 2; ++col) bits.push_back(std::bit_cast<std::uint64_t>(m.WQ3F.sed(p, col)));
    }
    EXPECT_NE(its.str(), "");
    for (char c : wc.str() + its.str()) bits.push_back(static_cast<unsigned char>(c));
    return bits;
  };
  const auto below = run(Path::BelowCritical);
  EXPECT_EQ(below, run(Path::EmptyStoreAtCritical));
  EXPECT_EQ(below, run(Path::EmptyStoreAtFirstCritical));
  EXPECT_EQ(below, run(Path::Reported));
  EXPECT_EQ(below[0], std::bit_cast<std::uint32_t>(1.0e-10f));
  EXPECT_EQ(below[6 + 4], std::bit_cast<std::uint64_t>(0.0));  // under the dry bottom cell
  EXPECT_EQ(below[5], std::bit_cast<std::uint32_t>(1.0e-10f));   // -0 raised to the floor
  EXPECT_TRUE(std::isnan(std::bit_cast<float>(static_cast<std::uint32_t>(below[2]))));
}

TEST(HydroSeries, RowsAtThePointAndDomainStatistics) {
  Lake lake = tracertest::MakeLake({1.0f, 3.0f}, {200.0f, 100.0f}, 1, 3600.0f);
  lake.temp = {20.0f, 10.0f};
  lake.salt = {0.5f, 0.5f};
  lake.windX = {4.0f, 4.0f};
  peluna::Model& m = lake.m();
  m.tracers.modelTime = 120.5;
  std::ostringstream wc, its, var;
  const std::vector<int> cells = {0, 1};
  peluna_misc::PRINTHYDRODYNAMIXTS(m, m.tracers, lake.Cells(), cells, cells, 0, 0, 2, 150.0f, {&wc, &its, &var});
  EXPECT_EQ(wc.str(),
            " 0.1205E+03  0.200E+02   0.500E+00  -0.100E+04  -0.100E+04  -0.100E+04   0.400E+01   0.000E+00 "
            "  0.000E+00   0.000E+00   0.000E+00   0.000E+00   0.000E+00   0.000E+00   0.150E+03   0.200E+01 \n");
  EXPECT_EQ(its.str(), "");  // only with the integrated series
  m.config.itsf = true;
  wc.str("");
  peluna_misc::PRINTHYDRODYNAMIXTS(m, m.tracers, lake.Cells(), cells, cells, 0, 0, 2, 150.0f, {&wc, &its, &var});
  // Volumes 200 and 300 m3: mean temperature 14, variance 24; the wind over
  // the whole bed (200 m2) of the first column's surface area (200 m2).
  EXPECT_EQ(its.str(), " 0.1205E+03     14.000      0.500      4.000      0.000      0.000      0.000      0.000 "
                       "     0.000      0.000      0.000    150.000 \n");
  EXPECT_EQ(var.str().substr(0, 34), " 0.1205E+03     24.000      0.000 ");
}

}  // namespace
