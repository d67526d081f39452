/*
 * Keeps the components, species and pure phases in three append-only lists served by one set of
 * templates; the public functions pass in the store, its text table and its key function. An add
 * runs CheckAdd, then any test of the coefficient vector, and only then Append, so a refused
 * record leaves the store as it was. The vector tests compare with the component count at that
 * moment, which is why the components must all be in before the first species or phase. Callers
 * see positions from 1, while the vectors underneath count from 0.
 */
#include "tools/wqtext/chemdatabase.hpp"

#include <new>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "common/zltutils.hpp"

namespace pelunaGeochemData {

namespace {

// The messages and limits of one store.
struct StoreText {
  // Used twice: Create reserves this many records, and CheckAdd refuses an add once the store
  // holds them.
  int capacity;
  std::string_view createRoutine;   // "CreateCompStore"
  std::string_view notExists;       // ".NOT. compList%Exists"
  std::string_view alreadyExists;   // the message of a second creation
  std::string_view array;           // "compList%Data_V"
  std::string_view exists;          // "compList%Exists = TRUE"
  std::string_view addRoutine;      // "AddComp"
  std::string_view addMissing;      // the message of an add before creation
  // Printed directly behind addRoutine, so the text brings its own colon and spacing.
  std::string_view fullLine;        // after the routine's name
  std::string_view fullStop;
  std::string_view keyBefore;       // around the repeated key
  std::string_view keyAfter;
  std::string_view kind;            // "component", in the advice line
  std::string_view duplicateStop;
  std::string_view locnRoutine;     // "Locn_Comp"
  std::string_view locnMissing;
  std::string_view indexWhat;       // "component", in the range report
  std::string_view indexStop;
  std::string_view recordItem;      // a stored record's own vectors, in an allocation report
};

// The entries are matched to StoreText by position alone. Two texts in swapped places would still
// compile and only show up as a wrong message.
constexpr StoreText kCompText{
    kMaxComponents,
    "CreateCompStore",
    ".NOT. compList%Exists",
    "CreateCompStore:  components data store already exists.",
    "compList%Data_V",
    "compList%Exists = TRUE",
    "AddComp",
    "AddComp:  components data store does not exist.",
    ":  chem components data store is full.",
    "AddComp:  data store for chem components is full.",
    ":  component named '",
    "' already in components data store.",
    "component",
    "AddComp:  component to add is already in data store.",
    "Locn_Comp",
    "Locn_Comp:  components data store does not exist.",
    "component",
    "GetCompInfo_IndexKey:  component index is out of valid range.",
    "compList%Data_V(compList%Last)",
};

// recordItem names the Stoich vector here, since copying a species has to allocate one.
constexpr StoreText kSpeciesText{
    kMaxSpecies,
    "CreateSpeciesStore",
    ".NOT. speciesList%Exists",
    "CreateSpeciesStore:  species data store already exists.",
    "speciesList%Data_V",
    "speciesList%Exists = TRUE",
    "AddSpecies",
    "AddSpecies:  species data store does not exist.",
    ":  chem species data store is full.",
    "AddSpecies:  data store for chem  is full.",
    ":  species named '",
    "' already in  data store.",
    "species",
    "AddSpecies:  species to add is already in data store.",
    "Locn_Species",
    "Locn_Species:  species data store does not exist.",
    "species",
    "GetSpeciesInfo_IndexKey:  species index is out of valid range.",
    "speciesList%Data_V(last)%Stoich",
};

constexpr StoreText kPhaseText{
    kMaxPhases,
    "CreatePhasesStore",
    ".NOT. phaseList%Exists",
    "CreatePhasesStore:  phases data store already exists.",
    "phaseList%Data_V",
    "phaseList%Exists = TRUE",
    "AddPhase",
    "AddPhase:  phases data store does not exist.",
    ":  chem pure phase data store is full.",
    "AddPhase:  data store for chem  is full.",
    ":  phase named '",
    "' already in  data store.",
    "phase",
    "AddPhase:  phase to add is already in data store.",
    "Locn_Phase",
    "Locn_Phase:  phases data store does not exist.",
    "phase",
    "GetphaseInfo_IndexKey:  phase index is out of valid range.",
    "phaseList%Data_V(phaseList%Last)%PPData%Stoich",
};

// Reserves the full capacity at once. As CheckAdd stops any add beyond it, the vector does not
// reallocate while it fills, and references returned by AtIndex stay valid across later adds.
template <class Record>
void Create(Store<Record>& store, const StoreText& text) {
  zltutils::ASSERT(!store.Exists, text.notExists, text.alreadyExists, true);
  try {
    store.Data_V.reserve(static_cast<std::size_t>(text.capacity));
  } catch (const std::bad_alloc&) {
    zltmethods::CheckAllocStatus(1, text.createRoutine, text.array);
  }
  // Set last, so that an exception from the reservation leaves the store marked as not created.
  store.Exists = true;
}

// Scans from the front and returns the first match as a position from 1, so a hit at k = 0 gives
// 1. The existence test comes first because an empty list would otherwise answer kNotFound and
// hide a store that was never created.
template <class Record, class KeyOf>
int Locate(const Store<Record>& store, const StoreText& text, std::string_view name, KeyOf keyOf) {
  zltutils::ASSERT(store.Exists, text.exists, text.locnMissing, true);
  for (std::size_t k = 0; k < store.Data_V.size(); ++k) {
    if (ftext::EqualPadded(keyOf(store.Data_V[k]), name)) return static_cast<int>(k) + 1;
  }
  return kNotFound;
}

std::string_view CompKey(const ChemComponent& c) { return c.CompName; }
std::string_view SpeciesKey(const ChemSpecies& s) { return s.Name; }
// Phases share the component record but are keyed by EltName. With CompKey, two minerals of the
// same formula, such as calcite and aragonite, would be refused as duplicates.
std::string_view PhaseKey(const ChemComponent& p) { return p.EltName; }

// The checks before an add: the store exists, has room, and does not hold
// the key yet.
template <class Record, class KeyOf>
void CheckAdd(const Store<Record>& store, const StoreText& text, const Record& record, KeyOf keyOf) {
  zltutils::ASSERT(store.Exists, text.exists, text.addMissing, true);
  auto& out = zlt::Out();
  // Tested before the key, so a repeated name offered to a full store is reported as a full store.
  // With a capacity of 200, the 200th add sees size 199 and passes; the next sees 200 and stops.
  if (static_cast<int>(store.Data_V.size()) >= text.capacity) {
    out << ' ' << text.addRoutine << text.fullLine << '\n';
    out << "    maximum number allowed = " << ffmt::I0(text.capacity) << '\n';
    zlt::Stop(text.fullStop);
  }
  const std::string_view key = keyOf(record);
  if (Locate(store, text, key, keyOf) != kNotFound) {
    out << ' ' << text.addRoutine << text.keyBefore << ftext::TrimRight(key) << text.keyAfter << '\n';
    out << "    Check that you have not multiply defined this " << text.kind << '\n';
    out << "    in your chemical data input file.\n";
    zlt::Stop(text.duplicateStop);
  }
}

// A copy of the record, with vectors of the store's own.
template <class Record>
Record& Append(Store<Record>& store, const StoreText& text, const Record& record) {
  // If the copy runs out of memory, emplace_back leaves the vector unchanged, so no half-built
  // record stays behind.
  try {
    Record& added = store.Data_V.emplace_back(record);
    // Taken from the size after the append, so the first record gets 1. This replaces whatever
    // Index the caller had set.
    added.Index = static_cast<int>(store.Data_V.size());
    return added;
  } catch (const std::bad_alloc&) {
    zltmethods::CheckAllocStatus(1, text.addRoutine, text.recordItem);
    // Keeps control from running off the end of a function that must return a reference, should
    // the status check return.
    throw;
  }
}

// The range test is done on signed values, before the cast that would turn 0 or a negative index
// into a huge position. It also catches a kNotFound passed on unchecked. An empty or never created
// store has last = 0, so every index is refused.
template <class Record>
const Record& AtIndex(const Store<Record>& store, const StoreText& text, int index) {
  const int last = static_cast<int>(store.Data_V.size());
  if (index < 1 || index > last) {
    zlt::Out() << "    " << text.indexWhat << " index value = " << ffmt::I0(index) << "   last index = "
               << ffmt::I0(last) << '\n';
    zlt::Stop(text.indexStop);
  }
  return store.Data_V[static_cast<std::size_t>(index - 1)];
}

}  // namespace

void CreateCompStore(DatabaseStores& stores) { Create(stores.compList, kCompText); }
void CreateSpeciesStore(DatabaseStores& stores) { Create(stores.speciesList, kSpeciesText); }
void CreatePhasesStore(DatabaseStores& stores) { Create(stores.phaseList, kPhaseText); }

// PPData is cleared on the stored copy only; the caller's record keeps its own.
void AddComp(DatabaseStores& stores, const ChemComponent& component) {
  CheckAdd(stores.compList, kCompText, component, CompKey);
  Append(stores.compList, kCompText, component).PPData.reset();
}

// The coefficients carry no names, only positions, so a vector of another length could not be
// matched to the components.
void AddSpecies(DatabaseStores& stores, const ChemSpecies& species) {
  CheckAdd(stores.speciesList, kSpeciesText, species, SpeciesKey);
  zltutils::ASSERT(static_cast<std::size_t>(NumOfComps(stores)) == species.Stoich.size(),
                   "NumOfComps() == SIZE(species%Stoich(:))",
                   "Programming error: mismatch in lengths of stoich vectors.", true);
  Append(stores.speciesList, kSpeciesText, species);
}

void AddPhase(DatabaseStores& stores, const ChemComponent& phase) {
  CheckAdd(stores.phaseList, kPhaseText, phase, PhaseKey);
  // Has to precede the length test below, which dereferences PPData.
  zltutils::ASSERT(phase.PPData.has_value(), "ASSOCIATED(phase%PPData)",
                   "Programming error: a phase without its pure-phase data.", true);
  zltutils::ASSERT(static_cast<std::size_t>(NumOfComps(stores)) == phase.PPData->Stoich.size(),
                   "NumOfComps() == SIZE(phase%PPData%Stoich(:))",
                   "Programming error: mismatch in lengths of stoich vectors for phase.", true);
  Append(stores.phaseList, kPhaseText, phase);
}

const ChemComponent& GetCompInfo_IndexKey(const DatabaseStores& stores, int index) {
  return AtIndex(stores.compList, kCompText, index);
}

const ChemSpecies& GetSpeciesInfo_IndexKey(const DatabaseStores& stores, int index) {
  return AtIndex(stores.speciesList, kSpeciesText, index);
}

const ChemComponent& GetPhaseInfo_IndexKey(const DatabaseStores& stores, int index) {
  return AtIndex(stores.phaseList, kPhaseText, index);
}

// The counts do not test Exists, unlike the lookups by name.
int NumOfComps(const DatabaseStores& stores) { return static_cast<int>(stores.compList.Data_V.size()); }
int NumOfSpecies(const DatabaseStores& stores) { return static_cast<int>(stores.speciesList.Data_V.size()); }
int NumOfPhases(const DatabaseStores& stores) { return static_cast<int>(stores.phaseList.Data_V.size()); }

int Locn_Comp(const DatabaseStores& stores, std::string_view name) {
  return Locate(stores.compList, kCompText, name, CompKey);
}

int Locn_Species(const DatabaseStores& stores, std::string_view name) {
  return Locate(stores.speciesList, kSpeciesText, name, SpeciesKey);
}

int Locn_Phase(const DatabaseStores& stores, std::string_view name) {
  return Locate(stores.phaseList, kPhaseText, name, PhaseKey);
}

// Turns the position back into a vector offset: a name found third gives k = 3 and reads
// Data_V[2], whose Index Append had set to 3.
int GetCompIndex(const DatabaseStores& stores, std::string_view name) {
  const int k = Locn_Comp(stores, name);
  return k == kNotFound ? kNotFound : stores.compList.Data_V[static_cast<std::size_t>(k - 1)].Index;
}

bool FoundSpeciesName(const DatabaseStores& stores, std::string_view name) {
  return Locn_Species(stores, name) != kNotFound;
}

// Stops rather than returning false when the phase store was never created, which is the case for
// a database without a PHASES block.
bool FoundPhaseName(const DatabaseStores& stores, std::string_view name) {
  return Locn_Phase(stores, name) != kNotFound;
}

}  // namespace pelunaGeochemData
