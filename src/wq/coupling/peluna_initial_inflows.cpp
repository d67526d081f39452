// Entry cells of the boundary inflows on a three-dimensional driver's grid.
#include "wq/coupling/peluna_initial_inflows.hpp"

#include <algorithm>
#include <fstream>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/saturatingint.hpp"
#include "common/stop.hpp"

namespace {

using peluna::kNoCell;

// Finds the grid cells through which each boundary inflow enters and stores them in
// forcing.bnd_locs, one row per inflow. Get_NAVRO_inflows takes them from the driver's locations
// and face codes, with warnings and a report, while GET_INFLOWS matches bathymetry values against
// cell maps. Both go through their input twice, first to count the cells per inflow and then, once
// SizeLocations has laid out the rows, to place them. The two passes must select the same cells,
// or entries would run past their row.
std::size_t At(int n) { return static_cast<std::size_t>(n); }

// The test for kNoCell comes first so that WPM is not indexed with it; a missing neighbour counts
// as not wet.
bool Wet(const peluna::Grid& g, int c) { return c != kNoCell && g.WPM[At(c)] != 0; }

// The cell that location q with face code `face` lists, kNoCell when the
// location does not count.
int Listed(const peluna::Grid& g, int q, char face) {
  if (q == kNoCell) return kNoCell;
  const auto c = At(q);
  if (face == 'I') {
    // Only the neighbours are examined: the location itself need not be wet to be listed.
    const bool open = Wet(g, g.JM1[c]) || Wet(g, g.JP1[c]) || Wet(g, g.IP1[c]) || Wet(g, g.IM1[c]);
    return open ? q : kNoCell;
  }
  if (!Wet(g, q)) return kNoCell;
  int side = kNoCell;
  switch (face) {
    case 'F': side = g.IP1[c]; break;
    case 'B': side = g.IM1[c]; break;
    case 'R': side = g.JP1[c]; break;
    case 'L': side = g.JM1[c]; break;
    default: return kNoCell;
  }
  // A wet neighbour means the face is not on the edge of the water, so the location does not
  // count. A missing neighbour is not wet and comes back as kNoCell, which does not count either.
  return Wet(g, side) ? kNoCell : side;
}

// Lays out bnd_locs: `ninf` rows of the largest count, kNoCell throughout.
void SizeLocations(peluna::ForcingData& f, const std::vector<int>& counts) {
  // Rows share one width, the largest count. Counts of 2, 0 and 5 give width 5 and 15 entries,
  // with the third inflow starting at entry 10; shorter rows end in kNoCell.
  f.bndLocsWidth = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
  f.bnd_locs.assign(At(f.ninf) * At(f.bndLocsWidth), kNoCell);
}

// Appends lines to the configuration report, opening it for the purpose
// when it is closed.
void AppendToConfigReport(peluna::Model& m, const std::string& text) {
  // An open report stream is used as it is, so the text follows what was already written to it.
  if (m.reports.confg) {
    *m.reports.confg << text;
    return;
  }
  const auto path = m.reports.dir / peluna::kConfigReportName;
  std::ofstream report(path, std::ios::app);
  if (!report) zlt::Stop("Get_NAVRO_inflows:  cannot open " + path.string() + " for appending");
  report << text;
}

}  // namespace

namespace peluna_initial {

// Checks the driver's arrays first, then compares counts and references, which only warns, and at
// last lists the cells. Inflows are paired by their number, even where the references differ.
void Get_NAVRO_inflows(peluna::Model& m, const DriverInflows& d) {
  auto& f = m.forcing;
  const auto& g = m.grid;
  const bool debug = m.config.debug;
  if (debug) zlt::Out() << "Running Get_NAVRO_inflows()\n";
  if (d.inflows <= 0 || d.perInflow <= 0) {
    if (debug) zlt::Out() << "Returning with no inflow locations specified\n";
    return;
  }
  const std::size_t entries = At(d.perInflow) * At(d.inflows);
  if (d.locations.size() < entries || d.faces.size() < entries || d.references.size() < At(d.inflows)) {
    zlt::Stop("Get_NAVRO_inflows:  the driver's inflow locations, faces and references do not hold " +
              std::to_string(d.inflows) + " inflows of " + std::to_string(d.perInflow) + " locations");
  }
  // Checks all entries, also those of inflows that will not be matched. It must precede the
  // listing, which uses the cell numbers as indices. In the message, entry 6 with 4 locations per
  // inflow is location 3 of inflow 2.
  for (std::size_t e = 0; e < entries; ++e) {
    const int q = d.locations[e];
    if (q != kNoCell && (q < 0 || q >= g.ngrids)) {
      zlt::Stop("Get_NAVRO_inflows:  location " + std::to_string(e % At(d.perInflow) + 1) + " of inflow " +
                std::to_string(e / At(d.perInflow) + 1) + " names cell " + std::to_string(q) +
                ", which the grid does not hold");
    }
  }

  std::string out, report;
  if (f.ninf != d.inflows) {
    const std::string counts = "NAVRO : " + ffmt::I(d.inflows, 2) + " inflows specified\nPELUNA inflow file " +
                               ffmt::LeftIn(m.config.bnd_name, 50) + " : " + ffmt::I(f.ninf, 2) +
                               " inflows specified\n";
    out += "\nWARNING : Number of inflows incompatible\n" + counts;
    report += "\n** WARNING **\nNumber of inflows incompatable\n" + counts;
  }
  // Only the inflows both sides know are matched.
  const int matched = std::min(f.ninf, d.inflows);
  for (int k = 0; k < matched; ++k) {
    // The forcing holds a float while the driver's reference is an integer, so the value is
    // converted before the comparison.
    const int r = zlt::SaturatingInt(f.inf_bathy[At(k)]);
    const int ref = d.references[At(k)];
    if (r == ref) continue;
    out += "\nWARNING : Inflow " + ffmt::I(k + 1, 2) + " incompatable\nNAVRO inflow #" + ffmt::I(k + 1, 2) +
           " reference = " + ffmt::I(ref, 4) + "\nPELUNA inflow #" + ffmt::I(k + 1, 2) +
           " reference = " + ffmt::I(r, 4) + "\n";
  }

  auto listed = [&](int k, int l) {
    // Locations and faces share this index: inflow 1 and location 2, both from 0, are entry 6 when
    // there are 4 per inflow.
    const std::size_t e = At(k) * At(d.perInflow) + At(l);
    return Listed(g, d.locations[e], d.faces[e]);
  };
  // Sized for all inflows of the forcing, so those without a partner in the driver keep count 0
  // and an empty row.
  std::vector<int> counts(At(std::max(f.ninf, 0)), 0);
  for (int k = 0; k < matched; ++k) {
    for (int l = 0; l < d.perInflow; ++l) counts[At(k)] += listed(k, l) != kNoCell ? 1 : 0;
    if (counts[At(k)] == 0) {
      out += "\nWARNING : Inflow " + ffmt::I(k + 1, 2) + " contains only land and ghost points\n";
    }
  }
  SizeLocations(f, counts);
  for (int k = 0; k < matched; ++k) {
    int p = 0;
    for (int l = 0; l < d.perInflow; ++l) {
      const int c = listed(k, l);
      // p advances only for cells that count, so a row is filled from its start without gaps.
      if (c != kNoCell) f.bnd_locs[At(k) * At(f.bndLocsWidth) + At(p++)] = c;
    }
  }
  zlt::Out() << out;

  report += "\nInflow locations :\n";
  // Runs over all inflows of the forcing, so an unmatched one is also reported as not defined.
  for (int k = 0; k < f.ninf; ++k) {
    const int n = counts[At(k)];
    report += n == 0 ? "** WARNING ** : Inflow #" + ffmt::I(k + 1, 2) + " locations not defined\n"
                     : "Inflow #" + ffmt::I(k + 1, 2) + " = " + ffmt::I(n, 4) + " sparse locations\n";
  }
  AppendToConfigReport(m, report);
}

}  // namespace peluna_initial

namespace peluna_physical {

// Checks the sizes of all maps before any is read, then walks them twice. Cells are taken as the
// maps give them, without a test for wetness or for repeats.
void GET_INFLOWS(peluna::Model& m, std::span<const float> bathymetry, std::span<const int> map1,
                 std::span<const int> map2, std::span<const int> map3, std::span<const int> map4) {
  auto& f = m.forcing;
  const auto& g = m.grid;
  const std::size_t plane = At(g.xn) * At(g.yn);
  const std::size_t cells = plane * At(g.zn);
  if (bathymetry.size() < plane) {
    zlt::Stop("GET_INFLOWS:  the bathymetry map holds " + std::to_string(bathymetry.size()) +
              " values where the grid needs " + std::to_string(plane));
  }
  const std::span<const int> maps[] = {map1, map2, map3, map4};
  for (const auto& map : maps) {
    if (map.size() < cells) {
      zlt::Stop("GET_INFLOWS:  a cell map holds " + std::to_string(map.size()) + " values where the grid needs " +
                std::to_string(cells));
    }
  }
  // Every non-empty map entry at the inflow's positions, in (i, j, inflow,
  // level, map) order; `add` counts or places it.
  auto walk = [&](auto&& add) {
    for (int i = 0; i < g.xn; ++i) {
      for (int j = 0; j < g.yn; ++j) {
        const float depth = bathymetry[At(j) * At(g.xn) + At(i)];
        for (int k = 0; k < f.ninf; ++k) {
          // An exact float comparison: the inflow's value must equal the map's to the last bit.
          // Inflows that share a value each receive the same cells.
          if (depth != f.inf_bathy[At(k)]) continue;
          for (int z = 0; z < g.zn; ++z) {
            // With xn = 10 and yn = 5, position i = 3, j = 2 on level z = 1 is entry (1 * 5 + 2) *
            // 10 + 3 = 73.
            const std::size_t x = (At(z) * At(g.yn) + At(j)) * At(g.xn) + At(i);
            for (const auto& map : maps) {
              if (map[x] != kNoCell) add(k, map[x]);
            }
          }
        }
      }
    }
  };
  std::vector<int> counts(At(std::max(f.ninf, 0)), 0);
  walk([&](int k, int) { ++counts[At(k)]; });
  SizeLocations(f, counts);
  // The counts have done their work in sizing the rows and now restart from 0 as the next free
  // place in each row.
  std::fill(counts.begin(), counts.end(), 0);
  walk([&](int k, int c) { f.bnd_locs[At(k) * At(f.bndLocsWidth) + At(counts[At(k)]++)] = c; });
}

}  // namespace peluna_physical
