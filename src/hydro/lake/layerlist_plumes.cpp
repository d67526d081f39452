// Where fluid released at a height starts, and the plume of a bubble-plume
// diffuser: what it entrains from each layer it rises through, and where
// the entrained water settles again.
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

// Exponent of the entrainment law. EntrainWater takes the difference of height^(5/3) at a layer's
// top and bottom to get the rate for that layer alone.
constexpr float kFiveThirds = 5.0f / 3.0f;

std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

}  // namespace

void CalcFluidEmissionStartLayerNum(const LayerList& thisLL, float height, int& startLayerNum) {
  startLayerNum = LayerNumber(thisLL, height);
  // A height at, or within the tolerance of, the top of the layer found counts as the bottom of
  // the next one up, so the release does not start in a layer it has practically no room to rise
  // through.
  if (LAYERHEIGHT(L(thisLL, startLayerNum)) - height < kHeightTolerance_m) ++startLayerNum;
  ASSERT(startLayerNum <= thisLL.NumWetLayers, "startLayerNum <= thisLL%NumWetLayers",
         "CalcFluidEmissionStartLayerNum:  incremented startLayerNum beyond  surface layer");
  // A release on the surface layer's top starts in the surface layer: the
  // slots above it hold no water.
  startLayerNum = std::min(startLayerNum, thisLL.NumWetLayers);
}

// Returns true when the diffuser step must be skipped. Work goes ahead only if the diffuser lies
// below the base of the surface layer and the flow is positive.
bool DontDoCalculations(const LayerList& thisLL, float diffuserHt, float Q) {
  auto& log = zlt::RunLog();
  const int n = thisLL.NumWetLayers;
  const float belowSurfLayerHt = LAYERHEIGHT(L(thisLL, n - 1));
  if (diffuserHt < belowSurfLayerHt) {
    if (Q > 0.0f) return false;
    if (Q == 0.0f) {
      log << " DontDoCalculations:  Qdiffuser = 0\n";
    } else {
      log << " ***  DontDoCalculations:  Qdiffuser = " << Sci13(Q) << " < 0\n";
    }
    return true;
  }
  // Reached only with the diffuser at or above the base of the surface layer. Inside that layer
  // the step is skipped without a message; only a diffuser at or above the water surface is
  // logged.
  const float surfHt = CurrentLayerListSurfHeight(thisLL);
  if (diffuserHt >= surfHt) {
    log << " ***  DontDoCalculations:  diffuser is above the water.\n"
        << "    diffuserHt = " << Sci13(diffuserHt) << "   water surface height = " << Sci13(surfHt) << '\n';
  }
  return true;
}

void EntrainWater(LayerList& thisLL, int layerNum, Layer& parcel, float diffuserHt, float B, int ports) {
  ASSERT(B >= 0.0f, "Bsingleplume >= 0",
         "DoLayerListDiffuser.EntrainWater: Buoyancy flux must be non-negative in this routine.", true,
         {"Bsingleplume", B, "m4 s-3"});
  Layer& theLayer = L(thisLL, layerNum);
  Set(parcel, kPressure, LAYERPRESSURE(theLayer));
  // Heights are measured from the diffuser. The layer that holds the diffuser has its bottom below
  // it, so the clamp makes zBottom 0; a negative base with a fractional exponent would give NaN.
  // With the diffuser at 2 m, a layer from 1 to 10 m gives 8^(5/3) - 0 = 32, and the next, up to
  // 29 m, gives 243 - 32 = 211.
  const float zBottom = std::max(LAYERHEIGHT(L(thisLL, layerNum - 1)), diffuserHt) - diffuserHt;
  const float zTop = LAYERHEIGHT(theLayer) - diffuserHt;
  const float rate =
      thisLL.BetaTwoPhase * std::cbrt(B) * (std::pow(zTop, kFiveThirds) - std::pow(zBottom, kFiveThirds));
  const float volume = static_cast<float>(thisLL.DestratTimeStep) * static_cast<float>(ports) * rate;
  // A zero buoyancy flux passes the assertion above but gives zero volume, so it ends the run
  // here.
  if (volume <= 0.0f) {
    OutputLayerList(thisLL);
    zlt::StopReport report;
    report << " ***!  DoLayerListDiffuser.EntrainWater:  totalPlumeEntrainVol <= 0\n"
           << "    totalPlumeEntrainVol = " << Sci13(volume) << '\n'
           << "    thisLL%BetaTwoPhase = " << Sci13(thisLL.BetaTwoPhase) << "   Bsingleplume = " << Sci13(B)
           << "   layer thickness = " << Sci13(LAYERTHICKNESS(theLayer)) << '\n'
           << "    thisLL%DestratTimeStep = " << ffmt::I0(thisLL.DestratTimeStep)
           << "   numOfPorts = " << ffmt::I0(ports) << '\n'
           << "    singlePlumeEntrainVolRate = " << Sci13(rate) << "   totalPlumeEntrainVol = " << Sci13(volume)
           << '\n';
    report.Stop("DoLayerListDiffuser.EntrainWater:  plume entrainment volume must be strictly positive");
  }
  // The computed volume can exceed what the layer holds, so the withdrawal is capped at the
  // layer's own volume.
  TransferWater(theLayer, parcel, thisLL.volConc, std::min(volume, LAYERVOLUME(theLayer)));
  // While a drained layer keeps this zero density, a sinking parcel counts as denser and passes
  // through it in PlungePlumeWaterAndInsert.
  if (LAYERVOLUME(theLayer) < kVanishingVolume_m3) Set(theLayer, kDensity, 0.0f);
}

// Sinks the parcel from layerNum until the layer below is at least as dense, or the sediment is
// reached. layerNum may not exceed NumWetLayers, or the bounds check in InsertionLayerNumber
// fails.
void PlungePlumeWaterAndInsert(LayerList& thisLL, Layer& parcel, int layerNum) {
  int j = layerNum - 1;
  while (j > SEDMNT_LAYER_NUM && LAYERDENSITY(parcel) > LAYERDENSITY(L(thisLL, j))) {
    const float pressure = LAYERPRESSURE(L(thisLL, j));
    Set(parcel, kPressure, pressure);
    // Density depends on pressure, so it is recomputed at each layer passed, before the comparison
    // with the next one down.
    Set(parcel, kDensity, trutilities::Density(LAYERSALINITY(parcel), LAYERTEMPTURE(parcel), pressure));
    --j;
  }
  const int m = InsertionLayerNumber(thisLL, j, LAYERDENSITY(parcel));
  TransferWater(parcel, L(thisLL, m), thisLL.volConc);
}

int InsertionLayerNumber(const LayerList& thisLL, int layerNum, float rho) {
  // The upper bound stops one short of the surface layer because layerNum + 1 is read below.
  ASSERT(layerNum >= SEDMNT_LAYER_NUM && layerNum <= thisLL.NumWetLayers - 1,
         "SEDMNT_LAYER_NUM <= layerNum  .AND.  layerNum <= thisLL%NumWetLayers - 1",
         "DoLayerListDiffuser.InsertionLayerNumber:  Value of argument ''layerNum'' is out of bounds.", true);
  if (layerNum == SEDMNT_LAYER_NUM) return BOTTOM_LAYER_NUM;
  const float above = std::fabs(rho - LAYERDENSITY(L(thisLL, layerNum + 1)));
  const float here = std::fabs(rho - LAYERDENSITY(L(thisLL, layerNum)));
  return above <= here ? layerNum + 1 : layerNum;
}

}  // namespace layerlistclass
