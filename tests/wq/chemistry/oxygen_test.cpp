#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "chemistry_fixture.hpp"

namespace {

using chemtest::Column;
using chemtest::Options;
namespace ox = peluna_oxygen;

TEST(OxygenSaturation, PressureCorrectionForAltitudeAndVapour) {
  for (const float air : {-5.0f, 20.0f, 35.0f}) {
    const auto sea = ox::SaturationPressure(0.0f, air);
    EXPECT_NEAR(sea.P, 101.325f, 1e-4);
    EXPECT_NEAR(sea.Cp, 1.0f, 1e-6) << air;
  }
  const auto high = ox::SaturationPressure(1000.0f, 20.0f);
  EXPECT_NEAR(high.P, 89.86f, 0.01);
  EXPECT_NEAR(high.Pw, 2.338f, 0.001);
  EXPECT_NEAR(high.Cp, 0.8842f, 0.0001);
  // No vapour in air below absolute zero.
  EXPECT_FLOAT_EQ(ox::SaturationPressure(0.0f, -300.0f).Pw, 0.0f);
}

TEST(Nitrification, PHFactor) {
  const std::vector<float> pH = {4.0f, 5.5f, 6.3f, 7.1f, 7.5f, 7.9f, 8.45f, 9.0f, 9.5f};
  const std::vector<float> want = {0.0f, 0.0f, 0.532f, 1.0f, 1.0f, 1.0f, 0.75f, 0.0f, 0.0f};
  std::vector<float> f(pH.size());
  ox::NITRFPHFUNCTION(f, pH);
  for (std::size_t i = 0; i < pH.size(); ++i) EXPECT_NEAR(f[i], want[i], 1e-3) << pH[i];
}

// Calm air exchanges nothing; an empty cell under a strong wind gains at most
// the saturation in one step, and water at saturation exchanges nothing.
TEST(Reaeration, WindDrivesTheWaterTowardsSaturation) {
  Column calm(Options{.layers = 1});
  calm.state(0, calm.m.cols.colDO) = 4.0f;
  EXPECT_FLOAT_EQ(ox::OXYGEN(calm.m, calm.ph, calm.cells)[0], 4.0f);

  Column windy(Options{.layers = 1});
  windy.wind = {20.0f};
  windy.DZ = {0.01f};
  windy.Bind();
  windy.state(0, windy.m.cols.colDO) = 0.0f;
  const float Csat = ox::OXYGEN(windy.m, windy.ph, windy.cells)[0];
  EXPECT_NEAR(Csat, 9.0676f, 0.001f);  // fresh water at 20 degC, sea level: 6.3515 ml/L

  windy.DZ = {1.0f};
  windy.Bind();
  windy.state(0, windy.m.cols.colDO) = Csat;
  EXPECT_NEAR(ox::OXYGEN(windy.m, windy.ph, windy.cells)[0], Csat, 1e-5f);

  // Supersaturated water loses, but never more than it holds.
  windy.DZ = {0.01f};
  windy.Bind();
  windy.state(0, windy.m.cols.colDO) = 30.0f;
  EXPECT_FLOAT_EQ(ox::OXYGEN(windy.m, windy.ph, windy.cells)[0], 1.0e-10f);
}

// Nitrification turns ammonium into nitrate, uses YNH oxygen per unit of
// nitrogen and is reported as a positive amount.
TEST(Nitrification, MovesAmmoniumToNitrateUsingOxygen) {
  for (const bool geochem : {false, true}) {
    Column col(Options{.layers = 1, .inorganicC = true});
    auto& k = col.m.cols;
    auto& cnp = col.m.params.cnp;
    cnp.koNH = 0.1f;
    cnp.vON = 1.08f;
    cnp.KOn = 2.0f;
    cnp.YNH = 4.57f;
    col.m.sw.simGeochem = geochem;
    col.m.nutrients.derived.nutDerivedOn = true;
    col.m.nutrients.derived.NITRF.assign(1, 0.0f);
    col.ph.printStep = true;
    col.state(0, k.colNH4) = 1.0f;
    col.state(0, k.colDO) = 8.0f;
    col.state(0, k.colPH) = 8.45f;
    const float factor = geochem ? 0.75f : 1.0f;
    const float rate = 0.1f * 8.0f / 10.0f * factor;  // N per day
    const float dt = col.m.run.DTday;
    const float DO = ox::OXYGEN(col.m, col.ph, col.cells)[0];
    EXPECT_NEAR(col.step(0, k.colNH4), -rate, 1e-6);
    EXPECT_NEAR(col.step(0, k.colNO3), rate, 1e-6);
    EXPECT_NEAR(DO, 8.0f - 4.57f * rate * dt, 1e-5);
    EXPECT_NEAR(col.m.nutrients.derived.NITRF[0], rate * dt, 1e-7);
    EXPECT_NEAR(col.m.phyto.flux.nitrifiedNCell, rate * dt, 1e-7);
  }
}

// The static demand acts on the bottom cell of the water column only, never
// takes more than the cell holds and releases its carbon as DIC.
TEST(SedimentOxygenDemand, TakesOxygenAtTheBottom) {
  Column col(Options{.layers = 2, .inorganicC = true, .candi = false});
  auto& k = col.m.cols;
  auto& sed = col.m.params.sediment;
  sed.rSOs = 2.0f;
  sed.KSOs = 0.0f;
  sed.Thetased = 1.05f;
  col.m.params.oxygen.YOC = 2.67f;
  col.m.run.DTday = 1.0f;
  col.Fill(k.colDO, 8.0f);
  auto R = ox::OXYGEN(col.m, col.ph, col.cells);
  const float demand = 2.0f * 20.0f / 100.0f;  // g/m^2 over the day, sediment area / plan area
  EXPECT_NEAR(R[0], 8.0f - demand / col.DZ[0], 1e-5);
  EXPECT_FLOAT_EQ(R[1], 8.0f);  // bottom of its sediment point, not of the column
  EXPECT_NEAR(col.step(0, k.colDIC), demand / 2.67f, 1e-5);

  // A demand larger than the oxygen of the cell takes only what is there.
  Column low(Options{.layers = 1, .candi = false});
  low.m.params.sediment.rSOs = 100.0f;
  low.m.params.sediment.Thetased = 1.0f;
  low.m.run.DTday = 1.0f;
  low.state(0, low.m.cols.colDO) = 0.5f;
  EXPECT_FLOAT_EQ(ox::OXYGEN(low.m, low.ph, low.cells)[0], 1.0e-10f);

  // A cell without a sediment point of its own has no demand.
  Column upper(Options{.layers = 2, .candi = false});
  upper.bot2sed = {0, -1};
  upper.Bind();
  upper.m.params.sediment.rSOs = 2.0f;
  upper.m.params.sediment.Thetased = 1.0f;
  upper.Fill(upper.m.cols.colDO, 8.0f);
  EXPECT_FLOAT_EQ(ox::OXYGEN(upper.m, upper.ph, upper.cells)[1], 8.0f);

  // With the diagenesis model the sediment's oxygen comes from there.
  Column candi(Options{.layers = 1, .candi = true});
  candi.m.params.sediment.rSOs = 100.0f;
  candi.state(0, candi.m.cols.colDO) = 0.5f;
  EXPECT_FLOAT_EQ(ox::OXYGEN(candi.m, candi.ph, candi.cells)[0], 0.5f);
}

}  // namespace

namespace {

// The macroalgae's and the seagrass's oxygen reach the bottom cell of the
// water column, and the carbon they fix leaves the DIC there.
TEST(BenthicPlants, ExchangeOxygenAndCarbonAtTheBottom) {
  Column col(Options{.layers = 2, .inorganicC = true});
  auto& k = col.m.cols;
  col.m.run.DTday = 1.0f;
  col.m.config.nmac = 1;
  col.m.config.nsea = 1;
  col.m.params.oxygen.fox = 0.5f;
  col.m.params.oxygen.YOC = 2.0f;
  col.m.params.oxygen.YSG = 2.0f;
  // Amounts per day of the bottom cell's point, over its 100 m^3 (1 m over
  // 100 m^2): the oxygen of the macroalgae's net production, and the
  // seagrass's net production as carbon, whose oxygen (YSG per carbon) goes
  // half to the roots.
  col.m.WQ3D.buf(0, 7) = 100.0f;
  col.m.WQ3D.buf(0, 8) = 100.0f;
  col.Fill(k.colDO, 5.0f);
  auto R = ox::OXYGEN(col.m, col.ph, col.cells);
  EXPECT_NEAR(R[0], 5.0f + 1.0f + 1.0f, 1e-5);
  EXPECT_FLOAT_EQ(R[1], 5.0f);
  std::vector<float> pCO2(2, 0.00035f);
  peluna_carbon::CALCDIC(col.m, col.ph, col.cells, pCO2);
  // The carbon: the macroalgae's over YOC, all of the seagrass's.
  EXPECT_NEAR(col.step(0, k.colDIC), -(1.0f / 2.0f + 1.0f), 1e-5);
}

}  // namespace

// The oxygen rows of a print step, byte for byte: the point row takes the
// biology's changes at the time-series cell and the carbon demand negated,
// the domain row the means and the demand as stored.
TEST(OxygenRows, PointAndDomainRows) {
  Column col(Options{.layers = 2});
  auto& m = col.m;
  m.config.itsf = true;
  col.Fill(m.cols.colDO, 8.0f);
  col.state(1, m.cols.colDO) = 4.0f;
  col.state(1, m.cols.colNH4) = 2.4f;  // nitrifies 0.01 over the step
  m.params.cnp = {};
  m.params.cnp.koNH = 0.1f;
  m.params.cnp.vON = 1.0f;
  m.params.cnp.YNH = 4.0f;
  m.phyto.flux.phyO2Cell = 0.5f;
  m.phyto.flux.phyO2Mean = 0.75f;
  m.nutrients.carbon.CarbonO2Demand = {0.25f, 0.5f};
  std::vector<float> pointChange(static_cast<std::size_t>(m.cols.na3d), 0.0f);
  std::vector<float> domainChange = pointChange;
  pointChange[static_cast<std::size_t>(m.cols.colDO - 1)] = -0.125f;
  domainChange[static_cast<std::size_t>(m.cols.colDO - 1)] = 0.0625f;
  std::ostringstream wc, its;
  col.ph.printStep = true;
  col.ph.tsPos = 1;
  col.ph.tsSurfPos = 1;
  col.ph.modelTime = 12.5;
  col.ph.tsPointChange = pointChange;
  col.ph.tsDomainChange = domainChange;
  col.ph.files.oxygenWC = &wc;
  col.ph.files.oxygenITS = &its;
  ox::OXYGEN(m, col.ph, col.cells);
  const std::string z = "  0.000E+00";
  EXPECT_EQ(wc.str(), "  0.12500E+02  0.400E+01  0.500E+00" + z + z + z + z + z + " -0.250E+00 -0.400E-01" + z + z + z +
                          " -0.125E+00" + z + "\n");
  EXPECT_EQ(its.str(), "  0.12500E+02  0.600E+01  0.750E+00" + z + z + z + z + z + "  0.500E+00 -0.200E-01" + z + z + z +
                           "  0.625E-01" + z + "\n");

  // Not a print step: no row.
  col.ph.printStep = false;
  ox::OXYGEN(m, col.ph, col.cells);
  const std::string rows = wc.str();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1);
}
