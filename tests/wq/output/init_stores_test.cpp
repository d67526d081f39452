// The algae's internal stores after the reading: ratios into amounts, the
// bounds with their warnings in peluna_confg.out, the density store on one
// scale, and the internal-carbon range.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "init_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/output/peluna_fileio_init.hpp"

namespace {

using testsupport::Lines;
using Strings = std::vector<std::string>;

void ExpectNear(const std::vector<float>& got, const std::vector<float>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_FLOAT_EQ(got[k], expected[k]) << k;
}

// One phytoplankton group (group 2, biomass in chlorophyll-a units) with
// every store, and one macroalgae group (group 1); four cells.
class Stores : public ::testing::Test {
 protected:
  void SetUp() override {
    inittest::Configure(model_, {"CHLOR", "IN", "IP", "IC", "DN", "CN", "CX", "EXTC"}, {"MACA1", "INMC", "IPMC"},
                        t_.grid);
    auto& cols = model_.cols;
    cols.colPhyto = {1};
    cols.colIN = {2};
    cols.colIP = {3};
    cols.colIC = {4};
    cols.colDN = {5};
    cols.colCN = {6};
    cols.colCX = {7};
    cols.colMacro = {9};
    cols.colINMac = {10};
    cols.colIPMac = {11};
    model_.config.aphy = {2};
    model_.config.amac = {1};
    auto& phyto = model_.phyto;
    phyto.phytoUnitFactor = 1000.0f;
    for (auto* s : {&phyto.IN, &phyto.IP, &phyto.IC, &phyto.DN}) {
      s->idx[1] = 1;
      s->count = 1;
    }
    auto& p = model_.params;
    p.nutrient.INmin[1] = 0.03f;
    p.nutrient.INmax[1] = 0.1f;
    p.nutrient.IPmin[1] = 0.002f;
    p.nutrient.IPmax[1] = 0.02f;
    p.biocon.ICmin[1] = 20.0f;
    p.biocon.ICmax[1] = 60.0f;
    p.biocon.UCmax[1] = 2.0f;
    p.phyto.min_pd[1] = 1.0f;
    p.phyto.max_pd[1] = 2.0f;
    p.nutrient.INmin[8] = 0.01f;  // macroalgae group 1
    p.nutrient.INmax[8] = 0.05f;
    p.nutrient.IPmax[8] = 1.0f;
  }

  void Column(int col, std::vector<float> v) {
    for (int c = 0; c < 4; ++c) model_.WQ3D.a3d(c, col) = v[static_cast<std::size_t>(c)];
  }
  std::vector<float> Column(int col) {
    std::vector<float> v;
    for (int c = 0; c < 4; ++c) v.push_back(model_.WQ3D.a3d(c, col));
    return v;
  }

  // Adjusts with the configuration report open; its lines.
  Strings Adjust(int currentStep) {
    model_.debug.currentStep = currentStep;
    model_.reports.confg = std::make_unique<std::ofstream>(dir_.file("confg"));
    peluna_fileio::AdjustInternalStores(model_);
    model_.reports.confg.reset();
    return Lines(testsupport::ReadFile(dir_.file("confg")));
  }

  inittest::TestGrid t_ = inittest::LakeGrid({{1.0f}, {1.0f}, {1.0f}, {1.0f}}, 1);
  testsupport::TempDir dir_;
  peluna::Model model_;
};

TEST_F(Stores, RatiosBecomeAmountsWithinTheGroupsBounds) {
  Column(1, {10.0f, 10.0f, 10.0f, 0.0f});  // biomass, ug Chla/L
  // -0.05 is a ratio: 0.05 x 10 / 1000; 0 is left alone; 0.002 is a ratio of
  // 0.2, above 0.1; where there is no biomass the store keeps its value.
  Column(2, {-0.05f, 0.0f, 0.002f, 5.0f});
  Column(3, {0.0001f, 0.0001f, 0.0001f, 0.0f});  // ratio 0.01, within
  Column(4, {0.4f, 0.1f, 0.4f, 0.0f});            // carbon ratios 40 and 10 (below 20)
  Column(5, {-1.5f, 0.5f, 3.0f, 1.5f});            // densities
  const Strings report = Adjust(1);

  ExpectNear(Column(2), {0.0005f, 0.0f, 0.001f, 5.0f});
  EXPECT_EQ(Column(3), (std::vector<float>{0.0001f, 0.0001f, 0.0001f, 0.0f}));
  ExpectNear(Column(4), {0.4f, 0.2f, 0.4f, 0.0f});
  // Density x biomass, both bounds on that scale: 1.5 x 10, 1.0 x 10, 2.0 x 10.
  EXPECT_EQ(Column(5), (std::vector<float>{15.0f, 10.0f, 20.0f, 0.0f}));
  // The carbon range starts at the carbon store.
  EXPECT_EQ(Column(6), Column(4));
  ExpectNear(Column(7), {0.41f, 0.21f, 0.41f, 0.0f});

  EXPECT_EQ(report, (Strings{
                        "WARNING : Initial internal nitrogen for phytoplankton group  2",
                        " in the water coulmn is above the maximum ratio of  0.10 (mg N/mg Chla).",
                        "  Resetting relevant locations to the maximum.",
                        "WARNING : Initial internal carbon for phytoplankton group  2",
                        " in the water column is below the minimum ratio of 20.00 (mg C/mg Chla).",
                        "  Resetting relevant locations to the minimum.",
                        "WARNING : Initial density for phytoplankton group  2",
                        " in the water column  is below the minimum of  1.00 ().",
                        "  Resetting relevant locations to the minimum.",
                        "WARNING : Initial density for phytoplankton group  2",
                        " in the water column is above the maximum of  2.00 ().",
                        "  Resetting relevant locations to the maximum.",
                    }));
}

// The sediment points and the macroalgae, which live there only.
TEST_F(Stores, SedimentStoresAndMacroalgaeAreAdjustedAlike) {
  auto& sed = model_.WQ3D.sed;
  sed(0, 1) = 10.0f;     // phytoplankton biomass in the sediment
  sed(0, 2) = -0.05f;    // a ratio
  sed(0, 9) = 100.0f;    // macroalgae biomass, mg C
  sed(0, 10) = -0.02f;   // a ratio: 2
  sed(1, 9) = 100.0f;
  sed(1, 10) = 10.0f;    // ratio 0.1, above 0.05
  const Strings report = Adjust(1);
  EXPECT_FLOAT_EQ(sed(0, 2), 0.0005f);
  EXPECT_EQ(sed(0, 10), 2.0f);
  EXPECT_EQ(sed(1, 10), 5.0f);
  EXPECT_EQ(report, (Strings{"WARNING : Initial internal nitrogen for macroalgae group  1",
                             "  is above the maximum ratio of  0.05 (mg N/mg C).",
                             "  Resetting relevant locations to the maximum."}));
}

// Between the entry operations (the second reading) the same adjustments,
// without warnings.
TEST_F(Stores, TheSecondReadingAdjustsSilently) {
  Column(1, {10.0f, 10.0f, 10.0f, 0.0f});
  Column(2, {-0.05f, 0.0f, 0.002f, 5.0f});
  EXPECT_TRUE(Adjust(0).empty());
  ExpectNear(Column(2), {0.0005f, 0.0f, 0.001f, 5.0f});
}

}  // namespace
