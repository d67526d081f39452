// Vertical movement of everything that sinks, floats or swims in the water
// column: per-cell velocities of particles (Stokes' law, or a velocity given
// for water of 20 degC corrected for viscosity and density), of consumers,
// larvae and phytoplankton, and the position update that moves a state column
// by those velocities between the cells of each water column and lays what
// leaves the bottom into its settled store.
//
// Conventions: a velocity is in m/s, positive upward (rising) and negative
// downward (sinking), one value per entry of a cell list and in its order.
// Cells, columns and sediment points count from 0; kNoCell marks a map entry
// that names no cell. Every routine writes its result into the first span,
// whose length is that of the cell list; work arrays come from the settling
// state and are sized once.
#pragma once

#include <span>

#include <string>

#include "wq/core/peluna_model.hpp"
#include "wq/core/peluna_params.hpp"
#include "wq/core/peluna_state.hpp"
#include "wq/core/peluna_utilities_support.hpp"
#include "wq/transport/settling_state.hpp"

namespace peluna_settling {

inline constexpr int kNoCell = -1;

// What the settling reads of the grid and of the water of the step.
struct CellGrid {
  int DriverID = 2;      // 1 NAVRO, 2 TOVRAL, 3 PONTA, 4 SOVARK, 5 GRELD
  bool bbl = false;      // the lake grid has a second list of bottom-boundary-layer cells
  int zn = 0;            // rows of a layer list
  float DT = 0.0f;       // s, the water-quality time step
  bool itsf = false;     // volume-weighted means of the time series are kept
  // Per cell.
  std::span<const float> DZ;       // m, thickness
  std::span<const float> LZ;       // m, depth of the top of the cell below the surface
  std::span<const float> DX, DY;   // m, horizontal extents (read on the NAVRO grid only)
  std::span<const float> area;     // m^2, horizontal area (DZ x area the cell's volume)
  // m^2, under the lake model each layer's plan area at its top, which the
  // bed's rings are made of; empty under the other drivers.
  std::span<const float> planArea;
  std::span<const int> KM1, KP1;   // the cell below / above; the cell itself at an end of its column
  std::span<const int> CELL2COL;   // two-dimensional point (column)
  std::span<const int> BOT2SED;    // sediment point
  std::span<const float> temp;     // degC
  std::span<const float> density;  // kg m^-3
  std::span<const float> par;      // uE m^-2 s^-1, PAR at the top of the cell (light model)
  // Per sediment point: m^2 of lake bed under the point's cell.
  std::span<const float> sedArea;
  // Per column: its bottom cell, its surface cell, and (NAVRO only) the ghost
  // cell below its bottom; kNoCell where the column has none.
  std::span<const int> botCell, surfCell, ghostCell;
  peluna_utilities::DebugReport debug;

  // The content of cell x is displaced as a slab of its plan area (where
  // the grid has one) and of the thickness that holds the cell's volume over
  // it. A layer over a sloping bed holds less than its thickness times its
  // top area: its slab is thinner than the layer and lies at the layer's
  // bottom when it sinks (at its top when it rises), so that what crosses a
  // face in a step is the concentration times the distance times the face's
  // plan area, and what passes the bed the same over the ring.
  float SlabArea(std::size_t x) const { return x < planArea.size() ? planArea[x] : area[x]; }
  float SlabThickness(std::size_t x) const {
    if (x >= planArea.size()) return DZ[x];
    const float plan = planArea[x];
    return plan > 0.0f && area[x] < plan ? DZ[x] * (area[x] / plan) : DZ[x];
  }
  int Column(int cell) const { return CELL2COL[static_cast<std::size_t>(cell)]; }
  bool IsSurfaceCell(int cell) const { return surfCell[static_cast<std::size_t>(Column(cell))] == cell; }
};

// Volume-weighted mean of values (one per list entry) over the listed cells:
// weights thickness DZ x area under the lake grid (driver 2), thickness
// elsewhere; 0 when the listed cells hold no volume.
float VolumeMean(std::span<const float> values, std::span<const int> cells, int DriverID, std::span<const float> DZ,
                 std::span<const float> area);
inline float VolumeMean(std::span<const float> values, std::span<const int> cells, const CellGrid& grid) {
  return VolumeMean(values, cells, grid.DriverID, grid.DZ, grid.area);
}

// ---- particle velocities ------------------------------------------------------

// Stokes velocity averaged over one step along the path of the particle from
// cell to cell: rhoWater per cell, rhoParticle and mu (Pa s) per entry,
// diameter in m.
void SETTLINGVELUSINGSTOKES(std::span<float> w, std::span<const int> cells, std::span<const float> rhoWater,
                            std::span<const float> rhoParticle, std::span<const float> mu, float diameter,
                            const CellGrid& grid);

// A velocity w20 for water of 20 degC, corrected for the viscosity and the
// density of each cell (pw20 the reference density) and limited to the column.
void SETTLINGVELUSINGMUONLY(std::span<float> w, std::span<const int> cells, float w20, float pw20,
                            const CellGrid& grid, peluna::SettlingState& state);

// Settling of suspended-solid group g (0-based) and of organic pool p
// (0 labile, 1 refractory); keep their time-series velocities.
void SSOLSETTLINGVEL(std::span<float> w, int g, std::span<const int> cells, const peluna_params::SSParams& ss,
                     const CellGrid& grid, peluna::SettlingState& state);
void POMSETTLINGVEL(std::span<float> w, int p, std::span<const int> cells, const peluna_params::CNPParams& cnp,
                    const CellGrid& grid, peluna::SettlingState& state);

// ---- consumers and larvae -----------------------------------------------------

// Zooplankton do not move vertically: every velocity is 0.
void ZOOPSETTLINGVEL(std::span<float> w);

// Jellyfish group g (0-based): light-driven swimming plus the corrected vdk.
void JELLYSETTLINGVEL(std::span<float> w, int g, std::span<const int> cells, const peluna_params::Parameters& p,
                      const CellGrid& grid, peluna::SettlingState& state);

// Fish larvae, one velocity for every egg and larvae group: rise by day, sink
// by night; tsColumn is the column of the time-series location.
void LARVAESETTLINGVEL(std::span<float> w, std::span<const int> cells, const peluna_params::FishParams& fish,
                       int tsColumn, const CellGrid& grid);

// ---- phytoplankton ------------------------------------------------------------

// The stores and columns a phytoplankton group's velocity reads; each span
// holds one value per cell of the grid (empty where the group has no such
// store). DN is written (the variable-density store).
struct PhytoColumns {
  peluna::StridedView DN;           // density x biomass, written by model 0
  std::span<const float> IC, CN, CX;  // internal carbon stores
  std::span<const float> IN;          // internal nitrogen
  std::span<const float> NH4, NO3;    // over every cell
  bool hasCarbon = false;
};

struct PhytoSwitches {
  bool stokeSed = true;    // Stokes settling may carry matter into the sediment
  bool motilSed = true;    // motile migration may carry matter into the sediment
  bool printStep = false;  // a print step: the time-series diagnostics are written
  float chlaDivisor = 1000.0f;
};

// Velocity of phytoplankton group g (0-based), B its biomass per list entry.
void PHYTOSETTLINGVEL(std::span<float> w, int g, std::span<const float> B, const PhytoColumns& cols,
                      std::span<const int> cells, const peluna_params::Parameters& p, const PhytoSwitches& sw,
                      const CellGrid& grid, peluna::SettlingState& state);

// The cell at which G (one value per cell of the grid) peaks in the column
// searched for each listed cell.
void GETMAXLAYER(std::span<int> K, std::span<const float> G, std::span<const int> cells, const CellGrid& grid,
                 peluna::SettlingState& state);

// ---- position update ----------------------------------------------------------

// Moves one state column by one step: input and result hold one value per
// cell; store, when given, the column's settled amount per sediment point
// (concentration x m^3), updated at the points of the listed cells. Without a
// store what reaches the lake bed is reported lost. Cells must be listed in
// increasing order.
void UpdatePositions(std::span<float> result, std::span<const float> velocity, std::span<const float> input,
                     std::span<const int> cells, const peluna::SedView* store, const CellGrid& grid,
                     peluna::SettlingState& state);

// ---- the migration and settling step -------------------------------------------

// What the step reads besides the model and the grid.
struct SettlingInputs {
  int tsCell = 0;    // cell of the time-series location
  int tsColumn = 0;  // its two-dimensional (sediment) point
  bool printStep = false;
  // Descriptive names of the phytoplankton, zooplankton and jellyfish groups
  // by group number, for the debug report.
  std::span<const std::string> phytoNames, zooNames, jellyNames;
  // Per particulate mineral (the order of the mineral columns): the name of
  // its phase and its settling velocity for 20 degC, m/s.
  std::span<const std::string> mineralNames;
  std::span<const float> mineralVelocity;
};

// Moves every particulate or motile column of the state by one step: cells
// are the step's processing cells; those of negative thickness stay.
void MIGRATIONANDSETTLING(peluna::Model& m, std::span<const int> cells, const CellGrid& grid,
                          const SettlingInputs& in);

}  // namespace peluna_settling
