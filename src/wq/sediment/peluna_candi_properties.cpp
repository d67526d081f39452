// Sediment properties at the grid nodes: bioturbation (Gaussian, constant
// then linear, or exponential, the first and last tapered to zero above the
// deepest nodes), porosity decreasing exponentially with depth, irrigation,
// tortuosity 1 - 2 ln(porosity), and the burial velocities of solids and
// pore water with compaction and ventilation.
//
// Depths in cm, mixing in cm^2/yr, irrigation in 1/yr, velocities in cm/yr.
#include <algorithm>
#include <cmath>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "wq/sediment/peluna_candi.hpp"
#include "wq/sediment/peluna_candi_internal.hpp"

namespace peluna_candi {

namespace {

// First derivative on the non-uniform grid: central at the interior nodes,
// one-sided at the two ends (which the transport does not read).
void Derivative(const CandiModel& m, const std::vector<double>& f, std::vector<double>& df) {
  const int n = m.npts;
  const auto& h = m.dx;
  for (int k = 1; k < n - 1; ++k) {
    const double hm = h[k];
    const double hp = h[k + 1];
    df[k] = hm * f[k + 1] / (hp * (hm + hp)) + (hp - hm) * f[k] / (hm * hp) - hp * f[k - 1] / (hm * (hm + hp));
  }
  df[0] = (f[1] - f[0]) / h[1];
  df[n - 1] = (f[n - 1] - f[n - 2]) / h[n - 1];
}

void Bioturbation(CandiModel& m) {
  const int n = m.npts;
  CandiConstants& k = m.k;
  for (int node = 0; node < n; ++node) {
    const double x = m.depth[node];
    switch (k.imix) {
      case 0:
        m.db[node] = k.db0 * std::exp(-x * x / (2.0 * k.xs * k.xs));
        break;
      case 1:
        if (x <= k.x1) {
          m.db[node] = k.db0;
        } else if (x <= k.x2) {
          m.db[node] = k.db0 * (k.x2 - x) / (k.x2 - k.x1);
        } else {
          m.db[node] = 0.0;
        }
        break;
      default:  // 2; other values are refused at configuration
        m.db[node] = k.db0 * std::exp(-x / k.xs);
        break;
    }
  }
  if (k.imix == 1) return;
  // Taper: linear from node n-7 to zero at node n-4, zero below.
  k.x1 = m.depth[n - 7];
  k.x2 = m.depth[n - 4];
  const double top = m.db[n - 7];
  for (int node = n - 6; node < n; ++node) {
    const double x = m.depth[node];
    m.db[node] = x <= k.x2 ? top * (k.x2 - x) / (k.x2 - k.x1) : 0.0;
  }
}

}  // namespace

void SEDPROPERTIES(CandiModel& m) {
  const int n = m.npts;
  const CandiConstants& k = m.k;
  Bioturbation(m);
  for (int node = 0; node < n; ++node) {
    m.por[node] = detail::Porosity(k, m.depth[node]);
  }
  POROSI(m);
  for (int node = 0; node < n; ++node) {
    const double x = m.depth[node];
    m.alphaIrr[node] = x > k.xirrig ? k.alpha0 * std::exp(-1.5f * (x - k.xirrig)) : k.alpha0;
  }
  m.alphaIrr[n - 1] = 0.0;
}

void POROSI(CandiModel& m) {
  const int n = m.npts;
  const CandiConstants& k = m.k;
  Derivative(m, m.por, m.dpordx);
  Derivative(m, m.db, m.ddbdx);
  m.porMin = *std::min_element(m.por.begin(), m.por.end());
  if (m.porMin > 0.8f) {
    std::ostream& out = zlt::Out();
    out << " Attention ventflow calculation may be wrong !\n";
    out << " The minimal value for porosity should not be greater than 0.8 \n";
    out << "  - but it is: " << ffmt::ListDouble(m.porMin) << '\n';
  }
  const double pm = m.porMin;
  const double vv = k.ventflow * (pm * pm * pm) / ((1.0 - pm) * (1.0 - pm)) * ((1.0 - k.p00) * (1.0 - k.p00)) /
                    (k.p00 * k.p00 * k.p00);
  for (int node = 0; node < n; ++node) {
    const double phi = m.por[node];
    m.solidFrac[node] = 1.0 - phi;
    m.solidToPore[node] = m.solidFrac[node] / phi;
    m.poreToSolid[node] = phi / m.solidFrac[node];
    m.wSolid[node] = (1.0 - k.p00) * k.w00 / m.solidFrac[node];
    m.uPore[node] = (k.w00 - vv) * k.p00 / phi;
    // The tortuosity laws selectable by torteq are not used: always 1 - 2 ln(phi).
    m.tort2[node] = 1.0 - 2.0 * std::log(phi);
  }
  Derivative(m, m.uPore, m.dudx);
}

}  // namespace peluna_candi
