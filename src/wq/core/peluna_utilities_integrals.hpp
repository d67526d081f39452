// Column integrals and weighted means of per-cell values. A cell's weight
// is its volume (thickness x layer area, m^3) under the lake model's driver
// and its thickness (m) under the other drivers. Sums run in double
// precision; results are single precision.
//
// Cells and points count from 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "wq/core/peluna_run.hpp"
#include "wq/core/peluna_state.hpp"
#include "wq/coupling/peluna_grid.hpp"

namespace peluna_utilities {

// The weights come from the geometry record: the thickness DZ and, under
// the lake model's driver, the layer area AREA of each cell.

// The weighted mean of values[l] over the listed cells cells[l] (values no
// longer than the list). An empty selection, or one without water, has no
// weight and gives 0.
float VINTEGRATE(std::span<const float> values, const peluna::GeometryRecord& DWQ, int driver,
                 std::span<const int> cells);
// The same without a list: values[i] belongs to cell i, and the weight of
// every cell counts.
float VINTEGRATE(std::span<const float> values, const peluna::GeometryRecord& DWQ, int driver);

// The weighted mean of every column of `values` (one row per listed cell,
// `result.size()` columns, row-major) into result.
void VINTEGRATEA(std::span<float> result, std::span<const float> values, const peluna::GeometryRecord& DWQ,
                 int driver, std::span<const int> cells);
void VINTEGRATEA(std::span<float> result, std::span<const float> values, const peluna::GeometryRecord& DWQ,
                 int driver);

// Sum of values x thickness over one water column (unit of values x m).
// Under the lake model's driver the column is layer list 1, from its surface
// cell down (the cell argument is not used; a list whose every row holds
// water has no surface entry and is summed from its top row). Under the
// other drivers it is the column of `cell`, from its surface cell down to,
// not including, its bottom cell (through KM1, BOT2SED and SED2BOT).
float SUMOVERVERTCOL(std::span<const float> values, int cell, const peluna::Grid& grid, int driver);

// The volume of a cell (m^3): thickness x layer area under the lake model's
// driver, thickness x extents under the other drivers.
inline double CellVolume(const peluna::GeometryRecord& DWQ, int driver, int cell) {
  const auto c = static_cast<std::size_t>(cell);
  const double dz = DWQ.DZ[c];
  return driver == peluna::kDriverTOVRAL ? dz * DWQ.AREA[c] : dz * DWQ.DX[c] * DWQ.DY[c];
}

// Adds to the floor ledger of column `column` (1-based) what a floor added
// to the concentration of `cell`: `added` times the cell's volume. Nothing
// where the ledger or the cell's geometry is not set up. The floors call it
// per cell inside their loops, so it is inline and looks nothing up.
inline void CountFloor(peluna::WQ3DType& state, const peluna::GeometryRecord& DWQ, int driver, int column, int cell,
                       double added) {
  const auto c = static_cast<std::size_t>(cell);
  const bool lake = driver == peluna::kDriverTOVRAL;
  if (column < 1 || static_cast<std::size_t>(column) > state.floorAdded.size() || cell < 0 || c >= DWQ.DZ.size() ||
      c >= (lake ? DWQ.AREA : DWQ.DX).size() || (!lake && c >= DWQ.DY.size())) {
    return;
  }
  state.floorAdded[static_cast<std::size_t>(column - 1)] += added * CellVolume(DWQ, driver, cell);
}

// Adds to the floor ledger of column `column` (1-based) what a floor added
// to the settled store of that column: `added` is already an amount (the
// column's unit times m^3), as the store holds it.
inline void CountSettledFloor(peluna::WQ3DType& state, int column, double added) {
  if (column < 1 || static_cast<std::size_t>(column) > state.floorAdded.size()) return;
  state.floorAdded[static_cast<std::size_t>(column - 1)] += added;
}

// CountFloor for one column over a loop of cells: the ledger's entry is held
// in a local from the first count to Close, which writes it back; the same
// additions in the same order, without looking up the ledger and the
// geometry's sizes for every cell. Nothing is counted where CountFloor would
// count nothing.
class ColumnFloorLedger {
 public:
  ColumnFloorLedger(peluna::WQ3DType& state, const peluna::GeometryRecord& DWQ, int driver, int column)
      : DWQ_(DWQ), driver_(driver), lake_(driver == peluna::kDriverTOVRAL) {
    if (column >= 1 && static_cast<std::size_t>(column) <= state.floorAdded.size()) {
      entry_ = &state.floorAdded[static_cast<std::size_t>(column - 1)];
      sum_ = *entry_;
    }
    cells_ = DWQ.DZ.size();
    if (lake_) {
      cells_ = std::min(cells_, DWQ.AREA.size());
    } else {
      cells_ = std::min({cells_, DWQ.DX.size(), DWQ.DY.size()});
    }
  }
  void Count(int cell, double added) {
    if (entry_ != nullptr && cell >= 0 && static_cast<std::size_t>(cell) < cells_) {
      sum_ += added * CellVolume(DWQ_, driver_, cell);
    }
  }
  void Close() {
    if (entry_ != nullptr) *entry_ = sum_;
  }

 private:
  const peluna::GeometryRecord& DWQ_;
  int driver_;
  bool lake_;
  double* entry_ = nullptr;
  double sum_ = 0.0;
  std::size_t cells_ = 0;
};

}  // namespace peluna_utilities
