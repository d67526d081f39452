// Records of the zooplankton and fish constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_zoop_fish.cpp.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

struct ZoopFishConsts {};

}  // namespace pnlayout
