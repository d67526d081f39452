// Surface map, time-series point and wind fetch of the drivers other than
// the lake model. NAVRO counts its layers from the bottom up and ends every
// column with a ghost cell below the bottom cell; PONTA and SOVARK columns
// are one cell deep.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/saturatingint.hpp"
#include "common/stop.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/coupling/peluna_physical_drivers.hpp"
#include "wq/coupling/peluna_physical_internal.hpp"

namespace peluna_physical {

namespace {

using detail::At;
using detail::DebugListLine;
using peluna::kNoCell;

// Thinnest water that counts as a layer when NAVRO's surface is sought, m.
constexpr float kNavroSurfaceWater = 5.0e-05f;

void DebugFormatted(const peluna::Model& m, std::string_view text) {
  if (m.debug.file == nullptr || m.debug.currentStep <= 0) return;
  peluna::DebugLine(m.debug, text);
}

bool WetInMask(const peluna::Grid& g, int c) { return c != kNoCell && g.WPM[At(c)] != 0; }

// Level (from 1) of the grid map, none where the level is off the grid.
int MapAt(const peluna::Grid& g, int level, int point) {
  if (level < 1 || level > g.zn || point == kNoCell) return kNoCell;
  return g.ColMap(level - 1, point);
}

// A fixed number of passes bounds every walk through the driver's maps.
int WalkLimit(const peluna::Grid& g) { return g.ngrids + 1; }

void SurfaceOneLayer(peluna::Model& m) {
  auto& g = m.grid;
  for (int p = 0; p < g.bgrids; ++p) {
    g.ColMap(g.BottomRow(), p) = kNoCell;
    g.ColMap(g.SurfaceRow(), p) = kNoCell;
  }
  for (int i = 0; i < g.xn; ++i) {
    for (int j = 0; j < g.yn; ++j) {
      const int top = g.Fsmb(i, j);
      if (top == kNoCell) continue;
      if (g.Fsm(i, j, 0) != top) {
        zlt::Out() << " FSM(i,j,1) /= FSMb(i,j)\n";
        zlt::Stop();
      }
      // Both rows of the column map are indexed by the position's column.
      const int column = g.CELL2COL[At(top)];
      g.ColMap(g.SurfaceRow(), column) = top;
      for (int k = 0; k < g.zn; ++k) {
        const int q = g.Fsm(i, j, k);
        if (q != kNoCell && g.DWQ.DZ[At(q)] > 0.0f) g.ColMap(g.BottomRow(), column) = q;
      }
    }
  }
  DebugListLine(m, "  surface & bottom layer set OK");
  g.DWQ.LZ = g.DWQ.DZ;
  DebugListLine(m, "  layer depths calculated OK");
  g.ts.ks = 1;
}

// The series level of NAVRO from the configured level or depth, as a level
// counted from 1 (bottom layer 1); kept on the grid.
void NavroSeriesLevel(peluna::Model& m) {
  auto& g = m.grid;
  auto& ts = g.ts;
  const float configured = m.configExtras.ts_d_read;
  const int top = g.ktop + 1, bottom = g.kbot + 1, dir = g.kdir;  // levels from 1
  auto note = [&] {
    if (m.debug.file != nullptr) *m.debug.file << "  Time series depth not appropriate, setting to bottom \n";
  };
  if (configured <= 0.0f) {
    ts.ks = 0;
    for (int lv = top; lv != bottom; lv += dir) {
      const int q = MapAt(g, lv, ts.ts2D);
      if (q == kNoCell) {
        note();
        ts.ks = lv - 2 * dir;
        break;
      }
      if (std::abs(m.configExtras.ts_d) < g.DWQ.LZ[At(q)]) {
        ts.ks = lv - dir;
        break;
      }
    }
    if (ts.ks == 0) ts.ks = bottom - dir;
  } else {
    ts.ks = zlt::SaturatingInt(configured) + 1;
    if (MapAt(g, ts.ks, ts.ts2D) == kNoCell) {
      note();
      for (int lv = top; lv != bottom; lv += dir) {
        if (MapAt(g, lv, ts.ts2D) == kNoCell) {
          ts.ks = lv - 2 * dir;
          break;
        }
      }
    }
  }
  // A level off the grid (an empty first level) is brought back onto it.
  ts.ks = std::clamp(ts.ks, 1, g.zn);
}

void SurfaceNavro(peluna::Model& m) {
  auto& g = m.grid;
  auto& w = g.columnWork;
  auto& cell = w.cell;
  auto& active = w.active;
  const auto& KP1 = g.KP1;
  const auto& KM1 = g.KM1;
  const auto& DZ = g.DWQ.DZ;

  // Each column climbs from its bottom cell while the cell above holds water.
  int n = 0;
  for (int p = 0; p < g.bgrids; ++p) {
    g.ColMap(g.SurfaceRow(), p) = kNoCell;
    const int b = g.ColMap(g.BottomRow(), p);
    if (b != kNoCell) cell[At(n++)] = b;
  }
  std::fill(active.begin(), active.begin() + n, 1);
  bool climbing = n > 0;
  for (int pass = 0; climbing && pass < WalkLimit(g); ++pass) {
    climbing = false;
    for (int j = 0; j < n; ++j) {
      const int q = cell[At(j)];
      if (DZ[At(KP1[At(q)])] < kNavroSurfaceWater || KP1[At(q)] == q) active[At(j)] = 0;
      if (active[At(j)] != 0) {
        cell[At(j)] = KP1[At(q)];
        climbing = true;
      }
    }
  }
  for (int p = 0, next = 0; p < g.bgrids; ++p) {
    if (g.ColMap(g.BottomRow(), p) != kNoCell) g.ColMap(g.SurfaceRow(), p) = cell[At(next++)];
  }
  DebugListLine(m, "  surface layer set OK");

  // Depths of the top faces from the surface cell down to the ghost cell.
  auto& LZ = g.DWQ.LZ;
  std::fill(LZ.begin(), LZ.end(), 0.0f);
  for (int p = 0; p < g.bgrids; ++p) cell[At(p)] = g.ColMap(g.SurfaceRow(), p);
  bool descending = true;
  for (int pass = 0; descending && pass < WalkLimit(g); ++pass) {
    descending = false;
    for (int p = 0; p < g.bgrids; ++p) {
      int& q = cell[At(p)];
      if (q == g.ColMap(g.GhostRow(), p) || q == kNoCell) continue;
      q = KM1[At(q)];
      const int u = KP1[At(q)];
      LZ[At(q)] = LZ[At(u)] + DZ[At(u)];
      descending = true;
    }
  }
  DebugListLine(m, "  layer depths calculated OK");
  if (g.ts.placed) NavroSeriesLevel(m);
}

void CoordinatesLine(std::string& out, std::string_view label, std::initializer_list<int> indices) {
  out += label;
  out += " coordinates = (";
  bool first = true;
  for (int v : indices) {
    if (!first) out += ',';
    out += ffmt::I(v, 3);
    first = false;
  }
  out += ')';
}

void NotWetWarning(std::string& out) {
  ffmt::ListLine(out) << "WARNING : time series coordinate is not a wet point";
  out += '\n';
}

// The first level (from 1) of column (i, j), from 1, whose cell is wet.
int FirstWetLevel(const peluna::Grid& g, int i, int j) {
  for (int k = 1; k <= g.zn; ++k) {
    if (WetInMask(g, g.Fsm(i - 1, j - 1, k - 1))) return k;
  }
  return 0;
}

// Moves the point to the first wet level of the last column that has one.
void SearchWetColumn(const peluna::Grid& g, int& is, int& js, int& ks) {
  for (int i = 1; i <= g.xn; ++i) {
    for (int j = 1; j <= g.yn; ++j) {
      const int k = FirstWetLevel(g, i, j);
      if (k == 0) continue;
      is = i;
      js = j;
      ks = k;
    }
  }
}

float DepthFieldAt(const peluna::DepthField& field, int is, int js) {
  if (!field.Holds(is - 1, js - 1)) {
    zlt::Stop("Get_FSMts:  the driver's depth field holds no value at (" + std::to_string(is) + ", " +
              std::to_string(js) + ")");
  }
  return field.At(is - 1, js - 1);
}

// A level given: the point moved to a wet cell when it is not in one, then
// the depth of its cell from the depth field less the water below it.
void LevelToDepth(peluna::Model& m, const peluna::DepthField& field, bool firstInColumn, std::string& out) {
  auto& g = m.grid;
  auto& ts = g.ts;
  auto cellAt = [&] { return g.Fsm(ts.is - 1, ts.js - 1, ts.ks - 1); };
  auto moved = [&](bool searchAll) {
    NotWetWarning(out);
    CoordinatesLine(out, " Old", {ts.is, ts.js, ts.ks});
    out += '\n';
    if (searchAll) {
      SearchWetColumn(g, ts.is, ts.js, ts.ks);
    } else if (const int k = FirstWetLevel(g, ts.is, ts.js); k != 0) {
      ts.ks = k;
    }
    CoordinatesLine(out, " New", {ts.is, ts.js, ts.ks});
    out += " : " + ffmt::I(cellAt() == kNoCell ? 0 : cellAt() + 1, 7) + "\n\n";
  };
  if (cellAt() == kNoCell && firstInColumn) moved(false);
  if (cellAt() == kNoCell) moved(true);

  ts.ts2D = g.Fsmb(ts.is - 1, ts.js - 1);
  const int target = MapAt(g, ts.ks, ts.ts2D);
  int w = ts.ts2D == kNoCell ? kNoCell : g.ColMap(g.BottomRow(), ts.ts2D);
  float sum = 0.0f;
  int moves = 0;
  while (w != kNoCell && w != target && moves < 999) {
    w = g.KP1[At(w)];
    sum += g.DWQ.DZ[At(g.KM1[At(w)])];
    ++moves;
  }
  float& depth = m.configExtras.ts_d;
  if (w == kNoCell || moves >= 999) {
    out += "WARNING - Cannot find time series depth; setting to zero\n";
    depth = 0.0f;
  } else {
    depth = DepthFieldAt(field, ts.is, ts.js) - (sum + g.DWQ.DZ[At(w)]);
  }
}

void DeeperThanBottom(float& depth, float bottom, std::string& out) {
  if (depth <= bottom) return;
  out += "WARNING : time series depth > bottom depth\n  Time series depth = " + ffmt::F(depth, 8, 3) +
         "\n  Water depth = " + ffmt::F(bottom, 8, 3) + "\n  Re-setting time series depth to the surface\n\n";
  depth = 0.0f;
}

void SeriesPointNavro(peluna::Model& m, const peluna::DepthField& field, std::string& out) {
  auto& g = m.grid;
  auto& ts = g.ts;
  float& depth = m.configExtras.ts_d;
  ts.is += 1;
  ts.js += 1;
  if (depth > 0.0f) {
    ts.ks = zlt::SaturatingInt(depth) + 1;
    ts.is = std::clamp(ts.is, 1, g.xn);
    ts.js = std::clamp(ts.js, 1, g.yn);
    ts.ks = std::clamp(ts.ks, 1, g.zn);
    LevelToDepth(m, field, true, out);
  } else {
    depth = -depth;
    ts.is = std::clamp(ts.is, 1, g.xn);
    ts.js = std::clamp(ts.js, 1, g.yn);
    if (g.Fsmb(ts.is - 1, ts.js - 1) == kNoCell) {
      NotWetWarning(out);
      CoordinatesLine(out, " Old", {ts.is, ts.js});
      out += '\n';
      for (int i = 1; i <= g.xn; ++i) {
        for (int j = 1; j <= g.yn; ++j) {
          if (g.Fsmb(i - 1, j - 1) == kNoCell) continue;
          ts.is = i;
          ts.js = j;
          break;
        }
      }
      const int p = g.Fsmb(ts.is - 1, ts.js - 1);
      CoordinatesLine(out, " New", {ts.is, ts.js});
      out += " : " + ffmt::I(p == kNoCell ? 0 : p + 1, 7) + "\n\n";
    }
    ts.ts2D = g.Fsmb(ts.is - 1, ts.js - 1);
    if (ts.ts2D != kNoCell) {
      const int ghost = g.KM1[At(g.SED2BOT[At(ts.ts2D)])];
      DeeperThanBottom(depth, g.DWQ.LZ[At(ghost)], out);
      float sum = 0.0f;
      for (int lv = g.ktop + 1; lv != g.kbot + 1 + g.kdir; lv += g.kdir) {
        const int q = MapAt(g, lv, ts.ts2D);
        if (!WetInMask(g, q)) continue;
        if (sum > depth) {
          ts.ks = lv - g.kdir;
          break;
        }
        sum += g.DWQ.DZ[At(q)];
      }
    }
    ts.ks = std::clamp(ts.ks, 1, g.zn);
  }
}

void SeriesPointOneLayer(peluna::Model& m, const peluna::DepthField& field, std::string& out) {
  auto& g = m.grid;
  auto& ts = g.ts;
  float& depth = m.configExtras.ts_d;
  ts.is = std::clamp(ts.is, 1, g.xn);
  ts.js = std::clamp(ts.js, 1, g.yn);
  if (depth > 0.0f) {
    // A level below 1 would read outside the map: the first level is taken.
    ts.ks = std::clamp(zlt::SaturatingInt(depth), 1, g.zn);
    if (ts.ks != 1) {
      ffmt::ListLine(out) << "WARNING : time series coordinate is not valid, ks /=1";
      out += '\n';
    }
    LevelToDepth(m, field, false, out);
  } else {
    depth = -depth;
    ts.ks = 1;
    DeeperThanBottom(depth, DepthFieldAt(field, ts.is, ts.js), out);
  }
  ts.ts2D = g.Fsmb(ts.is - 1, ts.js - 1);
}

}  // namespace

void UpdateSurfaceMapOtherDriver(peluna::Model& m) {
  if (m.run.DriverID == peluna::kDriverPONTA || m.run.DriverID == peluna::kDriverSOVARK) {
    SurfaceOneLayer(m);
  } else {
    SurfaceNavro(m);
  }
}

void Get_FSMts(peluna::Model& m, const peluna::DepthField& field) {
  const int driver = m.run.DriverID;
  if (driver == peluna::kDriverTOVRAL || driver < peluna::kDriverNAVRO || driver > peluna::kDriverGRELD) {
    Get_FSMts(m);
    return;
  }
  auto& g = m.grid;
  std::string out;
  if (driver == peluna::kDriverNAVRO) {
    SeriesPointNavro(m, field, out);
  } else {
    SeriesPointOneLayer(m, field, out);
  }
  zlt::Out() << out;
  g.ts.ts3D = g.Fsm(g.ts.is - 1, g.ts.js - 1, g.ts.ks - 1);
  g.ts.placed = true;
}

void SET_FETCH(peluna::Model& m) {
  auto& g = m.grid;
  auto& d = g.DWQ;
  auto& w = g.columnWork;
  const int n = g.bgrids;
  DebugFormatted(m, "  Start fetch calculation");
  std::fill(d.FETCH.begin(), d.FETCH.end(), 0.0f);
  auto& diagonal = w.length;
  for (int p = 0; p < n; ++p) {
    const int s = g.ColMap(g.SurfaceRow(), p);
    diagonal[At(p)] = s == kNoCell ? 0.0f : std::sqrt(d.DX[At(s)] * d.DX[At(s)] + d.DY[At(s)] * d.DY[At(s)]);
  }
  DebugFormatted(m, "    diagonol grid distance OK");

  // Per direction toward which the wind blows: the maps stepped upwind (the
  // j map first on a diagonal) and the length a step adds.
  enum class Length { DX, DY, Diagonal };
  struct Direction {
    const std::vector<int>* first;   // j map on a diagonal, else the only map
    const std::vector<int>* second;  // i map on a diagonal, else none
    Length length;
    const char* done;
  };
  const std::array<Direction, peluna::kNumFetchDirections> directions{{
      {&g.JM1, nullptr, Length::DY, "    northward wind fetch OK"},
      {&g.JM1, &g.IM1, Length::Diagonal, "    north-eastward wind fetch OK"},
      {&g.IM1, nullptr, Length::DX, "    eastward wind fetch OK"},
      {&g.JP1, &g.IM1, Length::Diagonal, "    south-eastward wind fetch OK"},
      {&g.JP1, nullptr, Length::DY, "    southward wind fetch OK"},
      {&g.JP1, &g.IP1, Length::Diagonal, "    south-westward wind fetch OK"},
      {&g.IP1, nullptr, Length::DX, "    westward wind fetch OK"},
      {&g.JM1, &g.IP1, Length::Diagonal, "    north-westward wind fetch OK"},
  }};
  auto& cur = w.cell;
  for (int dir = 0; dir < peluna::kNumFetchDirections; ++dir) {
    const Direction& D = directions[At(dir)];
    const auto& A = *D.first;
    for (int p = 0; p < n; ++p) cur[At(p)] = g.ColMap(g.SurfaceRow(), p);
    bool walking = true;
    for (int pass = 0; walking; ++pass) {
      if (pass > WalkLimit(g)) {
        zlt::Stop("SET_FETCH:  the driver's neighbour maps lead round in a circle");
      }
      walking = false;
      for (int p = 0; p < n; ++p) {
        int& q = cur[At(p)];
        if (q == kNoCell) continue;
        q = A[At(q)];
        if (D.second != nullptr && q != kNoCell) q = (*D.second)[At(q)];
        if (q == kNoCell) continue;
        const float len = D.length == Length::DX   ? d.DX[At(q)]
                          : D.length == Length::DY ? d.DY[At(q)]
                                                   : diagonal[At(g.CELL2COL[At(q)])];
        d.Fetch(p, dir) += len;
        const bool shore = A[At(q)] == q || (D.second != nullptr && (*D.second)[At(q)] == q);
        if (shore) {
          q = kNoCell;
        } else {
          walking = true;
        }
      }
    }
    DebugFormatted(m, D.done);
  }
  DebugFormatted(m, "  fetch arrays initialized OK");
}

}  // namespace peluna_physical
