#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "phyto_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"

using namespace phytotest;
namespace bio = peluna_3dbiology;

namespace {

// Mean over a cell of 1 m of 1 - exp(-I/IK), the light falling off as
// top exp(-Kd z): the saturating response, integrated numerically.
double MeanSaturating(double top, double Kd, double IK) {
  constexpr int kSteps = 20000;
  double sum = 0.0;
  for (int i = 0; i < kSteps; ++i) {
    const double z = (i + 0.5) / kSteps;
    sum += 1.0 - std::exp(-top * std::exp(-Kd * z) / IK);
  }
  return sum / kSteps;
}

void ExpectRelative(double actual, double expected, double tol = 2e-5) {
  EXPECT_NEAR(actual, expected, tol * std::max(std::abs(expected), 1e-12));
}

// Totals of the one-cell box, in the state's concentration units: what the
// rates of a step add, and what the biomass change holds.
struct Box {
  double N = 0, P = 0, C = 0, O2 = 0;
};

Box Totals(const Fixture& fx, float B) {
  const auto& p = fx.m.params;
  const double f = fx.m.phyto.phytoUnitFactor;
  const int g = fx.m.config.aphy[0];
  const auto s = static_cast<std::size_t>(g - 1);
  Box b;
  b.N = fx.At(0, kNH4) + fx.At(0, kNO3) + fx.At(0, kDON) + fx.At(0, kPON) + p.phyto.INcon[s] * B / f;
  b.P = fx.At(0, kPO4) + fx.At(0, kDOP) + fx.At(0, kPOP) + p.phyto.IPcon[s] * B / f;
  b.C = fx.At(0, kDIC) + fx.At(0, kDOC) + fx.At(0, kPOC) + p.biocon.Ycc[s] * B / f;
  b.O2 = fx.At(0, kDO);
  return b;
}

// Applies one step's record to the state: rates times the step, the biomass
// change as it stands.
void Apply(Fixture& fx) {
  const float dt = fx.m.run.DTday;
  for (int col : {kNH4, kNO3, kPO4, kDO, kDIC, kDOC, kPOC, kDON, kPON, kDOP, kPOP}) {
    fx.Set(0, col, fx.At(0, col) + fx.Rate(0, col) * dt);
  }
  fx.Set(0, kFirstGroup, fx.At(0, kFirstGroup) + fx.Rate(0, kFirstGroup));
}

}  // namespace

// One cell, one group at its fixed ratios, light and nutrients: each step's
// nitrogen and phosphorus uptake net of release equals the biomass gain times
// the ratios, the inorganic carbon taken net of the organic carbon released
// equals the biomass carbon gained, and the oxygen produced equals the
// carbon fixed times the yield, less the photorespiration share of growth.
TEST(PhytoStep, FixedRatioExchangesMatchTheBiomassGain) {
  for (const float prc : {0.0f, 0.1f}) {
    SCOPED_TRACE("prc " + std::to_string(prc));
    Fixture fx;
    fx.m.params.oxygen.prc = prc;
    const auto& p = fx.m.params;
    const double f = 1000.0, dt = fx.m.run.DTday;
    const Box start = Totals(fx, fx.At(0, kFirstGroup));
    for (int step = 1; step <= 24; ++step) {
      fx.Step(step);
      const double dB = fx.Rate(0, kFirstGroup);
      ASSERT_GT(dB, 0.0) << "step " << step;
      const double nRate = fx.Rate(0, kNH4) + fx.Rate(0, kNO3) + fx.Rate(0, kDON) + fx.Rate(0, kPON);
      const double pRate = fx.Rate(0, kPO4) + fx.Rate(0, kDOP) + fx.Rate(0, kPOP);
      const double cRate = fx.Rate(0, kDIC) + fx.Rate(0, kDOC) + fx.Rate(0, kPOC);
      ExpectRelative(nRate * dt, -p.phyto.INcon[3] * dB / f, 1e-4);
      ExpectRelative(pRate * dt, -p.phyto.IPcon[3] * dB / f, 1e-4);
      ExpectRelative(cRate * dt, -p.biocon.Ycc[3] * dB / f, 1e-4);
      const double growthCarbon = fx.m.phyto.work.growthRate[0] * p.biocon.Ycc[3] * fx.At(0, kFirstGroup) / f;
      ExpectRelative(fx.Rate(0, kDO), (-fx.Rate(0, kDIC) - prc * growthCarbon) * p.oxygen.YOC, 1e-5);
      EXPECT_LT(fx.Rate(0, kNH4), 0.0);
      EXPECT_LT(fx.Rate(0, kNO3), 0.0);
      Apply(fx);
    }
    // Over a day in the closed box nitrogen, phosphorus and carbon stay put.
    const Box end = Totals(fx, fx.At(0, kFirstGroup));
    ExpectRelative(end.N, start.N, 1e-5);
    ExpectRelative(end.P, start.P, 1e-5);
    ExpectRelative(end.C, start.C, 1e-5);
    EXPECT_GT(end.O2, start.O2);
  }
}

// A nitrogen fixer takes from the water only what fixation does not cover;
// nitrogen in the box grows by exactly what was fixed.
TEST(PhytoStep, NitrogenFixerTakesOnlyTheRestFromTheWater) {
  Fixture fx({2});
  fx.m.phyto.NF.idx[1] = 1;
  fx.m.phyto.NF.count = 1;
  fx.Set(0, kNH4, 0.01f);
  fx.Set(0, kNO3, 0.01f);
  auto& ph = fx.phyto();
  ph.gthRedNFix[1] = 0.5f;
  const double dt = fx.m.run.DTday, f = 1000.0;
  struct Case {
    float rate;
    bool waterUsed;
  };
  for (const Case c : {Case{0.0f, true}, Case{0.01f, true}, Case{100.0f, false}}) {
    ph.NFixationRate[1] = c.rate;
    fx.Step();
    const double dB = fx.Rate(0, kFirstGroup);
    const double fixed = fx.m.phyto.flux.phyNFixCell;
    const double nRate = fx.Rate(0, kNH4) + fx.Rate(0, kNO3) + fx.Rate(0, kDON) + fx.Rate(0, kPON);
    SCOPED_TRACE(c.rate);
    ExpectRelative(nRate * dt - fixed, -ph.INcon[1] * dB / f, 1e-4);
    EXPECT_EQ(fx.Rate(0, kNH4) + fx.Rate(0, kNO3) < 0.0f, c.waterUsed);
    EXPECT_GE(fixed, 0.0);
  }
}

// Limitation of growth: the gross rate is Pmax fT min(fN, fP, fSi, fLight),
// or Pmax fT min(fN, fP, fSi) fLight when the light acts outside the minimum.
TEST(PhytoStep, LimitationTable) {
  struct Case {
    const char* name;
    float NH4, NO3, PO4, light, shortwave;
    int algt, outsideMin;
  };
  const Case cases[] = {
      {"nitrogen limits", 0.005f, 0.005f, 0.5f, 2000.0f, 400.0f, 2, 0},
      {"phosphorus limits", 2.0f, 2.0f, 0.001f, 2000.0f, 400.0f, 2, 0},
      {"light limits", 2.0f, 2.0f, 0.5f, 20.0f, 400.0f, 2, 0},
      {"light outside the minimum", 0.02f, 0.02f, 0.5f, 60.0f, 400.0f, 2, 1},
      {"night", 2.0f, 2.0f, 0.5f, 500.0f, 0.0f, 2, 0},
      {"no ammonium", 0.0f, 0.05f, 0.5f, 2000.0f, 400.0f, 2, 0},
      {"unknown light type", 2.0f, 2.0f, 0.5f, 500.0f, 400.0f, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx;
    fx.Set(0, kNH4, c.NH4);
    fx.Set(0, kNO3, c.NO3);
    fx.Set(0, kPO4, c.PO4);
    fx.top[0] = c.light;
    fx.bot[0] = c.light * std::exp(-0.5f);
    fx.in.surfaceShortwave = c.shortwave;
    fx.biocon().algt[3] = c.algt;
    fx.m.phyto.lightOutsideMin[3] = c.outsideMin;
    fx.Step();
    const double N = static_cast<double>(c.NH4) + c.NO3;
    const double fN = N / (N + 0.05);
    const double fP = c.PO4 / (c.PO4 + 0.005);
    const double fL = (c.shortwave == 0.0f || c.algt != 2) ? 0.0 : MeanSaturating(c.light, 0.5, 100.0);
    const auto& series = fx.m.phyto.series;
    ExpectRelative(series.fN, fN);
    ExpectRelative(series.fP, fP);
    EXPECT_NEAR(series.fLight, fL, 1e-5);
    EXPECT_EQ(series.fSi, 1.0f);
    const double expected = c.outsideMin ? 2.0 * std::min(fN, fP) * fL : 2.0 * std::min({fN, fP, fL});
    EXPECT_NEAR(series.growth, expected, 2e-5);
  }
}

// A fixer grows free of nitrogen limitation when fixing costs it nothing and
// at its nitrogen-limited rate when fixing costs all its growth.
TEST(PhytoStep, NitrogenFixerGrowthReduction) {
  for (float red : {0.0f, 1.0f}) {
    Fixture fx({2});
    fx.m.phyto.NF.idx[1] = 1;
    fx.Set(0, kNH4, 0.01f);
    fx.Set(0, kNO3, 0.0f);
    fx.top[0] = 5000.0f;
    fx.bot[0] = 5000.0f * std::exp(-0.5f);
    fx.phyto().gthRedNFix[1] = red;
    fx.Step();
    const double fN = 0.01 / (0.01 + 0.05);
    const double free = 2.0 * std::min(fx.m.phyto.series.fP, fx.m.phyto.series.fLight);
    EXPECT_EQ(fx.m.phyto.series.fN, 1.0f);
    ExpectRelative(fx.m.phyto.series.growth, red == 1.0f ? free : free * fN, 1e-5);
  }
}

// The diatoms take up silica; what respiration frees settles below the cell
// as an amount over the step.
TEST(PhytoStep, DiatomSilicaSettlesPerStep) {
  Fixture fx({7});
  fx.m.sw.simSilica = true;
  fx.Step();
  const auto& w = fx.m.phyto.work;
  const double B = 10.0, f = 1000.0, dt = fx.m.run.DTday;
  ExpectRelative(fx.Rate(0, kSiO2), -20.0 * w.growthRate[0] * B / f);
  const double ES = w.respRate[0] * 20.0 * B / f;
  ExpectRelative(fx.SedRate(0, kSiO2), ES * 1.0 * 1.0e4 * dt);
  EXPECT_LT(fx.m.phyto.series.fSi, 1.0f);

  Fixture other({4});
  other.m.sw.simSilica = true;
  other.Step();
  EXPECT_EQ(other.Rate(0, kSiO2), 0.0f);
  EXPECT_EQ(other.SedRate(0, kSiO2), 0.0f);
}

// Where the inorganic carbon would run out within the step the group grows
// by a trace of carbon only, and everything it exchanges follows that
// growth: the box keeps its carbon, nitrogen and phosphorus, the inorganic
// carbon does not go below zero, and the oxygen follows the carbon fixed.
TEST(PhytoStep, InorganicCarbonExhaustionGuard) {
  Fixture fx;
  fx.m.params.oxygen.prc = 0.1f;
  fx.Set(0, kDIC, 1.0e-6f);
  const float B = fx.At(0, kFirstGroup);
  const Box start = Totals(fx, B);
  fx.Step();
  const double dt = fx.m.run.DTday;
  const auto& w = fx.m.phyto.work;
  EXPECT_FLOAT_EQ(w.growthRate[0], 1.0e-10f * 1000.0f / (40.0f * 10.0f));
  EXPECT_GE(fx.At(0, kDIC) + fx.Rate(0, kDIC) * dt, -1.0e-9);
  EXPECT_LT(fx.Rate(0, kFirstGroup), 0.0f);  // respiration outweighs the trace
  const double fixedC = (1.0 - 0.1) * w.growthRate[0] * 40.0 * B / 1000.0;
  ExpectRelative(fx.Rate(0, kDO), (fixedC - w.respRate[0] * 40.0 * B / 1000.0 * fx.phyto().fres[3]) *
                                      fx.m.params.oxygen.YOC, 1e-4);
  Apply(fx);
  const Box end = Totals(fx, fx.At(0, kFirstGroup));
  ExpectRelative(end.N, start.N, 1e-6);
  ExpectRelative(end.P, start.P, 1e-6);
  ExpectRelative(end.C, start.C, 1e-6);

  Fixture noCarbon;
  noCarbon.m.sw.simInorganicC = false;
  noCarbon.Set(0, kDIC, 1.0e-6f);
  noCarbon.Step();
  EXPECT_EQ(noCarbon.Rate(0, kDIC), 0.0f);
  EXPECT_GT(noCarbon.Rate(0, kFirstGroup), 0.0f);
}

// The flux totals change only on print steps, except the ammonium
// preference, which holds the mean over the groups on every step.
TEST(PhytoStep, FluxTotalsOnPrintSteps) {
  Fixture fx({4, 5});
  fx.in.isPrintStep = false;
  fx.Step();
  const auto& t = fx.m.phyto.flux;
  EXPECT_EQ(t.phyO2Cell, 0.0f);
  EXPECT_EQ(t.phyNH4Cell, 0.0f);
  EXPECT_GT(t.phyNH4PrefCell, 0.0f);
  const float pref = t.phyNH4PrefCell;
  fx.in.isPrintStep = true;
  fx.Step();
  EXPECT_FLOAT_EQ(t.phyNH4PrefCell, pref);
  const double dt = fx.m.run.DTday;
  ExpectRelative(t.phyO2Cell, (fx.Rate(0, kDO)) * dt, 1e-5);
  ExpectRelative(t.phyDICCell, fx.Rate(0, kDIC) * dt, 1e-5);
  ExpectRelative(t.phyNH4Cell + t.phyNO3Cell + t.phyDONCell + t.phyPONCell,
                 (fx.Rate(0, kNH4) + fx.Rate(0, kNO3) + fx.Rate(0, kDON) + fx.Rate(0, kPON)) * dt, 1e-5);
  ExpectRelative(t.phyDOCCell + t.phyPOCCell, (fx.Rate(0, kDOC) + fx.Rate(0, kPOC)) * dt, 1e-5);
}

// Debug lines of a fixed-ratio group, in the order of the stages.
TEST(PhytoStep, DebugLinesFollowTheStages) {
  Fixture fx;
  std::ostringstream debug;
  fx.m.debug.file = &debug;
  fx.m.debug.currentStep = 1;
  bio::DO3DBIOLOGY(fx.m, fx.in, fx.cells, {}, 1);
  const std::vector<std::string> expected = {
      "Start 3D Biology module...",
      "Start phytoplankton calculation",
      "  start algal group  4 : Algae 4: eg. chlorophytes" + std::string(25, ' '),
      "    temperature limitation OK",
      "    nitrogen limitation OK",
      "    phosphorus limitation OK",
      "    light limitation OK",
      "    growth rate OK",
      "  start algal resuspension",
      "  phytoplankton resuspension OK",
      "    resuspension OK",
      "    respiration OK",
      "    salinity limitation OK",
      "    carbon dioxide consumption OK",
      "    oxygen production OK",
      "    Phyto POC/DOC contribution OK",
      "    predation by zooplankton, fish, clams and bivalves OK",
      "    biomass change OK",
      "    nitrogen uptake OK",
      "    phosphorus uptake OK",
      "    DOP/POP excretion/mortality OK",
      "Phytoplankton OK",
      "",
      "3D Biology OK",
      "",
  };
  EXPECT_EQ(testsupport::Lines(debug.str()), expected);
}

// Set-up sizes the work arrays over the cells.
TEST(PhytoStep, SetUpSizesTheWorkArrays) {
  Fixture fx({4}, 3);
  const auto outcome = testsupport::Capture([&] { bio::SETUP_PHYTOPLANKTON(fx.m); });
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(fx.m.phyto.work.fT.size(), 3u);
}

// Groups are visited in the configured order: group 7 first, in the column of
// the first entry, with the constants of group 7.
TEST(PhytoStep, GroupsTakeTheirColumnsByPositionAndConstantsByNumber) {
  Fixture fx({7, 2});
  fx.m.sw.simSilica = true;
  fx.phyto().Pmax[6] = 0.0f;
  fx.Step();
  EXPECT_LT(fx.Rate(0, kFirstGroup), 0.0f);      // group 7 only respires
  EXPECT_GT(fx.Rate(0, kFirstGroup + 1), 0.0f);  // group 2 grows
  // Only the diatom frees silica to the sediment: 0.1/day x 20 x 10 / 1000
  // over 1 m x 10^4 m^2 for an hour.
  EXPECT_NEAR(fx.SedRate(0, kSiO2), 0.02 * 1.0e4 / 24.0, 1e-3);
}

// On print steps the summary row holds the time, each group's new biomass,
// their total at the start of the step; a toxin store writes its own row.
TEST(PhytoStep, SummaryAndToxinRows) {
  Fixture fx({4, 5});
  fx.GiveStore(&peluna::PhytoState::TX, &peluna::Columns::colTX, kTX);
  fx.phyto().IXmin[3] = 0.1f;
  fx.phyto().IXmax[3] = 0.5f;
  std::ostringstream summary, toxin;
  std::ostream* toxinFiles[] = {&toxin};
  fx.in.phytoplanktonWC = &summary;
  fx.in.toxinWC = toxinFiles;
  fx.in.modelTime = 15.5;
  fx.Step();
  const std::string row = summary.str();
  ASSERT_EQ(row.size(), 4u * 10u + 1u);
  EXPECT_EQ(row.substr(0, 10), " 0.155E+02");
  auto field = [&](std::size_t k) { return std::stod(row.substr(10 * k, 10)); };
  EXPECT_NEAR(field(1), 10.0 + fx.Rate(0, kFirstGroup), 0.05);  // three digits
  EXPECT_NEAR(field(2), 10.0 + fx.Rate(0, kFirstGroup + 1), 0.05);
  EXPECT_NEAR(field(3), 20.0, 1e-9);
  const std::string tx = toxin.str();
  ASSERT_EQ(tx.size(), 13u + 4u * 11u + 1u);
  EXPECT_EQ(tx.substr(0, 13), "  0.15500E+02");
  EXPECT_NEAR(std::stod(tx.substr(13, 11)), fx.Rate(0, kTX), 1e-6);

  summary.str("");
  toxin.str("");
  fx.in.isPrintStep = false;
  fx.Step();
  EXPECT_EQ(summary.str(), "");
  EXPECT_EQ(toxin.str(), "");
}

// The metabolite store grows with production and breaks down with
// temperature; a breakdown faster than a daily step empties the store and
// never leaves a negative concentration.
TEST(PhytoStep, ToxinStoreBreaksDownToNothingAtMost) {
  struct Case {
    float mX, DT;  // breakdown per degree and day, step in seconds
    bool emptied;
  };
  for (const Case c : {Case{0.001f, 3600.0f, false}, Case{0.2f, 86400.0f, true}}) {
    SCOPED_TRACE("mX " + std::to_string(c.mX) + ", step " + std::to_string(c.DT));
    Fixture fx;
    fx.GiveStore(&peluna::PhytoState::TX, &peluna::Columns::colTX, kTX);
    fx.SetStep(c.DT);
    fx.phyto().IXmin[3] = 0.1f;
    fx.phyto().IXmax[3] = 0.5f;
    fx.phyto().mX[3] = c.mX;
    fx.Set(0, kTX, 0.05f);
    fx.Step();
    const float after = fx.At(0, kTX) + fx.Rate(0, kTX);
    EXPECT_TRUE(std::isfinite(after));
    if (c.emptied) {
      EXPECT_EQ(after, 0.0f);
    } else {
      EXPECT_GT(after, 0.0f);
      EXPECT_NE(after, 0.05f);
    }
  }
}

// With the integrated series on, every Mean member of the step totals and
// every series mean is the volume-weighted mean of what the Cell member or
// series value holds when each cell in turn is the time-series cell; with it
// off the Mean members stay 0.
TEST(PhytoStep, MeansAreVolumeWeightedCellValues) {
  using Flux = peluna::StepFluxTotals;
  using Series = peluna::PhytoSeries;
  const std::pair<float Flux::*, float Flux::*> fluxes[] = {
      {&Flux::phyO2Cell, &Flux::phyO2Mean},         {&Flux::phyDICCell, &Flux::phyDICMean},
      {&Flux::phyDOCCell, &Flux::phyDOCMean},       {&Flux::phyPOCCell, &Flux::phyPOCMean},
      {&Flux::phyNO3Cell, &Flux::phyNO3Mean},       {&Flux::phyNH4Cell, &Flux::phyNH4Mean},
      {&Flux::phyNH4PrefCell, &Flux::phyNH4PrefMean}, {&Flux::phyDONCell, &Flux::phyDONMean},
      {&Flux::phyPONCell, &Flux::phyPONMean},       {&Flux::phyNFixCell, &Flux::phyNFixMean},
      {&Flux::phyPO4Cell, &Flux::phyPO4Mean},       {&Flux::phyDOPCell, &Flux::phyDOPMean},
      {&Flux::phyPOPCell, &Flux::phyPOPMean},
  };
  const std::pair<float Series::*, float Series::*> series[] = {
      {&Series::fN, &Series::fNMean},         {&Series::fP, &Series::fPMean},
      {&Series::fLight, &Series::fLightMean}, {&Series::fT, &Series::fTMean},
      {&Series::fSi, &Series::fSiMean},       {&Series::growth, &Series::growthMean},
      {&Series::resuspension, &Series::resuspensionMean},
  };
  // A nitrogen fixer (group 3) and a diatom in two cells of different volume
  // and nutrients.
  auto make = [] {
    auto fx = std::make_unique<Fixture>(std::vector<int>{3, 6}, 2);
    fx->m.phyto.NF.idx[2] = 1;
    fx->m.phyto.NF.count = 1;
    fx->phyto().NFixationRate[2] = 0.5f;
    fx->m.sw.simSilica = true;
    fx->area[1] = 3.0e4f;
    fx->T[1] = 12.0f;
    fx->Set(1, kNH4, 0.02f);
    fx->Set(1, kPO4, 0.004f);
    fx->Set(1, kFirstGroup, 4.0f);
    return fx;
  };
  std::vector<float> cellFlux[2], cellSeries[2];
  for (int ts = 0; ts < 2; ++ts) {
    auto fx = make();
    fx->in.tsPos = ts;
    fx->Step();
    for (const auto& [cell, mean] : fluxes) {
      cellFlux[ts].push_back(fx->m.phyto.flux.*cell);
      EXPECT_EQ(fx->m.phyto.flux.*mean, 0.0f);
    }
    for (const auto& [value, mean] : series) cellSeries[ts].push_back(fx->m.phyto.series.*value);
  }
  auto fx = make();
  fx->m.config.itsf = true;
  fx->Step();
  auto weighted = [](float a, float b) { return (a * 1.0f + b * 3.0f) / 4.0f; };
  for (std::size_t j = 0; j < std::size(fluxes); ++j) {
    const float expected = weighted(cellFlux[0][j], cellFlux[1][j]);
    EXPECT_NEAR(fx->m.phyto.flux.*fluxes[j].second, expected, 1e-5f * std::max(1.0f, std::abs(expected))) << j;
    EXPECT_NE(cellFlux[0][j], cellFlux[1][j]) << j;  // the cells differ, so the weights show
  }
  for (std::size_t j = 0; j < std::size(series); ++j) {
    const float expected = weighted(cellSeries[0][j], cellSeries[1][j]);
    EXPECT_NEAR(fx->m.phyto.series.*series[j].second, expected, 1e-5f * std::max(1.0f, std::abs(expected))) << j;
  }
}

// Groups of one respiration rate and temperature coefficient share a
// respiration cache; different constants keep their own. Step after step,
// with temperatures that change and a cell where the first group sits at its
// minimum (and takes no rate), the second group's rate is bit for bit the
// evaluation at each cell's temperature, and every cache entry holds the
// response at its own temperature.
TEST(PhytoStep, GroupsOfOneRespirationShareTheirTemperatureResponses) {
  Fixture fx({4, 7}, 4);
  auto& ph = fx.phyto();
  auto& caches = fx.m.phyto.temperatureFactors.respiration;
  EXPECT_EQ(&bio::RespirationCache(fx.m, 0), &caches[3]);
  EXPECT_EQ(&bio::RespirationCache(fx.m, 1), &caches[3]);
  ph.vR[6] = 1.06f;
  EXPECT_EQ(&bio::RespirationCache(fx.m, 1), &caches[6]);
  ph.vR[6] = ph.vR[3];
  ph.kr[6] = 0.2f;
  EXPECT_EQ(&bio::RespirationCache(fx.m, 1), &caches[6]);
  ph.kr[6] = ph.kr[3];

  fx.m.phyto.phytoMinBiomass[3] = 1.0f;
  const std::vector<std::vector<float>> steps{
      {14.0f, 14.0f, 9.5f, 9.5f}, {14.5f, 14.0f, 9.5f, 9.0f}, {15.0f, 15.0f, 15.0f, 9.0f}, {14.0f, 14.0f, 9.5f, 9.5f}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    fx.T = steps[i];
    fx.in.temperature = fx.T;
    fx.Set(1, kFirstGroup, 0.5f);  // raised to the minimum of group 4: no rate for it there
    fx.Step(static_cast<std::int64_t>(i + 1));
    std::vector<float> expected(4);
    bio::PHYTORESPIRATION(expected, fx.m, 7, fx.T);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(fx.m.phyto.work.respRate[k]), std::bit_cast<std::uint32_t>(expected[k]))
          << "step " << i << ", cell " << k;
    }
    const auto& cache = caches[3];
    for (std::size_t c = 0; c < cache.T.size(); ++c) {
      if (std::isnan(cache.T[c])) continue;  // never computed
      std::vector<float> one(1);
      bio::PHYTORESPIRATION(one, fx.m, 4, std::vector<float>{cache.T[c]});
      EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(cache.value[c])), std::bit_cast<std::uint32_t>(one[0]))
          << "step " << i << ", cell " << c;
    }
    EXPECT_TRUE(caches[6].T.empty());
  }
}

// Where the step turns the settled biomass into sediment carbon and clears
// it, the pass leaves the floor of the sediment points to the conversion. The
// step ends bit for bit as when every point is floored first, at a converting
// step and at one that is not: the settled stores as the step record's
// changes leave them, everything else as it is. A converting step takes no resuspension rate,
// and its gain is the growth. A group with an internal store, whose bounds
// read the floored settled biomass, and a run with geochemical components
// keep the floor in the pass.
TEST(PhytoStep, SettledFloorLeftToTheConversionMatchesTheFullFloor) {
  struct Case {
    std::int64_t step;
    bool left;  // the floor left to the conversion
  };
  for (const Case c : {Case{4, true}, Case{5, false}}) {
    SCOPED_TRACE(testing::Message() << "step " << c.step);
    auto prepare = [&](Fixture& fx) {
      fx.m.phyto.phytoMinBiomass[3] = 1.0f;
      fx.m.run.phytoSurvivalSteps.fill(2);  // the settled store converts at even steps
      fx.m.hw.resuf = true;
      fx.m.WQ3F.buf(0, 4) = 0.5f;  // bottom stress, for the steps that resuspend
      // Point 0 lies below the bottom cell; points 1 and 2 below no listed
      // cell, and point 2 has no bed (above the water).
      fx.sedArea = {1.0e4f, 1.0e4f, 0.0f};
      fx.in.sedArea = fx.sedArea;
      const int cols = fx.m.cols.na3d;
      fx.m.WQ3D.sed.Allocate(3, cols);
      fx.m.WQ3F.sed.Allocate(3, cols);
      const float settled[] = {0.25f, 0.5f, 3.0f};
      for (int p = 0; p < 3; ++p) {
        fx.m.WQ3D.sed(p, kFirstGroup) = settled[p];
        fx.m.WQ3D.sed(p, kIN) = 0.002f * static_cast<float>(p + 1);
      }
      fx.Set(1, kFirstGroup, 0.5f);
    };
    Fixture left({4}, 4), floored({4}, 4);
    prepare(left);
    prepare(floored);
    EXPECT_EQ(bio::SettledFloorLeftToConversion(left.m, bio::GroupAt(left.m, 0), c.step), c.left);
    for (int p = 0; p < 2; ++p) {  // the points with a bed
      double& x = floored.m.WQ3D.sed(p, kFirstGroup);
      if (x < 1.0) x = 1.0;
    }
    left.Step(c.step);
    floored.Step(c.step);

    auto expectSame = [](const auto& a, const auto& b, const char* name) {
      ASSERT_EQ(a.rows(), b.rows());
      ASSERT_EQ(a.cols(), b.cols());
      for (int r = 0; r < a.rows(); ++r) {
        for (int col = a.firstCol(); col < a.firstCol() + a.cols(); ++col) {
          EXPECT_EQ(a(r, col), b(r, col))
              << name << " row " << r << ", column " << col;
        }
      }
    };
    // The settled stores take their changes, as the update of the state
    // does (never below 0).
    for (auto* fx : {&left, &floored}) {
      auto& sed = fx->m.WQ3D.sed;
      auto& change = fx->m.WQ3F.sed;
      for (int r = 0; r < sed.rows(); ++r) {
        for (int col = sed.firstCol(); col < sed.firstCol() + sed.cols(); ++col) {
          sed(r, col) = std::max(sed(r, col) + change(r, col), 0.0);
          change(r, col) = 0.0;
        }
      }
    }
    const auto& L = std::as_const(left.m);
    const auto& F = std::as_const(floored.m);
    expectSame(L.WQ3D.a3d, F.WQ3D.a3d, "WQ3D.a3d");
    expectSame(L.WQ3D.sed, F.WQ3D.sed, "WQ3D.sed");
    expectSame(L.WQ3F.a3d, F.WQ3F.a3d, "WQ3F.a3d");
    expectSame(L.WQ3F.buf, F.WQ3F.buf, "WQ3F.buf");
    const bool converted = c.step % 2 == 0;
    EXPECT_EQ(L.WQ3D.sed(2, kFirstGroup), converted ? 0.0f : 3.0f);
    if (converted) {
      EXPECT_GT(L.WQ3D.sed(0, kPOC), 0.0f);
      // No resuspension rate: the gain is the growth, as the rate of 0 per
      // unit biomass would leave it.
      const auto& w = L.phyto.work;
      for (std::size_t k = 0; k < 4; ++k) {
        const float full = (w.B[k] > 0.0f ? 0.0f / w.B[k] : 0.0f) + w.growthRate[k];
        EXPECT_EQ(std::bit_cast<std::uint32_t>(w.gainRate[k]), std::bit_cast<std::uint32_t>(full)) << "cell " << k;
      }
    }
  }

  Fixture fx({4}, 2);
  fx.m.run.phytoSurvivalSteps.fill(2);
  EXPECT_FALSE(bio::SettledFloorLeftToConversion(fx.m, bio::GroupAt(fx.m, 0), 0));  // step 0 never converts
  fx.m.sw.simOrgChm = true;
  EXPECT_FALSE(bio::SettledFloorLeftToConversion(fx.m, bio::GroupAt(fx.m, 0), 4));
  fx.m.sw.simOrgChm = false;
  fx.GiveStore(&peluna::PhytoState::IN, &peluna::Columns::colIN, kIN);
  EXPECT_FALSE(bio::SettledFloorLeftToConversion(fx.m, bio::GroupAt(fx.m, 0), 4));
}

// The points with a bed are listed in the step for every group: a step after
// the lake's level changed them, in the same area array, floors the settled
// biomass of the points that have a bed then, and only those.
TEST(PhytoStep, SettledFloorFollowsTheBedFromStepToStep) {
  Fixture fx({4}, 4);
  const float minB = 1.0f;
  fx.m.phyto.phytoMinBiomass[3] = minB;
  const int cols = fx.m.cols.na3d;
  fx.m.WQ3D.sed.Allocate(3, cols);
  fx.m.WQ3F.sed.Allocate(3, cols);
  fx.sedArea = {1.0e4f, 0.0f, 1.0e4f};
  fx.in.sedArea = fx.sedArea;
  auto settled = [&](int p) -> double& { return fx.m.WQ3D.sed(p, kFirstGroup); };
  struct Case {
    std::vector<float> area;      // the bed areas of the step, written in place
    std::vector<double> expected;  // the settled biomass after the step's floor
  };
  const Case steps[] = {
      {{1.0e4f, 0.0f, 1.0e4f}, {minB, 0.25, minB}},
      {{2.0e4f, 0.0f, 5.0e3f}, {minB, 0.25, minB}},  // other areas, the same points
      {{1.0e4f, 3.0e3f, 0.0f}, {minB, minB, 0.25}},  // point 1 gains its bed, point 2 loses it
      {{0.0f, 0.0f, 0.0f}, {0.25, 0.25, 0.25}},
  };
  std::int64_t step = 1;
  for (const Case& c : steps) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    std::copy(c.area.begin(), c.area.end(), fx.sedArea.begin());
    for (int p = 0; p < 3; ++p) settled(p) = 0.25;
    fx.Step(step++);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(settled(p), c.expected[static_cast<std::size_t>(p)]) << "point " << p;
  }
}

// Over a bed table of 29 points, which the step tests eight at a time where
// the processor can: the floor reaches exactly the points whose area lies
// above 0, in a block with beds at both its ends, a block without a bed
// (areas of +0, -0, below 0 and no number), a block with one bed and the
// short block at the end of the table.
TEST(PhytoStep, SettledFloorReachesEveryBedOfALongTable) {
  Fixture fx({4}, 4);
  const float minB = 1.0f;
  fx.m.phyto.phytoMinBiomass[3] = minB;
  const int cols = fx.m.cols.na3d;
  constexpr int kPoints = 29;
  fx.m.WQ3D.sed.Allocate(kPoints, cols);
  fx.m.WQ3F.sed.Allocate(kPoints, cols);
  fx.sedArea.assign(kPoints, 0.0f);
  for (int p : {0, 7, 19, 24, 28}) fx.sedArea[static_cast<std::size_t>(p)] = 1.0e3f * static_cast<float>(p + 1);
  fx.sedArea[9] = -0.0f;
  fx.sedArea[11] = -4.0f;
  fx.sedArea[14] = std::nanf("");
  fx.sedArea[26] = 1.0e-30f;
  fx.in.sedArea = fx.sedArea;
  for (int p = 0; p < kPoints; ++p) fx.m.WQ3D.sed(p, kFirstGroup) = 0.25;
  fx.Step(1);
  for (int p = 0; p < kPoints; ++p) {
    const bool bed = fx.sedArea[static_cast<std::size_t>(p)] > 0.0f;
    EXPECT_EQ(fx.m.WQ3D.sed(p, kFirstGroup), bed ? minB : 0.25) << "point " << p;
  }
}

// Down a list of 19 cells, which the step tests eight at a time where the
// processor can: the cells below the minimum biomass (in the first block, the
// second and the short block at the end) are raised to it and no other is
// touched, and the floor ledger of the group's column holds what was added,
// by the cells' volumes.
TEST(PhytoStep, MinimumBiomassDownALongListIntoTheLedger) {
  constexpr int kCells = 19;
  Fixture fx({4}, kCells);
  const float minB = 1.0f;
  fx.m.phyto.phytoMinBiomass[3] = minB;
  fx.m.WQ3D.floorAdded.assign(static_cast<std::size_t>(fx.m.cols.na3d), 0.0);
  const std::vector<std::pair<int, float>> below{{3, 0.5f}, {12, -0.25f}, {17, 0.0f}};
  for (int c = 0; c < kCells; ++c) fx.Set(c, kFirstGroup, 2.0f);
  for (const auto& [c, B] : below) fx.Set(c, kFirstGroup, B);
  fx.m.WQ3D.sed(0, kFirstGroup) = minB;  // the bed's settled store at the minimum: the ledger holds the water's
  fx.Step(1);
  double added = 0.0;
  for (const auto& [c, B] : below) {
    added += (static_cast<double>(minB) - B) * peluna_utilities::CellVolume(fx.m.grid.DWQ, fx.m.run.DriverID, c);
  }
  for (int c = 0; c < kCells; ++c) {
    const bool raised = std::any_of(below.begin(), below.end(), [c](const auto& b) { return b.first == c; });
    EXPECT_EQ(fx.At(c, kFirstGroup), raised ? minB : 2.0f) << "cell " << c;
  }
  EXPECT_NEAR(fx.m.WQ3D.floorAdded[static_cast<std::size_t>(kFirstGroup - 1)], added, 1e-9 * added);
}

// Every cell of a step the same to the bit wherever it stands in the list:
// 19 cells stepped together (whole blocks of eight and a short one, which
// the step takes several cells at a time where the processor can) and each
// stepped alone from the same state, every column's rate compared. The
// cells: a mixed layer of one temperature over a gradient, light fading
// with depth, nutrients that vary, a cell below the minimum biomass, two
// dark cells just above it, which their respiration takes below it, and a
// cell whose inorganic carbon runs out within the step.
TEST(PhytoStep, EachCellAsItIsSteppedAlone) {
  constexpr int kCells = 19;
  Fixture fx({4}, kCells);
  fx.m.phyto.phytoMinBiomass[3] = 0.05f;
  for (int c = 0; c < kCells; ++c) {
    const auto u = static_cast<std::size_t>(c);
    fx.T[u] = c < 6 ? 18.5f : 18.5f - 0.4f * static_cast<float>(c);
    fx.Set(c, kFirstGroup, c == 9 ? 0.01f : 0.5f + 0.1f * static_cast<float>(c));
    fx.Set(c, kNH4, 0.02f + 0.01f * static_cast<float>(c % 5));
    fx.Set(c, kNO3, 0.1f + 0.02f * static_cast<float>(c % 3));
    fx.Set(c, kPO4, 0.005f * static_cast<float>(1 + c % 4));
  }
  for (int c : {4, 13}) {
    fx.Set(c, kFirstGroup, 0.0501f);
    fx.top[static_cast<std::size_t>(c)] = 0.0f;
    fx.bot[static_cast<std::size_t>(c)] = 0.0f;
  }
  fx.Set(2, kDIC, 1.0e-9f);
  const auto water = fx.m.WQ3D.a3d;
  const auto bed = fx.m.WQ3D.sed;
  // A first step fills the temperature caches, which the second then reads.
  fx.Step(1);
  fx.m.WQ3D.a3d = water;
  fx.m.WQ3D.sed = bed;
  fx.Step(1);
  const auto together = fx.m.WQ3F.a3d;
  EXPECT_GT(together(0, kFirstGroup), 0.0f);  // the cells grow
  EXPECT_EQ(together(4, kFirstGroup), fx.m.phyto.phytoMinBiomass[3] - 0.0501f);  // the dark ones fall to the minimum
  EXPECT_LT(together(2, kFirstGroup), 0.0f);  // a trace of growth only: respiration wins
  const auto all = fx.cells;
  for (int c = 0; c < kCells; ++c) {
    fx.m.WQ3D.a3d = water;
    fx.m.WQ3D.sed = bed;
    fx.cells = {c};
    fx.Step(1);
    for (int col = 1; col <= fx.m.cols.na3d; ++col) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(fx.Rate(0, col)), std::bit_cast<std::uint32_t>(together(c, col)))
          << "cell " << c << ", column " << col;
    }
  }
  fx.cells = all;
}
