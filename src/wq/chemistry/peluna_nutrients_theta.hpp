// The temperature factor theta^(T - 20) of the kinetics.
#pragma once

#include <cmath>

namespace peluna_utilities {

// theta^(T - 20) with ln(theta) worked out once: exp of a product costs well
// under half of a pow for every cell whose temperature misses the caches. A
// theta that is not a positive finite number keeps pow, whose values at 0,
// at a negative base and beyond the finite range the exponential form would
// not give.
class ThetaPower {
 public:
  explicit ThetaPower(double theta)
      : theta_(theta), lnTheta_(theta > 0.0 && std::isfinite(theta) ? std::log(theta) : 0.0),
        viaExp_(theta > 0.0 && std::isfinite(theta)) {}
  double operator()(float T) const {
    const double x = static_cast<double>(T) - 20.0;
    return viaExp_ ? std::exp(lnTheta_ * x) : std::pow(theta_, x);
  }

 private:
  double theta_;
  double lnTheta_;
  bool viaExp_;
};

}  // namespace peluna_utilities
