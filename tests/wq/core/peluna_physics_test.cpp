#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <type_traits>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_utilities_radiation.hpp"
#include "wq/core/peluna_utilities_math.hpp"
#include "wq/core/peluna_utilities_water.hpp"

using testsupport::Capture;
using testsupport::Lines;
namespace pu = peluna_utilities;

// Published check values of the one-atmosphere equation of state (EOS-80),
// and the pressure term of the speed-of-sound correction.
TEST(WaterDensity, CheckValuesAndDepth) {
  EXPECT_NEAR(pu::DENS(0.0f, 0.0f, 0.0f), 999.8426, 5e-5);
  struct Case {
    float T, S;
    double expected;
  } cases[] = {{5.0f, 0.0f, 999.96675}, {5.0f, 35.0f, 1027.67547}, {25.0f, 0.0f, 997.04796}, {25.0f, 35.0f, 1023.34306}};
  for (const auto& c : cases) EXPECT_NEAR(pu::DENS(c.T, c.S, 0.0f), c.expected, 2e-4) << c.T << " " << c.S;
  const float surface = pu::DENS(10.0f, 35.0f, 0.0f);
  EXPECT_NEAR(surface, 1026.952, 2e-3);
  EXPECT_NEAR(pu::DENS(10.0f, 35.0f, 100.0f) - surface, 0.45, 0.01);
}

// The fresh-water parts of the equation of state against the full ones at
// salinity +0, bit for bit: over finite temperatures from the smallest to
// the largest (both signs, zeros and subnormals among them), at several
// depths and surface densities.
TEST(WaterDensity, FreshWaterPartsAreTheFullOnesAtNoSalinity) {
  auto bits = [](auto x) { return std::bit_cast<std::conditional_t<sizeof(x) == 4, std::uint32_t, std::uint64_t>>(x); };
  std::vector<float> temperatures = {0.0f, -0.0f, 1.0e-45f, -1.0e-45f, 4.0f, 3.98f, -2.0f, 30.0f, 1.0e30f, -3.4e38f};
  for (std::uint32_t u = 0; u < 0x7f800000u; u += 0x00012345u) {
    temperatures.push_back(std::bit_cast<float>(u));
    temperatures.push_back(-std::bit_cast<float>(u));
  }
  for (float T = -5.0f; T < 45.0f; T += 0.37f) temperatures.push_back(T);
  for (const float T : temperatures) {
    const double surface = pu::SurfaceDensity(T, 0.0f);
    ASSERT_EQ(bits(pu::FreshSurfaceDensity(T)), bits(surface)) << T;
    for (const float z : {0.0f, 0.5f, 37.25f, 4000.0f}) {
      for (const double r : {surface, 1000.0, -0.0}) {
        ASSERT_EQ(bits(pu::FreshDensityAtDepth(T, z, r)), bits(pu::DensityAtDepth(T, 0.0f, z, r))) << T << ' ' << z;
      }
    }
  }
}

TEST(WaterViscosity, PiecesJumpAndClamping) {
  std::ostringstream debugFile;
  const pu::DebugReport debug{&debugFile, 1};
  std::vector<float> T = {20.0f, 60.0f, 60.001f, 0.0f, 10.0f};
  std::vector<float> mu(T.size());
  auto o = Capture([&] { pu::CALCVISCOSITY(mu, T, debug); });
  EXPECT_EQ(o.out, "");
  EXPECT_NEAR(mu[0], 9.869e-4, 1e-9);  // 20 and 60 belong to the lower piece
  EXPECT_NEAR(mu[1], 3.291e-4, 1e-9);
  EXPECT_NEAR(mu[2], 4.726e-4, 1e-7);  // the function jumps just above 60
  EXPECT_NEAR(mu[3], 1.7789e-3, 1e-9);
  EXPECT_GT(mu[4], mu[0]);

  T = {-5.0f, 105.0f, 15.0f};
  mu.assign(3, 0.0f);
  o = Capture([&] { pu::CALCVISCOSITY(mu, T, debug); });
  const std::string lines = " FUNCTION mu_T: a temperature is out of range,\n      assuming the limit (0 or 100),\n";
  EXPECT_EQ(o.out, lines);
  EXPECT_EQ(debugFile.str(), lines);
  EXPECT_EQ(T, (std::vector<float>{0.0f, 100.0f, 15.0f}));  // clamped in the argument
  EXPECT_NEAR(mu[0], 1.7789e-3, 1e-9);
  EXPECT_NEAR(mu[1], 2.926e-4, 1e-9);

  // Runs of one temperature, and a temperature that comes back, give each
  // temperature's own viscosity.
  T = {15.0f, 15.0f, 30.0f, 30.0f, 15.0f, -2.0f, 0.0f};
  mu.assign(T.size(), 0.0f);
  (void)Capture([&] { pu::CALCVISCOSITY(mu, T, pu::DebugReport{}); });
  for (std::size_t i = 0; i < T.size(); ++i) {
    std::vector<float> one = {T[i]}, alone(1);
    pu::CALCVISCOSITY(alone, one, pu::DebugReport{});
    EXPECT_EQ(mu[i], alone[0]) << i;
  }

  // Without a debug report the lines go to standard output only.
  T = {-1.0f};
  o = Capture([&] { pu::CALCVISCOSITY(std::span<float>(mu).first(1), T, pu::DebugReport{}); });
  EXPECT_EQ(o.out, lines);
}

// Viscosities of listed cells, eight at a time where the processor allows
// and one by one for the rest of the list: each the viscosity that
// CALCVISCOSITY gives the cell's temperature alone, bit for bit, on both
// sides of each piece's edge; whether every temperature lies in range,
// wherever in the list the one outside it lies.
TEST(WaterViscosity, ListedCellsAreEachCellAlone) {
  const float nan = std::nanf("");
  const std::vector<float> inRange = {0.0f,   19.999f, 20.0f,  20.001f, 59.999f, 60.0f,  60.001f, 100.0f, 4.0f, 1e-30f,
                                      -0.0f, 12.5f,   33.25f, 75.0f,   99.99f,  0.001f, 45.0f,   8.0f,   27.0f};
  std::vector<int> cells(inRange.size());
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int>((i * 7) % cells.size());
  const auto viscosity = [](float T) {
    std::vector<float> one = {T}, mu(1);
    pu::CALCVISCOSITY(mu, one, pu::DebugReport{});
    return mu[0];
  };
  std::vector<float> mu(cells.size());
  ASSERT_TRUE(pu::ViscositiesOfCells(mu, inRange, cells));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(mu[i]), std::bit_cast<std::uint32_t>(viscosity(inRange[cells[i]]))) << i;
  }
  // One temperature out of range (or no number), in the first block of
  // eight, in the second, or among the last three cells.
  for (const float bad : {-0.5f, 100.5f, nan}) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{9}, std::size_t{17}}) {
      std::vector<float> temp = inRange;
      temp[static_cast<std::size_t>(cells[at])] = bad;
      EXPECT_FALSE(pu::ViscositiesOfCells(mu, temp, cells)) << bad << " at " << at;
    }
  }
}

TEST(Calendar, DayOfYearAndDayOfMonth) {
  EXPECT_EQ(pu::YRDAY(2000, 3, 1), 61);
  EXPECT_EQ(pu::YRDAY(1900, 3, 1), 60);  // 1900 is not a leap year
  EXPECT_EQ(pu::YRDAY(2001, 1, 5), 5);
  EXPECT_EQ(pu::YRDAY(2001, 0, 5), 5);  // a month of 1 or less adds nothing
  EXPECT_EQ(pu::MDAY(60, 2000), 29);
  EXPECT_EQ(pu::MDAY(32, 2001), 1);
  EXPECT_EQ(pu::MDAY(366, 2001), 32);  // past November counts from 1 December
  EXPECT_EQ(pu::MDAY(366, 2000), 31);
  // Every date of a common and a leap year goes there and back.
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int year : {1999, 2000}) {
    int d = 0;
    for (int m = 1; m <= 12; ++m) {
      const int L = lengths[m - 1] + (m == 2 && year == 2000 ? 1 : 0);
      for (int day = 1; day <= L; ++day) {
        ASSERT_EQ(pu::YRDAY(year, m, day), ++d) << year << "-" << m << "-" << day;
        ASSERT_EQ(pu::MDAY(d, year), day) << year << " day " << d;
      }
    }
  }
}

TEST(SaturationVapourPressure, Values) {
  EXPECT_EQ(pu::DEWE(100.0f), 1010.0f);  // t = 1 exactly
  EXPECT_NEAR(pu::DEWE(0.0f), 6.0882, 1e-3);
  EXPECT_NEAR(pu::DEWE(15.0f), 16.9892, 1e-3);
}

TEST(ShortWave, ClearSkyAndCloudyValues) {
  pu::SWRADState state;
  // The phytoplankton's call: clear-sky noon, no vapour pressure.
  EXPECT_NEAR(pu::SWRAD(state, 2001, 172, 12.0f, 0.0f, 25.0f, 0.0f, -35.0f), 508.3203, 0.01);
  EXPECT_EQ(state.e_hPa, 0.0f);
  // Morning under 6 oktas with humid air: cloud factor and interpolated albedo.
  EXPECT_NEAR(pu::SWRAD(state, 2001, 20, 9.5f, 6.0f, 15.0f, 70.0f, 45.0f), 112.2373, 0.01);
  EXPECT_NEAR(state.e_hPa, 11.8924, 1e-3);
  // Night.
  EXPECT_EQ(pu::SWRAD(state, 2001, 172, 0.0f, 0.0f, 25.0f, 0.0f, -35.0f), 0.0f);
  EXPECT_EQ(pu::SWRAD(state, 2001, 172, 23.0f, 8.0f, 25.0f, 0.0f, 60.0f), 0.0f);
}

TEST(ShortWave, SolarConstantCycle) {
  pu::SWRADState state;
  auto sw = [&](int year, int d) { return pu::SWRAD(state, year, d, 12.0f, 0.0f, 20.0f, 0.0f, 10.0f); };
  // The same day number in a leap and a common year differs only by the
  // solar constant of the date it falls on.
  EXPECT_NEAR(sw(2000, 60) / sw(2001, 60), 1380.0 / 1403.0, 1e-6);  // 29 February / 1 March
  EXPECT_NEAR(sw(2000, 213) / sw(2001, 213), 1340.0 / 1380.0, 1e-6);  // 31 July / 1 August
  EXPECT_NEAR(sw(2000, 366) / sw(2001, 366), 1426.0 / 1380.0, 1e-6);  // 31 December / none
  EXPECT_NEAR(sw(2000, 335) / sw(2001, 335), 1.0, 1e-6);             // 30 November / 1 December
  EXPECT_NEAR(sw(2000, 250) / sw(2001, 250), 1.0, 1e-6);             // September both
}

TEST(ShortWave, CloudCorrectionAndHumidityMemory) {
  pu::SWRADState state;
  auto sw = [&](pu::SWRADState& s, float hour, float cloud, float RH) {
    return pu::SWRAD(s, 2001, 100, hour, cloud, 20.0f, RH, 30.0f);
  };
  const float clear = sw(state, 11.0f, 0.0f, 0.0f);
  EXPECT_EQ(sw(state, 11.0f, 2.0f, 0.0f), clear);  // 2 oktas: no correction, same albedo row
  // 3 oktas: 1 - 0.62 * 0.375 + 0.0019 bn with the noon altitude bn in radians.
  const double ratio = sw(state, 11.0f, 3.0f, 0.0f) / clear;
  EXPECT_GT(ratio, 1.0 - 0.2325);
  EXPECT_LT(ratio, 1.0 - 0.2325 + 0.0019 * M_PI / 2.0);
  EXPECT_EQ(sw(state, 10.0f, 0.0f, 0.0f), sw(state, 14.0f, 0.0f, 0.0f));  // symmetric about noon

  // A negative humidity keeps the vapour pressure of the previous call; a
  // second run beside it keeps its own.
  pu::SWRADState other;
  const float humid = sw(state, 11.0f, 0.0f, 80.0f);
  EXPECT_LT(humid, clear);
  EXPECT_EQ(sw(state, 11.0f, 0.0f, -1.0f), humid);
  EXPECT_EQ(sw(other, 11.0f, 0.0f, -1.0f), clear);
}

TEST(ShortWave, CloudCoverWithoutAnAlbedoRowStops) {
  pu::SWRADState state;
  for (float cloud : {9.0f, -1.0f, std::nanf("")}) {
    const auto o = Capture([&] { pu::SWRAD(state, 2001, 100, 12.0f, cloud, 20.0f, 0.0f, 30.0f); });
    EXPECT_TRUE(o.stopped) << cloud;
    EXPECT_EQ(o.stopMessage.rfind("SWRAD:  cloud cover outside 0 to 8 oktas:", 0), 0u) << o.stopMessage;
  }
  EXPECT_GT(pu::SWRAD(state, 2001, 100, 12.0f, 8.99f, 20.0f, 0.0f, 30.0f), 0.0f);
}

TEST(ExponentialIntegral, BothBranchesAgainstReferenceValues) {
  EXPECT_EQ(pu::EIB(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(pu::EIB(1.0f), 1.8951178f);
  EXPECT_FLOAT_EQ(pu::EIB(-1.5f), -0.1000196f);
  struct Case {
    float x;
    double ei;
  } cases[] = {
      {-40.0f, -1.03677326145e-19}, {-10.0f, -4.15696892969e-6}, {-5.0f, -0.00114829559128},
      {-2.0f, -0.0489005107081},    {-1.99f, -0.0495822905267},  {-0.01f, -4.03792957654},
      {0.5f, 0.454219904863},       {5.0f, 40.1852753558},       {10.0f, 2492.22897624},
      {21.9f, 155603113.07},        {22.0f, 171144671.3},        {25.0f, 3005950906.53},
      {40.0f, 6.03971826361e+15},
  };
  for (const auto& c : cases) EXPECT_NEAR(pu::EIB(c.x) / c.ei, 1.0, 2e-6) << c.x;
  EXPECT_EQ(pu::EIB(-1.0e30f), 0.0f);  // the term count saturates instead of overflowing
}

TEST(InverseHyperbolicSine, Elementwise) {
  const std::vector<float> x = {0.0f, 1.0f, -1.0f, 1.0e10f, -1.0e10f};
  std::vector<float> out(x.size());
  pu::ASINH(out, x);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[1], 0.88137359f);
  EXPECT_FLOAT_EQ(out[2], -0.88137359f);
  EXPECT_FLOAT_EQ(out[3], 23.718998f);
  EXPECT_FLOAT_EQ(out[4], -23.718998f);  // no cancellation to -Inf
}

TEST(Antilogarithm, CutOffBelowMinusForty) {
  EXPECT_DOUBLE_EQ(pu::ANTILOG_GCHP(-40.0, 10.0), 1.0e-40);
  EXPECT_EQ(pu::ANTILOG_GCHP(-40.5, 10.0), 0.0);
  EXPECT_DOUBLE_EQ(pu::ANTILOG_GCHP(2.5, 10.0), std::pow(10.0, 2.5));
}
