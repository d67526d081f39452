// Diagnostics of a diagenesis column after an integration: fluxes across a
// node level (the interface flux is what the water column receives), depth
// integrals of the reaction rates, the organic-carbon mass and flux report
// and the rate profile; and the report of an integrator failure.
//
// Fluxes in umol/cm^2/yr, positive into the sediment column (downwards at
// the interface, upwards at the bottom).
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/sediment/peluna_candi.hpp"

namespace peluna_candi {

// Sums an advective, a diffusive and an irrigation part for species i. A node up to n - 4 is
// evaluated where it lies, positive downwards; a deeper one is evaluated at node n - 2 with the
// signs turned, so that positive is upwards, and without irrigation. node must be at least 1,
// since 0 would address node -1. SEDPROPERTIES has to run first: tort2 is allocated as zeros and
// is a divisor here.
double DFLUXES(const CandiModel& m, int node, int i) {
  const int n = m.npts;
  // Tortuosity lengthens the diffusion path: a porosity of 0.8 gives tort2 = 1 - 2 ln 0.8 = 1.446,
  // so about 69 % of the free coefficient is left.
  auto D = [&](int k) { return m.diffCoef[i] / m.tort2[k]; };
  const auto& phi = m.por;
  const auto& h = m.dx;
  double A = 0.0, F = 0.0, I = 0.0;
  if (node < n - 3) {
    // Directly below the interface the upper neighbour is the separate surface value cSurface, not
    // the state held at node 0.
    const double cAbove = node == 1 ? m.cSurface[i] : m.C(i, node - 1);
    A = phi[node] * m.uPore[node] * m.C(i, node);
    // h[k] is the distance from node k - 1 to node k, so the two spacings span both neighbours.
    // With 10 above, 4 below and spacings of 0.5 the gradient is -6, and the minus sign makes the
    // flux positive, downwards.
    F = -D(node) * phi[node] * (m.C(i, node + 1) - cAbove) / (h[node] + h[node + 1]);
    if (m.k.irrg == 1) {
      // The node itself counts with half its spacing, the nodes below it with their full one. The
      // sum ends at n - 2; SEDPROPERTIES sets the irrigation of the last node to zero.
      I = 0.5 * FIRRIG(m, i, node) * h[node] * phi[node];
      for (int k = node + 1; k < n - 1; ++k) I += FIRRIG(m, i, k) * h[k] * phi[k];
    }
  } else {
    const int k = n - 2;
    A = -phi[k] * m.uPore[k] * m.C(i, k);
    F = D(k) * phi[k] * (m.C(i, n - 1) - m.C(i, n - 3)) / (h[k] + h[k + 1]);
  }
  double flux = A + F + I;
  // The scale applies to the interface flux alone; fluxes at other levels stay unscaled.
  if (node == 1) flux *= m.k.flux_scale;
  return flux;
}

// Calls RATES before integrating, so that the profiles in m.rates are refreshed. The secondary
// reactions go to m.integrals, which MASS reads afterwards; the organic-matter pathways are
// returned.
std::array<double, kNumPathways> VERTRATES(CandiModel& m) {
  RATES(m);
  const RateProfiles& r = m.rates;
  const int n = m.npts;
  // Trapezoidal integral from node 1 to the deepest node over the spacings.
  auto trapezoid = [&](auto&& integrand) {
    double sum = 0.0;
    // Each node takes the spacing above it, the two ends at half weight. Five nodes 1 cm apart
    // with an integrand of 2 give 2 * (0.5 + 1 + 1 + 0.5) = 6, the 3 cm between nodes 1 and 4
    // times 2.
    for (int k = 1; k < n; ++k) {
      const double weight = (k == 1 || k == n - 1) ? 0.5 : 1.0;
      sum += weight * integrand(k) * m.dx[k];
    }
    return sum;
  };
  // Rates between dissolved species per volume of pore water, rates with a
  // solid per volume of solids.
  auto inPores = [&](const std::vector<double>& rate) { return trapezoid([&](int k) { return rate[k] * m.por[k]; }); };
  auto inSolids = [&](const std::vector<double>& rate) {
    return trapezoid([&](int k) { return rate[k] * m.solidFrac[k]; });
  };
  RateIntegrals& s = m.integrals;
  s.RNHOX = inPores(r.RNHOX);
  s.RSOX = inPores(r.RSOX);
  s.RMNOX = inPores(r.RMNOX);
  s.RFEOX = inPores(r.RFEOX);
  s.RCH4OX = inPores(r.RCH4OX);
  s.RCH4SO4 = inPores(r.RCH4SO4);
  s.RNO3TS = inPores(r.RNO3TS);
  s.RMnNO3 = inPores(r.RMnNO3);
  s.RMNFE = inSolids(r.RMNFE);
  s.RFENO3 = inSolids(r.RFENO3);
  s.RMNO2TS = inSolids(r.RMNO2TS);
  s.RTSFE3 = inSolids(r.RTSFE3);
  // Without FeS these rate vectors have length zero and must not be indexed; the three integrals
  // then keep their former values.
  if (m.candiFeS) {
    s.RFESOX = inSolids(r.RFESOX);
    s.RFESFE3 = inSolids(r.RFESFE3);
    s.RFESMN4 = inSolids(r.RFESMN4);
  }
  // The order has to agree with the kPath indices by which MASS picks its results, the sum factor
  // fsum standing at kPathTotal.
  const std::vector<double>* factors[kNumPathways] = {&r.fO2, &r.fNO3, &r.fMnO2, &r.fFeOOH,
                                                       &r.fSO4, &r.fCH4, &r.fsum};
  std::array<double, kNumPathways> paths{};
  for (int p = 0; p < kNumPathways; ++p) {
    const std::vector<double>& f = *factors[p];
    // RC is the total decomposition rate per volume of solids and f the share of one pathway,
    // hence the solid fraction as weight.
    paths[p] = trapezoid([&](int k) { return r.RC[k] * f[k] * m.solidFrac[k]; });
  }
  return paths;
}

namespace {

// Report records: text right-aligned in its field (A edit), a value in F20.10.
void Text(std::ostream& out, std::string_view text, int width = 50) { out << ffmt::RightIn(text, width) << '\n'; }
// Label and number form one fixed-width record: a label field of 25 puts the value in columns 26
// to 45.
void Value(std::ostream& out, std::string_view label, int width, double value) {
  out << ffmt::RightIn(label, width) << ffmt::F(value, 20, 10) << '\n';
}

constexpr std::string_view kRule = "=============================================";

}  // namespace

void MASS(CandiModel& m, std::ostream& out) {
  // Must come before anything is printed from m.integrals, which this call fills.
  const auto paths = VERTRATES(m);
  const int n = m.npts;
  const int b = n - 1;
  auto corg = [&](int node) {
    double c = m.C(m.ixDOCL, node) + m.C(m.ixPOCL, node);
    // Without refractory pools ixDOCR is set to 0, a valid column of another species, so the
    // switch has to be tested before the index is used.
    if (m.candiRefractory) c += m.C(m.ixDOCR, node) + m.C(m.ixPOCR, node);
    return c;
  };
  const RateIntegrals& s = m.integrals;
  // Added from the six pathways rather than taken from kPathTotal, so that this sum and the
  // Corgrate line can be compared.
  const double reacSum = paths[kPathO2] + paths[kPathNO3] + paths[kPathMnO2] + paths[kPathFeOOH] + paths[kPathSO4] +
                         paths[kPathCH4];
  Text(out, kRule);
  Text(out, "Results from Corg-mass conservation check");
  Value(out, "Flux in (fg0+fg1+fg2) : ", 25, m.fg0 + m.fg1 + m.fg2);
  // wSolid times solidFrac is (1 - p00) * w00 at every node, so compaction cancels: p00 = 0.7 and
  // w00 = 0.1 bury 0.03 times the carbon content.
  Value(out, "Flux out              : ", 25, corg(b) * m.wSolid[b] * m.solidFrac[b]);
  Value(out, "Flux through reac     : ", 25, reacSum);
  Value(out, "O2-POC-flux           : ", 25, paths[kPathO2]);
  Value(out, "NO-POC-flux           : ", 25, paths[kPathNO3]);
  if (m.candiMnFe) {
    Value(out, "Mn-POC-flux           : ", 25, paths[kPathMnO2]);
    Value(out, "Fe-POC-flux           : ", 25, paths[kPathFeOOH]);
  }
  Value(out, "SO-POC-flux           : ", 25, paths[kPathSO4]);
  Value(out, "CH-POC-flux           : ", 25, paths[kPathCH4]);
  Value(out, "Corgrate              : ", 25, paths[kPathTotal]);
  Text(out, kRule);
  Text(out, "Definition of the fluxes: out of sediment (-) into it (+)", 60);
  Text(out, "Units: [umol/cm**2/a]", 25);
  // Oxygen demand added up from the depth integrals. The factor on the O2 pathway is one O2 per
  // carbon plus two per nitrogen released with it: RCP = 106 and RNP = 16 give 138 / 106 = 1.30.
  // Sulfide and methane take two O2 each.
  const double o2Theory = 2.0 * s.RSOX + ((2.0 * m.RNP + m.RCP) / m.RCP) * paths[kPathO2] + s.RMNOX + s.RFEOX +
                          2.0 * s.RCH4OX;
  Value(out, "Flux O2         :", 20, DFLUXES(m, 1, m.ixDO));
  Value(out, "Flux O2 Theory  :", 20, o2Theory);
  Value(out, "Flux NO3        :", 20, DFLUXES(m, 1, m.ixNO3));
  Value(out, "Flux SO4        :", 20, DFLUXES(m, 1, m.ixSO4));
  Value(out, "Flux PO4        :", 20, DFLUXES(m, 1, m.ixPO4));
  // Phosphorus released with the decomposed carbon, negative because it leaves the sediment: a
  // total of 212 with RPP = 1 and RCP = 106 gives -2.
  Value(out, "Flux PO4 Theory :", 20, -m.RPP * paths[kPathTotal] / m.RCP);
  Value(out, "Flux NH4        :", 20, DFLUXES(m, 1, m.ixNH4));
  // Without the group ixMnII and ixFeII are 0, and the lines would show the first column under
  // these names.
  if (m.candiMnFe) {
    Value(out, "Flux MnII       :", 20, DFLUXES(m, 1, m.ixMnII));
    Value(out, "Flux FeII       :", 20, DFLUXES(m, 1, m.ixFeII));
  }
  Value(out, "Flux CH4        :", 20, DFLUXES(m, 1, m.ixCH4));
  Text(out, kRule);
  Text(out, "Fluxes at the bottom:                        ");
  // Level b = n - 1 selects the bottom form of DFLUXES, where a loss to below comes out negative.
  Value(out, "Flux O2         :", 20, DFLUXES(m, b, m.ixDO));
  Value(out, "Flux NO3        :", 20, DFLUXES(m, b, m.ixNO3));
  Value(out, "Flux SO4        :", 20, DFLUXES(m, b, m.ixSO4));
  Value(out, "Flux PO4        :", 20, DFLUXES(m, b, m.ixPO4));
  Value(out, "Flux NH4        :", 20, DFLUXES(m, b, m.ixNH4));
  if (m.candiMnFe) {
    Value(out, "Flux MnII       :", 20, DFLUXES(m, b, m.ixMnII));
    Value(out, "Flux FeII       :", 20, DFLUXES(m, b, m.ixFeII));
  }
  Value(out, "Flux CH4        :", 20, DFLUXES(m, b, m.ixCH4));
  // The burial of "Flux out" once more, with the minus sign of the bottom fluxes.
  Value(out, "Flux OM         :", 20, -corg(b) * m.solidFrac[b] * m.wSolid[b]);
  Text(out, kRule);
  Text(out, "Vertical integrated secondary redox-rates");
  Value(out, "RNHOX                 : ", 25, s.RNHOX);
  Value(out, "RSOX                  : ", 25, s.RSOX);
  Value(out, "RMNOX                 : ", 25, s.RMNOX);
  Value(out, "RFEOX                 : ", 25, s.RFEOX);
  Value(out, "RMNFE                 : ", 25, s.RMNFE);
  Value(out, "RFENO3                : ", 25, s.RFENO3);
  Value(out, "RMNO2TS               : ", 25, s.RMNO2TS);
  Value(out, "RCH4OX                : ", 25, s.RCH4OX);
  Value(out, "RCH4SO4               : ", 25, s.RCH4SO4);
  Value(out, "RNO3TS                : ", 25, s.RNO3TS);
  Value(out, "RTSFE3                : ", 25, s.RTSFE3);
  if (m.candiFeS) {
    Value(out, "RFESOX                : ", 25, s.RFESOX);
    Value(out, "RFESFE3               : ", 25, s.RFESFE3);
    Value(out, "RFESMN4               : ", 25, s.RFESMN4);
  }
  Value(out, "RMnNO3                : ", 25, s.RMnNO3);
  Text(out, kRule);
  Text(out, "Vertical integrated equilibrium rates");
  Value(out, "RDCO2                : ", 25, s.RDCO2);
  Value(out, "RDHCO3               : ", 25, s.RDHCO3);
  Value(out, "RDCO3                : ", 25, s.RDCO3);
  Text(out, kRule);
}

// Writes the MASS report first, then one record per node with 18 fields of 30 characters. Pathway
// rates are formed as RC times share; unlike the integrals, the values are not weighted with
// porosity or solid fraction.
void WRITERATES(CandiModel& m, std::ostream& report, std::ostream& ratesFile) {
  MASS(m, report);
  RATES(m);
  const RateProfiles& r = m.rates;
  std::string line;
  for (int k = 0; k < m.npts; ++k) {
    line.clear();
    const double rc = r.RC[k];
    for (double v : {m.depth[k], rc * r.fO2[k], rc * r.fNO3[k], rc * r.fMnO2[k], rc * r.fFeOOH[k], rc * r.fSO4[k],
                     rc * r.fCH4[k], r.RNHOX[k], r.RSOX[k], r.RMNOX[k], r.RFEOX[k], r.RMNFE[k], r.RMNO2TS[k],
                     r.RCH4OX[k], r.RCH4SO4[k], r.RNO3TS[k], r.RMnNO3[k], r.RTSFE3[k]}) {
      line += ffmt::F(v, 30, 15);
    }
    ratesFile << line << '\n';
  }
}

// Takes the state returned by StiffIntegrator::Advance: its success value 2 passes straight
// through, a negative one prints the reason and stops the run. An unlisted negative number gets
// the heading lines only.
void MYERROR(int num) {
  if (num >= 0) return;
  std::ostream& out = zlt::Out();
  out << " ERROR occured during execution, number:" << ffmt::ListInt(num) << '\n';
  out << " Program aborded, reason : \n";
  switch (num) {
    case -1:
      out << " VODE excess work done on this call. Perhaps \n wrong MF.\n";
      break;
    case -2:
      out << " VODE excess accuracy requested.\n  Tolerances too small.\n";
      break;
    case -3:
      out << " VODE illegal input detected. \n (See printed message.)\n";
      break;
    case -4:
      out << " VODE repeated error test failures.\n  (Check all input.)\n";
      break;
    case -5:
      out << " VODE repeated convergence failures.\n (Perhaps bad Jacobian supplied or wrong choice \n"
             " of MF or tolerances.)\n";
      break;
    case -6:
      out << " VODE error weight became zero during problem.\n (Solution component i vanished, and ATOL or \n"
             " ATOL(i) = 0.0\n";
      break;
    default:
      break;
  }
  zlt::Stop();
}

}  // namespace peluna_candi
