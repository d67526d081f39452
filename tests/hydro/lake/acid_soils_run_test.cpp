// Acid sulfate soils in a real coupled run: Lough Feeagh drawn down through
// an intake 10 m below its crest, its whole bed an acid sulfate soil (the
// process matrix's case), the lake and the water-quality model both running
// in this process. As the surface falls the soil of the uppermost beds lies
// bare and produces acidity, which drains into the lake's surface water.
// Day by day nothing is lost or made on the way: what the soils hold and
// have handed to the water is what the soil laid bare held, and the acidity
// of the water and the bed changes only by what the soils handed over and
// what left by the outlets. The bed keeps its substrate all the while.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hydro/lake/layerclass.hpp"
#include "hydro/lake/tovral.hpp"
#include "lake_runs.hpp"
#include "support/testsupport.hpp"

namespace {

using lakeruns::InWater;
using lakeruns::LeftLake;
using lakeruns::OnBed;

using lakeruns::kFeeagh;
const std::string kMatrix = lakeruns::kExamples + "wq-matrix/";
constexpr int kDays = 12;

// The case's run folder for `days` days: the lake's inputs, overlaid by the
// matrix's shared water-quality files and the case's own (its intake and
// drawdown among them), the inflow with the river's inorganic carbon, pH
// and no charge imbalance, and the simulation file made by the tool chain.
void PrepareRun(const testsupport::TempDir& dir, int days) {
  lakeruns::CopyLakeInputs(dir);
  lakeruns::CopyFolder(kMatrix + "base", dir);
  lakeruns::CopyFolder(kMatrix + "cases/acid-sulfate-soils", dir);
  dir.Write("inflow.txt", lakeruns::FeeaghInflowWith({{"DIC", "2.3"}, {"pH", "6.5"}, {"CHGBAL", "0.0"}}));
  std::string config = testsupport::ReadFile(kFeeagh + "config.txt");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"F          water quality", "T          water quality"},
        {"730        simulation length", std::to_string(days) + "  simulation length"},
        {"3          number of output selections\nTEMPTURE SALINITY DENSITY",
         "6          number of output selections\nTEMPTURE SALINITY DENSITY DIC pH CHGBAL"}}) {
    const auto at = config.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    config.replace(at, from.size(), to);
  }
  dir.Write("config.txt", config);
  lakeruns::MakeSimulationFile(dir);
}

// The rain of the day `date` (YYYYDDD) in the lake's weather [m].
double RainOf(int date) {
  for (const auto& line : testsupport::Lines(testsupport::ReadFile(kFeeagh + "met_daily.txt"))) {
    std::istringstream fields(line);
    double day = 0.0, value = 0.0;
    if (!(fields >> day) || static_cast<int>(day) != date) continue;
    for (int k = 0; k < 6 && fields >> value; ++k) {
    }
    return value;
  }
  return -1.0;
}

// What the soils hold (acidity laid bare, produced, waiting at the shore)
// and what they have handed to the water.
double SoilsAccounted(const peluna::Model& m) {
  const auto& a = m.sediment.ass;
  const double handed = m.budget.crossed[peluna::kTermSediment][peluna::kBudgetH] / peluna::kGramsHPerCharge;
  return std::accumulate(a.assAcidity.begin(), a.assAcidity.end(), 0.0) +
         std::accumulate(a.assStore.begin(), a.assStore.end(), 0.0) + a.shoreBacklog + handed;
}

// The acidity the soil laid bare held: K x density x 0.001 times the volume
// between each acid-sulfate bed and the lowest water table it has seen.
double LaidBare(const peluna::Model& m) {
  const auto& a = m.sediment.ass;
  const auto& k = m.constants.ssAss.ass;
  double acidity = 0.0;
  for (std::size_t p = 0; p < a.assArea.size(); ++p) {
    const int t = m.sediment.SubstrateType[p];
    if (t < 3 || t > 6) continue;
    const auto c = static_cast<std::size_t>(t - 3);
    const double bed = std::max(a.assBathy[p], k.zASS[c]);
    acidity += k.KASS[c] * k.sedDensity[c] * 0.001 * a.assArea[p] * std::max(0.0, a.assMaxLevel[p] - bed);
  }
  return acidity;
}

}  // namespace

TEST(AcidSulfateSoilsRun, BareSoilsAcidifyTheLakeAndNothingIsLost) {
  testsupport::TempDir dir;
  PrepareRun(dir, kDays);
  ASSERT_FALSE(HasFatalFailure());
  tovral::Program p;
  p.dir = dir.path();
  struct Day {
    double water, bed, left, handed, accounted, laidBare;
  };
  std::vector<Day> days;
  Day start{};
  int col = 0;
  std::vector<float> substrate;
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    col = p.wq.sediment.colCHGBAL;
    const int sc = p.wq.cols.SedColumnOf(p.wq.cols.colSUBSTRATE);
    for (int r = 0; r < p.wq.WQ3D.sed.rows(); ++r) substrate.push_back(p.wq.WQ3D.sed(r, sc));
    start = Day{InWater(p.thisLake, col), OnBed(p.wq, col), 0.0, 0.0, 0.0, 0.0};
    for (int d = 1; d <= kDays; ++d) {
      tovral::DOONEDAYSSIMULATION(p, d);
      const double handed =
          p.wq.budget.crossed[peluna::kTermSediment][peluna::kBudgetH] / peluna::kGramsHPerCharge;
      days.push_back(Day{InWater(p.thisLake, col), OnBed(p.wq, col), LeftLake(p.thisLake, col), handed,
                         SoilsAccounted(p.wq), LaidBare(p.wq)});
    }
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails << outcome.out;
  ASSERT_EQ(days.size(), static_cast<std::size_t>(kDays));
  ASSERT_GT(col, 0);

  Day before = start;
  for (std::size_t d = 0; d < days.size(); ++d) {
    const Day& after = days[d];
    SCOPED_TRACE("day " + std::to_string(d + 1));
    // The river brings no charge imbalance.
    const double bound = 1e-5 * (std::fabs(before.water) + std::fabs(before.bed)) + 1e-4 * after.handed;
    EXPECT_NEAR(after.water + after.bed - before.water - before.bed, (after.handed - before.handed) - after.left,
                bound)
        << "water " << before.water << " -> " << after.water << ", bed " << before.bed << " -> " << after.bed;
    EXPECT_NEAR(after.accounted, after.laidBare, 1e-4 * after.laidBare);
    before = after;
  }
  // The drawdown laid soil bare, and part of its acidity reached the water.
  EXPECT_GT(days.back().laidBare, 0.0);
  EXPECT_GT(days.back().handed, 0.01 * days.back().laidBare);

  // The model sees the lake's rain, which washes the bare soils, as a daily
  // rate in mm.
  ASSERT_NE(p.wq.grid.HYS.RAIN, nullptr);
  EXPECT_NEAR(*p.wq.grid.HYS.RAIN, 1000.0 * RainOf(2005000 + kDays), 1e-3);
  EXPECT_GT(*p.wq.grid.HYS.RAIN, 0.0f);

  // Every point keeps the substrate it started with, and every point with
  // bed at set-up is of the acid-sulfate class the case gives the bed.
  const auto& m = p.wq;
  const int sc = m.cols.SedColumnOf(m.cols.colSUBSTRATE);
  for (int r = 0; r < m.WQ3D.sed.rows(); ++r) EXPECT_EQ(m.WQ3D.sed(r, sc), substrate[static_cast<std::size_t>(r)]);
  for (std::size_t pt = 0; pt < m.sediment.ass.assArea.size(); ++pt) {
    if (m.sediment.ass.assArea[pt] > 0.0f) {
      EXPECT_EQ(m.sediment.SubstrateType[pt], 3) << "point " << pt;
    }
  }
}
