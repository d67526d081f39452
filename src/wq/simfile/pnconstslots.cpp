/*
 * Looks up dimension lengths and multiplies them into value counts; a shape of rank 0 counts as
 * one value.
 */
#include "wq/simfile/pnconstslots.hpp"

namespace pnlayout {

int LengthOf(Dim dim) {
  const auto index = static_cast<std::size_t>(dim);
  if (index < kNumFixedDims) return FixedDimensions()[index].length;
  const DimensionDef& def = GroupDimension(dim);
  // GroupDimension answers an unknown dimension with its first entry, so the match has to be
  // checked before the length is used.
  return def.dim == dim ? def.length : kLengthFromData;
}

long long ValueCount(const Shape& shape) {
  long long count = 1;
  for (std::size_t k = 0; k < shape.rank; ++k) count *= LengthOf(shape.dims[k]);
  return count;
}

}  // namespace pnlayout
