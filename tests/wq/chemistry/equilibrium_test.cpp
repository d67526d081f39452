#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "testchemdb.hpp"
#include "wq/chemistry/gcsolver_internal.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"

using testsupport::Capture;
namespace pg = peluna_gcsolver;

namespace {

constexpr double kMolWeightC = 12.011;   // g mol-1, DIC as carbon
constexpr double kMolWeightCa = 40.078;

// A cell of the carbonate system configured as {"DIC", "Ca"} without
// nutrients: D = DIC (mg C/L), Ca (mg/L), pH, pe, CHGBAL.
enum { kDIC, kCa, kPH, kPE, kCHGBAL };

pg::GeochemSystem CarbonateSystem(std::vector<std::string> phases = {}) {
  pg::GeochemSystem gc;
  auto o = Capture([&] {
    pg::ConfigureGeochem(gc, chemtest::TestDatabase(), {{"DIC", "Ca"}, std::move(phases), false, false});
  });
  EXPECT_FALSE(o.stopped) << o.stopMessage;
  return gc;
}

std::vector<double> CarbonateCell(double dic_mol, double ca_mol, double pH, double pe = 12.0) {
  return {dic_mol * kMolWeightC * 1000.0, ca_mol * kMolWeightCa * 1000.0, pH, pe, 0.0};
}

const pg::AqueousSpecies& Species(const pg::GeochemSystem& gc, const std::string& name) {
  for (const auto& s : gc.allSpecies) {
    if (s.Name == name) return s;
  }
  throw std::runtime_error("no species " + name);
}

double K(const pg::GeochemSystem& gc, const std::string& name) { return std::pow(10.0, Species(gc, name).logK); }

// Speciation of Ca and carbonate at a fixed pH, worked out the textbook way:
// mass action with the activity coefficients of the ionic strength, the
// mass balances of calcium and carbon solved for the free activities, and
// the ionic strength and the activity of water iterated to a fixed point.
std::map<std::string, double> TextbookSpeciation(const pg::GeochemSystem& gc, double ca_T, double c_T, double pH,
                                                 double temperature) {
  const auto dh = pg::DebyeHuckelConstants(temperature);
  const double aH = std::pow(10.0, -pH);
  double aCa = ca_T, aCO3 = c_T, I = 2.0 * (ca_T + c_T), aw = 1.0;
  std::map<std::string, double> m;
  for (int pass = 0; pass < 400; ++pass) {
    const double g0 = std::pow(10.0, 0.1 * I);
    const double g1 = std::pow(10.0, pg::GAMMADAVIES(1, I, dh.A));
    const double g2 = std::pow(10.0, pg::GAMMADAVIES(2, I, dh.A));
    const double gH = std::pow(10.0, pg::GAMMAWATEQDH(1, I, dh.A, dh.B));
    aCa = ca_T / (1.0 / g2 + K(gc, "CaCO3") * aCO3 / g0 + K(gc, "CaHCO3+") * aCO3 * aH / g1 +
                  K(gc, "CaOH+") * aw / (aH * g1));
    aCO3 = c_T / (1.0 / g2 + K(gc, "HCO3-") * aH / g1 + K(gc, "H2CO3") * aH * aH / g0 + K(gc, "CaCO3") * aCa / g0 +
                  K(gc, "CaHCO3+") * aCa * aH / g1);
    m["H+"] = aH / gH;
    m["OH-"] = K(gc, "OH-") * aw / (aH * g1);
    m["CO3-2"] = aCO3 / g2;
    m["HCO3-"] = K(gc, "HCO3-") * aCO3 * aH / g1;
    m["H2CO3"] = K(gc, "H2CO3") * aCO3 * aH * aH / g0;
    m["Ca+2"] = aCa / g2;
    m["CaCO3"] = K(gc, "CaCO3") * aCa * aCO3 / g0;
    m["CaHCO3+"] = K(gc, "CaHCO3+") * aCa * aCO3 * aH / g1;
    m["CaOH+"] = K(gc, "CaOH+") * aCa * aw / (aH * g1);
    double sumZ2 = 0.0, sumM = 0.0;
    for (const auto& [name, moles] : m) {
      const int z = Species(gc, name).Charge;
      sumZ2 += z * z * moles;
      sumM += moles;
    }
    I = 0.5 * sumZ2;
    aw = 1.0 - 0.017000000923871994 * sumM;
  }
  return m;
}

// Moles of a component in a cell: dissolved (mg/L) plus a phase (moles).
double CalciumMoles(const std::vector<double>& D, const std::vector<double>& P) {
  return D[kCa] / (kMolWeightCa * 1000.0) + (P.empty() ? 0.0 : P[0]);
}
double CarbonMoles(const std::vector<double>& D, const std::vector<double>& P) {
  return D[kDIC] / (kMolWeightC * 1000.0) + (P.empty() ? 0.0 : P[0]);
}

// The mass balances (and the charge balance when it was solved) of the last
// solve hold.
void ExpectBalancesClosed(const pg::GeochemSystem& gc) {
  for (const auto& c : gc.allComponents) {
    if (c.CompType != pg::kMassBalance && c.CompType != pg::kChargeBalance) continue;
    if (c.eqIndex == pg::kNone) continue;
    double sum = 0.0;
    for (const auto& s : gc.allSpecies) {
      sum += (c.CompType == pg::kMassBalance ? s.Stoich[c.CompIndex] : s.Charge) * s.Moles;
    }
    EXPECT_NEAR(sum, c.Total, 1e-12) << c.EltName;
  }
}

// Bit pattern of a double: equal patterns are the same value to the last bit.
std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every entry buildJacobian writes for the current equation set is the one
// JacobianEntry computes from its definition.
void ExpectJacobianAsDefined(pg::GeochemSystem& gc, const std::string& what) {
  pg::buildJacobian(gc);
  const pg::Tableau q = pg::TableauOf(gc);
  for (int p = 0; p < gc.numEquations; ++p) {
    const pg::GeochemComponent& row = pg::Member(gc, p);
    for (int j = 0; j < gc.numEquations; ++j) {
      const pg::GeochemComponent& col = pg::Member(gc, j);
      EXPECT_EQ(Bits(q(row.eqIndex, j)), Bits(pg::JacobianEntry(gc, row, col)))
          << what << ": row " << row.CompName << ", column " << col.CompName;
    }
  }
}

}  // namespace

TEST(GeochemEquilibrium, JacobianOfEveryEquationSetAsDefined) {
  auto gc = CarbonateSystem({"Calcite"});
  auto D = CarbonateCell(3.0e-3, 2.0e-3, 8.3);
  std::vector<double> P = {0.0};
  Capture([&] { pg::EquilibrateInitialCell(gc, D, P, 20.0, pg::kMassUnits, 1); });
  ExpectJacobianAsDefined(gc, "speciation, pH held");

  // New amounts and a new activity of water within the same equation set.
  for (auto& s : gc.allSpecies) s.Moles *= 1.5;
  pg::MasterLogAct(gc, gc.waterActivityComp) -= 0.01;
  pg::UPDATEGAMMAS(gc, 2.0e-3);
  ExpectJacobianAsDefined(gc, "speciation, pH held, new amounts");

  // The run's equilibration ends in the batch reaction: phase rows and
  // columns, pe and the mass of water.
  Capture([&] { pg::EquilibrateCell(gc, D, P, 20.0, 0.0, pg::kMassUnits, 1); });
  ASSERT_EQ(gc.batchStage, 1);
  ExpectJacobianAsDefined(gc, "batch reaction");
  P[0] = 0.0;
  Capture([&] { pg::EquilibrateCell(gc, D, P, 20.0, 0.0, pg::kMassUnits, 1); });
  ExpectJacobianAsDefined(gc, "batch reaction without calcite");

  // Back to a speciation that solves for pH.
  gc.batchStage = 0;
  gc.fixedPH = 0;
  gc.numEquations = gc.numGeoComponents + 3;
  gc.nEQLEqs = gc.numEquations - 1;
  gc.nOPTEqs = 1;
  gc.nINEQEqs = 0;
  pg::SETEQINDICIESFORSPECIATION(gc);
  ExpectJacobianAsDefined(gc, "speciation");

  // An amount that is not finite spoils every sum over the species, also
  // where its coefficient is 0.
  for (auto& s : gc.allSpecies) {
    if (s.Name == "OH-") s.Moles = std::numeric_limits<double>::infinity();
  }
  ExpectJacobianAsDefined(gc, "speciation, an amount not finite");
}

TEST(GeochemEquilibrium, SpeciesAmountsFromTheActivitiesOfTheirComponents) {
  auto gc = CarbonateSystem({"Calcite"});
  for (std::size_t k = 0; k < gc.allSpecies.size(); ++k) {
    auto& s = gc.allSpecies[k];
    s.logAct = -2.0 - 0.37 * static_cast<double>(k);
    s.loggamma = -0.013 * static_cast<double>(k);
    s.Moles = 0.25;
  }
  gc.waterMass = 0.97;
  pg::UPDATESPECIESMOLES(gc);
  for (const auto& s : gc.allSpecies) {
    if (s.role != pg::SpeciesRole::Ordinary) {
      EXPECT_EQ(s.Moles, 0.25) << s.Name;  // water and e- are left alone
      continue;
    }
    // log K - log gamma + the activity of every component the species holds.
    double lm = s.logK - s.loggamma;
    for (const auto& c : gc.allComponents) {
      if (!pg::CarriesActivity(c)) continue;
      const float nu = s.Stoich[static_cast<std::size_t>(c.CompIndex)];
      if (nu != 0.0f) lm += nu * gc.allSpecies[static_cast<std::size_t>(c.masterSpecies)].logAct;
    }
    EXPECT_EQ(Bits(s.Moles), Bits(pg::Antilog10(lm) / gc.waterMass)) << s.Name;
  }
}

// The left-hand sides of the fixed records, whose sums over the species are
// taken in one pass, against each record's own sum as defined.
TEST(GeochemEquilibrium, RecordSumsOverTheSpeciesAsDefined) {
  auto gc = CarbonateSystem({"Calcite"});
  gc.waterMass = 0.93;
  double moles = 3.0e-4;
  for (auto& s : gc.allSpecies) s.Moles = (moles *= -2.9);  // of both signs and every size
  pg::MOLEBALANCESUMS(gc);
  auto sum = [&](auto term) {
    double v = 0.0;
    for (const auto& s : gc.allSpecies) v += term(s);
    return v;
  };
  using S = pg::AqueousSpecies;
  const double expected[] = {
      pg::UPDATEIONICSTRENGTH(gc),
      sum([](const S& s) { return s.Charge * s.Moles; }),
      sum([](const S& s) { return s.role == pg::SpeciesRole::Ordinary ? s.Moles : 0.0; }) * -0.017000000923871994,
      sum([](const S& s) { return s.HStoich * s.Moles; }),
      sum([](const S& s) { return s.H2OStoich * s.Moles; }),
  };
  const int records[] = {gc.ionicStrengthComp, gc.chargeBalanceComp, gc.waterActivityComp, gc.hydrogenMassComp,
                         gc.oxygenMassComp};
  for (std::size_t k = 0; k < std::size(records); ++k) {
    const auto& c = gc.allComponents[static_cast<std::size_t>(records[k])];
    EXPECT_EQ(Bits(c.Value), Bits(expected[k])) << c.CompName;
  }
}

TEST(GeochemEquilibrium, CarbonateSpeciationAtFixedPH) {
  auto gc = CarbonateSystem();
  for (double pH : {6.5, 8.0, 9.5}) {
    for (double temperature : {5.0, 25.0}) {
      const double ca = 1.0e-3, c = 2.0e-3;
      // pe 4: dissolved oxygen and hydrogen are negligible.
      auto D = CarbonateCell(c, ca, pH, 4.0);
      std::vector<double> P;
      auto o = Capture([&] { EXPECT_TRUE(pg::EquilibrateInitialCell(gc, D, P, temperature, pg::kMassUnits, 1)); });
      ASSERT_FALSE(o.stopped) << o.stopMessage;
      const auto expected = TextbookSpeciation(gc, ca, c, pH, temperature);
      for (const auto& [name, moles] : expected) {
        EXPECT_NEAR(Species(gc, name).Moles, moles, 1e-6 * moles) << name << " at pH " << pH << ", " << temperature;
      }
      // pH and the totals stay; the charge imbalance is recorded.
      EXPECT_DOUBLE_EQ(D[kPH], pH);
      EXPECT_NEAR(D[kCa], ca * kMolWeightCa * 1000.0, 1e-9);
      EXPECT_NEAR(D[kDIC], c * kMolWeightC * 1000.0, 1e-9);
      double charge = 0.0;
      for (const auto& [name, moles] : expected) charge += Species(gc, name).Charge * moles;
      EXPECT_NEAR(D[kCHGBAL], charge, 1e-6 * std::fabs(charge) + 1e-12);
      ExpectBalancesClosed(gc);
    }
  }
}

TEST(GeochemEquilibrium, RunEquilibrationOfUnchangedWaterKeepsPH) {
  auto gc = CarbonateSystem();
  auto D = CarbonateCell(2.5e-3, 1.2e-3, 7.7);
  std::vector<double> P;
  Capture([&] { pg::EquilibrateInitialCell(gc, D, P, 12.0, pg::kMassUnits, 1); });
  auto before = D;
  auto o = Capture([&] { EXPECT_TRUE(pg::EquilibrateCell(gc, D, P, 12.0, 0.0, pg::kMassUnits, 1)); });
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  EXPECT_NEAR(D[kPH], 7.7, 1e-9);
  EXPECT_NEAR(D[kDIC], before[kDIC], 1e-9);
  EXPECT_NEAR(D[kCa], before[kCa], 1e-9);
  EXPECT_EQ(D[kCHGBAL], before[kCHGBAL]);

  // Adding a strong base (a more negative stored imbalance means fewer
  // protons) raises the pH.
  D[kCHGBAL] -= 1.0e-4;
  Capture([&] { EXPECT_TRUE(pg::EquilibrateCell(gc, D, P, 12.0, 0.0, pg::kMassUnits, 1)); });
  EXPECT_GT(D[kPH], 7.7);
  ExpectBalancesClosed(gc);
}

TEST(GeochemEquilibrium, SupersaturatedWaterPrecipitatesCalcite) {
  auto gc = CarbonateSystem({"Calcite"});
  auto D = CarbonateCell(3.0e-3, 2.0e-3, 8.3);
  std::vector<double> P = {0.0};
  Capture([&] { pg::EquilibrateInitialCell(gc, D, P, 20.0, pg::kMassUnits, 4); });
  const double ca0 = CalciumMoles(D, P), c0 = CarbonMoles(D, P);
  const double chgbal = D[kCHGBAL];

  auto o = Capture([&] { EXPECT_TRUE(pg::EquilibrateCell(gc, D, P, 20.0, 0.0, pg::kMassUnits, 4)); });
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  EXPECT_GT(P[0], 1.0e-4);                         // calcite formed
  EXPECT_NEAR(pg::CALCSIFORPP(gc, 1), 0.0, 1e-9);  // and the water is saturated
  EXPECT_EQ(pg::CALCSIFORPP(gc, 2), -999.0);
  EXPECT_NEAR(CalciumMoles(D, P), ca0, 1e-12);
  EXPECT_NEAR(CarbonMoles(D, P), c0, 1e-12);
  EXPECT_LT(D[kPH], 8.3);  // precipitation releases protons
  EXPECT_EQ(D[kCHGBAL], chgbal);
  ExpectBalancesClosed(gc);
  const auto& ca = Species(gc, "Ca+2");
  const auto& co3 = Species(gc, "CO3-2");
  EXPECT_NEAR(ca.logAct + co3.logAct, gc.allComponents.back().PPData->logK, 1e-9);

  // Equilibrated water stays as it is.
  const auto settled = D;
  const double calcite = P[0];
  Capture([&] { EXPECT_TRUE(pg::EquilibrateCell(gc, D, P, 20.0, 0.0, pg::kMassUnits, 4)); });
  EXPECT_NEAR(P[0], calcite, 1e-10);
  EXPECT_NEAR(D[kPH], settled[kPH], 1e-8);
}

TEST(GeochemEquilibrium, UndersaturatedWaterDissolvesCalcite) {
  auto gc = CarbonateSystem({"Calcite"});
  // Enough calcite to saturate the water: some of it dissolves.
  auto D = CarbonateCell(1.0e-3, 0.2e-3, 7.0);
  std::vector<double> P = {0.0};
  Capture([&] { pg::EquilibrateInitialCell(gc, D, P, 20.0, pg::kMassUnits, 1); });
  P[0] = 5.0e-3;
  const double ca0 = CalciumMoles(D, P), c0 = CarbonMoles(D, P);
  Capture([&] { EXPECT_TRUE(pg::EquilibrateCell(gc, D, P, 20.0, 0.0, pg::kMassUnits, 1)); });
  EXPECT_GT(P[0], 0.0);
  EXPECT_LT(P[0], 5.0e-3);
  EXPECT_NEAR(pg::CALCSIFORPP(gc, 1), 0.0, 1e-9);
  EXPECT_NEAR(CalciumMoles(D, P), ca0, 1e-12);
  EXPECT_NEAR(CarbonMoles(D, P), c0, 1e-12);
  EXPECT_GT(D[kPH], 7.0);

  // Too little calcite: all of it dissolves and the water stays undersaturated.
  D = CarbonateCell(1.0e-3, 0.2e-3, 7.0);
  P = {0.0};
  Capture([&] { pg::EquilibrateInitialCell(gc, D, P, 20.0, pg::kMassUnits, 1); });
  P[0] = 1.0e-5;
  const double ca1 = CalciumMoles(D, P);
  Capture([&] { EXPECT_TRUE(pg::EquilibrateCell(gc, D, P, 20.0, 0.0, pg::kMassUnits, 1)); });
  EXPECT_NEAR(P[0], 0.0, 1e-15);
  EXPECT_LT(pg::CALCSIFORPP(gc, 1), -0.1);
  EXPECT_NEAR(CalciumMoles(D, P), ca1, 1e-12);
}

TEST(GeochemEquilibrium, FailedSolveLeavesTheCellUnchanged) {
  // Calcium without any anion: no pH can give the cell a negative charge
  // imbalance.
  pg::ChemDatabase db;
  chemtest::AddComponent(db, "H2O", "H2O", 18.016, 0);
  chemtest::AddComponent(db, "H", "H+", 1.008, 1);
  chemtest::AddComponent(db, "e", "e-", 0.0, -1);
  chemtest::AddComponent(db, "Ca", "Ca+2", 40.078, 2);
  chemtest::AddSpecies(db, "H2O", 0, 0.0, 0.0, {{"H2O", 1.0f}});
  chemtest::AddSpecies(db, "H+", 1, 0.0, 0.0, {{"H+", 1.0f}});
  chemtest::AddSpecies(db, "e-", -1, 0.0, 0.0, {{"e-", 1.0f}});
  chemtest::AddSpecies(db, "Ca+2", 2, 0.0, 0.0, {{"Ca+2", 1.0f}});

  pg::GeochemSystem gc;
  Capture([&] { pg::ConfigureGeochem(gc, db, {{"Ca"}, {}, false, false}); });
  std::vector<double> D = {40.078, 7.0, 4.0, -1.0e-3};  // Ca, pH, pe, CHGBAL
  std::vector<double> P;
  const auto before = D;
  auto o = Capture([&] { EXPECT_FALSE(pg::EquilibrateCell(gc, D, P, 15.0, 0.0, pg::kMassUnits, 7)); });
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  EXPECT_EQ(D, before);
  auto lines = testsupport::Lines(o.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], " Convergence failure, in cell:            7");
  EXPECT_EQ(lines.back(), " Cell molalities are being set to the previous time step.");
  EXPECT_NE(o.out.find(" Non-convergence by ITMAX:          150"), std::string::npos);
  EXPECT_NE(o.out.find(" Component Type & Name:            4 CHARGEBAL"), std::string::npos);

  // A failed start-up solve is not used either: a pH of -2 in the initial
  // data leaves a solution of ionic strength beyond any convergence.
  auto gx = CarbonateSystem();
  D = CarbonateCell(1.0e-3, 1.0e-3, -2.0);
  const auto start = D;
  o = Capture([&] { EXPECT_FALSE(pg::EquilibrateInitialCell(gx, D, P, 15.0, pg::kMassUnits, 3)); });
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  EXPECT_EQ(D, start);
  EXPECT_NE(o.out.find(" Convergence failure, in cell:            3\n The cell keeps its initial values."),
            std::string::npos);
}

TEST(GeochemEquilibrium, FirstGuessesThatNeverSettleStopNamingTheCell) {
  auto gc = CarbonateSystem();
  auto D = CarbonateCell(2.0e-3, 1.0e-3, 8.0);
  std::vector<double> P;
  Capture([&] { pg::EquilibrateInitialCell(gc, D, P, 10.0, pg::kMassUnits, 1); });
  D[kCa] = 1.0e30;  // mg/L: no activity coefficient can carry it
  auto o = Capture([&] { pg::EquilibrateCell(gc, D, P, 10.0, 0.0, pg::kMassUnits, 12); });
  EXPECT_TRUE(o.stopped);
  EXPECT_NE(o.exitStatus, 0);
  EXPECT_EQ(o.stopMessage, "Set iterations did not converge in 200 passes, in cell: 12");
  EXPECT_NE(o.out.find(" Did not converge in set iteration          10"), std::string::npos);
}

TEST(GeochemEquilibrium, CellsStartingFromTheirLastSolutionReachTheColdStartEquilibrium) {
  // The same run of waters through a system that keeps every cell's last
  // solution and one that starts every cell from its totals: each cell's
  // water changes (a small drift, a jump to very different water, a
  // temperature change, carbon gone and back), and two cells alternate so
  // that one cell's solution never starts the other.
  struct Water {
    int cell;
    double dic, ca, chgbal, temperature;
  } const waters[] = {
      {1, 2.5e-3, 1.2e-3, 0.0, 12.0},     {2, 0.4e-3, 0.1e-3, 2.0e-5, 4.0},
      {1, 2.51e-3, 1.2e-3, 0.0, 12.1},    {2, 0.41e-3, 0.1e-3, 2.0e-5, 4.2},
      {1, 6.0e-3, 3.0e-3, -8.0e-4, 25.0}, {2, 0.4e-3, 0.1e-3, 6.0e-4, 4.0},
      {1, 2.5e-3, 1.2e-3, 0.0, 12.0},     {2, 0.0, 0.1e-3, 2.0e-5, 4.0},
      {1, 2.5e-3, 1.2e-3, 0.0, 12.0},     {2, 0.4e-3, 0.1e-3, 2.0e-5, 4.0},
  };
  auto warm = CarbonateSystem();
  auto cold = CarbonateSystem();
  pg::SizeWarmStarts(warm, 2);
  for (const auto& w : waters) {
    auto start = CarbonateCell(w.dic, w.ca, 7.0);
    start[kCHGBAL] = w.chgbal;
    auto dWarm = start;
    auto dCold = start;
    std::vector<double> P;
    bool okWarm = false, okCold = false, speciated = false;
    double h2co3Warm = 0.0;
    auto o = Capture([&] {
      okWarm = pg::EquilibrateCell(warm, dWarm, P, w.temperature, 0.0, pg::kMassUnits, w.cell);
      okCold = pg::EquilibrateCell(cold, dCold, P, w.temperature, 0.0, pg::kMassUnits, w.cell);
      // The speciation of the same water again, from the solution just kept.
      speciated = pg::SpeciateCell(warm, start, P, w.temperature, 0.0, pg::kMassUnits, w.cell);
      h2co3Warm = Species(warm, "H2CO3").Moles;
    });
    ASSERT_FALSE(o.stopped) << o.stopMessage;
    ASSERT_TRUE(okWarm && okCold && speciated) << "cell " << w.cell << " DIC " << w.dic;
    EXPECT_NEAR(dWarm[kPH], dCold[kPH], 1e-8) << "cell " << w.cell << " DIC " << w.dic;
    EXPECT_NEAR(dWarm[kDIC], dCold[kDIC], 1e-9 * dCold[kDIC]);
    EXPECT_EQ(dWarm[kCHGBAL], dCold[kCHGBAL]);
    ExpectBalancesClosed(warm);
    EXPECT_NEAR(h2co3Warm, Species(cold, "H2CO3").Moles, 1e-8 * h2co3Warm + 1e-20) << "cell " << w.cell;
  }
}

TEST(GeochemEquilibrium, AStartFromTheLastSolutionThatFailsIsSilentAndLeavesTheCellToItsTotals) {
  // A kept solution that cannot lead anywhere (not a number, or activities
  // far from the water's): the cell's result is the one from its totals,
  // and nothing is reported, as for a cell without a kept solution.
  const double spoilt[] = {std::numeric_limits<double>::quiet_NaN(), 1.0e6, 40.0};
  for (const double bad : spoilt) {
    auto warm = CarbonateSystem();
    auto cold = CarbonateSystem();
    pg::SizeWarmStarts(warm, 1);
    auto D = CarbonateCell(2.5e-3, 1.2e-3, 7.0);
    std::vector<double> P;
    Capture([&] { ASSERT_TRUE(pg::EquilibrateCell(warm, D, P, 12.0, 0.0, pg::kMassUnits, 1)); });
    ASSERT_EQ(warm.warmKnown[0], 1);
    for (double& v : warm.warmStart) v = bad;
    auto dWarm = CarbonateCell(2.6e-3, 1.2e-3, 7.0);
    auto dCold = dWarm;
    bool okWarm = false, okCold = false;
    const auto quiet = Capture([&] { okCold = pg::EquilibrateCell(cold, dCold, P, 12.0, 0.0, pg::kMassUnits, 1); });
    const auto o = Capture([&] { okWarm = pg::EquilibrateCell(warm, dWarm, P, 12.0, 0.0, pg::kMassUnits, 1); });
    ASSERT_FALSE(o.stopped) << o.stopMessage;
    ASSERT_TRUE(okWarm && okCold) << bad;
    EXPECT_EQ(o.out, quiet.out) << bad;
    EXPECT_NEAR(dWarm[kPH], dCold[kPH], 1e-8) << bad;
    EXPECT_TRUE(std::isfinite(warm.warmStart[0])) << "the solution from the totals is kept, " << bad;
  }
}
