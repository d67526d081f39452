// The two queries through which the processes read the light field.
#include <array>
#include <cmath>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/stop.hpp"
#include "common/widevectors.hpp"
#include "wq/core/peluna_utilities_support.hpp"
#include "wq/transport/peluna_light.hpp"

namespace peluna_light {

namespace {

constexpr float kLightPerWatt = 5.0f;  // uE/m2/s per W/m2
constexpr int kTotal = peluna::kNumLightBands;  // the four bands summed

// The band an option names, PAR when none is given; -1 when it names none.
int BandOf(std::optional<std::string_view> option, bool totalAllowed) {
  if (!option) return peluna::kBandPAR;
  constexpr std::array<std::string_view, 5> kNames = {"NIR", "PAR", "UVA", "UVB", "TOTAL"};
  const auto text = ftext::TrimRight(*option);
  for (int b = 0; b < static_cast<int>(kNames.size()); ++b) {
    if (text == kNames[static_cast<std::size_t>(b)]) return b == kTotal && !totalAllowed ? -1 : b;
  }
  return -1;
}

#if defined(__x86_64__)
const bool kWideVectors = zlt::HasWideVectors();

// GetExtcn's values eight cells at a time, as one at a time gives them (a
// negative value is 0, anything else, not-a-number too, stays); returns how
// many cells it took.
[[gnu::target("avx2")]] [[gnu::noinline]] std::size_t ExtinctionsWide(float* out, const float* extinction,
                                                                    const int* cells, std::size_t n, int band) {
  const __m256i bandOffset = _mm256_set1_epi32(band);
  const __m256 zero = _mm256_setzero_ps();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i));
    const __m256i at = _mm256_add_epi32(_mm256_slli_epi32(c, 2), bandOffset);
    const __m256 k = _mm256_i32gather_ps(extinction, at, 4);
    _mm256_storeu_ps(out + i, _mm256_blendv_ps(k, zero, _mm256_cmp_ps(k, zero, _CMP_LT_OQ)));
  }
  return i;
}
#endif

[[noreturn]] void UnknownBand(std::string_view routine) {
  zlt::Out() << "  ERROR: in " << routine << "(), bandwidth option not recognised.\n  STOPPING\n";
  zlt::Stop();
}

}  // namespace

void GetLight(std::span<float> out, const peluna::Model& m, std::span<const int> cells,
              std::optional<std::string_view> band, std::string_view units, std::string_view position) {
  const int b = BandOf(band, true);
  if (b < 0) UnknownBand("GetLight");
  peluna_utilities::detail::RequireLength("GetLight", out.size(), cells.size());
  const auto& light = m.light;
  const auto p = ftext::TrimRight(position);
  const bool bottom = p == "bot" || p == "BOT";
  const bool watts = ftext::TrimRight(units) == "W/m2";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int c = cells[i];
    const float dz = bottom ? m.grid.DWQ.DZ[static_cast<std::size_t>(c)] : 0.0f;
    // Carried through the cell's thickness, band by band, on request.
    auto inBand = [&](int band) {
      const float top = light.Intensity(c, band);
      return bottom ? top * std::exp(-light.Extinction(c, band) * dz) : top;
    };
    float r = 0.0f;
    if (b == kTotal) {
      for (int k = 0; k < peluna::kNumLightBands; ++k) r += inBand(k);
    } else {
      r = inBand(b);
    }
    if (watts) r /= kLightPerWatt;
    out[i] = r < 0.0f ? 0.0f : r;
  }
}

void GetExtcn(std::span<float> out, const peluna::Model& m, std::span<const int> cells,
              std::optional<std::string_view> band) {
  const int b = BandOf(band, false);
  if (b < 0) UnknownBand("GetExtcn");
  peluna_utilities::detail::RequireLength("GetExtcn", out.size(), cells.size());
  std::size_t i = 0;
#if defined(__x86_64__)
  // Four bands a cell: the index of a value fits an int, as the grid is small.
  static_assert(peluna::kNumLightBands == 4);
  if (kWideVectors && m.light.LightExtinction.size() < std::size_t{1} << 31) {
    i = ExtinctionsWide(out.data(), m.light.LightExtinction.data(), cells.data(), cells.size(), b);
  }
#endif
  for (; i < cells.size(); ++i) {
    const float k = m.light.Extinction(cells[i], b);
    out[i] = k < 0.0f ? 0.0f : k;
  }
}

}  // namespace peluna_light
