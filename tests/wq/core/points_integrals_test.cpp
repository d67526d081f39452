// Packed cell lists, the processing lists of a step with the time-series
// positions, and the column integrals and weighted means.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_points.hpp"

namespace {

namespace pu = peluna_utilities;
constexpr int X = peluna::kNoCell;

TEST(PackedLists, KeptEntriesMoveToTheFrontInOrder) {
  std::vector<int> a = {X, 4, X, 6};
  EXPECT_EQ(pu::PACK_POINTS(a, a), 2);
  EXPECT_EQ(a, (std::vector<int>{4, 6, X, X}));
  const std::vector<int> from = {X, 4, X, 6};
  std::vector<int> to = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(pu::PACK_POINTS(from, to), 2);
  EXPECT_EQ(to, (std::vector<int>{4, 6, X, X, 9, 9}));  // beyond the source untouched

  std::vector<int> full = {3, 1, 2};
  EXPECT_EQ(pu::P_POINTS(full).size(), 3u);
  EXPECT_EQ(full, (std::vector<int>{3, 1, 2}));
  std::vector<int> none = {X, X};
  EXPECT_TRUE(pu::P_POINTS(none).empty());

  std::vector<float> data = {1.0f, -99.0f, 2.5f, -99.0f, -98.99f};
  const std::span<float> kept = pu::P_NODAT(data);
  EXPECT_EQ(std::vector<float>(kept.begin(), kept.end()), (std::vector<float>{1.0f, 2.5f, -98.99f}));
  EXPECT_EQ(data, (std::vector<float>{1.0f, 2.5f, -98.99f, -99.0f, -99.0f}));
}

// Six cells: cells 0 and 3 dry. Two-dimensional points 0..5 with the cell
// itself as bottom cell, as under the lake model; the time-series point at
// cell and point `ts`, whose column has the given surface and bottom cells.
peluna::Grid StepGrid(int ts, int surface, int bottom) {
  peluna::Grid g;
  g.zn = 1;
  g.ngrids = g.bgrids = g.sgrids = 6;
  g.DWQ.DZ = {0.0f, 1.0f, 2.0f, -1.0f, 1e-30f, 3.0f};
  g.DWQ.LZ = {0.0f, 0.0f, 1.0f, 3.0f, 3.0f, 3.0f};
  g.SED2BOT = {0, 1, 2, 3, 4, 5};
  g.colMap.assign(static_cast<std::size_t>(g.mapRows() * g.bgrids), X);
  g.ColMap(g.SurfaceRow(), ts) = surface;
  g.ColMap(g.BottomRow(), ts) = bottom;
  g.ts.ts3D = g.ts.ts2D = ts;
  return g;
}

void SetPositions(peluna::TimeSeriesPoint& ts, int value) { ts.vs = ts.vss = ts.vsb = ts.vs2 = ts.vsc = value; }

TEST(ProcessingLists, WetCellsInListOrderAndTheTimeSeriesPositions) {
  const std::vector<int> packet = {5, X, 0, 2, 4, 2, 3, 1};
  std::vector<int> work(packet.size(), 7);
  const pu::DebugReport quiet;
  // Driver 1: positions of the time-series cell, the surface and bottom cells.
  peluna::Grid g = StepGrid(2, 1, 5);
  SetPositions(g.ts, 9);
  std::span<int> vec = pu::PROCESS_POINTS(work, packet, g, 1, quiet, 1);
  EXPECT_EQ(std::vector<int>(vec.begin(), vec.end()), (std::vector<int>{5, 2, 4, 2, 1}));
  EXPECT_EQ(g.ts.vs, 3);  // the last of the two listings of cell 2
  EXPECT_EQ(g.ts.vss, 4);
  EXPECT_EQ(g.ts.vsb, 0);
  EXPECT_EQ(g.ts.vs2, 9);
  // A dry time-series cell: its position falls back to the first; under the
  // lake model's driver vsb and vs2 follow vs.
  g = StepGrid(3, 1, 5);
  SetPositions(g.ts, 9);
  vec = pu::PROCESS_POINTS(work, packet, g, 2, quiet, 1);
  EXPECT_EQ(g.ts.vs, 0);
  EXPECT_EQ(g.ts.vsb, 0);
  EXPECT_EQ(g.ts.vs2, 0);
  // Without a packet number the positions are left alone.
  SetPositions(g.ts, 7);
  vec = pu::PROCESS_POINTS(work, packet, std::as_const(g), quiet);
  EXPECT_EQ(g.ts.vs, 7);

  // Points whose bottom cell is wet; vs2 kept when the point is dry.
  const std::vector<int> points = {0, 1, 2, 3, 4, 5};
  std::vector<int> work2d(points.size());
  g = StepGrid(4, 1, 5);
  std::span<int> v2d = pu::PROCESS_POINTS2D(work2d, points, g, quiet);
  EXPECT_EQ(std::vector<int>(v2d.begin(), v2d.end()), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(g.ts.vs2, 2);
  EXPECT_EQ(g.ts.vsc, 2);
  g.ts.ts2D = 3;
  v2d = pu::PROCESS_POINTS2D(work2d, points, g, quiet);
  EXPECT_EQ(g.ts.vs2, 2);
}

// Two layer lists of five rows, cells in order: packed by layer list from the
// last surface down, the list is the full packing's, step after step, as the
// surface falls and rises, a row above the last surface fills, a row inside
// the water is dry (a thickness of 0, -0, below 0 or NaN), and a list runs
// dry and fills again.
TEST(ProcessingLists, WetCellsByLayerListFollowTheSurface) {
  const float N = std::nanf("");
  const std::vector<std::vector<float>> steps = {
      {0, 0, 1, 1, 1, /**/ 0, 0, 0, 1, 1},   // surfaces at rows 2 and 3
      {0, 0, 0, 1, 1, /**/ 0, 0, 0, 0, 1},   // falling
      {0, 1, 1, 1, 1, /**/ 0, 0, 1, 1, 1},   // rising past the last surfaces
      {1, 0, 0, 1, 1, /**/ 0, 0, 0, 0, 0},   // the top row alone fills; a list dry
      {0, 0, 1, -0.0f, 1, /**/ 0, 0, 1, N, 1},  // gaps inside the water
      {0, 0, 0, 1, -1, /**/ 2, 1, 1, 1, 1},  // the dry list fills to the top
      {0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0},
      {0, 0, 0, 1, 1, /**/ 0, 0, 0, 1, 1},
      {-0.0f, 0, 0, 1, 1, /**/ 0, -1, 0, 1, 1},  // dry rows above the water that are not +0
  };
  peluna::Grid g;
  g.xn = 2;
  g.zn = 5;
  g.ngrids = 10;
  std::vector<int> order(10);
  for (int c = 0; c < 10; ++c) order[static_cast<std::size_t>(c)] = c;
  pu::WetRowsHint hint{5, {0, 0}};
  std::vector<int> work(12, 7), full(12, 7);
  const pu::DebugReport quiet;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    g.DWQ.DZ = steps[i];
    const std::span<int> fast = pu::WetCellsInOrder(work, g, hint);
    const std::span<int> expected = pu::PROCESS_POINTS(full, order, std::as_const(g), quiet);
    EXPECT_EQ(std::vector<int>(fast.begin(), fast.end()), std::vector<int>(expected.begin(), expected.end()))
        << "step " << i;
    EXPECT_EQ(work, full) << "step " << i;  // behind the list, empty entries to the end
  }
}

// In a list of rising cells the positions found by bisection are those of
// the scan: cells at either end, a cell missing from the list, a column
// without surface, and the lake model's driver copying vs.
TEST(ProcessingLists, PositionsInARisingListAreThoseOfTheScan) {
  const std::vector<int> list = {0, 2, 3, 5};
  struct Case {
    int ts, surface, bottom, driver;
  };
  const Case cases[] = {{2, 0, 5, 1}, {5, 3, 0, 1}, {1, 4, 2, 1}, {3, X, X, 2}, {0, 5, 5, 2}};
  for (const auto& c : cases) {
    peluna::Grid scan = StepGrid(std::max(c.ts, 0), c.surface, c.bottom), bisect = scan;
    if (c.surface == X) scan.ts.ts2D = bisect.ts.ts2D = X;
    SetPositions(scan.ts, 9);
    SetPositions(bisect.ts, 9);
    pu::SeriesPositions(list, scan, c.driver);
    pu::SeriesPositionsInOrder(list, bisect, c.driver);
    const auto& a = scan.ts;
    const auto& b = bisect.ts;
    EXPECT_EQ(std::vector<int>({a.vs, a.vss, a.vsb, a.vs2}), std::vector<int>({b.vs, b.vss, b.vsb, b.vs2}))
        << "cell " << c.ts;
  }
}

TEST(ProcessingLists, DebugReportNamesThePositionsFromOne) {
  const std::vector<int> packet = {1, 2, 5};
  std::vector<int> work(3);
  peluna::Grid g = StepGrid(2, 1, 5);
  std::ostringstream file;
  pu::DebugReport debug{&file, 3};
  pu::PROCESS_POINTS(work, packet, g, 2, debug, 1);
  EXPECT_EQ(file.str(),
            "Start 3D points packing...\n"
            "  START PACKET        1\n"
            "  Time series points :\n"
            "  3D sparse =        3 (ts3d =        3)\n"
            "    In wet point vector vec        (vs)  =     2\n"
            "    In surface layer of vector vec (vss) =     1\n"
            "    In bottom layer of vector vec  (vsb) =     2\n"
            "    Depth at time point                  =   1.00\n"
            "3D points packed OK\n\n");
  // Nothing is written outside an entry operation.
  std::ostringstream silent;
  pu::PROCESS_POINTS(work, packet, g, 2, pu::DebugReport{&silent, 0}, 1);
  EXPECT_EQ(silent.str(), "");
}

TEST(WeightedMeans, VolumeUnderTheLakeModelThicknessElsewhere) {
  peluna::GeometryRecord DWQ;
  DWQ.DZ = {2.0f, 1.0f, 0.0f};
  DWQ.AREA = {10.0f, 5.0f, 7.0f};
  const std::vector<int> cells = {0, 1};
  const std::vector<float> values = {3.0f, 6.0f};
  EXPECT_FLOAT_EQ(pu::VINTEGRATE(values, DWQ, 2, cells), 3.6f);
  EXPECT_FLOAT_EQ(pu::VINTEGRATE(values, DWQ, 1, cells), 4.0f);
  EXPECT_FLOAT_EQ(pu::VINTEGRATE(std::vector<float>{3.0f, 6.0f, 100.0f}, DWQ, 2), 3.6f);  // every cell
  EXPECT_EQ(pu::VINTEGRATE(std::span<const float>{}, DWQ, 2, cells), 0.0f);
  // No weight (empty or dry selection): no mean, and no NaN.
  EXPECT_EQ(pu::VINTEGRATE(std::span<const float>{}, DWQ, 2, std::span<const int>{}), 0.0f);
  EXPECT_EQ(pu::VINTEGRATE(std::vector<float>{5.0f}, DWQ, 2, std::vector<int>{2}), 0.0f);

  // Two quantities of the two cells, row by row: each mean as VINTEGRATE's.
  const std::vector<float> matrix = {3.0f, 1.0f, 6.0f, 1.0f};
  std::vector<float> means(2);
  pu::VINTEGRATEA(means, matrix, DWQ, 2, cells);
  EXPECT_FLOAT_EQ(means[0], 3.6f);
  EXPECT_FLOAT_EQ(means[1], 1.0f);
  std::vector<float> none;
  pu::VINTEGRATEA(none, matrix, DWQ, 2, cells);
  EXPECT_TRUE(none.empty());
}

// A column's floor ledger held over a loop ends bit for bit where a count per
// cell leaves it: both drivers, a ledger entry that already holds a sum,
// cells outside the geometry (counted by neither), repeated cells, and a
// column outside the ledger (which no count changes).
TEST(FloorLedger, HeldOverALoopAsCountedPerCell) {
  peluna::GeometryRecord DWQ;
  DWQ.DZ = {2.0f, 0.3f, 1.7f, 0.9f};
  DWQ.AREA = {1.0e4f, 3.3e3f, 7.1e3f};   // one cell short of DZ
  DWQ.DX = {120.0f, 33.0f, 71.0f, 9.0f};
  DWQ.DY = {1.0f, 1.3f};                 // two cells short of DZ
  const std::vector<int> cells = {0, 2, -1, 1, 3, 2, 7, 0};
  const std::vector<float> added = {0.1f, 3.0e-7f, 5.0f, 0.37f, 1.0e-3f, 2.9f, 4.0f, 1.1e-5f};
  for (int driver : {peluna::kDriverTOVRAL, peluna::kDriverNAVRO}) {
    for (int column : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "driver " << driver << ", column " << column);
      peluna::WQ3DType perCell, held;
      perCell.floorAdded = {0.7, 1.0 / 3.0};
      held.floorAdded = perCell.floorAdded;
      pu::ColumnFloorLedger ledger(held, DWQ, driver, column);
      for (std::size_t k = 0; k < cells.size(); ++k) {
        pu::CountFloor(perCell, DWQ, driver, column, cells[k], added[k]);
        ledger.Count(cells[k], added[k]);
      }
      ledger.Close();
      if (column == 1 || column == 2) {
        EXPECT_NE(perCell.floorAdded[static_cast<std::size_t>(column - 1)], column == 1 ? 0.7 : 1.0 / 3.0);
      }
      for (std::size_t c = 0; c < held.floorAdded.size(); ++c) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(held.floorAdded[c]), std::bit_cast<std::uint64_t>(perCell.floorAdded[c]))
            << "entry " << c;
      }
    }
  }
}

// Two columns of five rows as the lake model lays them out: column 0 is
// cells 0..4 with row 0 on top.
peluna::Grid LakeGrid(int surfaceOfList1, std::vector<float> DZ) {
  peluna::Grid g;
  g.xn = 2;
  g.yn = 1;
  g.zn = 5;
  g.ngrids = g.bgrids = 10;
  g.CELL2COL = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  g.DWQ.DZ = std::move(DZ);
  g.colMap.assign(static_cast<std::size_t>(g.mapRows() * g.bgrids), X);
  if (surfaceOfList1 != X) g.ColMap(g.SurfaceRow(), surfaceOfList1) = surfaceOfList1;
  g.ColMap(g.SurfaceRow(), 7) = 7;  // the other list's surface is no concern
  return g;
}

TEST(ColumnIntegrals, LakeModelSumsLayerListOneFromItsSurface) {
  const std::vector<float> values = {1, 2, 3, 4, 5, 100, 100, 100, 100, 100};
  EXPECT_FLOAT_EQ(pu::SUMOVERVERTCOL(values, 9, LakeGrid(2, {0, 0, 1, 2, 3, 1, 1, 1, 1, 1}), 2),
                  3 * 1 + 4 * 2 + 5 * 3);
  // Every row of the list holds water: no surface entry, the whole list.
  EXPECT_FLOAT_EQ(pu::SUMOVERVERTCOL(values, 0, LakeGrid(X, {1, 1, 1, 2, 3, 1, 1, 1, 1, 1}), 2),
                  1 + 2 + 3 + 8 + 15);
}

TEST(ColumnIntegrals, OtherDriversSumDownToTheBottomCell) {
  // One column of three cells 0 (top) .. 2 (bottom, point 0), and a single-cell column 3 (point 1).
  peluna::Grid g;
  g.zn = 3;
  g.ngrids = 4;
  g.bgrids = 2;
  g.CELL2COL = {0, 0, 0, 1};
  g.colMap.assign(static_cast<std::size_t>(g.mapRows() * g.bgrids), X);
  g.ColMap(g.SurfaceRow(), 0) = 0;
  g.ColMap(g.SurfaceRow(), 1) = 3;
  g.DWQ.DZ = {1, 2, 4, 5};
  g.KM1 = {1, 2, 2, 3};
  g.BOT2SED = {X, X, 0, 1};
  g.SED2BOT = {2, 3};
  const std::vector<float> values = {1, 2, 3, 4};
  EXPECT_FLOAT_EQ(pu::SUMOVERVERTCOL(values, 2, g, 1), 1 * 1 + 2 * 2);  // the bottom cell left out
  EXPECT_EQ(pu::SUMOVERVERTCOL(values, 3, g, 1), 0.0f);
  // A map that never reaches the bottom cell stops instead of looping.
  g.KM1 = {1, 1, 2, 3};
  const auto out = testsupport::Capture([&] { pu::SUMOVERVERTCOL(values, 2, g, 1); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, "SUMOVERVERTCOL:  the column of cell 3 does not reach its bottom cell within 3 cells");
}

}  // namespace
