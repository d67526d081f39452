// The phosphorus, nitrogen and silica cycles of the water column.
//
// DONUTRIENTS runs once per water-quality step with nutrients, after the
// oxygen and carbon steps: PHOSPHORUS (particulate and dissolved organic P,
// phosphate, particulate inorganic P with suspended solids, sediment
// release), NITROGEN (the same for N, with nitrification taken from the
// oxygen step and denitrification here) and, with diatoms, SILICA. Every
// process reads the state at the start of the step from WQ3D and writes the
// step record WQ3F; the biology has already added its uptake and excretion
// there as rates per day. Each routine closes the columns it owns:
//   POP, PON, DOP, DON (per pool)   at the start of their routine
//   PO4, NH4, NO3                    at the end of theirs, kept at or above
//                                    1e-10 by borrowing from labile DOP/DON
//   PIP, PIN, SiO2                   at the start of theirs
// Amounts are concentrations in the state's units, rates per day.
//
// Lists: `cells` are the water cells of the step (row i of WQ3F belongs to
// cells[i]), `sedPoints` the sediment points; both 0-based.
#pragma once

#include <span>
#include <string>

#include "wq/chemistry/nutrient_state.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_nutrients {

// Sizes the work arrays of the nutrient, carbon and oxygen routines once, for
// the model's grid and `sedPoints` sediment points.
void SizeChemistryWork(peluna::Model& m, int sedPoints);

void DONUTRIENTS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                 std::span<const int> sedPoints);
void PHOSPHORUS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                std::span<const int> sedPoints);
void NITROGEN(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
              std::span<const int> sedPoints);

// Particulate organic P and N: close, decompose into the dissolved pool of
// the same pool number (bacterially limited), resuspend settled matter.
void CALCPOP(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints);
void CALCPON(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints);
// Dissolved organic P and N: close, mineralise into PO4 and NH4.
void CALCDOP(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
void CALCDON(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
// CALCPOP then CALCDOP (CALCPON then CALCDON), with the bacterial factors of
// their breakdowns taken once for both.
void OrganicPhosphorus(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                       std::span<const int> sedPoints);
void OrganicNitrogen(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                     std::span<const int> sedPoints);
// The same two with the largest bottom stress of the points as the
// resuspension's quick test takes it (QuietStressBound), taken once by the
// caller for the step.
void OrganicPhosphorus(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                       std::span<const int> sedPoints, float stressBound);
void OrganicNitrogen(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                     std::span<const int> sedPoints, float stressBound);
// Phosphate: sorption on suspended solids, macroalgae exchange, close, floor.
void CALCPO4(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
// Ammonium and nitrate: sorption, denitrification (with labile DOC), macroalgae
// exchange, close, floors.
void CALCNH4ANDNO3(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
// Particulate inorganic P and N: close, resuspend with suspended solids 1 and 2.
void CALCPIP(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints);
void CALCPIN(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints);
// The rows of a print step (the sequencers call them): Files/Phosphorus.WC,
// .SED and, with the domain series, .ITS; Files/Nitrogen.WC, (.ITS) and .SED.
void PHOSPHORUSROWS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
void NITROGENROWS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
// Silica: close, static sediment release, floor.
void SILICA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
// The same with the start-of-step oxygen of the release (per cell of the
// grid, the listed cells set) taken once by the caller.
void SILICA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
            std::span<const float> releaseOxygen);
// Static sediment releases of the dissolved P and N species (nothing with the
// layered diagenesis model).
void PHOSPHORUSSEDFLUX(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
void NITROGENSEDFLUX(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
// Adds the settled organic (and inorganic) P and N to the step's sediment
// entries; called by nothing in the step.
void SEDIMENTNUTRIENTS(peluna::Model& m, std::span<const int> sedPoints);

// ---- derived outputs ---------------------------------------------------------
// Enables NITRF and DENIT when either is among the requested symbols
// (32-character, blank-padded, exact match).
void setupNutsDerivedVars(peluna::Model& m, std::span<const std::string> codes);
// The nitrogen nitrified (denitrified) per cell since the last call, 0 in
// cells without thickness; restarts the accumulator. One value per cell.
void RETURNNITRIFICATION(peluna::Model& m, std::span<const float> DZ, std::span<float> out);
void RETURNDENITRIFICATION(peluna::Model& m, std::span<const float> DZ, std::span<float> out);
// Totals of the current state per cell (0 in cells without thickness).
void RETURNTOTALNITROGEN(const peluna::Model& m, std::span<const float> DZ, std::span<float> out);
void RETURNTOTALKNITROGEN(const peluna::Model& m, std::span<const float> DZ, std::span<float> out);
// Stops with a report of the phosphorus pools when a cell is below 0.
void RETURNTOTALPHOSPHORUS(const peluna::Model& m, std::span<const float> DZ, std::span<float> out);

}  // namespace peluna_nutrients
