#include "wq/core/peluna_utilities.hpp"

#include "common/fixedtext.hpp"

namespace peluna_utilities {

int GetPELUNAColNum(const peluna_main::WQModel& model, std::string_view keyword) {
  for (std::size_t i = 0; i < model.names3D.size(); ++i) {
    if (ftext::EqualPadded(model.names3D[i], keyword)) return static_cast<int>(i) + 1;
  }
  for (std::size_t j = 0; j < model.names2D.size(); ++j) {
    if (ftext::EqualPadded(model.names2D[j], keyword)) return -(static_cast<int>(j) + 1);
  }
  for (std::size_t k = 0; k < model.tot_lookup.size(); ++k) {
    if (ftext::EqualPadded(model.tot_lookup[k], keyword)) return model.na3d + static_cast<int>(k) + 1;
  }
  return PELUNA_NO_SUCH_WQ_ATTRIB;
}

}  // namespace peluna_utilities
