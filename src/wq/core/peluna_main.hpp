// Entry operations of the water-quality model, as the hydrodynamic driver
// calls them: WQ_configuration once (peluna_configuration.hpp), WQ_initial
// once and WQ_do once per time step, all on the driver's one peluna::Model.
//
// The state record WQ3D is row-major: row r (one cell) holds its na3d state
// columns contiguously, so a layer of the driver views one row through a
// plain pointer; a column over all cells is a strided view.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "wq/core/peluna_configuration.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_main {

// Hydrodynamic drivers and the keyword width: the model's.
using peluna::kDriverGRELD;
using peluna::kDriverNAVRO;
using peluna::kDriverPONTA;
using peluna::kDriverSOVARK;
using peluna::kDriverTOVRAL;
using peluna::kIdentWidth;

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
  // Inline: the lake's packing reads every cell of these arrays each step.
  std::size_t Offset(int x, int z) const {
#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
    if (x < 1 || x > nx_ || z < 1 || z > nz_) OutOfRange();
#endif
    return static_cast<std::size_t>(z - 1) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x - 1);
  }
  [[noreturn]] static void OutOfRange();
  int nx_ = 0;
  int nz_ = 0;
  std::vector<float> values_;
};

// Initialisation: grid extents, time step [s], start (ordinal date),
// latitude [deg], altitude [m], the driver's grid description (under the
// lake model the depths of its rows, xn x zn; under the other drivers their
// depth field, xn x yn), the x and y spacing (the lake's wind fetches and
// surface areas) and the cell thicknesses (the lake's; the other drivers
// leave spacing and thicknesses empty and hand their arrays over in
// grid.source beforehand). Maps the grid, fixes the time steps, allocates the
// state, reads the initial conditions, opens the time series, writes the
// reports and sets every configured process up. Driver 5 and unknown
// drivers stop.
void WQ_initial(peluna::Model& model, int xn, int yn, int zn, float DT, float start, float latitude, float altitude,
                const XZArray& geometry, const XZArray& xSpacing, const XZArray& ySpacing, const XZArray& DZ);

// The time step and the intervals of the run: DT [s] and the start date
// are kept; the print and time-series intervals are raised to one step
// (warning on standard output and in the configuration report), then the
// time-series interval in steps, the phytoplankton sediment survival in
// steps, the steps to the first midnight and the geochemistry interval
// follow. Conversions of large ratios saturate. A step below one second
// stops the run.
void SetTimeSteps(peluna::Model& model, float DT, float start, float latitude);

// The state WQ3D over the mapped grid: a3d, sed and tot keep the values of
// a table the driver has already shaped as needed (a restart), the
// exchange buffer is always made anew and cleared. With the print switch
// on, the bounds of a3d, sed and tot are reported.
void AllocateState(peluna::Model& model);

// Whether step `step` (1, 2, ...) prints the time series: a multiple of the
// interval. An interval of 0 (or below) means no time series.
inline bool IsTimeSeriesStep(int step, int tsInterval) { return tsInterval > 0 && step % tsInterval == 0; }

// One step: the step number (1 for the first of the run), the wind-sensor
// height [m], the PAR extinction of every cell out (as many cells as the
// span holds; nothing without light) and the bottom stresses in (both or
// neither; under the lake model the first component is given from the
// bottom row up). Under the lake model derived values are left to it, which
// asks for them before it writes profiles; under the other drivers they are
// computed at the end of every step, and the driver's per-cell physics and
// surface fields are taken from its arrays at the start of the step.
void WQ_do(peluna::Model& model, int step, float sensorHeight, std::span<float> parExtinction = {},
           std::span<const float> stress1 = {}, std::span<const float> stress2 = {});

// Copies the step record into the state for the listed cells and every
// sediment point, every column but the last (the extinction, which the
// light model writes itself): a column the processes left as a new value is
// copied, a column left as a change is added, a settled store kept at or
// above 0.
void UPDATEWQWITHWQ3F(peluna::Model& model, std::span<const int> vec);

// The weighted domain mean of every three-dimensional column into the
// frame's domainMeans.
void DomainMeans(peluna::Model& model);
// Whether every value of the state in the cells (the step's wet cells) and
// in the sediment points under them is finite; WQ_do stops, naming the first
// value that is not, when one is not.
bool StateFinite(const peluna::Model& model, std::span<const int> cells);

// The end of a run: closes the time series that the run's end closes first,
// then flushes and closes every other output file of the model. Nothing
// when the model was never initialised.
void CLOSE_TS_FILES(peluna::Model& model);

}  // namespace peluna_main
