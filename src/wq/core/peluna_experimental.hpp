// The preset experiments of the water-quality model, selected by the
// hard-wired setting exrf (0: none). An experiment acts through three hooks:
// at the end of the initialisation, before the processes of each step and
// after them. Experiment 10 also switches the acid-sulfate-soils module on
// in the configuration.
#pragma once

#include <span>

namespace peluna {
struct Model;
}

namespace peluna_experimental {

// Set-up at the end of the initialisation, when exrf is not 0: experiment 3
// sets the water temperature of every cell (waterTemperature, degC, one per
// cell) to 26 degC until the driver's next packing replaces it; experiment 6
// sets the Marovale minimum biomasses; 8 and 9 prepare the UV bands (nothing
// to prepare).
void EXPERIMENT_INIT(peluna::Model& model, std::span<float> waterTemperature);

// Before the processes of each step, when exrf is not 0: the notices of the
// acid-sulfate-soils experiment (10) and of experiment numbers without a
// step action of their own (all but 0, 2, 4, 6, 7 and 10).
void Experiment_pre(const peluna::Model& model);

// After settling and migration in each step, when exrf is not 0; no
// experiment acts there.
void EXPERIMENT_POST(const peluna::Model& model);

void ATTENUATION_INIT(std::span<float> waterTemperature);
void MAROVALE_INIT(peluna::Model& model);
void MULTIPLEUVBANDS();

}  // namespace peluna_experimental
