// The higher consumers of the water column: the fish groups with their
// grazing, recruitment and spawning, the fish eggs and larvae, the jellyfish
// and the decay of sloughed vegetation.
//
// Cells are 0-based cell numbers (rows of WQ3D.a3d); position k of the
// step's cell list is row k of WQ3F.a3d. Fish group numbers g run 1 to 3,
// positions j in afsh from 0. Fish biomass is carbon, mg C/L.
//
// Within one step a fish group's column of WQ3F holds, in turn, its grazing
// factor (from the phytoplankton step's call of FISHGRAZING), its
// consumption rate and its new biomass; the fish step ends, as every owner
// of a biomass column, by leaving there the change over the step.
#pragma once

#include <optional>
#include <span>

#include "wq/biology/bio_step.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_3dbiology {

using Cells = std::span<const int>;

// Threshold of fish and benthic prey: only the part above it is available.
inline constexpr float kMinPreyFish = 0.01f;

// The sediment point whose benthic groups the fish of `cell` feed on: the
// point under the cell when the cell is its bottom cell and the point has
// sediment area; -1 otherwise. Each point is thus eaten through one cell.
inline int FeedingPointOf(const peluna::BioStepInputs& in, int cell) {
  const auto c = static_cast<std::size_t>(cell);
  if (c >= in.bot2sed.size()) return -1;
  const int s = in.bot2sed[c];
  if (s < 0 || static_cast<std::size_t>(s) >= in.sed2bot.size() || in.sed2bot[static_cast<std::size_t>(s)] != cell) {
    return -1;
  }
  return in.sedArea[static_cast<std::size_t>(s)] > 0.0f ? s : -1;
}

// Checks the fish, jellyfish and egg configuration and sizes the work arrays
// of their steps, once per run.
void SETUP_FISH(peluna::Model& m);

// ---- fish groups -----------------------------------------------------------------

// Respiration rate [1/day] of group g: krF vF^(T-20).
void FISHRESPIRATION(std::span<float> out, const peluna::Model& m, int g, std::span<const float> T);
// Salinity factor [-]: 1 between SmnF and SmxF, a parabola through BeF at 0
// (and at twice the bound) outside.
void FISHSALINITY(std::span<float> out, const peluna::Model& m, int g, std::span<const float> S);
// Oxygen factor [-]: 1 below DOmF, KDOF / (KDOF + O) from there on.
void FISHOXYGEN(std::span<float> out, const peluna::Model& m, int g, std::span<const float> O);
// Numbers after losing L of the biomass B: (1 - L/B) N, never below 0 (0
// where B is 0).
void FISHNUMBERS(std::span<float> out, std::span<const float> N, std::span<const float> B, std::span<const float> L);

// Without a group: leaves in every fish group's column of WQ3F its grazing
// factor (consumption per unit of preference-weighted food), writes the
// grazing row on print steps and the carbon-flux row at every call. With
// the group's position j: multiplies that column by the group's weighted
// food, turning the factor into the consumption rate [mg C/L/day].
void FISHGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, std::optional<int> j = {});
// Bird predation factor x / (x + IkF(g)), 0 where the sum is 0; no step
// uses it.
void FISHBIRDS(std::span<float> out, const peluna::Model& m, int g, std::span<const float> x);

// Every configured fish group over one step, then recruitment and spawning.
void FISH(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells);

// On the new biomass and numbers in the fish columns of WQ3F: each class
// passes Krecruit dt of its biomass and numbers to the next; inside the
// spawning window the last class gives Kspawn dt of its biomass to the
// first, which gains fishletDensity fish per unit of it.
void FISHRECRUITMENT(peluna::Model& m, Cells cells);
void FISHSPAWNING(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells);

// ---- eggs and larvae -----------------------------------------------------------

// Creates the per-point memory of the eggs: no development, the averaged
// temperature that of the cell above each point, the clocks stopped.
void SETUPEGGSANDLARVAE(peluna::Model& m, const peluna::BioStepInputs& in);
void EGGSANDLARVAE(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, Cells points);

// ---- jellyfish -------------------------------------------------------------------

// P / (KBODj + P), 0 where the sum is 0.
void JELLYDETRITUS(std::span<float> out, const peluna::Model& m, int g, std::span<const float> P);
// (S - Sop) / (S - 2 Sop + Bep) above Sop where the denominator is positive,
// else 0; k is the 0-based salinity slot.
void JELLYSALINITY(std::span<float> out, const peluna::Model& m, int k, std::span<const float> S);
void JELLYFISH(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells);

// ---- sloughed vegetation -----------------------------------------------------------

void SLOUGHEDVEGETATION(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, Cells points);

}  // namespace peluna_3dbiology
