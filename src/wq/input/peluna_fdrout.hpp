// The forcing-data engine of the water-quality model: time-varying data that
// overwrite state variables (three-dimensional forcing regions) or describe
// boundary inflows. A forcing set is built once from texts stored in the
// simulation file (peluna_fdrout_init.cpp) and kept in memory for the run;
// at every step the three-dimensional set moves each variable's time bracket
// forward and writes the profile, interpolated in depth and in time, into the
// cells of its region (peluna_fdrout_update.cpp).
//
// Texts. A control text names the inflows or regions, their data texts and
// the state identifiers each data text supplies:
//   ndata
//   per inflow or region: its name; a real (a region's bathymetry value);
//     its number of data texts; per data text: its name, its identifier
//     count, the identifiers on one line.
// A data text is a series of blocks, one per time:
//   <name> <time> <levels>        a block header
//   DEPTH  d1 .. dL               depths of the levels, m below the surface
//   <identifier> v1 .. vL         values of a state variable
//   EOF                           the end (a blank line also ends the text)
// Every word is compared at its full length, case kept, trailing blanks
// aside, so identifiers that differ only in their 9th or 10th character stay
// apart.
//
// Dates. "YYYYDDD.frac" (year x 1000 + day of year, an ordinal date) or
// "DDD.frac" (a day number); a date is a day number when date / 1000 < 1.
// Block times are kept in double precision as written.
//
// Indexes. Regions and cells count from 0. Variable numbers (the values of
// the variable map) and block positions (`irec`) keep the engine's 1-based
// values, 0 meaning "none": they are stored and compared as such and
// converted only where a table is indexed.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace peluna_input {
struct InputLayer;
}

namespace peluna_fdrout {

// The missing-data marker of every time, depth and value of a forcing set.
inline constexpr float kMissing = -99.0f;
inline bool IsMissing(float v) { return v == kMissing; }
inline bool IsMissing(double v) { return v == static_cast<double>(kMissing); }
inline bool AllMissing(std::span<const float> values) {
  for (float v : values) {
    if (!IsMissing(v)) return false;
  }
  return true;
}

// An empty slot of a region cell table.
inline constexpr int kNoCell = -1;

// Forcing kinds.
inline constexpr int kBoundaryKind = 0;
inline constexpr int kThreeDimKind = 1;

// Widths of the texts as reports print them.
inline constexpr std::size_t kDataNameWidth = 20;  // data-text names

// One time of one inflow or region.
struct ForcingBlock {
  double time = kMissing;    // as written; kMissing for a position no block fills
  std::vector<float> depth;  // maxlev depths, m
  std::vector<float> value;  // nvar x maxlev: variable j (1-based) at level k (0-based)
  int maxlev = 0;

  float& Value(int j, int k) { return value[static_cast<std::size_t>(j - 1) * maxlev + k]; }
  float Value(int j, int k) const { return value[static_cast<std::size_t>(j - 1) * maxlev + k]; }
  // All levels of variable j.
  std::span<const float> Row(int j) const {
    return std::span<const float>(value).subspan(static_cast<std::size_t>(j - 1) * maxlev, maxlev);
  }
};

// The time bracket of one variable of one inflow or region.
struct ForcingBracket {
  std::string iden;   // the identifier, as names3D holds it (trailing blanks removed)
  int col = 0;        // its position in names3D, 1-based: a state column 1..na3d
  int irec = 0;       // position (1-based) of the block that supplied the upper bracket
  double time1 = 0.0, time2 = 0.0;
  std::vector<float> depth1, value1, depth2, value2;  // maxlev entries each
};

// One forcing set: the blocks and brackets of every inflow or region.
struct ForcingSet {
  int ndata = 0;   // inflows or regions
  int maxent = 0;  // block positions per inflow or region
  int maxlev = 0;  // depth levels
  int nident = 0;  // entries of the identifier list (na3d + 4)
  int maxvar = 0;  // largest variable count of an inflow or region
  std::vector<std::string> names;  // inflow or region names
  std::vector<int> ivar;           // ndata x nident: variable number of names3D entry c, 0 if not carried
  std::vector<ForcingBlock> DS;    // the blocks of region n at n * maxent .. (n + 1) * maxent - 1, by time
  std::vector<ForcingBracket> D3D; // ndata x maxvar

  int& Ivar(int n, int c) { return ivar[static_cast<std::size_t>(n) * nident + (c - 1)]; }
  int Ivar(int n, int c) const { return ivar[static_cast<std::size_t>(n) * nident + (c - 1)]; }
  // Number of variables of inflow or region n.
  int Nvar(int n) const;
  std::span<ForcingBlock> Blocks(int n) {
    return std::span<ForcingBlock>(DS).subspan(static_cast<std::size_t>(n) * maxent, maxent);
  }
  std::span<const ForcingBlock> Blocks(int n) const {
    return std::span<const ForcingBlock>(DS).subspan(static_cast<std::size_t>(n) * maxent, maxent);
  }
  ForcingBracket& Bracket(int n, int j) { return D3D[static_cast<std::size_t>(n) * maxvar + (j - 1)]; }
  const ForcingBracket& Bracket(int n, int j) const {
    return D3D[static_cast<std::size_t>(n) * maxvar + (j - 1)];
  }
};

// ---- dates -------------------------------------------------------------------

// True for the day form "DDD.frac".
inline bool IsDayNumber(double t) { return t / 1000.0 < 1.0; }
// The year of an ordinal date (0 for a day number): floor(t / 1000).
double JYEAR(double t);
// The day part of a date.
double JDAY(double t);
// Days between two dates, never negative; with a day number among them the
// plain difference of the two numbers.
double JULIAN_DIF(double t1, double t2);
// The date d days after t, in the form of t. A moment within the last day of
// a year is written as day 0.frac of the next year.
double JULIAN_SUM(double t, double d);

// ---- look-up and brackets ------------------------------------------------------

// Position (1-based) of the last entry of `list` equal to `name` (whole
// words, trailing blanks aside); 0 when none is, or when count < 1. Only the
// first `count` entries are searched.
int FD_GET_IDEN(std::string_view name, int count, std::span<const std::string> list);

// Moves the bracket of variable j along the time-sorted blocks: the upper
// bracket becomes the lower one and the next block (direction +1 forwards,
// -1 backwards) with a valid time and a valid value of j becomes the upper
// one; when none is left both brackets hold the last one found.
void FD_GET_DATA(double t, std::span<const ForcingBlock> blocks, ForcingBracket& bracket, int j, int direction);

// ---- vertical interpolation ------------------------------------------------------

// The profile (values at depths, increasing downwards, at least one level)
// at depth z: the first level's value above it, the last level's below it,
// linear in between (in double precision).
double ProfileAt(std::span<const float> values, std::span<const float> depths, double z);

// out[k] = the profile at the depth of cells[k].
void FD_INTERPOLATE_VERT(std::span<float> out, std::span<const float> values, std::span<const float> depths,
                         std::span<const int> cells, std::span<const float> cellDepth);

// ---- set-up ----------------------------------------------------------------------

// What the set-up is given besides the input layer.
struct SetupInputs {
  std::string_view controlName;            // "NULL" for a kind that is not used
  double simTime = 0.0;                    // the model date at the start
  std::span<const std::string> allIden;    // every identifier keyword the model knows
  std::span<const std::string> names3D;    // na3d keywords, then the spare entries "NULL"
  int na3d = 0;
  int fkind = kThreeDimKind;
};

// Builds `set` from the control text and its data texts; reports to standard
// output; stops on data that leave a variable without values.
void FD_Data_init(peluna_input::InputLayer& input, ForcingSet& set, const SetupInputs& in);

// ---- the step -----------------------------------------------------------------------

// Where the update writes: the state (row-major, na3d values per cell), and
// the per-cell temperature and salinity for the columns after the state.
struct UpdateTargets {
  std::span<float> a3d;
  int na3d = 0;
  std::span<float> temperature;
  std::span<float> salinity;
};

// The cells of each region: row r holds its cells (0-based) from the front,
// then kNoCell; `width` slots per row.
struct RegionCells {
  std::span<const int> table;
  int width = 0;
  std::span<const int> Row(int r) const {
    return table.subspan(static_cast<std::size_t>(r) * static_cast<std::size_t>(width),
                         static_cast<std::size_t>(width));
  }
};

// The debug reports of the update, written only when debug is on.
struct UpdateDebug {
  bool debug = false;
  int driver = 0;
  int vs = 0;                         // position of the time-series cell in the step's cell list (0-based)
  std::ostream* debugFile = nullptr;  // peluna_debug.out
  std::ostream* forceFile = nullptr;  // peluna_force.out
  std::span<const float> LZ, DZ;      // per cell, m
  std::span<const int> KP1, KM1;      // per cell: the cell above and below (itself at the end of a column)
};

// Work arrays of the update, sized once so that a step allocates nothing.
struct UpdateWork {
  std::vector<float> Dl, Vl, Du, Vu;
  std::vector<float> Pl, Pu;
  void Size(int maxlev, int cells);
};

// One step: for every region and variable whose column is in `activeCols`,
// moves the bracket forward to `time` and writes the forced profile into the
// region's cells. Report switch 0 writes the debug reports.
void FD_Data_update(ForcingSet& set, int reportSwitch, double time, const RegionCells& regions,
                    std::span<const int> activeCols, int fkind, const UpdateTargets& targets,
                    std::span<const float> cellDepth, UpdateWork& work, const UpdateDebug& debug);

}  // namespace peluna_fdrout
