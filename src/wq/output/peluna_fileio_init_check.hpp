// The completeness check at the end of a reading of the initialisation text:
// every simulated water-column variable and every benthic variable must have
// had a record. From the simulation file a missing variable stops the run;
// in the text-file mode it is asked for on the console and appended to the
// initialisation file.
#pragma once

#include <vector>

#include "wq/output/peluna_fileio_init.hpp"

namespace peluna_fileio {

// Per variable: non-zero while it still needs a record.
struct MissingFlags {
  std::vector<char> icheck3d;  // water-column columns 1..na3d at [c - 1]
  std::vector<char> icheck2d;  // benthic variables 1..na2d at [j - 1]
};

// Lists every variable on standard output, marking the missing ones, and
// stops at the first (simulation-file mode) or completes each one from the
// context's console (text-file mode; without a console the run stops naming
// every missing variable).
void CheckCompleteness(peluna::Model& model, const InitContext& ctx, MissingFlags& flags);

}  // namespace peluna_fileio
