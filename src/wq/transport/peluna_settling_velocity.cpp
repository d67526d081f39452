// Settling velocities of particles, consumers and larvae.
//
// Particles follow Stokes' law, ws = -(rho_p - rho_w) g d^2 / (18 mu), averaged
// over the path a particle takes through its column within one step; a
// velocity given for water of 20 degC is scaled by mu(20)/mu(T) and by the
// cell's density over the reference density. Every velocity is then cut so
// that one step carries nothing above the water surface or below the bottom
// limit of its form (the distance limitation).
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "common/stop.hpp"
#include "common/widevectors.hpp"
#include "wq/core/peluna_utilities_limits.hpp"
#include "wq/core/peluna_utilities_water.hpp"
#include "wq/transport/peluna_settling.hpp"
#include "wq/transport/peluna_settling_internal.hpp"
#include "wq/transport/peluna_settling_wide.hpp"

namespace peluna_settling {

namespace {

constexpr float kGravity = 9.81f;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace

float VolumeMean(std::span<const float> values, std::span<const int> cells, int DriverID, std::span<const float> DZ,
                 std::span<const float> area) {
  double sum = 0.0, weight = 0.0;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const std::size_t c = At(cells[k]);
    const double w = DriverID == 2 ? static_cast<double>(DZ[c]) * area[c] : static_cast<double>(DZ[c]);
    sum += values[k] * w;
    weight += w;
  }
  return weight > 0.0 ? static_cast<float>(sum / weight) : 0.0f;
}

}  // namespace peluna_settling

namespace peluna_settling_detail {

namespace {
std::size_t At(int i) { return static_cast<std::size_t>(i); }
}  // namespace

float LargestTop(std::span<const int> cells, const CellGrid& grid) {
  float M = 0.0f;
  for (int c : cells) M = std::max(M, grid.LZ[At(c)]);
  return M;
}

float LargestBottomTop(std::span<const int> cells, const CellGrid& grid) {
  float B = 0.0f;
  for (int c : cells) {
    const int b = grid.botCell[At(grid.Column(c))];
    if (b != kNoCell) B = std::max(B, grid.LZ[At(b)]);
  }
  return B;
}

float LargestTop(std::span<const int> cells, const CellGrid& grid, peluna::SettlingState& state) {
  auto& work = state.work;
  if (work.keepViscosities && work.largestTopKnown) return work.largestTop;
  work.largestTop = LargestTop(cells, grid);
  work.largestTopKnown = work.keepViscosities;
  return work.largestTop;
}

namespace {

void LimitWith(std::span<float> w, std::span<const int> cells, LimitForm form, const CellGrid& grid, float M) {
  const bool tovral = grid.DriverID == kTOVRAL;
  const float B = tovral && form == LimitForm::Larvae ? LargestBottomTop(cells, grid) : 0.0f;
  const bool ghost = grid.DriverID == kNAVRO;
  if (tovral && form != LimitForm::Larvae) {
    // The common case of the lake grid, without the branches of the others.
    for (std::size_t i = 0; i < w.size(); ++i) {
      const std::size_t j = At(cells[i]);
      LimitOne(w[i], grid.LZ[j], M + grid.DZ[j] - grid.LZ[j], grid.DT);
    }
    return;
  }
  for (std::size_t i = 0; i < w.size(); ++i) {
    const std::size_t j = At(cells[i]);
    const float up = grid.LZ[j];
    float down = 0.0f;
    if (form == LimitForm::Larvae) {
      if (tovral) {
        down = B - grid.LZ[j];
      } else {
        const int b = grid.botCell[At(grid.Column(cells[i]))];
        down = b == kNoCell ? 0.0f : grid.LZ[At(b)] - grid.LZ[j];
      }
    } else if (tovral) {
      down = M + grid.DZ[j] - grid.LZ[j];
    } else if (ghost) {
      down = grid.LZ[At(grid.ghostCell[At(grid.Column(cells[i]))])] - grid.LZ[j];
    } else {
      // The other grids have no ghost row below their columns: a particle may
      // leave its own cell within one step, as the solids do there.
      down = grid.DZ[j];
    }
    LimitOne(w[i], up, down, grid.DT);
  }
}

}  // namespace

void LimitDistance(std::span<float> w, std::span<const int> cells, LimitForm form, const CellGrid& grid) {
  const bool top = grid.DriverID == kTOVRAL && form != LimitForm::Larvae;
  LimitWith(w, cells, form, grid, top ? LargestTop(cells, grid) : 0.0f);
}

void LimitDistance(std::span<float> w, std::span<const int> cells, LimitForm form, const CellGrid& grid,
                   peluna::SettlingState& state) {
  const bool top = grid.DriverID == kTOVRAL && form != LimitForm::Larvae;
  LimitWith(w, cells, form, grid, top ? LargestTop(cells, grid, state) : 0.0f);
}

void Viscosities(std::span<const int> cells, const CellGrid& grid, peluna::SettlingState& state) {
  const std::size_t n = cells.size();
  auto& work = state.work;
  if (work.keepViscosities && work.viscositiesKnown && work.mu.size() >= n && work.mu20.size() >= n) return;
  auto& mu = Sized(work.mu, n);
  auto& mu20 = Sized(work.mu20, n);
  // Taken straight from the cells' temperatures while they lie in range. A
  // temperature out of range (or no number) takes the routine that warns of
  // it, on every call as before, from a copy that it clamps.
  const bool inRange = peluna_utilities::ViscositiesOfCells(std::span<float>(mu).first(n), grid.temp, cells);
  if (!inRange) {
    auto& T = Sized(work.values, n);
    for (std::size_t i = 0; i < n; ++i) T[i] = grid.temp[At(cells[i])];
    peluna_utilities::CALCVISCOSITY(std::span<float>(mu).first(n), std::span<float>(T).first(n), grid.debug);
  }
  work.viscositiesKnown = work.keepViscosities && inRange;
  // The viscosity at 20 degC, the same for every cell and every step.
  static const float kMu20 = [] {
    float at20 = 20.0f, value = 0.0f;
    peluna_utilities::CALCVISCOSITY(std::span<float>(&value, 1), std::span<float>(&at20, 1), {});
    return value;
  }();
  std::fill(mu20.begin(), mu20.begin() + static_cast<std::ptrdiff_t>(n), kMu20);
}

}  // namespace peluna_settling_detail

namespace peluna_settling {

using namespace peluna_settling_detail;

namespace {

// The Stokes walk of a particle from cell j through its column, pass by pass
// until the step's time is used up or it stops (atBottom(j): the grid's
// bottom rule, decided once per call); its mean velocity over the step.
template <class AtBottom>
float WalkFrom(int j, float rhoP, float drag, float diameter, std::span<const float> rhoWater,
               const CellGrid& grid, AtBottom atBottom) {
  const float DT = grid.DT;
  const int passLimit = static_cast<int>(grid.DZ.size()) + 2;
  float tr = DT;
  float s = 0.0f;
  int passes = 0;
  while (tr > 0.0f) {
    if (++passes > passLimit) {
      zlt::Stop("SETTLINGVELUSINGSTOKES:  the walk of a particle through its column did not end after " +
                std::to_string(passLimit) + " cells");
    }
    const float ws = -(rhoP - rhoWater[At(j)]) * kGravity * diameter * diameter / drag;
    float tc = 0.0f;
    if (ws != 0.0f) {
      tc = grid.DZ[At(j)] / ws;
    } else {
      tr = 0.0f;
    }
    tc = std::abs(tc) < tr ? std::abs(tc) : tr;
    if (ws < 0.0f && tr > 0.0f) {
      j = grid.KM1[At(j)];
      s += ws * tc;
    }
    if (ws > 0.0f && tr > 0.0f) {
      j = grid.KP1[At(j)];
      s += ws * tc;
    }
    tr -= tc;
    // A walk whose time is used up ends whatever cell it reached; the
    // bottom and surface stops matter only to one with time left.
    if (tr > 0.0f && (atBottom(j) || (ws > 0.0f && grid.KP1[At(j)] == j))) tr = 0.0f;
  }
  return s / DT;
}

// Nearly every particle takes longer than the step to cross its own cell, of
// thickness dz: the walk then ends in its first pass, at the velocity this
// gives in w; false where the walk must be taken.
inline bool WithinItsCell(float ws, float dz, float DT, float& w) {
  if (!(DT > 0.0f) || !(ws < 0.0f || ws > 0.0f) || std::abs(dz / ws) < DT) return false;
  w = (0.0f + ws * DT) / DT;
  return true;
}

// The Stokes walk of every entry; rhoParticle(i) is the particle density of
// entry i, atBottom(j) tells whether a walk that reached cell j stops there.
template <class RhoParticle, class AtBottom>
void StokesWalk(std::span<float> w, std::span<const int> cells, std::span<const float> rhoWater,
                RhoParticle rhoParticle, std::span<const float> mu, float diameter, const CellGrid& grid,
                AtBottom atBottom) {
  // The walk is done entry by entry: each entry's passes depend on its own
  // cells only, so this gives the values of whole-list passes.
  for (std::size_t i = 0; i < w.size(); ++i) {
    const int j = cells[i];
    const float rhoP = rhoParticle(i);
    const float drag = mu[i] * 18.0f;
    const float ws = -(rhoP - rhoWater[At(j)]) * kGravity * diameter * diameter / drag;
    if (!WithinItsCell(ws, grid.DZ[At(j)], grid.DT, w[i])) {
      w[i] = WalkFrom(j, rhoP, drag, diameter, rhoWater, grid, atBottom);
    }
  }
}

// The lake grid's bottom rule: a walk stops in its column's bottom cell.
auto LakeBottom(const CellGrid& grid) {
  return [&grid](int j) { return grid.botCell[At(grid.Column(j))] == j; };
}

}  // namespace

void SETTLINGVELUSINGSTOKES(std::span<float> w, std::span<const int> cells, std::span<const float> rhoWater,
                            std::span<const float> rhoParticle, std::span<const float> mu, float diameter,
                            const CellGrid& grid) {
  auto rhoOf = [rhoParticle](std::size_t i) { return rhoParticle[i]; };
  switch (grid.DriverID) {
    case kTOVRAL:
      StokesWalk(w, cells, rhoWater, rhoOf, mu, diameter, grid, LakeBottom(grid));
      break;
    case kNAVRO:
      StokesWalk(w, cells, rhoWater, rhoOf, mu, diameter, grid,
                 [&grid](int j) { return grid.ghostCell[At(grid.Column(j))] == j; });
      break;
    default:
      // PONTA and SOVARK make one pass; so do drivers without a bottom
      // stop, whose walk could otherwise sink through an empty bottom
      // cell for ever.
      StokesWalk(w, cells, rhoWater, rhoOf, mu, diameter, grid, [](int) { return true; });
      break;
  }
}

void SETTLINGVELUSINGMUONLY(std::span<float> w, std::span<const int> cells, float w20, float pw20,
                            const CellGrid& grid, peluna::SettlingState& state) {
  const std::size_t n = cells.size();
  // The viscosities also warn of temperatures out of range, velocity or not.
  Viscosities(cells, grid, state);
  if (w20 == 0.0f) {
    // What does not settle at 20 degC settles at no temperature; the limit
    // leaves a velocity of 0 as it is.
    std::fill(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  } else {
    const auto& mu = state.work.mu;
    const auto& mu20 = state.work.mu20;
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = w20 * mu20[i] * grid.density[At(cells[i])] / (mu[i] * pw20);
    }
    LimitDistance(w.first(n), cells, LimitForm::MuOnly, grid, state);
  }
  if (grid.debug.file) *grid.debug.file << "      Distance limitation OK\n";
}

namespace {

#ifdef PELUNA_SETTLING_WIDE
// Eight entries of LakeVelocities (a step of DT > 0): false, with nothing
// written, where a particle of one of them leaves its cell within the step,
// whose walk the entries then take one by one.
__attribute__((target("avx2"))) bool LakeVelocities8(float* w, float rhoP, float diameter, const int* cells,
                                                     const float* mu, float M, const CellGrid& grid) {
  using namespace peluna_settling_wide;
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
  const __m256 DT = _mm256_set1_ps(grid.DT);
  const __m256 drag = _mm256_mul_ps(_mm256_loadu_ps(mu), _mm256_set1_ps(18.0f));
  const __m256 rhoW = Gather8(grid.density.data(), c), dz = Gather8(grid.DZ.data(), c);
  const __m256 up = Gather8(grid.LZ.data(), c);
  const __m256 down = _mm256_sub_ps(_mm256_add_ps(_mm256_set1_ps(M), dz), up);
  const __m256 minus = _mm256_set1_ps(-0.0f);
  __m256 ws = _mm256_xor_ps(_mm256_sub_ps(_mm256_set1_ps(rhoP), rhoW), minus);
  ws = _mm256_mul_ps(ws, _mm256_set1_ps(kGravity));
  ws = _mm256_mul_ps(ws, _mm256_set1_ps(diameter));
  ws = _mm256_mul_ps(ws, _mm256_set1_ps(diameter));
  ws = _mm256_div_ps(ws, drag);
  // As WithinItsCell: a velocity of neither sign, or a crossing of the cell
  // within the step, takes the walk.
  const __m256 crossing = _mm256_andnot_ps(minus, _mm256_div_ps(dz, ws));
  const __m256 within = _mm256_and_ps(_mm256_cmp_ps(ws, _mm256_setzero_ps(), _CMP_NEQ_OQ),
                                      _mm256_cmp_ps(crossing, DT, _CMP_NLT_UQ));
  if (_mm256_movemask_ps(within) != 0xFF) return false;
  const __m256 v = _mm256_div_ps(_mm256_add_ps(_mm256_setzero_ps(), _mm256_mul_ps(ws, DT)), DT);
  _mm256_storeu_ps(w, LimitOne8(v, up, down, DT));
  return true;
}
#endif

// The velocities on the lake grid of particles of one density rhoP and
// diameter, into w: for each entry its walk, cut by the distance limit as
// soon as it ends (M: the largest top of a listed cell). Eight entries at a
// time where the processor has the wide vector instructions and none of
// them leaves its cell.
void LakeVelocities(std::span<float> w, float rhoP, float diameter, std::span<const int> cells,
                    std::span<const float> mu, float M, const CellGrid& grid) {
  const float DT = grid.DT;
  const std::span<const float> rhoWater = grid.density, DZ = grid.DZ, LZ = grid.LZ;
  const auto one = [&](std::size_t i) {
    const int j = cells[i];
    const float drag = mu[i] * 18.0f;
    const float rhoW = rhoWater[At(j)], dz = DZ[At(j)], up = LZ[At(j)];
    const float down = M + dz - up;
    const float ws = -(rhoP - rhoW) * kGravity * diameter * diameter / drag;
    float v;
    if (!WithinItsCell(ws, dz, DT, v)) v = WalkFrom(j, rhoP, drag, diameter, rhoWater, grid, LakeBottom(grid));
    LimitOne(v, up, down, DT);
    w[i] = v;
  };
  const std::size_t n = cells.size();
  std::size_t i = 0;
#ifdef PELUNA_SETTLING_WIDE
  if (n >= 8 && DT > 0.0f && zlt::HasWideVectors()) {
    for (; i + 8 <= n; i += 8) {
      if (!LakeVelocities8(&w[i], rhoP, diameter, &cells[i], &mu[i], M, grid)) {
        for (std::size_t k = i; k < i + 8; ++k) one(k);
      }
    }
  }
#endif
  for (; i < n; ++i) one(i);
}

void ParticleVelocity(std::span<float> w, std::span<const int> cells, float rhoParticle, float diameter,
                      const CellGrid& grid, peluna::SettlingState& state) {
  const std::size_t n = cells.size();
  Viscosities(cells, grid, state);
  if (grid.DriverID == kTOVRAL) {
    // The lake grid's walk and distance limit in one pass over the entries;
    // the particles all have the one density.
    const float M = LargestTop(cells, grid, state);
    LakeVelocities(w.first(n), rhoParticle, diameter, cells, std::span<const float>(state.work.mu).first(n), M, grid);
    return;
  }
  auto& rho = Sized(state.work.rho, n);
  std::fill(rho.begin(), rho.begin() + static_cast<std::ptrdiff_t>(n), rhoParticle);
  SETTLINGVELUSINGSTOKES(w.first(n), cells, grid.density, std::span<const float>(rho).first(n),
                         std::span<const float>(state.work.mu).first(n), diameter, grid);
  LimitDistance(w.first(n), cells, LimitForm::Particle, grid, state);
}

}  // namespace

void SSOLSETTLINGVEL(std::span<float> w, int g, std::span<const int> cells, const peluna_params::SSParams& ss,
                     const CellGrid& grid, peluna::SettlingState& state) {
  ParticleVelocity(w, cells, ss.des[At(g)], ss.diaSS[At(g)], grid, state);
  if (grid.debug.file) *grid.debug.file << "      SSOL Distance limitation OK\n";
  if (!cells.empty()) state.ssolVelTS[At(g)] = w[At(state.tsIndex)];
  if (grid.itsf) state.ssolVelMean[At(g)] = VolumeMean(w.first(cells.size()), cells, grid);
}

void POMSETTLINGVEL(std::span<float> w, int p, std::span<const int> cells, const peluna_params::CNPParams& cnp,
                    const CellGrid& grid, peluna::SettlingState& state) {
  ParticleVelocity(w, cells, cnp.POMDensity[At(p)], cnp.POMDiameter[At(p)], grid, state);
  if (grid.debug.file) *grid.debug.file << "      POM Distance limitation OK\n";
  if (!cells.empty()) state.pomVelTS[p == 0 ? 0 : 1] = w[At(state.tsIndex)];
}

void ZOOPSETTLINGVEL(std::span<float> w) { std::fill(w.begin(), w.end(), 0.0f); }

void JELLYSETTLINGVEL(std::span<float> w, int g, std::span<const int> cells, const peluna_params::Parameters& p,
                      const CellGrid& grid, peluna::SettlingState& state) {
  const std::size_t n = cells.size();
  Viscosities(cells, grid, state);
  const auto& mu = state.work.mu;
  const auto& mu20 = state.work.mu20;
  const float IK = p.biocon.IK[At(peluna_params::kNutSlotJellyfish + g)];
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = At(cells[i]);
    const float I = grid.par[j];
    w[i] = p.jf.vuk[At(g)] * (1.0f - std::exp(-I / IK)) +
           p.jf.vdk[At(g)] * mu20[i] * grid.density[j] / (mu[i] * p.phyto.pw20);
  }
  LimitDistance(w.first(n), cells, LimitForm::MuOnly, grid, state);
  if (n > 0) state.jellyVelTS[At(g)] = w[At(state.tsIndex)];
}

void LARVAESETTLINGVEL(std::span<float> w, std::span<const int> cells, const peluna_params::FishParams& fish,
                       int tsColumn, const CellGrid& grid) {
  const std::size_t n = cells.size();
  constexpr float kWattsPerUnit = 5.0f;  // uE m^-2 s^-1 per W m^-2
  const int surface = grid.surfCell[At(tsColumn)];
  const float Is = surface == kNoCell ? 0.0f : std::max(grid.par[At(surface)] / kWattsPerUnit, 0.0f);
  const bool day = Is > fish.LarvalMigIs;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = At(cells[i]);
    const float I = std::max(grid.par[j] / kWattsPerUnit, 0.0f);
    const float depth = grid.LZ[j];
    if (day) {
      w[i] = (I > fish.LarvalMigIk || depth < fish.LarvalMigMin) ? 0.0f : fish.LarvalMigVel;
    } else {
      w[i] = depth > fish.LarvalMigMax ? fish.LarvalMigVel : -fish.LarvalMigVel;
    }
  }
  LimitDistance(w.first(n), cells, LimitForm::Larvae, grid);
}

}  // namespace peluna_settling
