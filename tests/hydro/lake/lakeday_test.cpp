// The lake's day services: daylight, the spreading of daily meteorology over
// the steps, the surface albedo, the destratifier operating fraction and the
// profile timing.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "hydro/lake/lakeclass.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/timemodule.hpp"
#include "hydro/setup/trforcingdata.hpp"
#include "hydro/setup/troutput.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "hydro/simfile/trsimio.hpp"
#include "lakefixtures.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_model.hpp"

using lakefixtures::RunLogCapture;
using testsupport::Lines;

namespace {

// The run's state objects, with a clock started on the first day.
struct DayRun {
  trsimio::SimFile sim;
  trsetupdata::SetupData setup;
  pseudoconsts::PseudoConsts consts;
  timemodule::Clock clock;
  trforcingdata::ForcingData forcing;
  physdatastruct::PhysDataStore phys;
  wqdatastruct::WQDataStore wqStore;
  peluna::Model wq;
  troutput::Output output;
  std::ostringstream morphOut;
  lakeclass::Lake lake;

  explicit DayRun(float latitude_deg, int timeStep = 3600) {
    setup.lakeInfo.Latitude_deg = latitude_deg;
    setup.lakeInfo.Latitude_rad = latitude_deg * trsetupdata::kDegToRad;
    setup.config.SimTimeStep = timeStep;
    setup.config.OutputStride = 1;
    setup.metDataInfo.LongWaveInfoType = 1;
    consts.MeanAlbedoOfWater = 0.08f;
    consts.OutputTime = 86400;
    lake.timeStep = timeStep;
    lake.dayStride = 1;
    lake.hemisphereLocn = latitude_deg > 0.0f ? 1 : (latitude_deg < 0.0f ? -1 : 0);
    std::ostringstream quiet;
    zlt::RunLogScope scope(quiet);
    timemodule::InitTimeForStartOfSimulation(clock, 2010001, timeStep);
  }
  basinclass::RunServices services() {
    return basinclass::RunServices{sim, setup, consts, clock, forcing, phys, wqStore, wq, output, morphOut};
  }
  void Daylight(int day) {
    std::ostringstream quiet;
    zlt::RunLogScope scope(quiet);
    lakeclass::CalcDaylightParams(setup, lake, day, lake.sunRise, lake.sunSet);
  }
};

}  // namespace

TEST(CalcDaylightParams, MidsummerAt32DegreesNorth) {
  DayRun run(32.0f);
  RunLogCapture log;
  lakeclass::CalcDaylightParams(run.setup, run.lake, 172, run.lake.sunRise, run.lake.sunSet);
  // cos(hss) = -0.27105: 7 h 2 min 54 s from noon to sunset.
  EXPECT_EQ(run.lake.sunRise, 4 * 3600 + 57 * 60 + 6);
  EXPECT_EQ(run.lake.sunSet, 19 * 3600 + 2 * 60 + 54);  // 12 h + 7 h 2 min 54 s
  EXPECT_NEAR(run.lake.dayPhotofraction, std::acos(-0.27105f) / 3.141592f, 2e-5f);
  // The phase runs from 0 at sunrise to pi at sunset.
  EXPECT_NEAR(run.lake.a * run.lake.sunRise - run.lake.b, 0.0f, 1e-4f);
  EXPECT_NEAR(run.lake.a * run.lake.sunSet - run.lake.b, 3.141592f, 1e-3f);

  const auto lines = Lines(log.text());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " CalcDaylightParams:  [dayOfTheYear]   [sunRise]   [sunSet]   [dayPhotofraction]");
  // Day in columns 29-31, sunrise 40-46, sunset 52-58, fraction 68-74.
  EXPECT_EQ(lines[1], std::string(28, ' ') + "172" + std::string(8, ' ') + "  17826" + std::string(5, ' ') +
                          "  68574" + std::string(9, ' ') + " 0.5874");
}

TEST(CalcDaylightParams, LatitudeLimitStillHasASunsetAndPolarNightStops) {
  DayRun limit(66.55f);
  limit.Daylight(172);
  EXPECT_GT(limit.lake.sunRise, 0);
  EXPECT_LT(limit.lake.sunRise, 60);
  EXPECT_EQ(limit.lake.sunRise + limit.lake.sunSet, 86400);

  DayRun polar(75.0f);
  RunLogCapture log;
  const auto outcome =
      testsupport::Capture([&] { lakeclass::CalcDaylightParams(polar.setup, polar.lake, 172, polar.lake.sunRise, polar.lake.sunSet); });
  EXPECT_EQ(outcome.stopMessage, "CalcDaylightParams:  invalid cosine(sunset_hour_angle)");
  EXPECT_NE(log.text().find(" CalcDaylightParams:  cos_hss (cosine of the sunset  hour angle) is out of range\n"),
            std::string::npos);
}

// The daily values spread over the steps: short wave along a half sine
// between sunrise and sunset adding up to the day's energy, long wave and
// rain as the step's share, the wind of the day.
TEST(CALCSUBDAILYMETDATAFROMDAILY, StepsShareTheDay) {
  DayRun run(-35.0f, 3600);
  run.Daylight(60);
  const int sunRise = run.lake.sunRise;
  const int sunSet = run.lake.sunSet;
  trtypes::MetVals day{200.0f * 86400.0f, 300.0f, 12.0f, 9.0f, 5.0f, 0.024f};
  auto services = run.services();
  double swSum = 0.0;
  for (int t = 0; t < 86400; t += 3600) {
    trtypes::MetVals step;
    lakeclass::CALCSUBDAILYMETDATAFROMDAILY(services, run.lake, t, day, 4.0f, 4.0f, step);
    swSum += step.SW;
    if (t + 3600 <= sunRise || t >= sunSet) {
      EXPECT_EQ(step.SW, 0.0f) << t;
      EXPECT_TRUE(lakeclass::TIMESTEPISDARK(run.lake, t));
    } else {
      EXPECT_GT(step.SW, 0.0f) << t;
    }
    if (t < sunRise && sunRise < t + 3600) {
      // Only the part of the step after sunrise receives short wave.
      EXPECT_FALSE(lakeclass::TIMESTEPISDARK(run.lake, t));
      EXPECT_FALSE(lakeclass::TIMESTEPISLIGHT(run.lake, t));
      const float a = run.lake.a;
      const float b = run.lake.b;
      EXPECT_NEAR(step.SW, 0.5f * (1.0f - std::cos(a * static_cast<float>(t + 3600) - b)) * day.SW, 1.0f);
    }
    EXPECT_FLOAT_EQ(step.LW, 300.0f * 3600.0f);
    EXPECT_FLOAT_EQ(step.Rain, 0.001f);
    EXPECT_EQ(step.Uwind, 4.0f);
    EXPECT_EQ(step.Tair, 12.0f);
    EXPECT_EQ(step.Pvap, 9.0f);
  }
  EXPECT_NEAR(swSum / day.SW, 1.0, 1e-5);

  // Cloud cover is a fraction, not a flux: it stays as the day's value.
  run.setup.metDataInfo.LongWaveInfoType = 3;
  day.LW = 0.6f;
  trtypes::MetVals step;
  lakeclass::CALCSUBDAILYMETDATAFROMDAILY(services, run.lake, 0, day, 4.0f, 4.0f, step);
  EXPECT_EQ(step.LW, 0.6f);
}

TEST(ShortWaveWaterSurfAlbedo, SeasonalByHemisphereAndMeanAtTheEquator) {
  DayRun north(45.0f);
  DayRun south(-45.0f);
  DayRun equator(0.0f);
  RunLogCapture log;
  const float phase = 6.283184f * 10.0f / 365.0f;
  EXPECT_FLOAT_EQ(lakeclass::ShortWaveWaterSurfAlbedo(north.consts, north.lake, 10),
                  0.02f * std::sin(phase + 1.570796f) + 0.08f);
  EXPECT_FLOAT_EQ(lakeclass::ShortWaveWaterSurfAlbedo(south.consts, south.lake, 10),
                  0.02f * std::sin(phase - 1.570796f) + 0.08f);
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(lakeclass::ShortWaveWaterSurfAlbedo(equator.consts, equator.lake, 10), 0.08f);
  EXPECT_EQ(log.text(), " ShortWaveWaterSurfAlbedo:  hemisphere location of lake is Equator\n");
}

TEST(DestratIsOperating, FractionOfTheStepByOperatingPeriod) {
  DayRun run(-35.0f, 3600);
  run.lake.sunRise = 6 * 3600 + 1800;  // 30 minutes into the 06:00 step
  run.lake.sunSet = 18 * 3600 + 900;   // 15 minutes into the 18:00 step
  float frac = -1.0f;
  EXPECT_FALSE(lakeclass::DestratIsOperating(run.setup, run.lake, 1, 6 * 3600, frac));
  EXPECT_EQ(frac, -1.0f);  // switched off: untouched

  run.setup.config.DoDestrat = true;
  struct Case {
    trsetupdata::DestratOp op;
    int t;
    float frac;
  };
  const Case cases[] = {
      {trsetupdata::CONTINUOUS_OP, 2 * 3600, 1.0f},  {trsetupdata::CONTINUOUS_OP, 12 * 3600, 1.0f},
      {trsetupdata::DAYTIME_OP, 6 * 3600, 0.5f},     {trsetupdata::NIGHTTIME_OP, 6 * 3600, 0.5f},
      {trsetupdata::DAYTIME_OP, 18 * 3600, 0.25f},   {trsetupdata::NIGHTTIME_OP, 18 * 3600, 0.75f},
      {trsetupdata::DAYTIME_OP, 2 * 3600, 0.0f},     {trsetupdata::NIGHTTIME_OP, 2 * 3600, 1.0f},
      {trsetupdata::DAYTIME_OP, 12 * 3600, 1.0f},    {trsetupdata::NIGHTTIME_OP, 12 * 3600, 0.0f},
  };
  for (const auto& c : cases) {
    run.setup.config.DestratOpPeriod = c.op;
    EXPECT_EQ(lakeclass::DestratIsOperating(run.setup, run.lake, 1, c.t, frac), c.frac > 0.0f) << c.op << " " << c.t;
    EXPECT_FLOAT_EQ(frac, c.frac) << c.op << " " << c.t;
  }
}

TEST(TIMETOOUTPUTPROFILES, EveryStrideDaysAtTheOutputTimeOrEveryStep) {
  DayRun run(-35.0f, 3600);
  auto services = run.services();
  run.lake.dayStride = 3;
  run.consts.OutputTime = 43200;
  for (int daysDone = 0; daysDone < 8; ++daysDone) {
    for (int t = 3600; t <= 86400; t += 3600) {
      const bool due = daysDone % 3 == 0 && t == 43200;  // days 1, 4, 7 at noon
      EXPECT_EQ(lakeclass::TIMETOOUTPUTPROFILES(services, run.lake, daysDone, t), due) << daysDone << " " << t;
    }
  }
  run.setup.config.OutputStride = trsetupdata::kVoid;
  EXPECT_TRUE(lakeclass::TIMETOOUTPUTPROFILES(services, run.lake, 1, 7200));
}

// The layers are handed to the water-quality model as they are (the
// packing takes their volumes as well, so that each cell is as deep as its
// layer and holds its volume), except a boundary-layer partner that has
// thinned to nothing but still holds water: the model sees it at the
// interior's thickness, over the area that holds its volume there. A band
// on a sloping bed keeps its thickness and top area, and a dry slot stays
// dry.
TEST(CellsHoldTheirLayers, LayersKeepTheirThicknessAThinnedPartnerTakesTheInteriors) {
  lakeclass::WQVals v;
  for (auto* a : {&v.Thicks_V, &v.Areas_V, &v.Vols_V}) *a = peluna_main::XZArray(2, 3);
  auto set = [&](int x, int r, float dz, float area, float vol) {
    v.Thicks_V(x, r) = dz;
    v.Areas_V(x, r) = area;
    v.Vols_V(x, r) = vol;
  };
  set(1, 1, 2.0f, 60.0f, 90.0f);  // a band on a sloping bed, its boundary layer ...
  set(2, 1, 2.0f, 40.0f, 60.0f);  // ... with water and a thickness of its own
  set(1, 2, 1.0f, 75.0f, 60.0f);  // the interior holds 60 m3 of 75 over a 100 m2 band ...
  set(2, 2, 0.0f, 0.0f, 20.0f);   // ... its boundary layer, thinned to nothing, 20 m3
  set(1, 3, 0.0f, 0.0f, 0.0f);    // a dry slot
  const lakeclass::WQVals before = v;
  lakeclass::CellsHoldTheirLayers(v);
  for (const auto& [x, r] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}, std::pair{1, 3}}) {
    EXPECT_EQ(v.Thicks_V(x, r), before.Thicks_V(x, r)) << x << " " << r;
    EXPECT_EQ(v.Areas_V(x, r), before.Areas_V(x, r)) << x << " " << r;
  }
  EXPECT_EQ(v.Thicks_V(2, 2), 1.0f);
  EXPECT_FLOAT_EQ(v.Thicks_V(2, 2) * v.Areas_V(2, 2), 20.0f);
}
