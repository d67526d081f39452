// Locating, opening, deleting and moving the layers of a layer list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "lakefixtures.hpp"
#include "support/testsupport.hpp"

using namespace layerlistclass;
using namespace layerclass;
using lakefixtures::BindToRows;
using lakefixtures::RunLogCapture;
using lakefixtures::Scratch;
using testsupport::Capture;
using testsupport::Lines;

namespace {

// A list of scratch slots 0..maxWet whose wet layers 1..tops.size() have
// their tops at the given heights and temperature = layer number.
LayerList MakeList(const std::vector<float>& tops, int maxWet, bool withPartners = false) {
  LayerList ll;
  ll.MaxNumWetLayers = maxWet;
  ll.NumWetLayers = static_cast<int>(tops.size());
  ll.doBBL = withPartners;
  auto fill = [&](std::vector<Layer>& slots) {
    for (int i = 0; i <= maxWet; ++i) slots.push_back(Scratch({}));
    for (std::size_t i = 0; i < tops.size(); ++i) {
      Set(slots[i + 1], kHeight, tops[i]);
      Set(slots[i + 1], kTemp, static_cast<float>(i + 1));
      Set(slots[i + 1], kThickness, 1.0f);
    }
  };
  fill(ll.Layer);
  if (withPartners) {
    fill(ll.BBL);
    fill(ll.Internal);
    ll.NumWetBBLs = ll.NumWetInternals = ll.NumWetLayers;
  }
  return ll;
}

std::vector<float> Temps(const std::vector<Layer>& slots, int from, int to) {
  std::vector<float> t;
  for (int i = from; i <= to; ++i) t.push_back(LAYERTEMPTURE(slots[static_cast<std::size_t>(i)]));
  return t;
}

}  // namespace

TEST(LayerNumber, BoundaryHeightsBelongToTheLowerLayer) {
  RunLogCapture log;
  LayerList ll = MakeList({1.0f, 2.0f, 3.0f}, 5);
  const std::vector<std::pair<float, int>> table = {{0.0f, 1}, {0.5f, 1}, {1.0f, 1}, {1.5f, 2},
                                                    {2.0f, 2}, {2.0001f, 3}, {3.0f, 3}};
  for (auto [height, layer] : table) EXPECT_EQ(LayerNumber(ll, height), layer) << height;
  EXPECT_EQ(log.text(), "");

  auto outcome = Capture([&] { LayerNumber(ll, 3.01f); });
  EXPECT_EQ(outcome.stopMessage, "LayerNumber:  given height doesn't correspond to a wet layer");
  auto lines = Lines(log.text());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], " ***!  LayerNumber:  height =  3.010000E+00   surface height =  3.000000E+00");
  EXPECT_EQ(lines[1], "      surfLayerNum = 3");
  EXPECT_EQ(lines[2], "    Given height is not within a (wet) layer.");
  EXPECT_EQ(lines[3], "    (This MAY be due to an outlet going dry during the simulation run.)");
  EXPECT_EQ(lines[4], " ================");  // then the whole list

  log.clear();
  outcome = Capture([&] { LayerNumber(ll, -0.01f); });
  EXPECT_TRUE(outcome.stopped);
  lines = Lines(log.text());
  EXPECT_EQ(lines[3], "    Physically invalid height occurred during this simulation run.");
  EXPECT_EQ(lines[4], "    (All heights must be non-negative.)");
}

TEST(LayerNumber, HeightsNearTheSurfaceAndDeepDown) {
  // Layers near the surface are found by a scan from the top, deeper ones by
  // bisection; both give the lowest layer whose top is at or above the
  // height, empty layers (equal tops) included.
  RunLogCapture log;
  const std::vector<float> tops = {0.5f, 1.0f, 1.0f, 2.0f, 3.0f, 3.0f, 4.0f, 5.0f, 5.0f, 7.0f};
  LayerList ll = MakeList(tops, 12);
  std::vector<float> heights = tops;
  for (int q = 0; q <= 28; ++q) heights.push_back(0.25f * static_cast<float>(q));
  for (float h : heights) {
    int expected = 1;
    while (tops[static_cast<std::size_t>(expected) - 1] < h) ++expected;
    EXPECT_EQ(LayerNumber(ll, h), expected) << h;
  }
  EXPECT_EQ(log.text(), "");
}

// A search that starts at a layer known to reach the height finds what the
// full search finds, empty layers (equal tops) included; a start below the
// height or outside the wet layers is answered by the full search. So do the
// in-line scan from the surface (deep heights handed on) and the search from
// a wet layer (any wet start).
TEST(LayerNumber, FromALayerThatReachesTheHeight) {
  RunLogCapture log;
  const std::vector<float> tops = {0.5f, 1.0f, 1.0f, 2.0f, 3.0f, 3.0f, 4.0f, 5.0f, 5.0f, 7.0f};
  LayerList ll = MakeList(tops, 12);
  for (int q = 0; q <= 28; ++q) {
    const float h = 0.25f * static_cast<float>(q);
    const int expected = LayerNumber(ll, h);
    for (int from = 0; from <= 11; ++from) EXPECT_EQ(detail::LayerNumberFrom(ll, h, from), expected) << h << ' ' << from;
    for (int from = 1; from <= 10; ++from) EXPECT_EQ(detail::LayerNumberFromWet(ll, h, from), expected) << h << ' ' << from;
    EXPECT_EQ(detail::LayerNumberNearTop(ll, h), expected) << h;
  }
  EXPECT_EQ(log.text(), "");
  for (const auto& search : std::vector<std::function<void()>>{[&] { detail::LayerNumberFrom(ll, 7.5f, 10); },
                                                               [&] { detail::LayerNumberFromWet(ll, 7.5f, 10); },
                                                               [&] { detail::LayerNumberNearTop(ll, 7.5f); },
                                                               [&] { detail::LayerNumberNearTop(ll, -0.5f); }}) {
    EXPECT_EQ(Capture(search).stopMessage, "LayerNumber:  given height doesn't correspond to a wet layer");
  }
}

TEST(LayerListEditing, OpeningASlot) {
  RunLogCapture log;
  LayerList ll = MakeList({1.0f, 2.0f, 3.0f}, 4);
  CREATENEWLAYER(ll, 2);
  EXPECT_EQ(ll.NumWetLayers, 4);
  EXPECT_EQ(Temps(ll.Layer, 1, 4), (std::vector<float>{1, 2, 2, 3}));
  EXPECT_NE(ll.Layer[2].PhysAttrib, ll.Layer[3].PhysAttrib);  // values copied, views kept

  auto outcome = Capture([&] { CREATENEWLAYER(ll, 4); });
  EXPECT_EQ(outcome.stopMessage, "CreateLayer:  not enough space for new layer");
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{
                                   " ***!  CreateLayer:  not enough memory available in layer list array for extra layer",
                                   "    thisLL%NumWetLayers = 4   thisLL%MaxNumWetLayers =      4"}));

  LayerList top = MakeList({1.0f, 2.0f}, 4);
  CREATENEWLAYER(top, 2);  // at the top: the top layer is copied up
  EXPECT_EQ(Temps(top.Layer, 1, 3), (std::vector<float>{1, 2, 2}));
}

// A split's slot opens in all three lists at once: each new slot holds a
// copy of the split layer's values and the layers above keep their order,
// as opening each list's slot and copying the layer into it would leave
// them; at the top and with a partner list that lags behind too.
TEST(LayerListEditing, OpeningASplitsSlotInEveryList) {
  RunLogCapture log;
  for (const int n : {2, 4}) {
    SCOPED_TRACE(n);
    LayerList ll = MakeList({1.0f, 2.0f, 3.0f, 4.0f}, 6, true);
    Set(ll.BBL[2], kTemp, 20.0f);
    Set(ll.Internal[4], kTemp, 40.0f);
    detail::OpenSplitSlot(ll, n);
    EXPECT_EQ(ll.NumWetLayers, 5);
    EXPECT_EQ(ll.NumWetBBLs, 5);
    EXPECT_EQ(ll.NumWetInternals, 5);
    std::vector<float> mean{1, 2, 3, 4};
    std::vector<float> bbl{1, 20, 3, 4};
    std::vector<float> internal{1, 2, 3, 40};
    for (auto* t : {&mean, &bbl, &internal}) t->insert(t->begin() + n, (*t)[static_cast<std::size_t>(n) - 1]);
    EXPECT_EQ(Temps(ll.Layer, 1, 5), mean);
    EXPECT_EQ(Temps(ll.BBL, 1, 5), bbl);
    EXPECT_EQ(Temps(ll.Internal, 1, 5), internal);
  }
  // A partner list holding fewer layers still gets the copy of slot n.
  LayerList lagging = MakeList({1.0f, 2.0f, 3.0f}, 6, true);
  lagging.NumWetBBLs = 1;
  detail::OpenSplitSlot(lagging, 2);
  EXPECT_EQ(lagging.NumWetBBLs, 2);
  EXPECT_EQ(Temps(lagging.BBL, 1, 3), (std::vector<float>{1, 2, 2}));
  auto outcome = Capture([&] {
    LayerList full = MakeList({1.0f, 2.0f}, 2, true);
    detail::OpenSplitSlot(full, 1);
  });
  EXPECT_EQ(outcome.stopMessage, "CreateLayer:  not enough space for new layer");
}

// Opening a split's slot, or deleting a layer and its partners, in lists
// whose slots view a block of store rows moves the rows: every value of
// every slot, the absorption coefficients and the slots' last look-ups
// too, ends as in lists of separate slots, whether one partner's rows are
// bound the other way round (not taken for a block) or all three lists
// move together; a deletion of the top layer moves nothing. Look-ups kept
// only up to the top slot leave no room for the top's look-up in the
// blocks' opening, which then goes the way of separate slots.
TEST(LayerListEditing, OpeningASplitsSlotAndDeletingInStoreRows) {
  RunLogCapture log;
  struct Edit {
    bool open;  // else delete
    int n;
  };
  const Edit edits[] = {{true, 1}, {true, 3}, {true, 4}, {false, 1}, {false, 2}, {false, 4}};
  for (const auto& [bblInBlock, lookUps] : {std::pair<bool, std::size_t>{false, 7}, {true, 7}, {true, 5}}) {
    for (const Edit& edit : edits) {
      const int n = edit.n;
      SCOPED_TRACE(testing::Message() << bblInBlock << ' ' << lookUps << ' ' << (edit.open ? "open " : "delete ")
                                      << n);
      LayerList plain = MakeList({1.0f, 2.0f, 3.0f, 4.0f}, 6, true);
      LayerList rows = MakeList({1.0f, 2.0f, 3.0f, 4.0f}, 6, true);
      for (LayerList* ll : {&plain, &rows}) {
        for (auto* slots : {&ll->Layer, &ll->BBL, &ll->Internal}) {
          for (std::size_t i = 0; i < slots->size(); ++i) {
            for (int a = 0; a < kNumPhysAttribs; ++a) (*slots)[i].PhysAttrib[a] = 100.0f * i + a;
            *(*slots)[i].AbsorpCoeff = 0.5f + i;
          }
        }
      }
      for (LayerList* ll : {&plain, &rows}) {
        ll->morphSlot_V.resize(lookUps);
        for (std::size_t i = 0; i < lookUps; ++i) {
          ll->morphSlot_V[i] = {10.0f * i, 1.0f + i, 2.0f + i, static_cast<int>(i)};
        }
      }
      std::vector<float> meanRows, meanMus, bblRows, bblMus, intRows, intMus;
      BindToRows(rows.Layer, meanRows, meanMus, true);
      BindToRows(rows.BBL, bblRows, bblMus, bblInBlock);
      BindToRows(rows.Internal, intRows, intMus, true);
      if (edit.open) {
        detail::OpenSplitSlot(plain, n);
        detail::OpenSplitSlot(rows, n);
      } else {
        DeleteMeanLayer(plain, n);
        DeleteAncilliaryLayer(plain.BBL, plain.NumWetBBLs, n);
        DeleteAncilliaryLayer(plain.Internal, plain.NumWetInternals, n);
        detail::DeleteLayerAndPartners(rows, n);
      }
      EXPECT_EQ(detail::SlotsInBlock(rows), bblInBlock ? 1 | 2 | 4 : 1 | 4);
      EXPECT_EQ(rows.NumWetLayers, plain.NumWetLayers);
      EXPECT_EQ(rows.NumWetBBLs, plain.NumWetBBLs);
      EXPECT_EQ(rows.NumWetInternals, plain.NumWetInternals);
      for (std::size_t i = 0; i < lookUps; ++i) {
        const auto& expected = plain.morphSlot_V[i];
        const auto& actual = rows.morphSlot_V[i];
        EXPECT_EQ(actual.cumulVol, expected.cumulVol) << i;
        EXPECT_EQ(actual.ht, expected.ht) << i;
        EXPECT_EQ(actual.area, expected.area) << i;
        EXPECT_EQ(actual.row, expected.row) << i;
      }
      const std::vector<Layer>* lists[3][2] = {
          {&plain.Layer, &rows.Layer}, {&plain.BBL, &rows.BBL}, {&plain.Internal, &rows.Internal}};
      for (const auto& pair : lists) {
        for (std::size_t i = 0; i < pair[0]->size(); ++i) {
          const Layer& expected = (*pair[0])[i];
          const Layer& actual = (*pair[1])[i];
          EXPECT_EQ(*actual.AbsorpCoeff, *expected.AbsorpCoeff) << i;
          for (int a = 0; a < kNumPhysAttribs; ++a) EXPECT_EQ(actual.PhysAttrib[a], expected.PhysAttrib[a]) << i << ' ' << a;
        }
      }
    }
  }
}

// With water quality the slots from 1 up view blocks of physical,
// water-quality and totals rows (the extinction column of each
// water-quality row its absorption coefficient), and the sediment slot rows
// of its own. Opening a split's slot moves each store's rows in one piece:
// every value of every slot, and every layer's last look-up, ends as in
// lists of separate slots, whether the three lists move together or one by
// one (a list whose water-quality rows leave a column between slots, not
// taken for a block and copied slot by slot, or look-ups kept only up to
// the top). Such lists have their physical rows in blocks, though not their
// slots as a whole.
TEST(LayerListEditing, OpeningASplitsSlotInWaterQualityRows) {
  RunLogCapture log;
  constexpr int kMaxWet = 6;
  struct Case {
    bool internalGap;     // the internal list's rows one column apart
    std::size_t lookUps;  // look-up slots kept
  };
  for (const auto& [internalGap, lookUps] : {Case{true, 7}, Case{false, 7}, Case{false, 5}}) {
    for (const int numTots : {2, 0}) {
      const WQShape shape{true, 3, numTots, 2};
      for (const int n : {1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << internalGap << ' ' << lookUps << ' ' << numTots << " totals, open " << n);
        LayerList lists[2];  // separate slots, slots in blocks
        for (LayerList& ll : lists) {
          ll.MaxNumWetLayers = kMaxWet;
          ll.NumWetLayers = ll.NumWetBBLs = ll.NumWetInternals = 4;
          ll.doBBL = true;
          for (std::size_t i = 0; i < lookUps; ++i) {
            ll.morphSlot_V.push_back({10.0f * i, 1.0f + i, 2.0f + i, static_cast<int>(i)});
          }
          float value = 0.0f;
          for (auto* slots : {&ll.Layer, &ll.BBL, &ll.Internal}) {
            for (int i = 0; i <= kMaxWet; ++i) {
              slots->push_back(Scratch({}, shape));
              Layer& l = slots->back();
              for (int a = 0; a < kNumPhysAttribs; ++a) l.PhysAttrib[a] = value++;
              for (int c = 0; c < shape.numWQ + numTots; ++c) l.WQAttrib[c] = value++;
            }
          }
        }
        LayerList& rows = lists[1];
        // Slots 1 up of each list onto store rows counting down.
        std::vector<float> phys[3], mus[3], wq[3], tots[3];
        std::vector<Layer>* slotLists[3] = {&rows.Layer, &rows.BBL, &rows.Internal};
        for (int k = 0; k < 3; ++k) {
          std::vector<Layer>& slots = *slotLists[k];
          float* const sedimentViews[3] = {slots[0].AbsorpCoeff, slots[0].WQAttrib, slots[0].TotsAttrib};
          BindToRows(slots, phys[k], mus[k]);
          const int stride = shape.numWQ + (k == 2 && internalGap ? 1 : 0);
          wq[k].assign(static_cast<std::size_t>(kMaxWet * stride), -1.0f);
          tots[k].assign(static_cast<std::size_t>(kMaxWet * std::max(numTots, 1)), -1.0f);
          for (int i = 1; i <= kMaxWet; ++i) {
            Layer& l = slots[static_cast<std::size_t>(i)];
            float* wqRow = wq[k].data() + (kMaxWet - i) * stride;
            float* totsRow = tots[k].data() + (kMaxWet - i) * numTots;
            std::copy_n(l.WQAttrib, shape.numWQ, wqRow);
            std::copy_n(l.TotsAttrib, numTots, totsRow);
            l.WQAttrib = wqRow;
            l.AbsorpCoeff = wqRow + (shape.colEXTC - 1);
            l.TotsAttrib = totsRow;
          }
          // The sediment slot keeps its own views; its physical row stays in the block.
          slots[0].AbsorpCoeff = sedimentViews[0];
          slots[0].WQAttrib = sedimentViews[1];
          slots[0].TotsAttrib = sedimentViews[2];
        }
        for (LayerList& ll : lists) detail::OpenSplitSlot(ll, n);
        EXPECT_EQ(detail::SlotsInBlock(rows), 0);
        EXPECT_EQ(detail::RowsInBlock(rows), 1 | 2 | 4);
        EXPECT_EQ(rows.wqRowsInBlock, internalGap ? 1 | 2 : 1 | 2 | 4);
        EXPECT_EQ(rows.NumWetLayers, 5);
        EXPECT_EQ(rows.NumWetBBLs, 5);
        EXPECT_EQ(rows.NumWetInternals, 5);
        const std::vector<Layer>* pairs[3][2] = {{&lists[0].Layer, &rows.Layer},
                                                 {&lists[0].BBL, &rows.BBL},
                                                 {&lists[0].Internal, &rows.Internal}};
        for (const auto& pair : pairs) {
          for (std::size_t i = 0; i < pair[0]->size(); ++i) {
            const Layer& expected = (*pair[0])[i];
            const Layer& actual = (*pair[1])[i];
            EXPECT_EQ(std::memcmp(actual.PhysAttrib, expected.PhysAttrib, sizeof(float) * kNumPhysAttribs), 0) << i;
            EXPECT_EQ(std::memcmp(actual.WQAttrib, expected.WQAttrib, sizeof(float) * 3), 0) << i;
            EXPECT_EQ(std::memcmp(actual.TotsAttrib, expected.TotsAttrib, sizeof(float) * numTots), 0) << i;
          }
        }
        for (std::size_t i = 0; i < lookUps; ++i) {
          EXPECT_EQ(std::memcmp(&rows.morphSlot_V[i], &lists[0].morphSlot_V[i], sizeof rows.morphSlot_V[i]), 0) << i;
        }
        // The columns between the internal list's rows were not written.
        if (internalGap) {
          EXPECT_EQ(std::count(wq[2].begin(), wq[2].end(), -1.0f), kMaxWet);
        }
      }
    }
  }
}

TEST(LayerListEditing, DeletingLayers) {
  RunLogCapture log;
  LayerList ll = MakeList({1.0f, 2.0f, 3.0f, 4.0f}, 6);
  DeleteMeanLayer(ll, 1);
  EXPECT_EQ(ll.NumWetLayers, 3);
  EXPECT_EQ(Temps(ll.Layer, 1, 3), (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(LAYERTHICKNESS(ll.Layer[4]), 0.0f);  // the former top slot

  DeleteMeanLayer(ll, 3);  // the top layer: nothing to copy
  EXPECT_EQ(ll.NumWetLayers, 2);
  EXPECT_EQ(Temps(ll.Layer, 1, 3), (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(LAYERTHICKNESS(ll.Layer[3]), 0.0f);

  DeleteMeanLayer(ll, 1);
  auto outcome = Capture([&] { DeleteMeanLayer(ll, 1); });
  EXPECT_EQ(outcome.stopMessage, "DeleteMeanLayer:  can't reduce the number of layers below one");
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{
                                   " ***!  DeleteMeanLayer:  there is currently less than  2 layers in the layer list.",
                                   "    Cannot reduce this any further.", "    thisLL%NumWetLayers = 1"}));
  DeleteMeanLayer(ll, 1, true);
  EXPECT_EQ(ll.NumWetLayers, 0);
  EXPECT_TRUE(Capture([&] { DeleteMeanLayer(ll, 1, true); }).stopped);  // nothing left to delete

  LayerList partners = MakeList({1.0f, 2.0f, 3.0f}, 4, true);
  DeleteAncilliaryLayer(partners.BBL, partners.NumWetBBLs, 2);
  EXPECT_EQ(partners.NumWetBBLs, 2);
  EXPECT_EQ(Temps(partners.BBL, 1, 2), (std::vector<float>{1, 3}));
  DeleteAncilliaryLayer(partners.BBL, partners.NumWetBBLs, 2);
  log.clear();
  outcome = Capture([&] { DeleteAncilliaryLayer(partners.BBL, partners.NumWetBBLs, 1); });
  EXPECT_EQ(outcome.stopMessage, "DeleteAncilliaryLayer: can't reduce the number of layers below one");
  EXPECT_EQ(Lines(log.text())[0],
            " ***!  DeleteAncilliaryLayer:  there is currently less than 2 layers in the layer list.");
  CREATENEWINTERNAL(partners, 1);
  EXPECT_EQ(partners.NumWetInternals, 4);
  EXPECT_EQ(Temps(partners.Internal, 1, 4), (std::vector<float>{1, 1, 2, 3}));
  // Partners are opened up to the array's last slot, and no further.
  auto full = Capture([&] {
    for (int k = 0; k < 10; ++k) CREATENEWBBL(partners, 1);
  });
  EXPECT_EQ(full.stopMessage, "ASSERT:  program terminated");
  EXPECT_EQ(partners.NumWetBBLs, 4);
}

TEST(LayerListEditing, MovingChecksTheSlots) {
  RunLogCapture log;
  LayerList ll = MakeList({1.0f, 2.0f, 3.0f}, 5);
  auto outcome = Capture([&] { MOVEMEANLAYERS(ll, 1, false); });
  EXPECT_EQ(outcome.stopMessage, "ASSERT:  program terminated");
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{
                                   " *** ASSERT:  the following condition is FALSE:    startLayerNum > BOTTOM_LAYER_NUM",
                                   "    MoveLayers:  move layers down: can't move bottom layer into sediment layer"}));
  log.clear();
  EXPECT_TRUE(Capture([&] { MOVEMEANLAYERS(ll, 0, true); }).stopped);
  EXPECT_EQ(Lines(log.text())[1], "    MoveLayers:  move layers up: can't move sediment layer upwards");

  MOVEMEANLAYERS(ll, 4, false);  // above the top: nothing to copy
  EXPECT_EQ(Temps(ll.Layer, 1, 3), (std::vector<float>{1, 2, 3}));
  MOVEMEANLAYERS(ll, 1, true);
  EXPECT_EQ(Temps(ll.Layer, 1, 4), (std::vector<float>{1, 1, 2, 3}));
  EXPECT_EQ(ll.NumWetLayers, 3);  // counts are the caller's
}

TEST(LayerListEditing, BottomStressesInWaterQualityRowOrder) {
  LayerList ll;
  ll.BottomStressMags_V = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};  // entries 1..4 = a, b, c, d
  std::vector<float> section(6, -1.0f);
  GETLL_BOTTOMSTRESSMAGNITUDES(ll, section);
  EXPECT_EQ(section, (std::vector<float>{3, 2, 1, -1, -1, -1}));
  ll.doBBL = true;
  section.assign(6, -1.0f);
  GETLL_BOTTOMSTRESSMAGNITUDES(ll, section);
  // Both partners of each layer: the internal block and the boundary layer's.
  EXPECT_EQ(section, (std::vector<float>{3, 2, 1, 3, 2, 1}));
}

TEST(LayerListEditing, LayerAssertReportsTheLayerAndItsNeighbours) {
  RunLogCapture log;
  LayerList ll = MakeList({1.0f, 2.0f, 3.0f}, 5);
  LayerAssert(ll, true, "a", "b", 2, 506);
  EXPECT_EQ(log.text(), "");
  LayerAssert(ll, false, "cofm < top", "In Test: 1.", 3, 506);
  const auto lines = Lines(log.text());
  ASSERT_EQ(lines.size(), 3u + 2u * 7u + 1u);  // two layers for the top layer
  EXPECT_EQ(lines[0], " ***! LayerAssert:  Assertion Failure:   cofm < top");
  EXPECT_EQ(lines[1], "    In Test: 1.");
  EXPECT_EQ(lines[2], "    layerNum = 3   Layer raw attrib number: 506");
  EXPECT_EQ(lines[3], " Layer: 2");
  EXPECT_EQ(lines[4], " Physical attributes:");
  EXPECT_EQ(lines[10], " Layer: 3");
  EXPECT_EQ(lines.back(), " ----------");
  log.clear();
  LayerAssert(ll, false, "c", "m", 2, 506);
  EXPECT_EQ(Lines(log.text()).size(), 3u + 3u * 7u + 1u);
}

TEST(LayerListReports, GroupOfLayersAroundANumber) {
  RunLogCapture log;
  LayerList ll = MakeList({1.0f, 2.0f, 3.0f}, 5);
  auto shown = [&](int n) {
    log.clear();
    OutputGroupOfLayers(ll, n);
    std::vector<std::string> heads;
    for (const auto& line : Lines(log.text())) {
      if (line.rfind(" ---Layer", 0) == 0) heads.push_back(line);
    }
    return heads;
  };
  EXPECT_EQ(shown(-4), (std::vector<std::string>{" ---Layer 0:", " ---Layer 1:"}));
  EXPECT_EQ(shown(2), (std::vector<std::string>{" ---Layer 1:", " ---Layer 2:", " ---Layer 3:"}));
  EXPECT_EQ(shown(9), (std::vector<std::string>{" ---Layer 2:", " ---Layer 3:"}));
}
