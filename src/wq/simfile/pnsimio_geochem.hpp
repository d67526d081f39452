// The chemical database of the water-quality part of a simulation file
// (layout in pndatabaselayout.hpp), read once at configuration into the
// record the geochemical set-up works on (wq/chemistry/gcdatabase.hpp).
//
// Names are read at the file's full width of 32 characters, blank-padded, so
// that two species whose names agree in their first 16 characters stay
// apart. Every number of an entry is read with its names: the set-up then
// looks entries up in memory, without going back to the file.
#pragma once

#include "wq/chemistry/gcdatabase.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace pnsimio {

// Fills `db` (emptied first) with the components, aqueous species and pure
// phases of the bound file, in file order, each species and phase with one
// coefficient per component; lists the element name of every component, the
// name of every species and the component name of every phase on standard
// output under a header line per list:
//    " InitGeochemRdr:  Output from netCDF variable COMP_EltName ."
//    "    comp_EltNames_V(  1) = 'Ca                              '"
// A file without phases has no Num_Phases dimension: no phase, and the
// phase header line listed with no entry under it. Failures stop the run: a missing count dimension is reported
// and then stops on the assertion that the number of components (species)
// is >= 0; a variable that is missing while its count is above 0 is
// reported at its lookup and stops at its first read ("CheckNCStatus: fatal
// error").
void InitGeochemRdr(const PnSimIO& io, peluna_gcsolver::ChemDatabase& db);

}  // namespace pnsimio
