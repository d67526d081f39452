// Resuspension constants of the particle classes that have no constants of
// their own for it: the suspended-solid groups and the labile and refractory
// particulate organic matter. The configuration sets them for the run from
// the sediment's composite resuspension rate (0 with resuspension off) and
// half-saturation mass.
#pragma once

#include <array>

namespace peluna {

struct ParticleResuspension {
  std::array<float, 6> alpSS{};   // resuspension rate per suspended-solid group, g/m^2/day
  std::array<float, 6> KTSS{};    // half-saturation mass per suspended-solid group, g
  std::array<float, 2> alpPOM{};  // the same for labile and refractory organic particles
  std::array<float, 2> KTPOM{};
};

}  // namespace peluna
