// Column integrals and weighted means of per-cell values. A cell's weight
// is its volume (thickness x layer area, m^3) under the lake model's driver
// and its thickness (m) under the other drivers. Sums run in double
// precision; results are single precision.
//
// Cells and points count from 0.
#pragma once

#include <span>

#include "wq/coupling/peluna_grid.hpp"

namespace peluna_utilities {

// The geometry the weights come from, one entry per cell.
struct CellWeights {
  int driver = 0;
  std::span<const float> DZ;             // m, cell thickness
  std::span<const float> cellLayerArea;  // m^2, area of the cell's layer (lake model's driver)
};

// The weighted mean of values[l] over the listed cells cells[l] (values no
// longer than the list). An empty selection, or one without water, has no
// weight and gives 0.
float VINTEGRATE(std::span<const float> values, const CellWeights& w, std::span<const int> cells);
// The same without a list: values[i] belongs to cell i, and the weight of
// every cell counts.
float VINTEGRATE(std::span<const float> values, const CellWeights& w);

// The weighted mean of every column of `values` (one row per listed cell,
// `result.size()` columns, row-major) into result.
void VINTEGRATEA(std::span<float> result, std::span<const float> values, const CellWeights& w,
                 std::span<const int> cells);
void VINTEGRATEA(std::span<float> result, std::span<const float> values, const CellWeights& w);

// The vertical maps the column integral walks, one entry per cell (BOT2SED
// and KM1) or per two-dimensional point (SED2BOT).
struct ColumnMaps {
  int driver = 0;
  std::span<const float> DZ;     // m, cell thickness
  std::span<const int> KM1;      // the cell below; the cell itself at the bottom
  std::span<const int> BOT2SED;  // two-dimensional point of a bottom cell
  std::span<const int> SED2BOT;  // bottom cell of a two-dimensional point
};

// Sum of values x thickness over one water column (unit of values x m).
// Under the lake model's driver the column is layer list 1, from its surface
// cell down (the cell argument is not used; a list whose every row holds
// water has no surface entry and is summed from its top row). Under the
// other drivers it is the column of `cell`, from its surface cell down to,
// not including, its bottom cell.
float SUMOVERVERTCOL(std::span<const float> values, int cell, const peluna::Grid& grid, const ColumnMaps& maps);

}  // namespace peluna_utilities
