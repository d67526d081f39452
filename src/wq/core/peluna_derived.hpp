// Derived outputs of the water-quality model: quantities computed on request
// from the state or the process rates (totals, rates, light bands,
// geochemical species), numbered after the three-dimensional state columns.
#pragma once

#include <span>
#include <string>

#include "wq/core/peluna_model.hpp"

namespace peluna_derived {

// Picks the derived-output symbols out of the driver's selected symbols, in
// their order and with repeats: the k-th becomes column na3d + k of the
// derived outputs (na3d must be final). The extraction reports what it
// keeps; with the print switch on, "ntot = " follows.
void checkForDerivedOutput(peluna::Model& model, std::span<const std::string> symbols);

// Fills the derived-output columns of the state. The derived values are not
// yet supported: a run that reaches it stops with that message.
void CALCDERIVEDVALUES(peluna::Model& model);

}  // namespace peluna_derived
