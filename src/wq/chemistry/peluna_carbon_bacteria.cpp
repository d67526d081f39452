// The carbon step and the heterotrophic bacteria: the bacteria gain what the
// organic carbon steps and the consumers entered, are resuspended, respire
// (releasing phosphate, ammonium and DIC and using oxygen) and excrete part
// of their net gain as labile DOC.
#include <algorithm>
#include <array>

#include "wq/chemistry/peluna_carbon.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"

namespace peluna_carbon {

using namespace peluna_nutrients::detail;

void DOCARBON(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
              std::span<const int> sedPoints) {
  // The bottom stresses and the sediment areas stand for the step: their
  // bound is taken once for the organic particles and the bacteria.
  const float stressBound = QuietStressBound(m, ph, sedPoints);
  OrganicCarbon(m, ph, cells, sedPoints, stressBound);
  if (m.sw.simBacteria) HETEROTROPHICBACTERIA(m, ph, cells, sedPoints, stressBound);
  if (m.sw.simInorganicC) CALCDIC(m, ph, cells, PCO2OfTheWater(m, ph, cells));
}

namespace {

// The bacteria rows of a print step: the new biomass at the time-series cell
// (the domain row: the mean at the start of the step) and the step's
// exchanges, their nitrogen and phosphorus by the bacterial ratios.
void BacteriaRows(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  const auto& ts = m.nutrients.carbon;
  const auto& f = m.phyto.flux;
  const int BAC = m.cols.colBAC;
  const float settled = m.settling.bacSettTS;
  const std::array<float, 14> point{
      m.WQ3F.a3d(ph.tsPos, BAC), ts.DOCBacUptake[0].ts, ts.DOCBacUptake[1].ts, ts.BacExcr.ts, ts.BacResp.ts,
      ts.DOCBacUptake[0].ts / kBacCN, ts.DOCBacUptake[0].ts / kBacCP, ts.BacExcrN.ts, ts.BacExcrP.ts, 0.0f,
      settled, ts.BacResus.ts, f.zooBacGrazCell, DriverChange(ph.tsPointChange, BAC)};
  WriteRow(m, ph.files.bacteriaWC, ph.modelTime, point);
  if (!m.config.itsf) return;
  auto start = WorkSpan(m.nutrients.work.e, cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) start[i] = m.WQ3D.a3d(cells[i], BAC);
  const std::array<float, 14> domain{
      DomainMean(m, cells, start), ts.DOCBacUptake[0].its, ts.DOCBacUptake[1].its, ts.BacExcr.its, ts.BacResp.its,
      ts.DOCBacUptake[0].its / kBacCN, ts.DOCBacUptake[0].its / kBacCP, ts.BacExcrN.its, ts.BacExcrP.its, 0.0f,
      settled, ts.BacResus.its, f.zooBacGrazMean, DriverChange(ph.tsDomainChange, BAC)};
  WriteRow(m, ph.files.bacteriaITS, ph.modelTime, domain);
}

}  // namespace

void HETEROTROPHICBACTERIA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                           std::span<const int> sedPoints) {
  HETEROTROPHICBACTERIA(m, ph, cells, sedPoints, QuietStressBound(m, ph, sedPoints));
}

void HETEROTROPHICBACTERIA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                           std::span<const int> sedPoints, float stressBound) {
  auto& w = m.nutrients.work;
  auto& ts = m.nutrients.carbon;
  auto& derived = m.nutrients.derived;
  const auto& cols = m.cols;
  const auto& bac = m.params.bac;
  const float YOC = m.params.oxygen.YOC;
  const std::size_t n = cells.size();
  const float dt = DtDays(m);
  const int BAC = cols.colBAC;
  Debug(m, "Start Bacteria update");
  // Resuspension with the labile organic particles. Below the critical
  // stress, as the bottom is most of the time, or without a rate, the bed
  // lifts nothing: each cell is then closed (CloseColumn) and gains the +0
  // that ResuspendSettled would add as the walk below comes to it.
  const float sc = m.params.cnp.tcPOM[peluna::kLabile];
  const float rate = m.resuspension.alpPOM[peluna::kLabile], half = m.resuspension.KTPOM[peluna::kLabile];
  const bool quiet = SettledStaysPut(m, BAC, rate, sc, half, stressBound);
  auto added = WorkSpan(w.d, n);
  if (!quiet) {
    CloseColumn(m, cells, BAC);
    ResuspendSettled(m, ph, cells, sedPoints, BAC, rate, sc, half, stressBound, added);
  }
  Debug(m, "    Bacteria resuspension OK");

  auto fT = Unfilled(w.a, n);
  auto R = Unfilled(w.b, n);
  auto E = Unfilled(w.c, n);
  BacterialTemperature(m, ph, cells, fT);
  const bool inorganicC = m.sw.simInorganicC;
  const peluna::StridedView start = m.WQ3D.a3d.Column(BAC), record = m.WQ3F.a3d.Column(BAC);
  const peluna::StridedView PO4 = m.WQ3F.a3d.Column(cols.colPO4), NH4 = m.WQ3F.a3d.Column(cols.colNH4),
                            DOC1 = m.WQ3F.a3d.Column(cols.colDOC[peluna::kLabile]),
                            oxygen = m.WQ3F.a3d.Column(cols.colDO);
  const peluna::StridedView DIC = inorganicC ? m.WQ3F.a3d.Column(cols.colDIC) : peluna::StridedView{};
  auto& community = m.phyto.acc;
  // A cell's steps touch that cell alone, the floor of the biomass last.
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(cells[i]);
    const float BAC0 = start[k];
    float& B = record[i];
    if (quiet) {
      B = BAC0 + dt * B;
      B += 0.0f;
    }
    const float resp = bac.krB * fT[i] * BAC0 * dt;
    R[i] = resp;
    B -= resp;
    PO4[i] += resp / kBacCP / dt;
    NH4[i] += resp / kBacCN / dt;
    if (inorganicC) DIC[i] += resp / dt;
    // The respiration goes on when oxygen runs short; oxygen stops at the floor.
    float& DO = oxygen[i];
    DO = resp * YOC < DO ? DO - resp * YOC : kFloor;

    const float gain = std::max((B - BAC0) / dt, 0.0f);
    const float excr = bac.kexB * gain * dt;
    E[i] = excr;
    B -= excr;
    DOC1[i] += excr;
    PO4[i] += excr / kBacCP / dt;
    NH4[i] += excr / kBacCN / dt;
    if (derived.bacDerivedOn) {
      derived.BACNEX[k] += (excr + resp) / kBacCN;
      derived.BACPEX[k] += (excr + resp) / kBacCP;
      derived.BACCEX[k] += excr;
    }
    // The community respiration is that of the algae, the zooplankton and the bacteria.
    if (community.respiration) community.CMR[k] += resp;
    if (B < kFloor) B = kFloor;
  }

  if (ph.printStep) {
    const auto t = static_cast<std::size_t>(ph.tsPos);
    const bool itsf = m.config.itsf;
    ts.BacResp.ts = -R[t];
    ts.CarbonO2Demand.ts += YOC * R[t];
    ts.BacExcr.ts = E[t];
    ts.BacExcrN.ts = E[t] / kBacCN;
    ts.BacExcrP.ts = E[t] / kBacCP;
    ts.BacResus.ts = added[static_cast<std::size_t>(ph.tsBotPos)];
    if (itsf) {
      const float resp = DomainMean(m, cells, R);
      const float excr = DomainMean(m, cells, E);
      ts.BacResp.its = -resp;
      ts.CarbonO2Demand.its += YOC * resp;
      ts.BacExcr.its = excr;
      // The domain values of N and P hold excretion and respiration.
      ts.BacExcrN.its = (excr + resp) / kBacCN;
      ts.BacExcrP.its = (excr + resp) / kBacCP;
      ts.BacResus.its = DomainMean(m, cells, added);
    }
  }
  if (ph.printStep) BacteriaRows(m, ph, cells);
  Debug(m, " Bacteria updated OK");
}

void UPDATEBEACHWRACK(peluna::Model& /*m*/) {}

}  // namespace peluna_carbon
