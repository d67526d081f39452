// extractTRinfo: configures a simulation file and copies the simulation
// period out of a reference file into it (see extracttrinfo.hpp).

#include <cstddef>
#include <string_view>

#include "common/program.hpp"
#include "tools/extract/extracttrinfo.hpp"
#include "tools/simfile/cmdline.hpp"

namespace {

// Length of the one command-line string that cmdline rebuilds from argv
// (arguments holding a blank are quoted): a longer one would be cut.
std::size_t CommandLineLength(int argc, char** argv) {
  std::size_t length = 0;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    length += arg.size() + (arg.find(' ') != std::string_view::npos ? 2 : 0) + (i > 0 ? 1 : 0);
  }
  return length;
}

}  // namespace

int main(int argc, char** argv) {
  return zlt::RunProgram([&] {
    cmdline::SetProcessCommandLine(argc, argv);
    const bool complete = CommandLineLength(argc, argv) < static_cast<std::size_t>(cmdline::kBufferLength);
    extractTRinfo::Run(complete);
  });
}
