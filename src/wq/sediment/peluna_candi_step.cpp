// One integration period of a diagenesis column and the right-hand side the
// stiff integrator evaluates.
//
// The state is packed species fastest (node * nspec + i), the layout of
// conc, so that every coupling lies within one node and its two neighbours:
// a band of nspec on each side of the diagonal. The interface node and the
// deepest node are boundary values: their rates are zero, and they leave the
// integration as they entered it.
#include <algorithm>
#include <cmath>

#include "wq/sediment/peluna_candi.hpp"
#include "wq/sediment/peluna_candi_integrator.hpp"

namespace peluna_candi {

namespace {

constexpr float kNegligible = 1.0e-10f;

}  // namespace

void FEX(CandiModel& m, const double* y, double* ydot) {
  const std::size_t neq = m.conc.size();
  std::copy(y, y + neq, m.conc.begin());
  RATES(m);
  REACTION(m);
  for (int i = 0; i < m.nspec; ++i) {
    if (m.speciesKind[i] != 0) {
      SOLMOTION(m, i, 0.0);
    } else {
      LIQMOTION(m, i);
    }
  }
  const std::size_t bottom = static_cast<std::size_t>(m.npts - 1) * m.nspec;
  for (std::size_t j = 0; j < neq; ++j) m.dcdt[j] += m.reac[j];
  std::fill(m.dcdt.begin() + static_cast<std::ptrdiff_t>(bottom), m.dcdt.end(), 0.0);
  if (ydot != m.dcdt.data()) std::copy(m.dcdt.begin(), m.dcdt.end(), ydot);
}

void doCANDI(CandiModel& m, std::ostream& report, std::ostream& ratesFile, double period) {
  const int ns = m.nspec;
  const int n = m.npts;
  for (int i = 0; i < ns; ++i) {
    m.cSurface[i] = m.C(i, 0);
    m.cDeepest[i] = m.C(i, n - 1);
  }
  double visc = 0.0;
  FreeDiffusion D0;
  DIFCOEF2(visc, D0, m.salinity, m.temperature, m.pressure);
  SETDIFCOEF(m, D0);

  StiffIntegrator& integrator = *m.integrator;
  std::span<double> y = integrator.y();
  std::copy(m.conc.begin(), m.conc.end(), y.begin());
  const int state = integrator.Advance(m, period);
  if (state != 2) MYERROR(state);

  // The boundary nodes have zero rates; they are taken as they entered so
  // that no rounding of the linear algebra moves them.
  std::copy(m.cSurface.begin(), m.cSurface.end(), y.begin());
  std::copy(m.cDeepest.begin(), m.cDeepest.end(), y.begin() + static_cast<std::ptrdiff_t>(n - 1) * ns);
  for (double& v : y) {
    if (std::fabs(v) < kNegligible) v = 0.0;
  }
  std::copy(y.begin(), y.end(), m.conc.begin());
  if (m.k.ibc2 == 2) {
    m.C(m.ixDOCL, 0) = m.C(m.ixDOCL, 1);
    m.C(m.ixPOCL, 0) = m.C(m.ixPOCL, 1);
    if (m.candiRefractory) {
      m.C(m.ixDOCR, 0) = m.C(m.ixDOCR, 1);
      m.C(m.ixPOCR, 0) = m.C(m.ixPOCR, 1);
    }
  }
  // The rates, ratios and rate of change of the returned profile (the last
  // evaluation inside the integrator was at a trial state). conc is copied
  // first: the right-hand side unpacks its argument into conc.
  std::copy(m.conc.begin(), m.conc.end(), y.begin());
  FEX(m, y.data(), m.dcdt.data());
  WRITERATES(m, report, ratesFile);
}

}  // namespace peluna_candi
