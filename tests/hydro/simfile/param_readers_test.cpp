// The thirteen model-parameter readers: the good path in table order, then
// the bounds of each range and its message.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "simtest.hpp"

namespace {

using simtest::NcReport;
using simtest::SimFileTest;
using simtest::Strings;
using simtest::WithoutErrorTexts;
using testsupport::Capture;
using namespace trsimio;

using RealReader = bool (*)(SimFile&, float&);

// Pairs an attribute name with its reader, so that one loop can run them all. OutputTime_OK takes
// an int and does not fit the RealReader signature, which is why it is tested by itself.
struct RealRow {
  const char* att;
  RealReader read;
};

// In table order, OutputTime (an int) left out.
const RealRow kRealRows[] = {
    {"tovralAeroMmtTranspCoeff", AeroMmtTransptCoeff_OK},
    {"tovralMeanAlbedoOfWater", MeanAlbedoOfWater_OK},
    {"tovralEmissivityOfWater", EmissivityOfWater_OK},
    {"tovralCriticalWindSpeed", CriticalWindSpeed_OK},
    {"tovralBubPlumeEntrainCoeff", BubPlumeEntrainCoeff_OK},
    {"tovralBuoyantPlumeEntrainCoeff", BuoyantPlumeEntrainCoeff_OK},
    {"tovralShearProdEffic", ShearProdEffic_OK},
    {"tovralPotEnMixingEffic", PotEnMixingEffic_OK},
    {"tovralWindStirringEffic", WindStirringEffic_OK},
    {"tovralEffectiveSurfAreaCoeff", EffectiveSurfAreaCoeff_OK},
    {"tovralBBLDissipationCoeff", BBLDissipationCoeff_OK},
    {"tovralVerticalMixCoeff", VerticalMixCoeff_OK},
};

class TrsimioParamReaders : public SimFileTest {};

// The same Spec builds the file and supplies the expected values. Row k of kRealRows is compared
// with spec.params[k], so the two orders must agree: a reader added in the wrong place would be
// checked against another parameter's value.
TEST_F(TrsimioParamReaders, ReadEveryParameter) {
  simfixture::Spec spec = simfixture::ReaderSpec();
  MakeAndOpen(spec);
  for (std::size_t k = 0; k < std::size(kRealRows); ++k) {
    float value = -1.0F;
    EXPECT_TRUE(kRealRows[k].read(sim, value)) << kRealRows[k].att;
    // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(spec.params[k].has_value()) << kRealRows[k].att;
    EXPECT_FLOAT_EQ(value, *spec.params[k]) << kRealRows[k].att;
  }
  int outputTime = 0;
  EXPECT_TRUE(OutputTime_OK(sim, outputTime));
  EXPECT_EQ(outputTime, 43200);
}

TEST_F(TrsimioParamReaders, RangesAndMessages) {
  // One attribute value, the expected return and the expected output line by line. Empty lines
  // mean that nothing is printed, which holds for some refusals too: the momentum coefficient at
  // 2.0 and the BBL coefficient at -1.0 are refused silently.
  struct Case {
    const char* att;
    RealReader read;
    float value;
    bool ok;
    Strings lines;
  };
  // The rows sit on or near the limits. Albedo 1.0 is accepted, while 1.0000001F, the next float
  // above 1, is refused; with six decimals its message shows it as 1.000000E+00. The surface area
  // coefficient must be above 0, so 0 is refused and 1.0e-6 accepted, but a critical wind speed of
  // 0 is allowed. The wording and number format of the messages differ from reader to reader, so
  // each is spelled out.
  const std::vector<Case> cases{
      {"tovralAeroMmtTranspCoeff", AeroMmtTransptCoeff_OK, 2.0F, false, {}},
      {"tovralMeanAlbedoOfWater", MeanAlbedoOfWater_OK, 1.0F, true, {}},
      {"tovralMeanAlbedoOfWater",
       MeanAlbedoOfWater_OK,
       1.0000001F,
       false,
       {" MeanAlbedoOfWater_OK:  out of range [0,1]:  meanAlbedoOfWater = " + ffmt::ES(1.0000001F, 14, 6)}},
      {"tovralEmissivityOfWater",
       EmissivityOfWater_OK,
       -0.5F,
       false,
       {" emissivityOfWater : " + ffmt::ListReal(-0.5F)}},
      {"tovralCriticalWindSpeed", CriticalWindSpeed_OK, 0.0F, true, {}},
      {"tovralCriticalWindSpeed",
       CriticalWindSpeed_OK,
       -1.0F,
       false,
       {" criticalWindSpeed : " + ffmt::ListReal(-1.0F)}},
      {"tovralBubPlumeEntrainCoeff",
       BubPlumeEntrainCoeff_OK,
       -0.1F,
       false,
       {" BubPlumeEntrainCoeff_OK:  bubPlumeEntrainCoeff = " + ffmt::ES(-0.1F, 14, 6),
        "    bubPlumeEntrainCoeff must be non-negative."}},
      {"tovralBuoyantPlumeEntrainCoeff",
       BuoyantPlumeEntrainCoeff_OK,
       -0.1F,
       false,
       {" BuoyantPlumeEntrainCoeff_OK:  buoyantPlumeEntrainCoeff = " + ffmt::ES(-0.1F, 14, 6),
        "    buoyantPlumeEntrainCoeff must be non-negative."}},
      {"tovralShearProdEffic", ShearProdEffic_OK, 1.5F, false, {" shearProdEffic : " + ffmt::ListReal(1.5F)}},
      {"tovralPotEnMixingEffic", PotEnMixingEffic_OK, 1.0F, true, {}},
      {"tovralWindStirringEffic", WindStirringEffic_OK, 1.1F, false, {" windStirringEffic : " + ffmt::ListReal(1.1F)}},
      {"tovralEffectiveSurfAreaCoeff",
       EffectiveSurfAreaCoeff_OK,
       0.0F,
       false,
       {" effectiveSurfAreaCoeff : " + ffmt::ListReal(0.0F)}},
      {"tovralEffectiveSurfAreaCoeff", EffectiveSurfAreaCoeff_OK, 1.0e-6F, true, {}},
      {"tovralBBLDissipationCoeff", BBLDissipationCoeff_OK, -1.0F, false, {}},
      {"tovralVerticalMixCoeff", VerticalMixCoeff_OK, -1.0F, false, {" verticalMixCoeff : " + ffmt::ListReal(-1.0F)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.att) + " = " + std::to_string(c.value));
    // Drops the previous case's open file before Make builds the next one.
    sim = SimFile{};
    Make();
    // Overwrites this one attribute and leaves the rest of the fixture file as built.
    simfixture::PutGlobalFloat(path, c.att, c.value);
    Open();
    float value = 0.0F;
    const auto outcome = Capture([&] { EXPECT_EQ(c.read(sim, value), c.ok); });
    // The value is delivered whether or not it is accepted, so refused values are compared as
    // well.
    EXPECT_FLOAT_EQ(value, c.value);
    EXPECT_EQ(testsupport::Lines(outcome.out), c.lines);
  }
}

// Two kinds of failure: an output time that is refused without a message, and a missing attribute
// that is reported with its netCDF status.
TEST_F(TrsimioParamReaders, OutputTimeAndMissingAttributes) {
  Make();
  // 86400 is refused, while the fixture's 43200 was accepted above.
  simfixture::PutGlobalInt(path, "OutputTime", 86400);
  simfixture::DeleteGlobal(path, "tovralVerticalMixCoeff");
  Open();
  int outputTime = 0;
  auto outcome = Capture([&] { EXPECT_FALSE(OutputTime_OK(sim, outputTime)); });
  EXPECT_EQ(outcome.out, "");
  float value = 0;
  outcome = Capture([&] { EXPECT_FALSE(VerticalMixCoeff_OK(sim, value)); });
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_ENOTATT, "NF_GET_ATT_REAL", "global: tovralVerticalMixCoeff"));

  // A second file, because the first was already open with its own OutputTime. Zero is accepted,
  // so the reader does not demand a positive time.
  sim = SimFile{};
  Make();
  simfixture::PutGlobalInt(path, "OutputTime", 0);
  Open();
  EXPECT_TRUE(OutputTime_OK(sim, outputTime));
  EXPECT_EQ(outputTime, 0);
}

}  // namespace
