// Withdrawal group of the simulation file: the lake's outlets and the volume
// withdrawn through each outlet on each simulated day, copied for the
// simulation period from a reference file.
//
// Three steps, once per run: extractTovralWdr (reference file), then
// initTRncWdrFields (simulation file in define mode), then writeTRncWdrFields
// (data mode). A one-day period is valid. Library ids.
#pragma once

#include <string>
#include <vector>

namespace tovralWdrProc {

struct WdrAtts {
  std::string fileName = "XXX" + std::string(61, ' ');
  std::string comment = std::string(512, ' ');
  int NumOfOutlets = -9999;
  int dataROWS = -9999;
  int dataCOLS = -9999;
  std::vector<std::string> fieldNames;  // outlet names, 64 characters
  std::vector<float> minWDRdata;        // m^3
  std::vector<float> maxWDRdata;        // m^3
  double minJulDate = -9999.0;
  double maxJulDate = -9999.0;
  std::string graphicLabel = "Withdrawal Volume" + std::string(47, ' ');
  std::string graphicUnit = "m^3" + std::string(61, ' ');
};

struct WdrData {
  WdrAtts att;
  std::vector<double> WDRJuldate;  // dataROWS Julian day numbers
  std::vector<float> WDRdata;      // outlet i (0-based), day d at i * dataROWS + d; m^3
};

struct WdrVarIds {
  int date = -1;
  std::vector<int> Data;  // per outlet
};

bool extractTovralWdr(int refNcid, double julStartDate, double julEndDate, int numDays);
bool getTovralWdrAtts(WdrAtts& att);
// The outlet names of withdrawalOutletName (64 characters each), one per
// entry of the dimension withdrawalNumOutlet; stops the program on failure.
void getTovralWdrFieldnames(int ncid, std::vector<std::string>& names);
bool getTovralWdrVarID(int ncid, WdrVarIds& ids);
// Stops the program when no extraction has completed.
bool writeTRncWdrFields(int simNcid);

// "withdrawal_" + the first 53 characters of the outlet name, trailing blanks
// removed.
std::string WdrVariableName(const std::string& outletName);

const WdrData& WdrRecord();
bool WdrExtracted();
void ResetTovralWdr();

}  // namespace tovralWdrProc

namespace tovralCreateNetCDF {

bool initTRncWdrFields(int simNcid);

}  // namespace tovralCreateNetCDF
