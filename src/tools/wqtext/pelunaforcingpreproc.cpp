#include "tools/wqtext/pelunaforcingpreproc.hpp"

#include <netcdf.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/freeformscan.hpp"
#include "common/listdirected.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "tools/wqtext/forcingconfig.hpp"
#include "tools/wqtext/pelunainitpreproc.hpp"

namespace pelunaForcingPreproc {

namespace {

using listdirected::Input;
using pelunaInitPreproc::InputLineLenValid;
using pelunaInitPreproc::StoredLine;
using pnlayout::StoredTextFile;

constexpr std::size_t kLineLength = pnlayout::kStoredLineLength;
constexpr std::size_t kNameWidth = pnlayout::kNameWidth;

bool ValidType(int typeOfForcing) {
  return typeOfForcing == pnlayout::kThreeDimForcing || typeOfForcing == pnlayout::kBoundaryForcing;
}

std::size_t IndexOf(int typeOfForcing) { return static_cast<std::size_t>(typeOfForcing - 1); }

void TooLongLine(std::string_view routine, int lineNumber) {
  auto& out = zlt::Out();
  out << ' ' << routine << ":  line number " << ffmt::I(lineNumber, 4) << " is too long\n";
  out << "    Maximum allowed line length is " << ffmt::I(static_cast<long long>(kLineLength), 3) << " characters.\n";
}

// The configuration's first `count` lines, each valid.
bool ReadConfigLines(Input& file, int count, std::vector<std::string>& lines) {
  std::string line;
  for (int number = 1; number <= count; ++number) {
    if (file.ReadLine(line) != freeform::kReadOK) {
      CheckReadStatus(freeform::kReadEnd, number);
      zlt::Out() << " ValidateTextLine:  error on attempt to read \n";
      return false;
    }
    if (!InputLineLenValid(line)) {
      TooLongLine("ValidateTextLine", number);
      return false;
    }
    lines.push_back(StoredLine(line));
  }
  return true;
}

// A data file up to and including its end line; a file without one, or with
// a line that is too long before it, ends the run.
void ReadDataLines(Input& file, std::vector<std::string>& lines) {
  std::string line;
  while (true) {
    const int number = static_cast<int>(lines.size()) + 1;
    if (file.ReadLine(line) != freeform::kReadOK) {
      CheckReadStatus(freeform::kReadEnd, number);
      zlt::Out() << " ReadLine:  error on attempt to read " << file.name() << '\n';
      zlt::Stop();
    }
    if (!InputLineLenValid(line)) {
      TooLongLine("ReadLine", number);
      zlt::Out() << "    File: " << file.name() << '\n';
      zlt::Stop("ReadLine:  input line too long");
    }
    lines.push_back(StoredLine(line));
    if (pelunaInitPreproc::FirstWord(line) == "EOF") return;
  }
}

// The items of a data line: its words, in order.
std::vector<std::string> Items(std::string_view line) {
  std::vector<std::string> items;
  freeform::Scanner scan(line);
  freeform::Item item;
  bool malformed = false;
  while (scan.Next(item, malformed) && !malformed && item.kind == freeform::Item::Kind::Value) {
    items.push_back(item.text);
  }
  return items;
}

bool IsNumber(const std::string& word, double& value) { return freeform::ParseReal(word, value); }

// A refused data line: what is wrong, then the line, its file and the text
// found there.
bool RefuseDataLine(std::string_view what, const std::string& fileName, int lineNumber, std::string_view line) {
  auto& out = zlt::Out();
  out << " ReadPelunaForcing:  " << what << '\n';
  out << "    line " << ffmt::I0(lineNumber) << " of " << fileName << ": " << ftext::TrimRight(line) << '\n';
  return false;
}

bool LeapYear(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A block date the model can reckon with: a day number DDD.frac (below
// 1000), or an ordinal date YYYYDDD.frac of a year from 1 to 9999 whose day
// (with its fraction; day 0.x is the start of the year) lies in the year.
bool ValidBlockDate(double t) {
  if (!std::isfinite(t) || t < 0.0) return false;
  if (t < 1000.0) return true;
  const double year = std::floor(t / 1000.0);
  if (year < 1.0 || year > 9999.0) return false;
  const double day = t - 1000.0 * year;
  return day < (LeapYear(static_cast<long long>(year)) ? 367.0 : 366.0);
}

// The blocks of a data file, as the model will read them: a header "name
// date count" for a region of the configuration, then rows (DEPTH or an
// identifier) of `count` values each. Each date must be a valid date, not
// given to another block of its region in this file; each count must be matched
// by every row the model takes for the region (DEPTH and the identifiers the
// region lists for this file), so that a count the rows cannot hold never sizes
// the model's tables, and every value read must be a finite number. Any other
// word ends what this check follows of the block: the model passes over rows
// of identifiers a region does not list, and a word that is no identifier
// (another region's block, say) ends the block's rows.
bool CheckDataBlocks(const std::string& fileName, const std::vector<std::string>& lines,
                     const std::vector<std::string>& regionNames,
                     const std::vector<pelunaForcingPreproc::ListedIdentifiers>& listed) {
  auto isRegion = [&](const std::string& word) {
    for (const std::string& name : regionNames) {
      if (ftext::EqualPadded(name, word)) return true;
    }
    return false;
  };
  std::string region;  // the open block's region
  auto isRow = [&](const std::string& word) {
    if (word == "DEPTH") return true;
    for (const auto& l : listed) {
      if (!ftext::EqualPadded(l.region, region) || !ftext::EqualPadded(l.file, fileName)) continue;
      for (const std::string& id : l.identifiers) {
        if (ftext::EqualPadded(id, word)) return true;
      }
    }
    return false;
  };
  std::vector<std::pair<std::string, double>> dates;
  long long count = -1;  // the open block's count; -1 before the first header and after its rows end
  int rows = 0, headerLine = 0;
  std::string header;
  auto closeBlock = [&]() {
    if (count < 0 || rows > 0) return true;
    return RefuseDataLine("the block announces " + ffmt::I0(count) + " levels but no row of values follows it.",
                          fileName, headerLine, header);
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int number = static_cast<int>(k) + 1;
    const std::string& line = lines[k];
    const std::vector<std::string> items = Items(line);
    if (items.empty()) continue;
    if (items.front() == "EOF") break;
    double value = 0.0;
    if (isRegion(items.front())) {
      if (!closeBlock()) return false;
      header = line;
      headerLine = number;
      rows = 0;
      double date = 0.0;
      long long levels = 0;
      if (items.size() < 3 || !IsNumber(items[1], date) || !freeform::ParseInt(items[2], levels)) {
        return RefuseDataLine("a block header must give the region, the date and the number of levels.", fileName,
                              number, line);
      }
      if (!ValidBlockDate(date)) {
        return RefuseDataLine("the block date " + items[1] +
                                  " cannot be used: it must be a finite date, a day number DDD.frac or a date "
                                  "YYYYDDD.frac whose day lies in its year.",
                              fileName, number, line);
      }
      if (levels < 1) {
        return RefuseDataLine("the number of levels " + items[2] + " cannot be used: it must be at least 1.", fileName,
                              number, line);
      }
      // The model sorts a region's blocks by date, so they may come in any
      // order; but one date given twice leaves which block holds to the
      // order of the lines.
      for (const auto& [earlierRegion, earlier] : dates) {
        if (earlier == date && ftext::EqualPadded(earlierRegion, items.front())) {
          return RefuseDataLine("the block date " + items[1] + " repeats a date of an earlier block of " +
                                    items.front() + "; each block of a region needs a date of its own.",
                                fileName, number, line);
        }
      }
      dates.emplace_back(items.front(), date);
      region = items.front();
      count = levels;
      continue;
    }
    if (count < 0) continue;
    if (!isRow(items.front())) {
      count = -1;
      continue;
    }
    // A row: the values after its first word.
    long long numbers = 0;
    for (std::size_t i = 1; i < items.size(); ++i) {
      if (!IsNumber(items[i], value)) break;
      if (!std::isfinite(value)) {
        return RefuseDataLine("the value " + items[i] + " cannot be used: it must be a finite number.", fileName, number,
                              line);
      }
      ++numbers;
    }
    if (numbers < count) {
      return RefuseDataLine("the row holds " + ffmt::I0(numbers) + " values, but its block (line " +
                                ffmt::I0(headerLine) + ") announces " + ffmt::I0(count) + " levels.",
                            fileName, number, line);
    }
    ++rows;
  }
  return closeBlock();
}

bool Checked(int status, std::string_view reporter, std::optional<std::string_view> entity = std::nullopt) {
  zltmethods::CheckNetCDFStatus(status, reporter, entity);
  return status == NC_NOERR;
}

// A whole text variable of `rows` rows of `width` characters, written over
// exactly that extent: a variable defined smaller fails (NC_EEDGE) rather
// than making the library read past `chars`.
int PutRows(int ncid, int varId, std::size_t rows, std::size_t width, const std::string& chars) {
  const std::array<std::size_t, 2> start{0, 0};
  const std::array<std::size_t, 2> count{rows, width};
  return nc_put_vara_text(ncid, varId, start.data(), count.data(), chars.data());
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string chars;
  chars.reserve(lines.size() * kLineLength);
  for (const std::string& line : lines) chars += line;
  return chars;
}

}  // namespace

bool ReadPelunaForcing(const std::string& fileName, int typeOfForcing, ForcingStore& store) {
  auto& out = zlt::Out();
  if (!ValidType(typeOfForcing)) {
    out << " ReadPelunaForcing: Forcing method is incorrect.\n";
    out << " Type of Forcing has to be either THREEDIM_FORCING or BNDRY_FORCING.\n";
    return false;
  }
  const std::string name(ftext::TrimRight(fileName));
  if (!pelunaInitPreproc::NameFitsField("ReadPelunaForcing", "the name of the forcing configuration file", name)) {
    return false;
  }
  pnlayout::ForcingText forcing;
  std::vector<std::string> dataNames;
  std::vector<std::string> regionNames;
  std::vector<ListedIdentifiers> listed;
  {
    Input file;
    const int status = file.Open(name);
    if (status != 0) {
      out << " ReadPelunaForcing:  error on attempt to open " << name << " for reading.   [1]\n";
      out << "    openStatus = " << ffmt::I0(status) << '\n';
      return false;
    }
    if (!GetForcingDataDetails(file, forcing.NumOfDataFiles, dataNames, forcing.Config.NumOfLines, &regionNames,
                               &listed)) {
      out << " GetForcingDataDetails:  Error found in file " << name << '\n';
      return false;
    }
  }
  // The configuration's lines, read again from the start.
  {
    Input file;
    const int status = file.Open(name);
    std::vector<std::string> lines;
    if (status != 0 || !ReadConfigLines(file, forcing.Config.NumOfLines, lines)) {
      out << " ValidateTextLine:  Error is found in file, " << name << '\n';
      return false;
    }
    out << " ReadPelunaForcing:  file = " << name << "   numOfLines = " << ffmt::I(forcing.Config.NumOfLines, 6)
        << "\n\n";
    forcing.Config.TextLines = std::move(lines);
    forcing.Config.FileName = name;
  }
  for (const std::string& dataName : dataNames) {
    Input file;
    const int status = file.Open(dataName);
    if (status != 0) {
      out << " ReadPelunaForcing:  error on attemp to open " << dataName << " for reading.   [2]\n";
      out << "    openStatus = " << ffmt::I0(status) << '\n';
      return false;
    }
    StoredTextFile data;
    ReadDataLines(file, data.TextLines);
    if (!CheckDataBlocks(dataName, data.TextLines, regionNames, listed)) return false;
    data.NumOfLines = static_cast<int>(data.TextLines.size());
    data.FileName = dataName;
    forcing.Data.push_back(std::move(data));
  }
  store.Forcing[IndexOf(typeOfForcing)] = std::move(forcing);
  store.ForcingIsRead[IndexOf(typeOfForcing)] = true;
  return true;
}

const pnlayout::ForcingText* GetPelunaForcingStruct(const ForcingStore& store, int typeOfForcing) {
  if (!ValidType(typeOfForcing) || !store.ForcingIsRead[IndexOf(typeOfForcing)]) return nullptr;
  return &store.Forcing[IndexOf(typeOfForcing)];
}

bool WRITEPNFORCINGNCFIELDS(int ncid, const ForcingStore& store, int typeOfForcing) {
  pnlayout::ForcingNames names;
  if (!pnlayout::ForcingNamesOf(typeOfForcing, names)) {
    zlt::Out() << " GetPNForcingFieldName: Error getting the Forcing configuration and data field names.\n";
    return false;
  }
  const pnlayout::ForcingText& forcing = store.Forcing[IndexOf(typeOfForcing)];
  int varId = -1;
  if (!Checked(nc_inq_varid(ncid, names.configVariable.c_str(), &varId), "NF_INQ_VARID", names.configVariable)) {
    return false;
  }
  std::string chars = Joined(forcing.Config.TextLines);
  if (!Checked(PutRows(ncid, varId, forcing.Config.TextLines.size(), kLineLength, chars),
               "NF_PUT_VAR_TEXT forcing(typeOfForcing)%Config%TextLines")) {
    return false;
  }
  if (!Checked(nc_inq_varid(ncid, names.dataVariable.c_str(), &varId), "NF_INQ_VARID", names.dataVariable)) {
    return false;
  }
  for (std::size_t k = 0; k < forcing.Data.size(); ++k) {
    const std::vector<std::string>& lines = forcing.Data[k].TextLines;
    chars = Joined(lines);
    const std::array<std::size_t, 3> start{k, 0, 0};
    const std::array<std::size_t, 3> count{1, lines.size(), kLineLength};
    if (!Checked(nc_put_vara_text(ncid, varId, start.data(), count.data(), chars.data()),
                 "NF_PUT_VARA_TEXT forcing(typeOfForcing)%Data%TextLines")) {
      return false;
    }
  }
  if (!Checked(nc_inq_varid(ncid, names.namesVariable.c_str(), &varId), "NF_INQ_VARID", names.namesVariable)) {
    return false;
  }
  chars.clear();
  for (const StoredTextFile& data : forcing.Data) chars += ftext::Pad(data.FileName, kNameWidth);
  return Checked(PutRows(ncid, varId, forcing.Data.size(), kNameWidth, chars),
                 "NF_PUT_VAR_TEXT forcing(typeOfForcing)%Data%FileName");
}

void DumpResults(const ForcingStore& store, int typeOfForcing) {
  if (!ValidType(typeOfForcing)) return;
  const pnlayout::ForcingText& forcing = store.Forcing[IndexOf(typeOfForcing)];
  auto& out = zlt::Out();
  out << " Forcing(typeOfForcing)%Config%FileName " << forcing.Config.FileName << '\n';
  out << " Forcing(typeOfForcing)%Config%NumOfLines" << ffmt::ListInt(forcing.Config.NumOfLines) << '\n';
  out << " Forcing(typeOfForcing)%NumOfDataFiles" << ffmt::ListInt(forcing.NumOfDataFiles) << '\n';
  for (const std::string& line : forcing.Config.TextLines) out << ' ' << line << '\n';
  for (const StoredTextFile& data : forcing.Data) {
    out << ' ' << data.FileName << '\n';
    out << ffmt::ListInt(data.NumOfLines) << '\n';
    for (const std::string& line : data.TextLines) out << ' ' << line << '\n';
  }
}

}  // namespace pelunaForcingPreproc
