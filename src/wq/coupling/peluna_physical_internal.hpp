// Helpers shared by the files of the lake coupling.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "wq/core/peluna_model.hpp"

namespace peluna_physical::detail {

// A cell, point or slot number as an index.
inline std::size_t At(int n) { return static_cast<std::size_t>(n); }

// A list-directed progress line of the debug report (one blank in front);
// the text is put together only when the line is written.
inline void DebugListLine(const peluna::Model& m, std::string_view text) {
  if (m.debug.file == nullptr || m.debug.currentStep <= 0) return;
  peluna::DebugLine(m.debug, " " + std::string(text));
}

}  // namespace peluna_physical::detail
