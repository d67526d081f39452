// Respiration and salinity responses of the zooplankton groups, per listed
// cell: the respiration rate grows by vZ per degree above 20 degC; the
// salinity factor is 1 inside the group's tolerated range and follows a
// parabola through Bez at salinity 0 (and at twice the limit) outside it.
#include <cmath>

#include "wq/biology/peluna_3dbiology_consumers.hpp"
#include "wq/biology/peluna_3dbiology_zoo.hpp"

namespace peluna_3dbiology {

using consumers::SalinityCurve;

double ZooRespirationRate(double krz, const peluna_utilities::ThetaPower& vZ, float T) { return krz * vZ(T); }

void ZOOPRESPIRATION(std::span<float> out, const peluna::Model& m, int g, std::span<const float> T) {
  const auto s = static_cast<std::size_t>(g - 1);
  const double krz = m.params.zoop.krz[s];
  const peluna_utilities::ThetaPower vZ(m.params.zoop.vZ[s]);
  for (std::size_t k = 0; k < T.size(); ++k) out[k] = static_cast<float>(ZooRespirationRate(krz, vZ, T[k]));
}

float ZooSalinityFactor(const peluna_params::ZoopParams& z, int g, float S) {
  const auto s = static_cast<std::size_t>(g - 1);
  const float B = z.Bez[s];
  float f = 1.0f;
  if (g == 3 || g == 4) {
    if (S < z.Smnz[s]) f = SalinityCurve(S, z.Smnz[s], B);
    if (S > z.Smxz[s]) f = SalinityCurve(S, z.Smxz[s], B);
  } else if (g == 5) {
    if (S < z.Smxz[s]) f = SalinityCurve(S, z.Smxz[s], B);
  }
  return f;
}

void ZOOPSALINITY(std::span<float> out, const peluna::Model& m, int g, std::span<const float> S) {
  for (std::size_t k = 0; k < S.size(); ++k) out[k] = ZooSalinityFactor(m.params.zoop, g, S[k]);
}

}  // namespace peluna_3dbiology
