// A small chemical database for the geochemistry tests: water, carbonate,
// calcium, magnesium, phosphate and iron with common textbook constants
// (25 degC formation constants, enthalpies in kJ mol-1).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "wq/chemistry/gcdatabase.hpp"

namespace chemtest {

using Coefficients = std::initializer_list<std::pair<const char*, float>>;

// Adds a component; species and phases added later get a coefficient for it.
void AddComponent(peluna_gcsolver::ChemDatabase& db, const std::string& elt, const std::string& comp, double molWeight,
                  int charge);
// Adds a species or a phase, coefficients given by component formula.
void AddSpecies(peluna_gcsolver::ChemDatabase& db, const std::string& name, int charge, double logK, double deltaH,
                Coefficients stoich);
void AddPhase(peluna_gcsolver::ChemDatabase& db, const std::string& elt, const std::string& formula, double logK,
              double deltaH, double settlingVel, Coefficients stoich);

// The test database.
peluna_gcsolver::ChemDatabase TestDatabase();

}  // namespace chemtest
