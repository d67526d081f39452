// The biological constants text file (the "physiological parameters" file of
// the messages): a keyword-structured file (keywordfile.hpp) whose sections
// LIGHT, PHYTOPLANKTON, JELLYFISH, ZOOPLANKTON, FISH, BENTHIC and PATHOGEN
// (or "PATHOGEN/MICROBIAL", quoted) fill the biological constants.
//
// The readers of the sections are not part of this build yet: a file that
// holds a section keyword is refused with a message naming the section, and
// only files without sections (comments and text outside sections) are read.
// A section reader plugs in as the `read` function of its row in the section
// table of READPELUNACONSTANTS.
#pragma once

#include <string>

namespace pelunaBioConstPreproc {

// Reads the constants file (its name without trailing blanks). False, after
// its report, only when the file cannot be opened; a section that cannot be
// read stops the program.
bool READPELUNACONSTANTS(const std::string& fileName);

}  // namespace pelunaBioConstPreproc
