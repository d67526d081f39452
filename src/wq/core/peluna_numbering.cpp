/*
 * Gives every state column of a run its 1-based number and derives the sediment map and buffer
 * slots from those numbers. NumberColumns first sizes the column lists with zeros, then one
 * Counter runs through the water-column blocks and on into the benthic ones, so the order of the
 * calls is the numbering itself. A block that is switched off takes no numbers, and its list
 * entries stay 0. The sediment map is built last because it needs the finished numbers and both
 * totals.
 */
#include "wq/core/peluna_numbering.hpp"

#include <algorithm>
#include <string_view>

#include "common/fixedtext.hpp"

namespace peluna_main {

namespace {

// A negative count gives an empty list; cast unclamped to size_t it would ask for an enormous one.
std::vector<int> Zeros(int count) { return std::vector<int>(static_cast<std::size_t>(std::max(count, 0)), 0); }

// Hands out consecutive column numbers.
class Counter {
 public:
  // Holds the last number given out, so a counter starting at 0 hands out 1 first and last()
  // equals the count so far.
  explicit Counter(int last = 0) : last_(last) {}
  int Next() { return ++last_; }
  void Fill(std::vector<int>& list) {
    for (int& c : list) c = Next();
  }
  int last() const { return last_; }

 private:
  int last_;
};

// The dissolved inorganic columns that processes find by name.
void FindNamedChemistry(peluna::Columns& cols, const peluna::ChemistryLists& chem, bool simSilica) {
  struct Named {
    std::string_view name;
    int peluna::Columns::*column;
    bool wanted;
  };
  const Named named[] = {{"DO", &peluna::Columns::colDO, true},    {"PO4", &peluna::Columns::colPO4, true},
                         {"NH4", &peluna::Columns::colNH4, true},  {"NO3", &peluna::Columns::colNO3, true},
                         {"SiO2", &peluna::Columns::colSiO2, simSilica}, {"DIC", &peluna::Columns::colDIC, true},
                         {"CH4", &peluna::Columns::colCH4, true},
                         {"pH", &peluna::Columns::colPH, true}};
  // Needs colDICHM already numbered, since it copies numbers from there. If a name occurs twice in
  // the list, the later entry wins.
  for (std::size_t i = 0; i < chem.DICHM.size(); ++i) {
    for (const auto& n : named) {
      if (ftext::EqualPadded(chem.DICHM[i], n.name)) {
        // SiO2 without silica still keeps its number in colDICHM; only the named shortcut is left
        // unset.
        if (n.wanted) cols.*n.column = cols.colDICHM[i];
        break;
      }
    }
  }
}

void NumberWaterColumn(peluna::Columns& cols, Counter& next, const peluna::Switches& sw,
                       const pnlayout::ConfigValues& config, const peluna::ChemistryLists& chem) {
  using peluna::kLabile;
  using peluna::kRefractory;
  // The order of this array is the order of the numbers: with both switches on, labile DOC to PON
  // take 1 to 6 and refractory DOC to PON take 7 to 12.
  std::vector<int>* organic[] = {&cols.colDOC, &cols.colPOC, &cols.colDOP, &cols.colPOP, &cols.colDON, &cols.colPON};
  if (sw.simNutrients) {
    for (auto* pair : organic) (*pair)[kLabile] = next.Next();
  }
  if (sw.simRefractory) {
    for (auto* pair : organic) (*pair)[kRefractory] = next.Next();
  }
  if (sw.simBacteria) cols.colBAC = next.Next();

  next.Fill(cols.colDICHM);
  FindNamedChemistry(cols, chem, sw.simSilica);
  next.Fill(cols.colPICHM);
  next.Fill(cols.colDOCHM);
  next.Fill(cols.colPOCHM);

  if (sw.simSSOL) {
    if (sw.simNutrients) {
      cols.colPIP = next.Next();
      cols.colPIN = next.Next();
    }
    next.Fill(cols.colSSOL);
  }
  if (config.colf) cols.colCOL = next.Next();

  if (sw.simPhyto) {
    next.Fill(cols.colPhyto);
    for (auto* stores : {&cols.colIN, &cols.colIP, &cols.colTX, &cols.colIC, &cols.colCN, &cols.colCX, &cols.colDN}) {
      next.Fill(*stores);
    }
    // The group runs fastest: with 2 components and 3 groups starting at n, component 0 takes n to
    // n+2 and component 1 takes n+3 to n+5.
    for (int c = 0; c < cols.colIACHM.rows; ++c) {
      for (int g = 0; g < cols.colIACHM.cols; ++g) cols.colIACHM.at(c, g) = next.Next();
    }
  }
  if (sw.simJellyfish) next.Fill(cols.colJelly);
  if (sw.simZoo) next.Fill(cols.colZoop);
  if (sw.simFish) {
    next.Fill(cols.colFish);
    next.Fill(cols.colNFish);
  }
  if (sw.simEggs) {
    next.Fill(cols.colEgg);
    next.Fill(cols.colYolk);
    next.Fill(cols.colLarvae);
  }
  if (sw.simPathogens) {
    // State is the outer loop, so two pathogen groups starting at n get n and n+1 for viable, then
    // n+2 and n+3 for inactivated.
    for (int state : {peluna::kPathViable, peluna::kPathInactivated}) {
      for (int p = 0; p < cols.colPath.rows; ++p) cols.colPath.at(p, state) = next.Next();
    }
  }
  if (sw.simSloughed) {
    cols.colSLOUGH = next.Next();
    cols.colINSLH = next.Next();
    cols.colIPSLH = next.Next();
  }
  if (sw.simLight) cols.colEXTC = next.Next();
}

// Continues the water column's counter, so the first benthic column is na3d + 1. The lists carry
// no switches here: an empty list simply takes no number.
void NumberBenthic(peluna::Columns& cols, Counter& next, const peluna::Switches& sw) {
  next.Fill(cols.colMacro);
  next.Fill(cols.colSeagrass);
  next.Fill(cols.colInvert);
  next.Fill(cols.colINMac);
  next.Fill(cols.colIPMac);
  next.Fill(cols.colClam);
  next.Fill(cols.colNClam);
  if (sw.simSubstrate) cols.colSUBSTRATE = next.Next();
}

// Every three-dimensional column keeps its number in the sediment store; the
// benthic columns follow in the order of the benthic processes.
void MapSediment(peluna::Columns& cols) {
  // Indexed by column number minus 1. With na3d = 20, one macroalga and one seagrass, the state
  // numbers are MACA 21, SEAGR 22, IN_MC 23 and IP_MC 24, while the store order makes them 21, 24,
  // 22 and 23.
  cols.sedColumn.assign(static_cast<std::size_t>(cols.na3d + cols.na2d), 0);
  Counter next;
  for (int c = 1; c <= cols.na3d; ++c) cols.sedColumn[static_cast<std::size_t>(c - 1)] = next.Next();
  for (const auto* list : {&cols.colMacro, &cols.colINMac, &cols.colIPMac, &cols.colSeagrass, &cols.colInvert,
                           &cols.colClam, &cols.colNClam}) {
    for (int c : *list) cols.sedColumn[static_cast<std::size_t>(c - 1)] = next.Next();
  }
  // The substrate is numbered last of all, so its own number is also the one left over in the
  // store's order.
  if (cols.colSUBSTRATE > 0) cols.sedColumn[static_cast<std::size_t>(cols.colSUBSTRATE - 1)] = cols.colSUBSTRATE;
}

}  // namespace

void NumberColumns(peluna::Columns& cols, const peluna::Switches& sw, const pnlayout::ConfigValues& config,
                   const peluna::ChemistryLists& chem, const peluna::PhytoState& phyto) {
  const int nphy = std::max(config.nphy, 0);
  const int noch = static_cast<int>(chem.DOCHM.size());
  const int nmac = std::max(config.nmac, 0);
  const int nsea = std::max(config.nsea, 0);
  const int ninv = std::max(config.ninv, 0);
  const int nclm = std::max(config.nclm, 0);

  // Starting from a fresh object keeps numbers of an earlier call from surviving in blocks that
  // are now off.
  cols = peluna::Columns{};
  // Refractory matter needs two entries even without nutrients; the labile entry then stays 0.
  cols.nDOM = cols.nPOM = sw.simRefractory ? 2 : (sw.simNutrients ? 1 : 0);
  cols.nDICHM = static_cast<int>(chem.DICHM.size());
  cols.nPICHM = static_cast<int>(chem.PICHM.size());
  cols.nOCHM = noch;

  for (auto* pair : {&cols.colDOC, &cols.colDOP, &cols.colDON}) *pair = Zeros(cols.nDOM);
  for (auto* pair : {&cols.colPOC, &cols.colPOP, &cols.colPON}) *pair = Zeros(cols.nPOM);
  cols.colDICHM = Zeros(cols.nDICHM);
  cols.colPICHM = Zeros(cols.nPICHM);
  cols.colDOCHM = Zeros(noch);
  cols.colPOCHM = Zeros(noch);
  if (sw.simSSOL) cols.colSSOL = Zeros(config.nsol);
  if (nphy >= 1) {
    cols.colPhyto = Zeros(nphy);
    cols.colIN = Zeros(phyto.IN.count);
    cols.colIP = Zeros(phyto.IP.count);
    cols.colTX = Zeros(phyto.TX.count);
    cols.colIC = Zeros(phyto.IC.count);
    // The CN and CX stores have no count of their own here and take that of IC.
    cols.colCN = Zeros(phyto.IC.count);
    cols.colCX = Zeros(phyto.IC.count);
    cols.colDN = Zeros(phyto.DN.count);
  }
  if (sw.simGeochem && noch >= 1) cols.colIACHM.Allocate(noch, nphy);
  cols.colJelly = Zeros(config.njel);
  cols.colZoop = Zeros(config.nzoo);
  cols.colFish = Zeros(config.nfsh);
  cols.colNFish = Zeros(config.nfsh);
  for (auto* eggs : {&cols.colEgg, &cols.colYolk, &cols.colLarvae}) *eggs = Zeros(config.negg);
  for (auto* macro : {&cols.colMacro, &cols.colINMac, &cols.colIPMac}) *macro = Zeros(nmac);
  cols.colSeagrass = Zeros(nsea);
  cols.colInvert = Zeros(ninv);
  cols.colClam = Zeros(nclm);
  cols.colNClam = Zeros(nclm);
  if (sw.simPathogens) cols.colPath.Allocate(config.npath, 2);

  Counter next;
  NumberWaterColumn(cols, next, sw, config, chem);
  // Must be read between the two numbering calls, as it marks where the three-dimensional columns
  // end and the benthic ones begin.
  cols.na3d = next.last();
  NumberBenthic(cols, next, sw);
  cols.na2d = next.last() - cols.na3d;

  MapSediment(cols);
  cols.sedFraction.assign(static_cast<std::size_t>(cols.na3d), 0.0f);

  cols.nbufcols = nmac + nsea + ninv + peluna::kNumFixedBufSlots;
  if (cols.na2d >= 1) {
    cols.benthicBufCol.resize(static_cast<std::size_t>(nmac + nsea + ninv));
    for (std::size_t k = 0; k < cols.benthicBufCol.size(); ++k) {
      // Slots are 1-based and follow the fixed ones: with 2 macroalgae, 1 seagrass and 1
      // invertebrate group, k = 0 to 3 give kNumFixedBufSlots + 1 to + 4, the last equal to
      // nbufcols. Clams and substrate get no slot.
      cols.benthicBufCol[k] = peluna::kNumFixedBufSlots + static_cast<int>(k) + 1;
    }
  }
}

}  // namespace peluna_main
