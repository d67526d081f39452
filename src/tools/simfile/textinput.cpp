#include "tools/simfile/textinput.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace textinput {

int OpenExisting(freeform::TextFile& file, const std::string& name) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return EISDIR;
  errno = 0;
  if (file.Open(name)) return 0;
  return errno != 0 ? errno : ENOENT;
}

void UntestedReadFailure(int status, const freeform::TextFile& file, std::string_view what) {
  std::string diagnostic;
  if (status < 0) {
    diagnostic = "End of file in " + file.name() + " after line " + ffmt::I0(file.lineNumber()) + " while reading " +
                 std::string(what);
  } else {
    diagnostic = "Read error in " + file.name() + " at line " + ffmt::I0(file.lineNumber()) + " while reading " +
                 std::string(what) + ": malformed or missing value";
  }
  zlt::StopUntested(diagnostic);
}

std::string FixedLine(std::string_view line, std::size_t width) { return ftext::Pad(line, width); }

}  // namespace textinput
