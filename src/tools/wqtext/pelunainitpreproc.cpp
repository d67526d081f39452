#include "tools/wqtext/pelunainitpreproc.hpp"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/freeform.hpp"
#include "common/freeformscan.hpp"
#include "common/listdirected.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"

namespace pelunaInitPreproc {

namespace {

using pnlayout::StoredTextFile;

constexpr std::size_t kLineLength = pnlayout::kStoredLineLength;
constexpr std::size_t kNameWidth = pnlayout::kNameWidth;
// The most values the model reads from one stored line (a value and its
// separator take two characters at least).
constexpr long long kMostValuesOnALine = static_cast<long long>(kLineLength / 2);

// The end of the initialisation text: "EOF" in the identifier field (the
// first ten characters), as the model reads it.
bool IsEndLine(std::string_view line) { return ftext::TrimRight(line.substr(0, 10)) == "EOF"; }

// A line that names a further file on the next line: the model's keyword
// FI_I, the first four characters of the line's first word.
bool IsFileKeyword(std::string_view line) { return FirstWord(line).substr(0, 4) == "FI_I"; }

// A failed read of an initialisation file (its end included) ends the run.
[[noreturn]] void CheckReadStatus(int status, int lineNumber, std::string_view fileName) {
  auto& out = zlt::Out();
  out << "    CheckReadStatus: readStatus = " << ffmt::I(status, 6) << '\n';
  if (status > 0) {
    out << "    Error during read of PELUNA initialisation file\n";
  } else {
    out << "    Unexpected end of during read of PELUNA initialisation file\n";
  }
  out << "    Problem occurred whilst trying to read line number" << ffmt::I(lineNumber, 4) << '\n';
  out << "    File: " << fileName << '\n';
  zlt::Stop("CheckReadStatus:  problem during read of PELUNA initialisation file");
}

// The name of a further file, on the line after an FI_I line: kept whole,
// and refused when the line names none.
bool NameFits(std::string_view name, std::string_view fileName, int lineNumber) {
  const std::string line = ffmt::I0(lineNumber);
  if (name.empty()) {
    zlt::Out() << " ReadPelunaInitialisation:  line " << line
               << " follows an FI_I line but names no file; a name holding a slash or a blank must be quoted.\n";
  } else if (NameFitsField("ReadPelunaInitialisation", "the file name given on line " + line, name)) {
    return true;
  }
  zlt::Out() << "    File: " << fileName << ", line " << line << '\n';
  return false;
}

void OpenFailure(std::string_view routine, std::string_view name, int status) {
  auto& out = zlt::Out();
  out << ' ' << routine << ":  Error while attempting to open " << name << '\n';
  out << "    IOSTAT = " << ffmt::I0(status) << '\n';
}

// A further file: all its lines, then one blank line. False when it cannot
// be opened; a line that is too long and an empty file end the run.
bool ReadFurtherFile(StoredTextFile& element) {
  const std::string& name = element.FileName;
  listdirected::Input file;
  const int status = file.Open(name);
  if (status != 0) {
    OpenFailure("ReadPNInitFileInput", name, status);
    return false;
  }
  std::vector<std::string> lines;
  std::string line;
  while (file.ReadLine(line) == freeform::kReadOK) {
    if (!InputLineLenValid(line)) {
      const int number = file.lineNumber();
      zlt::Out() << " CountNumLinesInitFile:  line number " << ffmt::I0(number) << " is too long\n";
      zlt::Out() << "    File: " << name << '\n';
      zlt::Stop("CountNumLinesInitFile:  input line too long");
    }
    lines.push_back(StoredLine(line));
  }
  if (lines.empty()) CheckReadStatus(freeform::kReadEnd, 1, name);
  file.Close();
  lines.push_back(std::string(kLineLength, ' '));
  element.NumOfLines = static_cast<int>(lines.size());
  element.LineCount = element.NumOfLines;
  element.TextLines = std::move(lines);
  return true;
}

// The numbers at the start of a line, up to the first word that is none.
std::vector<std::string> Numbers(std::string_view line, std::vector<double>& values) {
  std::vector<std::string> words;
  values.clear();
  freeform::Scanner scan(line);
  freeform::Item item;
  bool malformed = false;
  double v = 0.0;
  while (scan.Next(item, malformed) && !malformed && item.kind == freeform::Item::Kind::Value &&
         freeform::ParseReal(item.text, v)) {
    words.push_back(item.text);
    values.push_back(v);
  }
  return words;
}

bool RefuseInitLine(std::string_view what, std::string_view fileName, int lineNumber, std::string_view line) {
  auto& out = zlt::Out();
  out << " ReadPelunaInitialisation:  " << what << '\n';
  out << "    line " << ffmt::I0(lineNumber) << " of " << fileName << ": " << ftext::TrimRight(line) << '\n';
  return false;
}

// Variables whose values may be below zero: the acidity, the electron
// activity and the charge balance.
bool SignedVariable(std::string_view iden) { return iden == "pH" || iden == "pe" || iden == "CHGBAL"; }

// The data lines of the records the model reads from the stored text: each
// must hold the values its keyword takes, as finite numbers; concentrations
// (all but the depths and scales of a profile, and but the variables that
// may be negative) must not be below zero. A depth count must be matched
// by the rows that follow it.
//
// `furtherSigned` receives, for each FI_I record in order, whether its
// variable may hold values below zero.
bool CheckInitValues(std::string_view fileName, const std::vector<std::string>& lines,
                     std::vector<bool>& furtherSigned) {
  struct Row {
    int count;          // values the line must hold; 0: the count read before
    bool concentration; // values that must not be below zero
  };
  std::vector<double> values;
  std::size_t k = 0;
  auto take = [&](const Row& row, std::string_view iden, long long& n) {
    const std::size_t at = k++;
    if (at >= lines.size()) return true;  // the model's own reader reports a text cut short
    const std::string& line = lines[at];
    const int number = static_cast<int>(at) + 1;
    const std::vector<std::string> words = Numbers(line, values);
    // A line short of a fixed number of values is left to the model's
    // reader; a depth count is checked against its rows here, before it can
    // size anything.
    const long long want =
        row.count > 0 ? std::min<long long>(row.count, static_cast<long long>(values.size())) : n;
    if (static_cast<long long>(values.size()) < want) {
      return RefuseInitLine("the line holds " + ffmt::I0(static_cast<long long>(values.size())) + " values where " +
                                ffmt::I0(want) + " are needed for " + std::string(iden) + ".",
                            fileName, number, line);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(want); ++i) {
      if (!std::isfinite(values[i])) {
        return RefuseInitLine("the value " + words[i] + " of " + std::string(iden) +
                                  " cannot be used: it must be a finite number.",
                              fileName, number, line);
      }
      if (row.concentration && values[i] < 0.0 && !SignedVariable(iden)) {
        return RefuseInitLine("the initial value " + words[i] + " of " + std::string(iden) +
                                  " cannot be used: a concentration cannot be negative.",
                              fileName, number, line);
      }
    }
    return true;
  };
  while (k < lines.size()) {
    const std::string iden(ftext::TrimRight(lines[k].substr(0, std::min<std::size_t>(10, lines[k].size()))));
    ++k;
    if (iden == "EOF") break;
    if (iden == "3D DATA" || iden == "2D DATA" || k >= lines.size()) continue;
    const std::string keyword = FirstWord(lines[k]).substr(0, 4);
    ++k;
    long long n = 0;
    const Row value{1, true}, sediment{1, true};
    bool ok = true;
    if (keyword == "CO_I") {
      ok = take(value, iden, n) && take(sediment, iden, n);
    } else if (keyword == "LI_I" || keyword == "EX_I") {
      // Two concentrations, then the depths (LI_I) or the scale (EX_I).
      const std::size_t at = k;
      ok = take({keyword == "LI_I" ? 4 : 3, false}, iden, n);
      if (ok) {
        k = at;
        ok = take({2, true}, iden, n) && take(sediment, iden, n);
      }
    } else if (keyword == "IN_I") {
      const std::size_t at = k;
      ok = take({1, false}, iden, n);
      if (ok && at < lines.size()) {
        if (!freeform::ParseInt(FirstWord(lines[at]), n)) {
          return RefuseInitLine("the number of depths " + FirstWord(lines[at]) + " of " + iden +
                                    " cannot be used: it must be a whole number.",
                                fileName, static_cast<int>(at) + 1, lines[at]);
        }
        if (n < 1) {
          return RefuseInitLine("the number of depths " + FirstWord(lines[at]) + " of " + iden +
                                    " cannot be used: it must be at least 1.",
                                fileName, static_cast<int>(at) + 1, lines[at]);
        }
        ok = take({0, false}, iden, n) && take({0, true}, iden, n) && take(sediment, iden, n);
      }
    } else if (keyword == "D2_I") {
      ok = take(value, iden, n);
    } else if (keyword == "FI_I") {
      furtherSigned.push_back(SignedVariable(iden));
      ++k;  // the name of a further file
    } else if (keyword == "MB_I" || keyword == "M2_I") {
      // The model reads these records' data files from the disk at run
      // time; a run from the simulation file stops on them.
      return RefuseInitLine(keyword + " initialisation of " + iden +
                                " reads a data file of its own, which the simulation file cannot carry.",
                            fileName, static_cast<int>(k), lines[k - 1]);
    } else if (keyword == "RI_I") {
      // The profile length and the sites of the downward and upward banks
      // (then a word naming the banks); per bank with sites a line of their
      // ranks, a line of depths per site and a line of values per site;
      // then the sediment value.
      const std::size_t at = k;
      ok = take({3, false}, iden, n);
      if (ok && at < lines.size()) {
        const std::vector<std::string> words = Numbers(lines[at], values);
        if (values.size() < 3) {
          return RefuseInitLine("the line holds " + ffmt::I0(static_cast<long long>(values.size())) +
                                    " values where 3 are needed for " + iden + ".",
                                fileName, static_cast<int>(at) + 1, lines[at]);
        }
        const std::array<const char*, 3> what = {"profile length", "number of downward-bank sites",
                                                 "number of upward-bank sites"};
        std::array<long long, 3> counts{};
        for (std::size_t i = 0; i < counts.size(); ++i) {
          const double v = values[i];
          if (v < 0.0 || v > kMostValuesOnALine || v != std::floor(v)) {
            return RefuseInitLine("the " + std::string(what[i]) + " " + words[i] + " of " + iden +
                                      " cannot be used: it must be a whole number from 0 to " +
                                      ffmt::I0(kMostValuesOnALine) + ".",
                                  fileName, static_cast<int>(at) + 1, lines[at]);
          }
          counts[i] = static_cast<long long>(v);
        }
        for (const long long sites : {counts[1], counts[2]}) {
          if (sites == 0) continue;
          n = sites;
          ok = ok && take({0, false}, iden, n);
          n = counts[0];
          for (long long s = 0; s < sites && ok; ++s) ok = take({0, false}, iden, n);
          for (long long s = 0; s < sites && ok; ++s) ok = take({0, true}, iden, n);
        }
        ok = ok && take(sediment, iden, n);
      }
    } else {
      // A keyword the model does not know: its reader names it.
      return true;
    }
    if (!ok) return false;
  }
  return true;
}

// A further file holds one variable's values in one of the model's layouts
// (the layout word, counts, depths, factors and values): every number must
// be finite, and none may be below zero unless the variable may be.
bool CheckFurtherValues(const StoredTextFile& element, bool signedVariable) {
  std::vector<double> values;
  freeform::Item item;
  for (std::size_t at = 0; at < element.TextLines.size(); ++at) {
    const std::string& line = element.TextLines[at];
    freeform::Scanner scan(line);
    bool malformed = false;
    double v = 0.0;
    while (scan.Next(item, malformed) && !malformed) {
      if (item.kind != freeform::Item::Kind::Value || !freeform::ParseReal(item.text, v)) continue;
      const int number = static_cast<int>(at) + 1;
      if (!std::isfinite(v)) {
        return RefuseInitLine("the value " + item.text + " cannot be used: it must be a finite number.",
                              element.FileName, number, line);
      }
      if (v < 0.0 && !signedVariable) {
        return RefuseInitLine("the value " + item.text +
                                  " cannot be used: no count, depth, factor or concentration is negative.",
                              element.FileName, number, line);
      }
    }
  }
  return true;
}

bool Checked(int status, std::string_view reporter, std::string_view failureLine) {
  zltmethods::CheckNetCDFStatus(status, reporter);
  if (status == NC_NOERR) return true;
  zlt::Out() << ' ' << failureLine << '\n';
  return false;
}

}  // namespace

bool InputLineLenValid(std::string_view line) { return ftext::TrimRight(line).size() <= kLineLength; }

std::string StoredLine(std::string_view line) { return ftext::Pad(line, kLineLength); }

bool NameFitsField(std::string_view routine, std::string_view what, std::string_view name) {
  if (name.size() <= kNameWidth) return true;
  auto& out = zlt::Out();
  out << ' ' << routine << ":  " << what << " has " << ffmt::I0(static_cast<long long>(name.size()))
      << " characters; at most " << ffmt::I0(kNameWidth) << " are allowed.\n";
  out << "    Name: " << name << '\n';
  return false;
}

std::string FirstWord(std::string_view line) {
  freeform::Scanner scan(line);
  freeform::Item item;
  bool malformed = false;
  if (scan.Next(item, malformed) && !malformed && item.kind == freeform::Item::Kind::Value) return item.text;
  return {};
}

bool ReadPelunaInitialisation(const std::string& fileName, InitStore& store) {
  const std::string name(ftext::TrimRight(fileName));
  if (!NameFitsField("ReadPelunaInitialisation", "the name of the initialisation file", name)) return false;
  listdirected::Input file;
  const int status = file.Open(name);
  if (status != 0) {
    OpenFailure("ReadPelunaInitialisation", name, status);
    return false;
  }

  // The lines up to the end line; the line after each FI_I line names a
  // further file, whatever it holds.
  std::vector<std::string> lines;
  std::vector<std::string> furtherNames;
  bool namesNext = false;
  std::string line;
  while (true) {
    const int number = static_cast<int>(lines.size()) + 1;
    if (file.ReadLine(line) != freeform::kReadOK) CheckReadStatus(freeform::kReadEnd, number, name);
    if (!InputLineLenValid(line)) {
      zlt::Out() << " GetPNInitInfo:  line number " << ffmt::I0(number) << " is too long\n";
      return false;
    }
    if (namesNext) {
      std::string further = FirstWord(line);
      if (!NameFits(further, name, number)) return false;
      furtherNames.push_back(std::move(further));
    }
    lines.push_back(StoredLine(line));
    namesNext = IsFileKeyword(line);
    if (IsEndLine(line)) break;
  }
  file.Close();
  std::vector<bool> furtherSigned;
  if (!CheckInitValues(name, lines, furtherSigned)) return false;

  if (store.PelunaInitLineCount >= 0) {
    auto& out = zlt::Out();
    out << " setInitInfo_OK:  Error - PelunaInitLineCount does not have correct initial value.\n";
    out << "    Possible cause: This routine may have already been invoked.\n";
    out << " ReadPelunaInitialisation:  error on setting number of lines for PELUNA  initialisation file\n";
    out << "    i.e., on invoking setInitInfo_OK\n";
    return false;
  }
  store.pelunaInit.assign(furtherNames.size() + 1, StoredTextFile{});
  store.PelunaInitLineCount = 0;
  StoredTextFile& main = store.pelunaInit.front();
  main.FileName = name;
  main.NumOfLines = static_cast<int>(lines.size());
  main.LineCount = main.NumOfLines;
  main.TextLines = std::move(lines);
  for (std::size_t k = 0; k < furtherNames.size(); ++k) {
    StoredTextFile& element = store.pelunaInit[k + 1];
    element.FileName = std::move(furtherNames[k]);
    if (!ReadFurtherFile(element)) return false;
    if (!CheckFurtherValues(element, k < furtherSigned.size() && furtherSigned[k])) return false;
  }
  return true;
}

bool getPNInitAttTrans(const InitStore& store, pnlayout::InitAttributes& att) {
  att = {};
  auto& out = zlt::Out();
  if (store.pelunaInit.empty()) {
    out << " getNumInitFiles:  The number of PELUNA initialisation  file(s) is below range.\n";
    out << "    num. of files = " << ffmt::I(0, 4) << '\n';
    return false;
  }
  att.NumOfFileInput = static_cast<int>(store.pelunaInit.size()) - 1;
  for (const StoredTextFile& element : store.pelunaInit) {
    att.NumOfLines.push_back(element.NumOfLines);
    att.FileNames.push_back(element.FileName);
  }
  return true;
}

bool writePNInitNCFields(int ncid, const InitStore& store) {
  int varId = -1;
  if (!Checked(nc_inq_varid(ncid, std::string(pnlayout::kInitVariable).c_str(), &varId), "NF_INQ_VARID pelunaINIT",
               "writePNInitNCFields:  Unable to inquire the variable ID  of 'pelunaInit' from the netCDF simulation "
               "file.")) {
    return false;
  }
  std::string chars;
  for (std::size_t k = 0; k < store.pelunaInit.size(); ++k) {
    const StoredTextFile& element = store.pelunaInit[k];
    chars.clear();
    for (const std::string& text : element.TextLines) chars += text;
    const std::array<std::size_t, 3> start{k, 0, 0};
    const std::array<std::size_t, 3> count{1, element.TextLines.size(), kLineLength};
    if (!Checked(nc_put_vara_text(ncid, varId, start.data(), count.data(), chars.data()),
                 "NF_PUT_VARA_TEXT  pelunaInit(fileCount)%Textlines",
                 "writePNInitNCFields:  Unable to write to the variable  'pelunaInit' in the netCDF simulation "
                 "file.")) {
      return false;
    }
  }
  if (!Checked(nc_inq_varid(ncid, std::string(pnlayout::kInitNamesVariable).c_str(), &varId),
               "NF_INQ_VARID pelunaINIT_NameOfFiles",
               "writePNInitNCFields:  Unable to inquire the variable ID  of 'pelunaInit_NameOfFiles' from the netCDF "
               "simulation file.")) {
    return false;
  }
  chars.clear();
  for (const StoredTextFile& element : store.pelunaInit) chars += ftext::Pad(element.FileName, kNameWidth);
  const std::array<std::size_t, 2> start{0, 0};
  const std::array<std::size_t, 2> count{store.pelunaInit.size(), kNameWidth};
  return Checked(nc_put_vara_text(ncid, varId, start.data(), count.data(), chars.data()),
                 "NF_PUT_VAR_TEXT pelunaINIT_NameOfFile",
                 "writePNInitNCFields:  Unable to write to the variable  'pelunaInit_NameOfFile' in the netCDF "
                 "simulation file.");
}

void OutputPelunaInitDataStruct(const InitStore& store) {
  if (store.pelunaInit.empty()) return;
  auto& out = zlt::Out();
  for (const std::string& line : store.pelunaInit.front().TextLines) out << line << '\n';
}

}  // namespace pelunaInitPreproc
