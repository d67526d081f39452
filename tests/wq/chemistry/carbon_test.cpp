#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "chemistry_fixture.hpp"
#include "support/testsupport.hpp"

namespace {

using chemtest::Column;
using chemtest::Options;
namespace carbon = peluna_carbon;

constexpr float kFloor = 1.0e-10f;

Column DayStep(const Options& o) {
  Column col(o);
  col.m.run.DTday = 1.0f;
  auto& bac = col.m.params.bac;
  bac.fanB = 1.0f;  // oxygen factor 1
  bac.KDOB = 1.0f;
  bac.kOCB = 1.0e-6f;  // bacterial factor = preference
  bac.PbDOC = {1.0f, 1.0f};
  return col;
}

// The bacteria take labile DOC with the phosphorus and nitrogen they need,
// from the organic pools first; too little phosphorus cuts the uptake.
TEST(DissolvedCarbon, BacterialUptakeTakesNutrientsInOrder) {
  Column col = DayStep(Options{.layers = 1, .bacteria = true});
  auto& k = col.m.cols;
  col.m.params.cnp.DOCmax = {1.0f, 0.0f};
  col.state(0, k.colDOC[0]) = 10.0f;
  col.state(0, k.colBAC) = 1.0f;
  col.state(0, k.colDOP[0]) = 0.1f;
  col.state(0, k.colPO4) = 0.2f;
  col.state(0, k.colDON[0]) = 0.5f;
  col.state(0, k.colNH4) = 0.1f;
  col.state(0, k.colNO3) = 1.0f;
  col.state(0, k.colDO) = 8.0f;
  col.step(0, k.colDO) = 8.0f;  // the new oxygen
  carbon::CALCDOC(col.m, col.ph, col.cells);
  const float M = 0.3f * 17.41f;  // all of DOP and PO4
  EXPECT_NEAR(col.step(0, k.colBAC), M, 1e-4);
  EXPECT_NEAR(col.step(0, k.colDOC[0]), 10.0f - M, 1e-4);
  EXPECT_NEAR(col.step(0, k.colDOP[0]), -0.1f, 1e-6);
  EXPECT_NEAR(col.step(0, k.colPO4), -0.2f, 1e-6);
  EXPECT_NEAR(col.step(0, k.colDON[0]), -0.5f, 1e-6);
  EXPECT_NEAR(col.step(0, k.colNH4), -0.1f, 1e-6);
  EXPECT_NEAR(col.step(0, k.colNO3), -(M / 7.714f - 0.6f), 1e-5);
  EXPECT_FLOAT_EQ(col.step(0, k.colDO), 8.0f);  // no oxygen on this route
}

// Without bacteria DOC is mineralised with oxygen into DIC; the carbon goes
// in full even when the oxygen runs out, which stops at the floor.
TEST(DissolvedCarbon, OxygenRouteMineralisesIntoDIC) {
  for (const float DO : {5.0f, 0.5f}) {
    Column col = DayStep(Options{.layers = 1, .inorganicC = true});
    auto& k = col.m.cols;
    col.m.params.cnp.DOCmax = {0.1f, 0.0f};
    col.m.params.oxygen.YOC = 2.67f;
    col.ph.printStep = true;
    col.state(0, k.colDOC[0]) = 2.0f;
    col.state(0, k.colDO) = DO;
    col.step(0, k.colDO) = DO;
    carbon::CALCDOC(col.m, col.ph, col.cells);
    const float M = 0.2f;
    EXPECT_NEAR(col.step(0, k.colDOC[0]), 2.0f - M, 1e-6);
    EXPECT_NEAR(col.step(0, k.colDIC), M, 1e-6);
    EXPECT_NEAR(col.step(0, k.colDO), DO > M * 2.67f ? DO - M * 2.67f : kFloor, 1e-6);
    EXPECT_NEAR(col.m.nutrients.carbon.CarbonO2Demand.ts, M * 2.67f, 1e-6);
    EXPECT_NEAR(col.m.nutrients.carbon.DOCMin[0].ts, M, 1e-6);
  }
}

// Photolysis moves refractory DOC to the labile pool under UVA light; a
// transfer beyond what is there leaves the refractory pool at the floor.
TEST(DissolvedCarbon, PhotolysisMakesRefractoryCarbonLabile) {
  Column col = DayStep(Options{.layers = 2, .refractory = true});
  auto& k = col.m.cols;
  col.m.params.cnp.kSWNP = 0.01f;
  col.uva = {10.0f, 200.0f};
  col.Bind();
  col.Fill(k.colDOC[0], 1.0f);
  col.Fill(k.colDOC[1], 3.0f);
  col.Fill(k.colDO, 8.0f);
  carbon::CALCDOC(col.m, col.ph, col.cells);
  EXPECT_NEAR(col.step(0, k.colDOC[0]) + col.step(0, k.colDOC[1]), 4.0f, 1e-6);
  EXPECT_NEAR(col.step(0, k.colDOC[1]), 3.0f * 0.9f, 1e-6);
  EXPECT_FLOAT_EQ(col.step(1, k.colDOC[1]), kFloor);
  EXPECT_NEAR(col.step(1, k.colDOC[0]), 1.0f + 3.0f * 2.0f, 1e-5);
}

// The bacteria respire (P, N and C to the inorganic pools, oxygen used)
// and excrete part of their net gain as labile DOC; N, P and C are kept.
TEST(Bacteria, RespireAndExcreteConservingNutrients) {
  Column col = DayStep(Options{.layers = 1, .bacteria = true, .inorganicC = true});
  auto& k = col.m.cols;
  col.m.params.bac.krB = 0.1f;
  col.m.params.bac.kexB = 0.25f;
  col.m.params.oxygen.YOC = 2.0f;
  auto& d = col.m.nutrients.derived;
  d.bacDerivedOn = true;
  d.BACNEX.assign(1, 0.0f);
  d.BACPEX.assign(1, 0.0f);
  d.BACCEX.assign(1, 0.0f);
  col.m.phyto.acc.respiration = true;
  col.m.phyto.acc.CMR.assign(1, 0.5f);  // what the algae respired before
  col.state(0, k.colBAC) = 1.0f;
  col.step(0, k.colBAC) = 0.5f;  // uptake entered as a rate
  col.step(0, k.colDOC[0]) = 3.0f;
  col.step(0, k.colDO) = 0.2f;  // exactly what the respiration needs
  carbon::HETEROTROPHICBACTERIA(col.m, col.ph, col.cells, col.points);
  const float R = 0.1f, E = 0.25f * (1.5f - R - 1.0f);
  EXPECT_NEAR(col.step(0, k.colBAC), 1.5f - R - E, 1e-6);
  EXPECT_NEAR(col.step(0, k.colDOC[0]), 3.0f + E, 1e-6);
  EXPECT_NEAR(col.step(0, k.colDIC), R, 1e-6);
  EXPECT_NEAR(col.step(0, k.colPO4), (R + E) / 17.41f, 1e-7);
  EXPECT_NEAR(col.step(0, k.colNH4), (R + E) / 7.714f, 1e-7);
  EXPECT_FLOAT_EQ(col.step(0, k.colDO), kFloor);
  EXPECT_NEAR(d.BACNEX[0], (R + E) / 7.714f, 1e-7);
  EXPECT_NEAR(d.BACCEX[0], E, 1e-7);
  EXPECT_NEAR(col.m.phyto.acc.CMR[0], 0.5f + R, 1e-6);  // the community respiration

  // A population that shrinks excretes nothing.
  Column loss = DayStep(Options{.layers = 1, .bacteria = true});
  loss.m.params.bac.krB = 0.1f;
  loss.m.params.bac.kexB = 0.25f;
  loss.state(0, loss.m.cols.colBAC) = 1.0f;
  loss.step(0, loss.m.cols.colDO) = 8.0f;
  carbon::HETEROTROPHICBACTERIA(loss.m, loss.ph, loss.cells, loss.points);
  EXPECT_NEAR(loss.step(0, loss.m.cols.colBAC), 0.9f, 1e-6);
  EXPECT_FLOAT_EQ(loss.step(0, loss.m.cols.colDOC[0]), 0.0f);
}

// Below the critical stress the bed lifts no bacteria: the walk that closes,
// respires, excretes and floors each cell in turn gives what the full
// resuspension arithmetic gives (a NaN area under a dry bottom cell takes
// that way), bit for bit, in every column the bacteria change; a -0 entry
// and a population below the floor included.
TEST(Bacteria, QuietBedGivesTheFullResuspensionArithmetic) {
  auto run = [](float areaOfDryPoint) {
    Column col = DayStep(Options{.layers = 3, .bacteria = true, .inorganicC = true});
    auto& k = col.m.cols;
    col.m.params.bac.krB = 0.1f;
    col.m.params.bac.kexB = 0.25f;
    col.m.params.oxygen.YOC = 2.0f;
    col.m.resuspension.alpPOM = {1.0e-3f, 0.0f};
    col.m.resuspension.KTPOM = {1.0f, 0.0f};
    col.m.params.cnp.tcPOM = {0.1f, 0.0f};
    k.sedFraction[static_cast<std::size_t>(k.colBAC - 1)] = 0.5f;
    col.stress = {0.05f, 0.0f, 0.099f};
    col.DZ = {1.0f, 2.0f, 0.0f};
    col.sedArea[2] = areaOfDryPoint;
    col.Bind();
    for (int p = 0; p < 3; ++p) col.m.WQ3D.sed(p, k.colBAC) = 50.0f;
    col.step(0, k.colBAC) = -0.0f;
    col.state(1, k.colBAC) = 1.0f;
    col.step(1, k.colBAC) = 0.5f;
    col.state(2, k.colBAC) = 1.0e-11f;
    for (int r = 0; r < 3; ++r) col.step(r, k.colDO) = 0.1f;
    carbon::HETEROTROPHICBACTERIA(col.m, col.ph, col.cells, col.points);
    std::vector<float> out;
    for (int r = 0; r < 3; ++r) {
      for (const int c : {k.colBAC, k.colDOC[0], k.colPO4, k.colNH4, k.colDIC, k.colDO}) out.push_back(col.step(r, c));
      out.push_back(col.m.WQ3F.sed(r, k.colBAC));
    }
    return out;
  };
  const auto quick = run(20.0f);
  const auto full = run(std::numeric_limits<float>::quiet_NaN());
  ASSERT_EQ(quick.size(), full.size());
  for (std::size_t i = 0; i < quick.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(quick[i]), std::bit_cast<std::uint32_t>(full[i])) << i;
  }
  EXPECT_EQ(quick[0], kFloor);       // no bacteria: held at the floor
  EXPECT_GT(quick[7], 1.0f);         // the uptake less respiration and excretion
  EXPECT_EQ(quick[14], kFloor);      // below the floor: raised to it
  EXPECT_EQ(quick[7 + 5], kFloor);   // the respiration took all the oxygen there
}

// CO2 leaves or enters at the surface by the difference of its partial
// pressure from the air's; outgassing never takes more than the DIC there is.
TEST(InorganicCarbon, AirWaterExchange) {
  Column col = DayStep(Options{.layers = 1, .inorganicC = true});
  auto& k = col.m.cols;
  col.wind = {5.0f};
  col.Bind();
  col.state(0, k.colDIC) = 20.0f;
  std::vector<float> pCO2 = {0.00035f};
  carbon::CALCDIC(col.m, col.ph, col.cells, pCO2);
  EXPECT_NEAR(col.step(0, k.colDIC), 0.0f, 1e-6);

  pCO2 = {0.001f};
  carbon::CALCDIC(col.m, col.ph, col.cells, pCO2);
  const float out = -col.step(0, k.colDIC);
  EXPECT_GT(out, 0.0f);

  pCO2 = {0.0001f};
  col.step(0, k.colDIC) = 0.0f;
  carbon::CALCDIC(col.m, col.ph, col.cells, pCO2);
  EXPECT_GT(col.step(0, k.colDIC), 0.0f);  // invasion

  Column thin = DayStep(Options{.layers = 1, .inorganicC = true});
  thin.wind = {15.0f};
  thin.DZ = {0.001f};
  thin.Bind();
  thin.state(0, thin.m.cols.colDIC) = 2.0f;
  pCO2 = {0.01f};
  carbon::CALCDIC(thin.m, thin.ph, thin.cells, pCO2);
  EXPECT_FLOAT_EQ(thin.step(0, thin.m.cols.colDIC), -2.0f);

  Column calm = DayStep(Options{.layers = 1, .inorganicC = true});
  carbon::CALCDIC(calm.m, calm.ph, calm.cells, pCO2);
  EXPECT_FLOAT_EQ(calm.step(0, calm.m.cols.colDIC), 0.0f);
}

// The carbon step stops when the geochemistry does not provide pCO2. (The
// pCO2 it reads is that of the water at the surface: through the model's
// step in tests/wq/core/airwater_co2_test.cpp.)
TEST(InorganicCarbon, TheStepStopsWithoutPCO2FromTheGeochemistry) {
  Column col = DayStep(Options{.layers = 1, .inorganicC = true});
  col.wind = {5.0f};
  col.Bind();
  col.state(0, col.m.cols.colDIC) = 20.0f;
  auto out = testsupport::Capture([&] { carbon::DOCARBON(col.m, col.ph, col.cells, col.points); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.out, " pCO2 error\n");
}

// Particulate carbon decomposes into DOC of the same pool; the macroalgae's
// organic carbon goes half to POC and half to DOC at the bottom.
TEST(ParticulateCarbon, DecomposesAndTakesInTheMacroalgae) {
  Column col = DayStep(Options{.layers = 2});
  col.bot2sed = {0, 0};  // one sediment point under both layers
  col.Bind();
  auto& k = col.m.cols;
  col.m.params.cnp.POCmax = {0.1f, 0.0f};
  col.m.params.bac.PbPOC = {1.0f, 1.0f};
  k.na2d = 1;
  col.m.config.nmac = 1;
  col.m.WQ3D.buf(0, 13) = 400.0f;  // per day over the plan area 100 m^2
  col.Fill(k.colPOC[0], 2.0f);
  carbon::CALCPOC(col.m, col.ph, col.cells, col.points);
  EXPECT_NEAR(col.step(1, k.colPOC[0]), 1.8f, 1e-6);
  EXPECT_NEAR(col.step(1, k.colDOC[0]), 0.2f, 1e-6);
  EXPECT_NEAR(col.step(0, k.colPOC[0]), 1.8f + 2.0f, 1e-5);
  EXPECT_NEAR(col.step(0, k.colDOC[0]), 0.2f + 2.0f, 1e-5);
}

// The bivalves leave their respiration loss, the clams their pellets, per
// sediment point and day: the step adds one step's worth, spread over the
// water above the point (the whole layer under the lake model).
TEST(ParticulateCarbon, TakesTheAnimalsLossesPerDay) {
  Column col(Options{.layers = 1, .refractory = true});
  auto& k = col.m.cols;
  k.na2d = 1;
  col.m.config.ninv = 1;
  col.m.params.cnp.POCmax = {0.0f, 0.0f};
  col.m.WQ3D.buf(0, 11) = 240.0f;  // labile
  col.m.WQ3D.buf(0, 10) = 48.0f;   // refractory
  col.Fill(k.colPOC[0], 2.0f);
  col.Fill(k.colPOC[1], 1.0f);
  carbon::CALCPOC(col.m, col.ph, col.cells, col.points);
  // One hour: 10 and 2 units over 1 m of water and 100 m^2 of layer.
  EXPECT_NEAR(col.step(0, k.colPOC[0]), 2.0f + 0.1f, 1e-6);
  EXPECT_NEAR(col.step(0, k.colPOC[1]), 1.0f + 0.02f, 1e-6);
}

}  // namespace
