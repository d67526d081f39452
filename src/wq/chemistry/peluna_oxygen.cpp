// Dissolved oxygen: re-aeration, nitrification, sediment oxygen demand and the
// benthic plants (see peluna_oxygen.hpp).
#include "wq/chemistry/peluna_oxygen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/widevectors.hpp"
#include "wq/chemistry/peluna_chemistry_wide.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_support.hpp"

#ifdef PELUNA_CHEMISTRY_WIDE
using peluna_chemistry_wide::FiniteOrZero4;
#endif

namespace peluna_oxygen {

namespace {

using peluna_nutrients::detail::BufRow;
using peluna_nutrients::detail::ContactArea;
using peluna_nutrients::detail::Debug;
using peluna_nutrients::detail::DomainMean;
using peluna_nutrients::detail::DriverChange;
using peluna_nutrients::detail::DtDays;
using peluna_nutrients::detail::IsColumnBottom;
using peluna_nutrients::detail::IsSedimentBottom;
using peluna_nutrients::detail::IsSurface;
using peluna_nutrients::detail::SurfaceAreaFactor;
using peluna_nutrients::detail::kBufMacroO2;
using peluna_nutrients::detail::kBufSeagrassO2;
using peluna_nutrients::detail::kFloor;
using peluna_nutrients::detail::Record;
using peluna_nutrients::detail::WriteRow;
using peluna_utilities::Unfilled;
using peluna_utilities::WorkSpan;
using peluna_utilities::detail::FiniteOrZero;

constexpr double kSeaLevelPressure = 101.325;  // kPa
constexpr double kKelvin = 273.15;
constexpr double kRoughness = 0.000114;        // m, of the wind height factor
constexpr double kLn10mOverRoughness = 11.381897;
constexpr double kMlPerLToGPerM3 = 1.42763;    // oxygen
constexpr double kMaxSchmidtTemperature = 35.0;

// Oxygen saturation, g/m^3, after Weiss (1970), at sea level.
double Saturation(double T_degC, double S) {
  const double Tk = T_degC + kKelvin;
  const double x = Tk / 100.0;
  const double lnC = 24963.389 / Tk - 173.4292 + 143.3483 * std::log(x) - 21.8492 * x +
                     S * (0.014259 * x - 0.033096 - 0.0017 * x * x);
  return kMlPerLToGPerM3 * std::exp(lnC);
}

// Transfer velocity of oxygen, m/s, for the wind at the sensor height.
double TransferVelocity(double T_degC, double S, double u, double v, double F) {
  const double Tw = std::min(T_degC, kMaxSchmidtTemperature);
  const double Sc = (0.9 + 0.1 * S / 35.0) * (1953.4 - 128.0 * Tw + 3.9918 * Tw * Tw - 0.050091 * Tw * Tw * Tw);
  const double k_cmh = 0.32 * F * F * (u * u + v * v) / std::sqrt(Sc / 660.0);
  return k_cmh / 360000.0;
}

}  // namespace

PressureCorrection SaturationPressure(float altitude_m, float airTemperature_degC) {
  const double P = kSeaLevelPressure * std::pow((288.0 - 0.0065 * altitude_m) / 288.0, 5.2586436);
  double Pw = 0.0;
  const double TK = airTemperature_degC + kKelvin;
  if (TK > 0.0) {
    const double lnPw = 16.4754 - 3840.7 / TK - 216961.0 / (TK * TK);
    if (lnPw > -61.0) Pw = std::exp(lnPw);
  }
  const double Cp = (P / kSeaLevelPressure) * (1.0 - Pw / P) / (1.0 - Pw / kSeaLevelPressure);
  return {static_cast<float>(P), static_cast<float>(Pw), static_cast<float>(Cp)};
}

namespace {

// The nitrification pH factor of one pH (see NITRFPHFUNCTION).
float NitrificationPHFactor(double p) {
  constexpr double kLow = 5.5, kRiseEnd = 7.1, kFallStart = 7.9;
  const double riseNorm = 2.0 * 1.6 / 7.1 - 1.6 * 1.6 / 50.41;
  double v = 0.0;
  if (p >= kRiseEnd && p <= kFallStart) {
    v = 1.0;
  } else if (p > kFallStart) {
    const double d = (p - kFallStart) / 1.1;
    v = 1.0 - d * d;
  } else if (p > kLow) {
    const double t = p - kLow;
    v = (2.0 * t / 7.1 - t * t / 50.41) / riseNorm;
  }
  return v > 0.0 ? static_cast<float>(v) : 0.0f;
}

// Four cells of the oxygen walk, their inputs gathered by the walk (the
// temperature responses from their caches, the surface exchange worked out)
// and the terms the walk stores back. The choices are masks: all bits set
// where the cell is a sediment point's bottom cell (sed), its column's
// bottom (bottom) or surface (surface) cell.
struct OxygenBlock {
  alignas(32) double DO[4], NH4[4], fTN[4], areas[4], fT[4], DZ[4], recordDO[4], macroalgae[4], seagrass[4],
      exchange[4];
  alignas(32) std::int64_t sed[4], bottom[4], surface[4];
  alignas(16) float pH[4];
  // Out: nitrification (before and after the oxygen yield), demand, the DIC
  // rate and carbon respired by the demand, the new oxygen.
  alignas(16) float nitrifiedN[4], nitrified[4], demand[4], DIC[4], respired[4], R[4];
};

// The step's constants of the oxygen walk.
struct OxygenConstants {
  float koNH, KOn, YNH, rSOs, KSOs, YOC, dt, YOCdt;
  bool geochem;
};

#if defined(__GNUC__) && defined(__x86_64__)
#define OXYGEN_WIDE_BLOCK 1

// What the walk gathers a block from: the start state by cell number
// (startStride apart; pH null without geochemistry), the record's oxygen by
// list position (stride apart), the physics by cell number, the map of the
// columns, and the two temperature caches as they stand (sizes and arrays).
struct OxygenSources {
  const float *DO, *NH4, *pH, *recordDO;
  std::size_t startStride, stride;
  const float *temperature, *thickness, *planArea, *sedArea;
  const int *bot2sed, *sed2bot;  // sed2bot null without the static demand
  const int *cell2col, *colMap;
  int mapRows, surfaceRow, bottomRow;
  std::size_t nitrificationSize, demandSize;
  const float *nitrificationT, *demandT;
  const double *nitrification, *demand;
  const float *macroalgae, *seagrass;  // null where the group is absent
  bool tovral;
};

// What GatherOxygenBlock did: gathered the block, or left it, with nothing
// changed, as a cell lies aside (a surface cell, one beyond the caches) or
// misses a cache.
enum class GatherResult { kGathered, kAside, kMissed };

// Gathers the inputs of the four cells at list positions i .. i + 3 into
// `b` in the wide vector instructions, the temperature responses straight
// from their caches. The walk gathers a block that lies aside cell by cell,
// and a block that missed once its responses are in the caches.
__attribute__((target("avx2"))) GatherResult GatherOxygenBlock(const OxygenSources& g, const int* cells, std::size_t i,
                                                       OxygenBlock& b) {
  const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
  // Cells within both caches (a cell beyond them grows them, cell by cell).
  const std::size_t sizes = std::min(g.nitrificationSize, g.demandSize);
  if (sizes == 0) return GatherResult::kAside;
  const auto last = static_cast<int>(std::min<std::size_t>(sizes - 1, std::numeric_limits<std::int32_t>::max()));
  const __m128i outside =
      _mm_or_si128(_mm_cmpgt_epi32(q, _mm_set1_epi32(last)), _mm_cmplt_epi32(q, _mm_setzero_si128()));
  if (_mm_movemask_epi8(outside) != 0) return GatherResult::kAside;
  const __m128i col = _mm_i32gather_epi32(g.cell2col, q, 4);
  const __m128i mapAt = _mm_mullo_epi32(col, _mm_set1_epi32(g.mapRows));
  const __m128i surface =
      _mm_cmpeq_epi32(_mm_i32gather_epi32(g.colMap, _mm_add_epi32(mapAt, _mm_set1_epi32(g.surfaceRow)), 4), q);
  if (_mm_movemask_epi8(surface) != 0) return GatherResult::kAside;
  const __m128i bottom =
      _mm_cmpeq_epi32(_mm_i32gather_epi32(g.colMap, _mm_add_epi32(mapAt, _mm_set1_epi32(g.bottomRow)), 4), q);
  const __m128 T = _mm_i32gather_ps(g.temperature, q, 4);
  if (_mm_movemask_ps(_mm_cmpeq_ps(T, _mm_i32gather_ps(g.nitrificationT, q, 4))) != 0xF) return GatherResult::kMissed;
  __m128i sed = _mm_setzero_si128();
  __m128i p = _mm_setzero_si128();
  if (g.sed2bot != nullptr) {
    p = _mm_i32gather_epi32(g.bot2sed, q, 4);
    const __m128i valid = _mm_cmpgt_epi32(p, _mm_set1_epi32(-1));
    const __m128i bottomOfPoint = _mm_mask_i32gather_epi32(_mm_setzero_si128(), g.sed2bot, p, valid, 4);
    sed = _mm_and_si128(valid, _mm_cmpeq_epi32(bottomOfPoint, q));
    const __m128 sedMask = _mm_castsi128_ps(sed);
    const __m128 heldT = _mm_mask_i32gather_ps(_mm_setzero_ps(), g.demandT, q, sedMask, 4);
    if (_mm_movemask_ps(_mm_andnot_ps(_mm_cmpeq_ps(T, heldT), sedMask)) != 0) return GatherResult::kMissed;
  }
  const __m256d sed64 = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(sed));
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  _mm256_store_pd(b.fTN, _mm256_mask_i32gather_pd(_mm256_setzero_pd(), g.nitrification, q, all, 8));
  _mm256_store_pd(b.fT, _mm256_mask_i32gather_pd(_mm256_setzero_pd(), g.demand, q, sed64, 8));
  __m256d areas = _mm256_set1_pd(1.0);
  if (g.tovral) {
    const __m256d ratio = _mm256_div_pd(
        _mm256_cvtps_pd(_mm_mask_i32gather_ps(_mm_setzero_ps(), g.sedArea, p, _mm_castsi128_ps(sed), 4)),
        _mm256_cvtps_pd(_mm_i32gather_ps(g.planArea, q, 4)));
    const __m256d finite = _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), ratio),
                                         _mm256_set1_pd(static_cast<double>(std::numeric_limits<float>::max())),
                                         _CMP_LE_OQ);
    areas = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_and_pd(finite, ratio)));
    areas = _mm256_and_pd(_mm256_cmp_pd(areas, _mm256_setzero_pd(), _CMP_GT_OQ), areas);
  }
  _mm256_store_pd(b.areas, _mm256_and_pd(sed64, areas));
  _mm256_store_si256(reinterpret_cast<__m256i*>(b.sed), _mm256_cvtepi32_epi64(sed));
  _mm256_store_si256(reinterpret_cast<__m256i*>(b.bottom), _mm256_cvtepi32_epi64(bottom));
  _mm256_store_si256(reinterpret_cast<__m256i*>(b.surface), _mm256_setzero_si256());
  const __m128i at = _mm_mullo_epi32(q, _mm_set1_epi32(static_cast<int>(g.startStride)));
  _mm256_store_pd(b.DO, _mm256_cvtps_pd(_mm_i32gather_ps(g.DO, at, 4)));
  _mm256_store_pd(b.NH4, _mm256_cvtps_pd(_mm_i32gather_ps(g.NH4, at, 4)));
  _mm_store_ps(b.pH, g.pH != nullptr ? _mm_i32gather_ps(g.pH, at, 4) : _mm_setzero_ps());
  _mm256_store_pd(b.DZ, _mm256_cvtps_pd(_mm_i32gather_ps(g.thickness, q, 4)));
  const __m128i rows = _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(g.stride)));
  _mm256_store_pd(b.recordDO, _mm256_cvtps_pd(_mm_i32gather_ps(g.recordDO + i * g.stride, rows, 4)));
  _mm256_store_pd(b.macroalgae,
                  g.macroalgae != nullptr ? _mm256_cvtps_pd(_mm_loadu_ps(g.macroalgae + i)) : _mm256_setzero_pd());
  _mm256_store_pd(b.seagrass,
                  g.seagrass != nullptr ? _mm256_cvtps_pd(_mm_loadu_ps(g.seagrass + i)) : _mm256_setzero_pd());
  _mm256_store_pd(b.exchange, _mm256_setzero_pd());
  return GatherResult::kGathered;
}

// The arithmetic of the walk for four cells in the wide vector instructions:
// the same operations on each cell, in the same order and precision, as the
// cell-by-cell walk (and NitrificationPHFactor), its choices made as masks.
__attribute__((target("avx2"))) void OxygenBlockWide(const OxygenConstants& c, OxygenBlock& b) {
  const __m256d DO = _mm256_load_pd(b.DO);
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d sed = _mm256_castsi256_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(b.sed)));
  const __m256d bottom = _mm256_castsi256_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(b.bottom)));
  const __m256d surface = _mm256_castsi256_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(b.surface)));
  const __m256d DZ = _mm256_load_pd(b.DZ);

  __m256d x = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(static_cast<double>(-c.koNH)),
                                                        _mm256_load_pd(b.fTN)),
                                          _mm256_load_pd(b.NH4)),
                            DO);
  x = _mm256_div_pd(x, _mm256_add_pd(_mm256_set1_pd(static_cast<double>(c.KOn)), DO));
  __m128 nitrified = FiniteOrZero4(x);
  if (c.geochem) {
    constexpr double kLow = 5.5, kRiseEnd = 7.1, kFallStart = 7.9;
    const double riseNorm = 2.0 * 1.6 / 7.1 - 1.6 * 1.6 / 50.41;
    const __m256d p = _mm256_cvtps_pd(_mm_load_ps(b.pH));
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d d = _mm256_div_pd(_mm256_sub_pd(p, _mm256_set1_pd(kFallStart)), _mm256_set1_pd(1.1));
    const __m256d t = _mm256_sub_pd(p, _mm256_set1_pd(kLow));
    const __m256d rise =
        _mm256_div_pd(_mm256_sub_pd(_mm256_div_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), t), _mm256_set1_pd(7.1)),
                                    _mm256_div_pd(_mm256_mul_pd(t, t), _mm256_set1_pd(50.41))),
                      _mm256_set1_pd(riseNorm));
    __m256d v = _mm256_and_pd(_mm256_cmp_pd(p, _mm256_set1_pd(kLow), _CMP_GT_OQ), rise);
    v = _mm256_blendv_pd(v, _mm256_sub_pd(one, _mm256_mul_pd(d, d)),
                         _mm256_cmp_pd(p, _mm256_set1_pd(kFallStart), _CMP_GT_OQ));
    v = _mm256_blendv_pd(v, one,
                         _mm256_and_pd(_mm256_cmp_pd(p, _mm256_set1_pd(kRiseEnd), _CMP_GE_OQ),
                                       _mm256_cmp_pd(p, _mm256_set1_pd(kFallStart), _CMP_LE_OQ)));
    const __m128 factor = _mm256_cvtpd_ps(_mm256_and_pd(_mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_GT_OQ), v));
    nitrified = _mm_mul_ps(nitrified, factor);
  }
  _mm_store_ps(b.nitrifiedN, nitrified);
  nitrified = _mm_mul_ps(nitrified, _mm_set1_ps(c.YNH));
  _mm_store_ps(b.nitrified, nitrified);

  __m256d y = _mm256_mul_pd(
      _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(static_cast<double>(-c.dt)), _mm256_load_pd(b.areas)),
                                  _mm256_load_pd(b.fT)),
                    _mm256_set1_pd(static_cast<double>(c.rSOs))),
      DO);
  y = _mm256_div_pd(y, _mm256_add_pd(_mm256_set1_pd(static_cast<double>(c.KSOs)), DO));
  __m256d demand = _mm256_and_pd(sed, _mm256_cvtps_pd(FiniteOrZero4(y)));
  const __m256d least = _mm256_mul_pd(_mm256_xor_pd(DO, sign), DZ);
  demand = _mm256_blendv_pd(demand, _mm256_cvtps_pd(_mm256_cvtpd_ps(least)),
                            _mm256_and_pd(bottom, _mm256_cmp_pd(demand, least, _CMP_LT_OQ)));
  _mm_store_ps(b.demand, _mm256_cvtpd_ps(demand));
  const __m256d YOCdt = _mm256_set1_pd(static_cast<double>(c.YOCdt)), YOC = _mm256_set1_pd(static_cast<double>(c.YOC));
  _mm_store_ps(b.DIC, FiniteOrZero4(_mm256_div_pd(demand, _mm256_mul_pd(YOCdt, DZ))));
  _mm_store_ps(b.respired, FiniteOrZero4(_mm256_div_pd(_mm256_xor_pd(demand, sign), _mm256_mul_pd(YOC, DZ))));

  __m256d sum = _mm256_add_pd(_mm256_load_pd(b.recordDO), _mm256_cvtps_pd(nitrified));
  sum = _mm256_add_pd(_mm256_add_pd(sum, _mm256_load_pd(b.macroalgae)), _mm256_load_pd(b.seagrass));
  __m256d r = _mm256_add_pd(DO, _mm256_mul_pd(_mm256_set1_pd(static_cast<double>(c.dt)), sum));
  r = _mm256_blendv_pd(r, _mm256_add_pd(r, _mm256_load_pd(b.exchange)), surface);
  r = _mm256_blendv_pd(r, _mm256_add_pd(r, _mm256_cvtps_pd(FiniteOrZero4(_mm256_div_pd(demand, DZ)))), bottom);
  const __m128 rf = _mm256_cvtpd_ps(r), floor = _mm_set1_ps(kFloor);
  _mm_store_ps(b.R, _mm_blendv_ps(rf, floor, _mm_cmplt_ps(rf, floor)));
}

// Where the walk stores a block's terms: the record's ammonium, nitrate and
// DIC (DIC null without inorganic carbon) by list position, `stride` apart;
// the derived nitrification by cell (null when off); the work arrays by list
// position; the cells' volumes under the lake model (thickness x area).
struct OxygenTargets {
  float *NH4, *NO3, *DIC;
  std::size_t stride;
  float* nitrified;
  float *N, *SOD, *sedDIC, *R;
  const float *volumeDZ, *volumeArea;
  float dt;
};

// The cell-by-cell stores of a block in the wide vector instructions (the
// same operations on each cell, in the same order and precision), the
// carbon respired by the bed added to `sedimentCarbon` cell after cell.
__attribute__((target("avx2"))) void OxygenStoreWide(const OxygenTargets& t, const OxygenBlock& b, const int* cells,
                                                     std::size_t i, double& sedimentCarbon) {
  const __m128i rows = _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(t.stride)));
  const std::size_t row = i * t.stride;
  alignas(16) float out[4];
  auto scatter = [&](float* base, __m128 v) __attribute__((target("avx2"))) {
    _mm_store_ps(out, v);
    for (std::size_t l = 0; l < 4; ++l) base[row + l * t.stride] = out[l];
  };
  const __m128 nitrified = _mm_load_ps(b.nitrifiedN);
  scatter(t.NH4, _mm_add_ps(_mm_i32gather_ps(t.NH4 + row, rows, 4), nitrified));
  scatter(t.NO3, _mm_sub_ps(_mm_i32gather_ps(t.NO3 + row, rows, 4), nitrified));
  const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
  if (t.nitrified != nullptr) {
    _mm_store_ps(out, _mm_sub_ps(_mm_i32gather_ps(t.nitrified, q, 4), _mm_mul_ps(nitrified, _mm_set1_ps(t.dt))));
    for (std::size_t l = 0; l < 4; ++l) t.nitrified[cells[i + l]] = out[l];
  }
  _mm_storeu_ps(t.N + i, _mm_load_ps(b.nitrified));
  __m128 respired = _mm_setzero_ps();
  if (t.DIC != nullptr) {
    const __m256i bottom64 = _mm256_load_si256(reinterpret_cast<const __m256i*>(b.bottom));
    const __m128 bottom = _mm_castsi128_ps(
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bottom64, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6))));
    const __m128 DIC = _mm_i32gather_ps(t.DIC + row, rows, 4);
    scatter(t.DIC, _mm_blendv_ps(DIC, _mm_sub_ps(DIC, _mm_load_ps(b.DIC)), bottom));
    respired = _mm_and_ps(bottom, _mm_load_ps(b.respired));
    const __m256d volume = _mm256_mul_pd(_mm256_cvtps_pd(_mm_i32gather_ps(t.volumeDZ, q, 4)),
                                         _mm256_cvtps_pd(_mm_i32gather_ps(t.volumeArea, q, 4)));
    alignas(32) double carbon[4];
    _mm256_store_pd(carbon, _mm256_and_pd(_mm256_castsi256_pd(bottom64),
                                          _mm256_mul_pd(_mm256_cvtps_pd(respired), volume)));
    for (std::size_t l = 0; l < 4; ++l) {
      if (b.bottom[l] != 0) sedimentCarbon += carbon[l];
    }
  }
  _mm_storeu_ps(t.SOD + i, _mm_load_ps(b.demand));
  _mm_storeu_ps(t.sedDIC + i, respired);
  _mm_storeu_ps(t.R + i, _mm_load_ps(b.R));
}
#endif

}  // namespace

void NITRFPHFUNCTION(std::span<float> f, std::span<const float> pH) {
  peluna_utilities::detail::RequireLength("NITRFPHFUNCTION", pH, f.size());
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = NitrificationPHFactor(pH[i]);
}

std::span<const float> OXYGEN(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  const auto& cols = m.cols;
  const auto& cnp = m.params.cnp;
  const auto& sedp = m.params.sediment;
  const auto& oxp = m.params.oxygen;
  auto& w = m.nutrients.work;
  auto& ts = m.nutrients.oxygen;
  auto& nut = m.nutrients.nut;
  auto& derived = m.nutrients.derived;
  const std::size_t n = cells.size();
  const float dt = DtDays(m);
  const bool print = ph.printStep;
  const bool itsf = m.config.itsf;
  const bool tovral = m.run.DriverID == peluna::kDriverTOVRAL;
  const bool geochem = m.sw.simGeochem;
  const bool staticDemand = !m.sw.simCANDI;
  const bool inorganicC = m.sw.simInorganicC;

  Debug(m, "Start dissolved oxygen calculation...");
  // Each term is set for every listed cell in the walk below; the benthic
  // plants' only where they are present.
  auto E = Unfilled(w.c, n);
  auto N = Unfilled(w.d, n);
  auto SOD = Unfilled(w.e, n);
  auto sedDIC = Unfilled(w.b, n);
  auto R = Unfilled(w.h, n);
  const peluna::StridedView startDO = m.WQ3D.a3d.Column(cols.colDO);
  auto DO0 = [&](std::size_t i) { return startDO[static_cast<std::size_t>(cells[i])]; };
  auto cellOf = [&](std::size_t i) { return static_cast<std::size_t>(cells[i]); };

  // The benthic plants' and animals' oxygen exchange per day at the bottom
  // of the water column: buffer slot `slot` times `share`, per unit area and,
  // with `perVolume` (both slots, amounts per point), per unit thickness. They read only the buffers and the
  // geometry, so they come before the walk that adds them.
  auto benthic = [&](bool present, int slot, double share, bool perVolume, std::vector<float>& work,
                     peluna::TsValue& series) {
    if (!present) {
      series = {};
      return std::span<const float>{};
    }
    const auto term = WorkSpan(work, n);
    for (std::size_t i = 0; i < n; ++i) {
      const int q = cells[i];
      if (!IsColumnBottom(m, q)) continue;
      const double area = ContactArea(m, ph, q) * (perVolume ? ph.DZ[cellOf(i)] : 1.0f);
      term[i] = FiniteOrZero(share * m.WQ3D.buf(BufRow(m, q), slot) / area);
    }
    if (print) {
      auto amount = WorkSpan(w.a, n);
      for (std::size_t i = 0; i < n; ++i) amount[i] = dt * term[i];
      Record(series, m, cells, amount, ph.tsBotPos);
    }
    return std::span<const float>(term);
  };
  const auto& cfg = m.config;
  const bool macro = cfg.nmac > 0 || cfg.nclm > 0 || cfg.ninv > 0;
  const auto M = benthic(macro, kBufMacroO2, 1.0, true, w.f, ts.macroalgae);
  // Seagrass: its net production of carbon turned into oxygen, the share
  // not allocated to the roots.
  const auto G = benthic(cfg.nsea > 0, kBufSeagrassO2, (1.0 - oxp.fox) * oxp.YSG, true, w.g, ts.seagrass);

  // Surface exchange, towards the saturation at the site's air pressure.
  const PressureCorrection pc = SaturationPressure(m.run.altitude, ph.airTemperature);
  const double F = kLn10mOverRoughness / std::log(ph.windSensorHeight / kRoughness);

  // Nitrification (ammonium to nitrate, using oxygen) and the sediment oxygen
  // demand take their temperature factors from caches keyed once here.
  const double vON = cnp.vON;
  const double theta = sedp.Thetased;
  w.nitrificationT.Rekey(vON);
  peluna_utilities::CacheLookup nitrificationT(w.nitrificationT);
  if (staticDemand) w.oxygenDemandT.Rekey(theta);
  peluna_utilities::CacheLookup oxygenDemandT(w.oxygenDemandT);
  peluna_nutrients::detail::RunSharedResponse nitrificationRun{peluna_nutrients::detail::ThetaPower(vON)};
  peluna_nutrients::detail::RunSharedResponse oxygenDemandRun{peluna_nutrients::detail::ThetaPower(theta)};

  const peluna::StridedView startNH4 = m.WQ3D.a3d.Column(cols.colNH4);
  const peluna::StridedView recordDO = m.WQ3F.a3d.Column(cols.colDO);
  const peluna::StridedView recordNH4 = m.WQ3F.a3d.Column(cols.colNH4), recordNO3 = m.WQ3F.a3d.Column(cols.colNO3);
  const peluna::StridedView startPH = geochem ? m.WQ3D.a3d.Column(cols.colPH) : peluna::StridedView{};
  const peluna::StridedView recordDIC = inorganicC ? m.WQ3F.a3d.Column(cols.colDIC) : peluna::StridedView{};
  // The walk reads parameters and arrays through locals: its stores into the
  // state's float columns would otherwise make the compiler fetch every one of
  // them again for each cell.
  const float koNH = cnp.koNH, KOn = cnp.KOn, YNH = cnp.YNH;
  const float rSOs = sedp.rSOs, KSOs = sedp.KSOs, YOC = oxp.YOC;
  const float stepSeconds = m.run.DT;
  const int driver = m.run.DriverID;
  const float* const temperature = ph.temperature.data();
  const float* const thickness = ph.DZ.data();
  const float* const planArea = ph.planArea.data();
  const float* const sedArea = ph.sedArea.data();
  const int* const bot2sed = ph.BOT2SED.data();
  const int* const sed2bot = ph.SED2BOT.data();
  const float* const volumeDZ = m.grid.DWQ.DZ.data();
  const float* const volumeArea = m.grid.DWQ.AREA.data();
  const float* const volumeDX = m.grid.DWQ.DX.data();
  const float* const volumeDY = m.grid.DWQ.DY.data();
  float* const nitrifiedDerived = derived.nutDerivedOn ? derived.NITRF.data() : nullptr;
  const int* const cell2col = m.grid.CELL2COL.data();
  const float* const macroTerm = M.empty() ? nullptr : M.data();
  const float* const seagrassTerm = G.empty() ? nullptr : G.data();
  const int surfaceRow = m.grid.SurfaceRow(), bottomRow = m.grid.BottomRow();
  // One walk: every term of a cell touches that cell alone.
  double sedimentCarbon = 0.0;  // g C the bed's oxygen demand respired into the water
  // The exchange with the air of the surface cell at list position i.
  auto surfaceExchange = [&](std::size_t i, std::size_t k, int col, float DOf, float Tk) {
    const double T = Tk;
    const double S = ph.salinity[k];
    const double Csat = pc.Cp * Saturation(T, S);
    const double kv = TransferVelocity(T, S, ph.windU[static_cast<std::size_t>(col)],
                                       ph.windV[static_cast<std::size_t>(col)], F);
    double e = (Csat - DOf) * kv * stepSeconds / thickness[k] * SurfaceAreaFactor(ph, k);
    if (e > Csat) e = Csat;
    if (e < -DOf) e = -DOf;
    const float exchange = FiniteOrZero(e);
    if (print && static_cast<int>(i) == ph.tsSurfPos) {
      ts.surface.ts = exchange;
      ts.transferVelocity = static_cast<float>(kv);
    }
    return exchange;
  };
  auto volumeOf = [&](std::size_t k) {
    const double dz = volumeDZ[k];
    return driver == peluna::kDriverTOVRAL ? dz * volumeArea[k] : dz * volumeDX[k] * volumeDY[k];
  };
  // What a cell brings to the walk: where it lies, its oxygen and
  // temperature, its exchange with the air, and its temperature responses
  // (taken from their caches in this order, as the caches grow with them).
  struct CellStart {
    std::size_t k;
    bool surface, bottom, sed;
    float DO, T, exchange;
    double fTN, areas, fT;
  };
  auto startOf = [&](std::size_t j) {
    const int q = cells[j];
    CellStart c{};
    c.k = static_cast<std::size_t>(q);
    const int col = cell2col[c.k];
    c.surface = m.grid.ColMap(surfaceRow, col) == q;
    c.bottom = m.grid.ColMap(bottomRow, col) == q;
    c.DO = startDO[c.k];
    c.T = temperature[c.k];
    c.exchange = c.surface ? surfaceExchange(j, c.k, col, c.DO, c.T) : 0.0f;
    c.fTN = nitrificationT.At(c.k, c.T, [&](float T) { return nitrificationRun(T); });
    if (staticDemand) {
      const int p = bot2sed[c.k];
      if (p >= 0 && sed2bot[static_cast<std::size_t>(p)] == q) {
        c.sed = true;
        c.areas = 1.0;
        if (tovral) {
          c.areas = std::max(
              0.0, static_cast<double>(FiniteOrZero(static_cast<double>(sedArea[static_cast<std::size_t>(p)]) /
                                                    planArea[c.k])));
        }
        c.fT = oxygenDemandT.At(c.k, c.T, [&](float T) { return oxygenDemandRun(T); });
      }
    }
    return c;
  };
  std::size_t i = 0;
#ifdef OXYGEN_WIDE_BLOCK
  if (n >= 4 && zlt::HasWideVectors()) {
    const OxygenConstants constants{koNH, KOn, YNH, rSOs, KSOs, YOC, dt, YOC * dt, geochem};
    OxygenBlock b;
    constexpr std::size_t kIndexLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    const auto& state = m.WQ3D.a3d;
    const auto& table = m.WQ3F.a3d;
    const bool gatherable =
        static_cast<std::size_t>(state.rows()) * static_cast<std::size_t>(state.cols()) < kIndexLimit &&
        (n + 4) * static_cast<std::size_t>(table.cols()) < kIndexLimit && n > 0 &&
        m.grid.colMap.size() < kIndexLimit;
    OxygenSources g{};
    const OxygenTargets targets{&recordNH4[0], &recordNO3[0], inorganicC ? &recordDIC[0] : nullptr,
                                static_cast<std::size_t>(table.cols()), nitrifiedDerived, N.data(), SOD.data(),
                                sedDIC.data(), R.data(), volumeDZ, volumeArea, dt};
    if (gatherable) {
      g = {&startDO[0], &startNH4[0], geochem ? &startPH[0] : nullptr, &recordDO[0],
           static_cast<std::size_t>(state.cols()), static_cast<std::size_t>(table.cols()),
           temperature, thickness, planArea, sedArea, bot2sed, staticDemand ? sed2bot : nullptr,
           cell2col, m.grid.colMap.data(), m.grid.mapRows(), surfaceRow, bottomRow,
           0, 0, nullptr, nullptr, nullptr, nullptr, macroTerm, seagrassTerm, tovral};
    }
    // The caches as they stand: a block gathered cell by cell may have
    // grown them.
    auto takeCaches = [&] {
      g.nitrificationSize = nitrificationT.size;
      g.nitrificationT = nitrificationT.lastT;
      g.nitrification = nitrificationT.value;
      g.demandSize = staticDemand ? oxygenDemandT.size : nitrificationT.size;
      g.demandT = staticDemand ? oxygenDemandT.lastT : nitrificationT.lastT;
      g.demand = staticDemand ? oxygenDemandT.value : nitrificationT.value;
    };
    auto gather = [&] {
      if (!gatherable) return false;
      takeCaches();
      GatherResult result = GatherOxygenBlock(g, cells.data(), i, b);
      if (result != GatherResult::kMissed) return result == GatherResult::kGathered;
      // The responses of the block's cells into their caches, cell by cell
      // as the walk takes them; then the block is gathered from them.
      for (std::size_t l = 0; l < 4; ++l) {
        const int q = cells[i + l];
        const auto k = static_cast<std::size_t>(q);
        const float Tk = temperature[k];
        nitrificationT.At(k, Tk, [&](float T) { return nitrificationRun(T); });
        if (staticDemand) {
          const int p = bot2sed[k];
          if (p >= 0 && sed2bot[static_cast<std::size_t>(p)] == q) {
            oxygenDemandT.At(k, Tk, [&](float T) { return oxygenDemandRun(T); });
          }
        }
      }
      takeCaches();
      return GatherOxygenBlock(g, cells.data(), i, b) == GatherResult::kGathered;
    };
    for (; i + 4 <= n; i += 4) {
      if (gather()) {
        for (std::size_t l = 0; l < 4; ++l) E[i + l] = 0.0f;
      } else {
        // Gathered cell by cell, the temperature responses from their caches.
        for (std::size_t l = 0; l < 4; ++l) {
          const std::size_t j = i + l;
          const CellStart c = startOf(j);
          const std::size_t k = c.k;
          const bool surface = c.surface, bottom = c.bottom;
          E[j] = c.exchange;
          b.exchange[l] = c.exchange;
          b.DO[l] = c.DO;
          b.NH4[l] = startNH4[k];
          b.fTN[l] = c.fTN;
          b.pH[l] = geochem ? startPH[k] : 0.0f;
          b.sed[l] = c.sed ? -1 : 0;
          b.areas[l] = c.areas;
          b.fT[l] = c.fT;
          b.bottom[l] = bottom ? -1 : 0;
          b.surface[l] = surface ? -1 : 0;
          b.DZ[l] = thickness[k];
          b.recordDO[l] = recordDO[j];
          b.macroalgae[l] = macroTerm == nullptr ? 0.0f : macroTerm[j];
          b.seagrass[l] = seagrassTerm == nullptr ? 0.0f : seagrassTerm[j];
        }
      }
      OxygenBlockWide(constants, b);
      if (tovral) {
        OxygenStoreWide(targets, b, cells.data(), i, sedimentCarbon);
        continue;
      }
      for (std::size_t l = 0; l < 4; ++l) {
        const std::size_t j = i + l;
        const auto k = static_cast<std::size_t>(cells[j]);
        const float nitrified = b.nitrifiedN[l];
        recordNH4[j] += nitrified;
        recordNO3[j] -= nitrified;
        if (nitrifiedDerived != nullptr) nitrifiedDerived[k] -= nitrified * dt;
        N[j] = b.nitrified[l];
        float respired = 0.0f;
        if (b.bottom[l] != 0 && inorganicC) {
          recordDIC[j] -= b.DIC[l];
          respired = b.respired[l];
          sedimentCarbon += static_cast<double>(respired) * volumeOf(k);
        }
        SOD[j] = b.demand[l];
        sedDIC[j] = respired;
        R[j] = b.R[l];
      }
    }
  }
#endif
  for (; i < n; ++i) {
    const CellStart c = startOf(i);
    const std::size_t k = c.k;
    const bool surface = c.surface, bottom = c.bottom;
    const float DOf = c.DO;
    const float exchange = c.exchange;
    E[i] = exchange;

    const double DO = DOf;
    const double NH4 = startNH4[k];
    float nitrified = FiniteOrZero(-koNH * c.fTN * NH4 * DO / (KOn + DO));
    if (geochem) nitrified *= NitrificationPHFactor(startPH[k]);
    recordNH4[i] += nitrified;
    recordNO3[i] -= nitrified;
    if (nitrifiedDerived != nullptr) nitrifiedDerived[k] -= nitrified * dt;
    nitrified *= YNH;
    N[i] = nitrified;

    // Sediment oxygen demand (g/m^2 over the step) of the bottom cells.
    float demand = c.sed ? FiniteOrZero(-dt * c.areas * c.fT * rSOs * DO / (KSOs + DO)) : 0.0f;
    // The bottom exchange never takes more oxygen than the bottom cell holds;
    // the carbon it respires goes to DIC.
    float respired = 0.0f;
    const double DZ = thickness[k];
    if (bottom) {
      if (demand < -DOf * DZ) demand = static_cast<float>(-DOf * DZ);
      if (inorganicC) {
        recordDIC[i] -= FiniteOrZero(demand / (YOC * dt * DZ));
        respired = FiniteOrZero(-demand / (YOC * DZ));
        sedimentCarbon += static_cast<double>(respired) * volumeOf(k);
      }
    }
    SOD[i] = demand;
    sedDIC[i] = respired;

    // The sediment's microphytobenthos adds no oxygen: it has no term.
    const float macroalgae = macroTerm == nullptr ? 0.0f : macroTerm[i];
    const float seagrass = seagrassTerm == nullptr ? 0.0f : seagrassTerm[i];
    double r = DOf + dt * (static_cast<double>(recordDO[i]) + nitrified + macroalgae + seagrass);
    if (surface) r += exchange;
    if (bottom) r += FiniteOrZero(demand / DZ);
    R[i] = std::max(static_cast<float>(r), kFloor);
  }
  // The bed is a sediment of its own: the carbon its demand respires comes
  // from outside the water body.
  m.budget.Add(peluna::kTermSediment, peluna::kBudgetC, sedimentCarbon);

  Debug(m, "  surface O2 exchange OK");
  if (print) {
    auto amount = WorkSpan(w.a, n);
    for (std::size_t i = 0; i < n; ++i) amount[i] = dt * N[i];
    Record(ts.nitrification, m, cells, amount, ph.tsPos);
    // The point value lives with the biology's step totals, beside the other
    // nitrogen exchanges that the nitrogen row prints.
    m.phyto.flux.nitrifiedNCell = FiniteOrZero(-static_cast<double>(ts.nitrification.ts) / cnp.YNH);
    if (itsf) nut.NitrifiedNMean = FiniteOrZero(-static_cast<double>(ts.nitrification.its) / cnp.YNH);
  }
  Debug(m, "  nitrification calculated OK");
  Debug(m, staticDemand ? "  sediment oxygen demand (static) calculated OK"
                        : "  sediment oxygen demand calculated by CANDI");
  Debug(m, "  no sediment microphytobenthos oxygen contribution");
  if (print) {
    auto perVolume = WorkSpan(w.cellsA, n);
    for (std::size_t i = 0; i < n; ++i) perVolume[i] = FiniteOrZero(SOD[i] / ph.DZ[cellOf(i)]);
    Record(ts.sediment, m, cells, perVolume, ph.tsBotPos);
    if (inorganicC) {
      Record(m.nutrients.carbon.SedDIC, m, cells, sedDIC, ph.tsBotPos);
    } else {
      m.nutrients.carbon.SedDIC = {};
    }
  }
  Debug(m, macro ? "  macroalgae oxygen uptake OK" : "  no macroalgae oxygen contribution");
  Debug(m, cfg.nsea > 0 ? "  seagrass oxygen uptake OK" : "  no seagrass oxygen contribution OK");
  Debug(m, "  DO updated OK");
  if (print) {
    const auto& flux = m.phyto.flux;
    const auto& carbon = m.nutrients.carbon;
    const std::array<float, 14> point{DO0(static_cast<std::size_t>(ph.tsPos)), flux.phyO2Cell, flux.zooO2Cell,
                                      flux.fishO2Cell, flux.jellyO2Cell, ts.macroalgae.ts, ts.seagrass.ts,
                                      -carbon.CarbonO2Demand.ts, ts.nitrification.ts, ts.surface.ts,
                                      ts.sediment.ts, 0.0f, DriverChange(ph.tsPointChange, cols.colDO),
                                      ts.transferVelocity};
    WriteRow(m, ph.files.oxygenWC, ph.modelTime, point);
    if (itsf) {
      auto start = WorkSpan(w.b, n);
      for (std::size_t i = 0; i < n; ++i) start[i] = DO0(i);
      const std::array<float, 14> domain{DomainMean(m, cells, start), flux.phyO2Mean, flux.zooO2Mean,
                                         flux.fishO2Mean, flux.jellyO2Mean, ts.macroalgae.its, ts.seagrass.its,
                                         carbon.CarbonO2Demand.its, ts.nitrification.its, 0.0f, ts.sediment.its,
                                         0.0f, DriverChange(ph.tsDomainChange, cols.colDO), 0.0f};
      WriteRow(m, ph.files.oxygenITS, ph.modelTime, domain);
    }
  }
  Debug(m, "  Oxygen OK");
  Debug(m, "");
  return R;
}

}  // namespace peluna_oxygen
