// The zooplankton's own time-series rows on print steps: at the end of a
// group's pass, the group's rates at the time-series cell (per unit of its
// biomass there) and, with the integrated series on, their volume-weighted
// means over the listed cells; after the last group, the biomass of every
// group at the time-series cell.
#include <ostream>

#include "common/fortranformat.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/biology/peluna_3dbiology_zoo.hpp"
#include "wq/biology/peluna_3dbiology_zooseries.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace peluna_3dbiology::zooseries {

using stages::ColumnChange;
using stages::FileAt;
using stages::First;

float ListMean(const peluna::Model& m, std::span<const float> x, Cells cells) {
  return peluna_utilities::VINTEGRATE(x.first(cells.size()), m.grid.DWQ, m.run.DriverID, cells);
}

void GroupRows(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, std::size_t i) {
  const std::size_t n = cells.size();
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (!in.isPrintStep || ts >= n) return;
  const int g = m.config.azoo[i];
  if (!m.zoo.zsDefaulted && g != m.config.zs) return;
  auto& files = m.zoo.files;
  std::ostream* wc = FileAt(files.groupWC, i);
  std::ostream* its = m.config.itsf ? FileAt(files.groupITS, i) : nullptr;
  if (wc == nullptr && its == nullptr) return;

  auto& w = m.zoo.work;
  const auto s = static_cast<std::size_t>(g - 1);
  const int col = m.cols.colZoop[i];
  const auto& series = m.zoo.series;
  // The temperature and salinity factors of the group, again: the steps
  // before left theirs in other scratch arrays. The means take every listed
  // cell's, the cell's own row only its own.
  auto fT = First(w.a, n), fS = First(w.b, n);
  const std::size_t from = its != nullptr ? 0 : ts, count = its != nullptr ? n : 1;
  peluna_utilities::FTN(fT.subspan(from, count), m.params.temperature, peluna_params::kTempSlotZoo + g - 1,
                        First(w.T, n).subspan(from, count));
  ZOOPSALINITY(fS.subspan(from, count), m, g, First(w.S, n).subspan(from, count));

  if (wc != nullptr) {
    // Rates per unit biomass; without biomass at the cell the losses are 0
    // and the grazing is given as it is.
    const float Zts = w.Z[ts];
    auto perZ = [&](const std::vector<float>& x) { return Zts != 0.0f ? x[ts] / Zts : 0.0f; };
    const float grazing = Zts != 0.0f ? series.grossGrowth / Zts : series.grossGrowth;
    files.line.clear();
    ffmt::FormatWriter row(files.group, files.line);
    row << in.modelTime << Zts << grazing << perZ(w.predLoss) << perZ(w.respLoss) << perZ(w.faecalLoss)
        << perZ(w.mortLoss) << perZ(w.excrLoss) << ColumnChange(in.tsCellChange, col) << fT[ts]
        << series.foodSatTS[s] << fS[ts] << w.excretedC[ts] << w.excretedN[ts] << w.excretedP[ts];
    row.End();
    *wc << files.line;
  }
  if (its != nullptr) {
    // Mean rates of the group, not per unit biomass.
    auto V = [&](std::span<const float> x) { return ListMean(m, x, cells); };
    files.line.clear();
    ffmt::FormatWriter row(files.group, files.line);
    row << in.modelTime << V(w.Z) << V(w.grossGrowth) << V(w.predLoss) << V(w.respLoss) << V(w.faecalLoss)
        << V(w.mortLoss) << V(w.excrLoss) << ColumnChange(in.tsDomainChange, col) << V(fT)
        << series.foodSatMean[s] << V(fS) << V(w.excretedC) << V(w.excretedN) << V(w.excretedP);
    row.End();
    *its << files.line;
  }
}

void BiomassRow(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells) {
  const auto ts = static_cast<std::size_t>(in.tsPos);
  auto& files = m.zoo.files;
  if (!in.isPrintStep || ts >= cells.size() || m.cols.colZoop.empty() || files.zooplanktonWC == nullptr) return;
  files.line.clear();
  ffmt::FormatWriter row(files.row, files.line);
  row << in.modelTime;
  for (int col : m.cols.colZoop) row << m.WQ3D.a3d(cells[ts], col);
  row.End();
  *files.zooplanktonWC << files.line;
}

}  // namespace peluna_3dbiology::zooseries
