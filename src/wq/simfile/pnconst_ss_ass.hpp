// Records of the suspended-solid and acid-sulfate-soil constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_ss_ass.cpp. The sediment file's INORGANIC PARTICLE and ACID
// SULFATE sections fill them.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

// Group SS: slot i belongs to inorganic particle group i.
struct SSConsts {
  std::array<float, 6> denSS{};  // g/m^3; the sediment file gives none, it stays 0
  std::array<float, 6> des{};    // density of the particles, kg/m^3
  std::array<float, 6> diaSS{};  // diameter, m
  std::array<float, 6> tcs{};    // critical shear stress, N/m^2
  std::array<float, 6> KeSS{};   // specific attenuation
};

// Group ASS: nine parameters of four slots each, and 21 stoichiometric
// coefficients.
struct ASSConsts {
  std::array<float, 4> zASS{};  // m
  std::array<float, 4> KASS{};
  std::array<float, 4> sedDensity{};
  std::array<float, 4> AcidProdRate{};  // mol/kg
  std::array<float, 4> flux_bf{};       // /day
  std::array<float, 4> flux_rn{};       // /day
  std::array<float, 4> flux_rn_max{};   // mm
  std::array<float, 4> flux_rw_a{};
  std::array<float, 4> flux_rw_d{};  // /day
  std::array<float, 21> stoich{};
};

struct SSASSConsts {
  SSConsts ss;
  ASSConsts ass;
};

}  // namespace pnlayout
