// Dissolved oxygen of the water column.
//
// OXYGEN runs once per water-quality step with nutrients, after the biology
// has added its oxygen rates to the step record and before the carbon and
// nutrient steps. It returns the new oxygen of every listed cell: start value
// plus the biology, re-aeration at the surface (saturation after Weiss 1970,
// corrected for the site's altitude and the water vapour of the air; transfer
// velocity from the wind at 10 m and the Schmidt number), nitrification (whose
// ammonium and nitrate rates it adds too), the static sediment oxygen demand
// of the bottom cells (whose carbon it adds to DIC with inorganic carbon) and
// the benthic plants' exchange; never below 1e-10. The step stores the result
// in the oxygen column of WQ3F. Concentrations g/m^3, rates per day.
#pragma once

#include <span>

#include "wq/chemistry/nutrient_state.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_oxygen {

// The new oxygen of every listed cell, valid until the next call.
std::span<const float> OXYGEN(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);

// pH factor of nitrification, element by element: 0 up to pH 5.5, rising to
// 1 at 7.1, 1 up to 7.9, falling to 0 at 9.0, 0 above.
void NITRFPHFUNCTION(std::span<float> f, std::span<const float> pH);

// Correction of the oxygen saturation for the air pressure at the site.
struct PressureCorrection {
  float P = 0.0f;   // kPa, air pressure at the altitude
  float Pw = 0.0f;  // kPa, water vapour pressure at the air temperature
  float Cp = 0.0f;  // factor on the sea-level saturation
};
PressureCorrection SaturationPressure(float altitude_m, float airTemperature_degC);

}  // namespace peluna_oxygen
