// Coefficients are single-precision constants; the arithmetic runs in double
// precision and the result is stored in single precision.
#include "wq/core/peluna_utilities_water.hpp"

#include <cmath>
#include <ostream>

#include "common/console.hpp"

namespace peluna_utilities {

double SalinityPower(float S) { return std::pow(static_cast<double>(S), 1.5f); }

double SurfaceDensity(float T, float S) { return SurfaceDensity(T, S, SalinityPower(S)); }

float DENS(float T, float S, float z) { return DensityAtDepth(T, S, z, SurfaceDensity(T, S)); }

namespace {

// mu(T) of a temperature (mPa s, returned in Pa s).
float Viscosity(float T32) {
  const double t = T32;
  double m;  // mPa s
  if (t <= 20.0) {
    m = 1.7789f - 0.0556f * t + 0.0008f * t * t;
  } else if (t <= 60.0) {
    m = 1.5471f - 0.0323f * t + 0.0002f * t * t;
  } else {
    m = 1.1026f - 0.0141f * t + 0.00006f * t * t;
  }
  return static_cast<float>(m / 1000.0);
}

// mu(T) of every temperature; whether one lies out of 0 .. 100 degC.
bool Viscosities(std::span<float> mu, std::span<const float> T) {
  bool outOfRange = false;
  for (std::size_t i = 0; i < T.size(); ++i) {
    const float T32 = T[i];
    outOfRange |= (T32 < 0.0f) | (T32 > 100.0f);
    mu[i] = Viscosity(T32);
  }
  return outOfRange;
}

}  // namespace

bool ViscositiesOfCells(std::span<float> mu, std::span<const float> temp, std::span<const int> cells) {
  bool inRange = true;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float T32 = temp[static_cast<std::size_t>(cells[i])];
    inRange &= (T32 >= 0.0f) & (T32 <= 100.0f);
    mu[i] = Viscosity(T32);
  }
  return inRange;
}

void CALCVISCOSITY(std::span<float> mu, std::span<float> T, const DebugReport& debug) {
  detail::RequireLength("CALCVISCOSITY", T, mu.size());
  T = T.first(mu.size());
  // One pass as a rule: temperatures out of range are clamped and every
  // value is worked out again from the clamped ones.
  if (!Viscosities(mu, T)) return;
  constexpr const char* kLines = " FUNCTION mu_T: a temperature is out of range,\n      assuming the limit (0 or 100),\n";
  zlt::Out() << kLines;
  if (debug.file) *debug.file << kLines;
  for (float& t : T) {
    if (t < 0.0f) t = 0.0f;
    if (t > 100.0f) t = 100.0f;
  }
  (void)Viscosities(mu, T);
}

}  // namespace peluna_utilities
