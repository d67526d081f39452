// The configuration check of the phytoplankton groups.
#pragma once

#include <iosfwd>
#include <span>

#include "wq/biology/phyto_state.hpp"
#include "wq/simfile/pnconfiglayout.hpp"

namespace peluna_3dbiology {

// Vertical-velocity flags of a group (phvel).
inline constexpr int kVariableDensity = 0;  // settling with a cell-density store (DN_)
inline constexpr int NONPI_V = 2;           // motile; need an internal nitrogen store
inline constexpr int PHOTI_V = 3;
inline constexpr int CARBA_V = 4;           // motile; needs internal nitrogen and carbon stores

// The phytoplankton constants the check reads and corrects, each indexed by
// group number (slot GroupSlot(g)); Bep and Ycc hold further slots beyond
// the seven groups, which the check leaves alone.
struct PhytoCheckConstants {
  std::span<const int> phsal;  // salinity class: 0 freshwater, 1 marine, 2 estuarine
  std::span<int> phvel;        // vertical-velocity flag
  std::span<float> Bep;        // salinity limitation at the ends of the tolerated range
  std::span<const float> Ycc;  // carbon to chlorophyll-a ratio; 0 or below: computed each step
};

// Checks the configured groups (aphy) once: with fresh or marine water
// (wmode 0 or 1) freshwater and marine groups are not limited by salinity
// (Bep 1); the hard-wired store lists and the density groups (the
// configured groups with phvel 0, in aphy order) become store ordinals,
// after which the lists are released (the counts keep the values read); a
// CARBA_V group without an internal carbon store is set to NONPI_V with a
// warning in the configuration report; a motile group without an internal
// nitrogen store stops the run with "** CONFIGURATION ERROR **" in the
// report and on standard output; each configured group is marked as keeping
// a fixed carbon to chlorophyll-a ratio when its Ycc is above 0.
void PHYTOCHECK(peluna::PhytoState& phyto, std::span<const int> aphy, pnlayout::HardwireValues& hw,
                std::span<const int> densityGroups, const PhytoCheckConstants& constants, std::ostream& confg);

}  // namespace peluna_3dbiology
