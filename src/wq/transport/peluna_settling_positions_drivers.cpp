// Position updates of the grids of the drivers other than the lake model.
//
// NAVRO: the content of each listed cell is a slab as thick as the cell,
// displaced by the step's distance and shared among the cells it then
// overlaps, as concentrations scaled by the ratio of the two thicknesses.
// What lies above the water surface goes into the surface cell; what lies
// below the column's sediment surface goes, as a mass over the cell's
// horizontal area, into the ghost cell below the bottom cell, whose value is
// then the column's settled store.
//
// PONTA and SOVARK (one cell per column): nothing moves between cells and
// nothing rises; each listed cell loses what sinks out of it to the store of
// its column.
//
// A cell without thickness holds no volume: it neither gives nor takes.
// Without a store, what would settle leaves the variable, as on the lake grid.
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "common/fortranformat.hpp"
#include "wq/transport/peluna_settling.hpp"
#include "wq/transport/peluna_settling_internal.hpp"

namespace peluna_settling {

namespace {

using namespace peluna_settling_detail;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr float kResidual = 0.0001f;  // m, the distance still to go that ends the search

void DebugLine(const CellGrid& grid, std::string_view text) {
  if (grid.debug.file != nullptr) *grid.debug.file << "      " << text << '\n';
}

}  // namespace

void UPDATEPOSITIONS_NAVRO(std::span<const float> velocity, std::span<const float> input,
                           std::span<const int> cells, std::span<float> result, const peluna::SedView* store,
                           const CellGrid& grid, peluna::SettlingState& state) {
  const std::size_t n = cells.size();
  const auto& LZ = grid.LZ;
  const auto& DZ = grid.DZ;
  auto& w = state.work;
  auto& d = Sized(w.dist, n);
  auto& t = Sized(w.top, n);
  auto& b = Sized(w.bot, n);
  auto& zs = Sized(w.sedSurface, n);
  auto& r = Sized(w.remaining, n);
  auto& u = Sized(w.upper, n);
  auto ghostOf = [&](int j) { return grid.ghostCell[At(grid.Column(j))]; };
  auto bedPoint = [&](int j) { return At(grid.BOT2SED[At(grid.botCell[At(grid.Column(j))])]); };

  // 1-2. Every cell keeps its content; each ghost cell starts from its
  // column's store.
  std::copy(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(result.size()), result.begin());
  for (int j : cells) result[At(ghostOf(j))] = store ? (*store)[bedPoint(j)] : 0.0f;

  // 3. The displaced slab of each listed cell.
  float lowest = std::numeric_limits<float>::max(), highest = -std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < n; ++i) {
    const int j = cells[i];
    zs[i] = LZ[At(ghostOf(j))];
    d[i] = StepDistance(velocity[i], grid.DT);
    t[i] = LZ[At(j)] - d[i];
    b[i] = LZ[At(grid.KM1[At(j)])] - d[i];
    lowest = std::min(lowest, d[i]);
    highest = std::max(highest, d[i]);
  }
  if (grid.debug.file != nullptr) {
    DebugLine(grid, "Initialised OK (m/timestep) : dist = " + ffmt::E(lowest, 12, 3) + " " + ffmt::E(highest, 12, 3) +
                        " ");
  }

  // 5. The cell that holds the displaced top, all entries one cell per pass.
  for (std::size_t i = 0; i < n; ++i) {
    const int j = cells[i];
    u[i] = j;
    r[i] = std::abs(t[i] - LZ[At(j)]);
    if (zs[i] <= t[i]) {
      r[i] = 0.0f;
      u[i] = ghostOf(j);
    }
    if (t[i] < 0.0f) {
      r[i] = 0.0f;
      u[i] = grid.surfCell[At(grid.Column(j))];
    }
  }
  const std::size_t passes = DZ.size() + 1;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    float largest = 0.0f;
    for (std::size_t i = 0; i < n; ++i) largest = std::max(largest, r[i]);
    if (largest <= kResidual) break;
    for (std::size_t i = 0; i < n; ++i) {
      if (r[i] <= 0.0f) continue;
      if (velocity[i] > 0.0f) {
        u[i] = grid.KP1[At(u[i])];
        r[i] -= DZ[At(u[i])];
      } else if (velocity[i] < 0.0f) {
        r[i] -= DZ[At(u[i])];
        u[i] = grid.KM1[At(u[i])];
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (velocity[i] < 0.0f) u[i] = grid.KP1[At(u[i])];
  }
  DebugLine(grid, "Upper bounding depth found OK");
  DebugLine(grid, "Lower bounding depth found OK");

  // 7. Shares of each slab, every amount taken from the input.
  for (std::size_t i = 0; i < n; ++i) {
    const int j = cells[i];
    const float Z = DZ[At(j)];
    if (Z <= 0.0f) continue;
    const float C = input[At(j)];
    const float XY = grid.DX[At(j)] * grid.DY[At(j)];
    float& ghost = result[At(ghostOf(j))];
    float f = 0.0f;
    // A slab whose top lands on the sediment surface lies wholly in the
    // sediment: the settling velocities are limited to exactly the room down
    // to it, so fast-sinking matter arrives there and must settle.
    if (zs[i] <= t[i]) {
      ghost += C * Z * XY;
      result[At(j)] -= C;
    } else if (t[i] < zs[i] && zs[i] < b[i]) {
      float x = b[i] - zs[i];
      if (x / Z > 1.0f) x = Z;
      ghost += x * C * XY;
      result[At(j)] -= x * C / Z;
      f = x / Z;
    }
    int k = u[i];
    float y = t[i];
    float s = 1.0f;
    for (std::size_t step = 0; step < passes && s > 0.0f; ++step) {
      const float e = std::min(LZ[At(grid.KM1[At(k)])], b[i]);
      s = (e - y) / Z;
      f += s;
      if (f > 1.0f) {
        s += 1.0f - f;
        f = 1.0f;
      }
      if (s > 0.0f && k != j && DZ[At(k)] > 0.0f) {
        result[At(k)] += s * C * Z / DZ[At(k)];
        result[At(j)] -= s * C;
      }
      k = grid.KM1[At(k)];
      y = e;
    }
  }

  // 8. The ghost cells hold the stores; without a store they keep what they
  // held and the settled matter is gone.
  for (int j : cells) {
    const int ghost = ghostOf(j);
    if (store) {
      (*store)[bedPoint(j)] = result[At(ghost)];
    } else {
      result[At(ghost)] = input[At(ghost)];
    }
  }
  DebugLine(grid, "Concentrations updated OK");
}

void UPDATEPOSITIONS_PONTA(std::span<const float> velocity, std::span<const float> input,
                           std::span<const int> cells, std::span<float> result, const peluna::SedView* store,
                           const CellGrid& grid, peluna::SettlingState& /*state*/) {
  std::copy(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(result.size()), result.begin());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto j = At(cells[i]);
    const float Z = grid.DZ[j];
    if (Z <= 0.0f) continue;
    // Nothing rises out of a single cell.
    const float phi = -StepDistance(std::min(velocity[i], 0.0f), grid.DT) / Z;
    result[j] = (1.0f - phi) * input[j];
    if (store) {
      const auto p = At(grid.BOT2SED[j]);
      (*store)[p] += phi * input[j] * Z * grid.sedArea[p];
    }
  }
}

}  // namespace peluna_settling
