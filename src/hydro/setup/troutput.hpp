// The lake model's door to the result part of the simulation file: the
// output selections become a list of parameters bound to columns of the
// physical and water-quality stores; profiles, outflows, evaporation, the
// Monin-Obukhov length and sun times are handed to the file's writers,
// salinity converted from mass fraction to psu on the way. Every failed
// write stops.
//
// Profile layout: layer k (1 at the bottom) of the layer list sits in store
// row maxNumOfWetLayers + 1 - k, so a profile of n wet layers fills layer
// positions maxNumOfWetLayers - n + 1 (surface) to maxNumOfWetLayers (bottom).
//
// Outflows: one value per outflow device and day, written into the entry of
// the latest profile record. When profiles are written less than once a day,
// the days between two profiles write into the same entry and only the last
// of them is kept; with profiles at every step only each day's last profile
// entry receives outflow values.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "hydro/lake/layerclass.hpp"
#include "hydro/setup/paraminfomodule.hpp"
#include "hydro/setup/trtypes.hpp"

namespace trsimio {
struct SimFile;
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

inline constexpr int kSalinityEnum = 1;  // "SALINITY"
inline constexpr int kVolumeEnum = 461;  // "VOL", the volume of an outflow

struct OutputParam {
  const paraminfomodule::ParamInfoRecord* record = nullptr;
  trtypes::ColumnView view;
};

// The parameter records point into paramList, so an Output stays where it
// was built.
struct Output {
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  int maxNumOfWetLayers = 0;
  int numOfParamsToOutput = 0;
  bool doWQCalcns = false;
  paraminfomodule::ParamList paramList;
  std::vector<OutputParam> parameter_V;
  trtypes::ColumnView heights;
  std::vector<float> salinityPsu;  // one profile in psu, reused by every write
  bool setUp = false;
};

// Once, while the lake is built and after the stores exist: maps the
// selections to their records and columns and defines the result part of the
// file for maxNumOfWetLayers layer positions, totNumOfProfiles profile
// records and totNumOfTimeSteps time steps.
void SetUpForParamOutputs(Output& out, trsimio::SimFile& sim, physdatastruct::PhysDataStore& phys,
                          wqdatastruct::WQDataStore& wqStore, peluna::Model& wq,
                          std::span<const std::string> wordSymbol_V, int maxNumOfWetLayers, int totNumOfProfiles,
                          int totNumOfTimeSteps, bool doWQCalcns);

// Reports the mapped columns and their current values to the run log.
void OutputMappedColumns(const Output& out);

// The profile of the wet layers 1..numWetLayers at the date and time of day
// (ordinal date YYYYDDD.fff).
void OutputProfiles(Output& out, trsimio::SimFile& sim, double dateTime, int numWetLayers);

// The day's outflow aliquots: one per outlet in file order, then the
// overflow. The date is not used.
void OutputOutflows(const Output& out, trsimio::SimFile& sim, double dateTime,
                    std::span<const layerclass::Layer> aliquots);

void OutputTimeStepEvap(trsimio::SimFile& sim, float evap);  // [m]
void OutputDailyEvap(trsimio::SimFile& sim, float evap);     // [m]
void OutputLmon_ob(trsimio::SimFile& sim, float lmonOb);     // [m]
void OutputSunriseSunsetTimes(trsimio::SimFile& sim, int sunrise, int sunset);  // s past midnight

}  // namespace troutput
