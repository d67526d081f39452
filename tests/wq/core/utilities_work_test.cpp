// The work-array view of the process routines: a step takes the part it
// needs, cleared, from an array sized at set-up, without allocating and
// without losing the rest of the array.
#include <gtest/gtest.h>

#include <vector>

#include "wq/core/peluna_utilities_work.hpp"

namespace {

using peluna_utilities::WorkSpan;

TEST(WorkSpan, ClearsThePartTakenWithoutAllocatingOrShrinking) {
  std::vector<float> v{1.0f, 2.0f, 3.0f, 4.0f};
  const float* data = v.data();
  auto s = WorkSpan(v, 2);
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(s.data(), data);  // sized at set-up: no new storage in the step
  EXPECT_EQ(v, (std::vector<float>{0.0f, 0.0f, 3.0f, 4.0f}));

  std::vector<int> flags{0, 0};
  auto f = WorkSpan(flags, 3, 1);  // a longer step than the set-up knew grows the array
  EXPECT_EQ(f.size(), 3u);
  EXPECT_EQ(flags, (std::vector<int>{1, 1, 1}));
  EXPECT_TRUE(WorkSpan(flags, 0).empty());
  EXPECT_EQ(flags.size(), 3u);
}

}  // namespace
