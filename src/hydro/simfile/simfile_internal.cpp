/*
 * Reads global attributes and whole variables from an open netCDF file into C++ values, strings
 * and vectors. The typed overloads hand the matching library getter to a shared template, which
 * asks for the attribute's length before any value is copied. Scalar, text and variable readers
 * return a status and print nothing, so the caller reports it, for attributes through
 * ReportAttStatus; the array readers report for themselves and return a bool. Variable readers
 * first get the shape and element count from VarShape and size their buffers by it. No state is
 * kept between calls.
 */
#include "hydro/simfile/simfile_internal.hpp"

#include <cmath>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/zltmethods.hpp"

namespace trsimio::detail {

namespace {

// Type and length are checked before `get` runs, because the library writes every value of the
// attribute and `value` has room for one. On a refusal by these checks `value` is left untouched.
template <class T>
int GetScalar(int ncid, std::string_view name, T& value, int (*get)(int, int, const char*, T*)) {
  const std::string cname = CName(name);
  std::size_t length = 0;
  int status = nc_inq_attlen(ncid, NC_GLOBAL, cname.c_str(), &length);
  if (status != NC_NOERR) return status;
  nc_type type = NC_NAT;
  status = nc_inq_atttype(ncid, NC_GLOBAL, cname.c_str(), &type);
  if (status != NC_NOERR) return status;
  // A text where a number is expected is the library's refusal, whatever its length.
  if (type == NC_CHAR) return NC_ECHAR;
  if (length != 1) return kNotOneValue;
  return get(ncid, NC_GLOBAL, cname.c_str(), &value);
}

template <class T>
bool ReadArray(int ncid, std::string_view name, std::span<T> values, std::string_view label, std::string_view entity,
               std::string_view caller, int (*get)(int, int, const char*, T*)) {
  const std::string cname = CName(name);
  std::size_t length = 0;
  int status = nc_inq_attlen(ncid, NC_GLOBAL, cname.c_str(), &length);
  // A different length must end here: the getter writes as many values as the attribute holds,
  // whatever the size of the span.
  if (status == NC_NOERR && length != values.size()) {
    zlt::Out() << ' ' << caller << ":  global attribute " << name << " holds "
               << ffmt::I0(static_cast<long long>(length)) << " values where "
               << ffmt::I0(static_cast<long long>(values.size())) << " are expected.\n";
    return false;
  }
  // An empty attribute read into an empty span counts as success without a call to the getter.
  if (status == NC_NOERR && length > 0) status = get(ncid, NC_GLOBAL, cname.c_str(), values.data());
  zltmethods::CheckNetCDFStatus(status, label, entity);
  return status == NC_NOERR;
}

}  // namespace

// The library needs a terminated string, which a string_view does not promise, and names may
// arrive padded with trailing blanks.
std::string CName(std::string_view name) { return std::string(ftext::TrimRight(name)); }

int GetGlobalScalar(int ncid, std::string_view name, int& value) {
  return GetScalar(ncid, name, value, nc_get_att_int);
}

int GetGlobalScalar(int ncid, std::string_view name, float& value) {
  return GetScalar(ncid, name, value, nc_get_att_float);
}

int GetGlobalScalar(int ncid, std::string_view name, double& value) {
  return GetScalar(ncid, name, value, nc_get_att_double);
}

// `text` is assigned only after a successful read, so a failure leaves the caller's value as it
// was.
int GetGlobalText(int ncid, std::string_view name, std::string& text, std::size_t width) {
  const std::string cname = CName(name);
  nc_type type = NC_NAT;
  std::size_t length = 0;
  int status = nc_inq_att(ncid, NC_GLOBAL, cname.c_str(), &type, &length);
  if (status != NC_NOERR) return status;
  if (type != NC_CHAR) return NC_ECHAR;
  std::string buffer(length, ' ');
  if (length > 0) status = nc_get_att_text(ncid, NC_GLOBAL, cname.c_str(), buffer.data());
  if (status != NC_NOERR) return status;
  // A text longer than its buffer keeps its first `width` characters.
  text = ftext::Pad(ftext::FromNetCDF(buffer.data(), buffer.size()), width);
  return NC_NOERR;
}

bool ReportAttStatus(int status, std::string_view attName, std::string_view label,
                     std::optional<std::string_view> entity) {
  if (status == NC_NOERR) return true;
  // This status comes from GetScalar and not from a library call, so it is worded here instead of
  // going to CheckNetCDFStatus.
  if (status == kNotOneValue) {
    zlt::Out() << " Global attribute " << attName << " does not hold exactly one value.\n";
    return false;
  }
  zltmethods::CheckNetCDFStatus(status, label, entity);
  return false;
}

bool ReadGlobalArray_OK(int ncid, std::string_view name, std::span<int> values, std::string_view label,
                        std::string_view entity, std::string_view caller) {
  return ReadArray(ncid, name, values, label, entity, caller, nc_get_att_int);
}

bool ReadGlobalArray_OK(int ncid, std::string_view name, std::span<float> values, std::string_view label,
                        std::string_view entity, std::string_view caller) {
  return ReadArray(ncid, name, values, label, entity, caller, nc_get_att_float);
}

int VarShape(int ncid, int varid, std::vector<std::size_t>& shape, std::size_t& count) {
  int ndims = 0;
  int status = nc_inq_varndims(ncid, varid, &ndims);
  if (status != NC_NOERR) return status;
  std::vector<int> dimIds(static_cast<std::size_t>(ndims));
  if (ndims > 0) status = nc_inq_vardimid(ncid, varid, dimIds.data());
  if (status != NC_NOERR) return status;
  shape.assign(dimIds.size(), 0);
  // Starting at 1 gives a variable without dimensions one element; lengths 3 and 4 give 12, and
  // any zero length gives 0.
  count = 1;
  for (std::size_t k = 0; k < dimIds.size(); ++k) {
    status = nc_inq_dimlen(ncid, dimIds[k], &shape[k]);
    if (status != NC_NOERR) return status;
    count *= shape[k];
  }
  return NC_NOERR;
}

int GetWholeVar(int ncid, int varid, std::vector<float>& values) {
  std::vector<std::size_t> shape;
  std::size_t count = 0;
  int status = VarShape(ncid, varid, shape, count);
  if (status != NC_NOERR) return status;
  values.assign(count, 0.0F);
  return count > 0 ? nc_get_var_float(ncid, varid, values.data()) : NC_NOERR;
}

int GetWholeVar(int ncid, int varid, std::vector<double>& values) {
  std::vector<std::size_t> shape;
  std::size_t count = 0;
  int status = VarShape(ncid, varid, shape, count);
  if (status != NC_NOERR) return status;
  values.assign(count, 0.0);
  return count > 0 ? nc_get_var_double(ncid, varid, values.data()) : NC_NOERR;
}

int GetTextRows(int ncid, int varid, std::vector<std::string>& rows) {
  std::vector<std::size_t> shape;
  std::size_t count = 0;
  int status = VarShape(ncid, varid, shape, count);
  if (status != NC_NOERR) return status;
  // The rank is checked before shape[1] is used below; NC_EBADDIM here means the variable is not a
  // table of rows by characters.
  if (shape.size() != 2) return NC_EBADDIM;
  std::string buffer(count, ' ');
  if (count > 0) status = nc_get_var_text(ncid, varid, buffer.data());
  if (status != NC_NOERR) return status;
  const std::size_t width = shape[1];
  rows.assign(shape[0], std::string());
  // The last dimension varies fastest, so rows lie end to end: with a width of 8, row 2 starts at
  // character 16.
  for (std::size_t r = 0; r < shape[0]; ++r) rows[r] = ftext::FromNetCDF(buffer.data() + r * width, width);
  return NC_NOERR;
}

// Drops the time of day: an ordDate of 41275.75 gives 41275. When the conversion fails, the
// caller's line is printed and -9999 is returned, which callers must tell apart from a date.
int SeriesDate(double jdNum, std::string_view failureLine) {
  double ordDate = 0.0;
  if (!zltmethods::OrdDateFROMJDnum(jdNum, ordDate)) {
    zlt::Out() << ' ' << failureLine << '\n';
    return -9999;
  }
  return static_cast<int>(std::trunc(ordDate));
}

}  // namespace trsimio::detail
