// Definition of the result part of the simulation file: dimensions, profile
// variables, outflow variables and the time-step and day series.
//
// Everything the definitions need is read, and every name they will create
// is checked, while the file is still in data mode; the definitions are then
// made in one pass of define mode. When a definition fails all the same (or
// the high-level layer stops the program), the definitions of the attempt are
// abandoned with nc_abort and the file is reopened, so it is never left
// half-defined and a corrected run can still use it.
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/hlnetcdfops.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"
#include "common/stringops.hpp"
#include "common/zltmethods.hpp"
#include "hydro/simfile/simfile_internal.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace trsimio {

namespace {

using detail::kDetail;

constexpr std::string_view kOverflowDevice = "Overflow";

struct OutflowVar {
  int device;  // 1-based
  int param;   // enumeration value, 461 for the volume
  std::string name;
};

// What the definitions need, read and checked before define mode.
struct ResultPlan {
  int maxNumOfWetLayers = 0;
  int totNumOfProfiles = 0;
  int totNumOfTimeSteps = 0;
  std::vector<int> selections;  // enumeration values in selection order
  std::vector<std::string> profileNames;
  std::vector<std::string> deviceNames;  // outlets in file order, then the overflow
  int numOutletDevices = 0;
  int numModelDays = 0;
  bool doNonNeutralAtmosCalc = false;
  std::vector<OutflowVar> outflowVars;  // in definition order
};

std::string SymbolOf(int paramEnumVal) {
  std::string symbol;
  simulateableclass::ParamToName(paramEnumVal, symbol);
  return std::string(ftext::AdjustLTrim(symbol));
}

// The word symbol as it may stand in a variable name.
std::string AlphaNumSymbol(int paramEnumVal) {
  return std::string(ftext::AdjustLTrim(stringops::AlphaNumString(SymbolOf(paramEnumVal))));
}

// ---- reading and checking, in data mode -----------------------------------

bool GetOutputAttribs_OK(SimFile& sim, ResultPlan& plan) {
  auto& out = zlt::Out();
  int length = 0;
  if (!zltmethods::dimLength_OK(sim.ncid, "configOutputSelectionsSize", length)) {
    out << " SetSizes_OK.GetOutputAttribs_OK:  Error occurred in function dimLength_OK.\n";
    return false;
  }
  std::vector<int> symbolsEnumeration;
  if (!zltmethods::varIntValues_OK(sim.ncid, "configOutputSelections", symbolsEnumeration)) {
    out << " SetSizes_OK.GetOutputAttribs_OK:  Error occurred in function varIntValues_OK.\n";
    return false;
  }
  int n = 0;
  int status = detail::GetGlobalScalar(sim.ncid, "configNumOutputSelections", n);
  if (!detail::ReportAttStatus(status, "configNumOutputSelections", "NF_GET_ATT_INT",
                               "global: configNumOutputSelections")) {
    return false;
  }
  const std::size_t capacity = std::min(static_cast<std::size_t>(length), symbolsEnumeration.size());
  if (n < 1 || static_cast<std::size_t>(n) > capacity) {
    out << " SetSizes_OK.GetOutputAttribs_OK:  configNumOutputSelections = " << ffmt::I0(n) << " is outside 1 to "
        << ffmt::I0(static_cast<long long>(capacity)) << ", the number of selections the file holds.\n";
    return false;
  }
  out << kDetail << "Attributes selected for profile output:\n";
  for (int i = 1; i <= n; ++i) {
    const int e = symbolsEnumeration[static_cast<std::size_t>(i - 1)];
    std::string symbol;
    if (!simulateableclass::ParamToName(e, symbol)) {
      out << kDetail << "GetOutputAttribs_OK:  Error on conversion of 'symbolsEnumeration(" << ffmt::I0(i)
          << ")'  (which = " << ffmt::I0(e) << ") to string.\n";
      return false;
    }
    out << kDetail << "i = " << ffmt::I(i, 3) << "   paramName = " << ftext::TrimRight(symbol) << '\n';
    plan.selections.push_back(e);
  }
  status = detail::GetGlobalScalar(sim.ncid, "withdrawal_num_outlet", plan.numOutletDevices);
  if (!detail::ReportAttStatus(status, "withdrawal_num_outlet", "NF_GET_ATT_INT", "global: withdrawal_num_outlet")) {
    return false;
  }
  if (plan.numOutletDevices < 0) {
    out << " SetSizes_OK.GetOutputAttribs_OK:  withdrawal_num_outlet = " << ffmt::I0(plan.numOutletDevices)
        << " is not a number of outlets.\n";
    return false;
  }
  return true;
}

bool GetOutletNames_OK(SimFile& sim, ResultPlan& plan) {
  auto& out = zlt::Out();
  std::vector<std::string> names;
  if (!zltmethods::varStrValues_OK(sim.ncid, "withdrawalOutletName", names)) {
    out << " SetSizes_OK.SetSizesForOutflows_OK:  Error occurred in function varStrValues_OK.\n";
    return false;
  }
  if (names.size() != static_cast<std::size_t>(plan.numOutletDevices)) {
    out << " SetSizes_OK.SetSizesForOutflows_OK:  withdrawalOutletName holds "
        << ffmt::I0(static_cast<long long>(names.size()))
        << " names where withdrawal_num_outlet = " << ffmt::I0(plan.numOutletDevices) << ".\n";
    return false;
  }
  for (const std::string& name : names) plan.deviceNames.emplace_back(ftext::AdjustLTrim(name));
  plan.deviceNames.emplace_back(kOverflowDevice);
  return true;
}

// A name the definitions will create and what it stands for.
struct PlannedName {
  std::string name;
  std::string meaning;
};

std::string Selection(int i, int e) { return "output selection " + ffmt::I0(i) + " (" + SymbolOf(e) + ")"; }

std::string Device(const ResultPlan& plan, int d) {
  return "outflow device " + ffmt::I0(d) + " (" + plan.deviceNames[static_cast<std::size_t>(d - 1)] + ")";
}

// Builds every name of the result part and refuses names that would clash
// or not fit the 64 characters the file's names are held in.
bool PlanNames_OK(ResultPlan& plan) {
  auto& out = zlt::Out();
  for (int d = 1; d <= plan.numOutletDevices; ++d) {
    if (ftext::TrimRight(plan.deviceNames[static_cast<std::size_t>(d - 1)]) == kOverflowDevice) {
      out << " SetSizes_OK:  outlet " << ffmt::I0(d) << " is named Overflow, the name of the overflow device.\n";
      return false;
    }
  }

  std::vector<PlannedName> names{{"tovralLAYER_HTS_Var", "layer heights"},
                                 {"tovralTime", "profile times"},
                                 {"tovralLayerCount", "profile layer counts"}};
  const int n = static_cast<int>(plan.selections.size());
  for (int i = 1; i <= n; ++i) {
    const int e = plan.selections[static_cast<std::size_t>(i - 1)];
    plan.profileNames.push_back(ProfileNetCDFVarName(e));
    names.push_back({plan.profileNames.back(), "profile of " + Selection(i, e)});
  }
  const int numDevices = static_cast<int>(plan.deviceNames.size());
  for (int d = 1; d <= numDevices; ++d) {
    const std::string& device = plan.deviceNames[static_cast<std::size_t>(d - 1)];
    plan.outflowVars.push_back({d, kVolumeParam, OutflowNetCDFVarName(device, "VOL")});
    names.push_back({plan.outflowVars.back().name, "volume of " + Device(plan, d)});
    for (int i = 1; i <= n; ++i) {
      const int e = plan.selections[static_cast<std::size_t>(i - 1)];
      plan.outflowVars.push_back({d, e, OutflowNetCDFVarName(device, AlphaNumSymbol(e))});
      names.push_back({plan.outflowVars.back().name, Selection(i, e) + " of " + Device(plan, d)});
    }
  }
  names.push_back({"tovralEVAP_TIMESTEP_Var", "evaporation per time step"});
  names.push_back({"tovralEVAP_DAILY_Var", "evaporation per day"});
  if (plan.doNonNeutralAtmosCalc) names.push_back({"tovralL_MON_OB_Var", "Monin-Obukhov length"});
  names.push_back({"tovralSUNRISE_Var", "sunrise times"});
  names.push_back({"tovralSUNSET_Var", "sunset times"});

  std::map<std::string_view, const PlannedName*> seen;
  for (const PlannedName& planned : names) {
    if (planned.name.size() > kNameLen) {
      out << " SetSizes_OK:  the result variable name " << planned.name << " is longer than "
          << ffmt::I0(static_cast<long long>(kNameLen)) << " characters\n";
      out << kDetail << "(it would hold the " << planned.meaning << ").\n";
      return false;
    }
    auto [at, inserted] = seen.emplace(planned.name, &planned);
    if (!inserted) {
      out << " SetSizes_OK:  two result variables would have the name " << planned.name << '\n';
      out << kDetail << "the " << at->second->meaning << " and the " << planned.meaning << ".\n";
      return false;
    }
  }
  return true;
}

bool GatherResultPlan_OK(SimFile& sim, ResultPlan& plan) {
  auto& out = zlt::Out();
  if (plan.maxNumOfWetLayers < 1 || plan.totNumOfProfiles < 1 || plan.totNumOfTimeSteps < 1) {
    // A length of 0 would make a dimension the unlimited one.
    out << " SetSizes_OK:  maxNumOfWetLayers = " << ffmt::I0(plan.maxNumOfWetLayers)
        << ", totNumOfProfiles = " << ffmt::I0(plan.totNumOfProfiles)
        << ", totNumOfTimeSteps = " << ffmt::I0(plan.totNumOfTimeSteps) << ": each must be at least 1.\n";
    return false;
  }
  if (!GetOutputAttribs_OK(sim, plan)) return false;
  const int n = static_cast<int>(plan.selections.size());
  out << " numOutputSelections = " << ffmt::I0(n) << "   numOutflowAttribs = " << ffmt::I0(n) << '\n';
  if (!GetOutletNames_OK(sim, plan)) return false;
  if (!NumOfModelDays_OK(sim, plan.numModelDays)) {
    out << " SetSizes_OK:  Error getting numOutflowsPerDevice\n";
    out << kDetail << "numOutflowsPerDevice = " << ffmt::I0(plan.numModelDays) << '\n';
    return false;
  }
  if (!DoNonNeutralAtmosCalc_OK(sim, plan.doNonNeutralAtmosCalc)) return false;
  return PlanNames_OK(plan);
}

// ---- definitions, in define mode -------------------------------------------

bool DefDim(const SimFile& sim, const char* name, int length, std::string_view entity, int& dimId) {
  const int status = nc_def_dim(sim.ncid, name, static_cast<std::size_t>(length), &dimId);
  zltmethods::CheckNetCDFStatus(status, "NF_DEF_DIM", entity);
  return status == NC_NOERR;
}

bool DefVar(const SimFile& sim, const std::string& name, nc_type type, std::span<const int> dims,
            std::string_view entity, int& varId) {
  const int status = nc_def_var(sim.ncid, name.c_str(), type, static_cast<int>(dims.size()), dims.data(), &varId);
  zltmethods::CheckNetCDFStatus(status, "NF_DEF_VAR", entity);
  return status == NC_NOERR;
}

bool DefineResultPart_OK(SimFile& sim, const ResultPlan& plan, ResultPart& part) {
  auto& out = zlt::Out();
  const int n = static_cast<int>(plan.selections.size());

  // Profile records.
  int profilesDim = -1;
  if (!DefDim(sim, "tovralTotNumOfProfiles", plan.totNumOfProfiles, "tovralTotNumOfProfilesDim", profilesDim)) {
    return false;
  }
  out << kDetail << "maxNumOfWetLayers = " << ffmt::I0(plan.maxNumOfWetLayers) << '\n';
  int layersDim = -1;
  if (!DefDim(sim, "tovralMaxNumOfWetLayers", plan.maxNumOfWetLayers, "tovralMaxNumOfWetLayersDim", layersDim)) {
    return false;
  }
  const std::array<int, 2> profileShape{profilesDim, layersDim};
  const std::array<int, 1> recordShape{profilesDim};
  int varId = -1;
  out << kDetail << "netCDFVarName = tovralLAYER_HTS_Var\n";
  if (!DefVar(sim, "tovralLAYER_HTS_Var", NC_FLOAT, profileShape, "tovralLAYER_HTS_Var", varId)) return false;
  part.profileVarIds[kLayerHeightsParam] = varId;
  SetNCVarAttribs_OK(kLayerHeightsParam, sim.ncid, varId);  // a failed attribute is reported there
  out << kDetail << "netCDFVarName = tovralTime\n";
  if (!DefVar(sim, "tovralTime", NC_DOUBLE, recordShape, "tovralTime", part.timeVarId)) return false;
  out << kDetail << "netCDFVarName = tovralLayerCount\n";
  if (!DefVar(sim, "tovralLayerCount", NC_INT, recordShape, "tovralLayerCount", part.layerCountVarId)) return false;
  for (int i = 1; i <= n; ++i) {
    const std::string& name = plan.profileNames[static_cast<std::size_t>(i - 1)];
    const int e = plan.selections[static_cast<std::size_t>(i - 1)];
    out << kDetail << "i = " << ffmt::I(i, 3) << "   netCDFVarName = " << name << '\n';
    if (!DefVar(sim, name, NC_FLOAT, profileShape, name, varId)) return false;
    part.profileVarIds[static_cast<std::size_t>(e)] = varId;
    SetNCVarAttribs_OK(e, sim.ncid, varId);
  }

  // Outflows.
  out << " ========== SetSizesForOutflows_OK  ENTRY POINT\n\n";
  const int numDevices = static_cast<int>(plan.deviceNames.size());
  out << kDetail << "numOutflowDevices = " << ffmt::I0(numDevices)
      << "   numOutletDevices = " << ffmt::I0(plan.numOutletDevices) << '\n';
  int dimId = -1;
  out << kDetail << "numOutflowAttribs = " << ffmt::I0(n) << '\n';
  if (!DefDim(sim, "numOutflowAttribs", n, "dimension: tovralNumOutflowAttribsDim", dimId)) return false;
  out << kDetail << "numOutflowsPerDevice = " << ffmt::I0(plan.numModelDays) << '\n';
  if (!DefDim(sim, "tovralNumOutflowsPerDevice", plan.numModelDays, "dimension: tovralNumOutflowsPerDeviceDim",
              dimId)) {
    return false;
  }
  part.outflowVarIds.assign(static_cast<std::size_t>(numDevices) * kNumSimulateable, kVoid);
  part.outflowPendingSlots.assign(part.outflowVarIds.size(), -1);
  for (const OutflowVar& var : plan.outflowVars) {
    if (!DefVar(sim, var.name, NC_FLOAT, recordShape, "variable: " + var.name, varId)) return false;
    const std::size_t at =
        static_cast<std::size_t>(var.device - 1) * kNumSimulateable + static_cast<std::size_t>(var.param - 1);
    part.outflowVarIds[at] = varId;
    part.outflowPendingSlots[at] = static_cast<int>(part.pendingOutflows.size());
    part.pendingOutflows.emplace_back().varId = varId;
  }

  // Time-step and day series, with the attributes of the high-level layer.
  out << " ========== SetSizesForMetAndAtmos_OK  ENTRY POINT\n\n";
  out << kDetail << "totNumOfTimeSteps = " << ffmt::I0(plan.totNumOfTimeSteps) << '\n';
  int stepsDim = -1;
  int daysDim = -1;
  if (!DefDim(sim, "tovralTotNumOfTimeSteps", plan.totNumOfTimeSteps, "tovralTotNumOfTimeStepsDim", stepsDim) ||
      !DefDim(sim, "tovralTotNumOfDays", plan.numModelDays, "tovralTotNumOfDaysDim", daysDim)) {
    return false;
  }
  namespace hl = hlnetcdfops;
  constexpr std::string_view kCaller = "SetSizesForMetAndAtmos_OK";
  const int hlSteps = hl::FromLibraryId(stepsDim);
  const int hlDays = hl::FromLibraryId(daysDim);
  int hlVar = 0;
  hl::DefineNCVarAndAttribs_1D_SP(sim.ncid, "tovralEVAP_TIMESTEP_Var", hlSteps,
                                  "Height of water evaporated per time step", "[m]", kResultFill, kCaller, hlVar);
  part.evapTimeStepVarId = hl::ToLibraryId(hlVar);
  hl::DefineNCVarAndAttribs_1D_SP(sim.ncid, "tovralEVAP_DAILY_Var", hlDays, "Height of water evaporated per day", "[m]",
                                  kResultFill, kCaller, hlVar);
  part.evapDailyVarId = hl::ToLibraryId(hlVar);
  if (plan.doNonNeutralAtmosCalc) {
    hl::DefineNCVarAndAttribs_1D_SP(sim.ncid, "tovralL_MON_OB_Var", hlSteps, "Monin-Obukhov length (each time step)",
                                    "[m]", kResultFill, kCaller, hlVar);
    part.lmonObVarId = hl::ToLibraryId(hlVar);
  }
  hl::DefineNCVarAndAttribs_1D_INT(sim.ncid, "tovralSUNRISE_Var", hlDays, "Local time of sunrise (secs past midnight)",
                                   "[s]", kVoid, kCaller, hlVar);
  part.sunriseVarId = hl::ToLibraryId(hlVar);
  hl::DefineNCVarAndAttribs_1D_INT(sim.ncid, "tovralSUNSET_Var", hlDays, "Local time of sunset (secs past midnight)",
                                   "[s]", kVoid, kCaller, hlVar);
  part.sunsetVarId = hl::ToLibraryId(hlVar);

  part.maxNumOfWetLayers = plan.maxNumOfWetLayers;
  part.numOutputSelections = n;
  part.numOutflowAttribs = n;
  part.numOutletDevices = plan.numOutletDevices;
  part.numOutflowDevices = numDevices;
  part.numOutflowsPerDevice = plan.numModelDays;
  part.totNumOfDays = plan.numModelDays;
  part.outflowDeviceNames = plan.deviceNames;
  return true;
}

// Discards the definitions made since define mode was entered and reopens
// the file in data mode.
void AbandonDefinitions(SimFile& sim) {
  const std::string path = sim.file.path();
  const int status = sim.file.Abort();
  zltmethods::CheckNetCDFStatus(status, "NF_ABORT");
  const int reopened = sim.file.Open(path, true);
  zltmethods::CheckNetCDFStatus(reopened, "NF_OPEN");
  sim.ncid = reopened == NC_NOERR ? sim.file.id() : kVoid;
  zlt::Out() << " SetSizes_OK:  the result definitions of this attempt have been abandoned.\n";
}

// Buffers larger than this are not asked for: a larger file keeps its
// writes in memory up to this much of it.
constexpr std::uintmax_t kMaxWholeFileBuffer = std::uintmax_t{64} << 20;

// Values of a per-step series held in memory before they are written.
constexpr std::size_t kStepBlock = 2048;
// Values of a daily outflow series held in memory: there may be many such
// series, so their blocks are kept smaller.
constexpr std::size_t kDayBlock = 256;
// Values of all profile variables' records held in memory together.
constexpr std::size_t kProfileBlockValues = std::size_t{1} << 15;

// From here on a run writes all over the file, a few values at a time, at
// places far apart (the profiles, the outflows and the series). A buffer
// that holds the whole file takes every write in memory: the file is read
// once and written back once, when it is closed (a stop closes it too),
// instead of a page being reread and rewritten whenever the writes move to
// another part of the file. The file is reopened to size the buffer to it.
bool SizeBufferToFile_OK(SimFile& sim) {
  const std::string path = sim.file.path();
  int status = sim.file.Close();
  zltmethods::CheckNetCDFStatus(status, "NF_CLOSE");
  sim.ncid = kVoid;
  if (status != NC_NOERR) return false;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  const std::uintmax_t bytes = ec ? 0 : std::min(size, kMaxWholeFileBuffer);
  status = sim.file.Open(path, true, static_cast<std::size_t>(bytes));
  zltmethods::CheckNetCDFStatus(status, "NF_OPEN");
  if (status != NC_NOERR) return false;
  sim.ncid = sim.file.id();
  return true;
}

template <class T>
void ReserveBlock(PendingValues<T>& pending, int varId, int length, std::size_t block = kStepBlock) {
  pending.varId = varId;
  pending.first = 1;
  pending.values.clear();
  if (varId != kVoid) pending.values.reserve(std::min(block, static_cast<std::size_t>(length)));
}

// One block of profile records per profile variable, all of them together
// within kProfileBlockValues values. A variable whose fill value cannot be
// told, or that is not filled, is written a record at a time.
void ReserveProfileBlocks(int ncid, ResultPart& results, int width, int totNumOfProfiles) {
  results.profilePendingSlots.assign(results.profileVarIds.size(), -1);
  results.pendingProfiles.clear();
  std::size_t numVars = 0;
  for (const int id : results.profileVarIds) {
    if (id != kVoid) ++numVars;
  }
  if (numVars == 0 || width < 1) return;
  const std::size_t rows = std::min(kProfileBlockValues / (numVars * static_cast<std::size_t>(width)),
                                    static_cast<std::size_t>(totNumOfProfiles));
  if (rows < 2) return;  // a block of one record saves nothing: every record is written at once
  results.pendingProfiles.reserve(numVars);
  for (std::size_t e = 0; e < results.profileVarIds.size(); ++e) {
    if (results.profileVarIds[e] == kVoid) continue;
    int noFill = 1;
    float fill = 0.0F;
    if (nc_inq_var_fill(ncid, results.profileVarIds[e], &noFill, &fill) != NC_NOERR || noFill != 0) continue;
    results.profilePendingSlots[e] = static_cast<int>(results.pendingProfiles.size());
    PendingProfiles& pending = results.pendingProfiles.emplace_back();
    pending.varId = results.profileVarIds[e];
    pending.fill = fill;
    pending.capacityRows = static_cast<int>(rows);
    pending.values.assign(rows * static_cast<std::size_t>(width), fill);
  }
}

}  // namespace

std::string OutflowNetCDFVarName(std::string_view deviceName, std::string_view paramName) {
  const std::string param(ftext::AdjustLTrim(paramName));
  if (ftext::TrimRight(deviceName) == kOverflowDevice) return "overflow_" + param + "_Var";
  return "withdrawal_" + std::string(ftext::AdjustLTrim(deviceName)) + param + "_Var";
}

std::string ProfileNetCDFVarName(int paramEnumVal) {
  std::string symbol;
  if (!simulateableclass::ParamToName(paramEnumVal, symbol)) return {};
  return "tovral" + std::string(ftext::AdjustLTrim(stringops::AlphaNumString(ftext::AdjustLTrim(symbol)))) + "_Var";
}

bool SetSizes_OK(SimFile& sim, int maxNumOfWetLayers, int totNumOfProfiles, int totNumOfTimeSteps) {
  ResultPlan plan;
  plan.maxNumOfWetLayers = maxNumOfWetLayers;
  plan.totNumOfProfiles = totNumOfProfiles;
  plan.totNumOfTimeSteps = totNumOfTimeSteps;
  zlt::Out() << kDetail << "totNumOfProfiles = " << ffmt::I0(totNumOfProfiles) << '\n';
  if (!GatherResultPlan_OK(sim, plan)) return false;

  // Data-mode changes made since the open (the run mark) must reach the disk
  // before define mode: an abandoned attempt would discard them too.
  if (!detail::FlushProfileCount_OK(sim)) return false;
  const int status = nc_sync(sim.ncid);
  zltmethods::CheckNetCDFStatus(status, "NF_SYNC");
  if (status != NC_NOERR) return false;
  if (!ReEnterDefineMode_OK(sim)) return false;

  ResultPart part;
  bool defined = false;
  try {
    defined = DefineResultPart_OK(sim, plan, part) && EndDefineMode_OK(sim);
  } catch (const zlt::StopError&) {
    AbandonDefinitions(sim);
    throw;
  }
  if (!defined) {
    AbandonDefinitions(sim);
    return false;
  }

  ResultPart& results = sim.results;
  const ResultPart counters = results;  // the writers' counters are kept for the run
  results = std::move(part);
  results.defined = true;
  results.profileScratch.assign(static_cast<std::size_t>(maxNumOfWetLayers), 0.0F);
  results.profileCount = counters.profileCount;
  results.timeStepEvapCount = counters.timeStepEvapCount;
  results.dailyEvapCount = counters.dailyEvapCount;
  results.lmonObCount = counters.lmonObCount;
  results.sunTimesCount = counters.sunTimesCount;
  results.totNumOfTimeSteps = totNumOfTimeSteps;
  ReserveBlock(results.pendingEvap, results.evapTimeStepVarId, totNumOfTimeSteps);
  ReserveBlock(results.pendingLmonOb, results.lmonObVarId, totNumOfTimeSteps);
  results.totNumOfProfiles = totNumOfProfiles;
  ReserveProfileBlocks(sim.ncid, results, maxNumOfWetLayers, totNumOfProfiles);
  for (PendingSeries& pending : results.pendingOutflows) {
    pending.values.reserve(std::min(kDayBlock, static_cast<std::size_t>(totNumOfProfiles)));
  }
  ReserveBlock(results.pendingTime, results.timeVarId, totNumOfProfiles, kDayBlock);
  ReserveBlock(results.pendingLayerCount, results.layerCountVarId, totNumOfProfiles, kDayBlock);
  ReserveBlock(results.pendingDailyEvap, results.evapDailyVarId, results.totNumOfDays, kDayBlock);
  ReserveBlock(results.pendingSunrise, results.sunriseVarId, results.totNumOfDays, kDayBlock);
  ReserveBlock(results.pendingSunset, results.sunsetVarId, results.totNumOfDays, kDayBlock);
  return SizeBufferToFile_OK(sim);
}

}  // namespace trsimio
