// Position update of a state column on the lake grid.
//
// The content of each listed cell is a slab as thick as the cell. The slab is
// displaced by the step's distance (velocity x DT, truncated toward zero to a
// whole 0.1 mm) and its mass shared among the cells the displaced slab
// overlaps; the part that passes the lake bed under a layer lands in the
// settled store of that layer. Without the bottom boundary layer the column
// is remapped cell by cell; with it each layer is a pair of a mean cell and a
// bottom-boundary-layer cell, and each pair's share is split between its two
// cells by their areas. Mass is conserved apart from what reaches the store.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/saturatingint.hpp"
#include "common/stop.hpp"
#include "wq/transport/peluna_settling.hpp"
#include "wq/transport/peluna_settling_internal.hpp"

namespace peluna_settling {

namespace {

using namespace peluna_settling_detail;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr std::string_view kAbortLine = " ****  ABORT(UpdatePositions)  ****\n";

// The lines of a list-directed write of a label and integers; cell numbers
// are printed as the model numbers them, from 1, and an unset map as 0.
void AppendCells(std::string& out, std::span<const int> cells) {
  for (int c : cells) ffmt::AppendListInt(out, c + 1);
}

[[noreturn]] void MapAbort(std::span<const int> cells, std::span<const int> ks, std::span<const int> kb,
                           std::span<const float> b, bool bbl) {
  std::string text(kAbortLine);
  text += "   at least one 'ks' or 'kb' cell map points to 0\n vdo: ";
  AppendCells(text, cells);
  text += bbl ? "\n ks: " : "\n ks : ";
  AppendCells(text, ks);
  text += bbl ? "\n kb: " : "\n kb : ";
  AppendCells(text, kb);
  for (float v : b) ffmt::AppendListReal(text, v);
  text += '\n';
  zlt::Out() << text;
  zlt::Stop();
}

// Every displaced slab must have found the cells of its top and bottom.
void CheckMaps(std::span<const int> cells, const peluna::SettlingState::Work& w, bool bbl) {
  const std::size_t n = cells.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (w.ks[i] == kNoCell || w.kb[i] == kNoCell) {
      MapAbort(cells, std::span<const int>(w.ks).first(n), std::span<const int>(w.kb).first(n),
               std::span<const float>(w.bot).first(n), bbl);
    }
  }
}

[[noreturn]] void DirectionAbort(bool settling) {
  zlt::Out() << kAbortLine << "   There has been a " << (settling ? "settling" : "rising")
             << " error in UpdatePositions\n";
  zlt::Stop();
}

// Writes the settled amounts of the points of the listed cells back into the
// store; without a store they are reported lost.
void FinishStore(std::span<const float> bed, std::span<const int> cells, const peluna::StridedView* store,
                 const CellGrid& grid) {
  if (store) {
    for (int x : cells) {
      const std::size_t p = At(grid.BOT2SED[At(x)]);
      (*store)[p] = bed[p];
    }
    return;
  }
  std::string text = " ****  WARNING(UpdatePositions)  ****\n   no sediment component set for settling, mass loss:\n"
                     "  grams of mass loss = ";
  for (int x : cells) ffmt::AppendListReal(text, bed[At(grid.BOT2SED[At(x)])]);
  zlt::Out() << text << '\n';
}

// d = velocity x DT as a REAL, truncated toward zero to a whole 0.1 mm.
struct Remap {
  const CellGrid& g;
  std::span<float> result;
  std::vector<float>& work;  // per sediment point
  double total = 0.0;        // what the current source has given away

  float Z(int x) const { return g.DZ[At(x)]; }
  float h(int x) const { return g.LZ[At(x)]; }
  float A(int x) const { return g.area[At(x)]; }
  float S(int x) const { return g.sedArea[At(g.BOT2SED[At(x)])]; }

  // Puts the amount m into cell x; a cell that holds no water takes nothing
  // and the amount stays with its source.
  void Add(int x, double m) {
    const double volume = static_cast<double>(A(x)) * Z(x);
    if (!(volume > 0.0)) return;
    result[At(x)] = static_cast<float>((result[At(x)] * volume + m) / volume);
    total += m;
  }
  void Deposit(int x, double m) {
    work[At(g.BOT2SED[At(x)])] += static_cast<float>(m);
    total += m;
  }
};

// ---- cell by cell (no bottom boundary layer) --------------------------------

void FindCells(std::span<const int> cells, int from, int to, int step, float t, float b, int& ks,
               int& kb, const CellGrid& g) {
  for (int q = from; q != to; q += step) {
    const int x = cells[At(q)];
    const float hx = g.LZ[At(x)];
    const float hb = g.LZ[At(g.KM1[At(x)])];
    if (hx < t && t <= hb) ks = x;
    if (hx < b && b <= hb) kb = x;
  }
}

void RemapColumn(std::span<float> result, std::span<const float> input, std::span<const int> cells,
                 const CellGrid& g, peluna::SettlingState::Work& w) {
  const std::size_t n = cells.size();
  auto& d = w.dist;
  auto& t = w.top;
  auto& b = w.bot;
  auto& ks = w.ks;
  auto& kb = w.kb;
  std::copy(input.begin(), input.end(), result.begin());

  float M = 0.0f;
  float maxH = 0.0f;
  for (int c : cells) maxH = std::max(maxH, g.LZ[At(c)]);
  const int first = n > 0 ? cells[0] : kNoCell;
  const int last = n > 0 ? cells[n - 1] : kNoCell;
  for (std::size_t i = 0; i < n; ++i) {
    const int j = cells[i];
    const float zt = g.LZ[At(j)];
    const float zb = zt + g.DZ[At(j)];
    M = std::max(M, zb);
    ks[i] = kNoCell;
    kb[i] = kNoCell;
    if (d[i] > 0.0f) {
      if (g.IsSurfaceCell(j)) {
        ks[i] = kb[i] = j;
        t[i] = b[i] = 0.0f;
        d[i] = 0.0f;
        continue;
      }
      t[i] = zt - d[i];
      b[i] = zb - d[i];
      FindCells(cells, static_cast<int>(i), -1, -1, t[i], b[i], ks[i], kb[i], g);
      if (t[i] <= 0.0f) {
        t[i] = 0.0f;
        ks[i] = first;
      }
      if (b[i] <= 0.0f) {
        b[i] = 0.0f;
        kb[i] = first;
      }
      if (b[i] > maxH) kb[i] = last;
    } else if (d[i] < 0.0f) {
      t[i] = zt - d[i];
      b[i] = zb - d[i];
      if (g.KM1[At(j)] == j) {
        ks[i] = kb[i] = j;
        continue;
      }
      FindCells(cells, static_cast<int>(i), static_cast<int>(n), 1, t[i], b[i], ks[i], kb[i], g);
      if (b[i] > maxH) kb[i] = last;
      if (t[i] > maxH) ks[i] = last;
    } else {
      t[i] = zt;
      b[i] = zb;
      ks[i] = kb[i] = j;
    }
  }
  CheckMaps(cells, w, false);

  Remap r{g, result, w.sedWork};
  for (std::size_t i = 0; i < n; ++i) {
    if (d[i] == 0.0f) continue;
    const int j = cells[i];
    const double sourceVolume = static_cast<double>(r.A(j)) * r.Z(j);
    // A cell that holds no water holds no mass to move.
    if (!(sourceVolume > 0.0)) continue;
    const double C = input[At(j)];
    const int k = ks[i];
    const int l = kb[i];
    const double ti = t[i];
    const double bi = b[i];
    const double Zj = r.Z(j);
    r.total = 0.0;
    auto depositAbove = [&](int from) {
      for (int x = from - 1; x >= j; --x) r.Deposit(x, r.S(x) * C * Zj);
    };
    if (d[i] < 0.0f) {
      if (k == l && ti > M) {
        r.Deposit(k, r.S(k) * C * Zj);
        depositAbove(k);
      } else if (k == l && ti < M && M < bi) {
        r.Deposit(k, (ti - r.h(k)) * r.A(k) * C);
        r.Add(k, (r.Z(k) - (ti - r.h(k))) * r.A(k) * C);
        depositAbove(k);
      } else if (k == l) {
        r.Add(k, Zj * r.A(k) * C);
        depositAbove(k);
      } else if (l == k + 1) {
        r.Add(k, (r.h(l) - ti) * r.A(k) * C);
        r.Add(l, (bi - r.h(l)) * r.A(l) * C);
        r.Deposit(k, (bi - r.h(l)) * r.S(k) * C);
        depositAbove(k);
      } else if (l > k + 1) {
        r.Add(k, (r.h(g.KM1[At(k)]) - ti) * r.A(k) * C);
        for (int x = k + 1; x <= l - 1; ++x) {
          r.Add(x, C * r.Z(x) * r.A(x));
          r.Deposit(x - 1, r.S(x - 1) * C * r.Z(x));
        }
        r.Add(l, (bi - r.h(l)) * r.A(l) * C);
        r.Deposit(l - 1, (bi - r.h(l)) * r.S(l - 1) * C);
        depositAbove(k);
      } else {
        DirectionAbort(true);
      }
    } else {
      const double Aj = r.A(j);
      if (k == l) {
        r.Add(k, Zj * Aj * C);
      } else if (l == k + 1) {
        r.Add(k, (r.h(l) - ti) * Aj * C);
        r.Add(l, (bi - r.h(l)) * Aj * C);
      } else if (l > k + 1) {
        r.Add(k, (r.h(g.KM1[At(k)]) - ti) * Aj * C);
        for (int x = k + 1; x <= l - 1; ++x) r.Add(x, r.Z(x) * Aj * C);
        r.Add(l, (bi - r.h(l)) * Aj * C);
      } else {
        DirectionAbort(false);
      }
    }
    result[At(j)] = static_cast<float>((result[At(j)] * sourceVolume - r.total) / sourceVolume);
  }
}

// ---- pair by pair (bottom boundary layer) ---------------------------------------
//
// The shares of the moving cells depend on the grid and the velocities only,
// so they are worked out once per field of velocities (the plan) and applied
// to every column moved by it in the step, each amount evaluated as
// a x C x Z x f in that order so that a column moves to the same bits as it
// would alone.

using Work = peluna::SettlingState::Work;
using peluna::PairPlan;

bool HoldsWater(const CellGrid& g, std::size_t x) { return static_cast<double>(g.area[x]) * g.DZ[x] > 0.0; }

// The cells that hold water and those that do not (and of these the ones with
// an area), in cell order; listed once per settling step (the grid does not
// change within it).
void ListVolumes(const CellGrid& g, std::size_t ncells, Work& w) {
  if (w.inStep && w.volumesKnown) return;
  w.wetCells.clear();
  w.dryCells.clear();
  w.dryWithArea.clear();
  for (std::size_t x = 0; x < ncells; ++x) {
    const int c = static_cast<int>(x);
    if (HoldsWater(g, x)) {
      w.wetCells.push_back(c);
    } else {
      w.dryCells.push_back(c);
      if (g.area[x] != 0.0f) w.dryWithArea.push_back(c);
    }
  }
  w.volumesKnown = w.inStep;
}

struct Pairs {
  const CellGrid& g;
  int zn;
  float p(int m) const { return std::max(g.DZ[At(m)], g.DZ[At(m + zn)]); }
  float top(int m) const { return g.LZ[At(m)]; }
  float bot(int m) const { return top(m) + p(m); }
};

// The walk of a displaced depth along KP1 (up) or KM1 (down) to the cell that
// holds it; a walk ends at the surface (up) or bottom (down) of its column.
int WalkTo(int j, float depth, bool up, const CellGrid& g) {
  int x = j;
  for (std::size_t pass = 0; pass <= g.DZ.size(); ++pass) {
    if (up && (g.IsSurfaceCell(x) || g.KP1[At(x)] == x)) return x;
    if (g.LZ[At(x)] < depth && depth <= g.LZ[At(g.KM1[At(x)])]) return x;
    if (!up && g.KM1[At(x)] == x) return x;
    x = up ? g.KP1[At(x)] : g.KM1[At(x)];
  }
  return kNoCell;
}

// Whether the walk from cell j along KP1 (up) or KM1 (down) reaches the end
// of its column, whatever depth it looks for: then WalkTo from j finds a cell
// (it stops at the latest where this walk ends, within as many passes as
// there are cells). Results are kept per cell in `ends` (0 not known, 1 ends,
// 2 does not or cannot be told, 3 on the walk in hand).
bool WalkEnds(int j, bool up, const CellGrid& g, std::vector<signed char>& ends, std::vector<int>& path) {
  const std::size_t ncells = g.DZ.size();
  auto inRange = [&](int x, std::size_t size) { return x >= 0 && At(x) < size; };
  path.clear();
  signed char found = 2;
  int x = j;
  for (;;) {
    if (!inRange(x, ncells) || !inRange(x, g.KM1.size()) || !inRange(x, g.KP1.size())) break;
    const signed char known = ends[At(x)];
    if (known != 0) {
      if (known == 1) found = 1;
      break;
    }
    bool end = false;
    if (up) {
      const bool mapped = inRange(x, g.CELL2COL.size()) && inRange(g.CELL2COL[At(x)], g.surfCell.size());
      if (!mapped) break;
      end = g.IsSurfaceCell(x) || g.KP1[At(x)] == x;
    } else {
      end = g.KM1[At(x)] == x;
    }
    if (end) {
      found = 1;
      ends[At(x)] = 1;
      break;
    }
    ends[At(x)] = 3;
    path.push_back(x);
    x = up ? g.KP1[At(x)] : g.KM1[At(x)];
  }
  for (int c : path) ends[At(c)] = found;
  return found == 1;
}

// Whether every walk from a listed cell ends; found once per settling step.
bool WalksEnd(std::span<const int> cells, const CellGrid& g, Work& w) {
  if (w.inStep && w.walksKnown) return w.walksEnd;
  const std::size_t ncells = g.DZ.size();
  w.endsDown.assign(ncells, 0);
  w.endsUp.assign(ncells, 0);
  bool all = true;
  for (int j : cells) {
    all = all && WalkEnds(j, false, g, w.endsDown, w.walkPath) && WalkEnds(j, true, g, w.endsUp, w.walkPath);
  }
  w.walksKnown = w.inStep;
  w.walksEnd = all;
  return all;
}

// The displaced top and bottom of every listed cell and the cells that hold
// them. Where every walk ends, the cells are not needed: only a walk that
// does not end can leave a slab without a cell.
void Displace(PairPlan& p, std::span<const int> cells, const CellGrid& g, bool walk) {
  const std::size_t n = cells.size();
  auto& d = p.dist;
  auto& t = p.top;
  auto& b = p.bot;
  auto& ks = p.ks;
  auto& kb = p.kb;
  for (std::size_t i = 0; i < n; ++i) {
    const int j = cells[i];
    const float zt = g.LZ[At(j)];
    const float zb = zt + g.DZ[At(j)];
    ks[i] = kb[i] = kNoCell;
    if (d[i] > 0.0f) {
      if (g.IsSurfaceCell(j)) {
        ks[i] = kb[i] = j;
        t[i] = b[i] = 0.0f;
        d[i] = 0.0f;
        continue;
      }
      t[i] = std::max(zt - d[i], 0.0f);
      b[i] = std::max(zb - d[i], 0.0f);
      ks[i] = walk ? WalkTo(j, t[i], true, g) : j;
      kb[i] = walk ? WalkTo(j, b[i], true, g) : j;
    } else if (d[i] < 0.0f) {
      t[i] = zt - d[i];
      b[i] = zb - d[i];
      if (g.KM1[At(j)] == j) {
        ks[i] = kb[i] = j;
      } else {
        ks[i] = walk ? WalkTo(j, t[i], false, g) : j;
        kb[i] = walk ? WalkTo(j, b[i], false, g) : j;
      }
    } else {
      t[i] = zt;
      b[i] = zb;
      ks[i] = kb[i] = j;
    }
  }
  p.mapFailed = false;
  for (std::size_t i = 0; i < n; ++i) p.mapFailed = p.mapFailed || ks[i] == kNoCell || kb[i] == kNoCell;
}

// Walks the shares of every moving cell in the order they are added, handing
// each to the sink: sink.Source(row, Z) before a cell's shares, then
// sink.Add(target, a, f) for each, then sink.End(). Marks the rows that take
// a share and lists the rows without water that may then hold an amount.
template <class Sink>
void WalkShares(PairPlan& p, std::span<const int> cells, const CellGrid& g, const Work& w, Sink& sink) {
  const std::size_t n = cells.size();
  const std::size_t ncells = p.ncells;
  const int zn = g.zn;
  const auto& d = p.dist;
  p.marked.assign(ncells, 0);
  auto add = [&](std::size_t target, double a, double f) {
    sink.Add(target, a, f);
    if (target < ncells) p.marked[target] = 1;
  };
  auto row = [](int x) { return At(x); };
  auto bed = [&](int x) { return ncells + At(g.BOT2SED[At(x)]); };

  const Pairs P{g, zn};
  auto A = [&](int x) { return static_cast<double>(g.area[At(x)]); };
  auto S = [&](int x) { return static_cast<double>(g.sedArea[At(g.BOT2SED[At(x)])]); };
  for (std::size_t i = 0; i < n; ++i) {
    if (d[i] == 0.0f) continue;
    const int j = cells[i];
    const bool meanSource = j < zn;
    const int m0 = meanSource ? j : j - zn;
    const double Z = g.DZ[At(j)];
    const double ti = p.top[i];
    const double bi = p.bot[i];
    if (!(Z > 0.0)) continue;
    sink.Source(j, Z);
    // Fraction of the slab thickness that lies in pair m.
    auto fraction = [&](int m, bool& lastPair) {
      if (d[i] > 0.0f) {
        lastPair = ti > P.top(m);
        if (bi > P.bot(m)) return lastPair ? (P.bot(m) - ti) / Z : P.p(m) / Z;
        return lastPair ? 1.0 : (bi - P.top(m)) / Z;
      }
      lastPair = bi < P.bot(m);
      if (ti < P.top(m)) return lastPair ? (bi - P.top(m)) / Z : P.p(m) / Z;
      return lastPair ? 1.0 : (P.bot(m) - ti) / Z;
    };
    double F = 0.0;
    if (d[i] > 0.0f) {
      auto shares = [&](int m, double& aM, double& aB) {
        if (meanSource) {
          aM = std::min(A(m), A(j));
          aB = std::max(A(j) - A(m), 0.0);
        } else {
          // What enters the mean cell is the part of the ring that lies over
          // that cell, and never more than the source's own area.
          aM = std::min(std::max(A(m) - A(j - zn), 0.0), A(j));
          aB = std::max(A(j - zn) + A(j) - A(m), 0.0);
        }
      };
      int m = m0;
      bool ended = false;
      // The walk ends at the surface layer; a column whose surface cell still
      // names a dry cell above it ends there too.
      for (; g.KP1[At(m)] != m && !g.IsSurfaceCell(m); --m) {
        if (bi > P.top(m)) {
          bool lastPair = false;
          const double f = fraction(m, lastPair);
          double aM = 0.0, aB = 0.0;
          shares(m, aM, aB);
          F += f;
          add(row(m), aM, f);
          add(row(m + zn), aB, f);
          if (lastPair) {
            ended = true;
            break;
          }
        }
      }
      if (!ended) {
        const double r = P.top(m) + P.p(m) < bi ? 1.0 - F : 1.0;
        double aM = 0.0, aB = 0.0;
        shares(m, aM, aB);
        add(row(m), aM, r);
        add(row(m + zn), aB, r);
      }
    } else {
      double R = A(j);
      // The part of the plan area that does not fit into pair m lands on the
      // lake bed of the layer above; factor (1 - F) while the slab reaches in.
      // (factor x s) x C x Z is the amount factor x s x C x Z.
      auto bedAbove = [&](int m, double factor) {
        const int bm = m + zn;
        if (!meanSource) {
          const double s1 = std::min(R, S(bm - 1));
          add(bed(bm - 1), factor * s1, 1.0);
          R -= s1;
          const double s2 = std::min(R, S(m - 1));
          add(bed(m - 1), factor * s2, 1.0);
          R -= s2;
        } else {
          const double x1 = std::max(R - A(m) - A(bm) - S(m - 1), 0.0);
          add(bed(bm - 1), factor * x1, 1.0);
          const double x2 = std::max(R - x1 - A(m) - A(bm), 0.0);
          add(bed(m - 1), factor * x2, 1.0);
          R -= x1 + x2;
        }
      };
      int m = m0;
      bool ended = false;
      for (; g.KM1[At(m)] != m; ++m) {
        const int bm = m + zn;
        const bool ownPair = j == m || j == bm;
        if (ti < P.bot(m)) {
          if (!ownPair) bedAbove(m, 1.0 - F);
          bool lastPair = false;
          const double f = fraction(m, lastPair);
          F += f;
          double aM = 0.0, aB = 0.0;
          if (meanSource) {
            aM = std::min(R, A(m));
            // Floored at 0: a plan area smaller than the mean cell's leaves
            // nothing for the boundary-layer cell, never a debit.
            aB = std::max(std::min(R - A(m), A(bm)), 0.0);
          } else {
            aM = std::min(std::max(R - A(bm), 0.0), A(m));
            aB = std::min(R, A(bm));
          }
          add(row(m), aM, f);
          add(row(bm), aB, f);
          if (lastPair) {
            ended = true;
            break;
          }
        } else if (!meanSource && !ownPair) {
          bedAbove(m, 1.0);
        }
      }
      if (!ended) {
        const int bm = m + zn;
        if (j != m && j != bm) bedAbove(m, 1.0 - F);
        double gFrac = 0.0;
        if (ti < P.bot(m)) {
          bool lastPair = false;
          gFrac = fraction(m, lastPair);
        }
        const double G = F + gFrac;
        const int first = meanSource ? m : bm;
        const int second = meanSource ? bm : m;
        // (1 - G) and gFrac times s x C x Z.
        const double s1 = std::min(R, S(first));
        add(bed(first), s1, 1.0 - G);
        add(row(first), s1, gFrac);
        const double s2 = std::min(std::max(R - S(first), 0.0), S(second));
        add(bed(second), s2, 1.0 - G);
        add(row(second), s2, gFrac);
      }
    }
    // The source gives away C x A x Z: (-A) x C x Z x 1 is its negative.
    add(row(j), -A(j), 1.0);
    sink.End();
  }

  // Only a row that takes a share, or that starts from an amount, can hold
  // one; the other dry rows start from 0 (a zero area times any finite
  // concentration) and end at 0.
  for (int c : w.dryWithArea) p.marked[At(c)] = 1;
  p.dryRows.clear();
  for (int c : w.dryCells) {
    if (p.marked[At(c)]) p.dryRows.push_back(c);
  }
}

// Keeps the shares as the plan.
struct Recorder {
  PairPlan& p;
  int row = 0;
  double Z = 0.0;
  void Source(int j, double z) {
    row = j;
    Z = z;
  }
  void Add(std::size_t target, double a, double f) { p.shares.push_back({target, a, f}); }
  void End() { p.sources.push_back({row, Z, p.shares.size()}); }
};

// Adds each share to the amounts of one column at once.
template <class Input>
struct Mover {
  Input input;
  std::span<float> amounts;
  double C = 0.0, Z = 0.0;
  void Source(int j, double z) {
    C = input[At(j)];
    Z = z;
  }
  void Add(std::size_t target, double a, double f) { amounts[target] += static_cast<float>(a * C * Z * f); }
  void End() {}
};

// The rows of a column as amounts: input x area x thickness where a row has
// an area. A row without one starts from 0, as a zero area times any finite
// concentration gives.
template <class Input>
void StartAmounts(Input input, std::span<float> amounts, const CellGrid& g, const Work& w) {
  for (const auto* list : {&w.wetCells, &w.dryWithArea}) {
    for (int c : *list) {
      const std::size_t x = At(c);
      amounts[x] = input[x] * g.area[x] * g.DZ[x];
    }
  }
}

// Back to concentrations. An amount that reached a cell holding no water
// goes to the other cell of its pair, or to the lake bed under it when
// neither holds water, so that no mass is lost.
void EndAmounts(const PairPlan& p, std::span<float> amounts, const CellGrid& g, const Work& w) {
  const std::size_t ncells = p.ncells;
  const int zn = g.zn;
  for (int c : p.dryRows) {
    const std::size_t x = At(c);
    if (amounts[x] != 0.0f) {
      const bool mean = x < static_cast<std::size_t>(zn);
      const std::size_t partner = mean ? x + static_cast<std::size_t>(zn) : x - static_cast<std::size_t>(zn);
      if (partner < ncells && HoldsWater(g, partner)) {
        amounts[partner] += amounts[x];
      } else {
        amounts[ncells + At(g.BOT2SED[x])] += amounts[x];
      }
    }
    amounts[x] = 0.0f;
  }
  for (int c : w.wetCells) {
    const std::size_t x = At(c);
    amounts[x] = static_cast<float>(amounts[x] / g.area[x] / g.DZ[x]);
  }
}

bool SameBits(std::span<const float> a, std::span<const float> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) {
           return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
         });
}

// The displacement of the listed cells for these velocities, into the plan's
// arrays; the size report is kept for every move made with them.
void Prepare(PairPlan& p, std::span<const float> velocity, std::span<const int> cells, std::size_t ncells,
             const CellGrid& g, Work& w) {
  const std::size_t n = cells.size();
  p.known = false;
  p.cells = cells.data();
  p.ncellsListed = n;
  p.ncells = ncells;
  p.velocity.assign(velocity.begin(), velocity.begin() + static_cast<std::ptrdiff_t>(n));
  for (auto* v : {&p.dist, &p.top, &p.bot}) Sized(*v, n);
  for (auto* v : {&p.ks, &p.kb}) Sized(*v, n);
  bool sizeIssue = false;
  for (std::size_t i = 0; i < n; ++i) {
    const float raw = velocity[i] * g.DT;
    sizeIssue = sizeIssue || std::abs(raw) > 1000.0f;
    p.dist[i] = StepDistance(velocity[i], g.DT);
  }
  p.sizeLine.clear();
  if (sizeIssue) {
    p.sizeLine = " ### UpdatePositions:  Size issue:  dist * 1e4 = ";
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0 && i % 5 == 0) p.sizeLine += '\n';
      p.sizeLine += "  ";
      ffmt::AppendES(p.sizeLine, static_cast<double>(velocity[i] * g.DT) * 10000.0, 13, 6);
    }
  }
  ListVolumes(g, ncells, w);
  Displace(p, cells, g, !WalksEnd(cells, g, w));
}

// Moves one column (amounts as MovePairs holds them). Within a settling step
// the shares are kept as a plan from the second column on that moves with the
// same velocities as the one before (`again`), and applied to every further
// one; a column moving alone has its shares added as they are found.
template <class Input>
void MoveAmounts(Input input, std::span<float> amounts, bool again, std::span<const int> cells, const CellGrid& g,
                 Work& w) {
  PairPlan& p = w.plan;
  StartAmounts(input, amounts, g, w);
  if (!again) {
    Mover<Input> mover{input, amounts};
    WalkShares(p, cells, g, w, mover);
  } else {
    if (!p.known) {
      p.shares.clear();
      p.sources.clear();
      Recorder rec{p};
      WalkShares(p, cells, g, w, rec);
      p.known = true;
    }
    std::size_t k = 0;
    for (const auto& s : p.sources) {
      const double C = input[At(s.row)];
      for (; k < s.end; ++k) {
        const auto& sh = p.shares[k];
        amounts[sh.target] += static_cast<float>(sh.a * C * s.Z * sh.f);
      }
    }
  }
  EndAmounts(p, amounts, g, w);
}

// The update with the bottom boundary layer of one column read from input
// (one value per row): the rows of the result, as concentrations.
template <class Input>
std::span<const float> MovePairs(Input input, std::size_t ncells, std::span<const float> velocity,
                                 std::span<const int> cells, const peluna::StridedView* store, const CellGrid& grid,
                                 peluna::SettlingState& state) {
  auto& w = state.work;
  const std::size_t nsed = grid.sedArea.size();
  auto& amounts = Sized(w.amounts, ncells + nsed);
  std::fill(amounts.begin(), amounts.begin() + static_cast<std::ptrdiff_t>(ncells + nsed), 0.0f);
  const std::span<float> bed = std::span<float>(amounts).subspan(ncells, nsed);
  PairPlan& p = w.plan;
  const std::size_t n = cells.size();
  const bool again = w.inStep && p.cells == cells.data() && p.ncellsListed == n && p.ncells == ncells &&
                     SameBits(velocity.first(n), p.velocity);
  if (!again) Prepare(p, velocity, cells, ncells, grid, w);
  if (!p.sizeLine.empty()) zlt::Out() << p.sizeLine << '\n';
  if (store) {
    for (int x : cells) {
      const std::size_t s = At(grid.BOT2SED[At(x)]);
      bed[s] = (*store)[s];
    }
  }
  if (p.mapFailed) {
    MapAbort(cells, std::span<const int>(p.ks).first(n), std::span<const int>(p.kb).first(n),
             std::span<const float>(p.bot).first(n), true);
  }
  MoveAmounts(input, std::span<float>(amounts).first(ncells + nsed), again, cells, grid, w);
  FinishStore(bed, cells, store, grid);
  return std::span<const float>(amounts).first(ncells);
}

}  // namespace

void UpdatePositions(std::span<float> result, std::span<const float> velocity, std::span<const float> input,
                     std::span<const int> cells, const peluna::StridedView* store, const CellGrid& grid,
                     peluna::SettlingState& state) {
  std::fill(result.begin(), result.end(), 0.0f);
  switch (grid.DriverID) {
    case kTOVRAL:
      break;
    case kNAVRO:
      UPDATEPOSITIONS_NAVRO(velocity, input, cells, result, store, grid, state);
      return;
    case kPONTA:
    case kSOVARK:
      UPDATEPOSITIONS_PONTA(velocity, input, cells, result, store, grid, state);
      return;
    default:
      return;
  }
  if (grid.bbl) {
    const auto moved = MovePairs(input, result.size(), velocity, cells, store, grid, state);
    std::copy(moved.begin(), moved.end(), result.begin());
    return;
  }
  const std::size_t n = cells.size();
  auto& w = state.work;
  Sized(w.dist, n);
  Sized(w.top, n);
  Sized(w.bot, n);
  Sized(w.ks, n);
  Sized(w.kb, n);
  auto& work = Sized(w.sedWork, grid.sedArea.size());
  std::fill(work.begin(), work.end(), 0.0f);
  for (std::size_t i = 0; i < n; ++i) w.dist[i] = StepDistance(velocity[i], grid.DT);
  if (store) {
    for (int x : cells) {
      const std::size_t p = At(grid.BOT2SED[At(x)]);
      work[p] = (*store)[p];
    }
  }
  RemapColumn(result, input, cells, grid, w);
  FinishStore(work, cells, store, grid);
}

void MoveStateColumn(peluna::StridedView column, std::span<const float> velocity, std::span<const int> cells,
                     const peluna::StridedView* store, const CellGrid& grid, peluna::SettlingState& state,
                     std::span<const float> input, bool add) {
  const std::size_t ncells = grid.DZ.size();
  auto& w = state.work;
  std::span<const float> moved;
  if (grid.DriverID == kTOVRAL && grid.bbl) {
    moved = input.empty() ? MovePairs(column, ncells, velocity, cells, store, grid, state)
                          : MovePairs(input, ncells, velocity, cells, store, grid, state);
  } else {
    if (input.empty()) {
      auto& values = Sized(w.colC0, ncells);
      for (std::size_t x = 0; x < ncells; ++x) values[x] = column[x];
      input = std::span<const float>(values).first(ncells);
    }
    auto& out = Sized(w.moved, ncells);
    UpdatePositions(std::span<float>(out).first(ncells), velocity, input, cells, store, grid, state);
    moved = std::span<const float>(out).first(ncells);
  }
  for (std::size_t x = 0; x < ncells; ++x) {
    float& a = column[x];
    a = add ? a + moved[x] : moved[x];
  }
}

}  // namespace peluna_settling
