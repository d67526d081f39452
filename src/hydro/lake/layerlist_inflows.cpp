// Stream inflows into a layer list.
//
// A surface inflow, and a subsurface inflow at least as dense as the water
// at its height, runs down the bed as an underflow whose thickness grows
// with the distance travelled; it entrains a growing share of every layer
// it passes until it meets water at least as dense as itself, and there it
// becomes a new layer. A lighter subsurface inflow rises as a plume whose
// entrainment follows the plume law, and merges into the layer where its
// buoyancy is exhausted.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_flows.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"

namespace layerlistclass {

using namespace layerclass;
using detail::L;
using trutilities::ASSERT;

namespace {

constexpr float kSecsPerDay = 86400.0f;
constexpr float kUnderflowGrowth = 1.2f;  // growth factor of the underflow thickness
constexpr float kFiveThirds = 5.0f / 3.0f;
constexpr float kOneThird = 1.0f / 3.0f;

std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

// The state of a descending underflow between entrainments.
struct Underflow {
  float depth;       // running depth below the start height [m]
  float thickness;   // running thickness [m]
  float thickness0;  // initial thickness [m]
};

// The underflow entrains layer layerNum: it takes that layer's pressure and
// the share of its water that the thickening of the flow over the layer
// calls for.
void PlungingEntrainWater(LayerList& thisLL, int streamNum, Layer& aliquot, int layerNum, Underflow& flow) {
  const auto s = static_cast<std::size_t>(streamNum) - 1;
  Layer& theLayer = L(thisLL, layerNum);
  flow.depth += LAYERTHICKNESS(theLayer);
  const float alongBed = flow.depth / std::sin(thisLL.StreamBedSlope[s]);
  const float newThickness = flow.thickness0 + kUnderflowGrowth * thisLL.EntrainCoeff[s] * alongBed;

  const float pressure = LAYERPRESSURE(theLayer);
  if (pressure < 0.0f) {
    zlt::RunLog() << " ***! EntrainWater: LayerPressure(theLayer) < 0   theLayer height = "
                  << Sci13(LAYERHEIGHT(theLayer)) << '\n';
  }
  ASSERT(pressure >= 0.0f, "LayerPressure(theLayer) >= 0", "EntrainWater -- [1]");
  Set(aliquot, kPressure, pressure);
  const float density = trutilities::Density(LAYERSALINITY(aliquot), LAYERTEMPTURE(aliquot), pressure);
  const float oldVolume = LAYERVOLUME(aliquot);
  Set(aliquot, kDensity, density);
  Set(aliquot, kVolume, LAYERMASS(aliquot) / density);
  // Compressed on its way down, the flow keeps the amounts it carries.
  if (thisLL.doWQ && oldVolume > 0.0f) {
    MultiplyValue(aliquot, kVolConcWQ, oldVolume / LAYERVOLUME(aliquot), thisLL.volConc);
  }

  const float wanted = LAYERVOLUME(aliquot) * (std::pow(newThickness / flow.thickness, kFiveThirds) - 1.0f);
  const float entrained = std::clamp(wanted, 0.0f, LAYERVOLUME(theLayer));
  TransferWater(theLayer, aliquot, thisLL.volConc, entrained);
  flow.thickness = newThickness;
}

// The rising plume entrains its share of layer layerNum.
void BuoyantEntrainWater(LayerList& thisLL, Layer& aliquot, int layerNum, float inflowHt, float B) {
  ASSERT(B >= 0.0f, "Binflowplume >= 0",
         "DoBuoyantInflow.EntrainWater: Buoyancy flux must be non-negative in this routine.", true,
         {"Binflowplume", B, "m4 s-3"});
  Layer& theLayer = L(thisLL, layerNum);
  Set(aliquot, kPressure, LAYERPRESSURE(theLayer));
  const float zTop = LAYERHEIGHT(theLayer) - inflowHt;
  const float zBottom = std::max(LAYERHEIGHT(L(thisLL, layerNum - 1)), inflowHt) - inflowHt;
  const float rate = thisLL.BetaSinglePhase * std::cbrt(B) *
                     (std::pow(zTop, kFiveThirds) - std::pow(zBottom, kFiveThirds));
  const float volume = kSecsPerDay * rate;
  if (volume < 0.0f) {
    zlt::StopReport report;
    report << " ***!  DoBuoyantInflow.EntrainWater:  singlePlumeEntrainVol < 0\n"
           << "        singlePlumeEntrainVol = " << Sci13(volume) << '\n'
           << "    singlePlumeEntrainVolRate = " << Sci13(rate) << '\n'
           << "    thisLL%BetaSinglePhase = " << Sci13(thisLL.BetaSinglePhase)
           << "   Binflowplume = " << Sci13(B) << '\n';
    report.Stop("DoBuoyantInflow.EntrainWater:  plume entrainment volume is negative");
  }
  TransferWater(theLayer, aliquot, thisLL.volConc, std::min(volume, LAYERVOLUME(theLayer)));
}

// Buoyancy flux [m4 s-3] of the plume's daily volume against layer layerNum.
float PlumeBuoyancyFlux(const LayerList& thisLL, const Layer& aliquot, int layerNum) {
  const float rhoLayer = LAYERDENSITY(L(thisLL, layerNum));
  return kGravity * (LAYERVOLUME(aliquot) / kSecsPerDay) * (rhoLayer - LAYERDENSITY(aliquot)) / rhoLayer;
}

}  // namespace

void DoLayerListInflow(const trsetupdata::SetupData& setup, LayerList& thisLL, int streamNum, Layer& aliquot,
                       int basinNum) {
  const float Qday = LAYERVOLUME(aliquot);
  ASSERT(Qday >= 0.0f, "Qday >= 0.0", "DoLayerListInflow:  inflow volume must be non-negative", true,
         {"Qday", Qday, "m3"});
  if (Qday <= 0.0f) return;

  const float inflowHt = thisLL.InflowHt[static_cast<std::size_t>(streamNum) - 1];
  const bool surfaceInflow =
      trsetupdata::ISSURFINFLOW(setup, basinNum, streamNum) || inflowHt >= CurrentLayerListSurfHeight(thisLL);
  int k = 0;
  SETDERIVEDATTRIBSFORALIQUOT(thisLL, aliquot, surfaceInflow, inflowHt, k);
  if (surfaceInflow) {
    DoPlungingInflow(thisLL, streamNum, aliquot);
  } else if (LAYERDENSITY(aliquot) >= LAYERDENSITY(L(thisLL, k))) {
    DoPlungingInflow(thisLL, streamNum, aliquot, inflowHt);
  } else {
    DoBuoyantInflow(thisLL, streamNum, aliquot, k, inflowHt);
  }
}

void SETDERIVEDATTRIBSFORALIQUOT(LayerList& thisLL, Layer& aliquot, bool surfaceInflow, float inflowHt,
                                 int& startLayerNum) {
  if (surfaceInflow) {
    startLayerNum = thisLL.NumWetLayers;
  } else {
    CalcFluidEmissionStartLayerNum(thisLL, inflowHt, startLayerNum);
  }
  const float pressure = LAYERPRESSURE(L(thisLL, startLayerNum));
  Set(aliquot, kPressure, pressure);
  const float density = trutilities::Density(LAYERSALINITY(aliquot), LAYERTEMPTURE(aliquot), pressure);
  Set(aliquot, kDensity, density);
  Set(aliquot, kMass, LAYERVOLUME(aliquot) * density);
}

void DoPlungingInflow(LayerList& thisLL, int streamNum, Layer& aliquot, std::optional<float> startHt) {
  int k = startHt ? LayerNumber(thisLL, *startHt) : thisLL.NumWetLayers;
  const float h0 = startHt.value_or(CurrentLayerListSurfHeight(thisLL));

  if (LAYERDENSITY(aliquot) > LAYERDENSITY(L(thisLL, k))) {
    const auto s = static_cast<std::size_t>(streamNum) - 1;
    const float q = LAYERVOLUME(aliquot) / kSecsPerDay;
    const float rhoA = LAYERDENSITY(aliquot);
    const float gReduced = kGravity * (rhoA - LAYERDENSITY(L(thisLL, k))) / rhoA;
    const float tanAlpha = std::tan(thisLL.StreamHalfAngle[s]);
    const float delta0 = std::pow(2.0f * thisLL.Rin[s] * q * q / (gReduced * tanAlpha * tanAlpha), 0.2f);
    Underflow flow{h0 - LAYERHEIGHT(L(thisLL, k)), delta0, delta0};

    // The sediment slot (density 0) ends the descent.
    while (k > SEDMNT_LAYER_NUM && LAYERDENSITY(aliquot) > LAYERDENSITY(L(thisLL, k))) {
      PlungingEntrainWater(thisLL, streamNum, aliquot, k, flow);
      if (LAYERVOLUME(L(thisLL, k)) <= kVanishingVolume_m3) {
        // The inflow is inserted right after, so even the last layer may go.
        detail::DeleteLayerAndPartners(thisLL, k, true);
      }
      --k;
    }
  }

  ASSERT(k >= SEDMNT_LAYER_NUM && k <= thisLL.NumWetLayers, "SEDMNT_LAYER_NUM <= layerNum <= thisLL%NumWetLayers",
         "DoPlungingInflow:  layerNum out of range error");
  const int newLayerNum = k + 1;
  CREATEANDFILLINSERTIONLAYER(thisLL, aliquot, newLayerNum);
  if (thisLL.doBBL) {
    CREATEANDFILLINTERNAL(thisLL, newLayerNum);
    CREATEANDINITIALISEBBL(thisLL, newLayerNum);
  }
  detail::CheckPartnerCounts(thisLL, "DoPlungingInflow");
  if (newLayerNum == thisLL.NumWetLayers) zlt::RunLog() << "    (Inflow becomes new surface layer.)\n";

  UpdateMorphAttribs(thisLL, newLayerNum);
  UpdateCofMassHtsAndPressures(thisLL, newLayerNum);
  EnforceLayerLimits(thisLL, newLayerNum);
  // Merges may have lowered the surface below the inserted layer's slot.
  UpdateMorphAttribs(thisLL, std::min(std::max(k, BOTTOM_LAYER_NUM), thisLL.NumWetLayers));
}

void DoBuoyantInflow(LayerList& thisLL, int /*streamNum*/, Layer& aliquot, int startLayerNum, float inflowHt) {
  const float inflowVol = LAYERVOLUME(aliquot);
  if (inflowVol == 0.0f) return;
  if (inflowVol < 0.0f) {
    zlt::RunLog() << " ***!  DoBuoyantInflow:  inflowVol = " << Sci13(inflowVol) << " < 0\n";
    return;
  }
  int k = startLayerNum;
  float B = PlumeBuoyancyFlux(thisLL, aliquot, k);
  while (B > 0.0f && k < thisLL.NumWetLayers) {
    BuoyantEntrainWater(thisLL, aliquot, k, inflowHt, B);
    ++k;
    B = PlumeBuoyancyFlux(thisLL, aliquot, k);
  }
  const int destination = B > 0.0f ? thisLL.NumWetLayers : std::max(k - 1, BOTTOM_LAYER_NUM);
  TransferWater(aliquot, L(thisLL, destination), thisLL.volConc);

  UpdateMorphAttribs(thisLL, BOTTOM_LAYER_NUM);
  UpdateCofMassHtsAndPressures(thisLL, BOTTOM_LAYER_NUM);
  EnforceLayerLimits(thisLL, BOTTOM_LAYER_NUM);
}

void CREATEANDFILLINSERTIONLAYER(LayerList& thisLL, const Layer& aliquot, int layerNum) {
  CREATENEWLAYER(thisLL, layerNum);
  Layer& newLayer = L(thisLL, layerNum);
  CopyLayerObj(aliquot, newLayer);
  Set(newLayer, kCofMHt, -9999.0f);
  Set(newLayer, kPressure, -9999.0f);
  Set(newLayer, kSigmaT, LAYERDENSITY(newLayer) - 1000.0f);
  Set(newLayer, kSpeed, 0.0f);
}

void CREATEANDFILLINTERNAL(LayerList& thisLL, int layerNum) {
  CREATENEWINTERNAL(thisLL, layerNum);
  CopyLayerObj(L(thisLL, layerNum), thisLL.Internal[static_cast<std::size_t>(layerNum)]);
}

void CREATEANDINITIALISEBBL(LayerList& thisLL, int layerNum) {
  CREATENEWBBL(thisLL, layerNum);
  INITIALISELAYEROBJ(thisLL.BBL[static_cast<std::size_t>(layerNum)], 0.0f);
}

}  // namespace layerlistclass
