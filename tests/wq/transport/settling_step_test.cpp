// The migration and settling step on a small lake: particulate matter is
// conserved between the water and the settled stores, the nutrients and
// bacteria that ride on particles follow them, pathogens settle partly with
// the solids, and the floors of the biology are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "settling_lake.hpp"
#include "support/testsupport.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace {

using settlingtest::Lake;

constexpr float kDT = 3600.0f;
enum Col : int { kSS1 = 1, kSS2, kPOC, kPOP, kPON, kPIP, kBAC, kVI, kDD, kCOL, kPHY, kIN, kNO3, kNA3D = kNO3 };

// A model of the given number of cells whose columns each settle into the
// store of the same number, with no sediment model and water of the
// reference density.
std::unique_ptr<peluna::Model> MakeModel(int cells) {
  auto m = std::make_unique<peluna::Model>();
  m->run.DriverID = 2;
  m->run.DT = kDT;
  m->run.DTday = kDT / 86400.0f;
  m->cols.na3d = kNA3D;
  m->cols.sedColumn.resize(kNA3D);
  for (int c = 1; c <= kNA3D; ++c) m->cols.sedColumn[static_cast<std::size_t>(c - 1)] = c;
  m->WQ3D.a3d.Allocate(cells, kNA3D);
  m->WQ3D.sed.Allocate(cells, kNA3D);
  m->config.sedf_name = "NULL";
  m->params.phyto.pw20 = 998.2f;
  return m;
}

struct StepLake {
  Lake lake = settlingtest::MakeLake({0.0f, 1.0f, 1.5f, 2.0f}, {0.0f, 400.0f, 300.0f, 100.0f});
  std::unique_ptr<peluna::Model> model = MakeModel(4);

  peluna::Model& m() { return *model; }

  void Run(const std::vector<int>& cells = {1, 2, 3}, int tsCell = 2) {
    peluna_settling::SettlingInputs in;
    in.tsCell = tsCell;
    in.tsColumn = tsCell;
    peluna_settling::MIGRATIONANDSETTLING(m(), cells, lake.Grid(kDT), in);
  }
  double Total(int col) {
    double sum = 0.0;
    for (int x = 0; x < 4; ++x) {
      sum += static_cast<double>(m().WQ3D.a3d(x, col)) * lake.area[static_cast<std::size_t>(x)] *
             lake.DZ[static_cast<std::size_t>(x)];
      sum += m().WQ3D.sed(x, col);
    }
    return sum;
  }
};

TEST(MigrationAndSettling, SolidsAndOrganicMatterAreConservedWithTheirStores) {
  StepLake s;
  peluna::Model& m = s.m();
  m.sw.simSSOL = true;
  m.sw.simNutrients = true;
  m.sw.simBacteria = true;
  m.cols.colSSOL = {kSS1, kSS2};
  m.cols.colPOC = {kPOC};
  m.cols.colPOP = {kPOP};
  m.cols.colPON = {kPON};
  m.cols.colPIP = kPIP;
  m.cols.colBAC = kBAC;
  m.params.ss.des = {2600.0f, 1800.0f};
  m.params.ss.diaSS = {2.0e-5f, 1.0e-5f};
  m.params.cnp.POMDensity = {1050.0f, 1050.0f};
  m.params.cnp.POMDiameter = {3.0e-5f, 3.0e-5f};
  for (int x = 1; x < 4; ++x) {
    for (int col : {kSS1, kSS2, kPOC, kPOP, kPON, kPIP, kBAC}) m.WQ3D.a3d(x, col) = 2.0f + static_cast<float>(x * col);
  }
  std::vector<double> before;
  for (int col : {kSS1, kSS2, kPOC, kPOP, kPON, kBAC}) before.push_back(s.Total(col));
  const float pip1 = m.WQ3D.a3d(1, kPIP), ss1 = m.WQ3D.a3d(1, kSS1) + m.WQ3D.a3d(1, kSS2);
  const float bac1 = m.WQ3D.a3d(1, kBAC), poc1 = m.WQ3D.a3d(1, kPOC);
  s.Run();
  std::size_t k = 0;
  for (int col : {kSS1, kSS2, kPOC, kPOP, kPON, kBAC}) {
    EXPECT_NEAR(s.Total(col), before[k], 1e-5 * before[k]) << col;
    ++k;
  }
  EXPECT_GT(m.WQ3D.sed(3, kSS1), 0.0f);
  // What rides on particles follows their share: PIP with the solids,
  // bacteria with the labile particulate organic carbon, into their store.
  const float ssAfter = m.WQ3D.a3d(1, kSS1) + m.WQ3D.a3d(1, kSS2);
  EXPECT_NEAR(m.WQ3D.a3d(1, kPIP), pip1 * ssAfter / ss1, 1e-4f);
  EXPECT_NEAR(m.WQ3D.a3d(1, kBAC), bac1 * m.WQ3D.a3d(1, kPOC) / poc1, 1e-4f);
  EXPECT_EQ(m.settling.tsIndex, 1);
  EXPECT_NEAR(m.settling.ssolSettTS[0], m.WQ3D.a3d(2, kSS1) - (2.0f + 2.0f * static_cast<float>(kSS1)), 1e-5f);
}

// Solids without particulate nutrients to follow them are moved in place,
// without the totals those nutrients take: they, their stores and the
// changes the series print must hold every bit of the solids moved with the
// totals, on the pair grid, on either side of a dry boundary-layer cell.
TEST(MigrationAndSettling, SolidsSettleAlikeWithAndWithoutNutrientsToFollow) {
  Lake lake = settlingtest::MakeBBLLake({0.0f, 1.0f, 0.6f, 1.5f}, {0.0f, 400.0f, 350.0f, 100.0f},
                                        {0.0f, 60.0f, 0.0f, 30.0f});
  const std::vector<int> cells = lake.WetCells();
  auto run = [&](bool follow) {
    auto m = MakeModel(8);
    m->sw.simSSOL = true;
    m->cols.colSSOL = {kSS1, kSS2};
    m->params.ss.des = {2600.0f, 1900.0f};
    m->params.ss.diaSS = {6.0e-5f, 1.5e-5f};
    m->sw.simNutrients = follow;
    if (follow) m->cols.colPIP = kPIP;
    for (int x = 0; x < 8; ++x) {
      m->WQ3D.a3d(x, kSS1) = 3.0f + static_cast<float>(x) / 3.0f;
      m->WQ3D.a3d(x, kSS2) = 9.0f - 0.7f * static_cast<float>(x);
      m->WQ3D.a3d(x, kPIP) = 0.5f;
      m->WQ3D.sed(x, kSS1) = 0.25f;
    }
    peluna_settling::SettlingInputs in;
    in.tsCell = cells.back();
    in.tsColumn = cells.back();
    peluna_settling::MIGRATIONANDSETTLING(*m, cells, lake.Grid(kDT), in);
    return m;
  };
  const auto followed = run(true);
  const auto alone = run(false);
  for (int x = 0; x < 8; ++x) {
    for (int col : {kSS1, kSS2}) {
      EXPECT_EQ(alone->WQ3D.a3d(x, col), followed->WQ3D.a3d(x, col)) << "cell " << x << " col " << col;
      EXPECT_EQ(alone->WQ3D.sed(x, col), followed->WQ3D.sed(x, col)) << "cell " << x << " col " << col;
    }
  }
  EXPECT_EQ(alone->settling.ssolSettTS, followed->settling.ssolSettTS);
  EXPECT_EQ(alone->settling.ssolSettMean, followed->settling.ssolSettMean);
  EXPECT_NE(followed->WQ3D.a3d(1, kPIP), 0.5f);
  EXPECT_GT(alone->WQ3D.sed(7, kSS1), 0.25f);
}

// What a step finds once of the grid and the cell list (the largest depth of
// a listed top, the pair rows of the remap, the plans of the slabs that sink
// into the next pair, the shares of the slabs that the columns settling with
// the organic particles take) holds for that step
// alone: after the surface falls or rises each step moves the solids and the
// organic matter as a step of a fresh model does, to the last bit.
TEST(MigrationAndSettling, WhatAStepKeepsOfTheGridIsFoundAnewWhenTheSurfaceMoves) {
  constexpr int kRows = 4;
  constexpr int kCells = 2 * kRows;
  const std::vector<float> meanAreas = {400.0f, 350.0f, 300.0f, 100.0f}, bblAreas = {60.0f, 50.0f, 40.0f, 30.0f};
  // Thicknesses per step: the surface in row 1, falling within it, risen
  // into row 0.
  const std::vector<std::vector<float>> steps = {
      {0.0f, 1.0f, 1.5f, 2.0f}, {0.0f, 0.4f, 1.5f, 2.0f}, {0.3f, 1.0f, 1.5f, 2.0f}};
  auto makeModel = [&] {
    auto m = MakeModel(kCells);
    m->sw.simSSOL = true;
    m->cols.colSSOL = {kSS1, kSS2};
    // Coarse, dense particles: the distance limitation cuts the deeper ones.
    m->params.ss.des = {2600.0f, 1900.0f};
    m->params.ss.diaSS = {6.0e-5f, 1.5e-5f};
    m->sw.simNutrients = true;
    m->sw.simBacteria = true;
    m->cols.colPOC = {kPOC};
    m->cols.colPOP = {kPOP};
    m->cols.colPON = {kPON};
    m->cols.colBAC = kBAC;
    m->params.cnp.POMDensity = {1400.0f, 1400.0f};
    m->params.cnp.POMDiameter = {4.0e-5f, 4.0e-5f};
    return m;
  };
  auto kept = makeModel();
  const std::vector<int> columns = {kSS1, kSS2, kPOC, kPOP, kPON, kBAC};
  for (int x = 0; x < kCells; ++x) {
    kept->WQ3D.a3d(x, kSS1) = 3.0f + static_cast<float>(x);
    kept->WQ3D.a3d(x, kSS2) = 9.0f - static_cast<float>(x);
    kept->WQ3D.a3d(x, kPOC) = 1.0f / static_cast<float>(x + 3);
    kept->WQ3D.a3d(x, kPOP) = 0.1f * static_cast<float>(x + 1);
    kept->WQ3D.a3d(x, kPON) = 7.0f - 0.3f * static_cast<float>(x);
    kept->WQ3D.a3d(x, kBAC) = 0.02f * static_cast<float>(x + 2);
  }
  for (const auto& dz : steps) {
    Lake lake = settlingtest::MakeBBLLake(dz, meanAreas, bblAreas);
    const std::vector<int> cells = lake.WetCells();
    auto fresh = makeModel();
    for (int x = 0; x < kCells; ++x) {
      for (int col : columns) {
        fresh->WQ3D.a3d(x, col) = kept->WQ3D.a3d(x, col);
        fresh->WQ3D.sed(x, col) = kept->WQ3D.sed(x, col);
      }
    }
    peluna_settling::SettlingInputs in;
    in.tsCell = cells.front();
    in.tsColumn = cells.front();
    peluna_settling::MIGRATIONANDSETTLING(*kept, cells, lake.Grid(kDT), in);
    peluna_settling::MIGRATIONANDSETTLING(*fresh, cells, lake.Grid(kDT), in);
    for (int x = 0; x < kCells; ++x) {
      for (int col : columns) {
        EXPECT_EQ(kept->WQ3D.a3d(x, col), fresh->WQ3D.a3d(x, col)) << "cell " << x << " col " << col;
        EXPECT_EQ(kept->WQ3D.sed(x, col), fresh->WQ3D.sed(x, col)) << "cell " << x << " col " << col;
      }
    }
    EXPECT_EQ(kept->settling.ssolVelTS, fresh->settling.ssolVelTS);
  }
  EXPECT_GT(kept->WQ3D.sed(kRows + 3, kSS1), 0.0f);
  EXPECT_GT(kept->WQ3D.sed(kRows + 3, kPON), 0.0f);
}

TEST(MigrationAndSettling, PathogensSettlePartlyWithTheSolids) {
  StepLake s;
  peluna::Model& m = s.m();
  m.sw.simPathogens = true;
  m.sw.simSSOL = true;
  m.config.apth = {1};
  m.cols.colPath.Allocate(1, 2);
  m.cols.colPath.at(0, peluna::kPathViable) = kVI;
  m.cols.colPath.at(0, peluna::kPathInactivated) = kDD;
  m.cols.colSSOL = {kSS1, kSS2};
  m.params.ss.des = {2600.0f, 2600.0f};
  m.params.ss.diaSS = {2.0e-5f, 2.0e-5f};
  m.params.path.PathSettAt20C[0] = -1.0e-6f;
  m.params.path.PathSettAttachedFrac[0] = 0.5f;
  for (int x = 1; x < 4; ++x) {
    m.WQ3D.a3d(x, kVI) = 1000.0f;
    m.WQ3D.a3d(x, kDD) = 500.0f;
  }
  m.WQ3D.a3d(1, kSS1) = 5.0f;  // solids only in the top cell: the rest stays free
  const double vi = s.Total(kVI), dd = s.Total(kDD);
  s.Run();
  EXPECT_NEAR(s.Total(kVI), vi, 1e-5 * vi);
  EXPECT_NEAR(s.Total(kDD), dd, 1e-5 * dd);
  EXPECT_GT(m.WQ3D.sed(1, kVI), 0.0f);  // carried down by the solids of the top cell
  EXPECT_NEAR(m.settling.pathBeforeTS[0], 1000.0f, 0.0f);
}

TEST(MigrationAndSettling, PhytoplanktonAtItsMinimumStaysThereAndUnlistedCellsAreCleared) {
  StepLake s;
  peluna::Model& m = s.m();
  m.sw.simPhyto = true;
  m.config.aphy = {3};
  m.cols.colPhyto = {kPHY};
  m.phyto.phytoMinBiomass[2] = 0.01f;
  m.phyto.phytoUnitFactor = 1000.0f;
  m.params.phyto.phvel[2] = 1;
  m.params.phyto.ws[2] = 0.0f;
  for (int x = 0; x < 4; ++x) m.WQ3D.a3d(x, kPHY) = 0.01f;
  m.WQ3D.a3d(3, kPHY) = 0.005f;
  s.Run({}, 2);  // an empty list: nothing moves, the clearings still apply
  for (int x = 0; x < 4; ++x) EXPECT_FLOAT_EQ(m.WQ3D.a3d(x, kPHY), 0.01f) << x;
  EXPECT_EQ(m.settling.tsIndex, 0);
  m.WQ3D.a3d(2, kPHY) = 3.0f;
  s.Run();  // no velocity: only the floors act
  EXPECT_FLOAT_EQ(m.WQ3D.a3d(1, kPHY), 0.01f);
  EXPECT_FLOAT_EQ(m.WQ3D.a3d(2, kPHY), 3.0f);
  EXPECT_EQ(m.settling.phySettRate[2], 0.0f);
}

// The floors of a phytoplankton group on rows without volume (six rows 0 m
// thick above the water) set their values but count nothing in the group's
// floor ledger, unless a change is not finite, which makes the ledger not a
// number as it would in a row with water, wherever the row lies in the run.
TEST(MigrationAndSettling, FloorsOnRowsWithoutVolumeCountOnlyAChangeThatIsNotFinite) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr int kDry = 6;
  auto floorsWith = [](int row, float value) {
    Lake lake = settlingtest::MakeLake({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.5f, 2.0f},
                                       {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 400.0f, 300.0f, 100.0f});
    auto model = MakeModel(kDry + 3);
    peluna::Model& m = *model;
    m.sw.simPhyto = true;
    m.config.aphy = {3};
    m.cols.colPhyto = {kPHY};
    m.phyto.phytoMinBiomass[2] = 0.01f;
    m.phyto.phytoUnitFactor = 1000.0f;
    m.params.phyto.phvel[2] = 1;
    m.params.phyto.ws[2] = -2.0e-5f;
    m.grid.DWQ.DZ = lake.DZ;
    m.grid.DWQ.AREA = lake.area;
    m.WQ3D.floorAdded.assign(kNA3D, 0.0);
    for (int x = 0; x < kDry; ++x) m.WQ3D.a3d(x, kPHY) = 0.005f;
    m.WQ3D.a3d(row, kPHY) = value;
    m.WQ3D.a3d(kDry, kPHY) = 0.5f;
    m.WQ3D.a3d(kDry + 1, kPHY) = 0.005f;  // floored with water: counted
    m.WQ3D.a3d(kDry + 2, kPHY) = 0.2f;
    peluna_settling::SettlingInputs in;
    in.tsCell = kDry + 1;
    in.tsColumn = kDry + 1;
    peluna_settling::MIGRATIONANDSETTLING(m, std::vector<int>{kDry, kDry + 1, kDry + 2}, lake.Grid(kDT), in);
    return std::pair{m.WQ3D.a3d(row, kPHY), m.WQ3D.floorAdded[kPHY - 1]};
  };
  const auto [zeroRow, zeroLedger] = floorsWith(0, 0.0f);
  EXPECT_FLOAT_EQ(zeroRow, 0.01f);
  ASSERT_TRUE(std::isfinite(zeroLedger));
  EXPECT_NE(zeroLedger, 0.0);
  for (const int row : {0, 3, 5}) {
    for (const float value : {-3.0f, 2.0f, -std::numeric_limits<float>::max()}) {
      const auto [after, ledger] = floorsWith(row, value);
      EXPECT_EQ(ledger, zeroLedger) << row << " " << value;
    }
    const auto [after, ledger] = floorsWith(row, -kInf);
    EXPECT_FLOAT_EQ(after, 0.01f) << row;
    EXPECT_TRUE(std::isnan(ledger)) << row;
  }
}

// After a phytoplankton group has moved on the lake grid with its bottom
// boundary layer, the floor of its biomass finds zeros in the rows without
// volume (three rows above the water in both lists, and a boundary-layer cell
// of no area that is listed) whatever they held before the step: the step
// ends the same to the bit, every row, store and the floor ledger, whether the
// geometry the floors read is the grid's own, which lets the floor take the
// zeros as known, or a copy of it, which makes it read every row.
TEST(MigrationAndSettling, FloorsAfterTheMoveOnRowsWithoutVolumeAsIfEachRowWereRead) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::vector<int> dryRows = {0, 1, 2, 6, 7, 8, 10};
  auto stepWith = [&](float dryValue, bool ownGeometry) {
    Lake lake = settlingtest::MakeBBLLake({0.0f, 0.0f, 0.0f, 1.0f, 1.5f, 2.0f},
                                          {0.0f, 0.0f, 0.0f, 300.0f, 200.0f, 80.0f},
                                          {0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 20.0f});
    auto model = MakeModel(lake.ncells());
    peluna::Model& m = *model;
    m.sw.simPhyto = true;
    m.config.aphy = {3};
    m.cols.colPhyto = {kPHY};
    m.phyto.phytoMinBiomass[2] = 0.01f;
    m.phyto.phytoUnitFactor = 1000.0f;
    m.params.phyto.phvel[2] = 1;
    m.params.phyto.ws[2] = -2.0e-5f;
    m.grid.DWQ.DZ = lake.DZ;
    m.grid.DWQ.AREA = lake.area;
    m.WQ3D.floorAdded.assign(kNA3D, 0.0);
    for (int x = 0; x < lake.ncells(); ++x) m.WQ3D.a3d(x, kPHY) = 0.5f + 0.1f * static_cast<float>(x);
    m.WQ3D.a3d(4, kPHY) = 0.005f;  // floored with water: counted
    for (std::size_t k = 0; k < dryRows.size(); ++k) {
      m.WQ3D.a3d(dryRows[k], kPHY) = k % 3 == 0 ? dryValue : k % 3 == 1 ? 0.005f : 3.0f;
    }
    peluna_settling::CellGrid g = lake.Grid(kDT);
    if (ownGeometry) {
      g.DZ = m.grid.DWQ.DZ;
      g.area = m.grid.DWQ.AREA;
    }
    peluna_settling::SettlingInputs in;
    in.tsCell = 4;
    in.tsColumn = 4;
    peluna_settling::MIGRATIONANDSETTLING(m, lake.WetCells(), g, in);
    std::vector<float> rows(static_cast<std::size_t>(lake.ncells()));
    for (int x = 0; x < lake.ncells(); ++x) rows[static_cast<std::size_t>(x)] = m.WQ3D.a3d(x, kPHY);
    std::vector<double> stores(static_cast<std::size_t>(lake.ncells()));
    for (int x = 0; x < lake.ncells(); ++x) stores[static_cast<std::size_t>(x)] = m.WQ3D.sed(x, kPHY);
    return std::tuple{rows, stores, m.WQ3D.floorAdded[kPHY - 1]};
  };
  auto sameBits = [](const auto& a, const auto& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
  };
  for (const float value : {0.0f, 0.005f, 3.0f, -2.0f, -kInf, kInf, std::numeric_limits<float>::quiet_NaN()}) {
    const auto [rows, stores, ledger] = stepWith(value, true);
    const auto [readRows, readStores, readLedger] = stepWith(value, false);
    EXPECT_TRUE(sameBits(rows, readRows)) << value;
    EXPECT_TRUE(sameBits(stores, readStores)) << value;
    EXPECT_TRUE(sameBits(std::vector<double>{ledger}, std::vector<double>{readLedger})) << value;
    for (const int x : dryRows) EXPECT_EQ(rows[static_cast<std::size_t>(x)], 0.01f) << value << " " << x;
    // A value that is not finite reaches the ledger: floored where it lies
    // below, carried into the water where it does not.
    EXPECT_EQ(std::isnan(ledger), !std::isfinite(value)) << value;
  }
}

// Motile cells in the dark with their nitrogen quota at its minimum swim
// down toward the nitrate peak at c5; their nitrogen store moves with them.
TEST(MigrationAndSettling, MotilePhytoplanktonFollowTheirNitrogenQuota) {
  StepLake s;
  peluna::Model& m = s.m();
  m.sw.simPhyto = true;
  m.config.aphy = {2};
  m.cols.colPhyto = {kPHY};
  m.cols.colIN = {kIN};
  m.cols.colNO3 = kNO3;
  m.phyto.IN.idx[1] = 1;
  m.phyto.phytoMinBiomass[1] = 0.01f;
  m.phyto.phytoUnitFactor = 1000.0f;
  auto& p = m.params;
  p.phyto.phvel[1] = 2;
  p.phyto.c5[1] = 0.36f;  // m/h
  p.biocon.IK[1] = 50.0f;
  p.nutrient.INmin[1] = 0.02f;
  p.nutrient.INmax[1] = 0.1f;
  for (int x = 1; x < 4; ++x) {
    m.WQ3D.a3d(x, kPHY) = 4.0f;
    m.WQ3D.a3d(x, kIN) = 0.02f * 4.0f / 1000.0f;
    m.WQ3D.a3d(x, kNO3) = static_cast<float>(x);
  }
  const double in = s.Total(kIN);
  s.Run({1, 2, 3}, 1);
  EXPECT_FLOAT_EQ(m.settling.phytoVelTS[1], -0.36f / 3600.0f);
  EXPECT_NEAR(s.Total(kIN), in, 1e-5 * in);
  EXPECT_LT(m.WQ3D.a3d(1, kPHY), 4.0f);
}

// The sediment step takes the zones' stores from the settled store when it
// begins (the bed may move before it): the settling step makes no copy that
// would be overwritten unread.
TEST(MigrationAndSettling, TheSettledStoresAreLeftToTheSedimentStep) {
  StepLake s;
  peluna::Model& m = s.m();
  m.config.sedf_name = "sediment.txt";
  peluna_sediment::ConfigureStaticSediment(m.sediment, 4, kNA3D);
  for (int x = 0; x < 4; ++x)
    for (int c = 1; c <= kNA3D; ++c) m.WQ3D.sed(x, c) = static_cast<float>(10 * x + c);
  s.Run();
  for (int x = 0; x < 4; ++x)
    for (int c = 1; c <= kNA3D; ++c) EXPECT_EQ(m.sediment.Data(x, 1, c), 0.0) << x << " " << c;
}

}  // namespace
