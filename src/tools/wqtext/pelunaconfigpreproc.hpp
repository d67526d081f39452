// The water-quality configuration text file: the root of the water-quality
// input set. It names the other water-quality text files and holds the
// model's configuration and its hard-wired settings.
//
// ReadPelunaConfig reads the file strictly line by line in a fixed order of
// 69 steps into one ConfigStore (one per run); writePNConfigNCFields puts the
// store into a simulation file whose water-quality layout has been defined,
// through the tables of wq/simfile/pnconfiglayout.hpp.
//
// File layout, one step per line: a title line; the version (a real number);
// two lines of the I/O section; the names of the constants, geochemistry,
// sediment, initialisation, boundary forcing and 3-D forcing files ("NULL"
// for an absent optional file); pmode, debug (T/F); the print and time-series
// intervals DTprt, DTtim; the time-series point is, js, ks; itsf; three lines
// of the biological section; the phytoplankton groups (a count, and on the
// next line that many group numbers when the count is not 0), CorChla, the
// hard-wired lists of groups with internal N, P and C stores, with
// metabolites and with N fixation (count and list, as a group), the minimum
// phytoplankton biomass, three settling switches, gs; a label line and the
// zooplankton groups, the minimum zooplankton biomass, zs; a label line and
// the fish groups, fs, negg; a label line and the pathogen, jellyfish,
// seagrass, macroalgae, clam and invertebrate groups and the minimum biomass
// of the others; two lines of the nutrient section, nsol, reff, bacf, sednf,
// the sediment oxygen model switch, metf, DTgch, the geochemical components
// and the second chemistry list (count and names); two lines of the misc
// section, the settling and resuspension switches, colf, exrf, the 3-D
// forcing columns under error analysis (count and list), for3df, inflag, obf
// and wmode. Each value is read free-form from the start of its line
// (listdirected.hpp); the rest of the line is free for a comment.
//
// Refused, with the file, the line and the text found: a value that cannot
// be read; a real that is not finite; a negative interval (DTprt, DTtim,
// DTgch), count (the group counts, nsol, negg) or smallest biomass; an
// unquoted name that a slash would cut ("./pelunaConst.txt" must be quoted).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/listdirected.hpp"
#include "tools/wqtext/sectionflags.hpp"
#include "wq/simfile/pnconfiglayout.hpp"

namespace pelunaConfigPreproc {

// The stores of one run.
struct ConfigStore {
  pnlayout::ConfigValues config;
  pnlayout::HardwireValues hardwire;
};

// The six other files the configuration names, as stored ("NULL" included).
struct ConfigFileNames {
  std::string constants;
  std::string initialisation;
  std::string forcing3D;
  std::string forcingBoundary;
  std::string geochemistry;
  std::string sediment;
};

// Reads the configuration file into `store` and, once the whole file has
// been read, the file names into `names`. False after the report of the first
// failure; the program stops inside when geochemistry is switched on without
// a geochemistry file. Names are kept at their full length: a file or
// chemical name of more than 64 characters is refused, and so is a chemical
// name with characters other than letters, digits and ()+-_. A list count
// greater than 64 (the capacity of a list) is refused before its list is
// made.
bool ReadPelunaConfig(const std::string& fileName, ConfigStore& store, ConfigFileNames& names);

// A hard-wired count and, when it is not 0, its list from the next line.
bool CreatedGroupAndRead(listdirected::Input& file, std::vector<int>& list, int& count, std::string_view label);
// One hard-wired value from the next line.
bool GotHardwireScalar_Integer(listdirected::Input& file, int& value, std::string_view label);
bool GotHardwireScalar_Real(listdirected::Input& file, float& value, std::string_view label);
bool GotHardwireScalar_Logical(listdirected::Input& file, bool& value, std::string_view label);

// After all files have been read: writes at most one warning when a module
// that the configuration switches on found no parameters. Never stops.
void CHECKPELUNACONFIG(const pnlayout::ConfigValues& config, const GeochemSectionsFound& geochem,
                       const SedSectionRead& sediment);

// Writes the configuration attributes, the group lists and (last) the
// hard-wired settings into an open simulation file in data mode whose
// water-quality layout is defined; the file is left in data mode. False after
// the report of a failed netCDF call; a failure of the hard-wired settings
// stops the program.
bool writePNConfigNCFields(int ncid, const ConfigStore& store);
// The hard-wired settings as attributes of pelunaHW.
bool WRITEPNHWNCFIELDS(int ncid, const pnlayout::HardwireValues& hardwire);
// Lists the hard-wired settings on standard output.
void ReportHardwireValues(const pnlayout::HardwireValues& hardwire);

}  // namespace pelunaConfigPreproc
