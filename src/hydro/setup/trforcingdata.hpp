// The lake model's door to the forcing series: meteorology, stream inflows,
// outlet withdrawals and destratification-device flow rates, one record per
// call in file order, handed over in the lake model's terms. The buffers are
// prepared once; fetching a record allocates nothing. Any failure stops.
#pragma once

#include <span>
#include <vector>

#include "hydro/setup/trtypes.hpp"

namespace trsimio {
struct SimFile;
}
namespace trsetupdata {
struct SetupData;
}
namespace peluna {
struct Model;
}

namespace trforcingdata {

struct ForcingData {
  int numOfMetDataParams = 0;
  std::vector<float> metDataValsV;
  int numOfWQinfIndicators = 0;
  std::vector<float> WQinflowValsV;
  std::vector<int> theWQColNumsV;  // water-quality column (1..na3d) of each inflow indicator
  std::vector<float> destratVolFlowRatesV;  // per device; -9999.0 until the first record
  std::vector<int> diffuserColNumsV;        // device position of each diffuser
  std::vector<int> impellerColNumsV;        // device position of each impeller
  int currentStreamNum = 0;
  int numWQAttribs = 0;
  bool doWQ = false;
};

// Prepares the buffers and column tables. `wq` is the configured
// water-quality model (consulted only with water quality on) and
// numWQAttribs its number of state columns.
void InitForForcingData(ForcingData& fd, trsimio::SimFile& sim, const trsetupdata::SetupData& setup,
                        const peluna::Model& wq, int numWQAttribs);

// Builds theWQColNumsV (a step of InitForForcingData).
void DetermineWQcolumnNums(ForcingData& fd, trsimio::SimFile& sim, const peluna::Model& wq, int numWQAttribs);

// The next met record: ordinal date and the six values.
void GetCurrentMetData(ForcingData& fd, trsimio::SimFile& sim, int& date, float& SW, float& LW, float& Tair,
                       float& Pvap, float& Uwind, float& Rain);
void GetCurrentMetData(ForcingData& fd, trsimio::SimFile& sim, int& date, trtypes::MetVals& vals);

// The next inflow record (the streams of a day one after another): volume
// [m3], temperature [deg C], salinity [psu]. With water quality on, wqVals
// (one element per water-quality attribute) is cleared and receives the
// record's values in their columns; with it off wqVals is left unchanged.
void GetCurrentInflowData(ForcingData& fd, trsimio::SimFile& sim, int& date, float& volume, float& temperature,
                          float& salinity, std::span<float> wqVals = {});

// The next withdrawal record: one volume [m3] per outlet.
void GetCurrentWithdrawalData(ForcingData& fd, trsimio::SimFile& sim, int& date, std::span<float> volumes);

// The next destratification record into destratVolFlowRatesV (reported).
void GetCurrentDestratVolFlowRates(ForcingData& fd, trsimio::SimFile& sim, int& date);

// Rates [m3 s-1] of the last destratification record, per diffuser and per
// impeller; as many as the caller's array holds.
void EXTRACTDIFFUSERVOLFLOWRATES(const ForcingData& fd, std::span<float> rates);
void EXTRACTIMPELLERVOLFLOWRATES(const ForcingData& fd, std::span<float> rates);

}  // namespace trforcingdata
