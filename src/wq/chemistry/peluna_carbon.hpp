// The carbon cycle of the water column: particulate and dissolved organic
// carbon, heterotrophic bacteria and the exchanges of dissolved inorganic
// carbon.
//
// DOCARBON runs once per water-quality step with nutrients, after the oxygen
// step (whose new oxygen is already in WQ3F) and before the nutrient step:
// CALCPOC, CALCDOC, HETEROTROPHICBACTERIA (with bacteria) and CALCDIC (with
// inorganic carbon). POC, DOC and the bacteria are closed here; DIC only
// collects rates per day, for the geochemistry to close. Oxygen used by
// mineralisation and respiration is taken from the new oxygen as amounts,
// never below 1e-10.
// Bacteria hold 1 unit of nitrogen per 7.714 of carbon and 1 of phosphorus
// per 17.41; every bacterial N or P flow is the carbon flow over these.
#pragma once

#include <span>
#include <string>

#include "wq/chemistry/nutrient_state.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_carbon {

void DOCARBON(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
              std::span<const int> sedPoints);
// Particulate organic carbon: close, decompose into DOC, resuspend, take in
// the benthic buffers, floor.
void CALCPOC(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints);
// Dissolved organic carbon: close, mineralise (labile pool into bacteria when
// they are simulated, else with oxygen into DIC), photolysis of refractory
// DOC under UVA, static sediment release, floor.
void CALCDOC(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
// CALCPOC then CALCDOC, with the bacterial factors of their breakdowns taken
// once for both.
void OrganicCarbon(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                   std::span<const int> sedPoints);
// Bacteria: close, resuspend, respire, excrete, floor.
void HETEROTROPHICBACTERIA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                           std::span<const int> sedPoints);
// The same two with the largest bottom stress of the points as the
// resuspension's quick test takes it (QuietStressBound), taken once by the
// caller for the step.
void OrganicCarbon(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                   std::span<const int> sedPoints, float stressBound);
void HETEROTROPHICBACTERIA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                           std::span<const int> sedPoints, float stressBound);
// OrganicCarbon, returning the bacterial temperature factors of the listed
// cells that its breakdowns used where the bacterial memo keeps them (until
// its next use), else nothing; and HETEROTROPHICBACTERIA with such factors
// (worked out itself when they are not given for every listed cell).
std::span<const float> OrganicCarbonKeepingFactors(peluna::Model& m, const peluna::CellPhysics& ph,
                                                   std::span<const int> cells, std::span<const int> sedPoints,
                                                   float stressBound);
void HETEROTROPHICBACTERIA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                           std::span<const int> sedPoints, float stressBound, std::span<const float> keptFactors);
// DIC rates of the macroalgae, the seagrass and the air-water CO2 exchange,
// for the partial pressure pCO2 [atm] of every cell of the grid.
void CALCDIC(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const float> pCO2);
// The pCO2 (atm) per cell of the grid that the air-water exchange reads, in
// the carbon work: at the surface cells of the list, that of the water they
// hold at the start of the step; elsewhere the last equilibration's. Stops
// with "pCO2 error" when the geochemistry does not provide pCO2.
std::span<const float> PCO2OfTheWater(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
// Beach wrack: nothing to do.
void UPDATEBEACHWRACK(peluna::Model& m);

// ---- derived outputs ---------------------------------------------------------
// Enables the bacterial excretion (BACNEX, BACPEX, BACCEX) and uptake (BACNUP,
// BACPUP, BACCUP) outputs when one of a group is requested; stops when
// bacteria are not simulated.
void setupCarbonDerivedVars(peluna::Model& m, std::span<const std::string> codes);
// Accumulated amounts per cell since the last call (0 in cells without
// thickness); each call restarts its accumulator.
void RETURNBACPEXCRETION(peluna::Model& m, std::span<const float> DZ, std::span<float> out);
void RETURNBACNEXCRETION(peluna::Model& m, std::span<const float> DZ, std::span<float> out);
void RETURNBACCEXCRETION(peluna::Model& m, std::span<const float> DZ, std::span<float> out);
void RETURNBACPUPTAKE(peluna::Model& m, std::span<const float> DZ, std::span<float> out);
void RETURNBACNUPTAKE(peluna::Model& m, std::span<const float> DZ, std::span<float> out);
void RETURNBACCUPTAKE(peluna::Model& m, std::span<const float> DZ, std::span<float> out);
// Totals of the current state per cell (0 in cells without thickness).
void RETURNTOTALORGANICCARBON(const peluna::Model& m, std::span<const float> DZ, std::span<float> out);
void RETURNTOTALPARTORGCARBON(const peluna::Model& m, std::span<const float> DZ, std::span<float> out);
void RETURNBIOCHEMICALOXYGENDEMAND(const peluna::Model& m, std::span<const float> DZ, std::span<float> out);
// Stops without refractory pools.
void RETURNCHEMICALOXYGENDEMAND(const peluna::Model& m, std::span<const float> DZ, std::span<float> out);
// Total alkalinity, mg CaCO3/L, from DIC (mg C/L), pH and the temperature
// (degC) per cell; stops without inorganic carbon.
void RETURNTOTALALKALINITY(const peluna::Model& m, std::span<const float> DZ, std::span<const float> temperature,
                           std::span<float> out);

}  // namespace peluna_carbon
