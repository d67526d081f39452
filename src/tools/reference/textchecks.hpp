// Checks and reports shared by the five text-file readers of createTRref:
// counting a file's lines, locating a failed read, judging a read status,
// checking a series of dates and checking that forcing values are not
// negative. Every line goes to zlt::Out().
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/freeform.hpp"

namespace createTRref {

// Julian day numbers accepted in the dated series: midnight at the start of
// 1 January 1900 and of 31 December 2400.
inline constexpr double kEarliestJulDate = 2415020.5;
inline constexpr double kLatestJulDate = 2598006.5;
// Tolerance of a date step, days (the single-precision 0.001).
inline constexpr double kInpTimeStepErrBnd = static_cast<double>(0.001F);
inline constexpr int kSecondsPerDay = 86400;

// Opens an existing file for reading from its start: 0, or the system's
// error number (a folder cannot be opened as a text file).
int OpenExisting(freeform::TextFile& file, std::string_view name);

// Counts the lines of the file (a last line without a line end counts).
// A failed open prints its report and returns false, leaving count as it
// was; a read error while counting stops the program.
bool fileLENGTH(std::string_view fileName, int& count);

// " File Name: ...", " Line: ..." and, with a text, " text:...".
void PRINT2SCREEN(std::string_view fileName, int lineNumber,
                  std::optional<std::string_view> lineText = std::nullopt);

// True for status 0; otherwise prints the read-status report and returns
// false. Without a file name the report names no file.
bool READCORRECTLYDONE(int readStatus, std::optional<int> lineNumber = std::nullopt,
                       std::optional<std::string_view> fileName = std::nullopt);

// True when |a + step - b| exceeds the step tolerance (all in days).
bool DATEINTERVALWRONG(double a, double b, double stepDays);

// Checks a series of Julian day numbers with a step of stepSeconds: every
// date in range and every step right (false otherwise); a start or end that
// is not at midnight is reported but accepted. An empty series is refused.
bool DatesCorrect(std::span<const double> julDates, int stepSeconds);

// True when every value of the block is zero or more. block holds nr rows of
// nc values (the value of column c in row r at block[r * nc + c]).
bool VERIFY_DATA(std::string_view kind, std::span<const float> block, int nc, int nr);

// A value that the lake model cannot use (not a number, infinite, or
// physically impossible) is refused where it is read. When `ok` is false,
// prints "createTRref:  <what> = <value> cannot be used: <rule>." and the
// file and line it stands on (PRINT2SCREEN), and returns false; the reader
// then stops.
bool ValueUsable(bool ok, std::string_view what, double value, std::string_view rule, std::string_view fileName,
                 int line);
// The same for a finite number.
bool FiniteValue(std::string_view what, double value, std::string_view fileName, int line);

// A count read from a file that disagrees with what the file holds:
// "<what> = <count>, but the file holds <found> <rows>." and the file and
// line of the count (PRINT2SCREEN). Checked before anything is allocated for
// the count, so a count of a billion costs nothing; the reader then stops.
void CountRefused(std::string_view what, long long count, long long found, std::string_view rows,
                  std::string_view fileName, int line);

// The values a line holds by the free-form rules, as words (a quoted word is
// one value, a repeat count gives its value again, a slash ends the list).
std::vector<std::string> LineValues(std::string_view text);
// Reads the rest of the file and counts its lines that hold anything but
// blanks.
int NonBlankLinesLeft(freeform::TextFile& file);
// How many of the first values are numbers.
int LeadingNumbers(const std::vector<std::string>& values);

// The first line of a read-failure report: "******* Input Error *******" for
// a malformed value (status > 0), the end-of-file banner otherwise.
std::string_view ReadFailureBanner(int status);

}  // namespace createTRref
