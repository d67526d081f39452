// Stability and thickness limits of a layer list: stabilising, splitting,
// merging, the pressure rule and the epilimnion/hypolimnion summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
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
using stepfixture::HandList;
using stepfixture::Stage;
using testsupport::Capture;
using testsupport::Lines;

using stepfixture::At;

namespace {

const auto kBowl = Stage(false);
const auto kWalls = Stage(true);


std::vector<float> Column(const LayerList& ll, float (*attrib)(const Layer&)) {
  std::vector<float> v;
  for (int i = 1; i <= ll.NumWetLayers; ++i) v.push_back(attrib(At(ll, i)));
  return v;
}

}  // namespace

TEST(StabiliseLayers, AStableOrNeutralListOnlyGetsItsGeometryRefreshed) {
  RunLogCapture log;
  for (const std::vector<float>& temps :
       {std::vector<float>{6.0f, 10.0f, 15.0f}, std::vector<float>{12.0f, 12.0f, 12.0f}}) {
    LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, temps);
    const auto masses = Column(ll, LAYERMASS);
    Set(ll.Layer[2], kHeight, 5.5f);  // stale geometry, recomputed from the volumes
    StabiliseLayers(ll);
    EXPECT_EQ(ll.NumWetLayers, 3);
    EXPECT_EQ(Column(ll, LAYERTEMPTURE), temps);
    EXPECT_EQ(Column(ll, LAYERMASS), masses);
    EXPECT_NEAR(LAYERHEIGHT(ll.Layer[2]), 6.0f, 1e-3f);
  }
}

// Once a list's geometry follows its volumes, StabiliseLayers refreshes it
// only from its own lowest combination or from the lowest slot marked
// stale since. Each change below, made to a list that was stabilised once,
// must come out as with a refresh of the whole list.
TEST(StabiliseLayers, RefreshingFromTheLowestChangeOrStaleSlotEqualsAWholeRefresh) {
  RunLogCapture log;
  const std::vector<float> tops{2.0f, 3.5f, 5.0f, 6.5f, 8.0f, 9.5f};
  const std::vector<float> temps{8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f};
  auto denserThanBelow = [](LayerList& ll, int i) {
    Set(ll.Layer[static_cast<std::size_t>(i)], kDensity, LAYERDENSITY(At(ll, i - 1)) + 0.5f);
  };
  const struct {
    const char* change;
    std::function<void(LayerList&)> apply;
  } cases[] = {
      {"none", [](LayerList&) {}},
      {"a dense surface layer", [&](LayerList& ll) { denserThanBelow(ll, 6); }},
      {"a dense layer low down", [&](LayerList& ll) { denserThanBelow(ll, 2); }},
      // A partial spill leaves the crest's geometry on the surface layer,
      // not the look-up's for the summed volumes.
      {"a spill over a crest inside the surface layer",
       [](LayerList& ll) {
         ll.CrestHeight = 9.3f;  // where the crest and the look-up differ in the last bit
         morphclass::CalcAreaCumulVolFromHt(ll.Morph, ll.CrestHeight, ll.MaxStorageSurfArea, ll.MaxStorageVolume);
         Layer spill = lakefixtures::Scratch({});
         DOLAYERLISTOVERFLOW(ll, spill);
         ASSERT_GT(LAYERVOLUME(spill), 0.0f);
       }},
      // An overdrawn layer is deleted: the layers above move down onto
      // cumulative volumes that still count it.
      {"an overdrawn layer deleted",
       [](LayerList& ll) {
         Set(ll.Layer[3], kVolume, -0.5f);
         EnforceLayerLimits(ll, BOTTOM_LAYER_NUM);
         ASSERT_EQ(ll.NumWetLayers, 5);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    LayerList kept = HandList(kBowl, tops, temps);
    LayerList whole = HandList(kBowl, tops, temps);
    for (LayerList* ll : {&kept, &whole}) {
      StabiliseLayers(*ll);
      c.apply(*ll);
    }
    whole.geometryStaleFrom = BOTTOM_LAYER_NUM;
    StabiliseLayers(kept);
    StabiliseLayers(whole);
    ASSERT_EQ(kept.NumWetLayers, whole.NumWetLayers);
    const auto a = stepfixture::Snapshot(kept);
    const auto b = stepfixture::Snapshot(whole);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])), 0);
  }
}

TEST(StabiliseLayers, CombinesFromTheSurfaceDownUntilStable) {
  RunLogCapture log;
  // 4, 20 and 12 deg C: about 1000, 998.2 and 999.5 kg m-3. The surface
  // layer is combined with the middle one; the mixture (about 998.9) is
  // lighter than the bottom layer and stays.
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {4.0f, 20.0f, 12.0f});
  ASSERT_GT(LAYERDENSITY(At(ll, 3)), LAYERDENSITY(At(ll, 2)));
  const float m2 = LAYERMASS(At(ll, 2));
  const float m3 = LAYERMASS(At(ll, 3));
  const double heat = stepfixture::Heat(ll);
  const double mass = stepfixture::Mass(ll);
  StabiliseLayers(ll);
  ASSERT_EQ(ll.NumWetLayers, 2);
  EXPECT_FLOAT_EQ(LAYERTEMPTURE(At(ll, 1)), 4.0f);
  EXPECT_FLOAT_EQ(LAYERTEMPTURE(At(ll, 2)), (20.0f * m2 + 12.0f * m3) / (m2 + m3));
  EXPECT_FLOAT_EQ(LAYERMASS(At(ll, 2)), m2 + m3);
  EXPECT_NEAR(LAYERHEIGHT(At(ll, 2)), 9.0f, 2e-3f);
  EXPECT_LT(LAYERDENSITY(At(ll, 2)), LAYERDENSITY(At(ll, 1)));
  EXPECT_NEAR(stepfixture::Heat(ll), heat, 1e-6 * heat);
  EXPECT_NEAR(stepfixture::Mass(ll), mass, 1e-6 * mass);

  // A dense surface layer keeps sinking while each mixture is still denser
  // than the layer below: the column collapses into one layer.
  LayerList col = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {20.0f, 18.0f, 4.0f});
  const double colHeat = stepfixture::Heat(col);
  StabiliseLayers(col);
  EXPECT_EQ(col.NumWetLayers, 1);
  EXPECT_NEAR(stepfixture::Heat(col), colHeat, 1e-6 * colHeat);
  EXPECT_NEAR(LAYERHEIGHT(At(col, 1)), 9.0f, 2e-3f);
}

TEST(StabiliseLayers, AColumnWithoutPositiveDensitiesIsScannedNoFurtherThanTheBottomLayer) {
  RunLogCapture log;
  // The sediment slot's density 0 stops the scan below a bottom layer of
  // positive density; one of density 0 or less (equal densities are stable)
  // must not lead the scan into the sediment slot or below it.
  for (const float rho : {0.0f, -1.0f}) {
    LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {6.0f, 10.0f, 15.0f});
    for (int i = 1; i <= 3; ++i) Set(ll.Layer[static_cast<std::size_t>(i)], kDensity, rho);
    const auto masses = Column(ll, LAYERMASS);
    StabiliseLayers(ll);
    EXPECT_EQ(ll.NumWetLayers, 3);
    EXPECT_EQ(Column(ll, LAYERMASS), masses);
    EXPECT_EQ(detail::CombineUnstableLayers(ll), 4);  // nothing changed
  }
}

// Over slots that view consecutive store rows the scan reads the densities
// from the rows, several layers per pass: it must stop where the scan over
// the slots stops, whichever layer of a pass is unstable, in the first pass
// or a later one.
TEST(StabiliseLayers, OnStoreRowsAsOnSeparateSlots) {
  RunLogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr int kTop = 12;
  std::vector<float> tops;
  std::vector<float> temps;
  for (int i = 1; i <= kTop; ++i) {
    tops.push_back(static_cast<float>(i));
    temps.push_back(4.0f + static_cast<float>(i));
  }
  struct Case {
    std::string name;
    int slot;        // 0: no change
    float density;   // kg m-3, given to that slot
  };
  std::vector<Case> cases = {
      {"stable", 0, 0.0f},
      {"neutral at the surface", kTop, 0.0f},  // the density of the layer below, set below
      {"not a number low down", 3, nan},
      {"a bottom layer of density 0", 1, 0.0f},
  };
  // From the surface down to just above the bottom.
  for (int slot = kTop; slot >= 2; --slot) {
    cases.push_back({"unstable " + std::to_string(kTop - slot) + " below the surface", slot, 1001.0f});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayerList plain = HandList(kBowl, tops, temps);
    LayerList rows = HandList(kBowl, tops, temps);
    const lakefixtures::RowStore store(rows.Layer);
    int lowest[2] = {0, 0};
    int k = 0;
    for (LayerList* ll : {&plain, &rows}) {
      if (c.slot > 0) {
        const bool neutral = c.slot == kTop && c.density == 0.0f;
        const float rho = neutral ? LAYERDENSITY(At(*ll, c.slot - 1)) : c.density;
        Set(ll->Layer[static_cast<std::size_t>(c.slot)], kDensity, rho);
      }
      lowest[k++] = detail::CombineUnstableLayers(*ll);
    }
    EXPECT_NE(rows.slotsInBlock & detail::kMeanSlotsInBlock, 0);
    EXPECT_EQ(plain.slotsInBlock & detail::kMeanSlotsInBlock, 0);
    EXPECT_EQ(lowest[1], lowest[0]);
    ASSERT_EQ(rows.NumWetLayers, plain.NumWetLayers);
    for (std::size_t i = 0; i < plain.Layer.size(); ++i) {
      EXPECT_EQ(std::memcmp(rows.Layer[i].PhysAttrib, plain.Layer[i].PhysAttrib, sizeof(float) * kNumPhysAttribs), 0)
          << i;
    }
  }
}

TEST(StabiliseLayers, TheSedimentSlotMustHaveDensityZero) {
  RunLogCapture log;
  LayerList ll = HandList(kBowl, {3.0f, 6.0f}, {6.0f, 10.0f});
  Set(ll.Layer[0], kDensity, 1.0e-3f);
  auto outcome = Capture([&] { StabiliseLayers(ll); });
  EXPECT_EQ(outcome.stopMessage, "StabiliseLayers:  sediment layer must have density = 0");
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{
                                   " ***!  StabiliseLayers:  The sediment layer of TOVRAL must have a density of 0.",
                                   "    LayerDensity(thisLL%Layer(SEDMNT_LAYER_NUM)) =  1.000000E-03"}));
}

TEST(EnforceLayerLimits, AThickLayerBecomesFourInAVerticalWalledBasin) {
  RunLogCapture log;
  // One layer of 2.5 x the maximum: halved twice in its slot, then the upper
  // 1.25 x piece is halved as well.
  LayerList ll = HandList(kWalls, {5.0f}, {10.0f}, 0.2f, 0.5f, 2.0f);
  const double mass = stepfixture::Mass(ll);
  EnforceLayerLimits(ll, 1);
  ASSERT_EQ(ll.NumWetLayers, 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(LAYERTHICKNESS(At(ll, i)), 1.25f, 1e-3f) << i;
    EXPECT_EQ(LAYERTEMPTURE(At(ll, i)), 10.0f);
  }
  EXPECT_NEAR(stepfixture::Mass(ll), mass, 1e-6 * mass);
  // Densities grow downward with the pressure.
  for (int i = 2; i <= 4; ++i) EXPECT_LT(LAYERDENSITY(At(ll, i)), LAYERDENSITY(At(ll, i - 1)));
}

TEST(EnforceLayerLimits, EmptyThinAndBoundaryLayers) {
  RunLogCapture log;
  {
    // An empty layer in the middle is removed; the layer that moves into its
    // slot is examined next (and halved, being too thick).
    LayerList ll = HandList(kWalls, {2.0f, 3.0f, 8.0f}, {8.0f, 9.0f, 10.0f});
    Set(ll.Layer[2], kVolume, 0.0f);
    Set(ll.Layer[2], kMass, 0.0f);
    EnforceLayerLimits(ll, 1);
    ASSERT_EQ(ll.NumWetLayers, 3);
    EXPECT_EQ(Column(ll, LAYERTEMPTURE), (std::vector<float>{8.0f, 10.0f, 10.0f}));
  }
  {
    // Exactly at the limits: left alone.
    LayerList ll = HandList(kWalls, {2.0f, 2.5f, 5.5f}, {8.0f, 9.0f, 10.0f});
    Set(ll.Layer[1], kThickness, 0.5f);
    Set(ll.Layer[2], kThickness, 3.0f);
    Set(ll.Layer[3], kThickness, 0.5f);
    ll.MinLayerThickness = 0.5f;
    ll.MaxLayerThickness = 3.0f;
    EnforceLayerLimits(ll, 1);
    EXPECT_EQ(ll.NumWetLayers, 3);
  }
  {
    // A single wet layer thinner than the minimum stays; two thin layers end
    // as one.
    LayerList one = HandList(kWalls, {0.3f}, {8.0f});
    EnforceLayerLimits(one, 1);
    EXPECT_EQ(one.NumWetLayers, 1);
    LayerList two = HandList(kWalls, {0.2f, 0.4f}, {8.0f, 9.0f});
    EnforceLayerLimits(two, 1);
    EXPECT_EQ(two.NumWetLayers, 1);
    EXPECT_NEAR(LAYERHEIGHT(At(two, 1)), 0.4f, 1e-3f);
  }
  {
    // A thin layer merged into a thick neighbour is split once; both halves
    // are passed over.
    LayerList ll = HandList(kWalls, {2.8f, 3.2f, 6.0f}, {8.0f, 9.0f, 10.0f});
    EnforceLayerLimits(ll, 2);
    ASSERT_EQ(ll.NumWetLayers, 3);
    EXPECT_NEAR(LAYERTHICKNESS(At(ll, 1)), 1.6f, 2e-3f);
    EXPECT_NEAR(LAYERTHICKNESS(At(ll, 2)), 1.6f, 2e-3f);
    EXPECT_NEAR(LAYERTHICKNESS(At(ll, 3)), 2.8f, 2e-3f);
    EXPECT_EQ(LAYERTEMPTURE(At(ll, 1)), LAYERTEMPTURE(At(ll, 2)));
    EXPECT_EQ(LAYERTEMPTURE(At(ll, 3)), 10.0f);
  }
}

// A layer out of its limits is found wherever it lies among layers within
// them (nearly all are, and are passed over): at the bottom, in the middle
// or at the surface, too thick, too thin or empty. Afterwards every layer is
// within the limits and no water or heat is lost.
TEST(EnforceLayerLimits, FindsTheLayerOutOfLimitsWhereverItLies) {
  RunLogCapture log;
  enum class Fault { Thick, Thin, Empty };
  for (const int at : {1, 4, 8}) {
    for (const Fault fault : {Fault::Thick, Fault::Thin, Fault::Empty}) {
      SCOPED_TRACE("layer " + std::to_string(at) + " fault " + std::to_string(static_cast<int>(fault)));
      // Eight layers of 1 m (limits 0.5 and 3 m); the faulty one is 4 m,
      // 0.3 m or emptied.
      std::vector<float> tops;
      std::vector<float> temps;
      float top = 0.0f;
      for (int i = 1; i <= 8; ++i) {
        top += i != at ? 1.0f : (fault == Fault::Thick ? 4.0f : fault == Fault::Thin ? 0.3f : 1.0f);
        tops.push_back(top);
        temps.push_back(14.0f - 0.5f * static_cast<float>(i));
      }
      LayerList ll = HandList(kWalls, tops, temps);
      if (fault == Fault::Empty) {
        Set(ll.Layer[static_cast<std::size_t>(at)], kVolume, 0.0f);
        Set(ll.Layer[static_cast<std::size_t>(at)], kMass, 0.0f);
      }
      const double mass = stepfixture::Mass(ll);
      const double heat = stepfixture::Heat(ll);
      EnforceLayerLimits(ll, 1);
      EXPECT_EQ(ll.NumWetLayers, fault == Fault::Thick ? 9 : 7);
      for (int i = 1; i <= ll.NumWetLayers; ++i) {
        EXPECT_GT(LAYERVOLUME(At(ll, i)), 0.0f) << i;
        EXPECT_GE(LAYERTHICKNESS(At(ll, i)), 0.5f) << i;
        EXPECT_LE(LAYERTHICKNESS(At(ll, i)), 3.0f) << i;
      }
      EXPECT_NEAR(stepfixture::Mass(ll), mass, 1e-6 * mass);
      EXPECT_NEAR(stepfixture::Heat(ll), heat, 1e-5 * heat);
    }
  }
}

// Mean layers that view a block of store rows are tested against the limits
// on the rows themselves: the list ends as a list of separate slots does,
// with a layer at a limit, a float beyond it, empty, too thick, or with a
// thickness that is not a number or a negative zero (passed over); and with
// a volume of either zero, negative, or not a number of either sign (the
// rows' test reports the one with its sign set, which is passed over).
TEST(EnforceLayerLimits, OnStoreRowsAsOnSeparateSlots) {
  RunLogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    int slot;
    float thickness;  // m
    bool empty;
    std::optional<float> volume = std::nullopt;  // m3, in place of the layer's
  };
  const Case cases[] = {
      {"at the minimum", 2, 0.5f, false},
      {"at the maximum", 3, 3.0f, false},
      {"just below the minimum", 2, std::nextafter(0.5f, 0.0f), false},
      {"just above the maximum", 3, std::nextafter(3.0f, 4.0f), false},
      {"too thick", 1, 4.0f, false},
      {"empty", 2, 1.0f, true},
      {"not a number", 2, nan, false},
      {"negative zero", 4, -0.0f, false},
      {"volume of negative zero", 3, 1.0f, false, -0.0f},
      {"negative volume", 1, 1.0f, false, -1.0f},
      {"volume the least above zero", 2, 1.0f, false, std::numeric_limits<float>::denorm_min()},
      {"volume not a number", 3, 1.0f, false, nan},
      {"volume not a number, sign set", 3, 1.0f, false, std::copysign(nan, -1.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> tops = {2.0f, 3.0f, 5.5f, 7.0f};
    const std::vector<float> temps = {8.0f, 9.0f, 10.0f, 11.0f};
    LayerList plain = HandList(kWalls, tops, temps, 0.2f, 0.5f, 3.0f);
    LayerList rows = HandList(kWalls, tops, temps, 0.2f, 0.5f, 3.0f);
    const lakefixtures::RowStore store(rows.Layer);
    for (LayerList* ll : {&plain, &rows}) {
      Layer& l = ll->Layer[static_cast<std::size_t>(c.slot)];
      Set(l, kThickness, c.thickness);
      if (c.empty) {
        Set(l, kVolume, 0.0f);
        Set(l, kMass, 0.0f);
      }
      if (c.volume) Set(l, kVolume, *c.volume);
      EnforceLayerLimits(*ll, BOTTOM_LAYER_NUM);
    }
    EXPECT_NE(rows.slotsInBlock & detail::kMeanSlotsInBlock, 0);
    EXPECT_EQ(plain.slotsInBlock & detail::kMeanSlotsInBlock, 0);
    ASSERT_EQ(rows.NumWetLayers, plain.NumWetLayers);
    for (std::size_t i = 0; i < plain.Layer.size(); ++i) {
      EXPECT_EQ(std::memcmp(rows.Layer[i].PhysAttrib, plain.Layer[i].PhysAttrib, sizeof(float) * kNumPhysAttribs), 0)
          << i;
    }
  }
}

// The scan over store rows tests several rows at once: a layer out of its
// limits is found at every place of a long pass, of a short pass and among
// the rows left after them, as over separate slots.
TEST(EnforceLayerLimits, OnStoreRowsAtEveryPlaceOfTheScan) {
  RunLogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr int kLayers = 15;  // of 0.75 m: eight, four and three rows
  std::vector<float> tops;
  std::vector<float> temps;
  for (int i = 1; i <= kLayers; ++i) {
    tops.push_back(0.75f * static_cast<float>(i));
    temps.push_back(20.0f - 0.5f * static_cast<float>(i));
  }
  for (int slot = 1; slot <= kLayers; ++slot) {
    for (const float thickness : {4.0f, 0.2f, -1.0f, nan}) {  // -1: emptied
      SCOPED_TRACE("slot " + std::to_string(slot) + " thickness " + std::to_string(thickness));
      // Limits 0.3 and 3 m: the halves of a split layer stay.
      LayerList plain = HandList(kWalls, tops, temps, 0.2f, 0.3f, 3.0f);
      LayerList rows = HandList(kWalls, tops, temps, 0.2f, 0.3f, 3.0f);
      const lakefixtures::RowStore store(rows.Layer);
      for (LayerList* ll : {&plain, &rows}) {
        Layer& l = ll->Layer[static_cast<std::size_t>(slot)];
        if (thickness < 0.0f) {
          Set(l, kVolume, 0.0f);
          Set(l, kMass, 0.0f);
        } else {
          Set(l, kThickness, thickness);
        }
        EnforceLayerLimits(*ll, BOTTOM_LAYER_NUM);
      }
      ASSERT_NE(rows.slotsInBlock & detail::kMeanSlotsInBlock, 0);
      // Split, merged or deleted; a NaN passed over.
      EXPECT_EQ(rows.NumWetLayers, thickness == 4.0f ? kLayers + 1 : std::isnan(thickness) ? kLayers : kLayers - 1);
      ASSERT_EQ(rows.NumWetLayers, plain.NumWetLayers);
      for (std::size_t i = 0; i < plain.Layer.size(); ++i) {
        EXPECT_EQ(std::memcmp(rows.Layer[i].PhysAttrib, plain.Layer[i].PhysAttrib, sizeof(float) * kNumPhysAttribs),
                  0)
            << i;
      }
    }
  }
}

TEST(Merge, ChoosesTheNeighbour) {
  RunLogCapture log;
  struct Case {
    int layer;
    std::vector<float> tops;
    int newLayer;
    std::vector<float> heights;
  };
  const std::vector<Case> cases = {
      {4, {1.0f, 2.0f, 3.0f, 4.0f}, 3, {1.0f, 2.0f, 4.0f}},          // surface: with the layer below
      {1, {1.0f, 2.0f, 3.0f, 4.0f}, 1, {2.0f, 3.0f, 4.0f}},          // bottom: with the layer above
      {2, {1.0f, 2.0f, 3.0f, 4.0f}, 1, {2.0f, 3.0f, 4.0f}},          // equal neighbours: downward
      {2, {1.0f, 2.0f, 2.5f, 4.0f}, 2, {1.0f, 2.5f, 4.0f}},          // the smaller neighbour above
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    LayerList ll = HandList(kWalls, c.tops, std::vector<float>(c.tops.size(), 10.0f));
    int newLayer = -1;
    Merge(ll, c.layer, newLayer);
    EXPECT_EQ(newLayer, c.newLayer);
    const auto heights = Column(ll, LAYERHEIGHT);
    ASSERT_EQ(heights.size(), c.heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i) EXPECT_NEAR(heights[i], c.heights[i], 2e-3f);
  }
  LayerList one = HandList(kWalls, {1.0f}, {10.0f});
  int newLayer = -1;
  Merge(one, 1, newLayer);
  EXPECT_EQ(newLayer, 1);
  EXPECT_EQ(one.NumWetLayers, 1);

  log.clear();
  auto outcome = Capture([&] { Merge(one, 2, newLayer); });
  EXPECT_EQ(outcome.stopMessage, "Merge:  layer number is out of range.");
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{" ***! Merge:  given layer number is outside bounds",
                                      "    BOTTOM_LAYER_NUM = 1   surface layer number = 1   given layer = 2"}));
}

TEST(Split, HalvesTheVolumeAndKeepsMassAndCentreOfMass) {
  RunLogCapture log;
  LayerList ll = HandList(kBowl, {3.0f, 7.0f, 9.0f}, {8.0f, 10.0f, 12.0f});
  Set(ll.Layer[2], kSpeed, 0.05f);
  const Layer& parent = At(ll, 2);
  const float V = LAYERVOLUME(parent);
  const float M = LAYERMASS(parent);
  const double moment = static_cast<double>(M) * LAYERCOFMHT(parent);
  const double heat = stepfixture::Heat(ll);
  Split(ll, 2);
  ASSERT_EQ(ll.NumWetLayers, 4);
  const Layer& lower = At(ll, 2);
  const Layer& upper = At(ll, 3);
  // Equal volumes at the parent's density; each half's volume then follows
  // its density at its own pressure.
  EXPECT_NEAR(LAYERMASS(lower), 0.5f * M, 1e-6f * M);
  EXPECT_NEAR(LAYERVOLUME(lower) + LAYERVOLUME(upper), V, 1e-4f * V);
  EXPECT_GT(LAYERTHICKNESS(lower), LAYERTHICKNESS(upper));  // the basin widens upward
  EXPECT_NEAR(LAYERHEIGHT(upper), 7.0f, 1e-3f);
  EXPECT_NEAR(LAYERMASS(lower) + LAYERMASS(upper), M, 1e-6f * M);
  EXPECT_NEAR(LAYERMASS(lower) * static_cast<double>(LAYERCOFMHT(lower)) +
                  LAYERMASS(upper) * static_cast<double>(LAYERCOFMHT(upper)),
              moment, 1e-5 * moment);
  EXPECT_GT(LAYERCOFMHT(lower), LAYERHEIGHT(At(ll, 1)));
  EXPECT_LT(LAYERCOFMHT(lower), LAYERHEIGHT(lower));
  EXPECT_GT(LAYERCOFMHT(upper), LAYERHEIGHT(lower));
  EXPECT_EQ(LAYERTEMPTURE(upper), 10.0f);
  EXPECT_EQ(LAYERSPEED(upper), 0.05f);
  EXPECT_GT(LAYERPRESSURE(lower), LAYERPRESSURE(upper));
  EXPECT_FLOAT_EQ(LAYERDENSITY(upper), trutilities::Density(LAYERSALINITY(upper), 10.0f, LAYERPRESSURE(upper)));
  EXPECT_NEAR(stepfixture::Heat(ll), heat, 1e-6 * heat);
  EXPECT_EQ(log.text(), "");

  // At a given height: the layer holding it is cut there.
  Split(ll, 99, 8.0f);
  ASSERT_EQ(ll.NumWetLayers, 5);
  EXPECT_NEAR(LAYERHEIGHT(At(ll, 4)), 8.0f, 1e-3f);
  EXPECT_NEAR(LAYERHEIGHT(At(ll, 5)), 9.0f, 1e-3f);
}

// Cutting at heights whose layer the caller has looked up, keeping the
// volume at the bottom of the layer cut, gives the very list that cutting
// at the heights alone gives: for a second cut in the same layer (the bottom
// is met again) and for one in the layer below (a new bottom).
TEST(Split, AtAHeldLayerWithAKeptBottomAsAtTheHeight) {
  RunLogCapture log;
  for (const float second : {8.2f, 6.5f}) {
    SCOPED_TRACE(second);
    LayerList byHeight = HandList(kBowl, {3.0f, 7.0f, 9.0f}, {8.0f, 10.0f, 12.0f});
    LayerList held = HandList(kBowl, {3.0f, 7.0f, 9.0f}, {8.0f, 10.0f, 12.0f});
    detail::KeptBottom kept;
    for (const float h : {8.6f, second}) {
      Split(byHeight, 99, h);
      detail::SplitHeldLayer(held, LayerNumber(held, h), h, &kept);
    }
    ASSERT_EQ(held.NumWetLayers, byHeight.NumWetLayers);
    for (int i = 1; i <= held.NumWetLayers; ++i) {
      for (int a = kHeight; a <= kPressure; ++a) {
        EXPECT_EQ(Value(At(held, i), a), Value(At(byHeight, i), a)) << i << ' ' << a;
      }
    }
  }
}

// A list that keeps each slot's geometry look-up (as a built list does)
// starts the look-up of a split's lower half near the cut: the halves, the
// cuts at heights and the layers above come out as in a list that looks
// every volume up afresh.
TEST(Split, WithKeptSlotLookUpsAsWithout) {
  RunLogCapture log;
  LayerList plain = HandList(kBowl, {3.0f, 7.0f, 9.0f, 11.0f}, {8.0f, 10.0f, 12.0f, 13.0f}, 0.2f, 0.3f, 0.8f);
  LayerList kept = HandList(kBowl, {3.0f, 7.0f, 9.0f, 11.0f}, {8.0f, 10.0f, 12.0f, 13.0f}, 0.2f, 0.3f, 0.8f);
  kept.morphSlot_V.assign(kept.Layer.size(), morphclass::LookupMemo::HtArea{});
  UpdateMorphAttribs(kept, BOTTOM_LAYER_NUM);
  EnforceLayerLimits(plain, BOTTOM_LAYER_NUM);
  EnforceLayerLimits(kept, BOTTOM_LAYER_NUM);
  detail::KeptBottom plainBottom;
  detail::KeptBottom keptBottom;
  for (const float h : {10.7f, 10.45f, 10.2f, 9.9f}) {
    detail::SplitHeldLayer(plain, LayerNumber(plain, h), h, &plainBottom);
    detail::SplitHeldLayer(kept, LayerNumber(kept, h), h, &keptBottom);
  }
  ASSERT_GT(kept.NumWetLayers, 12);
  ASSERT_EQ(kept.NumWetLayers, plain.NumWetLayers);
  for (int i = 1; i <= kept.NumWetLayers; ++i) {
    for (int a = kHeight; a <= kPressure; ++a) {
      EXPECT_EQ(Value(At(kept, i), a), Value(At(plain, i), a)) << i << ' ' << a;
    }
  }
}

// A split refreshes the geometry of its lower half alone when no slot is
// marked stale and the halves end on the parent's cumulative volume: the
// upper half ends where the parent did and the layers above only moved up.
// Splits low in the column and at the surface, at heights and in halves,
// with and without kept slot look-ups, must leave every layer's geometry as
// a refresh of the whole list gives it.
TEST(Split, RefreshOfTheLowerHalfAloneEqualsAWholeRefresh) {
  RunLogCapture log;
  const std::vector<float> tops{1.5f, 3.0f, 4.5f, 6.0f, 7.5f, 9.0f, 10.5f};
  const std::vector<float> temps{6.0f, 7.0f, 8.5f, 10.0f, 12.0f, 15.0f, 18.0f};
  for (const bool slotLookUps : {false, true}) {
    SCOPED_TRACE(slotLookUps);
    LayerList kept = HandList(kBowl, tops, temps, 0.2f, 0.2f, 3.0f, 40);
    LayerList whole = HandList(kBowl, tops, temps, 0.2f, 0.2f, 3.0f, 40);
    for (LayerList* ll : {&kept, &whole}) {
      if (slotLookUps) ll->morphSlot_V.assign(ll->Layer.size(), morphclass::LookupMemo::HtArea{});
      StabiliseLayers(*ll);
    }
    detail::KeptBottom keptBottom;
    detail::KeptBottom wholeBottom;
    const auto inBoth = [&](const std::function<void(LayerList&, detail::KeptBottom&)>& edit) {
      edit(kept, keptBottom);
      edit(whole, wholeBottom);
      UpdateMorphAttribs(whole, BOTTOM_LAYER_NUM);
      ASSERT_EQ(kept.NumWetLayers, whole.NumWetLayers);
      const auto a = stepfixture::Snapshot(kept);
      const auto b = stepfixture::Snapshot(whole);
      EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])), 0) << kept.NumWetLayers;
    };
    for (const int layer : {1, 2, 1, 4, 3, 6}) {
      inBoth([layer](LayerList& ll, detail::KeptBottom&) { Split(ll, layer); });
    }
    inBoth([](LayerList& ll, detail::KeptBottom&) { Split(ll, ll.NumWetLayers); });  // the surface layer
    for (const float h : {10.2f, 9.9f, 5.3f, 5.1f, 4.9f, 2.2f, 0.7f}) {
      inBoth([h](LayerList& ll, detail::KeptBottom& bottom) {
        detail::SplitHeldLayer(ll, LayerNumber(ll, h), h, &bottom);
      });
    }
    inBoth([](LayerList& ll, detail::KeptBottom&) { EnforceLayerLimits(ll, BOTTOM_LAYER_NUM); });
    // An overdrawn layer deleted: the layers above it moved down onto
    // cumulative volumes that still count it, and a split below it must
    // refresh them.
    inBoth([](LayerList& ll, detail::KeptBottom&) {
      Set(ll.Layer[8], kVolume, -0.5f);
      EnforceLayerLimits(ll, 8);
      Split(ll, 2);
    });
    // The halves' look-ups kept in their slots are the look-ups themselves:
    // a refresh that takes them from there changes nothing.
    const auto before = stepfixture::Snapshot(kept);
    UpdateMorphAttribs(kept, BOTTOM_LAYER_NUM);
    const auto after = stepfixture::Snapshot(kept);
    EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(before[0])), 0);
  }
}

TEST(Split, OutOfRangeAndFullListsStop) {
  struct Case {
    const char* name;
    int layer;
    std::optional<float> height;
    int maxWet;
    const char* stopText;
    const char* firstLine;
  };
  const std::vector<Case> cases = {
      {"height at the surface", 1, 9.0f, 30, "Split:  given split height is outside valid range",
       " ***! Split: Given split height is out of bounds:"},
      {"height 0", 1, 0.0f, 30, "Split:  given split height is outside valid range",
       " ***! Split: Given split height is out of bounds:"},
      {"layer above the surface", 4, std::nullopt, 30, "Split:  given layer number is outside of valid range.",
       " ***! Split: Given layer number is outside bounds:"},
      {"no free slot", 1, std::nullopt, 3, "Split:  not enough room in data structure for extra created layer.",
       " ***! Split: Not enough space in array to split layer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 10.0f, 12.0f}, 0.2f, 0.5f, 3.0f, c.maxWet);
    RunLogCapture log;
    auto outcome = Capture([&] { Split(ll, c.layer, c.height); });
    EXPECT_EQ(outcome.stopMessage, c.stopText);
    const auto lines = Lines(log.text());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], c.firstLine);
    EXPECT_EQ(ll.NumWetLayers, 3);
  }
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 10.0f, 12.0f});
  RunLogCapture log;
  Capture([&] { Split(ll, 1, 9.0f); });
  EXPECT_EQ(Lines(log.text())[1], "      splitHt =   9.000000E+00   CurrentLayerListSurfHeight =   9.000000E+00");
  log.clear();
  Capture([&] { Split(ll, 0); });
  const auto lines = Lines(log.text());
  EXPECT_EQ(lines[1], "      layer number = 0");
  EXPECT_EQ(lines[2], "      current number of wet layers = 3");
}

TEST(Pressures, AtTheTopAndAtTheCentreOfMass) {
  RunLogCapture log;
  LayerList ll = HandList(kWalls, {4.0f, 6.0f}, {10.0f, 10.0f});
  Set(ll.Layer[2], kDensity, 1000.0f);
  Set(ll.Layer[2], kCofMHt, 5.5f);
  Set(ll.Layer[2], kPressure, 12345.0f);
  EXPECT_EQ(PressureAbove(ll, 2), 0.0f);
  EXPECT_FLOAT_EQ(PressureAtCofM(ll, 2), 4905.0f);
  // The layer below: the pressure at the centre of mass above plus the
  // weight of the part of that layer below its centre of mass.
  EXPECT_FLOAT_EQ(PressureAbove(ll, 1), 12345.0f + 1000.0f * 9.81f * 1.5f);
}

TEST(StoreEpilimnAndHypolimnInfo, WorkedExamples) {
  RunLogCapture log;
  LayerList five = HandList(kWalls, {2.0f, 4.0f, 6.0f, 8.0f, 10.0f}, {6.0f, 8.0f, 10.0f, 12.0f, 14.0f});
  StoreEpilimnAndHypolimnInfo(five);
  EXPECT_FLOAT_EQ(five.EpilimnHeight, LAYERHEIGHT(At(five, 5)));
  EXPECT_NEAR(five.EpilimnHeight, 10.0f, 2e-3f);
  EXPECT_EQ(five.EpilimnDensity, LAYERDENSITY(At(five, 5)));
  EXPECT_EQ(five.HypolimnHeight, LAYERHEIGHT(At(five, 2)));  // target 8 - 3 = 5
  EXPECT_NEAR(five.HypolimnHeight, 4.0f, 2e-3f);
  EXPECT_EQ(five.HypolimnDensity, LAYERDENSITY(At(five, 2)));
  EXPECT_FALSE(five.FullyMixed);

  LayerList two = HandList(kWalls, {2.5f, 5.0f}, {6.0f, 8.0f});
  StoreEpilimnAndHypolimnInfo(two);  // target -0.5
  EXPECT_EQ(two.HypolimnHeight, 0.0f);
  EXPECT_EQ(two.HypolimnDensity, LAYERDENSITY(At(two, 1)));
  EXPECT_FALSE(two.FullyMixed);

  LayerList one = HandList(kWalls, {5.0f}, {6.0f});
  StoreEpilimnAndHypolimnInfo(one);
  EXPECT_TRUE(one.FullyMixed);
  EXPECT_EQ(one.HypolimnHeight, 0.0f);
  EXPECT_EQ(one.HypolimnDensity, LAYERDENSITY(At(one, 1)));
  EXPECT_EQ(log.text(), "");
}
