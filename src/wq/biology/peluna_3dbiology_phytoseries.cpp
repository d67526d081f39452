// The time-series rows of a phytoplankton group's pass: the row of its
// internal carbon store, and its water-column and integrated rows, written
// on print steps from the series values the stages captured, the settling
// series of the group and the changes the water-quality step keeps.
#include <algorithm>
#include <limits>
#include <ostream>
#include <string>

#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"

namespace peluna_3dbiology {

using stages::ColumnChange;
using stages::FileAt;
using stages::ListMean;

namespace {

// The vertical integral of a state column over the time-series column.
float VerticalIntegral(peluna::Model& m, int column, int tsCell) {
  auto& v = m.phyto.work.column;
  const auto& a3d = m.WQ3D.a3d;
  for (int c = 0; c < a3d.rows(); ++c) v[static_cast<std::size_t>(c)] = a3d(c, column);
  return peluna_utilities::SUMOVERVERTCOL(std::span<const float>(v).first(static_cast<std::size_t>(a3d.rows())),
                                          tsCell, m.grid, m.run.DriverID);
}

// The largest biomass down the time-series column, from the column's
// surface cell to, not including, its bottom cell; 0 for a column whose
// surface cell is its bottom cell.
float ColumnMaximum(const peluna::Model& m, int column, int tsCell) {
  const auto& grid = m.grid;
  const int point = grid.CELL2COL[static_cast<std::size_t>(tsCell)];
  const int bottom = grid.ColMap(grid.BottomRow(), point);
  float Bcol = 0.0f;
  const int surface = grid.ColMap(grid.SurfaceRow(), point);
  if (surface == peluna::kNoCell) return Bcol;  // a column without water
  // A column holds at most zn cells: a longer walk never meets its bottom
  // cell (broken maps) and would not end.
  int steps = 0;
  for (int c = surface; c != bottom; c = grid.KM1[static_cast<std::size_t>(c)]) {
    if (c == peluna::kNoCell || ++steps > grid.zn) {
      zlt::Stop("PHYTOPLANKTON:  the column of the time-series cell " + std::to_string(tsCell + 1) +
                " does not reach its bottom cell within " + std::to_string(grid.zn) + " cells");
    }
    Bcol = std::max(Bcol, m.WQ3D.a3d(c, column));
  }
  return Bcol;
}

}  // namespace

void stages::InternalCarbonRow(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                               const PhytoGroup& grp) {
  const std::size_t n = cells.size();
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const auto t = static_cast<std::size_t>(grp.IC - 1);
  std::ostream* file = FileAt(in.internalCarbonWC, t);
  if (!in.isPrintStep || ts >= n || file == nullptr) return;
  const std::size_t s = grp.slot();
  const auto& w = m.phyto.work;
  const auto& series = m.phyto.series;
  const auto& settling = m.settling;
  const int tsCell = cells[ts];
  const int IC = m.cols.colIC[t];
  const float f = m.phyto.phytoUnitFactor;
  const float dt = m.run.DTday;
  const float IC0 = m.WQ3D.a3d(tsCell, IC);
  const float B0 = m.WQ3D.a3d(tsCell, m.cols.colPhyto[static_cast<std::size_t>(grp.i)]);
  const float V = VerticalIntegral(m, IC, tsCell);
  m.phyto.series.verticalIntegral = V;
  auto& rows = m.phyto.rows;
  rows.line.clear();
  ffmt::FormatWriter row(rows.internalCarbon, rows.line);
  // Without biomass at the cell the store has no ratio to it.
  row << in.modelTime << IC0 << (B0 != 0.0f ? IC0 / (B0 / f) : 0.0f) << V << series.carbonUptake
      << dt * w.respRate[ts] * IC0 << dt * w.fLight[ts] * IC0 << settling.icSettTS[s]
      << ColumnChange(in.tsCellChange, IC) << series.fIC << series.fLightIC << series.fT << settling.phytoVelTS[s]
      << settling.phytoLightUrgeTS[s] << settling.phytoNutUrgeTS[s] << series.CN << series.CX;
  row.End();
  *file << rows.line;
}

void stages::GroupRows(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp) {
  const std::size_t n = cells.size();
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (!in.isPrintStep || ts >= n) return;
  if (!m.phyto.gsDefaulted && grp.g != m.config.gs) return;
  const auto i = static_cast<std::size_t>(grp.i);
  std::ostream* wc = FileAt(in.phytoWC, i);
  std::ostream* its = m.config.itsf ? FileAt(in.phytoITS, i) : nullptr;
  if (wc == nullptr && its == nullptr) return;
  const std::size_t s = grp.slot();
  const auto& w = m.phyto.work;
  auto& series = m.phyto.series;
  const auto& settling = m.settling;
  const int tsCell = cells[ts];
  const int colB = m.cols.colPhyto[i];
  const float Ycc = m.params.biocon.Ycc[s];
  series.biomass = m.WQ3D.a3d(tsCell, colB);
  series.verticalIntegral = VerticalIntegral(m, colB, tsCell);
  series.respiration = w.respRate[ts];
  auto& rows = m.phyto.rows;
  if (wc != nullptr) {
    rows.line.clear();
    ffmt::FormatWriter row(rows.group, rows.line);
    row << in.modelTime << series.biomass << series.verticalIntegral << ColumnMaximum(m, colB, tsCell)
        << series.growth << series.zooLoss << series.clamLoss << series.respiration << settling.phySettRate[s]
        << ColumnChange(in.tsCellChange, colB) << series.resuspension << series.fLight << series.fP << series.fN
        << series.fSi << series.fT << series.salLimTS[s] << settling.phytoVelTS[s] << Ycc
        << settling.phytoDensTS[s];
    row.End();
    *wc << rows.line;
  }
  if (its != nullptr) {
    const std::span<const float> B = std::span<const float>(w.B).first(n);
    series.biomassMean = ListMean(m, cells, [&](std::size_t k) { return B[k]; });
    // The first cell always replaces the start value.
    float Bmax = -std::numeric_limits<float>::max();
    for (std::size_t k = 0; k < n; ++k) {
      if (k == 0 || B[k] > Bmax) Bmax = B[k];
    }
    const float R = ListMean(m, cells, [&](std::size_t k) { return w.respRate[k]; });
    rows.line.clear();
    ffmt::FormatWriter row(rows.group, rows.line);
    row << in.modelTime << series.biomassMean << series.verticalIntegral << Bmax << series.growthMean
        << series.zooLossMean << series.clamLossMean << R << settling.phySettMean[s]
        << ColumnChange(in.tsDomainChange, colB) << series.resuspensionMean << series.fLightMean << series.fPMean
        << series.fNMean << series.fSiMean << series.fTMean << series.salLimMean[s] << settling.phytoVelMean[s]
        << Ycc << settling.phytoDensMean[s];
    row.End();
    *its << rows.line;
  }
}

}  // namespace peluna_3dbiology
