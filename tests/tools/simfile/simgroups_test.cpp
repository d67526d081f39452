// The define pass of a new simulation file.
#include "tools/simfile/simgroups.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>

#include "common/ncfile.hpp"
#include "support/testsupport.hpp"

namespace {

using testsupport::Capture;
using testsupport::Lines;

const std::string kData = SIMFILE_TEST_DATA;

struct Inputs {
  tovralInitProfPreproc::InitProfile profile;
  tovralParamPreproc::ParamRecord params;
};

// The readers' return values are dropped here; callers can check the loaded flags of both records.
Inputs ReadFixtures() {
  Inputs in;
  Capture([&] {
    tovralInitProfPreproc::readTovralInitProf(kData + "/profile.txt", in.profile);
    tovralParamPreproc::readTovralParam(kData + "/params.txt", in.params);
  });
  return in;
}

int NumDims(int ncid) {
  // Starts at -1 so that a failed inquiry cannot pass for a file with 0 dimensions.
  int n = -1;
  nc_inq_ndims(ncid, &n);
  return n;
}

TEST(SimGroups, BothTextFilesMustHaveBeenRead) {
  testsupport::TempDir dir;
  const Inputs read = ReadFixtures();
  ASSERT_TRUE(read.profile.loaded && read.params.loaded);
  nc::File file;
  ASSERT_EQ(file.Create(dir.file("a.nc")), NC_NOERR);
  // Starts as true so that only the call can make it false. Each call gets one record that was
  // read and one left at its defaults, to show that either missing input alone is enough to refuse
  // the pass.
  bool ok = true;
  auto r = Capture(
      [&] { ok = tovralCreateNetCDF::INITTR_NCFIELDS(file.id(), tovralParamPreproc::ParamRecord{}, read.profile); });
  EXPECT_FALSE(ok);
  r = Capture([&] {
    ok = ok || tovralCreateNetCDF::INITTR_NCFIELDS(file.id(), read.params, tovralInitProfPreproc::InitProfile{});
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(NumDims(file.id()), 0);  // nothing defined
}

TEST(SimGroups, DefinePassOutsideDefineModeFailsAtTheFirstCall) {
  testsupport::TempDir dir;
  const Inputs read = ReadFixtures();
  nc::File file;
  ASSERT_EQ(file.Create(dir.file("a.nc")), NC_NOERR);
  // A newly created file is in define mode, so it has to be ended here to make the definitions
  // fail.
  ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
  bool ok = true;
  auto r = Capture([&] { ok = tovralCreateNetCDF::INITTR_NCFIELDS(file.id(), read.params, read.profile); });
  EXPECT_FALSE(ok);
  const auto lines = Lines(r.out);
  // Five lines are a single report. More would mean that the pass went on after the failed
  // dimension.
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[1], "    netCDF entity:  initprofNumProfilePoints");
  EXPECT_EQ(lines[2], "    Reported by:  NF_DEF_DIM");
  EXPECT_EQ(lines[3], "    netCDF status value = " + std::to_string(NC_ENOTINDEFINE));
}

TEST(SimGroups, ProfileVariablesCarryTheirOwnLabels) {
  // A second definition of the profile group fails at its first variable
  // name already in use, labelled with the profile label.
  testsupport::TempDir dir;
  const Inputs read = ReadFixtures();
  nc::File file;
  ASSERT_EQ(file.Create(dir.file("a.nc")), NC_NOERR);
  int dimId = -1;
  int varId = -1;
  ASSERT_EQ(nc_def_dim(file.id(), "other", 2, &dimId), NC_NOERR);
  // Takes the name of one profile variable in advance. The dimension is called "other" so that it
  // does not collide with the group's own dimension, and the failure comes at the variable.
  ASSERT_EQ(nc_def_var(file.id(), "initprofTemperature", NC_INT, 1, &dimId, &varId), NC_NOERR);
  bool ok = true;
  auto r = Capture([&] { ok = tovralCreateNetCDF::INITTR_NCINITPROFFIELDS(file.id(), read.profile); });
  EXPECT_FALSE(ok);
  const auto lines = Lines(r.out);
  ASSERT_GE(lines.size(), 3U);
  // The report shows the label, spelled "initprofile...", and not the variable's name in the file,
  // "initprof...".
  EXPECT_EQ(lines[1], "    netCDF entity:  initprofileTemperature");
  EXPECT_EQ(lines[2], "    Reported by:  NF_DEF_VAR");
}

}  // namespace
