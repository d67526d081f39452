// Records of the benthic, composite biological and pathogen constants: one
// member per variable of the groups Benthic, BioCon and Path, in their order
// of definition, with the variable's slots (see the group tables in
// pnconst_benthic_biocon_path.cpp for units and meaning). Every value starts
// at 0: a constant that no text section gives is written as 0.
//
// Slot orders (0-based here, one slot per group):
//   Benthic 12:   macroalgae 0-3, seagrass 4, invertebrates 5-7, clams 8-10, 11 unused
//   BioCon PJMS:  phytoplankton 0-6, jellyfish 7, macroalgae 8-11, seagrass 12
//   BioCon PJM:   phytoplankton 0-6, jellyfish 7, macroalgae 8-11
//   BioCon PM:    phytoplankton 0-6, macroalgae 7-10
//   BioCon PJZFMSB: phytoplankton 0-6, jellyfish 7, zooplankton 8-12, fish 13-15,
//                 macroalgae 16-19, seagrass 20, bacteria 21 (never used)
//   BioCon PJZMSIC: phytoplankton 0-6, jellyfish 7, zooplankton 8-12,
//                 macroalgae 13-16, seagrass 17, invertebrates 18-20, clams 21-23
//   Path light:   pathogen group fastest, then light band (UV-A, UV-B, PAR)
#pragma once

#include <array>

namespace pnlayout {

// Macroalgae, seagrass, invertebrates and clams.
struct BenthicConsts {
  std::array<float, 12> Vmax{};
  std::array<float, 12> vB{};
  std::array<float, 12> kb{};
  std::array<float, 1> cTn{};
  std::array<float, 1> Yes{};
  std::array<float, 4> Hmac{};
  std::array<float, 4> Kmac{};
  std::array<float, 4> Pcm{};
  std::array<float, 4> UNmax{};
  std::array<float, 4> UPmax{};
  std::array<float, 4> fresm{};
  std::array<float, 12> IZ{};
  std::array<float, 12> KIZ{};
  std::array<float, 12> KDOi{};
  std::array<float, 12> BDOi{};
  float BSmin = 0.0F;
  float BSmax = 0.0F;
  std::array<float, 12> km{};
  std::array<float, 12> ke{};
};

// Constants that several kinds of organism share, on composite slots.
struct BioConConsts {
  std::array<float, 13> IK{};
  std::array<float, 13> Ist{};
  std::array<int, 12> algt{};
  std::array<float, 12> KP{};
  std::array<float, 12> Po{};
  std::array<float, 12> KN{};
  std::array<float, 12> No{};
  std::array<float, 12> INmin{};
  std::array<float, 12> INmax{};
  std::array<float, 12> IPmin{};
  std::array<float, 12> IPmax{};
  std::array<float, 12> ICmin{};
  std::array<float, 12> ICmax{};
  std::array<float, 12> UNmax{};
  std::array<float, 12> UPmax{};
  std::array<float, 12> UCmax{};
  std::array<float, 22> vT{};
  std::array<float, 22> Tsta{};
  std::array<float, 22> Topt{};
  std::array<float, 22> Tmax{};
  std::array<float, 24> Sop{};
  std::array<float, 24> Bep{};
  std::array<float, 24> Aep{};
  std::array<float, 11> Ycc{};
};

// Pathogen groups 1-3.
struct PathConsts {
  std::array<float, 3> PathGthMaxRate{};
  std::array<float, 3> PathGthTempc1{};
  std::array<float, 3> PathGthTempc2{};
  std::array<float, 3> PathGthTempMin{};
  std::array<float, 3> PathGthTempMax{};
  std::array<float, 3> PathGthDOCLHalfSat{};
  std::array<float, 3> PathGthCellsToC{};
  std::array<float, 3> PathMortAt20C{};
  std::array<float, 3> PathMortTempMult{};
  std::array<float, 3> PathMortSalConst{};
  std::array<float, 3> PathMortAlpha{};
  std::array<float, 3> PathMortBeta{};
  std::array<float, 3> PathMortPHConst{};
  std::array<float, 3> PathMortDelta{};
  std::array<float, 3> PathMortPHHalfSat{};
  std::array<float, 3> PathMortDOCLFrac{};
  std::array<float, 9> PathLightInvRate{};    // (pathogen group, light band)
  std::array<float, 9> PathLightPHConst{};    // (pathogen group, light band)
  std::array<float, 9> PathLightPHHalfSat{};  // (pathogen group, light band)
  std::array<float, 9> PathLightDelta{};      // (pathogen group, light band)
  std::array<float, 9> PathLightSalConst{};   // (pathogen group, light band)
  std::array<float, 9> PathLightDOHalfSat{};  // (pathogen group, light band)
  std::array<float, 3> PathPredRateAt20C{};
  std::array<float, 3> PathPredTempMult{};
  std::array<float, 3> PathSettAt20C{};
  std::array<float, 3> PathSettAttachedFrac{};
  std::array<float, 3> PathResusAttachedFrac{};
  std::array<float, 3> PathResusRate{};
  std::array<float, 3> PathResusCritStress{};
  std::array<float, 3> PathResusHalfSat{};
};

struct BenthicBioConPathConsts {
  BenthicConsts benthic;
  BioConConsts bioCon;
  PathConsts path;
};

}  // namespace pnlayout
