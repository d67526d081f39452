// What a hydrodynamic driver other than the lake model hands the water-quality
// model before the initialisation: its cell counts, its cell maps and the
// arrays of geometry and physics it keeps per cell. The driver owns every
// array; the model only views them. The grid mappings check the views, copy
// the maps, which do not change after the initialisation, and copy the
// per-cell physics, which the per-step refresh copies again before every
// step. The driver's thickness array is the one the model writes: the NAVRO
// mapping clears the thickness of its dry cells and top-layer cells there.
//
// Numbering as in the grid (peluna_grid.hpp): cells, columns and sediment
// points count from 0 and kNoCell marks an entry that names none. A
// three-dimensional array holds position (i, j, k) at (k * yn + j) * xn + i,
// i fastest; the column map holds (column p, level k) at k * bgrids + p.
#pragma once

#include <cstddef>
#include <span>

namespace peluna {

struct DriverInterface {
  int ngrids = 0;  // cells
  int bgrids = 0;  // water columns (bottom points)

  // Maps (NAVRO; SOVARK reads fsm only).
  std::span<const int> fsm;     // cell at each position (i, j, k)
  std::span<const int> wpm;     // per cell: not 0 for a water cell
  std::span<const int> ip1, im1, jp1, jm1, kp1, km1;  // neighbours; the cell itself at an edge
  std::span<const int> colMap;  // cell of column p at level k
  std::span<const int> cell2col;  // per cell: its water column
  std::span<const int> sed2bot;   // per sediment point: its bottom cell

  // Per cell, m.
  std::span<float> thickness;
  std::span<const float> xLength, yLength;
  // Per cell: m/s, degC, psu. w is read under NAVRO only; PONTA has no v.
  std::span<const float> u, v, w, temp, sal;
  // W/m2 per column, the step's short wave (NAVRO; the other drivers give
  // one value through grid.shortwaveSrc).
  std::span<const float> shortwave;
  // m, the bathymetry of each horizontal position (i, j), i fastest (NAVRO).
  std::span<const float> bathy2D;
  // m/s, the step's two surface (wind) components: NAVRO per horizontal
  // position (i, j), i fastest, PONTA and SOVARK per column; PONTA gives the
  // first only. Left empty, the winds stay 0.
  std::span<const float> windU, windV;
};

// The depth field a driver hands the initialisation: one value per
// horizontal position (i, j), i fastest; read at the time-series point.
struct DepthField {
  std::span<const float> values;
  int nx = 0, ny = 0;
  bool Holds(int i, int j) const {
    return i >= 0 && j >= 0 && i < nx && j < ny &&
           static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i) < values.size();
  }
  float At(int i, int j) const {
    return values[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)];
  }
};

}  // namespace peluna
