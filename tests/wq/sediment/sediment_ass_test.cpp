// Acid sulfate soils: acidity builds up while the water table lies below an
// acid-sulfate bed and reaches the water's charge balance, as it drains from
// the bare soil and once the soil is covered again; a covered bed's settled
// acidity seeps into its bottom water.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_budget.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace {

constexpr int kCharge = 2;  // the charge-balance column

// One layer list of the lake model, three cells from the surface down
// (1 m, 1 m and 2 m thick; layer areas 100, 60 and 30 m2, bed rings 40, 30
// and 30 m2), static sediment of two columns. Cell 0 rests on acid-sulfate
// class 1, cell 1 on class 2 with 6 of settled acidity, cell 2 on no
// acid-sulfate soil. Acidity: 2 mol/kg at 1000 kg/m3, a quarter of it
// produced a day, a fifth of the soil's store draining a day.
struct Soils {
  testsupport::TempDir dir;
  peluna_units::Units units{dir.path()};
  peluna::Model m;
  std::vector<int> cells{0, 1, 2};
  float rain = 0.0f;  // mm/d

  Soils() {
    m.run.DriverID = peluna::kDriverTOVRAL;
    m.run.DTday = 1.0f;
    m.cols.na3d = 2;
    m.cols.sedColumn = {1, 2};
    m.cols.colDICHM = {kCharge};
    m.sw.simGeochem = true;
    m.sw.simASS = true;
    m.sw.simSubstrate = true;
    m.geochem.gc.colCHGBAL = 1;
    m.ident.iden3D.resize(2);
    m.ident.iden3D[0].name = "TRACE";
    m.ident.iden3D[1].name = "CHGBAL";
    auto& g = m.grid;
    g.sgrids = 3;
    g.SED2BOT = g.BOT2SED = {0, 1, 2};
    g.DWQ.AREA = {100.0f, 60.0f, 30.0f};
    g.DWQ.SEDAREA = {40.0f, 30.0f, 30.0f};
    g.HYS.RAIN = &rain;
    Water(0.0f);
    auto& k = m.constants.ssAss.ass;
    k.zASS = {0.0f, 0.0f, 0.0f, 0.0f};
    k.KASS = {2.0f, 2.0f, 0.0f, 0.0f};
    k.sedDensity = {1000.0f, 1000.0f, 0.0f, 0.0f};
    k.AcidProdRate = {0.25f, 0.25f, 0.0f, 0.0f};
    k.flux_bf = {0.2f, 0.2f, 0.0f, 0.0f};
    k.flux_rn = {1.0f, 1.0f, 0.0f, 0.0f};
    k.flux_rn_max = {20.0f, 20.0f, 0.0f, 0.0f};
    k.flux_rw_a = {3.0f, 3.0f, 0.0f, 0.0f};
    k.flux_rw_d = {0.1f, 0.1f, 0.0f, 0.0f};
    EXPECT_EQ(units.CreateOutputFolders(), 0);
    const auto out = testsupport::Capture([&] { peluna_sediment::ConfigureSediment(m, units); });
    EXPECT_FALSE(out.stopped) << out.stopMessage;
    m.sediment.SubstrateType = {3, 4, 1};
    m.sediment.Data(1, 1, kCharge) = 6.0f;
    m.sediment.DissFlux(2, kCharge) = 7.0f;
    peluna_sediment::INITIALISEASS(m, cells, cells);
  }

  // The lake's surface `fall` m below its level at set-up: the layers from
  // the surface down lose that much water, a layer emptied runs dry (its
  // cell unlisted) and the cells take up the rows from the top again.
  void Water(float fall) {
    const float full[] = {1.0f, 1.0f, 2.0f};
    auto& d = m.grid.DWQ;
    d.DZ.assign(3, 0.0f);
    d.LZ.assign(3, 0.0f);
    cells.clear();
    float left = fall, depth = 0.0f;
    for (int c = 0; c < 3; ++c) {
      const float dz = std::max(full[c] - left, 0.0f);
      left = std::max(left - full[c], 0.0f);
      if (dz <= 0.0f) continue;
      d.DZ[static_cast<std::size_t>(c)] = dz;
      d.LZ[static_cast<std::size_t>(c)] = depth;
      depth += dz;
      cells.push_back(c);
    }
    m.WQ3F.a3d.Allocate(static_cast<int>(cells.size()), 2);
  }
  void Step(double time = 1.0) { peluna_sediment::ACIDSULFATESOILS(m, cells, cells, time, &units); }
  float Rate(int p) { return m.sediment.DissFlux(p, kCharge); }
  float Soil(int p) { return m.sediment.ass.assStore[static_cast<std::size_t>(p)]; }
  float Gain(int row) { return m.WQ3F.a3d(row, kCharge); }
  double Handed() { return m.budget.crossed[peluna::kTermSediment][peluna::kBudgetH] / peluna::kGramsHPerCharge; }
  // Acidity the soils hold or have handed to the water.
  double Accounted() {
    const auto& a = m.sediment.ass;
    return std::accumulate(a.assAcidity.begin(), a.assAcidity.end(), 0.0) +
           std::accumulate(a.assStore.begin(), a.assStore.end(), 0.0) + a.shoreBacklog + Handed();
  }
};

// The lake's surface falls below the bed of the uppermost ring: the soil
// there lies bare, produces acidity and drains part of it into the water
// at the shore, the lake's surface layer; the water rises again and the soil
// flushes the rest into it.
TEST(AcidSulfateSoils, BareSoilDrainsToTheShoreAndFlushesOnceCovered) {
  Soils s;
  const auto& a = s.m.sediment.ass;
  s.Step();
  EXPECT_FLOAT_EQ(s.Rate(0), 0.0f);            // covered, no settled acidity
  EXPECT_FLOAT_EQ(s.Rate(1), 0.1f * 6.0f / 30.0f);  // covered: the settled acidity seeps
  EXPECT_FLOAT_EQ(s.Rate(2), 7.0f);            // not an acid-sulfate soil
  EXPECT_EQ(s.Accounted(), 0.0);

  // 1.5 m down: the surface ring's bed (1 m) lies 0.5 m above the water
  // table: 0.5 m x 40 m2 x 2 x 1000 x 0.001 = 40 of acidity, a quarter of it
  // produced, a fifth of that draining into the surface layer, now cell 1
  // (0.5 m x 60 m2).
  s.Water(1.5f);
  s.Step();
  EXPECT_FLOAT_EQ(a.assAcidity[0], 30.0f);
  EXPECT_FLOAT_EQ(s.Soil(0), 8.0f);
  EXPECT_FLOAT_EQ(s.Gain(0), 2.0f / 30.0f);
  EXPECT_FLOAT_EQ(s.Gain(1), 0.0f);
  EXPECT_NEAR(s.Handed(), 2.0, 1e-6);
  EXPECT_FLOAT_EQ(s.Rate(0), 0.0f);  // a dry cell releases nothing
  EXPECT_FLOAT_EQ(a.assMaxLevel[0], 1.5f);

  // The water stands: nothing newly bare, production and drainage go on.
  s.Water(1.5f);
  s.Step();
  EXPECT_FLOAT_EQ(a.assAcidity[0], 22.5f);
  EXPECT_FLOAT_EQ(s.Soil(0), (8.0f + 7.5f) * 0.8f);
  EXPECT_FLOAT_EQ(a.assExposedVolume, 0.5f * 40.0f);

  // Back up: all the soil holds goes into the surface layer, cell 0 again.
  s.Water(0.0f);
  const float soil = s.Soil(0);
  s.Step();
  EXPECT_FLOAT_EQ(s.Soil(0), 0.0f);
  EXPECT_FLOAT_EQ(s.Gain(0), soil / 100.0f);
  EXPECT_FLOAT_EQ(a.assLevel[0], 0.0f);
  EXPECT_FLOAT_EQ(a.assAcidity[0], 22.5f);  // laid bare, waits for the next exposure
  EXPECT_NEAR(s.Accounted(), 40.0, 1e-4);
}

// Acidity comes only from soil below the bed that the water table lays bare
// for the first time: falling again to the lowest level so far adds none,
// falling beyond it adds what lies between. Throughout, what the soils hold
// and have handed on is what the soil laid bare held: K x density x 0.001
// times the volume between each bed and the lowest level (the bare volume
// of the series, which counts from the lowest level before a step: read in
// a second step at the same level).
TEST(AcidSulfateSoils, OnlyNewlyBareSoilProducesAcidity) {
  Soils s;
  const auto& k = s.m.constants.ssAss.ass;
  for (const float fall : {1.5f, 0.2f, 1.5f, 1.2f, 2.5f, 0.0f, 2.5f, 3.0f}) {
    s.Water(fall);
    s.Step();
    s.Step();
    const double bare = s.m.sediment.ass.assExposedVolume;
    EXPECT_NEAR(s.Accounted(), k.KASS[0] * k.sedDensity[0] * 0.001 * bare, 1e-4 * (1.0 + bare)) << fall;
  }
  // Ring 0 (bed at 1 m) bare to 3 m, ring 1 (bed at 2 m) to 3 m.
  s.Water(3.0f);
  s.Step();
  EXPECT_FLOAT_EQ(s.m.sediment.ass.assExposedVolume, 2.0f * 40.0f + 1.0f * 30.0f);
}

// The lake's rain washes the bare soil: at half the rain of the full rate,
// half the rate flux_rn.
TEST(AcidSulfateSoils, RainWashesTheBareSoil) {
  Soils s;
  s.rain = 10.0f;
  s.Water(1.5f);
  s.Step();
  // 10 produced, 2 to base flow, then half of 1.0 x 8.
  EXPECT_FLOAT_EQ(s.Soil(0), 4.0f);
  EXPECT_FLOAT_EQ(s.Gain(0), 6.0f / 30.0f);
}

// The shore water takes at most 1 mol/L of charge in a step; the rest waits
// for the next step and is not lost.
TEST(AcidSulfateSoils, ShoreTakesAtMostItsStepGainTheRestWaits) {
  Soils s;
  s.m.constants.ssAss.ass.KASS[0] = 2000.0f;  // 40000 of acidity, 2000 draining
  s.Water(1.5f);
  s.Step();
  EXPECT_FLOAT_EQ(s.Gain(0), 1.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.ass.shoreBacklog, 2000.0f - 30.0f);
  EXPECT_NEAR(s.Accounted(), 40000.0, 1e-2);
}

// Under a driver of fixed cells a point's soil is bare while its cell is dry;
// no shore water is known there, so the soil keeps its drainage until the
// water returns and it flushes all it holds into its own bottom water.
TEST(AcidSulfateSoils, FixedCellsKeepTheDrainageUntilTheFlush) {
  Soils s;
  auto& m = s.m;
  m.run.DriverID = peluna::kDriverNAVRO;
  m.grid.DWQ.DX = {10.0f, 10.0f, 10.0f};
  m.grid.DWQ.DY = {4.0f, 3.0f, 3.0f};
  peluna_sediment::INITIALISEASS(m, s.cells, s.cells);
  // Cell 0 dry, its bed rising 1.5 m towards the surface on the others.
  m.grid.DWQ.LZ = {0.0f, 0.0f, 0.5f};
  m.grid.DWQ.DZ = {0.0f, 0.5f, 2.0f};
  s.cells = {1, 2};
  m.WQ3F.a3d.Allocate(2, 2);
  s.Step();
  EXPECT_FLOAT_EQ(s.Soil(0), 10.0f);
  EXPECT_EQ(s.Handed(), 0.0);
  s.Water(0.0f);
  s.Step();
  EXPECT_FLOAT_EQ(s.Soil(0), 0.0f);
  EXPECT_FLOAT_EQ(s.Gain(0), 10.0f / (1.0f * 10.0f * 4.0f));
  EXPECT_NEAR(s.Accounted(), 40.0, 1e-4);
}

// With the layered diagenesis model the bed's profiles are concentrations,
// not a store the exchange could take a release from: the model's own
// release of the charge balance stands, and the soils still drain into the
// shore water.
TEST(AcidSulfateSoils, WithTheDiagenesisModelTheBedReleaseIsItsOwn) {
  Soils s;
  s.m.sw.simCANDI = true;
  s.m.sediment.DissFlux(1, kCharge) = 5.0f;
  s.Water(1.5f);
  s.Step();
  EXPECT_FLOAT_EQ(s.Rate(1), 5.0f);
  EXPECT_FLOAT_EQ(s.Gain(0), 2.0f / 30.0f);
}

TEST(AcidSulfateSoils, SeriesRowEveryStepWithItsf) {
  Soils s;
  s.m.config.itsf = true;
  const auto id = s.units.Id("Files/AcidSulfateSoils.ITS");
  ASSERT_EQ(s.units.Open(id, peluna_units::Mode::Replace), 0);
  s.Water(1.5f);
  s.Step(2.0);
  s.units.CloseAll();
  std::ifstream in(s.dir.file("Files/AcidSulfateSoils.ITS"));
  std::stringstream text;
  text << in.rdbuf();
  // Acidity bare 30, bare volume 0 (from the lowest level before the step),
  // 40 laid bare, the soils' and beds' store 8 + 6, 10 produced, 2 drained,
  // no rain, no flush, 0.6 seeped from the covered bed, level 1.5.
  EXPECT_EQ(text.str(),
            "  0.20000E+01   0.3000E+02   0.0000E+00   0.4000E+02   0.1400E+02   0.1000E+02   0.2000E+01"
            "   0.0000E+00   0.0000E+00   0.6000E+00   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00"
            "   0.0000E+00   0.1500E+01   0.0000E+00\n");
}

}  // namespace
