// The chemical database of a geochemistry text file while it is turned into
// simulation-file variables: the component, species and phase stores that
// the database section reader fills and the database writer reads.
//
// Each store is a list of records of fixed capacity (200 components, 500
// species, 500 phases) kept in insertion order; a record's position in its
// list, counted from 1, is its Index, and the component order fixes the
// position of every stoichiometric coefficient. A store is created at most
// once per run and never emptied; records are never removed or reordered.
// The component store is complete before the species store is created, so
// every coefficient vector has one entry per component.
//
// Keys (the component name of a component, the name of a species, the phase
// name of a phase) are compared as blank-padded texts: exact and
// case-sensitive, trailing blanks aside. Names are stored as read, at most
// 32 characters (the reader refuses longer ones).
//
// Every broken precondition stops the program with the store's message: a
// store created twice or used before it exists, a full store, a repeated
// key, a coefficient vector of the wrong length, an index out of range.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelunaGeochemData {

// Width of every name of the database.
inline constexpr std::size_t kChemNameWidth = 32;

inline constexpr int kMaxComponents = 200;
inline constexpr int kMaxSpecies = 500;
inline constexpr int kMaxPhases = 500;

// What the locate operations return for a name that is not stored.
inline constexpr int kNotFound = -666;

// Empty values of a record field not (yet) set.
inline constexpr int kVoidInt = -9999;
inline constexpr double kVoidReal = -9999.0;

// Data of a pure (mineral) phase.
struct PurePhaseData {
  double logKat25 = kVoidReal;     // log10 K of the reaction at 25 degC
  double deltaH = kVoidReal;       // reaction enthalpy
  double SettlingVel = kVoidReal;  // m s-1
  std::vector<float> Stoich;       // coefficient of each component, in component order
};

// A component; a phase uses the same record with PPData set.
struct ChemComponent {
  std::string EltName = "V";   // element name; for a phase, the phase's name (its key)
  std::string CompName = "V";  // component name (the key of a component); for a phase, its formula
  int Index = kVoidInt;        // position in the store
  double MolWeight = kVoidReal;  // g mol-1
  int Charge = kVoidInt;
  std::optional<PurePhaseData> PPData;  // phases only
};

// An aqueous species.
struct ChemSpecies {
  std::string Name = "V";  // the key
  int Index = kVoidInt;
  int Charge = kVoidInt;
  double logKat25 = kVoidReal;
  double deltaH = kVoidReal;
  std::vector<float> Stoich;  // coefficient of each component, in component order
};

template <class Record>
struct Store {
  bool Exists = false;
  std::vector<Record> Data_V;  // the records in insertion order; Last is its size
};

}  // namespace pelunaGeochemData

namespace geochemsections {

struct DatabaseStores {
  pelunaGeochemData::Store<pelunaGeochemData::ChemComponent> compList;
  pelunaGeochemData::Store<pelunaGeochemData::ChemSpecies> speciesList;
  pelunaGeochemData::Store<pelunaGeochemData::ChemComponent> phaseList;
};

}  // namespace geochemsections

namespace pelunaGeochemData {

using geochemsections::DatabaseStores;

void CreateCompStore(DatabaseStores& stores);
void CreateSpeciesStore(DatabaseStores& stores);
void CreatePhasesStore(DatabaseStores& stores);

// Append a copy of the record, its Index set to its position. A species' or
// phase's coefficient vector must have NumOfComps() entries; a phase must
// carry its pure-phase data.
void AddComp(DatabaseStores& stores, const ChemComponent& component);
void AddSpecies(DatabaseStores& stores, const ChemSpecies& species);
void AddPhase(DatabaseStores& stores, const ChemComponent& phase);

// The record at position index (1..count).
const ChemComponent& GetCompInfo_IndexKey(const DatabaseStores& stores, int index);
const ChemSpecies& GetSpeciesInfo_IndexKey(const DatabaseStores& stores, int index);
const ChemComponent& GetPhaseInfo_IndexKey(const DatabaseStores& stores, int index);

// Number of records; 0 for a store never created.
int NumOfComps(const DatabaseStores& stores);
int NumOfSpecies(const DatabaseStores& stores);
int NumOfPhases(const DatabaseStores& stores);

// Position (from 1) of the first record whose key equals the name, or
// kNotFound. The store must exist.
int Locn_Comp(const DatabaseStores& stores, std::string_view name);
int Locn_Species(const DatabaseStores& stores, std::string_view name);
int Locn_Phase(const DatabaseStores& stores, std::string_view name);

// The Index of the component of that component name, or kNotFound.
int GetCompIndex(const DatabaseStores& stores, std::string_view name);
bool FoundSpeciesName(const DatabaseStores& stores, std::string_view name);
bool FoundPhaseName(const DatabaseStores& stores, std::string_view name);

}  // namespace pelunaGeochemData
