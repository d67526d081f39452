// Building the lake and reporting it.
//
// The order is binding: the data stores exist before any basin, since the
// layers of the basins are views onto the stores' rows; the result part of
// the simulation file is defined last, once the layer rows are known.
#include "hydro/lake/lakeclass.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/troutput.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace lakeclass {

namespace {

const char* Letter(bool b) { return b ? "T" : "F"; }

std::string Sci14(double v) { return ffmt::ES(v, 14, 6); }

// Up to five values a line, each three blanks and 14 characters wide; the
// lines carry no leading blank of their own.
void FivePerLine(std::span<const float> values) {
  auto& log = zlt::RunLog();
  for (std::size_t i = 0; i < values.size(); ++i) {
    log << "   " << Sci14(values[i]);
    if (i % 5 == 4 || i + 1 == values.size()) log << '\n';
  }
}

// One slot of a (slot, row) vector.
void SlotValues(const peluna_main::XZArray& a, int slot) {
  std::vector<float> row(static_cast<std::size_t>(a.nz()));
  for (int r = 1; r <= a.nz(); ++r) row[static_cast<std::size_t>(r) - 1] = a(slot, r);
  FivePerLine(row);
}

// The initial layers into the water-quality cells, then the model rebuilt on
// them: its initial conditions, equilibrium and sediment. The areas of this
// packing are what the first step compares with.
void PackInitialLayers(basinclass::RunServices& run, Lake& thisLake) {
  auto& log = zlt::RunLog();
  const bool bbl = pseudoconsts::DOBBLMIXING(run.consts);
  if (bbl) {
    auto& v = thisLake.Vals;
    physdatastruct::GETATTRIBVALSFORWQCALCN(run.phys, v.Temps_V, v.Sals_V, v.Thicks_V, v.Areas_V, v.Vols_V);
    log << " -------------\n Internal and BBL Layer Lists thicknesses:\n"
        << "    thisLake%Vals%Thicks_V   (Internal LL):\n";
    SlotValues(v.Thicks_V, 1);
    log << "    thisLake%Vals%Thicks_V   (BBL LL):\n";
    SlotValues(v.Thicks_V, 2);
  }
  PackLayersForWQ(run, thisLake);
  thisLake.wqCalls.reinitialise(run.wq, run.wqStore.depths_V.values());
  if (bbl) {
    for (auto& basin : thisLake.Basins) basinclass::DOBASINUPDATELAYERWQ(basin);
  }
  const auto areas = thisLake.Vals.Areas_V.values();
  std::copy(areas.begin(), areas.end(), thisLake.OldAreas_V.values().begin());
  log << "    thisLake%OldAreas_V:\n";
  FivePerLine(thisLake.OldAreas_V.values());
}

}  // namespace

void NewLake(basinclass::RunServices& run, Lake& thisLake) {
  auto& log = zlt::RunLog();
  auto& setup = run.setup;
  log << "\n NewLake: ------------\n";

  thisLake.timeStep = trsetupdata::SimTimeStep(setup);
  thisLake.subDailyMetData = trsetupdata::MetDataTimeStep(setup) < trsetupdata::NUM_SECS_PER_DAY;
  thisLake.dailyMetData = !thisLake.subDailyMetData;
  log << "    subDailyMetData = " << Letter(thisLake.subDailyMetData)
      << "   dailyMetData = " << Letter(thisLake.dailyMetData) << '\n'
      << "    The simulation time step:\n"
      << "       timeStep =  " << ffmt::I0(thisLake.timeStep) << " s\n";

  if (trsetupdata::DOOUTPUTATEVERYTIMESTEP(setup)) {
    log << "    Profiles are output at every time step.\n";
  } else {
    thisLake.dayStride = trsetupdata::OutputStride(setup);
    const int outputTime = run.consts.OutputTime;
    log << "    dayStride = " << ffmt::I0(thisLake.dayStride) << '\n'
        << "    Profiles are output every " << ffmt::I0(thisLake.dayStride) << " day(s) at " << ffmt::I0(outputTime)
        << " s of the day (= " << ffmt::F(static_cast<float>(outputTime) / 3600.0f, 5, 2) << " hrs into the day).\n";
  }

  thisLake.doWQ = trsetupdata::DoWQcalcns(setup);
  log << "    doWQ = " << Letter(thisLake.doWQ) << '\n';
  thisLake.hemisphereLocn = trsetupdata::HEMISPHERE(setup);
  log << "    hemisphereLocn  = " << ffmt::I0(thisLake.hemisphereLocn) << "   (-1 <==> southern;  1 <==> northern)\n";
  thisLake.numOfLakeBasins = trsetupdata::NumOfBasins(setup);
  log << "    numOfLakeBasins = " << ffmt::I0(thisLake.numOfLakeBasins) << '\n'
      << "    Start date of simulation:  StartDate() = " << ffmt::I(trsetupdata::StartDate(setup), 7) << '\n';

  // Counts formed without 32-bit overflow; a run too long for the result
  // part stops there.
  thisLake.numOfTimeSteps = trsetupdata::TotNumOfTimeSteps(setup);
  thisLake.numOfProfiles = trsetupdata::TotNumOfProfiles(setup);
  log << "    Number of profile points for each output parameter of this simulation:  numOfProfiles = "
      << ffmt::I0(thisLake.numOfProfiles) << '\n';

  float baseWindSpeed = 0.0f;
  int highWindStart = 0;
  int highWindStop = 0;
  trsetupdata::GETWINDINFO(setup, thisLake.windMultFactor, baseWindSpeed, highWindStart, highWindStop);
  log << "    windMultFactor  = " << Sci14(thisLake.windMultFactor) << '\n';

  const std::vector<float> maxBasinDepths_V = trsetupdata::MaxDepthOfBasinsV(setup);
  const auto minSpan = trsetupdata::MinLayerDeltaZsV(setup);
  const std::vector<float> minLayerThicks_V(minSpan.begin(), minSpan.end());
  log << "\n                minLayerThicks_V         maxBasinDepths_V\n";
  for (std::size_t b = 0; b < maxBasinDepths_V.size() && b < minLayerThicks_V.size(); ++b) {
    log << "                " << Sci14(minLayerThicks_V[b]) << "           " << Sci14(maxBasinDepths_V[b]) << '\n';
  }
  std::vector<int> depthMaxNumWetLayers_V(static_cast<std::size_t>(std::max(thisLake.numOfLakeBasins, 0)), 0);
  log << "\n NewLake:    depthMaxNumWetLayers_V   (= ceiling(depths/min_delta_z))\n";
  for (std::size_t b = 0; b < depthMaxNumWetLayers_V.size(); ++b) {
    depthMaxNumWetLayers_V[b] = trutilities::MAXNUMOFWETLAYERS(maxBasinDepths_V[b], minLayerThicks_V[b]);
    log << "                     " << ffmt::I0(depthMaxNumWetLayers_V[b]) << '\n';
  }
  thisLake.maxTotNumOfLayers = trutilities::MAXTOTNUMOFLAYERSMULTILL(depthMaxNumWetLayers_V);

  thisLake.Basins.clear();
  thisLake.Basins.resize(static_cast<std::size_t>(std::max(thisLake.numOfLakeBasins, 0)));

  physdatastruct::InstantiatePhysDataStore(run.phys, setup, run.consts, thisLake.numOfLakeBasins,
                                           thisLake.maxTotNumOfLayers);
  physdatastruct::OutputPhysDataStore(run.phys);
  log << " NewLake:  Tovral Physicals data stores instantiated\n";

  if (thisLake.doWQ) {
    // The model reads the step's meteorology through these for the whole
    // run; the lake lives as long as the run.
    run.wq.grid.airTempSrc = &thisLake.Tair_PELUNA;
    run.wq.grid.vapPresSrc = &thisLake.Pvap_PELUNA;
    run.wq.grid.shortwaveSrc = &thisLake.Ir_PELUNA;
    run.wq.grid.rainSrc = &thisLake.Rain_PELUNA;
    const float minThick = minLayerThicks_V.empty()
                               ? std::numeric_limits<float>::max()
                               : *std::min_element(minLayerThicks_V.begin(), minLayerThicks_V.end());
    // Configures and initialises the water-quality model from the inputs in
    // the lake's simulation file; what the model cannot do yet it refuses
    // with its own message.
    run.wq.run.driverSimFileId = trsimio::GETSIMFILEID_OK(run.sim);
    wqdatastruct::InstantiateWQDataStore(run.wqStore, run.wq, setup, run.consts, trsetupdata::StartDate(setup),
                                         thisLake.numOfLakeBasins, thisLake.maxTotNumOfLayers, minThick,
                                         trsetupdata::WordSymbolsV(setup), thisLake.wqCalls.start);
    log << " NewLake:  WQ data structure instantiated from TOVRAL.\n"
        << "    Ir_PELUNA = " << Sci14(thisLake.Ir_PELUNA) << '\n';
    EstablishVectorsForWQ(thisLake, pseudoconsts::DOBBLMIXING(run.consts), thisLake.maxTotNumOfLayers);
  }

  trsetupdata::DetermineDisplayParam(setup);

  for (int b = 1; b <= thisLake.numOfLakeBasins; ++b) {
    basinclass::NewBasin(run, thisLake.Basins[static_cast<std::size_t>(b) - 1], b, thisLake.maxTotNumOfLayers,
                         thisLake.timeStep);
  }
  log << " ---- Lake constructor completed. Number of basins = " << ffmt::I0(thisLake.numOfLakeBasins) << "\n\n";

  if (thisLake.doWQ) PackInitialLayers(run, thisLake);

  troutput::SetUpForParamOutputs(run.output, run.sim, run.phys, run.wqStore, run.wq, trsetupdata::WordSymbolsV(setup),
                                 thisLake.maxTotNumOfLayers - 1, thisLake.numOfProfiles, thisLake.numOfTimeSteps,
                                 thisLake.doWQ);
  troutput::OutputMappedColumns(run.output);
}

void EstablishVectorsForWQ(Lake& thisLake, bool doBBLMixing, int vectorLength) {
  zlt::RunLog() << " EstablishVectorsForWQ:----------\n"
                << "    Length of all vectors:  vectorLength = " << ffmt::I0(vectorLength) << '\n';
  const int numLL = doBBLMixing ? 2 : 1;
  // Every vector starts at 0: the water-quality model may read any of them
  // before the lake has filled it.
  for (auto* v : {&thisLake.Vals.Temps_V, &thisLake.Vals.Sals_V, &thisLake.Vals.Thicks_V, &thisLake.Vals.Areas_V,
                  &thisLake.Vals.Vols_V, &thisLake.OldAreas_V}) {
    *v = peluna_main::XZArray(numLL, vectorLength, 0.0f);
  }
  thisLake.Vals.Winds_V.assign(static_cast<std::size_t>(numLL), 0.0f);
  thisLake.BottomStress_V.assign(static_cast<std::size_t>((vectorLength - 1) * numLL), 0.0f);
  thisLake.ZeroStress_V.assign(static_cast<std::size_t>(vectorLength * numLL), 0.0f);
  thisLake.AbsorpCoeff_V.assign(static_cast<std::size_t>(vectorLength * numLL), 0.0f);
}

void OUTPUTLAKE(const Lake& thisLake) {
  auto& log = zlt::RunLog();
  for (std::size_t b = 0; b < thisLake.Basins.size(); ++b) {
    log << "    ========= Basin number = " << ffmt::I(static_cast<int>(b) + 1, 2) << " =========\n";
    basinclass::OUTPUTBASIN(thisLake.Basins[b]);
    log << '\n';
  }
}

}  // namespace lakeclass
