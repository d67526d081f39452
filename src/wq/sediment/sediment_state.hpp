// The sediment under the water column: one zone under every bottom cell, the
// settled matter of each zone, the release-rate table through which every
// sediment process reaches the bottom water, and the exchange of the last
// step for the diagnostics of the chemistry.
//
// Static mode: one layer per zone, sediment variable v (1 .. na3d) is 3-D
// column v. Zones count from 0; columns and sediment variables keep their
// 1-based numbers and are reached through the accessors below.
//
// Convention of the stores: the state's settled store WQ3D.sed is the one
// store of what lies on the bed, in amounts per sediment point (mass,
// concentration x m^3): the lake's bed walk moves it with the rings, settling
// adds to it, resuspension and the static release take from it. SedimentData
// is the sediment step's view of it, taken afresh when the step begins (the
// bed may have moved since the last settling) and kept until the next step
// for the series; nothing takes it in between, as the next step would
// overwrite such a copy unread. The step record's settled entries hold
// changes over the step (amounts, resuspension as a debit); the sediment step
// adds them to SedimentData, clamping the store (never the change) at 0, and
// hands the difference back, so a store neither doubles nor goes negative.
// The one exception is recordHoldsValue below.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "wq/core/peluna_state.hpp"
#include "wq/core/peluna_temperature_cache.hpp"

namespace peluna {

struct Model;

// The acid sulfate soils of the sediment points: levels in m, measured
// downwards from the water surface at set-up (a larger level is a lower
// water table); acidity in charge-balance units times m^3; per sediment
// point unless said otherwise.
struct AcidSulfateState {
  std::vector<float> assBathy;     // bed depth of each point, fixed at set-up
  std::vector<float> assArea;      // bed area of each point at set-up, m^2
  std::vector<float> assLevel;     // level recorded while exposed; 0 once covered again
  std::vector<float> assMaxLevel;  // lowest water table reached
  std::vector<float> assAcidity;   // laid bare by the water table, not yet produced
  std::vector<float> assStore;     // produced by the soil, not yet handed to the water
  std::vector<char> prevExposed;   // per point: the soil lay bare in the previous step
  std::vector<char> exposed;       // per point: the soil lies bare in this step (work)
  std::vector<char> covered;       // per point: its cell holds water in this step (work)
  float depthAtSetUp = 0.0f;       // the lake's depth at set-up, m (lake model)
  float shoreBacklog = 0.0f;       // drained to the shore, beyond what the shore water took in a step
  float assExposedVolume = 0.0f;
  float assWetRelease = 0.0f;      // running total of the covered points' release (with itsf)
  float assRainValue = 0.0f;       // rain input of the last exposed point handled (with itsf)
  int seriesUnit = -1;             // Files/AcidSulfateSoils.ITS in the output registry (with itsf)
  std::string row;                 // one row, reused
};

// Equilibration of the rows of a table of molar values (one row per
// diagenesis node, columns numbered like the state), each row at its own
// temperature. The geochemistry provides it; the frame connects it.
using PoreWaterEquilibration = void (*)(Model& m, StateTable& rows, std::span<const int> rowList,
                                        std::span<const float> temperature, bool initial);

// Work and state of the coupling of the layered diagenesis model.
struct DiagenesisCoupling {
  int stepCounter = 0;                  // water-quality steps since the last diagenesis run
  std::vector<int> sedLayerList;        // nodes 0 .. nSedLayers - 1
  std::vector<int> points;              // scratch copy of SED2BOT
  std::vector<int> botCells;            // the bottom water of the zone being worked on
  std::vector<float> cellValues;        // per bottom cell (work)
  std::vector<double> topValues, sedValues;  // per species (work)
  std::vector<double> zoneBoundary;     // zone x species: the interface values of each zone's set-up
  std::vector<float> nodeTemperature;   // per node (work)
  StateTable profile;                   // node x 3-D column, the table the equilibration works on
  PoreWaterEquilibration equilibrate = nullptr;
  int reportUnit = -1;                  // peluna_candi.out in the output registry
  int ratesUnit = -1;                   // Files/Sediment/Rates.SED in the output registry
};

// A bottom cell of the step as its exchange with the sediment sees it: the
// same for every column of the step (its thickness, area and share are
// kept entry by entry in arrays of their own, see bottomDz).
struct BottomExchange {
  std::size_t row = 0;  // the cell's row in the step record
  int zone = 0;
};

// Rows row0 .. row0 + n - 1 of a step's list of cells that hold cells
// c0 .. c0 + n - 1 in turn, each the bottom cell of zone z0, z0 + 1, ...: so
// the lake model lists its layers, every one over a zone of its own, in a
// few such pieces.
struct ReleaseStretch {
  std::size_t row0 = 0, n = 0;
  int c0 = 0, z0 = 0;
};

// What every static release of one step shares: the stretches of its list
// of cells and whether the temperature responses of their cells are up to
// date. Found at the step's first release, for the cells, maps and
// temperatures that call names and the step's time; the sediment step voids
// it once the step's releases are done.
struct ReleaseStepShare {
  static constexpr std::size_t kMaxStretches = 8;
  bool valid = false;
  const int* cells = nullptr;
  std::size_t nCells = 0;
  const int* bot2sed = nullptr;
  const int* sed2bot = nullptr;
  const float* sedArea = nullptr;
  const float* temperature = nullptr;
  std::size_t sizes[3] = {0, 0, 0};  // of bot2sed, sed2bot, sedArea
  double modelTime = 0.0;
  float theta = 0.0f;
  std::size_t count = 0;  // stretches found; 0: the list is walked cell by cell
  std::array<ReleaseStretch, kMaxStretches> stretches{};
};

struct SedimentState {
  int nSedZones = 0;
  int nSedLayers = 0;
  int nSedVars = 0;
  int sedVarFirst = 1;
  int sedVarLast = 0;
  int na3d = 0;
  int colCHGBAL = 0;  // 3-D column of the charge imbalance of the geochemistry; 0: none

  std::vector<int> SubstrateType;   // per zone, 1 until the first step
  // column x zone (a column's zones side by side, as every writer and reader
  // goes by column): release per m^2 of sediment per day, + into the water
  std::vector<float> DissFluxRates;
  std::vector<float> XSedFlux;      // per column: exchange of the last step at the time-series cell
  std::vector<float> XSedFluxi;     // per column: exchange of the last step, weighted water-column mean
  std::vector<double> SedimentData;  // zone x layer x variable
  std::vector<int> SedColMap;       // per sediment variable: its 3-D column (1-based)
  // Per sediment variable (static mode), 1 where the step record's settled
  // entry holds the new value of the store instead of its change: the
  // geochemistry's minerals, whose owner closes them itself and whose state
  // takes the record's value. Empty: none.
  std::vector<char> recordHoldsValue;
  std::vector<int> sedTSUnit;       // per column: the output file of its time series (registry index)
  std::string seriesRow;            // one row of a time series, reused
  std::vector<float> seriesValues;  // the layer values of one row (in mass units in the diagenesis mode)
  std::array<float, 6> ssFraction{};  // share of each suspended-solids group in the sediment's solids
  // Thetased^(T - 20) of each bottom cell, shared by every static release of
  // a step and kept to the next step where the temperature did not change.
  peluna_utilities::TemperatureResponseCache releaseT;
  ReleaseStepShare releaseStep;  // (work)
  std::vector<BottomExchange> bottomCells;  // the bottom cells of the step (work, reserved at set-up)
  // The bottom cells above in runs whose rows and zones both rise by one
  // from entry to entry: (first entry, count), found with the list each step
  // (work, reserved at set-up).
  std::vector<std::pair<std::size_t, std::size_t>> bottomRuns;
  // The thickness (m), area (m^2: the plan area of the layer under the lake
  // model, else of the bed) and share of that area over bed times the step
  // (days) of each bottom cell above, entry by entry (work).
  std::vector<float> bottomDz, bottomArea, bottomFracDt;
  // Whether every bottom cell above has a finite thickness and area above 0
  // and a finite share not below +0 (work).
  bool bottomPlain = false;
  // Per zone, 1 while the step's store row has been taken from the settled
  // store for the exchange with the bottom water (work, sized at set-up; all
  // 0 between steps).
  std::vector<char> zoneTaken;
  // Per zone, 1 while its store row is known to hold +0 throughout: the
  // hand-back found it so, and only the hand-back of zones not taken has
  // written it since (which leaves it so). Any other write of the stores
  // clears the marks (work, sized at set-up).
  std::vector<char> zoneStoreClear;

  // Fecal pellets laid on the sediment at the time-series point in the last
  // print step (phosphorus, nitrogen), and their integrated counterparts,
  // which are never computed (the missing value once itsf is on).
  float fecalSedP = 0.0f, fecalSedN = 0.0f, fecalSedPi = 0.0f, fecalSedNi = 0.0f;

  AcidSulfateState ass;
  DiagenesisCoupling candi;

  float& DissFlux(int zone, int column) { return DissFluxRates[FluxIndex(zone, column)]; }
  float DissFlux(int zone, int column) const { return DissFluxRates[FluxIndex(zone, column)]; }
  double& Data(int zone, int layer, int v) { return SedimentData[DataIndex(zone, layer, v)]; }
  double Data(int zone, int layer, int v) const { return SedimentData[DataIndex(zone, layer, v)]; }
  int ColumnOf(int v) const { return SedColMap[static_cast<std::size_t>(v - sedVarFirst)]; }
  float& XFlux(int column) { return XSedFlux[static_cast<std::size_t>(column - 1)]; }
  float& XFluxi(int column) { return XSedFluxi[static_cast<std::size_t>(column - 1)]; }

 private:
  std::size_t FluxIndex(int zone, int column) const {
    return static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(nSedZones) + static_cast<std::size_t>(zone);
  }
  // layer is 1-based (layer 1 on top), as the diagenesis nodes are numbered.
  std::size_t DataIndex(int zone, int layer, int v) const {
    return (static_cast<std::size_t>(zone) * static_cast<std::size_t>(nSedLayers) +
            static_cast<std::size_t>(layer - 1)) *
               static_cast<std::size_t>(nSedVars) +
           static_cast<std::size_t>(v - sedVarFirst);
  }
};

}  // namespace peluna
