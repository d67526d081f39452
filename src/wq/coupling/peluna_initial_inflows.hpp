// The cells at which the boundary inflows enter the grid of a
// three-dimensional driver (NAVRO): from the locations the driver reports
// per inflow, or from the driver's bathymetry map and cell maps. Both fill
// model.forcing.bnd_locs.
#pragma once

#include <span>

#include "wq/core/peluna_model.hpp"

namespace peluna_initial {

// What the driver reports of its inflows: per inflow m (0-based) the cells
// of its locations l, at m * perInflow + l (kNoCell where none), the face
// code of each location (its first character: I the cell itself when one of
// its four horizontal neighbours is wet; F, B, R, L the dry neighbour at
// i+1, i-1, j+1, j-1 of a wet cell), and its reference number.
struct DriverInflows {
  int perInflow = 0;
  int inflows = 0;
  std::span<const int> locations;
  std::span<const char> faces;
  std::span<const int> references;
};

// Checks the driver's inflows against the boundary inflows of the forcing
// (their count and references; a bathymetry value counts by its whole
// metres), lists the entry cells of each, warns of an inflow without one on
// standard output, and appends the inflow locations to the configuration
// report. Inflows beyond the smaller of the two counts get no cells. A
// driver without inflows leaves bnd_locs as it is. A location naming a cell
// that does not exist stops the run.
void Get_NAVRO_inflows(peluna::Model& model, const DriverInflows& driver);

}  // namespace peluna_initial

namespace peluna_physical {

// The entry cells of each boundary inflow from the driver's maps: every
// horizontal position (i, j) whose bathymetry (xn x yn values, i fastest)
// equals an inflow's value adds the cells that each of the four cell maps
// (xn x yn x zn values, i fastest, kNoCell where none) holds there, level by
// level. Writes nothing.
void GET_INFLOWS(peluna::Model& model, std::span<const float> bathymetry, std::span<const int> map1,
                 std::span<const int> map2, std::span<const int> map3, std::span<const int> map4);

}  // namespace peluna_physical
