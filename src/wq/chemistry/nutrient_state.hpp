// What the nutrient, carbon and oxygen cycles keep for the whole run, and
// the physics of one step that they read.
//
// The cycles (peluna_oxygen.hpp, peluna_carbon.hpp, peluna_nutrients.hpp)
// keep no state from one step to the next except:
//   - the time-series values of their exchanges: for each, the amount over
//     the step at the time-series cell ("ts") and its volume-weighted domain
//     mean ("its", only with the domain series on); both change on print
//     steps only and start at 0;
//   - the per-cell accumulators of the derived rate outputs (NITRF, DENIT,
//     BACNEX ... BACCUP), which grow every step until the derived-output
//     collection reads and clears them;
//   - work arrays, sized once at initialisation so that a step never
//     allocates.
// Organic pairs are indexed by pool, [kLabile] then [kRefractory]; the
// refractory entries stay 0 without refractory pools.
//
// Step-record convention: a column of WQ3F%a3d first collects rates per day;
// its owner closes it into the new value (start value + dtDays x rate);
// later processes change that value by amounts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "wq/core/peluna_temperature_cache.hpp"

namespace peluna {

// An exchange as the time series report it.
struct TsValue {
  float ts = 0.0f;   // at the time-series cell (or its bottom or surface cell)
  float its = 0.0f;  // volume-weighted domain mean
};
using TsPair = std::array<TsValue, 2>;  // labile, refractory

// The open time-series files of the cycles (null: the file is not open and
// its row is dropped).
struct ChemistryFiles {
  std::ostream* oxygenWC = nullptr;
  std::ostream* oxygenITS = nullptr;
  std::ostream* phosphorusWC = nullptr;
  std::ostream* phosphorusSED = nullptr;
  std::ostream* phosphorusITS = nullptr;
  std::ostream* nitrogenWC = nullptr;
  std::ostream* nitrogenSED = nullptr;
  std::ostream* nitrogenITS = nullptr;
  std::ostream* silicaWC = nullptr;
  std::ostream* bacteriaWC = nullptr;
  std::ostream* bacteriaITS = nullptr;
  std::ostream* carbonOrgWC = nullptr;
  std::ostream* carbonOrgITS = nullptr;
  std::ostream* carbonInorgWC = nullptr;
  std::ostream* carbonInorgITS = nullptr;
};

// The physics and geometry of one step, as the hydrodynamic coupling packs
// them. Cells and sediment points count from 0; per-cell arrays hold ngrids
// values indexed by cell, per-point arrays one value per sediment point,
// per-column arrays one value per column of the surface map (the row of the
// benthic buffer, CELL2COL of the grid).
struct CellPhysics {
  std::span<const float> temperature;  // degC, per cell
  std::span<const float> salinity;     // per cell
  std::span<const float> DZ;           // m, cell thickness, per cell
  std::span<const float> planArea;     // m^2, the cell's area (DZ x planArea its volume), per cell
  // m^2, under the lake model the layer's plan area at its top, per cell;
  // empty under the other drivers.
  std::span<const float> topArea;
  std::span<const float> sedArea;      // m^2, per sediment point
  std::span<const int> BOT2SED;        // sediment point of each cell
  std::span<const int> SED2BOT;        // bottom cell of each sediment point
  std::span<const float> stress;       // N/m^2, bottom shear stress of the step, per sediment point
  std::span<const float> windU;        // m/s, per map column (the lake: the wind speed)
  std::span<const float> windV;        // m/s, per map column (the lake: 0)
  std::span<const float> uvaLight;     // UVA intensity of the light model, per cell
  float airTemperature = 0.0f;         // degC, surface air temperature of the step
  float windSensorHeight = 10.0f;      // m

  // Where the time series are taken: positions in the step's cell list.
  bool printStep = false;
  int tsPos = 0;      // the time-series cell
  int tsBotPos = 0;   // the bottom cell of its column
  int tsSurfPos = 0;  // the surface cell of its column

  // What the rows of a print step print besides the cycles' own values: the
  // model time (first value of every row), the changes the hydrodynamic
  // driver brought since the last step at the time-series cell and in the
  // domain mean (column c at [c - 1]; empty: 0) and the files.
  double modelTime = 0.0;
  std::span<const float> tsPointChange, tsDomainChange;
  ChemistryFiles files;
  int tsSedPoint = 0;  // sediment point of the time-series location
  // What the sediment integrals of the last step left: the phosphorus and
  // nitrogen held by the sediment at the time-series point and in the domain.
  float sedIntegralP = 0.0f, sedIntegralN = 0.0f;
  float itsSedIntegralP = 0.0f, itsSedIntegralN = 0.0f;
  // Organic carbon that the benthic groups moved at the time-series cell in
  // their last step, for the organic carbon row: the invertebrates and the
  // bivalves by pool (labile, refractory) and the two macroalgae values.
  std::array<float, 2> invertPOC{}, bivalvePOC{}, macroalgaeC{};
};

// Time-series values of the phosphorus, nitrogen and silica cycles.
struct NutrientSeries {
  TsPair POPDecomp, PONDecomp;  // minus the amount decomposed
  TsPair POPResus, PONResus;    // concentration added by resuspension
  std::array<float, 2> POPResusMass{}, PONResusMass{};  // at the time-series bottom cell
  TsPair DOPMin, DONMin;        // amount mineralised
  TsValue PO4Sorp, PO4Macro;
  TsValue NH4Sorp, Denit, NO3Macro, NH4Macro;
  TsValue PIPResus, PINResus;
  TsValue PO4SedRel, NH4SedRel, NO3SedRel;
  TsPair DOPSedRel, DONSedRel;
  float NitrifiedNMean = 0.0f;  // domain mean of the nitrogen nitrified (positive);
                                // the point value is StepFluxTotals::nitrifiedNCell
  float SiO2SedRel = 0.0f;
};

// Time-series values of the carbon cycle and the bacteria.
struct CarbonSeries {
  TsPair POCDecomp, POCResus;
  TsPair DOCMin, DOCBacUptake, DOCSedRel;
  TsValue DOCPhotolysis;
  TsValue CarbonO2Demand;  // oxygen used by organic carbon and bacteria
  TsValue BacResp, BacExcr, BacExcrN, BacExcrP, BacResus;
  TsValue SedDIC;          // DIC released by the sediment oxygen demand
  TsValue AtmDIC;          // DIC exchanged with the air over the step, per volume
  TsValue AtmDICArea;      // the same per unit area
  TsValue AtmTransfer;     // transfer velocity of CO2, m/day
};

// Values of the oxygen rows.
struct OxygenSeries {
  TsValue surface;         // surface exchange over the step (point only)
  float transferVelocity = 0.0f;  // m/s at the surface cell
  TsValue nitrification;   // oxygen of nitrification over the step
  TsValue sediment;        // sediment oxygen demand as a concentration change
  TsValue macroalgae;
  TsValue seagrass;
};

// Per-cell accumulators of the derived rate outputs and the flags that tell
// the processes to add to them. An accumulator exists only while its flag
// is set.
struct DerivedRates {
  bool nutDerivedOn = false;        // NITRF, DENIT
  bool bacDerivedOn = false;        // BACNEX, BACPEX, BACCEX
  bool bacUptakeDerivedOn = false;  // BACNUP, BACPUP, BACCUP
  std::vector<float> NITRF, DENIT;
  std::vector<float> BACNEX, BACPEX, BACCEX;
  std::vector<float> BACNUP, BACPUP, BACCUP;
};

// The bacterial factors of the organic-matter breakdowns at the listed cells,
// kept with the inputs they came from. The carbon, phosphorus and nitrogen
// breakdowns of a step all read the same start-of-step oxygen, bacteria and
// temperatures, and their preferences take a handful of values, so a factor
// is worked out once and read again while every input is the same, bit for bit.
struct BacterialFactorMemo {
  static constexpr std::size_t kPrefs = 4;     // limitations kept at once
  std::size_t n = 0;                           // listed cells held; 0: nothing held
  std::vector<int> cells;                      // the listed cells, in order
  std::vector<std::uint32_t> DO, BAC, T;       // their start oxygen, bacteria (0 without) and degC
  bool bacteria = false;                       // whether the bacterial factor enters
  std::array<std::uint32_t, 3> constants{};    // fanB, KDOB, kOCB
  peluna_utilities::TemperatureKey response{}; // the bacteria slot's temperature parameters
  std::vector<float> fT;                       // temperature factor per listed cell
  std::vector<float> fDO;                      // oxygen factor per listed cell (every limitation's start)
  std::array<std::vector<float>, kPrefs> fLim; // limitation per listed cell, for pref[s]
  std::array<std::uint32_t, kPrefs> pref{};    // the preferences held
  std::size_t prefs = 0;                       // slots in use
  std::size_t next = 0;                        // the slot a further preference takes over

  // Room for `count` listed cells; nothing held.
  void Size(std::size_t count) {
    n = prefs = next = 0;
    cells.assign(count, 0);
    for (auto* v : {&DO, &BAC, &T}) v->assign(count, 0u);
    fT.assign(count, 0.0f);
    fDO.assign(count, 0.0f);
    for (auto& v : fLim) v.assign(count, 0.0f);
  }
};

// Work arrays of one call, sized once (SizeChemistryWork).
struct ChemistryWork {
  std::vector<float> a, b, c, d, e, f, g, h;  // one value per listed cell
  std::vector<float> cellsA;                  // one value per cell of the grid
  // Per cell of the grid: the start-of-step oxygen, and oxygen plus nitrate,
  // that the nutrient step's static releases are held back by. Set once at
  // the start of the step for all of them; nothing else writes them.
  std::vector<float> releaseO2, releaseO2NO3;
  std::vector<float> pCO2;                    // per cell of the grid: the geochemistry's pCO2, atm
  // pCO2 holds the last equilibration's values of derived generation
  // pCO2Generation (when pCO2Copied) but at the cells listed in
  // pCO2Speciated[0, pCO2SpeciatedCount), which hold their water's own.
  bool pCO2Copied = false;
  unsigned pCO2Generation = 0;
  std::vector<std::uint32_t> pCO2Speciated;  // sized as pCO2
  std::size_t pCO2SpeciatedCount = 0;
  std::vector<float> pointsA, pointsB, pointsC, pointsD;  // one value per sediment point
  std::vector<std::uint32_t> pointsWhich;                 // positions in the list of sediment points
  std::string row;                                        // the time-series row being written
  // The bacterial temperature factor per cell, keyed on the bacteria slot's
  // response parameters: the breakdowns of one step share it, and it is
  // recomputed only where a temperature changed.
  peluna_utilities::ResponseCache<peluna_utilities::TemperatureKey> bacterialT;
  // Temperature factors of nitrification, sediment oxygen demand and
  // denitrification per cell, kept while a cell's temperature does not change.
  peluna_utilities::TemperatureResponseCache nitrificationT, oxygenDemandT, denitrificationT;
  BacterialFactorMemo bacterialFactors;
};

struct NutrientState {
  NutrientSeries nut;
  CarbonSeries carbon;
  OxygenSeries oxygen;
  DerivedRates derived;
  ChemistryWork work;
  // Used by the alkalinity only; nothing sets it, so its corrections vanish.
  float ionicStrength = 0.0f;
};

}  // namespace peluna
