// Reader of the meteorological text file.

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltlib_info.hpp"
#include "common/zltmethods.hpp"
#include "common/freeform.hpp"
#include "tools/reference/readers.hpp"
#include "tools/reference/readsupport.hpp"
#include "tools/reference/textchecks.hpp"

namespace createTRref {

namespace {

using detail::Allocate;
using detail::ReportName;

constexpr std::string_view kMetVersion = "<#3>";
constexpr std::string_view kInputErrorStop = "createTRref:  input error during read of meteorological file";
constexpr std::string_view kValueStop = "createTRref:  invalid value in the meteorological file";
// Counts the values of a row without its date, so kSeries holds one entry more. It is also the
// stride of METdata, where the values of row i start at i * kMetCols.
constexpr int kMetCols = 6;

// Mean fluxes that no lake receives: the short-wave flux at the top of the
// atmosphere (the solar constant) and a generous bound on long-wave fluxes.
// A file above them most likely holds energies per input interval.
constexpr float kSolarConstant_Wm2 = 1361.0F;
// Applies to the magnitude, so a net flux of -1200 is refused just as +1200 is. Cloud cover is
// exempt because it is not a flux.
constexpr float kMaxLongWave_Wm2 = 1000.0F;
constexpr int kMetHeaderLines = 6;

// The long-wave keywords in the order of their type numbers 1, 2, 3.
constexpr std::array<std::string_view, 3> kLongWaveKeywords{"INCIDENT_LW", "NETT_LW", "CLOUD_COVER"};
constexpr std::array<std::string_view, 2> kWindSensorKeywords{"FLOATING", "FIXED_HT"};

// Short-wave and incident or net long-wave values are mean fluxes over the
// input interval: the lake model multiplies them by the seconds of a step.
constexpr std::string_view kEnergyFluxUnit = "W m^-2 (mean over input interval)";

// The three texts of one series. The reader pads them and appends them to three parallel lists, so
// the order of kSeries decides the index of a series in each list.
struct SeriesText {
  std::string_view header;
  std::string_view label;
  std::string_view unit;
};
// Date first, then the six data values of a row in their order. The unit of
// the long-wave series depends on its type and is set by the reader.
constexpr std::array<SeriesText, 7> kSeries{{
    {"met_DATE", "Year_Day_Number", "dimensionless"},
    {"met_SW", "SW", kEnergyFluxUnit},
    {"met_LW_related", "LW related", kEnergyFluxUnit},
    {"met_Tair", "Air Temp", "degrees celcius"},
    {"met_Pvapour", "Vapour Pressure", "hPa"},
    {"met_Uwind", "Wind Speed", "m/s"},
    {"met_RAIN", "Rainfall", "m"},
}};

// A failed read of one of lines 2 to 6: banner, the line located, the
// reader's own lines, the stop.
[[noreturn]] void LineFailure(std::string_view banner, const std::string& name, int line,
                              std::initializer_list<std::string_view> lines, std::string_view stopText) {
  auto& out = zlt::Out();
  out << ' ' << banner << '\n';
  PRINT2SCREEN(name, line);
  // An empty entry in lines prints as a blank line; ReadLongWaveType uses one as a spacer.
  for (auto l : lines) out << l << '\n';
  zlt::Stop(stopText);
}

// Expects a status already known to differ from kReadOK. Whatever is not positive, success
// included, would be announced as the end of the file.
std::string_view UpperBanner(int status) {
  return status > 0 ? "******* INPUT ERROR *******" : "******* UNEXPECTED END OF FILE  *******";
}

// The read status is handled before the text is compared, so a failed read is not first reported
// as a wrong version. The function returns only when the version matches.
void CheckVersion(int status, const std::string& versionLine, const std::string& name) {
  zltmethods::VerifyReadStatus(status, "Met file version", name, true);
  if (ftext::AdjustLTrim(versionLine) == kMetVersion) return;
  auto& out = zlt::Out();
  out << " readTovralMet:  ZLT common library version is V" << zltlib_info::ZLTLIB_VERSION() << '\n';
  out << "                 met file version string read:  " << versionLine << '\n';
  out << "    ***  Wrong meteorological (text) file version. Expected version string:  " << kMetVersion << '\n';
  out << "    You will need to update the meteorological text file before continuing.\n";
  zlt::Stop("readTovralMet:  wrong met file version");
}

// The input interval of line 3, in seconds; stops on anything but a whole
// positive divisor of the day.
int ReadInterval(freeform::TextFile& file, const std::string& name) {
  // Starting from zero means that a read which succeeded without storing a number would be caught
  // by the test for a positive interval.
  int interval = 0;
  const freeform::Target target[] = {&interval};
  if (int s = ReadItems(file, target); s != freeform::kReadOK) {
    LineFailure(UpperBanner(s), name, 3, {" createTRref:  Data input interval (or period)."}, kInputErrorStop);
  }
  auto& out = zlt::Out();
  // Must come before the remainder below: a zero divisor is undefined behaviour, and a negative
  // one such as -3600 divides the day evenly and would pass as a factor.
  if (interval <= 0) {
    out << " createTRref:  met data input interval is not positive\n";
    out << "    met data input interval = " << ffmt::I(interval, 12) << '\n';
    zlt::Stop("createTRref:  given met data input interval is wrong");
  }
  // With 86400 seconds in a day, 3600 leaves no remainder and is accepted, while 7000 leaves 2400
  // and is refused. The exact division lets readTovralMet derive inputsPerDay without losing a
  // fraction.
  if (kSecondsPerDay % interval != 0) {
    out << " createTRref:  met data input interval is not a factor of the length of the day\n";
    out << "    number of secs per day = " << ffmt::I(kSecondsPerDay, 12)
        << "   met data input interval = " << ffmt::I(interval, 12) << '\n';
    zlt::Stop("createTRref:  given met data input interval is wrong");
  }
  return interval;
}

int ReadLongWaveType(freeform::TextFile& file, const std::string& name) {
  std::string word;
  const freeform::Target target[] = {&word};
  if (int s = ReadItems(file, target); s != freeform::kReadOK) {
    LineFailure(UpperBanner(s), name, 4,
                {" createTRref:  long wave indicator string in met file must have a", "",
                 "    value of 'INCIDENT_LW', 'NETT_LW' or 'CLOUD_COVER' only."},
                kInputErrorStop);
  }
  const std::string_view key = ftext::AdjustLTrim(word);
  // The type number is the position in the table plus one: NETT_LW sits at index 1 and returns 2.
  // Reordering kLongWaveKeywords would therefore change the meaning of stored types.
  for (std::size_t k = 0; k < kLongWaveKeywords.size(); ++k) {
    if (key == kLongWaveKeywords[k]) return static_cast<int>(k) + 1;
  }
  auto& out = zlt::Out();
  out << " createTRref:  invalid long wave indicator string in met file.\n";
  out << "    string = " << key << '\n';
  out << "    Valid values are  'INCIDENT_LW', 'NETT_LW' or 'CLOUD_COVER' only.\n";
  out << "    (The longwave mode was previously indicated by integer values.\n";
  out << "    Coresponding to the above modes they were 1, 2, and 3, respectively.)\n";
  zlt::Stop("createTRref:  invalid long wave indicator string in meteorological file");
}

// Reads a keyword and a height from the file and stores both in met. The keyword must match one of
// the table's entries exactly, and the height must be finite and not negative; zero is accepted.
void ReadWindSensor(freeform::TextFile& file, const std::string& name, metSTRUCT& met) {
  std::string word;
  float height = 0.0F;
  const freeform::Target targets[] = {&word, &height};
  if (int s = ReadItems(file, targets); s != freeform::kReadOK) {
    LineFailure(UpperBanner(s), name, 5,
                {" createTRref:  error during reading of wind speed sensor information.",
                 "    The wind speed sensor info must be on one line and have the following format:",
                 "                <height_indicator>   <height_value>"},
                "createTRref:  input error during read of wind speed sensor info");
  }
  const std::string_view key = ftext::AdjustLTrim(word);
  bool known = false;
  for (auto k : kWindSensorKeywords) known = known || key == k;
  auto& out = zlt::Out();
  if (!known) {
    out << " createTRref:  invalid wind speed sensor height indicator string in met file.\n";
    out << "    string = " << key << '\n';
    out << "    Valid values are  'FLOATING' or 'FIXED_HT' only.\n";
    zlt::Stop("createTRref:  invalid wind speed sensor height indicator string in met file");
  }
  met.windSensorHtType = Padded(std::string(key), kNameWidth);
  met.windSensorHt = height;
  // The finite test has to precede the sign test, since a NaN compares false with zero and would
  // pass as non-negative.
  if (!FiniteValue("wind speed sensor height", height, name, file.lineNumber())) zlt::Stop(kValueStop);
  if (height < 0.0F) {
    out << " createTRref:  value of wind speed sensor height = " << ffmt::ES(height, 14, 6) << '\n';
    out << "    wind speed sensor height must be non-negative.\n";
    zlt::Stop("createTRref:  wind speed sensor height must be non-negative");
  }
}

// The six values of a data row: numbers the lake model can use. Radiation
// is a mean flux over the input interval; a flux no lake receives is taken
// for an energy per interval and refused with a word on the units.
void CheckRowValues(std::span<const float, kMetCols> v, int longWaveType, const std::string& name, int line) {
  constexpr std::array<std::string_view, 3> kLongWave{"incident long-wave radiation", "net long-wave radiation",
                                                      "cloud cover"};
  // The type is one-based and the table zero-based, so type 3 picks index 2, cloud cover. The
  // clamp keeps the index inside the table for any other number.
  const std::string_view longWave = kLongWave[static_cast<std::size_t>(std::clamp(longWaveType, 1, 3) - 1)];
  const std::array<std::string_view, kMetCols> what{"short-wave radiation", longWave,   "air temperature",
                                                     "vapour pressure",      "wind speed", "rainfall"};
  // All six values are tested for being finite before any rule is applied. An infinite short-wave
  // flux would satisfy the test for non-negative values, and a NaN net long-wave value would end
  // up reported as an energy per interval.
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (!FiniteValue(what[k], v[k], name, line)) zlt::Stop(kValueStop);
  }
  // One test on one value: k indexes both v and what, and ok is already evaluated when the table
  // is built.
  struct Rule {
    std::size_t k;
    bool ok;
    std::string_view rule;
  };
  const float lw = v[1];
  // The two rules for index 1 hold trivially for the types they do not concern. A net flux (type
  // 2) may thus be negative, and air temperature, index 2, has no rule beyond being finite.
  const Rule rules[] = {
      {0, v[0] >= 0.0F, "a flux must not be negative"},
      {1, longWaveType != 1 || lw >= 0.0F, "a flux must not be negative"},
      {1, longWaveType != 3 || (lw >= 0.0F && lw <= 1.0F), "a cloud cover is a fraction from 0 to 1"},
      {3, v[3] >= 0.0F, "it must not be negative"},
      {4, v[4] >= 0.0F, "it must not be negative"},
      {5, v[5] >= 0.0F, "it must not be negative"},
  };
  for (const Rule& r : rules) {
    if (!ValueUsable(r.ok, what[r.k], v[r.k], r.rule, name, line)) zlt::Stop(kValueStop);
  }
  const bool swTooHigh = v[0] > kSolarConstant_Wm2;
  // The limits themselves are allowed. A mean flux of 500 W m^-2 written as energy over 3600
  // seconds becomes 1800000 and is refused, while a net long-wave value of -350 passes. Small
  // energies, at night for example, stay below the limits, so a file is recognised only at its
  // first row with a large value.
  if (!swTooHigh && (longWaveType == 3 || std::fabs(lw) <= kMaxLongWave_Wm2)) return;
  // When both fluxes are too high, the short-wave one is reported.
  const std::size_t k = swTooHigh ? 0 : 1;
  const std::string rule = swTooHigh ? "a mean flux above the solar constant (" + ffmt::I0(static_cast<long long>(kSolarConstant_Wm2)) + " W m^-2)"
                                     : "a mean flux beyond " + ffmt::I0(static_cast<long long>(kMaxLongWave_Wm2)) + " W m^-2";
  // Passing false selects the refusal case with the usual wording for value and line. The result
  // is not needed because the stop follows in any case.
  ValueUsable(false, what[k], v[k], rule, name, line);
  auto& out = zlt::Out();
  out << "    The file seems to hold energies per input interval (J m^-2), not mean fluxes (W m^-2):\n";
  out << "    divide each radiation value by the input interval in seconds.\n";
  zlt::Stop("createTRref:  the met file holds radiation energies per interval, not mean fluxes in W m^-2");
}

// DatesCorrect answers only yes or no, so the message lists all the conditions instead of naming
// the one that was broken.
[[noreturn]] void DateError(const std::string& name) {
  auto& out = zlt::Out();
  out << " createTRref.readTovralMet:  Error detected in the " << name << " file.\n";
  out << "    Check that the following conditions hold for the met input file:\n";
  out << "    1.  All days must start at midnight - i.e., the time part of the calendar date must be '0.0' .\n";
  out << "    2.  All days must end with the final time step being that which is just before midnight.\n";
  out << "    3.  All inputs must be separated by the same time step (within an error of 0.05%\n";
  out << "       of the input time step).\n";
  zlt::Stop("createTRref:  date-time error in met file");
}

}  // namespace

// Returns false when the file cannot be opened or a data line cannot be read; the other failures
// handled here stop the program. After false, met may be partly filled and must not be used. The
// header lines have to be consumed in file order, because each helper continues where the last one
// stopped reading.
bool readTovralMet(std::string_view fileName, metSTRUCT& met) {
  // Clears what an earlier read left in met, so a failed open does not leave old data behind.
  met = metSTRUCT{};
  const std::string name = ReportName(fileName);

  int lineCount = 0;
  // The length is needed before the rows are read, because the number of rows and the size of the
  // arrays follow from it.
  if (!fileLENGTH(name, lineCount)) zlt::Stop("createTRref:  Error counting the length of the met file");

  freeform::TextFile file;
  if (int openStatus = OpenExisting(file, name); openStatus != 0) {
    zlt::Out() << " Error while attempting to open " << name << '\n';
    zlt::Out() << "    IOSTAT = " << ffmt::I(openStatus, 5) << '\n';
    return false;
  }
  met.fileName = Padded(std::string(fileName), kNameWidth);

  std::string text;
  int status = detail::ReadTextLine(file, kShortLineWidth, text);
  CheckVersion(status, text, name);

  status = detail::ReadTextLine(file, kLineWidth, text);
  if (status != freeform::kReadOK) {
    LineFailure("******* INPUT ERROR *******", name, 2,
                {" createTRref:  Error during attempt to read comment line of met file"}, kInputErrorStop);
  }
  met.comment = text;

  const int interval = ReadInterval(file, name);
  met.inputsPerDay = kSecondsPerDay / interval;
  met.longWaveType = ReadLongWaveType(file, name);
  ReadWindSensor(file, name, met);

  met.numOfRows = lineCount - kMetHeaderLines;
  met.numOfCols = kMetCols;
  met.dataHEADER.clear();
  met.dataGraphicLabel.clear();
  met.dataGraphicUnit.clear();
  // Index 0 of each list is the date, so data column c is described by entry c + 1.
  for (const auto& s : kSeries) {
    met.dataHEADER.push_back(Padded(std::string(s.header), kNameWidth));
    met.dataGraphicLabel.push_back(Padded(std::string(s.label), kNameWidth));
    met.dataGraphicUnit.push_back(Padded(std::string(s.unit), kNameWidth));
  }
  // Entry 2 is the long-wave series, after the date and the short-wave flux. Type 3 holds a cloud
  // cover fraction there, which has no unit.
  if (met.longWaveType == 3) met.dataGraphicUnit[2] = Padded("dimensionless", kNameWidth);

  const long long rows = met.numOfRows;
  // Dates are kept in double: a Julian Day number near 2450000 stored as float could move only in
  // steps of a quarter of a day.
  Allocate(met.METJulDate, rows, 0.0, "*** createTRref: Memory Allocation Error for metSTRUCT%METJulDate ***");
  // rows is a long long, so this product is computed in 64 bits and does not overflow an int.
  Allocate(met.METdata, rows * kMetCols, 0.0F, "*** createTRref: Memory Allocation Error for metSTRUCT%METdata ***");
  std::vector<double> ordDate;
  Allocate(ordDate, rows, 0.0, "*** : Memory Allocation Error for ordDate***");
  Allocate(met.minMETdata, kMetCols, 0.0F, "*** createTRref: Memory Allocation Error for metSTRUCT%minMETdata ***");
  Allocate(met.maxMETdata, kMetCols, 0.0F, "*** createTRref: Memory Allocation Error for metSTRUCT%maxMETdata ***");

  // The column titles are not kept. The line is read to move on to the data, and only its status
  // matters.
  status = detail::ReadTextLine(file, kLineWidth, text);
  if (status < 0) {
    LineFailure("******* UNEXPECTED END OF FILE  *******", name, 6, {" createTRref:  Missing header information."},
                "createTRref:  input error during read of meteorological  file");
  } else if (status > 0) {
    LineFailure("******* Input Error *******", name, 6, {" createTRref:  Error reading header information."},
                kInputErrorStop);
  }

  // A file that ends at its header has no series to check or to store.
  if (met.numOfRows <= 0) {
    zlt::Out() << " createTRref.readTovralMet:  The met file " << name << " holds no data rows.\n";
    zlt::Out() << "    At least one row of data must follow the header line (line 6).\n";
    zlt::Stop("createTRref:  no data in met file");
  }

  auto& out = zlt::Out();
  for (int i = 0; i < met.numOfRows; ++i) {
    const int line = kMetHeaderLines + 1 + i;
    // Reads one line and parses only that text, so a row with too few values fails instead of
    // borrowing numbers from the next line.
    status = detail::ReadTextLine(file, kLineWidth, text);
    if (!READCORRECTLYDONE(status, line)) {
      out << " createTRref : Error in reading the meteorological data in file " << name << '\n';
      return false;
    }
    // Row i = 2 starts at element 12 and has its rainfall at element 17.
    const auto r = static_cast<std::size_t>(i) * kMetCols;
    const freeform::Target targets[] = {&ordDate[static_cast<std::size_t>(i)], &met.METdata[r],
                                        &met.METdata[r + 1], &met.METdata[r + 2], &met.METdata[r + 3],
                                        &met.METdata[r + 4], &met.METdata[r + 5]};
    if (int s = ParseItems(text, targets); s != freeform::kReadOK) {
      out << ' ' << ReadFailureBanner(s) << '\n';
      PRINT2SCREEN(name, line);
      out << " createTRref:  Line " << ffmt::I(line, 12) << ": Meterological data.\n";
      zlt::Stop(s > 0 ? kInputErrorStop : "createTRref:  unexpected end of file during read of meteorological file");
    }
    CheckRowValues(std::span<const float, kMetCols>(&met.METdata[r], kMetCols), met.longWaveType, name, line);
    const float rain = met.METdata[r + 5];
    // A warning only; reading goes on. Rainfall is stored in metres, so 5 mm must appear as 0.005,
    // and a file in millimetres shows itself here once a row reaches 1.
    if (rain >= 1.0F) {
      out << " ***  Rainfall >= " << ffmt::F(rain, 4, 1) << " for met rainfall data record " << ffmt::I(i + 1, 12)
          << '\n';
      out << "        NB: Rainfall should be in units of metre, NOT millimetres.\n";
    }
  }

  // A failed conversion is reported with its one-based record number and does not stop the loop.
  // The verdict on the series is left to DatesCorrect below.
  for (int i = 0; i < met.numOfRows; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!zltmethods::JDnumFROMOrdDate(ordDate[k], met.METJulDate[k])) {
      out << " ***  createTRref.readTovralMet:  error converting ordinal start date to Julian Day number.\n";
      out << "      for metSTRUCT%METJulDate(" << ffmt::I(i + 1, 12) << ")\n";
      for (double& d : met.METJulDate) d = zltmethods::kVoidDate;
    }
  }
  if (!DatesCorrect(met.METJulDate, interval)) DateError(name);

  // The extremes are taken over at least one row, because an empty series has stopped the program
  // above.
  detail::Extremes(met.numOfRows, [&](int i) { return met.METJulDate[static_cast<std::size_t>(i)]; },
                   met.minMETJulDate, met.maxMETJulDate);
  // Unlike the date-first lists of texts, the minimum and maximum arrays are indexed by data
  // column: 0 is short-wave radiation and 5 is rainfall.
  for (int c = 0; c < kMetCols; ++c) {
    detail::Extremes(met.numOfRows, [&](int i) { return met.data(c, i); }, met.minMETdata[static_cast<std::size_t>(c)],
                     met.maxMETdata[static_cast<std::size_t>(c)]);
  }
  file.Close();
  return true;
}

}  // namespace createTRref
