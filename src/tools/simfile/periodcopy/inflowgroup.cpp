/*
 * Carries the inflow group of one simulation period from a reference netCDF file into the
 * simulation file. extractTovralInflow reads the dimensions, names, dates and series into a local
 * record and publishes it in gInflow once everything has succeeded. initTRncInflowFields then lays
 * out dimensions, attributes and variables from a copy of that record's attributes, and
 * writeTRncInflowFields fills those variables. The last two refuse to run until an extraction has
 * completed. The three steps agree through the order of fieldNames: a position in that list also
 * selects the variable id, the extremes and the block of daily values.
 */
#include "tools/simfile/periodcopy/inflowgroup.hpp"

#include <netcdf.h>

#include <climits>
#include <cmath>
#include <span>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/inflowlabels.hpp"
#include "common/zltmethods.hpp"
#include "tools/simfile/periodcopy/ncsupport.hpp"

namespace tovralInflowProc {

namespace {

using periodcopy::Line;
using periodcopy::Report;
using periodcopy::StatusOK;

// The record of the last completed extraction. It is replaced as a whole at the end of
// extractTovralInflow, so a later extraction that fails leaves the earlier record in place.
InflowData gInflow;
// Set together with gInflow and cleared together with it; the attribute getter and the writer test
// this flag rather than looking into the record.
bool gExtracted = false;

// Passes the allocation result through and prints the line on failure, so that several allocations
// can be chained with || and the chain stops at the first one that fails.
bool AllocLine(bool ok, std::string_view line) {
  if (!ok) Line(line);
  return ok;
}

// Ids of a file's inflow variables for the given data-variable names.
bool VarIds(int ncid, const std::vector<std::string>& fieldNames, InflowVarIds& ids) {
  // Serves both files: the reference file with names still held in the local record, and the
  // simulation file with the names of gInflow. On failure ids may be partly filled, so callers
  // drop it when this returns false.
  if (!StatusOK(nc_inq_varid(ncid, "streamName", &ids.streamNameID),
                Report{"NF_INQ_VARID", "streamName",
                       "getTovralInflowVarID: Unable to inquire the  Inflow stream name variable ID."}) ||
      !StatusOK(nc_inq_varid(ncid, "streamParameter", &ids.streamParameterID),
                Report{"NF_INQ_VARID", "streamParameter",
                       "getTovralInflowVarID: Unable to inquire the Inflow stream parameter variable ID."}) ||
      !StatusOK(nc_inq_varid(ncid, "stream_DATE", &ids.streamDateID),
                Report{"NF_INQ_VARID", "stream_DATE",
                       "getTovralInflowVarID: Unable to inquire the Inflow date variable ID."})) {
    return false;
  }
  // StreamData gets one slot per field name, in the same order, so index i means the same series
  // in ids.StreamData and in fieldNames. Slots start at -1 until the lookup fills them.
  if (!AllocLine(periodcopy::Allocate(ids.StreamData, fieldNames.size(), -1),
                 "getTovralInflowVarID: Not enough memory to allocate for the inflowVarID%StreamData.")) {
    return false;
  }
  for (std::size_t i = 0; i < fieldNames.size(); ++i) {
    // Field names are stored blank-padded to 64 characters, while the library compares the full C
    // string. The blanks therefore have to go before the lookup, or the variable would not be
    // found.
    std::string name(ftext::AdjustLTrim(fieldNames[i]));
    if (!StatusOK(
            nc_inq_varid(ncid, name.c_str(), &ids.StreamData[i]),
            Report{"NF_INQ_VARID", name, "getTovralInflowVarID: Unable to inquire the Inflow data variable IDs."})) {
      return false;
    }
  }
  return true;
}

// The two-line report of a period outside the common-period rows.
void RangeReport(double julStartDate, double julEndDate, double first, double last) {
  // A width of 11 with 3 decimals holds seven digits before the point, as in 2455000.000, which is
  // what present-day Julian day numbers need.
  Line("The start JD number, " + ffmt::F(julStartDate, 11, 3) + " and the end JD number, " +
       ffmt::F(julEndDate, 11, 3) + " is not within range.");
  Line("The start date must be >= " + ffmt::F(first, 11, 3) + " and the end date must be <= " + ffmt::F(last, 11, 3) +
       ".");
}

// Tolerance of a record's date against the midnight of its day, days.
constexpr double kDateTolerance = 0.001;

// A simulated day (Julian day number of its midnight) as the user writes
// it: an ordinal date, and the Julian day number.
std::string DayText(double julDay) {
  // The Julian day text is built first and stays as the whole result when the conversion to an
  // ordinal date fails. When it succeeds, the fraction of the ordinal date is cut off and the
  // Julian day moves into parentheses behind it.
  double ordinal = 0.0;
  std::string text = "Julian day " + std::string(ftext::TrimLeft(ffmt::F(julDay, 11, 3)));
  if (zltmethods::OrdDateFROMJDnum(julDay, ordinal)) {
    text = ffmt::I0(static_cast<long long>(std::trunc(ordinal))) + " (" + text + ")";
  }
  return text;
}

// Rows start .. start + days - 1 of the common-period dates must hold the
// days of the period, one row each: a record belongs to the day from whose
// midnight on it is dated (within the tolerance). The first day without its
// own row is named.
bool DailyRecords(const std::vector<double>& dates, std::size_t start, double julStartDate, std::size_t days) {
  // Row start + d is accepted for day D when its date lies in [D - 0.001, D + 1 - 0.001). With a
  // start of 100, the dates 100.0, 101.25, 102.0 pass for three days, since a time of day within
  // the day is allowed. The caller sets start to the first row not before the start day, which the
  // first check below relies on.
  for (std::size_t d = 0; d < days; ++d) {
    const double day = julStartDate + static_cast<double>(d);
    const std::size_t row = start + d;
    // A row dated before its day means the previous day has taken a second row. Dates 100.0,
    // 100.5, 101.0 fail at d = 1, because 100.5 is below 100.999, and the report names day 100. At
    // d = 0 this cannot happen, as the caller has already skipped the earlier rows.
    if (row < dates.size() && dates[row] < day - kDateTolerance) {
      Line("extractTovralInflow: The reference file holds more than one inflow record for the simulated day " +
           DayText(day - 1.0) + ".");
      periodcopy::Detail("The simulation reads one inflow record per day.");
      return false;
    }
    // Covers both a gap and dates that end too early. Dates 100.0, 102.0 fail at d = 1, because
    // 102.0 is not below 101.999, and day 101 is named. The size test comes first so that
    // dates[row] is not read past the end.
    if (row >= dates.size() || dates[row] >= day + 1.0 - kDateTolerance) {
      Line("extractTovralInflow: The reference file holds no inflow record for the simulated day " + DayText(day) +
           ",");
      periodcopy::Detail("the first day of the simulation period without one. Every simulated day needs a row");
      periodcopy::Detail("in the inflow file (with zero volumes where no stream flows).");
      return false;
    }
  }
  return true;
}

}  // namespace

const InflowData& InflowRecord() { return gInflow; }
bool InflowExtracted() { return gExtracted; }

// Both go back together: with the flag left set, the writer and the attribute getter would accept
// an empty record as extracted data.
void ResetTovralInflow() {
  gInflow = InflowData{};
  gExtracted = false;
}

// The number is formatted in three characters and then stripped of its leading blanks, so stream 7
// with label TEMP gives stream_7_TEMP, padded with blanks to 64. Extraction and definition both
// depend on this spelling, because the reference variables are looked up by it and the new ones
// are defined with it.
std::string InflowVariableName(int stream, const std::string& label) {
  std::string number(ftext::TrimLeft(ffmt::I(stream, 3)));
  return ftext::Pad("stream_" + number + "_" + std::string(ftext::AdjustLTrim(label)), 64);
}

// Hands out a copy, so changes by the caller do not reach gInflow. The argument is reset first and
// therefore holds defaults, not old values, when no extraction has completed.
bool getTovralInflowAtts(InflowAtts& att) {
  att = InflowAtts{};
  if (!gExtracted) {
    Line("getTovralInflowAtts: The inflow data structure is not populated.");
    return false;
  }
  att = gInflow.att;
  return true;
}

// Uses the names of the last completed extraction. For the simulation file it can succeed once
// initTRncInflowFields has defined the variables there.
bool getTovralInflowVarID(int ncid, InflowVarIds& ids) { return VarIds(ncid, gInflow.att.fieldNames, ids); }

// Reads in a fixed order because later steps need earlier results: dimensions give the counts, the
// parameter names give the variable names, those give the ids, and the dates give the rows to
// read. numDays sets how many rows are copied; julEndDate takes part in the range check alone.
// Every failure returns false before gInflow is touched.
bool extractTovralInflow(int refNcid, double julStartDate, double julEndDate, int numDays) {
  if (julStartDate > julEndDate) {
    Line("extractTovralInflow: Illegal call to this function because  julStartDate > julEndDate");
    return false;
  }
  // Work goes into a local record, with a as a shorthand for its attributes, so an early return
  // discards the partial result.
  InflowData m;
  InflowAtts& a = m.att;
  a.dataROWS = numDays;

  struct Dim {
    std::string_view name;
    int* count;
    std::string_view idLine;
    std::string_view lengthLine;
  };
  const Dim dims[2] = {
      {"streamNumStream", &a.numOfStreams,
       "extractTovralInflow: Unable to inquire the Number of Inflows(stream) dimension ID.",
       "extractTovralInflow: Unable to get the Number of Inflows(stream) dimension value."},
      {"streamNumParameter", &a.numOfParameters,
       "extractTovralInflow: Unable to inquire the Inflow number of parameters dimension ID.",
       "extractTovralInflow: Unable to get the Inflow number of parameters dimension value."},
  };
  for (const Dim& d : dims) {
    int dimId = -1;
    if (!StatusOK(nc_inq_dimid(refNcid, std::string(d.name).c_str(), &dimId),
                  Report{"NF_INQ_DIMID", d.name, d.idLine})) {
      return false;
    }
    // The library reports lengths as size_t. A length beyond INT_MAX is held at INT_MAX instead of
    // wrapping to a negative count, so the upper limit on streams below still catches it.
    std::size_t len = 0;
    if (!StatusOK(nc_inq_dimlen(refNcid, dimId, &len), Report{"NF_INQ_DIMLEN", d.name, d.lengthLine})) return false;
    *d.count = len > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(len);
  }
  // Stream numbers must fit the names' three-character field, and the first
  // three parameters are always volume, temperature and salinity.
  if (a.numOfStreams > kMaxStreams) {
    Line("extractTovralInflow: The reference file holds " + ffmt::I0(a.numOfStreams) + " streams; at most " +
         ffmt::I0(kMaxStreams) + " can be copied.");
    return false;
  }
  if (a.numOfParameters < kNumPhysicalParameters) {
    Line("extractTovralInflow: The reference file holds " + ffmt::I0(a.numOfParameters) +
         " inflow parameter(s); at least 3 (volume, temperature, salinity) are needed.");
    return false;
  }
  if (!periodcopy::GetTextAtt(refNcid, NC_GLOBAL, "TovralInflowFilename", 64, a.fileName,
                              Report{"NF_GET_ATT_TEXT", "TovralInflowFilename",
                                     "extractTovralInflow: Unable to get the Inflow file name."})) {
    return false;
  }
  // What remains after volume, temperature and salinity: 8 parameters leave 5 water quality
  // numbers to read. The check above for at least three keeps this from going negative, which the
  // cast to size_t would turn into a huge count.
  a.numOfWQParameters = a.numOfParameters - kNumPhysicalParameters;
  if (!periodcopy::GetIntAtt(refNcid, NC_GLOBAL, "WQ_enumerated", static_cast<std::size_t>(a.numOfWQParameters),
                             a.WQenumerated,
                             Report{"NF_GET_ATT_INT", "WQ_enumerated",
                                    "extractTovralInflow: Unable to get the Inflow water quality enumerated "
                                    "value(s)."})) {
    return false;
  }
  int paramId = -1;
  if (!StatusOK(nc_inq_varid(refNcid, "streamParameter", &paramId),
                Report{"NF_INQ_VARID", "streamParameter",
                       "extractTovralInflow: Unable to inquire the Inflow stream parameter variable ID."})) {
    return false;
  }
  const auto numParams = static_cast<std::size_t>(a.numOfParameters);
  const auto numStreams = static_cast<std::size_t>(a.numOfStreams);
  // The names must be read before the field names are built, since they form the last part of each
  // variable name.
  if (!periodcopy::GetTextRows(refNcid, paramId, "streamParameter", numParams, 64, m.nameParameter,
                               Report{"NF_GET_VAR_TEXT", "streamParameter",
                                      "extractTovralInflow: Unable to get the Inflow stream parameters."})) {
    return false;
  }

  if (!AllocLine(periodcopy::Allocate(a.fieldNames, numParams * numStreams),
                 "extractTovralInflow: Not enough memory to allocate for the InflowData%att%fieldNames") ||
      !AllocLine(periodcopy::Allocate(a.graphicLabel, numParams),
                 "extractTovralInflow: Not enough memory to allocate for the InflowData%att%graphicLabel") ||
      !AllocLine(periodcopy::Allocate(a.graphicUnit, numParams),
                 "extractTovralInflow: Not enough memory to allocate for the InflowData%att%graphicUnit")) {
    return false;
  }
  // Series are grouped by parameter, with the stream running fastest. With 2 streams, index 3 is p
  // = 1, s = 1, the second parameter of stream 2. Labels and units depend on the parameter alone
  // and so have one entry per p. The other loops over the series rely on this order.
  for (std::size_t p = 0; p < numParams; ++p) {
    for (std::size_t s = 0; s < numStreams; ++s) {
      a.fieldNames[p * numStreams + s] = InflowVariableName(static_cast<int>(s) + 1, m.nameParameter[p]);
    }
    zltmethods::getTovralInflowLabels(ftext::TrimRight(m.nameParameter[p]), a.graphicLabel[p], a.graphicUnit[p]);
  }

  // VarIds is called directly with the local names, because getTovralInflowVarID would use those
  // in gInflow, which at this point still belong to an earlier extraction or to none.
  InflowVarIds ids;
  if (!VarIds(refNcid, a.fieldNames, ids)) {
    Line("extractTovralInflow: Unable to inquire all of the inflow variable IDs.");
    return false;
  }
  // Both attributes are 1-based row numbers and both ends are included.
  int minIndex = 0;
  int maxIndex = 0;
  if (!periodcopy::GetIntAtt1(refNcid, ids.streamDateID, "min_index", minIndex,
                              Report{"NF_GET_ATT_INT", "stream_DATE:min_index",
                                     "extractTovralInflow: Unable to get the variable attribute "
                                     "stream_DATE:min_index."}) ||
      !periodcopy::GetIntAtt1(refNcid, ids.streamDateID, "max_index", maxIndex,
                              Report{"NF_GET_ATT_INT", "stream_DATE:max_index",
                                     "extractTovralInflow: Unable to get the variable attribute "
                                     "stream_DATE:max_index."})) {
    return false;
  }
  // Rows of the common period; the reading below checks them against the rows
  // the variable holds.
  if (minIndex < 1 || maxIndex < minIndex) {
    Line("extractTovralInflow: Unable to get the variable stream_DATE.");
    periodcopy::Detail("Its common-period rows, min_index = " + ffmt::I0(minIndex) +
                       " and max_index = " + ffmt::I0(maxIndex) + ", do not form a range of rows.");
    return false;
  }
  std::vector<double> streamDate;
  // Both ends count: min_index 5 and max_index 9 give 5 rows. The range check above ensures at
  // least one row, so front() and back() below are valid.
  if (!AllocLine(periodcopy::Allocate(streamDate, static_cast<std::size_t>(maxIndex - minIndex) + 1),
                 "extractTovralInflow: Not enough memory to allocate for the stream_date")) {
    return false;
  }
  if (!periodcopy::GetRowsDouble(refNcid, ids.streamDateID, "stream_DATE", static_cast<std::size_t>(minIndex),
                                 streamDate,
                                 Report{"NF_GET_VARA_DOUBLE", "stream_DATE",
                                        "extractTovralInflow: Unable to get the variable stream_DATE."})) {
    return false;
  }
  double first = streamDate.front();
  double last = streamDate.back();
  // The first and last rows stand for the earliest and latest date, which presumes dates in
  // ascending order. Writing the test as a negated condition also turns away a NaN date, since
  // comparisons with NaN are false.
  if (!(first <= julStartDate && julEndDate <= last)) {
    RangeReport(julStartDate, julEndDate, first, last);
    return false;
  }
  // The reference file holds a record for each date an inflow file lists,
  // and those dates may skip days; the simulation reads one record per day.
  // So the start day's record is found by its date, and the period's days
  // must follow it row by row.
  const auto days = static_cast<std::size_t>(numDays);
  // start is a 0-based offset into streamDate, not a row number of the file. For dates 100, 101,
  // 102, 103 and a start date of 102 it ends at 2; a record dated 101.9995 would also count as day
  // 102 through the tolerance.
  std::size_t start = 0;
  while (start < streamDate.size() && streamDate[start] < julStartDate - kDateTolerance) ++start;
  // The test of numDays comes first because days was made by a cast to an unsigned type, where a
  // negative number becomes a huge count. Past this line, rows start to start + days - 1 are known
  // to exist in streamDate.
  if (numDays < 1 || !DailyRecords(streamDate, start, julStartDate, days)) return false;
  const long long k = static_cast<long long>(start) + 1;
  if (!AllocLine(periodcopy::Allocate(m.streamJulDate, days),
                 "extractTovralInflow: Not enough memory to store the inflow julian date")) {
    return false;
  }
  // The dates are copied as the file holds them, including a time of day, so minJulDate can differ
  // slightly from julStartDate.
  for (std::size_t d = 0; d < days; ++d) m.streamJulDate[d] = streamDate[start + d];
  periodcopy::Extremes<double>(m.streamJulDate, a.minJulDate, a.maxJulDate);

  // All results are sized before the series are read. streamData is one block of numParams *
  // numStreams * days values, and the spans taken from it below need it to keep its size.
  if (!AllocLine(periodcopy::Allocate(m.streamNames, numStreams),
                 "extractTovralInflow: Not enough memory to store the name of each stream.") ||
      !AllocLine(periodcopy::Allocate(a.minStreamData, numParams * numStreams),
                 "extractTovralInflow: Not enough memory to store the minimum value of each data set.") ||
      !AllocLine(periodcopy::Allocate(a.maxStreamData, numParams * numStreams),
                 "extractTovralInflow: Not enough memory to store the maximum value of each data set.") ||
      !AllocLine(periodcopy::Allocate(m.streamData, numParams * numStreams * days),
                 "extractTovralInflow: Not enough memory to store the value of each data set.")) {
    return false;
  }
  if (!periodcopy::GetTextRows(refNcid, ids.streamNameID, "streamName", numStreams, 64, m.streamNames,
                               Report{"NF_GET_VAR_TEXT", "streamName",
                                      "extractTovralInflow: Unable to get the inflow variable streamName."})) {
    return false;
  }
  // Turns the offset back into a 1-based row of the file. With min_index 5 and start 2, k is 3 and
  // firstRow is 7, the row whose date is streamDate[2]. The series are read from this row so that
  // they line up with the copied dates.
  const auto firstRow = static_cast<std::size_t>(minIndex + k - 1);
  for (std::size_t i = 0; i < numParams * numStreams; ++i) {
    std::string name(ftext::AdjustLTrim(a.fieldNames[i]));
    // A view of the part of streamData that belongs to series i, so the read fills it in place.
    // With 3 days, series 4 takes elements 12 to 14.
    std::span<float> values(m.streamData.data() + i * days, days);
    if (!periodcopy::GetRowsFloat(
            refNcid, ids.StreamData[i], name, firstRow, values,
            Report{"NF_GET_VARA_REAL", name, "extractTovralInflow: Unable to get the inflow variable." + name})) {
      return false;
    }
    periodcopy::Extremes<float>(values, a.minStreamData[i], a.maxStreamData[i]);
  }
  // The last step, after everything that can report a failure. The flag is set after the record is
  // in place; m and its shorthand a must not be used from here on.
  gInflow = std::move(m);
  gExtracted = true;
  return true;
}

// Needs an extraction and then initTRncInflowFields on the same file, because the variables are
// found by name and their lengths come from the dimensions defined there. The file must have left
// define mode, as netCDF refuses data writes to classic files before that. A failure part way
// leaves the variables already written in the file.
bool writeTRncInflowFields(int simNcid) {
  if (!gExtracted) {
    Line("writeTRncInflowFields: The inflow data structure is not populated.");
    return false;
  }
  InflowVarIds ids;
  if (!getTovralInflowVarID(simNcid, ids)) {
    Line("writeTRncInflowFields: Unable to inquire all of the inflow variable IDs.");
    return false;
  }
  // Names go out as rows of 64 characters, which has to agree with the streamWordSize dimension
  // the two text variables were defined with.
  if (!StatusOK(periodcopy::PutTextRows(simNcid, ids.streamNameID, gInflow.streamNames, 64),
                Report{"NF_PUT_VAR_TEXT", "streamName",
                       "writeTRncInflowFields:  Unable to write the inflow name(s) to the file."}) ||
      !StatusOK(periodcopy::PutTextRows(simNcid, ids.streamParameterID, gInflow.nameParameter, 64),
                Report{"NF_PUT_VAR_TEXT", "streamParameter",
                       "writeTRncInflowFields:  Unable to write the inflow parameter(s) to the file."}) ||
      !StatusOK(periodcopy::PutRowsDouble(simNcid, ids.streamDateID, gInflow.streamJulDate),
                Report{"NF_PUT_VAR_DOUBLE", "stream_DATE",
                       "writeTRncInflowFields:  Unable to write the inflow julian date to the file."})) {
    return false;
  }
  // dataROWS is the numDays of the extraction, so this is the same block length with which
  // streamData was filled; another value would shift every series after the first.
  const auto days = static_cast<std::size_t>(gInflow.att.dataROWS);
  for (std::size_t i = 0; i < gInflow.att.fieldNames.size(); ++i) {
    const std::string& padded = gInflow.att.fieldNames[i];
    std::span<const float> values(gInflow.streamData.data() + i * days, days);
    if (!StatusOK(periodcopy::PutRowsFloat(simNcid, ids.StreamData[i], values),
                  Report{"NF_PUT_VAR_REAL", padded,
                         "writeTRncInflowFields:  Unable to write the inflow data " + padded + " to the file."})) {
      return false;
    }
  }
  return true;
}

}  // namespace tovralInflowProc

namespace tovralCreateNetCDF {

namespace {

using periodcopy::Report;
using periodcopy::StatusOK;
using tovralInflowProc::InflowAtts;

// A separate copy of the extracted attributes for the definition step. It is renewed at each call
// of initTRncInflowFields, so ResetTovralInflow does not need to clear it.
InflowAtts gInflowAtts;

}  // namespace

// Runs while the simulation file is in define mode and after a completed extraction. Dimensions
// come first because the variable definitions take their ids, and a variable must exist before its
// attributes can be attached. It stops at the first failure and leaves what has been defined so
// far in the file.
bool initTRncInflowFields(int simNcid) {
  gInflowAtts = InflowAtts{};
  if (!tovralInflowProc::getTovralInflowAtts(gInflowAtts)) {
    periodcopy::Line("initTRncInflowFields: Unable to continue to create inflow netCDF fields.");
    return false;
  }
  const InflowAtts& a = gInflowAtts;

  int dimWord = -1;
  int dimRows = -1;
  int dimStream = -1;
  int dimParam = -1;
  // Pairs each dimension with its length and the variable that receives its id. streamRows is the
  // number of simulated days, not the number of rows in the reference file.
  const std::pair<std::string_view, std::pair<int, int*>> dims[4] = {
      {"streamWordSize", {a.wordSize, &dimWord}},
      {"streamRows", {a.dataROWS, &dimRows}},
      {"streamNumStream", {a.numOfStreams, &dimStream}},
      {"streamNumParameter", {a.numOfParameters, &dimParam}},
  };
  for (const auto& [name, lenAndId] : dims) {
    std::string line =
        "initTRncInflowFields:  Unable to define the inflow dimension " + std::string(name) + " in the file.";
    if (!StatusOK(
            nc_def_dim(simNcid, std::string(name).c_str(), static_cast<std::size_t>(lenAndId.first), lenAndId.second),
            Report{"NF_DEF_DIM", name, line})) {
      return false;
    }
  }
  if (!StatusOK(periodcopy::PutTextAtt(simNcid, NC_GLOBAL, "TovralInflowFilename", a.fileName),
                Report{"NF_PUT_ATT_TEXT", "global attributes:TovralInflowFilename",
                       "initTRncInflowFields:  Unable to define the GLOBAL attribute TovralInflowFilename in the "
                       "file."}) ||
      !StatusOK(periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "num_of_stream", std::span<const int>(&a.numOfStreams, 1)),
                Report{"NF_PUT_ATT_INT", "global attributes:num_of_stream",
                       "initTRncInflowFields:  Unable to store the number of inflow(s) as a GLOBAL attribute in the "
                       "file."}) ||
      !StatusOK(periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "WQ_enumerated", a.WQenumerated),
                Report{"NF_PUT_ATT_INT", "global attributes:WQ_enumerated",
                       "initTRncInflowFields:  Unable to store the GLOBAL attribute WQ_enumerated in the file."})) {
    return false;
  }

  // The word size is the last dimension and so varies fastest, which keeps the characters of one
  // name next to each other, as the row-wise text writing expects.
  int nameDims[2] = {dimStream, dimWord};
  int paramDims[2] = {dimParam, dimWord};
  // varId is overwritten by one definition after another, since the writer later finds the
  // variables by name. The date id has its own variable because its attributes are added after all
  // three definitions.
  int varId = -1;
  int dateId = -1;
  if (!StatusOK(
          nc_def_var(simNcid, "streamName", NC_CHAR, 2, nameDims, &varId),
          Report{"NF_DEF_VAR", "streamName", "initTRncInflowFields:  Unable to define the inflow name in the file."}) ||
      !StatusOK(nc_def_var(simNcid, "streamParameter", NC_CHAR, 2, paramDims, &varId),
                Report{"NF_DEF_VAR", "streamParameter",
                       "initTRncInflowFields:  Unable to define the inflow parameter name in the file."}) ||
      !StatusOK(nc_def_var(simNcid, "stream_DATE", NC_DOUBLE, 1, &dimRows, &dateId),
                Report{"NF_DEF_VAR", "stream_DATE",
                       "initTRncInflowFields:  Unable to define the inflow julian date in the file."})) {
    return false;
  }
  auto dateAttLine = [](std::string_view att) {
    return "initTRncInflowFields:  Unable to define the stream_DATE attribute " + std::string(att) + " in the file.";
  };
  // The extremes are those of the copied days, computed during extraction, not those of the whole
  // reference file.
  if (!StatusOK(periodcopy::PutTextAtt(simNcid, dateId, "long_name", "Julian Date"),
                Report{"NF_PUT_ATT_TEXT", "stream_DATE:long_name", dateAttLine("long_name")}) ||
      !StatusOK(periodcopy::PutTextAtt(simNcid, dateId, "unit", "dimensionless"),
                Report{"NF_PUT_ATT_TEXT", "stream_DATE:unit", dateAttLine("unit")}) ||
      !StatusOK(periodcopy::PutDoubleAtt(simNcid, dateId, "min_value", std::span<const double>(&a.minJulDate, 1)),
                Report{"NF_PUT_ATT_DOUBLE", "stream_DATE:min_value", dateAttLine("min_value")}) ||
      !StatusOK(periodcopy::PutDoubleAtt(simNcid, dateId, "max_value", std::span<const double>(&a.maxJulDate, 1)),
                Report{"NF_PUT_ATT_DOUBLE", "stream_DATE:max_value", dateAttLine("max_value")})) {
    return false;
  }

  // Reverses the grouping by parameter: with 4 streams, series 9 gives p = 2, the third parameter,
  // whose label and unit it takes. The extremes are stored per series and are indexed with i.
  // Without streams fieldNames is empty, so the loop and its division do not run.
  const auto numStreams = static_cast<std::size_t>(a.numOfStreams);
  for (std::size_t i = 0; i < a.fieldNames.size(); ++i) {
    const std::string& padded = a.fieldNames[i];
    // The variable is defined under the trimmed name, the same form VarIds looks up; the padded
    // form appears in the messages.
    std::string name(ftext::AdjustLTrim(padded));
    std::size_t p = i / numStreams;
    if (!StatusOK(
            nc_def_var(simNcid, name.c_str(), NC_FLOAT, 1, &dimRows, &varId),
            Report{"NF_DEF_VAR", padded, "initTRncInflowFields:  Unable to define " + padded + " in the file."})) {
      return false;
    }
    // A failed attribute is named by the status report alone.
    if (!StatusOK(periodcopy::PutTextAtt(simNcid, varId, "long_name", a.graphicLabel[p]),
                  Report{"NF_PUT_ATT_TEXT", "long_name", ""}) ||
        !StatusOK(periodcopy::PutTextAtt(simNcid, varId, "unit", a.graphicUnit[p]),
                  Report{"NF_PUT_ATT_TEXT", "unit", ""}) ||
        !StatusOK(periodcopy::PutFloatAtt(simNcid, varId, "min_value", std::span<const float>(&a.minStreamData[i], 1)),
                  Report{"NF_PUT_ATT_REAL", "min_value", ""}) ||
        !StatusOK(periodcopy::PutFloatAtt(simNcid, varId, "max_value", std::span<const float>(&a.maxStreamData[i], 1)),
                  Report{"NF_PUT_ATT_REAL", "max_value", ""})) {
      return false;
    }
  }
  return true;
}

}  // namespace tovralCreateNetCDF
