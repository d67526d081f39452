// The forcing configuration file: how many of its lines make up the
// configuration, and which distinct data files it names.
//
// Layout, one value per line (the first value of the line; text may follow):
//   the number of forcing regions (at least 1); then per region three lines:
//   its name, a real number (both passed over) and its number of data files
//   (at least 1); then per data file three lines: its name (the first word,
//   at most 64 characters), the number of identifiers it supplies and the
//   identifiers (both passed over). Nothing after the last data file's third
//   line belongs to the configuration.
//
// The line count is the number of the last line the parse consumed, so the
// stored configuration holds every line the parse took, blank lines before a
// value included. The distinct names are listed in the order of their first
// mention; two names are the same when they are equal without their
// trailing blanks (letter case and leading blanks count).
#pragma once

#include <string>
#include <vector>

#include "common/listdirected.hpp"

namespace pelunaForcingPreproc {

// The data files of one region.
struct RegionFiles {
  int NumOfFiles = 0;
  std::vector<std::string> NameOfFile;
};

// The identifiers one region reads from one data file: the rows of a block
// that the model takes for that region.
struct ListedIdentifiers {
  std::string region;
  std::string file;
  std::vector<std::string> identifiers;
};

// Parses the open configuration file from its first line. False after the
// report of a read that failed (the end of the file included), a count below
// 1 or a name that is too long. The regions' names go to `regionNames` and
// the identifiers each region lists for each of its files to `listed`, when
// they are given.
bool GetForcingDataDetails(listdirected::Input& file, int& numOfDataFiles, std::vector<std::string>& nameOfFile,
                           int& lineCounter, std::vector<std::string>* regionNames = nullptr,
                           std::vector<ListedIdentifiers>* listed = nullptr);

// The distinct names of the regions, in the order of their first mention.
std::vector<std::string> EliminateFileRepeats(const std::vector<RegionFiles>& regions);

// True for status 0; otherwise the report of a failed read of a forcing file
// at the given line, and false.
bool CheckReadStatus(int readStatus, int lineNumber);

}  // namespace pelunaForcingPreproc
