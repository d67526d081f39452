// The water-quality input set of a simulation file: read the configuration
// text file and every text file it names, then define the water-quality
// layout in an open file and write all values into it.
//
// Reading comes first and touches no file: the configuration, the biological
// constants and the initialisation file always; the 3-D forcing, boundary
// forcing, geochemistry and sediment files unless their name is "NULL"
// (exact, trailing blanks aside). A geochemistry or sediment file that is
// named must hold at least one section of its kind and every section the
// configuration switches on (the database with metf; the inorganic particles
// with nsol > 0; the static or dynamic sediment for sednf 0 or 1): an empty,
// binary or swapped file is refused, naming the file and where it ended. A
// sediment file left out ("NULL") only draws the configuration check's
// warning. Then the layout is defined (the constant
// groups always, the forcing texts of the types read), define mode is left
// and the writers run: configuration, biological constants, initialisation,
// the forcing types read, the chemistry constants and database with a
// geochemistry file, the sediment constants with a sediment file. Groups
// without their file keep the library's fill values.
//
// Every failure writes its numbered line naming the file and stops the
// program; the caller writes to a temporary file, so a stopped build leaves
// nothing behind.
#pragma once

#include <string>

#include "tools/wqtext/chemdatabase.hpp"
#include "tools/wqtext/pelunaconfigpreproc.hpp"
#include "tools/wqtext/pelunaforcingpreproc.hpp"
#include "tools/wqtext/pelunainitpreproc.hpp"
#include "tools/wqtext/sectionflags.hpp"
#include "wq/simfile/pnconstants.hpp"

namespace addpelunadata {

// Everything the readers of one run hold, and which of the optional files
// were read.
struct PelunaInputs {
  pelunaConfigPreproc::ConfigStore config;
  pelunaConfigPreproc::ConfigFileNames names;
  pnlayout::Constants constants{};
  pelunaInitPreproc::InitStore init;
  pelunaForcingPreproc::ForcingStore forcing;
  geochemsections::DatabaseStores database;
  pelunaConfigPreproc::GeochemSectionsFound geochemSections;
  pelunaConfigPreproc::SedSectionRead sedSectionRead;
  bool forcing3DRead = false;
  bool forcingBoundaryRead = false;
  bool geochemRead = false;
  bool sedimentRead = false;
};

// Reads the configuration file (its name) and every file it names into
// `inputs`, then runs the configuration check. Stops at the first failure.
void ReadInputTextFiles_PNdata(const std::string& configFile, PelunaInputs& inputs);

// Defines the water-quality layout in the open file `ncid` (in define mode),
// leaves define mode and writes every value; the file stays open in data
// mode. The simulation file name names the file in the messages. Stops at
// the first failure.
void WriteNCfile_PNdata(int ncid, const std::string& simFile, const PelunaInputs& inputs);

// Both steps: the whole water-quality input set into the open file.
void READTEXTWRITENC_PELUNA_DATA(int ncid, const std::string& simFile, const std::string& configFile);

}  // namespace addpelunadata
