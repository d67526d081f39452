// A year of a closed lake through the model's own set-up and step: the
// process matrix's inputs (the Lough Feeagh water quality with every
// family's constants) with every process that only moves matter about
// switched on, laid onto a lake of one layer list that neither mixes nor
// exchanges water, under calm air (no gas exchange), with a static sediment
// that releases and demands nothing. Seasons of temperature and light,
// hourly steps, and a storm on the bed every fortnight that lifts what
// settled. Nothing enters or leaves: what the water, the settled store and
// the benthic state hold of each element changes only by denitrification
// and what the floors add.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "driven_lake.hpp"
#include "wq/core/peluna_budget.hpp"

namespace {

const std::string kBase = drivenlake::kExamples + "/wq-matrix/base/";

// The matrix's Feeagh configuration with every conserving family on:
// chlorophytes and diatoms with internal nitrogen and phosphorus stores that
// survive 30 days on the bed, zooplankton, a fish class with its eggs and
// larvae, jellyfish, a pathogen, Cladophora that sloughs, bacteria,
// refractory organic matter, inorganic carbon, two particle groups, settling
// and resuspension.
std::string Config() {
  std::string t = drivenlake::Read(drivenlake::kWaterQuality + "pelunaConfig.txt");
  t = drivenlake::ReplaceLine(t, "! groups with internal N stores", "2 ! groups with internal N stores\n4 7");
  t = drivenlake::ReplaceLine(t, "! groups with internal P stores", "2 ! groups with internal P stores\n4 7");
  t = drivenlake::ReplaceLine(t, "! nfsh", "1 ! nfsh\n1 ! afsh");
  t = drivenlake::ReplaceLine(t, "! fs", "1 ! fs");
  t = drivenlake::ReplaceLine(t, "! negg", "1 ! negg");
  t = drivenlake::ReplaceLine(t, "! npath", "1 ! npath\n1 ! apath");
  t = drivenlake::ReplaceLine(t, "! njel", "1 ! njel\n1 ! ajel");
  t = drivenlake::ReplaceLine(t, "! nmac", "1 ! nmac\n4 ! amac");
  t = drivenlake::ReplaceLine(t, "! nsol", "2 ! nsol");
  t = drivenlake::ReplaceLine(t, "! resuf", "T ! resuf");
  return t;
}

std::string Constants() {
  std::string t = drivenlake::Read(kBase + "pelunaConst.txt");
  t = drivenlake::ReplaceLine(t, "DTphy(4)", "30.0 DTphy(4)");
  t = drivenlake::ReplaceLine(t, "DTphy(7)", "30.0 DTphy(7)");
  return t;
}

std::string Sediment() {
  std::string t = drivenlake::Read(kBase + "pelunaSediment.txt");
  for (const char* exchange : {"rSOs", "Smppo4", "Smpnh4", "SmpdocL", "SmpdocR"}) t = drivenlake::ReplaceLine(t, exchange, "0.0 " + std::string(exchange));
  return t;
}

// A lake of 20 rows of 1 m below a dry top row (the lake's grid always
// keeps one above the surface), 2 km2 at the top.
struct ClosedBox : drivenlake::Lake {
  double day = 0.0;  // of the year, 0 at the start

  ClosedBox() {
    zn = 21;
    dry = 1;
    topArea = 2.0e6f;
    dir.Write("pelunaConfig.txt", Config());
    dir.Write("pelunaConst.txt", Constants());
    dir.Write("pelunaSediment.txt", Sediment());
    dir.Write("pelunaGeochem.txt", drivenlake::Read(kBase + "pelunaGeochem.txt"));
    // Phosphorus and nitrogen adsorbed on the particles.
    std::string init = drivenlake::Read(kBase + "pelunaInit.txt");
    init.insert(init.find("2D DATA"), "PIP\nCO_I\n0.002\n0.0\nPIN\nCO_I\n0.004\n0.0\n");
    dir.Write("pelunaInit.txt", init);
    // 4 degC in winter, a surface of 19 degC over a hypolimnion of 7 degC
    // in summer.
    temperature = [this](int row) {
      const double summer = std::max(0.0, std::sin((day - 80.0) / 365.0 * 2.0 * 3.141592653589793));
      const double depth = row - 0.5;
      const double surface = 4.0 + 15.0 * summer, bottom = 4.0 + 3.0 * summer;
      const double below = 1.0 / (1.0 + std::exp((depth - 8.0) / 1.5));
      return static_cast<float>(bottom + (surface - bottom) * below);
    };
    Start(2005001.0f);
  }

  // The step's forcing: light over the day, peaking at 150 W m-2 in winter
  // and 700 in summer; a day of storm on the bed every 14 days.
  void Force(int step) {
    day = (step - 0.5) * stepSeconds / 86400.0;
    const double hour = std::fmod(day, 1.0) * 24.0;
    const double peak = 425.0 - 275.0 * std::cos((day - 10.0) / 365.0 * 2.0 * 3.141592653589793);
    shortwave = static_cast<float>(std::max(0.0, peak * std::sin((hour - 6.0) / 12.0 * 3.141592653589793)));
    std::fill(stress.begin(), stress.end(), std::fmod(day, 14.0) < 1.0 ? 0.4f : 0.0f);
  }

  // What the water body holds, less what the terms and the floors account
  // for since `start`: what no term explains, by element.
  peluna::ElementAmounts Unexplained(const peluna::ElementAmounts& start) {
    const peluna::ElementAmounts held = peluna_budget::Tally(m);
    const peluna::ElementAmounts floors = peluna_budget::FloorAmounts(m);
    peluna::ElementAmounts left{};
    for (std::size_t e = 0; e < left.size(); ++e) {
      double terms = 0.0;
      for (const auto& t : m.budget.crossed) terms += t[e];
      left[e] = held[e] - start[e] - terms - floors[e];
    }
    return left;
  }
};

}  // namespace

// Each hourly step accounts for the matter it moves to the precision of the
// single-precision state (a few parts in 1e7 of what the lake holds), and
// over the year what no term accounts for stays within what rounding the
// state every step can add up to (it grows with the number of steps, not
// with the processes' rates). Suspended solids, which only settle and are
// lifted, keep to 1e-7.
TEST(ClosedBox, KeepsEveryElementOverAYear) {
  ClosedBox box;
  ASSERT_FALSE(box.out.stopped) << box.out.stopMessage << box.out.out;
  auto out = box.Steps(1, 1, [&](int s) { box.Force(s); });
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  const peluna::ElementAmounts start = box.m.budget.heldAtStepStart;
  peluna::ElementAmounts last = box.Unexplained(start), worstStep{};
  std::vector<double> settledSolids, settledDiatoms;
  double larvae = 0.0;
  const int diatoms = box.Column("FDIAT");
  const int steps = 24 * 365;
  for (int step = 2; step <= steps; ++step) {
    out = box.Steps(step, step, [&](int s) { box.Force(s); });
    ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
    const auto left = box.Unexplained(start);
    for (std::size_t e = 0; e < left.size(); ++e) {
      if (start[e] > 0.0) worstStep[e] = std::max(worstStep[e], std::abs(left[e] - last[e]) / start[e]);
    }
    last = left;
    // The first storm, day 14.
    if (step == 24 * 14 || step == 24 * 15) {
      settledSolids.push_back(box.m.budget.settled[peluna::kBudgetSolids]);
      settledDiatoms.push_back(box.Settled(diatoms));
    }
    larvae = std::max(larvae, box.Water(box.Column("LARVAE1")));
    if (step % 24 == 0) {
      const std::string bad = box.Unsound();
      ASSERT_TRUE(bad.empty()) << "day " << step / 24 << ": " << bad;
    }
  }
  for (std::size_t e = 0; e < last.size(); ++e) {
    if (start[e] <= 0.0) continue;
    const bool solids = e == peluna::kBudgetSolids;
    EXPECT_LE(worstStep[e], solids ? 1e-8 : 6e-8) << peluna::kBudgetElementNames[e];
    EXPECT_LE(std::abs(last[e]), (solids ? 1e-7 : 3e-5) * start[e]) << peluna::kBudgetElementNames[e];
  }
  // The processes ran: the storm lifted settled solids and diatoms, the
  // fish spawned.
  ASSERT_EQ(settledSolids.size(), 2u);
  EXPECT_LT(settledSolids[1], 0.99 * settledSolids[0]);
  EXPECT_LT(settledDiatoms[1], 0.5 * settledDiatoms[0]);
  EXPECT_GT(larvae, 0.0);
}
