// Physical properties of water for the water-quality processes: density
// (UNESCO 1981 equation of state with a pressure correction through the
// speed of sound) and dynamic viscosity (piecewise quadratic in temperature).
#pragma once

#include <span>

#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_utilities {

// Density [kg m-3] of water at temperature T [degC], salinity S [psu] and
// depth z [m below the surface].
float DENS(float T, float S, float z);
// DENS in two parts, for callers that keep the first while only the depth
// changes: the density at the surface, and from it the density at depth z.
// DensityAtDepth(T, S, z, SurfaceDensity(T, S)) == DENS(T, S, z).
double SurfaceDensity(float T, float S);
// SurfaceDensity with S^1.5 given as SalinityPower(S) gives it, for callers
// whose salinity repeats from call to call.
double SalinityPower(float S);
double SurfaceDensity(float T, float S, double salinityPower);
float DensityAtDepth(float T, float S, float z, double surface);

// Dynamic viscosity mu [Pa s] of every temperature in T [degC]. Temperatures
// below 0 or above 100 degC are reported on standard output (and in the
// debug report when it is open) and clamped to that limit in T itself, so
// callers pass a copy of their temperatures. mu and T do not overlap.
void CALCVISCOSITY(std::span<float> mu, std::span<float> T, const DebugReport& debug);

}  // namespace peluna_utilities
