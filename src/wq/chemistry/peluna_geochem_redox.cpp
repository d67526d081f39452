// Redox kinetics of the water column: iron (Fe(II)/Fe(III)), manganese
// (Mn(II)/Mn(IV)), sulfur (H2S/SO4) and arsenic (As(III)/As(V)), first-order
// rate laws in mg/L per day with temperature and oxygen terms; iron also
// photo-reduction of FeOH+2 and speciation-dependent oxidation, consuming
// oxygen and labile DOC. The rates read the state before the step; the
// limits and transfers work on the step's running values.
#include <algorithm>
#include <cmath>

#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/transport/peluna_light.hpp"

namespace peluna_geochem {

namespace {

// Water-quality column of a DICHM position.
int ColumnOf(const peluna::Model& m, int position) {
  return m.cols.colDICHM[static_cast<std::size_t>(position - 1)];
}

float MolWeight(const peluna::Model& m, int column) {
  return m.ident.iden3D[static_cast<std::size_t>(column - 1)].MolWeight;
}

float Oxygen(const peluna::Model& m, int cell) { return m.cols.colDO > 0 ? m.WQ3D.a3d(cell, m.cols.colDO) : 0.0f; }

// A species amount per cell as the last equilibration left it, 0 when the
// geochemistry does not offer it.
void Species(const peluna::Model& m, std::string_view name, std::span<float> values) {
  if (!peluna_gcsolver::RETURNGCDERIVEDVECTOR(m.geochem, name, values)) std::fill(values.begin(), values.end(), 0.0f);
}

// Never more than the running value can give in this step.
void Limit(std::span<float> rate, const peluna::Model& m, int column, float dtd) {
  for (std::size_t i = 0; i < rate.size(); ++i) {
    const float available = m.WQ3F.a3d(static_cast<int>(i), column);
    if (rate[i] * dtd > available) rate[i] = available / dtd;
  }
}

void Transfer(peluna::Model& m, int reduced, int oxidised, std::span<const float> Rred, std::span<const float> Rox,
              float dtd) {
  for (std::size_t i = 0; i < Rred.size(); ++i) {
    const auto row = static_cast<int>(i);
    m.WQ3F.a3d(row, reduced) += (Rred[i] - Rox[i]) * dtd;
    m.WQ3F.a3d(row, oxidised) += (Rox[i] - Rred[i]) * dtd;
  }
}

// Reduction inhibited by oxygen, oxidation promoted by it.
void PairRates(const peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells, int reduced,
               int oxidised, const pnlayout::RedoxMetalConsts& k, std::span<float> Rred, std::span<float> Rox) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int c = cells[i];
    const float DO = Oxygen(m, c);
    const float dT = ph.temperature[static_cast<std::size_t>(c)] - 20.0f;
    Rred[i] = k.kR * std::pow(k.vR, dT) * k.K_R / (k.K_R + DO) * m.WQ3D.a3d(c, oxidised);
    Rox[i] = k.kO * std::pow(k.vO, dT) * DO / (k.K_O + DO) * m.WQ3D.a3d(c, reduced);
  }
}

}  // namespace

void CALCIRONREDUCTION(std::span<float> rate, peluna::Model& m, const peluna::CellPhysics& ph,
                       std::span<const int> cells) {
  const auto& fe = m.constants.bacMetals.fe;
  auto& g = m.geochem;
  const int FeIII = ColumnOf(m, g.gc.redox.colFeIII);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int c = cells[i];
    rate[i] = fe.kFeR * std::pow(fe.vFeR, ph.temperature[static_cast<std::size_t>(c)] - 20.0f) * fe.K_FeR /
              (fe.K_FeR + Oxygen(m, c)) * m.WQ3D.a3d(c, FeIII);
  }
  if (!m.sw.simLight) return;
  const auto light = std::span<float>(g.workLight).first(cells.size());
  peluna_light::GetLight(light, m, cells, "TOTAL", "W/m2");
  const auto feOH = std::span<float>(g.workSpecies[0]);
  Species(m, "FeOH+2", feOH);
  const float mw = MolWeight(m, FeIII);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    rate[i] += fe.kFeRpr * light[i] / 2500.0f * feOH[static_cast<std::size_t>(cells[i])] * mw * 1000.0f;
  }
}

void CALCIRONOXIDATION(std::span<float> rate, peluna::Model& m, std::span<const int> cells) {
  const auto& fe = m.constants.bacMetals.fe;
  auto& g = m.geochem;
  const int FeII = ColumnOf(m, g.gc.redox.colFeII);
  const auto fe2 = std::span<float>(g.workSpecies[0]);
  const auto feOH = std::span<float>(g.workSpecies[1]);
  const auto feOH2 = std::span<float>(g.workSpecies[2]);
  Species(m, "Fe+2", fe2);
  Species(m, "FeOH+", feOH);
  Species(m, "Fe(OH)2", feOH2);
  const float mw = MolWeight(m, FeII);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto c = static_cast<std::size_t>(cells[i]);
    rate[i] = (fe.kFeOb * m.WQ3D.a3d(cells[i], FeII) +
               fe.kFeOf * mw * 1000.0f * (2.14e-5f * fe2[c] + 67.8f * feOH[c] + 2.14e7f * feOH2[c])) *
              Oxygen(m, cells[i]);
  }
}

void CALCSULFURREDUCTION(std::span<float> rate) { std::fill(rate.begin(), rate.end(), 0.0f); }
void CALCSULFUROXIDATION(std::span<float> rate) { std::fill(rate.begin(), rate.end(), 0.0f); }

void SizeGeochemWork(peluna::Model& m) {
  auto& g = m.geochem;
  const auto cells = static_cast<std::size_t>(m.WQ3D.a3d.rows());
  for (auto* v : {&g.workRred, &g.workRox, &g.workLight, &g.workOxygen, &g.workColumn}) v->assign(cells, 0.0f);
  for (auto& v : g.workSpecies) v.assign(cells, 0.0f);
}

void PERFORMREDOXTRANSFORMATIONS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  auto& g = m.geochem;
  const auto& redox = g.gc.redox;
  const float dtd = m.run.DTday;
  const auto Rred = std::span<float>(g.workRred).first(cells.size());
  const auto Rox = std::span<float>(g.workRox).first(cells.size());
  auto clear = [&] {
    std::fill(Rred.begin(), Rred.end(), 0.0f);
    std::fill(Rox.begin(), Rox.end(), 0.0f);
  };
  clear();

  if (redox.simFeRedox) {
    const int FeII = ColumnOf(m, redox.colFeII);
    const int FeIII = ColumnOf(m, redox.colFeIII);
    CALCIRONREDUCTION(Rred, m, ph, cells);
    Limit(Rred, m, FeIII, dtd);
    // The reduction oxidises labile dissolved organic carbon; the carbon
    // becomes inorganic carbon where that is simulated.
    if (!m.cols.colDOC.empty()) {
      const int doc = m.cols.colDOC[peluna::kLabile];
      const int dic = m.sw.simInorganicC ? m.cols.colDIC : 0;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        float& v = m.WQ3F.a3d(static_cast<int>(i), doc);
        const float before = v;
        v *= 1.0f - 0.21505f * Rred[i] * dtd;
        if (dic > 0) m.WQ3F.a3d(static_cast<int>(i), dic) += before - v;
      }
    }
    CALCIRONOXIDATION(Rox, m, cells);
    Limit(Rox, m, FeII, dtd);
    // The oxidation consumes oxygen, never more than there is.
    if (m.cols.colDO > 0) {
      for (std::size_t i = 0; i < cells.size(); ++i) {
        float& DO = m.WQ3F.a3d(static_cast<int>(i), m.cols.colDO);
        DO -= std::min(DO * Rox[i] * 0.57278f * dtd, DO);
      }
    }
    Transfer(m, FeII, FeIII, Rred, Rox, dtd);
    clear();
  }
  // Manganese and arsenic: first-order rates on the state before the step,
  // each form giving no more than it holds in the step, as iron's do: the
  // rates read the previous state while uptake and release have already
  // moved the running values, and an unlimited transfer could take a form
  // below 0.
  auto firstOrderPair = [&](int reducedPosition, int oxidisedPosition, const pnlayout::RedoxMetalConsts& k) {
    const int reduced = ColumnOf(m, reducedPosition);
    const int oxidised = ColumnOf(m, oxidisedPosition);
    PairRates(m, ph, cells, reduced, oxidised, k, Rred, Rox);
    Limit(Rred, m, oxidised, dtd);
    Limit(Rox, m, reduced, dtd);
    Transfer(m, reduced, oxidised, Rred, Rox, dtd);
    clear();
  };
  if (redox.simMnRedox) firstOrderPair(redox.colMnII, redox.colMnIV, m.constants.bacMetals.mn);
  if (redox.simSRedox) {
    const int H2S = ColumnOf(m, redox.colH2S);
    const int SO4 = ColumnOf(m, redox.colSO4);
    CALCSULFURREDUCTION(Rred);
    Limit(Rred, m, SO4, dtd);
    CALCSULFUROXIDATION(Rox);
    Limit(Rox, m, H2S, dtd);
    Transfer(m, H2S, SO4, Rred, Rox, dtd);
    clear();
  }
  if (redox.simAsRedox) firstOrderPair(redox.colAsIII, redox.colAsV, m.constants.bacMetals.as);
}

}  // namespace peluna_geochem
