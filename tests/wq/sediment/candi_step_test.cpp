// Integration of a diagenesis column: transport, reactions and the stiff
// integrator together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "candi_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/sediment/peluna_candi.hpp"
#include "wq/sediment/peluna_candi_integrator.hpp"

using namespace candifixture;
using testsupport::Capture;
using testsupport::Lines;

namespace {

void SetBottomWater(pc::CandiModel& m) {
  m.salinity = 0.0;
  m.temperature = 10.0;
  m.pressure = 1.0;
}

// Runs one period and returns what it printed.
testsupport::Outcome Step(pc::CandiModel& m) {
  std::ostringstream report, rates;
  return Capture([&] { pc::doCANDI(m, report, rates); });
}

}  // namespace

TEST(CandiIntegration, PureDiffusionRelaxesToTheLinearProfile) {
  auto m = Configure(Inert(), MakeColumns());
  SetBottomWater(m);
  std::vector<double> top(38, 0.0), sed(38, 0.0);
  top[kTracer] = 1.0;
  sed[kTracer] = 0.25;
  Initialise(m, top, sed);
  const int n = m.npts;
  for (int call = 0; call < 12; ++call) {
    auto o = Step(m);
    ASSERT_FALSE(o.stopped) << o.out;
    // The boundary nodes are held.
    ASSERT_EQ(m.C(kTracer, 0), 1.0);
    ASSERT_EQ(m.C(kTracer, n - 1), 0.25);
  }
  for (int j = 0; j < n; ++j) {
    const double analytic = 1.0 - 0.75 * m.depth[j] / m.depth[n - 1];
    EXPECT_NEAR(m.C(kTracer, j), analytic, 1e-5) << "node " << j;
  }
  // Nothing else moved.
  for (int i = 0; i < 38; ++i) {
    if (i == kTracer) continue;
    for (int j = 0; j < n; ++j) EXPECT_EQ(m.C(i, j), 0.0);
  }
}

TEST(CandiIntegration, EveryCallStartsAfresh) {
  auto k = MakeConstants();
  auto a = Configure(k, MakeColumns());
  auto b = Configure(k, MakeColumns());
  for (auto* m : {&a, &b}) {
    SetBottomWater(*m);
    std::vector<double> top(38, 0.0), sed(38, 0.0);
    top[0] = 0.3;
    top[2] = 0.5;
    sed[2] = 0.5;
    sed[8] = 1.0;
    sed[11] = 50.0;
    Initialise(*m, top, sed);
  }
  const std::vector<double> start = a.conc;
  ASSERT_FALSE(Step(a).stopped);
  ASSERT_FALSE(Step(a).stopped);  // a second call from a different state first
  a.conc = start;
  ASSERT_FALSE(Step(a).stopped);
  ASSERT_FALSE(Step(b).stopped);
  EXPECT_EQ(a.conc, b.conc);
}

TEST(CandiIntegration, OrganicMatterConsumesOxygenAndReleasesAmmoniumInBalance) {
  auto k = MakeConstants();
  k.pocl2docl = 1.0f;
  k.ponl2donl = 1.0f;
  k.docl2dic = 50.0f;
  k.donl2din = 50.0f;
  k.maxnpts = 20;  // nodes close enough near the interface for the oxygen's steep profile
  auto m = Configure(k, MakeColumns());
  SetBottomWater(m);
  std::vector<double> top(38, 0.0), sed(38, 0.0);
  top[m.ixDO] = 0.3;  // oxic bottom water over an anoxic column
  top[m.ixSO4] = sed[m.ixSO4] = 0.5;
  top[m.ixDIC] = sed[m.ixDIC] = 2.0;
  top[m.ixDOCL] = sed[m.ixDOCL] = 2.0;
  top[m.ixDONL] = sed[m.ixDONL] = 2.0 * 16 / 106;
  top[m.ixPOCL] = sed[m.ixPOCL] = 50.0;
  top[m.ixPONL] = sed[m.ixPONL] = 50.0 * 16 / 106;
  Initialise(m, top, sed);
  for (int call = 0; call < 20; ++call) ASSERT_FALSE(Step(m).stopped);

  // Budget of a dissolved species between the level of node 1 (interface
  // flux) and that of node npts-2 (bottom flux): what enters through both
  // levels plus what the reactions produce is what the column stores.
  const int n = m.npts;
  auto integral = [&](const std::vector<double>& perPoreVolume, int i) {
    double sum = 0.0;  // trapezoid over the nodes 1 .. npts-2
    for (int j = 1; j < n - 1; ++j) {
      const double width = 0.5 * ((j > 1 ? m.dx[j] : 0.0) + (j < n - 2 ? m.dx[j + 1] : 0.0));
      sum += perPoreVolume[static_cast<std::size_t>(j) * m.nspec + i] * m.por[j] * width;
    }
    return sum;
  };
  struct Budget {
    double in, produced, stored;
  };
  auto budget = [&](int i) {
    return Budget{pc::DFLUXES(m, 1, i) + pc::DFLUXES(m, n - 1, i), integral(m.reac, i), integral(m.dcdt, i)};
  };
  const Budget o2 = budget(m.ixDO);
  const Budget nh4 = budget(m.ixNH4);
  const Budget dic = budget(m.ixDIC);
  EXPECT_GT(pc::DFLUXES(m, 1, m.ixDO), 0.0);   // oxygen enters the sediment
  EXPECT_LT(o2.produced, 0.0);                 // and is consumed
  EXPECT_LT(pc::DFLUXES(m, 1, m.ixNH4), 0.0);  // ammonium leaves it
  EXPECT_GT(nh4.produced, 0.0);
  for (const Budget& b : {o2, nh4, dic}) {
    const double scale = std::max({std::fabs(b.in), std::fabs(b.produced), std::fabs(b.stored)});
    EXPECT_NEAR(b.in + b.produced, b.stored, 0.05 * scale);
  }
  // Oxygen is used up within the column.
  EXPECT_LT(m.C(m.ixDO, n - 2), 0.01 * top[m.ixDO]);
}

TEST(CandiIntegration, TooManyStepsStopTheRun) {
  auto m = Configure(MakeConstants(), MakeColumns());
  SetBottomWater(m);
  std::vector<double> top(38, 0.0), sed(38, 0.0);
  top[m.ixDO] = 0.3;
  sed[m.ixPOCL] = 50.0;
  Initialise(m, top, sed);
  // The same integrator with a step limit the column cannot meet.
  m.integrator = std::make_unique<pc::StiffIntegrator>(static_cast<long>(m.conc.size()), m.nspec, m.nspec, 1e-6,
                                                       1e-9, 5);
  std::ostringstream report, rates;
  auto o = Capture([&] { pc::doCANDI(m, report, rates); });
  ASSERT_TRUE(o.stopped);
  EXPECT_NE(o.exitStatus, 0);
  EXPECT_EQ(o.stopMessage, "Stop - Program terminated.");
  auto lines = Lines(o.out);
  ASSERT_GE(lines.size(), 4u);
  lines.erase(lines.begin(), lines.end() - 4);  // after the integrator's own diagnostic
  const std::vector<std::string> expected = {" ERROR occured during execution, number:          -1",
                                             " Program aborded, reason : ",
                                             " VODE excess work done on this call. Perhaps ", " wrong MF."};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(report.str().empty());
  EXPECT_EQ(pc::kMaxSteps, 3000);
}

TEST(CandiIntegration, BoundaryNodesAreHeld) {
  for (int ibc2 : {0, 2}) {
    auto k = MakeConstants();
    k.ibc2 = ibc2;
    auto m = Configure(k, MakeColumns(true));
    SetBottomWater(m);
    std::vector<double> top(38, 0.0), sed(38, 0.0);
    for (int i = 0; i < 38; ++i) {
      top[i] = 0.01 * (i + 1);
      sed[i] = 0.02 * (i + 1);
    }
    top[kTracer] = 5e-11;  // below 1e-10: becomes 0
    top[kSolid] = -5e-11;
    Initialise(m, top, sed);
    const std::vector<double> before = m.conc;
    ASSERT_FALSE(Step(m).stopped);
    const int n = m.npts;
    for (int i = 0; i < 38; ++i) {
      const bool surfaceFromBelow =
          ibc2 == 2 && (i == m.ixDOCL || i == m.ixPOCL || i == m.ixDOCR || i == m.ixPOCR);
      const double expectedTop = surfaceFromBelow ? m.C(i, 1) : (i == kTracer || i == kSolid) ? 0.0 : before[i];
      EXPECT_EQ(m.C(i, 0), expectedTop) << "ibc2 " << ibc2 << " species " << i;
      EXPECT_EQ(m.C(i, n - 1), before[static_cast<std::size_t>(n - 1) * 38 + i]) << i;
    }
    // The interior moved.
    EXPECT_NE(m.C(m.ixPOCL, 2), before[2 * 38 + m.ixPOCL]);
  }
}

TEST(CandiIntegration, RatesDescribeTheReturnedProfile) {
  auto m = Configure(MakeConstants(), MakeColumns());
  SetBottomWater(m);
  std::vector<double> top(38, 0.0), sed(38, 0.0);
  top[m.ixDO] = 0.3;
  sed[m.ixDOCL] = 2.0;
  sed[m.ixDOPL] = 0.01;
  sed[m.ixDONL] = 0.3;
  sed[m.ixPOCL] = 50.0;
  Initialise(m, top, sed);
  ASSERT_FALSE(Step(m).stopped);
  const std::vector<double> reac = m.reac;
  const std::vector<double> fsum = m.rates.fsum;
  const double rcp = m.RCP, rnp = m.RNP;
  pc::RATES(m);
  pc::REACTION(m);
  EXPECT_EQ(m.reac, reac);
  EXPECT_EQ(m.rates.fsum, fsum);
  EXPECT_EQ(m.RCP, rcp);
  EXPECT_EQ(m.RNP, rnp);
}
