// Water entering and leaving a layer list once a day, and the placement of
// fluid released at a height: stream inflows (surface inflows and dense
// underflows that entrain the layers they pass, light inflows that rise as
// plumes), outlet withdrawals, the overflow at the crest, and the plume
// operations shared with the destratification devices. The daily internal
// mixing across the layer interfaces is here too.
//
// All volumes are daily volumes [m3]; heights are metres above the basin's
// zero height. Water moves between layers only through
// layerclass::TransferWater, so mass, heat and salt are conserved; after
// every operation that moves water the list is brought back within its
// thickness limits. Nothing here allocates: aliquots and parcels are the
// scratch layers made when the lake is built.
#pragma once

#include <optional>

#include "hydro/lake/layerclass.hpp"
#include "hydro/lake/layerlistclass.hpp"

namespace trsetupdata {
struct SetupData;
}
namespace pseudoconsts {
struct PseudoConsts;
}

namespace layerlistclass {

// Below this volume [m3] a layer counts as emptied; within this height [m]
// of a layer's top a release height counts as lying on it.
inline constexpr float kVanishingVolume_m3 = 1.1920929E-5f;
inline constexpr float kHeightTolerance_m = 1.1920929E-5f;

// ---- Inflows ----------------------------------------------------------------
// Inserts stream streamNum's daily inflow, held in aliquot, into the list
// (the list's basin is basin basinNum of the set-up). A zero volume changes
// nothing; a negative one stops.
void DoLayerListInflow(const trsetupdata::SetupData& setup, LayerList& thisLL, int streamNum,
                       layerclass::Layer& aliquot, int basinNum = 1);
// The inflow descends from startHt (from the surface when absent), entraining
// every layer it passes, to the first layer at least as dense, and becomes a
// new layer above it.
void DoPlungingInflow(LayerList& thisLL, int streamNum, layerclass::Layer& aliquot,
                      std::optional<float> startHt = std::nullopt);
// The inflow rises from layer startLayerNum as a plume released at
// inflowHt, entraining the layers it crosses, and merges into the layer
// where its buoyancy is spent.
void DoBuoyantInflow(LayerList& thisLL, int streamNum, layerclass::Layer& aliquot, int startLayerNum,
                     float inflowHt);
// The aliquot's pressure, density and mass at its start layer (the surface
// layer for a surface inflow); startLayerNum receives that layer.
void SETDERIVEDATTRIBSFORALIQUOT(LayerList& thisLL, layerclass::Layer& aliquot, bool surfaceInflow, float inflowHt,
                                 int& startLayerNum);
// A new mean layer at layerNum holding the aliquot (the layers from layerNum
// up move up by one); its centre of mass and pressure are left for the
// caller to recompute.
void CREATEANDFILLINSERTIONLAYER(LayerList& thisLL, const layerclass::Layer& aliquot, int layerNum);
// Partner layers for a new mean layer: an internal layer copying it, and an
// empty boundary-layer layer.
void CREATEANDFILLINTERNAL(LayerList& thisLL, int layerNum);
void CREATEANDINITIALISEBBL(LayerList& thisLL, int layerNum);

// ---- Withdrawal and overflow ------------------------------------------------------
// Withdraws volume [m3] at outletHt into aliquot: from the layer holding the
// outlet height and then from the layers above it, never from below.
void DoLayerListWithdrawal(LayerList& thisLL, float outletHt, float volume, layerclass::Layer& aliquot);
// Spills everything above the crest into aliquot.
void DOLAYERLISTOVERFLOW(LayerList& thisLL, layerclass::Layer& aliquot);
// Puts the surface layer's top at the crest (height, area, cumulative
// volume of the crest).
void UPDATESURFACELAYERMORPH(LayerList& thisLL);

// ---- Fluid released at a height, diffuser plumes ---------------------------------------
// The layer in which fluid released at height starts: the layer holding it,
// or the one above when the height lies on the layer's top. A result above
// the surface layer is reported and the surface layer returned.
void CalcFluidEmissionStartLayerNum(const LayerList& thisLL, float height, int& startLayerNum);
// True when a diffuser at diffuserHt with flow rate Q [m3 s-1] does not run
// this step (no flow, or the diffuser not below the surface layer).
bool DontDoCalculations(const LayerList& thisLL, float diffuserHt, float Q);
// Moves what ports plumes of buoyancy flux B [m4 s-3] released at
// diffuserHt entrain from layer layerNum in one destratification step into
// the parcel.
void EntrainWater(LayerList& thisLL, int layerNum, layerclass::Layer& parcel, float diffuserHt, float B, int ports);
// Lets the parcel sink from layer layerNum to its level and merges it there.
void PlungePlumeWaterAndInsert(LayerList& thisLL, layerclass::Layer& parcel, int layerNum);
// The layer that receives a parcel of density rho stopped above layer
// layerNum: the closer in density of layerNum and layerNum + 1 (ties go up);
// layer 1 when layerNum is the sediment slot.
int InsertionLayerNumber(const LayerList& thisLL, int layerNum, float rho);

// ---- Destratification devices -------------------------------------------------------
// One step of a bubble-plume diffuser releasing airFlowRate [m3 s-1] (already
// scaled to the part of the step it runs) through ports ports at
// diffuserHt [m above the basin's zero height]: each port's plume entrains
// the layers it rises through, sheds its water where the bubbles can no
// longer carry it, and the water settles at its level.
void DoLayerListDiffuser(LayerList& thisLL, float airFlowRate, int ports, float diffuserHt);
// One step of an impeller floating at the surface that drives waterFlowRate
// [m3 s-1] of surface water down to its base, impellerLen [m] below the
// surface; the water rises from there as a plume around the rim (diameter
// impellerDiam [m]) while it is lighter than the water above, entraining
// the layers it passes, and settles where it stops rising. A base that
// would release into the surface layer stops the run.
void DoLayerListImpeller(LayerList& thisLL, float waterFlowRate, float impellerLen, float impellerDiam);

// ---- Daily internal mixing --------------------------------------------------------
// Once a day before the first step: exchanges water across every interface
// below the surface layer, by a diffusivity that falls with the previous
// day's lake number and grows with the interface's stratification. With
// bottom-boundary-layer mixing the volume is divided between the boundary
// layer and the interior by the lake number and the Burger number, and the
// mean layers are rebuilt from their partners afterwards.
void DoLL_BBLPumpAndInternalMix(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL);

}  // namespace layerlistclass
