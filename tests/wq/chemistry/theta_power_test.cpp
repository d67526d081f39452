// The kinetics' temperature factor theta^(T - 20): the exponential form for
// a positive finite theta, pow's own values for every other theta.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "wq/chemistry/peluna_nutrients_theta.hpp"

namespace {

using peluna_utilities::ThetaPower;

TEST(ThetaPower, MatchesPowForEveryThetaAndTemperature) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double thetas[] = {1.08, 1.047, 1.0, 0.93, 1e-30, 0.0, -1.5, -2.0, inf, nan};
  const float temperatures[] = {-5.0f, 0.0f, 4.25f, 20.0f, 21.0f, 35.5f};
  for (const double theta : thetas) {
    const ThetaPower power(theta);
    for (const float T : temperatures) {
      // At T = 20 the exponent is 0 and pow gives 1 even for a zero, infinite or NaN theta; -1.5
      // at T = 4.25 gives NaN.
      const double expected = std::pow(theta, static_cast<double>(T) - 20.0);
      const double got = power(T);
      SCOPED_TRACE(testing::Message() << "theta " << theta << " T " << T);
      // NaN compares unequal to everything, itself included, so it needs its own branch.
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got));
      } else if (theta > 0.0 && std::isfinite(theta) && std::isfinite(expected) && expected > 0.0) {
        EXPECT_NEAR(got / expected, 1.0, 1e-13);
      } else {
        // Theta 1e-30 also lands here where pow leaves the range of a double: infinity at T = 0, 0
        // at T = 35.5.
        EXPECT_EQ(got, expected);
      }
    }
  }
}

}  // namespace
