// The phosphorus and nitrogen rows of a print step: the state at the
// time-series cell and point, the exchanges that this step's processes, the
// biology, the settling and the sediment left for the series, and (with the
// domain series) their domain means and the phosphorus balance.
//
// A pool or class the configuration does not simulate has column 0 and is
// written as 0.0, as is everything its processes would have left.
#include <array>

#include "wq/chemistry/peluna_nutrients.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"

namespace peluna_nutrients {

using namespace detail;

namespace {

// Column of pool p (0 labile, 1 refractory) of a pair; 0 when not simulated.
int Pool(const std::vector<int>& pair, std::size_t p) { return p < pair.size() ? pair[p] : 0; }

// Start-of-step value of `column` at cell k; 0.0 for column 0.
float At(const peluna::Model& m, int k, int column) { return column > 0 ? m.WQ3D.a3d(k, column) : 0.0f; }

// Settled matter of `column` at sediment point p; 0.0 for column 0.
float Settled(const peluna::Model& m, int p, int column) {
  return column > 0 ? m.WQ3D.sed(p, m.cols.SedColumnOf(column)) : 0.0f;
}

// Domain mean of the start-of-step values of `column`; 0.0 for column 0.
float StateMean(peluna::Model& m, std::span<const int> cells, int column) {
  if (column <= 0) return 0.0f;
  auto v = WorkSpan(m.nutrients.work.a, cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) v[i] = m.WQ3D.a3d(cells[i], column);
  return DomainMean(m, cells, v);
}

// Domain mean of total phosphorus at the start of the step.
float TotalPhosphorusMean(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  auto& w = m.nutrients.work;
  auto tp = WorkSpan(w.cellsA, static_cast<std::size_t>(m.grid.ngrids));
  RETURNTOTALPHOSPHORUS(m, ph.DZ, tp);
  auto v = WorkSpan(w.a, cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) v[i] = tp[static_cast<std::size_t>(cells[i])];
  return DomainMean(m, cells, v);
}

// What both rows read: the columns, the cycles' series, the biology's step
// totals, the settling values, whether solids are simulated and the
// time-series cell.
struct RowSources {
  const peluna::Columns& c;
  const peluna::NutrientSeries& s;
  const peluna::StepFluxTotals& f;
  const peluna::SettlingState& st;
  bool ssol;
  int k;
  RowSources(const peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells)
      : c(m.cols), s(m.nutrients.nut), f(m.phyto.flux), st(m.settling), ssol(m.sw.simSSOL),
        k(cells[static_cast<std::size_t>(ph.tsPos)]) {}
  // Pool p of a pair of series values; pool 2 is 0.0 without refractory pools.
  float pair(const std::array<float, 2>& v, std::size_t p) const { return p == 0 || c.nDOM > 1 ? v[p] : 0.0f; }
};

}  // namespace

void PHOSPHORUSROWS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  const RowSources r(m, ph, cells);
  const auto& [c, s, f, st, ssol, k] = r;
  auto pair = [&r](const std::array<float, 2>& v, std::size_t p) { return r.pair(v, p); };
  const std::array<int, 6> col{c.colPO4, Pool(c.colDOP, 0), Pool(c.colDOP, 1),
                               Pool(c.colPOP, 0), Pool(c.colPOP, 1), ssol ? c.colPIP : 0};
  const float pipSett = ssol ? st.pipSettTS : 0.0f;
  const float pipSettMean = ssol ? st.pipSettMean : 0.0f;

  const std::array<float, 32> wc{
      At(m, k, col[0]), At(m, k, col[1]), At(m, k, col[2]), At(m, k, col[3]), At(m, k, col[4]), At(m, k, col[5]),
      f.phyPO4Cell, f.phyDOPCell, f.phyPOPCell, s.PO4Macro.ts, f.zooPCell, f.zooFaecalPCell, s.PO4Sorp.ts,
      s.DOPMin[0].ts, s.DOPMin[1].ts, s.POPDecomp[0].ts, s.POPDecomp[1].ts, s.PO4SedRel.ts,
      s.DOPSedRel[0].ts, s.DOPSedRel[1].ts, s.POPResus[0].ts, s.POPResus[1].ts, s.PIPResus.ts,
      pair(st.popSettTS, 0), pair(st.popSettTS, 1), pipSett,
      DriverChange(ph.tsPointChange, col[0]), DriverChange(ph.tsPointChange, col[1]),
      DriverChange(ph.tsPointChange, col[2]), DriverChange(ph.tsPointChange, col[3]),
      DriverChange(ph.tsPointChange, col[4]), DriverChange(ph.tsPointChange, col[5])};
  WriteRow(m, ph.files.phosphorusWC, ph.modelTime, wc);

  const int p = ph.tsSedPoint;
  const std::array<float, 21> sed{
      Settled(m, p, col[0]), Settled(m, p, col[1]), Settled(m, p, col[2]), Settled(m, p, col[3]),
      Settled(m, p, col[4]), Settled(m, p, col[5]), 0.0f, 0.0f, 0.0f, ph.sedIntegralP, 0.0f, 0.0f, 0.0f, 0.0f,
      0.0f, 0.0f, 0.0f, s.POPResusMass[0], s.POPResusMass[1], pair(st.popSedTS, 0), pair(st.popSedTS, 1)};
  WriteRow(m, ph.files.phosphorusSED, ph.modelTime, sed);

  if (!m.config.itsf) return;
  std::array<float, 6> mean{};
  for (std::size_t i = 0; i < col.size(); ++i) mean[i] = StateMean(m, cells, col[i]);
  std::array<float, 6> change{};
  for (std::size_t i = 0; i < col.size(); ++i) change[i] = DriverChange(ph.tsDomainChange, col[i]);
  const float total = TotalPhosphorusMean(m, ph, cells);
  // What entered the water column from the sediment and through the driver,
  // less what settled, as domain means over the step.
  float balance = s.PO4SedRel.its + s.DOPSedRel[0].its + s.DOPSedRel[1].its;
  for (const float d : change) balance += d;
  balance = balance - ph.itsSedIntegralP - pair(st.popSettMean, 0) - pair(st.popSettMean, 1) - pipSettMean;
  const std::array<float, 34> its{
      mean[0], mean[1], mean[2], mean[3], mean[4], mean[5], f.phyPO4Mean, f.phyDOPMean, f.phyPOPMean,
      s.PO4Macro.its, f.zooPMean, ph.itsSedIntegralP, s.DOPMin[0].its, s.DOPMin[1].its, s.POPDecomp[0].its,
      s.POPDecomp[1].its, s.PO4Sorp.its, s.PO4SedRel.its, s.DOPSedRel[0].its, s.DOPSedRel[1].its,
      s.POPResus[0].its, s.POPResus[1].its, s.PIPResus.its, pair(st.popSettMean, 0), pair(st.popSettMean, 1),
      pipSettMean, change[0], change[1], change[2], change[3], change[4], change[5], total, balance};
  WriteRow(m, ph.files.phosphorusITS, ph.modelTime, its);
}

void NITROGENROWS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  const RowSources r(m, ph, cells);
  const auto& [c, s, f, st, ssol, k] = r;
  auto pair = [&r](const std::array<float, 2>& v, std::size_t p) { return r.pair(v, p); };
  const std::array<int, 7> col{c.colNO3,          c.colNH4,          Pool(c.colDON, 0), Pool(c.colDON, 1),
                               Pool(c.colPON, 0), Pool(c.colPON, 1), ssol ? c.colPIN : 0};
  const float pinSett = ssol ? st.pinSettTS : 0.0f;
  const float pinSettMean = ssol ? st.pinSettMean : 0.0f;
  // The driver's changes of the point row start with ammonium.
  const std::array<int, 7> pointOrder{c.colNH4, c.colNO3, col[2], col[3], col[4], col[5], col[6]};

  const std::array<float, 42> wc{
      At(m, k, col[0]), At(m, k, col[1]), At(m, k, col[2]), At(m, k, col[3]), At(m, k, col[4]), At(m, k, col[5]),
      At(m, k, col[6]), f.phyNO3Cell, f.phyNH4Cell, f.phyNH4PrefCell, f.phyDONCell, f.phyPONCell, s.NO3Macro.ts,
      s.NH4Macro.ts, f.zooNCell, f.zooFaecalNCell, f.zooNSpareCell, s.NH4Sorp.ts, s.DONMin[0].ts, s.DONMin[1].ts,
      s.PONDecomp[0].ts, s.PONDecomp[1].ts, f.nitrifiedNCell, s.Denit.ts, s.NH4SedRel.ts, s.NO3SedRel.ts,
      s.DONSedRel[0].ts, s.DONSedRel[1].ts, s.PONResus[0].ts, s.PONResus[1].ts, s.PINResus.ts,
      pair(st.ponSettTS, 0), pair(st.ponSettTS, 1), pinSett, DriverChange(ph.tsPointChange, pointOrder[0]),
      DriverChange(ph.tsPointChange, pointOrder[1]), DriverChange(ph.tsPointChange, pointOrder[2]),
      DriverChange(ph.tsPointChange, pointOrder[3]), DriverChange(ph.tsPointChange, pointOrder[4]),
      DriverChange(ph.tsPointChange, pointOrder[5]), DriverChange(ph.tsPointChange, pointOrder[6]),
      f.phyNFixCell};
  WriteRow(m, ph.files.nitrogenWC, ph.modelTime, wc);

  if (m.config.itsf) {
    std::array<float, 7> mean{};
    for (std::size_t i = 0; i < col.size(); ++i) mean[i] = StateMean(m, cells, col[i]);
    // A fixed placeholder where the point row has the zooplankton's spare member.
    constexpr float kNoValue = -99.9f;
    const std::array<float, 42> its{
        mean[0], mean[1], mean[2], mean[3], mean[4], mean[5], mean[6], f.phyNO3Mean, f.phyNH4Mean,
        f.phyNH4PrefMean, f.phyDONMean, f.phyPONMean, s.NO3Macro.its, s.NH4Macro.its, f.zooNMean,
        ph.itsSedIntegralN, kNoValue, s.DONMin[0].its, s.DONMin[1].its, s.PONDecomp[0].its, s.PONDecomp[1].its,
        s.NitrifiedNMean, s.Denit.its, s.NH4Sorp.its, s.NH4SedRel.its, s.NO3SedRel.its, s.DONSedRel[0].its,
        s.DONSedRel[1].its, s.PONResus[0].its, s.PONResus[1].its, s.PINResus.its, pair(st.ponSettMean, 0),
        pair(st.ponSettMean, 1), pinSettMean, DriverChange(ph.tsDomainChange, col[0]),
        DriverChange(ph.tsDomainChange, col[1]), DriverChange(ph.tsDomainChange, col[2]),
        DriverChange(ph.tsDomainChange, col[3]), DriverChange(ph.tsDomainChange, col[4]),
        DriverChange(ph.tsDomainChange, col[5]), DriverChange(ph.tsDomainChange, col[6]), f.phyNFixMean};
    WriteRow(m, ph.files.nitrogenITS, ph.modelTime, its);
  }

  const int p = ph.tsSedPoint;
  const auto& spare = f.nitrogenSedSpare;
  const std::array<float, 25> sed{
      Settled(m, p, col[0]), Settled(m, p, col[1]), Settled(m, p, col[2]), Settled(m, p, col[3]),
      Settled(m, p, col[4]), Settled(m, p, col[5]), Settled(m, p, col[6]), spare[0], spare[1], spare[2],
      spare[3], spare[4], ph.sedIntegralN, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, s.PONResusMass[0],
      s.PONResusMass[1], pair(st.ponSedTS, 0), pair(st.ponSedTS, 1)};
  WriteRow(m, ph.files.nitrogenSED, ph.modelTime, sed);
}

}  // namespace peluna_nutrients
