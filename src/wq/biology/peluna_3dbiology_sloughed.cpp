// Sloughed vegetation: the macroalgal and seagrass matter shed into the
// water (SLOUGH) with the nitrogen (IN_SLH) and phosphorus (IP_SLH) it holds.
// It decays at a rate set by temperature (the temperature response of the
// bacteria slot) and oxygen (fanB without oxygen, approaching 1 with
// plenty), its carbon going to inorganic carbon, its nitrogen to ammonium
// and its phosphorus to phosphate, and the settled matter is stirred up from
// the sediment into the bottom water by the bottom shear stress.
//
// The decay takes k S dt of the value S before the decay and credits k S
// per day to the inorganic pools, so what the water loses they gain; k is
// capped at 1 / dt so that no step takes more than there is. What is
// stirred up leaves the settled store as an amount (flux x DT x sediment
// area) and enters the bottom cell as that amount over the cell's volume.
//
// On entry the three columns of WQ3F hold the rates other processes booked
// for them; on return they hold their change over the step.
#include <algorithm>
#include <cmath>

#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology_fish.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/core/peluna_utilities_limits.hpp"
#include "wq/core/peluna_utilities_resuspension.hpp"

namespace peluna_3dbiology {

namespace {

// Fixed resuspension of settled sloughed matter: rate, critical stress
// (N/m2) and half-saturation settled amount per m2.
constexpr float kResusRate = 1.0f;
constexpr float kResusCritStress = 0.0215f;
constexpr float kResusHalfSat = 1.0e6f;

// The temperature slot the decay follows (the bacteria's).
constexpr int kSloughTempSlot = peluna_params::kTempSlotBacteria;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void SLOUGHEDVEGETATION(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, Cells points) {
  auto& w = m.fish.slough;
  const std::size_t n = cells.size(), np = points.size();
  if (w.k.size() < n || w.C.size() < np || w.w.size() < in.temperature.size()) {
    zlt::Stop("SLOUGHEDVEGETATION:  " + std::to_string(n) + " cells listed, work arrays set up for " +
              std::to_string(w.k.size()));
  }
  stages::DebugText(m, "Start Sloughed Vegetation dynamics");
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const float dt = m.run.DTday;
  const auto& bac = m.params.bac;
  auto T = stages::First(w.T, n), fT = stages::First(w.fT, n);
  for (std::size_t r = 0; r < n; ++r) T[r] = in.temperature[At(cells[r])];
  peluna_utilities::FTN(fT, m.params.temperature, kSloughTempSlot, T);
  const float kmax = m.params.cnp.POCmax[peluna::kRefractory];
  const float cap = dt > 0.0f ? 1.0f / dt : 0.0f;
  for (std::size_t r = 0; r < n; ++r) {
    const int q = cells[r];
    const int row = static_cast<int>(r);
    const float O = cols.colDO > 0 ? std::max(0.0f, a3d(q, cols.colDO)) : 0.0f;
    const float fDO = bac.KDOB + O > 0.0f ? (O + bac.fanB * bac.KDOB) / (bac.KDOB + O) : bac.fanB;
    const float k = std::min(kmax * fT[r] * fDO, cap);
    w.k[r] = k;
    // New values of the three columns, then their decay.
    auto decay = [&](int col, int target) {
      const float x = a3d(q, col) + dt * F(row, col);
      F(row, col) = x - k * x * dt;
      if (target > 0) F(row, target) += k * x;
    };
    decay(cols.colSLOUGH, m.sw.simInorganicC ? cols.colDIC : 0);
    decay(cols.colINSLH, cols.colNH4);
    decay(cols.colIPSLH, cols.colPO4);
  }

  // Resuspension of the settled organic matter.
  const int sedCol = cols.SedColumnOf(cols.colSLOUGH);
  const int bufTaub = peluna::Columns::FirstStepBufSlot(static_cast<int>(cols.colFish.size())) + 3;
  auto C = stages::First(w.C, np), tau = stages::First(w.tau, np), A = stages::First(w.area, np);
  auto flux = stages::First(w.flux, np);
  for (std::size_t i = 0; i < np; ++i) {
    C[i] = m.WQ3D.sed(points[i], sedCol);
    tau[i] = m.WQ3F.buf(points[i], bufTaub);
    A[i] = in.sedArea[At(points[i])];
  }
  peluna_utilities::RESUSPENSION(flux, C, tau, A, kResusRate, kResusCritStress, kResusHalfSat, m.run.DT, m.debug);
  std::fill(w.w.begin(), w.w.end(), 0.0f);
  for (std::size_t i = 0; i < np; ++i) {
    const int b = in.sed2bot[At(points[i])];
    const double amount = static_cast<double>(flux[i]) * m.run.DT * A[i];
    const double volume = m.run.DriverID == peluna::kDriverTOVRAL
                              ? static_cast<double>(in.DZ[At(b)]) * in.layerArea[At(b)]
                              : static_cast<double>(in.DZ[At(b)]) * A[i];
    // A bottom cell without water takes nothing; the matter stays settled.
    if (!(amount > 0.0) || !(volume > 0.0)) continue;
    m.WQ3F.sed(points[i], sedCol) -= amount;
    w.w[At(b)] += static_cast<float>(amount / volume);
  }
  for (std::size_t r = 0; r < n; ++r) {
    const int q = cells[r];
    const int row = static_cast<int>(r);
    const float S = std::max(0.0f, F(row, cols.colSLOUGH) + w.w[At(q)]);
    F(row, cols.colSLOUGH) = S - a3d(q, cols.colSLOUGH);
    F(row, cols.colINSLH) -= a3d(q, cols.colINSLH);
    F(row, cols.colIPSLH) -= a3d(q, cols.colIPSLH);
  }
  stages::DebugText(m, "Sloughed Vegetation OK");
}

}  // namespace peluna_3dbiology
