// extractTRinfo: configures a simulation file and copies the simulation
// period out of a reference file into it (see extracttrinfo.hpp).

#include <cstddef>
#include <string_view>

#include "common/program.hpp"
#include "tools/extract/extracttrinfo.hpp"
#include "tools/simfile/cmdline.hpp"


int main(int argc, char** argv) {
  return zlt::RunProgram([&] {
    cmdline::SetProcessCommandLine(argc, argv);
    extractTRinfo::Run();
  });
}
