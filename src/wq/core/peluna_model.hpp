// The water-quality model of one run: everything the model keeps between its
// entry operations, in one object. Each part is plain data defined by the
// subsystem that owns it, in a header of its own folder that does not know
// the model; this object only gathers them. Two models can run side by side.
#pragma once

#include "wq/simfile/pnconfiglayout.hpp"
#include "wq/simfile/pnconstants.hpp"

namespace peluna {

struct Model {
  // What the simulation file holds, as read: the configuration, the
  // hard-wired settings and every constant group.
  pnlayout::ConfigValues config;
  pnlayout::HardwireValues hw;
  pnlayout::Constants constants;
};

}  // namespace peluna
