// What the initial-conditions reader keeps from one reading to the next: the
// bank index maps of the along-river initialisation and the last bank
// selection. Everything else of a reading lives only for its call.
#pragma once

#include <vector>

namespace peluna_fileio {

// Banks of an along-river initialisation (RI_I).
inline constexpr int kBothBanks = 0;
inline constexpr int kDownwardBank = 1;
inline constexpr int kUpwardBank = 2;

struct RiverMaps {
  // Cells along each bank, from the bank's start (0-based cells); empty until
  // a build finds the bank. A build replaces them; nothing else changes them.
  std::vector<int> downward;
  std::vector<int> upward;
  // The bank word of the last RI_I record read in this run.
  int bankSelection = kBothBanks;
};

struct InitState {
  RiverMaps river;
};

}  // namespace peluna_fileio
