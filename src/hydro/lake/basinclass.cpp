// Construction of a basin and the basin's share of a model day: the step's
// heating and mixing, the day's inflows, withdrawals and overflow, the
// destratifier rates, and the basin's results.
#include "hydro/lake/basinclass.hpp"

#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_flows.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/trforcingdata.hpp"
#include "hydro/setup/troutput.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trtypes.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "wq/core/peluna_main.hpp"

namespace basinclass {

using layerclass::Layer;

namespace {

constexpr int kValuesPerLine = 5;

std::string Letter(bool b) { return b ? "T" : "F"; }

// Values five to a line, each as four blanks and the value's own layout;
// these lines carry no leading blank of their own.
template <typename T, typename Fmt>
void WriteFiveToALine(std::ostream& log, std::span<const T> values, Fmt fmt) {
  std::string line;
  // A line is flushed at each fifth value and after the last one, so seven values give a line of
  // five and a line of two. An empty span writes nothing, not even a line end.
  for (std::size_t i = 0; i < values.size(); ++i) {
    line += "    " + fmt(values[i]);
    if ((i + 1) % kValuesPerLine == 0 || i + 1 == values.size()) {
      log << line << '\n';
      line.clear();
    }
  }
}

void WriteOutletHeights(std::ostream& log, const std::vector<float>& heights) {
  for (float h : heights) log << "         " << ffmt::F(h, 8, 3) << '\n';
  log << '\n';
}

}  // namespace

// Fills the basin in a fixed order: the datum height comes first because crest and outlet heights
// are measured from it, and the layer list comes before the aliquots because they copy its
// water-quality shape. basinNum counts from 1. DoDiffusers and DoImpellers are only ever set to
// true here, so the basin passed in must still hold their false defaults.
void NewBasin(RunServices& run, Basin& thisBasin, int basinNum, int numRows, int timeStep) {
  auto& log = zlt::RunLog();
  auto& setup = run.setup;
  log << "\n NewBasin: ------------\n"
      << "    basinNum = " << ffmt::I0(basinNum) << "\n\n";
  thisBasin.basinNum = basinNum;
  thisBasin.ZeroHt = trsetupdata::ZeroHtElevation(setup, basinNum);
  thisBasin.NumOfStreams = trsetupdata::NumOfStreams(setup, basinNum);
  // Clearing before the resize discards earlier lists, so NewLayerLists starts from
  // default-constructed ones. The list must not be empty from here on, since LL takes its front
  // element.
  thisBasin.LayerList.clear();
  thisBasin.LayerList.resize(NUM_MEAN_LL_PER_BASIN);
  // Set-up data give elevations, while the basin works in heights above its own datum: a crest at
  // 130 m over a datum at 100 m becomes 30 m.
  thisBasin.CrestHt = trsetupdata::CrestElevation(setup, basinNum) - thisBasin.ZeroHt;

  // NewLake instantiates the water-quality store only when this same switch is on. Without water
  // quality both pointers are null, so the layer lists are not given a store that was never set
  // up.
  const bool doWQ = trsetupdata::DoWQcalcns(setup);
  layerlistclass::BuildContext ctx{setup,
                                   run.consts,
                                   run.phys,
                                   doWQ ? &run.wqStore : nullptr,
                                   doWQ ? &run.wq : nullptr,
                                   run.morphOut};
  // numRows has to match the row count the data stores were built with, as the layers view those
  // rows; NewLake passes maxTotNumOfLayers to both.
  layerlistclass::NewLayerLists(ctx, LL(thisBasin), basinNum, numRows, thisBasin.ZeroHt, thisBasin.CrestHt, timeStep);

  thisBasin.NumOfOutlets = trsetupdata::NumOfOutlets(setup, basinNum);
  // The extra one is the overflow. Three outlets give four aliquots, indices 0 to 2 for the
  // outlets and 3 for the overflow; a basin without outlets still has one.
  thisBasin.NumOfOutflows = thisBasin.NumOfOutlets + 1;
  log << " NewBasin:  zero height above datum = " << ffmt::F(thisBasin.ZeroHt, 8, 3)
      << "   crest height = " << ffmt::F(thisBasin.CrestHt, 8, 3) << '\n'
      << "    number of outlets = " << ffmt::I0(thisBasin.NumOfOutlets) << '\n';

  thisBasin.DoOutlets = thisBasin.NumOfOutlets > 0;
  if (thisBasin.DoOutlets) {
    const auto elevations = trsetupdata::OutletElevationV(setup, basinNum);
    thisBasin.OutletHeight.assign(static_cast<std::size_t>(thisBasin.NumOfOutlets), 0.0f);
    // The loop runs over the outlet count, so the set-up must supply at least that many
    // elevations.
    for (std::size_t i = 0; i < thisBasin.OutletHeight.size(); ++i) {
      thisBasin.OutletHeight[i] = elevations[i] - thisBasin.ZeroHt;
    }
    log << "    Outlet Heights [m]:  (input order)\n";
    WriteOutletHeights(log, thisBasin.OutletHeight);
    // Outlets are not sorted: each withdraws in the order of the set-up.
    log << " SortOutletHtsAndNoteInputOrder:----------\n"
        << "    Outlet Heights [m]:\n";
    WriteOutletHeights(log, thisBasin.OutletHeight);
    // The length set here is the number of outlets the daily withdrawal loop visits, so it has to
    // equal that of OutletHeight.
    thisBasin.WithdrawVol.assign(static_cast<std::size_t>(thisBasin.NumOfOutlets), 0.0f);
  }

  const auto& shape = LL(thisBasin).wqShape;
  // The flag keeps a second call on the same basin from creating the inflow aliquot again, whereas
  // the outflow aliquots below are rebuilt on each call because their number depends on the
  // outlets.
  if (!thisBasin.aliquotCreated) {
    layerclass::CreateLayerObj(thisBasin.Aliquot, shape);
    thisBasin.aliquotCreated = true;
    log << "    NewBasin:  Created thisBasin%Aliquot\n";
  }
  thisBasin.OutflowAliquot.clear();
  thisBasin.OutflowAliquot.resize(static_cast<std::size_t>(thisBasin.NumOfOutflows));
  for (auto& aliquot : thisBasin.OutflowAliquot) layerclass::CreateLayerObj(aliquot, shape);

  if (trsetupdata::DoDiffusers(setup, basinNum)) {
    thisBasin.DoDiffusers = true;
    thisBasin.NumOfDiffusers = trsetupdata::NumOfDiffusers(setup, basinNum);
    log << "    thisBasin%NumOfDiffusers = " << ffmt::I0(thisBasin.NumOfDiffusers) << '\n';
    const auto heights = trsetupdata::DIFFUSERHEIGHTSV(setup, basinNum);
    thisBasin.DiffuserHts.assign(heights.begin(), heights.end());
    log << "    thisBasin%DiffuserHts:\n";
    WriteFiveToALine<float>(log, thisBasin.DiffuserHts, [](float v) { return ffmt::ES(v, 14, 6); });
    const auto ports = trsetupdata::NumOfPortsV(setup, basinNum);
    thisBasin.NumOfPorts.assign(ports.begin(), ports.end());
    log << "    thisBasin%NumOfPorts:\n";
    WriteFiveToALine<int>(log, thisBasin.NumOfPorts, [](int v) { return ffmt::I(v, 4); });
    // Rates start at zero until GETTODAYSBASINDESTRATVALS fills them. DOBASINDESTRAT loops over
    // this vector and uses the same index for ports and heights, so all three need one entry per
    // diffuser.
    thisBasin.DiffuserVolFlowRates.assign(static_cast<std::size_t>(thisBasin.NumOfDiffusers), 0.0f);
  }
  if (trsetupdata::DoImpellers(setup, basinNum)) {
    thisBasin.DoImpellers = true;
    thisBasin.NumOfImpellers = trsetupdata::NumOfImpellers(setup, basinNum);
    log << "    thisBasin%NumOfImpellers = " << ffmt::I0(thisBasin.NumOfImpellers) << '\n';
    const auto sci = [](float v) { return ffmt::ES(v, 14, 6); };
    const auto lens = trsetupdata::IMPELLERLENGTHSV(setup, basinNum);
    thisBasin.ImpellerLens.assign(lens.begin(), lens.end());
    log << "    thisBasin%ImpellerLens:\n";
    WriteFiveToALine<float>(log, thisBasin.ImpellerLens, sci);
    const auto diams = trsetupdata::IMPELLERDIAMETERSV(setup, basinNum);
    thisBasin.ImpellerDiams.assign(diams.begin(), diams.end());
    log << "    thisBasin%ImpellerDiams:\n";
    WriteFiveToALine<float>(log, thisBasin.ImpellerDiams, sci);
    // As for the diffusers, this length drives the step's loop, and lengths and diameters are read
    // with the same index.
    thisBasin.ImpellerVolFlowRates.assign(static_cast<std::size_t>(thisBasin.NumOfImpellers), 0.0f);
  }

  thisBasin.DoDestrat = trsetupdata::DoDestrat(setup, basinNum);
  log << "    thisBasin%DoDestrat = " << Letter(thisBasin.DoDestrat) << '\n'
      << "    thisBasin%DoDiffusers = " << Letter(thisBasin.DoDiffusers)
      << "   thisBasin%DoImpellers = " << Letter(thisBasin.DoImpellers) << '\n';
  // The daily and step functions test DoDestrat first and return when it is false. If it were
  // false while a device flag was true, that device would never run and nothing would report it.
  trutilities::ASSERT(thisBasin.DoDestrat == (thisBasin.DoDiffusers || thisBasin.DoImpellers),
                      "thisBasin%DoDestrat .EQV. (thisBasin%DoDiffusers .OR. thisBasin%DoImpellers)",
                      "NewBasin:  Boolean values are not the same", true);
  log << " ---- Basin constructor completed. Number of layer lists = " << ffmt::I0(NUM_MEAN_LL_PER_BASIN) << '\n';
}

void DOBASINHEATANDMIX(RunServices& run, Basin& thisBasin, float albedo, const trtypes::MetVals& met) {
  const layerlistclass::StepContext ctx{run.setup, run.consts, run.clock, &run.sim};
  layerlistclass::DOLAYERLISTHEATANDMIX(ctx, LL(thisBasin), albedo, met);
  LL(thisBasin).geometryFollowsVolumes = true;
}

// Streams come first, then the outlets, then the overflow, so the spill is worked out on the
// layers as the day's inflows and withdrawals have left them. Changing the order changes the
// volumes each one meets.
void DOBASININFLOWSANDOUTFLOWS(RunServices& run, Basin& thisBasin) {
  auto& thisLL = LL(thisBasin);
  // With no stream there is no inflow call, so the layer limits are enforced directly, starting
  // from the bottom layer.
  if (thisBasin.NumOfStreams <= 0) {
    layerlistclass::EnforceLayerLimits(thisLL, layerlistclass::BOTTOM_LAYER_NUM);
  } else {
    // Stream numbers count from 1. All streams share one aliquot, so each must be placed in the
    // layers before the next read overwrites it.
    for (int s = 1; s <= thisBasin.NumOfStreams; ++s) {
      int inflowDate = 0;
      layerclass::READINFLOWALIQUOT(run.forcing, run.sim, run.setup, s, thisBasin.Aliquot, inflowDate);
      layerlistclass::DoLayerListInflow(run.setup, thisLL, s, thisBasin.Aliquot, thisBasin.basinNum);
    }
  }

  if (thisBasin.DoOutlets) {
    int withdrawalDate = 0;
    trforcingdata::GetCurrentWithdrawalData(run.forcing, run.sim, withdrawalDate, thisBasin.WithdrawVol);
    for (std::size_t i = 0; i < thisBasin.WithdrawVol.size(); ++i) {
      Layer& aliquot = thisBasin.OutflowAliquot[i];
      // The aliquots persist from day to day, so each is reset before it collects today's water.
      layerclass::INITIALISELAYEROBJ(aliquot, 0.0f);
      layerlistclass::DoLayerListWithdrawal(thisLL, thisBasin.OutletHeight[i], thisBasin.WithdrawVol[i], aliquot);
    }
  }

  // The last aliquot exists even without outlets, because NewBasin makes one more than their
  // number; with two outlets it is index 2.
  Layer& overflow = thisBasin.OutflowAliquot.back();
  layerclass::INITIALISELAYEROBJ(overflow, 0.0f);
  layerlistclass::DOLAYERLISTOVERFLOW(thisLL, overflow);
}

// The day's record is first brought up to date in the shared forcing data, and the device rates
// are then extracted from it, so the extractions must follow that call.
void GETTODAYSBASINDESTRATVALS(RunServices& run, Basin& thisBasin) {
  if (!thisBasin.DoDestrat) return;
  int date = 0;
  trforcingdata::GetCurrentDestratVolFlowRates(run.forcing, run.sim, date);
  if (thisBasin.DoDiffusers) trforcingdata::EXTRACTDIFFUSERVOLFLOWRATES(run.forcing, thisBasin.DiffuserVolFlowRates);
  if (thisBasin.DoImpellers) trforcingdata::EXTRACTIMPELLERVOLFLOWRATES(run.forcing, thisBasin.ImpellerVolFlowRates);
}

// Diffusers run before impellers, and each device works on the layers the previous one left. With
// opFraction 0.25, a daily rate of 0.4 m3 s-1 is passed on as 0.1.
void DOBASINDESTRAT(Basin& thisBasin, float opFraction) {
  if (!thisBasin.DoDestrat) return;
  auto& thisLL = LL(thisBasin);
  // Each device runs with its day's rate scaled to the part of the step it
  // operates; the stored daily rates stay as they are.
  if (thisBasin.DoDiffusers) {
    for (std::size_t d = 0; d < thisBasin.DiffuserVolFlowRates.size(); ++d) {
      layerlistclass::DoLayerListDiffuser(thisLL, opFraction * thisBasin.DiffuserVolFlowRates[d],
                                          thisBasin.NumOfPorts[d], thisBasin.DiffuserHts[d]);
    }
  }
  if (thisBasin.DoImpellers) {
    for (std::size_t i = 0; i < thisBasin.ImpellerVolFlowRates.size(); ++i) {
      layerlistclass::DoLayerListImpeller(thisLL, opFraction * thisBasin.ImpellerVolFlowRates[i],
                                          thisBasin.ImpellerLens[i], thisBasin.ImpellerDiams[i]);
    }
  }
}

float CURRENTBASINWINDSPSNSRHT(const Basin& thisBasin) { return layerlistclass::CurrentLLWindSpSnsrHt(LL(thisBasin)); }

// The caller provides the storage for the stresses; the basin itself is only read.
void GETBASINBOTTOMSTRESSMAGNITUDES(const Basin& thisBasin, std::span<float> stressV) {
  layerlistclass::GETLL_BOTTOMSTRESSMAGNITUDES(LL(thisBasin), stressV);
}

void DOBASINBBLPUMPANDINTERNALMIX(RunServices& run, Basin& thisBasin) {
  layerlistclass::DoLL_BBLPumpAndInternalMix(run.consts, LL(thisBasin));
}

// Called after the step's heating and mixing and after the day's flows,
// which act on the mean layers: their water-quality amounts hold.
void DOBASINUPDATELAYER(Basin& thisBasin, bool wqStepFollows) {
  // Passing true commits the caller to DOBASINUPDATELAYERWQ after the water-quality step, since
  // the mean layers' water-quality values are not rebuilt here. A caller with no such step to
  // follow keeps the default, false.
  layerlistclass::UpdateLayerAttributes(LL(thisBasin), wqStepFollows ? layerlistclass::WQSource::MeanLayerToPartners
                                                                     : layerlistclass::WQSource::MeanLayer);
}

void DOBASINUPDATEBBLANDINTERNAL(Basin& thisBasin) { layerlistclass::UpdateBBLAndInternalAttributes(LL(thisBasin)); }

// Besides the steps of a run, NewLake's initial packing uses this when bottom-boundary-layer
// mixing is on, after the water-quality model has been reinitialised.
void DOBASINUPDATELAYERWQ(Basin& thisBasin) { layerlistclass::UpdateWQLayerAttributes(LL(thisBasin)); }

void OUTPUTBASINDATAPROFILES(RunServices& run, const Basin& thisBasin, double dateTime) {
  layerlistclass::OutputLayerListDataProfiles(run.output, run.sim, LL(thisBasin), dateTime);
}

// Hands over the whole aliquot vector, outlets in set-up order and the overflow last. It must run
// after DOBASININFLOWSANDOUTFLOWS for the day and before the next day's call resets the aliquots.
void OUTPUTBASINOUTFLOWDATA(RunServices& run, const Basin& thisBasin, double dateTime) {
  troutput::OutputOutflows(run.output, run.sim, dateTime, thisBasin.OutflowAliquot);
}

// Unlike the other results functions, this one passes the layer list on as modifiable, so it
// cannot be called on a const basin.
void OUTPUTBASINDAILYEVAPORATION(RunServices& run, Basin& thisBasin) {
  layerlistclass::OutputLayerListDailyEvap(run.sim, LL(thisBasin));
}

void OUTPUTBASIN(const Basin& thisBasin) {
  auto& log = zlt::RunLog();
  for (std::size_t i = 0; i < thisBasin.LayerList.size(); ++i) {
    // The index counts from 0 but the log numbers lists from 1, as it does basins.
    log << "      ----- LayerList number = " << ffmt::I(static_cast<int>(i) + 1, 3) << ": -----\n";
    layerlistclass::OutputLayerList(thisBasin.LayerList[i]);
    log << '\n';
  }
}

}  // namespace basinclass
