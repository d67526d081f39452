// Counting and numbering of the state columns, the map of every column into
// the sediment store and the slots of the benthic exchange buffer.
//
// Three-dimensional columns are numbered in blocks, each block existing under
// its condition and taking the next numbers:
//   labile organic matter     DOCL POCL DOPL POPL DONL PONL        nutrients
//   refractory organic matter DOCR POCR DOPR POPR DONR PONR        refractory matter
//   bacteria                  BAC                                  bacteria
//   dissolved inorganic, particulate inorganic, dissolved organic and
//   particulate organic chemistry, in the order of their name lists
//   inorganic particles       PIP PIN (with nutrients), SSOL1..    suspended solids
//   colour tracer             COL                                  colf
//   phytoplankton             one per group of aphy, then the IN_, IP_, TX_,
//                             IC_, CN_, CX_ and DN_ stores, then the algal
//                             internal chemistry (component-major)
//   jellyfish, zooplankton, fish (FISH.., NFSH..), eggs and larvae (EGG..,
//   YOLK.., LARVAE..), pathogens (all viable, then all inactivated),
//   sloughed vegetation (SLOUGH IN_SLH IP_SLH), and EXTC last.
// The benthic columns follow: MACA.., SEAGR, INVE.., IN_MC.., IP_MC..,
// CLAM.., NCLM.., SUBSTRATE. In the sediment store the benthic columns are
// ordered MACA, IN_MC, IP_MC, SEAGR, INVE, CLAM, NCLM, SUBSTRATE.
#pragma once

#include "wq/biology/phyto_state.hpp"
#include "wq/core/peluna_columns.hpp"
#include "wq/core/peluna_switches.hpp"
#include "wq/simfile/pnconfiglayout.hpp"

namespace peluna_main {

// Numbers every column from the switches, the group counts and lists of the
// configuration, the chemistry name lists and the phytoplankton store counts,
// and fills the sediment map, the sediment fractions (0) and the buffer
// slots. The columns of the dissolved inorganic chemistry named DO, PO4, NH4,
// NO3, SiO2 (only with silica), DIC and pH become colDO ... colPH.
void NumberColumns(peluna::Columns& cols, const peluna::Switches& sw, const pnlayout::ConfigValues& config,
                   const peluna::ChemistryLists& chem, const peluna::PhytoState& phyto);

}  // namespace peluna_main
