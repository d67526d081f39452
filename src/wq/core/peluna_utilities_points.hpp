// Packed lists of cells and points. The model addresses its state through
// index vectors; kNoCell in an index vector marks a slot without a cell.
// Packing moves the kept entries, in their order, to the front of a vector
// and fills the rest, so lists are built in the caller's storage and handed
// on as views, without allocating.
//
// At the start of every step the processing lists are built: `vec`, the wet
// cells (thickness above 0) of the current packet, and `v2d`, the wet bottom
// points; building `vec` for a packet also finds where the time-series cell
// and its column's surface and bottom cells stand in it (the positions of
// the time-series point, grid.ts).
//
// Cells, points and positions count from 0.
#pragma once

#include <span>
#include <vector>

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

// The processing lists read of the grid: the thickness DWQ.DZ (a cell holds
// water when it is above 0), SED2BOT, ngrids and bgrids, and for the
// time-series positions the time-series point grid.ts (ts3D, ts2D), the
// surface and bottom cells of its column from the surface map, and DWQ.LZ
// for the debug report.

// A = the wet cells of the list B (the same length as A), packed; the view
// of them. With a packet number, the positions of the time-series cell (vs)
// and of its column's surface (vss) and bottom (vsb) cells in the list are
// updated, under the lake model's driver also vs2. Debug lines go to the
// debug report.
std::span<int> PROCESS_POINTS(std::span<int> A, std::span<const int> B, const peluna::Grid& grid,
                              const DebugReport& debug);
std::span<int> PROCESS_POINTS(std::span<int> A, std::span<const int> B, peluna::Grid& grid, int driver,
                              const DebugReport& debug, int packet);
// Where the last packing of a list in cell order found water: per layer
// list of `rows` cells, its first wet row (rows when it had none).
struct WetRowsHint {
  int rows = 0;
  std::vector<int> firstWet;  // per layer list
};
// PROCESS_POINTS without the packet, and without debug lines, for the list
// 0, 1, ... of firstWet.size() layer lists of hint.rows cells each, A at
// least that long. The rows above a list's first wet row of the last packing
// are only checked to be still dry, in one sweep; should one of them hold
// water, the list is read from its first row as PROCESS_POINTS reads it.
// The hint is brought up to date.
std::span<int> WetCellsInOrder(std::span<int> A, const peluna::Grid& grid, WetRowsHint& hint);
// The positions of PROCESS_POINTS with a packet number in a list that is
// already packed (the same list that packing would give again); nothing is
// packed, no debug line is written.
void SeriesPositions(std::span<const int> list, peluna::Grid& grid, int driver);
// The same for a list whose cells rise strictly (as WetCellsInOrder packs
// them): each cell is looked up by bisection.
void SeriesPositionsInOrder(std::span<const int> list, peluna::Grid& grid, int driver);
// A = the points of the list B whose bottom cell is wet, packed; the view of
// them. vs2 and vsc follow the time-series point when it is in the list.
std::span<int> PROCESS_POINTS2D(std::span<int> A, std::span<const int> B, peluna::Grid& grid,
                                const DebugReport& debug);

}  // namespace peluna_utilities
