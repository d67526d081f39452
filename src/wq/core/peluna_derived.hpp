// Derived outputs of the water-quality model: quantities computed on request
// from the state or the process rates (totals, rates, light bands,
// geochemical species), numbered after the three-dimensional state columns.
#pragma once

#include <span>
#include <string>

#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_derived {

// Picks the derived-output symbols out of the driver's selected symbols, in
// their order and with repeats: the k-th becomes column na3d + k of the
// derived outputs (na3d must be final). The extraction reports what it
// keeps; with the print switch on, "ntot = " follows.
void checkForDerivedOutput(peluna::Model& model, std::span<const std::string> symbols);

// Fills the derived-output columns of the state. This interface carries no
// processes to derive them from, so the columns keep their values.
void CALCDERIVEDVALUES(peluna_main::WQModel& model);

}  // namespace peluna_derived
