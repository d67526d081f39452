// The simulation-file handle: open with its run mark, close, define-mode
// switches, the attribute enquiry and the destratification switch on a plain id.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "common/fortranformat.hpp"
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

// Reads the attribute directly through netCDF and a handle of its own, so the result does not
// depend on the SimFile under test. If the read fails, -1 comes back, which matches neither mark,
// 0 or 1.
int GlobalInt(const std::string& path, const char* name) {
  nc::File file;
  EXPECT_EQ(file.Open(path, false), NC_NOERR);
  int value = -1;
  EXPECT_EQ(nc_get_att_int(file.id(), NC_GLOBAL, name, &value), NC_NOERR);
  return value;
}

class TrsimioHandle : public SimFileTest {};

TEST_F(TrsimioHandle, OpenMarksTheFileAsUsedAndPrintsTheHandle) {
  Make();
  EXPECT_EQ(trsimio::GETSIMFILEID_OK(sim), -9999);
  // The path is passed with trailing blanks, as a fixed-width text would have them; the open has
  // to ignore them and find the same file.
  const auto outcome = Capture([&] { EXPECT_TRUE(trsimio::InitTrSimIO_OK(sim, path + "   ")); });
  EXPECT_EQ(outcome.out, " InitTrSimIO_OK:  ncid = " + ffmt::I(sim.ncid, 5) + "\n");
  EXPECT_EQ(trsimio::GETSIMFILEID_OK(sim), sim.file.id());
  EXPECT_TRUE(trsimio::EXITTRSIMIO_OK(sim));
  EXPECT_EQ(trsimio::GETSIMFILEID_OK(sim), -9999);
  // Read after the close, so the mark is known to be in the file itself and not only in the open
  // handle.
  EXPECT_EQ(GlobalInt(path, "tovralOutputAttempted"), 1);

  // A file already used by a run opens again (the mark read is ignored).
  trsimio::SimFile again;
  Capture([&] { EXPECT_TRUE(trsimio::InitTrSimIO_OK(again, path)); });
}

// The state of a file from the groups it defines, and what each program
// makes of it. Only a configured file without results is opened and marked.
TEST_F(TrsimioHandle, StateOfTheFileDecidesWhetherItIsOpenedAndMarked) {
  using trsimio::SimFileState;
  using trsimio::SimFileUse;
  struct Case {
    const char* what;
    // Renaming is used because netCDF has no call to delete a dimension; to a check by name, a
    // renamed one is gone.
    std::vector<std::string> renamedDims;  // hidden from the state check
    // Dimensions defined in addition, to make the file look as if a run had begun its result part.
    std::vector<std::string> addedDims;
    SimFileState state;
    // An empty text means that the run may open the file; the test derives both the expected
    // result and the expected mark from it.
    std::string runRefusal;
    // The same for the program that configures the file. A configured file is open to the run
    // only, an unconfigured one to configuration only, and the other two states refuse both.
    std::string configureRefusal;
  };
  const std::string name = "TRsim.nc";
  // The second row hides all four dimensions and counts as not configured, while hiding
  // withdrawalRows alone counts as partly configured. A half-written configuration is thus told
  // apart from none.
  const std::vector<Case> cases{
      {"configured", {}, {}, SimFileState::kConfigured, "", name + " is already configured: build it again with "
       "createTRsim to configure it anew"},
      {"no forcing group", {"morphNumStg", "metRows", "streamRows", "withdrawalRows"}, {},
       SimFileState::kNotConfigured, name + " is not configured: run extractTRinfo first", ""},
      {"no withdrawal group", {"withdrawalRows"}, {}, SimFileState::kPartlyConfigured,
       name + " holds an incomplete configuration: build it again with createTRsim and extractTRinfo",
       name + " holds an incomplete configuration: build it again with createTRsim and extractTRinfo"},
      {"results", {}, {"tovralTotNumOfDays"}, SimFileState::kHoldsResults,
       name + " already holds the results of a run: build it again with createTRsim and extractTRinfo",
       name + " already holds the results of a run: build it again with createTRsim and extractTRinfo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Make();
    for (const auto& dim : c.renamedDims) simfixture::RenameDim(path, dim, dim + "Hidden");
    for (const auto& dim : c.addedDims) {
      int id = -1;
      int dimId = -1;
      ASSERT_EQ(nc_open(path.c_str(), NC_WRITE, &id), NC_NOERR);
      // A dimension can be defined only in define mode. There is no explicit end of it, because
      // nc_close leaves define mode itself.
      ASSERT_EQ(nc_redef(id), NC_NOERR);
      ASSERT_EQ(nc_def_dim(id, dim.c_str(), 2, &dimId), NC_NOERR);
      ASSERT_EQ(nc_close(id), NC_NOERR);
    }
    {
      nc::File file;
      ASSERT_EQ(file.Open(path, false), NC_NOERR);
      SimFileState state = SimFileState::kConfigured;
      EXPECT_TRUE(trsimio::SimFileState_OK(file.id(), state));
      EXPECT_EQ(state, c.state);
    }
    // The third argument is the name shown in the message, so the text holds the short name
    // although the file is found by its full path.
    EXPECT_EQ(trsimio::SimFileRefusalAt(path, SimFileUse::kRun, name), c.runRefusal);
    EXPECT_EQ(trsimio::SimFileRefusalAt(path, SimFileUse::kConfigure, name), c.configureRefusal);

    trsimio::SimFile run;
    // The open must succeed exactly when the row expects no refusal.
    const auto outcome = Capture([&] { EXPECT_EQ(trsimio::InitTrSimIO_OK(run, path), c.runRefusal.empty()); });
    if (!c.runRefusal.empty()) {
      EXPECT_EQ(outcome.out, " " + trsimio::SimFileRefusal(c.state, SimFileUse::kRun, path) + "\n");
    }
    // The result is not checked because refused rows come through here too. Closing first lets
    // GlobalInt read the file afresh.
    trsimio::EXITTRSIMIO_OK(run);
    // A refused file must keep its mark at 0, which shows that the state is checked before the
    // mark is written.
    EXPECT_EQ(GlobalInt(path, "tovralOutputAttempted"), c.runRefusal.empty() ? 1 : 0);
  }
  EXPECT_EQ(trsimio::SimFileRefusalAt(dir.file("none.nc"), SimFileUse::kRun, "none.nc"),
            "Cannot open none.nc as a netCDF file: No such file or directory");
}

TEST_F(TrsimioHandle, SecondOpenOfTheSameSimFileStops) {
  MakeAndOpen();
  // sim already holds an id from MakeAndOpen. A second open would lose that id, so it ends in a
  // stop rather than a false result.
  const auto outcome = Capture([&] { trsimio::InitTrSimIO_OK(sim, path); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, "InitTrSimIO_OK:  ncid for SimFile already used.");
  EXPECT_EQ(outcome.exitStatus, zlt::kExitFailure);
  EXPECT_EQ(outcome.out, " InitTrSimIO_OK:  ncid is not VOID. SimFile has already been initialised.\n");
}

TEST_F(TrsimioHandle, TwoFilesOpenSideBySide) {
  Make();
  const std::string other = dir.file("other.nc");
  simfixture::Spec spec = simfixture::ReaderSpec();
  // The other file has 2 days, so a state shared between the two handles would show up as equal
  // counts.
  spec.numModelDays = 5;
  simfixture::Write(other, spec);
  trsimio::SimFile second;
  Capture([&] {
    EXPECT_TRUE(trsimio::InitTrSimIO_OK(sim, path));
    EXPECT_TRUE(trsimio::InitTrSimIO_OK(second, other));
  });
  int days1 = 0;
  int days2 = 0;
  EXPECT_TRUE(trsimio::NumOfModelDays_OK(sim, days1));
  EXPECT_TRUE(trsimio::NumOfModelDays_OK(second, days2));
  EXPECT_EQ(days1, 2);
  EXPECT_EQ(days2, 5);
}

TEST_F(TrsimioHandle, FailedOpens) {
  // A missing file: the handle stays VOID, so a later open is still allowed.
  auto outcome = Capture([&] { EXPECT_FALSE(trsimio::InitTrSimIO_OK(sim, dir.file("none.nc"))); });
  // rfind with position 0 is a test for the start of the line; the rest of the line is left open.
  EXPECT_EQ(Lines(outcome.out).at(1).rfind("    Reported by:  NF_OPEN", 0), 0U);
  EXPECT_EQ(sim.ncid, -9999);

  // A file never prepared for a run: the handle is set, the read fails.
  Make();
  simfixture::DeleteGlobal(path, "tovralOutputAttempted");
  // The id is stored before the mark is read, so this failure leaves the handle set. Another open
  // of the same SimFile would then stop, unlike after the missing file above.
  outcome = Capture([&] { EXPECT_FALSE(trsimio::InitTrSimIO_OK(sim, path)); });
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_ENOTATT, "NF_GET_ATT_INT", "global: tovralOutputAttempted"));
  EXPECT_NE(sim.ncid, -9999);
}

TEST_F(TrsimioHandle, MarkOfTheWrongType) {
  Make();
  simfixture::DeleteGlobal(path, "tovralOutputAttempted");
  // What matters is the type of the attribute, not its content: it exists, but netCDF refuses to
  // read text as an int.
  simfixture::PutGlobalText(path, "tovralOutputAttempted", "");
  const auto outcome = Capture([&] { EXPECT_FALSE(trsimio::InitTrSimIO_OK(sim, path)); });
  // A text where an int is expected: refused by the read already.
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_ECHAR, "NF_GET_ATT_INT", "global: tovralOutputAttempted"));
}

TEST_F(TrsimioHandle, CloseAndModeSwitchFailuresAreReported) {
  // Nothing has been opened yet, so the id is still -9999, and netCDF rejects it as a bad id.
  auto outcome = Capture([&] { EXPECT_FALSE(trsimio::EXITTRSIMIO_OK(sim)); });
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_EBADID, "NF_CLOSE"));

  MakeAndOpen();
  // The file opens in data mode, so leaving define mode fails first. Entering it works once and
  // fails the second time, and the last call returns to data mode for the step that follows.
  outcome = Capture([&] {
    EXPECT_FALSE(trsimio::EndDefineMode_OK(sim));
    EXPECT_TRUE(trsimio::ReEnterDefineMode_OK(sim));
    EXPECT_FALSE(trsimio::ReEnterDefineMode_OK(sim));
    EXPECT_TRUE(trsimio::EndDefineMode_OK(sim));
  });
  // The two failures are reported in the order of the calls; the two successful switches print
  // nothing.
  Strings expected = NcReport(NC_ENOTINDEFINE, "NF_ENDDEF");
  for (const auto& line : NcReport(NC_EINDEFINE, "NF_REDEF")) expected.push_back(line);
  EXPECT_EQ(WithoutErrorTexts(outcome.out), expected);
  // Called in data mode: the caller does not have to switch to define mode beforehand.
  EXPECT_TRUE(trsimio::SETGENERALFILEATTRIBS_OK(sim, "This netCDF file is written by TOVRAL-PELUNA5.0.0-35"));
}

TEST_F(TrsimioHandle, GlobalAttributeEnquiryOnAPlainId) {
  Make();
  nc::File file;
  ASSERT_EQ(file.Open(path, false), NC_NOERR);
  bool exists = false;
  auto outcome = Capture([&] {
    EXPECT_TRUE(trsimio::GLOBALATTEXISTS_OK(file.id(), "configDoDestrat", exists));
    EXPECT_TRUE(exists);
    // A missing attribute is an answer, not an error: the call returns true, sets exists to false
    // and prints nothing.
    EXPECT_TRUE(trsimio::GLOBALATTEXISTS_OK(file.id(), "noSuchAttribute", exists));
    EXPECT_FALSE(exists);
  });
  EXPECT_EQ(outcome.out, "");

  // With an invalid id the question cannot be answered, so the call itself returns false and
  // reports the netCDF error.
  outcome = Capture([&] { EXPECT_FALSE(trsimio::GLOBALATTEXISTS_OK(-9999, "configDoDestrat", exists)); });
  EXPECT_FALSE(exists);
  EXPECT_EQ(WithoutErrorTexts(outcome.out), NcReport(NC_EBADID, "NF_INQ_ATTID", "global: globalAttName"));
}

TEST_F(TrsimioHandle, DestratSwitchOnAPlainId) {
  Make();
  {
    nc::File file;
    ASSERT_EQ(file.Open(path, false), NC_NOERR);
    bool on = false;
    EXPECT_TRUE(trsimio::DoDestrat_1_OK(file.id(), on));
    EXPECT_TRUE(on);
  }
  simfixture::DeleteGlobal(path, "configDoDestrat");
  nc::File file;
  ASSERT_EQ(file.Open(path, false), NC_NOERR);
  // Starts as true so that the false expected for a missing switch has to be set by the call.
  bool on = true;
  auto outcome = Capture([&] { EXPECT_TRUE(trsimio::DoDestrat_1_OK(file.id(), on)); });
  EXPECT_FALSE(on);
  EXPECT_EQ(outcome.out, "");

  // Only a missing attribute counts as switched off; any other netCDF error, such as this bad id,
  // makes the call fail and add its own exit line after the report.
  outcome = Capture([&] { EXPECT_FALSE(trsimio::DoDestrat_1_OK(-9999, on)); });
  Strings expected = NcReport(NC_EBADID, "NF_GET_ATT_INT", "configDoDestrat");
  expected.push_back(" DoDestrat_1_OK:  exit point (on netCDF error)");
  EXPECT_EQ(WithoutErrorTexts(outcome.out), expected);
}

}  // namespace
