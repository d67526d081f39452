// The configuration readers: good paths on a configured file, then one table
// of files missing an item or holding an invalid value.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <functional>
#include <string>
#include <vector>

#include "simtest.hpp"

namespace {

using simtest::NcReport;
using simtest::SimFileTest;
using simtest::Strings;
using simtest::WithoutErrorTexts;
using testsupport::Capture;
using namespace trsimio;

// Follows the fixed-width texts of the readers: "Test lake" with width 80 becomes 9 characters and
// 71 blanks. A text longer than the width would be cut by resize.
std::string Padded(const std::string& text, std::size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own. The members
// sim, path, Make and Open used below are inherited.
class TrsimioConfigReaders : public SimFileTest {};

TEST_F(TrsimioConfigReaders, ReadAConfiguredFile) {
  MakeAndOpen();
  simtest::ConfigItems c;
  // All configuration readers run in one capture, so the comparison below also shows that the
  // symbol list is the only thing printed for a sound file.
  const auto outcome = Capture([&] { c = simtest::ReadConfigItems(sim); });
  EXPECT_EQ(outcome.out, " WordSymbols_OK:  the output attributes:-\n    TEMPTURE\n    SALINITY\n");
  // The paragraph has five lines of 80 characters, and lines without text come back as blanks
  // rather than being dropped.
  EXPECT_EQ(c.paragraph, (std::vector<std::string>{Padded("Test lake", 80), Padded("", 80), Padded("", 80),
                                                 Padded("", 80), Padded("", 80)}));
  EXPECT_EQ(c.startDay, 2000001);
  EXPECT_EQ(c.days, 2);
  EXPECT_EQ(c.stride, 1);
  EXPECT_FALSE(c.doWQ);
  EXPECT_EQ(c.selections, 2);
  EXPECT_EQ(c.symbols, (std::vector<std::string>{"TEMPTURE  ", "SALINITY  "}));
  EXPECT_FLOAT_EQ(c.latitude, -32.0F);
  EXPECT_FLOAT_EQ(c.elevation, 100.0F);
  EXPECT_FLOAT_EQ(c.windMult, 1.0F);
  EXPECT_EQ(c.basins, 1);
  EXPECT_FLOAT_EQ(c.absorp[0], 0.25F);
  EXPECT_FLOAT_EQ(c.minThick[0], 0.5F);
  EXPECT_FLOAT_EQ(c.maxThick[0], 1.5F);
  EXPECT_EQ(c.display, 2);
  EXPECT_EQ(c.step, 3600);
  // Derived, not stored as such: two inputs a day give 86400 / 2 = 43200 s.
  EXPECT_EQ(c.metStep, 43200);
  EXPECT_TRUE(c.doDestrat);
  EXPECT_EQ(c.opPeriod, Padded("CONTINUOUS_OP", 80));
  EXPECT_FALSE(c.nonNeutral);
}

// One file edit, one reader call and what it must give.
struct Case {
  // Shown through SCOPED_TRACE when a check of this row fails.
  std::string name;
  // Takes the path of the freshly made file and is run before the file is opened through sim.
  std::function<void(const std::string&)> edit;
  // Returns what the reader returned; it may also check the value read, as Reads does.
  std::function<bool(SimFile&)> read;
  // The result expected from the reader, not whether the attribute exists: an absent
  // configDoDestrat still gives true.
  bool ok;
  // The complete expected output, line by line. An empty list means that the reader must print
  // nothing, even when it refuses the value.
  Strings lines;
};

using simfixture::DeleteGlobal;
using simfixture::PutGlobalDouble;
using simfixture::PutGlobalFloat;
using simfixture::PutGlobalInt;
using simfixture::PutGlobalInts;

// The name is captured by value because the edit runs long after this call has returned, when the
// table is worked through.
auto Delete(const std::string& name) {
  return [name](const std::string& p) { DeleteGlobal(p, name); };
}
auto SetInt(const std::string& name, int v) {
  return [name, v](const std::string& p) { PutGlobalInt(p, name, v); };
}
auto SetFloat(const std::string& name, float v) {
  return [name, v](const std::string& p) { PutGlobalFloat(p, name, v); };
}

// The value starts as T{}, that is 0 or false, and is compared even when the reader fails. An
// expected value other than that therefore proves that the reader set it: an absent lake elevation
// has to give -9999, not the initial 0.
template <class T, class Reader>
std::function<bool(SimFile&)> Reads(Reader reader, T expected) {
  return [reader, expected](SimFile& sim) {
    T value{};
    const bool ok = reader(sim, value);
    EXPECT_EQ(value, expected);
    return ok;
  };
}
// For the readers that fill a span with one value per basin. One element suits the single basin of
// the test file; the value itself is not compared, only the result is passed on.
template <class Reader>
std::function<bool(SimFile&)> ReadsAny(Reader reader) {
  return [reader](SimFile& sim) {
    std::vector<float> values(1);
    return reader(sim, std::span<float>(values));
  };
}

// The first list is taken by value and extended, so the caller's list is unchanged. Used where a
// reader adds a line of its own after the netCDF report.
Strings Join(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(TrsimioConfigReaders, MissingAndInvalidItems) {
  // Many rows sit on either side of a limit: latitude 90 passes and -90.5 fails, wind multiplier 0
  // passes and -0.1 fails. A refused value is still handed back, so those rows expect the value
  // from the file. For the meteorological step, 24 inputs give 86400 / 24 = 3600 s, while 7 give
  // 12342.857 and are refused. 145 does not divide evenly either, but only the range message is
  // expected, so the range is checked first.
  const std::vector<Case> cases{
      {"days absent", Delete("configNumModelDays"), Reads(NumOfModelDays_OK, 0), false,
       NcReport(NC_ENOTATT, "NF_GET_ATT_INT", "global: configNumModelDays")},
      {"days 0", SetInt("configNumModelDays", 0), Reads(NumOfModelDays_OK, 0), false, {}},
      {"days in two values",
       [](const std::string& p) {
         // An attribute can hold several values. Reading two into a single int would write past
         // it, so the reader has to refuse by count and leave the value at 0.
         PutGlobalInts(p, "configNumModelDays", {2, 3});
       },
       Reads(NumOfModelDays_OK, 0),
       false,
       {" Global attribute configNumModelDays does not hold exactly one value."}},
      {"stride VOID", SetInt("configOutputTimeStep", -9999), Reads(OutputStride_OK, -9999), true, {}},
      {"stride 0", SetInt("configOutputTimeStep", 0), Reads(OutputStride_OK, 0), false, {}},
      {"stride -1", SetInt("configOutputTimeStep", -1), Reads(OutputStride_OK, -1), false, {}},
      {"water quality absent", Delete("configDoWaterQuality"), Reads(DoWQ_OK, false), false,
       NcReport(NC_ENOTATT, "NF_GET_ATT_INT", "global: configDoWaterQualtiy")},
      {"selections never configured",
       SetInt("configNumOutputSelections", -9999),
       Reads(NumOfOutputAttribs_OK, -9999),
       false,
       {}},
      {"latitude 90", SetFloat("tovralLakeLatitude", 90.0F), Reads(LakeLatitude_OK, 90.0F), true, {}},
      {"latitude -90.5", SetFloat("tovralLakeLatitude", -90.5F), Reads(LakeLatitude_OK, -90.5F), false, {}},
      {"latitude absent", Delete("tovralLakeLatitude"), Reads(LakeLatitude_OK, 0.0F), false,
       NcReport(NC_ENOTATT, "NF_GET_ATT_REAL", "global: tovralLakeLatitude")},
      {"elevation absent", Delete("tovralLakeElev"), Reads(LakeElevAboveSeaLevel_OK, -9999.0F), false,
       NcReport(NC_ENOTATT, "NF_GET_ATT_REAL", "global: tovralLakeElev")},
      {"elevation VOID",
       SetFloat("tovralLakeElev", -9999.0F),
       Reads(LakeElevAboveSeaLevel_OK, -9999.0F),
       false,
       {" LakeElevAboveSeaLevel_OK:  tovralLakeElev is VOID (-9999.0): the lake elevation has not been set."}},
      {"wind multiplier 0", SetFloat("configWindMult", 0.0F), Reads(WindMult_OK, 0.0F), true, {}},
      {"wind multiplier negative", SetFloat("configWindMult", -0.1F), Reads(WindMult_OK, -0.1F), false, {}},
      {"extinction 0", SetFloat("configAbsorpCoeffs", 0.0F), ReadsAny(AbsorpCoeffs_OK), true, {}},
      {"extinction negative", SetFloat("configAbsorpCoeffs", -1.0F), ReadsAny(AbsorpCoeffs_OK), false, {}},
      {"minimum thickness 0", SetFloat("configMinLayerThickness", 0.0F), ReadsAny(MinLayerThickness_OK), true, {}},
      {"maximum thickness 0", SetFloat("configMaxLayerThickness", 0.0F), ReadsAny(MaxLayerThickness_OK), false, {}},
      {"maximum thickness absent", Delete("configMaxLayerThickness"), ReadsAny(MaxLayerThickness_OK), false,
       NcReport(NC_ENOTATT, "NF_GET_ATT_REAL", "global: configMaxLayerThickness")},
      {"display 0", SetInt("tovralDisplayParam", 0), Reads(DisplayParam_OK, 0), false, {}},
      {"display 462", SetInt("tovralDisplayParam", 462), Reads(DisplayParam_OK, 462), false, {}},
      {"display 8", SetInt("tovralDisplayParam", 8), Reads(DisplayParam_OK, 8), true, {}},
      {"time step 600", SetInt("tovralSimulationTimeStep", 600), Reads(SimulationTimeStep_OK, 600), true, {}},
      {"time step 10800", SetInt("tovralSimulationTimeStep", 10800), Reads(SimulationTimeStep_OK, 10800), true, {}},
      {"time step 7000", SetInt("tovralSimulationTimeStep", 7000), Reads(SimulationTimeStep_OK, 7000), true, {}},
      {"24 met inputs", SetInt("numOfInputsPerDay", 24), Reads(MetDataTimeStep_OK, 3600), true, {}},
      {"1 met input", SetInt("numOfInputsPerDay", 1), Reads(MetDataTimeStep_OK, 86400), true, {}},
      {"145 met inputs",
       SetInt("numOfInputsPerDay", 145),
       Reads(MetDataTimeStep_OK, 0),
       false,
       {"    Out of range error:  numOfInputsPerDay = 145"}},
      {"7 met inputs",
       SetInt("numOfInputsPerDay", 7),
       Reads(MetDataTimeStep_OK, 0),
       false,
       {" MetDataTimeStep_OK:  ASSERTION FAILURE:   NumSecsPerDay mod numOfInputsPerDay = 0",
        "    Number of inputs does not divide evenly into day  length:",
        "    NumSecsPerDay/numOfInputsPerDay = 12342.85714"}},
      {"destrat absent", Delete("configDoDestrat"), Reads(DoDestrat_2_OK, false), true, {}},
      {"destrat in text",
       [](const std::string& p) {
         // The integer switch is replaced by a text of the same name. An absent switch means off
         // and succeeds, but netCDF does not convert text to int and returns NC_ECHAR, which the
         // reader must treat as a failure.
         DeleteGlobal(p, "configDoDestrat");
         simfixture::PutGlobalText(p, "configDoDestrat", "1");
       },
       Reads(DoDestrat_2_OK, false), false,
       Join(NcReport(NC_ECHAR, "NF_GET_ATT_INT", "global: configDoDestrat"),
            {" DoDestrat_2_OK:  exit point (on netCDF error)"})},
      {"operating period absent", Delete("destratOpPeriod"),
       [](SimFile& sim) {
         // Starting from "x" shows that the reader itself sets the 80 blanks although the
         // attribute is missing.
         std::string period = "x";
         const bool ok = DestratOpPeriod_OK(sim, 1, period);
         EXPECT_EQ(period, std::string(80, ' '));
         return ok;
       },
       false, NcReport(NC_ENOTATT, "NF_GET_ATT_TEXT", "global: destratOpPeriod")},
      {"stability switch absent", Delete("configDoNonNeutralAtmosCalc"), Reads(DoNonNeutralAtmosCalc_OK, false), false,
       NcReport(NC_ENOTATT, "NF_GET_ATT_INT", "global: DoNonNeutralAtmosCalc")},
      {"project absent", Delete("configProject"),
       [](SimFile& sim) {
         // Only the result and the report are checked here; the content of the paragraph after a
         // failure is left open.
         std::vector<std::string> paragraph;
         return Paragraph_OK(sim, paragraph);
       },
       false, NcReport(NC_ENOTATT, "NF_GET_ATT_TEXT", "global: configProject")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // InitTrSimIO_OK stops on a handle that is already in use, so each row needs a fresh SimFile
    // before it opens the file again.
    sim = SimFile{};
    Make();
    // The edit has to come between making and opening, so that the reader sees the changed
    // attribute and no earlier row's change remains.
    c.edit(path);
    Open();
    // Starts as the opposite of the expected result: if the reader stops before returning, the
    // comparison below fails as well.
    bool ok = !c.ok;
    const auto outcome = Capture([&] { ok = c.read(sim); });
    EXPECT_FALSE(outcome.stopped) << outcome.stopMessage;
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(WithoutErrorTexts(outcome.out), c.lines);
  }
}

TEST_F(TrsimioConfigReaders, StartDate) {
  struct DateCase {
    // Written to the file as the start date, a Julian day number; midnight falls on a half, as in
    // 2414679.5.
    double jdate;
    bool ok;
    // The year followed by the day of the year, or -9999 when the date cannot be converted.
    int startDay;
    Strings lines;
  };
  // A quarter of a day after midnight is accepted with a message, and the fraction is dropped:
  // 2000001.25 gives 2000001. The last row goes back 365 * 101 = 36865 days, to 2414679.5, which
  // lies in January 1899 and is refused by the conversion.
  const std::vector<DateCase> cases{
      {simfixture::kJan1st2000, true, 2000001, {}},
      {simfixture::kJan1st2000 + 0.25,
       true,
       2000001,
       {" *** StartDate_OK:  ordDate =  2000001.2500",
        "     Simulation does not start at beginning of a day (i.e., midnight)."}},
      {simfixture::kJan1st2000 - 365.0 * 101,
       false,
       -9999,
       {" ***  StartDate_OK:  Error during invocation of OrdDateFROMJDnum", "    jdate =  2414679.5000"}},
  };
  for (const DateCase& c : cases) {
    sim = SimFile{};
    simfixture::Spec spec = simfixture::ReaderSpec();
    spec.startDate = c.jdate;
    MakeAndOpen(spec);
    // Starts at 0 so that the -9999 of the refused date has to come from the reader.
    int startDay = 0;
    const auto outcome = Capture([&] { EXPECT_EQ(StartDate_OK(sim, startDay), c.ok); });
    EXPECT_EQ(startDay, c.startDay);
    EXPECT_EQ(WithoutErrorTexts(outcome.out), c.lines);
  }

  sim = SimFile{};
  Make();
  DeleteGlobal(path, "configStartDate");
  Open();
  // When the attribute is missing, the reader returns before it touches its argument, so the 7
  // must survive. This differs from a failed conversion, which sets -9999.
  int startDay = 7;
  const auto outcome = Capture([&] { EXPECT_FALSE(StartDate_OK(sim, startDay)); });
  EXPECT_EQ(startDay, 7);
  EXPECT_EQ(WithoutErrorTexts(outcome.out),
            Join(NcReport(NC_ENOTATT, "NF_GET_ATT_DOUBLE", "global: configStartDate"),
                 {" ***  StartDate_OK:  netCDF access error while trying to read configStartDate"}));
}

TEST_F(TrsimioConfigReaders, StopsOnTimeStepOutOfRangeAndOnSwitchesOtherThanZeroOrOne) {
  Make();
  // One below the lower limit; 600 and 10800 themselves are accepted in the table above.
  PutGlobalInt(path, "tovralSimulationTimeStep", 599);
  // Both edits are made before the one open, which works because each reader looks only at its own
  // attribute.
  PutGlobalInt(path, "configDoWaterQuality", 2);
  Open();
  int step = 0;
  // Out of range ends in a stop here, not in a false result, so the return value is not looked at
  // and the captured stop is checked instead.
  auto outcome = Capture([&] { SimulationTimeStep_OK(sim, step); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, "SimulationTimeStep_OK:  Range error");
  EXPECT_EQ(outcome.out,
            " SimulationTimeStep_OK:  Range error for simulationTimeStep\n"
            "    simulationTimeStep = 599\n"
            "    Valid interval is [600,10800] .\n");
  bool doWQ = false;
  // The same open file serves a second reader after the captured stop. The value 2 is neither 0
  // nor 1 and therefore has no logical meaning.
  outcome = Capture([&] { DoWQ_OK(sim, doWQ); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, "Integer2Logical:  invalid integer value");
}

TEST_F(TrsimioConfigReaders, WordSymbols) {
  // A long symbol is cut to 10 characters; a selection 0 ends the conversion.
  simfixture::Spec spec = simfixture::ReaderSpec();
  // The 0 stands in second place, so the first selection is converted, the second ends the loop
  // and the valid 2 behind it is never reached.
  spec.selections = {422, 0, 2};
  MakeAndOpen(spec);
  std::vector<std::string> symbols;
  auto outcome = Capture([&] { EXPECT_FALSE(WordSymbols_OK(sim, symbols)); });
  EXPECT_EQ(outcome.out,
            " WordSymbols_OK:  the output attributes:-\n"
            "    As3S4(HS)-\n"
            "    WordSymbols_OK:  Error on conversion of 'symbolsEnumeration(2)'  (which = 0) to string.\n");
  // The list still has one entry per selection, and the entries not converted hold 10 blanks.
  EXPECT_EQ(symbols, (std::vector<std::string>{"As3S4(HS)-", "          ", "          "}));

  // More selections than the list holds: refused before any is used.
  sim = SimFile{};
  Make();
  // One more than the 100 selections the file can hold. The heading of the attribute list is
  // missing from the expected output, so the check comes before any symbol is printed.
  PutGlobalInt(path, "configNumOutputSelections", 101);
  Open();
  outcome = Capture([&] { EXPECT_FALSE(WordSymbols_OK(sim, symbols)); });
  EXPECT_EQ(outcome.out,
            " WordSymbols_OK:  configNumOutputSelections = 101 is outside 1 to 100, the number of selections the "
            "file holds.\n");
}

}  // namespace
