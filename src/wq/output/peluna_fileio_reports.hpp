// The text reports of the water-quality model: the configuration report
// (peluna_confg.out, with the topography map Files/Topography), the
// parameter report (peluna_param.out) and the debug tables that frame every
// step in peluna_debug.out.
#pragma once

#include <array>
#include <span>

#include "wq/biology/phyto_state.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/output/peluna_gridview.hpp"
#include "wq/output/peluna_units.hpp"

namespace peluna_fileio {

inline constexpr std::string_view kTopographyName = "Files/Topography";
inline constexpr std::string_view kParamReportName = "peluna_param.out";

// What the initialisation hands the configuration report besides the model
// and its grid.
struct ConfigReportInputs {
  // Water depth at each grid position (m), (x, y) at x + xn * y: the depth
  // map the driver gave the initialisation.
  std::span<const float> depthMap;
  // The time-series location as the grid mapping fixed it, numbered from 1
  // as reported: its level, cell and sediment point, and its positions in
  // the wet point vector (vs), at its surface (vss) and bottom (vsb), in the
  // bottom vector (vsc) and in the two-dimensional wet point vector (vs2).
  int tsLevel = 0, tsCell = 0, tsPoint = 0;
  int vs = 0, vss = 0, vsb = 0, vsc = 0, vs2 = 0;
  float windSensorHeight = 10.0f;  // m; the step sets it, so 10 at initialisation
  // Phytoplankton groups treated as microphytobenthos, by group number.
  peluna::PhytoGroupFlags mpbFlag{};
  // Forcing: the numbers of boundary-inflow and three-dimensional forcing
  // sets and, per three-dimensional column (column c at [c - 1]), non-zero
  // where some set of the kind supplies it.
  int nForcBnd = 0, nForc3D = 0;
  std::span<const int> inflowForced, forced3D;
};

// Writes the set-up summary into the open configuration report and the
// depth map into Files/Topography.
void WRITEWQCONFIG(peluna::Model& model, const GridView& grid, const ConfigReportInputs& inputs,
                   peluna_units::Units& units);

// Writes peluna_param.out in the run's folder: the constants the model runs
// with, section by section, every configured group with its own.
void WRITEPARAMSFILE(peluna::Model& model);

// The physics the debug tables read: per cell temperature (degC), salinity
// (psu) and density (kg/m^3); per two-dimensional point the two wind
// components (m/s).
struct StepPhysics {
  std::span<const float> temperature, salinity, density;
  std::span<const float> windU, windV;
};

// The first action of a step with the debug switch on: the step line in
// peluna_force.out; peluna_debug.out written again from its start with the
// ranges of every state column and of the physics the step starts from; the
// overflow and underflow checks; the cost of the previous step. An overflow
// (above 1e30) of the water-column state at an active cell stops the run.
void WRITESTARTOFDEBUG(peluna::Model& model, const GridView& grid, const StepPhysics& physics, int step);

// The last action of such a step: the ranges after the step, the step's
// cost, and peluna_debug.out closed.
void WRITEENDOFDEBUG(peluna::Model& model, const GridView& grid, const StepPhysics& physics);

}  // namespace peluna_fileio
