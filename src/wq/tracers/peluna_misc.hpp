// Per-step services of the water-quality step and two constituents of its
// own: the clock and the 3-D forcing refresh, the water density with the
// weight of suspended particles, the bottom-light sums and the decaying
// colour tracer, the hydrodynamic time series, the bottom shear stress from
// currents and wind waves, and the inorganic suspended solids.
//
// Conventions: cells, points and list positions count from 0; column numbers
// are the model's 1-based numbers. The step record WQ3F holds the changes of
// one step (a process that computes a new value leaves new - old there); its
// a3d row k belongs to the k-th cell of the step's water-cell list, its sed
// and buf rows to the sediment points themselves. Rates are per day.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>

#include "wq/core/peluna_model.hpp"

namespace peluna_misc {

// What the services read of the grid and the water of the step (the
// geometry and physics records), one entry per cell unless said otherwise.
struct CellData {
  std::span<const float> DZ;       // m, thickness
  std::span<const float> LZ;       // m, depth of the top of the cell below the surface
  std::span<const float> area;     // m^2, the cell's area (DZ x area its volume)
  // m^2, under the lake model the layer's plan area at its top; empty under
  // the other drivers.
  std::span<const float> planArea;
  // The plan area at the top of cell c: what the surface and the fetch are
  // made of.
  float PlanArea(std::size_t c) const { return c < planArea.size() ? planArea[c] : area[c]; }
  std::span<const float> DX, DY;   // m, horizontal extents
  std::span<const int> KM1;        // the cell below; the cell itself at the bottom
  std::span<const int> BOT2SED;    // sediment point of a bottom cell
  std::span<const int> WPM;        // non-zero for a wet cell
  std::span<const float> temp;     // degC
  std::span<const float> salt;     // psu
  std::span<const float> uVel, vVel, wVel;  // m/s, current components (NAVRO only)
  std::span<float> density;        // kg m^-3, written by CALCWATERDENSITY
  // Per two-dimensional point.
  std::span<const float> windX, windY;  // m/s
  std::span<const int> surfCell;        // its surface cell, -1 where none
  std::span<const float> fetch;         // m, 8 direction sectors per point
  // Per sediment point.
  std::span<const int> SED2BOT;         // the bottom cell above it
  std::span<const float> sedArea;       // m^2
};

// ---- clock and forcing refresh ------------------------------------------------

// Date, day of year and model time of step `step` (the date `step` time steps
// after the start); with pmode on a print step, "   Start PELUNA" and the
// step number to standard output.
void SIMTIME(peluna::Model& m, int step, bool printStep);

// Refresh of the 3-D forcing of step `step`: with forcing regions, hands the
// forcing set to the forcing engine and, on print steps with recorded
// columns, appends a row of the forced change at the time-series cell to
// errorFile ("Files/3Derror.dat").
void WQ_DATA_UPDATE(peluna::Model& m, int step, int nForcingRegions, int tsCell, bool printStep,
                    const CellData& cell, std::ostream* errorFile);

// ---- density, light sums, tracer ----------------------------------------------

// Density of every cell: the equation of state at the depth of the cell's
// top for wet cells of some thickness, 0 elsewhere, plus the particles.
void CALCWATERDENSITY(const peluna::Model& m, const CellData& cell, peluna::TracerState& state);
// Excess weight of the suspended particles of every cell, kg m^-3.
void RETURNPNDENSADDITIONS(std::span<float> addition, const peluna::Model& m, const CellData& cell);

// Adds the PAR at the bottom cell of every listed point to the light sum of
// the point (WQ3D buf column 1) and counts the step (column 2); clears the
// three step accumulators of WQ3F buf. parAtCells: PAR of every cell as the
// light model holds it.
void AVERAGES(peluna::Model& m, std::span<const int> points, std::span<const float> parAtCells,
              const CellData& cell);

// One step of first-order change of the colour tracer at its constant rate,
// kept non-negative.
void DOTRACER(peluna::Model& m, std::span<const int> cells);

// ---- hydrodynamic time series -------------------------------------------------

struct HydroSeriesFiles {
  std::ostream* wc = nullptr;   // Files/Hydrodynamics.WC
  std::ostream* its = nullptr;  // Files/Hydrodynamics.ITS (integrated series)
  std::ostream* var = nullptr;  // Files/Hydrodynamics.VAR
};

void PRINTHYDRODYNAMIXTS(const peluna::Model& m, peluna::TracerState& state, const CellData& cell,
                         std::span<const int> cells, std::span<const int> points, int tsCell, int tsPoint,
                         int tsLayer, float surfaceShortwave, const HydroSeriesFiles& files);

// ---- bottom shear stress ------------------------------------------------------

// Bottom shear stress [N m^-2] at the sediment points whose bottom cells are
// c: the current part (from the driver's stresses tau1, tau2 when given, else
// from the current velocity) plus the wind-wave part. D50: mean particle
// diameter [m]; vs2: position of the time-series point in the list.
void BOTTOMSHEARSTRESS(std::span<float> S, float D50, std::span<const int> c, const peluna::Model& m,
                       const CellData& cell, int vs2, peluna::TracerState& state,
                       std::optional<std::span<const float>> tau1 = std::nullopt,
                       std::optional<std::span<const float>> tau2 = std::nullopt);

// ---- suspended solids ---------------------------------------------------------

struct SolidsSeriesFiles {
  std::ostream* wc = nullptr;   // Files/SuspSolids.WC
  std::ostream* its = nullptr;  // Files/SuspSolids.ITS
};

// New concentration of every group at every listed cell, N(k, s) at
// N[k * nsol + s]: what the step's other processes changed, plus what the
// bottom stress (WQ3F buf, the bottom-stress slot) resuspends from the
// settled store; the store's change goes into WQ3F sed. sedRefMass: the
// settled amount of each group's column at the time-series point at the
// start of the run. vsb: position in the list of the bottom cell of the
// time-series column.
void SUSPENDEDSOLIDS(std::span<float> N, peluna::Model& m, std::span<const int> cells, std::span<const int> points,
                     const CellData& cell, std::span<const float> sedRefMass, int tsCell, int vsb, bool printStep,
                     std::span<const float> tsStepChange, std::span<const float> tsMeanStepChange,
                     const SolidsSeriesFiles& files);

}  // namespace peluna_misc
