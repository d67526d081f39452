// Fish eggs and larvae on a column of two cells over one sediment point:
// spawning by the clock, development, hatching into the bottom cell with a
// full yolk, yolk use, predation, maturation and the shear mortality of the
// eggs, followed step by step on a worked case.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "phyto_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/biology/peluna_3dbiology_fish.hpp"

namespace {

namespace pb = peluna_3dbiology;

// Two cells of 1 m (cell 1 at the bottom, over point 0) and two egg groups:
// eggs, yolk and larvae of group g in columns egg(g), yolk(g), larvae(g).
// Daily steps; spawning sets off once the one-day window is full (the first
// step) at 20 degC above a critical 15 degC; 2 eggs per m2 shared 0.6 and
// 0.4; development 50 % and yolk use 30 % of 10 per day; predation 0.1/day.
struct EggFixture : phytotest::Fixture {
  int first = 0;
  static constexpr int kTaub = 4;  // bottom stress slot of the step buffer without fish

  EggFixture() : Fixture({4}, 2) {
    auto& c = m.cols;
    first = c.na3d + 1;
    c.na3d += 6;
    for (int g = 0; g < 2; ++g) {
      c.colEgg.push_back(first + 3 * g);
      c.colYolk.push_back(first + 3 * g + 1);
      c.colLarvae.push_back(first + 3 * g + 2);
    }
    c.sedColumn.resize(static_cast<std::size_t>(c.na3d));
    for (int k = 0; k < c.na3d; ++k) c.sedColumn[static_cast<std::size_t>(k)] = k + 1;
    m.WQ3D.a3d.Allocate(2, c.na3d);
    m.WQ3F.a3d.Allocate(2, c.na3d);
    m.WQ3D.sed.Allocate(1, c.na3d);
    m.WQ3F.sed.Allocate(1, c.na3d);
    m.WQ3F.buf.Allocate(1, 4);
    m.config.negg = 2;
    m.sw.simEggs = true;
    m.sediment.SubstrateType = {0};
    auto& f = m.params.fish;
    f.MaxEggAvgTime = 1.0f;
    f.CritSpawnTemp = 15.0f;
    f.TotalEggsSpawned = 2.0f;
    f.fSpawn = {0.6f, 0.4f};
    f.LarvalHatchCoef1 = 50.0f;
    f.LarvalMaxYolkConc = 10.0f;
    f.LarvalMatnCoef1 = 30.0f;
    f.LarvalMortPred = 0.1f;
    f.EggStickyTime = 5.0f;
    f.EggCritShear1 = 0.1f;
    f.EggMortCoef1 = 0.5f;
    f.EggCritShear2 = 0.2f;
    f.EggMortCoef2 = 4.0f;
    SetStep(86400.0f);
    m.zoo.acc.larvae = true;
    m.zoo.acc.LARVMN.assign(2, 0.0f);
    pb::SETUPEGGSANDLARVAE(m, in);
  }
  int Egg(int g) const { return first + 3 * (g - 1); }
  int Yolk(int g) const { return Egg(g) + 1; }
  int Larvae(int g) const { return Egg(g) + 2; }
  float Eggs(int g) const { return m.WQ3D.sed(0, Egg(g)); }

  // One step, its changes applied to the state; the stress of the step.
  void Step(float taub = 0.0f) {
    m.WQ3F.a3d.Clear();
    m.WQ3F.sed.Clear();
    m.WQ3F.buf.Clear();
    m.WQ3F.buf(0, kTaub) = taub;
    const std::vector<int> points{0};
    console = testsupport::Capture([&] { pb::EGGSANDLARVAE(m, in, cells, points); }).out;
    for (int col = first; col <= m.cols.na3d; ++col) {
      for (int k = 0; k < 2; ++k) m.WQ3D.a3d(k, col) += m.WQ3F.a3d(k, col);
      m.WQ3D.sed(0, col) += m.WQ3F.sed(0, col);
    }
  }
  std::string console;
};

// The worked case: group 1 is spawned in step 1 and group 2 in step 2
// (1.2e4 and 8e3 eggs on 1e4 m2); each hatches two steps later into the
// bottom cell (1e4 m3: 1.2 and 0.8 larvae per m3, one for every egg) with
// the yolk 10, which falls by 3 a day; the larvae lose a tenth a day to
// predation and mature in the step their yolk turns negative.
TEST(FishEggs, WorkedCaseFromSpawningToMaturedLarvae) {
  EggFixture fx;
  std::ostringstream its;
  fx.m.fish.eggs.files[0] = &its;
  fx.Step();
  EXPECT_EQ(fx.console, " AvgTime, T5   1.00000000       20.0000000    \n");
  EXPECT_FLOAT_EQ(fx.Eggs(1), 12000.0f);
  EXPECT_EQ(fx.Eggs(2), 0.0f);
  EXPECT_EQ(its.str().size(), 13u + 7u * 14u + 1u);
  EXPECT_NEAR(std::stod(its.str().substr(13 + 3 * 14, 14)), 12000.0, 1e-2);  // spawned
  fx.Step();
  EXPECT_FLOAT_EQ(fx.Eggs(1), 12000.0f);  // half developed
  EXPECT_FLOAT_EQ(fx.Eggs(2), 8000.0f);
  fx.Step();
  EXPECT_EQ(fx.Eggs(1), 0.0f);
  EXPECT_FLOAT_EQ(fx.At(1, fx.Larvae(1)), 1.2f);
  EXPECT_FLOAT_EQ(fx.At(1, fx.Yolk(1)), 7.0f);
  EXPECT_EQ(fx.At(0, fx.Larvae(1)), 0.0f);  // only the bottom cell receives the hatch
  fx.Step();
  EXPECT_EQ(fx.Eggs(2), 0.0f);
  EXPECT_FLOAT_EQ(fx.At(1, fx.Larvae(1)), 1.08f);
  EXPECT_FLOAT_EQ(fx.At(1, fx.Yolk(1)), 4.0f);
  EXPECT_FLOAT_EQ(fx.At(1, fx.Larvae(2)), 0.8f);
  fx.Step();
  EXPECT_FLOAT_EQ(fx.At(1, fx.Larvae(1)), 0.972f);
  EXPECT_FLOAT_EQ(fx.At(1, fx.Yolk(1)), 1.0f);
  fx.Step();
  EXPECT_EQ(fx.At(1, fx.Larvae(1)), 0.0f);  // matured with a yolk of -2
  EXPECT_FLOAT_EQ(fx.At(1, fx.Yolk(1)), -2.0f);
  EXPECT_FLOAT_EQ(fx.m.zoo.acc.LARVMN[1], 0.8748f);
  EXPECT_FLOAT_EQ(fx.At(1, fx.Larvae(2)), 0.648f);
  fx.Step();
  EXPECT_FLOAT_EQ(fx.m.zoo.acc.LARVMN[1], 0.8748f + 0.5832f);
  // Every point spawns every group once: no more eggs.
  fx.Step();
  EXPECT_EQ(fx.Eggs(1) + fx.Eggs(2), 0.0f);
}

// Sticky eggs die by MortCoef1 x stress above CritShear1, a share per step;
// none die in the step in which they hatch; later a stress with
// MortCoef2 x stress of at least 1 kills them all.
TEST(FishEggs, ShearMortality) {
  EggFixture fx;
  fx.Step();
  fx.Step(0.5f);  // group 1 sticky: a quarter dies; group 2 is spawned
  EXPECT_FLOAT_EQ(fx.Eggs(1), 9000.0f);
  EXPECT_FLOAT_EQ(fx.Eggs(2), 8000.0f);
  fx.Step(0.5f);  // group 1 hatches untouched, group 2 loses a quarter
  EXPECT_FLOAT_EQ(fx.At(1, fx.Larvae(1)), 0.9f);  // 9000 eggs over 1e4 m3
  EXPECT_FLOAT_EQ(fx.Eggs(2), 6000.0f);
  fx.m.params.fish.EggStickyTime = 0.5f;
  fx.m.params.fish.LarvalHatchCoef1 = 0.0f;
  fx.Step(0.3f);  // past the sticky time: 4 x 0.3 kills every egg
  EXPECT_EQ(fx.Eggs(2), 0.0f);
}

// Off the egg substrate nothing spawns, develops or dies; the window still
// grows and the console shows the most negative value.
TEST(FishEggs, NoActivePoint) {
  EggFixture fx;
  fx.m.sediment.SubstrateType = {1};
  fx.Step(1.0f);
  EXPECT_EQ(fx.console, " AvgTime, T5   1.00000000      -3.40282347E+38\n");
  EXPECT_EQ(fx.Eggs(1), 0.0f);
  EXPECT_EQ(fx.m.fish.eggs.spawnClock[0], -1.0f);
}

}  // namespace
