#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "hydro/setup/trtypes.hpp"
#include "hydro/setup/trutilities.hpp"
#include "support/testsupport.hpp"

using testsupport::Capture;
using testsupport::Lines;
namespace tu = trutilities;

namespace {

struct LogCapture {
  std::ostringstream text;
  zlt::RunLogScope scope{text};
  std::vector<std::string> lines() const { return Lines(text.str()); }
};

}  // namespace

// Published check values of the UNESCO equation of state (EOS-80); the
// routine works in single precision, so agreement is to a few parts in 1e7.
TEST(Density, ReproducesPublishedCheckValues) {
  LogCapture log;
  struct Case {
    float salinityFrac, temperature;
    std::optional<float> pressurePa;
    double expected;
    double tolerance;
  } cases[] = {
      {0.0f, 5.0f, std::nullopt, 999.96675, 2e-4},
      {0.035f, 5.0f, std::nullopt, 1027.67547, 2e-4},
      {0.035f, 5.0f, 0.0f, 1027.67547, 2e-4},
      {0.035f, 25.0f, 1.0e8f, 1062.53817, 2e-4},
      {0.035f, 5.0f, 1.0e8f, 1069.48914, 2e-4},
      {0.0f, 4.0f, std::nullopt, 999.975, 5e-4},  // given to three decimals
      {0.0f, 20.0f, std::nullopt, 998.206, 5e-4},
  };
  for (const auto& c : cases) {
    const float rho = c.pressurePa ? tu::Density(c.salinityFrac, c.temperature, *c.pressurePa)
                                   : tu::Density(c.salinityFrac, c.temperature);
    EXPECT_NEAR(rho, c.expected, c.tolerance) << c.salinityFrac << " " << c.temperature;
  }
  EXPECT_EQ(log.text.str(), "");
}

TEST(Density, PhysicalInvariants) {
  LogCapture log;
  // Fresh water is densest near 4 deg C; salt and pressure make water denser.
  EXPECT_GT(tu::Density(0.0f, 4.0f), tu::Density(0.0f, 0.0f));
  EXPECT_GT(tu::Density(0.0f, 4.0f), tu::Density(0.0f, 8.0f));
  float previous = 0.0f;
  for (float s : {0.0f, 0.01f, 0.02f, 0.03f, 0.042f}) {
    const float rho = tu::Density(s, 15.0f);
    EXPECT_GT(rho, previous);
    previous = rho;
  }
  EXPECT_GT(tu::Density(0.01f, 15.0f, 5.0e6f), tu::Density(0.01f, 15.0f));
}

TEST(Density, RangeChecks) {
  {
    LogCapture log;
    auto o = Capture([] { tu::Density(0.042f, 10.0f); });
    EXPECT_FALSE(o.stopped);  // 42 psu is inside the closed range
  }
  {
    LogCapture log;
    auto o = Capture([] { tu::Density(0.0421f, 10.0f); });
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.stopMessage, "Density:  given salinity is outside the UNESCO formula domain of validity");
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(" ***! UNESCO Density Function:  salinity = ", 0), 0u);
    EXPECT_EQ(lines[1], "    Salinity range of validity for UNESCO formula  is [0, 4.200000E+01]  [psu]");
  }
  {
    LogCapture log;
    EXPECT_TRUE(Capture([] { tu::Density(-0.0001f, 10.0f); }).stopped);
  }
  {
    // A temperature outside 0..40 only warns, every time, and the density comes back.
    LogCapture log;
    float rho = 0.0f;
    auto o = Capture([&] { rho = tu::Density(0.0f, 40.5f); });
    EXPECT_FALSE(o.stopped);
    EXPECT_GT(rho, 990.0f);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " ***! UNESCO Density Function:  temperature =  4.050000E+01  [Cel]");
    EXPECT_EQ(lines[1], "    Temperature range of validity for UNESCO formula  is [0, 4.000000E+01]  [Cel]");
    tu::Density(0.0f, 0.0f);
    tu::Density(0.0f, 40.0f);
    EXPECT_EQ(log.lines().size(), 2u);
  }
  {
    LogCapture log;
    auto o = Capture([] { tu::Density(0.0f, 10.0f, -1.0f); });
    EXPECT_EQ(o.stopMessage, "Density:  given pressure is outside the UNESCO formula domain of validity");
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "    Pressure range of validity for UNESCO formula  is  [0, 1.000000E+08]  [Pa]");
    EXPECT_FALSE(Capture([] { tu::Density(0.0f, 10.0f, 1.0e8f); }).stopped);
  }
}

// Through the memo a density equals the plain form's to the bit, whether the
// memo holds the salinity and temperature or not, and the memo keeps only
// values inside the formula's range: a temperature outside it warns on every
// call, and a held salinity and temperature at a pressure outside the range
// still stop.
TEST(Density, MemoEqualsThePlainFormAndKeepsOnlyValuesInRange) {
  LogCapture log;
  tu::DensityMemo memo;
  memo.Allocate();
  struct Case {
    float salinity, temperature, pressure;
  } cases[] = {{0.0f, 4.0f, 0.0f}, {0.0f, 4.0f, 2.5e5f}, {0.0002f, 12.3f, 1.0e5f},
               {0.035f, 25.0f, 1.0e8f}, {0.042f, 0.0f, 3.0e4f}, {0.0f, 40.0f, 7.0e5f},
               // Zeros of either sign are in range; a hit tests keys and pressure by their bits.
               {-0.0f, 4.0f, -0.0f}, {0.0f, -0.0f, 1.0e5f}};
  for (int pass = 0; pass < 2; ++pass) {  // first a miss, then a hit
    for (const auto& c : cases) {
      EXPECT_EQ(tu::Density(memo, c.salinity, c.temperature, c.pressure),
                tu::Density(c.salinity, c.temperature, c.pressure))
          << pass << " " << c.salinity << " " << c.temperature << " " << c.pressure;
    }
  }
  EXPECT_EQ(log.text.str(), "");
  // Not a number is kept nowhere, and an empty entry does not pass for one.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(tu::Density(memo, nan, nan, 1.0e5f)));
  EXPECT_TRUE(std::isnan(tu::Density(memo, 0.0f, nan, 1.0e5f)));

  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(tu::Density(memo, 0.0f, 40.5f, 1.0e5f), tu::Density(0.0f, 40.5f, 1.0e5f));
  }
  EXPECT_EQ(log.lines().size(), 8u);  // 2 lines per warning, all 4 calls warn

  tu::Density(memo, 0.001f, 10.0f, 1.0e5f);
  auto o = Capture([&] { tu::Density(memo, 0.001f, 10.0f, -1.0f); });
  EXPECT_EQ(o.stopMessage, "Density:  given pressure is outside the UNESCO formula domain of validity");
  EXPECT_TRUE(Capture([&] { tu::Density(memo, 0.0f, 4.0f, 1.5e8f); }).stopped);
}

// Fresh water fills its entries by a way of its own: across the whole range
// of temperature, from a miss and then from the kept terms at pressures
// from the surface to the range's end, the memo gives the plain form's
// density to the bit.
TEST(Density, MemoOfFreshWaterEqualsThePlainFormAcrossTheRange) {
  LogCapture log;
  tu::DensityMemo memo;
  memo.Allocate();
  const float pressures[] = {0.0f, 1.0e4f, 3.7e5f, 2.0e6f, 1.0e8f};
  // The hinted look-up fills fresh water's entry in line on a miss.
  tu::DensityMemo hinted;
  hinted.Allocate();
  tu::DensityTerms* hint = hinted.slots.data();
  for (int i = 0; i <= 4000; ++i) {
    const float T = i == 4000 ? 40.0f : 0.01f * static_cast<float>(i) + 1.3e-4f;
    const float water[] = {T, 0.0f};
    for (float P : pressures) {
      ASSERT_EQ(tu::Density(memo, 0.0f, T, P), tu::Density(0.0f, T, P)) << T << " " << P;
      ASSERT_EQ(tu::DensityFromHint(hinted.slots.data(), hint, water, P, [] {}), tu::Density(0.0f, T, P))
          << T << " " << P;
    }
    ASSERT_EQ(tu::WaterBits(*hint), tu::WaterBits(water)) << T;
  }
  EXPECT_EQ(log.text.str(), "");
}

// Fresh water that the in-line fill of a hinted miss must leave to the
// memo's miss: a temperature out of range warns on every call and is not
// kept, and a salinity or pressure of negative zero takes the plain form
// and is not kept either; the caller's pressure test comes first, as ever.
TEST(Density, HintedMissOfFreshWaterOutOfRangeIsNotKept) {
  struct Case {
    const char* name;
    float salinity, temperature, pressure;
    std::size_t logLines;
  } cases[] = {{"too warm", 0.0f, 40.5f, 1.0e5f, 2},
               {"salinity of negative zero", -0.0f, 12.0f, 1.0e5f, 0},
               {"pressure of negative zero", 0.0f, 12.0f, -0.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    tu::DensityMemo memo;
    memo.Allocate();
    const float water[] = {c.temperature, c.salinity};
    for (int pass = 1; pass <= 2; ++pass) {
      tu::DensityTerms* hint = memo.slots.data();
      int checks = 0;
      EXPECT_EQ(tu::DensityFromHint(memo.slots.data(), hint, water, c.pressure, [&checks] { ++checks; }),
                tu::Density(c.salinity, c.temperature, c.pressure));
      EXPECT_EQ(checks, 1);
      EXPECT_TRUE(std::isnan(hint->rho0));
      EXPECT_EQ(log.lines().size(), 2 * pass * c.logLines);
    }
  }
}

// A caller's hint may point at any entry: at an empty one, at the entry of
// the same water, or at one that holds other water (its slot's layer moved
// or changed). Whatever it points at, the density is the memo's, the hint
// ends at the water's own entry, and the caller's pressure test is made
// for a miss and for a pressure a hit's range test does not pass, never
// for a hit in range.
TEST(Density, HintedLookUpAnswersAsTheMemo) {
  LogCapture log;
  tu::DensityMemo memo;
  memo.Allocate();
  tu::DensityTerms* const slots = memo.slots.data();
  const float S = 0.0002f;
  const float T = 12.3f;
  const float otherT = 7.5f;
  tu::Density(memo, 0.0f, otherT, 1.0e5f);  // fills the other water's entry
  // The water as a layer's row holds it: temperature, then salinity.
  const float water[] = {T, S};
  tu::DensityTerms* const own = &slots[tu::DensityMemo::Slot(S, T)];
  tu::DensityTerms* const other = &slots[tu::DensityMemo::Slot(0.0f, otherT)];
  ASSERT_NE(own, other);
  // Entries that share one half of the water's key with it: the same
  // temperature with other salt, the same salt at another temperature.
  tu::DensityTerms sameTemperature;
  tu::FillDensityTerms(sameTemperature, 0.0003f, T);
  tu::DensityTerms sameSalinity;
  tu::FillDensityTerms(sameSalinity, S, 12.4f);
  struct Case {
    const char* name;
    tu::DensityTerms* hint;
    float pressure;
    int checks;
  } cases[] = {{"empty entry, a miss", slots, 2.0e5f, 1},     {"own entry", own, 3.0e5f, 0},
               {"other water's entry", other, 4.0e5f, 0},     {"own entry, surface", own, 0.0f, 0},
               {"own entry, negative zero", own, -0.0f, 1},   {"other entry, negative zero", other, -0.0f, 1},
               {"same temperature, other salt", &sameTemperature, 5.0e5f, 0},
               {"same salt, other temperature", &sameSalinity, 6.0e5f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tu::DensityTerms* hint = c.hint;
    int checks = 0;
    EXPECT_EQ(tu::DensityFromHint(slots, hint, water, c.pressure, [&checks] { ++checks; }),
              tu::Density(S, T, c.pressure));
    EXPECT_EQ(hint, own);
    EXPECT_EQ(checks, c.checks);
  }
  // The other water's entry still answers for its own water, given side by
  // side or by salinity and temperature.
  const float otherWater[] = {otherT, 0.0f};
  tu::DensityTerms* hint = own;
  EXPECT_EQ(tu::DensityFromHint(slots, hint, otherWater, 1.0e5f, [] {}), tu::Density(0.0f, otherT, 1.0e5f));
  EXPECT_EQ(hint, other);
  hint = own;
  EXPECT_EQ(tu::DensityFromHint(slots, hint, 0.0f, otherT, 1.5e5f, [] {}), tu::Density(0.0f, otherT, 1.5e5f));
  EXPECT_EQ(hint, other);
  // A pressure out of range is tested by the caller first, then stops as ever.
  int checks = 0;
  auto o = Capture([&] { tu::DensityFromHint(slots, hint, otherWater, -1.0f, [&checks] { ++checks; }); });
  EXPECT_EQ(o.stopMessage, "Density:  given pressure is outside the UNESCO formula domain of validity");
  EXPECT_EQ(checks, 1);
}

// The look-up for new water (a mixture just made) fills fresh water in range
// in line and leaves every other miss to the memo's: for each water, as a
// miss and then as a hit, it gives the memo's density to the bit, leaves the
// entry as the memo leaves it (its terms, or nothing for a water it does not
// keep) and writes the same warnings. An empty memo gives the plain form.
TEST(Density, NewWaterAnswersAndFillsAsTheMemo) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float salinity, temperature, pressure;
  } cases[] = {{"fresh", 0.0f, 11.7f, 2.3e5f},
               {"fresh at the surface", 0.0f, 0.0f, 0.0f},
               {"fresh at the range's ends", 0.0f, 40.0f, 1.0e8f},
               {"salty", 0.0002f, 12.3f, 1.0e5f},
               {"too warm", 0.0f, 40.5f, 1.0e5f},
               {"salinity of negative zero", -0.0f, 12.0f, 1.0e5f},
               {"pressure of negative zero", 0.0f, 12.0f, -0.0f},
               {"not a number", 0.0f, nan, 1.0e5f}};
  const auto sameBits = [](float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tu::DensityMemo memo;
    memo.Allocate();
    tu::DensityMemo newWater;
    newWater.Allocate();
    const std::size_t slot = tu::DensityMemo::Slot(c.salinity, c.temperature);
    for (int pass = 1; pass <= 2; ++pass) {
      LogCapture memoLog;
      const float expected = tu::Density(memo, c.salinity, c.temperature, c.pressure);
      const std::string memoText = memoLog.text.str();
      LogCapture newLog;
      EXPECT_TRUE(sameBits(tu::DensityOfNewWater(newWater, c.salinity, c.temperature, c.pressure), expected));
      EXPECT_EQ(newLog.text.str(), memoText);
      const tu::DensityTerms& got = newWater.slots[slot];
      const tu::DensityTerms& kept = memo.slots[slot];
      for (auto field : {&tu::DensityTerms::temperature, &tu::DensityTerms::salinity, &tu::DensityTerms::rho0,
                         &tu::DensityTerms::K0, &tu::DensityTerms::A, &tu::DensityTerms::B}) {
        EXPECT_TRUE(sameBits(got.*field, kept.*field)) << pass;
      }
    }
  }
  tu::DensityMemo empty;
  EXPECT_TRUE(sameBits(tu::DensityOfNewWater(empty, 0.0f, 9.0f, 3.0e5f), tu::Density(0.0f, 9.0f, 3.0e5f)));
  // A pressure out of range stops as ever, for a water held or new.
  tu::DensityMemo memo;
  memo.Allocate();
  tu::DensityOfNewWater(memo, 0.0f, 10.0f, 1.0e5f);
  for (float T : {10.0f, 11.0f}) {
    auto o = Capture([&] { tu::DensityOfNewWater(memo, 0.0f, T, -1.0f); });
    EXPECT_EQ(o.stopMessage, "Density:  given pressure is outside the UNESCO formula domain of validity") << T;
  }
}

TEST(Utilities, AtmosphereAndWind) {
  LogCapture log;
  EXPECT_FLOAT_EQ(tu::ATMOSPHERICPRESSURE(0.0f), 1013.25f);
  EXPECT_LT(tu::ATMOSPHERICPRESSURE(1000.0f), tu::ATMOSPHERICPRESSURE(0.0f));
  // 1013.25 hPa at 288.15 K: the standard sea-level air density.
  EXPECT_NEAR(tu::AirDensity(288.15f, 1013.25f), 1.2250f, 1e-4);
  EXPECT_FLOAT_EQ(tu::SCALEDWINDSPEED(10.0f, 5.0f), 5.0f);
  EXPECT_NEAR(tu::SCALEDWINDSPEED(2.0f, 5.0f), 5.874f, 1e-3);
  EXPECT_NEAR(tu::SCALEDWINDSPEED(10.0f, 5.0f, 2.0f), 5.0f * 5.0f / 5.874f, 1e-3);
  auto o = Capture([] { tu::AirDensity(0.0f, 1000.0f); });
  EXPECT_EQ(o.stopMessage, "ASSERT:  program terminated");
  EXPECT_EQ(log.lines().at(0),
            " *** ASSERT:  the following condition is FALSE:    Patmos > 0.0  .AND.  Tv_atmos > 0.0");
}

TEST(Utilities, SmallHelpers) {
  LogCapture log;
  EXPECT_FLOAT_EQ(tu::SALINITYPSUFROMFRAC(0.0005f), 0.5f);
  EXPECT_FLOAT_EQ(tu::SALINITYFRACFROMPSU(35.0f), 0.035f);
  EXPECT_EQ(tu::INDEX(502), 2);
  EXPECT_EQ(tu::INDEX(513), 13);
  EXPECT_EQ(tu::MAXNUMOFWETLAYERS(10.0f, 0.3f), 34);
  EXPECT_EQ(tu::MAXNUMOFWETLAYERS(10.0f, 0.5f), 20);
  EXPECT_EQ(tu::MAXTOTNUMOFLAYERSMULTILL(std::vector<int>{20, 34, 3}), 41);
  EXPECT_TRUE(Capture([] { tu::MAXNUMOFWETLAYERS(10.0f, 0.0f); }).stopped);
  EXPECT_NEAR(tu::EffectiveSurfArea(1.0e7f, 1.0e7f), 1.0e7f * std::tanh(1.0f), 1.0f);
  EXPECT_TRUE(Capture([] { tu::EffectiveSurfArea(1.0e7f, -1.0f); }).stopped);
}

// The residual ends the surface-flux iteration: it must be a magnitude, so
// a negative scale (a stable Monin-Obukhov length) cannot end it early.
TEST(Utilities, ResidualIsRelativeMagnitude) {
  EXPECT_FLOAT_EQ(tu::RESIDUAL(2.0f, 2.0f), 0.0f);
  EXPECT_FLOAT_EQ(tu::RESIDUAL(2.0f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(tu::RESIDUAL(0.0f, 4.0f), 1.0f);
  EXPECT_FLOAT_EQ(tu::RESIDUAL(-2.0f, -1.0f), 0.5f);
  EXPECT_FLOAT_EQ(tu::RESIDUAL(0.0f, -4.0f), 1.0f);
  EXPECT_GT(tu::RESIDUAL(-100.0f, -50.0f), 0.0f);
}

TEST(Utilities, AssertWritesTwoLinesAndStopsOnlyWithHalt) {
  LogCapture log;
  auto o = Capture([] { tu::ASSERT(false, "a > b", "from here"); });
  EXPECT_FALSE(o.stopped);
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " *** ASSERT:  the following condition is FALSE:    a > b");
  EXPECT_EQ(lines[1], "    from here");
  o = Capture([] { tu::ASSERT(false, "a > b", "from here", false); });
  EXPECT_TRUE(o.stopped);  // the presence of the argument decides
  o = Capture([] { tu::ASSERT(true, "a > b", "from here", true); });
  EXPECT_FALSE(o.stopped);
  EXPECT_EQ(log.lines().size(), 4u);
}

TEST(MetVals, ReportColumns) {
  LogCapture log;
  trtypes::OutputMetVals({100.0f, 300.0f, 15.0f, 12.0f, 3.5f, 0.0f});
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " OutputMetVals:");
  EXPECT_EQ(lines[1].substr(28, 5), "LW = ");
  EXPECT_EQ(lines[1].substr(53, 7), "Tair = ");
  EXPECT_EQ(lines[2].substr(0, 11), "    Pvap = ");
  EXPECT_EQ(lines[2].substr(28, 8), "Uwind = ");
  EXPECT_EQ(lines[2].substr(53, 7), "Rain = ");
}
