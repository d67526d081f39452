// Reports shared by the period extractors of the dated forcing groups.
#pragma once

#include <string_view>

namespace periodcopy {

// The report of a simulation period that the series does not cover, all
// lines indented: "*** <routine>:  Some or all of the specified simulation
// period is", the optional continuation (indented four more), the start and
// end dates against the series' first and last dates (fixed 11.3), and the
// rule that must hold.
void PeriodReport(std::string_view routine, std::string_view continuation, std::string_view minName,
                  std::string_view maxName, double julStartDate, double julEndDate, double julMin, double julMax);

// True when INT(ordinal start) >= 1900001 and INT(ordinal end) <= 2400366;
// otherwise writes firstLine and the two detail lines with the values.
bool OrdinalYearsInRange(std::string_view firstLine, double ordStartDate, double ordEndDate);

// True when the number of dates between start and end equals the rows the
// group was asked for; otherwise the two indented assertion lines.
bool LengthAssertion(std::string_view lengthName, std::string_view rowsName, long long length, long long rows);

}  // namespace periodcopy
