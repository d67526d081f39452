// The configuration's rules over the configuration record: which modules of
// the water-quality model run, the checks of the group counts against each
// other and against the model's capacities, and the summary of the decision.
#pragma once

#include "wq/core/peluna_switches.hpp"
#include "wq/simfile/pnconfiglayout.hpp"

namespace peluna {
struct Model;
}

namespace peluna_main {

// Capacities of the groups.
inline constexpr int kMaxSSOLGroups = 6;
inline constexpr int kMinSSOLGroups = 2;
inline constexpr int kMaxPathogenGroups = 3;
inline constexpr int kMaxEggGroups = 9;
// The experiment that simulates acid sulfate soils.
inline constexpr int kExperimentASS = 10;

// Decides the module switches, in the order of the checks: phytoplankton,
// zooplankton, fish, eggs, jellyfish, suspended solids, pathogens, bacteria,
// inorganic carbon and refractory matter, geochemistry, then the benthic
// switches. A count that contradicts another or exceeds its capacity stops
// the run with " ERROR in configuration." and the reason on standard output;
// a negative egg count (set to 0) and more than six suspended-solid groups
// (cut to 6) are corrected with a message. Changes in the record: negg,
// nsol, sednf (1 with the organic chemistry) and the hard-wired osedm (0 once
// the layered sediment model is chosen). Silica is decided with the
// phytoplankton groups.
void DecideSwitches(pnlayout::ConfigValues& config, pnlayout::HardwireValues& hw, peluna::Switches& sw);

// The module summary on standard output: each module with T or F and the
// group count of those that have groups.
void WriteModuleSummary(const peluna::Model& model);

}  // namespace peluna_main
