// The salinity-class series: the water-quality state by salinity class.
//
// A class gathers the wet cells whose salinity s satisfies lower <= s < upper
// (each class tested on its own, so bounds that do not increase give empty or
// overlapping classes; a salinity that is not a number is in no class) and
// the sediment points whose bottom cell is such a cell. Means and variances
// are weighted by cell volume and summed in double precision. A class whose
// volume is below 1e-6 m^3 writes rows of "nan".
#include <algorithm>
#include <array>

#include "wq/core/peluna_reports.hpp"
#include "wq/output/peluna_timeseries.hpp"

namespace peluna_fileio {

namespace {

constexpr float kMinClassVolume = 1.0e-6f;  // m^3
constexpr std::string_view kNan = "   nan    ";
// Fields of quantities that the configuration does not hold.
constexpr float kAbsent = -999.9f;

constexpr int kFields = 24;  // the time and 23 quantities

bool InClass(float s, float lower, float upper) { return s >= lower && s < upper; }

struct Moments {
  float mean = 0.0f;
  float variance = 0.0f;
};

// Volume-weighted mean and variance of value(n) over the class cells.
template <typename Value>
Moments Weighted(std::span<const int> cells, std::span<const float> volume, double totalVolume, Value value) {
  double sum = 0.0;
  for (int n : cells) sum += static_cast<double>(value(n)) * volume[static_cast<std::size_t>(n)];
  const double mean = sum / totalVolume;
  double squares = 0.0;
  for (int n : cells) {
    const double d = static_cast<double>(value(n)) - mean;
    squares += d * d * volume[static_cast<std::size_t>(n)];
  }
  return {static_cast<float>(mean), static_cast<float>(squares / totalVolume)};
}

}  // namespace

void PRINTSALDIVTS(const peluna::Model& model, const SeriesStep& step, peluna_units::Units& units,
                   TimeSeriesFiles& ts) {
  using peluna::kLabile;
  using peluna::kRefractory;
  const auto& c = model.cols;
  const auto& sw = model.sw;
  const auto& cfg = model.config;
  const auto& bounds = model.configExtras.SAL_lower;
  const auto& grid = model.grid;
  const bool lake = model.run.DriverID == peluna::kDriverTOVRAL;

  // Cell volumes of the wet cells, m^3; every other cell has none.
  std::fill(ts.volume.begin(), ts.volume.end(), 0.0f);
  for (int n : step.wetCells) {
    const auto k = static_cast<std::size_t>(n);
    const float area = lake ? step.layerArea[k] : step.sedArea[static_cast<std::size_t>(grid.CELL2COL[k])];
    ts.volume[k] = step.DZ[k] * area;
  }

  const int nsdiv = std::min<int>(static_cast<int>(ts.salinity.size()), static_cast<int>(bounds.size()) - 1);
  for (int i = 0; i < nsdiv; ++i) {
    const float lower = bounds[static_cast<std::size_t>(i)];
    const float upper = bounds[static_cast<std::size_t>(i) + 1];
    const SalinityClassFiles& files = ts.salinity[static_cast<std::size_t>(i)];

    peluna::DebugLine(model.debug, "Start 3D salinity points packing");
    ts.classCells.clear();
    double V = 0.0;
    for (int n : step.wetCells) {
      if (InClass(step.salinity[static_cast<std::size_t>(n)], lower, upper)) {
        ts.classCells.push_back(n);
        V += ts.volume[static_cast<std::size_t>(n)];
      }
    }
    peluna::DebugLine(model.debug, "3D salinity points packing OK");
    peluna::DebugLine(model.debug, "Start 2D salinity points packing");
    // A point whose column holds no water has no bottom cell and is in no class.
    ts.classPoints.clear();
    double A = 0.0;
    for (int q : step.sedPoints) {
      const int bottom = grid.ColMap(grid.BottomRow(), q);
      if (bottom != peluna::kNoCell && InClass(step.salinity[static_cast<std::size_t>(bottom)], lower, upper)) {
        ts.classPoints.push_back(q);
        A += step.sedArea[static_cast<std::size_t>(q)];
      }
    }
    peluna::DebugLine(model.debug, "2D salinity points packing OK");
    peluna::DebugLine(model.debug, "Start salinity-divided time series output");

    ts.row.clear();
    if (ts.classCells.empty() || V < kMinClassVolume) {
      {
        ffmt::FormatWriter w(ts.classEmptyRow, ts.row);
        w << step.wqTime;
        for (int f = 0; f < kFields + 1; ++f) w << kNan;
        w.End();
      }
      units.Write(files.means, ts.row);
      ts.row.clear();
      ts.classVolumeRow.Write(ts.row, step.wqTime, 0.0f, 0.0f);
      units.Write(files.volume, ts.row);
      ts.row.clear();
      {
        ffmt::FormatWriter w(ts.classEmptyRow, ts.row);
        w << step.wqTime;
        for (int f = 0; f < kFields; ++f) w << kNan;
        w.End();
      }
      units.Write(files.variances, ts.row);
      continue;
    }

    // Fields 2 to 24; fields 5 to 8 are not computed for a class.
    std::array<Moments, kFields + 1> f{};
    const std::span<const int> cells(ts.classCells);
    const std::span<const float> volume(ts.volume);
    auto column = [&](int col) {
      return Weighted(cells, volume, V, [&](int n) { return model.WQ3D.a3d(n, col); });
    };
    auto optional = [&](bool on, int col, Moments off) { return on && col > 0 ? column(col) : off; };
    auto perCell = [&](std::span<const float> values, float scale) {
      return Weighted(cells, volume, V, [&](int n) { return values[static_cast<std::size_t>(n)] / scale; });
    };
    auto positioned = [&](int pos, const std::vector<int>& list) {
      const bool there = pos >= 1 && pos <= static_cast<int>(list.size());
      return optional(there, there ? list[static_cast<std::size_t>(pos - 1)] : 0, {});
    };
    auto pair = [](const std::vector<int>& p, std::size_t which) { return which < p.size() ? p[which] : 0; };
    const Moments absent{kAbsent, kAbsent};
    f[2] = positioned(step.gsPos, c.colPhyto);
    f[3] = positioned(step.jesPos, c.colJelly);
    f[4] = positioned(step.zsPos, c.colZoop);
    f[9] = optional(true, c.colDO, {});
    f[10] = optional(true, pair(c.colPOC, kLabile), {});
    f[11] = optional(sw.simRefractory, pair(c.colPOC, kRefractory), absent);
    f[12] = optional(true, c.colPO4, {});
    f[13] = optional(true, c.colNO3, {});
    f[14] = optional(true, c.colNH4, {});
    f[17] = optional(sw.simSSOL, c.colSSOL.empty() ? 0 : c.colSSOL[0], absent);
    f[18] = optional(cfg.dicf, c.colPH, {kNeutralPH, 0.0f});
    f[19] = optional(cfg.colf, c.colCOL, {});
    f[20] = perCell(step.extinctionPAR, 1.0f);
    f[21] = perCell(step.lightPAR, kLightPerWm2);
    f[22] = {step.wqShortwave, 0.0f};
    f[23] = perCell(step.temperature, 1.0f);
    f[24] = perCell(step.salinity, 1.0f);

    const bool withPoints = !ts.classPoints.empty();
    auto writeRow = [&](const ffmt::Format& format, float Moments::*which) {
      ts.row.clear();
      ffmt::FormatWriter w(format, ts.row);
      w << step.wqTime;
      for (int k = 2; k <= kFields; ++k) {
        if (!withPoints && k >= 5 && k <= 8) {
          w << kNan;
        } else {
          w << f[static_cast<std::size_t>(k)].*which;
        }
      }
      w.End();
    };
    writeRow(withPoints ? ts.classMeansRow : ts.classNoSedimentRow, &Moments::mean);
    units.Write(files.means, ts.row);
    ts.row.clear();
    ts.classVolumeRow.Write(ts.row, step.wqTime, static_cast<float>(V), static_cast<float>(A));
    units.Write(files.volume, ts.row);
    writeRow(withPoints ? ts.classVariancesRow : ts.classNoSedimentRow, &Moments::variance);
    units.Write(files.variances, ts.row);
  }
}

}  // namespace peluna_fileio
