// Initial conditions of the water-quality model: the initialisation text,
// one record per variable (identifier, distribution keyword, data lines and,
// for most keywords, the value of the variable's sediment store), read into
// the state, and the distribution methods the records name:
//
//   CO_I  a constant;                       LI_I  linear between two depths;
//   EX_I  exponential about a thermocline;  IN_I  piecewise linear in depth;
//   FI_I  a stored domain file (BIN, CAR, SUR layouts);
//   RI_I  profiles at sites along the two banks of a river, spread along the
//         banks and across the grid;
//   D2_I  a constant benthic value;         MB_I, M2_I  per-x-index data
//         files (text-file input only).
//
// After the terminator "EOF" every simulated variable must have been given
// (the completeness check, which in the text-file mode can ask for a missing
// variable on a console and append it to the initialisation file), and the
// algae's internal stores are turned from ratios into amounts and bounded.
//
// Depths are m below the water surface, positive downwards. Cells, points,
// levels and map positions count from 0; column numbers are the model's
// 1-based numbers. Everything here runs at set-up, never in the step.
#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wq/core/peluna_model.hpp"
#include "wq/core/peluna_state.hpp"

namespace peluna_fileio {

// The maps of the driver's grid that the initial distributions read, beyond
// what peluna::Grid holds (extents, horizontal neighbours, the column of each
// cell and the surface map). kNoCell where a map names nothing.
struct InitGrid {
  const peluna::Grid* grid = nullptr;
  int DriverID = 0;             // the hydrodynamic driver (peluna::kDriverTOVRAL for the lake model)
  std::span<const int> FSM;     // the cell at (x, y, level): FSM[x + xn * (y + yn * level)]
  std::span<const int> FSMb;    // the two-dimensional point at (x, y): FSMb[x + xn * y]
  std::span<const int> WPM;     // per cell: non-zero for a wet cell
  std::span<const int> vec;     // the wet cells in processing order
  std::span<const int> KM1;     // per cell: the cell below (itself at the bottom of a column)
  std::span<const int> KP1;     // per cell: the cell above (itself at the top)
  std::span<const int> BOT2SED; // per cell: its sediment point, kNoCell for none
  std::span<const int> bndCellsB;  // boundary cells the bank walks may enter; empty for every driver here
  std::span<const float> LZ;    // m, per cell: depth of its top face
  std::span<const float> DZ;    // m, per cell: thickness, above 0 where it holds water
  int kstart = 0, kend = 0, kstep = 1;  // the driver's level loop (kend included)

  int Cell(int x, int y, int level) const;
  int Point(int x, int y) const;
  // (LZ(c) + LZ(KM1(c))) / 2: the middle of a cell, the depth of its top face
  // at the bottom of a column.
  float MidDepth(int cell) const;
  // MidDepth for a cell holding water, 0 for a dry cell: the depth at which
  // a profile (IN_I) is evaluated.
  float WetMidDepth(int cell) const;
  bool IsLake() const { return DriverID == peluna::kDriverTOVRAL; }
};

// Writes a per-cell field as a plan-view map at a level (the grid-map writer
// PRINT_XY of the reports). The along-river initialisation writes its walk
// markers and bank ranks through it.
using MapWriter = std::function<void(int level, std::span<const float> field, const std::string& path)>;

// What a reading needs besides the model.
struct InitContext {
  InitGrid grid;
  std::span<float> temperature;     // degC per cell (the physics record), target of identifier na3d + 1
  std::span<float> salinity;        // psu per cell, target of identifier na3d + 2
  std::span<const float> depthMap;  // m, the driver's depth at (x, y): depthMap[x + xn * y]
  MapWriter writeMap;               // needed by RI_I only
  // Text-file mode only: where a missing variable is asked for. Null: the
  // reading stops naming the variables still missing.
  std::istream* console = nullptr;
};

// ---- vertical distributions -----------------------------------------------------

// CO_I: every cell gets v1. LI_I (v1 at depth v3, v2 at depth v4, linear in
// between) and EX_I (v1 at the surface, v2 at depth, thermocline at v3):
// every cell gets v2, then the cells down each water column from its surface
// cell get the profile at their middle; under the lake model, whose cells
// are each the bottom of a column of their own, every wet cell gets the
// profile at its middle instead (as IN_I). Another keyword changes nothing.
void SETSCALARVERT(const InitGrid& g, std::string_view keyword, peluna::StridedView target, float v1, float v2 = 0.0f,
                   float v3 = 0.0f, float v4 = 0.0f);

// MB_I: the profiles of `depths` and `values` (nd rows by xn columns,
// column-major: entry [x * nd + r]; -99 marks a gap) interpolated to the
// level depths of the deepest column and spread over the grid level by
// level. Both blocks are rewritten with their gaps packed to the end. Cells
// the transfer does not reach keep what `result` held.
void MB_INIT(peluna::Model& model, const InitGrid& g, std::span<float> result, std::span<float> depths,
             std::span<float> values, int nd);
// The values of one level per x index onto the two-dimensional points;
// points without a cell at `level` get 0.
void MB_FILL(const InitGrid& g, std::span<float> pointValues, int level, std::span<const float> xValues);

// FI_I: the variable from the stored domain file `name`. `cells` are the wet
// cells the SUR depth factors apply to.
void InitialiseFromFile(peluna::Model& model, const InitGrid& g, std::string_view name, peluna::StridedView target,
                        std::span<const int> cells);

// ---- along-river initialisation ------------------------------------------------

// Builds both bank index maps from the open boundaries on the edges of the
// rectangle x in [i1, i2], y in [j1, j2] at `level` (0-based, inclusive), and
// writes "Files/river_index".
void RiverIndex(peluna::Model& model, const InitContext& ctx, float noData, int i1, int i2, int j1, int j2,
                int level);
// The same from the hard-wired edge cells (1-based cell numbers, as stored)
// and search directions (1 to 8).
void RiverIndex_E(peluna::Model& model, const InitContext& ctx, int xs, int xe, int xdir, int ys, int ye, int ydir,
                  int level);
// Walks one bank from `start` trying the directions first..last by `step`;
// returns the walk list (kNoCell after its last entry).
std::vector<int> RINDEX(peluna::Model& model, const InitContext& ctx, int start, int firstDir, int lastDir,
                        int step, int level, std::span<const int> perimeter);

// The sites of one bank of an RI_I record: ranks along the bank (1-based, as
// read) and a profile of nd depths and nd values per site (site-major:
// entry [s * nd + r]; -99 marks a gap).
struct BankProfiles {
  std::vector<int> ranks;
  std::vector<float> depths;
  std::vector<float> values;
};

// The profiles of the selected banks interpolated to the level depths of the
// deepest column, along each bank by rank and across the grid; written into
// `result` at every cell some column has at a level of the level loop.
void ALONGRIVERINIT(peluna::Model& model, const InitGrid& g, std::span<float> result, BankProfiles& down,
                    BankProfiles& up, int nd, int bankSelection);

// ---- the initialisation text ----------------------------------------------------

// Reads the initialisation text `config.init_name` into the state (a3d and
// sed cleared first), checks that every simulated variable was given and
// adjusts the algae's internal stores.
void ReadInitialFile(peluna::Model& model, const InitContext& ctx);

// The console dialogue for one water-column variable: asks on standard
// output, reads the answers from `console`, appends the keyword and data
// lines to `file` and, with a target, applies them.
void SETINITIAL(const InitGrid& g, const peluna_utilities::DebugReport& debug, std::istream& console,
                std::ostream& file, peluna::StridedView* target);

// The console of a run: `in` when the file descriptor `fd` (standard input:
// 0) is a terminal, else null, so that a batch run never waits for input.
std::istream* ConsoleIfTerminal(int fd, std::istream& in);

// The internal stores of the algae after the reading: negative values read as
// ratios to the biomass, ratios bounded, internal-carbon ranges derived.
void AdjustInternalStores(peluna::Model& model);

}  // namespace peluna_fileio
