// The water-quality model of one run: everything the model keeps between its
// entry operations, in one object. Each part is plain data defined by the
// subsystem that owns it, in a header of its own folder that does not know
// the model; this object only gathers them. Two models can run side by side.
#pragma once

#include "wq/input/peluna_input.hpp"
#include "wq/input/peluna_input_config.hpp"
#include "wq/input/peluna_input_params.hpp"
#include "wq/simfile/pnconfiglayout.hpp"
#include "wq/simfile/pnconstants.hpp"

namespace peluna {

struct Model {
  // What the simulation file holds, as read: the configuration, the
  // hard-wired settings and every constant group.
  pnlayout::ConfigValues config;
  pnlayout::HardwireValues hw;
  pnlayout::Constants constants;
  peluna_input::InputLayer input;           // binding to the file, input mode, text units
  peluna_input::ConfigExtras configExtras;  // time-series depth and salinity classes
  peluna_params::Parameters params;         // the constants as the processes read them
};

}  // namespace peluna
