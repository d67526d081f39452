/*
 * Checks and messages for the dated groups, used before rows are read: the ordinal year range, the
 * period against the series, and the number of days against the rows asked for. The two checks
 * write their own messages and return false, while PeriodReport only writes and leaves the test to
 * its caller.
 */
#include "tools/simfile/periodcopy/periodreports.hpp"

#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "tools/simfile/periodcopy/ncsupport.hpp"

namespace periodcopy {

void PeriodReport(std::string_view routine, std::string_view continuation, std::string_view minName,
                  std::string_view maxName, double julStartDate, double julEndDate, double julMin, double julMax) {
  auto& out = zlt::Out();
  out << "    *** " << routine << ":  Some or all of the specified simulation period is\n";
  if (!continuation.empty()) out << "        " << continuation << '\n';
  out << "        julStartDate = " << ffmt::F(julStartDate, 11, 3) << "   " << minName << " = "
      << ffmt::F(julMin, 11, 3) << '\n';
  out << "        julEndDate   = " << ffmt::F(julEndDate, 11, 3) << "   " << maxName << " = " << ffmt::F(julMax, 11, 3)
      << '\n';
  // A one-day period (start = end) is a valid simulation.
  out << "    Must have:   " << minName << " <= julStartDate <= julEndDate <= " << maxName << '\n';
}

// Only the start is held to the lower bound and only the end to the upper one, so the caller must
// already know that start <= end. Fractions are dropped first: an end of 2400366.75 counts as
// 2400366 and passes.
bool OrdinalYearsInRange(std::string_view firstLine, double ordStartDate, double ordEndDate) {
  constexpr long long kMinYearDay = 1900001;
  constexpr long long kMaxYearDay = 2400366;
  long long start = TruncDays(ordStartDate);
  long long end = TruncDays(ordEndDate);
  if (start >= kMinYearDay && end <= kMaxYearDay) return true;
  Line(firstLine);
  Detail("INT(ordStartDate) = " + ffmt::I0(start) + "   INT(ordEndDate) = " + ffmt::I0(end));
  Detail("MIN_ALLOWED_YR_DAY_NUM = " + ffmt::I0(kMinYearDay) + "   MAX_ALLOWED_YR_DAY_NUM = " + ffmt::I0(kMaxYearDay));
  return false;
}

// Names no routine in its output; the two labels alone tell the reader which group failed.
bool LengthAssertion(std::string_view lengthName, std::string_view rowsName, long long length, long long rows) {
  if (length == rows) return true;
  Detail("ASSERTION FAILURE:  " + std::string(lengthName) + " = " + std::string(rowsName));
  Detail(std::string(lengthName) + " = " + ffmt::I0(length) + "   " + std::string(rowsName) + " = " + ffmt::I0(rows));
  return false;
}

}  // namespace periodcopy
