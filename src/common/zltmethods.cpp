/*
 * Turns status codes into console reports, converts between ordinal, calendar and Julian dates,
 * and reads netCDF metadata into C++ strings and vectors. Both ordinal conversions rest on the
 * calendar ones: they find the year first, then count days from 1 January of that year. The netCDF
 * readers hand the library's status to CheckNetCDFStatus, which prints but does not stop, so they
 * test the status again to add their own lines and then fail or stop. Nothing is remembered
 * between calls.
 */
#include "common/zltmethods.hpp"

#include <netcdf.h>

#include <cmath>
#include <cstdint>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/ncfile.hpp"
#include "common/stop.hpp"

namespace zltmethods {

namespace {
// The C library needs a terminated string, which a string_view does not promise, and names from
// fixed-width fields may carry trailing blanks. Used as Name(x).c_str(), the temporary lives until
// the library call has finished.
std::string Name(std::string_view s) { return std::string(ftext::TrimRight(s)); }
}  // namespace

// ---- status checks --------------------------------------------------------

void CheckNetCDFStatus(int status, std::string_view reportedBy, std::optional<std::string_view> entity) {
  if (status == NC_NOERR) return;
  auto& out = zlt::Out();
  out << " CheckNetCDFStatus:  A netCDF access error has occurred.\n";
  if (entity) out << "    netCDF entity:  " << *entity << '\n';
  out << "    Reported by:  " << reportedBy << '\n';
  out << "    netCDF status value = " << ffmt::I0(status) << '\n';
  out << "    " << ftext::Pad(nc::ErrorText(status), 80) << '\n';
}

void CheckAllocStatus(int status, std::string_view caller, std::string_view what) {
  if (status == 0) return;
  auto& out = zlt::Out();
  out << '\n';
  out << " CheckAllocStatus:  called from " << ftext::TrimRight(caller) << '\n';
  out << " ***!  Error on attempt to allocate memory for " << ftext::TrimRight(what) << '\n';
  out << "       allocStatus = " << ffmt::I0(status) << '\n';
  out << '\n';
  zlt::Stop("CheckAllocStatus: fatal allocation operation error");
}

bool CheckAllocStatus_OK(int status, std::string_view what) {
  if (status == 0) return true;
  auto& out = zlt::Out();
  out << "    CheckAllocStatus_OK:  allocStatus = " << ffmt::I0(status) << '\n';
  out << "    Problem occurred whilst trying to allocate memory for " << what << '\n';
  return false;
}

// Unlike its neighbours this does not test the status: it prints even for 0, so it is to be called
// only once a failure is known.
void VerifyMemoryStatus(int status, std::string_view what) {
  auto& out = zlt::Out();
  out << "    VerifyMemoryStatus: readStatus = " << ffmt::I0(status) << '\n';
  out << "    Memory allocation problem or out of memory when allocating for " << what << '\n';
}

void VerifyReadStatus(int status, std::string_view item, std::string_view fileName, bool stopOnError) {
  if (status == 0) return;
  auto& out = zlt::Out();
  out << " VerifyReadStatus:   readStatus = " << ffmt::I0(status) << '\n';
  if (status > 0) {
    out << "    Error during read of file " << ftext::AdjustLTrim(fileName) << '\n';
  } else {
    out << "    End of file during read of " << ftext::AdjustLTrim(fileName) << '\n';
  }
  out << "    Problem occurred whilst trying to read " << item << '\n';
  // End of file returns to the caller even when stopOnError is set, because running out of data is
  // often the normal end of a reading loop.
  if (status > 0 && stopOnError) zlt::Stop("VerifyReadStatus:  error during input");
}

bool Integer2Logical(int value) {
  if (value == 0) return false;
  if (value == 1) return true;
  auto& out = zlt::Out();
  out << " Integer2Logical:  integerValue = " << ffmt::I(value, 5) << '\n';
  out << "    A software error has occurred: 'integerValue' must be equal to 0 or 1 ONLY.\n";
  // Stop does not return, so no value is needed after it for integers other than 0 and 1.
  zlt::Stop("Integer2Logical:  invalid integer value");
}

int LOGICAL2INTEGER(bool value) { return value ? 1 : 0; }

bool AssertionFALSE(bool condition, std::string_view conditionText, std::string_view message) {
  if (condition) return false;
  auto& out = zlt::Out();
  out << " ***! AssertionFALSE:  " << conditionText << '\n';
  out << "    " << message << '\n';
  return true;
}

// ---- dates ----------------------------------------------------------------

namespace {

// Julian day numbers far outside the calendar's reach would overflow the
// integer steps of the conversion; they can never give a valid year anyway.
constexpr double kMaxConvertibleJD = 1.0e9;

}  // namespace

bool YEARISINVALIDRANGE(int year) { return year >= 1900 && year <= 2400; }

bool ORDDATEISINVALIDRANGE(int ordDate) { return ordDate >= 1900001 && ordDate <= 2400366; }

// The day may carry the time as a fraction, hence the open upper bound: 31.75 is accepted. The
// length of the month is not considered, so 31 April passes and converts to the same number as 1
// May.
bool CALENDARDATEISINVALIDRANGE(int year, int month, float day) {
  return YEARISINVALIDRANGE(year) && month >= 1 && month <= 12 && day >= 1.0F && day < 32.0F;
}

bool JDnumFROMCalendarDate(int year, int month, float day, double& jdNum) {
  if (!CALENDARDATEISINVALIDRANGE(year, month, day)) {
    jdNum = kVoidDate;
    return false;
  }
  std::int64_t m = month;
  std::int64_t y = year;
  // January and February count as months 13 and 14 of the year before. The leap day then falls at
  // the end of the counted year and needs no special case in the formula.
  if (month < 3) {
    m = month + 12;
    y = year - 1;
  }
  // (153 * m - 457) / 5 is the number of days from 1 March to the start of month m: 0 for March,
  // 31 for April, 61 for May. The division must stay an integer one. For 1 January 2000, m = 13
  // and y = 1999, so the sum is 729635 + 306 + 1 + 484 + 1721118.5 = 2451544.5.
  jdNum = static_cast<double>(365 * y + (153 * m - 457) / 5) + static_cast<double>(day) +
          static_cast<double>(y / 4 - y / 100 + y / 400) + 1721118.5;
  return true;
}

// The result is true on every path, so a caller learns of an unusable date from the year, as
// OrdDateFROMJDnum does.
bool CALENDARDATEFROMJDNUM(double jdNum, int& year, int& month, float& day) {
  // This must come before the casts to integers below, since converting a NaN, an infinity or a
  // value too large for the type is undefined.
  if (!std::isfinite(jdNum) || std::fabs(jdNum) > kMaxConvertibleJD) {
    // Out of any calendar's reach: a year that every range check refuses.
    year = -9999;
    month = 1;
    day = 1.0F;
    return true;
  }
  // The fraction of the day is taken to four decimal places first.
  double whole = std::trunc(jdNum);
  // Rounding removes floating-point noise that could otherwise put a midnight value on the
  // previous day. A fraction that rounds up to 10000 carries into the next whole number through j.
  double r = std::round((jdNum - whole) * 10000.0);
  double j = whole + r / 10000.0;
  // z counts whole days in the calendar that starts its years in March, and f keeps the time of
  // day. 2451544.5 gives z = 730426 and f = 0.
  std::int64_t z = static_cast<std::int64_t>(std::trunc(j - 1721118.5));
  double f = (j - 1721118.5) - static_cast<double>(z);
  // g is the number of completed centuries and a the leap days those centuries left out. Adding a
  // back lets the year be found as if every fourth year were a leap year. With z = 730426: g = 19,
  // a = 15, y = 1999 and d = 307.
  std::int64_t g = (100 * z - 25) / 3652425;
  std::int64_t a = g - g / 4;
  std::int64_t y = (100 * (z + a) - 25) / 36525;
  std::int64_t d = z + a - 365 * y - y / 4;
  // This inverts the month formula of JDnumFROMCalendarDate: d = 307 gives mo = 13 and day 307 -
  // 306 = 1. Months 13 and 14 are then moved to January and February of the next year, here 1
  // January 2000.
  std::int64_t mo = (5 * d + 456) / 153;
  day = static_cast<float>(static_cast<double>(d - (153 * mo - 457) / 5) + f);
  if (mo > 12) {
    y += 1;
    mo -= 12;
  }
  year = static_cast<int>(y);
  month = static_cast<int>(mo);
  return true;
}

bool JDnumFROMOrdDate(double ordDate, double& jdNum) {
  long long year = -9999;
  // The bound lies just below the largest long long, so the cast is defined. Anything beyond it,
  // or not finite, keeps the year -9999 and is refused by the range check.
  if (std::isfinite(ordDate) && std::fabs(ordDate) < 9.0e18) {
    year = static_cast<long long>(std::trunc(ordDate)) / 1000;
  }
  if (year < 1900 || year > 2400) {
    jdNum = kVoidDate;
    auto& out = zlt::Out();
    out << " JDnumFROMOrdDate:  year is not in valid range.\n";
    out << "    year = " << ffmt::I0(year) << '\n';
    return false;
  }
  double jan1 = 0.0;
  // The result can be ignored because the year has just been checked and 1 January is valid in
  // each accepted year.
  JDnumFROMCalendarDate(static_cast<int>(year), 1, 1.0F, jan1);
  // Day 1 is 1 January itself, hence the - 1.0. For 2000032.25 this is 32.25 - 1 + 2451544.5 =
  // 2451575.75, which is 06:00 on 1 February 2000.
  jdNum = (ordDate - 1000.0 * static_cast<double>(year)) - 1.0 + jan1;
  return true;
}

bool OrdDateFROMJDnum(double jdNum, double& ordDate) {
  int year = 0;
  int month = 0;
  float day = 0.0F;
  CALENDARDATEFROMJDNUM(jdNum, year, month, day);
  if (!YEARISINVALIDRANGE(year)) {
    ordDate = kVoidDate;
    return false;
  }
  double jan1 = 0.0;
  JDnumFROMCalendarDate(year, 1, 1.0F, jan1);
  // Only the year comes from the calendar conversion with its four-decimal rounding. The day
  // offset uses jdNum itself, so the time of day keeps its precision: 2451575.75 gives 2000000 +
  // 31.25 + 1 = 2000032.25.
  ordDate = 1000.0 * year + (jdNum - jan1) + 1.0;
  return true;
}

// ---- netCDF metadata ------------------------------------------------------

void getVarID(int ncid, std::string_view varName, int& varId) {
  int libId = -1;
  int status = nc_inq_varid(ncid, Name(varName).c_str(), &libId);
  CheckNetCDFStatus(status, "NF_INQ_VARID", varName);
  if (status != NC_NOERR) {
    zlt::Out() << " getVarID: Unable to get the netCDF variable ID for " << varName << '\n';
    zlt::Stop("getVarID:  error getting netCDF variable ID");
  }
  // Reached only on success, so varId keeps its old value when the stop is thrown. The other
  // readers here use the library's id directly and must not be given this one.
  varId = libId + 1;
}

void getVarGraphicInfo(int ncid, std::string_view varName, std::string& longName, std::string& unit) {
  longName.assign(64, ' ');
  unit.assign(64, ' ');
  // The reader called here has already printed the library's error by the time it returns false;
  // these lines add which label was wanted. Its default width matches the 64 characters set above.
  if (!varStrAttValue_OK(ncid, varName, "long_name", longName)) {
    zlt::Out() << " getVarGraphicInfo:  Error on attempt to get label string for netCDF variable " << varName
               << '\n';
    zlt::Stop("getVarGraphicInfo:  error getting label string");
  }
  if (!varStrAttValue_OK(ncid, varName, "unit", unit)) {
    zlt::Out() << " getVarGraphicInfo:  Error on attempt to get the unit string for netCDF variable " << varName
               << '\n';
    zlt::Stop("getVarGraphicInfo:  error getting unit string");
  }
}

bool dimLength_OK(int ncid, std::string_view dimName, int& length) {
  int dimId = -1;
  int status = nc_inq_dimid(ncid, Name(dimName).c_str(), &dimId);
  CheckNetCDFStatus(status, "NF_INQ_DIMID", dimName);
  if (status != NC_NOERR) {
    zlt::Out() << " dimLength_OK:  Error occurred whilst attempting to get dimension\n"
               << "    ID for " << dimName << '\n';
    return false;
  }
  std::size_t len = 0;
  status = nc_inq_dimlen(ncid, dimId, &len);
  CheckNetCDFStatus(status, "NF_INQ_DIMLEN", dimName);
  if (status != NC_NOERR) {
    zlt::Out() << " dimLength_OK:  Error occurred whilst attempting to get dimension\n"
               << "    length for " << dimName << '\n';
    return false;
  }
  length = static_cast<int>(len);
  // A dimension of length 0, such as an unlimited one without records, gives false with no
  // message, but length has then been set to 0. After a failed lookup length is left untouched.
  return length > 0;
}

bool varStrAttValue_OK(int ncid, std::string_view varName, std::string_view attName, std::string& value,
                       std::size_t width) {
  // The field is blanked before anything can fail, so a caller that goes on after false still
  // holds a text of the expected width.
  value.assign(width, ' ');
  int varId = -1;
  int status = nc_inq_varid(ncid, Name(varName).c_str(), &varId);
  CheckNetCDFStatus(status, "NF_INQ_VARID", varName);
  if (status != NC_NOERR) {
    zlt::Out() << " varStrAttValue_OK:  Error occurred whilst attempting to get\n"
               << "    the variable ID for the netCDF variable " << varName << '\n';
    return false;
  }
  std::string entity = std::string(varName) + ", " + std::string(attName);
  std::string att = Name(attName);
  std::size_t len = 0;
  nc_type type = NC_NAT;
  status = nc_inq_att(ncid, varId, att.c_str(), &type, &len);
  // An attribute that exists but is not of character type is treated as an error, and the read
  // below is skipped.
  if (status == NC_NOERR && type != NC_CHAR) status = NC_ECHAR;
  std::string buffer;
  if (status == NC_NOERR) {
    // The library adds no terminator to attribute text, so the buffer has exactly the stored
    // length and that length is passed on with it. An empty attribute needs no read and counts as
    // success.
    buffer.assign(len, ' ');
    if (len > 0) status = nc_get_att_text(ncid, varId, att.c_str(), buffer.data());
  }
  // One check covers both the inquiry and the read, so a missing attribute is reported under this
  // name too.
  CheckNetCDFStatus(status, "NF_GET_ATT_TEXT", entity);
  if (status != NC_NOERR) {
    zlt::Out() << " varStrAttValue_OK:  Error occurred whilst attempting to get\n"
               << "    the string value of the attribute " << attName << '\n';
    return false;
  }
  value = ftext::Pad(ftext::FromNetCDF(buffer.data(), buffer.size()), width);
  return true;
}

namespace {

// Total number of values of a variable; false when its shape cannot be read.
bool VariableShape(int ncid, int varId, std::vector<std::size_t>& shape) {
  // Collects the length of each dimension in declared order. A scalar variable yields an empty
  // shape and true. Failures are not reported here; the callers turn them into NC_EBADDIM.
  int ndims = 0;
  if (nc_inq_varndims(ncid, varId, &ndims) != NC_NOERR) return false;
  std::vector<int> dims(static_cast<std::size_t>(ndims));
  if (ndims > 0 && nc_inq_vardimid(ncid, varId, dims.data()) != NC_NOERR) return false;
  shape.clear();
  for (int d : dims) {
    std::size_t len = 0;
    if (nc_inq_dimlen(ncid, d, &len) != NC_NOERR) return false;
    shape.push_back(len);
  }
  return true;
}

}  // namespace

bool varIntValues_OK(int ncid, std::string_view varName, std::vector<int>& values) {
  int varId = -1;
  int status = nc_inq_varid(ncid, Name(varName).c_str(), &varId);
  CheckNetCDFStatus(status, "NF_INQ_VARID", varName);
  if (status != NC_NOERR) {
    zlt::Out() << " varIntValues_OK:  Error occurred whilst attempting to get\n"
               << "    the variable ID for the netCDF variable " << varName << '\n';
    return false;
  }
  std::vector<std::size_t> shape;
  if (!VariableShape(ncid, varId, shape)) {
    status = NC_EBADDIM;
  } else {
    // Starting from 1 makes a scalar count as one value, while a 3 by 4 variable gives 12. Any
    // dimension of length 0 makes the count 0; the read is then skipped and the call succeeds with
    // an empty vector.
    std::size_t count = 1;
    for (auto n : shape) count *= n;
    values.assign(count, 0);
    status = count > 0 ? nc_get_var_int(ncid, varId, values.data()) : NC_NOERR;
  }
  CheckNetCDFStatus(status, "NF_GET_VAR_INT", varName);
  if (status != NC_NOERR) {
    zlt::Out() << " varIntValues_OK:  Error occurred whilst attempting to get\n"
               << "    the Integer values of the netCDF variable " << varName << '\n';
    return false;
  }
  return true;
}

bool varStrValues_OK(int ncid, std::string_view varName, std::vector<std::string>& values) {
  int varId = -1;
  int status = nc_inq_varid(ncid, Name(varName).c_str(), &varId);
  CheckNetCDFStatus(status, "NF_INQ_VARID", varName);
  if (status != NC_NOERR) {
    zlt::Out() << " varStrValues_OK:  Error occurred whilst attempting to get\n"
               << "    the variable ID for the netCDF variable " << varName << '\n';
    return false;
  }
  std::vector<std::size_t> shape;
  std::string buffer;
  std::size_t rows = 0;
  std::size_t width = 0;
  // A scalar is refused here, unlike in varIntValues_OK, because the last dimension is needed as
  // the text length.
  if (!VariableShape(ncid, varId, shape) || shape.empty()) {
    status = NC_EBADDIM;
  } else {
    width = shape.back();
    rows = 1;
    // All dimensions but the last multiply into the number of rows; a one-dimensional variable is
    // a single row. A shape of 3 by 20 gives 3 rows in a buffer of 60 characters, with the second
    // row starting at offset 20.
    for (std::size_t k = 0; k + 1 < shape.size(); ++k) rows *= shape[k];
    buffer.assign(rows * width, ' ');
    status = buffer.empty() ? NC_NOERR : nc_get_var_text(ncid, varId, buffer.data());
  }
  CheckNetCDFStatus(status, "NF_GET_VAR_TEXT", varName);
  if (status != NC_NOERR) {
    zlt::Out() << " varStrValues_OK:  Error occurred whilst attempting to get\n"
               << "    the string values of the netCDF variable " << varName << '\n';
    return false;
  }
  // values is replaced only after the read has succeeded, so a failure leaves the caller's old
  // contents in place.
  values.assign(rows, std::string());
  for (std::size_t r = 0; r < rows; ++r) {
    values[r] = ftext::Pad(ftext::FromNetCDF(buffer.data() + r * width, width), 64);
  }
  return true;
}

// ---- text lines -----------------------------------------------------------

void REMOVECARRIAGERETURN(std::string& text) {
  // Replacing instead of erasing keeps the length of the line and the column of every other
  // character.
  for (char& c : text) {
    if (c == '\r') c = ' ';
  }
}

bool IsNotCommentWord(std::string_view word) {
  std::string_view w = ftext::TrimLeft(word);
  // A blank word counts as not a comment; the empty test must come first because front() needs at
  // least one character.
  return w.empty() || w.front() != '!';
}

}  // namespace zltmethods
