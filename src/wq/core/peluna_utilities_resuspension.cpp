/*
 * Computes a lifting rate point by point from stress, settled amount and area, then limits it so
 * that one time step cannot remove more than is there.
 */
#include "wq/core/peluna_utilities_resuspension.hpp"

#include <ostream>

namespace peluna_utilities {

void RESUSPENSION(std::span<float> flux, std::span<const float> C, std::span<const float> S,
                  std::span<const float> D, float r, float sc, float k, float DT, const DebugReport& debug) {
  constexpr std::string_view kRoutine = "RESUSPENSION";
  if (debug.file) *debug.file << "      Start resuspension routine...\n";
  const std::size_t n = flux.size();
  detail::RequireLength(kRoutine, C, n);
  detail::RequireLength(kRoutine, S, n);
  detail::RequireLength(kRoutine, D, n);
  for (std::size_t i = 0; i < n; ++i) {
    float f = 0.0f;
    // Nothing settled, nothing to lift: a store at or below 0 never turns the
    // cap below into a negative flux.
    if (C[i] > 0.0f && !(S[i] < sc)) {
      const double c = C[i];
      // The header's formula multiplied through by D, which avoids dividing by the area.
      f = detail::FiniteOrZero((static_cast<double>(S[i]) - sc) * r * c / (static_cast<double>(k) * D[i] + c));
      // With c = 4, D = 1 and DT = 10 the cap is 0.4, so a rate of 0.67 is cut to 0.4. Zero area
      // gives cap 0.
      const double cap = D[i] > 0.0f ? c / (static_cast<double>(DT) * D[i]) : 0.0;
      if (cap < f) f = static_cast<float>(cap);
    }
    flux[i] = f;
  }
  if (debug.file) *debug.file << "      resuspension routine OK\n";
}

}  // namespace peluna_utilities
