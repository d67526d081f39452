// The along-river initialisation on a small river grid: five columns along
// x by three across y, one level. The middle row is walkable (boundary cells
// of the mapping), the edges are the open boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/stop.hpp"
#include "init_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/output/peluna_fileio_init.hpp"

namespace {

using inittest::At;
using testsupport::Capture;
using testsupport::Lines;

class River : public ::testing::Test {
 protected:
  void SetUp() override {
    t_ = inittest::ColumnGrid(5, 3, 1, std::vector<int>(15, 1), 2.0f);
    t_.bndCellsB = {5, 6, 7, 8, 9};  // the middle row, (0..4, 1)
    inittest::Configure(model_, {"NO3", "EXTC"}, {}, t_.grid);
    model_.debug.currentStep = 1;
  }

  peluna_fileio::InitContext Context() {
    peluna_fileio::InitContext ctx;
    ctx.grid = t_.View();
    ctx.depthMap = t_.depthMap;
    ctx.writeMap = [this](int level, std::span<const float> field, const std::string& path) {
      EXPECT_EQ(level, 0);
      written_.emplace_back(path, std::vector<float>(field.begin(), field.end()));
    };
    return ctx;
  }

  static int Cell(int x, int y) { return x + 5 * y; }

  inittest::TestGrid t_;
  peluna::Model model_;
  std::vector<std::pair<std::string, std::vector<float>>> written_;
};

// The downward bank starts at the last open cell of the first edge, (4, 0),
// the upward bank at (0, 0); each walks the middle row to its dead end and
// steps back to its start.
TEST_F(River, BanksWalkFromTheirOpenBoundariesAndRankTheirCells) {
  const auto out = Capture([&] { peluna_fileio::RiverIndex(model_, Context(), 0.0f, 0, 4, 0, 2, 0); });
  ASSERT_FALSE(out.stopped) << out.out;
  const auto& maps = model_.initState.river;
  EXPECT_EQ(maps.downward, (std::vector<int>{Cell(4, 0), Cell(3, 1), Cell(2, 1), Cell(1, 1)}));
  EXPECT_EQ(maps.upward, (std::vector<int>{Cell(0, 0), Cell(1, 1), Cell(2, 1), Cell(3, 1)}));
  ASSERT_EQ(written_.size(), 3u);
  EXPECT_EQ(written_[0].first, "index_sur");
  EXPECT_EQ(written_[2].first, "Files/river_index");
  std::vector<float> ranks(15, 0.0f);
  ranks[At(Cell(4, 0))] = 1;  // downward only
  ranks[At(Cell(0, 0))] = 1;  // the upward ranks win on the shared cells
  ranks[At(Cell(1, 1))] = 2;
  ranks[At(Cell(2, 1))] = 3;
  ranks[At(Cell(3, 1))] = 4;
  EXPECT_EQ(written_[2].second, ranks);
}

TEST_F(River, WithoutAnOpenBoundaryTheMapsStayAsTheyWere) {
  model_.initState.river.downward = {7};
  std::fill(t_.depthMap.begin(), t_.depthMap.end(), 0.0f);
  const auto out = Capture([&] { peluna_fileio::RiverIndex(model_, Context(), 0.0f, 0, 4, 0, 2, 0); });
  ASSERT_FALSE(out.stopped);
  EXPECT_EQ(out.out, "WARNING : Cannot find an open boundary for along-river interpolation on any edge\n");
  EXPECT_EQ(model_.initState.river.downward, std::vector<int>{7});
  EXPECT_TRUE(written_.empty());
}

// Hard-wired edges whose outflow direction leads away from its end cell.
TEST_F(River, AnOutflowEdgeThatNeverMeetsItsEndStops) {
  const auto out = Capture([&] { peluna_fileio::RiverIndex_E(model_, Context(), 1, 5, 6, 11, 15, 2, 0); });
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, zlt::kPlainStopText);
  const auto lines = Lines(out.out);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], " WARNING : Endless loop in RiverIndex_E() [outflow]");
  EXPECT_TRUE(lines[1].starts_with(" xs = ") && lines[1].ends_with(" 1")) << lines[1];
  EXPECT_TRUE(written_.empty());
}

// Two downward sites at ranks 1 and 4 with one-point profiles: the bank
// cells take the values linearly in rank, the rest of the grid from them.
TEST_F(River, SiteValuesRunAlongTheBankAndSpreadAcrossTheGrid) {
  Capture([&] { peluna_fileio::RiverIndex(model_, Context(), 0.0f, 0, 4, 0, 2, 0); });
  peluna_fileio::BankProfiles down{{1, 4}, {0.0f, 0.0f}, {3.0f, 9.0f}};
  peluna_fileio::BankProfiles up{{0}, {0.0f}, {0.0f}};
  std::vector<float> result(15, -1.0f);
  const auto out = Capture([&] {
    peluna_fileio::ALONGRIVERINIT(model_, t_.View(), result, down, up, 1, peluna_fileio::kDownwardBank);
  });
  ASSERT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(result[At(Cell(4, 0))], 3.0f);
  EXPECT_EQ(result[At(Cell(3, 1))], 5.0f);
  EXPECT_EQ(result[At(Cell(2, 1))], 7.0f);
  EXPECT_EQ(result[At(Cell(1, 1))], 9.0f);
  for (float v : result) EXPECT_GE(v, 3.0f);  // every column reached

  // A site beyond the bank's map is reported before the fill refuses it.
  down.ranks = {1, 9};
  const auto beyond = Capture([&] {
    peluna_fileio::ALONGRIVERINIT(model_, t_.View(), result, down, up, 1, peluna_fileio::kDownwardBank);
  });
  EXPECT_TRUE(beyond.stopped);
  EXPECT_EQ(Lines(beyond.out),
            (std::vector<std::string>{"WARNING : Downward along-river index specified greater then maximum",
                                      "Maximum specified downward index =     9", "Maximum downward index =     4"}));
}

}  // namespace
