/*
 * Pins the exact wording that the status checks and the netCDF readers print, and which of them
 * stop the program. Calls run in a lambda under Capture, which hands back the printed text,
 * whether a stop occurred, its message and the exit status. The first tests pass status values by
 * hand; the MetadataReaders tests read a real file that their fixture writes. Readers ending in
 * _OK return false on failure and leave the decision to the caller, whereas getVarID and
 * getVarGraphicInfo stop.
 */
#include <gtest/gtest.h>
#include <netcdf.h>

#include "common/ncfile.hpp"
#include "common/zltmethods.hpp"
#include "common/zltutils.hpp"
#include "common/zltlib_info.hpp"
#include "support/testsupport.hpp"

using testsupport::Capture;
using testsupport::Lines;

namespace {
// Valid only for texts of up to 80 characters; beyond that the unsigned subtraction wraps round.
std::string Pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }
}  // namespace

TEST(StatusChecks, CheckNetCDFStatusLines) {
  EXPECT_EQ(Capture([] { zltmethods::CheckNetCDFStatus(0, "NF_INQ_VARID", "x"); }).out, "");
  // An error is printed but does not stop, so a caller that must not go on has to test the status
  // itself.
  auto o = Capture([] { zltmethods::CheckNetCDFStatus(NC_ENOTVAR, "NF_INQ_VARID"); });
  auto lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " CheckNetCDFStatus:  A netCDF access error has occurred.");
  EXPECT_EQ(lines[1], "    Reported by:  NF_INQ_VARID");
  EXPECT_EQ(lines[2], "    netCDF status value = -49");
  EXPECT_EQ(lines[3], "    " + Pad80(nc::ErrorText(NC_ENOTVAR)));
  EXPECT_FALSE(o.stopped);
  // Naming an entity inserts one line after the routine's name, which makes five lines instead of
  // four.
  lines = Lines(Capture([] { zltmethods::CheckNetCDFStatus(NC_ENOTVAR, "NF_INQ_VARID", "depth"); }).out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "    netCDF entity:  depth");
}

TEST(StatusChecks, AllocationChecks) {
  auto o = Capture([] { zltmethods::CheckAllocStatus(0, "R", "x"); });
  EXPECT_FALSE(o.stopped);
  EXPECT_EQ(o.out, "");
  // Both names lose their trailing blanks in the report, and the empty lines before and after it
  // belong to the expected text.
  o = Capture([] { zltmethods::CheckAllocStatus(5, "MyRoutine   ", "myArray  "); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, "CheckAllocStatus: fatal allocation operation error");
  EXPECT_NE(o.exitStatus, 0);
  EXPECT_EQ(o.out,
            "\n CheckAllocStatus:  called from MyRoutine\n"
            " ***!  Error on attempt to allocate memory for myArray\n"
            "       allocStatus = 5\n\n");
  bool ok = true;
  // This variant prints its report and returns false, so the caller carries on and decides.
  o = Capture([&] { ok = zltmethods::CheckAllocStatus_OK(3, "vec"); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(o.out,
            "    CheckAllocStatus_OK:  allocStatus = 3\n"
            "    Problem occurred whilst trying to allocate memory for vec\n");
  // Success is reported too, in two lines, unlike CheckAllocStatus, which stays silent on 0.
  o = Capture([] { zltmethods::VerifyMemoryStatus(0, "vec"); });
  EXPECT_EQ(Lines(o.out).size(), 2u);
}

TEST(StatusChecks, VerifyReadStatusStopsOnlyOnRequestedError) {
  // Negative means end of file, positive an error. End of file is reported but does not stop even
  // when a stop is requested; the positive status stops only with the request. A null second line
  // marks the status 0, which prints nothing.
  struct Case {
    int status;
    bool stopRequest;
    bool stops;
    const char* second;
  } cases[] = {
      {0, true, false, nullptr},
      {-1, true, false, "    End of file during read of params.txt"},
      {5010, false, false, "    Error during read of file params.txt"},
      {5010, true, true, "    Error during read of file params.txt"},
  };
  for (const auto& c : cases) {
    // The file name is given with blanks on both sides and must be printed without them.
    auto o = Capture([&] { zltmethods::VerifyReadStatus(c.status, "version line", "  params.txt  ", c.stopRequest); });
    EXPECT_EQ(o.stopped, c.stops) << c.status;
    if (c.second == nullptr) {
      EXPECT_EQ(o.out, "");
      continue;
    }
    auto lines = Lines(o.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " VerifyReadStatus:   readStatus = " + std::to_string(c.status));
    EXPECT_EQ(lines[1], c.second);
    EXPECT_EQ(lines[2], "    Problem occurred whilst trying to read version line");
    if (c.stops) {
      EXPECT_EQ(o.stopMessage, "VerifyReadStatus:  error during input");
    }
  }
}

TEST(StatusChecks, SwitchesAndAssertions) {
  EXPECT_FALSE(zltmethods::Integer2Logical(0));
  EXPECT_TRUE(zltmethods::Integer2Logical(1));
  EXPECT_EQ(zltmethods::LOGICAL2INTEGER(true), 1);
  EXPECT_EQ(zltmethods::LOGICAL2INTEGER(false), 0);
  // Integers other than 0 and 1 stop the program instead of counting as true, so -9999 cannot pass
  // for a set switch.
  auto o = Capture([] { zltmethods::Integer2Logical(-9999); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, "Integer2Logical:  invalid integer value");
  EXPECT_EQ(Lines(o.out)[0], " Integer2Logical:  integerValue = -9999");
  EXPECT_EQ(Lines(o.out)[1], "    A software error has occurred: 'integerValue' must be equal to 0 or 1 ONLY.");
  // The number is printed 5 wide: -9999 just fits, while the six digits of 100000 become five
  // asterisks.
  o = Capture([] { zltmethods::Integer2Logical(100000); });
  EXPECT_EQ(Lines(o.out)[0], " Integer2Logical:  integerValue = *****");

  bool failed = false;
  // The result is the reverse of the condition: true means that the assertion failed. The text is
  // printed and control returns to the caller.
  o = Capture([&] { failed = zltmethods::AssertionFALSE(false, "n > 0", "need devices"); });
  EXPECT_TRUE(failed);
  EXPECT_EQ(o.out, " ***! AssertionFALSE:  n > 0\n    need devices\n");
  o = Capture([&] { failed = zltmethods::AssertionFALSE(true, "n > 0", "x"); });
  EXPECT_FALSE(failed);
  EXPECT_EQ(o.out, "");

  // Unlike AssertionFALSE, this one ends the program when the condition is false.
  o = Capture([] { zltutils::ASSERT(false, "nc >= 0", "bad count", false); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, "ASSERT:  Fatal assertion failure - program terminated");
  EXPECT_EQ(o.out, " *** ASSERT:  The following boolean expression is FALSE:\n     nc >= 0\n    bad count\n");
  EXPECT_FALSE(Capture([] { zltutils::ASSERT(true, "x", "y", true); }).stopped);
}

TEST(StatusChecks, CheckFileIOStatusLayouts) {
  // The file name loses its trailing blanks but the caller's name keeps them, hence the gap before
  // the full stop in "ReadGeo  ."
  auto o = Capture([] { zltutils::CheckFileIOStatus(zltutils::kFileOpen, "geo.txt  ", 2, "ReadGeo  "); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, "CheckFileIOStatus: fatal file operation error");
  EXPECT_EQ(o.out,
            " ***!  CheckFileIOStatus: Error on attempt to open file 'geo.txt'\n"
            "       fileOpStatus = 2\n"
            "       This procedure (CheckFileIOStatus) was invoked by ReadGeo  .\n"
            "       Program terminated.\n");
  // A variable name as last argument moves the source to a second line, where its doubled quotes
  // are printed as given. The status -1 adds the line about the end of data.
  o = Capture([] { zltutils::CheckFileIOStatus(zltutils::kFileRead, "internal file ''inpLine''", -1, "R", "nSpecies"); });
  auto lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " ***!  CheckFileIOStatus: Error on attempt to read variable 'nSpecies'");
  EXPECT_EQ(lines[1], "       from internal file ''inpLine''");
  EXPECT_EQ(lines[3], "       Unexpected end of data encountered.");
  o = Capture([] { zltutils::CheckFileIOStatus(zltutils::kFileRead, "f.txt", 9, "R"); });
  EXPECT_EQ(Lines(o.out)[0], " ***!  Error on attempt to read file  'f.txt'");
  // An operation code the routine does not know still gets a report, with a heading of its own.
  o = Capture([] { zltutils::CheckFileIOStatus(9, "f.txt", 9, "R"); });
  EXPECT_EQ(Lines(o.out)[0], " ***!  Unrecognized file operation on f.txt");
}

TEST(TextLines, CarriageReturnsAndCommentWords) {
  std::string line = "KEY 1.0\r";
  // The carriage return becomes a blank, so the line keeps its length.
  zltmethods::REMOVECARRIAGERETURN(line);
  EXPECT_EQ(line, "KEY 1.0 ");
  // Only a "!" as the first non-blank character makes a comment word; one further on does not, and
  // neither does a word of blanks.
  EXPECT_FALSE(zltmethods::IsNotCommentWord("   !skip"));
  EXPECT_TRUE(zltmethods::IsNotCommentWord("word!"));
  EXPECT_TRUE(zltmethods::IsNotCommentWord(std::string(256, ' ')));
}

TEST(LibraryInfo, VersionTexts) {
  EXPECT_EQ(zltlib_info::ZLTLIB_VERSION(), Pad80("4.0.0-35"));
  EXPECT_EQ(zltlib_info::ZLTLIB_BUILDDATE(), Pad80("2006-11-27T09:16+0800"));
  // No fixed text is expected here, only the width of 80 and at least one non-blank character.
  EXPECT_EQ(zltlib_info::IOLIB_VERSION().size(), 80u);
  EXPECT_NE(zltlib_info::IOLIB_VERSION().find_first_not_of(' '), std::string::npos);
}

// Writes a small netCDF file afresh for each test and keeps it open, so that the tests read
// through the same id. A failed assertion in SetUp keeps the test body from running. The file is
// declared after the folder and is therefore destroyed before it.
class MetadataReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("meta.nc");
    ASSERT_EQ(file_.Create(path_), NC_NOERR);
    int id = file_.id();
    int dOut = 0, dName = 0, dEmpty = 0;
    ASSERT_EQ(nc_def_dim(id, "numOutlets", 2, &dOut), NC_NOERR);
    ASSERT_EQ(nc_def_dim(id, "nameLen", 64, &dName), NC_NOERR);
    // No variable uses this unlimited dimension, so it has no records and its length stays 0.
    ASSERT_EQ(nc_def_dim(id, "none", NC_UNLIMITED, &dEmpty), NC_NOERR);
    int v = 0;
    ASSERT_EQ(nc_def_var(id, "sel", NC_INT, 1, &dOut, &v), NC_NOERR);
    ASSERT_EQ(nc_put_att_text(id, v, "long_name", 9, "Selection"), NC_NOERR);
    ASSERT_EQ(nc_put_att_text(id, v, "unit", 3, "m^3"), NC_NOERR);
    int dims[2] = {dOut, dName};
    ASSERT_EQ(nc_def_var(id, "names", NC_CHAR, 2, dims, &v), NC_NOERR);
    // Dimensions, variables and attributes come before this call and data after it, because a
    // classic file refuses data while in define mode.
    ASSERT_EQ(nc_enddef(id), NC_NOERR);
    int sel[2] = {2, 328};
    // The library numbers variables from 0 in order of definition: 0 is "sel", 1 is "names".
    ASSERT_EQ(nc_put_var_int(id, 0, sel), NC_NOERR);
    // Only six characters of the first row are written. The rest of that row and the whole second
    // row keep the fill value, which is NUL for characters.
    size_t start[2] = {0, 0}, count[2] = {1, 6};
    ASSERT_EQ(nc_put_vara_text(id, 1, start, count, "Outlet"), NC_NOERR);
  }
  testsupport::TempDir dir_;
  std::string path_;
  nc::File file_;
};

TEST_F(MetadataReaders, GoodPaths) {
  int id = file_.id();
  int len = 0;
  EXPECT_TRUE(zltmethods::dimLength_OK(id, "numOutlets", len));
  EXPECT_EQ(len, 2);
  // A dimension of length 0 also gives false, but without a report, so false alone does not mean
  // that the library failed.
  auto o = Capture([&] { EXPECT_FALSE(zltmethods::dimLength_OK(id, "none", len)); });
  EXPECT_EQ(len, 0);
  EXPECT_EQ(o.out, "");

  std::vector<int> ints;
  EXPECT_TRUE(zltmethods::varIntValues_OK(id, "sel", ints));
  EXPECT_EQ(ints, (std::vector<int>{2, 328}));

  std::vector<std::string> names;
  EXPECT_TRUE(zltmethods::varStrValues_OK(id, "names", names));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "Outlet" + std::string(58, ' '));
  EXPECT_EQ(names[1], std::string(64, ' '));  // fill reads as blanks

  std::string longName, unit;
  // Both texts come back 64 wide: 9 characters and 55 blanks, 3 characters and 61 blanks.
  zltmethods::getVarGraphicInfo(id, "sel", longName, unit);
  EXPECT_EQ(longName, "Selection" + std::string(55, ' '));
  EXPECT_EQ(unit, "m^3" + std::string(61, ' '));
  int varId = 0;
  // The library's own id for "names" is 1, so the result is one too high to be passed straight to
  // an nc_ function.
  zltmethods::getVarID(id, "names", varId);
  EXPECT_EQ(varId, 2);  // ids count from 1
}

TEST_F(MetadataReaders, FailureReports) {
  int id = file_.id();
  int len = 0;
  // The first five lines are the general status report with its entity line; the last two come
  // from dimLength_OK itself.
  auto o = Capture([&] { EXPECT_FALSE(zltmethods::dimLength_OK(id, "missing", len)); });
  auto lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "    netCDF entity:  missing");
  EXPECT_EQ(lines[5], " dimLength_OK:  Error occurred whilst attempting to get dimension");
  EXPECT_EQ(lines[6], "    ID for missing");

  std::string value;
  // The attribute is stored as "unit", so "units" is not found. The output then holds 64 blanks,
  // not an empty text.
  o = Capture([&] { EXPECT_FALSE(zltmethods::varStrAttValue_OK(id, "sel", "units", value)); });
  lines = Lines(o.out);
  EXPECT_EQ(lines[1], "    netCDF entity:  sel, units");
  EXPECT_EQ(lines.back(), "    the string value of the attribute units");
  EXPECT_EQ(value, std::string(64, ' '));

  o = Capture([&] {
    std::string l, u;
    // The variable "names" has no attributes, and the stop message shows that the label is what
    // fails.
    zltmethods::getVarGraphicInfo(id, "names", l, u);
  });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, "getVarGraphicInfo:  error getting label string");
  // The stop message is general; the name that was not found appears in the last printed line.
  o = Capture([&] {
    int v = 0;
    zltmethods::getVarID(id, "nothing", v);
  });
  EXPECT_EQ(o.stopMessage, "getVarID:  error getting netCDF variable ID");
  EXPECT_EQ(Lines(o.out).back(), " getVarID: Unable to get the netCDF variable ID for nothing");
}
