// The underwater light field of the water-quality model: per cell and band
// the light that reaches the cell and the extinction coefficient of its
// water, with the day length and first-light flag that the light step leaves
// for the phytoplankton. Sized once at set-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace peluna {

// Light bands, in the order of every per-band array and constant.
inline constexpr int kBandNIR = 0;
inline constexpr int kBandPAR = 1;
inline constexpr int kBandUVA = 2;
inline constexpr int kBandUVB = 3;
inline constexpr int kNumLightBands = 4;

struct LightState {
  int ngrids = 0;
  // Per cell the four bands contiguous. Light in uE/m2/s (5 per W/m2); under
  // the lake model the light reaching the top of the cell, 0 above the water.
  std::vector<float> LightIntensity;
  std::vector<float> LightExtinction;  // /m
  std::vector<float> bandWork;         // one band's light over the cells, during the light step
  float dayLength = 0.0f;              // h, of the current day
  // The whole day of the year and the latitude's bit pattern the day
  // length was last worked out for (kept while dayLengthKnown).
  int dayLengthDay = 0;
  std::uint32_t dayLengthLatitude = 0;
  bool dayLengthKnown = false;
  int sunriseFlag = 0;                 // 1 in the first lit step after darkness
  // The surface cells of the lake's two lists, as last found (-1 before).
  int surfaceCell1 = -1;
  int surfaceCell2 = -1;
  // Under the lake model, the cells the surface map marks as surface cells,
  // listed by the first band of a light step for the bands after it.
  std::vector<int> litCells;
  // The grid's mapEdition that litCells and the two surface cells were
  // listed from; 0 until listed.
  unsigned long long litCellsEdition = 0;
  // Under the lake model, the cells the last light step may have lit (a
  // cell may repeat): those listed and those of the two stretches of cells
  // [first, last). Every other cell holds no light in any band, so the next
  // step clears only these. After a light step that lit every cell (the
  // other drivers, or one with a debug report), `litEverywhere` stands
  // instead.
  std::vector<int> lightCells;
  std::array<std::array<int, 2>, 2> lightRanges{};
  bool litEverywhere = false;
  // Per two-dimensional point of the other drivers' grids: the cell the
  // light has reached in its column, during the light step.
  std::vector<int> columnCell;
  // Per cell and band (as the arrays above), the attenuation factor
  // exp(-K dz) across the cell under the lake model, with the bit patterns
  // of the K and dz it was computed from.
  struct AttenuationMemo {
    std::uint32_t K;
    std::uint32_t dz;
    float factor;
  };
  static constexpr std::uint32_t kUnsetKey = 0x7fc0dead;  // a quiet NaN
  std::vector<AttenuationMemo> attenuation;
  // During the lake's light step, the memo entries (cell * bands + band)
  // whose factors are to be worked out again: each at most once.
  std::vector<std::uint32_t> staleAttenuations;
  // During the lake's light step, the passes of light down the columns in
  // their order: (the cell the light leaves, the cell it enters).
  std::vector<std::array<int, 2>> passes;
  // What dims PAR in a cell with water, listed at each extinction update
  // in the order it is added: a constituent's offset in a row of the state
  // and its specific extinction.
  struct ExtinctionTerm {
    std::size_t offset;
    float coefficient;
  };
  std::vector<ExtinctionTerm> extinctionTerms;
  // Per block of kBlock cells (the last one may be shorter), non-zero when
  // every cell of the block holds the base extinction `blockBase` (bit
  // patterns, per band) in every band, as the extinction update left it.
  static constexpr int kBlock = 8;
  std::vector<std::uint8_t> blockAtBase;
  std::array<std::uint32_t, kNumLightBands> blockBase{};
  // Per block as above, non-zero when the step's light views last took the
  // block with no thickness, no light in any band and the base extinction
  // `viewsBase` (bit patterns, per band), which give the same views again.
  // Cleared whenever the views are made anew.
  std::vector<std::uint8_t> viewsBlockDark;
  std::array<std::uint32_t, kNumLightBands> viewsBase{};

  float& Intensity(int cell, int band) { return LightIntensity[Index(cell, band)]; }
  float Intensity(int cell, int band) const { return LightIntensity[Index(cell, band)]; }
  float& Extinction(int cell, int band) { return LightExtinction[Index(cell, band)]; }
  float Extinction(int cell, int band) const { return LightExtinction[Index(cell, band)]; }

 private:
  static std::size_t Index(int cell, int band) {
    return static_cast<std::size_t>(cell) * kNumLightBands + static_cast<std::size_t>(band);
  }
};

}  // namespace peluna
