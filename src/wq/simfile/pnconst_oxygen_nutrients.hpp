// Records of the oxygen and nutrient-cycle constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_oxygen_nutrients.cpp.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

struct OxygenNutrientConsts {};

}  // namespace pnlayout
