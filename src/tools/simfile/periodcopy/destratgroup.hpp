// Destratification group of the simulation file: the bubble-plume diffusers
// and impellers of the lake with their fixed settings and one volume flow
// rate per device and simulated day, copied for the simulation period from a
// reference file.
//
// Three steps, once per run: extractTovralDestrat (reference file), then
// initTRncDestratFields (simulation file in define mode), then
// writeTRncDestratFields (data mode). A one-day period is valid. Library ids.
#pragma once

#include <string>
#include <vector>

namespace tovralDestratProc {

struct DestratAtts {
  std::string fileName = "XXX" + std::string(61, ' ');
  std::string comment = std::string(512, ' ');
  int NumOfDestratDevices = -9999;
  int NumOfDiffusers = -9999;
  std::vector<int> DiffuserColNums;       // device position of each diffuser (1-based)
  std::vector<float> HeightsOfDiffusers;  // m
  std::vector<int> NumOfDiffuserPorts;
  int NumOfImpellers = -9999;
  std::vector<int> ImpellerColNums;         // device position of each impeller (1-based)
  std::vector<float> LengthsOfImpellers;    // m
  std::vector<float> DiametersOfImpellers;  // m
  int dataROWS = -9999;
  int dataCOLS = -9999;
  std::vector<std::string> fieldNames;  // device names, 64 characters
  std::vector<float> minDESTRATdata;
  std::vector<float> maxDESTRATdata;
  double minJulDate = -9999.0;
  double maxJulDate = -9999.0;
  std::string graphicLabel = "Diffuser Flow Rate" + std::string(46, ' ');
  std::string graphicUnit = "m^3 s^-1" + std::string(56, ' ');
};

struct DestratData {
  DestratAtts att;
  std::vector<double> DESTRATJuldate;  // dataROWS Julian day numbers
  std::vector<float> DESTRATdata;      // device i (0-based), day d at i * dataROWS + d; m^3 s^-1
};

struct DestratVarIds {
  int date = -1;
  std::vector<int> Data;  // per device
};

bool extractTovralDestrat(int refNcid, double julStartDate, double julEndDate, int numDays);
bool getTovralDestratAtts(DestratAtts& att);
// The device names of destratDeviceName (64 characters each), one per entry
// of the dimension destratNumOfDevices; stops the program on any failure.
void getTovralDestratFieldnames(int ncid, std::vector<std::string>& names);
bool getTovralDestratVarID(int ncid, DestratVarIds& ids);
// Stops the program when no extraction has completed.
bool writeTRncDestratFields(int simNcid);

// "destrat_" + the first 56 characters of the device name, trailing blanks
// removed.
std::string DestratVariableName(const std::string& deviceName);

const DestratData& DestratRecord();
bool DestratExtracted();
void ResetTovralDestrat();

}  // namespace tovralDestratProc

namespace tovralCreateNetCDF {

bool initTRncDestratFields(int simNcid);

}  // namespace tovralCreateNetCDF
