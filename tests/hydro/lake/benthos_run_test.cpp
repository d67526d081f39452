// The benthos in a real coupled run: Lough Feeagh in May with a macroalgal
// bed (the process matrix's case), the lake and the water-quality model both
// running in this process. The bed's exchanges with the water (its uptake
// of nutrients and inorganic carbon, its release) wait in a buffer from one
// step to the next. The lake keeps a bottom boundary layer along its bed,
// which it takes back into its mean layers from time to time: exchanges
// left on the boundary layer's rows then reach the mean layers' water.
// Step by step, what the water body holds changes only by the terms of its
// mass budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "hydro/lake/tovral.hpp"
#include "lake_runs.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_budget.hpp"

namespace {

using lakeruns::kFeeagh;
const std::string kMatrix = lakeruns::kExamples + "wq-matrix/";
// From 1 May: on the eleventh day the lake takes its boundary layer back.
constexpr int kDays = 11;

// The case's run folder: the lake's inputs, the matrix's shared
// water-quality files and the case's configuration, the inflow with the
// river's oxygen, nutrients, organic and inorganic carbon, and the
// simulation file made by the tool chain.
void PrepareRun(const testsupport::TempDir& dir) {
  lakeruns::CopyLakeInputs(dir);
  lakeruns::CopyFolder(kMatrix + "base", dir);
  lakeruns::CopyFolder(kMatrix + "cases/macroalgae", dir);
  dir.Write("inflow.txt", lakeruns::FeeaghInflowWith({{"DO", "11.0"},   {"PO4", "0.005"},  {"NH4", "0.015"},
                                                      {"NO3", "0.15"},  {"SiO2", "2.0"},   {"DOCL", "1.0"},
                                                      {"POCL", "0.3"},  {"DOPL", "0.002"}, {"POPL", "0.002"},
                                                      {"DONL", "0.05"}, {"PONL", "0.02"},  {"DOCR", "9.0"},
                                                      {"POCR", "0.3"},  {"DOPR", "0.004"}, {"POPR", "0.002"},
                                                      {"DONR", "0.15"}, {"PONR", "0.02"},  {"DIC", "2.3"},
                                                      {"pH", "6.5"},    {"BAC", "0.02"}}));
  std::string config = testsupport::ReadFile(kFeeagh + "config.txt");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"F          water quality", "T          water quality"},
        {"2005001    start day", "2005121    start day"},
        {"730        simulation length", std::to_string(kDays) + "  simulation length"}}) {
    const auto at = config.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    config.replace(at, from.size(), to);
  }
  dir.Write("config.txt", config);
  lakeruns::MakeSimulationFile(dir);
}

// What the water body holds at the end of the last step less what crossed
// its boundary and what the floors added since the first step, g per
// element: constant while every process keeps mass.
peluna::ElementAmounts Unaccounted(const peluna::Model& m) {
  const auto& b = m.budget;
  const auto floors = peluna_budget::FloorAmounts(m);
  peluna::ElementAmounts u{};
  for (std::size_t e = 0; e < u.size(); ++e) {
    u[e] = b.heldAtStepEnd[e] - floors[e];
    for (const auto& term : b.crossed) u[e] -= term[e];
  }
  return u;
}

// Wet rows of the lake's second layer list, its bottom boundary layer.
int BoundaryLayerRows(const peluna::Model& m) {
  const auto& g = m.grid;
  int wet = 0;
  for (int k = 0; g.xn > 1 && k < g.zn; ++k) wet += g.DWQ.DZ[static_cast<std::size_t>(g.Fsm(1, 0, k))] > 0.0f ? 1 : 0;
  return wet;
}

}  // namespace

TEST(BenthosRun, ExchangesOnABoundaryLayerTakenBackReachTheWater) {
  testsupport::TempDir dir;
  PrepareRun(dir);
  ASSERT_FALSE(HasFatalFailure());
  tovral::Program p;
  p.dir = dir.path();
  // Per element, the largest change of the unaccounted amount in one step,
  // and what the water body held at the first step.
  peluna::ElementAmounts largest{}, held{};
  peluna::ElementAmounts last{};
  int steps = 0, takenBack = 0, boundaryRows = -1;
  const auto modelStep = p.thisLake.wqCalls.step;
  p.thisLake.wqCalls.step = [&](peluna::Model& m, int n, float height, std::span<float> par,
                                std::span<const float> stress, std::span<const float> zero) {
    const int rows = BoundaryLayerRows(m);
    if (boundaryRows > 0 && rows == 0) ++takenBack;
    boundaryRows = rows;
    modelStep(m, n, height, par, stress, zero);
    const peluna::ElementAmounts u = Unaccounted(m);
    if (steps == 0) held = m.budget.heldAtStepEnd;
    for (std::size_t e = 0; steps > 0 && e < u.size(); ++e) largest[e] = std::max(largest[e], std::fabs(u[e] - last[e]));
    last = u;
    ++steps;
  };
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    for (int d = 1; d <= kDays; ++d) tovral::DOONEDAYSSIMULATION(p, d);
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails << outcome.out;
  ASSERT_GT(steps, 1);
  ASSERT_GT(p.wq.cols.colMacro.size(), 0u);
  // The lake took its boundary layer back while the bed was exchanging.
  EXPECT_GT(takenBack, 0);
  // A step's rounding stays far below a millionth of what the water body
  // holds; a day's exchanges of the boundary layer's bed lost on one step
  // would not (some 3e-5 of the carbon and 2e-5 of the nitrogen).
  for (const auto e : {peluna::kBudgetC, peluna::kBudgetN}) {
    EXPECT_LT(largest[static_cast<std::size_t>(e)], 1e-6 * held[static_cast<std::size_t>(e)])
        << peluna::kBudgetElementNames[static_cast<std::size_t>(e)];
  }
}
