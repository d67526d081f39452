// Biologically active components: the growth limitation of phytoplankton by
// a component (an empirical response surface over phosphate and the
// component, both in umol/L) and the closing of the step for the component's
// organic forms at the end of the geochemistry step.
//
// The dissolved and particulate organic forms are columns whose step record
// holds the step's change, as the algal stores' do: the algae's excretion,
// the decomposition and the mineralisation add their rates per day to it
// during the step, and the closing turns those rates into the change over
// the step, which the state update adds. (A new value left there would be
// added to the old one, and the forms would double every step.)
#include <algorithm>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "wq/chemistry/peluna_geochem.hpp"

namespace peluna_geochem {

namespace {

constexpr int kResponseSurfaceModel = 3;
constexpr double kReferenceComponent = 5e-6;  // umol/L: the component-free reference
constexpr double kToxicComponent = 0.03;      // umol/L: above it no growth

// umol/L of a column that holds mg/L.
double Micromolar(const peluna::Model& m, int row, int column) {
  const double mw = m.ident.iden3D[static_cast<std::size_t>(column - 1)].MolWeight;
  return m.WQ3D.a3d(row, column) * 1.0e6 / (mw * 1000.0);
}

// The step's change: its change per day times the step.
void StepChange(peluna::Model& m, std::size_t rows, int column, float dtd) {
  const peluna::StridedView record = m.WQ3F.a3d.Column(column);
  for (std::size_t i = 0; i < rows; ++i) record[i] *= dtd;
}

}  // namespace

double ResponsePolynomial(double x, double y) {
  return 0.8 + 2.4 * x - 2.2 * x * x - 147.0 * y + 4012.0 * y * y + 357.8 * x * y - 241.3 * x * x * y -
         14595.0 * x * y * y + 10517.0 * x * x * y * y;
}

float ChemicalLimitation(double x, double y) {
  if (y > kToxicComponent) return 0.0f;
  const double reference = ResponsePolynomial(x, kReferenceComponent);
  if (reference <= 0.0) return 1.0f;
  return static_cast<float>(std::clamp(ResponsePolynomial(x, y) / reference, 0.0, 1.0));
}

void CALCPHYTOCHMLIMITATION(std::span<float> factor, const peluna::Model& m, std::span<const int> cells, int group) {
  std::fill(factor.begin(), factor.end(), 1.0f);
  const auto& g = m.geochem;
  const auto& models = m.params.orgComp.ChmLimitationModel;
  const int colPO4 = m.cols.colPO4;
  for (std::size_t k = 0; k < g.OrgChm.size(); ++k) {
    if (models(static_cast<int>(k), group - 1) == kResponseSurfaceModel) {
      const int q = m.cols.colDICHM[static_cast<std::size_t>(g.OrgChm[k] - 1)];
      for (std::size_t i = 0; i < cells.size(); ++i) {
        factor[i] *= ChemicalLimitation(Micromolar(m, cells[i], colPO4), Micromolar(m, cells[i], q));
      }
    }
    const auto [lo, hi] = std::minmax_element(factor.begin(), factor.end());
    zlt::Out() << " xl" << ffmt::ListInt(group) << ffmt::ListInt(static_cast<int>(k) + 1)
               << ffmt::ListReal(factor.empty() ? 1.0f : *hi) << ffmt::ListReal(factor.empty() ? 1.0f : *lo)
               << '\n';
  }
}

void PERFORMORGCHMTRANSFORMATN(peluna::Model& m, std::span<const int> cells) {
  auto& g = m.geochem;
  const float dtd = m.run.DTday;
  for (std::size_t k = 0; k < g.OrgChm.size(); ++k) {
    StepChange(m, cells.size(), m.cols.colDOCHM[k], dtd);
    StepChange(m, cells.size(), m.cols.colPOCHM[k], dtd);
    // The settled organic forms take what other processes moved into them
    // this step (the algal stores' settled matter at the end of its
    // survival), already an amount: their record is left as it is.
    g.POXResus[k] = 0.0f;
    if (!g.POXResusi.empty()) g.POXResusi[k] = 0.0f;
  }
}

}  // namespace peluna_geochem
