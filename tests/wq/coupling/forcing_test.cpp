// The forcing set-up of the initialisation: the control texts read, both
// forcing sets built, the regions placed on the cells of a grid built by
// hand, and the forced values written step by step.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/coupling/peluna_physical_forcing.hpp"
#include "wq/input/forcing_fixture.hpp"

namespace {

namespace fd = peluna_fdrout;
using testsupport::Capture;
using testsupport::Outcome;
constexpr int X = peluna::kNoCell;

std::string Example(const std::string& name) {
  return testsupport::ReadFile(std::string(ZLT_EXAMPLES_DIR) + "/wq-full/" + name);
}

// A model of five state columns on one column of five cells, as the lake
// model lays it out: cell 0 on top, every cell its own point.
class Forcing : public ::testing::Test {
 protected:
  void SetUp() override {
    m_.cols.na3d = 5;
    for (const char* n : {"DO", "PO4", "NH4", "NO3", "EXTC", "NULL", "NULL", "NULL", "NULL"}) {
      m_.ident.names3D.push_back(ftext::Pad(n, peluna::kIdentWidth));
    }
    m_.cols.simulatedColumn.assign(5, true);
    m_.run.startTime = 10.0;
    peluna::Grid& g = m_.grid;
    g.xn = g.yn = 1;
    g.zn = 5;
    g.ngrids = g.bgrids = 5;
    g.CELL2COL = {0, 1, 2, 3, 4};
    g.colMap.assign(static_cast<std::size_t>(g.mapRows() * g.bgrids), X);
    for (int c = 0; c < 5; ++c) g.ColMap(g.BottomRow(), c) = c;
    g.vec = vec_;
    g.DWQ.LZ = {0, 5, 10, 20, 30};
    m_.reports.dir = dir_.path();
    m_.reports.confg = peluna::OpenReport(m_.reports, peluna::kConfigReportName);
  }

  std::string ConfigReport() {
    m_.reports.confg->flush();
    return testsupport::ReadFile(dir_.file(std::string(peluna::kConfigReportName)));
  }

  testsupport::TempDir dir_;
  peluna::Model m_;
  std::vector<int> vec_ = {0, 1, 2, 3, 4};
  std::vector<float> cellDepth_ = {2.5f, 7.5f, 15, 25, 30};  // the cells' centres
};

TEST_F(Forcing, ExampleForcingIsReadBracketedAndAppliedInTimeAndDepth) {
  m_.run.startTime = 2005011.0;  // the example's dates are ordinal (YYYYDDD)
  forcingtest::StoredForcing stored;
  stored.Store({{"pelunaForcing3D.txt", Example("pelunaForcing3D.txt")},
                {"oxygen3D.txt", Example("oxygen3D.txt")},
                {"nitrate3D.txt", Example("nitrate3D.txt")},
                {"pelunaInflow.txt", Example("pelunaInflow.txt")},
                {"inflowQuality.txt", Example("inflowQuality.txt")}},
               "pelunaForcing3D.txt", "pelunaInflow.txt", &m_.input);
  m_.config.bnd_name = "pelunaInflow.txt";
  m_.config.for_name = "pelunaForcing3D.txt";
  Outcome out = Capture([&] { peluna_initial::WQ_Data_init(m_); });
  ASSERT_FALSE(out.stopped) << out.out;
  const auto lines = testsupport::Lines(out.out);
  EXPECT_EQ(lines[0], "     WQ_Data_init entry point...");
  EXPECT_EQ(lines[1], "     WQ_Data_init:  bnd_name = " + ftext::Pad("pelunaInflow.txt", 50));
  EXPECT_EQ(lines[2], "");

  const peluna::ForcingData& f = m_.forcing;
  EXPECT_EQ(f.ninf, 1);
  EXPECT_EQ(f.inf_iden, (std::vector<std::string>{"river"}));
  EXPECT_EQ(f.inf_marks, (std::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(f.nreg3d, 1);
  EXPECT_EQ(f.reg_iden, (std::vector<std::string>{"basin"}));
  EXPECT_EQ(f.reg_bathy, (std::vector<float>{40.0f}));
  // Oxygen and nitrate are imposed, the rest computed.
  EXPECT_EQ(m_.cols.simulatedColumn, (std::vector<bool>{false, true, true, false, true}));

  // The boundary set: one inflow carrying three variables at two times.
  EXPECT_EQ(f.setBoundary.ndata, 1);
  EXPECT_EQ(f.setBoundary.Nvar(0), 3);
  EXPECT_EQ(f.setBoundary.maxent, 2);
  // The 3-D set: the two texts' blocks of the basin form one series.
  const fd::ForcingSet& s = f.set3D;
  EXPECT_EQ(s.maxent, 5);
  const auto blocks = s.Blocks(0);
  EXPECT_EQ((std::vector<double>{blocks[0].time, blocks[1].time, blocks[2].time, blocks[3].time, blocks[4].time}),
            (std::vector<double>{2005001, 2005001, 2005016, 2005031, 2005031}));
  // Equal times keep their reading order: the oxygen text's blocks first.
  EXPECT_FALSE(fd::AllMissing(blocks[0].Row(1)));
  EXPECT_TRUE(fd::AllMissing(blocks[1].Row(1)));
  EXPECT_FALSE(fd::AllMissing(blocks[3].Row(1)));
  // Oxygen on day 11 lies between its blocks of days 1 and 31, passing the
  // nitrate blocks, which hold no oxygen.
  EXPECT_EQ(s.Bracket(0, 1).iden, "DO");
  EXPECT_EQ(s.Bracket(0, 1).time1, 2005001.0);
  EXPECT_EQ(s.Bracket(0, 1).time2, 2005031.0);
  EXPECT_EQ(s.Bracket(0, 2).iden, "NO3");
  EXPECT_EQ(s.Bracket(0, 2).time1, 2005001.0);
  EXPECT_EQ(s.Bracket(0, 2).time2, 2005016.0);

  out = Capture([&] { peluna_initial::GET_FORCELOC(m_, false); });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(f.regLocsWidth, 5);
  EXPECT_EQ(f.reg_locs, vec_);
  EXPECT_EQ(ConfigReport(),
            "\nNumber of 3D forcing regions =   1\n"
            "\nRegion #    Identifier    Bathymetry value   # sparse locations\n"
            "   1           basin                 40.                  5\n\n"
            "Number  Identifiers  Array position\n"
            "     1     DO                1\n"
            "     2     NO3               4\n");

  // Steps: state column c of cell k at a3d[k * 5 + c - 1].
  std::vector<float> a3d(25, -1.0f);
  const fd::UpdateTargets targets{a3d, 5, {}, {}};
  const std::vector<int> active = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const auto column = [&](int col) {
    std::vector<float> v;
    for (int cell = 0; cell < 5; ++cell) v.push_back(a3d[static_cast<std::size_t>(cell * 5 + col - 1)]);
    return v;
  };
  const auto step = [&](double t) {
    fd::FD_Data_update(m_.forcing.set3D, 0, t, f.Regions(), active, fd::kThreeDimKind, targets, cellDepth_,
                       m_.forcing.work, {});
  };
  const auto expectNear = [](const std::vector<float>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-5) << "cell " << k;
  };
  step(2005011.0);
  expectNear(column(1), {9.875, 8.958333, 7.944444, 6.833333, 6.277778});
  expectNear(column(4), {0.2875, 0.329167, 0.391667, 0.475, 0.516667});
  step(2005021.0);  // nitrate has moved on to its blocks of days 16 and 31
  expectNear(column(1), {9.625, 8.541667, 7.388889, 6.166667, 5.555556});
  expectNear(column(4), {0.191667, 0.241667, 0.316667, 0.416667, 0.466667});
  step(2005046.0);  // after the last blocks their profiles hold
  expectNear(column(1), {9.375, 8.125, 6.833333, 5.5, 4.833333});
  expectNear(column(4), {0.125, 0.175, 0.25, 0.35, 0.4});
  for (int col : {2, 3, 5}) EXPECT_EQ(column(col), std::vector<float>(5, -1.0f)) << col;
}

TEST_F(Forcing, NoForcingNamedLeavesEverythingEmpty) {
  m_.config.bnd_name = "NULL";
  m_.config.for_name = "NULL";
  const Outcome out = Capture([&] { peluna_initial::WQ_Data_init(m_); });
  ASSERT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(testsupport::Lines(out.out),
            (std::vector<std::string>{"     WQ_Data_init entry point...",
                                      "     WQ_Data_init:  bnd_name = " + ftext::Pad("NULL", 50), "",
                                      "     WQ_init:  for_name = " + ftext::Pad("NULL", 50)}));
  EXPECT_EQ(m_.forcing.ninf, 0);
  EXPECT_EQ(m_.forcing.nreg3d, 0);
  EXPECT_EQ(m_.forcing.inf_marks, (std::vector<float>{0.0f}));
  EXPECT_EQ(m_.cols.simulatedColumn, std::vector<bool>(5, true));
  // Whole-domain forcing without regions: only the count is reported.
  const Outcome loc = Capture([&] { peluna_initial::GET_FORCELOC(m_, true); });
  EXPECT_EQ(ConfigReport(), "\nNumber of 3D forcing regions =   0\n");
}

// Regions given directly: identifiers, bathymetry values and one forced
// variable each (column 1, or `secondCount` columns for the second).
void Regions(peluna::Model& m, std::vector<float> bathy, int secondCount = 1) {
  peluna::ForcingData& f = m.forcing;
  f.nreg3d = static_cast<int>(bathy.size());
  f.reg_bathy = std::move(bathy);
  f.reg_iden.clear();
  for (int r = 0; r < f.nreg3d; ++r) f.reg_iden.push_back("REGION_" + std::to_string(r + 1) + "XY");
  fd::ForcingSet& s = f.set3D;
  s = fd::ForcingSet{};
  s.ndata = f.nreg3d;
  s.nident = 9;
  s.ivar.assign(static_cast<std::size_t>(s.ndata * s.nident), 0);
  s.maxvar = 2;
  s.D3D.resize(static_cast<std::size_t>(s.ndata * s.maxvar));
  for (int r = 0; r < s.ndata; ++r) {
    const int count = r == 1 ? secondCount : 1;
    for (int j = 1; j <= count; ++j) {
      s.Ivar(r, j) = j;
      s.Bracket(r, j).iden = j == 1 ? "DO" : "PO4";
      s.Bracket(r, j).col = j;
    }
  }
}

TEST_F(Forcing, RegionsTakeBandsOfColumnDepth) {
  // Listed in either order, the deeper value takes 10 < b <= 30, the other b <= 10.
  Regions(m_, {30, 10});
  Outcome out = Capture([&] { peluna_initial::GET_FORCELOC(m_, false); });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(m_.forcing.regLocsWidth, 3);
  EXPECT_EQ(m_.forcing.reg_locs, (std::vector<int>{3, 4, X, 0, 1, 2}));
  EXPECT_TRUE(ConfigReport().find("   1           REGION_1              30.                  2\n") !=
              std::string::npos)
      << ConfigReport();

  // Equal values: the lower-numbered region gets the empty band above.
  Regions(m_, {20, 20});
  m_.forcing.reg_locs.clear();
  out = Capture([&] { peluna_initial::GET_FORCELOC(m_, false); });
  EXPECT_EQ(m_.forcing.reg_locs, (std::vector<int>{X, X, X, X, 0, 1, 2, 3}));
  EXPECT_TRUE(ConfigReport().find("** WARNING ** : REGION_1Inflow locations not defined\n") != std::string::npos);
  // The deepest cell lies below every region value.
  EXPECT_EQ(out.out,
            "\nWARNING : Maximum 3D forcing bathymetry is less than the maximum depth.\n"
            "Maximum depth =      30.\nMaximum 3D forcing bathymetry value =      20.\n");
}

TEST_F(Forcing, UnusableRegionsAbandonTheForcing) {
  Regions(m_, {30, 10}, 2);
  Outcome out = Capture([&] { peluna_initial::GET_FORCELOC(m_, false); });
  EXPECT_EQ(out.out,
            "\n  WARNING : All forcing regions must contain the same forcing identifiers\n"
            "            Forcing identifiers for regions 1 and  2 differ.\n"
            "            Proceeding without 3D forcing.\n\n");
  EXPECT_EQ(m_.forcing.nreg3d, 0);

  // No cell shallow enough for any region.
  Regions(m_, {-5});
  out = Capture([&] { peluna_initial::GET_FORCELOC(m_, false); });
  EXPECT_EQ(m_.forcing.nreg3d, 0);
  EXPECT_NE(out.out.find("\nWARNING : No 3D forcing wet points can be found.\nProceeding without 3D forcing.\n\n"),
            std::string::npos);
  EXPECT_EQ(ConfigReport(),
            "\nWARNING : All forcing regions must contain the same forcing identifiers.\n"
            "Forcing identifiers for regions 1 and  2 differ.\nProceeding without 3D forcing.\n\n"
            "\nWARNING : No 3D forcing wet points can be found.\nProceeding without 3D forcing.\n");
}

}  // namespace
