// Records of the bacteria, colour and metal constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_bac_metals.cpp. The geochemistry file's element sections fill
// them; a section the file lacks leaves its constants at 0.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

// Group Bac. The pairs hold the labile pool's value first, the refractory
// pool's second.
struct BacConsts {
  float KDOB = 0.0F;   // half saturation for dissolved oxygen
  float KDOBs = 0.0F;  // the same in the sediment
  float fanB = 0.0F;   // anaerobic factor
  float fanBs = 0.0F;
  float krB = 0.0F;  // respiration rate constant
  float krBs = 0.0F;
  std::array<float, 2> PbPOC{};  // preference for POC
  std::array<float, 2> PbDOC{};  // preference for DOC
  float kOCB = 0.0F;             // half saturation constant
  float kOCBs = 0.0F;
  float kexB = 0.0F;  // excretion constant
  float kexBs = 0.0F;
  float vT = 0.0F;
  float Tsta = 0.0F;
  float Topt = 0.0F;
  float Tmax = 0.0F;
};

// Group Colour: the decaying tracer.
struct ColourConsts {
  float TracerDecayRate = 0.0F;  // /day
  float TracerSetVel = 0.0F;
};

// Group Fe: reduction, oxidation and the critical shear stress.
struct FeConsts {
  float vFeR = 0.0F;    // temperature multiplier of reduction
  float kFeR = 0.0F;    // maximum reduction rate of Fe3+, /day
  float K_FeR = 0.0F;   // half saturation of reduction, mg O/L
  float kFeRpr = 0.0F;  // photo-reduction rate of Fe3+, /day
  float vFeO = 0.0F;    // temperature multiplier of oxidation
  float kFeOb = 0.0F;   // maximum biotic oxidation rate of Fe2+, /day
  float kFeOf = 0.0F;   // adjustment of the abiotic oxidation of Fe2+, /day
  float tcFe = 0.0F;    // critical shear stress, N/m^2
};

// Groups Mn, As and Su, which share one layout: reduction (v, k, K_ of R),
// oxidation (v, k, K_ of O) and the critical shear stress.
struct RedoxMetalConsts {
  float vR = 0.0F;
  float kR = 0.0F;
  float K_R = 0.0F;
  float vO = 0.0F;
  float kO = 0.0F;
  float K_O = 0.0F;
  float tc = 0.0F;
};

struct BacMetalsConsts {
  BacConsts bac;
  ColourConsts colour;
  FeConsts fe;
  RedoxMetalConsts mn;
  RedoxMetalConsts as;
  RedoxMetalConsts su;
  float tcAl = 0.0F;  // group Al: critical shear stress, N/m^2
  float tcZn = 0.0F;  // group Zn: critical shear stress, N/m^2
};

}  // namespace pnlayout
