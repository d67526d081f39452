// The zooplankton step on small synthetic columns: the group functions, the
// grazing rates shared with the phytoplankton step, and the conservation of
// carbon, nitrogen and phosphorus through grazing, egestion, excretion and
// mortality.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <sstream>

#include "zoo_fixture.hpp"

namespace {

namespace pb = peluna_3dbiology;
using zootest::ZooFixture;

TEST(ZooFunctions, SalinityFactorOfTheLimitedGroups) {
  ZooFixture fx;
  auto& z = fx.m.params.zoop;
  z.Smnz[2] = 5.0f;
  z.Smxz[2] = 30.0f;
  z.Bez[2] = 2.0f;
  z.Smxz[4] = 10.0f;
  z.Bez[4] = 0.5f;
  z.Bez[0] = 2.0f;  // groups 1 and 2 are never limited
  const std::vector<float> S3{0.0f, 2.5f, 5.0f, 17.0f, 30.0f, 45.0f, 60.0f};
  const std::vector<float> want3{2.0f, 1.25f, 1.0f, 1.0f, 1.0f, 1.25f, 2.0f};
  std::vector<float> out(S3.size());
  pb::ZOOPSALINITY(out, fx.m, 3, S3);
  for (std::size_t k = 0; k < S3.size(); ++k) EXPECT_FLOAT_EQ(out[k], want3[k]) << "S = " << S3[k];
  const std::vector<float> S5{0.0f, 5.0f, 10.0f, 35.0f};
  const std::vector<float> want5{0.5f, 0.875f, 1.0f, 1.0f};
  pb::ZOOPSALINITY(std::span<float>(out).first(4), fx.m, 5, S5);
  for (std::size_t k = 0; k < S5.size(); ++k) EXPECT_FLOAT_EQ(out[k], want5[k]) << "S = " << S5[k];
  pb::ZOOPSALINITY(std::span<float>(out).first(4), fx.m, 1, S5);
  for (std::size_t k = 0; k < S5.size(); ++k) EXPECT_EQ(out[k], 1.0f);
}

TEST(ZooFunctions, RespirationFollowsTheTemperature) {
  ZooFixture fx;
  const std::vector<float> T{20.0f, 10.0f};
  std::vector<float> out(2);
  pb::ZOOPRESPIRATION(out, fx.m, 2, T);
  EXPECT_EQ(out[0], 0.05f);
  EXPECT_FLOAT_EQ(out[1], 0.05f / std::pow(1.05f, 10.0f));
}

// 11 ug Chla/L above a threshold of 1 with Ycc 50 is 0.5 mg C/L of food; a
// second prey with preference 0.1 counts whole in the saturation and a
// tenth in the sharing, and the shares add up to the grazing rate.
TEST(ZooGrazing, FoodInCarbonAndSharedByPreference) {
  ZooFixture fx;
  fx.m.params.biocon.Ycc[3] = 50.0f;
  fx.Set(0, phytotest::kFirstGroup, 11.0f);
  auto& z = fx.m.params.zoop;
  z.PzZOO(0, 0) = 0.0f;
  z.PzPOC(0, 0) = 0.0f;
  const float Z = 0.2f;
  const float fT = peluna_utilities::FTN(fx.m.params.temperature, peluna_params::kTempSlotZoo, 20.0f);
  auto G = [&](float food) { return z.ki[0] * Z * fT * food / (z.Kj[0] + food); };
  const int col = fx.Zoo(0);
  auto& F = fx.m.WQ3F.a3d;

  pb::ZOOPGRAZING(fx.m, fx.in, fx.cells);
  EXPECT_FLOAT_EQ(F(0, col), G(0.5f) / 0.5f);
  EXPECT_FLOAT_EQ(fx.m.zoo.series.foodSatTS[0], 0.5f / 1.0f);
  pb::ZOOPGRAZING(fx.m, fx.in, fx.cells, 0);
  EXPECT_FLOAT_EQ(F(0, col), G(0.5f));

  z.PzPOC(0, 0) = 0.1f;  // POC 1.0 above 0.01
  F.Clear();
  pb::ZOOPGRAZING(fx.m, fx.in, fx.cells);
  const float food = 0.5f + 0.99f, weighted = 0.5f + 0.099f;
  const float W = F(0, col);
  EXPECT_FLOAT_EQ(W, G(food) / weighted);
  EXPECT_FLOAT_EQ(W * 0.5f + W * 0.1f * 0.99f, G(food));
}

TEST(ZooGrazing, NothingAvailableGrazesNothing) {
  ZooFixture fx;
  fx.Set(0, phytotest::kFirstGroup, 0.5f);  // below the threshold of 1
  fx.Set(0, phytotest::kPOC, 0.01f);        // at the threshold
  fx.Set(0, fx.Zoo(0), 0.005f);
  fx.m.params.zoop.Kj[0] = 0.0f;  // no NaN from 0 / 0
  pb::ZOOPGRAZING(fx.m, fx.in, fx.cells);
  EXPECT_EQ(fx.m.WQ3F.a3d(0, fx.Zoo(0)), 0.0f);
  pb::ZOOPGRAZING(fx.m, fx.in, fx.cells, 0);
  EXPECT_EQ(fx.m.WQ3F.a3d(0, fx.Zoo(0)), 0.0f);
}

// The grazing step does its groups one after the other, summing both kinds
// of food in one sweep: two groups on two phytoplankton groups, each other
// and detritus, with preferences above 1 (counted more than once
// unweighted) and prey below their thresholds in some cells, give each
// group, bit for bit, the same rate per weighted food whichever group is
// listed first; the weighted food of the last group is, bit for bit, what
// its own grazing pass sums.
TEST(ZooGrazing, GroupsGrazeAlikeInEitherOrder) {
  const int n = 4;
  const std::vector<float> phyto1{11.0f, 0.5f, 3.3f, 7.1f}, phyto2{2.2f, 9.0f, 0.9f, 4.4f};
  const std::vector<float> zoo1{0.2f, 0.15f, 0.009f, 0.31f}, zoo3{0.3f, 0.005f, 0.07f, 0.11f};
  const std::vector<float> poc{1.0f, 0.004f, 2.7f, 0.6f};
  auto grazed = [&](std::vector<int> azoo) {
    auto fx = std::make_unique<ZooFixture>(azoo, std::vector<int>{4, 2}, n);
    auto& z = fx->m.params.zoop;
    z.PzPHY(3, 0) = 1.7f;
    z.PzPHY(3, 2) = 0.8f;
    z.PzPHY(1, 2) = 0.3f;
    // Neither group eats its own kind, so that their food sums take the
    // same terms in either listing.
    z.PzZOO(0, 0) = 0.0f;
    z.PzZOO(2, 2) = 0.0f;
    z.PzZOO(2, 0) = 2.5f;
    z.PzZOO(0, 2) = 0.45f;
    z.PzPOC(0, 2) = 1.3f;
    for (int k = 0; k < n; ++k) {
      const auto u = static_cast<std::size_t>(k);
      fx->Set(k, phytotest::kFirstGroup, phyto1[u]);
      fx->Set(k, phytotest::kFirstGroup + 1, phyto2[u]);
      for (int i = 0; i < 2; ++i) fx->Set(k, fx->Zoo(i), azoo[static_cast<std::size_t>(i)] == 1 ? zoo1[u] : zoo3[u]);
      fx->Set(k, phytotest::kPOC, poc[u]);
    }
    pb::ZOOPGRAZING(fx->m, fx->in, fx->cells);
    return fx;
  };
  const auto first = grazed({1, 3}), second = grazed({3, 1});
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < 2; ++i) {
      const float a = first->m.WQ3F.a3d(k, first->Zoo(i)), b = second->m.WQ3F.a3d(k, second->Zoo(1 - i));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b)) << "position " << i << ", cell " << k;
    }
  }
  EXPECT_GT(first->m.WQ3F.a3d(0, first->Zoo(0)), 0.0f);
  const std::vector<float> lastWeighted = first->m.zoo.work.c;
  pb::ZOOPGRAZING(first->m, first->in, first->cells, 1);
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(lastWeighted[k]), std::bit_cast<std::uint32_t>(first->m.zoo.work.food[k]))
        << "cell " << k;
  }
}

// A later group is eaten by the grazing rates the groups had before the
// step, not by the biomass earlier groups already wrote into their columns.
TEST(ZooStep, PredationUsesTheRatesSavedBeforeTheLoop) {
  ZooFixture one({1, 2});
  auto& z = one.m.params.zoop;
  z.PzZOO(1, 0) = 1.0f;  // group 1 eats group 2
  ZooFixture two({1, 2});
  two.m.params.zoop = z;
  // The same step, once as is and once with group 1's work done by hand up
  // to its biomass: group 2's predation loss must not change.
  one.ZooStep();
  const float Z2one = one.At(0, one.Zoo(1));
  two.m.WQ3F.a3d.Clear();
  pb::ZOOPGRAZING(two.m, two.in, two.cells);
  const float pressure = two.m.WQ3F.a3d(0, two.Zoo(0));
  pb::ZOOPLANKTON(two.m, two.in, two.cells);
  EXPECT_GT(pressure, 0.0f);
  EXPECT_FLOAT_EQ(two.m.WQ3D.a3d(0, two.Zoo(1)) + two.m.WQ3F.a3d(0, two.Zoo(1)), Z2one);
  const float avail = 0.2f - 0.01f;
  EXPECT_NEAR(two.m.zoo.work.predLoss[0], avail * pressure * 1.0f + avail * two.m.zoo.work.savedPressure[1] * 0.2f,
              1e-6f);
}

// A closed box of zooplankton on detritus and on themselves: carbon
// (inorganic carbon and the pellets on the sediment included), nitrogen and
// phosphorus are conserved, and oxygen falls with the carbon respired.
TEST(ZooStep, ClosedBoxConservesCarbonNitrogenPhosphorus) {
  ZooFixture fx({3}, {4}, 3);
  auto& z = fx.m.params.zoop;
  z.PzPHY(3, 2) = 0.0f;
  z.Smnz[2] = 5.0f;
  z.Bez[2] = 1.5f;
  fx.S = {0.0f, 10.0f, 40.0f};
  fx.in.salinity = fx.S;
  fx.Set(1, fx.Zoo(0), 0.05f);
  fx.Set(2, phytotest::kPON, 0.3f);  // nitrogen-rich food: phosphorus runs short
  fx.SetStep(86400.0f / 8.0f);
  const auto before = fx.Sum();
  double O2 = 0, DIC = 0;
  for (int k = 0; k < 3; ++k) {
    O2 += fx.At(k, phytotest::kDO);
    DIC += fx.At(k, phytotest::kDIC);
  }
  for (int step = 0; step < 100; ++step) fx.ZooStep();
  const auto after = fx.Sum();
  EXPECT_NEAR(after.C, before.C, 1e-5 * before.C);
  EXPECT_NEAR(after.N, before.N, 1e-5 * before.N);
  EXPECT_NEAR(after.P, before.P, 1e-5 * before.P);
  EXPECT_GT(fx.pelletC, 0.0);
  double O2a = 0, DICa = 0;
  for (int k = 0; k < 3; ++k) {
    O2a += fx.At(k, phytotest::kDO);
    DICa += fx.At(k, phytotest::kDIC);
    EXPECT_GT(fx.At(k, fx.Zoo(0)), 2.0f * fx.m.hw.minbioZ);
  }
  EXPECT_GT(DICa, DIC);
  EXPECT_NEAR(O2 - O2a, (DICa - DIC) * fx.m.params.oxygen.YOC, 1e-4);
}

// Food of every composition against the zooplankton's fixed contents:
// surplus of both nutrients, nitrogen short, phosphorus short, both short.
// Each way of keeping the contents hands the surplus (or the carbon a short
// nutrient cannot hold) to the water, so carbon, nitrogen and phosphorus
// stay in the box.
TEST(ZooStep, EveryWayOfKeepingTheFixedContentsConserves) {
  struct Case {
    const char* name;
    float PON, POP;       // of the detritus, per 1 mg C/L of it
    bool shortN, shortP;  // what the first step finds in the upper cell
  };
  for (const Case& c : {Case{"both in surplus", 0.3f, 0.06f, false, false},
                        Case{"nitrogen short", 0.005f, 0.06f, true, false},
                        Case{"phosphorus short", 0.3f, 0.0005f, false, true},
                        Case{"both short", 0.005f, 0.0005f, true, true}}) {
    SCOPED_TRACE(c.name);
    ZooFixture fx({3}, {4}, 2);
    fx.m.params.zoop.PzPHY(3, 2) = 0.0f;
    fx.m.params.zoop.PzZOO(2, 2) = 0.0f;  // the detritus is all they eat
    for (int k = 0; k < 2; ++k) {
      fx.Set(k, phytotest::kPOC, 3.0f);
      fx.Set(k, phytotest::kPON, 3.0f * c.PON);
      fx.Set(k, phytotest::kPOP, 3.0f * c.POP);
    }
    fx.SetStep(86400.0f / 8.0f);
    const auto before = fx.Sum();
    fx.ZooStep();
    const auto& w = fx.m.zoo.work;
    EXPECT_EQ(w.excessN[0] < 0.0f, c.shortN);
    EXPECT_EQ(w.excessP[0] < 0.0f, c.shortP);
    for (int step = 1; step < 50; ++step) fx.ZooStep();
    const auto after = fx.Sum();
    EXPECT_NEAR(after.C, before.C, 1e-5 * before.C);
    EXPECT_NEAR(after.N, before.N, 1e-5 * before.N);
    EXPECT_NEAR(after.P, before.P, 1e-5 * before.P);
    EXPECT_GT(fx.At(0, fx.Zoo(0)), 2.0f * fx.m.hw.minbioZ);
  }
}

// The step works on blocks of listed cells: a cell's outcome is its own,
// whatever way of keeping the fixed contents (or the minimum) its
// neighbours in the block take, and the cells past the last whole block
// are worked out like the others. A column of seven cells, each in another
// case, gives each cell what it gives listed alone.
TEST(ZooStep, EachCellOfAColumnAsIfListedAlone) {
  struct Cell {
    const char* name;
    float POC, PON, POP;  // the detritus
    float DO, zoo;        // zoo in units of the minimum biomass
  };
  const std::vector<Cell> column = {{"both in surplus", 3.0f, 0.9f, 0.18f, 8.0f, 200.0f},
                                    {"nitrogen short", 3.0f, 0.015f, 0.18f, 8.0f, 200.0f},
                                    {"phosphorus short", 3.0f, 0.9f, 0.0015f, 8.0f, 200.0f},
                                    {"both short", 3.0f, 0.015f, 0.0015f, 8.0f, 200.0f},
                                    {"without oxygen", 3.0f, 0.36f, 0.06f, 0.5f, 200.0f},
                                    {"near the minimum", 3.0f, 0.36f, 0.06f, 8.0f, 1.5f},
                                    {"no detritus", 0.0f, 0.0f, 0.0f, 8.0f, 200.0f}};
  const auto prepare = [](ZooFixture& fx, int k, const Cell& c) {
    fx.m.params.zoop.PzPHY(3, 2) = 0.0f;
    fx.m.params.zoop.PzZOO(2, 2) = 0.0f;  // the detritus is all they eat
    fx.m.params.zoop.DOmz[2] = 2.0f;
    fx.Set(k, phytotest::kPOC, c.POC);
    fx.Set(k, phytotest::kPON, c.PON);
    fx.Set(k, phytotest::kPOP, c.POP);
    fx.Set(k, phytotest::kDO, c.DO);
    fx.Set(k, fx.Zoo(0), c.zoo * fx.m.hw.minbioZ);
    fx.SetStep(86400.0f / 8.0f);
  };
  const int n = static_cast<int>(column.size());
  ZooFixture all({3}, {4}, n);
  for (int k = 0; k < n; ++k) prepare(all, k, column[static_cast<std::size_t>(k)]);
  all.ZooStep();
  for (int k = 0; k < n; ++k) {
    const Cell& c = column[static_cast<std::size_t>(k)];
    SCOPED_TRACE(c.name);
    ZooFixture alone({3}, {4}, 1);
    prepare(alone, 0, c);
    alone.ZooStep();
    for (int col = 1; col <= all.m.cols.na3d; ++col) EXPECT_EQ(all.At(k, col), alone.At(0, col)) << col;
    const auto& wa = all.m.zoo.work;
    const auto& w1 = alone.m.zoo.work;
    const auto i = static_cast<std::size_t>(k);
    EXPECT_EQ(wa.excessN[i], w1.excessN[0]);
    EXPECT_EQ(wa.excessP[i], w1.excessP[0]);
    EXPECT_EQ(wa.excretedC[i], w1.excretedC[0]);
  }
  // The cases are what their names say.
  const auto& w = all.m.zoo.work;
  EXPECT_TRUE(w.excessN[0] > 0.0f && w.excessP[0] > 0.0f);
  EXPECT_TRUE(w.excessN[1] < 0.0f && w.excessP[1] >= 0.0f);
  EXPECT_TRUE(w.excessN[2] >= 0.0f && w.excessP[2] < 0.0f);
  EXPECT_TRUE(w.excessN[3] < 0.0f && w.excessP[3] < 0.0f);
  EXPECT_NEAR(all.At(4, all.Zoo(0)), all.m.hw.minbioZ, 1e-6);
  EXPECT_LT(all.At(5, all.Zoo(0)), 2.0f * all.m.hw.minbioZ);
}

// Phytoplankton and one zooplankton group in a closed box: total
// nitrogen and phosphorus stay constant through a hundred biology steps.
TEST(ZooStep, ClosedBoxWithPhytoplanktonConservesNitrogenAndPhosphorus) {
  ZooFixture fx({1}, {4}, 2);
  fx.in.isPrintStep = true;
  const auto before = fx.Sum();
  for (int step = 0; step < 100; ++step) fx.BiologyStep();
  const auto after = fx.Sum();
  EXPECT_NEAR(after.N, before.N, 1e-5 * before.N);
  EXPECT_NEAR(after.P, before.P, 1e-5 * before.P);
  EXPECT_NE(fx.At(0, fx.Zoo(0)), 0.2f);
  // The floors that add mass were never reached: the check above held.
  for (int k = 0; k < 2; ++k) {
    EXPECT_GT(fx.At(k, fx.Zoo(0)), 2.0f * fx.m.hw.minbioZ);
    EXPECT_GT(fx.At(k, phytotest::kFirstGroup), fx.m.phyto.phytoMinBiomass[3]);
  }
}

// Zooplankton in water without oxygen drop to their minimum biomass: what
// that takes away goes to no pool, and the floor ledger of their column
// holds it (in the column's unit, carbon), so that carbon closes with it.
TEST(ZooStep, TheMinimumBiomassIsCountedInTheFloorLedger) {
  ZooFixture fx({1}, {4}, 2);
  fx.m.WQ3D.floorAdded.assign(static_cast<std::size_t>(fx.m.cols.na3d), 0.0);
  fx.m.params.zoop.DOmz[0] = 2.0f;
  fx.m.params.zoop.PzPHY(3, 0) = 0.0f;  // no phytoplankton in the diet: the step leaves them alone
  fx.Set(1, phytotest::kDO, 0.5f);  // the lower cell is anoxic for the zooplankton
  const auto before = fx.Sum();
  fx.ZooStep();
  const auto after = fx.Sum();
  EXPECT_NEAR(fx.At(1, fx.Zoo(0)), fx.m.hw.minbioZ, 1e-6);
  const double volume = fx.DZ[1] * fx.area[1];  // the ledger is in mass, the totals per unit area of 1 m cells
  const double ledgerC = fx.m.WQ3D.floorAdded[static_cast<std::size_t>(fx.Zoo(0) - 1)] / volume;
  EXPECT_LT(ledgerC, -0.1);
  EXPECT_NEAR(after.C - before.C, ledgerC, 1e-5 * before.C);
  for (std::size_t c = 0; c < fx.m.WQ3D.floorAdded.size(); ++c) {
    if (static_cast<int>(c) != fx.Zoo(0) - 1) {
      EXPECT_EQ(fx.m.WQ3D.floorAdded[c], 0.0) << c + 1;
    }
  }
}

// Zooplankton at or near their minimum biomass, grazing phytoplankton: the
// nitrogen and phosphorus their food brings beyond their fixed contents go
// back to the water, so both close with the floor ledger (the biomass the
// floor took, at those contents). Near the minimum without the floor, and
// held at it in water without oxygen, until the group grows out of it.
TEST(ZooStep, NearTheMinimumBiomassTheFoodsNutrientsStayInTheBox) {
  struct Case {
    const char* name;
    float zoo;     // biomass of the lower cell, in units of the minimum
    float oxygen;  // of the lower cell
  };
  for (const Case& c : {Case{"near the minimum", 1.5f, 8.0f}, Case{"held at the minimum", 1.0f, 0.5f}}) {
    SCOPED_TRACE(c.name);
    ZooFixture fx({1}, {4}, 2);
    fx.m.WQ3D.floorAdded.assign(static_cast<std::size_t>(fx.m.cols.na3d), 0.0);
    fx.m.params.zoop.DOmz[0] = 2.0f;
    fx.Set(1, fx.Zoo(0), c.zoo * fx.m.hw.minbioZ);
    fx.Set(1, phytotest::kDO, c.oxygen);
    const auto before = fx.Sum();
    for (int step = 0; step < 100; ++step) fx.BiologyStep();
    const auto after = fx.Sum();
    const auto zoo = static_cast<std::size_t>(fx.Zoo(0) - 1);
    const double ledger = fx.m.WQ3D.floorAdded[zoo] / (fx.DZ[1] * fx.area[1]);
    const auto& z = fx.m.params.zoop;
    EXPECT_NEAR(after.P - before.P, ledger * z.IPZcon[0], 1e-6 * before.P);
    EXPECT_NEAR(after.N - before.N, ledger * z.INZcon[0], 1e-6 * before.N);
  }
}

// On a print step the totals at the time-series cell take the respiration
// over the step once, not times the biomass again.
TEST(ZooStep, RespirationTotalsCountTheBiomassOnce) {
  ZooFixture fx;
  fx.Set(0, fx.Zoo(0), 2.0f);
  fx.m.WQ3F.a3d.Clear();
  pb::ZOOPGRAZING(fx.m, fx.in, fx.cells);
  pb::ZOOPLANKTON(fx.m, fx.in, fx.cells);
  const float dt = fx.m.run.DTday;
  const float resp = 0.05f * 2.0f;
  EXPECT_FLOAT_EQ(fx.m.phyto.flux.zooDICCell, resp * dt);
  EXPECT_FLOAT_EQ(fx.m.phyto.flux.zooO2Cell, -resp * dt * fx.m.params.oxygen.YOC);
  EXPECT_FLOAT_EQ(fx.m.phyto.flux.zooNCell, 0.15f * 2.0f);
}

// Three phytoplankton and two zooplankton groups: rows of 10 values in
// ZoopGrazing.WC and 1 + 2 x 8 in ZoopCarbonFlux.WC; a step that is not a
// print step writes only the carbon fluxes; the column totals of the flux
// table are what the groups graze.
TEST(ZooGrazing, DiagnosticRows) {
  ZooFixture fx({1, 2}, {1, 4, 6});
  std::ostringstream grazing, flux, biomass;
  fx.m.zoo.files.grazingWC = &grazing;
  fx.m.zoo.files.carbonFluxWC = &flux;
  fx.m.zoo.files.zooplanktonWC = &biomass;
  fx.m.config.zs = 2;
  fx.m.config.gs = 4;
  fx.in.modelTime = 12.5;
  fx.m.WQ3F.a3d.Clear();
  pb::ZOOPGRAZING(fx.m, fx.in, fx.cells);
  pb::ZOOPLANKTON(fx.m, fx.in, fx.cells);
  EXPECT_EQ(grazing.str().size(), 10u * 10u + 1u) << grazing.str();
  EXPECT_EQ(flux.str().size(), 17u * 10u + 1u) << flux.str();
  EXPECT_EQ(biomass.str(), " 0.125E+02 0.200E+00 0.200E+00\n");

  // The diet of group 2 as shares of its weighted food: 3 x 9 ug Chla/L
  // at Ycc 40, its own 0.19 at preference 0.2 and POC 0.99 at 0.5; the
  // shares take the whole concentrations.
  const float D = 3.0f * 9.0f * 40.0f / 1000.0f + 0.19f * 0.2f + 0.99f * 0.5f;
  EXPECT_NEAR(std::stof(grazing.str().substr(20, 10)), 10.0f * 40.0f / 1000.0f / D, 1e-3f);
  EXPECT_NEAR(std::stof(grazing.str().substr(50, 10)), 0.0f, 1e-6f);   // group 1 is not group 2's prey
  EXPECT_NEAR(std::stof(grazing.str().substr(60, 10)), 0.2f * 0.2f / D, 1e-3f);

  fx.in.isPrintStep = false;
  fx.m.WQ3F.a3d.Clear();
  pb::ZOOPGRAZING(fx.m, fx.in, fx.cells);
  EXPECT_EQ(grazing.str().size(), 101u);
  EXPECT_EQ(flux.str().size(), 2u * 171u);
}

// The temperature factors of phytoplankton growth and respiration and of
// zooplankton grazing, respiration and mortality are kept per cell from step
// to step: after each change of a cell's temperature, of the order of the
// listed cells or of a parameter, the model that kept them steps bit for bit
// as a fresh one that has only the changes.
TEST(BiologyStep, KeptTemperatureFactorsFollowEveryChange) {
  using Change = void (*)(ZooFixture&);
  const std::pair<const char*, Change> changes[] = {
      {"first step", [](ZooFixture&) {}},
      {"a cell warms", [](ZooFixture& f) { f.T[1] = 23.5f; }},
      {"cells listed bottom up", [](ZooFixture& f) { f.cells = {2, 1, 0}; }},
      {"a cell beyond the pure exponential", [](ZooFixture& f) { f.T[0] = 31.0f; }},
      {"growth theta", [](ZooFixture& f) { f.m.params.temperature.vT[3] = 1.08f; }},
      {"phytoplankton respiration",
       [](ZooFixture& f) {
         f.phyto().kr[3] = 0.2f;
         f.phyto().vR[3] = 1.1f;
       }},
      {"zooplankton theta", [](ZooFixture& f) { f.m.params.zoop.vZ[0] = 1.1f; }},
      {"grazing response",
       [](ZooFixture& f) { f.m.params.temperature.Tsta[peluna_params::kTempSlotZoo] = 22.0f; }},
  };
  ZooFixture kept({1}, {4}, 3);
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(changes[i].first);
    changes[i].second(kept);
    ZooFixture fresh({1}, {4}, 3);
    for (std::size_t j = 0; j <= i; ++j) changes[j].second(fresh);
    for (auto* f : {&kept, &fresh}) {
      f->m.WQ3F.a3d.Clear();
      f->m.WQ3F.sed.Clear();
      f->m.WQ3F.buf.Clear();
      pb::DO3DBIOLOGY(f->m, f->in, f->cells, {}, 1);
    }
    for (int k = 0; k < 3; ++k) {
      for (int col = 1; col <= kept.m.cols.na3d; ++col) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(kept.Rate(k, col)), std::bit_cast<std::uint32_t>(fresh.Rate(k, col)))
            << "row " << k << ", column " << col;
      }
    }
  }
}

}  // namespace
