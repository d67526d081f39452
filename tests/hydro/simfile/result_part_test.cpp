// The result part: its definition (checked names, one define pass, abandoned
// on failure) and its writers.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/ncfile.hpp"
#include "common/stop.hpp"
#include "simtest.hpp"

namespace {

using simtest::NcReport;
using simtest::SimFileTest;
using simtest::Strings;
using simtest::WithoutErrorTexts;
using testsupport::Capture;
using testsupport::Lines;
using namespace trsimio;

// ---- reading the file back --------------------------------------------------

std::string AttValue(int ncid, int varid, const char* name) {
  // Text is returned in quotes, so that an empty text ("") can be told from an attribute that is
  // not there, which gives an empty string.
  nc_type type = NC_NAT;
  std::size_t len = 0;
  nc_inq_att(ncid, varid, name, &type, &len);
  if (type == NC_CHAR) {
    std::string text(len, ' ');
    // A zero-length text is not read, as there is nothing to fetch.
    if (len > 0) nc_get_att_text(ncid, varid, name, text.data());
    return "\"" + text + "\"";
  }
  // Any numeric type is read as double and printed with %g, whose six significant digits hide the
  // float rounding: the float nearest to -9999.9 is about -9999.9004 and still prints as -9999.9.
  std::vector<double> values(len);
  nc_get_att_double(ncid, varid, name, values.data());
  std::string out;
  for (double v : values) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    out += buf;
  }
  return out;
}

// "name type [dims] att=value ..." of one variable.
std::string Describe(int ncid, int varid) {
  // The buffers hold NC_MAX_NAME characters and the terminating null that netCDF adds.
  char name[NC_MAX_NAME + 1];
  nc_type type = NC_NAT;
  int ndims = 0, dims[NC_MAX_VAR_DIMS], natts = 0;
  nc_inq_var(ncid, varid, name, &type, &ndims, dims, &natts);
  const char* typeName = type == NC_FLOAT ? "float" : type == NC_DOUBLE ? "double" : type == NC_INT ? "int" : "?";
  std::string out = std::string(name) + " " + typeName + " [";
  // Dimensions come in C order, the slowest varying first, so a profile variable reads as
  // profiles, then layers.
  for (int d = 0; d < ndims; ++d) {
    char dimName[NC_MAX_NAME + 1];
    nc_inq_dimname(ncid, dims[d], dimName);
    out += (d > 0 ? "," : "") + std::string(dimName);
  }
  out += "]";
  // Attributes are listed in the order they were written, so the expected texts check that order
  // as well.
  for (int a = 0; a < natts; ++a) {
    char attName[NC_MAX_NAME + 1];
    nc_inq_attname(ncid, varid, a, attName);
    out += " " + std::string(attName) + "=" + AttValue(ncid, varid, attName);
  }
  return out;
}

// Every variable from the first result variable on, and the result dimensions.
Strings ResultVariables(const std::string& path) {
  // netCDF numbers variables in the order of definition, so everything from the layer heights on
  // was defined with or after them. Without that variable the list is empty.
  nc::File file;
  EXPECT_EQ(file.Open(path, false), NC_NOERR);
  int first = -1;
  Strings out;
  if (nc_inq_varid(file.id(), "tovralLAYER_HTS_Var", &first) != NC_NOERR) return out;
  int nvars = 0;
  nc_inq_nvars(file.id(), &nvars);
  for (int v = first; v < nvars; ++v) out.push_back(Describe(file.id(), v));
  return out;
}

// Lists the dimensions in the fixed order of the names below, not in file order. Absent ones are
// left out, so an empty result means that no result dimension was defined.
Strings ResultDims(const std::string& path) {
  nc::File file;
  EXPECT_EQ(file.Open(path, false), NC_NOERR);
  Strings out;
  for (const char* name : {"tovralTotNumOfProfiles", "tovralMaxNumOfWetLayers", "numOutflowAttribs",
                           "tovralNumOutflowsPerDevice", "tovralTotNumOfTimeSteps", "tovralTotNumOfDays"}) {
    int dim = -1;
    std::size_t len = 0;
    if (nc_inq_dimid(file.id(), name, &dim) != NC_NOERR) continue;
    nc_inq_dimlen(file.id(), dim, &len);
    out.push_back(std::string(name) + "=" + std::to_string(len));
  }
  return out;
}

// Taken before and after an attempt to define the result part, this count shows whether variables
// were left behind.
int NumVars(const std::string& path) {
  nc::File file;
  EXPECT_EQ(file.Open(path, false), NC_NOERR);
  int nvars = 0;
  nc_inq_nvars(file.id(), &nvars);
  return nvars;
}

// Returns -1 when the attribute is missing, since value is then left as preset.
int GlobalInt(const std::string& path, const char* name) {
  nc::File file;
  EXPECT_EQ(file.Open(path, false), NC_NOERR);
  int value = -1;
  nc_get_att_int(file.id(), NC_GLOBAL, name, &value);
  return value;
}

// Reads count values of one record of a two-dimensional variable, or the first count values of a
// one-dimensional one, where record plays no part.
std::vector<float> FloatRecord(const std::string& path, const char* var, std::size_t record, std::size_t count) {
  nc::File file;
  EXPECT_EQ(file.Open(path, false), NC_NOERR);
  int id = -1;
  EXPECT_EQ(nc_inq_varid(file.id(), var, &id), NC_NOERR);
  int ndims = 0;
  nc_inq_varndims(file.id(), id, &ndims);
  std::vector<float> values(count);
  const std::size_t start[2] = {record, 0};
  // For two dimensions and count 40 the edges are {1, 40}: one record, 40 layers. For one
  // dimension only the first edge is used, which must then be count, and the start is taken from
  // the second element, 0.
  const std::size_t edges[2] = {ndims == 2 ? std::size_t{1} : count, count};
  EXPECT_EQ(
      nc_get_vara_float(file.id(), id, ndims == 2 ? start : &start[1], ndims == 2 ? edges : &edges[0], values.data()),
      NC_NOERR);
  return values;
}

// Endings of the expected texts, in the format that Describe produces.
const std::string kProfileAtts = " _FillValue=-9999.9 missing_value=-9999.9";
const std::string kProfileShape = " float [tovralTotNumOfProfiles,tovralMaxNumOfWetLayers]";
const std::string kOutflow = " float [tovralTotNumOfProfiles]";

// Builds the expected text of a per-step or daily series. In contrast to the profile variables,
// long_name comes before units and there is no title. The fill value is a parameter because the
// float series use -9999.9 and the int series -9999.
std::string SeriesVar(const std::string& name, const std::string& type, const std::string& dim,
                      const std::string& longName, const std::string& units, const std::string& fill,
                      const std::string& format) {
  return name + " " + type + " [" + dim + "] long_name=\"" + longName + "\" units=\"" + units +
         "\" _FillValue=" + fill + " FORTRAN_format=\"" + format + "\"";
}

class TrsimioResultPart : public SimFileTest {
 protected:
  // Runs SetSizes_OK with its output captured and handed back on request. A stop of the program
  // counts as a test failure here, so a test that expects one has to call SetSizes_OK directly.
  bool Define(int wet, int profiles, int steps, std::string* out = nullptr) {
    bool ok = false;
    const auto outcome = Capture([&] { ok = SetSizes_OK(sim, wet, profiles, steps); });
    EXPECT_FALSE(outcome.stopped) << outcome.stopMessage;
    if (out != nullptr) *out = outcome.out;
    return ok;
  }
};

TEST_F(TrsimioResultPart, TwoOutletsAndTwoSelectionsDefinedVariableByVariable) {
  MakeAndOpen();  // outlets OUT1, OUT2; selections TEMPTURE, SALINITY; 2 model days
  std::string out;
  // 40 layers, 3 profiles and 48 time steps. The number of days is not an argument.
  ASSERT_TRUE(Define(40, 3, 48, &out));
  // The whole progress output is compared, so a changed line or blank in it fails. The 3 outflow
  // devices are the 2 outlets and the overflow.
  EXPECT_EQ(out,
            "    totNumOfProfiles = 3\n"
            "    Attributes selected for profile output:\n"
            "    i =   1   paramName = TEMPTURE\n"
            "    i =   2   paramName = SALINITY\n"
            " numOutputSelections = 2   numOutflowAttribs = 2\n"
            "    maxNumOfWetLayers = 40\n"
            "    netCDFVarName = tovralLAYER_HTS_Var\n"
            "    netCDFVarName = tovralTime\n"
            "    netCDFVarName = tovralLayerCount\n"
            "    i =   1   netCDFVarName = tovralTEMPTURE_Var\n"
            "    i =   2   netCDFVarName = tovralSALINITY_Var\n"
            " ========== SetSizesForOutflows_OK  ENTRY POINT\n"
            "\n"
            "    numOutflowDevices = 3   numOutletDevices = 2\n"
            "    numOutflowAttribs = 2\n"
            "    numOutflowsPerDevice = 2\n"
            " ========== SetSizesForMetAndAtmos_OK  ENTRY POINT\n"
            "\n"
            "    totNumOfTimeSteps = 48\n");
  // Closes the file, so that the helpers below read back the finished definitions.
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));

  EXPECT_EQ(ResultDims(path),
            (Strings{"tovralTotNumOfProfiles=3", "tovralMaxNumOfWetLayers=40", "numOutflowAttribs=2",
                     "tovralNumOutflowsPerDevice=2", "tovralTotNumOfTimeSteps=48", "tovralTotNumOfDays=2"}));
  // Order matters as well as content. There are 18 variables: 3 fixed ones, 2 selected profiles, 3
  // for each of the 3 outflow devices (the volume and both selections) and 4 series. The time,
  // layer count and outflow variables carry no attributes.
  const Strings expected{
      "tovralLAYER_HTS_Var" + kProfileShape + " units=\"m\" long_name=\"Layer Heights\" title=\"Layer Heights\"" +
          kProfileAtts,
      "tovralTime double [tovralTotNumOfProfiles]",
      "tovralLayerCount int [tovralTotNumOfProfiles]",
      "tovralTEMPTURE_Var" + kProfileShape + " units=\"Celsius\" long_name=\"Temperature\" title=\"Temperature\"" +
          kProfileAtts,
      "tovralSALINITY_Var" + kProfileShape + " units=\"psu\" long_name=\"Salinity\" title=\"Salinity\"" + kProfileAtts,
      "withdrawal_OUT1VOL_Var" + kOutflow,
      "withdrawal_OUT1TEMPTURE_Var" + kOutflow,
      "withdrawal_OUT1SALINITY_Var" + kOutflow,
      "withdrawal_OUT2VOL_Var" + kOutflow,
      "withdrawal_OUT2TEMPTURE_Var" + kOutflow,
      "withdrawal_OUT2SALINITY_Var" + kOutflow,
      "overflow_VOL_Var" + kOutflow,
      "overflow_TEMPTURE_Var" + kOutflow,
      "overflow_SALINITY_Var" + kOutflow,
      SeriesVar("tovralEVAP_TIMESTEP_Var", "float", "tovralTotNumOfTimeSteps",
                "Height of water evaporated per time step", "[m]", "-9999.9", "(ES13.6)"),
      SeriesVar("tovralEVAP_DAILY_Var", "float", "tovralTotNumOfDays", "Height of water evaporated per day", "[m]",
                "-9999.9", "(ES13.6)"),
      SeriesVar("tovralSUNRISE_Var", "int", "tovralTotNumOfDays", "Local time of sunrise (secs past midnight)", "[s]",
                "-9999", "(I0)"),
      SeriesVar("tovralSUNSET_Var", "int", "tovralTotNumOfDays", "Local time of sunset (secs past midnight)", "[s]",
                "-9999", "(I0)"),
  };
  EXPECT_EQ(ResultVariables(path), expected);
}

// With one selection the positions in the list are easy to follow, and the extra series must
// appear in its place among the others.
TEST_F(TrsimioResultPart, MoninObukhovLengthOnlyWithTheNonNeutralAtmosphere) {
  simfixture::Spec spec = simfixture::ReaderSpec();
  spec.doNonNeutralAtmosCalc = 1;
  spec.selections = {287};  // NH4+
  MakeAndOpen(spec);
  ASSERT_TRUE(Define(10, 1, 24));
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));
  const Strings vars = ResultVariables(path);
  // 3 fixed variables, 1 profile, 2 for each of the 3 outflow devices and 5 series: 3 + 1 + 6 + 5
  // = 15.
  ASSERT_EQ(vars.size(), 15U);
  // The plus sign of NH4+ becomes _p in the variable name.
  EXPECT_EQ(vars[3], "tovralNH4_p_Var" + kProfileShape +
                         " units=\"g m^-3\" long_name=\"Hydrogen ion Conc\" "
                         "title=\"Dissolved H+ concentration\"" +
                         kProfileAtts);
  EXPECT_EQ(vars[5], "withdrawal_OUT1NH4_p_Var" + kOutflow);
  // The length stands at index 12, after the two evaporation series at 10 and 11 and before the
  // sun times.
  EXPECT_EQ(vars[12], SeriesVar("tovralL_MON_OB_Var", "float", "tovralTotNumOfTimeSteps",
                                "Monin-Obukhov length (each time step)", "[m]", "-9999.9", "(ES13.6)"));
  EXPECT_EQ(vars[13].substr(0, 17), "tovralSUNRISE_Var");
}

TEST_F(TrsimioResultPart, SecondRunOnTheSameFileIsRefusedAndLeavesItUnchanged) {
  MakeAndOpen();
  ASSERT_TRUE(Define(40, 3, 48));
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));
  // The bytes of the finished file, to be compared after the refused second run.
  const std::string before = testsupport::ReadFile(path);

  // Refused at the open, before anything is marked or defined.
  sim = SimFile{};
  const auto outcome = Capture([&] { EXPECT_FALSE(InitTrSimIO_OK(sim, path)); });
  EXPECT_EQ(outcome.out,
            " " + path + " already holds the results of a run: build it again with createTRsim and extractTRinfo\n");
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));
  // Byte for byte the same, so neither the refused open nor the close that follows it wrote
  // anything.
  EXPECT_EQ(testsupport::ReadFile(path), before);
}

TEST_F(TrsimioResultPart, NamesThatWouldClashAreRefusedBeforeDefineMode) {
  // The selections and outlet names that provoke the clash, and the last lines of output expected
  // for it.
  struct Case {
    std::string name;
    std::vector<int> selections;
    std::vector<std::string> outlets;
    Strings lines;
  };
  // With the prefix withdrawal_ (11) and the ending _Var (4), VOL gives 11 + 45 + 3 + 4 = 63
  // characters, within the limit of 64. TEMPTURE gives 68.
  const std::string longOutlet(45, 'L');  // its volume name fits, TEMPTURE does not
  // The first three clash through the selections: 461 is the volume that each outflow device gets
  // anyway, 7 is the layer heights, which are written in any case, and a repeated selection is
  // reported with both of its positions, 1 and 3. The last two come from the outlet names.
  const std::vector<Case> cases{
      {"volume selected",
       {2, 461},
       {"OUT1", "OUT2"},
       {" SetSizes_OK:  two result variables would have the name withdrawal_OUT1VOL_Var",
        "    the volume of outflow device 1 (OUT1) and the output selection 2 (VOL) of outflow device 1 (OUT1)."}},
      {"layer heights selected",
       {7},
       {"OUT1", "OUT2"},
       {" SetSizes_OK:  two result variables would have the name tovralLAYER_HTS_Var",
        "    the layer heights and the profile of output selection 1 (LAYER_HTS)."}},
      {"selection repeated",
       {2, 1, 2},
       {"OUT1", "OUT2"},
       {" SetSizes_OK:  two result variables would have the name tovralTEMPTURE_Var",
        "    the profile of output selection 1 (TEMPTURE) and the profile of output selection 3 (TEMPTURE)."}},
      {"outlet named Overflow",
       {2},
       {"OUT1", "Overflow"},
       {" SetSizes_OK:  outlet 2 is named Overflow, the name of the overflow device."}},
      {"outlet name too long",
       {2},
       {"OUT1", longOutlet},
       {" SetSizes_OK:  the result variable name withdrawal_" + longOutlet +
            "TEMPTURE_Var is longer than 64 characters",
        "    (it would hold the output selection 1 (TEMPTURE) of outflow device 2 (" + longOutlet + "))."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim = SimFile{};
    simfixture::Spec spec = simfixture::ReaderSpec();
    spec.selections = c.selections;
    spec.outletNames = c.outlets;
    Make(spec);
    // Counted before Open, as the reference for the check that a refusal adds no variable.
    const int nvars = NumVars(path);
    Open();
    std::string out;
    EXPECT_FALSE(Define(40, 3, 48, &out));
    const Strings lines = Lines(out);
    // Must hold before the next line steps back from the end by that many lines. Only the tail is
    // compared, since progress lines may come first.
    ASSERT_GE(lines.size(), c.lines.size());
    EXPECT_EQ(Strings(lines.end() - static_cast<long>(c.lines.size()), lines.end()), c.lines);
    EXPECT_TRUE(EXITTRSIMIO_OK(sim));
    EXPECT_EQ(NumVars(path), nvars);
    EXPECT_TRUE(ResultDims(path).empty());
  }
}

// The names pass the check made beforehand but fail in the middle of the definitions, at a point
// where earlier variables are already defined and have to be undone.
TEST_F(TrsimioResultPart, FailedDefinitionIsAbandonedButTheRunMarkKept) {
  Make();
  // An input variable takes a name that the result part needs. The overflow volume follows the
  // profiles and the outlets, so a good part of the definitions is done by then.
  simfixture::RenameVar(path, "met_RAIN", "overflow_VOL_Var");  // fails as a plain definition
  const int nvars = NumVars(path);
  Open();
  std::string out;
  EXPECT_FALSE(Define(40, 3, 48, &out));
  Strings expected = NcReport(NC_ENAMEINUSE, "NF_DEF_VAR", "variable: overflow_VOL_Var");
  expected.push_back(" SetSizes_OK:  the result definitions of this attempt have been abandoned.");
  const Strings lines = WithoutErrorTexts(out);
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(Strings(lines.end() - static_cast<long>(expected.size()), lines.end()), expected);
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));
  // The same count as before the attempt: the variables defined ahead of the failure are gone too.
  EXPECT_EQ(NumVars(path), nvars);
  EXPECT_TRUE(ResultDims(path).empty());
  // The mark outlives the abandoned definitions, so the file still shows that an output was
  // attempted.
  EXPECT_EQ(GlobalInt(path, "tovralOutputAttempted"), 1);

  // A definition of the high-level layer stops the program: abandoned as well.
  Make();
  // The sunset series is defined last, so nearly the whole result part has to be abandoned.
  simfixture::RenameVar(path, "met_RAIN", "tovralSUNSET_Var");
  sim = SimFile{};
  Open();
  // Called directly and not through Define, which would report the stop as a failure.
  const auto outcome = Capture([&] { SetSizes_OK(sim, 40, 3, 48); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, "CheckNCStatus: fatal error");
  // The message appears although the program stops, so the definitions are abandoned on this way
  // out too.
  EXPECT_NE(outcome.out.find(" SetSizes_OK:  the result definitions of this attempt have been abandoned.\n"),
            std::string::npos);
  // Lets go of the file before it is read back.
  sim = SimFile{};
  EXPECT_TRUE(ResultDims(path).empty());
}

// Two refusals by numbers: an argument below 1, and an outlet count in the file that disagrees
// with the number of outlet names.
TEST_F(TrsimioResultPart, ArgumentsAndCountsThatDoNotFitTheFile) {
  MakeAndOpen();
  std::string out;
  EXPECT_FALSE(Define(0, 3, 48, &out));
  EXPECT_EQ(
      Lines(out).back(),
      " SetSizes_OK:  maxNumOfWetLayers = 0, totNumOfProfiles = 3, totNumOfTimeSteps = 48: each must be at least 1.");

  sim = SimFile{};
  Make();
  // Changes the count alone. The two names stay, so 3 outlets are announced and 2 are named.
  simfixture::PutGlobalInt(path, "withdrawal_num_outlet", 3);
  Open();
  EXPECT_FALSE(Define(40, 3, 48, &out));
  EXPECT_EQ(
      Lines(out).back(),
      " SetSizes_OK.SetSizesForOutflows_OK:  withdrawalOutletName holds 2 names where withdrawal_num_outlet = 3.");
}

// ---- writers ------------------------------------------------------------

class TrsimioResultWriters : public TrsimioResultPart {
 protected:
  // The writer tests start from a file with room for 2 profiles of 40 layers and 4 time steps. If
  // the definition fails here, the test body does not run.
  void SetUp() override {
    MakeAndOpen();
    ASSERT_TRUE(Define(40, 2, 4));
  }
};

TEST_F(TrsimioResultWriters, ProfileRecordOfTwelveWetLayers) {
  // A row-major store of 40 rows of 13 attributes: heights in column 1,
  // salinity (mass fraction) in column 3; layer k sits in row 41 - k.
  constexpr int kRows = 40;
  constexpr int kWidth = 13;
  std::vector<float> store(kRows * kWidth, -1.0F);
  // Rows 29 to 40 are the 12 wet layers, with heights running from 12 in row 29 down to 1 in row
  // 40. The dry rows keep -1, which must not reach the file.
  for (int row = 29; row <= 40; ++row) {
    store[static_cast<std::size_t>((row - 1) * kWidth)] = static_cast<float>(41 - row);  // height of the layer top
    store[static_cast<std::size_t>((row - 1) * kWidth + 2)] = 0.0005F;
  }
  // Salinity is handed over in psu: 0.0005 * 1000 = 0.5. This column is contiguous, whereas the
  // heights are read straight out of the store with a step of 13, so both forms of ColumnValues
  // are used.
  std::vector<float> psu(kRows);
  for (int row = 1; row <= kRows; ++row)
    psu[static_cast<std::size_t>(row - 1)] = store[static_cast<std::size_t>((row - 1) * kWidth + 2)] * 1000.0F;

  const auto outcome = Capture([&] {
    // Comes first because it opens the record that the two profile calls write into. The date is
    // year 2000, day 1, with .5 for noon.
    EXPECT_TRUE(OutputCurrentPeriodInfo_OK(sim, 2000001.5, 29, 40));
    EXPECT_TRUE(OutputCurrentProfileVals_OK(sim, 7, ColumnValues(store.data(), kRows, kWidth), 29, 40));
    EXPECT_TRUE(OutputCurrentProfileVals_OK(sim, 1, ColumnValues(psu), 29, 40));
  });
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));

  EXPECT_EQ(GlobalInt(path, "numProfsWritten"), 1);
  nc::File file;
  ASSERT_EQ(file.Open(path, false), NC_NOERR);
  int id = -1;
  double jd = 0;
  int layers = 0;
  const std::size_t first = 0;
  nc_inq_varid(file.id(), "tovralTime", &id);
  nc_get_var1_double(file.id(), id, &first, &jd);
  nc_inq_varid(file.id(), "tovralLayerCount", &id);
  nc_get_var1_int(file.id(), id, &first, &layers);
  EXPECT_DOUBLE_EQ(jd, simfixture::kJan1st2000 + 0.5);
  // Positions 29 to 40 inclusive: 40 - 29 + 1 = 12.
  EXPECT_EQ(layers, 12);

  const std::vector<float> heights = FloatRecord(path, "tovralLAYER_HTS_Var", 0, 40);
  const std::vector<float> salinity = FloatRecord(path, "tovralSALINITY_Var", 0, 40);
  // The positions above the water keep the fill value and not the store's -1.
  for (int pos = 1; pos <= 28; ++pos) {
    EXPECT_FLOAT_EQ(heights[static_cast<std::size_t>(pos - 1)], -9999.9F) << pos;
    EXPECT_FLOAT_EQ(salinity[static_cast<std::size_t>(pos - 1)], -9999.9F) << pos;
  }
  // A value keeps its row number as its position in the record, so position 29 holds 12 and
  // position 40 holds 1.
  for (int pos = 29; pos <= 40; ++pos) {
    EXPECT_FLOAT_EQ(heights[static_cast<std::size_t>(pos - 1)], static_cast<float>(41 - pos)) << pos;
    EXPECT_FLOAT_EQ(salinity[static_cast<std::size_t>(pos - 1)], 0.5F) << pos;
  }
  EXPECT_FLOAT_EQ(heights[28], 12.0F);  // the surface layer first
  // The second record was never opened: fill values throughout.
  for (float v : FloatRecord(path, "tovralTEMPTURE_Var", 1, 40)) EXPECT_FLOAT_EQ(v, -9999.9F);
}

TEST_F(TrsimioResultWriters, ProfileRecordsBeyondTheFileAndBadDates) {
  // A date that cannot be converted is reported, but the call still returns true and the record is
  // used up.
  auto outcome = Capture([&] { EXPECT_TRUE(OutputCurrentPeriodInfo_OK(sim, 1899001.0, 1, 40)); });
  EXPECT_EQ(Lines(outcome.out).back(),
            " ***  OutputCurrentPeriodInfo_OK:  error getting Julian Day number from ordinal date.");
  EXPECT_TRUE(OutputCurrentPeriodInfo_OK(sim, 2000002.0, 1, 40));
  // The third record goes past the 2 profiles the file was defined for, so netCDF refuses the
  // position.
  outcome = Capture([&] { EXPECT_FALSE(OutputCurrentPeriodInfo_OK(sim, 2000003.0, 1, 40)); });
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_EINVALCOORDS, "NF_PUT_VAR1_DOUBLE", "tovralTime"));
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));
  // The counter includes the refused third record, so it can exceed the number of profiles in the
  // file.
  EXPECT_EQ(GlobalInt(path, "numProfsWritten"), 3);
  nc::File file;
  ASSERT_EQ(file.Open(path, false), NC_NOERR);
  int id = -1;
  double jd = 0;
  const std::size_t first = 0;
  nc_inq_varid(file.id(), "tovralTime", &id);
  nc_get_var1_double(file.id(), id, &first, &jd);
  // The time stored for the record whose date could not be converted.
  EXPECT_DOUBLE_EQ(jd, -9999.0);
}

// No profile record is opened here: these refusals depend on the arguments and on the selected
// variables.
TEST_F(TrsimioResultWriters, ProfileValuesRefused) {
  std::vector<float> values(40, 1.0F);
  // Parameter 0 has no name, so no variable name can be formed from it.
  auto outcome = Capture([&] { EXPECT_FALSE(OutputCurrentProfileVals_OK(sim, 0, ColumnValues(values), 1, 40)); });
  EXPECT_EQ(outcome.out,
            "    OutputCurrentProfileVals_OK:  Error on conversion of 'outputVar'  (which = 0) to string.\n");
  // A parameter that was not selected has no variable.
  outcome = Capture([&] { EXPECT_FALSE(OutputCurrentProfileVals_OK(sim, 3, ColumnValues(values), 1, 40)); });
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_ENOTVAR, "NF_INQ_VARID ", "tovralDENSITY_Var"));
  // Positions beyond the values given.
  std::vector<float> short12(12, 1.0F);
  // Positions count from the start of the full column, so positions 29 to 40 need at least 40
  // values. Passing just the 12 wet ones is not enough.
  outcome = Capture([&] { EXPECT_FALSE(OutputCurrentProfileVals_OK(sim, 2, ColumnValues(short12), 29, 40)); });
  EXPECT_EQ(outcome.out,
            " OutputCurrentProfileVals_OK:  layer positions 29 to 40 do not fit the 12 values given or the 40 "
            "positions of a profile record.\n");
}

TEST_F(TrsimioResultWriters, OutflowsOfTwoOutletsAndTheOverflow) {
  // Before any profile record there is no position to write to.
  auto outcome = Capture([&] { EXPECT_FALSE(OutputCurrentOutflowVals_OK(sim, 1, 461, 5.0F)); });
  Strings expected = NcReport(NC_EINVALCOORDS, "NF_PUT_VARA_REAL", "netCDF variable for outflow attribute");
  expected.push_back(" TrSimIO.OutputCurrentOutflowVals_OK:  error on attempt to write outflow value for");
  expected.push_back("    attribute VOL to netCDF variable withdrawal_OUT1VOL_Var.");
  EXPECT_EQ(WithoutErrorTexts(outcome.out), expected);

  EXPECT_TRUE(OutputCurrentPeriodInfo_OK(sim, 2000001.5, 1, 40));
  // Device 3 is the overflow, which follows the two outlets. The values depend on the device
  // number, so a value written to the wrong device would show.
  for (int device = 1; device <= 3; ++device) {
    EXPECT_TRUE(OutputCurrentOutflowVals_OK(sim, device, 461, 100.0F * device));
    EXPECT_TRUE(OutputCurrentOutflowVals_OK(sim, device, 2, 10.0F + device));
    EXPECT_TRUE(OutputCurrentOutflowVals_OK(sim, device, 1, 0.5F * device));
  }
  // Device 4 lies outside the range and is refused with the limits in the message, unlike the
  // unselected parameter below, which fails for lack of a variable.
  outcome = Capture([&] { EXPECT_FALSE(OutputCurrentOutflowVals_OK(sim, 4, 461, 1.0F)); });
  EXPECT_EQ(outcome.out,
            " TrSimIO.OutputCurrentOutflowVals_OK:  outflow device 4 and parameter 461 lie outside the result part "
            "(devices 1 to 3, parameters 1 to 461).\n");
  outcome = Capture([&] { EXPECT_FALSE(OutputCurrentOutflowVals_OK(sim, 3, 3, 1.0F)); });  // DENSITY: not selected
  EXPECT_EQ(Lines(outcome.out).back(), "    attribute DENSITY to netCDF variable overflow_DENSITY_Var.");
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));

  EXPECT_FLOAT_EQ(FloatRecord(path, "withdrawal_OUT1VOL_Var", 0, 1)[0], 100.0F);
  // Device 2 gives 10 + 2 = 12. For the overflow, device 3, the volume is 300 and the salinity 0.5
  // * 3 = 1.5.
  EXPECT_FLOAT_EQ(FloatRecord(path, "withdrawal_OUT2TEMPTURE_Var", 0, 1)[0], 12.0F);
  EXPECT_FLOAT_EQ(FloatRecord(path, "overflow_VOL_Var", 0, 1)[0], 300.0F);
  EXPECT_FLOAT_EQ(FloatRecord(path, "overflow_SALINITY_Var", 0, 1)[0], 1.5F);
}

// The per-step series wait in memory and reach the file in blocks of a
// couple of thousand values: a long series crosses several blocks, and what
// is held when the SimFile goes away without a close (a stop unwinding past
// it) is written all the same.
TEST_F(TrsimioResultPart, LongStepSeriesCrossBlocksAndReachTheFileWithoutAClose) {
  MakeAndOpen();
  // More than two blocks' worth of steps, so that the series has to be written out while it is
  // still growing.
  constexpr int kSteps = 5000;
  ASSERT_TRUE(Define(4, 2, kSteps));
  // As the heater gives them: held at once where they follow on in a block,
  // through the writer otherwise, which takes each block's first and last.
  int written = 0;
  for (int k = 1; k <= kSteps; ++k) {
    // True means the value has been taken, and it must not be given to the writer again or it
    // would be stored twice. False leaves it to the writer.
    if (HoldFollowingTimeStepEvap(sim, 1.0e-6F * k)) continue;
    ++written;
    ASSERT_TRUE(OutputCurrentTimeStepEvap_OK(sim, 1.0e-6F * k));
  }
  // The writer must be needed at more than one block, but rarely. With blocks of 2000, say, 5000
  // values make 3 blocks, and the first and last of each give 6 calls.
  EXPECT_GT(written, 2);
  EXPECT_LT(written, 20);
  // Past the series' end the value goes to the writer, which refuses it.
  EXPECT_FALSE(HoldFollowingTimeStepEvap(sim, 1.0F));
  // The refused value has not advanced the count.
  EXPECT_EQ(sim.results.timeStepEvapCount, kSteps);
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));
  const auto whole = FloatRecord(path, "tovralEVAP_TIMESTEP_Var", 0, kSteps);
  // Exact equality is meant: the same float expression produced the value, and holding it in
  // memory must not alter it.
  for (int k = 1; k <= kSteps; ++k) ASSERT_EQ(whole[static_cast<std::size_t>(k - 1)], 1.0e-6F * k) << k;

  sim = SimFile{};  // a new run
  MakeAndOpen();
  ASSERT_TRUE(Define(4, 2, kSteps));
  {
    // The open file and the values held for it pass to moved, whose end of scope takes the place
    // of a close.
    SimFile moved = std::move(sim);
    for (int k = 1; k <= 3000; ++k) ASSERT_TRUE(OutputCurrentTimeStepEvap_OK(moved, 2.0e-6F * k));
  }  // destroyed open: the values still held are written before the file closes
  const auto part = FloatRecord(path, "tovralEVAP_TIMESTEP_Var", 0, kSteps);
  for (int k = 1; k <= 3000; ++k) ASSERT_EQ(part[static_cast<std::size_t>(k - 1)], 2.0e-6F * k) << k;
  // Index 3000 is step 3001, the first one never given.
  EXPECT_EQ(part[3000], -9999.9F);
}

// Profile records and daily outflow values wait in memory too, a few hundred
// records at a time. Over several blocks the file must read as if each
// value had been written at once: a record whose variable was skipped keeps
// the fill value, positions below a record's first stay fill, and a second
// write into the current record changes only the positions it covers.
TEST_F(TrsimioResultPart, ProfileAndOutflowRecordsAcrossBlocksReadAsWrittenAtOnce) {
  MakeAndOpen();
  constexpr int kWidth = 40;
  constexpr int kRecords = 600;
  ASSERT_TRUE(Define(kWidth, kRecords, 4));
  // The first position runs through 1 to 30, so the largest position rewritten below is 30 + 3 =
  // 33, still within the 40.
  auto firstOf = [](int rec) { return 1 + rec % 30; };
  // Records 7, 57, 107 and so on, 12 of the 600. They end in 7 and the rewritten ones in 3, so no
  // record is both.
  auto skipped = [](int rec) { return rec % 50 == 7; };
  auto rewritten = [](int rec) { return rec % 10 == 3; };
  std::vector<float> column(kWidth);
  for (int rec = 1; rec <= kRecords; ++rec) {
    ASSERT_TRUE(OutputCurrentPeriodInfo_OK(sim, 2000001.0, firstOf(rec), kWidth));
    // Written before the skip, so the outflow series has a value for each record even where the
    // profile is left out.
    ASSERT_TRUE(OutputCurrentOutflowVals_OK(sim, 1, 461, static_cast<float>(rec)));
    if (skipped(rec)) continue;
    // The value encodes record and position, and the largest, 600040, is still exact in a float.
    // The column is filled from position 1, so values below the first position would be noticed if
    // they reached the file.
    for (int pos = 1; pos <= kWidth; ++pos) column[static_cast<std::size_t>(pos - 1)] = 1000.0F * rec + pos;
    ASSERT_TRUE(OutputCurrentProfileVals_OK(sim, 7, ColumnValues(column), firstOf(rec), kWidth));
    if (rewritten(rec)) {
      std::fill(column.begin(), column.end(), -1.0F);
      // Overwrites two positions in the middle of the current record. The rest must keep the
      // values of the first write, although both may still be in memory.
      ASSERT_TRUE(OutputCurrentProfileVals_OK(sim, 7, ColumnValues(column), firstOf(rec) + 2, firstOf(rec) + 3));
    }
  }
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));

  EXPECT_EQ(GlobalInt(path, "numProfsWritten"), kRecords);
  const auto outflow = FloatRecord(path, "withdrawal_OUT1VOL_Var", 0, kRecords);
  for (int rec = 1; rec <= kRecords; ++rec) {
    ASSERT_EQ(outflow[static_cast<std::size_t>(rec - 1)], static_cast<float>(rec)) << rec;
  }
  for (int rec = 1; rec <= kRecords; ++rec) {
    const auto heights = FloatRecord(path, "tovralLAYER_HTS_Var", static_cast<std::size_t>(rec - 1), kWidth);
    for (int pos = 1; pos <= kWidth; ++pos) {
      // Rebuilds what immediate writing would have left: fill for a skipped record or below the
      // first position, -1 at the two rewritten positions, and the encoded value elsewhere.
      float expected = 1000.0F * rec + pos;
      if (skipped(rec) || pos < firstOf(rec)) {
        expected = kResultFill;
      } else if (rewritten(rec) && pos >= firstOf(rec) + 2 && pos <= firstOf(rec) + 3) {
        expected = -1.0F;
      }
      ASSERT_EQ(heights[static_cast<std::size_t>(pos - 1)], expected) << rec << " " << pos;
    }
  }
}

// The series take no index: the calls fill them one after the other, each series with its own
// place.
TEST_F(TrsimioResultWriters, SeriesFilledInCallOrderUpToTheirLength) {
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(OutputCurrentTimeStepEvap_OK(sim, 0.001F * k));
  // The fifth value does not fit the 4 time steps and is refused with the status for a bad
  // position.
  auto outcome = Capture([&] { EXPECT_FALSE(OutputCurrentTimeStepEvap_OK(sim, 1.0F)); });
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_EINVALCOORDS, "NF_PUT_VAR1_REAL", "tovralEVAP_TIMESTEP_Var"));
  EXPECT_TRUE(OutputCurrentDailyEvap_OK(sim, 0.004F));
  EXPECT_TRUE(OutputCurrentSunTimes_OK(sim, 21600, 64800));
  // The stability calculation is off: the file has no Monin-Obukhov variable.
  EXPECT_FALSE(HoldFollowingLmon_ob(sim, 10.0F));
  outcome = Capture([&] { EXPECT_FALSE(OutputCurrentLmon_ob_OK(sim, 10.0F)); });
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_ENOTVAR, "NF_PUT_VAR1_REAL", "tovralL_MON_OB_Var"));
  EXPECT_TRUE(EXITTRSIMIO_OK(sim));

  EXPECT_EQ(FloatRecord(path, "tovralEVAP_TIMESTEP_Var", 0, 4), (std::vector<float>{0.001F, 0.002F, 0.003F, 0.004F}));
  // The file covers 2 days and one was written, so the second keeps the fill value.
  EXPECT_EQ(FloatRecord(path, "tovralEVAP_DAILY_Var", 0, 2), (std::vector<float>{0.004F, -9999.9F}));
  nc::File file;
  ASSERT_EQ(file.Open(path, false), NC_NOERR);
  int id = -1;
  std::vector<int> sunrise(2), sunset(2);
  nc_inq_varid(file.id(), "tovralSUNRISE_Var", &id);
  nc_get_var_int(file.id(), id, sunrise.data());
  nc_inq_varid(file.id(), "tovralSUNSET_Var", &id);
  nc_get_var_int(file.id(), id, sunset.data());
  // The int series have their own fill value, -9999, without the fraction.
  EXPECT_EQ(sunrise, (std::vector<int>{21600, -9999}));
  EXPECT_EQ(sunset, (std::vector<int>{64800, -9999}));
}

TEST_F(TrsimioResultPart, AStopAfterResultsWereWrittenStillLeavesThemOnDisk) {
  Make();
  const auto outcome = Capture([&] {
    // Local to the captured code, so that the stop destroys it on the way out. No close is called.
    SimFile run;
    InitTrSimIO_OK(run, path);
    SetSizes_OK(run, 40, 2, 4);
    OutputCurrentPeriodInfo_OK(run, 2000001.5, 29, 40);
    OutputCurrentOutflowVals_OK(run, 1, 461, 7.0F);  // held in memory with its series
    zlt::Stop("some later failure");
  });
  ASSERT_TRUE(outcome.stopped);
  // Record count, outflow and layer count are all read back from disk, which shows that the held
  // values were written and the file properly closed.
  EXPECT_EQ(GlobalInt(path, "numProfsWritten"), 1);
  EXPECT_EQ(FloatRecord(path, "withdrawal_OUT1VOL_Var", 0, 1)[0], 7.0F);
  nc::File file;
  ASSERT_EQ(file.Open(path, false), NC_NOERR);
  int id = -1;
  int layers = 0;
  const std::size_t first = 0;
  nc_inq_varid(file.id(), "tovralLayerCount", &id);
  nc_get_var1_int(file.id(), id, &first, &layers);
  EXPECT_EQ(layers, 12);
}

}  // namespace
