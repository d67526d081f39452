// The zooplankton step of the water-column biology, the grazing rates it
// shares with the phytoplankton step, and the functions of the zooplankton
// groups.
//
// Cells are 0-based cell numbers (rows of WQ3D.a3d); position k of the
// step's cell list is row k of WQ3F.a3d. Group numbers g run 1 to 5; i is the
// group's position in azoo. Biomass is carbon, mg C/L.
//
// Between the grazing and the zooplankton step a group's column of WQ3F
// carries its grazing rate per unit of preference-weighted food; the step
// ends by writing there the change of the group's biomass over the step, as
// every biomass column of WQ3F holds changes.
#pragma once

#include <optional>
#include <span>

#include "wq/biology/bio_step.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_3dbiology {

using Cells = std::span<const int>;

// Sizes the work arrays of the zooplankton step to the cells, once per run.
void SETUP_ZOOPLANKTON(peluna::Model& m);

// Respiration rate [1/day] of group g at the temperatures T [degC]:
// krz vZ^(T-20).
void ZOOPRESPIRATION(std::span<float> out, const peluna::Model& m, int g, std::span<const float> T);

// Salinity factor [-] of group g at the salinities S [psu]: 1 within the
// tolerated range; a parabola through Bez at 0 and at twice the limit
// outside it (groups 3 and 4 at both limits, group 5 below Smxz only).
void ZOOPSALINITY(std::span<float> out, const peluna::Model& m, int g, std::span<const float> S);

// Without a group: leaves in every group's column of WQ3F the group's
// grazing rate per unit of preference-weighted food, and notes the food
// saturation on print steps. With the group's position j (0-based): turns
// that column back into the group's total grazing rate [mg C/L/day].
// Does nothing unless zooplankton, phytoplankton and nutrients are simulated.
void ZOOPGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, std::optional<int> j = {});

// Every configured zooplankton group over one step.
void ZOOPLANKTON(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells);

}  // namespace peluna_3dbiology
