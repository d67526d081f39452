// The distribution methods of the initial conditions on synthetic grids:
// vertical profiles under the lake model, MB profiles per x index, and the
// CAR and SUR layouts of a domain file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "init_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_utilities_profile.hpp"
#include "wq/output/peluna_fileio_init.hpp"

namespace {

using inittest::At;
using testsupport::Capture;
using Strings = std::vector<std::string>;

std::vector<float> Values(peluna::StridedView v) {
  std::vector<float> out;
  for (std::size_t k = 0; k < v.size(); ++k) out.push_back(v[k]);
  return out;
}

// Under the lake model every wet layer takes the profile at its middle, the
// same depth a piecewise-linear profile (IN_I) is evaluated at: LI_I equals
// the IN_I profile through its two points.
TEST(VerticalProfiles, UnderTheLakeModelEveryLayerTakesTheProfileAtItsMiddle) {
  const inittest::TestGrid t = inittest::LakeGrid({{2.0f, 2.0f, 2.0f}, {1.0f}}, 4);
  const auto g = t.View();
  std::vector<float> field(8, -1.0f);
  peluna::StridedView target(field.data(), 1, field.size());
  peluna_fileio::SETSCALARVERT(g, "LI_I", target, 10.0f, 20.0f, 0.0f, 4.0f);

  std::vector<float> expected(8);
  const std::vector<float> values{10.0f, 20.0f}, depths{0.0f, 4.0f};
  peluna_utilities::INTERPOLATE_VERT(expected, values, depths, t.vec, {t.DZ, t.LZ, t.KM1}, {});
  EXPECT_EQ(field, expected);
  EXPECT_EQ(field[1], 17.5f);  // middle of the second layer, 3 m

  // The lower-case keyword is none of the three.
  std::vector<float> untouched = field;
  peluna_fileio::SETSCALARVERT(g, "co_i", target, 5.0f);
  EXPECT_EQ(field, untouched);
}

// A thermocline at 10 m gives the deep branch no decay length: below it the
// bottom value, never a division by zero.
TEST(VerticalProfiles, AThermoclineAtTenMetresGivesTheBottomValueBelowIt) {
  const inittest::TestGrid t = inittest::LakeGrid({{4.0f, 4.0f, 4.0f, 4.0f, 4.0f}}, 5);
  std::vector<float> field(5, 0.0f);
  peluna::StridedView target(field.data(), 1, field.size());
  peluna_fileio::SETSCALARVERT(t.View(), "EX_I", target, 10.0f, 6.0f, 10.0f);
  // Middles 2, 6, 10, 14 m and the bottom layer's top at 16 m.
  EXPECT_FLOAT_EQ(field[0], 10.0f - std::exp(0.4f) / std::exp(1.0f));
  EXPECT_FLOAT_EQ(field[2], 10.0f - std::exp(2.0f) / std::exp(1.0f));  // Cs - e at the thermocline
  EXPECT_EQ(field[3], 6.0f);
  EXPECT_EQ(field[4], 6.0f);
}

// Two x indexes of two rows each; the profile of x 0 has a missing depth,
// that of x 1 a missing value, and both lose that position.
TEST(MBProfiles, GapsLeaveTheProfileAndEveryRowOfAnXIndexGetsItsValues) {
  const inittest::TestGrid t = inittest::ColumnGrid(2, 2, 3, {3, 3, 2, 3}, 1.0f);
  peluna::Model model;
  std::vector<float> depths{0.0f, -99.0f, 2.0f, 0.0f, 1.0f, 2.0f};
  std::vector<float> values{1.0f, 5.0f, 3.0f, 4.0f, -99.0f, 6.0f};
  std::vector<float> result(At(t.grid.ngrids), -1.0f);
  peluna_fileio::MB_INIT(model, t.View(), result, depths, values, 3);
  // Level depths 0.5, 1.5 and 2 m (the deepest column's bottom at its top).
  const float x0[] = {1.5f, 2.5f, 3.0f};
  const float x1[] = {4.5f, 5.5f, 6.0f};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      for (int k = 0; k < 3; ++k) {
        const int c = t.FSM[At(x + 2 * (y + 2 * k))];
        if (c == peluna::kNoCell) continue;
        EXPECT_EQ(result[At(c)], x == 0 ? x0[k] : x1[k]) << x << y << k;
      }
    }
  }
  EXPECT_EQ(depths, (std::vector<float>{0.0f, 2.0f, -99.0f, 0.0f, 2.0f, -99.0f}));  // packed in place
}

class DomainFile : public inittest::StoredInit {
 protected:
  std::vector<float> Read(const inittest::TestGrid& t, const Strings& lines, testsupport::Outcome& out) {
    inittest::Configure(model_, {"NO3", "EXTC"}, {}, t.grid);
    Store({{"init.txt", {"EOF"}}, {"dom.txt", lines}});
    testsupport::TempDir reportDir;
    model_.reports.confg = std::make_unique<std::ofstream>(reportDir.file("confg"));
    out = Capture([&] {
      peluna_fileio::InitialiseFromFile(model_, t.View(), "dom.txt", model_.WQ3D.a3d.Column(1), t.vec);
    });
    model_.reports.confg.reset();
    report_ = testsupport::ReadFile(reportDir.file("confg"));
    return Values(model_.WQ3D.a3d.Column(1));
  }
  std::string report_;
};

// CAR: positions without a cell consume their value; extents that differ
// from the model's only warn.
TEST_F(DomainFile, CarFillsTheCellsAtTheirGridPositions) {
  const inittest::TestGrid t = inittest::ColumnGrid(2, 1, 2, {2, 1}, 1.0f);
  testsupport::Outcome out;
  const auto values = Read(t, {"CAR", "2 1 3", "1 2", "3 4"}, out);
  ASSERT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(values, (std::vector<float>{1.0f, 3.0f, 2.0f}));
  const std::string warning = "\nWARNING : Dimensions of input file dom.txt   and model domain incompatible\n\n";
  EXPECT_NE(out.out.find(warning), std::string::npos) << out.out;
  EXPECT_EQ(report_, warning);
}

// SUR under the lake model: every layer of a list takes the list's surface
// value, scaled by the factor at its middle.
TEST_F(DomainFile, SurScalesTheSurfaceValueOfEveryLayerByItsDepthFactor) {
  const inittest::TestGrid t = inittest::LakeGrid({{2.0f, 2.0f}, {4.0f}}, 2);
  testsupport::Outcome out;
  const auto values = Read(t, {"SUR", "2 1 2", "0 4", "1 0.5", "0", "10 20"}, out);
  ASSERT_FALSE(out.stopped) << out.out;
  // Middles 1 m and 2 m (bottom: its top) in the first list; 0 m in the second.
  EXPECT_EQ(values, (std::vector<float>{8.75f, 7.5f, 20.0f, 20.0f}));
  EXPECT_NE(out.out.find(" InitialiseFromFile: SUR select:  xn =     2   yn =     1   k =     2\n"), std::string::npos);
  EXPECT_EQ(report_, "");
}

// The same where the surface map names no top cell, as the initialisation
// after the lake's first packing finds it: every list still takes its values.
TEST_F(DomainFile, SurFillsTheListsWhereTheSurfaceMapNamesNoTopCell) {
  inittest::TestGrid t = inittest::LakeGrid({{2.0f, 2.0f}, {2.0f, 2.0f}}, 2);
  for (int c = 0; c < t.grid.ngrids; ++c) t.grid.ColMap(t.grid.SurfaceRow(), c) = peluna::kNoCell;
  testsupport::Outcome out;
  const auto values = Read(t, {"SUR", "2 1 2", "0 4", "1 0.5", "0", "10 20"}, out);
  ASSERT_FALSE(out.stopped) << out.out;
  for (const float v : values) EXPECT_GT(v, 0.0f);
  EXPECT_EQ(values, (std::vector<float>{8.75f, 7.5f, 17.5f, 15.0f}));
}

}  // namespace
