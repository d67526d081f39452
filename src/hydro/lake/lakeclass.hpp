// The lake: its basins, the settings every day and step of the run needs,
// the vectors exchanged with the water-quality model, and one model day.
//
// A model day reads the day's meteorology (or one record per step with
// sub-daily meteorology), works out daylight and the surface albedo, runs
// the time steps (the step's meteorology, destratification, surface heating
// and mixing, profiles when due), then applies the day's inflows,
// withdrawals and overflow, writes the day's outflows and evaporation and
// advances the date. Daily short wave is spread over the daylight steps
// along a half sine between sunrise and sunset, so the steps' shares add up
// to the day's amount.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "hydro/lake/basinclass.hpp"
#include "hydro/setup/trtypes.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "wq/core/peluna_main.hpp"

namespace lakeclass {

// Layer values handed to the water-quality model, (layer-list slot, row).
struct WQVals {
  peluna_main::XZArray Temps_V;   // [deg C]
  peluna_main::XZArray Sals_V;    // [psu]
  peluna_main::XZArray Thicks_V;  // [m]
  peluna_main::XZArray Areas_V;   // [m2]
  peluna_main::XZArray Vols_V;    // [m3]
  std::vector<float> Winds_V;     // [m s-1], one per layer-list slot
};

// The water-quality operations the lake calls: the model's configuration
// and initialisation over the lake's grid, the re-initialisation on the lake's initial layers (with
// the nominal row depths [m]) and the step (step number, wind-sensor height
// [m], the PAR extinction of every cell out, the bottom stresses and a
// vector of zero stresses in). The lake's tests stand in for the model here.
struct WQCalls {
  wqdatastruct::WQModelStart start;
  std::function<void(peluna::Model&, std::span<const float>)> reinitialise;
  std::function<void(peluna::Model&, int, float, std::span<float>, std::span<const float>, std::span<const float>)>
      step;
};
// The water-quality model's own operations.
WQCalls ModelWQCalls();

struct Lake {
  std::vector<basinclass::Basin> Basins;
  WQCalls wqCalls = ModelWQCalls();

  // Exchange with the water-quality model (made only with water quality).
  WQVals Vals;
  peluna_main::XZArray OldAreas_V;     // [m2], areas of the previous packing
  std::vector<float> BottomStress_V;   // [N m-2], one per water-quality cell
  std::vector<float> ZeroStress_V;     // all 0, one more per slot than cells
  std::vector<float> AbsorpCoeff_V;    // [m-1], returned by the water-quality step

  // Settings of the run, fixed by NewLake.
  bool dailyMetData = true;
  bool subDailyMetData = false;
  bool doWQ = false;
  int timeStep = 0;             // [s]
  int dayStride = -9999;        // days between profiles, unless at every step
  int hemisphereLocn = -9999;   // 1 northern, -1 southern, 0 equator
  int numOfLakeBasins = -9999;
  float windMultFactor = -9999.0f;
  int numOfTimeSteps = 0;
  int numOfProfiles = 0;
  int maxTotNumOfLayers = 0;    // layer rows per layer list

  // Step values read by the water-quality model.
  float Ir_PELUNA = -9999.0f;    // [W m-2]
  float Tair_PELUNA = -9999.0f;  // [deg C]
  float Pvap_PELUNA = -9999.0f;  // [hPa]
  float Rain_PELUNA = 0.0f;      // [mm d-1] the step's rain as a daily rate
  int stepCountWQ = 0;

  // Values of the current day.
  trtypes::MetVals dayMetVals;
  trtypes::MetVals stepMetVals;
  float normalWindSpeed = 0.0f;  // [m s-1]
  float maxWindSpeed = 0.0f;     // [m s-1]
  int fileYrDayNum = 0;          // ordinal date of the last met record read
  int sunRise = 0;               // [s after midnight]
  int sunSet = 0;                // [s after midnight]
  float dayPhotofraction = 0.0f; // daylight fraction of the day
  float a = 0.0f;                // phase factor of the short-wave distribution [s-1]
  float b = 0.0f;                // its phase offset
  float fracDestratOp = 0.0f;    // fraction of the step the destratifiers run
  float albedo = 0.0f;
};

// Builds the lake: settings, data stores, basins and the result part of the
// simulation file. With water quality it also aims the model's step values
// at the lake's, configures and initialises the model, packs the initial
// layers into its cells and re-initialises it on them.
void NewLake(basinclass::RunServices& run, Lake& thisLake);
// The vectors exchanged with the water-quality model, all set to 0.
void EstablishVectorsForWQ(Lake& thisLake, bool doBBLMixing, int vectorLength);
// Gives a boundary-layer partner that holds water without a thickness of
// its own the interior partner's thickness and the area that holds its
// volume at it, so that every layer with water has a cell of some
// thickness; the other cells keep their layers' thicknesses and plan areas.
void CellsHoldTheirLayers(WQVals& v);
// The lake's layer values into the water-quality cells: temperature,
// salinity, thickness, plan area and volume (the cells as deep as their
// layers, holding their volumes) and the step's wind of every slot.
// Returns the first row gathered again: the rows above it are as they were
// at the last packing.
int PackLayersForWQ(basinclass::RunServices& run, Lake& thisLake);
// The water-quality step that ends every time step of a water-quality run:
// the step's meteorology for the model, the packing, the bed areas, the
// bottom stresses and the model's step.
void DOWQOPERATIONS(basinclass::RunServices& run, Lake& thisLake);
// Every basin to the run log.
void OUTPUTLAKE(const Lake& thisLake);

// One model day.
void ADayOnTheLake(basinclass::RunServices& run, Lake& thisLake);

void GetTodaysMetVals(basinclass::RunServices& run, Lake& thisLake, int& date, trtypes::MetVals& dayMetVals,
                      float& normalWindSpeed, float& maxWindSpeed);
// Sunrise and sunset [s after midnight] of day-of-year day; sets the
// daylight fraction and the phase factors of the lake.
void CalcDaylightParams(const trsetupdata::SetupData& setup, Lake& thisLake, int day, int& sunRise, int& sunSet);
float ShortWaveWaterSurfAlbedo(const pseudoconsts::PseudoConsts& consts, const Lake& thisLake, int day);
void ObtainCurrentSubDailyMetVals(basinclass::RunServices& run, Lake& thisLake, int t, float normalWindSpeed,
                                  float maxWindSpeed, const trtypes::MetVals& dayMetVals, trtypes::MetVals& stepMet);
void INPUTSUBDAILYMETDATA(basinclass::RunServices& run, const Lake& thisLake, int& date, trtypes::MetVals& stepMet);
void CALCSUBDAILYMETDATAFROMDAILY(const basinclass::RunServices& run, const Lake& thisLake, int t,
                                  const trtypes::MetVals& dayMetVals, float normalWindSpeed, float maxWindSpeed,
                                  trtypes::MetVals& stepMet);
// Steps wholly in daylight, wholly in the dark (a step holding sunrise or
// sunset is neither); t is the step's start [s after midnight].
bool TIMESTEPISLIGHT(const Lake& thisLake, int t);
bool TIMESTEPISDARK(const Lake& thisLake, int t);
// Whether basin basinNum's destratifiers run in the step starting at t, and
// for what fraction of it.
bool DestratIsOperating(const trsetupdata::SetupData& setup, const Lake& thisLake, int basinNum, int t,
                        float& frac);
bool TIMETOOUTPUTPROFILES(const basinclass::RunServices& run, const Lake& thisLake, int daysDone, int t);

}  // namespace lakeclass
