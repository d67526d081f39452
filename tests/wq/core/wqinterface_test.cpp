#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_derived.hpp"
#include "wq/core/peluna_info.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_utilities.hpp"

using testsupport::Capture;
using testsupport::Lines;
namespace pm = peluna_main;

namespace {

// Twenty state columns, EXTC last; two benthic columns.
pm::WQModel ModelWithColumns() {
  std::vector<std::string> names3D;
  for (int i = 1; i <= 19; ++i) names3D.push_back("V" + std::to_string(i));
  names3D[4] = "DO";
  names3D[6] = "PO4";
  names3D.push_back("EXTC");
  std::vector<int> codes(20, 1);
  codes[19] = 0;  // the extinction is not transported
  pm::WQModel model;
  pm::DefineColumns(model, names3D, std::vector<std::string>{"MAC1", "SEAGR"}, codes);
  return model;
}

pm::XZArray Grid(int nx, int nz, float v) { return pm::XZArray(nx, nz, v); }

}  // namespace

TEST(WaterQualityInterface, ConfigurationRefusedWithoutTheModel) {
  pm::WQModel model;
  auto o = Capture([&] { pm::WQ_configuration(model, pm::kDriverTOVRAL, std::vector<std::string>{"TEMPTURE"}, false); });
  EXPECT_TRUE(o.stopped);
  EXPECT_NE(o.exitStatus, 0);
  EXPECT_EQ(o.stopMessage, "WQ_configuration:  water quality is not yet supported");
  EXPECT_EQ(model.na3d, 0);
  EXPECT_EQ(model.ntot, 0);
}

TEST(WaterQualityInterface, ColumnLookup) {
  auto model = ModelWithColumns();
  std::vector<std::string> symbols = {"TEMPTURE", "TN", "DO", "GPP", "TN"};
  auto o = Capture([&] { pm::WQ_configuration(model, pm::kDriverTOVRAL, symbols, true); });
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  EXPECT_TRUE(model.bblMixing);
  EXPECT_EQ(model.na3d, 20);
  EXPECT_EQ(model.colEXTC, 20);
  EXPECT_EQ(model.ntot, 3);  // a derived symbol selected twice counts twice
  EXPECT_EQ(model.transportedCols.size(), 19u);
  struct Case {
    const char* keyword;
    int column;
  } cases[] = {{"DO", 5},  {"PO4   ", 7}, {"EXTC", 20},  {"SEAGR", -2}, {"MAC1", -1},
               {"TN", 21}, {"GPP", 22},   {"tn", 0},     {"NOPE", 0},   {" DO", 0}};
  for (const auto& c : cases) EXPECT_EQ(peluna_utilities::GetPELUNAColNum(model, c.keyword), c.column) << c.keyword;
}

TEST(WaterQualityInterface, NothingTransportedStops) {
  pm::WQModel model;
  pm::DefineColumns(model, std::vector<std::string>{"DO", "EXTC"}, {}, std::vector<int>{0, 0});
  auto o = Capture([&] { pm::WQ_configuration(model, pm::kDriverTOVRAL, {}); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(Lines(o.out).back(), "PELUNA invoked with no WQ variables set to be transported");
}

TEST(WaterQualityInterface, InitialisationAllocatesRowMajorState) {
  auto model = ModelWithColumns();
  Capture([&] { pm::WQ_configuration(model, pm::kDriverTOVRAL, std::vector<std::string>{"TN"}); });
  const int N = 26;
  pm::WQ_initial(model, 1, 1, N, 3600.0f, 2000060.0f, -35.0f, 100.0f, Grid(1, N, 1.0f), Grid(1, N, 1.0f),
                 Grid(1, N, 1.0f), Grid(1, N, 1.0f));
  EXPECT_EQ(model.ngrids, N);
  ASSERT_EQ(model.WQ3D.a3d.size(), static_cast<std::size_t>(N * 20));
  ASSERT_EQ(model.WQ3D.tot.size(), static_cast<std::size_t>(N));
  // A row is contiguous: a layer's view of its water-quality attributes.
  EXPECT_EQ(model.WQ3D.a3dRow(2) - model.WQ3D.a3dRow(1), 20);
  model.WQ3D.a3dRow(3)[model.colEXTC - 1] = 0.7f;
  std::vector<float> par(N, -1.0f);
  pm::WQ_do(model, 1, 10.0f, par);
  EXPECT_FLOAT_EQ(par[2], 0.7f);
  EXPECT_FLOAT_EQ(par[0], 0.0f);
  peluna_derived::CALCDERIVEDVALUES(model);
}

TEST(WaterQualityInterface, LakeDriverNeedsOneRowAcross) {
  auto model = ModelWithColumns();
  Capture([&] { pm::WQ_configuration(model, pm::kDriverTOVRAL, {}); });
  auto o = Capture([&] {
    pm::WQ_initial(model, 2, 2, 5, 3600.0f, 2000060.0f, 0.0f, 0.0f, Grid(2, 5, 1), Grid(2, 5, 1), Grid(2, 5, 1),
                   Grid(2, 5, 1));
  });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, "Stop - Program terminated.");
  auto lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "****  ABORT(WQ_initial)  ****");
  EXPECT_EQ(lines[1], "  yn /= 1, when using TOVRAL yn > 1 is nonsensical");
}

TEST(WaterQualityInterface, NameAndVersion) {
  EXPECT_EQ(peluna_info::PELUNA_NAME().size(), 80u);
  EXPECT_EQ(peluna_info::PELUNA_NAME().substr(0, 7), "PELUNA ");
  EXPECT_EQ(peluna_info::PELUNA_VERSION().substr(0, 9), "3.1.0-06 ");
}
