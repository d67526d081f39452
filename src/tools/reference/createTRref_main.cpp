// createTRref: builds a reference file from a lake's forcing text files.

#include "common/program.hpp"
#include "tools/reference/createtrref.hpp"
#include "tools/simfile/cmdline.hpp"

int main(int argc, char** argv) {
  return zlt::RunProgram([&] {
    cmdline::SetProcessCommandLine(argc, argv);
    createTRref::createTRref();
  });
}
