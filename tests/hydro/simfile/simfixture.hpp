// A small simulation file for the tests of trsimio: the configuration,
// parameter and initial-profile groups as createTRsim leaves them once
// configured, and the morphometry, met, inflow, withdrawal and
// destratification groups as extractTRinfo copies them.
#pragma once

#include <string>
#include <vector>

namespace simfixture {

inline constexpr double kJan1st2000 = 2451544.5;  // Julian day number, midnight

struct Spec {
  // Configuration.
  double startDate = kJan1st2000;
  int numModelDays = 2;
  int outputTimeStep = 1;
  int doWaterQuality = 0;
  std::vector<int> selections{2, 1};  // TEMPTURE, SALINITY
  int numOutputSelections = -1;       // -1: the number of selections
  float absorpCoeff = 0.25F;
  float minLayerThickness = 0.5F;
  float maxLayerThickness = 1.5F;
  int simTimeStep = 3600;
  int doDestrat = 1;
  std::string opPeriod = "CONTINUOUS_OP";
  int doNonNeutralAtmosCalc = 0;
  int displayParam = 2;
  float windMult = 1.0F;
  std::string title = "Test lake";
  // Parameters (in the order of the parameter readers).
  std::vector<float> params{0.0013F, 0.08F, 0.96F, 3.0F, 0.0F, 0.083F, 0.083F, 0.08F, 0.2F, 0.06F, 0.5F, 0.0F, 0.0001F};
  int outputTime = 43200;
  // Initial profile.
  std::vector<float> profHeights{0.0F, 6.0F, 12.0F};
  std::vector<float> profTemps{10.0F, 12.0F, 15.0F};
  std::vector<float> profSals{0.3F, 0.2F, 0.1F};  // psu
  // Morphometry.
  float latitude = -32.0F;
  float lakeElev = 100.0F;
  float zeroHtElev = 90.0F;
  float crestElev = 105.0F;
  std::vector<std::string> streamNames{"Creek", "River"};
  std::vector<float> inflowHts{-8888.0F, 2.0F};
  std::vector<float> halfAngles{30.0F, 45.0F};
  std::vector<float> bedSlopes{1.0F, 2.5F};
  std::vector<float> dragCoeffs{0.015F, 0.016F};
  std::vector<std::string> outletNames{"OUT1", "OUT2"};
  std::vector<float> outletElevs{5.0F, 8.0F};
  std::vector<float> stageHeights{0.0F, 5.0F, 10.0F, 15.0F};
  std::vector<float> stageAreas{0.0F, 1.0e5F, 2.0e5F, 3.0e5F};
  // Met.
  int inputsPerDay = 2;
  int metDataType = 1;
  std::string windSensorType = "FIXED_HT";
  float windSensorHt = 10.0F;
  // Inflows: labels of the parameters and the water-quality enumeration values.
  std::vector<std::string> inflowLabels{"VOL", "TEMP", "SAL", "DO"};
  std::vector<int> wqEnumerated{274};
  // Destratification (written when withDestrat).
  bool withDestrat = true;
  std::vector<std::string> deviceNames{"BUB1", "IMP1"};
  std::vector<int> diffuserCols{1};
  std::vector<float> diffuserHts{1.5F};
  std::vector<int> diffuserPorts{20};
  std::vector<int> impellerCols{2};
  std::vector<float> impellerLengths{3.0F};
  std::vector<float> impellerDiams{2.0F};
  // Progress attributes.
  int outputAttempted = 0;
  int numProfsWritten = 0;
};

// Stored values of the series: row r (0-based) of ...
float MetValue(int param, int row);                 // met parameter 0..5
float InflowValue(int stream, int param, int row);  // stream 0.., parameter 0..
float WithdrawalValue(int outlet, int row);
float DestratValue(int device, int row);

// Writes the file (replacing any); throws on a library failure.
void Write(const std::string& path, const Spec& spec = Spec{});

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
