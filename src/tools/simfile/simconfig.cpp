#include "tools/simfile/simconfig.hpp"

#include <netcdf.h>

#include <array>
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

// Two report lines: the value read and the rule it breaks.
bool Refuse(std::string_view valueLine, std::string_view ruleLine) {
  auto& out = zlt::Out();
  out << ' ' << valueLine << '\n';
  out << ' ' << ruleLine << '\n';
  return false;
}

// The start day YYYYDDD(.fff): its year must lie in the calendar's range
// and its day must exist in that year.
bool StartDayAccepted(double startDay) {
  long long whole = -9999000;
  if (std::isfinite(startDay) && std::fabs(startDay) < 9.0e15) whole = static_cast<long long>(std::trunc(startDay));
  const long long year = whole / 1000;
  const long long day = whole % 1000;
  const std::string valueLine = "Tovral start date = " + ffmt::F(startDay, 11, 3);
  if (year < kFirstYear || year > kLastYear) {
    return Refuse(valueLine, "The year start date must be in the range  [" + ffmt::I0(kFirstYear) + "," +
                                 ffmt::I0(kLastYear) + "].");
  }
  const int daysInYear = IsLeapYear(year) ? 366 : 365;
  if (day < 1 || day > daysInYear) {
    return Refuse(valueLine,
                  "The day of the year of the start date must be in the range  [1," + ffmt::I0(daysInYear) + "].");
  }
  return true;
}

// The n output-selection names, taken as one free-form read: from the next
// line on, over as many lines as they need; a slash ends the read early (the
// names not read stay blank).
int ReadSelectionNames(freeform::TextFile& file, std::vector<std::string>& names) {
  std::vector<freeform::Target> targets;
  targets.reserve(names.size());
  for (auto& name : names) targets.emplace_back(&name);
  return freeform::ReadItems(file, targets);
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
  double startDay = 0.0;
  if (!readItem("Simulation Start Day", &startDay)) return false;
  if (!StartDayAccepted(startDay)) return false;
  if (!zltmethods::JDnumFROMOrdDate(startDay, read.startDate)) return false;

  if (!readItem("Simulation Length", &read.numModelDays)) return false;
  if (read.numModelDays < 1) {
    return Refuse("Tovral simulation length = " + ffmt::I0(read.numModelDays) + " day(s)",
                  "The simulation length must >= 1 day");
  }

  if (!readItem("Do Water Quality", &read.doWaterQuality)) return false;
  if (!readItem("Output Interval", &read.outputTimeStep)) return false;

  // The range tests are written so that a value that is not a number fails.
  if (!readItem("Light Extinction Coefficient", &read.absorpCoeff)) return false;
  if (!(read.absorpCoeff >= 0.0F)) {
    return Refuse("Light Extinction Coefficient = " + ffmt::F(read.absorpCoeff, 5, 2) + " m^-1",
                  "The Light Extinction Coefficient must be >= 0 m^-1");
  }
  if (!readItem("Minimum Layer Thickness", &read.minLayerThickness)) return false;
  if (!(read.minLayerThickness > 0.0F)) {
    return Refuse("Minimum Layer Thickness = " + ffmt::F(read.minLayerThickness, 5, 2) + " m",
                  "The Minimum Layer Thickness must be > 0 m");
  }
  if (!readItem("Maximum Layer Thickness", &read.maxLayerThickness)) return false;
  if (!(read.maxLayerThickness >= 2.0F * read.minLayerThickness)) {
    return Refuse("Maximum Layer Thickness = " + ffmt::F(read.maxLayerThickness, 5, 2) + " m",
                  "The Maximum Layer Thickness must be >= 2 * min. thickness");
  }

  if (!readItem("Simulation Time Step", &read.simulationTimeStep)) return false;
  if (!readItem("Number of Output Selections", &read.numOutputSelections)) return false;
  const int n = read.numOutputSelections;
  if (n < 1) {
    return Refuse("Number of Output Selections = " + ffmt::I0(n), "Must select at least one output parameter.");
  }
  // The simulation file holds at most this many; refusing here keeps a
  // configuration that cannot be stored from rewriting any attribute.
  if (n > kMaxOutputSelections) {
    return Refuse("Number of Output Selections = " + ffmt::I0(n),
                  "At most " + ffmt::I0(kMaxOutputSelections) + " output parameters can be selected.");
  }

  std::vector<std::string> names(static_cast<std::size_t>(n));
  read.outputSelections.assign(static_cast<std::size_t>(n), 0);
  if (!checked(ReadSelectionNames(file, names), "Output Selections")) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = ftext::TrimRight(names[i]);
    if (!simulateableclass::NameToParam(name, read.outputSelections[i])) {
      out << " The output parameter, " << name << ", is not in the selection\n";
      return false;
    }
  }

  status = file.ReadLine(line);
  if (status != kReadOK) out << " Error on attempt to read destrat switch line into internal file.\n";
  if (!checked(status, "Destratifier Switch & Op Period")) return false;
  const std::string destratLine(ftext::TrimLeft(textinput::FixedLine(line, kDestratLineWidth)));
  status = freeform::ParseValues(destratLine, {&read.doDestrat});
  if (status != kReadOK) textinput::UntestedReadFailure(status, file, "the destratifier switch");
  if (read.doDestrat) {
    std::string period;
    status = freeform::ParseValues(destratLine, {&read.doDestrat, &period});
    if (status != kReadOK) textinput::UntestedReadFailure(status, file, "the destratifier operating period");
    const std::string period64 = ftext::Pad(period, kTextWidth);
    if (!VALIDVALUE_OPPERIOD(period64)) {
      out << " Invalid value:  tovralConfig%OpPeriod = " << period64 << '\n';
      return false;
    }
    read.opPeriod = std::string(ftext::TrimRight(period64));
  }

  if (!readItem("Neutral atmosphere flag", &read.doNonNeutralAtmosCalc)) return false;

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
