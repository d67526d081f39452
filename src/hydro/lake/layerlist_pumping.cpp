// The daily internal mixing of a layer list.
//
// Once a day, before the first step, water is exchanged across every
// interface below the surface layer. The volume follows a vertical
// diffusivity: a multiple of the molecular diffusivity of heat, reduced by
// the previous day's lake number (a strongly stratified, calm lake mixes
// less) and shared among the interfaces in proportion to their
// stratification. An exchange swaps equal volumes between the two layers,
// so each layer keeps its volume while heat, salt and water quality mix.
// With bottom-boundary-layer mixing a calm lake that rotates strongly
// (large lake and Burger numbers) mixes mostly in its interior; otherwise
// the exchange runs mostly through the boundary layer along the sloping
// bottom of the hypolimnion.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_flows.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/trutilities.hpp"

namespace layerlistclass {

using namespace layerclass;
using detail::L;

namespace {

constexpr float kMolecularDiffusivity = 1.4E-7f;  // of heat [m2 s-1]
constexpr float kSecsPerDay = 86400.0f;

std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

bool ValidLakeNumberParams(const LayerList& thisLL) {
  const float hs = CurrentLayerListSurfHeight(thisLL);
  return thisLL.AvCofMassHt > 0.0f && thisLL.AvCofMassHt < hs && thisLL.AvCofMassHt < thisLL.AvCofVolHt &&
         thisLL.AvCofVolHt < hs && thisLL.AvThermoHt < hs && thisLL.ThermoclineFound && thisLL.AvWindImpulse > 0.0f;
}

float CalcDayAveragedLakeNumber(const pseudoconsts::PseudoConsts& consts, const LayerList& thisLL) {
  const float As = LAYERAREA(L(thisLL, thisLL.NumWetLayers));
  const float Aeff = trutilities::EffectiveSurfArea(consts.EffectiveSurfAreaCoeff, As);
  const float M = CurrentLayerListMass(thisLL);
  const float lenScale = std::sqrt(As);
  const float hs = CurrentLayerListSurfHeight(thisLL);
  const float numerator = (hs - thisLL.AvThermoHt) * (thisLL.AvCofVolHt - thisLL.AvCofMassHt) * kGravity * M;
  const float denominator = (hs - thisLL.AvCofVolHt) * lenScale * Aeff * thisLL.AvWindImpulse;
  if (numerator >= 0.0f && denominator > 0.0f) return numerator / denominator;

  auto pair = [](const std::string& first, float v1, const std::string& second, float v2) {
    std::string line = " " + first + Sci13(v1);
    line.resize(std::max<std::size_t>(line.size(), 44), ' ');  // the second item from column 45
    return line + second + Sci13(v2) + '\n';
  };
  zlt::StopReport report;
  report << " ***!  CalcDayAveragedLakeNumber:  must have numerator >= 0  and denominator > 0\n"
         << "       numerator = " << Sci13(numerator) << "   denominator = " << Sci13(denominator) << '\n'
         << " CalcDayAveragedLakeNumber: -------------------\n"
         << pair("      thisLL%AvCofVolHt = ", thisLL.AvCofVolHt, "thisLL%AvCofMassHt = ", thisLL.AvCofMassHt)
         << pair("      lakeMass = ", M, "surfHt = ", hs)
         << pair("      thisLL%AvThermoHt = ", thisLL.AvThermoHt, "lakeLenScale = ", lenScale)
         << pair("      effectSurfArea = ", Aeff, "thisLL%AvWindImpulse = ", thisLL.AvWindImpulse);
  report.Stop("CalcDayAveragedLakeNumber:  lake number calc: numerator < 0  OR  denominator <= 0");
}

constexpr detail::BuoyFreqTexts kBouyFreqTexts{
    " ***!  BouyFreq:  layerNum = ",
    "BouyFreq:  lower layer number out of bounds",
    " ***  BouyFreq:  BouyFreq is negative:  BouyFreq = ",
    "   reset to 0",
    "        Fatal error in BouyFreq calculation.",
    "BouyFreq:  fatal sign error during BouyFreq calculation",
};

float VolumeOfInternalMix(const pseudoconsts::PseudoConsts& consts, const LayerList& thisLL, int k, float lakeNum,
                          float maxNsq, float Nsq) {
  const Layer& lower = L(thisLL, k);
  const Layer& upper = L(thisLL, k + 1);
  const float dz = 0.5f * (LAYERTHICKNESS(lower) + LAYERTHICKNESS(upper));
  const float rate = (consts.VerticalMixCoeff / lakeNum) * kMolecularDiffusivity * kSecsPerDay / (dz * dz);
  const float V = LAYERVOLUME(lower) * rate * Nsq / maxNsq;
  return std::min({V, LAYERVOLUME(lower), LAYERVOLUME(upper)});
}

// Swaps volume between two layers through the list's two work aliquots.
// The aliquots serve this exchange alone and each exchange empties them
// first, so what is left in them afterwards is never read. Aliquots
// without water quality carry only the water's own values: two parcels do.
// Aliquots with water quality carry only the constituents, the parcels the
// rest.
[[gnu::always_inline]] inline void ExchangeWater(LayerList& thisLL, Layer& a, Layer& b, float volume,
                                                 bool parcels) {
  if (parcels) {
    ExchangeThroughParcels(thisLL.densityMemo, a, b, volume);
  } else {
    ExchangeThroughParcels(thisLL.densityMemo, a, b, volume, thisLL.volConc, thisLL.AliquotLower,
                           thisLL.AliquotUpper);
  }
}
// Whether the exchanges go through parcels alone: the aliquots' views are
// set when the list is built, so the choice is made once for the day.
bool ThroughParcels(const LayerList& thisLL) {
  return thisLL.AliquotLower.WQAttrib == nullptr && thisLL.AliquotUpper.WQAttrib == nullptr;
}

// With bottom-boundary-layer mixing the day's volume across interface k is
// shared: the part that a calm, rotating lake mixes in its interior goes
// between the interior waters of the two bands, the rest through the
// boundary layer, between the boundary-layer partners within the
// hypolimnion and from the boundary layer into the interior at the top of
// the hypolimnion.
//
// Above the hypolimnion a band is all interior water and its mean layer is
// what counts: the rebuild that follows makes the band's partners afresh
// from the mean layer, so an exchange made with such a band's internal
// partner would be undone on one side only and heat and salt would not be
// kept. There the exchange is made with the mean layer itself, which holds
// the same water.
// interiorShare is the part of the volume a calm, rotating lake mixes in its
// interior when the lake number exceeds 1: the same for every interface of
// the day, so it is worked out once by the caller.
void ExchangeAcrossInterface(LayerList& thisLL, int k, float lakeNum, float interiorShare, float vMix,
                             bool parcels) {
  const float hypoHt = thisLL.HypolimnHeight;
  const float Hk = LAYERHEIGHT(L(thisLL, k));
  const float Hk1 = LAYERHEIGHT(L(thisLL, k + 1));
  Layer& bLower = detail::BBL(thisLL, k);
  Layer& bUpper = detail::BBL(thisLL, k + 1);
  Layer& iLower = Hk > hypoHt ? L(thisLL, k) : detail::Internal(thisLL, k);
  Layer& iUpper = Hk1 > hypoHt ? L(thisLL, k + 1) : detail::Internal(thisLL, k + 1);
  const float interior = lakeNum > 1.0f ? interiorShare * vMix : 0.0f;
  const float vBBL = vMix - interior;
  const bool lowerHolds = LAYERMASS(bLower) > 0.0f;

  float vB = 0.0f;
  if (lowerHolds && LAYERMASS(bUpper) > 0.0f && Hk1 <= hypoHt && vBBL > 0.0f) {
    vB = std::min({LAYERVOLUME(bLower), LAYERVOLUME(bUpper), vBBL});
    ExchangeWater(thisLL, bLower, bUpper, vB, parcels);
  } else if (lowerHolds && Hk <= hypoHt && hypoHt < Hk1 && vBBL > 0.0f) {
    vB = std::min({LAYERVOLUME(bLower), LAYERVOLUME(iUpper), vBBL});
    ExchangeWater(thisLL, bLower, iUpper, vB, parcels);
  }

  const float vI = std::min({LAYERVOLUME(iUpper), vMix - vB, LAYERVOLUME(iLower)});
  if (vI > 0.0f) ExchangeWater(thisLL, iLower, iUpper, vI, parcels);
}

}  // namespace

float detail::BuoyancyFreqSq(const LayerList& thisLL, int k, const BuoyFreqTexts& texts) {
  auto& log = zlt::RunLog();
  const int n = thisLL.NumWetLayers;
  if (n <= BOTTOM_LAYER_NUM) return 0.0f;
  if (k <= SEDMNT_LAYER_NUM || k >= n) {
    zlt::StopReport report;
    report << texts.outOfBounds << ffmt::I0(k) << "   thisLL%NumWetLayers = " << ffmt::I0(n) << '\n'
           << "       bottom layer number <= layerNum < number of wet layers\n";
    report.Stop(texts.outOfBoundsStop);
  }
  const Layer& lower = L(thisLL, k);
  const Layer& upper = L(thisLL, k + 1);
  const float dRho = LAYERDENSITY(upper) - LAYERDENSITY(lower);
  const float dz = LAYERCOFMHT(upper) - LAYERCOFMHT(lower);
  const float Nsq = -(kGravity / (0.5f * (LAYERDENSITY(lower) + LAYERDENSITY(upper)))) * dRho / dz;
  if (Nsq >= 0.0f) return Nsq;
  log << texts.negative << Sci13(Nsq) << texts.negativeEnd << '\n';
  if (dRho > 0.0f) {
    log << "        layer number " << ffmt::I0(k + 1) << " is unstable.\n";
    return 0.0f;
  }
  zlt::StopReport report;
  report << texts.fatal << '\n';
  report.Stop(texts.fatalStop);
}

float detail::FillBuoyancyFreqsSq(LayerList& thisLL, const BuoyFreqTexts& texts) {
  std::vector<float>& Nsq = thisLL.Nsq_V;
  std::fill(Nsq.begin(), Nsq.end(), 0.0f);
  const int n = thisLL.NumWetLayers;
  float maxNsq = 0.0f;
  for (int k = BOTTOM_LAYER_NUM; k <= n - 1; ++k) {
    // BuoyancyFreqSq's arithmetic; any value it would report goes to it.
    const Layer& lower = L(thisLL, k);
    const Layer& upper = L(thisLL, k + 1);
    const float dRho = LAYERDENSITY(upper) - LAYERDENSITY(lower);
    const float dz = LAYERCOFMHT(upper) - LAYERCOFMHT(lower);
    float value = -(kGravity / (0.5f * (LAYERDENSITY(lower) + LAYERDENSITY(upper)))) * dRho / dz;
    if (!(value >= 0.0f)) [[unlikely]] value = BuoyancyFreqSq(thisLL, k, texts);
    Nsq[static_cast<std::size_t>(k)] = value;
    maxNsq = std::max(maxNsq, value);
  }
  return maxNsq;
}

void DoLL_BBLPumpAndInternalMix(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL) {
  if (thisLL.FullyMixed || !ValidLakeNumberParams(thisLL)) return;
  const float lakeNum = CalcDayAveragedLakeNumber(consts, thisLL);

  const int n = thisLL.NumWetLayers;
  // Nsq_V has a slot per layer; entry k is interface k (layers k, k + 1).
  const auto& Nsq = thisLL.Nsq_V;
  const float maxNsq = detail::FillBuoyancyFreqsSq(thisLL, kBouyFreqTexts);
  zlt::RunLog() << " DoLL_BBLPumpAndInternalMix:  maxNsq = " << Sci13(maxNsq) << '\n';
  // Without any stratification there is nothing to share out.
  if (maxNsq <= 0.0f) return;

  const float interiorShare =
      thisLL.doBBL && lakeNum > 1.0f ? ((lakeNum - 1.0f) / lakeNum) * std::tanh(thisLL.AvBurgerNum) : 0.0f;
  bool anyExchange = false;
  const bool parcels = ThroughParcels(thisLL);
  for (int k = BOTTOM_LAYER_NUM; k <= n - 1; ++k) {
    const float vMix = VolumeOfInternalMix(consts, thisLL, k, lakeNum, maxNsq, Nsq[static_cast<std::size_t>(k)]);
    if (vMix > 0.0f) anyExchange = true;
    if (thisLL.doBBL) {
      ExchangeAcrossInterface(thisLL, k, lakeNum, interiorShare, vMix, parcels);
    } else if (vMix > 0.0f) {
      ExchangeWater(thisLL, L(thisLL, k), L(thisLL, k + 1), vMix, parcels);
    }
  }
  if (!anyExchange) return;
  if (thisLL.doBBL) {
    UpdateLayerAttributes(thisLL);
  } else {
    UpdateMorphAttribs(thisLL, BOTTOM_LAYER_NUM);
    UpdateCofMassHtsAndPressures(thisLL, BOTTOM_LAYER_NUM);
  }
  EnforceLayerLimits(thisLL, BOTTOM_LAYER_NUM);
  StabiliseLayers(thisLL);
}

}  // namespace layerlistclass
