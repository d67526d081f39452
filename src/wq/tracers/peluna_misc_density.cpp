// Water density with the weight of suspended particles, the bottom-light
// sums and the colour tracer.
//
// The particle addition is the excess weight of the particle mass over the
// water it displaces, with the water fixed at 1000 kg m^-3: a concentration
// C [mg/L] of particles of density rho_p adds (1 - 1000/rho_p) C 0.001 kg m^-3.
#include <ostream>

#include "wq/core/peluna_utilities_water.hpp"
#include "wq/tracers/peluna_misc.hpp"

namespace peluna_misc {

void RETURNPNDENSADDITIONS(std::span<float> addition, const peluna::Model& m, const CellData& cell) {
  std::fill(addition.begin(), addition.end(), 0.0f);
  const int nsol = static_cast<int>(m.cols.colSSOL.size());
  if (!m.sw.simSSOL) return;
  for (int g = 0; g < nsol; ++g) {
    const float rhoP = m.params.ss.des[static_cast<std::size_t>(g)];
    const int col = m.cols.colSSOL[static_cast<std::size_t>(g)];
    for (std::size_t i = 0; i < addition.size(); ++i) {
      if (cell.DZ[i] > 0.0f) {
        addition[i] += (1.0f - 1000.0f / rhoP) * m.WQ3D.a3d(static_cast<int>(i), col) * 0.001f;
      }
    }
  }
}

void CALCWATERDENSITY(const peluna::Model& m, const CellData& cell, peluna::TracerState& state) {
  if (m.debug.file) *m.debug.file << "Start density calculation\n";
  const std::size_t n = cell.density.size();
  for (std::size_t i = 0; i < n; ++i) {
    cell.density[i] = cell.WPM[i] != 0 && cell.DZ[i] > 1.0e-8f
                          ? peluna_utilities::DENS(cell.temp[i], cell.salt[i], cell.LZ[i])
                          : 0.0f;
  }
  auto& addition = state.work.density;
  if (addition.size() < n) addition.resize(n);
  RETURNPNDENSADDITIONS(std::span<float>(addition).first(n), m, cell);
  for (std::size_t i = 0; i < n; ++i) cell.density[i] += addition[i];
  if (m.debug.file) *m.debug.file << "Density calculated OK\n\n";
}

void AVERAGES(peluna::Model& m, std::span<const int> points, std::span<const float> parAtCells,
              const CellData& cell) {
  if (m.debug.file) *m.debug.file << "Start daily averages calculation\n";
  for (int p : points) {
    const int b = cell.SED2BOT[static_cast<std::size_t>(p)];
    m.WQ3D.buf(p, 1) += parAtCells[static_cast<std::size_t>(b)];
    m.WQ3D.buf(p, 2) += 1.0f;
  }
  if (m.debug.file) *m.debug.file << "  PAR, extinction OK\n";
  const int first = peluna::Columns::FirstStepBufSlot(m.config.nfsh);
  for (int slot = first; slot < first + 3; ++slot) {
    for (int row = 0; row < m.WQ3F.buf.rows(); ++row) m.WQ3F.buf(row, slot) = 0.0f;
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
