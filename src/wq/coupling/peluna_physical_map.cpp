// Grid mapping of the lake model (driver 2): each layer list becomes a column
// i of the water-quality grid and each of its rows a cell, numbered list by
// list from the top row down, so the cells of a list are contiguous. Every
// cell is wet, a bottom cell and a sediment point of its own. Also the check
// that the neighbour maps name each other back.
#include <algorithm>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/coupling/peluna_physical_internal.hpp"

namespace peluna_physical {

namespace {

using peluna::kNoCell;
using detail::At;
using detail::DebugListLine;

}  // namespace

void TOVRAL_map(peluna::Model& m, std::span<const float> fetches, std::span<const float> /*surfAreas*/,
                std::span<const float> deltaZs) {
  auto& g = m.grid;
  const int xn = g.xn, yn = g.yn, zn = g.zn;
  // The first and last rows address the row next to them, so a list needs two.
  if (xn < 1 || yn < 1 || zn < 2) {
    zlt::Stop("TOVRAL_map:  the lake's grid of " + std::to_string(xn) + " x " + std::to_string(yn) + " x " +
              std::to_string(zn) + " cells needs at least one layer list and two rows");
  }

  // 1. Vertical orientation: rows from the surface (0) down.
  g.ktop = 0;
  g.kbot = zn - 1;
  g.kdir = 1;

  // 2-3. Cell numbers, list by list; only the plane j = 0 holds cells.
  g.FSM.assign(At(xn) * At(yn) * At(zn), kNoCell);
  int ncount = 0;
  for (int i = 0; i < xn; ++i) {
    for (int k = 0; k < zn; ++k) g.Fsm(i, 0, k) = ncount++;
  }
  g.ngrids = ncount;
  if (static_cast<long long>(ncount) != static_cast<long long>(xn) * yn * zn) {
    zlt::Out() << " ****\tABORT(TOVRAL_map)  ****\n ngrids /= (xn * yn * zn)\n";
    zlt::Stop();
  }
  const auto n = At(g.ngrids);

  // 4. Neighbours: the lists side by side, the rows one above the other.
  for (auto* map : {&g.IP1, &g.JP1, &g.KP1, &g.IM1, &g.JM1, &g.KM1}) map->assign(n, kNoCell);
  for (int i = 0; i < xn; ++i) {
    for (int k = 0; k < zn; ++k) {
      const int c = g.Fsm(i, 0, k);
      const auto cc = At(c);
      g.IP1[cc] = i < xn - 1 ? g.Fsm(i + 1, 0, k) : c;
      g.IM1[cc] = i > 0 ? g.Fsm(i - 1, 0, k) : c;
      g.JP1[cc] = g.JM1[cc] = c;
      g.KM1[cc] = k < zn - 1 ? g.Fsm(i, 0, k + 1) : c;
      g.KP1[cc] = k > 0 ? g.Fsm(i, 0, k - 1) : c;
    }
  }

  // 5. Column map: every cell is a point of its own. Rows 0 .. zn - 1 end up
  // holding the last list's cells in every column; the bottom and surface
  // rows are the surface map's.
  g.bgrids = g.ngrids;
  g.colMap.assign(At(g.mapRows()) * At(g.bgrids), kNoCell);
  for (int i = 0; i < xn; ++i) {
    g.ColMap(g.SurfaceRow(), i) = g.Fsm(i, 0, 0);
    for (int k = 0; k < zn; ++k) {
      const int c = g.Fsm(i, 0, k);
      for (int p = 0; p < g.bgrids; ++p) g.ColMap(k, p) = c;
      g.ColMap(g.BottomRow(), c) = c;
    }
  }

  // 6-7. Sediment points and bottom cells: the identity.
  g.sgrids = g.bgrids;
  g.BOT2SED.assign(n, kNoCell);
  g.SED2BOT.assign(At(g.sgrids), kNoCell);
  g.CELL2COL.assign(n, kNoCell);
  int p = 0;
  for (int i = 0; i < xn; ++i) {
    for (int k = 0; k < zn; ++k, ++p) {
      const int c = g.Fsm(i, 0, k);
      g.BOT2SED[At(c)] = p;
      g.SED2BOT[At(p)] = c;
      g.CELL2COL[At(c)] = p;
    }
  }
  g.v2d.resize(At(g.sgrids));
  for (int s = 0; s < g.sgrids; ++s) g.v2d[At(s)] = g.BOT2SED[At(g.SED2BOT[At(s)])];
  DebugListLine(m, "  BOT2SED & SED2BOT mapped OK");

  // 8. Two-dimensional points by (list, row).
  g.fsmbRows = zn;
  g.FSMb.assign(At(xn) * At(zn), kNoCell);
  for (int i = 0; i < xn; ++i) {
    for (int k = 0; k < zn; ++k) g.Fsmb(i, k) = g.Fsm(i, 0, k);
  }
  g.planeNumbered = yn == 1;
  DebugListLine(m, "  FSM and FSMb mapped OK");

  // 9-10. Wet points: every cell.
  g.WPM.assign(n, 0);
  p = 0;
  for (int i = 0; i < xn; ++i) {
    for (int k = 0; k < zn; ++k) g.WPM[At(p++)] = g.Fsm(i, 0, k) + 1;
  }
  g.nwet = static_cast<int>(std::count_if(g.WPM.begin(), g.WPM.end(), [](int w) { return w != 0; }));
  MAP_CHECK(g);
  DebugListLine(m, "  WPM mapped OK");

  // 11-12. Geometry: the fetch of each layer, unit width, the lake's initial
  // thickness; the fetch is the same in every direction.
  const auto values = At(xn) * At(zn);
  if (fetches.size() < values || deltaZs.size() < values) {
    zlt::Stop("TOVRAL_map:  the lake's fetches and thicknesses must hold " + std::to_string(values) + " values");
  }
  auto& d = g.DWQ;
  for (auto* field : {&d.DX, &d.DY, &d.DZ, &d.LZ, &d.HEIGHT, &d.AREA, &d.PLANAREA}) field->assign(n, 0.0f);
  for (int i = 0; i < xn; ++i) {
    for (int k = 0; k < zn; ++k) {
      const auto c = At(g.Fsm(i, 0, k));
      const auto v = At(k) * At(xn) + At(i);
      d.DX[c] = fetches[v];
      d.DY[c] = 1.0f;
      d.DZ[c] = deltaZs[v];
    }
  }
  d.FETCH.assign(At(g.bgrids) * peluna::kNumFetchDirections, 0.0f);
  for (int c = 0; c < g.ngrids; ++c) {
    for (int dir = 0; dir < peluna::kNumFetchDirections; ++dir) d.Fetch(c, dir) = d.DX[At(c)];
  }
  // The bed areas are the sediment initialisation's; until it runs the
  // packing derives them, so they exist from here on.
  d.SEDAREA.assign(At(g.sgrids), 0.0f);
  d.SEDFACTOR.assign(At(g.sgrids), 1.0f);

  // 13. The first surface map (it leaves the time-series point alone).
  g.ts.ts2D = 0;
  UPDATESURFACEMAP(m);

  // 14. The series point is sought in the first list; the top cell of that
  // list stands as its surface cell until the next surface map.
  g.ts.is = 1;
  g.ts.js = 1;
  g.ColMap(g.SurfaceRow(), 0) = g.Fsm(0, 0, 0);
  Get_FSMts(m);

  // 15-16. Physics; the step's weather is viewed, not copied.
  auto& h = g.HYS;
  for (auto* field : {&h.TEMP, &h.DENSITY, &h.SAL}) field->assign(n, 0.0f);
  h.UWIND.assign(At(g.bgrids), 0.0f);
  h.VWIND.assign(At(g.bgrids), 0.0f);
  h.U.clear();
  h.V.clear();
  h.W.clear();
  h.SHORTWAVE = g.shortwaveSrc;
  h.AIRTEMP = g.airTempSrc;
  h.VAPPRES = g.vapPresSrc;
  h.RAIN = g.rainSrc;

  // 17-18. Processing vectors: every cell, in cell order.
  g.ivec = 0;
  g.ts.vsrow = g.ivec;
  g.ts.vsb = zn - 1;
  g.vec.resize(n);
  p = 0;
  for (int i = 0; i < xn; ++i) {
    for (int k = 0; k < zn; ++k, ++p) {
      const int c = g.Fsm(i, 0, k);
      g.vec[At(p)] = c;
      if (c == g.ts.ts3D) {
        g.ts.vs = p;
        g.ts.vsrow = g.ivec;
      }
    }
  }
  g.ts.vss = 0;
  g.ts.vsc = g.ts.vsb;
  g.ts.vs2 = 0;
}

void GETXYZLOCATION(const peluna::Grid& g, int n, int& i, int& j, int& k) {
  if (n == kNoCell) return;
  for (int jj = 0; jj < g.yn; ++jj) {
    for (int ii = 0; ii < g.xn; ++ii) {
      for (int kk = 0; kk < g.zn; ++kk) {
        if (g.Fsm(ii, jj, kk) == n) {
          i = ii;
          j = jj;
          k = kk;
          return;
        }
      }
    }
  }
}

void MAP_CHECK(const peluna::Grid& g) {
  struct Pair {
    const std::vector<int>* map;
    const std::vector<int>* opposite;
    const char* label;
  };
  const Pair pairs[] = {{&g.IM1, &g.IP1, "IM1 error at ("}, {&g.IP1, &g.IM1, "IP1 error at ("},
                        {&g.JM1, &g.JP1, "JM1 error at ("}, {&g.JP1, &g.JM1, "JP1 error at ("},
                        {&g.KM1, &g.KP1, "KM1 error at ("}, {&g.KP1, &g.KM1, "KP1 error at ("}};
  // The position of the cell last reported; kept from report to report.
  int i = 0, j = 0, k = 0;
  for (int n = 0; n < g.ngrids; ++n) {
    if (g.WPM[At(n)] == 0) continue;
    for (const auto& pair : pairs) {
      const int other = (*pair.map)[At(n)];
      if (other == n || (*pair.opposite)[At(other)] == n) continue;
      GETXYZLOCATION(g, n, i, j, k);
      zlt::Out() << pair.label << ffmt::I(i + 1, 3) << ',' << ffmt::I(j + 1, 3) << ',' << ffmt::I(k + 1, 3)
                 << ") : value = " << ffmt::I(n + 1, 5) << '\n';
    }
  }
}

}  // namespace peluna_physical
