// The light field: set-up, extinction, attenuation down the lake's columns,
// day length, first light, and the two queries.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/drivergrid.hpp"
#include "support/lakegrid.hpp"
#include "wq/transport/peluna_light.hpp"

using lakegrid::Column;
using peluna::kBandNIR;
using peluna::kBandPAR;
using peluna::kBandUVB;
namespace pl = peluna_light;

namespace {

using Floats = std::vector<float>;

// A lake with one phytoplankton group (number 2, column 1) and one group of
// suspended solids (column 2); EXTC is column 3. Rows 2 to 5 of 6 hold water;
// a lake of other rows gives each row's area.
struct LitLake : lakegrid::Lake {
  Column areaOfRows;
  testsupport::Outcome setup;

  explicit LitLake(int lists = 1, const std::vector<Column>& thick = {{0, 0, 1, 2, 1.5f, 3}},
                   const Column& areas = {0, 0, 100, 80, 60, 40})
      : Lake(lists, static_cast<int>(areas.size())), areaOfRows(areas) {
    auto& c = m.cols;
    c.na3d = 3;
    c.colPhyto = {1};
    m.config.aphy = {2};
    m.config.nphy = 1;
    c.colSSOL = {2};
    c.colEXTC = 3;
    m.params.general.baseExtinction = {0.5f, 0.2f, -1.0f, 2.0f};
    m.params.general.shortwaveFraction = {0.5f, 0.45f, 0.04f, 0.01f};
    m.params.phyto.Kep[1] = 0.02f;
    m.params.ss.KeSS[0] = 0.1f;
    m.run.latitude = 45.0f;
    Repack(thick);
    setup = testsupport::Capture([&] { pl::SetupLight(m); });
  }
  // The lake's layers packed again, with the contents the lake starts with.
  void Repack(const std::vector<Column>& thick) {
    std::vector<Column> area(thick.size(), areaOfRows);
    Pack(thick, area);
    m.WQ3D.a3d.Allocate(m.grid.ngrids, 3);
    for (int n = 0; n < m.grid.ngrids; ++n) {
      m.WQ3D.a3d(n, 1) = 10.0f + static_cast<float>(n);  // ug Chla/L
      m.WQ3D.a3d(n, 2) = 2.0f;                           // mg/L
    }
  }
  void Step(float irradiance, float day = 172.0f) { pl::DOLIGHT(m, {day, irradiance}); }
  float Light(int cell, int band) const { return m.light.Intensity(cell, band); }
};

}  // namespace

TEST(LightField, SetUpWithBaseExtinction) {
  LitLake lake;
  EXPECT_EQ(lake.setup.out, "    Initialising light...\n    Light configured OK\n");
  const auto& light = lake.m.light;
  EXPECT_EQ(light.LightIntensity, Floats(6 * 4, 0.0f));
  // A negative base extinction is 0 from here on, the constant too.
  EXPECT_EQ(lake.m.params.general.baseExtinction[2], 0.0f);
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(light.Extinction(n, 0), 0.5f);
    EXPECT_EQ(light.Extinction(n, 2), 0.0f);
  }
}

TEST(LightField, ExtinctionOfTheWaterAndWhatItHolds) {
  LitLake lake;
  pl::UPDATEEXTINCTION(lake.m);
  const auto& light = lake.m.light;
  for (int n = 0; n < 6; ++n) {
    const bool water = lake.m.grid.DWQ.DZ[static_cast<std::size_t>(n)] != 0.0f;
    const float par = water ? 0.2f + 0.02f * (10.0f + static_cast<float>(n)) + 0.1f * 2.0f : 0.2f;
    EXPECT_FLOAT_EQ(light.Extinction(n, kBandPAR), par) << n;
    EXPECT_EQ(light.Extinction(n, kBandNIR), 0.5f);  // only PAR is dimmed by the constituents
    EXPECT_EQ(light.Extinction(n, kBandUVB), 2.0f);
  }
}

// Blocks of cells are summed together where the machine allows: every cell
// of a lake large enough for whole blocks, wet or dry in the same block, still
// takes exactly the sum it would take alone (the base, then each term in
// order), and a dry cell the base.
TEST(LightField, ExtinctionOfWholeBlocksAsOfSingleCells) {
  const Column areas = {100, 95, 90, 85, 80, 75, 70, 65, 60, 55};
  LitLake lake(2, {{0, 0, 1, 1, 0, 1, 2, 2, 1.5f, 3}, {1, 1, 1, 1, 1, 0, 2, 2, 1.5f, 3}}, areas);
  for (int n = 0; n < lake.m.grid.ngrids; ++n) lake.m.WQ3D.a3d(n, 1) = 0.37f + 1.3f * static_cast<float>(n);
  pl::UPDATEEXTINCTION(lake.m);
  int wet = 0;
  for (int n = 0; n < lake.m.grid.ngrids; ++n) {
    const bool water = lake.m.grid.DWQ.DZ[static_cast<std::size_t>(n)] != 0.0f;
    float par = 0.2f;
    if (water) {
      par += 0.02f * lake.m.WQ3D.a3d(n, 1);
      par += 0.1f * lake.m.WQ3D.a3d(n, 2);
      ++wet;
    }
    EXPECT_EQ(lake.m.light.Extinction(n, kBandPAR), par) << n;
    EXPECT_EQ(lake.m.light.Extinction(n, kBandNIR), 0.5f) << n;
  }
  EXPECT_GT(wet, 8);
  EXPECT_LT(wet, lake.m.grid.ngrids);
}

// A state with fewer rows than the grid has cells: the update reads only
// the rows of cells with water, and a cell with water beyond the state's
// rows stops the run.
TEST(LightField, ExtinctionOfAStateWithFewerRows) {
  LitLake lake(1, {{0, 0, 1, 2, 1.5f, 0}});
  lake.m.WQ3D.a3d.Allocate(5, 3);
  for (int n = 0; n < 5; ++n) lake.m.WQ3D.a3d(n, 2) = 2.0f;
  const auto dry = testsupport::Capture([&] { pl::UPDATEEXTINCTION(lake.m); });
  ASSERT_FALSE(dry.stopped) << dry.stopMessage;
  for (int n = 0; n < 6; ++n) {
    const bool water = n >= 2 && n <= 4;
    EXPECT_FLOAT_EQ(lake.m.light.Extinction(n, kBandPAR), water ? 0.2f + 0.1f * 2.0f : 0.2f) << n;
  }
  lake.Repack({{0, 0, 1, 2, 1.5f, 3}});
  lake.m.WQ3D.a3d.Allocate(5, 3);
  const auto wet = testsupport::Capture([&] { pl::UPDATEEXTINCTION(lake.m); });
  EXPECT_TRUE(wet.stopped);
  EXPECT_NE(wet.stopMessage.find("row 5"), std::string::npos) << wet.stopMessage;
}

// As the surface falls and rises again, and as the base extinction
// changes, each update leaves every cell's extinction, the state's EXTC
// column and the light as a lake packed afresh at that level gets them: a
// cell the water leaves takes the base extinction again, one it reaches
// again (after updates that left it dry) its water's.
TEST(LightField, ExtinctionFollowsTheSurfaceDownAndUp) {
  // Ten rows in two lists: the first list's cells 0 to 9, the second's 10
  // to 19; at the low level the first eight cells of the grid are dry.
  const Column areas = {100, 95, 90, 85, 80, 75, 70, 65, 60, 55};
  const Column high = {0, 0, 1, 1, 1, 1, 2, 2, 1.5f, 3}, low = {0, 0, 0, 0, 0, 0, 0, 0, 1.5f, 3},
               full = {1, 1, 1, 1, 1, 1, 2, 2, 1.5f, 3};
  const std::vector<std::vector<Column>> levels = {{high, high}, {low, low}, {low, low}, {low, low}, {full, high}};
  LitLake lake(2, levels[0], areas);
  for (std::size_t level = 0; level < levels.size(); ++level) {
    SCOPED_TRACE(level);
    const float parBase = level < 2 ? 0.2f : 0.3f;
    lake.Repack(levels[level]);
    lake.m.params.general.baseExtinction[kBandPAR] = parBase;
    pl::UPDATEEXTINCTION(lake.m);  // the end of the step before
    lake.Step(100.0f);
    LitLake fresh(2, levels[level], areas);
    fresh.m.params.general.baseExtinction[kBandPAR] = parBase;
    fresh.Step(100.0f);
    EXPECT_EQ(lake.m.light.LightExtinction, fresh.m.light.LightExtinction);
    EXPECT_EQ(lake.m.light.LightIntensity, fresh.m.light.LightIntensity);
    for (int n = 0; n < lake.m.grid.ngrids; ++n) EXPECT_EQ(lake.m.WQ3D.a3d(n, 3), fresh.m.WQ3D.a3d(n, 3)) << n;
  }
}

// Down the column every cell receives what leaves the cell above it: the
// attenuation over a layer is exp(-k dz) of that layer's extinction.
TEST(LightField, AttenuationFollowsTheExtinction) {
  LitLake lake;
  lake.Step(100.0f);
  const auto& light = lake.m.light;
  const auto& DZ = lake.m.grid.DWQ.DZ;
  for (int band = 0; band < 4; ++band) {
    EXPECT_EQ(lake.Light(0, band), 0.0f);  // above the water
    EXPECT_EQ(lake.Light(1, band), 0.0f);
    const float fraction = lake.m.params.general.shortwaveFraction[static_cast<std::size_t>(band)];
    EXPECT_FLOAT_EQ(lake.Light(2, band), 100.0f * fraction * 5.0f);
    for (int k = 2; k < 5; ++k) {
      const float passed = std::exp(-light.Extinction(k, band) * DZ[static_cast<std::size_t>(k)]);
      EXPECT_FLOAT_EQ(lake.Light(k + 1, band), lake.Light(k, band) * passed) << band << ' ' << k;
    }
  }
  EXPECT_EQ(lake.Light(2, kBandPAR), 225.0f);
  // The state's EXTC column holds the PAR extinction.
  for (int n = 0; n < 6; ++n) EXPECT_EQ(lake.m.WQ3D.a3d(n, 3), light.Extinction(n, kBandPAR));

  // The light at the bottom of a cell is what the cell below receives.
  const std::vector<int> cells = {2, 3};
  Floats bottom(2);
  pl::GetLight(bottom, lake.m, cells, "PAR", "", "bot");
  EXPECT_FLOAT_EQ(bottom[0], lake.Light(3, kBandPAR));
  EXPECT_FLOAT_EQ(bottom[1], lake.Light(4, kBandPAR));
}

TEST(LightField, BottomBoundaryLayerTakesTheLightOfTheCellNamedAbove) {
  LitLake lake(2, {{0, 0, 1, 2, 1, 3}, {0, 0, 1, 2, 0, 3}});
  lake.Step(100.0f);
  const auto& g = lake.m.grid;
  const auto& light = lake.m.light;
  EXPECT_EQ(lake.Light(2, kBandPAR), 225.0f);
  EXPECT_EQ(lake.Light(8, kBandPAR), 225.0f);  // both surface cells lie at the surface level
  for (const int n : {3, 4, 5, 9, 11}) {
    const int u = g.KP1[static_cast<std::size_t>(n)];
    const float passed = std::exp(-light.Extinction(u, kBandPAR) * g.DWQ.DZ[static_cast<std::size_t>(u)]);
    EXPECT_FLOAT_EQ(lake.Light(n, kBandPAR), lake.Light(u, kBandPAR) * passed) << n;
  }
  EXPECT_EQ(lake.Light(10, kBandPAR), 0.0f);  // a dry cell is skipped
}

// A step after the lake changed gives what a first step on the changed lake
// gives: nothing of the earlier step's thicknesses, extinctions or base
// extinction lingers.
TEST(LightField, AStepFollowsChangesOfThicknessContentsAndBase) {
  auto change = [](LitLake& lake) {
    auto& m = lake.m;
    m.grid.DWQ.DZ[3] = 2.5f;   // thicker
    m.grid.DWQ.DZ[4] = 0.0f;   // emptied
    m.WQ3D.a3d(2, 2) = 6.0f;  // more solids
    m.params.general.baseExtinction[kBandNIR] = 0.7f;
  };
  for (int lists : {1, 2}) {
    SCOPED_TRACE(lists);
    const std::vector<Column> thick(static_cast<std::size_t>(lists), Column{0, 0, 1, 2, 1.5f, 3});
    LitLake stepped(lists, thick), fresh(lists, thick);
    stepped.Step(100.0f);
    change(stepped);
    change(fresh);
    stepped.Step(100.0f);
    fresh.Step(100.0f);
    EXPECT_EQ(stepped.m.light.LightExtinction, fresh.m.light.LightExtinction);
    EXPECT_EQ(stepped.m.light.LightIntensity, fresh.m.light.LightIntensity);
    if (lists == 1) {
      EXPECT_EQ(stepped.Light(4, kBandNIR), stepped.Light(3, kBandNIR) * std::exp(-0.7f * 2.5f));
    }
    for (int n = 0; n < stepped.m.grid.ngrids; ++n) {
      EXPECT_EQ(stepped.m.WQ3D.a3d(n, 3), stepped.m.light.Extinction(n, kBandPAR)) << n;
    }
  }
}

// The light of a step depends on the lake of that step alone: after the
// surface falls, the night, a rise under a debug report (which lights band
// by band), a fall below it, a rise, and a dry row that fills while a row
// below empties, every cell and band holds what a first step on that lake
// gives, light and no light alike.
TEST(LightField, AStepOnAMovedSurfaceGivesWhatAFirstStepGives) {
  struct Stage {
    Column thick;
    float irradiance;
    bool report = false;
  };
  const std::vector<Stage> stages = {
      {{0, 0, 1, 2, 1.5f, 3}, 100.0f},       {{0, 0, 0, 2, 1.5f, 3}, 100.0f}, {{0, 0, 0, 2, 1.5f, 3}, 0.0f},
      {{0, 1, 1, 2, 1.5f, 3}, 90.0f, true},  {{0, 0, 0, 0, 1.5f, 3}, 60.0f},  {{0, 1, 1, 2, 1.5f, 3}, 100.0f},
      {{0.5f, 1, 1, 0, 1.5f, 3}, 80.0f}};
  std::ostringstream report;
  for (int lists : {1, 2}) {
    LitLake stepped(lists);
    for (std::size_t i = 0; i < stages.size(); ++i) {
      SCOPED_TRACE(std::to_string(lists) + " lists, stage " + std::to_string(i));
      const std::vector<Column> thick(static_cast<std::size_t>(lists), stages[i].thick);
      stepped.Repack(thick);
      stepped.m.debug.file = stages[i].report ? &report : nullptr;
      stepped.m.debug.currentStep = 1;
      stepped.Step(stages[i].irradiance);
      LitLake fresh(lists, thick);
      fresh.Step(stages[i].irradiance);
      EXPECT_EQ(stepped.m.light.LightIntensity, fresh.m.light.LightIntensity);
      EXPECT_EQ(stepped.m.light.LightExtinction, fresh.m.light.LightExtinction);
      EXPECT_EQ(stepped.m.light.litCells, fresh.m.light.litCells);
      EXPECT_EQ(stepped.m.light.surfaceCell1, fresh.m.light.surfaceCell1);
      EXPECT_EQ(stepped.m.light.surfaceCell2, fresh.m.light.surfaceCell2);
      // Every kept attenuation is the exponential of its own key (a key
      // that no water gives, as set up, has a factor that is not a number).
      for (const auto& memo : stepped.m.light.attenuation) {
        const float factor = std::exp(-std::bit_cast<float>(memo.K) * std::bit_cast<float>(memo.dz));
        if (std::isnan(factor)) {
          EXPECT_TRUE(std::isnan(memo.factor));
        } else {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(memo.factor), std::bit_cast<std::uint32_t>(factor));
        }
      }
    }
  }
}

// The light step leaves each band as the band's own attenuation gives it,
// at night too, by day with a band that takes no share of the short wave,
// and where a negative content makes a cell's attenuation overflow (no
// light times an infinite factor is not light).
TEST(LightField, TheStepGivesEachBandsAttenuation) {
  for (const float solids : {2.0f, -1.0e4f}) {
    for (const auto& [irradiance, parShare] :
         {std::pair{0.0f, 0.45f}, std::pair{100.0f, 0.45f}, std::pair{100.0f, 0.0f}}) {
      LitLake lake(2, {{0, 0, 1, 2, 1.5f, 3}, {0, 0, 1, 2, 1.5f, 3}});
      lake.m.params.general.shortwaveFraction[kBandPAR] = parShare;
      lake.m.WQ3D.a3d(3, 2) = solids;
      lake.m.WQ3D.a3d(9, 2) = solids;
      lake.Step(irradiance);
      Floats band(static_cast<std::size_t>(lake.m.grid.ngrids));
      pl::LightStep step{172.0f, irradiance};
      for (int b = 0; b < 4; ++b) {
        pl::ATTENUATELIGHT(lake.m, b, step, band);
        step.surfaceCellsFound = true;
        for (int n = 0; n < lake.m.grid.ngrids; ++n) {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(lake.Light(n, b)),
                    std::bit_cast<std::uint32_t>(band[static_cast<std::size_t>(n)]))
              << solids << ' ' << irradiance << ' ' << parShare << ' ' << b << ' ' << n;
        }
      }
      if (solids < 0.0f && irradiance * parShare == 0.0f) {
        EXPECT_TRUE(std::isnan(lake.Light(4, kBandPAR)));
      }
    }
  }
}

TEST(LightField, NightAndFirstLight) {
  LitLake lake;
  lake.Step(0.0f);
  EXPECT_EQ(lake.m.light.LightIntensity, Floats(6 * 4, 0.0f));
  EXPECT_EQ(lake.m.light.sunriseFlag, 0);
  EXPECT_NEAR(lake.m.light.dayLength, 15.43f, 0.01f);  // 45 N, 21 June
  lake.Step(50.0f);
  EXPECT_EQ(lake.m.light.sunriseFlag, 1);
  lake.Step(80.0f);
  EXPECT_EQ(lake.m.light.sunriseFlag, 0);
  lake.Step(0.0f);
  lake.Step(0.0f);
  lake.Step(10.0f);
  EXPECT_EQ(lake.m.light.sunriseFlag, 1);
}

TEST(LightField, DayLength) {
  struct Case {
    float latitude, day, hours;
  };
  for (const Case c : {Case{0.0f, 172.0f, 12.0f}, Case{0.0f, 355.5f, 12.0f}, Case{45.0f, 172.0f, 15.43f},
                       Case{70.0f, 172.0f, 24.0f}, Case{-70.0f, 172.0f, 0.0f}, Case{70.0f, 355.0f, 0.0f}}) {
    EXPECT_NEAR(pl::DayLength(c.day, c.latitude), c.hours, 0.01f) << c.latitude << " deg, day " << c.day;
  }
}

TEST(LightQueries, OptionsOfGetLightAndGetExtcn) {
  LitLake lake;
  lake.Step(100.0f);
  const auto& light = lake.m.light;
  const std::vector<int> cells = {2, 3, 2};
  Floats out(3);
  pl::GetLight(out, lake.m, cells);
  EXPECT_EQ(out, (Floats{225.0f, lake.Light(3, kBandPAR), 225.0f}));
  pl::GetLight(out, lake.m, cells, "PAR  ", "W/m2");
  EXPECT_FLOAT_EQ(out[0], 45.0f);
  for (const char* unchanged : {"w/m2", "W/m2 x", ""}) {
    pl::GetLight(out, lake.m, cells, "PAR", unchanged);
    EXPECT_EQ(out[0], 225.0f) << unchanged;
  }
  for (const char* top : {"top", "mid", "Bot", ""}) {
    pl::GetLight(out, lake.m, cells, "PAR", "", top);
    EXPECT_EQ(out[0], 225.0f) << top;
  }
  // The total at the bottom: each band carried through the cell with its own extinction.
  pl::GetLight(out, lake.m, cells, "TOTAL", "W/m2", "BOT");
  float total = 0.0f;
  for (int b = 0; b < 4; ++b) total += lake.Light(2, b) * std::exp(-light.Extinction(2, b) * 1.0f);
  EXPECT_FLOAT_EQ(out[0], total / 5.0f);
  pl::GetExtcn(out, lake.m, cells, "UVB");
  EXPECT_EQ(out, Floats(3, 2.0f));
  // A longer list, in any order and with repeats, takes each cell's value
  // as it is stored, a negative one as 0 (not -0 or not-a-number).
  lake.m.light.Extinction(1, kBandPAR) = -3.0f;
  lake.m.light.Extinction(4, kBandPAR) = -0.0f;
  lake.m.light.Extinction(0, kBandPAR) = std::nanf("");
  const std::vector<int> many = {5, 0, 3, 3, 1, 4, 2, 5, 0, 1, 2};
  Floats extinctions(many.size());
  pl::GetExtcn(extinctions, lake.m, many);
  for (std::size_t i = 0; i < many.size(); ++i) {
    const float stored = lake.m.light.Extinction(many[i], kBandPAR);
    const float expected = stored < 0.0f ? 0.0f : stored;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(extinctions[i]), std::bit_cast<std::uint32_t>(expected)) << i;
  }

  // A negative stored value is returned as 0.
  lake.m.light.Intensity(3, kBandNIR) = -1.0f;
  pl::GetLight(out, lake.m, cells, "NIR");
  EXPECT_EQ(out[1], 0.0f);

  // Bands that are not recognised stop, even for an empty list.
  const std::vector<int> none;
  Floats nothing;
  for (const char* band : {"par", " PAR", "", "   "}) {
    const auto o = testsupport::Capture([&] { pl::GetLight(nothing, lake.m, none, band); });
    EXPECT_TRUE(o.stopped) << '"' << band << '"';
    EXPECT_EQ(o.out, "  ERROR: in GetLight(), bandwidth option not recognised.\n  STOPPING\n");
  }
  const auto o = testsupport::Capture([&] { pl::GetExtcn(nothing, lake.m, none, "TOTAL"); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, zlt::kPlainStopText);
  EXPECT_EQ(o.out, "  ERROR: in GetExtcn(), bandwidth option not recognised.\n  STOPPING\n");
}

namespace {

// A driver grid with base extinctions only (PAR 0.2 /m).
template <class Grid>
void LightUp(Grid& lake) {
  auto& m = lake.m;
  m.params.general.baseExtinction = {0.5f, 0.2f, 0.0f, 2.0f};
  m.params.general.shortwaveFraction = {0.5f, 0.45f, 0.04f, 0.01f};
  m.WQ3D.a3d.Allocate(m.grid.ngrids, 1);
  (void)testsupport::Capture([&] { pl::SetupLight(m); });
}

}  // namespace

TEST(LightOtherDrivers, NavroCarriesEachPointsLightDownToTheBed) {
  // Columns of 2 and 1 water cells below the emptied top level; points 0 and 1.
  drivergrid::Navro lake(2, 1, 3, {3, 2});
  lake.shortwave = {200.0f, 100.0f};
  ASSERT_FALSE(lake.Map().stopped);
  LightUp(lake);
  pl::DOLIGHT(lake.m, {172.0f, 150.0f});
  const auto& g = lake.m.grid;
  const float surface0 = 200.0f * 0.45f * 5.0f, surface1 = 100.0f * 0.45f * 5.0f;
  const int s0 = g.ColMap(g.SurfaceRow(), 0), s1 = g.ColMap(g.SurfaceRow(), 1);
  EXPECT_EQ(s0, 1);
  EXPECT_EQ(s1, 5);
  EXPECT_FLOAT_EQ(lake.m.light.Intensity(1, kBandPAR), surface0);
  EXPECT_FLOAT_EQ(lake.m.light.Intensity(2, kBandPAR), surface0 * std::exp(-0.2f));
  EXPECT_FLOAT_EQ(lake.m.light.Intensity(3, kBandPAR), surface0 * std::exp(-0.4f));  // at the bed
  EXPECT_FLOAT_EQ(lake.m.light.Intensity(6, kBandPAR), surface1 * std::exp(-0.2f));
  EXPECT_EQ(lake.m.light.Intensity(0, kBandPAR), 0.0f);  // the empty top level
  EXPECT_EQ(lake.m.light.sunriseFlag, 1);
  pl::DOLIGHT(lake.m, {172.0f, 150.0f});
  EXPECT_EQ(lake.m.light.sunriseFlag, 0);
}

TEST(LightOtherDrivers, OneLayerCellsHoldTheLightOfTheirMiddle) {
  for (int driver : {peluna::kDriverPONTA, peluna::kDriverSOVARK}) {
    SCOPED_TRACE(driver);
    drivergrid::OneLayer lake(driver, 2, 2);
    ASSERT_FALSE(lake.Map().stopped);
    LightUp(lake);
    pl::DOLIGHT(lake.m, {172.0f, 100.0f});
    // Cells of 2 m: half of it at 0.2 /m.
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(lake.m.light.Intensity(c, kBandPAR), 100.0f * 0.45f * 5.0f * std::exp(-0.2f));
      EXPECT_FLOAT_EQ(lake.m.light.Intensity(c, kBandUVB), 100.0f * 0.01f * 5.0f * std::exp(-2.0f));
    }
    EXPECT_EQ(lake.m.light.sunriseFlag, 1);
  }
}
