// Records of the benthic, composite biological and pathogen constants: one member per constant,
// sized by its shape, filled through the field bindings of the group tables
// in pnconst_benthic_biocon_path.cpp.
#pragma once

#include <array>
#include <string>

namespace pnlayout {

struct BenthicBioConPathConsts {};

}  // namespace pnlayout
