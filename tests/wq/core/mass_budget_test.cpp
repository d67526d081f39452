// The mass budget through the model's own set-up and step: the Lough Feeagh
// water quality in chlorophyll units, its chlorophytes' carbon to
// chlorophyll ratio left to the model (no fixed ratio in the constants),
// on a lake that warms by a degree an hour. The ratio is 0 at set-up and
// the step works it out anew from the temperature, every step.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "driven_lake.hpp"
#include "wq/core/peluna_budget.hpp"

namespace {

constexpr int kChlorophytes = 4;

struct AdaptingRatio : drivenlake::Lake {
  int hour = 0;

  AdaptingRatio() {
    zn = 8;
    dry = 1;
    std::string config = drivenlake::Read(drivenlake::kWaterQuality + "pelunaConfig.txt");
    drivenlake::SetLine(config, "! CorChla", "1");
    std::string constants = drivenlake::Read(drivenlake::kWaterQuality + "pelunaConst.txt");
    drivenlake::SetLine(constants, "Ycc(4)", "0.0");
    drivenlake::SetLine(constants, "KCa(4)", "0.2");
    dir.Write("pelunaConfig.txt", config);
    dir.Write("pelunaConst.txt", constants);
    for (const char* file : {"pelunaInit.txt", "pelunaSediment.txt", "pelunaGeochem.txt"}) {
      dir.Write(file, drivenlake::Read(drivenlake::kWaterQuality + file));
    }
    temperature = [this](int row) { return 6.0f + static_cast<float>(hour) - 0.5f * static_cast<float>(row); };
    Start(2005121.0f);
  }

  float Ratio() const { return m.params.biocon.Ycc[kChlorophytes - 1]; }
};

}  // namespace

// Every tally takes the chlorophytes' carbon at the ratio the last step
// left: what it holds is what contents worked out afresh from the
// constants of the moment give, and the chlorophytes' carbon is in it
// although their ratio, and so their content, was 0 at set-up.
TEST(MassBudget, TalliesPhytoplanktonCarbonAtTheRatioOfTheStep) {
  AdaptingRatio lake;
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  ASSERT_EQ(lake.Ratio(), 0.0f);
  const int column = lake.Column("CHLOR");
  const auto at = static_cast<std::size_t>(column - 1);
  float before = lake.Ratio();
  for (int step = 1; step <= 4; ++step) {
    lake.hour = step;
    const auto out = lake.Steps(step, step);
    ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
    ASSERT_NE(lake.Ratio(), before) << "step " << step << ": the ratio should follow the temperature";
    before = lake.Ratio();

    const peluna::ElementAmounts held = peluna_budget::Tally(lake.m);
    const double content = lake.m.budget.content[at][peluna::kBudgetC];
    EXPECT_DOUBLE_EQ(content, lake.Ratio() / lake.m.phyto.phytoUnitFactor) << "step " << step;
    ASSERT_GT(content * lake.Water(column), 0.0) << "step " << step;

    peluna_budget::UpdateContents(lake.m);
    const peluna::ElementAmounts afresh = peluna_budget::Tally(lake.m);
    for (std::size_t e = 0; e < held.size(); ++e) {
      EXPECT_EQ(held[e], afresh[e]) << "step " << step << ", element " << peluna::kBudgetElementNames[e];
    }
  }
}

// A tally takes the layers as they are now: a thickness or an area changed
// since the last tally (as the lake moves its layers between steps) moves
// what the water holds, as a budget laid out afresh finds it.
TEST(MassBudget, ATallyTakesTheThicknessesAndAreasOfTheMoment) {
  AdaptingRatio lake;
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  lake.hour = 1;
  const auto out = lake.Steps(1, 1);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  auto& d = lake.m.grid.DWQ;
  std::size_t wet = 0;
  while (wet < d.DZ.size() && !(d.DZ[wet] > 0.0f)) ++wet;
  ASSERT_LT(wet, d.DZ.size());
  struct Case {
    const char* name;
    std::vector<float>* values;
  };
  for (const Case& c : {Case{"thickness", &d.DZ}, Case{"area", &d.AREA}}) {
    const peluna::ElementAmounts before = peluna_budget::Tally(lake.m);
    float& value = (*c.values)[wet];
    const float kept = value;
    value = 2.0f * kept;
    const peluna::ElementAmounts moved = peluna_budget::Tally(lake.m);
    EXPECT_GT(moved[peluna::kBudgetC], before[peluna::kBudgetC]) << c.name;
    peluna_budget::UpdateContents(lake.m);
    const peluna::ElementAmounts afresh = peluna_budget::Tally(lake.m);
    for (std::size_t e = 0; e < moved.size(); ++e) {
      EXPECT_EQ(moved[e], afresh[e]) << c.name << ", element " << peluna::kBudgetElementNames[e];
    }
    value = kept;
    const peluna::ElementAmounts back = peluna_budget::Tally(lake.m);
    for (std::size_t e = 0; e < back.size(); ++e) {
      EXPECT_EQ(back[e], before[e]) << c.name << " restored, element " << peluna::kBudgetElementNames[e];
    }
  }
}
