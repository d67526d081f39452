// The biological constants text file (the "physiological parameters" file of
// the messages): a keyword-structured file (keywordfile.hpp) whose sections
// LIGHT, PHYTOPLANKTON, JELLYFISH, ZOOPLANKTON, FISH, BENTHIC and PATHOGEN
// (or "PATHOGEN/MICROBIAL", quoted) fill the biological constant groups
// General, Phyto, JF, Zoop, Fish, Benthic, BioCon and Path of the record of
// all constants (bioconstsections.hpp); writePNConstNCFields puts those
// groups into a simulation file.
//
// Sections may come in any order; one read twice is read twice, the second
// reading overwriting the first. A section that is missing leaves its
// constants at 0, which is what the writer stores for them, unless the
// configuration simulates a group that needs it: a phytoplankton, jellyfish,
// zooplankton, fish (or egg and larvae), benthic or pathogen group would run
// on zero rates and zero half-saturation constants, and a group living on
// light without the LIGHT section would see no light at all, so its missing
// section stops the program with a message naming the section.
//
// Every value must be a finite number; for the groups the configuration
// simulates, rates and half-saturations must not be negative, fractions lie
// in 0 to 1, the base v of a temperature rise must be positive and, unless
// Tsta, Topt and Tmax give the coefficients directly (all negative), not 1
// (the fit divides by ln v). A value that cannot be used stops the program
// with its file, line and value.
#pragma once

#include <string>

#include "wq/simfile/pnconfiglayout.hpp"
#include "wq/simfile/pnconstants.hpp"

namespace pelunaBioConstPreproc {

// Reads the constants file (its name without trailing blanks) into
// `constants`, whose biological groups start at 0. False, after its report,
// only when the file cannot be opened; a section that cannot be read, or a
// section missing for a group that `config` simulates, stops the program.
bool READPELUNACONSTANTS(const std::string& fileName, const pnlayout::ConfigValues& config,
                         pnlayout::Constants& constants);

// Writes the eight biological constant groups into an open simulation file
// in data mode whose water-quality layout is defined: every variable whole,
// in the order General, Phyto, JF, Zoop, Fish, Benthic, BioCon, Path. False
// after the reports of the first variable that could not be written (the
// groups before it stay written).
bool writePNConstNCFields(int ncid, const pnlayout::Constants& constants);

// Lists the General, Phyto, JF, Zoop, Benthic and BioCon constants on
// standard output, each group under a heading, each constant as its name
// and its values. No program calls it; it serves to look into a run.
void REPORTINPUTVALUES(const pnlayout::Constants& constants);

}  // namespace pelunaBioConstPreproc
