// Copies of the zooplankton, jellyfish and fish constants into the
// parameter store, with the spawning fractions that the number of spawning
// days selects.
#include <algorithm>
#include <climits>
#include <cmath>

#include "common/console.hpp"
#include "wq/input/peluna_input_constants.hpp"

namespace peluna_input::copy {

namespace pp = peluna_params;

// The Zoop record is being filled in its family file; its copy (every array
// and table slot for slot, rows 1 and 2 of PzBOD into PzBOD and PzBOD2 with
// TakeRow, fzz left behind) is written against it once it holds them.
bool Zoop(const ConstantsTarget& /*target*/) { return true; }

// The JF record likewise: seven of its values, ke into kej, fres left behind.
bool JF(const ConstantsTarget& /*target*/) { return true; }

// The Fish record likewise: every array and table, row 1 of PfAUX (TakeRow),
// and the spawning fractions through SpawningFractions with the
// configuration's negg; EggMortPred left behind.
bool Fish(const ConstantsTarget& /*target*/) { return true; }

int SpawningDays(float Nspawn) {
  const double t = std::trunc(static_cast<double>(Nspawn));
  if (!std::isfinite(t) || t < static_cast<double>(INT_MIN) || t > static_cast<double>(INT_MAX)) return INT_MIN;
  return static_cast<int>(t);
}

void SpawningFractions(float Nspawn, int negg, std::span<const float> stored,
                       std::array<float, pp::kNumEggGroups>& fSpawn) {
  const int days = SpawningDays(Nspawn);
  if (days != negg) zlt::Out() << "        NOTE: Nspawn /= negg\n";
  fSpawn.fill(0.0f);
  const auto n = std::min({static_cast<std::size_t>(std::max(days, 0)), fSpawn.size(), stored.size()});
  std::copy_n(stored.begin(), n, fSpawn.begin());
}

}  // namespace peluna_input::copy
