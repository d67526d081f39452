// Whole time steps of a layer list built by the real constructor: what the
// physics must conserve over many steps, and how the column responds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hydro/setup/trtypes.hpp"
#include "stepfixture.hpp"
#include "support/testsupport.hpp"

using namespace layerlistclass;
using namespace layerclass;
using stepfixture::BuildLake;
using stepfixture::Lake;
using stepfixture::LakeSpec;

// Counts the heap allocations made while `countNew` is set.
using stepfixture::At;

namespace {
bool countNew = false;
long newCount = 0;
}  // namespace
// GCC sees the malloc inside the replaced operator new and the free inside
// the replaced operator delete, inlined into one caller, as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (countNew) ++newCount;
  if (void* p = std::malloc(size > 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {


// Layers ordered by height within the thickness limits, density not
// increasing upward.
void ExpectWellFormed(const LayerList& ll) {
  ASSERT_GE(ll.NumWetLayers, 1);
  ASSERT_LE(ll.NumWetLayers, ll.MaxNumWetLayers);
  for (int i = 1; i <= ll.NumWetLayers; ++i) {
    const Layer& l = At(ll, i);
    EXPECT_GT(LAYERHEIGHT(l), LAYERHEIGHT(At(ll, i - 1))) << i;
    EXPECT_LE(LAYERTHICKNESS(l), ll.MaxLayerThickness * 1.0001f) << i;
    if (ll.NumWetLayers > 1) {
      EXPECT_GE(LAYERTHICKNESS(l), ll.MinLayerThickness * 0.9999f) << i;
    }
    EXPECT_GT(LAYERVOLUME(l), 0.0f) << i;
    EXPECT_LT(LAYERCOFMHT(l), LAYERHEIGHT(l)) << i;
    EXPECT_GT(LAYERCOFMHT(l), LAYERHEIGHT(At(ll, i - 1))) << i;
    if (i > 1) {
      EXPECT_LE(LAYERDENSITY(l), LAYERDENSITY(At(ll, i - 1))) << i;
    }
  }
}

// A day of weather per hour of the day: a half sine of sunshine, wind that
// picks up in the afternoon, a shower in the evening.
trtypes::MetVals Weather(int step) {
  const int hour = step % 24;
  trtypes::MetVals met;
  const float sun = hour >= 6 && hour < 18 ? std::sin(3.141592f * static_cast<float>(hour - 6) / 12.0f) : 0.0f;
  met.SW = 800.0f * sun * 3600.0f;  // J m-2 in the step
  met.LW = 320.0f * 3600.0f;        // incident long wave
  met.Tair = 14.0f + 6.0f * sun;
  met.Pvap = 11.0f;
  met.Uwind = hour >= 12 ? 9.0f : 2.0f + 0.2f * static_cast<float>(hour);
  met.Rain = hour == 20 ? 0.004f : 0.0f;  // m in the step
  return met;
}

}  // namespace

TEST(LayerListStep, MassChangesOnlyByRainAndEvaporationAndSaltIsKept) {
  LakeSpec spec;
  spec.neutral = false;
  spec.longWaveType = 1;
  auto lake = BuildLake(spec);
  ASSERT_FALSE(lake->build.stopped) << lake->build.stopMessage;
  LayerList& ll = lake->ll;
  const double salt = stepfixture::Salt(ll);
  double expected = stepfixture::Mass(ll);
  double rain = 0.0, evap = 0.0;
  for (int step = 0; step < 72; ++step) {
    SCOPED_TRACE(step);
    auto outcome = testsupport::Capture([&] { stepfixture::Step(*lake, 0.08f, Weather(step)); });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    expected += static_cast<double>(ll.StepRainMass) - ll.StepEvapMass;
    rain += ll.StepRainMass;
    evap += ll.StepEvapMass;
    EXPECT_NEAR(stepfixture::Mass(ll), expected, 2e-6 * expected);
    EXPECT_NEAR(stepfixture::Salt(ll), salt, 2e-6 * salt);
    ExpectWellFormed(ll);
  }
  EXPECT_GT(rain, 0.0);
  EXPECT_GT(evap, 0.0);
  EXPECT_GT(ll.DailyEvap, 0.0f);
  EXPECT_NE(ll.Lmon_ob, 0.0f);
  // The lake-number averages were sampled on the days' steps.
  EXPECT_GT(ll.lakeNumSamples, 0);
  EXPECT_GT(ll.AvWindImpulse, 0.0f);
  EXPECT_GT(ll.AvCofVolHt, ll.AvCofMassHt);
}

TEST(LayerListStep, TotalHeatIsConstantWithoutForcing) {
  auto lake = BuildLake();
  ASSERT_FALSE(lake->build.stopped) << lake->build.stopMessage;
  LayerList& ll = lake->ll;
  // A cold surface layer over the warm column overturns in the first step.
  Layer& surf = ll.Layer[static_cast<std::size_t>(ll.NumWetLayers)];
  Set(surf, kTemp, 6.0f);
  Set(surf, kDensity, trutilities::Density(LAYERSALINITY(surf), 6.0f, LAYERPRESSURE(surf)));
  Set(surf, kMass, LAYERVOLUME(surf) * LAYERDENSITY(surf));
  const double heat = stepfixture::Heat(ll);
  const double mass = stepfixture::Mass(ll);
  trtypes::MetVals calm;  // no sun, no net long wave, no wind, no rain
  calm.Tair = 10.0f;
  calm.Pvap = 8.0f;
  for (int step = 0; step < 48; ++step) {
    SCOPED_TRACE(step);
    auto outcome = testsupport::Capture([&] { stepfixture::Step(*lake, 0.08f, calm); });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    EXPECT_NEAR(stepfixture::Heat(ll), heat, 1e-6 * heat);
    EXPECT_NEAR(stepfixture::Mass(ll), mass, 1e-6 * mass);
    ExpectWellFormed(ll);
  }
  EXPECT_GT(LAYERTEMPTURE(At(ll, ll.NumWetLayers)), 6.0f);  // the cold water sank
}

TEST(LayerListStep, ShortWaveAloneInAVerticalWalledBasin) {
  LakeSpec spec;
  spec.verticalWalls = true;
  auto lake = BuildLake(spec);
  ASSERT_FALSE(lake->build.stopped) << lake->build.stopMessage;
  LayerList& ll = lake->ll;
  trtypes::MetVals sunny;
  sunny.SW = 600.0f * 3600.0f;
  sunny.Tair = 15.0f;
  sunny.Pvap = 10.0f;
  const double absorbed = 1.0e5 * (1.0 - 0.08) * sunny.SW;  // J per step over 1e5 m2
  for (int step = 0; step < 12; ++step) {
    SCOPED_TRACE(step);
    const double before = stepfixture::Heat(ll);
    auto outcome = testsupport::Capture([&] { stepfixture::Step(*lake, 0.08f, sunny); });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    EXPECT_NEAR(stepfixture::Heat(ll) - before, absorbed, 1e-3 * absorbed);
    ExpectWellFormed(ll);
  }
}

TEST(LayerListStep, WindDeepensTheSurfaceMixedLayer) {
  // Two runs side by side: calm and windy, the same weather otherwise.
  auto calm = BuildLake();
  auto windy = BuildLake();
  ASSERT_FALSE(calm->build.stopped);
  ASSERT_FALSE(windy->build.stopped);
  // A length scale of the effective surface area that suits this small lake.
  calm->consts.EffectiveSurfAreaCoeff = windy->consts.EffectiveSurfAreaCoeff = 1.0e5f;
  trtypes::MetVals met;
  met.Tair = 18.0f;
  met.Pvap = 15.0f;
  for (int step = 0; step < 24; ++step) {
    met.Uwind = 0.0f;
    stepfixture::Step(*calm, 0.08f, met);
    met.Uwind = 12.0f;
    stepfixture::Step(*windy, 0.08f, met);
  }
  const LayerList& c = calm->ll;
  const LayerList& w = windy->ll;
  ExpectWellFormed(w);
  // The wind entrained the warm surface water into the cooler water below.
  EXPECT_LT(w.HypolimnHeight, c.HypolimnHeight);
  EXPECT_LT(LAYERTEMPTURE(At(w, w.NumWetLayers)), LAYERTEMPTURE(At(c, c.NumWetLayers)));
  // A day of strong wind mixes this shallow column through: one water mass
  // (split again to the thickness limits), its speeds stopped.
  EXPECT_TRUE(w.FullyMixed);
  EXPECT_FALSE(c.FullyMixed);
  for (int i = 1; i <= w.NumWetLayers; ++i) {
    EXPECT_EQ(LAYERTEMPTURE(At(w, i)), LAYERTEMPTURE(At(w, 1)));
    EXPECT_EQ(LAYERSPEED(At(w, i)), 0.0f);
  }
  EXPECT_GT(w.StoredMixingEnergy, 0.0f);
}

TEST(LayerListStep, AStepAllocatesNothing) {
  LakeSpec spec;
  spec.neutral = false;
  spec.longWaveType = 1;
  auto lake = BuildLake(spec);
  ASSERT_FALSE(lake->build.stopped) << lake->build.stopMessage;
  const StepContext ctx = lake->ctx();
  // The run log is not open: its lines are formatted and dropped.
  DOLAYERLISTHEATANDMIX(ctx, lake->ll, 0.08f, Weather(0));
  countNew = true;
  int* volatile probe = new int(1);  // the counter sees allocations
  delete probe;
  countNew = false;
  ASSERT_EQ(newCount, 1);
  newCount = 0;
  countNew = true;
  for (int step = 1; step < 48; ++step) {
    DOLAYERLISTHEATANDMIX(ctx, lake->ll, 0.08f, Weather(step));
    timemodule::INCRTIME(lake->clock);
    if (timemodule::TimeOfDay(lake->clock) >= timemodule::NUM_SECS_PER_DAY) {
      timemodule::INITTIMEFORSTARTOFNEWDAY(lake->clock);
      timemodule::INCRDAY(lake->clock);
    }
  }
  countNew = false;
  EXPECT_EQ(newCount, 0);
}
