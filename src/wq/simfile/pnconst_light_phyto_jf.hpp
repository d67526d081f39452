// Records of the light, phytoplankton and jellyfish constants: one member per
// variable of the groups General, Phyto and JF, in their order of definition,
// with the variable's slots (group g in slot g - 1; see the group tables in
// pnconst_light_phyto_jf.cpp for units and meaning). Every value starts at 0:
// a constant that no text section gives is written as 0.
#pragma once

#include <array>

namespace pnlayout {

// Light bands.
struct GeneralConsts {
  float base_NIRext = 0.0F;
  float base_PARext = 0.0F;
  float base_UVAext = 0.0F;
  float base_UVBext = 0.0F;
  float frac_SWThatIsUVA = 0.0F;
  float frac_SWThatIsUVB = 0.0F;
  float frac_SWThatIsPAR = 0.0F;
  float frac_SWThatIsNIR = 0.0F;
};

// Phytoplankton groups 1-7.
struct PhytoConsts {
  std::array<float, 7> Pmax{};
  std::array<float, 7> Kep{};
  std::array<float, 7> Sicon{};
  std::array<float, 7> KSi{};
  std::array<float, 7> Sio{};
  std::array<float, 7> KCa{};
  std::array<float, 7> IPcon{};
  std::array<float, 7> INcon{};
  std::array<float, 7> UNmax{};
  std::array<float, 7> UPmax{};
  std::array<float, 7> fres{};
  std::array<float, 7> fdom{};
  std::array<float, 7> kr{};
  std::array<float, 7> vR{};
  std::array<float, 7> krp{};
  std::array<float, 7> maxSP{};
  std::array<float, 7> c1{};
  std::array<float, 7> c3{};
  std::array<float, 7> c4{};
  std::array<float, 7> c5{};
  std::array<float, 7> IKm{};
  float pw20 = 0.0F;
  std::array<float, 7> dia{};
  std::array<float, 7> ws{};
  std::array<float, 7> tcpy{};
  float alpPy = 0.0F;
  std::array<float, 7> KTPy{};
  std::array<int, 7> phsal{};
  std::array<int, 7> phvel{};
  std::array<float, 7> DTphy{};
  std::array<float, 7> IXmin{};
  std::array<float, 7> IXmax{};
  std::array<float, 7> mX{};
  std::array<float, 7> NFixationRate{};
  std::array<float, 7> gthRedNFix{};
  std::array<float, 7> oth{};
  std::array<float, 7> min_pd{};
  std::array<float, 7> max_pd{};
};

// The jellyfish group.
struct JFConsts {
  std::array<float, 1> Jmax{};
  std::array<float, 1> Ycj{};
  std::array<float, 1> krj{};
  std::array<float, 1> fres{};
  std::array<float, 1> ke{};
  std::array<float, 1> KBODj{};
  std::array<float, 1> vuk{};
  std::array<float, 1> vdk{};
};

struct LightPhytoJFConsts {
  GeneralConsts general;
  PhytoConsts phyto;
  JFConsts jf;
};

}  // namespace pnlayout
