// Meteorological group of the simulation file: numOfInputsPerDay records per
// simulated day of short-wave and long-wave forcing, air temperature, vapour
// pressure, wind speed and rainfall, copied for the simulation period from a
// reference file.
//
// The short-wave and (incident or net) long-wave values are mean fluxes in
// W m^-2 over their input interval, as the lake model uses them; the copy
// labels them so and stores the numbers unchanged.
//
// Three steps, once per run: extractTovralMet (reference file), then
// initTRncMetFields (simulation file in define mode), then writeTRncMetFields
// (data mode). A period of a single day (start = end) is valid. Library ids.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tovralMetProc {

inline constexpr int kNumMetFields = 6;

struct MetAtts {
  std::string fileName = "XXX" + std::string(61, ' ');
  std::string comment = std::string(512, ' ');
  int metDataTYPE = -9999;  // 1 incident LW, 2 net LW, 3 cloud cover
  std::string windSensorHtTYPE = std::string(64, ' ');
  float windSensorHt = -9999.0F;  // m
  int dataROWS = -9999;
  int dataCOLS = -9999;
  std::vector<std::string> fieldNames;    // 64 characters each
  std::vector<std::string> graphicLabel;  // long_name, 64 characters
  std::vector<std::string> graphicUnit;   // unit, 64 characters
  double minJulDate = -9999.0;
  double maxJulDate = -9999.0;
  std::vector<float> minMETdata;
  std::vector<float> maxMETdata;
  int numOfInputsPerDay = -9999;
};

struct MetData {
  MetAtts att;
  std::vector<double> METJulDate;  // dataROWS Julian day numbers
  std::vector<float> METdata;      // field k (0-based), row r at k * dataROWS + r
};

// met_DATE, then the six fields.
using MetVarIds = std::array<int, kNumMetFields + 1>;

bool extractTovralMet(int refNcid, double julStartDate, double julEndDate, int numDays);
bool getTovralMetAtts(MetAtts& att);
bool getTovralMetVarID(int ncid, MetVarIds& ids);
// The six variable names and their (long_name, unit) pairs, 64 characters each.
std::array<std::string, kNumMetFields> GETTOVRALMETFIELDNAME();
std::array<std::array<std::string, 2>, kNumMetFields> GETTOVRALMETGRAPHICINFO(int metDataTYPE);
// Stops the program when no extraction has completed.
bool writeTRncMetFields(int simNcid);

const MetData& MetRecord();
bool MetExtracted();
void ResetTovralMet();

}  // namespace tovralMetProc

namespace tovralCreateNetCDF {

bool initTRncMetFields(int simNcid);

}  // namespace tovralCreateNetCDF
