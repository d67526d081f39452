// createPNsim: creates a simulation file that holds the water-quality input
// set alone, from a water-quality configuration text file and the files it
// names.
//
//   createPNsim <peluna-config> <SimFile>
//
// The new file is written under a temporary name beside the target and
// renamed over it only once complete and closed: a failed run leaves an
// existing simulation file as it was and no half-written file that would
// pass for a water-quality input set.

#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/program.hpp"
#include "common/stop.hpp"
#include "common/zltlib_info.hpp"
#include "tools/simfile/cmdline.hpp"
#include "tools/simfile/newsimfile.hpp"
#include "tools/wqsimfile/addpelunadata.hpp"

namespace createPNsim {

namespace {

constexpr std::string_view kBanner = "======= createPNsim V1.0.0-01 =======";
constexpr std::string_view kProgram = "createPNsim";

}  // namespace

bool ARGSFORWQRUN(int count) { return count == 2; }

// The program after the platform layer has recorded the command line. True
// when the simulation file was created.
bool createPNsim() {
  auto& out = zlt::Out();
  out << "       " << kBanner << '\n';
  out << "       netCDF library version:  " << ftext::TrimRight(zltlib_info::IOLIB_VERSION()) << '\n';
  out << '\n';
  cmdline::RefuseEmptyArgument(kProgram);

  bool created = false;
  if (ARGSFORWQRUN(cmdline::argumentCount())) {
    out << " Creating water quality netCDF SimFile.\n";
    const std::string configFile = newsimfile::FileNameArgument(kProgram, 1, "water-quality configuration file");
    const std::string simFile = newsimfile::FileNameArgument(kProgram, 2, "simulation file");
    newsimfile::RefuseToOverwriteText(kProgram, simFile);
    const newsimfile::Messages messages{kProgram,
                                        "createPNsim: Error in creating the netCDF PELUNA simulation file, ",
                                        "createPNsim: Unable to create the netCDF PELUNA SimFile.",
                                        "createPNsim:  Error in closing simulation file, ",
                                        "This is the NF_CLOSE command at the end of 'createPNsim'.",
                                        false};
    created = newsimfile::CreateSimFile(simFile, messages, [&](int ncid) {
      addpelunadata::READTEXTWRITENC_PELUNA_DATA(ncid, simFile, configFile);
    });
  } else {
    out << " createPNsim: incorrect number of command-line arguments.\n";
    out << "    Usage:  createPNsim  <peluna-config>  <SimFile>\n";
  }
  out << '\n';
  return created;
}

}  // namespace createPNsim

int main(int argc, char** argv) {
  bool created = false;
  const int status = zlt::RunProgram([&] {
    cmdline::SetProcessCommandLine(argc, argv);
    created = createPNsim::createPNsim();
  });
  // A wrong argument count or a failed close ends without a stop line, but
  // no simulation file was made: the run has failed.
  if (status == zlt::kExitNormal && !created) return zlt::kExitFailure;
  return status;
}
