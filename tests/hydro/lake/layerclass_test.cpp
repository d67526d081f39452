// Layer attributes by number, scratch layers and the layer report.
#include <gtest/gtest.h>

#include <vector>

#include "hydro/lake/layerclass.hpp"
#include "lakefixtures.hpp"
#include "support/testsupport.hpp"

using namespace layerclass;
using lakefixtures::RunLogCapture;
using lakefixtures::Scratch;
using testsupport::Capture;
using testsupport::Lines;

namespace {

// Water quality with 20 state columns, 3 totals, extinction in column 20.
const WQShape kWQ{true, 20, 3, 20};

}  // namespace

// Each number is written into the attribute it names, so two numbers sharing an element, or one
// reaching the wrong element, would read back a wrong value. Attribute n lives at PhysAttrib[n -
// 501], so 510 is element 9.
TEST(LayerAttributes, EveryNumberReachesItsOwnElement) {
  Layer layer = Scratch({});
  for (int n = 501; n <= 513; ++n) Set(layer, n, static_cast<float>(n));
  Set(layer, 499, 0.25f);
  for (int n = 501; n <= 513; ++n) {
    EXPECT_EQ(Value(layer, n), static_cast<float>(n));
    EXPECT_EQ(layer.PhysAttrib[n - 501], static_cast<float>(n));
  }
  EXPECT_EQ(Value(layer, 499), 0.25f);
  EXPECT_EQ(LAYERHEIGHT(layer), 501.0f);
  EXPECT_EQ(LAYERVOLUME(layer), 510.0f);
  EXPECT_EQ(LAYERPRESSURE(layer), 513.0f);
  // LAYERPRESSURE gives the stored gauge pressure; the absolute one adds 101325 Pa to it.
  EXPECT_EQ(LAYERABSPRESSURE(layer), 513.0f + 101325.0f);
  // The changes build on the values stored above: 502 + 1.5 = 503.5, 510 * 2 = 1020 and 0.25 * 4 =
  // 1. These are exact in a float, so plain equality holds.
  AddValue(layer, 502, 1.5f);
  MultiplyValue(layer, 510, 2.0f);
  MultiplyValue(layer, 499, 4.0f);
  EXPECT_EQ(LAYERTEMPTURE(layer), 503.5f);
  EXPECT_EQ(LAYERVOLUME(layer), 1020.0f);
  EXPECT_EQ(LAYERSW_ABSRPCOEFF(layer), 1.0f);
}

// The scratch layer here has no water-quality columns, so low numbers such as 1 are as invalid as
// the gaps at 498 and 500. Value, Set and MultiplyValue stop the run on them, while AddValue logs
// one line and returns.
TEST(LayerAttributes, UnknownNumbersStopOrAreReported) {
  RunLogCapture log;
  Layer layer = Scratch({{502, 7.0f}});
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* logLine;
    const char* stopText;  // nullptr: the run goes on
  };
  const std::vector<Case> cases = {
      {"Value 500", [&] { Value(layer, 500); }, " ***! Value:  attribNum = 500   Invalid attribute.",
       "Value:  invalid attribute number."},
      {"Value 498", [&] { Value(layer, 498); }, " ***! Value:  attribNum = 498   Invalid attribute.",
       "Value:  invalid attribute number."},
      {"Value 1 without water quality", [&] { Value(layer, 1); }, " ***! Value:  attribNum = 1   Invalid attribute.",
       "Value:  invalid attribute number."},
      {"Set 498", [&] { Set(layer, 498, 1.0f); }, " ***! Set:  attribute = 498   Invalid attribute number",
       "Set:  invalid attribute number detected"},
      {"Set 1 without water quality", [&] { Set(layer, 1, 1.0f); },
       " ***! Set:  attribute = 1   Invalid attribute number", "Set:  invalid attribute number detected"},
      {"Multiply 514", [&] { MultiplyValue(layer, 514, 2.0f); },
       " MultiplyValue:  attribute = 514   Invalid attribute number", "MultiplyValue:  invalid attribute number detected"},
      {"Add 0", [&] { AddValue(layer, 0, 1.0f); }, " ***! AddValue:  attribute number = 0   Invalid attribute number",
       nullptr},
      {"Add 500", [&] { AddValue(layer, 500, 1.0f); },
       " ***! AddValue:  attribute number = 500   Invalid attribute number", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one log, and each must leave exactly one line in it, so the previous case's
    // line has to go first.
    log.clear();
    auto outcome = Capture(c.call);
    EXPECT_EQ(Lines(log.text()), std::vector<std::string>{c.logLine});
    if (c.stopText != nullptr) {
      EXPECT_TRUE(outcome.stopped);
      EXPECT_EQ(outcome.stopMessage, c.stopText);
    } else {
      EXPECT_FALSE(outcome.stopped);
    }
  }
  EXPECT_EQ(LAYERTEMPTURE(layer), 7.0f);  // nothing was changed
}

// With 20 columns and 3 totals, numbers 1 to 20 are the columns and 21 to 23 the totals that
// follow them; 24 is the first number past the end.
TEST(LayerAttributes, WaterQualityColumnsTotalsAndTheVolumeConcentrationGroup) {
  RunLogCapture log;
  Layer layer = Scratch({}, kWQ);
  for (int j = 1; j <= 20; ++j) Set(layer, j, static_cast<float>(j));
  // Set refuses totals, so they are filled directly through the layer's pointer.
  for (int k = 0; k < 3; ++k) layer.TotsAttrib[k] = 100.0f + static_cast<float>(k);
  EXPECT_EQ(Value(layer, 7), 7.0f);
  EXPECT_EQ(Value(layer, 21), 100.0f);
  EXPECT_EQ(Value(layer, 23), 102.0f);
  EXPECT_TRUE(Capture([&] { Value(layer, 24); }).stopped);
  // Totals are written only by the water-quality model.
  EXPECT_TRUE(Capture([&] { Set(layer, 21, 0.0f); }).stopped);

  // The absorption coefficient of a scratch layer is its extinction column.
  EXPECT_EQ(Value(layer, 499), 20.0f);
  // 499 and column 20 name the same float, so a write through either number is seen through the
  // other.
  Set(layer, 499, 0.5f);
  EXPECT_EQ(layer.WQAttrib[19], 0.5f);
  Set(layer, 20, 0.75f);
  EXPECT_EQ(LAYERSW_ABSRPCOEFF(layer), 0.75f);

  // Number 498 stands for a group, and the list passed along says which columns it covers. Column
  // 2 becomes (2 + 10) * 2 = 24 and column 5 becomes 30; the unlisted ones keep their values.
  const std::vector<int> volConc = {2, 5};
  AddValue(layer, 498, 10.0f, volConc);
  MultiplyValue(layer, 498, 2.0f, volConc);
  // The loop ends at 19 because column 20 was overwritten with 0.75 above.
  for (int j = 1; j <= 19; ++j) {
    const float expected = (j == 2 || j == 5) ? (static_cast<float>(j) + 10.0f) * 2.0f : static_cast<float>(j);
    EXPECT_EQ(Value(layer, j), expected) << "column " << j;
  }
  EXPECT_TRUE(Capture([&] { Set(layer, 498, 1.0f); }).stopped);

  EXPECT_TRUE(ISA_WQATTRIBUTE(20, 20));
  EXPECT_FALSE(ISA_WQATTRIBUTE(0, 20));
  EXPECT_TRUE(ISA_TOTALSATTRIBUTE(21, 20, 3));
  EXPECT_FALSE(ISA_TOTALSATTRIBUTE(24, 20, 3));
  EXPECT_TRUE(ISA_PHYSICALATTRIBUTE(513));
  EXPECT_FALSE(ISA_PHYSICALATTRIBUTE(500));
  EXPECT_TRUE(IS_SHORTWAVEABSORPCOEFF(499));
}

TEST(LayerContent, WaterSaltAndHeat) {
  // Temperature 10, salt fraction 0.01, density 1000 and volume 2. One cubic metre holds 1000 * 10
  // * 4185.8 = 4.1858e7 J, counted from 0 deg C. The 2000 kg in the layer split into 20 kg of salt
  // and 1980 kg of water.
  Layer layer = Scratch({{502, 10.0f}, {503, 0.01f}, {507, 1000.0f}, {510, 2.0f}});
  EXPECT_FLOAT_EQ(THERMALENERGYOFVOLUME(layer, 1.0f), 4.1858e7f);
  // Without a volume argument the layer's own volume is used, here twice the cubic metre above.
  EXPECT_FLOAT_EQ(THERMALENERGYOFVOLUME(layer), 2.0f * 4.1858e7f);
  EXPECT_FLOAT_EQ(MASSOFVOLUME(layer, 3.0f), 3000.0f);
  EXPECT_FLOAT_EQ(MASSOFH2O(layer), 1980.0f);
  EXPECT_FLOAT_EQ(MASSOFSALT(layer), 20.0f);
  EXPECT_FLOAT_EQ(MASSOFSALT(layer, 1.0f), 10.0f);
}

TEST(ScratchLayers, CreationCopyAndInitialisation) {
  RunLogCapture log;
  Layer plain;
  CreateLayerObj(plain, {});
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{" CreateLayerObj:-------",
                                                         "    Physical attibutes vector created; size = 13"}));
  EXPECT_EQ(plain.WQAttrib, nullptr);
  for (int n = 501; n <= 513; ++n) EXPECT_EQ(Value(plain, n), 0.0f);

  log.clear();
  Layer wq;
  CreateLayerObj(wq, kWQ);
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{
                                   " CreateLayerObj:-------",
                                   "    Physical attibutes vector created; size = 13",
                                   "          WQ attibutes vector created; size = 20",
                                   "    layerObj%AbsropCoeff mapped to PELUNA EXTC column.",
                                   "   WQ totals attibutes vector created; size = 3",
                               }));
  // The shape gives the extinction column counted from 1, hence element 19 for column 20.
  EXPECT_EQ(wq.AbsorpCoeff, wq.WQAttrib + 19);

  // One call fills the physical attributes, the columns and the totals alike; 505, 20 and 23
  // sample the three groups.
  INITIALISELAYEROBJ(wq, 3.0f);
  EXPECT_EQ(Value(wq, 505), 3.0f);
  EXPECT_EQ(Value(wq, 20), 3.0f);
  EXPECT_EQ(Value(wq, 23), 3.0f);

  Layer copy = Scratch({}, kWQ);
  Set(wq, 502, 12.0f);
  Set(wq, 4, 9.0f);
  // The copy takes values and not pointers. If it took the pointers, the later write of 13 to the
  // source would show up in the copy as well.
  CopyLayerObj(wq, copy);
  EXPECT_EQ(Value(copy, 502), 12.0f);
  EXPECT_EQ(Value(copy, 4), 9.0f);
  EXPECT_EQ(Value(copy, 22), 3.0f);
  EXPECT_EQ(copy.AbsorpCoeff, copy.WQAttrib + 19);  // its views did not move
  Set(wq, 502, 13.0f);
  EXPECT_EQ(Value(copy, 502), 12.0f);
}

// Thirteen values at five to a line make lines of 5, 5 and 3. Each value fills 17 characters, so
// the minus sign of -3 takes one of the five blanks.
TEST(LayerReport, ThirteenValuesFiveToALineThenTheAbsorptionCoefficient) {
  RunLogCapture log;
  Layer layer = Scratch({{501, 12.5f}, {502, -3.0f}, {513, 1.0e5f}});
  Set(layer, 499, 0.3f);
  OUTPUTLAYER(layer, 4);
  const std::string z = "     0.000000E+00";  // five blanks before a positive value
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{
                                   " ---Layer 4:",
                                   " Physical attributes:",
                                   "     1.250000E+01    -3.000000E+00" + z + z + z,
                                   z + z + z + z + z,
                                   z + z + "     1.000000E+05",
                                   "     3.000000E-01",
                                   "",
                               }));
  log.clear();
  // Without a layer number the report has no "---Layer" line. The eight lines are the heading,
  // three lines of physical values, the absorption coefficient, the water-quality heading, its two
  // values and a blank; the one total is not printed.
  Layer wq = Scratch({}, WQShape{true, 2, 1, 2});
  OUTPUTLAYER(wq);
  auto lines = Lines(log.text());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], " Physical attributes:");
  EXPECT_EQ(lines[5], " WQ attributes:");
  EXPECT_EQ(lines[6], z + z);
  EXPECT_EQ(lines[7], "");
}
