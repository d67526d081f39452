// The water-quality clock and the refresh of the 3-D forcing.
//
// The clock depends on the step number alone: step n is the date n time
// steps after the start, so no error builds up and a restart that jumps to a
// later step gets the right date at once. Ordinal dates YYYYDDD.frac carry
// their day into the following years (365 or 366 days by the Gregorian rule)
// as soon as the day part, fraction included, exceeds the year's length; a
// day number DDD.frac below 1000 is simply advanced.
#include <cmath>
#include <numeric>
#include <ostream>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/input/peluna_fdrout.hpp"
#include "wq/tracers/peluna_misc.hpp"

namespace peluna_misc {

namespace {

// The forcing engine's update of the 3-D forcing set at the current date:
// every state identifier and the four after it may be forced; temperature
// and salinity are written into the physics the step reads.
void RefreshForcing3D(peluna::Model& m, std::span<const float> midDepths, const CellData& cell) {
  auto& positions = m.tracers.work.forcedPositions;
  const std::size_t count = static_cast<std::size_t>(m.cols.na3d) + 4;
  if (positions.size() != count) {
    positions.resize(count);
    std::iota(positions.begin(), positions.end(), 1);
  }
  auto& a3d = m.WQ3D.a3d;
  const peluna_fdrout::UpdateTargets targets{
      std::span<float>(a3d.data(), static_cast<std::size_t>(a3d.rows()) * static_cast<std::size_t>(a3d.cols())),
      m.cols.na3d, m.grid.HYS.TEMP, m.grid.HYS.SAL};
  peluna_fdrout::UpdateDebug debug;
  debug.debug = m.config.debug;
  debug.driver = m.run.DriverID;
  debug.vs = m.grid.ts.vs;
  debug.debugFile = m.debug.file;
  debug.forceFile = m.reports.force.get();
  debug.LZ = cell.LZ;
  debug.DZ = cell.DZ;
  debug.KP1 = m.grid.KP1;
  debug.KM1 = cell.KM1;
  peluna_fdrout::FD_Data_update(m.forcing.set3D, 0, m.run.simTime, m.forcing.Regions(), positions,
                                peluna_fdrout::kThreeDimKind, targets, midDepths, m.forcing.work, debug);
}

}  // namespace

void SIMTIME(peluna::Model& m, int step, bool printStep) {
  if (m.config.pmode && printStep) zlt::Out() << "   Start PELUNA" << ffmt::I(step, 6) << '\n';
  const double elapsed = static_cast<double>(step) * static_cast<double>(m.run.DT) / 86400.0;
  m.run.simTime = peluna_fdrout::JULIAN_SUM(m.run.startTime, elapsed);
  m.tracers.dayOfYear = static_cast<float>(peluna_fdrout::JDAY(m.run.simTime));
  m.tracers.modelTime = peluna_fdrout::JDAY(m.run.startTime) + elapsed;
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
  // below (its own top at the bottom of a column). A row above the lake's
  // surface has no cell below: its own top.
  auto& depth = m.tracers.work.d;
  if (depth.size() < cell.DZ.size()) depth.resize(cell.DZ.size());
  for (std::size_t i = 0; i < cell.DZ.size(); ++i) {
    const int below = cell.KM1[i];
    const bool hasBelow = below >= 0 && static_cast<std::size_t>(below) < cell.LZ.size();
    depth[i] = hasBelow ? 0.5f * (cell.LZ[i] + cell.LZ[static_cast<std::size_t>(below)]) : cell.LZ[i];
  }
  RefreshForcing3D(m, std::span<const float>(depth).first(cell.DZ.size()), cell);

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
