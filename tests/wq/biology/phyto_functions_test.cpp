#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "phyto_fixture.hpp"
#include "wq/biology/peluna_3dbiology_phytoresponses.hpp"
#include "wq/biology/peluna_3dbiology_responses.hpp"
#include "wq/core/peluna_temperature_cache.hpp"
#include "wq/core/peluna_utilities_math.hpp"

using namespace phytotest;
namespace bio = peluna_3dbiology;

// The bounds at the start of a group's pass: the biomass raised to the
// minimum in the water and the settled store, the stores scaled with it, then
// held between their ratio bounds.
TEST(PhytoLimit, MinimumBiomassAndStoreBounds) {
  Fixture fx({4}, 4);
  fx.GiveStore(&peluna::PhytoState::IN, &peluna::Columns::colIN, kIN);
  fx.GiveStore(&peluna::PhytoState::IP, &peluna::Columns::colIP, kIP);
  fx.m.phyto.phytoMinBiomass[3] = 1.0f;
  const float t = 1000.0f * 1.0e-7f;
  // Cell 0: half the minimum, nitrogen store at the upper ratio.
  fx.Set(0, kFirstGroup, 0.5f);
  fx.Set(0, kIN, 10.0f * 0.5f / 1000.0f);
  // Cell 1: a negative biomass counts as negligible.
  fx.Set(1, kFirstGroup, -1.0f);
  // Cell 2: exactly the negligible threshold: negligible for nitrogen, not
  // for phosphorus.
  fx.Set(2, kFirstGroup, t);
  fx.Set(2, kIP, 0.5f * t / 1000.0f);
  // Cell 3: at the minimum with a nitrogen store above its upper ratio.
  fx.Set(3, kFirstGroup, 1.0f);
  fx.Set(3, kIN, 0.5f);
  // Point 0 has a bed; point 1 has none (above the water): nothing lives
  // there and no floor adds to it.
  const int cols = fx.m.cols.na3d;
  fx.m.WQ3D.sed.Allocate(2, cols);
  fx.m.WQ3F.sed.Allocate(2, cols);
  fx.sedArea = {1.0e4f, 0.0f};
  fx.in.sedArea = fx.sedArea;
  fx.m.WQ3D.sed(0, kFirstGroup) = 0.2f;
  fx.m.WQ3D.sed(1, kFirstGroup) = 0.2f;
  const auto grp = bio::GroupAt(fx.m, 0);
  bio::PHYTOLIMIT(fx.m, fx.in, fx.cells, grp, 0);
  EXPECT_EQ(fx.m.WQ3D.sed(1, kFirstGroup), 0.2f);
  EXPECT_EQ(fx.m.WQ3D.sed(1, kIN), 0.0f);
  EXPECT_EQ(fx.m.WQ3D.sed(1, kIP), 0.0f);

  for (int c = 0; c < 4; ++c) EXPECT_EQ(fx.At(c, kFirstGroup), 1.0f);
  EXPECT_EQ(fx.m.WQ3D.sed(0, kFirstGroup), 1.0f);
  EXPECT_FLOAT_EQ(fx.At(0, kIN), 10.0f / 1000.0f);  // doubled with the biomass, at the upper bound
  EXPECT_FLOAT_EQ(fx.At(1, kIN), 6.0f / 1000.0f);   // mid ratio at the minimum
  EXPECT_FLOAT_EQ(fx.At(1, kIP), 0.6f / 1000.0f);
  EXPECT_FLOAT_EQ(fx.At(2, kIN), 6.0f / 1000.0f);
  EXPECT_FLOAT_EQ(fx.At(2, kIP), 0.5f / 1000.0f);   // scaled by m / t, inside the bounds
  EXPECT_FLOAT_EQ(fx.At(3, kIN), 10.0f / 1000.0f);  // cut to the upper bound
  EXPECT_FLOAT_EQ(fx.m.WQ3D.sed(0, kIN), 2.0f / 1000.0f);  // raised to the lower bound
}

// The density store: reset to the water density times the old biomass where
// the biomass was below its minimum, then held between the densities.
TEST(PhytoLimit, DensityStore) {
  Fixture fx({4}, 2);
  fx.GiveStore(&peluna::PhytoState::DN, &peluna::Columns::colDN, kDN);
  fx.m.phyto.phytoMinBiomass[3] = 1.0f;
  fx.phyto().min_pd[3] = 1000.0f;
  fx.phyto().max_pd[3] = 1100.0f;
  fx.Set(0, kFirstGroup, 0.5f);
  fx.Set(0, kDN, 0.0f);
  fx.Set(1, kFirstGroup, 2.0f);
  fx.Set(1, kDN, 2050.0f);
  bio::PHYTOLIMIT(fx.m, fx.in, fx.cells, bio::GroupAt(fx.m, 0), 0);
  EXPECT_FLOAT_EQ(fx.At(0, kDN), 1000.0f);  // 998 x 0.5, then raised to 1000 x 1
  EXPECT_FLOAT_EQ(fx.At(1, kDN), 2050.0f);
}

// Resuspension of settled cells from the bottom cell: what the water gains is
// what the settled store loses (a change in the step record's settled entry),
// also where the sediment area differs from the layer's; at the end of each
// survival period, counted from the step that begins the day, the settled
// store turns into sediment carbon instead.
TEST(PhytoResuspension, WaterGainsWhatTheSettledStoreLoses) {
  Fixture fx({4}, 2);
  fx.m.hw.resuf = true;
  fx.sedArea[0] = 5000.0f;  // half the layer's area
  fx.m.WQ3F.buf(0, 4) = 0.5f;  // bottom stress
  const int settledCol = kFirstGroup;
  fx.m.WQ3D.sed(0, settledCol) = 2.0e4f;
  bio::SettledStore store;
  store.sedColumn = settledCol;
  store.pocSedColumn = kPOC;
  store.survivalSteps = 24;
  store.alp = 0.1f;
  store.KT = 10.0f;
  store.tc = 0.05f;
  store.g = 4;
  std::vector<float> r(2);
  EXPECT_TRUE(bio::PHYTORESUSPENSION(r, fx.m, fx.in, fx.cells, 5, store));
  EXPECT_EQ(r[0], 0.0f);  // not the bottom cell
  ASSERT_GT(r[1], 0.0f);
  const double gained = r[1] * fx.m.run.DTday * fx.DZ[1] * fx.area[1];
  const double lost = -fx.m.WQ3F.sed(0, settledCol);
  EXPECT_NEAR(gained, lost, 1e-4 * lost);
  EXPECT_EQ(fx.m.WQ3D.sed(0, settledCol), 2.0e4f);  // read as the step found it
  fx.m.WQ3D.sed(0, settledCol) += fx.m.WQ3F.sed(0, settledCol);
  fx.m.WQ3F.sed(0, settledCol) = 0.0f;

  // Below the critical stress nothing moves.
  fx.m.WQ3F.buf(0, 4) = 0.04f;
  bio::PHYTORESUSPENSION(r, fx.m, fx.in, fx.cells, 6, store);
  EXPECT_EQ(r[1], 0.0f);

  // A survival period of 10 steps with the day beginning at step 3: steps 13,
  // 23, ... convert; the remainder test alone would never fire.
  fx.m.run.stepsToMidnight = 13;
  store.survivalSteps = 10;
  const float settled = fx.m.WQ3D.sed(0, settledCol);
  bio::PHYTORESUSPENSION(r, fx.m, fx.in, fx.cells, 22, store);
  EXPECT_EQ(fx.m.WQ3F.sed(0, kPOC), 0.0f);
  // A conversion takes no rate, which the caller's gain may then skip: the
  // rates are all +0, whatever they held before.
  r = {-1.0f, -1.0f};
  EXPECT_FALSE(bio::PHYTORESUSPENSION(r, fx.m, fx.in, fx.cells, 23, store));
  for (float x : r) EXPECT_EQ(std::bit_cast<std::uint32_t>(x), 0u);
  EXPECT_EQ(fx.m.WQ3D.sed(0, settledCol) + fx.m.WQ3F.sed(0, settledCol), 0.0f);
  // The record's settled entry takes the amount of carbon, once.
  EXPECT_FLOAT_EQ(fx.m.WQ3F.sed(0, kPOC), 40.0f / 1000.0f * settled);
}

// Salinity factor by class (Sop 5, maxSP 30, Bep 0.5).
TEST(PhytoSalinity, FactorByClass) {
  struct Case {
    int phsal;
    float S, expected;
  };
  const Case cases[] = {
      {0, 0.0f, 1.0f},  {0, 5.0f, 1.0f},   {0, 30.0f, 0.5f},  {0, 55.0f, -1.0f},
      {1, 0.0f, 0.5f},  {1, 5.0f, 1.0f},   {1, 40.0f, 1.0f},  {2, 0.0f, 0.5f},
      {2, 5.0f, 1.0f},  {2, 30.0f, 1.0f},  {2, 35.0f, 0.5f},  {2, 50.0f, 0.5f},
      {2, 32.5f, 0.875f}, {7, 20.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.phsal << ", S " << c.S);
    Fixture fx;
    fx.phyto().phsal[3] = c.phsal;
    fx.biocon().Bep[3] = 0.5f;
    std::vector<float> S{c.S}, out(1);
    bio::PHYTOSALINITY(out, fx.m, 4, S, 0);
    EXPECT_NEAR(out[0], c.expected, 1e-5);
    EXPECT_EQ(fx.m.phyto.series.salLimTS[3], out[0]);
  }
}

// The carbon to chlorophyll-a ratio.
TEST(PhytoYcc, FixedVariableAndStoreRatios) {
  Fixture fx;
  std::vector<float> fT{1.0f, 0.5f}, B{10.0f, 0.0f}, IC{0.5f, 3.0f};
  auto& Ycc = fx.biocon().Ycc[3];
  Ycc = 150.0f;
  bio::PHYTOYCC(fx.m, 4, fT, B, std::nullopt);
  EXPECT_EQ(Ycc, 120.0f);  // a fixed ratio is clamped in chlorophyll units

  Ycc = 150.0f;
  fx.m.config.CorChla = 2;  // carbon units: carbon per carbon stays put
  bio::PHYTOYCC(fx.m, 4, fT, B, std::span<const float>(IC));
  EXPECT_EQ(Ycc, 150.0f);

  fx.m.config.CorChla = 1;
  bio::PHYTOYCC(fx.m, 4, fT, B, std::span<const float>(IC));
  EXPECT_FLOAT_EQ(Ycc, 50.0f);  // the mean store ratio over cells with biomass

  fx.m.phyto.fixedYcc[3] = false;
  fx.phyto().KCa[3] = 10.0f;
  bio::PHYTOYCC(fx.m, 4, fT, B, std::nullopt);
  const float expected = (10.0f * 0.001f * 720.0f * 2.5f * 100.0f * 0.9642f * 2.0f) / (1.5f * 2.0f * 2.7183f);
  EXPECT_FLOAT_EQ(Ycc, std::clamp(expected, 15.0f, 120.0f));
  const float before = Ycc;
  std::vector<float> cold{0.0f, 0.0f};
  bio::PHYTOYCC(fx.m, 4, cold, B, std::nullopt);
  EXPECT_EQ(Ycc, before);  // no temperature response: the previous ratio stands
}

// The inhibited light response tends to (I/Ist) exp(1 - I/Ist) in a thin
// cell; unknown light types give no light.
// The saturating response down a column whose light fades through the dark
// limit: every factor is, bit for bit, the integral of the response over the
// cell, 0 where that or the light at the top face is below the limit (the
// cells there take no integral at all).
TEST(PhytoLight, SaturatingFactorThroughTheDarkLimit) {
  const std::vector<float> tops{500.0f, 3.0f, 1.0e-3f, 5.01e-5f, 5.0e-5f, 4.99e-5f, 1.0e-5f, 0.0f};
  const int n = static_cast<int>(tops.size());
  Fixture fx({4}, n);
  // Saturated well above the limit, so that a cell just below it would get
  // a factor of its own.
  fx.biocon().IK[3] = 1.0e-3f;
  for (int k = 0; k < n; ++k) {
    const auto u = static_cast<std::size_t>(k);
    fx.top[u] = tops[u];
    fx.bot[u] = tops[u] * std::exp(-0.5f);
  }
  std::vector<float> out(tops.size(), -1.0f);
  bio::PHYTOLIGHT(out, fx.m, fx.in, 4, fx.cells);
  const float IK = fx.biocon().IK[3];
  for (std::size_t k = 0; k < tops.size(); ++k) {
    const float depth = fx.Kd[k] * fx.DZ[k];
    const float xt = -fx.top[k] / IK, xb = -fx.bot[k] / IK;
    float f = (peluna_utilities::EIB(xb) - peluna_utilities::EIB(xt)) / depth + 1.0f;
    if (k == 5) {
      EXPECT_GT(f, 5.0e-5f);
    }
    if (f < 5.0e-5f || fx.top[k] < 5.0e-5f) f = 0.0f;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out[k]), std::bit_cast<std::uint32_t>(f)) << "top " << fx.top[k];
  }
  EXPECT_GT(out[4], 0.0f);
  EXPECT_EQ(out[5], 0.0f);
}

TEST(PhytoLight, InhibitedResponseAndOtherTypes) {
  Fixture fx;
  fx.biocon().algt[3] = 3;
  fx.Kd[0] = 1.0e-4f;
  for (float I : {100.0f, 200.0f, 2000.0f}) {
    fx.top[0] = I;
    fx.bot[0] = I * std::exp(-1.0e-4f);
    std::vector<float> out(1);
    bio::PHYTOLIGHT(out, fx.m, fx.in, 4, fx.cells);
    EXPECT_NEAR(out[0], I / 200.0f * std::exp(1.0f - I / 200.0f), 2e-3) << I;
  }
  fx.in.surfaceShortwave = 0.0f;  // no night test for the inhibited response
  std::vector<float> out(1);
  bio::PHYTOLIGHT(out, fx.m, fx.in, 4, fx.cells);
  EXPECT_GT(out[0], 0.0f);
  fx.biocon().algt[3] = 1;
  bio::PHYTOLIGHT(out, fx.m, fx.in, 4, fx.cells);
  EXPECT_EQ(out[0], 0.0f);
}

// Temperatures shared down the list reuse the value the cell before got:
// over steps in which cells keep, change, share (a run of equal cells,
// +0 beside -0, one NaN beside another) and leave the list, every response
// and every cache entry is, bit for bit, that of the per-cell cache alone.
// The response tells the signs of zero apart, as a cache must not confuse.
TEST(PhytoTemperatureResponses, SharedDownTheListAsThePerCellCache) {
  const auto response = [](float t) { return 1.0 / static_cast<double>(t) + std::exp(0.01 * t); };
  const float nan = std::nanf("");
  const std::vector<std::vector<float>> steps{
      {12.5f, 12.5f, 12.5f, 8.0f, 8.0f, 0.0f, -0.0f, nan, nan, 4.0f},
      {12.5f, 13.0f, 13.0f, 13.0f, 8.0f, -0.0f, 0.0f, nan, 4.0f, 4.0f},
      {-0.0f, -0.0f, 0.0f, 0.0f, 8.0f, 8.0f, 8.0f, 7.0f, 4.0f, 4.0f},
  };
  const std::vector<std::vector<int>> lists{
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
  peluna_utilities::ResponseCache<double> shared, own;
  shared.Size(10);
  own.Size(10);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& cells = lists[i];
    std::vector<float> a(cells.size()), b(cells.size());
    bio::ListedResponses(std::span<float>(a), shared, 2.0, std::span<const int>(cells), std::span<const float>(steps[i]),
                         response);
    peluna_utilities::CachedResponses(std::span<float>(b), own, 2.0, std::span<const int>(cells),
                                      std::span<const float>(steps[i]), response);
    for (std::size_t k = 0; k < cells.size(); ++k) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(a[k]), std::bit_cast<std::uint32_t>(b[k])) << "step " << i << ", k " << k;
    }
    for (std::size_t c = 0; c < 10; ++c) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(shared.T[c]), std::bit_cast<std::uint32_t>(own.T[c])) << "cell " << c;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(shared.value[c]), std::bit_cast<std::uint64_t>(own.value[c]))
          << "cell " << c;
    }
  }
}

// Cells whose response is discarded get 0 and keep their cache entries; the
// cells that need one get, step after step, bit for bit what the per-cell
// cache alone gives, with runs of one temperature broken by skipped cells.
TEST(PhytoTemperatureResponses, SkippedCellsKeepTheirEntries) {
  const auto response = [](float t) { return std::pow(1.07, static_cast<double>(t) - 20.0); };
  const std::vector<std::vector<float>> steps{
      {14.0f, 14.0f, 14.0f, 9.5f, 9.5f, 9.5f},
      {14.5f, 14.5f, 14.5f, 9.5f, 9.0f, 9.0f},
      {14.5f, 15.0f, 15.0f, 15.0f, 9.0f, 9.0f},
  };
  const std::vector<std::vector<bool>> needs{{true, false, true, true, false, true},
                                             {false, true, true, true, true, false},
                                             {true, true, false, true, true, true}};
  const std::vector<int> cells{0, 1, 2, 3, 4, 5};
  peluna_utilities::ResponseCache<double> cache, own;
  cache.Size(6);
  own.Size(6);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto before = cache;
    std::vector<float> a(6, -1.0f), b(6);
    bio::ListedResponses(std::span<float>(a), cache, 3.0, std::span<const int>(cells), std::span<const float>(steps[i]),
                         response, [&](std::size_t k) { return static_cast<bool>(needs[i][k]); });
    peluna_utilities::CachedResponses(std::span<float>(b), own, 3.0, std::span<const int>(cells),
                                      std::span<const float>(steps[i]), response);
    for (std::size_t k = 0; k < 6; ++k) {
      if (needs[i][k]) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a[k]), std::bit_cast<std::uint32_t>(b[k])) << "step " << i << ", k " << k;
      } else {
        EXPECT_EQ(a[k], 0.0f);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(cache.T[k]), std::bit_cast<std::uint32_t>(before.T[k]));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(cache.value[k]), std::bit_cast<std::uint64_t>(before.value[k]));
      }
    }
  }
}

// Down a list of 27 cells, eight at a time where whole blocks kept their
// temperatures: over steps in which every cell is new, most keep theirs
// while one block has a changed cell, a run of one temperature crosses the
// blocks' bounds, cells are skipped (inside a kept block and just before a
// changed one), and a list in another order reaches a cell beyond the
// cache, every response and cache entry is, bit for bit, that of the walk
// down the whole list; a step in which no temperature changed evaluates
// nothing.
TEST(PhytoTemperatureResponses, EightAtATimeAsTheWalkDownTheList) {
  int evaluations = 0;
  const auto response = [&evaluations](float t) {
    ++evaluations;
    return std::pow(1.066, static_cast<double>(t) - 20.0);
  };
  constexpr std::size_t kCells = 27;
  std::vector<float> first(kCells + 3);
  for (std::size_t c = 0; c < first.size(); ++c) first[c] = 18.0f - 0.25f * static_cast<float>(c);
  auto second = first;
  second[12] = 11.0f;
  for (std::size_t c = 14; c < 19; ++c) second[c] = 9.75f;  // a run over the bound between blocks 1 and 2
  auto third = second;
  third[3] = -0.0f;
  third[4] = 0.0f;
  std::vector<int> ordered(kCells), reversed(kCells + 2);
  for (std::size_t k = 0; k < kCells; ++k) ordered[k] = static_cast<int>(k);
  for (std::size_t k = 0; k < reversed.size(); ++k) reversed[k] = static_cast<int>(reversed.size() - 1 - k);
  const struct {
    const std::vector<float>* T;
    const std::vector<int>* cells;
    std::vector<std::size_t> skipped;  // positions in the list
  } steps[] = {{&first, &ordered, {}},
               {&first, &ordered, {}},
               {&second, &ordered, {2, 7, 15}},
               {&third, &ordered, {11}},
               {&third, &reversed, {0, 20}}};
  peluna_utilities::ResponseCache<double> wide, walk;
  wide.Size(kCells);
  walk.Size(kCells);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const auto& cells = *steps[i].cells;
    const auto needed = [&](std::size_t k) {
      return std::find(steps[i].skipped.begin(), steps[i].skipped.end(), k) == steps[i].skipped.end();
    };
    std::vector<float> a(cells.size(), -1.0f), b(cells.size(), -2.0f);
    evaluations = 0;
    const auto neededEight = [&](std::size_t k) {
      unsigned mask = 0;
      for (std::size_t j = 0; j < 8; ++j) mask |= needed(k + j) ? 1u << j : 0u;
      return mask;
    };
    bio::ListedResponsesByEight(std::span<float>(a), wide, 4.0, std::span<const int>(cells),
                                std::span<const float>(*steps[i].T), response, needed, neededEight);
    if (i == 1) {
      EXPECT_EQ(evaluations, 0);
    }
    bio::ListedResponses(std::span<float>(b), walk, 4.0, std::span<const int>(cells),
                         std::span<const float>(*steps[i].T), response, needed);
    for (std::size_t k = 0; k < cells.size(); ++k) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(a[k]), std::bit_cast<std::uint32_t>(b[k])) << "step " << i << ", k " << k;
    }
    ASSERT_EQ(wide.T.size(), walk.T.size());
    for (std::size_t c = 0; c < walk.T.size(); ++c) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(wide.T[c]), std::bit_cast<std::uint32_t>(walk.T[c])) << "cell " << c;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(wide.value[c]), std::bit_cast<std::uint64_t>(walk.value[c]))
          << "cell " << c;
    }
  }
}
