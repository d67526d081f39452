// Records of the organic-compound constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_orgcomp.cpp.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

struct OrgCompConsts {};

}  // namespace pnlayout
