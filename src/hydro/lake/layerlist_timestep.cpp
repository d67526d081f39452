// The time step of a layer list and its surface mixing.
//
// Mixing is an energy budget: wind stirring, convective overturn and the
// energy left over from the previous step are spent, layer by layer from the
// surface down, on the potential energy needed to entrain the next layer.
// When the budget runs short, the kinetic energy the column lost by the
// combinations of the step (and from then on the shear between each pair)
// is released once; whatever is not spent is carried to the next step.
// Combining two layers conserves mass, heat, salt and momentum.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/lake/morph_cofm.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/trtypes.hpp"
#include "hydro/setup/trutilities.hpp"

namespace layerlistclass {

using namespace layerclass;
using detail::L;

namespace {

constexpr float kDensityTolerance = 1.1920929E-6f;  // kg m-3: closer densities cost nothing to mix
constexpr float kCofMLowerTolerance = 0.9999988f;
constexpr float kCofMUpperTolerance = 1.0000012f;
constexpr float kZeroMuRegridCoeff = 0.2f;          // m-1, used when the surface layer absorbs nothing
constexpr float kRegridSteps = 5.0f;                // cuts within the regridding depth
constexpr float kMinRegridStep_m = 0.01f;
constexpr float kBoundarySnap_m = 0.0098807905f;    // a cut this close to a boundary moves onto it
constexpr int kMaxRegridCount = 5000;

std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

// Work vectors are created with the list; a list built otherwise gets them
// on first use.
[[gnu::noinline]] void GrowWorkVector(std::vector<float>& v, std::size_t size, const char* stopText) {
  try {
    v.resize(size, 0.0f);
  } catch (const std::bad_alloc&) {
    zlt::Stop(stopText);
  }
}
inline void EnsureWorkVector(std::vector<float>& v, std::size_t size, const char* stopText) {
  if (v.size() < size) GrowWorkVector(v, size, stopText);
}

// Mass-weighted temperature and salinity of two layers, as
// CalcMixedTempAndSalinity gives them, worked out in line for the
// combinations of the mixing loops; a combined mass that is not positive
// goes to CalcMixedTempAndSalinity for its report and stop. (Its answer
// comes through values of its own, so that the caller's stay in registers.)
inline void MixedTempAndSalinity(const Layer& a, const Layer& b, float& T, float& S) {
  const float M = LAYERMASS(a) + LAYERMASS(b);
  if (!(M > 0.0f)) {
    float mixedT = 0.0f;
    float mixedS = 0.0f;
    CalcMixedTempAndSalinity(a, b, mixedT, mixedS);
    T = mixedT;
    S = mixedS;
    return;
  }
  T = (LAYERTEMPTURE(a) * LAYERMASS(a) + LAYERTEMPTURE(b) * LAYERMASS(b)) / M;
  S = (LAYERSALINITY(a) * LAYERMASS(a) + LAYERSALINITY(b) * LAYERMASS(b)) / M;
}

// Kinetic energy of a layer [J] (of its physical values): the one
// expression every column sum adds.
inline float LayerKE(const float* attribs) {
  const float speed = attribs[kSpeed - kHeight];
  return 0.5f * attribs[kMass - kHeight] * speed * speed;
}
inline float LayerKE(const Layer& l) { return LayerKE(l.PhysAttrib); }

// A layer's mass and speed, side by side in its row, as one value: two
// layers' kinetic energies are the same to the bit when their values are
// equal.
inline std::uint64_t MassAndSpeed(const float* attribs) {
  static_assert(kSpeed == kMass + 1);
  std::uint64_t bits = 0;
  std::memcpy(&bits, attribs + (kMass - kHeight), sizeof bits);
  return bits;
}

void OutputDiagnosticInfo(const LayerList& thisLL, int upperLayerNum, std::optional<float> centroidHt,
                          float mixedCofMHeight) {
  const Layer& upper = L(thisLL, upperLayerNum);
  const Layer& lower = L(thisLL, upperLayerNum - 1);
  auto& log = zlt::RunLog();
  log << "    lowerLayerNum = " << ffmt::I0(upperLayerNum - 1) << "   upperLayerNum = " << ffmt::I0(upperLayerNum)
      << '\n';
  if (centroidHt) {
    log << "    centroidHt (def= mixedCofMHeight = " << Sci13(*centroidHt) << ") was passed into this routine\n";
  }
  log << "      lowerLayerCofMHeight = " << Sci13(LAYERCOFMHT(lower))
      << "   upperLayerCofMHeight = " << Sci13(LAYERCOFMHT(upper)) << '\n'
      << "    mixedCofMHeight = " << Sci13(mixedCofMHeight) << '\n'
      << "    lowerLayerVol = " << Sci13(LAYERVOLUME(lower)) << "   upperLayerVol = " << Sci13(LAYERVOLUME(upper))
      << '\n'
      << " -------\n";
}

// CalcRequiredEnergyToMixV2, in line in the mixing loop (defined with it);
// inSlots: the list keeps a geometry slot for layer k. waterEntry, when not
// null, is the density memo's entry of the water the last combination into
// layer k made (see CombineLayers).
inline float RequiredEnergyToMix(LayerList& thisLL, int k, float& centroidHt, bool inSlots,
                                 const trutilities::DensityTerms* waterEntry = nullptr);
// detail::CombineLayerAndPartners, in line in the mixing loop (defined with
// it); with settleLater the partner pairs may be left for
// SettlePartnersOfLoop (see CombineTwoPartners). waterEntry, when given,
// receives the memo entry of the combined water (see CombineLayers).
[[gnu::always_inline]] inline void CombineWithPartners(LayerList& thisLL, int upperLayerNum,
                                                       const std::optional<float>& centroidHt, bool settleLater,
                                                       trutilities::DensityTerms** waterEntry = nullptr);
inline void SettlePartnersOfLoop(LayerList& thisLL, int k);

// The effective area of a surface area, worked out once for the step's
// wind stirring and used again for the surface speed while the surface
// area is the same.
struct EffectiveArea {
  float area = 0.0f;       // m2, the surface area it belongs to
  float effective = 0.0f;  // m2
};

inline EffectiveArea EffectiveAreaOf(const pseudoconsts::PseudoConsts& consts, float area) {
  return {area, trutilities::EffectiveSurfArea(consts.EffectiveSurfAreaCoeff, area)};
}

inline float WindStirring(const pseudoconsts::PseudoConsts& consts, const LayerList& thisLL, float dragCoeff, float U,
                          EffectiveArea* kept) {
  const Layer& surf = L(thisLL, thisLL.NumWetLayers);
  const float ustar = USTARWATER(thisLL, U, dragCoeff);
  const EffectiveArea eff = EffectiveAreaOf(consts, LAYERAREA(surf));
  if (kept != nullptr) *kept = eff;
  return consts.WindStirringEffic * LAYERDENSITY(surf) * eff.effective * ustar * ustar * ustar *
         static_cast<float>(thisLL.timeStep_s);
}

// The stop of SetLayerSpeeds, out of line: its report would otherwise
// cost every step a stack frame.
[[noreturn, gnu::noinline, gnu::cold]] void StopOnShearStatus() {
  zlt::StopReport report;
  report << " CalcAndSetLayerSpeeds: reached invalid location in IF-ELSEIF selection block.\n"
         << "    Bad logic in determining shear production status. The\n"
         << "    functions TurnOffShear, TurnOnShear and ContinueShear\n"
         << "    must be checked.\n";
  report.Stop("CalcAndSetLayerSpeeds:  Bad logic in determining shear production status");
}

// CalcAndSetLayerSpeeds; true when every layer's speed was set to zero.
// An effective area kept for the same surface area is not worked out again.
// In line: it runs once a step.
[[gnu::always_inline]] inline bool SetLayerSpeeds(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL,
                                                  float U, float dragCoeff, const EffectiveArea* kept) {
  Layer& surf = L(thisLL, thisLL.NumWetLayers);
  const float tau = TauWind(U, dragCoeff, thisLL.AirDensity);
  const float area = LAYERAREA(surf);
  const bool areaKept = kept != nullptr && kept->area == area;
  // A still column takes no surface speed, so the effective area is worked
  // out first only for an area it stops on (negative or not a number).
  if (!areaKept && !(area >= 0.0f)) (void)EffectiveAreaOf(consts, area);
  if (U < consts.CriticalWindSpeed || thisLL.FullyMixed) {
    ZeroiseAllLayerSpeeds(thisLL);
    return true;
  }
  if (U >= consts.CriticalWindSpeed) {
    const float effArea = areaKept ? kept->effective : EffectiveAreaOf(consts, area).effective;
    Set(surf, kSpeed, static_cast<float>(thisLL.timeStep_s) * effArea * tau / LAYERMASS(surf));
    return false;
  }
  StopOnShearStatus();
}

// The geometry of the surface layer after combinations into it, as
// UpdateMorphAttribs gives it for that one layer, in line (the list keeps a
// geometry slot for every layer). The combined layer ends close to where
// the former surface layer, in slot formerSurf, ended, and mostly far above
// its own former top: a look-up that its slot and the memo do not answer
// starts at the table row (1 mm apart) of that top. Its own slot holds its
// volume before the combination, so the memo is asked first.
inline void RefreshSurfGeometry(LayerList& thisLL, int surf, int formerSurf) {
  const Layer& below = L(thisLL, surf - 1);
  float belowCumulVol = LAYERCUMULVOL(below);
  float belowHeight = LAYERHEIGHT(below);
  morphclass::LookupMemo::HtArea* const slots = thisLL.morphSlot_V.data();
  detail::RefreshLayerGeometry<false>(thisLL.Morph, L(thisLL, surf), slots[surf], belowCumulVol, belowHeight,
                                      slots[formerSurf].row);
}

}  // namespace

void DOLAYERLISTHEATANDMIX(const StepContext& ctx, LayerList& thisLL, float albedo, const trtypes::MetVals& met) {
  // Stops the run when the sensor is not above the water.
  (void)CurrentLLWindSpSnsrHt(thisLL);
  StabiliseLayers(thisLL);
  EnforceLayerLimits(thisLL, BOTTOM_LAYER_NUM);
  RegridSurfLayers(thisLL);
  float dragCoeff = 0.0f;
  Heater(ctx, thisLL, albedo, met.SW, met.LW, met.Tair, met.Pvap, met.Rain, met.Uwind, dragCoeff);
  MIXERV2(ctx.consts, thisLL, dragCoeff, met.Uwind);
  StoreEpilimnAndHypolimnInfo(thisLL);
  EnforceLayerLimits(thisLL, BOTTOM_LAYER_NUM);
  if (thisLL.doWQ || thisLL.doBBL) CalcBottomStressMagnitudes(thisLL);
  if (!thisLL.FullyMixed) UpdateParamAvsForLakeNumber(ctx, thisLL, met.Uwind, dragCoeff);
}

void CalcAndSetLayerSpeeds(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL, float U, float dragCoeff) {
  (void)SetLayerSpeeds(consts, thisLL, U, dragCoeff, nullptr);
}

void ZeroiseAllLayerSpeeds(LayerList& thisLL) {
  const int n = thisLL.NumWetLayers;
  // Mean layers that view consecutive rows of the store (slot i + 1 the row
  // just before slot i's) are written row by row, without each slot's view.
  if ((detail::RowsInBlock(thisLL) & detail::kMeanSlotsInBlock) != 0) {
    float* speed = thisLL.Layer[0].PhysAttrib + (kSpeed - kHeight) - static_cast<std::ptrdiff_t>(n) * kNumPhysAttribs;
#pragma GCC unroll 4
    for (int i = n; i >= BOTTOM_LAYER_NUM; --i, speed += kNumPhysAttribs) *speed = 0.0f;
    return;
  }
  for (int i = BOTTOM_LAYER_NUM; i <= n; ++i) Set(L(thisLL, i), kSpeed, 0.0f);
}

namespace {

// The regrid's stops, out of line: in line, their reports held the cut
// loop's values in memory.
[[noreturn, gnu::noinline, gnu::cold]] void StopOnRegridCoeff(float mu) {
  zlt::StopReport report;
  report << " RegridSurfLayers:  Invalid absorp. coeff. value:  surfMu = " << Sci13(mu) << '\n';
  report.Stop("RegridSurfLayers:  Invalid absorption coefficient value");
}
[[noreturn, gnu::noinline, gnu::cold]] void StopOnRegridCount(int count) {
  zlt::StopReport report;
  report << " RegridSurfLayers:  count = " << ffmt::I0(count)
         << "   Max. number iterations allowed = " << ffmt::I0(kMaxRegridCount) << '\n';
  report.Stop("RegridSurfLayers:  max. allowed number of iterations exceeded.");
}

}  // namespace

void RegridSurfLayers(LayerList& thisLL) {
  const Layer& surf = L(thisLL, thisLL.NumWetLayers);
  const float hs = LAYERHEIGHT(surf);
  float mu = LAYERSW_ABSRPCOEFF(surf);
  if (mu < 0.0f) StopOnRegridCoeff(mu);
  if (mu == 0.0f) {
    zlt::RunLog() << " *** RegridSurfLayers:  absorption coeff. of surf. layer is 0.\n"
                  << "        Set to " << Sci13(kZeroMuRegridCoeff) << " for surface re-gridding purposes, only.\n";
    mu = kZeroMuRegridCoeff;  // for this call only; the layer keeps its value
  }
  const float D = std::min(1.0f / mu, hs);
  const float step = std::max(D / kRegridSteps, kMinRegridStep_m);
  float z = 0.0f;
  int count = 0;
  detail::KeptBottom keptBottom;
  // Each cut lies below the last: the layer that held the last one (its
  // lower half, after a split) is where the search for the next starts.
  int holder = 0;
  while (D > 0.0f && z < D) {
    ++count;
    if (count > kMaxRegridCount) StopOnRegridCount(count);
    const float zPrev = z;
    z += step;
    if (z > D) {
      z = D;
      if (std::fabs(D - zPrev) < kMinRegridStep_m) break;
    }
    const float h = hs - z;
    if (h <= kMinRegridStep_m) break;
    // h lies above the least step (or is not a number), and the holder is
    // a wet layer still: the splits only add layers. A cut also lies at
    // least a least step below the surface (z only grows by a step or more
    // from the surface or a boundary below it, and the splits move the
    // surface by rounding alone), so that it lies inside the water as
    // SplitHeldLayer requires.
    const int k = holder > 0 ? detail::LayerNumberFromWet(thisLL, h, holder) : detail::LayerNumberNearTop(thisLL, h);
    holder = k;
    const float Hk = LAYERHEIGHT(L(thisLL, k));
    const float Hbelow = LAYERHEIGHT(L(thisLL, k - 1));
    if (std::fabs(h - Hk) < kBoundarySnap_m) {
      z = hs - Hk;
    } else if (std::fabs(h - Hbelow) < kBoundarySnap_m) {
      z = hs - Hbelow;
    } else {
      detail::SplitHeldLayer(thisLL, k, h, &keptBottom);
    }
  }
}

void MIXERV2(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL, float dragCoeff, float U) {
  // Both sources are taken before the speeds change.
  EffectiveArea effArea;
  const float Ew = WindStirring(consts, thisLL, dragCoeff, U, &effArea);
  const float Ec = EnergyFromConvection(consts, thisLL);
  const bool still = SetLayerSpeeds(consts, thisLL, U, dragCoeff, &effArea);
  // The column's kinetic energy, with the sum kept at each layer: mixing
  // down from the surface changes only the layer it mixes into, so the
  // energy after the step's combinations is the sum below that layer plus
  // the layer's own, added in the order of the full sum. The sums are taken
  // just before the first combination, from the layers as they are now; a
  // step without a combination needs none, and a still column (every speed
  // just set to zero) has every such sum zero.
  EnsureWorkVector(thisLL.keBelow_V, static_cast<std::size_t>(thisLL.NumWetLayers) + 1,
                   "MIXERV2:  allocation error for keBelow_V");
  std::vector<float>& keBelow = thisLL.keBelow_V;  // keBelow[i]: layers 1..i [J]
  float KE0 = 0.0f;
  bool keSummed = still;
  // The sums of an earlier step hold up to the lowest layer whose mass or
  // speed changed since (a layer with the same two values has the same
  // energy): the sums are taken again from that layer up.
  auto sumKE = [&]() {
    const int n = thisLL.NumWetLayers;
    // Grown with the sums (an allocation failure ends the run as out of memory).
    if (thisLL.keKept_V.size() < keBelow.size()) thisLL.keKept_V.resize(keBelow.size(), 0);
    float* const sums = keBelow.data();
    std::uint64_t* const kept = thisLL.keKept_V.data();
    const int top = std::min(thisLL.keKeptTop, n);
    auto sumFrom = [&](auto row) {
      int i = BOTTOM_LAYER_NUM;
      // Eight layers share one test while all eight are unchanged.
      for (; i + 7 <= top; i += 8) {
        std::uint64_t changed = 0;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) changed |= MassAndSpeed(row(i + j)) ^ kept[i + j];
        if (changed != 0) break;
      }
      while (i <= top && MassAndSpeed(row(i)) == kept[i]) ++i;
      if (i > BOTTOM_LAYER_NUM) KE0 = sums[i - 1];
      // Unrolled, the sum's order kept: several layers share one count test.
#pragma GCC unroll 8
      for (; i <= n; ++i) {
        const float* const attribs = row(i);
        kept[i] = MassAndSpeed(attribs);
        KE0 += LayerKE(attribs);
        sums[i] = KE0;
      }
    };
    // Mean layers that view consecutive rows of the store (slot i + 1 the
    // row just before slot i's) are walked row by row.
    if ((detail::RowsInBlock(thisLL) & detail::kMeanSlotsInBlock) != 0) {
      const float* const slot0Row = thisLL.Layer[0].PhysAttrib;
      sumFrom([slot0Row](int i) { return slot0Row - static_cast<std::ptrdiff_t>(i) * kNumPhysAttribs; });
    } else {
      sumFrom([&thisLL](int i) -> const float* { return L(thisLL, i).PhysAttrib; });
    }
    thisLL.keKeptTop = n;
  };

  float E = Ec + Ew + thisLL.StoredMixingEnergy;
  int k = thisLL.NumWetLayers;  // the surface layer, into which the layers above were mixed
  int lowest = k;
  bool shear = false;
  bool mixed = false;
  // The cost of mixing layer k into the one below; kept when the same pair
  // is tried again once the shear energy is on.
  float Ereq = 0.0f;
  float centroidHt = 0.0f;
  bool haveEreq = false;
  const bool inSlots = thisLL.morphSlot_V.size() > static_cast<std::size_t>(k);
  // Without water quality a combined partner pair's density and volume are
  // read by nothing but the next combination of the same pair, which reads
  // neither: they are worked out once, for the pair the loop leaves on top.
  const bool settleLater = thisLL.doBBL && !thisLL.doWQ;
  // The memo entry of the surface layer's water, as the last combination
  // into it left it: its cost to mix down starts with that water's density
  // at the pressure below.
  trutilities::DensityTerms* surfWater = nullptr;
  while (k > BOTTOM_LAYER_NUM) {
    if (!haveEreq) Ereq = RequiredEnergyToMix(thisLL, k, centroidHt, inSlots, surfWater);
    haveEreq = false;
    if (shear) E += CalcShearEnergy(consts, thisLL, k);
    if (E >= Ereq) {
      if (!keSummed) {
        sumKE();
        keSummed = true;
      }
      CombineWithPartners(thisLL, k, centroidHt, settleLater, &surfWater);
      // Layer k was the surface layer: k - 1 is now.
      if (inSlots) {
        RefreshSurfGeometry(thisLL, k - 1, k);
      } else {
        UpdateMorphAttribs(thisLL, k - 1);
      }
      E -= Ereq;
      --k;
      lowest = k;
      mixed = true;
    } else if (shear) {
      break;
    } else {
      // The kinetic energy lost by this step's combinations is released
      // once; from now on each pair adds its shear energy.
      shear = true;
      // Before any combination the energy below the surface layer plus its
      // own is the full sum itself, to the bit: nothing was lost.
      float lost = 0.0f;
      if (mixed) {
        const float KE = (still ? 0.0f : keBelow[static_cast<std::size_t>(k) - 1]) + LayerKE(L(thisLL, k));
        lost = std::max(0.0f, KE0 - KE);
      }
      E += consts.ShearProdEffic * lost;
      haveEreq = true;
    }
  }
  thisLL.StoredMixingEnergy = E;
  if (settleLater && mixed) SettlePartnersOfLoop(thisLL, k);

  if (LAYERVOLUME(L(thisLL, lowest)) <= 0.0f) {
    zlt::RunLog() << " Mixer: before UpdateMorphAttribs: lowestLayerMixedTo = " << ffmt::I0(lowest) << '\n';
    OutputGroupOfLayers(thisLL, lowest);
  }
  // After a combination the surface layer's geometry was refreshed from the
  // same volumes; a negative cumulative volume is looked up again all the
  // same, so that its report is written.
  if (!mixed || !(LAYERCUMULVOL(L(thisLL, lowest)) >= 0.0f)) UpdateMorphAttribs(thisLL, lowest);
}

float EnergyFromWindStirring(const pseudoconsts::PseudoConsts& consts, const LayerList& thisLL, float dragCoeff,
                             float U) {
  return WindStirring(consts, thisLL, dragCoeff, U, nullptr);
}

float EnergyFromConvection(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL) {
  if (thisLL.FullyMixed) return 0.0f;
  const int n1 = thisLL.NumWetLayers;
  const auto size = static_cast<std::size_t>(n1) + 1;
  EnsureWorkVector(thisLL.convRho_V, size, "EnergyFromConvection:  allocation error for initRho_V");
  EnsureWorkVector(thisLL.convHt_V, size, "EnergyFromConvection:  allocation error for initHt_V");
  // The layers' densities and heights before the overturn: only the layers
  // it changes are copied aside, as it reaches them.
  detail::FormerLayers former{thisLL.convRho_V.data(), thisLL.convHt_V.data(), n1 + 1};

  // StabiliseLayers, with the geometry refreshed only from the lowest layer
  // it changed: the heating just before brought every layer's geometry up
  // to date, so the layers below that one would be recomputed to the same
  // values.
  const int lowestChanged = detail::CombineUnstableLayers(thisLL, &former);
  const int n2 = thisLL.NumWetLayers;  // the new surface layer holds former layers n2..n1
  // Mostly the overturn runs down from the surface, and only the new surface
  // layer changed.
  if (lowestChanged == n2 && thisLL.morphSlot_V.size() > static_cast<std::size_t>(n1)) {
    RefreshSurfGeometry(thisLL, n2, n1);
  } else if (lowestChanged <= n2) {
    UpdateMorphAttribs(thisLL, lowestChanged);
  }

  // Former slot 0 is the basin bottom, the lower boundary of former layer 1.
  auto formerHt = [&](int i) { return i == SEDMNT_LAYER_NUM ? 0.0f : former.Height(thisLL, i); };
  float S1 = 0.0f;
  float S0 = 0.0f;
  // Each former layer's bottom is the top of the one below, carried up.
  float htBelow = formerHt(n2 - 1);
  for (int i = n2; i <= n1; ++i) {
    const float rho = former.Density(thisLL, i);
    const float ht = formerHt(i);
    const float dz = ht - htBelow;
    S1 += rho * dz * 0.5f * (ht + htBelow);
    S0 += rho * dz;
    htBelow = ht;
  }
  const Layer& surf = L(thisLL, n2);
  const Layer& base = L(thisLL, n2 - 1);
  const float rhoS = LAYERDENSITY(surf);
  const float dt = static_cast<float>(thisLL.timeStep_s);
  const float w3 =
      std::max(0.0f, (S1 - 0.5f * (LAYERHEIGHT(surf) + LAYERHEIGHT(base)) * S0) * kGravity / (dt * rhoS));
  return consts.PotEnMixingEffic * rhoS * LAYERAREA(base) * w3 * dt;
}

float KE_WaterColumn(const LayerList& thisLL) {
  float ke = 0.0f;
  for (int i = BOTTOM_LAYER_NUM; i <= thisLL.NumWetLayers; ++i) ke += LayerKE(L(thisLL, i));
  return ke;
}

namespace {

inline float RequiredEnergyToMix(LayerList& thisLL, int k, float& centroidHt, bool inSlots,
                                 const trutilities::DensityTerms* waterEntry) {
  const Layer& upper = L(thisLL, k);
  const Layer& lower = L(thisLL, k - 1);

  // The upper layer taken down to the pressure of the lower one: its
  // density, volume, top and centre of mass there. Only these few values
  // are needed, so they are worked out here rather than in a copy of the
  // layer. An entry that still holds the upper layer's water (a partner's
  // settling may have put another water in its place) is the one the water
  // hashes to, and gives the density the memo would.
  const float pressure = LAYERPRESSURE(lower);
  const float rhoP =
      waterEntry != nullptr && trutilities::WaterBits(*waterEntry) == trutilities::WaterBits(upper.PhysAttrib + 1) &&
              trutilities::PressureInRange(pressure)
          ? trutilities::DensityFromTerms(*waterEntry, pressure)
          : trutilities::Density(thisLL.densityMemo, LAYERSALINITY(upper), LAYERTEMPTURE(upper), pressure);
  const float VP = LAYERMASS(upper) / rhoP;
  float height = 0.0f;
  float area = 0.0f;
  // The upper layer's own top is mostly in the same 1 mm row: its kept row
  // starts the look-up.
  int row = inSlots ? thisLL.morphSlot_V[static_cast<std::size_t>(k)].row : 0;
  morphclass::CalcHtAreaFromCumulVol(thisLL.Morph, LAYERCUMULVOL(lower) + VP, height, area, &row);
  const float cmP = morphclass::CofMassHt(thisLL.Morph, LAYERHEIGHT(lower), height);

  const float VL = LAYERVOLUME(lower);
  const float cmL = LAYERCOFMHT(lower);
  centroidHt = (VP * cmP + VL * cmL) / (VP + VL);
  LayerAssert(thisLL, centroidHt < cmP, "centroidHt < potThisLayerCofMHt", "In CalcRequiredEnergyToMix -- [1a]", k,
              kCofMHt);
  LayerAssert(thisLL, centroidHt > cmL, "centroidHt > lowerLayerCofMHt", "In CalcRequiredEnergyToMix -- [1b]", k,
              kCofMHt);

  if (std::fabs(rhoP - LAYERDENSITY(lower)) < kDensityTolerance) return 0.0f;
  return std::max(0.0f, kGravity * ((centroidHt - cmP) * LAYERMASS(upper) + (centroidHt - cmL) * LAYERMASS(lower)));
}

}  // namespace

float CalcRequiredEnergyToMixV2(LayerList& thisLL, int k, float& centroidHt) {
  return RequiredEnergyToMix(thisLL, k, centroidHt, thisLL.morphSlot_V.size() > static_cast<std::size_t>(k));
}

float CalcShearEnergy(const pseudoconsts::PseudoConsts& consts, const LayerList& thisLL, int k) {
  const Layer& upper = L(thisLL, k);
  const Layer& lower = L(thisLL, k - 1);
  const float mu = LAYERMASS(upper);
  const float ml = LAYERMASS(lower);
  const float du = LAYERSPEED(upper) - LAYERSPEED(lower);
  return 0.5f * consts.ShearProdEffic * (mu * ml / (mu + ml)) * du * du;
}

namespace {

// The slot a combination empties, deleted from its list. Most combinations
// mix the surface layer down: deleting the top slot (of a list of two or
// more, as the combined pair makes it) moves no layer and only clears the
// emptied slot's thickness, which with topInLine is done here rather than
// by the list's deletion. With inBlocks a slot below the top is left for
// the caller, which deletes it from the three lists together. upper is
// slot u, the combination's upper layer, at hand with the caller.
inline void DeleteCombinedSlot(LayerList& thisLL, std::vector<Layer>& layers, int& numOfWetLayers, int u,
                               Layer& upper, bool topInLine, bool meanList, bool inBlocks = false) {
  if (topInLine && u == numOfWetLayers) {
    Set(upper, kThickness, 0.0f);
    --numOfWetLayers;
  } else if (inBlocks) {
    // Left for the caller.
  } else if (meanList) {
    DeleteMeanLayer(thisLL, u);
  } else {
    DeleteAncilliaryLayer(layers, numOfWetLayers, u);
  }
}

// The stop of a combination whose pressure is not positive, out of line:
// in line, its report held the mixing loops' values in memory across it.
[[noreturn, gnu::noinline, gnu::cold]] void StopOnMixedPressure(const LayerList& thisLL, int u, float P,
                                                                float pressAbove, float massAveragedDensity,
                                                                float Hu, float c) {
  zlt::StopReport report;
  report << " ***!  CombineTwoLayers -- [3];  Assertion Failure:  mixedPressure > 0\n"
         << "    upperLayerNum = " << ffmt::I0(u) << "   mixedPressure = " << Sci13(P) << '\n'
         << "    PressureAbove(thisLL,upperLayerNum) = " << Sci13(pressAbove)
         << "   massAveragedDensity = " << Sci13(massAveragedDensity) << '\n'
         << "    LayerHeight(theUpperLayer) = " << Sci13(Hu) << "   mixedCofMHeight = " << Sci13(c) << '\n';
  report.WriteToRunLog();
  zlt::RunLog() << "    The Water Body:---\n";
  OutputLayerList(thisLL);
  report.Stop("CombineTwoLayers:  hydrostatic pressure of the combined layers is non-positive");
}

// CombineTwoLayers, in line where a layer and its partners are combined.
// With topInLine a slot below the top that the three lists can leave
// together is left in them, and true returned: the caller deletes it once
// the partners are combined too. waterEntry, when given, receives the
// density memo's entry of the combined water (null while the memo is empty).
[[gnu::always_inline]] inline bool CombineLayers(LayerList& thisLL, int upperLayerNum,
                                                 const std::optional<float>& centroidHt, bool topInLine,
                                                 trutilities::DensityTerms** waterEntry = nullptr) {
  // The run log is fetched only on the way to a report.
  const int u = upperLayerNum;
  if (u == BOTTOM_LAYER_NUM) {
    zlt::RunLog() << " ***  CombineTwoLayers:  upper layer is the water body bottom layer\n"
                  << "      Immediately exit this procedure.\n";
    return false;
  }
  if (u < BOTTOM_LAYER_NUM) {
    zlt::StopReport report;
    report << " ***!  CombineTwoLayers:  upperLayerNum = " << ffmt::I0(u)
           << "   BOTTOM_LAYER_NUM = " << ffmt::I0(BOTTOM_LAYER_NUM) << '\n'
           << "       upperLayerNum must be above the Bottom layer.\n";
    report.Stop("CombineTwoLayers:  upper layer must be above the bottom layer");
  }
  Layer& upper = L(thisLL, u);
  Layer& lower = L(thisLL, u - 1);
  float T = 0.0f;
  float S = 0.0f;
  MixedTempAndSalinity(lower, upper, T, S);
  // The layers' other values are read after the centre of mass: few values
  // then wait across a slab new to the memo. The combined slab is seldom in
  // the memo and seldom met there later (the geometry's refresh mostly moves
  // the combined layer's top): the memo is not asked.
  float c = centroidHt ? *centroidHt
                       : morphclass::CofMassHtUnkept(thisLL.Morph, LAYERHEIGHT(L(thisLL, u - 2)), LAYERHEIGHT(upper));
  const float mu = LAYERMASS(upper);
  const float ml = LAYERMASS(lower);
  const float Vu = LAYERVOLUME(upper);
  const float Vl = LAYERVOLUME(lower);
  const float cmu = LAYERCOFMHT(upper);
  const float cml = LAYERCOFMHT(lower);
  const float Hu = LAYERHEIGHT(upper);
  const float M = mu + ml;

  auto plausible = [&](float c) { return cml * kCofMLowerTolerance <= c && c <= cmu * kCofMUpperTolerance; };
  if (!plausible(c)) {
    c = (ml * cml + mu * cmu) / M;  // the barycentre of the two layers
    if (!plausible(c)) {
      auto& log = zlt::RunLog();
      log << " ***!  CombineTwoLayers -- [2];  mixed CofMass height out of range.\n";
      OutputDiagnosticInfo(thisLL, u, centroidHt, c);
      log << "    The Water Body:---\n";
      OutputLayerList(thisLL);
      zlt::Stop("CombineTwoLayers:  unable to correct poor CofMass ht result");
    }
  }

  const float pressAbove = PressureAbove(thisLL, u);
  const float massAveragedDensity = M / (Vu + Vl);
  const float P = pressAbove + (Hu - c) * massAveragedDensity * kGravity;
  if (P <= 0.0f) StopOnMixedPressure(thisLL, u, P, pressAbove, massAveragedDensity, Hu, c);

  // The values that do not wait for the density are written first, and
  // the rest is read back from the layers: few values then wait across a
  // density the memo does not hold. (The density only reads its memo.)
  Set(lower, kSpeed, (LAYERSPEED(upper) * mu + LAYERSPEED(lower) * ml) / M);
  Set(lower, kMass, M);
  Set(lower, kTemp, T);
  Set(lower, kSalinity, S);
  Set(lower, kCofMHt, c);
  Set(lower, kPressure, P);
  Set(lower, kHeight, Hu);
  // The memo's density, as trutilities::Density gives it: combined water is
  // mostly new to the memo.
  float rho = 0.0f;
  if (waterEntry != nullptr && !thisLL.densityMemo.slots.empty()) {
    // With the entry kept.
    bool held = false;
    trutilities::DensityTerms& entry = trutilities::EntryInSlots(thisLL.densityMemo.slots.data(), S, T, held);
    rho = trutilities::DensityOfNewWaterIn(entry, held, S, T, P);
    *waterEntry = &entry;
  } else {
    rho = trutilities::DensityOfNewWater(thisLL.densityMemo, S, T, P);
  }
  Set(lower, kDensity, rho);
  Set(lower, kSigmaT, rho - 1000.0f);
  const float volume = LAYERMASS(lower) / rho;
  // The two volumes before the combination: the upper layer's as it was,
  // the lower one's until it is written below.
  if (thisLL.doWQ) COMBINEWQATTRIBS(volume, LAYERVOLUME(upper), upper, LAYERVOLUME(lower), lower, thisLL.volConc);
  Set(lower, kVolume, volume);
  const bool inBlocks = topInLine && u != thisLL.NumWetLayers && detail::LayerSlotsLeaveInBlocks(thisLL, u);
  DeleteCombinedSlot(thisLL, thisLL.Layer, thisLL.NumWetLayers, u, upper, topInLine, true, inBlocks);
  return inBlocks;
}

}  // namespace

void CombineTwoLayers(LayerList& thisLL, int upperLayerNum, const std::optional<float>& centroidHt) {
  CombineLayers(thisLL, upperLayerNum, centroidHt, false);
}

namespace {

// Whether a combined partner pair of mass M and water (S, T) may be
// settled later: one without water, or with water surely within the
// equation of state's range (by the bits, which rise with the values of
// positive floats; a negative zero, NaN or salinity near the limit fail),
// whose density comes without a report or a stop. Its pressure, the mean
// layer's, has just given the mean layer's density without a stop.
inline bool SettledLater(float M, float T, float S) {
  constexpr float kSurelySalinity = 0.041f;  // mass fraction, 41 psu and below
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  return !(M > 0.0f) || ((bits(S) <= bits(kSurelySalinity)) & (bits(T) <= bits(trutilities::kMaxTemperature)));
}

// The rest of a combined partner pair, of mass M and mixed temperature T
// and salinity S, in slot lower: it sits at the combined mean layer's
// centre of mass and pressure, with its density there and the volume that
// follows. Together (from CombineLayerAndPartners) the mean layer's density
// was just worked out from its water at its pressure: a pair whose mixture
// is that same water (the interior partner of a band without boundary-layer
// water) takes it. Returns the volume.
[[gnu::always_inline]] inline float SettlePartner(const LayerList& thisLL, Layer& lower, const Layer& mean, float M,
                                                  float T, float S, bool together) {
  const float P = LAYERPRESSURE(mean);
  float rho = 0.0f;
  float volume = 0.0f;
  if (M > 0.0f) {
    const bool meanWater =
        together && detail::SameBits(T, LAYERTEMPTURE(mean)) && detail::SameBits(S, LAYERSALINITY(mean));
    rho = detail::DensityOfSameWater(thisLL, meanWater, S, T, P, LAYERDENSITY(mean));
    volume = M / rho;
  }
  Set(lower, kCofMHt, LAYERCOFMHT(mean));
  Set(lower, kPressure, P);
  Set(lower, kDensity, rho);
  Set(lower, kSigmaT, M > 0.0f ? rho - 1000.0f : 0.0f);
  Set(lower, kVolume, volume);
  return volume;
}

// Partner u of a list is combined into partner u - 1, right after the mean
// layers u and u - 1 were combined: the pair keeps its mass, heat, salt and
// momentum (see SettlePartner for the rest), and a top slot is deleted in
// line when together. With settleLater (no water quality) only the values
// that a further combination of the pair reads are written: the mixing
// loop combines the pair again, or settles it once no combination takes it
// in (SettlePartnersOfLoop). A mixture not SettledLater is settled at once
// all the same, so that its density's report or stop comes when it did.
// In line: it runs twice for every combination of the mixing loops. With
// inBlocks the emptied slot is left for the caller (see CombineLayers).
[[gnu::always_inline]] inline void CombineTwoPartners(LayerList& thisLL, std::vector<Layer>& partners,
                                                      int& numOfWetPartners, int u, bool together,
                                                      bool inBlocks = false, bool settleLater = false) {
  Layer& upper = partners[static_cast<std::size_t>(u)];
  Layer& lower = partners[static_cast<std::size_t>(u) - 1];
  const float mu = LAYERMASS(upper);
  const float ml = LAYERMASS(lower);
  const float M = mu + ml;
  float T = 0.0f;
  float S = 0.0f;
  float speed = 0.0f;
  if (M > 0.0f) {
    MixedTempAndSalinity(upper, lower, T, S);
    speed = (LAYERSPEED(upper) * mu + LAYERSPEED(lower) * ml) / M;
  }
  Set(lower, kMass, M);
  Set(lower, kTemp, T);
  Set(lower, kSalinity, S);
  Set(lower, kSpeed, speed);
  if (!(settleLater && SettledLater(M, T, S))) {
    // The pair's volumes before the settling writes the lower one's: only
    // the water-quality columns read them.
    const float Vu = LAYERVOLUME(upper);
    const float Vl = LAYERVOLUME(lower);
    const float volume = SettlePartner(thisLL, lower, L(thisLL, u - 1), M, T, S, together);
    if (thisLL.doWQ) COMBINEWQATTRIBS(volume, Vu, upper, Vl, lower, thisLL.volConc);
  }
  DeleteCombinedSlot(thisLL, partners, numOfWetPartners, u, upper, together, false, inBlocks);
}

// The partner pairs of slot k as the mixing loops' last combination into
// the slot left them: those SettledLater are settled (the mean layer and
// the pair keep their values until then, so the test answers as it did).
inline void SettlePartnersOfLoop(LayerList& thisLL, int k) {
  const Layer& mean = L(thisLL, k);
  for (Layer* lower : {&thisLL.BBL[static_cast<std::size_t>(k)], &thisLL.Internal[static_cast<std::size_t>(k)]}) {
    const float M = LAYERMASS(*lower);
    const float T = LAYERTEMPTURE(*lower);
    const float S = LAYERSALINITY(*lower);
    if (SettledLater(M, T, S)) SettlePartner(thisLL, *lower, mean, M, T, S, true);
  }
}

}  // namespace

void CombineTwoBBLs(LayerList& thisLL, int upperLayerNum) {
  CombineTwoPartners(thisLL, thisLL.BBL, thisLL.NumWetBBLs, upperLayerNum, false);
}

void CombineTwoInternals(LayerList& thisLL, int upperLayerNum) {
  CombineTwoPartners(thisLL, thisLL.Internal, thisLL.NumWetInternals, upperLayerNum, false);
}

namespace {

inline void CombineWithPartners(LayerList& thisLL, int upperLayerNum, const std::optional<float>& centroidHt,
                                bool settleLater, trutilities::DensityTerms** waterEntry) {
  // A slot below the top of three lists in blocks of rows is deleted from
  // them together, after the three combinations (each reads only its own
  // list's pair and the combined mean layer, which stay where they are).
  const bool inBlocks = CombineLayers(thisLL, upperLayerNum, centroidHt, true, waterEntry);
  // The bottom layer has nothing below to combine with: CombineTwoLayers
  // reports it and leaves the lists as they are.
  if (thisLL.doBBL && upperLayerNum > BOTTOM_LAYER_NUM) {
    CombineTwoPartners(thisLL, thisLL.BBL, thisLL.NumWetBBLs, upperLayerNum, true, inBlocks, settleLater);
    CombineTwoPartners(thisLL, thisLL.Internal, thisLL.NumWetInternals, upperLayerNum, true, inBlocks, settleLater);
  }
  if (inBlocks) detail::DeleteLayerSlotsInBlocks(thisLL, upperLayerNum);
  detail::CheckPartnerCounts(thisLL, "CombineLayerAndPartners");
}

}  // namespace

void detail::CombineLayerAndPartners(LayerList& thisLL, int upperLayerNum, const std::optional<float>& centroidHt) {
  CombineWithPartners(thisLL, upperLayerNum, centroidHt, false);
}

namespace {

// From layer j down, the first layer denser than the one below it, or the
// bottom layer (equal densities count as stable). The sediment slot's
// density is 0, so a bottom layer of positive density ends the walk down
// by itself and the walk needs no count; a bottom layer that is not
// positive (nothing physical) is walked to with the count.
[[gnu::always_inline]] inline int FirstUnstableFrom(const Layer* layers, int j) {
  if (!(LAYERDENSITY(layers[BOTTOM_LAYER_NUM]) > 0.0f)) {
    while (j > BOTTOM_LAYER_NUM && LAYERDENSITY(layers[j]) <= LAYERDENSITY(layers[j - 1])) --j;
    return j;
  }
  const Layer* p = layers + j;
  float above = LAYERDENSITY(*p);
  float below = LAYERDENSITY(p[-1]);
  // Unrolled: several layers share one jump back.
#pragma GCC unroll 8
  while (above <= below) {
    above = below;
    --p;
    below = LAYERDENSITY(p[-1]);
  }
  return static_cast<int>(p - layers);
}

// The same over slots that view consecutive rows of the store, for a bottom
// layer of positive density: the densities are read from the rows without
// each slot's view, eight layers per pass, each compared with the one above
// it as it is read. A walk never reads below the sediment slot: its density
// 0 ends it.
[[gnu::always_inline]] inline int FirstUnstableFromRows(const float* slot0Row, int j) {
  constexpr std::ptrdiff_t kRow = kNumPhysAttribs;  // the row of slot i - 1 follows that of slot i
  const float* const slot0Density = slot0Row + (kDensity - kHeight);
  const float* p = slot0Density - static_cast<std::ptrdiff_t>(j) * kRow;  // slot j's density
  float above = *p;
  // The slot is counted along with the row, not worked out from it at the end.
  for (;; p += 8 * kRow, j -= 8) {
    const float d1 = p[kRow];
    if (!(above <= d1)) break;
    const float d2 = p[2 * kRow];
    if (!(d1 <= d2)) return j - 1;
    const float d3 = p[3 * kRow];
    if (!(d2 <= d3)) return j - 2;
    const float d4 = p[4 * kRow];
    if (!(d3 <= d4)) return j - 3;
    const float d5 = p[5 * kRow];
    if (!(d4 <= d5)) return j - 4;
    const float d6 = p[6 * kRow];
    if (!(d5 <= d6)) return j - 5;
    const float d7 = p[7 * kRow];
    if (!(d6 <= d7)) return j - 6;
    const float d8 = p[8 * kRow];
    if (!(d7 <= d8)) return j - 7;
    above = d8;
  }
  return j;
}

}  // namespace

// Kept with the combinations, so that each pair it finds unstable is
// combined in line, without a call per combination.
int detail::CombineUnstableLayers(LayerList& thisLL, FormerLayers* former) {
  const float sedimentDensity = LAYERDENSITY(L(thisLL, SEDMNT_LAYER_NUM));
  if (sedimentDensity != 0.0f) {
    zlt::StopReport report;
    report << " ***!  StabiliseLayers:  The sediment layer of TOVRAL must have a density of 0.\n"
           << "    LayerDensity(thisLL%Layer(SEDMNT_LAYER_NUM)) = " << Sci13(sedimentDensity) << '\n';
    report.Stop("StabiliseLayers:  sediment layer must have density = 0");
  }
  int lowestChanged = thisLL.NumWetLayers + 1;
  int j = thisLL.NumWetLayers;
  const bool inRows = (detail::RowsInBlock(thisLL) & detail::kMeanSlotsInBlock) != 0;
  // Without water quality a combined partner pair is settled (see
  // SettlePartner) only once no further combination takes it in: until a
  // combination elsewhere, whose slot moves leave it where it is, or the end.
  // The mean layer of its slot keeps its values until then.
  const bool settleLater = thisLL.doBBL && !thisLL.doWQ;
  int pending = 0;  // the slot of the pairs left unsettled, 0 for none
  while (j > BOTTOM_LAYER_NUM) {
    // A combination into the bottom layer changes its density: it is looked at each time.
    const bool positiveBottom = LAYERDENSITY(L(thisLL, BOTTOM_LAYER_NUM)) > 0.0f;
    j = inRows && positiveBottom ? FirstUnstableFromRows(thisLL.Layer[0].PhysAttrib, j)
                                 : FirstUnstableFrom(thisLL.Layer.data(), j);
    if (j <= BOTTOM_LAYER_NUM) break;
    if (former != nullptr) former->KeepFrom(thisLL, j - 1);
    // The pair is taken in as the upper (j) or the lower (j - 1) one.
    if (pending != 0 && pending != j && pending != j - 1) SettlePartnersOfLoop(thisLL, pending);
    CombineWithPartners(thisLL, j, std::nullopt, settleLater);
    if (settleLater) pending = j - 1;
    lowestChanged = std::min(lowestChanged, j - 1);
    // The layer that moved down into slot j is compared with the combined
    // layer next; the layers above are not looked at again.
    j = std::min(j, thisLL.NumWetLayers);
  }
  if (pending != 0) SettlePartnersOfLoop(thisLL, pending);
  return lowestChanged;
}

namespace {

// A layer (its physical values) above its bottom, with its centre of mass:
// top and topPressure are the layer's top and the pressure there on entry,
// and its bottom's on return (the same sums as PressureAbove and
// PressureAtCofM, in the same order).
[[gnu::always_inline]] inline void PlaceLayer(float* attribs, float bottom, float cofM, float& top,
                                              float& topPressure) {
  const float weight = attribs[kDensity - kHeight] * kGravity;
  const float pressure = topPressure + weight * (top - cofM);
  attribs[kCofMHt - kHeight] = cofM;
  attribs[kPressure - kHeight] = pressure;
  topPressure = pressure + weight * (cofM - bottom);
  top = bottom;
}

// One layer and its slot, above the layer below, whose top is its bottom. A
// slot is tested by the bits of its bounds, which agree exactly when the
// floats are equal: a slot holds either a slab the morphometry kept (both
// bounds positive) or no slab (a NaN that no height carries). kInLine: a
// new slab is looked up in line, without a call for most (the usual
// sweep's loop, written once); otherwise by the call.
template <bool kInLine>
[[gnu::always_inline]] inline void PlaceLayerFromSlot(const morphclass::Morph& morph, float* attribs,
                                                      const float* belowAttribs,
                                                      morphclass::LookupMemo::CofM& slot, float& top,
                                                      std::uint32_t& topBits, float& topPressure) {
  const float bottom = belowAttribs[0];
  const std::uint32_t bottomBits = std::bit_cast<std::uint32_t>(bottom);
  // The slot's answer is read before its bounds are tested, so that a kept
  // slab, the usual case, runs straight through.
  float cofM = slot.cofMHt;
  if (std::bit_cast<std::uint32_t>(slot.zLower) != bottomBits ||
      std::bit_cast<std::uint32_t>(slot.zUpper) != topBits) [[unlikely]] {
    cofM = kInLine ? morphclass::detail::CofMassHtIntoSlotInLine(morph, bottom, top, slot)
                   : morphclass::CofMassHtIntoSlot(morph, bottom, top, slot);
  }
  PlaceLayer(attribs, bottom, cofM, top, topPressure);
  topBits = bottomBits;
}

// Layers i down to i - kCount + 1 of a list whose slot i - 1 views the row
// just after slot i's, from slot i's row (attribs); both then move on to the
// next layer down. Written out, so that the layers share one count test and
// each one's bottom is the next one's top without a copy between them.
template <bool kInLine, int kCount>
[[gnu::always_inline]] inline void PlaceRunFromSlots(const morphclass::Morph& morph, float*& attribs,
                                                     morphclass::LookupMemo::CofM* slots, int& i, float& top,
                                                     std::uint32_t& topBits, float& topPressure) {
#pragma GCC unroll 8
  for (int j = 0; j < kCount; ++j) {
    PlaceLayerFromSlot<kInLine>(morph, attribs + j * kNumPhysAttribs, attribs + (j + 1) * kNumPhysAttribs,
                                slots[i - j], top, topBits, topPressure);
  }
  attribs += kCount * kNumPhysAttribs;
  i -= kCount;
}

// Layers n down to lowestAbove (n >= lowestAbove >= 2) of a list whose slot
// i - 1 views the row just after slot i's, each bottom read from the next
// row: eight layers per pass, and the rest in runs of four, two and one.
template <bool kInLine>
[[gnu::always_inline]] inline void PlaceRowsFromSlots(const morphclass::Morph& morph, float* attribs,
                                                      morphclass::LookupMemo::CofM* slots, int n, int lowestAbove,
                                                      float& top, float& topPressure) {
  std::uint32_t topBits = std::bit_cast<std::uint32_t>(top);
  int i = n;
#pragma GCC unroll 1
  while (i >= lowestAbove + 7) PlaceRunFromSlots<kInLine, 8>(morph, attribs, slots, i, top, topBits, topPressure);
  if (i >= lowestAbove + 3) PlaceRunFromSlots<kInLine, 4>(morph, attribs, slots, i, top, topBits, topPressure);
  if (i >= lowestAbove + 1) PlaceRunFromSlots<kInLine, 2>(morph, attribs, slots, i, top, topBits, topPressure);
  if (i == lowestAbove) PlaceRunFromSlots<kInLine, 1>(morph, attribs, slots, i, top, topBits, topPressure);
}

// UpdateCofMassHtsAndPressures for any list and any lowest slot k.
[[gnu::noinline]] void CofMassHtsAndPressuresOfAnyList(LayerList& thisLL, int k) {
  // From the surface down: each pressure is built on the layers above. The
  // pressure at the top of a layer, and its top height, come from the layer
  // just done.
  const int n = thisLL.NumWetLayers;
  const int lowest = std::max(k, BOTTOM_LAYER_NUM);
  float topPressure = 0.0f;  // Pa
  float top = n >= lowest ? LAYERHEIGHT(L(thisLL, n)) : 0.0f;
  Layer* const layers = thisLL.Layer.data();
  const morphclass::Morph& morph = thisLL.Morph;
  // The layers above the bottom one, with or without the slots' answers
  // (one loop for each, so that neither tests the other's case).
  const int lowestAbove = std::max(lowest, BOTTOM_LAYER_NUM + 1);
  if (n < lowestAbove) {
    // No layer above the bottom one to place.
  } else if (thisLL.cofMSlot_V.size() > static_cast<std::size_t>(n)) {
    // Layer and slot walked side by side, down to slot lowestAbove; each
    // layer's values are found once, as the bottom of the layer above.
    morphclass::LookupMemo::CofM* const slots = thisLL.cofMSlot_V.data();
    float* attribs = layers[n].PhysAttrib;
    if ((detail::RowsInBlock(thisLL) & detail::kMeanSlotsInBlock) != 0) {
      PlaceRowsFromSlots<false>(morph, attribs, slots, n, lowestAbove, top, topPressure);
    } else {
      std::uint32_t topBits = std::bit_cast<std::uint32_t>(top);
#pragma GCC unroll 8
      for (int i = n; i >= lowestAbove; --i) {
        float* const belowAttribs = layers[i - 1].PhysAttrib;
        PlaceLayerFromSlot<false>(morph, attribs, belowAttribs, slots[i], top, topBits, topPressure);
        attribs = belowAttribs;
      }
    }
  } else {
    for (int i = n; i >= lowestAbove; --i) {
      const float bottom = LAYERHEIGHT(layers[i - 1]);
      PlaceLayer(layers[i].PhysAttrib, bottom, morphclass::CofMassHt(morph, bottom, top), top, topPressure);
    }
  }
  // The bottom layer sits in the bowl of the basin.
  if (lowest == BOTTOM_LAYER_NUM && n >= BOTTOM_LAYER_NUM) {
    PlaceLayer(layers[BOTTOM_LAYER_NUM].PhysAttrib, LAYERHEIGHT(layers[BOTTOM_LAYER_NUM - 1]), 0.75f * top, top,
               topPressure);
  }
  // The sediment slot, when asked for, as LayerCofMassHt and PressureAtCofM
  // give it.
  for (int i = std::min(lowest - 1, n); i >= k; --i) {
    Set(L(thisLL, i), kCofMHt, LayerCofMassHt(thisLL, i));
    Set(L(thisLL, i), kPressure, PressureAtCofM(thisLL, i));
  }
}

}  // namespace

void UpdateCofMassHtsAndPressures(LayerList& thisLL, int k) {
  // The usual call, the whole column of a list whose slots view consecutive
  // store rows, in line; any other out of line.
  const int n = thisLL.NumWetLayers;
  if (k != BOTTOM_LAYER_NUM || n <= BOTTOM_LAYER_NUM || thisLL.cofMSlot_V.size() <= static_cast<std::size_t>(n) ||
      (detail::RowsInBlock(thisLL) & detail::kMeanSlotsInBlock) == 0) {
    return CofMassHtsAndPressuresOfAnyList(thisLL, k);
  }
  Layer* const layers = thisLL.Layer.data();
  float* const attribs = layers[n].PhysAttrib;
  float top = attribs[0];
  float topPressure = 0.0f;  // Pa
  PlaceRowsFromSlots<true>(thisLL.Morph, attribs, thisLL.cofMSlot_V.data(), n, BOTTOM_LAYER_NUM + 1, top, topPressure);
  // The bottom layer sits in the bowl of the basin.
  PlaceLayer(layers[BOTTOM_LAYER_NUM].PhysAttrib, LAYERHEIGHT(layers[BOTTOM_LAYER_NUM - 1]), 0.75f * top, top,
             topPressure);
}

}  // namespace layerlistclass
