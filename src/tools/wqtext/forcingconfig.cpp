#include "tools/wqtext/forcingconfig.hpp"

#include <initializer_list>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "tools/wqtext/pelunainitpreproc.hpp"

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
  return CheckReadStatus(result.status, lineCounter);
}

// Passes over one line, whatever it holds.
bool PassOver(Input& file, int& lineCounter) {
  const int status = file.Skip(1);
  lineCounter = status == 0 ? file.lineNumber() : file.lineNumber() + 1;
  return CheckReadStatus(status, lineCounter);
}

}  // namespace

bool GetForcingDataDetails(Input& file, int& numOfDataFiles, std::vector<std::string>& nameOfFile, int& lineCounter,
                           std::vector<std::string>* regionNames) {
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
    if (regionNames != nullptr) regionNames->push_back(pelunaInitPreproc::FirstWord(nameLine));
    if (!PassOver(file, lineCounter)) return false;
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
      files.NameOfFile.push_back(std::move(name));
      if (!PassOver(file, lineCounter) || !PassOver(file, lineCounter)) return false;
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
