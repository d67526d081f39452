// Derived outputs of the nutrient cycles: nitrification and denitrification
// accumulated per cell, and the nitrogen and phosphorus totals of the state.
#include <ostream>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "wq/chemistry/peluna_nutrients.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"

namespace peluna_nutrients {

namespace {

using namespace detail;

// Builds per-cell nitrogen and phosphorus totals from the state table and hands out the
// accumulated nitrification and denitrification. The functions that return values zero the output
// first and stop there when nutrients are not simulated, so the caller then gets zeros. The totals
// add their dissolved and labile pools themselves and leave the remaining pools to one shared
// routine, where Element picks the columns and contents. The accumulators exist only once setup
// has seen a request for either of them.
enum class Element { Nitrogen, Phosphorus };

// Adds term(cell) to every cell with thickness.
template <class Term>
void AddActive(std::span<const float> DZ, std::span<float> out, Term term) {
  for (std::size_t k = 0; k < out.size(); ++k) {
    // Cells without thickness keep what they held, which is 0 because the callers fill the output
    // first.
    if (DZ[k] > 0.0f) out[k] += term(static_cast<int>(k));
  }
}

// The nitrogen or phosphorus held in the organic pools beyond the labile
// ones, the particles, the phytoplankton, the zooplankton and the bacteria.
void AddOtherPools(const peluna::Model& m, std::span<const float> DZ, std::span<float> out, Element e) {
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  const bool N = e == Element::Nitrogen;
  if (m.sw.simRefractory) {
    // Only the refractory pools are added here; the callers have already counted the labile ones.
    const int D = (N ? cols.colDON : cols.colDOP)[peluna::kRefractory];
    const int P = (N ? cols.colPON : cols.colPOP)[peluna::kRefractory];
    AddActive(DZ, out, [&](int k) { return a3d(k, D) + a3d(k, P); });
  }
  if (m.sw.simSSOL) {
    const int c = N ? cols.colPIN : cols.colPIP;
    AddActive(DZ, out, [&](int k) { return a3d(k, c); });
  }
  const auto& aphy = m.config.aphy;
  const float divisor = m.phyto.phytoUnitFactor;
  // The columns and the group numbers are parallel lists, so the shorter one ends the walk.
  for (std::size_t pos = 0; pos < cols.colPhyto.size() && pos < aphy.size(); ++pos) {
    const int g = aphy[pos];
    // Store numbers start at 1, so store 2 reads entry 1 of the column list; 0 or less means the
    // group has no store column and its nutrient follows from biomass at a fixed content.
    const int store = (N ? m.phyto.IN : m.phyto.IP).of(g);
    if (store > 0) {
      const int c = (N ? cols.colIN : cols.colIP)[static_cast<std::size_t>(store - 1)];
      AddActive(DZ, out, [&](int k) { return a3d(k, c); });
    } else {
      const float content = (N ? m.params.phyto.INcon : m.params.phyto.IPcon)[static_cast<std::size_t>(g - 1)];
      const int c = cols.colPhyto[pos];
      AddActive(DZ, out, [&](int k) { return a3d(k, c) * content / divisor; });
    }
  }
  if (m.sw.simZoo && m.config.nzoo > 0) {
    const auto& azoo = m.config.azoo;
    for (std::size_t pos = 0; pos < cols.colZoop.size() && pos < azoo.size(); ++pos) {
      // Zooplankton group numbers start at 1, the parameter arrays at 0.
      const auto z = static_cast<std::size_t>(azoo[pos] - 1);
      const float content = N ? m.params.zoop.INZcon[z] : m.params.zoop.IPZcon[z];
      const int c = cols.colZoop[pos];
      AddActive(DZ, out, [&](int k) { return a3d(k, c) * content; });
    }
  }
  if (m.sw.simBacteria) {
    // The ratio is biomass per unit of nutrient, hence the division: at a ratio of 5, a biomass of
    // 10 holds 2.
    const float ratio = N ? kBacCN : kBacCP;
    AddActive(DZ, out, [&](int k) { return a3d(k, cols.colBAC) / ratio; });
  }
}

// With `nitrate` false only NO3 is left out; the adsorbed, organic and living pools count in both
// totals.
void Nitrogen(const peluna::Model& m, std::span<const float> DZ, std::span<float> out, bool nitrate) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (!m.sw.simNutrients) return;
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  const int DON = cols.colDON[peluna::kLabile];
  const int PON = cols.colPON[peluna::kLabile];
  if (nitrate) {
    AddActive(DZ, out, [&](int k) { return a3d(k, cols.colNH4) + a3d(k, cols.colNO3) + a3d(k, DON) + a3d(k, PON); });
  } else {
    AddActive(DZ, out, [&](int k) { return a3d(k, cols.colNH4) + a3d(k, DON) + a3d(k, PON); });
  }
  AddOtherPools(m, DZ, out, Element::Nitrogen);
}

void WriteValues(std::ostream& out, std::string_view name, const peluna::StateTable& a3d, int column) {
  out << ' ' << name;
  // Writes every row, including the cells without thickness that the totals skip.
  for (int k = 0; k < a3d.rows(); ++k) out << ' ' << a3d(k, column);
  out << '\n';
}

// The phosphorus pools of every cell, when the total has fallen below zero.
[[noreturn]] void NegativePhosphorus(const peluna::Model& m) {
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  std::ostream& out = zlt::Out();
  out << " ERROR: TP has fallen below zero\n";
  WriteValues(out, "PO4", a3d, cols.colPO4);
  WriteValues(out, "DOP", a3d, cols.colDOP[peluna::kLabile]);
  WriteValues(out, "POP", a3d, cols.colPOP[peluna::kLabile]);
  if (cols.colPIP > 0) {
    WriteValues(out, "PIP", a3d, cols.colPIP);
  } else {
    out << " PIP\n";
  }
  out << " AIP";
  // The internal phosphorus columns share one line, all cells of one column before the next.
  for (const int c : cols.colIP) {
    for (int k = 0; k < a3d.rows(); ++k) out << ' ' << a3d(k, c);
  }
  out << '\n';
  // Must not return, since the function is declared noreturn.
  zlt::Stop();
}

}  // namespace

void setupNutsDerivedVars(peluna::Model& m, std::span<const std::string> codes) {
  // Either code creates both accumulators, because a single flag covers them: the denitrification
  // step writes DENIT whenever the flag is on, even if only NITRF was requested.
  if (!Requested(codes, "NITRF") && !Requested(codes, "DENIT")) return;
  auto& d = m.nutrients.derived;
  d.nutDerivedOn = true;
  CreateAccumulator(d.NITRF, m.grid.ngrids);
  CreateAccumulator(d.DENIT, m.grid.ngrids);
}

void RETURNNITRIFICATION(peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (!m.sw.simNutrients) return;
  Collect(m.nutrients.derived.NITRF, DZ, out);
}

void RETURNDENITRIFICATION(peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (!m.sw.simNutrients) return;
  // Amounts are positive: the step subtracts its negative rate times the days, so -0.2 per day
  // over 0.5 day adds 0.1.
  Collect(m.nutrients.derived.DENIT, DZ, out);
}

void RETURNTOTALNITROGEN(const peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  Nitrogen(m, DZ, out, true);
}

void RETURNTOTALKNITROGEN(const peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  Nitrogen(m, DZ, out, false);
}

void RETURNTOTALPHOSPHORUS(const peluna::Model& m, std::span<const float> DZ, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (!m.sw.simNutrients) return;
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  const int DOP = cols.colDOP[peluna::kLabile];
  const int POP = cols.colPOP[peluna::kLabile];
  AddActive(DZ, out, [&](int k) { return a3d(k, cols.colPO4) + a3d(k, DOP) + a3d(k, POP); });
  AddOtherPools(m, DZ, out, Element::Phosphorus);
  // Checked only after all pools are in, so a negative pool outweighed by others passes; the first
  // negative total prints the pools of all cells and stops the run.
  for (const float v : out) {
    if (v < 0.0f) NegativePhosphorus(m);
  }
}

}  // namespace peluna_nutrients
