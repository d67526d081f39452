// Derived outputs of the water-quality model.
#pragma once

#include "wq/core/peluna_main.hpp"

namespace peluna_derived {

// Fills the derived-output columns of the state. This interface carries no
// processes to derive them from, so the columns keep their values.
void CALCDERIVEDVALUES(peluna_main::WQModel& model);

}  // namespace peluna_derived
