// Dissolved inorganic carbon: uptake by the macroalgae and the seagrass in
// the bottom water and CO2 exchange with the air at the surface (solubility
// after Weiss 1974, transfer velocity from the wind at 10 m). Only rates are
// added; the geochemistry closes DIC and pH.
#include <array>
#include <cmath>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/chemistry/peluna_carbon.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_carbon {

namespace {

using namespace peluna_nutrients::detail;
using peluna_utilities::detail::FiniteOrZero;

constexpr double kAtmosphericPCO2 = 0.00035;  // atm
constexpr double kGramsCPerMol = 12.0;
constexpr double kLn10mOverRoughness = 11.381897;
constexpr double kRoughness = 0.000114;  // m

}  // namespace

std::span<const float> PCO2OfTheWater(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  auto& w = m.nutrients.work;
  const std::span<float> pCO2 = w.pCO2;
  const auto& g = m.geochem;
  // The air-water exchange needs the partial pressure of CO2 of every cell;
  // a run whose geochemistry does not provide it cannot go on. The last
  // equilibration's values are copied whole only when an equilibration or
  // set-up has written them since the last copy; otherwise only the cells
  // the last step speciated take theirs back.
  if (!w.pCO2Copied || w.pCO2Generation != g.derivedGeneration || g.pco2Derived < 0) {
    w.pCO2Copied = false;
    if (!peluna_gcsolver::PCO2OfLastEquilibration(g, pCO2)) {
      zlt::Out() << " pCO2 error\n";
      zlt::Stop();
    }
    w.pCO2Copied = true;
    w.pCO2Generation = g.derivedGeneration;
    if (w.pCO2Speciated.size() < pCO2.size()) w.pCO2Speciated.resize(pCO2.size());
  } else {
    for (std::size_t i = 0; i < w.pCO2SpeciatedCount; ++i) {
      const std::size_t k = w.pCO2Speciated[i];
      pCO2[k] = peluna_gcsolver::PCO2OfLastEquilibrationAt(g, k);
    }
  }
  w.pCO2SpeciatedCount = 0;
  // The equilibration's value is the cell's only while the cell holds the
  // water it was computed for. Between equilibrations a surface cell gives
  // and takes CO2 at every step, and the lake moves its layers through the
  // cells, so the exchange reads the pCO2 of the water each surface cell
  // holds now: its DIC and charge balance, carried with the water, speciated
  // at its temperature and salinity.
  for (const int q : cells) {
    if (!IsSurface(m, q)) continue;
    const auto k = static_cast<std::size_t>(q);
    double p = 0.0;
    if (peluna_gcsolver::PCO2OfWater(m, m.WQ3D.a3d, q, q, ph.temperature[k], ph.salinity[k], p)) {
      pCO2[k] = static_cast<float>(p);
      w.pCO2Speciated[w.pCO2SpeciatedCount++] = static_cast<std::uint32_t>(k);
    } else {
      zlt::Out() << " Convergence failure, in cell: " << ffmt::ListInt(q + 1) << "\n"
                 << " The exchange with the air uses the pCO2 of the last equilibration.\n";
    }
  }
  return pCO2;
}

void CALCDIC(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const float> pCO2) {
  auto& w = m.nutrients.work;
  auto& ts = m.nutrients.carbon;
  const auto& cols = m.cols;
  const auto& oxp = m.params.oxygen;
  const std::size_t n = cells.size();
  const float dt = DtDays(m);
  const int DIC = cols.colDIC;
  Debug(m, "Start DIC update");

  // The benthic carbon at the bottom cells: the net production of the
  // macroalgae and the respiration of the benthic animals through their
  // oxygen exchange, the seagrass's net production as carbon (all of it:
  // the roots take a share of its oxygen, not of its carbon). Without them
  // the walk would change nothing.
  const auto& cfg = m.config;
  const bool oxygenExchange = cfg.nmac > 0 || cfg.nclm > 0 || cfg.ninv > 0;
  const bool plants = oxygenExchange || cfg.nsea > 0;
  for (std::size_t i = 0; plants && i < n; ++i) {
    const int q = cells[i];
    if (!IsSedimentBottom(ph, q)) continue;
    const int r = static_cast<int>(i);
    const double Ar = ContactArea(m, ph, q);
    const double volume = static_cast<double>(ph.DZ[static_cast<std::size_t>(q)]) * Ar;
    if (oxygenExchange) {
      m.WQ3F.a3d(r, DIC) -= FiniteOrZero(m.WQ3D.buf(BufRow(m, q), kBufMacroO2) / (volume * oxp.YOC));
    }
    if (cfg.nsea > 0) m.WQ3F.a3d(r, DIC) -= FiniteOrZero(m.WQ3D.buf(BufRow(m, q), kBufSeagrassO2) / volume);
  }
  Debug(m, "  macroalgae CO2 uptake OK");
  Debug(m, "  seagrass CO2 uptake OK");

  const double F = kLn10mOverRoughness / std::log(ph.windSensorHeight / kRoughness);
  auto X = WorkSpan(w.a, n);
  auto kv = WorkSpan(w.b, n);
  double exchanged = 0.0;  // g C into the water over the step
  for (std::size_t i = 0; i < n; ++i) {
    const int q = cells[i];
    if (!IsSurface(m, q)) continue;
    const auto k = static_cast<std::size_t>(q);
    const double T = ph.temperature[k];
    const double S = ph.salinity[k];
    const double Sc = (2073.1 - 125.62 * T + 3.6276 * T * T - 0.043219 * T * T * T) * (S / 350.0 + 0.9);
    const double TK = T + 273.15;
    const double x = TK / 100.0;
    const double lnK0 = -58.0931 + 90.5069 * (100.0 / TK) + 22.294 * std::log(x) +
                        S * (0.027766 - 0.025888 * x + 0.0050578 * x * x);
    const double K0 = std::exp(lnK0) * kGramsCPerMol * 1000.0;  // g C/m^3/atm
    const auto col = static_cast<std::size_t>(BufRow(m, q));
    const double u = ph.windU[col], v = ph.windV[col];
    const double k_cmh = 0.31 * F * F * (2.56 * u * u + v * v) * std::pow(Sc / 600.0, -0.5);
    kv[i] = FiniteOrZero(k_cmh * 24.0 / 100.0);  // m/day
    double flux = static_cast<double>(kv[i]) * K0 * (pCO2[k] - kAtmosphericPCO2) / ph.DZ[k] * SurfaceAreaFactor(ph, k);
    // Outgassing never takes more than the DIC held at the start of the step.
    const double DIC0 = m.WQ3D.a3d(q, DIC);
    if (flux * dt > DIC0) flux = DIC0 / dt;
    X[i] = FiniteOrZero(flux);
    m.WQ3F.a3d(static_cast<int>(i), DIC) -= X[i];
    exchanged -= static_cast<double>(X[i]) * dt * peluna_utilities::CellVolume(m.grid.DWQ, m.run.DriverID, q);
  }
  m.budget.Add(peluna::kTermAir, peluna::kBudgetC, exchanged);
  if (ph.printStep) {
    auto perVolume = WorkSpan(w.c, n);
    auto perArea = WorkSpan(w.d, n);
    for (std::size_t i = 0; i < n; ++i) {
      perVolume[i] = -X[i] * dt;
      const auto k = static_cast<std::size_t>(cells[i]);
      perArea[i] = static_cast<float>(perVolume[i] * ph.DZ[k] / SurfaceAreaFactor(ph, k));  // per m2 of surface
    }
    Record(ts.AtmDIC, m, cells, perVolume, ph.tsSurfPos);
    Record(ts.AtmDICArea, m, cells, perArea, ph.tsSurfPos);
    Record(ts.AtmTransfer, m, cells, kv, ph.tsSurfPos);
  }
  Debug(m, "  atmospheric CO2 exchange OK");

  // No static sediment flux of DIC or pH: their columns of the step record
  // stay as the step's start left them, cleared, since nothing before the
  // sediment step writes them.

  if (ph.printStep) {
    const auto& f = m.phyto.flux;
    const int PH = cols.colPH;
    const std::array<float, 12> point{m.WQ3F.a3d(ph.tsPos, DIC), m.WQ3F.a3d(ph.tsPos, PH), f.phyDICCell, f.zooDICCell,
                                      f.fishDICCell, -ts.BacResp.ts, ts.AtmDIC.ts, ts.AtmDICArea.ts,
                                      ts.AtmTransfer.ts, ts.SedDIC.ts,
                                      pCO2[static_cast<std::size_t>(cells[static_cast<std::size_t>(ph.tsPos)])],
                                      DriverChange(ph.tsPointChange, DIC)};
    WriteRow(m, ph.files.carbonInorgWC, ph.modelTime, point);
    if (m.config.itsf) {
      // Means of the step record's entries as they stand: DIC holds the rate
      // gathered so far, pH what the geochemistry will close.
      auto v = WorkSpan(w.e, n);
      for (std::size_t i = 0; i < n; ++i) v[i] = m.WQ3F.a3d(static_cast<int>(i), DIC);
      const float dicMean = DomainMean(m, cells, v);
      for (std::size_t i = 0; i < n; ++i) v[i] = m.WQ3F.a3d(static_cast<int>(i), PH);
      const float phMean = DomainMean(m, cells, v);
      const std::array<float, 11> domain{dicMean,           phMean,          f.phyDICMean,    f.zooDICMean,
                                         f.fishDICMean,     -ts.BacResp.its, ts.AtmDIC.its,   ts.AtmDICArea.its,
                                         ts.AtmTransfer.its, ts.SedDIC.its,  DriverChange(ph.tsDomainChange, DIC)};
      WriteRow(m, ph.files.carbonInorgITS, ph.modelTime, domain);
    }
  }
}

}  // namespace peluna_carbon
