// The set-up of the time-varying forcing: reading the boundary and
// three-dimensional forcing control texts, building both forcing sets, and
// placing the three-dimensional regions on the cells of the grid.
#pragma once

namespace peluna {
struct Model;
}

namespace peluna_initial {

// Reads the control texts named by bnd_name and for_name (each "NULL" for
// none), keeping every inflow's and region's identifier and bathymetry value
// and marking every column named in the three-dimensional control text as
// imposed by forcing (not simulated); then builds the three-dimensional and
// the boundary forcing sets at the start time of the run. An inflow or region
// identifier longer than 10 characters, or a negative count, stops the run
// naming the control text.
void WQ_Data_init(peluna::Model& model);

// Places the three-dimensional forcing regions on the wet cells of the
// grid's list `vec` (kNoCell for an empty slot): with `for3df` every region
// covers them all; otherwise each region takes the cells whose column depth
// (LZ, m, of the column's bottom cell) lies between the next smaller region
// value and its own. Regions that force different numbers of variables, or
// bands without any cell, abandon the three-dimensional forcing with a
// warning. Writes the region table to the configuration report.
// Under the lake model the depth-dependent regions follow the layers (see
// PlaceForcingRegions): their rows hold room for every cell of the grid, and
// the check of the deepest cell against the largest region value waits for
// the lake's own layers.
void GET_FORCELOC(peluna::Model& model, bool for3df);

// Places the depth-dependent regions again on the cells' current depths
// (LZ), as GET_FORCELOC placed them, when they follow the lake's layers;
// nothing otherwise. Called by every surface map of the lake, so the regions
// cover the same depths whatever the layers' number and thickness. At the
// first call on packed layers it warns when the deepest cell lies below the
// largest region value. Allocates nothing and writes no report.
void PlaceForcingRegions(peluna::Model& model);

}  // namespace peluna_initial
