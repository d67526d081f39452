// Configuration and grid of the diagenesis model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "candi_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/sediment/peluna_candi.hpp"

using namespace candifixture;
using testsupport::Capture;
using testsupport::Lines;

namespace {

// Runs the configuration under Capture, so a stop comes back in the Outcome instead of ending the
// test, and the caller decides whether it was wanted. The column count is taken from names alone,
// so a shorter kinds list still reaches the model's own size check.
testsupport::Outcome TryConfigure(pc::CandiModel& m, const pc::DiagenesisConstants& k, const Columns& c, int npoints) {
  return Capture([&] {
    pc::configureCANDI(m, k, npoints, static_cast<int>(c.names.size()), c.names, c.kinds, c.elements);
  });
}

}  // namespace

// Tries both sides of each limit on the node count: 2 and 3 at the lower end, 999 and 1000 at the
// upper.
TEST(CandiConfiguration, NodeCountLimits) {
  auto k = MakeConstants();
  k.imix = 1;  // no taper: 3 nodes are enough
  k.x1 = 1.0f;
  k.x2 = 5.0f;
  const auto c = MakeColumns();
  struct Case {
    int npoints;
    const char* line;  // empty: accepted
  } cases[] = {{1, " PELUNA cannot currently configure CANDI to have <3 vertical layers"},
               {2, " PELUNA cannot currently configure CANDI to have <3 vertical layers"},
               {3, ""},
               {999, ""},
               {1000, " PELUNA cannot currently configure CANDI to have >999 vertical layers"}};
  for (const auto& cs : cases) {
    pc::CandiModel m;
    auto o = TryConfigure(m, k, c, cs.npoints);
    if (*cs.line == '\0') {
      EXPECT_FALSE(o.stopped) << cs.npoints << o.stopMessage;
      EXPECT_EQ(m.npts, cs.npoints);
      // One concentration per node and column, so 3 nodes with 38 columns need 114 values.
      EXPECT_EQ(m.conc.size(), static_cast<std::size_t>(cs.npoints * 38));
    } else {
      ASSERT_TRUE(o.stopped) << cs.npoints;
      // The whole output is compared, so nothing else may be printed before the node count is
      // refused.
      EXPECT_EQ(o.out, std::string(cs.line) + "\n");
      EXPECT_EQ(o.stopMessage, "Stop - Program terminated.");
      EXPECT_NE(o.exitStatus, 0);
      // A refused model must not have sized its concentrations yet.
      EXPECT_TRUE(m.conc.empty());
    }
  }
}

// Recomputes the grid independently of the model. For n = 3 the three spacings come to about
// 3.259, 4.185 and 5.056, which sum to 12.5; node 2 then takes the 3.259 of node 1.
TEST(CandiConfiguration, GridSpacingsGrowAndSumToTheThickness) {
  for (int n : {3, 10, 150}) {
    auto k = MakeConstants();
    k.imix = 1;
    k.maxnpts = n;
    k.xl = 12.5f;
    auto m = Configure(k, MakeColumns());
    // The spacing of node 2 before it is replaced by that of node 1.
    double S = 0.0;
    // S sums a logistic weight that falls with depth. Each spacing is c times one minus its
    // weight, so n of them sum to c * (n - S), and dividing the thickness by n - S gives c.
    for (int j = 1; j <= n; ++j) S += 1.0 / (1.0 + std::exp(0.5 * (j - 0.5 * n)));
    const double c = 12.5 / (n - S);
    const double h2 = c - c / (1.0 + std::exp(0.5 * (2 - 0.5 * n)));
    EXPECT_EQ(m.depth[0], 0.0);
    EXPECT_EQ(m.dx[1], m.dx[0]);
    // The last node lies short of the thickness by h2, because the depths add up every spacing but
    // that of node 1, whose value now stands in for h2. For n = 3 that is 3.259 + 5.056 = 8.315,
    // or 12.5 - 4.185.
    EXPECT_NEAR(m.depth[n - 1], 12.5 - h2, 1e-12) << n;
    for (int j = 1; j < n; ++j) {
      EXPECT_NEAR(m.depth[j] - m.depth[j - 1], m.dx[j], 1e-12);
      if (j >= 2) {
        // Not strictly greater: with 150 nodes the weights near the bottom are too small to change
        // a double, so neighbouring spacings can be equal.
        EXPECT_GE(m.dx[j], m.dx[j - 1]);  // spacings grow downwards
      }
    }
    // The spacings before the copy (node 2's own) sum to the thickness.
    EXPECT_NEAR(std::accumulate(m.dx.begin(), m.dx.end(), 0.0) - m.dx[1] + h2, 12.5, 1e-12) << n;
  }
}

// The optional groups are switched on by the columns and elements passed in, and the test follows
// each switch into the indices, the rate arrays and the printed summary.
TEST(CandiConfiguration, SwitchesIndicesAndSummary) {
  struct Case {
    bool refractory, mnFe, feS;
    const char* last;  // last summary line
  } cases[] = {{false, false, false, " T          18"},
               {true, false, false, " T          18"},
               {true, true, false, " T          14"},
               {true, true, true, " T          13"}};
  for (const auto& cs : cases) {
    pc::CandiModel m;
    auto o = TryConfigure(m, MakeConstants(), MakeColumns(cs.refractory, cs.mnFe, cs.feS), 10);
    ASSERT_FALSE(o.stopped) << o.out;
    EXPECT_EQ(m.nspec, 38);
    EXPECT_EQ(m.candiRefractory, cs.refractory);
    EXPECT_EQ(m.candiMnFe, cs.mnFe);
    EXPECT_EQ(m.candiFeS, cs.feS);
    EXPECT_EQ(m.ixDO, 0);
    EXPECT_EQ(m.ixPOPL, 13);
    // An absent species has index 0, which is also the index of DO. Only the switch tells whether
    // such an index may be used.
    EXPECT_EQ(m.ixPOCR, cs.refractory ? 19 : 0);
    EXPECT_EQ(m.ixFeOH3, cs.mnFe ? 23 : 0);
    EXPECT_EQ(m.ixPyrite, cs.feS ? 26 : 0);
    // The pyrite rate has one entry per node when iron sulfide is on and stays empty otherwise, so
    // it must not be read without checking the switch.
    EXPECT_EQ(m.rates.RPYR.size(), cs.feS ? 10u : 0u);
    // Species names are stored padded with blanks, so a comparison with the plain name would fail.
    EXPECT_EQ(m.speciesName[0], "DO          ");
    const auto lines = Lines(o.out);
    const std::vector<std::string> expected = {"", "", " F", " F", " F", cs.mnFe ? " T" : " F",
                                               cs.feS ? " T" : " F", " F", " F", cs.last};
    // Comparing the full list also catches added, missing or reordered lines.
    EXPECT_EQ(lines, expected);
  }
}

// Each case breaks one thing in an otherwise valid configuration. The taper and xs cases rely on
// imix being 2 in MakeConstants.
TEST(CandiConfiguration, RefusesWhatTheModelCannotRun) {
  using Mutate = std::function<void(pc::DiagenesisConstants&, Columns&)>;
  struct Case {
    const char* what;
    Mutate mutate;
    std::string line;
  } cases[] = {
      {"no DO", [](auto&, Columns& c) { c.names[0] = "O2"; }, " Compulsory CANDI Variable not simulated: DO. STOPPING"},
      {"no DOCL", [](auto&, Columns& c) { c.names[8] = "DOC"; },
       " Compulsory CANDI Variable not simulated: DOCL. STOPPING"},
      {"no DONL", [](auto&, Columns& c) { c.names[9] = "DON"; },
       " Compulsory CANDI Variable not simulated: DONL. STOPPING"},
      {"DOCR without PONR",
       [](auto&, Columns& c) {
         // The default columns have no refractory pools, so they are replaced before the renaming.
         // DOCR stays at 16 while PONR at 20 disappears, which leaves the group incomplete.
         c = MakeColumns(true);
         c.names[20] = "PON2";
       },
       " Compulsory CANDI Variable not simulated: PONR. STOPPING"},
      {"Mn and Fe without MnII",
       [](auto&, Columns& c) {
         // The elements still ask for manganese and iron, so losing the MnII column must stop the
         // configuration rather than switch the group off.
         c = MakeColumns(false, true);
         c.names[24] = "Mn2";
       },
       " Compulsory CANDI Variable not simulated: MnII. STOPPING"},
      {"FeS without Pyrite",
       [](auto&, Columns& c) {
         c = MakeColumns(false, true, true);
         c.names[26] = "FeS";
       },
       " Compulsory CANDI Variable not simulated: Pyrite. STOPPING"},
      {"taper on 6 nodes", [](auto& k, auto&) { k.maxnpts = 6; },
       " PELUNA cannot currently configure CANDI to have <7 vertical layers with imix = 0 or 2"},
      {"imix 3", [](auto& k, auto&) { k.imix = 3; }, " CANDI mixing profile imix must be 0, 1 or 2, not 3. STOPPING"},
      {"xs 0", [](auto& k, auto&) { k.xs = 0.0f; }, " CANDI constant xs must not be 0 with imix = 0 or 2. STOPPING"},
      {"ko2 0", [](auto& k, auto&) { k.ko2 = 0.0f; }, " CANDI constant ko2 must be greater than 0, not 0. STOPPING"},
      {"xl negative", [](auto& k, auto&) { k.xl = -1.0f; },
       " CANDI constant xl must be greater than 0, not -1. STOPPING"},
      {"porosity 1", [](auto& k, auto&) { k.p0 = 1.0f; },
       " CANDI porosity from p0, p00 and bp must lie between 0 and 1; it is 1 at depth 0 cm. STOPPING"},
  };
  for (const auto& cs : cases) {
    // Fresh copies for each case keep one mutation from reaching the next.
    auto k = MakeConstants();
    auto c = MakeColumns();
    cs.mutate(k, c);
    pc::CandiModel m;
    // The node count is passed from k because the taper case changes it there.
    auto o = TryConfigure(m, k, c, k.maxnpts);
    ASSERT_TRUE(o.stopped) << cs.what;
    EXPECT_NE(o.exitStatus, 0);
    // Must be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(Lines(o.out).empty()) << cs.what;
    // Only the last line is compared; other lines may come before the refusal.
    EXPECT_EQ(Lines(o.out).back(), cs.line) << cs.what;
  }
}

// The model needs its named species and nothing at fixed positions: the
// columns of a configuration may be fewer than any position, and the
// organic forms of the biologically active components are wherever their
// columns are.
TEST(CandiConfiguration, NamedSpeciesAloneAreEnough) {
  auto c = MakeColumns();
  c.names.resize(16);
  // Shortened together with the names, as a difference in size would stop the configuration.
  c.kinds.resize(16);
  pc::CandiModel m;
  auto o = TryConfigure(m, MakeConstants(), c, 10);
  ASSERT_FALSE(o.stopped) << o.out << o.stopMessage;
  EXPECT_EQ(m.nspec, 16);
  EXPECT_TRUE(m.organicChains.empty());

  // Forms out of range are refused.
  const pc::OrganicChain outside{kSolid, kTracer, 16};
  // Calls the model directly because TryConfigure passes no organic chains. With 16 columns the
  // valid indices are 0 to 15, so only the third member, 16, is out of range.
  auto refused = Capture([&] {
    pc::CandiModel bad;
    pc::configureCANDI(bad, MakeConstants(), 10, 16, c.names, c.kinds, c.elements, {&outside, 1});
  });
  EXPECT_TRUE(refused.stopped);
}

TEST(CandiConfiguration, KindListOfTheWrongSizeStops) {
  auto c = MakeColumns();
  c.kinds.pop_back();
  pc::CandiModel m;
  auto o = TryConfigure(m, MakeConstants(), c, 10);
  EXPECT_TRUE(o.stopped);
  // This text arrives as the stop message itself, whereas a refused node count prints its reason
  // and stops with a general message.
  EXPECT_EQ(o.stopMessage, " Size Mismatch in configureCANDI");
}

TEST(CandiConfiguration, ConstantsAreWidenedAndPrepared) {
  auto k = MakeConstants();
  k.irrg = 0;
  k.alpha0 = 3.0f;
  k.xirrig = 2.0f;
  k.POMVR = 0.3f;
  k.kso4 = 0.1f;
  auto m = Configure(k, MakeColumns());
  EXPECT_EQ(m.k.alpha0, 0.0);  // no irrigation
  EXPECT_EQ(m.k.xirrig, 0.0);
  // The expected value is the float widened to double; the double literal 0.1 differs from it and
  // would fail the exact comparison.
  EXPECT_EQ(m.k.kso4[0], static_cast<double>(0.1f));
  EXPECT_EQ(m.k.kso4[1], m.k.kso4[0]);
  // About 795000. The factors are written out one by one because an exact comparison depends on
  // how each product rounds.
  EXPECT_EQ(m.k.POMVR, static_cast<double>(0.3f) * 2650.0 * 1000.0 / 1000.0 * 1000.0);
}

// The first model is checked only after the second has been configured differently, so state
// shared between them would show up as 12 nodes or refractory pools in a.
TEST(CandiConfiguration, TwoModelsSideBySide) {
  auto k = MakeConstants();
  auto a = Configure(k, MakeColumns());
  k.maxnpts = 12;
  auto b = Configure(k, MakeColumns(true));
  EXPECT_EQ(a.npts, 10);
  EXPECT_EQ(b.npts, 12);
  EXPECT_FALSE(a.candiRefractory);
  EXPECT_TRUE(b.candiRefractory);
}
