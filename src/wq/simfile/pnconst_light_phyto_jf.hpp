// Records of the light, phytoplankton and jellyfish constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_light_phyto_jf.cpp.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

struct LightPhytoJFConsts {};

}  // namespace pnlayout
