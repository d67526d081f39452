// Temperature response and nutrient limitations of the water-quality model:
// the per-cell factors that the biological and chemical processes multiply
// into their rates, and the element-wise minima that combine them.
//
// Every vector function writes its result into the span given first; the
// result's length is the number of cells, and each input must hold at least
// that many values (the result may share storage with an input). Arithmetic
// runs in double precision and each result is stored in single precision.
// None of them keeps state but FTNKept, whose memo of powers changes no
// value.
#pragma once

#include <optional>
#include <span>

#include "wq/core/peluna_params.hpp"

namespace peluna_utilities {

using CellValues = std::span<const float>;
using OptionalCellValues = std::optional<std::span<const float>>;

// Temperature response fT [-] of slot g at T [degC]: theta^(T-Tr) below
// Tsta (below Topt, with theta replaced by c theta, for seagrass), the
// high-temperature branch theta^(T-Tr) - theta^(k(T-a)) + b above, 0 above
// Tmax. Tr is 25 degC for the jellyfish slot and 20 degC for every other.
// Not bounded otherwise: it exceeds 1 above Tr and may be negative below Tmax.
float FTN(const peluna_params::TemperatureParams& p, int g, float T);
void FTN(std::span<float> fT, const peluna_params::TemperatureParams& p, int g, CellValues T);

// FTN, with theta^(T - Tr) kept for the arguments of recent calls. The
// groups of a step mostly share one theta, and every group meets the same
// temperatures in one step: theta^(T - Tr) of a temperature is then worked
// out once for all of them. What is kept is pow's own value for the same
// arguments, so the result is FTN's, bit for bit, whatever was asked before.
float FTNKept(const peluna_params::TemperatureParams& p, int g, float T);

// Nitrogen limitation [-] of nutrient slot g. Monod form over the available
// nitrogen A + B when A and B are given (both or neither), else the
// internal-store form over IN. Negative values are raised to 0; not limited
// above (the store form exceeds 1 above INmax).
void FN(std::span<float> fN, const peluna_params::NutrientParams& p, int g, OptionalCellValues IN,
        OptionalCellValues A = std::nullopt, OptionalCellValues B = std::nullopt);

// Phosphorus limitation [-] of nutrient slot g: PO4 / (PO4 - Po + KP) when
// PO4 is given (neither raised to 0 nor limited to 1: it exceeds 1 when
// Po > KP), else the internal-store form over IP.
void FP(std::span<float> fP, const peluna_params::NutrientParams& p, int g, OptionalCellValues IP,
        OptionalCellValues PO4 = std::nullopt);

// Silica limitation [-] of phytoplankton group g: a Monod form above the
// threshold Sio for the diatom groups, without bounds; 1 for the others.
void FSI(std::span<float> fSi, const peluna_params::NutrientParams& p, int g, CellValues Si);

// Limitation by a store X between the per-cell bounds Xmin and Xmax, in
// [0, 1]: 0 at or below Xmin and wherever the bounds are equal, 1 at or above
// Xmax, (1 - Xmin/X) Xmax / (Xmax - Xmin) between.
void FCHLA(std::span<float> f, CellValues X, CellValues Xmin, CellValues Xmax);

// Ammonium preference [-] of nutrient slot g (half-saturation constant KN):
// 0 where there is no ammonium, 1 where there is no nitrate.
void PN(std::span<float> pNH4, const peluna_params::NutrientParams& p, int g, CellValues NH4, CellValues NO3);

// Element-wise minima: each further vector replaces the running value where
// it is strictly smaller, so ties keep the earlier value and NaN never wins.
void MIN2(std::span<float> out, CellValues a, CellValues b);
void MIN3(std::span<float> out, CellValues a, CellValues b, CellValues c);
void MIN4(std::span<float> out, CellValues a, CellValues b, CellValues c, CellValues d);

}  // namespace peluna_utilities
