#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "phyto_fixture.hpp"
#include "support/testsupport.hpp"

using namespace phytotest;
namespace bio = peluna_3dbiology;

namespace {

constexpr int kRateColumns[] = {kNH4, kNO3, kPO4, kDO, kDIC, kDOC, kPOC, kDON, kPON, kDOP, kPOP, kSiO2};
constexpr int kChangeColumns[] = {kIN, kIP, kIC, kCN, kCX, kTX, kFirstGroup};

// Applies a step's record to the one-cell state: rates times the step, the
// biomass and store changes as they stand.
void Apply(Fixture& fx) {
  for (int col : kRateColumns) fx.Set(0, col, fx.At(0, col) + fx.Rate(0, col) * fx.m.run.DTday);
  for (int col : kChangeColumns) fx.Set(0, col, fx.At(0, col) + fx.Rate(0, col));
}

struct Totals {
  double N, P, C;
};

// Nitrogen and phosphorus in the water and the group's stores, carbon in the
// water and the biomass.
Totals Count(const Fixture& fx) {
  const double B = fx.At(0, kFirstGroup);
  return {fx.At(0, kNH4) + fx.At(0, kNO3) + fx.At(0, kDON) + fx.At(0, kPON) + fx.At(0, kIN),
          fx.At(0, kPO4) + fx.At(0, kDOP) + fx.At(0, kPOP) + fx.At(0, kIP),
          fx.At(0, kDIC) + fx.At(0, kDOC) + fx.At(0, kPOC) + 40.0 * B / 1000.0};
}

Fixture StoreGroup() {
  Fixture fx;
  fx.GiveStore(&peluna::PhytoState::IN, &peluna::Columns::colIN, kIN);
  fx.GiveStore(&peluna::PhytoState::IP, &peluna::Columns::colIP, kIP);
  auto& bc = fx.biocon();
  bc.UNmax[3] = 1.0f;
  bc.UPmax[3] = 0.2f;
  // Ratios between their bounds: 6 mg N and 0.6 mg P per mg chlorophyll.
  fx.Set(0, kIN, 6.0f * 10.0f / 1000.0f);
  fx.Set(0, kIP, 0.6f * 10.0f / 1000.0f);
  return fx;
}

}  // namespace

// With internal stores the group's nitrogen and phosphorus are the stores':
// in a closed box water plus stores stay constant, and the carbon of water
// plus biomass too, whatever the stores take up, excrete or convert.
TEST(PhytoStores, ClosedBoxKeepsNitrogenPhosphorusAndCarbon) {
  Fixture fx = StoreGroup();
  const Totals start = Count(fx);
  for (int step = 1; step <= 48; ++step) {
    fx.Step(step);
    Apply(fx);
    const double B = fx.At(0, kFirstGroup);
    EXPECT_GE(fx.At(0, kIN) * 1000.0 / B, 2.0 - 1e-4);
    EXPECT_LE(fx.At(0, kIN) * 1000.0 / B, 10.0 + 1e-4);
  }
  const Totals end = Count(fx);
  EXPECT_NEAR(end.N, start.N, 1e-5 * start.N);
  EXPECT_NEAR(end.P, start.P, 1e-5 * start.P);
  EXPECT_NEAR(end.C, start.C, 1e-5 * start.C);
  EXPECT_GT(fx.At(0, kFirstGroup), 10.0f);
}

// A store that falls short of its minimum with nothing to take up gives up
// the biomass it cannot carry as dissolved organic carbon, carbon for carbon.
TEST(PhytoStores, StoreBelowItsMinimumConvertsBiomass) {
  Fixture fx = StoreGroup();
  fx.Set(0, kNH4, 0.0f);
  fx.Set(0, kNO3, 0.0f);
  fx.Set(0, kIN, 2.05f * 10.0f / 1000.0f);
  fx.SetStep(86400.0f);
  fx.phyto().Pmax[3] = 10.0f;
  fx.phyto().kr[3] = 0.0f;  // no respiration, so no excretion to take back
  const Totals start = Count(fx);
  fx.Step();
  EXPECT_GT(fx.Rate(0, kDOC), 0.0f);
  const double B = fx.At(0, kFirstGroup) + fx.Rate(0, kFirstGroup);
  const double IN = fx.At(0, kIN) + fx.Rate(0, kIN);
  EXPECT_NEAR(IN * 1000.0 / B, 2.0, 1e-4);
  EXPECT_EQ(fx.Rate(0, kDON), 0.0f);
  Apply(fx);
  const Totals end = Count(fx);
  EXPECT_NEAR(end.N, start.N, 1e-6);
  EXPECT_NEAR(end.C, start.C, 1e-5 * start.C);
}

// A group with one store and fixed contents of the rest: the biomass its
// store cannot carry gives up what it held at those contents with its
// carbon, and the box keeps its phosphorus, nitrogen and (diatoms) silica,
// the settled silica counted.
TEST(PhytoStores, BiomassConvertedByOneStoreKeepsTheFixedContents) {
  struct Case {
    int group;
    bool nitrogenStore;  // else a phosphorus store
  };
  for (const Case c : {Case{4, true}, Case{4, false}, Case{7, true}}) {
    SCOPED_TRACE("group " + std::to_string(c.group) + (c.nitrogenStore ? ", nitrogen store" : ", phosphorus store"));
    Fixture fx({c.group});
    const auto s = static_cast<std::size_t>(c.group - 1);
    fx.m.sw.simSilica = c.group >= 6;
    if (c.nitrogenStore) {
      fx.GiveStore(&peluna::PhytoState::IN, &peluna::Columns::colIN, kIN);
      fx.biocon().UNmax[s] = 1.0f;
      fx.Set(0, kNH4, 0.0f);
      fx.Set(0, kNO3, 0.0f);
      fx.Set(0, kIN, 2.05f * 10.0f / 1000.0f);
    } else {
      fx.GiveStore(&peluna::PhytoState::IP, &peluna::Columns::colIP, kIP);
      fx.biocon().UPmax[s] = 0.2f;
      fx.Set(0, kPO4, 0.0f);
      fx.Set(0, kIP, 0.205f * 10.0f / 1000.0f);
    }
    fx.SetStep(86400.0f);
    fx.phyto().Pmax[s] = 10.0f;
    fx.phyto().kr[s] = 0.0f;
    const double f = 1000.0;
    struct Box {
      double N, P, Si;
    };
    auto count = [&] {
      const double B = fx.At(0, kFirstGroup);
      const auto& ph = fx.m.params.phyto;
      Box b{fx.At(0, kNH4) + fx.At(0, kNO3) + fx.At(0, kDON) + fx.At(0, kPON),
            fx.At(0, kPO4) + fx.At(0, kDOP) + fx.At(0, kPOP), fx.At(0, kSiO2)};
      b.N += c.nitrogenStore ? fx.At(0, kIN) : ph.INcon[s] * B / f;
      b.P += c.nitrogenStore ? ph.IPcon[s] * B / f : fx.At(0, kIP);
      if (c.group >= 6) b.Si += ph.Sicon[s] * B / f;
      return b;
    };
    const Box before = count();
    fx.Step();
    ASSERT_GT(fx.Rate(0, kDOC), 0.0f);  // biomass was converted
    // The settled silica over the step, as a concentration of the one cell.
    const double settledSi = fx.SedRate(0, fx.m.cols.SedColumnOf(kSiO2)) / (fx.DZ[0] * fx.area[0]);
    Apply(fx);
    const Box after = count();
    EXPECT_NEAR(after.N, before.N, 1e-6 * before.N);
    EXPECT_NEAR(after.P, before.P, 1e-6 * before.P);
    EXPECT_NEAR(after.Si + settledSi, before.Si, 1e-6 * std::max(before.Si, 1.0));
  }
}

// A store at its maximum ratio takes up nothing; phosphate at the threshold
// gives no phosphorus uptake.
TEST(PhytoStores, FullStoresTakeUpNothing) {
  Fixture fx = StoreGroup();
  fx.Set(0, kIN, 10.0f * 10.0f / 1000.0f);
  fx.m.params.nutrient.Po[3] = 0.05f;
  fx.Step();
  EXPECT_EQ(fx.Rate(0, kNH4), 0.0f);
  EXPECT_EQ(fx.Rate(0, kNO3), 0.0f);
  EXPECT_EQ(fx.Rate(0, kPO4), 0.0f);
  EXPECT_GT(fx.Rate(0, kDON), 0.0f);
}

// The internal carbon store: at sunrise the day's minimum is the store and
// the maximum lies between the minimum and the upper ratio; at night the
// store only loses, within its ratio bounds.
TEST(PhytoStores, InternalCarbonBetweenItsDailyBounds) {
  Fixture fx({4}, 3);
  fx.GiveStore(&peluna::PhytoState::IC, &peluna::Columns::colIC, kIC);
  fx.m.cols.colCN = {kCN};
  fx.m.cols.colCX = {kCX};
  fx.biocon().UCmax[3] = 50.0f;
  for (int c = 0; c < 3; ++c) {
    fx.Set(c, kIC, 30.0f * 10.0f / 1000.0f);
    fx.Set(c, kEXTC, 0.5f);
  }
  fx.m.run.latitude = -35.0f;
  fx.in.isSunriseStep = true;
  fx.in.dayLength = 12.0f;
  fx.in.wqDate = 2020015.25;
  fx.in.wqDayOfYear = 15.25f;
  fx.Step();
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(fx.At(c, kCN), fx.At(c, kIC));
    EXPECT_GE(fx.At(c, kCX), fx.At(c, kCN));
    EXPECT_LE(fx.At(c, kCX), 80.0f * 10.0f / 1000.0f + 1e-6f);
  }
  // Less light deeper down: less room for the day.
  EXPECT_GT(fx.At(0, kCX), fx.At(2, kCX));
  // The step's biomass uses the store's mean ratio as its carbon content.
  EXPECT_FLOAT_EQ(fx.biocon().Ycc[3], 30.0f);

  fx.in.isSunriseStep = false;
  fx.in.surfaceShortwave = 0.0f;
  const float cxBefore = fx.At(0, kCX);
  fx.Step();
  EXPECT_EQ(fx.At(0, kCX), cxBefore);
  EXPECT_LT(fx.Rate(0, kIC), 0.0f);
  const double B = fx.At(0, kFirstGroup) + fx.Rate(0, kFirstGroup);
  EXPECT_GE((fx.At(0, kIC) + fx.Rate(0, kIC)) * 1000.0 / B, 20.0 - 1e-3);
}

// The toxin store: production at a ratio that rises with growth, breakdown
// in proportion to temperature.
TEST(PhytoStores, ToxinProductionAndBreakdown) {
  Fixture fx;
  fx.GiveStore(&peluna::PhytoState::TX, &peluna::Columns::colTX, kTX);
  auto& ph = fx.phyto();
  ph.IXmin[3] = 0.1f;
  ph.IXmax[3] = 0.5f;
  ph.mX[3] = 0.0f;
  fx.Set(0, kTX, 1.0f);
  fx.Step();
  const auto& w = fx.m.phyto.work;
  const double ratio = w.growthRate[0] / 2.0 * 0.4 + 0.1;
  const double produced = ratio * 0.3 * w.respRate[0];
  EXPECT_NEAR(fx.Rate(0, kTX), produced * fx.m.run.DTday, 1e-7);

  ph.mX[3] = 0.01f;
  fx.in.surfaceShortwave = 0.0f;  // no growth: the ratio is IXmin
  fx.Step();
  const double expected = (0.1 * 0.3 * w.respRate[0] - 0.01 * 20.0 * 1.0) * fx.m.run.DTday;
  EXPECT_NEAR(fx.Rate(0, kTX), expected, 1e-7);
}

// The store never takes more ammonium or nitrate than the cell holds within
// the step, nor phosphate below its threshold.
TEST(PhytoStores, UptakeLimitedToWhatTheWaterHolds) {
  Fixture fx = StoreGroup();
  fx.SetStep(86400.0f);
  fx.biocon().UNmax[3] = 500.0f;
  fx.biocon().UPmax[3] = 500.0f;
  fx.m.params.nutrient.Po[3] = 0.001f;
  fx.Set(0, kNH4, 1.0e-5f);
  fx.Set(0, kNO3, 1.0e-4f);
  fx.Set(0, kPO4, 0.002f);
  fx.Set(0, kIN, 2.0f * 10.0f / 1000.0f);
  fx.Set(0, kIP, 0.2f * 10.0f / 1000.0f);
  fx.Step();
  const float dt = fx.m.run.DTday;
  EXPECT_GE(fx.At(0, kNH4) + fx.Rate(0, kNH4) * dt, -1e-9f);
  EXPECT_GE(fx.At(0, kNO3) + fx.Rate(0, kNO3) * dt, -1e-9f);
  EXPECT_NEAR(fx.At(0, kPO4) + fx.Rate(0, kPO4) * dt, 0.001f, 1e-7f);
  EXPECT_LT(fx.Rate(0, kNO3), 0.0f);
}

// Nitrogen limitation of a group with a store: the water's nitrogen at the
// minimum biomass, the store's ratio just above it.
TEST(PhytoStores, LimitationFormAtTheMinimumBiomass) {
  for (const float B : {10.0f, 10.5f}) {
    Fixture fx = StoreGroup();
    fx.m.phyto.phytoMinBiomass[3] = 10.0f;
    fx.Set(0, kFirstGroup, B);
    fx.Set(0, kIN, 6.0f * B / 1000.0f);
    fx.Step();
    const float external = 0.5f / (0.5f + 0.05f);
    const float internal = (1.0f - 2.0f / 6.0f) * 10.0f / 8.0f;
    EXPECT_NEAR(fx.m.phyto.series.fN, B == 10.0f ? external : internal, 1e-5) << B;
  }
}

namespace {

// Two groups, each with a store of one biologically active component: the
// component's dissolved form, its dissolved and particulate organic forms
// and the two stores after the groups' columns.
struct ComponentBox {
  static constexpr int kGroups = 2;
  enum : int { kX = kFirstGroup + kGroups, kDOX, kPOX, kIX };  // kIX + position
  Fixture fx{{4, 2}, 1, 3 + kGroups};

  ComponentBox() {
    auto& m = fx.m;
    m.sw.simGeochem = m.sw.simOrgChm = true;
    m.geochem.OrgChm = {1};
    m.cols.colDICHM = {kX};
    m.cols.colDOCHM = {kDOX};
    m.cols.colPOCHM = {kPOX};
    m.cols.colIACHM.Allocate(1, kGroups);
    for (int i = 0; i < kGroups; ++i) m.cols.colIACHM.at(0, i) = kIX + i;
    m.geochem.algXUptake.assign(1, 0.0f);
    m.geochem.algXExMort.assign(1, 0.0f);
    auto& oc = m.params.orgComp;
    for (int s : {3, 1}) {
      oc.UXmax(0, s) = 1.0f;
      oc.OrgCompIXmin(0, s) = 0.5f;
      oc.OrgCompIXmax(0, s) = 5.0f;
      oc.Xo(0, s) = 0.001f;
      oc.KX(0, s) = 0.01f;
    }
    fx.Set(0, kX, 0.05f);
    // Ratios 2 mg per mg of chlorophyll, between the bounds.
    for (int i = 0; i < kGroups; ++i) fx.Set(0, kIX + i, 2.0f * 10.0f / 1000.0f);
  }
  double Total() const {
    double t = fx.At(0, kX) + fx.At(0, kDOX) + fx.At(0, kPOX);
    for (int i = 0; i < kGroups; ++i) t += fx.At(0, kIX + i);
    return t;
  }
  // One step, quiet (the growth limitation reports each component), then
  // the record applied to the state.
  void Step(int step) {
    auto out = testsupport::Capture([&] { fx.Step(step); });
    ASSERT_FALSE(out.stopped) << out.stopMessage;
    for (int col : kRateColumns) fx.Set(0, col, fx.At(0, col) + fx.Rate(0, col) * fx.m.run.DTday);
    for (int col : {kX, kDOX, kPOX}) fx.Set(0, col, fx.At(0, col) + fx.Rate(0, col) * fx.m.run.DTday);
    for (int col = kFirstGroup; col < kFirstGroup + kGroups; ++col) fx.Set(0, col, fx.At(0, col) + fx.Rate(0, col));
    for (int i = 0; i < kGroups; ++i) fx.Set(0, kIX + i, fx.At(0, kIX + i) + fx.Rate(0, kIX + i));
  }
};

}  // namespace

// In a closed box the component moves between the water, its organic forms
// and the algal stores without loss, each store within its ratio bounds; the
// series values are the step's uptake and excretion at the series cell.
TEST(PhytoComponentStores, ClosedBoxKeepsTheComponent) {
  ComponentBox box;
  auto& fx = box.fx;
  const double start = box.Total();
  for (int step = 1; step <= 48; ++step) {
    box.Step(step);
    for (int i = 0; i < ComponentBox::kGroups; ++i) {
      const double ratio = fx.At(0, ComponentBox::kIX + i) * 1000.0 / fx.At(0, kFirstGroup + i);
      EXPECT_GE(ratio, 0.5 - 1e-4) << step;
      EXPECT_LE(ratio, 5.0 + 1e-4) << step;
    }
  }
  EXPECT_NEAR(box.Total(), start, 1e-5 * start);
  EXPECT_LT(fx.At(0, ComponentBox::kX), 0.05f);  // taken up
  EXPECT_GT(fx.At(0, ComponentBox::kDOX), 0.0f);
  EXPECT_GT(fx.At(0, ComponentBox::kPOX), 0.0f);
  // The group processed last (group 2) leaves its values in the series.
  const auto& g = fx.m.geochem;
  EXPECT_GT(g.algXUptake[0], 0.0f);
  EXPECT_GT(g.algXExMort[0], 0.0f);
}

// The uptake: none without growth, none at or below the threshold, and never
// more than the water holds above the threshold within the step.
TEST(PhytoComponentStores, UptakeAboveTheThresholdAndWithinWhatTheWaterHolds) {
  struct Case {
    const char* what;
    float X, Xo, Pmax, UXmax;
    float expectedAfter;  // the dissolved form after the step; < 0: below the start
  };
  const Case cases[] = {
      {"growth takes it up", 0.05f, 0.001f, 2.0f, 1.0f, -1.0f},
      {"no growth", 0.05f, 0.001f, 0.0f, 1.0f, 0.05f},
      {"at the threshold", 0.05f, 0.05f, 2.0f, 1.0f, 0.05f},
      {"far below the threshold", 0.01f, 0.05f, 2.0f, 1.0f, 0.01f},
      {"exhausted down to the threshold", 0.0011f, 0.001f, 2.0f, 1000.0f, 0.001f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComponentBox box;
    auto& fx = box.fx;
    fx.SetStep(86400.0f);
    auto& oc = fx.m.params.orgComp;
    for (int s : {3, 1}) {
      oc.Xo(0, s) = c.Xo;
      oc.UXmax(0, s) = c.UXmax;
      fx.phyto().Pmax[static_cast<std::size_t>(s)] = c.Pmax;
    }
    fx.Set(0, ComponentBox::kX, c.X);
    auto out = testsupport::Capture([&] { fx.Step(); });
    ASSERT_FALSE(out.stopped) << out.stopMessage;
    const float after = fx.At(0, ComponentBox::kX) + fx.Rate(0, ComponentBox::kX) * fx.m.run.DTday;
    if (c.expectedAfter < 0.0f) {
      EXPECT_LT(after, c.X);
    } else {
      EXPECT_NEAR(after, c.expectedAfter, 1e-7f);
    }
  }
}

// A component with the response-surface limitation stops growth above its
// toxic level: the groups only respire.
TEST(PhytoComponentStores, ToxicComponentStopsGrowth) {
  for (const bool limited : {false, true}) {
    ComponentBox box;
    auto& m = box.fx.m;
    m.ident.iden3D.resize(static_cast<std::size_t>(m.cols.na3d));
    for (auto& id : m.ident.iden3D) id.MolWeight = 65.38f;
    if (limited) {
      for (int s : {3, 1}) m.params.orgComp.ChmLimitationModel(0, s) = 3;
    }
    box.fx.Set(0, ComponentBox::kX, 0.05f);  // about 0.76 umol/L
    box.Step(1);
    EXPECT_EQ(box.fx.Rate(0, kFirstGroup) < 0.0f, limited);
  }
}
