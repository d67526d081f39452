// The jellyfish group. Jellyfish grow by taking up labile particulate
// organic carbon (organic uptake) and by a light-driven production (algal
// uptake), respire and release particulate organic carbon; temperature
// (vT^(T - 25)) and salinity limit both routes. The growth takes half of
// each route while the carbon uptake and the oxygen use the full maximum
// rate. The carbon the biomass gains or loses beyond what it takes from and
// gives to the particulate organic carbon is exchanged with the inorganic
// carbon (the uptake it does not build in and its respiration released,
// its light-driven production drawn), so that carbon is conserved when
// inorganic carbon is simulated; jellyfish exchange no nitrogen or
// phosphorus. What the minimum biomass adds goes into the floor ledger.
//
// Rates into WQ3F are per day; the jellyfish column ends with the change of
// the biomass over the step.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology_fish.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"

namespace peluna_3dbiology {

using stages::DebugText;
using stages::First;

namespace {

constexpr float kJellyReferenceT = 25.0f;  // degC, where the temperature factor is 1
constexpr std::size_t kGroupNameWidth = 50;

void Line(const peluna::Model& m, std::string_view text) {
  if (m.debug.file == nullptr || m.debug.currentStep <= 0) return;
  *m.debug.file << text << '\n';
}

}  // namespace

void JELLYDETRITUS(std::span<float> out, const peluna::Model& m, int g, std::span<const float> P) {
  const float K = m.params.jf.KBODj[static_cast<std::size_t>(g - 1)];
  for (std::size_t i = 0; i < P.size(); ++i) out[i] = K + P[i] != 0.0f ? P[i] / (K + P[i]) : 0.0f;
}

void JELLYSALINITY(std::span<float> out, const peluna::Model& m, int k, std::span<const float> S) {
  const float Sop = m.params.biocon.Sop[static_cast<std::size_t>(k)];
  const float Bep = m.params.biocon.Bep[static_cast<std::size_t>(k)];
  for (std::size_t i = 0; i < S.size(); ++i) {
    const float d = S[i] - 2.0f * Sop + Bep;
    out[i] = S[i] > Sop && d > 0.0f ? (S[i] - Sop) / d : 0.0f;
  }
}

void JELLYFISH(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells) {
  auto& w = m.fish.jelly;
  const std::size_t n = cells.size();
  if (w.fT.size() < n) {
    zlt::Stop("JELLYFISH:  " + std::to_string(n) + " cells listed, work arrays set up for " +
              std::to_string(w.fT.size()));
  }
  DebugText(m, "Start jellyfish calculation");
  auto& flux = m.phyto.flux;
  flux.jellyO2Cell = flux.jellyO2Mean = flux.jellyPOCCell = flux.jellyCarbonCell = 0.0f;
  const auto& cols = m.cols;
  const auto& jf = m.params.jf;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const float dt = m.run.DTday;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const bool print = in.isPrintStep && ts < n;
  const int colPOC = cols.colPOC[peluna::kLabile];
  auto fT = First(w.fT, n), fBOD = First(w.fBOD, n), fI = First(w.fI, n), fS = First(w.fS, n);
  auto O2 = First(w.O2, n), U = First(w.U, n), E = First(w.E, n), G = First(w.G, n), Loss = First(w.Loss, n);
  for (std::size_t i = 0; i < cols.colJelly.size(); ++i) {
    const int g = m.config.ajel[i];
    const auto gs = static_cast<std::size_t>(g - 1);
    const int k = peluna_params::kSalSlotJellyfish + g - 1;  // the jellyfish slot of the composite arrays
    const int col = cols.colJelly[i];
    if (m.debug.file != nullptr && m.debug.currentStep > 0) {
      std::string_view name = w.name;
      name = name.substr(0, std::min(name.size(), kGroupNameWidth));
      *m.debug.file << "  start group " << ffmt::I(g, 2) << " : " << name
                    << std::string(kGroupNameWidth - name.size(), ' ') << '\n';
    }
    const float vT = m.params.temperature.vT[static_cast<std::size_t>(peluna_params::kTempSlotJellyfish + g - 1)];
    for (std::size_t r = 0; r < n; ++r) {
      fT[r] = std::pow(vT, in.temperature[static_cast<std::size_t>(cells[r])] - kJellyReferenceT);
    }
    Line(m, "  temperature limitation OK");
    for (std::size_t r = 0; r < n; ++r) U[r] = a3d(cells[r], colPOC);  // the labile POC, for the moment
    JELLYDETRITUS(fBOD, m, g, U);
    Line(m, "  organic uptake OK");
    const float IK = m.params.biocon.IK[static_cast<std::size_t>(k)];
    for (std::size_t r = 0; r < n; ++r) {
      const float I = std::max(0.0f, in.parTop[static_cast<std::size_t>(cells[r])]);
      fI[r] = IK > 0.0f ? 1.0f - std::exp(-I / IK) : (I > 0.0f ? 1.0f : 0.0f);
    }
    Line(m, "  algal uptake OK");
    for (std::size_t r = 0; r < n; ++r) E[r] = in.salinity[static_cast<std::size_t>(cells[r])];
    JELLYSALINITY(fS, m, k, E);

    const float Jmax = jf.Jmax[gs], Ycj = jf.Ycj[gs], krj = jf.krj[gs], ke = jf.kej[gs];
    for (std::size_t r = 0; r < n; ++r) {
      const float J = a3d(cells[r], col);
      O2[r] = (Jmax * fT[r] * fS[r] * fI[r] - krj * fT[r]) * J * Ycj * m.params.oxygen.YOJ;
      U[r] = -Jmax * fS[r] * fT[r] * fBOD[r] * J * Ycj;
      E[r] = ke * fT[r] * J * Ycj;
      G[r] = 0.5f * Jmax * fT[r] * fS[r] * (fBOD[r] + fI[r]);
      Loss[r] = (krj + ke) * fT[r];
    }
    if (print) {
      flux.jellyO2Cell += dt * O2[ts];
      if (m.config.itsf) flux.jellyO2Mean += stages::ListMean(m, cells, [&](std::size_t r) { return dt * O2[r]; });
      flux.jellyPOCCell += dt * U[ts];
      flux.jellyCarbonCell += dt * E[ts];
    }
    for (std::size_t r = 0; r < n; ++r) {
      const int row = static_cast<int>(r);
      F(row, cols.colDO) += O2[r];
      F(row, colPOC) += U[r] + E[r];
    }
    Line(m, "  oxygen uptake OK");
    Line(m, "    POC contribution OK");
    const bool dic = m.sw.simInorganicC && cols.colDIC > 0;
    const float minbio = m.hw.minbioO;
    peluna_utilities::ColumnFloorLedger ledger(m.WQ3D, m.grid.DWQ, m.run.DriverID, col);
    for (std::size_t r = 0; r < n; ++r) {
      const int row = static_cast<int>(r);
      const float J = a3d(cells[r], col);
      const float gained = (G[r] - Loss[r]) * J;  // biomass per day
      if (dic) F(row, cols.colDIC) -= U[r] + E[r] + gained * Ycj;
      const float Jn = J + dt * gained;
      if (Jn < minbio) {
        ledger.Count(cells[r], static_cast<double>(minbio) - Jn);
        F(row, col) = minbio - J;
      } else {
        F(row, col) = Jn - J;
      }
    }
    ledger.Close();
    Line(m, "  biomass change OK");

    if (print && g == m.config.jes && w.file != nullptr) {
      const auto change = static_cast<std::size_t>(col - 1);
      w.line.clear();
      ffmt::FormatWriter row(w.row, w.line);
      row << in.modelTime << a3d(cells[ts], col) << G[ts] << Loss[ts] << m.settling.jelySettRate[gs]
          << (change < in.tsCellChange.size() ? in.tsCellChange[change] : 0.0f) << fT[ts] << fS[ts] << fBOD[ts]
          << fI[ts] << m.settling.jellyVelTS[gs];
      row.End();
      *w.file << w.line;
    }
  }
  DebugText(m, "Jellyfish OK");
  DebugText(m, "");
}

}  // namespace peluna_3dbiology
