// Module switches of the water-quality model: which processes run. The
// configuration decides them once from the group counts and switches of the
// configuration file (rules in peluna_configrules.cpp); every process reads
// them afterwards to decide whether it runs.
#pragma once

namespace peluna {

struct Switches {
  bool simLight = false;       // always on once configured
  bool simPhyto = false;       // phytoplankton groups configured
  bool simNutrients = false;   // organic matter and nutrient chemistry go with phytoplankton
  bool simZoo = false;
  bool simFish = false;
  bool simEggs = false;        // 1 to 9 egg and larvae groups
  bool simJellyfish = false;   // jellyfish with phytoplankton
  bool simSSOL = false;        // 2 to 6 suspended-solid groups
  bool simPathogens = false;   // 1 to 3 pathogen groups
  bool simBacteria = false;
  bool simInorganicC = false;
  bool simRefractory = false;
  bool simSilica = false;      // a diatom group is configured
  bool simGeochem = false;
  bool simOrgChm = false;
  bool simCANDI = false;       // layered diagenesis model of the sediment
  bool simSloughed = false;    // sloughed vegetation of macroalgae and seagrass
  bool simASS = false;         // acid sulfate soils (experiment 10)
  bool simSubstrate = false;
  bool simMetals = false;      // never on
};

}  // namespace peluna
