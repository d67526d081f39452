// The day's water movements of a layer list built by the real constructor:
// stream inflows (surface, plunging, buoyant), withdrawals, the overflow,
// the placement of released fluid and diffuser parcels, and the daily
// internal mixing. Every movement keeps the water, heat and salt it moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hydro/lake/layerlist_flows.hpp"
#include "lakefixtures.hpp"
#include "stepfixture.hpp"
#include "support/testsupport.hpp"

using namespace layerlistclass;
using namespace layerclass;
using lakefixtures::RunLogCapture;
using stepfixture::BuildLake;
using stepfixture::LakeSpec;

using stepfixture::At;
using stepfixture::Snapshot;

namespace {



double Mass(const Layer& l) { return LAYERMASS(l); }
double Heat(const Layer& l) { return static_cast<double>(LAYERMASS(l)) * LAYERTEMPTURE(l); }
double Salt(const Layer& l) { return static_cast<double>(LAYERMASS(l)) * LAYERSALINITY(l); }

// A lake of vertical walls (1e5 m2) with layers 2 m apart warming upward,
// and one stream of the given kind.
struct StreamLake {
  std::unique_ptr<stepfixture::Lake> lake;
  Layer aliquot = lakefixtures::Scratch({});

  explicit StreamLake(bool surfaceStream, float inflowHt = -8888.0f) {
    LakeSpec spec;
    spec.verticalWalls = true;
    spec.minThickness = 0.5f;
    spec.maxThickness = 3.0f;
    lake = BuildLake(spec);
    EXPECT_FALSE(lake->build.stopped) << lake->build.stopMessage;
    auto& ll = lake->ll;
    trsetupdata::StreamRecord stream;
    stream.InflowHt = inflowHt;
    stream.HalfAngle = 60.0f;
    stream.BedSlope = 2.0f;
    stream.DragCoeff = 0.016f;
    stream.IsSurfInflow = surfaceStream;
    lake->setup.morph[0].StreamV = {stream};
    lake->setup.morph[0].NumOfStreams = 1;
    ll.InflowHt = {inflowHt};
    ll.StreamHalfAngle = {60.0f * trsetupdata::kDegToRad};
    ll.StreamBedSlope = {2.0f * trsetupdata::kDegToRad};
    ll.StreamBedDragCoeff = {0.016f};
    ll.EntrainCoeff = {0.0f};
    ll.Rin = {0.0f};
    RunLogCapture quiet;
    CalcEntrainCoeffAndRi(ll, 1);
    ll.BetaSinglePhase = lake->consts.BuoyantPlumeEntrainCoeff * 0.6f * 6.283184f * 0.1f * 4.7f;
  }
  LayerList& ll() { return lake->ll; }

  void Fill(float volume, float temperature, float salinityPsu) {
    INITIALISELAYEROBJ(aliquot, 0.0f);
    Set(aliquot, kVolume, volume);
    Set(aliquot, kTemp, temperature);
    Set(aliquot, kSalinity, salinityPsu * 0.001f);
  }
  // Inserts the aliquot; returns the mass, heat and salt the aliquot brought
  // (as derived at its start layer).
  std::array<double, 3> Insert() {
    const auto before = Totals();
    DoLayerListInflow(lake->setup, ll(), 1, aliquot);
    const auto after = Totals();
    return {after[0] - before[0], after[1] - before[1], after[2] - before[2]};
  }
  std::array<double, 3> Totals() const {
    const auto& l = lake->ll;
    return {stepfixture::Sum(l, Mass), stepfixture::Sum(l, Heat), stepfixture::Sum(l, Salt)};
  }
};

void ExpectOrdered(const LayerList& ll) {
  for (int i = 1; i <= ll.NumWetLayers; ++i) {
    EXPECT_GT(LAYERHEIGHT(At(ll, i)), LAYERHEIGHT(At(ll, i - 1))) << i;
    EXPECT_GT(LAYERVOLUME(At(ll, i)), 0.0f) << i;
  }
}

}  // namespace

TEST(DoLayerListInflow, ZeroVolumeChangesNothing) {
  StreamLake s(true);
  const auto before = Snapshot(s.ll());
  s.Fill(0.0f, 20.0f, 0.0f);
  RunLogCapture log;
  s.Insert();
  EXPECT_EQ(Snapshot(s.ll()), before);
  EXPECT_EQ(log.text(), "");

  s.Fill(-1.0f, 20.0f, 0.0f);
  const auto outcome = testsupport::Capture([&] { s.Insert(); });
  EXPECT_EQ(outcome.stopMessage, "ASSERT:  program terminated");
  EXPECT_NE(log.text().find("    DoLayerListInflow:  inflow volume must be non-negative\n"), std::string::npos);
}

TEST(DoLayerListInflow, LightSurfaceInflowBecomesTheNewSurfaceLayer) {
  StreamLake s(true);
  const int n = s.ll().NumWetLayers;
  const float surfHt = CurrentLayerListSurfHeight(s.ll());
  s.Fill(60000.0f, 25.0f, 0.0f);  // 0.6 m over the basin, warmer than the surface
  const auto below = Snapshot(s.ll());
  RunLogCapture log;
  const auto moved = s.Insert();
  EXPECT_NE(log.text().find("    (Inflow becomes new surface layer.)\n"), std::string::npos);
  ASSERT_EQ(s.ll().NumWetLayers, n + 1);
  const Layer& top = At(s.ll(), n + 1);
  EXPECT_FLOAT_EQ(LAYERTEMPTURE(top), 25.0f);
  EXPECT_NEAR(LAYERHEIGHT(top) - surfHt, 0.6f, 0.001f);
  // Nothing entrained from below: the old layers keep their water.
  for (int i = 1; i <= n; ++i) EXPECT_FLOAT_EQ(LAYERMASS(At(s.ll(), i)), below[i - 1][10]) << i;
  EXPECT_NEAR(moved[0], LAYERMASS(top), 1.0);
  ExpectOrdered(s.ll());
}

TEST(DoLayerListInflow, DenseSurfaceInflowEntrainsOnItsWayToTheBottom) {
  StreamLake s(true);
  const auto before = s.Totals();
  const float surfHt = CurrentLayerListSurfHeight(s.ll());
  s.Fill(20000.0f, 4.0f, 2.0f);  // denser than every layer
  const double inMass = 20000.0 * trutilities::Density(0.002f, 4.0f);
  RunLogCapture log;
  DoLayerListInflow(s.lake->setup, s.ll(), 1, s.aliquot);
  const auto after = s.Totals();
  // The underflow became the bottom layer, carrying its salt and what it
  // took from the layers it passed.
  const Layer& bottom = At(s.ll(), 1);
  EXPECT_GT(LAYERSALINITY(bottom), 0.0004f);
  EXPECT_GT(LAYERTEMPTURE(bottom), 4.0f);
  EXPECT_EQ(log.text().find("(Inflow becomes new surface layer.)"), std::string::npos);
  // Water, heat and salt of the lake grew by exactly what the inflow brought.
  const double aliquotMass = after[0] - before[0];
  EXPECT_NEAR(aliquotMass / inMass, 1.0, 1e-3);
  EXPECT_NEAR((after[1] - before[1]) / aliquotMass, 4.0, 1e-3);
  EXPECT_NEAR((after[2] - before[2]) / aliquotMass, 0.002, 1e-6);
  EXPECT_NEAR(CurrentLayerListSurfHeight(s.ll()) - surfHt, 0.2f, 0.002f);
  ExpectOrdered(s.ll());
}

TEST(DoLayerListInflow, SubsurfaceInflowAsDenseAsItsLayerIsInsertedAboveIt) {
  StreamLake s(false, 3.0f);
  const int k = LayerNumber(s.ll(), 3.0f);
  const Layer& target = At(s.ll(), k);
  s.Fill(60000.0f, LAYERTEMPTURE(target), LAYERSALINITY(target) * 1000.0f);
  const auto before = Snapshot(s.ll());
  const int n = s.ll().NumWetLayers;
  RunLogCapture log;
  s.Insert();
  // No descent and no entrainment: a new layer right above layer k, the
  // layers below and above it untouched in water.
  ASSERT_EQ(s.ll().NumWetLayers, n + 1);
  for (int i = 1; i <= k; ++i) EXPECT_FLOAT_EQ(LAYERMASS(At(s.ll(), i)), before[i - 1][10]) << i;
  for (int i = k + 1; i <= n; ++i) EXPECT_FLOAT_EQ(LAYERMASS(At(s.ll(), i + 1)), before[i - 1][10]) << i;
  EXPECT_NEAR(LAYERVOLUME(At(s.ll(), k + 1)), 60000.0f, 10.0f);
}

TEST(DoLayerListInflow, InflowHeightAtTheSurfaceCountsAsASurfaceInflow) {
  StreamLake s(false, 50.0f);  // declared subsurface, but above the water
  const int n = s.ll().NumWetLayers;
  s.Fill(60000.0f, 25.0f, 0.0f);
  RunLogCapture log;
  s.Insert();
  EXPECT_EQ(s.ll().NumWetLayers, n + 1);
  EXPECT_FLOAT_EQ(LAYERTEMPTURE(At(s.ll(), n + 1)), 25.0f);
}

TEST(DoLayerListInflow, LightSubsurfaceInflowRisesEntrainingAndMerges) {
  StreamLake s(false, 1.0f);
  const auto before = s.Totals();
  const auto layers = Snapshot(s.ll());
  const int n = s.ll().NumWetLayers;
  s.Fill(5000.0f, 30.0f, 0.0f);  // lighter than every layer
  RunLogCapture log;
  DoLayerListInflow(s.lake->setup, s.ll(), 1, s.aliquot);
  const auto after = s.Totals();
  // The plume took water from the layers it crossed and merged it all at
  // the top: no layer was created, the bottom layer lost water.
  EXPECT_LE(s.ll().NumWetLayers, n);
  EXPECT_LT(LAYERMASS(At(s.ll(), 1)), layers[0][10]);
  const double inMass = after[0] - before[0];
  EXPECT_NEAR(inMass / (5000.0 * trutilities::Density(0.0f, 30.0f)), 1.0, 1e-3);
  EXPECT_NEAR((after[1] - before[1]) / inMass, 30.0, 1e-2);
  EXPECT_NEAR((after[2] - before[2]) / inMass, 0.0, 1e-6);
  EXPECT_EQ(LAYERVOLUME(s.aliquot), 0.0f);
  ExpectOrdered(s.ll());
}

TEST(DoLayerListInflow, BuoyantInflowStartingInTheSurfaceLayerMergesWithoutEntraining) {
  StreamLake s(false, 0.0f);
  const float inflowHt = CurrentLayerListSurfHeight(s.ll()) - 0.2f;
  s.ll().InflowHt[0] = inflowHt;
  const auto layers = Snapshot(s.ll());
  const int n = s.ll().NumWetLayers;
  s.Fill(1000.0f, 30.0f, 0.0f);
  RunLogCapture log;
  int k = 0;
  SETDERIVEDATTRIBSFORALIQUOT(s.ll(), s.aliquot, false, inflowHt, k);
  ASSERT_EQ(k, n);
  DoBuoyantInflow(s.ll(), 1, s.aliquot, k, inflowHt);
  for (int i = 1; i < n; ++i) EXPECT_FLOAT_EQ(LAYERMASS(At(s.ll(), i)), layers[i - 1][10]) << i;
  EXPECT_GT(LAYERMASS(At(s.ll(), n)), layers[n - 1][10]);
}

TEST(DoLayerListWithdrawal, TakesFromTheOutletLayerThenFromAbove) {
  StreamLake s(true);
  Layer out = lakefixtures::Scratch({});
  const int k = LayerNumber(s.ll(), 3.0f);
  const auto layers = Snapshot(s.ll());
  const float Vk = layers[k - 1][9];
  const auto before = s.Totals();
  RunLogCapture log;

  // Nothing for a zero or negative volume.
  DoLayerListWithdrawal(s.ll(), 3.0f, 0.0f, out);
  DoLayerListWithdrawal(s.ll(), 3.0f, -5.0f, out);
  EXPECT_EQ(Snapshot(s.ll()), layers);

  // Less than the layer holds: only that layer gives water.
  DoLayerListWithdrawal(s.ll(), 3.0f, 0.5f * Vk, out);
  for (int i = 1; i <= s.ll().NumWetLayers; ++i) {
    if (i == k) {
      EXPECT_NEAR(LAYERVOLUME(At(s.ll(), i)), 0.5f * Vk, 0.01f * Vk);
    } else {
      EXPECT_FLOAT_EQ(LAYERMASS(At(s.ll(), i)), layers[i - 1][10]) << i;
    }
  }
  // More than the outlet layer holds: the rest comes from above, never
  // from below.
  const float VkNow = LAYERVOLUME(At(s.ll(), k));
  const float above = LAYERVOLUME(At(s.ll(), k + 1));
  const int n = s.ll().NumWetLayers;
  DoLayerListWithdrawal(s.ll(), 3.0f, VkNow + 0.5f * above, out);
  for (int i = 1; i < k; ++i) EXPECT_FLOAT_EQ(LAYERMASS(At(s.ll(), i)), layers[i - 1][10]) << i;
  EXPECT_LE(s.ll().NumWetLayers, n - 1);

  const auto after = s.Totals();
  EXPECT_NEAR((before[0] - after[0]) / LAYERMASS(out), 1.0, 1e-5);
  EXPECT_NEAR((before[1] - after[1]) / LAYERMASS(out), LAYERTEMPTURE(out), 1e-3);
  EXPECT_NEAR(LAYERVOLUME(out), Vk + 0.5f * above, 0.002f * Vk);
  ExpectOrdered(s.ll());
}

TEST(DoLayerListWithdrawal, ExactlyTheOutletLayerDeletesItAndSparesTheNext) {
  StreamLake s(true);
  Layer out = lakefixtures::Scratch({});
  const int k = LayerNumber(s.ll(), 3.0f);
  const auto layers = Snapshot(s.ll());
  const int n = s.ll().NumWetLayers;
  RunLogCapture log;
  DoLayerListWithdrawal(s.ll(), 3.0f, layers[k - 1][9], out);
  ASSERT_EQ(s.ll().NumWetLayers, n - 1);
  EXPECT_FLOAT_EQ(LAYERMASS(At(s.ll(), k)), layers[k][10]);
}

TEST(DoLayerListWithdrawal, DryOutletAndTooLargeAWithdrawalStop) {
  StreamLake s(true);
  Layer out = lakefixtures::Scratch({});
  RunLogCapture log;
  const float surfHt = CurrentLayerListSurfHeight(s.ll());
  auto outcome = testsupport::Capture([&] { DoLayerListWithdrawal(s.ll(), surfHt + 1.0f, 100.0f, out); });
  EXPECT_EQ(outcome.stopMessage, "LayerNumber:  given height doesn't correspond to a wet layer");
  EXPECT_NE(log.text().find("    (This MAY be due to an outlet going dry during the simulation run.)\n"),
            std::string::npos);

  // More than all the water at and above the outlet.
  log.clear();
  const float total = CurrentLayerListVolume(s.ll());
  outcome = testsupport::Capture([&] { DoLayerListWithdrawal(s.ll(), 3.0f, total, out); });
  EXPECT_EQ(outcome.stopMessage, "DoLayerListWithdrawal:  exceeded surface layer number");
  EXPECT_NE(log.text().find("       Withdrawal layer is above the surface layer!\n"), std::string::npos);
}

TEST(DOLAYERLISTOVERFLOW, SpillsWhatLiesAboveTheCrest) {
  StreamLake s(true);
  Layer spill = lakefixtures::Scratch({});
  RunLogCapture log;
  // At or below the crest nothing happens.
  const auto layers = Snapshot(s.ll());
  DOLAYERLISTOVERFLOW(s.ll(), spill);
  EXPECT_EQ(Snapshot(s.ll()), layers);
  EXPECT_EQ(LAYERVOLUME(spill), 0.0f);

  // Lower the crest below the top two layers' bottoms.
  auto& ll = s.ll();
  const int n = ll.NumWetLayers;
  const float crest = LAYERHEIGHT(At(ll, n - 2)) - 0.25f;
  float crestArea = 0.0f;
  float crestVol = 0.0f;
  morphclass::CalcAreaCumulVolFromHt(ll.Morph, crest, crestArea, crestVol);
  ll.CrestHeight = crest;
  ll.MaxStorageVolume = crestVol;
  ll.MaxStorageSurfArea = crestArea;
  const auto before = s.Totals();
  const float volBefore = CurrentLayerListVolume(ll);
  DOLAYERLISTOVERFLOW(ll, spill);
  const std::string text = log.text();
  EXPECT_NE(text.find("    surfLayerNum " + std::to_string(n) + " deleted.\n"), std::string::npos);
  EXPECT_NE(text.find("    surfLayerNum " + std::to_string(n - 1) + " deleted.\n"), std::string::npos);
  EXPECT_NEAR(CurrentLayerListVolume(ll), crestVol, 1.0f);
  EXPECT_NEAR(LAYERVOLUME(spill), volBefore - crestVol, 0.002f * (volBefore - crestVol));
  const auto after = s.Totals();
  EXPECT_NEAR((before[0] - after[0]) / LAYERMASS(spill), 1.0, 1e-5);
  // The last, partial spill leaves the surface layer's top at the crest.
  EXPECT_NEAR(CurrentLayerListSurfHeight(ll), crest, 1e-3f);
  EXPECT_NEAR(LAYERAREA(At(ll, ll.NumWetLayers)), crestArea, 1.0f);
  ExpectOrdered(ll);
}

TEST(CalcFluidEmissionStartLayerNum, ReleaseOnALayerTopStartsInTheLayerAbove) {
  StreamLake s(true);
  auto& ll = s.ll();
  const float top = LAYERHEIGHT(At(ll, 2));
  int k = 0;
  RunLogCapture log;
  CalcFluidEmissionStartLayerNum(ll, top - 0.5f * kHeightTolerance_m, k);
  EXPECT_EQ(k, 3);
  CalcFluidEmissionStartLayerNum(ll, top - 0.01f, k);
  EXPECT_EQ(k, 2);
  // On the surface itself: reported, and the surface layer is used.
  CalcFluidEmissionStartLayerNum(ll, CurrentLayerListSurfHeight(ll), k);
  EXPECT_EQ(k, ll.NumWetLayers);
  EXPECT_NE(log.text().find("startLayerNum <= thisLL%NumWetLayers"), std::string::npos);
}

TEST(DiffuserPlume, ParcelPlacementAndEntrainment) {
  StreamLake s(true);
  auto& ll = s.ll();
  const int n = ll.NumWetLayers;
  RunLogCapture log;

  // Insertion layer: the sediment slot gives layer 1; otherwise the closer
  // in density, ties going up.
  const float r2 = LAYERDENSITY(At(ll, 2));
  const float r3 = LAYERDENSITY(At(ll, 3));
  EXPECT_EQ(InsertionLayerNumber(ll, 0, 2000.0f), 1);
  EXPECT_EQ(InsertionLayerNumber(ll, 2, 0.5f * (r2 + r3)), 3);
  EXPECT_EQ(InsertionLayerNumber(ll, 2, r2 + 0.1f * (r3 - r2)), 2);

  // A diffuser in the surface layer never runs and says nothing; one above
  // the water writes two lines; no flow is reported.
  EXPECT_TRUE(DontDoCalculations(ll, LAYERHEIGHT(At(ll, n - 1)) + 0.01f, 1.0f));
  EXPECT_EQ(log.text(), "");
  EXPECT_TRUE(DontDoCalculations(ll, CurrentLayerListSurfHeight(ll) + 1.0f, 1.0f));
  EXPECT_EQ(testsupport::Lines(log.text()).size(), 2u);
  EXPECT_TRUE(DontDoCalculations(ll, 0.5f, 0.0f));
  EXPECT_NE(log.text().find(" DontDoCalculations:  Qdiffuser = 0\n"), std::string::npos);
  EXPECT_FALSE(DontDoCalculations(ll, 0.5f, 0.1f));

  // A parcel denser than every layer sinks to layer 1 and is merged there.
  Layer parcel = lakefixtures::Scratch({{kVolume, 100.0f}, {kTemp, 4.0f}, {kSalinity, 0.005f}});
  Set(parcel, kDensity, 1004.0f);
  Set(parcel, kMass, 100.0f * 1004.0f);
  const float bottomMass = LAYERMASS(At(ll, 1));
  PlungePlumeWaterAndInsert(ll, parcel, n);
  EXPECT_NEAR(LAYERMASS(At(ll, 1)) - bottomMass, 100.0f * LAYERDENSITY(parcel), 50.0f);
  EXPECT_EQ(LAYERVOLUME(parcel), 0.0f);

  // Entrainment that empties a layer leaves it with density 0.
  ll.BetaTwoPhase = 1.0e3f;
  ll.DestratTimeStep = 3600;
  Layer plume = lakefixtures::Scratch({});
  EntrainWater(ll, 2, plume, 0.0f, 1.0f, 4);
  EXPECT_LT(LAYERVOLUME(At(ll, 2)), kVanishingVolume_m3);
  EXPECT_EQ(LAYERDENSITY(At(ll, 2)), 0.0f);
  EXPECT_GT(LAYERVOLUME(plume), 0.0f);
}

TEST(DoLL_BBLPumpAndInternalMix, MixesAcrossStratifiedInterfacesOnlyWithValidAverages) {
  StreamLake s(true);
  auto& ll = s.ll();
  RunLogCapture log;
  const auto layers = Snapshot(ll);
  // The first day of a run has no averages: nothing happens.
  ll.FullyMixed = false;
  ll.ThermoclineFound = false;
  DoLL_BBLPumpAndInternalMix(s.lake->consts, ll);
  EXPECT_EQ(Snapshot(ll), layers);

  const float hs = CurrentLayerListSurfHeight(ll);
  ll.AvCofMassHt = 0.45f * hs;
  ll.AvCofVolHt = 0.5f * hs;
  ll.AvThermoHt = 0.6f * hs;
  ll.AvWindImpulse = 1.0e4f;  // a lake number near 1
  ll.ThermoclineFound = true;
  const auto before = s.Totals();
  const float vol = CurrentLayerListVolume(ll);
  const float spreadBefore = LAYERTEMPTURE(At(ll, ll.NumWetLayers)) - LAYERTEMPTURE(At(ll, 1));
  DoLL_BBLPumpAndInternalMix(s.lake->consts, ll);
  const auto after = s.Totals();
  EXPECT_NE(log.text().find(" DoLL_BBLPumpAndInternalMix:  maxNsq = "), std::string::npos);
  EXPECT_NEAR(after[0] / before[0], 1.0, 1e-6);
  EXPECT_NEAR(after[1] / before[1], 1.0, 1e-5);
  EXPECT_NEAR(after[2] / before[2], 1.0, 1e-5);
  EXPECT_NEAR(CurrentLayerListVolume(ll) / vol, 1.0f, 1e-4f);
  EXPECT_LT(LAYERTEMPTURE(At(ll, ll.NumWetLayers)) - LAYERTEMPTURE(At(ll, 1)), spreadBefore);
  ExpectOrdered(ll);
}
