/*
 * Builds a chemical database in memory, one literal row per call. Components go in first, because
 * species and phases give their makeup by component formula and Vector looks each formula up among
 * the components present. It returns a dense vector indexed like db.components, so the order of
 * the AddComponent calls fixes what each coefficient position stands for. Rows are appended
 * without a check for duplicates.
 */
#include "testchemdb.hpp"

#include <stdexcept>

namespace chemtest {

namespace pg = peluna_gcsolver;

namespace {

// Components that the list leaves out keep 0. With H2O, H+ and e- at indices 0, 1 and 2, the
// makeup of OH- becomes 1, -1, 0 and zeros after that. A formula listed twice keeps its last
// coefficient, not the sum.
std::vector<float> Vector(const pg::ChemDatabase& db, Coefficients stoich) {
  std::vector<float> v(db.components.size(), 0.0f);
  for (const auto& [formula, a] : stoich) {
    bool found = false;
    for (std::size_t c = 0; c < db.components.size(); ++c) {
      if (db.components[c].CompName == formula) {
        v[c] = a;
        found = true;
      }
    }
    // A misspelt formula throws here instead of silently dropping a term from the reaction.
    if (!found) throw std::invalid_argument(std::string("no component ") + formula);
  }
  return v;
}

}  // namespace

void AddComponent(pg::ChemDatabase& db, const std::string& elt, const std::string& comp, double molWeight, int charge) {
  db.components.push_back({elt, comp, molWeight, charge});
  // Rows already stored get a 0 for the new component, so their vectors stay as long as
  // db.components.
  for (auto& s : db.species) s.Stoich.push_back(0.0f);
  for (auto& p : db.phases) p.Stoich.push_back(0.0f);
}

void AddSpecies(pg::ChemDatabase& db, const std::string& name, int charge, double logK, double deltaH,
                Coefficients stoich) {
  db.species.push_back({name, charge, logK, deltaH, Vector(db, stoich)});
}

void AddPhase(pg::ChemDatabase& db, const std::string& elt, const std::string& formula, double logK, double deltaH,
              double settlingVel, Coefficients stoich) {
  db.phases.push_back({elt, formula, 0, logK, deltaH, settlingVel, Vector(db, stoich)});
}

pg::ChemDatabase TestDatabase() {
  pg::ChemDatabase db;
  AddComponent(db, "H2O", "H2O", 18.016, 0);
  AddComponent(db, "H", "H+", 1.008, 1);
  AddComponent(db, "e", "e-", 0.0, -1);
  AddComponent(db, "DIC", "CO3-2", 12.011, -2);
  AddComponent(db, "Ca", "Ca+2", 40.078, 2);
  AddComponent(db, "Mg", "Mg+2", 24.305, 2);
  AddComponent(db, "PO4", "PO4-3", 30.974, -3);
  AddComponent(db, "FeII", "Fe+2", 55.845, 2);
  AddComponent(db, "FeIII", "Fe+3", 55.845, 3);

  AddSpecies(db, "H2O", 0, 0.0, 0.0, {{"H2O", 1.0f}});
  AddSpecies(db, "H+", 1, 0.0, 0.0, {{"H+", 1.0f}});
  AddSpecies(db, "e-", -1, 0.0, 0.0, {{"e-", 1.0f}});
  AddSpecies(db, "OH-", -1, -14.0, 55.81, {{"H2O", 1.0f}, {"H+", -1.0f}});
  // Coefficients times component charges give the species' charge: for O2, -4 times +1 for H+ and
  // -4 times -1 for e- sum to 0.
  AddSpecies(db, "O2", 0, -86.08, 559.543, {{"H2O", 2.0f}, {"H+", -4.0f}, {"e-", -4.0f}});
  AddSpecies(db, "H2", 0, -3.15, -4.184, {{"H+", 2.0f}, {"e-", 2.0f}});
  AddSpecies(db, "CO3-2", -2, 0.0, 0.0, {{"CO3-2", 1.0f}});
  AddSpecies(db, "HCO3-", -1, 10.329, -14.899, {{"CO3-2", 1.0f}, {"H+", 1.0f}});
  AddSpecies(db, "H2CO3", 0, 16.681, -23.76, {{"CO3-2", 1.0f}, {"H+", 2.0f}});
  AddSpecies(db, "Ca+2", 2, 0.0, 0.0, {{"Ca+2", 1.0f}});
  AddSpecies(db, "CaCO3", 0, 3.224, 16.0, {{"Ca+2", 1.0f}, {"CO3-2", 1.0f}});
  AddSpecies(db, "CaHCO3+", 1, 11.435, -0.87, {{"Ca+2", 1.0f}, {"CO3-2", 1.0f}, {"H+", 1.0f}});
  AddSpecies(db, "CaOH+", 1, -12.78, 64.11, {{"Ca+2", 1.0f}, {"H2O", 1.0f}, {"H+", -1.0f}});
  AddSpecies(db, "Mg+2", 2, 0.0, 0.0, {{"Mg+2", 1.0f}});
  AddSpecies(db, "MgCO3", 0, 2.98, 11.4, {{"Mg+2", 1.0f}, {"CO3-2", 1.0f}});
  AddSpecies(db, "PO4-3", -3, 0.0, 0.0, {{"PO4-3", 1.0f}});
  AddSpecies(db, "HPO4-2", -2, 12.346, -14.8, {{"PO4-3", 1.0f}, {"H+", 1.0f}});
  AddSpecies(db, "H2PO4-", -1, 19.553, -18.9, {{"PO4-3", 1.0f}, {"H+", 2.0f}});
  AddSpecies(db, "Fe+2", 2, 0.0, 0.0, {{"Fe+2", 1.0f}});
  AddSpecies(db, "FeOH+", 1, -9.5, 55.81, {{"Fe+2", 1.0f}, {"H2O", 1.0f}, {"H+", -1.0f}});
  AddSpecies(db, "Fe+3", 3, 0.0, 0.0, {{"Fe+3", 1.0f}});
  AddSpecies(db, "FeOH+2", 2, -2.19, 43.5, {{"Fe+3", 1.0f}, {"H2O", 1.0f}, {"H+", -1.0f}});
  // A name beyond 16 characters, as data stores of 32-character names hold.
  AddSpecies(db, "Fe(H2PO4)+2_complex", 2, 24.98, 0.0, {{"Fe+3", 1.0f}, {"PO4-3", 1.0f}, {"H+", 2.0f}});

  // These constants are for dissolution into the components, so calcite's -8.48 is its solubility
  // product. Calcite and aragonite share a formula and are told apart by the first name.
  AddPhase(db, "Calcite", "CaCO3", -8.48, -9.61, 1.0e-5, {{"Ca+2", 1.0f}, {"CO3-2", 1.0f}});
  AddPhase(db, "Aragonite", "CaCO3", -8.336, -10.83, 1.0e-5, {{"Ca+2", 1.0f}, {"CO3-2", 1.0f}});
  AddPhase(db, "Dolomite", "CaMg(CO3)2", -17.09, -39.5, 1.0e-5, {{"Ca+2", 1.0f}, {"Mg+2", 1.0f}, {"CO3-2", 2.0f}});
  AddPhase(db, "Siderite", "FeCO3", -10.89, -10.45, 1.0e-5, {{"Fe+2", 1.0f}, {"CO3-2", 1.0f}});
  AddPhase(db, "FeOH3", "Fe(OH)3", 4.891, 0.0, 2.0e-6, {{"Fe+3", 1.0f}, {"H2O", 3.0f}, {"H+", -3.0f}});
  return db;
}

}  // namespace chemtest
