// Sediment properties and initial profiles of the diagenesis model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "candi_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/sediment/peluna_candi.hpp"

using namespace candifixture;
using testsupport::Capture;
using testsupport::Lines;

namespace {

std::vector<double> Filled(double v) { return std::vector<double>(38, v); }

}  // namespace

TEST(CandiProperties, ConstantPorosityGivesUniformVelocities) {
  // Each setting alone keeps porosity at p0 throughout the column. The unary plus turns the
  // lambdas into plain function pointers, since two closures have different types and could not
  // share one initializer list.
  for (auto change : {+[](pc::DiagenesisConstants& k) { k.bp = 0.0f; },
                      +[](pc::DiagenesisConstants& k) { k.p00 = k.p0; }}) {
    auto k = MakeConstants();
    change(k);
    auto m = Configure(k, MakeColumns());
    Initialise(m, Filled(1.0), Filled(1.0));
    for (int j = 0; j < m.npts; ++j) {
      EXPECT_EQ(m.por[j], static_cast<double>(k.p0));
      EXPECT_NEAR(m.dpordx[j], 0.0, 1e-14);
      EXPECT_EQ(m.uPore[j], m.uPore[0]);
      EXPECT_EQ(m.wSolid[j], m.wSolid[0]);
      EXPECT_NEAR(m.tort2[j], 1.0 - 2.0 * std::log(static_cast<double>(k.p0)), 1e-15);
    }
  }
}

TEST(CandiProperties, PorosityCompactsWithDepth) {
  auto m = Configure(MakeConstants(), MakeColumns());
  Initialise(m, Filled(1.0), Filled(1.0));
  for (int j = 1; j < m.npts; ++j) {
    EXPECT_LT(m.por[j], m.por[j - 1]);
    EXPECT_NEAR(m.solidFrac[j] * m.wSolid[j], m.solidFrac[0] * m.wSolid[0], 1e-15);  // solids flux constant
    EXPECT_NEAR(m.solidToPore[j] * m.poreToSolid[j], 1.0, 1e-14);
  }
  for (int j = 1; j < m.npts - 1; ++j) EXPECT_LT(m.dpordx[j], 0.0);
}

TEST(CandiProperties, MixingProfiles) {
  // Gaussian and exponential: tapered to zero at the fourth-last node.
  for (int imix : {0, 2}) {
    auto k = MakeConstants();
    k.imix = imix;
    auto m = Configure(k, MakeColumns());
    Initialise(m, Filled(1.0), Filled(1.0));
    const int n = m.npts;
    for (int j = 0; j < n - 4; ++j) EXPECT_GT(m.db[j], 0.0) << imix << " node " << j;
    for (int j = n - 4; j < n; ++j) EXPECT_EQ(m.db[j], 0.0) << imix << " node " << j;
    // The set-up puts x1 and x2 on node depths. With ten nodes these are nodes 3 and 6, so mixing
    // is positive at nodes 0 to 5 and exactly zero from 6 on.
    EXPECT_EQ(m.k.x1, m.depth[n - 7]);
    EXPECT_EQ(m.k.x2, m.depth[n - 4]);
  }
  // Constant, then linear: db0 at x1 itself, 0 at x2 itself.
  auto k = MakeConstants();
  k.imix = 1;
  auto m = Configure(k, MakeColumns());
  // Both limits sit exactly on nodes, which needs the finished grid, hence the change after
  // Configure. This pins the edges: node 3 still has the full db0, nodes 4 and 5 lie on the slope,
  // node 6 has none.
  m.k.x1 = m.depth[3];
  m.k.x2 = m.depth[6];
  Capture([&] { pc::SEDPROPERTIES(m); });
  EXPECT_EQ(m.db[3], static_cast<double>(k.db0));
  EXPECT_GT(m.db[5], 0.0);
  EXPECT_LT(m.db[5], m.db[4]);
  EXPECT_EQ(m.db[6], 0.0);
  EXPECT_EQ(m.db[9], 0.0);
}

TEST(CandiProperties, IrrigationReachesDownToItsDepth) {
  auto k = MakeConstants();
  k.irrg = 1;
  k.alpha0 = 20.0f;
  auto m = Configure(k, MakeColumns());
  // The limit is inclusive: node 4, at xirrig itself, keeps the full alpha0. Below it the rate
  // falls from node to node but stays positive until the last one, where it must be exactly zero.
  m.k.xirrig = m.depth[4];
  Capture([&] { pc::SEDPROPERTIES(m); });
  for (int j = 0; j <= 4; ++j) EXPECT_EQ(m.alphaIrr[j], 20.0);
  for (int j = 5; j < m.npts - 1; ++j) {
    EXPECT_LT(m.alphaIrr[j], m.alphaIrr[j - 1]);
    EXPECT_GT(m.alphaIrr[j], 0.0);
  }
  EXPECT_EQ(m.alphaIrr[m.npts - 1], 0.0);
}

TEST(CandiProperties, HighPorosityWarning) {
  auto k = MakeConstants();
  k.p0 = k.p00 = 0.9f;
  auto m = Configure(k, MakeColumns());
  auto o = Capture([&] { pc::INITIALISECANDI(m, Filled(1.0), Filled(1.0)); });
  ASSERT_FALSE(o.stopped);
  const auto lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " Attention ventflow calculation may be wrong !");
  EXPECT_EQ(lines[1], " The minimal value for porosity should not be greater than 0.8 ");
  EXPECT_EQ(lines[2].rfind("  - but it is: ", 0), 0u);
  EXPECT_NE(lines[2].find("0.899999976"), std::string::npos);  // 0.9 in single precision
}

TEST(CandiInitialProfiles, NodeZeroFromTheWaterOrganicPoolsFromTheSediment) {
  auto k = MakeConstants();
  k.ibc2 = 1;
  auto m = Configure(k, MakeColumns(true));
  // Non-zero fluxes beforehand, so that the zero sum below shows the initialisation clears them.
  m.fg0 = m.fg1 = m.fg2 = 7.0;
  std::vector<double> top(38), sed(38);
  for (int i = 0; i < 38; ++i) {
    // Distinct per species and per source, so a mixed-up index shows: species 30 gets 31 from the
    // water and 130 from the sediment.
    top[i] = 1.0 + i;
    sed[i] = 100.0 + i;
  }
  Initialise(m, top, sed);
  EXPECT_EQ(m.fg0 + m.fg1 + m.fg2, 0.0);
  const int n = m.npts;
  // Untreated species, whatever their position: node 0 from the water,
  // below from the sediment.
  for (int i : {m.ixDO, m.ixNH4, kTracer, kSolid, 30, 36, 37}) {
    EXPECT_EQ(m.C(i, 0), top[i]);
    for (int j = 1; j < n; ++j) EXPECT_EQ(m.C(i, j), sed[i]);
  }
  // Labile pools: exponential from the sediment value.
  for (int i : {m.ixDOCL, m.ixDONL, m.ixDOPL, m.ixPOCL, m.ixPONL, m.ixPOPL}) {
    EXPECT_EQ(m.C(i, 0), sed[i]);
    for (int j = 1; j < n; ++j) EXPECT_NEAR(m.C(i, j), sed[i] * std::exp(-m.k.OM_cf * m.depth[j]), 1e-12);
  }
  // Refractory pools: linear to 75 % at the node closest to 12 cm, the
  // last but one at most on this 10 cm grid.
  for (int i : {m.ixDOCR, m.ixPOCR, m.ixDONR, m.ixPONR, m.ixDOPR, m.ixPOPR}) {
    EXPECT_EQ(m.C(i, 0), sed[i]);
    EXPECT_NEAR(m.C(i, n - 2), 0.75 * sed[i], 1e-12);
    EXPECT_NEAR(m.C(i, n - 1), 0.75 * sed[i], 1e-12);
    EXPECT_NEAR(m.C(i, 4), sed[i] - 0.25 * sed[i] * m.depth[4] / m.depth[n - 2], 1e-12);
  }
  for (int i = 0; i < 38; ++i) EXPECT_EQ(m.cBoundary[i], m.C(i, 0));
  EXPECT_TRUE(std::all_of(m.dcdt.begin(), m.dcdt.end(), [](double v) { return v == 0.0; }));
}

TEST(CandiInitialProfiles, ProfileMethods) {
  auto k = MakeConstants();
  k.OM_cf = 0.0f;
  k.xl = 30.0f;
  auto m = Configure(k, MakeColumns());
  const int n = m.npts;
  std::vector<double> row(static_cast<std::size_t>(n), -1.0);
  pc::SpeciesProfile p{row.data(), 1, n};
  pc::SETSEDINITIALCONDITION(m, "EX_I", p, 4.0);  // OM_cf = 0: constant
  for (double v : row) EXPECT_EQ(v, 4.0);
  pc::SETSEDINITIALCONDITION(m, "CO_I", p, 2.0);
  for (double v : row) EXPECT_EQ(v, 2.0);
  pc::SETSEDINITIALCONDITION(m, "XX_I", p, 9.0);  // unknown: unchanged
  // Still the 2.0 of the CO_I call, so the order of these calls matters.
  for (double v : row) EXPECT_EQ(v, 2.0);
  // Linear to the node closest to 12 cm on a 30 cm grid, constant below.
  int closest = 0;
  for (int j = 0; j < n; ++j) {
    if (std::fabs(m.depth[j] - 12.0) < std::fabs(m.depth[closest] - 12.0)) closest = j;
  }
  // The linear part ends at the last but one node at most, so the target must lie above that node
  // for the 12 cm to decide where the slope ends.
  ASSERT_LT(closest, n - 2);
  pc::SETSEDINITIALCONDITION(m, "LI_I", p, 8.0, 6.0, 12.0);
  EXPECT_EQ(row[0], 8.0);
  // The slope is scaled by the chosen node's depth, not by 12 itself, so that node gets 6; at half
  // its depth the value would be 7.
  for (int j = 1; j <= closest; ++j) EXPECT_NEAR(row[j], 8.0 - 2.0 * m.depth[j] / m.depth[closest], 1e-12);
  for (int j = closest; j < n; ++j) EXPECT_NEAR(row[j], 6.0, 1e-12);
}
