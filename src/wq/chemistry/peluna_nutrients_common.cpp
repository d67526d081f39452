#include "wq/chemistry/peluna_nutrients_common.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/fortranformat.hpp"
#include "common/widevectors.hpp"
#include "wq/chemistry/peluna_chemistry_wide.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_limits.hpp"
#include "wq/core/peluna_utilities_resuspension.hpp"
#include "wq/core/peluna_utilities_support.hpp"
#include "wq/sediment/peluna_sediment.hpp"

#ifdef PELUNA_CHEMISTRY_WIDE
using peluna_chemistry_wide::CachedValues8;
#endif

namespace peluna_nutrients::detail {

namespace {
constexpr int kBacteriaTempSlot = peluna_params::kTempSlotBacteria;
// The longest time-series row: the time and 42 values, with its line end.
constexpr std::size_t kRowCapacity = 13 + 42 * 11 + 1;
}  // namespace

void SizeWork(peluna::Model& m, std::size_t sedPoints) {
  auto& w = m.nutrients.work;
  const auto n = static_cast<std::size_t>(std::max(m.grid.ngrids, 0));
  // The per-cell arrays also serve as per-point scratch.
  for (auto* v : {&w.a, &w.b, &w.c, &w.d, &w.e, &w.f, &w.g, &w.h}) v->assign(std::max(n, sedPoints), 0.0f);
  w.cellsA.assign(n, 0.0f);
  w.releaseO2.assign(n, 0.0f);
  w.releaseO2NO3.assign(n, 0.0f);
  w.pCO2.assign(n, 0.0f);
  w.pCO2Copied = false;
  w.pCO2Speciated.assign(n, 0u);
  w.pCO2SpeciatedCount = 0;
  for (auto* v : {&w.pointsA, &w.pointsB, &w.pointsC, &w.pointsD}) v->assign(sedPoints, 0.0f);
  w.pointsWhich.assign(sedPoints, 0u);
  w.row.reserve(kRowCapacity);
  w.bacterialT.Size(n);
  for (auto* c : {&w.nitrificationT, &w.oxygenDemandT, &w.denitrificationT}) c->Size(n);
  w.bacterialFactors.Size(n);
}

namespace {

// Whether the wide walks can gather the state's columns and the record's
// rows of n listed cells by offsets of 32 bits.
bool Indexable(const peluna::Model& m, std::size_t n) {
  constexpr std::size_t kIndexLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  const auto& state = m.WQ3D.a3d;
  return static_cast<std::size_t>(state.rows()) * static_cast<std::size_t>(state.cols()) < kIndexLimit &&
         (n + 8) * static_cast<std::size_t>(m.WQ3F.a3d.cols()) < kIndexLimit;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define NUTRIENTS_WIDE_CLOSE 1
// CloseColumn and CloseFloorBorrowing eight cells at a time in the wide
// vector instructions (the same operations on each cell, in the same order
// and precision; the choices as masks): the start values gathered by cell
// number (`startStride` apart), the record's rows by list position
// (`stride` apart) and written back one value at a time. Without a donor
// the values are only closed; amounts, where given, are added as rates
// first; `floored`, without a donor, raises each closed value to the floor.
// Return how many cells they did.
__attribute__((target("avx2"))) std::size_t CloseWide(const float* start, std::size_t startStride, float* values,
                                                      float* donors, std::size_t stride, const float* amounts,
                                                      const int* cells, std::size_t n, float dt,
                                                      bool floored = false) {
  const __m256 dtV = _mm256_set1_ps(dt), floor = _mm256_set1_ps(kFloor);
  const __m256i strideV = _mm256_set1_epi32(static_cast<int>(startStride));
  const __m256i rows =
      _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(stride)));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::size_t row = i * stride;
    const __m256i at = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), strideV);
    __m256 v = _mm256_i32gather_ps(values + row, rows, 4);
    if (amounts != nullptr) v = _mm256_add_ps(v, _mm256_div_ps(_mm256_loadu_ps(amounts + i), dtV));
    v = _mm256_add_ps(_mm256_i32gather_ps(start, at, 4), _mm256_mul_ps(dtV, v));
    alignas(32) float out[8];
    if (donors != nullptr) {
      const __m256 low = _mm256_cmp_ps(v, floor, _CMP_LT_OQ);
      const __m256 deficit = _mm256_sub_ps(floor, v);
      const __m256 donor = _mm256_i32gather_ps(donors + row, rows, 4);
      _mm256_store_ps(out, _mm256_blendv_ps(donor, _mm256_sub_ps(donor, deficit),
                                            _mm256_and_ps(low, _mm256_cmp_ps(deficit, donor, _CMP_LT_OQ))));
      for (std::size_t l = 0; l < 8; ++l) donors[row + l * stride] = out[l];
      v = _mm256_blendv_ps(v, floor, low);
    } else if (floored) {
      v = _mm256_blendv_ps(v, floor, _mm256_cmp_ps(v, floor, _CMP_LT_OQ));
    }
    _mm256_store_ps(out, v);
    for (std::size_t l = 0; l < 8; ++l) values[row + l * stride] = out[l];
  }
  return i;
}
#endif

}  // namespace

namespace {

template <bool kFloored>
void CloseColumnWalk(peluna::Model& m, std::span<const int> cells, int column) {
  const float dt = DtDays(m);
  const peluna::StridedView start = m.WQ3D.a3d.Column(column), record = m.WQ3F.a3d.Column(column);
  std::size_t first = 0;
#ifdef NUTRIENTS_WIDE_CLOSE
  if (cells.size() >= 8 && zlt::HasWideVectors() && Indexable(m, cells.size())) {
    first = CloseWide(&start[0], static_cast<std::size_t>(m.WQ3D.a3d.cols()), &record[0], nullptr,
                      static_cast<std::size_t>(m.WQ3F.a3d.cols()), nullptr, cells.data(), cells.size(), dt,
                      kFloored);
  }
#endif
  for (std::size_t i = first; i < cells.size(); ++i) {
    float& f = record[i];
    f = start[static_cast<std::size_t>(cells[i])] + dt * f;
    if constexpr (kFloored) {
      if (f < kFloor) f = kFloor;
    }
  }
}

}  // namespace

void CloseColumn(peluna::Model& m, std::span<const int> cells, int column) {
  CloseColumnWalk<false>(m, cells, column);
}

void CloseColumnFloored(peluna::Model& m, std::span<const int> cells, int column) {
  CloseColumnWalk<true>(m, cells, column);
}

void CloseFloorBorrowing(peluna::Model& m, std::span<const int> cells, int column, int donor,
                         std::span<const float> amounts) {
  const float dt = DtDays(m);
  const peluna::StridedView start = m.WQ3D.a3d.Column(column), values = m.WQ3F.a3d.Column(column),
                            donors = m.WQ3F.a3d.Column(donor);
  const bool adds = !amounts.empty();
  std::size_t first = 0;
#ifdef NUTRIENTS_WIDE_CLOSE
  if (cells.size() >= 8 && column != donor && zlt::HasWideVectors() && Indexable(m, cells.size())) {
    first = CloseWide(&start[0], static_cast<std::size_t>(m.WQ3D.a3d.cols()), &values[0], &donors[0],
                      static_cast<std::size_t>(m.WQ3F.a3d.cols()), adds ? amounts.data() : nullptr, cells.data(),
                      cells.size(), dt);
  }
#endif
  for (std::size_t i = first; i < cells.size(); ++i) {
    float& v = values[i];
    if (adds) v += amounts[i] / dt;
    CloseFloorBorrowingCell(start[static_cast<std::size_t>(cells[i])], dt, v, donors[i]);
  }
}

void Floor(peluna::Model& m, std::size_t n, int column) {
  const peluna::StridedView values = m.WQ3F.a3d.Column(column);
  for (std::size_t i = 0; i < n; ++i) {
    float& v = values[i];
    if (v < kFloor) v = kFloor;
  }
}

#ifdef PELUNA_CHEMISTRY_WIDE
#define NUTRIENTS_WIDE_RESPONSES 1
#endif

void BacterialTemperature(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                          std::span<float> fT) {
  auto& cache = m.nutrients.work.bacterialT;
  const auto& p = m.params.temperature;
  RunSharedResponse response{[&](float T) { return peluna_utilities::FTN(p, kBacteriaTempSlot, T); }};
  const auto key = peluna_utilities::TemperatureKeyOf(p, kBacteriaTempSlot);
#ifdef NUTRIENTS_WIDE_RESPONSES
  if (cells.size() >= 8 && zlt::HasWideVectors()) {
    // Eight cells at a time straight from the cache where all of them hit
    // it, else one by one as CachedResponses takes them.
    cache.Rekey(key);
    peluna_utilities::CacheLookup lookup(cache);
    const float* const T = ph.temperature.data();
    std::size_t i = 0;
    for (; i < cells.size(); i += 8) {
      const std::size_t end = std::min(i + 8, cells.size());
      if (end == i + 8 && lookup.size > 0 &&
          CachedValues8(cells.data() + i, T, lookup.lastT, lookup.value, lookup.size, fT.data() + i)) {
        continue;
      }
      for (std::size_t k = i; k < end; ++k) {
        const auto cell = static_cast<std::size_t>(cells[k]);
        fT[k] = static_cast<float>(lookup.At(cell, T[cell], [&](float t) { return response(t); }));
      }
    }
    return;
  }
#endif
  peluna_utilities::CachedResponses(fT, cache, key, cells, ph.temperature, [&](float T) { return response(T); });
}

namespace {

// The oxygen factor (DO + fanB KDOB)/(DO + KDOB) for oxygen DO at the start
// of the step.
float OxygenFactor(double DO, float fanB, float KDOB) {
  // No oxygen and no half saturation: no breakdown rather than a NaN.
  return peluna_utilities::detail::FiniteOrZero((DO + static_cast<double>(fanB) * KDOB) / (DO + KDOB));
}

// The smaller of the oxygen factor fDO and the bacterial factor
// pref B/(kOCB + B) for bacteria B at the start of the step.
float BacterialLimitOf(float fDO, double B, float pref, float kOCB) {
  float lim = fDO;
  const float fBAC = peluna_utilities::detail::FiniteOrZero(pref * B / (kOCB + B));
  if (fBAC < lim) lim = fBAC;
  return lim;
}

// The smaller of the oxygen factor and, with bacteria, the bacterial factor.
float LimitOf(double DO, double B, float pref, float fanB, float KDOB, float kOCB, bool bacteria) {
  const float fDO = OxygenFactor(DO, fanB, KDOB);
  return bacteria ? BacterialLimitOf(fDO, B, pref, kOCB) : fDO;
}

}  // namespace

void BacterialLimit(peluna::Model& m, std::span<const int> cells, float pref, std::span<float> fLim) {
  const auto& bac = m.params.bac;
  const float fanB = bac.fanB, KDOB = bac.KDOB, kOCB = bac.kOCB;
  const peluna::StridedView DO = m.WQ3D.a3d.Column(m.cols.colDO);
  if (!m.sw.simBacteria) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      fLim[i] = LimitOf(DO[static_cast<std::size_t>(cells[i])], 0.0, pref, fanB, KDOB, kOCB, false);
    }
    return;
  }
  const peluna::StridedView BAC = m.WQ3D.a3d.Column(m.cols.colBAC);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto k = static_cast<std::size_t>(cells[i]);
    fLim[i] = LimitOf(DO[k], BAC[k], pref, fanB, KDOB, kOCB, true);
  }
}

namespace {

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

#if defined(__GNUC__) && defined(__x86_64__)
#define NUTRIENTS_WIDE_MEMO 1
// MemoHolds' look eight cells at a time in the wide vector instructions,
// their inputs gathered by index (DO and BAC `stride` apart, BAC null
// without bacteria): false at the first eight with a difference, else true
// with `done` the cells looked at (the caller looks at the rest).
__attribute__((target("avx2"))) bool MemoHoldsWide(const peluna::BacterialFactorMemo& f, const int* cells,
                                                   std::size_t n, const float* DO, const float* BAC,
                                                   std::size_t stride, const float* T, std::size_t& done) {
  const __m256i strideV = _mm256_set1_epi32(static_cast<int>(stride));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i));
    auto held = [&](const auto& v) __attribute__((target("avx2"))) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.data() + i));
    };
    const __m256i at = _mm256_mullo_epi32(c, strideV);
    __m256i diff = _mm256_xor_si256(c, held(f.cells));
    diff = _mm256_or_si256(diff, _mm256_xor_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(DO), at, 4),
                                                  held(f.DO)));
    diff = _mm256_or_si256(diff, _mm256_xor_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(T), c, 4),
                                                  held(f.T)));
    if (BAC != nullptr) {
      diff = _mm256_or_si256(
          diff, _mm256_xor_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(BAC), at, 4), held(f.BAC)));
    }
    if (!_mm256_testz_si256(diff, diff)) return false;
  }
  done = i;
  return true;
}

// The limitations of FillLimitSlots four cells at a time in the wide vector
// instructions (BacterialLimitOf's operations on each cell, in the same
// order and precision); returns how many cells it did.
__attribute__((target("avx2"))) std::size_t FillLimitsWide(const peluna::BacterialFactorMemo& f, float* const* out,
                                                            const float* prefs, std::size_t count, float kOCB) {
  const __m256d K = _mm256_set1_pd(static_cast<double>(kOCB));
  const __m256d limit = _mm256_set1_pd(static_cast<double>(std::numeric_limits<float>::max()));
  const __m256d sign = _mm256_set1_pd(-0.0);
  std::size_t i = 0;
  for (; i + 4 <= f.n; i += 4) {
    const __m128 fDO = _mm_loadu_ps(f.fDO.data() + i);
    const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.BAC.data() + i));
    const __m256d B = _mm256_cvtps_pd(_mm_castsi128_ps(bits));
    const __m256d denominator = _mm256_add_pd(K, B);
    for (std::size_t j = 0; j < count; ++j) {
      const __m256d x = _mm256_div_pd(_mm256_mul_pd(_mm256_set1_pd(static_cast<double>(prefs[j])), B), denominator);
      const __m256d finite = _mm256_cmp_pd(_mm256_andnot_pd(sign, x), limit, _CMP_LE_OQ);
      const __m128 fBAC = _mm256_cvtpd_ps(_mm256_and_pd(finite, x));
      _mm_storeu_ps(out[j] + i, _mm_blendv_ps(fDO, fBAC, _mm_cmplt_ps(fBAC, fDO)));
    }
  }
  return i;
}

// The memo's inputs and oxygen factors of the listed cells eight at a time
// (OxygenFactor's operations on each cell, in the same order and precision),
// gathered as MemoHoldsWide gathers them; returns how many cells it did.
__attribute__((target("avx2"))) std::size_t MemoFillWide(peluna::BacterialFactorMemo& f, const int* cells,
                                                         std::size_t n, const float* DO, const float* BAC,
                                                         std::size_t stride, const float* T, float fanB, float KDOB) {
  const __m256i strideV = _mm256_set1_epi32(static_cast<int>(stride));
  const __m256d K = _mm256_set1_pd(static_cast<double>(KDOB));
  const __m256d anoxic = _mm256_set1_pd(static_cast<double>(fanB) * KDOB);
  const __m256d limit = _mm256_set1_pd(static_cast<double>(std::numeric_limits<float>::max()));
  const __m256d sign = _mm256_set1_pd(-0.0);
  auto factor = [&](__m128 o) __attribute__((target("avx2"))) {
    const __m256d d = _mm256_cvtps_pd(o);
    const __m256d x = _mm256_div_pd(_mm256_add_pd(d, anoxic), _mm256_add_pd(d, K));
    return _mm256_cvtpd_ps(_mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, x), limit, _CMP_LE_OQ), x));
  };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i));
    const __m256i at = _mm256_mullo_epi32(c, strideV);
    auto put = [&](auto& v, __m256i x) __attribute__((target("avx2"))) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(v.data() + i), x);
    };
    put(f.cells, c);
    const __m256 o = _mm256_i32gather_ps(DO, at, 4);
    put(f.DO, _mm256_castps_si256(o));
    put(f.BAC, BAC != nullptr ? _mm256_i32gather_epi32(reinterpret_cast<const int*>(BAC), at, 4)
                              : _mm256_setzero_si256());
    put(f.T, _mm256_i32gather_epi32(reinterpret_cast<const int*>(T), c, 4));
    _mm256_storeu_ps(f.fDO.data() + i,
                     _mm256_set_m128(factor(_mm256_extractf128_ps(o, 1)), factor(_mm256_castps256_ps128(o))));
  }
  return i;
}
#endif

// Whether memo `f` holds the factors of the listed cells for their start
// oxygen DO, bacteria BAC (read only with bacteria) and temperatures T.
bool MemoHolds(const peluna::BacterialFactorMemo& f, std::span<const int> cells, peluna::StridedView DO,
               peluna::StridedView BAC, std::span<const float> T, bool bacteria, std::size_t stride) {
  const std::size_t n = cells.size();
  if (f.n != n || f.n == 0 || f.bacteria != bacteria) return false;
  std::size_t first = 0;
#ifdef NUTRIENTS_WIDE_MEMO
  if (zlt::HasWideVectors() && stride > 0) {
    if (!MemoHoldsWide(f, cells.data(), n, &DO[0], bacteria ? &BAC[0] : nullptr, stride, T.data(), first)) {
      return false;
    }
  }
#endif
  // A cell's differences ORed together, and the first cell that differs
  // ends the look: the first call of a step finds the oxygen changed at once.
  for (std::size_t i = first; i < n; ++i) {
    const int c = cells[i];
    const auto k = static_cast<std::size_t>(c);
    std::uint32_t diff =
        static_cast<std::uint32_t>(c ^ f.cells[i]) | (Bits(DO[k]) ^ f.DO[i]) | (Bits(T[k]) ^ f.T[i]);
    if (bacteria) diff |= Bits(BAC[k]) ^ f.BAC[i];
    if (diff != 0u) return false;
  }
  return true;
}

// Brings the memo up to the listed cells: when any input differs from what
// it holds, keeps the new inputs with their temperature and oxygen factors
// and drops every limitation. The caller has checked that it has room.
void Refresh(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  auto& f = m.nutrients.work.bacterialFactors;
  const std::size_t n = cells.size();
  const auto& bac = m.params.bac;
  const std::array<std::uint32_t, 3> constants{Bits(bac.fanB), Bits(bac.KDOB), Bits(bac.kOCB)};
  const auto response = peluna_utilities::TemperatureKeyOf(m.params.temperature, kBacteriaTempSlot);
  const bool bacteria = m.sw.simBacteria;
  const peluna::StridedView DO = m.WQ3D.a3d.Column(m.cols.colDO);
  const peluna::StridedView BAC = bacteria ? m.WQ3D.a3d.Column(m.cols.colBAC) : peluna::StridedView{};
  // The wide look gathers by offsets of 32 bits.
  const auto& state = m.WQ3D.a3d;
  const std::size_t stride =
      static_cast<std::size_t>(state.rows()) * static_cast<std::size_t>(state.cols()) <
              static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
          ? static_cast<std::size_t>(state.cols())
          : 0;
  if (constants == f.constants && response == f.response &&
      MemoHolds(f, cells, DO, BAC, ph.temperature, bacteria, stride)) {
    return;
  }
  std::size_t first = 0;
#ifdef NUTRIENTS_WIDE_MEMO
  if (n >= 8 && stride > 0 && zlt::HasWideVectors()) {
    first = MemoFillWide(f, cells.data(), n, &DO[0], bacteria ? &BAC[0] : nullptr, stride, ph.temperature.data(),
                         bac.fanB, bac.KDOB);
  }
#endif
  for (std::size_t i = first; i < n; ++i) {
    const auto k = static_cast<std::size_t>(cells[i]);
    f.cells[i] = cells[i];
    f.DO[i] = Bits(DO[k]);
    f.BAC[i] = bacteria ? Bits(BAC[k]) : 0u;
    f.T[i] = Bits(ph.temperature[k]);
    f.fDO[i] = OxygenFactor(DO[k], bac.fanB, bac.KDOB);
  }
  f.n = n;
  f.bacteria = bacteria;
  f.constants = constants;
  f.response = response;
  f.prefs = f.next = 0;
  BacterialTemperature(m, ph, cells, std::span<float>(f.fT).first(n));
}

// The memo's slot of the limitation of preference `pref` at the cells it
// holds: the slot that holds it, or (`fresh`, to be worked out) a slot taken
// over for it, never one of `kept` (bit s for slot s: slots the caller still
// reads).
std::size_t TakeLimitSlot(peluna::BacterialFactorMemo& f, float pref, unsigned kept, bool& fresh) {
  const std::uint32_t key = Bits(pref);
  fresh = false;
  for (std::size_t s = 0; s < f.prefs; ++s) {
    if (f.pref[s] == key) return s;
  }
  std::size_t s = f.prefs;
  if (s < f.kPrefs) {
    ++f.prefs;
  } else {
    s = f.next;
    while ((kept >> s) & 1u) s = (s + 1) % f.kPrefs;
    f.next = (s + 1) % f.kPrefs;
  }
  f.pref[s] = key;
  fresh = true;
  return s;
}

// Works out the limitations of the `count` slots `slots` (preferences
// `prefs`) at the cells the memo holds, BacterialLimit with the oxygen factor
// and the bacteria the memo keeps: one walk for all of them.
void FillLimitSlots(const peluna::Model& m, peluna::BacterialFactorMemo& f,
                    const std::array<std::size_t, peluna::BacterialFactorMemo::kPrefs>& slots,
                    const std::array<float, peluna::BacterialFactorMemo::kPrefs>& prefs, std::size_t count) {
  if (count == 0) return;
  if (!f.bacteria) {
    for (std::size_t j = 0; j < count; ++j) std::copy_n(f.fDO.begin(), f.n, f.fLim[slots[j]].begin());
    return;
  }
  const float kOCB = m.params.bac.kOCB;
  std::array<float*, peluna::BacterialFactorMemo::kPrefs> out{};
  for (std::size_t j = 0; j < count; ++j) out[j] = f.fLim[slots[j]].data();
  std::size_t first = 0;
#ifdef NUTRIENTS_WIDE_MEMO
  if (zlt::HasWideVectors()) first = FillLimitsWide(f, out.data(), prefs.data(), count, kOCB);
#endif
  for (std::size_t i = first; i < f.n; ++i) {
    const float fDO = f.fDO[i];
    const double B = std::bit_cast<float>(f.BAC[i]);
    for (std::size_t j = 0; j < count; ++j) out[j][i] = BacterialLimitOf(fDO, B, prefs[j], kOCB);
  }
}

// The temperature factor and the limitations of the preferences `prefs` (at
// most as many as the memo keeps) at the listed cells, the limitations into
// *fLims[p], with one look at the memo's inputs for all of them.
std::span<const float> FactorSet(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                                 std::span<const float> prefs, std::span<std::span<const float>* const> fLims) {
  auto& w = m.nutrients.work;
  auto& f = w.bacterialFactors;
  const std::size_t n = cells.size();
  if (n > f.fT.size()) {
    // More cells than the memo was sized for: worked out in work arrays
    // that the breakdowns leave alone.
    const auto fT = Unfilled(w.a, n);
    BacterialTemperature(m, ph, cells, fT);
    const std::array<std::vector<float>*, peluna::BacterialFactorMemo::kPrefs> lims{&w.b, &w.f, &w.g, &w.h};
    for (std::size_t p = 0; p < prefs.size(); ++p) {
      const auto fLim = Unfilled(*lims[p], n);
      BacterialLimit(m, cells, prefs[p], fLim);
      *fLims[p] = fLim;
    }
    return fT;
  }
  Refresh(m, ph, cells);
  unsigned kept = 0u;
  std::array<std::size_t, peluna::BacterialFactorMemo::kPrefs> freshSlots{};
  std::array<float, peluna::BacterialFactorMemo::kPrefs> freshPrefs{};
  std::size_t fresh = 0;
  for (std::size_t p = 0; p < prefs.size(); ++p) {
    bool toFill = false;
    const std::size_t s = TakeLimitSlot(f, prefs[p], kept, toFill);
    kept |= 1u << s;
    if (toFill) {
      freshSlots[fresh] = s;
      freshPrefs[fresh] = prefs[p];
      ++fresh;
    }
    *fLims[p] = std::span<const float>(f.fLim[s]).first(n);
  }
  FillLimitSlots(m, f, freshSlots, freshPrefs, fresh);
  return std::span<const float>(f.fT).first(n);
}

}  // namespace

BacterialFactorSpans BacterialFactors(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                                      float pref) {
  BacterialFactorSpans out;
  std::span<const float>* const lim = &out.fLim;
  out.fT = FactorSet(m, ph, cells, std::span<const float>(&pref, 1), std::span(&lim, 1));
  return out;
}

bool OrganicFactorsKept(const peluna::Model& m, std::span<const int> cells) {
  return cells.size() <= m.nutrients.work.bacterialFactors.fT.size();
}

OrganicFactors OrganicBreakdownFactors(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  const auto& bac = m.params.bac;
  auto inUse = [](int pools) { return std::min(static_cast<std::size_t>(std::max(pools, 0)), OrganicFactors::kPools); };
  OrganicFactors out;
  std::array<float, 2 * OrganicFactors::kPools> prefs{};
  std::array<std::span<const float>*, 2 * OrganicFactors::kPools> lims{};
  std::size_t count = 0;
  for (std::size_t p = 0; p < inUse(m.cols.nPOM); ++p, ++count) {
    prefs[count] = bac.PbPOC[p];
    lims[count] = &out.particulate[p];
  }
  for (std::size_t p = 0; p < inUse(m.cols.nDOM); ++p, ++count) {
    prefs[count] = bac.PbDOC[p];
    lims[count] = &out.dissolved[p];
  }
  out.fT = FactorSet(m, ph, cells, std::span<const float>(prefs).first(count),
                     std::span<std::span<const float>* const>(lims).first(count));
  return out;
}

namespace {

// One cell of the breakdown: the closed value of `from` (start x0, record
// entry closed) less the amount d taken, which goes to `to` (record entry
// gained) as a rate.
template <bool kNothingLifted, bool kFloored>
inline void BreakdownCell(float x0, float dt, float rate, float fT, float fLim, float& closedEntry, float& gained,
                          float& D) {
  float closed = x0 + dt * closedEntry;
  float d = rate * fT * fLim * x0 * dt;
  if (d > closed) d = closed;
  D = d;
  closed -= d;
  if constexpr (kNothingLifted) closed += 0.0f;  // what ResuspendSettled adds
  if constexpr (kFloored) {
    if (closed < kFloor) closed = kFloor;
  }
  closedEntry = closed;
  gained += d / dt;
}

// The columns a breakdown walks: the start values by cell number, the
// record's rows by list position, all `stride` apart.
struct BreakdownColumns {
  const float* start;
  float* closed;
  float* gained;
  std::size_t startStride;
  std::size_t stride;
};

template <bool kNothingLifted, bool kFloored>
void BreakdownLoop(const BreakdownColumns& c, const int* cells, std::size_t first, std::size_t n, float dt, float rate,
                   const float* fTs, const float* fLims, float* D) {
  // Each cell closed as it comes: one walk over the column instead of two.
  // The closed value is written back once, after the amount is taken.
  for (std::size_t i = first; i < n; ++i) {
    BreakdownCell<kNothingLifted, kFloored>(c.start[static_cast<std::size_t>(cells[i]) * c.startStride], dt, rate,
                                            fTs[i], fLims[i], c.closed[i * c.stride], c.gained[i * c.stride], D[i]);
  }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define NUTRIENTS_WIDE_BREAKDOWN 1
// BreakdownLoop eight cells at a time in the wide vector instructions, for a
// processor that has them: the same operations on each cell, in the same
// order and precision, its choices made as masks; the columns gathered by
// index and written back one value at a time; the last n % 8 cells one by
// one. The caller vouches that every offset fits an index of 32 bits and
// that the two record columns differ.
template <bool kNothingLifted, bool kFloored>
__attribute__((target("avx2"))) void BreakdownWide(const BreakdownColumns& c, const int* cells, std::size_t n,
                                                   float dt, float rate, const float* fTs, const float* fLims,
                                                   float* D) {
  const __m256 dtV = _mm256_set1_ps(dt), rateV = _mm256_set1_ps(rate), zero = _mm256_setzero_ps(),
               floor = _mm256_set1_ps(kFloor);
  const __m256i startStride = _mm256_set1_epi32(static_cast<int>(c.startStride));
  const __m256i step = _mm256_set1_epi32(static_cast<int>(8 * c.stride));
  __m256i rows = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                    _mm256_set1_epi32(static_cast<int>(c.stride)));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i at = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), startStride);
    const __m256 x0 = _mm256_i32gather_ps(c.start, at, 4);
    float* const closedRow = c.closed + i * c.stride;
    float* const gainedRow = c.gained + i * c.stride;
    __m256 closed = _mm256_add_ps(x0, _mm256_mul_ps(dtV, _mm256_i32gather_ps(c.closed + 0, rows, 4)));
    __m256 d = _mm256_mul_ps(
        _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(rateV, _mm256_loadu_ps(fTs + i)), _mm256_loadu_ps(fLims + i)), x0),
        dtV);
    d = _mm256_blendv_ps(d, closed, _mm256_cmp_ps(d, closed, _CMP_GT_OQ));
    _mm256_storeu_ps(D + i, d);
    closed = _mm256_sub_ps(closed, d);
    if constexpr (kNothingLifted) closed = _mm256_add_ps(closed, zero);
    if constexpr (kFloored) closed = _mm256_blendv_ps(closed, floor, _mm256_cmp_ps(closed, floor, _CMP_LT_OQ));
    const __m256 gained = _mm256_add_ps(_mm256_i32gather_ps(c.gained + 0, rows, 4), _mm256_div_ps(d, dtV));
    alignas(32) float closedOut[8];
    alignas(32) float gainedOut[8];
    _mm256_store_ps(closedOut, closed);
    _mm256_store_ps(gainedOut, gained);
    for (std::size_t l = 0; l < 8; ++l) {
      closedRow[l * c.stride] = closedOut[l];
      gainedRow[l * c.stride] = gainedOut[l];
    }
    rows = _mm256_add_epi32(rows, step);
  }
  BreakdownLoop<kNothingLifted, kFloored>(c, cells, i, n, dt, rate, fTs, fLims, D);
}
#endif

template <bool kNothingLifted, bool kFloored>
void BreakdownWalk(peluna::Model& m, std::span<const int> cells, int from, int to, float rate,
                   BacterialFactorSpans factors, std::span<float> D) {
  const std::size_t n = cells.size();
  if (n == 0) return;
  const float dt = DtDays(m);
  auto& state = m.WQ3D.a3d;
  auto& record = m.WQ3F.a3d;
  // The views check the columns; the walk runs on their first entries.
  const peluna::StridedView start = state.Column(from);
  const peluna::StridedView closedCol = record.Column(from), toCol = record.Column(to);
  const BreakdownColumns c{&start[0], &closedCol[0], &toCol[0], static_cast<std::size_t>(state.cols()),
                           static_cast<std::size_t>(record.cols())};
#ifdef NUTRIENTS_WIDE_BREAKDOWN
  constexpr std::size_t kIndexLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  const bool indexable = static_cast<std::size_t>(state.rows()) * c.startStride < kIndexLimit &&
                         (n + 8) * c.stride < kIndexLimit;
  if (from != to && indexable && zlt::HasWideVectors()) {
    BreakdownWide<kNothingLifted, kFloored>(c, cells.data(), n, dt, rate, factors.fT.data(), factors.fLim.data(),
                                            D.data());
    return;
  }
#endif
  BreakdownLoop<kNothingLifted, kFloored>(c, cells.data(), 0, n, dt, rate, factors.fT.data(), factors.fLim.data(),
                                          D.data());
}

}  // namespace

void Breakdown(peluna::Model& m, std::span<const int> cells, int from, int to, float rate,
               BacterialFactorSpans factors, bool nothingLifted, std::span<float> D, bool floored) {
  if (nothingLifted && floored) {
    BreakdownWalk<true, true>(m, cells, from, to, rate, factors, D);
  } else if (nothingLifted) {
    BreakdownWalk<true, false>(m, cells, from, to, rate, factors, D);
  } else {
    BreakdownWalk<false, false>(m, cells, from, to, rate, factors, D);
  }
}

float DomainMean(const peluna::Model& m, std::span<const int> cells, std::span<const float> values) {
  return peluna_utilities::VINTEGRATE(values.first(cells.size()), m.grid.DWQ, m.run.DriverID, cells);
}

float ContactArea(const peluna::Model& m, const peluna::CellPhysics& ph, int k) {
  if (m.run.DriverID == peluna::kDriverTOVRAL) return ph.planArea[static_cast<std::size_t>(k)];
  const int p = ph.BOT2SED[static_cast<std::size_t>(k)];
  return p >= 0 ? ph.sedArea[static_cast<std::size_t>(p)] : 0.0f;
}

void ResuspensionFlux(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> sedPoints,
                      std::span<const float> C, float r, float sc, float k, std::span<float> flux) {
  auto& w = m.nutrients.work;
  const std::size_t n = sedPoints.size();
  auto S = WorkSpan(w.pointsC, n);
  auto A = WorkSpan(w.pointsD, n);
  for (std::size_t j = 0; j < n; ++j) {
    const auto p = static_cast<std::size_t>(sedPoints[j]);
    S[j] = ph.stress[p];
    A[j] = ph.sedArea[p];
  }
  peluna_utilities::RESUSPENSION(flux.first(n), C, S, A, r, sc, k, m.run.DT, m.debug);
}

namespace {

// HoldsWater and FluxToConcentration with the driver test (`lake`) and the
// step DT [s] taken once by the caller.
bool HoldsWaterAt(bool lake, const peluna::CellPhysics& ph, int b) {
  const auto bb = static_cast<std::size_t>(b);
  return ph.DZ[bb] > 0.0f && (!lake || ph.planArea[bb] > 0.0f);
}

float ConcentrationAt(bool lake, float DT, const peluna::CellPhysics& ph, int p, int b, float F) {
  const auto bb = static_cast<std::size_t>(b);
  double c = static_cast<double>(F) * DT / ph.DZ[bb];
  if (lake) c *= static_cast<double>(ph.sedArea[static_cast<std::size_t>(p)]) / ph.planArea[bb];
  // A bottom cell without thickness or area holds no water to receive it.
  return peluna_utilities::detail::FiniteOrZero(c);
}

}  // namespace

bool LiftsNothing(const peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> sedPoints,
                  std::span<const float> F) {
  const float DT = m.run.DT;
  if (!(DT > 0.0f && DT <= std::numeric_limits<float>::max())) return false;
  // Bitwise, so that a -0 or a NaN flux takes the full arithmetic.
  std::uint32_t bits = 0u;
  bool finiteAreas = true;
  for (std::size_t j = 0; j < sedPoints.size(); ++j) {
    bits |= std::bit_cast<std::uint32_t>(F[j]);
    const float area = ph.sedArea[static_cast<std::size_t>(sedPoints[j])];
    finiteAreas &= area >= 0.0f && area <= std::numeric_limits<float>::max();
  }
  return bits == 0u && finiteAreas;
}

#ifdef NUTRIENTS_WIDE_MEMO
namespace {

// QuietStressBound's walk eight points at a time in the wide vector
// instructions, stress and area gathered by point: the largest stress into
// `bound` (only read where every stress is a number, so which of two equal
// stresses it holds does not matter), false into `usable` at a NaN stress or
// an area below 0, NaN or beyond the largest float; returns how many points
// it did.
__attribute__((target("avx2"))) std::size_t StressBoundWide(const int* points, std::size_t n, const float* stress,
                                                             const float* area, float& bound, bool& usable) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 largest = _mm256_set1_ps(std::numeric_limits<float>::max());
  __m256 top = _mm256_set1_ps(bound);
  __m256 ok = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + i));
    const __m256 s = _mm256_i32gather_ps(stress, at, 4);
    const __m256 a = _mm256_i32gather_ps(area, at, 4);
    ok = _mm256_and_ps(ok, _mm256_and_ps(_mm256_cmp_ps(s, s, _CMP_ORD_Q),
                                         _mm256_and_ps(_mm256_cmp_ps(a, zero, _CMP_GE_OQ),
                                                       _mm256_cmp_ps(a, largest, _CMP_LE_OQ))));
    top = _mm256_max_ps(top, s);
  }
  alignas(32) float lanes[8];
  _mm256_store_ps(lanes, top);
  for (const float v : lanes) {
    if (v > bound) bound = v;
  }
  usable = usable && _mm256_movemask_ps(ok) == 0xFF;
  return i;
}

}  // namespace
#endif

float QuietStressBound(const peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> sedPoints) {
  constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
  if (m.debug.file) return kNone;
  const float DT = m.run.DT;
  if (!(DT > 0.0f && DT <= std::numeric_limits<float>::max())) return kNone;
  float bound = -std::numeric_limits<float>::infinity();
  bool usable = true;
#ifdef NUTRIENTS_WIDE_MEMO
  if (sedPoints.size() >= 8 && zlt::HasWideVectors()) {
    sedPoints = sedPoints.subspan(
        StressBoundWide(sedPoints.data(), sedPoints.size(), ph.stress.data(), ph.sedArea.data(), bound, usable));
  }
#endif
  for (const int p : sedPoints) {
    const auto q = static_cast<std::size_t>(p);
    const float stress = ph.stress[q], area = ph.sedArea[q];
    // A NaN stress is below no critical stress: it leaves no bound.
    usable &= stress == stress && area >= 0.0f && area <= std::numeric_limits<float>::max();
    if (stress > bound) bound = stress;
  }
  return usable ? bound : kNone;
}

bool HoldsWater(const peluna::Model& m, const peluna::CellPhysics& ph, int b) {
  return HoldsWaterAt(m.run.DriverID == peluna::kDriverTOVRAL, ph, b);
}

float FluxToConcentration(const peluna::Model& m, const peluna::CellPhysics& ph, int p, int b, float F) {
  return ConcentrationAt(m.run.DriverID == peluna::kDriverTOVRAL, m.run.DT, ph, p, b, F);
}

void ResuspendSettled(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                      std::span<const int> sedPoints, int column, float r, float sc, float k, std::span<float> added) {
  ResuspendSettled(m, ph, cells, sedPoints, column, r, sc, k, QuietStressBound(m, ph, sedPoints), added);
}

namespace {

// The concentration each bottom cell gains, per cell of the grid, with only
// the listed cells' entries set to 0 first: a bottom cell that is not listed
// takes a value nobody reads.
std::span<float> LiftedConcentrations(peluna::Model& m, std::span<const int> cells) {
  auto RES3D = Unfilled(m.nutrients.work.cellsA, static_cast<std::size_t>(m.grid.ngrids));
  for (const int c : cells) RES3D[static_cast<std::size_t>(c)] = 0.0f;
  return RES3D;
}

// Lifts the fluxes F of the listed points (j of which[j], in order) from the
// settled store of `column` into their bottom cells' entries of RES3D.
void LiftInto(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> sedPoints, int column,
              std::span<const float> F, std::span<const std::uint32_t> which, std::span<float> RES3D) {
  const peluna::SedView settled = m.WQ3F.sed.Column(m.cols.SedColumnOf(column));
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
  const float DT = m.run.DT;
  const bool finiteStep = DT > 0.0f && DT <= std::numeric_limits<float>::max();
  for (std::size_t a = 0; a < F.size(); ++a) {
    const int p = sedPoints[which.empty() ? a : which[a]];
    const int b = ph.SED2BOT[static_cast<std::size_t>(p)];
    if (!HoldsWaterAt(lake, ph, b)) continue;  // nothing to lift into
    const float area = ph.sedArea[static_cast<std::size_t>(p)];
    // A flux of +0 over a finite step and area lifts +0 (the store stays as
    // it is, bit for bit) and brings +0: what the full arithmetic gives.
    if (std::bit_cast<std::uint32_t>(F[a]) == 0u && finiteStep && area >= 0.0f &&
        area <= std::numeric_limits<float>::max()) {
      RES3D[static_cast<std::size_t>(b)] = 0.0f;
      continue;
    }
    // SettledMassLifted with the step taken once.
    settled[static_cast<std::size_t>(p)] -= F[a] * DT * area;
    RES3D[static_cast<std::size_t>(b)] = ConcentrationAt(lake, DT, ph, p, b, F[a]);
  }
}

// Every listed point's flux worked out and lifted: false, with nothing
// changed, when every flux is +0 over a finite step and finite areas.
bool LiftFromAllPoints(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                       std::span<const int> sedPoints, int column, float r, float sc, float k) {
  auto& w = m.nutrients.work;
  const std::size_t ns = sedPoints.size();
  const auto F = Unfilled(w.pointsB, ns);
  auto C = WorkSpan(w.pointsA, ns);
  GatherSettled(m, sedPoints, column, C);
  const float frac = m.cols.sedFraction[static_cast<std::size_t>(column - 1)];
  ResuspensionFlux(m, ph, sedPoints, C, frac * r, sc, frac * k, F);
  if (LiftsNothing(m, ph, sedPoints, F)) return false;
  LiftInto(m, ph, sedPoints, column, F, {}, LiftedConcentrations(m, cells));
  return true;
}

// LiftFromAllPoints where a stress bound (QuietStressBound, not below sc)
// vouches for a finite step, finite areas and stresses that are numbers:
// only the points at or above the critical stress whose store holds
// something can lift anything (every other flux is +0, which lifts +0 and
// brings +0), so only they are gathered, worked out and lifted, in order.
// Each point has a bottom cell of its own, so the cells of the points left
// out keep the 0 they start with.
bool LiftFromStressedPoints(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                            std::span<const int> sedPoints, int column, float r, float sc, float k) {
  auto& w = m.nutrients.work;
  const std::size_t ns = sedPoints.size();
  const auto C = Unfilled(w.pointsA, ns), F = Unfilled(w.pointsB, ns), S = Unfilled(w.pointsC, ns),
             A = Unfilled(w.pointsD, ns);
  const auto which = Unfilled(w.pointsWhich, ns);
  const peluna::SedView start = m.WQ3D.sed.Column(m.cols.SedColumnOf(column));
  std::size_t na = 0;
  for (std::size_t j = 0; j < ns; ++j) {
    const auto p = static_cast<std::size_t>(sedPoints[j]);
    const float stress = ph.stress[p];
    if (stress < sc) continue;
    const auto c = static_cast<float>(start[p]);
    if (!(c > 0.0f)) continue;
    which[na] = static_cast<std::uint32_t>(j);
    C[na] = c;
    S[na] = stress;
    A[na] = ph.sedArea[p];
    ++na;
  }
  if (na == 0) return false;
  const float frac = m.cols.sedFraction[static_cast<std::size_t>(column - 1)];
  peluna_utilities::RESUSPENSION(F.first(na), C.first(na), S.first(na), A.first(na), frac * r, sc, frac * k,
                                 m.run.DT, m.debug);
  std::uint32_t bits = 0u;
  for (std::size_t a = 0; a < na; ++a) bits |= std::bit_cast<std::uint32_t>(F[a]);
  if (bits == 0u) return false;
  LiftInto(m, ph, sedPoints, column, F.first(na), which.first(na), LiftedConcentrations(m, cells));
  return true;
}

}  // namespace

bool SettledStaysPut(const peluna::Model& m, int column, float r, float sc, float k, float stressBound) {
  if (stressBound < sc) return true;
  if (std::isnan(stressBound)) return false;
  // Each flux (S - sc) r C / (k A + C), with S at or above sc, C above 0 and
  // A not below 0, is +0 (or not finite, which also gives +0) for r = +0,
  // and no cap is below it.
  const float frac = m.cols.sedFraction[static_cast<std::size_t>(column - 1)];
  return std::bit_cast<std::uint32_t>(frac * r) == 0u && frac * k >= 0.0f;
}

void ResuspendSettled(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                      std::span<const int> sedPoints, int column, float r, float sc, float k, float stressBound,
                      std::span<float> added) {
  const peluna::StridedView record = m.WQ3F.a3d.Column(column);
  // Below the critical stress, as the bottom is most of the time, or
  // without a rate, the settled amounts and the fluxes need not be looked at.
  if (!SettledStaysPut(m, column, r, sc, k, stressBound)) {
    const bool lifted = std::isnan(stressBound)
                            ? LiftFromAllPoints(m, ph, cells, sedPoints, column, r, sc, k)
                            : LiftFromStressedPoints(m, ph, cells, sedPoints, column, r, sc, k);
    if (lifted) {
      const std::span<const float> RES3D = m.nutrients.work.cellsA;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        added[i] = RES3D[static_cast<std::size_t>(cells[i])];
        record[i] += added[i];
      }
      return;
    }
  }
  // Every store stays as it is and every listed cell gains +0, which still
  // turns a -0 entry into +0 as the sum above does.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    added[i] = 0.0f;
    record[i] += 0.0f;
  }
}

void GatherSettled(const peluna::Model& m, std::span<const int> sedPoints, int column, std::span<float> C) {
  const int sc = m.cols.SedColumnOf(column);
  for (std::size_t j = 0; j < sedPoints.size(); ++j) C[j] = m.WQ3D.sed(sedPoints[j], sc);
}

namespace {

#ifdef NUTRIENTS_WIDE_MEMO
// OxidantInto's sums eight cells at a time in the wide vector instructions
// (the same addition on each cell), the start values gathered by index
// (`stride` apart) and the sums written by cell; returns how many cells it
// did. NO3 null: oxygen + 0.
__attribute__((target("avx2"))) std::size_t OxidantWide(const int* cells, std::size_t n, const float* DO,
                                                        const float* NO3, std::size_t stride, float* O) {
  const __m256i strideV = _mm256_set1_epi32(static_cast<int>(stride));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i at = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), strideV);
    const __m256 added = NO3 != nullptr ? _mm256_i32gather_ps(NO3, at, 4) : _mm256_setzero_ps();
    alignas(32) float sum[8];
    _mm256_store_ps(sum, _mm256_add_ps(_mm256_i32gather_ps(DO, at, 4), added));
    for (std::size_t l = 0; l < 8; ++l) O[static_cast<std::size_t>(cells[i + l])] = sum[l];
  }
  return i;
}
#endif

// ReleaseOxidant into work array `into`.
std::span<const float> OxidantInto(peluna::Model& m, std::span<const int> cells, bool withNitrate,
                                   std::vector<float>& into) {
  // The release reads the oxidant of the listed cells only, so only they
  // are set.
  auto O = Unfilled(into, static_cast<std::size_t>(m.WQ3D.a3d.rows()));
  const peluna::StridedView DO = m.WQ3D.a3d.Column(m.cols.colDO);
#ifdef NUTRIENTS_WIDE_MEMO
  const auto& state = m.WQ3D.a3d;
  if (!cells.empty() && zlt::HasWideVectors() &&
      static_cast<std::size_t>(state.rows()) * static_cast<std::size_t>(state.cols()) <
          static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    const float* const NO3 = withNitrate ? &m.WQ3D.a3d.Column(m.cols.colNO3)[0] : nullptr;
    const std::size_t done =
        OxidantWide(cells.data(), cells.size(), &DO[0], NO3, static_cast<std::size_t>(state.cols()), O.data());
    cells = cells.subspan(done);
  }
#endif
  if (withNitrate) {
    const peluna::StridedView NO3 = m.WQ3D.a3d.Column(m.cols.colNO3);
    for (const int c : cells) {
      const auto k = static_cast<std::size_t>(c);
      O[k] = DO[k] + NO3[k];
    }
  } else {
    // DO + 0.0f, so that a -0 oxygen counts as +0 as with nitrate 0.
    for (const int c : cells) {
      const auto k = static_cast<std::size_t>(c);
      O[k] = DO[k] + 0.0f;
    }
  }
  return O;
}

}  // namespace

std::span<const float> ReleaseOxidant(peluna::Model& m, std::span<const int> cells, bool withNitrate) {
  return OxidantInto(m, cells, withNitrate, m.nutrients.work.cellsA);
}

ReleaseOxidants NutrientReleaseOxidants(peluna::Model& m, std::span<const int> cells) {
  auto& w = m.nutrients.work;
  return {OxidantInto(m, cells, false, w.releaseO2), OxidantInto(m, cells, true, w.releaseO2NO3)};
}

void StaticRelease(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells, int column,
                   float rate, float K, bool withNitrate, peluna::TsValue& v) {
  StaticRelease(m, ph, cells, column, rate, K, ReleaseOxidant(m, cells, withNitrate), v);
}

void StaticRelease(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells, int column,
                   float rate, float K, std::span<const float> oxidant, peluna::TsValue& v) {
  peluna_sediment::GETSTATICSEDFLUX2(m, ph, column, cells, rate, oxidant, K);
  if (!ph.printStep) return;
  v.ts = m.sediment.XFlux(column);
  if (m.config.itsf) v.its = m.sediment.XFluxi(column);
}

void Debug(const peluna::Model& m, std::string_view line) { peluna::DebugLine(m.debug, line); }

void Record(peluna::TsValue& v, const peluna::Model& m, std::span<const int> cells,
            std::span<const float> values, int pos) {
  v.ts = values[static_cast<std::size_t>(pos)];
  if (m.config.itsf) v.its = DomainMean(m, cells, values);
}

void WriteRow(peluna::Model& m, std::ostream* out, double time, std::span<const float> values) {
  if (!out) return;
  auto& row = m.nutrients.work.row;
  row.clear();
  ffmt::AppendE(row, time, 13, 5);
  for (float v : values) ffmt::AppendE(row, v, 11, 3);
  row += '\n';
  *out << row;
}

float DriverChange(std::span<const float> changes, int column) {
  const auto c = static_cast<std::size_t>(column - 1);
  return column >= 1 && c < changes.size() ? changes[c] : 0.0f;
}

bool Requested(std::span<const std::string> codes, std::string_view code) {
  for (const auto& c : codes) {
    std::string_view v = c;
    const auto end = v.find_last_not_of(' ');
    v = end == std::string_view::npos ? std::string_view{} : v.substr(0, end + 1);
    if (v == code) return true;
  }
  return false;
}

void CreateAccumulator(std::vector<float>& acc, int cells) {
  acc.assign(static_cast<std::size_t>(std::max(cells, 0)), 0.0f);
}

void Collect(std::vector<float>& acc, std::span<const float> DZ, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  const std::size_t n = std::min({acc.size(), out.size(), DZ.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (DZ[i] > 0.0f) out[i] = acc[i];
  }
  std::fill(acc.begin(), acc.end(), 0.0f);
}

}  // namespace peluna_nutrients::detail
