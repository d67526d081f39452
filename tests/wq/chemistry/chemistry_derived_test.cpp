/*
 * Checks the values derived from the chemistry state for output: alkalinity, nitrogen and
 * phosphorus totals, oxygen demands, organic carbon sums, and rates gathered between outputs. The
 * tests build a Column, set state columns and the layer thicknesses DZ, and compare the array a
 * RETURN routine fills, one entry per cell, with a sum worked by hand. The gathered rates need a
 * set-up call first, which matches the requested symbols and sizes the accumulators in
 * nutrients.derived. Where a routine refuses a request, Capture keeps the printed text and the
 * stop message for the checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chemistry_fixture.hpp"
#include "support/testsupport.hpp"

namespace {

using chemtest::Column;
using chemtest::Options;
namespace carbon = peluna_carbon;
namespace nut = peluna_nutrients;

// Pads each name with blanks to 32 characters, the width of a requested symbol; resize would also
// cut a longer name at 32.
std::vector<std::string> Codes(std::initializer_list<const char*> names) {
  std::vector<std::string> v;
  for (const char* n : names) {
    std::string s = n;
    s.resize(32, ' ');
    v.push_back(s);
  }
  return v;
}

TEST(Alkalinity, FromDICAndPH) {
  Column col(Options{.layers = 2, .inorganicC = true});
  auto& k = col.m.cols;
  col.Fill(k.colPH, 8.0f);
  col.Fill(k.colDIC, 24.0f);
  col.DZ = {1.0f, 0.0f};
  std::vector<float> ta(2);
  carbon::RETURNTOTALALKALINITY(col.m, col.DZ, col.T, ta);
  EXPECT_NEAR(ta[0], 98.19f, 0.01f);
  EXPECT_FLOAT_EQ(ta[1], 0.0f);  // a cell without water

  // This column has no inorganic carbon, so the routine stops instead of filling ta.
  Column none(Options{.layers = 1});
  const auto out = testsupport::Capture([&] { carbon::RETURNTOTALALKALINITY(none.m, none.DZ, none.T, ta); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, "Stop - Program terminated.");
  EXPECT_EQ(testsupport::Lines(out.out)[0], " TA can not be output if the inorganic carbon model is");
}

// A symbol matches blank-padded, exactly and case-sensitively; one symbol of
// a pair or group creates all its accumulators.
TEST(DerivedRates, SetUpFromTheRequestedSymbols) {
  struct Case {
    std::vector<std::string> codes;
    bool on;
  };
  // Lower case and a leading blank both prevent a match. DENIT alone, in second place, still has
  // to size NITRF as well, and a symbol without padding matches too.
  const Case cases[] = {
      {Codes({"TN", "TP"}), false},
      {Codes({"nitrf"}), false},
      {Codes({" NITRF"}), false},
      {Codes({"TP", "DENIT"}), true},
      {{"NITRF"}, true},  // shorter than 32 characters
  };
  for (const auto& c : cases) {
    // A new column for each case keeps accumulators sized by an earlier case from showing up in a
    // later one.
    Column col(Options{.layers = 3, .bacteria = true});
    nut::setupNutsDerivedVars(col.m, c.codes);
    carbon::setupCarbonDerivedVars(col.m, c.codes);
    const auto& d = col.m.nutrients.derived;
    EXPECT_EQ(d.nutDerivedOn, c.on) << c.codes[0];
    EXPECT_EQ(d.NITRF.size(), c.on ? 3u : 0u);
    EXPECT_EQ(d.DENIT.size(), c.on ? 3u : 0u);
    EXPECT_FALSE(d.bacDerivedOn);
  }
  // Uptake and excretion are separate groups: BACCUP sizes BACNUP to the three cells but leaves
  // the excretion flag off.
  Column col(Options{.layers = 3, .bacteria = true});
  carbon::setupCarbonDerivedVars(col.m, Codes({"BACCUP"}));
  EXPECT_TRUE(col.m.nutrients.derived.bacUptakeDerivedOn);
  EXPECT_EQ(col.m.nutrients.derived.BACNUP.size(), 3u);
  EXPECT_FALSE(col.m.nutrients.derived.bacDerivedOn);
}

// Each evaluation hands over what accumulated since the last one in the
// cells with water and starts again at 0 everywhere.
TEST(DerivedRates, CollectingRestartsTheAccumulator) {
  Column col(Options{.layers = 2});
  nut::setupNutsDerivedVars(col.m, Codes({"DENIT"}));
  col.m.nutrients.derived.DENIT = {0.5f, 0.7f};
  col.DZ = {1.0f, 0.0f};
  std::vector<float> out(2);
  nut::RETURNDENITRIFICATION(col.m, col.DZ, out);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);
  nut::RETURNDENITRIFICATION(col.m, col.DZ, out);
  EXPECT_FLOAT_EQ(out[0], 0.0f);

  // With the nutrients switched off, the 0.5 gathered in the cell with water is not handed over.
  col.m.nutrients.derived.NITRF = {0.5f, 0.7f};
  col.m.sw.simNutrients = false;
  nut::RETURNNITRIFICATION(col.m, col.DZ, out);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(DerivedRates, BacterialOutputsNeedBacteria) {
  struct Case {
    std::vector<std::string> codes;
    const char* first;
  };
  // The second case asks for both groups and gets only the excretion message: that check comes
  // first and the stop ends the set-up there.
  const Case cases[] = {
      {Codes({"BACCUP"}), "ERROR: BACNUP, BACPUP or BACCUP have"},
      {Codes({"BACCUP", "BACNEX"}), "ERROR: BACNEX, BACPEX or BACCEX have"},
  };
  for (const auto& c : cases) {
    Column col(Options{.layers = 1});
    const auto out = testsupport::Capture([&] { carbon::setupCarbonDerivedVars(col.m, c.codes); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.stopMessage, "Stop - Program terminated.");
    // One blank, then each text line padded to 39 characters.
    auto padded = [](std::string t) { return " " + t + std::string(39 - t.size(), ' '); };
    // The whole output is compared, so an extra or lacking line fails. A text given to padded must
    // not exceed 39 characters, because the subtraction is unsigned and would wrap.
    const std::vector<std::string> want = {" ",
                                           " " + std::string(39, '*'),
                                           padded(c.first),
                                           padded("       been selected, but Bacteria are"),
                                           padded("       not being simulated."),
                                           " "};
    EXPECT_EQ(testsupport::Lines(out.out), want);
  }
}

// The nitrogen and phosphorus totals count every pool once: organic pools,
// particles, phytoplankton (internal store or fixed content), zooplankton
// and bacteria.
TEST(Totals, NitrogenAndPhosphorus) {
  Column col(Options{.layers = 2, .refractory = true, .bacteria = true, .solids = true, .phyto = 2});
  auto& k = col.m.cols;
  auto& m = col.m;
  // Group 1 keeps an internal nitrogen store; group 2 has fixed contents.
  k.colIN = {k.na3d + 1};
  // The new column takes the next index, so the count and the storage must grow before anything is
  // filled.
  k.na3d += 1;
  m.WQ3D.a3d.Allocate(2, k.na3d);
  m.phyto.IN.idx[0] = 1;
  // The 9.0 for nitrogen in group 1 is a decoy: its store of 0.3 must be counted instead, where
  // the fixed content would add 100 x 9 / 1000 = 0.9. For phosphorus group 1 has no store, so
  // there its 9.0 does count.
  m.params.phyto.INcon = {9.0f, 0.2f};
  m.params.phyto.IPcon = {9.0f, 0.05f};
  m.phyto.phytoUnitFactor = 1000.0f;
  for (const int c : {k.colNH4, k.colNO3, k.colDON[0], k.colDON[1], k.colPON[0], k.colPON[1], k.colPIN, k.colPO4,
                      k.colDOP[0], k.colDOP[1], k.colPOP[0], k.colPOP[1], k.colPIP}) {
    col.Fill(c, 1.0f);
  }
  col.Fill(k.colIN[0], 0.3f);
  col.Fill(k.colPhyto[0], 100.0f);
  col.Fill(k.colPhyto[1], 100.0f);
  // Carbon is divided by 7.714 for nitrogen and by 17.41 for phosphorus, so this biomass gives
  // 17.41 and 7.714; swapped ratios would show.
  col.Fill(k.colBAC, 7.714f * 17.41f);
  col.DZ = {1.0f, 0.0f};
  std::vector<float> tn(2), tkn(2), tp(2);
  nut::RETURNTOTALNITROGEN(m, col.DZ, tn);
  nut::RETURNTOTALKNITROGEN(m, col.DZ, tkn);
  nut::RETURNTOTALPHOSPHORUS(m, col.DZ, tp);
  // Seven nitrogen pools of 1, the store 0.3, group 2's 0.02 and the bacteria's 17.41 make 24.73.
  EXPECT_NEAR(tn[0], 7.0f + 0.3f + 100.0f * 0.2f / 1000.0f + 17.41f, 1e-4);
  // The Kjeldahl total leaves out nitrate, here 1.
  EXPECT_NEAR(tkn[0], tn[0] - 1.0f, 1e-4);
  EXPECT_NEAR(tp[0], 6.0f + 100.0f * 9.0f / 1000.0f + 100.0f * 0.05f / 1000.0f + 7.714f, 1e-4);
  EXPECT_FLOAT_EQ(tn[1], 0.0f);
  EXPECT_FLOAT_EQ(tp[1], 0.0f);
}

TEST(Totals, StopsOfThePhosphorusAndOxygenDemand) {
  Column col(Options{.layers = 2});
  auto& k = col.m.cols;
  col.state(1, k.colPO4) = -1.0f;
  std::vector<float> v(2);
  auto out = testsupport::Capture([&] { nut::RETURNTOTALPHOSPHORUS(col.m, col.DZ, v); });
  EXPECT_TRUE(out.stopped);
  const auto lines = testsupport::Lines(out.out);
  // Ends the test here if the report is too short, before lines[4] is read.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], " ERROR: TP has fallen below zero");
  EXPECT_EQ(lines[1].substr(0, 4), " PO4");
  EXPECT_EQ(lines[4], " PIP");  // no particles simulated

  out = testsupport::Capture([&] { carbon::RETURNCHEMICALOXYGENDEMAND(col.m, col.DZ, v); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(testsupport::Lines(out.out)[0], " COD can not be output if refractory nutrients are not ");

  // With refractory pools COD is BOD plus the refractory carbon's demand.
  Column ref(Options{.layers = 1, .refractory = true});
  auto& c = ref.m.cols;
  ref.m.params.oxygen.YOC = 2.0f;
  ref.state(0, c.colDOC[0]) = 1.0f;
  ref.state(0, c.colPOC[0]) = 2.0f;
  ref.state(0, c.colDOC[1]) = 3.0f;
  ref.state(0, c.colPOC[1]) = 4.0f;
  std::vector<float> bod(1), cod(1), toc(1), tpoc(1);
  carbon::RETURNBIOCHEMICALOXYGENDEMAND(ref.m, ref.DZ, bod);
  carbon::RETURNCHEMICALOXYGENDEMAND(ref.m, ref.DZ, cod);
  carbon::RETURNTOTALORGANICCARBON(ref.m, ref.DZ, toc);
  carbon::RETURNTOTALPARTORGCARBON(ref.m, ref.DZ, tpoc);
  // BOD is 2 x (1 + 2) = 6 from the labile pools; COD adds 2 x (3 + 4) = 14. The carbon sums carry
  // no oxygen yield: 1 + 2 + 3 + 4 = 10 in all, and 2 + 4 = 6 in particles.
  EXPECT_FLOAT_EQ(bod[0], 6.0f);
  EXPECT_FLOAT_EQ(cod[0], 20.0f);
  EXPECT_FLOAT_EQ(toc[0], 10.0f);
  EXPECT_FLOAT_EQ(tpoc[0], 6.0f);
}

}  // namespace
