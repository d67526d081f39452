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
// These are defined inline: the density step works them out for most
// cells with water in every step, and a call would save and restore the
// step's values around each of them. The constants are single precision,
// the arithmetic double and the density at depth stored in single precision.
namespace detail {
// The surface density of water without salt, before the salt's terms.
inline double PureWaterDensity(double t) {
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double t4 = t3 * t;
  const double t5 = t4 * t;
  return 999.842594f + 6.793952e-2f * t - 9.095290e-3f * t2 + 1.001685e-4f * t3 - 1.120083e-6f * t4 +
         6.536332e-9f * t5;
}
// The density at depth from the surface density, with the salt's term of
// the speed of sound given.
inline float DensityAtDepth(double t, double saltSound, float z, double surface) {
  const double t2 = t * t;
  const double p = static_cast<double>(z) * 10.045f * 0.01f;  // bar
  const double c = 1449.1f + 0.0821f * p + 4.55f * t - 0.045f * t2 + saltSound;  // m s-1
  const double c2 = c * c;
  return static_cast<float>(surface + 1.0e5f * p / c2 * (1.0 - 2.0 * p / c2));
}
// The salt's term of the speed of sound (m s-1) at salinity s.
inline double SaltSound(double s) { return 1.34f * (s - 35.0f); }
}  // namespace detail
inline double SurfaceDensity(float T, float S, double salinityPower) {
  const double t = T;
  const double s = S;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double t4 = t3 * t;
  const double rw = detail::PureWaterDensity(t);
  return rw + s * (0.824493f - 4.0899e-3f * t + 7.6438e-5f * t2 - 8.2467e-7f * t3 + 5.3875e-9f * t4) +
         salinityPower * (-5.72466e-3f + 1.0227e-4f * t - 1.6546e-6f * t2) + 4.8314e-4f * s * s;
}
inline float DensityAtDepth(float T, float S, float z, double surface) {
  return detail::DensityAtDepth(T, detail::SaltSound(S), z, surface);
}
// The two parts at salinity +0, for callers whose cells mostly hold fresh
// water: FreshSurfaceDensity(T) == SurfaceDensity(T, +0) for every finite T
// and FreshDensityAtDepth(T, z, r) == DensityAtDepth(T, +0, z, r), bit for
// bit. With s = +0 and t finite the salt's terms of the surface density are
// zeros, and a zero added to the pure water's density leaves it as it is
// (+0 where it is itself a zero); the speed of sound's salt term is that of
// s = 0 exactly.
inline double FreshSurfaceDensity(float T) { return detail::PureWaterDensity(T) + 0.0; }
inline float FreshDensityAtDepth(float T, float z, double surface) {
  constexpr double kFreshSaltSound = 1.34f * (0.0 - 35.0f);
  return detail::DensityAtDepth(T, kFreshSaltSound, z, surface);
}

// Dynamic viscosity mu [Pa s] of every temperature in T [degC]. Temperatures
// below 0 or above 100 degC are reported on standard output (and in the
// debug report when it is open) and clamped to that limit in T itself, so
// callers pass a copy of their temperatures. mu and T do not overlap.
void CALCVISCOSITY(std::span<float> mu, std::span<float> T, const DebugReport& debug);

// mu [Pa s] at the temperatures temp[cells[i]] of listed cells, as
// CALCVISCOSITY gives it. Whether every one lies in 0 .. 100 degC: where one
// does not (or is no number), mu is to be taken from CALCVISCOSITY, which
// reports and clamps it.
bool ViscositiesOfCells(std::span<float> mu, std::span<const float> temp, std::span<const int> cells);

}  // namespace peluna_utilities
