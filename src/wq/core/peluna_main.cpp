#include "wq/core/peluna_main.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace peluna_main {

namespace {

constexpr std::string_view kBanner = "------------------------oo0***0oo--------------------------";

[[noreturn]] void Abort(std::string_view line) {
  zlt::Out() << "****  ABORT(WQ_initial)  ****\n" << line << '\n';
  zlt::Stop();
}

[[noreturn, maybe_unused]] void IndexError(std::string_view what) {
  zlt::Out() << " ***! " << what << ":  index out of range\n";
  zlt::Stop(std::string(what) + ":  index out of range");
}

// A service that later work provides: the run is refused when it is reached.
[[noreturn]] void NotYetSupported(std::string_view routine, std::string_view what) {
  zlt::Stop(std::string(routine) + ":  " + std::string(what) + " is not yet supported");
}

}  // namespace

XZArray::XZArray(int nx, int nz, float fill)
    : nx_(std::max(nx, 0)), nz_(std::max(nz, 0)), values_(static_cast<std::size_t>(nx_) * nz_, fill) {}

void XZArray::Fill(float value) { std::fill(values_.begin(), values_.end(), value); }

std::size_t XZArray::Offset(int x, int z) const {
#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
  if (x < 1 || x > nx_ || z < 1 || z > nz_) IndexError("XZArray");
#endif
  return static_cast<std::size_t>(z - 1) * nx_ + (x - 1);
}

void WQ_initial(peluna::Model& m, int xn, int yn, int zn, float /*DT*/, float /*start*/, float /*latitude*/,
                float altitude, const XZArray& /*geometry*/, const XZArray& /*xSpacing*/,
                const XZArray& /*ySpacing*/, const XZArray& DZ) {
  zlt::Out() << '\n' << kBanner << '\n' << "        Starting PELUNA Initialization (WQ_initial)\n" << '\n';
  m.debug.currentStep = 1;
  peluna::DebugLine(m.debug, "Start initialisation");
  m.run.altitude = altitude;
  m.run.xn = xn;
  m.run.yn = yn;
  m.run.zn = zn;
  const int driver = m.run.DriverID;
  if (driver < peluna::kDriverNAVRO || driver > peluna::kDriverGRELD) {
    Abort("  Driver ID# " + ffmt::I0(driver) + " is not supported!");
  }
  if (driver != peluna::kDriverTOVRAL) NotYetSupported("WQ_initial", "the grid mapping of driver " + ffmt::I0(driver));
  // The lake's cell thicknesses must match its extents.
  if (DZ.nx() != xn || DZ.nz() != zn) {
    Abort("  The 3D vertical grid spacing array does not match the grid extents");
  }
  if (yn != 1) Abort("  yn /= 1, when using TOVRAL yn > 1 is nonsensical");
  NotYetSupported("WQ_initial", "the lake model's grid mapping (TOVRAL_map) and the water-quality initialisation");
}

void WQ_do(peluna::Model& /*model*/, int /*step*/, float /*sensorHeight*/, std::span<float> /*parExtinction*/,
           std::span<const float> /*stress1*/, std::span<const float> /*stress2*/) {
  NotYetSupported("WQ_do", "the water-quality step");
}

}  // namespace peluna_main
