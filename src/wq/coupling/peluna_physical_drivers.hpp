// The grids of the hydrodynamic drivers other than the lake model: NAVRO (1),
// a three-dimensional sparse grid with a ghost cell below every column;
// PONTA (3), a dense grid of one layer that the model numbers itself; SOVARK
// (4), the wet columns of a driver's map, one layer; GRELD (5), which cannot
// be mapped. Each driver hands its arrays over in grid.source
// (peluna_driver_interface.hpp) before the initialisation; the mapping checks
// them and stops, naming the driver and the array, where one is too short or
// names a cell that does not exist, so nothing reads outside an array.
#pragma once

#include <span>

#include "wq/core/peluna_model.hpp"

namespace peluna_physical {

// What the initialisation hands the grid mapping: the driver's depth field
// (drivers 1, 3 and 4) and the lake's fetches, surface areas and thicknesses
// (driver 2, as TOVRAL_map takes them).
struct DriverGridArgs {
  peluna::DepthField depthField;
  std::span<const float> fetches, surfAreas, deltaZs;
};

// The grid mapping of the configured driver (model.run.DriverID), with the
// grid extents already in model.grid: TOVRAL_map, NAVRO_MAP, PONTA_map,
// SOVARK_MAP or GRELD_map, followed by the driver's confirmation line on
// standard output. Any other driver number stops the run.
void MapDriverGrid(peluna::Model& model, const DriverGridArgs& args);

// Driver 1. Copies the driver's maps, derives the column map with its bottom,
// surface and ghost rows, FSMb, the sediment maps and the processing vectors,
// clears the thickness of dry cells and of every column's top-layer cell in
// the driver's own array, computes the wind fetch, makes the first surface
// map and places the time-series point. Under this driver the step's short
// wave is one value per column: HYS.SHORTWAVE views grid.source.shortwave.
void NAVRO_MAP(peluna::Model& model, const peluna::DepthField& depthField);

// Driver 3: numbers the cells of an xn x yn grid of one layer itself. A grid
// of more than one layer is refused.
void PONTA_map(peluna::Model& model, const peluna::DepthField& depthField);

// Driver 4: the wet columns of the driver's map, one layer. A grid of more
// than one layer is refused; the time-series point must lie in a wet column.
void SOVARK_MAP(peluna::Model& model, const peluna::DepthField& depthField);

// Driver 5: cannot be mapped; stops the run.
[[noreturn]] void GRELD_map(peluna::Model& model);

// The wind fetch (m) of every column in the eight directions toward which the
// wind blows (north, north-east, ... north-west): the length of open water
// upwind of the column's surface cell, walked through the horizontal
// neighbour maps until the shore. Fills grid.DWQ.FETCH (sized by the caller).
void SET_FETCH(peluna::Model& model);

// The surface map of drivers 1, 3 and 4 (UPDATESURFACEMAP calls it): PONTA
// and SOVARK take each column's top cell as surface and its last wet cell as
// bottom, and a cell's thickness as its depth; NAVRO climbs from each
// column's bottom cell while the cell above holds water, sums the depths
// down to the ghost cell and follows the series level.
void UpdateSurfaceMapOtherDriver(peluna::Model& model);

// The time-series point of drivers 1, 3, 4 and 5 from the configured
// position (NAVRO counts is and js from 0), a level or a depth, moved to a
// wet cell where it is not in one; its depth from the driver's depth field.
// Driver 2 is placed by Get_FSMts(model).
void Get_FSMts(peluna::Model& model, const peluna::DepthField& depthField);

// Before every step of a driver other than the lake model: the driver's
// current thickness, temperature, salinity and velocities into the cells,
// and its surface fields, when it gives them, into the points' winds.
void RefreshDriverPhysics(peluna::Model& model);

}  // namespace peluna_physical
