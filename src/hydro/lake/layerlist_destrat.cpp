// Destratification devices: bubble-plume diffusers and impellers.
//
// A diffuser's air rises from its release height as one plume per port. A
// plume entrains the water of each layer it passes by the plume law; its
// air expands as the pressure falls, and its water grows heavier as it
// takes in denser water from below. Where the bubbles can no longer lift
// the water the plume sheds it: the water sinks to its level of neutral
// buoyancy, and a fresh plume starts from the top of that layer with the
// air as expanded there. What reaches the surface layer settles from there.
//
// An impeller pushes the step's surface water down to its base; that water,
// lighter than the water around the base, rises as a plume along the rim,
// entraining the layers it passes, and settles where it is no longer
// lighter than the layer above.
//
// Water moves only by layerclass::TransferWater, so mass, heat and salt are
// kept. The geometry of the list is stale while a device works and is made
// good, with the thickness limits, at its end. Nothing here allocates: the
// plume is the list's own parcel.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_flows.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/setup/trutilities.hpp"

namespace layerlistclass {

using namespace layerclass;
using detail::L;
using trutilities::ASSERT;

namespace {

constexpr float kPi = 3.141592f;
constexpr float kAirExpansionExponent = 5.0f / 7.0f;
constexpr float kImpellerEntrainCoeff = 0.169984f;  // per metre of rim and metre of rise

std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

// ---- Impeller -------------------------------------------------------------------

// True when the impeller does not run this step; says why in the run log.
bool ImpellerDontDoCalculations(const LayerList& thisLL, float impellerLen, float Q) {
  auto& log = zlt::RunLog();
  const int n = thisLL.NumWetLayers;
  const float surfHt = CurrentLayerListSurfHeight(thisLL);
  if (impellerLen >= surfHt) {
    log << " ***  DontDoCalculations:  impeller is sitting on the bottom.\n"
        << "    impellerLen = " << Sci13(impellerLen) << "   water surface height = " << Sci13(surfHt) << '\n';
    return true;
  }
  if (impellerLen <= LAYERTHICKNESS(L(thisLL, n))) {
    log << " DontDoCalculations:  impeller is within surface layer.\n";
    OutputGroupOfLayers(thisLL, n);
    log << '\n';
    return true;
  }
  if (Q > 0.0f) return false;
  if (Q == 0.0f) {
    log << " DontDoCalculations:  Qimpeller = 0\n";
  } else {
    log << " ***  DontDoCalculations:  Qimpeller = " << Sci13(Q) << " < 0\n";
  }
  return true;
}

// The empty parcel takes volume V (at most all) of source's water and is
// brought to the pressure of pressureLayer; its constituents keep their
// amounts through the change of volume.
void InitialisePlumeParcel(const LayerList& thisLL, Layer& parcel, Layer& source, float V,
                           const Layer& pressureLayer) {
  const float v = std::min(V, LAYERVOLUME(source));
  INITIALISELAYEROBJ(parcel, 0.0f);
  TransferWater(source, parcel, thisLL.volConc, v);
  const float M = LAYERMASS(parcel);
  const float P = LAYERPRESSURE(pressureLayer);
  Set(parcel, kPressure, P);
  const float rho = trutilities::Density(LAYERSALINITY(parcel), LAYERTEMPTURE(parcel), P);
  Set(parcel, kVolume, M / rho);
  Set(parcel, kDensity, rho);
  Set(parcel, kSigmaT, rho - 1000.0f);
  if (thisLL.doWQ) MultiplyValue(parcel, kVolConcWQ, v / (M / rho), thisLL.volConc);
}

// The rim plume of buoyancy flux B [m3 s-3 per metre of rim] entrains from
// layer k over the part of the layer above the base.
void ImpellerEntrainWater(LayerList& thisLL, int k, Layer& parcel, float diameter, float baseHt, float B) {
  ASSERT(B >= 0.0f, "Bplume >= 0",
         "DoLayerListImpeller.EntrainWater: Buoyancy flux must be non-negative in this routine.", true,
         {"Bplume", B, "m4 s-3"});
  Layer& theLayer = L(thisLL, k);
  Set(parcel, kPressure, LAYERPRESSURE(theLayer));
  const float dz = LAYERHEIGHT(theLayer) - std::max(LAYERHEIGHT(L(thisLL, k - 1)), baseHt);
  const float rate = kImpellerEntrainCoeff * kPi * diameter * std::cbrt(B) * dz;
  const float volume = static_cast<float>(thisLL.DestratTimeStep) * rate;
  if (volume < 0.0f) {
    zlt::StopReport report;
    report << " ***!  DoLayerListImpeller.EntrainWater:  plumeEntrainVol < 0\n"
           << "        plumeEntrainVol = " << Sci13(volume) << '\n'
           << "    plumeEntrainVolRate = " << Sci13(rate) << '\n'
           << "    thisLL%BetaSinglePhase = " << Sci13(thisLL.BetaSinglePhase) << "   Bplume = " << Sci13(B)
           << '\n';
    report.Stop("DoLayerListImpeller.EntrainWater:  plume entrainment volume is negative");
  }
  // The parcel's density is taken at the layer's pressure by the transfer.
  TransferWater(theLayer, parcel, thisLL.volConc, std::min(volume, LAYERVOLUME(theLayer)));
}

// Buoyancy flux per metre of rim [m3 s-3] of the parcel against layer k.
float RimBuoyancyFlux(const LayerList& thisLL, const Layer& parcel, float diameter, int k) {
  const float dt = static_cast<float>(thisLL.DestratTimeStep);
  const float Qw = LAYERVOLUME(parcel) / dt;
  const float rhoK = LAYERDENSITY(L(thisLL, k));
  return kGravity * Qw * (rhoK - LAYERDENSITY(parcel)) / (kPi * diameter * rhoK);
}

// Brings the list's geometry up to date after a device and enforces the
// thickness limits.
void AfterDevice(LayerList& thisLL) {
  UpdateMorphAttribs(thisLL, BOTTOM_LAYER_NUM);
  UpdateCofMassHtsAndPressures(thisLL, BOTTOM_LAYER_NUM);
  EnforceLayerLimits(thisLL, BOTTOM_LAYER_NUM);
}

}  // namespace

// ---- Diffuser ---------------------------------------------------------------------

void DoLayerListDiffuser(LayerList& thisLL, float airFlowRate, int ports, float diffuserHt) {
  auto& log = zlt::RunLog();
  if (DontDoCalculations(thisLL, diffuserHt, airFlowRate)) return;
  const int n = thisLL.NumWetLayers;
  int k0 = 0;
  CalcFluidEmissionStartLayerNum(thisLL, diffuserHt, k0);
  if (k0 >= n) {
    log << " ***  DoLayerListDiffuser:  Diffuser is above water level.\n"
        << "      Exitting this procedure.\n";
    return;
  }

  Layer& parcel = thisLL.PlumeParcel;
  INITIALISELAYEROBJ(parcel, 0.0f);
  const float dt = static_cast<float>(thisLL.DestratTimeStep);
  const float N = static_cast<float>(ports);
  float q = airFlowRate / N;  // air flow of one plume [m3 s-1]
  float B = kGravity * q;     // buoyancy flux of one plume [m4 s-3]
  float releaseHt = diffuserHt;
  for (int k = k0; k <= n - 1; ++k) {
    EntrainWater(thisLL, k, parcel, releaseHt, B, ports);
    const Layer& above = L(thisLL, k + 1);
    q *= std::pow(LAYERABSPRESSURE(L(thisLL, k)) / LAYERABSPRESSURE(above), kAirExpansionExponent);
    const float Qw = (LAYERVOLUME(parcel) / N) / dt;
    const float rhoAbove = LAYERDENSITY(above);
    B = kGravity * (q - Qw * (LAYERDENSITY(parcel) - rhoAbove) / rhoAbove);
    // Bubbles that can no longer lift their water shed it. A plume left
    // with no buoyancy at all would entrain nothing from the next layer,
    // so it sheds too rather than stop the run.
    if (B <= 0.0f) {
      OUTPUTLAYER(parcel);
      PlungePlumeWaterAndInsert(thisLL, parcel, k);
      INITIALISELAYEROBJ(parcel, 0.0f);
      B = kGravity * q;
      releaseHt = LAYERHEIGHT(L(thisLL, k));
      log << '\n';
    }
  }
  EntrainWater(thisLL, n, parcel, releaseHt, B, ports);
  PlungePlumeWaterAndInsert(thisLL, parcel, n);
  AfterDevice(thisLL);
}

// ---- Impeller ---------------------------------------------------------------------

void DoLayerListImpeller(LayerList& thisLL, float waterFlowRate, float impellerLen, float impellerDiam) {
  auto& log = zlt::RunLog();
  if (ImpellerDontDoCalculations(thisLL, impellerLen, waterFlowRate)) {
    log << "    -->Exiting start of DoLayerListImpeller.\n";
    return;
  }
  const int n = thisLL.NumWetLayers;
  const float baseHt = CurrentLayerListSurfHeight(thisLL) - impellerLen;
  int k0 = 0;
  CalcFluidEmissionStartLayerNum(thisLL, baseHt, k0);
  if (k0 >= n) {
    zlt::StopReport report;
    report << " ***!  DoLayerListImpeller:  Calculated startLayerNum >= surface layer number\n"
           << "          Impossible situation for floating impeller.\n";
    report.Stop("DoLayerListImpeller:  base of impeller on or above water surface.");
  }

  Layer& parcel = thisLL.PlumeParcel;
  const float V = static_cast<float>(thisLL.DestratTimeStep) * waterFlowRate;
  InitialisePlumeParcel(thisLL, parcel, L(thisLL, n), V, L(thisLL, k0));

  // The surface layer is never entrained: the plume stops below it.
  int k = k0;
  float B = RimBuoyancyFlux(thisLL, parcel, impellerDiam, k0);
  while (B > 0.0f && k < n) {
    ImpellerEntrainWater(thisLL, k, parcel, impellerDiam, baseHt, B);
    B = RimBuoyancyFlux(thisLL, parcel, impellerDiam, k + 1);
    ++k;
  }
  const int receiving = B > 0.0f ? n : std::max(k - 1, BOTTOM_LAYER_NUM);
  TransferWater(parcel, L(thisLL, receiving), thisLL.volConc);

  AfterDevice(thisLL);
  log << "    DoLayerListImpeller done.\n";
}

}  // namespace layerlistclass
