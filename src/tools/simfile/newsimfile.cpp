/*
 * Checks the file names given to a file-building tool and runs the creation of its output around a
 * caller's fill step. The two checks stop the program on a bad name and belong before
 * CreateSimFile. CreateSimFile then goes through reserve, create, fill, close and commit in that
 * order. Failures before the fill step stop the program, while those after it return false.
 */
#include "tools/simfile/newsimfile.hpp"

#include <netcdf.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/ncfile.hpp"
#include "common/replacefile.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "tools/simfile/cmdline.hpp"

namespace newsimfile {

namespace {

// Longest file name accepted on the command line.
constexpr std::size_t kMaxNameLength = 512;

}  // namespace

std::string FileNameArgument(std::string_view program, int n, std::string_view role) {
  const cmdline::Argument arg = cmdline::getArgument(n);
  std::string name(ftext::TrimRight(arg.value));
  // The length counts after trimming, so 512 characters followed by blanks pass and 513 do not.
  if (name.size() > kMaxNameLength) {
    zlt::Stop(std::string(program) + ": command-line argument " + ffmt::I0(n) + " (" + std::string(role) + ") has " +
              ffmt::I0(static_cast<long long>(name.size())) + " characters; at most " +
              ffmt::I0(static_cast<long long>(kMaxNameLength)) + " are accepted.");
  }
  return name;
}

void RefuseToOverwriteText(std::string_view program, const std::string& simFile) {
  std::error_code ec;
  // An empty name passes here; CreateSimFile turns it into ENOENT.
  if (simFile.empty() || !std::filesystem::exists(simFile, ec)) return;
  nc::File existing;
  // The regular-file test comes first, so a directory is never handed to the netCDF library.
  if (std::filesystem::is_regular_file(simFile, ec) && existing.Open(simFile, false) == NC_NOERR) return;
  auto& out = zlt::Out();
  out << ' ' << program << ":  The simulation file " << simFile << " exists and is not a netCDF file.\n";
  out << "    It is not overwritten. Check the order and the number of the file names on the command line.\n";
  zlt::Stop(std::string(program) + ":  simulation file name names an existing file that is not a netCDF file");
}

bool CreateSimFile(const std::string& simFile, const Messages& messages, const std::function<void(int ncid)>& fill) {
  auto& out = zlt::Out();
  zlt::ReplaceFile target(simFile);
  nc::File file;
  // A failure to reserve the temporary name is a system error, which the
  // library's statuses carry as the (positive) error number.
  int status = NC_NOERR;
  if (simFile.empty()) {
    status = ENOENT;
  } else {
    // Clearing errno keeps an older error out of the report. EACCES stands in when Prepare fails
    // without setting errno, so a failure cannot look like NC_NOERR.
    errno = 0;
    status = target.Prepare() ? file.Create(target.temporaryPath()) : (errno != 0 ? errno : EACCES);
  }
  zltmethods::CheckNetCDFStatus(status, "NF_CREATE", simFile);
  if (status != NC_NOERR) {
    out << ' ' << messages.createErrorLine << simFile << '\n';
    zlt::Stop(messages.createStop);
  }

  fill(file.id());

  if (messages.emptyLineBeforeClose) out << '\n';
  status = file.Close();
  zltmethods::CheckNetCDFStatus(status, "NF_CLOSE", simFile);
  if (status != NC_NOERR) {
    out << ' ' << messages.closeErrorLine << simFile << '\n';
    out << "    " << messages.closeCommandLine << '\n';
    return false;
  }
  // Commit must follow a successful close, because closing can still write buffered data.
  if (!target.Commit()) {
    out << ' ' << messages.program << ":  Error in putting the new simulation file in place of " << simFile << '\n';
    return false;
  }
  out << "    ----- Successfully created the simulation file " << simFile << " -----\n";
  out << '\n';
  return true;
}

}  // namespace newsimfile
