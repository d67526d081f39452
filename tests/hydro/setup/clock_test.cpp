/*
 * Checks the model clock by driving it through whole days and comparing its dates, flags and log
 * text with worked values. A clock is started once with a date and a step in seconds; each day is
 * then opened, stepped to 86400 s and closed by INCRDAY, which moves the date on. Dates are packed
 * as year times 1000 plus day of the year, so 2000060 is day 60 of 2000. Log text is caught in a
 * stream, and stops are caught by Capture so that a test can go on to its next check.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "common/console.hpp"
#include "hydro/setup/timemodule.hpp"
#include "support/testsupport.hpp"

using testsupport::Capture;
using testsupport::Lines;
namespace tmod = timemodule;

namespace {

struct LogCapture {
  std::ostringstream text;
  // Must stay declared after text: members are built in order and destroyed in reverse, so the
  // stream outlives the scope that was given it.
  zlt::RunLogScope scope{text};
};

tmod::Clock Started(int startDate, int step) {
  tmod::Clock clock;
  tmod::InitTimeForStartOfSimulation(clock, startDate, step);
  return clock;
}

// Runs one whole model day the way the lake model does.
void RunDay(tmod::Clock& clock) {
  // Opening the day puts the time back to 0. After an earlier day it still stands at 86400, and
  // the loop below would end without a step. The date is left for the caller to advance with
  // INCRDAY.
  tmod::INITTIMEFORSTARTOFNEWDAY(clock);
  while (tmod::TimeOfDay(clock) < tmod::NUM_SECS_PER_DAY) tmod::INCRTIME(clock);
}

}  // namespace

TEST(Clock, StartInALeapYear) {
  LogCapture log;
  auto clock = Started(2000060, 3600);
  EXPECT_EQ(clock.currentYear, 2000);
  EXPECT_EQ(tmod::DayNumber(clock), 60);
  EXPECT_TRUE(clock.currentlyALeapYr);
  EXPECT_EQ(tmod::NumDaysInCurrentYear(clock), 366);
  EXPECT_FLOAT_EQ(tmod::TIMESTEPHOURS(clock), 1.0f);
  EXPECT_EQ(tmod::TIMESTEPDAYFRACTION(clock), 1.0f / 24.0f);
  EXPECT_EQ(tmod::TimeOfDay(clock), 0);
  EXPECT_EQ(tmod::DaysDone(clock), 0);
  EXPECT_FALSE(tmod::ISNEWDAY(clock));
  EXPECT_EQ(log.text.str(), "");  // 3600 divides a day: no report

  tmod::OutputTimeVariables(clock);
  auto lines = Lines(log.text.str());
  // The eighth entry is the empty line that closes the block.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], " OutputTimeVariables: ------------");
  EXPECT_EQ(lines[1], "    currentTime   = 0                  currentDayNum    = 60");
  EXPECT_EQ(lines[2], "    currentYear   = 2000               startDate        = 2000060");
  EXPECT_EQ(lines[3], "    numDaysInYear = 366                currentlyALeapYr = T");
  EXPECT_EQ(lines[4], "    numDaysDone   = 0                  newDay           = F");
  EXPECT_EQ(lines[5], "    elapsedHrs    = 0.000000E+00");
  EXPECT_EQ(lines[6], "    timeStepHrs   = 1.000000E+00       timeStepDayFrac  = 4.166667E-02");
  EXPECT_EQ(lines[7], "");
}

TEST(Clock, LeapYears) {
  // 1900 and 2100 divide by 100 but not by 400, so they are common years; 2000 and 2400 divide by
  // 400.
  for (int year : {1900, 2100, 2001}) EXPECT_FALSE(tmod::ISLEAPYEAR(year)) << year;
  for (int year : {2000, 2400, 2004}) EXPECT_TRUE(tmod::ISLEAPYEAR(year)) << year;
}

TEST(Clock, YearEnds) {
  LogCapture log;
  // Day 365 ends 2001 but not the leap year 2000, which goes on to day 366 before the year turns.
  struct Case {
    int start;
    int nextDate;
  } cases[] = {{2001365, 2002001}, {2000365, 2000366}, {2000366, 2001001}, {1999001, 1999002}};
  for (const auto& c : cases) {
    auto clock = Started(c.start, 600);
    RunDay(clock);
    tmod::INCRDAY(clock);
    EXPECT_EQ(tmod::CurrentDate(clock), c.nextDate) << c.start;
    EXPECT_EQ(tmod::DaysDone(clock), 1);
  }
}

TEST(Clock, EndOfDayTimeAndNewDayFlag) {
  LogCapture log;
  auto clock = Started(2001365, 10800);
  tmod::INITTIMEFORSTARTOFNEWDAY(clock);
  EXPECT_TRUE(tmod::ISNEWDAY(clock));
  int steps = 0;
  while (tmod::TimeOfDay(clock) < tmod::NUM_SECS_PER_DAY) {
    tmod::INCRTIME(clock);
    // The flag holds only between the opening of the day and its first step.
    EXPECT_FALSE(tmod::ISNEWDAY(clock));
    ++steps;
  }
  // 86400 / 10800 = 8 steps.
  EXPECT_EQ(steps, 8);
  EXPECT_EQ(tmod::TimeOfDay(clock), 86400);  // valid at the end of the day
  // The value is the date plus the fraction of the day done: 2001365 + 86400/86400. The year does
  // not turn until INCRDAY.
  EXPECT_DOUBLE_EQ(tmod::CURRENTDATEANDTIME(clock), 2001366.0);  // not 2002001
  EXPECT_FLOAT_EQ(tmod::ElapsedHours(clock), 24.0f);
  tmod::INCRDAY(clock);
  EXPECT_EQ(tmod::TimeOfDay(clock), 86400);  // left until the next day opens
  tmod::INITTIMEFORSTARTOFNEWDAY(clock);
  EXPECT_DOUBLE_EQ(tmod::CURRENTDATEANDTIME(clock), 2002001.0);
}

TEST(Clock, QueriesStopOnImpossibleValues) {
  LogCapture log;
  // Never started, so its default values must lie outside the range each query accepts.
  tmod::Clock unstarted;
  EXPECT_EQ(Capture([&] { tmod::TimeOfDay(unstarted); }).stopMessage, "Time:  currentTime is out of range of validity");
  EXPECT_EQ(Capture([&] { tmod::DayNumber(unstarted); }).stopMessage,
            "DayNumber:  currentDayNum is out of range of validity");
  EXPECT_EQ(Capture([&] { tmod::DaysDone(unstarted); }).stopMessage,
            "DayCount:  numDaysDone is out of range of validity");
  EXPECT_EQ(Capture([&] { tmod::ElapsedHours(unstarted); }).stopMessage,
            "ElapsedHours:  elapsedHrs is out of range of validity");
  EXPECT_EQ(Capture([&] { tmod::CurrentDate(unstarted); }).stopMessage,
            "CurrentDate:  currentOrdinalDate is out of range of validity");

  // The queries above share this log; emptying it lets the line count below cover one report.
  log.text.str("");
  auto clock = Started(2400366, 3600);
  EXPECT_EQ(tmod::CurrentDate(clock), 2400366);
  // 2400366 is the last date accepted. INCRDAY itself moves on to 2401001 without a stop; the
  // query after it is what rejects the date.
  tmod::INCRDAY(clock);
  auto o = Capture([&] { tmod::CurrentDate(clock); });
  EXPECT_TRUE(o.stopped);
  auto lines = Lines(log.text.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " ***! CurrentDate:  currentOrdinalDate = 2401001");
  EXPECT_EQ(lines[2], "      be a within 1900001 and 2400366, inclusive.");

  log.text.str("");
  // Set directly to one second past the last valid time, 86400.
  clock.currentTime = 86401;
  Capture([&] { tmod::TimeOfDay(clock); });
  lines = Lines(log.text.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " ***!  TimeOfDay:  currentTime = 86401");
  EXPECT_EQ(lines[2], "       be a member of the set {0,1,2,...,86400}");
}

TEST(Clock, SecondStartStops) {
  LogCapture log;
  auto clock = Started(2000060, 3600);
  auto o = Capture([&] { tmod::InitTimeForStartOfSimulation(clock, 1990001, 600); });
  EXPECT_EQ(o.stopMessage, "InitTimeForStartOfSimulation:  this TimeModule has already been initialised");
  // The refused start must leave the first one's values in place.
  EXPECT_EQ(clock.startDate, 2000060);
  auto lines = Lines(log.text.str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "      The module 'TimeModule' has already been initialised.");
}

TEST(Clock, StepThatDoesNotDivideADayIsReportedOnly) {
  LogCapture log;
  // Twelve steps of 7000 s reach 84000, leaving 2400 s of the day; the clock still starts.
  auto clock = Started(2000060, 7000);
  EXPECT_TRUE(clock.started);
  auto lines = Lines(log.text.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "      SimTimeStep() = 7000   NUM_SECS_PER_DAY = 86400");
  EXPECT_EQ(lines[2], "      MOD(SimTimeStep(),NUM_SECS_PER_DAY) = 7000");
}
