/*
 * Holds three constant tables that tie the names stored in a simulation file to member pointers of
 * the configuration and hard-wired records, and hands them out as spans or single rows. No values
 * lie here: a caller applies a row's pointer to its own record to read or fill the field. The
 * group lists are found by enum position, while the attribute holding a list's count is found by
 * comparing member pointers, so the two tables are linked through the record fields and not
 * through names.
 */
#include "wq/simfile/pnconfiglayout.hpp"

#include <array>

namespace pnlayout {

namespace {

using CV = ConfigValues;
using HW = HardwireValues;
using L = ConfigList;

// Row order must follow the ConfigList enumerators, as ConfigListOf indexes by enum value: L::Fish
// is 3 and must be the fourth row. A new list needs its enumerator, its row and the array size
// changed together.
constexpr std::array<ConfigListDef, 11> kConfigLists{{
    {L::Phyto, "pelunaConfigPhyto", &CV::nphy, &CV::aphy, "aphy"},
    {L::Zoop, "pelunaConfigZoop", &CV::nzoo, &CV::azoo, "azoo"},
    {L::JF, "pelunaConfigJF", &CV::njel, &CV::ajel, "ajel"},
    {L::Fish, "pelunaConfigFish", &CV::nfsh, &CV::afsh, "afsh"},
    {L::Seagrass, "pelunaConfigSeagrass", &CV::nsea, &CV::asea, "asea"},
    {L::Macroalgae, "pelunaConfigMacroalgae", &CV::nmac, &CV::amac, "amac"},
    {L::Clams, "pelunaConfigClams", &CV::nclm, &CV::aclm, "aclm"},
    {L::Invert, "pelunaConfigInvert", &CV::ninv, &CV::ainv, "ainv"},
    {L::ChmComp, "pelunaConfigChmComp", &CV::ngch, &CV::agch, "agch"},
    {L::PPComp, "pelunaConfigPPComp", &CV::npps, &CV::apps, "apps"},
    {L::Paths, "pelunaConfigPaths", &CV::npath, &CV::apth, "apth"},
}};

// Checked at compile time, so a swapped row stops the build instead of handing out another list's
// fields. A size larger than the number of rows is caught too: the surplus row would be
// zero-filled, and its list value 0 differs from its index.
constexpr bool ListsInEnumOrder() {
  for (std::size_t k = 0; k < kConfigLists.size(); ++k) {
    if (static_cast<std::size_t>(kConfigLists[k].list) != k) return false;
  }
  return true;
}
static_assert(ListsInEnumOrder());

constexpr std::optional<ConfigList> kGlobal = std::nullopt;

// The second entry says where the attribute sits, not whether a list exists: npath, ngch and npps
// count lists but are global. The size is not checked against the rows: too small fails to
// compile, too large leaves trailing rows with empty names.
const std::array<ConfigAttributeDef, 46> kConfigAttributes{{
    {"peluna_tmode", kGlobal, &CV::tmode},
    {"peluna_obf", kGlobal, &CV::obf},
    {"peluna_sednf", kGlobal, &CV::sednf},
    {"peluna_colf", kGlobal, &CV::colf},
    {"peluna_metf", kGlobal, &CV::metf},
    {"peluna_nsol", kGlobal, &CV::nsol},
    {"peluna_reff", kGlobal, &CV::reff},
    {"peluna_dicf", kGlobal, &CV::dicf},
    {"peluna_itsf", kGlobal, &CV::itsf},
    {"peluna_CorChla", kGlobal, &CV::CorChla},
    {"peluna_bacf", kGlobal, &CV::bacf},
    {"peluna_pmode", kGlobal, &CV::pmode},
    {"peluna_debug", kGlobal, &CV::debug},
    {"peluna_init_name", kGlobal, &CV::init_name},
    {"peluna_const_name", kGlobal, &CV::const_name},
    {"peluna_gchm_name", kGlobal, &CV::gchm_name},
    {"peluna_sedf_name", kGlobal, &CV::sedf_name},
    {"peluna_bnd_name", kGlobal, &CV::bnd_name},
    {"peluna_for_name", kGlobal, &CV::for_name},
    {"peluna_DTprt", kGlobal, &CV::DTprt},
    {"peluna_DTtim", kGlobal, &CV::DTtim},
    {"peluna_DTben", kGlobal, &CV::DTben},
    {"peluna_DTgch", kGlobal, &CV::DTgch},
    {"peluna_nphy", L::Phyto, &CV::nphy},
    {"peluna_nzoo", L::Zoop, &CV::nzoo},
    {"peluna_njel", L::JF, &CV::njel},
    {"peluna_nfsh", L::Fish, &CV::nfsh},
    {"peluna_negg", L::Fish, &CV::negg},
    {"peluna_nsea", L::Seagrass, &CV::nsea},
    {"peluna_nmac", L::Macroalgae, &CV::nmac},
    {"peluna_nclm", L::Clams, &CV::nclm},
    {"peluna_ninv", L::Invert, &CV::ninv},
    {"peluna_npath", kGlobal, &CV::npath},
    {"peluna_ngch", kGlobal, &CV::ngch},
    {"peluna_npps", kGlobal, &CV::npps},
    {"peluna_is", kGlobal, &CV::is},
    {"peluna_js", kGlobal, &CV::js},
    {"peluna_ks", kGlobal, &CV::ks},
    {"peluna_gs", kGlobal, &CV::gs},
    {"peluna_zs", kGlobal, &CV::zs},
    {"peluna_jes", kGlobal, &CV::jes},
    {"peluna_fs", kGlobal, &CV::fs},
    {"peluna_ss", kGlobal, &CV::ss},
    {"peluna_ms", kGlobal, &CV::ms},
    {"peluna_ivs", kGlobal, &CV::ivs},
    {kNsdivAttribute, kGlobal, &CV::nsdiv},
}};

// A count stands directly before the list that uses it, so a pass in table order meets nern before
// nera. The type of the record field selects the variant alternative, so changing a field's type
// changes how its row is handled without an edit here.
const std::array<HardwireAttributeDef, 34> kHardwireAttributes{{
    {"ning", &HW::ning},
    {"pgin", HardwireList{&HW::ning, &HW::pgin}},
    {"nipg", &HW::nipg},
    {"pgip", HardwireList{&HW::nipg, &HW::pgip}},
    {"nicg", &HW::nicg},
    {"pgic", HardwireList{&HW::nicg, &HW::pgic}},
    {"nixg", &HW::nixg},
    {"pgix", HardwireList{&HW::nixg, &HW::pgix}},
    {"nnfx", &HW::nnfx},
    {"pgnf", HardwireList{&HW::nnfx, &HW::pgnf}},
    {"nern", &HW::nern},
    {"nera", HardwireList{&HW::nern, &HW::nera}},
    {"minbioP", &HW::minbioP},
    {"minbioZ", &HW::minbioZ},
    {"minbioO", &HW::minbioO},
    {"intef", &HW::intef},
    {"wmode", &HW::wmode},
    {"exrf", &HW::exrf},
    {"osedm", &HW::osedm},
    {"omode", &HW::omode},
    {"resuf", &HW::resuf},
    {"inflag", &HW::inflag},
    {"mtranf", &HW::mtranf},
    {"settf", &HW::settf},
    {"stoke_sed", &HW::stoke_sed},
    {"motil_sed", &HW::motil_sed},
    {"for3df", &HW::for3df},
    {"phynf", &HW::phynf},
    {"start_lo", &HW::start_lo},
    {"start_up", &HW::start_up},
    {"search_dir_s", &HW::search_dir_s},
    {"end_lo", &HW::end_lo},
    {"end_up", &HW::end_up},
    {"search_dir_e", &HW::search_dir_e},
}};

}  // namespace

std::span<const ConfigListDef> ConfigLists() { return kConfigLists; }

// The index is not range-checked, so list must be one of the declared enumerators.
const ConfigListDef& ConfigListOf(ConfigList list) { return kConfigLists[static_cast<std::size_t>(list)]; }

std::span<const ConfigAttributeDef> ConfigAttributes() { return kConfigAttributes; }

const ConfigAttributeDef& CountAttributeOf(const ConfigListDef& list) {
  for (const ConfigAttributeDef& att : kConfigAttributes) {
    // Yields null for float, bool and text fields, which leaves only the int attributes to
    // compare.
    const auto* count = std::get_if<int ConfigValues::*>(&att.field);
    // Matching by field rather than by the list the attribute sits on tells nfsh from negg, which
    // both sit on the Fish list, and also finds the counts stored globally, such as ngch.
    if (count != nullptr && *count == list.count) return att;
  }
  // Every list's count is a configuration attribute (checked by the tests).
  return kConfigAttributes.front();
}

std::span<const HardwireAttributeDef> HardwireAttributes() { return kHardwireAttributes; }

}  // namespace pnlayout
