// Records of the sediment and diagenesis constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_sediment.cpp. The sediment file's STATIC SEDIMENT and DYNAMIC
// SEDIMENT sections fill them; the layered diagenesis model takes the
// Diagenesis record as it is (wq/sediment, peluna_candi.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace pnlayout {

// Group Sediment: the static release rates (g/m^2/day) with their oxygen
// half-saturation constants (g/m^3), in the group's variable order.
struct StaticSedimentConsts {
  float SmpdocL = 0.0F, SmpdocR = 0.0F, KDOSdoc = 0.0F;
  float SmpdonL = 0.0F, SmpdonR = 0.0F, KDOSdon = 0.0F;
  float SmpdopL = 0.0F, SmpdopR = 0.0F, KDOSdop = 0.0F;
  float Smpsi = 0.0F, KDOSsi = 0.0F;
  float Smpnh4 = 0.0F, KDOSnh4 = 0.0F;
  float Smpno3 = 0.0F, KDOSno3 = 0.0F;
  float Smppo4 = 0.0F, KDOSpo4 = 0.0F;
  float rSOs = 0.0F, KSOs = 0.0F;  // sediment oxygen flux and its half saturation
  float SFe = 0.0F, KDOFe = 0.0F;
  float SMn = 0.0F, KDOMn = 0.0F;
  float SSu = 0.0F, KDOSu = 0.0F;
  float SAl = 0.0F, KDOAl = 0.0F;
  float SZn = 0.0F, KDOZn = 0.0F;
  float SAs = 0.0F, KDOAs = 0.0F;
  float SH = 0.0F, KDOH = 0.0F;
  float SNi = 0.0F, KDONi = 0.0F;
  float SCd = 0.0F, KDOCd = 0.0F;
  float SPb = 0.0F, KDOPb = 0.0F;
  float Thetased = 0.0F;  // temperature multiplier of the release rates
  float sedOrganicFrac = 0.0F;
  float sedPorosity = 0.0F;
  float resusRate = 0.0F;  // master resuspension rate
  float resusKT = 0.0F;
};

// Characters of the diagenesis method code (OMImitMethod).
inline constexpr std::size_t kMethodCodeLength = 5;

// Group Diagenesis, in the group's variable order (which is also the order
// in which the sediment file gives the values, the initial organic-matter
// profile last). The method code is kept as its five stored characters; it
// holds NUL characters until a sediment file sets it.
struct DiagenesisConsts {
  float db0 = 0.0F;
  int imix = 0;
  float xs = 0.0F, x1 = 0.0F, x2 = 0.0F;
  int irrg = 0;
  float alpha0 = 0.0F, xirrig = 0.0F, ventflow = 0.0F, w00 = 0.0F, p0 = 0.0F, p00 = 0.0F, bp = 0.0F;
  int torteq = 0;
  float an = 0.0F, aa = 0.0F, ab = 0.0F, xl = 0.0F;
  int maxnpts = 0;
  float docl2dic = 0.0F, donl2din = 0.0F, dopl2dip = 0.0F;
  float pocl2docl = 0.0F, ponl2donl = 0.0F, popl2dopl = 0.0F;
  float docr2docl = 0.0F, donr2donl = 0.0F, dopr2dopl = 0.0F;
  float pocr2docr = 0.0F, ponr2donr = 0.0F, popr2dopr = 0.0F;
  float pocvr2docr = 0.0F, ponvr2donr = 0.0F, popvr2dopr = 0.0F;
  float knh4ox = 0.0F, kno3ts = 0.0F, ksox = 0.0F, kmnox = 0.0F, kmnno3 = 0.0F, kfeox = 0.0F, kfesox = 0.0F;
  float kfe1ox = 0.0F, kfe2ox = 0.0F, kfe1no3 = 0.0F, kfe2no3 = 0.0F, kfesmn4 = 0.0F, kfesfe3 = 0.0F;
  float kfesppt = 0.0F, ktsfe3 = 0.0F, kpyrit = 0.0F, kmnfe = 0.0F, kmno2ts = 0.0F, kch4ox = 0.0F;
  float kch4so4 = 0.0F;
  float ko2 = 0.0F, kno3 = 0.0F, kmn = 0.0F, kfe = 0.0F, kso4 = 0.0F, kanh4 = 0.0F, kapo4 = 0.0F;
  int ibc2 = 0;
  int startSteady = 0;
  float flux_scale = 0.0F;
  float POMVR = 0.0F;
  float OM_top = 0.0F, OM_min = 0.0F, OM_cf = 0.0F, InitMinDepth = 0.0F;
  std::string OMImitMethod = std::string(kMethodCodeLength, '\0');
};

struct SedimentConsts {
  StaticSedimentConsts staticRelease;
  DiagenesisConsts diagenesis;
};

}  // namespace pnlayout
