// The initial sediment: bed areas from the layers' fetch, the conversion of
// the initial fractions into masses and the zones' first stores.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/testsupport.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace {

constexpr float kPi = 3.1415927f;

// Three stacked cells, cell 0 at the bottom, each its own sediment point.
// Columns: 1 and 2 suspended solids, 3 a solute; one benthic column 4.
struct InitialSediment {
  peluna::Model m;
  explicit InitialSediment(bool solids = true) {
    auto& c = m.cols;
    c.na3d = 3;
    c.na2d = 1;
    c.colSSOL = {1, 2};
    c.colSeagrass = {4};
    c.sedColumn = {1, 2, 3, 4};
    c.sedFraction.assign(3, 0.0f);
    m.sw.simSSOL = solids;
    m.ident.iden3D.resize(3);
    for (auto& id : m.ident.iden3D) id.MolWeight = 1.0f;
    m.params.ss.des[0] = 2000.0f;
    m.params.ss.des[1] = 3000.0f;
    m.params.cnp.POMDensity = {1000.0f, 1400.0f};
    m.params.sediment.sedOrganicFrac = 0.0f;
    m.params.sediment.sedPorosity = 0.5f;
    m.grid.sgrids = 3;
    m.grid.DWQ.DX = {2.0f, 4.0f, 4.0f};
    m.grid.KM1 = {0, 0, 1};
    m.WQ3D.sed.Allocate(3, 4);
    peluna_sediment::ConfigureStaticSediment(m.sediment, 3, 3);
  }
  testsupport::Outcome Convert(std::vector<float> area = {10.0f, 10.0f, 10.0f}) {
    area_ = std::move(area);
    return testsupport::Capture([&] { peluna_sediment::SEDINITIALCONVERSION(m, area_, 0); });
  }
  std::vector<float> area_;
};

TEST(SedimentArea, IsTheBedUnderEachLayer) {
  InitialSediment s;
  s.m.grid.DWQ.DX = {2.0f, 4.0f, 4.0f};
  auto out = testsupport::Capture([&] { peluna_sediment::CALCULATESEDIMENTAREA(s.m); });
  const auto& a = s.m.grid.DWQ.SEDAREA;
  EXPECT_FLOAT_EQ(a[0], kPi);         // the deepest cell: its full circle
  EXPECT_FLOAT_EQ(a[1], 3.0f * kPi);  // the ring beyond the layer below
  EXPECT_FLOAT_EQ(a[2], 4.0f * kPi);  // as large as the layer below: its full area
  EXPECT_TRUE(out.out.empty());

  s.m.grid.DWQ.DX = {4.0f, 2.0f, 2.0f};  // a layer narrower than the one below
  out = testsupport::Capture([&] { peluna_sediment::CALCULATESEDIMENTAREA(s.m); });
  EXPECT_FLOAT_EQ(a[1], 0.0f);
  EXPECT_NE(out.out.find("**** WARNING(bot_area) ****"), std::string::npos);
  EXPECT_NE(out.out.find("Area of cell 2 ("), std::string::npos);
  EXPECT_NE(out.out.find(") is <= zero so setting to zero"), std::string::npos);
}

TEST(SedimentConversion, FractionsBecomeMassesAtTheBulkDensity) {
  InitialSediment s;
  auto& sed = s.m.WQ3D.sed;
  sed(0, 1) = 0.75f;  // the composition at the time-series point
  sed(0, 2) = 0.25f;
  sed(0, 3) = 5.0f;
  sed(1, 1) = 0.2f;
  sed(1, 3) = 5.0f;
  sed(0, 4) = 30.0f;
  const auto out = s.Convert({50.0f, 0.0f, 10.0f});
  ASSERT_FALSE(out.stopped);
  // Minerals only: 0.75 x 2000 + 0.25 x 3000 = 2250 kg/m^3, half of it solid.
  const float density = 0.5f * 1000.0f * 2250.0f;
  EXPECT_NE(out.out.find("        Sediment density                    :  1125.00 kg/m3\n"), std::string::npos);
  EXPECT_NE(out.out.find("        Sediment constituents accounted for :   100.00 %\n\n"), std::string::npos);
  EXPECT_FLOAT_EQ(sed(0, 1), 0.75f * density);
  EXPECT_FLOAT_EQ(sed(0, 3), 5.0f);    // not particulate: unchanged
  EXPECT_FLOAT_EQ(sed(1, 1), 0.0f);    // no bed at point 1
  EXPECT_FLOAT_EQ(sed(1, 3), 0.0f);
  EXPECT_FLOAT_EQ(sed(0, 4), 1500.0f); // the seagrass of the whole bed
  EXPECT_FLOAT_EQ(s.m.cols.sedFraction[0], 0.75f);
  EXPECT_FLOAT_EQ(s.m.cols.sedFraction[2], 0.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.ssFraction[1], 0.25f);
}

TEST(SedimentConversion, RefusesImpossibleCompositions) {
  struct Case {
    float ss1, ss2;
    std::string firstLine;
  };
  const Case cases[] = {
      {0.75f, 0.2501f, "  ERROR: Particulate sediment constituents\n"},
      {0.0005f, 0.0004f, "  ERROR: SS are simulated but no SS is initialised in the sediment\n"},
  };
  for (const auto& c : cases) {
    InitialSediment s;
    s.m.WQ3D.sed(0, 1) = c.ss1;
    s.m.WQ3D.sed(0, 2) = c.ss2;
    const auto out = s.Convert();
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.stopMessage, "STOPPING.");
    EXPECT_NE(out.out.find(c.firstLine), std::string::npos) << out.out;
    EXPECT_EQ(out.out.find("Sediment density"), std::string::npos);
    EXPECT_FLOAT_EQ(s.m.WQ3D.sed(0, 1), c.ss1);  // nothing converted
  }
  InitialSediment enough;
  enough.m.WQ3D.sed(0, 1) = 0.001f;
  EXPECT_FALSE(enough.Convert().stopped);
}

TEST(SedimentConversion, OrganicDensityFollowsTheShareOfRefractoryCarbon) {
  InitialSediment s(false);
  s.m.sw.simNutrients = true;
  s.m.sw.simRefractory = true;
  auto& c = s.m.cols;
  // Reuse the columns: labile POC, PON, POP = 1, 2, 3 and refractory the same.
  c.colPOC = {1, 1};
  c.colPON = {2, 2};
  c.colPOP = {3, 3};
  s.m.params.sediment.sedOrganicFrac = 1.0f;
  s.m.params.sediment.sedPorosity = 0.0f;
  s.m.WQ3D.sed(0, 1) = 0.1f;
  const auto out = s.Convert();
  ASSERT_FALSE(out.stopped);
  // Equal labile and refractory POC: the mean of the two organic densities.
  EXPECT_NE(out.out.find(":  1200.00 kg/m3"), std::string::npos) << out.out;
}

TEST(InitialSediment, ZonesStartWithTheirConvertedAmounts) {
  InitialSediment s(false);
  s.m.grid.DWQ.DX = {2.0f, 2.0f, 2.0f};  // every layer the same: full areas of pi
  s.m.WQ3D.sed(0, 3) = 2.0f;
  const auto out = testsupport::Capture([&] { peluna_sediment::INITIALSEDIMENT(s.m, 0); });
  ASSERT_FALSE(out.stopped);
  EXPECT_FLOAT_EQ(s.m.sediment.Data(0, 1, 3), 2.0f * kPi);
  EXPECT_FLOAT_EQ(s.m.WQ3D.sed(0, 3), s.m.sediment.Data(0, 1, 3));
  const auto lines = testsupport::Lines(out.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "    Initialising sediment...");
  EXPECT_EQ(lines.back(), "    Sediment initialised OK");
}

}  // namespace
