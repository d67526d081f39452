// The suspended solids of a real coupled run: the first two weeks of the
// Lough Feeagh example with its tracer and two settling solid groups, the
// lake and the water-quality model both running in this process. Each day,
// the solids in the water plus what has settled on the bed change only by
// what the inflow brings and what leaves by the outlets and over the crest:
// settling moves matter from the water to the bed, resuspension lifts it
// back, and nothing is lost or made on the way, through the lake's layer
// merges, splits, the surface rising and falling over the bed's rings, and
// the sediment step's hand-back of the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "hydro/lake/lakeclass.hpp"
#include "hydro/lake/layerclass.hpp"
#include "hydro/lake/tovral.hpp"
#include "lake_runs.hpp"
#include "support/testsupport.hpp"

namespace {

using lakeruns::InWater;
using lakeruns::LeftLake;
using lakeruns::OnBed;

const std::string kFeeagh = std::string(ZLT_TEST_DATA_DIR) + "/../examples/feeagh/";
const std::string kExample = kFeeagh + "tracer-solids/";
constexpr int kDays = 14;

// The text with `from` replaced once by `to`; a fatal failure when absent.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The example's run folder for `days` days: the lake's inputs, the
// example's configuration and water-quality files, and the simulation
// file made from them by the tool chain. With `resuspend`, the bottom
// stress lifts settled solids back into the water: at a rate that takes a
// share of the bed where the stress passes the critical one, not all of it
// at once, so that the bed keeps matter for the walk to move.
// With `fullBed` the bed keeps the example's solids (fractions 0.6 and 0.4
// of the sediment's dry mass) and the resuspension rate is that of the
// wq-full example, 1e-6 (relative to what the bed holds per m2).
// `tsDepth` (m) places the water-quality model's time-series point.
void PrepareRun(const testsupport::TempDir& dir, int days, bool resuspend = false, bool fullBed = false,
                const std::string& tsDepth = "") {
  lakeruns::CopyLakeInputs(dir);
  for (const char* name : {"inflow.txt", "pelunaConst.txt", "pelunaGeochem.txt"}) {
    std::filesystem::copy_file(kExample + name, dir.path() / name);
  }
  std::string peluna = testsupport::ReadFile(kExample + "pelunaConfig.txt");
  std::string sediment = testsupport::ReadFile(kExample + "pelunaSediment.txt");
  if (resuspend) {
    ReplaceOnce(peluna, "F                           ! resuf", "T                           ! resuf");
    ReplaceOnce(sediment, "0.001    resusRate", fullBed ? "1.0e-6   resusRate" : "1.0e-3   resusRate");
  }
  if (!tsDepth.empty()) {
    ReplaceOnce(peluna, "1 1 1.0                     ! is, js, ks", "1 1 " + tsDepth + " ! is, js, ks");
  }
  dir.Write("pelunaConfig.txt", peluna);
  dir.Write("pelunaSediment.txt", sediment);
  // The bed starts with the least solids the model accepts (fractions of
  // the sediment's dry mass summing to 1e-3), some 400 times the solids in
  // the water rather than the example's 4e5 times.
  std::string init = testsupport::ReadFile(kExample + "pelunaInit.txt");
  for (const auto& [from, to] : {std::pair{"SSOL1\nCO_I\n2.0\n0.6", "SSOL1\nCO_I\n2.0\n6e-4"},
                                 std::pair{"SSOL2\nCO_I\n1.0\n0.4", "SSOL2\nCO_I\n1.0\n4e-4"}}) {
    if (fullBed) break;
    const auto at = init.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    init.replace(at, std::string(from).size(), to);
  }
  dir.Write("pelunaInit.txt", init);
  std::string config = testsupport::ReadFile(kExample + "config.txt");
  const std::string length = "730        simulation length";
  const auto at = config.find(length);
  ASSERT_NE(at, std::string::npos);
  config.replace(at, length.size(), std::to_string(days) + "  simulation length");
  dir.Write("config.txt", config);
  lakeruns::MakeSimulationFile(dir);
}

// Per day in date order, the inflow's volume [m3] times the named column's
// concentration [g m-3] of the example's inflow file.
std::vector<double> InflowMass(const std::string& column) {
  std::vector<double> mass;
  std::vector<std::string> names;
  for (const auto& line : testsupport::Lines(testsupport::ReadFile(kExample + "inflow.txt"))) {
    std::istringstream fields(line);
    std::vector<std::string> values;
    for (std::string f; fields >> f;) values.push_back(f);
    if (line.starts_with("Date")) names = values;
    if (names.empty() || values.size() != names.size() || !std::isdigit(static_cast<unsigned char>(line[0]))) {
      continue;
    }
    const auto at = [&](const std::string& name) {
      const auto i = std::find(names.begin(), names.end(), name) - names.begin();
      return i < static_cast<std::ptrdiff_t>(values.size()) ? std::stod(values[static_cast<std::size_t>(i)]) : 0.0;
    };
    mass.push_back(at("VOL") * at(column));
  }
  return mass;
}

struct Day {
  double water, bed, in, out;
};

// What a run showed: per group the solids at the start and at each day's
// end, and, step by step, what the water-quality steps did.
struct Budget {
  std::vector<Day> start;              // per group
  std::vector<std::vector<Day>> days;  // per group, the day's end
  double stepsPerDay = 0.0;
  // Steps whose packing found more (fewer) wet cells than the step before:
  // the surface rose (fell) over the bed's rings.
  int surfaceRises = 0, surfaceFalls = 0;
  // Steps in which some point's settled solids fell: only resuspension
  // takes from the bed (settling adds to it, and the bed walk runs before
  // the step).
  int liftingSteps = 0;
  // Solids below 0, or no number, in a cell or on the bed after a step.
  int negative = 0;
  // The largest share of a point's settled solids that one step lifted.
  double largestLift = 0.0;
  double volume = 0.0;  // m3, the lake's water at the end
};

// The run of `kDays` days, the lake and the water-quality model in this
// process, each water-quality step watched on its way.
void RunBudget(bool resuspend, Budget& b, bool fullBed = false, int days = kDays, const std::string& tsDepth = "") {
  testsupport::TempDir dir;
  PrepareRun(dir, days, resuspend, fullBed, tsDepth);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  tovral::Program p;
  p.dir = dir.path();
  std::vector<std::vector<double>> inflow;
  std::vector<float> settled;  // every group's store at every point, as the step finds it
  int lastWet = -1;
  const auto modelStep = p.thisLake.wqCalls.step;
  p.thisLake.wqCalls.step = [&](peluna::Model& m, int n, float height, std::span<float> par,
                                std::span<const float> stress, std::span<const float> zero) {
    const auto& groups = m.cols.colSSOL;
    const auto& dz = m.grid.DWQ.DZ;
    const int wet = static_cast<int>(std::count_if(dz.begin(), dz.end(), [](float z) { return z > 0.0f; }));
    if (lastWet >= 0 && wet > lastWet) ++b.surfaceRises;
    if (lastWet >= 0 && wet < lastWet) ++b.surfaceFalls;
    lastWet = wet;
    settled.clear();
    for (const int col : groups) {
      for (int pt = 0; pt < m.WQ3D.sed.rows(); ++pt) settled.push_back(m.WQ3D.sed(pt, m.cols.SedColumnOf(col)));
    }
    modelStep(m, n, height, par, stress, zero);
    bool lifted = false;
    std::size_t k = 0;
    for (const int col : groups) {
      for (int pt = 0; pt < m.WQ3D.sed.rows(); ++pt, ++k) {
        const float now = m.WQ3D.sed(pt, m.cols.SedColumnOf(col));
        if (!(now >= 0.0f) || !std::isfinite(now)) ++b.negative;
        lifted |= now < settled[k] - 1e-6f * settled[k];
        if (settled[k] > 0.0f) b.largestLift = std::max(b.largestLift, 1.0 - static_cast<double>(now) / settled[k]);
      }
      for (int c = 0; c < m.WQ3D.a3d.rows(); ++c) {
        const float v = m.WQ3D.a3d(c, col);
        if (!(v >= 0.0f) || !std::isfinite(v)) ++b.negative;
      }
    }
    if (lifted) ++b.liftingSteps;
  };
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    const auto& groups = p.wq.cols.colSSOL;
    b.days.resize(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      std::string name = p.wq.ident.iden3D[static_cast<std::size_t>(groups[g] - 1)].name;
      name.erase(name.find_last_not_of(' ') + 1);
      inflow.push_back(InflowMass(name));
      b.start.push_back(Day{InWater(p.thisLake, groups[g]), OnBed(p.wq, groups[g]), 0.0, 0.0});
    }
    for (int d = 1; d <= days; ++d) {
      tovral::DOONEDAYSSIMULATION(p, d);
      for (std::size_t g = 0; g < groups.size(); ++g) {
        const int col = groups[g];
        b.days[g].push_back(Day{InWater(p.thisLake, col), OnBed(p.wq, col), inflow[g][static_cast<std::size_t>(d - 1)],
                                LeftLake(p.thisLake, col)});
      }
    }
    const auto& ll = basinclass::LL(p.thisLake.Basins.front());
    for (int k = 1; k <= ll.NumWetLayers; ++k) b.volume += layerclass::LAYERVOLUME(ll.Layer[static_cast<std::size_t>(k)]);
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails << outcome.out;
  b.stepsPerDay = 86400.0 / p.thisLake.timeStep;
}

// Each day of every group, the solids in the water plus those on the bed
// changed only by what the day's inflow brought and what left the lake.
void ExpectBalanced(const Budget& b) {
  ASSERT_EQ(b.days.size(), 2u);
  for (std::size_t g = 0; g < b.days.size(); ++g) {
    SCOPED_TRACE("group " + std::to_string(g + 1));
    ASSERT_EQ(b.days[g].size(), static_cast<std::size_t>(kDays));
    Day before = b.start[g];
    for (std::size_t d = 0; d < b.days[g].size(); ++d) {
      const Day& after = b.days[g][d];
      // 1e-6 of the solids passing through the water, and what rounding
      // the single-precision concentrations of the layers can lose: half a
      // unit in the last place at the water-quality step and again as the
      // lake moves its layers, every step.
      const double bound = 1e-6 * (before.water + after.in) +
                           b.stepsPerDay * std::numeric_limits<float>::epsilon() * before.water;
      EXPECT_NEAR(after.water + after.bed - before.water - before.bed, after.in - after.out, bound)
          << "day " << d + 1 << " [g]: water " << before.water << " -> " << after.water << ", bed " << before.bed
          << " -> " << after.bed;
      before = after;
    }
  }
}

}  // namespace

TEST(SolidsBudget, WaterAndBedChangeOnlyByTheFlows) {
  Budget b;
  RunBudget(false, b);
  ASSERT_FALSE(HasFatalFailure());
  ExpectBalanced(b);
  for (std::size_t g = 0; g < b.days.size(); ++g) {
    // Matter settled: the balance weighs a real exchange.
    EXPECT_GT(b.days[g].back().bed - b.start[g].bed, 0.05 * b.start[g].water) << "group " << g + 1;
  }
  // Without resuspension no step takes from the bed: the sediment step
  // hands back the store as the bed walk left it.
  EXPECT_EQ(b.liftingSteps, 0);
  EXPECT_EQ(b.negative, 0);
}

// Resuspension lifts from the same store that settling fills and the bed
// walk moves: as the surface rises and falls over the bed, what is lifted
// is taken from the bed once, and never more than it holds.
TEST(SolidsBudget, WithResuspensionWaterAndBedChangeOnlyByTheFlows) {
  Budget b;
  RunBudget(true, b);
  ASSERT_FALSE(HasFatalFailure());
  ExpectBalanced(b);
  EXPECT_GT(b.surfaceRises, 0);
  EXPECT_GT(b.surfaceFalls, 0);
  // The stress lifted solids on many steps.
  EXPECT_GT(b.liftingSteps, static_cast<int>(b.stepsPerDay));
  EXPECT_EQ(b.negative, 0);
}

// The resuspension rate is relative to what the bed holds per m2 (its
// mean), not to a point's whole amount (which scaled it by the point's
// area, some 3e4 m2): with the example's full bed and a rate of
// the order of measured erosion, the winter storms of the first days lift a
// share of the bed each step and leave the lake turbid, not a slurry.
TEST(SolidsBudget, ResuspensionFromAFullBedLeavesTheLakeTurbidNotASlurry) {
  Budget b;
  RunBudget(true, b, true, 3);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(b.liftingSteps, 0);
  EXPECT_GT(b.largestLift, 0.0);
  EXPECT_LT(b.largestLift, 0.01);
  EXPECT_EQ(b.negative, 0);
  double solids = 0.0;
  for (const auto& group : b.days) solids += group.back().water;
  ASSERT_GT(b.volume, 0.0);
  EXPECT_GT(solids / b.volume, 5.0);     // g m-3: the storm lifted solids
  EXPECT_LT(solids / b.volume, 1000.0);  // but the water stays water
}
