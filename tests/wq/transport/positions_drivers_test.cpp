// The position updates of the NAVRO grid (a column ended by a ghost cell) and
// of the one-layer PONTA and SOVARK grids.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "wq/transport/peluna_settling.hpp"

namespace {

using peluna_settling::kNoCell;

constexpr float kDT = 1.0f;  // s: a velocity is the step's distance
constexpr float kXY = 100.0f;  // m2, each cell 10 m x 10 m

// One NAVRO column: cells 0, 1, 2 from the surface down, ghost cell 3 below.
struct Column {
  std::vector<float> DZ, LZ, DX, DY, sedArea{kXY};
  std::vector<int> KM1{1, 2, 3, 3}, KP1{0, 0, 1, 2}, CELL2COL{0, 0, 0, 0}, BOT2SED{0, 0, 0, 0};
  std::vector<int> bot{2}, surf{0}, ghost{3};
  peluna::SettlingState state;

  explicit Column(std::vector<float> dz = {1.0f, 1.0f, 1.0f}) : DZ(std::move(dz)) {
    DZ.push_back(0.0f);
    float depth = 0.0f;
    for (float z : DZ) {
      LZ.push_back(depth);
      depth += z;
    }
    DX.assign(4, 10.0f);
    DY.assign(4, 10.0f);
  }

  peluna_settling::CellGrid Grid(int driver) const {
    peluna_settling::CellGrid g;
    g.DriverID = driver;
    g.DT = kDT;
    g.DZ = DZ;
    g.LZ = LZ;
    g.DX = DX;
    g.DY = DY;
    g.KM1 = KM1;
    g.KP1 = KP1;
    g.CELL2COL = CELL2COL;
    g.BOT2SED = BOT2SED;
    g.sedArea = sedArea;
    g.botCell = bot;
    g.surfCell = surf;
    g.ghostCell = ghost;
    return g;
  }

  // Moves conc (one per cell, ghost last) by the velocities of the listed
  // cells; the store starts at `stored`.
  struct Moved {
    std::vector<float> result;
    double store = 0.0;
  };
  Moved Move(const std::vector<int>& cells, const std::vector<float>& velocity, const std::vector<float>& conc,
             float stored = 0.0f, bool withStore = true, int driver = 1) {
    Moved m{std::vector<float>(conc.size(), -1.0f), stored};
    peluna::SedView view(&m.store, 1, 1);
    peluna_settling::UpdatePositions(m.result, velocity, conc, cells, withStore ? &view : nullptr, Grid(driver),
                                     state);
    return m;
  }

  double Mass(const std::vector<float>& c) const {
    double sum = 0.0;
    for (std::size_t x = 0; x < 3; ++x) sum += static_cast<double>(c[x]) * DZ[x] * kXY;
    return sum;
  }
};

const std::vector<float> kConc = {10.0f, 20.0f, 30.0f, 0.0f};

TEST(NavroPositions, SlabsAreSharedByTheCellsTheyOverlap) {
  struct Case {
    const char* name;
    std::vector<float> dz;
    std::vector<int> cells;
    std::vector<float> velocity;
    std::vector<float> expected;  // cells 0, 1, 2
    float store;                  // from 5.0
  };
  const Case cases[] = {
      {"no distance", {1, 1, 1}, {0, 1, 2}, {0, 0, 0}, {10, 20, 30}, 5},
      {"sinking 0.3 m", {1, 1, 1}, {0}, {-0.3f}, {7, 23, 30}, 5},
      {"into a thinner cell", {1, 0.5f, 1}, {0}, {-0.3f}, {7, 26, 30}, 5},
      {"top on a cell boundary", {1, 1, 1}, {1}, {-1.0f}, {10, 20, 30}, 5},
      {"bottom cell sinking 0.4 m", {1, 1, 1}, {2}, {-0.4f}, {10, 20, 18}, 5 + 0.4f * 30 * kXY},
      {"below the sediment surface", {1, 1, 1}, {0}, {-3.5f}, {0, 20, 30}, 5 + 10 * kXY},
      // The settling velocities are limited to the room down to the bed:
      // a slab that lands exactly on the sediment surface settles.
      {"onto the sediment surface", {1, 1, 1}, {0, 1, 2}, {-3, -2, -1}, {0, 0, 0}, 5 + 60 * kXY},
      {"two cells of one column settle", {1, 1, 1}, {1, 2}, {-5, -5}, {10, 0, 0}, 5 + 50 * kXY},
      {"rising 0.3 m", {1, 1, 1}, {1}, {0.3f}, {16, 14, 30}, 5},
      {"rising wholly above the surface", {1, 1, 1}, {1}, {1.5f}, {30, 0, 30}, 5},
      {"the surface cell keeps its own", {1, 1, 1}, {0}, {0.5f}, {10, 20, 30}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Column col(c.dz);
    const auto m = col.Move(c.cells, c.velocity, kConc, 5.0f);
    for (std::size_t x = 0; x < 3; ++x) EXPECT_NEAR(m.result[x], c.expected[x], 1e-4f) << "cell " << x;
    EXPECT_NEAR(m.store, c.store, 1e-2f);
    EXPECT_EQ(m.result[3], m.store);  // the ghost cell holds the column's store
    EXPECT_NEAR(col.Mass(m.result) + m.store, col.Mass(kConc) + 5.0, 1e-2);
  }
}

TEST(NavroPositions, MixedMovementsConserveMass) {
  const std::vector<std::vector<float>> sets = {
      {-0.5f, 0.2f, -0.7f}, {0.9f, -1.4f, 0.3f}, {-2.2f, -0.1f, 0.6f}, {1.2f, 2.5f, -0.25f}};
  for (const auto& v : sets) {
    Column col({1.0f, 0.5f, 2.0f});
    const auto m = col.Move({0, 1, 2}, v, kConc, 1.0f);
    EXPECT_NEAR(col.Mass(m.result) + m.store, col.Mass(kConc) + 1.0, 1e-2) << v[0] << " " << v[1] << " " << v[2];
  }
}

TEST(NavroPositions, WithoutAStoreTheSettledMatterLeaves) {
  Column col;
  const auto m = col.Move({2}, {-0.4f}, kConc, 5.0f, false);
  EXPECT_NEAR(m.result[2], 18.0f, 1e-4f);
  EXPECT_EQ(m.result[3], kConc[3]);
  EXPECT_EQ(m.store, 5.0f);
}

TEST(PontaPositions, ACellLosesWhatSinksOutOfItToItsColumn) {
  // Three single-cell columns of 2 m; the bed area of each is its cell's area.
  Column col({2.0f, 2.0f, 2.0f});
  col.KM1 = {0, 1, 2, 3};
  col.KP1 = {0, 1, 2, 3};
  col.BOT2SED = {0, 1, 2, 3};
  col.sedArea.assign(3, kXY);
  const std::vector<float> conc = {10.0f, 20.0f, 30.0f, 0.0f};
  std::vector<float> result(4, -1.0f);
  std::vector<double> store(3, 1.0);
  peluna::SedView view(store.data(), 1, store.size());
  for (int driver : {3, 4}) {
    SCOPED_TRACE(driver);
    store.assign(3, 1.0);
    // Cell 0 sinks by half its thickness, cell 1 would rise, cell 2 is not listed.
    peluna_settling::UpdatePositions(result, std::vector<float>{-1.0f, 0.5f}, conc, std::vector<int>{0, 1}, &view,
                                     col.Grid(driver), col.state);
    EXPECT_EQ(result, (std::vector<float>{5.0f, 20.0f, 30.0f, 0.0f}));
    EXPECT_EQ(store, (std::vector<double>{1.0 + 10.0 * 1.0 * kXY, 1.0, 1.0}));
  }
  // Without a store the loss leaves the variable.
  peluna_settling::UpdatePositions(result, std::vector<float>{-1.0f}, conc, std::vector<int>{0}, nullptr,
                                   col.Grid(3), col.state);
  EXPECT_EQ(result[0], 5.0f);
}

}  // namespace
