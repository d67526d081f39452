// Checks and name lookups over the chemical database record.
#include "wq/chemistry/gcdatabase.hpp"

#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace peluna_gcsolver {

namespace {

// Validates the names and coefficient counts of a chemical database and finds components and
// phases by element name. The check walks components, species and phases in that order and stops
// the run at the first entry that fails, so its message names one entry. The lookups share one
// linear scan and turn its not-found value into a stop, so a caller only ever receives a valid
// index.
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Scans from the front, so the first of several equal names wins; nameOf picks the field to
// compare. An empty list gives kNotFound.
template <class Entry, class NameOf>
std::size_t Locate(const std::vector<Entry>& list, std::string_view key, NameOf nameOf) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (ftext::EqualPadded(nameOf(list[i]), key)) return i;
  }
  return kNotFound;
}

[[noreturn]] void RefuseEntry(std::string_view what, std::string_view name, std::string_view problem) {
  zlt::Stop("ChemDatabase:  " + std::string(what) + " '" + std::string(ftext::TrimRight(name)) + "' " +
            std::string(problem));
}

void CheckName(std::string_view what, std::string_view name) {
  // Trailing blanks are trimmed before measuring, so a 32-character name padded to 40 passes. The
  // message spells out 32 and has to change together with kChemNameWidth.
  if (ftext::TrimRight(name).size() > kChemNameWidth) RefuseEntry(what, name, "is longer than 32 characters");
}

void CheckCoefficients(std::string_view what, std::string_view name, std::size_t count, std::size_t numComps) {
  // With 5 components, a species holding 4 coefficients stops here; with no components, only an
  // empty list passes.
  if (count != numComps) {
    RefuseEntry(what, name,
                "has " + ffmt::I0(static_cast<long long>(count)) + " stoichiometric coefficients for " +
                    ffmt::I0(static_cast<long long>(numComps)) + " components");
  }
}

}  // namespace

void CheckChemDatabase(const ChemDatabase& db) {
  const std::size_t numComps = db.components.size();
  for (const auto& c : db.components) {
    CheckName("component", c.EltName);
    CheckName("component", c.CompName);
  }
  for (const auto& s : db.species) {
    CheckName("species", s.Name);
    CheckCoefficients("species", s.Name, s.Stoich.size(), numComps);
  }
  for (const auto& p : db.phases) {
    CheckName("phase", p.EltName);
    CheckName("phase", p.CompName);
    CheckCoefficients("phase", p.EltName, p.Stoich.size(), numComps);
  }
}

std::size_t FindComponentByEltName(const ChemDatabase& db, std::string_view key) {
  std::size_t i = Locate(db.components, key, [](const ChemDbComponent& c) -> std::string_view { return c.EltName; });
  if (i != kNotFound) return i;
  auto& out = zlt::Out();
  out << " GetCompInfo_EltNameKey:  Chemical Component element name '" << ftext::TrimRight(key)
      << "' does not exist in\n";
  out << "    the species data store.\n";
  // No return follows, so the function relies on Stop not coming back.
  zlt::Stop("GetCompInfo_EltNameKey:  component to read does not exist in data store.");
}

std::size_t FindPhaseByEltName(const ChemDatabase& db, std::string_view key) {
  std::size_t i = Locate(db.phases, key, [](const ChemDbPhase& p) -> std::string_view { return p.EltName; });
  if (i != kNotFound) return i;
  zlt::Out() << " GetPhaseInfo_EltNameKey:  phase name '" << ftext::TrimRight(key)
             << "' does not exist in the species data store.\n";
  zlt::Stop("GetPhaseInfo_NameKey:  phase to read does not exist in data store.");
}

}  // namespace peluna_gcsolver
