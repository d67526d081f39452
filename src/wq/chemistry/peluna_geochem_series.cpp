// The geochemistry time series: one row per print step and component, the
// value at the time-series cell in the ".WC" file and the cell-weighted mean
// in the ".ITS" file, each followed by what the step moved. The values are
// those the step ends with: the step record holds them for the inorganic
// columns, which the geochemistry closes, and the step's change for the
// organic forms and the algal stores, which the state update adds.
#include <algorithm>

#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"

namespace peluna_geochem {

namespace {

float At(std::span<const float> perColumn, int column) { return perColumn[static_cast<std::size_t>(column - 1)]; }

struct Row {
  peluna::Model& m;
  const peluna::CellPhysics& ph;
  std::span<const int> cells;

  // The value at the time-series cell, or the weighted mean over the cells,
  // of a column whose record holds the new value.
  float X(int column) const { return m.WQ3F.a3d(ph.tsPos, column); }
  float V(int column) const { return Mean(column, false); }
  float Value(int column, bool mean) const { return mean ? V(column) : X(column); }
  // The same of a column whose record holds the step's change.
  float Changed(int column, bool mean) const {
    if (mean) return Mean(column, true);
    return m.WQ3D.a3d(cells[static_cast<std::size_t>(ph.tsPos)], column) + m.WQ3F.a3d(ph.tsPos, column);
  }

 private:
  float Mean(int column, bool change) const {
    auto& work = m.geochem.workColumn;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const float record = m.WQ3F.a3d(static_cast<int>(i), column);
      work[i] = change ? m.WQ3D.a3d(cells[i], column) + record : record;
    }
    return peluna_utilities::VINTEGRATE(std::span<const float>(work).first(cells.size()), m.grid.DWQ,
                                        m.run.DriverID, cells);
  }
};

template <typename... Values>
void WriteRow(peluna::GeochemState& g, std::ostream* file, double time, const Values&... values) {
  if (file == nullptr) return;
  g.seriesRow.clear();
  ffmt::FormatWriter w(g.seriesFormat, g.seriesRow);
  w << time;
  (w << ... << values);
  w.End();
  *file << g.seriesRow;
}

struct Forms {
  float inorganic, algal, particulate, dissolved;
};

}  // namespace

void WRITEGEOCHEMTS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                    const GeochemSeries& files) {
  auto& g = m.geochem;
  if (g.workColumn.size() < cells.size()) g.workColumn.resize(cells.size());
  const Row row{m, ph, cells};
  const auto& cols = m.cols;
  const double t = files.modelTime;
  auto fileOf = [](std::span<std::ostream* const> list, std::size_t n) { return n < list.size() ? list[n] : nullptr; };

  for (std::size_t i = 0; i < cols.colDICHM.size(); ++i) {
    const int col = cols.colDICHM[i];
    const auto k = static_cast<std::size_t>(
        std::find(g.OrgChm.begin(), g.OrgChm.end(), static_cast<int>(i) + 1) - g.OrgChm.begin());
    for (const bool mean : {false, true}) {
      if (mean && !m.config.itsf) break;
      std::ostream* file = fileOf(mean ? files.its : files.wc, i);
      const float sedFlux = At(mean ? files.XSedFluxi : files.XSedFlux, col);
      const float previous = At(mean ? files.tsPrevMean : files.tsPrevValue, col);
      if (k == g.OrgChm.size()) {
        WriteRow(g, file, t, row.Value(col, mean), sedFlux, previous);
        continue;
      }
      float algal = 0.0f;
      for (int p = 0; p < cols.colIACHM.cols; ++p) algal += row.Changed(cols.colIACHM.at(static_cast<int>(k), p), mean);
      const Forms f{row.Value(col, mean), algal, row.Changed(cols.colPOCHM[k], mean),
                    row.Changed(cols.colDOCHM[k], mean)};
      if (mean) {
        WriteRow(g, file, t, f.inorganic, f.algal, f.particulate, f.dissolved, g.algXUptakei[k], g.algXExMorti[k],
                 g.POXDecompi[k], g.POXMinlzni[k], g.algXSetti[k], g.POXSetti[k], g.POXResusi[k], sedFlux, previous);
      } else {
        WriteRow(g, file, t, f.inorganic, f.algal, f.particulate, f.dissolved, g.algXUptake[k], g.algXExMort[k],
                 g.POXDecomp[k], g.POXMinlzn[k], g.algXSett[k], g.POXSett[k], g.POXResus[k], sedFlux, previous);
      }
    }
  }
  for (std::size_t j = 0; j < cols.colPICHM.size(); ++j) {
    const int col = cols.colPICHM[j];
    const std::size_t n = cols.colDICHM.size() + j;
    WriteRow(g, fileOf(files.wc, n), t, row.X(col), g.gchcv[j], At(files.tsPrevValue, col));
    if (m.config.itsf) WriteRow(g, fileOf(files.its, n), t, row.V(col), g.gchcvi[j], At(files.tsPrevMean, col));
  }
}

}  // namespace peluna_geochem
