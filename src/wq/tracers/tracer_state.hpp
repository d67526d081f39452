// What the per-step services, the suspended solids and the pathogens of the
// water-quality model keep for a run: the clock of the step, the wave
// statistics of the bottom stress, the rates the pathogen time series print,
// and work arrays sized on first use and reused in every step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace peluna {

struct TracerState {
  // Clock of the step (the current date is RunParams::simTime).
  float dayOfYear = 0.0f;  // day of the year with its fraction
  double modelTime = 0.0;  // start day plus elapsed days, not wrapped at a year's end

  // Bottom stress and wind waves: at the reporting point, and means and
  // variances over the points (with the integrated time series).
  float tsWaveHeight = 0.0f, tsWavePeriod = 0.0f, tsWaveLength = 0.0f, tsOrbitalVelocity = 0.0f;
  float tsFetch = 0.0f, tsBottomStress = 0.0f;
  float meanWaveHeight = 0.0f, varWaveHeight = 0.0f, meanWavePeriod = 0.0f, varWavePeriod = 0.0f;
  float meanWaveLength = 0.0f, varWaveLength = 0.0f, meanOrbitalVelSq = 0.0f, varOrbitalVelSq = 0.0f;
  float meanFetch = 0.0f, varFetch = 0.0f, meanBottomStress = 0.0f, varBottomStress = 0.0f;
  // Current velocity components at the time-series cell (NAVRO only).
  std::array<float, 3> tsVelocity{-999.9f, -999.9f, -999.9f};

  // Per cell, the density of the water alone as last computed, with the
  // bit patterns of the temperature, salinity and depth it was computed
  // from, and the density at the surface of that temperature and salinity;
  // sized on first use.
  struct DensityMemo {
    std::uint32_t T, S, z;
    float rho;
    double surface;
  };
  static constexpr std::uint32_t kUnsetKey = 0x7fc0dead;  // a quiet NaN
  std::vector<DensityMemo> densityMemo;
  // The salinity's power 1.5 in the surface density, of the salinity last
  // met: most cells of a lake share their salinity.
  struct SalinityPowerMemo {
    bool set = false;
    std::uint32_t S = 0;
    double power = 0.0;
  } salinityPower;
  // Per block of kDensityBlock cells (the last one may be shorter), non-zero
  // when every density of the block is 0, as the density step left it.
  static constexpr std::size_t kDensityBlock = 8;
  std::vector<std::uint8_t> densityBlockAtZero;

  struct Work {
    std::vector<float> S, d, H, T, L, scratch, U2, fw, rho, W, F;
    std::vector<int> active;
    std::vector<float> C, tau, area, flux, R, before;
    std::vector<int> bottom;  // per sediment point, its bottom cell
    std::vector<float> stillStore;  // per sediment point, its store's change when nothing is lifted
    std::vector<float> excess;  // per group of suspended solids
    std::vector<int> forcedPositions;  // 1 .. na3d + 4: every identifier the 3-D forcing may set
  } work;
};

struct PathogenState {
  // Rates of the current group at the time-series cell and their means, /day.
  float tsPathGrowth = 0.0f, tsPathMort = 0.0f, tsPathLight = 0.0f, tsPathPred = 0.0f, tsPathResus = 0.0f;
  float meanPathGrowth = 0.0f, meanPathMort = 0.0f, meanPathLight = 0.0f, meanPathPred = 0.0f, meanPathResus = 0.0f;
  int pathGroupCounter = 0;

  struct Work {
    std::vector<float> growth, mort, light, pred, resus, pHdev;  // per cell
    std::vector<float> rate, T, S, docLeft, doc, DO, ph, amount;  // per list entry
    std::vector<float> sedRate, sedT, sedS, sedPH, sedC, flux, tau, area, Cs;  // per point
    std::vector<float> fraction;  // per point x (nsol + 1)
  } work;
};

}  // namespace peluna
