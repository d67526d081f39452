/*
 * Carries the destratifier data of one simulation period from the reference file to the simulation
 * file. extractTovralDestrat reads attributes, dates and one series per device into a record
 * shared by this module. initTRncDestratFields copies the attribute part of that record and
 * defines dimensions, attributes and variables from it. writeTRncDestratFields then finds those
 * variables by name and fills them. The calls must come in that order, with the simulation file in
 * define mode for the second and in data mode for the third. Device order is the order of the
 * names in destratDeviceName, and columns, ids and extremes all follow it.
 */
#include "tools/simfile/periodcopy/destratgroup.hpp"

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

namespace tovralDestratProc {

namespace {

using periodcopy::Detail;
using periodcopy::Line;
using periodcopy::Report;
using periodcopy::StatusOK;

// The record shared by the extract, define and write steps. It is replaced as a whole at the end
// of a successful extraction, so a failed one leaves the earlier contents and gExtracted as they
// were.
DestratData gDestrat;
bool gExtracted = false;

// Passes the result through and writes the line only on failure, so that an allocation and its
// report fit into one condition.
bool AllocLine(bool ok, std::string_view line) {
  if (!ok) Line(line);
  return ok;
}

// The device positions of diffusers or impellers must name devices.
bool ColumnsNameDevices(const std::vector<int>& columns, int numDevices, std::string_view what) {
  // Positions count from 1: with 3 devices, 1 to 3 pass while 0 and 4 are refused. The first bad
  // position ends the check, so only that one is reported.
  for (int c : columns) {
    if (c >= 1 && c <= numDevices) continue;
    Line("extractTovralDestrat: The data column number " + ffmt::I0(c) + " of a " + std::string(what) +
         " does not name one of the " + ffmt::I0(numDevices) + " devices.");
    return false;
  }
  return true;
}

// A count of diffusers or impellers and, when positive, its three settings.
struct DeviceKind {
  std::string_view what;
  std::string_view countAtt;
  std::string_view countLine;
  // Members of DestratAtts are named by pointers to members, which lets one reader fill the fields
  // of either kind.
  int DestratAtts::*count;
  std::string_view colAtt;
  std::string_view colLine;
  std::string_view colAlloc;
  std::vector<int> DestratAtts::*columns;
  std::string_view realAtt;
  std::string_view realLine;
  std::string_view realAlloc;
  std::vector<float> DestratAtts::*reals;
  // The third setting: ports (integers) for diffusers, diameters (reals) for impellers.
  std::string_view thirdAtt;
  std::string_view thirdLine;
  std::string_view thirdAlloc;
  // Exactly one of thirdInts and thirdReals is set in each row of kKinds. ReadDeviceKind takes the
  // integer path when thirdInts is not null and otherwise uses thirdReals without a further test,
  // so a row with both null must not be added.
  std::vector<int> DestratAtts::*thirdInts;
  std::vector<float> DestratAtts::*thirdReals;
};

// The initializers are positional, so a new field in DeviceKind must be added to both rows at the
// same place. Diffusers are read first, and a failure there means the impellers are not looked at.
const DeviceKind kKinds[2] = {
    {"diffuser", "destratNumOfDiffusers",
     "extractTovralDestrat: Unable to get the number of diffusers in this destrat system.",
     &DestratAtts::NumOfDiffusers, "destratDiffuserColNums",
     "extractTovralDestrat: Unable to get the data column numbers of each diffuser.",
     "extractTovralDestrat: Not enough memory to allocate destratData%att%DiffuserColNums",
     &DestratAtts::DiffuserColNums, "destratHeightsOfDiffusers",
     "extractTovralDestrat: Unable to get the height of each diffuser.",
     "extractTovralDestrat: Not enough memory to allocate destratData%att%HeightsOfDiffusers",
     &DestratAtts::HeightsOfDiffusers, "destratNumOfDiffuserPorts",
     "extractTovralDestrat: Unable to get the number of ports ports in each diffuser.",
     "extractTovralDestrat: Not enough memory to allocate destratData%att%NumOfDiffuserPorts",
     &DestratAtts::NumOfDiffuserPorts, nullptr},
    {"impeller", "destratNumOfImpellers",
     "extractTovralDestrat: Unable to get the number of impellers in this destrat system.",
     &DestratAtts::NumOfImpellers, "destratImpellerColNums",
     "extractTovralDestrat: Unable to get the data column numbers of each impeller.",
     "extractTovralDestrat: Not enough memory to allocate destratData%att%ImpellerColNums",
     &DestratAtts::ImpellerColNums, "destratLengthsOfImpellers",
     "extractTovralDestrat: Unable to get the length of each impeller.",
     "extractTovralDestrat: Not enough memory to allocate destratData%att%LengthsOfImpellers",
     &DestratAtts::LengthsOfImpellers, "destratDiametersOfImpellers",
     "extractTovralDestrat: Unable to get the diameter of each impeller.",
     "extractTovralDestrat: Not enough memory to allocate destratData%att%DiametersOfImpellers", nullptr,
     &DestratAtts::DiametersOfImpellers},
};

// Reads the count, then the three settings with that many elements each, into the fields the row
// points to. NumOfDestratDevices must already be set in the record, because the column check at
// the end compares against it.
bool ReadDeviceKind(int refNcid, const DeviceKind& k, DestratAtts& a) {
  int& count = a.*(k.count);
  if (!periodcopy::GetIntAtt1(refNcid, NC_GLOBAL, k.countAtt, count,
                              Report{"NF_GET_ATT_INT", k.countAtt, k.countLine})) {
    return false;
  }
  // Refused before the conversion to std::size_t, where -1 would become a huge element count.
  if (count < 0) {
    Line(k.countLine);
    Detail("The count " + std::string(k.countAtt) + " = " + ffmt::I0(count) + " is negative.");
    return false;
  }
  // A system may have no devices of this kind. The setting attributes are then not asked for and
  // the vectors stay empty; initTRncDestratFields leaves the same attributes out.
  if (count == 0) return true;
  auto n = static_cast<std::size_t>(count);
  if (!periodcopy::GetIntAtt(refNcid, NC_GLOBAL, k.colAtt, n, a.*(k.columns),
                             Report{"NF_GET_ATT_INT", k.colAtt, k.colLine}) ||
      !periodcopy::GetFloatAtt(refNcid, NC_GLOBAL, k.realAtt, n, a.*(k.reals),
                               Report{"NF_GET_ATT_REAL", k.realAtt, k.realLine})) {
    return false;
  }
  // The integer or real reader is chosen by which member pointer the row holds; the report names
  // the matching library call.
  bool third = k.thirdInts != nullptr ? periodcopy::GetIntAtt(refNcid, NC_GLOBAL, k.thirdAtt, n, a.*(k.thirdInts),
                                                              Report{"NF_GET_ATT_INT", k.thirdAtt, k.thirdLine})
                                      : periodcopy::GetFloatAtt(refNcid, NC_GLOBAL, k.thirdAtt, n, a.*(k.thirdReals),
                                                                Report{"NF_GET_ATT_REAL", k.thirdAtt, k.thirdLine});
  if (!third) return false;
  return ColumnsNameDevices(a.*(k.columns), a.NumOfDestratDevices, k.what);
}

}  // namespace

// Gives a view of the live record, not a copy: a reset or a later successful extraction changes
// what the reference shows.
const DestratData& DestratRecord() { return gDestrat; }
bool DestratExtracted() { return gExtracted; }

// Clears data and flag together. Afterwards initTRncDestratFields returns false and
// writeTRncDestratFields stops until a new extraction succeeds.
void ResetTovralDestrat() {
  gDestrat = DestratData{};
  gExtracted = false;
}

// The prefix has 8 characters and the device field 56, which together give the 64 used for names
// throughout this group. Trailing blanks are then removed, so a device called pump gives
// destrat_pump. Reading, defining and writing all build the name here, and must go on doing so to
// find the same variables.
std::string DestratVariableName(const std::string& deviceName) {
  return std::string(ftext::TrimRight(ftext::Pad("destrat_" + ftext::Pad(deviceName, 56), 64)));
}

// The output is cleared before the check, so a caller that ignores a false result sees defaults
// and not old values.
bool getTovralDestratAtts(DestratAtts& att) {
  att = DestratAtts{};
  if (!gExtracted) {
    Line("getTovralDestratAtts: The destratifier data structure is not populated.");
    return false;
  }
  att = gDestrat.att;
  return true;
}

// Takes the number of names from the dimension, not from the attribute of the same name;
// extractTovralDestrat compares the two. Unlike the other readers here it stops the program on
// failure, so callers have no result to test.
void getTovralDestratFieldnames(int ncid, std::vector<std::string>& names) {
  int length = 0;
  if (!zltmethods::dimLength_OK(ncid, "destratNumOfDevices", length)) {
    Line("getTovralDestratFieldnames:  Error on attempt to get dimension length for 'destratNumOfDevices'");
    zlt::Stop("getTovralDestratFieldnames:  error getting length of destratNumOfDevices");
  }
  int varId = -1;
  int status = nc_inq_varid(ncid, "destratDeviceName", &varId);
  constexpr std::string_view kNamesLine =
      "getTovralDestratFieldnames:  Error on attempt to get destratifier names from 'destratDeviceName'";
  // The names are read only when the id was found; otherwise the read would run with the id still
  // at -1.
  bool ok = StatusOK(status, Report{"NF_INQ_VARID", "destratDeviceName", kNamesLine}) &&
            periodcopy::GetTextRows(ncid, varId, "destratDeviceName", static_cast<std::size_t>(length), 64, names,
                                    Report{"NF_GET_VAR_TEXT", "destratDeviceName", kNamesLine});
  if (!ok) zlt::Stop("getTovralDestratFieldnames:  error getting names from destratDeviceName");
}

bool getTovralDestratVarID(int ncid, DestratVarIds& ids) {
  if (!StatusOK(nc_inq_varid(ncid, "destrat_DATE", &ids.date),
                Report{"NF_INQ_VARID", "destrat_DATE",
                       "getTovralDestratVarID: Unable to get the Destratifier netCDF date variable ID."})) {
    return false;
  }
  const auto& names = gDestrat.att.fieldNames;
  // Entry i belongs to field name i. After a failure, the entries not yet reached keep -1.
  ids.Data.assign(names.size(), -1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The blank-padded form serves the report only; the library needs the trimmed name, since
    // blanks would count as part of it.
    std::string padded = ftext::Pad(DestratVariableName(names[i]), 64);
    if (!StatusOK(nc_inq_varid(ncid, DestratVariableName(names[i]).c_str(), &ids.Data[i]),
                  Report{"NF_INQ_VARID", padded,
                         "getTovralDestratVarID: Unable to inquire of the Destrat variable ID of " + padded})) {
      return false;
    }
  }
  return true;
}

// Collects everything in a local record and publishes it as the last step. The period is checked
// against the date range of the reference file before any row is read, and the dates are checked
// before any device value is read.
bool extractTovralDestrat(int refNcid, double julStartDate, double julEndDate, int numDays) {
  using periodcopy::TruncDays;
  // Equal dates are accepted and mean a period of one day.
  if (julStartDate > julEndDate || numDays < 1) {
    Line("extractTovralDestrat: Illegal call to this function because  julStartDate > julEndDate");
    return false;
  }
  DestratData m;
  DestratAtts& a = m.att;
  // Taken from the caller for now; the length assertion below holds it against the two dates
  // before anything is allocated with it.
  a.dataROWS = numDays;
  if (!periodcopy::GetTextAtt(refNcid, NC_GLOBAL, "TovralDestratFilename", 64, a.fileName,
                              Report{"NF_GET_ATT_TEXT", "TovralDestratFilename",
                                     "extractTovralDestrat: Unable to get the Destratifier file name."}) ||
      !periodcopy::GetTextAtt(refNcid, NC_GLOBAL, "destratComment", 512, a.comment,
                              Report{"NF_GET_ATT_TEXT", "destratComment",
                                     "extractTovralDestrat: Unable to get the destrat comment line."}) ||
      !periodcopy::GetIntAtt1(refNcid, NC_GLOBAL, "destratNumOfDevices", a.NumOfDestratDevices,
                              Report{"NF_GET_ATT_INT", "destratNumOfDevices",
                                     "extractTovralDestrat: Unable to get the number of destratifier devices in this "
                                     "destrat system."})) {
    return false;
  }
  // Zero is refused here, though a zero count of diffusers or impellers is not: the label and unit
  // are later taken from the first device, which must exist.
  if (a.NumOfDestratDevices <= 0) {
    Line("extractTovralDestrat:  destratData%att%NumOfDestratDevices = " + ffmt::I0(a.NumOfDestratDevices));
    Detail("There must be a positive number of destratification devices.");
    return false;
  }
  // Runs after the device count has been read and found positive, as the column numbers are
  // checked against it.
  for (const DeviceKind& k : kKinds) {
    if (!ReadDeviceKind(refNcid, k, a)) return false;
  }

  int dateId = -1;
  zltmethods::getVarID(refNcid, "destrat_DATE", dateId);
  // getVarID numbers variables differently from the netCDF library, so its result is converted
  // before it goes to calls that expect a library id.
  dateId = hlnetcdfops::ToLibraryId(dateId);
  int minValue = 0;
  int maxValue = 0;
  if (!periodcopy::GetIntAtt1(refNcid, dateId, "min_value", minValue,
                              Report{"NF_GET_ATT_INT", "destrat_DATE:min_value",
                                     "extractTovralDestrat: Unable to get the variable attribute "
                                     "destrat_DATE:min_value"}) ||
      !periodcopy::GetIntAtt1(refNcid, dateId, "max_value", maxValue,
                              Report{"NF_GET_ATT_INT", "destrat_DATE:max_value",
                                     "extractTovralDestrat: Unable to get the variable attribute "
                                     "destrat_DATE:max_value"})) {
    return false;
  }
  // The ordinal dates serve the check of the start and end years only; rows are located with the
  // Julian day numbers.
  double ordStartDate = 0.0;
  double ordEndDate = 0.0;
  if (!zltmethods::OrdDateFROMJDnum(julStartDate, ordStartDate)) {
    Line("extractTovralDestrat: Unable to convert the julian start date to YearNumber");
    return false;
  }
  if (!zltmethods::OrdDateFROMJDnum(julEndDate, ordEndDate)) {
    Line("extractTovralDestrat: Unable to convert the julian end date to YearNumber");
    return false;
  }
  long long startDay = TruncDays(julStartDate);
  long long endDay = TruncDays(julEndDate);
  // Both ends are inclusive: with a range of 100 to 200, a period from 100 to 200 is accepted and
  // one ending on 201 is not.
  if (startDay < minValue || endDay > maxValue) {
    Line("*** extractTovralDestrat:  Some or all of the specified simulation  period is outside");
    Detail("Available JD number range is [" + ffmt::I0(minValue) + "," + ffmt::I0(maxValue) + "].");
    return false;
  }
  if (!periodcopy::OrdinalYearsInRange("extractTovralDestrat:  Start or end year is out of range.", ordStartDate,
                                       ordEndDate)) {
    return false;
  }
  // Both end days count, hence the + 1: days 100 to 109 need numDays to be 10. A mismatch would
  // leave the buffers at a different length from the period.
  if (!periodcopy::LengthAssertion("destrat_date_length", "destratData%att%dataROWS", endDay - startDay + 1,
                                   a.dataROWS)) {
    return false;
  }
  const auto days = static_cast<std::size_t>(a.dataROWS);
  if (!AllocLine(periodcopy::Allocate(m.DESTRATJuldate, days),
                 "extractTovralDestrat: Not enough memory to allocate the destratData%DESTRATJuldate vector")) {
    return false;
  }
  // Row numbers start at 1 and assume one row per day from min_value on: with min_value 100 and a
  // start on day 103, the first row is 4.
  const auto firstRow = static_cast<std::size_t>(startDay - minValue + 1);
  if (!periodcopy::GetRowsDouble(refNcid, dateId, "destrat_DATE", firstRow, m.DESTRATJuldate,
                                 Report{"NF_GET_VARA_DOUBLE", "destrat_DATE",
                                        "extractTovralDestrat: Unable to get the values for the vector variable "
                                        "destrat_DATE."})) {
    return false;
  }
  // The row was worked out from min_value alone. Comparing the dates found there with the period
  // catches a gap or shift in the file, which would otherwise pair device values with the wrong
  // days.
  if (!periodcopy::DatesFollowPeriod(m.DESTRATJuldate, julStartDate, 1,
                                     "extractTovralDestrat: The destratifier dates of the reference file do not "
                                     "follow the simulation period.")) {
    return false;
  }

  // Stops the program itself on failure, so no result is tested here.
  getTovralDestratFieldnames(refNcid, a.fieldNames);
  // AssertionFALSE returns true when the condition does not hold. The count comes from a global
  // attribute and the names from a dimension; without this match the loops over the devices could
  // index past the end of fieldNames.
  if (zltmethods::AssertionFALSE(a.NumOfDestratDevices == static_cast<int>(a.fieldNames.size()),
                                 "destratData%att%NumOfDestratDevices == SIZE(destratData%att%fieldNames)",
                                 "extractTovralDestrat:  num of destrat devices not equal to num of device names")) {
    Line("The number of destratifier devices must be identical to the number of");
    Detail("destratifier device names. Ensure that each data column has a header label.");
    return false;
  }
  a.dataCOLS = a.NumOfDestratDevices;
  const auto cols = static_cast<std::size_t>(a.dataCOLS);
  // One block holds all series, device after device, with the days of a device side by side. Day d
  // of device i, both from 0, is at i * days + d; with 10 days, device 2 starts at element 20.
  // writeTRncDestratFields relies on the same layout.
  if (!periodcopy::Allocate(m.DESTRATdata, cols * days)) {
    Detail("extractTovralDestrat: Not enough memory to allocate destratData%att%dataCOLS matrix (for vol flow rates)");
    return false;
  }
  if (!periodcopy::Allocate(a.minDESTRATdata, cols)) {
    Detail("extractTovralDestrat: Not enough memory to allocate destratData%att%minDESTRATdata (for the minimum air");
    Detail("flow value for each diffuser).");
    return false;
  }
  if (!periodcopy::Allocate(a.maxDESTRATdata, cols)) {
    Detail("extractTovralDestrat: Not enough memory to allocate destratData%att%maxDESTRATdata (for the maximum air");
    Detail("flow value of each diffuser).");
    return false;
  }
  // Every device variable carries the long_name and unit of the first one.
  zltmethods::getVarGraphicInfo(refNcid, DestratVariableName(a.fieldNames[0]), a.graphicLabel, a.graphicUnit);
  for (std::size_t i = 0; i < cols; ++i) {
    std::string name = DestratVariableName(a.fieldNames[i]);
    std::string padded = ftext::Pad(name, 64);
    int varId = -1;
    zltmethods::getVarID(refNcid, name, varId);
    varId = hlnetcdfops::ToLibraryId(varId);
    // A view of this device's part of the block, so the read goes straight into place without a
    // copy.
    std::span<float> values(m.DESTRATdata.data() + i * days, days);
    std::string line = "extractTovralDestrat:  i = " + ffmt::I0(static_cast<long long>(i + 1)) +
                       "\n    Unable to get destrat variable data values for\n    netCDF variable " + padded;
    // Uses the row found for the dates, so value d of each device belongs to date d.
    if (!periodcopy::GetRowsFloat(refNcid, varId, name, firstRow, values, Report{"NF_GET_VARA_REAL", padded, line})) {
      return false;
    }
    // The extremes cover the extracted period, not the whole reference series; they become the
    // min_value and max_value of the device's variable.
    periodcopy::Extremes<float>(values, a.minDESTRATdata[i], a.maxDESTRATdata[i]);
  }
  periodcopy::Extremes<double>(m.DESTRATJuldate, a.minJulDate, a.maxJulDate);
  // Published only now that every read has succeeded. The local record is moved from here on, so
  // neither it nor the reference a may be used after this line.
  gDestrat = std::move(m);
  gExtracted = true;
  return true;
}

// Writes names, dates and series in turn and returns false at the first failure, leaving what was
// already written in the file. The variables must exist with the sizes that initTRncDestratFields
// gave them.
bool writeTRncDestratFields(int simNcid) {
  Line("writeTRncDestratFields: ------------------");
  // A call before extraction is treated as a programming error and stops the program, whereas
  // initTRncDestratFields only returns false in that case.
  if (!gExtracted) {
    Line("writeTRncDestratFields:");
    Detail("The destratifier data has not yet been read from the RefFile.");
    Detail("This must be done before calling this procedure.");
    Detail("A programming error has probably been made.");
    zlt::Stop("writeTRncDestratFields:  destratifier data not read prior to access of this data");
  }
  int namesId = -1;
  if (!StatusOK(nc_inq_varid(simNcid, "destratDeviceName", &namesId),
                Report{"NF_INQ_VARID", "destratDeviceName",
                       "writeTRncDestratFields: Unable to get the Destratifier netCDF device names variable ID."}) ||
      !StatusOK(periodcopy::PutTextRows(simNcid, namesId, gDestrat.att.fieldNames, 64),
                Report{"NF_PUT_VAR_TEXT", "destratDeviceName",
                       "writeTRncDestratFields:  Unable to write the destratifier device names to the netCDF file."})) {
    return false;
  }
  DestratVarIds ids;
  // The ids are asked from the simulation file itself, because ids belong to one file and those of
  // the reference file do not apply.
  if (!getTovralDestratVarID(simNcid, ids)) {
    Line("writeTRncDestratFields:  Unable to inquire all of the Destrat variable IDs.");
    return false;
  }
  if (!StatusOK(periodcopy::PutRowsDouble(simNcid, ids.date, gDestrat.DESTRATJuldate),
                Report{"NF_PUT_VAR_DOUBLE", "destrat_DATE",
                       "writeTRncDestratFields:  Unable to write the destratifier date to the netCDF file."})) {
    return false;
  }
  const auto days = static_cast<std::size_t>(gDestrat.att.dataROWS);
  // Cuts the block into the same slices as the extraction. Column i and ids.Data[i] belong
  // together because both follow the order of fieldNames.
  for (std::size_t i = 0; i < static_cast<std::size_t>(gDestrat.att.dataCOLS); ++i) {
    std::span<const float> values(gDestrat.DESTRATdata.data() + i * days, days);
    if (!StatusOK(periodcopy::PutRowsFloat(simNcid, ids.Data[i], values),
                  Report{"NF_PUT_VAR_REAL", "destratData%DESTRATdata",
                         "writeTRncDestratFields:  Unable to write the destratifier data to the netCDF file."})) {
      return false;
    }
  }
  return true;
}

}  // namespace tovralDestratProc

namespace tovralCreateNetCDF {

namespace {

using periodcopy::Report;
using periodcopy::StatusOK;
using tovralDestratProc::DestratAtts;

// A separate copy of the attribute part, refilled by each call of initTRncDestratFields; changes
// made to the shared record afterwards do not show in it.
DestratAtts gDestratAtts;

// The leading line break puts this ending on a continuation line of the report it is appended to.
constexpr std::string_view kAsGlobal = "\n    as a GLOBAL attribute in the netCDF file.";
constexpr std::string_view kDataAsGlobal = "\n    data as a GLOBAL attribute in the netCDF file.";

}  // namespace

// Defines the whole group from the extracted attributes and writes no data. The file must be in
// define mode, which netCDF requires for new dimensions and variables.
bool initTRncDestratFields(int simNcid) {
  if (!tovralDestratProc::getTovralDestratAtts(gDestratAtts)) return false;
  const DestratAtts& a = gDestratAtts;
  const std::string asGlobal(kAsGlobal);
  const std::string dataAsGlobal(kDataAsGlobal);

  int dimWord = -1;
  int dimRows = -1;
  int dimDevices = -1;
  // The definitions are chained so that the first failure writes its own report and the remaining
  // calls are skipped.
  if (!StatusOK(nc_def_dim(simNcid, "destratWordSize", 64, &dimWord),
                Report{"NF_DEF_DIM", "destratWordSize",
                       "initTRncDestratFields:  Unable to define the destratifier dimension destratWordSize in the "
                       "netCDF file."}) ||
      !StatusOK(nc_def_dim(simNcid, "destratRows", static_cast<std::size_t>(a.dataROWS), &dimRows),
                Report{"NF_DEF_DIM", "destratRows",
                       "initTRncDestratFields:  Unable to define the destratifier dimension destratRows in the netCDF "
                       "file."}) ||
      !StatusOK(
          nc_def_dim(simNcid, "destratNumOfDevices", static_cast<std::size_t>(a.NumOfDestratDevices), &dimDevices),
          Report{"NF_DEF_DIM", "destratNumOfDevDimID",
                 "initTRncDestratFields:  Unable to define the destrat devices dimension destratNumOfDevices in "
                 "the file."})) {
    return false;
  }
  // These attributes carry the names the extraction reads from the reference file, so the group
  // keeps the same form in both files.
  if (!StatusOK(periodcopy::PutTextAtt(simNcid, NC_GLOBAL, "TovralDestratFilename", a.fileName),
                Report{"NF_PUT_ATT_TEXT", "Global attribute:TovralDestratFilename",
                       "initTRncDestratFields:  Unable to define the GLOBAL attribute TovralDestratFilename in the "
                       "file."}) ||
      !StatusOK(periodcopy::PutTextAtt(simNcid, NC_GLOBAL, "destratComment", a.comment),
                Report{"NF_PUT_ATT_TEXT", "Global attribute:Comment",
                       "initTRncDestratFields:  Unable to store the comment line of the destratifier text file" +
                           asGlobal}) ||
      !StatusOK(periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "destratNumOfDevices",
                                      std::span<const int>(&a.NumOfDestratDevices, 1)),
                Report{"NF_PUT_ATT_INT", "destratNumOfDevices", ""}) ||
      !StatusOK(periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "destratNumOfDiffusers",
                                      std::span<const int>(&a.NumOfDiffusers, 1)),
                Report{"NF_PUT_ATT_INT", "Global attribute:NumOfDiffusers",
                       "initTRncDestratFields:  Unable to store the number of diffusers" + asGlobal})) {
    return false;
  }
  // The three settings are stored only for a positive count, while the count itself is written
  // even when it is 0. A reader can thus tell from the count whether to expect the arrays, as
  // ReadDeviceKind does.
  if (a.NumOfDiffusers > 0 &&
      (!StatusOK(periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "destratDiffuserColNums", a.DiffuserColNums),
                 Report{"NF_PUT_ATT_INT", "Global attribute:DiffuserColNums",
                        "initTRncDestratFields:  Unable to store the column numbers of the diffuser" + dataAsGlobal}) ||
       !StatusOK(periodcopy::PutFloatAtt(simNcid, NC_GLOBAL, "destratHeightsOfDiffusers", a.HeightsOfDiffusers),
                 Report{"NF_PUT_ATT_REAL", "Global attribute:HeightsOfDiffusers",
                        "initTRncDestratFields:  Unable to store the heights of the diffusers" + asGlobal}) ||
       !StatusOK(periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "destratNumOfDiffuserPorts", a.NumOfDiffuserPorts),
                 Report{"NF_PUT_ATT_INT", "Global attribute:NumOfDiffuserPorts",
                        "initTRncDestratFields:  Unable to store the number of diffuser ports" + asGlobal}))) {
    return false;
  }
  if (!StatusOK(periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "destratNumOfImpellers",
                                      std::span<const int>(&a.NumOfImpellers, 1)),
                Report{"NF_PUT_ATT_INT", "Global attribute:NumOfImpellers",
                       "initTRncDestratFields:  Unable to store the number of impellers" + asGlobal})) {
    return false;
  }
  // The same rule as for the diffusers, except that the third setting, the diameters, is real and
  // not integer.
  if (a.NumOfImpellers > 0 &&
      (!StatusOK(periodcopy::PutIntAtt(simNcid, NC_GLOBAL, "destratImpellerColNums", a.ImpellerColNums),
                 Report{"NF_PUT_ATT_INT", "Global attribute:ImpellerColNums",
                        "initTRncDestratFields:  Unable to store the column numbers of the impeller" + dataAsGlobal}) ||
       !StatusOK(periodcopy::PutFloatAtt(simNcid, NC_GLOBAL, "destratLengthsOfImpellers", a.LengthsOfImpellers),
                 Report{"NF_PUT_ATT_REAL", "Global attribute:LengthsOfImpellers",
                        "initTRncDestratFields:  Unable to store the lengths of the impellers" + asGlobal}) ||
       !StatusOK(periodcopy::PutFloatAtt(simNcid, NC_GLOBAL, "destratDiametersOfImpellers", a.DiametersOfImpellers),
                 Report{"NF_PUT_ATT_REAL", "Global attribute:DiametersOfImpellers",
                        "initTRncDestratFields:  Unable to store the diameters of the impellers" + asGlobal}))) {
    return false;
  }

  int dateId = -1;
  // The dates and each device series share the row dimension, so entry d means the same day in all
  // of them.
  if (!StatusOK(nc_def_var(simNcid, "destrat_DATE", NC_DOUBLE, 1, &dimRows, &dateId),
                Report{"NF_DEF_VAR", "destrat_DATE",
                       "initTRncDestratFields:  Unable to define the destratifier julian date vector in the netCDF "
                       "file."})) {
    return false;
  }
  auto dateAttLine = [](std::string_view att) {
    return "initTRncDestratFields:  Unable to define the destrat_DATE attribute '" + std::string(att) +
           "' in the netCDF file.";
  };
  if (!StatusOK(periodcopy::PutTextAtt(simNcid, dateId, "long_name", "Julian Date"),
                Report{"NF_PUT_ATT_TEXT", "destrat_DATE:long_name", dateAttLine("long_name")}) ||
      !StatusOK(periodcopy::PutTextAtt(simNcid, dateId, "unit", "dimensionless"),
                Report{"NF_PUT_ATT_TEXT", "destrat_DATE:unit", dateAttLine("unit")}) ||
      !StatusOK(periodcopy::PutDoubleAtt(simNcid, dateId, "min_value", std::span<const double>(&a.minJulDate, 1)),
                Report{"NF_PUT_ATT_DOUBLE", "destrat_DATE:min_value", dateAttLine("min_value")}) ||
      !StatusOK(periodcopy::PutDoubleAtt(simNcid, dateId, "max_value", std::span<const double>(&a.maxJulDate, 1)),
                Report{"NF_PUT_ATT_DOUBLE", "destrat_DATE:max_value", dateAttLine("max_value")})) {
    return false;
  }
  // The last dimension varies fastest in the C interface, so with the word size second the 64
  // characters of one name lie side by side.
  int nameDims[2] = {dimDevices, dimWord};
  int varId = -1;
  if (!StatusOK(nc_def_var(simNcid, "destratDeviceName", NC_CHAR, 2, nameDims, &varId),
                Report{"NF_DEF_VAR", "destratDeviceName",
                       "initTRncDestratFields:  Unable to define the destratifier diffuser names vector in the netCDF "
                       "file."})) {
    return false;
  }
  // Creates one variable per device in the order of fieldNames. varId is reused from the names
  // variable and holds the current device's id for the attributes that follow.
  for (std::size_t i = 0; i < static_cast<std::size_t>(a.dataCOLS); ++i) {
    std::string name = tovralDestratProc::DestratVariableName(a.fieldNames[i]);
    // Padded for the report text only; the variable is defined under the trimmed name.
    std::string device = ftext::Pad(a.fieldNames[i], 64);
    if (!StatusOK(nc_def_var(simNcid, name.c_str(), NC_FLOAT, 1, &dimRows, &varId),
                  Report{"NF_DEF_VAR", ftext::Pad(name, 64),
                         "initTRncDestratFields:  Unable to define the devices (time-dependent) data vector in the "
                         "netCDF file."})) {
      return false;
    }
    auto attLine = [&device](std::string_view att, std::string_view where) {
      return "initTRncDestratFields:  Unable to define the " + device + "variable attribute '" + std::string(att) +
             "' in the " + std::string(where) + ".";
    };
    // The label and unit are the same for each device, having been taken from the first one, while
    // the minimum and maximum are the device's own.
    if (!StatusOK(periodcopy::PutTextAtt(simNcid, varId, "long_name", a.graphicLabel),
                  Report{"NF_PUT_ATT_TEXT", "long_name", attLine("long_name", "netCDF file")}) ||
        !StatusOK(periodcopy::PutTextAtt(simNcid, varId, "unit", a.graphicUnit),
                  Report{"NF_PUT_ATT_TEXT", "unit", attLine("unit", "file")}) ||
        !StatusOK(periodcopy::PutFloatAtt(simNcid, varId, "min_value", std::span<const float>(&a.minDESTRATdata[i], 1)),
                  Report{"NF_PUT_ATT_REAL", "min_value", attLine("min_value", "file")}) ||
        !StatusOK(periodcopy::PutFloatAtt(simNcid, varId, "max_value", std::span<const float>(&a.maxDESTRATdata[i], 1)),
                  Report{"NF_PUT_ATT_REAL", "max_value", attLine("max_value", "file")})) {
      return false;
    }
  }
  return true;
}

}  // namespace tovralCreateNetCDF
