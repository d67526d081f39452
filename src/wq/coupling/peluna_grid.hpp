// The water-quality grid: the cells that the hydrodynamic driver's grid maps
// onto, their two-dimensional (bottom) and sediment points, the maps between
// them, the geometry record DWQ and the physics record HYS that carry the
// driver's geometry and physics cell by cell, and the time-series point.
// The driver's grid mapping fills it once at initialisation; the surface map
// and the per-step packing keep its water-dependent parts current.
//
// Cells, points and grid positions (i, j, k) count from 0; a cell number is
// its row in the state. A neighbour map gives the cell itself where there is
// no neighbour; the other maps give kNoCell where there is no cell or point.
// Under the lake model (driver 2) i is the layer list, j is always 0 and k the
// row of a list from the top (0) to the bottom (zn - 1); every cell is also a
// bottom cell and a sediment point of its own.
#pragma once

#include <cstddef>
#include <vector>

#include "wq/coupling/peluna_driver_interface.hpp"

namespace peluna {

inline constexpr int kNoCell = -1;

// Wind-fetch directions of a two-dimensional point.
inline constexpr int kNumFetchDirections = 8;

// DWQ: geometry per cell (per sediment point for SEDAREA and SEDFACTOR).
struct GeometryRecord {
  std::vector<float> DX;         // m, cell extent in i; under the lake model the layer's wind fetch
  std::vector<float> DY;         // m, cell extent in j; 1 under the lake model
  std::vector<float> DZ;         // m, cell thickness; 0 for a cell without water
  std::vector<float> LZ;         // m, depth of the cell's top face below the water surface
  std::vector<float> SEDAREA;    // m2, bed area under the sediment point's cell
  std::vector<float> HEIGHT;     // m, height of the top face above the deepest top face
  std::vector<float> SEDFACTOR;  // -, factor of the sediment initialisation on SEDAREA
  // m2, horizontal area of the cell. Under the lake model the layer's volume
  // over its thickness (its mean plan area), so that DZ x AREA is the
  // layer's volume and the cell's amounts are the layer's own; where the
  // lake hands over no volumes, the layer's plan area at its top.
  std::vector<float> AREA;
  // m2, under the lake model the layer's plan area at its top face: what the
  // bed's rings, the nesting of the two lists, the lake's surface and its
  // fetch are made of. Empty under the other drivers, whose cells are boxes.
  std::vector<float> PLANAREA;
  std::vector<float> FETCH;      // m, bgrids x 8, the eight directions of a point contiguous

  float& Fetch(int point, int direction) {
    return FETCH[static_cast<std::size_t>(point) * kNumFetchDirections + static_cast<std::size_t>(direction)];
  }
  float Fetch(int point, int direction) const {
    return FETCH[static_cast<std::size_t>(point) * kNumFetchDirections + static_cast<std::size_t>(direction)];
  }
};

// HYS: physics per cell (per two-dimensional point for the winds). The step's
// air temperature, vapour pressure and short wave are one value each, read
// through the driver's own scalars (no copy): the driver rewrites them before
// every step.
struct PhysicsRecord {
  std::vector<float> TEMP;     // degC
  std::vector<float> SAL;      // psu
  std::vector<float> U, V, W;  // m/s; other drivers only, empty under the lake model
  std::vector<float> DENSITY;  // kg/m3, from the density step
  std::vector<float> UWIND;    // m/s per point; the lake's wind speed
  std::vector<float> VWIND;    // m/s per point; 0 under the lake model
  const float* AIRTEMP = nullptr;    // degC
  const float* VAPPRES = nullptr;    // hPa
  const float* SHORTWAVE = nullptr;  // W/m2, the step's short-wave energy over the step length
  const float* RAIN = nullptr;       // mm/d, the step's rain as a daily rate; none from some drivers
};

// The time-series point. is, js and ks are the grid position as configured
// and reported, counted from 1; the cell, point and vector positions count
// from 0. Its depth is the configuration's ts_d (peluna_input_config.hpp),
// which the grid mapping turns from a level or a depth into a depth.
struct TimeSeriesPoint {
  int is = 0, js = 0, ks = 0;  // layer list (i), j and level (k), from 1
  bool placed = false;         // set once the grid mapping has placed it
  int ts2D = kNoCell;          // its two-dimensional point
  int ts3D = kNoCell;          // its cell
  int vsrow = 0;               // row of vec that holds it
  int vs = 0;                  // its position in that row
  int vss = 0;                 // position of the surface cell of its column
  int vsb = 0;                 // position of the bottom cell of its column
  int vsc = 0;                 // position of that bottom cell among the bottom cells
  int vs2 = 0;                 // position of ts2D in v2d
};

struct Grid {
  int xn = 0, yn = 0, zn = 0;  // extents of the driver's grid
  int ngrids = 0;              // cells
  int bgrids = 0;              // two-dimensional points (bottom cells)
  int sgrids = 0;              // sediment points
  int nwet = 0;                // wet cells (non-empty entries of WPM)
  int ivec = 0;                // row of vec that lists the wet cells
  int ktop = 0, kbot = 0;      // k of the surface and of the bottom row of the grid
  int kdir = 1;                // step of k from the surface downwards

  // Cell at each position (i, j, k), i fastest; kNoCell where none.
  std::vector<int> FSM;
  // Two-dimensional point at (i, m), i fastest; m is the row k under the
  // lake model, j under the other drivers. kNoCell where none.
  std::vector<int> FSMb;
  int fsmbRows = 0;  // extent of m
  // The lake's mapping: yn is 1, the xn x zn cells are numbered once each
  // over the plane, FSM and FSMb have the same extents (i fastest, then k).
  bool planeNumbered = false;
  // Per cell: the cell at i + 1, i - 1, j + 1, j - 1, below (k + 1) and above (k - 1).
  std::vector<int> IP1, IM1, JP1, JM1, KM1, KP1;
  // Wet mask per cell: the cell's number counted from 1 when wet, 0 when dry
  // (as the smoothing of initial fields reads it).
  std::vector<int> WPM;
  std::vector<int> BOT2SED;   // per cell: its sediment point, kNoCell for a cell without one
  std::vector<int> SED2BOT;   // per sediment point: its bottom cell
  // Per cell: the two-dimensional point (column) it belongs to.
  std::vector<int> CELL2COL;
  // Surface map, zn + 2 rows per point: rows 0 .. zn - 1 the cells of the
  // point's column by level, row zn its bottom cell, row zn + 1 its surface
  // cell; under NAVRO a row zn + 2 more, the ghost cell below the bottom.
  std::vector<int> colMap;
  bool hasGhostRow = false;
  std::vector<int> vec;  // the wet cells (one row)
  std::vector<int> v2d;  // the sediment points to process
  // m, bathymetry per sediment point and per horizontal position (i, j);
  // no driver of this system supplies them, so they stay empty.
  std::vector<float> BATHY, BATHY2D;

  GeometryRecord DWQ;
  PhysicsRecord HYS;
  TimeSeriesPoint ts;
  bool packed = false;  // the lake's physics have been packed at least once
  // The last packing took the cells' areas from the layers' volumes
  // (DWQ.AREA apart from DWQ.PLANAREA): the bed walk then keeps them.
  bool areasByVolume = false;
  // The last surface map would come out the same, and silent, if made again
  // from the same layers; the packing marks its map fresh for the step.
  bool mapRepeatable = false, mapFresh = false;
  // The lake's last surface map: the row of the first list's surface cell
  // (its cells numbered like its rows), kNoCell when the map has none.
  int firstListSurface = kNoCell;
  // The lowest dry row that the bottom and surface rows of the lake's column
  // map were last made for (kNoCell: none dry); kMapRowsUnknown until a map
  // after the first packing has made them.
  static constexpr int kMapRowsUnknown = kNoCell - 1;
  int mapDryRow = kMapRowsUnknown;
  // Counts the surface maps that may have changed the bottom, surface or
  // ghost rows of the column map (every map of a driver other than the
  // lake model). A reader that keeps what it made from those rows makes it
  // again only when the count has moved; a reader that holds 0 has made
  // nothing yet, as the count starts above it.
  unsigned long long mapEdition = 1;

  // Work storage of the per-step bed walk: sized at its first call, then
  // reused (double precision, as the walk compares and divides).
  struct BedWork {
    std::vector<double> newRing, oldRing;  // per cell, m2
    std::vector<double> held, moved;       // per slot and store column
    std::vector<float> substrate;          // per point: its substrate type, kept across the walk
    std::vector<float> pourShares;         // per slot above the water: its two cells' splits of nothing
    // The lake areas that newRing was worked out from (with the bottom
    // boundary layer or not): the next step's old areas, as a rule.
    std::vector<float> ringAreas;
    bool ringBbl = false;
    // The lake areas of the last packing over the plane, as the lake handed
    // them, while the cells still hold them (until the next bed walk).
    std::vector<float> packedAreas;
    bool areasPacked = false;
    // Whether that packing found the cells numbered list by list, which the
    // bed walk of the same step would otherwise check again.
    bool packedListByList = false;
  } bedWork;

  // Work storage of the surface map and the fetch walk of the drivers other
  // than the lake model: one entry per point, sized by their grid mapping.
  struct ColumnWork {
    std::vector<int> cell, active;
    std::vector<float> length;
  } columnWork;

  // The driver's step values that HYS views (set by the driver before the
  // initialisation).
  const float* airTempSrc = nullptr;
  const float* vapPresSrc = nullptr;
  const float* shortwaveSrc = nullptr;
  const float* rainSrc = nullptr;

  // The arrays of a driver other than the lake model.
  DriverInterface source;

  int mapRows() const { return zn + (hasGhostRow ? 3 : 2); }
  int BottomRow() const { return zn; }
  int SurfaceRow() const { return zn + 1; }
  int GhostRow() const { return zn + 2; }
  int& ColMap(int row, int point) { return colMap[static_cast<std::size_t>(point) * mapRows() + row]; }
  int ColMap(int row, int point) const { return colMap[static_cast<std::size_t>(point) * mapRows() + row]; }
  int& Fsm(int i, int j, int k) { return FSM[FsmIndex(i, j, k)]; }
  int Fsm(int i, int j, int k) const { return FSM[FsmIndex(i, j, k)]; }
  int& Fsmb(int i, int m) { return FSMb[static_cast<std::size_t>(m) * xn + i]; }
  int Fsmb(int i, int m) const { return FSMb[static_cast<std::size_t>(m) * xn + i]; }

 private:
  std::size_t FsmIndex(int i, int j, int k) const {
    return (static_cast<std::size_t>(k) * yn + static_cast<std::size_t>(j)) * xn + static_cast<std::size_t>(i);
  }
};

}  // namespace peluna
