/*
 * Opens and measures text input files, checks the values taken from them and prints what is wrong
 * in fixed-width lines. Both ways of opening trim the name, turn away a directory and reduce a
 * failure to a nonzero error number. The checks report and return false, which leaves the next
 * step to the caller; a read error in fileLENGTH instead goes to zlt::Stop. PRINT2SCREEN adds file
 * name and line number to several reports. The remaining functions split lines into words and
 * count lines or numbers, and nothing is remembered between calls.
 */
#include "tools/reference/textchecks.hpp"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "tools/reference/records.hpp"
#include "tools/simfile/textinput.hpp"

namespace createTRref {

namespace {

std::string Name(std::string_view s) { return std::string(ftext::TrimRight(s)); }

// A directory can be opened like a file on some platforms and fail only when read, so it is
// refused beforehand. A missing path gives 0 here and is left for the open itself to report.
int OpenErrorOf(const std::string& name) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return EISDIR;
  return 0;
}

}  // namespace

// Returns 0 on success. After a failure it returns errno, or ENOENT if errno is still 0; errno is
// cleared first so that an older error is not taken for this one.
int OpenExisting(freeform::TextFile& file, std::string_view name) {
  const std::string path = Name(name);
  if (int dirError = OpenErrorOf(path); dirError != 0) return dirError;
  errno = 0;
  if (file.Open(path)) return 0;
  return errno != 0 ? errno : ENOENT;
}

// Sets `count` only on success; when the file cannot be opened, the caller's value stays as it
// was.
bool fileLENGTH(std::string_view fileName, int& count) {
  const std::string name = Name(fileName);
  int openStatus = OpenErrorOf(name);
  std::ifstream in;
  if (openStatus == 0) {
    errno = 0;
    in.open(name, std::ios::in | std::ios::binary);
    if (!in.is_open()) openStatus = errno != 0 ? errno : ENOENT;
  }
  if (openStatus != 0) {
    auto& out = zlt::Out();
    out << " Error while attempting to open " << name << '\n';
    out << "    IOSTAT = " << ffmt::I(openStatus, 12) << '\n';
    return false;
  }
  int n = 0;
  std::string line;
  std::string buffer;
  // A last line without a line end is counted, and a line end at the very end adds no extra line.
  // buffer keeps the latest line, cut to kLineWidth, for the error report.
  while (std::getline(in, line)) {
    ++n;
    buffer = line.substr(0, kLineWidth);
  }
  // Only bad() marks a true read failure; reaching the end of the file sets other flags and is the
  // normal way out of the loop.
  const bool readError = in.bad();
  in.close();
  if (readError) {
    zlt::Out() << " ******* INPUT ERROR *******\n";
    PRINT2SCREEN(name, n, buffer);
    zlt::Stop("createTRref.fileLENGTH:  error during read from input file");
  }
  count = n;
  return true;
}

// Without lineText the text line is left out; an empty lineText still prints its label.
void PRINT2SCREEN(std::string_view fileName, int lineNumber, std::optional<std::string_view> lineText) {
  auto& out = zlt::Out();
  out << " File Name: " << ftext::TrimRight(fileName) << '\n';
  out << " Line: " << ffmt::I(lineNumber, 12) << '\n';
  if (lineText) out << " text:" << ftext::TrimRight(*lineText) << '\n';
}

bool READCORRECTLYDONE(int readStatus, std::optional<int> lineNumber, std::optional<std::string_view> fileName) {
  // Status values follow the Fortran IOSTAT habit: 0 is success, positive an error, negative the
  // end of the file.
  if (readStatus == 0) return true;
  // Named anew by every report: a call without a file name names none.
  const std::string reported =
      fileName ? Padded(std::string(ftext::AdjustLTrim(*fileName)), kNameWidth) : std::string(kNameWidth, ' ');
  auto& out = zlt::Out();
  out << " createTRref: readStatus = " << ffmt::I(readStatus, 12) << '\n';
  if (readStatus > 0) {
    out << "    Error during read of file " << ftext::TrimRight(reported) << '\n';
  } else {
    out << "    Unexpected end of file during read of file " << ftext::TrimRight(reported) << '\n';
  }
  if (lineNumber) out << "    Problem occurred whilst trying to read line number" << ffmt::I(*lineNumber, 12) << '\n';
  return false;
}

// Tests the distance between b and a + stepDays in either direction, with kInpTimeStepErrBnd as
// room for rounding. For 10.5 and 11.0 with a step of 0.25 the distance is 0.25.
bool DATEINTERVALWRONG(double a, double b, double stepDays) {
  return std::fabs(a + stepDays - b) > kInpTimeStepErrBnd;
}

bool DatesCorrect(std::span<const double> julDates, int stepSeconds) {
  const std::size_t n = julDates.size();
  // The start and end checks need a first and a last date.
  if (n == 0) return false;
  auto& out = zlt::Out();
  // The casts prevent an integer division, which would give 0 for steps shorter than a day; 3600
  // seconds become 3600 / 86400 = 0.04167 day.
  const double incrDayFrac = static_cast<double>(stepSeconds) / static_cast<double>(kSecondsPerDay);
  bool ok = true;

  bool anyOutOfRange = false;
  // This pass only settles whether the heading is needed; the offending dates are listed by the
  // loop further down.
  for (double d : julDates) anyOutOfRange = anyOutOfRange || d < kEarliestJulDate || d > kLatestJulDate;
  if (anyOutOfRange) {
    out << " *** createTRref.DatesCorrect:  Invalid date(s) found in inputs.\n";
    out << "     The Julian Day numbers must be in the range [" << ffmt::F(kEarliestJulDate, 11, 3) << ","
        << ffmt::F(kLatestJulDate, 11, 3) << "].\n";
    out << "     Out-of-range Julian dates follow:\n";
    for (std::size_t i = 0; i < n; ++i) {
      const double d = julDates[i];
      if (d < kEarliestJulDate || d > kLatestJulDate) {
        out << "    Jul_Date(" << ffmt::I(static_cast<long long>(i + 1), 12) << ") = " << ffmt::F(d, 11, 3) << '\n';
      }
    }
    ok = false;
  }

  const double first = julDates[0];
  // Julian days begin at noon, so midnight has the fraction 0.5, which a double holds exactly and
  // which can be compared with !=. A mismatch is printed as a notice and does not change the
  // result.
  if (first - std::trunc(first) != 0.5) {
    out << " DatesCorrect:  Jul_Date(1) = " << ffmt::F(first, 11, 3) << '\n';
    out << "    Must begin the time series at start of first day (i.e., midnight).\n";
    out << '\n';
  }

  // Goes on after a bad pair, so one run lists each wrong step. With a single date there is no
  // pair to check.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double a = julDates[i];
    const double b = julDates[i + 1];
    if (!DATEINTERVALWRONG(a, b, incrDayFrac)) continue;
    const auto ia = ffmt::I(static_cast<long long>(i + 1), 12);
    const auto ib = ffmt::I(static_cast<long long>(i + 2), 12);
    out << " DatesCorrect:  Time increment wrong.\n";
    out << "    Jul_Date(" << ia << ") = " << ffmt::F(a, 11, 3) << " and Jul_Date(" << ib
        << ") = " << ffmt::F(b, 11, 3) << '\n';
    out << "    incrDayFrac = " << ffmt::F(incrDayFrac, 7, 5) << '\n';
    out << "    |Jul_Date(" << ia << ") + incrDayFrac - Jul_Date(" << ib << ")|  = "
        << ffmt::F(std::fabs(a + incrDayFrac - b), 7, 5) << '\n';
    out << "    INP_TIME_STEP_ERR_BND = " << ffmt::F(kInpTimeStepErrBnd, 7, 5) << '\n';
    ok = false;
  }

  const double last = julDates[n - 1];
  // The midnight that ends the last date's day. For a last date of 101.25 this is trunc(101.75) +
  // 0.5 = 101.5, which a step of 0.25 meets exactly.
  const double nextCalcJDnum = std::trunc(last + 0.5) + 0.5;
  if (DATEINTERVALWRONG(last, nextCalcJDnum, incrDayFrac)) {
    const auto in = ffmt::I(static_cast<long long>(n), 12);
    out << " DatesCorrect:  Jul_Date(" << in << ") = " << ffmt::F(last, 11, 3) << '\n';
    out << "    nextCalcJDnum - Jul_Date(" << in << ") - incrDayFrac) = "
        << ffmt::F(nextCalcJDnum - last - incrDayFrac, 11, 3) << '\n';
    out << "    The last time interval does not match up with end of the last day.\n";
    out << '\n';
  }
  return ok;
}

// Zero is accepted, and an empty block passes. The block is scanned once for the verdict and again
// for the list only if that fails.
bool VERIFY_DATA(std::string_view kind, std::span<const float> block, int nc, int nr) {
  bool ok = true;
  for (float v : block) ok = ok && v >= 0.0F;  // a NaN fails too
  if (ok) return true;
  auto& out = zlt::Out();
  out << " VERIFY_DATA:  " << kind << " file has invalid forcing data value(s). All data values must\n";
  out << "    be non-negative. The out of range values are listed below. (Row and column numbers refer\n";
  out << "    to the block of time-dependent data in the text input file.\n";
  out << "    Row number is the first row of time-dependent data.\n";
  for (int r = 0; r < nr; ++r) {
    for (int c = 0; c < nc; ++c) {
      // Values lie row by row: with nc = 4, r = 1 and c = 2 give element 6, printed as row 2,
      // column 3.
      const float v = block[static_cast<std::size_t>(r) * static_cast<std::size_t>(nc) + static_cast<std::size_t>(c)];
      if (v < 0.0F) {
        out << "    Value = " << ffmt::E(v, 14, 7) << "     row = " << ffmt::I(r + 1, 12)
            << "   column = " << ffmt::I(c + 1, 12) << '\n';
      }
    }
  }
  return false;
}

// The caller makes the test and passes its outcome in `ok`; this function words the refusal and
// hands the outcome back, so it can stand directly in a condition.
bool ValueUsable(bool ok, std::string_view what, double value, std::string_view rule, std::string_view fileName,
                 int line) {
  if (ok) return true;
  zlt::Out() << " createTRref:  " << textinput::UnusableValue(what, value, rule) << '\n';
  PRINT2SCREEN(fileName, line);
  return false;
}

// Refuses NaN and both infinities.
bool FiniteValue(std::string_view what, double value, std::string_view fileName, int line) {
  return ValueUsable(std::isfinite(value), what, value, "it must be a finite number", fileName, line);
}

// Prints and returns nothing, so the caller has to act on the refusal itself.
void CountRefused(std::string_view what, long long count, long long found, std::string_view rows,
                  std::string_view fileName, int line) {
  zlt::Out() << " createTRref:  " << what << " = " << ffmt::I0(count) << ", but the file holds " << ffmt::I0(found)
             << ' ' << rows << ".\n";
  PRINT2SCREEN(fileName, line);
}

std::vector<std::string> LineValues(std::string_view text) {
  // A line of n characters holds at most n / 2 + 1 values; a null value
  // (two commas) is taken as an empty word.
  std::vector<std::string> words(text.size() / 2 + 1);
  // The targets point into `words`, so that vector must keep its size until ParseItems is done; it
  // is cut down only afterwards.
  std::vector<freeform::Target> targets;
  targets.reserve(words.size());
  for (auto& w : words) targets.emplace_back(&w);
  freeform::ParseItems(text, targets);
  // Finds the last word with content and drops the empty ones after it. An empty word in between
  // keeps its place: "a,,b" gives three words, the second empty.
  std::size_t n = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!words[i].empty()) n = i + 1;
  }
  words.resize(n);
  return words;
}

// Reads on from the current position until a read fails, so the file has no lines left for the
// caller afterwards. Lines of spaces and tabs are not counted.
int NonBlankLinesLeft(freeform::TextFile& file) {
  int n = 0;
  std::string line;
  while (file.ReadLine(line) == freeform::kReadOK) {
    if (line.find_first_not_of(" \t") != std::string::npos) ++n;
  }
  return n;
}

// Stops at the first word that ParseReal refuses, so 1.5, 2, x, 4 gives 2. The parsed value itself
// is not used.
int LeadingNumbers(const std::vector<std::string>& values) {
  int n = 0;
  double v = 0.0;
  while (static_cast<std::size_t>(n) < values.size() && freeform::ParseReal(values[static_cast<std::size_t>(n)], v)) ++n;
  return n;
}

// Meant for a failed read: a status of 0 would also get the end-of-file text.
std::string_view ReadFailureBanner(int status) {
  return status > 0 ? "******* Input Error *******" : "******* UNEXPECTED END OF FILE  *******";
}

}  // namespace createTRref
