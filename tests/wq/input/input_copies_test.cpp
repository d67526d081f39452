// The parameter store's slot layouts and what the group copies share: a
// kind's place in a composite array, a row of a table, the bacteria slot of
// the temperature arrays, the spawning fractions and the chemical component
// names.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/input/peluna_input_constants.hpp"

namespace {

using testsupport::Capture;
namespace copy = peluna_input::copy;
namespace pp = peluna_params;

TEST(ParameterStore, TablesKeepTheFilesOrderWithThePreyIndexFastest) {
  // The file's values 1..35 of the zooplankton's phytoplankton preferences.
  std::array<float, 35> stored{};
  std::iota(stored.begin(), stored.end(), 1.0f);
  pp::ZoopParams zoop;
  copy::Place(stored, zoop.PzPHY.values);
  EXPECT_EQ(zoop.PzPHY(2, 1), 10.0f);  // phytoplankton group 3, zooplankton group 2
  EXPECT_EQ(zoop.PzPHY(6, 4), 35.0f);

  // Rows of a table: class 1 and class 2 of the detritus preferences.
  std::array<float, 10> PzBOD{};
  PzBOD[0 + 2 * 3] = 0.3f;  // class 1 of group 4
  PzBOD[1 + 2 * 3] = 0.6f;  // class 2 of group 4
  copy::TakeRow(PzBOD, 2, 0, zoop.PzBOD);
  copy::TakeRow(PzBOD, 2, 1, zoop.PzBOD2);
  EXPECT_EQ(zoop.PzBOD[3], 0.3f);
  EXPECT_EQ(zoop.PzBOD2[3], 0.6f);
}

TEST(ParameterStore, UptakeSlotsOfPhytoplanktonAndMacroalgae) {
  pp::BioConParams biocon;
  const std::array<float, 7> phyto{1, 2, 3, 4, 5, 6, 7};
  const std::array<float, 4> macroalgae{9, 10, 11, 12};
  copy::Place(phyto, biocon.UNmax, pp::kNutSlotPhyto);
  copy::Place(macroalgae, biocon.UNmax, pp::kNutSlotMacroalgae);
  EXPECT_EQ(biocon.UNmax, (pp::NutrientSlotArray{1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12}));  // no jellyfish value
}

TEST(ParameterStore, TheBacteriaSlotOfTheTemperatureArraysComesFromTheBacteria) {
  std::array<float, 22> composite{};
  std::iota(composite.begin(), composite.end(), 1.0f);
  pp::TemperatureParams temperature;
  copy::CompositeTemperature(composite, 1.07f, temperature.vT);
  EXPECT_EQ(temperature.vT[pp::kTempSlotSeagrass], 21.0f);
  EXPECT_EQ(temperature.vT[pp::kTempSlotBacteria], 1.07f);
}

TEST(ParameterStore, SpawningFractionsFollowTheNumberOfSpawningDays) {
  struct Case {
    float Nspawn;
    int negg;
    int copied;
    bool note;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {3.7f, 3, 3, false}, {3.7f, 4, 3, true}, {0.5f, 0, 0, false}, {-2.0f, 1, 0, true},
      {9.0f, 9, 9, false}, {12.0f, 9, 9, true}, {1.0e30f, 3, 0, true}, {nan, 3, 0, true},
  };
  std::array<float, 9> stored{};
  std::iota(stored.begin(), stored.end(), 0.1f);
  for (const Case& c : cases) {
    std::array<float, 9> fSpawn;
    fSpawn.fill(-1.0f);
    const auto out = Capture([&] { copy::SpawningFractions(c.Nspawn, c.negg, stored, fSpawn); });
    EXPECT_EQ(out.out, c.note ? "        NOTE: Nspawn /= negg\n" : "") << c.Nspawn;
    for (int k = 0; k < 9; ++k) EXPECT_EQ(fSpawn[k], k < c.copied ? stored[k] : 0.0f) << c.Nspawn << ' ' << k;
  }
  EXPECT_EQ(copy::SpawningDays(-2.9f), -2);
  EXPECT_EQ(copy::SpawningDays(3.0e9f), INT_MIN);
}

TEST(ParameterStore, ChemicalComponentNames) {
  pp::OrgCompParams orgComp;
  const std::vector<std::string> names{"Fe          ", "  Mn        ", "Arsenic     ", "Zn", "Al", "Cu"};
  auto out = Capture([&] { EXPECT_TRUE(copy::OrgCompNames(2, names, orgComp)); });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(orgComp.noch, 2);
  EXPECT_EQ(orgComp.listOfOrgComps, (std::vector<std::string>{"Fe" + std::string(62, ' '), "  Mn" + std::string(60, ' ')}));

  EXPECT_TRUE(copy::OrgCompNames(0, names, orgComp));
  EXPECT_TRUE(orgComp.listOfOrgComps.empty());

  // A name the identifiers cannot hold, and more components than the group
  // holds, are refused and change nothing.
  pp::OrgCompParams kept;
  out = Capture([&] { EXPECT_FALSE(copy::OrgCompNames(3, names, kept)); });
  EXPECT_EQ(out.out, "  WQCONST_SIMFILE_ORGCHM:  component name 'Arsenic' is longer than 5 characters\n");
  out = Capture([&] { EXPECT_FALSE(copy::OrgCompNames(6, names, kept)); });
  EXPECT_EQ(out.out, "  WQCONST_SIMFILE_ORGCHM:  noch = 6 is more than the 5 components the constants hold\n");
  EXPECT_EQ(kept.noch, 0);
  EXPECT_TRUE(kept.listOfOrgComps.empty());
}

TEST(ParameterStore, SlotIndexesOutsideATableStop) {
  if constexpr (!pp::kCheckSlotIndexes) GTEST_SKIP() << "index checks are compiled into test builds only";
  pp::FishParams fish;
  const auto out = Capture([&] { fish.PfPHY(7, 0) = 1.0f; });
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, "SlotMatrix:  element (7, 0) outside 7 x 3");
}

}  // namespace
