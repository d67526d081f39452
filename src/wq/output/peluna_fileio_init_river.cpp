// Along-river initialisation (RI_I). The two banks of a river reach become
// ordered chains of cells, the bank index maps: their start cells are found
// on the open boundaries of the grid (or given as hard-wired settings), and
// each bank is walked cell by cell along the cells that lie at the walk
// level. Profiles measured at sites along the banks are then interpolated to
// the level depths of the deepest column, along each bank by the sites'
// ranks and across the grid from the banks.
#include <algorithm>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/core/peluna_utilities_river.hpp"
#include "wq/output/peluna_fileio_init.hpp"
#include "wq/output/peluna_fileio_init_internal.hpp"

namespace peluna_fileio {

namespace {

using peluna::kNoCell;

// The marker of a cell a walk may enter, and of one it has left.
constexpr float kWalkable = -99.0f;
constexpr float kLeft = 1.0f;
// Steps back in a row that a walk takes at a dead end, plus one.
constexpr int kStepsBackLimit = 20;
// Cells an edge walk of the hard-wired settings takes before it gives up.
constexpr int kEdgeWalkLimit = 1000;

std::size_t At(int index) { return static_cast<std::size_t>(index); }

void Debug(const peluna::Model& model, const std::string& line) { peluna::DebugLine(model.debug, line); }

const MapWriter& Writer(const InitContext& ctx) {
  if (!ctx.writeMap) {
    zlt::Stop("RiverIndex:  no grid-map writer was given for the along-river maps");
  }
  return ctx.writeMap;
}

// The non-empty entries of a walk list, in order.
std::vector<int> BankMap(const std::vector<int>& walk) {
  std::vector<int> map;
  for (int c : walk) {
    if (c != kNoCell) map.push_back(c);
  }
  return map;
}

// Both banks walked from their start cells, each along its perimeter list,
// the maps kept and the rank field written (an upward rank wins where both
// banks pass a cell).
void BuildBanks(peluna::Model& model, const InitContext& ctx, int level, int downStart,
                std::span<const int> downPerimeter, int upStart, std::span<const int> upPerimeter,
                bool announceStart) {
  RiverMaps& maps = model.initState.river;
  auto walkBank = [&](int start, std::span<const int> perimeter, bool downward) {
    Debug(model, downward ? "    Start lower bank index" : "    Start upper bank index");
    if (announceStart) Debug(model, "      Boundary found at sparse location : " + ffmt::I(start + 1, 8));
    std::vector<int> map = BankMap(downward ? RINDEX(model, ctx, start, 1, 8, 1, level, perimeter)
                                            : RINDEX(model, ctx, start, 8, 1, -1, level, perimeter));
    Debug(model, std::string(downward ? "    Size of downward bank index map = "
                                      : "    Size of upward bank index map = ") +
                     ffmt::I(static_cast<long long>(map.size()), 8));
    (downward ? maps.downward : maps.upward) = std::move(map);
  };
  walkBank(downStart, downPerimeter, true);
  walkBank(upStart, upPerimeter, false);

  std::vector<float> rank(At(ctx.grid.grid->ngrids), 0.0f);
  for (const auto* map : {&maps.downward, &maps.upward}) {
    for (std::size_t m = 0; m < map->size(); ++m) rank[At((*map)[m])] = static_cast<float>(m + 1);
  }
  Writer(ctx)(level, rank, "Files/river_index");
}

// The edge scan of one bank: the open-boundary cells of the four edges in
// scan order (the last of each edge cleared), and the start cell.
struct EdgeScan {
  std::vector<int> perimeter;
  int start = kNoCell;
};

EdgeScan ScanEdges(const InitContext& ctx, float noData, int i1, int i2, int j1, int j2, int level, bool downward) {
  const InitGrid& g = ctx.grid;
  const int xn = g.grid->xn;
  auto open = [&](int i, int j) {
    const float depth = ctx.depthMap[At(i + xn * j)];
    return depth != noData && g.Cell(i, j, level) != kNoCell;
  };
  // The edges as runs of positions: A j = j1 along i, B i = i2 along j,
  // C i = i1 along j, D j = j2 along i; the upward bank scans each backwards.
  struct Edge { bool alongI; int fixed; };
  const Edge edges[] = {{true, j1}, {false, i2}, {false, i1}, {true, j2}};
  EdgeScan scan;
  for (const Edge& e : edges) {
    const int lo = e.alongI ? i1 : j1;
    const int hi = e.alongI ? i2 : j2;
    int lastOfEdge = kNoCell;
    for (int s = 0; s <= hi - lo; ++s) {
      const int run = downward ? lo + s : hi - s;
      const int i = e.alongI ? run : e.fixed;
      const int j = e.alongI ? e.fixed : run;
      if (!open(i, j)) continue;
      lastOfEdge = g.Cell(i, j, level);
      scan.perimeter.push_back(lastOfEdge);
    }
    if (scan.start == kNoCell) scan.start = lastOfEdge;
    // The last cell of each edge stays walkable.
    if (!scan.perimeter.empty()) scan.perimeter.back() = kNoCell;
  }
  return scan;
}

[[noreturn]] void EndlessEdge(std::string_view which, std::string_view a, int from, std::string_view b, int to,
                              std::string_view c, int dir, int current, std::string_view list,
                              const std::vector<int>& perimeter) {
  auto& out = zlt::Out();
  auto cellNumber = [](int cell) { return cell == kNoCell ? 0 : cell + 1; };
  out << " WARNING : Endless loop in RiverIndex_E() [" << which << "]\n";
  out << " " << a << ffmt::ListInt(from) << '\n';
  out << " " << b << ffmt::ListInt(to) << '\n';
  out << " " << c << ffmt::ListInt(dir) << '\n';
  out << " c_1 = " << ffmt::ListInt(cellNumber(current)) << '\n';
  out << " " << list << " = ";
  for (int cell : perimeter) out << ffmt::ListInt(cellNumber(cell));
  out << '\n';
  out << " " << list << "(1) = " << ffmt::ListInt(perimeter.empty() ? 0 : cellNumber(perimeter.front())) << '\n';
  zlt::Stop();
}

}  // namespace

std::vector<int> RINDEX(peluna::Model& model, const InitContext& ctx, int start, int firstDir, int lastDir, int step,
                        int level, std::span<const int> perimeter) {
  const InitGrid& g = ctx.grid;
  const peluna::Grid& grid = *g.grid;
  // Walkable: a cell at the walk level whose marker, the top depth of its
  // column's bottom cell, is the walkable marker, or a boundary cell that is
  // not on the perimeter.
  std::vector<float> marker(g.LZ.begin(), g.LZ.begin() + grid.ngrids);
  std::vector<std::pair<int, float>> copies;
  for (int p = 0; p < grid.bgrids; ++p) {
    const int bottom = grid.ColMap(grid.BottomRow(), p);
    const int atLevel = grid.ColMap(level, p);
    if (bottom != kNoCell && atLevel != kNoCell) copies.emplace_back(atLevel, marker[At(bottom)]);
  }
  for (const auto& [cell, value] : copies) marker[At(cell)] = value;
  for (int cell : g.bndCellsB) {
    if (std::find(perimeter.begin(), perimeter.end(), cell) == perimeter.end()) marker[At(cell)] = kWalkable;
  }
  Writer(ctx)(level, marker, "index_sur");

  std::vector<int> walk(At(grid.ngrids), kNoCell);
  std::size_t pos = 0;
  walk[0] = start;
  marker[At(start)] = kLeft;
  int stepsBack = 1;
  int current = start;
  Debug(model, "      Initialisation OK");
  for (;;) {
    int next = kNoCell;
    for (int d = firstDir; step > 0 ? d <= lastDir : d >= lastDir; d += step) {
      const int n = peluna_utilities::FINDNEIGHBOURCELL(grid, d, current);
      if (n != current && marker[At(n)] == kWalkable) {
        next = n;
        break;
      }
    }
    if (next != kNoCell) {
      walk[++pos] = next;  // every cell is entered once, so the list has room
      marker[At(current)] = kLeft;
      stepsBack = 1;
      current = next;
      continue;
    }
    if (stepsBack >= kStepsBackLimit || current == start) break;
    ++stepsBack;
    marker[At(current)] = kLeft;
    current = walk[--pos];
  }
  Debug(model, "      Alongstream map OK");
  return walk;
}

void RiverIndex(peluna::Model& model, const InitContext& ctx, float noData, int i1, int i2, int j1, int j2,
                int level) {
  const peluna::Grid& grid = *ctx.grid.grid;
  if (ctx.depthMap.size() < At(grid.xn) * At(grid.yn)) {
    zlt::Stop("RiverIndex:  the driver's depth map holds " + std::to_string(ctx.depthMap.size()) + " of the " +
              std::to_string(grid.xn * grid.yn) + " grid positions");
  }
  const EdgeScan down = ScanEdges(ctx, noData, i1, i2, j1, j2, level, true);
  if (down.start == kNoCell) {
    const std::string warning = "WARNING : Cannot find an open boundary for along-river interpolation on any edge";
    zlt::Out() << warning << '\n';
    Debug(model, warning);
    return;
  }
  const EdgeScan up = ScanEdges(ctx, noData, i1, i2, j1, j2, level, false);
  BuildBanks(model, ctx, level, down.start, down.perimeter, up.start, up.perimeter, true);
}

void RiverIndex_E(peluna::Model& model, const InitContext& ctx, int xs, int xe, int xdir, int ys, int ye, int ydir,
                  int level) {
  const peluna::Grid& grid = *ctx.grid.grid;
  // The settings are cell numbers counted from 1.
  for (int cell : {xs, xe, ys, ye}) {
    detail::CheckCount("RiverIndex_E", "hard-wired edge cell", cell, 1, grid.ngrids);
  }
  for (int dir : {xdir, ydir}) detail::CheckCount("RiverIndex_E", "hard-wired search direction", dir, 1, 8);
  const int s0 = xs - 1, e0 = xe - 1, s1 = ys - 1, e1 = ye - 1;
  std::vector<int> perimeter;
  int c = s0;
  for (int k = 0;; ++k) {
    if (k == kEdgeWalkLimit) EndlessEdge("outflow", "xs = ", xs, "xe = ", xe, "xdir = ", xdir, c, "bpoint", perimeter);
    c = peluna_utilities::FINDNEIGHBOURCELL(grid, xdir, c);
    if (c == e0) break;
    perimeter.push_back(c);
  }
  perimeter.push_back(s1);
  c = s1;
  for (int k = 0; c != e1; ++k) {
    if (k == kEdgeWalkLimit - 1) EndlessEdge("inflow", "ys = ", ys, "ye = ", ye, "ydir = ", ydir, c, "bpoints", perimeter);
    c = peluna_utilities::FINDNEIGHBOURCELL(grid, ydir, c);
    perimeter.push_back(c);
  }
  BuildBanks(model, ctx, level, s0, perimeter, e0, perimeter, false);
}

void ALONGRIVERINIT(peluna::Model& model, const InitGrid& g, std::span<float> result, BankProfiles& down,
                    BankProfiles& up, int nd, int bankSelection) {
  const peluna::Grid& grid = *g.grid;
  const RiverMaps& maps = model.initState.river;
  auto& out = zlt::Out();
  Debug(model, "    Start along-river coordinate interpolation");

  struct Bank {
    BankProfiles& sites;
    const std::vector<int>& map;
    bool selected;
    const char* name;     // "Downward", "Upward"
    const char* lower;    // "downward", "upward"
    const char* indent;   // of the two standard-output lines of a site without data
  };
  Bank banks[] = {
      {down, maps.downward, bankSelection != kUpwardBank, "Downward", "downward", "  "},
      {up, maps.upward, bankSelection != kDownwardBank, "Upward", "upward", " "},
  };
  for (const Bank& b : banks) {
    if (b.sites.ranks.empty()) continue;
    const int largest = *std::max_element(b.sites.ranks.begin(), b.sites.ranks.end());
    if (largest > static_cast<int>(b.map.size())) {
      out << "WARNING : " << b.name << " along-river index specified greater then maximum\n";
      out << "Maximum specified " << b.lower << " index = " << ffmt::I(largest, 5) << '\n';
      out << "Maximum " << b.lower << " index = " << ffmt::I(static_cast<long long>(b.map.size()), 5) << '\n';
    }
  }

  const std::vector<float> Z = detail::LevelDepths(g, model.debug);
  const std::vector<int> levels = detail::LevelLoop(g);

  // Site values per level: [site * zn + level].
  std::vector<float> atLevels[2];
  for (int b = 0; b < 2; ++b) {
    Bank& bank = banks[b];
    const int nsites = static_cast<int>(bank.sites.ranks.size());
    atLevels[b].assign(At(nsites) * At(grid.zn), 0.0f);
    if (!bank.selected) continue;
    if (bank.map.empty()) {
      zlt::Stop(std::string("ALONGRIVERINIT:  no ") + bank.lower +
                " bank index map: no open boundary was found for the along-river interpolation");
    }
    for (int s = 0; s < nsites; ++s) {
      const auto d = std::span<float>(bank.sites.depths).subspan(At(s) * At(nd), At(nd));
      const auto v = std::span<float>(bank.sites.values).subspan(At(s) * At(nd), At(nd));
      const int n = detail::PackProfile(d, v);
      for (int k : levels) {
        if (n == 0) {
          Debug(model, std::string("      ") + bank.name + " bank: No data at any of the given depth.  Will probably crash.");
          out << '\n' << bank.indent << "WARNING : The " << bank.lower
              << " bank of along-river site specified has no data at any of the given depth\n\n";
          out << bank.indent << "River_Init: Unable to find data for " << bank.lower
              << " bank along-river interpolation\n";
        }
        atLevels[b][At(s) * At(grid.zn) + At(k)] = detail::ProfileAt(d, v, n, Z[At(k)]);
      }
    }
  }
  Debug(model, "      Interpolated to levels OK");

  // The fill's banks: sites as 0-based positions along the maps.
  std::vector<int> positions[2];
  std::vector<float> values[2];
  for (int b = 0; b < 2; ++b) {
    for (int r : banks[b].sites.ranks) positions[b].push_back(r - 1);
    values[b].assign(positions[b].size(), 0.0f);
  }
  std::vector<float> field(At(grid.bgrids));
  for (int k : levels) {
    for (int b = 0; b < 2; ++b) {
      for (std::size_t s = 0; s < values[b].size(); ++s) values[b][s] = atLevels[b][s * At(grid.zn) + At(k)];
    }
    const peluna_utilities::RiverBank downBank{maps.downward, positions[0], values[0]};
    const peluna_utilities::RiverBank upBank{maps.upward, positions[1], values[1]};
    peluna_utilities::RIVER_FILL2D(field, bankSelection, g.kstart, grid, downBank, upBank);
    for (int p = 0; p < grid.bgrids; ++p) {
      const int cell = grid.ColMap(k, p);
      if (cell != kNoCell) result[At(cell)] = field[At(p)];
    }
  }
  Debug(model, "      Interpolated to grid OK");
  Debug(model, "    Along-river coordinate interpolation OK");
}

}  // namespace peluna_fileio
