#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/chemistry/chemistry_fixture.hpp"
#include "wq/core/peluna_derived.hpp"

using testsupport::Capture;
namespace pd = peluna_derived;

namespace {

// A two-cell water column with the nutrient cycle (and bacteria), the given
// derived outputs selected, set up and allocated as the initialisation
// leaves them.
struct Derived {
  chemtest::Column col{chemtest::Options{.layers = 2, .bacteria = true}};
  peluna::Model& m = col.m;

  explicit Derived(const std::vector<std::string>& symbols) {
    pd::checkForDerivedOutput(m, symbols);
    m.grid.DWQ.DZ = {1.0f, 2.0f};
    pd::SetupDerivedOutputs(m);
    m.WQ3D.tot.Allocate(m.grid.ngrids, m.derived.ntot, m.cols.na3d + 1);
  }
  float Tot(int k, int cell) const { return m.WQ3D.tot(cell, m.cols.na3d + k); }
};

}  // namespace

// The lake evaluates the derived outputs twice per profile: the rate sums
// read at one output time are the same in both, and the next output time
// shows the sum over its own interval.
TEST(DerivedValues, AccumulatedOutputsAreTheSumOverEachOutputInterval) {
  Derived d({"DENIT", "TN", "BACNUP"});
  auto& m = d.m;
  m.WQ3D.a3d(0, m.cols.colNH4) = 0.3f;
  m.WQ3D.a3d(1, m.cols.colNO3) = 0.4f;
  auto& sums = m.nutrients.derived;

  m.run.simTime = 2001001.5;
  sums.DENIT = {0.5f, 0.7f};
  sums.BACNUP = {1.0f, 2.0f};
  for (int call = 0; call < 2; ++call) {
    pd::CALCDERIVEDVALUES(m);
    EXPECT_FLOAT_EQ(d.Tot(1, 0), 0.5f) << call;
    EXPECT_FLOAT_EQ(d.Tot(1, 1), 0.7f) << call;
    EXPECT_FLOAT_EQ(d.Tot(3, 1), 2.0f) << call;
    EXPECT_FLOAT_EQ(d.Tot(2, 0), 0.3f) << call;
    EXPECT_FLOAT_EQ(d.Tot(2, 1), 0.4f) << call;
  }
  EXPECT_FLOAT_EQ(sums.DENIT[0], 0.0f);  // read once, cleared once

  m.run.simTime = 2001001.625;
  sums.DENIT[0] += 0.1f;
  sums.DENIT[1] += 0.2f;
  pd::CALCDERIVEDVALUES(m);
  EXPECT_FLOAT_EQ(d.Tot(1, 0), 0.1f);
  EXPECT_FLOAT_EQ(d.Tot(1, 1), 0.2f);
  EXPECT_FLOAT_EQ(d.Tot(3, 0), 0.0f);
}

namespace {

// Three cells (the last without water) holding two phytoplankton groups in
// chlorophyll units (group numbers 4 and 6, Ycc 40 and 50) and one
// zooplankton group, with the given derived outputs set up.
struct Plankton {
  std::unique_ptr<peluna::Model> model = std::make_unique<peluna::Model>();
  peluna::Model& m = *model;

  explicit Plankton(const std::vector<std::string>& symbols) {
    m.cols.colPhyto = {1, 2};
    m.cols.colZoop = {3};
    m.cols.na3d = 3;
    m.config.aphy = {4, 6};
    m.config.nphy = 2;
    m.config.CorChla = 1;
    m.params.biocon.Ycc[3] = 40.0f;
    m.params.biocon.Ycc[5] = 50.0f;
    m.phyto.phytoUnitFactor = 1000.0f;
    m.grid.ngrids = 3;
    m.grid.DWQ.DZ = {1.0f, 2.0f, 0.0f};
    m.WQ3D.a3d.Allocate(3, 3);
    const float state[3][3] = {{10.0f, 20.0f, 0.2f}, {5.0f, 0.0f, 0.0f}, {7.0f, 7.0f, 1.0f}};
    for (int c = 0; c < 3; ++c) {
      for (int col = 1; col <= 3; ++col) m.WQ3D.a3d(c, col) = state[c][col - 1];
    }
    Capture([&] { pd::checkForDerivedOutput(m, symbols); });
    pd::SetupDerivedOutputs(m);
    m.WQ3D.tot.Allocate(3, m.derived.ntot, m.cols.na3d + 1);
  }
  std::vector<float> Column(int k) const {
    return {m.WQ3D.tot(0, m.cols.na3d + k), m.WQ3D.tot(1, m.cols.na3d + k), m.WQ3D.tot(2, m.cols.na3d + k)};
  }
};

}  // namespace

// Every biological code reaches its own source: the totals of the state, the
// sums of the process routines (emptied when read, except the matured
// larvae) and the ratios, which precede the sums they divide in the list and
// so see the whole interval. The lake's second evaluation at the same time
// repeats the first, ratios included; the next output time shows the sums of
// its own interval, the larvae the total since the start.
TEST(DerivedValues, BiologicalOutputsFromTheirSources) {
  const std::vector<std::string> symbols{"PPB", "ZPB", "ZPR", "TCHLA", "TAC", "GPP", "NPP", "GZP", "NZP", "CMR",
                                         "ZOONEX", "ZOOPEX", "ZOOCEX", "PHYNEX", "PHYPEX", "PHYCEX", "PHYNUP",
                                         "PHYPUP", "PHYCUP", "LARVMN"};
  Plankton p(symbols);
  auto& pa = p.m.phyto.acc;
  auto& za = p.m.zoo.acc;
  struct Case {
    std::string_view symbol;
    std::vector<float>* sum;  // its accumulator, filled with {c0, c1, 9}
    float c0, c1;             // by hand
  } cases[] = {
      {"PPB", nullptr, 0.7f / 1.4f, 0.05f / 0.2f},  // NPP / (10 x 40 + 20 x 50) / 1000
      {"ZPB", nullptr, 0.04f / 0.2f, 0.0f},         // no zooplankton in cell 1
      {"ZPR", nullptr, 0.05f / 2.5f, 0.3f / 0.4f},
      {"TCHLA", nullptr, 30.0f, 5.0f},
      {"TAC", nullptr, 1.4f, 0.2f},
      {"GPP", &pa.GPP, 2.5f, 0.4f},
      {"NPP", &pa.NPP, 0.7f, 0.05f},
      {"GZP", &za.GZP, 0.05f, 0.3f},
      {"NZP", &za.NZP, 0.04f, 0.01f},
      {"CMR", &pa.CMR, 0.3f, 0.6f},
      {"ZOONEX", &za.ZOONEX, 1.1f, 1.2f},
      {"ZOOPEX", &za.ZOOPEX, 2.1f, 2.2f},
      {"ZOOCEX", &za.ZOOCEX, 3.1f, 3.2f},
      {"PHYNEX", &pa.PHYNEX, 4.1f, 4.2f},
      {"PHYPEX", &pa.PHYPEX, 5.1f, 5.2f},
      {"PHYCEX", nullptr, 0.0f, 0.0f},
      {"PHYNUP", &pa.PHYNUP, 6.1f, 6.2f},
      {"PHYPUP", &pa.PHYPUP, 7.1f, 7.2f},
      {"PHYCUP", nullptr, 0.0f, 0.0f},
      {"LARVMN", &za.LARVMN, 8.1f, 8.2f},
  };
  ASSERT_EQ(std::size(cases), symbols.size());
  for (const auto& c : cases) {
    if (c.sum == nullptr) continue;
    ASSERT_EQ(c.sum->size(), 3u) << c.symbol << ": its accumulator is not set up";
    *c.sum = {c.c0, c.c1, 9.0f};
  }
  p.m.run.simTime = 2001001.5;
  for (int call = 0; call < 2; ++call) {
    pd::CALCDERIVEDVALUES(p.m);
    for (std::size_t k = 0; k < symbols.size(); ++k) {
      const auto& c = cases[k];
      const auto v = p.Column(static_cast<int>(k) + 1);
      EXPECT_NEAR(v[0], c.c0, 1e-5f * c.c0) << c.symbol << " call " << call;
      EXPECT_NEAR(v[1], c.c1, 1e-5f * c.c1) << c.symbol << " call " << call;
      EXPECT_EQ(v[2], 0.0f) << c.symbol << ": the cell without water";
    }
  }
  EXPECT_EQ(pa.GPP, (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(za.ZOOCEX, (std::vector<float>{0.0f, 0.0f, 0.0f}));

  p.m.run.simTime = 2001001.625;
  pa.GPP = {1.0f, 0.2f, 0.0f};
  pa.NPP = {0.35f, 0.1f, 0.0f};
  za.LARVMN[0] += 0.9f;
  pd::CALCDERIVEDVALUES(p.m);
  EXPECT_FLOAT_EQ(p.Column(1)[0], 0.25f);  // PPB of the new interval
  EXPECT_FLOAT_EQ(p.Column(1)[1], 0.5f);
  EXPECT_FLOAT_EQ(p.Column(3)[1], 0.0f);   // ZPR: no zooplankton production since
  EXPECT_FLOAT_EQ(p.Column(6)[0], 1.0f);   // GPP
  EXPECT_FLOAT_EQ(p.Column(6)[1], 0.2f);
  EXPECT_FLOAT_EQ(p.Column(10)[0], 0.0f);  // CMR
  EXPECT_FLOAT_EQ(p.Column(20)[0], 9.0f);  // LARVMN since the start
  EXPECT_FLOAT_EQ(p.Column(20)[1], 8.2f);
}

TEST(DerivedValues, SymbolsNobodyComputesStopTheFirstEvaluation) {
  // Without geochemistry a species is nobody's: the first evaluation stops.
  Derived d({"TP", "NH4+"});
  const auto out = Capture([&] { pd::CALCDERIVEDVALUES(d.m); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.out, " Derived variable NH4+ is not supported\n");
  EXPECT_EQ(out.stopMessage, "Stop - Program terminated.");
}

// With geochemistry the species the system holds come from its last
// equilibration; "H+" shows the activity that the pH column stands for, and
// a species the system does not hold stops the first evaluation.
TEST(DerivedValues, GeochemicalSpeciesFromTheGeochemistry) {
  chemtest::Column col{chemtest::Options{.layers = 2, .inorganicC = true}};
  auto& m = col.m;
  m.sw.simGeochem = true;
  auto& g = m.geochem;
  g.gc.allSpecies.resize(2);
  g.gc.allSpecies[0].Name = "NH4+";
  g.gc.allSpecies[1].Name = "H+";
  pd::checkForDerivedOutput(m, std::vector<std::string>{"NH4+", "TN", "H+"});
  m.grid.DWQ.DZ = {1.0f, 2.0f};
  auto out = Capture([&] { pd::SetupDerivedOutputs(m); });
  ASSERT_FALSE(out.stopped) << out.stopMessage;
  // The two species, then pCO2 with inorganic carbon.
  ASSERT_EQ(g.nGCDerivedVars, 3);
  g.gcDerivedValues = {1.0e-5, 9.0, 4.0e-4, 2.0e-5, 9.0, 5.0e-4};
  m.WQ3D.tot.Allocate(m.grid.ngrids, m.derived.ntot, m.cols.na3d + 1);
  m.WQ3D.a3d(0, m.cols.colPH) = 7.0f;
  m.WQ3D.a3d(1, m.cols.colPH) = 8.0f;
  out = Capture([&] { pd::CALCDERIVEDVALUES(m); });
  ASSERT_FALSE(out.stopped) << out.out;
  auto tot = [&](int k, int cell) { return m.WQ3D.tot(cell, m.cols.na3d + k); };
  EXPECT_FLOAT_EQ(tot(1, 0), 1.0e-5f);
  EXPECT_FLOAT_EQ(tot(1, 1), 2.0e-5f);
  EXPECT_FLOAT_EQ(tot(3, 0), 1.0e-7f);
  EXPECT_FLOAT_EQ(tot(3, 1), 1.0e-8f);

  pd::checkForDerivedOutput(m, std::vector<std::string>{"Zn+2"});
  Capture([&] { pd::SetupDerivedOutputs(m); });
  m.WQ3D.tot.Allocate(m.grid.ngrids, m.derived.ntot, m.cols.na3d + 1);
  out = Capture([&] { pd::CALCDERIVEDVALUES(m); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.out, " Derived variable Zn+2 is not supported\n");
}

TEST(DerivedValues, DebugLinesOnlyDuringAStepWithOutputs) {
  struct Case {
    std::vector<std::string> symbols;
    int currentStep;
    std::string lines;
  } cases[] = {
      {{"TN"}, 3, "Begin derived variables update...\n\n   deriving TN\nDerived variables updated OK\n\n"},
      {{"TN"}, 0, ""},  // the lake's calls, outside a step
      {{}, 3, ""},
  };
  for (const auto& c : cases) {
    Derived d(c.symbols);
    std::ostringstream debug;
    d.m.debug.file = &debug;
    d.m.debug.currentStep = c.currentStep;
    pd::CALCDERIVEDVALUES(d.m);
    EXPECT_EQ(debug.str(), c.lines) << c.currentStep;
  }
}
