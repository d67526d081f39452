// The configuration entry operation of the water-quality model, called once
// per run by the hydrodynamic driver before the initialisation: it loads the
// water-quality inputs, decides the module switches, checks the group
// counts, converts the phytoplankton constants into the chosen biomass
// currency, numbers and names the state columns, selects the derived outputs,
// lists the columns the driver transports and reports the configuration.
// Afterwards switches, counts and column numbers are fixed for the run.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "wq/biology/peluna_3dbiology.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_main {

// The constants that the configuration reads and changes, as views onto the
// parameter store. Arrays of the phytoplankton groups are indexed by group
// number (slot peluna::GroupSlot(g)).
struct ConfigConstants {
  // Phytoplankton groups.
  std::span<int> phvel;        // vertical-velocity flag
  std::span<const int> phsal;  // salinity class
  std::span<float> Bep;        // salinity limitation at the ends of the tolerated range
  std::span<int> algt;         // light-limitation type; 20 and 30 become 2 and 3
  std::span<float> Ycc;        // carbon to chlorophyll-a ratio, all slots (11)
  // Converted from chlorophyll-a to carbon units with CorChla 2: divided by
  // the group's ratio, except KTPy, which is multiplied by it.
  std::span<float> IPcon, INcon, Kep, INmin, INmax, IPmin, IPmax, ICmin, ICmax, UNmax, UPmax, UCmax, Sicon;
  std::span<float> KTPy;
  float* alpPy = nullptr;      // resuspension rate of the phytoplankton, one for all groups

  // Zooplankton grazing: the thresholds of phytoplankton, zooplankton,
  // particulate organic carbon and bacteria, from the four entries of the
  // zooplankton row of the organic-class table PzBOD.
  std::span<const float> PzBODZooplankton;
  std::span<float> grazingThresholds;

  // Pathogen groups 1 to 3.
  std::span<float> PathSettAttachedFrac, PathResusAttachedFrac, PathResusRate;

  // Particles: diameters (m) of the labile and refractory particulate organic
  // matter and of the suspended-solid groups; the sediment's resuspension
  // rate and critical stress, and those of each suspended-solid group and of
  // the labile and refractory particulate organic matter.
  std::span<const float> POMDiameter, diaSS;
  float resusRate = 0.0f;
  float resusKT = 0.0f;
  std::span<float> ssResusRate, pomResusRate, ssCriticalStress, pomCriticalStress;

  // Organic chemistry components.
  int* noch = nullptr;
};

// The constants of `model`'s parameter store and of its process records
// that the configuration reads and changes, as views onto them.
ConfigConstants ConfigConstantsOf(peluna::Model& model);

// The entry operation: driver number, the driver's selected output symbols
// and, when given, its bottom-boundary-layer mixing switch.
void WQ_configuration(peluna::Model& model, int driverID, std::span<const std::string> symbols,
                      std::optional<bool> bblMixing = std::nullopt);

// Under the lake model (driver 2) the driver sets
// model.run.driverSimFileId to its open simulation file before the call.

// Everything the configuration does once the inputs are in the model: the
// configuration record, the hard-wired settings and, through `constants`, the
// constants it reads and changes. Stops on every configuration error.
void ConfigureLoadedModel(peluna::Model& model, std::span<const std::string> symbols, ConfigConstants& constants);

// The phytoplankton groups: light-limitation mode, the configuration check,
// the biomass currency, silica and the minimum biomass.
void ConfigurePhytoplankton(peluna::Model& model, ConfigConstants& constants);

}  // namespace peluna_main
