// Surface heat and mass exchange: the bulk formulas, the stability
// correction and one heating step of a layer list.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ios>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/simfile/trsimio.hpp"
#include "lakefixtures.hpp"
#include "stepfixture.hpp"
#include "support/testsupport.hpp"

using namespace layerlistclass;
using namespace layerclass;
using lakefixtures::RunLogCapture;
using stepfixture::HandList;
using stepfixture::Stage;
using testsupport::Capture;
using testsupport::Lines;

using stepfixture::At;

namespace {

const auto kBowl = Stage(false);
const auto kWalls = Stage(true);
constexpr float kSigma = 5.669E-8f;


// The set-up, parameters and clock a heating step reads.
struct Env {
  trsetupdata::SetupData setup;
  pseudoconsts::PseudoConsts consts = stepfixture::Consts();
  timemodule::Clock clock;
  explicit Env(bool neutral = true, int longWaveType = 2) {
    stepfixture::LakeSpec spec;
    spec.neutral = neutral;
    spec.longWaveType = longWaveType;
    setup = stepfixture::Setup(spec);
    timemodule::InitTimeForStartOfSimulation(clock, 2001001, 3600);
  }
  StepContext ctx() const { return StepContext{setup, consts, clock, nullptr}; }
};

bool HasLine(const std::string& text, const std::string& line) {
  const auto lines = Lines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(SurfaceFormulas, BulkQuantities) {
  RunLogCapture log;
  EXPECT_FLOAT_EQ(Kelvins(20.0f), 293.15f);
  EXPECT_NEAR(SatnVapourPressure(20.0f), 23.38f, 0.02f);
  EXPECT_FLOAT_EQ(SpecHumid(1000.0f, 10.0f), 0.006219706f);
  EXPECT_FLOAT_EQ(QSENSBLHEAT(1.3e-3f, 1.2f, 5.0f, 25.0f, 15.0f), 1.3e-3f * 1003.0f * 1.2f * 5.0f * 10.0f);
  // Air drier than saturation at the surface: heat leaves the water.
  EXPECT_LT(QLATENTHEAT(1.3e-3f, 1.2f, 5.0f, 1000.0f, 10.0f, 20.0f), 0.0f);
  EXPECT_FLOAT_EQ(EmissivityAir(300.0f), 9.37E-6f * 300.0f * 300.0f);
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(EmissivityAir(330.0f), 1.0f);
  EXPECT_EQ(log.text(), " ***! EmissivityAir:  calculated emissivity =  1.020393E+00 ; should be in [0,1]\n");

  // A frozen surface stops the run; so do the other stopping checks.
  struct Case {
    std::function<void()> call;
    const char* condition;
  };
  const std::vector<Case> cases = {
      {[] { SatnVapourPressure(0.0f); }, "Tsurf > 0.0"},
      {[] { Kelvins(-274.0f); }, "celciusTemp >= ABSOLUTE_ZERO_C"},
      {[] { SpecHumid(1000.0f, -1.0f); }, "Patmos > 0.0  .AND.  Pvap >= 0.0"},
      {[] { EmissivityAir(0.0f); }, "Tair_K > 0.0"},
  };
  for (const auto& c : cases) {
    log.clear();
    auto outcome = Capture(c.call);
    EXPECT_EQ(outcome.stopMessage, "ASSERT:  program terminated");
    EXPECT_EQ(Lines(log.text())[0], std::string(" *** ASSERT:  the following condition is FALSE:    ") + c.condition);
  }
}

TEST(SurfaceFormulas, LongWaveOfTheThreeKinds) {
  RunLogCapture log;
  const float Ts = 288.15f, Ta = 283.15f, dt = 3600.0f;
  const float Ts4 = Ts * Ts * Ts * Ts, Ta4 = Ta * Ta * Ta * Ta;
  EXPECT_FLOAT_EQ(Qlongwave(1, 0.96f, 3600, Ts, Ta, 300.0f * dt), 0.97f * 300.0f - 0.96f * kSigma * Ts4);
  EXPECT_FLOAT_EQ(Qlongwave(2, 0.96f, 3600, Ts, Ta, -60.0f * dt), -60.0f);
  // Cloud cover 0 with an air emissivity below 1.
  EXPECT_FLOAT_EQ(Qlongwave(3, 0.96f, 3600, Ts, Ta, 0.0f),
                  kSigma * (0.97f * EmissivityAir(Ta) * Ta4 - 0.96f * Ts4));
  EXPECT_GT(Qlongwave(3, 0.96f, 3600, Ts, Ta, 1.0f), Qlongwave(3, 0.96f, 3600, Ts, Ta, 0.0f));
  auto outcome = Capture([&] { Qlongwave(4, 0.96f, 3600, Ts, Ta, 0.0f); });
  EXPECT_EQ(outcome.stopMessage, "Qlongwave:  invalid met data info type value");
  EXPECT_EQ(log.text(), " Qlongwave:  invalid met data info type value:  LongWaveInfoType() = 4\n");
}

TEST(SurfaceFormulas, StabilityCorrection) {
  const float z = 10.0f, CDN = 1.3e-3f, CHN = 1.3e-3f;
  float CD = 0.0f, CH = 0.0f;
  CALCTRANSFERCOEFFS(z, 1.0e9f, CDN, CHN, CD, CH);  // near neutral
  EXPECT_NEAR(CD, CDN, 1e-7f);
  EXPECT_NEAR(CH, CHN, 1e-7f);
  float CDs = 0.0f, CHs = 0.0f, CDu = 0.0f, CHu = 0.0f;
  CALCTRANSFERCOEFFS(z, 50.0f, CDN, CHN, CDs, CHs);   // stable
  CALCTRANSFERCOEFFS(z, -50.0f, CDN, CHN, CDu, CHu);  // unstable
  EXPECT_LT(CDs, CDN);
  EXPECT_LT(CHs, CHN);
  EXPECT_GT(CDu, CDN);
  EXPECT_GT(CHu, CHN);
  // |z/L| of 15 or more counts as 15, with the sign of L; the three stable
  // branches meet at their boundaries.
  for (float sign : {1.0f, -1.0f}) {
    float CD15 = 0.0f, CH15 = 0.0f;
    CALCTRANSFERCOEFFS(z, sign * z / 15.0f, CDN, CHN, CD15, CH15);
    CALCTRANSFERCOEFFS(z, sign * z / 40.0f, CDN, CHN, CD, CH);
    EXPECT_EQ(CD, CD15);
    EXPECT_EQ(CH, CH15);
  }
  float below = 0.0f, above = 0.0f;
  CALCTRANSFERCOEFFS(z, z / 0.49999f, CDN, CHN, below, CH);
  CALCTRANSFERCOEFFS(z, z / 0.5f, CDN, CHN, above, CH);
  EXPECT_NEAR(below, above, 1e-4f * below);
  CALCTRANSFERCOEFFS(z, z / 9.9999f, CDN, CHN, below, CH);
  CALCTRANSFERCOEFFS(z, z / 10.0f, CDN, CHN, above, CH);
  EXPECT_NEAR(below, above, 1e-2f * below);
}

TEST(Heater, ShortWaveIsAbsorbedDownTheColumn) {
  Env env;
  RunLogCapture log;
  const float SW = 1.0e6f, albedo = 0.08f, q0 = (1.0f - albedo) * SW;
  for (const auto& tops : {std::vector<float>{9.0f}, std::vector<float>{4.0f, 9.0f},
                           std::vector<float>{2.0f, 4.0f, 6.0f, 8.0f, 9.0f}}) {
    SCOPED_TRACE(tops.size());
    LayerList ll = HandList(kBowl, tops, std::vector<float>(tops.size(), 12.0f));
    const int n = ll.NumWetLayers;
    std::vector<float> masses, areas;
    for (int i = 0; i <= n; ++i) {
      masses.push_back(LAYERMASS(At(ll, i)));
      areas.push_back(LAYERAREA(At(ll, i)));
    }
    float CD = 0.0f;
    Heater(env.ctx(), ll, albedo, SW, 0.0f, 12.0f, 8.0f, 0.0f, 0.0f, CD);
    // The surface layer takes its 55 %; the 45 % enters at the top of layer
    // n - 1 and what reaches the bottom layer stays there.
    double total = 0.0;
    for (int i = 1; i <= n; ++i) {
      total += ll.LayerHeat_V[static_cast<std::size_t>(i)];
      EXPECT_GT(ll.LayerHeat_V[static_cast<std::size_t>(i)], 0.0f);
      const float heat = ll.LayerHeat_V[static_cast<std::size_t>(i)];
      EXPECT_FLOAT_EQ(LAYERTEMPTURE(At(ll, i)), 12.0f + heat / (masses[static_cast<std::size_t>(i)] * 4185.8f));
    }
    const float An = areas[static_cast<std::size_t>(n)];
    const float below = n > 1 ? areas[static_cast<std::size_t>(n) - 1] : An;
    EXPECT_NEAR(total, An * 0.55 * q0 + below * 0.45 * q0, 1e-5 * total);
    if (n == 2) {
      EXPECT_FLOAT_EQ(ll.LayerHeat_V[1], areas[1] * 0.45f * q0);
    }
    if (n == 1) {
      EXPECT_FLOAT_EQ(ll.LayerHeat_V[1], An * 0.55f * q0 + An * 0.45f * q0);
    }
    EXPECT_EQ(ll.StepEvap, 0.0f);
  }
  EXPECT_EQ(log.text(), "");
}

TEST(Heater, WithoutShortWaveOnlyTheSurfaceLayerExchangesHeat) {
  Env env;
  RunLogCapture log;
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 12.0f, 16.0f});
  float CD = 0.0f;
  // A sunny step first: the night step after it gathers its heat from zero
  // in every row up to the surface.
  Heater(env.ctx(), ll, 0.08f, 500.0f, 0.0f, 10.0f, 8.0f, 0.0f, 0.0f, CD);
  ASSERT_GT(ll.LayerHeat_V[1], 0.0f);
  const float An = LAYERAREA(At(ll, 3));
  const float T2 = LAYERTEMPTURE(At(ll, 2));
  const float T3 = LAYERTEMPTURE(At(ll, 3));
  // Net long wave of -60 W m-2 over the hour, calm.
  Heater(env.ctx(), ll, 0.08f, 0.0f, -60.0f * 3600.0f, 10.0f, 8.0f, 0.0f, 0.0f, CD);
  EXPECT_EQ(ll.LayerHeat_V[1], 0.0f);
  EXPECT_EQ(ll.LayerHeat_V[2], 0.0f);
  EXPECT_FLOAT_EQ(ll.LayerHeat_V[3], An * 3600.0f * -60.0f);
  EXPECT_LT(LAYERTEMPTURE(At(ll, 3)), T3);
  EXPECT_EQ(LAYERTEMPTURE(At(ll, 2)), T2);
  EXPECT_GT(CD, 0.0f);
}

TEST(Heater, RainAndEvaporationChangeTheSurfaceWaterNotItsSalt) {
  Env env;
  RunLogCapture log;
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 12.0f, 16.0f}, 0.5f);
  const float An = LAYERAREA(At(ll, 3));
  const double salt = stepfixture::Salt(ll);
  const float M = LAYERMASS(At(ll, 3));
  float CD = 0.0f;
  // Rain in frost: converted with the density of fresh water at 0 deg C.
  Heater(env.ctx(), ll, 0.08f, 0.0f, 0.0f, -5.0f, 2.0f, 0.002f, 0.0f, CD);
  const float rainMass = trutilities::Density(0.0f, 0.0f) * An * 0.002f;
  EXPECT_FLOAT_EQ(ll.StepRainMass, rainMass);
  EXPECT_EQ(ll.StepEvapMass, 0.0f);  // calm: no latent heat
  EXPECT_FLOAT_EQ(LAYERMASS(At(ll, 3)), M + rainMass);
  EXPECT_NEAR(stepfixture::Salt(ll), salt, 1e-6 * salt);
  EXPECT_LT(LAYERSALINITY(At(ll, 3)), 0.0005f);

  // Dry wind: evaporation, reported as a height of water.
  const float M2 = LAYERMASS(At(ll, 3));
  const float daily = ll.DailyEvap;
  Heater(env.ctx(), ll, 0.08f, 0.0f, 0.0f, 16.0f, 5.0f, 0.0f, 6.0f, CD);
  EXPECT_GT(ll.StepEvapMass, 0.0f);
  EXPECT_FLOAT_EQ(LAYERMASS(At(ll, 3)), M2 - ll.StepEvapMass);
  EXPECT_GT(ll.StepEvap, 0.0f);
  EXPECT_NEAR(ll.StepEvap, ll.StepEvapMass / An / 1000.0f, 0.01f * ll.StepEvap);
  EXPECT_FLOAT_EQ(ll.DailyEvap, daily + ll.StepEvap);
  EXPECT_NEAR(stepfixture::Salt(ll), salt, 1e-6 * salt);

  // Air above saturation at the surface: the latent flux is set to 0.
  Heater(env.ctx(), ll, 0.08f, 0.0f, 0.0f, 25.0f, 40.0f, 0.0f, 6.0f, CD);
  EXPECT_EQ(ll.StepEvapMass, 0.0f);
  EXPECT_EQ(ll.StepEvap, 0.0f);
}

// Eight layers in a bowl, warm above cold: the column the step tests below
// heat.
namespace {
LayerList StratifiedColumn() {
  return HandList(kBowl, {1.0f, 2.0f, 3.0f, 4.5f, 6.0f, 7.0f, 8.0f, 9.0f},
                  {6.0f, 7.0f, 8.0f, 9.0f, 11.0f, 13.0f, 15.0f, 16.0f});
}
}  // namespace

// A step refreshes the geometry only from the lowest layer whose volume
// moved. Whatever moved (the surface alone by night, or by rain alone in calm
// air with no heat, a layer in mid-column whose water changed since the last
// step, or every layer by day), the list after each of a few steps equals the
// list with its geometry, centres of mass and pressures all refreshed again.
TEST(Heater, GeometryEqualsAFullRefreshWhateverMoved) {
  Env env;
  RunLogCapture log;
  struct Case {
    const char* name;
    float SW, LW, Tair, Rain, U;
    bool deepLayersKeepTheirVolume;
    int warmedLayer;  // warmed before the first step (0: none)
  } cases[] = {
      {"night", 0.0f, -60.0f * 3600.0f, 10.0f, 0.0f, 0.0f, true, 0},
      {"rain in calm air", 0.0f, 0.0f, 16.0f, 0.002f, 0.0f, true, 0},
      {"windy night", 0.0f, -30.0f * 3600.0f, 8.0f, 0.0f, 6.0f, true, 0},
      {"night, a layer in mid-column warmed", 0.0f, -60.0f * 3600.0f, 10.0f, 0.0f, 0.0f, true, 4},
      {"day", 1.0e6f, 0.0f, 12.0f, 0.0f, 3.0f, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayerList ll = StratifiedColumn();
    // In a run every layer's geometry follows its volume when the step heats
    // (the hand-made list derives its geometry from heights instead).
    UpdateMorphAttribs(ll, BOTTOM_LAYER_NUM);
    UpdateCofMassHtsAndPressures(ll, BOTTOM_LAYER_NUM);
    // Its density and volume follow at the step: the layers above it move,
    // those below it do not.
    if (c.warmedLayer > 0) {
      Layer& warmed = ll.Layer[static_cast<std::size_t>(c.warmedLayer)];
      Set(warmed, kTemp, LAYERTEMPTURE(warmed) + 0.5f);
    }
    for (int step = 0; step < 3; ++step) {
      const float bottomVolume = LAYERVOLUME(At(ll, 1));
      float CD = 0.0f;
      Heater(env.ctx(), ll, 0.08f, c.SW, c.LW, c.Tair, 8.0f, c.Rain, c.U, CD);
      if (step > 0 && c.deepLayersKeepTheirVolume) {
        EXPECT_EQ(LAYERVOLUME(At(ll, 1)), bottomVolume);
      }
      const auto after = stepfixture::Snapshot(ll);
      UpdateMorphAttribs(ll, BOTTOM_LAYER_NUM);
      UpdateCofMassHtsAndPressures(ll, BOTTOM_LAYER_NUM);
      EXPECT_EQ(stepfixture::Snapshot(ll), after) << "step " << step;
    }
  }
}

// A step keeps the neutral transfer coefficients, each layer's short-wave
// decay and its rain's density for the next. When the sensor height, the
// absorption coefficient, a layer's thickness or the air's temperature moves
// in between, the next step must equal the same step of a list that kept
// nothing.
TEST(Heater, KeptSurfaceTermsEqualAFreshEvaluation) {
  Env env(false);
  RunLogCapture log;
  auto list = StratifiedColumn;
  LayerList kept = list();
  LayerList fresh = list();
  // Each step's log: the air above 40 deg C warns of its rain's density on
  // every step, with a kept density as without.
  auto step = [&env, &log](LayerList& ll, float Tair) {
    log.clear();
    float CD = 0.0f;
    Heater(env.ctx(), ll, 0.08f, 1.0e6f, -40.0f * 3600.0f, Tair, 8.0f, 0.002f, 5.0f, CD);
    return std::make_pair(CD, log.text());
  };
  auto change = [](LayerList& ll, float sensorHt, float mu, float thick) {
    ll.WindSpeedSensorHt = sensorHt;
    for (int i = 1; i <= ll.NumWetLayers; ++i) *ll.Layer[static_cast<std::size_t>(i)].AbsorpCoeff = mu;
    Set(ll.Layer[5], kVolume, LAYERVOLUME(At(ll, 5)) * thick);
    UpdateMorphAttribs(ll, BOTTOM_LAYER_NUM);
    UpdateCofMassHtsAndPressures(ll, BOTTOM_LAYER_NUM);
  };
  struct Change {
    float sensorHt, mu, thick, Tair;
  } changes[] = {{10.0f, 0.3f, 1.0f, 12.0f}, {2.0f, 0.3f, 1.0f, 12.0f}, {2.0f, 0.8f, 1.0f, 41.0f},
                 {2.0f, 0.8f, 1.0f, 41.0f},  {2.0f, 0.8f, 1.2f, 14.0f}, {2.0f, 0.8f, 1.2f, -2.0f}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.sensorHt + c.mu + c.thick + c.Tair);
    change(kept, c.sensorHt, c.mu, c.thick);
    change(fresh, c.sensorHt, c.mu, c.thick);
    fresh.neutralCoeffs = {};
    fresh.swDecay_V.clear();
    fresh.rainDensity = {};
    const auto keptStep = step(kept, c.Tair);
    const auto freshStep = step(fresh, c.Tair);
    EXPECT_EQ(keptStep, freshStep);
    EXPECT_EQ(c.Tair > 40.0f, keptStep.second.find("UNESCO Density Function:  temperature") != std::string::npos);
    EXPECT_EQ(kept.LayerHeat_V, fresh.LayerHeat_V);
    EXPECT_EQ(stepfixture::Snapshot(kept), stepfixture::Snapshot(fresh));
  }
}

// A list heats through its density memo once the memo is allocated, by the
// plain formula before: both give every layer the same state to the bit,
// by night and by day, whether the memo misses or hits, and whether each
// slot's kept entry still holds its layer's water (or the layers changed
// places since, or the memo was given entries anew).
TEST(Heater, TheDensityMemoChangesNoBit) {
  Env env;
  RunLogCapture log;
  auto list = StratifiedColumn;
  LayerList memo = list();
  LayerList plain = list();
  memo.densityMemo.Allocate();
  ASSERT_TRUE(plain.densityMemo.slots.empty());
  auto swapWater = [](LayerList& ll) {
    for (int attrib : {kTemp, kSalinity}) {
      const float t = At(ll, 2).PhysAttrib[attrib - kHeight];
      Set(ll.Layer[2], attrib, At(ll, 6).PhysAttrib[attrib - kHeight]);
      Set(ll.Layer[6], attrib, t);
    }
  };
  struct Step {
    float SW;
    bool swap, newMemo;
  } steps[] = {{0.0f, false, false}, {1.0e6f, false, false}, {0.0f, false, false},
               {1.0e6f, true, false}, {0.0f, true, false},   {0.0f, false, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.SW + (s.swap ? 1.0f : 0.0f) + (s.newMemo ? 2.0f : 0.0f));
    if (s.swap) {
      swapWater(memo);
      swapWater(plain);
    }
    if (s.newMemo) {
      trutilities::DensityMemo fresh;
      fresh.Allocate();
      std::swap(memo.densityMemo.slots, fresh.slots);
    }
    float CD = 0.0f;
    Heater(env.ctx(), memo, 0.08f, s.SW, -40.0f * 3600.0f, 12.0f, 8.0f, 0.001f, 4.0f, CD);
    Heater(env.ctx(), plain, 0.08f, s.SW, -40.0f * 3600.0f, 12.0f, 8.0f, 0.001f, 4.0f, CD);
    EXPECT_EQ(stepfixture::Snapshot(memo), stepfixture::Snapshot(plain));
  }
}

// A layer whose pressure is below zero is reported once, and its density
// then stops the run, with the memo as without.
TEST(Heater, NegativePressureIsReportedBeforeTheDensityStops) {
  Env env;
  for (bool withMemo : {false, true}) {
    SCOPED_TRACE(withMemo);
    RunLogCapture log;
    LayerList ll = StratifiedColumn();
    if (withMemo) ll.densityMemo.Allocate();
    Set(ll.Layer[3], kPressure, -1.0f);
    float CD = 0.0f;
    const auto outcome = Capture([&] { Heater(env.ctx(), ll, 0.08f, 0.0f, 0.0f, 10.0f, 8.0f, 0.0f, 0.0f, CD); });
    EXPECT_EQ(outcome.stopMessage, "Density:  given pressure is outside the UNESCO formula domain of validity");
    const auto lines = Lines(log.text());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "    Heater -- [1]"), 1);
  }
}

// Heating expands or contracts each layer's water, whose constituents mixed
// by volume keep their amounts: a layer whose volume changed rescales them,
// one whose volume kept every bit keeps them to the bit, and a column not
// mixed by volume is never touched. A night step heats only the surface
// layer; a sunny one heats every layer.
TEST(Heater, ConstituentsKeepTheirAmountsAsTheWaterExpands) {
  Env env;
  RunLogCapture log;
  static const std::vector<int> kMixed = {1, 3};
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 12.0f, 16.0f}, 0.2f, 0.5f, 3.0f, 30, 0.3f,
                          WQShape{true, 3, 0, 0});
  ll.doWQ = true;
  ll.volConc = VolConcCols(kMixed);
  const int n = ll.NumWetLayers;
  for (int i = 1; i <= n; ++i) {
    float* c = At(ll, i).WQAttrib;
    c[0] = 2.0f + static_cast<float>(i);
    c[1] = 5.0f;
    c[2] = 0.7f * static_cast<float>(i);
  }
  struct Case {
    const char* name;
    float SW, LW;
    bool everyLayerChanges;
  };
  for (const Case& step : {Case{"night", 0.0f, -60.0f * 3600.0f, false}, Case{"sun", 1.0e6f, 0.0f, true}}) {
    SCOPED_TRACE(step.name);
    std::vector<float> vol(static_cast<std::size_t>(n) + 1), c1(vol.size()), c3(vol.size());
    for (int i = 1; i <= n; ++i) {
      vol[static_cast<std::size_t>(i)] = LAYERVOLUME(At(ll, i));
      c1[static_cast<std::size_t>(i)] = At(ll, i).WQAttrib[0];
      c3[static_cast<std::size_t>(i)] = At(ll, i).WQAttrib[2];
    }
    float CD = 0.0f;
    Heater(env.ctx(), ll, 0.08f, step.SW, step.LW, 10.0f, 8.0f, 0.0f, 0.0f, CD);
    int kept = 0;
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const Layer& l = At(ll, i);
      EXPECT_EQ(l.WQAttrib[1], 5.0f) << "layer " << i;
      if (LAYERVOLUME(l) == vol[k]) {
        ++kept;
        EXPECT_EQ(l.WQAttrib[0], c1[k]) << "layer " << i;
        EXPECT_EQ(l.WQAttrib[2], c3[k]) << "layer " << i;
      } else {
        const double v0 = vol[k], v = LAYERVOLUME(l);
        EXPECT_NEAR(l.WQAttrib[0] * v, c1[k] * v0, 1e-6 * c1[k] * v0) << "layer " << i;
        EXPECT_NEAR(l.WQAttrib[2] * v, c3[k] * v0, 1e-6 * c3[k] * v0) << "layer " << i;
      }
    }
    if (step.everyLayerChanges) {
      EXPECT_EQ(kept, 0);
    } else {
      EXPECT_EQ(kept, n - 1);  // all but the surface layer
    }
  }
}

// A list whose columns mixed by volume are one run rescales them as one
// block of the row, worked out once per step; a list given the same columns
// one by one walks them. Both give every constituent to the bit: for runs
// that start inside the row, fill it, or end past it, and for a layer whose
// row is narrower than the surface layer's (which the block does not fit).
TEST(Heater, ConstituentBlockRescalesAsTheColumnWalk) {
  Env env;
  RunLogCapture log;
  struct Case {
    const char* name;
    std::vector<int> cols;
  };
  const std::vector<Case> cases = {{"three of four", {1, 2, 3}},
                                   {"two inside", {2, 3}},
                                   {"whole row", {1, 2, 3, 4}},
                                   {"past the row", {2, 3, 4, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ColumnRun> runs = ColumnRuns(c.cols);
    auto list = [&](VolConcCols volConc) {
      LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f, 10.5f}, {8.0f, 12.0f, 14.0f, 16.0f}, 0.2f, 0.5f, 3.0f, 30,
                              0.3f, WQShape{true, 4, 0, 0});
      ll.doWQ = true;
      ll.volConc = volConc;
      for (int i = 1; i <= ll.NumWetLayers; ++i) {
        float* const wq = ll.Layer[static_cast<std::size_t>(i)].WQAttrib;
        for (int k = 0; k < 4; ++k) wq[k] = 0.3f * static_cast<float>(i + 7 * k) + 0.1f;
      }
      ll.Layer[2].numWQ = 2;
      return ll;
    };
    LayerList block = list(VolConcCols(c.cols, runs));
    LayerList walk = list(VolConcCols(c.cols));
    ASSERT_TRUE(block.volConc.oneRun());
    ASSERT_FALSE(walk.volConc.oneRun());
    for (float SW : {1.0e6f, 0.0f, 4.0e5f}) {
      float CD = 0.0f;
      Heater(env.ctx(), block, 0.08f, SW, -40.0f * 3600.0f, 10.0f, 8.0f, 0.0f, 0.0f, CD);
      Heater(env.ctx(), walk, 0.08f, SW, -40.0f * 3600.0f, 10.0f, 8.0f, 0.0f, 0.0f, CD);
      ASSERT_EQ(stepfixture::Snapshot(block), stepfixture::Snapshot(walk));
      for (int i = 1; i <= block.NumWetLayers; ++i) {
        for (int k = 0; k < 4; ++k) {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(At(block, i).WQAttrib[k]),
                    std::bit_cast<std::uint32_t>(At(walk, i).WQAttrib[k]))
              << "layer " << i << " column " << k + 1;
        }
      }
    }
    // The sunny step moved every layer's volume: the rescaling was worked.
    EXPECT_NE(At(block, 1).WQAttrib[1], 0.3f * 8.0f + 0.1f);
  }
}

TEST(Heater, StabilityIterationOfANonNeutralAtmosphere) {
  RunLogCapture log;
  Env neutral(true), env(false);
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 10.0f, 12.0f});
  float CDN = 0.0f, Qs = 0.0f, QL = 0.0f;
  CalcHeatFluxesAndDragCoeff(neutral.ctx(), ll, 25.0f, 12.0f, 10.0f, 1000.0f, 5.0f, 10.0f, CDN, Qs, QL);
  EXPECT_NEAR(CDN, 1.3e-3f, 1e-6f);  // the sensor at 10 m
  EXPECT_EQ(ll.Lmon_ob, 0.0f);
  EXPECT_EQ(log.text(), "");

  // Warm air over cold water: stable, less drag.
  float CD = 0.0f;
  CalcHeatFluxesAndDragCoeff(env.ctx(), ll, 25.0f, 12.0f, 10.0f, 1000.0f, 5.0f, 10.0f, CD, Qs, QL);
  EXPECT_GT(ll.Lmon_ob, 0.0f);
  EXPECT_LT(CD, CDN);
  EXPECT_GT(Qs, 0.0f);
  // Each iterated step logs its final fluxes on one line of its own.
  auto fluxLine = [](float sens, float latent) {
    return "    End of CalcHeatFluxesAndDragCoeff:  sensHeatFlux = " + ffmt::ES(sens, 13, 6) +
           "   latentHeatFlux = " + ffmt::ES(latent, 13, 6);
  };
  ASSERT_EQ(Lines(log.text()).size(), 1u);
  EXPECT_EQ(Lines(log.text())[0], fluxLine(Qs, QL));

  // Cold air over warm water: unstable, more drag.
  CalcHeatFluxesAndDragCoeff(env.ctx(), ll, 2.0f, 12.0f, 5.0f, 1000.0f, 5.0f, 10.0f, CD, Qs, QL);
  EXPECT_LT(ll.Lmon_ob, 0.0f);
  EXPECT_GT(CD, CDN);
  ASSERT_EQ(Lines(log.text()).size(), 2u);
  EXPECT_EQ(Lines(log.text())[1], fluxLine(Qs, QL));

  // Calm: the length of the previous step stays.
  const float L = ll.Lmon_ob;
  CalcHeatFluxesAndDragCoeff(env.ctx(), ll, 25.0f, 12.0f, 10.0f, 1000.0f, 0.0f, 10.0f, CD, Qs, QL);
  EXPECT_EQ(ll.Lmon_ob, L);
  EXPECT_EQ(CD, CDN);

  // Very stable light wind: |z/L| beyond 15 is reported as z/15.
  CalcHeatFluxesAndDragCoeff(env.ctx(), ll, 30.0f, 5.0f, 10.0f, 1000.0f, 0.5f, 10.0f, CD, Qs, QL);
  EXPECT_FLOAT_EQ(ll.Lmon_ob, 10.0f / 15.0f);

  // A storm of hot air over cold water: an iterated flux out of bounds stops
  // the run, naming the flux and its value.
  log.clear();
  const auto outcome = Capture(
      [&] { CalcHeatFluxesAndDragCoeff(env.ctx(), ll, 40.0f, 1.0f, 10.0f, 1000.0f, 120.0f, 10.0f, CD, Qs, QL); });
  EXPECT_EQ(outcome.stopMessage, "ASSERT:  program terminated");
  EXPECT_EQ(Lines(log.text())[0], " *** ASSERT:  the following condition is FALSE:    ABS(sensHeatFlux) < 5.0E3");
  EXPECT_EQ(Lines(log.text())[1], "    In interative loop of CalcHeatFluxesAndDragCoeff");
  EXPECT_NE(outcome.stopDetails.find(" sensHeatFlux = "), std::string::npos) << outcome.stopDetails;
}

namespace {
// A log buffer with room for so many characters, which takes what fits and
// then refuses the rest, or throws (throws) when a text does not fit.
class BoundedBuffer : public std::stringbuf {
 public:
  BoundedBuffer(std::streamsize room, bool throws) : room_(room), throws_(throws) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::streamsize take = std::min(n, room_);
    if (take < n && throws_) throw std::runtime_error("log full");
    room_ -= take;
    return std::stringbuf::xsputn(s, take);
  }

 private:
  std::streamsize room_;
  bool throws_;
};
}  // namespace

// The step's flux line goes to the log as the stream's own write would put
// it there, whatever the state of the log: the same text, the same state
// after it, and an exception only where the stream throws one.
TEST(Heater, TheFluxLineReachesTheLogAsTheStreamWritesIt) {
  Env env(false);
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 10.0f, 12.0f});
  std::string line;
  {
    RunLogCapture log;
    float CD = 0.0f, Qs = 0.0f, QL = 0.0f;
    CalcHeatFluxesAndDragCoeff(env.ctx(), ll, 25.0f, 12.0f, 10.0f, 1000.0f, 5.0f, 10.0f, CD, Qs, QL);
    line = log.text();
  }
  ASSERT_EQ(Lines(line).size(), 1u);
  std::ostringstream other;
  struct Case {
    const char* name;
    std::streamsize room;
    bool throws;
    std::function<void(std::ostream&)> setUp;
  } cases[] = {
      {"room for the line", 1000, false, [](std::ostream&) {}},
      {"room for part of it", 20, false, [](std::ostream&) {}},
      {"a full buffer that throws", 20, true, [](std::ostream&) {}},
      {"a log failed before", 1000, false, [](std::ostream& os) { os.setstate(std::ios_base::badbit); }},
      {"a log tied to another", 1000, false, [&other](std::ostream& os) { os.tie(&other); }},
      {"a log flushed at each write", 1000, false, [](std::ostream& os) { os.setf(std::ios_base::unitbuf); }},
      {"a log that throws on failure", 20, false,
       [](std::ostream& os) { os.exceptions(std::ios_base::badbit); }},
  };
  struct Result {
    std::string text;
    std::ios_base::iostate state;
    bool threw;
    bool operator==(const Result&) const = default;
  };
  auto run = [](const Case& c, const std::function<void(std::ostream&)>& write) {
    BoundedBuffer buffer(c.room, c.throws);
    std::ostream os(&buffer);
    c.setUp(os);
    bool threw = false;
    try {
      write(os);
    } catch (const std::exception&) {
      threw = true;
    }
    return Result{buffer.str(), os.rdstate(), threw};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result byStep = run(c, [&](std::ostream& os) {
      zlt::RunLogScope scope(os);
      float CD = 0.0f, Qs = 0.0f, QL = 0.0f;
      CalcHeatFluxesAndDragCoeff(env.ctx(), ll, 25.0f, 12.0f, 10.0f, 1000.0f, 5.0f, 10.0f, CD, Qs, QL);
    });
    const Result byStream =
        run(c, [&](std::ostream& os) { os.write(line.data(), static_cast<std::streamsize>(line.size())); });
    EXPECT_EQ(byStep, byStream);
  }
}

TEST(Heater, WindSensorAndLayerChecks) {
  RunLogCapture log;
  Env env;
  LayerList ll = HandList(kWalls, {3.0f, 6.0f}, {8.0f, 12.0f});
  EXPECT_EQ(CurrentLLWindSpSnsrHt(ll), 10.0f);
  ll.WindSpeedSensorHtType = 2;
  ll.WindSpeedSensorHt = 9.0f;
  EXPECT_FLOAT_EQ(CurrentLLWindSpSnsrHt(ll), 3.0f);
  ll.WindSpeedSensorHt = 5.0f;  // below the surface at 6 m
  auto outcome = Capture([&] { CurrentLLWindSpSnsrHt(ll); });
  EXPECT_EQ(outcome.stopMessage, "CurrentLLWindSpSnsrHt:  height value must be positive.");
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{" **! CurrentLLWindSpSnsrHt:  height above surface must be positive.",
                                      "    CurrentLLWindSpSnsrHt = -1.000000E+00"}));
  ll.WindSpeedSensorHtType = 3;
  log.clear();
  outcome = Capture([&] { CurrentLLWindSpSnsrHt(ll); });
  EXPECT_EQ(outcome.stopMessage, "CurrentLLWindSpSnsrHt:  invalid wind speed sensor height type");
  EXPECT_TRUE(HasLine(log.text(), "    Enumeration value of this sensor type:  thisLL%WindSpeedSensorHtType = 3"));

  ll.WindSpeedSensorHtType = 1;
  EXPECT_FLOAT_EQ(USTARWATER(ll, 8.0f, 1.3e-3f), 8.0f * std::sqrt(1.3e-3f * ll.AirDensity / LAYERDENSITY(At(ll, 2))));
  log.clear();
  EXPECT_LT(TauWind(8.0f, -1.0e-3f, 1.2f), 0.0f);  // reported, not stopped
  EXPECT_EQ(Lines(log.text())[1], "    TauWind:  wind stress must be non-negative");

  Set(ll.Layer[1], kMass, 0.0f);
  log.clear();
  float CD = 0.0f;
  outcome = Capture([&] { Heater(env.ctx(), ll, 0.08f, 0.0f, 0.0f, 10.0f, 8.0f, 0.0f, 0.0f, CD); });
  EXPECT_EQ(outcome.stopMessage, "Heater:  layer has non-positive mass");
  EXPECT_TRUE(HasLine(log.text(), " *** Heater:  Layer number 1 has non-positive mass of   0.000000E+00"));
}

TEST(Heater, TheStepEvaporationGoesToTheResults) {
  // A results file that cannot take the value stops the run as the output
  // service reports it.
  Env env;
  RunLogCapture log;
  LayerList ll = HandList(kBowl, {3.0f, 6.0f, 9.0f}, {8.0f, 12.0f, 16.0f});
  trsimio::SimFile unopened;
  const StepContext ctx{env.setup, env.consts, env.clock, &unopened};
  float CD = 0.0f;
  auto outcome = Capture([&] { Heater(ctx, ll, 0.08f, 0.0f, 0.0f, 10.0f, 8.0f, 0.0f, 0.0f, CD); });
  EXPECT_EQ(outcome.stopMessage, "OutputTimeStepEvaporation:  Error in outputting time step evaporation amount.");
}
