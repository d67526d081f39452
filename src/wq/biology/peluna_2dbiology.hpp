// Benthic biology: macroalgae (a generic model and Cladophora), seagrass,
// invertebrates (bivalves, polychaetes, crustacean grazers) and clams on the
// sediment points, with the filtration of the bottom water by bivalves and
// clams and the fish consumption of benthic prey.
//
// Order within a water-quality step: the phytoplankton step calls
// BIVALVEGRAZING and CLAMGRAZING before its group loop; the fish step calls
// BENTHOSCONSUMEDBYFISH once per fish group; after the state has been updated
// from the step record the frame calls DO2DBIOLOGY, which runs MACROALGAE,
// SEAGRASS, INVERTEBRATE and CLAMS and clears the fish-consumption columns.
// The nutrient, carbon and oxygen steps of the next water-quality step take
// the exchanges the benthic groups leave in WQ3D%buf.
//
// Group lists are walked by position j, group number g = list(j); state and
// buffer columns are taken by position, constants by group number (benthic
// slot: macroalga g -> g, seagrass -> 5, invertebrate g -> g + 5, clam
// g -> g + 8, counted from 1). Benthic biomass and stores are amounts per
// sediment point; divided by the sediment area they are areal densities.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "wq/biology/bio_step.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_2dbiology {

using Points = std::span<const int>;
using Values = std::span<const float>;

// ---- set-up -----------------------------------------------------------------------
// Sizes the per-point work arrays and takes the benthic group names; once,
// before CONFIGURE2DBIOLOGY.
void SETUP2DBIOLOGY(peluna::Model& m);
// Selects Cladophora (group 4 in the last position of amac), creates its work
// state once, and clamps the macroalgal internal stores to their ratio bounds.
void CONFIGURE2DBIOLOGY(peluna::Model& m);
// Keeps store/biomass within [minRatio, maxRatio] where the biomass is not
// zero (store 0 where it is); warns once per call and kind in the debug log.
void ENFORCEINTNUTLIMITS(const peluna::Model& m, float minRatio, float maxRatio, peluna::SedView store,
                         peluna::SedView biomass, std::string_view name);
// The same over the listed sediment points only, the store and the biomass
// given by their columns: the clamp of a step, which leaves the points
// without macroalgae in that step untouched.
void ENFORCEINTNUTLIMITS(peluna::Model& m, float minRatio, float maxRatio, int storeCol, int biomassCol,
                         Points points, std::string_view name);

// ---- the benthic step ---------------------------------------------------------------
void DO2DBIOLOGY(peluna::Model& m, const peluna::BioStepInputs& in, const peluna::BenthicOutputs& out,
                 Points sedPoints, std::int64_t step);
// Under the lake model, before the water takes the exchanges the benthos
// left in the buffer: a row the lake's layers have left since (above the
// new surface, or thinned to nothing) hands them on down its list to the
// next row with water (the deepest one for what is left at the bottom), so
// that none is lost with a row that dried.
void HANDONBENTHICEXCHANGES(peluna::Model& m);
void MACROALGAE(peluna::Model& m, const peluna::BioStepInputs& in, const peluna::BenthicOutputs& out,
                Points sedPoints);
void SEAGRASS(peluna::Model& m, const peluna::BioStepInputs& in, const peluna::BenthicOutputs& out,
              Points sedPoints);
void INVERTEBRATE(peluna::Model& m, const peluna::BioStepInputs& in, const peluna::BenthicOutputs& out,
                  Points sedPoints);
void CLAMS(peluna::Model& m, const peluna::BioStepInputs& in, const peluna::BenthicOutputs& out,
           Points sedPoints);

// ---- macroalgal group models (work on the macroalgae step's work arrays) -------------
void GENERICMACROALGA(peluna::Model& m, const peluna::BioStepInputs& in, int tsListIndex, int j, int g);
void CLADOPHORA(peluna::Model& m, const peluna::BioStepInputs& in, int tsListIndex, int j, int g);
// Grazing rate of the crustacean grazers per unit of preference-weighted
// prey biomass at each point (rate: one per point); adds their intake to
// the grazer food buffer.
void CRUSTACEANGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, std::span<float> rate, Points points,
                       int tsListIndex);

// ---- filtration, called by the phytoplankton step -----------------------------------
// Each returns the filtration pressure on phytoplankton at each listed cell
// (specific rate per day, 0 outside bottom cells) in `result`.
void BIVALVEGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, std::span<float> result,
                    std::span<const int> cells);
void CLAMGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, std::span<float> result,
                 std::span<const int> cells);

// ---- called by the fish step ------------------------------------------------------
// Fish group at position k of afsh eats macroalgae, seagrass and
// invertebrates under the listed cells; FEED is its feeding coefficient per
// cell number, read at each point's bottom cell [1/day x m3 of water per m2
// of bed]. Books amounts per sediment point per day: density excess x
// sediment area x FEED x preference.
void BENTHOSCONSUMEDBYFISH(peluna::Model& m, const peluna::BioStepInputs& in, std::span<const int> cells,
                           Values FEED, int k);

// ---- response functions -------------------------------------------------------------
// kb(slot) vB(slot)^(T - 20) for benthic slot `slot` (from 1).
void BENTHOSRESPIRATION(std::span<float> out, const peluna::Model& m, int slot, Values T);
float MACROLIGHT(float IK, float lightTop, float lightBot, float bedExt, float bedHeight);
float SALINITYPARABOLA(float Sop, float Bep, float Aep, float S);  // Aep + (Bep - Aep)(1 - S/Sop)^2
float SEAGRASSLIGHT(float IK, float I);
float INVERTOXYGEN(const peluna::Model& m, int slot, float DO);
float CLAMTEMP(float T);
float CLAMOXYGEN(const peluna::Model& m, int slot, float DO);
float CLAMSALINITY(const peluna::Model& m, float S);
float CLAMNUMBERS(float N, float B, float L);

}  // namespace peluna_2dbiology
