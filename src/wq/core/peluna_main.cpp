#include "wq/core/peluna_main.hpp"

#include <algorithm>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"

namespace peluna_main {

namespace {

[[noreturn]] void Abort(std::string_view routine, std::string_view line) {
  zlt::Out() << "****  ABORT(" << routine << ")  ****\n" << line << '\n';
  zlt::Stop();
}

[[noreturn, maybe_unused]] void IndexError(std::string_view what) {
  zlt::Out() << " ***! " << what << ":  index out of range\n";
  zlt::Stop(std::string(what) + ":  index out of range");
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

float* WQ3DType::a3dRow(int row) {
#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
  if (row < 1 || row > ngrids) IndexError("WQ3D%a3d");
#endif
  return a3d.data() + static_cast<std::size_t>(row - 1) * na3d;
}

float* WQ3DType::totRow(int row) {
#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
  if (row < 1 || row > ngrids) IndexError("WQ3D%tot");
#endif
  return tot.data() + static_cast<std::size_t>(row - 1) * ntot;
}

void DefineColumns(WQModel& model, std::span<const std::string> names3D, std::span<const std::string> names2D,
                   std::span<const int> transportCodes) {
  model.na3d = static_cast<int>(names3D.size());
  model.na2d = static_cast<int>(names2D.size());
  model.names3D.clear();
  for (const auto& name : names3D) model.names3D.push_back(ftext::Pad(name, kIdentWidth));
  for (int i = 0; i < kNumSpare3DIdents; ++i) model.names3D.push_back(std::string(kIdentWidth, ' '));
  model.names2D.clear();
  for (const auto& name : names2D) model.names2D.push_back(ftext::Pad(name, kIdentWidth));
  model.colEXTC = 0;
  for (int i = 0; i < model.na3d; ++i) {
    if (ftext::EqualPadded(names3D[i], "EXTC")) model.colEXTC = i + 1;
  }
  model.transportedCols.clear();
  for (std::size_t i = 0; i < transportCodes.size() && i < names3D.size(); ++i) {
    if (transportCodes[i] == 1) model.transportedCols.push_back(static_cast<int>(i) + 1);
  }
  model.columnsDefined = true;
}

void WQ_configuration(WQModel& model, int driverID, std::span<const std::string> symbols,
                      std::optional<bool> bblMixing) {
  if (!model.columnsDefined) {
    zlt::Out() << " WQ_configuration:  this build does not include the water-quality model.\n"
               << "    Set configDoWaterQuality to 0 to run the hydrodynamic model alone.\n";
    zlt::Stop("WQ_configuration:  water quality is not yet supported");
  }
  model.DriverID = driverID;
  if (bblMixing.has_value()) model.bblMixing = *bblMixing;
  if (model.colEXTC == 0) Abort("WQ_configuration", "  no light extinction column EXTC among the state columns");

  // Derived outputs: the selected symbols that name totals, in selection
  // order, numbered after the state columns.
  std::vector<std::string> selected(symbols.begin(), symbols.end());
  model.tot_lookup = simulateableclass::ExtractTotalsWordSymbsUsed(selected);
  model.ntot = static_cast<int>(model.tot_lookup.size());

  if (model.transportedCols.empty()) {
    zlt::Out() << "****  ABORT(WQ_configuration) ****\n"
               << "PELUNA invoked with no WQ variables set to be transported\n";
    zlt::Stop();
  }
  model.configured = true;
}

void WQ_initial(WQModel& model, int xn, int yn, int zn, float DT, float start, float latitude, float altitude,
                const XZArray& /*geometry*/, const XZArray& /*xSpacing*/, const XZArray& /*ySpacing*/,
                const XZArray& DZ) {
  // Only the lake driver's grid mapping is part of this interface.
  if (model.DriverID != kDriverTOVRAL) {
    Abort("WQ_initial", "  Driver ID# " + std::to_string(model.DriverID) + " is not supported!");
  }
  if (yn != 1) Abort("WQ_initial", "  yn /= 1, when using TOVRAL yn > 1 is nonsensical");
  if (DZ.nx() != xn || DZ.nz() != zn) {
    Abort("WQ_initial", "  The 3D vertical grid spacing array does not match the grid extents");
  }
  model.xn = xn;
  model.yn = yn;
  model.zn = zn;
  model.DT = DT;
  model.startTime = start;
  model.latitude = latitude;
  model.altitude = altitude;
  model.ngrids = xn * yn * zn;

  auto& s = model.WQ3D;
  s.ngrids = model.ngrids;
  s.na3d = model.na3d;
  s.ntot = model.ntot;
  s.a3d.assign(static_cast<std::size_t>(std::max(s.ngrids, 0)) * std::max(s.na3d, 0), 0.0f);
  s.tot.assign(static_cast<std::size_t>(std::max(s.ngrids, 0)) * std::max(s.ntot, 0), 0.0f);
  model.initialised = true;
}

void WQ_do(WQModel& model, int /*step*/, float sensorHeight, std::span<float> parExtinction,
           std::span<const float> /*stress1*/, std::span<const float> /*stress2*/) {
  if (!model.initialised) zlt::Stop("WQ_do:  the water-quality model has not been initialised");
  model.sensorHeight = sensorHeight;
  const std::size_t cells = std::min(parExtinction.size(), static_cast<std::size_t>(model.ngrids));
  for (std::size_t i = 0; i < cells; ++i) {
    parExtinction[i] = model.WQ3D.a3dRow(static_cast<int>(i) + 1)[model.colEXTC - 1];
  }
}

}  // namespace peluna_main
