// Transport half of the diagenesis equations on the non-uniform grid:
// molecular diffusion (tortuosity-corrected), pore-water advection and
// irrigation for dissolved species; bioturbation and burial for solids.
// Also the molecular diffusion coefficients of the dissolved species from
// the bottom-water temperature, salinity and pressure (Wilke-Chang for the
// gases, linear in temperature for the ions, both corrected to the in-situ
// viscosity of sea water).
//
// Lengths in cm, times in years, coefficients in cm^2/yr. The transport runs
// at every right-hand-side evaluation: it works on the model's arrays and
// allocates nothing.
#include <algorithm>

#include "wq/sediment/peluna_candi.hpp"

namespace peluna_candi {

namespace {

constexpr double kSecondsPerYear = 31536000.0;
constexpr float kMixingThreshold = 1.0e-5f;  // cm^2/yr: below it solids move by burial alone

// Wilke-Chang: 7.4e-8 sqrt(2.26 x 18) T / (mu0 V^0.6), with the stored
// molar volumes raised to 0.6.
constexpr double kWilkeChangFactor = 6.37808747418367;
constexpr double kV06O2 = 6.997517876773732;
constexpr double kV06NH3 = 7.030267490164532;
constexpr double kV06H2S = 8.134251330624286;
constexpr double kV06CH4 = 8.826831841199951;

// Second-derivative and first-derivative stencils at an interior node with
// spacings hm above and hp below.
struct Stencil {
  double d1m, d10, d1p;  // first derivative
  double d2m, d20, d2p;  // second derivative
  Stencil(double hm, double hp)
      : d1m(-hp / (hm * (hm + hp))),
        d10((hp - hm) / (hm * hp)),
        d1p(hm / (hp * (hm + hp))),
        d2m(2.0 / (hm * (hm + hp))),
        d20(-2.0 / (hm * hp)),
        d2p(2.0 / (hp * (hm + hp))) {}
  double First(double fm, double f0, double fp) const { return d1m * fm + d10 * f0 + d1p * fp; }
  double Second(double fm, double f0, double fp) const { return d2m * fm + d20 * f0 + d2p * fp; }
};

}  // namespace

void LIQMOTION(CandiModel& m, int i) {
  const int n = m.npts;
  const double Ds = m.diffCoef[i];
  const double C0 = m.cSurface[i];
  for (int node = 1; node < n - 1; ++node) {
    const Stencil s(m.dx[node], m.dx[node + 1]);
    const double Deff = Ds / m.tort2[node];
    const double dDeff = s.First(Ds / m.tort2[node - 1], Deff, Ds / m.tort2[node + 1]);
    const double c = m.C(i, node);
    const double cUp = node == 1 ? C0 : m.C(i, node - 1);
    const double cDown = m.C(i, node + 1);
    const double phi = m.por[node];
    const double u = m.uPore[node];
    const double dphi = m.dpordx[node];
    m.dcdt[static_cast<std::size_t>(node) * m.nspec + i] =
        Deff * s.Second(cUp, c, cDown) + (Deff * dphi / phi + dDeff - u) * s.First(cUp, c, cDown) -
        m.dudx[node] * c - (u * dphi / phi) * c + m.alphaIrr[node] * (C0 - c);
  }
}

void SOLMOTION(CandiModel& m, int i, double /*topFlux*/) {
  const int n = m.npts;
  for (int node = 1; node < n - 1; ++node) {
    const Stencil s(m.dx[node], m.dx[node + 1]);
    const double c = m.C(i, node);
    const double cUp = m.C(i, node - 1);
    const double cDown = m.C(i, node + 1);
    const double Db = m.db[node];
    const double G = (node == 1 || Db > kMixingThreshold) ? s.First(cUp, c, cDown) : (c - cUp) / m.dx[node];
    const double w = m.wSolid[node];
    const double dphi = m.dpordx[node];
    const double phis = m.solidFrac[node];
    m.dcdt[static_cast<std::size_t>(node) * m.nspec + i] =
        Db * s.Second(cUp, c, cDown) - w * G + dphi * w * c / phis - (Db / phis) * dphi * G + m.ddbdx[node] * G;
  }
}

double FIRRIG(const CandiModel& m, int i, int node) { return m.alphaIrr[node] * (m.cSurface[i] - m.C(i, node)); }

double VISCO(double S, double T, double P) {
  return 1.791f - 0.06144f * T + 0.001451f * T * T - 1.6826e-5f * T * T * T - 1.529e-4f * P + 8.3885e-8f * P * P +
         0.0024727f * S + T * (6.0574e-6f * P - 2.676e-9f * P * P) +
         S * (4.8429e-5f * T - 4.7172e-6f * T * T + 7.5986e-8f * T * T * T);
}

void DIFCOEF2(double& visc, FreeDiffusion& D0, double S, double T, double P) {
  visc = VISCO(S, T, P);
  const double mu0 = VISCO(0.0, T, 1.0);
  const double TK = T + 273.15f;
  const double ratio = mu0 / visc;
  auto wilkeChang = [&](double v06) { return 7.4e-8f * kWilkeChangFactor * TK / (mu0 * v06) * ratio; };
  auto ionic = [&](float m0, float m1) { return (m0 + m1 * T) * 1.0e-6f * ratio; };
  D0.O2 = wilkeChang(kV06O2);
  D0.NH3 = wilkeChang(kV06NH3);
  D0.H2S = wilkeChang(kV06H2S);
  D0.CH4 = wilkeChang(kV06CH4);
  D0.ionicDefault = ionic(9.60f, 0.438f);
  D0.NO3 = ionic(9.50f, 0.388f);
  D0.SO4 = ionic(4.88f, 0.232f);
  D0.PO4a = ionic(3.26f, 0.177f);
  D0.PO4b = ionic(2.62f, 0.143f);
  D0.PO4c = ionic(4.02f, 0.223f);
  D0.NH4 = ionic(9.50f, 0.413f);
  D0.MnII = ionic(3.18f, 0.155f);
  D0.FeII = ionic(3.31f, 0.150f);
  D0.HS = ionic(10.4f, 0.273f);
  D0.DIC = ionic(5.06f, 0.275f);
}

void SETDIFCOEF(CandiModel& m, const FreeDiffusion& D0) {
  std::fill(m.diffCoef.begin(), m.diffCoef.end(), D0.ionicDefault * kSecondsPerYear);
  auto set = [&](int i, double d) { m.diffCoef[i] = d * kSecondsPerYear; };
  set(m.ixDO, D0.O2);
  set(m.ixNO3, D0.NO3);
  set(m.ixSO4, D0.SO4);
  set(m.ixPO4, 0.85f * D0.PO4a + 0.14f * D0.PO4b + 0.01f * D0.PO4c);
  set(m.ixNH4, 0.5 * D0.NH4 + 0.5 * D0.NH3);
  if (m.candiMnFe) {
    set(m.ixMnII, D0.MnII);
    set(m.ixFeII, D0.FeII);
  }
  set(m.ixCH4, D0.CH4);
  set(m.ixH2S, 0.5 * D0.HS + 0.5 * D0.H2S);
  set(m.ixDIC, D0.DIC);
}

}  // namespace peluna_candi
