// The sections of the biological constants file, each a table of items read
// by slotsection::ReadItems into the record of all constants: LIGHT
// (READPELUNAGENERAL), PHYTOPLANKTON, JELLYFISH, ZOOPLANKTON, FISH, BENTHIC
// and PATHOGEN. A reader starts on the line after the one the keyword walker
// passes over after the keyword, reads every slot its section holds, whatever
// groups the configuration simulates, and returns false after the report of
// a value it cannot read (the walker then stops the program).
//
// Slots of the composite BioCon fields that a section fills: phytoplankton
// 1-7, jellyfish 8, zooplankton 9-13 (temperature), fish 14-16
// (temperature), macroalgae and seagrass after them in each order
// (pnconst_benthic_biocon_path.hpp); the slots no section fills stay 0.
#pragma once

#include "common/listdirected.hpp"
#include "wq/simfile/pnconstants.hpp"

namespace pelunaBioConstPreproc {

// Light bands: base extinction coefficient and fraction of the short-wave
// radiation of NIR, PAR, UV-A and UV-B (General).
bool READPELUNAGENERAL(listdirected::Input& file, pnlayout::Constants& constants);
// Phytoplankton groups 1-7 (Phyto, BioCon).
bool READPHYTOPLANKTON(listdirected::Input& file, pnlayout::Constants& constants);
// The jellyfish group (JF, BioCon slot 8).
bool READJELLYFISH(listdirected::Input& file, pnlayout::Constants& constants);
// Zooplankton groups 1-5 (Zoop, BioCon).
bool READZOOPLANKTON(listdirected::Input& file, pnlayout::Constants& constants);
// Fish groups 1-3 with their eggs and larvae (Fish, BioCon).
bool READFISH(listdirected::Input& file, pnlayout::Constants& constants);
// Seagrass, macroalgae groups 1-4, clam groups 1-3 and invertebrate groups
// 1-3 (Benthic, BioCon).
bool READBENTHIC(listdirected::Input& file, pnlayout::Constants& constants);
// Pathogen groups 1-3 (Path).
bool READPATHOGENS(listdirected::Input& file, pnlayout::Constants& constants);

}  // namespace pelunaBioConstPreproc
