// Light in the water column, in four bands (NIR, PAR, UVA, UVB): the
// extinction coefficient of every cell from the water's base extinction and
// the attenuating constituents (phytoplankton, organic carbon, suspended
// solids; PAR only), the surface light from the short-wave irradiance, and
// its attenuation down the lake's columns, each cell receiving the light
// that leaves the bottom of the cell above it: L(below) = L * exp(-K dz).
// The PAR extinction goes into the state column EXTC, which the lake takes
// as its layers' absorption coefficient. The light step also works out the
// day length and whether the step is the first lit one after darkness.
//
// Light is held in uE/m2/s, 5 per W/m2. Everything is single precision.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "wq/core/peluna_model.hpp"

namespace peluna_light {

// What the light step needs of the step besides the state.
struct LightStep {
  float dayOfYear = 0.0f;          // day of the year with its fraction, of the model time
  float surfaceIrradiance = 0.0f;  // W/m2, short wave at the water surface
  // The lake's surface cells have been found and listed in this step already
  // (by an earlier band: the grid does not change between the bands).
  bool surfaceCellsFound = false;
};

// Sizes the light field for the model's cells: no light, and each band's
// base extinction, a negative base extinction being taken as 0 from here on.
void SetupLight(peluna::Model& model);

// The light step: extinction from the state, its PAR band into column EXTC,
// then the light of the four bands in every cell. Under the one-layer
// drivers (3, 4, 5) a cell holds the light of its middle, elsewhere that of
// its top; under NAVRO (1) each point has its own short wave
// (HYS.SHORTWAVE, one value per point) and the ghost cell below a column
// holds the light reaching the bed.
void DOLIGHT(peluna::Model& model, const LightStep& step);

// Extinction of every cell and band: the base extinction, plus in PAR and
// in cells that hold water the attenuation of the constituents.
void UPDATEEXTINCTION(peluna::Model& model);

// The light of one band in every cell (out: ngrids values). The PAR band also
// sets the day length and the first-light flag, comparing with the PAR light
// of the previous step.
void ATTENUATELIGHT(peluna::Model& model, int band, const LightStep& step, std::span<float> out);

// Day length (h) on day `day` of the year at `latitude` (deg, north
// positive): 24 h of polar day, 0 h of polar night.
float DayLength(float day, float latitude);

// The light of each listed cell in a band: "NIR", "PAR", "UVA", "UVB" or
// "TOTAL" (the four summed), PAR when none is given; units "W/m2" give W/m2;
// position "bot" or "BOT" the light at the bottom of the cell. Options are
// compared with trailing blanks removed, case kept; another band (an empty
// text too) stops the run. Negative values are returned as 0.
void GetLight(std::span<float> out, const peluna::Model& model, std::span<const int> cells,
              std::optional<std::string_view> band = std::nullopt, std::string_view units = {},
              std::string_view position = {});

// The extinction (/m) of each listed cell in a band ("TOTAL" is not one).
void GetExtcn(std::span<float> out, const peluna::Model& model, std::span<const int> cells,
              std::optional<std::string_view> band = std::nullopt);

}  // namespace peluna_light
