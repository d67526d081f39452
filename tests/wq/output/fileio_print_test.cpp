#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_run.hpp"
#include "wq/output/peluna_fileio_print.hpp"

namespace {

using peluna::kNoCell;
using peluna_fileio::GridView;

constexpr int N = kNoCell;

// A 2 x 2 x 2 grid: five cells, the position (1, 1) without a column.
//   level 1:  y=0: cells 0, 1    y=1: cell 2, none
//   level 2:  y=0: cells 3, 4    y=1: none, none
// Columns 0, 1, 2 at (0,0), (1,0), (0,1); cell 4 is not a wet point.
struct SmallGrid {
  testsupport::TempDir dir;
  peluna_units::Units units{dir.path()};
  std::vector<int> FSM{0, 1, 2, N, 3, 4, N, N};
  std::vector<int> FSMb{0, 1, 2, N};
  // Per column: its cells by level, its bottom cell, its surface cell.
  std::vector<int> colMap{0, 3, 3, 0, 1, 4, 4, 1, 2, N, 2, 2};
  std::vector<int> cell2pt{0, 1, 2, 0, 1}, bot2sed{0, 1, 2, 3, 4}, wpm{0, 1, 2, 3, N};
  std::vector<float> DZ{1.0f, 1.0f, 2.0f, 3.0f, 3.0f}, LZ{0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
  std::vector<float> sedArea{2.0f, 4.0f, 1.0f};
  std::vector<float> field{1.5f, 2.5f, 3.5f, 4.5f, 6.0f};
  GridView g;

  SmallGrid() {
    g.xn = g.yn = g.zn = 2;
    g.ngrids = 5;
    g.ngrids2d = g.sgrids = 3;
    g.FSM = FSM;
    g.FSMb = FSMb;
    g.colMap = colMap;
    g.CELL2PT = cell2pt;
    g.BOT2SED = bot2sed;
    g.WPM = wpm;
    g.DZ = DZ;
    g.LZ = LZ;
    g.sedArea = sedArea;
  }
  std::string File(const std::string& name) const { return testsupport::ReadFile(dir.file(name)); }
};

}  // namespace

TEST(GridMapWriters, PlanViewBySelectorHighestRowFirst) {
  SmallGrid s;
  const std::vector<float> sediment{10.0f, 20.0f, 30.0f, 40.0f, 50.0f};
  struct Case {
    int selector;
    const char* expected;
  };
  const Case cases[] = {
      {1, "   3.5000    0.0000\n   1.5000    2.5000\n"},
      {2, "   0.0000    0.0000\n   4.5000    6.0000\n"},
      {3, "   3.5000    0.0000\n   4.5000    6.0000\n"},  // the bottom cell of each column
      {4, "   3.5000    0.0000\n   1.5000    2.5000\n"},  // its surface cell
      {-1, "  30.0000    0.0000\n  10.0000   20.0000\n"},
  };
  for (const Case& c : cases) {
    const std::string name = "map" + std::to_string(c.selector);
    peluna_fileio::PRINT_XY(s.units, s.g, c.selector, c.selector == -1 ? sediment : s.field, name);
    EXPECT_EQ(s.File(name), c.expected) << "selector " << c.selector;
  }
}

TEST(GridMapWriters, RewrittenFromTheStartUnlessAppending) {
  SmallGrid s;
  const std::vector<float> depth{12345.678f, 2.0f, -3.25f, 4.0f};  // (x, y) at x + 2 y
  peluna_fileio::PRINT_XY(s.units, s.g, 1, std::vector<float>(5, 100.0f), "Topography");
  peluna_fileio::PRINT_2C(s.units, s.g, depth, "Topography");
  // A value too wide for F8.3 is written as asterisks.
  EXPECT_EQ(s.File("Topography"), "  -3.250    4.000\n********    2.000\n");
  peluna_fileio::PRINT_XY(s.units, s.g, 2, s.field, "Topography", true);
  EXPECT_EQ(testsupport::Lines(s.File("Topography")).size(), 4u);
}

TEST(GridMapWriters, RowsOfMoreThanAThousandValuesGoOnInTheNextLine) {
  SmallGrid s;
  GridView wide;
  wide.xn = 1001;
  wide.yn = wide.zn = 1;
  const std::vector<float> depth(1001, 1.0f);
  peluna_fileio::PRINT_2C(s.units, wide, depth, "wide");
  const auto lines = testsupport::Lines(s.File("wide"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 1000u * 9u - 1u);
  EXPECT_EQ(lines[1], "   1.000");
}

TEST(GridMapWriters, SectionsAndThreeDimensionalText) {
  SmallGrid s;
  peluna_fileio::PRINT_XZ(s.units, s.g, 1, s.field, "xz");
  EXPECT_EQ(s.File("xz"), "   1.500    3.500\n   4.500    0.000\n");
  peluna_fileio::PRINT_YZ(s.units, s.g, peluna::kDriverTOVRAL, 0, 1, s.field, "yz");
  EXPECT_EQ(s.File("yz"), "   1.500    2.500\n   4.500    6.000\n");
  // Bottom level first; -0.01 without a cell; cell 4 (not wet) per bed area of column 1.
  peluna_fileio::WRITE_3DA(s.units, s.g, s.field, "3da");
  EXPECT_EQ(s.File("3da"), "   -0.01    -0.01\n    4.50     1.50\n    3.50    -0.01\n    1.50     2.50\n");
  // The column value at the cell whose depth range holds the column's depth.
  const std::vector<float> value{7.0f, 8.0f, 9.0f}, depth{1.0f, 0.5f, 4.0f};
  peluna_fileio::WRITE_3DF(s.units, s.g, value, depth, "3df");
  EXPECT_EQ(s.File("3df"), "-0.1000E-01 -0.1000E-01\n 0.7000E+01  0.0000E+00\n 0.0000E+00 -0.1000E-01\n"
                           " 0.0000E+00  0.8000E+01\n");
}

TEST(GridMapWriters, BinaryFileReadsBackIntoTheCells) {
  SmallGrid s;
  peluna_fileio::WRITE_3D(s.units, s.g, s.field, "field.bin");
  std::vector<float> back(5, -1.0f);
  peluna_fileio::READ_3D(s.units, s.g, back, "field.bin");
  EXPECT_EQ(back, s.field);  // cell 4 divided and multiplied by the same bed area
  // Four records of two values, each between its byte counts.
  EXPECT_EQ(s.File("field.bin").size(), 4u * (2u * 4u + 8u));
  const auto outcome = testsupport::Capture([&] { peluna_fileio::READ_3D(s.units, s.g, back, "missing.bin"); });
  EXPECT_TRUE(outcome.stopped);
}
