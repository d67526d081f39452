// Static sediment: zones of one layer, the release at fixed rates that follow
// temperature and oxygen, and its exchange with the bottom water.
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <string>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <tuple>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/console.hpp"
#include "common/stop.hpp"

#include "wq/sediment/peluna_sediment.hpp"
#include "common/widevectors.hpp"

namespace peluna_sediment {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr float kFloatMax = std::numeric_limits<float>::max();

// fmax(x, 0) without the library call: x above 0, else 0 (NaN and -0
// included), as the library gives it for every result of arithmetic.
float NonNegative(float x) { return x > 0.0f ? x : 0.0f; }
double NonNegative(double x) { return x > 0.0 ? x : 0.0; }

// The element-wise passes of this file run four values at a time where the
// processor has the wide vector instructions (chosen when the program
// starts), two at a time otherwise; the same arithmetic in the same order
// either way, so the results do not depend on the processor.

// The settled column that sediment variable sedVarFirst has in the state's
// settled store when the variables take consecutive columns there, one layer
// per zone, so that a zone's store and its row of the settled store line up
// value for value; 0 otherwise. So it is in the static mode, whose variables
// are the 3-D columns, which keep their numbers in the settled store.
int AlignedSettledColumn(const peluna::Model& m) {
  const auto& s = m.sediment;
  if (s.nSedLayers != 1 || s.sedVarLast < s.sedVarFirst) return 0;
  const int first = m.cols.SedColumnOf(s.ColumnOf(s.sedVarFirst));
  for (int v = s.sedVarFirst + 1; v <= s.sedVarLast; ++v) {
    if (m.cols.SedColumnOf(s.ColumnOf(v)) != first + (v - s.sedVarFirst)) return 0;
  }
  return first;
}

// Whether each of n bottom cells holds water over a finite area and takes a
// finite share not below +0 (see CollectBottomCells), from their arrays of
// thickness, area and share: a pass along the arrays without branches.
ZLT_WIDE_VECTORS bool AllPlain(const float* dz, const float* area, const float* fracDt, std::size_t n) {
  int plain = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const float d = dz[i], a = area[i], f = fracDt[i];
    plain &= (d > 0.0f) & (d <= kFloatMax) & (a > 0.0f) & (a <= kFloatMax) & (f <= kFloatMax) &
             static_cast<int>(std::bit_cast<std::uint32_t>(f) >> 31 == 0);
  }
  return plain != 0;
}

std::size_t StretchesOf(const peluna::CellPhysics& ph, std::span<const int> cells,
                        std::array<peluna::ReleaseStretch, peluna::ReleaseStepShare::kMaxStretches>& out);

#if defined(__GNUC__) && defined(__x86_64__)
const bool kWideVectorsAtStart = zlt::HasWideVectors();
// StretchExchange under the lake model for the whole eights of n cells:
// the same operations lane by lane. Returns how many cells it took.
__attribute__((target("avx2"))) std::size_t StretchExchangeWide(const float* __restrict planArea,
                                                              const float* __restrict sedArea,
                                                              const float* __restrict DZ, float dt, std::size_t n,
                                                              float* __restrict outDz, float* __restrict outArea,
                                                              float* __restrict outFracDt) {
  const __m256 zero = _mm256_setzero_ps(), step = _mm256_set1_ps(dt);
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256 area = _mm256_loadu_ps(planArea + k);
    const __m256 share = _mm256_div_ps(_mm256_loadu_ps(sedArea + k), area);
    // share where it is above 0 (not a NaN), and the area above 0; else 0.
    const __m256 kept = _mm256_and_ps(_mm256_cmp_ps(share, zero, _CMP_GT_OQ), share);
    const __m256 frac = _mm256_and_ps(_mm256_cmp_ps(area, zero, _CMP_GT_OQ), kept);
    _mm256_storeu_ps(outDz + k, _mm256_loadu_ps(DZ + k));
    _mm256_storeu_ps(outArea + k, area);
    _mm256_storeu_ps(outFracDt + k, _mm256_mul_ps(frac, step));
  }
  return k;
}
#endif

// What the exchange needs of n bottom cells that follow each other from
// cell c0, over zones from z0 on (a stretch, see StretchesOf), into the
// arrays of thickness, area and share: the arithmetic of BottomCellsOf,
// along the arrays (the division made for every cell and kept only where
// the area is above 0). Under the lake model eight cells at a time in the
// wide vector instructions where the processor has them.
template <bool kLake>
void StretchExchange(const float* __restrict planArea, const float* __restrict sedArea, const float* __restrict DZ,
                     float dt, std::size_t n, float* __restrict outDz, float* __restrict outArea,
                     float* __restrict outFracDt) {
  std::size_t k = 0;
#if defined(__GNUC__) && defined(__x86_64__)
  if (kLake && kWideVectorsAtStart) k = StretchExchangeWide(planArea, sedArea, DZ, dt, n, outDz, outArea, outFracDt);
#endif
  for (; k < n; ++k) {
    const float area = kLake ? planArea[k] : sedArea[k];
    float frac = 1.0f;
    if (kLake) {
      const float share = sedArea[k] / area;
      frac = area > 0.0f ? NonNegative(share) : 0.0f;
    }
    outDz[k] = DZ[k];
    outArea[k] = area;
    outFracDt[k] = frac * dt;
  }
}

// The listed cells that are the bottom cell of their zone, with what their
// exchange needs, into the sediment's list of bottom cells and its arrays of
// thickness, area and share, in one walk that also finds the list's runs and
// whether its cells are plain (see CollectBottomCells): computed once a step
// for every exchanged column. The entries are written in place into lists
// that hold one per listed cell (their room reserved at set-up). Returns the
// number of bottom cells found.
template <bool kLake>
std::size_t BottomCellsOf(const peluna::CellPhysics& ph, std::span<const int> cells, float dt,
                          peluna::SedimentState& sed) {
  const int* const bot2sed = ph.BOT2SED.data();
  const int* const sed2bot = ph.SED2BOT.data();
  const float* const planArea = ph.planArea.data();
  const float* const sedArea = ph.sedArea.data();
  const float* const DZ = ph.DZ.data();
  peluna::BottomExchange* const out = sed.bottomCells.data();
  float* const outDz = sed.bottomDz.data();
  float* const outArea = sed.bottomArea.data();
  float* const outFracDt = sed.bottomFracDt.data();
  auto& runs = sed.bottomRuns;
  runs.clear();
  std::size_t count = 0, runFirst = 0, lastRow = 0;
  int lastZone = 0;
  // Where the list is a few stretches (as the lake model lists its layers),
  // every listed cell is the bottom cell of its zone: each stretch's cells
  // and zones are taken along their arrays.
  std::array<peluna::ReleaseStretch, peluna::ReleaseStepShare::kMaxStretches> stretches;
  const std::size_t pieces = StretchesOf(ph, cells, stretches);
  for (std::size_t p = 0; p < pieces; ++p) {
    const auto& piece = stretches[p];
    const std::size_t n = piece.n;
    StretchExchange<kLake>(kLake ? planArea + At(piece.c0) : nullptr, sedArea + At(piece.z0), DZ + At(piece.c0), dt, n, outDz + count,
                           outArea + count, outFracDt + count);
    for (std::size_t k = 0; k < n; ++k) {
      peluna::BottomExchange& b = out[count + k];
      b.row = piece.row0 + k;
      b.zone = piece.z0 + static_cast<int>(k);
    }
    // The stretches follow each other in the list: a run goes on where the
    // zones do.
    if (count > 0 && piece.z0 != lastZone + 1) {
      runs.emplace_back(runFirst, count - runFirst);
      runFirst = count;
    }
    count += n;
    lastZone = piece.z0 + static_cast<int>(n) - 1;
  }
  for (std::size_t i = pieces > 0 ? cells.size() : 0; i < cells.size(); ++i) {
    const int cell = cells[i];
    const int z = bot2sed[At(cell)];
    if (z < 0 || sed2bot[At(z)] != cell) continue;  // not the bottom cell of its zone
    // Under the lake model the sediment covers a fraction of the layer's
    // plan area; other drivers exchange through the sediment area itself.
    const float area = kLake ? planArea[At(cell)] : sedArea[At(z)];
    float frac = 1.0f;
    if (kLake) frac = area > 0.0f ? NonNegative(sedArea[At(z)] / area) : 0.0f;
    const float dz = DZ[At(cell)], fracDt = frac * dt;
    peluna::BottomExchange& b = out[count];
    b.row = i;
    b.zone = z;
    outDz[count] = dz;
    outArea[count] = area;
    outFracDt[count] = fracDt;
    // A run goes on while rows and zones both rise by one.
    if (count > 0 && !(i == lastRow + 1 && z == lastZone + 1)) {
      runs.emplace_back(runFirst, count - runFirst);
      runFirst = count;
    }
    lastRow = i;
    lastZone = z;
    ++count;
  }
  if (count > 0) runs.emplace_back(runFirst, count - runFirst);
  sed.bottomPlain = AllPlain(outDz, outArea, outFracDt, count);
  return count;
}

// The bottom cells of the step (see BottomCellsOf). bottomPlain says whether
// every bottom cell holds water over a finite area and takes a finite share
// not below +0: then a rate of +0 moves nothing (see StaticExchange).
void CollectBottomCells(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  auto& sed = m.sediment;
  for (auto* v : {&sed.bottomDz, &sed.bottomArea, &sed.bottomFracDt}) {
    if (v->size() < cells.size()) v->resize(cells.size());
  }
  if (sed.bottomCells.size() < cells.size()) sed.bottomCells.resize(cells.size());
  const float dt = m.run.DTday;
  const std::size_t count = m.run.DriverID == peluna::kDriverTOVRAL ? BottomCellsOf<true>(ph, cells, dt, sed)
                                                                     : BottomCellsOf<false>(ph, cells, dt, sed);
  // The arrays keep their room: only the list of entries says how many.
  sed.bottomCells.resize(count);
}

// The exchange of diagenesis variable v with the bottom cells collected
// above (values: the step record's column of v), through the column's
// release rates, zone by zone from their first entry. Returns what the
// water gained, in the column's unit times m^3 (negative for a loss).
template <bool kChargeBalance>
double DiagenesisExchange(peluna::SedimentState& s, int col, peluna::StridedView values) {
  double gained = 0.0;
  const float* const flux = s.DissFluxRates.data() + At(col - 1) * At(s.nSedZones);
  for (std::size_t e = 0; e < s.bottomCells.size(); ++e) {
    const peluna::BottomExchange& b = s.bottomCells[e];
    const float dz = s.bottomDz[e];
    const float area = s.bottomArea[e];
    float d = dz > 0.0f ? s.bottomFracDt[e] * flux[At(b.zone)] / dz : 0.0f;
    float& value = values[b.row];
    if (d < 0.0f && value < -d) d = -value;
    if (kChargeBalance && d > 1.0f) d = 1.0f;
    const float before = value;
    value += d;
    gained += static_cast<double>(value - before) * static_cast<double>(dz) * static_cast<double>(area);
  }
  return gained;
}

// The thickness, area and share of area over bed times the step of a run's
// cells, from its first.
struct ExchangeRun {
  const float* dz;
  const float* area;
  const float* fracDt;
};

// The static exchange of one run of bottom cells (see bottomRuns): n
// cells, whose zones' release rates follow each other from flux, whose
// stores lie storeStride apart and whose values valueStride apart. The
// release moves from the store into the water: the water loses at most
// what it holds, a store gives at most what it holds, and each store's
// change is the water's gain as rounded. Every choice is made on the
// values, so that the run is walked without branches (most zones release
// +0 of most columns, which moves nothing from a store of 0 or more and
// adds +0 to the value).
template <bool kChargeBalance>
inline __attribute__((always_inline)) void StaticExchangeLoop(const ExchangeRun& r, const float* __restrict flux,
                                                              double* __restrict store, std::size_t storeStride,
                                                              float* __restrict value, std::size_t valueStride,
                                                              std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    const float dz = r.dz[k], area = r.area[k];
    // Both divisions are made for every cell and used only where they count.
    const float rate = r.fracDt[k] * flux[k] / dz;
    float d = dz > 0.0f ? rate : 0.0f;
    const float was = value[k * valueStride];
    // A loss takes at most what the water holds: d = -was where d < 0 and
    // was < -d, one comparison to each choice.
    const float least = d < 0.0f ? -was : d;
    d = d < least ? least : d;
    if (kChargeBalance) d = d > 1.0f ? 1.0f : d;
    const double held = store[k * storeStride];
    double a = static_cast<double>(d) * dz * area;
    // A store gives at most what it holds, and one rounded below zero
    // nothing: the water never pays for it.
    const double kept = NonNegative(held);
    a = held < a ? kept : a;
    const auto given = static_cast<float>(a / (static_cast<double>(area) * dz));
    d = dz > 0.0f ? given : 0.0f;
    d = area > 0.0f ? d : 0.0f;
    value[k * valueStride] = was + d;
    // The water's gain is rounded to its precision: the store never gives
    // more than it holds.
    const double left = held - static_cast<double>(d) * area * dz;
    store[k * storeStride] = left < 0.0 ? 0.0 : left;
  }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define SEDIMENT_WIDE_EXCHANGE 1
// StaticExchangeLoop four cells at a time in the wide vector instructions,
// for a processor that has them (see StaticExchange): the same operations
// on each cell, in the same order and precision, its choices made as masks;
// the last n % 4 cells one by one.
template <bool kChargeBalance>
__attribute__((target("avx2"))) void StaticExchangeWide(const ExchangeRun& r, const float* __restrict flux,
                                                        double* __restrict store, std::size_t ss,
                                                        float* __restrict value, std::size_t vs, std::size_t n) {
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), sign = _mm_set1_ps(-0.0f);
  const __m256d zeroD = _mm256_setzero_pd();
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m128 dz = _mm_loadu_ps(r.dz + k);
    const __m128 area = _mm_loadu_ps(r.area + k);
    const __m128 fracDt = _mm_loadu_ps(r.fracDt + k);
    float* const v = value + k * vs;
    double* const h = store + k * ss;
    const __m128 was = _mm_setr_ps(v[0], v[vs], v[2 * vs], v[3 * vs]);
    const __m256d held = _mm256_setr_pd(h[0], h[ss], h[2 * ss], h[3 * ss]);
    const __m128 dzAbove = _mm_cmpgt_ps(dz, zero);
    __m128 d = _mm_and_ps(dzAbove, _mm_div_ps(_mm_mul_ps(fracDt, _mm_loadu_ps(flux + k)), dz));
    const __m128 least = _mm_blendv_ps(d, _mm_xor_ps(was, sign), _mm_cmplt_ps(d, zero));
    d = _mm_blendv_ps(d, least, _mm_cmplt_ps(d, least));
    if (kChargeBalance) d = _mm_blendv_ps(d, one, _mm_cmpgt_ps(d, one));
    const __m256d dzD = _mm256_cvtps_pd(dz), areaD = _mm256_cvtps_pd(area);
    __m256d a = _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtps_pd(d), dzD), areaD);
    const __m256d kept = _mm256_and_pd(_mm256_cmp_pd(held, zeroD, _CMP_GT_OQ), held);
    a = _mm256_blendv_pd(a, kept, _mm256_cmp_pd(held, a, _CMP_LT_OQ));
    const __m128 given = _mm256_cvtpd_ps(_mm256_div_pd(a, _mm256_mul_pd(areaD, dzD)));
    d = _mm_and_ps(_mm_cmpgt_ps(area, zero), _mm_and_ps(dzAbove, given));
    alignas(16) float now[4];
    _mm_store_ps(now, _mm_add_ps(was, d));
    const __m256d left = _mm256_sub_pd(held, _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtps_pd(d), areaD), dzD));
    alignas(32) double rest[4];
    _mm256_store_pd(rest, _mm256_andnot_pd(_mm256_cmp_pd(left, zeroD, _CMP_LT_OQ), left));
    for (std::size_t i = 0; i < 4; ++i) {
      v[i * vs] = now[i];
      h[i * ss] = rest[i];
    }
  }
  const ExchangeRun tail{r.dz + k, r.area + k, r.fracDt + k};
  StaticExchangeLoop<kChargeBalance>(tail, flux + k, store + k * ss, ss, value + k * vs, vs, n - k);
}
#endif

#ifdef SEDIMENT_WIDE_EXCHANGE
// Whether the exchange at a rate of +0 leaves a run of n bottom cells as it
// finds them (see StaticExchange): no value is -0, which adding +0 makes +0,
// or a NaN, and no store lies below 0, which would be set to 0. Only reads,
// eight values and their stores at a time, gathered along their strides
// (vs and ss, each below 2^28); the last few the same way, masked.
__attribute__((target("avx2"))) bool ZeroRateKeepsRunWide(const float* value, std::size_t vs, const double* store,
                                                        std::size_t ss, std::size_t n) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i valueAt = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(vs)));
  const __m128i storeAt = _mm_mullo_epi32(_mm256_castsi256_si128(lane), _mm_set1_epi32(static_cast<int>(ss)));
  const __m128i storeAtHigh = _mm_add_epi32(storeAt, _mm_set1_epi32(static_cast<int>(4 * ss)));
  const __m256i minusZero = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  const __m256d zero = _mm256_setzero_pd();
  const __m256 zeroPs = _mm256_setzero_ps();
  const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  const __m256d allD = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  __m256i changed = _mm256_setzero_si256();
  __m256d below = zero;
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256 v = _mm256_mask_i32gather_ps(zeroPs, value + k * vs, valueAt, all, 4);
    const __m256d h0 = _mm256_mask_i32gather_pd(zero, store + k * ss, storeAt, allD, 8);
    const __m256d h1 = _mm256_mask_i32gather_pd(zero, store + k * ss, storeAtHigh, allD, 8);
    changed = _mm256_or_si256(changed, _mm256_cmpeq_epi32(_mm256_castps_si256(v), minusZero));
    changed = _mm256_or_si256(changed, _mm256_castps_si256(_mm256_cmp_ps(v, v, _CMP_UNORD_Q)));
    below = _mm256_or_pd(below, _mm256_or_pd(_mm256_cmp_pd(h0, zero, _CMP_LT_OQ), _mm256_cmp_pd(h1, zero, _CMP_LT_OQ)));
  }
  if (k < n) {
    // The last few through the same gathers, the lanes beyond the run
    // masked: they are not read, and count as +0.
    const __m256i rest = _mm256_set1_epi32(static_cast<int>(n - k));
    const __m256i inRun = _mm256_cmpgt_epi32(rest, lane);
    const __m256d inRunLow = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(inRun)));
    const __m256d inRunHigh = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_extracti128_si256(inRun, 1)));
    const __m256 v = _mm256_mask_i32gather_ps(zeroPs, value + k * vs, valueAt, _mm256_castsi256_ps(inRun), 4);
    const __m256d h0 = _mm256_mask_i32gather_pd(zero, store + k * ss, storeAt, inRunLow, 8);
    const __m256d h1 = _mm256_mask_i32gather_pd(zero, store + k * ss, storeAtHigh, inRunHigh, 8);
    changed = _mm256_or_si256(changed, _mm256_cmpeq_epi32(_mm256_castps_si256(v), minusZero));
    changed = _mm256_or_si256(changed, _mm256_castps_si256(_mm256_cmp_ps(v, v, _CMP_UNORD_Q)));
    below = _mm256_or_pd(below, _mm256_or_pd(_mm256_cmp_pd(h0, zero, _CMP_LT_OQ), _mm256_cmp_pd(h1, zero, _CMP_LT_OQ)));
  }
  return _mm256_testz_si256(changed, changed) != 0 && _mm256_movemask_pd(below) == 0;
}
#endif

// Whether the release rates (from flux, zone by zone) of every run of
// bottom cells are +0 to the bit.
bool RatesAllPlusZero(const peluna::SedimentState& s, const float* flux) {
  std::uint32_t bits = 0;
  for (const auto& [first, n] : s.bottomRuns) {
    const float* const rates = flux + At(s.bottomCells[first].zone);
    for (std::size_t k = 0; k < n; ++k) bits |= std::bit_cast<std::uint32_t>(rates[k]);
  }
  return bits == 0;
}
#ifdef SEDIMENT_WIDE_EXCHANGE
// RatesAllPlusZero eight rates at a time in the wide vector instructions,
// the last few of a run through a masked load (the lanes beyond the run are
// not read).
__attribute__((target("avx2"))) bool RatesAllPlusZeroWide(const peluna::SedimentState& s, const float* flux) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i bits = _mm256_setzero_si256();
  for (const auto& [first, n] : s.bottomRuns) {
    const int* const rates = reinterpret_cast<const int*>(flux + At(s.bottomCells[first].zone));
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
      bits = _mm256_or_si256(bits, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rates + k)));
    }
    if (k < n) {
      const __m256i inRun = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(n - k)), lane);
      bits = _mm256_or_si256(bits, _mm256_maskload_epi32(rates + k, inRun));
    }
  }
  return _mm256_testz_si256(bits, bits) != 0;
}
#endif

// The static exchange of sediment variable v, run by run of the bottom
// cells (see StaticExchangeLoop).
void StaticExchange(peluna::SedimentState& s, int v, int col, peluna::StridedView values, bool chargeBalance) {
  const float* const flux = s.DissFluxRates.data() + At(col - 1) * At(s.nSedZones);
  double* const stores = s.SedimentData.data() + At(v - s.sedVarFirst);
  const std::size_t zoneStride = At(s.nSedLayers) * At(s.nSedVars);
  const std::size_t valueStride = values.size() > 1 ? static_cast<std::size_t>(&values[1] - &values[0]) : 0;
  using Run = void (*)(const ExchangeRun&, const float*, double*, std::size_t, float*, std::size_t, std::size_t);
  Run run = chargeBalance ? StaticExchangeLoop<true> : StaticExchangeLoop<false>;
#ifdef SEDIMENT_WIDE_EXCHANGE
  if (zlt::HasWideVectors()) run = chargeBalance ? StaticExchangeWide<true> : StaticExchangeWide<false>;
#endif
  bool ratesZero = false;
  if (s.bottomPlain) {
#ifdef SEDIMENT_WIDE_EXCHANGE
    ratesZero = zlt::HasWideVectors() ? RatesAllPlusZeroWide(s, flux) : RatesAllPlusZero(s, flux);
#else
    ratesZero = RatesAllPlusZero(s, flux);
#endif
  }
  if (ratesZero) {
    // A rate of +0 over water of a finite, positive thickness and area
    // moves nothing: the exchange then only adds +0 to each value and
    // keeps each store at or above 0, as it does for any rate.
    // Most runs hold neither a value of -0 nor a store below 0: they are
    // only read.
#ifdef SEDIMENT_WIDE_EXCHANGE
    const bool look = zlt::HasWideVectors() && valueStride < (std::size_t{1} << 28) && zoneStride < (std::size_t{1} << 28);
#endif
    for (const auto& [first, n] : s.bottomRuns) {
      const peluna::BottomExchange& b = s.bottomCells[first];
      double* const store = stores + At(b.zone) * zoneStride;
      float* const value = &values[b.row];
#ifdef SEDIMENT_WIDE_EXCHANGE
      if (look && ZeroRateKeepsRunWide(value, valueStride, store, zoneStride, n)) continue;
#endif
      for (std::size_t k = 0; k < n; ++k) {
        value[k * valueStride] += 0.0f;
        const double held = store[k * zoneStride];
        store[k * zoneStride] = held < 0.0 ? 0.0 : held;
      }
    }
    return;
  }
  for (const auto& [first, n] : s.bottomRuns) {
    const peluna::BottomExchange& b = s.bottomCells[first];
    const ExchangeRun cells{s.bottomDz.data() + first, s.bottomArea.data() + first, s.bottomFracDt.data() + first};
    run(cells, flux + At(b.zone), stores + At(b.zone) * zoneStride, zoneStride, &values[b.row], valueStride, n);
  }
}

void ExchangeWithBottomCells(peluna::Model& m, int v, peluna::StridedView values) {
  auto& s = m.sediment;
  const int col = s.ColumnOf(v);
  const bool chargeBalance = s.colCHGBAL != 0 && col == s.colCHGBAL;
  if (!chargeBalance && m.ident.iden3D[At(col - 1)].MolWeight == 0.0f) return;
  if (s.bottomCells.empty()) return;
  const bool staticMode = !m.sw.simCANDI;
  if (staticMode) {
    StaticExchange(s, v, col, values, chargeBalance);
    return;
  }
  // The diagenesis columns lie outside the water body: what crosses the bed
  // is a term of the mass budget.
  const double gained =
      chargeBalance ? DiagenesisExchange<true>(s, col, values) : DiagenesisExchange<false>(s, col, values);
  const auto& content = m.budget.content;
  if (At(col) > content.size()) return;
  for (int e = 0; e < peluna::kNumBudgetElements; ++e) {
    const double grams = content[At(col - 1)][At(e)];
    if (grams != 0.0) m.budget.Add(peluna::kTermSediment, static_cast<peluna::BudgetElement>(e), grams * gained);
  }
}

std::size_t VariableCount(const peluna::SedimentState& s) { return At(s.sedVarLast - s.sedVarFirst + 1); }

// Where the stores line up with the settled store (see AlignedSettledColumn):
// body(store, change, settled, n) for each zone's n stores, from sediment
// variable sedVarFirst, and its rows of the state's and the step record's
// settled store, from settled column aligned. Where the settled store holds
// nothing beyond the variables, its rows follow each other as the zones'
// stores do, and one call covers every zone.
template <class Body>
void ForLinedUpRows(peluna::Model& m, int aligned, Body body) {
  auto& s = m.sediment;
  auto& state = m.WQ3D.sed;
  auto& record = m.WQ3F.sed;
  const std::size_t n = VariableCount(s);
  if (s.nSedZones <= 0) return;
  auto first = [&](int p) { return std::tuple{&s.Data(p, 1, s.sedVarFirst), &record(p, aligned), &state(p, aligned)}; };
  if (aligned == state.firstCol() && aligned == record.firstCol() && At(state.cols()) == n && At(record.cols()) == n) {
    const auto [store, change, settled] = first(0);
    body(store, change, settled, n * At(s.nSedZones));
    return;
  }
  for (int p = 0; p < s.nSedZones; ++p) {
    const auto [store, change, settled] = first(p);
    body(store, change, settled, n);
  }
}

// Every store takes the step's settled change, kept at or above 0, and goes
// back to the step record as the change of the settled store.
void AddAndHandBack(peluna::Model& m, int aligned) {
  ForLinedUpRows(m, aligned,
                 [](double* __restrict store, double* __restrict change, const double* __restrict settled,
                    std::size_t n) {
                   for (std::size_t k = 0; k < n; ++k) {
                     store[k] = NonNegative(store[k] + change[k]);
                     change[k] = store[k] - settled[k];
                   }
                 });
}

// Whether the settled store's rows and the step record's rows follow each
// other as the zones' stores do (see ForLinedUpRows).
bool RowsFollow(const peluna::Model& m, int aligned) {
  const std::size_t n = VariableCount(m.sediment);
  const auto& state = m.WQ3D.sed;
  const auto& record = m.WQ3F.sed;
  return aligned == state.firstCol() && aligned == record.firstCol() && At(state.cols()) == n &&
         At(record.cols()) == n;
}

const bool kWideVectors = zlt::HasWideVectors();

// n values from one place to another, eight at a time in the wide vector
// instructions: a copy of a few thousand values by the library's string
// instruction costs a step for every byte.
[[gnu::target("avx2")]] [[gnu::noinline]] void CopyRowsWide(const double* __restrict from, double* __restrict to,
                                                           std::size_t n) {
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256d a = _mm256_loadu_pd(from + k), b = _mm256_loadu_pd(from + k + 4);
    _mm256_storeu_pd(to + k, a);
    _mm256_storeu_pd(to + k + 4, b);
  }
  for (; k < n; ++k) to[k] = from[k];
}

// The store rows of the zones of the step's bottom cells, from the settled
// store: the only stores the exchange with the bottom water reads or
// changes. Each such zone is marked as taken. Where the settled rows follow
// each other as the stores do, a run of bottom cells (whose zones follow
// each other) takes its zones' rows in one copy.
void TakeBottomStores(peluna::Model& m, int aligned) {
  auto& s = m.sediment;
  const std::size_t n = VariableCount(s);
  char* const taken = s.zoneTaken.data();
  const bool follow = RowsFollow(m, aligned) && At(s.nSedVars) == n;
  for (const auto& [first, count] : s.bottomRuns) {
    const int z0 = s.bottomCells[first].zone;
    if (follow && kWideVectors && count > 1 && std::memchr(taken + z0, 1, count) == nullptr) {
      std::memset(taken + z0, 1, count);
      CopyRowsWide(&m.WQ3D.sed(z0, aligned), &s.Data(z0, 1, s.sedVarFirst), n * count);
      continue;
    }
    for (std::size_t k = first; k < first + count; ++k) {
      const int zone = s.bottomCells[k].zone;
      if (taken[At(zone)] != 0) continue;
      taken[At(zone)] = 1;
      std::copy_n(&m.WQ3D.sed(zone, aligned), n, &s.Data(zone, 1, s.sedVarFirst));
    }
  }
}

// AddAndHandBack over n values of lined-up rows, each store starting from
// its taken value (kTaken) or from the settled store itself, which is what
// a store not yet taken holds: store = max(start + change, 0), change =
// store - settled. NonNegative gives x above 0 and 0 otherwise (NaN and -0
// included), element by element.
template <bool kTaken>
inline __attribute__((always_inline)) void AddAndHandBackLoop(double* __restrict store, double* __restrict change,
                                                              const double* __restrict settled, std::size_t n) {
#pragma GCC unroll 2
  for (std::size_t k = 0; k < n; ++k) {
    const double was = settled[k];
    const double now = NonNegative((kTaken ? store[k] : was) + change[k]);
    store[k] = now;
    change[k] = now - was;
  }
}
ZLT_WIDE_VECTORS void AddAndHandBackTakenRun(double* __restrict store, double* __restrict change,
                                                  const double* __restrict settled, std::size_t n) {
  AddAndHandBackLoop<true>(store, change, settled, n);
}
ZLT_WIDE_VECTORS void AddAndHandBackSettledRun(double* __restrict store, double* __restrict change,
                                                    const double* __restrict settled, std::size_t n) {
  AddAndHandBackLoop<false>(store, change, settled, n);
}

// A stretch of stores not taken whose record holds +0 throughout and whose
// settled values are all finite and above 0 or +0: AddAndHandBackSettledRun
// gives each store its settled value and leaves the record at +0. Copies the settled
// values to the stores, four at a time, and says whether the stretch is
// such a one (where it is not, the stores are to be worked out again).
[[gnu::target("avx2")]] [[gnu::noinline]] bool SettledRunStaysWide(double* __restrict store,
                                                                  const double* __restrict change,
                                                                  const double* __restrict settled, std::size_t n,
                                                                  bool& allPositiveZero) {
  // Not finite, or neither above 0 nor +0: an infinity or a NaN, which
  // makes a sum of the values other than finite, or a set sign bit (held in
  // `signs`). A sum of finite values that grows beyond the largest finite
  // value turns the stretch down as well; it then takes the general pass.
  const __m256d zero = _mm256_setzero_pd();
  __m256d written[2] = {zero, zero}, signs[2] = {zero, zero}, sum[2] = {zero, zero};
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    for (std::size_t l = 0; l < 2; ++l) {
      const __m256d was = _mm256_loadu_pd(settled + k + 4 * l);
      _mm256_storeu_pd(store + k + 4 * l, was);
      written[l] = _mm256_or_pd(written[l], _mm256_loadu_pd(change + k + 4 * l));
      signs[l] = _mm256_or_pd(signs[l], was);
      sum[l] = _mm256_add_pd(sum[l], was);
    }
  }
  for (; k + 4 <= n; k += 4) {
    const __m256d was = _mm256_loadu_pd(settled + k);
    _mm256_storeu_pd(store + k, was);
    written[0] = _mm256_or_pd(written[0], _mm256_loadu_pd(change + k));
    signs[0] = _mm256_or_pd(signs[0], was);
    sum[0] = _mm256_add_pd(sum[0], was);
  }
  const __m256i any = _mm256_castpd_si256(_mm256_or_pd(written[0], written[1]));
  const __m256d total = _mm256_add_pd(sum[0], sum[1]);
  // total - total is 0 for a finite total, NaN otherwise.
  const __m256d finite = _mm256_cmp_pd(_mm256_sub_pd(total, total), zero, _CMP_EQ_OQ);
  const __m256i bits = _mm256_castpd_si256(_mm256_or_pd(signs[0], signs[1]));
  bool stays = _mm256_testz_si256(any, any) != 0 && _mm256_movemask_pd(_mm256_castsi256_pd(bits)) == 0 &&
               _mm256_movemask_pd(finite) == 0xF;
  // `signs` holds every bit of the values: clear where all are +0.
  std::uint64_t rest = 0;
  for (; k < n; ++k) {
    const double was = settled[k];
    store[k] = was;
    rest |= std::bit_cast<std::uint64_t>(was);
    stays &= std::bit_cast<std::uint64_t>(change[k]) == 0 && std::isfinite(was) &&
             (was > 0.0 || std::bit_cast<std::uint64_t>(was) == 0);
  }
  allPositiveZero = stays && _mm256_testz_si256(bits, bits) != 0 && rest == 0;
  return stays;
}

// Whether every value of two stretches of n values is +0, all its bits
// clear. A stretch of stores not taken that hold +0 (see zoneStoreClear)
// whose record and settled values are +0 throughout already holds what
// AddAndHandBackSettledRun would write (+0 plus +0 kept at or above 0 is
// +0; less +0, +0): nothing need be written, and the settled rows stay. So
// it is at the points above the water, whose stores the bed walk empties.
// It only reads, sixteen values of each stretch at a time, each stretch
// into accumulators of its own, so that every four values take one
// instruction (an or straight from memory).
[[gnu::target("avx2")]] [[gnu::noinline]] bool AllPositiveZeroWide(const double* a, const double* b,
                                                                  std::size_t n) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i bitsA0 = zero, bitsA1 = zero, bitsA2 = zero, bitsA3 = zero;
  __m256i bitsB0 = zero, bitsB1 = zero, bitsB2 = zero, bitsB3 = zero;
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    bitsA0 = _mm256_or_si256(bitsA0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k)));
    bitsA1 = _mm256_or_si256(bitsA1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k + 4)));
    bitsA2 = _mm256_or_si256(bitsA2, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k + 8)));
    bitsA3 = _mm256_or_si256(bitsA3, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k + 12)));
    bitsB0 = _mm256_or_si256(bitsB0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k)));
    bitsB1 = _mm256_or_si256(bitsB1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k + 4)));
    bitsB2 = _mm256_or_si256(bitsB2, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k + 8)));
    bitsB3 = _mm256_or_si256(bitsB3, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k + 12)));
  }
  __m256i tail = zero;
  for (; k + 4 <= n; k += 4) {
    tail = _mm256_or_si256(tail, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k)));
    tail = _mm256_or_si256(tail, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k)));
  }
  bitsA0 = _mm256_or_si256(bitsA0, tail);
  const __m256i anyA = _mm256_or_si256(_mm256_or_si256(bitsA0, bitsA1), _mm256_or_si256(bitsA2, bitsA3));
  const __m256i anyB = _mm256_or_si256(_mm256_or_si256(bitsB0, bitsB1), _mm256_or_si256(bitsB2, bitsB3));
  const __m256i any = _mm256_or_si256(anyA, anyB);
  std::uint64_t rest = 0;
  for (; k < n; ++k) rest |= std::bit_cast<std::uint64_t>(a[k]) | std::bit_cast<std::uint64_t>(b[k]);
  return _mm256_testz_si256(any, any) != 0 && rest == 0;
}

// AddAndHandBack where only the zones of the bottom cells were taken (see
// TakeBottomStores): every other store takes its settled value and the
// change in one pass, without a copy of its own; the zones taken and those
// not are run through in stretches. The marks are cleared for the next step.
void AddAndHandBackTaken(peluna::Model& m, int aligned) {
  auto& s = m.sediment;
  const std::size_t n = VariableCount(s);
  auto& state = m.WQ3D.sed;
  auto& record = m.WQ3F.sed;
  char* const taken = s.zoneTaken.data();
  char* const clear = s.zoneStoreClear.data();
  const bool follow = RowsFollow(m, aligned);
  const int zones = s.nSedZones;
  // What an earlier hand-back found no longer holds once this one writes.
  m.WQ3F.settledStaysCount = 0;
  for (int p = 0; p < zones;) {
    int q = p + 1;
    if (follow && q < zones) {
      // The stretch ends at the next zone marked otherwise.
      const char other = taken[At(p)] != 0 ? 0 : 1;
      const void* const end = std::memchr(taken + q, other, At(zones - q));
      q = end != nullptr ? static_cast<int>(static_cast<const char*>(end) - taken) : zones;
    }
    double* const store = &s.Data(p, 1, s.sedVarFirst);
    double* const change = &record(p, aligned);
    const double* const settled = &state(p, aligned);
    const std::size_t count = n * At(q - p);
    // Whether the stretch's stores are left holding +0 throughout.
    bool storesClear = false;
    auto stays = [&] {
      // The zones' rows of the settled store stay under the state update.
      auto& F = m.WQ3F;
      if (F.settledStaysCount < F.kSettledStaysMax) F.settledStays[At(F.settledStaysCount++)] = {p, q};
    };
    if (taken[At(p)] != 0) {
      AddAndHandBackTakenRun(store, change, settled, count);
    } else if (follow && kWideVectors) {
      // Stores known to hold +0 need not be written again where the
      // settled values and the record are +0 as well.
      const bool known = std::memchr(clear + p, 0, At(q - p)) == nullptr;
      storesClear = known && AllPositiveZeroWide(change, settled, count);
      if (storesClear || SettledRunStaysWide(store, change, settled, count, storesClear)) {
        stays();
      } else {
        AddAndHandBackSettledRun(store, change, settled, count);
      }
    } else {
      AddAndHandBackSettledRun(store, change, settled, count);
    }
    std::memset(clear + p, storesClear ? 1 : 0, At(q - p));
    p = q;
  }
  for (const auto& b : s.bottomCells) taken[At(b.zone)] = 0;
}

// Whether the step record's settled entry of variable v holds the store's
// new value (see recordHoldsValue), and whether any does.
bool RecordHoldsValue(const peluna::SedimentState& s, int v) {
  const auto i = At(v - s.sedVarFirst);
  return i < s.recordHoldsValue.size() && s.recordHoldsValue[i] != 0;
}
bool AnyRecordHoldsValue(const peluna::SedimentState& s) {
  return std::find(s.recordHoldsValue.begin(), s.recordHoldsValue.end(), 1) != s.recordHoldsValue.end();
}

// AddAndHandBack variable by variable, wherever the stores lie in the
// settled store; a variable whose record holds the store's new value takes
// that value, kept at or above 0, and hands it back as it is.
void AddAndHandBackByVariable(peluna::Model& m) {
  auto& s = m.sediment;
  for (int v = s.sedVarFirst; v <= s.sedVarLast; ++v) {
    const int sc = m.cols.SedColumnOf(s.ColumnOf(v));
    const bool value = RecordHoldsValue(s, v);
    for (int p = 0; p < s.nSedZones; ++p) {
      double& store = s.Data(p, 1, v);
      double& record = m.WQ3F.sed(p, sc);
      if (value) {
        store = NonNegative(record);
        record = store;
      } else {
        store = NonNegative(store + record);
        record = store - m.WQ3D.sed(p, sc);
      }
    }
  }
}

// Every zone's stores take the state's settled store; along the rows where
// they line up, in one copy where the rows follow each other (a copy per
// zone of a few values costs more in calls than in copying).
void StoresFromSettled(peluna::Model& m) {
  auto& s = m.sediment;
  if (const int aligned = AlignedSettledColumn(m); aligned > 0) {
    auto& settled = m.WQ3D.sed;
    const std::size_t n = VariableCount(s);
    if (s.nSedZones <= 0) return;
    if (aligned == settled.firstCol() && At(settled.cols()) == n) {
      std::copy_n(&settled(0, aligned), n * At(s.nSedZones), &s.Data(0, 1, s.sedVarFirst));
      return;
    }
    for (int p = 0; p < s.nSedZones; ++p) std::copy_n(&settled(p, aligned), n, &s.Data(p, 1, s.sedVarFirst));
    return;
  }
  for (int v = s.sedVarFirst; v <= s.sedVarLast; ++v) {
    const int sc = m.cols.SedColumnOf(s.ColumnOf(v));
    for (int p = 0; p < s.nSedZones; ++p) s.Data(p, 1, v) = m.WQ3D.sed(p, sc);
  }
}

// Oxygen inhibition K / (K + O). Water free of oxygen with no half-saturation
// (K + O = 0) is anoxic: the full release.
float Inhibition(float K, float O) {
  const float s = K + O;
  return s != 0.0f ? K / s : 1.0f;
}
// Its complement O / (K + O), 0 under the same condition.
float Promotion(float K, float O) {
  const float s = K + O;
  return s != 0.0f ? O / s : 0.0f;
}

// Weighted mean of one step-record column over the listed cells: by volume
// under the lake model, by thickness under the other drivers; 0 without
// water.
float ColumnMean(peluna::Model& m, const peluna::CellPhysics& ph, peluna::StridedView values,
                 std::span<const int> cells) {
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
  double sum = 0.0, weight = 0.0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::size_t c = At(cells[i]);
    const double w = lake ? static_cast<double>(ph.DZ[c]) * ph.planArea[c] : static_cast<double>(ph.DZ[c]);
    if (!(w > 0.0)) continue;
    sum += w * values[i];
    weight += w;
  }
  return weight > 0.0 ? static_cast<float>(sum / weight) : 0.0f;
}

// What the release rates of one column take besides its cells.
struct ReleaseInputs {
  const peluna::CellPhysics& ph;
  peluna_utilities::CacheLookup<double>& lookup;  // Thetased^(T-20) per cell, keyed with Thetased
  float theta;
  float rate;
  std::span<const float> O;
  float K;
  float smpnh4;
};

// The release rate of every listed cell that is the bottom cell of its zone
// with sediment; nitrate adds the share of ammonium released as nitrate where
// there is oxygen. The nitrate test is taken out of the loop.
template <bool kNitrate>
void ReleaseRates(float* flux, std::span<const int> cells, const ReleaseInputs& in) {
  const float theta = in.theta, rate = in.rate, K = in.K, smpnh4 = in.smpnh4;
  auto response = [theta](float T) { return std::pow(theta, T - 20.0f); };
  peluna_utilities::CacheLookup<double>& lookup = in.lookup;
  const int* const bot2sed = in.ph.BOT2SED.data();
  const int* const sed2bot = in.ph.SED2BOT.data();
  const float* const sedArea = in.ph.sedArea.data();
  const float* const temperature = in.ph.temperature.data();
  const std::span<const float> O = in.O;
  for (const int cell : cells) {
    const auto c = At(cell);
    const int z = bot2sed[c];
    if (z < 0 || sed2bot[At(z)] != cell) continue;  // not the bottom cell of its zone
    if (!(sedArea[At(z)] > 0.0f)) continue;         // no sediment: no release
    const auto f = static_cast<float>(lookup.At(c, temperature[c], response));
    const float o = O[c];
    float release = f * rate * Inhibition(K, o);
    if constexpr (kNitrate) release += f * smpnh4 * Promotion(K, o);
    flux[At(z)] = release;
  }
}

using Stretch = peluna::ReleaseStretch;
// More pieces than this walk the list cell by cell: so few cells to a piece
// gain nothing by it.
constexpr std::size_t kMaxStretches = peluna::ReleaseStepShare::kMaxStretches;
using Stretches = std::array<Stretch, kMaxStretches>;

// Whether the n listed cells from row i on make one stretch, into piece.
// Every cell is tested, with no way out before the end, so that the test
// runs along the list and the maps; the sizes first keep every cell and
// zone in range of them.
ZLT_WIDE_VECTORS bool IsStretch(const peluna::CellPhysics& ph, std::span<const int> cells, std::size_t i, std::size_t n,
               Stretch& piece) {
  const int c0 = cells[i];
  if (c0 < 0 || At(c0) + n > ph.BOT2SED.size()) return false;
  const int z0 = ph.BOT2SED[At(c0)];
  if (z0 < 0 || At(z0) + n > ph.SED2BOT.size() || At(z0) + n > ph.sedArea.size()) return false;
  const int* const listed = cells.data() + i;
  const int* const bot2sed = ph.BOT2SED.data() + At(c0);
  const int* const sed2bot = ph.SED2BOT.data() + At(z0);
  int inStretch = 1;
  for (int k = 0; k < static_cast<int>(n); ++k) {
    inStretch &= (listed[k] == c0 + k) & (bot2sed[k] == z0 + k) & (sed2bot[k] == c0 + k);
  }
  piece = {i, n, c0, z0};
  return inStretch != 0;
}

// The listed cells as stretches, in list order; 0 where they do not make
// kMaxStretches stretches or fewer (then the list is walked cell by cell).
// Each piece's end is found by halving, as if the list rose by one a row
// until its next jump; IsStretch then tests every cell of the piece.
std::size_t StretchesOf(const peluna::CellPhysics& ph, std::span<const int> cells, Stretches& out) {
  const std::size_t n = cells.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < n;) {
    if (count == kMaxStretches) return 0;
    const int c0 = cells[i];
    auto follows = [&](std::size_t j) { return cells[j] == c0 + static_cast<int>(j - i); };
    std::size_t last = n - 1;
    if (!follows(last)) {
      std::size_t lo = i;
      while (last - lo > 1) {
        const std::size_t mid = lo + (last - lo) / 2;
        (follows(mid) ? lo : last) = mid;
      }
      last = lo;
    }
    if (!IsStretch(ph, cells, i, last + 1 - i, out[count])) return 0;
    ++count;
    i = last + 1;
  }
  return count;
}

// Whether a cell of the stretch with sediment (sedArea > 0) has a
// temperature other than the one its kept response was computed at; n
// cells from the stretch's first, their kept temperatures from lastT.
ZLT_WIDE_VECTORS bool AnyResponseStale(const float* sedArea, const float* T, const float* lastT, int n) {
  int stale = 0;
  for (int k = 0; k < n; ++k) stale |= (sedArea[k] > 0.0f) & !(T[k] == lastT[k]);
  return stale != 0;
}

// a where `where` holds, else b: chosen on the bits, so that a loop of such
// choices runs along its arrays without branches.
float Choose(bool where, float a, float b) {
  const std::uint32_t mask = 0u - static_cast<std::uint32_t>(where);
  return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & mask) | (std::bit_cast<std::uint32_t>(b) & ~mask));
}

// The release rates of n cells of a stretch into their zones' rates, from
// the cells' kept temperature responses (value): the arithmetic of
// ReleaseRates, cell by cell. The oxygen terms' divisions are made for every
// cell and used only where K + O is not 0; a cell without sediment takes
// the release of +0 that the column's rates start from.
template <bool kNitrate>
ZLT_WIDE_VECTORS void StretchRates(float* __restrict zoneFlux, const float* __restrict sedArea, const float* __restrict O,
                  const double* __restrict value, int n, float rate, float K, float smpnh4) {
  for (int k = 0; k < n; ++k) {
    const auto f = static_cast<float>(value[k]);
    const float o = O[k];
    const float s = K + o;
    const bool defined = s != 0.0f;
    float release = f * rate * Choose(defined, K / s, 1.0f);
    if constexpr (kNitrate) release += f * smpnh4 * Choose(defined, o / s, 0.0f);
    zoneFlux[k] = Choose(sedArea[k] > 0.0f, release, 0.0f);
  }
}

// The release rates of the stretches found by StretchesOf: cell c0 + k of a
// piece releases into zone z0 + k where it has sediment. The responses of
// the cells with sediment are brought up to date first where current is
// false (the step's first release; the others find them current).
template <bool kNitrate>
void StretchReleaseRates(float* flux, std::span<const Stretch> pieces, const ReleaseInputs& in, bool current) {
  const float theta = in.theta;
  auto response = [theta](float T) { return std::pow(theta, T - 20.0f); };
  for (const Stretch& p : pieces) {
    const int n = static_cast<int>(p.n);
    const float* const sedArea = in.ph.sedArea.data() + At(p.z0);
    const float* const temperature = in.ph.temperature.data() + At(p.c0);
    float* const lastT = in.lookup.lastT + At(p.c0);
    double* const value = in.lookup.value + At(p.c0);
    if (!current && AnyResponseStale(sedArea, temperature, lastT, n)) {
      for (int k = 0; k < n; ++k) {
        if (!(sedArea[k] > 0.0f) || temperature[k] == lastT[k]) continue;
        lastT[k] = temperature[k];
        value[k] = static_cast<double>(response(temperature[k]));
      }
    }
    StretchRates<kNitrate>(flux + At(p.z0), sedArea, in.O.data() + At(p.c0), value, n, in.rate, in.K, in.smpnh4);
  }
}

}  // namespace

void CheckSedimentServices(const peluna::Model& m) {
  if (m.sw.simASS && ChargeBalanceColumn(m) == 0) {
    zlt::Stop("WQ_configuration:  acid sulfate soils need the charge balance CHGBAL of the geochemistry, which "
              "carries their acidity");
  }
}

int ChargeBalanceColumn(const peluna::Model& m) {
  const int position = m.geochem.gc.colCHGBAL;
  const auto& list = m.cols.colDICHM;
  if (!m.sw.simGeochem || position < 1 || At(position) > list.size()) return 0;
  return list[At(position - 1)];
}

void DEFINESEDIMENTSUBSTRATE(peluna::Model& m) {
  auto& s = m.sediment;
  const int sc = m.cols.SedColumnOf(m.cols.colSUBSTRATE);
  for (int z = 0; z < s.nSedZones; ++z) s.SubstrateType[At(z)] = static_cast<int>(m.WQ3D.sed(z, sc));
}

void ConfigureStaticSediment(peluna::SedimentState& s, int nSedZones, int na3d) {
  s.nSedZones = nSedZones;
  s.nSedLayers = 1;
  s.nSedVars = na3d;
  s.sedVarFirst = 1;
  s.sedVarLast = na3d;
  s.na3d = na3d;
  s.SubstrateType.assign(At(nSedZones), 1);
  s.DissFluxRates.assign(At(nSedZones) * At(na3d), 0.0f);
  s.XSedFlux.assign(At(na3d), 0.0f);
  s.XSedFluxi.assign(At(na3d), 0.0f);
  s.SedimentData.assign(At(nSedZones) * At(na3d), 0.0f);
  s.SedColMap.resize(At(na3d));
  for (int v = 1; v <= na3d; ++v) s.SedColMap[At(v - 1)] = v;
  s.recordHoldsValue.assign(At(na3d), 0);
  s.zoneTaken.assign(At(nSedZones), 0);
  s.zoneStoreClear.assign(At(nSedZones), 0);
  s.releaseStep = {};
}

void GETSTATICSEDFLUX2(peluna::Model& m, const peluna::CellPhysics& ph, int col, std::span<const int> cells,
                       float rate, std::span<const float> O, float K) {
  auto& s = m.sediment;
  if (m.debug.file) {
    char line[64];
    std::snprintf(line, sizeof line, "      Calculating static dissolved sediment flux ...%3d", col);
    peluna::DebugLine(m.debug, line);
  }
  // The column's release rates, zone by zone from its first entry.
  float* const flux = s.DissFluxRates.data() + At(col - 1) * At(s.nSedZones);
  std::fill_n(flux, std::max(s.nSedZones, 0), 0.0f);
  const float theta = m.params.sediment.Thetased;
  const bool nitrate = col == m.cols.colNO3;
  const float smpnh4 = m.params.sediment.Smpnh4;
  // One parameter for every cell of the call.
  s.releaseT.Rekey(theta);
  peluna_utilities::CacheLookup lookup(s.releaseT);
  const ReleaseInputs in{ph, lookup, theta, rate, O, K, smpnh4};
  // The stretches of the list, and the responses of their cells, are the
  // same for every release of a step: found at its first.
  auto& share = s.releaseStep;
  const bool current = share.valid && share.cells == cells.data() && share.nCells == cells.size() &&
                       share.bot2sed == ph.BOT2SED.data() && share.sed2bot == ph.SED2BOT.data() &&
                       share.sedArea == ph.sedArea.data() && share.temperature == ph.temperature.data() &&
                       share.sizes[0] == ph.BOT2SED.size() && share.sizes[1] == ph.SED2BOT.size() &&
                       share.sizes[2] == ph.sedArea.size() &&
                       std::bit_cast<std::uint64_t>(share.modelTime) == std::bit_cast<std::uint64_t>(ph.modelTime) &&
                       std::bit_cast<std::uint32_t>(share.theta) == std::bit_cast<std::uint32_t>(theta);
  if (!current) {
    Stretches found;
    share.count = StretchesOf(ph, cells, found);
    std::copy_n(found.begin(), share.count, share.stretches.begin());
    share.cells = cells.data();
    share.nCells = cells.size();
    share.bot2sed = ph.BOT2SED.data();
    share.sed2bot = ph.SED2BOT.data();
    share.sedArea = ph.sedArea.data();
    share.temperature = ph.temperature.data();
    share.sizes[0] = ph.BOT2SED.size();
    share.sizes[1] = ph.SED2BOT.size();
    share.sizes[2] = ph.sedArea.size();
    share.modelTime = ph.modelTime;
    share.theta = theta;
  }
  const std::size_t count = share.count;
  // The stretches read the responses kept for their cells from the cache's
  // arrays, which hold every listed cell where sized at set-up.
  bool inCache = count > 0;
  for (std::size_t i = 0; i < count; ++i) inCache &= At(share.stretches[i].c0) + share.stretches[i].n <= lookup.size;
  // Only the stretch walk brings every response of the stretches up to date.
  share.valid = inCache;
  if (inCache) {
    const auto pieces = std::span<const Stretch>(share.stretches).first(count);
    nitrate ? StretchReleaseRates<true>(flux, pieces, in, current)
            : StretchReleaseRates<false>(flux, pieces, in, current);
    return;
  }
  nitrate ? ReleaseRates<true>(flux, cells, in) : ReleaseRates<false>(flux, cells, in);
}

void UPDATEBOTTOMWATERCONCS(peluna::Model& m, const peluna::CellPhysics& ph, int v, peluna::StridedView values,
                            std::span<const int> cells) {
  CollectBottomCells(m, ph, cells);
  ExchangeWithBottomCells(m, v, values);
}

void DOSEDIMENT(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                std::span<const int> sedPoints, int step, int stepPhase, peluna_units::Units* units) {
  using Clock = std::chrono::steady_clock;
  auto& s = m.sediment;
  if (m.config.pmode && ph.printStep) zlt::Out() << "    Sediment\n";
  if (step == 1 && m.sw.simSubstrate) {
    DEFINESEDIMENTSUBSTRATE(m);
    if (m.sw.simASS) INITIALISEASS(m, sedPoints, cells);
  }
  const auto start = Clock::now();
  peluna::DebugLine(m.debug, "    Sediment");
  // The static stores are what lies on the bed as the step finds it: the
  // lake's bed walk has moved the settled store with the rings since the
  // last settling (matter of slots that fell dry now lies on the new
  // water's bed). The acid sulfate soils, the release and the step's
  // changes all work on it. Where the stores line up with the settled store
  // and only the release reads them before the step's changes, only the
  // bottom cells' zones are taken (once their cells are known) and every
  // other store starts from the settled store as the changes are added.
  const int aligned = m.sw.simCANDI ? 0 : AlignedSettledColumn(m);
  const bool takeBottomOnly = aligned > 0 && !m.sw.simASS && !AnyRecordHoldsValue(s) &&
                              s.zoneTaken.size() >= At(std::max(s.nSedZones, 0)) &&
                              s.zoneStoreClear.size() >= s.zoneTaken.size();
  // Only the hand-back of the stores taken alone keeps track of the stores
  // known to hold +0; every other pass may write any of them.
  if (!takeBottomOnly) std::fill(s.zoneStoreClear.begin(), s.zoneStoreClear.end(), 0);
  if (!m.sw.simCANDI && !takeBottomOnly) StoresFromSettled(m);
  if (m.sw.simASS) {
    peluna::DebugLine(m.debug, "Start acid sulfate soils calculations...");
    ACIDSULFATESOILS(m, sedPoints, cells, ph.modelTime, units);
  }
  if (m.sw.simCANDI) {
    peluna::DebugLine(m.debug, "Start sediment diagenesis module...");
    GETCANDISEDFLUXES(m, step, stepPhase, units);
  }

  std::fill(s.XSedFlux.begin(), s.XSedFlux.end(), 0.0f);
  std::fill(s.XSedFluxi.begin(), s.XSedFluxi.end(), 0.0f);
  const int ts = ph.tsPos;
  CollectBottomCells(m, ph, cells);
  if (takeBottomOnly) TakeBottomStores(m, aligned);
  for (int v = s.sedVarFirst; v <= s.sedVarLast; ++v) {
    const int col = s.ColumnOf(v);
    if (m.ident.iden3D[At(col - 1)].kindFlag != peluna::kDissolved) continue;
    auto values = m.WQ3F.a3d.Column(col);
    const float before = values[At(ts)];
    const float meanBefore = m.config.itsf ? ColumnMean(m, ph, values, cells) : 0.0f;
    ExchangeWithBottomCells(m, v, values);
    s.XFlux(col) = values[At(ts)] - before;
    if (m.config.itsf) s.XFluxi(col) = ColumnMean(m, ph, values, cells) - meanBefore;
  }

  // Resuspension reaches the step record's settled entries as amounts over
  // the step already (its owners multiply by the step and the bed area), and
  // a debit is a change that must stay negative: no conversion of rates here.
  //
  // The diagenesis profiles are molar concentrations, not amounts: the
  // step's settled changes stay with the state's settled store, which the
  // profiles never overwrite.
  // The step's settled changes, of every variable (fish eggs among them):
  // a store gives up no more than it holds. Then the stores go back as the
  // change of the state's settled store. Where the stores and the settled
  // store line up and every record holds a change, both run zone by zone
  // along the rows in one pass.
  if (!m.sw.simCANDI) {
    if (takeBottomOnly) {
      AddAndHandBackTaken(m, aligned);
    } else if (aligned > 0 && !AnyRecordHoldsValue(s)) {
      AddAndHandBack(m, aligned);
    } else {
      AddAndHandBackByVariable(m);
    }
  }
  // The rows describe the sediment point of the time-series location, as the
  // chemistry's sediment series do: the last point may be one that never
  // holds bed (a lake's bottom-boundary-layer slot), warning every day.
  if (units != nullptr && ph.printStep) OUTPUTSEDIMENTTSFILES(m, *units, m.grid.ts.ts2D, ph.modelTime);

  // The step's releases are done: the next step finds its own stretches.
  s.releaseStep.valid = false;

  if (m.debug.file) {
    m.debug.sedimentTime = std::chrono::duration<float>(Clock::now() - start).count();
    peluna::DebugLine(m.debug, "    Sediment module completed OK");
    peluna::DebugLine(m.debug, "");
  }
}

void UPDATESEDIMENTDATAARRAY(peluna::Model& m) {
  // The sediment step takes the stores from the settled store when it
  // begins (see DOSEDIMENT): a copy here would be overwritten unread.
  if (m.sw.simCANDI) return;
  peluna::DebugLine(m.debug, "    Sediment module data array updated OK");
}

}  // namespace peluna_sediment
