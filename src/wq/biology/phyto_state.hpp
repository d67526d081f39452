// What the phytoplankton groups keep for the whole run: the settings that the
// configuration fixes for every group and the store ordinals of the
// configuration check (peluna_3dbiology.hpp).
//
// Arrays indexed by group number hold group g (1 "DINOF" ... 7 "FDIAT") at
// [g - 1]; use GroupSlot.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_temperature_cache.hpp"

namespace peluna {

inline constexpr int kNumPhytoGroupNumbers = 7;

using PhytoGroupFlags = std::array<int, kNumPhytoGroupNumbers>;

// Slot of group number g (1 to 7) in the arrays below.
constexpr int GroupSlot(int g) { return g - 1; }

// The ordinal of each group among the configured groups that carry one kind
// of store (0: the group carries none), and how many carry it.
struct StoreIndex {
  PhytoGroupFlags idx{};
  int count = 0;
  int of(int g) const { return idx[static_cast<std::size_t>(GroupSlot(g))]; }
};

// Exchanges of the current water-quality step that the biology hands to the
// nutrient, carbon and oxygen processes for their time series. Cell members
// hold the change over the step at the time-series cell, Mean members the
// volume-weighted mean change; both change only on print steps, except the
// ammonium preference pair, which every step sets to the mean preference
// over the phytoplankton groups. Each owner (phytoplankton, zooplankton,
// fish, jellyfish) clears its own members at the start of its step.
struct StepFluxTotals {
  // Phytoplankton: uptakes at the fixed ratio are negative, uptakes by
  // internal stores positive; releases positive.
  float phyO2Cell = 0, phyO2Mean = 0;
  float phyDICCell = 0, phyDICMean = 0;
  float phyDOCCell = 0, phyPOCCell = 0, phyDOCMean = 0, phyPOCMean = 0;
  float phyNO3Cell = 0, phyNH4Cell = 0, phyNH4PrefCell = 0, phyDONCell = 0, phyPONCell = 0, phyNFixCell = 0;
  float phyNO3Mean = 0, phyNH4Mean = 0, phyNH4PrefMean = 0, phyDONMean = 0, phyPONMean = 0, phyNFixMean = 0;
  float phyPO4Cell = 0, phyDOPCell = 0, phyPOPCell = 0, phyPO4Mean = 0, phyDOPMean = 0, phyPOPMean = 0;
  float phySiCell = 0;
  // Zooplankton.
  float zooO2Cell = 0, zooO2Mean = 0, zooDICCell = 0, zooDICMean = 0;
  float zooNCell = 0, zooNMean = 0, zooFaecalNCell = 0, zooNSpareCell = 0;
  float zooPCell = 0, zooPMean = 0, zooFaecalPCell = 0;
  float zooBacGrazCell = 0, zooBacGrazMean = 0;
  std::array<float, 2> zooPOCGrazCell{};  // labile, refractory
  float zooPOCCell = 0;
  // Fish and jellyfish.
  float fishO2Cell = 0, fishO2Mean = 0, fishDICCell = 0, fishDICMean = 0;
  float jellyO2Cell = 0, jellyO2Mean = 0, jellyPOCCell = 0, jellyCarbonCell = 0;
  // Without an owner: set by the oxygen process, never cleared.
  float nitrifiedNCell = 0;
  float nitrogenSedSpare[5] = {};

  // Clears the phytoplankton members.
  void ClearPhyto() {
    phyO2Cell = phyO2Mean = phyDICCell = phyDICMean = 0;
    phyDOCCell = phyPOCCell = phyDOCMean = phyPOCMean = 0;
    phyNO3Cell = phyNH4Cell = phyNH4PrefCell = phyDONCell = phyPONCell = phyNFixCell = 0;
    phyNO3Mean = phyNH4Mean = phyNH4PrefMean = phyDONMean = phyPONMean = phyNFixMean = 0;
    phyPO4Cell = phyDOPCell = phyPOPCell = phyPO4Mean = phyDOPMean = phyPOPMean = 0;
    phySiCell = 0;
  }
};

// The phytoplankton values of the time series: at the time-series cell, and
// the salinity factors by group number.
struct PhytoSeries {
  float fN = 0, fP = 0, fLight = 0, fT = 0, fSi = 0;  // of the group selected for the series
  float growth = 0, resuspension = 0;                  // of the last group of the step
  float zooLoss = 0, clamLoss = 0;                      // carbon per day
  // Volume-weighted means over the listed cells of the values above, formed
  // only with the integrated series on.
  float fNMean = 0, fPMean = 0, fLightMean = 0, fTMean = 0, fSiMean = 0;
  float growthMean = 0, resuspensionMean = 0, zooLossMean = 0, clamLossMean = 0;
  // Of the last group that wrote its series rows: biomass at the time-series
  // cell, vertical integral of its column, respiration rate, biomass mean.
  float biomass = 0, verticalIntegral = 0, respiration = 0, biomassMean = 0;
  float CX = 0, CN = 0;                                 // internal carbon bounds
  float fIC = 0, fLightIC = 0, carbonUptake = 0;        // of the internal carbon store
  std::array<float, kNumPhytoGroupNumbers> salLimTS{};   // salinity factor at the time-series cell
  std::array<float, kNumPhytoGroupNumbers> salLimMean{};  // its mean over the listed cells
};

// Derived-output accumulators the biology adds to, by cell, each with the
// flag that the derived-output set-up raises when one of its outputs is
// requested (the vectors are then sized to the cells); returned and cleared
// by the derived-output routines.
struct BioAccumulators {
  bool production = false;   // GPP, NPP (also behind ZPR and PPB)
  bool respiration = false;  // CMR
  bool uptake = false;       // PHYNUP, PHYPUP
  bool excretion = false;    // PHYNEX, PHYPEX
  std::vector<float> GPP, NPP, CMR, PHYNUP, PHYPUP, PHYNEX, PHYPEX;
};

// Per-cell work arrays of the phytoplankton step, one value per position of
// the step's cell list: sized once to the number of cells, so the step never
// allocates.
struct PhytoWork {
  // fLight holds the light limitation while the group grows, then, from the
  // predation stage on, the group's specific loss to its grazers per day.
  std::vector<float> fT, fN, fP, fSi, fLight, fChem, fNfix;
  std::vector<float> growthRate, gainRate, respRate, bivalveFilt, clamFilt;
  std::vector<float> B, Bnew;                  // biomass at the start of the step and new biomass
  std::vector<float> a, b, c, d, e;            // scratch
  std::vector<float> settled, stress, area;    // resuspension, by listed cell
  std::vector<float> pn;                       // ammonium preference
  std::vector<float> store;                    // new value of an internal store
  std::vector<float> light, meanLimit;         // by cell: the clear-day light profile of the carbon bounds
  std::vector<float> mean;                     // the values of a weighted mean
  std::vector<float> column;                   // by cell: one state column, for its vertical integral
  // What the groups read of the water, gathered once per step: no group's
  // pass changes the dissolved nutrients or the salinity at the start of the
  // step (silica only with silica on).
  std::vector<float> NH4, NO3, PO4, SiO2, salinity;
  // The sediment points with a bed, in their order, listed once per step for
  // every group's bounds (sized to the sediment points at set-up).
  std::vector<int> bedPoints;

  void Resize(std::size_t n) {
    for (auto* v : {&fT, &fN, &fP, &fSi, &fLight, &fChem, &fNfix, &growthRate, &gainRate, &respRate, &bivalveFilt,
                    &clamFilt, &B, &Bnew, &a, &b, &c, &d, &e, &settled, &stress, &area, &pn, &store, &light,
                    &meanLimit, &mean, &column, &NH4, &NO3, &PO4, &SiO2, &salinity}) {
      v->assign(n, 0.0f);
    }
  }
};

// Layouts of the phytoplankton's own time-series rows, compiled once, and the
// buffer a row is formed in.
struct PhytoRows {
  ffmt::Format summary{"100E10.3"};      // Files/Phytoplankton.WC
  ffmt::Format toxin{"E13.5,6E11.3"};    // a toxin store's series
  ffmt::Format group{"E13.5,18E12.4,E13.5"};  // a group's water-column and integrated series
  ffmt::Format internalCarbon{"E13.5,16E11.3"};  // an internal carbon store's series
  ffmt::Format nitrogenStore{"E13.5,18E11.3"};   // an internal nitrogen store's series
  ffmt::Format phosphorusStore{"E13.5,14E11.3"};  // an internal phosphorus store's series
  std::string line;
};

// Temperature factors by group number, per cell of the grid, kept from step
// to step while the cell's temperature and the group's parameters stay: of
// growth (keyed on the group's response parameters) and of respiration
// (keyed on kr and vR, as bit patterns).
struct PhytoTemperatureFactors {
  std::array<peluna_utilities::ResponseCache<peluna_utilities::TemperatureKey>, kNumPhytoGroupNumbers> growth;
  std::array<peluna_utilities::ResponseCache<std::array<std::uint32_t, 2>>, kNumPhytoGroupNumbers> respiration;

  void Size(std::size_t cells) {
    for (auto& c : growth) c.Size(cells);
    for (auto& c : respiration) c.Size(cells);
  }
};

struct PhytoState {
  // Set by the configuration.
  float phytoUnitFactor = 1.0f;  // 1000 with biomass in chlorophyll-a units, 1 in carbon units
  std::array<float, kNumPhytoGroupNumbers> phytoMinBiomass{};  // floor of each group's biomass
  PhytoGroupFlags lightOutsideMin{};  // 1: the light factor acts outside the minimum of the others
  // Carbon to chlorophyll-a ratios by which constants given in chlorophyll
  // units were converted to carbon units (0 where nothing was converted).
  std::array<float, kNumPhytoGroupNumbers> carbonRatio{};

  // Set by the configuration check: internal nitrogen, phosphorus and carbon
  // (with its CN and CX stores), toxins, nitrogen fixation, cell density.
  StoreIndex IN, IP, IC, TX, NF, DN;
  // True: the group keeps its constant carbon to chlorophyll-a ratio.
  std::array<bool, kNumPhytoGroupNumbers> fixedYcc{};

  // Set by the initialisation.
  std::array<std::string, kNumPhytoGroupNumbers> groupNames;  // 50-character descriptive names
  bool gsDefaulted = false;  // every group writes its time series

  // Kept from step to step.
  StepFluxTotals flux;
  PhytoSeries series;
  BioAccumulators acc;
  float biologyTimer = 0.0f;
  int lastSurfCell = -1;  // the surface cell where the clear-day light profile starts  // s, wall-clock duration of the last debug biology step
  PhytoWork work;
  PhytoTemperatureFactors temperatureFactors;
  PhytoRows rows;
};

}  // namespace peluna
