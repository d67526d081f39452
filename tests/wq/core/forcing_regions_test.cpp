// Three-dimensional forcing regions by depth on a lake run through the
// model's own set-up and step: the regions are placed on the lake's own
// layers once it has packed them (not on the uniform rows WQ_initial is
// handed before), and placed again as the layers change in number and
// thickness, so each region keeps covering the same depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "driven_lake.hpp"

namespace {

constexpr int X = peluna::kNoCell;

// Oxygen forced at 10 mg/L down to 5 m (region "upper") and at 4 mg/L from
// there to 15 m (region "lower"), uniform with depth, over January.
std::string Control() {
  return "2                ! number of regions\n"
         "lower            ! region name\n"
         "15.0             ! bathymetry value (m)\n"
         "1                ! number of data files\n"
         "lowerDO.txt      ! data file\n"
         "1                ! identifiers it supplies\n"
         "DO\n"
         "upper            ! region name\n"
         "5.0              ! bathymetry value (m)\n"
         "1                ! number of data files\n"
         "upperDO.txt      ! data file\n"
         "1                ! identifiers it supplies\n"
         "DO\n";
}

std::string Profile(const std::string& region, const std::string& value) {
  std::string text;
  for (const char* date : {"2005001.0", "2005031.0"}) {
    text += region + " " + date + " 2\nDEPTH  0.0  100.0\nDO    " + value + "  " + value + "\n";
  }
  return text + "EOF\n";
}

// A lake of 12 rows with the Lough Feeagh water quality and the two
// regions; WQ_initial is handed rows of 0.5 m, as the lake hands them
// before its first packing (all 12 then hold water, 0 to 5.5 m).
struct ForcedLake : drivenlake::Lake {
  ForcedLake() {
    zn = 12;
    dry = 2;
    thickness = 2.0f;
    placeholder = 0.5f;
    for (const char* name : {"pelunaConst.txt", "pelunaGeochem.txt", "pelunaSediment.txt", "pelunaInit.txt"}) {
      std::filesystem::copy_file(drivenlake::kWaterQuality + name, dir.path() / name);
    }
    std::string config = drivenlake::Read(drivenlake::kWaterQuality + "pelunaConfig.txt");
    drivenlake::SetLine(config, "! 3-D forcing configuration", "pelunaForcing3D.txt");
    dir.Write("pelunaConfig.txt", config);
    dir.Write("pelunaForcing3D.txt", Control());
    dir.Write("upperDO.txt", Profile("upper", "10.0"));
    dir.Write("lowerDO.txt", Profile("lower", "4.0"));
    Start(2005010.0f);
  }

  // The cells of region r (0 "lower", 1 "upper"), as the model holds them.
  std::vector<int> Cells(int r) const {
    const auto row = m.forcing.Regions().Row(r);
    std::vector<int> cells(row.begin(), row.end());
    cells.erase(std::remove(cells.begin(), cells.end(), X), cells.end());
    return cells;
  }

  // The cells whose top face lies in (above, below] (m), from the model's
  // own depths of the water-filled rows.
  std::vector<int> WetCellsBetween(float above, float below) const {
    std::vector<int> cells;
    for (int k = dry; k < zn; ++k) {
      const float z = m.grid.DWQ.LZ[static_cast<std::size_t>(k)];
      if ((above < 0.0f || z > above) && z <= below) cells.push_back(k);
    }
    return cells;
  }

  std::vector<int> Rows(int from, int to) const {
    std::vector<int> rows;
    for (int k = from; k <= to; ++k) rows.push_back(k);
    return rows;
  }
};

TEST(ForcingRegions, FollowTheLakesLayersFromTheFirstPackingOn) {
  ForcedLake lake;
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  const auto& f = lake.m.forcing;
  ASSERT_EQ(f.nreg3d, 2);
  // Rows wide enough for every cell of the grid, made once.
  EXPECT_EQ(f.regLocsWidth, lake.zn);
  const int* const table = f.reg_locs.data();

  // After the packing: ten rows of 2 m below two dry rows, top faces at
  // 0, 2, .., 18 m. On the uniform rows of set-up "upper" had held rows 0 to
  // 10 (0 to 5 m); now it holds the rows down to 5 m, "lower" those from
  // there to 15 m, and the two deepest rows (16 and 18 m) no region.
  EXPECT_EQ(lake.Cells(1), lake.Rows(2, 4));
  EXPECT_EQ(lake.Cells(0), lake.Rows(5, 9));
  EXPECT_EQ(lake.Cells(1), lake.WetCellsBetween(-1.0f, 5.0f));
  EXPECT_EQ(lake.Cells(0), lake.WetCellsBetween(5.0f, 15.0f));
  // The deepest cell lies below the largest region value: said once, on the
  // lake's layers (the uniform rows of set-up reached 5.5 m only).
  const std::string warning = "WARNING : Maximum 3D forcing bathymetry is less than the maximum depth.";
  const auto said = [&](const std::string& out) {
    int n = 0;
    for (auto at = out.find(warning); at != std::string::npos; at = out.find(warning, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(said(lake.out.out), 1) << lake.out.out;
  EXPECT_NE(lake.out.out.find("Maximum depth =      18."), std::string::npos) << lake.out.out;
  const std::string report = drivenlake::Read(lake.dir.path() / "peluna_confg.out");

  // The layers change in number and thickness from step to step: the
  // regions keep their depths, and their cells take the region's oxygen.
  const int DO = lake.Column("DO");
  struct Layers {
    int dry;
    float thickness;  // m
    std::vector<int> upper, lower;
  };
  const std::vector<Layers> cases = {
      {5, 1.0f, lake.Rows(5, 10), lake.Rows(11, 11)},  // seven rows, 0 to 6 m: one below 5 m
      {1, 3.0f, lake.Rows(1, 2), lake.Rows(3, 6)},     // eleven rows, 0 to 30 m
      {2, 2.0f, lake.Rows(2, 4), lake.Rows(5, 9)},     // back to the layers of the start
  };
  int step = 1;
  std::string stepOut;
  for (const Layers& c : cases) {
    lake.dry = c.dry;
    lake.thickness = c.thickness;
    const auto out = lake.Steps(step, step + 1);
    step += 2;
    ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
    stepOut += out.out;
    SCOPED_TRACE("dry rows " + std::to_string(c.dry) + ", " + std::to_string(c.thickness) + " m");
    EXPECT_EQ(lake.Cells(1), c.upper);
    EXPECT_EQ(lake.Cells(0), c.lower);
    EXPECT_EQ(lake.Cells(1), lake.WetCellsBetween(-1.0f, 5.0f));
    EXPECT_EQ(lake.Cells(0), lake.WetCellsBetween(5.0f, 15.0f));
    // The step's processes move oxygen a little after the forcing has set it.
    for (int cell : c.upper) EXPECT_NEAR(lake.m.WQ3D.a3d(cell, DO), 10.0f, 0.2f) << "cell " << cell;
    for (int cell : c.lower) EXPECT_NEAR(lake.m.WQ3D.a3d(cell, DO), 4.0f, 0.2f) << "cell " << cell;
  }
  EXPECT_EQ(lake.Unsound(), "");
  // Placed in the rows made at set-up, with no report or warning again.
  EXPECT_EQ(f.reg_locs.data(), table);
  EXPECT_EQ(f.reg_locs.size(), static_cast<std::size_t>(2 * lake.zn));
  EXPECT_EQ(said(stepOut), 0);
  EXPECT_EQ(drivenlake::Read(lake.dir.path() / "peluna_confg.out"), report);
}

}  // namespace
