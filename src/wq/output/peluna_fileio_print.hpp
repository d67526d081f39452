// Grid-map writers: each dumps one field of the water-quality grid into a
// file of its own (plan views, vertical sections, three-dimensional blocks)
// and closes it again before it returns; none keeps anything between calls.
//
// Plan views have one line per grid row, the highest y first; sections one
// line per level, level 1 (the top) first; three-dimensional files a block
// per level from the bottom level zn up, each block a plan view. A row of
// more than 1000 values goes on in the next line. A position without a cell
// or column shows 0.0 (-0.01 in the three-dimensional text files). Values
// too wide for their field are written as asterisks.
//
// Fields are indexed 0-based by cell, by column (two-dimensional point) or,
// for the two-dimensional arrays, at x + xn * y; each must hold every entry
// the maps can name, which is not checked. Levels, section indexes and the
// selector keep the numbering of the grid: 1 to zn from the top.
//
// A file is created when missing and otherwise written again from its start
// (at its end where `append` is true). A file that cannot be opened, written
// or read stops the run as an untested failure naming it.
#pragma once

#include <span>
#include <string_view>

#include "wq/output/peluna_gridview.hpp"
#include "wq/output/peluna_units.hpp"

namespace peluna_fileio {

// Selectors of PRINT_XY beyond the levels 1 to zn.
inline constexpr int kSelectSedimentPoint = -1;
inline int SelectBottomCell(const GridView& g) { return g.zn + 1; }
inline int SelectSurfaceCell(const GridView& g) { return g.zn + 2; }

// Plan view of a per-cell field, 1000(F9.4,1X): at (x, y) the field at the
// cell of level `selector`, at the column's bottom cell (zn + 1), at its
// surface cell (zn + 2) or, for -1, the per-sediment-point field at the
// column's sediment point.
void PRINT_XY(peluna_units::Units& units, const GridView& g, int selector, std::span<const float> field,
              std::string_view name, bool append = false);

// A two-dimensional array (the driver's depth map), 1000(F8.3,1X).
void PRINT_2C(peluna_units::Units& units, const GridView& g, std::span<const float> array, std::string_view name);

// Plan view of a per-column field, 1000(F8.4,1X).
void PRINT_2D(peluna_units::Units& units, const GridView& g, std::span<const float> field, std::string_view name,
              bool append = false);

// The per-cell field at row `selector` (1 to zn + 2) of each column's cell
// table, as a plan view by PRINT_2D.
void PRINT_XY1(peluna_units::Units& units, const GridView& g, int selector, std::span<const float> field,
               std::string_view name);

// Three-dimensional text file of a per-column field, 1000(E11.4,1X): the
// field's value at the cell of each column whose depth range holds the
// column's `depth` (m), 0.0 at the other cells.
void WRITE_3DF(peluna_units::Units& units, const GridView& g, std::span<const float> field,
               std::span<const float> depth, std::string_view name);

// Three-dimensional text file of a per-cell field, 1000(F8.2,1X); a cell
// that is not a wet point shows its value per unit bed area.
void WRITE_3DA(peluna_units::Units& units, const GridView& g, std::span<const float> field, std::string_view name);

// The same values in binary records (0.0 where there is no cell), one
// record of xn values per level and row; READ_3D reads them back into a
// per-cell field, which it clears first.
void WRITE_3D(peluna_units::Units& units, const GridView& g, std::span<const float> field, std::string_view name);
void READ_3D(const peluna_units::Units& units, const GridView& g, std::span<float> field, std::string_view name);

// Vertical sections of a per-cell field at x = i or at y = j (1-based),
// 1000(F8.3,1X). Under the drivers other than the lake model with tmode
// above 3 the section at y = j shows 0.0 at the boundary cells.
void PRINT_XZ(peluna_units::Units& units, const GridView& g, int i, std::span<const float> field,
              std::string_view name, bool append = false);
void PRINT_YZ(peluna_units::Units& units, const GridView& g, int driverID, int tmode, int j,
              std::span<const float> field, std::string_view name, bool append = false);

}  // namespace peluna_fileio
