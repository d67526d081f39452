// The driver's grid mapping as the grid-map writers and the reports read it:
// extents, counts, the maps between grid positions, cells and points, the
// processing vectors and the cell geometry. Everything is read-only here;
// the caller builds the view once from the grid records it holds (under the
// lake model: one layer list per x, y always 0, one layer slot per level,
// every cell its own two-dimensional and sediment point).
//
// Cells, points and grid positions count from 0; a map entry of
// peluna::kNoCell means "none" (no cell at a position, no sediment point
// under a cell, a dry cell in WPM, no cell in an entry of vec).
#pragma once

#include <cstddef>
#include <span>

#include "wq/coupling/peluna_grid.hpp"

namespace peluna_fileio {

struct GridView {
  int xn = 0, yn = 0, zn = 0;  // extents of the driver's grid
  int ngrids = 0;              // cells
  int ngrids2d = 0;            // two-dimensional points (columns)
  int sgrids = 0;              // sediment points

  // Cell at grid position (x, y, k): FSM[x + xn * (y + yn * k)], k = 0 the top level.
  std::span<const int> FSM;
  // Two-dimensional point at (x, y): FSMb[x + xn * y] (at least xn * yn entries).
  std::span<const int> FSMb;
  // Per point, zn + 2 rows as peluna::Grid::colMap: the cells of its column by
  // level, then its bottom cell, then its surface cell.
  std::span<const int> colMap;
  // Per cell: its column, its sediment point, itself when wet, the cell below
  // (a bottom cell is its own); per sediment point: its bottom cell.
  std::span<const int> CELL2PT, BOT2SED, WPM, KM1;
  std::span<const int> SED2BOT;
  // The wet cells in processing order and the two-dimensional wet points.
  std::span<const int> vec, v2d;
  // Boundary cells the three-dimensional writers leave out (empty in every
  // mapping of this system).
  std::span<const int> bndCellsA;

  // Per cell, m: extents, thickness, depth of the top below the surface; per
  // sediment point, m^2: the bed area.
  std::span<const float> DX, DY, DZ, LZ;
  std::span<const float> sedArea;
  // Values of the per-point fetch table of the geometry (eight per point).
  std::size_t fetchValues = 0;

  int FSMAt(int x, int y, int k) const { return FSM[Index3(x, y, k)]; }
  int FSMbAt(int x, int y) const { return FSMb[static_cast<std::size_t>(x) + static_cast<std::size_t>(xn) * y]; }
  int ColMap(int row, int point) const {
    return colMap[static_cast<std::size_t>(point) * static_cast<std::size_t>(zn + 2) + static_cast<std::size_t>(row)];
  }
  int BottomRow() const { return zn; }
  int SurfaceRow() const { return zn + 1; }

 private:
  std::size_t Index3(int x, int y, int k) const {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(xn) * (static_cast<std::size_t>(y) + static_cast<std::size_t>(yn) * k);
  }
};

}  // namespace peluna_fileio
