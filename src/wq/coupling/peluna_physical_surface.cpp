// Surface map of the lake model's grid: which cells hold water, where each
// column's surface and bottom cells are, how deep every cell's top face lies
// and how high above the deepest face, and, with the bottom boundary layer,
// which of the two lists' cells lie above and below each cell. Also the
// placing of the time-series point and its following from step to step,
// and of the three-dimensional forcing regions on the new depths.
//
// The lake fills each list from its last row upwards; rows above the water
// have thickness 0. With the bottom boundary layer list 0 holds the internal
// layers and list 1 the boundary-layer partners of the same levels, and a
// row is above the water only when it is dry in both lists.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <emmintrin.h>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/saturatingint.hpp"
#include "common/stop.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/coupling/peluna_physical_drivers.hpp"
#include "wq/coupling/peluna_physical_forcing.hpp"
#include "wq/coupling/peluna_physical_internal.hpp"

namespace peluna_physical {

namespace {

using peluna::kNoCell;
using detail::At;
using detail::DebugListLine;

// The cells of row k in the first list, the last list and list i, read
// straight from the position map (the plane j = 0).
struct Rows {
  const int* fsm;
  std::size_t stride, last;
  explicit Rows(const peluna::Grid& g)
      : fsm(g.FSM.data()), stride(At(g.yn) * At(g.xn)), last(At(g.xn - 1)) {}
  int First(int k) const { return fsm[At(k) * stride]; }
  int Last(int k) const { return fsm[At(k) * stride + last]; }
  int Cell(int i, int k) const { return fsm[At(k) * stride + At(i)]; }
};

bool Wet(const peluna::Grid& g, int c) { return g.DWQ.DZ[At(c)] > 0.0f; }

// p when it holds water, else r.
int WetFirst(const peluna::Grid& g, int p, int r) { return Wet(g, p) ? p : r; }

float MaxDepth(const peluna::Grid& g) {
  float deepest = -std::numeric_limits<float>::max();
  for (float lz : g.DWQ.LZ) deepest = std::max(deepest, lz);
  return deepest;
}

// Depth (m) of the lower face of cell q: the top face of the cell below it,
// or its own bottom at the bottom of a column.
float LowerFace(const peluna::Grid& g, int q) {
  const int below = g.KM1[At(q)];
  if (below == q || below == kNoCell) return g.DWQ.LZ[At(q)] + g.DWQ.DZ[At(q)];
  return g.DWQ.LZ[At(below)];
}

// The first row k from `from` down whose cell in list i holds the depth.
int RowHoldingDepth(const peluna::Grid& g, int i, int from, float depth) {
  for (int k = from; k < g.zn; ++k) {
    const int q = g.Fsm(i, 0, k);
    if (g.DWQ.LZ[At(q)] <= depth && depth < LowerFace(g, q)) return k;
  }
  return kNoCell;
}

// The lowest row dry in both the first and the last list, kNoCell when every
// row holds water: the rows below it are the water of every list.
// Also whether the rows below it hold cells k and zn + k in the two lists
// (the grid mapping's list-by-list numbering): two lists so numbered are
// read four rows at a time, each list's thicknesses lying together.
struct DryRow {
  int row;
  bool belowByList;
};
DryRow LowestDryRow(const peluna::Grid& g) {
  const Rows r(g);
  const int zn = g.zn;
  const float* const DZ = g.DWQ.DZ.data();
  bool byList = g.xn == 2 && r.stride == 2;
  int k = zn - 1;
  if (byList) {
    const __m128 zero = _mm_setzero_ps();
    for (; k >= 3; k -= 4) {
      // Rows k - 3 .. k: their cells in the map, first and last list in turn.
      const int lo = k - 3;
      const __m128i cells0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.fsm + At(lo) * 2));
      const __m128i cells1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.fsm + At(lo) * 2 + 4));
      const __m128i want0 = _mm_setr_epi32(lo, zn + lo, lo + 1, zn + lo + 1);
      const __m128i want1 = _mm_setr_epi32(lo + 2, zn + lo + 2, lo + 3, zn + lo + 3);
      const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(cells0, want0), _mm_cmpeq_epi32(cells1, want1));
      if (_mm_movemask_epi8(same) != 0xFFFF) {
        byList = false;
        break;
      }
      const __m128 wet = _mm_or_ps(_mm_cmpgt_ps(_mm_loadu_ps(DZ + lo), zero), _mm_cmpgt_ps(_mm_loadu_ps(DZ + zn + lo), zero));
      const int wetRows = _mm_movemask_ps(wet);
      if (wetRows == 0xF) continue;
      for (int j = 3; j >= 0; --j) {
        if ((wetRows & (1 << j)) == 0) return {lo + j, true};
      }
    }
  }
  for (; k >= 0; --k) {
    const int first = r.First(k), last = r.Last(k);
    if (!Wet(g, first) && !Wet(g, last)) return {k, byList};
    byList = byList && first == k && last == zn + k;
  }
  return {kNoCell, byList};
}

// Bottom and surface rows of the column map: the rows below the lowest dry
// row are bottom cells of their lists, the row just below it the surface row
// of every list; a column without such a row has no surface. Returns the
// first list's surface row as the map records it (the largest surface cell
// among the first zn points), kNoCell when there is none.
// Those rows depend on the lowest dry row alone: a map for the row the
// last map was made for finds them made already, and a map for another row
// changes only the bottom cells of the rows between the two and the
// surface row (each cell is in one list and one row only).
int MapSurfaceAndBottom(peluna::Grid& g, int dry) {
  const Rows r(g);
  int* const map = g.colMap.data();
  const auto rows = At(g.mapRows()), bottomRow = At(g.BottomRow()), surfaceRow = At(g.SurfaceRow());
  const bool surfaced = dry != kNoCell && dry < g.zn - 1;
  const int made = g.mapDryRow;
  if (made != dry) {
    if (made != peluna::Grid::kMapRowsUnknown) {
      if (made != kNoCell && made < g.zn - 1) {
        for (int i = 0; i < g.xn; ++i) map[At(r.Cell(i, made + 1)) * rows + surfaceRow] = kNoCell;
      }
      // Rows the water has reached become bottom cells; rows it has left, none.
      const bool risen = dry < made;
      for (int i = 0; i < g.xn; ++i) {
        for (int k = std::min(made, dry) + 1; k <= std::max(made, dry); ++k) {
          const int c = r.Cell(i, k);
          map[At(c) * rows + bottomRow] = risen ? c : kNoCell;
        }
      }
    } else {
      for (int p = 0; p < g.bgrids; ++p) {
        map[At(p) * rows + bottomRow] = kNoCell;
        map[At(p) * rows + surfaceRow] = kNoCell;
      }
      for (int i = 0; i < g.xn; ++i) {
        for (int k = g.zn - 1; k > dry; --k) {
          const int c = r.Cell(i, k);
          map[At(c) * rows + bottomRow] = c;
        }
      }
    }
    if (surfaced) {
      for (int i = 0; i < g.xn; ++i) {
        const int surface = r.Cell(i, dry + 1);
        map[At(surface) * rows + surfaceRow] = surface;
      }
    }
    g.mapDryRow = dry;
    ++g.mapEdition;
  }
  int firstListSurface = kNoCell;
  if (surfaced) {
    for (int i = 0; i < g.xn; ++i) {
      const int surface = r.Cell(i, dry + 1);
      if (surface < g.zn) firstListSurface = std::max(firstListSurface, surface);
    }
    g.ts.ts2D = g.ColMap(g.SurfaceRow(), r.First(dry + 1));
  }
  return firstListSurface;
}

// The layers' plan areas, which say how the two lists' layers nest: the
// cells' own areas when the driver hands over no others.
const std::vector<float>& PlanAreas(const peluna::Grid& g) {
  const auto& d = g.DWQ;
  return d.PLANAREA.size() == d.AREA.size() ? d.PLANAREA : d.AREA;
}

// With the bottom boundary layer, the cell below and above each wet cell of
// the two lists, chosen by how the layer areas nest; the lowest dry row and
// the rows above it keep kNoCell.
void MapVerticalNeighbours(peluna::Grid& g, int dry) {
  const Rows r(g);
  const auto& A = PlanAreas(g);
  auto area = [&](int c) { return A[At(c)]; };
  std::fill(g.KM1.begin(), g.KM1.end(), kNoCell);
  std::fill(g.KP1.begin(), g.KP1.end(), kNoCell);
  const int bottom = g.zn - 1;
  // The row below the lowest dry row (row 0 when none is dry) has no water above.
  const int top = dry + 1;

  // The internal list.
  for (int k = bottom; k > dry; --k) {
    const int q = r.First(k);
    const float half = 0.5f * area(q);
    if (k == bottom) {
      g.KM1[At(q)] = q;
    } else if (half > area(r.First(k + 1)) && area(r.First(k + 1)) < area(r.Last(k + 1))) {
      g.KM1[At(q)] = WetFirst(g, r.Last(k + 1), r.First(k + 1));
    } else {
      g.KM1[At(q)] = WetFirst(g, r.First(k + 1), r.Last(k + 1));
    }
    if (k == top) {
      g.KP1[At(q)] = Wet(g, q) ? q : r.Last(k);
    } else if (half > area(r.First(k - 1))) {
      g.KP1[At(q)] = WetFirst(g, r.Last(k - 1), r.First(k - 1));
    } else {
      g.KP1[At(q)] = WetFirst(g, r.First(k - 1), r.Last(k - 1));
    }
  }
  // The boundary-layer list.
  for (int k = bottom; k > dry; --k) {
    const int q = r.Last(k);
    const float half = 0.5f * area(q);
    if (k == bottom) {
      g.KM1[At(q)] = q;
    } else if (half < area(r.First(k + 1)) - area(r.First(k))) {
      g.KM1[At(q)] = WetFirst(g, r.First(k + 1), r.Last(k + 1));
    } else {
      g.KM1[At(q)] = WetFirst(g, r.Last(k + 1), r.First(k + 1));
    }
    if (k == top) {
      g.KP1[At(q)] = Wet(g, q) ? q : r.First(k);
    } else if (half <= area(r.First(k - 1)) - area(r.First(k))) {
      g.KP1[At(q)] = WetFirst(g, r.First(k - 1), r.Last(k - 1));
    } else {
      g.KP1[At(q)] = WetFirst(g, r.Last(k - 1), r.First(k - 1));
    }
  }
}

// Depth of every top face: the face above plus the thickness above, from the
// surface row down; the surface row and the rows above it are at 0.
void MapDepths(peluna::Grid& g, int surfaceRow) {
  auto& LZ = g.DWQ.LZ;
  const auto& DZ = g.DWQ.DZ;
  std::fill(LZ.begin(), LZ.end(), 0.0f);
  const Rows r(g);
  for (int k = surfaceRow + 1; k < g.zn; ++k) {
    for (int i = 0; i < g.xn; ++i) {
      const int q = r.Cell(i, k);
      const int above = g.KP1[At(q)];
      if (above != kNoCell) LZ[At(q)] = LZ[At(above)] + DZ[At(above)];
    }
  }
}

// MapVerticalNeighbours and MapDepths in one pass down the two lists of the
// bottom boundary layer, for a map whose depths start below the row under
// the lowest dry row (the surface row of both). Each row's neighbours are
// chosen as there, and its depths follow at once from the row above, whose
// depths are final by then; the cell numbers, areas and thicknesses of a
// row are read once and handed on to the rows on either side of it.
//
// Returns the deepest top face below the surface row in each list, as the
// cell heights seek it face by face from the surface row down (a face that
// is not larger, a NaN among them, leaves it as it is), each from -inf.
struct DeepestFaces {
  float first, last;
};

// MapNeighboursAndDepths on rows top..bottom (top < bottom) numbered list by
// list, the arrays already cleared: each list's areas and thicknesses lie
// together, so the neighbours of the rows between the top and the bottom row
// are chosen four rows at a time (the same comparisons, each a mask, the
// same differences of areas), and the depths then follow down the rows as
// the one pass makes them.
DeepestFaces NeighboursAndDepthsByList(peluna::Grid& g, int top) {
  const int zn = g.zn, bottom = zn - 1;
  const float* const Af = PlanAreas(g).data();
  const float* const Al = Af + zn;
  const float* const DZ = g.DWQ.DZ.data();
  float* const LZ = g.DWQ.LZ.data();
  int* const km1 = g.KM1.data();
  int* const kp1 = g.KP1.data();
  // The cell a neighbour takes in either list: the first list's cell of
  // row k when it holds water, else the last's, and the other way round.
  auto firstIfWet = [&](int k) { return DZ[k] > 0.0f ? k : zn + k; };
  auto lastIfWet = [&](int k) { return DZ[zn + k] > 0.0f ? zn + k : k; };
  // One row, as the one pass chooses its neighbours.
  auto down = [&](int k) {
    const float halfFirst = 0.5f * Af[k], halfLast = 0.5f * Al[k];
    km1[k] = halfFirst > Af[k + 1] && Af[k + 1] < Al[k + 1] ? lastIfWet(k + 1) : firstIfWet(k + 1);
    km1[zn + k] = halfLast < Af[k + 1] - Af[k] ? firstIfWet(k + 1) : lastIfWet(k + 1);
  };
  auto up = [&](int k) {
    const float halfFirst = 0.5f * Af[k], halfLast = 0.5f * Al[k];
    kp1[k] = halfFirst > Af[k - 1] ? lastIfWet(k - 1) : firstIfWet(k - 1);
    kp1[zn + k] = halfLast <= Af[k - 1] - Af[k] ? firstIfWet(k - 1) : lastIfWet(k - 1);
  };
  // The top row's cells look up to themselves; the bottom row's down.
  down(top);
  kp1[top] = firstIfWet(top);
  kp1[zn + top] = lastIfWet(top);
  km1[bottom] = bottom;
  km1[zn + bottom] = zn + bottom;
  up(bottom);

  int k = top + 1;
  const __m128 zero = _mm_setzero_ps(), half = _mm_set1_ps(0.5f);
  const __m128i step = _mm_setr_epi32(0, 1, 2, 3), other = _mm_set1_epi32(zn);
  auto select = [](__m128 mask, __m128i yes, __m128i no) {
    const __m128i m = _mm_castps_si128(mask);
    return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no));
  };
  for (; k + 4 <= bottom; k += 4) {
    const __m128 here = _mm_loadu_ps(Af + k), hereLast = _mm_loadu_ps(Al + k);
    const __m128 below = _mm_loadu_ps(Af + k + 1), belowLast = _mm_loadu_ps(Al + k + 1);
    const __m128 above = _mm_loadu_ps(Af + k - 1);
    const __m128 halfFirst = _mm_mul_ps(half, here), halfLast = _mm_mul_ps(half, hereLast);
    const __m128i rowBelow = _mm_add_epi32(_mm_set1_epi32(k + 1), step), rowAbove = _mm_add_epi32(_mm_set1_epi32(k - 1), step);
    const __m128i lastBelow = _mm_add_epi32(rowBelow, other), lastAbove = _mm_add_epi32(rowAbove, other);
    const __m128 firstWetBelow = _mm_cmpgt_ps(_mm_loadu_ps(DZ + k + 1), zero);
    const __m128 lastWetBelow = _mm_cmpgt_ps(_mm_loadu_ps(DZ + zn + k + 1), zero);
    const __m128 firstWetAbove = _mm_cmpgt_ps(_mm_loadu_ps(DZ + k - 1), zero);
    const __m128 lastWetAbove = _mm_cmpgt_ps(_mm_loadu_ps(DZ + zn + k - 1), zero);
    const __m128i firstIfWetBelow = select(firstWetBelow, rowBelow, lastBelow);
    const __m128i lastIfWetBelow = select(lastWetBelow, lastBelow, rowBelow);
    const __m128i firstIfWetAbove = select(firstWetAbove, rowAbove, lastAbove);
    const __m128i lastIfWetAbove = select(lastWetAbove, lastAbove, rowAbove);
    const __m128 downFirst = _mm_and_ps(_mm_cmpgt_ps(halfFirst, below), _mm_cmplt_ps(below, belowLast));
    const __m128 downLast = _mm_cmplt_ps(halfLast, _mm_sub_ps(below, here));
    const __m128 upFirst = _mm_cmpgt_ps(halfFirst, above);
    const __m128 upLast = _mm_cmple_ps(halfLast, _mm_sub_ps(above, here));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(km1 + k), select(downFirst, lastIfWetBelow, firstIfWetBelow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(km1 + zn + k), select(downLast, firstIfWetBelow, lastIfWetBelow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(kp1 + k), select(upFirst, lastIfWetAbove, firstIfWetAbove));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(kp1 + zn + k), select(upLast, firstIfWetAbove, lastIfWetAbove));
  }
  for (; k < bottom; ++k) {
    down(k);
    up(k);
  }

  // The depths from the row below the top down, each from the row above,
  // whose depths are final by then.
  DeepestFaces deepest{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (k = top + 1; k <= bottom; ++k) {
    const int upFirst = kp1[k], upLast = kp1[zn + k];
    const float firstFace = LZ[upFirst] + DZ[upFirst];
    const float lastFace = LZ[upLast] + DZ[upLast];
    LZ[k] = firstFace;
    LZ[zn + k] = lastFace;
    deepest.first = std::max(deepest.first, firstFace);
    deepest.last = std::max(deepest.last, lastFace);
  }
  return deepest;
}

DeepestFaces MapNeighboursAndDepths(peluna::Grid& g, int dry, bool belowByList) {
  const Rows r(g);
  const float* const A = PlanAreas(g).data();
  const float* const DZ = g.DWQ.DZ.data();
  float* const LZ = g.DWQ.LZ.data();
  int* const km1 = g.KM1.data();
  int* const kp1 = g.KP1.data();
  std::fill(g.KM1.begin(), g.KM1.end(), kNoCell);
  std::fill(g.KP1.begin(), g.KP1.end(), kNoCell);
  std::fill(g.DWQ.LZ.begin(), g.DWQ.LZ.end(), 0.0f);
  const int bottom = g.zn - 1, top = dry + 1;
  if (belowByList && top >= 0 && top < bottom) return NeighboursAndDepthsByList(g, top);
  // A level's cells and areas, and the cell its neighbours take in either
  // list: the first list's cell when it holds water, else the last's, and
  // the other way round (found once, as the level is read).
  struct Level {
    int first, last;
    float firstArea, lastArea;
    int firstIfWet, lastIfWet;
  };
  auto level = [&](int k) {
    const int f = r.First(k), l = r.Last(k);
    const bool firstWet = DZ[At(f)] > 0.0f, lastWet = DZ[At(l)] > 0.0f;
    return Level{f, l, A[At(f)], A[At(l)], firstWet ? f : l, lastWet ? l : f};
  };
  auto firstIfWet = [](const Level& v) { return v.firstIfWet; };
  auto lastIfWet = [](const Level& v) { return v.lastIfWet; };
  Level above{}, here = level(top);
  DeepestFaces deepest{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  // One row of the pass: whether it is the top row or the bottom row is
  // settled where the pass is laid out, not asked again on every row.
  auto row = [&]<bool kTop, bool kBottom>(int k) {
    const Level below = kBottom ? here : level(k + 1);
    const float halfFirst = 0.5f * here.firstArea, halfLast = 0.5f * here.lastArea;
    int downFirst, upFirst, downLast, upLast;
    if constexpr (kBottom) {
      downFirst = here.first;
      downLast = here.last;
    } else {
      downFirst = halfFirst > below.firstArea && below.firstArea < below.lastArea ? lastIfWet(below)
                                                                                   : firstIfWet(below);
      downLast = halfLast < below.firstArea - here.firstArea ? firstIfWet(below) : lastIfWet(below);
    }
    if constexpr (kTop) {
      upFirst = firstIfWet(here);
      upLast = lastIfWet(here);
    } else {
      upFirst = halfFirst > above.firstArea ? lastIfWet(above) : firstIfWet(above);
      upLast = halfLast <= above.firstArea - here.firstArea ? firstIfWet(above) : lastIfWet(above);
    }
    km1[At(here.first)] = downFirst;
    kp1[At(here.first)] = upFirst;
    km1[At(here.last)] = downLast;
    kp1[At(here.last)] = upLast;
    if constexpr (!kTop) {
      const float firstFace = LZ[At(upFirst)] + DZ[At(upFirst)];
      const float lastFace = LZ[At(upLast)] + DZ[At(upLast)];
      LZ[At(here.first)] = firstFace;
      LZ[At(here.last)] = lastFace;
      deepest.first = std::max(deepest.first, firstFace);
      deepest.last = std::max(deepest.last, lastFace);
    }
    above = here;
    here = below;
  };
  if (top >= bottom) {
    if (top == bottom) row.template operator()<true, true>(top);
    return deepest;
  }
  row.template operator()<true, false>(top);
  for (int k = top + 1; k < bottom; ++k) row.template operator()<false, false>(k);
  row.template operator()<false, true>(bottom);
  return deepest;
}

// Follows the time-series point to the row of the first list that holds its
// depth; a depth below the water puts it on the bottom row at the deepest
// top face, with a warning.
// Returns false after the warning.
bool FollowSeriesPoint(peluna::Model& m, int surfaceRow) {
  auto& g = m.grid;
  float& depth = m.configExtras.ts_d;
  g.ts.ks = -1;
  const int k = RowHoldingDepth(g, 0, surfaceRow, std::abs(depth));
  if (k != kNoCell) {
    if (m.run.bblMixing) g.ts.is = Wet(g, g.Fsm(0, 0, k)) ? 1 : 2;
    g.ts.ks = k + 1;
    return true;
  }
  g.ts.ks = g.zn;
  depth = MaxDepth(g);
  std::string line = " ****  WARNING  ****\n";
  ffmt::ListLine(line) << "timeseries point no longer in water column, " << "setting to layer: " << g.ts.ks
                       << "depth=" << depth;
  line += '\n';
  zlt::Out() << line;
  return false;
}

// Brings a configured position into 1 .. top, noting the change in `lines`.
void ClampIndex(int& index, int top, std::string_view what, std::string& lines) {
  if (index < 1) {
    index = 1;
    ffmt::ListLine(lines) << std::string(what) + " number < 1 so setting to 1";
  } else if (index > top) {
    index = top;
    ffmt::ListLine(lines) << std::string(what) + " number > " << top << " so setting to " << top;
  } else {
    return;
  }
  lines += '\n';
}

// Each cell's height above the deepest face: the depths and the heights are
// separate arrays, so the compiler takes them a vector at a time.
void HeightsBelow(float* __restrict height, const float* __restrict depth, std::size_t n, float deepest) {
  for (std::size_t i = 0; i < n; ++i) height[i] = deepest - depth[i];
}

// UPDATECELLHEIGHTS after the lake's depths (MapDepths): every top face
// down to the surface row is at +0, the first cell's among them, so the
// deepest face is +0 at least, and a +0 further on, like any value that is
// not larger (a NaN included), leaves it as it is: the deepest face is
// sought below the surface row only. A map of the two lists in one pass
// (`found`) found each list's deepest face from -inf: the search that starts
// from the first cell's face and goes on to the second list from where the
// first left it ends where the larger of the three ends, the earlier kept
// when they are equal (a +0 before a -0), a NaN first face kept throughout.
void LakeCellHeights(peluna::Grid& g, int surfaceRow, const DeepestFaces* found) {
  const auto& LZ = g.DWQ.LZ;
  auto& heights = g.DWQ.HEIGHT;
  const Rows r(g);
  float deepest = LZ.empty() ? -std::numeric_limits<float>::max() : LZ[0];
  if (found != nullptr && g.xn == 2) {
    deepest = std::max(std::max(deepest, found->first), found->last);
  } else {
    for (int i = 0; i < g.xn; ++i) {
      for (int k = surfaceRow + 1; k < g.zn; ++k) deepest = std::max(deepest, LZ[At(r.Cell(i, k))]);
    }
  }
  HeightsBelow(heights.data(), LZ.data(), std::min(LZ.size(), heights.size()), deepest);
}

}  // namespace

void UPDATECELLHEIGHTS(std::span<float> heights, std::span<const float> depths) {
  float deepest = -std::numeric_limits<float>::max();
  for (float d : depths) deepest = std::max(deepest, d);
  for (std::size_t i = 0; i < depths.size() && i < heights.size(); ++i) heights[i] = deepest - depths[i];
}

void UPDATESURFACEMAP(peluna::Model& m) {
  auto& g = m.grid;
  DebugListLine(m, "Start calculating the surface map");
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
  bool followed = true;
  int surfaceRowOfMap = 0;
  DeepestFaces deepest{};
  bool deepestFound = false;
  if (lake) {
    // Before the first packing the grid mapping writes the column map too.
    if (!g.packed) g.mapDryRow = peluna::Grid::kMapRowsUnknown;
    const DryRow lowest = LowestDryRow(g);
    const int dry = lowest.row;
    g.firstListSurface = MapSurfaceAndBottom(g, dry);
    const int surfaceRow = std::max(g.firstListSurface, 0);
    surfaceRowOfMap = surfaceRow;
    if (m.run.bblMixing && g.xn == 2 && surfaceRow == dry + 1 && dry + 1 < g.zn) {
      deepest = MapNeighboursAndDepths(g, dry, lowest.belowByList);
      deepestFound = true;
    } else {
      if (m.run.bblMixing) MapVerticalNeighbours(g, dry);
      MapDepths(g, surfaceRow);
    }
    DebugListLine(m, "layer depths calculated OK");
    // The forcing regions cover depths, and the layers have moved.
    peluna_initial::PlaceForcingRegions(m);
    // The first map comes before the point is placed: the configured level or
    // depth is not yet a depth, so the point is left alone.
    if (g.ts.placed) followed = FollowSeriesPoint(m, surfaceRow);
  } else {
    UpdateSurfaceMapOtherDriver(m);
    ++g.mapEdition;
  }

  if (lake) {
    LakeCellHeights(g, surfaceRowOfMap, deepestFound ? &deepest : nullptr);
  } else {
    UPDATECELLHEIGHTS(g.DWQ.HEIGHT, g.DWQ.LZ);
  }
  if (g.ts.placed) {
    const int ks = g.ts.ks - 1;  // the level's row
    if (m.debug.file != nullptr && m.debug.currentStep > 0) {
      // Top faces of the level and of the row below it (row zn being the
      // column's bottom cell); 0 where the column map names no cell.
      auto depthAt = [&](int row) {
        const int c = row < 0 || row >= g.mapRows() ? kNoCell : g.ColMap(row, g.ts.ts2D);
        return c == kNoCell ? 0.0f : g.DWQ.LZ[At(c)];
      };
      const float upper = ks == 0 ? 0.0f : depthAt(ks);
      const float lower = ks == 0 ? depthAt(0) : depthAt(ks + g.kdir);
      peluna::DebugLine(m.debug, "  z coordinate time series point = " + ffmt::I(g.ts.ks, 5));
      peluna::DebugLine(m.debug, "  Between depth levels " + ffmt::F(upper, 8, 3) + " and " + ffmt::F(lower, 8, 3));
    }
    g.ts.ts3D = g.Fsm(g.ts.is - 1, g.ts.js - 1, ks);
  }
  // The bottom cell of the series column: the first list's, or the last
  // list's when the first list's bottom row is dry.
  if (lake) g.ts.vsc = Wet(g, g.zn - 1) ? g.zn - 1 : g.zn * g.xn - 1;
  DebugListLine(m, "Surface mapped OK");
  g.mapRepeatable = lake && followed && m.debug.file == nullptr;
  g.mapFresh = false;
}

void Get_FSMts(peluna::Model& m) {
  auto& g = m.grid;
  auto& ts = g.ts;
  const int driver = m.run.DriverID;
  if (driver < peluna::kDriverNAVRO || driver > peluna::kDriverGRELD) {
    std::string line = " ****\tABORT(Get_FSMts)  ****\n";
    ffmt::ListLine(line) << "\tDriver ID# " << driver << " is not supported!";
    zlt::Out() << line << '\n';
    zlt::Stop();
  }
  if (driver != peluna::kDriverTOVRAL) {
    Get_FSMts(m, peluna::DepthField{});
    return;
  }

  std::string line;
  ClampIndex(ts.is, g.xn, "  The timeseries layerlist", line);
  ts.js = 1;
  const int list = ts.is - 1;
  ts.ts2D = g.Fsmb(list, 0);

  float& depth = m.configExtras.ts_d;
  const auto& LZ = g.DWQ.LZ;
  const auto& DZ = g.DWQ.DZ;
  if (depth > 0.0f) {
    // A level, counted from the top row.
    ts.ks = zlt::SaturatingInt(depth);
    ClampIndex(ts.ks, g.zn, "\tThe timeseries layer", line);
    const int q = g.Fsm(list, 0, ts.ks - 1);
    depth = LZ[At(q)] + 0.5f * DZ[At(q)];
  } else {
    depth = -depth;
    const float deepest = MaxDepth(g);
    if (deepest < depth) {
      depth = deepest;
      ffmt::ListLine(line) << "\tThe timeseries depth > " << depth << " so setting to " << depth;
      line += '\n';
    }
    const int k = RowHoldingDepth(g, list, 0, depth);
    if (k != kNoCell) {
      ts.ks = k + 1;
    } else {
      // Not in this list's water (the other list reaches deeper): the
      // surface, from where the next surface map places it again.
      ts.ks = 1;
      depth = 0.0f;
      line += " ****\tWARNING\t ****\n";
      ffmt::ListLine(line) << "timeseries point no longer in water column, " << "setting to layer: " << ts.ks;
      line += '\n';
    }
  }
  zlt::Out() << line;
  ts.ts3D = g.Fsm(list, ts.js - 1, ts.ks - 1);
  ts.placed = true;
}

}  // namespace peluna_physical
