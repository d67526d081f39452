// Construction of a basin's layer list from its set-up, and the derived
// attributes of the initial layers.
//
// The layer slots are bound to the rows of the data stores, which already
// hold the initial profile (height of each layer's top, temperature,
// salinity). From those heights the morphometry gives each layer's
// thickness, area and volume; the hydrostatic pressure at each centre of
// mass is then built from the surface down, each layer's density taken at
// its own pressure by the UNESCO equation. Streams get their entrainment
// coefficient and inflow Richardson number; the work layers and vectors of
// the per-step physics are created here once, so the time step allocates
// nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/setup/wqdatastruct.hpp"

namespace layerlistclass {

using namespace layerclass;

namespace {

constexpr float kDegToRad = 0.017453289f;            // 3.141592 / 180
// The product is about 1.772, so an entrainment coefficient of 0.1 gives a beta of about 0.177.
// The single-phase and two-phase betas both use it.
constexpr float kPlumeBetaFactor = 0.6f * 6.283184f * 0.1f * 4.7f;
// At this angle 86400 / sine is 7 * 86400 = 604800 s, the same as the seven-day cap below. The two
// constants belong together: a change to one without the other moves the latitude at which the
// limit stops growing.
constexpr float kMinEffectiveAbsLat_rad = 0.1433476f;  // sine 1/7
constexpr int kMaxAllowedShearProdTime_s = 604800;     // seven days
// Largest relative gap allowed between the entrainment coefficient from the quadratic and the
// value got by putting the resulting Richardson number back into its own equation.
constexpr double kMaxAllowedRelErr = 0.0001;

std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

// The layer takes its water-quality shape from thisLL.wqShape, so that field must be settled
// before the first call. The name serves the run log alone.
void CreateWorkLayer(LayerList& thisLL, layerclass::Layer& layer, const char* name) {
  CreateLayerObj(layer, thisLL.wqShape);
  zlt::RunLog() << "    Created thisLL%" << name << ".\n";
}

// Copies the sediment slot and the whole allocated range, not just the wet layers, so the slots
// above the surface match as well. Internal must already have been resized and bound, which
// happens only when doBBL is set; hence both calls stand behind that flag.
void CopyMeanIntoInternal(LayerList& thisLL) {
  for (int i = SEDMNT_LAYER_NUM; i <= thisLL.MaxNumWetLayers; ++i) {
    CopyLayerObj(thisLL.Layer[static_cast<std::size_t>(i)], thisLL.Internal[static_cast<std::size_t>(i)]);
  }
}

}  // namespace

// Builds one basin's list in an order that matters: morphometry first, then the water-quality
// switch and shape, the streams, the slots bound to the stores, the derived values, and last the
// adjustment of the profile and the starting masses. Set-up values that fail a check end the run
// through a StopReport, so there is no error return for the caller to test.
void NewLayerLists(BuildContext& ctx, LayerList& thisLL, int basinNum, int numRows, float zeroHtElev,
                   float crestHeight, int timeStep) {
  auto& log = zlt::RunLog();
  auto& setup = ctx.setup;
  log << " NewLayerLists:  ENTRY POINT----------\n\n";

  // One row of the stores goes to the sediment layer, and the rest can hold water: 101 rows give
  // 100 wet layers. The per-slot vectors below are sized MaxNumWetLayers + 1, which comes back to
  // numRows.
  thisLL.MaxNumWetLayers = numRows - 1;
  const int numProfPts = trsetupdata::NumOfInitProfilePoints(setup, basinNum);
  // The profile takes one wet layer per point, so more points than wet layers would run past the
  // slots. Equal numbers are accepted.
  if (thisLL.MaxNumWetLayers < numProfPts) {
    zlt::StopReport report;
    report << "    basinNum = " << ffmt::I0(basinNum)
           << "   thisLL%MaxNumWetLayers = " << ffmt::I0(thisLL.MaxNumWetLayers)
           << "   NumOfInitProfilePoints = " << ffmt::I0(numProfPts) << '\n'
           << " ***!  For this basin the maximum number of wet layers allocated is less than the number of\n"
           << "    initial profile values input. You must reduce the minimum layer thickness or number of\n"
           << "    initial profile points to allow setting of the initial conditions.\n";
    report.Stop("NewLayerLists:  not enough layers for initial profile");
  }

  // Must precede the two maximum-storage queries below and CalcAndSetDerivedValues, which read
  // areas and volumes from this object.
  morphclass::NewMorph(thisLL.Morph, setup, basinNum, zeroHtElev, crestHeight, ctx.morphOut);

  // Starts with one wet layer for each profile point. The slots above this number are bound to the
  // stores too, but get no derived values.
  thisLL.NumWetLayers = numProfPts;
  thisLL.MaxLayerThickness = trsetupdata::MAXLAYERTHICKNESS(setup, basinNum);
  thisLL.MinLayerThickness = trsetupdata::MinLayerThickness(setup, basinNum);
  thisLL.CrestHeight = crestHeight;
  thisLL.MaxStorageSurfArea = morphclass::MaxStorageSurfArea(thisLL.Morph);
  thisLL.MaxStorageVolume = morphclass::MaxStorageVolume(thisLL.Morph);

  thisLL.timeStep_s = timeStep;
  // Three conditions must hold together: the set-up asks for water quality, and both the store and
  // the model are present. A null pointer therefore switches the calculation off without stopping
  // the run, and code behind doWQ may dereference ctx.wq and ctx.wqModel.
  thisLL.doWQ = trsetupdata::DoWQcalcns(setup) && ctx.wq != nullptr && ctx.wqModel != nullptr;
  thisLL.doBBL = pseudoconsts::DOBBLMIXING(ctx.consts);
  if (thisLL.doWQ) {
    thisLL.wqShape = ScratchWQShape(*ctx.wqModel);
    thisLL.volConc = VolConcCols(ctx.wq->WQ_VolConcIndicesV, ctx.wq->WQ_VolConcRunsV);
  }
  // With water quality off, both water-quality pointers are passed as null even if the context
  // holds them, so the layers are bound in agreement with doWQ.
  const LayerStores stores{ctx.phys, thisLL.doWQ ? ctx.wq : nullptr, thisLL.doWQ ? ctx.wqModel : nullptr};
  physdatastruct::FlagNewLLforPhysData(ctx.phys);
  if (thisLL.doWQ) wqdatastruct::FlagNewLLforWQData(*ctx.wq);

  // Streams.
  const int numStreams = std::max(trsetupdata::NumOfStreams(setup, basinNum), 0);
  log << "    numStreams = " << ffmt::I0(numStreams) << '\n';
  // A negative stream count has been raised to zero above, so this conversion cannot wrap to a
  // huge size. With no streams the vectors are empty and the loop does not run.
  const auto n = static_cast<std::size_t>(numStreams);
  thisLL.InflowHt.assign(n, 0.0f);
  thisLL.StreamHalfAngle.assign(n, 0.0f);
  thisLL.StreamBedSlope.assign(n, 0.0f);
  thisLL.StreamBedDragCoeff.assign(n, 0.0f);
  thisLL.StreamName.assign(n, std::string(20, ' '));
  thisLL.EntrainCoeff.assign(n, 0.0f);
  thisLL.Rin.assign(n, 0.0f);
  // Stream numbers count from 1 while the vectors count from 0, so stream 1 is held at index 0.
  for (int s = 1; s <= numStreams; ++s) {
    const auto k = static_cast<std::size_t>(s) - 1;
    trsetupdata::GETSTREAMPARAMS(setup, basinNum, s, thisLL.InflowHt[k], thisLL.StreamHalfAngle[k],
                                 thisLL.StreamBedSlope[k], thisLL.StreamBedDragCoeff[k], thisLL.StreamName[k]);
    // The set-up gives both angles in degrees. They are turned into radians in place before
    // CalcEntrainCoeffAndRi, which passes them straight to sine and tangent; a half angle of 60
    // degrees becomes 1.0472.
    thisLL.StreamHalfAngle[k] *= kDegToRad;
    thisLL.StreamBedSlope[k] *= kDegToRad;
    CalcEntrainCoeffAndRi(thisLL, s);
  }

  // Mean layers, bound to this list's rows of the stores.
  const auto numSlots = static_cast<std::size_t>(thisLL.MaxNumWetLayers) + 1;
  thisLL.Layer.resize(numSlots);
  thisLL.morphSlot_V.assign(numSlots, morphclass::LookupMemo::HtArea{});
  thisLL.cofMSlot_V.assign(numSlots, morphclass::LookupMemo::CofM{});
  thisLL.densityMemo.Allocate();
  // Binds the full range of slots, dry ones included, so a change in the number of wet layers
  // needs no new binding.
  for (int i = SEDMNT_LAYER_NUM; i <= thisLL.MaxNumWetLayers; ++i) {
    NewLayer(stores, thisLL.Layer[static_cast<std::size_t>(i)], i);
  }
  log << " Mean Layer List: data structure is now built.\n"
      << "    SEDMNT_LAYER_NUM = " << ffmt::I0(SEDMNT_LAYER_NUM)
      << "   thisLL%MaxNumWetLayers = " << ffmt::I0(thisLL.MaxNumWetLayers) << '\n';

  if (thisLL.doBBL) {
    thisLL.BBL.resize(numSlots);
    thisLL.Internal.resize(numSlots);
    thisLL.NumWetBBLs = thisLL.NumWetLayers;
    thisLL.NumWetInternals = thisLL.NumWetLayers;
    for (int i = SEDMNT_LAYER_NUM; i <= thisLL.MaxNumWetLayers; ++i) {
      NewInternal(stores, thisLL.Internal[static_cast<std::size_t>(i)], i);
      NewBBL(stores, thisLL.BBL[static_cast<std::size_t>(i)], i);
    }
    log << " BBL and Internal Layer Lists: data structures are  now built.\n"
        << "    thisLL%NumWetBBLs = " << ffmt::I0(thisLL.NumWetBBLs)
        << "   thisLL%NumWetInternals = " << ffmt::I0(thisLL.NumWetInternals) << '\n';
  }

  // Needs the bound slots and the finished morphometry. It also has to run before the first copy
  // into Internal, or that list would receive layers without thickness, volume, pressure or
  // density.
  CalcAndSetDerivedValues(thisLL);

  if (thisLL.doBBL) {
    log << " Initialise Internal LL layer values by copying values from\n"
        << "    corresponding Mean LL layers.\n";
    CopyMeanIntoInternal(thisLL);
  }

  CreateWorkLayer(thisLL, thisLL.AliquotLower, "AliquotLower");
  CreateWorkLayer(thisLL, thisLL.AliquotUpper, "AliquotUpper");
  CreateWorkLayer(thisLL, thisLL.Aliquot, "Aliquot");

  // The initial profile made stable and brought within the thickness limits.
  StabiliseLayers(thisLL);
  EnforceLayerLimits(thisLL, BOTTOM_LAYER_NUM);
  EnforceLayerLimits(thisLL, BOTTOM_LAYER_NUM);

  if (thisLL.doBBL) {
    log << "    Re-initialise Internal layer list.\n";
    // Stabilising and enforcing the limits work on the mean list after the first copy was taken,
    // so the copy is repeated to carry the adjusted layers across.
    CopyMeanIntoInternal(thisLL);
  }

  // The reference masses are taken after the profile has been adjusted, so they describe the list
  // the first time step starts from.
  thisLL.InitH2OMass = CurrentLayerListH2OMass(thisLL);
  thisLL.InitSaltMass = CurrentLayerListSaltMass(thisLL);
  log << "    initial layer list H2O Mass  = " << Sci13(thisLL.InitH2OMass) << "  [kg]\n"
      << "    initial layer list salt Mass = " << Sci13(thisLL.InitSaltMass) << "  [kg]\n"
      << "    CurrentLayerListMass = " << Sci13(CurrentLayerListMass(thisLL))
      << "   (should = sum of H2O and salt masses)\n";
  // The previous-step masses start equal to the initial ones, so the first comparison between
  // steps begins from the same water and salt.
  thisLL.PrevH2OMass = thisLL.InitH2OMass;
  thisLL.PrevSaltMass = thisLL.InitSaltMass;

  thisLL.layerCumulHeatV.assign(numSlots, 0.0f);
  thisLL.convRho_V.assign(numSlots, 0.0f);
  thisLL.convHt_V.assign(numSlots, 0.0f);
  thisLL.keBelow_V.assign(numSlots, 0.0f);
  thisLL.keKept_V.assign(numSlots, 0);

  // Plume parcel and plume entrainment factors.
  auto createPlumeParcel = [&thisLL](const char* line) {
    // Subsurface inflows, diffusers and impellers share a single parcel. The first of them that
    // the set-up calls for creates it and clears the flag; later calls return here without
    // allocating or logging.
    if (!thisLL.plumeParcelNeeded) return;
    CreateLayerObj(thisLL.PlumeParcel, thisLL.wqShape);
    thisLL.plumeParcelNeeded = false;
    zlt::RunLog() << line << '\n';
  };
  if (!trsetupdata::ALLINFLOWSARESURFINFLOWS(setup, 1)) {
    createPlumeParcel("    Created thisLL%PlumeParcel for potential subsurface single-phase inflow plume.");
    log << "    1-phase plume entrainment coefficient = " << Sci13(ctx.consts.BuoyantPlumeEntrainCoeff) << '\n';
    thisLL.BetaSinglePhase = ctx.consts.BuoyantPlumeEntrainCoeff * kPlumeBetaFactor;
    log << "    thisLL%BetaSinglePhase = " << Sci13(thisLL.BetaSinglePhase) << '\n';
    // Zero is refused as well as a negative value.
    if (thisLL.BetaSinglePhase <= 0.0f) {
      zlt::StopReport report;
      report << " ***!  BetaSinglePhase = " << Sci13(thisLL.BetaSinglePhase) << "   Must be a positive quantity.\n";
      report.Stop("NewLayerLists:  beta (for single-phase plume) must be strictly positive.");
    }
  }
  if (trsetupdata::DoDiffusers(setup, 1)) {
    createPlumeParcel("    Created thisLL%PlumeParcel for a plume.");
    log << "    2-phase plume entrainment coefficient = " << Sci13(ctx.consts.BubPlumeEntrainCoeff) << '\n';
    thisLL.BetaTwoPhase = ctx.consts.BubPlumeEntrainCoeff * kPlumeBetaFactor;
    log << "    thisLL%BetaTwoPhase = " << Sci13(thisLL.BetaTwoPhase) << '\n';
    if (thisLL.BetaTwoPhase <= 0.0f) {
      zlt::StopReport report;
      report << " ***!  BetaTwoPhase = " << Sci13(thisLL.BetaTwoPhase) << "   Must be a positive quantity.\n";
      report.Stop("NewLayerLists:  beta (for two-phase plume) must be strictly  positive.");
    }
    // The device routines turn parcel volumes into flows by dividing by this step, and multiply
    // entrainment rates by it to get volumes. It is set here for diffusers and below for
    // impellers, so a basin with either device has it.
    thisLL.DestratTimeStep = timeStep;
    log << "    For diffusers:  thisLL%DestratTimeStep = " << ffmt::I0(thisLL.DestratTimeStep) << '\n';
  }
  if (trsetupdata::DoImpellers(setup, 1)) {
    createPlumeParcel("    Created thisLL%PlumeParcel for a plume.");
    thisLL.DestratTimeStep = timeStep;
    log << "    For impellers:  thisLL%DestratTimeStep = " << ffmt::I0(thisLL.DestratTimeStep) << '\n';
  }

  // Heat and stress vectors, indexed by layer number.
  thisLL.LayerHeat_V.assign(numSlots, 0.0f);
  if (thisLL.doBBL) {
    thisLL.BBLHeat_V.assign(numSlots, 0.0f);
    thisLL.InternalHeat_V.assign(numSlots, 0.0f);
  }
  // One element longer than the per-slot vectors, because numSlots equals numRows. It is needed
  // when either water quality or the BBL calculation is on.
  if (thisLL.doWQ || thisLL.doBBL) thisLL.BottomStressMags_V.assign(static_cast<std::size_t>(numRows) + 1, 0.0f);

  thisLL.BBLdissCoeff = pseudoconsts::BBLdissCoeff(ctx.consts);
  // Unlike the plume betas, zero is accepted here.
  if (thisLL.BBLdissCoeff < 0.0f) {
    zlt::StopReport report;
    report << " ***!  BBLdissCoeff = " << Sci13(thisLL.BBLdissCoeff) << "   Must be a  non-negative quantity.\n";
    report.Stop("NewLayerLists:  given benthic boundary layer thickness must be non-negative.");
  }

  // Latitude and the time limit of shear production (one inertial period,
  // taken no lower than 1/7 in its sine, at most seven days).
  const float latDeg = trsetupdata::LAKELATITUDE_DEG(setup);
  if (std::fabs(latDeg) > 90.0f) {
    zlt::StopReport report;
    report << "    latitudeDegrees = " << ffmt::F(latDeg, 7, 2) << "   Invalid value. Must be in the range\n"
           << " ***!  Must have:  -90 <= latitudeDegrees <= 90\n";
    report.Stop("NewLayerLists:  lake latitude is out of range");
  }
  const float latRad = trsetupdata::LAKELATITUDE_RAD(setup);
  log << "    latitudeDegrees = " << ffmt::F(latDeg, 7, 2) << "   latitudeRadians = " << ffmt::F(latRad, 7, 2) << '\n';
  // The absolute value treats both hemispheres alike, and the floor keeps the division below away
  // from zero at the equator. Latitude 5 degrees (0.0873 rad) is raised to 0.1433 and gives about
  // 604800 s; latitude 45 degrees is left as it is and gives about 122188 s.
  const float effectiveAbsLat = std::max(std::fabs(latRad), kMinEffectiveAbsLat_rad);
  log << "    effectiveAbsLat = " << ffmt::F(effectiveAbsLat, 7, 2) << "  [rad]\n";
  const int tCoriolis = static_cast<int>(86400.0f / std::sin(effectiveAbsLat));
  log << "    MAX_ALLOWED_SHEAR_PROD_TIME = " << ffmt::I0(kMaxAllowedShearProdTime_s) << "  [s]      Tcoriolis = "
      << ffmt::I0(tCoriolis) << "  [s]\n"
      << "    MaxShearProdTime = " << Sci13(std::min(tCoriolis, kMaxAllowedShearProdTime_s)) << "  [s]\n";

  const float elev = trsetupdata::LAKEELEVABOVESEALEVEL(setup);
  log << "    elevAboveSeaLevel = " << Sci13(elev) << "  [m]\n";
  thisLL.AtmosPressure = trutilities::ATMOSPHERICPRESSURE(elev);
  log << "    thisLL%AtmosPressure = " << Sci13(thisLL.AtmosPressure) << "  [hPa]\n";

  std::int8_t sensorType = 0;
  trsetupdata::WINDSPEEDSENSORINFO(setup, 1, sensorType, thisLL.WindSpeedSensorHt);
  thisLL.WindSpeedSensorHtType = sensorType;
  log << "    thisLL%WindSpeedSensorHtType = " << ffmt::I0(thisLL.WindSpeedSensorHtType)
      << "   thisLL%WindSpeedSensorHt = " << Sci13(thisLL.WindSpeedSensorHt) << "  [m]\n";
  constexpr int kFixedHtSensor = 2;
  // The water can stand as high as the crest, so a sensor at a fixed height has to be above it;
  // one exactly level with the crest is refused. Other sensor types are not compared with the
  // crest.
  if (thisLL.WindSpeedSensorHtType == kFixedHtSensor && thisLL.WindSpeedSensorHt <= thisLL.CrestHeight) {
    zlt::StopReport report;
    report << " ***!  Fixed-height wind speed sensor must have a height greater than crest height.\n"
           << "    thisLL%CrestHeight = " << Sci13(thisLL.CrestHeight)
           << "   thisLL%WindSpeedSensorHt = " << Sci13(thisLL.WindSpeedSensorHt) << '\n';
    report.Stop("NewLayerLists:  fixed-height wind speed sensor <= crest height");
  }

  const bool neutral = trsetupdata::DoNeutralAtmosCalc(setup);
  log << "    DoNeutralAtmosCalc() = " << (neutral ? 'T' : 'F') << '\n'
      << (neutral ? "    i.e., do calculations assuming a neutral atmosphere\n"
                  : "    i.e., do surface flux calculations assuming a non-neutral atmosphere\n")
      << '\n';

  CreateWorkLayer(thisLL, thisLL.ThisLayer, "ThisLayer");
  CreateWorkLayer(thisLL, thisLL.LowerLayer, "LowerLayer");
  // The loop holds pointers to the list's own vectors, so assign sizes the members themselves and
  // not copies.
  for (auto [vec, name] : {std::pair{&thisLL.Nsq_V, "Nsq_V"}, std::pair{&thisLL.PrevThick_V, "PrevThick_V"},
                           std::pair{&thisLL.PrevHeight_V, "PrevHeight_V"},
                           std::pair{&thisLL.VolIntoAliquot_V, "VolIntoAliquot_V"}}) {
    vec->assign(numSlots, 0.0f);
    log << "    Created thisLL%" << name << ".\n";
  }

  log << " NewLayerLists:  EXIT POINT----------\n\n";
}

// Finds the entrainment coefficient E and inflow Richardson number Rin of one stream, counted from
// 1. Its angles must already be in radians. Two relations tie the unknowns: E = factorC / (Rin +
// 10 factorC), and Rin as a ratio of terms in E, drag and slope. Eliminating Rin leaves the
// quadratic solved below; the first relation is used again at the end as a check.
void CalcEntrainCoeffAndRi(LayerList& thisLL, int streamNum) {
  auto& log = zlt::RunLog();
  const auto k = static_cast<std::size_t>(streamNum) - 1;
  const double sinAlpha = std::sin(static_cast<double>(thisLL.StreamHalfAngle[k]));
  const double tanPhi = std::tan(static_cast<double>(thisLL.StreamBedSlope[k]));
  const double cd = thisLL.StreamBedDragCoeff[k];
  log << " CalcEntrainCoeffAndRi: ----------\n"
      << "                        streamNum = " << ffmt::I0(streamNum) << '\n'
      << " CalcEntrainCoeffAndRi:  sinAlpha = " << ffmt::F(sinAlpha, 9, 5) << "   tanPhi = " << Sci13(tanPhi) << '\n'
      << "    Cd = " << ffmt::F(cd, 9, 5) << '\n';

  // E solves a E^2 + b E + c = 0 with factorC = Ck Cd^1.5 + Cs.
  constexpr double Ck = 2.2;
  constexpr double Cs = 0.0001;
  // With Cd = 0.01, sinAlpha = 0.5 and tanPhi = 0.01, factorC is 2.2 * 0.001 + 0.0001 = 0.0023.
  // Then a = 3.9387, b = 0.10728 and c = -0.000115.
  const double factorC = Ck * std::pow(cd, 1.5) + Cs;
  const double a = 4.0 - (80.0 / 3.0) * factorC;
  const double b = 5.0 * cd / sinAlpha + factorC * (50.0 * tanPhi + 8.0 / 3.0);
  const double c = -5.0 * tanPhi * factorC;
  bool badCoeffs = false;
  // The coefficients are tested one after another and the stop comes afterwards, so the log shows
  // each that fails. This one fails once factorC reaches 0.15, which is a drag coefficient of
  // about 0.167.
  if (a <= 0.0) {
    log << "    Error:  a = " << Sci13(a) << "   Must have a > 0.\n";
    badCoeffs = true;
  }
  if (b <= 0.0) {
    log << "    Error:  b = " << Sci13(b) << "   Must have b > 0.\n";
    badCoeffs = true;
  }
  // A level bed has tanPhi = 0 and so c = 0, which ends the run here; a stream needs a positive
  // bed slope.
  if (c >= 0.0) {
    log << "    Error:  c = " << Sci13(c) << "   Must have c < 0.\n";
    badCoeffs = true;
  }
  if (badCoeffs) {
    zlt::StopReport report;
    report << "    ***! Error: Error(s) in determining coefficients of quadratic in E\n"
           << "         Definitions:\n"
           << "           factorC = (Ck * Cd**1.5) + Cs\n"
           << "                 a =  4 - 80/3*factorC\n"
           << "                 b =  5*Cd/sinAlpha + factorC*(50*tanPhi + 8/3)\n"
           << "                 c = -5.*tanPhi*factorC\n";
    report.Stop("CalcEntrainCoeffAndRi:  error(s) determining coeffs. of quadratic in E.");
  }

  // With a > 0 and c < 0 the discriminant exceeds b squared, so the root is real and this is the
  // one positive solution. The example above gives E = 0.001033 and Rin = 2.204.
  const double E = (std::sqrt(b * b - 4.0 * a * c) - b) / (2.0 * a);
  const double Rin = (4.0 * E + 5.0 * cd / sinAlpha) / (5.0 * tanPhi - (8.0 / 3.0) * E);
  // At this E the denominator of Rin is zero, since 8/3 * 15/8 = 5. A smaller E keeps Rin positive
  // and finite. For tanPhi = 0.01 the bound is 0.01875.
  const double maxE = (15.0 / 8.0) * tanPhi;
  if (E <= 0.0 || E >= maxE) {
    zlt::StopReport report;
    report << " CalcEntrainCoeffAndRi:  E out of bounds   E = " << Sci13(E) << '\n';
    if (E >= maxE) report << "    E >= 15/8 tan(phi)  (= " << Sci13(maxE) << ")\n";
    report.Stop("CalcEntrainCoeffAndRi:  bad E value calculated");
  }
  if (Rin <= 0.0) {
    zlt::StopReport report;
    report << " CalcEntrainCoeffAndRi:  Ri <= 0   Rin = " << Sci13(Rin) << '\n';
    report.Stop("CalcEntrainCoeffAndRi:  bad Rin value calculated");
  }
  log << "    Stream entrainment coefficient and Richardson number:\n"
      << "    streamNum = " << ffmt::I(streamNum, 3) << "    E = " << Sci13(E) << "   Rin = " << Sci13(Rin) << '\n';
  thisLL.EntrainCoeff[k] = static_cast<float>(E);
  thisLL.Rin[k] = static_cast<float>(Rin);

  // In the example this is 0.0023 / (2.204 + 0.023) = 0.001033, the E found from the quadratic. A
  // larger gap than the tolerance means the quadratic and the two relations no longer agree, for
  // instance after an edit to one of them.
  const double Esubst = factorC / (Rin + 10.0 * factorC);
  const double relErr = std::fabs((E - Esubst) / E);
  log << "    Substitute calculated Rin back into equation for E as a check:\n"
      << "    Esubst = " << Sci13(Esubst) << "   |(E-Esubst)/E| = " << Sci13(relErr) << '\n';
  if (relErr > kMaxAllowedRelErr) {
    zlt::StopReport report;
    report << "    ***! Error:  MAX_ALLOWED_REL_ERR = " << Sci13(kMaxAllowedRelErr)
           << "   |(E-Esubst)/E| > MAX_ALLOWED_REL_ERR\n";
    report.Stop("CalcEntrainCoeffAndRi: |(E-Esubst)/E| > MAX_ALLOWED_REL_ERR");
  }
  log << '\n';
}

// Fills in the wet layers from their heights, salinities and temperatures in two passes. The
// upward pass needs the layer below finished first; the downward pass needs the geometry of the
// upward one and the weight of the water above.
void CalcAndSetDerivedValues(LayerList& thisLL) {
  const int n = thisLL.NumWetLayers;
  auto layer = [&thisLL](int i) -> layerclass::Layer& { return thisLL.Layer[static_cast<std::size_t>(i)]; };

  // Geometry upward from the heights of the layers' tops.
  for (int i = BOTTOM_LAYER_NUM; i <= n; ++i) {
    // For the bottom layer this is the sediment slot, whose height and cumulative volume serve as
    // the base of the column and must be valid beforehand. Further up, the cumulative volume read
    // here was set on the previous turn, so the loop cannot run downward.
    const layerclass::Layer& below = layer(i - 1);
    layerclass::Layer& l = layer(i);
    float area = 0.0f;
    float cumulVol = 0.0f;
    morphclass::CalcAreaCumulVolFromHt(thisLL.Morph, LAYERHEIGHT(l), area, cumulVol);
    Set(l, kThickness, LAYERHEIGHT(l) - LAYERHEIGHT(below));
    Set(l, kArea, area);
    // The layer's own volume is the difference of two cumulative ones: 5000 at its top and 3000 at
    // the top of the layer below leave 2000.
    Set(l, kVolume, cumulVol - LAYERCUMULVOL(below));
    Set(l, kCumulVol, cumulVol);
    Set(l, kCofMHt, LayerCofMassHt(thisLL, i));
  }

  // Pressures and densities downward from the surface (gauge pressure 0).
  if (n < BOTTOM_LAYER_NUM) return;
  // A list with no wet layer has already returned, so layer(n) below is a real surface layer.
  float pressFromAbove = 0.0f;
  float S = LAYERSALINITY(layer(n));
  float T = LAYERTEMPTURE(layer(n));
  for (int i = n; i >= BOTTOM_LAYER_NUM; --i) {
    layerclass::Layer& l = layer(i);
    // A layer whose top lies below that of its lower neighbour has negative thickness and takes
    // pressure away instead of adding it; this test stops the run once the sum falls below zero.
    trutilities::ASSERT(pressFromAbove >= 0.0f, "pressFromAbove >= 0", "CalcAndSetDerivedValues -- [1]");
    // First estimate with the water above, for the pressure at the centre of mass.
    float density = trutilities::Density(S, T, pressFromAbove);
    Set(l, kDensity, density);
    // Only the water between the layer's top and its centre of mass is added, so with the top at
    // 20 m and the centre at 19.1 m the extra depth is 0.9 m.
    const float press = pressFromAbove + density * kGravity * (LAYERHEIGHT(l) - LAYERCOFMHT(l));
    Set(l, kPressure, press);
    // S and T now change from the water above to this layer's own, and stay so for the next
    // layer's first estimate. Moving these two lines to the top of the loop would alter that
    // estimate and, through the pressure, the final densities.
    S = LAYERSALINITY(l);
    T = LAYERTEMPTURE(l);
    trutilities::ASSERT(press >= 0.0f, "theLayerPress >= 0", "CalcAndSetDerivedValues -- [2]");
    density = trutilities::Density(S, T, press);
    Set(l, kDensity, density);
    // The excess over 1000 kg/m3, so 998.2 is stored as -1.8. It must follow the final density, as
    // must the mass.
    Set(l, kSigmaT, density - 1000.0f);
    Set(l, kMass, LAYERVOLUME(l) * density);
    // Here the whole thickness counts, with the final density, which gives the pressure at the
    // layer's base and so at the top of the next one down. It is a separate sum from press, which
    // stops at the centre of mass.
    pressFromAbove += density * kGravity * LAYERTHICKNESS(l);
  }
}

}  // namespace layerlistclass
