// Entry operations of the water-quality model and the state they share with
// the hydrodynamic driver.
//
// The driver calls WQ_configuration once, WQ_initial once and WQ_do once per
// time step. This build carries only that interface: the model's processes,
// its input loading and its reports are not part of it. WQ_configuration
// therefore refuses a run (a stop with a clear message) unless the column
// tables have been defined beforehand through DefineColumns, which the
// driver's tests use to stand in for the model's own column numbering.
//
// The state record WQ3D is row-major: row r (one cell) holds its na3d state
// columns contiguously, so a layer of the driver views one row through a
// plain pointer; a column over all cells is a strided view.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wq/core/peluna_columns.hpp"
#include "wq/core/peluna_run.hpp"
#include "wq/coupling/peluna_identifiers.hpp"

namespace peluna_main {

// Hydrodynamic drivers, keyword width and spare keyword entries: the model's.
using peluna::kDriverGRELD;
using peluna::kDriverNAVRO;
using peluna::kDriverPONTA;
using peluna::kDriverSOVARK;
using peluna::kDriverTOVRAL;
using peluna::kIdentWidth;
inline constexpr int kNumSpare3DIdents = peluna::kNumSpare3D;

// A real array over the driver's grid: x is the layer list (1..nx), z the row
// within the list (1..nz). Stored with x running fastest.
class XZArray {
 public:
  XZArray() = default;
  XZArray(int nx, int nz, float fill = 0.0f);

  int nx() const { return nx_; }
  int nz() const { return nz_; }
  float& operator()(int x, int z) { return values_[Offset(x, z)]; }
  float operator()(int x, int z) const { return values_[Offset(x, z)]; }
  void Fill(float value);
  std::span<float> values() { return values_; }
  std::span<const float> values() const { return values_; }

 private:
  std::size_t Offset(int x, int z) const;
  int nx_ = 0;
  int nz_ = 0;
  std::vector<float> values_;
};

// The water-quality state ("Water quality data structure"), rows 1..ngrids.
struct WQ3DType {
  int ngrids = 0;
  int na3d = 0;  // columns 1..na3d of a3d
  int ntot = 0;  // columns na3d+1..na3d+ntot of tot
  std::vector<float> a3d;  // ngrids x na3d, row-major
  std::vector<float> tot;  // ngrids x ntot, row-major

  // First element of row r (1-based) of a3d, respectively tot.
  float* a3dRow(int row);
  float* totRow(int row);
};

// Module data of the model that the driver reads.
struct WQModel {
  int DriverID = -9999;
  bool bblMixing = false;

  int na3d = 0;     // three-dimensional state columns
  int na2d = 0;     // two-dimensional (benthic) state columns
  int ntot = 0;     // derived outputs selected by the driver
  int ngrids = 0;   // cells of the grid, set by WQ_initial
  int colEXTC = 0;  // light extinction column of a3d
  std::vector<int> transportedCols;  // ascending; columns the driver transports

  std::vector<std::string> names3D;     // na3d + spare entries, 10 characters
  std::vector<std::string> names2D;     // na2d entries, 10 characters
  std::vector<std::string> tot_lookup;  // ntot entries (columns na3d+1..), 32 characters

  WQ3DType WQ3D;

  // Grid extents and run parameters kept by WQ_initial.
  int xn = 0, yn = 0, zn = 0;
  float DT = 0.0f;
  double startTime = 0.0;
  float latitude = 0.0f;
  float altitude = 0.0f;
  float sensorHeight = 10.0f;

  bool columnsDefined = false;
  bool configured = false;
  bool initialised = false;
};

// Column tables that the model's configuration would produce: the state
// identifiers in column order (the last one "EXTC"), the benthic identifiers
// and the transport code of every state column (1 = transported by the
// driver). For the driver's tests; a build with the full model numbers its
// columns itself.
void DefineColumns(WQModel& model, std::span<const std::string> names3D, std::span<const std::string> names2D,
                   std::span<const int> transportCodes);

// Configuration: driver number, the driver's selected output symbols and,
// optionally, its bottom-boundary-layer mixing switch. Fixes na3d, ntot,
// colEXTC, the transported columns and the derived-output table. Stops when
// the model's columns are not available (water quality is not supported by
// this build) or when no column is transported.
void WQ_configuration(WQModel& model, int driverID, std::span<const std::string> symbols,
                      std::optional<bool> bblMixing = std::nullopt);

// Initialisation: grid extents, time step [s], start (ordinal date),
// latitude [deg], altitude [m], row depths, fetches (x spacing), y spacing
// and cell thicknesses (all xn x zn; y extent 1). Allocates WQ3D with
// ngrids = xn * yn * zn cells. Under the lake driver yn must be 1.
void WQ_initial(WQModel& model, int xn, int yn, int zn, float DT, float start, float latitude, float altitude,
                const XZArray& geometry, const XZArray& xSpacing, const XZArray& ySpacing, const XZArray& DZ);

// One step: the step number, the wind-sensor height [m], the PAR extinction
// of every cell out (may be empty) and the bottom stresses in (may be
// empty). This interface carries no processes: the state is left as it is
// and the extinction handed back is the state's extinction column.
void WQ_do(WQModel& model, int step, float sensorHeight, std::span<float> parExtinction = {},
           std::span<const float> stress1 = {}, std::span<const float> stress2 = {});

}  // namespace peluna_main
