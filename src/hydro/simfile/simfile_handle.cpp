// The simulation-file handle: open, close, define-mode switches and the
// global-attribute enquiry.
#include <netcdf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <utility>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "hydro/simfile/simfile_internal.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace trsimio {

namespace {
constexpr char kOutputAttempted[] = "tovralOutputAttempted";
constexpr std::string_view kOutputAttemptedEntity = "global: tovralOutputAttempted";

// One dimension of each forcing group that extractTRinfo copies in every
// configuration (morphometry, met, inflow, withdrawal) ...
constexpr const char* kForcingGroupDims[] = {"morphNumStg", "metRows", "streamRows", "withdrawalRows"};
// ... and the dimensions of the result part of a run.
constexpr const char* kResultDims[] = {"tovralTotNumOfProfiles",     "tovralMaxNumOfWetLayers",
                                       "numOutflowAttribs",          "tovralNumOutflowsPerDevice",
                                       "tovralTotNumOfTimeSteps",    "tovralTotNumOfDays"};

// How many of the named dimensions the file defines; false after a report
// when an enquiry fails for another reason than a missing dimension.
bool CountDims_OK(int ncid, std::span<const char* const> names, int& count) {
  count = 0;
  for (const char* name : names) {
    int dimId = -1;
    const int status = nc_inq_dimid(ncid, name, &dimId);
    if (status == NC_NOERR) {
      ++count;
    } else if (status != NC_EBADDIM) {
      zltmethods::CheckNetCDFStatus(status, "NF_INQ_DIMID", std::string("dimension: ") + name);
      return false;
    }
  }
  return true;
}
}  // namespace

bool SimFileState_OK(int ncid, SimFileState& state) {
  int results = 0;
  int groups = 0;
  if (!CountDims_OK(ncid, kResultDims, results) || !CountDims_OK(ncid, kForcingGroupDims, groups)) return false;
  if (results > 0) {
    state = SimFileState::kHoldsResults;
  } else if (groups == 0) {
    state = SimFileState::kNotConfigured;
  } else if (groups < static_cast<int>(std::size(kForcingGroupDims))) {
    state = SimFileState::kPartlyConfigured;
  } else {
    state = SimFileState::kConfigured;
  }
  return true;
}

std::string SimFileRefusal(SimFileState state, SimFileUse use, std::string_view fileName) {
  const std::string name(fileName);
  switch (state) {
    case SimFileState::kHoldsResults:
      return name + " already holds the results of a run: build it again with createTRsim and extractTRinfo";
    case SimFileState::kPartlyConfigured:
      return name + " holds an incomplete configuration: build it again with createTRsim and extractTRinfo";
    case SimFileState::kNotConfigured:
      if (use == SimFileUse::kRun) return name + " is not configured: run extractTRinfo first";
      break;
    case SimFileState::kConfigured:
      if (use == SimFileUse::kConfigure) {
        return name + " is already configured: build it again with createTRsim to configure it anew";
      }
      break;
  }
  return {};
}

std::string SimFileRefusalAt(const std::string& path, SimFileUse use, std::string_view fileName) {
  const std::string name(fileName);
  nc::File file;
  const int status = file.Open(path, false);
  if (status != NC_NOERR) return "Cannot open " + name + " as a netCDF file: " + nc::ErrorText(status);
  if (access(path.c_str(), W_OK) != 0) {
    return "Cannot write " + name + ": " + (errno != 0 ? std::strerror(errno) : "the reason is not known");
  }
  SimFileState state = SimFileState::kNotConfigured;
  if (!SimFileState_OK(file.id(), state)) return "Cannot tell what " + name + " holds (see the report above).";
  return SimFileRefusal(state, use, fileName);
}

namespace {

// The open of InitTrSimIO_OK and InitTrSimIOForRun_OK; with `refusal` the
// state is told before the mark is read, and a refusal goes there.
bool OpenForRun_OK(SimFile& sim, std::string_view path, std::string_view fileName, std::string* refusal) {
  if (sim.ncid != kVoid) {
    zlt::Out() << " InitTrSimIO_OK:  ncid is not VOID. SimFile has already been initialised.\n";
    zlt::Stop("InitTrSimIO_OK:  ncid for SimFile already used.");
  }
  int status = sim.file.Open(std::string(ftext::TrimRight(path)), true);
  if (refusal != nullptr && status != NC_NOERR) {
    *refusal = "Cannot open " + std::string(fileName) + " as a netCDF file: " + nc::ErrorText(status);
    return false;
  }
  zltmethods::CheckNetCDFStatus(status, "NF_OPEN");
  if (status != NC_NOERR) return false;
  sim.ncid = sim.file.id();

  // The file is marked only when a run can use it: one that holds results
  // or no configuration is left as it is.
  auto refused = [&] {
    SimFileState state = SimFileState::kNotConfigured;
    std::string words;
    if (!SimFileState_OK(sim.ncid, state)) {
      if (refusal == nullptr) return true;
      words = "Cannot tell what " + std::string(fileName) + " holds (see the report above).";
    } else {
      words = SimFileRefusal(state, SimFileUse::kRun, fileName);
    }
    if (words.empty()) return false;
    if (refusal != nullptr) {
      *refusal = std::move(words);
      sim.file.Close();
      sim.ncid = kVoid;
    } else {
      zlt::Out() << ' ' << words << '\n';
    }
    return true;
  };
  if (refusal != nullptr && refused()) return false;

  // The value is not used: reading it proves the file was prepared for a run.
  int attempted = 0;
  status = detail::GetGlobalScalar(sim.ncid, kOutputAttempted, attempted);
  if (!detail::ReportAttStatus(status, kOutputAttempted, "NF_GET_ATT_INT", kOutputAttemptedEntity)) return false;
  if (refusal == nullptr && refused()) return false;

  // Allowed in data mode only because the attribute already holds one int.
  const int one = 1;
  status = nc_put_att_int(sim.ncid, NC_GLOBAL, kOutputAttempted, NC_INT, 1, &one);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_INT", kOutputAttemptedEntity);
  if (status != NC_NOERR) return false;

  zlt::Out() << " InitTrSimIO_OK:  ncid = " << ffmt::I(sim.ncid, 5) << '\n';
  return true;
}

}  // namespace

bool InitTrSimIO_OK(SimFile& sim, std::string_view fileName) {
  return OpenForRun_OK(sim, fileName, ftext::TrimRight(fileName), nullptr);
}

bool InitTrSimIOForRun_OK(SimFile& sim, std::string_view copyPath, std::string_view fileName, std::string& refusal) {
  refusal.clear();
  return OpenForRun_OK(sim, copyPath, fileName, &refusal);
}

bool EXITTRSIMIO_OK(SimFile& sim) {
  // Values still held in memory go first; the file is closed all the same.
  const bool flushed = !sim.file.isOpen() || FlushPendingResults_OK(sim);
  // Without an open file the close goes to the VOID handle, which the library
  // refuses; the refusal is reported like any failed close.
  const int status = sim.file.isOpen() ? sim.file.Close() : nc_close(sim.ncid);
  zltmethods::CheckNetCDFStatus(status, "NF_CLOSE");
  if (status != NC_NOERR) return false;
  // A closed handle may be handed out again by the library to another file.
  sim.ncid = kVoid;
  return flushed;
}

int GETSIMFILEID_OK(const SimFile& sim) { return sim.ncid; }

bool ReEnterDefineMode_OK(SimFile& sim) {
  const int status = nc_redef(sim.ncid);
  zltmethods::CheckNetCDFStatus(status, "NF_REDEF");
  return status == NC_NOERR;
}

bool EndDefineMode_OK(SimFile& sim) {
  const int status = nc_enddef(sim.ncid);
  zltmethods::CheckNetCDFStatus(status, "NF_ENDDEF");
  return status == NC_NOERR;
}

bool GLOBALATTEXISTS_OK(int ncid, std::string_view attName, bool& exists) {
  exists = true;
  int attId = -1;
  const int status = nc_inq_attid(ncid, NC_GLOBAL, std::string(attName).c_str(), &attId);
  if (status == NC_NOERR) return true;
  exists = false;
  if (status == NC_ENOTATT) return true;
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_ATTID", "global: globalAttName");
  return false;
}

bool SETGENERALFILEATTRIBS_OK(SimFile& /*sim*/, std::string_view /*comment*/) { return true; }

}  // namespace trsimio
