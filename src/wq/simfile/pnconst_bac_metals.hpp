// Records of the bacteria, colour and metal constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_bac_metals.cpp.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

struct BacMetalsConsts {};

}  // namespace pnlayout
