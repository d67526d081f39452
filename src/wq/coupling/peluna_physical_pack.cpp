// The lake's physics in the water-quality cells, step by step: the packing of
// each slot's temperature, salinity, thickness and area with the bed area it
// rests on, and the walk that keeps the settled store on the lake bed when
// the layers' areas change.
//
// The bed ring of a slot is the part of its plan area that rests on the bed:
// its area minus the area of the slot below. With the bottom boundary layer
// the two lists share each level, and the level's ring is their summed area
// minus the summed area below.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include <emmintrin.h>
#include <immintrin.h>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_utilities_empty.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/coupling/peluna_physical_internal.hpp"
#include "common/widevectors.hpp"

namespace peluna_physical {

namespace {

using peluna::kNoCell;
using detail::At;
using peluna_utilities::AllPositiveZero;
using peluna_utilities::LeadingPositiveZeros;

// A lake array must reach every list and slot of the grid.
void RequireCovers(std::string_view routine, const peluna::Grid& g, const LakeLayerValues& v) {
  if (v.lists < g.xn || v.slots < g.zn ||
      v.values.size() < static_cast<std::size_t>(v.lists) * static_cast<std::size_t>(v.slots)) {
    zlt::Stop(std::string(routine) + ":  the lake's layer values do not cover the " + std::to_string(g.xn) +
              " x " + std::to_string(g.zn) + " cells of the grid");
  }
}

// Bed ring of every cell from the layer areas A (m2): entry k for the first
// list's cell of slot k, zn + k for the boundary-layer cell. Without the
// bottom boundary layer a ring is not clamped (a slot smaller than the one
// below has a negative ring); with it both rings are at least 0, so the
// level's split between its two cells is always by non-negative shares.
// first, when not negative, is that row as the caller found it.
// A ring depends on the areas of its own row and the row below alone: given
// the rings `kept` of other areas that are A's, bit for bit, from row `same`
// down, those rows take the kept rings.
void BedRings(const peluna::Grid& g, bool bbl, const LakeLayerValues& A, std::vector<double>& ring, int first = -1,
              const std::vector<double>* kept = nullptr, int same = -1) {
  std::fill(ring.begin(), ring.end(), 0.0);
  const int zn = g.zn, last = g.xn - 1, bottom = zn - 1;
  const bool fromKept = kept != nullptr && same >= 0 && same < zn;
  auto a = [&](int x, int k) { return static_cast<double>(A.At(x, k)); };
  // A row whose areas are all +0 has no ring (an area of 0 is not > 0),
  // whatever lies below it: the rows above the first with any area keep 0.
  if (first < 0) {
    const std::size_t lists = static_cast<std::size_t>(A.lists), upper = At(bottom) * lists;
    const std::size_t v = LeadingPositiveZeros(std::span<const float>(A.values.data(), upper));
    first = static_cast<int>(v / lists);
  }
  for (int k = first; k < (fromKept ? same : bottom); ++k) {
    if (!bbl) {
      ring[At(k)] = a(0, k) > 0.0 ? a(0, k) - a(0, k + 1) : 0.0;
      continue;
    }
    const double below = a(0, k + 1) + a(last, k + 1);
    ring[At(k)] = a(0, k) > 0.0 ? std::max(a(0, k) - below, 0.0) : 0.0;
    ring[At(zn + k)] = a(last, k) > 0.0 ? std::max(std::min(a(0, k) + a(last, k) - below, a(last, k)), 0.0) : 0.0;
  }
  if (fromKept) {
    for (const std::size_t half : {std::size_t{0}, At(zn)}) {
      if (half > 0 && !bbl) break;
      std::copy(kept->begin() + static_cast<std::ptrdiff_t>(half + At(same)),
                kept->begin() + static_cast<std::ptrdiff_t>(half + At(zn)),
                ring.begin() + static_cast<std::ptrdiff_t>(half + At(same)));
    }
    return;
  }
  ring[At(bottom)] = a(0, bottom);
  if (bbl) ring[At(zn + bottom)] = a(last, bottom);
}

// Whether the position maps still number the plane list by list (cell and
// point i * zn + k at (i, k), as the grid mapping made them): then each
// list's values lie together in the cells' arrays. Both maps are compared
// with that numbering, bit for bit, on every call; the numbering itself, a
// table of the extents alone, is made once per thread for the extents last
// asked for.
bool NumberedListByList(const peluna::Grid& g) {
  const auto lists = At(g.xn), rows = At(g.zn), values = lists * rows;
  if (g.FSM.size() < values || g.FSMb.size() < values) return false;
  thread_local std::vector<int> numbering;
  thread_local std::size_t numberedLists = 0, numberedRows = 0;
  if (numberedLists != lists || numberedRows != rows) {
    numbering.resize(values);
    for (std::size_t i = 0; i < lists; ++i) {
      for (std::size_t k = 0; k < rows; ++k) numbering[k * lists + i] = static_cast<int>(i * rows + k);
    }
    numberedLists = lists;
    numberedRows = rows;
  }
  return std::memcmp(g.FSM.data(), numbering.data(), values * sizeof(int)) == 0 &&
         std::memcmp(g.FSMb.data(), numbering.data(), values * sizeof(int)) == 0;
}

// Two lists' values (list fastest) dealt out to each list's rows, eight rows
// at a time in the wide vector instructions: the even values to the first
// list, the odd to the second; the last rows one by one.
[[gnu::target("avx2")]] void DealTwoListsWide(const float* __restrict from, float* __restrict first,
                                              float* __restrict second, std::size_t rows) {
  std::size_t k = 0;
  for (; k + 8 <= rows; k += 8) {
    const __m256 lo = _mm256_loadu_ps(from + 2 * k);
    const __m256 hi = _mm256_loadu_ps(from + 2 * k + 8);
    // Each half holds rows (0, 1, 4, 5) and (2, 3, 6, 7): their pairs put in order.
    const __m256d even = _mm256_castps_pd(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256d odd = _mm256_castps_pd(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    _mm256_storeu_ps(first + k, _mm256_castpd_ps(_mm256_permute4x64_pd(even, _MM_SHUFFLE(3, 1, 2, 0))));
    _mm256_storeu_ps(second + k, _mm256_castpd_ps(_mm256_permute4x64_pd(odd, _MM_SHUFFLE(3, 1, 2, 0))));
  }
  for (; k < rows; ++k) {
    first[k] = from[2 * k];
    second[k] = from[2 * k + 1];
  }
}

// Value (i, k) of a lake array (list fastest) into entry i * rows + k of a
// cells' array; one list or two (the bottom boundary layer) in a pass that
// the compiler turns into whole vectors.
void DealByList(const float* __restrict from, float* __restrict to, std::size_t lists, std::size_t rows) {
  if (lists == 1) {
    std::memcpy(to, from, rows * sizeof(float));
    return;
  }
  if (lists == 2 && zlt::HasWideVectors()) {
    DealTwoListsWide(from, to, to + rows, rows);
    return;
  }
  if (lists == 2) {
    // Four rows of both lists at a time: the even values to the first list,
    // the odd to the second.
    float* __restrict const first = to;
    float* __restrict const second = to + rows;
    std::size_t k = 0;
    for (; k + 4 <= rows; k += 4) {
      const __m128 lo = _mm_loadu_ps(from + 2 * k);
      const __m128 hi = _mm_loadu_ps(from + 2 * k + 4);
      _mm_storeu_ps(first + k, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
      _mm_storeu_ps(second + k, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (; k < rows; ++k) {
      first[k] = from[2 * k];
      second[k] = from[2 * k + 1];
    }
    return;
  }
  for (std::size_t i = 0; i < lists; ++i) {
    for (std::size_t k = 0; k < rows; ++k) to[i * rows + k] = from[k * lists + i];
  }
}

// The packing cell by cell, through the grid's position maps.
void PackByPosition(peluna::Grid& g, const LakeLayerValues& temps, const LakeLayerValues& sals,
                    const LakeLayerValues& thicks, const LakeLayerValues& areas, std::span<const float> winds) {
  auto& d = g.DWQ;
  auto& h = g.HYS;
  for (auto* field : {&d.DZ, &h.TEMP, &h.SAL, &d.AREA}) std::fill(field->begin(), field->end(), 0.0f);
  for (int x = 0; x < g.xn; ++x) {
    for (int k = 0; k < g.zn; ++k) {
      const auto n = At(g.Fsm(x, 0, k));
      h.TEMP[n] = temps.At(x, k);
      h.SAL[n] = sals.At(x, k);
      d.DZ[n] = thicks.At(x, k);
      d.AREA[n] = areas.At(x, k);
    }
    if (g.yn > 1) {
      zlt::Out() << " **** ABORT(Pack_TOVRAL) ****\n  yn > 1, at present multibasin TOVRAL is not supported\n";
      zlt::Stop();
    }
    // The lake sets its wind only from the first step on: the first packing
    // carries calm air.
    const float wind = g.packed ? winds[At(x)] : 0.0f;
    for (int k = 0; k < g.zn; ++k) {
      const int p = g.Fsmb(x, k);
      if (p == kNoCell) continue;
      h.UWIND[At(p)] = wind;
      h.VWIND[At(p)] = 0.0f;
    }
  }
}

// Each cell (x, k) of a grid numbered list by list (entry x * rows + k)
// with water as deep as its layer over the area that holds the layer's
// volume (value (x, k) of `volume`, list fastest): v / dz where the
// thickness, the plan area and v are all above 0; any other cell keeps its
// area. Two lists (the bottom boundary layer) go four rows of both at a
// time, every lane's quotient worked out and kept only where it counts (a
// lane's quotient is the one division of the cell alone).
inline float AreaFromVolume(float area, float dz, float plan, float v) {
  return dz > 0.0f && plan > 0.0f && v > 0.0f ? v / dz : area;
}
void AreasFromVolumes(float* __restrict area, const float* __restrict dz, const float* __restrict plan,
                      const float* __restrict volume, std::size_t lists, std::size_t rows) {
  std::size_t k = 0;
  if (lists == 2) {
    float* __restrict const area2 = area + rows;
    const float* __restrict const dz2 = dz + rows;
    const float* __restrict const plan2 = plan + rows;
    const __m128 zero = _mm_setzero_ps();
    auto four = [zero](float* a, const float* t, const float* p, __m128 v) {
      const __m128 tv = _mm_loadu_ps(t);
      const __m128 held = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(tv, zero), _mm_cmpgt_ps(_mm_loadu_ps(p), zero)),
                                     _mm_cmpgt_ps(v, zero));
      const __m128 q = _mm_div_ps(v, tv);
      _mm_storeu_ps(a, _mm_or_ps(_mm_and_ps(held, q), _mm_andnot_ps(held, _mm_loadu_ps(a))));
    };
    for (; k + 4 <= rows; k += 4) {
      const __m128 lo = _mm_loadu_ps(volume + 2 * k);
      const __m128 hi = _mm_loadu_ps(volume + 2 * k + 4);
      four(area + k, dz + k, plan + k, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
      four(area2 + k, dz2 + k, plan2 + k, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    }
  }
  for (std::size_t x = 0; x < lists; ++x) {
    for (std::size_t r = k; r < rows; ++r) {
      const std::size_t n = x * rows + r;
      area[n] = AreaFromVolume(area[n], dz[n], plan[n], volume[r * lists + x]);
    }
  }
}

// The split of a level's store between its two cells by their bed areas a
// and b (a + b > 0): in column j the first cell takes r * a / (a + b) and the
// second the rest, r less that, where r is total[j] or, without kTotal, the
// cells' own values summed into an empty sum, 0 + (own[j] + partner[j]); a
// cell without bed (an area at or below 0) takes 0. Two columns at a time,
// each as the scalar expression computes it. own and partner may be one row.
template <bool kTotal, bool kOwnBed, bool kPartnerBed>
void SplitByBedOf(double* own, double* partner, const double* total, std::size_t n, double a, double b) {
  const double sum = a + b;
  const __m128d zero = _mm_setzero_pd(), A = _mm_set1_pd(a), S = _mm_set1_pd(sum);
  std::size_t j = 0;
  for (; j + 2 <= n; j += 2) {
    __m128d R;
    if constexpr (kTotal) {
      R = _mm_loadu_pd(total + j);
    } else {
      R = _mm_add_pd(zero, _mm_add_pd(_mm_loadu_pd(own + j), _mm_loadu_pd(partner + j)));
    }
    const __m128d O = kOwnBed ? _mm_div_pd(_mm_mul_pd(R, A), S) : zero;
    _mm_storeu_pd(own + j, O);
    _mm_storeu_pd(partner + j, kPartnerBed ? _mm_sub_pd(R, O) : zero);
  }
  for (; j < n; ++j) {
    const double r = kTotal ? total[j] : 0.0 + (own[j] + partner[j]);
    own[j] = kOwnBed ? r * a / sum : 0.0;
    partner[j] = kPartnerBed ? r - own[j] : 0.0;
  }
}
// The lanes of a vector from the first up to n (0 < n < 4) all bits set,
// the others clear: the mask of a row's last columns.
[[gnu::target("avx2")]] [[gnu::always_inline]] inline __m256i FirstLanes(std::size_t n) {
  alignas(32) static constexpr std::int64_t kLanes[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLanes + 4 - n));
}
// Four columns' split of their totals R: the own cells' values, and the
// partners' (R less those) stored.
template <bool kOwnBed, bool kPartnerBed>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline void SplitFour(double* own, double* partner, __m256d R,
                                                                    __m256d A, __m256d S) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d O = kOwnBed ? _mm256_div_pd(_mm256_mul_pd(R, A), S) : zero;
  _mm256_storeu_pd(own, O);
  _mm256_storeu_pd(partner, kPartnerBed ? _mm256_sub_pd(R, O) : zero);
}
// Four columns' totals from column j on: total's, or the two cells' values
// added to an empty sum (total is not read, and may be null).
template <bool kTotal>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline __m256d TotalOfFour(const double* own, const double* partner,
                                                                          const double* total, std::size_t j) {
  if constexpr (kTotal) {
    return _mm256_loadu_pd(total + j);
  } else {
    return _mm256_add_pd(_mm256_setzero_pd(), _mm256_add_pd(_mm256_loadu_pd(own + j), _mm256_loadu_pd(partner + j)));
  }
}
// SplitByBedOf four columns at a time, eight to a turn, for processors with
// the wide vector instructions: each lane the same operations, rounded alike
// (no fused multiply-add). The last columns (fewer than four) go through
// vectors whose lanes beyond the row are neither read nor written.
template <bool kTotal, bool kOwnBed, bool kPartnerBed>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline void SplitByBedOfWide(double* own, double* partner,
                                                                           const double* total, std::size_t n,
                                                                           double a, double b) {
  const double sum = a + b;
  const __m256d A = _mm256_set1_pd(a), S = _mm256_set1_pd(sum);
  std::size_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256d R0 = TotalOfFour<kTotal>(own, partner, total, j);
    const __m256d R1 = TotalOfFour<kTotal>(own, partner, total, j + 4);
    SplitFour<kOwnBed, kPartnerBed>(own + j, partner + j, R0, A, S);
    SplitFour<kOwnBed, kPartnerBed>(own + j + 4, partner + j + 4, R1, A, S);
  }
  if (j + 4 <= n) {
    SplitFour<kOwnBed, kPartnerBed>(own + j, partner + j, TotalOfFour<kTotal>(own, partner, total, j), A, S);
    j += 4;
  }
  if (j < n) {
    const __m256i lanes = FirstLanes(n - j);
    __m256d R;
    if constexpr (kTotal) {
      R = _mm256_maskload_pd(total + j, lanes);
    } else {
      R = _mm256_add_pd(_mm256_setzero_pd(),
                        _mm256_add_pd(_mm256_maskload_pd(own + j, lanes), _mm256_maskload_pd(partner + j, lanes)));
    }
    const __m256d zero = _mm256_setzero_pd();
    const __m256d O = kOwnBed ? _mm256_div_pd(_mm256_mul_pd(R, A), S) : zero;
    _mm256_maskstore_pd(own + j, lanes, O);
    _mm256_maskstore_pd(partner + j, lanes, kPartnerBed ? _mm256_sub_pd(R, O) : zero);
  }
}
// SplitByBed for processors with the wide vector instructions, inlined into
// the loops that call it for row after row.
template <bool kTotal>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline void SplitByBedWideInline(double* own, double* partner,
                                                                               const double* total, std::size_t n,
                                                                               double a, double b) {
  const bool ownBed = !(a <= 0.0), partnerBed = !(b <= 0.0);
  if (ownBed && partnerBed) {
    SplitByBedOfWide<kTotal, true, true>(own, partner, total, n, a, b);
  } else if (ownBed) {
    SplitByBedOfWide<kTotal, true, false>(own, partner, total, n, a, b);
  } else if (partnerBed) {
    SplitByBedOfWide<kTotal, false, true>(own, partner, total, n, a, b);
  } else {
    SplitByBedOfWide<kTotal, false, false>(own, partner, total, n, a, b);
  }
}
template <bool kTotal>
[[gnu::target("avx2")]] void SplitByBedWide(double* own, double* partner, const double* total, std::size_t n,
                                            double a, double b) {
  SplitByBedWideInline<kTotal>(own, partner, total, n, a, b);
}
// The settled slots' splits (SplitByBed of the sum of each slot's two
// cells, added to an empty sum) for n slots whose own cells' store rows
// follow each other from own0, as do their partners' from partner0: the
// rows of width values in `rows`, the cells' bed areas in `bed` (by row).
// A slot without any bed keeps that sum on its own cell.
[[gnu::target("avx2")]] void SplitSettledRowsWide(double* rows, std::size_t width, std::size_t own0,
                                                  std::size_t partner0, const float* bed, std::size_t n) {
  for (std::size_t r = 0; r < n; ++r) {
    double* const own = rows + (own0 + r) * width;
    double* const partner = rows + (partner0 + r) * width;
    const double a = bed[own0 + r], b = bed[partner0 + r];
    if (a + b <= 0.0) {
      for (std::size_t j = 0; j < width; ++j) {
        own[j] = 0.0 + (own[j] + partner[j]);
        partner[j] = 0.0;
      }
      continue;
    }
    SplitByBedWideInline<false>(own, partner, nullptr, width, a, b);
  }
}
template <bool kTotal, bool kWide>
void SplitByBed(double* own, double* partner, const double* total, std::size_t n, double a, double b) {
  if constexpr (kWide) {
    SplitByBedWide<kTotal>(own, partner, total, n, a, b);
    return;
  }
  const bool ownBed = !(a <= 0.0), partnerBed = !(b <= 0.0);
  if (ownBed && partnerBed) {
    SplitByBedOf<kTotal, true, true>(own, partner, total, n, a, b);
  } else if (ownBed) {
    SplitByBedOf<kTotal, true, false>(own, partner, total, n, a, b);
  } else if (partnerBed) {
    SplitByBedOf<kTotal, false, true>(own, partner, total, n, a, b);
  } else {
    SplitByBedOf<kTotal, false, false>(own, partner, total, n, a, b);
  }
}

// n slots of the two lists poured out into the sum `to`, in turn: the k-th
// slot's own and partner stores (rows of `width` values at own + k * step
// and partner + k * step, step a row up or down the store) are added, own + partner, to the sum column by
// column, slot after slot, and then take their splits of nothing,
// shares[2k] and shares[2k + 1]. Eight columns at a time, their sums held
// in registers across the slots, then two, then one.
void PourOutInOrder(double* __restrict to, double* __restrict own, double* __restrict partner, std::size_t width,
                    std::size_t n, const float* shares, std::ptrdiff_t step) {
  std::size_t j = 0;
  for (; j + 8 <= width; j += 8) {
    __m128d sum[4];
    for (std::size_t l = 0; l < 4; ++l) sum[l] = _mm_loadu_pd(to + j + 2 * l);
    for (std::size_t k = 0; k < n; ++k) {
      double* const o = own + static_cast<std::ptrdiff_t>(k) * step + static_cast<std::ptrdiff_t>(j);
      double* const p = partner + static_cast<std::ptrdiff_t>(k) * step + static_cast<std::ptrdiff_t>(j);
      const __m128d so = _mm_set1_pd(static_cast<double>(shares[2 * k]));
      const __m128d sp = _mm_set1_pd(static_cast<double>(shares[2 * k + 1]));
      for (std::size_t l = 0; l < 4; ++l) {
        sum[l] = _mm_add_pd(sum[l], _mm_add_pd(_mm_loadu_pd(o + 2 * l), _mm_loadu_pd(p + 2 * l)));
        _mm_storeu_pd(o + 2 * l, so);
        _mm_storeu_pd(p + 2 * l, sp);
      }
    }
    for (std::size_t l = 0; l < 4; ++l) _mm_storeu_pd(to + j + 2 * l, sum[l]);
  }
  for (; j + 2 <= width; j += 2) {
    __m128d sum = _mm_loadu_pd(to + j);
    for (std::size_t k = 0; k < n; ++k) {
      double* const o = own + static_cast<std::ptrdiff_t>(k) * step + static_cast<std::ptrdiff_t>(j);
      double* const p = partner + static_cast<std::ptrdiff_t>(k) * step + static_cast<std::ptrdiff_t>(j);
      sum = _mm_add_pd(sum, _mm_add_pd(_mm_loadu_pd(o), _mm_loadu_pd(p)));
      _mm_storeu_pd(o, _mm_set1_pd(static_cast<double>(shares[2 * k])));
      _mm_storeu_pd(p, _mm_set1_pd(static_cast<double>(shares[2 * k + 1])));
    }
    _mm_storeu_pd(to + j, sum);
  }
  for (; j < width; ++j) {
    double sum = to[j];
    for (std::size_t k = 0; k < n; ++k) {
      double* const o = own + static_cast<std::ptrdiff_t>(k) * step + static_cast<std::ptrdiff_t>(j);
      double* const p = partner + static_cast<std::ptrdiff_t>(k) * step + static_cast<std::ptrdiff_t>(j);
      sum += *o + *p;
      *o = shares[2 * k];
      *p = shares[2 * k + 1];
    }
    to[j] = sum;
  }
}

// PourOutInOrder sixteen columns at a time, then four, for processors with
// the wide vector instructions: each column's sum takes the slots in the
// same order, each addition rounded alike; the last columns as
// PourOutInOrder takes them.
template <std::size_t kRegs>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline void PourOutWideBlock(double* __restrict to,
                                                                           double* __restrict own,
                                                                           double* __restrict partner, std::size_t n,
                                                                           const float* shares, std::ptrdiff_t step) {
  __m256d sum[kRegs];
  for (std::size_t l = 0; l < kRegs; ++l) sum[l] = _mm256_loadu_pd(to + 4 * l);
  for (std::size_t k = 0; k < n; ++k) {
    double* const o = own + static_cast<std::ptrdiff_t>(k) * step;
    double* const p = partner + static_cast<std::ptrdiff_t>(k) * step;
    const __m256d so = _mm256_set1_pd(static_cast<double>(shares[2 * k]));
    const __m256d sp = _mm256_set1_pd(static_cast<double>(shares[2 * k + 1]));
    for (std::size_t l = 0; l < kRegs; ++l) {
      sum[l] = _mm256_add_pd(sum[l], _mm256_add_pd(_mm256_loadu_pd(o + 4 * l), _mm256_loadu_pd(p + 4 * l)));
      _mm256_storeu_pd(o + 4 * l, so);
      _mm256_storeu_pd(p + 4 * l, sp);
    }
  }
  for (std::size_t l = 0; l < kRegs; ++l) _mm256_storeu_pd(to + 4 * l, sum[l]);
}
[[gnu::target("avx2")]] void PourOutInOrderWide(double* __restrict to, double* __restrict own,
                                                double* __restrict partner, std::size_t width, std::size_t n,
                                                const float* shares, std::ptrdiff_t step) {
  std::size_t j = 0;
  for (; j + 16 <= width; j += 16) PourOutWideBlock<4>(to + j, own + j, partner + j, n, shares, step);
  for (; j + 4 <= width; j += 4) PourOutWideBlock<1>(to + j, own + j, partner + j, n, shares, step);
  if (j < width) PourOutInOrder(to + j, own + j, partner + j, width - j, n, shares, step);
}

// Row operations of the walk on rows of n values that do not overlap,
// value by value (the compiler takes them a vector at a time): a row added
// to a sum, a share f of a row moved into one, the sum of two rows, and
// that sum added to a sum.
void AddRow(double* __restrict to, const double* __restrict from, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) to[j] += from[j];
}
void ShareRow(double* __restrict to, double* __restrict from, double f, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) {
    const double share = f * from[j];
    to[j] += share;
    from[j] -= share;
  }
}
void SumRows(double* __restrict sum, const double* own, const double* partner, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) sum[j] = own[j] + partner[j];
}
void AddSumOfRows(double* __restrict to, const double* own, const double* partner, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) to[j] += own[j] + partner[j];
}

// The bed areas (single precision) of the rings; the two arrays are apart,
// so the compiler converts them a vector at a time.
void BedAreasOfRings(float* __restrict bed, const double* __restrict ring, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) bed[j] = static_cast<float>(ring[j]);
}

// Whether n values all hold +0 (every bit clear), in the wide vector
// instructions: sixteen at a time into four sums of their bits, then four
// at a time, the last four (n of at least 4) read again where they overlap
// the four before; fewer than four one by one.
[[gnu::target("avx2")]] bool AllClearWide(const double* v, std::size_t n) {
  if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) {
      if (std::bit_cast<std::uint64_t>(v[i]) != 0) return false;
    }
    return true;
  }
  __m256d any0 = _mm256_setzero_pd(), any1 = any0, any2 = any0, any3 = any0;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    any0 = _mm256_or_pd(any0, _mm256_loadu_pd(v + i));
    any1 = _mm256_or_pd(any1, _mm256_loadu_pd(v + i + 4));
    any2 = _mm256_or_pd(any2, _mm256_loadu_pd(v + i + 8));
    any3 = _mm256_or_pd(any3, _mm256_loadu_pd(v + i + 12));
  }
  for (; i + 4 <= n; i += 4) any0 = _mm256_or_pd(any0, _mm256_loadu_pd(v + i));
  if (i < n) any1 = _mm256_or_pd(any1, _mm256_loadu_pd(v + n - 4));
  const __m256i any = _mm256_castpd_si256(_mm256_or_pd(_mm256_or_pd(any0, any1), _mm256_or_pd(any2, any3)));
  return _mm256_testz_si256(any, any) != 0;
}
template <bool kWide>
bool AllClear(const double* v, std::size_t n) {
  if constexpr (kWide) {
    return AllClearWide(v, n);
  } else {
    return AllPositiveZero(std::span<const double>(v, n));
  }
}

// How many of the first n values are left once the runs of eight from the
// end on that two arrays hold alike, bit for bit, are passed over.
[[gnu::target("avx2")]] std::size_t SameEightsFromEnd(const float* now, const float* before, std::size_t n) {
  while (n >= 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now + n - 8));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before + n - 8));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) != -1) break;
    n -= 8;
  }
  return n;
}

// The slots from the deepest up, down to `lowest`, whose new strip less
// their old is 0 (slotArea's sum of a level's rings, the partner's with the
// bottom boundary layer, less the old sum), four slots at a time in the
// wide vector instructions: the first of them, or the slot below the four
// where fewer than four are left (the caller goes on one slot at a time).
[[gnu::target("avx2")]] int SettledFromWide(const double* newRing, const double* oldRing, int zn, int lowest,
                                            bool bbl) {
  const __m256d zero = _mm256_setzero_pd();
  int settled = zn;
  while (settled - 4 >= lowest) {
    const auto k = At(settled - 4), partner = At(zn) + k;
    const __m256d now = _mm256_add_pd(_mm256_loadu_pd(newRing + k), bbl ? _mm256_loadu_pd(newRing + partner) : zero);
    const __m256d was = _mm256_add_pd(_mm256_loadu_pd(oldRing + k), bbl ? _mm256_loadu_pd(oldRing + partner) : zero);
    const int same = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_sub_pd(now, was), zero, _CMP_EQ_OQ));
    if (same != 0xf) {
      // The slots from the deepest of the four's up, as long as they are the same.
      return settled - std::countl_one(static_cast<std::uint8_t>(same << 4));
    }
    settled -= 4;
  }
  return settled;
}

// Whether n bed areas are all finite (neither infinite nor NaN).
bool AllFinite(const float* area, std::size_t n) {
  std::uint32_t worst = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint32_t exponent = std::bit_cast<std::uint32_t>(area[j]) & 0x7f800000u;
    worst = std::max(worst, exponent);
  }
  return worst != 0x7f800000u;
}

}  // namespace

void Pack_TOVRAL(peluna::Model& m, const LakeLayerValues& temps, const LakeLayerValues& sals,
                 const LakeLayerValues& thicks, const LakeLayerValues& areas, std::span<const float> winds,
                 const LakeLayerValues& volumes) {
  auto& g = m.grid;
  auto& d = g.DWQ;
  auto& h = g.HYS;
  for (const auto* v : {&temps, &sals, &thicks, &areas}) RequireCovers("Pack_TOVRAL", g, *v);
  const bool byVolume = volumes.lists > 0;
  if (byVolume) RequireCovers("Pack_TOVRAL", g, volumes);
  if (winds.size() < static_cast<std::size_t>(g.xn)) zlt::Stop("Pack_TOVRAL:  one wind speed per layer list is needed");

  // Whether cell (x, k) is entry x * zn + k of the cells' arrays.
  bool listByList = false;
  if (g.planeNumbered && temps.lists == g.xn && sals.lists == g.xn && thicks.lists == g.xn &&
      areas.lists == g.xn) {
    // Value (x, k) of every lake array, the cell at (x, 0, k) and the point
    // at (x, k) share one position in their arrays; the grid mapping
    // numbered every cell of the plane once, so every field is written whole.
    // The lake sets its wind only from the first step on: the first packing
    // carries calm air.
    const auto lists = At(g.xn), values = At(g.zn) * lists;
    float* const temp = h.TEMP.data();
    float* const sal = h.SAL.data();
    float* const dz = d.DZ.data();
    float* const area = d.AREA.data();
    float* const uwind = h.UWIND.data();
    float* const vwind = h.VWIND.data();
    listByList = NumberedListByList(g);
    if (listByList) {
      // Each list's cells and points follow each other: its values are dealt
      // out to them in order, and its wind fills its stretch of points.
      const auto rows = At(g.zn);
      DealByList(temps.values.data(), temp, lists, rows);
      DealByList(sals.values.data(), sal, lists, rows);
      DealByList(thicks.values.data(), dz, lists, rows);
      DealByList(areas.values.data(), area, lists, rows);
      for (std::size_t x = 0; x < lists; ++x) {
        std::fill_n(uwind + x * rows, rows, g.packed ? winds[x] : 0.0f);
      }
      std::fill_n(vwind, values, 0.0f);
    } else {
      const int* const cell = g.FSM.data();
      for (std::size_t v = 0; v < values; ++v) {
        const auto c = At(cell[v]);
        temp[c] = temps.values[v];
        sal[c] = sals.values[v];
        dz[c] = thicks.values[v];
        area[c] = areas.values[v];
      }
      const int* const point = g.FSMb.data();
      for (std::size_t x = 0; x < lists; ++x) {
        const float wind = g.packed ? winds[x] : 0.0f;
        for (std::size_t v = x; v < values; v += lists) {
          const int p = point[v];
          if (p == kNoCell) continue;
          uwind[At(p)] = wind;
          vwind[At(p)] = 0.0f;
        }
      }
    }
    g.bedWork.packedAreas.assign(areas.values.begin(), areas.values.begin() + static_cast<std::ptrdiff_t>(values));
    g.bedWork.areasPacked = true;
    g.bedWork.packedListByList = listByList;
  } else {
    PackByPosition(g, temps, sals, thicks, areas, winds);
    g.bedWork.areasPacked = false;
  }
  // The plan areas as packed; then, with the layers' volumes, each cell
  // with water as deep as its layer over the area that holds the layer's
  // volume. A cell without thickness, plan area or volume keeps its plan
  // area (0 above the water).
  d.PLANAREA.resize(d.AREA.size());
  std::copy(d.AREA.begin(), d.AREA.end(), d.PLANAREA.begin());
  g.areasByVolume = byVolume;
  if (byVolume && listByList && volumes.lists == g.xn) {
    // The cells of each list follow each other, as in the loop below.
    AreasFromVolumes(d.AREA.data(), d.DZ.data(), d.PLANAREA.data(), volumes.values.data(), At(g.xn), At(g.zn));
  } else if (byVolume) {
    for (int x = 0; x < g.xn; ++x) {
      for (int k = 0; k < g.zn; ++k) {
        const auto n = At(g.Fsm(x, 0, k));
        const float dz = d.DZ[n], volume = volumes.At(x, k);
        if (dz > 0.0f && d.PLANAREA[n] > 0.0f && volume > 0.0f) d.AREA[n] = volume / dz;
      }
    }
  }
  const bool firstPacking = !g.packed;
  g.packed = true;
  // The grid mapping writes the column map's rows as well, after its own
  // surface map: the first packing's map makes them whole again.
  if (firstPacking) g.mapDryRow = peluna::Grid::kMapRowsUnknown;

  UPDATESURFACEMAP(m);
  g.mapFresh = g.mapRepeatable;

  // Every later packing is followed in the same step by the bed walk
  // (AREA_TOVRAL), which works the bed areas out again from the same areas
  // before anything reads them: only the first packing, which the sediment
  // is set up on, derives them here.
  if (!firstPacking) return;
  auto& sed = d.SEDAREA;
  std::fill(sed.begin(), sed.end(), 0.0f);
  const auto& plan = d.PLANAREA;
  if (!m.run.bblMixing) {
    // The deepest cell is its own cell below; it, and a cell as large as the
    // one below, take their whole area.
    for (int n = 0; n < g.ngrids; ++n) {
      if (plan[At(n)] > 0.0f) sed[At(n)] = plan[At(n)] - plan[At(g.KM1[At(n)])];
    }
    for (int n = 0; n < g.ngrids; ++n) {
      if (plan[At(n)] > 0.0f && sed[At(n)] == 0.0f) sed[At(n)] = plan[At(n)];
    }
    return;
  }
  // With the bottom boundary layer: the rings below the surface level; the
  // surface level and the rows above it keep 0.
  int s = g.firstListSurface;
  if (m.run.DriverID != peluna::kDriverTOVRAL) {
    s = kNoCell;
    for (int p = 0; p < g.zn; ++p) s = std::max(s, g.ColMap(g.SurfaceRow(), p));
  }
  const int last = g.xn - 1, bottom = g.zn - 1;
  const int* const fsm = g.FSM.data();
  const std::size_t stride = At(g.yn) * At(g.xn);
  const float* const area = plan.data();
  for (int k = s + 1; k < bottom; ++k) {
    const int* const row = fsm + At(k) * stride;
    const int a = row[0], b = row[last];
    const float below = area[At(row[stride])] + area[At(row[stride + At(last)])];
    sed[At(a)] = std::max(area[At(a)] - below, 0.0f);
    sed[At(b)] = std::max(std::min(area[At(a)] + area[At(b)] - below, area[At(b)]), 0.0f);
  }
  sed[At(g.Fsm(0, 0, bottom))] = plan[At(g.Fsm(0, 0, bottom))];
  sed[At(g.Fsm(last, 0, bottom))] = plan[At(g.Fsm(last, 0, bottom))];
}

namespace {

// The walk of AREA_TOVRAL; kWide where the processor has the wide vector
// instructions (the same values: only the width of the vectors differs).
template <bool kWide>
[[gnu::always_inline]] inline void AreaWalk(peluna::Model& m, const LakeLayerValues& newAreas,
                                            const LakeLayerValues& oldAreas, int wetCells) {
  auto& g = m.grid;
  auto& d = g.DWQ;
  RequireCovers("AREA_TOVRAL", g, newAreas);
  RequireCovers("AREA_TOVRAL", g, oldAreas);
  const bool bbl = m.run.bblMixing;
  const int zn = g.zn, last = g.xn - 1;

  // New areas are new layers for the surface map: any area not the same bit
  // for bit (a map made again from the same layers is the same map). The
  // cells of row k lie at (k, x) of the position map; the first row with any
  // area (bit for bit) above the deepest is where the new rings start.
  const std::size_t lists = At(newAreas.lists), stride = At(g.yn) * At(g.xn);
  std::uint32_t changed = 0;
  int firstArea = zn - 1;
  // The plan areas are the layers'; the cells' own areas follow them unless
  // the packing took those from the layers' volumes.
  if (d.PLANAREA.size() != d.AREA.size()) d.PLANAREA = d.AREA;
  float* const cellArea = d.PLANAREA.data();
  const bool areasArePlan = !g.areasByVolume;
  auto& w = g.bedWork;
  const std::size_t values = At(zn) * lists;
  if (lists == stride && w.areasPacked && w.packedAreas.size() == values &&
      std::memcmp(w.packedAreas.data(), newAreas.values.data(), values * sizeof(float)) == 0) {
    // The lake hands on the areas it has just packed (the step's usual
    // case): the cells hold them already, bit for bit.
    const std::size_t first = LeadingPositiveZeros(std::span<const float>(newAreas.values.data(), values));
    firstArea = static_cast<int>(std::min(first / lists, At(zn - 1)));
  } else if (lists == stride) {
    // Value v of the lake's array and entry v of the position map are one
    // position of the plane.
    const float* const value = newAreas.values.data();
    const int* const cell = g.FSM.data();
    std::size_t first = values;
    for (std::size_t v = 0; v < values; ++v) {
      float& area = cellArea[At(cell[v])];
      changed |= std::bit_cast<std::uint32_t>(area) ^ std::bit_cast<std::uint32_t>(value[v]);
      area = value[v];
      if (areasArePlan) d.AREA[At(cell[v])] = value[v];
      if (first == values && std::bit_cast<std::uint32_t>(value[v]) != 0) first = v;
    }
    firstArea = static_cast<int>(std::min(first / lists, At(zn - 1)));
  } else {
    for (int k = 0; k < zn; ++k) {
      const float* const value = newAreas.values.data() + At(k) * lists;
      const int* const cell = g.FSM.data() + At(k) * stride;
      std::uint32_t bits = 0;
      for (int x = 0; x < g.xn; ++x) {
        float& area = cellArea[At(cell[x])];
        changed |= std::bit_cast<std::uint32_t>(area) ^ std::bit_cast<std::uint32_t>(value[x]);
        area = value[x];
        if (areasArePlan) d.AREA[At(cell[x])] = value[x];
        bits |= std::bit_cast<std::uint32_t>(value[x]);
      }
      if (bits != 0 && k < firstArea) firstArea = k;
    }
  }
  if (changed != 0) g.mapFresh = false;
  // The packing of this step has compared the position maps with the
  // list-by-list numbering already.
  const int numberedWhenPacked = w.areasPacked ? (w.packedListByList ? 1 : 0) : -1;
  w.areasPacked = false;
  // The rings' own search reads every list of the lake's arrays.
  const int newFirst = lists == At(g.xn) ? firstArea : -1;

  const auto cells = At(g.ngrids);
  // Step after step the old areas are the new areas of the call before, whose
  // rings are at hand; the areas are compared bit for bit.
  const auto& old = oldAreas.values;
  const bool oldKnown = w.ringBbl == bbl && w.newRing.size() == cells && w.ringAreas.size() == old.size() &&
                        std::memcmp(w.ringAreas.data(), old.data(), old.size() * sizeof(float)) == 0;
  if (oldKnown) {
    std::swap(w.oldRing, w.newRing);
  } else {
    w.oldRing.resize(cells);
    BedRings(g, bbl, oldAreas, w.oldRing);
  }
  // From the lowest row whose areas moved down the new rings are the old
  // ones.
  int same = zn;
  if (oldAreas.lists == newAreas.lists) {
    const float* const now = newAreas.values.data();
    const float* const before = old.data();
    // Eight values at a time in the wide vector instructions, then two (a
    // row of the two lists), then one.
    auto pair = [](const float* at) {
      std::uint64_t bits;
      std::memcpy(&bits, at, sizeof bits);
      return bits;
    };
    std::size_t v = values;
    if constexpr (kWide) v = SameEightsFromEnd(now, before, v);
    while (v >= 2 && pair(now + v - 2) == pair(before + v - 2)) v -= 2;
    while (v > 0 && std::bit_cast<std::uint32_t>(now[v - 1]) == std::bit_cast<std::uint32_t>(before[v - 1])) --v;
    same = static_cast<int>((v + lists - 1) / lists);
  }
  w.newRing.resize(cells);
  BedRings(g, bbl, newAreas, w.newRing, newFirst, &w.oldRing, same);
  w.ringAreas.assign(newAreas.values.begin(), newAreas.values.end());
  w.ringBbl = bbl;
  auto slotArea = [&](const std::vector<double>& ring, int k) {
    return ring[At(k)] + (bbl ? ring[At(zn + k)] : 0.0);
  };

  // What a slot holds: its cell's store, or both cells' stores together.
  // Only the slot the walk stands on is held apart (the walk takes from one
  // old strip at a time, from the deepest upwards); the slots it never
  // reaches hand on their stores whole, read from the store itself.
  auto& store = m.WQ3D.sed;
  const int ncols = store.cols();
  const auto width = At(ncols);
  // The substrate type of a point is what its bed is made of, not matter
  // that lies on it: the walk hands the matter on and leaves every point's
  // type as it was (summed or shared out, a type would name another class).
  const int substrate = m.cols.colSUBSTRATE > 0 ? m.cols.SedColumnOf(m.cols.colSUBSTRATE) : 0;
  const bool keepSubstrate = substrate >= store.firstCol() && substrate < store.firstCol() + ncols;
  if (keepSubstrate) {
    w.substrate.resize(At(store.rows()));
    for (int r = 0; r < store.rows(); ++r) w.substrate[At(r)] = store(r, substrate);
  }
  // Every cell's row is in the store (checked once), or each is checked.
  const bool rowsCovered = store.rows() >= g.ngrids;
  double* const rows = store.data();
  // The accessors and the row helpers below stay inline in the walk's loops
  // (the walk is too long for the compiler to inline them of its own accord):
  // out of line, every value they capture is read again on every call.
  auto storeRow = [&](int c) __attribute__((always_inline)) {
    return rowsCovered ? std::span<double>(rows + At(c) * width, width) : store.Row(c);
  };
  const int* const fsm = g.FSM.data();
  auto firstCell = [&](int k) __attribute__((always_inline)) { return fsm[At(k) * stride]; };
  auto lastCell = [&](int k) __attribute__((always_inline)) { return fsm[At(k) * stride + At(last)]; };
  auto fill = [&](int k, double* __restrict held) __attribute__((always_inline)) {
    const auto own = storeRow(firstCell(k));
    if (!bbl) {
      for (std::size_t j = 0; j < width; ++j) held[j] = own[j];
      return;
    }
    SumRows(held, own.data(), storeRow(lastCell(k)).data(), width);
  };
  w.held.resize(width);
  double* const from = w.held.data();

  // The new strips lie from the new water's first slot down (and the
  // deepest slot takes what is left when none has bed): the slots above
  // are never handed anything and keep nothing.
  const int firstWet = std::min(std::max(zn - wetCells, 0), std::max(zn - 1, 0));

  // The walk from the deepest slot upwards: i over the old strips of bed, p
  // over the new, each old strip handed on to the new strips that cover the
  // same stretch of cumulative bed area. It ends above the new water.
  // From the deepest slot up, as long as each new strip is the old one
  // (their areas' difference is 0), the walk hands every slot's store whole
  // to the slot itself and stands at the next slot as it stood at this one:
  // those slots (from `settled` down) are read from the store when split.
  int settled = zn;
  if constexpr (kWide) {
    settled = SettledFromWide(w.newRing.data(), w.oldRing.data(), zn, std::max(zn - wetCells, 0), bbl);
  }
  while (settled > 0 && settled - 1 >= zn - wetCells &&
         slotArea(w.newRing, settled - 1) - slotArea(w.oldRing, settled - 1) == 0.0) {
    --settled;
  }
  w.moved.resize(At(zn) * width);
  auto moved = [&](int k) { return w.moved.data() + At(k) * width; };
  // Row by row: the rows' short fills cost less than one long fill of them all.
  for (int k = firstWet; k < settled; ++k) std::fill(moved(k), moved(k) + width, 0.0);
  // A settled slot's store as the walk hands it on: added to an empty sum.
  auto handedWhole = [&](int k, double* total) {
    fill(k, total);
    for (std::size_t j = 0; j < width; ++j) total[j] = 0.0 + total[j];
  };

  // The new bed areas, which the splits below read; the walk reads the rings.
  BedAreasOfRings(d.SEDAREA.data(), w.newRing.data(), At(g.sgrids));

  // Above the new water nothing is handed on: every value is 0, and so is
  // each column's split of it, the same in every column.
  struct Shares {
    float own, partner;
  };
  auto emptyShares = [&](int k) __attribute__((always_inline)) {
    constexpr float r = 0.0f;
    if (!bbl) return Shares{r, 0.0f};
    const float a = d.SEDAREA[At(firstCell(k))];
    const float b = d.SEDAREA[At(lastCell(k))];
    const bool none = a + b <= 0.0f;
    const float ownShare = none ? r : (a <= 0.0f ? 0.0f : r * a / (a + b));
    const float partnerShare = none ? 0.0f : (b <= 0.0f ? 0.0f : r * b / (a + b));
    return Shares{ownShare, partnerShare};
  };
  auto emptyRow = [&](int k, std::span<double> own, std::span<double> partner) __attribute__((always_inline)) {
    const Shares s = emptyShares(k);
    std::fill(own.begin(), own.end(), s.own);
    if (bbl) std::fill(partner.begin(), partner.end(), s.partner);
  };
  // A slot above the new water is emptied as the walk reads it (the walk
  // reads every slot it passes once, from where it starts up to where it
  // ends): a slot held apart is emptied once read, and a slot without old
  // bed is added to the sum and emptied in one pass, as are the slots
  // beyond the walk. Adding a store that holds +0 throughout to a sum that
  // starts at +0 changes nothing, and writing its split of +0 over it
  // leaves it as it was.
  //
  // A wet slot's store is left where it is until the walk hands it on:
  // `pending` names the slot that the held row stands for while it is not
  // yet worked out (-1 when it is), and handing it on whole adds its cells'
  // sums straight to the new strip's, as adding the held row would. Nothing
  // writes a wet slot's store before the splits at the end.
  int pending = -1;
  auto take = [&](int k) __attribute__((always_inline)) {
    if (k >= firstWet) {
      pending = k;
      return;
    }
    pending = -1;
    fill(k, from);
    emptyRow(k, storeRow(firstCell(k)), storeRow(lastCell(k)));
  };
  // The held row worked out, for a share of it.
  auto held = [&]() __attribute__((always_inline)) {
    if (pending < 0) return;
    fill(pending, from);
    pending = -1;
  };
  // The held row added to the sum `to`, whole: the row itself is not read
  // again (the walk takes another slot, or ends).
  auto handOn = [&](double* to) __attribute__((always_inline)) {
    if (pending < 0) {
      AddRow(to, from, width);
      return;
    }
    const double* const own = storeRow(firstCell(pending)).data();
    if (bbl) {
      AddSumOfRows(to, own, storeRow(lastCell(pending)).data(), width);
    } else {
      AddRow(to, own, width);
    }
    pending = -1;
  };
  auto pourOut = [&](int k, double* __restrict total) __attribute__((always_inline)) {
    const Shares s = emptyShares(k);
    double* const own = storeRow(firstCell(k)).data();
    if (!bbl) {
      for (std::size_t j = 0; j < width; ++j) {
        total[j] += static_cast<double>(own[j]);
        own[j] = s.own;
      }
      return;
    }
    double* const partner = storeRow(lastCell(k)).data();
    for (std::size_t j = 0; j < width; ++j) {
      total[j] += static_cast<double>(own[j]) + static_cast<double>(partner[j]);
      own[j] = s.own;
      partner[j] = s.partner;
    }
  };

  // A run of slots above the new water whose stores hold +0 throughout and
  // whose bed areas are finite (so that each cell's split of nothing is +0)
  // has nothing to pour out: adding +0 to a sum that is never -0 changes
  // nothing, and writing +0 over +0 leaves the store as it was. The run is
  // checked where each list's stores of its slots follow each other (the
  // grid's list-by-list numbering: slot k's cells are k and zn + k).
  int numbered = numberedWhenPacked;
  auto dryAndClear = [&](int lo, int n) __attribute__((always_inline)) {
    if (!bbl || !rowsCovered || last != 1 || n <= 0) return false;
    if (numbered < 0) numbered = NumberedListByList(g) ? 1 : 0;
    if (numbered == 0) return false;
    const auto count = At(n), own = At(lo), partner = At(zn + lo);
    return AllFinite(d.SEDAREA.data() + own, count) && AllFinite(d.SEDAREA.data() + partner, count) &&
           AllClear<kWide>(rows + own * width, count * width) && AllClear<kWide>(rows + partner * width, count * width);
  };

  int i = settled - 1, p = settled - 1;
  double oldArea = 0.0, newArea = 0.0;
  if (i >= 0) {
    take(i);
    oldArea = slotArea(w.oldRing, i);
    newArea = slotArea(w.newRing, p);
  }
  while (i >= 0) {
    if (p < 0 || p < zn - wetCells) break;
    if (oldArea == 0.0 && newArea > 0.0) {
      // Old strips without bed, while the new strip has room: each hands
      // its whole store on and the walk stays on the new strip (taking 0
      // from its area leaves it as it is). Mostly the dry slots above the
      // water, up to the first: their stores are added straight to the new
      // strip's sum, which starts at +0, so an empty store adds nothing.
      double* const to = moved(p);
      handOn(to);
      while (--i >= 0) {
        oldArea = slotArea(w.oldRing, i);
        if (oldArea != 0.0) {
          take(i);
          break;
        }
        if (i < firstWet) {
          // The slots from here up to the first with old bed (the dry
          // slots, as a rule all the rest) are poured out together where
          // each list's stores of them follow each other.
          int lo = i;
          while (lo > 0 && slotArea(w.oldRing, lo - 1) == 0.0) --lo;
          if (dryAndClear(lo, i - lo + 1)) {
            i = lo;
            oldArea = slotArea(w.oldRing, lo);
            continue;
          }
          if (const int n = i - lo + 1; bbl && n > 1 && rowsCovered) {
            const int own0 = firstCell(lo), partner0 = lastCell(lo);
            bool inOrder = own0 + n <= partner0 || partner0 + n <= own0;
            for (int k = lo + 1; k <= i && inOrder; ++k) {
              inOrder = firstCell(k) == own0 + (k - lo) && lastCell(k) == partner0 + (k - lo);
            }
            if (inOrder) {
              w.pourShares.resize(2 * At(n));
              for (int k = i; k >= lo; --k) {
                const Shares sh = emptyShares(k);
                w.pourShares[2 * At(i - k)] = sh.own;
                w.pourShares[2 * At(i - k) + 1] = sh.partner;
              }
              (kWide ? PourOutInOrderWide : PourOutInOrder)(to, storeRow(firstCell(i)).data(),
                                                            storeRow(lastCell(i)).data(), width, At(n),
                                                            w.pourShares.data(), -static_cast<std::ptrdiff_t>(width));
              i = lo;
              oldArea = slotArea(w.oldRing, lo);
              continue;
            }
          }
          pourOut(i, to);
          continue;
        }
        const auto own = storeRow(firstCell(i));
        if (!bbl) {
          if (!AllPositiveZero(own)) {
            for (std::size_t j = 0; j < width; ++j) to[j] += static_cast<double>(own[j]);
          }
          continue;
        }
        const auto partner = storeRow(lastCell(i));
        if (AllPositiveZero(own) && AllPositiveZero(partner)) continue;
        for (std::size_t j = 0; j < width; ++j) to[j] += static_cast<double>(own[j]) + static_cast<double>(partner[j]);
      }
      continue;
    }
    const double diff = newArea - oldArea;
    double* to = moved(p);
    if (diff >= 0.0) {
      // The old strip fits in what is left of the new one: the held row
      // is handed on whole (what it is left with, 0, is never read: the
      // walk takes the next slot, or ends).
      handOn(to);
      if (diff == 0.0) {
        if (--p >= 0) newArea = slotArea(w.newRing, p);
      } else {
        newArea = diff;
      }
      if (--i >= 0) {
        oldArea = slotArea(w.oldRing, i);
        take(i);
      }
    } else {
      // The new strip takes its share of the old one.
      const double f = oldArea <= 0.0 ? 1.0 : newArea / oldArea;
      held();
      ShareRow(to, from, f, width);
      oldArea -= newArea;
      if (--p >= 0) newArea = slotArea(w.newRing, p);
    }
  }

  // Old bed beyond the new water (the surface has fallen, or the rings'
  // rounding left a sliver) keeps its matter in the lake: it settles on the
  // uppermost new strip with bed, or on the deepest slot when there is none.
  int top = zn - 1;
  for (int k = std::max(zn - wetCells, 0); k < zn; ++k) {
    if (slotArea(w.newRing, k) > 0.0) {
      top = k;
      break;
    }
  }
  // The uppermost strip may take more below: when it is a settled slot, what
  // the walk would have handed it comes first.
  const bool topHanded = top >= settled;
  if (topHanded) handedWhole(top, moved(top));

  // The walk has emptied every slot below the last old strip it reached,
  // whose remainder is held apart; the slots beyond it hand on their stores.
  // Those above the new water are added and emptied in one pass; a wet slot
  // with an empty store is passed over: a sum that starts at +0 is never -0,
  // and adding +0 to it changes nothing.
  double* to = moved(top);
  const int beyond = std::max(std::min(i, zn), 0);
  // With the bottom boundary layer and each list's stores of the slots above
  // the new water following each other in the store (the grid's numbering),
  // those slots are poured out a block of columns at a time, the block's
  // sums held in registers from slot to slot: each column's sum takes the
  // slots in the same order as slot by slot.
  int k0 = 0;
  if (const int dry = std::min(beyond, firstWet); dryAndClear(0, dry)) {
    k0 = dry;
  } else if (bbl && dry > 0 && rowsCovered) {
    const int own0 = firstCell(0), partner0 = lastCell(0);
    bool inOrder = own0 + dry <= partner0 || partner0 + dry <= own0;
    for (int k = 1; k < dry && inOrder; ++k) inOrder = firstCell(k) == own0 + k && lastCell(k) == partner0 + k;
    if (inOrder) {
      w.pourShares.resize(2 * At(dry));
      for (int k = 0; k < dry; ++k) {
        const Shares s = emptyShares(k);
        w.pourShares[2 * At(k)] = s.own;
        w.pourShares[2 * At(k) + 1] = s.partner;
      }
      (kWide ? PourOutInOrderWide : PourOutInOrder)(to, rows + At(own0) * width, rows + At(partner0) * width,
                                                    width, At(dry), w.pourShares.data(),
                                                    static_cast<std::ptrdiff_t>(width));
      k0 = dry;
    }
  }
  for (int k = k0; k < beyond; ++k) {
    if (k < firstWet) {
      pourOut(k, to);
      continue;
    }
    const auto own = storeRow(firstCell(k));
    const auto partner = storeRow(lastCell(k));
    const bool bare = AllPositiveZero(own) && (!bbl || AllPositiveZero(partner));
    if (!bare) {
      for (std::size_t j = 0; j < width; ++j) {
        double held = own[j];
        if (bbl) held += partner[j];
        to[j] += held;
      }
    }
  }
  if (i >= 0) handOn(to);

  // Each wet slot's store, split by the two cells' rings; total(j) is what
  // the slot holds in column j, read before that column is written. A level
  // without any bed keeps what it was handed on its first list's cell, so no
  // matter is lost.
  // total(j) is the slot's total in column j, held in `total` or, where
  // that is null, summed from the cells' own values.
  auto split = [&](int k, std::span<double> own, std::span<double> partner, const double* total, auto totalOf) {
    if (!bbl) {
      for (std::size_t j = 0; j < width; ++j) own[j] = totalOf(j);
      return;
    }
    const double a = d.SEDAREA[At(firstCell(k))];
    const double b = d.SEDAREA[At(lastCell(k))];
    if (a + b <= 0.0) {
      for (std::size_t j = 0; j < width; ++j) {
        own[j] = totalOf(j);
        partner[j] = 0.0;
      }
      return;
    }
    if (total != nullptr) {
      SplitByBed<true, kWide>(own.data(), partner.data(), total, width, a, b);
    } else {
      SplitByBed<false, kWide>(own.data(), partner.data(), nullptr, width, a, b);
    }
  };
  // Where each list's cells follow each other in the store (the grid's
  // numbering), the settled slots between the handed ones are split in one
  // pass.
  const bool settledInOrder = kWide && bbl && rowsCovered && last == 1 && settled < zn &&
                              (numbered >= 0 ? numbered == 1 : NumberedListByList(g));
  for (int k = firstWet; k < zn; ++k) {
    if (settledInOrder && k >= settled && !(topHanded && k == top)) {
      const int end = topHanded && top > k ? top : zn;
      SplitSettledRowsWide(rows, width, At(k), At(zn + k), d.SEDAREA.data(), At(end - k));
      k = end - 1;
      continue;
    }
    const auto own = storeRow(firstCell(k));
    const auto partner = bbl ? storeRow(lastCell(k)) : std::span<double>();
    if (k < settled || (topHanded && k == top)) {
      const double* const total = moved(k);
      split(k, own, partner, total, [total](std::size_t j) { return total[j]; });
    } else if (bbl) {
      // A settled slot hands its store on whole, added to an empty sum: the
      // split reads the sum straight from the store.
      split(k, own, partner, nullptr, [&](std::size_t j) {
        return 0.0 + (static_cast<double>(own[j]) + static_cast<double>(partner[j]));
      });
    } else {
      split(k, own, partner, nullptr, [&](std::size_t j) { return 0.0 + static_cast<double>(own[j]); });
    }
  }
  if (keepSubstrate) {
    for (int r = 0; r < store.rows(); ++r) store(r, substrate) = w.substrate[At(r)];
  }
}

[[gnu::target("avx2")]] [[gnu::noinline]] void AreaWalkWide(peluna::Model& m, const LakeLayerValues& newAreas,
                                                            const LakeLayerValues& oldAreas, int wetCells) {
  AreaWalk<true>(m, newAreas, oldAreas, wetCells);
}
[[gnu::noinline]] void AreaWalkPlain(peluna::Model& m, const LakeLayerValues& newAreas,
                                     const LakeLayerValues& oldAreas, int wetCells) {
  AreaWalk<false>(m, newAreas, oldAreas, wetCells);
}
// Whether the processor has the wide vector instructions, asked once.
const bool kWideVectors = zlt::HasWideVectors();

}  // namespace

void AREA_TOVRAL(peluna::Model& m, const LakeLayerValues& newAreas, const LakeLayerValues& oldAreas, int wetCells) {
  if (kWideVectors) {
    AreaWalkWide(m, newAreas, oldAreas, wetCells);
  } else {
    AreaWalkPlain(m, newAreas, oldAreas, wetCells);
  }
}

}  // namespace peluna_physical
