// The simulation-file handle: open, close, define-mode switches and the
// global-attribute enquiry.
#include <netcdf.h>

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
}  // namespace

bool InitTrSimIO_OK(SimFile& sim, std::string_view fileName) {
  if (sim.ncid != kVoid) {
    zlt::Out() << " InitTrSimIO_OK:  ncid is not VOID. SimFile has already been initialised.\n";
    zlt::Stop("InitTrSimIO_OK:  ncid for SimFile already used.");
  }
  int status = sim.file.Open(std::string(ftext::TrimRight(fileName)), true);
  zltmethods::CheckNetCDFStatus(status, "NF_OPEN");
  if (status != NC_NOERR) return false;
  sim.ncid = sim.file.id();

  // The value is not used: reading it proves the file was prepared for a run.
  int attempted = 0;
  status = detail::GetGlobalScalar(sim.ncid, kOutputAttempted, attempted);
  if (!detail::ReportAttStatus(status, kOutputAttempted, "NF_GET_ATT_INT", kOutputAttemptedEntity)) return false;

  // Allowed in data mode only because the attribute already holds one int.
  const int one = 1;
  status = nc_put_att_int(sim.ncid, NC_GLOBAL, kOutputAttempted, NC_INT, 1, &one);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_INT", kOutputAttemptedEntity);
  if (status != NC_NOERR) return false;

  zlt::Out() << " InitTrSimIO_OK:  ncid = " << ffmt::I(sim.ncid, 5) << '\n';
  return true;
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
