#include "tools/wqtext/forcingconfig.hpp"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "tools/wqtext/pelunainitpreproc.hpp"
#include "tools/wqtext/sectionreading.hpp"
#include "wq/simfile/pnlayout.hpp"

namespace pelunaForcingPreproc {

namespace {

using listdirected::Input;
using listdirected::ReadResult;

// The number of the line a read stopped on: the line that failed, or the
// last line it consumed.
int LineOf(const Input& file, const ReadResult& result) {
  if (result.status < 0) return file.lineNumber() + 1;
  return result.line > 0 ? result.line : file.lineNumber();
}

// One read of the targets; the counter follows the lines consumed.
bool ReadChecked(Input& file, std::initializer_list<listdirected::Target> targets, int& lineCounter) {
  const ReadResult result = file.Read(targets);
  lineCounter = LineOf(file, result);
  if (CheckReadStatus(result.status, lineCounter)) return true;
  if (result.status > 0) sectionreading::ReportWhere(file, result);
  return false;
}

// The report of a value on line `line` that cannot be used, and false.
bool Refuse(int line, std::string_view value, std::string_view rule) {
  zlt::Out() << " GetForcingDataDetails:  line " << ffmt::I0(line) << ": " << ftext::TrimLeft(value)
             << " cannot be used: " << rule << ".\n";
  return false;
}

// The number of identifiers a data file supplies, and the line that lists
// them (into `words`): the model reads that many words from the one line, so
// the line must hold them. A count beyond what a stored line can list, even
// by repeat counts, is refused before anything is sized.
bool ReadIdentifiers(Input& file, int& lineCounter, std::vector<std::string>& words) {
  int count = 0;
  if (!ReadChecked(file, {&count}, lineCounter)) return false;
  const int countLine = lineCounter;
  if (count < 0) return Refuse(countLine, ffmt::I0(count), "a number of identifiers cannot be negative");
  std::string line;
  const int status = file.ReadLine(line);
  lineCounter = status == 0 ? file.lineNumber() : file.lineNumber() + 1;
  if (!CheckReadStatus(status, lineCounter)) return false;
  const bool fits = static_cast<std::size_t>(count) <= pnlayout::kStoredLineLength;
  words.assign(fits ? static_cast<std::size_t>(count) : 0, std::string());
  const std::vector<listdirected::Target> targets = listdirected::TargetsFor(words);
  if (!fits || freeform::ParseItems(line, targets) != freeform::kReadOK) {
    return Refuse(countLine, ffmt::I0(count),
                  "line " + ffmt::I0(lineCounter) + " does not list that many identifiers");
  }
  return true;
}

}  // namespace

bool GetForcingDataDetails(Input& file, int& numOfDataFiles, std::vector<std::string>& nameOfFile, int& lineCounter,
                           std::vector<std::string>* regionNames, std::vector<ListedIdentifiers>* listed) {
  auto& out = zlt::Out();
  lineCounter = 0;
  int numOfRegions = 0;
  if (!ReadChecked(file, {&numOfRegions}, lineCounter)) return false;
  if (numOfRegions <= 0) {
    out << " GetForcingDataDetails:  Number of Forcing Region = " << ffmt::I0(numOfRegions) << '\n';
    out << " GetForcingDataDetails:  Error whilst obtaining number of forcing region from PELUNA forcing file\n";
    return false;
  }
  // Regions are added as their lines are read, so a count larger than the
  // file can hold fails at the file's end, not at an allocation.
  std::vector<RegionFiles> regions;
  for (int region = 0; region < numOfRegions; ++region) {
    RegionFiles files;
    // The region's name: the first word of its line, which the data files'
    // block headers repeat.
    std::string nameLine;
    const int nameStatus = file.ReadLine(nameLine);
    lineCounter = nameStatus == 0 ? file.lineNumber() : file.lineNumber() + 1;
    if (!CheckReadStatus(nameStatus, lineCounter)) return false;
    const std::string regionName = pelunaInitPreproc::FirstWord(nameLine);
    if (regionNames != nullptr) regionNames->push_back(regionName);
    // The region's bathymetry value, which places the region in the lake.
    float unused = 0.0F;
    if (!ReadChecked(file, {&unused}, lineCounter)) return false;
    if (!std::isfinite(unused)) {
      return Refuse(lineCounter, ffmt::ListReal(unused), "it must be a finite number");
    }
    if (!ReadChecked(file, {&files.NumOfFiles}, lineCounter)) return false;
    if (files.NumOfFiles <= 0) {
      out << " GetForcingDataDetails:  line = " << ffmt::I(lineCounter, 3)
          << " shows number of  forcing data files = " << ffmt::I(files.NumOfFiles, 6) << '\n';
      return false;
    }
    for (int k = 0; k < files.NumOfFiles; ++k) {
      std::string name;
      if (!ReadChecked(file, {&name}, lineCounter)) return false;
      if (name.empty()) {
        out << " GetForcingDataDetails:  line " << ffmt::I0(lineCounter)
            << " names no data file; a name holding a slash or a blank must be quoted.\n";
        return false;
      }
      const std::string what = "the data file name on line " + ffmt::I0(lineCounter);
      if (!pelunaInitPreproc::NameFitsField("GetForcingDataDetails", what, name)) return false;
      std::vector<std::string> identifiers;
      if (!ReadIdentifiers(file, lineCounter, identifiers)) return false;
      if (listed != nullptr) listed->push_back({regionName, name, std::move(identifiers)});
      files.NameOfFile.push_back(std::move(name));
    }
    regions.push_back(std::move(files));
  }
  nameOfFile = EliminateFileRepeats(regions);
  numOfDataFiles = static_cast<int>(nameOfFile.size());
  return true;
}

std::vector<std::string> EliminateFileRepeats(const std::vector<RegionFiles>& regions) {
  std::vector<std::string> distinct;
  for (const RegionFiles& region : regions) {
    for (const std::string& name : region.NameOfFile) {
      bool taken = false;
      for (const std::string& other : distinct) taken = taken || ftext::EqualPadded(other, name);
      if (!taken) distinct.push_back(name);
    }
  }
  return distinct;
}

bool CheckReadStatus(int readStatus, int lineNumber) {
  if (readStatus == 0) return true;
  auto& out = zlt::Out();
  out << "    CheckReadStatus:  readStatus = " << ffmt::I(readStatus, 6) << '\n';
  if (readStatus > 0) {
    out << "    Error during read of PELUNA forcing file\n";
  } else {
    out << "    Unexpected end of file during read of PELUNA forcing file\n";
  }
  out << "    Problem occurred whilst trying to read line number" << ffmt::I(lineNumber, 4) << '\n';
  return false;
}

}  // namespace pelunaForcingPreproc
