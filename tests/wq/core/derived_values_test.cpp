#include <gtest/gtest.h>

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

TEST(DerivedValues, OutputsNobodyComputesAreRefused) {
  struct Case {
    std::string symbol;
    bool geochem;
    std::string stopMessage;
  } cases[] = {
      {"GPP", false, "WQ_initial:  the derived output GPP is not yet supported"},
      {"TCHLA", false, "WQ_initial:  the derived output TCHLA is not yet supported"},
  };
  for (const auto& c : cases) {
    chemtest::Column col(chemtest::Options{.layers = 1});
    col.m.sw.simGeochem = c.geochem;
    pd::checkForDerivedOutput(col.m, std::vector<std::string>{c.symbol});
    const auto out = Capture([&] { pd::SetupDerivedOutputs(col.m); });
    EXPECT_TRUE(out.stopped) << c.symbol;
    EXPECT_EQ(out.stopMessage, c.stopMessage);
  }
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
