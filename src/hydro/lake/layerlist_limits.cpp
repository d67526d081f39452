// Stability and thickness limits of the mean layers, the hydrostatic
// pressure rule shared by splits and merges, and the epilimnion/hypolimnion
// summary of a mixed list.
//
// A split keeps the parent's temperature and salinity in both halves and
// shares its mass so that the pair keeps its centre of mass; each half's
// volume then follows from its mass and its density at its own pressure. A
// merge combines a thin layer with the neighbour of smaller volume, so thin
// layers grow without thinning the column elsewhere.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/setup/trutilities.hpp"

namespace layerlistclass {

using namespace layerclass;
using detail::L;

namespace detail {

#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
void CheckPartnerCounts(const LayerList& thisLL, std::string_view routine) {
  if (!thisLL.doBBL) return;
  if (thisLL.NumWetBBLs == thisLL.NumWetLayers && thisLL.NumWetInternals == thisLL.NumWetLayers) return;
  zlt::RunLog() << "    " << routine << ":  thisLL%NumWetLayers = " << ffmt::I0(thisLL.NumWetLayers)
                << "   thisLL%NumWetBBLs = " << ffmt::I0(thisLL.NumWetBBLs)
                << "   thisLL%NumWetInternals = " << ffmt::I0(thisLL.NumWetInternals) << '\n';
  trutilities::ASSERT(false,
                      "thisLL%NumWetBBLs == thisLL%NumWetLayers .AND. thisLL%NumWetInternals == thisLL%NumWetLayers",
                      std::string(routine) + ":  partner layer lists out of step with the mean layers", true);
}
#endif

}  // namespace detail

namespace {

constexpr float kHypolimnDepthBelowEpilimn_m = 3.0f;

std::string Sci14(double v) { return ffmt::ES(v, 14, 6); }

}  // namespace

// The layers below both the lowest combination and the lowest stale slot
// keep geometry that follows their volumes: a refresh would write it again.
void StabiliseLayers(LayerList& thisLL) {
  const int lowestChanged = detail::CombineUnstableLayers(thisLL);
  const int from =
      std::min(lowestChanged, std::exchange(thisLL.geometryStaleFrom, std::numeric_limits<int>::max()));
  if (from <= thisLL.NumWetLayers) UpdateMorphAttribs(thisLL, std::max(from, BOTTOM_LAYER_NUM), thisLL.NumWetLayers);
}

namespace {

// The first of slots i..top whose layer holds no water or lies outside the
// thickness limits, or top + 1. Nearly every layer already holds water and
// lies within the limits: those are passed over in one tight sweep, with
// the limits kept at hand (the tests are EnforceLayerLimits' own, written
// so that a NaN passes as it does there).
[[gnu::noinline]] int FirstOutsideLimits(const Layer* slots, int i, int top, float minThick, float maxThick) {
  const Layer* p = slots + i;
  const Layer* const last = slots + top;
  for (; p <= last; ++p) {
    const float* attribs = p->PhysAttrib;
    const float thick = attribs[8];
    if (attribs[9] <= 0.0f || thick > maxThick || thick < minThick) break;
  }
  return static_cast<int>(p - slots);
}

// The same over slots that view consecutive rows of the store: the rows are
// walked without reading each slot's view, and the thickness is tested
// against both limits at once, on its bits (for limits 0 <= min <= max,
// those of a thickness within them lie between theirs, and those of any
// other number outside). A NaN or a negative zero thickness, which the test
// above passes over, is reported: EnforceLayerLimits then passes over it
// all the same (it neither splits nor merges it).
// With SSE2 a row's thickness and volume (neighbours in a row) are taken as
// one pair of lanes and tested in place, each lane by one comparison of its
// bits less an offset (RowLimits), and eight rows share one branch (the
// last few four, then two, at a time); a volume that is a NaN with its sign
// bit set is reported too, and passed over as the NaN thickness is. Without
// SSE2 four rows are tested per pass, with one count test for the four.
#if defined(__SSE2__)
struct RowLimits {
  // Per lane (thickness, volume, thickness, volume), a lane lies outside
  // where its bits less `offset` exceed `bound` as signed numbers. For the
  // thickness that is bits - min > max - min unsigned, made signed by
  // flipping the sign bits of both sides. For the volume, v <= 0 holds for
  // the bits 0 and 0x80000000 up (every negative number and zero of either
  // sign), which are those whose bits less one are 0x7FFFFFFF or more
  // unsigned; flipped likewise, offset 0x80000001 and bound -2. The
  // negative NaNs lie in that range as well.
  __m128i offset;
  __m128i bound;
  // Two lanes' values as one 64-bit number, the first in the low lane.
  static long long LanePair(int low, int high) {
    return static_cast<long long>((std::uint64_t{static_cast<std::uint32_t>(high)} << 32) |
                                  static_cast<std::uint32_t>(low));
  }
  RowLimits(std::uint32_t minBits, std::uint32_t bitsSpan) {
    constexpr std::uint32_t kSign = 0x80000000u;
    const int minFlipped = static_cast<int>(minBits ^ kSign);
    const int spanFlipped = static_cast<int>(bitsSpan ^ kSign);
    constexpr int kVolumeOffset = static_cast<int>(0x80000001u);
    constexpr int kVolumeBound = -2;
    offset = _mm_set1_epi64x(LanePair(minFlipped, kVolumeOffset));
    bound = _mm_set1_epi64x(LanePair(spanFlipped, kVolumeBound));
  }
};
#else
struct RowLimits {
  RowLimits(std::uint32_t, std::uint32_t) {}
};
#endif

inline int FirstOutsideLimitsInRows(const float* slot0Row, int i, int top, std::uint32_t minBits,
                                    std::uint32_t bitsSpan, [[maybe_unused]] const RowLimits& limits) {
  const auto outside = [minBits, bitsSpan](const float* attribs) {
    return attribs[9] <= 0.0f || std::bit_cast<std::uint32_t>(attribs[8]) - minBits > bitsSpan;
  };
#if defined(__SSE2__)
  static_assert(kThickness + 1 == kVolume, "the thickness and the volume are neighbours in a row");
  constexpr std::ptrdiff_t kRow = kNumPhysAttribs;
  // The lanes of the row at `thickness` and of the next slot's (the row
  // before it), each set where its value lies outside.
  const auto outside2 = [&limits](const float* thickness) {
    const __m128 row = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(thickness)));
    const __m128i pair = _mm_castps_si128(_mm_loadh_pi(row, reinterpret_cast<const __m64*>(thickness - kRow)));
    return _mm_cmpgt_epi32(_mm_sub_epi32(pair, limits.offset), limits.bound);
  };
  const float* thickness = slot0Row - static_cast<std::ptrdiff_t>(i) * kRow + (kThickness - kHeight);
  // Packed to bytes, two bits per row: bits 2k and 2k + 1 are row i + k's.
  for (; i + 7 <= top; i += 8, thickness -= 8 * kRow) {
    const __m128i low = _mm_packs_epi32(outside2(thickness), outside2(thickness - 2 * kRow));
    const __m128i high = _mm_packs_epi32(outside2(thickness - 4 * kRow), outside2(thickness - 6 * kRow));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    if (mask != 0) return i + std::countr_zero(mask) / 2;
  }
  if (i + 3 <= top) {
    const __m128i rows = _mm_packs_epi32(outside2(thickness), outside2(thickness - 2 * kRow));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(rows, _mm_setzero_si128())));
    if (mask != 0) return i + std::countr_zero(mask) / 2;
    i += 4;
    thickness -= 4 * kRow;
  }
  if (i + 1 <= top) {
    const unsigned mask = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(outside2(thickness))));
    if (mask != 0) return i + std::countr_zero(mask) / 2;
    i += 2;
  }
#else
  for (; i + 3 <= top; i += 4) {
    const float* attribs = slot0Row - static_cast<std::ptrdiff_t>(i) * kNumPhysAttribs;
    if (outside(attribs)) return i;
    if (outside(attribs - kNumPhysAttribs)) return i + 1;
    if (outside(attribs - 2 * kNumPhysAttribs)) return i + 2;
    if (outside(attribs - 3 * kNumPhysAttribs)) return i + 3;
  }
#endif
  for (; i <= top; ++i) {
    if (outside(slot0Row - static_cast<std::ptrdiff_t>(i) * kNumPhysAttribs)) break;
  }
  return i;
}

}  // namespace

void EnforceLayerLimits(LayerList& thisLL, int startLayerNum) {
  int i = startLayerNum;
  const float minThick = thisLL.MinLayerThickness;
  const float maxThick = thisLL.MaxLayerThickness;
  const bool inRows = (detail::RowsInBlock(thisLL) & detail::kMeanSlotsInBlock) != 0 && !std::signbit(minThick) &&
                      minThick <= maxThick;
  const std::uint32_t minBits = std::bit_cast<std::uint32_t>(minThick);
  const std::uint32_t bitsSpan = std::bit_cast<std::uint32_t>(maxThick) - minBits;
  const RowLimits limits(minBits, bitsSpan);
  while (i <= thisLL.NumWetLayers) {
    const int top = thisLL.NumWetLayers;
    i = inRows ? FirstOutsideLimitsInRows(thisLL.Layer[0].PhysAttrib, i, top, minBits, bitsSpan, limits)
               : FirstOutsideLimits(thisLL.Layer.data(), i, top, minThick, maxThick);
    if (i > top) return;
    if (LAYERVOLUME(L(thisLL, i)) <= 0.0f) {
      detail::DeleteLayerAndPartners(thisLL, i);
      thisLL.geometryStaleFrom = std::min(thisLL.geometryStaleFrom, i);  // the layers above moved down unrefreshed
      continue;  // slot i now holds the layer that was above
    }
    while (LAYERTHICKNESS(L(thisLL, i)) > thisLL.MaxLayerThickness) Split(thisLL, i);
    trutilities::ASSERT(thisLL.NumWetLayers >= BOTTOM_LAYER_NUM, "thisLL%NumWetLayers >= 1",
                        "This assertion is from EnforceLayerLimits", true);
    // A single wet layer is never merged, however thin.
    if (thisLL.NumWetLayers == BOTTOM_LAYER_NUM) return;
    while (LAYERTHICKNESS(L(thisLL, i)) < thisLL.MinLayerThickness && thisLL.NumWetLayers > BOTTOM_LAYER_NUM) {
      int newLayerNum = i;
      Merge(thisLL, i, newLayerNum);
      i = newLayerNum;
    }
    if (LAYERTHICKNESS(L(thisLL, i)) > thisLL.MaxLayerThickness) {
      Split(thisLL, i);
      ++i;  // neither half is tested again
    }
    ++i;
  }
}

namespace {

// The water of the two mean halves of a split, whose densities are the
// equation of state's at their own pressures.
struct SplitWater {
  float salinity = 0.0f;
  float temperature = 0.0f;
  // The halves' densities came from the density memo, which keeps only
  // water within the equation's range, at pressures within it: the same
  // water at the halves' pressures lies within the range.
  bool inRange = false;
};

// Heights beyond any basin's table are given no look-up hint.
constexpr float kMaxHintHeight_m = 1.0e5f;


// What a mean half of a split holds that its partners' shares take.
struct MeanHalf {
  float cofMHt = 0.0f;    // m
  float pressure = 0.0f;  // Pa
  float density = 0.0f;   // kg m-3
};

MeanHalf MeanHalfOf(const Layer& mean) { return {LAYERCOFMHT(mean), LAYERPRESSURE(mean), LAYERDENSITY(mean)}; }

// What SetSplitAttributes does. Given the mean halves' water, a share of
// that same water (the interior of a band whose boundary layer is empty
// holds the mean layer's water) takes its mean half's density rather than
// computing it again. In line: nearly every split shares out an interior
// partner. Both shares already hold the partner's temperature, salinity
// and speed (upperLayer is lowerLayer's copy), which they keep.
[[gnu::always_inline]] inline void ShareSplitPartner(const LayerList& thisLL, Layer& upperLayer, Layer& lowerLayer,
                                                     const MeanHalf& meanUpper, const MeanHalf& meanLower,
                                                     float lowerMassFraction, const SplitWater* halves) {
  const float T = LAYERTEMPTURE(lowerLayer);
  const float S = LAYERSALINITY(lowerLayer);
  const float M = LAYERMASS(lowerLayer);
  const float Ml = M * lowerMassFraction;
  const float Mu = M - Ml;
  const float Vl = LAYERVOLUME(lowerLayer) * lowerMassFraction;
  const float Vu = LAYERVOLUME(lowerLayer) - Vl;
  const bool meanWater =
      halves != nullptr && detail::SameBits(S, halves->salinity) && detail::SameBits(T, halves->temperature);
  const bool meanWaterInRange = meanWater && halves->inRange;
  // Each share sits at the centre of mass and pressure of its mean half.
  auto setShare = [&](Layer& share, float mass, const MeanHalf& mean) {
    const float P = mean.pressure;
    const float density =
        meanWaterInRange ? mean.density : detail::DensityOfSameWater(thisLL, meanWater, S, T, P, mean.density);
    Set(share, kMass, mass);
    Set(share, kCofMHt, mean.cofMHt);
    Set(share, kPressure, P);
    Set(share, kDensity, density);
    Set(share, kSigmaT, density - 1000.0f);
    Set(share, kVolume, mass / density);
  };
  setShare(lowerLayer, Ml, meanLower);
  setShare(upperLayer, Mu, meanUpper);
  if (thisLL.doWQ) SPLITWQATTRIBS(Vl, Vu, lowerLayer, upperLayer, thisLL.volConc);
}

// The densities of the parent's water at the halves' pressures, as
// trutilities::Density gives them: both from the memo's entry for the water,
// found once, where it holds the water and both pressures lie in range
// (true is then returned).
[[gnu::always_inline]] inline bool HalvesDensities(trutilities::DensityMemo& memo, float S, float T, float Pu,
                                                   float Pl, float& rhoU, float& rhoL) {
  if (!memo.slots.empty()) {
    const trutilities::DensityTerms& t = memo.slots[trutilities::DensityMemo::Slot(S, T)];
    if (detail::SameBits(t.salinity, S) && detail::SameBits(t.temperature, T) && trutilities::PressureInRange(Pu) &&
        trutilities::PressureInRange(Pl)) {
      rhoU = trutilities::DensityFromTerms(t, Pu);
      rhoL = trutilities::DensityFromTerms(t, Pl);
      return true;
    }
  }
  rhoU = trutilities::Density(memo, S, T, Pu);
  rhoL = trutilities::Density(memo, S, T, Pl);
  return false;
}

// The volume between the bottom of the held layer and splitHt, as
// VolBetweenTwoHeights gives it; with a kept bottom the cumulative volume at
// a bottom met before is taken from it (the cuts of one regridding mostly
// fall in one layer, whose bottom stays where it is).
float VolumeBelowCut(const LayerList& thisLL, float bottomHt, float splitHt, detail::KeptBottom* kept) {
  if (kept == nullptr) return morphclass::VolBetweenTwoHeights(thisLL.Morph, bottomHt, splitHt);
  trutilities::ASSERT(splitHt > bottomHt, "upperHt > lowerHt", "VolBetweenTwoHeights", true);
  trutilities::ASSERT(bottomHt >= 0.0f, "lowerHt >= 0", "VolBetweenTwoHeights", true);
  float area = 0.0f;
  float upperVol = 0.0f;
  morphclass::CalcAreaCumulVolFromHt(thisLL.Morph, splitHt, area, upperVol);
  if (!kept->valid || !detail::SameBits(kept->height, bottomHt)) {
    morphclass::CalcAreaCumulVolFromHt(thisLL.Morph, bottomHt, area, kept->cumulVol);
    kept->height = bottomHt;
    kept->valid = true;
  }
  return upperVol - kept->cumulVol;
}

// The lower half's geometry, as detail::RefreshLayerGeometry writes it from
// the layer below's cumulative volume and height, but without the
// morphometry's memo: the memo almost never holds the volume at a cut, and
// the half's own slot keeps the answer for the sweeps that follow.
[[gnu::always_inline]] inline void RefreshLowerHalfGeometry(const morphclass::Morph& morph, float* lowerRow,
                                                            morphclass::LookupMemo::HtArea& slot,
                                                            float belowCumulVol, float belowHeight, int cutRow) {
  // The slot holds the parent's look-up, whose volume the half mostly does
  // not end on: the half's volume is looked up at once (where it does end
  // there, the look-up gives the slot's answer again).
  const float cumulVol = belowCumulVol + lowerRow[kVolume - kHeight];
  slot.row = cutRow;
  // The slot takes the answer whole, as the memo's entry would.
  if (!morphclass::LookUpInHintedRow(morph, cumulVol, slot.ht, slot.area, slot.row, slot)) {
    morphclass::LookUpHtAreaPastHint(morph, cumulVol, slot.ht, slot.area, slot.row, slot);
    if (!(cumulVol >= 0.0f)) slot.cumulVol = morphclass::LookupMemo::kEmpty;
  }
  detail::SetLayerGeometry(lowerRow, cumulVol, slot, belowHeight);
}

// The reports of a split, kept out of line (a split runs several times per
// step).
[[noreturn, gnu::cold, gnu::noinline]] void StopOnSplitHeight(const LayerList& thisLL, float splitHt, float surfHt) {
  zlt::StopReport report;
  report << " ***! Split: Given split height is out of bounds:\n"
         << "      splitHt = " << Sci14(splitHt) << "   CurrentLayerListSurfHeight = " << Sci14(surfHt) << '\n';
  report.WriteToRunLog();
  OutputLayerList(thisLL);
  report.Stop("Split:  given split height is outside valid range");
}

[[noreturn, gnu::cold, gnu::noinline]] void StopOnSplitLayerNumber(const LayerList& thisLL, int n) {
  zlt::StopReport report;
  report << " ***! Split: Given layer number is outside bounds:\n"
         << "      layer number = " << ffmt::I0(n) << '\n'
         << "      current number of wet layers = " << ffmt::I0(thisLL.NumWetLayers) << '\n';
  report.WriteToRunLog();
  OutputLayerList(thisLL);
  report.Stop("Split:  given layer number is outside of valid range.");
}

[[noreturn, gnu::cold, gnu::noinline]] void StopOnSplitOfFullList(const LayerList& thisLL, int n) {
  zlt::StopReport report;
  report << " ***! Split: Not enough space in array to split layer.\n"
         << "      layer number = " << ffmt::I0(n) << '\n'
         << "      current number of wet layers = " << ffmt::I0(thisLL.NumWetLayers) << '\n'
         << "      max allowed number of wet layers = " << ffmt::I0(thisLL.MaxNumWetLayers) << '\n';
  report.WriteToRunLog();
  OutputLayerList(thisLL);
  report.Stop("Split:  not enough room in data structure for extra created layer.");
}

#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
// The test build checks what a split takes for granted when it refreshes
// the geometry of its lower half alone: that a refresh from slot `from` up
// would write every layer's geometry again as it stands.
void CheckGeometryFollowsFrom(const LayerList& thisLL, int from) {
  for (int i = from; i <= thisLL.NumWetLayers; ++i) {
    const Layer& layer = L(thisLL, i);
    const Layer& below = L(thisLL, i - 1);
    const float cumulVol = LAYERCUMULVOL(below) + LAYERVOLUME(layer);
    float height = 0.0f;
    float area = 0.0f;
    morphclass::CalcHtAreaFromCumulVol(thisLL.Morph, cumulVol, height, area);
    const bool follows = detail::SameBits(cumulVol, LAYERCUMULVOL(layer)) &&
                         detail::SameBits(height, LAYERHEIGHT(layer)) && detail::SameBits(area, LAYERAREA(layer)) &&
                         detail::SameBits(height - LAYERHEIGHT(below), LAYERTHICKNESS(layer));
    trutilities::ASSERT(follows, "geometry above a split follows the volumes",
                        "Split:  a layer above the split kept geometry that does not follow its volume", true);
  }
}
#else
inline void CheckGeometryFollowsFrom(const LayerList&, int) {}
#endif

// Whether the test build's check of what a held split takes for granted runs.
#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
constexpr bool kCheckHeldSplits = true;
#else
constexpr bool kCheckHeldSplits = false;
#endif

// The height of a cut, checked against the water: CurrentLayerListSurfHeight in line.
void CheckSplitHeight(const LayerList& thisLL, float splitHt) {
  const float surfHt = LAYERHEIGHT(L(thisLL, thisLL.NumWetLayers));
  if (splitHt <= 0.0f || splitHt >= surfHt) StopOnSplitHeight(thisLL, splitHt, surfHt);
}

// Split of layer n: at the checked height splitHt, which n holds (kAtHeight),
// or into halves of equal volume. One body for each, so that neither tests
// the other's case per split.
template <bool kAtHeight>
void SplitLayer(LayerList& thisLL, int n, float splitHt, detail::KeptBottom* kept) {
  if (n < BOTTOM_LAYER_NUM || n > thisLL.NumWetLayers) StopOnSplitLayerNumber(thisLL, n);
  if (thisLL.NumWetLayers >= thisLL.MaxNumWetLayers) StopOnSplitOfFullList(thisLL, n);

  // The slots view fixed rows: the rows of the halves and of the layer below
  // are taken once.
  float* const lowerRow = L(thisLL, n).PhysAttrib;
  float* const upperRow = L(thisLL, n + 1).PhysAttrib;
  const float* const belowRow = L(thisLL, n - 1).PhysAttrib;
  const auto at = [](const float* row, int attribNum) { return row[attribNum - kHeight]; };

  // The new slot n + 1 of each list starts as a copy of slot n (the upper
  // half mostly ends where the parent did: its geometry look-up is the
  // parent's). Only a partner of the band that holds water is shared out
  // between the halves.
  // A list opened in blocks of rows keeps a look-up slot for each slot up to its top.
  const bool inBlocks = detail::OpenSplitSlotInBlocks(thisLL, n);
  if (!inBlocks) detail::OpenSplitSlot(thisLL, n);
  bool bblHeldWater = false;
  bool internalHeldWater = false;
  if (inBlocks || thisLL.doBBL) {  // opened in blocks only with the partners
    bblHeldWater = LAYERMASS(detail::BBL(thisLL, n)) > 0.0f;
    internalHeldWater = LAYERMASS(detail::Internal(thisLL, n)) > 0.0f;
  }

  // The parent's values are read from its row, which the opening and the
  // look-ups leave as it was, mostly after the look-ups: no float register
  // keeps a value across their calls, so a value read before would be kept
  // on the stack and read back.
  const float V = at(lowerRow, kVolume);
  const float Hb = at(belowRow, kHeight);
  float Vl = 0.0f;
  float Zs = 0.0f;
  if constexpr (kAtHeight) {
    Vl = VolumeBelowCut(thisLL, Hb, splitHt, kept);
    Zs = splitHt;
  } else {
    Vl = 0.5f * V;
    Zs = morphclass::DerivedHeight(thisLL.Morph, at(belowRow, kCumulVol) + 0.5f * V);
  }
  float Zu = morphclass::CofMassHt(thisLL.Morph, Zs, at(lowerRow, kHeight));
  const float H = at(lowerRow, kHeight);
  const float Vu = at(lowerRow, kVolume) - Vl;
  const float rho = at(lowerRow, kDensity);
  const float M = at(lowerRow, kMass);
  const float Zc = at(lowerRow, kCofMHt);
  const float T = at(lowerRow, kTemp);
  const float S = at(lowerRow, kSalinity);

  const float Ml = rho * Vl;
  const float Mu = M - Ml;
  const float lowerMassFraction = Ml / M;

  if (Zu <= Zs || Zu >= H) Zu = (Zs + 3.0f * H) / 4.0f;
  // The pair keeps the centre of mass of the layer before the split.
  float Zl = (M * Zc - Mu * Zu) / Ml;
  if (Zl <= Hb || Zl >= Zs) Zl = (3.0f * Zs + Hb) / 4.0f;

  const float Ptop = PressureAbove(thisLL, n + 1);
  const float Pu = Ptop + rho * kGravity * (H - Zu);
  const float Pl = Pu + rho * kGravity * (Zu - Zl);
  trutilities::ASSERT(Pl >= 0.0f, "lowerLayerPressure >= 0", "Split -- [3]");
  trutilities::ASSERT(Pu >= 0.0f, "upperLayerPressure >= 0", "Split -- [4]");

  float rhoU = 0.0f;
  float rhoL = 0.0f;
  const bool inRange = HalvesDensities(thisLL.densityMemo, S, T, Pu, Pl, rhoU, rhoL);

  // Both halves keep the parent's temperature, salinity and speed: the lower
  // half in the parent's own row, the upper half in the copy the opening made.
  auto setHalf = [&](float* half, float mass, float cofm, float press, float density) {
    half[kMass - kHeight] = mass;
    half[kCofMHt - kHeight] = cofm;
    half[kPressure - kHeight] = press;
    half[kDensity - kHeight] = density;
    half[kSigmaT - kHeight] = density - 1000.0f;
    half[kVolume - kHeight] = mass / density;
  };
  setHalf(lowerRow, Ml, Zl, Pl, rhoL);
  setHalf(upperRow, Mu, Zu, Pu, rhoU);

  if (thisLL.doWQ) SPLITWQATTRIBS(Vl, Vu, L(thisLL, n), L(thisLL, n + 1), thisLL.volConc);
  const SplitWater halves{S, T, inRange};
  const MeanHalf meanUpper{Zu, Pu, rhoU};
  const MeanHalf meanLower{Zl, Pl, rhoL};
  if (bblHeldWater) {
    ShareSplitPartner(thisLL, detail::BBL(thisLL, n + 1), detail::BBL(thisLL, n), meanUpper, meanLower,
                      lowerMassFraction, &halves);
  }
  if (internalHeldWater) {
    ShareSplitPartner(thisLL, detail::Internal(thisLL, n + 1), detail::Internal(thisLL, n), meanUpper, meanLower,
                      lowerMassFraction, &halves);
  }
  detail::CheckPartnerCounts(thisLL, "Split");

  // The lower half now ends close to the cut: the geometry look-up of its
  // new volume starts at the table row (1 mm apart) of the cut's height
  // rather than at the parent's top, which is mostly far above. Row r holds
  // the band up to r mm, so the cut lies in the row after the millimetres
  // it has passed.
  const bool inSlots = inBlocks || thisLL.morphSlot_V.size() > static_cast<std::size_t>(n);
  const bool cutHint = inSlots && Zs >= 0.0f && Zs < kMaxHintHeight_m;
  const int cutRow = cutHint ? static_cast<int>(Zs / morphclass::INTERP_DELTA_Z) + 1 : 0;
  // The geometry from the lower half up. The layers above the upper half
  // only moved up a slot. Where no slot is marked stale, their geometry
  // followed their volumes, the parent's included; and in most splits the
  // halves' volumes add up to the parent's cumulative volume (which the upper
  // half's row still holds, with the parent's height and area) to the bit,
  // so that the upper half ends where the parent did: a refresh from there up
  // would write the same geometry again, but for the upper half's thickness,
  // and only the lower half is refreshed.
  const int top = thisLL.NumWetLayers;
  const bool upperAsParent =
      thisLL.geometryStaleFrom > top &&
      detail::SameBits(at(belowRow, kCumulVol) + at(lowerRow, kVolume) + at(upperRow, kVolume),
                       at(upperRow, kCumulVol));
  if (upperAsParent) {
    if (inSlots && cutHint) {
      // The lower half alone, in line: no sweep to set up for one layer.
      RefreshLowerHalfGeometry(thisLL.Morph, lowerRow, thisLL.morphSlot_V[static_cast<std::size_t>(n)],
                               at(belowRow, kCumulVol), Hb, cutRow);
    } else if (inSlots) {
      float belowCumulVol = at(belowRow, kCumulVol);
      float belowHeight = Hb;
      detail::RefreshLayerGeometry(thisLL.Morph, L(thisLL, n), thisLL.morphSlot_V[static_cast<std::size_t>(n)],
                                   belowCumulVol, belowHeight);
    } else {
      UpdateMorphAttribs(thisLL, n, n);
    }
    upperRow[kThickness - kHeight] = at(upperRow, kHeight) - at(lowerRow, kHeight);
    CheckGeometryFollowsFrom(thisLL, n + 1);
  } else if (cutHint) {
    // The lower half as above, then the layers from the upper half up.
    RefreshLowerHalfGeometry(thisLL.Morph, lowerRow, thisLL.morphSlot_V[static_cast<std::size_t>(n)],
                             at(belowRow, kCumulVol), Hb, cutRow);
    if (inBlocks || thisLL.morphSlot_V.size() > static_cast<std::size_t>(top)) {
      // In line, as UpdateMorphAttribs refreshes them, without its call:
      // the upper half is mostly the surface layer or a few below it.
      float belowCumulVol = at(lowerRow, kCumulVol);
      float belowHeight = at(lowerRow, kHeight);
      for (int k = n + 1; k <= top; ++k) {
        detail::RefreshLayerGeometry(thisLL.Morph, L(thisLL, k), thisLL.morphSlot_V[static_cast<std::size_t>(k)],
                                     belowCumulVol, belowHeight);
      }
    } else {
      UpdateMorphAttribs(thisLL, n + 1);
    }
  } else {
    UpdateMorphAttribs(thisLL, n);
  }

  // The halves' centres of mass are read back from their rows, which the
  // geometry refresh leaves as they were: no register keeps them across its calls.
  const float lowerCofM = at(lowerRow, kCofMHt);
  const float upperCofM = at(upperRow, kCofMHt);
  constexpr int kCofM = kCofMHt;
  LayerAssert(thisLL, lowerCofM <= at(lowerRow, kHeight), "lowerLayerCofMHt <= LayerHeight(newLowerLayer)",
              "In Split: 1.", n, kCofM);
  LayerAssert(thisLL, lowerCofM >= at(belowRow, kHeight),
              "lowerLayerCofMHt >= LayerHeight(thisLL%Layer(lowerLayerNum-1))", "In Split: 2.", n, kCofM);
  LayerAssert(thisLL, upperCofM <= at(upperRow, kHeight), "upperLayerCofMHt <= LayerHeight(newUpperLayer)",
              "In Split: 3.", n + 1, kCofM);
  LayerAssert(thisLL, upperCofM >= at(lowerRow, kHeight), "upperLayerCofMHt >= LayerHeight(newLowerLayer)",
              "In Split: 4.", n + 1, kCofM);
}

}  // namespace

void Split(LayerList& thisLL, int layerNum, const std::optional<float>& splitHt) {
  if (!splitHt) {
    SplitLayer<false>(thisLL, layerNum, 0.0f, nullptr);
    return;
  }
  CheckSplitHeight(thisLL, *splitHt);
  SplitLayer<true>(thisLL, LayerNumber(thisLL, *splitHt), *splitHt, nullptr);
}

void detail::SplitHeldLayer(LayerList& thisLL, int holderLayerNum, float splitHt, KeptBottom* kept) {
  if (kCheckHeldSplits) CheckSplitHeight(thisLL, splitHt);
  SplitLayer<true>(thisLL, holderLayerNum, splitHt, kept);
}

void SetSplitAttributes(const LayerList& thisLL, Layer& upperLayer, Layer& lowerLayer, const Layer& meanUpperLayer,
                        const Layer& meanLowerLayer, float lowerMassFraction) {
  // The sharing leaves each share's water and speed as they are: upperLayer
  // takes lowerLayer's here, which a copy holds already.
  Set(upperLayer, kTemp, LAYERTEMPTURE(lowerLayer));
  Set(upperLayer, kSalinity, LAYERSALINITY(lowerLayer));
  Set(upperLayer, kSpeed, LAYERSPEED(lowerLayer));
  ShareSplitPartner(thisLL, upperLayer, lowerLayer, MeanHalfOf(meanUpperLayer), MeanHalfOf(meanLowerLayer),
                    lowerMassFraction, nullptr);
}

void Merge(LayerList& thisLL, int layerNum, int& newLayerNum) {
  const int n = thisLL.NumWetLayers;
  if (layerNum < BOTTOM_LAYER_NUM || layerNum > n) {
    zlt::StopReport report;
    report << " ***! Merge:  given layer number is outside bounds\n"
           << "    BOTTOM_LAYER_NUM = " << ffmt::I0(BOTTOM_LAYER_NUM) << "   surface layer number = "
           << ffmt::I0(n) << "   given layer = " << ffmt::I0(layerNum) << '\n';
    report.Stop("Merge:  layer number is out of range.");
  }
  if (n <= BOTTOM_LAYER_NUM) {
    newLayerNum = BOTTOM_LAYER_NUM;
    return;
  }
  int lower = 0;
  if (layerNum == n) {
    lower = layerNum - 1;
  } else if (layerNum == BOTTOM_LAYER_NUM) {
    lower = BOTTOM_LAYER_NUM;
  } else {
    // The neighbour of smaller volume; a tie merges downward.
    lower = LAYERVOLUME(L(thisLL, layerNum + 1)) >= LAYERVOLUME(L(thisLL, layerNum - 1)) ? layerNum - 1 : layerNum;
  }
  detail::CombineLayerAndPartners(thisLL, lower + 1);
  newLayerNum = lower;
  UpdateMorphAttribs(thisLL, lower);

  const float cofm = LAYERCOFMHT(L(thisLL, lower));
  LayerAssert(thisLL, cofm < LAYERHEIGHT(L(thisLL, lower)),
              "HeightCofM(thisLL%Layer(lowerLayer)) <  LayerHeight(thisLL%Layer(lowerLayer))", "Merge -- [1]", lower,
              kCofMHt);
  LayerAssert(thisLL, cofm > LAYERHEIGHT(L(thisLL, lower - 1)),
              "HeightCofM(thisLL%Layer(lowerLayer)) >  LayerHeight(thisLL%Layer(lowerLayer-1))", "Merge -- [2]",
              lower, kCofMHt);
}

void StoreEpilimnAndHypolimnInfo(LayerList& thisLL) {
  const int N = thisLL.NumWetLayers;
  thisLL.EpilimnHeight = LAYERHEIGHT(L(thisLL, N));
  thisLL.EpilimnDensity = LAYERDENSITY(L(thisLL, N));
  thisLL.HypolimnHeight = LAYERHEIGHT(L(thisLL, N - 1));
  thisLL.HypolimnDensity = LAYERDENSITY(L(thisLL, N - 1));
  thisLL.FullyMixed = N == BOTTOM_LAYER_NUM;
  const float target = thisLL.HypolimnHeight - kHypolimnDepthBelowEpilimn_m;
  if (!thisLL.FullyMixed && target > 0.0f) {
    // The top of the highest layer whose top lies at least 3 m below the
    // bottom of the surface layer.
    int k = N - 1;
    while (k > SEDMNT_LAYER_NUM && LAYERHEIGHT(L(thisLL, k)) > target) --k;
    if (k > SEDMNT_LAYER_NUM) {
      thisLL.HypolimnHeight = LAYERHEIGHT(L(thisLL, k));
      thisLL.HypolimnDensity = LAYERDENSITY(L(thisLL, k));
      return;
    }
  }
  thisLL.HypolimnHeight = 0.0f;
  thisLL.HypolimnDensity = LAYERDENSITY(L(thisLL, BOTTOM_LAYER_NUM));
}

}  // namespace layerlistclass
