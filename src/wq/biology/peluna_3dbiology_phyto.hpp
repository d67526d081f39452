// The phytoplankton step of the water-column biology and the functions of the
// phytoplankton groups it is built from.
//
// Cells are 0-based cell numbers (rows of WQ3D.a3d); the step's cell list
// gives them, and position k of the list is row k of WQ3F.a3d. Group numbers
// g run 1 to 7; i is the group's position in aphy.
//
// The step record WQ3F holds changes: the nutrient, organic-matter, oxygen
// and inorganic-carbon columns collect rates per day that the chemistry
// turns into changes, while the group's biomass column and its store
// columns receive the change over the step (new value - value at the start
// of the step, after the bounds of PHYTOLIMIT).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "wq/biology/bio_step.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_3dbiology {

using Cells = std::span<const int>;

// A configured group for one pass of the step: its position, its number and
// its store ordinals (0: the group carries no such store).
struct PhytoGroup {
  int i = 0;  // position in aphy, 0-based
  int g = 1;  // group number
  int IN = 0, IP = 0, IC = 0, TX = 0, NF = 0, DN = 0;
  std::size_t slot() const { return static_cast<std::size_t>(g - 1); }
};
PhytoGroup GroupAt(const peluna::Model& m, int i);

// Set-up of the step, once per run after the initialisation: refuses a
// configuration whose processes are not available yet and sizes the work
// arrays to the cells.
void SETUP_PHYTOPLANKTON(peluna::Model& m);

// One water-column biology step: the phytoplankton, then (when configured)
// the other organisms.
void DO3DBIOLOGY(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, Cells sedPoints, std::int64_t step);

// Every configured phytoplankton group over one step.
void PHYTOPLANKTON(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, std::int64_t step);

// Raises the group's biomass to its minimum in the listed cells and every
// sediment point with a bed (in.sedArea above 0), rescaling the internal stores first, then keeps every
// store between its ratio bounds (the density store between its densities).
// At a step where SettledFloorLeftToConversion holds, the sediment points
// are left as they are: the conversion takes their floor.
void PHYTOLIMIT(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                std::int64_t step);
// As above, with the sediment points with a bed already listed (BedPoints).
void PHYTOLIMIT(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                std::int64_t step, Cells bedPoints);

// The sediment points with a bed under the water (in.sedArea above 0), in
// their order, listed in the phytoplankton work; valid until the next call.
Cells BedPoints(peluna::Model& m, const peluna::BioStepInputs& in);

// Whether a settled store of the given survival turns into sediment carbon
// at this step: at the end of each survival period, counted from the step
// that begins the day (never at step 0).
bool SettledConverts(const peluna::Model& m, std::int64_t survivalSteps, std::int64_t step);

// Whether the floor of the group's settled biomass is left to the conversion
// of this step: the step converts the settled store, which it then clears,
// and nothing of the pass reads the settled biomass before (no internal
// store, no geochemical components). The floor of every other sediment
// point would be cleared unread.
bool SettledFloorLeftToConversion(const peluna::Model& m, const PhytoGroup& grp, std::int64_t step);

// Light limitation [0-1] of group g in each listed cell: the mean over the
// cell's thickness of the saturating (algt 2) or inhibited (algt 3) response.
void PHYTOLIGHT(std::span<float> out, const peluna::Model& m, const peluna::BioStepInputs& in, int g, Cells cells);

// Updates the carbon to chlorophyll-a ratio Ycc of group g: the mean store
// ratio with an internal carbon store, the Ambrose model without a fixed
// ratio, else the constant; held within 15 to 120 in chlorophyll units.
void PHYTOYCC(peluna::Model& m, int g, std::span<const float> fT, std::span<const float> B,
              std::optional<std::span<const float>> IC);

// The respiration cache of the group at position i of aphy: that of the first
// group before it with the same rate and temperature coefficient, bit for bit,
// if any. Such groups have one response at every temperature, so a later group
// takes the values an earlier one computed in the same step instead of
// repeating each evaluation; every entry still holds the response at exactly
// its temperature, under the same key.
using RespirationCacheType = peluna_utilities::ResponseCache<std::array<std::uint32_t, 2>>;
RespirationCacheType& RespirationCache(peluna::Model& m, int i);

// Respiration rate [1/day] of group g at the temperatures T.
void PHYTORESPIRATION(std::span<float> out, const peluna::Model& m, int g, std::span<const float> T);

// Salinity factor of group g at the salinities S, by its salinity class;
// notes the factor at position tsPos (and the mean with integrated series).
void PHYTOSALINITY(std::span<float> out, peluna::Model& m, int g, std::span<const float> S, int tsPos);

// At the first lit step of a day: the group's internal carbon store sets its
// daily minimum (CN) and, from the light of a clear day, its daily maximum
// (CX). fT: the group's temperature factor in each listed cell.
void MINMAX_IC(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
               std::span<const float> fT);

// What resuspension needs to know of one settled store.
struct SettledStore {
  int sedColumn = 0;     // column of the settled store in WQ3D.sed (read; debited in WQ3F.sed)
  int pocSedColumn = 0;  // column of the labile organic carbon in WQ3F.sed (credited at conversions)
  std::int64_t survivalSteps = 1;
  float alp = 0, KT = 0, tc = 0;  // resuspension rate, half-saturation mass, critical stress
  std::optional<int> g;           // the group, for its biomass (carbon conversion by Ycc)
  bool bookConversion = true;     // false: the converted store is not credited anywhere
  // What else the converted biomass holds at a fixed ratio (nitrogen and
  // phosphorus of a group without an internal store, silica of a diatom):
  // the column of WQ3F.sed credited (0: none) and the amount per unit of
  // settled biomass.
  struct Content {
    int sedColumn = 0;
    float perBiomass = 0.0f;
  };
  std::array<Content, 3> contents{};
  // The minimum the conversion raises each settled value to, where the
  // bounds of the pass left the sediment points unfloored.
  std::optional<float> floor;
};

// Resuspension rate [mass per volume per day] from the settled store into
// each listed bottom cell; at the end of each survival period the whole
// settled store of every sediment point turns into the sediment's organic
// matter instead (the amounts into the step record's settled entries). False
// where no rate was taken (a conversion, or resuspension off): out is then
// all 0.
bool PHYTORESUSPENSION(std::span<float> out, peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                       std::int64_t step, const SettledStore& store);

}  // namespace peluna_3dbiology
