// The work-array view of the process routines: a step takes the part it
// needs, cleared, from an array sized at set-up, without allocating and
// without losing the rest of the array; the sweep that finds a stretch
// empty (+0 throughout).
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "wq/core/peluna_utilities_empty.hpp"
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

// The sweeps go by whole vectors and then value by value: whatever the
// length and the start, any one value that is not +0 (a -0, a NaN, the
// smallest subnormal among them) anywhere in the stretch is seen where it
// is, and nothing outside the stretch is read as part of it.
TEST(AllPositiveZero, SeesAnyValueOtherThanPositiveZeroAnywhere) {
  using peluna_utilities::AllPositiveZero;
  using peluna_utilities::LeadingPositiveZeros;
  const float others[] = {-0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                          1.0f, -3.5e20f};
  std::vector<float> v(80, 0.0f);
  for (std::size_t start = 0; start < 4; ++start) {
    for (std::size_t n = 0; n + start + 1 < v.size(); ++n) {
      const std::span<const float> stretch(v.data() + start, n);
      // Values just outside the stretch are not its own.
      v[start + n] = 1.0f;
      if (start > 0) v[start - 1] = -0.0f;
      ASSERT_TRUE(AllPositiveZero(stretch)) << "start " << start << ", length " << n;
      ASSERT_EQ(LeadingPositiveZeros(stretch), n) << "start " << start;
      for (std::size_t p = 0; p < n; ++p) {
        for (const float other : others) {
          v[start + p] = other;
          ASSERT_FALSE(AllPositiveZero(stretch)) << "start " << start << ", length " << n << ", at " << p;
          ASSERT_EQ(LeadingPositiveZeros(stretch), p) << "start " << start << ", length " << n;
          // A second value further on changes neither.
          if (p + 1 < n) v[start + n - 1] = other;
          ASSERT_EQ(LeadingPositiveZeros(stretch), p) << "start " << start << ", length " << n;
          v[start + n - 1] = 0.0f;
          v[start + p] = 0.0f;
        }
      }
      v[start + n] = 0.0f;
      if (start > 0) v[start - 1] = 0.0f;
    }
  }
}

}  // namespace
