#include "tools/simfile/simconfig.hpp"

#include <netcdf.h>

#include <array>
#include <cctype>
#include <cmath>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/freeform.hpp"
#include "common/simulateableclass.hpp"
#include "common/zltlib_info.hpp"
#include "common/zltmethods.hpp"
#include "tools/simfile/textinput.hpp"

namespace tovralConfigPreproc {

namespace {

using freeform::kReadOK;

constexpr std::size_t kVersionLineWidth = 80;
constexpr std::size_t kDestratLineWidth = 512;
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2400;

constexpr std::array<std::string_view, 3> kOpPeriods{"CONTINUOUS_OP", "NIGHTTIME_OP", "DAYTIME_OP"};

bool IsLeapYear(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Where a refused value stands.
struct Where {
  std::string_view fileName;
  int line = 0;
};

// The report of a refused value: the value read, the rule it breaks, and
// the line and file it stands on.
bool Refuse(std::string_view valueLine, std::string_view ruleLine, const Where& at) {
  auto& out = zlt::Out();
  out << ' ' << valueLine << '\n';
  out << ' ' << ruleLine << '\n';
  out << "    line " << ffmt::I0(at.line) << " of " << at.fileName << '\n';
  return false;
}

// The words that stand for a logical value on their own ("T", ".FALSE.").
// The free-form reader takes any word that begins with T or F for one; the
// selection list is told from the destratifier line by these words only.
bool IsLogicalWord(std::string_view word) {
  std::string w;
  for (char c : word) {
    if (c != '.') w += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return w == "T" || w == "F" || w == "TRUE" || w == "FALSE";
}

// The first value of a line as a word ("" for a line without one).
std::string FirstWord(std::string_view text) {
  std::string word;
  const freeform::Target target[] = {&word};
  freeform::ParseItems(text, target);
  return word;
}

// The lines after the selection count, held whole so that the reader knows
// how many remain: the selection list must leave the destratifier line and
// the neutral-atmosphere flag to their items.
class LinesAhead {
 public:
  explicit LinesAhead(freeform::TextFile& file) {
    std::string text;
    while (file.ReadLine(text) == kReadOK) lines_.push_back({file.lineNumber(), text});
  }
  bool AtEnd() const { return next_ >= lines_.size(); }
  const std::string& Text() const { return lines_[next_].text; }
  int Number() const { return lines_[next_].number; }
  void Advance() { ++next_; }
  // Lines from the next one on that hold anything but blanks.
  int NonBlankAhead() const {
    int n = 0;
    for (std::size_t i = next_; i < lines_.size(); ++i) {
      if (lines_[i].text.find_first_not_of(" \t") != std::string::npos) ++n;
    }
    return n;
  }
  // One free-form value from the next lines that hold one, as a read from
  // the file takes it.
  int ReadValue(freeform::Target target) {
    const freeform::Target targets[] = {target};
    while (!AtEnd()) {
      const int status = freeform::ParseItems(Text(), targets);
      Advance();
      if (status != freeform::kReadEnd) return status;
    }
    return freeform::kReadEnd;
  }

 private:
  struct Line {
    int number;
    std::string text;
  };
  std::vector<Line> lines_;
  std::size_t next_ = 0;
};

// The selection list and its count disagree: the count and what was found.
bool SelectionCountRefused(int n, std::string_view found, const Where& count) {
  auto& out = zlt::Out();
  out << " Number of Output Selections = " << ffmt::I0(n) << '\n';
  out << "    line " << ffmt::I0(count.line) << " of " << count.fileName << " announces " << ffmt::I0(n)
      << " output selections, but " << found << ".\n";
  return false;
}

// The start day YYYYDDD(.fff): its year must lie in the calendar's range
// and its day must exist in that year.
bool StartDayAccepted(double startDay, const Where& at) {
  long long whole = -9999000;
  if (std::isfinite(startDay) && std::fabs(startDay) < 9.0e15) whole = static_cast<long long>(std::trunc(startDay));
  const long long year = whole / 1000;
  const long long day = whole % 1000;
  const std::string valueLine = "Tovral start date = " + ffmt::F(startDay, 11, 3);
  if (year < kFirstYear || year > kLastYear) {
    return Refuse(valueLine,
                  "The year start date must be in the range  [" + ffmt::I0(kFirstYear) + "," + ffmt::I0(kLastYear) +
                      "].",
                  at);
  }
  const int daysInYear = IsLeapYear(year) ? 366 : 365;
  if (day < 1 || day > daysInYear) {
    return Refuse(valueLine,
                  "The day of the year of the start date must be in the range  [1," + ffmt::I0(daysInYear) + "].", at);
  }
  return true;
}

// The n output-selection names: from the line after the count on, over as
// many lines as they need, a slash ending the list early (the names not read
// stay blank). A list that runs into the destratifier line, or a name beyond
// the n-th on the list's last line or on the line after it, is refused: the
// count would have taken another item's value or dropped a selection.
bool ReadSelectionNames(LinesAhead& ahead, std::vector<std::string>& names, const Where& count) {
  const auto n = names.size();
  std::size_t taken = 0;
  std::string lastText;
  std::size_t takenOnLast = 0;
  int lastLine = count.line;
  while (taken < n) {
    if (ahead.AtEnd()) {
      zltmethods::VerifyReadStatus(freeform::kReadEnd, "Output Selections", count.fileName);
      return false;
    }
    const std::string& text = ahead.Text();
    if (IsLogicalWord(FirstWord(text)) && ahead.NonBlankAhead() <= 2) {
      return SelectionCountRefused(static_cast<int>(n),
                                   ffmt::I0(static_cast<long long>(taken)) +
                                       " are listed before the destratifier line (line " + ffmt::I0(ahead.Number()) +
                                       ")",
                                   count);
    }
    std::vector<freeform::Target> targets;
    for (std::size_t i = taken; i < n; ++i) targets.emplace_back(&names[i]);
    const int status = freeform::ParseItems(text, targets);
    if (status == freeform::kReadError) {
      zltmethods::VerifyReadStatus(status, "Output Selections", count.fileName);
      return false;
    }
    std::size_t served = 0;
    for (std::size_t i = taken; i < n; ++i) {
      if (!names[i].empty()) served = i - taken + 1;
    }
    lastText = text;
    takenOnLast = served;
    lastLine = ahead.Number();
    ahead.Advance();
    taken += served;
    if (status == freeform::kReadOK && taken < n) return true;  // ended by a slash
  }
  // A further name on the list's last line, or a line of names after it
  // where the destratifier line belongs.
  std::vector<std::string> words(takenOnLast + 1);
  std::vector<freeform::Target> targets;
  for (auto& w : words) targets.emplace_back(&w);
  freeform::ParseItems(lastText, targets);
  int moreAt = 0;
  if (simulateableclass::IsInSimulateableClass(ftext::TrimRight(words.back()))) moreAt = lastLine;
  if (moreAt == 0 && !ahead.AtEnd()) {
    const std::string next = FirstWord(ahead.Text());
    if (!IsLogicalWord(next) && simulateableclass::IsInSimulateableClass(next)) moreAt = ahead.Number();
  }
  if (moreAt != 0) return SelectionCountRefused(static_cast<int>(n), "more are listed (line " + ffmt::I0(moreAt) + ")", count);
  return true;
}

}  // namespace

bool VALIDVALUE_OPPERIOD(std::string_view period) {
  const std::string_view p = ftext::TrimRight(period);
  for (std::string_view valid : kOpPeriods) {
    if (p == valid) return true;
  }
  return false;
}

bool ReadTovralConfig(const std::string& fileName, ConfigRecord& config) {
  auto& out = zlt::Out();
  freeform::TextFile file;
  if (int ioStatus = textinput::OpenExisting(file, fileName); ioStatus != 0) {
    out << " ReadTovralConfig:  Error while attempting to open " << fileName << '\n';
    out << "    IOSTAT = " << ffmt::I0(ioStatus) << '\n';
    return false;
  }

  std::string line;
  int status = file.ReadLine(line);
  zltmethods::VerifyReadStatus(status, "cfg file version", fileName, true);
  const std::string versionLine = textinput::FixedLine(line, kVersionLineWidth);
  if (ftext::AdjustLTrim(versionLine) != kVersion) {
    out << " ReadTovralConfig:  ZLT common library version is V" << ftext::AdjustLTrim(zltlib_info::ZLTLIB_VERSION())
        << '\n';
    out << " ReadTovralConfig:  configuration file version string read:  " << ftext::AdjustLTrim(versionLine) << '\n';
    out << "    ***  Wrong config (text) file version. Expected version string:  " << kVersion << '\n';
    out << "    You will need to update the configuration text file before continuing.\n";
    return false;
  }

  // Every read from here on is checked: a read error or an end of file is
  // reported under the item's label and the configuration is refused.
  auto checked = [&](int readStatus, std::string_view label) {
    zltmethods::VerifyReadStatus(readStatus, label, fileName);
    return readStatus == kReadOK;
  };
  auto readItem = [&](std::string_view label, freeform::Target target) {
    return checked(freeform::ReadValues(file, {target}), label);
  };

  if (!checked(file.ReadLine(line), "Comment Line")) return false;

  ConfigRecord read;
  auto here = [&] { return Where{fileName, file.lineNumber()}; };
  // A value the lake model cannot use: not a finite number.
  auto finite = [&](std::string_view label, double value) {
    return textinput::FiniteValue("ReadTovralConfig", label, value, fileName, file.lineNumber());
  };
  double startDay = 0.0;
  if (!readItem("Simulation Start Day", &startDay)) return false;
  if (!StartDayAccepted(startDay, here())) return false;
  if (!zltmethods::JDnumFROMOrdDate(startDay, read.startDate)) return false;

  if (!readItem("Simulation Length", &read.numModelDays)) return false;
  if (read.numModelDays < 1) {
    return Refuse("Tovral simulation length = " + ffmt::I0(read.numModelDays) + " day(s)",
                  "The simulation length must >= 1 day", here());
  }

  if (!readItem("Do Water Quality", &read.doWaterQuality)) return false;
  if (!readItem("Output Interval", &read.outputTimeStep)) return false;

  // The range tests are written so that a value that is not a number fails.
  if (!readItem("Light Extinction Coefficient", &read.absorpCoeff)) return false;
  if (!(read.absorpCoeff >= 0.0F)) {
    return Refuse("Light Extinction Coefficient = " + ffmt::F(read.absorpCoeff, 5, 2) + " m^-1",
                  "The Light Extinction Coefficient must be >= 0 m^-1", here());
  }
  if (!finite("Light Extinction Coefficient", read.absorpCoeff)) return false;
  if (!readItem("Minimum Layer Thickness", &read.minLayerThickness)) return false;
  if (!(read.minLayerThickness > 0.0F)) {
    return Refuse("Minimum Layer Thickness = " + ffmt::F(read.minLayerThickness, 5, 2) + " m",
                  "The Minimum Layer Thickness must be > 0 m", here());
  }
  if (!finite("Minimum Layer Thickness", read.minLayerThickness)) return false;
  if (!readItem("Maximum Layer Thickness", &read.maxLayerThickness)) return false;
  if (!(read.maxLayerThickness >= 2.0F * read.minLayerThickness)) {
    return Refuse("Maximum Layer Thickness = " + ffmt::F(read.maxLayerThickness, 5, 2) + " m",
                  "The Maximum Layer Thickness must be >= 2 * min. thickness", here());
  }
  if (!finite("Maximum Layer Thickness", read.maxLayerThickness)) return false;

  if (!readItem("Simulation Time Step", &read.simulationTimeStep)) return false;
  if (!readItem("Number of Output Selections", &read.numOutputSelections)) return false;
  const int n = read.numOutputSelections;
  if (n < 1) {
    return Refuse("Number of Output Selections = " + ffmt::I0(n), "Must select at least one output parameter.",
                  here());
  }
  // The simulation file holds at most this many; refusing here keeps a
  // configuration that cannot be stored from rewriting any attribute.
  if (n > kMaxOutputSelections) {
    return Refuse("Number of Output Selections = " + ffmt::I0(n),
                  "At most " + ffmt::I0(kMaxOutputSelections) + " output parameters can be selected.", here());
  }

  const Where countAt = here();
  LinesAhead ahead(file);
  std::vector<std::string> names(static_cast<std::size_t>(n));
  read.outputSelections.assign(static_cast<std::size_t>(n), 0);
  if (!ReadSelectionNames(ahead, names, countAt)) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = ftext::TrimRight(names[i]);
    if (!simulateableclass::NameToParam(name, read.outputSelections[i])) {
      out << " The output parameter, " << name << ", is not in the selection\n";
      return false;
    }
  }

  if (ahead.AtEnd()) {
    out << " Error on attempt to read destrat switch line into internal file.\n";
    return checked(freeform::kReadEnd, "Destratifier Switch & Op Period");
  }
  const int destratAt = ahead.Number();
  const std::string destratLine(ftext::TrimLeft(textinput::FixedLine(ahead.Text(), kDestratLineWidth)));
  ahead.Advance();
  status = freeform::ParseValues(destratLine, {&read.doDestrat});
  if (status != kReadOK) textinput::UntestedReadFailure(status, fileName, destratAt, "the destratifier switch");
  if (read.doDestrat) {
    std::string period;
    status = freeform::ParseValues(destratLine, {&read.doDestrat, &period});
    if (status != kReadOK) {
      textinput::UntestedReadFailure(status, fileName, destratAt, "the destratifier operating period");
    }
    const std::string period64 = ftext::Pad(period, kTextWidth);
    if (!VALIDVALUE_OPPERIOD(period64)) {
      out << " Invalid value:  tovralConfig%OpPeriod = " << period64 << '\n';
      return false;
    }
    read.opPeriod = std::string(ftext::TrimRight(period64));
  }

  if (!checked(ahead.ReadValue(&read.doNonNeutralAtmosCalc), "Neutral atmosphere flag")) return false;

  read.displayParam = kDisplayParamNIL;
  config = std::move(read);
  return true;
}

bool WRITETRCONFIGNCFIELDS(int ncid, const ConfigRecord& config) {
  const int n = config.numOutputSelections;
  if (n < 1 || static_cast<std::size_t>(n) > config.outputSelections.size()) {
    zlt::Out() << " WRITETRCONFIGNCFIELDS:  no output selections to write (numOutputSelections = " << ffmt::I0(n)
               << ")\n";
    return false;
  }
  int varId = -1;
  int status = nc_inq_varid(ncid, "configOutputSelections", &varId);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_VARID", "configOutputSelections");
  if (status != NC_NOERR) return false;
  const std::size_t start = 0;
  const auto count = static_cast<std::size_t>(n);
  status = nc_put_vara_int(ncid, varId, &start, &count, config.outputSelections.data());
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_VARA_INT", "configOutputSelections");
  return status == NC_NOERR;
}

}  // namespace tovralConfigPreproc
