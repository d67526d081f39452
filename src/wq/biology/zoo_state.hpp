// What the zooplankton and fish grazing keep for the run.
#pragma once

#include <array>
#include <cstddef>

namespace peluna {

// Prey thresholds: the part of a prey concentration above its threshold is
// available to grazers. The configuration takes them from the constants when
// zooplankton are simulated; otherwise they keep these values.
inline constexpr std::size_t kPreyPhyto = 0;
inline constexpr std::size_t kPreyZoop = 1;
inline constexpr std::size_t kPreyPOC = 2;
inline constexpr std::size_t kPreyBac = 3;

struct ZooState {
  std::array<float, 4> minPrey{1.0f, 0.01f, 0.01f, 0.01f};  // phytoplankton, zooplankton, POC, bacteria
};

}  // namespace peluna
