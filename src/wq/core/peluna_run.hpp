// Run parameters of the water-quality model: what the driver hands the entry
// operations and what they derive from it for the whole run.
#pragma once

#include <array>

namespace peluna {

// Hydrodynamic drivers of the model.
inline constexpr int kDriverNAVRO = 1;
inline constexpr int kDriverTOVRAL = 2;
inline constexpr int kDriverPONTA = 3;
inline constexpr int kDriverSOVARK = 4;
inline constexpr int kDriverGRELD = 5;

inline constexpr int kVoid = -9999;

struct RunParams {
  // Given to the configuration.
  int DriverID = kVoid;
  bool bblMixing = false;  // bottom-boundary-layer mixing of the driver
  // The netCDF id of the driver's open simulation file, which holds the
  // water-quality inputs under the lake model (driver 2); set by the driver
  // before the configuration, VOID otherwise.
  int driverSimFileId = kVoid;

  // Fixed by the configuration: m, the mean diameter of the labile and
  // refractory particulate organic matter and of suspended-solid groups 1
  // and 2, for the bottom stress.
  float meanParticleDiameter = 0.0f;

  // Fixed by the initialisation.
  int xn = 0, yn = 0, zn = 0;  // grid extents
  float latitude = 0.0f;       // deg
  float altitude = 0.0f;       // m above sea level
  float DT = 0.0f;             // s, the time step
  float DTday = 0.0f;          // d, the time step in days
  double startTime = 0.0;      // model date of the start (YYYYDDD.frac or DDD.frac)
  double simTime = 0.0;        // model date, advanced at every step
  int tsInterval = 0;          // steps between time-series prints
  int stepsToMidnight = 0;
  // Per phytoplankton group number 1..7 (index 0..6), configured or not: the
  // steps a group survives in the sediment, and 1 when it lives there
  // without limit (simulated as microphytobenthos).
  std::array<int, 7> phytoSurvivalSteps{};
  std::array<int, 7> phytoMPB{};
};

}  // namespace peluna
