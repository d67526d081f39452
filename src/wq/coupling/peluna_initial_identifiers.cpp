// Keywords, kinds and molar masses of the state columns, and the table of
// every water-quality keyword.
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/coupling/peluna_initial.hpp"

namespace peluna_initial {

namespace {

// Gives the state columns their keywords, kinds and molar masses, and hands out the list of
// water-quality words. SET3DIDENTIFIERS fills the table with "NULL" entries, passes one Namer
// through the phytoplankton, consumer, organic-matter and chemistry blocks, and copies the
// finished keywords into names3D last. A later naming replaces an earlier one whole, so the order
// of the blocks decides the result where two of them name the same column. SET2DIDENTIFIERS works
// alike for the benthic columns, whose numbers follow the three-dimensional ones. The column
// numbers in model.cols must be assigned beforehand, as they are only read here.
constexpr std::string_view kUnnamed = "NULL";

// Molar masses, g/mol.
constexpr float kCarbon = 12.0f;
constexpr float kNitrogen = 14.0f;
// Phosphorus in cell stores, organic pools and PIP converts with 30.97, PO4 with 31.0. Merging the
// two constants would shift converted masses by about 0.1 %.
constexpr float kOrganicP = 30.97f;
constexpr float kPhosphate = 31.0f;
constexpr float kOxygen = 32.0f;
constexpr float kNoConversion = 1.0f;

// Words of the parameter table before the water-quality ones.
constexpr std::size_t kNumHydroWords = 8;

// Joins the parts without padding, which is left to the Namer: "PATH", 2 and "_VI" give
// "PATH2_VI".
std::string Numbered(std::string_view prefix, int number, std::string_view suffix = {}) {
  return std::string(prefix) + std::to_string(number) + std::string(suffix);
}

// Writes entries of iden3D by column number. It keeps a reference to the vector and checks against
// its current size at each call, so the table must be sized before the first naming and must
// outlive the Namer.
class Namer {
 public:
  explicit Namer(peluna::Identifiers& ident) : iden_(ident.iden3D) {}

  // Names column `column`; a column number of 0 (not simulated) is passed over.
  void operator()(int column, std::string_view keyword, int kind, float molWeight) {
    // Numbers beyond the table are dropped as silently as 0, so a wrong column number shows only
    // as a column left "NULL".
    if (column <= 0 || column > static_cast<int>(iden_.size())) return;
    // Columns count from 1 and entries from 0, so column 7 is entry 6. All three fields are
    // replaced, including a molar mass set earlier.
    iden_[static_cast<std::size_t>(column - 1)] = {ftext::Pad(keyword, peluna::kIdentWidth), kind, molWeight};
  }
  // Changes the molar mass alone and keeps keyword and kind, so it has to follow the naming of the
  // column, which would overwrite it.
  void SetMolWeight(int column, float molWeight) {
    if (column > 0 && column <= static_cast<int>(iden_.size())) iden_[static_cast<std::size_t>(column - 1)].MolWeight = molWeight;
  }

 private:
  std::vector<peluna::StateIdentifier>& iden_;
};

// A chemistry name must be a word of the parameter table, compared as a
// 10-character keyword.
void Validate(std::string_view list, const std::string& name) {
  // A name longer than ten characters once its trailing blanks are gone cannot be a keyword, so it
  // goes straight to the error without a search of the table.
  if (ftext::TrimRight(name).size() <= peluna::kIdentWidth) {
    for (auto word : simulateableclass::ParameterTable()) {
      if (ftext::EqualPadded(word, name)) return;
    }
  }
  zlt::Out() << " Geochem Name is not recognized as a valid keyword (" << list << "): " << ftext::TrimRight(name)
             << '\n';
  zlt::Stop();
}

// Looks a component up by its name without trailing blanks; the first match wins. The double is
// narrowed to float, the type the identifier table holds.
float ComponentMolWeight(std::span<const ComponentMass> components, std::string_view keyword) {
  for (const auto& c : components) {
    const auto name = ftext::TrimRight(c.name);
    // These entries are passed over even when the keyword asks for them, so a column named "pH"
    // gets molar mass 0 from here.
    if (name == "pH" || name == "pe" || name == "CHGBAL") continue;
    if (name == ftext::TrimRight(keyword)) return static_cast<float>(c.molWeight);
  }
  // An unlisted component does not stop the run: its column keeps the name and gets molar mass 0.
  return 0.0f;
}

// Names the biomass columns first, then the internal stores of the same groups. The keyword comes
// from the group number in config.aphy, not from the position, so aphy must hold an entry for each
// column of colPhyto.
void NamePhytoplankton(Namer& name, const peluna::Model& m) {
  const auto& cols = m.cols;
  const auto& p = m.phyto;
  struct Store {
    const peluna::StoreIndex& index;
    const std::vector<int>& columns;
    std::string_view prefix;
    int kind;
    float molWeight;
  };
  // Store kinds in naming order; IC_, CN_ and CX_ share the internal-carbon ordinal.
  const Store stores[] = {{p.IN, cols.colIN, "IN_", peluna::kParticulate, kNitrogen},
                          {p.IP, cols.colIP, "IP_", peluna::kParticulate, kOrganicP},
                          {p.TX, cols.colTX, "TX_", peluna::kDissolved, kNoConversion},
                          {p.IC, cols.colIC, "IC_", peluna::kParticulate, kCarbon},
                          {p.IC, cols.colCN, "CN_", peluna::kParticulate, kCarbon},
                          {p.IC, cols.colCX, "CX_", peluna::kParticulate, kCarbon},
                          {p.DN, cols.colDN, "DN_", peluna::kParticulate, kNoConversion}};
  for (std::size_t i = 0; i < cols.colPhyto.size(); ++i) {
    const int code = m.config.aphy[i];
    // An empty keyword marks a group number outside 1 to 7; its columns stay "NULL".
    if (PhytoKeyword(code).empty()) continue;
    name(cols.colPhyto[i], PhytoKeyword(code), peluna::kParticulate, kCarbon);
  }
  for (std::size_t i = 0; i < cols.colPhyto.size(); ++i) {
    const int code = m.config.aphy[i];
    if (PhytoKeyword(code).empty()) continue;
    for (const auto& s : stores) {
      // The index turns a group number into the 1-based place of the group within that store's
      // columns. For group 4 with place 2, the second column of colIN becomes "IN_CHL".
      const int k = s.index.of(code);
      // Also needed because three stores share one index: a place valid for colIC may lie beyond
      // colCN or colCX when those are shorter or empty.
      if (k >= 1 && k <= static_cast<int>(s.columns.size())) {
        name(s.columns[static_cast<std::size_t>(k - 1)], std::string(s.prefix) + std::string(PhytoAbbreviation(code)),
             s.kind, s.molWeight);
      }
    }
  }
}

// Names the animal groups, then solids, pathogens, sloughed material and the extinction, most
// behind their simulation switch. Configured groups carry their group number, while eggs and
// suspended solids carry their position.
void NameConsumers(Namer& name, const peluna::Model& m) {
  const auto& cols = m.cols;
  const auto& c = m.config;
  for (std::size_t i = 0; i < cols.colZoop.size() && i < c.azoo.size(); ++i) {
    // With azoo = {4, 2} the first zooplankton column becomes "ZOOP4" and the second "ZOOP2". A
    // number outside 1 to 5 leaves its column "NULL".
    if (c.azoo[i] >= 1 && c.azoo[i] <= 5) name(cols.colZoop[i], Numbered("ZOOP", c.azoo[i]), peluna::kParticulate, kCarbon);
  }
  for (std::size_t i = 0; i < cols.colFish.size() && i < c.afsh.size(); ++i) {
    if (c.afsh[i] < 1 || c.afsh[i] > 3) continue;
    name(cols.colFish[i], Numbered("FISH", c.afsh[i]), peluna::kParticulate, kCarbon);
    // colNFish is read at the same position without a check of its own, so it must be as long as
    // colFish.
    name(cols.colNFish[i], Numbered("NFSH", c.afsh[i]), peluna::kParticulate, kNoConversion);
  }
  if (m.sw.simJellyfish) {
    for (std::size_t i = 0; i < cols.colJelly.size() && i < c.ajel.size(); ++i) {
      if (c.ajel[i] == 1) name(cols.colJelly[i], "JELY1", peluna::kParticulate, kCarbon);
    }
  }
  if (m.sw.simEggs) {
    // Only colEgg bounds the loop; colYolk and colLarvae must have at least as many entries.
    for (std::size_t i = 0; i < cols.colEgg.size(); ++i) {
      const int position = static_cast<int>(i) + 1;
      name(cols.colEgg[i], Numbered("EGG", position), peluna::kParticulate, kNoConversion);
      name(cols.colYolk[i], Numbered("YOLK", position), peluna::kParticulate, kNoConversion);
      name(cols.colLarvae[i], Numbered("LARVAE", position), peluna::kParticulate, kNoConversion);
    }
  }
  if (m.sw.simSSOL) {
    for (std::size_t i = 0; i < cols.colSSOL.size(); ++i) {
      name(cols.colSSOL[i], Numbered("SSOL", static_cast<int>(i) + 1), peluna::kParticulate, kNoConversion);
    }
  }
  if (m.sw.simPathogens) {
    // Each row of colPath is one configured pathogen with a viable and an inactivated column;
    // group 2 gives "PATH2_VI" and "PATH2_DD".
    for (int i = 0; i < cols.colPath.rows && i < static_cast<int>(c.apth.size()); ++i) {
      const int code = c.apth[static_cast<std::size_t>(i)];
      if (code < 1 || code > 3) continue;
      name(cols.colPath.at(i, peluna::kPathViable), Numbered("PATH", code, "_VI"), peluna::kParticulate, kNoConversion);
      name(cols.colPath.at(i, peluna::kPathInactivated), Numbered("PATH", code, "_DD"), peluna::kParticulate,
           kNoConversion);
    }
  }
  if (m.sw.simSloughed) {
    name(cols.colSLOUGH, "SLOUGH", peluna::kParticulate, kCarbon);
    name(cols.colINSLH, "IN_SLH", peluna::kParticulate, kNitrogen);
    name(cols.colIPSLH, "IP_SLH", peluna::kParticulate, kOrganicP);
  }
  if (m.sw.simLight) name(cols.colEXTC, "EXTC", peluna::kDissolved, 0.0f);
}

void NameOrganicMatter(Namer& name, const peluna::Model& m) {
  const auto& cols = m.cols;
  struct Pool {
    const std::vector<int>& columns;
    std::string_view stem;
    int kind;
    float molWeight;
  };
  const Pool pools[] = {{cols.colDOC, "DOC", peluna::kDissolved, kCarbon},
                        {cols.colPOC, "POC", peluna::kParticulate, kCarbon},
                        {cols.colDOP, "DOP", peluna::kDissolved, kOrganicP},
                        {cols.colPOP, "POP", peluna::kParticulate, kOrganicP},
                        {cols.colDON, "DON", peluna::kDissolved, kNitrogen},
                        {cols.colPON, "PON", peluna::kParticulate, kNitrogen}};
  // Names one entry of all six pools, the suffix telling labile from refractory: "DOC" with "L"
  // gives "DOCL". A pool whose column list has no such entry is passed over.
  auto namePools = [&](std::size_t entry, std::string_view suffix) {
    for (const auto& p : pools) {
      if (entry < p.columns.size()) name(p.columns[entry], std::string(p.stem) + std::string(suffix), p.kind, p.molWeight);
    }
  };
  if (m.sw.simNutrients) namePools(peluna::kLabile, "L");
  if (m.sw.simRefractory) namePools(peluna::kRefractory, "R");
  // PIP and PIN need suspended solids and nutrients together; with either switch off the two
  // columns are not named here.
  if (m.sw.simSSOL && m.sw.simNutrients) {
    name(cols.colPIP, "PIP", peluna::kParticulate, kOrganicP);
    name(cols.colPIN, "PIN", peluna::kParticulate, kNitrogen);
  }
  if (m.config.colf) name(cols.colCOL, "COL", peluna::kDissolved, kNoConversion);
}

// Names the columns of the chemistry lists. Each list entry belongs to the column at the same
// position, so the column lists must be at least as long as the name lists. The first unknown name
// ends the run before its column is named.
void NameChemistry(Namer& name, const peluna::Model& m, const peluna::ChemistryLists& chem,
                   std::span<const ComponentMass> components) {
  const auto& cols = m.cols;
  for (std::size_t i = 0; i < chem.DICHM.size(); ++i) {
    const auto& keyword = chem.DICHM[i];
    Validate("DICHM", keyword);
    // MnIV is the one component of this list treated as particulate. Trailing blanks are removed
    // first, since a padded keyword would not equal the bare text.
    const int kind = ftext::TrimRight(keyword) == "MnIV" ? peluna::kParticulate : peluna::kDissolved;
    name(cols.colDICHM[i], keyword, kind, ComponentMolWeight(components, keyword));
  }
  // Has to follow the loop above: these fixed masses replace whatever the component list gave for
  // the four columns, even a 0 for a component it lacks.
  if (m.sw.simNutrients) {
    name.SetMolWeight(cols.colDO, kOxygen);
    name.SetMolWeight(cols.colNO3, kNitrogen);
    name.SetMolWeight(cols.colNH4, kNitrogen);
    name.SetMolWeight(cols.colPO4, kPhosphate);
  }
  auto nameList = [&](std::string_view list, const std::vector<std::string>& names, const std::vector<int>& columns,
                      int kind) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      Validate(list, names[i]);
      name(columns[i], names[i], kind, kNoConversion);
    }
  };
  nameList("PICHM", chem.PICHM, cols.colPICHM, peluna::kParticulate);
  nameList("DOCHM", chem.DOCHM, cols.colDOCHM, peluna::kDissolved);
  nameList("POCHM", chem.POCHM, cols.colPOCHM, peluna::kParticulate);
  const auto& iachm = cols.colIACHM;
  for (int c = 0; c < iachm.rows; ++c) {
    for (int g = 0; g < iachm.cols; ++g) {
      // IntPhy is stored component by component with one entry per group: with 3 groups, component
      // 1 and group 2, both from 0, read entry 1 * 3 + 2 = 5.
      const auto& keyword = chem.IntPhy[static_cast<std::size_t>(c) * iachm.cols + g];
      Validate("IACHM", keyword);
      name(iachm.at(c, g), keyword, peluna::kParticulate, kNoConversion);
    }
  }
}

}  // namespace

void SET3DIDENTIFIERS(peluna::Model& model, const peluna::ChemistryLists& chem,
                      std::span<const ComponentMass> components) {
  // A negative count would turn into a huge size in the conversion below; it is taken as no
  // columns instead.
  const int na3d = std::max(model.cols.na3d, 0);
  auto& ident = model.ident;
  // Resets the table on each call, so names from an earlier configuration cannot survive in
  // columns that are no longer named.
  ident.iden3D.assign(static_cast<std::size_t>(na3d),
                      peluna::StateIdentifier{ftext::Pad(kUnnamed, peluna::kIdentWidth), peluna::kDissolved, 0.0f});
  Namer name(ident);
  NamePhytoplankton(name, model);
  NameConsumers(name, model);
  NameOrganicMatter(name, model);
  NameChemistry(name, model, chem, components);
  // Comes after the chemistry, so if PH or DIC shares a column with an entry of the DICHM list,
  // the keyword, kind and mass given here stand.
  if (model.config.dicf) {
    name(model.cols.colPH, "PH", peluna::kDissolved, 0.0f);
    name(model.cols.colDIC, "DIC", peluna::kDissolved, kCarbon);
  }
  if (model.sw.simBacteria) name(model.cols.colBAC, "BAC", peluna::kParticulate, kCarbon);

  // With 40 columns and 10 spare ones this makes 50 entries; the copy below overwrites the first
  // 40 and leaves the others "NULL".
  ident.names3D.assign(static_cast<std::size_t>(na3d + model.cols.nspare), ftext::Pad(kUnnamed, peluna::kIdentWidth));
  // Must stay last, because names3D holds copies and would miss any naming done after it.
  for (std::size_t i = 0; i < ident.iden3D.size(); ++i) ident.names3D[i] = ident.iden3D[i].name;
}

// Unlike the three-dimensional table, this one holds keywords only, without kind or molar mass.
// Group numbers again come from the configuration lists, matched to the column lists by position.
void SET2DIDENTIFIERS(peluna::Model& model) {
  const auto& cols = model.cols;
  const auto& c = model.config;
  auto& names = model.ident.names2D;
  names.assign(static_cast<std::size_t>(std::max(cols.na2d, 0)), ftext::Pad(kUnnamed, peluna::kIdentWidth));
  auto name = [&](int column, const std::string& keyword) {
    // Benthic columns are numbered on from na3d: with na3d = 40, column 43 gives k = 3 and fills
    // names[2]. An unassigned column 0 gives no positive k and is ignored.
    const int k = column - cols.na3d;
    if (k >= 1 && k <= cols.na2d) names[static_cast<std::size_t>(k - 1)] = ftext::Pad(keyword, peluna::kIdentWidth);
  };
  for (std::size_t i = 0; i < cols.colSeagrass.size() && i < c.asea.size(); ++i) {
    if (c.asea[i] == 1) name(cols.colSeagrass[i], "SEAGR");
  }
  for (std::size_t i = 0; i < cols.colMacro.size() && i < c.amac.size(); ++i) {
    if (c.amac[i] >= 1 && c.amac[i] <= 4) name(cols.colMacro[i], Numbered("MACA", c.amac[i]));
  }
  // The nitrogen and phosphorus stores have loops of their own, bounded by their own lists, so
  // macroalgae are named correctly even where these lists are shorter than colMacro.
  for (std::size_t i = 0; i < cols.colINMac.size() && i < c.amac.size(); ++i) {
    if (c.amac[i] >= 1 && c.amac[i] <= 4) name(cols.colINMac[i], Numbered("IN_MC", c.amac[i]));
  }
  for (std::size_t i = 0; i < cols.colIPMac.size() && i < c.amac.size(); ++i) {
    if (c.amac[i] >= 1 && c.amac[i] <= 4) name(cols.colIPMac[i], Numbered("IP_MC", c.amac[i]));
  }
  for (std::size_t i = 0; i < cols.colInvert.size() && i < c.ainv.size(); ++i) {
    if (c.ainv[i] >= 1 && c.ainv[i] <= 3) name(cols.colInvert[i], Numbered("INVE", c.ainv[i]));
  }
  for (std::size_t i = 0; i < cols.colClam.size() && i < c.aclm.size(); ++i) {
    if (c.aclm[i] < 1 || c.aclm[i] > 3) continue;
    name(cols.colClam[i], Numbered("CLAM", c.aclm[i]));
    // Relies on colNClam being as long as colClam, the only one of the two that bounds the loop.
    name(cols.colNClam[i], Numbered("NCLM", c.aclm[i]));
  }
  if (model.sw.simSubstrate) name(cols.colSUBSTRATE, "SUBSTRATE");
}

std::vector<std::string> SET_ALLIDEN(std::size_t width) {
  const auto table = simulateableclass::ParameterTable();
  std::vector<std::string> allIden;
  // The table must hold at least the 8 leading words, since the unsigned difference would wrap
  // round otherwise. A table of 461 words gives 453 entries.
  allIden.reserve(table.size() - kNumHydroWords);
  // Index 8 is word 9, the first water-quality one. The order of the table is kept.
  for (std::size_t k = kNumHydroWords; k < table.size(); ++k) allIden.push_back(ftext::Pad(table[k], width));
  return allIden;
}

}  // namespace peluna_initial
