#include "wq/core/peluna_utilities_math.hpp"

#include <cmath>

#include "common/saturatingint.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_utilities {

float EIB(float x) {
  if (x == 0.0f) return 0.0f;
  if (std::isnan(x)) return x;
  const double v = x;
  const double ax = std::fabs(v);
  if (std::fabs(v - 10.0) < 12.0) {
    // Series Ei(x) = gamma + ln|x| + sum x^k / (k k!), summed from its tail
    // with a number of terms that grows with |x|; 1.7810724 = exp(gamma).
    const int N = 10 + 2 * static_cast<int>(ax);
    double s = 1.0 / ((N + 1.0) * (N + 1.0));
    for (int k = N; k >= 1; --k) s = (k * s * v + 1.0) / (static_cast<double>(k) * k);
    return static_cast<float>(std::log(1.7810724f * ax) + v * s);
  }
  // Continued fraction of the asymptotic expansion; |x| >= 2 here, and the
  // saturated integer part keeps the term count at 5 for huge arguments.
  const int m = 5 + 20 / zlt::SaturatingInt(ax);
  double s = v;
  for (int k = m; k >= 1; --k) s = 1.0 / (1.0 / s - 1.0 / k) + v;
  return static_cast<float>(std::exp(v) / s);
}

void ASINH(std::span<float> out, std::span<const float> x) {
  detail::RequireLength("ASINH", x, out.size());
  // std::asinh rather than ln(sqrt(x^2 + 1) + x): the same function without
  // the cancellation that makes the latter -Inf for large negative x.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(std::asinh(static_cast<double>(x[i])));
}

}  // namespace peluna_utilities
