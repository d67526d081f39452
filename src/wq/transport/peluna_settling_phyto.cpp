// Vertical velocity of a phytoplankton group, by its velocity model:
//   0  variable density: the cell density changes with light (or with the
//      internal carbon store) and the cells sink or rise by Stokes' law;
//   1  a constant velocity for water of 20 degC, corrected for viscosity and
//      density;
//   2, 3, 4  motile cells swim toward the depth of best light (a saturating,
//      a photoinhibited or a carbon-store response) and toward the depth of
//      most dissolved inorganic nitrogen, as far as their nitrogen quota
//      drives them: v = (c4 F - c5 N) / 3600, c4 and c5 in m/h.
// Every velocity is then cut so that one step carries the cells no farther
// than the surface or the bottom limit of the model.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "common/widevectors.hpp"
#include "wq/core/peluna_utilities_limits.hpp"
#include "wq/transport/peluna_settling.hpp"
#include "wq/transport/peluna_settling_internal.hpp"
#include "wq/transport/peluna_settling_wide.hpp"

namespace peluna_settling {

using namespace peluna_settling_detail;

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Downward room of cell j under the lake grid: to the bottom limit Zb over
// the listed cells, less the cell's own thickness when the sediment is
// closed.
float LakeRoom(std::size_t j, bool open, float Zb, const CellGrid& grid) {
  return Zb + (open ? grid.DZ[j] : 0.0f) - grid.LZ[j];
}

// Downward room of cell e: as LakeRoom under the lake grid, to the sediment
// surface under NAVRO, to the bottom of its own column elsewhere.
float BottomRoom(int e, bool open, float Zb, const CellGrid& grid) {
  const std::size_t j = At(e);
  if (grid.DriverID == kTOVRAL) return LakeRoom(j, open, Zb, grid);
  if (grid.DriverID == kNAVRO) {
    // To the sediment surface, the top of the ghost cell; from e's own top
    // when the sediment is open, else from the cell below it.
    const int gh = grid.ghostCell[At(grid.Column(e))];
    if (gh == kNoCell) return 0.0f;
    return grid.LZ[At(gh)] - grid.LZ[open ? j : At(grid.KM1[j])];
  }
  const int b = grid.botCell[At(grid.Column(e))];
  if (b == kNoCell) return 0.0f;
  return grid.LZ[At(b)] + (open ? grid.DZ[At(b)] : 0.0f) - grid.LZ[j];
}

// v[i] = velocity(i, cell i), each cut as soon as it is known so that one
// step carries it no farther than the surface or its bottom room: one pass
// over the cells, the lake's without the grid's branches.
template <class Velocity>
void LimitedPhyto(std::span<float> v, std::span<const int> cells, bool open, float Zb, const CellGrid& grid,
                  Velocity velocity) {
  if (grid.DriverID == kTOVRAL) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      const std::size_t j = At(cells[i]);
      v[i] = velocity(i, j);
      LimitOne(v[i], grid.LZ[j], LakeRoom(j, open, Zb, grid), grid.DT);
    }
    return;
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i] = velocity(i, At(cells[i]));
    LimitOne(v[i], grid.LZ[At(cells[i])], BottomRoom(cells[i], open, Zb, grid), grid.DT);
  }
}

// The velocities v as they stand, cut.
void LimitPhyto(std::span<float> v, std::span<const int> cells, bool open, float Zb, const CellGrid& grid) {
  LimitedPhyto(v, cells, open, Zb, grid, [v](std::size_t i, std::size_t) { return v[i]; });
}

#ifdef PELUNA_SETTLING_WIDE
// Eight cells of the velocity for 20 degC on the lake grid (the sediment
// open), from entry i on: ws mu(20) / mu(T) rho / rho(20), cut.
__attribute__((target("avx2"))) void ScaledVelocities8(float* v, const int* cells, const float* mu20,
                                                       const float* muT, float ws, float pw20, float Zb,
                                                       const CellGrid& grid) {
  using namespace peluna_settling_wide;
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
  __m256 w = _mm256_mul_ps(_mm256_set1_ps(ws), _mm256_loadu_ps(mu20));
  w = _mm256_div_ps(w, _mm256_loadu_ps(muT));
  w = _mm256_mul_ps(w, Gather8(grid.density.data(), c));
  w = _mm256_div_ps(w, _mm256_set1_ps(pw20));
  const __m256 up = Gather8(grid.LZ.data(), c);
  const __m256 down = _mm256_sub_ps(_mm256_add_ps(_mm256_set1_ps(Zb), Gather8(grid.DZ.data(), c)), up);
  _mm256_storeu_ps(v, LimitOne8(w, up, down, _mm256_set1_ps(grid.DT)));
}
#endif

// The velocities for 20 degC, scaled by viscosity and density, cut (the
// sediment open); on the lake grid eight cells at a time where the
// processor has the wide vector instructions.
void ScaledVelocities(std::span<float> v, std::span<const int> cells, std::span<const float> mu20,
                      std::span<const float> muT, float ws, float pw20, float Zb, const CellGrid& grid) {
  std::size_t i = 0;
#ifdef PELUNA_SETTLING_WIDE
  if (grid.DriverID == kTOVRAL && zlt::HasWideVectors()) {
    for (; i + 8 <= v.size(); i += 8) ScaledVelocities8(&v[i], &cells[i], &mu20[i], &muT[i], ws, pw20, Zb, grid);
  }
#endif
  LimitedPhyto(v.subspan(i), cells.subspan(i), true, Zb, grid, [&](std::size_t k, std::size_t j) {
    return ws * mu20[i + k] / muT[i + k] * grid.density[j] / pw20;
  });
}

void CarbonFactor(std::span<float> f, const PhytoColumns& cols, std::span<const int> cells,
                  peluna::SettlingState& state) {
  const std::size_t n = cells.size();
  auto& ic = Sized(state.work.field1, n);
  auto& cn = Sized(state.work.field2, n);
  auto& cx = Sized(state.work.values, n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t c = At(cells[i]);
    ic[i] = cols.IC[c];
    cn[i] = cols.CN[c];
    cx[i] = cols.CX[c];
  }
  peluna_utilities::FCHLA(f, std::span<const float>(ic).first(n), std::span<const float>(cn).first(n),
                          std::span<const float>(cx).first(n));
}

}  // namespace

void GETMAXLAYER(std::span<int> K, std::span<const float> G, std::span<const int> cells, const CellGrid& grid,
                 peluna::SettlingState& state) {
  if (grid.DriverID == kTOVRAL) {
    for (int c : cells) {
      if (grid.IsSurfaceCell(c)) {
        state.maxLayerStart = c;
        break;
      }
    }
    int answer = kNoCell;
    for (int c : cells) answer = std::max(answer, grid.surfCell[At(grid.Column(c))]);
    float best = 0.0f;
    // Only the first layer list is searched, from its surface cell down.
    for (int k = std::max(state.maxLayerStart, 0); k < grid.zn; ++k) {
      if (G[At(k)] > best) {
        best = G[At(k)];
        answer = k;
      }
    }
    std::fill(K.begin(), K.end(), answer);
    return;
  }
  const std::size_t limit = grid.DZ.size() + 1;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int column = grid.Column(cells[i]);
    int R = grid.surfCell[At(column)];
    int best = R;
    const int ghost = grid.ghostCell.empty() ? kNoCell : grid.ghostCell[At(column)];
    // Down the column from its surface cell to the cell above its ghost
    // cell, or to its lowest cell where the grid has no ghost row.
    for (std::size_t pass = 0; pass < limit && R != kNoCell && R != ghost; ++pass) {
      if (G[At(best)] < G[At(R)]) best = R;
      if (grid.KM1[At(R)] == R) break;
      R = grid.KM1[At(R)];
    }
    K[i] = best;
  }
}

void PHYTOSETTLINGVEL(std::span<float> w, int g, std::span<const float> B, const PhytoColumns& cols,
                      std::span<const int> cells, const peluna_params::Parameters& p, const PhytoSwitches& sw,
                      const CellGrid& grid, peluna::SettlingState& state) {
  const std::size_t n = cells.size();
  const std::size_t gs = At(g);
  const auto& ph = p.phyto;
  std::ostream* dbg = grid.debug.file;
  auto v = w.first(n);
  Viscosities(cells, grid, state);
  const auto& muT = state.work.mu;
  const auto& mu20 = state.work.mu20;
  const float Z = LargestTop(cells, grid, state);
  const std::size_t ts = At(state.tsIndex);
  const int model = ph.phvel[gs];

  if (model == 0) {
    auto& r = Sized(state.work.rho, n);
    if (cols.hasCarbon) {
      CarbonFactor(std::span<float>(r).first(n), cols, cells, state);
      for (std::size_t i = 0; i < n; ++i) r[i] = ph.c1[gs] * r[i] - ph.c3[gs];
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        r[i] = ph.c1[gs] * (1.0f - std::exp(-grid.par[At(cells[i])] / ph.IKm[gs])) - ph.c3[gs];
      }
    }
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t c = At(cells[i]);
      float rho = B[i] > 0.0f ? cols.DN[c] / B[i] + grid.DT * r[i] / 60.0f : r[i];
      if (rho > ph.max_pd[gs]) rho = ph.max_pd[gs];
      if (rho < ph.min_pd[gs]) rho = ph.min_pd[gs];
      r[i] = rho;
      cols.DN[c] = rho * B[i];
      sum += rho / static_cast<float>(n);
    }
    if (sw.printStep && n > 0) {
      state.phytoDensTS[gs] = r[ts];
      state.phytoDensMean[gs] = sum;
    }
    SETTLINGVELUSINGSTOKES(v, cells, grid.density, std::span<const float>(r).first(n),
                           std::span<const float>(muT).first(n), ph.dia[gs], grid);
    LimitPhyto(v, cells, sw.stokeSed, Z, grid);
    if (dbg) *dbg << "      Distance limitation OK\n";
  } else if (model == 1) {
    ScaledVelocities(v, cells, std::span<const float>(mu20).first(n), std::span<const float>(muT).first(n),
                     ph.ws[gs], ph.pw20, Z, grid);
    if (dbg) *dbg << "      Layer limits (Phyt) OK\n";
    if (dbg) *dbg << "      Distance limitation OK\n";
  } else {
    // Only the motile cells are bounded by the deepest bottom cell.
    const float Zb = LargestBottomTop(cells, grid);
    if (dbg) *dbg << "      Start light limitation\n";
    const std::size_t ncells = grid.DZ.size();
    auto& f = Sized(state.work.light, n);
    if (model == 4) {
      CarbonFactor(std::span<float>(f).first(n), cols, cells, state);
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const float I = grid.par[At(cells[i])];
        if (model == 2) {
          f[i] = 1.0f - std::exp(-I / p.biocon.IK[gs]);
        } else {
          const float x = I / p.biocon.Ist[gs];
          f[i] = x * std::exp(1.0f - x);
        }
      }
    }
    auto& G = Sized(state.work.colA, ncells);
    std::fill(G.begin(), G.begin() + static_cast<std::ptrdiff_t>(ncells), 0.0f);
    for (std::size_t i = 0; i < n; ++i) G[At(cells[i])] = f[i];
    auto& K = Sized(state.work.cellMap1, n);
    GETMAXLAYER(std::span<int>(K).first(n), std::span<const float>(G).first(ncells), cells, grid, state);

    auto& F = Sized(state.work.field1, n);
    auto& Fmax = Sized(state.work.field2, n);
    for (std::size_t i = 0; i < n; ++i) {
      Fmax[i] = G[At(K[i])];
      if (model == 4) {
        F[i] = 1.0f - f[i];
        continue;
      }
      // A cell brighter than the optimum of the first layer list (a cell of
      // the boundary-layer list) has no urge toward it: its base is 0, never
      // a negative number raised to a fractional power.
      F[i] = f[i] != Fmax[i] ? std::pow(std::max(Fmax[i] - f[i], 0.0f), 1.0f - f[i]) : 0.0f;
      if (Fmax[i] != 0.0f) {
        const float x = std::max(1.0f - F[i] / Fmax[i], 0.0f);
        F[i] = 1.0f - std::pow(x, x);
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (grid.LZ[At(cells[i])] < grid.LZ[At(K[i])]) F[i] = -F[i];
    }
    if (sw.printStep && n > 0) state.phytoLightLayerTS[gs] = grid.LZ[At(K[ts])];

    auto& N = Sized(state.work.mu20, n);  // the viscosities at 20 degC are no longer needed
    state.work.viscositiesKnown = false;
    const float INmin = p.nutrient.INmin[gs];
    const float INmax = p.nutrient.INmax[gs];
    for (std::size_t i = 0; i < n; ++i) {
      N[i] = 0.0f;
      if (B[i] != 0.0f && INmax != INmin) {
        const float q = cols.IN[At(cells[i])] / (B[i] / sw.chlaDivisor);
        N[i] = 1.0f - (q - INmin) / (INmax - INmin);
      }
      N[i] *= 1.0f - Fmax[i];
    }
    auto& DIN = Sized(state.work.colB, ncells);
    for (std::size_t k = 0; k < ncells; ++k) DIN[k] = cols.NO3[k] + cols.NH4[k];
    auto& K2 = Sized(state.work.cellMap2, n);
    GETMAXLAYER(std::span<int>(K2).first(n), std::span<const float>(DIN).first(ncells), cells, grid, state);
    for (std::size_t i = 0; i < n; ++i) {
      if (grid.LZ[At(K2[i])] < grid.LZ[At(cells[i])]) N[i] = -N[i];
      v[i] = ph.c4[gs] * F[i] - ph.c5[gs] * N[i];
    }
    if (sw.printStep && n > 0) {
      state.phytoLightUrgeTS[gs] = F[ts];
      state.phytoNutUrgeTS[gs] = N[ts];
      state.phytoNutLayerTS[gs] = grid.LZ[At(K2[ts])];
    }
    for (std::size_t i = 0; i < n; ++i) v[i] /= 3600.0f;
    LimitPhyto(v, cells, sw.motilSed, Zb, grid);
  }
  if (n > 0) state.phytoVelTS[gs] = v[ts];
  if (grid.itsf) state.phytoVelMean[gs] = VolumeMean(v, cells, grid);
}

}  // namespace peluna_settling
