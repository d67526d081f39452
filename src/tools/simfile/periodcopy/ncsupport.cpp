/*
 * Reads and writes netCDF attributes and variables for the group copies, turning a failed library
 * status into messages and a false return. A read first asks the file for type and length or for
 * shape, refuses what does not fit the caller's counts, and calls the library's data getter last.
 * The typed getters are thin wrappers round the templates GetNumericAtt and GetRows, which take
 * the library function as an argument. The Put functions and VarShape return the raw status
 * instead, for the caller to pass to StatusOK with its own Report. No state is kept between calls.
 */
#include "tools/simfile/periodcopy/ncsupport.hpp"

#include <netcdf.h>

#include <cmath>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/zltmethods.hpp"

namespace periodcopy {

// The blank goes before the first character only, so a text with line breaks must bring its own
// indent after each break, as the multi-line messages of the withdrawal group do.
void Line(std::string_view line) {
  if (!line.empty()) zlt::Out() << ' ' << line << '\n';
}

void Detail(std::string_view text) { zlt::Out() << "    " << text << '\n'; }

// The library's status report comes first and the caller's line after it. Success writes nothing,
// which lets callers chain checks with || or && and stop at the first failure.
bool StatusOK(int status, const Report& report) {
  if (status == NC_NOERR) return true;
  zltmethods::CheckNetCDFStatus(status, report.reporter, report.entity);
  Line(report.line);
  return false;
}

// The library compares names character for character, so a name still carrying the blanks of a
// fixed-width field would not be found.
std::string NcName(std::string_view name) { return std::string(ftext::TrimRight(name)); }

namespace {

// The caller's line, then what the file holds against what was expected.
bool LengthMismatch(const Report& report, std::string_view what, std::string_view name, std::size_t holds,
                    std::size_t expected) {
  Line(report.line);
  Detail(std::string(what) + " " + std::string(name) + " holds " + ffmt::I0(static_cast<long long>(holds)) +
         " value(s) where " + ffmt::I0(static_cast<long long>(expected)) + " are expected.");
  // Constant result, so that a caller can report and leave in one return statement.
  return false;
}

// Type and length of an attribute.
int InquireAtt(int ncid, int varId, const std::string& name, nc_type& type, std::size_t& length) {
  // Both outputs are set first, so they hold defined values even if the library returns an error
  // before filling them.
  type = NC_NAT;
  length = 0;
  return nc_inq_att(ncid, varId, name.c_str(), &type, &length);
}

// T and get belong together: get must be the library getter that converts the stored numbers to T.
// With expected = 1 and an attribute of 3 values, the detail line says that it holds 3 where 1 are
// expected, and values keeps what it had.
template <class T, class Get>
bool GetNumericAtt(int ncid, int varId, std::string_view att, std::size_t expected, std::vector<T>& values,
                   const Report& report, Get get) {
  std::string name = NcName(att);
  nc_type type = NC_NAT;
  std::size_t length = 0;
  int status = InquireAtt(ncid, varId, name, type, length);
  // Text becomes NC_ECHAR, the library's own status for mixing text and numbers, so it takes the
  // same reporting path as a real library failure, before lengths are compared.
  if (status == NC_NOERR && type == NC_CHAR) status = NC_ECHAR;
  if (!StatusOK(status, report)) return false;
  if (length != expected) return LengthMismatch(report, "The attribute", name, length, expected);
  if (!Allocate(values, length)) {
    Line(report.line);
    return false;
  }
  // An expected length of 0 succeeds without a read, as data() of an empty vector need not point
  // at anything.
  if (length == 0) return true;
  return StatusOK(get(ncid, varId, name.c_str(), values.data()), report);
}

// The size of values is the number of rows wanted, so the caller sizes it beforehand. In a
// variable of 365 rows, firstRow 360 with 10 values gives 360 - 1 + 10 = 369 > 365, and the
// message asks for rows 360 to 369.
template <class T, class Get>
bool GetRows(int ncid, int varId, std::string_view varName, std::size_t firstRow, std::span<T> values,
             const Report& report, Get get) {
  std::vector<std::size_t> shape;
  if (!StatusOK(VarShape(ncid, varId, shape), report)) return false;
  if (shape.size() != 1) {
    Line(report.line);
    Detail("The variable " + NcName(varName) + " has " + ffmt::I0(static_cast<long long>(shape.size())) +
           " dimension(s) where 1 is expected.");
    return false;
  }
  // An empty request succeeds whatever firstRow is, but only once the variable has proved
  // one-dimensional.
  if (values.empty()) return true;
  // firstRow is unsigned, so 0 must be refused before 1 is subtracted: the subtraction would wrap
  // round and the sum could pass the test.
  if (firstRow < 1 || firstRow - 1 + values.size() > shape[0]) {
    Line(report.line);
    Detail("The variable " + NcName(varName) + " holds " + ffmt::I0(static_cast<long long>(shape[0])) +
           " row(s); rows " + ffmt::I0(static_cast<long long>(firstRow)) + " to " +
           ffmt::I0(static_cast<long long>(firstRow - 1 + values.size())) + " are needed.");
    return false;
  }
  std::size_t start[1] = {firstRow - 1};
  std::size_t count[1] = {values.size()};
  return StatusOK(get(ncid, varId, start, count, values.data()), report);
}

}  // namespace

// value changes only on success. A zero-length attribute, which PutTextAtt writes for a blank
// text, is no failure: nothing is fetched and the field comes back blank, so an empty comment
// survives the copy.
bool GetTextAtt(int ncid, int varId, std::string_view att, std::size_t width, std::string& value,
                const Report& report) {
  std::string name = NcName(att);
  nc_type type = NC_NAT;
  std::size_t length = 0;
  int status = InquireAtt(ncid, varId, name, type, length);
  if (status == NC_NOERR && type != NC_CHAR) status = NC_ECHAR;
  std::string buffer;
  if (status == NC_NOERR && length > 0) {
    buffer.assign(length, ' ');
    status = nc_get_att_text(ncid, varId, name.c_str(), buffer.data());
  }
  if (!StatusOK(status, report)) return false;
  // nc_get_att_text adds no terminating NUL, so the buffer's size has to tell where the text ends.
  value = ftext::Pad(ftext::FromNetCDF(buffer.data(), buffer.size()), width);
  return true;
}

bool GetIntAtt(int ncid, int varId, std::string_view att, std::size_t expected, std::vector<int>& values,
               const Report& report) {
  return GetNumericAtt(ncid, varId, att, expected, values, report, nc_get_att_int);
}

bool GetFloatAtt(int ncid, int varId, std::string_view att, std::size_t expected, std::vector<float>& values,
                 const Report& report) {
  return GetNumericAtt(ncid, varId, att, expected, values, report, nc_get_att_float);
}

bool GetDoubleAtt(int ncid, int varId, std::string_view att, std::size_t expected, std::vector<double>& values,
                  const Report& report) {
  return GetNumericAtt(ncid, varId, att, expected, values, report, nc_get_att_double);
}

// The expected length of 1 guarantees that v[0] exists, and value keeps its old content on a
// failure. The float and double forms work alike.
bool GetIntAtt1(int ncid, int varId, std::string_view att, int& value, const Report& report) {
  std::vector<int> v;
  if (!GetIntAtt(ncid, varId, att, 1, v, report)) return false;
  value = v[0];
  return true;
}

bool GetFloatAtt1(int ncid, int varId, std::string_view att, float& value, const Report& report) {
  std::vector<float> v;
  if (!GetFloatAtt(ncid, varId, att, 1, v, report)) return false;
  value = v[0];
  return true;
}

bool GetDoubleAtt1(int ncid, int varId, std::string_view att, double& value, const Report& report) {
  std::vector<double> v;
  if (!GetDoubleAtt(ncid, varId, att, 1, v, report)) return false;
  value = v[0];
  return true;
}

// The trimmed view need not end in a NUL, so its length goes along with the pointer.
int PutTextAtt(int ncid, int varId, std::string_view att, std::string_view text) {
  std::string_view t = ftext::TrimRight(text);
  return nc_put_att_text(ncid, varId, NcName(att).c_str(), t.size(), t.data());
}

// NC_INT fixes the type stored in the file, as NC_FLOAT and NC_DOUBLE do in the next two
// functions.
int PutIntAtt(int ncid, int varId, std::string_view att, std::span<const int> values) {
  return nc_put_att_int(ncid, varId, NcName(att).c_str(), NC_INT, values.size(), values.data());
}

int PutFloatAtt(int ncid, int varId, std::string_view att, std::span<const float> values) {
  return nc_put_att_float(ncid, varId, NcName(att).c_str(), NC_FLOAT, values.size(), values.data());
}

int PutDoubleAtt(int ncid, int varId, std::string_view att, std::span<const double> values) {
  return nc_put_att_double(ncid, varId, NcName(att).c_str(), NC_DOUBLE, values.size(), values.data());
}

// A scalar variable gives an empty shape with NC_NOERR, so callers test shape.size() before they
// index it. After an error shape may hold only the first few lengths.
int VarShape(int ncid, int varId, std::vector<std::size_t>& shape) {
  shape.clear();
  int ndims = 0;
  int status = nc_inq_varndims(ncid, varId, &ndims);
  if (status != NC_NOERR) return status;
  std::vector<int> dims(static_cast<std::size_t>(ndims));
  if (ndims > 0) {
    status = nc_inq_vardimid(ncid, varId, dims.data());
    if (status != NC_NOERR) return status;
  }
  for (int d : dims) {
    std::size_t len = 0;
    status = nc_inq_dimlen(ncid, d, &len);
    if (status != NC_NOERR) return status;
    shape.push_back(len);
  }
  return NC_NOERR;
}

bool GetRowsDouble(int ncid, int varId, std::string_view varName, std::size_t firstRow, std::span<double> values,
                   const Report& report) {
  return GetRows(ncid, varId, varName, firstRow, values, report, nc_get_vara_double);
}

bool GetRowsFloat(int ncid, int varId, std::string_view varName, std::size_t firstRow, std::span<float> values,
                  const Report& report) {
  return GetRows(ncid, varId, varName, firstRow, values, report, nc_get_vara_float);
}

// Tests for the exact length itself, because GetRows accepts a variable longer than the request.
bool GetWholeFloat(int ncid, int varId, std::string_view varName, std::span<float> values, const Report& report) {
  std::vector<std::size_t> shape;
  if (!StatusOK(VarShape(ncid, varId, shape), report)) return false;
  if (shape.size() != 1 || shape[0] != values.size()) {
    // The message counts all elements, so a 3 by 4 variable is reported as holding 12 values.
    std::size_t holds = 1;
    for (std::size_t n : shape) holds *= n;
    return LengthMismatch(report, "The variable", NcName(varName), holds, values.size());
  }
  return GetRows(ncid, varId, varName, 1, values, report, nc_get_vara_float);
}

// The width in the file and the width asked for are independent. With 2 rows of 32 characters in
// the file and width 64, the buffer has 64 characters, the second row starts at offset 32, and
// both texts are filled up to 64.
bool GetTextRows(int ncid, int varId, std::string_view varName, std::size_t rows, std::size_t width,
                 std::vector<std::string>& texts, const Report& report) {
  std::vector<std::size_t> shape;
  if (!StatusOK(VarShape(ncid, varId, shape), report)) return false;
  if (shape.size() != 2 || shape[0] != rows) {
    // A variable that is not two-dimensional has no usable row count and is reported as holding 0
    // names.
    std::size_t holds = shape.size() == 2 ? shape[0] : 0;
    Line(report.line);
    Detail("The variable " + NcName(varName) + " holds " + ffmt::I0(static_cast<long long>(holds)) + " name(s) where " +
           ffmt::I0(static_cast<long long>(rows)) + " are expected.");
    return false;
  }
  std::size_t fileWidth = shape[1];
  std::string buffer;
  // Both factors can come from files; a size that cannot be had ends in the caller's line, not in
  // an exception.
  try {
    buffer.assign(rows * fileWidth, ' ');
  } catch (const std::exception&) {
    Line(report.line);
    return false;
  }
  if (!buffer.empty()) {
    std::size_t start[2] = {0, 0};
    std::size_t count[2] = {rows, fileWidth};
    if (!StatusOK(nc_get_vara_text(ncid, varId, start, count, buffer.data()), report)) return false;
  }
  texts.assign(rows, std::string());
  for (std::size_t r = 0; r < rows; ++r) {
    texts[r] = ftext::Pad(ftext::FromNetCDF(buffer.data() + r * fileWidth, fileWidth), width);
  }
  return true;
}

// Writes from the first row on and leaves later rows of a longer variable untouched. PutRowsFloat
// does the same for floats.
int PutRowsDouble(int ncid, int varId, std::span<const double> values) {
  if (values.empty()) return NC_NOERR;
  std::size_t start[1] = {0};
  std::size_t count[1] = {values.size()};
  return nc_put_vara_double(ncid, varId, start, count, values.data());
}

int PutRowsFloat(int ncid, int varId, std::span<const float> values) {
  if (values.empty()) return NC_NOERR;
  std::size_t start[1] = {0};
  std::size_t count[1] = {values.size()};
  return nc_put_vara_float(ncid, varId, start, count, values.data());
}

// Pad gives each text exactly width characters, which keeps row r at offset r * width of the
// block: with width 64 the third text starts at 128. The width must fit the variable's second
// dimension, or the library returns an error.
int PutTextRows(int ncid, int varId, std::span<const std::string> texts, std::size_t width) {
  if (texts.empty()) return NC_NOERR;
  std::string block;
  block.reserve(texts.size() * width);
  for (const std::string& t : texts) block += ftext::Pad(t, width);
  std::size_t start[2] = {0, 0};
  std::size_t count[2] = {texts.size(), width};
  return nc_put_vara_text(ncid, varId, start, count, block.data());
}

long long TruncDays(double value) { return static_cast<long long>(std::trunc(value)); }

// With perDay = 4 the slot is 0.25 and the tolerance 0.125. For a start of 2451545.0 the fourth
// date (i = 3) is expected at 2451545.75, so 2451545.80 passes and 2451545.90 is reported as row
// 4. The first mismatch ends the check, and an empty series passes.
bool DatesFollowPeriod(std::span<const double> dates, double julStartDate, int perDay, std::string_view line) {
  const double slot = 1.0 / perDay;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    double expected = julStartDate + static_cast<double>(i) * slot;
    // Written as a test for success, so that a NaN date, which fails every comparison, is reported
    // too.
    if (std::fabs(dates[i] - expected) <= 0.5 * slot) continue;
    Line(line);
    Detail("Copied row " + ffmt::I0(static_cast<long long>(i + 1)) + " holds the Julian day number " +
           std::string(ftext::TrimLeft(ffmt::F(dates[i], 14, 5))) + " where " +
           std::string(ftext::TrimLeft(ffmt::F(expected, 14, 5))) + " is expected.");
    return false;
  }
  return true;
}

}  // namespace periodcopy
