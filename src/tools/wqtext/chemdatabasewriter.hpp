// Writer of the chemical database into the water-quality part of a
// simulation file (layout in wq/simfile/pndatabaselayout.hpp).
//
// Unlike the constant groups, whose variables the layout definition creates
// beforehand, the database group is defined here, since its dimensions are
// the numbers of components, species and phases read: the writer re-enters
// define mode, defines the dimensions, the variables and GEOCHEM_NOTE,
// leaves define mode and writes the records row by row, in store order.
// Without phases it defines no Num_Phases dimension and no PP_ variable.
#pragma once

#include "tools/wqtext/chemdatabase.hpp"
#include "tools/wqtext/sectionflags.hpp"

namespace pelunaGeochemPreproc {

// ncid is the open simulation file in data mode, and is left in data mode.
// When the geochemistry file had no database section, writes the line
// "No Geochemistry Database Info to Write to NC File" and adds nothing.
// Always true: every netCDF failure stops the program, as does a second
// dimension of length 0 (no species and no components, say), which a classic
// file cannot hold.
bool writePNGeochemNCFields(int ncid, const pelunaConfigPreproc::GeochemSectionsFound& found,
                            const geochemsections::DatabaseStores& stores);

}  // namespace pelunaGeochemPreproc
