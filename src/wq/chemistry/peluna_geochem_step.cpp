// The geochemistry step's schedule and its bookkeeping: other processes add
// their changes per day of the geochemistry columns to the step record; the
// step turns them into new values before the redox kinetics, the release and
// the equilibration work on them.
#include <algorithm>
#include <limits>

#include "wq/chemistry/peluna_geochem.hpp"

namespace peluna_geochem {

int EquilibrationInterval(float DTgch, float DT) {
  const double steps = static_cast<double>(DTgch) * 86400.0 / static_cast<double>(DT);
  // An interval shorter than a step (or a ratio that rounds just below 1)
  // equilibrates every step.
  if (!(steps >= 1.0)) return 1;
  if (steps >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(steps);
}

bool IsEquilibrationStep(int step, int nGch, int stepPhase) {
  if (step == 0 || nGch < 1) return false;
  const int phase = ((stepPhase % nGch) + nGch) % nGch;
  return step % nGch == phase;
}

void ChangesToValues(peluna::Model& m, std::span<const int> cells) {
  const float dtd = m.run.DTday;
  auto& F = m.WQ3F;
  const auto& D = m.WQ3D;
  auto waterColumn = [&](int column) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      float& f = F.a3d(static_cast<int>(i), column);
      f = D.a3d(cells[i], column) + dtd * f;
    }
  };
  const auto& cols = m.cols;
  for (const int column : cols.colPICHM) waterColumn(column);
  for (const int column : cols.colPICHM) {
    const int s = cols.SedColumnOf(column);
    for (int r = 0; r < F.sed.rows(); ++r) F.sed(r, s) = D.sed(r, s) + dtd * F.sed(r, s);
  }
  const auto first = static_cast<std::size_t>(std::max(m.geochem.gc.initialDICHMCount, 0));
  for (std::size_t j = first; j < cols.colDICHM.size(); ++j) waterColumn(cols.colDICHM[j]);
}

}  // namespace peluna_geochem
