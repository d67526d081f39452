// Opening and failing reads of the hydrodynamic text input files.
#pragma once

#include <string>
#include <string_view>

#include "common/freeform.hpp"

namespace textinput {

// Opens an existing file for reading from its start. Returns 0, or the
// system's error number when the file cannot be opened (a folder cannot).
int OpenExisting(freeform::TextFile& file, const std::string& name);

// A read that no reader checks (a missing line, a malformed value): ends the
// program with a diagnostic on standard error naming the file, the line and
// what was being read; `status` is the free-form read status.
[[noreturn]] void UntestedReadFailure(int status, const freeform::TextFile& file, std::string_view what);
// The same for a line already taken from the file.
[[noreturn]] void UntestedReadFailure(int status, std::string_view fileName, int line, std::string_view what);

// "<what> = <value> cannot be used: <rule>.": how the tools refuse a value
// the lake model cannot use (not a number, infinite, impossible).
std::string UnusableValue(std::string_view what, double value, std::string_view rule);
// When `ok` is false, writes "<reader>:  " + UnusableValue(...) and
// "    line <line> of <file>", and returns false.
bool ValueUsable(bool ok, std::string_view reader, std::string_view what, double value, std::string_view rule,
                 std::string_view fileName, int line);
// The same for a finite number.
bool FiniteValue(std::string_view reader, std::string_view what, double value, std::string_view fileName, int line);

// The line as a fixed-width text: cut or blank-filled to `width` characters.
std::string FixedLine(std::string_view line, std::size_t width);

}  // namespace textinput
