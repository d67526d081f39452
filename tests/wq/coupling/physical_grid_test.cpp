// The lake's grid mapping, its consistency check, the surface map and the
// time-series point.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "support/lakegrid.hpp"

using lakegrid::Lake;
using peluna::kNoCell;
using testsupport::Lines;
namespace pp = peluna_physical;

namespace {

using Ints = std::vector<int>;

Ints Row(const peluna::Grid& g, int row) {
  Ints r;
  for (int p = 0; p < g.bgrids; ++p) r.push_back(g.ColMap(row, p));
  return r;
}

}  // namespace

TEST(LakeGridMapping, OneListWithoutBottomBoundaryLayer) {
  Lake lake(1, 4);
  const auto& g = lake.m.grid;
  EXPECT_TRUE(lake.mapped.out.empty()) << lake.mapped.out;  // a consistent grid: MAP_CHECK is silent
  EXPECT_EQ(g.ngrids, 4);
  EXPECT_EQ(g.bgrids, 4);
  EXPECT_EQ(g.sgrids, 4);
  EXPECT_EQ(g.nwet, 4);
  EXPECT_EQ(g.KM1, (Ints{1, 2, 3, 3}));
  EXPECT_EQ(g.KP1, (Ints{0, 0, 1, 2}));
  for (const auto* map : {&g.IM1, &g.IP1, &g.JM1, &g.JP1, &g.BOT2SED, &g.SED2BOT, &g.CELL2COL, &g.v2d, &g.vec}) {
    EXPECT_EQ(*map, (Ints{0, 1, 2, 3}));
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Row(g, k), Ints(4, k));
  EXPECT_EQ(g.WPM, (Ints{1, 2, 3, 4}));  // a wet mask of cell numbers counted from 1
  EXPECT_EQ(g.ts.vss, 0);
  EXPECT_EQ(g.ts.vsb, 3);
  EXPECT_EQ(g.ts.vsc, 3);
  EXPECT_EQ(g.ts.vs2, 0);
  EXPECT_EQ(g.ts.vs, g.ts.ts3D);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(g.DWQ.DY[c], 1.0f);
    EXPECT_EQ(g.DWQ.DZ[c], 0.5f);  // the lake's thickness until the first packing
    for (int d = 0; d < 8; ++d) EXPECT_EQ(g.DWQ.Fetch(c, d), g.DWQ.DX[c]);
  }
  EXPECT_EQ(g.DWQ.DX[2], 102.0f);
}

TEST(LakeGridMapping, TwoListsWithBottomBoundaryLayer) {
  Lake lake(2, 3);
  const auto& g = lake.m.grid;
  EXPECT_EQ(g.ngrids, 6);
  EXPECT_EQ(g.IP1, (Ints{3, 4, 5, 3, 4, 5}));
  EXPECT_EQ(g.IM1, (Ints{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(g.FSMb, (Ints{0, 3, 1, 4, 2, 5}));  // (list, row), list fastest
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Row(g, k), Ints(6, 3 + k));  // the last list's cells
  // The fetch of list x and row k is value k * xn + x of the lake's array.
  EXPECT_EQ(g.DWQ.DX[g.Fsm(1, 0, 2)], 105.0f);
}

TEST(LakeGridMapping, TheStepWeatherIsViewedNotCopied) {
  Lake lake(1, 3);
  lake.airTemp = 21.5f;
  lake.vapPres = 14.0f;
  lake.shortwave = 0.0f;
  EXPECT_EQ(*lake.m.grid.HYS.AIRTEMP, 21.5f);
  EXPECT_EQ(*lake.m.grid.HYS.VAPPRES, 14.0f);
  EXPECT_EQ(*lake.m.grid.HYS.SHORTWAVE, 0.0f);
}

TEST(LakeGridMapping, MoreThanOneBasinStops) {
  peluna::Model m;
  m.run.DriverID = peluna::kDriverTOVRAL;
  m.grid.xn = 1;
  m.grid.yn = 2;
  m.grid.zn = 3;
  const std::vector<float> v(6, 1.0f);
  const auto outcome = testsupport::Capture([&] { pp::TOVRAL_map(m, v, v, v); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, zlt::kPlainStopText);
  EXPECT_EQ(outcome.out, " ****\tABORT(TOVRAL_map)  ****\n ngrids /= (xn * yn * zn)\n");
}

TEST(LakeGridMapping, MapCheckReportsOneSidedNeighbours) {
  Lake lake(1, 5);
  auto& g = lake.m.grid;
  std::fill(g.IP1.begin(), g.IP1.end(), 0);
  for (int c = 0; c < 5; ++c) g.IP1[c] = g.IM1[c] = c;
  g.IP1[2] = 4;  // cell 3 names cell 5 at i + 1; cell 5 names itself at i - 1
  g.IP1[1] = 3;  // and a dry cell is not checked
  g.WPM[1] = 0;
  const auto outcome = testsupport::Capture([&] { pp::MAP_CHECK(g); });
  EXPECT_EQ(outcome.out, "IP1 error at (  1,  1,  3) : value =     3\n");
}

TEST(LakeSurfaceMap, FollowsTheWaterAsTheLakeFills) {
  Lake lake(1, 6);
  const auto& g = lake.m.grid;
  lake.Pack({{0, 0, 0, 1, 2, 3}}, {{0, 0, 0, 90, 60, 30}});
  EXPECT_EQ(Row(g, g.SurfaceRow()), (Ints{kNoCell, kNoCell, kNoCell, 3, kNoCell, kNoCell}));
  EXPECT_EQ(Row(g, g.BottomRow()), (Ints{kNoCell, kNoCell, kNoCell, 3, 4, 5}));
  EXPECT_EQ(g.DWQ.LZ, (std::vector<float>{0, 0, 0, 0, 1, 3}));
  EXPECT_EQ(g.DWQ.HEIGHT, (std::vector<float>{3, 3, 3, 3, 2, 0}));
  EXPECT_EQ(g.ts.ts2D, 3);

  // One row more: the surface moves up and every depth below grows by it.
  lake.Pack({{0, 0, 0.5f, 1, 2, 3}}, {{0, 0, 95, 90, 60, 30}});
  EXPECT_EQ(Row(g, g.SurfaceRow())[2], 2);
  EXPECT_EQ(g.ts.ts2D, 2);
  EXPECT_EQ(g.DWQ.LZ, (std::vector<float>{0, 0, 0, 0.5f, 1.5f, 3.5f}));
  EXPECT_EQ(g.ts.vsc, 5);

  // A lake without water has no surface.
  lake.Pack({{0, 0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 0, 0}});
  EXPECT_EQ(Row(g, g.SurfaceRow()), Ints(6, kNoCell));
  EXPECT_EQ(Row(g, g.BottomRow()), Ints(6, kNoCell));
}

TEST(LakeSurfaceMap, BottomBoundaryLayerNeighboursFollowTheNestingOfAreas) {
  Lake lake(2, 4);
  const auto& g = lake.m.grid;
  // Rows 2 and 3 hold water in both lists; in row 1 only the internal list.
  lake.Pack({{0, 1, 1, 1}, {0, 0, 1, 1}}, {{0, 100, 80, 10}, {0, 0, 15, 40}});
  // Row 1 is the surface row of both lists; the boundary-layer cell there is
  // dry but still entered as a bottom cell.
  EXPECT_EQ(g.ColMap(g.SurfaceRow(), 1), 1);
  EXPECT_EQ(g.ColMap(g.SurfaceRow(), 5), 5);
  EXPECT_EQ(g.ColMap(g.BottomRow(), 5), 5);
  // Rows above the water have no neighbours.
  EXPECT_EQ(g.KM1[0], kNoCell);
  EXPECT_EQ(g.KP1[4], kNoCell);
  // Internal cell of row 2: half its area (40) exceeds the internal cell
  // below (10), which is smaller than its partner (40): below is the
  // boundary-layer cell. Above: 40 <= 100, the internal cell.
  EXPECT_EQ(g.KM1[2], 7);
  EXPECT_EQ(g.KP1[2], 1);
  // The surface cell of the boundary layer is dry: its cell above is the
  // internal cell of its row.
  EXPECT_EQ(g.KP1[5], 1);
  // Bottom cells are their own cells below.
  EXPECT_EQ(g.KM1[3], 3);
  EXPECT_EQ(g.KM1[7], 7);
  // Depths are carried through the chosen neighbours.
  EXPECT_EQ(g.DWQ.LZ[2], 1.0f);
  EXPECT_EQ(g.DWQ.LZ[7], 2.0f);
}

// The map is made from the lowest row dry in both lists: water in a row
// above it stays out of the map, and a map made over an earlier one (the
// surface rising to the top row, falling again, a row above the water
// filling, the layers changing under the same surface row) is the map a
// freshly mapped lake makes of the same layers.
TEST(LakeSurfaceMap, MadeFromTheLowestDryRowWhateverCameBefore) {
  struct State {
    std::vector<lakegrid::Column> thick, area;
  };
  const State states[] = {
      // Row 0 holds water above the dry row 1.
      {{{0.5f, 0, 1, 1, 2}, {0.5f, 0, 0, 1, 1}}, {{70, 0, 50, 30, 20}, {10, 0, 0, 12, 8}}},
      // Every row holds water: no surface anywhere.
      {{{0.5f, 1, 1, 1, 2}, {0, 0.5f, 1, 1, 1}}, {{70, 60, 50, 30, 20}, {0, 9, 8, 12, 8}}},
      // The water falls to the two deepest rows.
      {{{0, 0, 0, 1, 2}, {0, 0, 0, 1, 1}}, {{0, 0, 0, 30, 20}, {0, 0, 0, 12, 8}}},
      // And rises by two rows, the upper new row wet in the internal list only.
      {{{0, 0.5f, 1, 1, 2}, {0, 0, 1, 1, 1}}, {{0, 60, 50, 30, 20}, {0, 0, 8, 12, 8}}},
      // The layers below change, the surface row stays.
      {{{0, 0.7f, 2, 1, 0.5f}, {0, 0.2f, 0, 1, 1}}, {{0, 65, 40, 35, 20}, {0, 3, 0, 12, 8}}},
      // Only the deepest row holds water: it is the surface row and the bottom.
      {{{0, 0, 0, 0, 2}, {0, 0, 0, 0, 1}}, {{0, 0, 0, 0, 20}, {0, 0, 0, 0, 8}}},
  };
  Lake chained(2, 5, -0.7f);
  // Readers keep what they made from the bottom and surface rows while the
  // map's edition stands: it must move whenever those rows do.
  unsigned long long edition = 0;
  std::vector<Ints> rows;
  for (std::size_t s = 0; s < std::size(states); ++s) {
    Lake fresh(2, 5, -0.7f);
    fresh.Pack(states[s].thick, states[s].area);
    chained.Pack(states[s].thick, states[s].area);
    const auto& a = chained.m.grid;
    const auto& b = fresh.m.grid;
    for (int row : {a.BottomRow(), a.SurfaceRow()}) EXPECT_EQ(Row(a, row), Row(b, row)) << "state " << s;
    const std::vector<Ints> now{Row(a, a.BottomRow()), Row(a, a.SurfaceRow())};
    if (a.mapEdition == edition) {
      EXPECT_EQ(now, rows) << "state " << s;
    }
    // The layers changing under the same surface row leave the edition.
    if (s == 4) {
      EXPECT_EQ(a.mapEdition, edition);
    }
    edition = a.mapEdition;
    rows = now;
    EXPECT_EQ(a.KM1, b.KM1) << "state " << s;
    EXPECT_EQ(a.KP1, b.KP1) << "state " << s;
    EXPECT_EQ(a.DWQ.LZ, b.DWQ.LZ) << "state " << s;
    EXPECT_EQ(a.DWQ.HEIGHT, b.DWQ.HEIGHT) << "state " << s;
    // A map without a surface leaves the series point's column as it was.
    if (b.firstListSurface != kNoCell) {
      EXPECT_EQ(a.ts.ts2D, b.ts.ts2D) << "state " << s;
    }
    EXPECT_EQ(a.ts.ts3D, b.ts.ts3D) << "state " << s;
  }

  // The first state by hand: the map starts below row 1.
  Lake lake(2, 5);
  const auto& g = lake.m.grid;
  lake.Pack(states[0].thick, states[0].area);
  EXPECT_EQ(Row(g, g.BottomRow()), (Ints{kNoCell, kNoCell, 2, 3, 4, kNoCell, kNoCell, 7, 8, 9}));
  EXPECT_EQ(Row(g, g.SurfaceRow()), (Ints{kNoCell, kNoCell, 2, kNoCell, kNoCell, kNoCell, kNoCell, 7, kNoCell, kNoCell}));
  for (int c : {0, 1, 5, 6}) {
    EXPECT_EQ(g.KM1[static_cast<std::size_t>(c)], kNoCell) << c;
    EXPECT_EQ(g.KP1[static_cast<std::size_t>(c)], kNoCell) << c;
    EXPECT_EQ(g.DWQ.LZ[static_cast<std::size_t>(c)], 0.0f) << c;
  }
  EXPECT_EQ(g.KP1[2], 2);  // the surface cell is its own cell above
  EXPECT_EQ(g.KP1[7], 2);  // its dry partner looks to the internal cell
  EXPECT_EQ(g.DWQ.LZ[3], 1.0f);
  // Only the rings below the surface level count (the first list's cells
  // are numbered like its rows).
  EXPECT_EQ(g.firstListSurface, 2);
  EXPECT_EQ(g.DWQ.SEDAREA[0], 0.0f);
  EXPECT_EQ(g.DWQ.SEDAREA[2], 0.0f);
  EXPECT_EQ(g.DWQ.SEDAREA[3], 2.0f);  // 30 - (20 + 8)

  // With every row wet there is no surface, and row 0 has no water above.
  lake.Pack(states[1].thick, states[1].area);
  EXPECT_EQ(g.firstListSurface, kNoCell);
  EXPECT_EQ(Row(g, g.SurfaceRow()), Ints(10, kNoCell));
  EXPECT_EQ(g.KP1[0], 0);
  EXPECT_EQ(g.KP1[5], 0);  // a dry cell at the top looks to its partner

  // Water in the deepest row alone: its cells are their own cells below and
  // above, with their top faces at the surface.
  lake.Pack(states[5].thick, states[5].area);
  for (int c : {4, 9}) {
    EXPECT_EQ(g.KM1[static_cast<std::size_t>(c)], c) << c;
    EXPECT_EQ(g.KP1[static_cast<std::size_t>(c)], c) << c;
    EXPECT_EQ(g.DWQ.LZ[static_cast<std::size_t>(c)], 0.0f) << c;
  }
  EXPECT_EQ(g.KM1[3], kNoCell);
}

// The cell heights of a map of the two lists in one pass, bit for bit those
// of the face-by-face search for the deepest face: from the first cell's
// face down the first list below the surface row, then down the second.
// A deep lake with the bottom boundary layer, its areas and dry cells drawn
// at random so that every choice of neighbour is met, ties included: packed
// onto the grid as the mapping numbers it, and with two wet cells' numbers
// traded, every cell takes the same values and the map is the same map,
// position by position, bit for bit in its depths and heights.
TEST(LakeSurfaceMap, SameMapWhateverTheCellsNumbers) {
  constexpr int zn = 23;
  std::mt19937 random(80);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int trial = 0; trial < 30; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int surface = static_cast<int>(unit(random) * 6.0f);  // first wet row
    std::vector<lakegrid::Column> thick(2, lakegrid::Column(zn, 0.0f)), area = thick;
    for (int k = surface; k < zn; ++k) {
      // Below the top row a third of the partners dry, and some internal
      // cells whose partner holds water: no row below the surface is dry.
      const auto r = static_cast<std::size_t>(k);
      const bool partnerDry = k > surface && unit(random) < 0.33f;
      const bool internalDry = k > surface && !partnerDry && unit(random) < 0.2f;
      thick[0][r] = internalDry ? 0.0f : 0.1f + 2.0f * unit(random);
      thick[1][r] = partnerDry ? 0.0f : 0.1f + 2.0f * unit(random);
      // Even areas of 2 to 40 m2: half an area often equals another or a
      // difference of two, where the choice turns on the comparison's bound.
      area[0][r] = 2.0f * static_cast<float>(1 + static_cast<int>(20.0f * unit(random)));
      area[1][r] = 2.0f * static_cast<float>(1 + static_cast<int>(20.0f * unit(random)));
    }
    Lake mapped(2, zn), traded(2, zn);
    // The internal cell of row zn - 3 and the partner of row zn - 9 trade numbers.
    std::swap(traded.m.grid.Fsm(0, 0, zn - 3), traded.m.grid.Fsm(1, 0, zn - 9));
    std::swap(traded.m.grid.Fsmb(0, zn - 3), traded.m.grid.Fsmb(1, zn - 9));
    for (Lake* lake : {&mapped, &traded}) lake->Pack(thick, area);
    const auto& a = mapped.m.grid;
    const auto& b = traded.m.grid;
    // Where each cell of either grid lies: list * zn + row.
    auto positions = [](const peluna::Grid& g) {
      Ints at(static_cast<std::size_t>(g.ngrids), kNoCell);
      for (int x = 0; x < g.xn; ++x) {
        for (int k = 0; k < g.zn; ++k) at[static_cast<std::size_t>(g.Fsm(x, 0, k))] = x * g.zn + k;
      }
      return at;
    };
    const Ints whereA = positions(a), whereB = positions(b);
    auto place = [](const Ints& where, int c) { return c == kNoCell ? kNoCell : where[static_cast<std::size_t>(c)]; };
    for (int x = 0; x < 2; ++x) {
      for (int k = 0; k < zn; ++k) {
        const auto ca = static_cast<std::size_t>(a.Fsm(x, 0, k)), cb = static_cast<std::size_t>(b.Fsm(x, 0, k));
        SCOPED_TRACE("list " + std::to_string(x) + ", row " + std::to_string(k));
        EXPECT_EQ(place(whereA, a.KM1[ca]), place(whereB, b.KM1[cb]));
        EXPECT_EQ(place(whereA, a.KP1[ca]), place(whereB, b.KP1[cb]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.DWQ.DZ[ca]), std::bit_cast<std::uint32_t>(b.DWQ.DZ[cb]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.DWQ.AREA[ca]), std::bit_cast<std::uint32_t>(b.DWQ.AREA[cb]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.HYS.TEMP[ca]), std::bit_cast<std::uint32_t>(b.HYS.TEMP[cb]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.HYS.SAL[ca]), std::bit_cast<std::uint32_t>(b.HYS.SAL[cb]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.DWQ.LZ[ca]), std::bit_cast<std::uint32_t>(b.DWQ.LZ[cb]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.DWQ.HEIGHT[ca]), std::bit_cast<std::uint32_t>(b.DWQ.HEIGHT[cb]));
      }
    }
  }
}

TEST(LakeSurfaceMap, HeightsFollowTheDeepestFaceSoughtFaceByFace) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<lakegrid::Column> thicks[] = {
      {{0, 0.5f, 1, 1, 2}, {0, 0, 1, 1, 1}},
      {{0.5f, 0, 1, 1, 2}, {0.5f, 0, 0, 1, 3}},  // water above the dry row
      {{0, 0, 3, 0, 2}, {0, 0, 0, 4, 1}},        // each list deepest in turn
      {{0, 1, inf, 1, 1}, {0, 1, 1, 1, 1}},      // an endless layer
  };
  const std::vector<lakegrid::Column> area{{0, 60, 50, 30, 20}, {0, 9, 8, 12, 8}};
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  for (std::size_t s = 0; s < std::size(thicks); ++s) {
    Lake lake(2, 5);
    lake.Pack(thicks[s], area);
    const auto& g = lake.m.grid;
    const auto& LZ = g.DWQ.LZ;
    float deepest = LZ[0];
    for (int i = 0; i < 2; ++i) {
      for (int k = std::max(g.firstListSurface, 0) + 1; k < g.zn; ++k) {
        deepest = std::max(deepest, LZ[static_cast<std::size_t>(g.Fsm(i, 0, k))]);
      }
    }
    for (std::size_t c = 0; c < LZ.size(); ++c) {
      EXPECT_EQ(bits(g.DWQ.HEIGHT[c]), bits(deepest - LZ[c])) << "state " << s << ", cell " << c;
    }
  }
}

TEST(LakeTimeSeriesPoint, LevelsAndDepths) {
  struct Case {
    float configured;
    int ks;           // the level once placed, from 1
    float depth;      // the depth it stands for, m
    std::string out;  // what the placing printed
  };
  const std::string four = ffmt::ListInt(4), deepest = ffmt::ListReal(1.5f);
  // The lake as mapped: four rows of 0.5 m, every one wet.
  const Case cases[] = {
      {0.5f, 1, 0.25f, " \tThe timeseries layer number < 1 so setting to 1\n"},
      {3.0f, 3, 1.25f, ""},
      {9.0f, 4, 1.75f, " \tThe timeseries layer number > " + four + "  so setting to " + four + "\n"},
      {-1.2f, 3, 1.2f, ""},
      {0.0f, 1, 0.0f, ""},
      {-5.0f, 4, 1.5f, " \tThe timeseries depth > " + deepest + "  so setting to " + deepest + "\n"},
  };
  for (const auto& c : cases) {
    Lake lake(1, 4, c.configured);
    EXPECT_EQ(lake.m.grid.ts.ks, c.ks) << c.configured;
    EXPECT_FLOAT_EQ(lake.m.configExtras.ts_d, c.depth) << c.configured;
    EXPECT_EQ(lake.m.grid.ts.ts3D, c.ks - 1);
    EXPECT_EQ(lake.mapped.out, c.out) << c.configured;
  }
}

TEST(LakeTimeSeriesPoint, FollowedByTheSurfaceMap) {
  Lake lake(1, 6, -2.5f);
  lake.Pack({{0, 0, 0, 1, 2, 3}}, {{0, 0, 0, 90, 60, 30}});
  EXPECT_EQ(lake.m.grid.ts.ks, 5);  // top faces at 0, 1 and 3 m
  EXPECT_EQ(lake.m.grid.ts.ts3D, 4);

  // The lake falls below the point: it moves to the bottom row, at the
  // deepest top face, with a warning.
  const auto out = lake.Pack({{0, 0, 0, 0, 0.5f, 1}}, {{0, 0, 0, 0, 60, 30}});
  EXPECT_EQ(lake.m.grid.ts.ks, 6);
  EXPECT_EQ(lake.m.configExtras.ts_d, 0.5f);
  const auto lines = Lines(out.out);
  ASSERT_EQ(lines.size(), 2u) << out.out;
  EXPECT_EQ(lines[0], " ****  WARNING  ****");
  EXPECT_EQ(lines[1].rfind(" timeseries point no longer in water column, setting to layer:", 0), 0u) << lines[1];

  // Found again, silently, at the next map.
  EXPECT_TRUE(lake.Pack({{0, 0, 0, 0, 0.5f, 1}}, {{0, 0, 0, 0, 60, 30}}).out.empty());
  EXPECT_EQ(lake.m.grid.ts.ks, 6);
}

TEST(LakeTimeSeriesPoint, InTheBoundaryLayerWhereTheInternalCellIsDry) {
  Lake lake(2, 4, -0.2f);
  // Row 1 holds water only in the boundary-layer list.
  lake.Pack({{0, 0, 1, 1}, {0, 1, 1, 1}}, {{0, 0, 80, 20}, {0, 50, 20, 10}});
  const auto& ts = lake.m.grid.ts;
  EXPECT_EQ(ts.is, 2);
  EXPECT_EQ(ts.ks, 2);
  EXPECT_EQ(ts.ts3D, 5);
  EXPECT_EQ(lake.m.grid.DWQ.LZ[2], 1.0f);  // below the boundary-layer cell of row 1
}

TEST(LakeTimeSeriesPoint, UnknownDriversAreRefused) {
  Lake lake(1, 3);
  lake.m.run.DriverID = 7;
  auto outcome = testsupport::Capture([&] { pp::Get_FSMts(lake.m); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(Lines(outcome.out)[0], " ****\tABORT(Get_FSMts)  ****");
}
