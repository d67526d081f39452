// The water-quality grid: the cells that the hydrodynamic driver's grid maps
// onto, their two-dimensional points and the maps between them. This record
// holds what the horizontal neighbour search and the along-river fill read;
// the grid mapping of each driver fills it.
//
// Cells and points count from 0. A neighbour map gives the cell itself where
// there is no neighbour; the surface map gives kNoCell where a column has no
// cell at a level.
#pragma once

#include <cstddef>
#include <vector>

namespace peluna {

inline constexpr int kNoCell = -1;

struct Grid {
  int xn = 0, yn = 0, zn = 0;  // extents of the driver's grid
  int ngrids = 0;              // cells
  int bgrids = 0;              // two-dimensional points (bottom cells)

  // Per cell: the cell at i + 1, i - 1, j + 1, j - 1.
  std::vector<int> IP1, IM1, JP1, JM1;
  // Per cell: the two-dimensional point (column) it belongs to.
  std::vector<int> CELL2COL;
  // Surface map, zn + 2 rows per point: rows 0 .. zn - 1 the cells of the
  // point's column by level, row zn its bottom cell, row zn + 1 its surface cell.
  std::vector<int> colMap;

  int mapRows() const { return zn + 2; }
  int BottomRow() const { return zn; }
  int SurfaceRow() const { return zn + 1; }
  int& ColMap(int row, int point) { return colMap[static_cast<std::size_t>(point) * mapRows() + row]; }
  int ColMap(int row, int point) const { return colMap[static_cast<std::size_t>(point) * mapRows() + row]; }
};

}  // namespace peluna
