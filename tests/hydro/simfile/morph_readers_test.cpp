// The basin readers: streams, elevations, outlets, the stage table, the
// initial profile, the met type, the wind sensor and the devices.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <limits>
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

// A fixture that adds nothing: the tests work on the sim and path of SimFileTest. A test that
// needs an unusual file either passes a changed Spec to MakeAndOpen, or calls Make, edits the file
// at path and then calls Open.
class TrsimioMorphReaders : public SimFileTest {};

// The readers run inside one Capture, so a message from any of them makes the check for empty
// output fail.
TEST_F(TrsimioMorphReaders, ReadTheBasin) {
  MakeAndOpen();
  int streams = 0, outlets = 0, stage = 0, points = 0, metType = 0, devices = 0, diffusers = 0, impellers = 0;
  float zero = 0, crest = 0, sensorHt = 0;
  std::string sensorType;
  std::vector<float> outletElevs(2);
  const auto outcome = Capture([&] {
    EXPECT_TRUE(NumOfStreams_OK(sim, streams));
    EXPECT_TRUE(ZeroHtElevation_OK(sim, 1, zero));
    EXPECT_TRUE(CrestElevation_OK(sim, 1, crest));
    EXPECT_TRUE(NumOfOutlets_OK(sim, 1, outlets));
    EXPECT_TRUE(OutletElevations_OK(sim, 1, outletElevs));
    EXPECT_TRUE(NumOfStgPoints_OK(sim, 1, stage));
    EXPECT_TRUE(NUMOFINITPROFPOINTS_OK(sim, 1, points));
    EXPECT_TRUE(MetDataInfoType_OK(sim, metType));
    EXPECT_TRUE(WindSpeedSensorInfo_OK(sim, 1, sensorType, sensorHt));
    EXPECT_TRUE(NumOfDestratDevices_OK(sim, 1, devices));
    EXPECT_TRUE(NumOfDiffusers_OK(sim, 1, diffusers));
    EXPECT_TRUE(NumOfImpellers_OK(sim, 1, impellers));
  });
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(streams, 2);
  EXPECT_FLOAT_EQ(zero, 90.0F);
  EXPECT_FLOAT_EQ(crest, 105.0F);
  EXPECT_EQ(outlets, 2);
  EXPECT_EQ(outletElevs, (std::vector<float>{5.0F, 8.0F}));
  EXPECT_EQ(stage, 4);
  EXPECT_EQ(points, 3);
  EXPECT_EQ(metType, 1);
  // The sensor type comes back blank-filled: 8 characters and 72 blanks make 80, so a comparison
  // with the bare word would not match.
  EXPECT_EQ(sensorType, "FIXED_HT" + std::string(72, ' '));
  EXPECT_FLOAT_EQ(sensorHt, 10.0F);
  // The device count covers both kinds: 1 diffuser and 1 impeller make 2.
  EXPECT_EQ(devices, 2);
  EXPECT_EQ(diffusers, 1);
  EXPECT_EQ(impellers, 1);

  // One element each, to match the counts of one diffuser and one impeller read above. The
  // vector's size matters: an attribute with more values than that is refused, as
  // MissingAndInvalidItems shows.
  std::vector<float> heights(1), lengths(1), diameters(1);
  std::vector<int> ports(1);
  EXPECT_TRUE(DiffuserDevicesParams_OK(sim, 1, heights, ports));
  EXPECT_TRUE(ImpellerDevicesParams_OK(sim, 1, lengths, diameters));
  EXPECT_FLOAT_EQ(heights[0], 1.5F);
  EXPECT_EQ(ports[0], 20);
  EXPECT_FLOAT_EQ(lengths[0], 3.0F);
  EXPECT_FLOAT_EQ(diameters[0], 2.0F);
}

// Each case builds a file whose second stream holds the values under test and reads that stream
// back.
TEST_F(TrsimioMorphReaders, StreamParameters) {
  struct StreamCase {
    float inflowHt, halfAngle, bedSlope, drag;
    bool ok;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A refused row breaks one condition at a time. Both angles must lie strictly between 0 and 90
  // (89.9 passes, 0 and 90 do not) and the drag must be above 0. A negative inflow height is
  // refused at -1, yet -8888 is accepted as the mark of a surface inflow.
  const std::vector<StreamCase> cases{
      {-8888.0F, 30.0F, 1.0F, 0.015F, true},  // surface inflow
      {0.0F, 89.9F, 89.9F, 0.015F, true},    {-1.0F, 30.0F, 1.0F, 0.015F, false}, {2.0F, 90.0F, 1.0F, 0.015F, false},
      {2.0F, 30.0F, 90.0F, 0.015F, false},   {2.0F, 30.0F, 0.0F, 0.015F, false},  {2.0F, 0.0F, 1.0F, 0.015F, false},
      {2.0F, 30.0F, 1.0F, 0.0F, false},      {nan, 30.0F, 1.0F, 0.015F, true},  // refusal conditions let a NaN pass
  };
  for (const StreamCase& c : cases) {
    // The old SimFile is replaced first, so that the previous case's file is closed before the
    // next one is built.
    sim = SimFile{};
    simfixture::Spec spec = simfixture::ReaderSpec();
    // Stream 1 stays valid in each case, so a wrong index would return its values and its name
    // instead of those under test.
    spec.streams = {{1.0F, 30.0F, 1.0F, 0.01F, "Creek"},
                    {c.inflowHt, c.halfAngle, c.bedSlope, c.drag, "A river whose name is longer than twenty characters"}};
    MakeAndOpen(spec);
    float ht = 0, angle = 0, slope = 0, drag = 0;
    std::string name;
    const auto outcome =
        Capture([&] { EXPECT_EQ(TheStreamParams_OK(sim, 1, 2, ht, angle, slope, drag, 20, name), c.ok); });
    // Cut to the 20 characters asked for. The check stands before the branch on c.ok because the
    // name is delivered for refused parameters too.
    EXPECT_EQ(name, "A river whose name i");
    if (c.ok) {
      EXPECT_EQ(outcome.out, "");
      continue;
    }
    // A refusal prints all four values, not just the one out of range; the drag appears under the
    // label V.
    const Strings expected{
        " TheStreamParams_OK post-condition failed. One or more of the following", "    are out of range:",
        "    inflowHt = " + ffmt::ES(c.inflowHt, 14, 6) + "   halfAngle = " + ffmt::ES(c.halfAngle, 14, 6),
        "    bedSlope = " + ffmt::ES(c.bedSlope, 14, 6) + "   V = " + ffmt::ES(c.drag, 14, 6)};
    EXPECT_EQ(testsupport::Lines(outcome.out), expected);
  }
}

TEST_F(TrsimioMorphReaders, StreamNumbersOutsideTheFile) {
  MakeAndOpen();
  float ht = 0, angle = 0, slope = 0, drag = 0;
  std::string name;
  // Stream 0 fails the precondition, which reports both numbers. A stream number that is too high
  // gets a different message, which names the variable and its length.
  auto outcome = Capture([&] { EXPECT_FALSE(TheStreamParams_OK(sim, 1, 0, ht, angle, slope, drag, 20, name)); });
  EXPECT_EQ(outcome.out,
            " TheStreamParams_OK pre condition failed\n"
            " basinNum :            1\n"
            " streamNum :            0\n");
  // Stream 3 of a file with two: refused, nothing read past the values.
  outcome = Capture([&] { EXPECT_FALSE(TheStreamParams_OK(sim, 1, 3, ht, angle, slope, drag, 20, name)); });
  EXPECT_EQ(outcome.out, " TheStreamParams_OK:  stream number 3 is beyond the 2 values of morph_INFL_HT.\n");
  // A name wider than its 64 characters is blank-filled.
  EXPECT_TRUE(TheStreamParams_OK(sim, 1, 1, ht, angle, slope, drag, 70, name));
  // 5 letters and 65 blanks give the 70 characters asked for.
  EXPECT_EQ(name, "Creek" + std::string(65, ' '));
  EXPECT_FLOAT_EQ(ht, -8888.0F);
}

// MorphPtAttribs_OK takes no point number: the place in the table is kept with sim and moves on
// with each call, so the test depends on the order of its calls.
TEST_F(TrsimioMorphReaders, StageTableServedOnceInFileOrder) {
  simfixture::Spec spec = simfixture::ReaderSpec();
  spec.stageAreas = {0.0F, 1.0e5F, -1.0F, std::numeric_limits<float>::quiet_NaN()};
  MakeAndOpen(spec);
  const std::vector<bool> accepted{true, true, false, false};  // area 0 accepted; negative and NaN refused
  for (std::size_t k = 0; k < 4; ++k) {
    float elevation = -1, area = -1;
    // A refused point still uses up its place. The call for k = 2 returns false for the area -1,
    // and the next call must deliver the elevation of k = 3, not repeat the same point.
    EXPECT_EQ(MorphPtAttribs_OK(sim, 1, elevation, area), accepted[k]) << k;
    EXPECT_FLOAT_EQ(elevation, spec.stageElevations[k]);
  }
  // The fifth call on a table of four points.
  float elevation = 0, area = 0;
  const auto outcome = Capture([&] { EXPECT_FALSE(MorphPtAttribs_OK(sim, 1, elevation, area)); });
  EXPECT_EQ(outcome.out, " MorphPtAttribs_OK:  all 4 points of the table have been served already.\n");
}

TEST_F(TrsimioMorphReaders, InitialProfile) {
  simfixture::Spec spec = simfixture::ReaderSpec();
  // Only the second point is refused, for its temperature of -0.1. The first shows that 0 is
  // accepted for all three values.
  spec.profile = {{0.0F, 0.0F, 0.0F}, {5.0F, -0.1F, 0.1F}, {10.0F, 12.0F, 35.0F}};
  MakeAndOpen(spec);
  int count = 0;
  EXPECT_TRUE(NUMOFINITPROFPOINTS_OK(sim, 1, count));
  const std::vector<bool> accepted{true, false, true};
  for (std::size_t k = 0; k < 3; ++k) {
    float h = -1, t = -1, s = -1;
    // As with the stage table, the reader steps through the points by itself, and the values of
    // the refused point are delivered as well.
    EXPECT_EQ(ProfPtAttribsPhyscl_OK(sim, 1, h, t, s), accepted[k]) << k;
    EXPECT_FLOAT_EQ(h, spec.profile[k].height);
    EXPECT_FLOAT_EQ(t, spec.profile[k].temperature);
    EXPECT_FLOAT_EQ(s, spec.profile[k].salinityPsu);  // psu, as stored
  }

  // One point is not a profile; a salinity variable of another length is refused.
  sim = SimFile{};
  spec.profile = {{0.0F, 10.0F, 0.1F}};
  MakeAndOpen(spec);
  EXPECT_FALSE(NUMOFINITPROFPOINTS_OK(sim, 1, count));
  // The count is set even though the reader returns false, so a caller has to look at the result
  // and not at the count.
  EXPECT_EQ(count, 1);
}

// The edits fall between Make and Open, so the readers meet the changed file from the start. They
// touch different items, which lets one file serve all the checks.
TEST_F(TrsimioMorphReaders, MissingAndInvalidItems) {
  Make();
  simfixture::DeleteGlobal(path, "destratNumOfImpellers");
  simfixture::PutGlobalInt(path, "metDataTYPE", 4);
  simfixture::PutGlobalFloat(path, "WindSpeedSensorHt", std::numeric_limits<float>::quiet_NaN());
  simfixture::PutGlobalFloats(path, "destratHeightsOfDiffusers", {1.0F, 2.0F});
  simfixture::RenameVar(path, "initprofSalinity", "salinity");
  Open();

  int count = 7;
  auto outcome = Capture([&] { EXPECT_FALSE(NumOfImpellers_OK(sim, 1, count)); });
  // The preset 7 survives: an attribute that cannot be read leaves the argument as it was.
  EXPECT_EQ(count, 7);
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_ENOTATT, "NF_GET_ATT_INT", "global: destratNumOfImpellers"));

  EXPECT_FALSE(MetDataInfoType_OK(sim, count));
  // Unlike a missing attribute, a value that is present but refused does reach the argument.
  EXPECT_EQ(count, 4);

  std::string type;
  float height = 0;
  // A NaN sensor height is refused, whereas a NaN inflow height passes in StreamParameters.
  EXPECT_FALSE(WindSpeedSensorInfo_OK(sim, 1, type, height));

  // An attribute with more values than the vector: refused, nothing written past it.
  std::vector<float> heights(1);
  std::vector<int> ports(1);
  outcome = Capture([&] { EXPECT_FALSE(DiffuserDevicesParams_OK(sim, 1, heights, ports)); });
  EXPECT_EQ(outcome.out,
            " DiffuserDevicesParams_OK:  global attribute destratHeightsOfDiffusers holds 2 values where 1 are "
            "expected.\n");

  float h = 0, t = 0, s = 0;
  // Height and temperature are still in the file; the renamed salinity variable alone is enough to
  // make the point fail.
  outcome = Capture([&] { EXPECT_FALSE(ProfPtAttribsPhyscl_OK(sim, 1, h, t, s)); });
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_ENOTVAR, "NF_INQ_VARID", "varID: initprofSalinity"));
}

}  // namespace
