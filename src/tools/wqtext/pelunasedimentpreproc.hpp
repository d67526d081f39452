// The sediment constants text file: a keyword-structured file
// (keywordfile.hpp) with four sections, each found by a pair of words:
// "INORGANIC" "PARTICLE" (the suspended-solid groups), "STATIC" "SEDIMENT"
// (static release rates), "DYNAMIC" "SEDIMENT" (the layered diagenesis model)
// and "ACID" "SULFATE" (acid sulfate soils). The line after a keyword pair is
// passed over; each section then takes its values from fixed lines:
//
//   INORGANIC PARTICLE  for des, diaSS, KeSS, tcs: a heading line, then the
//                       6 group values, one per line
//   STATIC SEDIMENT     heading, Thetased, heading, rSOs, KSOs, heading; then
//                       substance blocks, each opened by a line that names the
//                       substance (PO4, NH4, NO3, Si, DOC, DON, DOP, Fe, Mn, Su,
//                       Al, Zn, As, H+, Ni, Cd, Pb) in its first or second word
//                       and followed by its values, until a line "!---
//                       SEDIMENT"; then sedOrganicFrac, sedPorosity, resusRate,
//                       resusKT. Substances not named keep 0.
//   DYNAMIC SEDIMENT    heading, 19 values; heading, 42 rate constants;
//                       heading, ibc2, startSteady, flux_scale, POMVR and the
//                       method code of the initial organic matter (CO_I: one
//                       more line OM_top; LI_I: OM_top, OM_min, InitMinDepth,
//                       the depth at most xl; EX_I: OM_top, OM_cf)
//   ACID SULFATE        for zASS, KASS, sedDensity, AcidProdRate, flux_bf: a
//                       heading and 4 values, one per line; a heading and 4
//                       lines of flux_rn, flux_rn_max; a heading and 4 lines of
//                       flux_rw_a, flux_rw_d; two headings and the 21 stoich
//                       values in one read
//
// A value is the first value of its line (a name may follow it). A value that
// cannot be read is reported with the group, the constant and, for lists, its
// position, and stops the program (InputAndCheck).
#pragma once

#include <string>

#include "tools/wqtext/sectionflags.hpp"
#include "wq/simfile/pnconstants.hpp"

namespace pelunaSedimentPreproc {

// Reads the file (its name; trailing blanks are ignored) into the SS, ASS,
// Sediment and Diagenesis records and records which sections it held.
// Always true: a file that cannot be opened and a value that cannot be read
// stop the program inside. The static sediment section clears its group
// before reading; the other sections overwrite what they read.
bool ReadPelunaSedConstants(const std::string& fileName, pnlayout::Constants& constants,
                            pelunaConfigPreproc::SedSectionRead& sections);

// Writes the groups SS, Sediment, Diagenesis and ASS into an open simulation
// file in data mode whose water-quality layout is defined. False after the
// report of the first failure and the failing group's line.
bool WRITEPNSEDCONSTNCFIELDS(int ncid, const pnlayout::Constants& constants);

}  // namespace pelunaSedimentPreproc
