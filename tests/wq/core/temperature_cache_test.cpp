// The per-cell temperature response kept between steps: a cell reuses its
// value only while its temperature and the parameter stay exactly the same,
// and the value it returns is always what a new evaluation gives.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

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

// The key of a temperature-response slot tells every change of its
// parameters apart, a NaN parameter keeping its values and the sign of a
// zero voiding them; the responses of a list come by cell number, whatever
// the order of the list.
TEST(TemperatureResponseCache, KeyedListsFollowTheParametersBitForBit) {
  struct Slot {
    std::array<float, 3> vT{}, Tsta{}, Topt{}, Tmax{}, k{}, a{}, b{};
    float c = 0.0f;
  } p;
  p.vT[1] = 1.05f;
  p.Tmax[1] = std::numeric_limits<float>::quiet_NaN();  // never compares equal
  const std::array<float, 3> T{10.0f, 15.0f, 20.0f};
  peluna_utilities::ResponseCache<peluna_utilities::TemperatureKey> cache;
  cache.Size(T.size());
  int evaluations = 0;
  auto run = [&](std::vector<int> cells) {
    std::vector<float> out(cells.size());
    peluna_utilities::CachedResponses(std::span<float>(out), cache, peluna_utilities::TemperatureKeyOf(p, 1), cells,
                                      std::span<const float>(T), [&](float t) {
                                        ++evaluations;
                                        return static_cast<float>(std::pow(static_cast<double>(p.vT[1]), t - 20.0));
                                      });
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(out[i], static_cast<float>(std::pow(static_cast<double>(p.vT[1]),
                                                    T[static_cast<std::size_t>(cells[i])] - 20.0)));
    }
  };
  run({0, 1, 2});
  EXPECT_EQ(evaluations, 3);
  run({2, 0});  // the same parameters, NaN included, another order: all kept
  EXPECT_EQ(evaluations, 3);
  p.a[1] = -0.0f;  // +0 to -0: a change
  run({2, 0});
  EXPECT_EQ(evaluations, 5);
  p.vT[1] = 1.07f;
  run({1});
  EXPECT_EQ(evaluations, 6);
}

}  // namespace
