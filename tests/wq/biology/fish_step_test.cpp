// The fish groups on small synthetic columns: their functions, the grazing
// shared with the phytoplankton step, the step's nutrient bookkeeping in a
// closed box, recruitment and spawning over two years, and the set-up checks.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fish_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace {

using fishtest::FishFixture;
namespace pb = peluna_3dbiology;

TEST(FishFunctions, SalinityOxygenAndNumbers) {
  FishFixture fx({1});
  auto& f = fx.m.params.fish;
  f.SmnF[0] = 5.0f;
  f.SmxF[0] = 30.0f;
  f.BeF[0] = 2.0f;
  const std::vector<float> S{0.0f, 2.5f, 5.0f, 17.0f, 30.0f, 45.0f, 60.0f};
  const std::vector<float> want{2.0f, 1.25f, 1.0f, 1.0f, 1.0f, 1.25f, 2.0f};
  std::vector<float> out(S.size());
  pb::FISHSALINITY(out, fx.m, 1, S);
  for (std::size_t k = 0; k < S.size(); ++k) EXPECT_FLOAT_EQ(out[k], want[k]) << "S = " << S[k];

  f.DOmF[0] = 2.0f;
  f.KDOF[0] = 1.0f;
  const std::vector<float> O{0.0f, 1.9f, 2.0f, 9.0f};
  pb::FISHOXYGEN(std::span<float>(out).first(4), fx.m, 1, O);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 1.0f);
  EXPECT_FLOAT_EQ(out[2], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(out[3], 0.1f);

  // The numbers fall with the share of the biomass lost, never below 0.
  const std::vector<float> N{100.0f, 100.0f, 100.0f}, B{2.0f, 2.0f, 0.0f}, L{0.5f, 3.0f, 1.0f};
  pb::FISHNUMBERS(std::span<float>(out).first(3), N, B, L);
  EXPECT_FLOAT_EQ(out[0], 75.0f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
}

// Phytoplankton 9 ug Chla/L above the threshold at Ycc 40 is 0.36 mg C/L;
// a preference of 0.3 counts once in the available food and 0.3 in the
// weighted food, one of 1.5 twice and 1.5; the form with the group turns
// the factor into the consumption, which is what the prey shares add to.
TEST(FishGrazing, AvailableAndWeightedFood) {
  FishFixture fx({2});
  auto& f = fx.m.params.fish;
  f.PfPHY(3, 1) = 0.3f;
  f.PfZOO(0, 1) = 1.5f;
  const float fT = peluna_utilities::FTN(fx.m.params.temperature, peluna_params::kTempSlotFish + 1, 20.0f);
  const float A = 0.36f + 2.0f * 0.19f, W = 0.3f * 0.36f + 1.5f * 0.19f;
  const float G = 0.5f * 0.5f * fT * A / (0.5f + A);
  auto& F = fx.m.WQ3F.a3d;
  pb::FISHGRAZING(fx.m, fx.in, fx.cells);
  EXPECT_NEAR(F(0, fx.Fish(0)), G / W, 1e-6f);
  EXPECT_NEAR(fx.m.fish.series.foodLimit[1], A / (0.5f + A), 1e-6f);
  EXPECT_NEAR(fx.m.fish.series.selectedFoodLimit, A / (0.5f + A), 1e-6f);
  pb::FISHGRAZING(fx.m, fx.in, fx.cells, 0);
  EXPECT_NEAR(F(0, fx.Fish(0)), G, 1e-6f);

  // Prey at their thresholds or without preference offer nothing.
  fx.Set(0, phytotest::kFirstGroup, 1.0f);
  fx.Set(0, fx.Zoo(0), 0.01f);
  f.KjF[1] = 0.0f;  // no 0 / 0
  pb::FISHGRAZING(fx.m, fx.in, fx.cells);
  EXPECT_EQ(F(0, fx.Fish(0)), 0.0f);
  pb::FISHGRAZING(fx.m, fx.in, fx.cells, 0);
  EXPECT_EQ(F(0, fx.Fish(0)), 0.0f);
}

// Three fish, seven phytoplankton and five zooplankton groups: the carbon
// flux row holds the time and 3 x 18 fluxes on one line at every step, the
// grazing row is written on print steps only.
TEST(FishGrazing, DiagnosticRows) {
  FishFixture fx({1, 2, 3}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7});
  fx.m.params.fish.PfZOO(2, 0) = 1.0f;
  std::ostringstream grazing, flux;
  fx.m.fish.files.grazingWC = &grazing;
  fx.m.fish.files.carbonFluxWC = &flux;
  fx.m.config.gs = 4;
  pb::FISHGRAZING(fx.m, fx.in, fx.cells);
  EXPECT_EQ(flux.str().size(), 55u * 10u + 1u) << flux.str();
  EXPECT_EQ(grazing.str().size(), (2u + 7u + 5u + 3u + 1u + 3u) * 10u + 1u) << grazing.str();
  // Group 1 takes all it eats from zooplankton 3: 0.19 x DZ at its factor.
  const float f1 = fx.m.WQ3F.a3d(0, fx.Fish(0));
  EXPECT_NEAR(std::stof(flux.str().substr(10 + 3 * 10 * 9, 10)), f1 * 0.19f, 1e-3f * f1);
  fx.in.isPrintStep = false;
  pb::FISHGRAZING(fx.m, fx.in, fx.cells);
  EXPECT_EQ(flux.str().size(), 2u * 551u);
  EXPECT_EQ(grazing.str().size(), 211u);
}

// A fish group grazing on zooplankton, with the phytoplankton and the
// zooplankton steps, in a closed box: nitrogen and phosphorus (the pellets
// on the sediment included) are kept over a hundred steps.
TEST(FishStep, ClosedBoxConservesNitrogenAndPhosphorus) {
  FishFixture fx({2}, {1}, {4}, 2);
  fx.m.params.fish.PfZOO(0, 1) = 1.0f;
  fx.m.params.fish.PfPOC(0, 1) = 0.2f;
  fx.Set(1, fx.Fish(0), 0.3f);
  fx.SetStep(86400.0f / 8.0f);
  const auto before = fx.Sum();
  for (int step = 0; step < 100; ++step) fx.BiologyStep();
  const auto after = fx.Sum();
  EXPECT_NEAR(after.N, before.N, 1e-5 * before.N);
  EXPECT_NEAR(after.P, before.P, 1e-5 * before.P);
  EXPECT_GT(fx.pelletN, 0.0);
  EXPECT_NE(fx.At(0, fx.Fish(0)), 0.5f);
  EXPECT_LT(fx.At(0, fx.NFish(0)), 100.0f);  // mortality and no predation: fewer fish
}

// On a print step the totals at the time-series cell take the respiration
// over the step once, not times the biomass again; a group left without
// food at the minimum biomass is held there.
TEST(FishStep, RespirationTotalsAndTheMinimumBiomass) {
  FishFixture fx({1}, {1}, {4}, 2);
  fx.Set(0, fx.Fish(0), 2.0f);
  fx.Set(1, fx.Fish(0), 0.0005f);
  fx.m.WQ3F.a3d.Clear();
  pb::FISHGRAZING(fx.m, fx.in, fx.cells);
  pb::FISH(fx.m, fx.in, fx.cells);
  const float dt = fx.m.run.DTday;
  EXPECT_FLOAT_EQ(fx.m.phyto.flux.fishDICCell, 0.02f * 2.0f * dt);
  EXPECT_FLOAT_EQ(fx.m.phyto.flux.fishO2Cell, -0.02f * 2.0f * dt * fx.m.params.oxygen.YOC);
  EXPECT_FLOAT_EQ(fx.Rate(1, fx.Fish(0)), 0.001f - 0.0005f);
}

// Three classes over two years of daily steps: recruitment every day keeps
// the number of fish, and fish are added exactly on the days of the
// spawning window (both ends included) of both years.
TEST(FishRecruitment, SpawningOnTheConfiguredDaysOfTwoYears) {
  FishFixture fx({1, 2, 3});
  fx.SetStep(86400.0f);
  auto& f = fx.m.params.fish;
  f.Krecruit[0] = 0.01f;
  f.Krecruit[1] = 0.5f;  // not the recruiting group
  f.Kspawn[2] = 0.05f;
  f.fishletDensity[0] = 10.0f;
  f.jdStartSpawning = 100.0f;
  f.jdEndSpawning = 110.0f;
  auto& F = fx.m.WQ3F.a3d;
  for (int i = 0; i < 3; ++i) {
    F(0, fx.Fish(i)) = 1.0f;
    F(0, fx.NFish(i)) = 100.0f;
  }
  std::set<int> spawningDays;
  for (int day = 0; day < 730; ++day) {
    fx.in.wqDayOfYear = static_cast<float>(day % 365 + 1);
    const float B1 = F(0, fx.Fish(0)), B3 = F(0, fx.Fish(2));
    const double mass = double(B1) + F(0, fx.Fish(1)) + B3;
    const double N = double(F(0, fx.NFish(0))) + F(0, fx.NFish(1)) + F(0, fx.NFish(2));
    pb::FISHRECRUITMENT(fx.m, fx.cells);
    const double Nrecruited = double(F(0, fx.NFish(0))) + F(0, fx.NFish(1)) + F(0, fx.NFish(2));
    ASSERT_NEAR(Nrecruited, N, 1e-3) << "day " << day;
    const float B3recruited = F(0, fx.Fish(2));
    pb::FISHSPAWNING(fx.m, fx.in, fx.cells);
    const double Nafter = double(F(0, fx.NFish(0))) + F(0, fx.NFish(1)) + F(0, fx.NFish(2));
    ASSERT_NEAR(double(F(0, fx.Fish(0))) + F(0, fx.Fish(1)) + F(0, fx.Fish(2)), mass, 1e-5 * mass);
    if (Nafter > N + 1e-3) {
      spawningDays.insert(day);
      EXPECT_NEAR(Nafter - N, 0.05 * B3recruited * 10.0, 1e-3);
    }
    if (day == 0) {
      EXPECT_FLOAT_EQ(F(0, fx.Fish(0)), 0.99f * B1);
    }
  }
  std::set<int> want;
  for (int year = 0; year < 2; ++year) {
    for (int d = 100; d <= 110; ++d) want.insert(year * 365 + d - 1);
  }
  EXPECT_EQ(spawningDays, want);
}

// Two classes (1, 3): recruitment at Krecruit(1), spawning at Kspawn(3) from
// the second listed class into the first, new fish at fishletDensity(1).
TEST(FishRecruitment, TwoClassesTakeTheirRatesByGroupNumber) {
  FishFixture fx({3, 1});
  fx.SetStep(86400.0f);
  auto& f = fx.m.params.fish;
  f.Krecruit = {0.01f, 0.0f, 0.7f};
  f.Kspawn = {0.9f, 0.0f, 0.05f};
  f.fishletDensity = {10.0f, 0.0f, 99.0f};
  f.jdStartSpawning = 1.0f;
  f.jdEndSpawning = 365.0f;
  fx.in.wqDayOfYear = 180.0f;
  auto& F = fx.m.WQ3F.a3d;
  F(0, fx.Fish(0)) = 2.0f;
  F(0, fx.Fish(1)) = 1.0f;
  F(0, fx.NFish(0)) = 50.0f;
  F(0, fx.NFish(1)) = 20.0f;
  pb::FISHRECRUITMENT(fx.m, fx.cells);
  pb::FISHSPAWNING(fx.m, fx.in, fx.cells);
  const float B2 = 1.0f + 0.02f, spawn = 0.05f * B2;
  EXPECT_FLOAT_EQ(F(0, fx.Fish(0)), 2.0f - 0.02f + spawn);
  EXPECT_FLOAT_EQ(F(0, fx.Fish(1)), B2 - spawn);
  EXPECT_FLOAT_EQ(F(0, fx.NFish(0)), 50.0f - 0.5f + spawn * 10.0f);
  EXPECT_FLOAT_EQ(F(0, fx.NFish(1)), 20.0f + 0.5f);
}

TEST(FishSetUp, RefusesWhatCannotRun) {
  struct Case {
    const char* message;
    void (*configure)(peluna::Model&);
  };
  const Case cases[] = {
      {"SETUP_FISH:  Fish group number 4 is not one of 1 to 3", [](peluna::Model& m) { m.config.afsh = {1, 4}; }},
      {"SETUP_FISH:  Fish group number 2 is configured twice", [](peluna::Model& m) { m.config.afsh = {2, 2}; }},
      {"SETUP_FISH:  Jellyfish group number 2 is not one of 1 to 1", [](peluna::Model& m) { m.config.ajel = {2}; }},
      {"SETUP_FISH:  Nspawn 12.0000000 gives more than 9 egg groups",
       [](peluna::Model& m) {
         m.sw.simEggs = true;
         m.constants.zoopFish.fish.Nspawn = 12.0f;
       }},
  };
  for (const auto& c : cases) {
    FishFixture fx({1});
    c.configure(fx.m);
    const auto outcome = testsupport::Capture([&] { pb::SETUP_FISH(fx.m); });
    EXPECT_TRUE(outcome.stopped) << c.message;
    EXPECT_EQ(outcome.stopMessage, c.message);
  }
}

// Three groups each eating the others and itself: a group's predation loss
// is the sum of every predator's factor x preference x its excess over the
// threshold, by the factors the groups had before the first of them wrote
// its new biomass; a group at the threshold loses nothing.
TEST(FishStep, PredationSumsEveryPredator) {
  FishFixture fx({1, 2, 3});
  auto& f = fx.m.params.fish;
  for (int prey = 0; prey < 3; ++prey) {
    for (int g = 0; g < 3; ++g) f.PfFSH(prey, g) = 0.1f * static_cast<float>(1 + prey + g);
  }
  fx.Set(0, fx.Fish(1), 0.8f);
  fx.m.WQ3F.a3d.Clear();
  pb::FISHGRAZING(fx.m, fx.in, fx.cells);
  float s[3];
  for (int j = 0; j < 3; ++j) s[j] = fx.m.WQ3F.a3d(0, fx.Fish(j));
  pb::FISH(fx.m, fx.in, fx.cells);
  // Group 3 is processed last: its loss is in the work arrays.
  float want = 0.0f;
  for (int j = 0; j < 3; ++j) want += s[j] * f.PfFSH(2, j) * (0.5f - pb::kMinPreyFish);
  EXPECT_GT(s[0], 0.0f);
  EXPECT_NEAR(fx.m.fish.work.Pr[0], want, 1e-6f);

  FishFixture at({1, 2, 3});
  at.m.params.fish = f;
  at.Set(0, at.Fish(2), pb::kMinPreyFish);
  at.m.WQ3F.a3d.Clear();
  pb::FISHGRAZING(at.m, at.in, at.cells);
  pb::FISH(at.m, at.in, at.cells);
  EXPECT_EQ(at.m.fish.work.Pr[0], 0.0f);
}

}  // namespace
