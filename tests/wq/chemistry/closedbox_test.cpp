// A closed box of water: one cell, calm air, no settling, resuspension,
// sediment release or sediment oxygen demand. One phytoplankton group of
// fixed nutrient ratios grows in the light on the box's nutrients and loses
// to respiration and mortality (the phytoplankton step puts its exchanges
// into the step record); the oxygen, carbon and nutrient steps then run in
// the step's order. Total phosphorus and carbon stay
// constant, total nitrogen changes only by denitrification, and oxygen
// changes only by what the carbon and nitrogen turnover produce and use.
#include <gtest/gtest.h>

#include <vector>

#include "chemistry_fixture.hpp"
#include "wq/biology/peluna_3dbiology_phyto.hpp"

namespace {

using chemtest::Column;
using chemtest::Options;

class ClosedBox : public ::testing::Test {
 protected:
  Column box{Options{.layers = 1, .refractory = true, .bacteria = true, .inorganicC = true, .phyto = 1}};
  std::vector<float> pCO2{0.00035f};
  // What the phytoplankton step reads of the box: water, light and geometry.
  std::vector<float> rho{998.0f}, parTop{300.0f}, parBot{200.0f}, parKd{0.4f};
  std::vector<int> surfaceOf{0}, KM1{0};
  peluna::BioStepInputs in;
  std::int64_t stepNumber = 0;

  void SetUp() override {
    auto& m = box.m;
    auto& p = m.params;
    p.cnp.POPmax = p.cnp.PONmax = p.cnp.POCmax = {0.08f, 0.01f};
    p.cnp.DOPmax = p.cnp.DONmax = p.cnp.DOCmax = {0.2f, 0.02f};
    p.cnp.koNH = 0.2f;
    p.cnp.vON = 1.08f;
    p.cnp.KOn = 2.0f;
    p.cnp.YNH = 4.57f;
    p.cnp.koN2 = 0.3f;
    p.cnp.vN2 = 1.08f;
    p.cnp.KN2 = 3.0f;
    p.cnp.kSWNP = 0.001f;
    p.bac = {.krB = 0.1f, .PbPOC = {0.6f, 0.3f}, .PbDOC = {0.7f, 0.4f}, .kexB = 0.1f, .kOCB = 0.5f, .KDOB = 1.0f,
             .fanB = 0.3f};
    p.temperature.vT[peluna_params::kTempSlotBacteria] = 1.06f;
    p.oxygen.YOC = 2.67f;
    // Group 4, carbon units: growth 1.5/day at 20 degC limited by light and
    // nutrients, respiration 0.1/day of which 70 % as mortality; N and P at
    // fixed ratios to carbon.
    m.config.aphy = {4};
    const std::size_t g = 3;
    p.temperature.vT[g] = 1.05f;
    p.nutrient.KN[g] = 0.05f;
    p.nutrient.KP[g] = 0.005f;
    p.biocon.algt[g] = 2;
    p.biocon.IK[g] = 100.0f;
    p.biocon.Ist[g] = 200.0f;
    p.biocon.Ycc[g] = 1.0f;
    p.biocon.Sop[g] = 5.0f;
    p.biocon.Bep[g] = 1.0f;
    p.phyto.Pmax[g] = 1.5f;
    p.phyto.kr[g] = 0.1f;
    p.phyto.vR[g] = 1.05f;
    p.phyto.fres[g] = 0.7f;
    p.phyto.fdom[g] = 0.4f;
    p.phyto.INcon[g] = 0.15f;
    p.phyto.IPcon[g] = 0.02f;
    p.phyto.maxSP[g] = 30.0f;
    p.phyto.KTPy[g] = 10.0f;
    p.phyto.tcpy[g] = 0.05f;
    m.sw.simPhyto = true;
    m.phyto.phytoUnitFactor = 1.0f;
    m.phyto.fixedYcc.fill(true);
    m.phyto.gsDefaulted = true;
    m.run.phytoSurvivalSteps.fill(240);
    m.phyto.work.Resize(1);
    m.WQ3F.buf.Allocate(1, 4);
    box.T = {16.0f};
    box.uva = {30.0f};
    box.Bind();
    box.ph.printStep = true;
    in.temperature = box.T;
    in.salinity = box.S;
    in.density = rho;
    in.DZ = box.DZ;
    in.layerArea = box.area;
    in.parTop = parTop;
    in.parBot = parBot;
    in.parKd = parKd;
    in.bot2sed = box.bot2sed;
    in.surfaceOf = surfaceOf;
    in.KM1 = KM1;
    in.sed2bot = box.sed2bot;
    in.sedArea = box.sedArea;
    in.surfaceShortwave = 400.0f;
    in.isPrintStep = true;
    m.nutrients.derived.nutDerivedOn = true;
    m.nutrients.derived.NITRF.assign(1, 0.0f);
    m.nutrients.derived.DENIT.assign(1, 0.0f);

    const auto& c = m.cols;
    const std::pair<int, float> start[] = {
        {c.colDO, 8.0f},       {c.colPO4, 0.05f},     {c.colNH4, 0.1f},      {c.colNO3, 0.5f},
        {c.colDOC[0], 3.0f},   {c.colDOC[1], 5.0f},   {c.colPOC[0], 1.0f},   {c.colPOC[1], 1.0f},
        {c.colDOP[0], 0.05f},  {c.colDOP[1], 0.05f},  {c.colPOP[0], 0.05f},  {c.colPOP[1], 0.05f},
        {c.colDON[0], 0.3f},   {c.colDON[1], 0.3f},   {c.colPON[0], 0.2f},   {c.colPON[1], 0.2f},
        {c.colBAC, 0.5f},      {c.colDIC, 20.0f},     {c.colPH, 7.5f},       {c.colPhyto[0], 1.0f}};
    for (const auto& [col, v] : start) box.state(0, col) = v;
  }

  double TotalCarbon() {
    const auto& c = box.m.cols;
    double t = 0.0;
    for (const int col : {c.colDOC[0], c.colDOC[1], c.colPOC[0], c.colPOC[1], c.colBAC, c.colDIC, c.colPhyto[0]}) {
      t += box.state(0, col);
    }
    return t;
  }
  double Total(void (*fn)(const peluna::Model&, std::span<const float>, std::span<float>)) {
    std::vector<float> v(1);
    fn(box.m, box.DZ, v);
    return v[0];
  }

  // One water-quality step of the box.
  void Step() {
    auto& m = box.m;
    const auto& c = m.cols;
    m.WQ3F.a3d.Clear();
    m.WQ3F.sed.Clear();
    peluna_3dbiology::PHYTOPLANKTON(m, in, box.cells, ++stepNumber);
    auto DO = peluna_oxygen::OXYGEN(m, box.ph, box.cells);
    box.step(0, c.colDO) = DO[0];
    // The carbon step, with the partial pressure the geochemistry would give.
    peluna_carbon::CALCPOC(m, box.ph, box.cells, box.points);
    peluna_carbon::CALCDOC(m, box.ph, box.cells);
    peluna_carbon::HETEROTROPHICBACTERIA(m, box.ph, box.cells, box.points);
    peluna_carbon::CALCDIC(m, box.ph, box.cells, pCO2);
    peluna_nutrients::DONUTRIENTS(m, box.ph, box.cells, box.points);
    // What the geochemistry closes, and the biomass, whose column holds the
    // change over the step.
    box.step(0, c.colDIC) = box.state(0, c.colDIC) + m.run.DTday * box.step(0, c.colDIC);
    box.step(0, c.colPhyto[0]) += box.state(0, c.colPhyto[0]);
    box.step(0, c.colPH) = box.state(0, c.colPH);
    box.Update();
  }

};

TEST_F(ClosedBox, ConservesPhosphorusNitrogenAndCarbon) {
  const double TP0 = Total(peluna_nutrients::RETURNTOTALPHOSPHORUS);
  const double TN0 = Total(peluna_nutrients::RETURNTOTALNITROGEN);
  const double TC0 = TotalCarbon();
  const auto& c = box.m.cols;
  for (int s = 0; s < 100; ++s) {
    const double DO0 = box.state(0, c.colDO);
    Step();
    const auto& o = box.m.nutrients;
    // Oxygen: photosynthesis less what mineralisation, respiration and
    // nitrification used.
    const double expectDO =
        DO0 + box.m.phyto.flux.phyO2Cell + o.oxygen.nitrification.ts - o.carbon.CarbonO2Demand.ts;
    ASSERT_NEAR(box.state(0, c.colDO), expectDO, 1e-5) << "step " << s;
  }
  const double denitrified = box.m.nutrients.derived.DENIT[0];
  EXPECT_GT(denitrified, 0.0);
  EXPECT_GT(box.m.nutrients.derived.NITRF[0], 0.0f);
  EXPECT_NEAR(Total(peluna_nutrients::RETURNTOTALPHOSPHORUS), TP0, 1e-5 * TP0);
  EXPECT_NEAR(Total(peluna_nutrients::RETURNTOTALNITROGEN) + denitrified, TN0, 1e-5 * TN0);
  EXPECT_NEAR(TotalCarbon(), TC0, 1e-5 * TC0);
  // The cycles turned over: the group grew on the box's nutrients, and the
  // bacteria and the dissolved pools moved.
  EXPECT_GT(box.state(0, c.colPhyto[0]), 1.0f);
  EXPECT_LT(box.m.phyto.flux.phyPO4Cell, 0.0f);
  EXPECT_NE(box.state(0, c.colBAC), 0.5f);
  EXPECT_NE(box.state(0, c.colNO3), 0.5f);
}

}  // namespace
