#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_utilities_river.hpp"

using peluna_utilities::FINDNEIGHBOURCELL;
using peluna_utilities::RIVER_FILL2D;
using peluna_utilities::RiverBank;
using testsupport::Capture;
using testsupport::Lines;

namespace {

// A plan grid of nx x ny columns with one level: cell i + nx j is its own
// point. Columns listed in `dry` have no cell at the level.
peluna::Grid PlanGrid(int nx, int ny, const std::vector<int>& dry = {}) {
  peluna::Grid g;
  g.xn = nx;
  g.yn = ny;
  g.zn = 1;
  g.ngrids = g.bgrids = nx * ny;
  g.colMap.assign(static_cast<std::size_t>(g.bgrids * g.mapRows()), peluna::kNoCell);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const int c = i + nx * j;
      g.IP1.push_back(i + 1 < nx ? c + 1 : c);
      g.IM1.push_back(i > 0 ? c - 1 : c);
      g.JP1.push_back(j + 1 < ny ? c + nx : c);
      g.JM1.push_back(j > 0 ? c - nx : c);
      g.CELL2COL.push_back(c);
      g.ColMap(0, c) = g.ColMap(g.BottomRow(), c) = g.ColMap(g.SurfaceRow(), c) = c;
    }
  }
  for (int c : dry) g.ColMap(0, c) = peluna::kNoCell;
  return g;
}

std::vector<float> Fill(const peluna::Grid& g, int mode, const RiverBank& down, const RiverBank& up = {}) {
  std::vector<float> field(static_cast<std::size_t>(g.bgrids), -1.0f);
  RIVER_FILL2D(field, mode, 0, g, down, up);
  return field;
}

}  // namespace

TEST(NeighbourCell, EightDirectionsAroundACell) {
  const auto g = PlanGrid(3, 3);
  const int centre = 4;  // (1, 1)
  // (+1,-1) (+1,0) (+1,+1) (0,+1) (-1,+1) (-1,0) (-1,-1) (0,-1)
  const int expected[] = {2, 5, 8, 7, 6, 3, 0, 1};
  for (int d = 1; d <= 8; ++d) EXPECT_EQ(FINDNEIGHBOURCELL(g, d, centre), expected[d - 1]) << d;

  // On the last i row there is no i+1 neighbour; without a j-1 neighbour
  // the diagonal (+1,-1) is the i step alone.
  EXPECT_EQ(FINDNEIGHBOURCELL(g, 2, 5), 5);
  EXPECT_EQ(FINDNEIGHBOURCELL(g, 1, 1), 2);

  // One row across, as under the lake driver: the j steps stay put.
  const auto line = PlanGrid(4, 1);
  for (int d : {1, 2, 3}) EXPECT_EQ(FINDNEIGHBOURCELL(line, d, 1), 2);
  for (int d : {5, 6, 7}) EXPECT_EQ(FINDNEIGHBOURCELL(line, d, 1), 0);
  for (int d : {4, 8}) EXPECT_EQ(FINDNEIGHBOURCELL(line, d, 1), 1);

  for (int d : {0, 9}) {
    auto o = Capture([&] { FINDNEIGHBOURCELL(g, d, centre); });
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.stopMessage, "FINDNEIGHBOURCELL:  search direction " + std::to_string(d) + " is not one of 1 to 8");
  }
}

TEST(RiverFill, InterpolationAlongABank) {
  const auto g = PlanGrid(5, 1);
  const std::vector<int> map{0, 1, 2, 3, 4};
  struct Case {
    std::vector<int> sites;
    std::vector<float> values;
    std::vector<float> field;
  } cases[] = {
      {{2}, {7.0f}, {7, 7, 7, 7, 7}},                   // head and tail of one site
      {{0, 4}, {0.0f, 8.0f}, {0, 2, 4, 6, 8}},          // linear between two sites
      {{1, 3}, {1.0f, 3.0f}, {1, 1, 2, 3, 3}},          // constant beyond the ends
      {{0, 2, 4}, {4.0f, 0.0f, 2.0f}, {4, 2, 0, 1, 2}},  // a shared site keeps its own value
  };
  for (const auto& t : cases) {
    EXPECT_EQ(Fill(g, peluna_utilities::kDownwardBank, {map, t.sites, t.values}), t.field);
  }
}

TEST(RiverFill, BanksByMode) {
  // A 4 x 2 grid: the downward bank runs along j = 0, the upward bank along
  // j = 1 and also reaches point 0.
  const auto g = PlanGrid(4, 2);
  const std::vector<int> downMap{0, 1, 2, 3}, upMap{0, 4, 5, 6, 7};
  const std::vector<int> downSites{0}, upSites{0};
  const std::vector<float> downValues{1.0f}, upValues{2.0f};
  const RiverBank down{downMap, downSites, downValues}, up{upMap, upSites, upValues};

  EXPECT_EQ(Fill(g, peluna_utilities::kBothBanks, down, up), (std::vector<float>{2, 1, 1, 1, 2, 2, 2, 2}));
  // One bank, spread sideways to the other row.
  EXPECT_EQ(Fill(g, peluna_utilities::kDownwardBank, down, up), (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(Fill(g, peluna_utilities::kUpwardBank, down, up), (std::vector<float>{2, 2, 2, 2, 2, 2, 2, 2}));
  // Another mode applies no bank: nothing to spread from.
  EXPECT_EQ(Fill(g, 3, down, up), (std::vector<float>(8, 0.0f)));
}

TEST(RiverFill, SpreadsAlongTheNeighbourMapsAndEnds) {
  // 4 x 3 grid, bank along j = 0 with values 0, 1, 2, 3; point 6 = (2, 1)
  // is dry, which leaves point 10 = (2, 2) reachable only from its i
  // neighbours; point 11 = (3, 2) is an island behind dry points 7 and 10.
  const std::vector<int> map{0, 1, 2, 3}, sites{0, 3};
  const std::vector<float> values{0.0f, 3.0f};
  {
    const auto g = PlanGrid(4, 3, {6});
    const auto field = Fill(g, peluna_utilities::kDownwardBank, {map, sites, values});
    // The bank values move up the columns through JP1; the dry point
    // blocks its column.
    EXPECT_EQ(field[6], 0.0f);  // dry keeps 0
    for (int i : {0, 1, 3}) {
      EXPECT_EQ(field[static_cast<std::size_t>(4 + i)], static_cast<float>(i));
      EXPECT_EQ(field[static_cast<std::size_t>(8 + i)], static_cast<float>(i));
    }
    EXPECT_EQ(field[10], 1.0f);  // from (1, 2) through IP1, the first map of the pass
  }
  {
    const auto g = PlanGrid(4, 3, {7, 10});
    auto o = Capture([&] {
      const auto field = Fill(g, peluna_utilities::kDownwardBank, {map, sites, values});
      EXPECT_EQ(field[11], 0.0f);  // no chain of neighbours reaches it: the fill stops
    });
    EXPECT_FALSE(o.stopped);
    EXPECT_EQ(o.out, "");
  }
}

TEST(RiverFill, WarnsOnLongFills) {
  // A line of 1002 points filled from its first: one point per pass, the
  // passes after the 1000th warn.
  const auto g = PlanGrid(1002, 1);
  const std::vector<int> map{0}, sites{0};
  const std::vector<float> values{5.0f};
  std::vector<float> field;
  auto o = Capture([&] { field = Fill(g, peluna_utilities::kDownwardBank, {map, sites, values}); });
  EXPECT_EQ(Lines(o.out), (std::vector<std::string>(2, " WARNING : Endless loop in River_fill()")));
  EXPECT_EQ(field, std::vector<float>(1002, 5.0f));
}

TEST(RiverFill, BadSitesStop) {
  const auto g = PlanGrid(3, 1);
  const std::vector<int> map{0, 1, 2}, outside{3}, twoSites{0, 2};
  const std::vector<float> one{1.0f}, two{1.0f, 1.0f};
  auto o = Capture([&] { Fill(g, peluna_utilities::kDownwardBank, {map, outside, one}); });
  EXPECT_EQ(o.stopMessage, "RIVER_FILL2D:  bank site position 3 is outside the bank's 3 cells");
  o = Capture([&] { Fill(g, peluna_utilities::kDownwardBank, {map, twoSites, one}); });
  EXPECT_EQ(o.stopMessage, "RIVER_FILL2D:  2 bank sites with 1 values");
  // A bank that the mode leaves out is not looked at.
  o = Capture([&] {
    EXPECT_EQ(Fill(g, peluna_utilities::kUpwardBank, {map, outside, one}, {map, twoSites, two}),
              (std::vector<float>{1, 1, 1}));
  });
  EXPECT_FALSE(o.stopped);
}
