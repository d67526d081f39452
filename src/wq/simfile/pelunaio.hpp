// The water-quality simulation file of the hydrodynamic drivers that do not
// carry the water-quality inputs in their own simulation file (drivers 1, 3,
// 4 and 5): "PELUNA.nc", opened for reading and writing and kept open for the
// run. Under the lake model (driver 2) the inputs lie in the lake's own
// simulation file and this file is not used.
//
// The state of the file lives in a PelunaSimFile that the water-quality model
// owns (one per run); the file is closed when the object goes, also at a stop.
#pragma once

#include <string_view>

#include "common/ncfile.hpp"

namespace pelunaio {

inline constexpr int kVoid = -9999;  // handle of a file that is not open

struct PelunaSimFile {
  nc::File file;
  int ncid = kVoid;
};

// Opens the file (its name without trailing blanks). A second open while a
// file is open is refused with a message and the open file stays bound; a
// failed open leaves the handle VOID. False after the report of a failure.
bool InitPELUNASimIO_OK(PelunaSimFile& sim, std::string_view fileName);
// Closes the file; the handle goes back to VOID after a successful close.
bool ExitPELUNASimIO_OK(PelunaSimFile& sim);
// The handle, VOID when no file is open.
int GETSIMFILEID_OK(const PelunaSimFile& sim);

}  // namespace pelunaio
