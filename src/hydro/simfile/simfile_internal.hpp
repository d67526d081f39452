// Reading helpers shared by the readers and writers of trsimio. They never
// hand the library a buffer smaller than what it will write: every length is
// asked for first.
#pragma once

#include <netcdf.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trsimio {
struct SimFile;
}

namespace trsimio::detail {

// Status of a one-value attribute that holds another number of values; far
// below every status the library itself returns.
inline constexpr int kNotOneValue = -100001;

// "    " : the blank of the output convention and three more.
inline constexpr std::string_view kDetail = "    ";

std::string CName(std::string_view name);

// ---- global attributes --------------------------------------------------

// A one-value numeric global attribute.
int GetGlobalScalar(int ncid, std::string_view name, int& value);
int GetGlobalScalar(int ncid, std::string_view name, float& value);
int GetGlobalScalar(int ncid, std::string_view name, double& value);

// A text global attribute into `text`, blank-padded or cut to `width`.
int GetGlobalText(int ncid, std::string_view name, std::string& text, std::size_t width);

// Reports a failed status of the helpers above: a library status through
// CheckNetCDFStatus, kNotOneValue with a line of its own. True for status 0.
bool ReportAttStatus(int status, std::string_view attName, std::string_view label,
                     std::optional<std::string_view> entity);

// A numeric global array attribute that must hold exactly values.size()
// values. `caller` begins the mismatch line.
bool ReadGlobalArray_OK(int ncid, std::string_view name, std::span<int> values, std::string_view label,
                        std::string_view entity, std::string_view caller);
bool ReadGlobalArray_OK(int ncid, std::string_view name, std::span<float> values, std::string_view label,
                        std::string_view entity, std::string_view caller);

// ---- results ---------------------------------------------------------------

// Writes numProfsWritten when the profile count has moved since it was last
// written; true when there was nothing to write.
bool FlushProfileCount_OK(SimFile& sim);

// ---- variables and dimensions ----------------------------------------------

// Number of values of a variable and its dimension lengths.
int VarShape(int ncid, int varid, std::vector<std::size_t>& shape, std::size_t& count);

// A whole numeric variable, sized to what it holds.
int GetWholeVar(int ncid, int varid, std::vector<float>& values);
int GetWholeVar(int ncid, int varid, std::vector<double>& values);

// The rows of a 2-D char variable (its outer dimension) as texts of the
// variable's own width, NULs read as blanks.
int GetTextRows(int ncid, int varid, std::vector<std::string>& rows);

// A date converted for a series record: the integer ordinal date, or -9999
// after `failureLine` when the Julian day number cannot be converted.
int SeriesDate(double jdNum, std::string_view failureLine);

}  // namespace trsimio::detail
