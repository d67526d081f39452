#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace {

using chemtest::Column;
using chemtest::Options;
namespace nut = peluna_nutrients;

constexpr float kFloor = 1.0e-10f;

// The phosphate floor borrows the deficit from labile DOP only where DOP
// holds more than the deficit; a value at the floor is left alone.
TEST(Phosphate, FloorBorrowsFromLabileDOP) {
  struct Case {
    float newPO4, DOP, wantPO4, wantDOP;
  };
  const Case cases[] = {
      {-0.5f, 1.0f, kFloor, 1.0f - (kFloor + 0.5f)},
      {-0.5f, 0.2f, kFloor, 0.2f},
      {kFloor, 1.0f, kFloor, 1.0f},
  };
  for (const auto& c : cases) {
    Column col(Options{.layers = 1});
    auto& k = col.m.cols;
    col.m.run.DTday = 1.0f;  // the rate is the change
    col.state(0, k.colPO4) = 0.0f;
    col.step(0, k.colPO4) = c.newPO4;
    col.step(0, k.colDOP[0]) = c.DOP;  // already closed by the DOP routine
    nut::CALCPO4(col.m, col.ph, col.cells);
    EXPECT_FLOAT_EQ(col.step(0, k.colPO4), c.wantPO4) << c.newPO4 << " " << c.DOP;
    EXPECT_FLOAT_EQ(col.step(0, k.colDOP[0]), c.wantDOP) << c.newPO4 << " " << c.DOP;
  }
}

// Sorption moves phosphate onto the particles (solids groups 1 and 2 only)
// and conserves phosphorus.
TEST(Phosphate, SorptionMovesPhosphorusToParticles) {
  Column col(Options{.layers = 1, .solids = true});
  auto& k = col.m.cols;
  auto& cnp = col.m.params.cnp;
  cnp.Kad1PO4 = 2.0f;
  cnp.Kad2PO4 = 0.1f;
  col.m.params.ss.des = {2.0f, 4.0f};
  col.state(0, k.colPO4) = 0.3f;
  col.state(0, k.colPIP) = 0.2f;
  col.state(0, k.colSSOL[0]) = 200.0f;
  col.state(0, k.colSSOL[1]) = 400.0f;
  col.step(0, k.colDOP[0]) = 1.0f;
  nut::CALCPO4(col.m, col.ph, col.cells);
  nut::CALCPIP(col.m, col.ph, col.cells, col.points);
  const float sorbed = (2.0f * 0.3f - 0.1f) * (200.0f / 2000.0f + 400.0f / 4000.0f);
  EXPECT_NEAR(col.step(0, k.colPO4), 0.3f + sorbed, 1e-6);
  EXPECT_NEAR(col.step(0, k.colPO4) + col.step(0, k.colPIP), 0.5f, 1e-6);

  // At Kad1 PO4 = Kad2 nothing moves.
  Column eq(Options{.layers = 1, .solids = true});
  eq.m.params.cnp.Kad1PO4 = 1.0f;
  eq.m.params.cnp.Kad2PO4 = 0.3f;
  eq.m.params.ss.des = {2.0f, 4.0f};
  eq.state(0, eq.m.cols.colPO4) = 0.3f;
  eq.state(0, eq.m.cols.colSSOL[0]) = 200.0f;
  nut::CALCPO4(eq.m, eq.ph, eq.cells);
  EXPECT_FLOAT_EQ(eq.step(0, eq.m.cols.colPIP), 0.0f);
}

// Denitrification: full rate without oxygen, half at DO = KN2, limited by the
// labile DOC it oxidises at 1.25 units of carbon per unit of nitrogen.
TEST(Nitrate, DenitrificationIsInhibitedByOxygenAndLimitedByCarbon) {
  struct Case {
    float DO, DOC, wantRate, wantDOC;
  };
  const float dt = 0.1f;
  const Case cases[] = {
      // potential 1.0/d (koN2 0.5 x NO3 2); DOC 0.1 allows only 0.8 x 0.1 / 0.1.
      {0.0f, 0.1f, -0.8f, 0.0f},
      {0.0f, 10.0f, -1.0f, 10.0f - 1.25f * 0.1f},
      {3.0f, 10.0f, -0.5f, 10.0f - 1.25f * 0.05f},
  };
  for (const auto& c : cases) {
    Column col(Options{.layers = 1, .inorganicC = true});
    auto& k = col.m.cols;
    col.m.run.DTday = dt;
    col.m.params.cnp.koN2 = 0.5f;
    col.m.params.cnp.vN2 = 1.07f;
    col.m.params.cnp.KN2 = 3.0f;
    col.m.nutrients.derived.nutDerivedOn = true;
    col.m.nutrients.derived.DENIT.assign(1, 0.0f);
    col.state(0, k.colNO3) = 2.0f;
    col.state(0, k.colNH4) = 1.0f;
    col.state(0, k.colDO) = c.DO;
    col.step(0, k.colDOC[0]) = c.DOC;
    col.step(0, k.colDON[0]) = 1.0f;
    nut::CALCNH4ANDNO3(col.m, col.ph, col.cells);
    EXPECT_NEAR(col.step(0, k.colNO3), 2.0f + dt * c.wantRate, 1e-6) << c.DO << " " << c.DOC;
    EXPECT_NEAR(col.step(0, k.colDOC[0]), c.wantDOC, 1e-6);
    // The carbon taken from DOC goes to DIC (as a rate) and the nitrogen leaves.
    EXPECT_NEAR(col.step(0, k.colDIC), -1.25f * c.wantRate, 1e-5);
    EXPECT_NEAR(col.m.nutrients.derived.DENIT[0], -dt * c.wantRate, 1e-6);
    EXPECT_FLOAT_EQ(col.step(0, k.colNH4), 1.0f);
  }
}

// NH4 takes its deficit from labile DON first, then NO3 from what is left.
TEST(Nitrate, FloorsBorrowFromDONInTurn) {
  Column col(Options{.layers = 1});
  auto& k = col.m.cols;
  col.m.run.DTday = 1.0f;
  col.step(0, k.colNH4) = -0.3f;
  col.step(0, k.colNO3) = -0.4f;
  col.step(0, k.colDOC[0]) = 1.0f;
  col.step(0, k.colDON[0]) = 0.5f;
  nut::CALCNH4ANDNO3(col.m, col.ph, col.cells);
  EXPECT_FLOAT_EQ(col.step(0, k.colNH4), kFloor);
  EXPECT_FLOAT_EQ(col.step(0, k.colNO3), kFloor);
  // 0.5 - 0.3 = 0.2 is not more than the nitrate deficit 0.4: kept.
  EXPECT_NEAR(col.step(0, k.colDON[0]), 0.2f, 1e-6);
}

// Without macroalgae each cell is closed as the denitrification walk comes
// to it; with them (here exchanging nothing) the columns are closed after
// their exchange. Both give the same values, bit for bit, whether the floors
// borrow or the carbon limits the denitrification.
TEST(Nitrate, ClosingInTheDenitrificationWalkMatchesClosingAfterIt) {
  struct Case {
    float NO3, NH4rate, NO3rate, DOC, DON, DO;
  };
  const Case cases[] = {
      {2.0f, 0.1f, 0.2f, 10.0f, 1.0f, 3.0f},    // nothing to borrow
      {0.5f, -0.3f, -0.1f, 10.0f, 0.5f, 0.0f},  // both borrow from DON
      {0.5f, -0.3f, -0.9f, 0.1f, 0.4f, 0.0f},   // DON runs short; carbon limits
      {-0.0f, -0.0f, 0.0f, 0.0f, 0.0f, 8.0f},   // empty
  };
  auto run = [](const Case& c, int nmac) {
    Column col(Options{.layers = 1, .inorganicC = true});
    auto& k = col.m.cols;
    col.m.run.DTday = 1.0f;
    col.m.config.nmac = nmac;
    col.m.params.cnp.koN2 = 0.5f;
    col.m.params.cnp.vN2 = 1.07f;
    col.m.params.cnp.KN2 = 3.0f;
    col.state(0, k.colNO3) = c.NO3;
    col.state(0, k.colDO) = c.DO;
    col.step(0, k.colNH4) = c.NH4rate;
    col.step(0, k.colNO3) = c.NO3rate;
    col.step(0, k.colDOC[0]) = c.DOC;
    col.step(0, k.colDON[0]) = c.DON;
    nut::CALCNH4ANDNO3(col.m, col.ph, col.cells);
    return std::vector<float>{col.step(0, k.colNH4), col.step(0, k.colNO3), col.step(0, k.colDON[0]),
                              col.step(0, k.colDOC[0]), col.step(0, k.colDIC)};
  };
  for (const auto& c : cases) {
    const auto walk = run(c, 0), after = run(c, 1);
    for (std::size_t i = 0; i < walk.size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(walk[i]), std::bit_cast<std::uint32_t>(after[i])) << c.NO3 << " " << i;
    }
  }
}

// POP decomposes from its start value but never more than the closed value
// holds; what it loses goes to DOP as a rate, even when negative.
TEST(OrganicNutrients, DecompositionIsLimitedByTheClosedValue) {
  struct Case {
    float rate, wantPOP, wantDOPRate;
  };
  const Case cases[] = {
      {0.0f, 0.9f, 0.1f},      // 0.1 of 1.0 decomposed over the day
      {-0.95f, 0.0f, 0.05f},   // only 0.05 left after the earlier losses
      {-1.2f, 0.0f, -0.2f},    // earlier processes removed more than there was
  };
  for (const auto& c : cases) {
    Column col(Options{.layers = 1});
    auto& k = col.m.cols;
    col.m.run.DTday = 1.0f;
    col.m.params.cnp.POPmax = {0.1f, 0.0f};
    col.m.params.bac.KDOB = 1.0f;
    col.m.params.bac.fanB = 1.0f;
    col.state(0, k.colPOP[0]) = 1.0f;
    col.step(0, k.colPOP[0]) = c.rate;
    nut::CALCPOP(col.m, col.ph, col.cells, col.points);
    EXPECT_NEAR(col.step(0, k.colPOP[0]), c.wantPOP, 1e-6) << c.rate;
    EXPECT_NEAR(col.step(0, k.colDOP[0]), c.wantDOPRate, 1e-6) << c.rate;
  }
}

// The bacterial limitation: oxygen factor (DO + fanB KDOB)/(DO + KDOB) unless
// the bacterial factor is smaller; DOP mineralises into phosphate.
TEST(OrganicNutrients, MineralisationFollowsTheBacterialLimitation) {
  Column col(Options{.layers = 2, .bacteria = true});
  auto& k = col.m.cols;
  col.m.run.DTday = 1.0f;
  auto& bac = col.m.params.bac;
  bac.fanB = 0.2f;
  bac.KDOB = 1.0f;
  bac.PbDOC = {0.5f, 0.0f};
  bac.kOCB = 1.0f;
  col.m.params.cnp.DOPmax = {0.1f, 0.0f};
  col.Fill(k.colDOP[0], 1.0f);
  col.state(0, k.colDO) = 0.0f;   // oxygen factor fanB = 0.2
  col.state(0, k.colBAC) = 1.0f;  // bacterial factor 0.25
  col.state(1, k.colDO) = 9.0f;   // oxygen factor 0.92
  col.state(1, k.colBAC) = 1.0f;
  nut::CALCDOP(col.m, col.ph, col.cells);
  EXPECT_NEAR(col.step(0, k.colPO4), 0.1f * 0.2f, 1e-6);
  EXPECT_NEAR(col.step(1, k.colPO4), 0.1f * 0.25f, 1e-6);
  EXPECT_NEAR(col.step(1, k.colDOP[0]), 1.0f - 0.025f, 1e-6);
}

// Every step's breakdown follows that step's temperatures and temperature
// response, whatever the order of the listed cells: nothing of an earlier
// step's bacterial temperature factor stays. A factor store smaller than the
// grid grows in the middle of a call and the cells after it still read it.
TEST(OrganicNutrients, MineralisationFollowsEachStepsTemperature) {
  Column col(Options{.layers = 2});
  auto& k = col.m.cols;
  col.m.run.DTday = 1.0f;
  col.m.params.cnp.DOPmax = {0.1f, 0.0f};
  float& vT = col.m.params.temperature.vT[peluna_params::kTempSlotBacteria];
  struct Case {
    float T0, T1, vT;
    bool bottomLast;     // the cells listed from the surface down
    bool smallStore = false;  // the factor store holds one cell only
  };
  for (const Case& c : {Case{20.0f, 20.0f, 1.1f, false}, Case{25.0f, 20.0f, 1.1f, false},
                        Case{25.0f, 20.0f, 1.2f, false}, Case{25.0f, 15.0f, 1.2f, false},
                        Case{25.0f, 15.0f, 1.2f, true}, Case{25.0f, 25.0f, 1.2f, true},
                        Case{25.0f, 15.0f, 1.1f, true, true}, Case{20.0f, 15.0f, 1.2f, false, true}}) {
    if (c.smallStore) {
      auto& store = col.m.nutrients.work.bacterialT;
      store.Size(1);
      store.T.shrink_to_fit();  // so that growing moves the values
      store.value.shrink_to_fit();
    }
    col.T[0] = c.T0;
    col.T[1] = c.T1;
    vT = c.vT;
    col.cells = c.bottomLast ? std::vector<int>{1, 0} : std::vector<int>{0, 1};
    col.m.WQ3F.a3d.Clear();
    col.Fill(k.colDOP[0], 1.0f);
    col.Fill(k.colDO, 1.0f);  // oxygen factor 1
    nut::CALCDOP(col.m, col.ph, col.cells);
    for (int r = 0; r < 2; ++r) {
      const float T = col.T[static_cast<std::size_t>(col.cells[static_cast<std::size_t>(r)])];
      const double want = 0.1 * std::pow(static_cast<double>(c.vT), T - 20.0);
      EXPECT_NEAR(col.step(r, k.colPO4), want, 1e-6 * want)
          << c.T0 << " " << c.T1 << " " << c.vT << " " << c.smallStore << " row " << r;
    }
  }
}

// The bacterial factors the breakdowns share are those worked out afresh,
// bit for bit, for every preference, as the inputs change one by one between
// calls: oxygen (a -0 included), bacteria, a temperature, the order of the
// cells, a constant, the temperature response, the bacteria switch, more
// preferences than are kept at once, and more cells than the memo was sized for.
// The factors of an element's four breakdowns taken in one call hold too,
// those found or worked out first included when a later one needs a slot and
// the memo is full (the first set after the single preferences finds its
// first preference in the slot taken over next).
TEST(OrganicNutrients, SharedBacterialFactorsMatchTheFullComputation) {
  Column col(Options{.layers = 3, .refractory = true, .bacteria = true});
  auto& k = col.m.cols;
  auto& bac = col.m.params.bac;
  bac.fanB = 0.2f;
  bac.KDOB = 1.0f;
  bac.kOCB = 0.7f;
  float& vT = col.m.params.temperature.vT[peluna_params::kTempSlotBacteria];
  vT = 1.1f;  // factors that follow the temperature
  col.T = {12.0f, 18.0f, 24.0f};
  col.Bind();
  for (int c = 0; c < 3; ++c) {
    col.state(c, k.colDO) = 0.5f + static_cast<float>(c);
    col.state(c, k.colBAC) = 0.1f * static_cast<float>(c + 1);
  }
  const std::vector<std::function<void()>> changes{
      [] {},
      [&] { col.state(1, k.colDO) = 3.0f; },
      [&] { col.state(0, k.colDO) = -0.0f; },
      [&] { col.state(0, k.colDO) = 0.0f; },
      [&] { col.state(2, k.colBAC) = 5.0f; },
      [&] { col.T[1] = 19.0f; },
      [&] { col.cells = {2, 0, 1}; },
      [&] { bac.KDOB = 2.0f; },
      [&] { vT = 1.07f; },
      [&] { col.m.sw.simBacteria = false; },
      [&] { col.m.sw.simBacteria = true; },
      [&] { col.m.nutrients.work.bacterialFactors.Size(2); },
  };
  auto expectFull = [&](nut::detail::BacterialFactorSpans shared, float pref, std::size_t c) {
    const std::size_t n = col.cells.size();
    std::vector<float> fT(n), fLim(n);
    nut::detail::BacterialTemperature(col.m, col.ph, col.cells, fT);
    nut::detail::BacterialLimit(col.m, col.cells, pref, fLim);
    ASSERT_EQ(shared.fT.size(), n);
    ASSERT_EQ(shared.fLim.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(shared.fT[i]), std::bit_cast<std::uint32_t>(fT[i]))
          << "change " << c << " pref " << pref << " cell " << i;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(shared.fLim[i]), std::bit_cast<std::uint32_t>(fLim[i]))
          << "change " << c << " pref " << pref << " cell " << i;
    }
  };
  const float prefs[] = {0.5f, 0.9f, 0.5f, 0.3f, 0.1f, 0.05f, 0.9f, 0.5f};
  struct Set {
    peluna_params::PoolArray POC, DOC;
  };
  const Set sets[] = {{{0.3f, 0.7f}, {0.05f, 0.9f}}, {{0.1f, 0.5f}, {0.3f, 0.7f}}, {{0.9f, 0.9f}, {0.9f, 0.2f}}};
  for (std::size_t c = 0; c < changes.size(); ++c) {
    changes[c]();
    // The full computation neither reads nor changes the memo.
    for (const float pref : prefs) expectFull(nut::detail::BacterialFactors(col.m, col.ph, col.cells, pref), pref, c);
    for (const auto& set : sets) {
      bac.PbPOC = set.POC;
      bac.PbDOC = set.DOC;
      const auto all = nut::detail::OrganicBreakdownFactors(col.m, col.ph, col.cells);
      for (std::size_t p = 0; p < 2; ++p) {
        expectFull(all.Particulate(p), set.POC[p], c);
        expectFull(all.Dissolved(p), set.DOC[p], c);
      }
    }
  }
}

// POP of the first fraction lifts from the bed above a critical stress of
// 0.1, half of the settled matter counting.
void LetPOPResuspend(Column& col) {
  auto& k = col.m.cols;
  col.m.resuspension.alpPOM = {1.0e-3f, 0.0f};
  col.m.resuspension.KTPOM = {1.0f, 0.0f};
  col.m.params.cnp.tcPOM = {0.1f, 0.0f};
  k.sedFraction[static_cast<std::size_t>(k.colPOP[0] - 1)] = 0.5f;
}

// Settled POP lifted by the bottom stress reaches the bottom cell as a
// concentration; the sediment loses the same mass (a debit that is kept).
TEST(OrganicNutrients, ResuspensionConservesMass) {
  Column col(Options{.layers = 2});
  auto& k = col.m.cols;
  LetPOPResuspend(col);
  col.stress = {0.3f, 0.05f};  // point 1 stays below the critical stress
  col.Bind();
  for (int p = 0; p < 2; ++p) col.m.WQ3D.sed(p, k.colPOP[0]) = 50.0f;
  col.m.WQ3F.sed(0, k.colPOP[0]) = -1.0f;  // an earlier debit of the step
  nut::CALCPOP(col.m, col.ph, col.cells, col.points);
  const float gained = col.step(0, k.colPOP[0]) * col.DZ[0] * col.area[0];
  const float lost = -(col.m.WQ3F.sed(0, k.colPOP[0]) + 1.0f);
  EXPECT_GT(gained, 0.0f);
  EXPECT_NEAR(gained, lost, 1e-4f * lost);
  EXPECT_FLOAT_EQ(col.step(1, k.colPOP[0]), 0.0f);
  EXPECT_FLOAT_EQ(col.m.WQ3F.sed(1, k.colPOP[0]), 0.0f);

  // A bottom cell without thickness receives nothing (none of what the
  // call before lifted into it either) and the matter stays.
  col.DZ = {0.0f, 1.0f};
  col.Bind();
  col.m.WQ3F.a3d.Clear();
  col.m.WQ3F.sed.Clear();
  nut::CALCPOP(col.m, col.ph, col.cells, col.points);
  EXPECT_FLOAT_EQ(col.m.WQ3F.sed(0, k.colPOP[0]), 0.0f);
  EXPECT_FLOAT_EQ(col.step(0, k.colPOP[0]), 0.0f);
}

// The quick ways of resuspension give what the point-by-point arithmetic
// gives, bit for bit, a -0 entry of the step turned into +0 included: every
// stress below the critical one; every flux +0, with a stressed point whose
// store is empty or without a rate; and a stressed point that lifts, where
// only the stressed points are worked out. A NaN sediment area under a
// bottom cell without thickness changes no value but takes the
// point-by-point way.
TEST(OrganicNutrients, ResuspensionBelowTheCriticalStressMatchesTheFullArithmetic) {
  struct Case {
    const char* name;
    float stress1;  // of point 1; the others stay below the critical stress
    float store1;   // settled at point 1
    float rate;     // of the first fraction
  };
  auto run = [](const Case& c, float areaOfDryPoint) {
    Column col(Options{.layers = 3});
    auto& k = col.m.cols;
    LetPOPResuspend(col);
    col.m.resuspension.alpPOM[0] = c.rate;
    col.stress = {0.05f, c.stress1, 0.099f};
    col.DZ = {1.0f, 2.0f, 0.0f};
    col.sedArea[2] = areaOfDryPoint;
    col.Bind();
    for (int p = 0; p < 3; ++p) col.m.WQ3D.sed(p, k.colPOP[0]) = 50.0f;
    col.m.WQ3D.sed(1, k.colPOP[0]) = c.store1;
    col.m.WQ3F.sed(0, k.colPOP[0]) = -0.0f;
    col.m.WQ3F.sed(1, k.colPOP[0]) = -1.0f;
    // Closed values -0 (kept so by a decomposition rate of -0), +0 and 3.
    col.m.params.cnp.POPmax = {-0.0f, 0.0f};
    col.state(0, k.colPOP[0]) = -0.0f;
    col.step(0, k.colPOP[0]) = -0.0f;
    col.state(2, k.colPOP[0]) = 3.0f;
    nut::CALCPOP(col.m, col.ph, col.cells, col.points);
    std::vector<float> out;
    for (int r = 0; r < 3; ++r) {
      out.push_back(col.step(r, k.colPOP[0]));
      out.push_back(col.m.WQ3F.sed(r, k.colPOP[0]));
    }
    return out;
  };
  const Case cases[] = {{"below", 0.0f, 50.0f, 1.0e-3f},
                        {"stressed empty point", 0.5f, 0.0f, 1.0e-3f},
                        {"no rate", 0.5f, 50.0f, 0.0f},
                        {"lifting", 0.5f, 50.0f, 1.0e-3f}};
  for (const auto& c : cases) {
    const auto quick = run(c, 20.0f);
    const auto full = run(c, std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ(quick.size(), full.size());
    for (std::size_t i = 0; i < quick.size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(quick[i]), std::bit_cast<std::uint32_t>(full[i])) << c.name << " " << i;
    }
    EXPECT_FALSE(std::signbit(quick[0])) << c.name;  // -0 + +0 is +0
    EXPECT_TRUE(std::signbit(quick[1])) << c.name;   // the store stays -0
    EXPECT_EQ(quick[4], 3.0f) << c.name;
    const bool lifts = std::string_view(c.name) == "lifting";
    // Only the lifting point's store and bottom cell change.
    if (lifts) {
      EXPECT_LT(quick[3], -1.0f);
      EXPECT_GT(quick[2], 0.0f);
    } else {
      EXPECT_EQ(quick[3], -1.0f) << c.name;
      EXPECT_EQ(quick[2], 0.0f) << c.name;
    }
  }
}

// PIP rises with suspended solids 1 and 2 in proportion to its share of their
// settled amount, never more than the point holds.
TEST(ParticulateInorganic, ResuspensionFollowsTheSolids) {
  Column col(Options{.layers = 1, .solids = true});
  auto& k = col.m.cols;
  col.m.resuspension.alpSS = {1.0f, 1.0f};
  col.m.resuspension.KTSS = {0.0f, 0.0f};
  col.m.params.ss.tcs = {0.1f, 0.1f};
  k.sedFraction[static_cast<std::size_t>(k.colSSOL[0] - 1)] = 1.0f;
  k.sedFraction[static_cast<std::size_t>(k.colSSOL[1] - 1)] = 1.0f;
  col.stress = {10.0f};
  col.Bind();
  auto& sed = col.m.WQ3D.sed;
  sed(0, k.colSSOL[0]) = 100.0f;
  sed(0, k.colSSOL[1]) = 100.0f;
  sed(0, k.colPIP) = 4.0f;
  nut::CALCPIP(col.m, col.ph, col.cells, col.points);
  // The solids' flux is capped at lifting all of them in one step, so the
  // whole settled PIP rises: 4 g into 100 m^3.
  EXPECT_NEAR(col.m.WQ3F.sed(0, k.colPIP), -4.0f, 1e-5);
  EXPECT_NEAR(col.step(0, k.colPIP), 4.0f / (col.DZ[0] * col.area[0]), 1e-6);

  // Without settled solids nothing rises, whatever PIP is settled.
  Column none(Options{.layers = 1, .solids = true});
  none.m.resuspension.alpSS = {1.0f, 1.0f};
  none.stress = {10.0f};
  none.Bind();
  none.m.WQ3D.sed(0, none.m.cols.colPIP) = 4.0f;
  nut::CALCPIP(none.m, none.ph, none.cells, none.points);
  EXPECT_FLOAT_EQ(none.m.WQ3F.sed(0, none.m.cols.colPIP), 0.0f);
}

// Silica is closed and floored without borrowing.
TEST(Silica, ClosesAndFloors) {
  Column col(Options{.layers = 2, .silica = true});
  auto& k = col.m.cols;
  col.m.run.DTday = 0.5f;
  col.state(0, k.colSiO2) = 1.0f;
  col.state(1, k.colSiO2) = 1.0f;
  col.step(0, k.colSiO2) = -1.0f;
  col.step(1, k.colSiO2) = -4.0f;
  nut::SILICA(col.m, col.ph, col.cells);
  EXPECT_FLOAT_EQ(col.step(0, k.colSiO2), 0.5f);
  EXPECT_FLOAT_EQ(col.step(1, k.colSiO2), kFloor);
}

// The rates, half-saturations and temperature factor of the static
// releases of P and N that the release tests below share.
void SetStaticReleases(auto& sp) {
  sp.Thetased = 1.08f;
  sp.Smppo4 = 0.4f, sp.KDOSpo4 = 2.0f;
  sp.SmpdopL = 0.1f, sp.KDOSdop = 1.0f;
  sp.Smpnh4 = 0.6f, sp.KDOSnh4 = 2.0f;
  sp.Smpno3 = 0.3f, sp.KDOSno3 = 1.0f;
  sp.SmpdonL = 0.2f, sp.KDOSdon = 1.0f;
}

// The static sediment releases and the air-water CO2 exchange need services
// that are not built yet: such configurations are refused by name.
TEST(Services, StaticReleasesAreRequestedFromTheSediment) {
  Column col(Options{.layers = 2, .candi = false});
  peluna_sediment::ConfigureStaticSediment(col.m.sediment, 2, col.m.cols.na3d);
  SetStaticReleases(col.m.params.sediment);
  const auto& c = col.m.cols;
  col.m.WQ3D.a3d(0, c.colDO) = 1.0f;   // DO + NO3 = 2: half the PO4 and NH4 release
  col.m.WQ3D.a3d(0, c.colNO3) = 1.0f;  // and nitrate's own oxidant is DO alone
  col.m.WQ3D.a3d(1, c.colDO) = 0.0f;
  col.T[1] = 10.0f;
  col.m.sediment.XFlux(c.colPO4) = 0.7f;  // what the last sediment step exchanged
  col.ph.printStep = true;
  nut::PHOSPHORUSSEDFLUX(col.m, col.ph, col.cells);
  nut::NITROGENSEDFLUX(col.m, col.ph, col.cells);
  const auto& s = col.m.sediment;
  const float cold = std::pow(1.08f, -10.0f);
  EXPECT_FLOAT_EQ(s.DissFlux(0, c.colPO4), 0.2f);
  EXPECT_FLOAT_EQ(s.DissFlux(1, c.colPO4), 0.4f * cold);
  EXPECT_FLOAT_EQ(s.DissFlux(0, c.colDOP[0]), 0.05f);
  EXPECT_FLOAT_EQ(s.DissFlux(0, c.colNH4), 0.3f);
  EXPECT_FLOAT_EQ(s.DissFlux(0, c.colNO3), 0.15f + 0.3f);  // the ammonium-based term with oxygen
  EXPECT_FLOAT_EQ(s.DissFlux(1, c.colNO3), 0.3f * cold);
  EXPECT_FLOAT_EQ(s.DissFlux(0, c.colDON[0]), 0.1f);
  EXPECT_FLOAT_EQ(col.m.nutrients.nut.PO4SedRel.ts, 0.7f);

  // With the layered diagenesis model nothing is requested.
  Column candi(Options{.layers = 1});
  nut::PHOSPHORUSSEDFLUX(candi.m, candi.ph, candi.cells);
  EXPECT_TRUE(candi.m.sediment.DissFluxRates.empty());
}


// The nutrient step takes the releases' oxidants once for all its releases:
// the sediment is asked for what the routines ask for when each takes its
// own, and the step record ends the same, bit for bit.
TEST(Services, OneStepsReleasesMatchEachRoutinesOwn) {
  auto run = [](bool wholeStep) {
    Column col(Options{.layers = 3, .silica = true, .candi = false});
    peluna_sediment::ConfigureStaticSediment(col.m.sediment, 3, col.m.cols.na3d);
    auto& sp = col.m.params.sediment;
    SetStaticReleases(sp);
    sp.Smpsi = 0.5f, sp.KDOSsi = 1.5f;
    const auto& c = col.m.cols;
    const float DO[] = {1.0f, 0.0f, -0.0f}, NO3[] = {1.0f, 0.5f, 0.0f};
    for (int k = 0; k < 3; ++k) {
      col.state(k, c.colDO) = DO[k];
      col.state(k, c.colNO3) = NO3[k];
      col.state(k, c.colNH4) = 0.2f;
      col.state(k, c.colPON[0]) = 1.0f;
      col.state(k, c.colDON[0]) = 0.5f;
    }
    col.T[1] = 10.0f;
    if (wholeStep) {
      nut::DONUTRIENTS(col.m, col.ph, col.cells, col.points);
    } else {
      nut::PHOSPHORUS(col.m, col.ph, col.cells, col.points);
      nut::NITROGEN(col.m, col.ph, col.cells, col.points);
      nut::SILICA(col.m, col.ph, col.cells);
    }
    // First the silica release under the anoxic cell, held back by oxygen alone.
    std::vector<float> out{col.m.sediment.DissFlux(1, c.colSiO2)};
    out.insert(out.end(), col.m.sediment.DissFluxRates.begin(), col.m.sediment.DissFluxRates.end());
    for (int k = 0; k < 3; ++k) {
      for (int v = 1; v <= c.na3d; ++v) out.push_back(col.step(k, v));
    }
    return out;
  };
  const auto whole = run(true), apart = run(false);
  ASSERT_EQ(whole.size(), apart.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(whole[i]), std::bit_cast<std::uint32_t>(apart[i])) << i;
  }
  EXPECT_FLOAT_EQ(whole[0], 0.5f * std::pow(1.08f, -10.0f));
}

}  // namespace

namespace {

// The progress lines of a routine, with those of the resuspension it calls.
TEST(DebugLines, ParticulateRoutinesReportTheirStages) {
  Column col(Options{.layers = 1, .solids = true});
  std::ostringstream debug;
  col.m.debug.file = &debug;
  col.m.debug.currentStep = 1;
  nut::CALCPIP(col.m, col.ph, col.cells, col.points);
  nut::CALCPOP(col.m, col.ph, col.cells, col.points);
  const std::vector<std::string> want = {
      "Start PIP updates",
      "      Start resuspension routine...",
      "      resuspension routine OK",
      "      Start resuspension routine...",
      "      resuspension routine OK",
      "    PIP resuspension OK",
      "PIP update OK",
      "",
      "Start POP updates",
      "     POP decomposition OK",
      "      Start resuspension routine...",
      "      resuspension routine OK",
      "    POP resuspension OK",
      "    POP update OK",
  };
  EXPECT_EQ(testsupport::Lines(debug.str()), want);
}

}  // namespace
