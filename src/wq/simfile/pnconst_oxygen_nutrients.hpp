// Records of the oxygen and nutrient-cycle constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_oxygen_nutrients.cpp. The geochemistry file's oxygen and CNP
// sections fill part of them; the rest stays 0 and is written as 0. The
// Nitro and Phos groups, and the CNP variable Ionic, are defined but carry no
// value (no step writes them and the model does not read them), so no record
// holds them.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

// Group DO. The oxygen section gives PCmax, YOC, fox, YSG, YOJ, oxmin and prc.
struct DOConsts {
  float vON = 0.0F;
  float KSO = 0.0F;
  float PCmax = 0.0F;  // maximum potential polychaete biomass, g/m^2
  float YOZ = 0.0F;
  float YOC = 0.0F;  // respiration ratio of carbon to oxygen, mg C/mg O
  std::array<float, 12> fres{};
  float prc = 0.0F;  // phytoplankton photo-respiration oxygen loss
  float fox = 0.0F;  // fraction of net photosynthetic oxygen production
  float YSG = 0.0F;  // seagrass biomass to oxygen, mg C/mg O
  float YOJ = 0.0F;  // jellyfish biomass to oxygen, mg C/mg O
  float koNH = 0.0F;
  float YNH = 0.0F;
  float KOn = 0.0F;
  float DOs = 0.0F;
  float DOb = 0.0F;
  float doxmin = 0.0F;
  float doxmax = 0.0F;
  float oxmin = 0.0F;  // minimum dissolved oxygen in the bottom layer, mg O/L
};

// Group CNP. The pairs hold the labile value first, the refractory second.
struct CNPConsts {
  std::array<float, 2> POCmax{};  // /day
  std::array<float, 2> POPmax{};
  std::array<float, 2> PONmax{};
  std::array<float, 2> DOCmax{};
  std::array<float, 2> DOPmax{};
  std::array<float, 2> DONmax{};
  std::array<float, 2> alpPOM{};
  std::array<float, 2> KTPOM{};
  std::array<float, 2> tcPOM{};
  std::array<float, 2> KePOC{};  // mg/L/m
  std::array<float, 2> KeDOC{};
  std::array<float, 2> POMDensity{};
  std::array<float, 2> POMDiameter{};
  float Smindoc = 0.0F;
  float Smaxdoc = 0.0F;
  float kfloc = 0.0F;  // /day
  float kSWNP = 0.0F;  // /day
  float vN2 = 0.0F;
  float koN2 = 0.0F;
  float KN2 = 0.0F;
  float vON = 0.0F;
  float koNH = 0.0F;
  float KOn = 0.0F;
  float YNH = 0.0F;  // mg O2/mg N
  float Kad1NH4 = 0.0F;
  float Kad2NH4 = 0.0F;
  float Kad3NH4 = 0.0F;
  float Kad4NH4 = 0.0F;
  float Kad1PO4 = 0.0F;
  float Kad2PO4 = 0.0F;
  float Kad3PO4 = 0.0F;
  float Kad4PO4 = 0.0F;
};

struct OxygenNutrientConsts {
  DOConsts dissolvedOxygen;
  CNPConsts cnp;
};

}  // namespace pnlayout
