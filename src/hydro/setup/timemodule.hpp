// The simulation clock: calendar position of the run (year, day of year,
// time of day in whole seconds), days done, hours elapsed, length of the year
// and of one time step. Queries that find an impossible value report it to
// the run log and stop.
#pragma once

#include <optional>

namespace timemodule {

inline constexpr int NUM_SECS_PER_DAY = 86400;

struct Clock {
  int currentTime = -9999;    // seconds since midnight of the current day
  int currentDayNum = -9999;  // day of the year, 1 = 1 January
  int currentYear = -9999;
  int startDate = -9999;      // ordinal date YYYYDDD of the start
  int numDaysInYear = -9999;
  bool currentlyALeapYr = false;
  int numDaysDone = -9999;    // whole simulation days completed
  bool newDay = true;         // the current step is the first of its day
  float elapsedHrs = -9999.0f;
  float timeStepHrs = -9999.0f;
  float timeStepDayFrac = -9999.0f;
  int simTimeStep = -9999;    // [s]
  bool started = false;
};

// Starts the clock at time 0 of the ordinal start date with the simulation
// time step [s]; a second start stops.
void InitTimeForStartOfSimulation(Clock& clock, int startDate, int simTimeStep);

void INITTIMEFORSTARTOFNEWDAY(Clock& clock);
void INCRTIME(Clock& clock);
void INCRDAY(Clock& clock);
void INCRYEAR(Clock& clock);

// Gregorian leap year: of the given year, or of the clock's current year.
bool ISLEAPYEAR(int year);
bool ISLEAPYEAR(const Clock& clock);

int TimeOfDay(const Clock& clock);        // 0 .. 86400
int CurrentDate(const Clock& clock);      // 1900001 .. 2400366
double CURRENTDATEANDTIME(const Clock& clock);
int DayNumber(const Clock& clock);        // 1 .. 366
int DaysDone(const Clock& clock);         // >= 0
float ElapsedHours(const Clock& clock);   // >= 0
inline float TIMESTEPHOURS(const Clock& clock) { return clock.timeStepHrs; }
inline float TIMESTEPDAYFRACTION(const Clock& clock) { return clock.timeStepDayFrac; }
inline int NumDaysInCurrentYear(const Clock& clock) { return clock.numDaysInYear; }
inline bool ISNEWDAY(const Clock& clock) { return clock.newDay; }

// Writes the whole state to the run log.
void OutputTimeVariables(const Clock& clock);

}  // namespace timemodule
