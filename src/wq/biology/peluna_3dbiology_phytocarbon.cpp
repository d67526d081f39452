// The internal carbon store of a phytoplankton group between its daily
// bounds: at sunrise the store's value becomes the day's minimum (CN) and the
// minimum plus what the group can fix over the coming light period under a
// clear sky becomes the day's maximum (CX). The light period is a half sine
// of the clear-sky noon radiation, attenuated down the water column.
#include <cmath>

#include "wq/biology/peluna_3dbiology_phyto.hpp"
#include "wq/core/peluna_utilities_radiation.hpp"

namespace peluna_3dbiology {

namespace {

constexpr int kInhibited = 3;
constexpr float kParOfShortwave = 0.45f;   // PAR share of short-wave radiation
constexpr float kMicroEinsteinPerW = 5.0f;  // uE m-2 s-1 per W m-2 of PAR
constexpr int kLightSteps = 1000;           // the light period in 1000 intervals

}  // namespace

void MINMAX_IC(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
               std::span<const float> fT) {
  if (!in.isSunriseStep) return;
  const std::size_t s = grp.slot();
  const auto t = static_cast<std::size_t>(grp.IC - 1);
  const auto& cols = m.cols;
  const int colB = cols.colPhyto[static_cast<std::size_t>(grp.i)];
  const int IC = cols.colIC[t], CN = cols.colCN[t], CX = cols.colCX[t];
  auto& a3d = m.WQ3D.a3d;
  auto& sed = m.WQ3D.sed;
  auto& w = m.phyto.work;
  const auto& bc = m.params.biocon;
  // The ratio of store to biomass follows the biomass unit.
  const float f = m.phyto.phytoUnitFactor;
  const std::size_t n = cells.size();

  // The sunrise minimum, in the water and in the settled stores.
  for (int c : cells) a3d(c, CN) = a3d(c, IC);
  for (int p = 0; p < sed.rows(); ++p) sed(p, cols.SedColumnOf(CN)) = sed(p, cols.SedColumnOf(IC));

  // Clear-sky radiation at noon, at the surface cells.
  const int year = static_cast<int>(std::floor(in.wqDate / 1000.0));
  const int day = static_cast<int>(std::floor(in.wqDayOfYear));
  peluna_utilities::SWRADState clearSky;
  const float SW = peluna_utilities::SWRAD(clearSky, year, day, 12.0f, 0.0f, 25.0f, 0.0f, m.run.latitude);
  const auto ngrids = static_cast<std::size_t>(a3d.rows());
  auto L = std::span<float>(w.light).first(ngrids);
  auto fbar = std::span<float>(w.meanLimit).first(ngrids);
  std::fill(L.begin(), L.end(), 0.0f);
  for (std::size_t j = 0; j < ngrids; ++j) {
    const int e = in.surfaceOf[j];
    if (e >= 0) {
      L[static_cast<std::size_t>(e)] = SW * kParOfShortwave * kMicroEinsteinPerW;
      m.phyto.lastSurfCell = e;
    }
  }
  // Down the lake's one column of cells.
  for (int i = std::max(m.phyto.lastSurfCell, 0); i < static_cast<int>(ngrids) - 1; ++i) {
    const auto u = static_cast<std::size_t>(i);
    L[static_cast<std::size_t>(in.KM1[u])] = std::exp(-(a3d(i, cols.colEXTC) * in.DZ[u])) * L[u];
  }
  for (auto& x : L) x = std::max(x, 0.0f);

  // Mean light limitation over the light period; without a light period, or
  // a light constant of 0, nothing is fixed.
  const float dayLength = in.dayLength;
  const bool inhibited = bc.algt[s] == kInhibited;
  const float I0 = inhibited ? bc.Ist[s] : bc.IK[s];
  const float delta = dayLength * 0.001f;
  for (std::size_t j = 0; j < ngrids; ++j) {
    float sum = 0.0f;
    if (dayLength > 0.0f && I0 != 0.0f) {
      for (int step = 0; step <= kLightSteps; ++step) {
        const float sn = static_cast<float>(std::sin(static_cast<float>(step) * 3.1415927f / 1000.0f));
        if (inhibited) {
          sum = sum + static_cast<float>((sn * delta * L[j] * std::exp(1.0f - sn * L[j] / I0)) / I0);
        } else {
          sum = sum + static_cast<float>(delta * (1.0f - std::exp(-(sn * L[j] / I0))));
        }
      }
      sum = sum / dayLength;
    }
    fbar[j] = sum;
  }

  // Room left in the store, respiration of the store and the daily maximum.
  const float ICmax = bc.ICmax[s], ICmin = bc.ICmin[s], UCmax = bc.UCmax[s];
  auto R = std::span<float>(w.a).first(n);
  for (std::size_t k = 0; k < n; ++k) R[k] = in.temperature[static_cast<std::size_t>(cells[k])];
  PHYTORESPIRATION(R, m, grp.g, std::span<const float>(R));
  for (std::size_t k = 0; k < n; ++k) {
    const int j = cells[k];
    const auto u = static_cast<std::size_t>(j);
    const float B = a3d(j, colB);
    const float range = ICmax - ICmin;
    fbar[u] = (B != 0.0f && range != 0.0f) ? ((ICmax - a3d(j, IC) * f / B) * fbar[u]) / range : 0.0f;
    const float Rc = R[k] * a3d(j, IC);
    float cx = ((fbar[u] / f * B * UCmax * fT[k]) - Rc) * dayLength / 24.0f + a3d(j, CN);
    if (ICmax * B / f < cx) cx = ICmax * B / f;
    if (cx < a3d(j, CN)) cx = a3d(j, CN);
    a3d(j, CX) = cx;
  }
  const int sB = cols.SedColumnOf(colB), sCN = cols.SedColumnOf(CN), sCX = cols.SedColumnOf(CX);
  for (int p = 0; p < sed.rows(); ++p) {
    if (ICmax * sed(p, sB) / f < sed(p, sCX)) sed(p, sCX) = ICmax * sed(p, sB) / f;
    if (sed(p, sCX) < sed(p, sCN)) sed(p, sCX) = sed(p, sCN);
  }
}

}  // namespace peluna_3dbiology
