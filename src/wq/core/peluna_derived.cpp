#include "wq/core/peluna_derived.hpp"

#include "common/stop.hpp"

namespace peluna_derived {

void CALCDERIVEDVALUES(peluna_main::WQModel& model) {
  if (!model.initialised) zlt::Stop("CALCDERIVEDVALUES:  the water-quality model has not been initialised");
}

}  // namespace peluna_derived
