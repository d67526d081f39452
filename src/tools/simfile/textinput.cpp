/*
 * Opens text input files and gives failed reads and unusable numbers one wording. The read
 * failures end the program, while ValueUsable and FiniteValue report the value through
 * UnusableValue and leave the next step to the caller.
 */
#include "tools/simfile/textinput.hpp"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace textinput {

int OpenExisting(freeform::TextFile& file, const std::string& name) {
  std::error_code ec;
  // Checked first because some systems open a folder without complaint and fail only on reading.
  if (std::filesystem::is_directory(name, ec)) return EISDIR;
  // Cleared so that a value left by an earlier call is not taken for this failure; ENOENT stands
  // in when the open sets none, so a failure never returns 0.
  errno = 0;
  if (file.Open(name)) return 0;
  return errno != 0 ? errno : ENOENT;
}

void UntestedReadFailure(int status, const freeform::TextFile& file, std::string_view what) {
  UntestedReadFailure(status, file.name(), file.lineNumber(), what);
}

void UntestedReadFailure(int status, std::string_view fileName, int line, std::string_view what) {
  std::string diagnostic;
  // A negative status means end of file, where the line number is that of the last line read.
  if (status < 0) {
    diagnostic = "End of file in " + std::string(fileName) + " after line " + ffmt::I0(line) + " while reading " +
                 std::string(what);
  } else {
    diagnostic = "Read error in " + std::string(fileName) + " at line " + ffmt::I0(line) + " while reading " +
                 std::string(what) + ": malformed or missing value";
  }
  zlt::StopUntested(diagnostic);
}

std::string UnusableValue(std::string_view what, double value, std::string_view rule) {
  return std::string(what) + " = " + std::string(ftext::TrimLeft(ffmt::ES(value, 14, 6))) + " cannot be used: " +
         std::string(rule) + ".";
}

bool ValueUsable(bool ok, std::string_view reader, std::string_view what, double value, std::string_view rule,
                 std::string_view fileName, int line) {
  if (ok) return true;
  auto& out = zlt::Out();
  out << ' ' << reader << ":  " << UnusableValue(what, value, rule) << '\n';
  out << "    line " << ffmt::I0(line) << " of " << fileName << '\n';
  return false;
}

bool FiniteValue(std::string_view reader, std::string_view what, double value, std::string_view fileName, int line) {
  // std::isfinite is false for NaN and for both infinities.
  return ValueUsable(std::isfinite(value), reader, what, value, "it must be a finite number", fileName, line);
}

std::string FixedLine(std::string_view line, std::size_t width) { return ftext::Pad(line, width); }

}  // namespace textinput
