// The hydrodynamic time series of the water-quality model: on every print
// step the temperature, salinity, currents, wind, bottom stress and wave
// statistics at the time-series point (".WC"), and with the integrated
// series their domain means (".ITS") and variances (".VAR"). The stress and
// wave columns are those of the last bottom-stress computation, which runs
// later in the step.
#include <ostream>
#include <string>

#include "common/fortranformat.hpp"
#include "wq/tracers/peluna_misc.hpp"
#include "wq/transport/peluna_settling.hpp"

namespace peluna_misc {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

void WriteFixedRow(std::ostream* out, double modelTime, std::initializer_list<float> values) {
  if (!out) return;
  std::string row;
  ffmt::AppendE(row, modelTime, 11, 4);
  row += ' ';
  for (float v : values) {
    ffmt::AppendF(row, v, 10, 3);
    row += ' ';
  }
  *out << row << '\n';
}

}  // namespace

void PRINTHYDRODYNAMIXTS(const peluna::Model& m, peluna::TracerState& state, const CellData& cell,
                         std::span<const int> cells, std::span<const int> points, int tsCell, int tsPoint,
                         int tsLayer, float surfaceShortwave, const HydroSeriesFiles& files) {
  const int driver = m.run.DriverID;
  if (driver == peluna::kDriverNAVRO) {
    state.tsVelocity = {cell.uVel[At(tsCell)], cell.vVel[At(tsCell)], cell.wVel[At(tsCell)]};
  }
  if (files.wc) {
    std::string row;
    ffmt::AppendE(row, state.modelTime, 11, 4);
    for (float v : {cell.temp[At(tsCell)], cell.salt[At(tsCell)], state.tsVelocity[0], state.tsVelocity[1],
                    state.tsVelocity[2], cell.windX[At(tsPoint)], cell.windY[At(tsPoint)], state.tsBottomStress,
                    state.tsFetch, state.tsOrbitalVelocity, state.tsWaveLength, state.tsWaveHeight,
                    state.tsWavePeriod, surfaceShortwave, static_cast<float>(tsLayer)}) {
      ffmt::AppendE(row, v, 11, 3);
      row += ' ';
    }
    *files.wc << row << '\n';
  }
  if (!m.config.itsf) return;

  // Reference area: under the lake model the surface area of the first
  // listed column, elsewhere the plan area of every listed point.
  double A = 1.0;
  if (driver == peluna::kDriverTOVRAL) {
    for (int c : cells) {
      if (cell.surfCell[At(c)] == c) {
        A = cell.PlanArea(At(c));
        break;
      }
    }
  } else {
    A = 0.0;
    for (int p : points) {
      const int s = cell.surfCell[At(p)];
      if (s >= 0) A += static_cast<double>(cell.DX[At(s)]) * cell.DY[At(s)];
    }
  }
  auto windStats = [&](std::span<const float> W, float& mean, float& var) {
    float sum = 0.0f;
    for (int p : points) sum += W[At(p)] * cell.sedArea[At(p)] / static_cast<float>(A);
    mean = sum;
    float s2 = 0.0f;
    for (int p : points) {
      const float d = W[At(p)] - mean;
      s2 += d * d * cell.sedArea[At(p)] / static_cast<float>(A);
    }
    var = s2;
  };
  float meanX = 0.0f, varX = 0.0f, meanY = 0.0f, varY = 0.0f;
  windStats(cell.windX, meanX, varX);
  windStats(cell.windY, meanY, varY);

  auto& v = state.work.before;
  if (v.size() < cells.size()) v.resize(cells.size());
  auto values = std::span<float>(v).first(cells.size());
  auto mean = [&](std::span<const float> field, float centre, bool square) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const float x = field[At(cells[k])] - centre;
      values[k] = square ? x * x : field[At(cells[k])];
    }
    return peluna_settling::VolumeMean(values, cells, driver, cell.DZ, cell.area);
  };
  const float Tm = mean(cell.temp, 0.0f, false);
  const float Sm = mean(cell.salt, 0.0f, false);
  WriteFixedRow(files.its, state.modelTime,
                {Tm, Sm, meanX, meanY, state.meanBottomStress, state.meanFetch, state.meanOrbitalVelSq,
                 state.meanWaveLength, state.meanWaveHeight, state.meanWavePeriod, surfaceShortwave});
  const float Tv = mean(cell.temp, mean(cell.temp, 0.0f, false), true);
  const float Sv = mean(cell.salt, mean(cell.salt, 0.0f, false), true);
  WriteFixedRow(files.var, state.modelTime,
                {Tv, Sv, varX, varY, state.varBottomStress, state.varFetch, state.varOrbitalVelSq,
                 state.varWaveLength, state.varWaveHeight, state.varWavePeriod});
}

}  // namespace peluna_misc
