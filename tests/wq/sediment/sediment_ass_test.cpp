// Acid sulfate soils: acidity builds up while the water table lies below an
// acid-sulfate point and is released into the charge balance once covered.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace {

constexpr int kCharge = 2;  // the charge-balance column

// Three sediment points (cells) under the lake model, static sediment of two
// columns; depths in m below the water surface at set-up. Point 0 (class 1)
// lies under water with 50 of stored acidity, point 1 (class 2) is dry, its
// bed 1 m above the water and its acid-sulfate layer 0.5 m above it; point 2
// is not an acid-sulfate soil.
struct Soils {
  testsupport::TempDir dir;
  peluna_units::Units units{dir.path()};
  peluna::Model m;
  std::vector<int> covered{0, 2};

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
    g.DWQ.LZ = {2.0f, -1.0f, 1.0f};
    g.DWQ.DZ = {1.0f, 0.0f, 1.0f};
    g.DWQ.SEDAREA = {10.0f, 100.0f, 10.0f};
    auto& k = m.constants.ssAss.ass;
    k.zASS = {0.0f, -0.5f, 0.0f, 0.0f};
    k.KASS = {2.0f, 2.0f, 0.0f, 0.0f};
    k.sedDensity = {1000.0f, 1000.0f, 0.0f, 0.0f};
    k.AcidProdRate = {0.25f, 0.25f, 0.0f, 0.0f};
    k.flux_bf = {0.2f, 0.2f, 0.0f, 0.0f};
    k.flux_rn = {1.0f, 1.0f, 0.0f, 0.0f};
    k.flux_rw_a = {3.0f, 3.0f, 0.0f, 0.0f};
    k.flux_rw_d = {0.1f, 0.1f, 0.0f, 0.0f};
    EXPECT_EQ(units.CreateOutputFolders(), 0);
    const auto out = testsupport::Capture([&] { peluna_sediment::ConfigureSediment(m, units); });
    EXPECT_FALSE(out.stopped) << out.stopMessage;
    m.sediment.SubstrateType = {3, 4, 1};
    m.sediment.Data(0, 1, kCharge) = 50.0f;
    m.sediment.DissFlux(2, kCharge) = 7.0f;
    peluna_sediment::INITIALISEASS(m, covered);
  }
  void Step(double time) { peluna_sediment::ACIDSULFATESOILS(m, covered, time, &units); }
  float Rate(int p) { return m.sediment.DissFlux(p, kCharge); }
  float Store(int p) { return m.sediment.Data(p, 1, kCharge); }
};

TEST(AcidSulfateSoils, ExposureBuildsAcidityAndCoverReleasesIt) {
  Soils s;
  const auto& a = s.m.sediment.ass;
  // The 0.5 m of acid-sulfate layer above the water: 0.5 x 100 m2 x 2 x 1000
  // x 0.001 = 100 of acidity, a quarter of it stored, a fifth of the store
  // lost to base flow (which never reaches the water).
  s.Step(1.0);
  EXPECT_FLOAT_EQ(a.assAcidity[1], 75.0f);
  EXPECT_FLOAT_EQ(s.Store(1), 20.0f);
  EXPECT_FLOAT_EQ(s.Rate(1), 0.05f);
  EXPECT_FLOAT_EQ(s.Rate(0), 0.5f);  // covered before and now: 0.1 x 50 / 10
  EXPECT_FLOAT_EQ(s.Rate(2), 7.0f);  // not an acid-sulfate soil
  EXPECT_FLOAT_EQ(a.assExposedVolume, 0.0f);  // from the lowest level before the step

  // The water stands: no new exposure, production goes on.
  s.Step(2.0);
  EXPECT_FLOAT_EQ(a.assAcidity[1], 75.0f * 0.75f);
  EXPECT_FLOAT_EQ(a.assExposedVolume, 50.0f);

  // The water falls by 1 m: another 1 m x 200 of acidity.
  s.m.grid.DWQ.LZ = {1.0f, -1.0f, 0.0f};
  s.Step(3.0);
  EXPECT_FLOAT_EQ(a.assMaxLevel[1], 1.0f);
  EXPECT_FLOAT_EQ(a.assAcidity[1], (75.0f * 0.75f + 200.0f) * 0.75f);

  // Covered again: at least the whole store within the step, here
  // max(1, 3 / 1.5) = 2 times it.
  s.m.grid.DWQ.LZ = {2.0f, 0.0f, 1.0f};
  s.m.grid.DWQ.DZ = {1.0f, 1.0f, 1.0f};
  s.covered = {0, 1, 2};
  const float store = s.Store(1);
  s.Step(4.0);
  EXPECT_FLOAT_EQ(s.Rate(1), 2.0f * store / 100.0f);
  EXPECT_FLOAT_EQ(s.Store(1), store);  // the bottom-water update takes it
  EXPECT_FLOAT_EQ(a.assLevel[1], 0.0f);
  // Covered in the next step too: the slow release of the store.
  s.Step(5.0);
  EXPECT_FLOAT_EQ(s.Rate(1), 0.1f * store / 100.0f);
}

TEST(AcidSulfateSoils, SeriesRowEveryStepWithItsf) {
  Soils s;
  s.m.config.itsf = true;
  const auto id = s.units.Id("Files/AcidSulfateSoils.ITS");
  ASSERT_EQ(s.units.Open(id, peluna_units::Mode::Replace), 0);
  s.Step(2.0);
  s.units.CloseAll();
  std::ifstream in(s.dir.file("Files/AcidSulfateSoils.ITS"));
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "  0.20000E+01   0.7500E+02   0.0000E+00   0.1000E+03   0.7000E+02   0.2500E+02   0.5000E+01"
            "   0.0000E+00   0.0000E+00   0.5000E+01   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00"
            "   0.0000E+00   0.0000E+00   0.0000E+00\n");
}

}  // namespace
