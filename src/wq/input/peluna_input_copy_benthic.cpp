// Copies of the benthic and pathogen constants into the parameter store.
#include "wq/input/peluna_input_constants.hpp"

namespace peluna_input::copy {

// The Benthic record is being filled in its family file; its copy (the
// twelve benthic slots, the four macroalgae slots, the scalars, and the
// macroalgae's UNmax and UPmax into slots 8-11 of the composite uptake
// arrays with Place; cTn left behind) is written against it once it holds
// them.
bool Benthic(const ConstantsTarget& /*target*/) { return true; }

// The Path record likewise: each parameter into Path + parameter, vectors of
// three groups and tables of three groups by three bands; MortDOCLFrac left
// behind.
bool Path(const ConstantsTarget& /*target*/) { return true; }

}  // namespace peluna_input::copy
