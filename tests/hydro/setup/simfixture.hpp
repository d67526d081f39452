// A small writer of hydrodynamic simulation files for the set-up tests: one
// basin with everything the simulation program reads (configuration,
// morphometry, initial profile, met description, destratification devices,
// model parameters, forcing series), from a description whose defaults form
// a valid three-day run. Fields that a test sets to std::nullopt are left out
// of the file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace simfixture {

struct Stream {
  float inflowHt = -8888.0f;
  float halfAngle = 60.0f;
  float bedSlope = 1.0f;
  float dragCoeff = 0.016f;
  std::string name = "Creek";
};

struct ProfilePoint {
  float height, temperature, salinityPsu;
};

struct MetRow {
  int ordDate;          // day; the time of day below is added
  double dayFraction;   // 0 for midnight
  float values[6];      // SW, LW, Tair, Pvap, Uwind, Rain
};

struct Spec {
  // configuration
  int startDate = 2000060;  // ordinal date
  std::optional<int> numModelDays = 3;
  int outputStride = 1;
  int doWQ = 0;
  std::optional<int> numOutputSelections = 2;
  std::vector<int> selections = {2, 1};  // TEMPTURE, SALINITY
  float latitude = -35.0f;
  std::optional<float> elevation = 100.0f;
  float windMult = 1.0f;
  float absorpCoeff = 0.25f;
  float minLayerThickness = 1.0f;
  float maxLayerThickness = 3.0f;
  int displayParam = 2;
  int simTimeStep = 3600;
  int inputsPerDay = 1;
  std::optional<int> doDestrat = 0;
  std::optional<std::string> destratOpPeriod;
  int doNonNeutralAtmosCalc = 0;

  // morphometry
  std::vector<Stream> streams = {Stream{}};
  float zeroHtElevation = 180.0f;
  float crestElevation = 200.0f;
  std::vector<std::string> outletNames = {"OUT1"};
  std::vector<float> outletElevations = {185.0f};
  std::vector<float> stageElevations = {180.0f, 190.0f, 200.0f};
  std::vector<float> stageAreas = {0.0f, 5.0e5f, 1.0e6f};

  // initial profile, bottom point first
  std::vector<ProfilePoint> profile = {{2.0f, 8.0f, 0.5f}, {5.0f, 10.0f, 0.5f}, {9.0f, 14.0f, 0.4f}};

  // met description
  int metDataType = 1;
  std::string sensorType = "FLOATING";
  float sensorHeight = 10.0f;

  // destratification devices
  std::vector<std::string> deviceNames;
  std::vector<float> diffuserHeights;
  std::vector<int> diffuserPorts;
  std::vector<float> impellerLengths;
  std::vector<float> impellerDiameters;
  std::vector<int> diffuserColNums;
  std::vector<int> impellerColNums;

  // model parameters, in reading order; OutputTime apart
  std::vector<std::optional<float>> params = {1.3e-3f, 0.08f, 0.96f, 3.0f, 0.012f, 0.083f,
                                              0.06f,  0.20f,  0.06f, 1.0e7f, 0.0f, 200.0f};
  std::optional<int> outputTime = 43200;

  // forcing series: one row per day (met: per met step)
  std::vector<MetRow> met;                       // defaults to one row per model day
  std::vector<std::string> inflowLabels = {"VOL", "TEMP", "SAL"};
  std::vector<int> wqEnumerated;                 // written only when not empty
  // values[row][stream][param]
  std::vector<std::vector<std::vector<float>>> inflows;
  std::vector<std::vector<float>> withdrawals;   // [row][outlet]
  std::vector<std::vector<float>> destratRates;  // [row][device]
};

// Writes the file (replacing it). Throws std::runtime_error on a library
// failure.
void WriteSimFile(const std::string& path, const Spec& spec);

// Julian day number of an ordinal date plus a fraction of a day.
double JulianDay(int ordDate, double dayFraction = 0.0);

}  // namespace simfixture
