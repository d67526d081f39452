// The pieces of a layer list's time step: combining two layers, the layer
// speeds, surface regridding and the mixing energy budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/setup/trutilities.hpp"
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

const auto kBowl = Stage(false);
const auto kWalls = Stage(true);


std::vector<float> Heights(const LayerList& ll) {
  std::vector<float> v;
  for (int i = 1; i <= ll.NumWetLayers; ++i) v.push_back(LAYERHEIGHT(At(ll, i)));
  return v;
}

// Both lists' geometry worked out; kept keeps a geometry slot for each layer,
// as a run's list does.
void GeometryOfBoth(LayerList& kept, LayerList& plain) {
  kept.morphSlot_V.assign(kept.Layer.size(), morphclass::LookupMemo::HtArea{});
  UpdateMorphAttribs(kept, 1);
  UpdateMorphAttribs(plain, 1);
}

// The mixing loop written out plainly: each pair's cost is worked out on
// every try and the column's kinetic energy is summed afresh when the shear
// is switched on.
void PlainMix(const pseudoconsts::PseudoConsts& consts, LayerList& ll, float dragCoeff, float U) {
  const float Ew = EnergyFromWindStirring(consts, ll, dragCoeff, U);
  const float Ec = EnergyFromConvection(consts, ll);
  CalcAndSetLayerSpeeds(consts, ll, U, dragCoeff);
  const float KE0 = KE_WaterColumn(ll);
  float E = Ec + Ew + ll.StoredMixingEnergy;
  int k = ll.NumWetLayers;
  int lowest = k;
  bool shear = false;
  while (k > BOTTOM_LAYER_NUM) {
    float centroidHt = 0.0f;
    const float Ereq = CalcRequiredEnergyToMixV2(ll, k, centroidHt);
    if (shear) E += CalcShearEnergy(consts, ll, k);
    if (E >= Ereq) {
      CombineTwoLayers(ll, k, centroidHt);  // the list has no partners
      UpdateMorphAttribs(ll, k - 1);
      E -= Ereq;
      lowest = --k;
    } else if (shear) {
      break;
    } else {
      shear = true;
      E += consts.ShearProdEffic * std::max(0.0f, KE0 - KE_WaterColumn(ll));
    }
  }
  ll.StoredMixingEnergy = E;
  UpdateMorphAttribs(ll, lowest);
}

// The convective energy worked out from a copy of every layer taken before
// the list is stabilised.
float PlainConvection(const pseudoconsts::PseudoConsts& consts, LayerList& ll) {
  std::vector<float> rho(1, 0.0f), ht(1, 0.0f);
  const int n1 = ll.NumWetLayers;
  for (int i = 1; i <= n1; ++i) {
    rho.push_back(LAYERDENSITY(At(ll, i)));
    ht.push_back(LAYERHEIGHT(At(ll, i)));
  }
  StabiliseLayers(ll);
  const int n2 = ll.NumWetLayers;
  float S1 = 0.0f, S0 = 0.0f;
  for (std::size_t k = static_cast<std::size_t>(n2); k <= static_cast<std::size_t>(n1); ++k) {
    const float dz = ht[k] - ht[k - 1];
    S1 += rho[k] * dz * 0.5f * (ht[k] + ht[k - 1]);
    S0 += rho[k] * dz;
  }
  const Layer& surf = At(ll, n2);
  const Layer& base = At(ll, n2 - 1);
  const float rhoS = LAYERDENSITY(surf);
  const float w3 =
      std::max(0.0f, (S1 - 0.5f * (LAYERHEIGHT(surf) + LAYERHEIGHT(base)) * S0) * 9.81f / (3600.0f * rhoS));
  return consts.PotEnMixingEffic * rhoS * LAYERAREA(base) * w3 * 3600.0f;
}

}  // namespace

TEST(CombineTwoLayers, ConservesMassHeatSaltAndMomentum) {
  RunLogCapture log;
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 14.0f, 18.0f}, 0.2f);
  Set(ll.Layer[1], kSalinity, 0.0004f);
  Set(ll.Layer[2], kSpeed, 0.01f);
  Set(ll.Layer[3], kSpeed, 0.04f);
  const double mass = stepfixture::Mass(ll), heat = stepfixture::Heat(ll), salt = stepfixture::Salt(ll),
               momentum = stepfixture::Momentum(ll);
  const float cm1 = LAYERCOFMHT(At(ll, 1));
  const float cm2 = LAYERCOFMHT(At(ll, 2));
  float mixedT = 0.0f, mixedS = 0.0f;
  CalcMixedTempAndSalinity(At(ll, 1), At(ll, 2), mixedT, mixedS);
  CombineTwoLayers(ll, 2);
  ASSERT_EQ(ll.NumWetLayers, 2);
  EXPECT_NEAR(stepfixture::Mass(ll), mass, 1e-6 * mass);
  EXPECT_NEAR(stepfixture::Heat(ll), heat, 1e-6 * heat);
  EXPECT_NEAR(stepfixture::Salt(ll), salt, 1e-6 * salt);
  EXPECT_NEAR(stepfixture::Momentum(ll), momentum, 1e-6 * momentum);
  const Layer& combined = At(ll, 1);
  EXPECT_EQ(LAYERHEIGHT(combined), 6.0f);
  EXPECT_EQ(LAYERTEMPTURE(combined), mixedT);
  EXPECT_EQ(LAYERSALINITY(combined), mixedS);
  EXPECT_GE(LAYERCOFMHT(combined), cm1);
  EXPECT_LE(LAYERCOFMHT(combined), cm2);
  EXPECT_FLOAT_EQ(LAYERDENSITY(combined), trutilities::Density(LAYERSALINITY(combined), LAYERTEMPTURE(combined),
                                                               LAYERPRESSURE(combined)));
  EXPECT_FLOAT_EQ(LAYERVOLUME(combined), LAYERMASS(combined) / LAYERDENSITY(combined));
  EXPECT_EQ(LAYERTEMPTURE(At(ll, 2)), 18.0f);  // the surface layer moved down a slot

  // The bottom layer has nothing below it; a slot below the bottom stops.
  log.clear();
  CombineTwoLayers(ll, 1);
  EXPECT_EQ(ll.NumWetLayers, 2);
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{" ***  CombineTwoLayers:  upper layer is the water body bottom layer",
                                      "      Immediately exit this procedure."}));
  log.clear();
  auto outcome = Capture([&] { CombineTwoLayers(ll, 0); });
  EXPECT_EQ(outcome.stopMessage, "CombineTwoLayers:  upper layer must be above the bottom layer");
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{" ***!  CombineTwoLayers:  upperLayerNum = 0   BOTTOM_LAYER_NUM = 1",
                                      "       upperLayerNum must be above the Bottom layer."}));
}

TEST(CombineTwoLayers, ANonPositivePressureStopsWithTheDiagnostics) {
  RunLogCapture log;
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 14.0f, 18.0f});
  Set(ll.Layer[3], kPressure, -1.0e7f);  // the water above the pair pulls instead of pressing
  auto outcome = Capture([&] { CombineTwoLayers(ll, 2); });
  EXPECT_EQ(outcome.stopMessage, "CombineTwoLayers:  hydrostatic pressure of the combined layers is non-positive");
  const auto lines = Lines(log.text());
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], " ***!  CombineTwoLayers -- [3];  Assertion Failure:  mixedPressure > 0");
  EXPECT_EQ(lines[1].rfind("    upperLayerNum = 2   mixedPressure = -", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("    PressureAbove(thisLL,upperLayerNum) = -", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("    LayerHeight(theUpperLayer) =  6.000000E+00   mixedCofMHeight = ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "    The Water Body:---");
}

TEST(CombineTwoLayers, AnImplausibleCentroidFallsBackToTheBarycentre) {
  RunLogCapture log;
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 14.0f, 18.0f});
  const float m2 = LAYERMASS(At(ll, 2)), m3 = LAYERMASS(At(ll, 3));
  const float bary = (m2 * LAYERCOFMHT(At(ll, 2)) + m3 * LAYERCOFMHT(At(ll, 3))) / (m2 + m3);
  CombineTwoLayers(ll, 3, 8.9f);  // above the upper layer's centre of mass
  EXPECT_FLOAT_EQ(LAYERCOFMHT(At(ll, 2)), bary);

  // Centres of mass that admit no combined one stop with the diagnostics.
  LayerList bad = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 14.0f, 18.0f});
  Set(bad.Layer[2], kCofMHt, 8.0f);
  Set(bad.Layer[3], kCofMHt, 4.0f);
  log.clear();
  auto outcome = Capture([&] { CombineTwoLayers(bad, 3, 7.0f); });
  EXPECT_EQ(outcome.stopMessage, "CombineTwoLayers:  unable to correct poor CofMass ht result");
  const auto lines = Lines(log.text());
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], " ***!  CombineTwoLayers -- [2];  mixed CofMass height out of range.");
  EXPECT_EQ(lines[1], "    lowerLayerNum = 2   upperLayerNum = 3");
  EXPECT_EQ(lines[2], "    centroidHt (def= mixedCofMHeight =  7.000000E+00) was passed into this routine");
  EXPECT_EQ(lines[3], "      lowerLayerCofMHeight =  8.000000E+00   upperLayerCofMHeight =  4.000000E+00");
  EXPECT_EQ(lines[6], " -------");
  EXPECT_EQ(lines[7], "    The Water Body:---");
}

TEST(LayerSpeeds, CalmStopsEveryLayerWindDrivesTheSurfaceLayer) {
  RunLogCapture log;
  const auto consts = stepfixture::Consts();
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 14.0f, 18.0f});
  ll.FullyMixed = false;
  for (int i = 1; i <= 3; ++i) Set(ll.Layer[static_cast<std::size_t>(i)], kSpeed, 0.02f);
  const float U = 8.0f, CD = 1.3e-3f;
  CalcAndSetLayerSpeeds(consts, ll, U, CD);
  const Layer& surf = At(ll, 3);
  const float du = 3600.0f * trutilities::EffectiveSurfArea(1.0e7f, LAYERAREA(surf)) * ll.AirDensity * CD * U * U /
                   LAYERMASS(surf);
  EXPECT_FLOAT_EQ(LAYERSPEED(surf), du);
  EXPECT_EQ(LAYERSPEED(At(ll, 2)), 0.02f);

  CalcAndSetLayerSpeeds(consts, ll, 2.9f, CD);  // below the critical wind speed
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(LAYERSPEED(At(ll, i)), 0.0f);

  Set(ll.Layer[3], kSpeed, 0.02f);
  ll.FullyMixed = true;
  CalcAndSetLayerSpeeds(consts, ll, U, CD);
  EXPECT_EQ(LAYERSPEED(At(ll, 3)), 0.0f);

  ll.FullyMixed = false;
  auto outcome = Capture([&] { CalcAndSetLayerSpeeds(consts, ll, std::nanf(""), CD); });
  EXPECT_EQ(outcome.stopMessage, "CalcAndSetLayerSpeeds:  Bad logic in determining shear production status");

  // A calm step, which takes no effective area, still stops on a surface
  // area that has none, before any speed changes.
  for (float area : {-1.0f, std::nanf("")}) {
    Set(ll.Layer[3], kSpeed, 0.02f);
    Set(ll.Layer[3], kArea, area);
    outcome = Capture([&] { CalcAndSetLayerSpeeds(consts, ll, 2.9f, CD); });
    EXPECT_TRUE(outcome.stopped) << area;
    EXPECT_NE(outcome.stopDetails.find("EffectiveSurfArea:  surfArea >= 0"), std::string::npos) << area;
    EXPECT_EQ(LAYERSPEED(At(ll, 3)), 0.02f) << area;
  }
}

TEST(LayerSpeeds, CalmStepOverConsecutiveRowsStopsTheWetLayersOnly) {
  // A list viewing consecutive store rows is zeroed row by row: every wet
  // layer stops, the sediment slot and the dry slots above the top keep
  // their speeds, and the other values of the rows stay as they were.
  RunLogCapture log;
  const auto consts = stepfixture::Consts();
  for (const int n : {1, 2, 5, 8}) {
    SCOPED_TRACE(testing::Message() << n << " wet layers");
    std::vector<float> tops;
    std::vector<float> temps;
    for (int i = 1; i <= n; ++i) {
      tops.push_back(static_cast<float>(i));
      temps.push_back(8.0f + static_cast<float>(i));
    }
    LayerList ll = HandList(kBowl, tops, temps);
    const lakefixtures::RowStore store(ll.Layer);
    ASSERT_NE(detail::SlotsInBlock(ll) & detail::kMeanSlotsInBlock, 0);
    ll.FullyMixed = false;
    for (std::size_t i = 0; i < ll.Layer.size(); ++i) Set(ll.Layer[i], kSpeed, 0.01f * static_cast<float>(i + 1));
    const std::vector<float> before = store.rows;
    CalcAndSetLayerSpeeds(consts, ll, 2.9f, 1.3e-3f);  // below the critical wind speed
    for (std::size_t i = 0; i < ll.Layer.size(); ++i) {
      const bool wet = i >= BOTTOM_LAYER_NUM && i <= static_cast<std::size_t>(n);
      EXPECT_EQ(LAYERSPEED(ll.Layer[i]), wet ? 0.0f : 0.01f * static_cast<float>(i + 1)) << "slot " << i;
      Set(ll.Layer[i], kSpeed, 0.01f * static_cast<float>(i + 1));
    }
    EXPECT_EQ(store.rows, before);
  }
}

TEST(RegridSurfLayers, CutsTheLightAbsorptionLengthIntoFiveSlabs) {
  RunLogCapture log;
  // Absorption 0.5 m-1: 2 m below the surface in steps of 0.4 m.
  LayerList ll = HandList(kBowl, {4.0f, 10.0f}, {10.0f, 12.0f}, 0.2f, 0.1f, 10.0f, 30, 0.5f);
  const double mass = stepfixture::Mass(ll);
  RegridSurfLayers(ll);
  const std::vector<float> expected = {4.0f, 8.0f, 8.4f, 8.8f, 9.2f, 9.6f, 10.0f};
  const auto heights = Heights(ll);
  ASSERT_EQ(heights.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(heights[i], expected[i], 2e-3f) << i;
  EXPECT_NEAR(stepfixture::Mass(ll), mass, 1e-6 * mass);
  EXPECT_EQ(log.text(), "");

  // A cut within a centimetre of a boundary moves onto it.
  LayerList near = HandList(kBowl, {4.0f, 9.595f, 10.0f}, {10.0f, 11.0f, 12.0f}, 0.2f, 0.1f, 10.0f, 30, 0.5f);
  RegridSurfLayers(near);
  const auto nearHeights = Heights(near);
  const std::vector<float> nearExpected = {4.0f, 8.0f, 8.395f, 8.795f, 9.195f, 9.595f, 10.0f};
  ASSERT_EQ(nearHeights.size(), nearExpected.size());
  for (std::size_t i = 0; i < nearExpected.size(); ++i) EXPECT_NEAR(nearHeights[i], nearExpected[i], 2e-3f) << i;
}

TEST(RegridSurfLayers, AbsorptionCoefficientZeroOrNegative) {
  RunLogCapture log;
  // Coefficient 0: regridded over 5 m (1 / 0.2) with a warning; the layer
  // keeps its coefficient. A single layer is regridded as well.
  LayerList ll = HandList(kWalls, {8.0f}, {10.0f}, 0.2f, 0.1f, 10.0f, 30, 0.0f);
  RegridSurfLayers(ll);
  EXPECT_EQ(ll.NumWetLayers, 6);
  EXPECT_NEAR(LAYERHEIGHT(At(ll, 1)), 3.0f, 2e-3f);
  EXPECT_EQ(LAYERSW_ABSRPCOEFF(At(ll, 6)), 0.0f);
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{" *** RegridSurfLayers:  absorption coeff. of surf. layer is 0.",
                                      "        Set to  2.000000E-01 for surface re-gridding purposes, only."}));

  LayerList bad = HandList(kWalls, {8.0f}, {10.0f}, 0.2f, 0.1f, 10.0f, 30, -0.1f);
  log.clear();
  auto outcome = Capture([&] { RegridSurfLayers(bad); });
  EXPECT_EQ(outcome.stopMessage, "RegridSurfLayers:  Invalid absorption coefficient value");
  EXPECT_EQ(log.text(), " RegridSurfLayers:  Invalid absorp. coeff. value:  surfMu = -1.000000E-01\n");
}

TEST(MixingEnergy, RequiredEnergyAndShear) {
  RunLogCapture log;
  const auto consts = stepfixture::Consts();
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 14.0f, 18.0f});
  float centroid = 0.0f;
  const float Ereq = CalcRequiredEnergyToMixV2(ll, 3, centroid);
  EXPECT_GT(Ereq, 0.0f);
  EXPECT_GT(centroid, LAYERCOFMHT(At(ll, 2)));
  EXPECT_LT(centroid, LAYERCOFMHT(At(ll, 3)));
  // A stronger contrast costs more.
  LayerList strong = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 8.0f, 24.0f});
  EXPECT_GT(CalcRequiredEnergyToMixV2(strong, 3, centroid), Ereq);
  // Equal temperature and salinity: the upper layer taken down to the lower
  // layer's pressure has its density, so mixing costs nothing.
  LayerList same = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 12.0f, 12.0f});
  EXPECT_EQ(CalcRequiredEnergyToMixV2(same, 3, centroid), 0.0f);

  // A list that keeps its slots' look-ups starts the upper layer's look-up
  // at its slot's row: kept, stale or nonsense, the answer is the same.
  for (const int staleRow : {-1, 0, 1, 5, 100000}) {
    LayerList kept = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 14.0f, 18.0f});
    kept.morphSlot_V.assign(kept.Layer.size(), morphclass::LookupMemo::HtArea{});
    if (staleRow < 0) {
      UpdateMorphAttribs(kept, BOTTOM_LAYER_NUM);
    } else {
      for (auto& slot : kept.morphSlot_V) slot.row = staleRow;
    }
    for (const int k : {2, 3}) {
      float keptCentroid = 0.0f;
      EXPECT_EQ(CalcRequiredEnergyToMixV2(kept, k, keptCentroid), CalcRequiredEnergyToMixV2(ll, k, centroid))
          << staleRow << ' ' << k;
      EXPECT_EQ(keptCentroid, centroid) << staleRow << ' ' << k;
    }
  }

  Set(ll.Layer[3], kSpeed, 0.1f);
  Set(ll.Layer[2], kSpeed, 0.02f);
  const float m3 = LAYERMASS(At(ll, 3)), m2 = LAYERMASS(At(ll, 2));
  EXPECT_FLOAT_EQ(CalcShearEnergy(consts, ll, 3), 0.5f * 0.06f * (m3 * m2 / (m3 + m2)) * 0.08f * 0.08f);
  EXPECT_FLOAT_EQ(KE_WaterColumn(ll), 0.5f * m3 * 0.01f + 0.5f * m2 * 0.0004f);
  EXPECT_EQ(log.text(), "");
}

TEST(MIXERV2, EnergyIsSpentOnEntrainmentAndTheRestIsStored) {
  RunLogCapture log;
  auto consts = stepfixture::Consts();
  // One wet layer: no entrainment; the budget is carried to the next step.
  LayerList one = HandList(kBowl, {9.0f}, {12.0f});
  one.FullyMixed = false;
  one.StoredMixingEnergy = 5.0f;
  const float Ew = EnergyFromWindStirring(consts, one, 1.3e-3f, 6.0f);
  EXPECT_GT(Ew, 0.0f);
  MIXERV2(consts, one, 1.3e-3f, 6.0f);
  EXPECT_EQ(one.NumWetLayers, 1);
  EXPECT_FLOAT_EQ(one.StoredMixingEnergy, 5.0f + Ew);

  // Stored energy enough for every interface mixes the column in one step.
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {10.0f, 11.0f, 12.0f});
  ll.StoredMixingEnergy = 1.0e9f;
  const double heat = stepfixture::Heat(ll);
  MIXERV2(consts, ll, 1.3e-3f, 0.0f);
  EXPECT_EQ(ll.NumWetLayers, 1);
  EXPECT_LT(ll.StoredMixingEnergy, 1.0e9f);
  EXPECT_GT(ll.StoredMixingEnergy, 0.9e9f);
  EXPECT_NEAR(stepfixture::Heat(ll), heat, 1e-6 * heat);

  // Calm and no store: nothing is mixed, nothing stored.
  LayerList calm = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {10.0f, 11.0f, 12.0f});
  calm.FullyMixed = false;
  MIXERV2(consts, calm, 1.3e-3f, 0.0f);
  EXPECT_EQ(calm.NumWetLayers, 3);
  EXPECT_EQ(calm.StoredMixingEnergy, 0.0f);
}

TEST(MIXERV2, KeptSumsAndCostsAgreeWithThePlainLoop) {
  // Budgets from nothing to the whole column, so that the shear is switched
  // on at the surface, after some combinations, or never; the layers below
  // keep speeds of their own, so the kinetic energy below the mixed layer
  // counts. A cold surface layer overturns first in half of the cases (the
  // surface area then changes between the wind stirring and the surface
  // speed). Below the critical wind speed every speed is set to zero. Both
  // lists start with the geometry following the volumes, as in the step;
  // the mixed one views consecutive store rows, keeps a geometry slot per
  // layer and a density memo (a combined water's density is taken again from
  // its entry at the next pair), the plain one looks every volume up afresh
  // and works every density out in full.
  RunLogCapture log;
  const auto consts = stepfixture::Consts();
  const std::vector<float> tops = {2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
  auto make = [&](float surfTemp) {
    LayerList ll = HandList(kBowl, tops, {8.0f, 9.0f, 10.0f, 12.0f, 13.0f, 14.0f, 14.5f, surfTemp});
    ll.FullyMixed = false;
    for (int i = 1; i <= 8; ++i) Set(ll.Layer[static_cast<std::size_t>(i)], kSpeed, 0.004f * static_cast<float>(i));
    return ll;
  };
  int partlyMixed = 0;
  for (float U : {8.0f, 2.0f}) {
    for (float surfTemp : {15.0f, 9.5f}) {
      for (float stored : {0.0f, 1.0e3f, 1.0e4f, 3.0e4f, 1.0e5f, 3.0e5f, 1.0e6f, 1.0e8f}) {
        SCOPED_TRACE(testing::Message() << "wind " << U << " m/s, surface " << surfTemp << " deg C, stored "
                                        << stored << " J");
        LayerList kept = make(surfTemp);
        LayerList plain = make(surfTemp);
        const lakefixtures::RowStore store(kept.Layer);
        GeometryOfBoth(kept, plain);
        kept.densityMemo.Allocate();
        kept.StoredMixingEnergy = stored;
        plain.StoredMixingEnergy = stored;
        MIXERV2(consts, kept, 1.3e-3f, U);
        PlainMix(consts, plain, 1.3e-3f, U);
        EXPECT_EQ(kept.StoredMixingEnergy, plain.StoredMixingEnergy);
        EXPECT_EQ(stepfixture::Snapshot(kept), stepfixture::Snapshot(plain));
        if (kept.NumWetLayers > 1 && kept.NumWetLayers < 7) ++partlyMixed;
      }
    }
  }
  EXPECT_GE(partlyMixed, 4);
}

TEST(MIXERV2, KineticEnergySumsKeptFromAnEarlierStepAgreeWithAFreshSum) {
  // Two steps on a column of twelve layers, each partly mixed, so that the
  // second step's shear reads the sums the first one took. Between the steps
  // one layer's speed or mass changes (low, in the middle, at the top), or
  // none: the mixed list takes its sums again only from the changed layer up,
  // the plain one sums the whole column afresh.
  RunLogCapture log;
  const auto consts = stepfixture::Consts();
  std::vector<float> tops;
  std::vector<float> temps;
  for (int i = 1; i <= 12; ++i) {
    tops.push_back(static_cast<float>(i));
    temps.push_back(10.0f + 0.2f * static_cast<float>(i));
  }
  auto make = [&]() {
    LayerList ll = HandList(kBowl, tops, temps);
    ll.FullyMixed = false;
    for (int i = 1; i <= 12; ++i) Set(ll.Layer[static_cast<std::size_t>(i)], kSpeed, 0.003f * static_cast<float>(i));
    return ll;
  };
  struct Change {
    int layer;  // 0: none, -1: the surface layer after the first step
    int value;  // kSpeed or kMass
  };
  int partlyMixed = 0;
  for (const Change change :
       {Change{0, kSpeed}, Change{2, kSpeed}, Change{7, kMass}, Change{9, kSpeed}, Change{-1, kSpeed}}) {
    for (float stored : {1.0e5f, 2.0e5f, 4.0e5f}) {
      SCOPED_TRACE(testing::Message() << "layer " << change.layer << " changed, stored " << stored << " J");
      LayerList kept = make();
      LayerList plain = make();
      const lakefixtures::RowStore store(kept.Layer);
      GeometryOfBoth(kept, plain);
      for (LayerList* ll : {&kept, &plain}) ll->StoredMixingEnergy = stored;
      MIXERV2(consts, kept, 1.3e-3f, 8.0f);
      PlainMix(consts, plain, 1.3e-3f, 8.0f);
      ASSERT_EQ(stepfixture::Snapshot(kept), stepfixture::Snapshot(plain));
      const int layer = change.layer < 0 ? kept.NumWetLayers : change.layer;
      for (LayerList* ll : {&kept, &plain}) {
        if (layer > 0) {
          Layer& l = ll->Layer[static_cast<std::size_t>(layer)];
          Set(l, change.value, 1.25f * Value(l, change.value));
        }
        ll->StoredMixingEnergy = stored;
      }
      MIXERV2(consts, kept, 1.3e-3f, 8.0f);
      PlainMix(consts, plain, 1.3e-3f, 8.0f);
      EXPECT_EQ(kept.StoredMixingEnergy, plain.StoredMixingEnergy);
      EXPECT_EQ(stepfixture::Snapshot(kept), stepfixture::Snapshot(plain));
      if (kept.NumWetLayers > 1 && kept.NumWetLayers < 11) ++partlyMixed;
    }
  }
  EXPECT_GE(partlyMixed, 3);
}

TEST(MIXERV2, ConvectiveOverturnReleasesPotentialEnergy) {
  RunLogCapture log;
  auto consts = stepfixture::Consts();
  // A cold surface layer over warmer water overturns; the released energy
  // (the potential-energy difference of the overturn) enters the budget.
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 8.0f, 9.0f}, {8.0f, 16.0f, 18.0f, 10.0f});
  ll.FullyMixed = false;
  const float Ec = EnergyFromConvection(consts, ll);
  EXPECT_GT(Ec, 0.0f);
  EXPECT_LT(ll.NumWetLayers, 4);
  // Fully mixed lists put no convective energy into the budget.
  LayerList mixed = HandList(kBowl, {3.0f, 6.0f, 8.0f, 9.0f}, {8.0f, 16.0f, 18.0f, 10.0f});
  mixed.FullyMixed = true;
  EXPECT_EQ(EnergyFromConvection(consts, mixed), 0.0f);
  // A column that overturns down to the bottom has no base area: no energy.
  LayerList all = HandList(kBowl, {3.0f, 6.0f}, {20.0f, 4.0f});
  all.FullyMixed = false;
  EXPECT_EQ(EnergyFromConvection(consts, all), 0.0f);
  EXPECT_EQ(all.NumWetLayers, 1);
}

TEST(MIXERV2, ConvectiveEnergyFromTheLayersAsTheyWereBeforeTheOverturn) {
  // Only the layers the overturn reaches are copied aside: a stable column,
  // a cascade from the surface, an overturn below a stable surface layer
  // and one down to the bottom must give what a copy of every layer gives.
  RunLogCapture log;
  const auto consts = stepfixture::Consts();
  const std::vector<float> tops = {2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
  const std::vector<std::vector<float>> columns = {{8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f},
                                                   {8.0f, 10.0f, 12.0f, 16.0f, 18.0f, 11.0f},
                                                   {8.0f, 12.0f, 10.0f, 16.0f, 14.0f, 18.0f},
                                                   {10.0f, 14.0f, 16.0f, 18.0f, 20.0f, 6.0f}};
  for (const auto& temps : columns) {
    SCOPED_TRACE(testing::Message() << "surface " << temps.back() << " deg C, third layer " << temps[2]);
    LayerList kept = HandList(kBowl, tops, temps);
    LayerList plain = HandList(kBowl, tops, temps);
    kept.FullyMixed = false;
    // In the step the heating has just brought the geometry up to date.
    UpdateMorphAttribs(kept, 1);
    UpdateMorphAttribs(plain, 1);
    EXPECT_EQ(EnergyFromConvection(consts, kept), PlainConvection(consts, plain));
    EXPECT_EQ(stepfixture::Snapshot(kept), stepfixture::Snapshot(plain));
  }
}

TEST(UpdateCofMassHtsAndPressures, BuiltFromTheSurfaceDown) {
  RunLogCapture log;
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f, 10.5f}, {8.0f, 14.0f, 18.0f, 20.0f});
  // Each layer's values as the list's own helpers give them, to the bit,
  // after a sweep from slot `from` up.
  auto expectFromHelpers = [&ll](int from) {
    for (int i = ll.NumWetLayers; i >= from; --i) {
      const Layer& l = At(ll, i);
      EXPECT_EQ(LAYERCOFMHT(l), LayerCofMassHt(ll, i)) << i;
      EXPECT_EQ(LAYERPRESSURE(l), PressureAtCofM(ll, i)) << i;
    }
  };
  for (int i = 1; i <= 4; ++i) {
    Set(ll.Layer[static_cast<std::size_t>(i)], kCofMHt, 0.0f);
    Set(ll.Layer[static_cast<std::size_t>(i)], kPressure, -1.0f);
  }
  UpdateCofMassHtsAndPressures(ll, 1);
  expectFromHelpers(1);
  float pTop = 0.0f;
  for (int i = 4; i >= 1; --i) {
    const Layer& l = At(ll, i);
    EXPECT_FLOAT_EQ(LAYERPRESSURE(l), pTop + LAYERDENSITY(l) * 9.81f * (LAYERHEIGHT(l) - LAYERCOFMHT(l)));
    pTop = LAYERPRESSURE(l) + LAYERDENSITY(l) * 9.81f * (LAYERCOFMHT(l) - LAYERHEIGHT(At(ll, i - 1)));
  }
  EXPECT_FLOAT_EQ(LAYERCOFMHT(At(ll, 1)), 0.75f * 3.0f);
  // Hydrostatic: the pressure grows downwards.
  for (int i = 1; i < 4; ++i) EXPECT_GT(LAYERPRESSURE(At(ll, i)), LAYERPRESSURE(At(ll, i + 1))) << i;

  // A sweep from slot 3 leaves the layers below it as they were and builds
  // the upper ones from the surface as a full sweep would.
  Set(ll.Layer[4], kDensity, LAYERDENSITY(At(ll, 4)) + 0.5f);
  Set(ll.Layer[3], kHeight, 8.5f);
  const float p2 = LAYERPRESSURE(At(ll, 2));
  const float c2 = LAYERCOFMHT(At(ll, 2));
  UpdateCofMassHtsAndPressures(ll, 3);
  EXPECT_EQ(LAYERPRESSURE(At(ll, 2)), p2);
  EXPECT_EQ(LAYERCOFMHT(At(ll, 2)), c2);
  expectFromHelpers(3);
}

// The sweep's kept centres of mass (one per slot), over separate slots and
// over slots that view consecutive store rows, against a list that asks the
// morphometry each time, over moved tops, moved bottoms, layers moved to
// other slots, a thin slab (its report is written on every sweep) and a
// changed density.
TEST(UpdateCofMassHtsAndPressures, KeptCentresOfMassAsAskedAfresh) {
  RunLogCapture log;
  const std::vector<float> tops{3.0f, 6.0f, 9.0f, 10.5f, 11.0f};
  const std::vector<float> temps{8.0f, 14.0f, 18.0f, 20.0f, 21.0f};
  LayerList kept = HandList(kBowl, tops, temps);
  LayerList rows = HandList(kBowl, tops, temps);
  LayerList plain = HandList(kBowl, tops, temps);
  const lakefixtures::RowStore store(rows.Layer);
  kept.cofMSlot_V.assign(kept.Layer.size(), morphclass::LookupMemo::CofM{});
  rows.cofMSlot_V.assign(rows.Layer.size(), morphclass::LookupMemo::CofM{});
  auto sweepBoth = [&](int from) {
    for (LayerList* ll : {&kept, &rows}) {
      ll->Morph.memo = {};  // the slots alone, not the shared memo, must answer
      UpdateCofMassHtsAndPressures(*ll, from);
    }
    UpdateCofMassHtsAndPressures(plain, from);
    EXPECT_EQ(stepfixture::Snapshot(kept), stepfixture::Snapshot(plain));
    EXPECT_EQ(stepfixture::Snapshot(rows), stepfixture::Snapshot(plain));
  };
  auto setBoth = [&](int i, int attrib, float value) {
    for (LayerList* ll : {&kept, &rows, &plain}) Set(ll->Layer[static_cast<std::size_t>(i)], attrib, value);
  };
  sweepBoth(1);
  // Layer 3's top moves: layer 4 keeps its top and changes only its bottom.
  setBoth(3, kHeight, 8.25f);
  sweepBoth(1);
  // Slabs move to other slots: slot 4 meets the bounds slot 3 first held.
  setBoth(2, kHeight, 3.0f + 1.0f);
  setBoth(4, kHeight, 9.0f);
  setBoth(3, kHeight, 6.0f);
  sweepBoth(1);
  // A centre of mass placed otherwise is put back by the sweep.
  setBoth(4, kCofMHt, 5.0f);
  setBoth(5, kDensity, LAYERDENSITY(At(plain, 5)) - 0.25f);
  sweepBoth(2);
  // A thin slab at the surface: its mid-point, reported on every sweep.
  setBoth(5, kHeight, 9.004f);
  log.clear();
  sweepBoth(1);
  sweepBoth(1);
  const std::string text = log.text();
  std::size_t reports = 0;
  for (std::size_t at = text.find("Very thin layer"); at != std::string::npos; at = text.find("Very thin layer", at + 1)) {
    ++reports;
  }
  EXPECT_EQ(reports, 6u);  // two sweeps of each list
  EXPECT_EQ(kept.slotsInBlock & detail::kMeanSlotsInBlock, 0);
  EXPECT_NE(rows.slotsInBlock & detail::kMeanSlotsInBlock, 0);
  // Emptied slots whose slabs the shared memo still holds take the memo's
  // answers, and keep them again (slots 2 to 4: the thin surface slab is
  // never kept).
  const std::vector<morphclass::LookupMemo::CofM> slots = rows.cofMSlot_V;
  rows.cofMSlot_V.assign(rows.Layer.size(), morphclass::LookupMemo::CofM{});
  UpdateCofMassHtsAndPressures(rows, 1);
  EXPECT_EQ(stepfixture::Snapshot(rows), stepfixture::Snapshot(plain));
  EXPECT_EQ(std::memcmp(&rows.cofMSlot_V[2], &slots[2], 3 * sizeof slots[0]), 0);
}

// The row walk places eight layers per pass and the rest in runs of four,
// two and one: every count of layers, each sweep met with its slots empty
// and then kept, gives what a list that asks the morphometry afresh gives,
// to the bit. Slots that also view water-quality values walk their
// physical rows all the same.
TEST(UpdateCofMassHtsAndPressures, RowWalkOverEveryCountOfLayers) {
  RunLogCapture log;
  for (const bool wq : {false, true}) {
    const WQShape shape = wq ? WQShape{true, 4, 0, 2} : WQShape{};
    for (int n = 2; n <= 17; ++n) {
      std::vector<float> tops;
      std::vector<float> temps;
      for (int i = 1; i <= n; ++i) {
        tops.push_back(0.65f * static_cast<float>(i));
        temps.push_back(6.0f + static_cast<float>(i));
      }
      LayerList rows = HandList(kBowl, tops, temps, 0.2f, 0.5f, 3.0f, 30, 0.3f, shape);
      LayerList plain = HandList(kBowl, tops, temps, 0.2f, 0.5f, 3.0f, 30, 0.3f, shape);
      const lakefixtures::RowStore store(rows.Layer);
      rows.cofMSlot_V.assign(rows.Layer.size(), morphclass::LookupMemo::CofM{});
      for (int sweep = 0; sweep < 2; ++sweep) {
        for (int i = 1; i <= n; ++i) {
          Set(rows.Layer[static_cast<std::size_t>(i)], kCofMHt, 0.0f);
          Set(rows.Layer[static_cast<std::size_t>(i)], kPressure, -1.0f);
        }
        UpdateCofMassHtsAndPressures(rows, 1);
        UpdateCofMassHtsAndPressures(plain, 1);
        ASSERT_NE(rows.rowsInBlock & detail::kMeanSlotsInBlock, 0);
        ASSERT_EQ((rows.slotsInBlock & detail::kMeanSlotsInBlock) == 0, wq);
        EXPECT_EQ(stepfixture::Snapshot(rows), stepfixture::Snapshot(plain))
            << n << " layers, sweep " << sweep << (wq ? ", with water quality" : "");
      }
    }
  }
}
