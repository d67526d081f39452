// Grid mappings, surface maps, time-series points and wind fetch of the
// drivers other than the lake model, on small synthetic grids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/drivergrid.hpp"
#include "wq/coupling/peluna_physical.hpp"

using drivergrid::Navro;
using drivergrid::OneLayer;
using peluna::kNoCell;
using testsupport::Lines;
namespace pp = peluna_physical;

namespace {

using Ints = std::vector<int>;
using Floats = std::vector<float>;

Ints Row(const peluna::Grid& g, int row) {
  Ints r;
  for (int p = 0; p < g.bgrids; ++p) r.push_back(g.ColMap(row, p));
  return r;
}

Floats FetchOf(const peluna::Grid& g, int direction) {
  Floats f;
  for (int p = 0; p < g.bgrids; ++p) f.push_back(g.DWQ.Fetch(p, direction));
  return f;
}

constexpr int kNorth = 0, kNorthEast = 1, kEast = 2, kWest = 6;
const float kDiagonal = std::sqrt(2.0f) * 100.0f;

}  // namespace

// Three columns of 3, 2 and 1 cells (levels counted from the bottom), each
// ended by a ghost cell: A = 0 1 2 (ghost 3), B = 4 5 (ghost 6), C = 7 (ghost 8).
TEST(NavroGrid, MapsColumnsSurfacesBottomsAndGhosts) {
  Navro lake(3, 1, 3, {3, 2, 1});
  const auto o = lake.Map(0, 0, -0.5f);
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  const auto& g = lake.m.grid;
  EXPECT_EQ(g.ngrids, 9);
  EXPECT_EQ(g.bgrids, 3);
  EXPECT_EQ(g.sgrids, 3);
  EXPECT_EQ(g.ktop, 2);
  EXPECT_EQ(g.kdir, -1);
  EXPECT_EQ(Row(g, g.GhostRow()), (Ints{3, 6, 8}));
  EXPECT_EQ(Row(g, g.BottomRow()), (Ints{2, 5, 7}));
  // The top level is emptied, in the driver's own array too; a column climbs
  // to its highest cell with water.
  EXPECT_EQ(Row(g, g.SurfaceRow()), (Ints{1, 5, 7}));
  for (int c : {0, 4, 7}) {
    EXPECT_EQ(lake.thickness[static_cast<std::size_t>(c)], 0.0f);
    EXPECT_EQ(g.DWQ.DZ[static_cast<std::size_t>(c)], 0.0f);
  }
  EXPECT_EQ(g.DWQ.LZ, (Floats{0, 0, 1, 2, 0, 0, 1, 0, 0}));
  EXPECT_EQ(g.DWQ.HEIGHT, (Floats{2, 2, 1, 0, 2, 2, 1, 2, 2}));
  EXPECT_EQ(g.FSMb, (Ints{0, 1, 2}));
  EXPECT_EQ(g.v2d, (Ints{0, 1, 2}));
  EXPECT_EQ(g.CELL2COL, (Ints{0, 0, 0, 0, 1, 1, 1, 2, 2}));
  // Only wet cells are processed; the ghost cells are not.
  EXPECT_EQ(g.nwet, 6);
  EXPECT_EQ(g.vec, (Ints{0, 1, 2, 4, 5, 7}));
  // Depth 0.5 m lies in the first cell with water of column A (level 2).
  EXPECT_EQ(g.ts.is, 1);
  EXPECT_EQ(g.ts.ks, 2);
  EXPECT_EQ(g.ts.ts3D, 1);
  EXPECT_EQ(g.ts.vs, 1);
  EXPECT_EQ(g.ts.vss, 1);
  EXPECT_EQ(g.ts.vsb, 2);
  EXPECT_NE(o.out.find("PELUNA time series output point: "), std::string::npos);
  EXPECT_EQ(o.out.find("WARNING"), std::string::npos);
  EXPECT_EQ(*g.HYS.SHORTWAVE, 200.0f);
  EXPECT_EQ(*g.HYS.AIRTEMP, 10.0f);
}

TEST(NavroGrid, SurfaceMapFollowsTheDriversWater) {
  Navro lake(3, 1, 3, {3, 2, 1});
  ASSERT_FALSE(lake.Map().stopped);
  auto& g = lake.m.grid;
  // The driver fills its top level in column A and empties column B's cell.
  lake.thickness[0] = 0.5f;
  lake.thickness[5] = 0.0f;
  pp::RefreshDriverPhysics(lake.m);
  const auto o = testsupport::Capture([&] { pp::UPDATESURFACEMAP(lake.m); });
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  EXPECT_EQ(g.ColMap(g.SurfaceRow(), 0), 0);
  EXPECT_FLOAT_EQ(g.DWQ.LZ[1], 0.5f);
  EXPECT_FLOAT_EQ(g.DWQ.LZ[3], 2.5f);  // the ghost cell: the column's sediment surface
  EXPECT_EQ(g.ColMap(g.SurfaceRow(), 1), 5);
  EXPECT_FLOAT_EQ(g.DWQ.HEIGHT[3], 0.0f);
}

TEST(NavroGrid, WindFetchOfARowOfColumns) {
  Navro lake(3, 1, 3, {3, 2, 1});
  ASSERT_FALSE(lake.Map().stopped);
  const auto& g = lake.m.grid;
  EXPECT_EQ(FetchOf(g, kEast), (Floats{100, 100, 200}));
  EXPECT_EQ(FetchOf(g, kWest), (Floats{200, 100, 100}));
  EXPECT_EQ(FetchOf(g, kNorth), (Floats{100, 100, 100}));
  // A diagonal step from a cell that is its own j neighbour moves along i
  // only and ends there: one diagonal each.
  for (float f : FetchOf(g, kNorthEast)) EXPECT_FLOAT_EQ(f, kDiagonal);
}

TEST(NavroGrid, WindFetchOfASquareLakeMatchesItsGeometry) {
  Navro lake(3, 3, 2, std::vector<int>(9, 2));
  ASSERT_FALSE(lake.Map(1, 1).stopped);
  const auto& g = lake.m.grid;
  // Columns are numbered i first, j fastest: p = 3 i + j.
  auto at = [&](int direction, int i, int j) { return g.DWQ.Fetch(3 * i + j, direction); };
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(at(kEast, 0, j), 100.0f);
    EXPECT_EQ(at(kEast, 1, j), 100.0f);
    EXPECT_EQ(at(kEast, 2, j), 200.0f);
    EXPECT_EQ(at(kNorth, j, 2), 200.0f);
  }
  EXPECT_FLOAT_EQ(at(kNorthEast, 0, 0), kDiagonal);
  EXPECT_FLOAT_EQ(at(kNorthEast, 1, 1), kDiagonal);
  EXPECT_FLOAT_EQ(at(kNorthEast, 2, 2), 2.0f * kDiagonal);
  EXPECT_FLOAT_EQ(at(kNorthEast, 2, 1), kDiagonal);  // reaches the south shore after one step
  // A second call gives the same fetch.
  const auto before = g.DWQ.FETCH;
  pp::SET_FETCH(lake.m);
  EXPECT_EQ(g.DWQ.FETCH, before);
}

TEST(NavroGrid, SeriesPointByLevelAndDeeperThanTheColumn) {
  Navro levels(2, 1, 3, {3, 3});
  auto o = levels.Map(5, 0, 2.0f);  // is beyond the grid: pulled back to the last column
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  EXPECT_EQ(levels.m.grid.ts.is, 2);
  EXPECT_EQ(levels.m.grid.ts.ks, 3);
  EXPECT_EQ(levels.m.grid.ts.ts3D, levels.m.grid.Fsm(1, 0, 2));

  Navro deep(2, 1, 3, {3, 3});
  o = deep.Map(0, 0, -7.0f);
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  EXPECT_NE(o.out.find("WARNING : time series depth > bottom depth\n  Time series depth =    7.000\n"
                       "  Water depth =    2.000\n  Re-setting time series depth to the surface\n"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(deep.m.configExtras.ts_d, 0.0f);
}

TEST(NavroGrid, DriverArraysThatCannotBeMappedAreRefused) {
  // Columns of 3 and 2 cells with their ghosts (7 cells); the third is land.
  struct Case {
    const char* name;
    void (*spoil)(Navro&);
    int is;
    std::string stop;
    std::string out;
  };
  const Case cases[] = {
      {"column beyond bgrids", [](Navro& l) { l.cell2col[4] = 3; }, 0, std::string(zlt::kPlainStopText),
       " BOT2SED map contains an index greater than bgrids\n ABORTING\n"},
      {"series column on land", [](Navro&) {}, 2, std::string(zlt::kPlainStopText),
       "  \n     [x,y] time series coordinates are not wet cells:    2   0\n\n  \n"},
      {"short temperatures", [](Navro& l) { l.temp.resize(3); }, 0,
       "NAVRO_MAP:  the driver's array of temperatures has 3 values where the grid needs 7", ""},
      {"neighbour off the grid", [](Navro& l) { l.ip1[0] = 99; }, 0,
       "NAVRO_MAP:  entry 1 of the driver's i+1 neighbours is 99, outside 0 .. 6", ""},
      {"cells below closing on themselves", [](Navro& l) { l.km1[3] = 2; }, 0,
       "NAVRO_MAP:  the driver's cells below column 1 do not end at a bottom", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Navro lake(3, 1, 3, {3, 2, 0});
    c.spoil(lake);
    const auto o = lake.Map(c.is, 0);
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.stopMessage, c.stop);
    if (!c.out.empty()) {
      EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
    }
  }
}

TEST(PontaGrid, NumbersADenseGridOfOneLayer) {
  OneLayer lake(peluna::kDriverPONTA, 2, 3);
  const auto o = lake.Map(2, 3, -0.5f);
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  EXPECT_EQ(Lines(o.out).back(), "     PONTA grid configuration mapped to PELUNA OK");
  const auto& g = lake.m.grid;
  EXPECT_EQ(g.ngrids, 6);
  EXPECT_EQ(g.bgrids, 6);
  EXPECT_EQ(g.FSM, (Ints{0, 3, 1, 4, 2, 5}));  // (i, j), i fastest; cell = 3 i + j
  EXPECT_EQ(g.IP1, (Ints{3, 4, 5, 3, 4, 5}));
  EXPECT_EQ(g.IM1, (Ints{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(g.JP1, (Ints{1, 2, 2, 4, 5, 5}));
  EXPECT_EQ(g.JM1, (Ints{0, 0, 1, 3, 3, 4}));
  for (const auto* map : {&g.KM1, &g.KP1, &g.BOT2SED, &g.SED2BOT, &g.CELL2COL, &g.v2d, &g.vec}) {
    EXPECT_EQ(*map, (Ints{0, 1, 2, 3, 4, 5}));
  }
  EXPECT_EQ(Row(g, g.SurfaceRow()), (Ints{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Row(g, g.BottomRow()), (Ints{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(g.DWQ.LZ, g.DWQ.DZ);
  for (int c = 0; c < 6; ++c) {
    for (int d = 0; d < 8; ++d) EXPECT_EQ(g.DWQ.Fetch(c, d), 50.0f);
  }
  EXPECT_EQ(g.ts.ts3D, 5);
  EXPECT_EQ(g.ts.vs, 5);
  EXPECT_EQ(g.ts.vsb, 5);
  EXPECT_EQ(lake.m.configExtras.ts_d, 0.5f);

  // A cell that runs dry is no column's bottom any more.
  lake.thickness[1] = 0.0f;
  pp::RefreshDriverPhysics(lake.m);
  pp::UPDATESURFACEMAP(lake.m);
  EXPECT_EQ(g.ColMap(g.BottomRow(), 1), kNoCell);
  EXPECT_EQ(g.ColMap(g.SurfaceRow(), 1), 1);
  EXPECT_EQ(g.DWQ.LZ[1], 0.0f);
}

TEST(PontaGrid, SeriesPointByLevelAndTooDeep) {
  OneLayer byLevel(peluna::kDriverPONTA, 2, 2);
  byLevel.depth.assign(4, 5.0f);
  ASSERT_FALSE(byLevel.Map(1, 2, 1.0f).stopped);
  // The depth field less the column's own cell.
  EXPECT_EQ(byLevel.m.configExtras.ts_d, 3.0f);
  EXPECT_EQ(byLevel.m.grid.ts.ts3D, 1);

  OneLayer tooDeep(peluna::kDriverPONTA, 2, 2);
  const auto o = tooDeep.Map(1, 1, -3.0f);
  EXPECT_EQ(Lines(o.out)[0], "WARNING : time series depth > bottom depth");
  EXPECT_EQ(Lines(o.out)[1], "  Time series depth =    3.000");
  EXPECT_EQ(Lines(o.out)[2], "  Water depth =    2.000");
  EXPECT_EQ(tooDeep.m.configExtras.ts_d, 0.0f);
}

TEST(SovarkGrid, MapsTheWetColumnsOfTheDriversMap) {
  // The driver numbers its cells j first: (0,0)=0 (1,0)=1 (0,1)=2 (1,1)=3
  // (2,1)=4; (2,0) is land. Columns follow (i, j), j fastest.
  OneLayer lake(peluna::kDriverSOVARK, 3, 2, {1, 1, 0, 1, 1, 1});
  lake.fsm = {0, 1, kNoCell, 2, 3, 4};
  const auto o = lake.Map(2, 2, -0.5f);
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  EXPECT_EQ(Lines(o.out)[0], " xn," + std::string(ffmt::ListInt(3)) + ffmt::ListInt(2) + ffmt::ListInt(3) +
                                 ffmt::ListInt(2));
  EXPECT_EQ(Lines(o.out).back(), "     SOVARK grid configuration mapped to PELUNA OK");
  const auto& g = lake.m.grid;
  EXPECT_EQ(g.bgrids, 5);
  EXPECT_EQ(g.CELL2COL, (Ints{0, 2, 1, 3, 4}));
  EXPECT_EQ(g.SED2BOT, (Ints{0, 2, 1, 3, 4}));
  EXPECT_EQ(g.v2d, (Ints{0, 1, 2, 3, 4}));
  EXPECT_EQ(g.WPM, (Ints{1, 3, 2, 4, 5}));
  EXPECT_EQ(g.vec, (Ints{0, 2, 1, 3, 4}));
  // The surface and bottom rows are indexed by column, not by cell.
  EXPECT_EQ(Row(g, g.SurfaceRow()), (Ints{0, 2, 1, 3, 4}));
  EXPECT_EQ(Row(g, g.BottomRow()), (Ints{0, 2, 1, 3, 4}));
  // A wet cell at the edge is its own neighbour; beside land it has none.
  EXPECT_EQ(g.IM1[0], 0);
  EXPECT_EQ(g.IP1[1], kNoCell);
  EXPECT_EQ(g.JP1[0], 2);
  EXPECT_EQ(g.KM1[4], 4);
  for (float f : g.DWQ.FETCH) EXPECT_EQ(f, 100.0f);
  EXPECT_EQ(g.ts.ts3D, 3);
  EXPECT_EQ(g.ts.vs, 3);
}

TEST(OneLayerGrids, WhatCannotBeMappedIsRefused) {
  struct Case {
    const char* name;
    int driver;
    int zn;
    int bgridsChange;
    int is;
    std::string stop;
    std::string line;
  };
  const Case cases[] = {
      {"PONTA of two layers", peluna::kDriverPONTA, 2, 0, 1,
       "PONTA_map:  the PONTA grid has 2 layers; only grids of one layer are supported", ""},
      {"SOVARK of two layers", peluna::kDriverSOVARK, 2, 0, 1,
       "SOVARK_MAP:  the SOVARK grid has 2 layers; only grids of one layer are supported", ""},
      {"SOVARK column count", peluna::kDriverSOVARK, 1, -1, 1,
       "SOVARK_MAP:  the driver hands over 4 columns, its cell map has 5 wet columns", ""},
      {"SOVARK series point on land", peluna::kDriverSOVARK, 1, 0, 3, std::string(zlt::kPlainStopText),
       " \t*** TIME SERIES POINT IN NON-ACTIVE CELL: " + ffmt::ListInt(3) + ffmt::ListInt(1)},
      {"GRELD", peluna::kDriverGRELD, 1, 0, 1, std::string(zlt::kPlainStopText), " ****  ABORT(GRELD_map)\t ****"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneLayer lake(c.driver, 3, 2, {1, 1, 0, 1, 1, 1}, c.zn);
    lake.m.grid.source.bgrids += c.bgridsChange;
    const auto o = lake.Map(c.is, 1);
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.stopMessage, c.stop);
    if (!c.line.empty()) {
      EXPECT_NE(o.out.find(c.line + "\n"), std::string::npos) << o.out;
    }
  }
}
