// TOVRAL: the lake simulation program. It takes no arguments and works on
// TRsim.nc in the working directory.
#include "common/program.hpp"
#include "hydro/lake/tovral.hpp"

int main() { return zlt::RunProgram([] { tovral::TOVRAL(); }); }
