// Equilibration of a table of cells, one after the other (each starts from
// the activities the previous one left), and the geochemical derived outputs
// it leaves per cell: species amounts (mol), saturation indices of the pure
// phases and the partial pressure of CO2 (atm).
#include <algorithm>
#include <cmath>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"
#include "wq/chemistry/peluna_geochem.hpp"

namespace peluna_gcsolver {

namespace {

constexpr int kNumSIOutputs = 5;
constexpr std::string_view kIronSpecies[] = {"Fe+2", "FeOH+", "Fe(OH)2", "FeOH+2"};
constexpr std::string_view kPCO2Name = "pCO2";
constexpr float kNotAnOutput = -999.9f;

std::string_view Trimmed(std::string_view s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

// A symbol as compared: its first 10 characters, trailing blanks aside.
std::string_view Symbol(std::string_view s) { return Trimmed(s.substr(0, std::min(s.size(), kVariableNameWidth))); }

int FindSpecies(const GeochemSystem& gc, std::string_view name) {
  for (std::size_t i = 0; i < gc.allSpecies.size(); ++i) {
    if (Trimmed(gc.allSpecies[i].Name) == name) return static_cast<int>(i);
  }
  return kNone;
}

// Saturation-index number (1..5) of a symbol "SI_PPk", else 0.
int SINumber(std::string_view symbol) {
  if (symbol.size() != 6 || symbol.substr(0, 5) != "SI_PP") return 0;
  const int k = symbol[5] - '0';
  return (k >= 1 && k <= kNumSIOutputs) ? k : 0;
}

void Append(peluna::GeochemState& g, std::string_view name, int code) {
  g.gcDerivedNames.emplace_back(name);
  g.gcDerivedIndex.push_back(code);
}

// Partial pressure of CO2 (atm) from the amount of its dissolved forms
// (mol), the temperature (degC) and the salinity: the solubility of CO2 in
// water and sea water after Weiss (1974), mol kg-1 atm-1.
double PCO2FromDissolved(double moles, double temperature, double salinity) {
  const double tk = temperature + 273.15;
  const double t = tk / 100.0;
  const double lnK0 = -58.0931 + 90.5069 * (100.0 / tk) + 22.294 * std::log(t) +
                      salinity * (0.027766 - 0.025888 * t + 0.0050578 * t * t);
  return moles / std::exp(lnK0);
}

double MolesOf(const GeochemSystem& gc, int species) {
  return species == kNone ? 0.0 : gc.allSpecies[static_cast<std::size_t>(species)].Moles;
}

// pCO2 of the speciation the solver holds, at the cell's temperature and
// salinity.
double SolvedPCO2(const peluna::GeochemState& g) {
  const auto& gc = g.gc;
  return PCO2FromDissolved(MolesOf(gc, g.co2Species) + MolesOf(gc, g.h2co3Species), gc.cellTemperature,
                           gc.cellSalinity);
}

// The derived outputs of one water cell; saturation indices only after a
// batch reaction has numbered the phases.
void FillDerivedRow(peluna::GeochemState& g, int row, bool withSI) {
  const auto& gc = g.gc;
  const auto n = static_cast<std::size_t>(g.nGCDerivedVars);
  double* values = g.gcDerivedValues.data() + static_cast<std::size_t>(row) * n;
  for (std::size_t j = 0; j < n; ++j) {
    const int code = g.gcDerivedIndex[j];
    if (code >= 0) {
      values[j] = gc.allSpecies[static_cast<std::size_t>(code)].Moles;
    } else if (code == peluna::GeochemState::kPCO2) {
      values[j] = SolvedPCO2(g);
    } else if (withSI) {
      values[j] = CALCSIFORPP(gc, -code);
    }
  }
}

// Row k of S into the cell vectors, and back.
void Gather(const peluna::Model& m, peluna::GeochemState& g, const peluna::StateTable& S, int k) {
  const auto& cols = m.cols;
  for (std::size_t j = 0; j < cols.colDICHM.size(); ++j) g.cellD[j] = S(k, cols.colDICHM[j]);
  for (std::size_t j = 0; j < cols.colPICHM.size(); ++j) g.cellP[j] = S(k, cols.colPICHM[j]);
}
void Scatter(const peluna::Model& m, const peluna::GeochemState& g, peluna::StateTable& S, int k) {
  const auto& cols = m.cols;
  for (std::size_t j = 0; j < cols.colDICHM.size(); ++j) S(k, cols.colDICHM[j]) = static_cast<float>(g.cellD[j]);
  for (std::size_t j = 0; j < cols.colPICHM.size(); ++j) S(k, cols.colPICHM[j]) = static_cast<float>(g.cellP[j]);
}

}  // namespace

void SETUPGCDERIVEDOUTPUT(peluna::Model& m) {
  auto& g = m.geochem;
  const auto& gc = g.gc;
  g.gcDerivedNames.clear();
  g.gcDerivedIndex.clear();
  const auto requested = std::span<const std::string>(m.derived.tot_lookup)
                             .first(static_cast<std::size_t>(std::max(m.derived.ntot, 0)));
  auto isRequested = [&](std::string_view name) {
    for (const auto& s : requested) {
      if (Symbol(s) == name) return true;
    }
    return false;
  };
  for (const auto& s : requested) {
    const int species = FindSpecies(gc, Symbol(s));
    if (species != kNone) Append(g, Symbol(s), species);
  }
  // The iron redox kinetics read these species; one that the system does not
  // hold is not listed, so every listed output has its values.
  if (gc.redox.simFeRedox) {
    for (const auto name : kIronSpecies) {
      const int species = FindSpecies(gc, name);
      if (!isRequested(name) && species != kNone) Append(g, name, species);
    }
  }
  for (const auto& s : requested) {
    if (const int k = SINumber(Symbol(s)); k > 0) Append(g, Symbol(s), -k);
  }
  if (m.sw.simInorganicC) Append(g, kPCO2Name, peluna::GeochemState::kPCO2);
  g.co2Species = FindSpecies(gc, "CO2");
  g.h2co3Species = FindSpecies(gc, "H2CO3");
  g.nGCDerivedVars = static_cast<int>(g.gcDerivedIndex.size());
  // The first output of that name, as RETURNGCDERIVEDVECTOR finds it: a
  // species or pCO2 is listed once.
  g.pco2Derived = -1;
  for (std::size_t j = 0; j < g.gcDerivedNames.size(); ++j) {
    if (g.gcDerivedNames[j] == kPCO2Name) {
      g.pco2Derived = static_cast<int>(j);
      break;
    }
  }

  auto& out = zlt::Out();
  out << "     nGCDerivedVars: " << ffmt::I(g.nGCDerivedVars, 3) << "\n\n";
  for (const auto& name : g.gcDerivedNames) out << "       Var: " << ffmt::LeftIn(name, 10) << "\n\n";
  g.gcDerivedValues.assign(static_cast<std::size_t>(m.WQ3D.a3d.rows()) * g.gcDerivedIndex.size(), 0.0);
  ++g.derivedGeneration;
  SizeWarmStarts(g.gc, m.WQ3D.a3d.rows());
}

namespace {

// values[c] = derived output j of cell c.
void CopyDerived(const peluna::GeochemState& g, std::size_t j, std::span<float> values) {
  const auto n = static_cast<std::size_t>(g.nGCDerivedVars);
  const std::size_t rows = n == 0 ? 0 : g.gcDerivedValues.size() / n;
  const std::size_t count = std::min(values.size(), rows);
  const double* from = g.gcDerivedValues.data() + j;
  float* to = values.data();
  for (std::size_t c = 0; c < count; ++c) to[c] = static_cast<float>(from[c * n]);
}

}  // namespace

bool PCO2OfLastEquilibration(const peluna::GeochemState& g, std::span<float> values) {
  std::fill(values.begin(), values.end(), kNotAnOutput);
  if (g.pco2Derived < 0) return false;
  CopyDerived(g, static_cast<std::size_t>(g.pco2Derived), values);
  return true;
}

float PCO2OfLastEquilibrationAt(const peluna::GeochemState& g, std::size_t cell) {
  const auto n = static_cast<std::size_t>(g.nGCDerivedVars);
  const std::size_t rows = n == 0 ? 0 : g.gcDerivedValues.size() / n;
  if (cell >= rows) return kNotAnOutput;
  return static_cast<float>(g.gcDerivedValues[cell * n + static_cast<std::size_t>(g.pco2Derived)]);
}

bool RETURNGCDERIVEDVECTOR(const peluna::GeochemState& g, std::string_view symbol, std::span<float> values) {
  std::fill(values.begin(), values.end(), kNotAnOutput);
  const auto n = static_cast<std::size_t>(g.nGCDerivedVars);
  auto copy = [&](std::size_t j) { CopyDerived(g, j, values); };
  const std::string_view name = Symbol(symbol);
  bool found = false;
  for (std::size_t j = 0; j < n; ++j) {
    const int code = g.gcDerivedIndex[j];
    if (g.gcDerivedNames[j] != name) continue;
    copy(j);
    found = true;
    // A species or pCO2 is listed once; a repeated saturation index: the last.
    if (code >= 0 || code == peluna::GeochemState::kPCO2) return true;
  }
  return found;
}

double CALCPCO2(const GeochemSystem& gc, double temperature, double salinity) {
  return PCO2FromDissolved(MolesOf(gc, FindSpecies(gc, "CO2")) + MolesOf(gc, FindSpecies(gc, "H2CO3")), temperature,
                           salinity);
}

bool PCO2OfWater(peluna::Model& m, const peluna::StateTable& S, int row, int cell, double temperature,
                 double salinity, double& pCO2) {
  auto& g = m.geochem;
  Gather(m, g, S, row);
  if (!SpeciateCell(g.gc, g.cellD, g.cellP, temperature, salinity, kMassUnits, cell + 1)) return false;
  pCO2 = SolvedPCO2(g);
  return std::isfinite(pCO2);
}

void INITIALEQUILIBRATION(peluna::Model& m, peluna::StateTable& S, std::span<const float> temperature, int unitFlag) {
  auto& g = m.geochem;
  zlt::Out() << "    Initial equilibration...\n";
  ++g.derivedGeneration;
  for (int k = 0; k < S.rows(); ++k) {
    Gather(m, g, S, k);
    EquilibrateInitialCell(g.gc, g.cellD, g.cellP, temperature[static_cast<std::size_t>(k)], unitFlag, k + 1);
    Scatter(m, g, S, k);
    if (unitFlag != kMolarUnits) FillDerivedRow(g, k, false);
  }
}

void PERFORMEQUILIBRATION(peluna::Model& m, peluna::StateTable& S, std::span<const int> cells, int unitFlag,
                          std::span<const float> celsius, std::span<const float> salinity,
                          std::span<const float> temperature) {
  auto& g = m.geochem;
  if (m.config.pmode) zlt::Out() << "      Chemistry equilibration\n";
  ++g.derivedGeneration;
  int failed = 0;
  // The step record may hold more rows than the step lists cells.
  const int rows = std::min(S.rows(), static_cast<int>(cells.size()));
  for (int k = 0; k < rows; ++k) {
    const int cell = cells[static_cast<std::size_t>(k)];
    double t = 0.0;
    double sal = 0.0;
    if (temperature.empty()) {
      t = celsius[static_cast<std::size_t>(cell)];
      sal = salinity[static_cast<std::size_t>(cell)];
    } else {
      t = temperature[static_cast<std::size_t>(k)];
    }
    Gather(m, g, S, k);
    if (!EquilibrateCell(g.gc, g.cellD, g.cellP, t, sal, unitFlag, cell + 1)) {
      ++failed;
      continue;
    }
    Scatter(m, g, S, k);
    if (unitFlag != kMolarUnits) FillDerivedRow(g, cell, true);
  }
  if (failed > 0) {
    zlt::Out() << " >---\n"
               << " Number of cells that failed converging: " << ffmt::ListInt(failed) << " (of "
               << ffmt::ListInt(rows) << ")\n"
               << " ---<\n";
  }
}

}  // namespace peluna_gcsolver
