// Mass budget of the water body: how much carbon, nitrogen, phosphorus,
// silicon, inorganic suspended solids and acidity the water, the settled
// store and the benthic state hold, and what crossed the model's boundary
// since the first step, term by term.
//
// Each state column carries a fixed content of every element, in grams of
// the element per unit of the column's amount (its concentration unit times
// m^3 for a water-column variable and its settled store; its stored unit,
// times the bed area where the state is per area, for a benthic variable).
// The contents follow the ratios the processes trade matter at: a
// phytoplankton group's nitrogen is its biomass times INcon (unless it keeps
// an internal store, whose column then holds the nitrogen), bacteria hold
// nitrogen and phosphorus at fixed ratios to their carbon, and so on. A
// column that carries no element (oxygen, pH, a tracer, pathogens) has no
// content.
//
// The terms are amounts in grams, positive into the water body:
//   lake             what the driver changed between two steps (inflows,
//                    outflows and, under the lake, everything its layers
//                    did to the state between the water-quality steps);
//   forcing          what imposed forcing data set in the step;
//   air              gas exchange at the surface (CO2);
//   sediment         exchange with a sediment outside the settled store
//                    (static release and uptake, the layered diagenesis
//                    model's fluxes, the acidity of acid sulfate soils);
//   burial           matter buried out of reach of the water;
//   denitrification  nitrogen lost as N2;
//   fixation         nitrogen gained from N2.
// The additions of the minimum biomasses and concentration floors are kept
// per column in WQ3D.floorAdded and converted with the same contents.
//
// What the water body holds now, less what it held at the first step, less
// the sum of the terms and floors, is what no term accounts for: zero up to
// round-off when every process conserves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace peluna {

struct Model;

enum BudgetElement : int { kBudgetC, kBudgetN, kBudgetP, kBudgetSi, kBudgetSolids, kBudgetH, kNumBudgetElements };

// Acidity is counted as grams of H+: the charge balance of the geochemistry
// is in mol of charge per litre, so one of its units times a cubic metre is
// 1000 mol, 1008 g of H+. It is signed: water of some alkalinity holds less
// than none.
inline constexpr double kGramsHPerCharge = 1.008e3;

enum BudgetTerm : int {
  kTermLake,
  kTermForcing,
  kTermAir,
  kTermSediment,
  kTermBurial,
  kTermDenitrification,
  kTermFixation,
  kNumBudgetTerms
};

using ElementAmounts = std::array<double, kNumBudgetElements>;

// Short names of the elements and terms, as the budget file heads them.
inline constexpr std::array<std::string_view, kNumBudgetElements> kBudgetElementNames{"C", "N", "P", "Si", "SS",
                                                                                       "H"};
inline constexpr std::array<std::string_view, kNumBudgetTerms> kBudgetTermNames{
    "lake", "forcing", "air", "sediment", "burial", "denitrification", "fixation"};

struct MassBudget {
  // Per column of the state (column c at [c - 1], na3d + na2d of them): g of
  // each element per unit of the column's amount. Worked out at set-up and
  // again when the first step starts, from the configuration and constants,
  // which no step changes, except the carbon of a phytoplankton group in
  // chlorophyll units: its carbon to chlorophyll ratio adapts every step, so
  // every tally takes that content afresh.
  std::vector<ElementAmounts> content;
  // Per benthic column (the same index): its stored value is per m^2 of bed.
  std::vector<unsigned char> perArea;
  // The phytoplankton columns whose carbon is the group's biomass times its
  // ratio: (0-based column, group slot).
  std::vector<std::array<int, 2>> ratioCarbon;
  // What a tally visits, laid out from the contents: each element a column
  // may carry (even at a content of 0 for now), element by element, each
  // element's in the order of their columns: element e's are
  // shares[shareFrom[e], shareFrom[e + 1]), of which the benthic columns'
  // (which follow the water's) from benthicFrom[e] on. water and settled
  // index the tally's sums of the column in the water and on the bed (a sum
  // that stays 0 where the column has none there); a benthic column's bed is
  // the benthic store.
  struct Share {
    std::uint32_t column = 0;  // 0-based
    std::uint32_t water = 0, settled = 0;
  };
  std::vector<Share> shares;
  std::array<std::uint32_t, kNumBudgetElements + 1> shareFrom{};
  std::array<std::uint32_t, kNumBudgetElements> benthicFrom{};
  // Per column, a bit for each element the contents give it.
  std::vector<unsigned char> carries;
  // The stretches of the state's and the settled store's columns (0-based
  // within the tables' rows) that the sums cover; the columns whose settled
  // store is per m^2 of bed, summed apart: (0-based column, its sum); and
  // the shapes of the tables the sums were laid out for.
  int waterFirst = 0, waterWidth = 0, sedFirst = 0, sedWidth = 0;
  std::vector<std::array<int, 2>> perAreaSums;
  int laidA3dCols = -1, laidSedCols = -1, laidSedFirstCol = -1, laidNa3d = -1;
  // Work of the tallies, sized at set-up: each wet cell's first value in the
  // state and its volume, m^3; the sums of the state's columns times the
  // volumes (column's unit x m^3) and of the settled store's columns.
  std::vector<std::size_t> wetRowStart;
  std::vector<double> wetVolume;
  // Under the lake: the thicknesses and areas the wet cells above were
  // found from, their number and the row length; a tally that finds the
  // same thicknesses and areas, bit for bit, takes the same cells and
  // volumes (the water-quality step does not move the layers).
  std::vector<float> wetFromDZ, wetFromArea;
  std::size_t wetCount = 0, wetStride = 0;
  bool wetKnown = false;
  std::vector<double> waterSums, sedSums;

  // What the water body held at the last tally, by store.
  ElementAmounts water{}, settled{}, benthic{};
  // Terms since the first step, g.
  std::array<ElementAmounts, kNumBudgetTerms> crossed{};
  // What the water body held at the end of the last step; valid once a step
  // has ended.
  ElementAmounts heldAtStepEnd{};
  bool stepEnded = false;
  // What the water body held at the start of this step, after the driver's
  // changes.
  ElementAmounts heldAtStepStart{};
  // WQ3D.floorAdded at the first step: the floors count from there.
  std::vector<double> floorsAtFirstStep;

  void Add(BudgetTerm term, BudgetElement element, double grams) {
    crossed[static_cast<std::size_t>(term)][static_cast<std::size_t>(element)] += grams;
  }
};

}  // namespace peluna

namespace peluna_budget {

// Sizes the budget's tables for the model's columns; the terms start at 0.
void SetUpBudget(peluna::Model& m);

// The contents of every column from the current configuration and
// constants, and where the tallies find what each column carries.
void UpdateContents(peluna::Model& m);

// Tallies what the water body holds into budget.water, .settled and
// .benthic (the phytoplankton carbon contents brought up to date first; the
// benthic store includes what the benthic groups left in their exchange
// buffer for the water) and returns their sum.
peluna::ElementAmounts Tally(peluna::Model& m);

// What the floors added since the first step, by element, from WQ3D.floorAdded.
peluna::ElementAmounts FloorAmounts(const peluna::Model& m);

// At the start of a step, before the step changes the state: what the
// driver changed since the end of the last step goes to the lake term.
void StepStarts(peluna::Model& m);
// After the forcing data were imposed: their change since the start of the
// step goes to the forcing term.
void ForcingImposed(peluna::Model& m);
// At the end of a step.
void StepEnds(peluna::Model& m);

}  // namespace peluna_budget
