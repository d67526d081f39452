// Water density with the weight of suspended particles, the bottom-light
// sums and the colour tracer.
//
// The particle addition is the excess weight of the particle mass over the
// water it displaces, with the water fixed at 1000 kg m^-3: a concentration
// C [mg/L] of particles of density rho_p adds (1 - 1000/rho_p) C 0.001 kg m^-3.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "wq/core/peluna_utilities_support.hpp"
#include "wq/core/peluna_utilities_water.hpp"
#include "wq/core/peluna_utilities_work.hpp"
#include "wq/tracers/peluna_misc.hpp"

namespace peluna_misc {

namespace {

// A group's excess weight per mg/L of particles of density rho_p (kg/m3).
float ExcessPerMgL(float rhoP) { return 1.0f - 1000.0f / rhoP; }

// Excess weight of the suspended particles of cell i, a cell with water;
// excess(g): group g's excess weight per mg/L.
template <class Excess>
float ParticleWeightInWater(const peluna::Model& m, Excess excess, std::size_t i) {
  float addition = 0.0f;
  const auto& cols = m.cols.colSSOL;
  for (std::size_t g = 0; g < cols.size(); ++g) {
    addition += excess(g) * m.WQ3D.a3d(static_cast<int>(i), cols[g]) * 0.001f;
  }
  return addition;
}

// The same from the cell's row of the state, whose first value is that of
// column firstCol, and the groups' columns; excess[g]: group g's excess
// weight per mg/L.
float ParticleWeightInRow(const float* row, int firstCol, std::span<const float> excess, const int* cols) {
  float addition = 0.0f;
  for (std::size_t g = 0; g < excess.size(); ++g) addition += excess[g] * row[cols[g] - firstCol] * 0.001f;
  return addition;
}

// Excess weight of the suspended particles of cell i; 0 without water.
float ParticleWeight(const peluna::Model& m, const CellData& cell, std::size_t i) {
  if (!(cell.DZ[i] > 0.0f)) return 0.0f;
  const auto& des = m.params.ss.des;
  return ParticleWeightInWater(m, [&](std::size_t g) { return ExcessPerMgL(des[g]); }, i);
}

// The equation of state at cell i, computed again only when the cell's
// temperature, salinity or depth changed, and its surface part only when
// the temperature or salinity changed: when the water level moves, the
// depths of all cells change but most cells below the surface keep their
// temperature and salinity. The memo holds the values of its key, so it
// returns what the equation of state returns. The salinity's power in the
// surface part is kept for the salinity last met, which most cells share.
float WaterDensity(peluna::TracerState::DensityMemo& memo, peluna::TracerState::SalinityPowerMemo& power, float T,
                   float S, float z) {
  const auto t = std::bit_cast<std::uint32_t>(T);
  const auto s = std::bit_cast<std::uint32_t>(S);
  const auto d = std::bit_cast<std::uint32_t>(z);
  // Fresh water (salinity +0, the lakes' rule) goes without the salt's
  // terms, which add nothing there when the temperature is finite.
  const bool fresh = s == 0;
  if (memo.T != t || memo.S != s) {
    memo.T = t;
    memo.S = s;
    if (fresh && std::isfinite(T)) {
      memo.surface = peluna_utilities::FreshSurfaceDensity(T);
    } else {
      if (!power.set || power.S != s) power = {true, s, peluna_utilities::SalinityPower(S)};
      memo.surface = peluna_utilities::SurfaceDensity(T, S, power.power);
    }
  } else if (memo.z == d) {
    return memo.rho;
  }
  memo.z = d;
  memo.rho = fresh ? peluna_utilities::FreshDensityAtDepth(T, z, memo.surface)
                   : peluna_utilities::DensityAtDepth(T, S, z, memo.surface);
  return memo.rho;
}

}  // namespace

void RETURNPNDENSADDITIONS(std::span<float> addition, const peluna::Model& m, const CellData& cell) {
  std::fill(addition.begin(), addition.end(), 0.0f);
  if (!m.sw.simSSOL) return;
  for (std::size_t i = 0; i < addition.size(); ++i) addition[i] = ParticleWeight(m, cell, i);
}

void CALCWATERDENSITY(const peluna::Model& m, const CellData& cell, peluna::TracerState& state) {
  if (m.debug.file) *m.debug.file << "Start density calculation\n";
  const std::size_t n = cell.density.size();
  auto& memo = state.densityMemo;
  if (memo.size() < n) {
    // Entries start with a key that no water gives, and the density of
    // that key.
    constexpr auto unset = peluna::TracerState::kUnsetKey;
    const float u = std::bit_cast<float>(unset);
    memo.resize(n, {unset, unset, unset, peluna_utilities::DENS(u, u, u), peluna_utilities::SurfaceDensity(u, u)});
  }
  const bool solids = m.sw.simSSOL;
  // Each group's excess weight per mg/L, the same in every cell.
  const std::size_t groups = solids ? m.cols.colSSOL.size() : 0;
  const auto excess = peluna_utilities::Unfilled(state.work.excess, groups);
  for (std::size_t g = 0; g < groups; ++g) excess[g] = ExcessPerMgL(m.params.ss.des[g]);
  // A block of cells without water whose densities are all 0, as this
  // routine left them, keeps them: nothing else writes the densities.
  constexpr std::size_t kBlock = peluna::TracerState::kDensityBlock;
  auto& atZero = state.densityBlockAtZero;
  const std::size_t blocks = (n + kBlock - 1) / kBlock;
  if (atZero.size() != blocks) atZero.assign(blocks, 0);
  // The cells' arrays in locals: the equation of state is called out of
  // line, after which the views would otherwise be read again.
  const float* const DZ = cell.DZ.data();
  const int* const WPM = cell.WPM.data();
  const float* const T = cell.temp.data();
  const float* const S = cell.salt.data();
  const float* const LZ = cell.LZ.data();
  float* const density = cell.density.data();
  peluna::TracerState::DensityMemo* const memoOf = memo.data();
  // The state's rows likewise, for the particles' weight: the memo's
  // stores would otherwise make the table's shape be read again for every
  // group.
  const auto& a3d = m.WQ3D.a3d;
  const float* const values = a3d.data();
  const std::size_t stride = static_cast<std::size_t>(a3d.cols());
  const int firstCol = a3d.firstCol();
  const int* const colsOf = m.cols.colSSOL.data();
  if (n > 0) {
    for (std::size_t g = 0; g < groups; ++g) (void)a3d(static_cast<int>(n - 1), colsOf[g]);  // checked in the test build
  }
  for (std::size_t first = 0; first < n; first += kBlock) {
    const std::size_t last = std::min(first + kBlock, n);
    const bool water = peluna_utilities::AnyThickness<kBlock>(DZ, first, last);
    std::uint8_t& blockAtZero = atZero[first / kBlock];
    if (!water && blockAtZero != 0) continue;
    for (std::size_t i = first; i < last; ++i) {
      // A cell without water has neither water nor particles to weigh.
      if (!(DZ[i] > 0.0f)) {
        density[i] = 0.0f;
        continue;
      }
      const float rho =
          WPM[i] != 0 && DZ[i] > 1.0e-8f ? WaterDensity(memoOf[i], state.salinityPower, T[i], S[i], LZ[i]) : 0.0f;
      density[i] = rho + (solids ? ParticleWeightInRow(values + i * stride, firstCol, excess, colsOf) : 0.0f);
    }
    blockAtZero = water ? 0 : 1;
  }
  if (m.debug.file) *m.debug.file << "Density calculated OK\n\n";
}

void AVERAGES(peluna::Model& m, std::span<const int> points, std::span<const float> parAtCells,
              const CellData& cell) {
  if (m.debug.file) *m.debug.file << "Start daily averages calculation\n";
  // The tables' shapes taken once: the stores into their values would
  // otherwise make them be read again for every row.
  {
    auto& sums = m.WQ3D.buf;
    float* const values = sums.data();
    const auto stride = static_cast<std::size_t>(sums.cols());
    const auto col = static_cast<std::size_t>(1 - sums.firstCol());
    const int* const bottom = cell.SED2BOT.data();
    const float* const par = parAtCells.data();
    for (const int p : points) {
      float* const row = values + static_cast<std::size_t>(p) * stride + col;
      (void)sums(p, 2);  // checked in the test build
      row[0] += par[static_cast<std::size_t>(bottom[static_cast<std::size_t>(p)])];
      row[1] += 1.0f;
    }
  }
  if (m.debug.file) *m.debug.file << "  PAR, extinction OK\n";
  const int first = peluna::Columns::FirstStepBufSlot(m.config.nfsh);
  auto& buf = m.WQ3F.buf;
  const int rows = buf.rows();
  if (rows > 0) {
    (void)buf(0, first);  // checked in the test build
    (void)buf(rows - 1, first + 2);
    float* const values = buf.data();
    const auto stride = static_cast<std::size_t>(buf.cols());
    const auto col = static_cast<std::size_t>(first - buf.firstCol());
    for (std::size_t row = 0; row < static_cast<std::size_t>(rows); ++row) {
      float* const slots = values + row * stride + col;
      slots[0] = 0.0f;
      slots[1] = 0.0f;
      slots[2] = 0.0f;
    }
  }
  if (m.debug.file) *m.debug.file << "Daily averages OK\n\n";
}

void DOTRACER(peluna::Model& m, std::span<const int> cells) {
  if (m.debug.file) *m.debug.file << "Start tracer update\n";
  const int col = m.cols.colCOL;
  const float rate = m.constants.bacMetals.colour.TracerDecayRate;
  const float DTdays = m.run.DTday;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const float C = m.WQ3D.a3d(cells[k], col);
    float next = C + rate * C * DTdays;
    // A rate below -1/DTdays would overshoot below zero.
    if (next < 0.0f) next = 0.0f;
    m.WQ3F.a3d(static_cast<int>(k), col) = next - C;
  }
  if (m.debug.file) *m.debug.file << "Tracer update OK\n\n";
}

}  // namespace peluna_misc
