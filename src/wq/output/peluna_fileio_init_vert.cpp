// Vertical initial distributions: a constant, a linear change between two
// depths and exponential shapes about a thermocline (SETSCALARVERT), and
// per-x-index depth profiles interpolated to the levels of the deepest
// column (MB_INIT, MB_FILL). Depths in m below the surface.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/input/peluna_fdrout.hpp"
#include "wq/output/peluna_fileio_init.hpp"
#include "wq/output/peluna_fileio_init_internal.hpp"

namespace peluna_fileio {

namespace {

using peluna::kNoCell;

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// The row of the surface map at which a cell lies in its column: its level.
int LevelOf(const InitGrid& g, int cell) {
  const peluna::Grid& grid = *g.grid;
  const int point = grid.CELL2COL[At(cell)];
  // The scan finds the row that maps back to the cell. A cell its own column does not hold stops
  // the run, and the message counts cells from 1.
  for (int k = 0; k < grid.zn; ++k) {
    if (grid.ColMap(k, point) == cell) return k;
  }
  zlt::Stop("LevelDepths:  cell " + std::to_string(cell + 1) + " is at no level of its column");
}

// Cu holds down to Zu and Cl from Zl on, with a straight line between: Cu 20, Cl 10, Zu 2 and Zl 6
// give 10 + (-2.5) x (-2) = 15 at depth 4. Where Zu >= Zl the first test wins and the profile is a
// step at Zu, with no division.
struct Linear {
  float Cu, Cl, Zu, Zl;
  float operator()(float z) const {
    if (z <= Zu) return Cu;
    if (z >= Zl) return Cl;
    return Cl + (Cl - Cu) / (Zl - Zu) * (z - Zl);  // here Zu < z < Zl, so Zl > Zu
  }
};

// Down to T the value is Cs - e^((z - T)/5 + 1), which reaches Cs - e at T. A is that value less
// Cb, so the deep branch starts where the shallow one ends. Cs 25, Cb 10 and T 20 give a length of
// 4 and A of about 12.28: about 22.28 at 20 m and 14.52 at 24 m.
struct Exponential {
  float Cs, Cb, T;
  float A;       // amplitude of the deep branch
  float length;  // m, decay length of the deep branch (T/2.5 - 4)
  Exponential(float cs, float cb, float t)
      : Cs(cs), Cb(cb), T(t), A((cs - std::exp(t / 5.0f) / std::exp(t / 5.0f - 1.0f)) - cb), length(t / 2.5f - 4.0f) {}
  float operator()(float z) const {
    if (z <= T) return Cs - std::exp(z / 5.0f) / std::exp(T / 5.0f - 1.0f);
    // A thermocline at 10 m gives no decay length: the deep value at once,
    // the limit of ever shorter decay lengths.
    if (length == 0.0f) return Cb;
    return Cb + A * std::exp(-(z - T) / length);
  }
};

// A lake takes its cells from g.vec; other grids are walked down their columns. A value that is
// not finite, such as an overflowed exponential, stops the run before it is stored.
template <class Rule>
void AssignProfile(const InitGrid& g, peluna::StridedView target, const Rule& rule, std::string_view keyword) {
  auto put = [&](int cell, float z) {
    const float value = rule(z);
    if (!std::isfinite(value)) {
      zlt::Stop("SETSCALARVERT:  the " + std::string(keyword) + " profile has no finite value at " + ffmt::F(z, 0, 2) +
                " m depth");
    }
    target[At(cell)] = value;
  };
  if (g.IsLake()) {
    // A cell without thickness counts as depth 0 and takes the surface value.
    for (int cell : g.vec) put(cell, g.WetMidDepth(cell));
    return;
  }
  detail::WalkColumns(g, "SETSCALARVERT", [&](std::size_t, int cell) { put(cell, g.MidDepth(cell)); });
}

}  // namespace

// ---- the grid view ------------------------------------------------------------------

int InitGrid::Cell(int x, int y, int level) const {
  // x varies fastest, then y, then level: with xn 10 and yn 5, x 2, y 1 and level 3 read entry 2 +
  // 10 x (1 + 5 x 3) = 162.
  return FSM[At(x + grid->xn * (y + grid->yn * level))];
}

int InitGrid::Point(int x, int y) const { return FSMb[At(x + grid->xn * y)]; }

// Where KM1 leads a cell to itself, the mean is simply that cell's own LZ.
float InitGrid::MidDepth(int cell) const { return (LZ[At(cell)] + LZ[At(KM1[At(cell)])]) * 0.5f; }

float InitGrid::WetMidDepth(int cell) const { return DZ[At(cell)] > 0.0f ? MidDepth(cell) : 0.0f; }

// ---- shared pieces --------------------------------------------------------------------

namespace detail {

// Both ends are included and the step may run either way: start 4, end 0 and step -2 give 4, 2, 0.
// A step of 0 would never end the loop, hence the stop.
std::vector<int> LevelLoop(const InitGrid& g) {
  if (g.kstep == 0) zlt::Stop("LevelLoop:  the level loop of the grid has a step of 0");
  std::vector<int> levels;
  for (int k = g.kstart; g.kstep > 0 ? k <= g.kend : k >= g.kend; k += g.kstep) levels.push_back(k);
  return levels;
}

// All columns step down together, one cell per pass. The first argument of visit is the position
// in the list of columns that have a surface cell, not the point number.
void WalkColumns(const InitGrid& g, std::string_view routine, const std::function<void(std::size_t, int)>& visit) {
  const peluna::Grid& grid = *g.grid;
  std::vector<int> walk;
  for (int p = 0; p < grid.bgrids; ++p) {
    if (grid.ColMap(grid.SurfaceRow(), p) != kNoCell) walk.push_back(grid.ColMap(grid.SurfaceRow(), p));
  }
  // A column holds at most zn cells: a walk that has not met its bottom cell
  // by then never will.
  for (int pass = 0;; ++pass) {
    bool done = true;
    for (int cell : walk) done = done && cell == grid.ColMap(grid.BottomRow(), grid.CELL2COL[At(cell)]);
    // This test comes before the visits, so the cells reached on the last pass are not visited and
    // keep what the caller stored in them beforehand.
    if (done) return;
    if (pass > grid.zn) {
      zlt::Stop(std::string(routine) +
                ":  the cell-below map does not lead every column of the grid to its bottom cell");
    }
    for (std::size_t w = 0; w < walk.size(); ++w) visit(w, walk[w]);
    for (int& cell : walk) cell = g.KM1[At(cell)];
  }
}

// Takes the wet cell with the greatest LZ (the first one on a tie), climbs to the top of its
// column and records mid-depths on the way down. Levels the column does not reach stay at 0.
std::vector<float> LevelDepths(const InitGrid& g, const peluna_utilities::DebugReport& debug) {
  const peluna::Grid& grid = *g.grid;
  int deepest = kNoCell;
  for (int c = 0; c < grid.ngrids; ++c) {
    if (g.WPM[At(c)] != 0 && (deepest == kNoCell || g.LZ[At(c)] > g.LZ[At(deepest)])) deepest = c;
  }
  std::vector<float> Z(At(grid.zn), 0.0f);
  if (deepest == kNoCell) return Z;  // no wet cell: no column to take depths from
  int top = deepest;
  // KP1 leads the top cell to itself, which ends the climb; the limit of zn steps ends it on any
  // map.
  for (int k = 0; k < grid.zn && g.KP1[At(top)] != top; ++k) top = g.KP1[At(top)];
  peluna::DebugLine(debug, "      Maximum depth location set OK");
  int cell = top;
  for (int k = 0; k < grid.zn; ++k) {
    Z[At(LevelOf(g, cell))] = g.MidDepth(cell);
    if (g.KM1[At(cell)] == cell) break;
    cell = g.KM1[At(cell)];
  }
  peluna::DebugLine(debug, "      Depths to interpolate set OK");
  return Z;
}

// Packs the complete pairs to the front, in place and in order. The write position never passes
// the read position, so no unread pair is lost. Depths {1, none, 3} with values {5, 6, 7} become
// {1, 3, none} and {5, 7, none}, and 2 is returned.
int PackProfile(std::span<float> depths, std::span<float> values) {
  int n = 0;
  for (std::size_t r = 0; r < depths.size(); ++r) {
    if (depths[r] == kNoData || values[r] == kNoData) continue;
    depths[At(n)] = depths[r];
    values[At(n)] = values[r];
    ++n;
  }
  std::fill(depths.begin() + n, depths.end(), kNoData);
  std::fill(values.begin() + n, values.end(), kNoData);
  return n;
}

float ProfileAt(std::span<const float> depths, std::span<const float> values, int n, float z) {
  if (n <= 0) return kNoData;
  const auto count = static_cast<std::size_t>(n);
  // The called function takes the values before the depths, the reverse of this one.
  return static_cast<float>(peluna_fdrout::ProfileAt(values.first(count), depths.first(count), z));
}

void CheckCount(std::string_view routine, std::string_view what, int count, int least, int most) {
  if (count >= least && count <= most) return;
  zlt::Stop(std::string(routine) + ":  " + std::string(what) + " = " + std::to_string(count) + " is outside " +
            std::to_string(least) + " to " + std::to_string(most));
}

}  // namespace detail

// ---- CO_I, LI_I, EX_I -------------------------------------------------------------------

void SETSCALARVERT(const InitGrid& g, std::string_view keyword, peluna::StridedView target, float v1, float v2,
                   float v3, float v4) {
  const std::size_t n = target.size();
  if (keyword == "CO_I") {
    for (std::size_t c = 0; c < n; ++c) target[c] = v1;
    return;
  }
  if (keyword != "LI_I" && keyword != "EX_I") return;
  // The deep value goes in first, because the column walk does not visit every cell. An unknown
  // keyword has already returned with the target untouched.
  for (std::size_t c = 0; c < n; ++c) target[c] = v2;
  if (keyword == "LI_I") {
    AssignProfile(g, target, Linear{v1, v2, v3, v4}, keyword);
  } else {
    AssignProfile(g, target, Exponential(v1, v2, v3), keyword);
  }
}

// ---- MB_I -----------------------------------------------------------------------------

void MB_FILL(const InitGrid& g, std::span<float> pointValues, int level, std::span<const float> xValues) {
  const peluna::Grid& grid = *g.grid;
  std::fill(pointValues.begin(), pointValues.end(), 0.0f);
  for (int j = 0; j < grid.yn; ++j) {
    for (int i = 0; i < grid.xn; ++i) {
      const int p = g.Point(i, j);
      if (p != kNoCell) pointValues[At(p)] = xValues[At(i)];
    }
  }
  // Points with no cell at this level go back to 0, whatever their x index gave them.
  for (int p = 0; p < grid.bgrids; ++p) {
    if (grid.ColMap(level, p) == kNoCell) pointValues[At(p)] = 0.0f;
  }
}

// Each x index owns nd consecutive entries of depths and values. The caller's arrays are changed,
// since the profiles are packed in place.
void MB_INIT(peluna::Model& model, const InitGrid& g, std::span<float> result, std::span<float> depths,
             std::span<float> values, int nd) {
  const peluna::Grid& grid = *g.grid;
  const auto& debug = model.debug;
  peluna::DebugLine(debug, "    Start MB interpolation");
  const std::vector<float> Z = detail::LevelDepths(g, debug);
  const std::vector<int> levels = detail::LevelLoop(g);

  // interpolated[x * zn + level]
  std::vector<float> interpolated(At(grid.xn) * At(grid.zn), 0.0f);
  for (int x = 0; x < grid.xn; ++x) {
    const auto d = depths.subspan(At(x) * At(nd), At(nd));
    const auto v = values.subspan(At(x) * At(nd), At(nd));
    const int m = detail::PackProfile(d, v);
    // An x index without a complete pair gets kNoData at each level.
    for (int k : levels) interpolated[At(x) * At(grid.zn) + At(k)] = detail::ProfileAt(d, v, m, Z[At(k)]);
  }
  peluna::DebugLine(debug, "      Interpolated to levels OK");

  std::vector<float> xValues(At(grid.xn));
  std::vector<float> pointValues(At(grid.bgrids));
  for (int k : levels) {
    for (int x = 0; x < grid.xn; ++x) xValues[At(x)] = interpolated[At(x) * At(grid.zn) + At(k)];
    // Every level is spread with the points of the loop's first level.
    MB_FILL(g, pointValues, g.kstart, xValues);
    // A column with no cell at kstart carries 0 in pointValues, so its cells at other levels
    // receive 0.
    for (int p = 0; p < grid.bgrids; ++p) {
      const int cell = grid.ColMap(k, p);
      if (cell != kNoCell) result[At(cell)] = pointValues[At(p)];
    }
  }
  peluna::DebugLine(debug, "      Transferred to grid OK");
  peluna::DebugLine(debug, "    MB coordinate interpolation OK");
}

}  // namespace peluna_fileio
