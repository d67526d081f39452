// Group-indexed parameters of the temperature response and the nutrient
// limitations, as the input layer fills them once before the first step and
// every process reads them afterwards.
//
// Slots are 0-based here. The input files number the temperature slots 1-22
// and the nutrient slots 1-12; the readers subtract 1 where they store a
// value, and the processes name their slot through the constants below.
#pragma once

#include <array>

namespace peluna_params {

// ---- temperature slots -------------------------------------------------------
inline constexpr int kNumTempSlots = 22;
inline constexpr int kTempSlotPhyto = 0;       // phytoplankton groups 0-6 -> slots 0-6
inline constexpr int kTempSlotJellyfish = 7;
inline constexpr int kTempSlotZoo = 8;         // zooplankton groups 0-4 -> slots 8-12
inline constexpr int kTempSlotFish = 13;       // fish groups 0-2 -> slots 13-15
inline constexpr int kTempSlotMacroalgae = 16; // macroalgae groups 0-3 -> slots 16-19
inline constexpr int kTempSlotSeagrass = 20;
inline constexpr int kTempSlotBacteria = 21;

// ---- nutrient slots ----------------------------------------------------------
inline constexpr int kNumNutrientSlots = 12;
inline constexpr int kNutSlotPhyto = 0;        // phytoplankton groups 0-6 -> slots 0-6
inline constexpr int kNutSlotJellyfish = 7;
inline constexpr int kNutSlotMacroalgae = 8;   // macroalgae groups 0-3 -> slots 8-11

// ---- phytoplankton groups (silica limitation) --------------------------------
inline constexpr int kNumPhytoGroups = 7;
inline constexpr int kFirstDiatomGroup = 5;    // groups 5 and 6 are diatoms

using TempSlotArray = std::array<float, kNumTempSlots>;
using NutrientSlotArray = std::array<float, kNumNutrientSlots>;
using PhytoGroupArray = std::array<float, kNumPhytoGroups>;

// Temperature response of every slot. vT, Tsta, Topt and Tmax come from the
// constants file; k, a, b and c from the fit of the high-temperature branch
// at initialisation.
struct TemperatureParams {
  TempSlotArray vT{};    // temperature multiplier theta [-]
  TempSlotArray Tsta{};  // degC; above it the response leaves the pure exponential
  TempSlotArray Topt{};  // degC; optimum
  TempSlotArray Tmax{};  // degC; above it the response is 0
  TempSlotArray k{};     // high-temperature branch v^(T-20) - v^(k(T-a)) + b
  TempSlotArray a{};
  TempSlotArray b{};
  float c = 0.0f;        // seagrass branch (c v)^(T-20) below Topt
};

// Nitrogen, phosphorus and silica limitation. Concentrations and stores in
// the units of the state columns they are applied to.
struct NutrientParams {
  NutrientSlotArray KN{};     // half-saturation constant of dissolved inorganic N
  NutrientSlotArray No{};     // threshold of dissolved inorganic N
  NutrientSlotArray INmin{};  // minimum internal N
  NutrientSlotArray INmax{};  // maximum internal N
  NutrientSlotArray KP{};     // half-saturation constant of phosphate
  NutrientSlotArray Po{};     // threshold of phosphate
  NutrientSlotArray IPmin{};  // minimum internal P
  NutrientSlotArray IPmax{};  // maximum internal P
  PhytoGroupArray KSi{};      // half-saturation constant of silica
  PhytoGroupArray Sio{};      // threshold of silica
};

}  // namespace peluna_params
