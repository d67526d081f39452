// Small reference and simulation files for the tests of the period copies and
// of extractTRinfo, written directly through the netCDF library in the layout
// that createTRref and createTRsim give them.
//
// Values are chosen so that a copied row shows where it came from:
//   met field k (1..6), row r (1-based)            100 k + r
//   inflow stream s, parameter p, row r             1000 s + 100 p + r
//   withdrawal outlet i, row r                      10 i + r
//   destratifier device i, row r                    0.5 i + r
#pragma once

#include <string>
#include <vector>

namespace reffixture {

// Julian day number of midnight, 1 January 2000.
inline constexpr double kJan1st2000 = 2451544.5;

struct RefLayout {
  // Morphometry.
  std::vector<std::string> streams = {"North", "South"};
  std::vector<std::string> outlets = {"Outlet1"};
  int storagePoints = 3;
  std::string morphComment = "Lake comment";
  // Met series: metPerDay records per day for metDays days from metFirstDay.
  double metFirstDay = kJan1st2000;
  int metDays = 10;
  int metPerDay = 1;
  int metDataType = 1;
  std::string metComment;
  // Daily inflow, withdrawal and destratification series.
  double inflowFirstDay = kJan1st2000;
  int inflowDays = 10;
  std::vector<double> inflowDates;  // in place of inflowFirstDay and inflowDays when given
  std::vector<std::string> params = {"VOL", "TEMP", "SAL", "DO"};
  std::vector<int> wqEnumerated = {274};
  double wdrFirstDay = kJan1st2000;
  int wdrDays = 10;
  int wdrNumOutletAtt = -1;  // withdrawal_num_outlet; the number of outlets when negative
  bool destrat = false;
  double destratFirstDay = kJan1st2000;
  int destratDays = 10;
  std::vector<std::string> devices = {"Diff1", "Imp1"};
  std::vector<int> diffuserColNums = {1};
  std::vector<int> impellerColNums = {2};
  // Common period and inflow index range: computed from the series when left
  // at their defaults.
  double minJulDate = -1.0;
  double maxJulDate = -1.0;
  int inflowMinIndex = -1;
  int inflowMaxIndex = -1;
};

// Writes a reference file; throws std::runtime_error when the library fails.
void WriteReference(const std::string& path, const RefLayout& layout);

// A configured simulation file as the period copy expects it: the global
// attributes configStartDate, configNumModelDays and configDoDestrat (left
// out when doDestrat is negative).
void WriteSimulation(const std::string& path, double startDate, int numDays, int doDestrat = 0);

// Small readers for the checks.
std::vector<double> ReadDoubles(const std::string& path, const std::string& var);
std::vector<float> ReadFloats(const std::string& path, const std::string& var);
std::vector<std::string> ReadNames(const std::string& path, const std::string& var);  // trailing blanks removed
std::string ReadTextAtt(const std::string& path, const std::string& var, const std::string& att);  // "" var: global
std::vector<double> ReadNumAtt(const std::string& path, const std::string& var, const std::string& att);
long DimLength(const std::string& path, const std::string& dim);  // -1 when missing
bool HasVar(const std::string& path, const std::string& var);
bool HasAtt(const std::string& path, const std::string& var, const std::string& att);
// The names of all variables, in definition order.
std::vector<std::string> VarNames(const std::string& path);

}  // namespace reffixture
