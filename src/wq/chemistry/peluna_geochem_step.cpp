// The geochemistry step's schedule and its bookkeeping: other processes add
// their changes per day of the geochemistry columns to the step record; the
// step turns them into new values before the redox kinetics, the release and
// the equilibration work on them.
#include <algorithm>
#include <limits>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/core/peluna_reports.hpp"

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

bool ReleasesFromTheSediment(const peluna::Model& m) {
  const auto& r = m.geochem.gc.redox;
  for (const int position : {r.colAl, r.colZn, r.colCd, r.colPb, r.colAsIII, r.colNi, r.colFeII, r.colMnII, r.colSO4,
                             m.geochem.gc.colCHGBAL}) {
    if (position >= 1) return true;
  }
  return false;
}

void PERFORMDISSSEDFLUX(peluna::Model& m, std::span<const int> /*cells*/) {
  // The release goes through the static sediment release of the sediment
  // model, which is not there yet.
  if (ReleasesFromTheSediment(m)) {
    zlt::Stop("PERFORMDISSSEDFLUX:  the static sediment release of the geochemical components is not yet supported");
  }
}

void CheckGeochemServices(const peluna::Model& m) {
  if (!m.sw.simGeochem) return;
  if (!m.sw.simCANDI && ReleasesFromTheSediment(m)) {
    zlt::Stop(
        "WQ_configuration:  the static sediment release of the geochemical components is not yet supported");
  }
}

void DOGEOCHEMISTRY(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                    std::span<const int> /*sedcells*/, int step, int stepPhase, const GeochemSeries& series) {
  if (!m.sw.simGeochem) return;
  if (m.config.pmode && ph.printStep) zlt::Out() << "    Geochemistry\n";
  const bool debug = m.debug.file != nullptr;
  const double start = debug ? peluna_utilities::WallClockSeconds() : 0.0;
  if (debug) peluna::DebugLine(m.debug, "Start geochemistry module...");

  ChangesToValues(m, cells);
  PERFORMREDOXTRANSFORMATIONS(m, ph, cells);
  if (!m.sw.simCANDI) PERFORMDISSSEDFLUX(m, cells);
  const int nGch = EquilibrationInterval(m.config.DTgch, m.run.DT);
  if (IsEquilibrationStep(step, nGch, stepPhase)) {
    peluna_gcsolver::PERFORMEQUILIBRATION(m, m.WQ3F.a3d, cells, peluna_gcsolver::kMassUnits, ph.temperature,
                                          ph.salinity);
  }
  if (m.sw.simOrgChm) PERFORMORGCHMTRANSFORMATN(m, cells);
  if (ph.printStep) WRITEGEOCHEMTS(m, ph, cells, series);

  if (debug) {
    peluna::DebugLine(m.debug, "Geochemistry module completed OK");
    peluna::DebugLine(m.debug, "");
    m.debug.geochemistryTime = static_cast<float>(peluna_utilities::WallClockSeconds() - start);
  }
}

}  // namespace peluna_geochem
