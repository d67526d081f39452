#include "wq/core/peluna_utilities_math.hpp"

#include <cmath>

#include "common/saturatingint.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_utilities {

namespace {

// Largest term counts: the series runs to 10 + 2 * 21 terms (|x| < 22), the
// continued fraction to 5 + 20 / 2.
constexpr int kSeriesTerms = 52;
constexpr int kFractionTerms = 15;

// k and k * k as doubles (exact), and the quotient 1 / k (rounded as the
// division in the loop would round it), for the loops below: a look-up in
// place of a conversion, a product or a division per term.
struct EibTables {
  double k[kSeriesTerms + 1];
  double kk[kSeriesTerms + 1];
  double inv[kFractionTerms + 1];
};
constexpr EibTables MakeEibTables() {
  EibTables t{};
  for (int k = 0; k <= kSeriesTerms; ++k) {
    t.k[k] = static_cast<double>(k);
    t.kk[k] = static_cast<double>(k) * k;
  }
  t.inv[0] = 0.0;
  for (int k = 1; k <= kFractionTerms; ++k) t.inv[k] = 1.0 / k;
  return t;
}
constexpr EibTables kEib = MakeEibTables();

}  // namespace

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
#pragma GCC unroll 4
    for (int k = N; k >= 1; --k) s = (kEib.k[k] * s * v + 1.0) / kEib.kk[k];
    return static_cast<float>(std::log(1.7810724f * ax) + v * s);
  }
  // Continued fraction of the asymptotic expansion; |x| >= 2 here, and the
  // saturated integer part keeps the term count at 5 for huge arguments.
  const int m = 5 + 20 / zlt::SaturatingInt(ax);
  double s = v;
#pragma GCC unroll 4
  for (int k = m; k >= 1; --k) s = 1.0 / (1.0 / s - kEib.inv[k]) + v;
  return static_cast<float>(std::exp(v) / s);
}

void ASINH(std::span<float> out, std::span<const float> x) {
  detail::RequireLength("ASINH", x, out.size());
  // std::asinh rather than ln(sqrt(x^2 + 1) + x): the same function without
  // the cancellation that makes the latter -Inf for large negative x.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(std::asinh(static_cast<double>(x[i])));
}

}  // namespace peluna_utilities
