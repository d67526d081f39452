// The layer list of a basin: the stack of horizontal layers that is the
// basin's water column, with what the per-step physics of the basin needs.
//
// Numbering of each list of layers: slot 0 (SEDMNT_LAYER_NUM) is the
// sediment pseudo-layer (height, volume and cumulative volume 0, density
// exactly 0); slot 1 (BOTTOM_LAYER_NUM) is the bottom layer and slot
// NumWetLayers the surface layer. The top of layer i - 1 is the bottom of
// layer i; a height on a boundary belongs to the lower layer. Volume and
// mass are primary; height, thickness, area and cumulative volume follow
// them through UpdateMorphAttribs. With bottom-boundary-layer (BBL) mixing,
// BBL(i) and Internal(i) are the partners of mean layer i and all three
// lists keep the same count.
//
// The layer slots are views onto the data stores' rows and never move:
// creating, deleting and moving layers copies values between slots. Vectors
// indexed by layer number keep that number as their index (entry 0 is the
// sediment slot, unused where a vector starts at layer 1).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "hydro/lake/layerclass.hpp"
#include "hydro/lake/morphclass.hpp"
#include "hydro/setup/trutilities.hpp"

namespace trsetupdata {
struct SetupData;
}
namespace pseudoconsts {
struct PseudoConsts;
}
namespace physdatastruct {
struct PhysDataStore;
}
namespace wqdatastruct {
struct WQDataStore;
}
namespace peluna {
struct Model;
}
namespace troutput {
struct Output;
}
namespace trsimio {
struct SimFile;
}
namespace timemodule {
struct Clock;
}
namespace trtypes {
struct MetVals;
}

namespace layerlistclass {

inline constexpr int SEDMNT_LAYER_NUM = 0;
inline constexpr int BOTTOM_LAYER_NUM = 1;
inline constexpr float kGravity = 9.81f;           // m s-2
inline constexpr float kSurfaceInflowHt = -8888.0f;  // inflow height of a surface inflow

struct LayerList {
  // Layers, slots 0..MaxNumWetLayers.
  std::vector<layerclass::Layer> Layer;     // mean layers
  std::vector<layerclass::Layer> BBL;       // with BBL mixing only
  std::vector<layerclass::Layer> Internal;  // with BBL mixing only
  morphclass::Morph Morph;

  int NumWetLayers = -9999;
  int NumWetBBLs = -9999;
  int NumWetInternals = -9999;
  int MaxNumWetLayers = -9999;
  float MinLayerThickness = -9999.0f;   // m
  float MaxLayerThickness = -9999.0f;   // m
  float CrestHeight = -9999.0f;         // m above the zero-height elevation
  float MaxStorageSurfArea = -9999.0f;  // m2 at the crest
  float MaxStorageVolume = -9999.0f;    // m3 at the crest
  float StoredMixingEnergy = 0.0f;      // J carried to the next step's mixing

  layerclass::Layer PlumeParcel;        // plume of subsurface inflows and destratifiers
  bool plumeParcelNeeded = true;        // true until PlumeParcel has been created

  int WindSpeedSensorHtType = -9999;    // 1 floating, 2 fixed height
  float WindSpeedSensorHt = -9999.0f;   // m
  float AirDensity = 1.2256f;           // kg m-3
  float AtmosPressure = -9999.0f;       // hPa at the lake's altitude
  float DailyEvap = 0.0f;               // m evaporated since the last daily output

  // Streams, element s - 1 for stream s.
  std::vector<float> InflowHt;            // m; kSurfaceInflowHt for a surface inflow
  std::vector<float> StreamHalfAngle;     // rad
  std::vector<float> StreamBedSlope;      // rad
  std::vector<float> StreamBedDragCoeff;  // -
  std::vector<std::string> StreamName;    // 20 characters
  std::vector<float> EntrainCoeff;        // stream entrainment coefficient E
  std::vector<float> Rin;                 // inflow Richardson number

  float BetaSinglePhase = -9999.0f;  // plume entrainment factor, buoyant inflow plumes
  float BetaTwoPhase = -9999.0f;     // plume entrainment factor, bubble plumes
  int DestratTimeStep = -9999;       // s
  float BBLdissCoeff = -9999.0f;

  float EpilimnHeight = -9999.0f;    // m
  float HypolimnHeight = -9999.0f;   // m
  bool FullyMixed = true;
  float EpilimnDensity = -9999.0f;   // kg m-3
  float HypolimnDensity = -9999.0f;  // kg m-3

  // Per layer number; BottomStressMags_V holds rows 1..numRows (with water
  // quality or BBL mixing only).
  std::vector<float> BottomStressMags_V;  // Pa
  std::vector<float> LayerHeat_V;         // J per step, 0..MaxNumWetLayers
  std::vector<float> BBLHeat_V;           // with BBL mixing only
  std::vector<float> InternalHeat_V;      // with BBL mixing only
  int zeroHeatRows = 0;  // rows 1..zeroHeatRows of the three rows of heat hold zero (as a night step leaves them)

  // Running day averages for the lake number, over the steps of the day
  // counted by lakeNumSamples (thermoSamples for AvThermoHt).
  float AvCofMassHt = -9999.0f;    // m
  float AvCofVolHt = -9999.0f;     // m
  float AvThermoHt = -9999.0f;     // m, over the steps that found a thermocline
  float AvWindImpulse = -9999.0f;  // N m-2
  bool ThermoclineFound = false;
  float AvBurgerNum = -9999.0f;    // -
  float AvBottomStress = 0.0f;     // N m-2 under layer 1 (BBL mixing only)
  int lakeNumSamples = 0;
  int thermoSamples = 0;
  float lastReducedGravity = 0.0005f;  // m s-2, the last positive one seen
  // The Coriolis parameter [s-1] of the Burger number and the latitude
  // [rad] it was worked out for (NaN, which matches none, before the first).
  float coriolisLatitude_rad = std::numeric_limits<float>::quiet_NaN();
  float coriolisParam = 0.0f;
  // The highest slot of BottomStressMags_V that may hold a stress other than
  // zero (all of them before the first step).
  int bottomStressTop = std::numeric_limits<int>::max();
  // The layers that held the top of the hypolimnion and the top of the
  // thermocline search in the last step (0 for none): each step's look-up
  // for those heights tries them first.
  int hypolimnLayerHint = 0;
  int thermoSearchLayerHint = 0;

  // Surface exchange: the stability iteration's state carried between steps,
  // and what the last step exchanged.
  float Lmon_ob = 0.0f;            // Monin-Obukhov length [m]
  float DragCoeff = 0.0f;          // stability-corrected drag coefficient
  float HeatTransferCoeff = 0.0f;  // stability-corrected heat and vapour transfer coefficient
  float StepEvap = 0.0f;           // m of water evaporated in the last step
  float StepEvapMass = 0.0f;       // kg evaporated in the last step
  float StepRainMass = 0.0f;       // kg of rain received in the last step
  // The neutral transfer coefficients of the last drag coefficient at 10 m
  // and sensor height [m] (both fixed through most runs), and per layer slot
  // the last short-wave decay exp(-depth) through the layer, by its optical
  // depth (most layers keep their thickness, so their depth, from one step
  // to the next).
  struct NeutralCoeffs {
    float CD10 = std::numeric_limits<float>::quiet_NaN();  // NaN matches nothing
    float z = 0.0f;
    float CDN = 0.0f;
    float CHN = 0.0f;
  } neutralCoeffs;
  struct Decay {
    float depth = std::numeric_limits<float>::quiet_NaN();  // NaN matches nothing
    float factor = 0.0f;
  };
  std::vector<Decay> swDecay_V;
  // The density of the last step's rain [kg m-3] and its temperature [deg C],
  // kept only for a temperature in the formula's range (kNone, out of it,
  // matches no temperature of rain, which is never below 0 deg C).
  struct RainDensity {
    static constexpr float kNone = -1.0f;
    float temp = kNone;
    float density = 0.0f;
  } rainDensity;
  // Whether no layer slot nor partner slot views water-quality values or
  // totals, found with the decay factors on the list's first step (the
  // stores bind the slots' views once, when the list is built).
  bool slotsWithoutWQ = false;
  std::string surfaceLogLine;  // the step's run-log line of surface fluxes, built in one piece
  // Per slot, three in a row: the density memo's entry the heater last found
  // for the mean layer, boundary layer and interior of the slot (most of
  // them keep their temperature and salinity from one step to the next),
  // and the memo's entries they point into.
  std::vector<trutilities::DensityTerms*> densityHint_V;
  const trutilities::DensityTerms* densityHintSlots = nullptr;

  // Work layers.
  layerclass::Layer AliquotLower;
  layerclass::Layer AliquotUpper;
  layerclass::Layer Aliquot;
  layerclass::Layer ThisLayer;
  layerclass::Layer LowerLayer;

  // Mass and heat accounting [kg, J].
  float PrevH2OMass = 0.0f;
  float PrevSaltMass = 0.0f;
  float InitH2OMass = -9999.0f;
  float TotalH2OMassIn = 0.0f;
  float TotalH2OMassOut = 0.0f;
  float InitSaltMass = -9999.0f;
  float TotalSaltIn = 0.0f;
  float TotalSaltMassOut = 0.0f;
  float PrevThermalEnergy = 0.0f;

  // Work vectors, entries 1..MaxNumWetLayers.
  std::vector<float> Nsq_V;             // buoyancy frequency squared [s-2]
  std::vector<float> PrevThick_V;       // m
  std::vector<float> PrevHeight_V;      // m
  std::vector<float> VolIntoAliquot_V;  // m3
  std::vector<float> layerCumulHeatV;   // 0..MaxNumWetLayers
  std::vector<float> convRho_V;         // kg m-3, densities before a convective overturn, 0..MaxNumWetLayers
  std::vector<float> convHt_V;          // m, heights before a convective overturn, 0..MaxNumWetLayers
  std::vector<float> keBelow_V;         // J, kinetic energy of layers 1..i before mixing, 0..MaxNumWetLayers
  // The mass and speed of each layer 1..keKeptTop, side by side, as the sums
  // of keBelow_V were taken from them: a sum is taken again only from the
  // lowest layer whose mass or speed changed since.
  std::vector<std::uint64_t> keKept_V;
  int keKeptTop = 0;
  // Per slot 0..MaxNumWetLayers: the slot's last geometry look-up (its
  // cumulative volume, height, area and interpolation-table row). Most
  // layers keep their cumulative volume to the last bit from one sweep to
  // the next, so the answer is taken from here; otherwise the row is where
  // the next look-up starts. A list built without it looks every volume up
  // through the morphometry's memo.
  std::vector<morphclass::LookupMemo::HtArea> morphSlot_V;
  // Per slot 0..MaxNumWetLayers: the centre of mass the pressure sweep last
  // found for the slot (the bounds of the slab and the answer), when the
  // morphometry's memo keeps that answer. Most layers keep both bounds from
  // one sweep to the next. A list built without it asks the memo.
  std::vector<morphclass::LookupMemo::CofM> cofMSlot_V;

  // Pressure-free density terms by temperature and salinity (set up with
  // the list; a list built otherwise evaluates each density in full).
  mutable trutilities::DensityMemo densityMemo;

  // Per slot: the last rebuild of the slot's band from its partners in a
  // list without water quality (layerlist_bbl.cpp), under the bit patterns
  // of what it was made from. Allocated by the first rebuild.
  struct BandRebuild {
    std::uint64_t key[6] = {0, 0, 0, 0, 0, ~std::uint64_t{0}};  // matches no rebuild until one is kept
    float temp = 0.0f, salinity = 0.0f, mass = 0.0f;  // the mixture, when the boundary layer held water
    // The pressure-free terms of the mixture's density, as the density memo
    // held them right after the rebuild.
    trutilities::DensityTerms mixtureTerms;
    bool tookIn = false;
  };
  std::vector<BandRebuild> bandRebuild_V;
  // Set when the time step has just ended (each of its stages brings the
  // geometry of the layers it changes up to date) and taken by the rebuild
  // that follows it, which then refreshes the geometry only from the
  // lowest mean layer it changes.
  bool geometryFollowsVolumes = false;
  // The lowest slot whose geometry may no longer follow the volumes (the
  // largest int for none): marked where a volume or the geometry is written
  // without the refresh, and taken by StabiliseLayers, which refreshes from
  // there or from its own lowest change. A new list's geometry does not yet
  // follow its volumes.
  int geometryStaleFrom = BOTTOM_LAYER_NUM;

  // Run settings taken at construction.
  int timeStep_s = -9999;       // model time step
  bool doWQ = false;            // water-quality model coupled
  bool doBBL = false;           // bottom-boundary-layer mixing
  layerclass::WQShape wqShape;  // shape of the scratch layers' water quality
  layerclass::VolConcCols volConc;  // water-quality columns mixed by volume

  // The highest slot that has held a layer of any of the three lists since
  // the water-quality packing last gathered the slots (TakeTopSlotWritten);
  // every slot until the first gathering. Layers are only ever written in
  // slots up to their list's count, which grows only as a layer is created
  // (the partners' counts after the mean list's, never beyond it): slots
  // above this one keep what was gathered from them.
  int TopSlotSinceGather = std::numeric_limits<int>::max();

  // Which of the three lists (bits 1 mean, 2 BBL, 4 internal) have slots
  // that view consecutive rows of their stores without water-quality rows,
  // so that a split moves their values row by row (layerlist_editing.cpp);
  // looked at once, at the first split, as the views never re-aim. -1 until
  // then.
  int slotsInBlock = -1;
  // Looked at with slotsInBlock (the lists and their geometry slots keep
  // the sizes the build gave them): where all three lists' slots view
  // blocks of rows, the highest count of wet layers at which a split still
  // finds a slot above the top in each list and in the geometry slots; -1
  // otherwise.
  int topToOpenInBlocks = -1;
  // Looked at with slotsInBlock, with the same bits: the lists whose slots'
  // physical rows alone are consecutive rows of their store (slot i + 1 the
  // row just before slot i's), with or without water-quality rows. The
  // walks that read and write only those rows take them so.
  int rowsInBlock = 0;
  // Looked at with slotsInBlock, with the same bits: the lists whose slots
  // from 1 up view, each slot i + 1 the row just before slot i's, rows of a
  // physical store, of a water-quality store (rows of exactly the slots'
  // column count, the absorption coefficient one of the columns) and, where
  // the slots have totals, of a totals store. A split moves their values
  // one block per store (the sediment slot 0 views rows of its own).
  int wqRowsInBlock = 0;
};

// What the construction of a layer list reads and binds to.
struct BuildContext {
  trsetupdata::SetupData& setup;
  const pseudoconsts::PseudoConsts& consts;
  physdatastruct::PhysDataStore& phys;
  wqdatastruct::WQDataStore* wq;   // null without water quality
  peluna::Model* wqModel;   // null without water quality
  std::ostream& morphOut;          // morphinterp.out
};

// What one time step of a layer list reads besides the list itself. sim
// receives the step's evaporation and Monin-Obukhov length; without a
// results file (null) they are only kept in the list.
struct StepContext {
  const trsetupdata::SetupData& setup;
  const pseudoconsts::PseudoConsts& consts;
  const timemodule::Clock& clock;
  trsimio::SimFile* sim = nullptr;
};

// ---- Construction ------------------------------------------------------------
// numRows: layer slots of the list (its rows in the stores, sediment row
// included); crestHeight above zeroHtElev [m]; timeStep [s].
void NewLayerLists(BuildContext& ctx, LayerList& thisLL, int basinNum, int numRows, float zeroHtElev,
                   float crestHeight, int timeStep);
// Entrainment coefficient and inflow Richardson number of stream streamNum.
void CalcEntrainCoeffAndRi(LayerList& thisLL, int streamNum);
// Geometry, pressures and densities of the initial layers, from their heights.
void CalcAndSetDerivedValues(LayerList& thisLL);

// ---- Geometry and whole-list sums ----------------------------------------------
// Cumulative volume, height, area and thickness of layers begin..end from
// their volumes (end defaults to the surface layer).
void UpdateMorphAttribs(LayerList& thisLL, int beginLayerNum, const std::optional<int>& endLayerNum = std::nullopt);
// Centre-of-mass height [m] of mean layer k.
inline float LayerCofMassHt(const LayerList& thisLL, int k) {
  const auto& layers = thisLL.Layer;
  if (k <= BOTTOM_LAYER_NUM) return 0.75f * layerclass::LAYERHEIGHT(layers[BOTTOM_LAYER_NUM]);
  return morphclass::CofMassHt(thisLL.Morph, layerclass::LAYERHEIGHT(layers[static_cast<std::size_t>(k) - 1]),
                               layerclass::LAYERHEIGHT(layers[static_cast<std::size_t>(k)]));
}
float CurrentLayerListVolume(const LayerList& thisLL);    // m3
float CurrentLayerListMass(const LayerList& thisLL);      // kg
float CurrentLayerListH2OMass(const LayerList& thisLL);   // kg
float CurrentLayerListSaltMass(const LayerList& thisLL);  // kg
float CurrentLayerListSurfHeight(const LayerList& thisLL);  // m

// The highest slot written since the last call (see TopSlotSinceGather);
// from now on the highest slot of the current layers.
inline int TakeTopSlotWritten(LayerList& thisLL) {
  const int top = thisLL.TopSlotSinceGather;
  thisLL.TopSlotSinceGather = std::max({thisLL.NumWetLayers, thisLL.NumWetBBLs, thisLL.NumWetInternals});
  return top;
}

// ---- Editing the layer list ----------------------------------------------------
int LayerNumber(const LayerList& thisLL, float height);
void CREATENEWLAYER(LayerList& thisLL, int layerNum);
void CREATENEWBBL(LayerList& thisLL, int layerNum);
void CREATENEWINTERNAL(LayerList& thisLL, int layerNum);
// anyCount allows the last layer to go.
void DeleteMeanLayer(LayerList& thisLL, int layerNum, bool anyCount = false);
void DeleteAncilliaryLayer(std::vector<layerclass::Layer>& layers, int& numOfWetLayers, int layerNum,
                           bool anyCount = false);
void MOVEMEANLAYERS(LayerList& thisLL, int startLayerNum, bool moveUp);
void MOVEANCILLIARYLAYERS(std::vector<layerclass::Layer>& layers, int numOfWetLayers, int startLayerNum,
                          bool moveUp);
// Copies the bottom stresses into the lake's section (position p at p - 1),
// in the order of the water-quality rows: each layer's stress at its cell,
// with the bottom boundary layer at both its partners' cells.
void GETLL_BOTTOMSTRESSMAGNITUDES(const LayerList& thisLL, std::span<float> stressV);
// When the condition is false: reports it with layer layerNum and its
// neighbours to the run log (the run goes on). The test is inline; the
// report is not.
void ReportLayerAssertion(const LayerList& thisLL, std::string_view conditionText, std::string_view message,
                          int layerNum, int rawAttribNum);
inline void LayerAssert(const LayerList& thisLL, bool condition, std::string_view conditionText,
                        std::string_view message, int layerNum, int rawAttribNum) {
  if (!condition) ReportLayerAssertion(thisLL, conditionText, message, layerNum, rawAttribNum);
}

// ---- Thickness limits ------------------------------------------------------------
// Combines layers, scanning down from the surface, until no layer is denser
// than the one below it.
void StabiliseLayers(LayerList& thisLL);
// From startLayerNum up: deletes empty layers, halves layers thicker than
// MaxLayerThickness and merges those thinner than MinLayerThickness.
void EnforceLayerLimits(LayerList& thisLL, int startLayerNum);
// Splits the layer holding splitHt at that height, or without it layer
// layerNum into two halves of equal volume; the lower part keeps the slot.
void Split(LayerList& thisLL, int layerNum, const std::optional<float>& splitHt = std::nullopt);
// Shares the water of a partner layer (bottom-boundary-layer or internal)
// of a split band between its two halves: lowerLayer holds it and
// upperLayer is its copy; lowerMassFraction of the mass stays below, and
// each share takes the centre of mass and pressure of its mean half.
void SetSplitAttributes(const LayerList& thisLL, layerclass::Layer& upperLayer, layerclass::Layer& lowerLayer,
                        const layerclass::Layer& meanUpperLayer, const layerclass::Layer& meanLowerLayer,
                        float lowerMassFraction);
// Combines layer layerNum with its bottom, top or smaller neighbour;
// newLayerNum receives the slot of the combined layer.
void Merge(LayerList& thisLL, int layerNum, int& newLayerNum);
// Gauge pressure [Pa] at the top and at the centre of mass of layer n.
inline float PressureAbove(const LayerList& thisLL, int n) {
  if (n >= thisLL.NumWetLayers) return 0.0f;
  const layerclass::Layer& above = thisLL.Layer[static_cast<std::size_t>(n) + 1];
  // The pressure at the centre of mass of the layer above plus the weight of
  // that layer's part below its centre of mass.
  return layerclass::LAYERPRESSURE(above) +
         layerclass::LAYERDENSITY(above) * kGravity *
             (layerclass::LAYERCOFMHT(above) - layerclass::LAYERHEIGHT(thisLL.Layer[static_cast<std::size_t>(n)]));
}
inline float PressureAtCofM(const LayerList& thisLL, int n) {
  const layerclass::Layer& l = thisLL.Layer[static_cast<std::size_t>(n)];
  return PressureAbove(thisLL, n) +
         layerclass::LAYERDENSITY(l) * kGravity * (layerclass::LAYERHEIGHT(l) - layerclass::LAYERCOFMHT(l));
}
// Heights and densities of the surface layer and of the top of the
// hypolimnion; FullyMixed.
void StoreEpilimnAndHypolimnInfo(LayerList& thisLL);

// ---- Time step and surface mixing --------------------------------------------
// One time step: stabilise, limit, regrid, heat, mix, and the bottom stresses
// and lake-number averages.
void DOLAYERLISTHEATANDMIX(const StepContext& ctx, LayerList& thisLL, float albedo, const trtypes::MetVals& met);
void CalcAndSetLayerSpeeds(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL, float U, float dragCoeff);
void ZeroiseAllLayerSpeeds(LayerList& thisLL);
// Splits the upper layers at regular depths down to the light absorption
// length.
void RegridSurfLayers(LayerList& thisLL);
// Surface mixing by wind stirring, convection and shear.
void MIXERV2(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL, float dragCoeff, float U);
float EnergyFromWindStirring(const pseudoconsts::PseudoConsts& consts, const LayerList& thisLL, float dragCoeff,
                             float U);                                                 // J
float EnergyFromConvection(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL);  // J
float KE_WaterColumn(const LayerList& thisLL);                                         // J
// Energy [J] to mix layer k into layer k - 1; centroidHt receives the height
// of their combined centre of volume.
float CalcRequiredEnergyToMixV2(LayerList& thisLL, int k, float& centroidHt);
float CalcShearEnergy(const pseudoconsts::PseudoConsts& consts, const LayerList& thisLL, int k);  // J
// Merges mean layer u into layer u - 1 (centre of mass at centroidHt when
// given and plausible).
void CombineTwoLayers(LayerList& thisLL, int upperLayerNum, const std::optional<float>& centroidHt = std::nullopt);
void CombineTwoBBLs(LayerList& thisLL, int upperLayerNum);
void CombineTwoInternals(LayerList& thisLL, int upperLayerNum);
// Centre-of-mass heights and pressures of the layers from the surface down
// to layer k.
void UpdateCofMassHtsAndPressures(LayerList& thisLL, int k);

// ---- Surface heat and mass fluxes ----------------------------------------------
// One step of surface exchange. SW and LW (types 1 and 2) are energies of the
// step [J m-2], LW of type 3 a cloud cover; Rain is a depth per step [m].
// dragCoeff receives the step's drag coefficient.
void Heater(const StepContext& ctx, LayerList& thisLL, float albedo, float SW, float LW, float Tair, float Pvap,
            float Rain, float Uwind, float& dragCoeff);
// Height of the wind-speed sensor above the water surface [m].
float CurrentLLWindSpSnsrHt(const LayerList& thisLL);
float TauWind(float U, float dragCoeff, float airDensity);           // N m-2
float USTARWATER(const LayerList& thisLL, float U, float dragCoeff);  // m s-1
float Kelvins(float celsiusTemp);
float SatnVapourPressure(float Tsurf);        // hPa
float SpecHumid(float Patmos, float Pvap);    // kg kg-1
float EmissivityAir(float Tair_K);
float QSENSBLHEAT(float CH, float rhoAir, float U, float Tair, float Tsurf);                 // W m-2 into the water
float QLATENTHEAT(float CH, float rhoAir, float U, float Patmos, float Pvap, float Tsurf);  // W m-2 into the water
// Net long-wave gain of the surface [W m-2] for the long-wave input type.
float Qlongwave(int longWaveType, float emissivityH2O, int timeStep_s, float Tsurf_K, float Tair_K, float LW);
// Stability-corrected drag and transfer coefficients at height z for the
// Monin-Obukhov length L and the neutral coefficients.
void CALCTRANSFERCOEFFS(float z, float L, float CDN, float CHN, float& CD, float& CH);
// Bulk sensible and latent heat fluxes [W m-2] and the drag coefficient,
// with the stability iteration unless the atmosphere is taken as neutral.
void CalcHeatFluxesAndDragCoeff(const StepContext& ctx, LayerList& thisLL, float Tair, float Tsurf, float Pvap,
                                float Patmos, float U, float z, float& dragCoeff, float& sensHeatFlux,
                                float& latentHeatFlux);

// ---- Bottom stresses and lake-number averages ------------------------------------
void CalcBottomStressMagnitudes(LayerList& thisLL);
void UpdateParamAvsForLakeNumber(const StepContext& ctx, LayerList& thisLL, float U, float dragCoeff);

// ---- Bottom boundary layer ---------------------------------------------------------
// With bottom-boundary-layer mixing each mean layer is the union of two
// partners of the same number: the boundary-layer water against the
// sloping bottom of its height band, and the interior water of the band.
//
// Rebuilds each mean layer of the hypolimnion from its partners (above it,
// or where the mean layer has gained water, the band becomes all interior)
// and gives the partners the mean layers' geometry, speed and pressure.
// `source` says which side holds the current water-quality amounts: the
// partners (after the boundary-layer exchanges, and by default), or the mean
// layers (after the step's heating and mixing and the day's flows, which
// act on the mean layers), whose amounts the partners then take over.
// MeanLayerToPartners is MeanLayer for a step whose water-quality step
// follows: the partners take over the amounts as with MeanLayer, but the
// mean layers' water-quality values are not rebuilt, as nothing reads them
// before UpdateWQLayerAttributes rebuilds them from the partners the model
// has worked on.
enum class WQSource { Partners, MeanLayer, MeanLayerToPartners };
void UpdateLayerAttributes(LayerList& thisLL, WQSource source = WQSource::Partners);
// Once a day: the boundary layer's thickness from the day's bottom stress
// against the stratification, its water volume in each band, and the
// mixing of its water over its thickness; then the mean layers are rebuilt.
void UpdateBBLAndInternalAttributes(LayerList& thisLL);
// Water-quality values of each mean layer from its partners.
void UpdateWQLayerAttributes(LayerList& thisLL);

// ---- Reports --------------------------------------------------------------------
void OutputLayerList(const LayerList& thisLL);
void OutputGroupOfLayers(const LayerList& thisLL, int layerNum);
// The profile of the wet mean layers into the results, at dateTime (ordinal
// date with the time of day as its fraction).
void OutputLayerListDataProfiles(troutput::Output& out, trsimio::SimFile& sim, const LayerList& thisLL,
                                 double dateTime);
// The day's evaporated height into the results; the day's sum restarts.
void OutputLayerListDailyEvap(trsimio::SimFile& sim, LayerList& thisLL);

}  // namespace layerlistclass
