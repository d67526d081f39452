// netCDF access shared by the period copies of the forcing groups.
//
// Every read here first asks the file how many values it actually holds and
// reads into storage of exactly that size, so a reference or simulation file
// whose attributes or variables are shorter or longer than their counts say
// is reported, never read past a buffer. Each function reports a library
// failure through zltmethods::CheckNetCDFStatus with the reporter and entity
// the caller gives, then writes the caller's own failure line; a length that
// differs from the one expected writes the caller's line and a detail line
// naming the object and both lengths. They return false on any failure.
//
// Variable ids here are the library's own (counted from 0); NC_GLOBAL marks
// global attributes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace periodcopy {

// Where a failure is reported: the netCDF operation's word, the entity shown
// in the status report, and the routine's own line (written without its
// leading blank; an empty line writes nothing).
struct Report {
  std::string_view reporter;
  std::optional<std::string_view> entity;
  std::string_view line;
};

// Writes " " + line (nothing for an empty line).
void Line(std::string_view line);
// Writes "    " + text.
void Detail(std::string_view text);
// CheckNetCDFStatus, and the report's line on a failure; true for status 0.
bool StatusOK(int status, const Report& report);

// Name as handed to the library: trailing blanks removed.
std::string NcName(std::string_view name);

// ---- attributes -----------------------------------------------------------

// A text attribute in a blank-padded field of `width` characters; a longer
// text is cut to the field. An attribute that is not text is a failure.
bool GetTextAtt(int ncid, int varId, std::string_view att, std::size_t width, std::string& value, const Report& report);

// A numeric attribute that must hold exactly `expected` values.
bool GetIntAtt(int ncid, int varId, std::string_view att, std::size_t expected, std::vector<int>& values,
               const Report& report);
bool GetFloatAtt(int ncid, int varId, std::string_view att, std::size_t expected, std::vector<float>& values,
                 const Report& report);
bool GetDoubleAtt(int ncid, int varId, std::string_view att, std::size_t expected, std::vector<double>& values,
                  const Report& report);
// One-value forms.
bool GetIntAtt1(int ncid, int varId, std::string_view att, int& value, const Report& report);
bool GetFloatAtt1(int ncid, int varId, std::string_view att, float& value, const Report& report);
bool GetDoubleAtt1(int ncid, int varId, std::string_view att, double& value, const Report& report);

// Puts a text attribute without its trailing blanks (length 0 for blanks).
int PutTextAtt(int ncid, int varId, std::string_view att, std::string_view text);
int PutIntAtt(int ncid, int varId, std::string_view att, std::span<const int> values);
int PutFloatAtt(int ncid, int varId, std::string_view att, std::span<const float> values);
int PutDoubleAtt(int ncid, int varId, std::string_view att, std::span<const double> values);

// ---- variables ------------------------------------------------------------

// The lengths of a variable's dimensions, outermost first.
int VarShape(int ncid, int varId, std::vector<std::size_t>& shape);

// Rows firstRow .. firstRow + count - 1 (1-based) of a one-dimensional
// variable. The variable must be one-dimensional and hold those rows.
bool GetRowsDouble(int ncid, int varId, std::string_view varName, std::size_t firstRow, std::span<double> values,
                   const Report& report);
bool GetRowsFloat(int ncid, int varId, std::string_view varName, std::size_t firstRow, std::span<float> values,
                  const Report& report);

// A whole one-dimensional float variable that must hold values.size() values.
bool GetWholeFloat(int ncid, int varId, std::string_view varName, std::span<float> values, const Report& report);

// A whole two-dimensional character variable that must hold `rows` rows;
// each row becomes a text of `width` characters (cut or blank-filled), the
// library's NUL fill reading as blanks.
bool GetTextRows(int ncid, int varId, std::string_view varName, std::size_t rows, std::size_t width,
                 std::vector<std::string>& texts, const Report& report);

// Whole-variable writes with the counts of the values given: nothing is
// read past them, whatever the variable's dimensions say.
int PutRowsDouble(int ncid, int varId, std::span<const double> values);
int PutRowsFloat(int ncid, int varId, std::span<const float> values);
// Rows of `width` characters each, from blank-padded texts.
int PutTextRows(int ncid, int varId, std::span<const std::string> texts, std::size_t width);

// ---- storage --------------------------------------------------------------

// Sizes a vector for `count` elements; false (no exception) when the memory
// cannot be had. Counts come from files, so they may be absurd.
template <class T>
bool Allocate(std::vector<T>& v, std::size_t count, const T& fill = T{}) {
  try {
    v.assign(count, fill);
    return true;
  } catch (const std::exception&) {
    v.clear();
    return false;
  }
}

// The smallest and largest value of a non-empty series.
template <class T>
void Extremes(std::span<const T> values, T& lo, T& hi) {
  lo = values.empty() ? T{} : values.front();
  hi = lo;
  for (const T& v : values) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
}

// The integer part of a date, truncated toward zero.
long long TruncDays(double value);

// Checks that copied dates follow the simulated period: date i (0-based)
// must lie within half an input interval of start + i / perDay. On a
// mismatch writes the routine's line and a detail line naming the row.
bool DatesFollowPeriod(std::span<const double> dates, double julStartDate, int perDay, std::string_view line);

}  // namespace periodcopy
