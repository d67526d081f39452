// The position update of a state column on the lake grid: mass balance of
// the remap with and without the bottom boundary layer, the step distance,
// the surface and bottom cells, and the abort and loss reports.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "settling_lake.hpp"
#include "support/testsupport.hpp"
#include "wq/transport/peluna_settling_internal.hpp"

namespace {

std::uint64_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }
std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }


using settlingtest::Lake;

constexpr float kDT = 3600.0f;

struct Move {
  std::vector<float> result;
  std::vector<double> store;
  testsupport::Outcome outcome;
};

Move MoveColumn(Lake& lake, const std::vector<float>& velocity, const std::vector<float>& conc, bool withStore = true) {
  Move m;
  m.result.assign(conc.size(), -1.0f);
  m.store.assign(lake.sedArea.size(), 0.0f);
  const auto cells = lake.WetCells();
  const auto grid = lake.Grid(kDT);
  peluna::SedView view(m.store.data(), 1, m.store.size());
  m.outcome = testsupport::Capture([&] {
    peluna_settling::UpdatePositions(m.result, velocity, conc, cells, withStore ? &view : nullptr, grid,
                                     lake.state);
  });
  return m;
}

// Velocities per wet cell (m/s) that sink and rise by fractions and
// multiples of a layer within one step of an hour.
const std::vector<std::vector<float>> kVelocitySets = {
    {-1.0e-4f, -1.0e-4f, -1.0e-4f, -1.0e-4f, -1.0e-4f},  // a third of a metre down everywhere
    {-6.0e-4f, -2.0e-4f, -9.0e-4f, -3.0e-5f, -7.0e-4f},  // down across one and several layers
    {2.0e-4f, 5.0e-4f, 1.5e-4f, 9.0e-4f, 3.0e-4f},       // up, some past the surface
    {-5.0e-4f, 4.0e-4f, 0.0f, -8.0e-4f, 6.0e-4f},        // mixed, one cell still
};

TEST(UpdatePositions, RemapConservesMassCellByCell) {
  Lake lake = settlingtest::MakeLake({0.0f, 0.8f, 1.2f, 0.5f, 2.0f, 1.0f}, {0.0f, 900.0f, 700.0f, 650.0f, 300.0f, 120.0f});
  const std::vector<float> conc = {0.0f, 3.0f, 1.0f, 7.5f, 2.0f, 4.0f};
  const double before = settlingtest::WaterAmount(lake, conc);
  for (const auto& v : kVelocitySets) {
    const Move m = MoveColumn(lake, v, conc);
    ASSERT_FALSE(m.outcome.stopped) << m.outcome.out;
    const double after = settlingtest::WaterAmount(lake, m.result) + settlingtest::Sum(m.store);
    EXPECT_NEAR(after, before, 1e-5 * before);
    for (float c : m.result) EXPECT_GE(c, -1e-6f);
  }
}

TEST(UpdatePositions, RemapConservesMassPairByPair) {
  const std::vector<float> dz = {0.0f, 1.0f, 0.6f, 1.5f, 1.0f, 0.8f};
  const std::vector<float> meanAreas = {0.0f, 50.0f, 45.0f, 40.0f, 35.0f, 30.0f};
  // The second lake has a boundary-layer cell without area: what would
  // enter it goes to the mean cell of its layer.
  for (const auto& bblAreas : {std::vector<float>{0.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f},
                               std::vector<float>{0.0f, 10.0f, 0.0f, 10.0f, 10.0f, 10.0f}}) {
    Lake lake = settlingtest::MakeBBLLake(dz, meanAreas, bblAreas);
    const std::vector<float> conc = {0.0f, 3.0f, 1.0f, 7.5f, 2.0f, 4.0f, 0.0f, 1.0f, 6.0f, 0.5f, 3.0f, 2.0f};
    const double before = settlingtest::WaterAmount(lake, conc);
    for (const auto& set : kVelocitySets) {
      std::vector<float> v;
      for (int list = 0; list < 2; ++list) v.insert(v.end(), set.begin(), set.end());
      const Move m = MoveColumn(lake, v, conc);
      ASSERT_FALSE(m.outcome.stopped) << m.outcome.out;
      const double after = settlingtest::WaterAmount(lake, m.result) + settlingtest::Sum(m.store);
      EXPECT_NEAR(after, before, 1e-5 * before);
      for (std::size_t x = 0; x < conc.size(); ++x) {
        EXPECT_GE(m.result[x], -1e-6f);
        if (lake.area[x] * lake.DZ[x] == 0.0f) {
          EXPECT_EQ(m.result[x], 0.0f);
        }
      }
    }
  }
}

// Layers over a sloping bed hold less than their thickness times their top
// areas. Each cell's content sinks as a slab over its layer's plan area, as
// thick as holds the cell's volume: the remap keeps the mass, and what
// crosses a face is the concentration times the distance times the face's
// plan area, so a uniform column stays uniform below the surface layer,
// which alone loses water's worth, and each ring takes its own share.
TEST(UpdatePositions, LayersOverASlopingBedSinkThroughTheirFacesPlanAreas) {
  const std::vector<float> dz = {0.0f, 0.8f, 1.2f, 0.5f, 2.0f, 1.0f};
  const std::vector<float> plan = {0.0f, 900.0f, 700.0f, 650.0f, 300.0f, 120.0f};
  Lake lake = settlingtest::MakeLake(dz, plan);
  settlingtest::HoldLess(lake, {1.0f, 0.9f, 0.95f, 0.8f, 0.7f, 0.5f});
  const std::vector<float> conc = {0.0f, 3.0f, 1.0f, 7.5f, 2.0f, 4.0f};
  const double before = settlingtest::WaterAmount(lake, conc);
  for (const auto& v : kVelocitySets) {
    const Move m = MoveColumn(lake, v, conc);
    ASSERT_FALSE(m.outcome.stopped) << m.outcome.out;
    EXPECT_NEAR(settlingtest::WaterAmount(lake, m.result) + settlingtest::Sum(m.store), before, 1e-5 * before);
    for (float c : m.result) EXPECT_GE(c, -1e-6f);
  }

  const float C = 2.0f, d = 0.09f;  // 2.5e-5 m/s for an hour
  const std::vector<float> uniform = {0.0f, C, C, C, C, C};
  const Move m = MoveColumn(lake, std::vector<float>(5, -d / kDT), uniform);
  ASSERT_FALSE(m.outcome.stopped) << m.outcome.out;
  for (std::size_t c = 2; c < 6; ++c) EXPECT_NEAR(m.result[c], C, 1e-5f) << c;
  EXPECT_NEAR((C - m.result[1]) * lake.area[1] * dz[1], C * d * plan[1], 1e-3);
  for (std::size_t c = 1; c < 6; ++c) EXPECT_NEAR(m.store[c], C * d * lake.sedArea[c], 1e-3) << c;

  // Pairs of cells, each a share of its level's plan area.
  Lake pairs = settlingtest::MakeBBLLake(dz, {0.0f, 50.0f, 45.0f, 40.0f, 35.0f, 30.0f},
                                         {0.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f});
  settlingtest::HoldLess(pairs, {1.0f, 0.9f, 0.95f, 0.8f, 0.7f, 0.5f});
  const std::vector<float> twice = {0.0f, 3.0f, 1.0f, 7.5f, 2.0f, 4.0f, 0.0f, 1.0f, 6.0f, 0.5f, 3.0f, 2.0f};
  const double held = settlingtest::WaterAmount(pairs, twice);
  for (const auto& set : kVelocitySets) {
    std::vector<float> v;
    for (int list = 0; list < 2; ++list) v.insert(v.end(), set.begin(), set.end());
    const Move p = MoveColumn(pairs, v, twice);
    ASSERT_FALSE(p.outcome.stopped) << p.outcome.out;
    EXPECT_NEAR(settlingtest::WaterAmount(pairs, p.result) + settlingtest::Sum(p.store), held, 1e-5 * held);
    for (float c : p.result) EXPECT_GE(c, -1e-6f);
  }
}

TEST(UpdatePositions, BottomCellLosesTheSettledSlabToItsStore) {
  Lake lake = settlingtest::MakeLake({1.0f, 1.0f, 2.0f}, {100.0f, 80.0f, 50.0f});
  const std::vector<float> conc = {0.0f, 0.0f, 4.0f};
  // 0.5 m in the step: a quarter of the bottom cell's content reaches the bed.
  const Move m = MoveColumn(lake, {0.0f, 0.0f, -0.5f / kDT}, conc);
  EXPECT_NEAR(m.result[2], 4.0f * (1.0f - 0.5f / 2.0f), 1e-5f);
  EXPECT_NEAR(m.store[2], 0.5f * 50.0f * 4.0f, 1e-3f);
}

TEST(UpdatePositions, DistanceIsTruncatedToATenthOfAMillimetre) {
  Lake lake = settlingtest::MakeLake({1.0f, 1.0f}, {100.0f, 100.0f});
  const std::vector<float> conc = {0.0f, 10.0f};
  struct Case {
    float metres;
    float moved;
  };
  for (const Case c : {Case{0.00009f, 0.0f}, Case{0.00019f, 0.0001f}, Case{-0.00019f, 0.0001f}}) {
    const float v = c.metres / kDT;
    // Cell 2 rises into cell 1 (or settles into its bed): what it loses is
    // the truncated distance over its thickness.
    const Move m = MoveColumn(lake, {0.0f, v}, conc);
    EXPECT_NEAR(m.result[1], 10.0f * (1.0f - c.moved), 1e-5f) << c.metres;
  }
}

// The distances of a whole list taken at once must hold every bit of the
// distance taken one by one; a list with a distance out of the range of int
// or not a number is refused, as only the one by one form saturates.
TEST(UpdatePositions, DistancesOfAListGiveTheBitsOfTheDistanceOneByOne) {
  auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
  for (float DT : {kDT, 900.0f, 1.0f}) {
    std::vector<float> velocity = {0.0f, -0.0f, 0.0001f / kDT, -0.0001f / kDT, 0.00009f / kDT, 1.0e-30f, -3.0e-38f};
    // Up to 2e9 tenths of a millimetre in the step, near the end of the range.
    for (float v = 1.0e-9f; v * DT < 2.0e5f; v *= 1.37f) {
      velocity.push_back(v);
      velocity.push_back(-v * 1.01f);
    }
    std::vector<float> dist(velocity.size() + 1, -9.0f);
    ASSERT_TRUE(peluna_settling_detail::StepDistances(velocity, DT, std::span<float>(dist).first(velocity.size())));
    for (std::size_t i = 0; i < velocity.size(); ++i) {
      EXPECT_EQ(bits(dist[i]), bits(peluna_settling_detail::StepDistance(velocity[i], DT))) << velocity[i] << ' ' << DT;
    }
    EXPECT_EQ(dist.back(), -9.0f);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 3e9 tenths in a step of a second either way, and far past them.
  for (float odd : {nan, 3.0e5f, -3.0e5f, 1.0e30f, -std::numeric_limits<float>::infinity()}) {
    std::vector<float> list = {-1.0e-4f, odd, 2.0e-4f};
    std::vector<float> dist(list.size());
    EXPECT_FALSE(peluna_settling_detail::StepDistances(list, 1.0f, dist)) << odd;
  }
}

// A cell holds water where the product of its area and thickness, exact in
// double, lies above 0: the mark by their signs must agree on every pair of
// the values where signs, zeros, ends of the range and NaN meet.
TEST(UpdatePositions, WaterMarkAgreesWithTheProductOfAreaAndThickness) {
  using limits = std::numeric_limits<float>;
  std::vector<float> values = {0.0f, limits::denorm_min(), limits::min(), 1.0e-20f, 1.0f, 3.5e3f, limits::max(),
                               limits::infinity()};
  const std::size_t positive = values.size();
  for (std::size_t k = 0; k < positive; ++k) values.push_back(-values[k]);
  values.push_back(limits::quiet_NaN());
  for (float a : values) {
    for (float z : values) {
      EXPECT_EQ(peluna_settling_detail::HoldsWaterMark(a, z), static_cast<double>(a) * z > 0.0 ? 1 : 0)
          << a << ' ' << z;
    }
  }
}

// The end of a run of equal marks taken eight at a time must be the end a
// mark by mark walk finds, for runs that end within a word, on its edge and
// at the end of the list, and for marks other than 0 and 1.
TEST(UpdatePositions, RunOfMarksEndsWhereTheWalkEnds) {
  auto walk = [](const std::vector<unsigned char>& m, std::size_t from) {
    std::size_t end = from + 1;
    while (end < m.size() && m[end] == m[from]) ++end;
    return end;
  };
  std::vector<std::vector<unsigned char>> lists = {{1}, {0, 0, 0}, std::vector<unsigned char>(8, 1),
                                                   std::vector<unsigned char>(17, 0)};
  // Runs of lengths 1 to 19 in turn, of 0, 1 and 2.
  std::vector<unsigned char> runs;
  for (std::size_t length = 1; length < 20; ++length) runs.insert(runs.end(), length, length % 3);
  lists.push_back(runs);
  for (std::size_t length = 1; length <= 24; ++length) {
    std::vector<unsigned char> m(length + 9, 1);
    m[length] = 0;
    lists.push_back(m);
  }
  for (const auto& m : lists) {
    for (std::size_t from = 0; from < m.size(); ++from) {
      EXPECT_EQ(peluna_settling_detail::MarkRunEnd(m, from), walk(m, from)) << m.size() << ' ' << from;
    }
  }
}

TEST(UpdatePositions, RisingSurfaceCellKeepsItsContentAndTakesWhatRises) {
  Lake lake = settlingtest::MakeLake({0.0f, 1.0f, 1.0f}, {0.0f, 100.0f, 100.0f});
  const std::vector<float> conc = {0.0f, 2.0f, 6.0f};
  const Move m = MoveColumn(lake, {1.0e-3f, 0.25f / kDT}, conc);
  EXPECT_NEAR(m.result[1], 2.0f + 0.25f * 6.0f, 1e-5f);
  EXPECT_NEAR(m.result[2], 6.0f * 0.75f, 1e-5f);
}

TEST(UpdatePositions, CellSettlingByItsThicknessPassesItsLayerBed) {
  // Cell 1 settles by exactly its thickness: top on its own lower boundary,
  // bottom in cell 2; the bed under cell 1 takes S(1) C Z(1).
  Lake lake = settlingtest::MakeLake({1.0f, 2.0f, 1.0f}, {100.0f, 60.0f, 40.0f});
  const std::vector<float> conc = {5.0f, 0.0f, 0.0f};
  const Move m = MoveColumn(lake, {-1.0f / kDT, 0.0f, 0.0f}, conc);
  EXPECT_NEAR(m.store[0], 40.0f * 5.0f * 1.0f, 1e-3f);
  EXPECT_NEAR(m.result[1], 1.0f * 60.0f * 5.0f / (60.0f * 2.0f), 1e-5f);
  EXPECT_NEAR(m.result[0], 0.0f, 1e-6f);
}

TEST(UpdatePositions, WithoutAStoreTheLossIsReported) {
  Lake lake = settlingtest::MakeLake({1.0f, 1.0f}, {100.0f, 50.0f});
  const Move still = MoveColumn(lake, {0.0f, 0.0f}, {1.0f, 1.0f}, false);
  const auto lines = testsupport::Lines(still.outcome.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " ****  WARNING(UpdatePositions)  ****");
  EXPECT_EQ(lines[1], "   no sediment component set for settling, mass loss:");
  EXPECT_EQ(lines[2].rfind("  grams of mass loss = ", 0), 0u);
  EXPECT_FALSE(still.outcome.stopped);
}

// Layers whose depths do not follow their thicknesses put the displaced top
// below the displaced bottom; the update stops rather than move mass upward.
TEST(UpdatePositions, InconsistentLayersStopWithTheDirectionError) {
  Lake lake = settlingtest::MakeLake({1.0f, 1.0f, 1.0f, 1.0f}, {10.0f, 10.0f, 10.0f, 10.0f});
  lake.LZ = {0.0f, 3.0f, 1.0f, 1.6f};
  lake.DZ = {1.0f, 1.0f, 1.0f, 1.0f};
  const Move settle = MoveColumn(lake, {-1.5f / kDT, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
  ASSERT_TRUE(settle.outcome.stopped);
  EXPECT_EQ(settle.outcome.stopMessage, "Stop - Program terminated.");
  EXPECT_EQ(testsupport::Lines(settle.outcome.out),
            (std::vector<std::string>{" ****  ABORT(UpdatePositions)  ****",
                                      "   There has been a settling error in UpdatePositions"}));

  lake.LZ = {1.0f, 2.5f, 0.5f, 3.0f};
  // Cell 3 rises by 2.2 m: its top lies only in cell 2's span, its bottom
  // also in cell 0's, which the search reaches last.
  const Move rise = MoveColumn(lake, {0.0f, 0.0f, 0.0f, 2.2f / kDT}, {1.0f, 1.0f, 1.0f, 1.0f});
  ASSERT_TRUE(rise.outcome.stopped);
  EXPECT_EQ(testsupport::Lines(rise.outcome.out),
            (std::vector<std::string>{" ****  ABORT(UpdatePositions)  ****",
                                      "   There has been a rising error in UpdatePositions"}));
}

// A column broken in the middle leaves the displaced bottom of a rising
// slab without a cell: the update stops and names the maps.
TEST(UpdatePositions, ASlabWithoutACellStopsWithTheMaps) {
  Lake lake = settlingtest::MakeLake({1.0f, 1.0f, 1.0f, 1.0f}, {10.0f, 10.0f, 10.0f, 10.0f});
  lake.KM1[1] = 1;
  const Move m = MoveColumn(lake, {0.0f, 0.0f, 1.5f / kDT, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
  ASSERT_TRUE(m.outcome.stopped);
  EXPECT_EQ(m.outcome.stopMessage, "Stop - Program terminated.");
  const auto lines = testsupport::Lines(m.outcome.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " ****  ABORT(UpdatePositions)  ****");
  EXPECT_EQ(lines[1], "   at least one 'ks' or 'kb' cell map points to 0");
  EXPECT_EQ(lines[2].rfind(" vdo: ", 0), 0u);
  EXPECT_EQ(lines[3].rfind(" ks : ", 0), 0u);
  EXPECT_EQ(lines[4].rfind(" kb : ", 0), 0u);
}

// With the bottom boundary layer a map that runs in a circle stops the update
// only when a slab's walk runs into it; a walk that finds its cells first
// moves the slab as in the intact column.
TEST(UpdatePositions, ACircleInThePairMapsStopsOnlyTheWalkThatMeetsIt) {
  Lake intact = settlingtest::MakeBBLLake({1.0f, 1.0f, 1.0f, 1.0f}, {50.0f, 40.0f, 30.0f, 20.0f},
                                          {10.0f, 10.0f, 10.0f, 10.0f});
  Lake circle = intact;
  circle.KM1[6] = 5;  // the boundary-layer cells of rows 1 and 2 name each other as the cell below
  const std::vector<float> conc = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
  // Cell 4 sinks 0.2 m: its bottom lies in cell 5, found before the circle.
  const std::vector<float> past = {0.0f, 0.0f, 0.0f, 0.0f, -0.2f / kDT, 0.0f, 0.0f, 0.0f};
  const Move a = MoveColumn(intact, past, conc);
  const Move b = MoveColumn(circle, past, conc);
  ASSERT_FALSE(b.outcome.stopped) << b.outcome.out;
  EXPECT_EQ(a.result, b.result);
  EXPECT_EQ(a.store, b.store);

  // Cell 5 sinks too: its bottom lies in cell 6, which the circle never reaches.
  std::vector<float> into = past;
  into[5] = -0.2f / kDT;
  const Move c = MoveColumn(circle, into, conc);
  ASSERT_TRUE(c.outcome.stopped);
  const auto lines = testsupport::Lines(c.outcome.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "   at least one 'ks' or 'kb' cell map points to 0");
  EXPECT_EQ(lines[3].rfind(" ks: ", 0), 0u);
}

// Whether every walk down ends is kept from one update to the next while
// the list and the maps stay as they were; a circle that appears in the
// maps, or a list that comes to reach one, is found again.
TEST(UpdatePositions, AKeptAnswerOnTheWalksFollowsTheMapsAndTheList) {
  const std::vector<float> conc = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
  auto update = [&](Lake& lake, const std::vector<int>& cells, const std::vector<float>& v) {
    std::vector<float> result(conc.size());
    std::vector<double> store(conc.size(), 0.0);
    peluna::SedView view(store.data(), 1, store.size());
    return testsupport::Capture([&] {
      peluna_settling::UpdatePositions(result, v, conc, cells, &view, lake.Grid(kDT), lake.state);
    });
  };
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<float> sinking(all.size(), 0.0f);
  sinking[5] = -0.2f / kDT;  // its bottom lies in cell 6
  Lake lake = settlingtest::MakeBBLLake({1.0f, 1.0f, 1.0f, 1.0f}, {50.0f, 40.0f, 30.0f, 20.0f},
                                        {10.0f, 10.0f, 10.0f, 10.0f});
  ASSERT_FALSE(update(lake, all, sinking).stopped);
  lake.KM1[6] = 5;  // the boundary-layer cells of rows 1 and 2 name each other as the cell below
  EXPECT_TRUE(update(lake, all, sinking).stopped);

  // The same circle, first out of reach of the listed cells, then reached.
  Lake circle = settlingtest::MakeBBLLake({1.0f, 1.0f, 1.0f, 1.0f}, {50.0f, 40.0f, 30.0f, 20.0f},
                                          {10.0f, 10.0f, 10.0f, 10.0f});
  circle.KM1[6] = 5;
  ASSERT_FALSE(update(circle, {0, 1, 2, 3, 7}, std::vector<float>(5, -0.2f / kDT)).stopped);
  EXPECT_TRUE(update(circle, all, sinking).stopped);
}

// What a slab lays on the bed under a boundary-layer cell without water stays
// there, on that point's store, beside what it held: nothing that sinks past
// a ring is lost (the settled amounts were once kept at the points of the
// listed cells only, and fast-sinking slabs lost whatever they laid beyond).
TEST(UpdatePositions, WhatIsLaidOnTheBedOfADryBoundaryLayerCellIsKept) {
  Lake lake = settlingtest::MakeBBLLake({1.0f, 1.0f, 1.0f}, {50.0f, 30.0f, 20.0f}, {10.0f, 10.0f, 10.0f});
  lake.DZ[3] = 0.0f;  // the boundary-layer cell of the top row holds no water
  const std::vector<float> conc = {2.0f, 2.0f, 2.0f, 0.0f, 2.0f, 2.0f};
  const auto cells = lake.WetCells();
  ASSERT_EQ(cells.size(), 5u);
  // Sinking by less than a layer, and by more than the whole column.
  for (const float distance : {0.4f, 2.5f}) {
    const std::vector<float> v(5, -distance / kDT);
    Move m;
    m.result.assign(conc.size(), 0.0f);
    m.store = {0.0f, 0.0f, 0.0f, 123.0f, 0.0f, 0.0f};
    peluna::SedView view(m.store.data(), 1, m.store.size());
    const double before = settlingtest::WaterAmount(lake, conc) + settlingtest::Sum(m.store);
    peluna_settling::UpdatePositions(m.result, v, conc, cells, &view, lake.Grid(kDT), lake.state);
    const double after = settlingtest::WaterAmount(lake, m.result) + settlingtest::Sum(m.store);
    EXPECT_NEAR(after, before, 1e-6 * before) << distance;
    // The slabs that sink by less than a layer lay their plan area beyond
    // the row below on the bed of the row they leave.
    if (distance < 1.0f) {
      EXPECT_GT(m.store[3], 123.0f);
    }
    EXPECT_GE(m.store[3], 123.0f) << distance;
    EXPECT_GT(m.store[5], 0.0f) << distance;
  }
}

// A column that no slab moves is remapped in place; it must give every bit
// of the full remap, and leave the column to it whenever something would
// reach a cell without water, a slab moves, or the grid has no pairs.
TEST(UpdatePositions, StillColumnInPlaceGivesTheBitsOfTheRemap) {
  Lake lake = settlingtest::MakeBBLLake({0.0f, 0.7f, 1.3f, 0.9f, 2.1f}, {0.0f, 47.0f, 41.0f, 33.0f, 12.0f},
                                        {0.0f, 9.0f, 0.0f, 7.0f, 5.0f});
  const std::size_t n = lake.WetCells().size();
  auto bits = [](const auto& v) {
    std::vector<std::uint64_t> b;
    for (const auto x : v) b.push_back(Bits(x));
    return b;
  };
  // The column as the state table holds it, every other value, beside
  // another column that must not change.
  auto inPlace = [&](const std::vector<float>& conc, const std::vector<float>& v, const Lake& l,
                     std::vector<float>& out) {
    std::vector<float> table(2 * conc.size(), -7.0f);
    for (std::size_t x = 0; x < conc.size(); ++x) table[2 * x] = conc[x];
    Lake copy = l;
    const auto cells = copy.WetCells();
    const bool done =
        peluna_settling::UpdatePositionsStill(peluna::StridedView(table.data(), 2, conc.size()), v, cells,
                                              copy.Grid(kDT), copy.state);
    out.clear();
    for (std::size_t x = 0; x < conc.size(); ++x) {
      out.push_back(table[2 * x]);
      EXPECT_EQ(table[2 * x + 1], -7.0f);
    }
    return done;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Concentrations whose amounts round on the way there and back; the dry
  // row keeps values that the remap clears.
  std::vector<float> conc = {5.0f, 0.1f, 1.0f / 3.0f, 7.77f, 2.0e-7f, 3.0f, 1.3f, 6.1f, 0.3f, 9.9f};
  const std::vector<float> still(n, 0.0f);
  std::vector<float> slow(n, 0.0f);
  slow[2] = -0.00009f / kDT;  // under 0.1 mm in the step
  std::vector<float> sinking(n, 0.0f);
  sinking[1] = -0.2f / kDT;
  for (const auto& v : {still, slow}) {
    std::vector<float> got;
    ASSERT_TRUE(inPlace(conc, v, lake, got));
    const Move full = MoveColumn(lake, v, conc);
    EXPECT_EQ(bits(got), bits(full.result));
    EXPECT_EQ(full.store, std::vector<double>(full.store.size(), 0.0));
  }
  // Declined, the column untouched: a slab moves; a cell without water (the
  // ring of row 2, which has no area) holds a value whose amount is not 0;
  // the grid is a single list.
  // The slab that moves is the first, one within the list or the last.
  std::vector<float> firstSinks(n, 0.0f), lastRises(n, 0.0f);
  firstSinks[0] = -0.00011f / kDT;
  lastRises[n - 1] = 0.3f / kDT;
  std::vector<float> got;
  for (const auto& v : {sinking, firstSinks, lastRises}) {
    EXPECT_FALSE(inPlace(conc, v, lake, got));
    EXPECT_EQ(bits(got), bits(conc));
  }
  std::vector<float> odd = conc;
  odd[7] = nan;
  EXPECT_FALSE(inPlace(odd, still, lake, got));
  EXPECT_EQ(bits(got), bits(odd));
  Lake single = settlingtest::MakeLake({0.0f, 0.7f, 1.3f, 0.9f, 2.1f}, {0.0f, 47.0f, 41.0f, 33.0f, 12.0f});
  conc.resize(5);
  EXPECT_FALSE(inPlace(conc, std::vector<float>(4, 0.0f), single, got));
  EXPECT_EQ(bits(got), bits(conc));
}

// A column of the state table moved in place must hold every bit that the
// move into a result and a copy back give, store and loss report alike, and
// leave the other columns of the table alone; a single-list grid or a short
// column is left to the copying move.
TEST(UpdatePositions, ColumnMovedInPlaceGivesTheBitsOfTheMove) {
  Lake lake = settlingtest::MakeBBLLake({0.0f, 1.0f, 0.6f, 1.5f, 1.0f, 0.8f}, {0.0f, 50.0f, 45.0f, 40.0f, 35.0f, 30.0f},
                                        {0.0f, 10.0f, 0.0f, 10.0f, 10.0f, 10.0f});
  const auto cells = lake.WetCells();
  const auto grid = lake.Grid(kDT);
  auto bits = [](const auto& v) {
    std::vector<std::uint64_t> b;
    for (const auto x : v) b.push_back(Bits(x));
    return b;
  };
  // The dry ring of row 2 holds a value that the move clears or hands on.
  const std::vector<float> conc = {0.0f, 3.0f, 1.0f / 3.0f, 7.5f, 2.0f, 4.0f, 0.0f, 1.0f, 0.25f, 0.5f, 3.0f, 2.0e-7f};
  for (const auto& set : kVelocitySets) {
    std::vector<float> v(cells.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = set[i % set.size()];
    for (bool withStore : {true, false}) {
      std::vector<float> table(2 * conc.size(), -7.0f);
      for (std::size_t x = 0; x < conc.size(); ++x) table[2 * x] = conc[x];
      std::vector<double> store(lake.sedArea.size(), 0.3);
      peluna::SedView storeView(store.data(), 1, store.size());
      peluna::SettlingState state;
      bool done = false;
      const auto outcome = testsupport::Capture([&] {
        done = peluna_settling::UpdatePositionsInPlace(peluna::StridedView(table.data(), 2, conc.size()), v, cells,
                                                       withStore ? &storeView : nullptr, grid, state);
      });
      ASSERT_TRUE(done);
      Move full;
      full.result.assign(conc.size(), -1.0f);
      full.store.assign(lake.sedArea.size(), 0.3);
      peluna::SedView fullView(full.store.data(), 1, full.store.size());
      peluna::SettlingState other;
      full.outcome = testsupport::Capture([&] {
        peluna_settling::UpdatePositions(full.result, v, conc, cells, withStore ? &fullView : nullptr, grid, other);
      });
      std::vector<float> got;
      for (std::size_t x = 0; x < conc.size(); ++x) {
        got.push_back(table[2 * x]);
        EXPECT_EQ(table[2 * x + 1], -7.0f);
      }
      EXPECT_EQ(bits(got), bits(full.result));
      EXPECT_EQ(bits(store), bits(full.store));
      EXPECT_EQ(outcome.out, full.outcome.out);
    }
  }
  std::vector<float> table(conc.begin(), conc.end());
  const std::vector<float> still(cells.size(), -1.0e-4f);
  EXPECT_FALSE(peluna_settling::UpdatePositionsInPlace(peluna::StridedView(table.data(), 1, conc.size() - 1), still,
                                                       cells, nullptr, grid, lake.state));
  Lake single = settlingtest::MakeLake({0.0f, 0.7f, 1.3f}, {0.0f, 47.0f, 41.0f});
  const auto singleCells = single.WetCells();
  EXPECT_FALSE(peluna_settling::UpdatePositionsInPlace(peluna::StridedView(table.data(), 1, 3),
                                                       std::vector<float>(singleCells.size(), -1.0e-4f), singleCells,
                                                       nullptr, single.Grid(kDT), single.state));
  EXPECT_EQ(bits(table), bits(conc));
}

// Within a settling step the shares the slabs of one column laid are kept
// and laid again for the next column moved with the same velocities: that
// column, its store and the loss report must hold every bit of its own full
// move. Velocities that differ in one bit, or a new step on a changed grid,
// take the walk again.
TEST(UpdatePositions, KeptSharesGiveTheBitsOfTheWalk) {
  Lake lake = settlingtest::MakeBBLLake({0.0f, 1.0f, 0.6f, 1.5f, 1.0f, 0.8f}, {0.0f, 50.0f, 45.0f, 40.0f, 35.0f, 30.0f},
                                        {0.0f, 10.0f, 0.0f, 10.0f, 10.0f, 10.0f});
  const auto cells = lake.WetCells();
  auto bits = [](const auto& v) {
    std::vector<std::uint64_t> b;
    for (const auto x : v) b.push_back(Bits(x));
    return b;
  };
  const std::vector<float> first = {0.0f, 3.0f, 1.0f / 3.0f, 7.5f, 2.0f, 4.0f, 0.0f, 1.0f, 0.25f, 0.5f, 3.0f, 2.0e-7f};
  const std::vector<float> second = {0.0f, 0.7f, 9.0f, 1.0e-6f, 5.5f, 0.1f, 0.0f, 2.0f, 0.0f, 1.0f / 7.0f, 6.0f, 3.0f};
  // Concentrations that are not finite, which a share with a factor 0 turns
  // into a NaN where it lands.
  std::vector<float> third = second;
  third[3] = std::numeric_limits<float>::infinity();
  third[10] = std::numeric_limits<float>::quiet_NaN();
  // Moves `conc` in place as the settling step does, into its own store.
  struct InPlace {
    std::vector<float> values;
    std::vector<double> store;
    std::string out;
  };
  auto inPlace = [](const std::vector<float>& conc, const std::vector<float>& v, const std::vector<int>& listed,
                    const peluna_settling::CellGrid& grid, bool withStore, bool again, peluna::SettlingState& state) {
    InPlace r{conc, std::vector<double>(grid.sedArea.size(), 0.3), {}};
    peluna::SedView storeView(r.store.data(), 1, r.store.size());
    r.out = testsupport::Capture([&] {
              EXPECT_TRUE(peluna_settling::UpdatePositionsInPlace(peluna::StridedView(r.values.data(), 1, conc.size()),
                                                                  v, listed, withStore ? &storeView : nullptr, grid,
                                                                  state, again));
            }).out;
    return r;
  };
  auto expectWalk = [&](const InPlace& got, const std::vector<float>& conc, const std::vector<float>& v,
                        const peluna_settling::CellGrid& grid, bool withStore) {
    std::vector<float> result(conc.size(), -1.0f);
    std::vector<double> store(grid.sedArea.size(), 0.3);
    peluna::SedView view(store.data(), 1, store.size());
    peluna::SettlingState fresh;
    const auto outcome = testsupport::Capture([&] {
      peluna_settling::UpdatePositions(result, v, conc, cells, withStore ? &view : nullptr, grid, fresh);
    });
    EXPECT_EQ(bits(got.values), bits(result));
    EXPECT_EQ(bits(got.store), bits(store));
    EXPECT_EQ(got.out, outcome.out);
  };
  for (const auto& set : kVelocitySets) {
    std::vector<float> v(cells.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = set[i % set.size()];
    std::vector<float> nudged = v;
    nudged[3] = std::nextafter(nudged[3], 1.0f);
    for (bool withStore : {true, false}) {
      SCOPED_TRACE(testing::Message() << "velocity " << v[0] << (withStore ? " with store" : " without store"));
      const auto grid = lake.Grid(kDT);
      peluna::SettlingState state;
      state.work.keepViscosities = true;
      expectWalk(inPlace(first, v, cells, grid, withStore, true, state), first, v, grid, withStore);
      ASSERT_TRUE(state.work.sharesKept);
      expectWalk(inPlace(second, v, cells, grid, withStore, true, state), second, v, grid, withStore);
      expectWalk(inPlace(third, v, cells, grid, withStore, true, state), third, v, grid, withStore);
      expectWalk(inPlace(first, nudged, cells, grid, withStore, false, state), first, nudged, grid, withStore);
      expectWalk(inPlace(second, v, cells, grid, withStore, false, state), second, v, grid, withStore);
      // The next step, on a grid whose layers moved.
      state.work.volumesKnown = false;
      Lake moved = lake;
      moved.DZ[3] = 1.1f;
      for (int x : {4, 5}) moved.LZ[static_cast<std::size_t>(x)] -= 0.4f;
      moved.LZ[9] -= 0.4f;
      moved.DZ[9] = 1.1f;
      for (int x : {10, 11}) moved.LZ[static_cast<std::size_t>(x)] -= 0.4f;
      const auto movedGrid = moved.Grid(kDT);
      expectWalk(inPlace(second, v, cells, movedGrid, withStore, false, state), second, v, movedGrid, withStore);
    }
  }
}

// Columns moved together with the same velocities, each with its store,
// hold every bit that moving them in place one after the other gives, in
// one walk for all, or from shares kept by a column moved before with the
// same velocities (laid four, three, two and one at a time), also with
// values that are not finite; columns or stores named twice, still
// velocities and a single-list grid leave everything untouched.
TEST(UpdatePositions, ColumnsMovedTogetherGiveTheBitsOfTheMovesOneByOne) {
  Lake lake = settlingtest::MakeBBLLake({0.0f, 1.0f, 0.6f, 1.5f, 1.0f, 0.8f}, {0.0f, 50.0f, 45.0f, 40.0f, 35.0f, 30.0f},
                                        {0.0f, 10.0f, 0.0f, 10.0f, 10.0f, 10.0f});
  const auto cells = lake.WetCells();
  const auto grid = lake.Grid(kDT);
  const int ncells = lake.ncells();
  const int points = static_cast<int>(lake.sedArea.size());
  constexpr int kColumns = 9;
  // Values that round on the way to amounts and back; every other column
  // holds +0 in the cells without water, the others a value there.
  auto filled = [&](peluna::StateTable& table, peluna::SedTable& stores) {
    table.Allocate(ncells, kColumns);
    stores.Allocate(points, kColumns);
    for (int q = 1; q <= kColumns; ++q) {
      for (int x = 0; x < ncells; ++x) table(x, q) = (0.37f * static_cast<float>(q) + 1.1f * static_cast<float>(x)) / 3.0f;
      if (q % 2 == 1) {
        for (int x : {0, 6, 8}) table(x, q) = 0.0f;
      }
      for (int p = 0; p < points; ++p) stores(p, q) = 0.3f * static_cast<float>(q) + static_cast<float>(p);
    }
  };
  auto bits = [](const auto& t) {
    std::vector<std::uint64_t> b;
    for (int x = 0; x < t.rows() * t.cols(); ++x) b.push_back(Bits(t.data()[x]));
    return b;
  };
  const std::vector<int> columns = {2, 5, 1, 7, 3, 6, 9, 4};
  const std::vector<int> storeColumns = {7, 1, 3, 2, 6, 5, 4, 8};
  for (const auto& set : kVelocitySets) {
    std::vector<float> v(cells.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = set[i % set.size()];
    for (std::size_t count : {2u, 3u, 5u, 8u}) {
      // Primed: column 8 moved in place first, keeping the shares of these
      // velocities for the columns that follow; poisoned: a slab of two
      // columns holds a value that is not finite.
      for (const bool primed : {false, true}) {
        for (const bool poisoned : {false, true}) {
          SCOPED_TRACE(testing::Message() << "velocity " << v[0] << ", " << count << " columns, primed " << primed
                                          << ", poisoned " << poisoned);
          const std::span<const int> cols = std::span<const int>(columns).first(count);
          const std::span<const int> stores = std::span<const int>(storeColumns).first(count);
          peluna::StateTable together, oneByOne;
          peluna::SedTable togetherStores, oneByOneStores;
          filled(together, togetherStores);
          filled(oneByOne, oneByOneStores);
          peluna::SettlingState state, other;
          state.work.keepViscosities = other.work.keepViscosities = true;
          for (auto [table, storeTable, st] : {std::tuple{&together, &togetherStores, &state},
                                               std::tuple{&oneByOne, &oneByOneStores, &other}}) {
            if (poisoned) {
              (*table)(3, cols[0]) = std::numeric_limits<float>::infinity();
              (*table)(10, cols[count - 1]) = std::numeric_limits<float>::quiet_NaN();
            }
            if (primed) {
              const peluna::SedView store = storeTable->Column(9);
              ASSERT_TRUE(peluna_settling::UpdatePositionsInPlace(table->Column(8), v, cells, &store, grid, *st, true));
            }
          }
          ASSERT_TRUE(
              peluna_settling::UpdatePositionsTogether(together, cols, togetherStores, stores, v, cells, grid, state));
          for (std::size_t r = 0; r < count; ++r) {
            const peluna::SedView store = oneByOneStores.Column(stores[r]);
            ASSERT_TRUE(peluna_settling::UpdatePositionsInPlace(oneByOne.Column(cols[r]), v, cells, &store, grid,
                                                                other, r + 1 < count));
          }
          EXPECT_EQ(bits(together), bits(oneByOne));
          EXPECT_EQ(bits(togetherStores), bits(oneByOneStores));
        }
      }
    }
  }
  peluna::StateTable table, tableBefore;
  peluna::SedTable stores, storesBefore;
  filled(table, stores);
  filled(tableBefore, storesBefore);
  const std::vector<float> sinking(cells.size(), -1.0e-4f);
  auto declined = [&](std::vector<int> cols, std::vector<int> storeCols, peluna::SedTable& storeTable,
                      const std::vector<float>& v, const Lake& l) {
    const auto g = l.Grid(kDT);
    const auto listed = l.WetCells();
    peluna::SettlingState state;
    return !peluna_settling::UpdatePositionsTogether(table, cols, storeTable, storeCols,
                                                     std::vector<float>(listed.size(), v[0]), listed, g, state);
  };
  EXPECT_TRUE(declined({2, 2}, {1, 3}, stores, sinking, lake));
  EXPECT_TRUE(declined({2, 5}, {3, 3}, stores, sinking, lake));
  EXPECT_TRUE(declined({2}, {1}, stores, sinking, lake));
  EXPECT_TRUE(declined({1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, stores, sinking, lake));
  EXPECT_TRUE(declined({2, 5}, {1, 3}, stores, std::vector<float>(1, 0.0f), lake));
  EXPECT_TRUE(declined({2, 5}, {1, 3}, stores, sinking, settlingtest::MakeLake({0.0f, 0.7f, 1.3f}, {0.0f, 47.0f, 41.0f})));
  EXPECT_EQ(bits(table), bits(tableBefore));
  EXPECT_EQ(bits(stores), bits(storesBefore));
}

// Shares kept for the next column lay on a point of the store under a cell
// that is not listed what the walk lays there: the column moved from the
// kept shares holds every bit of its own walk, store included.
TEST(UpdatePositions, KeptSharesLayOnTheStoreOutsideTheListedCellsAsTheWalkDoes) {
  Lake lake = settlingtest::MakeBBLLake({1.0f, 1.0f, 1.0f}, {50.0f, 30.0f, 20.0f}, {10.0f, 10.0f, 10.0f});
  lake.DZ[3] = 0.0f;  // the boundary-layer cell of the top row holds no water
  const auto cells = lake.WetCells();
  const auto grid = lake.Grid(kDT);
  // Every slab sinks into the row below and lays on the bed of its own row.
  const std::vector<float> v(cells.size(), -0.4f / kDT);
  const std::vector<double> storeBefore = {0.0, 0.0, 0.0, 123.0, 0.5, 0.25};
  auto bits = [](const auto& x) {
    std::vector<std::uint64_t> b;
    for (const auto y : x) b.push_back(Bits(y));
    return b;
  };
  peluna::SettlingState state;
  state.work.keepViscosities = true;
  for (const auto& conc : {std::vector<float>{2.0f, 2.0f, 2.0f, 0.0f, 2.0f, 2.0f},
                           std::vector<float>{1.0f / 3.0f, 5.0f, 0.7f, 0.0f, 9.0f, 1.0e-6f}}) {
    std::vector<float> values = conc;
    std::vector<double> store = storeBefore;
    peluna::SedView storeView(store.data(), 1, store.size());
    ASSERT_TRUE(peluna_settling::UpdatePositionsInPlace(peluna::StridedView(values.data(), 1, values.size()), v,
                                                        cells, &storeView, grid, state, true));
    EXPECT_TRUE(state.work.sharesKept);
    std::vector<float> result(conc.size(), -1.0f);
    std::vector<double> walked = storeBefore;
    peluna::SedView walkedView(walked.data(), 1, walked.size());
    peluna::SettlingState fresh;
    peluna_settling::UpdatePositions(result, v, conc, cells, &walkedView, grid, fresh);
    EXPECT_EQ(bits(values), bits(result));
    EXPECT_EQ(bits(store), bits(walked));
    EXPECT_GT(store[3], 123.0);
    EXPECT_GT(store[4], storeBefore[4]);
  }
}

// A slab that sinks out of its own pair and ends in the next one is laid
// without the walk, and holds every bit the walk gives it. The shares kept
// for a column that another follows are written down by the walk pair by
// pair, so the column moved from them is the reference. Short distances take
// the short way from most cells; the walk is left the slabs that end in their
// own pair (a boundary-layer cell thicker than its mean cell), that cross a
// whole pair, that reach the bottom pair, that rise or stay, and the cells of
// a boundary-layer row without area.
TEST(UpdatePositions, SlabsSinkingIntoThePairBelowGiveTheBitsOfTheWalk) {
  Lake lake = settlingtest::MakeBBLLake({0.0f, 1.0f, 0.6f, 1.5f, 1.0f, 0.8f, 0.7f},
                                        {0.0f, 50.3f, 45.1f, 40.7f, 35.2f, 30.9f, 20.3f},
                                        {0.0f, 10.1f, 0.0f, 10.3f, 12.7f, 10.2f, 9.1f});
  lake.DZ[static_cast<std::size_t>(lake.zn + 3)] = 1.7f;
  // Lake bed under the mean cells too, as on the lake model's grid.
  for (std::size_t m = 1; m < 6; ++m) lake.sedArea[m] = 4.5f - 0.5f * static_cast<float>(m);
  const auto cells = lake.WetCells();
  const auto grid = lake.Grid(kDT);
  auto bits = [](const auto& x) {
    std::vector<std::uint64_t> b;
    for (const auto y : x) b.push_back(Bits(y));
    return b;
  };
  const std::vector<float> conc = {0.0f, 3.0f, 1.0f / 3.0f, 7.5f, 2.0f, 4.0f, 1.0e-6f,
                                   0.0f, 1.0f, 0.25f,        0.5f, 3.0f, 2.0e-7f, 6.0f};
  const std::vector<std::vector<float>> velocitySets = {
      {-2.0e-5f},                                          // 7 cm down everywhere
      {-1.0e-5f, -3.3e-5f, -5.0e-4f, -2.0e-6f, 0.0f, 1.0e-5f},  // mixed, one across a pair
  };
  for (const auto& set : velocitySets) {
    std::vector<float> v(cells.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = set[i % set.size()];
    for (bool withStore : {true, false}) {
      SCOPED_TRACE(testing::Message() << "velocity " << v[1] << (withStore ? " with store" : " without store"));
      struct Moved {
        std::vector<float> values;
        std::vector<double> store;
        std::string out;
      };
      auto move = [&](bool again, peluna::SettlingState& state) {
        Moved r{conc, std::vector<double>(grid.sedArea.size(), 0.3), {}};
        peluna::SedView storeView(r.store.data(), 1, r.store.size());
        r.out = testsupport::Capture([&] {
                  EXPECT_TRUE(peluna_settling::UpdatePositionsInPlace(
                      peluna::StridedView(r.values.data(), 1, r.values.size()), v, cells,
                      withStore ? &storeView : nullptr, grid, state, again));
                }).out;
        return r;
      };
      peluna::SettlingState walkState, state;
      const Moved walked = move(true, walkState);
      ASSERT_TRUE(walkState.work.sharesKept);
      const Moved laid = move(false, state);
      EXPECT_EQ(bits(laid.values), bits(walked.values));
      EXPECT_EQ(bits(laid.store), bits(walked.store));
      EXPECT_EQ(laid.out, walked.out);
    }
  }
}

TEST(UpdatePositions, OtherDriversGiveZeros) {
  Lake lake = settlingtest::MakeLake({1.0f}, {10.0f});
  std::vector<float> result(1, 5.0f);
  auto grid = lake.Grid(kDT);
  grid.DriverID = 5;
  const std::vector<int> cells = {0};
  peluna_settling::UpdatePositions(result, std::vector<float>{-1e-3f}, std::vector<float>{2.0f}, cells, nullptr,
                                   grid, lake.state);
  EXPECT_EQ(result[0], 0.0f);
}

}  // namespace
