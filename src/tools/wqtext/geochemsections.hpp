// The two parts of the geochemistry text file that the file's walker hands
// to readers of their own: the organic components section and the chemical
// database section (components, species and, optionally, phases). The walker
// (the geochemistry file reader) calls them when it meets "ORGANIC
// COMPONENTS" and "GEOCHEMISTRY"; they read from the file it holds open.
#pragma once

#include <string>

#include "common/listdirected.hpp"
#include "wq/simfile/pnconst_orgcomp.hpp"

namespace geochemsections {

// Component, species and phase stores of the chemical database
// (chemdatabase.hpp).
struct DatabaseStores;

// Reads the organic components section that follows the keyword (the line
// after the keyword has already been passed over) into the organic-compound
// constants. False when a value the section needs could not be read (the
// failure has been reported); stops the program itself where the section's
// own checks say so.
bool READORGANICCOMPONENTS(listdirected::Input& file, pnlayout::OrgCompConsts& constants);

// Reads the chemical database section that follows the keyword (the line
// after the keyword has already been passed over): the components block,
// the species block and, when the species block ends at "PHASES", the phases
// block. Returns the symbol that ended the species block ("PHASES" or
// "ENDFILE"); after "ENDFILE" the walker ends the reading. Every failure
// stops the program, as does a second database section.
std::string ReadChemicalDatabase(listdirected::Input& file, DatabaseStores& stores);

}  // namespace geochemsections
