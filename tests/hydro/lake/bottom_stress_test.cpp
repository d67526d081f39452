// Bottom stresses under the wind-driven circulation and the running day
// averages behind the lake number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hydro/lake/layerlist_internal.hpp"
#include "lakefixtures.hpp"
#include "stepfixture.hpp"
#include "support/testsupport.hpp"

using namespace layerlistclass;
using namespace layerclass;
using lakefixtures::RunLogCapture;
using stepfixture::HandList;
using stepfixture::Stage;
using testsupport::Capture;
using testsupport::Lines;

using stepfixture::At;

namespace {

const auto kWalls = Stage(true);

LayerList Stressed(const std::vector<float>& tops, const std::vector<float>& temps, float surfSpeed) {
  LayerList ll = HandList(kWalls, tops, temps);
  ll.BottomStressMags_V.assign(static_cast<std::size_t>(ll.MaxNumWetLayers) + 2, -1.0f);
  Set(ll.Layer[tops.size()], kSpeed, surfSpeed);
  StoreEpilimnAndHypolimnInfo(ll);
  return ll;
}

// The column's first sample of the centres of mass and of volume: the
// moments summed upwards in float, over the totals the list gives, to the bit.
void ExpectFirstSampleOfMoments(const LayerList& ll) {
  float massMoment = 0.0f, volMoment = 0.0f;
  for (int i = 1; i <= ll.NumWetLayers; ++i) {
    massMoment += LAYERCOFMHT(At(ll, i)) * LAYERMASS(At(ll, i));
    volMoment += LAYERCOFMHT(At(ll, i)) * LAYERVOLUME(At(ll, i));
  }
  EXPECT_EQ(ll.AvCofMassHt, massMoment / CurrentLayerListMass(ll));
  EXPECT_EQ(ll.AvCofVolHt, volMoment / CurrentLayerListVolume(ll));
}

struct Env {
  trsetupdata::SetupData setup;
  pseudoconsts::PseudoConsts consts = stepfixture::Consts();
  timemodule::Clock clock;
  explicit Env(float latitude = -35.0f) {
    stepfixture::LakeSpec spec;
    spec.latitude_deg = latitude;
    setup = stepfixture::Setup(spec);
    timemodule::InitTimeForStartOfSimulation(clock, 2001001, 3600);
    timemodule::INITTIMEFORSTARTOFNEWDAY(clock);
  }
  StepContext ctx() const { return StepContext{setup, consts, clock, nullptr}; }
};

}  // namespace

TEST(BottomStress, EpilimnionAndReturnFlowUnderTheHypolimnion) {
  RunLogCapture log;
  // Tops 2..10 m and a layer at 9 m: the hypolimnion's top at 6 m, an
  // epilimnion 4 m thick, so the return flow is 4/6 of the surface speed.
  LayerList ll = Stressed({2.0f, 4.0f, 6.0f, 8.0f, 9.0f, 10.0f}, {6.0f, 7.0f, 8.0f, 12.0f, 14.0f, 16.0f}, 0.06f);
  ASSERT_NEAR(ll.HypolimnHeight, 6.0f, 2e-3f);
  CalcBottomStressMagnitudes(ll);
  const float rhoS = LAYERDENSITY(At(ll, 6)), rho1 = LAYERDENSITY(At(ll, 1));
  const float uh = 0.06f * (ll.EpilimnHeight - ll.HypolimnHeight) / ll.HypolimnHeight;
  const auto& s = ll.BottomStressMags_V;
  for (int i = 4; i <= 6; ++i) EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(i)], 0.002f * rhoS * 0.06f * 0.06f) << i;
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(i)], 0.002f * rho1 * uh * uh) << i;
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_EQ(s[7], 0.0f);
  EXPECT_EQ(log.text(), "");

  // The surface layer mixed into the one below: no stress is left above
  // the new surface.
  CombineTwoLayers(ll, 6);
  UpdateMorphAttribs(ll, 5);
  StoreEpilimnAndHypolimnInfo(ll);
  CalcBottomStressMagnitudes(ll);
  ASSERT_EQ(ll.NumWetLayers, 5);
  EXPECT_GT(s[5], 0.0f);
  for (std::size_t i = 6; i < s.size(); ++i) EXPECT_EQ(s[i], 0.0f) << i;

  // A thick epilimnion over a thin hypolimnion: the return flow is as fast.
  LayerList thick = Stressed({2.0f, 4.0f, 6.0f, 8.0f, 10.0f}, {6.0f, 7.0f, 8.0f, 12.0f, 14.0f}, 0.06f);
  CalcBottomStressMagnitudes(thick);
  EXPECT_FLOAT_EQ(thick.BottomStressMags_V[1], 0.002f * LAYERDENSITY(At(thick, 1)) * 0.06f * 0.06f);
}

TEST(BottomStress, FullyMixedAndOutOfRangeHypolimnion) {
  RunLogCapture log;
  LayerList one = Stressed({8.0f}, {10.0f}, 0.03f);
  ASSERT_TRUE(one.FullyMixed);
  CalcBottomStressMagnitudes(one);
  EXPECT_FLOAT_EQ(one.BottomStressMags_V[1], 0.002f * LAYERDENSITY(At(one, 1)) * 0.03f * 0.03f);
  EXPECT_EQ(log.text(), " CalcBottomStressMagnitudes:  Fully mixed;   hypolimnion height =  0.000000E+00\n");

  // A hypolimnion top inside the surface layer is moved to the layer below.
  LayerList ll = Stressed({2.0f, 4.0f, 6.0f, 8.0f, 10.0f}, {6.0f, 7.0f, 8.0f, 12.0f, 14.0f}, 0.06f);
  ll.HypolimnHeight = 9.0f;
  log.clear();
  CalcBottomStressMagnitudes(ll);
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{
                " ***!  CalcBottomStressMagnitudes:  topHypolimnLayerNum has the value of surface layer, which =      5",
                "    Reset to layer below."}));
  EXPECT_FLOAT_EQ(ll.BottomStressMags_V[5], 0.002f * LAYERDENSITY(At(ll, 5)) * 0.06f * 0.06f);
  EXPECT_LT(ll.BottomStressMags_V[4], ll.BottomStressMags_V[5]);

  ll.HypolimnHeight = ll.EpilimnHeight;
  auto outcome = Capture([&] { CalcBottomStressMagnitudes(ll); });
  EXPECT_EQ(outcome.stopMessage, "ASSERT:  program terminated");
}

TEST(LakeNumberAverages, RunningAveragesOverTheDay) {
  RunLogCapture log;
  Env env;
  LayerList ll = Stressed({2.0f, 4.0f, 6.0f, 8.0f, 10.0f}, {8.0f, 8.5f, 9.0f, 16.0f, 18.0f}, 0.0f);
  UpdateParamAvsForLakeNumber(env.ctx(), ll, 6.0f, 1.3e-3f);
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{
                                   " UpdateParamAvsForLakeNumber:  NewDay() = T, so re-initialised running averages.",
                                   ""}));
  EXPECT_EQ(ll.lakeNumSamples, 1);
  double mass = 0.0, massMoment = 0.0, vol = 0.0, volMoment = 0.0;
  for (int i = 1; i <= 5; ++i) {
    const Layer& l = At(ll, i);
    mass += LAYERMASS(l);
    massMoment += static_cast<double>(LAYERMASS(l)) * LAYERCOFMHT(l);
    vol += LAYERVOLUME(l);
    volMoment += static_cast<double>(LAYERVOLUME(l)) * LAYERCOFMHT(l);
  }
  EXPECT_NEAR(ll.AvCofMassHt, massMoment / mass, 1e-4);
  EXPECT_NEAR(ll.AvCofVolHt, volMoment / vol, 1e-4);
  // The first sample is the column's value itself, over the totals the list
  // gives for its mass and volume.
  ExpectFirstSampleOfMoments(ll);
  EXPECT_LT(ll.AvCofMassHt, ll.AvCofVolHt);  // the denser water lies below
  // The steepest step inside the band [9.25, 15.25] deg C: between layers 3
  // and 4, midway between their centres.
  EXPECT_TRUE(ll.ThermoclineFound);
  EXPECT_NEAR(ll.AvThermoHt, 6.0f, 2e-3f);
  const float ustar = USTARWATER(ll, 6.0f, 1.3e-3f);
  EXPECT_FLOAT_EQ(ll.AvWindImpulse, LAYERDENSITY(At(ll, 5)) * ustar * ustar);
  const float f = 12.566368f * std::sin(35.0f * trsetupdata::kDegToRad) / 86400.0f;
  const float gPrime = 9.81f * (ll.HypolimnDensity - ll.EpilimnDensity) / ll.HypolimnDensity;
  const float c = std::sqrt(gPrime * (ll.EpilimnHeight - ll.HypolimnHeight) * ll.HypolimnHeight / ll.EpilimnHeight);
  EXPECT_NEAR(ll.AvBurgerNum, std::min(c / (std::sqrt(LAYERAREA(At(ll, 5))) * f), 10.0f), 1e-4f);
  EXPECT_FLOAT_EQ(ll.lastReducedGravity, gPrime);

  // Later steps of the day average in; a step without a thermocline leaves
  // its average alone.
  timemodule::INCRTIME(env.clock);
  const float thermo = ll.AvThermoHt;
  const float cofm = ll.AvCofMassHt;
  for (int i = 1; i <= 5; ++i) Set(ll.Layer[static_cast<std::size_t>(i)], kTemp, 20.0f - 2.0f * static_cast<float>(i));
  log.clear();
  UpdateParamAvsForLakeNumber(env.ctx(), ll, 0.0f, 1.3e-3f);
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(ll.lakeNumSamples, 2);
  EXPECT_EQ(ll.thermoSamples, 1);
  EXPECT_EQ(ll.AvThermoHt, thermo);
  EXPECT_FLOAT_EQ(ll.AvCofMassHt, cofm);  // the same column
  EXPECT_FLOAT_EQ(ll.AvWindImpulse, 0.5f * LAYERDENSITY(At(ll, 5)) * ustar * ustar);

  // Two wet layers: the averages are kept but no sample is added.
  LayerList two = Stressed({4.0f, 8.0f}, {8.0f, 12.0f}, 0.0f);
  two.AvCofMassHt = 3.0f;
  UpdateParamAvsForLakeNumber(env.ctx(), two, 6.0f, 1.3e-3f);
  EXPECT_EQ(two.lakeNumSamples, 0);
  EXPECT_EQ(two.AvCofMassHt, 3.0f);
}

TEST(LakeNumberAverages, BurgerNumberAtTheEquatorAndWithoutStratification) {
  RunLogCapture log;
  Env equator(0.0f);
  LayerList ll = Stressed({2.0f, 4.0f, 6.0f, 8.0f, 10.0f}, {8.0f, 9.0f, 10.0f, 12.0f, 14.0f}, 0.0f);
  UpdateParamAvsForLakeNumber(equator.ctx(), ll, 6.0f, 1.3e-3f);
  EXPECT_EQ(ll.AvBurgerNum, 10.0f);

  // The same list at another latitude and back: the Coriolis parameter
  // follows the latitude.
  Env env;
  UpdateParamAvsForLakeNumber(env.ctx(), ll, 6.0f, 1.3e-3f);
  EXPECT_LT(ll.AvBurgerNum, 10.0f);
  UpdateParamAvsForLakeNumber(equator.ctx(), ll, 6.0f, 1.3e-3f);
  EXPECT_EQ(ll.AvBurgerNum, 10.0f);

  // An unstable or neutral pair uses the last positive reduced gravity.
  LayerList flat = Stressed({2.0f, 4.0f, 6.0f, 8.0f, 10.0f}, {8.0f, 9.0f, 10.0f, 12.0f, 14.0f}, 0.0f);
  flat.HypolimnDensity = flat.EpilimnDensity;
  UpdateParamAvsForLakeNumber(env.ctx(), flat, 6.0f, 1.3e-3f);
  EXPECT_EQ(flat.lastReducedGravity, 0.0005f);
  const float f = 12.566368f * std::sin(35.0f * trsetupdata::kDegToRad) / 86400.0f;
  const float c = std::sqrt(0.0005f * (flat.EpilimnHeight - flat.HypolimnHeight) * flat.HypolimnHeight /
                            flat.EpilimnHeight);
  EXPECT_NEAR(flat.AvBurgerNum, std::min(c / (std::sqrt(LAYERAREA(At(flat, 5))) * f), 10.0f), 1e-4f);
  // Temperatures rising downward leave the band empty: no thermocline, and
  // every layer still counts in the moments, summed upwards to the bit.
  LayerList inverted = Stressed({2.0f, 4.0f, 6.0f, 8.0f, 10.0f}, {14.0f, 12.0f, 10.0f, 9.0f, 8.0f}, 0.0f);
  UpdateParamAvsForLakeNumber(env.ctx(), inverted, 6.0f, 1.3e-3f);
  EXPECT_FALSE(inverted.ThermoclineFound);
  EXPECT_EQ(inverted.thermoSamples, 0);
  ExpectFirstSampleOfMoments(inverted);
}

TEST(BottomStress, LayerHintsFromAnEarlierStepAnswerAsAFreshSearch) {
  RunLogCapture log;
  Env env;
  const std::vector<float> tops{2.0f, 4.0f, 6.0f, 8.0f, 9.0f, 10.0f};
  const std::vector<float> temps{6.0f, 7.0f, 8.0f, 12.0f, 14.0f, 16.0f};
  LayerList fresh = Stressed(tops, temps, 0.06f);
  CalcBottomStressMagnitudes(fresh);
  UpdateParamAvsForLakeNumber(env.ctx(), fresh, 6.0f, 1.3e-3f);
  // The hypolimnion's top is layer 3's own top: layer 4 holds it only by a
  // test that takes a boundary for the layer above it.
  ASSERT_EQ(fresh.HypolimnHeight, LAYERHEIGHT(At(fresh, 3)));
  ASSERT_EQ(fresh.hypolimnLayerHint, 3);
  for (int hint : {-2, 1, 2, 3, 4, 6, 7, 40}) {
    LayerList ll = Stressed(tops, temps, 0.06f);
    ll.hypolimnLayerHint = hint;
    ll.thermoSearchLayerHint = hint;
    CalcBottomStressMagnitudes(ll);
    UpdateParamAvsForLakeNumber(env.ctx(), ll, 6.0f, 1.3e-3f);
    EXPECT_EQ(ll.BottomStressMags_V, fresh.BottomStressMags_V) << hint;
    EXPECT_EQ(ll.hypolimnLayerHint, fresh.hypolimnLayerHint) << hint;
    EXPECT_EQ(ll.thermoSearchLayerHint, fresh.thermoSearchLayerHint) << hint;
    EXPECT_EQ(ll.AvThermoHt, fresh.AvThermoHt) << hint;
  }
  // Any kept layer, below, at or above the one sought, out of range too,
  // for heights on the tops, between them, at the bottom and the surface.
  for (float height : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 7.5f, 8.0f, 8.5f, 9.0f, 9.75f, 10.0f}) {
    for (int hint = -1; hint <= 8; ++hint) {
      EXPECT_EQ(detail::LayerNumberFrom(fresh, height, hint), LayerNumber(fresh, height)) << height << ", " << hint;
    }
  }
}

// Mean layers that view consecutive store rows are summed and searched from
// the rows: the averages must be those of the walk over the slots, to the
// bit, whether the steepest step is low, high or missing. Layers of unequal
// thickness give each pair its own step and height.
TEST(LakeNumberAverages, OnStoreRowsAsOnSeparateSlots) {
  RunLogCapture log;
  Env env;
  const std::vector<float> tops{1.0f, 1.7f, 3.1f, 3.9f, 5.2f, 6.0f, 7.3f, 8.1f, 9.4f, 10.0f, 11.2f};
  const std::vector<std::vector<float>> columns = {
      {6.0f, 6.5f, 7.0f, 12.0f, 13.0f, 13.5f, 14.0f, 14.5f, 15.0f, 15.5f, 16.0f},
      {6.0f, 6.5f, 7.0f, 7.5f, 8.0f, 8.5f, 9.0f, 9.5f, 14.0f, 15.0f, 15.5f},
      {14.0f, 13.0f, 12.0f, 11.0f, 10.0f, 9.0f, 8.0f, 7.0f, 6.0f, 5.5f, 5.0f}};
  for (const auto& temps : columns) {
    SCOPED_TRACE(testing::Message() << "layer 4 at " << temps[3] << " deg C, layer 9 at " << temps[8]);
    LayerList plain = Stressed(tops, temps, 0.05f);
    LayerList rows = Stressed(tops, temps, 0.05f);
    std::vector<float> store;
    std::vector<float> mus;
    lakefixtures::BindToRows(rows.Layer, store, mus);
    for (LayerList* ll : {&plain, &rows}) {
      UpdateParamAvsForLakeNumber(env.ctx(), *ll, 6.0f, 1.3e-3f);
      Set(ll->Layer[10], kTemp, 17.0f);  // a second sample of the day
      UpdateParamAvsForLakeNumber(env.ctx(), *ll, 6.0f, 1.3e-3f);
    }
    EXPECT_NE(rows.slotsInBlock & detail::kMeanSlotsInBlock, 0);
    EXPECT_EQ(plain.slotsInBlock & detail::kMeanSlotsInBlock, 0);
    EXPECT_EQ(rows.AvCofMassHt, plain.AvCofMassHt);
    EXPECT_EQ(rows.AvCofVolHt, plain.AvCofVolHt);
    EXPECT_EQ(rows.ThermoclineFound, plain.ThermoclineFound);
    EXPECT_EQ(rows.thermoSamples, plain.thermoSamples);
    EXPECT_EQ(rows.AvThermoHt, plain.AvThermoHt);
  }
}
