// Records of the sediment and diagenesis constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_sediment.cpp.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

struct SedimentConsts {};

}  // namespace pnlayout
