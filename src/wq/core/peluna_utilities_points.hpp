// Packed lists of cells and points. The model addresses its state through
// index vectors; kNoCell in an index vector marks a slot without a cell.
// Packing moves the kept entries, in their order, to the front of a vector
// and fills the rest, so lists are built in the caller's storage and handed
// on as views, without allocating.
//
// At the start of every step the processing lists are built: `vec`, the wet
// cells (thickness above 0) of the current packet, and `v2d`, the wet bottom
// points; building `vec` for a packet also finds where the time-series cell
// and its column's surface and bottom cells stand in it.
//
// Cells, points and positions count from 0.
#pragma once

#include <span>

#include "wq/core/peluna_utilities_support.hpp"
#include "wq/coupling/peluna_grid.hpp"

namespace peluna_utilities {

using peluna::kNoCell;

// The no-data marker of real data vectors.
inline constexpr float kNoData = -99.0f;

// B[0..n-1] = the entries of A that hold a cell, in order; B[n .. size of
// A - 1] = kNoCell; B beyond the size of A is not touched. A and B may be the
// same vector. Returns n.
int PACK_POINTS(std::span<const int> A, std::span<int> B);
// A packed in place; the view of its cells.
std::span<int> P_POINTS(std::span<int> A);
// A packed in place, keeping the entries other than kNoData (fill kNoData);
// the view of the entries kept.
std::span<float> P_NODAT(std::span<float> A);

// Positions in the processing lists of the time-series point, kept for the
// run: the time-series cell (vs), the surface (vss) and bottom (vsb) cells of
// its column in `vec`, its two-dimensional point in `v2d` (vs2) and in the
// bottom-layer vector (vsc).
struct TimeSeriesPositions {
  int vs = 0, vss = 0, vsb = 0, vs2 = 0, vsc = 0;
};

// What the processing lists read of the grid and the time-series point.
struct PointGrid {
  std::span<const float> DZ;       // per cell, m; a cell holds water when above 0
  std::span<const float> LZ;       // per cell, m, depth of its top face (the debug report)
  std::span<const int> SED2BOT;    // per two-dimensional point: its bottom cell, kNoCell for none
  int ngrids = 0;
  int bgrids = 0;
  int driver = 0;
  int ts3d = 0;       // the time-series cell
  int ts2d = 0;       // its two-dimensional point
  int tsSurface = 0;  // the surface cell of its column (kNoCell for none)
  int tsBottom = 0;   // the bottom cell of its column (kNoCell for none)
};

// A = the wet cells of the list B (the same length as A), packed; the view
// of them. With a packet number, the positions vs, vss and vsb (under the
// lake model's driver also vs2) are found in the list. Debug lines go to the
// debug report.
std::span<int> PROCESS_POINTS(std::span<int> A, std::span<const int> B, const PointGrid& grid,
                              const DebugReport& debug);
std::span<int> PROCESS_POINTS(std::span<int> A, std::span<const int> B, const PointGrid& grid,
                              TimeSeriesPositions& pos, const DebugReport& debug, int packet);
// A = the points of the list B whose bottom cell is wet, packed; the view of
// them. vs2 and vsc follow the time-series point when it is in the list.
std::span<int> PROCESS_POINTS2D(std::span<int> A, std::span<const int> B, const PointGrid& grid,
                                TimeSeriesPositions& pos, const DebugReport& debug);

}  // namespace peluna_utilities
