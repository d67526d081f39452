// The chemical database section of the geochemistry file: the components of
// the equilibrium chemistry, the aqueous species formed from them and,
// optionally, the pure (mineral) phases, read line by line into the stores
// of chemdatabase.hpp.
//
// Layout after the keyword line and the line the walker passes over:
//   ... (ignored up to the line led by COMPONENTS)
//   COMPONENTS
//   element  component  charge  molar-mass        one line per component
//   SPECIES
//   name  [ reaction ]  logKat25  deltaH           one line per species
//   PHASES                                         (optional block)
//   name  [ formula = reaction ]  logKat25  deltaH  settling-velocity
//   ENDFILE
// Blank lines and lines beginning with "#" are passed over anywhere in the
// section; a line is led by a keyword when its first value is that keyword
// (exactly, with case). Reactions and names follow chemreaction.hpp; the
// charge of a species is that of its name, the charge of a phase that of its
// formula (the left-hand side of its reaction). Component lines are taken as
// written. The COMPONENTS and SPECIES blocks must each hold at least one
// record; the PHASES block may be empty.
//
// Names are kept whole: a name longer than 32 characters (the width of the
// simulation file's names) is refused. Lines are taken at their full length.
// Every error stops the program; the stop's report ends with the file and the
// line that caused it.
#include <algorithm>
#include <initializer_list>
#include <new>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "common/zltutils.hpp"
#include "tools/wqtext/chemdatabase.hpp"
#include "tools/wqtext/chemreaction.hpp"
#include "tools/wqtext/geochemsections.hpp"

namespace pelunaGeochemPreproc {

namespace {

using geochemsections::DatabaseStores;
using listdirected::Target;
using pelunaGeochemData::ChemComponent;
using pelunaGeochemData::ChemSpecies;

constexpr std::string_view kInternalFile = "internal file ''inpLine''";

// ---- lines -------------------------------------------------------------------

// Only blanks count here: a line of tabs is significant.
bool ISBLANKORCOMMENTLINE(std::string_view line) {
  const std::size_t k = line.find_first_not_of(' ');
  return k == std::string_view::npos || line[k] == '#';
}

void GetNextSignificantLine(listdirected::Input& file, std::string& line) {
  do {
    const int status = file.ReadLine(line);
    zltutils::CheckFileIOStatus(zltutils::kFileRead, file.name(), status, "GetNextSignificantLine", "inpLine");
  } while (ISBLANKORCOMMENTLINE(line));
}

std::string ReadLeadingSymbol(std::string_view line) {
  std::string symbol;
  const Target target{&symbol};
  const int status = ReadInternal(line, std::span<const Target>(&target, 1));
  zltutils::CheckFileIOStatus(zltutils::kFileRead, kInternalFile, status, "ReadLeadingSymbol", "symb");
  return symbol;
}

bool ISFOLLOWSYMBOL(std::initializer_list<std::string_view> candidates, std::string_view symbol) {
  const std::string_view s = ftext::TrimRight(symbol);
  for (std::string_view c : candidates) {
    if (s == c) return true;
  }
  return false;
}

// Runs the processing of the line just read; a stop inside it names the file
// and the line before it ends the program.
template <class Fn>
void AtLine(const listdirected::Input& file, Fn&& process) {
  try {
    process();
  } catch (const zlt::StopError&) {
    zlt::Out() << "    File: " << file.name() << ", line " << ffmt::I0(file.lineNumber()) << '\n';
    throw;
  }
}

// ---- fields of a record ---------------------------------------------------------

void CheckNameWidth(std::string_view routine, std::string_view what, std::string_view name) {
  if (name.size() <= pelunaGeochemData::kChemNameWidth) return;
  zlt::Out() << ' ' << routine << ":  the " << what << " '" << name << "' has "
             << ffmt::I0(static_cast<long long>(name.size())) << " characters; at most "
             << ffmt::I0(static_cast<long long>(pelunaGeochemData::kChemNameWidth)) << " are allowed.\n";
  zlt::Stop(std::string(routine) + ":  chemical name longer than 32 characters.");
}

template <class Vector>
void Allocate(Vector& v, std::size_t n, std::string_view caller, std::string_view item) {
  try {
    v.assign(n, 0.0F);
  } catch (const std::bad_alloc&) {
    zltmethods::CheckAllocStatus(1, caller, item);
  }
}

// The values after a reaction: logKat25 and deltaH, and for a phase its
// settling velocity; further values are ignored.
void ReadDataTrailingChemReaction(std::string_view text, double& logKat25, double& deltaH,
                                  double* settlingVel = nullptr) {
  if (settlingVel == nullptr) {
    const Target targets[] = {&logKat25, &deltaH};
    if (ReadInternal(text, targets) != freeform::kReadOK) {
      zlt::Stop("ReadDataTrailingChemReaction:  error on read of logKat25 and deltaH");
    }
  } else {
    const Target targets[] = {&logKat25, &deltaH, settlingVel};
    if (ReadInternal(text, targets) != freeform::kReadOK) {
      zlt::Stop("ReadDataTrailingChemReaction:  error on read of logKat25, deltaH and settlingVel");
    }
  }
}

// The reaction of a species or phase line (its name already taken): from the
// first "[" to the first "]" (empty when the "]" comes first), and the text
// after that "]".
struct ReactionParts {
  std::string_view reaction;
  std::string_view trailing;
  std::size_t start = 0;  // position of the "["
};

ReactionParts SplitReaction(std::string_view rest, std::string_view routine) {
  const std::size_t open = rest.find('[');
  if (open == std::string_view::npos) zlt::Stop(std::string(routine) + ":  no chem. reaction start symbol.");
  const std::size_t close = rest.find(']');
  if (close == std::string_view::npos) zlt::Stop(std::string(routine) + ":  no chem. reaction end symbol.");
  ReactionParts parts;
  parts.start = open;
  if (close > open) parts.reaction = rest.substr(open, close - open + 1);
  parts.trailing = rest.substr(close + 1);
  return parts;
}

// ---- records ---------------------------------------------------------------------

ChemComponent ProcessComponentsRecord(std::string_view line, int index) {
  std::string element;
  std::string component;
  int charge = 0;
  double molWt = 0.0;
  const Target targets[] = {&element, &component, &charge, &molWt};
  zltutils::CheckFileIOStatus(zltutils::kFileRead, kInternalFile, ReadInternal(line, targets),
                              "ProcessComponentsRecord", "element, component, charge, molWt");
  CheckNameWidth("ProcessComponentsRecord", "element name", element);
  CheckNameWidth("ProcessComponentsRecord", "component name", component);
  ChemComponent c;
  c.EltName = std::move(element);
  c.CompName = std::move(component);
  c.Index = index;
  c.Charge = charge;
  c.MolWeight = molWt;
  return c;
}

// Fills the working species record, whose vector the caller has zeroed.
void ProcessSpeciesRecord(std::string_view line, int index, const DatabaseStores& stores, ChemSpecies& species) {
  std::string_view rest = line;
  std::string name = GetNextSymbol(rest);
  const int charge = CHARGEFROMNAME(name);
  CheckNameWidth("ProcessSpeciesRecord", "species name", name);
  const ReactionParts parts = SplitReaction(rest, "ProcessSpeciesRecord");
  ParseChemReaction(name, parts.reaction, stores, species.Stoich);
  ReadDataTrailingChemReaction(parts.trailing, species.logKat25, species.deltaH);
  species.Name = std::move(name);
  species.Index = index;
  species.Charge = charge;
}

// Fills the working phase record, whose vector the caller has zeroed.
void ProcessPhaseRecord(std::string_view line, int index, const DatabaseStores& stores, ChemComponent& phase) {
  std::string_view rest = line;
  std::string name = GetNextSymbol(rest);
  CheckNameWidth("ProcessPhaseRecord", "phase name", name);
  const ReactionParts parts = SplitReaction(rest, "ProcessPhaseRecord");
  pelunaGeochemData::PurePhaseData& pp = *phase.PPData;
  ParseChemReaction(name, parts.reaction, stores, pp.Stoich);
  std::string formula;
  const Target target{&formula};
  zltutils::CheckFileIOStatus(zltutils::kFileRead, kInternalFile,
                              ReadInternal(rest.substr(parts.start + 1), std::span<const Target>(&target, 1)),
                              "ProcessPhaseRecord", "compName");
  CheckNameWidth("ProcessPhaseRecord", "phase formula", formula);
  const int charge = CHARGEFROMNAME(formula);
  ReadDataTrailingChemReaction(parts.trailing, pp.logKat25, pp.deltaH, &pp.SettlingVel);
  phase.EltName = std::move(name);
  phase.CompName = std::move(formula);
  phase.Index = index;
  phase.Charge = charge;
}

// ---- blocks ----------------------------------------------------------------------

// A database without components or species cannot be stored: a dimension of
// length 0 would become the file's unlimited one, and the model could not
// build its chemistry from it. `line` is the line that closed the block.
[[noreturn]] void RefuseEmptyBlock(const listdirected::Input& file, std::string_view line, std::string_view routine,
                                   std::string_view block, std::string_view kind) {
  auto& out = zlt::Out();
  out << ' ' << routine << ":  the " << block << " block of the chemical database holds no " << kind << ".\n";
  out << "    File: " << file.name() << ", line " << ffmt::I0(file.lineNumber()) << ": '" << ftext::TrimRight(line)
      << "' ends the block\n";
  zlt::Stop(std::string(routine) + ":  chemical database without any " + std::string(kind) + ".");
}

void PROCESSCOMPONENTSBLOCK(listdirected::Input& file, DatabaseStores& stores) {
  std::string line;
  do {
    GetNextSignificantLine(file, line);
  } while (!ISFOLLOWSYMBOL({"COMPONENTS"}, ReadLeadingSymbol(line)));
  GetNextSignificantLine(file, line);
  int count = 0;
  while (!ISFOLLOWSYMBOL({"SPECIES"}, ReadLeadingSymbol(line))) {
    ++count;
    AtLine(file, [&] { pelunaGeochemData::AddComp(stores, ProcessComponentsRecord(line, count)); });
    GetNextSignificantLine(file, line);
  }
  if (count == 0) RefuseEmptyBlock(file, line, "PROCESSCOMPONENTSBLOCK", "COMPONENTS", "component");
}

std::string ProcessSpeciesBlock(listdirected::Input& file, DatabaseStores& stores) {
  ChemSpecies species;
  Allocate(species.Stoich, static_cast<std::size_t>(pelunaGeochemData::NumOfComps(stores)), "ProcessSpeciesBlock",
           "oneChemSpecies%stoich");
  std::string line;
  GetNextSignificantLine(file, line);
  std::string symbol = ReadLeadingSymbol(line);
  int count = 0;
  while (!ISFOLLOWSYMBOL({"PHASES", "ENDFILE"}, symbol)) {
    ++count;
    AtLine(file, [&] {
      std::fill(species.Stoich.begin(), species.Stoich.end(), 0.0F);
      ProcessSpeciesRecord(line, count, stores, species);
      pelunaGeochemData::AddSpecies(stores, species);
    });
    GetNextSignificantLine(file, line);
    symbol = ReadLeadingSymbol(line);
  }
  if (count == 0) RefuseEmptyBlock(file, line, "ProcessSpeciesBlock", "SPECIES", "species");
  return std::string(ftext::TrimRight(symbol));
}

void ProcessPhasesBlock(listdirected::Input& file, DatabaseStores& stores) {
  ChemComponent phase;
  try {
    phase.PPData.emplace();
  } catch (const std::bad_alloc&) {
    zltmethods::CheckAllocStatus(1, "ProcessPhasesBlock", "oneChemPhase%PPData");
  }
  Allocate(phase.PPData->Stoich, static_cast<std::size_t>(pelunaGeochemData::NumOfComps(stores)),
           "ProcessPhasesBlock", "oneChemPhase%PPData%Stoich");
  std::string line;
  GetNextSignificantLine(file, line);
  int count = 0;
  while (!ISFOLLOWSYMBOL({"ENDFILE"}, ReadLeadingSymbol(line))) {
    ++count;
    AtLine(file, [&] {
      std::fill(phase.PPData->Stoich.begin(), phase.PPData->Stoich.end(), 0.0F);
      ProcessPhaseRecord(line, count, stores, phase);
      pelunaGeochemData::AddPhase(stores, phase);
    });
    GetNextSignificantLine(file, line);
  }
}

}  // namespace

}  // namespace pelunaGeochemPreproc

namespace geochemsections {

std::string ReadChemicalDatabase(listdirected::Input& file, DatabaseStores& stores) {
  pelunaGeochemData::CreateCompStore(stores);
  pelunaGeochemPreproc::PROCESSCOMPONENTSBLOCK(file, stores);
  pelunaGeochemData::CreateSpeciesStore(stores);
  std::string ending = pelunaGeochemPreproc::ProcessSpeciesBlock(file, stores);
  if (ending == "PHASES") {
    pelunaGeochemData::CreatePhasesStore(stores);
    pelunaGeochemPreproc::ProcessPhasesBlock(file, stores);
  }
  return ending;
}

}  // namespace geochemsections
