// A value that is not finite in the water-quality state stops the step that
// made it, naming the variable, the cell (its layer list, level and depth)
// and the date, instead of spreading into the lake's layers and stopping the
// lake a day later on a symptom. Run through the model's own set-up and
// step on a lake of one layer list with the Lough Feeagh water quality.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "driven_lake.hpp"
#include "wq/core/peluna_utilities_finite.hpp"

namespace {

using drivenlake::kFeeagh;

// Five rows of 1 m of water under a dry top row, hourly steps from
// 2005-05-01 (day 121).
struct Lake : drivenlake::Lake {
  Lake() {
    zn = 6;
    dry = 1;
    const auto wq = kFeeagh + "water-quality/";
    for (const char* name :
         {"pelunaConfig.txt", "pelunaConst.txt", "pelunaGeochem.txt", "pelunaSediment.txt", "pelunaInit.txt"}) {
      std::filesystem::copy_file(wq + name, dir.path() / name);
    }
    Start(2005121.0f);
  }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Injection {
  const char* what;
  // Before step `step`: what the lake or a hand edit puts in.
  std::function<void(Lake&)> inject;
  std::vector<std::string> named;  // texts the stop must show
};

}  // namespace

// Each row puts one non-finite value in at the fourth step; the run stops at
// the end of that step (not before, not after), the three steps before it
// having passed the same check on sound values.
TEST(NonFiniteState, StopsAtTheFirstNamingVariableCellAndDate) {
  const std::vector<Injection> rows = {
      // The lake hands a temperature that is not a number to the third
      // wet row: every process that reads the temperature there makes NaN.
      {"a NaN temperature from the lake",
       [](Lake& l) { l.temperature = [](int row) { return row == 3 ? kNaN : 15.0f; }; },
       {"in cell 4 (layer list 1, level 4) at 2.50 m depth", "= NaN"}},
      // An infinite concentration of oxygen in the bottom cell.
      {"an infinite oxygen concentration",
       [](Lake& l) { l.m.WQ3D.a3d(5, l.Column("DO")) = kInf; },
       {"DO = +Infinity in cell 6 (layer list 1, level 6) at 4.50 m depth"}},
      // An infinite settled amount of phosphate on the bed of the second wet
      // row (the step's processes make it NaN).
      {"an infinite settled amount",
       [](Lake& l) { l.m.WQ3D.sed(2, l.m.cols.SedColumnOf(l.Column("PO4"))) = kInf; },
       {"settled PO4 = ", "in the sediment point 3 under cell 3 (layer list 1, level 3)"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Lake lake;
    ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
    auto o = lake.Steps(1, 3);
    ASSERT_FALSE(o.stopped) << o.stopMessage << o.stopDetails;
    ASSERT_TRUE(peluna_main::StateFinite(lake.m, lake.m.frame->vec));
    row.inject(lake);
    int last = 0;
    o = lake.Steps(4, 6, [&](int step) { last = step; });
    ASSERT_TRUE(o.stopped) << o.out;
    EXPECT_EQ(last, 4);
    const std::string text = o.stopMessage + "\n" + o.stopDetails;
    EXPECT_NE(text.find("not finite"), std::string::npos) << text;
    // Day 121 of 2005 at 04:00, the end of the fourth hourly step.
    EXPECT_NE(text.find("2005-05-01"), std::string::npos) << text;
    for (const auto& s : row.named) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
}

// The check's sweep reads four floats or two doubles at a time and the rest
// one by one: a value that is not finite is found at every position of
// stretches of every length up to three vectors, and the largest finite
// values and -0 are not mistaken for one.
TEST(NonFiniteState, TheSweepFindsEveryPositionAndOnlyNonFiniteValues) {
  const double values[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::max(), -0.0,
                           std::numeric_limits<double>::denorm_min()};
  for (int n = 0; n <= 12; ++n) {
    for (int at = 0; at < n; ++at) {
      for (const double x : values) {
        std::vector<float> f(static_cast<std::size_t>(n), 1.5f);
        std::vector<double> d(static_cast<std::size_t>(n), -2.5);
        const auto i = static_cast<std::size_t>(at);
        f[i] = std::isfinite(x) ? (x > 1.0 ? std::numeric_limits<float>::max() : static_cast<float>(x))
                                : static_cast<float>(x);
        d[i] = x;
        EXPECT_EQ(peluna_utilities::AllFinite(std::span<const float>(f)), std::isfinite(f[i])) << n << at << x;
        EXPECT_EQ(peluna_utilities::AllFinite(std::span<const double>(d)), std::isfinite(x)) << n << at << x;
      }
    }
  }
}
