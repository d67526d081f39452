// The lake's bottom stresses as the water-quality model reads them, in a
// real coupled run: the first day of the Lough Feeagh example with its
// tracer and two settling solid groups, resuspension on, the lake and the
// water-quality model both running in this process. Each step the lake's
// layer list is given known, distinct stresses (100 N m-2 times the layer's
// number), which the lake hands over through its own enquiry; the model's
// step then shows which stress each cell's bottom took.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "hydro/lake/basinclass.hpp"
#include "hydro/lake/lakeclass.hpp"
#include "hydro/lake/tovral.hpp"
#include "lake_runs.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_columns.hpp"

namespace {

const std::string kExample = lakeruns::kFeeagh + "tracer-solids/";

void PrepareRun(const testsupport::TempDir& dir) {
  lakeruns::CopyLakeInputs(dir);
  for (const char* name : {"inflow.txt", "pelunaConst.txt", "pelunaGeochem.txt", "pelunaSediment.txt",
                           "pelunaInit.txt"}) {
    std::filesystem::copy_file(kExample + name, dir.path() / name);
  }
  std::string peluna = testsupport::ReadFile(kExample + "pelunaConfig.txt");
  const std::string off = "F                           ! resuf";
  const auto at = peluna.find(off);
  ASSERT_NE(at, std::string::npos);
  peluna.replace(at, off.size(), "T                           ! resuf");
  dir.Write("pelunaConfig.txt", peluna);
  std::string config = testsupport::ReadFile(kExample + "config.txt");
  const std::string length = "730        simulation length";
  const auto l = config.find(length);
  ASSERT_NE(l, std::string::npos);
  config.replace(l, length.size(), "1  simulation length");
  dir.Write("config.txt", config);
  lakeruns::MakeSimulationFile(dir);
}

// What the steps showed of the stresses the cells' bottoms took.
struct Seen {
  int steps = 0;
  int ownLayer = 0;    // wet cells whose stress holds their own layer's
  int otherLayer = 0;  // wet cells whose stress is not their own layer's
  int exact = 0;       // of the first, those with no wave stress on top
  int internal = 0;    // of the first, internal cells
  int dryRead = 0;     // cells above the surface with any stress
};

}  // namespace

// With the bottom boundary layer (Feeagh mixes it) the lake hands each mean
// layer's stress to both partner cells of its slot (the internal one holds
// the layer's water where the boundary layer is thin or dry); the rows
// above the surface take nothing.
TEST(LakeBottomStress, EachWetCellTakesItsOwnLayersStress) {
  testsupport::TempDir dir;
  PrepareRun(dir);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  tovral::Program p;
  p.dir = dir.path();
  Seen seen;
  constexpr float kPerLayer = 100.0f;  // N m-2, far above any wave stress
  const auto modelStep = p.thisLake.wqCalls.step;
  p.thisLake.wqCalls.step = [&](peluna::Model& m, int n, float height, std::span<float> par,
                                std::span<const float>, std::span<const float> zero) {
    auto& lake = p.thisLake;
    auto& basin = lake.Basins.front();
    auto& ll = basinclass::LL(basin);
    auto& mags = ll.BottomStressMags_V;
    for (std::size_t i = 1; i < mags.size(); ++i) {
      mags[i] = static_cast<int>(i) <= ll.NumWetLayers ? kPerLayer * static_cast<float>(i) : 0.0f;
    }
    basinclass::GETBASINBOTTOMSTRESSMAGNITUDES(basin, lake.BottomStress_V);
    modelStep(m, n, height, par, lake.BottomStress_V, zero);
    ++seen.steps;
    const int N = m.grid.zn;
    const int slot = m.config.nfsh + peluna::kNumStepBufSlots;
    const auto& dz = m.grid.DWQ.DZ;
    for (int k = 1; k <= N; ++k) {
      const int internal = N - k, bbl = 2 * N - k;
      const float own = kPerLayer * static_cast<float>(k);
      for (const int cell : {internal, bbl}) {
        const float S = m.WQ3F.buf(cell, slot);
        if (k > ll.NumWetLayers) {
          seen.dryRead += S != 0.0f ? 1 : 0;
          continue;
        }
        if (!(dz[static_cast<std::size_t>(cell)] > 0.0f)) continue;
        // The wave stress adds to the current's; it stays well under the
        // step between two layers' stresses.
        const bool mine = S >= own * (1.0f - 1e-5f) && S < own + 0.5f * kPerLayer;
        seen.ownLayer += mine ? 1 : 0;
        seen.otherLayer += mine ? 0 : 1;
        seen.exact += mine && S <= own * (1.0f + 1e-5f) ? 1 : 0;
        seen.internal += mine && cell == internal ? 1 : 0;
      }
    }
  };
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    tovral::DOONEDAYSSIMULATION(p, 1);
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails << outcome.out;
  ASSERT_TRUE(p.wqStore.doBBLMixing);
  EXPECT_GT(seen.steps, 0);
  EXPECT_GT(seen.ownLayer, 10 * seen.steps);
  EXPECT_EQ(seen.otherLayer, 0);
  EXPECT_GT(seen.exact, 0);  // the deep cells, out of the waves' reach
  EXPECT_GT(seen.internal, 10 * seen.steps);
  EXPECT_EQ(seen.dryRead, 0);
}
