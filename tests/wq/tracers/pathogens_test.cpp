// Pathogen rates and the pathogen step: decay in the dark against the closed
// form of the explicit step, the exchange between viable and inactivated
// organisms, growth limited by labile carbon, and resuspension.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tracer_lake.hpp"
#include "wq/tracers/peluna_pathogens.hpp"

namespace {

using tracertest::Lake;

TEST(PathogenRates, GrowthFollowsTemperatureAndCarbon) {
  const std::vector<float> T = {5.0f, 35.0f, 20.0f, 20.0f, 4.0f};
  const std::vector<float> DOC = {2.0f, 2.0f, 2.0f, 0.0f, 2.0f};
  std::vector<float> rate(5);
  peluna_pathogens::CALCPATHGROWTHRATE(rate, 1.5f, 0.1f, 0.2f, 5.0f, 35.0f, 1.0f, T, DOC);
  EXPECT_EQ(rate[0], 0.0f);  // at Tmin
  EXPECT_EQ(rate[1], 0.0f);  // at Tmax
  EXPECT_FLOAT_EQ(rate[2], 1.5f * 2.0f / 3.0f);
  EXPECT_EQ(rate[3], 0.0f);  // no carbon
  EXPECT_EQ(rate[4], 0.0f);  // below Tmin
}

TEST(PathogenRates, MortalityIsTheDarkRateAtTwentyScaledByTemperatureAndNeverNegative) {
  const std::vector<float> T = {20.0f, 10.0f}, S = {30.0f, 0.0f}, pH = {1.0f, 0.5f}, DOC = {3.0f, 0.0f};
  std::vector<float> rate(2);
  peluna_pathogens::CALCPATHMORTALITYRATE(rate, 0.8f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.07f, T, S, pH, DOC);
  EXPECT_FLOAT_EQ(rate[0], 0.8f);
  EXPECT_FLOAT_EQ(rate[1], 0.8f * std::pow(1.07f, -10.0f));
  peluna_pathogens::CALCPATHMORTALITYRATE(rate, -0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.07f, T, S, pH, DOC);
  EXPECT_EQ(rate, (std::vector<float>{0.0f, 0.0f}));
}

TEST(PathogenRates, SunlightInactivationNeedsLight) {
  const std::vector<float> dark(2, 0.0f), bright = {100.0f, 100.0f}, kd = {0.5f, 0.0f}, DZ = {2.0f, 2.0f};
  const std::vector<float> DO = {8.0f, 8.0f}, S = {0.0f, 0.0f}, pH = {0.0f, 0.0f};
  const std::vector<int> cells = {0, 1};
  std::vector<float> rate(2);
  const std::array<float, 3> kL = {0.0f, 0.0f, 0.5f}, zero{}, KDO = {1.0f, 1.0f, 1.0f}, one = {1.0f, 1.0f, 1.0f};
  peluna_pathogens::BandLight light{{dark, dark, dark}, {kd, kd, kd}};
  peluna_pathogens::CALCPATHLIGHTINVRATE(rate, kL, zero, zero, one, KDO, one, DO, S, pH, cells, light, DZ);
  EXPECT_EQ(rate, (std::vector<float>{0.0f, 0.0f}));
  light.light[2] = bright;
  peluna_pathogens::CALCPATHLIGHTINVRATE(rate, kL, zero, zero, one, KDO, one, DO, S, pH, cells, light, DZ);
  const float fDO = 8.0f / 9.0f;
  EXPECT_FLOAT_EQ(rate[0], 0.0864f * 0.5f * 100.0f * (1.0f - std::exp(-1.0f)) / 1.0f * fDO);
  EXPECT_FLOAT_EQ(rate[1], 0.0864f * 0.5f * 100.0f * fDO);  // no extinction: the light at the top
}

struct PathogenLake {
  Lake lake = tracertest::MakeLake({1.0f, 2.0f}, {100.0f, 50.0f}, 2, 3600.0f);
  std::vector<float> dark = std::vector<float>(2, 0.0f);
  peluna_pathogens::BandLight light{{dark, dark, dark}, {dark, dark, dark}};

  PathogenLake() {
    peluna::Model& m = lake.m();
    m.sw.simPathogens = true;
    m.config.apth = {2};
    m.cols.colPath.Allocate(1, 2);
    m.cols.colPath.at(0, peluna::kPathViable) = 1;
    m.cols.colPath.at(0, peluna::kPathInactivated) = 2;
    auto& p = m.params.path;
    p.PathMortAt20C[1] = 0.9f;
    p.PathMortTempMult[1] = 1.08f;
    p.PathPredTempMult[1] = 1.0f;
    p.PathLightDelta(1, 0) = p.PathLightDelta(1, 1) = p.PathLightDelta(1, 2) = 1.0f;
    p.PathMortDelta[1] = 1.0f;
  }

  void Step() {
    peluna::Model& m = lake.m();
    m.WQ3F.a3d.Clear();
    m.WQ3F.sed.Clear();
    const std::vector<int> cells = {0, 1};
    peluna_pathogens::DOPATHOGENS(m, cells, cells, lake.Cells(), light, {}, {});
    for (int c = 0; c < 2; ++c) {
      for (int col = 1; col <= m.cols.na3d; ++col) {
        m.WQ3D.a3d(c, col) += m.WQ3F.a3d(c, col);
        m.WQ3D.sed(c, col) += m.WQ3F.sed(c, col);
      }
    }
  }
};

// A day of hourly steps in the dark at 15 degC: the viable organisms decay by
// the factor (1 - k DT)^24 of the explicit step, close to exp(-k), and what
// they lose is inactivated, in the water and in the settled store alike.
TEST(PathogenStep, DecayOverADayInTheDarkMatchesTheClosedForm) {
  PathogenLake p;
  peluna::Model& m = p.lake.m();
  p.lake.temp = {15.0f, 15.0f};
  m.WQ3D.a3d(0, 1) = 8.0e3f;  // below the concentration at which grazing speeds up
  m.WQ3D.a3d(1, 1) = 2.0e3f;
  m.WQ3D.sed(1, 1) = 4.0e6f;
  const float k = 0.9f * std::pow(1.08f, -5.0f);
  for (int step = 0; step < 24; ++step) p.Step();
  const double factor = std::pow(1.0 - k / 24.0, 24);
  EXPECT_NEAR(m.WQ3D.a3d(0, 1), 8.0e3 * factor, 8e3 * 1e-5);
  EXPECT_NEAR(m.WQ3D.a3d(1, 1), 2.0e3 * factor, 2e3 * 1e-5);
  EXPECT_NEAR(factor, std::exp(-k), 1e-2);
  EXPECT_NEAR(m.WQ3D.a3d(0, 1) + m.WQ3D.a3d(0, 2), 8.0e3f, 0.1f);
  EXPECT_NEAR(m.WQ3D.sed(1, 1), 4.0e6 * factor, 4e6 * 1e-5);
  EXPECT_NEAR(m.WQ3D.sed(1, 1) + m.WQ3D.sed(1, 2), 4.0e6f, 40.0f);
}

TEST(PathogenStep, ViableOrganismsKeepTheirFloor) {
  PathogenLake p;
  peluna::Model& m = p.lake.m();
  m.WQ3D.a3d(0, 1) = 10.5f;
  m.params.path.PathMortAt20C[1] = 20.0f;
  p.Step();
  EXPECT_FLOAT_EQ(m.WQ3D.a3d(0, 1), 10.0f);
  EXPECT_FLOAT_EQ(m.WQ3D.a3d(1, 1), 10.0f);  // also where the group was absent
  EXPECT_FLOAT_EQ(m.WQ3D.sed(0, 1), 10.0f * 50.0f);  // 10 per m2 of bed
}

TEST(PathogenStep, GrowthTakesAtMostNinetyPercentOfTheLabileCarbon) {
  PathogenLake p;
  peluna::Model& m = p.lake.m();
  m.sw.simNutrients = true;
  m.cols.na3d = 4;
  m.cols.colDOC = {3};
  m.cols.colPOC = {4};
  m.cols.sedColumn = {1, 2, 3, 4};
  m.WQ3D.a3d.Allocate(2, 4);
  m.WQ3D.sed.Allocate(2, 4);
  m.WQ3F.a3d.Allocate(2, 4);
  m.WQ3F.sed.Allocate(2, 4);
  auto& path = m.params.path;
  path.PathMortAt20C[1] = 0.0f;
  path.PathGthMaxRate[1] = 50.0f;
  path.PathGthTempc1[1] = 0.1f;
  path.PathGthTempc2[1] = 0.1f;
  path.PathGthTempMin[1] = 0.0f;
  path.PathGthTempMax[1] = 40.0f;
  path.PathGthDOCLHalfSat[1] = 0.001f;
  path.PathGthCellsToC[1] = 1.0e-4f;
  m.WQ3D.a3d(0, 1) = 5.0e3f;
  m.WQ3D.a3d(0, 3) = 0.1f;   // little labile DOC
  m.WQ3D.a3d(0, 4) = 100.0f;
  m.WQ3F.a3d.Clear();
  m.WQ3F.sed.Clear();
  const std::vector<int> cells = {0, 1};
  peluna_pathogens::DOPATHOGENS(m, cells, cells, p.lake.Cells(), p.light, {}, {});
  // The carbon step integrates the DOC entry as a rate per day: over the
  // step it takes 90 % of the DOC, what the organisms gained.
  EXPECT_NEAR(m.WQ3F.a3d(0, 3) * m.run.DTday, -0.09f, 1e-6f);
  EXPECT_NEAR(m.WQ3F.a3d(0, 1), 0.09f / 1.0e-4f, 0.1f);
}

// Free organisms leave the settled store under a stress above the critical
// one; what the store loses the bottom cell above gains.
TEST(PathogenStep, ResuspensionReturnsSettledOrganismsToTheWater) {
  PathogenLake p;
  peluna::Model& m = p.lake.m();
  m.hw.resuf = true;
  m.params.path.PathMortAt20C[1] = 0.0f;
  auto& path = m.params.path;
  path.PathResusRate[1] = 0.01f;
  path.PathResusCritStress[1] = 0.1f;
  path.PathResusHalfSat[1] = 100.0f;
  for (int c = 0; c < 2; ++c) {
    m.WQ3D.a3d(c, 1) = 100.0f;
    m.WQ3D.sed(c, 1) = 5.0e5f;
    m.WQ3D.sed(c, 2) = 2.0e5f;
  }
  m.WQ3F.buf(0, 4) = 0.05f;  // below the critical stress
  m.WQ3F.buf(1, 4) = 0.3f;
  const std::vector<int> cells = {0, 1};
  m.WQ3F.a3d.Clear();
  m.WQ3F.sed.Clear();
  peluna_pathogens::DOPATHOGENS(m, cells, cells, p.lake.Cells(), p.light, {}, {});
  EXPECT_EQ(m.WQ3F.sed(0, 1), 0.0f);
  EXPECT_EQ(m.WQ3F.a3d(0, 1), 0.0f);
  for (int col : {1, 2}) {
    const float lost = -m.WQ3F.sed(1, col);
    EXPECT_GT(lost, 0.0f);
    EXPECT_NEAR(m.WQ3F.a3d(1, col) * 50.0f * 2.0f, lost, 1e-4f * lost);  // bottom cell: 50 m2 x 2 m
  }
}

}  // namespace
