/*
 * Turns a keyword into a signed column number by linear search through the model's three name
 * lists.
 */
#include "wq/core/peluna_utilities.hpp"

#include <span>
#include <string>

#include "common/fixedtext.hpp"

namespace peluna_utilities {

namespace {

// The first match wins, so a name in two lists resolves to the earlier list.
int Lookup(std::span<const std::string> names3D, std::span<const std::string> names2D,
           std::span<const std::string> derived, int na3d, std::string_view keyword) {
  for (std::size_t i = 0; i < names3D.size(); ++i) {
    if (ftext::EqualPadded(names3D[i], keyword)) return static_cast<int>(i) + 1;
  }
  // Counting from 1 keeps 0 free for a failed lookup: j = 0 gives -1.
  for (std::size_t j = 0; j < names2D.size(); ++j) {
    if (ftext::EqualPadded(names2D[j], keyword)) return -(static_cast<int>(j) + 1);
  }
  // With na3d = 40, k = 0 gives 41.
  for (std::size_t k = 0; k < derived.size(); ++k) {
    if (ftext::EqualPadded(derived[k], keyword)) return na3d + static_cast<int>(k) + 1;
  }
  return PELUNA_NO_SUCH_WQ_ATTRIB;
}

}  // namespace

int GetPELUNAColNum(const peluna::Model& model, std::string_view keyword) {
  return Lookup(model.ident.names3D, model.ident.names2D, model.derived.tot_lookup, model.cols.na3d, keyword);
}

}  // namespace peluna_utilities
