/*
 * Keeps the calendar and elapsed time of a run in a Clock owned by the caller. After the start,
 * INCRTIME moves the seconds and hours, while INCRDAY moves the day number and the day count and
 * calls INCRYEAR at the end of a year. The seconds do not roll over by themselves: the caller has
 * to use INCRDAY and INITTIMEFORSTARTOFNEWDAY when a day is full. The range-checked queries stop
 * the run on an impossible value instead of returning it.
 */
#include "hydro/setup/timemodule.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/setup/trutilities.hpp"

namespace timemodule {

namespace {

// Ordinal dates are YYYYDDD: day 1 of 1900 up to day 366 of 2400, which is a leap year because
// 2400 divides by 400.
constexpr int kFirstValidDate = 1900001;
constexpr int kLastValidDate = 2400366;

using ffmt::I0;

// The lines of a block of text, written into a buffer on the stack.
class Lines {
 public:
  // The buffer must outlive this object and have room for the whole text, since Text, Logical and
  // End advance without comparing against end_.
  explicit Lines(std::span<char> room) : p_(room.data()), line_(room.data()), end_(room.data() + room.size()) {}
  void Text(std::string_view s) { p_ = std::copy(s.begin(), s.end(), p_); }
  void Int(int value) { p_ = std::to_chars(p_, end_, value).ptr; }  // I0
  void Logical(bool value) { *p_++ = value ? 'T' : 'F'; }         // L1
  void Sci(float value) {                                           // ES12.6
    // The width given here and the advance of p_ must stay equal.
    ffmt::PutES(p_, value, 12, 6);
    p_ += 12;
  }
  // The second item of a line of two starts at column 40.
  void ToSecondItem() {
    while (p_ - line_ < 39) *p_++ = ' ';
  }
  void End() {
    *p_++ = '\n';
    // ToSecondItem measures its column from line_, so this has to move with every line break.
    line_ = p_;
  }
  // The view points into the buffer itself, and start must be the buffer's first character to get
  // the whole text.
  std::string_view Written(const char* start) const { return {start, static_cast<std::size_t>(p_ - start)}; }

 private:
  char* p_;
  char* line_;  // where the current line starts
  char* end_;
};

}  // namespace

void InitTimeForStartOfSimulation(Clock& clock, int startDate, int simTimeStep) {
  auto& log = zlt::RunLog();
  if (clock.started) {
    zlt::StopReport report;
    report << " ***! InitTimeForStartOfSimulation:  Programming error:\n"
           << "      The module 'TimeModule' has already been initialised.\n";
    report.Stop("InitTimeForStartOfSimulation:  this TimeModule has already been initialised");
  }
  clock.currentTime = 0;
  clock.startDate = startDate;
  // For 1996032 the integer division gives year 1996, and the rest, 32, is the day number of 1
  // February.
  clock.currentYear = startDate / 1000;
  clock.currentDayNum = startDate - 1000 * clock.currentYear;
  clock.elapsedHrs = 0.0f;
  clock.numDaysDone = 0;
  clock.simTimeStep = simTimeStep;
  clock.timeStepHrs = static_cast<float>(simTimeStep) / 3600.0f;
  // Both operands are made float because integer division would give 0 for any step shorter than a
  // day; 3600 s gives about 0.0417.
  clock.timeStepDayFrac = static_cast<float>(simTimeStep) / static_cast<float>(NUM_SECS_PER_DAY);
  // Reads currentYear, so it must follow the split of the date above.
  clock.currentlyALeapYr = ISLEAPYEAR(clock);
  clock.numDaysInYear = clock.currentlyALeapYr ? 366 : 365;
  clock.newDay = false;
  // A step that does not fit the day is logged and the clock still starts. For example, 7000 s
  // leaves 2400 s of the day over. The sign test comes first to keep a zero step out of the
  // remainder.
  if (simTimeStep <= 0 || NUM_SECS_PER_DAY % simTimeStep != 0) {
    const int remainder = simTimeStep != 0 ? simTimeStep % NUM_SECS_PER_DAY : 0;
    log << " ***! InitTimeForStartOfSimulation:  simulation time step does not divide evenly into length of day\n"
        << "      SimTimeStep() = " << I0(simTimeStep) << "   NUM_SECS_PER_DAY = " << I0(NUM_SECS_PER_DAY) << '\n'
        << "      MOD(SimTimeStep(),NUM_SECS_PER_DAY) = " << I0(remainder) << '\n';
  }
  clock.started = true;
}

// Leaves the day number, day count and elapsed hours alone; INCRDAY moves the first two.
void INITTIMEFORSTARTOFNEWDAY(Clock& clock) {
  clock.currentTime = 0;
  clock.newDay = true;
}

// With a step of 3600 s, 24 calls bring currentTime from 0 to 86400, where it stays until the new
// day is started. The first step also ends the new-day state.
void INCRTIME(Clock& clock) {
  clock.currentTime += clock.simTimeStep;
  clock.elapsedHrs += clock.timeStepHrs;
  clock.newDay = false;
}

void INCRDAY(Clock& clock) {
  // Day 365 of 2023 becomes day 1 of 2024, whose length is then 366. Only equality triggers the
  // change of year, so the day number must never start beyond the year's length.
  if (clock.currentDayNum == clock.numDaysInYear) {
    clock.currentDayNum = 1;
    INCRYEAR(clock);
  } else {
    clock.currentDayNum += 1;
  }
  clock.numDaysDone += 1;
}

// The order matters: the leap flag depends on the new year and the length on the new flag. The day
// number is reset by INCRDAY, not here.
void INCRYEAR(Clock& clock) {
  clock.currentYear += 1;
  clock.currentlyALeapYr = ISLEAPYEAR(clock);
  clock.numDaysInYear = clock.currentlyALeapYr ? 366 : 365;
}

// Thus 2024 and 2000 are leap years, but 1900 is not, as it divides by 100 and not by 400.
bool ISLEAPYEAR(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool ISLEAPYEAR(const Clock& clock) { return ISLEAPYEAR(clock.currentYear); }

int TimeOfDay(const Clock& clock) {
  // The upper bound is included because INCRTIME leaves the time at 86400 after the last step of a
  // day.
  if (clock.currentTime < 0 || clock.currentTime > NUM_SECS_PER_DAY) {
    zlt::StopReport report;
    report << " ***!  TimeOfDay:  currentTime = " << I0(clock.currentTime) << '\n'
           << "       currentTime is out of range of validity. It must\n"
           << "       be a member of the set {0,1,2,...," << I0(NUM_SECS_PER_DAY) << "}\n";
    report.Stop("Time:  currentTime is out of range of validity");
  }
  return clock.currentTime;
}

int CurrentDate(const Clock& clock) {
  // The wider type keeps the product from overflowing for a wild year, so the range test sees the
  // true value. A clock never started gives -10008999 and stops.
  const long long date = 1000LL * clock.currentYear + clock.currentDayNum;
  if (date < kFirstValidDate || date > kLastValidDate) {
    zlt::StopReport report;
    report << " ***! CurrentDate:  currentOrdinalDate = " << I0(date) << '\n'
           << "      currentOrdinalDate is out of range of validity. It must\n"
           << "      be a within " << I0(kFirstValidDate) << " and " << I0(kLastValidDate)
           << ", inclusive.\n";
    report.Stop("CurrentDate:  currentOrdinalDate is out of range of validity");
  }
  return static_cast<int>(date);
}

// Midday of 1996032 gives 1996032.5, and a time of 86400 gives 1996033.0. A float could not carry
// this, as its spacing at that size is 0.125 day.
double CURRENTDATEANDTIME(const Clock& clock) {
  return trutilities::DBL_INT(CurrentDate(clock)) +
         trutilities::DBL_INT(clock.currentTime) / trutilities::DBL_INT(NUM_SECS_PER_DAY);
}

int DayNumber(const Clock& clock) {
  if (clock.currentDayNum < 1 || clock.currentDayNum > 366) {
    zlt::StopReport report;
    report << " ***! DayNumber:  currentDayNum = " << I0(clock.currentDayNum) << '\n'
           << "      currentDayNum is out of range of validity. It must\n"
           << "      be an integer between 1 and " << I0(366) << ", inclusive.\n";
    report.Stop("DayNumber:  currentDayNum is out of range of validity");
  }
  return clock.currentDayNum;
}

int DaysDone(const Clock& clock) {
  // The unset value -9999 fails here too, so a clock that was never started stops.
  if (clock.numDaysDone < 0) {
    zlt::StopReport report;
    report << " ***! DaysDone:  daysDone = " << I0(clock.numDaysDone) << '\n'
           << "      numDaysDone is out of range of validity. It must be non-negative.\n";
    report.Stop("DayCount:  numDaysDone is out of range of validity");
  }
  return clock.numDaysDone;
}

float ElapsedHours(const Clock& clock) {
  if (clock.elapsedHrs < 0.0f) {
    zlt::StopReport report;
    report << " ***! ElapsedHours:  elapsedHrs = " << ffmt::ES(clock.elapsedHrs, 14, 6) << '\n'
           << "      elapsedHrs is out of range of validity. It must be non-negative.\n";
    report.Stop("ElapsedHours:  elapsedHrs is out of range of validity");
  }
  return clock.elapsedHrs;
}

void OutputTimeVariables(const Clock& clock) {
  // The block comes once a model day: it is put together on the stack (its
  // lines stay within 80 characters) and reaches the log in one write.
  std::array<char, 640> room;
  // The 640 characters allow 80 for each of the eight lines ended below, the last of them blank.
  // Adding a line means enlarging the buffer.
  Lines text(room);
  text.Text(" OutputTimeVariables: ------------");
  text.End();
  text.Text("    currentTime   = ");
  text.Int(clock.currentTime);
  text.ToSecondItem();
  text.Text("currentDayNum    = ");
  text.Int(clock.currentDayNum);
  text.End();
  text.Text("    currentYear   = ");
  text.Int(clock.currentYear);
  text.ToSecondItem();
  text.Text("startDate        = ");
  text.Int(clock.startDate);
  text.End();
  text.Text("    numDaysInYear = ");
  text.Int(clock.numDaysInYear);
  text.ToSecondItem();
  text.Text("currentlyALeapYr = ");
  text.Logical(clock.currentlyALeapYr);
  text.End();
  text.Text("    numDaysDone   = ");
  text.Int(clock.numDaysDone);
  text.ToSecondItem();
  text.Text("newDay           = ");
  text.Logical(clock.newDay);
  text.End();
  text.Text("    elapsedHrs    = ");
  text.Sci(clock.elapsedHrs);
  text.End();
  text.Text("    timeStepHrs   = ");
  text.Sci(clock.timeStepHrs);
  text.ToSecondItem();
  text.Text("timeStepDayFrac  = ");
  text.Sci(clock.timeStepDayFrac);
  text.End();
  text.End();
  const std::string_view block = text.Written(room.data());
  zlt::RunLog().write(block.data(), static_cast<std::streamsize>(block.size()));
}

}  // namespace timemodule
