// The two queries through which the processes read the light field.
#include <array>
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/stop.hpp"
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
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float k = m.light.Extinction(cells[i], b);
    out[i] = k < 0.0f ? 0.0f : k;
  }
}

}  // namespace peluna_light
