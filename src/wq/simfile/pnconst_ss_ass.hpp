// Records of the suspended-solid and acid-sulfate-soil constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_ss_ass.cpp.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

struct SSASSConsts {};

}  // namespace pnlayout
