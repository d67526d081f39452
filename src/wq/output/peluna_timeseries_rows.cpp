// The main time-series rows of a print step: the state at the time-series
// location (Files/AllVariables.WC), the masses of the water body
// (Files/MassBalance.WC) and the totals of the sediment store
// (Files/MassBalance.SED), with a progress line on standard output.
//
// A field whose process is off, or whose column the configuration did not
// create, holds the value written when that process is off.
#include <algorithm>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "wq/core/peluna_budget.hpp"
#include "wq/core/peluna_columnsums.hpp"
#include "wq/output/peluna_timeseries.hpp"

namespace peluna_fileio {

namespace {

// Places of the mass-balance rows that hold no quantity.
constexpr float kNoQuantity = -99.9f;

constexpr int kHeadingEvery = 10;
constexpr std::string_view kProgressHeading = "  Time       P       Z      DO       POCL      PO4     NO3      NH4";

// The column at a 1-based position of a list; 0 when the position is not in it.
int ColumnAt(const std::vector<int>& list, int pos) {
  return pos >= 1 && pos <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(pos - 1)] : 0;
}
// The labile or refractory column of an organic pair; 0 when absent.
int PairColumn(const std::vector<int>& pair, std::size_t which) { return which < pair.size() ? pair[which] : 0; }

// Reads the state for one print step.
class Reader {
 public:
  // masses and settled: the sums of every column, as Mass and SedTotal take
  // them one column at a time (settled once the sediment totals are read).
  Reader(const peluna::Model& model, const SeriesStep& step, std::span<const float> volume,
         std::span<const double> masses, std::span<const double> settled)
      : m_(model), step_(step), volume_(volume), masses_(masses), settled_(settled) {}

  // Water column at the location; `off` for column 0.
  float At(int column, float off = 0.0f) const {
    return column > 0 ? m_.WQ3D.a3d(step_.tsCell, column) : off;
  }
  // Sediment store at the location.
  float SedAt(int column) const {
    return column > 0 ? m_.WQ3D.sed(step_.tsPoint, m_.cols.SedColumnOf(column)) : 0.0f;
  }
  // A benthic amount of the location's point per m^2 of its bed (0 where it
  // has none).
  float DensityAt(int column) const {
    const auto p = static_cast<std::size_t>(step_.tsPoint);
    const float area = p < step_.sedArea.size() ? step_.sedArea[p] : 0.0f;
    return area > 0.0f ? SedAt(column) / area : 0.0f;
  }
  // Mass in the water body (concentration times cell volume).
  double Mass(int column) const {
    if (column <= 0) return 0.0;
    const auto& a3d = m_.WQ3D.a3d;
    if (column >= a3d.firstCol() && column < a3d.firstCol() + a3d.cols()) {
      return masses_[static_cast<std::size_t>(column - a3d.firstCol())];
    }
    double sum = 0.0;
    for (std::size_t n = 0; n < volume_.size(); ++n) {
      sum += static_cast<double>(m_.WQ3D.a3d(static_cast<int>(n), column)) * volume_[n];
    }
    return sum;
  }
  double Mass(const std::vector<int>& columns) const {
    double sum = 0.0;
    for (int c : columns) sum += Mass(c);
    return sum;
  }
  // Unweighted total over the sediment points.
  double SedTotal(int column) const {
    if (column <= 0) return 0.0;
    const int sc = m_.cols.SedColumnOf(column);
    const auto& sed = m_.WQ3D.sed;
    if (sc >= sed.firstCol() && sc < sed.firstCol() + sed.cols()) {
      return settled_[static_cast<std::size_t>(sc - sed.firstCol())];
    }
    double sum = 0.0;
    for (int p = 0; p < m_.WQ3D.sed.rows(); ++p) sum += m_.WQ3D.sed(p, sc);
    return sum;
  }
  double SedTotal(std::span<const int> columns) const {
    double sum = 0.0;
    for (int c : columns) sum += SedTotal(c);
    return sum;
  }

 private:
  const peluna::Model& m_;
  const SeriesStep& step_;
  std::span<const float> volume_;
  std::span<const double> masses_, settled_;
};

// Every column's mass (the sum over the cells, in order, of its value times
// the cell's volume) into ts.waterMasses.
void WaterMasses(const peluna::Model& model, std::size_t cells, TimeSeriesFiles& ts) {
  const auto& a3d = model.WQ3D.a3d;
  const auto width = static_cast<std::size_t>(std::max(a3d.cols(), 0));
  for (std::size_t n = 0; n < cells; ++n) {
    ts.cellStart[n] = n * width;
    ts.cellVolume[n] = ts.volume[n];
  }
  peluna_sums::WeightedSum(a3d.data(), width, ts.cellStart.data(), ts.cellVolume.data(), cells, width,
                           ts.waterMasses.data());
}

// Every settled column's total over the sediment points, in order, into
// ts.settledTotals.
void SettledTotals(const peluna::Model& model, TimeSeriesFiles& ts) {
  const auto& sed = model.WQ3D.sed;
  const auto width = static_cast<std::size_t>(std::max(sed.cols(), 0));
  peluna_sums::SumRows(sed.data(), width, static_cast<std::size_t>(std::max(sed.rows(), 0)), width,
                       ts.settledTotals.data());
}

// Sizes v to n, allocating only when the size changes.
template <class T>
void Size(std::vector<T>& v, std::size_t n) {
  if (v.size() != n) v.assign(n, T{});
}

// Total phosphorus or nitrogen at the location, summed in single precision
// in a fixed order: organic pools, inorganic forms, particle-bound form, then
// each phytoplankton group's internal store or its fixed content.
float Total(const peluna::Model& m, const Reader& r, bool phosphorus) {
  using peluna::kLabile;
  using peluna::kRefractory;
  const auto& c = m.cols;
  const auto& dissolved = phosphorus ? c.colDOP : c.colDON;
  const auto& particulate = phosphorus ? c.colPOP : c.colPON;
  float total = r.At(PairColumn(dissolved, kLabile)) + r.At(PairColumn(particulate, kLabile));
  if (phosphorus) {
    total += r.At(c.colPO4);
  } else {
    total += r.At(c.colNH4);
    total += r.At(c.colNO3);
  }
  if (m.sw.simRefractory) {
    total += r.At(PairColumn(dissolved, kRefractory));
    total += r.At(PairColumn(particulate, kRefractory));
  }
  if (m.sw.simSSOL) total += r.At(phosphorus ? c.colPIP : c.colPIN);
  const auto& stores = phosphorus ? m.phyto.IP : m.phyto.IN;
  const auto& storeColumns = phosphorus ? c.colIP : c.colIN;
  const auto& content = phosphorus ? m.params.phyto.IPcon : m.params.phyto.INcon;
  for (std::size_t i = 0; i < c.colPhyto.size(); ++i) {
    const int g = i < m.config.aphy.size() ? m.config.aphy[i] : 0;
    if (g < 1 || g > peluna::kNumPhytoGroupNumbers) continue;
    const int store = stores.of(g);
    if (store != 0) {
      total += r.At(ColumnAt(storeColumns, store));
    } else {
      total += r.At(c.colPhyto[i]) * content[static_cast<std::size_t>(peluna::GroupSlot(g))] / m.phyto.phytoUnitFactor;
    }
  }
  return total;
}

// Files/MassBudget.WC: the heading (once the contents are known), then per
// print step the time and, element by element, the stores and the terms.
void WriteBudget(const peluna::Model& model, double time, peluna_units::Units& units, TimeSeriesFiles& ts) {
  if (!ts.budget.valid()) return;
  const auto& b = model.budget;
  ts.row.clear();
  if (!ts.budgetHeadingWritten) {
    ts.row +=
        "% Mass budget of the water body, g. Per element: what the water, the settled store and the benthic state "
        "hold, then what crossed the boundary since the first step, by term (positive into the water body), then "
        "what the minimum biomasses and floors added since the first step\n% fields: time";
    for (const auto element : peluna::kBudgetElementNames) {
      for (const std::string_view store : {"water", "settled", "benthic"}) {
        ts.row += ' ';
        ts.row += element;
        ts.row += ':';
        ts.row += store;
      }
      for (const auto term : peluna::kBudgetTermNames) {
        ts.row += ' ';
        ts.row += element;
        ts.row += ':';
        ts.row += term;
      }
      ts.row += ' ';
      ts.row += element;
      ts.row += ":floors";
    }
    ts.row += "\n% content: per column, g of";
    for (const auto element : peluna::kBudgetElementNames) {
      ts.row += ' ';
      ts.row += element;
    }
    ts.row += " per unit of its amount (concentration x m^3 in the water, the stored amount on the bed; "
              "the benthic columns per unit of their stored amount)\n";
    const auto& c = model.cols;
    for (int col = 1; col <= c.na3d + c.na2d && static_cast<std::size_t>(col) <= b.content.size(); ++col) {
      const auto& names = col <= c.na3d ? model.ident.names3D : model.ident.names2D;
      const auto i = static_cast<std::size_t>(col <= c.na3d ? col - 1 : col - c.na3d - 1);
      ts.row += col <= c.na3d ? "% content " : "% benthic content ";
      ts.row += i < names.size() ? ftext::TrimRight(names[i]) : std::string_view("?");
      for (const double v : b.content[static_cast<std::size_t>(col - 1)]) ffmt::AppendE(ts.row, v, 17, 9);
      ts.row += '\n';
    }
    ts.budgetHeadingWritten = true;
  }
  ffmt::AppendE(ts.row, time, 13, 5);
  const peluna::ElementAmounts floors = peluna_budget::FloorAmounts(model);
  for (std::size_t e = 0; e < floors.size(); ++e) {
    for (const auto* store : {&b.water, &b.settled, &b.benthic}) ffmt::AppendE(ts.row, (*store)[e], 17, 9);
    for (const auto& term : b.crossed) ffmt::AppendE(ts.row, term[e], 17, 9);
    ffmt::AppendE(ts.row, floors[e], 17, 9);
  }
  ts.row += '\n';
  units.Write(ts.budget, ts.row);
}

}  // namespace

void PRINTTS(const peluna::Model& model, const SeriesStep& step, peluna_units::Units& units, TimeSeriesFiles& ts) {
  using peluna::kLabile;
  using peluna::kRefractory;
  const auto& c = model.cols;
  const auto& sw = model.sw;
  const auto& cfg = model.config;

  // Cell volumes, m^3: the layer's plan area under the lake driver.
  const std::size_t ngrids = std::min(ts.volume.size(), static_cast<std::size_t>(model.WQ3D.a3d.rows()));
  for (std::size_t n = 0; n < ngrids; ++n) {
    const float dz = step.DZ[n];
    ts.volume[n] = model.run.DriverID == peluna::kDriverTOVRAL ? step.layerArea[n] * dz : step.DX[n] * step.DY[n] * dz;
  }
  Size(ts.cellStart, ngrids);
  Size(ts.cellVolume, ngrids);
  Size(ts.waterMasses, static_cast<std::size_t>(std::max(model.WQ3D.a3d.cols(), 0)));
  Size(ts.settledTotals, static_cast<std::size_t>(std::max(model.WQ3D.sed.cols(), 0)));
  WaterMasses(model, ngrids, ts);
  const Reader r(model, step, std::span<const float>(ts.volume.data(), ngrids), ts.waterMasses, ts.settledTotals);
  const auto cell = static_cast<std::size_t>(step.tsCell);

  // Files/AllVariables.WC
  const float phyto = step.gsPos != 0 ? r.At(ColumnAt(c.colPhyto, step.gsPos)) : 0.0f;
  const float zoo = step.zsPos != 0 ? r.At(ColumnAt(c.colZoop, step.zsPos)) : 0.0f;
  float solids = 0.0f;
  if (sw.simSSOL) {
    for (int col : c.colSSOL) solids += r.At(col);
  }
  const bool nut = sw.simNutrients;
  ts.row.clear();
  {
    ffmt::FormatWriter w(ts.allVariablesRow, ts.row);
    w << step.wqTime << phyto;
    w << (step.jesPos != 0 ? r.At(ColumnAt(c.colJelly, step.jesPos)) : 0.0f);
    w << zoo;
    // The selected fish as the water column holds it.
    w << (step.fsPos != 0 ? r.At(ColumnAt(c.colFish, step.fsPos)) : 0.0f);
    // The benthic groups as densities, as their own series give them: a
    // point holds its whole ring of bed, whose amount no field can show.
    w << (cfg.nmac != 0 ? r.DensityAt(ColumnAt(c.colMacro, step.ms)) : 0.0f);
    w << (cfg.nsea != 0 ? r.DensityAt(ColumnAt(c.colSeagrass, step.ss)) : 0.0f);
    w << (cfg.ninv != 0 ? r.DensityAt(ColumnAt(c.colInvert, step.ivs)) : 0.0f);
    w << (nut ? r.At(c.colDO) : 0.0f) << (nut ? r.At(PairColumn(c.colPOC, kLabile)) : 0.0f)
      << (nut ? r.At(PairColumn(c.colDOC, kLabile)) : 0.0f) << (nut ? r.At(c.colPO4) : 0.0f)
      << (nut ? r.At(c.colNO3) : 0.0f) << (nut ? r.At(c.colNH4) : 0.0f);
    w << (nut ? Total(model, r, true) : 0.0f) << (nut ? Total(model, r, false) : 0.0f);
    w << solids;
    w << (cfg.dicf ? r.At(c.colPH, kNeutralPH) : kNeutralPH);
    w << (cfg.colf ? r.At(c.colCOL) : 0.0f);
    w << (sw.simLight ? step.extinctionPAR[cell] : 0.0f) << (sw.simLight ? step.lightPAR[cell] / kLightPerWm2 : 0.0f);
    w << step.wqShortwave << step.temperature[cell] << step.salinity[cell];
    w.End();
  }
  units.Write(ts[Series::AllVariablesWC], ts.row);

  // Files/MassBalance.WC
  auto mass = [&](bool on, int column) { return on ? r.Mass(column) : 0.0; };
  const bool ref = nut && sw.simRefractory;
  ts.row.clear();
  {
    ffmt::FormatWriter w(ts.massBalanceRow, ts.row);
    w << step.wqTime << r.Mass(c.colPhyto) << r.Mass(c.colZoop);
    w << mass(nut, c.colDO) << mass(nut, PairColumn(c.colPOC, kLabile)) << mass(ref, PairColumn(c.colPOC, kRefractory))
      << mass(nut, PairColumn(c.colDOC, kLabile)) << mass(ref, PairColumn(c.colDOC, kRefractory))
      << mass(nut && sw.simBacteria, c.colBAC) << mass(nut && sw.simInorganicC, c.colDIC);
    w << (sw.simSSOL ? r.Mass(c.colSSOL) : 0.0) << mass(nut, c.colPO4) << r.Mass(c.colIP);
    w << kNoQuantity << kNoQuantity;
    w << mass(nut, c.colNH4) << mass(nut, c.colNO3) << r.Mass(c.colIN);
    w << kNoQuantity << kNoQuantity;
    w.End();
  }
  units.Write(ts[Series::MassBalanceWC], ts.row);
  WriteBudget(model, step.wqTime, units, ts);

  if (!nut) return;
  SettledTotals(model, ts);

  // Files/MassBalance.SED: only the first two suspended-solid groups settle into it.
  auto sed = [&](bool on, int column) { return on ? r.SedTotal(column) : 0.0; };
  const std::span<const int> settledSolids(c.colSSOL.data(), std::min<std::size_t>(c.colSSOL.size(), 2));
  ts.row.clear();
  {
    ffmt::FormatWriter w(ts.massBalanceRow, ts.row);
    w << step.wqTime << r.SedTotal(c.colPhyto) << 0.0f;
    w << r.SedTotal(c.colDO) << r.SedTotal(PairColumn(c.colPOC, kLabile))
      << sed(sw.simRefractory, PairColumn(c.colPOC, kRefractory)) << r.SedTotal(PairColumn(c.colDOC, kLabile))
      << sed(sw.simRefractory, PairColumn(c.colDOC, kRefractory)) << sed(sw.simBacteria, c.colBAC)
      << sed(sw.simInorganicC, c.colDIC);
    w << (sw.simSSOL ? r.SedTotal(settledSolids) : 0.0) << r.SedTotal(c.colPO4) << r.SedTotal(c.colIP);
    w << r.SedTotal(PairColumn(c.colPOP, kLabile)) << r.SedTotal(PairColumn(c.colDOP, kLabile));
    w << r.SedTotal(c.colNH4) << r.SedTotal(c.colNO3) << r.SedTotal(c.colIN);
    w << r.SedTotal(PairColumn(c.colPON, kLabile)) << r.SedTotal(PairColumn(c.colDON, kLabile));
    w.End();
  }
  units.Write(ts[Series::MassBalanceSED], ts.row);

  // Files/MassLedger.WC: every column's sediment store, then the floors' additions.
  if (ts.ledger.valid()) {
    ts.row.clear();
    ffmt::AppendE(ts.row, step.wqTime, 13, 5);
    for (int col = 1; col <= c.na3d + c.na2d; ++col) ffmt::AppendE(ts.row, r.SedTotal(col), 17, 9);
    for (double added : model.WQ3D.floorAdded) ffmt::AppendE(ts.row, added, 17, 9);
    ts.row += '\n';
    units.Write(ts.ledger, ts.row);
  }

  // Progress on standard output, a heading before every tenth line.
  if (!cfg.pmode) return;
  if (++ts.tsLineCount == kHeadingEvery) {
    ts.row.clear();
    ffmt::ListLine heading(ts.row);
    heading.Put(kProgressHeading);
    heading.End();
    zlt::Out() << ts.row;
    ts.tsLineCount = 0;
  }
  ts.row.clear();
  ts.progressRow.Write(ts.row, step.wqTime, phyto, zoo, r.At(c.colDO), r.At(PairColumn(c.colPOC, kLabile)),
                       r.At(c.colPO4), r.At(c.colNO3), r.At(c.colNH4));
  zlt::Out() << ts.row;
}

}  // namespace peluna_fileio
