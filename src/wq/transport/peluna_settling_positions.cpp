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
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Without a store what reached the lake bed under the listed cells is lost.
void LossReport(std::span<const int> cells, const CellGrid& g, const std::vector<double>& work) {
  std::string text = " ****  WARNING(UpdatePositions)  ****\n   no sediment component set for settling, mass loss:\n"
                     "  grams of mass loss = ";
  for (int x : cells) ffmt::AppendListReal(text, static_cast<float>(work[At(g.BOT2SED[At(x)])]));
  zlt::Out() << text << '\n';
}

// d = velocity x DT as a REAL, truncated toward zero to a whole 0.1 mm.
struct Remap {
  const CellGrid& g;
  std::span<float> result;
  std::vector<double>& work;  // per sediment point
  double total = 0.0;        // what the current source has given away

  float Z(int x) const { return g.DZ[At(x)]; }
  float h(int x) const { return g.LZ[At(x)]; }
  // The area a slab sweeps through cell x (its plan area), and the cell's
  // volume.
  float A(int x) const { return g.SlabArea(At(x)); }
  double V(int x) const { return static_cast<double>(g.area[At(x)]) * Z(x); }
  float S(int x) const { return g.sedArea[At(g.BOT2SED[At(x)])]; }

  // Puts the amount m into cell x; a cell that holds no water takes nothing
  // and the amount stays with its source.
  void Add(int x, double m) {
    const double volume = V(x);
    if (!(volume > 0.0)) return;
    result[At(x)] = static_cast<float>((result[At(x)] * volume + m) / volume);
    total += m;
  }
  void Deposit(int x, double m) {
    work[At(g.BOT2SED[At(x)])] += m;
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
    const float top = g.LZ[At(j)];
    const float bottom = top + g.DZ[At(j)];
    M = std::max(M, bottom);
    // The slab: at the layer's bottom when it sinks, at its top otherwise.
    const float Z = g.SlabThickness(At(j));
    const float zt = d[i] < 0.0f ? bottom - Z : top;
    const float zb = d[i] < 0.0f ? bottom : top + Z;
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
    const double sourceVolume = r.V(j);
    // A cell that holds no water holds no mass to move.
    if (!(sourceVolume > 0.0)) continue;
    const double C = input[At(j)];
    const int k = ks[i];
    const int l = kb[i];
    const double ti = t[i];
    const double bi = b[i];
    const double Zj = g.SlabThickness(At(j));
    r.total = 0.0;
    auto depositAbove = [&](int from) {
      for (int x = from - 1; x >= j; --x) r.Deposit(x, r.S(x) * C * Zj);
    };
    if (d[i] < 0.0f) {
      if (k == l && ti > M) {
        r.Deposit(k, r.S(k) * C * Zj);
        depositAbove(k);
      } else if (k == l && ti < M && M < bi) {
        // The part of the slab below the bed lands on it, the rest stays.
        r.Deposit(k, (bi - M) * r.A(k) * C);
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

bool HoldsWater(const CellGrid& g, std::size_t x) { return static_cast<double>(g.area[x]) * g.DZ[x] > 0.0; }

using Work = peluna::SettlingState::Work;
using Run = Work::Run;

// The runs of consecutive cells that hold water and of those that do not, in
// cell order: the cells are marked in one pass without a branch, and the
// runs read from the marks.
void ListVolumes(const CellGrid& g, std::size_t ncells, Work& w) {
  w.wetRuns.clear();
  w.dryRuns.clear();
  unsigned char* marks = Sized(w.cellMarks, ncells).data();
  // Taken once: a mark, a byte, could be any of the grid's members.
  const float* area = g.area.data();
  const float* DZ = g.DZ.data();
  for (std::size_t x = 0; x < ncells; ++x) marks[x] = HoldsWaterMark(area[x], DZ[x]);
  const std::span<const unsigned char> list(marks, ncells);
  std::size_t x = 0;
  while (x < ncells) {
    const std::size_t end = MarkRunEnd(list, x);
    (marks[x] != 0 ? w.wetRuns : w.dryRuns).push_back(Run{x, end});
    x = end;
  }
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

// Whether the walk from every listed cell along KP1 (Up) or KM1 reaches the
// end of its column. Then every walk finds a cell, whatever depth it looks
// for: a walk that ends passes no cell twice and so stays within its limit
// of passes. Maps that run in a circle or off the grid are left to the walks
// themselves. Cells whose walks are known to end are marked in `ends`; a walk
// that meets one ends too.
template <bool Up>
bool WalksEnd(std::span<const int> cells, const CellGrid& g, std::vector<unsigned char>& ends) {
  const std::size_t ncells = g.DZ.size();
  ends.assign(ncells, 0);
  const std::span<const int> next = Up ? g.KP1 : g.KM1;
  auto inGrid = [&](int x) { return x >= 0 && At(x) < ncells; };
  auto last = [&](int x) { return next[At(x)] == x || (Up && g.IsSurfaceCell(x)); };
  // From the end of the column inward, so that most walks meet a marked cell
  // after one pass.
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const int x = cells[Up ? k : cells.size() - 1 - k];
    if (!inGrid(x)) return false;
    int y = next[At(x)];
    if (y == x || (inGrid(y) && ends[At(y)] != 0) || (Up && g.IsSurfaceCell(x))) {
      ends[At(x)] = 1;
      continue;
    }
    y = x;
    std::size_t passes = 0;
    while (ends[At(y)] == 0 && !last(y)) {
      y = next[At(y)];
      if (!inGrid(y) || ++passes >= ncells) return false;
    }
    for (int z = x; z != y; z = next[At(z)]) ends[At(z)] = 1;
    ends[At(y)] = 1;
  }
  return true;
}

// What the remap needs of the grid and the cell list besides the values:
// found once per settling step while `keepViscosities` is on (the grid and
// the list do not change within a step), else once per call; the walks in a
// direction are checked when a slab first moves that way. The walks down
// read nothing but the list and the cells below (KM1), which mostly stay as
// they were from one step to the next: their answer is kept while both do.
void Prepare(const CellGrid& g, std::span<const int> cells, std::size_t ncells, bool up, bool down, Work& w) {
  const bool known = w.keepViscosities && w.volumesKnown && w.listedCells.data() == cells.data() &&
                     w.listedCells.size() == cells.size();
  if (!known) {
    ListVolumes(g, ncells, w);
    w.walksUp = -1;
    // A map of the size of the grid was kept, and still is the map.
    const bool kept = !w.walkedKM1.empty() && g.KM1.size() == g.DZ.size() &&
                      std::ranges::equal(w.walkedKM1, g.KM1) && std::ranges::equal(w.walkedCells, cells);
    if (!kept) w.walksDown = -1;
    w.listedCells = cells;
    w.volumesKnown = w.keepViscosities;
    // Shares laid on another grid or list, or in another step, do not hold;
    // nor do the plans of the slabs.
    w.sharesKept = false;
    w.sinkPlansKnown = false;
  }
  if (up && w.walksUp < 0) w.walksUp = WalksEnd<true>(cells, g, w.cellMarks) ? 1 : 0;
  if (down && w.walksDown < 0) {
    w.walksDown = WalksEnd<false>(cells, g, w.cellMarks) ? 1 : 0;
    w.walkedCells.assign(cells.begin(), cells.end());
    w.walkedKM1.clear();
    if (g.KM1.size() == g.DZ.size()) w.walkedKM1.assign(g.KM1.begin(), g.KM1.end());
  }
}

// The cells of the displaced tops and bottoms, for the map check alone: the
// remap itself reads only the displaced depths.
void FindPairCells(std::span<const float> velocity, std::span<const int> cells, const CellGrid& g, Work& w) {
  const std::size_t n = cells.size();
  auto& d = w.dist;
  auto& t = w.top;
  auto& b = w.bot;
  auto& ks = w.ks;
  auto& kb = w.kb;
  for (std::size_t i = 0; i < n; ++i) {
    d[i] = StepDistance(velocity[i], g.DT);
    const int j = cells[i];
    const float zt = g.LZ[At(j)];
    const float zb = zt + g.DZ[At(j)];
    ks[i] = kb[i] = kNoCell;
    if (d[i] > 0.0f) {
      if (g.IsSurfaceCell(j)) {
        ks[i] = kb[i] = j;
        t[i] = b[i] = 0.0f;
        continue;
      }
      t[i] = std::max(zt - d[i], 0.0f);
      b[i] = std::max(zb - d[i], 0.0f);
      ks[i] = WalkTo(j, t[i], true, g);
      kb[i] = WalkTo(j, b[i], true, g);
    } else if (d[i] < 0.0f) {
      t[i] = zt - d[i];
      b[i] = zb - d[i];
      if (g.KM1[At(j)] == j) {
        ks[i] = kb[i] = j;
      } else {
        ks[i] = WalkTo(j, t[i], false, g);
        kb[i] = WalkTo(j, b[i], false, g);
      }
    } else {
      t[i] = zt;
      b[i] = zb;
      ks[i] = kb[i] = j;
    }
  }
  CheckMaps(cells, w, true);
}

// One layer pair m as the remap reads it: the top of the pair, its thickness
// (the larger of its two cells), its bottom, and the areas of its mean and
// boundary-layer cells.
struct PairRow {
  float top, p, bot;
  double aMean, aBBL;
};

[[gnu::always_inline]] inline PairRow Row(const CellGrid& g, int m, int zn) {
  const Pairs P{g, zn};
  return PairRow{P.top(m), P.p(m), P.bot(m), static_cast<double>(g.SlabArea(At(m))),
                 static_cast<double>(g.SlabArea(At(m + zn)))};
}

// Fraction of the slab thickness Z between ti and bi that lies in pair r;
// lastPair tells whether the slab ends in it. The pair rows and shares are
// worked out for every slab of every walk: kept inline in the walks.
[[gnu::always_inline]] inline double Fraction(const PairRow& r, bool sinking, double ti, double bi, double Z,
                                              bool& lastPair) {
  if (!sinking) {
    lastPair = ti > r.top;
    if (bi > r.bot) return lastPair ? (r.bot - ti) / Z : r.p / Z;
    return lastPair ? 1.0 : (bi - r.top) / Z;
  }
  lastPair = bi < r.bot;
  if (ti < r.top) return lastPair ? (bi - r.top) / Z : r.p / Z;
  return lastPair ? 1.0 : (r.bot - ti) / Z;
}

// The shares of plan area R that a sinking slab lays into pair row r: its
// mean cell's and its boundary-layer cell's, for a source in the mean list
// or in the boundary-layer list.
[[gnu::always_inline]] inline void SinkingShares(bool meanSource, const PairRow& r, double R, double& aM, double& aB) {
  if (meanSource) {
    aM = std::min(R, r.aMean);
    // Floored at 0: a plan area smaller than the mean cell's leaves nothing
    // for the boundary-layer cell, never a debit.
    aB = std::max(std::min(R - r.aMean, r.aBBL), 0.0);
  } else {
    aM = std::min(std::max(R - r.aBBL, 0.0), r.aMean);
    aB = std::min(R, r.aBBL);
  }
}

// The settled amounts of the step go straight into the store (or, without
// one, into the loss report's work) at the point under the cell they land
// on, listed or not: what a slab lays on the bed of a dry boundary-layer
// cell stays on that bed (the bed walk hands it on as the rings change),
// where dropping it lost the matter that fast-sinking slabs carry past the
// mean cell's ring.
struct Bed {
  const CellGrid& g;
  peluna::SedView target;
  double S(int x) const { return static_cast<double>(g.sedArea[At(g.BOT2SED[At(x)])]); }
  void Add(int x, double amount) const { target[At(g.BOT2SED[At(x)])] += amount; }
};

// What a slab lays where, as amounts of the slab's concentration C times a
// factor of its thickness Z and the share's own factors, worked out as the
// kept shares work them out (KeepShares), so that a column laid from them
// holds every bit of its own walk: the amounts go into the cells of
// `result` and the bed at once.
struct Lay {
  std::span<float> result;
  const Bed& bed;
  double C = 0.0, Z = 0.0;
  // The slab's concentration, of source cell j.
  template <class Values>
  void Take(const Values& input, int j) {
    C = input[At(j)];
  }
  // C x (a x Z x f) into cell x.
  void Cell(int x, double a, double f) const { result[At(x)] += static_cast<float>(C * (a * Z * f)); }
  // C x (a x Z) on the bed under cell x.
  void OnBed(int x, double a) const { bed.Add(x, C * (a * Z)); }
  // Of C x a x Z, the part b on the bed under cell x and the part f into it.
  void Split(int x, double a, double b, double f) const {
    bed.Add(x, C * (a * Z * b));
    result[At(x)] += static_cast<float>(C * (a * Z * f));
  }
  // The source cell j of plan area A gives up C x (A x Z).
  void Source(int j, double A) const { result[At(j)] -= static_cast<float>(C * (A * Z)); }
  // As Cell, Split's bed part and Source with the products a x Z, the
  // store point and A x Z taken from a plan.
  void CellZ(int x, double aZ, double f) const { result[At(x)] += static_cast<float>(C * (aZ * f)); }
  void OnBedAt(int p, double a) const { bed.target[At(p)] += C * (a * Z); }
  void SourceZ(int j, double AZ) const { result[At(j)] -= static_cast<float>(C * AZ); }
};

// K columns of one table, each from its first value, and the distance
// between the table's rows: a cell's row is found once for all of them.
template <class T, std::size_t K>
struct ColumnsOf {
  std::array<T*, K> first;
  std::size_t stride;
};

// The lanes of the amounts of K columns moved together: the amounts of a
// cell lie side by side, K of them padded to a whole group of four, so that
// what a share lays into the K columns is one pass over neighbouring values.
constexpr std::size_t LanesFor(std::size_t K) { return K <= 4 ? 4 : 8; }

// r[k] += (float)(C[k] x factor) for four lanes (Sign -1: -=): each lane
// with the products, roundings and sums of the one-lane code, two doubles
// and four floats a turn where the processor has the vector registers.
template <int Sign>
[[gnu::always_inline]] inline void AddFour(float* r, const double* C, double factor) {
#if defined(__SSE2__)
  const __m128d f = _mm_set1_pd(factor);
  const __m128 lo = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(C), f));
  const __m128 hi = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(C + 2), f));
  const __m128 v = _mm_movelh_ps(lo, hi);
  const __m128 old = _mm_loadu_ps(r);
  _mm_storeu_ps(r, Sign > 0 ? _mm_add_ps(old, v) : _mm_sub_ps(old, v));
#else
  for (std::size_t k = 0; k < 4; ++k) {
    const auto v = static_cast<float>(C[k] * factor);
    r[k] = Sign > 0 ? r[k] + v : r[k] - v;
  }
#endif
}

// As Lay, for K columns at once, each with its amounts and its store: what
// a slab of the same velocity lays is worked out once and laid for every
// column with the column's own concentration, in the order Lay lays it, so
// that each column holds the bits of its own walk. The amounts lie in
// lanes; a padding lane takes a concentration of 0 and is never read. The
// stores lie apart.
template <std::size_t K>
struct LayTogether {
  static constexpr std::size_t W = LanesFor(K);
  const CellGrid& g;
  float* lanes;  // the amount of column k in cell x at lanes[x * W + k]
  ColumnsOf<double, K> target;
  std::array<double, W> C{};
  double Z = 0.0;
  // The slab's concentrations, of source cell j in each column.
  void Take(const ColumnsOf<const float, K>& input, int j) {
    const std::size_t row = At(j) * input.stride;
    for (std::size_t k = 0; k < K; ++k) C[k] = input.first[k][row];
  }
  void Add(int x, double factor) {
    float* const r = lanes + At(x) * W;
    for (std::size_t k = 0; k < W; k += 4) AddFour<1>(r + k, C.data() + k, factor);
  }
  void Sub(int x, double factor) {
    float* const r = lanes + At(x) * W;
    for (std::size_t k = 0; k < W; k += 4) AddFour<-1>(r + k, C.data() + k, factor);
  }
  void AddAt(int p, double factor) {
    const std::size_t row = At(p) * target.stride;
    for (std::size_t k = 0; k < K; ++k) target.first[k][row] += C[k] * factor;
  }
  void Cell(int x, double a, double f) { Add(x, a * Z * f); }
  void OnBed(int x, double a) { AddAt(g.BOT2SED[At(x)], a * Z); }
  void Split(int x, double a, double b, double f) {
    AddAt(g.BOT2SED[At(x)], a * Z * b);
    Add(x, a * Z * f);
  }
  void Source(int j, double A) { Sub(j, A * Z); }
  void CellZ(int x, double aZ, double f) { Add(x, aZ * f); }
  void OnBedAt(int p, double a) { AddAt(p, a * Z); }
  void SourceZ(int j, double AZ) { Sub(j, AZ); }
};

using Share = Work::Share;

// Lays nothing: writes down each share with its factors, the source's own
// in the slab's record, so that the shares can be laid for this column and
// the next ones moved with the same velocities. A record that would outgrow
// its limits is given up. A share with a factor 0 (of a boundary-layer cell
// or ring without plan area, which on most grids is half of them) adds a
// zero to its cell or store for every finite concentration and is left out;
// `dropped` tells that the record lacks some, so that a slab of a
// concentration that is not finite is laid by the full walk.
struct KeepShares {
  const Bed& bed;
  Share* cells;
  Share* beds;
  std::size_t cellLimit, bedLimit;
  std::size_t cellCount = 0, bedCount = 0;
  bool whole = true;
  bool dropped = false;
  double C = 0.0, Z = 0.0;
  template <class Values>
  void Take(const Values& input, int j) {
    C = input[At(j)];
  }
  // Writes down share k at index i of a record of `limit` shares.
  void Keep(Share* record, std::size_t& count, std::size_t limit, int i, double k) {
    if (k == 0.0) {
      dropped = true;
    } else if (count < limit) {
      record[count++] = Share{i, k};
    } else {
      whole = false;
    }
  }
  void KeepCell(int x, double a, double f) { Keep(cells, cellCount, cellLimit, x, a * Z * f); }
  // A share on the bed under cell x.
  void KeepBed(int x, double a, double f) { Keep(beds, bedCount, bedLimit, bed.g.BOT2SED[At(x)], a * Z * f); }
  void Cell(int x, double a, double f) { KeepCell(x, a, f); }
  void OnBed(int x, double a) { KeepBed(x, a, 1.0); }
  // A cell share of factor aZ x f, a x Z taken from a plan.
  void CellZ(int x, double aZ, double f) { Keep(cells, cellCount, cellLimit, x, aZ * f); }
  // A bed share at store point p (a x Z x 1 is a x Z).
  void OnBedAt(int p, double a) { Keep(beds, bedCount, bedLimit, p, a * Z); }
  void SourceZ(int, double) {}
  void Split(int x, double a, double b, double f) {
    KeepBed(x, a, b);
    KeepCell(x, a, f);
  }
  void Source(int, double) {}
};

// Moves the slab of listed cell j, displaced by di (not 0), pair by pair;
// returns whether it laid anything.
template <class Values, class Layer>
bool MoveSlab(const Values& input, int j, float di, const CellGrid& g, const Bed& bed, Layer& lay) {
  const int zn = g.zn;
  const bool sinking = di < 0.0f;
  // The slab: at the layer's bottom when it sinks, at its top otherwise.
  const float slab = g.SlabThickness(At(j));
  const float zt = sinking ? g.LZ[At(j)] + g.DZ[At(j)] - slab : g.LZ[At(j)];
  const float zb = sinking ? g.LZ[At(j)] + g.DZ[At(j)] : zt + slab;
  // A slab displaced upward from the surface cell stays where it is.
  if (!sinking && g.IsSurfaceCell(j)) return false;
  const double ti = sinking ? zt - di : std::max(zt - di, 0.0f);
  const double bi = sinking ? zb - di : std::max(zb - di, 0.0f);
  const bool meanSource = j < zn;
  const int m0 = meanSource ? j : j - zn;
  const double Z = slab;
  // A cell that holds no water holds no mass to move.
  if (!(g.DZ[At(j)] > 0.0f) || !(Z > 0.0)) return false;
  lay.Take(input, j);
  lay.Z = Z;
  const double Aj = g.SlabArea(At(j));
  double F = 0.0;
  if (!sinking) {
    const double Aring = meanSource ? 0.0 : static_cast<double>(g.SlabArea(At(j - zn)));
    auto shares = [&](const PairRow& r, double& aM, double& aB) {
      if (meanSource) {
        aM = std::min(r.aMean, Aj);
        aB = std::max(Aj - r.aMean, 0.0);
      } else {
        // What enters the mean cell is the part of the ring that lies over
        // that cell, and never more than the source's own area.
        aM = std::min(std::max(r.aMean - Aring, 0.0), Aj);
        aB = std::max(Aring + Aj - r.aMean, 0.0);
      }
    };
    int m = m0;
    bool ended = false;
    // The walk ends at the surface layer; a column whose surface cell still
    // names a dry cell above it ends there too.
    for (; g.KP1[At(m)] != m && !g.IsSurfaceCell(m); --m) {
      const PairRow r = Row(g, m, zn);
      if (bi > r.top) {
        bool lastPair = false;
        const double f = Fraction(r, false, ti, bi, Z, lastPair);
        double aM = 0.0, aB = 0.0;
        shares(r, aM, aB);
        F += f;
        lay.Cell(m, aM, f);
        lay.Cell(m + zn, aB, f);
        if (lastPair) {
          ended = true;
          break;
        }
      }
    }
    if (!ended) {
      const PairRow r = Row(g, m, zn);
      const double rest = r.bot < bi ? 1.0 - F : 1.0;
      double aM = 0.0, aB = 0.0;
      shares(r, aM, aB);
      lay.Cell(m, aM, rest);
      lay.Cell(m + zn, aB, rest);
    }
  } else {
    double R = Aj;
    // The part of the plan area that does not fit into pair m lands on the
    // lake bed of the layer above; factor (1 - F) while the slab reaches in.
    auto bedAbove = [&](int m, const PairRow& r, double factor) {
      const int bm = m + zn;
      if (!meanSource) {
        const double s1 = std::min(R, bed.S(bm - 1));
        lay.OnBed(bm - 1, factor * s1);
        R -= s1;
        const double s2 = std::min(R, bed.S(m - 1));
        lay.OnBed(m - 1, factor * s2);
        R -= s2;
      } else {
        const double x1 = std::max(R - r.aMean - r.aBBL - bed.S(m - 1), 0.0);
        lay.OnBed(bm - 1, factor * x1);
        const double x2 = std::max(R - x1 - r.aMean - r.aBBL, 0.0);
        lay.OnBed(m - 1, factor * x2);
        R -= x1 + x2;
      }
    };
    int m = m0;
    bool ended = false;
    for (; g.KM1[At(m)] != m; ++m) {
      const int bm = m + zn;
      // The walk starts at the source's own pair and goes down row by row.
      const bool ownPair = m == m0;
      const PairRow r = Row(g, m, zn);
      if (ti < r.bot) {
        if (!ownPair) bedAbove(m, r, 1.0 - F);
        bool lastPair = false;
        const double f = Fraction(r, true, ti, bi, Z, lastPair);
        F += f;
        double aM = 0.0, aB = 0.0;
        SinkingShares(meanSource, r, R, aM, aB);
        lay.Cell(m, aM, f);
        lay.Cell(bm, aB, f);
        if (lastPair) {
          ended = true;
          break;
        }
      } else if (!meanSource && !ownPair) {
        bedAbove(m, r, 1.0);
      }
    }
    if (!ended) {
      const int bm = m + zn;
      const PairRow r = Row(g, m, zn);
      if (m != m0) bedAbove(m, r, 1.0 - F);
      double gFrac = 0.0;
      if (ti < r.bot) {
        bool lastPair = false;
        gFrac = Fraction(r, true, ti, bi, Z, lastPair);
      }
      const double G = F + gFrac;
      const int first = meanSource ? m : bm;
      const int second = meanSource ? bm : m;
      lay.Split(first, std::min(R, bed.S(first)), 1.0 - G, gFrac);
      lay.Split(second, std::min(std::max(R - bed.S(first), 0.0), bed.S(second)), 1.0 - G, gFrac);
    }
  }
  lay.Source(j, Aj);
  return true;
}

// The slab of listed cell j displaced downward by di where it leaves its
// own pair and ends in the next one, as most slabs of a step do: the two
// rows of MoveSlab's walk laid without the walk, with the same products in
// the same order. Returns false, nothing laid, where the slab lies
// otherwise or holds no water; MoveSlab then walks it. Made for sources in
// the mean list and in the boundary-layer list apart, as their shares are
// worked out apart.
template <bool MeanSource, class Values, class Layer>
bool SinkIntoNextPairInto(const Values& input, int j, float di, const CellGrid& g, const Bed& bed, Layer& to) {
  const int zn = g.zn;
  const int m0 = MeanSource ? j : j - zn;
  const int m1 = m0 + 1;
  // The sinking slab, as MoveSlab lays it.
  const float slab = g.SlabThickness(At(j));
  const double Z = slab;
  if (!(g.DZ[At(j)] > 0.0f) || !(Z > 0.0) || g.KM1[At(m0)] == m0) return false;
  const float zt = g.LZ[At(j)] + g.DZ[At(j)] - slab;
  const float zb = g.LZ[At(j)] + g.DZ[At(j)];
  const double ti = zt - di;
  const double bi = zb - di;
  const PairRow r0 = Row(g, m0, zn);
  if (!(ti < r0.bot) || bi < r0.bot || g.KM1[At(m1)] == m1) return false;
  const PairRow r1 = Row(g, m1, zn);
  if (!(ti < r1.bot) || !(bi < r1.bot)) return false;
  to.Take(input, j);
  to.Z = Z;
  const double Aj = g.SlabArea(At(j));
  double R = Aj;
  double F = 0.0;
  bool lastPair = false;
  double aM = 0.0, aB = 0.0;
  // The own pair.
  const double f0 = Fraction(r0, true, ti, bi, Z, lastPair);
  F += f0;
  SinkingShares(MeanSource, r0, R, aM, aB);
  to.Cell(m0, aM, f0);
  to.Cell(m0 + zn, aB, f0);
  // The pair below, after what does not fit into it lands on the bed of
  // the own layer.
  const double factor = 1.0 - F;
  if constexpr (MeanSource) {
    const double x1 = std::max(R - r1.aMean - r1.aBBL - bed.S(m0), 0.0);
    to.OnBed(m1 + zn - 1, factor * x1);
    const double x2 = std::max(R - x1 - r1.aMean - r1.aBBL, 0.0);
    to.OnBed(m0, factor * x2);
    R -= x1 + x2;
  } else {
    const double s1 = std::min(R, bed.S(m1 + zn - 1));
    to.OnBed(m1 + zn - 1, factor * s1);
    R -= s1;
    const double s2 = std::min(R, bed.S(m0));
    to.OnBed(m0, factor * s2);
    R -= s2;
  }
  const double f1 = Fraction(r1, true, ti, bi, Z, lastPair);
  SinkingShares(MeanSource, r1, R, aM, aB);
  to.Cell(m1, aM, f1);
  to.Cell(m1 + zn, aB, f1);
  to.Source(j, Aj);
  return true;
}

using SinkPlan = Work::SinkPlan;

// What SinkIntoNextPairInto works out of the grid alone for the slab of
// listed cell j, in its order of operations; not planned where it returns
// false whatever the velocity, or where the next pair would lie outside the
// grid.
template <bool MeanSource>
SinkPlan PlanSink(int j, const CellGrid& g) {
  SinkPlan s{};
  s.planned = false;
  const int zn = g.zn;
  const int m0 = MeanSource ? j : j - zn;
  const int m1 = m0 + 1;
  const float slab = g.SlabThickness(At(j));
  const double Z = slab;
  if (!(g.DZ[At(j)] > 0.0f) || !(Z > 0.0) || g.KM1[At(m0)] == m0) return s;
  if (m0 < 0 || m1 >= zn || At(m1 + zn) >= g.DZ.size() || g.KM1[At(m1)] == m1) return s;
  const Bed bed{g, peluna::SedView()};
  s.m0 = m0;
  s.zt = g.LZ[At(j)] + g.DZ[At(j)] - slab;
  s.zb = g.LZ[At(j)] + g.DZ[At(j)];
  const PairRow r0 = Row(g, m0, zn);
  const PairRow r1 = Row(g, m1, zn);
  s.top0 = r0.top;
  s.bot0 = r0.bot;
  s.top1 = r1.top;
  s.bot1 = r1.bot;
  s.Z = Z;
  s.fill0 = r0.p / Z;
  const double Aj = g.SlabArea(At(j));
  double R = Aj;
  double aM = 0.0, aB = 0.0;
  SinkingShares(MeanSource, r0, R, aM, aB);
  s.aZ0Mean = aM * Z;
  s.aZ0BBL = aB * Z;
  if constexpr (MeanSource) {
    const double x1 = std::max(R - r1.aMean - r1.aBBL - bed.S(m0), 0.0);
    const double x2 = std::max(R - x1 - r1.aMean - r1.aBBL, 0.0);
    s.bed1 = x1;
    s.bed2 = x2;
    R -= x1 + x2;
  } else {
    const double s1 = std::min(R, bed.S(m1 + zn - 1));
    R -= s1;
    const double s2 = std::min(R, bed.S(m0));
    R -= s2;
    s.bed1 = s1;
    s.bed2 = s2;
  }
  SinkingShares(MeanSource, r1, R, aM, aB);
  s.aZ1Mean = aM * Z;
  s.aZ1BBL = aB * Z;
  s.p1 = g.BOT2SED[At(m1 + zn - 1)];
  s.p2 = g.BOT2SED[At(m0)];
  s.AZ = Aj * Z;
  s.planned = true;
  return s;
}

// The plans of the listed cells' slabs, made once while the grid and the
// list stay as Prepare found them.
const SinkPlan* SinkPlans(std::span<const int> cells, const CellGrid& g, Work& w) {
  if (!w.sinkPlansKnown) {
    SinkPlan* plans = Sized(w.sinkPlans, cells.size()).data();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const int j = cells[i];
      plans[i] = j < g.zn ? PlanSink<true>(j, g) : PlanSink<false>(j, g);
    }
    w.sinkPlansKnown = true;
  }
  return w.sinkPlans.data();
}

// SinkIntoNextPairInto for a planned slab: the shares of the velocity's
// distance di, with the same products in the same order. Returns false,
// nothing laid, where the slab does not end in the next pair.
template <class Values, class Layer>
bool SinkPlanned(const SinkPlan& s, const Values& input, int j, float di, int zn, Layer& to) {
  const double ti = s.zt - di;
  const double bi = s.zb - di;
  if (!(ti < s.bot0) || bi < s.bot0 || !(ti < s.bot1) || !(bi < s.bot1)) return false;
  to.Take(input, j);
  to.Z = s.Z;
  const int m0 = s.m0;
  double F = 0.0;
  const double f0 = ti < s.top0 ? s.fill0 : (s.bot0 - ti) / s.Z;
  F += f0;
  to.CellZ(m0, s.aZ0Mean, f0);
  to.CellZ(m0 + zn, s.aZ0BBL, f0);
  const double factor = 1.0 - F;
  to.OnBedAt(s.p1, factor * s.bed1);
  to.OnBedAt(s.p2, factor * s.bed2);
  const double f1 = ti < s.top1 ? (bi - s.top1) / s.Z : 1.0;
  to.CellZ(m0 + 1, s.aZ1Mean, f1);
  to.CellZ(m0 + 1 + zn, s.aZ1BBL, f1);
  to.SourceZ(j, s.AZ);
  return true;
}

// A slab displaced downward by di that ends in the next pair, by its plan
// where it has one, else by SinkIntoNextPairInto.
template <class Values, class Layer>
bool SinkFast(const SinkPlan& s, const Values& input, int j, float di, const CellGrid& g, const Bed& bed,
              Layer& to) {
  if (s.planned) return SinkPlanned(s, input, j, di, g.zn, to);
  return j < g.zn ? SinkIntoNextPairInto<true>(input, j, di, g, bed, to)
                  : SinkIntoNextPairInto<false>(input, j, di, g, bed, to);
}


// Whether a concentration is finite, from its bits: the exponent field plus
// one exponent step overflows into the sign bit only where the field is all
// ones (an infinity or not a number). OR-ed over many values, the sign bit
// tells whether any is not finite, without a branch per value.
inline std::uint32_t NotFiniteBit(float c) {
  return (std::bit_cast<std::uint32_t>(c) & 0x7f800000u) + 0x00800000u;
}
constexpr std::uint32_t kNotFinite = 0x80000000u;

// Whether the kept shares lay for a column what the walk lays: always when
// none were left out, else where every slab's concentration is finite (a
// left-out share would add a zero, which only a slab's own concentration
// that is not finite turns into something else). Read from the slabs'
// sources alone.
template <class Values>
bool KeptLayable(const Values& input, const Work& w) {
  if (!w.sharesDropped) return true;
  std::uint32_t bits = 0;
  for (const Work::SlabShares& slab : w.slabShares) bits |= NotFiniteBit(input[At(slab.cell)]);
  return (bits & kNotFinite) == 0;
}

// Lays the kept shares of every slab again, for the concentrations of
// `input`, in the order the walk laid them.
template <class Values>
void LayKept(std::span<float> result, const Values& input, const Bed& bed, const Work& w) {
  const Share* cellShares = w.cellShares.data();
  const Share* bedShares = w.bedShares.data();
  const peluna::SedView target = bed.target;
  std::size_t c = 0, b = 0;
  for (const Work::SlabShares& slab : w.slabShares) {
    const double C = input[At(slab.cell)];
    for (; c < slab.cellEnd; ++c) {
      const Share& s = cellShares[c];
      result[At(s.at)] += static_cast<float>(C * s.k);
    }
    result[At(slab.cell)] -= static_cast<float>(C * slab.AZ);
    for (; b < slab.bedEnd; ++b) {
      const Share& s = bedShares[b];
      target[At(s.at)] += C * s.k;
    }
  }
}

// The remap works on amounts (concentration x volume) over the whole grid of
// `result` and turns them back into concentrations at the end, into `out`;
// the input is read before that, so that `out` may be the input itself.
// The most shares and slabs a record keeps (under 200 KB).
constexpr std::size_t kMaxCellShares = 4096;
constexpr std::size_t kMaxBedShares = 2048;
constexpr std::size_t kMaxSlabs = 1024;

// The step distances of the slabs of the velocities, in w.dist.
std::span<const float> Distances(std::span<const float> velocity, const CellGrid& g, Work& w) {
  const std::size_t n = velocity.size();
  const std::span<float> dist = std::span<float>(Sized(w.dist, n)).first(n);
  if (!StepDistances(velocity, g.DT, dist)) {
    for (std::size_t i = 0; i < n; ++i) dist[i] = StepDistance(velocity[i], g.DT);
  }
  return dist;
}

// Whether the kept shares hold for a remap of `ncells` cells with these
// velocities: laid in this settling step on this grid and list (Prepare
// drops them with its runs) with velocities of the same bits.
bool SharesHold(std::span<const float> velocity, std::span<const int> cells, std::size_t ncells, const CellGrid& g,
                const Work& w) {
  return w.sharesKept && w.sharedGrid == &g && w.sharedCells == cells.data() && w.sharedCellCount == ncells &&
         w.sharedVelocity.size() == velocity.size() &&
         std::memcmp(w.sharedVelocity.data(), velocity.data(), velocity.size() * sizeof(float)) == 0;
}

// Writes down the shares the slabs of the column of `input` lay, without
// laying them, and keeps them for the columns moved with these velocities
// on this grid and list; returns false, keeping none, when the record would
// outgrow its limits.
template <class Values>
bool KeepWalk(std::span<const float> velocity, const Values& input, std::span<const int> cells, std::size_t ncells,
              const CellGrid& g, const Bed& bed, Work& w) {
  const std::size_t n = cells.size();
  w.slabShares.clear();
  KeepShares keeper{bed, Sized(w.cellShares, kMaxCellShares).data(), Sized(w.bedShares, kMaxBedShares).data(),
                    kMaxCellShares, kMaxBedShares};
  const std::span<const float> dist = Distances(velocity.first(n), g, w);
  const SinkPlan* plans = SinkPlans(cells, g, w);
  for (std::size_t i = 0; i < n; ++i) {
    if (dist[i] == 0.0f) continue;
    // Most slabs sink into the next pair: their shares are written down
    // without the walk, as MoveSlab writes them.
    const int j = cells[i];
    const bool fast = dist[i] < 0.0f && SinkFast(plans[i], input, j, dist[i], g, bed, keeper);
    if (!fast && !MoveSlab(input, j, dist[i], g, bed, keeper)) continue;
    if (w.slabShares.size() < kMaxSlabs) {
      w.slabShares.push_back(
          Work::SlabShares{cells[i], keeper.cellCount, keeper.bedCount, g.SlabArea(At(cells[i])) * keeper.Z});
    } else {
      keeper.whole = false;
    }
  }
  w.sharesKept = keeper.whole;
  w.sharesDropped = keeper.dropped;
  if (keeper.whole) {
    w.sharedVelocity.assign(velocity.begin(), velocity.end());
    w.sharedCells = cells.data();
    w.sharedGrid = &g;
    w.sharedCellCount = ncells;
  }
  return keeper.whole;
}

// Walks every slab that a velocity displaces and lays what it moves: a
// sinking slab by its cell's plan where the plan holds, any other slab
// position by position.
template <class Input, class Layer>
void WalkSlabs(std::span<const float> velocity, const Input& input, std::span<const int> cells, const CellGrid& g,
               const Bed& bed, Layer& lay, Work& w) {
  const std::size_t n = cells.size();
  const std::span<const float> dist = Distances(velocity.first(n), g, w);
  const SinkPlan* plans = SinkPlans(cells, g, w);
  for (std::size_t i = 0; i < n; ++i) {
    if (dist[i] == 0.0f) continue;
    const int j = cells[i];
    const bool laid = dist[i] < 0.0f && SinkFast(plans[i], input, j, dist[i], g, bed, lay);
    if (!laid) MoveSlab(input, j, dist[i], g, bed, lay);
  }
}

// Moves every slab that a velocity displaces; with `keep` the shares they
// lay are kept for the next column moved with the same velocities.
template <class Values>
void MoveSlabs(std::span<float> result, std::span<const float> velocity, const Values& input,
               std::span<const int> cells, const CellGrid& g, const Bed& bed, bool keep, Work& w) {
  if (keep && KeepWalk(velocity, input, cells, result.size(), g, bed, w) && KeptLayable(input, w)) {
    // This column takes the shares as the next ones will.
    LayKept(result, input, bed, w);
    return;
  }
  Lay lay{result, bed};
  WalkSlabs(velocity, input, cells, g, bed, lay, w);
}

// Which way the slabs move (a distance of at least 0.1 mm), and whether any
// moves implausibly far, without the distances themselves.
struct Directions {
  bool up = false, down = false, sizeIssue = false;
};

Directions FindDirections(std::span<const float> velocity, std::size_t n, const CellGrid& g) {
  unsigned sizeIssue = 0, up = 0, down = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float raw = velocity[i] * g.DT;
    const float tenths = raw * 10000.0f;
    sizeIssue |= std::abs(raw) > 1000.0f ? 1u : 0u;
    up |= tenths >= 1.0f ? 1u : 0u;
    down |= tenths <= -1.0f ? 1u : 0u;
  }
  return Directions{up != 0, down != 0, sizeIssue != 0};
}

// The amounts (concentration x volume) of the input in every cell of the
// grid.
template <class Values>
void Amounts(std::span<float> result, const Values& input, const CellGrid& g) {
  const float* area = g.area.data();
  const float* DZ = g.DZ.data();
  float* amounts = result.data();
  const std::size_t n = result.size();
  // Unrolled: the input is a column of the state table, read with a stride,
  // which the processor does not take several values at a time.
#pragma GCC unroll 4
  for (std::size_t x = 0; x < n; ++x) amounts[x] = input[x] * area[x] * DZ[x];
}

// Sets the values of a run of cells of a column to 0: eight a turn from one
// place and the distance between the column's rows, so that a turn takes
// one step along the column.
inline void ClearRun(std::span<float> out, const Run& run) {
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(run.begin), out.begin() + static_cast<std::ptrdiff_t>(run.end),
            0.0f);
}
inline void ClearRun(const peluna::StridedView& out, const Run& run) {
  // A column of fewer than two rows, or shorter than the run, is cleared
  // value by value (and a run beyond it reported as such).
  if (out.size() < 2 || run.end > out.size()) {
    for (std::size_t x = run.begin; x < run.end; ++x) out[x] = 0.0f;
    return;
  }
  float* const first = &out[0];
  const std::ptrdiff_t stride = &out[1] - first;
  std::ptrdiff_t at = static_cast<std::ptrdiff_t>(run.begin) * stride;
  std::size_t left = run.end - run.begin;
  for (; left >= 8; left -= 8, at += 8 * stride) {
    float* const p = first + at;
    p[0] = 0.0f;
    p[stride] = 0.0f;
    p[2 * stride] = 0.0f;
    p[3 * stride] = 0.0f;
    p[4 * stride] = 0.0f;
    p[5 * stride] = 0.0f;
    p[6 * stride] = 0.0f;
    p[7 * stride] = 0.0f;
  }
  for (; left > 0; --left, at += stride) first[at] = 0.0f;
}

// Whether any amount of a run is other than +0 or -0 (a number or not):
// the bits of the amounts ORed together, without the sign, in a pass that
// the processor takes several values at a time. A cell without water mostly
// holds no amount.
inline bool HoldsAmount(std::span<const float> result, const Run& run) {
  std::uint32_t bits = 0;
  for (std::size_t x = run.begin; x < run.end; ++x) bits |= std::bit_cast<std::uint32_t>(result[x]);
  return (bits & 0x7fffffffu) != 0;
}

// The amounts of a run of cells without water handed on: each to the
// other cell of its pair, or to the lake bed under it when neither holds
// water, so that no mass is lost.
template <class Amounts>
[[gnu::always_inline]] inline void HandOnDry(Amounts result, std::size_t ncells, const Bed& bed, const CellGrid& g,
                                             const Run& run) {
  const auto zn = static_cast<std::size_t>(g.zn);
  for (std::size_t x = run.begin; x < run.end; ++x) {
    if (result[x] == 0.0f) continue;
    const std::size_t partner = x < zn ? x + zn : x - zn;
    if (partner < ncells && HoldsWater(g, partner)) {
      result[partner] += result[x];
    } else {
      bed.Add(static_cast<int>(x), result[x]);
    }
  }
}

// Back to concentrations, into `out`, from the amounts in `result`. An
// amount that reached a cell holding no water goes to the other cell of its
// pair, or to the lake bed under it when neither holds water, so that no
// mass is lost.
template <class Out>
void Concentrations(std::span<float> result, Out out, const Bed& bed, const CellGrid& g, const Work& w) {
  const std::size_t ncells = result.size();
  for (const Run& run : w.dryRuns) {
    if (HoldsAmount(result, run)) HandOnDry(result, ncells, bed, g, run);
    ClearRun(out, run);
  }
  for (const Run& run : w.wetRuns) {
    for (std::size_t x = run.begin; x < run.end; ++x) out[x] = static_cast<float>(result[x] / g.area[x] / g.DZ[x]);
  }
}

// As Concentrations for K columns whose amounts lie in lanes (LanesFor),
// each with its store: the columns, their amounts and their stores lie
// apart, so that the columns may take their turns cell by cell. A run
// without water is tested for amounts in all lanes at once.
template <std::size_t K>
void ConcentrationsInLanes(float* lanes, const peluna::StridedView* out, const peluna::SedView* targets,
                           const CellGrid& g, const Work& w, std::size_t ncells) {
  constexpr std::size_t W = LanesFor(K);
  const std::span<const float> all(lanes, ncells * W);
  for (const Run& run : w.dryRuns) {
    if (HoldsAmount(all, Run{run.begin * W, run.end * W})) {
      for (std::size_t k = 0; k < K; ++k) {
        HandOnDry(peluna::StridedView(lanes + k, W, ncells), ncells, Bed{g, targets[k]}, g, run);
      }
    }
    for (std::size_t k = 0; k < K; ++k) ClearRun(out[k], run);
  }
  const float* area = g.area.data();
  const float* DZ = g.DZ.data();
  for (const Run& run : w.wetRuns) {
    for (std::size_t x = run.begin; x < run.end; ++x) {
      const float* const r = lanes + x * W;
      for (std::size_t k = 0; k < K; ++k) out[k][x] = static_cast<float>(r[k] / area[x] / DZ[x]);
    }
  }
}

template <class Values, class Out>
void RemapPairs(std::span<float> result, Out out, std::span<const float> velocity, const Values& input,
                std::span<const int> cells, const peluna::SedView* store, const CellGrid& g, Work& w,
                bool keep = false) {
  const std::size_t n = cells.size();
  const std::size_t ncells = result.size();
  const Directions d = FindDirections(velocity, n, g);
  if (d.sizeIssue) {
    std::string line = " ### UpdatePositions:  Size issue:  dist * 1e4 = ";
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0 && i % 5 == 0) line += '\n';
      line += "  ";
      ffmt::AppendES(line, static_cast<double>(velocity[i] * g.DT) * 10000.0, 13, 6);
    }
    zlt::Out() << line << '\n';
  }
  Prepare(g, cells, ncells, d.up, d.down, w);
  // Only a walk that does not end can leave a slab without its cells.
  if ((d.up && w.walksUp == 0) || (d.down && w.walksDown == 0)) {
    for (auto* v : {&w.dist, &w.top, &w.bot}) Sized(*v, n);
    Sized(w.ks, n);
    Sized(w.kb, n);
    FindPairCells(velocity, cells, g, w);
  }
  if (!store) {
    auto& loss = Sized(w.sedWork, g.sedArea.size());
    std::fill(loss.begin(), loss.end(), 0.0f);
  }
  const Bed bed{g, store ? *store : peluna::SedView(w.sedWork.data(), 1, w.sedWork.size())};

  Amounts(result, input, g);
  if (d.up || d.down) {
    if (SharesHold(velocity.first(n), cells, ncells, g, w) && KeptLayable(input, w)) {
      LayKept(result, input, bed, w);
    } else {
      MoveSlabs(result, velocity.first(n), input, cells, g, bed, keep, w);
    }
  }
  Concentrations(result, out, bed, g, w);
  if (!store) LossReport(cells, g, w.sedWork);
}

// Moves every slab that a velocity displaces in K columns at once, each
// column as MoveSlabs moves it by itself: the walk of a slab is taken once
// and what it lays is laid for every column, into the columns' lanes.
template <std::size_t K>
void MoveSlabsTogether(float* lanes, const float* const* inputs, std::size_t inputStride, double* const* targets,
                       std::size_t targetStride, std::span<const float> velocity, std::span<const int> cells,
                       const CellGrid& g, Work& w) {
  ColumnsOf<const float, K> input{{}, inputStride};
  LayTogether<K> lay{g, lanes, {{}, targetStride}};
  for (std::size_t k = 0; k < K; ++k) {
    input.first[k] = inputs[k];
    lay.target.first[k] = targets[k];
  }
  // The walk reads the grid alone of the bed.
  const Bed bed{g, peluna::SedView()};
  WalkSlabs(velocity, input, cells, g, bed, lay, w);
}

// Lays the kept shares of every slab for K (at most four) columns in one
// pass, the shares of each column in the order LayKept lays them: four
// lanes of W from `lanes` on, those past K taking a concentration of 0.
// The columns' stores lie apart, so that what one column takes never meets
// what another does. The slabs' concentrations come gathered, `stride` a
// slab, the first of these K columns at `slabC`.
template <std::size_t K, std::size_t W>
void LayKeptTogether(float* lanes, const double* slabC, std::size_t stride, const peluna::SedView* target,
                     const Work& w) {
  static_assert(K <= 4 && W % 4 == 0);
  const Share* cellShares = w.cellShares.data();
  const Share* bedShares = w.bedShares.data();
  std::array<peluna::SedView, K> t;
  for (std::size_t k = 0; k < K; ++k) t[k] = target[k];
  std::size_t c = 0, b = 0;
  for (const Work::SlabShares& slab : w.slabShares) {
    std::array<double, 4> C{};
    for (std::size_t k = 0; k < K; ++k) C[k] = slabC[k];
    slabC += stride;
    for (; c < slab.cellEnd; ++c) {
      const Share& s = cellShares[c];
      AddFour<1>(lanes + At(s.at) * W, C.data(), s.k);
    }
    AddFour<-1>(lanes + At(slab.cell) * W, C.data(), slab.AZ);
    for (; b < slab.bedEnd; ++b) {
      const Share& s = bedShares[b];
      for (std::size_t k = 0; k < K; ++k) t[k][At(s.at)] += C[k] * s.k;
    }
  }
}

// The kept shares laid for `count` columns, four at a time.
template <std::size_t W>
void LayKeptInLanes(float* lanes, std::size_t count, const double* C, const peluna::SedView* targets,
                    const Work& w) {
  for (std::size_t k = 0; k < count;) {
    const std::size_t rest = count - k;
    if (rest >= 4) {
      LayKeptTogether<4, W>(lanes + k, C + k, count, targets + k, w);
      k += 4;
    } else if (rest == 3) {
      LayKeptTogether<3, W>(lanes + k, C + k, count, targets + k, w);
      k += 3;
    } else if (rest == 2) {
      LayKeptTogether<2, W>(lanes + k, C + k, count, targets + k, w);
      k += 2;
    } else {
      LayKeptTogether<1, W>(lanes + k, C + k, count, targets + k, w);
      k += 1;
    }
  }
}

// The amounts (concentration x volume) of K columns of a table, each from
// its first value, in every cell of the grid, into their lanes (padding
// lanes 0): as Amounts works them out for each column.
template <std::size_t K>
void AmountsInLanes(float* lanes, const float* const* inputs, std::size_t stride, const CellGrid& g,
                    std::size_t ncells) {
  constexpr std::size_t W = LanesFor(K);
  const float* area = g.area.data();
  const float* DZ = g.DZ.data();
  for (std::size_t x = 0; x < ncells; ++x) {
    float* const r = lanes + x * W;
    const std::size_t row = x * stride;
    for (std::size_t k = 0; k < K; ++k) r[k] = inputs[k][row] * area[x] * DZ[x];
    for (std::size_t k = K; k < W; ++k) r[k] = 0.0f;
  }
}

// The concentrations of the kept slabs' sources in `count` columns, slab by
// slab, each slab's columns side by side; false where the kept shares may
// not be laid for some column (KeptLayable).
bool GatherSlabConcentrations(const peluna::StridedView* inputs, std::size_t count, Work& w) {
  const std::size_t slabs = w.slabShares.size();
  double* C = Sized(w.slabC, slabs * count).data();
  std::uint32_t bits = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const peluna::StridedView& input = inputs[k];
    double* to = C + k;
    for (const Work::SlabShares& slab : w.slabShares) {
      const float value = input[At(slab.cell)];
      bits |= NotFiniteBit(value);
      *to = value;
      to += count;
    }
  }
  return !w.sharesDropped || (bits & kNotFinite) == 0;
}

}  // namespace

bool UpdatePositionsStill(peluna::StridedView column, std::span<const float> velocity, std::span<const int> cells,
                          const CellGrid& g, peluna::SettlingState& state) {
  if (g.DriverID != kTOVRAL || !g.bbl) return false;
  const std::size_t n = cells.size();
  // The test of the remap for a distance of at least 0.1 mm either way; a
  // list that moves mostly does so from its first cell on, and the rest is
  // tested as a whole.
  auto moves = [&](std::size_t i) {
    const float tenths = velocity[i] * g.DT * 10000.0f;
    return (tenths >= 1.0f ? 1u : 0u) | (tenths <= -1.0f ? 1u : 0u);
  };
  if (n > 0 && moves(0) != 0) return false;
  unsigned moved = 0;
  for (std::size_t i = 1; i < n; ++i) moved |= moves(i);
  if (moved != 0) return false;
  // The cells of the grid; rows of the column past them are left alone.
  const std::size_t ncells = g.DZ.size();
  if (column.size() < ncells) return false;
  Work& w = state.work;
  Prepare(g, cells, ncells, false, false, w);
  // Amounts in cells without water would go to their partners or the bed;
  // there mostly are none, and the runs are tested as a whole.
  unsigned held = 0;
  for (const Run& run : w.dryRuns) {
    for (std::size_t x = run.begin; x < run.end; ++x) held |= column[x] * g.area[x] * g.DZ[x] != 0.0f ? 1u : 0u;
  }
  if (held != 0) return false;
  for (const Run& run : w.wetRuns) {
    for (std::size_t x = run.begin; x < run.end; ++x) {
      const float amount = column[x] * g.area[x] * g.DZ[x];
      column[x] = static_cast<float>(amount / g.area[x] / g.DZ[x]);
    }
  }
  for (const Run& run : w.dryRuns) ClearRun(column, run);
  return true;
}

bool UpdatePositionsInPlace(peluna::StridedView column, std::span<const float> velocity, std::span<const int> cells,
                            const peluna::SedView* store, const CellGrid& g, peluna::SettlingState& state,
                            bool again) {
  if (g.DriverID != kTOVRAL || !g.bbl) return false;
  const std::size_t ncells = g.DZ.size();
  if (column.size() < ncells) return false;
  Work& w = state.work;
  auto& amounts = Sized(w.moved, ncells);
  RemapPairs(std::span<float>(amounts).first(ncells), column, velocity, column, cells, store, g, w, again);
  return true;
}

bool UpdatePositionsTogether(peluna::StateTable& table, std::span<const int> columns, peluna::SedTable& stores,
                             std::span<const int> storeColumns, std::span<const float> velocity,
                             std::span<const int> cells, const CellGrid& g, peluna::SettlingState& state) {
  const std::size_t count = columns.size();
  if (g.DriverID != kTOVRAL || !g.bbl || count < 2 || count > kMaxTogether || storeColumns.size() != count ||
      static_cast<const void*>(&table) == static_cast<const void*>(&stores)) {
    return false;
  }
  // Columns of one table and of another, each named once, lie apart.
  for (std::size_t a = 0; a < count; ++a) {
    for (std::size_t b = a + 1; b < count; ++b) {
      if (columns[a] == columns[b] || storeColumns[a] == storeColumns[b]) return false;
    }
  }
  const std::size_t ncells = g.DZ.size();
  if (static_cast<std::size_t>(std::max(table.rows(), 0)) < ncells) return false;
  const std::size_t n = cells.size();
  // A column that no slab leaves may be still; a report of a distance or a
  // stop on a map is made once per column.
  const Directions d = FindDirections(velocity, n, g);
  if (d.sizeIssue || !(d.up || d.down)) return false;
  Work& w = state.work;
  Prepare(g, cells, ncells, d.up, d.down, w);
  if ((d.up && w.walksUp == 0) || (d.down && w.walksDown == 0)) return false;

  std::array<peluna::StridedView, kMaxTogether> inputs;
  std::array<peluna::SedView, kMaxTogether> targets;
  // Each column from its first row, in one table, and its store in another.
  std::array<const float*, kMaxTogether> firstValues{};
  std::array<double*, kMaxTogether> firstStored{};
  for (std::size_t k = 0; k < count; ++k) {
    inputs[k] = table.Column(columns[k]);
    targets[k] = stores.Column(storeColumns[k]);
    firstValues[k] = table.data() + (columns[k] - table.firstCol());
    firstStored[k] = stores.data() + (storeColumns[k] - stores.firstCol());
  }
  const auto inStride = static_cast<std::size_t>(table.cols());
  const auto sedStride = static_cast<std::size_t>(stores.cols());
  const std::size_t W = LanesFor(count);
  float* const lanes = Sized(w.togetherAmounts, W * ncells).data();
  const float* const* in = firstValues.data();
  switch (count) {
    case 2: AmountsInLanes<2>(lanes, in, inStride, g, ncells); break;
    case 3: AmountsInLanes<3>(lanes, in, inStride, g, ncells); break;
    case 4: AmountsInLanes<4>(lanes, in, inStride, g, ncells); break;
    case 5: AmountsInLanes<5>(lanes, in, inStride, g, ncells); break;
    case 6: AmountsInLanes<6>(lanes, in, inStride, g, ncells); break;
    case 7: AmountsInLanes<7>(lanes, in, inStride, g, ncells); break;
    default: AmountsInLanes<kMaxTogether>(lanes, in, inStride, g, ncells); break;
  }
  const auto v = velocity.first(n);
  if (SharesHold(v, cells, ncells, g, w) && GatherSlabConcentrations(inputs.data(), count, w)) {
    // Shares kept by an earlier move with these velocities.
    if (W == 4) {
      LayKeptInLanes<4>(lanes, count, w.slabC.data(), targets.data(), w);
    } else {
      LayKeptInLanes<8>(lanes, count, w.slabC.data(), targets.data(), w);
    }
  } else {
    // One walk for all the columns.
    double* const* t = firstStored.data();
    switch (count) {
      case 2: MoveSlabsTogether<2>(lanes, in, inStride, t, sedStride, v, cells, g, w); break;
      case 3: MoveSlabsTogether<3>(lanes, in, inStride, t, sedStride, v, cells, g, w); break;
      case 4: MoveSlabsTogether<4>(lanes, in, inStride, t, sedStride, v, cells, g, w); break;
      case 5: MoveSlabsTogether<5>(lanes, in, inStride, t, sedStride, v, cells, g, w); break;
      case 6: MoveSlabsTogether<6>(lanes, in, inStride, t, sedStride, v, cells, g, w); break;
      case 7: MoveSlabsTogether<7>(lanes, in, inStride, t, sedStride, v, cells, g, w); break;
      default: MoveSlabsTogether<kMaxTogether>(lanes, in, inStride, t, sedStride, v, cells, g, w); break;
    }
  }
  const peluna::StridedView* out = inputs.data();
  const peluna::SedView* sed = targets.data();
  switch (count) {
    case 2: ConcentrationsInLanes<2>(lanes, out, sed, g, w, ncells); break;
    case 3: ConcentrationsInLanes<3>(lanes, out, sed, g, w, ncells); break;
    case 4: ConcentrationsInLanes<4>(lanes, out, sed, g, w, ncells); break;
    case 5: ConcentrationsInLanes<5>(lanes, out, sed, g, w, ncells); break;
    case 6: ConcentrationsInLanes<6>(lanes, out, sed, g, w, ncells); break;
    case 7: ConcentrationsInLanes<7>(lanes, out, sed, g, w, ncells); break;
    default: ConcentrationsInLanes<kMaxTogether>(lanes, out, sed, g, w, ncells); break;
  }
  return true;
}

void UpdatePositions(std::span<float> result, std::span<const float> velocity, std::span<const float> input,
                     std::span<const int> cells, const peluna::SedView* store, const CellGrid& grid,
                     peluna::SettlingState& state) {
  if (grid.DriverID == kTOVRAL && grid.bbl) {
    // The remap writes every cell of the result.
    RemapPairs(result, result, velocity, input, cells, store, grid, state.work);
    return;
  }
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
  if (store) {
    for (int x : cells) {
      const std::size_t p = At(grid.BOT2SED[At(x)]);
      (*store)[p] = work[p];
    }
  } else {
    LossReport(cells, grid, work);
  }
}

}  // namespace peluna_settling
