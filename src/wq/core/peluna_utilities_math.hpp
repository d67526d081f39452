// Special functions of the water-quality model: the exponential integral of
// the depth-integrated light limitation, the inverse hyperbolic sine of the
// wave bottom-stress estimate and the antilogarithm of the equilibrium
// solver.
#pragma once

#include <cmath>
#include <span>

namespace peluna_utilities {

// Exponential integral Ei(x), 0 at x = 0: a series for -2 < x < 22, a
// continued fraction elsewhere.
float EIB(float x);

// asinh of every element of x; out must not be longer than x.
void ASINH(std::span<float> out, std::span<const float> x);

// base^x, or 0 when x < -40 (below the solver's smallest concentrations).
// In line: the solver takes it for every species at every iteration.
inline double ANTILOG_GCHP(double x, double base) {
  if (x < -40.0) return 0.0;
  return std::pow(base, x);
}

}  // namespace peluna_utilities
