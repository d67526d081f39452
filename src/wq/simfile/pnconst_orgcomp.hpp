// Records of the organic-compound constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_orgcomp.cpp.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

// Room in the organic-compound constants: five biologically active chemical
// components, each with a name of 12 characters, over the seven
// phytoplankton group slots.
inline constexpr int kOrgCompMaxComponents = 5;
inline constexpr int kOrgCompNameWidth = 12;
inline constexpr int kOrgCompGroups = 7;
inline constexpr int kOrgCompMatrixSize = kOrgCompMaxComponents * kOrgCompGroups;

// The matrices are indexed (component, phytoplankton group number), the
// component running fastest: slot (c - 1) + 5 * (g - 1) for component c and
// group g, counted from 1 (OrgCompSlot).
struct OrgCompConsts {
  int noch = 0;  // number of components in use, as read (at most 5)
  // The component names in order, each blank-padded to 12 characters once a
  // section has set them (empty before).
  std::array<std::string, kOrgCompMaxComponents> aoch{};
  std::array<float, kOrgCompMatrixSize> KX{};     // half saturation of the uptake
  std::array<float, kOrgCompMatrixSize> UXmax{};  // maximum uptake
  std::array<float, kOrgCompMatrixSize> IXmax{};  // maximum internal concentration
  std::array<float, kOrgCompMatrixSize> IXmin{};  // minimum internal concentration
  std::array<float, kOrgCompMatrixSize> Xo{};
  std::array<int, kOrgCompMatrixSize> ChmLimitationModel{};  // kind of limitation (toxicity type)

  bool operator==(const OrgCompConsts&) const = default;
};

// Slot of component c (1..5) and phytoplankton group g (1..7) in a matrix.
constexpr std::size_t OrgCompSlot(int c, int g) {
  return static_cast<std::size_t>((c - 1) + kOrgCompMaxComponents * (g - 1));
}

}  // namespace pnlayout
