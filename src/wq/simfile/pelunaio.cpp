/*
 * Ties one NetCDF file to a caller-owned PelunaSimFile and uses ncid as the mark of whether it is
 * open. Opening requires kVoid and closing requires anything else, and both change the mark only
 * after the library call has succeeded.
 */
#include "wq/simfile/pelunaio.hpp"

#include <netcdf.h>

#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/zltmethods.hpp"

namespace pelunaio {

bool InitPELUNASimIO_OK(PelunaSimFile& sim, std::string_view fileName) {
  if (sim.ncid != kVoid) {
    zlt::Out() << " InitPELUNASimIO_OK:  ncid is not VOID. SimFile has already been initialised.\n";
    return false;
  }
  const int status = sim.file.Open(std::string(ftext::TrimRight(fileName)), true);
  zltmethods::CheckNetCDFStatus(status, "NF_OPEN");
  if (status != NC_NOERR) {
    zlt::Out() << " InitPELUNASimIO_OK: unable to open the SimFile, " << fileName << '\n';
    return false;
  }
  sim.ncid = sim.file.id();
  return true;
}

bool ExitPELUNASimIO_OK(PelunaSimFile& sim) {
  if (sim.ncid == kVoid) {
    zlt::Out() << " ExitPELUNASimIO_OK: ncid is VOID. SimFile has not been initialised.\n";
    return false;
  }
  const int status = sim.file.Close();
  zltmethods::CheckNetCDFStatus(status, "NF_CLOSE");
  // After a failed close ncid keeps its value, so GETSIMFILEID_OK still returns it and a new
  // InitPELUNASimIO_OK is refused.
  if (status != NC_NOERR) {
    zlt::Out() << " ExitPELUNASimIO_OK: unable to close the SimFile.\n";
    return false;
  }
  sim.ncid = kVoid;
  return true;
}

int GETSIMFILEID_OK(const PelunaSimFile& sim) { return sim.ncid; }

}  // namespace pelunaio
