// The stored initialisation and forcing texts served line by line: open by
// name, next line, back one line. A record's position is checked against the
// line count of its text, so a read never goes past the lines the text has
// (the stored variables are as long as their longest text; what lies beyond a
// shorter text is fill, not text).
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "wq/simfile/pnsimio.hpp"
#include "wq/simfile/pnsimio_internal.hpp"

namespace pnsimio {

namespace {

using detail::kIndent;

// A stored name as it is compared: without leading and trailing blanks.
std::string_view Key(std::string_view name) { return ftext::TrimRight(ftext::TrimLeft(name)); }

std::string I4(int value) { return ffmt::I(value, 4); }

// Both callers pass the counter as it stood before any increment, so the number shown is that of
// lines already delivered.
void LineCounterLines(std::string_view who, int counter, int lines) {
  auto& out = zlt::Out();
  out << ' ' << who << ": The line counter exceeds the number of lines in the file.\n";
  out << kIndent << "line counter = " << I4(counter) << "   " << " Number of lines = " << I4(lines) << '\n';
}

// One stored line into `line`: `start` and `edges` address it, the line
// length last.
template <std::size_t N>
int ReadLine(int ncid, int varId, const std::array<std::size_t, N>& start, std::string& line) {
  std::array<std::size_t, N> edges{};
  // One entry is taken along each leading dimension and a full line along the last. `line` is
  // sized first because the library writes kLineLength characters with no terminator; it therefore
  // always has the full width after a read, however short the stored text is.
  edges.fill(1);
  edges[N - 1] = kLineLength;
  line.resize(kLineLength);
  return nc_get_vara_text(ncid, varId, start.data(), edges.data(), line.data());
}

// Whether the record was opened on the initialisation catalogue; the
// variable-id lines of `who` when not.
bool OnInitVariable(const InitCatalogue& init, const PnFileRecord& record, std::string_view who) {
  // The test for >= 0 matters when the file has no catalogue: a record and a catalogue that both
  // hold a negative id would otherwise count as a match.
  if (record.var_id >= 0 && record.var_id == init.varId) return true;
  auto& out = zlt::Out();
  out << ' ' << who << ": The netCDF variable ID of the netCDF variable within which the file is stored is out of "
      << "range.\n";
  out << kIndent << "var id = " << I4(record.var_id) << '\n';
  return false;
}

bool InitNextLine(const PnSimIO& io, PnFileRecord& record, std::string& line, int& status) {
  constexpr std::string_view kWho = "GetPNInitFileInNextLine_OK";
  auto& out = zlt::Out();
  // Stays -1 on every failing path, the end of the text included, and becomes 0 only once a line
  // is delivered. A caller cannot tell the end from an error by this status.
  status = -1;
  const InitCatalogue& init = io.init;
  if (!OnInitVariable(init, record, kWho)) return false;
  const int numFiles = static_cast<int>(init.files.NumOfLines.size());
  // File ids count from 1, so 0 is refused along with ids above the number of files.
  if (record.file_id < 1 || record.file_id > numFiles) {
    out << ' ' << kWho << ": The file id of the corresponding file is out of range.\n";
    out << kIndent << "file id must not <= 0 or > " << I4(numFiles) << '\n';
    out << kIndent << "file id = " << I4(record.file_id) << '\n';
    return false;
  }
  const int lines = init.files.NumOfLines[static_cast<std::size_t>(record.file_id - 1)];
  // `line_num` is the number of lines already delivered. In a text of 10 lines, 9 still delivers
  // the tenth line and 10 is refused.
  if (record.line_num < 0 || record.line_num >= lines) {
    LineCounterLines(kWho, record.line_num, lines);
    return false;
  }
  // The record moves before the read, so a read that fails has still advanced it by one line.
  ++record.line_num;
  // Ids and counters from 1 become netCDF indices from 0: file 2 with its counter just raised to 5
  // reads from {1, 4, 0}.
  const std::array<std::size_t, 3> start{static_cast<std::size_t>(record.file_id - 1),
                                         static_cast<std::size_t>(record.line_num - 1), 0};
  if (!detail::Checked(ReadLine(io.ncid, record.var_id, start, line), "NF_GET_VARA_TEXT", "initialisation text")) {
    out << ' ' << kWho << ":  Unable to get the  initialisation text from the netCDF simulation file.\n";
    return false;
  }
  status = 0;
  return true;
}

// The stored forcing text a record names: its line count and whether it is a
// configuration text (one text per variable) or a data file.
struct ForcingText {
  int lines = 0;
  bool config = false;
};

// Finds the text by ids alone; the name was settled when the record was opened. File id 0 means
// the configuration text of a variable and ids from 1 a data file, so the two tests cannot be
// confused. The first matching catalogue wins, and `text` is left alone when none matches.
bool FindForcingText(const PnSimIO& io, const PnFileRecord& record, ForcingText& text) {
  for (const ForcingCatalogue& f : io.forcing) {
    if (!f.FieldExists || record.var_id < 0) continue;
    if (record.var_id == f.ConfigVarID && record.file_id == 0) {
      text = {f.NumOfLines, true};
      return true;
    }
    if (record.var_id == f.DataVarID && record.file_id >= 1 &&
        record.file_id <= static_cast<int>(f.DataNumOfLines.size())) {
      text = {f.DataNumOfLines[static_cast<std::size_t>(record.file_id - 1)], false};
      return true;
    }
  }
  return false;
}

// Shared by both public readers of forcing lines. Unlike the initialisation reader it keeps the
// end of the text (kEndOfText) apart from an unknown record or failed read (kLineFailed);
// `reportEnd` decides whether reaching the end is also printed.
bool ForcingNextLine(const PnSimIO& io, PnFileRecord& record, std::string& line, int& status, bool reportEnd) {
  constexpr std::string_view kWho = "GetPNForcingNextLine_OK";
  ForcingText text;
  if (!FindForcingText(io, record, text)) {
    auto& out = zlt::Out();
    out << ' ' << kWho << ": The file record names no stored forcing text.\n";
    out << kIndent << "var id = " << I4(record.var_id) << "   file id = " << I4(record.file_id) << '\n';
    status = kLineFailed;
    return false;
  }
  if (record.line_num < 0 || record.line_num >= text.lines) {
    if (reportEnd) LineCounterLines(kWho, record.line_num, text.lines);
    status = kEndOfText;
    return false;
  }
  ++record.line_num;
  const auto lineIndex = static_cast<std::size_t>(record.line_num - 1);
  // A configuration variable holds one text and is addressed by line and character; the data
  // variable has the file as an extra leading dimension. For data file 3 and its first line the
  // start is {2, 0, 0}.
  const int read = text.config ? ReadLine(io.ncid, record.var_id, std::array<std::size_t, 2>{lineIndex, 0}, line)
                               : ReadLine(io.ncid, record.var_id,
                                          std::array<std::size_t, 3>{static_cast<std::size_t>(record.file_id - 1),
                                                                     lineIndex, 0},
                                          line);
  if (!detail::Checked(read, "NF_GET_VARA_TEXT", "forcing text")) {
    status = kLineFailed;
    return false;
  }
  status = kLineDelivered;
  return true;
}

}  // namespace

bool OpenPNInit_OK(const PnSimIO& io, std::string_view name, PnFileRecord& record) {
  auto& out = zlt::Out();
  const InitCatalogue& init = io.init;
  if (init.varId < 0) {
    out << " OpenPNInit_OK: The netCDF variable ID of the netCDF variable within which the file " << name
        << " is stored is out of range.\n";
    out << kIndent << "var id = " << I4(init.varId) << '\n';
    return false;
  }
  // The record is set to the catalogue's variable and to before the first line, so opening a text
  // again rewinds it.
  record.var_id = init.varId;
  record.line_num = 0;
  const std::vector<std::string>& names = init.files.FileNames;
  for (std::size_t k = 0; k < names.size(); ++k) {
    // Names are compared without their outer blanks, so a blank-padded stored name matches a plain
    // one. The first match is taken, and its position plus one becomes the file id.
    if (Key(names[k]) == Key(name)) {
      record.file_id = static_cast<int>(k + 1);
      return true;
    }
  }
  out << " OpenPNInit_OK: Unable to find the file, " << name << '\n';
  return false;
}

// Drops the status; callers that need it use the overload below.
bool GetPNInitNextLine_OK(const PnSimIO& io, PnFileRecord& record, std::string& line) {
  int status = 0;
  return InitNextLine(io, record, line, status);
}

bool GetPNInitNextLine_OK(const PnSimIO& io, PnFileRecord& record, std::string& line, int& status) {
  return InitNextLine(io, record, line, status);
}

bool BackPNInitOneLine_OK(const PnSimIO& io, PnFileRecord& record) {
  constexpr std::string_view kWho = "BackPNInitOneLine_OK";
  auto& out = zlt::Out();
  const InitCatalogue& init = io.init;
  if (!OnInitVariable(init, record, kWho)) return false;
  if (record.file_id < 1 || record.file_id > static_cast<int>(init.files.NumOfLines.size())) {
    out << ' ' << kWho << ": The file ID of this given file is out of range\n";
    out << kIndent << "file id = " << I4(record.file_id) << '\n';
    return false;
  }
  const int lines = init.files.NumOfLines[static_cast<std::size_t>(record.file_id - 1)];
  const auto counterLine = [&](int counter) {
    out << kIndent << "currentLineNum = " << ffmt::I(counter, 5) << "   " << "max. line number (= NumOfLines) = "
        << I4(lines) << '\n';
  };
  // A counter equal to the number of lines is valid here, though InitNextLine refuses it: it means
  // all lines were delivered, and stepping back from there is the usual case.
  if (record.line_num < 0 || record.line_num > lines) {
    out << ' ' << kWho << ": line counter for PELUNA init. info is out of range\n";
    counterLine(record.line_num);
    return false;
  }
  record.line_num = std::max(record.line_num - 1, 0);
  // Given the range check above, this fails only for a text with no lines, where the counter is 0
  // and so is the line count.
  if (record.line_num < lines) return true;
  out << ' ' << kWho << ": The decremented line counter for PELUNA init. info is out of range\n";
  counterLine(record.line_num);
  return false;
}

bool OpenPNForcing_OK(const PnSimIO& io, std::string_view name, PnFileRecord& record) {
  auto& out = zlt::Out();
  // Cleared before the search, so a name that is not found leaves the record on no variable and
  // later reads refuse it.
  record.var_id = kVoid;
  record.file_id = 0;
  record.line_num = 0;
  bool found = false;
  for (const ForcingCatalogue& f : io.forcing) {
    if (!f.FieldExists) continue;
    out << " fname 1: " << f.NameOfFile << '\n';
    out << " fname 2: " << name << '\n';
    // The search does not stop at a match: should several catalogues hold the name, the last one
    // decides, in contrast to OpenPNInit_OK. A match on the configuration name skips the data
    // files of that same catalogue.
    if (Key(f.NameOfFile) == Key(name)) {
      record.var_id = f.ConfigVarID;
      record.file_id = 0;
      found = true;
      continue;
    }
    for (std::size_t k = 0; k < f.DataFileNames.size(); ++k) {
      if (Key(f.DataFileNames[k]) != Key(name)) continue;
      record.var_id = f.DataVarID;
      record.file_id = static_cast<int>(k + 1);
      found = true;
    }
  }
  if (found) return true;
  out << " OpenPNForcing_OK: The netCDF variable ID of the netCDF variable within which the file is stored is out of "
         "range.\n";
  out << kIndent << "var id = " << I4(record.var_id) << '\n';
  return false;
}

// For callers that do not expect the end: it is printed, but the result is false for an end and an
// error alike.
bool GetPNForcingNextLine_OK(const PnSimIO& io, PnFileRecord& record, std::string& line) {
  int status = kLineDelivered;
  return ForcingNextLine(io, record, line, status, true);
}

// For callers that read until the text runs out: the end is not printed and shows only in
// `status`.
bool GetPNForcingNextLine_OK(const PnSimIO& io, PnFileRecord& record, std::string& line, int& status) {
  return ForcingNextLine(io, record, line, status, false);
}

// Needs no catalogue because only the counter changes. At the start it returns false, where
// BackPNInitOneLine_OK stays at 0 and succeeds. The upper end is not tested here; the next read
// checks it.
bool BackPNForcingOneLine_OK(PnFileRecord& record) {
  if (record.line_num <= 0) return false;
  --record.line_num;
  return true;
}

}  // namespace pnsimio
