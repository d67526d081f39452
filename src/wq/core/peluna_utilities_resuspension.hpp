// Resuspension of settled particulate matter by the bottom shear stress, one
// formula for every particulate quantity of the model:
//   flux = r (S - sc) rho / (k + rho),  rho = C / D  (settled amount per m2),
// 0 below the critical stress sc, and never more than rho / DT, the rate that
// lifts the whole settled amount within one time step.
#pragma once

#include <span>

#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_utilities {

// Fills flux [unit of C per m2 of sediment per s] for each listed bottom
// point; the length of flux is the number of points, and C (settled amount),
// S (bottom shear stress) and D (sediment area, m2) hold at least that many
// values in the same order. r: resuspension rate constant; sc: critical
// shear stress; k: half-saturation constant [unit of C per m2]; DT: time
// step [s]. Points with nothing settled, no sediment area or a stress at or
// below sc get 0. With the debug report open it notes start and end there.
void RESUSPENSION(std::span<float> flux, std::span<const float> C, std::span<const float> S,
                  std::span<const float> D, float r, float sc, float k, float DT, const DebugReport& debug);

}  // namespace peluna_utilities
