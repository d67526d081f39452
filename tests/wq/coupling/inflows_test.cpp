// Entry cells of the boundary inflows on a NAVRO grid: from the locations the
// driver reports, and from its bathymetry and cell maps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/drivergrid.hpp"
#include "wq/coupling/peluna_initial_inflows.hpp"

using peluna::kNoCell;
using testsupport::Lines;

namespace {

using Ints = std::vector<int>;
constexpr int N = kNoCell;

// Columns 0 and 1 of two cells (0 1 ghost 2, 3 4 ghost 5), column 2 of one
// (6, ghost 7); the lower cell of column 1 borders column 2's ghost cell.
struct Inflows {
  drivergrid::Navro lake{3, 1, 2, {2, 2, 1}};
  testsupport::TempDir dir;
  testsupport::Outcome outcome;

  explicit Inflows(std::vector<float> bathy) {
    lake.ip1[4] = 7;
    lake.im1[7] = 4;
    EXPECT_FALSE(lake.Map().stopped);
    auto& f = lake.m.forcing;
    f.ninf = static_cast<int>(bathy.size());
    f.inf_bathy = bathy;
    lake.m.config.bnd_name = "bnd.txt";
    lake.m.reports.dir = dir.path();
  }
  void Match(int perInflow, const Ints& locations, const std::string& faces, const Ints& refs) {
    const peluna_initial::DriverInflows d{perInflow, static_cast<int>(refs.size()), locations, faces, refs};
    outcome = testsupport::Capture([&] { peluna_initial::Get_NAVRO_inflows(lake.m, d); });
  }
  Ints Row(int k) const {
    const auto& f = lake.m.forcing;
    return Ints(f.bnd_locs.begin() + k * f.bndLocsWidth, f.bnd_locs.begin() + (k + 1) * f.bndLocsWidth);
  }
  std::string Report() const {
    std::ifstream in(dir.file("peluna_confg.out"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace

TEST(NavroInflows, FacesListTheCellsThatTheWaterEntersBy) {
  Inflows in({3.9f, 5.0f});
  // Inflow 1: an open cell (I), the dry neighbour across face F of cell 4,
  // a face whose neighbour is wet (nothing), an empty entry; inflow 2: five
  // open cells.
  in.Match(5, {0, 4, 3, N, 1, /**/ 0, 1, 3, 4, 6}, "IFFII" "IIIII", {3, 5});
  ASSERT_FALSE(in.outcome.stopped) << in.outcome.stopMessage;
  EXPECT_EQ(in.lake.m.forcing.bndLocsWidth, 5);
  EXPECT_EQ(in.Row(0), (Ints{0, 7, 1, N, N}));
  EXPECT_EQ(in.Row(1), (Ints{0, 1, 3, 4, 6}));
  EXPECT_EQ(in.outcome.out, "");  // 3.9 m matches reference 3
  EXPECT_EQ(in.Report(), "\nInflow locations :\nInflow # 1 =    3 sparse locations\nInflow # 2 =    5 sparse locations\n");
}

TEST(NavroInflows, MismatchesAreReportedAndTheRunGoesOn) {
  Inflows in({3.9f, 5.0f});
  // One driver inflow of reference 4 whose only location is a ghost cell.
  in.Match(1, {2}, "I", {4});
  ASSERT_FALSE(in.outcome.stopped);
  EXPECT_EQ(in.outcome.out,
            "\nWARNING : Number of inflows incompatible\nNAVRO :  1 inflows specified\n"
            "PELUNA inflow file bnd.txt" + std::string(43, ' ') + " :  2 inflows specified\n"
            "\nWARNING : Inflow  1 incompatable\nNAVRO inflow # 1 reference =    4\nPELUNA inflow # 1 reference =    3\n"
            "\nWARNING : Inflow  1 contains only land and ghost points\n");
  const auto report = Lines(in.Report());
  EXPECT_EQ(report[2], "Number of inflows incompatable");
  EXPECT_EQ(report[7], "** WARNING ** : Inflow # 1 locations not defined");
  EXPECT_EQ(report[8], "** WARNING ** : Inflow # 2 locations not defined");
}

TEST(NavroInflows, NoDriverInflowsLeaveTheListsAlone) {
  Inflows in({1.0f});
  in.Match(0, {}, "", {});
  EXPECT_TRUE(in.lake.m.forcing.bnd_locs.empty());
  EXPECT_EQ(in.outcome.out, "");
  in.Match(1, {40}, "I", {1});
  EXPECT_TRUE(in.outcome.stopped);
  EXPECT_EQ(in.outcome.stopMessage, "Get_NAVRO_inflows:  location 1 of inflow 1 names cell 40, which the grid does not hold");
}

TEST(NavroInflows, BathymetryMapsGiveTheCellsOfEachInflow) {
  peluna::Model m;
  m.grid.xn = 2;
  m.grid.yn = 1;
  m.grid.zn = 2;
  m.forcing.ninf = 3;
  m.forcing.inf_bathy = {5.0f, 3.0f, 4.0f};
  // Position (i, k) at k * 2 + i.
  const Ints map1{0, 2, 1, N}, map2{N, N, N, 9}, none(4, N);
  peluna_physical::GET_INFLOWS(m, std::vector<float>{3.0f, 5.0f}, map1, map2, none, none);
  EXPECT_EQ(m.forcing.bndLocsWidth, 2);
  EXPECT_EQ(m.forcing.bnd_locs, (Ints{2, 9, 0, 1, N, N}));
}
