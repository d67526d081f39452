// Grid mappings of the drivers other than the lake model, the dispatcher by
// driver number and the per-step refresh of the driver's physics.
#include "wq/coupling/peluna_physical_drivers.hpp"

#include <algorithm>
#include <climits>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/coupling/peluna_physical_internal.hpp"

namespace peluna_physical {

namespace {

using detail::At;
using detail::DebugListLine;
using peluna::kNoCell;

// A formatted line of the debug report (its own indentation).
void DebugFormatted(const peluna::Model& m, std::string_view text) {
  if (m.debug.file == nullptr || m.debug.currentStep <= 0) return;
  peluna::DebugLine(m.debug, text);
}

[[noreturn]] void Refuse(std::string_view routine, std::string_view what) {
  zlt::Stop(std::string(routine) + ":  " + std::string(what));
}

// Stops unless the driver's array holds at least `need` values.
template <typename T>
void NeedValues(std::string_view routine, std::string_view name, std::span<T> values, long long need) {
  if (static_cast<long long>(values.size()) < need) {
    Refuse(routine, "the driver's array of " + std::string(name) + " has " + std::to_string(values.size()) +
                        " values where the grid needs " + std::to_string(need));
  }
}

// Stops unless the first `count` entries name a cell (or point) below `limit`,
// or, where allowed, none.
void NeedNumbers(std::string_view routine, std::string_view name, std::span<const int> values, long long count,
                 int limit, bool noneAllowed) {
  NeedValues(routine, name, values, count);
  for (long long i = 0; i < count; ++i) {
    const int v = values[At(static_cast<int>(i))];
    if ((v == kNoCell && noneAllowed) || (v >= 0 && v < limit)) continue;
    Refuse(routine, "entry " + std::to_string(i + 1) + " of the driver's " + std::string(name) + " is " +
                        std::to_string(v) + ", outside 0 .. " + std::to_string(limit - 1));
  }
}

void NeedExtents(std::string_view routine, const peluna::Grid& g) {
  if (g.xn < 1 || g.yn < 1 || g.zn < 1) {
    Refuse(routine, "the grid of " + std::to_string(g.xn) + " x " + std::to_string(g.yn) + " x " +
                        std::to_string(g.zn) + " cells has no cell");
  }
}

// The agreed limit of the two-dimensional drivers: their maps, the surface
// map and the position update know one layer only.
void NeedOneLayer(std::string_view routine, std::string_view driver, const peluna::Grid& g) {
  if (g.zn != 1) {
    Refuse(routine, "the " + std::string(driver) + " grid has " + std::to_string(g.zn) +
                        " layers; only grids of one layer are supported");
  }
}

long long Positions(const peluna::Grid& g) { return static_cast<long long>(g.xn) * g.yn * g.zn; }

// The per-cell physics of the driver, checked for length.
void NeedPhysics(std::string_view routine, const peluna::Grid& g, bool withV, bool withW) {
  const auto& s = g.source;
  const long long n = g.ngrids;
  NeedValues(routine, "thickness", s.thickness, n);
  NeedValues(routine, "x lengths", s.xLength, n);
  NeedValues(routine, "y lengths", s.yLength, n);
  NeedValues(routine, "u velocities", s.u, n);
  if (withV) NeedValues(routine, "v velocities", s.v, n);
  if (withW) NeedValues(routine, "w velocities", s.w, n);
  NeedValues(routine, "temperatures", s.temp, n);
  NeedValues(routine, "salinities", s.sal, n);
}

void CopyInto(std::vector<float>& to, std::span<const float> from, int n) {
  to.assign(from.begin(), from.begin() + n);
}

// Per-cell physics and geometry taken from the driver; what the model keeps
// of its own starts at 0.
void TakePhysics(peluna::Grid& g, bool withV, bool withW) {
  const auto& s = g.source;
  const int n = g.ngrids;
  auto& h = g.HYS;
  CopyInto(h.U, s.u, n);
  if (withV) {
    CopyInto(h.V, s.v, n);
  } else {
    h.V.assign(At(g.bgrids), 0.0f);
  }
  if (withW) {
    CopyInto(h.W, s.w, n);
  } else {
    h.W.clear();
  }
  CopyInto(h.TEMP, s.temp, n);
  CopyInto(h.SAL, s.sal, n);
  h.DENSITY.assign(At(n), 0.0f);
  h.UWIND.assign(At(g.bgrids), 0.0f);
  h.VWIND.assign(At(g.bgrids), 0.0f);
  h.SHORTWAVE = g.shortwaveSrc;
  h.AIRTEMP = g.airTempSrc;
  h.VAPPRES = g.vapPresSrc;
  h.RAIN = g.rainSrc;

  auto& d = g.DWQ;
  d.DZ.assign(s.thickness.begin(), s.thickness.begin() + n);
  CopyInto(d.DX, s.xLength, n);
  CopyInto(d.DY, s.yLength, n);
  d.LZ.assign(At(n), 0.0f);
  d.HEIGHT.assign(At(n), 0.0f);
  // The horizontal area of a cell on these grids.
  d.AREA.resize(At(n));
  for (int c = 0; c < n; ++c) d.AREA[At(c)] = d.DX[At(c)] * d.DY[At(c)];
}

// The cell numbers of a message, counted from 1 (0 for none).
long long Shown(int cell) { return cell == kNoCell ? 0 : cell + 1; }

// Neighbours within the first layer of a dense or wet-column map; off the
// grid the cell itself, at a dry position kNoCell.
void FirstLayerNeighbours(peluna::Grid& g) {
  for (auto* map : {&g.IP1, &g.JP1, &g.KP1, &g.IM1, &g.JM1, &g.KM1}) map->assign(At(g.ngrids), kNoCell);
  for (int i = 0; i < g.xn; ++i) {
    for (int j = 0; j < g.yn; ++j) {
      const int n = g.Fsm(i, j, 0);
      if (n == kNoCell) continue;
      const auto c = At(n);
      g.IP1[c] = i == g.xn - 1 ? n : g.Fsm(i + 1, j, 0);
      g.IM1[c] = i == 0 ? n : g.Fsm(i - 1, j, 0);
      g.JP1[c] = j == g.yn - 1 ? n : g.Fsm(i, j + 1, 0);
      g.JM1[c] = j == 0 ? n : g.Fsm(i, j - 1, 0);
      g.KM1[c] = n;
      g.KP1[c] = n;
    }
  }
}

// The column map, the sediment maps and the wet mask over the wet columns
// (first-layer cell present), numbered in (i, j) order, j fastest.
void WetColumnMaps(peluna::Grid& g) {
  const auto n = At(g.ngrids);
  g.colMap.assign(At(g.mapRows()) * At(g.bgrids), kNoCell);
  g.BOT2SED.assign(n, kNoCell);
  g.SED2BOT.assign(At(g.sgrids), kNoCell);
  g.CELL2COL.assign(n, kNoCell);
  g.WPM.assign(n, 0);
  int p = 0;
  for (int i = 0; i < g.xn; ++i) {
    for (int j = 0; j < g.yn; ++j) {
      const int top = g.Fsm(i, j, 0);
      if (top == kNoCell) continue;
      for (int k = 0; k < g.zn; ++k) {
        const int c = g.Fsm(i, j, k);
        g.ColMap(k, p) = c;
        g.BOT2SED[At(c)] = p;
        g.SED2BOT[At(p)] = c;
        g.CELL2COL[At(c)] = p;
      }
      g.WPM[At(p)] = top + 1;
      ++p;
    }
  }
  g.v2d.resize(At(g.sgrids));
  for (int s = 0; s < g.sgrids; ++s) g.v2d[At(s)] = g.BOT2SED[At(g.SED2BOT[At(s)])];
  g.nwet = static_cast<int>(std::count_if(g.WPM.begin(), g.WPM.end(), [](int w) { return w != 0; }));
}

// The processing vector of the cells of the wet columns, column by column;
// the series cell's position in it.
void WetColumnVector(peluna::Grid& g) {
  g.ivec = 0;
  g.ts.vsrow = 0;
  g.vec.clear();
  g.vec.reserve(At(g.ngrids));
  for (int p = 0; p < g.bgrids; ++p) {
    for (int k = 0; k < g.zn; ++k) {
      const int c = g.ColMap(k, p);
      if (c == kNoCell) continue;
      if (c == g.ts.ts3D) g.ts.vs = static_cast<int>(g.vec.size());
      g.vec.push_back(c);
    }
  }
  g.ts.vsb = g.sgrids - 1;
  g.ts.vsc = g.sgrids - 1;
  g.ts.vss = 0;
  g.ts.vs2 = 0;
}

void SetOrientationDown(peluna::Grid& g) {
  g.ktop = 0;
  g.kbot = g.zn - 1;
  g.kdir = 1;
  g.hasGhostRow = false;
}

// The bottom of each column's downward chain from its top-layer cell; stops
// when a chain does not end at a cell that is its own lower neighbour.
void WalkToChainEnds(peluna::Grid& g) {
  const int ghost = g.GhostRow();
  for (int p = 0; p < g.bgrids; ++p) {
    int q = g.ColMap(ghost, p);
    if (q == kNoCell) continue;
    for (int steps = 0; g.KM1[At(q)] != q; ++steps) {
      if (steps > g.ngrids) {
        Refuse("NAVRO_MAP", "the driver's cells below column " + std::to_string(p + 1) + " do not end at a bottom");
      }
      q = g.KM1[At(q)];
    }
    g.ColMap(ghost, p) = q;
  }
}

void CheckNavroInterface(const peluna::Grid& g) {
  constexpr std::string_view r = "NAVRO_MAP";
  const auto& s = g.source;
  const long long n = g.ngrids;
  NeedNumbers(r, "cell map", s.fsm, Positions(g), g.ngrids, true);
  NeedValues(r, "wet point mask", s.wpm, n);
  struct Named {
    std::span<const int> map;
    const char* name;
  };
  for (const Named& x : {Named{s.ip1, "i+1 neighbours"}, Named{s.im1, "i-1 neighbours"},
                         Named{s.jp1, "j+1 neighbours"}, Named{s.jm1, "j-1 neighbours"},
                         Named{s.kp1, "cells above"}, Named{s.km1, "cells below"}}) {
    NeedNumbers(r, x.name, x.map, n, g.ngrids, false);
  }
  NeedNumbers(r, "column map", s.colMap, static_cast<long long>(g.bgrids) * g.zn, g.ngrids, true);
  // Columns beyond bgrids are the mapping's own stop.
  NeedNumbers(r, "cell columns", s.cell2col, n, INT_MAX, true);
  NeedNumbers(r, "bottom cells", s.sed2bot, g.bgrids, g.ngrids, false);
  NeedValues(r, "short wave per column", s.shortwave, g.bgrids);
  NeedValues(r, "bathymetry", s.bathy2D, static_cast<long long>(g.xn) * g.yn);
  NeedPhysics(r, g, true, true);
}

// The surface fields, when the driver gives them, cover every point.
void NeedSurfaceFields(std::string_view routine, const peluna::DriverInterface& s, long long points) {
  if (!s.windU.empty()) NeedValues(routine, "surface u components", s.windU, points);
  if (!s.windV.empty()) NeedValues(routine, "surface v components", s.windV, points);
}

[[noreturn]] void DrySeriesColumn(int is, int js) {
  zlt::Out() << "  \n     [x,y] time series coordinates are not wet cells: " << ffmt::I(is, 4) << ffmt::I(js, 4)
             << "\n\n  \n";
  zlt::Stop();
}

}  // namespace

void NAVRO_MAP(peluna::Model& m, const peluna::DepthField& depthField) {
  auto& g = m.grid;
  auto& s = g.source;
  NeedExtents("NAVRO_MAP", g);
  if (s.ngrids < 1 || s.bgrids < 1) {
    Refuse("NAVRO_MAP", "the driver hands over " + std::to_string(s.ngrids) + " cells and " +
                            std::to_string(s.bgrids) + " columns");
  }

  // 1. Layers counted from the bottom (0) up.
  g.ktop = g.zn - 1;
  g.kbot = 0;
  g.kdir = -1;
  g.ngrids = s.ngrids;
  g.bgrids = s.bgrids;
  CheckNavroInterface(g);
  const auto n = At(g.ngrids);

  // 2. The driver's cells and wet mask; dry cells hold no water, in the
  // driver's array too. Only wet cells are processed.
  g.FSM.assign(s.fsm.begin(), s.fsm.begin() + static_cast<std::ptrdiff_t>(Positions(g)));
  g.WPM.assign(n, 0);
  for (std::size_t c = 0; c < n; ++c) {
    if (s.wpm[c] != 0) {
      g.WPM[c] = static_cast<int>(c) + 1;
    } else {
      s.thickness[c] = 0.0f;
    }
  }
  g.nwet = static_cast<int>(std::count_if(g.WPM.begin(), g.WPM.end(), [](int w) { return w != 0; }));

  // 3. Neighbours.
  g.IP1.assign(s.ip1.begin(), s.ip1.begin() + static_cast<std::ptrdiff_t>(n));
  g.IM1.assign(s.im1.begin(), s.im1.begin() + static_cast<std::ptrdiff_t>(n));
  g.JP1.assign(s.jp1.begin(), s.jp1.begin() + static_cast<std::ptrdiff_t>(n));
  g.JM1.assign(s.jm1.begin(), s.jm1.begin() + static_cast<std::ptrdiff_t>(n));
  g.KP1.assign(s.kp1.begin(), s.kp1.begin() + static_cast<std::ptrdiff_t>(n));
  g.KM1.assign(s.km1.begin(), s.km1.begin() + static_cast<std::ptrdiff_t>(n));

  // 4-5. The layer with the most cells (the lowest of equals).
  int maxWetLayer = 0, best = 0;
  for (int k = 0; k < g.zn; ++k) {
    int count = 0;
    for (int j = 0; j < g.yn; ++j) {
      for (int i = 0; i < g.xn; ++i) count += g.Fsm(i, j, k) != kNoCell ? 1 : 0;
    }
    if (count > best) {
      best = count;
      maxWetLayer = k;
    }
  }
  if (maxWetLayer != g.ktop) {
    zlt::Out() << "     Maximum wet points found in layer " << ffmt::I(maxWetLayer + 1, 3) << "\n\n";
  }

  // 6-9. Column map: the driver's levels, the top-layer cell as surface, the
  // end of its downward chain as ghost cell, the cell above that as bottom.
  g.hasGhostRow = true;
  g.colMap.assign(At(g.mapRows()) * At(g.bgrids), kNoCell);
  for (int k = 0; k < g.zn; ++k) {
    for (int p = 0; p < g.bgrids; ++p) g.ColMap(k, p) = s.colMap[At(k) * At(g.bgrids) + At(p)];
  }
  for (int p = 0; p < g.bgrids; ++p) {
    g.ColMap(g.SurfaceRow(), p) = g.ColMap(g.ktop, p);
    g.ColMap(g.GhostRow(), p) = g.ColMap(g.ktop, p);
  }
  WalkToChainEnds(g);
  for (int p = 0; p < g.bgrids; ++p) {
    const int ghost = g.ColMap(g.GhostRow(), p);
    if (ghost != kNoCell) g.ColMap(g.BottomRow(), p) = g.KP1[At(ghost)];
  }

  // 10-12. The column of each cell, and of each horizontal position through
  // its top-layer cell; a column beyond bgrids is refused.
  g.sgrids = g.bgrids;
  for (std::size_t c = 0; c < n; ++c) {
    if (s.cell2col[c] >= g.bgrids) {
      zlt::Out() << " BOT2SED map contains an index greater than bgrids\n ABORTING\n";
      zlt::Stop();
    }
  }
  g.BOT2SED.assign(s.cell2col.begin(), s.cell2col.begin() + static_cast<std::ptrdiff_t>(n));
  g.CELL2COL = g.BOT2SED;
  g.SED2BOT.assign(s.sed2bot.begin(), s.sed2bot.begin() + g.sgrids);
  g.fsmbRows = g.yn;
  g.planeNumbered = false;
  g.FSMb.assign(At(g.xn) * At(g.yn), kNoCell);
  for (int j = 0; j < g.yn; ++j) {
    for (int i = 0; i < g.xn; ++i) {
      const int top = g.Fsm(i, j, g.ktop);
      if (top != kNoCell) g.Fsmb(i, j) = g.CELL2COL[At(top)];
    }
  }
  DebugFormatted(m, "  FSMb mapped OK");
  DebugListLine(m, "\tBOT2SED & SED2BSED2BOTOT mapped OK");

  // 13. The columns with a bottom cell, by position.
  std::size_t bottoms = 0;
  for (int p = 0; p < g.bgrids; ++p) bottoms += g.ColMap(g.BottomRow(), p) != kNoCell ? 1 : 0;
  g.v2d.clear();
  g.v2d.reserve(bottoms);
  for (int i = 0; i < g.xn; ++i) {
    for (int j = 0; j < g.yn && g.v2d.size() < bottoms; ++j) {
      const int p = g.Fsmb(i, j);
      if (p == kNoCell) continue;
      const int q = g.ColMap(g.BottomRow(), p);
      if (q != kNoCell) g.v2d.push_back(g.CELL2COL[At(q)]);
    }
  }
  DebugListLine(m, "\tv2d mapped OK");

  // 14. The neighbours must name each other back.
  MAP_CHECK(g);
  DebugListLine(m, "\tWPM mapped OK");

  // 15-17, 19. Physics and geometry; the top-layer cell of every column
  // holds no water, in the driver's array too.
  for (int p = 0; p < g.bgrids; ++p) {
    const int top = g.ColMap(g.SurfaceRow(), p);
    if (top != kNoCell) s.thickness[At(top)] = 0.0f;
  }
  TakePhysics(g, true, true);
  g.HYS.SHORTWAVE = s.shortwave.data();

  // 18. Fetch of every column (with the surface map's work storage).
  g.columnWork.cell.assign(At(g.bgrids), kNoCell);
  g.columnWork.active.assign(At(g.bgrids), 0);
  g.columnWork.length.assign(At(g.bgrids), 0.0f);
  g.DWQ.FETCH.assign(At(g.bgrids) * peluna::kNumFetchDirections, 0.0f);
  SET_FETCH(m);

  // 20. The series column, configured counted from 0 under this driver.
  auto& ts = g.ts;
  if (g.xn <= ts.is + 1) ts.is = g.xn - 1;
  if (g.yn <= ts.js + 1) ts.js = g.yn - 1;
  ts.is = std::max(ts.is, 0);
  ts.js = std::max(ts.js, 0);
  ts.ts2D = g.Fsmb(ts.is, ts.js);
  if (ts.ts2D == kNoCell) DrySeriesColumn(ts.is, ts.js);

  // 21. The surface map and the series point (is and js from 1 from here on).
  UPDATESURFACEMAP(m);
  Get_FSMts(m, depthField);

  // 22-23. The wet cells in order, and the series positions among them.
  g.ivec = 0;
  ts.vs = ts.vss = ts.vsb = kNoCell;
  g.vec.clear();
  g.vec.reserve(At(g.nwet));
  for (int c = 0; c < g.ngrids; ++c) {
    if (g.WPM[At(c)] == 0) continue;
    const int pos = static_cast<int>(g.vec.size());
    if (c == ts.ts3D) {
      ts.vs = pos;
      ts.vsrow = g.ivec;
    }
    if (c == g.ColMap(g.SurfaceRow(), ts.ts2D)) ts.vss = pos;
    if (c == g.ColMap(g.BottomRow(), ts.ts2D)) ts.vsb = pos;
    g.vec.push_back(c);
  }
  if (ts.vs != kNoCell) ts.vsc = g.BOT2SED[At(ts.ts3D)];
  for (std::size_t i = 0; i < g.v2d.size(); ++i) {
    if (g.v2d[i] == ts.ts2D) ts.vs2 = static_cast<int>(i);
  }

  // 24-27. Report the point; warn when it is not wet, stop when it is land.
  std::string text;
  ffmt::ListLine(text) << "\tPELUNA time series output point: ";
  text += '\n';
  ffmt::ListLine(text) << "\t is = " << ts.is;
  text += '\n';
  ffmt::ListLine(text) << "\t js = " << ts.js;
  text += '\n';
  ffmt::ListLine(text) << "\t ks = " << ts.ks;
  text += '\n';
  if (ts.vs == kNoCell || ts.vss == kNoCell || ts.vsb == kNoCell) {
    const int cell = g.Fsm(ts.is - 1, ts.js - 1, ts.ks - 1);
    text += "**WARNING**\nTime series point (" + ffmt::I(ts.is, 3) + "," + ffmt::I(ts.js, 3) + "," +
            ffmt::I(ts.ks, 3) + ")\nSparse location = " + ffmt::I(Shown(cell), 8) +
            "\nWet Point Mask = " + ffmt::I(ts.ts3D == kNoCell ? 0 : g.WPM[At(ts.ts3D)], 8) + "\n";
    if (ts.vs == kNoCell) text += "Time series location is not wet (vs = 0)\n\n";
    if (ts.vss == kNoCell) text += "Time series location is not wet (vss = 0)\n\n";
    if (ts.vsb == kNoCell) text += "Time series location is not wet (vsb = 0)\n\n";
    if (s.bathy2D[At(ts.js - 1) * At(g.xn) + At(ts.is - 1)] == 0.0f) {
      zlt::Out() << text << "  \n FATAL ERROR: Time series location is a land cell\n  \n";
      zlt::Stop();
    }
  }
  zlt::Out() << text;
}

void PONTA_map(peluna::Model& m, const peluna::DepthField& depthField) {
  constexpr std::string_view r = "PONTA_map";
  auto& g = m.grid;
  NeedExtents(r, g);
  NeedOneLayer(r, "PONTA", g);

  // 1-3. Every position a cell, k fastest, then j, then i.
  SetOrientationDown(g);
  if (Positions(g) > INT_MAX) {
    zlt::Out() << " ****  ABORT(PONTA_map)\t ****\n ngrids /= (xn * yn * zn)\n";
    zlt::Stop();
  }
  g.FSM.assign(At(static_cast<int>(Positions(g))), kNoCell);
  int ncount = 0;
  for (int i = 0; i < g.xn; ++i) {
    for (int j = 0; j < g.yn; ++j) {
      for (int k = 0; k < g.zn; ++k) g.Fsm(i, j, k) = ncount++;
    }
  }
  g.ngrids = ncount;
  NeedPhysics(r, g, false, false);

  // 4-9. Neighbours, one column per cell, sediment maps, FSMb, wet mask.
  FirstLayerNeighbours(g);
  g.bgrids = g.ngrids;
  g.sgrids = g.bgrids;
  WetColumnMaps(g);
  DebugListLine(m, "\t BOT2SED & SED2BOT mapped OK");
  g.fsmbRows = g.yn;
  g.planeNumbered = false;
  g.FSMb.assign(At(g.xn) * At(g.yn), kNoCell);
  for (int j = 0; j < g.yn; ++j) {
    for (int i = 0; i < g.xn; ++i) g.Fsmb(i, j) = g.Fsm(i, j, 0);
  }
  DebugListLine(m, "\t FSM and FSMb mapped OK");

  // 10. The neighbours must name each other back.
  MAP_CHECK(g);
  DebugListLine(m, "\t WPM mapped OK");

  // 11-13, 16. Physics, geometry, and a fetch of the cell's own length.
  TakePhysics(g, false, false);
  g.DWQ.FETCH.assign(At(g.bgrids) * peluna::kNumFetchDirections, 0.0f);
  for (int c = 0; c < g.ngrids; ++c) {
    for (int d = 0; d < peluna::kNumFetchDirections; ++d) g.DWQ.Fetch(c, d) = g.DWQ.DX[At(c)];
  }

  // 14-15. The surface map and the series point.
  g.ts.ts2D = g.Fsmb(std::clamp(g.ts.is, 1, g.xn) - 1, std::clamp(g.ts.js, 1, g.yn) - 1);
  UPDATESURFACEMAP(m);
  Get_FSMts(m, depthField);

  // 17-18. Every cell is processed.
  WetColumnVector(g);
}

void SOVARK_MAP(peluna::Model& m, const peluna::DepthField& depthField) {
  constexpr std::string_view r = "SOVARK_MAP";
  auto& g = m.grid;
  auto& s = g.source;
  if (m.config.pmode) zlt::Out() << " \tMapping SOVARK geometry to PELUNA ...\n";
  NeedExtents(r, g);
  NeedOneLayer(r, "SOVARK", g);

  // 1-3. Counts and the cell map from the driver; FSMb its first layer.
  g.ngrids = s.ngrids;
  g.bgrids = g.sgrids = s.bgrids;
  SetOrientationDown(g);
  DebugListLine(m, "\t dimensions defined OK");
  if (g.ngrids < 1) Refuse(r, "the driver hands over " + std::to_string(g.ngrids) + " cells");
  NeedNumbers(r, "cell map", s.fsm, Positions(g), g.ngrids, true);
  g.FSM.assign(s.fsm.begin(), s.fsm.begin() + static_cast<std::ptrdiff_t>(Positions(g)));
  g.fsmbRows = g.yn;
  g.planeNumbered = false;
  g.FSMb.assign(At(g.xn) * At(g.yn), kNoCell);
  int wetColumns = 0;
  for (int j = 0; j < g.yn; ++j) {
    for (int i = 0; i < g.xn; ++i) {
      g.Fsmb(i, j) = g.Fsm(i, j, 0);
      wetColumns += g.Fsmb(i, j) != kNoCell ? 1 : 0;
    }
  }
  // Each wet column is one column of the model, and each holds its own cell.
  if (wetColumns != g.bgrids) {
    Refuse(r, "the driver hands over " + std::to_string(g.bgrids) + " columns, its cell map has " +
                  std::to_string(wetColumns) + " wet columns");
  }
  NeedPhysics(r, g, true, false);
  DebugListLine(m, "\t FSM and FSMb mapped OK");

  // 4-6. Neighbours of the first layer.
  std::string line;
  ffmt::ListLine(line) << "xn," << g.xn << g.yn << g.xn << g.yn;
  zlt::Out() << line << '\n';
  FirstLayerNeighbours(g);
  DebugListLine(m, "\t geometry maps defined OK");

  // 7-10. Column map, sediment maps and wet mask over the wet columns.
  WetColumnMaps(g);
  DebugListLine(m, "\t vertical layer maps OK");
  DebugListLine(m, "\t bottom and sediment maps OK");
  DebugListLine(m, "\t WPM mapped OK");

  // 11-14. Physics, geometry and a fetch of 100 m.
  TakePhysics(g, true, false);
  DebugListLine(m, "\t velocity, temperature, salinity and wind OK");
  DebugListLine(m, "\t spatial maps OK");
  g.DWQ.FETCH.assign(At(g.bgrids) * peluna::kNumFetchDirections, 100.0f);
  DebugListLine(m, "\t fetch calculated OK");

  // 15-16. The series column must be wet.
  auto& ts = g.ts;
  const bool inside = ts.is >= 1 && ts.is <= g.xn && ts.js >= 1 && ts.js <= g.yn;
  ts.ts2D = inside ? g.Fsmb(ts.is - 1, ts.js - 1) : kNoCell;
  if (ts.ts2D == kNoCell) {
    std::string text;
    ffmt::ListLine(text) << "\t*** TIME SERIES POINT IN NON-ACTIVE CELL: " << ts.is << ts.js;
    text += '\n';
    ffmt::ListLine list(text);
    list << "FSM(";
    for (int v : g.FSMb) list << Shown(v);
    text += '\n';
    zlt::Out() << text;
    zlt::Stop();
  }

  // 17-19. The surface map, the series point, the processing vector.
  UPDATESURFACEMAP(m);
  Get_FSMts(m, depthField);
  WetColumnVector(g);
  DebugListLine(m, "\t time series info and surface map OK");
  if (m.config.pmode) zlt::Out() << " \tSOVARK geometry to mapped to PELUNA OK\n";
}

void GRELD_map(peluna::Model& /*model*/) {
  zlt::Out() << " ****  ABORT(GRELD_map)\t ****\n";
  zlt::Stop();
}

void MapDriverGrid(peluna::Model& m, const DriverGridArgs& args) {
  switch (m.run.DriverID) {
    case peluna::kDriverNAVRO:
      NAVRO_MAP(m, args.depthField);
      NeedSurfaceFields("NAVRO_MAP", m.grid.source, static_cast<long long>(m.grid.xn) * m.grid.yn);
      zlt::Out() << "     NAVRO geometry mapped to PELUNA OK\n\n";
      return;
    case peluna::kDriverTOVRAL:
      TOVRAL_map(m, args.fetches, args.surfAreas, args.deltaZs);
      return;
    case peluna::kDriverPONTA:
      PONTA_map(m, args.depthField);
      NeedSurfaceFields("PONTA_map", m.grid.source, m.grid.bgrids);
      zlt::Out() << "     PONTA grid configuration mapped to PELUNA OK\n";
      return;
    case peluna::kDriverSOVARK:
      SOVARK_MAP(m, args.depthField);
      NeedSurfaceFields("SOVARK_MAP", m.grid.source, m.grid.bgrids);
      zlt::Out() << "     SOVARK grid configuration mapped to PELUNA OK\n";
      return;
    case peluna::kDriverGRELD:
      GRELD_map(m);
    default:
      zlt::Out() << " ****\tABORT(WQ_initial)  ****\n";
      zlt::Stop("WQ_initial:  driver " + ffmt::I0(m.run.DriverID) + " is not supported");
  }
}

void RefreshDriverPhysics(peluna::Model& m) {
  auto& g = m.grid;
  const auto& s = g.source;
  if (m.run.DriverID == peluna::kDriverTOVRAL || g.ngrids <= 0) return;
  const auto n = static_cast<std::ptrdiff_t>(g.ngrids);
  std::copy(s.thickness.begin(), s.thickness.begin() + n, g.DWQ.DZ.begin());
  std::copy(s.temp.begin(), s.temp.begin() + n, g.HYS.TEMP.begin());
  std::copy(s.sal.begin(), s.sal.begin() + n, g.HYS.SAL.begin());
  std::copy(s.u.begin(), s.u.begin() + n, g.HYS.U.begin());
  if (m.run.DriverID != peluna::kDriverPONTA) std::copy(s.v.begin(), s.v.begin() + n, g.HYS.V.begin());
  if (m.run.DriverID == peluna::kDriverNAVRO) std::copy(s.w.begin(), s.w.begin() + n, g.HYS.W.begin());

  // The surface fields: NAVRO through its map of the horizontal positions,
  // PONTA its first (the second is 0), SOVARK both, point by point.
  auto& U = g.HYS.UWIND;
  auto& V = g.HYS.VWIND;
  if (m.run.DriverID == peluna::kDriverNAVRO) {
    for (std::size_t x = 0; x < g.FSMb.size(); ++x) {
      const int p = g.FSMb[x];
      if (p == kNoCell) continue;
      if (!s.windU.empty()) U[At(p)] = s.windU[x];
      if (!s.windV.empty()) V[At(p)] = s.windV[x];
    }
    return;
  }
  const auto nb = static_cast<std::ptrdiff_t>(g.bgrids);
  if (!s.windU.empty()) std::copy(s.windU.begin(), s.windU.begin() + nb, U.begin());
  if (m.run.DriverID == peluna::kDriverPONTA) {
    std::fill(V.begin(), V.end(), 0.0f);
  } else if (!s.windV.empty()) {
    std::copy(s.windV.begin(), s.windV.begin() + nb, V.begin());
  }
}

}  // namespace peluna_physical
