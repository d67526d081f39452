// Helpers shared by the layer-list sources; not part of the module's
// interface.
#pragma once

#include <cstddef>
#include <string_view>

#include "hydro/lake/layerlistclass.hpp"

namespace layerlistclass::detail {

inline layerclass::Layer& L(LayerList& thisLL, int i) { return thisLL.Layer[static_cast<std::size_t>(i)]; }
inline const layerclass::Layer& L(const LayerList& thisLL, int i) {
  return thisLL.Layer[static_cast<std::size_t>(i)];
}

// The bottom-boundary-layer partners are carried by the lists but their
// share of splitting, combining and heating is not built yet: a run that
// reaches it stops here rather than leave the partners inconsistent.
[[noreturn]] void BBLMixingNotYetSupported(std::string_view routine);

}  // namespace layerlistclass::detail
