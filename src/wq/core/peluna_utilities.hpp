// Keyword lookup of the water-quality columns.
#pragma once

#include <string_view>

#include "wq/core/peluna_model.hpp"

namespace peluna_utilities {

// The driver's name for a lookup that finds nothing.
inline constexpr int PELUNA_NO_SUCH_WQ_ATTRIB = 0;

// Column of a keyword: its position among the three-dimensional identifiers
// (spare entries included), else minus its position among the benthic
// identifiers, else na3d + k for the k-th derived output, else 0. Texts are
// compared blank-padded, case kept. Valid once the model is configured; a
// search by name, for set-up only.
int GetPELUNAColNum(const peluna::Model& model, std::string_view keyword);

}  // namespace peluna_utilities
