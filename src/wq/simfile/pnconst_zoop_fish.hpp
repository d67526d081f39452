// Records of the zooplankton and fish constants: one member per variable of
// the groups Zoop and Fish, in their order of definition, with the variable's
// slots (group g in slot g - 1; a matrix first index fastest; see the group
// tables in pnconst_zoop_fish.cpp for units and meaning). Every value starts
// at 0: a constant that no text section gives is written as 0.
#pragma once

#include <array>

namespace pnlayout {

// Zooplankton groups 1-5.
struct ZoopConsts {
  std::array<float, 5> az{};
  std::array<float, 5> krz{};
  std::array<float, 5> kmz{};
  std::array<float, 5> kfz{};
  std::array<float, 5> kez{};
  std::array<float, 5> INZcon{};
  std::array<float, 5> IPZcon{};
  float fzz = 0.0F;
  std::array<float, 5> Smxz{};
  std::array<float, 5> Smnz{};
  std::array<float, 5> Bez{};
  std::array<float, 5> DOmz{};
  std::array<float, 5> ki{};
  std::array<float, 5> vZ{};
  std::array<float, 35> PzPHY{};  // (phytoplankton group, zooplankton group)
  std::array<float, 25> PzZOO{};  // (prey group, grazing group)
  std::array<float, 5> PzBAC{};
  std::array<float, 10> PzBOD{};  // (1 HardorSoft, 2 minres; zooplankton group)
  std::array<float, 10> PzPOC{};  // (1 labile, 2 refractory POC; zooplankton group)
  std::array<float, 5> Kj{};
};

// Fish groups 1-3, their eggs and larvae; fSpawn has one slot per spawning day.
struct FishConsts {
  std::array<float, 3> aF{};
  std::array<float, 3> krF{};
  std::array<float, 3> kmF{};
  std::array<float, 3> kfF{};
  std::array<float, 3> keF{};
  std::array<float, 3> INFcon{};
  std::array<float, 3> IPFcon{};
  std::array<float, 3> SmxF{};
  std::array<float, 3> SmnF{};
  std::array<float, 3> BeF{};
  std::array<float, 3> DOmF{};
  std::array<float, 3> kiF{};
  std::array<float, 3> vF{};
  std::array<float, 21> PfPHY{};  // (phytoplankton group, fish group)
  std::array<float, 15> PfZOO{};  // (zooplankton group, fish group)
  std::array<float, 9> PfFSH{};   // (prey fish group, grazing fish group)
  std::array<float, 9> PfINV{};   // (invertebrate group, fish group)
  std::array<float, 12> PfMAC{};  // (macroalgae group, fish group)
  std::array<float, 3> PfBAC{};
  std::array<float, 3> PfSEA{};
  std::array<float, 6> PfAUX{};  // (1 HardorSoft, 2 minres; fish group)
  std::array<float, 6> PfPOC{};  // (1 labile, 2 refractory POC; fish group)
  std::array<float, 3> KjF{};
  std::array<float, 3> Krecruit{};
  std::array<float, 3> Kspawn{};
  std::array<float, 3> fishletDensity{};
  float jdStartSpawning = 0.0F;
  float jdEndSpawning = 0.0F;
  std::array<float, 3> KDOF{};
  std::array<float, 3> IkF{};
  float CritSpawnTemp = 0.0F;
  float MaxEggAvgTime = 0.0F;
  float Nspawn = 0.0F;
  float TotalEggsSpawned = 0.0F;
  std::array<float, 9> fSpawn{};
  float EggStickyTime = 0.0F;
  float EggCritShear1 = 0.0F;
  float EggCritShear2 = 0.0F;
  float EggMortCoef1 = 0.0F;
  float EggMortCoef2 = 0.0F;
  float EggMortPred = 0.0F;
  float LarvalHatchCoef1 = 0.0F;
  float LarvalHatchCoef2 = 0.0F;
  float LarvalMaxYolkConc = 0.0F;
  float LarvalMortPred = 0.0F;
  float LarvalMatnCoef1 = 0.0F;
  float LarvalMatnCoef2 = 0.0F;
  float LarvalMigVel = 0.0F;
  float LarvalMigIk = 0.0F;
  float LarvalMigIs = 0.0F;
  float LarvalMigMin = 0.0F;
  float LarvalMigMax = 0.0F;
};

struct ZoopFishConsts {
  ZoopConsts zoop;
  FishConsts fish;
};

}  // namespace pnlayout
