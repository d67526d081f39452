// Helpers shared by the files of the diagenesis model.
#pragma once

#include <cmath>

#include "wq/sediment/peluna_candi.hpp"

namespace peluna_candi::detail {

// Porosity at depth x [cm]: from p0 at the interface towards p00 at depth
// with the attenuation bp [1/cm]; constant p0 without attenuation.
inline double Porosity(const CandiConstants& k, double x) {
  if (k.bp == 0.0 || k.p0 - k.p00 == 0.0) return k.p0;
  return k.p00 + (k.p0 - k.p00) * std::exp(-k.bp * x);
}

}  // namespace peluna_candi::detail
