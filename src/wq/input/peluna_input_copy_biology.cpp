// Copies of the light, phytoplankton and composite biological constants into
// the parameter store.
#include <algorithm>
#include <string>

#include "common/stop.hpp"
#include "wq/input/peluna_input_constants.hpp"

namespace peluna_input::copy {

namespace pp = peluna_params;

// The General record (light bands) is being filled in its family file; the
// copy of its eight values into baseExtinction and shortwaveFraction (band
// order NIR, PAR, UVA, UVB) is written against it once it holds them.
bool General(const ConstantsTarget& /*target*/) { return true; }

// The Phyto record likewise: its 36 vectors of seven groups and two scalars
// go to the arrays of the same names, UNmax and UPmax to slots 0-6 of the
// composite uptake arrays (Place), KSi and Sio to the nutrient parameters.
bool Phyto(const ConstantsTarget& /*target*/) { return true; }

// The BioCon record likewise: every composite array slot for slot, the
// temperature arrays through CompositeTemperature with the Bac record's
// values; its UNmax and UPmax are not copied (the phytoplankton and benthic
// groups fill those).
bool BioCon(const ConstantsTarget& /*target*/) { return true; }

void CompositeTemperature(std::span<const float> composite, float bacteria, pp::TempSlotArray& slots) {
  if (composite.size() != slots.size()) {
    zlt::Stop("CompositeTemperature:  " + std::to_string(composite.size()) + " values for " +
              std::to_string(slots.size()) + " temperature slots");
  }
  std::copy(composite.begin(), composite.end(), slots.begin());
  slots[pp::kTempSlotBacteria] = bacteria;
}

}  // namespace peluna_input::copy
