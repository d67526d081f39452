// Forcing series: read whole at the first request, then served one record
// per call in the order of the rows of the file.
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/zltmethods.hpp"
#include "hydro/simfile/simfile_internal.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace trsimio {

namespace {

using detail::kDetail;
using Entity = std::optional<std::string_view>;

// Labels of one enquiry and its read.
struct Labels {
  // What the status check is given for the enquiry (first) and for the read that follows it
  // (second). All four members are views, so strings built for them must live until the helper
  // taking the Labels has returned.
  std::string_view first;
  // May be left empty when the label alone names the item, as the withdrawal loader does.
  Entity firstEntity;
  std::string_view second;
  Entity secondEntity;
};

// Looks the dimension up by name, then asks for its length. `length` is set only when both steps
// succeed, so callers can chain several calls with || and stop at the first failure.
bool DimLength(int ncid, const char* name, const Labels& labels, int& length) {
  int dimId = -1;
  int status = nc_inq_dimid(ncid, name, &dimId);
  zltmethods::CheckNetCDFStatus(status, labels.first, labels.firstEntity);
  if (status != NC_NOERR) return false;
  std::size_t len = 0;
  status = nc_inq_dimlen(ncid, dimId, &len);
  zltmethods::CheckNetCDFStatus(status, labels.second, labels.secondEntity);
  if (status != NC_NOERR) return false;
  length = static_cast<int>(len);
  return true;
}

// `held` is the count found in the file and `expected` the one the dimensions or device count call
// for; `what` is the noun printed between them.
void ReportSize(std::string_view caller, std::string_view varName, std::size_t held, std::size_t expected,
                std::string_view what) {
  zlt::Out() << ' ' << caller << ":  variable " << ftext::TrimRight(varName) << " holds "
             << ffmt::I0(static_cast<long long>(held)) << ' ' << what << " where "
             << ffmt::I0(static_cast<long long>(expected)) << " are expected.\n";
}

// A whole numeric variable that must hold `expected` values.
template <class T>
bool ReadVar(int ncid, const std::string& name, const Labels& labels, std::size_t expected, std::string_view caller,
             std::vector<T>& values) {
  int varId = -1;
  int status = nc_inq_varid(ncid, name.c_str(), &varId);
  zltmethods::CheckNetCDFStatus(status, labels.first, labels.firstEntity);
  if (status != NC_NOERR) return false;
  // `values` is taken as GetWholeVar leaves it, and its size is compared below. The loaders pass
  // the same vector for one column after another.
  status = detail::GetWholeVar(ncid, varId, values);
  zltmethods::CheckNetCDFStatus(status, labels.second, labels.secondEntity);
  if (status != NC_NOERR) return false;
  // The loaders rely on this equality: PutColumn runs over the size of the column, so a longer one
  // would write past the table, and the serving functions index `dates` by any row below `rows`.
  if (values.size() != expected) {
    ReportSize(caller, name, values.size(), expected, "values");
    return false;
  }
  return true;
}

// The rows of a char variable, which must number `expected`.
bool ReadNames(int ncid, const char* name, const Labels& labels, std::size_t expected, std::string_view caller,
               std::vector<std::string>& names) {
  int varId = -1;
  int status = nc_inq_varid(ncid, name, &varId);
  zltmethods::CheckNetCDFStatus(status, labels.first, labels.firstEntity);
  if (status != NC_NOERR) return false;
  status = detail::GetTextRows(ncid, varId, names);
  zltmethods::CheckNetCDFStatus(status, labels.second, labels.secondEntity);
  if (status != NC_NOERR) return false;
  // The loaders index the names by column number up to `expected`, so a shorter list must not get
  // through.
  if (names.size() != expected) {
    ReportSize(caller, name, names.size(), expected, "names");
    return false;
  }
  return true;
}

// prefix + the name without surrounding blanks, held in 64 characters like
// the names the writers of the file give their variables.
std::string DataVarName(std::string_view prefix, std::string_view name) {
  std::string full(prefix);
  full += ftext::AdjustLTrim(name);
  // The cut comes before the right trim, so a blank that ends up last because of the cut is
  // removed too. The prefix counts towards the limit: "withdrawal_" takes 11 of the characters.
  if (full.size() > kNameLen) full.resize(kNameLen);
  return std::string(ftext::TrimRight(full));
}

// Puts column `column` of a series from a variable read whole.
void PutColumn(std::vector<float>& values, int columns, int column, const std::vector<float>& columnValues) {
  // Values lie row after row, so one column is spread at a stride of `columns`: with 6 columns,
  // row 2 of column 3 goes to index 2 * 6 + 3 = 15. The caller must have sized `values` to rows *
  // columns beforehand.
  for (std::size_t row = 0; row < columnValues.size(); ++row) {
    values[row * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)] = columnValues[row];
  }
}

// `nextRow` is 0-based and equals the number of rows already served. With 3 rows, requests at 0, 1
// and 2 pass and the one at 3 is refused; a series without rows refuses its first request.
bool RowLeft(int nextRow, int rows, std::string_view caller, std::string_view series) {
  if (nextRow < rows) return true;
  zlt::Out() << " ***  " << caller << ":  no " << series << " record left: all " << ffmt::I0(rows)
             << " rows of the series have been served.\n";
  return false;
}

// Asking for fewer values than the file holds is allowed, and the caller then gets the leading
// ones. `available` must not be negative, since the cast would turn it into a huge limit.
bool FitsRow(std::size_t requested, int available, std::string_view caller, std::string_view what) {
  if (requested <= static_cast<std::size_t>(available)) return true;
  zlt::Out() << ' ' << caller << ":  " << ffmt::I0(static_cast<long long>(requested)) << ' ' << what
             << " requested, the file holds " << ffmt::I0(available) << ".\n";
  return false;
}

// ---- loaders ------------------------------------------------------------

struct MetVar {
  // Name under which the variable is looked up in the file. The two entities below serve only as
  // labels for the status checks, so their spelling may differ from it.
  const char* name;
  std::string_view idEntity;
  std::string_view readEntity;
};

// The position in this table is the column in the series and the index in the values
// CurrentMetData_OK hands out, so reordering the entries changes what its callers receive. The
// table must also fill the whole array: an entry left out would compile and leave a null name.
constexpr std::array<MetVar, kNumMetParams> kMetVars{{
    {"met_SW", "varID: met_SW", "variable: metSW"},
    {"met_LW_related", "varID: met_LW_related", "variable: metLW_related"},
    {"met_Tair", "varID: met_Tair", "variable: met_Tair"},
    {"met_Pvapour", "varID: met_Pvapour", "variable: metPvapour"},
    {"met_Uwind", "varID: met_Uwind", "variable: metUwind"},
    {"met_RAIN", "varID: met_RAIN", "variable: metRAIN"},
}};

// Builds the series in a local object and moves it into `sim` only after the last read has
// succeeded. A failure on the way leaves `sim.met` unloaded, and the next request starts the load
// again.
bool LoadMet(SimFile& sim) {
  constexpr std::string_view kCaller = "CurrentMetData_OK";
  Series series;
  if (!DimLength(sim.ncid, "metRows", {"NF_INQ_DIMID", "dimID: metRows", "NF_INQ_DIMLEN", "dimension: metRows"},
                 series.rows)) {
    return false;
  }
  const auto rows = static_cast<std::size_t>(series.rows);
  series.columns = kNumMetParams;
  // The table gets its full size here because PutColumn assigns by index and never grows it.
  series.values.assign(rows * kNumMetParams, 0.0F);
  // The dates are kept as the numbers the file holds; they are converted row by row when a record
  // is served.
  if (!ReadVar(sim.ncid, "met_DATE", {"NF_INQ_VARID", "varID: met_DATE", "NF_GET_VAR_DOUBLE", "variable: metDate"},
               rows, kCaller, series.dates)) {
    return false;
  }
  std::vector<float> column;
  for (int k = 0; k < kNumMetParams; ++k) {
    const MetVar& var = kMetVars[static_cast<std::size_t>(k)];
    if (!ReadVar(sim.ncid, var.name, {"NF_INQ_VARID", var.idEntity, "NF_GET_VAR_REAL", var.readEntity}, rows, kCaller,
                 column)) {
      return false;
    }
    PutColumn(series.values, kNumMetParams, k, column);
  }
  // Set before the move so that the flag arrives in `sim` together with the data.
  series.loaded = true;
  sim.met = std::move(series);
  return true;
}

// Loads the withdrawal series.
bool InstantiateWithdrawals(SimFile& sim) {
  // Passed to the read helpers so that their size messages name the public function whose call
  // started the load.
  constexpr std::string_view kCaller = "CurrentOutletWithdrawalData_OK";
  auto& out = zlt::Out();
  Series series;
  int wordSize = 0;
  if (!DimLength(sim.ncid, "withdrawalNumOutlet", {"NF_INQ_DIMID", "withdrawalNumOutlet", "NF_INQ_DIMLEN", {}},
                 series.columns) ||
      !DimLength(sim.ncid, "withdrawalRows", {"NF_INQ_DIMID", "withdrawalRows", "NF_INQ_DIMLEN", {}}, series.rows) ||
      !DimLength(sim.ncid, "withdrawalWordSize", {"NF_INQ_DIMID", "withdrawalWordSize", "NF_INQ_DIMLEN", {}},
                 wordSize)) {
    return false;
  }
  const auto rows = static_cast<std::size_t>(series.rows);
  std::vector<std::string> outlets;
  // One name per column is required, because each name below leads to the variable holding that
  // column.
  if (!ReadNames(sim.ncid, "withdrawalOutletName", {"NF_INQ_VARID", "withdrawalOutletName", "NF_GET_VAR_TEXT", {}},
                 static_cast<std::size_t>(series.columns), kCaller, outlets) ||
      !ReadVar(sim.ncid, "withdrawal_DATE",
               {"NF_INQ_VARID", "withdrawal_DATE", "NF_GET_VAR_DOUBLE", "variable: withdrawalDate_V"}, rows, kCaller,
               series.dates)) {
    return false;
  }
  series.values.assign(rows * static_cast<std::size_t>(series.columns), 0.0F);
  std::vector<float> column;
  for (int k = 0; k < series.columns; ++k) {
    // An outlet named "Main" is read from the variable "withdrawal_Main"; the order of the outlet
    // names fixes the order of the columns served.
    const std::string name = DataVarName("withdrawal_", outlets[static_cast<std::size_t>(k)]);
    out << kDetail << name << '\n';
    // The variable name goes into the call label here and the entity stays empty. The string is a
    // local of its own because Labels only keeps a view of it.
    const std::string idLabel = "NF_INQ_VARID " + ftext::Pad(name, kNameLen);
    if (!ReadVar(sim.ncid, name, {idLabel, {}, "NF_GET_VAR_REAL", "variable: outletData_V"}, rows, kCaller, column)) {
      return false;
    }
    PutColumn(series.values, series.columns, k, column);
  }
  series.loaded = true;
  // As for the met series, nothing reaches `sim` until every column has been read.
  sim.withdrawals = std::move(series);
  return true;
}

// Loads the destratification series.
bool InstantiateDestrat(SimFile& sim) {
  constexpr std::string_view kCaller = "CurrentDestratVolFlowRates_OK";
  Series series;
  // The column count comes from the device count of the file rather than from a dimension.
  // ReadNames then checks that as many device names exist.
  if (!NumOfDestratDevices_OK(sim, 1, series.columns)) {
    zlt::Out() << " InstantiateInputDataStructures:  Error during attempt to read 'destratNumOfDevices' from "
                  "netCDF file.\n";
    return false;
  }
  int wordSize = 0;
  if (!DimLength(sim.ncid, "destratRows", {"NF_INQ_DIMID", "destratRows", "NF_INQ_DIMLEN", "destratRows"},
                 series.rows) ||
      !DimLength(sim.ncid, "destratWordSize", {"NF_INQ_DIMID", "destratWordSize", "NF_INQ_DIMLEN", "destratWordSize"},
                 wordSize)) {
    return false;
  }
  const auto rows = static_cast<std::size_t>(series.rows);
  std::vector<std::string> devices;
  if (!ReadNames(sim.ncid, "destratDeviceName",
                 {"NF_INQ_VARID", "destratDeviceName", "NF_GET_VAR_TEXT", "destratDeviceName"},
                 static_cast<std::size_t>(series.columns), kCaller, devices) ||
      !ReadVar(sim.ncid, "destrat_DATE", {"NF_INQ_VARID", "destrat_DATE", "NF_GET_VAR_DOUBLE", "destrat_DATE"}, rows,
               kCaller, series.dates)) {
    return false;
  }
  series.values.assign(rows * static_cast<std::size_t>(series.columns), 0.0F);
  std::vector<float> column;
  for (int k = 0; k < series.columns; ++k) {
    const std::string name = DataVarName("destrat_", devices[static_cast<std::size_t>(k)]);
    // Serves as entity for both the enquiry and the read, and must outlive the ReadVar call that
    // holds views of it.
    const std::string entity = ftext::Pad(name, kNameLen);
    if (!ReadVar(sim.ncid, name, {"NF_INQ_VARID ", entity, "NF_GET_VAR_REAL", entity}, rows, kCaller, column)) {
      return false;
    }
    PutColumn(series.values, series.columns, k, column);
  }
  series.loaded = true;
  sim.destrat = std::move(series);
  return true;
}

// Serves the next row of a withdrawal or destratification series.
bool ServeRow(Series& series, int& date, std::span<float> values, std::string_view caller, std::string_view what,
              std::string_view dateLine) {
  // Both checks come before the first assignment, so a refused request leaves `date`, `values` and
  // the position in the series as they were.
  if (!FitsRow(values.size(), series.columns, caller, what)) return false;
  if (!RowLeft(series.nextRow, series.rows, caller, "daily")) return false;
  const auto row = static_cast<std::size_t>(series.nextRow);
  date = detail::SeriesDate(series.dates[row], dateLine);
  // Start of the row in the flat table: with 4 columns, row 2 starts at index 8, and a request for
  // 2 values copies indices 8 and 9.
  const auto first =
      series.values.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(series.columns));
  std::copy(first, first + static_cast<std::ptrdiff_t>(values.size()), values.begin());
  // The step to the next row comes last, once date and values have been handed over. It is the
  // only state that changes between calls, so each row is served once.
  ++series.nextRow;
  return true;
}

}  // namespace

// ---- header items ----------------------------------------------------------

bool NUMOFMETDATAPARAMS_OK(SimFile& /*sim*/, int& count) {
  // The count is a constant of the program; the file is not consulted.
  count = kNumMetParams;
  return true;
}

// The number of indicators is the length of the attribute. WQINFLOWINDICATORS_OK reads the same
// attribute, so this count is the size to give its span.
bool NUMOFWQINFLOWINDICATORS_OK(SimFile& sim, int& count) {
  std::size_t length = 0;
  const int status = nc_inq_attlen(sim.ncid, NC_GLOBAL, "WQ_enumerated", &length);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_ATTLEN", "global: WQ_enumerated");
  if (status != NC_NOERR) return false;
  count = static_cast<int>(length);
  return true;
}

bool WQINFLOWINDICATORS_OK(SimFile& sim, std::span<int> indicators) {
  return detail::ReadGlobalArray_OK(sim.ncid, "WQ_enumerated", indicators, "NF_GET_ATT_INT", "global: WQ_enumerated",
                                    "WQINFLOWINDICATORS_OK");
}

namespace {

// Device positions of one kind of device, each within the devices of the file.
bool ReadColNums(SimFile& sim, const char* name, std::span<int> colNums, std::string_view caller,
                 std::string_view kind) {
  // The positions are read into the caller's span before they are checked, so after a refusal the
  // span may already hold values that must not be used.
  if (!detail::ReadGlobalArray_OK(sim.ncid, name, colNums, "NF_GET_ATT_INT", "global: " + std::string(name), caller)) {
    return false;
  }
  int devices = 0;
  const int status = detail::GetGlobalScalar(sim.ncid, "destratNumOfDevices", devices);
  if (!detail::ReportAttStatus(status, "destratNumOfDevices", "NF_GET_ATT_INT", "global: destratNumOfDevices")) {
    return false;
  }
  // Positions are 1-based: with 3 devices, 1 to 3 pass while 0 and 4 are refused. The message also
  // counts the entries from 1, hence k + 1. An empty span passes without a comparison.
  for (std::size_t k = 0; k < colNums.size(); ++k) {
    if (colNums[k] < 1 || colNums[k] > devices) {
      zlt::Out() << ' ' << caller << ":  column number " << ffmt::I0(colNums[k]) << " of " << kind << ' '
                 << ffmt::I0(static_cast<long long>(k + 1)) << " is outside 1 to " << ffmt::I0(devices)
                 << ", the destratification devices of the file.\n";
      return false;
    }
  }
  return true;
}

}  // namespace

// The basin number is ignored: every basin gets the same file-wide attribute. The same holds for
// the impellers below.
bool DIFFUSERCOLNUMS_OK(SimFile& sim, int /*basinNum*/, std::span<int> colNums) {
  return ReadColNums(sim, "destratDiffuserColNums", colNums, "DIFFUSERCOLNUMS_OK", "diffuser");
}

bool IMPELLERCOLNUMS_OK(SimFile& sim, int /*basinNum*/, std::span<int> colNums) {
  return ReadColNums(sim, "destratImpellerColNums", colNums, "IMPELLERCOLNUMS_OK", "impeller");
}

// ---- series -----------------------------------------------------------------

bool CurrentMetData_OK(SimFile& sim, int& date, std::span<float, kNumMetParams> values) {
  // The first call loads the whole series; later calls only move `met.nextRow` on. A failed load
  // is tried again at the next call.
  if (!sim.met.loaded && !LoadMet(sim)) return false;
  Series& met = sim.met;
  if (!RowLeft(met.nextRow, met.rows, "CurrentMetData_OK", "met")) return false;
  const auto row = static_cast<std::size_t>(met.nextRow);
  date = detail::SeriesDate(met.dates[row],
                            "***  CurrentMetData_OK:  error getting ordinal date from JD number of met data.");
  // Values come out in the order of kMetVars, the same layout PutColumn filled: row *
  // kNumMetParams + k.
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = met.values[row * kNumMetParams + k];
  ++met.nextRow;
  return true;
}

// Loads the inflow series once. CurrentInflowData_OK calls it for every record, so the early
// return keeps that cheap, and a repeated call does not set the position in the series back.
bool UpdateStreamData_OK(SimFile& sim) {
  if (sim.inflows.loaded) return true;
  constexpr std::string_view kCaller = "UpdateStreamData_OK";
  auto& out = zlt::Out();
  InflowSeries series;
  if (!DimLength(sim.ncid, "streamRows", {"NF_INQ_DIMID", "streamRows", "NF_INQ_DIMLEN", "dimension: streamRows"},
                 series.rows) ||
      !DimLength(sim.ncid, "streamNumStream",
                 {"NF_INQ_DIMID", "streamNumStream", "NF_INQ_DIMLEN", "dimension: numStreams"}, series.streams) ||
      !DimLength(sim.ncid, "streamNumParameter",
                 {"NF_INQ_DIMID", "streamNumParameter", "NF_INQ_DIMLEN", "dimension: numStreamParameters"},
                 series.params)) {
    return false;
  }
  // With no streams, the counter in CurrentInflowData_OK would step from 0 to 1, never equal the
  // stream count, and so never reach the next row.
  if (series.streams < 1) {
    out << ' ' << kCaller << ":  streamNumStream = " << ffmt::I0(series.streams) << ": no stream to serve.\n";
    return false;
  }
  // CurrentInflowData_OK reads the first three parameters of a stream unconditionally and offers
  // params - 3 as the water-quality count, which must not be negative.
  if (series.params < 3) {
    out << ' ' << kCaller << ":  streamNumParameter = " << ffmt::I0(series.params)
        << ": volume, temperature and salinity are expected for every stream.\n";
    return false;
  }
  const auto rows = static_cast<std::size_t>(series.rows);
  // The order of these labels matters: the first three parameters are later served as volume,
  // temperature and salinity by position, without a look at their names.
  std::vector<std::string> labels;
  if (!ReadNames(sim.ncid, "streamParameter",
                 {"NF_INQ_VARID", "streamParameter", "NF_GET_VAR_TEXT", "variable: streamParameter"},
                 static_cast<std::size_t>(series.params), kCaller, labels) ||
      !ReadVar(sim.ncid, "stream_DATE", {"NF_INQ_VARID", "stream_DATE", "NF_GET_VAR_DOUBLE", "variable: stream_DATE"},
               rows, kCaller, series.dates)) {
    return false;
  }
  // Each row holds all parameters of stream 1, then all of stream 2, and so on: 2 streams with 5
  // parameters make 10 columns.
  const int perRow = series.streams * series.params;
  series.values.assign(rows * static_cast<std::size_t>(perRow), 0.0F);
  std::vector<float> column;
  for (int s = 0; s < series.streams; ++s) {
    // Two places for the stream number as the files are written; a longer
    // number keeps all its digits.
    const std::string numberStr = s + 1 < 100 ? ffmt::I(s + 1, 2) : ffmt::I0(s + 1);
    for (int p = 0; p < series.params; ++p) {
      // The two-place number carries a leading blank below 10, which is removed for the name:
      // stream 3 with a label "X" gives "stream_3_X", not "stream_ 3_X".
      const std::string name = DataVarName("stream_" + std::string(ftext::AdjustLTrim(numberStr)) + "_",
                                           ftext::AdjustLTrim(labels[static_cast<std::size_t>(p)]));
      out << " numberStr :  " << ftext::Pad(numberStr, kNameLen) << '\n';
      out << " variableName: " << ftext::Pad(name, kNameLen) << '\n';
      // The joined label strings are temporaries; they last until the whole condition has been
      // evaluated, which covers the call that holds views of them.
      if (!ReadVar(sim.ncid, name, {"NF_INQ_VARID ", "varID: " + name, "NF_GET_VAR_REAL", "variable: " + name}, rows,
                   kCaller, column)) {
        return false;
      }
      // With 5 parameters, parameter index 2 of the second stream (s = 1) lands in column 1 * 5 +
      // 2 = 7.
      PutColumn(series.values, perRow, s * series.params + p, column);
    }
  }
  series.loaded = true;
  sim.inflows = std::move(series);
  return true;
}

// Serves one stream per call, with the stream moving fastest: for 2 streams the calls give row 0
// stream 1, row 0 stream 2, row 1 stream 1. All streams of a row share its date, so a caller needs
// as many calls as there are streams to complete one row.
bool CurrentInflowData_OK(SimFile& sim, int& date, int& streamNum, float& volume, float& temperature, float& salinity,
                          std::span<float> wqValues) {
  constexpr std::string_view kCaller = "CurrentInflowData_OK";
  if (!UpdateStreamData_OK(sim)) {
    zlt::Out() << kDetail << "CurrentInflowData_OK:  Error on invocation of function 'UpdateStreamData_OK'.\n";
    return false;
  }
  InflowSeries& in = sim.inflows;
  // Three of the parameters have their own arguments, so only the rest can be asked for here.
  // Fewer may be requested, and an empty span skips them altogether.
  if (!FitsRow(wqValues.size(), in.params - 3, kCaller, "water-quality inflow values")) return false;
  if (!RowLeft(in.nextRow, in.rows, kCaller, "inflow")) return false;
  const auto row = static_cast<std::size_t>(in.nextRow);
  date = detail::SeriesDate(in.dates[row], "***  CurrentInflowData_OK:  error getting ordinal date from JD number.");
  // Callers see stream numbers from 1, while the counter runs from 0.
  streamNum = in.nextStream + 1;
  // Start of this stream's parameters. With 2 streams and 5 parameters, row 2 and the second
  // stream give (2 * 2 + 1) * 5 = 25: volume at 25, temperature at 26, salinity at 27, water
  // quality from 28. This must match the column order UpdateStreamData_OK writes.
  const std::size_t base = (row * static_cast<std::size_t>(in.streams) + static_cast<std::size_t>(in.nextStream)) *
                           static_cast<std::size_t>(in.params);
  volume = in.values[base];
  temperature = in.values[base + 1];
  salinity = in.values[base + 2];
  for (std::size_t k = 0; k < wqValues.size(); ++k) wqValues[k] = in.values[base + 3 + k];
  // The row moves on only after its last stream has been served, and the stream counter starts
  // again at 0 for the next row.
  if (++in.nextStream == in.streams) {
    in.nextStream = 0;
    ++in.nextRow;
  }
  return true;
}

// `values` receives the leading outlets in the order of the outlet names in the file; its size may
// be smaller than the number of outlets but not larger.
bool CurrentOutletWithdrawalData_OK(SimFile& sim, int& date, std::span<float> values) {
  if (!sim.withdrawals.loaded && !InstantiateWithdrawals(sim)) return false;
  return ServeRow(sim.withdrawals, date, values, "CurrentOutletWithdrawalData_OK", "outlet values",
                  "***  CurrentOutletWithdrawalData_OK:  error getting ordinal date from JD number.");
}

// Works like the withdrawals but keeps its own position in `sim.destrat`, so the two series
// advance independently. The rates follow the order of the device names in the file.
bool CurrentDestratVolFlowRates_OK(SimFile& sim, int& date, std::span<float> rates) {
  if (!sim.destrat.loaded && !InstantiateDestrat(sim)) return false;
  return ServeRow(sim.destrat, date, rates, "CurrentDestratVolFlowRates_OK", "device flow rates",
                  "***  CurrentDestratVolFlowRates_OK:  error getting ordinal date from JD number.");
}

}  // namespace trsimio
