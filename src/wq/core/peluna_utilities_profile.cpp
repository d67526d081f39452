/*
 * Sets up cell fields from sparse data in two independent ways. The interpolation turns each
 * listed cell into a sampling depth and looks the profile up there; the smoothing replaces wet
 * cells by a weighted mean over their neighbours, pass after pass. Both check lengths and cell
 * indexes through shared helpers before using them as subscripts, since a bad index is meant to
 * stop the run rather than read outside a span.
 */
#include "wq/core/peluna_utilities_profile.hpp"

#include <ostream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "wq/input/peluna_fdrout.hpp"

namespace peluna_utilities {

namespace {

void RequireCell(std::string_view routine, int cell, std::size_t ncells) {
  if (cell < 0 || static_cast<std::size_t>(cell) >= ncells) {
    zlt::Stop(std::string(routine) + ":  cell " + std::to_string(cell) + " is outside the grid of " +
              std::to_string(ncells) + " cells");
  }
}

// Depth [m] at which a cell samples the profile.
double CellDepth(const VerticalGrid& grid, int x) {
  // Must come before the line below: the caller does not check KM1 for a dry cell.
  if (grid.DZ[x] <= 0.0f) return 0.0;
  // Mean of two top faces: with LZ 2 here and 5 in the cell below, 3.5. At the bottom of a column
  // KM1 is the cell itself, so the mean is its own top face.
  return 0.5 * (static_cast<double>(grid.LZ[x]) + grid.LZ[grid.KM1[x]]);
}

}  // namespace

void INTERPOLATE_VERT(std::span<float> OUT, std::span<const float> VALS, std::span<const float> DEPTHS,
                      std::span<const int> CELLS, const VerticalGrid& grid, const DebugReport& debug) {
  constexpr std::string_view kRoutine = "INTERPOLATE_VERT";
  const bool noted = debug.file != nullptr && debug.currentStep > 0;
  if (noted) *debug.file << "      Start vertical interpolation...\n";
  const std::size_t N = DEPTHS.size();
  if (N == 0) zlt::Stop("INTERPOLATE_VERT:  the profile holds no depths");
  detail::RequireLength(kRoutine, VALS, N);
  detail::RequireLength(kRoutine, CELLS, OUT.size());
  const std::size_t ncells = grid.DZ.size();
  detail::RequireLength(kRoutine, grid.LZ, ncells);
  detail::RequireLength(kRoutine, grid.KM1, ncells);

  for (std::size_t i = 0; i < OUT.size(); ++i) {
    const int x = CELLS[i];
    RequireCell(kRoutine, x, ncells);
    // A cell without water (a row above the lake's surface) has no cell
    // below and samples the surface.
    if (grid.DZ[x] > 0.0f) RequireCell(kRoutine, grid.KM1[x], ncells);
    // VALS may be longer than DEPTHS; only its first N values belong to the profile.
    OUT[i] = static_cast<float>(peluna_fdrout::ProfileAt(VALS.first(N), DEPTHS, CellDepth(grid, x)));
  }
  if (noted) *debug.file << "      Vertical interpolation OK\n";
}

void SMOOTHSPARSEARRAY(std::span<float> A, int npass, const HorizontalGrid& grid) {
  constexpr std::string_view kRoutine = "SMOOTHSPARSEARRAY";
  if (npass <= 0) return;
  const std::size_t n = A.size();
  const std::span<const int> maps[] = {grid.IM1, grid.IP1, grid.JM1, grid.JP1};
  for (std::span<const int> map : maps) {
    detail::RequireLength(kRoutine, map, n);
    // Checking every entry once here also covers the chained lookups for the corners, which
    // subscript one map with a value from another.
    for (std::size_t j = 0; j < n; ++j) RequireCell(kRoutine, map[j], n);
  }
  detail::RequireLength(kRoutine, grid.WPM, n);

  std::vector<float> P(n);
  for (int pass = 0; pass < npass; ++pass) {
    // Without this copy, cells later in the loop would mix in values already smoothed in the same
    // pass.
    P.assign(A.begin(), A.end());
    for (std::size_t j = 0; j < n; ++j) {
      if (grid.WPM[j] == 0) continue;
      const int im = grid.IM1[j], ip = grid.IP1[j], jm = grid.JM1[j], jp = grid.JP1[j];
      const double edges = static_cast<double>(P[im]) + P[ip] + P[jm] + P[jp];
      const double corners =
          static_cast<double>(P[grid.IM1[jm]]) + P[grid.IM1[jp]] + P[grid.IP1[jm]] + P[grid.IP1[jp]];
      // The weights add up to 1 (0.25 + 4 x 0.125 + 4 x 0.0625), so a uniform field stays as it
      // is. A lone 16 among zeros becomes 4.
      A[j] = static_cast<float>(0.25 * P[j] + 0.125 * edges + 0.0625 * corners);
    }
  }
}

}  // namespace peluna_utilities
