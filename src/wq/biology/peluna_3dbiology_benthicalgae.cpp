// The two macroalgal group models that the macroalgae step runs on its work
// arrays: the generic macroalga (light over the bed, internal-store nutrient
// limitation, salinity on respiration, uptake into the internal stores) and
// Cladophora (running means of light, temperature and bottom stress, a fixed
// production polynomial, growth by day and respiration by night, the
// nitrogen store held at 90 % of its maximum, and sloughing of the mat).
//
// Both leave the rates in the work arrays and update the internal stores in
// WQ3D%sed; the macroalgae step books the exchanges and updates the biomass.
// The time-series diagnostics are set for the group at the position that
// `ms` selects, as the row is written for that position. The fish take the
// nutrients of what they eat themselves, so the stores lose only the
// crustaceans' share of the grazing here.
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "wq/biology/peluna_3dbiology_benthicwork.hpp"

namespace peluna_2dbiology {

using namespace detail;

namespace {

// The internal-store ratio X/M at each point, 0 where there is no biomass.
void Ratio(const peluna::Model& m, std::span<const int> pts, int colX, int colM, std::span<float> r) {
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const float M = Sed(m, pts[i], colM);
    r[i] = M > 0.0f ? static_cast<float>(Quotient(Sed(m, pts[i], colX), M)) : 0.0f;
  }
}

// The crustaceans' grazing rate on group g per unit of its biomass.
float CrustaceanRate(const peluna::Model& m, std::size_t i, int g) {
  return m.params.benthic.Pcm[static_cast<std::size_t>(g - 1)] * m.benthic.work.macCrustGraze[i];
}

// What both group models take of the macroalgae step for position j, group g.
struct GroupView {
  std::size_t nz;
  std::span<const int> pts;
  float dt;
  int colM, colIN, colIP;
  std::size_t s;  // nutrient and light slot
  bool diag;      // the group selected for the time series, with its point listed
  std::size_t ti;
};

GroupView ViewOf(const peluna::Model& m, int t, int j, int g) {
  const auto& w = m.benthic.work;
  const auto ju = static_cast<std::size_t>(j);
  GroupView v{w.nz, std::span<const int>(w.macPoints).first(w.nz), m.run.DTday, m.cols.colMacro[ju],
              m.cols.colINMac[ju], m.cols.colIPMac[ju],
              static_cast<std::size_t>(peluna_params::kNutSlotMacroalgae + g - 1), false, 0};
  v.diag = m.config.ms == j + 1 && t >= 0 && static_cast<std::size_t>(t) < v.nz;
  v.ti = static_cast<std::size_t>(v.diag ? t : 0);
  return v;
}

double DIN(const peluna::Model& m, int cell) {
  return static_cast<double>(m.WQ3D.a3d(cell, m.cols.colNO3)) + m.WQ3D.a3d(cell, m.cols.colNH4);
}

// Caps the uptake of each point (amount per day) so that over the step it
// takes no more than the bottom cell holds of the nutrient (`held`, g m^-3)
// less what the groups before took (`taken`, g, then counted here).
template <class Held>
void CapUptake(peluna::Model& m, const peluna::BioStepInputs& in, const GroupView& v, std::span<float> uptake,
               std::span<float> taken, Held held) {
  const auto& w = m.benthic.work;
  for (std::size_t i = 0; i < v.nz; ++i) {
    const int k = w.macBotCell[i];
    if (!(uptake[i] > 0.0f)) continue;
    const double volume = static_cast<double>(ContactArea(m, in, v.pts[i])) * DZOf(in, k);
    const double room = std::max(0.0, held(k) * volume - taken[i]);
    if (v.dt * static_cast<double>(uptake[i]) > room) uptake[i] = static_cast<float>(room / v.dt);
    taken[i] += v.dt * uptake[i];
  }
}

// Nitrogen uptake into the store at each point (amount per day): the ratio
// IN/M in r, the uptake regulated by the room left below INmax and by the
// dissolved inorganic nitrogen of the bottom cell; the diagnostics of the
// selected group with the store as it stands.
void NitrogenUptake(peluna::Model& m, const peluna::BioStepInputs& in, const GroupView& v, std::span<const float> fT,
                    std::span<float> r, int g) {
  auto& b = m.benthic;
  auto& w = b.work;
  const auto& nut = m.params.nutrient;
  const double INmin = nut.INmin[v.s], INmax = nut.INmax[v.s], KN = nut.KN[v.s];
  Ratio(m, v.pts, v.colIN, v.colM, r);
  if (v.diag) {
    const double D = DIN(m, w.macBotCell[v.ti]);
    b.tsMacDINLim = static_cast<float>(Quotient(D, D + KN));
    b.tsMacNUptakeReg = static_cast<float>(Quotient(INmax - r[v.ti], INmax - INmin));
  }
  for (std::size_t i = 0; i < v.nz; ++i) {
    const double D = DIN(m, w.macBotCell[i]);
    w.macNUptake[i] = static_cast<float>(m.params.biocon.UNmax[v.s] * Sed(m, v.pts[i], v.colM) * fT[i] *
                                         Quotient(INmax - r[i], INmax - INmin) * Quotient(D, D + KN));
  }
  CapUptake(m, in, v, std::span(w.macNUptake).first(v.nz), std::span(w.macNTaken).first(v.nz),
            [&](int cell) { return std::max(0.0, DIN(m, cell)); });
  if (v.diag) {
    const double IN = Sed(m, v.pts[v.ti], v.colIN);
    b.tsMacNUptake = v.dt * w.macNUptake[v.ti];
    b.tsMacNResp = static_cast<float>(v.dt * w.macResp[v.ti] * w.macRespFac[v.ti] * IN);
    b.tsMacNGraze = static_cast<float>(v.dt * CrustaceanRate(m, v.ti, g) * IN);
  }
}

}  // namespace

void GENERICMACROALGA(peluna::Model& m, const peluna::BioStepInputs& in, int t, int j, int g) {
  auto& b = m.benthic;
  auto& w = b.work;
  const auto& bp = m.params.benthic;
  const auto& nut = m.params.nutrient;
  const auto [nz, pts, dt, colM, colIN, colIP, s, diag, ti] = ViewOf(m, t, j, g);
  const int ns = static_cast<int>(s);
  Debug(m, 4, "Generic Macroalga is selected...");

  auto T = std::span(w.T).first(nz), S = std::span(w.S).first(nz), r = std::span(w.e).first(nz);
  auto fT = std::span(w.macTempLim).first(nz), fI = std::span(w.macLightLim).first(nz);
  auto fP = std::span(w.f).first(nz), fN = std::span(w.g).first(nz);
  for (std::size_t i = 0; i < nz; ++i) {
    T[i] = TempOf(in, w.macBotCell[i]);
    S[i] = SalOf(in, w.macBotCell[i]);
  }
  peluna_utilities::FTN(fT, m.params.temperature, peluna_params::kTempSlotMacroalgae + g - 1, T);
  Debug(m, 5, "temperature limitation OK");
  const float IK = m.params.biocon.IK[s];
  for (std::size_t i = 0; i < nz; ++i) {
    fI[i] = in.surfaceShortwave > 0.0f
                ? MACROLIGHT(IK, w.macLightTop[i], w.macLightBot[i], w.macBedExt[i], w.macBedHeight[i])
                : 0.0f;
  }
  Debug(m, 5, "light limitation OK");
  Ratio(m, pts, colIP, colM, r);
  peluna_utilities::FP(fP, nut, ns, r);
  for (std::size_t i = 0; i < nz; ++i) if (!(Sed(m, pts[i], colM) > 0.0f)) fP[i] = 0.0f;
  Debug(m, 5, "phosphorus limitation OK");
  Ratio(m, pts, colIN, colM, r);
  peluna_utilities::FN(fN, nut, ns, r);
  for (std::size_t i = 0; i < nz; ++i) if (!(Sed(m, pts[i], colM) > 0.0f)) fN[i] = 0.0f;
  if (diag) {
    b.tsMacNLim = fN[ti];
    b.tsMacPLim = fP[ti];
  }
  Debug(m, 5, "nitrogen limitation OK");
  const double Vmax = bp.Vmax[Ix(MacroSlot(g))];
  for (std::size_t i = 0; i < nz; ++i) {
    w.macGrowth[i] = static_cast<float>(Vmax * fT[i] * std::min({fI[i], fP[i], fN[i]}));
  }
  Debug(m, 5, "production OK");
  const auto q = static_cast<std::size_t>(peluna_params::kSalSlotMacroalgae + g - 1);
  for (std::size_t i = 0; i < nz; ++i) {
    w.macRespFac[i] = SALINITYPARABOLA(m.params.biocon.Sop[q], m.params.biocon.Bep[q], 1.0f, S[i]);
  }
  Debug(m, 5, "salinity limitation OK");
  BENTHOSRESPIRATION(std::span(w.macResp).first(nz), m, MacroSlot(g), T);
  Debug(m, 5, "respiration OK");

  // Internal nitrogen.
  NitrogenUptake(m, in, ViewOf(m, t, j, g), fT, r, g);
  for (std::size_t i = 0; i < nz; ++i) {
    double& IN = Sed(m, pts[i], colIN);
    const double loss = static_cast<double>(w.macResp[i]) * w.macRespFac[i] + CrustaceanRate(m, i, g);
    IN = IN + dt * (w.macNUptake[i] - loss * IN);
  }
  ENFORCEINTNUTLIMITS(m, nut.INmin[s], nut.INmax[s], colIN, colM, pts, "n");
  const int tsPoint = diag ? pts[ti] : -1;
  if (diag && Sed(m, tsPoint, colM) > 0.0f) b.tsMacNRatio = Sed(m, tsPoint, colIN) / Sed(m, tsPoint, colM);
  Debug(m, 5, "internal nitrogen store updated OK");

  // Internal phosphorus.
  const double IPmin = nut.IPmin[s], IPmax = nut.IPmax[s], KP = nut.KP[s];
  Ratio(m, pts, colIP, colM, r);
  for (std::size_t i = 0; i < nz; ++i) {
    const double PO4 = m.WQ3D.a3d(w.macBotCell[i], m.cols.colPO4);
    w.macPUptake[i] = static_cast<float>(m.params.biocon.UPmax[s] * Sed(m, pts[i], colM) * fT[i] *
                                         Quotient(IPmax - r[i], IPmax - IPmin) * Quotient(PO4, PO4 + KP));
  }
  auto phosphate = [&](int cell) { return std::max(0.0, static_cast<double>(m.WQ3D.a3d(cell, m.cols.colPO4))); };
  CapUptake(m, in, ViewOf(m, t, j, g), std::span(w.macPUptake).first(nz), std::span(w.macPTaken).first(nz), phosphate);
  for (std::size_t i = 0; i < nz; ++i) {
    double& IP = Sed(m, pts[i], colIP);
    const double loss = static_cast<double>(w.macResp[i]) * w.macRespFac[i] + CrustaceanRate(m, i, g);
    IP = IP + dt * (w.macPUptake[i] - loss * IP);
  }
  ENFORCEINTNUTLIMITS(m, nut.IPmin[s], nut.IPmax[s], colIP, colM, pts, "p");
  Debug(m, 5, "internal phosphorus store updated OK");
  Debug(m, 4, "Generic Macroalga OK");
}

namespace {

// The production polynomial of Cladophora in the scaled mean temperature x
// and mean light y.
double CladProduction(double x, double y) {
  return -0.07171732 + 0.6610416 * x + 0.4797417 * y - 2.358428 * x * x + 4.662903 * x * y - 2.75911 * y * y +
         3.343594 * x * x * x - 5.60928 * x * x * y - 3.9145 * x * y * y + 3.372881 * y * y * y -
         1.74229 * x * x * x * x + 1.304549 * x * x * x * y + 2.618247 * x * x * y * y + 0.870546 * x * y * y * y -
         1.207573 * y * y * y * y;
}

// A running mean over the points with window tau (days), then the window grown.
void RunningMean(std::vector<float>& X, std::span<const int> pts, std::span<const float> v, float& tau, float dt,
                 float cap) {
  const double f = Quotient(dt, tau);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    float& x = X[static_cast<std::size_t>(pts[i])];
    x = static_cast<float>(x * (1.0 - f) + v[i] * f);
  }
  tau = std::min(tau + dt, cap);
}

// A console record: the label and the smallest and largest value.
template <class Value>
void Console(std::string_view label, std::size_t n, Value value) {
  float lo = std::numeric_limits<float>::max();
  float hi = -std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < n; ++i) {
    lo = std::min(lo, static_cast<float>(value(i)));
    hi = std::max(hi, static_cast<float>(value(i)));
  }
  zlt::Out() << ' ' << label << ' ' << ffmt::ListReal(lo) << ' ' << ffmt::ListReal(hi) << '\n';
}

}  // namespace

void CLADOPHORA(peluna::Model& m, const peluna::BioStepInputs& in, int t, int j, int g) {
  auto& b = m.benthic;
  auto& w = b.work;
  const auto& bp = m.params.benthic;
  const auto& nut = m.params.nutrient;
  const auto [nz, pts, dt, colM, colIN, colIP, s, diag, ti] = ViewOf(m, t, j, g);
  const auto ju = static_cast<std::size_t>(j);
  const double Vmax = bp.Vmax[Ix(MacroSlot(g))];
  const double Pcm = bp.Pcm[static_cast<std::size_t>(g - 1)];
  const double IPmin = nut.IPmin[s], INmax = nut.INmax[s], KP = nut.KP[s];
  const std::size_t sg = b.cladWorkA.size();
  auto M = [&](std::size_t i) { return Sed(m, pts[i], colM); };
  auto meanA = [&](std::size_t i) { return b.cladWorkA[static_cast<std::size_t>(pts[i])]; };
  auto meanB = [&](std::size_t i) { return b.cladWorkB[static_cast<std::size_t>(pts[i])]; };
  auto meanC = [&](std::size_t i) { return b.cladWorkC[static_cast<std::size_t>(pts[i])]; };
  auto work2D = [&](std::size_t i) -> float& { return b.cladWork2D[ju * sg + static_cast<std::size_t>(pts[i])]; };

  Debug(m, 4, "Macroalgal Group Cladophora is selected...");
  Console("M   ", nz, M);
  Console("IP  ", nz, [&](std::size_t i) { return Sed(m, pts[i], colIP); });
  b.tsMacNLim = 1.0f;
  b.tsMacPLim = 0.0f;

  auto v = std::span(w.T).first(nz);
  for (std::size_t i = 0; i < nz; ++i) v[i] = TempOf(in, w.macBotCell[i]);
  RunningMean(b.cladWorkB, pts, v, b.cladTimerB, dt, 1.0f);
  const int taub = peluna::Columns::FirstStepBufSlot(m.config.nfsh) + 3;
  const bool haveStress = m.WQ3F.buf.cols() >= taub && m.WQ3F.buf.rows() > 0;
  for (std::size_t i = 0; i < nz; ++i) v[i] = haveStress ? m.WQ3F.buf(pts[i], taub) : 0.0f;
  RunningMean(b.cladWorkC, pts, v, b.cladTimerC, dt, 0.083333336f);

  auto Mmax = std::span(w.e).first(nz), Q = std::span(w.f).first(nz), pfMB = std::span(w.g).first(nz);
  auto carrying = [&](std::size_t i) {
    return static_cast<float>((1.18 * meanA(i) - 58.7) * 0.25 * Area(in, pts[i]));
  };
  if (in.surfaceShortwave > 10.0f) {
    for (std::size_t i = 0; i < nz; ++i) {
      w.macRespFac[i] = 0.0f;
      if (M(i) > 0.0f) w.macRespFac[i] = static_cast<float>(Quotient(Sed(m, pts[i], colIP), M(i)));
      if (w.macRespFac[i] > 0.0f) w.macRespFac[i] = static_cast<float>(1.0 - Quotient(IPmin, w.macRespFac[i]));
    }
    if (in.isPrintStep && diag) b.tsMacPLim = w.macRespFac[ti];
    Debug(m, 5, "phosphorus limitation OK");
    Console("PHOS", nz, [&](std::size_t i) { return w.macRespFac[i]; });
    for (std::size_t i = 0; i < nz; ++i) v[i] = std::max(0.0f, in.parTop[static_cast<std::size_t>(w.macBotCell[i])]);
    RunningMean(b.cladWorkA, pts, v, b.cladTimerA, dt, 0.5f);
    for (std::size_t i = 0; i < nz; ++i) {
      Mmax[i] = carrying(i);
      const double fL = 1.0 - Quotient(M(i), Mmax[i]);
      w.macLightLim[i] = static_cast<float>(std::clamp(fL, 0.0, 1.0));
    }
    Console("SHAD", nz, [&](std::size_t i) { return w.macLightLim[i]; });
    Console("LGHT", nz, meanA);
    Console("TEMP", nz, meanB);
    for (std::size_t i = 0; i < nz; ++i) {
      const double x = meanB(i) / 35.0, y = std::min(meanA(i), 600.0f) / 1235.0;
      w.macGrowth[i] = static_cast<float>(Vmax * CladProduction(x, y) * 5.43 * w.macRespFac[i] * w.macLightLim[i]);
      w.macResp[i] = 0.0f;
    }
    Console("PROD", nz, [&](std::size_t i) { return w.macGrowth[i]; });
    Console("RDAY", nz, [&](std::size_t i) { return w.macResp[i]; });
  } else {
    for (std::size_t i = 0; i < nz; ++i) {
      w.macResp[i] = static_cast<float>((0.1 + 0.0025 * meanB(i)) * 0.151);
      w.macGrowth[i] = 0.0f;
      // The carrying biomass of the stress sloughing, from the light mean as it stands.
      Mmax[i] = carrying(i);
    }
    Console("PROD", nz, [&](std::size_t i) { return w.macGrowth[i]; });
    Console("RBAS", nz, [&](std::size_t i) { return w.macResp[i]; });
  }

  Ratio(m, pts, colIP, colM, Q);
  Console("IP/M", nz, [&](std::size_t i) { return Q[i]; });
  for (std::size_t i = 0; i < nz; ++i) {
    const double Tm = meanB(i);
    w.macTempLim[i] = static_cast<float>(Tm < 18.0 ? std::exp((Tm - 18.0) / 39.0) : std::exp((18.0 - Tm) / 18.75));
  }
  auto pup = std::span(w.k).first(nz);
  for (std::size_t i = 0; i < nz; ++i) {
    const double PO4 = m.WQ3D.a3d(w.macBotCell[i], m.cols.colPO4);
    pup[i] = static_cast<float>(m.params.biocon.UPmax[s] * w.macTempLim[i] * Quotient(PO4, PO4 + KP) *
                                Quotient(0.0028, Q[i] + 0.0028 - IPmin));
  }
  Console("P_UP", nz, [&](std::size_t i) { return pup[i]; });
  for (std::size_t i = 0; i < nz; ++i) w.macPUptake[i] = pup[i] * M(i);
  CapUptake(m, in, ViewOf(m, t, j, g), std::span(w.macPUptake).first(nz), std::span(w.macPTaken).first(nz),
            [&](int cell) { return std::max(0.0, static_cast<double>(m.WQ3D.a3d(cell, m.cols.colPO4))); });
  for (std::size_t i = 0; i < nz; ++i) {
    double& IP = Sed(m, pts[i], colIP);
    IP = IP + static_cast<double>(dt) * w.macPUptake[i];
  }
  ENFORCEINTNUTLIMITS(m, nut.IPmin[s], nut.IPmax[s], colIP, colM, pts, "P");
  Console("IP  ", nz, [&](std::size_t i) { return Sed(m, pts[i], colIP); });
  Debug(m, 5, "internal phosphorus store updated OK");

  NitrogenUptake(m, in, ViewOf(m, t, j, g), std::span(w.macTempLim).first(nz), Q, g);
  // The store is held at 90 % of its quota; the macroalgae step books its
  // change against the water, whatever the uptake worked out here.
  for (std::size_t i = 0; i < nz; ++i) Sed(m, pts[i], colIN) = 0.9 * INmax * M(i);
  ENFORCEINTNUTLIMITS(m, nut.INmin[s], nut.INmax[s], colIN, colM, pts, "N");
  if (diag && M(ti) > 0.0f) b.tsMacNRatio = Sed(m, pts[ti], colIN) / M(ti);
  Debug(m, 5, "internal nitrogen store updated OK");

  for (std::size_t i = 0; i < nz; ++i) {
    const double x = meanB(i) / 35.0;
    const double yb = std::min(meanA(i) * std::exp(-static_cast<double>(w.macBedExt[i]) * w.macBedHeight[i]), 600.0) / 1235.0;
    pfMB[i] = static_cast<float>(Vmax * CladProduction(x, yb) * 5.43 * w.macRespFac[i] - w.macResp[i]);
  }
  Console("pfMB", nz, [&](std::size_t i) { return pfMB[i]; });
  for (std::size_t i = 0; i < nz; ++i) {
    if (Quotient(M(i), Area(in, pts[i])) > 0.1) work2D(i) += dt * pfMB[i];
  }
  Console("SLTG", nz, [&](std::size_t i) { return work2D(i); });
  for (std::size_t i = 0; i < nz; ++i) {
    w.macSlough[i] = 0.0f;
    if (work2D(i) < -0.4f) {
      w.macSlough[i] = 1.0f;
      work2D(i) = 0.0f;
    }
    if (Quotient(M(i), Area(in, pts[i])) > 0.1 && work2D(i) < -0.001f && meanC(i) > Pcm) {
      w.macSlough[i] = static_cast<float>((meanC(i) - Pcm) * 0.001 * 1.0 * Quotient(M(i), Mmax[i]) * dt);
    }
  }
  float maxSlough = -std::numeric_limits<float>::max(), maxStress = -std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < nz; ++i) {
    maxSlough = std::max(maxSlough, w.macSlough[i]);
    maxStress = std::max(maxStress, meanC(i));
  }
  zlt::Out() << ' ' << "hf :" << ' ' << ffmt::ListReal(maxSlough) << ' ' << ffmt::ListReal(maxStress) << '\n';
  for (std::size_t i = 0; i < nz; ++i) {
    w.macSlough[i] = std::min(w.macSlough[i], 0.99f);
    w.macRespFac[i] = 1.0f;
  }
  Debug(m, 2, "Cladophora OK");
}

}  // namespace peluna_2dbiology
