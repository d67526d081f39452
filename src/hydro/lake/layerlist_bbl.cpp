// The bottom boundary layer: keeping each mean layer and its two partners
// in step, and the daily growth, decay and vertical mixing of the boundary
// layer.
//
// A band of the hypolimnion holds boundary-layer water against its sloping
// bottom and interior water; its mean layer is their union. Above the
// hypolimnion every band is interior water only. The boundary layer grows
// each day by the work the bottom stress does against the stratification
// (at most a day's worth of the friction velocity), and thins overnight by
// dissipation. Where it is thicker than its own band it reaches into the
// bands above and its water is mixed over its whole thickness.
//
// Runs every step and every day: nothing here allocates; the work vectors
// and the aliquot are the layer list's own.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include <emmintrin.h>
#include <immintrin.h>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/setup/trutilities.hpp"
#include "common/widevectors.hpp"

namespace layerlistclass {

using namespace layerclass;
using detail::BBL;
using detail::Internal;
using detail::L;

namespace {

constexpr float kSecsPerDay = 86400.0f;
constexpr float kBBLEnergyCoeff = 1.38f;        // share of u*^3 that thickens the boundary layer
constexpr float kBBLDailyGrowthFactor = 0.3f;   // growth limit, in friction velocity x one day
constexpr float kMinNsqBBL = 1.0E-7f;           // s-2, the least stratification the growth meets
constexpr float kMassTolerance = 1.001f;        // a mean layer this much heavier than its partners gained water
constexpr float kWholeBandFraction = 0.99f;     // a partner left with less than this share takes the rest

constexpr detail::BuoyFreqTexts kBouyFreqBBLTexts{
    " ***!  BouyFreqBBL:  layerNum = ",
    "BouyFreqBBL:  lower layer number out of bounds",
    " ***  BouyFreqBBL:  bouyancy frequency is negative: BouyFreqBBL = ",
    "",
    " *** BouyFreqBBL:  Fatal error in BouyFreqBBL calculation.",
    "BouyFreqBBL:  fatal sign error during BouyFreq calculation",
};

std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

float& At(std::vector<float>& v, int i) { return v[static_cast<std::size_t>(i)]; }

// Bottom layer slot: 0 below layer 1.
float HeightBelow(const LayerList& thisLL, int i) { return LAYERHEIGHT(L(thisLL, i - 1)); }

// The mass [kg] and volume [m3] a partner (its row) of mass m keeps when it
// sheds e kg; a partner without water sheds nothing.
struct Kept {
  float mass;
  float volume;
};
Kept AfterShedding(const float* partner, float m, float e) {
  if (m <= 0.0f) return {m, partner[9]};  // volume
  const float mass = std::max(m - e, 0.0f);
  return {mass, mass / partner[6]};  // density
}

// The volumes the match works with: the mean layer's, and those the
// partners keep (none for a partner left without mass).
struct MatchVolumes {
  double vL, vB, vI;
};
[[gnu::always_inline]] inline MatchVolumes VolumesToMatch(const float* mean, Kept keptB, Kept keptI) {
  return {mean[9], keptB.mass > 0.0f ? keptB.volume : 0.0, keptI.mass > 0.0f ? keptI.volume : 0.0};  // volume
}
[[gnu::always_inline]] inline MatchVolumes VolumesToMatch(const Layer& mean, Kept keptB, Kept keptI) {
  return VolumesToMatch(mean.PhysAttrib, keptB, keptI);
}

// The match of columns first .. first + count - 1 (0-based) of the mean
// layer's (s) and the partners' (b, in) water-quality rows.
[[gnu::always_inline]] inline void MatchColumns(const float* s, float* b, float* in, MatchVolumes v, int first,
                                                int count) {
  const double vL = v.vL;
  const double vB = v.vB;
  const double vI = v.vI;
  const double vSum = vB + vI;
  const auto match = [=](int c) {
    const double target = static_cast<double>(s[c]) * vL;
    const double held = static_cast<double>(b[c]) * vB + static_cast<double>(in[c]) * vI;
    if (held > 0.0) {
      const auto f = static_cast<float>(target / held);
      b[c] *= f;
      in[c] *= f;
    } else if (vSum > 0.0) {
      const auto value = static_cast<float>(target / vSum);
      b[c] = value;
      in[c] = value;
    }
  };
  // Two columns at a time, each lane with its own column's arithmetic (the
  // same operations, rounded alike): a model of many constituents spends
  // most of the rebuild here. A pair of which a partner holds none of
  // either constituent goes column by column.
  const __m128d vL2 = _mm_set1_pd(vL);
  const __m128d vB2 = _mm_set1_pd(vB);
  const __m128d vI2 = _mm_set1_pd(vI);
  const auto pair = [](const float* v) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)));
  };
  const auto put = [](float* v, __m128 x) { _mm_storel_epi64(reinterpret_cast<__m128i*>(v), _mm_castps_si128(x)); };
  const int end = first + count;
  int c = first;
  for (; end - c >= 2; c += 2) {
    const __m128 bc = pair(b + c);
    const __m128 inc = pair(in + c);
    const __m128d target = _mm_mul_pd(_mm_cvtps_pd(pair(s + c)), vL2);
    const __m128d held = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(bc), vB2), _mm_mul_pd(_mm_cvtps_pd(inc), vI2));
    if (_mm_movemask_pd(_mm_cmpgt_pd(held, _mm_setzero_pd())) == 3) [[likely]] {
      const __m128 f = _mm_cvtpd_ps(_mm_div_pd(target, held));
      put(b + c, _mm_mul_ps(bc, f));
      put(in + c, _mm_mul_ps(inc, f));
    } else {
      match(c);
      match(c + 1);
    }
  }
  if (c < end) match(c);
}

// MatchColumns four columns at a time, for processors with the wide vector
// instructions: each lane does its own column's arithmetic, the same
// operations rounded alike (no fused multiply-add), so the values are those
// of MatchColumns. Each lane takes, as MatchColumns's branches choose, its
// partners' values scaled where they hold the constituent, the target
// spread over the kept volumes where they hold none (or a holding that is
// not a number) and the kept volumes are more than 0, or its values as
// they were; the lanes of the last, short block beyond the columns are
// neither read nor written.
#if defined(__GNUC__) && defined(__x86_64__)
#define ZLT_WIDE_MATCH 1
struct WideMatch {
  __m256d vL, vB, vI, vSum;
  __m128 spread;  // all lanes set where the kept volumes are more than 0
};
template <bool kMasked>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline void MatchBlockWide(const float* s, float* b, float* in,
                                                                         const WideMatch& w, __m128i lanes) {
  const __m128 sc = kMasked ? _mm_maskload_ps(s, lanes) : _mm_loadu_ps(s);
  const __m128 bc = kMasked ? _mm_maskload_ps(b, lanes) : _mm_loadu_ps(b);
  const __m128 inc = kMasked ? _mm_maskload_ps(in, lanes) : _mm_loadu_ps(in);
  const __m256d target = _mm256_mul_pd(_mm256_cvtps_pd(sc), w.vL);
  const __m256d held =
      _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(bc), w.vB), _mm256_mul_pd(_mm256_cvtps_pd(inc), w.vI));
  const __m256d heldOnWide = _mm256_cmp_pd(held, _mm256_setzero_pd(), _CMP_GT_OQ);
  const __m128 f = _mm256_cvtpd_ps(_mm256_div_pd(target, held));
  __m128 newB = _mm_mul_ps(bc, f);
  __m128 newIn = _mm_mul_ps(inc, f);
  // Mostly the partners hold every constituent of the block: the spread of
  // the target over the kept volumes is then worked out for no lane.
  if (_mm256_movemask_pd(heldOnWide) != 0xF) [[unlikely]] {
    const __m128 heldOn = _mm256_cvtpd_ps(heldOnWide);
    const __m128 value = _mm256_cvtpd_ps(_mm256_div_pd(target, w.vSum));
    newB = _mm_blendv_ps(_mm_blendv_ps(bc, value, w.spread), newB, heldOn);
    newIn = _mm_blendv_ps(_mm_blendv_ps(inc, value, w.spread), newIn, heldOn);
  }
  if constexpr (kMasked) {
    _mm_maskstore_ps(b, lanes, newB);
    _mm_maskstore_ps(in, lanes, newIn);
  } else {
    _mm_storeu_ps(b, newB);
    _mm_storeu_ps(in, newIn);
  }
}
// Inline, so that the rebuild built for these instructions takes it in line
// (RebuildBandsAheadOfWQStepInRowsWide).
[[gnu::target("avx2")]] inline void MatchColumnsWide(const float* s, float* b, float* in, MatchVolumes v, int first,
                                                    int count) {
  const double vSum = v.vB + v.vI;
  const WideMatch w{_mm256_set1_pd(v.vL), _mm256_set1_pd(v.vB), _mm256_set1_pd(v.vI), _mm256_set1_pd(vSum),
                    _mm_castsi128_ps(_mm_set1_epi32(vSum > 0.0 ? -1 : 0))};
  const __m128i all = _mm_set1_epi32(-1);
  const int end = first + count;
  int c = first;
  for (; end - c >= 8; c += 8) {
    MatchBlockWide<false>(s + c, b + c, in + c, w, all);
    MatchBlockWide<false>(s + c + 4, b + c + 4, in + c + 4, w, all);
  }
  if (end - c >= 4) {
    MatchBlockWide<false>(s + c, b + c, in + c, w, all);
    c += 4;
  }
  if (c < end) {
    const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(end - c), _mm_setr_epi32(0, 1, 2, 3));
    MatchBlockWide<true>(s + c, b + c, in + c, w, lanes);
  }
}
// MatchHeldAlready eight columns at a time, for processors with the wide
// vector instructions: a block of which a column is not the interior's
// finite value is left as it was, and its first column returned. The lanes
// beyond the columns (the last, short block) are neither read nor written.
template <bool kMasked>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline bool HeldBlockWide(const float* s, float* b, const float* in,
                                                                         __m256i lanes) {
  const __m256i sc = kMasked ? _mm256_maskload_epi32(reinterpret_cast<const int*>(s), lanes)
                             : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i inc = kMasked ? _mm256_maskload_epi32(reinterpret_cast<const int*>(in), lanes)
                              : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i exponent = _mm256_set1_epi32(0x7f800000);
  const __m256i notHeld =
      _mm256_or_si256(_mm256_xor_si256(sc, inc), _mm256_cmpeq_epi32(_mm256_and_si256(sc, exponent), exponent));
  if (!_mm256_testz_si256(notHeld, notHeld)) return false;
  const __m256 inValue = _mm256_castsi256_ps(inc);
  const __m256 bc = kMasked ? _mm256_maskload_ps(b, lanes) : _mm256_loadu_ps(b);
  const __m256 magnitude = _mm256_and_ps(bc, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
  const __m256 keep =
      _mm256_and_ps(_mm256_cmp_ps(inValue, _mm256_setzero_ps(), _CMP_GT_OQ),
                    _mm256_cmp_ps(magnitude, _mm256_set1_ps(std::numeric_limits<float>::max()), _CMP_LE_OQ));
  const __m256 newB = _mm256_blendv_ps(inValue, bc, keep);
  if constexpr (kMasked) {
    _mm256_maskstore_ps(b, lanes, newB);
  } else {
    _mm256_storeu_ps(b, newB);
  }
  return true;
}
[[gnu::target("avx2")]] inline int MatchHeldAlreadyWide(const float* s, float* b, const float* in, int first,
                                                        int count) {
  const __m256i all = _mm256_set1_epi32(-1);
  const int end = first + count;
  int c = first;
  for (; end - c >= 8; c += 8) {
    if (!HeldBlockWide<false>(s + c, b + c, in + c, all)) return c;
  }
  if (c < end) {
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(end - c), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    if (!HeldBlockWide<true>(s + c, b + c, in + c, lanes)) return c;
  }
  return end;
}
// Whether the processor has them, asked once.
const bool kWideMatch = zlt::HasWideVectors();
#else
#define ZLT_WIDE_MATCH 0
#endif

// The match of a band whose partners hold the mean layer already, made
// without its arithmetic where the boundary layer keeps no water (vB 0), the
// interior keeps the mean layer's volume and the mean layer's columns are,
// bit for bit, the interior's (finite values): so the rebuild after the last
// water-quality step leaves every band that the step's mixing has not
// reached since, the most of the hypolimnion step after step. The match's
// products in double are exact, so the amount held in such a column is its
// target: where the interior's value is positive and the boundary layer's
// finite, the factor is exactly 1 and both stay as they are; elsewhere the
// holding is not positive (or not a number) and the target spread over the
// interior's volume is the interior's value, which the boundary layer then
// takes (the interior's stays).
bool PartnersKeepMeanVolume(MatchVolumes v) {
  constexpr double kLargestVolume = std::numeric_limits<float>::max();
  return v.vB == 0.0 && v.vL == v.vI && v.vI > 0.0 && v.vI <= kLargestVolume;
}
// The columns first .. first + count - 1 of such a band (PartnersKeepMeanVolume)
// matched so, up to the first that is not the interior's finite value:
// returns that column (first + count for none), from which the match is to
// be made in full.
[[gnu::always_inline]] inline int MatchHeldAlready(const float* s, float* b, const float* in, int first,
                                                   int count) {
  constexpr std::uint32_t kExponent = 0x7f800000u;
  constexpr float kLargest = std::numeric_limits<float>::max();
  const int end = first + count;
  for (int c = first; c < end; ++c) {
    const auto bitsS = std::bit_cast<std::uint32_t>(s[c]);
    if (bitsS != std::bit_cast<std::uint32_t>(in[c]) || (bitsS & kExponent) == kExponent) return c;
    if (!(in[c] > 0.0f && std::abs(b[c]) <= kLargest)) b[c] = in[c];
  }
  return end;
}

// Scales the partners' water-quality columns so that, once they hold the
// water they keep (keptB, keptI), together they hold the amounts of the
// mean layer: what the mean layer's water gained or lost of each
// constituent since its partners last matched it (an inflow, a withdrawal,
// the mixing of the step) is shared by the partners in proportion to what
// they hold. Called before the mean layer is rebuilt from its partners,
// which then carries the matched values on. (Inlined into both rebuilds:
// as a call of its own it would cost the rebuild of the hydrodynamic runs,
// which never call it, the kept masses and volumes held for the call.)
[[gnu::always_inline]] inline void MatchPartnerAmounts(const LayerList& thisLL, const Layer& mean, Kept keptB,
                                                       Kept keptI, Layer& bbl, Layer& internal) {
  const MatchVolumes v = VolumesToMatch(mean, keptB, keptI);
  const float* s = mean.WQAttrib;
  float* b = bbl.WQAttrib;
  float* in = internal.WQAttrib;
  const int numWQ = std::min({mean.numWQ, bbl.numWQ, internal.numWQ});
  ForEachVolConcBlock(thisLL.volConc, numWQ,
                      [=](int first, int count) { MatchColumns(s, b, in, v, first, count); });
}

// The block of water-quality columns (0-based first, count) that every band
// matches and mixes, where it is one for all bands: the three lists' slots
// from 1 up view blocks of water-quality rows (each list's rows of one
// column count), and the columns mixed by volume concentration are one
// run. The band loops then take it once, not band by band. first is -1
// where it is not one block (count 0 where the run lies outside the rows).
struct ColumnBlock {
  int first = -1;
  int count = 0;
};
ColumnBlock OneColumnBlock(LayerList& thisLL) {
  constexpr int kAll = detail::kMeanSlotsInBlock | detail::kBBLSlotsInBlock | detail::kInternalSlotsInBlock;
  if (!thisLL.doWQ || !thisLL.volConc.oneRun()) return {};
  detail::RowsInBlock(thisLL);  // the lists looked at, once
  if (thisLL.wqRowsInBlock != kAll) return {};
  const int numWQ = std::min({thisLL.Layer[1].numWQ, thisLL.BBL[1].numWQ, thisLL.Internal[1].numWQ});
  const VolConcCols::Block b = thisLL.volConc.oneRunBlock(numWQ);
  return {b.first, b.count};
}

// Stops on band i when its partners or mean layer hold a negative mass.
// Out of line, away from the partners' pass.
[[gnu::noinline, gnu::cold]] void CheckMasses(const LayerList& thisLL, int i) {
  const auto slot = static_cast<std::size_t>(i);
  const Layer& bbl = thisLL.BBL[slot];
  const Layer& internal = thisLL.Internal[slot];
  const Layer& mean = thisLL.Layer[slot];
  if (LAYERMASS(bbl) < 0.0f || LAYERMASS(internal) < 0.0f || LAYERMASS(mean) < 0.0f) {
    zlt::StopReport report;
    report << "UpdateLayerAttributes:  error in DO-Loop RunFromBottomToSurf_2\n"
           << "BBL Mass = " << ' ' << Sci13(LAYERMASS(bbl)) << '\n'
           << "Internal Mass = " << ' ' << Sci13(LAYERMASS(internal)) << '\n'
           << "Layer Mass = " << ' ' << Sci13(LAYERMASS(mean)) << '\n';
    report.Stop();
  }
}

// The mean layer takes the mass its partners hold beyond its own (or lack)
// off them in proportion to their volumes, then becomes their mixture. With
// `source` MeanLayer its water-quality amounts are kept: the partners take
// them over before the mixture is made.
// What each partner of band i keeps once the mean layer's excess mass (or
// lack) is taken off them in proportion to their volumes.
struct Shedding {
  float mB, mI;
  Kept keptB, keptI;
};
// (On the rows of the band's mean layer, m, and partners, b and in.)
[[gnu::always_inline]] inline Shedding PartnersShedding(const float* m, const float* b, const float* in) {
  const float mB = b[10];  // masses
  const float mI = in[10];
  const float excess = mB + mI - m[10];
  const float vSum = b[9] + in[9];  // volumes
  const float excessI = vSum > 0.0f ? excess * in[9] / vSum : 0.0f;
  const float excessB = excess - excessI;
  return {mB, mI, AfterShedding(b, mB, excessB), AfterShedding(in, mI, excessI)};
}
[[gnu::always_inline]] inline Shedding PartnersShedding(const Layer& mean, const Layer& bbl, const Layer& internal) {
  return PartnersShedding(mean.PhysAttrib, bbl.PhysAttrib, internal.PhysAttrib);
}

// Each partner keeps what it did not shed, and the mean layer, a copy of the
// interior water, holds the interior water's share; then it takes in the
// boundary-layer water.
[[gnu::always_inline]] inline void ShedRows(float* m, float* b, float* in, const Shedding& s) {
  auto shed = [](float* row, float mass, Kept kept) {
    if (mass <= 0.0f) return;
    row[10] = kept.mass;
    row[9] = kept.volume;
  };
  shed(b, s.mB, s.keptB);
  shed(in, s.mI, s.keptI);
  shed(m, s.mI, s.keptI);
}
[[gnu::always_inline]] inline void ShedAndTakeIn(LayerList& thisLL, Layer& mean, Layer& bbl, Layer& internal,
                                                 const Shedding& s, const VolConcCols& cols) {
  ShedRows(mean.PhysAttrib, bbl.PhysAttrib, internal.PhysAttrib, s);
  // A boundary layer without volume (of either sign of zero) has nothing
  // to give.
  if (LAYERVOLUME(bbl) == 0.0f) return;
  TakeInWholeLayer(thisLL.densityMemo, bbl, mean, cols);
}

// The mean layer of a band is rebuilt as a copy of its interior water,
// but for the geometry (height, area, cumulative volume, thickness), which
// follows from the volumes once the bands are rebuilt: the mean layer keeps
// its own, so that where the rebuild leaves its volume as it was, its
// geometry need not be refreshed. Nor is the centre of mass copied: every
// rebuild is followed by the pass that works out the centre of mass of each
// mean layer afresh, and nothing reads it in between.
void CopyWaterOfRow(const float* s, float* t) {
  std::memcpy(t + 1, s + 1, 2 * sizeof(float));  // temperature, salinity
  std::memcpy(t + 6, s + 6, 2 * sizeof(float));  // density, sigma-t
  std::memcpy(t + 9, s + 9, 4 * sizeof(float));  // volume, mass, speed, pressure
}
void CopyWaterOfLayer(const Layer& source, Layer& target) {
  CopyWaterOfRow(source.PhysAttrib, target.PhysAttrib);
  *target.AbsorpCoeff = *source.AbsorpCoeff;
}

void RebuildFromPartners(LayerList& thisLL, int i, WQSource source) {
  Layer& mean = L(thisLL, i);
  Layer& bbl = BBL(thisLL, i);
  Layer& internal = Internal(thisLL, i);
  const bool keepMeanWQ = thisLL.doWQ && source == WQSource::MeanLayer && mean.WQAttrib != nullptr;
  const Shedding s = PartnersShedding(mean, bbl, internal);
  if (keepMeanWQ) MatchPartnerAmounts(thisLL, mean, s.keptB, s.keptI, bbl, internal);
  // The mean layer starts as the interior water.
  CopyWaterOfLayer(internal, mean);
  CopyWQValues(internal, mean);
  ShedAndTakeIn(thisLL, mean, bbl, internal, s, thisLL.volConc);
}

// The target row takes in mass kg of the source row's water, as
// TransferWater's mixing works it out for layers whose water-quality
// columns take no part, on the rows and in line; the source row is left
// as it is. A mixture without mass writes nothing and returns false: the
// caller's general way stops on it. entry: the memo entry the mixture's
// density went through (nullptr if the memo is empty).
[[gnu::always_inline]] inline bool MixRowInto(trutilities::DensityMemo& memo, const float* s, float* t, float mass,
                                              trutilities::DensityTerms*& entry) {
  const float targetMass = t[10];
  const float combinedMass = mass + targetMass;
  if (combinedMass <= 0.0f) [[unlikely]] return false;
  const float temp = (s[1] * mass + t[1] * targetMass) / combinedMass;
  const float salinity = (s[2] * mass + t[2] * targetMass) / combinedMass;
  t[1] = temp;
  t[2] = salinity;
  t[10] = targetMass + mass;
  float density = 0.0f;
  entry = nullptr;
  if (!memo.slots.empty()) {
    bool held = false;
    entry = &trutilities::EntryInSlots(memo.slots.data(), salinity, temp, held);
    density = trutilities::DensityOfNewWaterIn(*entry, held, salinity, temp, t[12]);
  } else {
    density = trutilities::DensityMemoMiss(memo, salinity, temp, t[12]);
  }
  t[6] = density;
  t[7] = density - 1000.0f;
  t[9] = t[10] / density;
  return true;
}
// The mass TransferWater moves with v m3 of a source row's water: no more
// than the row holds.
float MassOfVolume(const float* s, float v) { return std::min(s[6] * v, s[10]); }

// TransferWater of v m3 (kLeaveSource: TakeInWholeLayer of the source's
// volume v) between two layers, on their rows and in line where the
// water-quality columns take no part (a layer without them): the daily
// update moves water between partners and through the aliquot some tens of
// thousands of times a run. A volume that is not in 0 < v <= the source's,
// or not a number, and a mixture without mass, go the general way, to its
// stops and arithmetic.
template <bool kLeaveSource = false>
void MoveWater(LayerList& thisLL, Layer& source, Layer& target, float v) {
  float* const s = source.PhysAttrib;
  const float sourceVol = s[9];
  if ((source.WQAttrib == nullptr || target.WQAttrib == nullptr) && v > 0.0f && !(v > sourceVol)) {
    const float mass = MassOfVolume(s, v);
    // What the source keeps, worked out from its values before the transfer.
    const float keptMass = s[10] - mass;
    trutilities::DensityTerms* entry = nullptr;
    if (MixRowInto(thisLL.densityMemo, s, target.PhysAttrib, mass, entry)) {
      if constexpr (!kLeaveSource) {
        s[9] = sourceVol - v;
        s[10] = keptMass;
      }
      return;
    }
  }
  if constexpr (kLeaveSource) {
    TakeInWholeLayer(thisLL.densityMemo, source, target, thisLL.volConc);
  } else {
    TransferWater(thisLL.densityMemo, source, target, thisLL.volConc, v);
  }
}

// Band i's take-in through its slots, for the water TakeInRow leaves to
// TakeInWholeLayer; out of line, as it is rare.
[[gnu::noinline, gnu::cold]] void TakeInThroughSlots(LayerList& thisLL, int i) {
  const auto slot = static_cast<std::size_t>(i);
  TakeInWholeLayer(thisLL.densityMemo, thisLL.BBL[slot], thisLL.Layer[slot], thisLL.volConc);
}
// The take-in of band i's boundary layer (row b) by its mean layer (row m),
// for slots without water-quality columns, as TakeInWholeLayer works it
// out, on the rows and in line: the rebuild then has the memo entry of the
// mixture at hand. A boundary layer of negative volume or one that is not
// a number (the caller has passed over a zero), and a mixture without
// mass, go through the band's slots, to TakeInWholeLayer's stops and
// arithmetic. Returns the entry the mixture's density went through
// (nullptr if the memo is empty, and for the slots' way).
[[gnu::always_inline]] inline trutilities::DensityTerms* TakeInRow(LayerList& thisLL, int i, const float* b,
                                                                  float* m) {
  const float volume = b[9];
  trutilities::DensityTerms* entry = nullptr;
  if (!(volume > 0.0f) || !MixRowInto(thisLL.densityMemo, b, m, MassOfVolume(b, volume), entry)) [[unlikely]] {
    TakeInThroughSlots(thisLL, i);
    return nullptr;
  }
  return entry;
}

// RebuildFromPartners of band i of lists without water quality whose slots
// view consecutive store rows, on the band's rows (m, b, in): the same
// arithmetic. The mean layer's absorption coefficient, the interior's, is
// left to the caller. Returns the memo entry of the mixture, as TakeInRow
// (nullptr also when no water was taken in).
[[gnu::always_inline]] inline trutilities::DensityTerms* RebuildRowsFromPartners(LayerList& thisLL, int i, float* m,
                                                                                float* b, float* in) {
  const Shedding s = PartnersShedding(m, b, in);
  // The mean layer starts as the interior water.
  CopyWaterOfRow(in, m);
  ShedRows(m, b, in, s);
  // A boundary layer without volume (of either sign of zero) has nothing
  // to give.
  if (b[9] == 0.0f) return nullptr;
  return TakeInRow(thisLL, i, b, m);
}

// The bit patterns of one value, and of two neighbouring values, of a
// layer's row.
std::uint64_t Bits1(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint32_t Bits32(const float* v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, v, sizeof bits);
  return bits;
}
std::uint64_t Bits2(const float* v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, v, sizeof bits);
  return bits;
}
void SetBits2(float* v, std::uint64_t bits) { std::memcpy(v, &bits, sizeof bits); }

// The sign bits of a band's three masses, in the sign bit of the result.
std::uint32_t MassSigns(const float* m, const float* b, const float* in) {
  return Bits32(b + 10) | Bits32(in + 10) | Bits32(m + 10);
}
bool SignSet(std::uint32_t bits) { return static_cast<std::int32_t>(bits) < 0; }

// What the rebuild of a band made: whether the mean layer's volume changed,
// and whether a mass of the band has its sign bit set.
struct Recorded {
  bool volumeChanged;
  bool signSet;
};

// The rebuild of a band whose key differs from its record's, and the
// record of it. Kept out of line, so that the test of the key is all the
// common case carries. A rebuild that leaves a mass with its sign bit set
// is not kept: every repeat of a kept rebuild thus leaves the band's
// masses clear of the partners' pass's test of their signs. Nor is one
// that changes a partner's volume or mass: the key holds the values from
// before, which the partners then no longer have, and would hardly have
// again; a kept rebuild thus leaves the partners as they were, and its
// repeat need not write them. Nor is one that took boundary-layer water in
// without the mixture's terms in the memo (out of its range), so that every
// repeat has them. Over store rows (kInRows) the rebuild is made on the
// rows, the mean layer's absorption coefficient left to the caller. (Few
// arguments, all in registers: the band's number is found from its record,
// so that the common case need not keep it at hand; the coefficients are
// left to the caller.)
template <bool kInRows>
[[gnu::noinline]] Recorded RebuildAndRecord(LayerList& thisLL, LayerList::BandRebuild& last, float* m, float* b,
                                            float* in, WQSource source, std::uint64_t volume) {
  const auto i = static_cast<int>(&last - thisLL.bandRebuild_V.data());
  // The key is written before the rebuild, which reads no record, so that
  // its values need not be held across it. A rebuild that stops leaves a
  // key that matches no mass.
  last.key[0] = Bits2(b + 1);   // temperature, salinity
  last.key[1] = Bits2(b + 9);   // volume, mass
  last.key[2] = Bits2(in + 1);  // temperature, salinity
  last.key[3] = Bits2(in + 9);  // volume, mass
  last.key[4] = Bits1(b[6]) | Bits1(in[6]) << 32;
  last.key[5] = Bits1(m[10]);
  // The memo entry the mixture's density went through, where known.
  const trutilities::DensityTerms* entry = nullptr;
  try {
    if constexpr (kInRows) {
      entry = RebuildRowsFromPartners(thisLL, i, m, b, in);
    } else {
      RebuildFromPartners(thisLL, i, source);
    }
  } catch (...) {
    last.key[5] = ~std::uint64_t{0};
    throw;
  }
  // The boundary-layer water was taken in unless it had no volume.
  last.tookIn = b[9] != 0.0f;
  last.temp = m[1];
  last.salinity = m[2];
  last.mass = m[10];
  // The mixture's density was just taken through the memo, which then holds
  // its terms unless they were out of its range (or the list has no memo):
  // a rebuild that took water in is kept only with them.
  bool termsKept = !last.tookIn;
  if (last.tookIn && !thisLL.densityMemo.slots.empty()) {
    if (entry == nullptr) entry = &thisLL.densityMemo.slots[trutilities::DensityMemo::Slot(last.salinity, last.temp)];
    if (trutilities::WaterBits(*entry) == trutilities::WaterBits(m + 1)) {
      last.mixtureTerms = *entry;
      termsKept = true;
    }
  }
  const bool signSet = SignSet(MassSigns(m, b, in));
  const bool partnersKept = Bits2(b + 9) == last.key[1] && Bits2(in + 9) == last.key[3];
  // A rebuild not kept leaves a key that matches no mass.
  if (signSet || !partnersKept || !termsKept) [[unlikely]] last.key[5] = ~std::uint64_t{0};
  return {Bits1(m[9]) != volume, signSet};
}

// RebuildFromPartners of a band without water quality, through the band's
// slot of the list's rebuild record, on the rows of the band's mean layer
// (m) and partners (b, in). Step after step most bands of the hypolimnion
// are rebuilt from partners and a mean-layer mass that have not changed to
// the last bit; such a rebuild repeats the last one but for the mixture's
// density, which is taken afresh at the interior water's pressure from the
// pressure-free terms kept with the record (no search of the memo). The key
// holds, bit for bit, every value the rebuild computes from: the mean
// layer's mass and the temperature, salinity, density, volume and mass of
// both partners (what the mean layer copies from the interior water is
// copied afresh). A rebuild that took in no boundary-layer water computes
// nothing from the temperatures and salinities (the shares shed follow
// from the masses, volumes and densities alone, and so does whether any
// boundary-layer water is left to take in): the mean layer copies the
// interior's, so their parts of the key are not tested, and a band whose
// partners have only warmed or cooled since repeats it. A band whose mean
// layer has gained water is left to the caller, which makes it all
// interior water: a band whose key holds was rebuilt last time from the
// same masses, and so has not.
enum class Rebuilt { kSameVolume, kVolumeChanged, kGainedWater };
template <bool kInRows>
[[gnu::always_inline]] inline Rebuilt RebuildPlainWater(LayerList& thisLL, float* m, float* b, float* in,
                                                     float* meanMu, const float* intMu, WQSource source,
                                                     LayerList::BandRebuild& last, bool& signSet) {
  const std::uint64_t volume = Bits1(m[9]);
  const std::uint64_t* key = last.key;
  // Tested part by part: a band that differs is told by the first part
  // that does.
  if (Bits2(b + 9) == key[1] && Bits2(in + 9) == key[3] && (Bits1(b[6]) | Bits1(in[6]) << 32) == key[4] &&
      Bits1(m[10]) == key[5] && (!last.tookIn || (Bits2(b + 1) == key[0] && Bits2(in + 1) == key[2]))) {
    // The partners hold the values the kept rebuild left them.
    if (last.tookIn) {
      // The interior water's copy, but for the mixture's temperature,
      // salinity, mass, density and volume, written directly. The centre
      // of mass and the pressure are left: the caller works out both of
      // every mean layer afresh before anything reads them.
      const float pressure = in[12];
      const float density = trutilities::PressureInRange(pressure)
                                ? trutilities::DensityFromTerms(last.mixtureTerms, pressure)
                                : trutilities::Density(thisLL.densityMemo, last.salinity, last.temp, pressure);
      // The mixture's mass and volume are kept at hand: the record's floats
      // would otherwise be read again after each write to the row, which
      // might alias them.
      const float mass = last.mass;
      const float newVolume = mass / density;
      // The mixture's temperature and salinity, side by side as in the
      // row, are its terms' key (a kept rebuild that took water in holds
      // them).
      SetBits2(m + 1, trutilities::WaterBits(last.mixtureTerms));
      m[6] = density;
      m[7] = density - 1000.0f;
      // The volume and the mass, neighbours in the row, are written apart
      // (the coefficient's copy between them): written one after the
      // other, the compiler packs them into one store, whose packing costs
      // more than a second plain store.
      m[9] = newVolume;
      *meanMu = *intMu;
      m[10] = mass;
      m[11] = in[11];
      return Bits1(newVolume) != volume ? Rebuilt::kVolumeChanged : Rebuilt::kSameVolume;
    }
    CopyWaterOfRow(in, m);
    *meanMu = *intMu;
    return Bits1(m[9]) != volume ? Rebuilt::kVolumeChanged : Rebuilt::kSameVolume;
  }
  if ((b[10] + in[10]) * kMassTolerance <= m[10]) return Rebuilt::kGainedWater;
  const Recorded recorded = RebuildAndRecord<kInRows>(thisLL, last, m, b, in, source, volume);
  *meanMu = *intMu;
  signSet |= recorded.signSet;
  return recorded.volumeChanged ? Rebuilt::kVolumeChanged : Rebuilt::kSameVolume;
}

// Without columns: the rebuild ahead of the water-quality step mixes the
// water alone.
const VolConcCols kNoColumns{};

// RebuildFromPartners with `source` MeanLayer ahead of the water-quality
// step: the partners take over the mean layer's water-quality amounts, but
// the mixture is made of the water alone, and the mean layer's
// water-quality values are left as they are, to be rebuilt after the step.
// (A function of its own, so that the rebuild of the hydrodynamic runs is
// left as it is.) The boundary-layer water is taken in on the rows and in
// line, as TakeInRow takes it in for lists without water quality: without
// columns the take-in is that of the water alone. A boundary layer of
// negative volume or one that is not a number, and a mixture without mass,
// go through the layers, to TakeInWholeLayer's stops and arithmetic.
void RebuildWaterFromPartners(LayerList& thisLL, int i) {
  Layer& mean = L(thisLL, i);
  Layer& bbl = BBL(thisLL, i);
  Layer& internal = Internal(thisLL, i);
  const Shedding s = PartnersShedding(mean, bbl, internal);
  if (thisLL.doWQ && mean.WQAttrib != nullptr) MatchPartnerAmounts(thisLL, mean, s.keptB, s.keptI, bbl, internal);
  CopyWaterOfLayer(internal, mean);
  float* const m = mean.PhysAttrib;
  const float* const b = bbl.PhysAttrib;
  ShedRows(m, bbl.PhysAttrib, internal.PhysAttrib, s);
  // A boundary layer without volume (of either sign of zero) has nothing
  // to give.
  const float volume = b[9];
  if (volume == 0.0f) return;
  trutilities::DensityTerms* entry = nullptr;
  if (!(volume > 0.0f) || !MixRowInto(thisLL.densityMemo, b, m, MassOfVolume(b, volume), entry)) [[unlikely]] {
    TakeInWholeLayer(thisLL.densityMemo, bbl, mean, kNoColumns);
  }
}

// The bands of layers 1..n ahead of the water-quality step: a band above
// the hypolimnion, or whose mean layer has gained water, becomes all
// interior water (as in UpdateLayerAttributes); the others are rebuilt from
// their partners, of water alone. Kept out of line, apart from the rebuild
// of the hydrodynamic runs. Returns the lowest band whose mean layer's
// volume changed (n + 1 for none).
[[gnu::noinline]] int RebuildBandsAheadOfWQStep(LayerList& thisLL, int n) {
  int lowestChanged = n + 1;
  for (int i = BOTTOM_LAYER_NUM; i <= n; ++i) {
    Layer& mean = L(thisLL, i);
    const float partnerMass = LAYERMASS(BBL(thisLL, i)) + LAYERMASS(Internal(thisLL, i));
    if (LAYERHEIGHT(mean) > thisLL.HypolimnHeight || partnerMass * kMassTolerance <= LAYERMASS(mean)) {
      INITIALISELAYEROBJ(BBL(thisLL, i), 0.0f);
      CopyLayerObj(mean, Internal(thisLL, i));
    } else {
      const float volume = LAYERVOLUME(mean);
      RebuildWaterFromPartners(thisLL, i);
      if (lowestChanged > n && Bits1(LAYERVOLUME(mean)) != Bits1(volume)) lowestChanged = i;
    }
  }
  return lowestChanged;
}

// The rows of a list whose slots from 1 up view blocks of store rows
// (LayerList::wqRowsInBlock): slot i's physical and water-quality rows are
// found from slot 1's by the slot's number, its absorption coefficient a
// column of its water-quality row.
struct WQRows {
  float* phys1;
  float* wq1;
  std::ptrdiff_t mu;
  int numWQ;
  explicit WQRows(const Layer& slot1)
      : phys1(slot1.PhysAttrib), wq1(slot1.WQAttrib), mu(slot1.AbsorpCoeff - slot1.WQAttrib), numWQ(slot1.numWQ) {}
  float* Row(int i) const { return phys1 - static_cast<std::ptrdiff_t>(i - 1) * kNumPhysAttribs; }
  float* WQ(int i) const { return wq1 - static_cast<std::ptrdiff_t>(i - 1) * numWQ; }
  float* Mu(int i) const { return WQ(i) + mu; }
};

// The lowest of the bands at the top of layers 1..n whose mean layers all
// lie above the hypolimnion (n + 1 for none), found from the top down, on
// the mean layers' physical rows (a list whose slots view consecutive
// rows).
template <typename Rows>
int LowestOfTopAboveHypolimnion(const Rows means, int n, float hypolimnHeight) {
  // Row by row down to the sediment slot's, which is not looked at.
  const float* const top = means.Row(n);
  const float* const end = means.Row(BOTTOM_LAYER_NUM - 1);
  const float* row = top;
  while (row != end && row[0] > hypolimnHeight) row += kNumPhysAttribs;
  return n + 1 - static_cast<int>((row - top) / kNumPhysAttribs);
}

// Band i becomes all interior water, through its slots: out of line, so
// that the loop over the rows below need not keep the rows it writes at
// hand.
[[gnu::noinline]] void AllInteriorThroughSlots(LayerList& thisLL, int i) {
  INITIALISELAYEROBJ(BBL(thisLL, i), 0.0f);
  CopyLayerObj(L(thisLL, i), Internal(thisLL, i));
}

// The frame of the rebuilds on the rows of lists whose slots view blocks of
// store rows: band i of layers 1..end - 1 above the hypolimnion, or whose
// mean layer gained water, becomes all interior water through its slots;
// every other is rebuilt from its partners by rebuild(i, m, b, in, s), on
// the band's physical rows, with their shedding s. Returns the lowest band
// whose mean layer's volume changed (n + 1 for none).
template <class Rebuild>
int RebuildBandsOnRows(LayerList& thisLL, int end, int n, const WQRows& means, const WQRows& bbls,
                       const WQRows& internals, Rebuild rebuild) {
  const float hypolimnHeight = thisLL.HypolimnHeight;
  int lowestChanged = n + 1;
  for (int i = BOTTOM_LAYER_NUM; i < end; ++i) {
    float* const m = means.Row(i);
    float* const b = bbls.Row(i);
    float* const in = internals.Row(i);
    if (m[0] > hypolimnHeight || (b[10] + in[10]) * kMassTolerance <= m[10]) {
      AllInteriorThroughSlots(thisLL, i);
      continue;
    }
    const float volume = m[9];
    rebuild(i, m, b, in, PartnersShedding(m, b, in));
    if (lowestChanged > n && Bits1(m[9]) != Bits1(volume)) lowestChanged = i;
  }
  return lowestChanged;
}

// The top bands of layers 1..n whose mean layers all lie above the
// hypolimnion (a few, step after step) become all interior water together,
// as AllInteriorThroughSlots makes them band by band: their rows are one
// block in each store, so that emptying their boundary layers is filling
// the boundary layers' blocks of physical and water-quality rows with
// zeros, the absorption coefficients among the columns, and each
// interior's copy of its mean layer is the copy of the mean layers' blocks.
// That holds where the three lists' water-quality rows are of one column
// count and no list carries totals; other lists are left to the band loop
// (n + 1 returned). Returns the lowest of the bands made so.
int AllInteriorOnTop(const LayerList& thisLL, int n, const WQRows& means, const WQRows& bbls,
                     const WQRows& internals) {
  if (bbls.numWQ != means.numWQ || internals.numWQ != means.numWQ || thisLL.Layer[1].numTots != 0 ||
      thisLL.BBL[1].numTots != 0 || thisLL.Internal[1].numTots != 0) {
    return n + 1;
  }
  const int lowest = LowestOfTopAboveHypolimnion(means, n, thisLL.HypolimnHeight);
  if (lowest > n) return lowest;
  const auto bands = static_cast<std::size_t>(n + 1 - lowest);
  const std::size_t physValues = bands * kNumPhysAttribs;
  const std::size_t wqValues = bands * static_cast<std::size_t>(means.numWQ);
  // Band n's rows are the first of each block.
  std::fill_n(bbls.Row(n), physValues, 0.0f);
  std::fill_n(bbls.WQ(n), wqValues, 0.0f);
  std::memcpy(internals.Row(n), means.Row(n), physValues * sizeof(float));
  std::memcpy(internals.WQ(n), means.WQ(n), wqValues * sizeof(float));
  return lowest;
}

// RebuildBandsAheadOfWQStep where the three lists' slots view blocks of
// store rows and every band matches the one block of columns `block`
// (OneColumnBlock): the same values, each rebuilt band's rows found from
// the lists' first rows rather than from its slots' views, and the top
// bands above the hypolimnion made all interior water together. Each band
// matches its columns four at a time with the wide vector instructions
// (kWide), or two at a time.
template <bool kWide>
int RebuildBandsAheadOfWQStepOnRows(LayerList& thisLL, int n, ColumnBlock block) {
  const WQRows means(thisLL.Layer[1]);
  const WQRows bbls(thisLL.BBL[1]);
  const WQRows internals(thisLL.Internal[1]);
  // The bands from `top` up are made all interior water first, together;
  // that changes no mean layer's volume.
  const int top = AllInteriorOnTop(thisLL, n, means, bbls, internals);
  const auto fromPartners = [&](int i, float* m, float* b, float* in, const Shedding& s) {
    // RebuildWaterFromPartners on the rows.
    const MatchVolumes v = VolumesToMatch(m, s.keptB, s.keptI);
    float* const wqM = means.WQ(i);
    float* const wqB = bbls.WQ(i);
    float* const wqI = internals.WQ(i);
    // The columns the partners hold already are matched without the
    // arithmetic; the match proper takes the rest, each column on its own.
    int from = block.first;
    const int end = block.first + block.count;
    if (PartnersKeepMeanVolume(v)) {
#if ZLT_WIDE_MATCH
      if constexpr (kWide) {
        from = MatchHeldAlreadyWide(wqM, wqB, wqI, from, block.count);
      } else {
        from = MatchHeldAlready(wqM, wqB, wqI, from, block.count);
      }
#else
      from = MatchHeldAlready(wqM, wqB, wqI, from, block.count);
#endif
    }
    if (from < end) {
#if ZLT_WIDE_MATCH
      if constexpr (kWide) {
        MatchColumnsWide(wqM, wqB, wqI, v, from, end - from);
      } else {
        MatchColumns(wqM, wqB, wqI, v, from, end - from);
      }
#else
      MatchColumns(wqM, wqB, wqI, v, from, end - from);
#endif
    }
    CopyWaterOfRow(in, m);
    *means.Mu(i) = *internals.Mu(i);
    ShedRows(m, b, in, s);
    const float bblVolume = b[9];
    if (bblVolume != 0.0f) {
      trutilities::DensityTerms* entry = nullptr;
      if (!(bblVolume > 0.0f) || !MixRowInto(thisLL.densityMemo, b, m, MassOfVolume(b, bblVolume), entry))
          [[unlikely]] {
        TakeInWholeLayer(thisLL.densityMemo, BBL(thisLL, i), L(thisLL, i), kNoColumns);
      }
    }
  };
  return RebuildBandsOnRows(thisLL, top, n, means, bbls, internals, fromPartners);
}

#if ZLT_WIDE_MATCH
// The rebuild built for the wide vector instructions, every call in it taken
// in line (flatten), the match of each band's columns among them: the
// values and their rounding are those of the plain build (the wide
// instructions bring no fused multiply-add).
[[gnu::target("avx2"), gnu::flatten, gnu::noinline]] int RebuildBandsAheadOfWQStepInRowsWide(LayerList& thisLL, int n,
                                                                                          ColumnBlock block) {
  return RebuildBandsAheadOfWQStepOnRows<true>(thisLL, n, block);
}
#endif

[[gnu::noinline]] int RebuildBandsAheadOfWQStepInRows(LayerList& thisLL, int n, ColumnBlock block) {
#if ZLT_WIDE_MATCH
  if (kWideMatch) return RebuildBandsAheadOfWQStepInRowsWide(thisLL, n, block);
#endif
  return RebuildBandsAheadOfWQStepOnRows<false>(thisLL, n, block);
}

// The bands of layers 1..n of a list with water quality (source Partners,
// the daily rebuilds) whose three lists' slots view blocks of store rows of
// one column count, none carrying totals: as the loop of
// UpdateLayerAttributes, each band of the hypolimnion rebuilt as
// RebuildFromPartners rebuilds it, on the band's rows. The interior's
// water-quality row, the absorption coefficient among its columns, is the
// mean layer's copy; the boundary-layer water is taken in as
// TakeInWholeLayer takes it in, the water on the rows and in line
// (MixRowInto), the columns mixed by volume through the band's slots. A
// boundary layer of negative volume or one that is not a number, and a
// mixture without mass, go through the slots, to TakeInWholeLayer's stops
// and arithmetic. Returns the lowest band whose mean layer's volume
// changed (n + 1 for none).
[[gnu::noinline]] int RebuildBandsWithWQInRows(LayerList& thisLL, int n) {
  const WQRows means(thisLL.Layer[1]);
  const WQRows bbls(thisLL.BBL[1]);
  const WQRows internals(thisLL.Internal[1]);
  const auto fromPartners = [&](int i, float* m, float* b, float* in, const Shedding& s) {
    // The mean layer starts as the interior water.
    CopyWaterOfRow(in, m);
    CopyValues(internals.WQ(i), means.WQ(i), means.numWQ);
    ShedRows(m, b, in, s);
    // A boundary layer without volume (of either sign of zero) has nothing
    // to give.
    const float bblVolume = b[9];
    if (bblVolume != 0.0f) {
      // The mean layer's volume before the take-in weighs its own columns.
      const float meanVolume = m[9];
      trutilities::DensityTerms* entry = nullptr;
      if (bblVolume > 0.0f && MixRowInto(thisLL.densityMemo, b, m, MassOfVolume(b, bblVolume), entry)) [[likely]] {
        COMBINEWQATTRIBS(m[9], bblVolume, BBL(thisLL, i), meanVolume, L(thisLL, i), thisLL.volConc, false);
      } else {
        TakeInWholeLayer(thisLL.densityMemo, BBL(thisLL, i), L(thisLL, i), thisLL.volConc);
      }
    }
  };
  return RebuildBandsOnRows(thisLL, n + 1, n, means, bbls, internals, fromPartners);
}

// Whether the daily rebuild of a list with water quality takes the rows
// (RebuildBandsWithWQInRows).
bool WQBandsInRows(LayerList& thisLL) {
  constexpr int kAll = detail::kMeanSlotsInBlock | detail::kBBLSlotsInBlock | detail::kInternalSlotsInBlock;
  if (!thisLL.doWQ) return false;
  detail::RowsInBlock(thisLL);  // the lists looked at, once
  if (thisLL.wqRowsInBlock != kAll) return false;
  const Layer& mean = thisLL.Layer[1];
  const Layer& bbl = thisLL.BBL[1];
  const Layer& internal = thisLL.Internal[1];
  return bbl.numWQ == mean.numWQ && internal.numWQ == mean.numWQ && mean.numTots == 0 && bbl.numTots == 0 &&
         internal.numTots == 0;
}

// Slots reached through their views, or, for lists whose slots view
// consecutive rows of their stores and carry no water quality, by row.
using detail::RowBlock;
using detail::SlotViews;
// The three lists' slots of a band: mean layers, boundary layers, interiors.
template <typename Slots>
struct Bands {
  Slots means, bbls, internals;
};
// Whether the slots of all three lists view their stores' rows so; the
// walks over rows take the three lists together.
bool BandsInRows(LayerList& thisLL) {
  constexpr int kAll = detail::kMeanSlotsInBlock | detail::kBBLSlotsInBlock | detail::kInternalSlotsInBlock;
  return detail::SlotsInBlock(thisLL) == kAll;
}

// The interior partner of band i becomes the whole band (the copy
// overwrites every value it has), and the boundary layer is emptied.
void AllInterior(Bands<SlotViews> lists, int i) {
  INITIALISELAYEROBJ(lists.bbls.slots[i], 0.0f);
  CopyLayerObj(lists.means.slots[i], lists.internals.slots[i]);
}
void AllInterior(Bands<RowBlock> lists, int i) {
  std::fill_n(lists.bbls.Row(i), kNumPhysAttribs, 0.0f);
  *lists.bbls.Mu(i) = 0.0f;
  std::memcpy(lists.internals.Row(i), lists.means.Row(i), sizeof(float) * kNumPhysAttribs);
  *lists.internals.Mu(i) = *lists.means.Mu(i);
}

// The bands of layers 1..top - 1 of the n without water quality (source
// MeanLayer, the rebuild after each step and after the day's flows): as
// the loop of UpdateLayerAttributes, each band of the hypolimnion rebuilt
// through its slot of the rebuild record. Returns the lowest band whose
// mean layer's volume changed (n + 1 for none), and whether a band's mass
// was left with its sign bit set (a band that repeats its kept rebuild
// never is). Each form a function of its own.
struct PlainRebuild {
  int lowestChanged;
  bool signSet;
};
template <typename Slots>
[[gnu::noinline]] PlainRebuild RebuildPlainBands(LayerList& thisLL, int n, int top, WQSource source,
                                                 const Bands<Slots> lists) {
  if (thisLL.bandRebuild_V.size() <= static_cast<std::size_t>(n)) {
    thisLL.bandRebuild_V.resize(static_cast<std::size_t>(std::max(n, thisLL.MaxNumWetLayers)) + 1);
  }
  LayerList::BandRebuild* const records = thisLL.bandRebuild_V.data();
  // The record of the lowest band whose mean layer's volume changed (the
  // bands are taken from the bottom up): the band's number is worked out
  // from it at the end, so that the loop need not keep the number at hand.
  const LayerList::BandRebuild* lowestChanged = nullptr;
  const float hypolimnHeight = thisLL.HypolimnHeight;
  bool signSet = false;
  for (int i = BOTTOM_LAYER_NUM; i < top; ++i) {
    float* const m = lists.means.Row(i);
    float* const b = lists.bbls.Row(i);
    float* const in = lists.internals.Row(i);
    if (m[0] > hypolimnHeight) {
      AllInterior(lists, i);
      signSet |= SignSet(MassSigns(m, b, in));
      continue;
    }
    const Rebuilt rebuilt = RebuildPlainWater<std::is_same_v<Slots, RowBlock>>(
        thisLL, m, b, in, lists.means.Mu(i), lists.internals.Mu(i), source, records[i], signSet);
    if (rebuilt == Rebuilt::kGainedWater) {
      AllInterior(lists, i);
      signSet |= SignSet(MassSigns(m, b, in));
    } else if (rebuilt == Rebuilt::kVolumeChanged && lowestChanged == nullptr) [[unlikely]] {
      lowestChanged = &records[i];
    }
  }
  return {lowestChanged == nullptr ? n + 1 : static_cast<int>(lowestChanged - records), signSet};
}

// The bands of layers 1..top - 1 of the n without water quality over store
// rows, without the rebuild record (the daily rebuilds): as the loop of
// UpdateLayerAttributes. Returns as RebuildPlainBands.
[[gnu::noinline]] PlainRebuild RebuildBandsInRows(LayerList& thisLL, int n, int top, const Bands<RowBlock> lists) {
  int lowestChanged = n + 1;
  bool signSet = false;
  const float hypolimnHeight = thisLL.HypolimnHeight;
  for (int i = BOTTOM_LAYER_NUM; i < top; ++i) {
    float* const m = lists.means.Row(i);
    float* const b = lists.bbls.Row(i);
    float* const in = lists.internals.Row(i);
    const float partnerMass = b[10] + in[10];
    if (m[0] > hypolimnHeight || partnerMass * kMassTolerance <= m[10]) {
      AllInterior(lists, i);
    } else {
      const float volume = m[9];
      RebuildRowsFromPartners(thisLL, i, m, b, in);
      *lists.means.Mu(i) = *lists.internals.Mu(i);
      if (lowestChanged > n && Bits1(m[9]) != Bits1(volume)) lowestChanged = i;
    }
    signSet |= SignSet(MassSigns(m, b, in));
  }
  return {lowestChanged, signSet};
}

// The partners of bands 1..n follow their mean layers: their heights,
// centres of mass, speeds and pressures, the interior's area and
// thickness, the boundary layer's area (the band's share of the bottom),
// and each partner list's cumulative volumes. The mean layer's values are
// read before the partners are written (the rows are all floats, so each
// write would have them read again), and each band's cumulative volumes
// and lower area are carried up from the band below. Each form a function
// of its own.
//
// The bands from allInteriorFrom up (lists over store rows only) are the
// top ones above the hypolimnion, which the rebuild left to this pass: each
// becomes all interior water here, its boundary layer emptied and its
// interior a copy of the mean layer. The geometry's refresh in between
// reads the mean layers alone and writes only their geometry, centres of
// mass and pressures, which the partners follow in any case: the copy of
// the refreshed mean layer is the copy of the mean layer followed by it.
//
// A negative mass has its sign bit set: the three masses of a band are
// told apart from it by one test on their bits, and only a set sign bit (a
// negative mass, or a negative zero or not-a-number, which pass) is looked
// at again. Below allInteriorFrom the test is left out when the rebuild
// has found no sign bit set (testSigns false).
template <typename Slots>
[[gnu::noinline]] void PartnersFollowMeans(const LayerList& thisLL, int n, const Bands<Slots> lists,
                                           int allInteriorFrom, bool testSigns) {
  float areaBelow = lists.means.Row(BOTTOM_LAYER_NUM - 1)[3];
  float bblCumulBelow = lists.bbls.Row(BOTTOM_LAYER_NUM - 1)[4];
  float intCumulBelow = lists.internals.Row(BOTTOM_LAYER_NUM - 1)[4];
  const int followTo = std::min(n, allInteriorFrom - 1);
  // The loop, with or without the test (one loop for each). Two bands per
  // pass: each band's area and cumulative volumes are carried to the next
  // in registers, and the rows' steps and the loop's test are taken once
  // for both.
  const auto follow = [&](auto withTest) {
#pragma GCC unroll 2
    for (int i = BOTTOM_LAYER_NUM; i <= followTo; ++i) {
      const float* const m = lists.means.Row(i);
      float* const b = lists.bbls.Row(i);
      float* const in = lists.internals.Row(i);
      if constexpr (withTest) {
        if (SignSet(MassSigns(m, b, in))) [[unlikely]] {
          CheckMasses(thisLL, i);
        }
      }
      const float height = m[0];
      const float area = m[3];
      const float cofMHt = m[5];
      const float thickness = m[8];
      // The speed and the pressure, neighbours in the rows, copied as one.
      const std::uint64_t speedAndPressure = Bits2(m + 11);
      const float bblCumul = b[9] + bblCumulBelow;
      const float intCumul = in[9] + intCumulBelow;
      auto followMean = [=](float* partner) {
        partner[0] = height;
        SetBits2(partner + 11, speedAndPressure);
        partner[5] = cofMHt;
      };
      // Each partner's area and cumulative volume, neighbours in its row,
      // are written in turn with the other partner's: written one after
      // the other, the compiler packs them into one store, whose packing
      // costs more than a second plain store.
      b[3] = area - areaBelow;
      in[3] = area;
      b[4] = bblCumul;
      in[4] = intCumul;
      followMean(b);
      in[8] = thickness;
      followMean(in);
      areaBelow = area;
      bblCumulBelow = bblCumul;
      intCumulBelow = intCumul;
    }
  };
  if (testSigns) {
    follow(std::true_type{});
  } else {
    follow(std::false_type{});
  }
  if constexpr (std::is_same_v<Slots, RowBlock>) {
    // The sign bits of the mean layers' masses, all looked at once the
    // bands are made: each boundary layer's mass is a positive zero and each
    // interior's its mean layer's, and no band's masses change as the bands
    // above it are made.
    std::uint32_t meanMassBits = 0;
    // Two bands per pass, as in the loop above.
#pragma GCC unroll 2
    for (int i = allInteriorFrom; i <= n; ++i) {
      const float* const m = lists.means.Row(i);
      float* const b = lists.bbls.Row(i);
      float* const in = lists.internals.Row(i);
      AllInterior(lists, i);
      meanMassBits |= Bits32(m + 10);
      const float area = m[3];
      const float bblCumul = b[9] + bblCumulBelow;
      const float intCumul = in[9] + intCumulBelow;
      b[0] = m[0];
      b[3] = area - areaBelow;
      b[4] = bblCumul;
      b[5] = m[5];
      SetBits2(b + 11, Bits2(m + 11));  // speed, pressure
      in[4] = intCumul;
      areaBelow = area;
      bblCumulBelow = bblCumul;
      intCumulBelow = intCumul;
    }
    if (SignSet(meanMassBits)) [[unlikely]] {
      for (int i = allInteriorFrom; i <= n; ++i) {
        if (SignSet(Bits32(lists.means.Row(i) + 10))) CheckMasses(thisLL, i);
      }
    }
  }
}

bool ValidBBLParams(const LayerList& thisLL) {
  const float hs = CurrentLayerListSurfHeight(thisLL);
  return thisLL.AvCofMassHt > 0.0f && thisLL.AvCofMassHt < hs && thisLL.AvCofMassHt < thisLL.AvCofVolHt &&
         thisLL.AvCofVolHt < hs && thisLL.AvThermoHt < hs && thisLL.ThermoclineFound;
}

// Where the day's searches of the bands below left off. The bands are
// taken from the bottom up, so a band's bottom is no lower than the last
// one's: a slot of yesterday's profile that was not above the last bottom
// is not above this one, and a boundary layer whose top did not reach above
// the last bottom does not reach above this one (a boundary layer keeps the
// thickness its own band gave it for the rest of the day's update, and the
// mean layers' heights do not move). Should a bottom ever be lower than the
// last, the searches start again from the bottom.
struct BandSearch {
  float lastBottom = -std::numeric_limits<float>::infinity();
  int prevSlot = BOTTOM_LAYER_NUM;       // the slots below were not above the last bottom
  int firstReaching = BOTTOM_LAYER_NUM;  // the boundary layers below did not reach above it
};

// Thickness of the boundary layer of band i [m], set on its BBL layer, and
// the volume [m3] of boundary-layer water that band i holds.
float CalcBBLThickAndVol(LayerList& thisLL, int i, BandSearch& search) {
  const int n = thisLL.NumWetLayers;
  Layer& bbl = BBL(thisLL, i);
  const float Hbelow = HeightBelow(thisLL, i);
  if (!(Hbelow >= search.lastBottom)) search = BandSearch{};
  search.lastBottom = Hbelow;
  const float rho = std::max(LAYERDENSITY(bbl), LAYERDENSITY(Internal(thisLL, i)));
  const float ustar = std::sqrt(thisLL.AvBottomStress / rho);
  float energy = kBBLEnergyCoeff * ustar * ustar * ustar * kSecsPerDay;

  // Yesterday's boundary layer at this height, thinned overnight.
  float delta0 = 0.0f;
  if (LAYERMASS(bbl) > 0.0f) {
    int j = search.prevSlot;
    for (; j <= thisLL.MaxNumWetLayers; ++j) {
      if (At(thisLL.PrevHeight_V, j) > Hbelow) {
        delta0 = At(thisLL.PrevThick_V, j);
        break;
      }
    }
    search.prevSlot = j;
    if (delta0 > 0.0f) delta0 = std::max(0.0f, delta0 - thisLL.BBLdissCoeff * kSecsPerDay / delta0);
  }

  // Today's energy lifts the layer's top band by band against the
  // stratification above it.
  float delta = delta0;
  for (int j = i; energy > 0.0f && j < n; ++j) {
    const float Nsq = std::max(At(thisLL.Nsq_V, j), kMinNsqBBL);
    const float d = LAYERHEIGHT(L(thisLL, j)) - Hbelow;
    if (delta < d) {
      const float need = (d * d * d - delta * delta * delta) * Nsq;
      if (need > energy) {
        delta = std::cbrt(energy / Nsq + delta * delta * delta);
        energy = 0.0f;
      } else {
        delta = d;
        energy -= need;
      }
    }
  }
  delta = delta0 + std::min(delta - delta0, kBBLDailyGrowthFactor * ustar * kSecsPerDay);
  Set(bbl, kThickness, delta);

  // Every boundary layer from the bands up to this one that reaches into
  // band i holds water here over its own bottom area.
  const float dz = LAYERTHICKNESS(L(thisLL, i));
  float volume = 0.0f;
  for (int j = search.firstReaching; j <= i; ++j) {
    const float reach = HeightBelow(thisLL, j) + LAYERTHICKNESS(BBL(thisLL, j)) - Hbelow;
    if (reach > 0.0f) {
      volume += LAYERAREA(BBL(thisLL, j)) * std::min(dz, reach);
    } else if (j == search.firstReaching) {
      ++search.firstReaching;
    }
  }
  return volume;
}

// Moves water between band i's partners until its boundary layer holds
// targetVol; a partner that would keep less than a hundredth of the band
// gives all it has.
void SetBBLVolume(LayerList& thisLL, int i, float targetVol) {
  Layer& bbl = BBL(thisLL, i);
  Layer& internal = Internal(thisLL, i);
  const float vB = LAYERVOLUME(bbl);
  const float vI = LAYERVOLUME(internal);
  const float bandVol = vB + vI;
  if (targetVol > vB) {
    const float v = std::min(targetVol - vB, vI);
    MoveWater(thisLL, internal, bbl, kWholeBandFraction * bandVol > vB + v ? v : vI);
  } else if (targetVol < vB) {
    const float v = std::min(vB - targetVol, vB);
    MoveWater(thisLL, bbl, internal, kWholeBandFraction * bandVol > vI + v ? v : vB);
  }
}

// The aliquot takes in v of a band's water as TransferWater does, for an
// aliquot without water-quality columns, but its density, sigma-t and
// volume are left to SettleAliquot after the last band has given: in
// between nothing reads them, and a density within the equation's range
// comes without a report. `unsettled` tells whether they are left: it is
// set by a transfer that leaves them, cleared by one that does not (a
// mixture outside that range, or a transfer that stops, is TransferWater's
// own), and kept by a transfer of nothing. In a stable lake the boundary
// layer reaches into two bands or more, so most of the densities are
// never looked up.
void TakeIntoAliquot(LayerList& thisLL, Layer& band, Layer& aliquot, float v, bool& unsettled) {
  float* const source = band.PhysAttrib;
  float* const target = aliquot.PhysAttrib;
  const float sourceVol = source[9];
  if (aliquot.WQAttrib == nullptr && !(v < 0.0f || v > sourceVol)) {
    if (v == 0.0f) return;
    const float sourceMass = source[10];
    const float xferMass = std::min(source[6] * v, sourceMass);
    const float targetMass = target[10];
    const float combinedMass = xferMass + targetMass;
    if (!(combinedMass <= 0.0f)) {
      const float temp = (source[1] * xferMass + target[1] * targetMass) / combinedMass;
      const float salinity = (source[2] * xferMass + target[2] * targetMass) / combinedMass;
      if (trutilities::InFormulaRange(salinity, temp, target[12])) {
        target[1] = temp;
        target[2] = salinity;
        target[10] = targetMass + xferMass;
        source[9] = sourceVol - v;
        source[10] = sourceMass - xferMass;
        unsettled = true;
        return;
      }
    }
  }
  TransferWater(thisLL.densityMemo, band, aliquot, thisLL.volConc, v);
  if (v != 0.0f) unsettled = false;
}
// The aliquot's density, sigma-t and volume from its water, as the last
// transfer into it would have left them.
void SettleAliquot(LayerList& thisLL, Layer& aliquot) {
  float* const a = aliquot.PhysAttrib;
  const float density = trutilities::Density(thisLL.densityMemo, a[2], a[1], a[12]);
  a[6] = density;
  a[7] = density - 1000.0f;
  a[9] = a[10] / density;
}

// The boundary-layer water of band i and of the bands its boundary layer
// reaches into is mixed over the layer's thickness: each band gives the
// share that lies within that thickness above band i's bottom area, and
// gets the same volume of the mixture back.
void MixBoundaryLayer(LayerList& thisLL, int i) {
  const int n = thisLL.NumWetLayers;
  const float area = LAYERAREA(BBL(thisLL, i));
  const float top = LAYERHEIGHT(BBL(thisLL, i - 1)) + LAYERTHICKNESS(BBL(thisLL, i));
  // A boundary layer without thickness mixes nothing. The aliquot and the
  // volumes taken serve this mixing alone: the aliquot starts empty, and
  // only the volumes of the bands written here are read back.
  if (i > n || !(LAYERHEIGHT(BBL(thisLL, i - 1)) < top)) return;
  Layer& aliquot = thisLL.Aliquot;
  INITIALISELAYEROBJ(aliquot, 0.0f);
  int last = i - 1;
  // Whether the aliquot's density and volume wait for the last transfer.
  bool unsettled = false;
  for (int j = i; j <= n && LAYERHEIGHT(BBL(thisLL, j - 1)) < top; ++j) {
    Layer& band = BBL(thisLL, j);
    const float v = std::min({LAYERVOLUME(band), area * LAYERTHICKNESS(L(thisLL, j)),
                              (top - LAYERHEIGHT(BBL(thisLL, j - 1))) * area});
    TakeIntoAliquot(thisLL, band, aliquot, v, unsettled);
    At(thisLL.VolIntoAliquot_V, j) = v;
    last = j;
  }
  if (unsettled) SettleAliquot(thisLL, aliquot);
  for (int m = last; m > i; --m) {
    MoveWater(thisLL, aliquot, BBL(thisLL, m), std::min(LAYERVOLUME(aliquot), At(thisLL.VolIntoAliquot_V, m)));
  }
  // Band i takes all that is left: the mixture's volume differs from the
  // sum of the volumes taken by the change of density, and no water may
  // stay behind in the aliquot. What the aliquot is left holding is never
  // read (the next mixing empties it first): it is not emptied here.
  if (last >= i) MoveWater<true>(thisLL, aliquot, BBL(thisLL, i), LAYERVOLUME(aliquot));
}

}  // namespace

void UpdateLayerAttributes(LayerList& thisLL, WQSource source) {
  constexpr int kAllRowsInBlock = detail::kMeanSlotsInBlock | detail::kBBLSlotsInBlock | detail::kInternalSlotsInBlock;
  const int n = thisLL.NumWetLayers;
  if (n != thisLL.NumWetBBLs) {
    zlt::StopReport report;
    report << " UpdateLayerAttributes:   thisLL%NumWetLayers /= thisLL%NumWetBBLs\n";
    report.Stop("UpdateLayerAttributes:  layer number mismatch between BBL layer list and combined layerlist.");
  }
  detail::CheckPartnerCounts(thisLL, "UpdateLayerAttributes");
  const bool followsStep = std::exchange(thisLL.geometryFollowsVolumes, false);
  // The lowest band whose mean layer's volume the rebuild changes.
  int lowestChanged = n + 1;
  // The lowest of the bands the rebuild leaves to be made all interior
  // water as the partners follow the mean layers.
  int allInteriorFrom = n + 1;
  // Whether the three lists are walked over their store rows; no slot
  // moves during the rebuild.
  const bool inRows = BandsInRows(thisLL);
  // Whether a mass may have its sign bit set: the partners' pass tests the
  // signs unless the rebuild over the rows has found none set.
  bool testSigns = true;

  if (source == WQSource::MeanLayerToPartners) {
    const ColumnBlock block = OneColumnBlock(thisLL);
    lowestChanged = block.first >= 0 ? RebuildBandsAheadOfWQStepInRows(thisLL, n, block)
                                     : RebuildBandsAheadOfWQStep(thisLL, n);
  } else {
    // Without water quality the layers carry no columns: a band's rebuild
    // is that of its water alone. The record serves the rebuild after each
    // step (source MeanLayer); the daily rebuilds (source Partners) follow
    // the exchanges of water between the partners, which leave few bands
    // as they were, and go without it.
    // No slot of the lists moves during the rebuild: the rows are found
    // from the lists' starts, taken once. Over store rows, the top bands
    // above the hypolimnion are made all interior water as their partners
    // follow the mean layers.
    if (!thisLL.doWQ && source == WQSource::MeanLayer) {
      if (inRows) {
        const RowBlock means(thisLL.Layer[0]);
        allInteriorFrom = LowestOfTopAboveHypolimnion(means, n, thisLL.HypolimnHeight);
        const PlainRebuild rebuilt =
            RebuildPlainBands(thisLL, n, allInteriorFrom, source,
                              Bands<RowBlock>{means, RowBlock(thisLL.BBL[0]), RowBlock(thisLL.Internal[0])});
        lowestChanged = rebuilt.lowestChanged;
        testSigns = rebuilt.signSet;
      } else {
        lowestChanged = RebuildPlainBands(thisLL, n, n + 1, source,
                                          Bands<SlotViews>{{thisLL.Layer.data()}, {thisLL.BBL.data()},
                                                           {thisLL.Internal.data()}})
                            .lowestChanged;
      }
    } else if (source == WQSource::Partners && WQBandsInRows(thisLL)) {
      // With water quality the daily rebuilds of lists over blocks of
      // store rows go on the rows as well.
      lowestChanged = RebuildBandsWithWQInRows(thisLL, n);
    } else if (!thisLL.doWQ && inRows) {
      const RowBlock means(thisLL.Layer[0]);
      allInteriorFrom = LowestOfTopAboveHypolimnion(means, n, thisLL.HypolimnHeight);
      const PlainRebuild rebuilt = RebuildBandsInRows(
          thisLL, n, allInteriorFrom, Bands<RowBlock>{means, RowBlock(thisLL.BBL[0]), RowBlock(thisLL.Internal[0])});
      lowestChanged = rebuilt.lowestChanged;
      testSigns = rebuilt.signSet;
    } else {
      // No slot of the lists moves during the rebuild: the rows are found
      // from the lists' starts, taken once.
      Layer* const means = thisLL.Layer.data();
      Layer* const bbls = thisLL.BBL.data();
      Layer* const internals = thisLL.Internal.data();
      const float hypolimnHeight = thisLL.HypolimnHeight;
      for (int i = BOTTOM_LAYER_NUM; i <= n; ++i) {
        Layer& mean = means[i];
        Layer& bbl = bbls[i];
        Layer& internal = internals[i];
        const float partnerMass = LAYERMASS(bbl) + LAYERMASS(internal);
        if (LAYERHEIGHT(mean) > hypolimnHeight || partnerMass * kMassTolerance <= LAYERMASS(mean)) {
          // The interior partner becomes the whole band (the copy overwrites
          // every value it has).
          INITIALISELAYEROBJ(bbl, 0.0f);
          CopyLayerObj(mean, internal);
        } else {
          const float volume = LAYERVOLUME(mean);
          RebuildFromPartners(thisLL, i, source);
          if (lowestChanged > n && Bits1(LAYERVOLUME(mean)) != Bits1(volume)) lowestChanged = i;
        }
      }
    }
  }
  // Cumulative volumes, heights, areas and thicknesses from the new volumes:
  // right after the time step, from the lowest mean layer whose volume the
  // rebuild changed (the layers below it are as the step left them), or
  // lower where the step itself left the geometry stale (an empty layer
  // deleted by the limits moves the layers above down unrefreshed).
  if (!followsStep) {
    lowestChanged = BOTTOM_LAYER_NUM;
  } else {
    lowestChanged = std::min(lowestChanged, std::max(thisLL.geometryStaleFrom, BOTTOM_LAYER_NUM));
  }
  if (lowestChanged <= n) UpdateMorphAttribs(thisLL, lowestChanged);
  UpdateCofMassHtsAndPressures(thisLL, BOTTOM_LAYER_NUM);

  // The partners follow their mean layers. No slot moves: the rows are
  // found from the lists' starts, taken once.
  if (inRows) {
    PartnersFollowMeans(thisLL, n,
                        Bands<RowBlock>{RowBlock(thisLL.Layer[0]), RowBlock(thisLL.BBL[0]), RowBlock(thisLL.Internal[0])},
                        allInteriorFrom, testSigns);
  } else if (detail::RowsInBlock(thisLL) == kAllRowsInBlock) {
    // The partners follow on the physical rows alone, which lie in blocks
    // of store rows though the slots view water-quality rows too. No band
    // is left to this pass to be made all interior water: the absorption
    // coefficients are columns of the water-quality rows, not a block of
    // their own.
    PartnersFollowMeans(thisLL, n,
                        Bands<RowBlock>{RowBlock(thisLL.Layer[0]), RowBlock(thisLL.BBL[0]), RowBlock(thisLL.Internal[0])},
                        n + 1, true);
  } else {
    PartnersFollowMeans(thisLL, n,
                        Bands<SlotViews>{{thisLL.Layer.data()}, {thisLL.BBL.data()}, {thisLL.Internal.data()}},
                        n + 1, true);
  }
}

void UpdateBBLAndInternalAttributes(LayerList& thisLL) {
  const int n = thisLL.NumWetLayers;
  // The largest value of the slots, the zeros of the others among them,
  // taken as they are written (a value that is not a number is passed
  // over, as by a search of the slots).
  const float maxNsq = detail::FillBuoyancyFreqsSq(thisLL, kBouyFreqBBLTexts);

  if (n != thisLL.NumWetBBLs) {
    zlt::StopReport report;
    report << " *** UpdateBBLandInternal:  number of layer wet layers in Mean layer list is\n"
           << "     not equal to the number of wet layers in BBL layer list.\n"
           << "     thisLL%NumWetLayers = " << ffmt::I0(n) << '\n'
           << "     thisLL%NumWetBBLs   = " << ffmt::I0(thisLL.NumWetBBLs) << '\n';
    report.Stop("UpdateBBLandInternal:  number of Mean LL wet layers /= number of BBL wet layers.");
  }

  const bool grows = ValidBBLParams(thisLL) && maxNsq > 0.0f;
  BandSearch search;
  for (int i = BOTTOM_LAYER_NUM; i <= n; ++i) {
    Layer& bbl = BBL(thisLL, i);
    Set(bbl, kArea, LAYERAREA(L(thisLL, i)) - LAYERAREA(L(thisLL, i - 1)));
    float targetVol = 0.0f;
    if (grows && LAYERHEIGHT(L(thisLL, i)) <= thisLL.HypolimnHeight) {
      targetVol = CalcBBLThickAndVol(thisLL, i, search);
    } else {
      Set(bbl, kThickness, 0.0f);
    }
    SetBBLVolume(thisLL, i, targetVol);
  }

  for (int i = BOTTOM_LAYER_NUM; i <= n; ++i) MixBoundaryLayer(thisLL, i);

  UpdateLayerAttributes(thisLL);
  for (int i = BOTTOM_LAYER_NUM; i <= n; ++i) {
    At(thisLL.PrevThick_V, i) = LAYERTHICKNESS(BBL(thisLL, i));
    At(thisLL.PrevHeight_V, i) = LAYERHEIGHT(L(thisLL, i));
  }
}

namespace {

// The block's columns of a mean layer, t, holding its interior's values
// (volume vI), with its boundary layer's b (volume vB) mixed in: the two
// partners' amounts spread over the mean layer's own volume vL, or over
// both partners' where vL is not positive; b taken where neither is. A
// long block (a model of many constituents, whose boundary layer holds
// water in many bands through the summer) is mixed where the wide vector
// instructions are built (the same operations per column, rounded alike).
// Out of line: most bands mix nothing, and their loop need not keep the
// registers of the mixture.
[[gnu::noinline]] void MixPartnersInBlock(float* t, const float* b, float vB, float vI, float vL, int first,
                                          int count) {
  const float combinedVol = vL > 0.0f ? vL : vB + vI;
  const auto mix = [=](int k) { t[k] = (vB * b[k] + vI * t[k]) / combinedVol; };
  const auto take = [=](int k) { t[k] = b[k]; };
  if (combinedVol > 0.0f && count >= kLongColumnBlock) {
    MixColumnBlock(t + first, b + first, vB, vI, combinedVol, count);
  } else if (combinedVol > 0.0f) {
    ForEachColumnOfBlock(first, count, mix);
  } else {
    ForEachColumnOfBlock(first, count, take);
  }
}

// MeansTakeTheirPartnersInOneBlock where no list carries totals: the
// same values, every mean layer's water-quality row first a copy of its
// interior's (the rows of all bands one block in each store, copied at
// once); a band whose interior holds no water then takes its boundary
// layer's row instead, and one with water in both partners mixes them.
void MeansTakeTheirPartnersInRows(LayerList& thisLL, ColumnBlock block) {
  const int n = thisLL.NumWetLayers;
  if (n < BOTTOM_LAYER_NUM) return;
  const WQRows means(thisLL.Layer[1]);
  const WQRows bbls(thisLL.BBL[1]);
  const WQRows internals(thisLL.Internal[1]);
  const int numWQ = means.numWQ;
  // Band n's rows are the first of each block.
  const std::size_t values = static_cast<std::size_t>(n) * static_cast<std::size_t>(numWQ);
  std::memcpy(means.WQ(n), internals.WQ(n), values * sizeof(float));
  const int first = block.first;
  const int count = block.count;
  for (int i = BOTTOM_LAYER_NUM; i <= n; ++i) {
    const float vB = bbls.Row(i)[9];  // volumes
    const float vI = internals.Row(i)[9];
    // Most bands hold no boundary-layer water: the interior's copy is all.
    if (vI > 0.0f && !(vB > 0.0f)) [[likely]] {
      continue;
    }
    float* const t = means.WQ(i);
    const float* const b = bbls.WQ(i);
    if (!(vI > 0.0f)) {
      CopyValues(b, t, numWQ);
      continue;
    }
    MixPartnersInBlock(t, b, vB, vI, means.Row(i)[9], first, count);
  }
}

// UpdateWQLayerAttributes over lists whose bands all mix one block of
// columns (OneColumnBlock, a block of at least one column) and whose slots
// carry one count of columns in all three lists: the same values, with the
// counts, the block and which lists carry totals taken once.
void MeansTakeTheirPartnersInOneBlock(LayerList& thisLL, ColumnBlock block) {
  const int n = thisLL.NumWetLayers;
  Layer* const means = thisLL.Layer.data();
  const Layer* const bbls = thisLL.BBL.data();
  const Layer* const internals = thisLL.Internal.data();
  const int numWQ = means[1].numWQ;
  const int first = block.first;
  const int count = block.count;
  // Which partners' totals the mean layers take, as CopyWQValues tells.
  const int meanTots = means[1].numTots;
  const int bblTots = std::min(bbls[1].numTots, meanTots);
  const int internalTots = std::min(internals[1].numTots, meanTots);
  if (meanTots == 0) return MeansTakeTheirPartnersInRows(thisLL, block);
  for (int i = BOTTOM_LAYER_NUM; i <= n; ++i) {
    Layer& mean = means[i];
    const Layer& bbl = bbls[i];
    const Layer& internal = internals[i];
    const float vB = LAYERVOLUME(bbl);
    const float vI = LAYERVOLUME(internal);
    float* const t = mean.WQAttrib;
    if (vI > 0.0f) {
      CopyValues(internal.WQAttrib, t, numWQ);
      if (internalTots > 0) CopyValues(internal.TotsAttrib, mean.TotsAttrib, internalTots);
      // The amounts of the two partners spread over the mean layer's own
      // volume, as in the walk below.
      if (vB > 0.0f) MixPartnersInBlock(t, bbl.WQAttrib, vB, vI, LAYERVOLUME(mean), first, count);
    } else {
      CopyValues(bbl.WQAttrib, t, numWQ);
      if (bblTots > 0) CopyValues(bbl.TotsAttrib, mean.TotsAttrib, bblTots);
    }
  }
}

}  // namespace

void UpdateWQLayerAttributes(LayerList& thisLL) {
  const ColumnBlock block = OneColumnBlock(thisLL);
  if (block.count > 0 && thisLL.Layer[1].numWQ == thisLL.BBL[1].numWQ &&
      thisLL.Layer[1].numWQ == thisLL.Internal[1].numWQ) {
    MeansTakeTheirPartnersInOneBlock(thisLL, block);
    return;
  }

  // No slot moves and no count changes while the mean layers take their
  // partners' values: the count and the lists' starts are taken once.
  const int n = thisLL.NumWetLayers;
  Layer* const means = thisLL.Layer.data();
  const Layer* const bbls = thisLL.BBL.data();
  const Layer* const internals = thisLL.Internal.data();
  for (int i = BOTTOM_LAYER_NUM; i <= n; ++i) {
    Layer& mean = means[i];
    const Layer& bbl = bbls[i];
    const Layer& internal = internals[i];
    const float vB = LAYERVOLUME(bbl);
    const float vI = LAYERVOLUME(internal);
    if (vI > 0.0f) {
      CopyWQValues(internal, mean);
      // The amounts of the two partners spread over the mean layer's own
      // volume: the mixture of water of two temperatures takes a little
      // less room than its parts, and the layer must hold what they hold.
      const float vL = LAYERVOLUME(mean);
      if (vB > 0.0f) COMBINEWQATTRIBS(vL > 0.0f ? vL : vB + vI, vB, bbl, vI, mean, thisLL.volConc);
    } else {
      CopyWQValues(bbl, mean);
    }
  }
}

}  // namespace layerlistclass
