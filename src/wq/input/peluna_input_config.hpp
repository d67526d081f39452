// The configuration and the hard-wired settings of the water-quality model,
// read once per run out of the simulation file into the model's records,
// with the model's group capacities applied and the default time-series
// groups filled in. Every item goes through the readers of the simulation
// file (pnsimio.hpp), which find it through the layout tables.
//
// Both readers stop the run at the first item they cannot read (zlt::Stop
// without a message, after their lines on standard output), with one
// exception: a number of salinity classes that cannot be read leaves the run
// without salinity classes.
#pragma once

#include <vector>

#include "wq/input/peluna_input.hpp"
#include "wq/simfile/pnconfiglayout.hpp"

namespace peluna_input {

// What the configuration reader sets besides the configuration record.
struct ConfigExtras {
  float ts_d = 0.0f;       // depth of the time-series point below the free surface, m
  float ts_d_read = 0.0f;  // the same as read (the time-series set-up may move ts_d)
  std::vector<float> SAL_lower;  // nsdiv + 1 lower bounds of the salinity classes, psu
};

// The 55 configuration items in their fixed order. Group counts above the
// model's capacity are lowered to it without a message and the group lists
// are read with the (lowered) count; a zero time-series group of the
// jellyfish, fish, seagrass, macroalgae and invertebrates becomes the first
// listed group (with two notes when pmode is on). File names keep their
// stored length, without trailing blanks. Writes the end line.
void Read_config_simFile(const InputLayer& input, pnlayout::ConfigValues& config, ConfigExtras& extras);

// The hard-wired settings, the attributes of pelunaHW, taken as stored. A
// successful read writes nothing.
void Read_Hardwire_simFile(InputLayer& input, pnlayout::HardwireValues& hardwire);

// The hard-wired settings as plain lines, label and value.
void OUTPUT_READ_HARDWIRE_NETCDF(const pnlayout::HardwireValues& hardwire);

}  // namespace peluna_input
