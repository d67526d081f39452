// Descriptive names of the groups and the keywords of the phytoplankton
// groups: fixed tables, indexed by group number.
#include <array>
#include <string>
#include <string_view>

#include "wq/core/peluna_model.hpp"
#include "wq/coupling/peluna_initial.hpp"

namespace peluna_initial {

namespace {

// Holds the fixed texts of the groups and looks them up by number. Each public lookup passes its
// table to ByNumber, which counts from 1 and answers an empty text for a number outside the table,
// so callers can test for emptiness instead of knowing the table lengths. SET_GNAME runs the same
// lookups over the model's groups and copies the results into them. The order within a table is
// the group numbering, so entries must not be rearranged.
template <std::size_t N>
std::string_view ByNumber(const std::array<std::string_view, N>& table, int number) {
  return number >= 1 && number <= static_cast<int>(N) ? table[static_cast<std::size_t>(number - 1)]
                                                      : std::string_view();
}

// Runs in the same order as kPhytoKeywords and kPhytoAbbreviations below; a group moved in one
// table has to move in all three.
constexpr std::array<std::string_view, 7> kAlgae = {
    "Algae 1: eg. dinoflagellates", "Algae 2: eg. f'water cyanobacteria", "Algae 3: eg. nodularia",
    "Algae 4: eg. chlorophytes",    "Algae 5: eg. cryptophytes",          "Algae 6: eg. marine diatoms",
    "Algae 7: eg. f'water diatoms"};
constexpr std::array<std::string_view, 5> kZoo = {
    "Zooplankton 1: eg. microbial grazers", "Zooplankton 2: eg. young copepods and rotifers",
    "Zooplankton 3: eg. copepods : Gladioferens", "Zooplankton 4: eg. copepods : Sulcanus",
    "Zooplankton 5: eg. copepods : Acartiura"};
constexpr std::array<std::string_view, 1> kJelly = {"Jellyfish 1"};
constexpr std::array<std::string_view, 3> kFish = {"Fish size/age group 1", "Fish size/age group 2",
                                                   "Fish size/age group 3"};
// Four kinds share this table, so a slot is a group number plus an offset: invertebrate 2 is slot
// 7, the polychetes. Inserting an entry would shift the slots of all kinds after it.
constexpr std::array<std::string_view, 12> kBenthic = {"Macroalgae 1: (gracillaria)",
                                                       "Macroalgae 2: (cystosira)",
                                                       "Macroalgae 3: (chaetomorpha)",
                                                       "Macroalgae 4: (ulva)",
                                                       "Macrophyte/Seagrass 1: eg. (Halophila ovalis)",
                                                       "Invertebrates (bivalves)",
                                                       "Invertebrates (polychetes)",
                                                       "Invertebrates (grazers)",
                                                       "Clam/Mussel group 1",
                                                       "Clam/Mussel group 2",
                                                       "Clam/Mussel group 3",
                                                       "sediments organic memory"};
constexpr std::array<std::string_view, 6> kSsol = {"Suspended solids 1: eg. colloidal",
                                                   "Suspended solids 2: eg. non-colloidal",
                                                   "Suspended solids 3",
                                                   "Suspended solids 4",
                                                   "Suspended solids 5",
                                                   "Suspended solids 6"};
constexpr std::array<std::string_view, 2> kPoc = {"LABILE POC", "REFRACTORY POC"};
constexpr std::array<std::string_view, 2> kDoc = {"LABILE DOC", "REFRACTORY DOC"};

constexpr std::array<std::string_view, 7> kPhytoKeywords = {"DINOF", "CYANO", "NODUL", "CHLOR",
                                                            "CRYPT", "MDIAT", "FDIAT"};
// Joined to a store prefix to form a column keyword, as in "IN_" and "DIN" for "IN_DIN". Three
// letters keep the result well inside the 10-character keyword.
constexpr std::array<std::string_view, 7> kPhytoAbbreviations = {"DIN", "CYA", "NOD", "CHL", "CRY", "MDI", "FDI"};

}  // namespace

// The returned view refers to a string literal, so it stays valid for the whole run and needs no
// copy.
std::string_view AlgaeName(int code) { return ByNumber(kAlgae, code); }
std::string_view ZooName(int code) { return ByNumber(kZoo, code); }
std::string_view JellyName(int code) { return ByNumber(kJelly, code); }
std::string_view FishName(int code) { return ByNumber(kFish, code); }
std::string_view BenthicName(int slot) { return ByNumber(kBenthic, slot); }
std::string_view SsolName(int position) { return ByNumber(kSsol, position); }
std::string_view PocName(int pool) { return ByNumber(kPoc, pool); }
std::string_view DocName(int pool) { return ByNumber(kDoc, pool); }

// Overwrites the names on each call and reads nothing else from the model, so it does not depend
// on which groups are configured.
void SET_GNAME(peluna::Model& m) {
  auto fill = [](auto& names, auto name) {
    // The container sets the number of names: places beyond the end of the table receive an empty
    // text, and table entries beyond the container are not used.
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::string(name(static_cast<int>(i) + 1));
  };
  fill(m.phyto.groupNames, AlgaeName);
  fill(m.zoo.groupNames, ZooName);
  fill(m.fish.groupNames, FishName);
  fill(m.benthic.groupNames, BenthicName);
  // The model keeps a single jellyfish name rather than a list, so group 1 is asked for directly.
  m.fish.jelly.name = std::string(JellyName(1));
}

// Returns the bare word without padding. An empty answer, as for 0 or 8, is what makes the naming
// of the columns pass over a group.
std::string_view PhytoKeyword(int code) { return ByNumber(kPhytoKeywords, code); }
std::string_view PhytoAbbreviation(int code) { return ByNumber(kPhytoAbbreviations, code); }

}  // namespace peluna_initial
