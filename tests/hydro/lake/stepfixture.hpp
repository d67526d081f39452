// Layer lists for the tests of the per-step physics: a lake built through
// the real constructor from a small set-up, and hand-made lists whose layers
// are placed directly (for states the constructor would not leave behind).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/lake/morphclass.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/timemodule.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trtypes.hpp"
#include "hydro/setup/trutilities.hpp"
#include "support/testsupport.hpp"

namespace stepfixture {

using namespace layerlistclass;
using namespace layerclass;

struct Point {
  float height, temperature, salinityPsu;
};

// A basin of 12 m above its zero-height elevation of 100 m.
struct LakeSpec {
  bool verticalWalls = false;  // constant area 1e5 m2; otherwise a bowl widening upward
  std::vector<Point> profile = {{2.0f, 8.0f, 0.2f}, {4.0f, 9.0f, 0.2f}, {6.0f, 11.0f, 0.2f},
                                {8.0f, 14.0f, 0.2f}, {10.0f, 18.0f, 0.2f}};
  float minThickness = 0.5f;
  float maxThickness = 3.0f;
  float absorpCoeff = 0.3f;  // m-1
  int timeStep = 3600;       // s
  bool neutral = true;
  int longWaveType = 2;
  float latitude_deg = -35.0f;
  float bblDissCoeff = 0.0f;    // above 0: bottom-boundary-layer mixing on
  bool destratDevices = false;  // a diffuser and an impeller (the plume parcel and the destratifier step)
};

inline std::vector<morphclass::StagePoint> Stage(bool verticalWalls) {
  std::vector<morphclass::StagePoint> stage;
  for (int i = 0; i <= 12; ++i) {
    const float z = static_cast<float>(i);
    stage.push_back({100.0f + z, verticalWalls ? 1.0e5f : 1.0e4f + 2.0e3f * z * z});
  }
  return stage;
}

inline pseudoconsts::PseudoConsts Consts() {
  pseudoconsts::PseudoConsts pc;
  pc.theAeroDragCoeff_10m = 1.3e-3f;
  pc.MeanAlbedoOfWater = 0.08f;
  pc.EmissivityOfWater = 0.96f;
  pc.CriticalWindSpeed = 3.0f;
  pc.OutputTime = 86400;
  pc.BubPlumeEntrainCoeff = 0.083f;
  pc.BuoyantPlumeEntrainCoeff = 0.083f;
  pc.ShearProdEffic = 0.06f;
  pc.PotEnMixingEffic = 0.20f;
  pc.WindStirringEffic = 0.06f;
  pc.EffectiveSurfAreaCoeff = 1.0e7f;
  pc.BBLDissipationCoeff = 0.0f;
  pc.VerticalMixCoeff = 200.0f;
  pc.initialised = true;
  return pc;
}

inline trsetupdata::SetupData Setup(const LakeSpec& spec) {
  trsetupdata::SetupData s;
  s.lakeInfo.NumOfBasins = 1;
  s.lakeInfo.Latitude_deg = spec.latitude_deg;
  s.lakeInfo.Latitude_rad = spec.latitude_deg * trsetupdata::kDegToRad;
  s.lakeInfo.ElevAboveSeaLevel = 100.0f;
  s.config.StartDate = 2001001;
  s.config.DoWQcalcns = false;
  s.config.AbsorpCoeffsV = {spec.absorpCoeff};
  s.config.MinLayerDeltaZsV = {spec.minThickness};
  s.config.MaxLayerDeltaZsV = {spec.maxThickness};
  s.config.SimTimeStep = spec.timeStep;
  s.config.MetDataTimeStep = 86400;
  s.config.DoNeutralAtmosCalc = spec.neutral;
  trsetupdata::MorphRecord m;
  m.ZeroHtElevation = 100.0f;
  m.CrestElevation = 112.0f;
  for (const auto& p : Stage(spec.verticalWalls)) m.StgPointV.push_back({p.elevation_m, p.area_m2});
  m.NumOfStgPoints = static_cast<int>(m.StgPointV.size());
  m.NumOfStreams = 0;
  m.NumOfOutlets = 0;
  s.morph.push_back(m);
  trsetupdata::InitProfRecord prof;
  for (const auto& p : spec.profile) prof.ProfPointV.push_back({p.height, p.temperature, p.salinityPsu * 0.001f});
  prof.NumOfInitProfilePoints = static_cast<int>(spec.profile.size());
  s.initProf.push_back(prof);
  s.metDataInfo.LongWaveInfoType = spec.longWaveType;
  s.metInstrInfo.WindSpeedSensorHtType = 1;
  s.metInstrInfo.WindSpeedSensorHt = 10.0f;
  auto& devices = s.destratSys.emplace_back();
  if (spec.destratDevices) {
    devices.NumOfDestratDevices = 2;
    devices.Diffusers = {true, 1, {0.5f}, {4}};
    devices.Impellers = {true, 1, {6.0f}, {2.0f}};
  }
  return s;
}

// One run: set-up, parameters, store, clock and the basin's layer list.
struct Lake {
  trsetupdata::SetupData setup;
  pseudoconsts::PseudoConsts consts;
  physdatastruct::PhysDataStore phys;
  timemodule::Clock clock;
  LayerList ll;
  std::ostringstream log;  // the run log of the steps
  testsupport::Outcome build;

  StepContext ctx() const { return StepContext{setup, consts, clock, nullptr}; }
};

inline std::unique_ptr<Lake> BuildLake(const LakeSpec& spec = {}) {
  auto lake = std::make_unique<Lake>();
  lake->setup = Setup(spec);
  lake->consts = Consts();
  lake->consts.BBLDissipationCoeff = spec.bblDissCoeff;
  std::ostringstream quiet;
  zlt::RunLogScope scope(quiet);
  std::ostringstream morphOut;
  const int maxWet = trutilities::MAXNUMOFWETLAYERS(12.0f, spec.minThickness);
  const int rows = maxWet + 7;
  lake->build = testsupport::Capture([&] {
    physdatastruct::InstantiatePhysDataStore(lake->phys, lake->setup, lake->consts, 1, rows);
    BuildContext ctx{lake->setup, lake->consts, lake->phys, nullptr, nullptr, morphOut};
    NewLayerLists(ctx, lake->ll, 1, rows, 100.0f, 12.0f, spec.timeStep);
    timemodule::InitTimeForStartOfSimulation(lake->clock, lake->setup.config.StartDate, spec.timeStep);
    timemodule::INITTIMEFORSTARTOFNEWDAY(lake->clock);
  });
  return lake;
}

// One time step of the lake's list, then the clock; a new day starts when
// the day is full.
inline void Step(Lake& lake, float albedo, const trtypes::MetVals& met) {
  zlt::RunLogScope scope(lake.log);
  DOLAYERLISTHEATANDMIX(lake.ctx(), lake.ll, albedo, met);
  timemodule::INCRTIME(lake.clock);
  if (timemodule::TimeOfDay(lake.clock) >= timemodule::NUM_SECS_PER_DAY) {
    timemodule::INITTIMEFORSTARTOFNEWDAY(lake.clock);
    timemodule::INCRDAY(lake.clock);
  }
}

// ---- Hand-made lists ----------------------------------------------------------

// A list of scratch slots 0..maxWet over the morphometry of `stage` (zero
// height at elevation 100 m, crest 12 m), whose wet layers have their tops at
// `tops` and the given temperatures and salinity; geometry, pressures,
// densities and masses are derived as the constructor derives them. With a
// coupled `wq` shape the slots carry water-quality columns of their own
// (all 0), which the list does not yet mix.
inline LayerList HandList(const std::vector<morphclass::StagePoint>& stage, const std::vector<float>& tops,
                          const std::vector<float>& temps, float salinityPsu = 0.2f, float minThick = 0.5f,
                          float maxThick = 3.0f, int maxWet = 30, float mu = 0.3f, const WQShape& wq = {}) {
  std::ostringstream quiet;
  zlt::RunLogScope scope(quiet);
  LayerList ll;
  std::ostringstream morphOut;
  morphclass::BuildMorph(ll.Morph, minThick, stage, 100.0f, 12.0f, morphOut);
  ll.MaxNumWetLayers = maxWet;
  ll.NumWetLayers = static_cast<int>(tops.size());
  ll.MinLayerThickness = minThick;
  ll.MaxLayerThickness = maxThick;
  ll.timeStep_s = 3600;
  ll.AtmosPressure = trutilities::ATMOSPHERICPRESSURE(100.0f);
  ll.WindSpeedSensorHtType = 1;
  ll.WindSpeedSensorHt = 10.0f;
  ll.Layer.resize(static_cast<std::size_t>(maxWet) + 1);
  for (auto& l : ll.Layer) {
    CreateLayerObj(l, wq);
    *l.AbsorpCoeff = mu;
  }
  *ll.Layer[0].AbsorpCoeff = 0.0f;
  for (std::size_t i = 0; i < tops.size(); ++i) {
    Set(ll.Layer[i + 1], kHeight, tops[i]);
    Set(ll.Layer[i + 1], kTemp, temps[i]);
    Set(ll.Layer[i + 1], kSalinity, salinityPsu * 0.001f);
  }
  CreateLayerObj(ll.ThisLayer, {});
  CreateLayerObj(ll.LowerLayer, {});
  ll.LayerHeat_V.assign(static_cast<std::size_t>(maxWet) + 1, 0.0f);
  CalcAndSetDerivedValues(ll);
  return ll;
}

// ---- Whole-list sums in double precision ------------------------------------

// Layer i of a list.
inline const Layer& At(const LayerList& ll, int i) { return ll.Layer[static_cast<std::size_t>(i)]; }

// Every wet layer's 13 physical attributes.
inline std::vector<std::array<float, kNumPhysAttribs>> Snapshot(const LayerList& ll) {
  std::vector<std::array<float, kNumPhysAttribs>> s;
  for (int i = 1; i <= ll.NumWetLayers; ++i) {
    std::array<float, kNumPhysAttribs> row{};
    std::copy_n(At(ll, i).PhysAttrib, kNumPhysAttribs, row.begin());
    s.push_back(row);
  }
  return s;
}

inline double Sum(const LayerList& ll, double (*f)(const Layer&)) {
  double s = 0.0;
  for (int i = 1; i <= ll.NumWetLayers; ++i) s += f(ll.Layer[static_cast<std::size_t>(i)]);
  return s;
}
inline double Mass(const LayerList& ll) {
  return Sum(ll, [](const Layer& l) { return static_cast<double>(LAYERMASS(l)); });
}
inline double Salt(const LayerList& ll) {
  return Sum(ll, [](const Layer& l) { return static_cast<double>(LAYERMASS(l)) * LAYERSALINITY(l); });
}
// Heat relative to 0 deg C [J].
inline double Heat(const LayerList& ll) {
  return Sum(ll, [](const Layer& l) {
    return static_cast<double>(LAYERMASS(l)) * LAYERTEMPTURE(l) * static_cast<double>(kSpecificHeatH2O);
  });
}
inline double Momentum(const LayerList& ll) {
  return Sum(ll, [](const Layer& l) { return static_cast<double>(LAYERMASS(l)) * LAYERSPEED(l); });
}

}  // namespace stepfixture
