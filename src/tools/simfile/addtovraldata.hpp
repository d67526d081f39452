// The hydrodynamic part of a new simulation file: read the initial-profile
// and parameter text files, then define and write their groups.
//
// Every failure writes its lines and stops the program.
#pragma once

#include <string>

#include "tools/simfile/initprofile.hpp"
#include "tools/simfile/paramfile.hpp"

namespace addtovraldata {

struct TovralInputs {
  tovralInitProfPreproc::InitProfile profile;
  tovralParamPreproc::ParamRecord params;
};

// Reads and checks both text files; nothing is created or touched.
TovralInputs READINPUTTEXTFILES_TRDATA(const std::string& initProfFile, const std::string& paramFile);

// Defines the hydrodynamic groups of a new file in define mode, leaves
// define mode and writes the profile and the parameters. The simulation
// file name only names the file in the messages.
void WriteNCfile_TRdata(int ncid, const std::string& simFile, const TovralInputs& inputs);

}  // namespace addtovraldata
