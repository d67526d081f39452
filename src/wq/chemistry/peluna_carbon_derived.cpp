// Derived outputs of the carbon cycle: bacterial excretion and uptake
// accumulated per cell, and the carbon, oxygen-demand and alkalinity totals
// of the state.
#include <cmath>
#include <ostream>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "wq/chemistry/peluna_carbon.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"

namespace peluna_carbon {

namespace {

using namespace peluna_nutrients::detail;

template <class Term>
void AddActive(std::span<const float> DZ, std::span<float> out, Term term) {
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (DZ[k] > 0.0f) out[k] += term(static_cast<int>(k));
  }
}

// Six lines on standard output, then a plain stop: a blank line, a row of
// asterisks and three text lines padded to 39 characters.
[[noreturn]] void BacteriaNotSimulated(std::string_view first) {
  constexpr std::size_t kWidth = 39;
  std::ostream& out = zlt::Out();
  auto line = [&](std::string_view text) { out << ' ' << text << std::string(kWidth - text.size(), ' ') << '\n'; };
  out << " \n";
  out << ' ' << std::string(kWidth, '*') << '\n';
  line(first);
  line("       been selected, but Bacteria are");
  line("       not being simulated.");
  out << " \n";
  zlt::Stop();
}

// Labile DOC and POC, the refractory pools when asked and present, and the
// phytoplankton carbon when asked.
void OrganicCarbon(const peluna::Model& m, std::span<const float> DZ, std::span<float> out, bool dissolved,
                   bool phyto) {
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  const int POC1 = cols.colPOC[peluna::kLabile];
  const int DOC1 = cols.colDOC[peluna::kLabile];
  AddActive(DZ, out, [&](int k) { return (dissolved ? a3d(k, DOC1) : 0.0f) + a3d(k, POC1); });
  if (m.sw.simRefractory) {
    const int POC2 = cols.colPOC[peluna::kRefractory];
    const int DOC2 = cols.colDOC[peluna::kRefractory];
    AddActive(DZ, out, [&](int k) { return (dissolved ? a3d(k, DOC2) : 0.0f) + a3d(k, POC2); });
  }
  if (!phyto) return;
  const auto& aphy = m.config.aphy;
  const bool chlorophyllUnits = m.config.CorChla <= 1;
  for (std::size_t pos = 0; pos < cols.colPhyto.size() && pos < aphy.size(); ++pos) {
    const int g = aphy[pos];
    const int store = m.phyto.IC.of(g);
    if (store > 0) {
      const int c = cols.colIC[static_cast<std::size_t>(store - 1)];
      AddActive(DZ, out, [&](int k) { return a3d(k, c); });
    } else {
      const int c = cols.colPhyto[pos];
      const float ycc =
          chlorophyllUnits ? m.params.biocon.Ycc[static_cast<std::size_t>(peluna_params::kCarbonSlotPhyto + g - 1)] /
                                 m.phyto.phytoUnitFactor
                           : 1.0f;
      AddActive(DZ, out, [&](int k) { return a3d(k, c) * ycc; });
    }
  }
}

}  // namespace

void setupCarbonDerivedVars(peluna::Model& m, std::span<const std::string> codes) {
  auto& d = m.nutrients.derived;
  if (Requested(codes, "BACNEX") || Requested(codes, "BACPEX") || Requested(codes, "BACCEX")) {
    if (!m.sw.simBacteria) BacteriaNotSimulated("ERROR: BACNEX, BACPEX or BACCEX have");
    d.bacDerivedOn = true;
    CreateAccumulator(d.BACNEX, m.grid.ngrids);
    CreateAccumulator(d.BACPEX, m.grid.ngrids);
    CreateAccumulator(d.BACCEX, m.grid.ngrids);
  }
  if (Requested(codes, "BACNUP") || Requested(codes, "BACPUP") || Requested(codes, "BACCUP")) {
    if (!m.sw.simBacteria) BacteriaNotSimulated("ERROR: BACNUP, BACPUP or BACCUP have");
    d.bacUptakeDerivedOn = true;
    CreateAccumulator(d.BACNUP, m.grid.ngrids);
    CreateAccumulator(d.BACPUP, m.grid.ngrids);
    CreateAccumulator(d.BACCUP, m.grid.ngrids);
  }
}

void RETURNBACPEXCRETION(peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  Collect(m.nutrients.derived.BACPEX, DZ, out);
}
void RETURNBACNEXCRETION(peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  Collect(m.nutrients.derived.BACNEX, DZ, out);
}
void RETURNBACCEXCRETION(peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  Collect(m.nutrients.derived.BACCEX, DZ, out);
}
void RETURNBACPUPTAKE(peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  Collect(m.nutrients.derived.BACPUP, DZ, out);
}
void RETURNBACNUPTAKE(peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  Collect(m.nutrients.derived.BACNUP, DZ, out);
}
void RETURNBACCUPTAKE(peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  Collect(m.nutrients.derived.BACCUP, DZ, out);
}

void RETURNTOTALORGANICCARBON(const peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (m.sw.simNutrients) OrganicCarbon(m, DZ, out, true, true);
}

void RETURNTOTALPARTORGCARBON(const peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (m.sw.simNutrients) OrganicCarbon(m, DZ, out, false, true);
}

void RETURNBIOCHEMICALOXYGENDEMAND(const peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (!m.sw.simNutrients) return;
  const auto& a3d = m.WQ3D.a3d;
  const int POC1 = m.cols.colPOC[peluna::kLabile];
  const int DOC1 = m.cols.colDOC[peluna::kLabile];
  const float YOC = m.params.oxygen.YOC;
  AddActive(DZ, out, [&](int k) { return YOC * (a3d(k, DOC1) + a3d(k, POC1)); });
}

void RETURNCHEMICALOXYGENDEMAND(const peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (!m.sw.simNutrients) return;
  if (!m.sw.simRefractory) {
    zlt::Out() << " COD can not be output if refractory nutrients are not \n"
               << " being simulated - please remove COD from the *.cfg or datablock\n"
               << " output list and rerun.\n";
    zlt::Stop();
  }
  OrganicCarbon(m, DZ, out, true, false);
  for (float& v : out) v *= m.params.oxygen.YOC;
}

void RETURNTOTALALKALINITY(const peluna::Model& m, std::span<const float> DZ, std::span<const float> temperature,
                           std::span<float> out) {
  if (!m.sw.simInorganicC) {
    zlt::Out() << " TA can not be output if the inorganic carbon model is\n"
               << " not being simulated:\n"
               << " please remove TA from the *.cfg (TOVRAL) or datablock (NAVRO)\n"
               << " output list and rerun.\n";
    zlt::Stop();
  }
  std::fill(out.begin(), out.end(), 0.0f);
  const auto& a3d = m.WQ3D.a3d;
  const double I = m.nutrients.ionicStrength;
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (!(DZ[k] > 0.0f)) continue;
    const int c = static_cast<int>(k);
    const auto H = static_cast<float>(std::pow(10.0, -static_cast<double>(a3d(c, m.cols.colPH))));
    if (!(H > 0.0f)) continue;
    const double C = a3d(c, m.cols.colDIC) / 12000.0;  // mol/L
    const double T = temperature[k];
    double pK1 = 6.5775394 - 0.012648182 * T + 0.00014212121 * T * T;
    double pK2 = 10.62577 - 0.014687186 * T + 0.000113679656 * T * T;
    double pKw = 14.949709 - 0.043419655 * T + 0.00020199134 * T * T;
    // Activity corrections, all 0 at zero ionic strength.
    const double D = std::pow(298.0 / (T + 273.0), 0.666667) * (std::sqrt(I) / (1.0 + std::sqrt(I)) - 0.2 * I);
    pK1 = pK1 - D - 0.105 * I;
    pK2 = pK2 + 2.0 * D;
    pKw = pKw - D;
    const double K1 = std::pow(10.0, -pK1);
    const double K2 = std::pow(10.0, -pK2);
    const double Kw = std::pow(10.0, -pKw);
    const double h = H;
    const double A = C * (K1 * h + 2.0 * K1 * K2) / (h * h + K1 * h + K1 * K2) + Kw / h - h;
    out[k] = static_cast<float>(A * 0.5 * 100.09 * 1000.0);
  }
}

}  // namespace peluna_carbon
