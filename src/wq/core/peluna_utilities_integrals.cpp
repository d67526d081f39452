#include "wq/core/peluna_utilities_integrals.hpp"

#include <string>
#include <vector>

#include "common/stop.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_utilities {

namespace {

using peluna::kDriverTOVRAL;

std::size_t At(int cell) { return static_cast<std::size_t>(cell); }

// What the weights read: the geometry and the driver.
struct CellWeights {
  const peluna::GeometryRecord& DWQ;
  int driver;
};

double Weight(const CellWeights& w, int cell) {
  const double dz = w.DWQ.DZ[At(cell)];
  return w.driver == kDriverTOVRAL ? dz * w.DWQ.AREA[At(cell)] : dz;
}

// Weight of the listed cells, or of every cell without a list.
double TotalWeight(const CellWeights& w, const std::span<const int>* cells) {
  double total = 0.0;
  if (cells != nullptr) {
    for (int c : *cells) total += Weight(w, c);
  } else {
    for (std::size_t c = 0; c < w.DWQ.DZ.size(); ++c) total += Weight(w, static_cast<int>(c));
  }
  return total;
}

// Column `col` of a row-major matrix of `ncols` columns, weighted: value of
// row l times the weight of its cell (the l-th listed cell, or cell l).
double WeightedSum(std::span<const float> values, std::size_t ncols, std::size_t col, const CellWeights& w,
                   const std::span<const int>* cells) {
  const std::size_t rows = ncols == 0 ? 0 : values.size() / ncols;
  double sum = 0.0;
  for (std::size_t l = 0; l < rows; ++l) {
    const int cell = cells != nullptr ? (*cells)[l] : static_cast<int>(l);
    sum += static_cast<double>(values[l * ncols + col]) * Weight(w, cell);
  }
  return sum;
}

// S / W; a selection without weight has no mean and gives 0.
float Mean(double sum, double weight) { return weight > 0.0 ? detail::FiniteOrZero(sum / weight) : 0.0f; }

void MeansOfColumns(std::span<float> result, std::span<const float> values, const CellWeights& w,
                    const std::span<const int>* cells) {
  const double weight = TotalWeight(w, cells);
  for (std::size_t j = 0; j < result.size(); ++j) {
    result[j] = Mean(WeightedSum(values, result.size(), j, w, cells), weight);
  }
}

}  // namespace

float VINTEGRATE(std::span<const float> values, const peluna::GeometryRecord& DWQ, int driver,
                 std::span<const int> cells) {
  detail::RequireLength("VINTEGRATE", cells, values.size());
  const CellWeights w{DWQ, driver};
  return Mean(WeightedSum(values, 1, 0, w, &cells), TotalWeight(w, &cells));
}

float VINTEGRATE(std::span<const float> values, const peluna::GeometryRecord& DWQ, int driver) {
  detail::RequireLength("VINTEGRATE", DWQ.DZ.size(), values.size());
  const CellWeights w{DWQ, driver};
  return Mean(WeightedSum(values, 1, 0, w, nullptr), TotalWeight(w, nullptr));
}

void VINTEGRATEA(std::span<float> result, std::span<const float> values, const peluna::GeometryRecord& DWQ,
                 int driver, std::span<const int> cells) {
  if (!result.empty()) detail::RequireLength("VINTEGRATEA", cells, values.size() / result.size());
  MeansOfColumns(result, values, {DWQ, driver}, &cells);
}

void VINTEGRATEA(std::span<float> result, std::span<const float> values, const peluna::GeometryRecord& DWQ,
                 int driver) {
  if (!result.empty()) detail::RequireLength("VINTEGRATEA", DWQ.DZ.size(), values.size() / result.size());
  MeansOfColumns(result, values, {DWQ, driver}, nullptr);
}

float SUMOVERVERTCOL(std::span<const float> values, int cell, const peluna::Grid& grid, int driver) {
  const std::vector<float>& DZ = grid.DWQ.DZ;
  double sum = 0.0;
  if (driver == kDriverTOVRAL) {
    // The surface cell of layer list 1 (cells 0 .. zn - 1): the last surface
    // entry among its points. None: every row holds water, from the top.
    int start = 0;
    for (int j = 0; j < grid.zn; ++j) {
      const int s = grid.ColMap(grid.SurfaceRow(), j);
      if (s != peluna::kNoCell) start = s;
    }
    for (int k = start; k < grid.zn; ++k) sum += static_cast<double>(values[At(k)]) * DZ[At(k)];
    return static_cast<float>(sum);
  }
  int h = grid.ColMap(grid.SurfaceRow(), grid.CELL2COL[At(cell)]);
  if (h == peluna::kNoCell) return 0.0f;
  const int stop = grid.SED2BOT[At(grid.BOT2SED[At(cell)])];
  // A column has at most zn cells; a walk longer than that never reaches its
  // bottom cell (broken maps) and would not end.
  for (int steps = 0; h != stop; ++steps) {
    if (steps > grid.zn) {
      zlt::Stop("SUMOVERVERTCOL:  the column of cell " + std::to_string(cell + 1) +
                " does not reach its bottom cell within " + std::to_string(grid.zn) + " cells");
    }
    sum += static_cast<double>(values[At(h)]) * DZ[At(h)];
    h = grid.KM1[At(h)];
  }
  return static_cast<float>(sum);
}

}  // namespace peluna_utilities
