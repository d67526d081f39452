#include <gtest/gtest.h>

#include "support/testsupport.hpp"
#include "wq/core/peluna_state.hpp"

using testsupport::Capture;

TEST(StateTable, RowsContiguousColumnsStrided) {
  peluna::StateTable a3d;
  a3d.Allocate(3, 4);  // 3 cells, columns 1..4
  for (int cell = 0; cell < 3; ++cell) {
    for (int c = 1; c <= 4; ++c) a3d(cell, c) = static_cast<float>(10 * cell + c);
  }
  // A driver's layer views the state of its cell through a plain pointer.
  float* row = a3d.Row(1).data();
  EXPECT_EQ(row[0], 11.0f);
  EXPECT_EQ(row[3], 14.0f);
  row[2] = -1.0f;
  EXPECT_EQ(a3d(1, 3), -1.0f);

  auto column = a3d.Column(2);
  ASSERT_EQ(column.size(), 3u);
  EXPECT_EQ(column[0], 2.0f);
  EXPECT_EQ(column[2], 22.0f);
  column[1] = 5.0f;
  EXPECT_EQ(a3d(1, 2), 5.0f);

  // The first rows only; a count beyond the table clears it all.
  a3d.ClearRows(2);
  EXPECT_EQ(a3d(1, 4), 0.0f);
  EXPECT_EQ(a3d(2, 1), 21.0f);
  a3d.ClearRows(7);
  EXPECT_EQ(a3d(2, 4), 0.0f);
  a3d(0, 1) = 3.0f;
  a3d.Clear();
  EXPECT_EQ(a3d(0, 1), 0.0f);
  EXPECT_EQ(a3d.rows(), 3);
  EXPECT_EQ(a3d.cols(), 4);
}

TEST(StateTable, DerivedColumnsNumberedAfterTheState) {
  peluna::StateTable tot;
  tot.Allocate(2, 2, 20);  // na3d = 19: columns 20 and 21
  tot(1, 21) = 3.0f;
  EXPECT_EQ(tot.Row(1)[1], 3.0f);
  EXPECT_EQ(tot.Column(21)[1], 3.0f);

  // Choosing a column is checked in every build; the element accesses are
  // checked in the test and debug builds only (they sit in the step loops).
  constexpr bool kElementChecks =
#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
      true;
#else
      false;
#endif
  struct Case {
    void (*access)(peluna::StateTable&);
    bool elementCheck;
    const char* message;
  } cases[] = {
      {[](auto& t) { t(0, 19); }, true, "StateTable:  column 19 is outside columns 20..21"},
      {[](auto& t) { t(2, 20); }, true, "StateTable:  row 2 is outside rows 0..1"},
      {[](auto& t) { t.Column(22); }, false, "StateTable:  column 22 is outside columns 20..21"},
      {[](auto& t) { t.Column(20)[2]; }, true, "StridedView:  element 2 of 2 is out of range"},
  };
  for (const auto& t : cases) {
    if (t.elementCheck && !kElementChecks) continue;
    auto o = Capture([&] { t.access(tot); });
    EXPECT_TRUE(o.stopped) << t.message;
    EXPECT_EQ(o.stopMessage, t.message);
  }
}
