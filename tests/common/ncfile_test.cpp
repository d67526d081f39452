#include "common/ncfile.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace {

// A classic file with one scalar float variable per name, in that order.
void MakeFile(const std::string& path, const std::vector<std::string>& names) {
  nc::File file;
  ASSERT_EQ(file.Create(path), NC_NOERR);
  for (const std::string& name : names) {
    int id = -1;
    ASSERT_EQ(nc_def_var(file.id(), name.c_str(), NC_FLOAT, 0, nullptr, &id), NC_NOERR);
  }
  ASSERT_EQ(file.Close(), NC_NOERR);
}

// Every name answered as the library answers it, status and id.
void ExpectLibraryAnswers(int ncid, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    int expected = -7;
    int got = -7;
    const int expectedStatus = nc_inq_varid(ncid, name.c_str(), &expected);
    EXPECT_EQ(nc::InqVarId(ncid, name.c_str(), &got), expectedStatus) << name;
    EXPECT_EQ(got, expected) << name;
  }
}

TEST(NcInqVarId, AnswersAsTheLibraryAcrossFilesAndNewDefinitions) {
  testsupport::TempDir dir;
  const std::string a = dir.file("a.nc");
  const std::string b = dir.file("b.nc");
  MakeFile(a, {"alpha", "beta", "gamma_with_a_long_name_beyond_sixteen"});
  MakeFile(b, {"gamma_with_a_long_name_beyond_sixteen", "alpha"});  // other ids for the same names
  const std::vector<std::string> asked{"alpha", "beta", "gamma_with_a_long_name_beyond_sixteen", "delta", "Alpha", ""};

  nc::File file;
  ASSERT_EQ(file.Open(a, true), NC_NOERR);
  const int firstId = file.id();
  ExpectLibraryAnswers(file.id(), asked);

  // A variable defined after the table was built is found with its id.
  ASSERT_EQ(nc_redef(file.id()), NC_NOERR);
  int deltaId = -1;
  ASSERT_EQ(nc_def_var(file.id(), "delta", NC_FLOAT, 0, nullptr, &deltaId), NC_NOERR);
  ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
  int got = -1;
  EXPECT_EQ(nc::InqVarId(file.id(), "delta", &got), NC_NOERR);
  EXPECT_EQ(got, deltaId);
  ExpectLibraryAnswers(file.id(), asked);
  ASSERT_EQ(file.Close(), NC_NOERR);

  // Another file, which the library may hand the same id, gives its own ids.
  ASSERT_EQ(file.Open(b, false), NC_NOERR);
  if (file.id() != firstId) GTEST_LOG_(INFO) << "the second file took another id";
  ExpectLibraryAnswers(file.id(), asked);
}

}  // namespace
