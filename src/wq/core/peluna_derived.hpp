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

// Ties each selected symbol to its source and sizes the work storage
// (ngrids must be final), then lets the biology and the nutrient and carbon
// cycles create the sums of their selected rate outputs, and with
// geochemistry the geochemical outputs. A biological output of organisms
// the run does not hold reads 0.
void SetupDerivedOutputs(peluna::Model& model);

// Fills every selected derived-output column of WQ3D%tot, one value per
// cell, in the order of the selection. Rate outputs are the sums since
// their last reading and are cleared when read (matured larvae: since the
// start of the run); the production ratios divide such sums without
// clearing them. A second evaluation at the same model time (the lake's
// second call before its profiles) keeps the values of the first for all
// of these. A symbol that nobody computes stops the run.
void CALCDERIVEDVALUES(peluna::Model& model);

}  // namespace peluna_derived
