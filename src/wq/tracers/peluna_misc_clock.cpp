// The water-quality clock and the refresh of the 3-D forcing.
//
// The clock depends on the step number alone: step n is the date n time
// steps after the start, so no error builds up and a restart that jumps to a
// later step gets the right date at once. Ordinal dates YYYYDDD.frac carry
// their day into the following years (365 or 366 days by the Gregorian rule)
// as soon as the day part, fraction included, exceeds the year's length; a
// day number DDD.frac below 1000 is simply advanced.
#include <cmath>
#include <ostream>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/tracers/peluna_misc.hpp"

namespace peluna_misc {

namespace {

double YearOf(double t) { return std::floor(t / 1000.0); }

double DayOf(double t) { return t / 1000.0 < 1.0 ? t : t - 1000.0 * YearOf(t); }

double YearLength(double year) {
  const long long y = static_cast<long long>(year);
  if (y % 400 == 0) return 366.0;
  if (y % 100 == 0) return 365.0;
  return y % 4 == 0 ? 366.0 : 365.0;
}

// The date `days` after t.
double DateAfter(double t, double days) {
  if (t / 1000.0 < 1.0) return t + days;
  double year = YearOf(t);
  double d = DayOf(t) + days;
  while (d > YearLength(year)) {
    d -= YearLength(year);
    year += 1.0;
  }
  return year * 1000.0 + d;
}

// The forcing engine's update of the 3-D forcing set at the current date.
// The engine is not part of this library yet: a run that has 3-D forcing
// regions stops here rather than go on with stale forcing.
void RefreshForcing3D(const peluna::Model& /*m*/, std::span<const float> /*midDepths*/) {
  zlt::Stop("WQ_DATA_UPDATE:  the refresh of the 3-D forcing is not yet supported");
}

}  // namespace

void SIMTIME(peluna::Model& m, int step, bool printStep) {
  if (m.config.pmode && printStep) zlt::Out() << "   Start PELUNA" << ffmt::I(step, 6) << '\n';
  const double elapsed = static_cast<double>(step) * static_cast<double>(m.run.DT) / 86400.0;
  m.run.simTime = DateAfter(m.run.startTime, elapsed);
  m.tracers.dayOfYear = static_cast<float>(DayOf(m.run.simTime));
  m.tracers.modelTime = DayOf(m.run.startTime) + elapsed;
}

void WQ_DATA_UPDATE(peluna::Model& m, int step, int nForcingRegions, int tsCell, bool printStep,
                    const CellData& cell, std::ostream* errorFile) {
  (void)step;
  if (nForcingRegions < 1) {
    if (m.debug.file) *m.debug.file << " No 3D forcing so skipping FD_Data_update\n";
    return;
  }
  const auto& nera = m.hw.nera;
  const int nern = m.hw.nern;
  auto& before = m.tracers.work.before;
  if (before.size() < static_cast<std::size_t>(std::max(nern, 0))) before.resize(static_cast<std::size_t>(nern));
  for (int k = 0; k < nern; ++k) before[static_cast<std::size_t>(k)] = m.WQ3D.a3d(tsCell, nera[static_cast<std::size_t>(k)]);

  // Mid-depth of every cell: halfway between its top and the top of the cell
  // below (its own top at the bottom of a column).
  auto& depth = m.tracers.work.d;
  if (depth.size() < cell.DZ.size()) depth.resize(cell.DZ.size());
  for (std::size_t i = 0; i < cell.DZ.size(); ++i) {
    depth[i] = 0.5f * (cell.LZ[i] + cell.LZ[static_cast<std::size_t>(cell.KM1[i])]);
  }
  RefreshForcing3D(m, std::span<const float>(depth).first(cell.DZ.size()));

  if (nern >= 1 && printStep && errorFile) {
    std::string row;
    ffmt::AppendE(row, m.tracers.modelTime, 13, 5);
    int onLine = 0;
    auto put = [&](float v) {
      if (onLine == 100) {
        row += '\n';
        ffmt::AppendE(row, v, 13, 5);
        onLine = 0;
      } else {
        ffmt::AppendE(row, v, 11, 3);
        ++onLine;
      }
    };
    for (int k = 0; k < nern; ++k) put(m.WQ3D.a3d(tsCell, nera[static_cast<std::size_t>(k)]));
    for (int k = 0; k < nern; ++k) put(before[static_cast<std::size_t>(k)]);
    for (int k = 0; k < nern; ++k) {
      put(m.WQ3D.a3d(tsCell, nera[static_cast<std::size_t>(k)]) - before[static_cast<std::size_t>(k)]);
    }
    *errorFile << row << '\n';
  }
}

}  // namespace peluna_misc
