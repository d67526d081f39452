// The constant-group loading sequence: the 23 groups in their fixed order,
// each fetched into its record and copied into the parameter store, with the
// progress lines of the debug mode and the stop at a group this
// configuration needs that cannot be loaded.
#include "wq/input/peluna_input_constants.hpp"

#include <array>
#include <cmath>
#include <string>
#include <variant>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace peluna_input {

namespace {

using pnlayout::ConfigValues;
using pnlayout::HardwireValues;

bool Fetch(const ConstantsTarget& t, const pnlayout::ConstGroup& group) {
  return pnsimio::GETPNCONSTGROUP_OK(t.io, group, t.constants);
}

// ---- which processes of the configuration use a group -------------------------
// The rules follow the module switches of the model's configuration: organic
// matter and the nutrient and oxygen cycles go with phytoplankton.

bool Always(const ConfigValues&, const HardwireValues&) { return true; }
// Groups that no part of the model reads (their records are kept all the same).
bool Never(const ConfigValues&, const HardwireValues&) { return false; }
bool Nutrients(const ConfigValues& c, const HardwireValues&) { return c.nphy != 0; }
bool Sloughed(const ConfigValues& c) { return c.nmac >= 1 || c.nsea >= 1; }
bool Benthos(const ConfigValues& c, const HardwireValues&) {
  return Sloughed(c) || c.ninv >= 1 || c.nclm >= 1;
}
// The bacteria's constants drive the breakdown of organic matter and the
// decay of sloughed vegetation.
bool Bacteria(const ConfigValues& c, const HardwireValues& h) { return Nutrients(c, h) || Sloughed(c); }
bool Zooplankton(const ConfigValues& c, const HardwireValues&) { return c.nzoo > 0; }
bool Jellyfish(const ConfigValues& c, const HardwireValues&) { return c.njel >= 1 && c.nphy >= 1; }
// Fish, and the eggs and larvae of the spawning constants.
bool Fish(const ConfigValues& c, const HardwireValues&) { return c.nfsh > 0 || (c.negg >= 1 && c.negg <= 9); }
bool Geochemistry(const ConfigValues& c, const HardwireValues&) { return c.metf; }
bool Particles(const ConfigValues& c, const HardwireValues&) { return c.nsol >= 2; }
bool Diagenesis(const ConfigValues& c, const HardwireValues& h) { return c.metf && h.osedm; }
bool AcidSulfateSoils(const ConfigValues&, const HardwireValues& h) { return h.exrf == 10; }
bool OrganicChemistry(const ConfigValues& c, const HardwireValues& h) {
  return c.metf && Nutrients(c, h) && c.sednf >= 1;
}
bool Tracer(const ConfigValues& c, const HardwireValues&) { return c.colf; }
// The composite arrays serve every organism and the bacteria slot.
bool Organisms(const ConfigValues& c, const HardwireValues& h) {
  return Bacteria(c, h) || Benthos(c, h) || Zooplankton(c, h) || c.nfsh > 0 || c.njel >= 1;
}
bool Pathogens(const ConfigValues& c, const HardwireValues&) { return c.npath >= 1; }

const std::array<GroupLoad, 23> kGroups{{
    {WQCONST_SIMFILE_GENERAL, &pnlayout::kGeneralGroup, "General", "General constants read OK",
     "Read_constants_simFile: error getting General  constants",
     "Read_constants_simFile: error whilst obtaining General  constants", Always},
    {WQCONST_SIMFILE_PHYTO, &pnlayout::kPhytoGroup, "Phytoplankton", "Phytoplankton constants read OK",
     "Read_constants_simFile: error getting  Phytoplankton constants",
     "Read_constants_simFile: error whilst obtaining  Phytoplankton constants", Nutrients},
    {WQCONST_SIMFILE_BAC, &pnlayout::kBacGroup, "Bacteria", "Bacteria constants read OK",
     "Read_constants_simFile: error getting  Bacteria constants",
     "Read_constants_simFile: error whilst obtaining  Bacteria constants", Bacteria},
    {WQCONST_SIMFILE_ZOOP, &pnlayout::kZoopGroup, "Zooplankton", "Zooplankton constants read OK",
     "Read_constants_simFile: error getting  Zooplankton constants",
     "Read_constants_simFile: error whilst obtaining Zooplankton  constants", Zooplankton},
    {WQCONST_SIMFILE_JF, &pnlayout::kJFGroup, "Jellyfish", "Jellyfish constants read OK",
     "Read_constants_simFile: error getting  Jelly Fish constants",
     "Read_constants_simFile: error whilst obtaining Jelly Fish  constants", Jellyfish},
    {WQCONST_SIMFILE_FISH, &pnlayout::kFishGroup, "Fish", "Fish constants read OK",
     "Read_constants_simFile: error getting Fish  constants",
     "Read_constants_simFile: error whilst obtaining Fish  constants", Fish},
    {WQCONST_SIMFILE_BENTHIC, &pnlayout::kBenthicGroup, "Benthic",
     "Benthic (seagrass, macroalgae and invertebrate)  constants read OK",
     "Read_constants_simFile: error getting Benthic  constants",
     "Read_constants_simFile: error whilst obtaining Benthic  constants", Benthos},
    {WQCONST_SIMFILE_FE, &pnlayout::kFeGroup, "Iron", "Iron constants read OK",
     "Read_constants_simFile: error getting Iron  constants",
     "Read_constants_simFile: error whilst obtaining Iron  constants", Geochemistry},
    {WQCONST_SIMFILE_AL, &pnlayout::kAlGroup, "Aluminium", "Aluminium constants read OK",
     "Read_constants_simFile: error getting Aluminium  constants",
     "Read_constants_simFile: error whilst obtaining Aluminium  constants", Never},
    {WQCONST_SIMFILE_ZN, &pnlayout::kZnGroup, "Zinc", "Zinc constants read OK",
     "Read_constants_simFile: error getting Zinc  constants",
     "Read_constants_simFile: error whilst obtaining Zinc  constants", Never},
    {WQCONST_SIMFILE_MN, &pnlayout::kMnGroup, "Manganese", "Manganese constants read OK",
     "Read_constants_simFile: error getting Manganese  constants",
     "Read_constants_simFile: error whilst obtaining Manganese  constants", Geochemistry},
    {WQCONST_SIMFILE_AS, &pnlayout::kAsGroup, "Arsenic", "Arsenic constants read OK",
     "Read_constants_simFile: error getting Arsenic  constants",
     "Read_constants_simFile: error whilst obtaining Arsenic  constants", Geochemistry},
    {WQCONST_SIMFILE_SU, &pnlayout::kSuGroup, "Sulfur", "Sulfur constants read OK",
     "Read_constants_simFile: error getting Sulfur  constants",
     "Read_constants_simFile: error whilst obtaining Sulfur  constants", Never},
    {WQCONST_SIMFILE_SS, &pnlayout::kSSGroup, "Suspended solids", "Suspended Solids constants read OK",
     "Read_constants_simFile: error getting  Suspended solids constants",
     "Read_constants_simFile: error whilst obtaining Suspended  solids constants", Particles},
    {WQCONST_SIMFILE_DO, &pnlayout::kDOGroup, "Dissolved oxygen", "Dissolved oxygen constants read OK",
     "Read_constants_simFile: error getting  Dissolved oxygen constants",
     "Read_constants_simFile: error whilst obtaining Dissolved  oxygen constants", Nutrients},
    {WQCONST_SIMFILE_CNP, &pnlayout::kCNPGroup, "CNP", "CNP constants read OK",
     "Read_constants_simFile: error getting CNP  constants",
     "Read_constants_simFile: error whilst obtaining CNP  constants", Nutrients},
    {WQCONST_SIMFILE_SEDIMENT, &pnlayout::kSedimentGroup, "Sediment", "Sediment constants read OK",
     "Read_constants_simFile: error getting Sediment  constants",
     "Read_constants_simFile: error whilst obtaining Sediment  constants", Nutrients},
    {WQCONST_SIMFILE_DIAGENESIS, &pnlayout::kDiagenesisGroup, "Diagenesis", "",
     "Read_constants_simFile: error getting Diagenesis  constants",
     "Read_constants_simFile: error whilst obtaining Diagenesis  constants", Diagenesis},
    {WQCONST_SIMFILE_ASS, &pnlayout::kASSGroup, "ASS", "ASS constants read OK",
     "Read_constants_simFile: error getting ASS  constants",
     "Read_constants_simFile: error whilst obtaining ASS  constants", AcidSulfateSoils},
    {WQCONST_SIMFILE_ORGCHM, &pnlayout::kOrgCompGroup, "OrgChm", "OrgChm constants read OK",
     "Read_constants_simFile: error getting OrgChm  constants",
     "Read_constants_simFile: error whilst obtaining OrgChm  constants", OrganicChemistry},
    {WQCONST_SIMFILE_COLOUR, &pnlayout::kColourGroup, "Colour", "Colour constants read OK",
     "Read_constants_simFile: error getting Colour  constants",
     "Read_constants_simFile: error whilst obtaining Colour  constants", Tracer},
    {WQCONST_SIMFILE_BIOCONST, &pnlayout::kBioConGroup, "Biological", "Biological constants read OK",
     "Read_constants_simFile: error getting  Biological constants",
     "Read_constants_simFile: error whilst obtaining  Biological constants", Organisms},
    {WQCONST_SIMFILE_PATH, &pnlayout::kPathGroup, "Pathogen", "Pathogen constants read OK",
     "Read_constants_simFile: error getting  Path constants",
     "Read_constants_simFile: error whilst obtaining  Path constants", Pathogens, "   ", "    "},
}};

// The first slot of a real constant of the group that is not a finite
// number: a simulation file written before the text readers refused such
// values may hold one, and it would reach the state.
struct NonFinite {
  const pnlayout::ConstVariable* variable = nullptr;
  std::size_t slot = 0;
  float value = 0.0F;
};

NonFinite FirstNonFinite(const pnlayout::ConstGroup& group, pnlayout::Constants& constants) {
  for (const pnlayout::ConstVariable& v : group.variables) {
    const auto* slots = std::get_if<pnlayout::FloatSlots>(&v.field);
    if (slots == nullptr) continue;
    const std::span<float> values = (*slots)(constants);
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (!std::isfinite(values[k])) return {&v, k, values[k]};
    }
  }
  return {};
}

[[noreturn]] void GroupFailure(const GroupLoad& load, bool debug) {
  auto& out = zlt::Out();
  if (debug) out << load.debugIndent << load.debugFailure << '\n';
  out << load.failureIndent << load.failure << '\n';
  zlt::Stop();
}

}  // namespace

void Read_constants_simFile(const InputLayer& input, const ConfigValues& config, const HardwireValues& hardwire,
                            pnlayout::Constants& constants, peluna_params::Parameters& params) {
  LoadConstantGroups(kGroups, {input.io, config, constants, params}, hardwire);
}

void LoadConstantGroups(std::span<const GroupLoad> groups, const ConstantsTarget& target,
                        const HardwireValues& hardwire) {
  auto& out = zlt::Out();
  const bool debug = target.config.debug;
  if (debug) out << "     Start reading constants from the simFile\n";
  for (const GroupLoad& load : groups) {
    const bool loaded = load.routine(target);
    const bool used = load.used(target.config, hardwire);
    if (!loaded && !used) {
      out << "  Read_constants_simFile: " << load.name
          << " constants are not used by this configuration; the run goes on without them\n";
      continue;
    }
    if (!loaded) GroupFailure(load, debug);
    if (used) {
      if (const pnlayout::ConstVariable* v = pnsimio::FirstVariableAtFill(*load.group, target.constants)) {
        out << "  Read_constants_simFile: " << v->name << " holds the netCDF fill value: the " << load.name
            << " constants were never given\n";
        GroupFailure(load, debug);
      }
      if (const NonFinite bad = FirstNonFinite(*load.group, target.constants); bad.variable != nullptr) {
        out << "  Read_constants_simFile: " << bad.variable->name << '('
            << ffmt::I0(static_cast<long long>(bad.slot) + 1) << ") = " << ftext::TrimLeft(ffmt::ES(bad.value, 14, 6))
            << " is not a finite number: the " << load.name << " constants cannot be used\n";
        GroupFailure(load, debug);
      }
    }
    if (debug && !load.progress.empty()) out << "       " << load.progress << '\n';
  }
  if (debug) out << "      Constants read OK\n";
}

// ---- the group routines ----------------------------------------------------------

bool WQCONST_SIMFILE_GENERAL(const ConstantsTarget& t) {
  return Fetch(t, pnlayout::kGeneralGroup) && copy::General(t);
}
bool WQCONST_SIMFILE_PHYTO(const ConstantsTarget& t) { return Fetch(t, pnlayout::kPhytoGroup) && copy::Phyto(t); }
bool WQCONST_SIMFILE_BAC(const ConstantsTarget& t) { return Fetch(t, pnlayout::kBacGroup) && copy::Bac(t); }
bool WQCONST_SIMFILE_ZOOP(const ConstantsTarget& t) { return Fetch(t, pnlayout::kZoopGroup) && copy::Zoop(t); }
bool WQCONST_SIMFILE_JF(const ConstantsTarget& t) { return Fetch(t, pnlayout::kJFGroup) && copy::JF(t); }
bool WQCONST_SIMFILE_FISH(const ConstantsTarget& t) { return Fetch(t, pnlayout::kFishGroup) && copy::Fish(t); }
bool WQCONST_SIMFILE_BENTHIC(const ConstantsTarget& t) {
  return Fetch(t, pnlayout::kBenthicGroup) && copy::Benthic(t);
}
bool WQCONST_SIMFILE_FE(const ConstantsTarget& t) { return Fetch(t, pnlayout::kFeGroup); }
bool WQCONST_SIMFILE_AL(const ConstantsTarget& t) { return Fetch(t, pnlayout::kAlGroup); }
bool WQCONST_SIMFILE_ZN(const ConstantsTarget& t) { return Fetch(t, pnlayout::kZnGroup); }
bool WQCONST_SIMFILE_MN(const ConstantsTarget& t) { return Fetch(t, pnlayout::kMnGroup); }
bool WQCONST_SIMFILE_AS(const ConstantsTarget& t) { return Fetch(t, pnlayout::kAsGroup); }
bool WQCONST_SIMFILE_SU(const ConstantsTarget& t) { return Fetch(t, pnlayout::kSuGroup); }
bool WQCONST_SIMFILE_SS(const ConstantsTarget& t) { return Fetch(t, pnlayout::kSSGroup) && copy::SS(t); }
bool WQCONST_SIMFILE_DO(const ConstantsTarget& t) { return Fetch(t, pnlayout::kDOGroup) && copy::DO(t); }
bool WQCONST_SIMFILE_CNP(const ConstantsTarget& t) { return Fetch(t, pnlayout::kCNPGroup) && copy::CNP(t); }
bool WQCONST_SIMFILE_SEDIMENT(const ConstantsTarget& t) {
  return Fetch(t, pnlayout::kSedimentGroup) && copy::Sediment(t);
}
bool WQCONST_SIMFILE_DIAGENESIS(const ConstantsTarget& t) { return Fetch(t, pnlayout::kDiagenesisGroup); }
bool WQCONST_SIMFILE_ASS(const ConstantsTarget& t) { return Fetch(t, pnlayout::kASSGroup); }
bool WQCONST_SIMFILE_ORGCHM(const ConstantsTarget& t) {
  return Fetch(t, pnlayout::kOrgCompGroup) && copy::OrgComp(t);
}
bool WQCONST_SIMFILE_COLOUR(const ConstantsTarget& t) { return Fetch(t, pnlayout::kColourGroup); }
bool WQCONST_SIMFILE_BIOCONST(const ConstantsTarget& t) {
  return Fetch(t, pnlayout::kBioConGroup) && copy::BioCon(t);
}
bool WQCONST_SIMFILE_PATH(const ConstantsTarget& t) { return Fetch(t, pnlayout::kPathGroup) && copy::Path(t); }

}  // namespace peluna_input
