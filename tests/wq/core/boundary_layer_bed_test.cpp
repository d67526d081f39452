// A Cladophora mat on the bed of a lake that keeps a bottom boundary layer,
// through the model's own set-up and step: the process matrix's inputs with
// its sloughed-vegetation case (the Lough Feeagh water quality and a
// Cladophora mat), laid onto a lake of two layer lists, the mean layers and
// the boundary layer on the lower rows, under a bottom stress above the
// mat's critical stress of sloughing. The bed's exchanges with the water
// (its uptake of nitrate, ammonium and phosphate, its release) wait in a
// buffer for the next step, when the lake may have thinned its boundary
// layer overnight to a remnant of a few litres on one row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "driven_lake.hpp"
#include "wq/core/peluna_budget.hpp"

namespace {

const std::string kMatrix = drivenlake::kExamples + "/wq-matrix/";

// Twelve rows of 1 m below a dry top row, 1 km2 at the top; the boundary
// layer holds a fifth of each of the lowest six rows, or, thinned, a litre
// on its row 8 alone.
struct MatLake : drivenlake::Lake {
  static constexpr int kFirstBoundaryRow = 6, kRemnantRow = 8;
  static constexpr float kRemnantArea = 1.0e-3f;  // m2, over a row of 1 m
  bool thinned = false;

  MatLake() {
    zn = 12;
    dry = 1;
    lists = 2;
    topArea = 1.0e6f;
    boundary = [this](int row) {
      if (thinned) return row == kRemnantRow ? std::pair{1.0f, kRemnantArea} : std::pair{0.0f, 0.0f};
      return row >= kFirstBoundaryRow ? std::pair{1.0f, 0.2f * Area(row)} : std::pair{0.0f, 0.0f};
    };
    // Nothing settles: the sloughed matter stays in the water.
    dir.Write("pelunaConfig.txt", drivenlake::ReplaceLine(drivenlake::Read(kMatrix + "cases/sloughed-vegetation/pelunaConfig.txt"), "! settf", "F ! settf"));
    for (const char* file : {"pelunaConst.txt", "pelunaInit.txt", "pelunaSediment.txt", "pelunaGeochem.txt"}) {
      dir.Write(file, drivenlake::Read(kMatrix + "base/" + file));
    }
    Start(2005121.0f);
  }

  // Light over the day, 500 W m-2 at noon, and a storm on the bed.
  void Force(int step) {
    const double hour = std::fmod((step - 0.5) * stepSeconds / 3600.0, 24.0);
    shortwave = static_cast<float>(std::max(0.0, 500.0 * std::sin((hour - 6.0) / 12.0 * 3.141592653589793)));
    std::fill(stress.begin(), stress.end(), 0.4f);
  }

  // What the water body holds less what its budget's terms and the floors
  // account for, by element.
  peluna::ElementAmounts Unexplained() {
    const peluna::ElementAmounts held = peluna_budget::Tally(m);
    const peluna::ElementAmounts floors = peluna_budget::FloorAmounts(m);
    peluna::ElementAmounts left{};
    for (std::size_t e = 0; e < left.size(); ++e) {
      left[e] = held[e] - floors[e];
      for (const auto& t : m.budget.crossed) left[e] -= t[e];
    }
    return left;
  }

  // Nitrate the bed of the boundary layer's rows waits to take from the
  // water over the next step, g.
  double BoundaryNitrateUptake() const {
    double taken = 0.0;
    for (int k = 0; k < zn; ++k) {
      const int p = m.grid.BOT2SED[static_cast<std::size_t>(m.grid.Fsm(1, 0, k))];
      if (p >= 0) taken -= std::min(0.0f, m.WQ3D.buf(p, peluna::kBufMacNO3)) * m.run.DTday;
    }
    return taken;
  }
};

}  // namespace

// Two days under the storm, the boundary layer thinning to its remnant at
// the end of the first: the mat sloughs, and each step accounts for the
// carbon, nitrogen and phosphorus it moves to the precision of the
// single-precision state. The remnant cannot give what the bed of the
// thinned rows takes; the interior water of those rows does.
TEST(BoundaryLayerBed, SloughingMatKeepsMassWhenTheBoundaryLayerThins) {
  MatLake lake;
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  ASSERT_EQ(lake.m.grid.xn, 2);
  auto out = lake.Steps(1, 1, [&](int s) { lake.Force(s); });
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  const peluna::ElementAmounts held = lake.m.budget.heldAtStepEnd;
  peluna::ElementAmounts last = lake.Unexplained(), worst{};
  float slough = 0.0f;
  double waiting = 0.0;
  for (int step = 2; step <= 48; ++step) {
    if (step == 25) {
      waiting = lake.BoundaryNitrateUptake();
      lake.thinned = true;
    }
    out = lake.Steps(step, step, [&](int s) { lake.Force(s); });
    ASSERT_FALSE(out.stopped) << "step " << step << ": " << out.stopMessage << out.out;
    const auto left = lake.Unexplained();
    for (std::size_t e = 0; e < left.size(); ++e) worst[e] = std::max(worst[e], std::abs(left[e] - last[e]));
    last = left;
    const auto& w = lake.m.benthic.work;
    for (std::size_t i = 0; i < w.nz; ++i) slough = std::max(slough, w.macSlough[i]);
    ASSERT_EQ(lake.Unsound(), "") << "step " << step;
  }
  // The mat sloughed, and the bed of the thinned rows was taking nitrate.
  EXPECT_GT(slough, 0.0f);
  EXPECT_GT(lake.Settled(lake.Column("IN_SLH")) + lake.Water(lake.Column("IN_SLH")), 0.0);
  EXPECT_GT(waiting, 100 * 1e-7 * held[peluna::kBudgetN]);
  for (const auto e : {peluna::kBudgetC, peluna::kBudgetN, peluna::kBudgetP}) {
    EXPECT_LT(worst[e], 1e-7 * held[e]) << peluna::kBudgetElementNames[e];
  }
}
