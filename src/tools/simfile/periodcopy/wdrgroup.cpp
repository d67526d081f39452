/*
 * Copies the withdrawal group for a simulation period from a reference file into the simulation
 * file. extractTovralWdr checks the period, reads dates, outlet names and daily values into a
 * local record, and moves it into gWdr once all has succeeded. initTRncWdrFields then defines
 * dimensions, attributes and variables from a copy of the record's attributes, and
 * writeTRncWdrFields finds the variables by name and puts the values. The calls must come in that
 * order, with the file leaving define mode before the last. Failures detected here return false,
 * except that unreadable outlet names and a write without an extraction go to zlt::Stop.
 */
#include "tools/simfile/periodcopy/wdrgroup.hpp"

#include <netcdf.h>

#include <span>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/hlnetcdfops.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "tools/simfile/periodcopy/ncsupport.hpp"
#include "tools/simfile/periodcopy/periodreports.hpp"

namespace tovralWdrProc {

namespace {

using periodcopy::Detail;
using periodcopy::Line;
using periodcopy::Report;
using periodcopy::StatusOK;

// One record for the whole process. WDRdata holds the outlets one after another: outlet i, counted
// from 0, fills elements i * days to i * days + days - 1, so with 3 days the second outlet has
// elements 3 to 5.
WdrData gWdr;
// Tells a filled record from the initial one; getTovralWdrAtts and writeTRncWdrFields test it
// before they use gWdr.
bool gExtracted = false;

// Passes ok through, so that an allocation and its message fit in one condition.
bool AllocLine(bool ok, std::string_view line) {
  if (!ok) Line(line);
  return ok;
}

}  // namespace

// Hands out a reference to the live record, so a later extraction or reset changes what the holder
// sees.
const WdrData& WdrRecord() { return gWdr; }
bool WdrExtracted() { return gExtracted; }

// Leaves gWdrAtts, the definer's copy, as it is; the next initTRncWdrFields overwrites that one.
void ResetTovralWdr() {
  gWdr = WdrData{};
  gExtracted = false;
}

// The prefix has 11 characters and the outlet name gets 53, which makes 64. An outlet "Gate 1"
// gives "withdrawal_Gate 1". What follows the 53rd character of a longer name is cut, so outlets
// must differ before that point to get separate variables. Extraction, definition and id lookup
// all build the name here, which is what makes them meet at the same variable.
std::string WdrVariableName(const std::string& outletName) {
  return std::string(ftext::TrimRight(ftext::Pad("withdrawal_" + ftext::Pad(outletName, 53), 64)));
}

// att goes back to its defaults even when false is returned, so the caller is not left with the
// values of an earlier run.
bool getTovralWdrAtts(WdrAtts& att) {
  att = WdrAtts{};
  if (!gExtracted) {
    Line("getTovralWdrAtts: The withdrawal data structure is not populated.");
    return false;
  }
  att = gWdr.att;
  return true;
}

// The number of names comes from the dimension withdrawalNumOutlet, not from the attribute
// withdrawal_num_outlet; extractTovralWdr compares the two afterwards. Each name comes back as 64
// characters, fill blanks included.
void getTovralWdrFieldnames(int ncid, std::vector<std::string>& names) {
  int length = 0;
  if (!zltmethods::dimLength_OK(ncid, "withdrawalNumOutlet", length)) {
    Line("getTovralWdrFieldnames:  Error on attempt to get dimension length for 'withdrawalNumOutlet'");
    zlt::Stop("getTovralWdrFieldnames:  error getting length of withdrawalNumOutlet");
  }
  int varId = -1;
  constexpr std::string_view kNamesLine =
      "getTovralWdrFieldnames:  Error on attempt to get withdrawal outlet names from 'withdrawalOutletName'";
  // The && skips the read when the lookup has failed, so an id of -1 never reaches GetTextRows.
  // The messages are out before zlt::Stop is called.
  bool ok = StatusOK(nc_inq_varid(ncid, "withdrawalOutletName", &varId),
                     Report{"NF_INQ_VARID", "withdrawalOutletName", kNamesLine}) &&
            periodcopy::GetTextRows(ncid, varId, "withdrawalOutletName", static_cast<std::size_t>(length), 64, names,
                                    Report{"NF_GET_VAR_TEXT", "withdrawalOutletName", kNamesLine});
  if (!ok) zlt::Stop("getTovralWdrFieldnames:  error getting names from withdrawalOutletName");
}

// The outlet names come from gWdr, not from the file, so an extraction must have come first; with
// an empty record only the date id is looked up. ids.Data runs parallel to fieldNames, and a
// failure part way leaves -1 in the entries after the failing one.
bool getTovralWdrVarID(int ncid, WdrVarIds& ids) {
  if (!StatusOK(nc_inq_varid(ncid, "withdrawal_DATE", &ids.date),
                Report{"NF_INQ_VARID", "withdrawal_DATE",
                       "getTovralWdrVarID: Unable to get the Withdrawal netCDF date variable ID."})) {
    return false;
  }
  const auto& names = gWdr.att.fieldNames;
  ids.Data.assign(names.size(), -1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string name = WdrVariableName(names[i]);
    std::string padded = ftext::Pad(name, 64);
    // Report holds views only. The joined message is a temporary that lives until this StatusOK
    // call has ended, so such a Report must not be stored for later use.
    if (!StatusOK(nc_inq_varid(ncid, name.c_str(), &ids.Data[i]),
                  Report{"NF_INQ_VARID", padded,
                         "getTovralWdrVarID: Unable to inquire on the Withdrawal variable ID of " + padded})) {
      return false;
    }
  }
  return true;
}

// numDays must equal the inclusive number of days: a start of 2451555 and an end of 2451564 need
// 10. The period checks run before the bulk reads, and the results gather in the local m, so a
// false return leaves an earlier gWdr and gExtracted as they were.
bool extractTovralWdr(int refNcid, double julStartDate, double julEndDate, int numDays) {
  using periodcopy::TruncDays;
  double ordStartDate = 0.0;
  double ordEndDate = 0.0;
  if (!zltmethods::OrdDateFROMJDnum(julStartDate, ordStartDate)) {
    Line("extractTovralWdr: Unable to convert the julian start date to YearNumber");
    return false;
  }
  if (!zltmethods::OrdDateFROMJDnum(julEndDate, ordEndDate)) {
    Line("extractTovralWdr: Unable to convert the julian end date to YearNumber");
    return false;
  }
  if (ordStartDate > ordEndDate) {
    Line("extractTovralWdr:  Error in date range:  ordStartDate > ordEndDate");
    return false;
  }
  // Relies on the order test just above, as it does not compare the end with the lower bound or
  // the start with the upper one.
  if (!periodcopy::OrdinalYearsInRange("extractTovralWdr:  Start or end year is out of range.", ordStartDate,
                                       ordEndDate)) {
    return false;
  }
  WdrData m;
  WdrAtts& a = m.att;
  a.dataROWS = numDays;
  if (!periodcopy::GetTextAtt(refNcid, NC_GLOBAL, "TovralWithdFilename", 64, a.fileName,
                              Report{"NF_GET_ATT_TEXT", "TovralWithdFilename",
                                     "extractTovralWdr: Unable to get the Withdrawal file name."}) ||
      !periodcopy::GetTextAtt(refNcid, NC_GLOBAL, "withdrawalComment", 512, a.comment,
                              Report{"NF_GET_ATT_TEXT", "withdrawalComment",
                                     "extractTovralWdr: Unable to get the withdrawal comment line."}) ||
      !periodcopy::GetIntAtt1(refNcid, NC_GLOBAL, "withdrawal_num_outlet", a.NumOfOutlets,
                              Report{"NF_GET_ATT_INT", "withdrawal_num_outlet",
                                     "extractTovralWdr: Unable to get the number of withdrawal outlets."})) {
    return false;
  }

  int dateId = -1;
  // The id from getVarID goes through ToLibraryId first, because the periodcopy functions take the
  // library's own ids, counted from 0. The outlet variables below need the same step.
  zltmethods::getVarID(refNcid, "withdrawal_DATE", dateId);
  dateId = hlnetcdfops::ToLibraryId(dateId);
  double julMinWdrDate = 0.0;
  double julMaxWdrDate = 0.0;
  // The covered range is taken from two attributes, so a period can be refused before a date row
  // is read; the rows themselves are checked later by DatesFollowPeriod.
  if (!periodcopy::GetDoubleAtt1(refNcid, dateId, "min_value", julMinWdrDate,
                                 Report{"NF_GET_ATT_DOUBLE", "withdrawal_DATE:min_value",
                                        "extractTovralWdr: Unable to get the variable attribute "
                                        "withdrawal_DATE:min_value"}) ||
      !periodcopy::GetDoubleAtt1(refNcid, dateId, "max_value", julMaxWdrDate,
                                 Report{"NF_GET_ATT_DOUBLE", "withdrawal_DATE:max_value",
                                        "extractTovralWdr: Unable to get the variable attribute "
                                        "withdrawal_DATE:max_value"})) {
    return false;
  }
  // A one-day period (start = end) is a valid simulation.
  if (!(julStartDate <= julEndDate && julStartDate >= julMinWdrDate && julEndDate <= julMaxWdrDate)) {
    periodcopy::PeriodReport("extractTovralWdr", "outside the range of available data for withdrawal data.",
                             "julMinWdrDate", "julMaxWdrDate", julStartDate, julEndDate, julMinWdrDate, julMaxWdrDate);
    return false;
  }
  // Start and end day both count, hence the + 1. As start <= end holds by now, an accepted
  // dataROWS is at least 1, which the conversion to an unsigned size below relies on.
  if (!periodcopy::LengthAssertion("wdr_date_length", "wdrData%att%dataROWS",
                                   TruncDays(julEndDate) - TruncDays(julStartDate) + 1, a.dataROWS)) {
    return false;
  }
  const auto days = static_cast<std::size_t>(a.dataROWS);
  if (!AllocLine(periodcopy::Allocate(m.WDRJuldate, days),
                 "extractTovralWdr: Not enough memory to allocate the wdrData%WDRJuldate vector")) {
    return false;
  }
  // Row of the start date, counted from 1, on the assumption of one row a day from julMinWdrDate
  // on: a minimum of 2451545.0 and a start of 2451555.0 give 10 + 1 = row 11. The period check has
  // made the difference at least 0, so the row is at least 1.
  const auto firstRow = static_cast<std::size_t>(TruncDays(julStartDate - julMinWdrDate + 1.0));
  if (!periodcopy::GetRowsDouble(refNcid, dateId, "withdrawal_DATE", firstRow, m.WDRJuldate,
                                 Report{"NF_GET_VARA_DOUBLE", "withdrawal_DATE",
                                        "extractTovralWdr: Unable to get the values for the vector variable "
                                        "withdrawal_DATE."})) {
    return false;
  }
  // firstRow was computed, not searched for, so a missing or repeated day in the reference file
  // would shift the rows. Each date must lie within half a day of its expected value before the
  // same rows are read for the outlets.
  if (!periodcopy::DatesFollowPeriod(m.WDRJuldate, julStartDate, 1,
                                     "extractTovralWdr: The withdrawal dates of the reference file do not follow "
                                     "the simulation period.")) {
    return false;
  }

  getTovralWdrFieldnames(refNcid, a.fieldNames);
  a.dataCOLS = static_cast<int>(a.fieldNames.size());
  // The outlet count and the outlet names must agree, or the ids, the names
  // and the data would count different outlets.
  if (a.NumOfOutlets != a.dataCOLS) {
    Line("extractTovralWdr: The number of withdrawal outlets, " + ffmt::I0(a.NumOfOutlets) +
         ", differs from the number of outlet names, " + ffmt::I0(a.dataCOLS) + ".");
    return false;
  }
  const auto cols = static_cast<std::size_t>(a.dataCOLS);
  if (!periodcopy::Allocate(m.WDRdata, cols * days)) {
    Detail("extractTovralWdr: Not enough memory to allocate wdrData%att%dataCOLS matrix");
    Detail("(for the outlet withdrawal volumes)");
    return false;
  }
  if (!periodcopy::Allocate(a.minWDRdata, cols)) {
    Detail("extractTovralWdr: Not enough memory to allocate wdrData%att%minWDRdata (for the minimum withdrawal");
    Detail("volume of each outlet).");
    return false;
  }
  if (!periodcopy::Allocate(a.maxWDRdata, cols)) {
    Detail("extractTovralWdr: Not enough memory to allocate wdrData%att%maxWDRdata (for the maximum withdrawal");
    Detail("volume of each outlet).");
    return false;
  }
  // Every outlet variable carries the long_name and unit of the first one.
  zltmethods::getVarGraphicInfo(refNcid, WdrVariableName(a.fieldNames[0]), a.graphicLabel, a.graphicUnit);
  for (std::size_t i = 0; i < cols; ++i) {
    std::string name = WdrVariableName(a.fieldNames[i]);
    std::string padded = ftext::Pad(name, 64);
    int varId = -1;
    zltmethods::getVarID(refNcid, name, varId);
    varId = hlnetcdfops::ToLibraryId(varId);
    // A window on this outlet's stretch of the block, so the values are read straight into place.
    // firstRow is the one used for the dates, which keeps value and date of a day at the same
    // index.
    std::span<float> values(m.WDRdata.data() + i * days, days);
    std::string line = "extractTovralWdr:  i = " + ffmt::I0(static_cast<long long>(i + 1)) +
                       "\n    Unable to get withdrawal variable data values for\n    netCDF variable " + padded;
    if (!periodcopy::GetRowsFloat(refNcid, varId, name, firstRow, values, Report{"NF_GET_VARA_REAL", padded, line})) {
      return false;
    }
    // The limits come from the copied rows, so they describe the simulated period and not the
    // whole series of the reference file.
    periodcopy::Extremes<float>(values, a.minWDRdata[i], a.maxWDRdata[i]);
  }
  // Likewise taken from the copied dates; the definer stores them as min_value and max_value of
  // withdrawal_DATE.
  periodcopy::Extremes<double>(m.WDRJuldate, a.minJulDate, a.maxJulDate);
  // The only place that fills the record and sets the flag, reached after every check has passed,
  // so gExtracted stands for a complete record.
  gWdr = std::move(m);
  gExtracted = true;
  return true;
}

// Needs the variables that initTRncWdrFields defines, and a file that has left define mode. Names
// go first, then dates, then outlets; a failure part way returns false with the earlier parts
// already handed to the library.
bool writeTRncWdrFields(int simNcid) {
  // A missing extraction counts as a programming error here and goes to zlt::Stop, whereas
  // initTRncWdrFields answers the same case with false.
  if (!gExtracted) {
    Line("writeTRncWdrFields:");
    Detail("The withdrawal data has not yet been read from the RefFile.");
    Detail("This must be done before calling this procedure. A");
    Detail("programming error may have been made.");
    zlt::Stop("writeTRncWdrFields:  withdrawal data not read prior to access of this data");
  }
  int namesId = -1;
  if (!StatusOK(nc_inq_varid(simNcid, "withdrawalOutletName", &namesId),
                Report{"NF_INQ_VARID", "withdrawalOutletName",
                       "writeTRncWdrFields: Unable to get the Withdrawal netCDF outlet names variable ID."}) ||
      !StatusOK(periodcopy::PutTextRows(simNcid, namesId, gWdr.att.fieldNames, 64),
                Report{"NF_PUT_VAR_TEXT", "withdrawalOutletName",
                       "writeTRncWdrFields:  Unable to write the withdrawal outlet names to the netCDF file."})) {
    return false;
  }
  WdrVarIds ids;
  // The ids are looked up afresh by name, since initTRncWdrFields keeps none of those it gets.
  if (!getTovralWdrVarID(simNcid, ids)) {
    Line("writeTRncWdrFields:  Unable to inquire all of the Withdrawal variable IDs.");
    return false;
  }
  if (!StatusOK(periodcopy::PutRowsDouble(simNcid, ids.date, gWdr.WDRJuldate),
                Report{"NF_PUT_VAR_DOUBLE", "withdrawal_DATE",
                       "writeTRncWdrFields:  Unable to write the withdrawal date to the netCDF file."})) {
    return false;
  }
  const auto days = static_cast<std::size_t>(gWdr.att.dataROWS);
  // ids.Data[i], fieldNames[i] and stretch i of WDRdata belong to the same outlet, in the order of
  // the names in the reference file.
  for (std::size_t i = 0; i < static_cast<std::size_t>(gWdr.att.dataCOLS); ++i) {
    std::span<const float> values(gWdr.WDRdata.data() + i * days, days);
    if (!StatusOK(periodcopy::PutRowsFloat(simNcid, ids.Data[i], values),
                  Report{"NF_PUT_VAR_REAL", "wdrData%WDRdata",
                         "writeTRncWdrFields:  Unable to write the withdrawal data to the netCDF file."})) {
      return false;
    }
  }
  return true;
}

}  // namespace tovralWdrProc

namespace tovralCreateNetCDF {

namespace {

using periodcopy::Report;
using periodcopy::StatusOK;
using tovralWdrProc::WdrAtts;

// The definer's own copy of the scalar part, taken anew at each call; the dates and daily values
// stay in the module record.
WdrAtts gWdrAtts;

constexpr std::string_view kAsGlobal = "\n    as a GLOBAL attribute in the netCDF file.";

}  // namespace

// The simulation file must be in define mode. The first failure returns false and leaves in place
// whatever was defined before it.
bool initTRncWdrFields(int simNcid) {
  if (!tovralWdrProc::getTovralWdrAtts(gWdrAtts)) return false;
  const WdrAtts& a = gWdrAtts;
  const std::string asGlobal(kAsGlobal);

  int dimRows = -1;
  int dimWord = -1;
  int dimOutlets = -1;
  // The library takes a length of 0 as a request for an unlimited dimension; for withdrawalRows
  // this cannot arise, since an extraction accepts no dataROWS below 1.
  if (!StatusOK(nc_def_dim(simNcid, "withdrawalRows", static_cast<std::size_t>(a.dataROWS), &dimRows),
                Report{"NF_DEF_DIM", "withdrawalRows",
                       "initTRncWdrFields:  Unable to define the withdrawal dimension withdrawalRows in the netCDF "
                       "file."}) ||
      !StatusOK(nc_def_dim(simNcid, "withdrawalWordSize", 64, &dimWord),
                Report{"NF_DEF_DIM", "withdrawalWordSize",
                       "initTRncWdrFields:  Unable to define the withdrawal dimension wdrWordSize in the netCDF "
                       "file."}) ||
      !StatusOK(nc_def_dim(simNcid, "withdrawalNumOutlet", static_cast<std::size_t>(a.NumOfOutlets), &dimOutlets),
                Report{"NF_DEF_DIM", "withdrawalNumOutlet",
                       "initTRncWdrFields:  Unable to define the withdrawal dimension withdrawalNumOutlet in the "
                       "netCDF file."})) {
    return false;
  }
  // The file name and comment are blank-padded fields in the record; PutTextAtt drops the fill, so
  // only the text itself is stored.
  if (!StatusOK(periodcopy::PutTextAtt(simNcid, NC_GLOBAL, "TovralWdrFilename", a.fileName),
                Report{"NF_PUT_ATT_TEXT", "Global attribute:TovralWdrFilename",
                       "initTRncWdrFields:  Unable to define the GLOBAL attribute TovralWdrFilename in the file."}) ||
      !StatusOK(
          periodcopy::PutTextAtt(simNcid, NC_GLOBAL, "withdrawalComment", a.comment),
          Report{"NF_PUT_ATT_TEXT", "Global attribute:Comment",
                 "initTRncWdrFields:  Unable to store the comment line of the withdrawal text file" + asGlobal}) ||
      !StatusOK(
          periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "withdrawal_num_outlet", std::span<const int>(&a.NumOfOutlets, 1)),
          Report{"NF_PUT_ATT_INT", "Global attribute:withdrawal_num_outlet",
                 "initTRncWdrFields:  Unable to store the number of withdrawal outlets" + asGlobal})) {
    return false;
  }
  int dateId = -1;
  if (!StatusOK(nc_def_var(simNcid, "withdrawal_DATE", NC_DOUBLE, 1, &dimRows, &dateId),
                Report{"NF_DEF_VAR", "withdrawal_DATE",
                       "initTRncWdrFields:  Unable to define the withdrawal julian date vector in the netCDF file."})) {
    return false;
  }
  auto dateAttLine = [](std::string_view att) {
    return "initTRncWdrFields:  Unable to define the withdrawal_DATE attribute '" + std::string(att) +
           "' in the netCDF file.";
  };
  if (!StatusOK(periodcopy::PutTextAtt(simNcid, dateId, "long_name", "Julian Date"),
                Report{"NF_PUT_ATT_TEXT", "withdrawal_DATE:long_name", dateAttLine("long_name")}) ||
      !StatusOK(periodcopy::PutTextAtt(simNcid, dateId, "unit", "dimensionless"),
                Report{"NF_PUT_ATT_TEXT", "withdrawal_DATE:unit", dateAttLine("unit")}) ||
      !StatusOK(periodcopy::PutDoubleAtt(simNcid, dateId, "min_value", std::span<const double>(&a.minJulDate, 1)),
                Report{"NF_PUT_ATT_DOUBLE", "withdrawal_DATE:min_value", dateAttLine("min_value")}) ||
      !StatusOK(periodcopy::PutDoubleAtt(simNcid, dateId, "max_value", std::span<const double>(&a.maxJulDate, 1)),
                Report{"NF_PUT_ATT_DOUBLE", "withdrawal_DATE:max_value", dateAttLine("max_value")})) {
    return false;
  }
  // Outlets form the outer dimension, so each name is one row of 64 characters, the layout that
  // PutTextRows writes and GetTextRows reads back.
  int nameDims[2] = {dimOutlets, dimWord};
  int varId = -1;
  if (!StatusOK(
          nc_def_var(simNcid, "withdrawalOutletName", NC_CHAR, 2, nameDims, &varId),
          Report{"NF_DEF_VAR", "withdrawalOutletName",
                 "initTRncWdrFields:  Unable to define the withdrawal outlet names vector in the netCDF file."})) {
    return false;
  }
  // varId is reused: it takes each outlet's id in turn, and the attributes that follow go to the
  // variable just defined. dataCOLS equals NumOfOutlets here, as the extraction refuses a record
  // where they differ.
  for (std::size_t i = 0; i < static_cast<std::size_t>(a.dataCOLS); ++i) {
    std::string name = tovralWdrProc::WdrVariableName(a.fieldNames[i]);
    std::string outlet = ftext::Pad(a.fieldNames[i], 64);
    if (!StatusOK(nc_def_var(simNcid, name.c_str(), NC_FLOAT, 1, &dimRows, &varId),
                  Report{"NF_DEF_VAR", ftext::Pad(name, 64),
                         "initTRncWdrFields:  Unable to define the withdrawal (time-dependent) data vector in the "
                         "netCDF file."})) {
      return false;
    }
    // Captures outlet by reference, which is sound because the lambda is used only within this
    // pass of the loop.
    auto attLine = [&outlet](std::string_view att, std::string_view where) {
      return "initTRncWdrFields:  Unable to define the " + outlet + "variable attribute '" + std::string(att) +
             "' in the " + std::string(where) + ".";
    };
    if (!StatusOK(periodcopy::PutTextAtt(simNcid, varId, "long_name", a.graphicLabel),
                  Report{"NF_PUT_ATT_TEXT", "long_name", attLine("long_name", "netCDF file")}) ||
        !StatusOK(periodcopy::PutTextAtt(simNcid, varId, "unit", a.graphicUnit),
                  Report{"NF_PUT_ATT_TEXT", "unit", attLine("unit", "file")}) ||
        !StatusOK(periodcopy::PutFloatAtt(simNcid, varId, "min_value", std::span<const float>(&a.minWDRdata[i], 1)),
                  Report{"NF_PUT_ATT_REAL", "min_value", attLine("min_value", "file")}) ||
        !StatusOK(periodcopy::PutFloatAtt(simNcid, varId, "max_value", std::span<const float>(&a.maxWDRdata[i], 1)),
                  Report{"NF_PUT_ATT_REAL", "max_value", attLine("max_value", "file")})) {
      return false;
    }
  }
  return true;
}

}  // namespace tovralCreateNetCDF
