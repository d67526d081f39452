// The integrated series: the whole water body on every print step.
//
// A water-column quantity x is weighted by the volume V(n) of each
// processing cell (layer area times thickness under the lake, bed area of
// the cell's sediment point times thickness under the other drivers):
// mean m = sum x V / Vt, variance sum (x - m)^2 V / Vt. A benthic quantity
// is weighted likewise by the bed area of each processing point. Sums run
// in double precision.
//
// The selected fish group is taken from the water column, where fish live,
// as in the main rows. Totals of phosphorus and nitrogen are sums of the
// separate means of their parts; their variances, and that of oxygen, are
// not computed (-9999.0).
#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>

#include "wq/output/peluna_timeseries.hpp"

namespace peluna_fileio {

namespace {

constexpr int kFields = 24;  // the time and 23 quantities
constexpr float kNotComputed = -9999.0f;
constexpr float kNoSolids = -999.9f;

struct Moments {
  float mean = 0.0f;
  float variance = 0.0f;
};

// Weighted mean and variance of value(k) over the members k with weight(k);
// 0 and 0 without weight.
template <typename Members, typename Weight, typename Value>
Moments Weighted(const Members& members, double total, Weight weight, Value value) {
  if (!(total > 0.0)) return {};
  double sum = 0.0;
  for (int k : members) sum += static_cast<double>(value(k)) * weight(k);
  const double mean = sum / total;
  double squares = 0.0;
  for (int k : members) {
    const double d = static_cast<double>(value(k)) - mean;
    squares += d * d * weight(k);
  }
  return {static_cast<float>(mean), static_cast<float>(squares / total)};
}

int ListColumn(const std::vector<int>& list, int pos) {
  return pos >= 1 && pos <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(pos - 1)] : 0;
}
int Pair(const std::vector<int>& pair, std::size_t which) { return which < pair.size() ? pair[which] : 0; }

}  // namespace

void PRINTITS(const peluna::Model& model, const SeriesStep& step, std::span<const int> cells,
              std::span<const int> points, peluna_units::Units& units, TimeSeriesFiles& ts) {
  using peluna::kLabile;
  using peluna::kRefractory;
  const auto& c = model.cols;
  const auto& sw = model.sw;
  const auto& cfg = model.config;
  const bool lake = model.run.DriverID == peluna::kDriverTOVRAL;

  // Volumes of the processing cells (m^3), total volume, bed area and deepest top.
  std::fill(ts.volume.begin(), ts.volume.end(), 0.0f);
  double Vt = 0.0;
  double At = 0.0;
  float deepest = -std::numeric_limits<float>::max();
  for (int n : cells) {
    const auto k = static_cast<std::size_t>(n);
    const int p = step.BOT2SED[k];
    const float area = p == peluna::kNoCell ? 0.0f : step.sedArea[static_cast<std::size_t>(p)];
    ts.volume[k] = step.DZ[k] * (lake ? step.layerArea[k] : area);
    Vt += ts.volume[k];
    At += area;
    deepest = std::max(deepest, step.LZ[k]);
  }

  const std::span<const float> volume(ts.volume);
  auto byVolume = [&](auto value) {
    return Weighted(cells, Vt, [&](int n) { return volume[static_cast<std::size_t>(n)]; }, value);
  };
  auto column = [&](int col) { return byVolume([&](int n) { return model.WQ3D.a3d(n, col); }); };
  // A column that is not there writes what its process being off writes.
  auto optional = [&](bool on, int col, Moments off = {}) { return on && col > 0 ? column(col) : off; };
  auto benthic = [&](bool on, int col) {
    if (!on || col <= 0) return Moments{};
    const int sc = c.SedColumnOf(col);
    return Weighted(points, At, [&](int p) { return step.sedArea[static_cast<std::size_t>(p)]; },
                    [&](int p) { return model.WQ3D.sed(p, sc); });
  };
  auto perCell = [&](std::span<const float> values, float scale) {
    return byVolume([&](int n) { return values[static_cast<std::size_t>(n)] / scale; });
  };
  // The sum of the means of the parts that exist.
  auto total = [&](std::initializer_list<int> parts) {
    float sum = 0.0f;
    for (int col : parts) sum += optional(true, col).mean;
    return Moments{sum, kNotComputed};
  };

  std::array<Moments, kFields + 1> f{};
  f[2] = optional(step.gsPos != 0, ListColumn(c.colPhyto, step.gsPos));
  f[3] = optional(step.jesPos != 0, ListColumn(c.colJelly, step.jesPos));
  f[4] = optional(step.zsPos != 0, ListColumn(c.colZoop, step.zsPos));
  f[5] = optional(step.fsPos != 0, ListColumn(c.colFish, step.fsPos));
  f[6] = benthic(cfg.nmac != 0, ListColumn(c.colMacro, step.ms));
  f[7] = benthic(cfg.nsea != 0, ListColumn(c.colSeagrass, step.ss));
  f[8] = benthic(cfg.ninv != 0, ListColumn(c.colInvert, step.ivs));
  if (sw.simNutrients) {
    f[9] = optional(true, c.colDO);
    if (c.colDO > 0) f[9].variance = kNotComputed;
    f[12] = optional(true, c.colPO4);
    f[13] = optional(true, c.colNO3);
    f[14] = optional(true, c.colNH4);
    const bool ref = sw.simRefractory;
    const int pip = sw.simSSOL ? c.colPIP : 0;
    const int pin = sw.simSSOL ? c.colPIN : 0;
    f[15] = total({Pair(c.colDOP, kLabile), Pair(c.colPOP, kLabile), c.colPO4, ref ? Pair(c.colDOP, kRefractory) : 0,
                   ref ? Pair(c.colPOP, kRefractory) : 0, pip});
    f[16] = total({Pair(c.colDON, kLabile), Pair(c.colPON, kLabile), c.colNO3, c.colNH4,
                   ref ? Pair(c.colDON, kRefractory) : 0, ref ? Pair(c.colPON, kRefractory) : 0, pin});
    f[10] = optional(true, Pair(c.colPOC, kLabile));
    f[11] = optional(ref, Pair(c.colPOC, kRefractory));
  }
  f[17] = optional(sw.simSSOL, ListColumn(c.colSSOL, step.ssolPos), {kNoSolids, kNoSolids});
  f[18] = optional(cfg.dicf, c.colPH, {kNeutralPH, 0.0f});
  f[19] = optional(cfg.colf, c.colCOL);
  if (sw.simLight) {
    f[20] = optional(true, c.colEXTC);
    f[21] = perCell(step.lightPAR, kLightPerWm2);
  }
  f[22] = {step.wqShortwave, 0.0f};
  f[23] = perCell(step.temperature, 1.0f);
  f[24] = perCell(step.salinity, 1.0f);

  auto writeRow = [&](const ffmt::Format& format, float Moments::*which) {
    ts.row.clear();
    ffmt::FormatWriter w(format, ts.row);
    w << step.wqTime;
    for (std::size_t k = 2; k <= kFields; ++k) w << f[k].*which;
    w.End();
  };
  writeRow(ts.integratedMeansRow, &Moments::mean);
  units.Write(ts[Series::AllVariablesITS], ts.row);
  ts.row.clear();
  ts.volumeAndAreaRow.Write(ts.row, step.wqTime, static_cast<float>(Vt), static_cast<float>(At), deepest);
  units.Write(ts[Series::VolAndAreaWC], ts.row);
  writeRow(ts.integratedVariancesRow, &Moments::variance);
  units.Write(ts[Series::AllVariablesVAR], ts.row);
}

}  // namespace peluna_fileio
