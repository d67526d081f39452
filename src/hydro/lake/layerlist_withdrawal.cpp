// Outlet withdrawals and the overflow at the crest.
//
// An outlet draws from the layer that holds its height; when that layer is
// exhausted the layers above come down into its place, so water is never
// taken from below the outlet. The overflow removes from the top whatever
// the basin cannot store below its crest. Layers are deleted without
// leave to remove the last one: a withdrawal or spill that would empty the
// basin stops the run.
#include <algorithm>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_flows.hpp"
#include "hydro/lake/layerlist_internal.hpp"

namespace layerlistclass {

using namespace layerclass;
using detail::DeleteLayerAndPartners;
using detail::L;

void DoLayerListWithdrawal(LayerList& thisLL, float outletHt, float volume, Layer& aliquot) {
  if (volume <= 0.0f) return;
  int k = LayerNumber(thisLL, outletHt);
  float remaining = volume;
  while (remaining > 0.0f) {
    if (k > thisLL.NumWetLayers) {
      zlt::StopReport report;
      report << " ***!  DoLayerListWithdrawal:  withdrawalLayerNum = " << ffmt::I(k, 4)
             << "   surface layer number = " << ffmt::I0(thisLL.NumWetLayers) << '\n'
             << "       Withdrawal layer is above the surface layer!\n";
      report.Stop("DoLayerListWithdrawal:  exceeded surface layer number");
    }
    Layer& source = L(thisLL, k);
    const float layerVol = LAYERVOLUME(source);
    if (remaining < layerVol) {
      TransferWater(source, aliquot, thisLL.volConc, remaining, true);
      UpdateMorphAttribs(thisLL, k);
      remaining = 0.0f;
    } else {
      TransferWater(source, aliquot, thisLL.volConc, std::nullopt, true);
      DeleteLayerAndPartners(thisLL, k);
      if (k <= thisLL.NumWetLayers) UpdateMorphAttribs(thisLL, k);
      remaining -= layerVol;
    }
  }
  UpdateCofMassHtsAndPressures(thisLL, BOTTOM_LAYER_NUM);
  EnforceLayerLimits(thisLL, k);
}

void DOLAYERLISTOVERFLOW(LayerList& thisLL, Layer& aliquot) {
  auto& log = zlt::RunLog();
  const float crestVol = thisLL.MaxStorageVolume;
  while (CurrentLayerListVolume(thisLL) > crestVol) {
    const int n = thisLL.NumWetLayers;
    if (LAYERCUMULVOL(L(thisLL, n - 1)) >= crestVol) {
      TransferWater(L(thisLL, n), aliquot, thisLL.volConc, std::nullopt, true);
      DeleteLayerAndPartners(thisLL, n);
      log << "    surfLayerNum " << ffmt::I0(n) << " deleted.\n";
      continue;
    }
    Layer& surf = L(thisLL, n);
    const float excess = std::min(CurrentLayerListVolume(thisLL) - crestVol, LAYERVOLUME(surf));
    TransferWater(surf, aliquot, thisLL.volConc, excess, true);
    UPDATESURFACELAYERMORPH(thisLL);
    // The list now holds the crest volume; summing the layers again could
    // round above it and spill nothing forever.
    break;
  }
  if (LAYERVOLUME(aliquot) > 0.0f) {
    UpdateCofMassHtsAndPressures(thisLL, BOTTOM_LAYER_NUM);
    EnforceLayerLimits(thisLL, BOTTOM_LAYER_NUM);
  }
}

void UPDATESURFACELAYERMORPH(LayerList& thisLL) {
  const int n = thisLL.NumWetLayers;
  Layer& surf = L(thisLL, n);
  Set(surf, kCumulVol, thisLL.MaxStorageVolume);
  Set(surf, kArea, thisLL.MaxStorageSurfArea);
  Set(surf, kHeight, thisLL.CrestHeight);
  Set(surf, kThickness, thisLL.CrestHeight - LAYERHEIGHT(L(thisLL, n - 1)));
  // The crest's values, not the look-up's for the summed volumes.
  thisLL.geometryStaleFrom = std::min(thisLL.geometryStaleFrom, n);
}

}  // namespace layerlistclass
