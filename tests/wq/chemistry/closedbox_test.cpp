// A closed box of water: one cell, calm air, no settling, resuspension,
// sediment release or sediment oxygen demand. A phytoplankton group that
// grows and dies enters its uptake and excretion as rates in the step record
// (where the phytoplankton step puts them); the oxygen, carbon and nutrient
// steps then run in the step's order. Total phosphorus and carbon stay
// constant, total nitrogen changes only by denitrification, and oxygen
// changes only by what the carbon and nitrogen turnover produce and use.
#include <gtest/gtest.h>

#include <vector>

#include "chemistry_fixture.hpp"

namespace {

using chemtest::Column;
using chemtest::Options;

struct Phyto {
  double growth = 0.3;  // /day
  double loss = 0.1;    // /day
  double fdom = 0.4;    // share of the loss that is dissolved
  double INcon = 0.15;  // N per unit of biomass
  double IPcon = 0.02;  // P per unit of biomass
  double pNH4 = 0.5;    // share of the N uptake taken as ammonium
};

class ClosedBox : public ::testing::Test {
 protected:
  Column box{Options{.layers = 1, .refractory = true, .bacteria = true, .inorganicC = true, .phyto = 1}};
  Phyto phy;
  std::vector<float> pCO2{0.00035f};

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
    p.phyto.INcon[0] = static_cast<float>(phy.INcon);
    p.phyto.IPcon[0] = static_cast<float>(phy.IPcon);
    box.T = {16.0f};
    box.uva = {30.0f};
    box.Bind();
    box.ph.printStep = true;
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
    const double B = box.state(0, c.colPhyto[0]);
    const double g = phy.growth * B;
    const double l = phy.loss * B;
    auto rate = [&](int col, double r) { box.step(0, col) += static_cast<float>(r); };
    // The phytoplankton's exchanges as rates per day.
    rate(c.colDIC, -g);
    rate(c.colDO, g * m.params.oxygen.YOC);
    rate(c.colNH4, -g * phy.INcon * phy.pNH4);
    rate(c.colNO3, -g * phy.INcon * (1.0 - phy.pNH4));
    rate(c.colPO4, -g * phy.IPcon);
    rate(c.colDOC[0], l * phy.fdom);
    rate(c.colPOC[0], l * (1.0 - phy.fdom));
    rate(c.colDON[0], l * phy.fdom * phy.INcon);
    rate(c.colPON[0], l * (1.0 - phy.fdom) * phy.INcon);
    rate(c.colDOP[0], l * phy.fdom * phy.IPcon);
    rate(c.colPOP[0], l * (1.0 - phy.fdom) * phy.IPcon);
    rate(c.colPhyto[0], g - l);
    lastPhotosynthesis = g * m.params.oxygen.YOC * m.run.DTday;

    auto DO = peluna_oxygen::OXYGEN(m, box.ph, box.cells);
    box.step(0, c.colDO) = DO[0];
    // The carbon step, with the partial pressure the geochemistry would give.
    peluna_carbon::CALCPOC(m, box.ph, box.cells, box.points);
    peluna_carbon::CALCDOC(m, box.ph, box.cells);
    peluna_carbon::HETEROTROPHICBACTERIA(m, box.ph, box.cells, box.points);
    peluna_carbon::CALCDIC(m, box.ph, box.cells, pCO2);
    peluna_nutrients::DONUTRIENTS(m, box.ph, box.cells, box.points);
    // What the phytoplankton and the geochemistry close themselves.
    for (const int col : {c.colPhyto[0], c.colDIC}) {
      box.step(0, col) = box.state(0, col) + m.run.DTday * box.step(0, col);
    }
    box.step(0, c.colPH) = box.state(0, c.colPH);
    box.Update();
  }

  double lastPhotosynthesis = 0.0;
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
    const double expectDO = DO0 + lastPhotosynthesis + o.oxygen.nitrification.ts - o.carbon.CarbonO2Demand.ts;
    ASSERT_NEAR(box.state(0, c.colDO), expectDO, 1e-5) << "step " << s;
  }
  const double denitrified = box.m.nutrients.derived.DENIT[0];
  EXPECT_GT(denitrified, 0.0);
  EXPECT_GT(box.m.nutrients.derived.NITRF[0], 0.0f);
  EXPECT_NEAR(Total(peluna_nutrients::RETURNTOTALPHOSPHORUS), TP0, 1e-5 * TP0);
  EXPECT_NEAR(Total(peluna_nutrients::RETURNTOTALNITROGEN) + denitrified, TN0, 1e-5 * TN0);
  EXPECT_NEAR(TotalCarbon(), TC0, 1e-5 * TC0);
  // The cycles turned over: the bacteria and the dissolved pools moved.
  EXPECT_NE(box.state(0, c.colBAC), 0.5f);
  EXPECT_NE(box.state(0, c.colNO3), 0.5f);
}

}  // namespace
