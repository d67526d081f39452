/*
 * Turns netCDF queries on attributes, variables and shapes into answers the calling reader can
 * test. A numeric or text read gets the length through AttLength, compares it with the destination
 * and only then fetches the values; library statuses pass through Checked and refused lengths
 * through SizeLine. The int and float overloads share the templates ReadScalar and ReadValues.
 * VarShape differs in that it returns the netCDF status and reports nothing itself. Nothing is
 * kept between calls, so each one takes the id of an open file.
 */
#include "wq/simfile/pnsimio_internal.hpp"

#include <netcdf.h>

#include <array>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/ncfile.hpp"
#include "common/zltmethods.hpp"

namespace pnsimio::detail {

namespace {

constexpr std::string_view kWho = "pnsimio";

// The length of an attribute; reported under the reader's label on failure.
bool AttLength(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
               std::size_t& length) {
  return Checked(nc_inq_attlen(ncid, varId, CName(attName).c_str(), &length), label, entity);
}

// The two GetAtt overloads let the templates below pick the typed netCDF call from the pointer
// type alone. The library converts between numeric types and writes all values of the attribute,
// so the caller must have checked the length.
int GetAtt(int ncid, int varId, const std::string& name, int* values) {
  return nc_get_att_int(ncid, varId, name.c_str(), values);
}

int GetAtt(int ncid, int varId, const std::string& name, float* values) {
  return nc_get_att_float(ncid, varId, name.c_str(), values);
}

template <class T>
bool ReadScalar(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity, T& value) {
  std::size_t length = 0;
  if (!AttLength(ncid, varId, attName, label, entity, length)) return false;
  // An attribute of three values would be written past the single `scratch`, so any length but
  // one, zero included, is refused here.
  if (length != 1) {
    SizeLine(kWho, AttributeObject(ncid, varId, attName), length, "values", "where one is expected");
    return false;
  }
  // The library may store something even when it returns an error, such as a range error in
  // conversion; reading into a local keeps `value` as it was.
  T scratch{};
  if (!Checked(GetAtt(ncid, varId, CName(attName), &scratch), label, entity)) return false;
  value = scratch;
  return true;
}

template <class T>
bool ReadValues(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                std::span<T> values, std::size_t& count) {
  std::size_t length = 0;
  if (!AttLength(ncid, varId, attName, label, entity, length)) return false;
  // With a destination of 5, an attribute of 3 values fills elements 0 to 2 and gives a count of
  // 3, while one of 7 is refused unread. Unlike ReadScalar, the values go straight into the
  // destination.
  if (length > values.size()) {
    SizeLine(kWho, AttributeObject(ncid, varId, attName), length, "values",
             "more than the " + ffmt::I0(static_cast<long long>(values.size())) + " of its destination");
    return false;
  }
  // An empty attribute is a success with count 0 and needs no read. `count` is set only after the
  // read has succeeded.
  if (length > 0 && !Checked(GetAtt(ncid, varId, CName(attName), values.data()), label, entity)) return false;
  count = length;
  return true;
}

}  // namespace

// A string_view need not end in a NUL and may be blank-padded, whereas the library wants the exact
// name with a terminator: "deb  " becomes "deb". Leading blanks stay.
std::string CName(std::string_view name) { return std::string(ftext::TrimRight(name)); }

bool Checked(int status, std::string_view label, Entity entity) {
  zltmethods::CheckNetCDFStatus(status, label, entity);
  return status == NC_NOERR;
}

bool LookUp(int ncid, std::string_view name, std::string_view label, Entity entity, int& varId) {
  int id = -1;
  if (!Checked(nc::InqVarId(ncid, CName(name).c_str(), &id), label, entity)) return false;
  varId = id;
  return true;
}

// Serves messages only, so a failed name query is not reported: the attribute name alone is then
// used and the line can still be written.
std::string AttributeObject(int ncid, int varId, std::string_view attName) {
  if (varId == NC_GLOBAL) return std::string(attName);
  std::array<char, NC_MAX_NAME + 1> name{};
  if (nc_inq_varname(ncid, varId, name.data()) != NC_NOERR) return std::string(attName);
  return std::string(name.data()) + ":" + std::string(attName);
}

bool ReadAttScalar(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity, int& value) {
  return ReadScalar(ncid, varId, attName, label, entity, value);
}

bool ReadAttScalar(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                   float& value) {
  return ReadScalar(ncid, varId, attName, label, entity, value);
}

bool ReadAttValues(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                   std::span<int> values, std::size_t& count) {
  return ReadValues(ncid, varId, attName, label, entity, values, count);
}

bool ReadAttValues(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                   std::span<float> values, std::size_t& count) {
  return ReadValues(ncid, varId, attName, label, entity, values, count);
}

bool AttLengthIs(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                 std::size_t expected) {
  std::size_t length = 0;
  if (!AttLength(ncid, varId, attName, label, entity, length)) return false;
  if (length == expected) return true;
  SizeLine(kWho, AttributeObject(ncid, varId, attName), length, "values",
           "where " + ffmt::I0(static_cast<long long>(expected)) + " are expected");
  return false;
}

bool ReadAttText(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                 std::string& text, std::size_t width) {
  // Blanking comes before every check, so each failure below leaves `text` as `width` blanks and
  // not with an earlier name. An attribute of 2 characters with width 32 leaves the last 30 blanks
  // untouched.
  text.assign(width, ' ');
  std::size_t length = 0;
  if (!AttLength(ncid, varId, attName, label, entity, length)) return false;
  if (length > width) {
    SizeLine(kWho, AttributeObject(ncid, varId, attName), length, "characters",
             "more than the " + ffmt::I0(static_cast<long long>(width)) + " of a name");
    return false;
  }
  if (length == 0) return true;
  // The library copies exactly `length` characters and adds no terminator, so the buffer is
  // handled with its length throughout.
  std::vector<char> chars(length);
  if (!Checked(nc_get_att_text(ncid, varId, CName(attName).c_str(), chars.data()), label, entity)) return false;
  // A NUL (the fill, or a C terminator stored with the text) reads as a blank.
  text.replace(0, length, ftext::FromNetCDF(chars.data(), length));
  return true;
}

int VarShape(int ncid, int varId, std::span<std::size_t> lengths, int& rank, std::size_t& count) {
  int ndims = 0;
  int status = nc_inq_varndims(ncid, varId, &ndims);
  if (status != NC_NOERR) return status;
  // Checked before `lengths` is written; a variable of more dimensions than the caller has room
  // for gets the library's own error code.
  if (ndims > static_cast<int>(lengths.size())) return NC_EMAXDIMS;
  std::array<int, NC_MAX_VAR_DIMS> dimIds{};
  status = nc_inq_vardimid(ncid, varId, dimIds.data());
  if (status != NC_NOERR) return status;
  // Starting from 1 gives a scalar variable, of rank 0, its one value. Lengths 12 and 40 give 480,
  // and a dimension of length 0 gives 0. `rank` is set last, so after a failure `lengths` and
  // `count` may be partly filled and must not be used.
  count = 1;
  for (int k = 0; k < ndims; ++k) {
    status = nc_inq_dimlen(ncid, dimIds[static_cast<std::size_t>(k)], &lengths[static_cast<std::size_t>(k)]);
    if (status != NC_NOERR) return status;
    count *= lengths[static_cast<std::size_t>(k)];
  }
  rank = ndims;
  return NC_NOERR;
}

void SizeLine(std::string_view who, std::string_view object, std::size_t held, std::string_view unit,
              std::string_view relation) {
  zlt::Out() << ' ' << who << ":  " << object << " holds " << ffmt::I0(static_cast<long long>(held)) << ' ' << unit
             << ", " << relation << ".\n";
}

// Exact comparison is right because a fill is stored as this very value, not computed. Only the
// library's default fill is recognised; a fill value a variable defines for itself is not looked
// up.
bool IsFill(float value) { return value == NC_FILL_FLOAT; }
bool IsFill(int value) { return value == NC_FILL_INT; }
bool IsFill(char value) { return value == NC_FILL_CHAR; }

}  // namespace pnsimio::detail
