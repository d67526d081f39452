// The column table of the water-quality model: how many state variables
// there are and which column each one occupies.
//
// Every state variable is a numbered column. Three-dimensional variables
// (one value per cell) are columns 1 to na3d of the state; the benthic
// variables, which live on the bottom points only, continue the numbering
// from na3d + 1 to na3d + na2d; the derived outputs take na3d + 1 to
// na3d + ntot of their own array. Column numbers are kept 1-based as values,
// as they are stored, compared and reported; 0 means "not simulated". Lists
// are indexed 0-based by the member's position in its group list, so
// colPhyto[0] is the column of the first configured phytoplankton group.
//
// The configuration numbers the columns once (peluna_numbering.hpp); nothing
// renumbers them afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace peluna {

// Spare entries kept after the na3d names in the keyword table.
inline constexpr int kNumSpare3D = 4;
// Sediment step columns assumed by the memory estimates of the report.
inline constexpr int kNumSedCols = 13;
// Fixed slots 1 to 15 of the benthic exchange buffer, then one per benthic group.
inline constexpr int kNumFixedBufSlots = 15;
// Fixed slots of the step buffer, after one slot per fish group.
inline constexpr int kNumStepBufSlots = 4;

// Entries of the organic pairs (colDOC ... colPON).
inline constexpr std::size_t kLabile = 0;
inline constexpr std::size_t kRefractory = 1;

// A small table of column numbers indexed (row, column), both 0-based;
// bounds are checked in the test build.
struct ColumnTable {
  int rows = 0;
  int cols = 0;
  std::vector<int> values;  // row-major

  void Allocate(int r, int c) {
    rows = r;
    cols = c;
    values.assign(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), 0);
  }
  int& at(int r, int c) { return values[static_cast<std::size_t>(r) * cols + c]; }
  int at(int r, int c) const { return values[static_cast<std::size_t>(r) * cols + c]; }
};

// The pathogen states of colPath.
inline constexpr int kPathViable = 0;
inline constexpr int kPathInactivated = 1;

struct Columns {
  // ---- counts ----------------------------------------------------------------
  int na3d = 0;      // three-dimensional columns; the driver's number of water-quality attributes
  int na2d = 0;      // benthic columns
  int nspare = kNumSpare3D;
  int nbufcols = 0;  // columns of the benthic exchange buffer
  int nsedcols = kNumSedCols;
  int nDOM = 0;      // dissolved and particulate organic pools per element:
  int nPOM = 0;      // 2 with refractory matter, 1 with nutrients only, else 0
  int nDICHM = 0;    // sizes of the chemistry blocks
  int nPICHM = 0;
  int nOCHM = 0;
  int ntrans = 0;    // columns the driver transports

  // ---- single columns --------------------------------------------------------
  int colBAC = 0;
  int colDO = 0;
  int colPO4 = 0;
  int colNH4 = 0;
  int colNO3 = 0;
  int colSiO2 = 0;
  int colDIC = 0;
  int colCH4 = 0;  // methane, a component of the geochemistry
  int colPH = 0;
  int colPIP = 0;
  int colPIN = 0;
  int colCOL = 0;
  int colSLOUGH = 0;
  int colINSLH = 0;
  int colIPSLH = 0;
  int colEXTC = 0;  // always the last three-dimensional column
  int colSUBSTRATE = 0;

  // ---- organic pairs: [kLabile], [kRefractory] when refractory matter is on --
  std::vector<int> colDOC, colPOC, colDOP, colPOP, colDON, colPON;

  // ---- lists, one entry per member -------------------------------------------
  std::vector<int> colDICHM, colPICHM, colDOCHM, colPOCHM;
  std::vector<int> colSSOL;
  std::vector<int> colPhyto;                                    // by position in aphy
  std::vector<int> colIN, colIP, colTX, colIC, colCN, colCX, colDN;  // by store ordinal
  std::vector<int> colJelly, colZoop, colFish, colNFish;
  std::vector<int> colEgg, colYolk, colLarvae;
  std::vector<int> colMacro, colINMac, colIPMac, colSeagrass, colInvert, colClam, colNClam;
  ColumnTable colIACHM;  // (component, phytoplankton position)
  ColumnTable colPath;   // (pathogen position, kPathViable or kPathInactivated)

  // ---- per-column data -------------------------------------------------------
  // Column of each of the na3d + na2d columns in the sediment store.
  std::vector<int> sedColumn;
  // Sediment fraction of each three-dimensional column, kept by the sediment
  // and particulate routines.
  std::vector<float> sedFraction;
  // Buffer column of each benthic group: macroalgae, seagrass, invertebrates.
  std::vector<int> benthicBufCol;
  // The columns the driver transports, ascending (ntrans entries).
  std::vector<int> transportList;
  // Columns moved by the motile scheme instead; empty in every run.
  std::vector<int> motileTransTable;
  // True: the model computes the column; false: forcing data impose it.
  std::vector<bool> simulatedColumn;
  // Work arrays of the time-series bookkeeping, one value per column (the
  // second only with cell-weighted means).
  std::vector<float> tsTransport;
  std::vector<float> tsTransportWeighted;

  int SedColumnOf(int column) const { return sedColumn[static_cast<std::size_t>(column - 1)]; }
  bool IsSimulated(int column) const { return simulatedColumn[static_cast<std::size_t>(column - 1)]; }
  // First of the kNumStepBufSlots fixed step-buffer slots.
  static int FirstStepBufSlot(int nfsh) { return nfsh + 1; }
};

// The derived outputs selected by the driver: entry k holds the symbol of
// column na3d + 1 + k (32 characters, blank-padded, as selected).
struct DerivedSelection {
  int ntot = 0;
  std::vector<std::string> tot_lookup;
  // Fixed by the initialisation: the source of each selected output (its
  // code, an index into the dispatcher's table), work storage of one value
  // per cell and the cells 0 .. ngrids - 1 for the light queries.
  std::vector<int> source;
  std::vector<float> values;
  std::vector<int> cells;
  // The model time at which the accumulated outputs were last read and
  // cleared; a second evaluation at the same time keeps their values.
  double accumulatedAt = -1.0e300;
  bool accumulatedRead = false;
};

// Names of the chemistry blocks (10-character keywords) that the geochemistry
// set-up gives the configuration; they are only needed while it runs.
struct ChemistryLists {
  std::vector<std::string> DICHM;   // dissolved inorganic: DO, PO4, NH4, NO3 [, SiO2] without geochemistry
  std::vector<std::string> PICHM;   // particulate inorganic
  std::vector<std::string> DOCHM;   // dissolved organic (noch)
  std::vector<std::string> POCHM;   // particulate organic (noch)
  std::vector<std::string> IntPhy;  // algal internal chemistry, noch x nphy, component-major
};

}  // namespace peluna
