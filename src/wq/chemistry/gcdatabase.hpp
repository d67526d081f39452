// The chemical database of a run: components, aqueous species and pure
// (precipitating) phases, as the simulation file holds them.
//
// The reader of the simulation file fills this plain record once at
// configuration; the geochemical set-up (gcsystem_config.cpp) walks it to
// build the system the equilibrium solver works on. Names are kept at the
// file's width of 32 characters and compared blank-padded: trailing blanks
// never matter, leading blanks and letter case do. Every species and phase
// carries one stoichiometric coefficient per database component, in the
// order of `components`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace peluna_gcsolver {

// Width of every name of the database.
inline constexpr std::size_t kChemNameWidth = 32;

struct ChemDbComponent {
  std::string EltName;   // element name, the key of a configured component ("DIC", "FeII")
  std::string CompName;  // master species formula under which reactions name it ("CO3-2")
  double MolWeight = 0.0;  // g mol-1
  int Charge = 0;
};

struct ChemDbSpecies {
  std::string Name;  // species formula
  int Charge = 0;
  double logKat25 = 0.0;   // log10 K of the formation reaction at 25 degC
  double deltaH = 0.0;     // reaction enthalpy, kJ mol-1
  std::vector<float> Stoich;  // coefficient of each database component
};

struct ChemDbPhase {
  std::string EltName;   // phase name, the key of a configured phase ("Calcite")
  std::string CompName;  // phase formula
  int Charge = 0;
  double logKat25 = 0.0;     // log10 K of the dissolution reaction at 25 degC
  double deltaH = 0.0;       // kJ mol-1
  double SettlingVel = 0.0;  // m s-1
  std::vector<float> Stoich;  // coefficient of each database component
};

struct ChemDatabase {
  std::vector<ChemDbComponent> components;
  std::vector<ChemDbSpecies> species;
  std::vector<ChemDbPhase> phases;
};

// Checks that every name fits 32 characters and that every species and phase
// has one coefficient per component; stops with a message naming the entry
// otherwise.
void CheckChemDatabase(const ChemDatabase& db);

// Position of the first component whose element name equals the key; stops
// with the data store's message when there is none.
std::size_t FindComponentByEltName(const ChemDatabase& db, std::string_view key);

// Position of the first phase whose element name equals the key; stops with
// the data store's message when there is none.
std::size_t FindPhaseByEltName(const ChemDatabase& db, std::string_view key);

}  // namespace peluna_gcsolver
