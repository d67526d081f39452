// Horizontal neighbours of a cell and the along-river fill of an initial
// field: values given at sites along the downward and the upward bank of a
// river are interpolated along each bank's index map and then spread
// sideways, step by step through the neighbour maps, until every wet point
// has a value. Set-up only (the fill allocates its work arrays).
//
// Cells, points, levels and positions along a bank count from 0.
#pragma once

#include <span>

#include "wq/coupling/peluna_grid.hpp"

namespace peluna_utilities {

// The horizontal neighbour of a cell in one of eight directions, circling the
// cell from (i+1, j-1): 1 (+1,-1), 2 (+1,0), 3 (+1,+1), 4 (0,+1), 5 (-1,+1),
// 6 (-1,0), 7 (-1,-1), 8 (0,-1). A diagonal takes the j step first. Where a
// map has no neighbour it gives the cell it was given, so a result equal to
// the cell means no neighbour that way. A direction outside 1..8 (from the
// hard-wired search settings) stops the run naming it.
int FINDNEIGHBOURCELL(const peluna::Grid& grid, int direction, int cell);

// Banks used by RIVER_FILL2D.
inline constexpr int kBothBanks = 0;
inline constexpr int kDownwardBank = 1;
inline constexpr int kUpwardBank = 2;

// One bank: its index map (the cells in order along the river) and its data
// sites, ascending positions along the map with one value each.
struct RiverBank {
  std::span<const int> indexMap;
  std::span<const int> sites;
  std::span<const float> values;
};

// field gets one value per two-dimensional point (bgrids). The points whose
// column has a cell at `level` of the surface map are filled: first along the
// banks of `mode` (kBothBanks: the downward bank, then the upward bank, which
// wins where both reach a point; another mode applies no bank), linearly
// between neighbouring sites and constant beyond the first and the last; then
// passes copy values from filled points to unfilled neighbours, through IP1,
// IM1, JP1 and JM1 in turn, until every point is filled or a pass fills
// nothing. Points without a cell at the level, and points that no chain of
// neighbours joins to a filled one, keep 0. After the 1000th pass each
// further pass writes "WARNING : Endless loop in River_fill()". Sites outside
// the bank's map, or a site count that differs from the value count, stop
// the run.
void RIVER_FILL2D(std::span<float> field, int mode, int level, const peluna::Grid& grid, const RiverBank& down,
                  const RiverBank& up);

}  // namespace peluna_utilities
