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

// The line as a fixed-width text: cut or blank-filled to `width` characters.
std::string FixedLine(std::string_view line, std::size_t width);

}  // namespace textinput
