// A writer of hydrodynamic simulation files for the tests: one basin with
// every group the simulation program reads (configuration, model parameters,
// initial profile, morphometry, met, inflow, withdrawal and
// destratification), laid out as createTRsim and extractTRinfo leave them.
// The defaults of Spec form a valid three-day run; ReaderSpec() gives the
// richer file the reader tests start from. Optional fields that a test sets
// to std::nullopt are left out of the file, and small edits of a written file
// let a test break one entity at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace simfixture {

inline constexpr double kJan1st2000 = 2451544.5;  // Julian day number, midnight

struct Stream {
  float inflowHt = -8888.0f;  // m above the bottom; -8888 for a surface inflow
  float halfAngle = 60.0f;    // degrees
  float bedSlope = 1.0f;      // degrees
  float dragCoeff = 0.016f;
  std::string name = "Creek";
};

struct ProfilePoint {
  float height, temperature, salinityPsu;
};

struct MetRow {
  double julianDay;
  float values[6];  // SW, LW, Tair, Pvap, Uwind, Rain
};

// How the forcing series a test leaves empty are filled: with plausible
// weather and flows for a run, or with values that tell every row, stream and
// parameter apart (MetValue and the functions after it).
enum class SeriesValues { kPlausible, kIndexed };

inline constexpr int kCountOfSelections = -1;

struct Spec {
  // configuration
  std::string title = "Test lake";
  double startDate = kJan1st2000 + 59.0;  // Julian day number: 29 February 2000, ordinal 2000060
  std::optional<int> numModelDays = 3;
  int outputStride = 1;
  int doWQ = 0;
  std::optional<int> numOutputSelections = kCountOfSelections;  // the default: the number of selections
  std::vector<int> selections = {2, 1};                           // TEMPTURE, SALINITY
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
  std::vector<float> outletElevations = {185.0f};
  std::vector<float> stageElevations = {180.0f, 190.0f, 200.0f};
  std::vector<float> stageAreas = {0.0f, 5.0e5f, 1.0e6f};

  // initial profile, bottom point first
  std::vector<ProfilePoint> profile = {{2.0f, 8.0f, 0.5f}, {5.0f, 10.0f, 0.5f}, {9.0f, 14.0f, 0.4f}};

  // met description
  int metDataType = 1;
  std::string sensorType = "FLOATING";
  float sensorHeight = 10.0f;

  // destratification devices; nothing of the group is written without withDestrat
  bool withDestrat = true;
  std::vector<std::string> deviceNames;
  std::vector<float> diffuserHeights;
  std::vector<int> diffuserPorts;
  std::vector<float> impellerLengths;
  std::vector<float> impellerDiameters;
  std::vector<int> diffuserColNums;
  std::vector<int> impellerColNums;

  // model parameters, in the order of the parameter readers; OutputTime apart
  std::vector<std::optional<float>> params = {1.3e-3f, 0.08f, 0.96f, 3.0f, 0.012f, 0.083f,
                                              0.06f,  0.20f,  0.06f, 1.0e7f, 0.0f, 200.0f};
  std::optional<int> outputTime = 43200;

  // progress attributes
  int outputAttempted = 0;
  int numProfsWritten = 0;

  // forcing series; an empty one gets numModelDays days of `series` values
  // (met: inputsPerDay rows a day)
  SeriesValues series = SeriesValues::kPlausible;
  std::vector<MetRow> met;
  std::vector<std::string> inflowLabels = {"VOL", "TEMP", "SAL"};
  std::vector<int> wqEnumerated;                 // written only when not empty
  std::vector<std::vector<std::vector<float>>> inflows;  // [row][stream][param]
  std::vector<std::string> outletNames = {"OUT1"};       // of the withdrawal series
  std::vector<std::vector<float>> withdrawals;   // [row][outlet]
  std::vector<std::vector<float>> destratRates;  // [row][device]
};

// The reader tests' file: two days at two inputs a day from 1 January 2000,
// two streams, two outlets, a diffuser and an impeller, a water-quality
// inflow parameter and indexed series values.
Spec ReaderSpec();

// Indexed series values: row r (0-based) of ...
float MetValue(int param, int row);                 // met parameter 0..5
float InflowValue(int stream, int param, int row);  // stream 0.., parameter 0..
float WithdrawalValue(int outlet, int row);
float DestratValue(int device, int row);

// Writes the file (replacing any). Throws std::runtime_error on a library
// failure.
void Write(const std::string& path, const Spec& spec);

// Julian day number of an ordinal date plus a fraction of a day.
double JulianDay(int ordDate, double dayFraction = 0.0);

// Small edits of a written file.
void DeleteGlobal(const std::string& path, const std::string& name);
void PutGlobalInt(const std::string& path, const std::string& name, int value);
void PutGlobalInts(const std::string& path, const std::string& name, const std::vector<int>& values);
void PutGlobalFloat(const std::string& path, const std::string& name, float value);
void PutGlobalFloats(const std::string& path, const std::string& name, const std::vector<float>& values);
void PutGlobalDouble(const std::string& path, const std::string& name, double value);
void PutGlobalText(const std::string& path, const std::string& name, const std::string& value);
void RenameVar(const std::string& path, const std::string& from, const std::string& to);
void RenameDim(const std::string& path, const std::string& from, const std::string& to);
// Overwrites element `index` (0-based) of a 1-D float / double / int variable.
void PutFloatAt(const std::string& path, const std::string& var, int index, float value);
void PutDoubleAt(const std::string& path, const std::string& var, int index, double value);
void PutIntAt(const std::string& path, const std::string& var, int index, int value);

}  // namespace simfixture
