/*
 * Checks conversions between ordinal dates (year times 1000 plus day of year, time as a fraction),
 * Julian day numbers and calendar dates for the years 1900 to 2400. The ordinal conversions return
 * success and write their result through a reference, so the tests look at both, and at the
 * printed message where one is due.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/zltmethods.hpp"
#include "support/testsupport.hpp"

using namespace zltmethods;
using testsupport::Capture;

TEST(OrdinalDates, RangeEdgesRoundTrip) {
  struct Case {
    double ord;
    double jd;
  } cases[] = {
      {1900001.0, 2415020.5},   // first valid midnight
      {2400366.0, 2598006.5},   // last valid midnight
      {2000001.5, 2451545.0},   // noon has fraction .0
      {2000001.25, 2451544.75}, // six hours after midnight
      {2000060.0, 2451603.5},   // 29 February 2000
  };
  for (const auto& c : cases) {
    double jd = 0.0;
    ASSERT_TRUE(JDnumFROMOrdDate(c.ord, jd)) << c.ord;
    EXPECT_DOUBLE_EQ(jd, c.jd) << c.ord;
    double back = 0.0;
    ASSERT_TRUE(OrdDateFROMJDnum(jd, back)) << c.ord;
    // The tolerance of 1e-6 day is about 0.09 s.
    EXPECT_NEAR(back, c.ord, 1e-6) << c.ord;
  }
}

TEST(OrdinalDates, LeapYearsAndDayOverflow) {
  // Day 366 of a common year is 1 January of the next; of a leap year itself.
  struct Case {
    double ord;
    double back;
  } cases[] = {{1900366.0, 1901001.0}, {2100366.0, 2101001.0}, {2000366.0, 2000366.0},
               {2000367.0, 2001001.0}, {2400366.0, 2400366.0}, {2004366.0, 2004366.0}};
  for (const auto& c : cases) {
    double jd = 0.0;
    double back = 0.0;
    ASSERT_TRUE(JDnumFROMOrdDate(c.ord, jd));
    ASSERT_TRUE(OrdDateFROMJDnum(jd, back));
    EXPECT_NEAR(back, c.back, 1e-6) << c.ord;
  }
}

TEST(OrdinalDates, FailuresGiveVoid) {
  double ord = 0.0;
  // One day past the last valid midnight, 2598006.5, so this is the start of 2401.
  auto o = Capture([&] { EXPECT_FALSE(OrdDateFROMJDnum(2598007.5, ord)); });
  EXPECT_EQ(ord, -9999.0);
  EXPECT_EQ(o.out, "");  // no message for this direction

  double jd = 0.0;
  o = Capture([&] { EXPECT_FALSE(JDnumFROMOrdDate(-9999.0, jd)); });
  EXPECT_EQ(jd, -9999.0);
  // The year is the ordinal date divided by 1000 and cut toward zero: -9999 gives -9.
  EXPECT_EQ(o.out, " JDnumFROMOrdDate:  year is not in valid range.\n    year = -9\n");

  EXPECT_FALSE(OrdDateFROMJDnum(-9999.0, ord));
  // NaN compares false with every bound, and 1.0e300 fits no integer type, so neither may slip
  // through the range check.
  EXPECT_FALSE(OrdDateFROMJDnum(std::nan(""), ord));
  EXPECT_FALSE(OrdDateFROMJDnum(1.0e300, ord));
  o = Capture([&] { EXPECT_FALSE(JDnumFROMOrdDate(1.0e300, jd)); });
  EXPECT_TRUE(o.out.find("year is not in valid range") != std::string::npos);
}

TEST(OrdinalDates, JustBeforeMidnightCountsInNewYear) {
  double ord = 0.0;
  ASSERT_TRUE(OrdDateFROMJDnum(2451544.5 - 0.00002, ord));  // 2000 starts at 2451544.5
  // 0.00002 day is 1.7 s, so the result is about 2000000.99998: day 0 of 2000, not day 365 of
  // 1999.
  EXPECT_EQ(static_cast<long long>(ord), 2000000);
  EXPECT_GT(ord - 2000000.0, 0.999);
}

TEST(OrdinalDates, RangeChecks) {
  // Day 400 passes: only the year part decides here.
  EXPECT_TRUE(ORDDATEISINVALIDRANGE(2000400));
  EXPECT_FALSE(ORDDATEISINVALIDRANGE(1899365));
  EXPECT_FALSE(ORDDATEISINVALIDRANGE(2401001));
  EXPECT_TRUE(YEARISINVALIDRANGE(1900));
  EXPECT_TRUE(YEARISINVALIDRANGE(2400));
  EXPECT_FALSE(YEARISINVALIDRANGE(2401));
  EXPECT_FALSE(CALENDARDATEISINVALIDRANGE(2000, 13, 1.0F));
  EXPECT_FALSE(CALENDARDATEISINVALIDRANGE(2000, 1, 32.0F));
  EXPECT_TRUE(CALENDARDATEISINVALIDRANGE(2000, 2, 31.5F));  // month length is not checked
}

TEST(OrdinalDates, CalendarDateOfEveryDayMatchesDayCount) {
  // Walking day by day from 1900 to 2400 the calendar conversion must agree
  // with a plain day count (catches any leap-year slip in the formula).
  int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  double jd = 2415020.5;
  for (int y = 1900; y <= 2400; ++y) {
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    for (int m = 1; m <= 12; ++m) {
      int len = days[m - 1] + ((m == 2 && leap) ? 1 : 0);
      for (int d = 1; d <= len; ++d) {
        int yy = 0, mm = 0;
        float dd = 0.0F;
        CALENDARDATEFROMJDNUM(jd, yy, mm, dd);
        ASSERT_EQ(yy, y);
        ASSERT_EQ(mm, m);
        ASSERT_EQ(dd, static_cast<float>(d));
        double back = 0.0;
        ASSERT_TRUE(JDnumFROMCalendarDate(y, m, static_cast<float>(d), back));
        // Exact equality is sound: halves of this size and steps of 1.0 are exact in a double, so
        // no rounding builds up.
        ASSERT_EQ(back, jd);
        jd += 1.0;
      }
    }
  }
  // The loop ends one step past 31 December 2400, which confirms the number of days walked.
  EXPECT_EQ(jd, 2598006.5 + 1.0);
}
