/*
 * Runs the netCDF wrappers against a real file in a temporary directory and checks them from two
 * sides: the text they print, and the file contents as the netCDF C API sees them. A wrapper call
 * goes through Capture, which yields its output and whether it stopped the program; Report, Fatal
 * and Join build the expected lines. The base fixture hands each test a new file in define mode,
 * while the derived one adds dimensions and variables and switches to data mode. Ids from the
 * wrappers count from 1 and library ids from 0, so comparisons between the two go through
 * ToLibraryId and FromLibraryId.
 */
#include "common/hlnetcdfops.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "support/testsupport.hpp"

namespace hl = hlnetcdfops;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

namespace {

// The lines CheckNCStatus writes for a failure (without the fatal tail).
Strings Report(const std::string& command, const std::string& procedure, const std::optional<std::string>& entity,
               int status) {
  // The command and procedure go in as given, so callers pass them already trimmed and, for long
  // labels, already cut.
  Strings lines{" CheckNCStatus:  An error occurred whilst executing netCDF command " + command + ".",
                "    This occurred in procedure " + procedure};
  // Without an entity this line is left out altogether, so the status line moves from index 3 to
  // index 2.
  if (entity) lines.push_back("    while operating on netCDF entity " + *entity + ".");
  lines.push_back("    netCDF status value = " + std::to_string(status));
  // The error text is fetched by status instead of being spelled out, so the expectation follows
  // the wording of the installed library.
  lines.push_back("    " + std::string(ftext::TrimRight(nc::ErrorText(status))));
  return lines;
}

// Takes its argument by value and extends that copy. The empty line and the halt line come after a
// complete report, so this must wrap the last report of an expected output.
Strings Fatal(Strings lines) {
  lines.push_back("");
  lines.push_back(" FATAL ERROR. Program halts.");
  return lines;
}

// Keeps the order of printing: the lines of a come first, then those of b. Used where one call
// produces two reports.
Strings Join(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Checks only how the program stopped. The printed lines are compared separately by each test,
// because they differ with command and entity.
void ExpectFatalStop(const testsupport::Outcome& outcome) {
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, "CheckNCStatus: fatal error");
  EXPECT_EQ(outcome.exitStatus, zlt::kExitFailure);
}

// Reads an attribute through the C API in two steps, since the library stores no terminator and
// the length must be known first. An attribute that cannot be found gives "<missing>", which keeps
// it distinct from one that exists with length 0 and gives "".
std::string TextAttribute(int ncid, int libVarId, const char* name) {
  std::size_t length = 0;
  if (nc_inq_attlen(ncid, libVarId, name, &length) != NC_NOERR) return "<missing>";
  std::string value(length, '?');
  if (length > 0) nc_get_att_text(ncid, libVarId, name, value.data());
  return value;
}

// Gives each test its own file, open in define mode, so dimensions and variables can be defined at
// once and ids start from 1 again.
class HlNetcdfOps : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs with ncid still at
    // -1.
    ASSERT_EQ(file.Create(dir.file("test.nc")), NC_NOERR);
    ncid = file.id();
  }

  // Library id of a variable, through the C API.
  int LibVar(const char* name) const {
    int id = -1;
    // EXPECT only records a failed lookup and lets the test go on; the streamed name tells which
    // variable was not found.
    EXPECT_EQ(nc_inq_varid(ncid, name, &id), NC_NOERR) << name;
    return id;
  }

  // Declared before file, so it is destroyed after it: members go in reverse order, and the
  // directory outlasts the file object inside it.
  testsupport::TempDir dir;
  nc::File file;
  int ncid = -1;
};

// ---- Status check ----------------------------------------------------------

TEST(CheckNCStatus, WritesNothingForNoError) {
  // The fatal flag is set on purpose: a status of NC_NOERR must win over it, with neither output
  // nor a stop.
  auto outcome = Capture([] { hl::CheckNCStatus(NC_NOERR, true, "NF_REDEF", "Proc", "entity"); });
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(outcome.out, "");
}

TEST(CheckNCStatus, ReportsWithAndWithoutEntityAndStopsOnlyWhenFatal) {
  // The cases cover both values of fatal, each with and without an entity.
  struct Case {
    bool fatal;
    std::optional<std::string_view> entity;
    Strings expected;
  };
  const Case cases[] = {
      {false, "myVar   ", Report("NF_INQ_VARID", "NC_VarID", "myVar", NC_ENOTVAR)},
      {false, std::nullopt, Report("NF_INQ_VARID", "NC_VarID", std::nullopt, NC_ENOTVAR)},
      {true, "myVar", Fatal(Report("NF_INQ_VARID", "NC_VarID", "myVar", NC_ENOTVAR))},
      {true, std::nullopt, Fatal(Report("NF_INQ_VARID", "NC_VarID", std::nullopt, NC_ENOTVAR))},
  };
  for (const Case& c : cases) {
    // Command and procedure carry trailing blanks that the expected lines lack, as does the entity
    // in the first case, so trimming is checked along with the layout.
    auto outcome = Capture([&] { hl::CheckNCStatus(NC_ENOTVAR, c.fatal, "NF_INQ_VARID  ", "NC_VarID  ", c.entity); });
    EXPECT_EQ(Lines(outcome.out), c.expected);
    if (c.fatal) {
      ExpectFatalStop(outcome);
    } else {
      EXPECT_FALSE(outcome.stopped);
    }
  }
  // Pins one line as literal text, so that the expectations do not rest on Report alone. Index 2
  // is the status line because no entity is given.
  EXPECT_EQ(Report("X", "Y", std::nullopt, NC_ENOTVAR)[2], "    netCDF status value = -49");
}

// ---- Modes, global attribute, dimensions -----------------------------------

TEST_F(HlNetcdfOps, ModeSwitchesAreSilentAndASecondRedefineStops) {
  // The fixture leaves the file in define mode, so ending comes first and redefining second.
  // Afterwards the file is in define mode again, which the next step relies on.
  auto ok = Capture([&] {
    hl::EndNCdefMode(ncid, "sim.nc");
    hl::ReDefineNCfile(ncid, "sim.nc");
  });
  EXPECT_FALSE(ok.stopped);
  EXPECT_EQ(ok.out, "");

  auto twice = Capture([&] { hl::ReDefineNCfile(ncid, "sim.nc  "); });
  ExpectFatalStop(twice);
  EXPECT_EQ(Lines(twice.out), Fatal(Report("NF_REDEF", "ReDefineNCfile", "sim.nc", NC_EINDEFINE)));

  // Leaves define mode through the C API, so the wrapper call below is the second attempt and
  // fails. It passes no file name, hence the report without an entity line.
  ASSERT_EQ(nc_enddef(ncid), NC_NOERR);
  auto endTwice = Capture([&] { hl::EndNCdefMode(ncid); });
  ExpectFatalStop(endTwice);
  EXPECT_EQ(Lines(endTwice.out), Fatal(Report("NF_ENDDEF", "EndNCdefMode", std::nullopt, NC_ENOTINDEFINE)));
}

TEST_F(HlNetcdfOps, GlobalAttributeIsTrimmedAndOnlyReportedInDataMode) {
  auto ok = Capture([&] {
    hl::WriteNCGlobalAttrib(ncid, "note  ", "Geochemistry database   ");
    // An all-blank value is trimmed to nothing, yet the attribute is still created: it reads back
    // as "" and not as "<missing>".
    hl::WriteNCGlobalAttrib(ncid, "blank", "    ");
  });
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(TextAttribute(ncid, NC_GLOBAL, "note"), "Geochemistry database");
  EXPECT_EQ(TextAttribute(ncid, NC_GLOBAL, "blank"), "");

  // A new attribute needs define mode. Unlike the definition wrappers, this one reports the
  // failure without stopping, and the attribute stays absent.
  ASSERT_EQ(nc_enddef(ncid), NC_NOERR);
  auto dataMode = Capture([&] { hl::WriteNCGlobalAttrib(ncid, "late", "too late"); });
  EXPECT_FALSE(dataMode.stopped);
  EXPECT_EQ(Lines(dataMode.out), Report("NF_PUT_ATT_TEXT", "WriteNCGlobalAttrib", "late", NC_ENOTINDEFINE));
  EXPECT_EQ(TextAttribute(ncid, NC_GLOBAL, "late"), "<missing>");
}

TEST_F(HlNetcdfOps, DimensionsAreNumberedFromOneAndLengthZeroIsUnlimited) {
  int rows = 0;
  int recs = 0;
  auto ok = Capture([&] {
    hl::DefineNCdimension(ncid, "Num_Comps  ", 5, "Caller", rows);
    hl::DefineNCdimension(ncid, "time", 0, "Caller", recs);
  });
  EXPECT_EQ(ok.out, "");
  // These are the library's ids 0 and 1 raised by one. Both variables started at 0, so a call that
  // left them alone would show up here.
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(recs, 2);
  std::size_t length = 0;
  ASSERT_EQ(nc_inq_dimlen(ncid, hl::ToLibraryId(rows), &length), NC_NOERR);
  EXPECT_EQ(length, 5U);
  // The library answers -1 when there is no unlimited dimension, so -2 marks a value that was
  // never set.
  int unlimited = -2;
  ASSERT_EQ(nc_inq_unlimdim(ncid, &unlimited), NC_NOERR);
  EXPECT_EQ(hl::FromLibraryId(unlimited), recs);

  EXPECT_EQ(hl::NC_DimSize(ncid, "Num_Comps"), 5);
  // No record has been written yet, so the unlimited dimension has a current length of 0.
  EXPECT_EQ(hl::NC_DimSize(ncid, "time  "), 0);

  int again = 77;
  // The name is taken, so the library refuses it even with another length. The report names both
  // the wrapper and its caller, the caller without its trailing blanks.
  auto duplicate = Capture([&] { hl::DefineNCdimension(ncid, "Num_Comps", 3, "MyCaller   ", again); });
  ExpectFatalStop(duplicate);
  EXPECT_EQ(Lines(duplicate.out),
            Fatal(Report("NF_DEF_DIM", "DefineNCdimension invoked by MyCaller", "Num_Comps", NC_ENAMEINUSE)));
}

// The failed name lookup does not end NC_DimSize: it goes on to ask for the length, which fails
// too. That gives two reports from one call, and the result becomes -9999 instead of a size.
TEST_F(HlNetcdfOps, MissingDimensionGivesTwoReportsAndMinus9999) {
  int result = 0;
  auto outcome = Capture([&] { result = hl::NC_DimSize(ncid, "Num_Phases"); });
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(result, -9999);
  EXPECT_EQ(Lines(outcome.out), Join(Report("NF_INQ_DIMID", "NC_DimSize", "Num_Phases", NC_EBADDIM),
                                     Report("NF_INQ_DIMLEN", "NC_DimSize", "Num_Phases", NC_EBADDIM)));
}

TEST_F(HlNetcdfOps, VariableIdByName) {
  int dim = 0;
  // Dimension and variables are made through the C API, so the ids found by name are compared with
  // ids the wrappers had no part in. Variable "b" has library id 1 and must come back as 2.
  ASSERT_EQ(nc_def_dim(ncid, "n", 3, &dim), NC_NOERR);
  int libA = -1;
  int libB = -1;
  ASSERT_EQ(nc_def_var(ncid, "a", NC_INT, 1, &dim, &libA), NC_NOERR);
  ASSERT_EQ(nc_def_var(ncid, "b", NC_INT, 1, &dim, &libB), NC_NOERR);

  int idB = 0;
  auto found = Capture([&] { idB = hl::NC_VarID(ncid, "b   "); });
  EXPECT_EQ(found.out, "");
  EXPECT_EQ(idB, 2);
  EXPECT_EQ(hl::ToLibraryId(idB), libB);
  EXPECT_EQ(hl::NC_VarID(ncid, "a"), 1);

  int missing = 0;
  auto notFound = Capture([&] { missing = hl::NC_VarID(ncid, "COMP_EltName"); });
  EXPECT_FALSE(notFound.stopped);
  // The caller gets -9999, a value no valid id can have, since valid ids start from 1.
  EXPECT_EQ(missing, -9999);
  EXPECT_EQ(Lines(notFound.out), Report("NF_INQ_VARID", "NC_VarID", "COMP_EltName", -49));
}

TEST(CheckIDValue, ReportsIdsBelowOneAndStopsOnlyWhenAsked) {
  // 1 is the smallest valid id, so it passes silently even with the stop flag set.
  EXPECT_EQ(Capture([] { hl::CheckIDValue(1, true, "InitGeochemRdr", "COMP_EltName"); }).out, "");

  // 0 lies just below the valid range, and -9999 is what NC_VarID returns for a name it cannot
  // find.
  for (int id : {0, -9999}) {
    auto outcome = Capture([&] { hl::CheckIDValue(id, false, "InitGeochemRdr   ", "COMP_EltName   "); });
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(Lines(outcome.out), (Strings{"", " CheckIDValue:  called from InitGeochemRdr",
                                           " ***!  Invalid netCDF ID value obtained for COMP_EltName .",
                                           "       netCDF_ID = " + std::to_string(id), ""}));
  }
  auto stopping = Capture([] { hl::CheckIDValue(-9999, true, "InitGeochemRdr", "COMP_EltName"); });
  EXPECT_TRUE(stopping.stopped);
  EXPECT_EQ(stopping.stopMessage, "CheckIDValue: netCDF ID value is invalid.");
  EXPECT_EQ(stopping.exitStatus, zlt::kExitFailure);
  // The same five lines as without a stop: unlike CheckNCStatus, this check prints no extra halt
  // lines.
  EXPECT_EQ(Lines(stopping.out).size(), 5U);
}

// ---- Variable definition ---------------------------------------------------

TEST_F(HlNetcdfOps, DefinesEachTypeWithItsAttributes) {
  int comps = 0;
  int len = 0;
  hl::DefineNCdimension(ncid, "Num_Comps", 4, "T", comps);
  hl::DefineNCdimension(ncid, "Len32", 32, "T", len);
  // Dimensions are listed in the library's own order, slowest varying first, so a row of this
  // shape is one component with 32 characters.
  const int shape2D[] = {comps, len};
  int vInt = 0, vSP = 0, vDP = 0, vChr = 0, vScalar = 0, vSP2 = 0;
  // The inputs differ on purpose: trailing blanks in a name and long name, all-blank long name and
  // units, a fill text of three characters, and a dimension list holding only 0, which defines a
  // scalar.
  auto outcome = Capture([&] {
    hl::DefineNCVarAndAttribs_1D_INT(ncid, "COMP_Charge  ", comps, "Charge  ", "-", -9999, "T", vInt);
    hl::DefineNCVarAndAttribs_1D_SP(ncid, "EVAP", comps, "Evaporation", "m", -9999.9F, "T", vSP);
    hl::DefineNCVarAndAttribs_1D_DP(ncid, "COMP_Mass", comps, "   ", "    ", -9999.9, "T", vDP);
    hl::DefineNCVarAndAttribs_nD_CHR(ncid, "COMP_EltName", shape2D, "Element name", "XYZ", "T", vChr);
    hl::DefineNCVarAndAttribs_nD_INT(ncid, "Count", std::vector<int>{0}, "A scalar", "", 0, "T", vScalar);
    hl::DefineNCVarAndAttribs_nD_SP(ncid, "Stoich", shape2D, "Coefficients", "mol", 1.5F, "T", vSP2);
  });
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(outcome.out, "");

  // One row for each variable, in order of definition, since the loop below compares the ids with
  // a running count.
  struct Expected {
    int id;
    const char* name;
    nc_type type;
    std::vector<int> dims;  // interface ids
    std::string longName;
    std::string units;      // "<missing>" for char
    std::string format;
  };
  const Expected expected[] = {
      {vInt, "COMP_Charge", NC_INT, {comps}, "Charge", "-", "(I0)"},
      {vSP, "EVAP", NC_FLOAT, {comps}, "Evaporation", "m", "(ES13.6)"},
      {vDP, "COMP_Mass", NC_DOUBLE, {comps}, "", "", "(ES20.13)"},
      {vChr, "COMP_EltName", NC_CHAR, {comps, len}, "Element name", "<missing>", "(A)"},
      {vScalar, "Count", NC_INT, {}, "A scalar", "", "(I0)"},
      {vSP2, "Stoich", NC_FLOAT, {comps, len}, "Coefficients", "mol", "(ES13.6)"},
  };
  int ordinal = 1;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.id, ordinal++);  // ids are handed out from 1 in order of definition
    const int lib = LibVar(e.name);
    EXPECT_EQ(hl::FromLibraryId(lib), e.id);
    nc_type type = NC_NAT;
    int ndims = -1;
    int dims[NC_MAX_VAR_DIMS];
    ASSERT_EQ(nc_inq_var(ncid, lib, nullptr, &type, &ndims, dims, nullptr), NC_NOERR);
    EXPECT_EQ(type, e.type);
    std::vector<int> got;
    // The library returns its own dimension ids, so each is raised to the wrappers' numbering
    // before the lists are compared.
    for (int k = 0; k < ndims; ++k) got.push_back(hl::FromLibraryId(dims[k]));
    EXPECT_EQ(got, e.dims);
    EXPECT_EQ(TextAttribute(ncid, lib, "long_name"), e.longName);
    EXPECT_EQ(TextAttribute(ncid, lib, "units"), e.units);
    EXPECT_EQ(TextAttribute(ncid, lib, "FORTRAN_format"), e.format);
    nc_type fillType = NC_NAT;
    std::size_t fillLength = 0;
    // The fill attribute must be a single value of the variable's own type, as netCDF requires, so
    // type and length are checked for every variable here and the values below.
    ASSERT_EQ(nc_inq_att(ncid, lib, "_FillValue", &fillType, &fillLength), NC_NOERR);
    EXPECT_EQ(fillType, e.type);
    EXPECT_EQ(fillLength, 1U);
  }
  int fillInt = 0;
  float fillSP = 0;
  double fillDP = 0;
  ASSERT_EQ(nc_get_att_int(ncid, LibVar("COMP_Charge"), "_FillValue", &fillInt), NC_NOERR);
  ASSERT_EQ(nc_get_att_float(ncid, LibVar("EVAP"), "_FillValue", &fillSP), NC_NOERR);
  ASSERT_EQ(nc_get_att_double(ncid, LibVar("COMP_Mass"), "_FillValue", &fillDP), NC_NOERR);
  EXPECT_EQ(fillInt, -9999);
  // Exact comparison works because the value is stored and read as float. The F suffix matters:
  // -9999.9 as a double is a different number.
  EXPECT_EQ(fillSP, -9999.9F);
  EXPECT_EQ(fillDP, -9999.9);
  EXPECT_EQ(TextAttribute(ncid, LibVar("COMP_EltName"), "_FillValue"), "X");  // first character only
}

// Checks the order in which attributes are created, which lookups by name cannot show. A char
// variable gets no units, so its list has three entries instead of four.
TEST_F(HlNetcdfOps, AttributesStandInTheirOrderInTheFile) {
  int dim = 0;
  int intVar = 0;
  int chrVar = 0;
  hl::DefineNCdimension(ncid, "n", 2, "T", dim);
  hl::DefineNCVarAndAttribs_1D_INT(ncid, "ivar", dim, "An int", "count", -9999, "T", intVar);
  hl::DefineNCVarAndAttribs_nD_CHR(ncid, "cvar", std::vector<int>{dim}, "A text", " ", "T", chrVar);
  // Closing puts the header on disk, where the separate ncdump process can read it.
  ASSERT_EQ(file.Close(), NC_NOERR);

  const std::string header = testsupport::Shell("ncdump -h '" + dir.file("test.nc") + "'");
  Strings attributes;
  for (const std::string& line : Lines(header)) {
    // Keeps only the attribute lines and drops their indentation; dimensions, declarations and the
    // like are skipped.
    if (line.find(":long_name") != std::string::npos || line.find(":units") != std::string::npos ||
        line.find(":_FillValue") != std::string::npos || line.find(":FORTRAN_format") != std::string::npos) {
      attributes.push_back(line.substr(line.find_first_not_of(" \t")));
    }
  }
  EXPECT_EQ(attributes, (Strings{"ivar:long_name = \"An int\" ;", "ivar:units = \"count\" ;",
                                 "ivar:_FillValue = -9999 ;", "ivar:FORTRAN_format = \"(I0)\" ;",
                                 "cvar:long_name = \"A text\" ;", "cvar:_FillValue = \" \" ;",
                                 "cvar:FORTRAN_format = \"(A)\" ;"}))
      << header;
}

// A label is the definer's name, " invoked by " and the caller, cut to 64 characters. For INT that
// is 28 + 12 + 25 = 65, so the final K is lost; for SP it is 27 + 12 + 25 = 64, which just fits.
// The 1D definers report under the nD names.
TEST_F(HlNetcdfOps, DefinitionFailuresStopWithLabelsCutTo64Characters) {
  int dim = 0;
  hl::DefineNCdimension(ncid, "n", 2, "T", dim);
  const std::string caller = "SetSizesForMetAndAtmos_OK";  // 25 characters
  const std::vector<int> dims{dim};
  using Definer = std::function<void(int&)>;
  struct Case {
    Definer define;
    std::string label;
  };
  const Case cases[] = {
      {[&](int& id) { hl::DefineNCVarAndAttribs_1D_INT(ncid, "v", dim, "L", "U", -9999, caller, id); },
       "DefineNCVarAndAttribs_nD_INT invoked by SetSizesForMetAndAtmos_O"},
      {[&](int& id) { hl::DefineNCVarAndAttribs_nD_CHR(ncid, "v", dims, "L", " ", caller, id); },
       "DefineNCVarAndAttribs_nD_CHR invoked by SetSizesForMetAndAtmos_O"},
      {[&](int& id) { hl::DefineNCVarAndAttribs_1D_SP(ncid, "v", dim, "L", "U", -9999.9F, caller, id); },
       "DefineNCVarAndAttribs_nD_SP invoked by SetSizesForMetAndAtmos_OK"},
      {[&](int& id) { hl::DefineNCVarAndAttribs_nD_DP(ncid, "v", dims, "L", "U", -9999.9, caller, id); },
       "DefineNCVarAndAttribs_nD_DP invoked by SetSizesForMetAndAtmos_OK"},
  };
  int first = 0;
  // Takes the name "v", so that every case below fails with NC_ENAMEINUSE. Nothing gets defined by
  // the failing calls, and the same file serves all cases.
  hl::DefineNCVarAndAttribs_1D_INT(ncid, "v", dim, "L", "U", -9999, "T", first);
  for (const Case& c : cases) {
    int id = 0;
    auto outcome = Capture([&] { c.define(id); });
    ExpectFatalStop(outcome);
    EXPECT_EQ(Lines(outcome.out), Fatal(Report("NF_DEF_VAR", c.label, "v", NC_ENAMEINUSE)));
  }

  // A dimension id that does not exist, and definition in data mode.
  int id = 0;
  // Only one dimension exists, so id 9 matches none, and the library rejects it before "w" is
  // created.
  auto badDim = Capture([&] { hl::DefineNCVarAndAttribs_1D_DP(ncid, "w", 9, "L", "U", 0.0, "Me", id); });
  ExpectFatalStop(badDim);
  EXPECT_EQ(Lines(badDim.out), Fatal(Report("NF_DEF_VAR", "DefineNCVarAndAttribs_nD_DP invoked by Me", "w",
                                            NC_EBADDIM)));
  ASSERT_EQ(nc_enddef(ncid), NC_NOERR);
  auto dataMode = Capture([&] { hl::DefineNCVarAndAttribs_1D_DP(ncid, "w", dim, "L", "U", 0.0, "Me", id); });
  ExpectFatalStop(dataMode);
  EXPECT_EQ(Lines(dataMode.out), Fatal(Report("NF_DEF_VAR", "DefineNCVarAndAttribs_nD_DP invoked by Me", "w",
                                              NC_ENOTINDEFINE)));
}

// ---- Writing and reading ---------------------------------------------------

// A file in data mode with the variables of a geochemistry database part.
class HlNetcdfData : public HlNetcdfOps {
 protected:
  // The base part must run first, because it opens the file and sets ncid. Dimensions come before
  // the variables that use them, and ending define mode comes last, since the tests write and read
  // data.
  void SetUp() override {
    HlNetcdfOps::SetUp();
    hl::DefineNCdimension(ncid, "Num_Comps", 3, "T", comps);
    hl::DefineNCdimension(ncid, "Len", 8, "T", len);
    hl::DefineNCdimension(ncid, "Num_Coefs", 6, "T", coefs);
    // Length 0 makes this dimension unlimited, so Steps is a record variable that starts without
    // records.
    hl::DefineNCdimension(ncid, "time", 0, "T", time);
    hl::DefineNCVarAndAttribs_1D_INT(ncid, "COMP_Charge", comps, "Charge", "-", -9999, "T", charge);
    hl::DefineNCVarAndAttribs_1D_DP(ncid, "COMP_Mass", comps, "Mass", "g/mol", -9999.9, "T", mass);
    hl::DefineNCVarAndAttribs_nD_SP(ncid, "Stoich", std::vector<int>{comps, coefs}, "Coefficients", "-",
                                    -9999.9F, "T", stoich);
    hl::DefineNCVarAndAttribs_nD_CHR(ncid, "COMP_Name", std::vector<int>{comps, len}, "Name", " ", "T", names);
    hl::DefineNCVarAndAttribs_1D_INT(ncid, "Steps", time, "Steps", "-", -9999, "T", steps);
    // A char variable without a fill attribute: the library fills it with NULs.
    int libDims[2] = {hl::ToLibraryId(comps), hl::ToLibraryId(len)};
    ASSERT_EQ(nc_def_var(ncid, "Raw", NC_CHAR, 2, libDims, &rawLib), NC_NOERR);
    hl::EndNCdefMode(ncid);
  }

  // Reads a whole row of 8 characters, the length of Len, through the C API. The row counts from 1
  // and is lowered by one for the library; question marks left in the result mean that the read
  // failed.
  std::string Row(const char* var, int row) const {
    std::string text(8, '?');
    const std::size_t start[2] = {static_cast<std::size_t>(row - 1), 0};
    const std::size_t count[2] = {1, 8};
    EXPECT_EQ(nc_get_vara_text(ncid, LibVar(var), start, count, text.data()), NC_NOERR);
    return text;
  }

  int comps = 0, len = 0, coefs = 0, time = 0;
  // These are ids in the wrappers' numbering, except rawLib, which comes straight from the library
  // and counts from 0.
  int charge = 0, mass = 0, stoich = 0, names = 0, steps = 0, rawLib = -1;
};

TEST_F(HlNetcdfData, WrittenValuesReadBackThroughTheLibraryAndTheReaders) {
  // Holds five values while only four are written, so 5.0 must not turn up in the file.
  const std::vector<float> coefficients{1.0F, -2.5F, 3.25F, 4.0F, 5.0F};
  auto writes = Capture([&] {
    hl::WriteNC_var_0Dinto1D_INT(ncid, -2, charge, 3, "COMP_Charge");
    hl::WriteNC_var_0Dinto1D_DP(ncid, 40.078, mass, 2, "COMP_Mass");
    hl::WriteNC_var_1Dinto2D_SP(ncid, coefficients, 4, stoich, 2, "Stoich");
    hl::WriteNC_var_1Dinto2D_CHR(ncid, "Ca      ", names, 2, "COMP_Name");
  });
  EXPECT_FALSE(writes.stopped);
  EXPECT_EQ(writes.out, "");

  // Through the library: 1-based index i is element i-1, row j is outer index j-1.
  int charges[3] = {};
  ASSERT_EQ(nc_get_var_int(ncid, LibVar("COMP_Charge"), charges), NC_NOERR);
  // Element 1 was never written and so holds the fill value given at definition.
  EXPECT_EQ(charges[0], -9999);
  EXPECT_EQ(charges[2], -2);
  double masses[3] = {};
  ASSERT_EQ(nc_get_var_double(ncid, LibVar("COMP_Mass"), masses), NC_NOERR);
  EXPECT_EQ(masses[1], 40.078);
  float grid[3][6] = {};
  ASSERT_EQ(nc_get_var_float(ncid, LibVar("Stoich"), &grid[0][0]), NC_NOERR);
  // Row 2 has the four written values, then fill values in columns 5 and 6.
  EXPECT_EQ(std::vector<float>(grid[1], grid[1] + 6),
            (std::vector<float>{1.0F, -2.5F, 3.25F, 4.0F, -9999.9F, -9999.9F}));
  EXPECT_EQ(grid[0][0], -9999.9F);
  EXPECT_EQ(Row("COMP_Name", 2), "Ca      ");

  // Through the readers, by name and by id.
  int value = 0;
  double dvalue = 0;
  std::vector<float> row(4, 0.0F);
  std::string text(8, '*');
  auto reads = Capture([&] {
    hl::ReadNC_var_0Dfrom1D_INT(ncid, "COMP_Charge", 3, "T", value);
    // This read passes the variable id as last argument; the other three leave it out and find the
    // variable by name.
    hl::ReadNC_var_0Dfrom1D_DP(ncid, "COMP_Mass", 2, "T", dvalue, mass);
    // Takes its count from the size of row, here 4, where the CHR reader is told its count.
    hl::ReadNC_var_1Dfrom2D_FULL_SP(ncid, "Stoich", 2, "T", row);
    hl::ReadNC_var_1Dfrom2D_CHR(ncid, "COMP_Name", 8, 2, "T", text);
  });
  EXPECT_FALSE(reads.stopped);
  EXPECT_EQ(reads.out, "");
  EXPECT_EQ(value, -2);
  EXPECT_EQ(dvalue, 40.078);
  EXPECT_EQ(row, (std::vector<float>{1.0F, -2.5F, 3.25F, 4.0F}));  // 4 places of a row of 6
  EXPECT_EQ(text, "Ca      ");
}

// The count written ends at the last nonblank character, so a shorter text does not clear what an
// earlier, longer one left behind: after "ABCDEF", writing "XY" gives "XYCDEF". The calls build on
// each other and must keep their order.
TEST_F(HlNetcdfData, CharWriterWritesUpToTheLastNonBlank) {
  hl::WriteNC_var_1Dinto2D_CHR(ncid, "ABCDEF", names, 1, "COMP_Name");
  hl::WriteNC_var_1Dinto2D_CHR(ncid, "        ", names, 1, "COMP_Name");
  EXPECT_EQ(Row("COMP_Name", 1), "ABCDEF  ");  // all blank: nothing written
  hl::WriteNC_var_1Dinto2D_CHR(ncid, "XY    ", names, 1, "COMP_Name");
  EXPECT_EQ(Row("COMP_Name", 1), "XYCDEF  ");  // two characters written
  hl::WriteNC_var_1Dinto2D_CHR(ncid, "", names, 1, "COMP_Name");
  EXPECT_EQ(Row("COMP_Name", 1), "XYCDEF  ");
}

TEST_F(HlNetcdfData, CharReaderFillsOnlyTheFirstCountCharacters) {
  hl::WriteNC_var_1Dinto2D_CHR(ncid, "Mg", names, 3, "COMP_Name");
  std::string text = "abcdefgh";
  // Reads 3 characters of row 3: "Mg" and the blank fill character after it. The remaining five
  // places of the text keep "defgh".
  hl::ReadNC_var_1Dfrom2D_CHR(ncid, "COMP_Name", 3, 3, "T", text, names);
  EXPECT_EQ(text, "Mg defgh");

  // Never-written characters of a variable without a fill attribute are NULs
  // in the file; they read as blanks.
  std::string raw = "abcdefgh";
  hl::ReadNC_var_1Dfrom2D_CHR(ncid, "Raw", 5, 1, "T", raw);
  EXPECT_EQ(raw, "     fgh");
}

TEST_F(HlNetcdfData, ReaderWithAnIdNeverLooksUpTheName) {
  hl::WriteNC_var_0Dinto1D_INT(ncid, 7, charge, 1, "COMP_Charge");
  int value = 0;
  // A lookup of this name would print a report, so empty output shows that the given id was used
  // directly.
  auto outcome = Capture([&] { hl::ReadNC_var_0Dfrom1D_INT(ncid, "NoSuchName", 1, "T", value, charge); });
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(value, 7);
}

// The lookup reports the missing name but does not stop, and its -9999 is passed on to the read.
// That fails with the same status, this time fatally, and the output variable keeps its old value.
TEST_F(HlNetcdfData, MissingVariableIsReportedAtLookupAndStopsAtTheRead) {
  int value = 123;
  auto outcome = Capture([&] { hl::ReadNC_var_0Dfrom1D_INT(ncid, "COMP_Valence", 1, "InitGeochemRdr", value); });
  ExpectFatalStop(outcome);
  EXPECT_EQ(Lines(outcome.out),
            Join(Report("NF_INQ_VARID", "NC_VarID", "COMP_Valence", NC_ENOTVAR),
                 Fatal(Report("NF_GET_VAR1_INT", "ReadNC_var_0Dfrom1D_INT invoked by InitGeochemRdr",
                              "COMP_Valence", NC_ENOTVAR))));
  EXPECT_EQ(value, 123);

  std::vector<float> row(2, 0.0F);
  auto full = Capture([&] { hl::ReadNC_var_1Dfrom2D_FULL_SP(ncid, "Nothing", 1, "Lookup", row); });
  ExpectFatalStop(full);
  // The FULL reader reports under the name of ReadNC_var_1Dfrom2D_SP, which is the label to look
  // for in such output.
  EXPECT_EQ(Lines(full.out), Join(Report("NF_INQ_VARID", "NC_VarID", "Nothing", NC_ENOTVAR),
                                  Fatal(Report("NF_GET_VARA_REAL", "ReadNC_var_1Dfrom2D_SP invoked by Lookup",
                                               "Nothing", NC_ENOTVAR))));
}

TEST_F(HlNetcdfData, OutOfRangePositionsStopWithTheLibraryStatus) {
  // The fixed part "ReadNC_var_0Dfrom1D_DP invoked by " takes 34 of the 64 characters in a label,
  // so 30 of these 40 remain and the cut falls after "0123".
  const std::string caller = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  ASSERT_EQ(caller.size(), 40U);
  double dvalue = 0;
  auto beyond = Capture([&] { hl::ReadNC_var_0Dfrom1D_DP(ncid, "COMP_Mass", 4, caller, dvalue); });
  ExpectFatalStop(beyond);
  EXPECT_EQ(Lines(beyond.out), Fatal(Report("NF_GET_VAR1_DOUBLE",
                                            "ReadNC_var_0Dfrom1D_DP invoked by ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
                                            "COMP_Mass", NC_EINVALCOORDS)));

  // Index 0 of a record variable must be refused, not taken as a huge record.
  auto zero = Capture([&] { hl::WriteNC_var_0Dinto1D_INT(ncid, 5, steps, 0, "Steps"); });
  ExpectFatalStop(zero);
  EXPECT_EQ(Lines(zero.out), Fatal(Report("NF_PUT_VAR1_INT", "WriteNC_var_0Dinto1D_INT", "Steps", NC_EINVALCOORDS)));
  // The refused write must not have added a record.
  EXPECT_EQ(hl::NC_DimSize(ncid, "time"), 0);

  // A row slab that reaches past the row.
  const std::vector<float> seven(7, 1.0F);
  auto tooLong = Capture([&] { hl::WriteNC_var_1Dinto2D_SP(ncid, seven, 7, stoich, 1, "Stoich"); });
  ExpectFatalStop(tooLong);
  EXPECT_EQ(Lines(tooLong.out), Fatal(Report("NF_PUT_VARA_REAL", "WriteNC_var_1Dinto2D_SP", "Stoich", NC_EEDGE)));
}

TEST_F(HlNetcdfData, CountsBeyondTheCallersStorageAreRefusedBeforeTheLibrary) {
  std::string text = "abc";
  // The row in the file does hold 8 characters, so the library would accept this count. Only the
  // wrapper can know that the text has room for 3, and it must stop before anything is stored.
  auto chr = Capture([&] { hl::ReadNC_var_1Dfrom2D_CHR(ncid, "COMP_Name", 8, 1, "Rdr", text, names); });
  EXPECT_TRUE(chr.stopped);
  EXPECT_EQ(chr.stopMessage, "ReadNC_var_1Dfrom2D_CHR: count does not fit the output text");
  EXPECT_EQ(Lines(chr.out), (Strings{" ReadNC_var_1Dfrom2D_CHR invoked by Rdr:  count = 8 is outside 0 to 3, the "
                                     "size of the output text, for netCDF entity COMP_Name."}));
  EXPECT_EQ(text, "abc");

  std::vector<float> values(2, 0.5F);
  auto sp = Capture([&] { hl::ReadNC_var_1Dfrom2D_SP(ncid, "Stoich", 3, 1, "Rdr", values, stoich); });
  EXPECT_TRUE(sp.stopped);
  EXPECT_EQ(sp.stopMessage, "ReadNC_var_1Dfrom2D_SP: count does not fit the output list");
  EXPECT_EQ(values, (std::vector<float>{0.5F, 0.5F}));
  // A negative count is refused as well; the accepted range runs from 0 to the size of the list.
  auto negative = Capture([&] { hl::ReadNC_var_1Dfrom2D_SP(ncid, "Stoich", -1, 1, "Rdr", values, stoich); });
  EXPECT_TRUE(negative.stopped);

  auto write = Capture([&] { hl::WriteNC_var_1Dinto2D_SP(ncid, values, 3, stoich, 1, "Stoich"); });
  EXPECT_TRUE(write.stopped);
  EXPECT_EQ(write.stopMessage, "WriteNC_var_1Dinto2D_SP: count does not fit the values given");
  float first = 0;
  const std::size_t start[2] = {0, 0};
  // Row 1 still has its fill value, which shows that the write stopped before reaching the
  // library, not partway through the values.
  ASSERT_EQ(nc_get_var1_float(ncid, LibVar("Stoich"), start, &first), NC_NOERR);
  EXPECT_EQ(first, -9999.9F);  // nothing written
}

}  // namespace
