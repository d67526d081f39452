// What the phytoplankton groups keep for the whole run: the settings that the
// configuration fixes for every group and the store ordinals of the
// configuration check (peluna_3dbiology.hpp).
//
// Arrays indexed by group number hold group g (1 "DINOF" ... 7 "FDIAT") at
// [g - 1]; use GroupSlot.
#pragma once

#include <array>

namespace peluna {

inline constexpr int kNumPhytoGroupNumbers = 7;

using PhytoGroupFlags = std::array<int, kNumPhytoGroupNumbers>;

// Slot of group number g (1 to 7) in the arrays below.
constexpr int GroupSlot(int g) { return g - 1; }

// The ordinal of each group among the configured groups that carry one kind
// of store (0: the group carries none), and how many carry it.
struct StoreIndex {
  PhytoGroupFlags idx{};
  int count = 0;
  int of(int g) const { return idx[static_cast<std::size_t>(GroupSlot(g))]; }
};

struct PhytoState {
  // Set by the configuration.
  float phytoUnitFactor = 1.0f;  // 1000 with biomass in chlorophyll-a units, 1 in carbon units
  std::array<float, kNumPhytoGroupNumbers> phytoMinBiomass{};  // floor of each group's biomass
  PhytoGroupFlags lightOutsideMin{};  // 1: the light factor acts outside the minimum of the others
  // Carbon to chlorophyll-a ratios by which constants given in chlorophyll
  // units were converted to carbon units (0 where nothing was converted).
  std::array<float, kNumPhytoGroupNumbers> carbonRatio{};

  // Set by the configuration check: internal nitrogen, phosphorus and carbon
  // (with its CN and CX stores), toxins, nitrogen fixation, cell density.
  StoreIndex IN, IP, IC, TX, NF, DN;
  // True: the group keeps its constant carbon to chlorophyll-a ratio.
  std::array<bool, kNumPhytoGroupNumbers> fixedYcc{};
};

}  // namespace peluna
