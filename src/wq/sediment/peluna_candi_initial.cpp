// Initial state of a diagenesis column: sediment properties, node 0 from the
// bottom water and the deeper nodes from the sediment, with depth profiles
// for the organic-matter pools (refractory pools falling linearly to 75 % of
// their top value at 12 cm, labile pools decaying exponentially with the
// coefficient OM_cf).
#include <algorithm>
#include <cmath>
#include <string>

#include "common/stop.hpp"
#include "wq/sediment/peluna_candi.hpp"

namespace peluna_candi {

namespace {

constexpr float kMinFraction = 0.75f;  // refractory pools at depth, share of the top value
constexpr float kMinDepth = 12.0f;     // cm

}  // namespace

void SETSEDINITIALCONDITION(const CandiModel& model, std::string_view method, SpeciesProfile profile, double top,
                            double minValue, double minDepth) {
  const int n = model.npts;
  const auto& x = model.depth;
  if (method == "LI_I") {
    // The node closest to minDepth (the shallower one on a tie), at most the
    // last but one.
    int m = 0;
    for (int node = 1; node < n; ++node) {
      if (std::fabs(x[node] - minDepth) < std::fabs(x[m] - minDepth)) m = node;
    }
    m = std::min(m, n - 2);
    for (int node = 0; node < n; ++node) profile[node] = top;
    for (int node = 1; node <= m; ++node) profile[node] = top - (top - minValue) * x[node] / x[m];
    for (int node = m + 1; node < n; ++node) profile[node] = minValue;
  } else if (method == "EX_I") {
    profile[0] = top;
    for (int node = 1; node < n; ++node) profile[node] = top * std::exp(-model.k.OM_cf * x[node]);
  } else if (method == "CO_I") {
    for (int node = 0; node < n; ++node) profile[node] = top;
  }
}

void INITIALISECANDI(CandiModel& m, std::span<const double> topValues, std::span<const double> sedValues) {
  if (static_cast<int>(topValues.size()) != m.nspec || static_cast<int>(sedValues.size()) != m.nspec) {
    zlt::Stop("INITIALISECANDI:  " + std::to_string(m.nspec) + " species expected, got " +
              std::to_string(topValues.size()) + " and " + std::to_string(sedValues.size()));
  }
  SEDPROPERTIES(m);
  if (m.k.ibc2 == 1) m.fg0 = m.fg1 = m.fg2 = 0.0;
  std::fill(m.dcdt.begin(), m.dcdt.end(), 0.0);
  for (int i = 0; i < m.nspec; ++i) {
    for (int node = 0; node < m.npts; ++node) m.C(i, node) = sedValues[i];
    m.C(i, 0) = topValues[i];
  }
  if (m.candiRefractory) {
    for (int i : {m.ixDOCR, m.ixPOCR, m.ixDONR, m.ixPONR, m.ixDOPR, m.ixPOPR}) {
      SETSEDINITIALCONDITION(m, "LI_I", Profile(m, i), sedValues[i], kMinFraction * sedValues[i], kMinDepth);
    }
  }
  // The organic forms of the biologically active components decay with
  // depth as the labile pools do.
  for (int i : {m.ixDOCL, m.ixDONL, m.ixDOPL}) SETSEDINITIALCONDITION(m, "EX_I", Profile(m, i), sedValues[i]);
  for (const OrganicChain& c : m.organicChains) {
    SETSEDINITIALCONDITION(m, "EX_I", Profile(m, c.dissolved), sedValues[c.dissolved]);
  }
  for (int i : {m.ixPOCL, m.ixPONL, m.ixPOPL}) SETSEDINITIALCONDITION(m, "EX_I", Profile(m, i), sedValues[i]);
  for (const OrganicChain& c : m.organicChains) {
    SETSEDINITIALCONDITION(m, "EX_I", Profile(m, c.particulate), sedValues[c.particulate]);
  }
  for (int i = 0; i < m.nspec; ++i) m.cBoundary[i] = m.C(i, 0);
}

}  // namespace peluna_candi
