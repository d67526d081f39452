// createTRsim: creates a hydrodynamic simulation file from an initial-profile
// text file and a parameter text file.
//
//   createTRsim <tovral-profile> <tovral-params> <SimFile>
//
// Both text files are read and checked before anything is created, and the
// new file is written under a temporary name beside the target and renamed
// over it only once complete and closed: a failed run leaves an existing
// simulation file as it was.

#include <netcdf.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/ncfile.hpp"
#include "common/program.hpp"
#include "common/replacefile.hpp"
#include "common/stop.hpp"
#include "common/zltlib_info.hpp"
#include "common/zltmethods.hpp"
#include "tools/simfile/addtovraldata.hpp"
#include "tools/simfile/cmdline.hpp"

namespace createTRsim {

namespace {

constexpr std::string_view kBanner = "======= createTRsim V3.0.0-02 =======";
// Longest file name accepted on the command line.
constexpr std::size_t kMaxNameLength = 512;

// Argument n as a file name, without trailing blanks. A longer name than the
// tool accepts is refused: cut short, it could name another, existing file.
std::string FileNameArgument(int n, std::string_view role) {
  const cmdline::Argument arg = cmdline::getArgument(n);
  std::string name(ftext::TrimRight(arg.value));
  if (name.size() > kMaxNameLength) {
    zlt::Stop("createTRsim: command-line argument " + ffmt::I0(n) + " (" + std::string(role) + ") has " +
              ffmt::I0(static_cast<long long>(name.size())) + " characters; at most " +
              ffmt::I0(static_cast<long long>(kMaxNameLength)) + " are accepted.");
  }
  return name;
}

void WriteUsage() {
  auto& out = zlt::Out();
  out << " createTRsim: incorrect number of command-line arguments.\n";
  out << "    Usage:  createTRsim  <tovral-profile>  <tovral-params>  <SimFile>\n";
  out << "         OR\n";
  out << "    Usage: createTRsim  <tovral-profile>  <tovral-params>  <peluna-config>  <SimFile>\n";
}

// Creates, fills and closes the new file under its temporary name, then puts
// it in place of the target. False, after the lines that say why, when the
// close or the replacement fails; every other failure stops.
bool CreateTovralOnlyFile(const std::string& simFile, const addtovraldata::TovralInputs& inputs) {
  auto& out = zlt::Out();
  zlt::ReplaceFile target(simFile);
  nc::File file;
  // A failure to reserve the temporary name is a system error, which the
  // library's statuses carry as the (positive) error number.
  int status = NC_NOERR;
  if (simFile.empty()) {
    status = ENOENT;
  } else {
    errno = 0;
    status = target.Prepare() ? file.Create(target.temporaryPath()) : (errno != 0 ? errno : EACCES);
  }
  zltmethods::CheckNetCDFStatus(status, "NF_CREATE", simFile);
  if (status != NC_NOERR) {
    out << " createTRsim: Error in creating the netCDF TOVRAL only simulation file, " << simFile << '\n';
    zlt::Stop("createTRsim: Unable to create the netCDF TOVRAL simulation file.");
  }

  addtovraldata::WriteNCfile_TRdata(file.id(), simFile, inputs);

  out << '\n';
  status = file.Close();
  zltmethods::CheckNetCDFStatus(status, "NF_CLOSE", simFile);
  if (status != NC_NOERR) {
    out << " createTRsim:  Error in closing simulation file, " << simFile << '\n';
    out << "    This is the NF_CLOSE command at the end of 'createTRSim'.\n";
    return false;
  }
  if (!target.Commit()) {
    out << " createTRsim:  Error in putting the new simulation file in place of " << simFile << '\n';
    return false;
  }
  out << "    ----- Successfully created the simulation file " << simFile << " -----\n";
  out << '\n';
  return true;
}

}  // namespace

bool ARGSFORTOVRAL(int count) { return count == 3; }
bool ARGSFORTOVRAL_PELUNA(int count) { return count == 4; }

// The program after the platform layer has recorded the command line. True
// when the simulation file was created.
bool createTRsim() {
  auto& out = zlt::Out();
  out << "       " << kBanner << '\n';
  out << "       netCDF library version:  " << ftext::TrimRight(zltlib_info::IOLIB_VERSION()) << '\n';
  out << '\n';
  cmdline::RefuseEmptyArgument("createTRsim");

  const int count = cmdline::argumentCount();
  if (ARGSFORTOVRAL(count)) {
    out << " Creating netCDF file for TOVRAL only run.\n";
    const std::string initProfFile = FileNameArgument(1, "initial-profile file");
    const std::string paramFile = FileNameArgument(2, "parameter file");
    const std::string simFile = FileNameArgument(3, "simulation file");
    const addtovraldata::TovralInputs inputs = addtovraldata::READINPUTTEXTFILES_TRDATA(initProfFile, paramFile);
    return CreateTovralOnlyFile(simFile, inputs);
  }
  if (ARGSFORTOVRAL_PELUNA(count)) {
    out << " Creating netCDF file for TOVRAL-PELUNA run.\n";
    FileNameArgument(1, "initial-profile file");
    FileNameArgument(2, "parameter file");
    FileNameArgument(3, "water-quality configuration file");
    FileNameArgument(4, "simulation file");
    zlt::Stop(
        "createTRsim: water-quality input (a water-quality configuration file) is not yet supported; no "
        "simulation file was created.");
  }
  WriteUsage();
  out << '\n';
  return false;
}

}  // namespace createTRsim


int main(int argc, char** argv) {
  bool created = false;
  const int status = zlt::RunProgram([&] {
    cmdline::SetProcessCommandLine(argc, argv);
    created = createTRsim::createTRsim();
  });
  // A wrong argument count or a failed close ends without a stop line, but
  // no simulation file was made: the run has failed.
  if (status == zlt::kExitNormal && !created) return zlt::kExitFailure;
  return status;
}
