// The bottom boundary layer on layer lists built by the real constructor:
// the three lists keep equal counts through the steps and days of a lake,
// the partners of each band add up to their mean layer, the daily pumping
// and the daily boundary-layer update keep water, heat and salt; and the
// rules of the rebuild, the split and combination of partners, and the
// share of the short wave.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hydro/lake/layerlist_flows.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/setup/trutilities.hpp"
#include "lakefixtures.hpp"
#include "stepfixture.hpp"
#include "support/testsupport.hpp"

using namespace layerlistclass;
using namespace layerclass;
using lakefixtures::RunLogCapture;
using stepfixture::BuildLake;
using stepfixture::LakeSpec;

namespace {

Layer& Mean(LayerList& ll, int i) { return ll.Layer[static_cast<std::size_t>(i)]; }
Layer& Bbl(LayerList& ll, int i) { return ll.BBL[static_cast<std::size_t>(i)]; }
Layer& Inner(LayerList& ll, int i) { return ll.Internal[static_cast<std::size_t>(i)]; }

// A bowl-shaped basin, stratified in temperature and salinity, with
// bottom-boundary-layer mixing.
std::unique_ptr<stepfixture::Lake> BBLLake() {
  LakeSpec spec;
  spec.profile = {{2.0f, 6.0f, 0.4f}, {4.0f, 7.0f, 0.35f}, {6.0f, 9.0f, 0.3f}, {8.0f, 13.0f, 0.25f},
                  {10.0f, 18.0f, 0.2f}};
  spec.bblDissCoeff = 1.0e-6f;
  auto lake = BuildLake(spec);
  EXPECT_FALSE(lake->build.stopped) << lake->build.stopMessage;
  return lake;
}

// A windy day without rain, whose air is moist enough that nothing
// evaporates.
trtypes::MetVals Weather(int hour) {
  trtypes::MetVals met;
  const float sun = hour >= 6 && hour < 18 ? std::sin(3.141592f * static_cast<float>(hour - 6) / 12.0f) : 0.0f;
  met.SW = 600.0f * sun * 3600.0f;
  met.LW = -60.0f * 3600.0f;  // net long wave
  met.Tair = 12.0f;
  met.Pvap = 30.0f;
  met.Uwind = 6.0f;
  met.Rain = 0.0f;
  return met;
}

struct Totals {
  double mass, heat, salt;
};
Totals Of(const LayerList& ll) { return {stepfixture::Mass(ll), stepfixture::Heat(ll), stepfixture::Salt(ll)}; }

// Every band's partners hold its mean layer's water.
void ExpectPartnersMakeTheMean(LayerList& ll) {
  ASSERT_EQ(ll.NumWetBBLs, ll.NumWetLayers);
  ASSERT_EQ(ll.NumWetInternals, ll.NumWetLayers);
  for (int i = 1; i <= ll.NumWetLayers; ++i) {
    const double partners = static_cast<double>(LAYERMASS(Bbl(ll, i))) + LAYERMASS(Inner(ll, i));
    EXPECT_NEAR(partners, LAYERMASS(Mean(ll, i)), 1e-3 * LAYERMASS(Mean(ll, i))) << "band " << i;
  }
}

// Puts a share of band i's interior water into its boundary layer.
void FillBoundaryLayer(LayerList& ll, int i, float share) {
  TransferWater(Inner(ll, i), Bbl(ll, i), ll.volConc, share * LAYERVOLUME(Inner(ll, i)));
}

// A day's averages for a surface at height hs, without bottom stress, so
// that no boundary layer grows; yesterday's profile holds no boundary layer
// (every height above the water, every thickness zero) until a test sets one.
void CalmDayWithoutYesterdaysLayers(LayerList& ll, float hs) {
  ll.AvCofMassHt = 0.3f * hs;
  ll.AvCofVolHt = 0.4f * hs;
  ll.AvThermoHt = 0.5f * hs;
  ll.ThermoclineFound = true;
  ll.AvBottomStress = 0.0f;
  std::fill(ll.PrevHeight_V.begin(), ll.PrevHeight_V.end(), hs + 10.0f);
  std::fill(ll.PrevThick_V.begin(), ll.PrevThick_V.end(), 0.0f);
}

// The heating tests' column: a hypolimnion up to mean layer 3, the bands
// rebuilt, and boundary-layer water in band 1 and, unless told otherwise,
// band 2.
void FillHypolimnionBands(LayerList& ll, bool band2 = true) {
  ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 3));
  UpdateLayerAttributes(ll);
  FillBoundaryLayer(ll, 1, 0.4f);
  if (band2) FillBoundaryLayer(ll, 2, 0.1f);
}

// Every value of every slot of the three lists.
std::vector<float> Rows(const LayerList& ll) {
  std::vector<float> rows;
  for (const auto* list : {&ll.Layer, &ll.BBL, &ll.Internal}) {
    for (const Layer& l : *list) {
      rows.insert(rows.end(), l.PhysAttrib, l.PhysAttrib + kNumPhysAttribs);
      rows.push_back(*l.AbsorpCoeff);
    }
  }
  return rows;
}
void Restore(LayerList& ll, const std::vector<float>& rows) {
  auto v = rows.begin();
  for (auto* list : {&ll.Layer, &ll.BBL, &ll.Internal}) {
    for (Layer& l : *list) {
      std::copy_n(v, kNumPhysAttribs, l.PhysAttrib);
      *l.AbsorpCoeff = v[kNumPhysAttribs];
      v += kNumPhysAttribs + 1;
    }
  }
}
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// One change made to the lists between rebuilds, named for the trace.
struct ChangeCase {
  const char* change;
  std::function<void()> apply;
};

// Boundary-layer water in bands 1, 2, ... (the shares in order), band 1's
// warmer than its interior, then three rebuilds after a step, so that the
// list's record holds each band's last rebuild. Returns the rows then.
std::vector<float> WarmRebuilds(LayerList& ll, std::initializer_list<float> shares) {
  int band = 1;
  for (const float share : shares) FillBoundaryLayer(ll, band++, share);
  AddValue(Bbl(ll, 1), kTemp, 1.5f);
  for (int k = 0; k < 3; ++k) UpdateLayerAttributes(ll, WQSource::MeanLayer);
  return Rows(ll);
}

// The split tests' bands: band 2's boundary layer holds warmer water than
// its mean layer, band 3's none.
void WarmBoundaryLayerInBand2(LayerList& ll) {
  ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 3));
  UpdateLayerAttributes(ll);
  FillBoundaryLayer(ll, 2, 0.25f);
  AddValue(Bbl(ll, 2), kTemp, 2.0f);
}

}  // namespace

// Three days of a lake: each starts with the pumping, each step is followed
// by the rebuild of the mean layers, and each ends with the boundary
// layer's daily update. The lists never fall out of step (the test build
// stops the moment they do), no water or salt appears or vanishes, and the
// day's work of the pumping and the boundary layer keeps the heat too.
TEST(BottomBoundaryLayer, ThreeDaysKeepTheListsInStepAndTheWater) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  ASSERT_TRUE(ll.doBBL);
  const Totals start = Of(ll);
  RunLogCapture log;
  for (int day = 1; day <= 3; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    Totals before = Of(ll);
    auto outcome = testsupport::Capture([&] { DoLL_BBLPumpAndInternalMix(lake->consts, ll); });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    const Totals afterPump = Of(ll);
    EXPECT_NEAR(afterPump.mass / before.mass, 1.0, 1e-6);
    EXPECT_NEAR(afterPump.heat / before.heat, 1.0, 1e-5);
    EXPECT_NEAR(afterPump.salt / before.salt, 1.0, 1e-5);

    for (int hour = 0; hour < 24; ++hour) {
      outcome = testsupport::Capture([&] {
        stepfixture::Step(*lake, 0.08f, Weather(hour));
        UpdateLayerAttributes(ll);
      });
      ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
      EXPECT_EQ(ll.StepEvapMass, 0.0f);
      ExpectPartnersMakeTheMean(ll);
    }

    before = Of(ll);
    outcome = testsupport::Capture([&] {
      UpdateLayerAttributes(ll);
      UpdateBBLAndInternalAttributes(ll);
    });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    const Totals after = Of(ll);
    EXPECT_NEAR(after.mass / before.mass, 1.0, 1e-6);
    EXPECT_NEAR(after.heat / before.heat, 1.0, 1e-5);
    EXPECT_NEAR(after.salt / before.salt, 1.0, 1e-5);
    ExpectPartnersMakeTheMean(ll);
  }
  const Totals end = Of(ll);
  EXPECT_NEAR(end.mass / start.mass, 1.0, 1e-5);
  EXPECT_NEAR(end.salt / start.salt, 1.0, 1e-5);
  // The days were stratified and windy: the pumping exchanged water and the
  // boundary layer grew and holds water of its own in the hypolimnion.
  EXPECT_NE(log.text().find(" DoLL_BBLPumpAndInternalMix:  maxNsq = "), std::string::npos);
  EXPECT_GT(ll.AvBottomStress, 0.0f);
  double bblMass = 0.0;
  for (int i = 1; i <= ll.NumWetLayers; ++i) {
    bblMass += LAYERMASS(Bbl(ll, i));
    if (LAYERHEIGHT(Mean(ll, i)) > ll.HypolimnHeight) {
      EXPECT_EQ(LAYERMASS(Bbl(ll, i)), 0.0f) << "band " << i << " lies above the hypolimnion";
    }
  }
  EXPECT_GT(bblMass, 0.0);
  EXPECT_GT(LAYERTHICKNESS(Bbl(ll, 1)), 0.0f);
  EXPECT_EQ(ll.PrevThick_V[1], LAYERTHICKNESS(Bbl(ll, 1)));
}

// The rebuild: a band above the hypolimnion is all interior water; a band
// whose mean layer gained more than 0.1 % of mass is made all interior; a
// band of the hypolimnion becomes the mixture of its partners.
TEST(BottomBoundaryLayer, TheRebuildFollowsTheHypolimnion) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  const int n = ll.NumWetLayers;
  ASSERT_GE(n, 4);
  ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 2));
  RunLogCapture log;
  FillBoundaryLayer(ll, 1, 0.3f);
  FillBoundaryLayer(ll, 2, 0.3f);
  FillBoundaryLayer(ll, n, 0.3f);
  // Band 1's boundary layer is warmer than its interior.
  AddValue(Bbl(ll, 1), kTemp, 2.0f);
  const float m1 = LAYERMASS(Mean(ll, 1));
  const float mB1 = LAYERMASS(Bbl(ll, 1));
  const float mI1 = LAYERMASS(Inner(ll, 1));
  const float mixedT = (mB1 * LAYERTEMPTURE(Bbl(ll, 1)) + mI1 * LAYERTEMPTURE(Inner(ll, 1))) / (mB1 + mI1);
  Set(Mean(ll, 2), kMass, 1.01f * LAYERMASS(Mean(ll, 2)));

  UpdateLayerAttributes(ll);

  EXPECT_NEAR(LAYERMASS(Mean(ll, 1)), m1, 1e-6f * m1);
  EXPECT_NEAR(LAYERTEMPTURE(Mean(ll, 1)), mixedT, 1e-4f);
  EXPECT_NEAR(LAYERMASS(Bbl(ll, 1)) + LAYERMASS(Inner(ll, 1)), m1, 1e-6f * m1);
  for (int i : {2, n}) {
    SCOPED_TRACE("band " + std::to_string(i));
    EXPECT_EQ(LAYERMASS(Bbl(ll, i)), 0.0f);
    EXPECT_EQ(LAYERMASS(Inner(ll, i)), LAYERMASS(Mean(ll, i)));
  }
  // The partners take the mean layer's geometry: the boundary layer the
  // bottom area of its band.
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(LAYERHEIGHT(Bbl(ll, i)), LAYERHEIGHT(Mean(ll, i)));
    EXPECT_EQ(LAYERPRESSURE(Inner(ll, i)), LAYERPRESSURE(Mean(ll, i)));
    EXPECT_FLOAT_EQ(LAYERAREA(Bbl(ll, i)), LAYERAREA(Mean(ll, i)) - LAYERAREA(Mean(ll, i - 1)));
    EXPECT_EQ(LAYERAREA(Inner(ll, i)), LAYERAREA(Mean(ll, i)));
  }

  ll.NumWetBBLs = n - 1;
  const auto outcome = testsupport::Capture([&] { UpdateLayerAttributes(ll); });
  EXPECT_EQ(outcome.stopMessage,
            "UpdateLayerAttributes:  layer number mismatch between BBL layer list and combined layerlist.");
  EXPECT_NE(log.text().find(" UpdateLayerAttributes:   thisLL%NumWetLayers /= thisLL%NumWetBBLs\n"),
            std::string::npos);
}

// Splitting a band shares each partner that holds water between the halves
// by the mean layer's mass fraction; combining the halves again adds them
// up; deleting an emptied layer takes its partners with it.
TEST(BottomBoundaryLayer, PartnersSplitCombineAndGoWithTheirMeanLayer) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 3));
  RunLogCapture log;
  UpdateLayerAttributes(ll);
  FillBoundaryLayer(ll, 2, 0.25f);
  const int n = ll.NumWetLayers;
  const double bbl2 = LAYERMASS(Bbl(ll, 2));
  const double inner2 = LAYERMASS(Inner(ll, 2));
  const float bblTemp = LAYERTEMPTURE(Bbl(ll, 2));

  auto outcome = testsupport::Capture([&] { Split(ll, 2); });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  ASSERT_EQ(ll.NumWetLayers, n + 1);
  EXPECT_EQ(ll.NumWetBBLs, n + 1);
  EXPECT_EQ(ll.NumWetInternals, n + 1);
  const double f = static_cast<double>(LAYERMASS(Mean(ll, 2))) / (LAYERMASS(Mean(ll, 2)) + LAYERMASS(Mean(ll, 3)));
  EXPECT_NEAR(LAYERMASS(Bbl(ll, 2)), f * bbl2, 1e-5 * bbl2);
  EXPECT_NEAR(LAYERMASS(Bbl(ll, 3)), (1.0 - f) * bbl2, 1e-5 * bbl2);
  EXPECT_NEAR(LAYERMASS(Inner(ll, 2)) + LAYERMASS(Inner(ll, 3)), inner2, 1e-5 * inner2);
  EXPECT_EQ(LAYERTEMPTURE(Bbl(ll, 3)), bblTemp);
  EXPECT_EQ(LAYERPRESSURE(Bbl(ll, 3)), LAYERPRESSURE(Mean(ll, 3)));
  EXPECT_EQ(LAYERCOFMHT(Inner(ll, 2)), LAYERCOFMHT(Mean(ll, 2)));

  outcome = testsupport::Capture([&] {
    CombineTwoLayers(ll, 3);
    CombineTwoBBLs(ll, 3);
    CombineTwoInternals(ll, 3);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  ASSERT_EQ(ll.NumWetLayers, n);
  EXPECT_EQ(ll.NumWetBBLs, n);
  EXPECT_NEAR(LAYERMASS(Bbl(ll, 2)), bbl2, 1e-5 * bbl2);
  EXPECT_NEAR(LAYERMASS(Inner(ll, 2)), inner2, 1e-5 * inner2);
  EXPECT_EQ(LAYERPRESSURE(Bbl(ll, 2)), LAYERPRESSURE(Mean(ll, 2)));

  // Two empty partners combine into an empty one.
  const float upperBBL = LAYERMASS(Bbl(ll, 4));
  ASSERT_EQ(upperBBL, 0.0f);
  CombineTwoLayers(ll, 5);
  CombineTwoBBLs(ll, 5);
  CombineTwoInternals(ll, 5);
  EXPECT_EQ(LAYERMASS(Bbl(ll, 4)), 0.0f);
  EXPECT_EQ(LAYERDENSITY(Bbl(ll, 4)), 0.0f);
  EXPECT_EQ(Value(Bbl(ll, 4), kSigmaT), 0.0f);

  // An emptied layer leaves with its partners; the band above moves down.
  const float nextMass = LAYERMASS(Inner(ll, 3));
  Set(Mean(ll, 2), kVolume, 0.0f);
  outcome = testsupport::Capture([&] { EnforceLayerLimits(ll, 1); });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  EXPECT_EQ(ll.NumWetBBLs, ll.NumWetLayers);
  EXPECT_EQ(ll.NumWetInternals, ll.NumWetLayers);
  EXPECT_EQ(LAYERMASS(Inner(ll, 2)), nextMass);
}

// Combining a band with the one below, partners and all, as the mixing
// loops do gives what each list's own combination gives, to the bit and
// with the same reports: at the surface for an interior that holds its
// mean layer's water (whose density is not worked out again) and for one
// whose water differs in heat or in salt alone; within the column for a
// warmer boundary layer; and for water beyond the range of the equation of
// state (whose warning the interior's combination writes as well).
TEST(BottomBoundaryLayer, CombiningABandWithItsPartnersAsEachListAlone) {
  struct Case {
    const char* name;
    int upper;           // the band combined into the one below; 0: the surface layer
    bool warmBoundary;   // band 2's boundary layer warmed
    float temperature;   // of the pair's mean layers and interiors, when not 0
    int changed;         // attribute of the lower interior scaled by `factor`
    float factor;
    bool meanWater;      // the combined interior holds the combined mean layer's water
  };
  const Case cases[] = {
      {"surface, interior holds the mean water", 0, false, 0.0f, kTemp, 1.0f, true},
      {"surface, interior warmer than its mean layer", 0, false, 0.0f, kTemp, 1.1f, false},
      {"surface, interior saltier than its mean layer", 0, false, 0.0f, kSalinity, 1.1f, false},
      {"within the column, warm boundary layer", 3, true, 0.0f, kTemp, 1.0f, false},
      {"surface, beyond the equation's range", 0, false, 41.0f, kTemp, 1.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int upper = c.upper;
    auto prepare = [&c, &upper](LayerList& ll) {
      ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 3));
      UpdateLayerAttributes(ll);
      FillBoundaryLayer(ll, 2, 0.25f);
      if (c.warmBoundary) AddValue(Bbl(ll, 2), kTemp, 2.0f);
      if (upper == 0) upper = ll.NumWetLayers;
      if (c.temperature != 0.0f) {
        for (int i : {upper - 1, upper}) {
          Set(Mean(ll, i), kTemp, c.temperature);
          Set(Inner(ll, i), kTemp, c.temperature);
        }
      }
      MultiplyValue(Inner(ll, upper - 1), c.changed, c.factor);
    };
    auto together = BBLLake();
    auto apart = BBLLake();
    RunLogCapture togetherLog;
    prepare(together->ll);
    ASSERT_GT(together->ll.NumWetLayers, 3);  // band 3 lies within the column
    ASSERT_EQ(LAYERMASS(Bbl(together->ll, upper)), 0.0f);
    togetherLog.clear();
    auto outcome = testsupport::Capture([&] { detail::CombineLayerAndPartners(together->ll, upper); });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    const std::string togetherText = togetherLog.text();
    RunLogCapture apartLog;
    prepare(apart->ll);
    apartLog.clear();
    outcome = testsupport::Capture([&] {
      CombineTwoLayers(apart->ll, upper);
      CombineTwoBBLs(apart->ll, upper);
      CombineTwoInternals(apart->ll, upper);
    });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    EXPECT_EQ(together->ll.NumWetLayers, apart->ll.NumWetLayers);
    EXPECT_EQ(together->ll.NumWetBBLs, apart->ll.NumWetBBLs);
    EXPECT_EQ(together->ll.NumWetInternals, apart->ll.NumWetInternals);
    EXPECT_TRUE(SameBits(Rows(together->ll), Rows(apart->ll)));
    EXPECT_EQ(togetherText, apartLog.text());
    const Layer& inner = Inner(together->ll, upper - 1);
    const Layer& mean = Mean(together->ll, upper - 1);
    EXPECT_EQ(LAYERTEMPTURE(inner) == LAYERTEMPTURE(mean) && LAYERSALINITY(inner) == LAYERSALINITY(mean),
              c.meanWater);
    if (c.temperature != 0.0f) {
      EXPECT_EQ(testsupport::Lines(togetherText).size(), 4u);  // two warnings
    }
  }
}

namespace {

// Every value of the wet slots of the three lists.
std::vector<float> WetRows(const LayerList& ll) {
  std::vector<float> rows;
  for (const auto& [list, n] : {std::pair{&ll.Layer, ll.NumWetLayers}, {&ll.BBL, ll.NumWetBBLs},
                                {&ll.Internal, ll.NumWetInternals}}) {
    for (int i = 1; i <= n; ++i) {
      const float* v = (*list)[static_cast<std::size_t>(i)].PhysAttrib;
      rows.insert(rows.end(), v, v + kNumPhysAttribs);
    }
  }
  return rows;
}

// The column of a step: thin surface layers cut by the regridding, and
// boundary-layer water in every band but the top two (band 2's warmer than
// its interior). With `hot` the top four bands hold water beyond the range
// of the equation of state, whose densities are reported. With `unstable`
// the top three bands cool upward, so that an overturn cascades from the
// surface, and band 2 is saltier than the bottom band, which it overturns
// into as well.
void ChainColumn(LayerList& ll, bool unstable, bool hot = false) {
  ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 3));
  UpdateLayerAttributes(ll);
  RegridSurfLayers(ll);
  const int n = ll.NumWetLayers;
  for (int i = 1; i <= n - 2; ++i) FillBoundaryLayer(ll, i, 0.2f);
  AddValue(Bbl(ll, 2), kTemp, 1.0f);
  auto setWater = [&ll](int i, float T, float S) {
    for (Layer* l : {&Mean(ll, i), &Bbl(ll, i), &Inner(ll, i)}) {
      if (T > 0.0f) Set(*l, kTemp, T);
      if (S > 0.0f) Set(*l, kSalinity, S);
      Set(*l, kDensity, trutilities::Density(LAYERSALINITY(*l), LAYERTEMPTURE(*l), LAYERPRESSURE(*l)));
    }
  };
  if (hot) {
    for (int i = n - 3; i <= n; ++i) setWater(i, 40.5f, 0.0f);
  }
  if (!unstable) return;
  setWater(n, 6.0f, 0.0f);
  setWater(n - 1, 8.0f, 0.0f);
  setWater(n - 2, 10.0f, 0.0f);
  setWater(2, 0.0f, 0.6e-3f);
}

}  // namespace

// The mixing loops leave a combined band's partners to be settled (their
// density and volume worked out) once no further combination takes them
// in: the overturn and the mixing loop end with every wet slot as combining
// each band with its partners at once gives, to the bit, and with the same
// reports (for water beyond the range of the equation of state).
TEST(BottomBoundaryLayer, ChainsOfCombinationsSettleThePartnersAsEachCombinationAtOnce) {
  RunLogCapture log;
  {
    SCOPED_TRACE("overturn");
    auto chained = BBLLake();
    auto plain = BBLLake();
    ChainColumn(chained->ll, true);
    ChainColumn(plain->ll, true);
    ASSERT_FALSE(chained->ll.doWQ);
    const int n = chained->ll.NumWetLayers;
    const int lowest = detail::CombineUnstableLayers(chained->ll);
    LayerList& ll = plain->ll;
    int plainLowest = n + 1;
    for (int j = n; j > BOTTOM_LAYER_NUM;) {
      while (j > BOTTOM_LAYER_NUM && LAYERDENSITY(Mean(ll, j)) <= LAYERDENSITY(Mean(ll, j - 1))) --j;
      if (j <= BOTTOM_LAYER_NUM) break;
      detail::CombineLayerAndPartners(ll, j);
      plainLowest = std::min(plainLowest, j - 1);
      j = std::min(j, ll.NumWetLayers);
    }
    EXPECT_EQ(lowest, BOTTOM_LAYER_NUM);  // band 2 went into the bottom band
    EXPECT_LE(chained->ll.NumWetLayers, n - 3);
    EXPECT_EQ(lowest, plainLowest);
    EXPECT_EQ(chained->ll.NumWetBBLs, ll.NumWetBBLs);
    EXPECT_TRUE(SameBits(WetRows(chained->ll), WetRows(ll)));
  }
  for (const auto& [stored, hot] : {std::pair{1.0e3f, false}, {1.0e5f, false}, {1.0e6f, false}, {1.0e9f, false},
                                    {1.0e5f, true}, {1.0e9f, true}}) {
    SCOPED_TRACE(testing::Message() << "mixing loop, stored " << stored << " J" << (hot ? ", hot surface" : ""));
    auto chained = BBLLake();
    auto plain = BBLLake();
    ChainColumn(chained->ll, false, hot);
    ChainColumn(plain->ll, false, hot);
    const int n = chained->ll.NumWetLayers;
    chained->ll.FullyMixed = plain->ll.FullyMixed = false;
    chained->ll.StoredMixingEnergy = plain->ll.StoredMixingEnergy = stored;
    const auto& consts = chained->consts;
    log.clear();
    MIXERV2(consts, chained->ll, 1.3e-3f, 6.0f);
    const std::string chainedText = log.text();
    log.clear();
    // The loop written out plainly, each band combined with its partners at
    // once; a pair's cost is kept when it is tried again with the shear on.
    LayerList& ll = plain->ll;
    const float Ew = EnergyFromWindStirring(consts, ll, 1.3e-3f, 6.0f);
    const float Ec = EnergyFromConvection(consts, ll);
    CalcAndSetLayerSpeeds(consts, ll, 6.0f, 1.3e-3f);
    const float KE0 = KE_WaterColumn(ll);
    float E = Ec + Ew + ll.StoredMixingEnergy;
    bool shear = false;
    float Ereq = 0.0f;
    float centroidHt = 0.0f;
    bool kept = false;
    for (int k = ll.NumWetLayers; k > BOTTOM_LAYER_NUM;) {
      if (!kept) Ereq = CalcRequiredEnergyToMixV2(ll, k, centroidHt);
      kept = false;
      if (shear) E += CalcShearEnergy(consts, ll, k);
      if (E >= Ereq) {
        detail::CombineLayerAndPartners(ll, k, centroidHt);
        UpdateMorphAttribs(ll, k - 1);
        E -= Ereq;
        --k;
      } else if (shear) {
        break;
      } else {
        shear = true;
        E += consts.ShearProdEffic * std::max(0.0f, KE0 - KE_WaterColumn(ll));
        kept = true;
      }
    }
    EXPECT_LT(chained->ll.NumWetLayers, n - 1);  // a chain of combinations
    EXPECT_EQ(chainedText, log.text());
    EXPECT_EQ(chainedText.empty(), !hot);
    EXPECT_EQ(chained->ll.StoredMixingEnergy, E);
    EXPECT_EQ(chained->ll.NumWetBBLs, ll.NumWetBBLs);
    EXPECT_TRUE(SameBits(WetRows(chained->ll), WetRows(ll)));
  }
}

// Each partner share of a split holds its own water at the pressure of its
// mean half: a band whose boundary layer is empty (its interior holds the
// mean layer's water) as well as one whose warmer boundary layer does not;
// and the geometry of every band is still the one its volumes give.
TEST(BottomBoundaryLayer, SplitSharesHoldTheirWaterAtTheirHalfsPressure) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  RunLogCapture log;
  WarmBoundaryLayerInBand2(ll);
  ASSERT_EQ(LAYERMASS(Bbl(ll, 3)), 0.0f);
  const int n = ll.NumWetLayers;
  auto outcome = testsupport::Capture([&] {
    Split(ll, 3);
    Split(ll, 2);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  ASSERT_EQ(ll.NumWetLayers, n + 2);
  for (int i = 2; i <= 5; ++i) {
    for (Layer* share : {&Bbl(ll, i), &Inner(ll, i)}) {
      if (LAYERMASS(*share) <= 0.0f) continue;
      SCOPED_TRACE("band " + std::to_string(i) + (share == &Bbl(ll, i) ? " boundary layer" : " interior"));
      EXPECT_EQ(LAYERPRESSURE(*share), LAYERPRESSURE(Mean(ll, i)));
      EXPECT_EQ(LAYERDENSITY(*share),
                trutilities::Density(ll.densityMemo, LAYERSALINITY(*share), LAYERTEMPTURE(*share),
                                     LAYERPRESSURE(*share)));
      EXPECT_EQ(LAYERVOLUME(*share), LAYERMASS(*share) / LAYERDENSITY(*share));
    }
  }
  EXPECT_NE(LAYERTEMPTURE(Bbl(ll, 2)), LAYERTEMPTURE(Mean(ll, 2)));

  // Combining, deleting and splitting again (the layers above each edit
  // change slot) leave every band at the height and area of its
  // cumulative volume.
  outcome = testsupport::Capture([&] {
    CombineTwoLayers(ll, 3);
    CombineTwoBBLs(ll, 3);
    CombineTwoInternals(ll, 3);
    UpdateMorphAttribs(ll, 2);
    Split(ll, ll.NumWetLayers);
    Split(ll, 1);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  float cumulVol = 0.0f;
  for (int i = 1; i <= ll.NumWetLayers; ++i) {
    SCOPED_TRACE("layer " + std::to_string(i));
    cumulVol += LAYERVOLUME(Mean(ll, i));
    float ht = 0.0f;
    float area = 0.0f;
    morphclass::LookUpHtAreaFromCumulVol(ll.Morph, cumulVol, ht, area);
    EXPECT_EQ(LAYERCUMULVOL(Mean(ll, i)), cumulVol);
    EXPECT_EQ(LAYERHEIGHT(Mean(ll, i)), ht);
    EXPECT_EQ(LAYERAREA(Mean(ll, i)), area);
  }
}

// Both halves of a split keep their parent's temperature, salinity and
// speed to the bit, in the mean list and in each partner list, whether a
// partner holds water (and is shared out) or not, over store rows and
// through each slot.
TEST(BottomBoundaryLayer, SplitHalvesKeepTheirParentsWaterAndSpeed) {
  const auto waterOf = [](const Layer& l) {
    return std::array<float, 3>{LAYERTEMPTURE(l), LAYERSALINITY(l), LAYERSPEED(l)};
  };
  for (const int inBlock : {-1, 0}) {
    SCOPED_TRACE(inBlock < 0 ? "over store rows" : "through each slot");
    auto lake = BBLLake();
    auto& ll = lake->ll;
    RunLogCapture log;
    WarmBoundaryLayerInBand2(ll);
    ll.slotsInBlock = inBlock;
    std::array<std::array<float, 3>, 3> parent2{};
    std::array<std::array<float, 3>, 3> parent3{};
    for (std::size_t k = 0; k < 3; ++k) {
      auto& list = k == 0 ? ll.Layer : k == 1 ? ll.BBL : ll.Internal;
      Set(list[2], kSpeed, 0.01f * static_cast<float>(k + 1));
      Set(list[3], kSpeed, 0.02f * static_cast<float>(k + 1));
      parent2[k] = waterOf(list[2]);
      parent3[k] = waterOf(list[3]);
    }
    ASSERT_GT(LAYERMASS(Bbl(ll, 2)), 0.0f);
    ASSERT_EQ(LAYERMASS(Bbl(ll, 3)), 0.0f);
    const auto outcome = testsupport::Capture([&] {
      Split(ll, 3);
      Split(ll, 2);
    });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const auto& list = k == 0 ? ll.Layer : k == 1 ? ll.BBL : ll.Internal;
      EXPECT_EQ(waterOf(list[2]), parent2[k]);
      EXPECT_EQ(waterOf(list[3]), parent2[k]);
      EXPECT_EQ(waterOf(list[4]), parent3[k]);
      EXPECT_EQ(waterOf(list[5]), parent3[k]);
    }
  }
}

// The test build checks the equal counts after every deletion, split and
// combination and stops, naming the routine, when they differ.
TEST(BottomBoundaryLayer, ListsOutOfStepStopTheTestBuild) {
#if defined(NDEBUG) && !defined(_GLIBCXX_ASSERTIONS)
  GTEST_SKIP() << "the check is left out of release builds";
#endif
  auto lake = BBLLake();
  auto& ll = lake->ll;
  ++ll.NumWetInternals;
  Set(Mean(ll, 2), kVolume, 0.0f);
  RunLogCapture log;
  const auto outcome = testsupport::Capture([&] { EnforceLayerLimits(ll, 1); });
  EXPECT_EQ(outcome.stopMessage, "ASSERT:  program terminated");
  EXPECT_NE(log.text().find("    DeleteLayerAndPartners:  partner layer lists out of step with the mean layers\n"),
            std::string::npos)
      << log.text();
}

// The short wave absorbed in a band of the hypolimnion is shared between
// its partners by their masses, and each partner is warmed by its share.
TEST(BottomBoundaryLayer, PartnersShareTheShortWaveByMass) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  RunLogCapture log;
  FillHypolimnionBands(ll);
  const float tB2 = LAYERTEMPTURE(Bbl(ll, 2));
  float drag = 0.0f;
  const auto outcome = testsupport::Capture(
      [&] { Heater(lake->ctx(), ll, 0.08f, 2.0e6f, 0.0f, 15.0f, 30.0f, 0.0f, 3.0f, drag); });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  for (int k = 1; k < ll.NumWetLayers; ++k) {
    SCOPED_TRACE("band " + std::to_string(k));
    const auto i = static_cast<std::size_t>(k);
    EXPECT_GT(ll.LayerHeat_V[i], 0.0f);
    EXPECT_NEAR(ll.BBLHeat_V[i] + ll.InternalHeat_V[i], ll.LayerHeat_V[i], 1e-5f * ll.LayerHeat_V[i]);
  }
  const float mB2 = LAYERMASS(Bbl(ll, 2));
  const float mI2 = LAYERMASS(Inner(ll, 2));
  EXPECT_NEAR(ll.BBLHeat_V[2], ll.LayerHeat_V[2] * mB2 / (mB2 + mI2), 1e-4f * ll.LayerHeat_V[2]);
  EXPECT_NEAR(LAYERTEMPTURE(Bbl(ll, 2)) - tB2, ll.BBLHeat_V[2] / (mB2 * kSpecificHeatH2O), 1e-5f);
  // A band without boundary-layer water starts again from its mean layer as
  // heated in this step, not as it was before.
  for (int k = 3; k <= ll.NumWetLayers; ++k) {
    SCOPED_TRACE("band " + std::to_string(k));
    ASSERT_EQ(LAYERMASS(Bbl(ll, k)), 0.0f);
    EXPECT_EQ(LAYERTEMPTURE(Inner(ll, k)), LAYERTEMPTURE(Mean(ll, k)));
    EXPECT_EQ(LAYERDENSITY(Inner(ll, k)), LAYERDENSITY(Mean(ll, k)));
    EXPECT_EQ(LAYERVOLUME(Inner(ll, k)), LAYERVOLUME(Mean(ll, k)));
  }
}

// By night no layer below the surface and no partner takes heat: each such
// slot that holds water ends as the full computation with zero energy leaves
// it, to the bit: its temperature plus 0 / (m c) (a layer at -0 deg C comes
// to +0, one whose mass is not a number to none), its density at the
// pressure it had and its volume from that density.
TEST(BottomBoundaryLayer, ANightStepHeatsTheSlotsBelowTheSurfaceByNothing) {
  struct Case {
    const char* name;
    int layer;
    int attribute;
    float value;
  } cases[] = {{"a layer at -0 deg C", 1, kTemp, -0.0f},
               {"a layer whose mass is not a number", 2, kMass, std::numeric_limits<float>::quiet_NaN()}};
  const auto bits = [](float v) { return std::isnan(v) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(v); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lake = BBLLake();
    auto& ll = lake->ll;
    RunLogCapture log;
    FillHypolimnionBands(ll);
    Set(Mean(ll, c.layer), c.attribute, c.value);
    const int n = ll.NumWetLayers;
    // The slots that take no heat: every mean layer below the surface, and
    // every partner with water in a band with boundary-layer water.
    std::vector<Layer*> slots;
    for (int k = 1; k <= n; ++k) {
      if (k < n) slots.push_back(&Mean(ll, k));
      if (LAYERMASS(Bbl(ll, k)) > 0.0f) {
        slots.push_back(&Bbl(ll, k));
        if (LAYERMASS(Inner(ll, k)) > 0.0f) slots.push_back(&Inner(ll, k));
      }
    }
    ASSERT_GT(slots.size(), static_cast<std::size_t>(n + 1));
    struct Expected {
      float temp, density, volume;
    };
    std::vector<Expected> expected;
    for (const Layer* l : slots) {
      const float m = LAYERMASS(*l);
      const float temp = LAYERTEMPTURE(*l) + 0.0f / (m * kSpecificHeatH2O);
      const float density = trutilities::Density(LAYERSALINITY(*l), temp, LAYERPRESSURE(*l));
      expected.push_back({temp, density, m / density});
    }
    float drag = 0.0f;
    // Not a number in a layer's volume may stop the geometry after the heat.
    (void)testsupport::Capture(
        [&] { Heater(lake->ctx(), ll, 0.08f, 0.0f, -60.0f * 3600.0f, 15.0f, 30.0f, 0.0f, 3.0f, drag); });
    for (std::size_t s = 0; s < slots.size(); ++s) {
      SCOPED_TRACE(s);
      EXPECT_EQ(bits(LAYERTEMPTURE(*slots[s])), bits(expected[s].temp));
      EXPECT_EQ(bits(LAYERDENSITY(*slots[s])), bits(expected[s].density));
      EXPECT_EQ(bits(LAYERVOLUME(*slots[s])), bits(expected[s].volume));
    }
  }
}

// A step clears only the rows of heat it does not write whole (by day the
// bottom and surface rows, by night the rows the last night step did not
// leave at zero). Through a day of steps, in which the list grows and
// shrinks, every row of heat of the wet layers and every slot ends as in a
// list whose rows are all cleared before each step, to the bit.
TEST(BottomBoundaryLayer, RowsOfHeatKeptAtZeroEqualRowsClearedAtEachStep) {
  auto kept = BBLLake();
  auto cleared = BBLLake();
  for (auto* lake : {kept.get(), cleared.get()}) FillHypolimnionBands(lake->ll);
  const auto heatRows = [](const LayerList& ll) {
    std::vector<float> rows;
    for (const auto* heat : {&ll.LayerHeat_V, &ll.BBLHeat_V, &ll.InternalHeat_V}) {
      rows.insert(rows.end(), heat->begin() + 1, heat->begin() + ll.NumWetLayers + 1);
    }
    return rows;
  };
  int fewest = kept->ll.NumWetLayers;
  int most = fewest;
  for (int hour = 0; hour < 30; ++hour) {
    SCOPED_TRACE(hour);
    for (auto* heat : {&cleared->ll.LayerHeat_V, &cleared->ll.BBLHeat_V, &cleared->ll.InternalHeat_V}) {
      std::fill(heat->begin(), heat->end(), 0.0f);
    }
    cleared->ll.zeroHeatRows = 0;
    for (auto* lake : {kept.get(), cleared.get()}) {
      const auto outcome = testsupport::Capture([&] { stepfixture::Step(*lake, 0.08f, Weather(hour % 24)); });
      ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    }
    ASSERT_EQ(kept->ll.NumWetLayers, cleared->ll.NumWetLayers);
    EXPECT_TRUE(SameBits(heatRows(kept->ll), heatRows(cleared->ll)));
    EXPECT_TRUE(SameBits(Rows(kept->ll), Rows(cleared->ll)));
    fewest = std::min(fewest, kept->ll.NumWetLayers);
    most = std::max(most, kept->ll.NumWetLayers);
  }
  EXPECT_LT(fewest, most);
}

// Slots that view no water-quality values (the list's own finding on its
// first step) start a band again by their physical values and absorption
// coefficient alone: through a sunny and a night step every slot of the
// three lists ends as the general restart leaves it, to the bit. Slots that
// carry water-quality values are never taken for bare ones.
TEST(BottomBoundaryLayer, BareSlotsStartABandAgainAsTheGeneralRestart) {
  auto bare = BBLLake();
  auto general = BBLLake();
  RunLogCapture log;
  for (auto* lake : {bare.get(), general.get()}) {
    FillHypolimnionBands(lake->ll, false);
  }
  // Set up as after a first step that found water-quality values.
  general->ll.swDecay_V.assign(general->ll.Layer.size(), LayerList::Decay{});
  general->ll.slotsWithoutWQ = false;
  for (const float sw : {2.0e6f, 0.0f}) {
    SCOPED_TRACE(sw);
    for (auto* lake : {bare.get(), general.get()}) {
      float drag = 0.0f;
      Heater(lake->ctx(), lake->ll, 0.08f, sw, -60.0f * 3600.0f, 15.0f, 30.0f, 0.0f, 3.0f, drag);
    }
    EXPECT_TRUE(bare->ll.slotsWithoutWQ);
    EXPECT_FALSE(general->ll.slotsWithoutWQ);
    ASSERT_EQ(LAYERMASS(Bbl(bare->ll, 3)), 0.0f);  // band 3 starts again
    EXPECT_TRUE(SameBits(Rows(bare->ll), Rows(general->ll)));
  }

  LayerList carrying = stepfixture::HandList(stepfixture::Stage(false), {3.0f, 6.0f}, {8.0f, 12.0f}, 0.2f, 0.5f,
                                             3.0f, 30, 0.3f, WQShape{true, 2, 0, 0});
  float drag = 0.0f;
  Heater(bare->ctx(), carrying, 0.08f, 1.0e6f, 0.0f, 10.0f, 8.0f, 0.0f, 0.0f, drag);
  EXPECT_FALSE(carrying.slotsWithoutWQ);
}

// Without a valid set of day averages the boundary layer has no thickness
// and its water returns to the interior of its band.
TEST(BottomBoundaryLayer, WithoutValidDayAveragesTheBoundaryLayerEmpties) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 3));
  RunLogCapture log;
  UpdateLayerAttributes(ll);
  FillBoundaryLayer(ll, 1, 0.5f);
  FillBoundaryLayer(ll, 2, 0.5f);
  ll.ThermoclineFound = false;
  const Totals before = Of(ll);
  const auto outcome = testsupport::Capture([&] { UpdateBBLAndInternalAttributes(ll); });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  for (int i = 1; i <= ll.NumWetLayers; ++i) {
    EXPECT_EQ(LAYERMASS(Bbl(ll, i)), 0.0f) << "band " << i;
    EXPECT_EQ(LAYERTHICKNESS(Bbl(ll, i)), 0.0f) << "band " << i;
  }
  const Totals after = Of(ll);
  EXPECT_NEAR(after.mass / before.mass, 1.0, 1e-6);
  EXPECT_NEAR(after.heat / before.heat, 1.0, 1e-6);
}

// A band rebuilt after a step from the same partners and mean-layer mass as
// the last time repeats that rebuild from the list's record. The rebuild with the record
// must leave every value as the rebuild without it, whether the partners are
// as they were (the interior water's pressure may have moved, and with it
// the mixture's density, also once the density memo has lost the
// mixture's terms) or one of the values the rebuild reads has changed;
// band 3 has no boundary-layer water of its own, so that a change of its
// partners' temperature or salinity alone is repeated, not rebuilt.
TEST(BottomBoundaryLayer, ARememberedRebuildEqualsAFreshOne) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  ASSERT_FALSE(ll.doWQ);
  // Band 3 within the hypolimnion, band 4 above it, as the rebuilds move
  // the heights a little.
  ll.HypolimnHeight = 0.5f * (LAYERHEIGHT(Mean(ll, 3)) + LAYERHEIGHT(Mean(ll, 4)));
  RunLogCapture log;
  UpdateLayerAttributes(ll, WQSource::MeanLayer);
  const std::vector<float> warm = WarmRebuilds(ll, {0.3f, 0.2f});
  const auto record = ll.bandRebuild_V;

  const ChangeCase cases[] = {
      {"none", [] {}},
      {"interior pressure of band 1", [&] { AddValue(Inner(ll, 1), kPressure, 2000.0f); }},
      {"interior pressure of band 3", [&] { AddValue(Inner(ll, 3), kPressure, 2000.0f); }},
      {"boundary-layer temperature of band 1", [&] { AddValue(Bbl(ll, 1), kTemp, 0.5f); }},
      {"boundary-layer salinity of band 2", [&] { AddValue(Bbl(ll, 2), kSalinity, 1.0e-5f); }},
      {"boundary-layer density of band 2", [&] { AddValue(Bbl(ll, 2), kDensity, 0.01f); }},
      {"interior temperature of band 2", [&] { AddValue(Inner(ll, 2), kTemp, -0.25f); }},
      {"interior salinity of band 1", [&] { AddValue(Inner(ll, 1), kSalinity, 1.0e-5f); }},
      {"interior density of band 3", [&] { AddValue(Inner(ll, 3), kDensity, 0.01f); }},
      {"interior temperature and salinity of band 3",
       [&] {
         AddValue(Inner(ll, 3), kTemp, 0.75f);
         AddValue(Inner(ll, 3), kSalinity, 2.0e-5f);
       }},
      {"boundary-layer temperature of band 3", [&] { AddValue(Bbl(ll, 3), kTemp, 1.0f); }},
      {"interior temperature and mean-layer mass of band 3",
       [&] {
         AddValue(Inner(ll, 3), kTemp, -0.5f);
         MultiplyValue(Mean(ll, 3), kMass, 1.0002f);
       }},
      {"interior volume of band 1", [&] { MultiplyValue(Inner(ll, 1), kVolume, 1.001f); }},
      {"boundary-layer mass of band 1", [&] { MultiplyValue(Bbl(ll, 1), kMass, 0.999f); }},
      {"mean-layer mass of band 2", [&] { MultiplyValue(Mean(ll, 2), kMass, 1.0001f); }},
      {"density memo emptied, band 1's interior pressure",
       [&] {
         ll.densityMemo.Allocate();
         AddValue(Inner(ll, 1), kPressure, 500.0f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    Restore(ll, warm);
    c.apply();
    const std::vector<float> before = Rows(ll);
    // Two rebuilds: the second repeats what the first recorded.
    ll.bandRebuild_V = record;
    for (int k = 0; k < 2; ++k) UpdateLayerAttributes(ll, WQSource::MeanLayer);
    const std::vector<float> remembered = Rows(ll);
    Restore(ll, before);
    for (int k = 0; k < 2; ++k) {
      ll.bandRebuild_V.clear();
      UpdateLayerAttributes(ll, WQSource::MeanLayer);
    }
    EXPECT_TRUE(SameBits(remembered, Rows(ll)));
  }
}

// A rebuild that stops part way leaves no record: the list kept after the
// stop, given back the rows the stopped rebuild started from (but with a
// pressure in range), rebuilds band 1 afresh, not as the rebuild before.
TEST(BottomBoundaryLayer, ARebuildThatStopsLeavesNoRecord) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 3));
  RunLogCapture log;
  WarmRebuilds(ll, {0.3f, 0.2f});
  // Band 1's boundary-layer water changed, so that the band is rebuilt.
  AddValue(Bbl(ll, 1), kTemp, 0.5f);
  const std::vector<float> changed = Rows(ll);
  Set(Inner(ll, 1), kPressure, 2.0e8f);  // beyond the equation of state's range
  ASSERT_TRUE(testsupport::Capture([&] { UpdateLayerAttributes(ll, WQSource::MeanLayer); }).stopped);

  Restore(ll, changed);
  UpdateLayerAttributes(ll, WQSource::MeanLayer);
  const std::vector<float> afterStop = Rows(ll);
  Restore(ll, changed);
  ll.bandRebuild_V.clear();
  UpdateLayerAttributes(ll, WQSource::MeanLayer);
  EXPECT_TRUE(SameBits(afterStop, Rows(ll)));
}

// The day's update without bottom stress, so that nothing grows: each band
// of the hypolimnion takes yesterday's thickness of the first slot of
// yesterday's profile (out of order here) above its bottom, thinned
// overnight, and its boundary layer holds what reaches into the band from
// its own bottom area and from the bands below (or the whole band). Band 1's boundary layer
// reaches into band 4 past bands 2 and 3, whose own reach no band above
// them.
TEST(BottomBoundaryLayer, EachBandHoldsTheBoundaryLayersReachingIntoIt) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  const int n = ll.NumWetLayers;
  ASSERT_GE(n, 5);
  ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 4));
  RunLogCapture log;
  UpdateLayerAttributes(ll);
  for (int i = 1; i <= 4; ++i) FillBoundaryLayer(ll, i, 0.05f);
  UpdateLayerAttributes(ll);
  auto H = [&](int i) { return LAYERHEIGHT(Mean(ll, i)); };
  auto dz = [&](int i) { return LAYERTHICKNESS(Mean(ll, i)); };
  const float hs = H(n);
  CalmDayWithoutYesterdaysLayers(ll, hs);
  const struct {
    float height, thickness;
  } yesterday[] = {{0.5f * H(1), H(3) + 0.5f * dz(4)},       // band 1
                   {H(3), 0.3f * std::min(dz(2), dz(3))},  // bands 2 and 3
                   {0.2f * H(1), 0.9f * dz(1)},            // below every band's bottom
                   {H(4), 0.6f * dz(4)}};                  // band 4
  for (std::size_t s = 0; s < std::size(yesterday); ++s) {
    ll.PrevHeight_V[s + 1] = yesterday[s].height;
    ll.PrevThick_V[s + 1] = yesterday[s].thickness;
  }
  const int slotOf[] = {0, 1, 2, 2, 4};

  const Totals before = Of(ll);
  const auto outcome = testsupport::Capture([&] { UpdateBBLAndInternalAttributes(ll); });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  const Totals after = Of(ll);
  EXPECT_NEAR(after.mass / before.mass, 1.0, 1e-6);
  EXPECT_NEAR(after.heat / before.heat, 1.0, 1e-5);

  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE("band " + std::to_string(i));
    const float t = yesterday[slotOf[i] - 1].thickness;
    EXPECT_NEAR(LAYERTHICKNESS(Bbl(ll, i)), t - ll.BBLdissCoeff * 86400.0f / t, 1e-5f * t);
    double held = 0.0;
    for (int j = 1; j <= i; ++j) {
      const double reach = static_cast<double>(H(j - 1)) + LAYERTHICKNESS(Bbl(ll, j)) - H(i - 1);
      if (reach > 0.0) held += LAYERAREA(Bbl(ll, j)) * std::min<double>(dz(i), reach);
    }
    // A band that cannot hold it all is all boundary-layer water.
    if (held < 0.98 * LAYERVOLUME(Mean(ll, i))) {
      EXPECT_NEAR(LAYERVOLUME(Bbl(ll, i)), held, 1e-3 * held);
    } else {
      EXPECT_EQ(LAYERMASS(Inner(ll, i)), 0.0f);
    }
  }
  // Band 4 holds band 1's water besides its own.
  EXPECT_GT(LAYERVOLUME(Bbl(ll, 4)), 1.05 * LAYERAREA(Bbl(ll, 4)) * LAYERTHICKNESS(Bbl(ll, 4)));
}

// The day's squared buoyancy frequencies, filled in one pass with the stable
// interfaces worked out in line, are each to the bit what the checked
// routine gives, zero at an unstable interface, which alone is reported;
// the largest is returned and the slots above the interfaces hold zero.
TEST(BottomBoundaryLayer, TheDaysBuoyancyFrequenciesAsTheCheckedRoutineGivesThem) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  const int n = ll.NumWetLayers;
  ASSERT_GE(n, 5);
  RunLogCapture log;
  UpdateLayerAttributes(ll);
  Set(Mean(ll, 4), kDensity, LAYERDENSITY(Mean(ll, 3)) + 0.5f);
  const detail::BuoyFreqTexts texts{"bounds ", "bounds stop", " negative = ", "", "fatal", "fatal stop"};
  std::fill(ll.Nsq_V.begin(), ll.Nsq_V.end(), -1.0f);
  log.clear();
  const float maxNsq = detail::FillBuoyancyFreqsSq(ll, texts);
  const std::string filled = log.text();
  EXPECT_EQ(filled.find(" negative = "), filled.rfind(" negative = "));
  EXPECT_NE(filled.find("layer number 4 is unstable."), std::string::npos);
  log.clear();
  float largest = 0.0f;
  for (int k = 1; k <= n - 1; ++k) {
    const float checked = detail::BuoyancyFreqSq(ll, k, texts);
    EXPECT_TRUE(detail::SameBits(ll.Nsq_V[static_cast<std::size_t>(k)], checked)) << "interface " << k;
    largest = std::max(largest, checked);
  }
  EXPECT_EQ(ll.Nsq_V[3], 0.0f);
  EXPECT_GT(largest, 0.0f);
  EXPECT_TRUE(detail::SameBits(maxNsq, largest));
  EXPECT_EQ(log.text(), filled);
  for (std::size_t k = static_cast<std::size_t>(n); k < ll.Nsq_V.size(); ++k) EXPECT_EQ(ll.Nsq_V[k], 0.0f);
  EXPECT_EQ(ll.Nsq_V[0], 0.0f);
}

// The day's mixing of boundary layers that reach over several bands, the
// warmer water of some bands among them, comes out to the bit as with all
// water moved by TransferWater: the lake is updated twice from one state,
// the second time with the aliquot and every slot of the three lists
// viewing (empty) water-quality columns, so that each transfer, into the
// aliquot and out of it and between partners, and each rebuild's take-in
// is TransferWater's own.
TEST(BottomBoundaryLayer, MixingOverSeveralBandsAsThroughWholeTransfers) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  const int n = ll.NumWetLayers;
  ASSERT_GE(n, 5);
  // Band 4 stays in the hypolimnion as its volume changes a little.
  ll.HypolimnHeight = 0.5f * (LAYERHEIGHT(Mean(ll, 4)) + LAYERHEIGHT(Mean(ll, 5)));
  RunLogCapture log;
  UpdateLayerAttributes(ll);
  for (int i = 1; i <= 4; ++i) FillBoundaryLayer(ll, i, 0.05f * static_cast<float>(i));
  AddValue(Bbl(ll, 2), kTemp, 2.0f);
  AddValue(Bbl(ll, 3), kTemp, 0.7f);
  UpdateLayerAttributes(ll);
  CalmDayWithoutYesterdaysLayers(ll, LAYERHEIGHT(Mean(ll, n)));
  // Yesterday's boundary layers: band 1's reaches into band 4, band 3's
  // into band 4, a bare one in band 2 that reaches nowhere.
  const float H3 = LAYERHEIGHT(Mean(ll, 3));
  ll.PrevHeight_V[1] = 0.5f * LAYERHEIGHT(Mean(ll, 1));
  ll.PrevThick_V[1] = H3 + 0.5f * LAYERTHICKNESS(Mean(ll, 4));
  ll.PrevHeight_V[2] = LAYERHEIGHT(Mean(ll, 2));
  ll.PrevHeight_V[3] = H3;
  ll.PrevThick_V[3] = 0.8f * LAYERTHICKNESS(Mean(ll, 3)) + LAYERTHICKNESS(Mean(ll, 4));
  const std::vector<float> start = Rows(ll);
  const std::vector<float> prevHeight = ll.PrevHeight_V;
  const std::vector<float> prevThick = ll.PrevThick_V;
  const Totals before = Of(ll);

  auto update = [&] {
    const auto outcome = testsupport::Capture([&] { UpdateBBLAndInternalAttributes(ll); });
    EXPECT_FALSE(outcome.stopped) << outcome.stopMessage;
    return Rows(ll);
  };
  const std::vector<float> deferred = update();
  const Totals after = Of(ll);
  EXPECT_NEAR(after.mass / before.mass, 1.0, 1e-6);
  EXPECT_NEAR(after.heat / before.heat, 1.0, 1e-5);
  EXPECT_NEAR(after.salt / before.salt, 1.0, 1e-5);
  // Band 4 holds band 1's water besides its own.
  EXPECT_GT(LAYERVOLUME(Bbl(ll, 4)), 1.05 * LAYERAREA(Bbl(ll, 4)) * LAYERTHICKNESS(Bbl(ll, 4)));

  Restore(ll, start);
  ll.PrevHeight_V = prevHeight;
  ll.PrevThick_V = prevThick;
  float noColumns = 0.0f;
  auto viewNoColumns = [&](float* columns) {
    ll.Aliquot.WQAttrib = columns;
    for (auto* list : {&ll.Layer, &ll.BBL, &ll.Internal}) {
      for (Layer& l : *list) l.WQAttrib = columns;
    }
    ll.slotsInBlock = -1;  // looked at again
  };
  viewNoColumns(&noColumns);
  const std::vector<float> whole = update();
  EXPECT_EQ(detail::SlotsInBlock(ll), 0);
  viewNoColumns(nullptr);
  EXPECT_TRUE(SameBits(deferred, whole));
}

// Right after a time step, whose stages leave every layer's geometry
// following its volume, the rebuild refreshes the geometry only from the
// lowest band whose mean layer's volume it changes, and puts back the
// geometry of the bands below, which each start as a copy of their
// interior water, or from lower down where the step left the geometry
// stale. The lists come out as with a refresh from the bottom.
TEST(BottomBoundaryLayer, TheRebuildAfterAStepRefreshesTheGeometryFromTheLowestChange) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 3));
  RunLogCapture log;
  const std::vector<float> warm = WarmRebuilds(ll, {0.3f, 0.2f, 0.1f});
  const auto record = ll.bandRebuild_V;

  const ChangeCase cases[] = {
      {"none", [] {}},
      {"boundary-layer temperature of band 1", [&] { AddValue(Bbl(ll, 1), kTemp, 0.5f); }},
      {"interior salinity of band 2", [&] { AddValue(Inner(ll, 2), kSalinity, 1.0e-5f); }},
      {"boundary-layer temperature of band 3", [&] { AddValue(Bbl(ll, 3), kTemp, -0.25f); }},
      {"mean-layer mass of band 2", [&] { MultiplyValue(Mean(ll, 2), kMass, 1.0001f); }},
      {"a layer above the hypolimnion", [&] { AddValue(Mean(ll, 5), kTemp, 0.5f); }},
      {"geometry the step left stale from band 2",
       [&] {
         MultiplyValue(Mean(ll, 2), kHeight, 1.01f);
         ll.geometryStaleFrom = 2;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    for (const WQSource source : {WQSource::MeanLayer, WQSource::Partners, WQSource::MeanLayerToPartners}) {
      Restore(ll, warm);
      ll.geometryStaleFrom = std::numeric_limits<int>::max();
      c.apply();
      const std::vector<float> before = Rows(ll);
      ll.bandRebuild_V = record;
      ll.geometryFollowsVolumes = true;
      UpdateLayerAttributes(ll, source);
      EXPECT_FALSE(ll.geometryFollowsVolumes);
      const std::vector<float> afterStep = Rows(ll);
      Restore(ll, before);
      ll.bandRebuild_V = record;
      UpdateLayerAttributes(ll, source);
      EXPECT_TRUE(SameBits(afterStep, Rows(ll)));
    }
  }
}

// What the rebuild after a step counts on: a day of steps, each followed by
// the rebuild, leaves after every step each mean layer's geometry as a
// refresh from its volume would make it.
TEST(BottomBoundaryLayer, AStepLeavesTheGeometryFollowingTheVolumes) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  RunLogCapture log;
  for (int hour = 0; hour < 24; ++hour) {
    SCOPED_TRACE("hour " + std::to_string(hour));
    stepfixture::Step(*lake, 0.08f, Weather(hour));
    const std::vector<float> stepped = Rows(ll);
    UpdateMorphAttribs(ll, BOTTOM_LAYER_NUM);
    EXPECT_TRUE(SameBits(stepped, Rows(ll)));
    ll.geometryFollowsVolumes = true;
    UpdateLayerAttributes(ll, WQSource::MeanLayer);
  }
}

// Where the three lists' slots view consecutive rows of their stores, the
// rebuild and the partners' pass walk the rows themselves: the lists come
// out as through each slot's views, for a remembered rebuild, a changed
// band and bands made all interior water, from either source; also where
// the heights, not yet refreshed, put a band above the hypolimnion under
// one that is not. The take-in of boundary-layer water, worked out on the
// rows, gives the same reports and stops as well: for water beyond the
// range of the equation of state, without the density memo, and for a
// boundary layer of negative volume.
TEST(BottomBoundaryLayer, TheRebuildOverStoreRowsEqualsTheOneThroughEachSlot) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  ASSERT_EQ(detail::SlotsInBlock(ll),
            detail::kMeanSlotsInBlock | detail::kBBLSlotsInBlock | detail::kInternalSlotsInBlock);
  ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 3));
  RunLogCapture log;
  FillBoundaryLayer(ll, 1, 0.3f);
  FillBoundaryLayer(ll, 2, 0.2f);
  for (int k = 0; k < 3; ++k) UpdateLayerAttributes(ll, WQSource::MeanLayer);
  const std::vector<float> warm = Rows(ll);
  const auto record = ll.bandRebuild_V;
  const int n = ll.NumWetLayers;
  ASSERT_EQ(n, 5);

  const ChangeCase changes[] = {
      {"as before", [] {}},
      {"bands 1 and 5 changed",
       [&] {
         AddValue(Bbl(ll, 1), kTemp, 0.5f);
         AddValue(Mean(ll, 5), kTemp, 0.5f);
         *Mean(ll, 5).AbsorpCoeff += 0.1f;
       }},
      {"top band changed, its stale height in the hypolimnion",
       [&] {
         AddValue(Mean(ll, n), kTemp, 0.5f);
         Set(Mean(ll, n), kHeight, ll.HypolimnHeight);
       }},
      {"band 2's water too hot for the equation of state",
       [&] {
         Set(Bbl(ll, 2), kTemp, 45.0f);
         Set(Inner(ll, 2), kTemp, 45.0f);
       }},
      // The mean layer holds the interior's mass, so that it has gained
      // none.
      {"band 1's boundary layer of negative volume, without mass",
       [&] {
         Set(Bbl(ll, 1), kVolume, -1.0f);
         Set(Bbl(ll, 1), kMass, 0.0f);
         Set(Mean(ll, 1), kMass, LAYERMASS(Inner(ll, 1)));
       }},
      // Last: the memo stays empty from here on.
      {"bands 1 and 2 changed, without the density memo",
       [&] {
         AddValue(Bbl(ll, 1), kTemp, 0.25f);
         AddValue(Bbl(ll, 2), kTemp, 0.25f);
         ll.densityMemo.slots.clear();
       }},
  };
  // The rows, the run log and any stop of a rebuild from `before`, over
  // store rows (inBlock -1) or through each slot (0).
  struct Result {
    std::vector<float> rows;
    std::string log;
    testsupport::Outcome outcome;
  };
  auto rebuild = [&](const std::vector<float>& before, int inBlock, WQSource source) {
    Restore(ll, before);
    ll.bandRebuild_V = record;
    ll.slotsInBlock = inBlock;
    log.clear();
    Result result;
    result.outcome = testsupport::Capture([&] { UpdateLayerAttributes(ll, source); });
    ll.slotsInBlock = -1;
    result.rows = Rows(ll);
    result.log = log.text();
    return result;
  };
  for (const auto& change : changes) {
    for (const WQSource source : {WQSource::MeanLayer, WQSource::Partners}) {
      SCOPED_TRACE(std::string(change.change) + (source == WQSource::MeanLayer ? ", after a step" : ", daily"));
      Restore(ll, warm);
      change.apply();
      const std::vector<float> before = Rows(ll);
      const Result overRows = rebuild(before, -1, source);
      const Result throughSlots = rebuild(before, 0, source);
      EXPECT_TRUE(SameBits(overRows.rows, throughSlots.rows));
      EXPECT_EQ(overRows.log, throughSlots.log);
      EXPECT_EQ(overRows.outcome.out, throughSlots.outcome.out);
      EXPECT_EQ(overRows.outcome.stopped, throughSlots.outcome.stopped);
      EXPECT_EQ(overRows.outcome.stopDetails, throughSlots.outcome.stopDetails);
    }
  }
}

// The heater walks the store rows where the slots of the lists view blocks
// of them, and each slot's views otherwise; both give every value the same
// bits, by day and by night, in bands with both partners, with
// boundary-layer water alone and starting again from the mean layer, and
// in a list without the partners' mixing.
TEST(BottomBoundaryLayer, HeatingOverStoreRowsAsThroughEachSlot) {
  auto lake = BBLLake();
  auto& ll = lake->ll;
  RunLogCapture log;
  FillHypolimnionBands(ll);
  Set(Inner(ll, 2), kMass, 0.0f);  // boundary-layer water alone
  for (const auto& [SW, doBBL] : {std::pair{2.0e6f, true}, {0.0f, true}, {2.0e6f, false}}) {
    SCOPED_TRACE(std::to_string(SW) + (doBBL ? "" : ", without the partners"));
    ll.doBBL = doBBL;
    const std::vector<float> before = Rows(ll);
    float drag = 0.0f;
    auto heat = [&] { Heater(lake->ctx(), ll, 0.08f, SW, -40.0f * 3600.0f, 15.0f, 30.0f, 0.0f, 3.0f, drag); };
    ASSERT_FALSE(testsupport::Capture(heat).stopped);
    ASSERT_TRUE(ll.slotsWithoutWQ);
    ASSERT_EQ(ll.slotsInBlock, 1 | 2 | 4);
    const std::vector<float> overRows = Rows(ll);
    Restore(ll, before);
    ll.slotsInBlock = 0;
    ASSERT_FALSE(testsupport::Capture(heat).stopped);
    ll.slotsInBlock = -1;
    EXPECT_TRUE(SameBits(overRows, Rows(ll)));
  }
}

// A band whose partners or mean layer hold a negative mass stops the
// rebuild after a step or the day's, over store rows or through each slot,
// and again at the next rebuild of the list kept after the stop; a
// negative zero does not.
TEST(BottomBoundaryLayer, ANegativeMassStopsTheRebuild) {
  const struct {
    const char* where;
    std::function<void(LayerList&)> apply;
    bool stops;
  } cases[] = {
      // A boundary layer without volume keeps its mass through the rebuild.
      {"boundary layer of band 1",
       [](LayerList& ll) {
         Set(Bbl(ll, 1), kVolume, 0.0f);
         Set(Bbl(ll, 1), kMass, -1.0f);
       },
       true},
      // Above the hypolimnion the interior partner becomes the mean layer.
      {"mean layer of band 4", [](LayerList& ll) { Set(Mean(ll, 4), kMass, -1.0f); }, true},
      {"negative zero in a boundary layer",
       [](LayerList& ll) {
         Set(Bbl(ll, 1), kVolume, 0.0f);
         Set(Bbl(ll, 1), kMass, -0.0f);
       },
       false},
      // The top bands' masses are looked at once all of them are made.
      {"negative zero in the mean layer of band 4", [](LayerList& ll) { Set(Mean(ll, 4), kMass, -0.0f); }, false},
      {"negative zero in band 4 below a negative mass at the surface",
       [](LayerList& ll) {
         Set(Mean(ll, 4), kMass, -0.0f);
         Set(Mean(ll, ll.NumWetLayers), kMass, -1.0f);
       },
       true},
  };
  for (const auto& c : cases) {
    for (const int inBlock : {-1, 0}) {
      for (const WQSource source : {WQSource::MeanLayer, WQSource::Partners}) {
        SCOPED_TRACE(std::string(c.where) + (inBlock < 0 ? ", over store rows" : ", through each slot") +
                     (source == WQSource::MeanLayer ? ", after a step" : ", daily"));
        auto lake = BBLLake();
        auto& ll = lake->ll;
        ll.HypolimnHeight = LAYERHEIGHT(Mean(ll, 3));
        ll.slotsInBlock = inBlock;
        RunLogCapture log;
        UpdateLayerAttributes(ll, source);
        c.apply(ll);
        const auto outcome = testsupport::Capture([&] { UpdateLayerAttributes(ll, source); });
        EXPECT_EQ(outcome.stopped, c.stops);
        if (c.stops) {
          EXPECT_NE(outcome.stopDetails.find("UpdateLayerAttributes:  error in DO-Loop RunFromBottomToSurf_2"),
                    std::string::npos)
              << outcome.stopDetails;
          // The list, kept after the stop, stops again at its next rebuild.
          EXPECT_TRUE(testsupport::Capture([&] { UpdateLayerAttributes(ll, source); }).stopped);
        }
      }
    }
  }
}
