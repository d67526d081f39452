// createTRsim: creates a hydrodynamic simulation file from an initial-profile
// text file and a parameter text file, and adds the water-quality input set
// when given a water-quality configuration file as well.
//
//   createTRsim <tovral-profile> <tovral-params> <SimFile>
//   createTRsim <tovral-profile> <tovral-params> <peluna-config> <SimFile>
//
// All text files are read and checked before anything is created, and the
// new file is written under a temporary name beside the target and renamed
// over it only once complete and closed: a failed run leaves an existing
// simulation file as it was.

#include <memory>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/hlnetcdfops.hpp"
#include "common/program.hpp"
#include "common/stop.hpp"
#include "common/zltlib_info.hpp"
#include "tools/simfile/addtovraldata.hpp"
#include "tools/simfile/cmdline.hpp"
#include "tools/simfile/newsimfile.hpp"
#include "tools/wqsimfile/addpelunadata.hpp"

namespace createTRsim {

namespace {

constexpr std::string_view kBanner = "======= createTRsim V3.0.0-02 =======";
constexpr std::string_view kProgram = "createTRsim";

void WriteUsage() {
  auto& out = zlt::Out();
  out << " createTRsim: incorrect number of command-line arguments.\n";
  out << "    Usage:  createTRsim  <tovral-profile>  <tovral-params>  <SimFile>\n";
  out << "         OR\n";
  out << "    Usage: createTRsim  <tovral-profile>  <tovral-params>  <peluna-config>  <SimFile>\n";
}

newsimfile::Messages FileMessages(std::string_view createErrorLine) {
  return {kProgram,
          createErrorLine,
          "createTRsim: Unable to create the netCDF TOVRAL simulation file.",
          "createTRsim:  Error in closing simulation file, ",
          "This is the NF_CLOSE command at the end of 'createTRSim'.",
          true};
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
  cmdline::RefuseEmptyArgument(kProgram);

  const int count = cmdline::argumentCount();
  if (ARGSFORTOVRAL(count)) {
    out << " Creating netCDF file for TOVRAL only run.\n";
    const std::string initProfFile = newsimfile::FileNameArgument(kProgram, 1, "initial-profile file");
    const std::string paramFile = newsimfile::FileNameArgument(kProgram, 2, "parameter file");
    const std::string simFile = newsimfile::FileNameArgument(kProgram, 3, "simulation file");
    newsimfile::RefuseToOverwriteText(kProgram, simFile);
    const addtovraldata::TovralInputs inputs = addtovraldata::READINPUTTEXTFILES_TRDATA(initProfFile, paramFile);
    return newsimfile::CreateSimFile(
        simFile, FileMessages("createTRsim: Error in creating the netCDF TOVRAL only simulation file, "),
        [&](int ncid) { addtovraldata::WriteNCfile_TRdata(ncid, simFile, inputs); });
  }
  if (ARGSFORTOVRAL_PELUNA(count)) {
    out << " Creating netCDF file for TOVRAL-PELUNA run.\n";
    const std::string initProfFile = newsimfile::FileNameArgument(kProgram, 1, "initial-profile file");
    const std::string paramFile = newsimfile::FileNameArgument(kProgram, 2, "parameter file");
    const std::string wqConfigFile = newsimfile::FileNameArgument(kProgram, 3, "water-quality configuration file");
    const std::string simFile = newsimfile::FileNameArgument(kProgram, 4, "simulation file");
    newsimfile::RefuseToOverwriteText(kProgram, simFile);
    // Every text file is read before anything is created.
    const addtovraldata::TovralInputs inputs = addtovraldata::READINPUTTEXTFILES_TRDATA(initProfFile, paramFile);
    const auto wqInputs = std::make_unique<addpelunadata::PelunaInputs>();
    addpelunadata::ReadInputTextFiles_PNdata(wqConfigFile, *wqInputs);
    return newsimfile::CreateSimFile(
        simFile, FileMessages("createTRsim: Error in creating the netCDF TOVRAL-PELUNA simulation file, "),
        [&](int ncid) {
          addtovraldata::WriteNCfile_TRdata(ncid, simFile, inputs);
          hlnetcdfops::ReDefineNCfile(ncid, simFile);
          addpelunadata::WriteNCfile_PNdata(ncid, simFile, *wqInputs);
        });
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
