// The per-step packing of the lake's physics, the bed walk of the settled
// store and the cell accessors.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/lakegrid.hpp"

using lakegrid::Column;
using lakegrid::Lake;
namespace pp = peluna_physical;

namespace {

using Floats = std::vector<float>;

// Column totals of the settled store.
std::vector<double> Totals(const peluna::Model& m) {
  const auto& sed = m.WQ3D.sed;
  std::vector<double> total(static_cast<std::size_t>(sed.cols()), 0.0);
  for (int r = 0; r < sed.rows(); ++r) {
    for (int j = 1; j <= sed.cols(); ++j) total[static_cast<std::size_t>(j - 1)] += sed(r, j);
  }
  return total;
}

// Runs the walk from the lake's previous areas to new ones.
void Walk(Lake& lake, const std::vector<Column>& oldAreas, const std::vector<Column>& newAreas, int wetCells) {
  const auto o = lake.Values(oldAreas), n = lake.Values(newAreas);
  pp::AREA_TOVRAL(lake.m, lake.View(n), lake.View(o), wetCells);
}

// The same walk with the old areas laid out with a spare list: no new ring
// can be taken over from the old areas' rings, so every ring is worked out.
void WalkInFull(Lake& lake, const std::vector<Column>& oldAreas, const std::vector<Column>& newAreas, int wetCells) {
  std::vector<Column> spare = oldAreas;
  spare.emplace_back(oldAreas[0].size(), 0.0f);
  const auto o = lake.Values(spare), n = lake.Values(newAreas);
  pp::AREA_TOVRAL(lake.m, lake.View(n), {o, lake.m.grid.xn + 1, lake.m.grid.zn + 1}, wetCells);
}

std::vector<std::uint64_t> Bits(const std::vector<double>& v) {
  std::vector<std::uint64_t> b;
  for (double x : v) b.push_back(std::bit_cast<std::uint64_t>(x));
  return b;
}

Floats Sed(const peluna::Model& m, int column) {
  Floats v;
  for (int r = 0; r < m.WQ3D.sed.rows(); ++r) v.push_back(m.WQ3D.sed(r, column));
  return v;
}

}  // namespace

TEST(LakePacking, CellsTakeTheLayersAndTheirBedRings) {
  Lake lake(1, 5);
  const auto& g = lake.m.grid;
  lake.Pack({{0, 1, 1, 1, 2}}, {{0, 50, 60, 60, 30}});
  EXPECT_EQ(g.HYS.TEMP, (Floats{10, 11, 12, 13, 14}));
  EXPECT_EQ(g.DWQ.DZ, (Floats{0, 1, 1, 1, 2}));
  EXPECT_EQ(g.DWQ.AREA, (Floats{0, 50, 60, 60, 30}));
  // A dry slot has no bed, a slot smaller than the one below a negative
  // ring, one as large as the one below and the deepest their whole area.
  EXPECT_EQ(g.DWQ.SEDAREA, (Floats{0, -10, 60, 30, 30}));
}

// With the layers' volumes the cells are as deep as their layers and hold
// their layers' volumes (a layer over a sloping bed holds less than its
// thickness times its top area): the column is the lake's depth, the
// amounts the layers' own. The bed's rings, the lake's surface and the
// walk keep to the plan areas; the walk leaves the cells' areas alone.
TEST(LakePacking, CellsAsDeepAsTheirLayersHoldTheirVolumes) {
  Lake lake(1, 5);
  const auto& g = lake.m.grid;
  const auto& d = g.DWQ;
  lake.Pack({{0, 1, 2, 1.5f, 1.3f}}, {{0, 100, 80, 50, 20}}, {{0, 90, 130, 52, 13}});
  EXPECT_EQ(d.DZ, (Floats{0, 1, 2, 1.5f, 1.3f}));
  EXPECT_EQ(d.PLANAREA, (Floats{0, 100, 80, 50, 20}));
  for (std::size_t c = 1; c < 5; ++c) {
    EXPECT_FLOAT_EQ(d.DZ[c] * d.AREA[c], (Floats{0, 90, 130, 52, 13})[c]) << c;
    EXPECT_LT(d.AREA[c], d.PLANAREA[c]) << c;
  }
  EXPECT_EQ(d.AREA[0], 0.0f);
  EXPECT_EQ(d.SEDAREA, (Floats{0, 20, 30, 30, 20}));
  // The depths of the cells' tops are the lake's.
  EXPECT_EQ(d.LZ, (Floats{0, 0, 1, 3, 4.5f}));
  const Floats cellAreas = d.AREA;

  // The walk to the same plan areas a step later, and to those of a risen
  // surface: the rings and the plan areas follow, the cells' areas are the
  // packing's.
  lake.m.WQ3D.sed.Allocate(g.sgrids, 1);
  Walk(lake, {{0, 100, 80, 50, 20}}, {{0, 100, 80, 50, 20}}, 4);
  EXPECT_EQ(d.AREA, cellAreas);
  Walk(lake, {{0, 100, 80, 50, 20}}, {{110, 100, 80, 50, 20}}, 5);
  EXPECT_EQ(d.PLANAREA, (Floats{110, 100, 80, 50, 20}));
  EXPECT_EQ(d.SEDAREA, (Floats{10, 20, 30, 30, 20}));
  EXPECT_EQ(d.AREA, cellAreas);

  // Without the volumes both areas are the plan areas, as the walk keeps them.
  Lake plain(1, 5);
  plain.Pack({{0, 1, 2, 1.5f, 1.3f}}, {{0, 100, 80, 50, 20}});
  EXPECT_EQ(plain.m.grid.DWQ.AREA, (Floats{0, 100, 80, 50, 20}));
  EXPECT_EQ(plain.m.grid.DWQ.PLANAREA, plain.m.grid.DWQ.AREA);
}

TEST(LakePacking, WindIsCalmAtTheFirstPackingThenTheLakes) {
  Lake lake(2, 3);
  const auto& h = lake.m.grid.HYS;
  lake.Pack({{0, 1, 1}, {0, 1, 1}}, {{0, 9, 5}, {0, 3, 2}});
  EXPECT_EQ(h.UWIND, Floats(6, 0.0f));
  lake.winds = {4.5f, 4.5f};
  lake.Pack({{0, 1, 1}, {0, 1, 1}}, {{0, 9, 5}, {0, 3, 2}});
  EXPECT_EQ(h.UWIND, Floats(6, 4.5f));  // both lists, dry slots included
  EXPECT_EQ(h.VWIND, Floats(6, 0.0f));
}

// The copy over the mapped plane and the copy through the position maps
// fill every field alike, bit for bit, whether the plane is numbered list by
// list (as the grid mapping numbers it, each list's values dealt out in
// order) or otherwise; the heights follow the depths the map found.
TEST(LakePacking, PlaneCopyMatchesTheCopyByPosition) {
  const std::vector<Column> thick{{0, 0, 1, 2, 0.5f}, {0, 0.5f, 0, 1, 2}};
  const std::vector<Column> area{{0, 0, 40, 30, 20}, {0, 12, 0, 9, 8}};
  const auto bits = [](const Floats& v) {
    std::vector<std::uint32_t> b;
    for (float x : v) b.push_back(std::bit_cast<std::uint32_t>(x));
    return b;
  };
  for (const bool renumbered : {false, true}) {
    SCOPED_TRACE(renumbered ? "cells of two rows swapped" : "as mapped");
    Lake plane(2, 5), byPosition(2, 5);
    ASSERT_TRUE(plane.m.grid.planeNumbered);
    byPosition.m.grid.planeNumbered = false;
    for (Lake* lake : {&plane, &byPosition}) {
      auto& g = lake->m.grid;
      if (renumbered) {
        // The cell and point at (0, 3) and at (1, 4) trade numbers.
        std::swap(g.Fsm(0, 0, 3), g.Fsm(1, 0, 4));
        std::swap(g.Fsmb(0, 3), g.Fsmb(1, 4));
      }
      lake->Pack(thick, area);
      lake->winds = {2.5f, -0.0f};
      lake->Pack(thick, area);
    }
    const auto& a = plane.m.grid;
    const auto& b = byPosition.m.grid;
    EXPECT_EQ(bits(a.HYS.TEMP), bits(b.HYS.TEMP));
    EXPECT_EQ(bits(a.HYS.SAL), bits(b.HYS.SAL));
    EXPECT_EQ(bits(a.DWQ.DZ), bits(b.DWQ.DZ));
    EXPECT_EQ(bits(a.DWQ.AREA), bits(b.DWQ.AREA));
    EXPECT_EQ(bits(a.HYS.UWIND), bits(b.HYS.UWIND));
    EXPECT_EQ(bits(a.HYS.VWIND), bits(b.HYS.VWIND));
    EXPECT_EQ(a.DWQ.SEDAREA, b.DWQ.SEDAREA);
    const int swapped = renumbered ? 9 : 3;  // the first list's cell at row 3
    EXPECT_EQ(a.HYS.TEMP[static_cast<std::size_t>(swapped)], 13.0f);
    EXPECT_EQ(a.DWQ.AREA[static_cast<std::size_t>(swapped)], 30.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.HYS.UWIND[static_cast<std::size_t>(swapped)]),
              std::bit_cast<std::uint32_t>(2.5f));
    Floats heights(a.DWQ.LZ.size());
    pp::UPDATECELLHEIGHTS(heights, a.DWQ.LZ);
    EXPECT_EQ(a.DWQ.HEIGHT, heights);
    EXPECT_GT(*std::max_element(a.DWQ.LZ.begin(), a.DWQ.LZ.end()), 0.0f);
  }
  // The lake's own numbering as mapped: each list's winds fill its cells.
  Lake lake(2, 5);
  lake.Pack(thick, area);
  lake.winds = {2.5f, 4.0f};
  lake.Pack(thick, area);
  EXPECT_EQ(lake.m.grid.HYS.UWIND, (Floats{2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 4, 4, 4, 4, 4}));
}

TEST(LakePacking, BottomBoundaryLayerRingsBelowTheSurfaceLevel) {
  Lake lake(2, 4);
  const auto& sed = lake.m.grid.DWQ.SEDAREA;
  // Row 1 is the surface level; its cells keep no bed.
  lake.Pack({{0, 1, 1, 1}, {0, 1, 1, 1}}, {{0, 50, 40, 20}, {0, 30, 20, 10}});
  EXPECT_EQ(sed[1], 0.0f);
  EXPECT_EQ(sed[5], 0.0f);
  EXPECT_EQ(sed[2], 10.0f);  // 40 - (20 + 10)
  EXPECT_EQ(sed[6], 20.0f);  // the ring of 30 left is more than its own area
  EXPECT_EQ(sed[3], 20.0f);  // the deepest level: whole areas
  EXPECT_EQ(sed[7], 10.0f);
  // A level smaller than the one below: no share below 0.
  Lake narrowed(2, 4);
  narrowed.Pack({{0, 1, 1, 1}, {0, 1, 1, 1}}, {{0, 50, 25, 20}, {0, 30, 3, 15}});
  EXPECT_EQ(narrowed.m.grid.DWQ.SEDAREA[2], 0.0f);
  EXPECT_EQ(narrowed.m.grid.DWQ.SEDAREA[6], 0.0f);
}

TEST(LakeBedWalk, WithoutTheBottomBoundaryLayer) {
  const Column basin = {0, 100, 60, 30, 10};  // rings 40, 30, 20, 10
  struct Case {
    const char* what;
    Column oldAreas, newAreas;
    int wet;
    Floats expected;  // column 1 by row, the store starting at 5, 1, 2, 3, 4
  };
  const Case cases[] = {
      {"unchanged: what a dry row held joins the uppermost ring", basin, basin, 4, {0, 6, 2, 3, 4}},
      {"the bottom ring doubles: it takes the next ring's first half", basin, {0, 100, 60, 30, 20}, 4,
       {0, 6, 2, 1.5f, 5.5f}},
      {"the surface drops: the bed left dry hands its matter on", basin, {0, 0, 60, 30, 10}, 3, {0, 0, 8, 3, 4}},
      {"the surface rises: everything is handed on", {0, 0, 60, 30, 10}, basin, 4, {0, 6, 2, 3, 4}},
      {"no water: the deepest slot keeps it all", basin, Column(5, 0.0f), 0, {0, 0, 0, 0, 15}},
      // Rings 40, 0, 50, 10 become 10, 60, 20, 10: the slot without bed
      // hands its whole store to the new strip the walk stands on, and the
      // walk goes on with the strip above it.
      {"a slot as large as the one below hands its store on whole", {0, 100, 60, 60, 10}, {0, 100, 90, 30, 10}, 4,
       {0, 5.25f, 4.55f, 1.2f, 4}},
  };
  for (const auto& c : cases) {
    Lake lake(1, 5);
    lake.m.WQ3D.sed.Allocate(5, 2);
    const Floats start = {5, 1, 2, 3, 4};
    for (int r = 0; r < 5; ++r) {
      lake.m.WQ3D.sed(r, 1) = start[static_cast<std::size_t>(r)];
      lake.m.WQ3D.sed(r, 2) = 10.0f * start[static_cast<std::size_t>(r)];
    }
    Walk(lake, {c.oldAreas}, {c.newAreas}, c.wet);
    EXPECT_EQ(Sed(lake.m, 1), c.expected) << c.what;
    for (int r = 0; r < 5; ++r) {
      EXPECT_FLOAT_EQ(lake.m.WQ3D.sed(r, 2), 10.0f * c.expected[static_cast<std::size_t>(r)]) << c.what;
    }
    EXPECT_EQ(lake.m.grid.DWQ.AREA, c.newAreas) << c.what;
  }
}

TEST(LakeBedWalk, BottomBoundaryLayerResplitsEachLevelByRing) {
  Lake lake(2, 4);
  lake.m.WQ3D.sed.Allocate(8, 1);
  for (int r : {1, 2, 3, 5, 6, 7}) lake.m.WQ3D.sed(r, 1) = 6.0f;  // the levels under water
  const std::vector<Column> areas = {{0, 80, 50, 20}, {0, 10, 20, 10}};
  Walk(lake, areas, areas, 6);
  // Rings: level 1 (10, 10), level 2 (20, 20), level 3 (20, 10).
  EXPECT_EQ(lake.m.grid.DWQ.SEDAREA, (Floats{0, 10, 20, 20, 0, 10, 20, 10}));
  EXPECT_EQ(Sed(lake.m, 1), (Floats{0, 6, 6, 8, 0, 6, 6, 4}));

  // A level smaller than the level below: the boundary-layer ring would be
  // negative and is 0, so that cell receives nothing.
  const std::vector<Column> narrowed = {{0, 80, 25, 20}, {0, 10, 3, 15}};
  Walk(lake, areas, narrowed, 6);
  EXPECT_EQ(lake.m.grid.DWQ.SEDAREA[6], 0.0f);
  EXPECT_EQ(lake.m.WQ3D.sed(6, 1), 0.0f);
}

// The substrate type of a point says what its bed is made of: the walk
// hands on the matter that lies on the bed and leaves every point's type as
// it is, wet or dry, while the surface falls and the levels are shared out
// anew. Summed or split like matter, the types of a falling lake would end
// as other classes (3 + 3 is 6), on the uppermost ring as none.
TEST(LakeBedWalk, LeavesTheSubstrateTypesAsTheyAre) {
  Lake lake(2, 5);
  auto& m = lake.m;
  m.cols.colSUBSTRATE = 3;
  m.cols.sedColumn = {1, 2, 3};
  auto& sed = m.WQ3D.sed;
  sed.Allocate(10, 3);
  const Floats types = {3, 4, 5, 6, 1, 3, 4, 5, 6, 1};
  for (int r = 0; r < 10; ++r) {
    sed(r, 3) = types[static_cast<std::size_t>(r)];
    if (r % 5 >= 1) {
      sed(r, 1) = 2.0f + static_cast<float>(r);
      sed(r, 2) = 0.5f;
    }
  }
  const auto before = Totals(m);
  const std::vector<Column> high = {{0, 80, 50, 30, 20}, {0, 10, 20, 10, 5}};
  const std::vector<Column> low = {{0, 0, 60, 30, 20}, {0, 0, 15, 15, 5}};
  Walk(lake, high, low, 6);
  EXPECT_EQ(Sed(m, 3), types);
  const auto after = Totals(m);
  for (std::size_t j : {0u, 1u}) EXPECT_NEAR(after[j], before[j], 1e-5 * before[j]);
  EXPECT_EQ(Sed(m, 1)[1], 0.0f);  // the matter of the dry row went down
  Walk(lake, low, high, 8);
  EXPECT_EQ(Sed(m, 3), types);
}

// The walk takes the new areas into the cells whether they are the areas
// the packing has just put there or not, and only new areas make the
// packing's surface map stale.
TEST(LakeBedWalk, TakesTheNewAreasWhateverWasPacked) {
  Lake lake(2, 4);
  lake.m.WQ3D.sed.Allocate(8, 1);
  const auto& g = lake.m.grid;
  const std::vector<Column> thick = {{0, 1, 1, 1}, {0, 1, 1, 1}};
  const std::vector<Column> A = {{0, 50, 40, 20}, {0, 30, 20, 10}}, B = {{0, 60, 40, 25}, {0, 20, 20, 10}};
  auto cellAreas = [&](const std::vector<Column>& a) {
    Floats cells;
    for (const auto& list : a) cells.insert(cells.end(), list.begin(), list.end());
    return cells;
  };
  lake.Pack(thick, A);
  ASSERT_TRUE(g.mapFresh);
  Walk(lake, A, A, 6);
  EXPECT_EQ(g.DWQ.AREA, cellAreas(A));
  EXPECT_TRUE(g.mapFresh);
  Walk(lake, A, B, 6);
  EXPECT_EQ(g.DWQ.AREA, cellAreas(B));
  EXPECT_FALSE(g.mapFresh);
  // The packed areas again, though not packed again since.
  Walk(lake, B, A, 6);
  EXPECT_EQ(g.DWQ.AREA, cellAreas(A));
  lake.Pack(thick, A);
  Walk(lake, A, B, 6);
  EXPECT_EQ(g.DWQ.AREA, cellAreas(B));
}

// Rows above the new water end with +0 in every column whatever they held:
// matter is handed on to the uppermost ring, an empty row stays as it was,
// and a row holding -0 is written +0 like any other.
TEST(LakeBedWalk, RowsAboveTheWaterEndEmpty) {
  constexpr int zn = 5;
  for (int lists : {1, 2}) {
    std::vector<Column> areas = {{0, 0, 50, 30, 20}};
    if (lists == 2) areas.push_back({0, 0, 10, 12, 8});
    Lake lake(lists, zn);
    auto& sed = lake.m.WQ3D.sed;
    sed.Allocate(lists * zn, 2);
    for (int x = 0; x < lists; ++x) {
      for (int k = 2; k < zn; ++k) {
        for (int j = 1; j <= 2; ++j) sed(x * zn + k, j) = 1.0f + static_cast<float>(k + j);
      }
    }
    sed(0, 1) = -0.0f;
    sed(0, 2) = -0.0f;
    sed(1, 2) = 3.0f;
    if (lists == 2) sed(zn + 1, 1) = -0.0f;
    const auto before = Totals(lake.m);
    Walk(lake, areas, areas, 3);  // the new water's first slot is row 2
    const auto after = Totals(lake.m);
    for (std::size_t j = 0; j < before.size(); ++j) EXPECT_NEAR(after[j], before[j], 1e-6 * before[j]) << lists << " lists";
    for (int x = 0; x < lists; ++x) {
      for (int k = 0; k < 2; ++k) {
        for (int j = 1; j <= 2; ++j) {
          EXPECT_EQ(std::bit_cast<std::uint64_t>(sed(x * zn + k, j)), 0u) << lists << " lists, cell " << x * zn + k;
        }
      }
    }
  }
}

// The dry rows above the new water are passed over together only where all
// their values hold +0: one value left anywhere in them (the first, the last
// of either list, one between), whatever the number of rows and columns, is
// handed on like any other, and the rows end empty.
TEST(LakeBedWalk, ValueLeftInTheDryRowsIsHandedOn) {
  struct Case {
    int dryRows, width;
  };
  for (const Case c : {Case{2, 1}, Case{3, 3}, Case{4, 7}, Case{5, 9}}) {
    const int zn = c.dryRows + 3;
    Column first(static_cast<std::size_t>(zn), 0.0f), second = first;
    for (int k = c.dryRows; k < zn; ++k) {
      first[static_cast<std::size_t>(k)] = 50.0f - 10.0f * static_cast<float>(k - c.dryRows);
      second[static_cast<std::size_t>(k)] = 10.0f + 2.0f * static_cast<float>(k - c.dryRows);
    }
    const std::vector<Column> areas = {first, second};
    // Rows 0 .. dryRows - 2 of both lists are read together (the last dry
    // row is the one the walk stands on).
    const int lastRow = c.dryRows - 2;
    struct Spot {
      int cell, column;
    };
    for (const Spot at : {Spot{0, 1}, Spot{lastRow, c.width}, Spot{zn + lastRow, c.width},
                          Spot{lastRow, (c.width + 1) / 2}}) {
      Lake lake(2, zn);
      auto& sed = lake.m.WQ3D.sed;
      sed.Allocate(2 * zn, c.width);
      for (int x = 0; x < 2; ++x) {
        for (int k = c.dryRows; k < zn; ++k) {
          for (int j = 1; j <= c.width; ++j) sed(x * zn + k, j) = 1.0f + static_cast<float>(k + j);
        }
      }
      sed(at.cell, at.column) = 7.0f;
      const auto before = Totals(lake.m);
      Walk(lake, areas, areas, 3);  // the new water's first slot is row dryRows
      const auto after = Totals(lake.m);
      const std::string what = std::to_string(c.dryRows) + " dry rows x " + std::to_string(c.width) + ", cell " +
                               std::to_string(at.cell) + " column " + std::to_string(at.column);
      for (std::size_t j = 0; j < before.size(); ++j) EXPECT_NEAR(after[j], before[j], 1e-6 * before[j]) << what;
      for (int x = 0; x < 2; ++x) {
        for (int k = 0; k < c.dryRows; ++k) {
          for (int j = 1; j <= c.width; ++j) EXPECT_EQ(sed(x * zn + k, j), 0.0) << what;
        }
      }
    }
  }
}

// The walk hands on everything the old bed held whenever the new water
// covers at least the old bed: a random lake of fixed shape whose surface
// rises or stays, with and without the bottom boundary layer.
TEST(LakeBedWalk, ConservesTheMatterItRedistributes) {
  std::mt19937 random(28);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  constexpr int zn = 8;
  for (int lists : {1, 2}) {
    for (int trial = 0; trial < 40; ++trial) {
      // Area of each row of the basin, growing towards the surface, and the
      // share of the internal list.
      Column shape(zn), share(zn);
      float area = 0.0f;
      for (int k = zn - 1; k >= 0; --k) {
        area += 5.0f + 50.0f * unit(random);
        shape[static_cast<std::size_t>(k)] = area;
        share[static_cast<std::size_t>(k)] = 0.3f + 0.6f * unit(random);
      }
      const int oldSurface = 1 + static_cast<int>(unit(random) * (zn - 2));
      const int newSurface = static_cast<int>(unit(random) * static_cast<float>(oldSurface + 1));
      auto areasFrom = [&](int surface) {
        std::vector<Column> a(static_cast<std::size_t>(lists), Column(zn, 0.0f));
        for (int k = surface; k < zn; ++k) {
          const float total = shape[static_cast<std::size_t>(k)];
          if (lists == 1) {
            a[0][static_cast<std::size_t>(k)] = total;
          } else {
            a[0][static_cast<std::size_t>(k)] = share[static_cast<std::size_t>(k)] * total;
            a[1][static_cast<std::size_t>(k)] = total - a[0][static_cast<std::size_t>(k)];
          }
        }
        return a;
      };
      Lake lake(lists, zn);
      lake.m.WQ3D.sed.Allocate(lists * zn, 3);
      for (int x = 0; x < lists; ++x) {
        for (int k = oldSurface; k < zn; ++k) {
          for (int j = 1; j <= 3; ++j) lake.m.WQ3D.sed(x * zn + k, j) = 100.0f * unit(random);
        }
      }
      const auto before = Totals(lake.m);
      Walk(lake, areasFrom(oldSurface), areasFrom(newSurface), lists * (zn - newSurface));
      const auto after = Totals(lake.m);
      for (std::size_t j = 0; j < before.size(); ++j) {
        EXPECT_NEAR(after[j], before[j], 1e-5 * before[j]) << lists << " lists, trial " << trial;
      }
      // And the new rings add up to the new surface's area.
      const auto& sed = lake.m.grid.DWQ.SEDAREA;
      EXPECT_NEAR(std::accumulate(sed.begin(), sed.end(), 0.0), shape[static_cast<std::size_t>(newSurface)],
                  1e-3 * shape[0]);
    }
  }
}

// The lake's layers change from step to step: two layers merge, one splits,
// the surface falls. Each layer's area is the basin's area at its top, the
// layers stacked from the deepest slot up; with the bottom boundary layer the
// area of a level is shared between its two cells (the boundary-layer cell of
// the second level from the bottom dry). Whatever the bed held before, it
// holds after.
TEST(LakeBedWalk, LayerChangesKeepTheSettledMatter) {
  constexpr int zn = 7;
  auto basinArea = [](float height) { return 40.0f + 30.0f * height + 4.0f * height * height; };
  const std::vector<float> tops = {1.0f, 2.5f, 3.0f, 4.5f, 6.0f};  // layer tops from the bottom up
  struct Case {
    const char* what;
    std::vector<float> newTops;
  };
  const Case cases[] = {
      {"two deep layers merge", {2.5f, 3.0f, 4.5f, 6.0f}},
      {"the two uppermost layers merge", {1.0f, 2.5f, 3.0f, 6.0f}},
      {"a layer splits", {1.0f, 2.5f, 3.0f, 3.7f, 4.5f, 6.0f}},
      {"two layers split", {0.5f, 1.0f, 2.5f, 3.0f, 3.7f, 4.5f, 5.1f}},
      {"the surface falls by a layer", {1.0f, 2.5f, 3.0f, 4.5f}},
      {"the surface falls into the layer below", {1.0f, 2.5f, 3.0f, 4.0f}},
  };
  const float shares[zn] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 0.75f};  // internal share by slot
  for (int lists : {1, 2}) {
    auto areasFrom = [&](const std::vector<float>& layerTops) {
      std::vector<Column> a(static_cast<std::size_t>(lists), Column(zn, 0.0f));
      for (std::size_t i = 0; i < layerTops.size(); ++i) {
        const auto k = static_cast<std::size_t>(zn - 1) - i;
        const float total = basinArea(layerTops[i]);
        a[0][k] = lists == 1 ? total : shares[k] * total;
        if (lists == 2) a[1][k] = total - a[0][k];
      }
      return a;
    };
    auto wetCells = [&](const std::vector<Column>& a) {
      int n = 0;
      for (const auto& list : a) n += static_cast<int>(std::count_if(list.begin(), list.end(), [](float v) { return v > 0.0f; }));
      return n;
    };
    for (const auto& c : cases) {
      Lake lake(lists, zn);
      lake.m.WQ3D.sed.Allocate(lists * zn, 3);
      const auto oldAreas = areasFrom(tops), newAreas = areasFrom(c.newTops);
      for (int x = 0; x < lists; ++x) {
        for (int k = 0; k < zn; ++k) {
          if (oldAreas[static_cast<std::size_t>(x)][static_cast<std::size_t>(k)] <= 0.0f) continue;
          for (int j = 1; j <= 3; ++j) lake.m.WQ3D.sed(x * zn + k, j) = static_cast<float>(7 * k + 3 * j + x + 1);
        }
      }
      const auto before = Totals(lake.m);
      Walk(lake, oldAreas, newAreas, wetCells(newAreas));
      const auto after = Totals(lake.m);
      for (std::size_t j = 0; j < before.size(); ++j) {
        EXPECT_NEAR(after[j], before[j], 1e-6 * before[j]) << lists << " lists: " << c.what << ", column " << j + 1;
      }
      // Nothing is left on a cell without water.
      for (int x = 0; x < lists; ++x) {
        for (int k = 0; k < zn; ++k) {
          if (newAreas[static_cast<std::size_t>(x)][static_cast<std::size_t>(k)] > 0.0f) continue;
          EXPECT_EQ(lake.m.WQ3D.sed(x * zn + k, 1), 0.0f) << lists << " lists: " << c.what << ", cell " << x * zn + k;
        }
      }
    }
  }
}

// Walks in a row on one lake give what each walk gives on a lake of its own,
// whether the old areas handed in are the last walk's new areas (the usual
// step) or not (a reinitialised lake).
TEST(LakeBedWalk, AWalkInARowActsAsAWalkOnItsOwn) {
  constexpr int zn = 5;
  for (int lists : {1, 2}) {
    auto areas = [&](Column first) {
      std::vector<Column> a = {first};
      if (lists == 2) {
        Column second(zn);
        for (std::size_t k = 0; k < zn; ++k) second[k] = 0.5f * first[k];
        a.push_back(second);
      }
      return a;
    };
    const auto A = areas({0, 100, 60, 30, 10}), B = areas({0, 100, 70, 30, 12}), C = areas({0, 0, 65, 28, 10});
    // Areas that keep B's below the row that moves: rows 2 down, then 3 down.
    const auto D = areas({0, 90, 70, 30, 12}), E = areas({0, 90, 75, 30, 12});
    const int wet = lists * (zn - 1);
    struct Step {
      std::vector<Column> oldAreas, newAreas;
      int wet;
    };
    const std::vector<Step> steps = {{A, B, wet}, {B, A, wet}, {C, B, wet}, {B, C, wet - lists},
                                     {A, A, wet}, {B, D, wet}, {D, E, wet},   {E, B, wet}};
    Lake chained(lists, zn);
    chained.m.WQ3D.sed.Allocate(lists * zn, 2);
    for (int r = 0; r < lists * zn; ++r) {
      chained.m.WQ3D.sed(r, 1) = static_cast<float>(3 * r + 1);
      chained.m.WQ3D.sed(r, 2) = 0.1f * static_cast<float>(r * r);
    }
    for (std::size_t s = 0; s < steps.size(); ++s) {
      // A walk on its own, and one whose rings are all worked out in full.
      Lake fresh(lists, zn), whole(lists, zn);
      fresh.m.WQ3D.sed = chained.m.WQ3D.sed;
      whole.m.WQ3D.sed = chained.m.WQ3D.sed;
      Walk(chained, steps[s].oldAreas, steps[s].newAreas, steps[s].wet);
      Walk(fresh, steps[s].oldAreas, steps[s].newAreas, steps[s].wet);
      WalkInFull(whole, steps[s].oldAreas, steps[s].newAreas, steps[s].wet);
      for (const Lake* other : {&fresh, &whole}) {
        const auto& a = chained.m.grid;
        const auto& b = other->m.grid;
        EXPECT_EQ(Bits(a.bedWork.newRing), Bits(b.bedWork.newRing)) << lists << " lists, step " << s;
        EXPECT_EQ(a.DWQ.SEDAREA, b.DWQ.SEDAREA) << lists << " lists, step " << s;
        EXPECT_EQ(Sed(chained.m, 1), Sed(other->m, 1)) << lists << " lists, step " << s;
        EXPECT_EQ(Sed(chained.m, 2), Sed(other->m, 2)) << lists << " lists, step " << s;
      }
    }
  }
}

TEST(LakeCellAccessors, OptionsAndLists) {
  Lake lake(1, 4);
  const auto& g = lake.m.grid;
  lake.Pack({{0, 1, 2, 4}}, {{0, 30, 20, 10}});
  const std::vector<int> cells = {3, 1, 3};
  Floats out(3);
  struct Units {
    const char* text;
    float kelvin;
  };
  for (const Units u : {Units{"K", 273.15f}, Units{"Kelvin   ", 273.15f}, Units{"kelvin", 0.0f}, Units{"k", 0.0f},
                        Units{" K", 0.0f}, Units{"", 0.0f}}) {
    pp::GETTEMP(out, g, cells, u.text);
    EXPECT_EQ(out, (Floats{13 + u.kelvin, 11 + u.kelvin, 13 + u.kelvin})) << '"' << u.text << '"';
  }
  struct Position {
    const char* text;
    Floats depth;
  };
  // Tops at 0, 1 and 3 m; thicknesses 1, 2 and 4 m.
  for (const Position& p : {Position{"top", {3, 0, 3}}, Position{"MID", {5, 0.5f, 5}}, Position{"mid", {5, 0.5f, 5}},
                           Position{"Mid", {3, 0, 3}}, Position{"BOT", {7, 1, 7}}, Position{"bottom", {3, 0, 3}},
                           Position{"", {3, 0, 3}}}) {
    pp::GETDEPTH(out, g, cells, p.text);
    EXPECT_EQ(out, p.depth) << '"' << p.text << '"';
  }
  pp::GETDZ(out, g, cells);
  EXPECT_EQ(out, (Floats{4, 1, 4}));
  pp::GETHEIGHTS(out, g, cells);
  EXPECT_EQ(out, (Floats{0, 3, 0}));
  pp::GetSedArea(out, g, cells);
  EXPECT_EQ(out, (Floats{10, 10, 10}));
  Floats none;
  pp::GetSedArea(none, g, {});  // an empty list is no error

  const auto outcome = testsupport::Capture([&] { pp::GetSedArea(out, g, std::vector<int>{3, 4}); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, "Problem in GetSedArea: cell index > sgrids");
  EXPECT_EQ(out, (Floats{10, 10, 10}));  // nothing written

  // No bathymetry in this system: asking for it stops, naming the reason.
  const auto bathy = testsupport::Capture([&] { pp::AverageWaterLevel(lake.m, cells); });
  EXPECT_EQ(bathy.stopMessage, "AverageWaterLevel:  the hydrodynamic driver supplies no bathymetry");
}
