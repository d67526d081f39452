// A basin of the lake: its one layer list, its streams and outlets, its
// destratification devices, and the scratch layers through which the day's
// inflows and outflows pass. Outlets keep the order of the set-up data:
// outlet i of OutletHeight, WithdrawVol and OutflowAliquot is the i-th
// outlet of the simulation file; the last outflow aliquot collects the
// overflow.
//
// Everything a basin owns is made by NewBasin; the day and step operations
// allocate nothing.
#pragma once

#include <ostream>
#include <span>
#include <vector>

#include "hydro/lake/layerclass.hpp"
#include "hydro/lake/layerlistclass.hpp"

namespace trsimio {
struct SimFile;
}
namespace trsetupdata {
struct SetupData;
}
namespace pseudoconsts {
struct PseudoConsts;
}
namespace timemodule {
struct Clock;
}
namespace trforcingdata {
struct ForcingData;
}
namespace physdatastruct {
struct PhysDataStore;
}
namespace wqdatastruct {
struct WQDataStore;
}
namespace peluna {
struct Model;
}
namespace troutput {
struct Output;
}
namespace trtypes {
struct MetVals;
}

namespace basinclass {

inline constexpr int NUM_MEAN_LL_PER_BASIN = 1;

// The state objects of one run that the basins and the lake work with.
struct RunServices {
  trsimio::SimFile& sim;
  trsetupdata::SetupData& setup;
  pseudoconsts::PseudoConsts& consts;
  timemodule::Clock& clock;
  trforcingdata::ForcingData& forcing;
  physdatastruct::PhysDataStore& phys;
  wqdatastruct::WQDataStore& wqStore;
  peluna::Model& wq;
  troutput::Output& output;
  std::ostream& morphOut;  // morphinterp.out
};

struct Basin {
  std::vector<layerlistclass::LayerList> LayerList;  // exactly NUM_MEAN_LL_PER_BASIN, index 0
  int basinNum = -9999;
  float ZeroHt = -9999.0f;   // elevation of the basin's height datum [m]
  int NumOfStreams = -9999;
  float CrestHt = -9999.0f;  // crest height above the datum [m]
  int NumOfOutlets = -9999;
  bool DoOutlets = true;
  std::vector<float> OutletHeight;  // [m] above the datum, per outlet
  std::vector<float> WithdrawVol;   // the day's withdrawal [m3], per outlet
  layerclass::Layer Aliquot;        // one stream's daily inflow
  bool aliquotCreated = false;
  int NumOfOutflows = -9999;        // outlets + the overflow
  std::vector<layerclass::Layer> OutflowAliquot;

  bool DoDestrat = false;
  bool DoDiffusers = false;
  int NumOfDiffusers = -9999;
  std::vector<float> DiffuserHts;            // [m]
  std::vector<int> NumOfPorts;
  std::vector<float> DiffuserVolFlowRates;   // [m3 s-1], the day's rates
  bool DoImpellers = false;
  int NumOfImpellers = -9999;
  std::vector<float> ImpellerLens;           // [m]
  std::vector<float> ImpellerDiams;          // [m]
  std::vector<float> ImpellerVolFlowRates;   // [m3 s-1], the day's rates
};

// The basin's one layer list.
inline layerlistclass::LayerList& LL(Basin& b) { return b.LayerList.front(); }
inline const layerlistclass::LayerList& LL(const Basin& b) { return b.LayerList.front(); }

// Builds basin basinNum with numRows layer slots per layer list and the
// model time step [s]; the data stores must exist.
void NewBasin(RunServices& run, Basin& thisBasin, int basinNum, int numRows, int timeStep);

// One time step of surface exchange, heating and mixing.
void DOBASINHEATANDMIX(RunServices& run, Basin& thisBasin, float albedo, const trtypes::MetVals& met);
// The day's inflows, withdrawals and overflow (after the day's last step).
void DOBASININFLOWSANDOUTFLOWS(RunServices& run, Basin& thisBasin);
// The day's destratifier flow rates (before the day's first step).
void GETTODAYSBASINDESTRATVALS(RunServices& run, Basin& thisBasin);
// The destratifiers for one step, run for the fraction opFraction of it.
void DOBASINDESTRAT(Basin& thisBasin, float opFraction);
// Height of the wind-speed sensor above the water surface [m].
float CURRENTBASINWINDSPSNSRHT(const Basin& thisBasin);
void GETBASINBOTTOMSTRESSMAGNITUDES(const Basin& thisBasin, std::span<float> stressV);
// The daily internal mixing across the layer interfaces.
void DOBASINBBLPUMPANDINTERNALMIX(RunServices& run, Basin& thisBasin);
// Partner-layer updates of bottom-boundary-layer mixing. With
// wqStepFollows (a step of a water-quality run, whose water-quality step
// and DOBASINUPDATELAYERWQ come next) the mean layers' water-quality values
// are left for DOBASINUPDATELAYERWQ to rebuild.
void DOBASINUPDATELAYER(Basin& thisBasin, bool wqStepFollows = false);
void DOBASINUPDATEBBLANDINTERNAL(Basin& thisBasin);
void DOBASINUPDATELAYERWQ(Basin& thisBasin);

// Results: the profile at dateTime (ordinal date with the time of day as its
// fraction), the day's outflows, the day's evaporation.
void OUTPUTBASINDATAPROFILES(RunServices& run, const Basin& thisBasin, double dateTime);
void OUTPUTBASINOUTFLOWDATA(RunServices& run, const Basin& thisBasin, double dateTime);
void OUTPUTBASINDAILYEVAPORATION(RunServices& run, Basin& thisBasin);
// The basin's layer list to the run log.
void OUTPUTBASIN(const Basin& thisBasin);

}  // namespace basinclass
