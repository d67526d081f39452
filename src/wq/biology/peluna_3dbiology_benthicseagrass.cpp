// Seagrass under the macroalgal bed: grows with the mean bottom light of the
// steps since its last step and the temperature, respires, is eaten by fish
// and exchanges carbon and oxygen with the bottom water. And the fish
// consumption of every benthic group, which the fish step books for the
// group routines.
//
// The biomass is carbon, an amount per sediment point (with the epiphytes
// that grow on it). Its net production per day, (Pr - R) times the biomass
// at the start of the step, is what it leaves in the seagrass exchange
// buffer: the carbon step takes that carbon from (or gives it to) the
// inorganic carbon of the bottom cell, and the oxygen step turns it into
// the oxygen the water gains.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "common/fortranformat.hpp"
#include "wq/biology/peluna_3dbiology_benthicwork.hpp"

namespace peluna_2dbiology {

using namespace detail;

void SEAGRASS(peluna::Model& m, const peluna::BioStepInputs& in, const peluna::BenthicOutputs& out, Points P) {
  auto& b = m.benthic;
  auto& w = b.work;
  const auto& c = m.config;
  const auto& bp = m.params.benthic;
  const std::size_t n = P.size();
  const float dt = m.run.DTday;
  const float minbio = m.hw.minbioO;
  Debug(m, 0, "Start seagrass calculation");
  for (int p = 0; p < m.WQ3D.buf.rows(); ++p) m.WQ3D.buf(p, peluna::kBufSgO2) = 0.0f;

  auto H = std::span(w.a).first(n), E = std::span(w.b).first(n), I = std::span(w.c).first(n);
  auto T = std::span(w.T).first(n), fT = std::span(w.d).first(n), fI = std::span(w.e).first(n);
  auto Pr = std::span(w.f).first(n), R = std::span(w.g).first(n);
  for (std::size_t i = 0; i < n; ++i) {
    H[i] = 0.0f;
    E[i] = 0.0f;
    for (std::size_t j = 0; j < c.amac.size(); ++j) {
      const auto g = static_cast<std::size_t>(c.amac[j] - 1);
      const double density = Quotient(Sed(m, P[i], m.cols.colMacro[j]), Area(in, P[i]));
      H[i] += static_cast<float>(bp.Hmac[g] * density);
      E[i] += static_cast<float>(bp.Kmac[g] * density);
    }
  }
  Debug(m, 2, "macroalgal bed depth OK");
  for (std::size_t i = 0; i < n; ++i) {
    const int p = P[i];
    const int cell = Cell(in, p);
    const double N = m.WQ3D.buf(p, peluna::kBufSgSteps);
    I[i] = 0.0f;
    if (N == 0.0) continue;
    double e = m.WQ3D.a3d(cell, m.cols.colEXTC) / N;
    // A macroalgal bed taller than the cell reaches its top.
    const double above = std::max(0.0, static_cast<double>(DZOf(in, cell)) - H[i]);
    const double top = std::exp(-above * e) * m.WQ3D.buf(p, peluna::kBufSgPAR) / N;
    e += E[i];
    I[i] = static_cast<float>(std::exp(-e * H[i]) * top);
  }
  Debug(m, 2, "daily mean bottom layer PAR OK");

  const int ts = out.tsSedPos;
  const bool haveTs = ts >= 0 && static_cast<std::size_t>(ts) < n;
  for (std::size_t j = 0; j < c.asea.size(); ++j) {
    const int g = c.asea[j];
    const int s = SeagrassSlot(g);
    const int colB = m.cols.colSeagrass[j];
    const int colPred = m.cols.benthicBufCol[c.amac.size() + j];
    GroupLine(m, "  start group ", static_cast<int>(j) + 1, s);
    for (std::size_t i = 0; i < n; ++i) {
      T[i] = TempOf(in, Cell(in, P[i]));
      fT[i] = peluna_utilities::FTN(m.params.temperature, peluna_params::kTempSlotSeagrass + g - 1, T[i]);
    }
    Debug(m, 4, "temperature limitation OK");
    const float IK = m.params.biocon.IK[static_cast<std::size_t>(peluna_params::kLightSlotSeagrass + g - 1)];
    for (std::size_t i = 0; i < n; ++i) fI[i] = SEAGRASSLIGHT(IK, I[i]);
    Debug(m, 4, "light limitation OK");
    // Salinity does not limit the seagrass: its factor is 1.
    Debug(m, 4, "salinity limitation OK");
    for (std::size_t i = 0; i < n; ++i) Pr[i] = bp.Vmax[Ix(s)] * fI[i] * fT[i];
    BENTHOSRESPIRATION(R, m, s, T);
    Debug(m, 4, "respiration OK");
    for (std::size_t i = 0; i < n; ++i) {
      double& B = Sed(m, P[i], colB);
      // Respiration takes at most what the seagrass holds with its production.
      const double grown = static_cast<double>(B) * (1.0 + dt * static_cast<double>(Pr[i]));
      R[i] = static_cast<float>(R[i] * LossShare(grown, dt * static_cast<double>(R[i]) * B));
      // Production takes no more inorganic carbon than the bottom cell holds.
      Pr[i] = static_cast<float>(CarbonLimitedNet(m, in, P[i], B, static_cast<double>(Pr[i]) - R[i]) + R[i]);
      const double net = (static_cast<double>(Pr[i]) - R[i]) * B;  // g C per day
      B = ((Pr[i] - R[i]) * dt + 1.0f) * B;
      B -= dt * m.WQ3D.buf(P[i], colPred);
      RaiseToFloor(m, colB, B, minbio);
      m.WQ3D.buf(P[i], peluna::kBufSgO2) += static_cast<float>(net);
    }
    Debug(m, 4, "biomass update OK");
    if (in.isPrintStep && haveTs && out.seagrass != nullptr) {
      const auto k = static_cast<std::size_t>(ts);
      // The time-series group is the one at position ss of the list (the
      // first, once the model is initialised); this group's own otherwise.
      const bool listed = c.ss >= 1 && static_cast<std::size_t>(c.ss) <= m.cols.colSeagrass.size();
      const std::size_t shown = listed ? static_cast<std::size_t>(c.ss - 1) : j;
      const float v = static_cast<float>(Quotient(Sed(m, P[k], m.cols.colSeagrass[shown]), Area(in, P[k])));
      b.rows.line.clear();
      ffmt::FormatWriter row(b.rows.seagrass, b.rows.line);
      row << in.modelTime << v << Pr[k] << R[k] << fT[k] << 1.0f << fI[k] << I[k] / 5.0f;
      row.End();
      *out.seagrass << b.rows.line;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    m.WQ3D.buf(P[i], peluna::kBufSgPAR) = 0.0f;
    m.WQ3D.buf(P[i], peluna::kBufSgSteps) = 0.0f;
  }
  Debug(m, 0, "Seagrass OK");
  Debug(m, 0, "");
}

void BENTHOSCONSUMEDBYFISH(peluna::Model& m, const peluna::BioStepInputs& in, std::span<const int> cells,
                           Values FEED, int k) {
  constexpr double kMinFishPrey = 0.01;  // prey biomass per unit sediment area left to the fish
  const auto& c = m.config;
  const auto& fp = m.params.fish;
  const int f = c.afsh[static_cast<std::size_t>(k)] - 1;
  const float dt = m.run.DTday;
  const auto& cols = m.cols;
  const std::size_t nmac = c.amac.size(), nsea = c.asea.size();
  for (const int q : cells) {
    const int p = in.bot2sed[static_cast<std::size_t>(q)];
    if (p < 0) continue;
    const double A = Area(in, p);
    if (A <= 0.0) continue;
    const double P = FEED[static_cast<std::size_t>(Cell(in, p))];
    // Biomass above the threshold density; the consumption is booked as an
    // amount per sediment point per day (density excess times the area).
    auto eaten = [&](int col, double pref) {
      const double density = Sed(m, p, col) / A;
      return density > kMinFishPrey ? (density - kMinFishPrey) * A * P * pref : 0.0;
    };
    for (std::size_t j = 0; j < nmac; ++j) {
      const double Fj = eaten(cols.colMacro[j], fp.PfMAC(c.amac[j] - 1, f));
      if (Fj == 0.0) continue;
      m.WQ3D.buf(p, cols.benthicBufCol[j]) += static_cast<float>(Fj);
      // The fish take the nutrients with the biomass, here and only here.
      const double M = Sed(m, p, cols.colMacro[j]);
      Sed(m, p, cols.colINMac[j]) -= static_cast<float>(Fj * Quotient(Sed(m, p, cols.colINMac[j]), M) * dt);
      Sed(m, p, cols.colIPMac[j]) -= static_cast<float>(Fj * Quotient(Sed(m, p, cols.colIPMac[j]), M) * dt);
    }
    for (std::size_t j = 0; j < nsea; ++j) {
      m.WQ3D.buf(p, cols.benthicBufCol[nmac + j]) += static_cast<float>(eaten(cols.colSeagrass[j], fp.PfSEA[static_cast<std::size_t>(f)]));
    }
    for (std::size_t j = 0; j < c.ainv.size(); ++j) {
      m.WQ3D.buf(p, cols.benthicBufCol[nmac + nsea + j]) +=
          static_cast<float>(eaten(cols.colInvert[j], fp.PfINV(c.ainv[j] - 1, f)));
    }
  }
  Debug(m, 2, "Fish consumption of benthic orgs stored in FEED OK");
}

}  // namespace peluna_2dbiology
