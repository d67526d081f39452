// Writers of the results: one profile record, one outflow value or one
// series value per call, each at the position its own counter gives. The
// per-step series wait in memory and are written in blocks.
// Nothing here allocates: profiles and blocks pass through buffers sized
// once when the result part is defined.
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/simulateableclass.hpp"
#include "common/stringops.hpp"
#include "common/zltmethods.hpp"
#include "hydro/simfile/simfile_internal.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace trsimio {

namespace {

using detail::kDetail;

// The library's 0-based index of a 1-based position; position 0 wraps to an
// index the library refuses as invalid coordinates.
std::size_t Index(int position) { return static_cast<std::size_t>(static_cast<long long>(position) - 1); }

// The outcome of a write, noted on the results when the library refused it.
bool Written(const SimFile& sim, int status) {
  if (status != NC_NOERR) sim.results.writeFailed = true;
  return status == NC_NOERR;
}

bool PutOne(const SimFile& sim, int varId, int position, float value, std::string_view entity) {
  const std::array<std::size_t, 1> start{Index(position)};
  const int status = nc_put_var1_float(sim.ncid, varId, start.data(), &value);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_VAR1_REAL", entity);
  return Written(sim, status);
}

bool PutOne(const SimFile& sim, int varId, int position, int value, std::string_view entity) {
  const std::array<std::size_t, 1> start{Index(position)};
  const int status = nc_put_var1_int(sim.ncid, varId, start.data(), &value);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_VAR1_INT", entity);
  return Written(sim, status);
}

constexpr std::string_view kEvapTimeStepName = "tovralEVAP_TIMESTEP_Var";
constexpr std::string_view kLmonObName = "tovralL_MON_OB_Var";
constexpr std::string_view kTimeName = "tovralTime";
constexpr std::string_view kLayerCountName = "tovralLayerCount";
constexpr std::string_view kEvapDailyName = "tovralEVAP_DAILY_Var";
constexpr std::string_view kSunriseName = "tovralSUNRISE_Var";
constexpr std::string_view kSunsetName = "tovralSUNSET_Var";

int PutBlock(int ncid, int varId, const std::size_t* start, const std::size_t* edges, const float* values) {
  return nc_put_vara_float(ncid, varId, start, edges, values);
}
int PutBlock(int ncid, int varId, const std::size_t* start, const std::size_t* edges, const int* values) {
  return nc_put_vara_int(ncid, varId, start, edges, values);
}
int PutBlock(int ncid, int varId, const std::size_t* start, const std::size_t* edges, const double* values) {
  return nc_put_vara_double(ncid, varId, start, edges, values);
}
constexpr std::string_view BlockLabel(float) { return "NF_PUT_VARA_REAL"; }
constexpr std::string_view BlockLabel(int) { return "NF_PUT_VARA_INT"; }
constexpr std::string_view BlockLabel(double) { return "NF_PUT_VARA_DOUBLE"; }

// Writes the values a series holds in memory, in one call.
template <class T>
bool WritePending(const SimFile& sim, PendingValues<T>& pending, std::string_view entity) {
  if (pending.values.empty()) return true;
  const std::array<std::size_t, 1> start{Index(pending.first)};
  const std::array<std::size_t, 1> edges{pending.values.size()};
  const int status = PutBlock(sim.ncid, pending.varId, start.data(), edges.data(), pending.values.data());
  zltmethods::CheckNetCDFStatus(status, BlockLabel(T{}), entity);
  pending.first += static_cast<int>(pending.values.size());
  pending.values.clear();
  return Written(sim, status);
}

// Adds a value at its position to the series in memory, writing what the
// series holds first when the position does not follow on, and the whole
// block once it is full.
template <class T>
bool HoldValue(const SimFile& sim, PendingValues<T>& pending, int position, T value, std::string_view entity) {
  if (!pending.values.empty() && position != pending.first + static_cast<int>(pending.values.size())) {
    if (!WritePending(sim, pending, entity)) return false;
  }
  if (pending.values.empty()) pending.first = position;
  pending.values.push_back(value);
  if (pending.values.size() < pending.values.capacity()) return true;
  return WritePending(sim, pending, entity);
}

// A value at its position in a series of `length` positions: held in memory
// while the series is defined and the position lies inside it, written with
// the block once the block is full. Anything else goes to the library at
// once through `immediate`, which reports it (no result part, a variable
// this run did not define, a position outside the series).
template <class T, class Immediate>
bool PutHeld(SimFile& sim, PendingValues<T>& pending, int varId, int position, int length, T value,
             std::string_view entity, Immediate immediate) {
  if (!sim.results.defined || varId == kVoid || pending.varId != varId || position < 1 || position > length ||
      pending.values.capacity() == 0) {
    return immediate();
  }
  return HoldValue(sim, pending, position, value, entity);
}

// A per-step value at its position.
bool PutStepValue(SimFile& sim, PendingSeries& pending, int varId, int position, float value,
                  std::string_view entity) {
  return PutHeld(sim, pending, varId, position, sim.results.totNumOfTimeSteps, value, entity,
                 [&] { return PutOne(sim, varId, position, value, entity); });
}

// A daily value at its position.
template <class T>
bool PutDayValue(SimFile& sim, PendingValues<T>& pending, int varId, int position, T value, std::string_view entity) {
  return PutHeld(sim, pending, varId, position, sim.results.totNumOfDays, value, entity,
                 [&] { return PutOne(sim, varId, position, value, entity); });
}

constexpr std::string_view kOutflowEntity = "netCDF variable for outflow attribute";
constexpr std::string_view kProfileEntity = "variable: varVals_V";

// Writes the profile records a variable holds in memory, in one call, and
// sets their values back to the fill value for the records to come. The
// positions below the lowest one written hold fill values in every record
// held and in the file alike: the records are closed up to leave them out.
bool WritePendingProfiles(const SimFile& sim, PendingProfiles& pending) {
  if (pending.rows == 0) return true;
  const std::size_t width = pending.values.size() / static_cast<std::size_t>(pending.capacityRows);
  const std::size_t skipped = static_cast<std::size_t>(pending.lowest - 1);
  const std::size_t kept = width - skipped;
  const std::size_t rows = static_cast<std::size_t>(pending.rows);
  float* values = pending.values.data();
  if (skipped > 0) {
    for (std::size_t r = 0; r < rows; ++r) std::copy_n(values + r * width + skipped, kept, values + r * kept);
  }
  const std::array<std::size_t, 2> start{Index(pending.first), skipped};
  const std::array<std::size_t, 2> edges{rows, kept};
  const int status = nc_put_vara_float(sim.ncid, pending.varId, start.data(), edges.data(), values);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_VARA_REAL", kProfileEntity);
  std::fill_n(values, rows * width, pending.fill);
  pending.first += pending.rows;
  pending.rows = 0;
  pending.lowest = 0;
  return Written(sim, status);
}

// Puts positions first .. last of a record into the variable's records in
// memory. A record after the last one held opens a new row, which begins
// as fill values; once the block is full, or a record is skipped, what is
// held is written first. The last record held takes further writes as the
// file would: only the positions written change.
bool HoldProfile(const SimFile& sim, PendingProfiles& pending, int record, const ColumnValues& varVals, int first,
                 int last) {
  const bool current = pending.rows > 0 && record == pending.first + pending.rows - 1;
  if (!current) {
    if (pending.rows > 0 && (record != pending.first + pending.rows || pending.rows == pending.capacityRows)) {
      if (!WritePendingProfiles(sim, pending)) return false;
    }
    if (pending.rows == 0) pending.first = record;
    ++pending.rows;
  }
  const std::size_t width = pending.values.size() / static_cast<std::size_t>(pending.capacityRows);
  float* row = pending.values.data() + static_cast<std::size_t>(record - pending.first) * width;
  for (int k = first; k <= last; ++k) row[k - 1] = varVals(static_cast<std::size_t>(k));
  if (pending.lowest == 0 || first < pending.lowest) pending.lowest = first;
  return true;
}

}  // namespace

SimFile::~SimFile() {
  // A stop unwinding past the run still leaves every computed value in the file.
  if (!file.isOpen()) return;
  try {
    FlushPendingResults_OK(*this);
  } catch (...) {
    // Nothing may leave a destructor; the failed write has been reported.
  }
}

bool detail::FlushProfileCount_OK(SimFile& sim) {
  ResultPart& results = sim.results;
  if (!results.profileCountPending) return true;
  results.profileCountPending = false;
  const int count = results.profileCount;
  const int status = nc_put_att_int(sim.ncid, NC_GLOBAL, "numProfsWritten", NC_INT, 1, &count);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_INT", "global: numProfsWritten");
  return Written(sim, status);
}

bool FlushPendingResults_OK(SimFile& sim) {
  ResultPart& results = sim.results;
  const bool evapWritten = WritePending(sim, results.pendingEvap, kEvapTimeStepName);
  const bool lmonObWritten = WritePending(sim, results.pendingLmonOb, kLmonObName);
  bool profilesWritten = true;
  for (PendingProfiles& pending : results.pendingProfiles) {
    if (!WritePendingProfiles(sim, pending)) profilesWritten = false;
  }
  bool outflowsWritten = true;
  for (PendingSeries& pending : results.pendingOutflows) {
    if (!WritePending(sim, pending, kOutflowEntity)) outflowsWritten = false;
  }
  const bool daysWritten = WritePending(sim, results.pendingTime, kTimeName) &
                           WritePending(sim, results.pendingLayerCount, kLayerCountName) &
                           WritePending(sim, results.pendingDailyEvap, kEvapDailyName) &
                           WritePending(sim, results.pendingSunrise, kSunriseName) &
                           WritePending(sim, results.pendingSunset, kSunsetName);
  const bool countWritten = detail::FlushProfileCount_OK(sim);
  return evapWritten && lmonObWritten && profilesWritten && outflowsWritten && daysWritten && countWritten;
}

bool OutputCurrentPeriodInfo_OK(SimFile& sim, double date, int first, int last) {
  ResultPart& results = sim.results;
  ++results.profileCount;
  const int count = results.profileCount;
  results.profileCountPending = true;

  double jdNum = 0.0;
  if (!zltmethods::JDnumFROMOrdDate(date, jdNum)) {
    zlt::Out() << " ***  OutputCurrentPeriodInfo_OK:  error getting Julian Day number from ordinal date.\n";
    jdNum = -9999.0;
  }
  const std::array<std::size_t, 1> start{Index(count)};
  const bool timeWritten =
      PutHeld(sim, results.pendingTime, results.timeVarId, count, results.totNumOfProfiles, jdNum, kTimeName, [&] {
        const int status = nc_put_var1_double(sim.ncid, results.timeVarId, start.data(), &jdNum);
        zltmethods::CheckNetCDFStatus(status, "NF_PUT_VAR1_DOUBLE", kTimeName);
        return Written(sim, status);
      });
  if (!timeWritten) return false;

  const int layerCount = last - first + 1;
  return PutHeld(sim, results.pendingLayerCount, results.layerCountVarId, count, results.totNumOfProfiles, layerCount,
                 kLayerCountName, [&] {
                   const int status = nc_put_var1_int(sim.ncid, results.layerCountVarId, start.data(), &layerCount);
                   zltmethods::CheckNetCDFStatus(status, "NF_PUT_VAR1_INT", kLayerCountName);
                   return Written(sim, status);
                 });
}

bool OutputCurrentProfileVals_OK(SimFile& sim, int outputVar, const ColumnValues& varVals, int first, int last) {
  auto& out = zlt::Out();
  ResultPart& results = sim.results;
  if (outputVar < 1 || outputVar > kNumSimulateable) {
    out << kDetail
        << "OutputCurrentProfileVals_OK:  Error on conversion of 'outputVar'  (which = " << ffmt::I0(outputVar)
        << ") to string.\n";
    return false;
  }
  int varId = results.profileVarIds[static_cast<std::size_t>(outputVar)];
  if (varId == kVoid) {
    // Not defined by this run: look it up by name, which reports its absence.
    const std::string name = ProfileNetCDFVarName(outputVar);
    const int status = nc_inq_varid(sim.ncid, name.c_str(), &varId);
    zltmethods::CheckNetCDFStatus(status, "NF_INQ_VARID ", name);
    if (status != NC_NOERR) return false;
  }
  const int count = last - first + 1;
  if (first < 1 || count < 1 || static_cast<std::size_t>(last) > varVals.size ||
      static_cast<std::size_t>(count) > results.profileScratch.size()) {
    out << " OutputCurrentProfileVals_OK:  layer positions " << ffmt::I0(first) << " to " << ffmt::I0(last)
        << " do not fit the " << ffmt::I0(static_cast<long long>(varVals.size)) << " values given or the "
        << ffmt::I0(static_cast<long long>(results.profileScratch.size())) << " positions of a profile record.\n";
    return false;
  }
  const int slot = results.profilePendingSlots.empty()
                       ? -1
                       : results.profilePendingSlots[static_cast<std::size_t>(outputVar)];
  if (results.defined && slot >= 0 && results.profileCount >= 1 && results.profileCount <= results.totNumOfProfiles &&
      last <= results.maxNumOfWetLayers) {
    PendingProfiles& pending = results.pendingProfiles[static_cast<std::size_t>(slot)];
    if (pending.varId == varId) return HoldProfile(sim, pending, results.profileCount, varVals, first, last);
  }
  float* buffer = results.profileScratch.data();
  for (int k = 0; k < count; ++k) buffer[k] = varVals(static_cast<std::size_t>(first + k));
  const std::array<std::size_t, 2> start{Index(results.profileCount), Index(first)};
  const std::array<std::size_t, 2> edges{1, static_cast<std::size_t>(count)};
  const int status = nc_put_vara_float(sim.ncid, varId, start.data(), edges.data(), buffer);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_VARA_REAL", kProfileEntity);
  return Written(sim, status);
}

bool OutputCurrentOutflowVals_OK(SimFile& sim, int outflowNum, int paramEnumVal, float paramVal) {
  auto& out = zlt::Out();
  ResultPart& results = sim.results;
  if (outflowNum < 1 || outflowNum > results.numOutflowDevices || paramEnumVal < 1 || paramEnumVal > kNumSimulateable) {
    out << " TrSimIO.OutputCurrentOutflowVals_OK:  outflow device " << ffmt::I0(outflowNum) << " and parameter "
        << ffmt::I0(paramEnumVal) << " lie outside the result part (devices 1 to "
        << ffmt::I0(results.numOutflowDevices) << ", parameters 1 to " << ffmt::I0(kNumSimulateable) << ").\n";
    return false;
  }
  const std::size_t at =
      static_cast<std::size_t>(outflowNum - 1) * kNumSimulateable + static_cast<std::size_t>(paramEnumVal - 1);
  const int varId = results.outflowVarIds[at];
  // A defined variable and a position inside the file: the value waits in
  // memory with the variable's others. Anything else goes to the library
  // at once, which reports it.
  const int position = results.profileCount;
  if (results.defined && varId != kVoid && position >= 1 && position <= results.totNumOfProfiles) {
    const int slot = results.outflowPendingSlots[at];
    PendingSeries& pending = results.pendingOutflows[static_cast<std::size_t>(slot)];
    if (pending.values.capacity() > 0) return HoldValue(sim, pending, position, paramVal, kOutflowEntity);
  }
  const std::array<std::size_t, 1> start{Index(position)};
  const std::array<std::size_t, 1> edges{1};
  const int status = nc_put_vara_float(sim.ncid, varId, start.data(), edges.data(), &paramVal);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_VARA_REAL", kOutflowEntity);
  if (Written(sim, status)) return true;

  std::string symbol;
  simulateableclass::ParamToName(paramEnumVal, symbol);
  const std::string param =
      paramEnumVal == kVolumeParam
          ? std::string("VOL")
          : std::string(ftext::AdjustLTrim(stringops::AlphaNumString(ftext::AdjustLTrim(symbol))));
  out << " TrSimIO.OutputCurrentOutflowVals_OK:  error on attempt to write outflow value for\n";
  out << kDetail << "attribute " << ftext::AdjustLTrim(symbol) << " to netCDF variable "
      << OutflowNetCDFVarName(results.outflowDeviceNames[static_cast<std::size_t>(outflowNum - 1)], param) << ".\n";
  return false;
}

bool OutputCurrentTimeStepEvap_OK(SimFile& sim, float evap) {
  ResultPart& results = sim.results;
  return PutStepValue(sim, results.pendingEvap, results.evapTimeStepVarId, ++results.timeStepEvapCount, evap,
                      kEvapTimeStepName);
}

bool OutputCurrentDailyEvap_OK(SimFile& sim, float evap) {
  ResultPart& results = sim.results;
  return PutDayValue(sim, results.pendingDailyEvap, results.evapDailyVarId, ++results.dailyEvapCount, evap,
                     kEvapDailyName);
}

bool OutputCurrentLmon_ob_OK(SimFile& sim, float lmonOb) {
  ResultPart& results = sim.results;
  return PutStepValue(sim, results.pendingLmonOb, results.lmonObVarId, ++results.lmonObCount, lmonOb, kLmonObName);
}

bool OutputCurrentSunTimes_OK(SimFile& sim, int sunrise, int sunset) {
  ResultPart& results = sim.results;
  const int position = ++results.sunTimesCount;
  return PutDayValue(sim, results.pendingSunrise, results.sunriseVarId, position, sunrise, kSunriseName) &&
         PutDayValue(sim, results.pendingSunset, results.sunsetVarId, position, sunset, kSunsetName);
}

}  // namespace trsimio
