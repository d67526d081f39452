// Which state columns the hydrodynamic driver transports.
#include <algorithm>
#include <initializer_list>

#include "wq/core/peluna_model.hpp"
#include "wq/coupling/peluna_initial.hpp"

namespace peluna_initial {

namespace {

// Decides which state columns are transported and which of them count as motile. MOTILE_TRANS
// rebuilds the motile table in model.cols from the velocity flags, and SET_TRANSPORTABLES turns
// that table and the simulation switches into one code per column. The table therefore has to be
// up to date before the codes are set.
constexpr int kNonPhotoMotile = 2;   // vertical-velocity flags of motile groups
constexpr int kCarbonMotile = 4;

// Writes codes by column number, counted from 1, where 0 stands for no column. It holds a view of
// the codes and a reference to the motile table, so both must outlive it.
class Coder {
 public:
  Coder(std::span<int> codes, const std::vector<int>& motile) : codes_(codes), motile_(motile) {}

  // The code of a column: 2 in the motile table, else 1.
  int CodeOf(int column) const {
    return std::find(motile_.begin(), motile_.end(), column) != motile_.end() ? kMotile : kTransported;
  }
  void Set(int column, int code) {
    // Column 1 lands in codes_[0]; a column of 0 or less, or one past the end of the span, is
    // ignored.
    if (column > 0 && column <= static_cast<int>(codes_.size())) codes_[static_cast<std::size_t>(column - 1)] = code;
  }
  void Code(int column) {
    if (column > 0) Set(column, CodeOf(column));
  }
  void Code(const std::vector<int>& columns) {
    for (int c : columns) Code(c);
  }

 private:
  std::span<int> codes_;
  const std::vector<int>& motile_;
};

}  // namespace

void SET_TRANSPORTABLES(const peluna::Model& model, std::span<int> codes) {
  // Starting from not transported means that a column passed over by the switches below keeps that
  // code.
  std::fill(codes.begin(), codes.end(), kNotTransported);
  const auto& cols = model.cols;
  const auto& sw = model.sw;
  Coder coder(codes, cols.motileTransTable);

  for (const auto* groups : {&cols.colPhyto, &cols.colZoop, &cols.colFish, &cols.colNFish}) coder.Code(*groups);
  if (sw.simEggs) {
    for (const auto* eggs : {&cols.colEgg, &cols.colYolk, &cols.colLarvae}) coder.Code(*eggs);
  }
  if (sw.simJellyfish) coder.Code(cols.colJelly);
  for (const auto* stores : {&cols.colIN, &cols.colIP, &cols.colIC, &cols.colCN, &cols.colCX, &cols.colTX, &cols.colDN}) {
    coder.Code(*stores);
  }
  if (sw.simSSOL) coder.Code(cols.colSSOL);
  if (sw.simPathogens) {
    // The inactivated state goes with the viable one.
    for (int i = 0; i < cols.colPath.rows; ++i) {
      const int viable = cols.colPath.at(i, peluna::kPathViable);
      if (viable <= 0) continue;
      // The code is looked up for the viable column only, so the inactivated one becomes motile
      // with it even when the table does not list it. A row without a viable column is skipped
      // whole.
      const int code = coder.CodeOf(viable);
      coder.Set(viable, code);
      coder.Set(cols.colPath.at(i, peluna::kPathInactivated), code);
    }
  }
  if (sw.simNutrients) {
    // Each vector must hold an entry at kLabile, and one at kRefractory too when simRefractory is
    // set.
    auto pairs = [&](const std::vector<int>& particulate, const std::vector<int>& dissolved) {
      coder.Code(particulate[peluna::kLabile]);
      coder.Code(dissolved[peluna::kLabile]);
      if (sw.simRefractory) {
        coder.Code(particulate[peluna::kRefractory]);
        coder.Code(dissolved[peluna::kRefractory]);
      }
    };
    pairs(cols.colPOC, cols.colDOC);
    if (sw.simBacteria) coder.Code(cols.colBAC);
    pairs(cols.colPOP, cols.colDOP);
    if (sw.simSSOL) coder.Code(cols.colPIP);
    pairs(cols.colPON, cols.colDON);
    if (sw.simSSOL) coder.Code(cols.colPIN);
  }
  if (sw.simSloughed) {
    for (int c : {cols.colSLOUGH, cols.colINSLH, cols.colIPSLH}) coder.Code(c);
  }
  coder.Code(cols.colCOL);
  for (const auto* chem : {&cols.colDICHM, &cols.colPICHM, &cols.colDOCHM, &cols.colPOCHM}) coder.Code(*chem);
  if (sw.simOrgChm) coder.Code(cols.colIACHM.values);
}

void MOTILE_TRANS(peluna::Model& model, std::span<const int> phvel) {
  auto& cols = model.cols;
  const auto& c = model.config;
  // Cleared before the early return, so that a repeated call neither adds to old entries nor
  // leaves them behind.
  cols.motileTransTable.clear();
  if (c.nphy <= 0 && c.njel <= 0) return;
  std::vector<int> motileGroups;
  for (int g : c.aphy) {
    const auto slot = static_cast<std::size_t>(peluna::GroupSlot(g));
    // Flags 2 to 4 count as motile, both ends included; a group whose slot lies beyond phvel is
    // passed over.
    if (slot < phvel.size() && phvel[slot] >= kNonPhotoMotile && phvel[slot] <= kCarbonMotile) motileGroups.push_back(g);
  }
  // With mtranf off no phytoplankton enters the table, but the jellyfish below still do.
  if (!motileGroups.empty() && model.hw.mtranf) {
    const auto& p = model.phyto;
    auto add = [&](const peluna::StoreIndex& index, const std::vector<int>& columns, int g) {
      const int k = index.of(g);
      // The store index counts from 1, so k = 2 takes columns[1]; a group without such a store
      // adds nothing.
      if (k >= 1 && k <= static_cast<int>(columns.size())) cols.motileTransTable.push_back(columns[static_cast<std::size_t>(k - 1)]);
    };
    for (int g : motileGroups) {
      // The search always succeeds, since the motile groups were taken from this same list; the
      // position found also selects the group's column in colPhyto.
      const auto position = static_cast<std::size_t>(std::find(c.aphy.begin(), c.aphy.end(), g) - c.aphy.begin());
      if (position < cols.colPhyto.size()) cols.motileTransTable.push_back(cols.colPhyto[position]);
      add(p.IN, cols.colIN, g);
      add(p.IP, cols.colIP, g);
      add(p.IC, cols.colIC, g);
      // The CN and CX columns are found through the IC index, so their lists must run in the same
      // group order as colIC.
      add(p.IC, cols.colCN, g);
      add(p.IC, cols.colCX, g);
      add(p.DN, cols.colDN, g);
    }
  }
  for (int jelly : cols.colJelly) cols.motileTransTable.push_back(jelly);
}

}  // namespace peluna_initial
