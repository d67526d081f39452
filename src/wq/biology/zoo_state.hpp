// What the zooplankton and fish grazing keep for the run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_temperature_cache.hpp"

namespace peluna {

// Prey thresholds: the part of a prey concentration above its threshold is
// available to grazers. The configuration takes them from the constants when
// zooplankton are simulated; otherwise they keep these values.
inline constexpr std::size_t kPreyPhyto = 0;
inline constexpr std::size_t kPreyZoop = 1;
inline constexpr std::size_t kPreyPOC = 2;
inline constexpr std::size_t kPreyBac = 3;

inline constexpr std::size_t kNumZooGroupNumbers = 5;

// A phytoplankton group as the zooplankton step takes its nitrogen and
// phosphorus: at the fixed content per biomass without a store, at the
// cell's store ratio with one.
struct ZooPhytoPrey {
  std::size_t at = 0, storeP = 0, storeN = 0;  // places in a row of the state table
  bool storedP = false, storedN = false;
  float pref = 0.0f, Ycc = 0.0f, fixedP = 0.0f, fixedN = 0.0f;
};

// A zooplankton group as prey and as predator of the group in its pass.
struct ZooZooPrey {
  std::size_t at = 0, rateAt = 0;  // its biomass in a row of the state, its rate in a row of the step record
  float pref = 0.0f;               // the group's preference for it
  float IP = 0.0f, IN = 0.0f;      // its fixed contents
  float eatsPref = 0.0f;           // its preference for the group
};

// A prey of the group in the grazing pass, in the fixed prey order.
struct ZooGrazingPrey {
  std::size_t at = 0;                       // its concentration in a row of the state
  float threshold = 0.0f;                   // only the part above it is available
  float unweighted = 0.0f, weighted = 0.0f; // its weights in the two food sums
  float Ycc = 0.0f;                         // carbon per biomass of a phytoplankton group
  std::size_t fluxRow = 0;                  // its row of the carbon flux table
};

// Per-cell work arrays of the zooplankton step, one value per position of
// the step's cell list, sized once so that the step never allocates.
// savedPressure holds one block of cells per configured group.
struct ZooWork {
  std::vector<float> foodP, foodN;                      // nutrient per carbon of the assimilated food
  std::vector<float> respLoss, predLoss, grossGrowth;   // mg C/L/day
  std::vector<float> messyLoss, faecalLoss, mortLoss, excrLoss;         // mg C/L/day
  std::vector<float> excessN, excessP;                  // per day
  std::vector<float> excretedC, excretedN, excretedP;   // amounts over the step
  std::vector<float> Z, Znew;                           // biomass at the start of the step and new biomass
  std::vector<float> T, S, s, a, b, c;                  // gathered temperature and salinity, scratch
  std::vector<float> food;                              // the grazing step's food sums, by listed cell
  std::vector<float> savedPressure;                     // grazing rate per weighted food, group-major
  std::vector<float> carbonFlux;                        // column totals by prey row, group fastest
  std::vector<float> shares;                            // diet of the selected group and rates on phytoplankton
  // The prey and predators of the group in its pass; filled per pass
  // within the capacity reserved here.
  std::vector<ZooPhytoPrey> phytoPrey;
  std::vector<ZooZooPrey> zooPrey;
  std::vector<std::size_t> fishAt;                      // the fish's rates in a row of the step record
  std::vector<float> fishPref;                          // their preference for the group
  std::vector<ZooGrazingPrey> grazingPrey;              // the prey of the group in the grazing pass
  // By prey of the pass, in blocks of kGrazingBlock (the lanes past the
  // prey hold 0): available at the cell in hand, carbon taken per unit
  // available and of the rate, and the column total of what the group takes.
  static constexpr std::size_t kGrazingBlock = 4;
  std::vector<float> grazingAvail, grazingFluxWeight, grazingFlux;
  // The wide grazing pass: what is available of each prey by listed cell
  // (prey-major, a block of cells per prey), and the rate by listed cell.
  std::vector<float> grazingAvailByCell, grazingRate;
  // The columns a group's pass reads and writes, gathered by listed cell so
  // that its stages run as loops over contiguous values: kFixedLanes named
  // ones, then two per organic pool, three per phytoplankton group, two per
  // zooplankton group and one per fish group; lane j starts at j x laneStride.
  static constexpr std::size_t kFixedLanes = 32;
  static constexpr std::size_t kPoolLanes = 2;  // the organic pools the grazing knows
  std::vector<float> lanes;
  std::size_t laneStride = 0;
  std::vector<std::size_t> rowAt;  // where each listed cell's row of the state begins
  std::vector<std::int32_t> rowIndex;  // the same as an index of the state's values, for the wide gathers
  bool wideGathers = false;            // this step gathers eight cells at a time
  static std::size_t LaneCount(std::size_t groups, std::size_t phytoGroups, std::size_t fishGroups) {
    return kFixedLanes + 2 * kPoolLanes + 3 * phytoGroups + 2 * groups + fishGroups;
  }

  // The step works on blocks of kLaneBlock cells: the per-cell arrays and
  // the lanes hold whole blocks.
  static constexpr std::size_t kLaneBlock = 8;

  void Resize(std::size_t n, std::size_t groups, std::size_t phytoGroups, std::size_t fishGroups = 0) {
    const std::size_t blocks = (n + kLaneBlock - 1) / kLaneBlock * kLaneBlock;
    for (auto* v : {&foodP, &foodN, &respLoss, &predLoss, &grossGrowth, &messyLoss, &faecalLoss, &mortLoss,
                    &excrLoss, &excessN, &excessP, &excretedC, &excretedN, &excretedP, &Z, &Znew, &T, &S, &s, &a,
                    &b, &c, &food}) {
      v->assign(blocks, 0.0f);
    }
    savedPressure.assign(n * groups, 0.0f);
    carbonFlux.assign(groups * (phytoGroups + groups + 3), 0.0f);
    shares.assign(phytoGroups + 2 * groups + 1, 0.0f);
    phytoPrey.reserve(phytoGroups);
    zooPrey.reserve(groups);
    fishAt.reserve(fishGroups);
    fishPref.reserve(fishGroups);
    // Phytoplankton, zooplankton, bacteria and the two organic pools.
    grazingPrey.reserve(phytoGroups + groups + 3);
    const std::size_t lanes = (phytoGroups + groups + 3 + kGrazingBlock - 1) / kGrazingBlock * kGrazingBlock;
    for (auto* v : {&grazingAvail, &grazingFluxWeight, &grazingFlux}) v->assign(lanes, 0.0f);
    grazingAvailByCell.assign(lanes * blocks, 0.0f);
    grazingRate.assign(blocks, 0.0f);
    laneStride = blocks;
    rowAt.assign(n, 0);
    rowIndex.assign(blocks, 0);
    this->lanes.assign(blocks * LaneCount(groups, phytoGroups, fishGroups), 0.0f);
  }
};

// Derived-output accumulators of the zooplankton, by cell, each pair with the
// flag the derived-output set-up raises (the vectors are then sized to the
// cells); returned and cleared by the derived-output routines.
struct ZooAccumulators {
  bool production = false;  // GZP, NZP (also behind ZPB and ZPR)
  bool excretion = false;   // ZOONEX, ZOOPEX, ZOOCEX
  bool larvae = false;      // LARVMN, kept for the whole run
  std::vector<float> GZP, NZP, ZOONEX, ZOOPEX, ZOOCEX, LARVMN;
};

// Values of the zooplankton time series, kept between print steps.
struct ZooSeries {
  float grossGrowth = 0;  // assimilated grazing of the group at the time-series cell
  std::array<float, kNumZooGroupNumbers> foodSatTS{};    // food saturation at the time-series cell, by group number
  std::array<float, kNumZooGroupNumbers> foodSatMean{};  // its weighted mean over the listed cells
  float tsFoodSat = 0;   // of the group selected for the series
  float tsBacShare = 0;  // share of bacteria in the weighted food at the time-series cell
};

// The open series files of the zooplankton (null: the file is not open and
// its row is dropped), the layout of their rows and the buffer a row is
// formed in: "Files/Zooplankton.WC", "Files/ZoopGrazing.WC",
// "Files/ZoopCarbonFlux.WC", and each group's water-column and integrated
// series by group position (a position without an entry has no file).
struct ZooSeriesFiles {
  std::ostream* zooplanktonWC = nullptr;
  std::ostream* grazingWC = nullptr;
  std::ostream* carbonFluxWC = nullptr;
  std::vector<std::ostream*> groupWC, groupITS;
  ffmt::Format row{"100E10.3"};
  ffmt::Format group{"E13.5,14E11.3"};
  std::string line;
};

// Temperature factors by group number, per cell of the grid, kept from step
// to step while the cell's temperature and the group's parameters stay: of
// grazing (keyed on the group's response parameters), respiration (krz and
// vZ) and mortality (vZ), parameters as bit patterns.
struct ZooTemperatureFactors {
  std::array<peluna_utilities::ResponseCache<peluna_utilities::TemperatureKey>, kNumZooGroupNumbers> grazing;
  std::array<peluna_utilities::ResponseCache<std::array<std::uint32_t, 2>>, kNumZooGroupNumbers> respiration;
  std::array<peluna_utilities::ResponseCache<std::uint32_t>, kNumZooGroupNumbers> mortality;

  void Size(std::size_t cells) {
    for (auto& c : grazing) c.Size(cells);
    for (auto& c : respiration) c.Size(cells);
    for (auto& c : mortality) c.Size(cells);
  }
};

struct ZooState {
  std::array<float, 4> minPrey{1.0f, 0.01f, 0.01f, 0.01f};  // phytoplankton, zooplankton, POC, bacteria
  std::array<std::string, kNumZooGroupNumbers> groupNames;  // 50-character descriptive names
  bool zsDefaulted = false;  // no group selected: every group writes its time series
  ZooSeries series;
  ZooSeriesFiles files;
  ZooAccumulators acc;
  ZooWork work;
  ZooTemperatureFactors temperatureFactors;
};

}  // namespace peluna
