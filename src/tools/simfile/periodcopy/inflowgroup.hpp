// Inflow (stream) group of the simulation file: one value per simulated day
// for every inflowing stream and inflow parameter, with the dates, stream
// names, parameter labels and the enumeration values of the water-quality
// parameters, copied for the simulation period from a reference file.
//
// Three steps, once per run: extractTovralInflow (reference file), then
// initTRncInflowFields (simulation file in define mode), then
// writeTRncInflowFields (data mode). Library ids.
#pragma once

#include <string>
#include <vector>

namespace tovralInflowProc {

// Streams are numbered in a field of three characters in the variable names.
inline constexpr int kMaxStreams = 999;
// Volume, temperature and salinity come first; water-quality parameters follow.
inline constexpr int kNumPhysicalParameters = 3;

struct InflowAtts {
  std::string fileName = "XXX" + std::string(61, ' ');
  int dataROWS = -9999;
  int numOfParameters = -9999;
  int numOfStreams = -9999;
  int numOfWQParameters = -9999;
  int wordSize = 64;
  std::vector<int> WQenumerated;
  std::vector<std::string> fieldNames;    // parameter p, stream s at p * numOfStreams + s; 64 characters
  std::vector<std::string> graphicLabel;  // per parameter, 64 characters
  std::vector<std::string> graphicUnit;   // per parameter, 64 characters
  double minJulDate = -9999.0;
  double maxJulDate = -9999.0;
  std::vector<float> minStreamData;  // p * numOfStreams + s
  std::vector<float> maxStreamData;
};

struct InflowData {
  InflowAtts att;
  std::vector<std::string> nameParameter;  // 64 characters each
  std::vector<std::string> streamNames;    // 64 characters each
  std::vector<double> streamJulDate;       // dataROWS Julian day numbers
  std::vector<float> streamData;           // ((p * numOfStreams) + s) * dataROWS + day
};

struct InflowVarIds {
  int streamNameID = -1;
  int streamParameterID = -1;
  int streamDateID = -1;
  std::vector<int> StreamData;  // p * numOfStreams + s
};

bool extractTovralInflow(int refNcid, double julStartDate, double julEndDate, int numDays);
bool getTovralInflowAtts(InflowAtts& att);
bool getTovralInflowVarID(int ncid, InflowVarIds& ids);
bool writeTRncInflowFields(int simNcid);

// "stream_" + stream number + "_" + label without surrounding blanks, in a
// text of 64 characters (cut when longer).
std::string InflowVariableName(int stream, const std::string& label);

const InflowData& InflowRecord();
bool InflowExtracted();
void ResetTovralInflow();

}  // namespace tovralInflowProc

namespace tovralCreateNetCDF {

bool initTRncInflowFields(int simNcid);

}  // namespace tovralCreateNetCDF
