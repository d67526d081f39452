// The benthic groups one by one: filtration, clams, invertebrates, seagrass,
// the macroalgal stores and the fish consumption of benthic prey.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "benthic_fixture.hpp"
#include "support/testsupport.hpp"

namespace {

using namespace benthictest;
namespace b2 = peluna_2dbiology;

// One bottom cell of 2 m over its own 4 m2 of bed at 23 degC and salinity
// 20 (clam responses 1): food 0.4 mg C/L of phytoplankton (10 ug Chla/L at
// 40 mg C/mg Chla) and 0.6 mg C/L of labile POC, so F = 1; 8 units of clams
// per group filter at IZ 0.5 with KIZ 1: capacity G = 0.5 x 8 / 4 = 1 per m2
// and day, intake over an hour dt G F / (KIZ + F) = dt / 2, i.e. the water
// column loses G F / (KIZ + F) / DZ = 0.25 mg C/L per day: a specific rate of
// 0.25/day on the phytoplankton and 0.15 mg C/L/day of POC.
struct WorkedCase : Fixture {
  explicit WorkedCase(const std::vector<int>& aclm = {1}) : Fixture({{}, {}, {}, aclm}, 1) {
    DZ[0] = 2.0f;
    sedArea[0] = 4.0f;
    layerArea[0] = 4.0f;
    T[0] = 23.0f;
    S[0] = 20.0f;
    Set(0, kPOCL, 0.6f);
    for (std::size_t g = 0; g < aclm.size(); ++g) {
      m.params.benthic.IZ[8 + g] = 0.5f;
      m.params.benthic.KIZ[8 + g] = 1.0f;
      Sed(0, m.cols.colClam[g]) = 8.0f;
    }
  }
  // A phytoplankton group carried in chlorophyll-a: its carbon is food too.
  void Algae(float chla) {
    m.cols.colPhyto = {kPHY};
    m.config.aphy = {1};
    m.params.biocon.Ycc[0] = 40.0f;
    Set(0, kPHY, chla);
  }
};

TEST(Filtration, ClamsFilterTheBottomCellAtTheirRate) {
  WorkedCase fx;
  auto& m = fx.m;
  fx.Algae(10.0f);
  std::vector<float> rate(1);
  b2::CLAMGRAZING(m, fx.in, rate, fx.cells);
  const float dt = m.run.DTday;
  EXPECT_NEAR(rate[0], 0.25f, 1e-6f);
  EXPECT_NEAR(m.WQ3F.sed(0, m.cols.colClam[0]), dt / 2.0f, 1e-7f);
  EXPECT_NEAR(m.WQ3F.a3d(0, kPOCL), -0.15f, 1e-6f);
  // What the water loses is what the clams take: intake per m2 = loss per
  // litre and day x DZ x dt.
  EXPECT_NEAR((0.25f * 0.4f + 0.15f) * 2.0f * dt, m.WQ3F.sed(0, m.cols.colClam[0]), 1e-7f);
  EXPECT_NEAR(m.benthic.clamTempTs, 1.0f, 1e-6f);
}

TEST(Filtration, ClamIntakeIsCappedAndGroupsAddUp) {
  WorkedCase fx;
  auto& m = fx.m;
  m.params.benthic.IZ[8] = 5000.0f;  // would take far more than the cell holds
  std::vector<float> rate(1);
  b2::CLAMGRAZING(m, fx.in, rate, fx.cells);
  const float F = 0.6f;
  EXPECT_NEAR(m.WQ3F.sed(0, m.cols.colClam[0]), F * 2.0f, 1e-6f);
  // All of the labile POC goes within the step: the rate empties the cell.
  EXPECT_NEAR(m.WQ3F.a3d(0, kPOCL) * m.run.DTday, -0.6f, 1e-5f);
  EXPECT_NEAR(rate[0], 1.0f / m.run.DTday, 1e-3f);

  WorkedCase two({1, 2});
  std::vector<float> both(1);
  b2::CLAMGRAZING(two.m, two.in, both, two.cells);
  // POC only: 0.6 mg C/L; each group filters (0.5 x 8 / 4) x 0.6/1.6 / 2 per day.
  const float one = 1.0f * (0.6f / 1.6f) / 2.0f / 0.6f;
  EXPECT_NEAR(both[0], 2.0f * one, 1e-5f);
  EXPECT_NEAR(two.m.benthic.clamStepPOCTotal[1], 2.0f * two.m.benthic.clamStepPOCTotal[0], 1e-6f);
}

// Whatever the salinity, the geometry or the cap, the clams gain the carbon
// the water loses to their filtration: water too fresh for them keeps its
// food, a layer wider than the bed below it (the lake model) loses the bed's
// intake spread over the layer, and a capped intake empties every food pool
// once, however many groups filter. The clams keep what they eat here (no
// respiration or mortality); their pellets go to the carbon step's buffer
// as a rate per day.
TEST(Filtration, ClamsGainWhatTheWaterLoses) {
  struct Case {
    const char* name;
    float S, IZ, layerArea;
    std::vector<int> groups;
  };
  const Case cases[] = {
      {"fresh water", 10.0f, 0.5f, 4.0f, {1}},
      {"rising salinity response", 14.0f, 0.5f, 4.0f, {1}},
      {"layer wider than its bed", 20.0f, 0.5f, 12.0f, {1}},
      {"two groups, capped", 20.0f, 5000.0f, 12.0f, {1, 2}},
  };
  for (const auto& c : cases) {
    WorkedCase fx(c.groups);
    auto& m = fx.m;
    fx.S[0] = c.S;
    fx.layerArea[0] = c.layerArea;
    fx.Algae(10.0f);
    m.sw.simRefractory = true;
    m.cols.colPOC = {kPOCL, kPOCR};
    fx.Set(0, kPOCR, 0.3f);
    double before = 0.0;
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
      m.params.benthic.IZ[8 + g] = c.IZ;
      m.params.benthic.kb[8 + g] = 0.0f;
      m.params.benthic.km[8 + g] = 0.0f;
      before += fx.Sed(0, m.cols.colClam[g]);
    }
    std::vector<float> rate(1);
    b2::CLAMGRAZING(m, fx.in, rate, fx.cells);
    const double dt = m.run.DTday;
    const double V = c.layerArea * fx.DZ[0];
    const double dPOCL = dt * m.WQ3F.a3d(0, kPOCL), dPOCR = dt * m.WQ3F.a3d(0, kPOCR);
    const double lost = V * (dt * rate[0] * 0.4 - dPOCL - dPOCR);
    testsupport::Capture([&] { b2::CLAMS(m, fx.in, fx.out, fx.points); });
    double after = 0.0;
    for (int col : m.cols.colClam) after += fx.Sed(0, col);
    const double gained = after - before + dt * fx.Buf(0, peluna::kBufBivLoss);
    EXPECT_NEAR(gained, lost, 2e-6 * V) << c.name;
    EXPECT_LE(dt * rate[0], 1.0 + 1e-6) << c.name;
    EXPECT_GE(0.6 + dPOCL, -1e-6) << c.name;
    EXPECT_GE(0.3 + dPOCR, -1e-6) << c.name;
    const bool feeds = c.S > 13.0f, capped = c.IZ > 1000.0f;
    const double food = V * (0.4 + 0.6 + 0.3);
    EXPECT_EQ(lost > 0.0, feeds) << c.name;
    if (capped) {
      EXPECT_NEAR(lost, food, 1e-5 * food) << c.name;
    } else {
      EXPECT_LT(lost, 0.1 * food) << c.name;
    }
  }
}

TEST(Filtration, BivalvesNeedGroupOneAndFilterBottomCellsOnly) {
  Fixture fx({{}, {}, {2, 1}, {}}, 2);
  auto& m = fx.m;
  fx.sed2bot[0] = 1;  // point 0 lies under cell 1; cell 0 has no bed of its own
  fx.bot2sed[0] = 0;
  fx.Sed(0, m.cols.colInvert[1]) = 4.0f;
  fx.Sed(1, m.cols.colInvert[1]) = 4.0f;
  std::vector<float> rate(2);
  b2::BIVALVEGRAZING(m, fx.in, rate, fx.cells);
  EXPECT_EQ(rate[0], 0.0f);
  // G = IZ(6) vB^0 INV = 0.3 x 4 g C a day from the point's 4 g C of
  // bivalves (salinity at the optimum); the pressure spreads it over the
  // water of the cell, 1.5 m over the layer's 4000 m2: G / ((KIZ + F) V)
  // with F = 0.5.
  const float V = 1.5f * 4000.0f;
  EXPECT_NEAR(rate[1], 1.2f / (2.5f * V), 1e-9f);
  EXPECT_NEAR(fx.Buf(1, peluna::kBufBivGraze), m.run.DTday * 1.2f * 0.5f / 2.5f, 1e-7f);
  EXPECT_NEAR(m.WQ3F.a3d(1, kPOCL), -1.2f * 0.5f / (2.5f * V), 1e-9f);
  // What the water loses is what the bivalves take.
  EXPECT_NEAR(-m.WQ3F.a3d(1, kPOCL) * m.run.DTday * V, fx.Buf(1, peluna::kBufBivGraze), 1e-7f);

  Fixture none({{}, {}, {2, 3}, {}});
  std::vector<float> zero(3, 7.0f);
  b2::BIVALVEGRAZING(none.m, none.in, zero, none.cells);
  for (float r : zero) EXPECT_EQ(r, 0.0f);
}

TEST(Clams, GrowOnTheirIntakeAndAddTheirOxygenToTheMacroalgae) {
  Fixture fx({{1}, {}, {}, {1}}, 1);
  auto& m = fx.m;
  const int B = m.cols.colClam[0], N = m.cols.colNClam[0];
  fx.Sed(0, B) = 10.0f;
  fx.Sed(0, N) = 50.0f;
  fx.S[0] = 20.0f;  // inside [BSmin, BSmax]: salinity response 1
  m.WQ3F.sed(0, B) = 0.02f;  // intake per m2 over the step
  fx.Buf(0, peluna::kBufMacO2) = 3.0f;  // the macroalgae's exchange of this step
  const auto outcome = testsupport::Capture([&] { b2::CLAMS(m, fx.in, fx.out, fx.points); });
  const float dt = m.run.DTday, A = fx.sedArea[0];
  const float fO2 = 1.0f + 0.5f * 1.0f / 9.0f;
  const float R = 0.05f * fO2 * 10.0f, Mo = 0.01f * fO2 * 10.0f;
  const float P = 0.02f * A, E = 0.2f * P;
  EXPECT_NEAR(fx.Sed(0, B), 10.0f + P - E - dt * (R + Mo), 1e-4f);
  EXPECT_NEAR(fx.Sed(0, N), 50.0f * (1.0f - dt * Mo / fx.Sed(0, B)), 1e-4f);
  // Pellets and dead clams per day go to the particulate organic carbon.
  EXPECT_NEAR(fx.Buf(0, peluna::kBufBivLoss), E / dt + Mo, 1e-4f);
  // The clams' uptake joins the macroalgal oxygen exchange, never replaces it.
  EXPECT_NEAR(fx.Buf(0, peluna::kBufMacO2), 3.0f - R * 2.67f, 1e-5f);
  EXPECT_EQ(testsupport::Lines(outcome.out), std::vector<std::string>{" Clam O2 via macroalgal O2 slot"});

  // A biomass that respiration would drive negative ends at the floor, and
  // the numbers never fall below 0. The notice is not repeated.
  m.params.benthic.kb[8] = 1.0e5f;
  m.WQ3F.sed.Clear();
  const auto again = testsupport::Capture([&] { b2::CLAMS(m, fx.in, fx.out, fx.points); });
  EXPECT_EQ(fx.Sed(0, B), m.hw.minbioO);
  EXPECT_GE(fx.Sed(0, N), 0.0f);
  EXPECT_EQ(again.out, "");
}

TEST(Clams, ResponseFunctions) {
  Fixture fx({{}, {}, {}, {1}}, 1);
  struct Case {
    float T, fT;
  } temps[] = {{5.0f, 0.0f}, {22.0f, 1.0f}, {24.0f, 1.0f}, {31.0f, 0.75f}, {38.0f, 0.0f}};
  for (const auto& c : temps) EXPECT_NEAR(b2::CLAMTEMP(c.T), c.fT, 1e-6f) << c.T;
  auto& bp = fx.m.params.benthic;
  EXPECT_EQ(b2::CLAMSALINITY(fx.m, 20.0f), 1.0f);
  EXPECT_EQ(b2::CLAMSALINITY(fx.m, 13.0f), 0.0f);
  EXPECT_EQ(b2::CLAMSALINITY(fx.m, 46.0f), 0.0f);
  EXPECT_NEAR(b2::CLAMSALINITY(fx.m, 40.0f), 1.0f - 0.25f, 1e-6f);
  // The configured range holds whatever its bounds: a freshwater mussel's
  // range from 0 gives 1 in fresh water, and above its top the response
  // falls towards 45.
  bp.BSmin = 10.0f;
  EXPECT_EQ(b2::CLAMSALINITY(fx.m, 12.0f), 1.0f);
  bp.BSmin = 0.0f;
  bp.BSmax = 5.0f;
  EXPECT_EQ(b2::CLAMSALINITY(fx.m, 0.05f), 1.0f);
  EXPECT_NEAR(b2::CLAMSALINITY(fx.m, 10.0f), 1.0f - (5.0f / 40.0f) * (5.0f / 40.0f), 1e-6f);
  EXPECT_EQ(b2::CLAMNUMBERS(10.0f, 2.0f, 4.0f), 0.0f);
}

TEST(Invertebrates, BivalvesPassTheirRespirationToTheCarbonStep) {
  Fixture fx({{}, {}, {1}, {}}, 1);
  auto& m = fx.m;
  const int B = m.cols.colInvert[0];
  fx.Sed(0, B) = 10.0f;
  fx.Set(0, kDO, 0.0f);  // no oxygen: respiration (1 + BDOi) times the plain rate
  fx.S[0] = 10.0f;       // at Sop: salinity factor 1
  fx.Buf(0, peluna::kBufBivGraze) = 0.001f;
  fx.Buf(0, m.cols.benthicBufCol[0]) = 2.0f;  // eaten by fish per day
  std::ostringstream row;
  fx.out.invertebrate[0] = &row;
  fx.in.isPrintStep = true;
  b2::INVERTEBRATE(m, fx.in, fx.out, fx.points);
  const float dt = m.run.DTday;
  const float R = 0.05f * 1.5f * 10.0f;
  // The intake is already the point's: the bivalves gain it as it is.
  EXPECT_NEAR(fx.Sed(0, B), 10.0f + 0.001f - 2.0f * dt - dt * R, 1e-4f);
  EXPECT_NEAR(fx.Buf(0, peluna::kBufBivLoss), R / 1.5f, 1e-5f);
  EXPECT_NEAR(fx.Buf(0, peluna::kBufBivLossDO) + fx.Buf(0, peluna::kBufBivLoss), R, 1e-5f);
  EXPECT_EQ(fx.Buf(0, peluna::kBufBivGraze), 0.0f);
  EXPECT_NEAR(m.benthic.tsBivLoss, dt * R / 1.5f, 1e-6f);
  EXPECT_EQ(row.str().size(), 13u + 8u * 11u + 1u);

  // Without food the biomass falls to the floor and no further.
  m.params.benthic.kb[5] = 1.0e5f;
  b2::INVERTEBRATE(m, fx.in, fx.out, fx.points);
  EXPECT_EQ(fx.Sed(0, B), m.hw.minbioO);
}

TEST(Invertebrates, PolychaetesEatSettledCarbonAndGrazersTheirBuffer) {
  for (bool refractory : {false, true}) {
    Fixture fx({{}, {}, {2, 3}, {}}, 1);
    auto& m = fx.m;
    m.sw.simRefractory = refractory;
    m.cols.colPOC = {kPOCL, kSLOUGH};  // a second pool column for the refractory carbon
    fx.Sed(0, kPOCL) = refractory ? 0.0f : 2.0f * fx.sedArea[0];
    fx.Sed(0, kSLOUGH) = refractory ? 2.0f * fx.sedArea[0] : 0.0f;
    fx.Sed(0, m.cols.colInvert[0]) = 10.0f;
    fx.Sed(0, m.cols.colInvert[1]) = 10.0f;
    fx.Buf(0, peluna::kBufCrustGraze) = 4.0f;
    const int food = refractory ? kSLOUGH : kPOCL;
    const float settled = fx.Sed(0, food);
    b2::INVERTEBRATE(m, fx.in, fx.out, fx.points);
    const float dt = m.run.DTday;
    // Polychaetes: IZ B F / (KIZ + F) with F = 2; no oxygen factor. What they
    // eat leaves the settled carbon.
    const float fSal = 1.0f;
    EXPECT_NEAR(fx.Sed(0, m.cols.colInvert[0]), 10.0f + dt * (0.3f * 10.0f * 0.5f - 0.05f * fSal * 10.0f), 1e-4f)
        << refractory;
    EXPECT_NEAR(fx.Sed(0, food), settled - dt * 0.3f * 10.0f * 0.5f, 1e-3f) << refractory;
    // Grazers: their food buffer per day, respiration with the oxygen factor at 8 mg/L.
    const float fDO = 1.0f + 0.5f / 9.0f;
    EXPECT_NEAR(fx.Sed(0, m.cols.colInvert[1]), 10.0f + dt * (4.0f - 0.05f * fDO * 10.0f), 1e-4f);
    EXPECT_EQ(fx.Buf(0, peluna::kBufCrustGraze), 0.0f);
    // Both respire to inorganic carbon, with the oxygen it takes (g O2 per day).
    EXPECT_NEAR(fx.Buf(0, peluna::kBufMacO2), -2.67f * 0.05f * 10.0f * (1.0f + fDO), 1e-4f) << refractory;
  }
  // At -41 degC and below the invertebrates do not respire.
  Fixture cold({{}, {}, {2}, {}}, 1);
  cold.T[0] = -41.0f;
  cold.Sed(0, cold.m.cols.colInvert[0]) = 10.0f;
  b2::INVERTEBRATE(cold.m, cold.in, cold.out, cold.points);
  EXPECT_EQ(cold.Sed(0, cold.m.cols.colInvert[0]), 10.0f);
}

TEST(Seagrass, GrowsUnderTheMeanBottomLight) {
  Fixture fx({{}, {1}, {}, {}}, 2);
  auto& m = fx.m;
  const int B = m.cols.colSeagrass[0];
  fx.Sed(0, B) = 100.0f;
  fx.Sed(1, B) = 100.0f;
  fx.Buf(0, peluna::kBufSgPAR) = 400.0f;  // two steps of 200
  fx.Buf(0, peluna::kBufSgSteps) = 2.0f;
  b2::SEAGRASS(m, fx.in, fx.out, fx.points);
  const float dt = m.run.DTday;
  // Point 0: light exp(-DZ e) x mean PAR, e the extinction over the step count.
  const double I = std::exp(-1.5 * 0.4 / 2.0) * 200.0;
  const double Pr = 0.8 * (1.0 - std::exp(-I / 100.0));
  const double R = 0.05;
  EXPECT_NEAR(fx.Sed(0, B), ((Pr - R) * dt + 1.0) * 100.0, 1e-3);
  // The net production of the step's biomass, carbon per day, for the
  // inorganic carbon and (times YSG) the oxygen of the bottom water.
  EXPECT_NEAR(fx.Buf(0, peluna::kBufSgO2), (Pr - R) * 100.0, 1e-3);
  // Point 1 had no light steps: it only respires.
  EXPECT_NEAR(fx.Sed(1, B), (1.0 - R * dt) * 100.0, 1e-3);
  EXPECT_EQ(fx.Buf(0, peluna::kBufSgPAR), 0.0f);
  EXPECT_EQ(fx.Buf(0, peluna::kBufSgSteps), 0.0f);
}

TEST(MacroalgalStores, ClampedToTheirRatioBounds) {
  Fixture fx({{1}, {}, {}, {}}, 4);
  auto& m = fx.m;
  std::ostringstream debug;
  m.debug.file = &debug;
  m.debug.currentStep = 1;
  const int M = m.cols.colMacro[0], IN = m.cols.colINMac[0];
  const float biomass[] = {10.0f, 10.0f, 0.0f, -10.0f};
  const float store[] = {0.3f, 0.01f, 5.0f, 0.3f};
  for (int p = 0; p < 4; ++p) {
    fx.Sed(p, M) = biomass[p];
    fx.Sed(p, IN) = store[p];
  }
  b2::ENFORCEINTNUTLIMITS(m, 0.01f, 0.06f, m.WQ3D.sed.Column(IN), m.WQ3D.sed.Column(M), "N");
  EXPECT_EQ(fx.Sed(0, IN), 0.3f);          // inside the bounds
  EXPECT_FLOAT_EQ(fx.Sed(1, IN), 0.1f);    // raised to the minimum
  EXPECT_EQ(fx.Sed(2, IN), 0.0f);          // no biomass, no store
  EXPECT_FLOAT_EQ(fx.Sed(3, IN), -0.1f);   // a negative biomass counts as present
  EXPECT_EQ(testsupport::Lines(debug.str()),
            (std::vector<std::string>{"WARNING : Internal nutrient for group  N",
                                      " is below the minimum ratio of  0.01 (mg  N/mg Chla)",
                                      " Resetting relevant locations to the minimum."}));
  // Bounds the wrong way round: a ratio below the minimum and above the
  // maximum ends at the maximum.
  fx.Sed(0, IN) = 0.3f;
  b2::ENFORCEINTNUTLIMITS(m, 0.05f, 0.02f, m.WQ3D.sed.Column(IN), m.WQ3D.sed.Column(M), "N");
  EXPECT_FLOAT_EQ(fx.Sed(0, IN), 0.2f);
}

TEST(MacroalgalStores, CladophoraOnlyInTheLastPosition) {
  Fixture last({{1, 4}, {}, {}, {}});
  last.m.config.ms = 2;
  b2::CONFIGURE2DBIOLOGY(last.m);
  EXPECT_EQ(last.m.benthic.isClad[3], 1);
  EXPECT_EQ(last.m.config.ms, 1);
  EXPECT_EQ(last.m.benthic.cladWork2D.size(), 2u * 3u);
  EXPECT_EQ(last.m.benthic.cladTimerB, last.m.run.DTday);

  Fixture first({{4, 1}, {}, {}, {}});
  b2::CONFIGURE2DBIOLOGY(first.m);
  EXPECT_EQ(first.m.benthic.isClad[3], 0);
  EXPECT_TRUE(first.m.benthic.cladWorkA.empty());
}

TEST(FishConsumption, BooksTheEatenBiomassAndTakesTheNutrientsOnce) {
  Fixture fx({{1}, {1}, {1}, {}}, 1);
  auto& m = fx.m;
  m.config.afsh = {1};
  m.config.nfsh = 1;
  m.params.fish.PfMAC(0, 0) = 0.5f;
  m.params.fish.PfSEA[0] = 1.0f;
  m.params.fish.PfINV(0, 0) = 1.0f;
  const float A = fx.sedArea[0];
  const int M = m.cols.colMacro[0], IN = m.cols.colINMac[0], IP = m.cols.colIPMac[0];
  fx.Sed(0, M) = 2.01f * A;
  fx.Sed(0, IN) = 0.03f * fx.Sed(0, M);
  fx.Sed(0, IP) = 0.004f * fx.Sed(0, M);
  fx.Sed(0, m.cols.colSeagrass[0]) = 0.01f * A;  // at the threshold: not eaten
  fx.Sed(0, m.cols.colInvert[0]) = 1.01f * A;
  const std::vector<float> feed{0.1f};
  b2::BENTHOSCONSUMEDBYFISH(m, fx.in, fx.cells, feed, 0);
  // Amounts per point per day: density above 0.01, times the area.
  const float eaten = 2.0f * A * 0.1f * 0.5f;
  EXPECT_NEAR(fx.Buf(0, m.cols.benthicBufCol[0]), eaten, 1e-3f);
  EXPECT_EQ(fx.Buf(0, m.cols.benthicBufCol[1]), 0.0f);
  EXPECT_NEAR(fx.Buf(0, m.cols.benthicBufCol[2]), 1.0f * A * 0.1f, 1e-3f);
  const float dt = m.run.DTday;
  const float INafterFish = 0.03f * 2.01f * A - eaten * 0.03f * dt;
  EXPECT_NEAR(fx.Sed(0, IN), INafterFish, 1e-4f);

  // The macroalgae step then loses the eaten biomass but no more nitrogen
  // with it than respiration and uptake move.
  Fixture twin({{1}, {1}, {1}, {}}, 1);
  twin.m.config.afsh = {1};
  twin.m.config.nfsh = 1;
  for (int col : {M, IN, IP}) twin.Sed(0, col) = fx.Sed(0, col);
  twin.Buf(0, twin.m.cols.benthicBufCol[0]) = 0.0f;
  fx.in.surfaceShortwave = twin.in.surfaceShortwave = 0.0f;
  b2::MACROALGAE(m, fx.in, fx.out, fx.points);
  b2::MACROALGAE(twin.m, twin.in, twin.out, twin.points);
  EXPECT_NEAR(fx.Sed(0, IN), twin.Sed(0, IN), 1e-5f);
  EXPECT_NEAR(twin.Sed(0, M) - fx.Sed(0, M), dt * eaten, 1e-3f);
}

TEST(ResponseFunctions, LightAndSalinity) {
  EXPECT_EQ(b2::MACROLIGHT(100.0f, 500.0f, 50.0f, 2.0f, 0.0f), 0.0f);  // no bed
  for (float top : {0.0f, 10.0f, 300.0f, 5000.0f}) {
    const float f = b2::MACROLIGHT(100.0f, top, top * 0.3f, 2.0f, 0.6f);
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_FLOAT_EQ(b2::SALINITYPARABOLA(10.0f, 1.5f, 1.0f, 10.0f), 1.0f);
  EXPECT_FLOAT_EQ(b2::SALINITYPARABOLA(10.0f, 1.5f, 1.0f, 0.0f), 1.5f);
  EXPECT_FLOAT_EQ(b2::SALINITYPARABOLA(10.0f, 1.5f, 1.0f, 20.0f), 1.5f);
  EXPECT_NEAR(b2::SEAGRASSLIGHT(100.0f, 100.0f), 1.0f - std::exp(-1.0f), 1e-6f);
}

}  // namespace

namespace {

using namespace benthictest;

TEST(Invertebrates, DebugLinesFollowTheStages) {
  Fixture fx({{}, {}, {1}, {1}}, 1);
  auto& m = fx.m;
  std::ostringstream debug;
  m.debug.file = &debug;
  m.debug.currentStep = 1;
  fx.Sed(0, m.cols.colInvert[0]) = 1.0f;
  fx.Sed(0, m.cols.colClam[0]) = 1.0f;
  testsupport::Capture([&] {
    peluna_2dbiology::INVERTEBRATE(m, fx.in, fx.out, fx.points);
    peluna_2dbiology::CLAMS(m, fx.in, fx.out, fx.points);
  });
  auto padded = [](std::string name) { return name + std::string(50 - name.size(), ' '); };
  const std::vector<std::string> expected = {
      "Start invertebrate calculation",
      "  start group  1 : " + padded("Invertebrates (bivalves)"),
      "    temperature limitation OK",
      "    dissolved oxygen limitation OK",
      "    respiration / salinity limitation OK",
      "    grazing OK",
      "    production OK",
      "    biomass update OK",
      "Invertebrates OK",
      "",
      "Start Clam/Mussel calculation",
      "  start clam group  1 : " + padded("Clam/Mussel group 1"),
      "    temperature limitation OK",
      "    dissolved oxygen limitation OK",
      "    respiration / salinity limitation OK",
      "    mortality OK",
      "    production OK",
      "    fecal pellet egestion OK",
      "    biomass update OK",
  };
  EXPECT_EQ(testsupport::Lines(debug.str()), expected);
}

}  // namespace
