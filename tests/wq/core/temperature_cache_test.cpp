// The per-cell temperature response kept between steps: a cell reuses its
// value only while its temperature and the parameter stay exactly the same,
// and the value it returns is always what a new evaluation gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include "wq/core/peluna_temperature_cache.hpp"

namespace {

TEST(TemperatureResponseCache, FollowsEveryChangeOfTemperatureOrParameter) {
  struct Call {
    std::size_t cell;
    float T;
    double theta;
    bool evaluated;  // the response had to be computed
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Call calls[] = {
      {0, 12.0f, 1.08, true},          // first use
      {1, 12.0f, 1.08, true},          // another cell, same temperature: its own entry
      {0, 12.0f, 1.08, false},         // unchanged: reused
      {0, 12.000001f, 1.08, true},     // the smallest change of temperature
      {1, 12.0f, 1.07, true},          // a changed parameter voids every cell
      {0, 12.000001f, 1.07, true},
      {0, nan, 1.07, true},            // a missing temperature is never taken as unchanged
      {0, nan, 1.07, true},
      {5, 4.0f, 1.07, true},           // a cell beyond the set-up size
      {5, 4.0f, 1.07, false},
  };
  peluna_utilities::TemperatureResponseCache cache;
  cache.Size(2);
  int step = 0;
  for (const Call& c : calls) {
    SCOPED_TRACE(step++);
    bool evaluated = false;
    const double v = cache.Get(c.cell, c.T, c.theta, [&](float T) {
      evaluated = true;
      return std::pow(c.theta, T - 20.0);
    });
    EXPECT_EQ(evaluated, c.evaluated);
    const double fresh = std::pow(c.theta, c.T - 20.0);
    if (std::isnan(fresh)) {
      EXPECT_TRUE(std::isnan(v));
    } else {
      EXPECT_EQ(v, fresh);  // bit for bit
    }
  }
}

}  // namespace
