#include "wq/core/peluna_utilities_points.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/core/peluna_utilities_empty.hpp"

namespace peluna_utilities {

namespace {

constexpr int kDriverTOVRAL = 2;

// Keeps the entries of `from` that pass, in order, at the front of `to`
// (which may be the same storage: nothing is written ahead of what is read)
// and fills the rest of its first from.size() entries. The count kept.
template <class T, class Keep>
int Pack(std::span<const T> from, std::span<T> to, T fill, Keep keep) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < from.size(); ++i) {
    const T v = from[i];
    if (keep(v)) to[n++] = v;
  }
  std::fill(to.begin() + static_cast<std::ptrdiff_t>(n), to.begin() + static_cast<std::ptrdiff_t>(from.size()), fill);
  return static_cast<int>(n);
}

bool IsCell(int v) { return v != kNoCell; }

// Debug lines are formatted only when they are written.
bool Writes(const DebugReport& debug) { return debug.file != nullptr && debug.currentStep > 0; }

// The range warnings of a packed list: an entry below 0 or beyond the count.
void WarnRange(std::span<const int> list, int count, std::string_view countName, const DebugReport& debug) {
  if (!Writes(debug)) return;
  if (std::any_of(list.begin(), list.end(), [](int v) { return v < 0; })) {
    peluna::DebugLine(debug, "  WARNING : wet point locations encountered <= 0");
  }
  if (std::any_of(list.begin(), list.end(), [&](int v) { return v >= count; })) {
    peluna::DebugLine(debug, "  WARNING : wet point locations encountered > " + std::string(countName));
  }
}

// The time-series report after a packet's list: positions and cells counted
// from 1, as the other reports show them.
void ReportPositions(std::span<const int> list, const peluna::Grid& grid, const DebugReport& debug) {
  if (!Writes(debug) || list.empty()) return;
  const peluna::TimeSeriesPoint& ts = grid.ts;
  const int cell = list[static_cast<std::size_t>(ts.vs)];
  peluna::DebugLine(debug, "  Time series points :");
  peluna::DebugLine(debug, "  3D sparse = " + ffmt::I(cell + 1, 8) + " (ts3d = " + ffmt::I(ts.ts3D + 1, 8) + ")");
  peluna::DebugLine(debug, "    In wet point vector vec        (vs)  = " + ffmt::I(ts.vs + 1, 5));
  peluna::DebugLine(debug, "    In surface layer of vector vec (vss) = " + ffmt::I(ts.vss + 1, 5));
  peluna::DebugLine(debug, "    In bottom layer of vector vec  (vsb) = " + ffmt::I(ts.vsb + 1, 5));
  peluna::DebugLine(debug, "    Depth at time point                  = " +
                               ffmt::F(grid.DWQ.LZ[static_cast<std::size_t>(cell)], 6, 2));
}

bool Wet(const peluna::Grid& grid, int cell) {
  return cell != kNoCell && grid.DWQ.DZ[static_cast<std::size_t>(cell)] > 0.0f;
}

std::span<int> WetCells(std::span<int> A, std::span<const int> B, const peluna::Grid& grid,
                        const DebugReport& debug) {
  peluna::DebugLine(debug, "Start 3D points packing...");
  // The wet cells in order at the front, in one pass (an entry is written
  // only behind the one read), the rest marked empty.
  // Entries beyond B are empty, never wet.
  std::size_t n = 0;
  const std::size_t listed = std::min(A.size(), B.size());
  const float* const DZ = grid.DWQ.DZ.data();
  for (std::size_t i = 0; i < listed; ++i) {
    const int x = B[i];
    if (x != kNoCell && DZ[static_cast<std::size_t>(x)] > 0.0f) A[n++] = x;
  }
  std::fill(A.begin() + static_cast<std::ptrdiff_t>(n), A.end(), kNoCell);
  const std::span<int> list = A.first(n);
  WarnRange(list, grid.ngrids, "ngrids", debug);
  return list;
}

}  // namespace

int PACK_POINTS(std::span<const int> A, std::span<int> B) {
  detail::RequireLength("PACK_POINTS", B, A.size());
  return Pack<int>(A, B, kNoCell, IsCell);
}

std::span<int> P_POINTS(std::span<int> A) { return A.first(static_cast<std::size_t>(PACK_POINTS(A, A))); }

std::span<float> P_NODAT(std::span<float> A) {
  const int n = Pack<float>(A, A, kNoData, [](float v) { return v != kNoData; });
  return A.first(static_cast<std::size_t>(n));
}

std::span<int> PROCESS_POINTS(std::span<int> A, std::span<const int> B, const peluna::Grid& grid,
                              const DebugReport& debug) {
  const std::span<int> list = WetCells(A, B, grid, debug);
  peluna::DebugLine(debug, "3D points packed OK\n");
  return list;
}

std::span<int> PROCESS_POINTS(std::span<int> A, std::span<const int> B, peluna::Grid& grid, int driver,
                              const DebugReport& debug, int packet) {
  const std::span<int> list = WetCells(A, B, grid, debug);
  if (Writes(debug)) peluna::DebugLine(debug, "  START PACKET " + ffmt::I(packet, 8));
  SeriesPositions(list, grid, driver);
  ReportPositions(list, grid, debug);
  peluna::DebugLine(debug, "3D points packed OK\n");
  return list;
}

std::span<int> WetCellsInOrder(std::span<int> A, const peluna::Grid& grid, WetRowsHint& hint) {
  const std::size_t rows = static_cast<std::size_t>(std::max(hint.rows, 0));
  const float* const DZ = grid.DWQ.DZ.data();
  std::size_t n = 0;
  for (std::size_t x = 0; x < hint.firstWet.size(); ++x) {
    const float* const dz = DZ + x * rows;
    const int cell0 = static_cast<int>(x * rows);
    std::size_t from = std::min(static_cast<std::size_t>(std::max(hint.firstWet[x], 0)), rows);
    // Rows above the last surface are dry, +0, as a rule: a sweep of
    // stretches at a time shows it; any other value there (a filled row)
    // sends the list back to its top. The dry rows from there on are passed
    // over the same way, and the first row after them is read on from one
    // by one.
    if (LeadingPositiveZeros(std::span<const float>(dz, from)) != from) from = 0;
    std::size_t first = from + LeadingPositiveZeros(std::span<const float>(dz + from, rows - from));
    while (first < rows && !(dz[first] > 0.0f)) ++first;
    // The rows below the first wet one hold water as a rule: a sweep without
    // branches shows it, and their cells are then listed in one run; a dry
    // row among them sends the list through them row by row.
    unsigned dry = 0;
    for (std::size_t k = first; k < rows; ++k) dry |= dz[k] > 0.0f ? 0u : 1u;
    if (dry == 0) {
      int* const run = A.data() + n;
      for (std::size_t k = first; k < rows; ++k) run[k - first] = cell0 + static_cast<int>(k);
      n += rows - first;
    } else {
      for (std::size_t k = first; k < rows; ++k) {
        if (dz[k] > 0.0f) A[n++] = cell0 + static_cast<int>(k);
      }
    }
    hint.firstWet[x] = static_cast<int>(first);
  }
  std::fill(A.begin() + static_cast<std::ptrdiff_t>(n), A.end(), kNoCell);
  return A.first(n);
}

void SeriesPositions(std::span<const int> list, peluna::Grid& grid, int driver) {
  peluna::TimeSeriesPoint& ts = grid.ts;
  const bool column = ts.ts2D != kNoCell;
  const int surface = column ? grid.ColMap(grid.SurfaceRow(), ts.ts2D) : kNoCell;
  const int bottom = column ? grid.ColMap(grid.BottomRow(), ts.ts2D) : kNoCell;
  ts.vs = ts.vss = ts.vsb = 0;
  for (std::size_t j = 0; j < list.size(); ++j) {
    const int cell = list[j];
    if (cell == ts.ts3D) ts.vs = static_cast<int>(j);
    if (cell == surface) ts.vss = static_cast<int>(j);
    if (cell == bottom) ts.vsb = static_cast<int>(j);
  }
  if (driver == kDriverTOVRAL) {
    ts.vsb = ts.vs;
    ts.vs2 = ts.vs;
  }
}

void SeriesPositionsInOrder(std::span<const int> list, peluna::Grid& grid, int driver) {
  peluna::TimeSeriesPoint& ts = grid.ts;
  const bool column = ts.ts2D != kNoCell;
  const int surface = column ? grid.ColMap(grid.SurfaceRow(), ts.ts2D) : kNoCell;
  const int bottom = column ? grid.ColMap(grid.BottomRow(), ts.ts2D) : kNoCell;
  // A cell's position, or 0 when the list does not hold it.
  auto position = [&](int cell) {
    const auto it = std::lower_bound(list.begin(), list.end(), cell);
    return it != list.end() && *it == cell ? static_cast<int>(it - list.begin()) : 0;
  };
  ts.vs = position(ts.ts3D);
  ts.vss = position(surface);
  ts.vsb = position(bottom);
  if (driver == kDriverTOVRAL) {
    ts.vsb = ts.vs;
    ts.vs2 = ts.vs;
  }
}

std::span<int> PROCESS_POINTS2D(std::span<int> A, std::span<const int> B, peluna::Grid& grid,
                                const DebugReport& debug) {
  peluna::DebugLine(debug, "Start 2D points packing...");
  for (std::size_t i = 0; i < A.size(); ++i) {
    const int p = i < B.size() ? B[i] : kNoCell;
    const int x = p == kNoCell ? kNoCell : grid.SED2BOT[static_cast<std::size_t>(p)];
    A[i] = Wet(grid, x) ? p : kNoCell;
  }
  const std::span<int> list = P_POINTS(A);
  WarnRange(list, grid.bgrids, "bgrids", debug);
  peluna::TimeSeriesPoint& ts = grid.ts;
  for (std::size_t j = 0; j < list.size(); ++j) {
    if (list[j] == ts.ts2D) ts.vs2 = static_cast<int>(j);
  }
  ts.vsc = ts.vs2;
  peluna::DebugLine(debug, "2D points packed OK\n");
  return list;
}

}  // namespace peluna_utilities
