// The exchange of CO2 with the air on a synthetic lake run through the
// entry operations with the Lough Feeagh water quality (the carbonate system
// of its geochemistry, equilibrated once a day): the partial pressure of CO2
// that drives the exchange is that of the water the surface cell holds at
// the step, from the first step on and after the lake has moved its layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driven_lake.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/core/peluna_main_frame.hpp"

namespace {

using drivenlake::kFeeagh;
constexpr float kAirPCO2 = 0.00035f;  // atm

std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A lake of four rows of 1 m of water at one temperature under a dry row
// (the spare row the lake always keeps above its surface), with the Feeagh
// water quality: a row of Files/Carbon_Inorg.WC every step at the surface
// cell. The water is Feeagh's (DIC 1.9 mg/L) with pH falling with depth, so
// that the surface water is poorer in CO2 than the air and the bottom water
// richer.
struct Lake : drivenlake::Lake {
  // seriesDepth: the depth of the time-series point, as the configuration
  // writes it (the surface cell by default).
  explicit Lake(const std::string& seriesDepth = "0.5") {
    zn = 5;  // row 0 dry
    dry = 1;
    airTemp = 8.0f;
    shortwave = 0.0f;
    winds = {6.0f};
    temperature = [](int) { return 6.0f; };
    salinity = 0.0f;
    const auto wq = kFeeagh + "water-quality/";
    for (const char* name : {"pelunaConst.txt", "pelunaGeochem.txt", "pelunaSediment.txt"}) {
      std::filesystem::copy_file(wq + name, dir.path() / name);
    }
    std::string config = testsupport::ReadFile(wq + "pelunaConfig.txt");
    config = Edited(config, "1440.0                      ! DTtim", "60.0                        ! DTtim");
    config = Edited(config, "1 1 1.0                     ! is, js, ks", "1 1 " + seriesDepth + "                     ! is, js, ks");
    std::ofstream(dir.path() / "pelunaConfig.txt") << config;
    std::ofstream(dir.path() / "pelunaInit.txt")
        << Edited(testsupport::ReadFile(wq + "pelunaInit.txt"), "pH\nCO_I\n6.7\n6.7\n", "pH\nLI_I\n7.9 6.3 0.0 5.0\n6.7\n");
    Start(2000010.0f);
  }

  testsupport::Outcome Step(int step) { return Steps(step, step); }
};

constexpr std::size_t kExchanged = 7;  // DIC gained from the air over the step at the surface, g/m3
constexpr std::size_t kPCO2 = 11;      // the pCO2 the exchange read at the time-series cell, atm

}  // namespace

// On the first step the surface exchanges by the pCO2 of the initial
// equilibration of its water: CO2 enters the water poorer in it than the
// air. When the lake then moves the bottom water into the surface cell, the
// next step exchanges by the pCO2 of that water, between two daily
// equilibrations: CO2 leaves.
TEST(AirWaterCO2, TheExchangeReadsThePCO2OfTheWaterTheSurfaceHolds) {
  Lake lake;
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  auto& m = lake.m;
  ASSERT_TRUE(m.sw.simInorganicC);
  const int surface = 1, bottom = lake.zn - 1;
  ASSERT_EQ(m.grid.ts.ts3D, surface);
  std::vector<float> initial(static_cast<std::size_t>(m.grid.ngrids));
  ASSERT_TRUE(peluna_gcsolver::RETURNGCDERIVEDVECTOR(m.geochem, "pCO2", initial));
  const float waterA = initial[surface], waterB = initial[bottom];
  ASSERT_LT(waterA, 0.9f * kAirPCO2);
  ASSERT_GT(waterB, 1.5f * kAirPCO2);

  auto o = lake.Step(1);
  ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
  auto row = lake.LastRow("Files/Carbon_Inorg.WC");
  ASSERT_EQ(row.size(), 13u);
  EXPECT_NEAR(row[kPCO2], waterA, 0.01 * waterA);
  EXPECT_GT(row[kExchanged], 0.0);  // invasion

  // The lake's layers move: the surface cell now holds the bottom water
  // (everything it carries), the bottom cell the surface water.
  auto top = m.WQ3D.a3d.Row(surface), low = m.WQ3D.a3d.Row(bottom);
  std::swap_ranges(top.begin(), top.end(), low.begin());
  const int DIC = m.cols.colDIC;
  const double before = m.WQ3D.a3d(surface, DIC);
  o = lake.Step(2);
  ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
  row = lake.LastRow("Files/Carbon_Inorg.WC");
  EXPECT_NEAR(row[kPCO2], waterB, 0.01 * waterB);
  EXPECT_LT(row[kExchanged], 0.0);  // outgassing
  EXPECT_LT(m.WQ3D.a3d(surface, DIC), before);
  for (int c = 0; c < m.grid.ngrids; ++c) {
    EXPECT_TRUE(std::isfinite(m.WQ3D.a3d(c, DIC)) && m.WQ3D.a3d(c, DIC) > 0.0f) << c;
  }
}

// Away from the surface the exchange's record reads the pCO2 of the last
// daily equilibration: the one of the start, and after the lake's own
// equilibration of a later step, that one's, step after step through the
// first day and into the second.
TEST(AirWaterCO2, BelowTheSurfaceThePCO2IsThatOfTheLastEquilibration) {
  Lake lake("3.5");
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  auto& m = lake.m;
  // The series point is in a cell below the surface cell (1), which never
  // touches the air.
  const int deep = m.grid.ts.ts3D;
  ASSERT_GT(deep, 1);
  std::vector<float> derived(static_cast<std::size_t>(m.grid.ngrids));
  std::vector<float> seen;
  int changes = 0;
  float last = 0.0f;
  for (int step = 1; step <= 30; ++step) {
    ASSERT_TRUE(peluna_gcsolver::RETURNGCDERIVEDVECTOR(m.geochem, "pCO2", derived));
    const float expected = derived[static_cast<std::size_t>(deep)];
    if (step > 1 && expected != last) ++changes;
    last = expected;
    const auto o = lake.Step(step);
    ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
    const auto row = lake.LastRow("Files/Carbon_Inorg.WC");
    ASSERT_EQ(row.size(), 13u);
    // The record holds four digits.
    EXPECT_NEAR(row[kPCO2], expected, 5.0e-4 * expected) << step;
  }
  // An equilibration within the steps gave that water another pCO2.
  EXPECT_GE(changes, 1);
}
