// The per-step forcing update: every variable of every three-dimensional
// forcing region moves its time bracket forward, both bracketing profiles
// are spread over the depths of the region's cells, and the value
// interpolated between them in time overwrites the forced variable in those
// cells. Levels whose depth or value is missing take no part; a bracket side
// without any valid level holds no profile, and a variable whose brackets
// both hold none is left alone.
#include <algorithm>
#include <ostream>

#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "wq/input/peluna_fdrout.hpp"

namespace peluna_fdrout {

namespace {

constexpr int kDriverNAVRO = 1;
// A cell thinner than this (m) counts as above the water in the report.
constexpr float kThinCell = 0.00005f;

std::size_t At(int cell) { return static_cast<std::size_t>(cell); }

// Both vectors get the same gaps (a level missing in either is missing in
// both); the levels left move to the front. The number of levels left.
int CompactLevels(std::vector<float>& depth, std::vector<float>& value, int maxlev) {
  int n = 0;
  for (int k = 0; k < maxlev; ++k) {
    const auto ks = static_cast<std::size_t>(k);
    if (IsMissing(depth[ks]) || IsMissing(value[ks])) continue;
    depth[static_cast<std::size_t>(n)] = depth[ks];
    value[static_cast<std::size_t>(n)] = value[ks];
    ++n;
  }
  return n;
}

int RegionCellCount(std::span<const int> row) {
  const auto end = std::find(row.begin(), row.end(), kNoCell);
  return static_cast<int>(end - row.begin());
}

// The per-cell array that column `col` forces, empty for a column the
// update has no target for.
struct Target {
  std::span<float> values;
  std::size_t stride = 1;
  std::size_t offset = 0;
  bool present() const { return !values.empty(); }
  float& operator()(int cell) const { return values[At(cell) * stride + offset]; }
};

Target TargetOf(int col, const UpdateTargets& t) {
  if (col >= 1 && col <= t.na3d) return {t.a3d, static_cast<std::size_t>(t.na3d), static_cast<std::size_t>(col - 1)};
  if (col == t.na3d + 1) return {t.temperature};
  if (col == t.na3d + 2) return {t.salinity};
  return {};
}

void PRINT_BOUNDS_N(const Target& target, std::span<const int> cells, std::string_view regionName,
                    std::string_view iden, const UpdateDebug& d) {
  std::ostream& out = *d.forceFile;
  out << "3D forcing " << ftext::Pad(regionName.substr(0, 8), 8) << " data for identifier : " << ftext::Pad(iden, 8)
      << '\n';
  out << "    Location       Depth      Value\n";
  // One water column: from the deepest cell of the list up to the surface.
  int cell = cells[0];
  for (int c : cells) {
    if (d.LZ[At(c)] > d.LZ[At(cell)]) cell = c;
  }
  int count = 1;
  while (d.DZ[At(cell)] != 0.0f && d.KP1[At(cell)] != cell) {
    cell = d.KP1[At(cell)];
    ++count;
  }
  if (d.DZ[At(cell)] < kThinCell) {
    cell = d.KM1[At(cell)];
    --count;
  }
  for (int k = 0; k < count; ++k) {
    out << ffmt::I(cell + 1, 12) << ffmt::F(d.LZ[At(cell)], 12, 3) << ffmt::F(target(cell), 14, 4) << '\n';
    cell = d.KM1[At(cell)];
  }
  out << "\n\n";
}

void PELUNA_UPDATE(const Target& target, std::span<const int> cells, int region, std::string_view regionName,
                   std::string_view iden, const UpdateDebug& d) {
  if (!d.debug) return;
  if (d.driver != kDriverNAVRO && d.debugFile != nullptr && d.vs >= 0 && d.vs < static_cast<int>(cells.size())) {
    *d.debugFile << "Region : " << ffmt::I(region + 1, 2) << " identifier " << ftext::Pad(iden, 8) << " data : "
                 << ffmt::F(target(cells[At(d.vs)]), 12, 7) << '\n';
  }
  if (d.forceFile != nullptr) PRINT_BOUNDS_N(target, cells, regionName, iden, d);
}

}  // namespace

void FD_Data_update(ForcingSet& set, int reportSwitch, double time, const RegionCells& regions,
                    std::span<const int> activeCols, int fkind, const UpdateTargets& targets,
                    std::span<const float> cellDepth, UpdateWork& work, const UpdateDebug& debug) {
  (void)fkind;  // only the three-dimensional set is ever updated
  work.Size(set.maxlev, regions.width);
  for (int r = 0; r < set.ndata; ++r) {
    const int nvar = set.Nvar(r);
    for (int j = 1; j <= nvar; ++j) {
      if (regions.width == 0) continue;
      ForcingBracket& b = set.Bracket(r, j);
      if (std::find(activeCols.begin(), activeCols.end(), b.col) == activeCols.end()) continue;
      FD_GET_DATA(time, set.Blocks(r), b, j, +1);

      const std::span<const int> cells = regions.Row(r).first(static_cast<std::size_t>(RegionCellCount(regions.Row(r))));
      std::copy(b.depth1.begin(), b.depth1.end(), work.Dl.begin());
      std::copy(b.value1.begin(), b.value1.end(), work.Vl.begin());
      std::copy(b.depth2.begin(), b.depth2.end(), work.Du.begin());
      std::copy(b.value2.begin(), b.value2.end(), work.Vu.begin());
      const int nl = CompactLevels(work.Dl, work.Vl, set.maxlev);
      const int nu = CompactLevels(work.Du, work.Vu, set.maxlev);
      if (nl == 0 && nu == 0) continue;

      const Target target = TargetOf(b.col, targets);
      if (!target.present()) continue;
      const std::span<float> pl(work.Pl.data(), cells.size());
      const std::span<float> pu(work.Pu.data(), cells.size());
      // A side without levels takes the profile of the other.
      if (nl > 0) {
        FD_INTERPOLATE_VERT(pl, std::span<const float>(work.Vl).first(At(nl)),
                            std::span<const float>(work.Dl).first(At(nl)), cells, cellDepth);
      }
      if (nu > 0) {
        FD_INTERPOLATE_VERT(pu, std::span<const float>(work.Vu).first(At(nu)),
                            std::span<const float>(work.Du).first(At(nu)), cells, cellDepth);
      }
      if (nl == 0) std::copy(pu.begin(), pu.end(), pl.begin());
      if (nu == 0) std::copy(pl.begin(), pl.end(), pu.begin());

      const double span = JULIAN_DIF(b.time2, b.time1);
      for (std::size_t k = 0; k < cells.size(); ++k) {
        if (time < b.time1) {
          target(cells[k]) = pl[k];
        } else if (time >= b.time2 || span <= 0.0) {
          target(cells[k]) = pu[k];
        } else {
          const double w = JULIAN_DIF(time, b.time1) / span;
          target(cells[k]) = static_cast<float>(pl[k] + (static_cast<double>(pu[k]) - pl[k]) * w);
        }
      }
      if (reportSwitch == 0 && !cells.empty()) {
        PELUNA_UPDATE(target, cells, r, set.names[At(r)], b.iden, debug);
      }
    }
  }
  if (debug.forceFile != nullptr) debug.forceFile->flush();
}

}  // namespace peluna_fdrout
