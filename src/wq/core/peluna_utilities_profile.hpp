// Initial fields from sparse data: linear interpolation of a vertical profile
// onto the cells, and horizontal smoothing with the 3 x 3 binomial filter
// (1 2 1; 2 4 2; 1 2 1)/16 through the neighbour maps.
#pragma once

#include <span>

#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_utilities {

// What the vertical interpolation reads of the grid, one entry per cell;
// cell indexes count from 0.
struct VerticalGrid {
  std::span<const float> DZ;  // m, cell thickness; above 0 where the cell holds water
  std::span<const float> LZ;  // m, depth of the cell's top face below the water surface
  std::span<const int> KM1;   // the cell below; the cell itself at the bottom of a column
};

// What the smoothing reads of the grid, one entry per cell; cell indexes
// count from 0. A neighbour map gives the cell itself where there is no
// neighbour, so the cell's own value takes that neighbour's weight.
struct HorizontalGrid {
  std::span<const int> IM1, IP1, JM1, JP1;  // the cell at i - 1, i + 1, j - 1, j + 1
  std::span<const int> WPM;                 // non-zero for a wet cell; dry cells keep their value
};

// OUT[i] = the profile (VALS at DEPTHS, in m below the surface, ascending,
// at least one point) at the depth of cell CELLS[i]: its middle, the depth of
// its top face at the bottom of a column, 0 for a dry cell. Above the first
// depth the first value, below the last depth the last value, linear in
// between. With the debug report open during an entry operation it notes
// start and end there. A profile without points, or a cell outside the grid,
// stops the run.
void INTERPOLATE_VERT(std::span<float> OUT, std::span<const float> VALS, std::span<const float> DEPTHS,
                      std::span<const int> CELLS, const VerticalGrid& grid, const DebugReport& debug);

// Smooths A in place with npass passes of the binomial filter over the wet
// cells (none for npass <= 0); each pass works from the values at its start.
// A neighbour outside A stops the run. Allocates: for set-up, not the step.
void SMOOTHSPARSEARRAY(std::span<float> A, int npass, const HorizontalGrid& grid);

}  // namespace peluna_utilities
