// Dissolved oxygen: re-aeration, nitrification, sediment oxygen demand and the
// benthic plants (see peluna_oxygen.hpp).
#include "wq/chemistry/peluna_oxygen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "wq/chemistry/peluna_nutrients_common.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_oxygen {

namespace {

using peluna_nutrients::detail::BufRow;
using peluna_nutrients::detail::ContactArea;
using peluna_nutrients::detail::Debug;
using peluna_nutrients::detail::DomainMean;
using peluna_nutrients::detail::DriverChange;
using peluna_nutrients::detail::DtDays;
using peluna_nutrients::detail::IsColumnBottom;
using peluna_nutrients::detail::IsSedimentBottom;
using peluna_nutrients::detail::IsSurface;
using peluna_nutrients::detail::SurfaceAreaFactor;
using peluna_nutrients::detail::kBufMacroO2;
using peluna_nutrients::detail::kBufSeagrassO2;
using peluna_nutrients::detail::kFloor;
using peluna_nutrients::detail::Record;
using peluna_nutrients::detail::WriteRow;
using peluna_utilities::Unfilled;
using peluna_utilities::WorkSpan;
using peluna_utilities::detail::FiniteOrZero;

constexpr double kSeaLevelPressure = 101.325;  // kPa
constexpr double kKelvin = 273.15;
constexpr double kRoughness = 0.000114;        // m, of the wind height factor
constexpr double kLn10mOverRoughness = 11.381897;
constexpr double kMlPerLToGPerM3 = 1.42763;    // oxygen
constexpr double kMaxSchmidtTemperature = 35.0;

// Oxygen saturation, g/m^3, after Weiss (1970), at sea level.
double Saturation(double T_degC, double S) {
  const double Tk = T_degC + kKelvin;
  const double x = Tk / 100.0;
  const double lnC = 24963.389 / Tk - 173.4292 + 143.3483 * std::log(x) - 21.8492 * x +
                     S * (0.014259 * x - 0.033096 - 0.0017 * x * x);
  return kMlPerLToGPerM3 * std::exp(lnC);
}

// Transfer velocity of oxygen, m/s, for the wind at the sensor height.
double TransferVelocity(double T_degC, double S, double u, double v, double F) {
  const double Tw = std::min(T_degC, kMaxSchmidtTemperature);
  const double Sc = (0.9 + 0.1 * S / 35.0) * (1953.4 - 128.0 * Tw + 3.9918 * Tw * Tw - 0.050091 * Tw * Tw * Tw);
  const double k_cmh = 0.32 * F * F * (u * u + v * v) / std::sqrt(Sc / 660.0);
  return k_cmh / 360000.0;
}

}  // namespace

PressureCorrection SaturationPressure(float altitude_m, float airTemperature_degC) {
  const double P = kSeaLevelPressure * std::pow((288.0 - 0.0065 * altitude_m) / 288.0, 5.2586436);
  double Pw = 0.0;
  const double TK = airTemperature_degC + kKelvin;
  if (TK > 0.0) {
    const double lnPw = 16.4754 - 3840.7 / TK - 216961.0 / (TK * TK);
    if (lnPw > -61.0) Pw = std::exp(lnPw);
  }
  const double Cp = (P / kSeaLevelPressure) * (1.0 - Pw / P) / (1.0 - Pw / kSeaLevelPressure);
  return {static_cast<float>(P), static_cast<float>(Pw), static_cast<float>(Cp)};
}

namespace {

// The nitrification pH factor of one pH (see NITRFPHFUNCTION).
float NitrificationPHFactor(double p) {
  constexpr double kLow = 5.5, kRiseEnd = 7.1, kFallStart = 7.9;
  const double riseNorm = 2.0 * 1.6 / 7.1 - 1.6 * 1.6 / 50.41;
  double v = 0.0;
  if (p >= kRiseEnd && p <= kFallStart) {
    v = 1.0;
  } else if (p > kFallStart) {
    const double d = (p - kFallStart) / 1.1;
    v = 1.0 - d * d;
  } else if (p > kLow) {
    const double t = p - kLow;
    v = (2.0 * t / 7.1 - t * t / 50.41) / riseNorm;
  }
  return v > 0.0 ? static_cast<float>(v) : 0.0f;
}

}  // namespace

void NITRFPHFUNCTION(std::span<float> f, std::span<const float> pH) {
  peluna_utilities::detail::RequireLength("NITRFPHFUNCTION", pH, f.size());
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = NitrificationPHFactor(pH[i]);
}

std::span<const float> OXYGEN(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  const auto& cols = m.cols;
  const auto& cnp = m.params.cnp;
  const auto& sedp = m.params.sediment;
  const auto& oxp = m.params.oxygen;
  auto& w = m.nutrients.work;
  auto& ts = m.nutrients.oxygen;
  auto& nut = m.nutrients.nut;
  auto& derived = m.nutrients.derived;
  const std::size_t n = cells.size();
  const float dt = DtDays(m);
  const bool print = ph.printStep;
  const bool itsf = m.config.itsf;
  const bool tovral = m.run.DriverID == peluna::kDriverTOVRAL;
  const bool geochem = m.sw.simGeochem;
  const bool staticDemand = !m.sw.simCANDI;
  const bool inorganicC = m.sw.simInorganicC;

  Debug(m, "Start dissolved oxygen calculation...");
  // Each term is set for every listed cell in the walk below; the benthic
  // plants' only where they are present.
  auto E = Unfilled(w.c, n);
  auto N = Unfilled(w.d, n);
  auto SOD = Unfilled(w.e, n);
  auto sedDIC = Unfilled(w.b, n);
  auto R = Unfilled(w.h, n);
  const peluna::StridedView startDO = m.WQ3D.a3d.Column(cols.colDO);
  auto DO0 = [&](std::size_t i) { return startDO[static_cast<std::size_t>(cells[i])]; };
  auto cellOf = [&](std::size_t i) { return static_cast<std::size_t>(cells[i]); };

  // The benthic plants' and animals' oxygen exchange per day at the bottom
  // of the water column: buffer slot `slot` times `share`, per unit area and,
  // with `perVolume` (both slots, amounts per point), per unit thickness. They read only the buffers and the
  // geometry, so they come before the walk that adds them.
  auto benthic = [&](bool present, int slot, double share, bool perVolume, std::vector<float>& work,
                     peluna::TsValue& series) {
    if (!present) {
      series = {};
      return std::span<const float>{};
    }
    const auto term = WorkSpan(work, n);
    for (std::size_t i = 0; i < n; ++i) {
      const int q = cells[i];
      if (!IsColumnBottom(m, q)) continue;
      const double area = ContactArea(m, ph, q) * (perVolume ? ph.DZ[cellOf(i)] : 1.0f);
      term[i] = FiniteOrZero(share * m.WQ3D.buf(BufRow(m, q), slot) / area);
    }
    if (print) {
      auto amount = WorkSpan(w.a, n);
      for (std::size_t i = 0; i < n; ++i) amount[i] = dt * term[i];
      Record(series, m, cells, amount, ph.tsBotPos);
    }
    return std::span<const float>(term);
  };
  const auto& cfg = m.config;
  const bool macro = cfg.nmac > 0 || cfg.nclm > 0 || cfg.ninv > 0;
  const auto M = benthic(macro, kBufMacroO2, 1.0, true, w.f, ts.macroalgae);
  // Seagrass: its net production of carbon turned into oxygen, the share
  // not allocated to the roots.
  const auto G = benthic(cfg.nsea > 0, kBufSeagrassO2, (1.0 - oxp.fox) * oxp.YSG, true, w.g, ts.seagrass);

  // Surface exchange, towards the saturation at the site's air pressure.
  const PressureCorrection pc = SaturationPressure(m.run.altitude, ph.airTemperature);
  const double F = kLn10mOverRoughness / std::log(ph.windSensorHeight / kRoughness);

  // Nitrification (ammonium to nitrate, using oxygen) and the sediment oxygen
  // demand take their temperature factors from caches keyed once here.
  const double vON = cnp.vON;
  const double theta = sedp.Thetased;
  w.nitrificationT.Rekey(vON);
  peluna_utilities::CacheLookup nitrificationT(w.nitrificationT);
  if (staticDemand) w.oxygenDemandT.Rekey(theta);
  peluna_utilities::CacheLookup oxygenDemandT(w.oxygenDemandT);
  peluna_nutrients::detail::RunSharedResponse nitrificationRun{peluna_nutrients::detail::ThetaPower(vON)};
  peluna_nutrients::detail::RunSharedResponse oxygenDemandRun{peluna_nutrients::detail::ThetaPower(theta)};

  const peluna::StridedView startNH4 = m.WQ3D.a3d.Column(cols.colNH4);
  const peluna::StridedView recordDO = m.WQ3F.a3d.Column(cols.colDO);
  const peluna::StridedView recordNH4 = m.WQ3F.a3d.Column(cols.colNH4), recordNO3 = m.WQ3F.a3d.Column(cols.colNO3);
  // One walk: every term of a cell touches that cell alone.
  double sedimentCarbon = 0.0;  // g C the bed's oxygen demand respired into the water
  for (std::size_t i = 0; i < n; ++i) {
    const int q = cells[i];
    const auto k = cellOf(i);
    const int col = BufRow(m, q);
    const bool surface = m.grid.ColMap(m.grid.SurfaceRow(), col) == q;
    const bool bottom = m.grid.ColMap(m.grid.BottomRow(), col) == q;

    float exchange = 0.0f;
    if (surface) {
      const double T = ph.temperature[k];
      const double S = ph.salinity[k];
      const double Csat = pc.Cp * Saturation(T, S);
      const double kv = TransferVelocity(T, S, ph.windU[static_cast<std::size_t>(col)],
                                         ph.windV[static_cast<std::size_t>(col)], F);
      double e = (Csat - DO0(i)) * kv * m.run.DT / ph.DZ[k] * SurfaceAreaFactor(ph, k);
      if (e > Csat) e = Csat;
      if (e < -DO0(i)) e = -DO0(i);
      exchange = FiniteOrZero(e);
      if (print && static_cast<int>(i) == ph.tsSurfPos) {
        ts.surface.ts = exchange;
        ts.transferVelocity = static_cast<float>(kv);
      }
    }
    E[i] = exchange;

    const double DO = DO0(i);
    const double NH4 = startNH4[k];
    const double fTN = nitrificationT.At(k, ph.temperature[k], [&](float T) { return nitrificationRun(T); });
    float nitrified = FiniteOrZero(-cnp.koNH * fTN * NH4 * DO / (cnp.KOn + DO));
    if (geochem) nitrified *= NitrificationPHFactor(m.WQ3D.a3d(q, cols.colPH));
    recordNH4[i] += nitrified;
    recordNO3[i] -= nitrified;
    if (derived.nutDerivedOn) derived.NITRF[k] -= nitrified * dt;
    nitrified *= cnp.YNH;
    N[i] = nitrified;

    // Sediment oxygen demand (g/m^2 over the step) of the bottom cells.
    float demand = 0.0f;
    if (staticDemand && IsSedimentBottom(ph, q)) {
      const auto p = static_cast<std::size_t>(ph.BOT2SED[k]);
      double areas = 1.0;
      if (tovral) {
        areas = std::max(0.0, static_cast<double>(FiniteOrZero(static_cast<double>(ph.sedArea[p]) / ph.planArea[k])));
      }
      const double fT = oxygenDemandT.At(k, ph.temperature[k], [&](float T) { return oxygenDemandRun(T); });
      demand = FiniteOrZero(-dt * areas * fT * sedp.rSOs * DO / (sedp.KSOs + DO));
    }
    // The bottom exchange never takes more oxygen than the bottom cell holds;
    // the carbon it respires goes to DIC.
    float respired = 0.0f;
    if (bottom) {
      const double DZ = ph.DZ[k];
      if (demand < -DO0(i) * DZ) demand = static_cast<float>(-DO0(i) * DZ);
      if (inorganicC) {
        m.WQ3F.a3d(static_cast<int>(i), cols.colDIC) -= FiniteOrZero(demand / (oxp.YOC * dt * DZ));
        respired = FiniteOrZero(-demand / (oxp.YOC * DZ));
        sedimentCarbon += static_cast<double>(respired) * peluna_utilities::CellVolume(m.grid.DWQ, m.run.DriverID, q);
      }
    }
    SOD[i] = demand;
    sedDIC[i] = respired;

    // The sediment's microphytobenthos adds no oxygen: it has no term.
    const float macroalgae = M.empty() ? 0.0f : M[i];
    const float seagrass = G.empty() ? 0.0f : G[i];
    double r = DO0(i) + dt * (static_cast<double>(recordDO[i]) + nitrified + macroalgae + seagrass);
    if (surface) r += exchange;
    if (bottom) r += FiniteOrZero(demand / ph.DZ[k]);
    R[i] = std::max(static_cast<float>(r), kFloor);
  }
  // The bed is a sediment of its own: the carbon its demand respires comes
  // from outside the water body.
  m.budget.Add(peluna::kTermSediment, peluna::kBudgetC, sedimentCarbon);

  Debug(m, "  surface O2 exchange OK");
  if (print) {
    auto amount = WorkSpan(w.a, n);
    for (std::size_t i = 0; i < n; ++i) amount[i] = dt * N[i];
    Record(ts.nitrification, m, cells, amount, ph.tsPos);
    // The point value lives with the biology's step totals, beside the other
    // nitrogen exchanges that the nitrogen row prints.
    m.phyto.flux.nitrifiedNCell = FiniteOrZero(-static_cast<double>(ts.nitrification.ts) / cnp.YNH);
    if (itsf) nut.NitrifiedNMean = FiniteOrZero(-static_cast<double>(ts.nitrification.its) / cnp.YNH);
  }
  Debug(m, "  nitrification calculated OK");
  Debug(m, staticDemand ? "  sediment oxygen demand (static) calculated OK"
                        : "  sediment oxygen demand calculated by CANDI");
  Debug(m, "  no sediment microphytobenthos oxygen contribution");
  if (print) {
    auto perVolume = WorkSpan(w.cellsA, n);
    for (std::size_t i = 0; i < n; ++i) perVolume[i] = FiniteOrZero(SOD[i] / ph.DZ[cellOf(i)]);
    Record(ts.sediment, m, cells, perVolume, ph.tsBotPos);
    if (inorganicC) {
      Record(m.nutrients.carbon.SedDIC, m, cells, sedDIC, ph.tsBotPos);
    } else {
      m.nutrients.carbon.SedDIC = {};
    }
  }
  Debug(m, macro ? "  macroalgae oxygen uptake OK" : "  no macroalgae oxygen contribution");
  Debug(m, cfg.nsea > 0 ? "  seagrass oxygen uptake OK" : "  no seagrass oxygen contribution OK");
  Debug(m, "  DO updated OK");
  if (print) {
    const auto& flux = m.phyto.flux;
    const auto& carbon = m.nutrients.carbon;
    const std::array<float, 14> point{DO0(static_cast<std::size_t>(ph.tsPos)), flux.phyO2Cell, flux.zooO2Cell,
                                      flux.fishO2Cell, flux.jellyO2Cell, ts.macroalgae.ts, ts.seagrass.ts,
                                      -carbon.CarbonO2Demand.ts, ts.nitrification.ts, ts.surface.ts,
                                      ts.sediment.ts, 0.0f, DriverChange(ph.tsPointChange, cols.colDO),
                                      ts.transferVelocity};
    WriteRow(m, ph.files.oxygenWC, ph.modelTime, point);
    if (itsf) {
      auto start = WorkSpan(w.b, n);
      for (std::size_t i = 0; i < n; ++i) start[i] = DO0(i);
      const std::array<float, 14> domain{DomainMean(m, cells, start), flux.phyO2Mean, flux.zooO2Mean,
                                         flux.fishO2Mean, flux.jellyO2Mean, ts.macroalgae.its, ts.seagrass.its,
                                         carbon.CarbonO2Demand.its, ts.nitrification.its, 0.0f, ts.sediment.its,
                                         0.0f, DriverChange(ph.tsDomainChange, cols.colDO), 0.0f};
      WriteRow(m, ph.files.oxygenITS, ph.modelTime, domain);
    }
  }
  Debug(m, "  Oxygen OK");
  Debug(m, "");
  return R;
}

}  // namespace peluna_oxygen
