// The forcing text store: each forcing type that the water-quality
// configuration names (1 the 3-D forcing, 2 the boundary forcing) travels
// into the simulation file as its configuration file (forcingconfig.hpp) and
// its distinct data files, line by line, without being interpreted; the
// simulation program's forcing engine reads the stored lines back.
//
// What is stored: the configuration's lines up to the last one its layout
// takes; each data file up to and including its end line, whose first word
// is "EOF" (the word the forcing engine ends a data file at). Lines follow
// the rule of the initialisation text (pelunainitpreproc.hpp): at most 600
// characters before their trailing blanks, stored blank-padded to 600. A
// data file named twice is stored once; the two forcing types each keep
// their own copy.
#pragma once

#include <array>
#include <string>

#include "wq/simfile/pnlayout.hpp"

namespace pelunaForcingPreproc {

// The forcing store of one run, by forcing type (element 0 type 1).
struct ForcingStore {
  std::array<pnlayout::ForcingText, 2> Forcing;
  std::array<bool, 2> ForcingIsRead{};
};

// Reads the configuration file (its name; trailing blanks are ignored) and
// its data files into the store of the type. False after the report of a
// wrong type, a file that cannot be opened, a configuration that cannot be
// parsed or a configuration line that is too long; a data file without its
// end line or with a line that is too long stops the program.
bool ReadPelunaForcing(const std::string& fileName, int typeOfForcing, ForcingStore& store);

// The stored forcing of a type that was read, else null.
const pnlayout::ForcingText* GetPelunaForcingStruct(const ForcingStore& store, int typeOfForcing);

// Writes the stored forcing of a type into an open simulation file in data
// mode whose water-quality layout is defined: the configuration variable
// whole, each data file as one slab of the data variable (the rows beyond
// keep the fill value) and the data files' names. False after the report of
// the first failure.
bool WRITEPNFORCINGNCFIELDS(int ncid, const ForcingStore& store, int typeOfForcing);

// Lists the stored forcing of a type on standard output (for diagnostics).
void DumpResults(const ForcingStore& store, int typeOfForcing);

}  // namespace pelunaForcingPreproc
