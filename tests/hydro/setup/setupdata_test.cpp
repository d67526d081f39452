/*
 * Checks the reading and validation of the set-up records and model parameters. Most tests change
 * one or more fields of a valid Spec, let Load write the file and read it back, and then look at
 * the accessors, the stop message and the log. Load with a second argument of true goes on to the
 * model parameters, which are checked against the set-up read before them. Some accessors advance
 * a counter inside SetupData, so the order and number of their calls matter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "setupfixture.hpp"

using setupfixture::Load;
using testsupport::Lines;
namespace sd = trsetupdata;

namespace {

// Compares whole lines, so leading and trailing blanks in the expected text count.
bool HasLine(const std::string& text, const std::string& line) {
  for (const auto& l : Lines(text)) {
    if (l == line) return true;
  }
  return false;
}

}  // namespace

TEST(SetupData, ReadsAValidFileIntoTheRecords) {
  simfixture::Spec spec;
  // The first name is longer than the 20 characters kept, and the two first fields give one
  // surface inflow and one that is not.
  spec.streams = {{-8888.0f, 60.0f, 1.0f, 0.016f, "A stream whose name is thirty c"}, {0.0f, 45.0f, 2.0f, 0.02f, "Low"}};
  spec.profile = {{2.0f, 8.0f, 35.0f}, {5.0f, 10.0f, 0.5f}, {9.0f, 14.0f, 0.4f}};
  auto run = Load(spec);
  ASSERT_FALSE(run->outcome.stopped) << run->outcome.stopMessage << run->outcome.out << run->logText();
  const auto& s = run->setup;
  EXPECT_TRUE(sd::HaveInitialisedSetup(s));
  EXPECT_EQ(sd::StartDate(s), 2000060);
  EXPECT_EQ(sd::NumOfModelDays(s), 3);
  EXPECT_FALSE(sd::DOOUTPUTATEVERYTIMESTEP(s));
  ASSERT_EQ(sd::WordSymbolsV(s).size(), 2u);
  // Symbols are stored padded to ten characters.
  EXPECT_EQ(sd::WordSymbolsV(s)[0], "TEMPTURE  ");
  // The fixture's latitude is -35 degrees, hence the southern sign.
  EXPECT_EQ(sd::HEMISPHERE(s), -1);
  EXPECT_EQ(sd::NumOfBasins(s), 1);
  EXPECT_FLOAT_EQ(sd::MinLayerThickness(s, 1), 1.0f);
  EXPECT_FLOAT_EQ(sd::MAXLAYERTHICKNESS(s, 1), 3.0f);
  EXPECT_FLOAT_EQ(sd::AbsorpCoeff(s, 1), 0.25f);
  EXPECT_EQ(sd::SimTimeStep(s), 3600);
  // One met input a day gives a step of the full 86400 seconds.
  EXPECT_EQ(sd::MetDataTimeStep(s), 86400);
  EXPECT_TRUE(sd::DoNeutralAtmosCalc(s));
  EXPECT_FALSE(sd::DoDestrat(s, 1));
  EXPECT_EQ(sd::DestratOpPeriod(s), 0);
  float mult = 0, speed = 0;
  int start = 0, stop = 0;
  sd::GETWINDINFO(s, mult, speed, start, stop);
  EXPECT_FLOAT_EQ(mult, 1.0f);
  // Optional wind settings that were not given are handed on as -9999 instead of stopping the run.
  EXPECT_FLOAT_EQ(speed, -9999.0f);
  EXPECT_EQ(start, -9999);
  EXPECT_EQ(stop, -9999);

  // Streams: the name is cut to 20 characters; -8888 marks a surface inflow.
  EXPECT_EQ(sd::NumOfStreams(s, 1), 2);
  float ht, ha, bs, dc;
  std::string name;
  sd::GETSTREAMPARAMS(s, 1, 1, ht, ha, bs, dc, name);
  // The cut falls right after "name ", so the blank at the end is the twentieth character.
  EXPECT_EQ(name, "A stream whose name ");
  EXPECT_TRUE(sd::ISSURFINFLOW(s, 1, 1));
  EXPECT_FALSE(sd::ISSURFINFLOW(s, 1, 2));
  // One stream that is not a surface inflow is enough to make this false.
  EXPECT_FALSE(sd::ALLINFLOWSARESURFINFLOWS(s, 1));
  EXPECT_NE(run->logText().find("   A stream whose name \n"), std::string::npos);

  // Stage table served once, in file order; the call past the end stops.
  ASSERT_EQ(sd::NumOfStgPoints(s, 1), 3);
  EXPECT_FLOAT_EQ(sd::MAXSURFAREA(s, 1), 1.0e6f);
  EXPECT_EQ(sd::MaxDepthOfBasinsV(s), std::vector<float>{20.0f});
  for (int k = 0; k < 3; ++k) {
    float e = 0, a = 0;
    // Takes a non-const SetupData because each call moves a point counter forward; the table
    // cannot be read a second time from the same object.
    sd::GetMorphPtAttribs(run->setup, 1, e, a);
    EXPECT_FLOAT_EQ(e, spec.stageElevations[k]);
  }
  EXPECT_TRUE(run->Step([&] {
    float e, a;
    sd::GetMorphPtAttribs(run->setup, 1, e, a);
  }) == false);
  EXPECT_EQ(run->outcome.stopMessage, "GetMorphPtAttribs:  stgPtCounter has out of bounds error");

  // Profile salinity: printed as read (psu), stored as a mass fraction.
  float h, t, sal;
  sd::GetProfPtAttribsPhyscl(run->setup, 1, h, t, sal);
  // 35 psu divided by 1000. The log line checked next still shows 35, so the conversion must not
  // leak into the printed values.
  EXPECT_FLOAT_EQ(sal, 0.035f);
  EXPECT_NE(run->logText().find("  3.500000E+01"), std::string::npos);

  const auto log = run->logText();
  EXPECT_TRUE(HasLine(log, " ReadConfigInfo: ------------"));
  EXPECT_TRUE(HasLine(log, "    config%StartDate = 2000060"));
  EXPECT_TRUE(HasLine(log, "    lakeInfo%Latitude_deg =  -35.00  [deg]"));
  EXPECT_TRUE(HasLine(log, "    lakeInfo%Latitude_rad =  -0.611  [rad]"));
  EXPECT_TRUE(HasLine(log, "    TEMPTURE      SALINITY  "));
  EXPECT_TRUE(HasLine(log, "    No destratifier in operation on any basins of this water body."));
  EXPECT_TRUE(HasLine(log, "      metDataInfo%LongWaveInfoType = 1"));

  // A second initialisation of the same object is refused, so records already read are not
  // overwritten.
  EXPECT_FALSE(run->Step([&] { sd::InitForSetupData(run->setup, run->sim); }));
  EXPECT_EQ(run->outcome.stopMessage, "InitForSetupData:  set up info already read in");
}

// The display parameter is not settled by Load: it stays at -9999 until DetermineDisplayParam is
// called.
TEST(SetupData, DisplayParameter) {
  auto run = Load(simfixture::Spec{});
  ASSERT_FALSE(run->outcome.stopped);
  EXPECT_EQ(sd::DisplayParam(run->setup), -9999);
  sd::DetermineDisplayParam(run->setup);
  EXPECT_EQ(sd::DisplayParam(run->setup), 514);
  EXPECT_EQ(sd::DisplayParamName(run->setup), "TEMPTURE  ");
  EXPECT_TRUE(HasLine(run->logText(), "         config%DisplayParamName = TEMPTURE  "));
}

// Configuration checks: each case changes the valid fixture and names the
// stop message (empty when the file is accepted) and a log line it expects.
TEST(SetupData, ConfigurationChecks) {
  // Several cases come in pairs that fix a limit. Latitude 66.55 is itself refused while 66.54
  // passes. With a 3600 second step, 24 met inputs a day (86400 / 24 = 3600) are accepted, but 48
  // give 1800, shorter than the step. A step of 7000 fails because 12 * 7000 = 84000 leaves 2400
  // seconds of the day over.
  struct Case {
    const char* what;
    std::function<void(simfixture::Spec&)> change;
    std::string stop;
    std::string logLine;
  };
  const std::vector<Case> cases = {
      {"latitude 66.55", [](auto& s) { s.latitude = 66.55f; }, "ReadConfigInfo:  lake latitude too high",
       "    |<max. allowed latitude>| =   66.55  [deg]"},
      {"latitude -66.55", [](auto& s) { s.latitude = -66.55f; }, "ReadConfigInfo:  lake latitude too high",
       "    lakeInfo%Latitude_deg =  -66.55  [deg]"},
      {"latitude 66.54", [](auto& s) { s.latitude = 66.54f; }, "", ""},
      {"step 7000", [](auto& s) { s.simTimeStep = 7000; },
       "ReadConfigInfo:  Time step must divide exactly into length of a day",
       " ***!  Error:  config%SimTimeStep = 7000   Not a factor of 86400(= 24 hr)"},
      {"24 met inputs a day", [](auto& s) { s.inputsPerDay = 24; }, "", ""},
      {"48 met inputs a day", [](auto& s) { s.inputsPerDay = 48; },
       "ReadConfigInfo:  Time steps for met data and simulation are incompatible",
       "    config%SimTimeStep = 3600   config%MetDataTimeStep = 1800"},
      {"never configured", [](auto& s) { s.numOutputSelections = -9999; },
       "ReadConfigInfo:  Bad read of config%NumOfAttribsToOutput", ""},
      {"no elevation", [](auto& s) { s.elevation.reset(); },
       "ReadConfigInfo:  Bad read of lakeInfo%ElevAboveSeaLevel", ""},
      {"zero minimum thickness", [](auto& s) { s.minLayerThickness = 0.0f; },
       "ReadMorphLimits:  minimum layer thickness must be greater than 0", ""},
      {"destrat lower case",
       [](auto& s) {
         // Switched on so that the operating period is examined; the word must match in case as
         // well.
         s.doDestrat = 1;
         s.destratOpPeriod = "nighttime_op";
       },
       "ReadConfigInfo:  invalid destrat operating period directive read", "       destratOpPeriodStr = nighttime_op"},
      {"destrat leading blank",
       [](auto& s) {
         // Shows that the word is compared with its leading blank, not trimmed first.
         s.doDestrat = 1;
         s.destratOpPeriod = " NIGHTTIME_OP";
       },
       "ReadConfigInfo:  invalid destrat operating period directive read", ""},
      {"profile not ascending", [](auto& s) { s.profile = {{2.0f, 8.0f, 0.5f}, {2.0f, 9.0f, 0.5f}}; },
       "ReadInitProfPhyscl:  initial profile heights must strictly ascend", ""},
      {"profile descending", [](auto& s) { s.profile = {{0.0f, 8.0f, 0.5f}, {3.0f, 9.0f, 0.5f}, {2.0f, 9.0f, 0.5f}}; },
       "ReadInitProfPhyscl:  initial profile heights must strictly ascend",
       "    point 3:  height =   2.000000E+00  [m],  height below it =   3.000000E+00  [m]"},
      {"sensor in the roughness", [](auto& s) { s.sensorHeight = 0.0001f; },
       "ReadMetDataInfoType:  wind speed sensor height must exceed the roughness length", ""},
      {"sensor word lower case", [](auto& s) { s.sensorType = "floating"; },
       "ReadMetDataInfoType:  unknown type of wind speed sensor read", "       windSpeedSensorHtTypeStr = floating"},
  };
  for (const auto& c : cases) {
    // A new Spec for each case, so that one change cannot carry over into the next.
    simfixture::Spec spec;
    c.change(spec);
    auto run = Load(spec);
    EXPECT_EQ(run->outcome.stopped ? run->outcome.stopMessage : "", c.stop) << c.what;
    // Both sides are booleans: a run has either a zero exit status or a stop, never both or
    // neither.
    EXPECT_NE(run->outcome.exitStatus == 0, run->outcome.stopped) << c.what;
    if (!c.logLine.empty()) {
      EXPECT_TRUE(HasLine(run->logText(), c.logLine)) << c.what << "\n" << run->logText();
    }
  }
}

TEST(SetupData, SwitchesAndHemisphere) {
  // The equator is a hemisphere value of its own, 0, and a small negative latitude already counts
  // as southern. The switch in the file asks for the non-neutral calculation, so the accessor
  // returns its opposite.
  struct Case {
    float latitude;
    int hemisphere;
    int nonNeutral;
    bool neutral;
  } cases[] = {{0.0f, 0, 0, true}, {-0.1f, -1, 1, false}, {45.0f, 1, 0, true}};
  for (const auto& c : cases) {
    simfixture::Spec spec;
    spec.latitude = c.latitude;
    spec.doNonNeutralAtmosCalc = c.nonNeutral;
    spec.doDestrat.reset();  // an absent switch means no destratification
    auto run = Load(spec);
    ASSERT_FALSE(run->outcome.stopped) << run->outcome.stopMessage;
    EXPECT_EQ(sd::HEMISPHERE(run->setup), c.hemisphere);
    EXPECT_EQ(sd::DoNeutralAtmosCalc(run->setup), c.neutral);
    EXPECT_FALSE(sd::DoDestrat(run->setup, 1));
  }
  simfixture::Spec spec;
  spec.latitude = 45.0f;
  auto run = Load(spec);
  // 45 degrees is pi / 4; the tolerance leaves room for single precision.
  EXPECT_NEAR(sd::LAKELATITUDE_RAD(run->setup), 0.7853980f, 1e-6);
}

TEST(SetupData, DestratificationDevices) {
  simfixture::Spec spec;
  spec.doDestrat = 1;
  spec.destratOpPeriod = "NIGHTTIME_OP";
  spec.deviceNames = {"D1"};
  for (int i = 0; i < 12; ++i) {
    // D1 is the impeller, so the twelve diffusers are named D2 to D13 and follow it. Heights and
    // port counts grow along with the names to keep the lists equally long.
    spec.deviceNames.push_back("D" + std::to_string(i + 2));
    spec.diffuserHeights.push_back(1.0f + i);
    spec.diffuserPorts.push_back(10 + i);
  }
  spec.impellerLengths = {4.0f};
  spec.impellerDiameters = {1.5f};
  auto run = Load(spec);
  ASSERT_FALSE(run->outcome.stopped) << run->outcome.stopMessage << run->outcome.out;
  const auto& s = run->setup;
  EXPECT_EQ(sd::DestratOpPeriod(s), sd::NIGHTTIME_OP);
  EXPECT_EQ(sd::NumOfDestratDevices(s, 1), 13);
  EXPECT_TRUE(sd::DoDiffusers(s, 1));
  EXPECT_EQ(sd::NumOfDiffusers(s, 1), 12);
  // The last diffuser, i = 11, has 10 + 11 = 21 ports.
  EXPECT_EQ(sd::NumOfPortsV(s, 1)[11], 21);
  EXPECT_TRUE(sd::DoImpellers(s, 1));
  EXPECT_FLOAT_EQ(sd::IMPELLERDIAMETERSV(s, 1)[0], 1.5f);
  // Twelve heights take three lines (5, 5, 2), twelve port counts two (10, 2).
  auto lines = Lines(run->logText());
  // Finds the heading first, because the position of this block depends on how much was logged
  // before it.
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != "    destratSys(basinNum)%Diffusers%HeightsV:") ++at;
  // Makes sure the six lines after the heading exist before they are indexed.
  ASSERT_LT(at + 6, lines.size());
  // Five values of 18 characters fill a line; the third line holds the remaining two.
  EXPECT_EQ(lines[at + 1].size(), 5u * 18u);
  EXPECT_EQ(lines[at + 3].size(), 2u * 18u);
  EXPECT_EQ(lines[at + 4], "    destratSys(basinNum)%Diffusers%NumOfPortsV:");
  // The second line of port counts, with the last two values in fields of six characters.
  EXPECT_EQ(lines[at + 6], "    20    21");
}

TEST(ModelParameters, ReadCheckedAndEchoed) {
  auto run = Load(simfixture::Spec{}, true);
  ASSERT_FALSE(run->outcome.stopped) << run->outcome.stopMessage << run->logText();
  const auto& pc = run->consts;
  EXPECT_FLOAT_EQ(pseudoconsts::AERODRAGCOEFF_10M(pc), 1.3e-3f);
  EXPECT_EQ(pc.OutputTime, 43200);
  EXPECT_FALSE(pseudoconsts::DOBBLMIXING(pc));
  EXPECT_TRUE(HasLine(run->logText(), "    theAeroDragCoeff_10m     =   1.300000E-03"));
  EXPECT_TRUE(HasLine(run->logText(), "    OutputTime               =   43200"));
  // Like the set-up, the parameters can be read into an object only once.
  EXPECT_FALSE(run->Step([&] { pseudoconsts::InitialisePseudoConsts(run->consts, run->sim, run->setup); }));
  EXPECT_EQ(run->outcome.stopMessage, "InitialisePseudoConsts:  module already initialised");
}

TEST(ModelParameters, OutputTimeChecks) {
  // The stored value differs from the input for 0 alone, which becomes 86400, the end of the day.
  // 43200 is four steps of 10800, but 1000 is no multiple of 600. With 144 met inputs a day the
  // met step is 86400 / 144 = 600, and 1800 is three of those.
  struct Case {
    int outputTime;
    int step;
    int inputsPerDay;
    std::string stop;
    int stored;
  } cases[] = {
      {0, 3600, 1, "", 86400},
      {43200, 10800, 1, "", 43200},
      {1000, 600, 1, "ReadConfigInfo:  Time step must divide exactly into profiles output time of day", 1000},
      {1800, 600, 1, "", 1800},    // daily met data skip the met-step test
      {1800, 600, 144, "", 1800},
  };
  for (const auto& c : cases) {
    simfixture::Spec spec;
    spec.outputTime = c.outputTime;
    spec.simTimeStep = c.step;
    spec.inputsPerDay = c.inputsPerDay;
    auto run = Load(spec, true);
    EXPECT_EQ(run->outcome.stopped ? run->outcome.stopMessage : "", c.stop) << c.outputTime;
    // Checked for the refused case too: 1000 is already stored when the run stops.
    EXPECT_EQ(run->consts.OutputTime, c.stored) << c.outputTime;
  }
  simfixture::Spec spec;
  spec.outputTime = 0;
  auto run = Load(spec, true);
  // The echo shows the 0 from the file, not the 86400 it is replaced by, so the log alone does not
  // tell the value in use.
  EXPECT_TRUE(HasLine(run->logText(), "    OutputTime               =   0"));  // echoed as read
}

// A failing parameter does not end the reading. The remaining ones are still tried, so two faults
// far apart in the table are both reported before the single stop.
TEST(ModelParameters, FailingReadersReportedInTableOrder) {
  simfixture::Spec spec;
  spec.params[1].reset();  // mean albedo missing
  spec.params[9] = -1.0f;  // effective surface area coefficient out of range
  auto run = Load(spec, true);
  EXPECT_EQ(run->outcome.stopMessage, "InitialisePseudoConsts:  error(s) during read of pseudo-constants");
  auto lines = Lines(run->logText());
  std::vector<std::string> errors;
  int help = 0;
  for (const auto& l : lines) {
    // A search from position 0 backwards can match only at the start, so this tests for a prefix.
    if (l.rfind(" ***!  Error on reading", 0) == 0) errors.push_back(l);
    if (l.find("Error(s) during read of pseudo-constants") != std::string::npos) ++help;
  }
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], " ***!  Error on reading MeanAlbedoOfWater by MeanAlbedoOfWater_OK.");
  EXPECT_EQ(errors[1], " ***!  Error on reading EffectiveSurfAreaCoeff by EffectiveSurfAreaCoeff_OK.");
  // The help text appears once for the whole read, not once per error.
  EXPECT_EQ(help, 1);
  // The echo of the values must be absent when a reader failed.
  EXPECT_EQ(run->logText().find("Output of model parameters read in:"), std::string::npos);
  EXPECT_TRUE(HasLine(run->logText(),
                      "       inflow entrainment coefficient constant           [2 x 10^-3]"));
}

// There is no separate switch: a positive dissipation coefficient in the file turns the mixing on,
// while the fixture's default leaves it off.
TEST(ModelParameters, BottomBoundaryLayerSwitch) {
  simfixture::Spec spec;
  spec.params[10] = 1.4e-5f;
  auto run = Load(spec, true);
  ASSERT_FALSE(run->outcome.stopped);
  EXPECT_TRUE(pseudoconsts::DOBBLMIXING(run->consts));
  EXPECT_FLOAT_EQ(pseudoconsts::BBLdissCoeff(run->consts), 1.4e-5f);
}

TEST(SetupData, RunSizesWithoutOverflow) {
  // Filled directly, without a file, since only three configuration fields enter these sums.
  sd::SetupData s;
  s.config.SimTimeStep = 600;
  s.config.NumOfModelDays = 36500;  // a century: 36500 x 86400 overflows 32 bits
  s.config.OutputStride = 7;
  // 86400 / 600 = 144 steps a day give 5256000 in total, which fits in 32 bits. Forming the
  // product 36500 * 86400 = 3153600000 on the way would not, as the limit is 2147483647.
  EXPECT_EQ(sd::TotNumOfTimeSteps(s), 36500 * 144);
  // A profile on the first day and on every seventh after it: 36499 / 7 is 5214 in whole numbers,
  // plus the first makes 5215.
  EXPECT_EQ(sd::TotNumOfProfiles(s), (36500 - 1) / 7 + 1);
  // A stride of -9999 means that no daily interval is set, and the count becomes one profile per
  // time step.
  s.config.OutputStride = -9999;
  EXPECT_EQ(sd::TotNumOfProfiles(s), 36500 * 144);
}
