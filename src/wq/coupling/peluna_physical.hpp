// Coupling of the water-quality cells to the lake model (driver 2): the grid
// mapping, its consistency check, the surface map that follows the water
// from step to step, the time-series point, the per-step packing of the
// lake's physics, the bed store that follows the bottom areas, and the
// per-cell accessors through which the processes read physics and geometry.
//
// The lake's per-layer values arrive as plain arrays (one value per layer
// list and slot, the list running fastest), never as lake objects: the
// water-quality model does not know the lake's layer store.
//
// Cell and point numbers count from 0 (peluna_grid.hpp); the grid positions
// printed in messages count from 1.
#pragma once

#include <span>
#include <string_view>

#include "wq/core/peluna_model.hpp"

namespace peluna_physical {

// Per (layer list, slot) values of the lake, list fastest: value (x, k) is
// values[k * lists + x], x and k from 0. Slot k of list x is row k of the
// water-quality grid (0 the uppermost); slots beyond zn are not read.
struct LakeLayerValues {
  std::span<const float> values;
  int lists = 0;
  int slots = 0;
  float At(int x, int k) const {
    return values[static_cast<std::size_t>(k) * static_cast<std::size_t>(lists) + static_cast<std::size_t>(x)];
  }
};

// ---- grid mapping ---------------------------------------------------------------

// Lays the lake's layer lists onto the grid: one column i per layer list, one
// cell per row; every cell wet, a bottom cell and a sediment point. Needs
// the extents in model.grid (xn, yn, zn; zn of at least 2) and fills every
// map, DWQ (SEDAREA 0 and SEDFACTOR 1 until the sediment initialisation),
// HYS, the processing vectors and the time-series point, HYS viewing the
// lake's step values through grid.airTempSrc, vapPresSrc and shortwaveSrc.
// fetches (m) and deltaZs (m) hold xn x zn values, list fastest; surfAreas
// is not read. Checks the maps (MAP_CHECK), makes the first surface map and
// places the time-series point (Get_FSMts). A cell count other than
// xn x yn x zn (yn not 1) stops the run.
void TOVRAL_map(peluna::Model& model, std::span<const float> fetches, std::span<const float> surfAreas,
                std::span<const float> deltaZs);

// Reports on standard output every wet cell whose neighbour in a direction
// does not name it back as its neighbour in the opposite direction. Changes
// nothing and never stops.
void MAP_CHECK(const peluna::Grid& grid);

// The grid position (0-based) of cell n; i, j and k are left as they are
// when no position holds n.
void GETXYZLOCATION(const peluna::Grid& grid, int n, int& i, int& j, int& k);

// ---- surface map ------------------------------------------------------------------

// Brings up to date what depends on where the water is: the bottom and
// surface rows of colMap, LZ, HEIGHT, with the bottom boundary layer KM1 and
// KP1, and the level of the time-series point; the other drivers' grids
// through UpdateSurfaceMapOtherDriver (peluna_physical_drivers.hpp). The
// first map, made by the grid mapping before the time-series point is
// placed, leaves the point alone.
void UPDATESURFACEMAP(peluna::Model& model);

// heights[i] = max(depths) - depths[i] for every depth.
void UPDATECELLHEIGHTS(std::span<float> heights, std::span<const float> depths);

// Turns the configured time-series point into a cell: clamps the layer list
// and level, converts a level into the depth of its cell's middle, finds the
// row that holds a configured depth. Under the other drivers the same as
// Get_FSMts(model, depthField) without a depth field.
void Get_FSMts(peluna::Model& model);

// ---- per-step packing ---------------------------------------------------------------

// Copies the lake's temperature (degC), salinity (psu), thickness (m) and
// plan area at the top (m2) of every slot into the cells, the wind of each
// list (m/s) onto its points and renews the surface map. With the layers'
// volumes (m3), a cell with water takes its layer's volume over its
// thickness as its area (DWQ.AREA; the plan area goes to DWQ.PLANAREA), so
// that the cell is as deep as its layer and holds its layer's volume; a
// layer over a sloping bed holds less than its thickness times its top
// area. Without them both are the plan area. The first packing also derives
// each cell's bed area from the plan areas; from then on AREA_TOVRAL, which
// follows every packing, keeps them. Each value array holds at least xn
// lists and zn slots; winds one value per list.
void Pack_TOVRAL(peluna::Model& model, const LakeLayerValues& temps, const LakeLayerValues& sals,
                 const LakeLayerValues& thicks, const LakeLayerValues& areas, std::span<const float> winds,
                 const LakeLayerValues& volumes = {});

// Keeps the settled store WQ3D.sed on the lake bed after the layers moved:
// takes the new layer plan areas (m2) into DWQ.PLANAREA (and into DWQ.AREA,
// unless the packing took the cells' areas from the layers' volumes), works
// out the bed ring of every cell from the new and from the previous plan
// areas, hands the contents of the old rings to the new rings that cover the
// same stretch of bed, from the deepest slot upwards, and stores the new
// rings in DWQ.SEDAREA. Matter on
// bed that the new water no longer covers stays in the lake, on the uppermost
// new ring with bed (the deepest slot when none has any); new bed starts
// empty.
// wetCells is the number of cells whose new thickness is not 0.
void AREA_TOVRAL(peluna::Model& model, const LakeLayerValues& newAreas, const LakeLayerValues& oldAreas,
                 int wetCells);

// ---- accessors ------------------------------------------------------------------------
// Each writes into out (as long as the list) the field of the listed cells
// (points), in list order. Options are compared with trailing blanks
// removed, case kept.

// degC; "K" or "Kelvin" gives kelvin.
void GETTEMP(std::span<float> out, const peluna::Grid& grid, std::span<const int> cells, std::string_view units = {});
// psu
void GETSALINITY(std::span<float> out, const peluna::Grid& grid, std::span<const int> cells);
// m below the surface: the cell's top; "mid"/"MID" its middle, "bot"/"BOT" its bottom.
void GETDEPTH(std::span<float> out, const peluna::Grid& grid, std::span<const int> cells,
              std::string_view position = {});
// m above the deepest top face
void GETHEIGHTS(std::span<float> out, const peluna::Grid& grid, std::span<const int> cells);
void GETDZ(std::span<float> out, const peluna::Grid& grid, std::span<const int> cells);  // m
void GETDX(std::span<float> out, const peluna::Grid& grid, std::span<const int> cells);  // m
void GETDY(std::span<float> out, const peluna::Grid& grid, std::span<const int> cells);  // m
// m2 of bed under each listed sediment point; a point beyond sgrids stops the
// run before anything is written.
void GetSedArea(std::span<float> out, const peluna::Grid& grid, std::span<const int> points);

// Bathymetry (m). No driver of this system supplies one: while the grid holds
// none, each of these stops the run saying so.
float AverageWaterLevel(const peluna::Model& model, std::span<const int> points);
void GetBathy(std::span<float> out, const peluna::Model& model, std::span<const int> points);

}  // namespace peluna_physical
