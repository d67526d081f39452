#include "common/replacefile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/ncfile.hpp"
#include "support/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ReplaceFile, FailedWriteLeavesTheTargetAndNoTemporary) {
  testsupport::TempDir dir;
  const std::string target = dir.Write("TRsim.nc", "good");
  {
    zlt::ReplaceFile work(target);
    ASSERT_TRUE(work.Prepare());
    ASSERT_TRUE(work.CopyTargetToTemporary());
    EXPECT_EQ(testsupport::ReadFile(work.temporaryPath()), "good");
  }
  EXPECT_EQ(testsupport::ReadFile(target), "good");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A killed run leaves its temporary file behind, unlocked: the next run of
// the same target removes it, but not the one a living run is writing, nor
// those of other targets.
TEST(ReplaceFile, NextRunRemovesStaleTemporariesOfItsTarget) {
  testsupport::TempDir dir;
  const std::string target = dir.file("TRsim.nc");
  const std::string stale = dir.Write(".TRsim.nc.tmp.Ab12Cd", "left by a kill");
  const std::string otherTarget = dir.Write(".ref.nc.tmp.Ab12Cd", "another file's");
  const std::string notOurs = dir.Write(".TRsim.nc.tmp.toolong", "not a temporary name");

  zlt::ReplaceFile living(target);
  ASSERT_TRUE(living.Prepare());
  EXPECT_FALSE(fs::exists(stale));
  // The living writer's file survives a cleanup, also once netCDF has
  // created its file over it.
  nc::File file;
  ASSERT_EQ(file.Create(living.temporaryPath()), 0);
  EXPECT_EQ(zlt::ReplaceFile::RemoveStaleTemporaries(target), 0);
  EXPECT_TRUE(fs::exists(living.temporaryPath()));
  EXPECT_TRUE(fs::exists(otherTarget));
  EXPECT_TRUE(fs::exists(notOurs));

  {
    zlt::ReplaceFile second(target);
    ASSERT_TRUE(second.Prepare());
    EXPECT_NE(second.temporaryPath(), living.temporaryPath());
    EXPECT_TRUE(fs::exists(living.temporaryPath()));
  }
  ASSERT_EQ(file.Close(), 0);
  ASSERT_TRUE(living.Commit());
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(zlt::ReplaceFile::RemoveStaleTemporaries(target), 0);
}

}  // namespace
