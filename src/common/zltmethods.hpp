// Status checks, switch conversions, date arithmetic and small netCDF
// metadata readers shared by every program of the suite.
//
// Which checks stop: CheckAllocStatus and Integer2Logical stop on a bad value;
// VerifyReadStatus stops only on a read error when its caller asks it to;
// CheckNetCDFStatus, CheckAllocStatus_OK, VerifyMemoryStatus and
// AssertionFALSE only report, and the caller takes its own failure path.
// All messages go to standard output (zlt::Out()).
//
// netCDF variable ids handed out here count from 1, like those of
// hlnetcdfops; the C library's id is one less.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zltmethods {

// ---- status checks --------------------------------------------------------

void CheckNetCDFStatus(int status, std::string_view reportedBy,
                       std::optional<std::string_view> entity = std::nullopt);
void CheckAllocStatus(int status, std::string_view caller, std::string_view what);
bool CheckAllocStatus_OK(int status, std::string_view what);
void VerifyMemoryStatus(int status, std::string_view what);
// Read status: 0 ok, negative end of file, positive read error.
void VerifyReadStatus(int status, std::string_view item, std::string_view fileName,
                      bool stopOnError = false);
bool Integer2Logical(int value);
int LOGICAL2INTEGER(bool value);
// True when the condition is false (the assertion failed).
bool AssertionFALSE(bool condition, std::string_view conditionText, std::string_view message);

// ---- dates ----------------------------------------------------------------
// Ordinal date: year * 1000 + day of year, with the time of day as a fraction.
// Julian day number: astronomical Julian date; midnight falls on x.5.
// A failed conversion returns false and sets its result to -9999.0.

inline constexpr double kVoidDate = -9999.0;

bool JDnumFROMOrdDate(double ordDate, double& jdNum);
bool OrdDateFROMJDnum(double jdNum, double& ordDate);
// True when the year is valid (1900..2400).
bool YEARISINVALIDRANGE(int year);
// True when the integer ordinal date is valid (1900001..2400366).
bool ORDDATEISINVALIDRANGE(int ordDate);
bool JDnumFROMCalendarDate(int year, int month, float day, double& jdNum);
bool CALENDARDATEFROMJDNUM(double jdNum, int& year, int& month, float& day);
bool CALENDARDATEISINVALIDRANGE(int year, int month, float day);

// ---- netCDF metadata ------------------------------------------------------

// Variable id (counted from 1) by name; stops when the variable is missing.
void getVarID(int ncid, std::string_view varName, int& varId);
// The text attributes "long_name" and "unit" of a variable, as 64-character
// fields; stops when either is missing.
void getVarGraphicInfo(int ncid, std::string_view varName, std::string& longName, std::string& unit);

// True when the dimension exists and its length is greater than 0.
bool dimLength_OK(int ncid, std::string_view dimName, int& length);
// A text attribute of a variable into a blank-padded field of `width`
// characters (a longer attribute is cut to the field).
bool varStrAttValue_OK(int ncid, std::string_view varName, std::string_view attName, std::string& value,
                       std::size_t width = 64);
// All values of an integer variable; `values` is sized to the variable.
bool varIntValues_OK(int ncid, std::string_view varName, std::vector<int>& values);
// All rows of a character variable as 64-character texts; `values` is sized
// to the number of rows.
bool varStrValues_OK(int ncid, std::string_view varName, std::vector<std::string>& values);

// ---- text lines -----------------------------------------------------------

// Every carriage return becomes a blank.
void REMOVECARRIAGERETURN(std::string& text);
// False when the word, its leading blanks removed, begins with "!".
bool IsNotCommentWord(std::string_view word);

}  // namespace zltmethods
