// Dissolved oxygen: re-aeration, nitrification, sediment oxygen demand and the
// benthic plants (see peluna_oxygen.hpp).
#include "wq/chemistry/peluna_oxygen.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "wq/chemistry/peluna_nutrients_common.hpp"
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
using peluna_nutrients::detail::kBufMacroO2;
using peluna_nutrients::detail::kBufSeagrassO2;
using peluna_nutrients::detail::kFloor;
using peluna_nutrients::detail::Record;
using peluna_nutrients::detail::WriteRow;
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

void NITRFPHFUNCTION(std::span<float> f, std::span<const float> pH) {
  peluna_utilities::detail::RequireLength("NITRFPHFUNCTION", pH, f.size());
  constexpr double kLow = 5.5, kRiseEnd = 7.1, kFallStart = 7.9;
  const double riseNorm = 2.0 * 1.6 / 7.1 - 1.6 * 1.6 / 50.41;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const double p = pH[i];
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
    f[i] = v > 0.0 ? static_cast<float>(v) : 0.0f;
  }
}

std::span<const float> OXYGEN(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  const auto& cols = m.cols;
  const auto& cnp = m.params.cnp;
  const auto& sedp = m.params.sediment;
  const auto& oxp = m.params.oxygen;
  auto& w = m.nutrients.work;
  auto& ts = m.nutrients.oxygen;
  auto& nut = m.nutrients.nut;
  const std::size_t n = cells.size();
  const float dt = DtDays(m);
  const bool print = ph.printStep;
  const bool itsf = m.config.itsf;
  const bool tovral = m.run.DriverID == peluna::kDriverTOVRAL;

  Debug(m, "Start dissolved oxygen calculation...");
  auto A = WorkSpan(w.a, n);
  auto E = WorkSpan(w.c, n);
  auto N = WorkSpan(w.d, n);
  auto SOD = WorkSpan(w.e, n);
  auto M = WorkSpan(w.f, n);
  auto G = WorkSpan(w.g, n);
  auto R = WorkSpan(w.h, n);
  const peluna::StridedView startDO = m.WQ3D.a3d.Column(cols.colDO);
  auto DO0 = [&](std::size_t i) { return startDO[static_cast<std::size_t>(cells[i])]; };
  auto cellOf = [&](std::size_t i) { return static_cast<std::size_t>(cells[i]); };

  const peluna::StridedView recordDO = m.WQ3F.a3d.Column(cols.colDO);
  for (std::size_t i = 0; i < n; ++i) A[i] = recordDO[i];

  // Surface exchange, towards the saturation at the site's air pressure.
  const PressureCorrection pc = SaturationPressure(m.run.altitude, ph.airTemperature);
  const double F = kLn10mOverRoughness / std::log(ph.windSensorHeight / kRoughness);
  for (std::size_t i = 0; i < n; ++i) {
    const int q = cells[i];
    if (!IsSurface(m, q)) continue;
    const auto k = cellOf(i);
    const double T = ph.temperature[k];
    const double S = ph.salinity[k];
    const double Csat = pc.Cp * Saturation(T, S);
    const auto col = static_cast<std::size_t>(BufRow(m, q));
    const double kv = TransferVelocity(T, S, ph.windU[col], ph.windV[col], F);
    double e = (Csat - DO0(i)) * kv * m.run.DT / ph.DZ[k];
    if (e > Csat) e = Csat;
    if (e < -DO0(i)) e = -DO0(i);
    E[i] = FiniteOrZero(e);
    if (print && static_cast<int>(i) == ph.tsSurfPos) {
      ts.surface.ts = E[i];
      ts.transferVelocity = static_cast<float>(kv);
    }
  }
  Debug(m, "  surface O2 exchange OK");

  // Nitrification: ammonium to nitrate, using oxygen.
  const peluna::StridedView startNH4 = m.WQ3D.a3d.Column(cols.colNH4);
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = cellOf(i);
    const double DO = DO0(i);
    const double NH4 = startNH4[k];
    const double vON = cnp.vON;
    const double fT =
        w.nitrificationT.Get(k, ph.temperature[k], vON, [vON](float T) { return std::pow(vON, T - 20.0); });
    N[i] = FiniteOrZero(-cnp.koNH * fT * NH4 * DO / (cnp.KOn + DO));
  }
  if (m.sw.simGeochem) {
    auto pH = WorkSpan(w.b, n);
    for (std::size_t i = 0; i < n; ++i) pH[i] = m.WQ3D.a3d(cells[i], cols.colPH);
    NITRFPHFUNCTION(pH, pH);
    for (std::size_t i = 0; i < n; ++i) N[i] *= pH[i];
  }
  auto& derived = m.nutrients.derived;
  const peluna::StridedView recordNH4 = m.WQ3F.a3d.Column(cols.colNH4), recordNO3 = m.WQ3F.a3d.Column(cols.colNO3);
  for (std::size_t i = 0; i < n; ++i) {
    recordNH4[i] += N[i];
    recordNO3[i] -= N[i];
    if (derived.nutDerivedOn) derived.NITRF[cellOf(i)] -= N[i] * dt;
    N[i] *= cnp.YNH;
  }
  if (print) {
    auto amount = WorkSpan(w.b, n);
    for (std::size_t i = 0; i < n; ++i) amount[i] = dt * N[i];
    Record(ts.nitrification, m, cells, amount, ph.tsPos);
    // The point value lives with the biology's step totals, beside the other
    // nitrogen exchanges that the nitrogen row prints.
    m.phyto.flux.nitrifiedNCell = FiniteOrZero(-static_cast<double>(ts.nitrification.ts) / cnp.YNH);
    if (itsf) nut.NitrifiedNMean = FiniteOrZero(-static_cast<double>(ts.nitrification.its) / cnp.YNH);
  }
  Debug(m, "  nitrification calculated OK");

  // Sediment oxygen demand (g/m^2 over the step) of the bottom cells.
  if (!m.sw.simCANDI) {
    for (std::size_t i = 0; i < n; ++i) {
      const int q = cells[i];
      if (!IsSedimentBottom(ph, q)) continue;
      const auto k = cellOf(i);
      const auto p = static_cast<std::size_t>(ph.BOT2SED[k]);
      double r = 1.0;
      if (tovral) r = std::max(0.0, static_cast<double>(FiniteOrZero(static_cast<double>(ph.sedArea[p]) / ph.planArea[k])));
      const double DO = DO0(i);
      const double theta = sedp.Thetased;
      const double fT =
          w.oxygenDemandT.Get(k, ph.temperature[k], theta, [theta](float T) { return std::pow(theta, T - 20.0); });
      SOD[i] = FiniteOrZero(-dt * r * fT * sedp.rSOs * DO / (sedp.KSOs + DO));
    }
    Debug(m, "  sediment oxygen demand (static) calculated OK");
  } else {
    Debug(m, "  sediment oxygen demand calculated by CANDI");
  }
  // The sediment's microphytobenthos adds no oxygen: its term is 0 below.
  Debug(m, "  no sediment microphytobenthos oxygen contribution");

  // The bottom exchange never takes more oxygen than the bottom cell holds;
  // the carbon it respires goes to DIC.
  auto sedDIC = WorkSpan(w.b, n);
  for (std::size_t i = 0; i < n; ++i) {
    const int q = cells[i];
    if (!IsColumnBottom(m, q)) continue;
    const double DZ = ph.DZ[cellOf(i)];
    if (SOD[i] < -DO0(i) * DZ) SOD[i] = static_cast<float>(-DO0(i) * DZ);
    if (m.sw.simInorganicC) {
      m.WQ3F.a3d(static_cast<int>(i), cols.colDIC) -= FiniteOrZero(SOD[i] / (oxp.YOC * dt * DZ));
      sedDIC[i] = FiniteOrZero(-SOD[i] / (oxp.YOC * DZ));
    }
  }
  if (print) {
    auto perVolume = WorkSpan(w.cellsA, n);
    for (std::size_t i = 0; i < n; ++i) perVolume[i] = FiniteOrZero(SOD[i] / ph.DZ[cellOf(i)]);
    Record(ts.sediment, m, cells, perVolume, ph.tsBotPos);
    if (m.sw.simInorganicC) {
      Record(m.nutrients.carbon.SedDIC, m, cells, sedDIC, ph.tsBotPos);
    } else {
      m.nutrients.carbon.SedDIC = {};
    }
  }

  // The benthic plants' (and clams') oxygen exchange per day at the bottom
  // of the water column: buffer slot `slot` times `share`, per unit area and,
  // for the seagrass, per unit thickness.
  auto benthic = [&](bool present, int slot, double share, bool perVolume, std::span<float> term,
                     peluna::TsValue& series) {
    if (!present) {
      series = {};
      return;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const int q = cells[i];
      if (!IsColumnBottom(m, q)) continue;
      const double area = ContactArea(m, ph, q) * (perVolume ? ph.DZ[cellOf(i)] : 1.0f);
      term[i] = FiniteOrZero(share * m.WQ3D.buf(BufRow(m, q), slot) / area);
    }
    if (print) {
      auto amount = WorkSpan(w.b, n);
      for (std::size_t i = 0; i < n; ++i) amount[i] = dt * term[i];
      Record(series, m, cells, amount, ph.tsBotPos);
    }
  };
  const auto& cfg = m.config;
  const bool macro = cfg.nmac > 0 || cfg.nclm > 0;
  benthic(macro, kBufMacroO2, 1.0, false, M, ts.macroalgae);
  Debug(m, macro ? "  macroalgae oxygen uptake OK" : "  no macroalgae oxygen contribution");
  // Seagrass: the share of its production not allocated to the roots.
  benthic(cfg.nsea > 0, kBufSeagrassO2, 1.0 - oxp.fox, true, G, ts.seagrass);
  Debug(m, cfg.nsea > 0 ? "  seagrass oxygen uptake OK" : "  no seagrass oxygen contribution OK");

  for (std::size_t i = 0; i < n; ++i) {
    const int q = cells[i];
    double r = DO0(i) + dt * (static_cast<double>(A[i]) + N[i] + M[i] + G[i]);
    if (IsSurface(m, q)) r += E[i];
    if (IsColumnBottom(m, q)) r += FiniteOrZero(SOD[i] / ph.DZ[cellOf(i)]);
    R[i] = std::max(static_cast<float>(r), kFloor);
  }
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
