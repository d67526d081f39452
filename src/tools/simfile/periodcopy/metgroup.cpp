/*
 * Copies the meteorological records of one simulation period from a reference netCDF file into a
 * simulation file. The extraction checks the period, reads the matching rows into a local record
 * and stores it in the file-wide record only when every step has succeeded. The definer then takes
 * a copy of the attributes and creates the dimension, global attributes and variables, and the
 * writer looks those variables up by name and fills them. Extraction must therefore come first and
 * definition before writing. One field table fixes names, labels and order for all three steps,
 * and failures are reported as a line plus a false result.
 */
#include "tools/simfile/periodcopy/metgroup.hpp"

#include <netcdf.h>

#include <climits>
#include <span>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "tools/simfile/periodcopy/ncsupport.hpp"
#include "tools/simfile/periodcopy/periodreports.hpp"

namespace tovralMetProc {

namespace {

using periodcopy::Line;
using periodcopy::Report;
using periodcopy::StatusOK;

// Variable name, long_name, and unit; the long-wave unit depends on the data type.
struct MetField {
  // Used for the lookup in both files and for the definition, so a changed name no longer matches
  // existing reference files.
  std::string_view name;
  // Becomes the long_name attribute of the variable.
  std::string_view longName;
  // Becomes the unit attribute, except for the long-wave field when it holds cloud cover.
  std::string_view unit;
};

// Short-wave and long-wave radiation are mean fluxes over the input interval.
constexpr std::string_view kFluxUnit = "W m^-2 (mean over input interval)";

// The position in this table is the field number k everywhere: slot k + 1 of the variable IDs,
// block k of METdata and entry k of the extremes. Reordering the rows moves all of them together,
// but kLongWaveField has to follow by hand.
const MetField kFields[kNumMetFields] = {
    {"met_SW", "SW", kFluxUnit},
    {"met_LW_related", "LW related", kFluxUnit},
    {"met_Tair", "Air Temp", "degrees celcius"},
    {"met_Pvapour", "Vapour Pressure", "hPa"},
    {"met_Uwind", "Wind Speed", "m/s"},
    {"met_RAIN", "Rainfall", "m"},
};

// Index of met_LW_related in kFields; it must stay in step with the table.
constexpr int kLongWaveField = 1;
// The metDataTYPE value for which the long-wave column is a cloud cover and so has no flux unit.
constexpr int kCloudCoverType = 3;

// Holds the last complete extraction. It is replaced as a whole, so a reference from MetRecord
// sees the new contents after the next extraction or reset.
MetData gMet;
// Set only at the end of a successful extraction; the attribute getter and the writer refuse to
// work without it.
bool gExtracted = false;

// Passes the result through and reports the line only on failure, which lets several allocations
// be chained with || and stop at the first one that fails.
bool AllocLine(bool ok, std::string_view line) {
  if (!ok) Line(line);
  return ok;
}

}  // namespace

const MetData& MetRecord() { return gMet; }
bool MetExtracted() { return gExtracted; }

// Puts back the default record and clears the flag, so a new extraction is needed before defining
// or writing again.
void ResetTovralMet() {
  gMet = MetData{};
  gExtracted = false;
}

// Pads each table name with blanks to 64 characters, in table order, for storage in the
// attributes. Code that calls netCDF passes these names through NcName first.
std::array<std::string, kNumMetFields> GETTOVRALMETFIELDNAME() {
  std::array<std::string, kNumMetFields> names;
  for (int k = 0; k < kNumMetFields; ++k) names[static_cast<std::size_t>(k)] = ftext::Pad(kFields[k].name, 64);
  return names;
}

// Returns label and unit per field in table order. With metDataTYPE 3 the entry at index 1 gets
// the unit "dimensionless"; with 1 or 2 it keeps the flux unit of the table.
std::array<std::array<std::string, 2>, kNumMetFields> GETTOVRALMETGRAPHICINFO(int metDataTYPE) {
  std::array<std::array<std::string, 2>, kNumMetFields> info;
  for (int k = 0; k < kNumMetFields; ++k) {
    std::string_view unit = kFields[k].unit;
    if (k == kLongWaveField && metDataTYPE == kCloudCoverType) unit = "dimensionless";
    info[static_cast<std::size_t>(k)] = {ftext::Pad(kFields[k].longName, 64), ftext::Pad(unit, 64)};
  }
  return info;
}

// Works on the reference file and on the simulation file alike, since both use the same names. It
// stops at the first name that is not found, leaving the later slots as the caller set them.
bool getTovralMetVarID(int ncid, MetVarIds& ids) {
  int id = -1;
  if (!StatusOK(nc_inq_varid(ncid, "met_DATE", &id),
                Report{"NF_INQ_VARID", "met_DATE",
                       "getTovralMetVarID: Unable to inquire the Meteorological date variable ID."})) {
    return false;
  }
  // Slot 0 belongs to the date, which shifts the fields by one: met_Tair, field 2, ends up in
  // ids[3].
  ids[0] = id;
  for (int k = 0; k < kNumMetFields; ++k) {
    std::string name(kFields[k].name);
    std::string line = "getTovralMetVarID: Unable to inquire the Meteorological variable ID of " + name;
    if (!StatusOK(nc_inq_varid(ncid, name.c_str(), &id), Report{"NF_INQ_VARID", name, line})) return false;
    ids[static_cast<std::size_t>(k) + 1] = id;
  }
  return true;
}

// Resets the caller's structure before the check, so that a refused call leaves default values in
// it and not those of an earlier run.
bool getTovralMetAtts(MetAtts& att) {
  att = MetAtts{};
  if (!gExtracted) {
    Line("getTovralMetAtts: The meteorological data structure is not populated.");
    return false;
  }
  att = gMet.att;
  return true;
}

// Checks the period and the file's attributes, reads dates and then fields, and publishes the
// result at the end. A false return leaves the record and the flag of an earlier extraction as
// they were.
bool extractTovralMet(int refNcid, double julStartDate, double julEndDate, int numDays) {
  using periodcopy::TruncDays;
  // The ordinal forms of the two dates serve the order check here and the check of the allowed
  // years further down; row positions are worked out from the Julian dates.
  double ordStartDate = 0.0;
  double ordEndDate = 0.0;
  if (!zltmethods::OrdDateFROMJDnum(julStartDate, ordStartDate)) {
    Line("extractTovralMet: Unable to convert the julian start date to YearNumber");
    return false;
  }
  if (!zltmethods::OrdDateFROMJDnum(julEndDate, ordEndDate)) {
    Line("extractTovralMet: Unable to convert the julian end date to YearNumber");
    return false;
  }
  if (ordStartDate > ordEndDate) {
    Line("extractTovralMet: error in date range:   ordStartDate > ordEndDate");
    return false;
  }

  // Everything is collected in this local record, so an early return cannot leave gMet half
  // filled.
  MetData m;
  MetAtts& a = m.att;
  // The chain of || stops at the first attribute that cannot be read, so only that one is
  // reported.
  if (!periodcopy::GetTextAtt(refNcid, NC_GLOBAL, "TovralMetFilename", 64, a.fileName,
                              Report{"NF_GET_ATT_TEXT", "TovralMetFilename",
                                     "extractTovralMet: Unable to get the Meteorological file name."}) ||
      !periodcopy::GetTextAtt(refNcid, NC_GLOBAL, "metComment", 512, a.comment,
                              Report{"NF_GET_ATT_TEXT", "metComment",
                                     "extractTovralMet: Unable to get the Meteorological comment line."}) ||
      !periodcopy::GetIntAtt1(refNcid, NC_GLOBAL, "metDataTYPE", a.metDataTYPE,
                              Report{"NF_GET_ATT_INT", "metDataTYPE",
                                     "extractTovralMet: Unable to get the Meteorological LW data type."}) ||
      !periodcopy::GetIntAtt1(refNcid, NC_GLOBAL, "numOfInputsPerDay", a.numOfInputsPerDay,
                              Report{"NF_GET_ATT_INT", "numOfInputsPerDay",
                                     "extractTovralMet: Unable to get the Meteorological input read rate."})) {
    return false;
  }
  // Values the simulation program could not use: refuse them here, before
  // anything is written.
  if (a.metDataTYPE < 1 || a.metDataTYPE > 3) {
    Line("extractTovralMet: The Meteorological LW data type, " + ffmt::I0(a.metDataTYPE) + ", must be 1, 2 or 3.");
    return false;
  }
  // A rate below 1 would give no rows or a negative count; the rate is also a factor in the row
  // position below.
  if (a.numOfInputsPerDay < 1) {
    Line("extractTovralMet: The Meteorological input read rate, " + ffmt::I0(a.numOfInputsPerDay) +
         ", must be at least 1 per day.");
    return false;
  }
  // The product is formed in 64 bits and compared with INT_MAX before it is narrowed, because
  // dataROWS is an int. Ten days with 24 inputs per day give 240 rows.
  long long rows = static_cast<long long>(numDays) * a.numOfInputsPerDay;
  if (rows > INT_MAX) {
    Line("extractTovralMet: The simulation period holds too many meteorological records.");
    return false;
  }
  a.dataROWS = static_cast<int>(rows);
  if (!periodcopy::GetTextAtt(refNcid, NC_GLOBAL, "WindSpeedSensorHtTYPE", 64, a.windSensorHtTYPE,
                              Report{"NF_GET_ATT_TEXT", "WindSpeedSensorHtTYPE",
                                     "extractTovralMet: Unable to get the Wind Speed Sensor Height Type from "
                                     "input."}) ||
      !periodcopy::GetFloatAtt1(refNcid, NC_GLOBAL, "WindSpeedSensorHt", a.windSensorHt,
                                Report{"NF_GET_ATT_REAL", "WindSpeedSensorHt",
                                       "extractTovralMet: Unable to get the Wind Speed Sensor Height from input."})) {
    return false;
  }

  // These IDs belong to the reference file; the writer asks the simulation file for its own.
  MetVarIds ids{};
  if (!getTovralMetVarID(refNcid, ids)) {
    Line("extractTovralMet: Unable to inquire all of the meteorological variable IDs.");
    return false;
  }
  // The range of dates in the reference file is taken from the attributes of met_DATE, so the
  // period can be judged before any rows are read. The minimum also serves as the origin for the
  // first row.
  double julMinMetDate = 0.0;
  double julMaxMetDate = 0.0;
  if (!periodcopy::GetDoubleAtt1(refNcid, ids[0], "min_value", julMinMetDate,
                                 Report{"NF_GET_ATT_DOUBLE", "met_DATE:min_value",
                                        "extractTovralMet: Unable to get the variable attribute "
                                        "met_DATE:min_value"}) ||
      !periodcopy::GetDoubleAtt1(refNcid, ids[0], "max_value", julMaxMetDate,
                                 Report{"NF_GET_ATT_DOUBLE", "met_DATE:max_value",
                                        "extractTovralMet: Unable to get the variable attribute "
                                        "met_DATE:max_value"})) {
    return false;
  }
  // A one-day period (start = end) is a valid simulation.
  if (!(julMinMetDate <= julStartDate && julStartDate <= julEndDate && julEndDate <= julMaxMetDate)) {
    // The test is a negated chain of <=, so a date that is not a number also ends here, as its
    // comparisons are false.
    periodcopy::PeriodReport("extractTovralMet", {}, "julMinMetDate", "julMaxMetDate", julStartDate, julEndDate,
                             julMinMetDate, julMaxMetDate);
    return false;
  }
  if (!periodcopy::OrdinalYearsInRange("*** extractTovralMet:  Start or end year is out of allowed  range.",
                                       ordStartDate, ordEndDate)) {
    return false;
  }
  // Counts the rows a second time, from the dates, with both end days included, and compares them
  // with the count from numDays. Julian dates 2450000 to 2450009 give (9 + 1) * 24 = 240, so
  // numDays has to be 10.
  long long metDateLength = (TruncDays(julEndDate - julStartDate) + 1) * a.numOfInputsPerDay;
  if (!periodcopy::LengthAssertion("met_date_length", "metData%att%dataROWS", metDateLength, a.dataROWS)) {
    return false;
  }
  // Row numbers start at 1, and whole days are used so that a time of day does not shift the row.
  // With 24 inputs per day and a start three days after the first reference day this gives 24 * 3
  // + 1 = 73.
  long long firstRow = a.numOfInputsPerDay * (TruncDays(julStartDate) - TruncDays(julMinMetDate)) + 1;
  auto count = static_cast<std::size_t>(a.dataROWS);

  // The vector must have its full size before the read, as the same vector is passed as the
  // destination.
  if (!AllocLine(periodcopy::Allocate(m.METJulDate, count),
                 "extractTovralMet: Not enough memory to store the meteorological julian dates")) {
    return false;
  }
  if (!periodcopy::GetRowsDouble(refNcid, ids[0], "met_DATE", static_cast<std::size_t>(firstRow), m.METJulDate,
                                 Report{"NF_GET_VARA_DOUBLE", "met_DATE",
                                        "extractTovralMet: Unable to get the variable metData%METJulDate."})) {
    return false;
  }
  // firstRow assumes the same number of rows for each day since the first reference date.
  // Comparing the dates that were read with the period catches a reference file where that does
  // not hold, before the field values are taken from the same rows.
  if (!periodcopy::DatesFollowPeriod(m.METJulDate, julStartDate, a.numOfInputsPerDay,
                                     "extractTovralMet: The meteorological dates of the reference file do not "
                                     "follow the simulation period.")) {
    return false;
  }
  // The extremes are those of the copied rows, so the simulation file describes its own period and
  // not the longer reference file.
  periodcopy::Extremes<double>(m.METJulDate, a.minJulDate, a.maxJulDate);

  a.dataCOLS = kNumMetFields;
  const auto cols = static_cast<std::size_t>(kNumMetFields);
  // One block holds the fields one after another, each dataROWS long. With 240 rows, field 2
  // occupies elements 480 to 719.
  if (!AllocLine(periodcopy::Allocate(m.METdata, cols * count),
                 "extractTovralMet: Not enough memory to allocate  for the rest of the meteorological data.") ||
      !AllocLine(periodcopy::Allocate(a.minMETdata, cols),
                 "extractTovralMet: Not enough memory to store the minimum value of each data set.") ||
      !AllocLine(periodcopy::Allocate(a.maxMETdata, cols),
                 "extractTovralMet: Not enough memory to store the maximum value of each data set.")) {
    return false;
  }
  // Names, labels and units are stored with the record, so that the definer and the writer work
  // from the attributes alone. The unit depends on metDataTYPE, which has been checked by now.
  auto names = GETTOVRALMETFIELDNAME();
  auto info = GETTOVRALMETGRAPHICINFO(a.metDataTYPE);
  a.fieldNames.assign(names.begin(), names.end());
  for (const auto& pair : info) {
    a.graphicLabel.push_back(pair[0]);
    a.graphicUnit.push_back(pair[1]);
  }
  for (std::size_t k = 0; k < cols; ++k) {
    std::string name = periodcopy::NcName(a.fieldNames[k]);
    // A view of block k inside METdata; the read fills the block in place without a buffer of its
    // own.
    std::span<float> values(m.METdata.data() + k * count, count);
    if (!periodcopy::GetRowsFloat(
            refNcid, ids[k + 1], name, static_cast<std::size_t>(firstRow), values,
            Report{"NF_GET_VARA_REAL", name, "extractTovralMet: Unable to get the meteorological variable." + name})) {
      return false;
    }
    // Each field gets its own minimum and maximum, later written as the min_value and max_value
    // attributes.
    periodcopy::Extremes<float>(values, a.minMETdata[k], a.maxMETdata[k]);
  }
  // The flag follows the move, after the last step that can return false.
  gMet = std::move(m);
  gExtracted = true;
  return true;
}

// Needs the variables defined by initTRncMetFields, with the file already in data mode. Calling it
// before an extraction counts as a programming error and stops the program, whereas a failed
// lookup or write returns false.
bool writeTRncMetFields(int simNcid) {
  if (!gExtracted) {
    Line("writeTRncMetFields:");
    periodcopy::Detail("A programming error has been made.");
    periodcopy::Detail("The meteorological data has not yet been read from the RefFile.");
    periodcopy::Detail("This must be done before calling this procedure (tovralMetProc.writeTRncMetFields).");
    zlt::Stop("writeTRncMetFields:  met data not read prior to access of this data");
  }
  // The simulation file numbers its variables independently, so the IDs are looked up again by
  // name.
  MetVarIds ids{};
  if (!getTovralMetVarID(simNcid, ids)) {
    Line("writeTRncMetFields: Unable to inquire all of the meteorological variable IDs.");
    return false;
  }
  if (!StatusOK(periodcopy::PutRowsDouble(simNcid, ids[0], gMet.METJulDate),
                Report{"NF_PUT_VAR_DOUBLE", "met_DATE",
                       "writeTRncMetFields:  Unable to write the meteorological date to the file."})) {
    return false;
  }
  // Repeats the block layout of the extraction: field k starts at k * dataROWS.
  const auto count = static_cast<std::size_t>(gMet.att.dataROWS);
  for (std::size_t k = 0; k < static_cast<std::size_t>(gMet.att.dataCOLS); ++k) {
    std::string name = periodcopy::NcName(gMet.att.fieldNames[k]);
    std::span<const float> values(gMet.METdata.data() + k * count, count);
    if (!StatusOK(periodcopy::PutRowsFloat(simNcid, ids[k + 1], values),
                  Report{"NF_PUT_VAR_REAL", name,
                         "writeTRncMetFields:  Unable to write the meteorological data, " + name + ", to the file."})) {
      return false;
    }
  }
  return true;
}

}  // namespace tovralMetProc

namespace tovralCreateNetCDF {

namespace {

using periodcopy::Report;
using periodcopy::StatusOK;
using tovralMetProc::MetAtts;

// The definer's own copy of the attributes, refreshed on each call; the measured values stay in
// gMet.
MetAtts gMetAtts;

// Shared ending for several messages; the line break in it is part of the reported text.
constexpr std::string_view kAsGlobal = "\n    GLOBAL attribute in the file.";

}  // namespace

// Expects the file in define mode and a completed extraction; without the latter it returns false
// before touching the file. A later failure returns at once and leaves the definitions made so far
// in the file.
bool initTRncMetFields(int simNcid) {
  gMetAtts = MetAtts{};
  if (!tovralMetProc::getTovralMetAtts(gMetAtts)) return false;
  const MetAtts& a = gMetAtts;

  // The date and every field share this one dimension, so row r of each field belongs to row r of
  // met_DATE.
  int dimRows = -1;
  if (!StatusOK(nc_def_dim(simNcid, "metRows", static_cast<std::size_t>(a.dataROWS), &dimRows),
                Report{"NF_DEF_DIM", "metRows",
                       "initTRncMetFields:  Unable to define the meteorological dimension metRows in the file."})) {
    return false;
  }
  const std::string asGlobal(kAsGlobal);
  // Written under the same names that the extraction reads, which carries these settings over to
  // the new file. Single numbers are passed as spans of length one.
  if (!StatusOK(periodcopy::PutTextAtt(simNcid, NC_GLOBAL, "TovralMetFilename", a.fileName),
                Report{"NF_PUT_ATT_TEXT", "Global attribute:TovralMetFilename",
                       "initTRncMetFields:  Unable to define the GLOBAL attribute TovralMetFilename in the file."}) ||
      !StatusOK(periodcopy::PutTextAtt(simNcid, NC_GLOBAL, "metComment", a.comment),
                Report{"NF_PUT_ATT_TEXT", "Global attribute:metComment",
                       "initTRncMetFields:  Unable to store the comment line of the meteorological text file as a "
                       "GLOBAL attribute  in the file."}) ||
      !StatusOK(periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "metDataTYPE", std::span<const int>(&a.metDataTYPE, 1)),
                Report{"NF_PUT_ATT_INT", "Global attribute:metDataTYPE",
                       "initTRncMetFields:  Unable to store the meteorological data type as a GLOBAL attribute in "
                       "the file."}) ||
      !StatusOK(
          periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "numOfInputsPerDay", std::span<const int>(&a.numOfInputsPerDay, 1)),
          Report{"NF_PUT_ATT_INT", "Global attribute:numOfInputsPerDay",
                 "initTRncMetFields:  Unable to store the number of meteorological inputs per day as a" + asGlobal}) ||
      !StatusOK(periodcopy::PutTextAtt(simNcid, NC_GLOBAL, "WindSpeedSensorHtTYPE", a.windSensorHtTYPE),
                Report{"NF_PUT_ATT_TEXT", "Global attribute:WindSpeedSensorHtTYPE",
                       "initTRncMetFields:  Unable to store the wind speed sensor height type as a" + asGlobal}) ||
      !StatusOK(
          periodcopy::PutFloatAtt(simNcid, NC_GLOBAL, "WindSpeedSensorHt", std::span<const float>(&a.windSensorHt, 1)),
          Report{"NF_PUT_ATT_REAL", "Global attribute:WindSpeedSensorHt",
                 "initTRncMetFields:  Unable to store the wind speed sensor height as a" + asGlobal})) {
    return false;
  }

  int dateId = -1;
  // Double precision matters here: a Julian day number near 2450000 leaves a float only a quarter
  // of a day of resolution.
  if (!StatusOK(nc_def_var(simNcid, "met_DATE", NC_DOUBLE, 1, &dimRows, &dateId),
                Report{"NF_DEF_VAR", "met_DATE",
                       "initTRncMetFields:  Unable to define the meteorological julian date in the file."})) {
    return false;
  }
  // Builds the message from the attribute name, so the four calls below differ only in that part.
  auto dateAttLine = [](std::string_view att) {
    return "initTRncMetFields:  Unable to define the met_DATE attribute " + std::string(att) + " in the file.";
  };
  if (!StatusOK(periodcopy::PutTextAtt(simNcid, dateId, "long_name", "Julian Date"),
                Report{"NF_PUT_ATT_TEXT", "met_DATE:long_name", dateAttLine("long_name")}) ||
      !StatusOK(periodcopy::PutTextAtt(simNcid, dateId, "unit", "dimensionless"),
                Report{"NF_PUT_ATT_TEXT", "met_DATE:unit", dateAttLine("unit")}) ||
      !StatusOK(periodcopy::PutDoubleAtt(simNcid, dateId, "min_value", std::span<const double>(&a.minJulDate, 1)),
                Report{"NF_PUT_ATT_DOUBLE", "met_DATE:min_value", dateAttLine("min_value")}) ||
      !StatusOK(periodcopy::PutDoubleAtt(simNcid, dateId, "max_value", std::span<const double>(&a.maxJulDate, 1)),
                Report{"NF_PUT_ATT_DOUBLE", "met_DATE:max_value", dateAttLine("max_value")})) {
    return false;
  }

  // Follows the stored field order, the same one the writer uses for its blocks.
  for (std::size_t k = 0; k < static_cast<std::size_t>(a.dataCOLS); ++k) {
    std::string name = periodcopy::NcName(a.fieldNames[k]);
    int varId = -1;
    // NC_FLOAT matches the float storage of METdata and of the extremes written below.
    if (!StatusOK(nc_def_var(simNcid, name.c_str(), NC_FLOAT, 1, &dimRows, &varId),
                  Report{"NF_DEF_VAR", "METdata",
                         "initTRncMetFields:  Unable to define the meteorological data in the file."})) {
      return false;
    }
    // Captures the name by reference and is used only within this pass of the loop, while the name
    // exists.
    auto attLine = [&name](std::string_view att) {
      return "initTRncMetFields:  Unable to define the " + name + " variable attribute " + std::string(att) +
             " in the file.";
    };
    if (!StatusOK(periodcopy::PutTextAtt(simNcid, varId, "long_name", a.graphicLabel[k]),
                  Report{"NF_PUT_ATT_TEXT", "long_name", attLine("long_name")}) ||
        !StatusOK(periodcopy::PutTextAtt(simNcid, varId, "unit", a.graphicUnit[k]),
                  Report{"NF_PUT_ATT_TEXT", "unit", attLine("unit")}) ||
        !StatusOK(periodcopy::PutFloatAtt(simNcid, varId, "min_value", std::span<const float>(&a.minMETdata[k], 1)),
                  Report{"NF_PUT_ATT_REAL", "min_value", attLine("min_value")}) ||
        !StatusOK(periodcopy::PutFloatAtt(simNcid, varId, "max_value", std::span<const float>(&a.maxMETdata[k], 1)),
                  Report{"NF_PUT_ATT_REAL", "max_value", attLine("max_value")})) {
      return false;
    }
  }
  return true;
}

}  // namespace tovralCreateNetCDF
