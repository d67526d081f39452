#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <utility>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_utilities_profile.hpp"
#include "wq/core/peluna_utilities_resuspension.hpp"

using testsupport::Capture;
namespace pu = peluna_utilities;

namespace {

// Cells with their thickness, top-face depth and the cell below.
struct Column {
  std::vector<float> DZ, LZ;
  std::vector<int> KM1;
  // One column of cells of the given thicknesses, the top cell first.
  explicit Column(const std::vector<float>& thickness) {
    float depth = 0.0f;
    for (std::size_t i = 0; i < thickness.size(); ++i) {
      DZ.push_back(thickness[i]);
      LZ.push_back(depth);
      depth += thickness[i];
      KM1.push_back(static_cast<int>(std::min(i + 1, thickness.size() - 1)));
    }
  }
  Column(std::vector<float> dz, std::vector<float> lz, std::vector<int> km1)
      : DZ(std::move(dz)), LZ(std::move(lz)), KM1(std::move(km1)) {}
  pu::VerticalGrid grid() const { return {DZ, LZ, KM1}; }
};

std::vector<float> Interpolate(const Column& col, const std::vector<float>& vals, const std::vector<float>& depths,
                               const std::vector<int>& cells, const pu::DebugReport& debug = {}) {
  std::vector<float> out(cells.size(), -1.0f);
  pu::INTERPOLATE_VERT(out, vals, depths, cells, col.grid(), debug);
  return out;
}

// A rectangular grid of ni x nj wet cells, i fastest, with edge cells their
// own neighbours.
struct Plane {
  std::vector<int> IM1, IP1, JM1, JP1, WPM;
  Plane(int ni, int nj) {
    for (int j = 0; j < nj; ++j) {
      for (int i = 0; i < ni; ++i) {
        const int c = j * ni + i;
        IM1.push_back(i > 0 ? c - 1 : c);
        IP1.push_back(i < ni - 1 ? c + 1 : c);
        JM1.push_back(j > 0 ? c - ni : c);
        JP1.push_back(j < nj - 1 ? c + ni : c);
        WPM.push_back(c + 1);
      }
    }
  }
  pu::HorizontalGrid grid() const { return {IM1, IP1, JM1, JP1, WPM}; }
};

}  // namespace

TEST(VerticalInterpolation, ProfileValuesAtCellMiddles) {
  // Cells 0-3: a column of 2 m cells (middles 1, 3, 5, and the bottom cell's
  // top face 6); cell 4 a 4 m cell with its middle at 12 m above cell 5; cell 6 dry.
  const Column grid({2.0f, 2.0f, 2.0f, 2.0f, 4.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 4.0f, 6.0f, 10.0f, 14.0f, 7.0f},
                    {1, 2, 3, 3, 5, 5, 6});
  const std::vector<float> out = Interpolate(grid, {10.0f, 20.0f}, {0.0f, 10.0f}, {2, 0, 1, 3, 4, 6});
  EXPECT_EQ(out, (std::vector<float>{15.0f, 11.0f, 13.0f, 16.0f, 20.0f, 10.0f}));

  // Above the first depth: the first value; at a profile depth: its value.
  const Column column({2.0f, 2.0f, 2.0f, 2.0f});
  EXPECT_EQ(Interpolate(column, {7.0f, 9.0f, 3.0f}, {2.0f, 3.0f, 5.0f}, {0, 1, 2}),
            (std::vector<float>{7.0f, 9.0f, 3.0f}));
  // A one-point profile everywhere.
  EXPECT_EQ(Interpolate(column, {4.5f}, {3.0f}, {0, 1, 2, 3}), (std::vector<float>(4, 4.5f)));
  // A profile that ends above a cell gives it the last value.
  EXPECT_EQ(Interpolate(column, {1.0f, 2.0f}, {0.0f, 4.0f}, {3}), (std::vector<float>{2.0f}));
  // A dry row above the lake's surface has no cell below (-1): it takes the
  // surface value instead of stopping the run.
  const Column lake({0.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 2.0f}, {-1, 2, 2});
  EXPECT_EQ(Interpolate(lake, {10.0f, 20.0f}, {0.0f, 4.0f}, {0, 1, 2}), (std::vector<float>{10.0f, 12.5f, 15.0f}));
}

TEST(VerticalInterpolation, DebugLinesOnlyDuringAnEntryOperation) {
  const Column col({1.0f});
  std::ostringstream file;
  Interpolate(col, {1.0f}, {0.0f}, {0}, pu::DebugReport{&file, 0});
  EXPECT_EQ(file.str(), "");
  Interpolate(col, {1.0f}, {0.0f}, {0}, pu::DebugReport{&file, 1});
  EXPECT_EQ(file.str(), "      Start vertical interpolation...\n      Vertical interpolation OK\n");
}

TEST(VerticalInterpolation, EmptyProfileOrCellOutsideTheGridStops) {
  const Column col({1.0f, 1.0f});
  auto o = Capture([&] { Interpolate(col, {}, {}, {0}); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, "INTERPOLATE_VERT:  the profile holds no depths");
  o = Capture([&] { Interpolate(col, {1.0f}, {0.0f}, {2}); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, "INTERPOLATE_VERT:  cell 2 is outside the grid of 2 cells");
  o = Capture([&] { Interpolate(col, {1.0f}, {0.0f, 1.0f}, {0}); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, "INTERPOLATE_VERT:  argument holds 1 values, 2 needed");
}

TEST(Smoothing, BinomialStencilThroughTheNeighbourMaps) {
  // The lake's grid: one row of layer lists (j neighbours are the cell itself).
  const Plane row(5, 1);
  std::vector<float> A = {0.0f, 0.0f, 16.0f, 0.0f, 8.0f};
  pu::SMOOTHSPARSEARRAY(A, 1, row.grid());
  EXPECT_EQ(A, (std::vector<float>{0.0f, 4.0f, 8.0f, 6.0f, 6.0f}));

  // No passes, or a single column (every neighbour the cell itself): unchanged.
  std::vector<float> B = {1.0f, 5.0f, 2.0f};
  pu::SMOOTHSPARSEARRAY(B, 0, Plane(3, 1).grid());
  pu::SMOOTHSPARSEARRAY(B, -2, Plane(3, 1).grid());
  EXPECT_EQ(B, (std::vector<float>{1.0f, 5.0f, 2.0f}));
  std::vector<float> single = {3.25f};
  pu::SMOOTHSPARSEARRAY(single, 4, Plane(1, 1).grid());
  EXPECT_EQ(single[0], 3.25f);
}

TEST(Smoothing, ConservesTheTotalAndKeepsUniformFields) {
  const Plane plane(4, 3);
  std::vector<float> A(12);
  for (std::size_t c = 0; c < A.size(); ++c) A[c] = static_cast<float>((c * 7) % 5) + 0.5f;
  const double before = std::accumulate(A.begin(), A.end(), 0.0);
  pu::SMOOTHSPARSEARRAY(A, 4, plane.grid());
  EXPECT_NEAR(std::accumulate(A.begin(), A.end(), 0.0), before, 1e-4);
  const auto [lo, hi] = std::minmax_element(A.begin(), A.end());
  EXPECT_LT(*hi - *lo, 2.0f);  // smoother than the start (spread 4)

  std::vector<float> uniform(12, 2.7f);
  pu::SMOOTHSPARSEARRAY(uniform, 5, plane.grid());
  for (float v : uniform) EXPECT_EQ(v, 2.7f);
}

TEST(Smoothing, DryCellsKeepTheirValues) {
  Plane row(3, 1);
  row.WPM[1] = 0;
  std::vector<float> A = {4.0f, 8.0f, 0.0f};
  pu::SMOOTHSPARSEARRAY(A, 1, row.grid());
  EXPECT_EQ(A, (std::vector<float>{5.0f, 8.0f, 2.0f}));  // the dry cell still lends its value
}

TEST(Resuspension, FluxCapAndThresholds) {
  struct Case {
    float C, S, D, r, sc, k, DT;
    double expected;
    const char* what;
  } cases[] = {
      {4.0f, 2.5f, 2.0f, 1.0f, 0.5f, 2.0f, 300.0f, 4.0 / 600.0, "capped at C / (DT D)"},
      {10.0f, 0.6f, 1.0f, 0.001f, 0.1f, 1.0f, 300.0f, 0.0005 * 10.0 / 11.0, "below the cap"},
      {0.0f, 5.0f, 1.0f, 1.0f, 0.1f, 1.0f, 300.0f, 0.0, "nothing settled"},
      {-3.0f, 5.0f, 1.0f, 1.0f, 0.1f, 1.0f, 300.0f, 0.0, "a negative store gives no negative flux"},
      {4.0f, 0.5f, 2.0f, 1.0f, 0.5f, 2.0f, 300.0f, 0.0, "stress at the critical value"},
      {4.0f, 0.4f, 2.0f, 1.0f, 0.5f, 2.0f, 300.0f, 0.0, "stress below it"},
      {4.0f, 2.5f, 0.0f, 1.0f, 0.5f, 2.0f, 300.0f, 0.0, "no sediment area"},
      {4.0f, 2.5f, 2.0f, 1.0f, 0.5f, -2.0f, 300.0f, 0.0, "k D + C = 0 gives 0, not Inf"},
  };
  for (const auto& c : cases) {
    const float C[] = {c.C}, S[] = {c.S}, D[] = {c.D};
    float flux[] = {-1.0f};
    pu::RESUSPENSION(flux, C, S, D, c.r, c.sc, c.k, c.DT, {});
    EXPECT_NEAR(flux[0], c.expected, 1e-9) << c.what;
  }
  // What one step lifts never exceeds what lies there.
  const float C[] = {4.0f, 10.0f}, S[] = {50.0f, 50.0f}, D[] = {2.0f, 0.5f};
  float flux[2];
  pu::RESUSPENSION(flux, C, S, D, 1.0f, 0.5f, 0.001f, 300.0f, {});
  for (int i = 0; i < 2; ++i) EXPECT_LE(flux[i] * 300.0 * D[i], C[i] * (1.0 + 1e-6));
}

TEST(Resuspension, DebugLinesEvenForAnEmptyList) {
  std::ostringstream file;
  std::vector<float> flux = {7.0f, 7.0f};
  pu::RESUSPENSION(std::span<float>(flux).first(0), {}, {}, {}, 1.0f, 0.1f, 1.0f, 300.0f, pu::DebugReport{&file, 3});
  EXPECT_EQ(flux, (std::vector<float>{7.0f, 7.0f}));
  EXPECT_EQ(file.str(), "      Start resuspension routine...\n      resuspension routine OK\n");
}
