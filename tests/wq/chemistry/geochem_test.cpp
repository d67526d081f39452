#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "testchemdb.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/sediment/peluna_sediment.hpp"

using testsupport::Capture;
using testsupport::Lines;
namespace pg = peluna_gcsolver;
namespace ge = peluna_geochem;

namespace {

constexpr double kMolWeightC = 12.011;
constexpr double kMolWeightCa = 40.078;

std::string Trim(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }
std::vector<std::string> Trim(const std::vector<std::string>& v) {
  std::vector<std::string> out;
  for (const auto& s : v) out.push_back(Trim(s));
  return out;
}

// ---- name lists ---------------------------------------------------------------

TEST(GeochemSetup, WithoutGeochemistryTheNutrientDefaultsAndAWarning) {
  peluna::Model m;
  m.sw.simNutrients = m.sw.simSilica = true;
  m.sw.simOrgChm = true;
  int noch = 2;
  peluna::ChemistryLists chem;
  const std::vector<std::string> aoch{"Fe", "Zn"};
  auto o = Capture([&] { ge::setupGeochemistry(m, chem, noch, aoch); });
  ASSERT_FALSE(o.stopped);
  EXPECT_EQ(chem.DICHM, (std::vector<std::string>{"DO        ", "PO4       ", "NH4       ", "NO3       ",
                                                  "SiO2      "}));
  EXPECT_TRUE(chem.PICHM.empty() && chem.DOCHM.empty() && chem.POCHM.empty() && chem.IntPhy.empty());
  EXPECT_EQ(noch, 0);
  EXPECT_FALSE(m.sw.simOrgChm);
  EXPECT_EQ(o.out,
            " WARNING: Biologically active inorganic components have\n"
            "          been disabled, since the geochemistry module is\n"
            "          not switched on. Setting noch to 0\n");
}

struct Configured {
  peluna::Model m;
  peluna::ChemistryLists chem;
  int noch = 0;
  testsupport::Outcome outcome;

  Configured(std::vector<std::string> agch, std::vector<std::string> apps, std::vector<std::string> aoch,
        bool orgChm = true, bool nutrients = false) {
    m.sw.simGeochem = true;
    m.sw.simNutrients = nutrients;
    m.sw.simOrgChm = orgChm;
    m.chemDatabase = chemtest::TestDatabase();
    m.config.agch = std::move(agch);
    m.config.apps = std::move(apps);
    m.config.aphy = {2, 6};
    m.config.nphy = 2;
    noch = static_cast<int>(aoch.size());
    outcome = Capture([&] { ge::setupGeochemistry(m, chem, noch, aoch); });
  }
};

TEST(GeochemSetup, BiologicallyActiveComponentsGetTheirOrganicForms) {
  Configured s({"DIC", "Ca", "FeII"}, {"Calcite"}, {"FeII"}, true, true);
  ASSERT_FALSE(s.outcome.stopped) << s.outcome.stopMessage;
  // The nutrient defaults head the list; the geochemistry follows.
  EXPECT_EQ(Trim(s.chem.DICHM), (std::vector<std::string>{"DO", "PO4", "NH4", "NO3", "DIC", "Ca", "FeII", "pH", "pe",
                                                          "CHGBAL"}));
  EXPECT_EQ(Trim(s.chem.PICHM), std::vector<std::string>{"Calcite"});
  EXPECT_EQ(Trim(s.chem.POCHM), std::vector<std::string>{"POFeIIL"});
  EXPECT_EQ(Trim(s.chem.DOCHM), std::vector<std::string>{"DOFeIIL"});
  EXPECT_EQ(Trim(s.chem.IntPhy), (std::vector<std::string>{"IFeII_2", "IFeII_6"}));
  EXPECT_EQ(s.m.geochem.OrgChm, std::vector<int>{7});
  EXPECT_EQ(s.m.geochem.algXUptake.size(), 1u);
  EXPECT_TRUE(s.m.geochem.algXUptakei.empty());
  EXPECT_EQ(s.m.geochem.gchcv.size(), 1u);
  EXPECT_TRUE(s.m.sw.simInorganicC);
}

TEST(GeochemSetup, OrganicFormsOnlyWithTheSwitch) {
  Configured s({"DIC", "Ca"}, {}, {"Ca"}, false);
  ASSERT_FALSE(s.outcome.stopped);
  EXPECT_TRUE(s.chem.DOCHM.empty() && s.chem.POCHM.empty() && s.chem.IntPhy.empty());
  EXPECT_TRUE(s.m.geochem.OrgChm.empty());
}

TEST(GeochemSetup, AComponentAlgaeTakeUpMustBeDissolvedAndSpelledAlike) {
  for (const std::string name : {"Zn", "ca"}) {
    Configured s({"DIC", "Ca"}, {}, {name});
    EXPECT_TRUE(s.outcome.stopped) << name;
    EXPECT_NE(s.outcome.exitStatus, 0);
    const auto lines = Lines(s.outcome.out);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[lines.size() - 5], " ERROR:   Biologically active inorganic components have");
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 22), "   listofCompNames: DI");
    EXPECT_EQ(Trim(lines.back()), "   listOfOrgComps : " + name);
  }
}

// ---- growth limitation ----------------------------------------------------------

TEST(GeochemLimitation, ResponseSurfaceRelativeToTheComponentFreeReference) {
  struct Case {
    double x, y, g, tol;
  };
  const Case cases[] = {
      {0.5, 0.01, 0.759, 0.001},  // inside the fitted surface
      {0.5, 0.03, 0.005, 0.001},  // the last component level the surface covers
      {0.5, 0.031, 0.0, 0.0},     // beyond it no growth
      {0.5, 0.0, 1.0, 0.0},       // without the component the quotient exceeds 1 slightly
      {1.5, 0.01, 1.0, 0.0},      // the reference is negative from 1.358 umol/L of phosphate: no limitation
      {1.3586, 0.0, 1.0, 0.0},    // nor at its zero
  };
  for (const auto& c : cases) {
    const float g = ge::ChemicalLimitation(c.x, c.y);
    EXPECT_NEAR(g, c.g, c.tol) << c.x << ", " << c.y;
    EXPECT_TRUE(std::isfinite(g));
  }
  EXPECT_GT(ge::ResponsePolynomial(0.5, 0.0) / ge::ResponsePolynomial(0.5, 5e-6), 1.0);
}

TEST(GeochemLimitation, FactorsOfModelThreeComponentsMultiply) {
  peluna::Model m;
  auto& cols = m.cols;
  cols.colPO4 = 1;
  cols.colDICHM = {1, 2, 3};  // PO4, then two taken-up metals
  m.geochem.OrgChm = {2, 3};
  m.ident.iden3D.resize(3);
  for (auto& id : m.ident.iden3D) id.MolWeight = 1.0f;
  m.WQ3D.a3d.Allocate(2, 3);
  // mg/L with molar mass 1 g/mol: 1e-3 mg/L = 1 umol/L.
  for (int c = 0; c < 2; ++c) {
    m.WQ3D.a3d(c, 1) = 0.5e-3f;
    m.WQ3D.a3d(c, 2) = 0.01e-3f;
    m.WQ3D.a3d(c, 3) = c == 0 ? 0.01e-3f : 0.05e-3f;
  }
  m.params.orgComp.ChmLimitationModel(0, 3) = 3;  // group 4
  m.params.orgComp.ChmLimitationModel(1, 3) = 3;
  m.params.orgComp.ChmLimitationModel(1, 0) = 3;  // group 1: the second only
  const std::vector<int> cells{0, 1};
  std::vector<float> f(2);
  auto o = Capture([&] { ge::CALCPHYTOCHMLIMITATION(f, m, cells, 4); });
  const float g = ge::ChemicalLimitation(0.5, 0.01);
  EXPECT_NEAR(f[0], g * g, 1e-5);
  EXPECT_EQ(f[1], 0.0f);
  EXPECT_EQ(Lines(o.out).size(), 2u);  // one line per component
  Capture([&] { ge::CALCPHYTOCHMLIMITATION(f, m, cells, 2); });
  EXPECT_EQ(f, (std::vector<float>{1.0f, 1.0f}));  // model 0 everywhere
}

// ---- the step ---------------------------------------------------------------------

TEST(GeochemStep, EquilibrationSchedule) {
  // One day at hourly steps from noon: steps 12, 36, 60.
  const int n = ge::EquilibrationInterval(1.0f, 3600.0f);
  EXPECT_EQ(n, 24);
  std::vector<int> steps;
  for (int s = 0; s <= 72; ++s) {
    if (ge::IsEquilibrationStep(s, n, 12)) steps.push_back(s);
  }
  EXPECT_EQ(steps, (std::vector<int>{12, 36, 60}));
  // A quarter day from noon: the phase is taken within the interval, so it
  // still equilibrates, every sixth step.
  const int q = ge::EquilibrationInterval(0.25f, 3600.0f);
  EXPECT_EQ(q, 6);
  EXPECT_TRUE(ge::IsEquilibrationStep(6, q, 12));
  EXPECT_FALSE(ge::IsEquilibrationStep(0, q, 12));
  EXPECT_FALSE(ge::IsEquilibrationStep(7, q, 12));
  // An interval below one step equilibrates every step; never a division by 0.
  EXPECT_EQ(ge::EquilibrationInterval(0.0f, 3600.0f), 1);
  EXPECT_EQ(ge::EquilibrationInterval(1.0f / 24.0f, 3600.0f), 1);
  EXPECT_TRUE(ge::IsEquilibrationStep(5, 1, 3));
}

// A table of cells configured with the carbonate system of the test database.
struct Box {
  Configured s;
  std::vector<int> cells;
  std::vector<float> T, S;
  std::vector<double> dicIn, caIn;

  explicit Box(std::vector<std::string> phases = {"Calcite"}, std::vector<std::string> symbols = {})
      : s({"DIC", "Ca"}, std::move(phases), {}) {
    EXPECT_FALSE(s.outcome.stopped) << s.outcome.stopMessage;
    auto& m = s.m;
    auto& cols = m.cols;
    const int nd = static_cast<int>(s.chem.DICHM.size());
    const int np = static_cast<int>(s.chem.PICHM.size());
    cols.colDICHM.resize(static_cast<std::size_t>(nd));
    std::iota(cols.colDICHM.begin(), cols.colDICHM.end(), 1);
    cols.colPICHM.resize(static_cast<std::size_t>(np));
    std::iota(cols.colPICHM.begin(), cols.colPICHM.end(), nd + 1);
    cols.na3d = nd + np;
    cols.sedColumn.resize(static_cast<std::size_t>(cols.na3d));
    std::iota(cols.sedColumn.begin(), cols.sedColumn.end(), 1);
    const int n = 3;
    m.WQ3D.a3d.Allocate(n, cols.na3d);
    m.WQ3D.sed.Allocate(n, cols.na3d);
    m.WQ3F.a3d.Allocate(n, cols.na3d);
    m.WQ3F.sed.Allocate(n, cols.na3d);
    m.derived.tot_lookup = std::move(symbols);
    m.derived.ntot = static_cast<int>(m.derived.tot_lookup.size());
    cells = {0, 1, 2};
    T = {5.0f, 15.0f, 25.0f};
    S = {0.0f, 0.0f, 0.0f};
    // DIC, Ca (mg/L), pH, pe, CHGBAL: supersaturated with calcite.
    for (int c = 0; c < n; ++c) {
      const double dic = 2.0e-3 * (1 + c), ca = 1.5e-3;
      dicIn.push_back(dic);
      caIn.push_back(ca);
      const float row[] = {static_cast<float>(dic * kMolWeightC * 1000.0), static_cast<float>(ca * kMolWeightCa * 1000.0),
                           8.0f, 12.0f, 0.0f};
      for (int j = 0; j < 5; ++j) m.WQ3D.a3d(c, j + 1) = row[j];
    }
    Capture([&] { pg::SETUPGCDERIVEDOUTPUT(m); });
  }
  double DIC(int c) const { return s.m.WQ3D.a3d(c, 1) / (kMolWeightC * 1000.0); }
  double Ca(int c) const { return s.m.WQ3D.a3d(c, 2) / (kMolWeightCa * 1000.0); }
  double Calcite(int c) const { return s.m.cols.colPICHM.empty() ? 0.0 : s.m.WQ3D.a3d(c, 6); }
};

TEST(GeochemEquilibration, PrecipitationKeepsEveryComponentsTotal) {
  Box b;
  auto& m = b.s.m;
  ASSERT_EQ(m.cols.na3d, 6);
  auto o = Capture([&] {
    pg::INITIALEQUILIBRATION(m, m.WQ3D.a3d, b.T, pg::kMassUnits);
    for (int pass = 0; pass < 3; ++pass) pg::PERFORMEQUILIBRATION(m, m.WQ3D.a3d, b.cells, pg::kMassUnits, b.T, b.S);
  });
  ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
  EXPECT_EQ(o.out.find("failed"), std::string::npos) << o.out;
  for (int c = 0; c < 3; ++c) {
    EXPECT_GT(b.Calcite(c), 0.0) << c;  // some calcite formed
    EXPECT_NEAR((b.DIC(c) + b.Calcite(c)) / b.dicIn[static_cast<std::size_t>(c)], 1.0, 1e-5) << c;
    EXPECT_NEAR((b.Ca(c) + b.Calcite(c)) / b.caIn[static_cast<std::size_t>(c)], 1.0, 1e-5) << c;
    EXPECT_LT(m.WQ3D.a3d(c, 3), 8.0f) << c;  // precipitation releases acidity
  }
}

// The step record has a row for every cell of the grid, but a step lists only
// the cells that hold water: row k belongs to cells[k] and the rows past the
// list are left alone.
TEST(GeochemEquilibration, OnlyTheRowsOfTheListedCells) {
  Box b;
  auto& m = b.s.m;
  Capture([&] { pg::INITIALEQUILIBRATION(m, m.WQ3D.a3d, b.T, pg::kMassUnits); });
  std::vector<float> before(3), pCO2(3);
  ASSERT_TRUE(pg::RETURNGCDERIVEDVECTOR(m.geochem, "pCO2", before));
  const std::vector<int> listed{2};
  auto o = Capture([&] { pg::PERFORMEQUILIBRATION(m, m.WQ3D.a3d, listed, pg::kMassUnits, b.T, b.S); });
  ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
  EXPECT_GT(b.Calcite(0), 0.0);  // row 0, cell 2 of the list: precipitated
  EXPECT_EQ(b.Calcite(1), 0.0);
  EXPECT_EQ(b.Calcite(2), 0.0);
  // Cell 2's derived outputs come from row 0: precipitation changed its pCO2.
  ASSERT_TRUE(pg::RETURNGCDERIVEDVECTOR(m.geochem, "pCO2", pCO2));
  EXPECT_NE(pCO2[2], before[2]);
  EXPECT_EQ(pCO2[0], before[0]);
  EXPECT_EQ(pCO2[1], before[1]);
}

TEST(GeochemEquilibration, InitialEquilibrationHoldsPHAndARepeatReturnsIt) {
  Box b(std::vector<std::string>{});
  auto& m = b.s.m;
  Capture([&] { pg::INITIALEQUILIBRATION(m, m.WQ3D.a3d, b.T, pg::kMassUnits); });
  for (int c = 0; c < 3; ++c) EXPECT_EQ(m.WQ3D.a3d(c, 3), 8.0f);
  EXPECT_NE(m.WQ3D.a3d(0, 5), 0.0f);  // the charge imbalance is stored
  Capture([&] { pg::PERFORMEQUILIBRATION(m, m.WQ3D.a3d, b.cells, pg::kMassUnits, b.T, b.S); });
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.WQ3D.a3d(c, 3), 8.0f, 1e-4) << c;
}

TEST(GeochemDerived, SpeciesSaturationIndexAndPCO2) {
  Box b({"Calcite"}, {"HCO3-", "SI_PP1", "NoSuchThing", "SI_PP2"});
  auto& m = b.s.m;
  auto& g = m.geochem;
  // HCO3-, then the saturation indices, then pCO2 (inorganic carbon is on).
  EXPECT_EQ(g.gcDerivedNames, (std::vector<std::string>{"HCO3-", "SI_PP1", "SI_PP2", "pCO2"}));
  std::vector<float> v(3);
  // Before the first equilibration every output reads 0.
  EXPECT_TRUE(pg::RETURNGCDERIVEDVECTOR(g, "HCO3-", v));
  EXPECT_EQ(v, (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(pg::RETURNGCDERIVEDVECTOR(g, "NoSuchThing", v));
  EXPECT_EQ(v, (std::vector<float>{-999.9f, -999.9f, -999.9f}));

  Capture([&] {
    pg::INITIALEQUILIBRATION(m, m.WQ3D.a3d, b.T, pg::kMassUnits);
    pg::PERFORMEQUILIBRATION(m, m.WQ3D.a3d, b.cells, pg::kMassUnits, b.T, b.S);
  });
  ASSERT_TRUE(pg::RETURNGCDERIVEDVECTOR(g, "HCO3-     and more", v));  // first 10 characters count
  for (int c = 0; c < 3; ++c) EXPECT_GT(v[static_cast<std::size_t>(c)], 0.5 * b.DIC(c));
  ASSERT_TRUE(pg::RETURNGCDERIVEDVECTOR(g, "SI_PP1", v));
  for (const float si : v) EXPECT_NEAR(si, 0.0f, 1e-3);  // calcite in equilibrium
  ASSERT_TRUE(pg::RETURNGCDERIVEDVECTOR(g, "SI_PP2", v));
  for (const float si : v) EXPECT_EQ(si, -999.0f);  // no second phase
  ASSERT_TRUE(pg::RETURNGCDERIVEDVECTOR(g, "pCO2", v));
  for (const float p : v) EXPECT_TRUE(p > 1e-6f && p < 1e-1f) << p;
  // The exchange's reading, through the position found at set-up.
  std::vector<float> direct(3);
  ASSERT_TRUE(pg::PCO2OfLastEquilibration(g, direct));
  EXPECT_EQ(direct, v);
}

TEST(GeochemDerived, PCO2OnlyWithInorganicCarbon) {
  Box b({}, {"pCO2"});
  auto& m = b.s.m;
  m.sw.simInorganicC = false;
  Capture([&] { pg::SETUPGCDERIVEDOUTPUT(m); });
  std::vector<float> v(3);
  EXPECT_EQ(m.geochem.nGCDerivedVars, 0);
  EXPECT_FALSE(pg::RETURNGCDERIVEDVECTOR(m.geochem, "pCO2", v));
  EXPECT_FALSE(pg::PCO2OfLastEquilibration(m.geochem, v));
  EXPECT_EQ(v, (std::vector<float>{-999.9f, -999.9f, -999.9f}));
}

TEST(GeochemDerived, PCO2FromTheWeissSolubility) {
  pg::GeochemSystem gc;
  gc.allSpecies.resize(2);
  gc.allSpecies[0].Name = "CO2";
  gc.allSpecies[0].Moles = 1.0e-5;
  gc.allSpecies[1].Name = "H2CO3";
  gc.allSpecies[1].Moles = 2.0e-5;
  // K0 of fresh water at 25 degC from the per-litre fit: 0.03397 mol L-1 atm-1.
  EXPECT_NEAR(pg::CALCPCO2(gc, 25.0, 0.0), 3.0e-5 / 0.03397, 1e-6);
  EXPECT_GT(pg::CALCPCO2(gc, 25.0, 35.0), pg::CALCPCO2(gc, 25.0, 0.0));  // salting out
}

// The pCO2 of a cell's water as it stands is what an equilibration of that
// water leaves; it follows the water between equilibrations, and reading it
// changes nothing of the cell.
TEST(GeochemDerived, PCO2OfTheWaterAsItStands) {
  Box b(std::vector<std::string>{});
  auto& m = b.s.m;
  Capture([&] {
    pg::INITIALEQUILIBRATION(m, m.WQ3D.a3d, b.T, pg::kMassUnits);
    pg::PERFORMEQUILIBRATION(m, m.WQ3D.a3d, b.cells, pg::kMassUnits, b.T, b.S);
  });
  std::vector<float> equilibrated(3), after(3);
  ASSERT_TRUE(pg::RETURNGCDERIVEDVECTOR(m.geochem, "pCO2", equilibrated));
  for (int c = 0; c < 3; ++c) {
    const auto k = static_cast<std::size_t>(c);
    double p = 0.0;
    ASSERT_TRUE(pg::PCO2OfWater(m, m.WQ3D.a3d, c, c, b.T[k], b.S[k], p)) << c;
    EXPECT_NEAR(p, equilibrated[k], 1e-4 * equilibrated[k]) << c;
  }
  // CO2 enters cell 1: its DIC up by half, its charge balance unchanged. The
  // water turns more acid, so its pCO2 rises by more than half (a buffer
  // factor above 1), though by no more than the added carbon as dissolved
  // CO2 at its solubility (Weiss 1974, fresh water); the cell keeps its
  // values.
  const double added = 0.5 * b.DIC(1);  // mol/L
  const double tk = b.T[1] + 273.15;
  const double K0 = std::exp(-58.0931 + 90.5069 * (100.0 / tk) + 22.294 * std::log(tk / 100.0));
  m.WQ3D.a3d(1, 1) *= 1.5f;
  const auto row = m.WQ3D.a3d.Row(1);
  const std::vector<float> held(row.begin(), row.end());
  double raised = 0.0;
  const auto o = Capture([&] { EXPECT_TRUE(pg::PCO2OfWater(m, m.WQ3D.a3d, 1, 1, b.T[1], b.S[1], raised)); });
  EXPECT_EQ(o.out, "");
  EXPECT_GT(raised, 1.5 * equilibrated[1]);
  EXPECT_LT(raised, 1.001 * (equilibrated[1] + added / K0));
  EXPECT_EQ(std::vector<float>(row.begin(), row.end()), held);
  ASSERT_TRUE(pg::RETURNGCDERIVEDVECTOR(m.geochem, "pCO2", after));
  EXPECT_EQ(after, equilibrated);
}

TEST(GeochemStep, ChangesBecomeValuesExceptForTheNutrientColumns) {
  Configured s({"DIC", "Ca"}, {"Calcite"}, {}, false, true);
  ASSERT_FALSE(s.outcome.stopped);
  auto& m = s.m;
  // DO, PO4, NH4, NO3, DIC, Ca, pH, pe, CHGBAL, Calcite.
  m.cols.colDICHM = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  m.cols.colPICHM = {10};
  m.cols.sedColumn.resize(10);
  std::iota(m.cols.sedColumn.begin(), m.cols.sedColumn.end(), 1);
  m.run.DTday = 0.5f;
  for (auto* t : {&m.WQ3D.a3d, &m.WQ3F.a3d}) t->Allocate(2, 10);
    for (auto* t : {&m.WQ3D.sed, &m.WQ3F.sed}) t->Allocate(2, 10);
  for (int c = 0; c < 2; ++c) {
    for (int col = 1; col <= 10; ++col) {
      m.WQ3D.a3d(c, col) = 10.0f;
      m.WQ3F.a3d(c, col) = 2.0f;
      m.WQ3D.sed(c, col) = 4.0f;
      m.WQ3F.sed(c, col) = 2.0f;
    }
  }
  const std::vector<int> cells{1};  // row 0 of the step record is cell 1
  ge::ChangesToValues(m, cells);
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(m.WQ3F.a3d(0, col), 2.0f) << col;
  for (int col = 5; col <= 10; ++col) EXPECT_EQ(m.WQ3F.a3d(0, col), 11.0f) << col;
  EXPECT_EQ(m.WQ3F.sed(0, 10), 5.0f);
  EXPECT_EQ(m.WQ3F.sed(0, 5), 2.0f);  // only the pure phases settle
}

// A step lists more cells than a block of eight, out of order: every listed
// cell's row of the record takes its own cell's old value plus its change,
// whichever way the cells are taken, and the rows past the list are left.
TEST(GeochemStep, ChangesBecomeValuesForEveryListedCell) {
  Configured s({"DIC", "Ca"}, {"Calcite"}, {}, false, true);
  ASSERT_FALSE(s.outcome.stopped);
  auto& m = s.m;
  m.cols.colDICHM = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  m.cols.colPICHM = {10};
  m.cols.sedColumn.resize(10);
  std::iota(m.cols.sedColumn.begin(), m.cols.sedColumn.end(), 1);
  m.run.DTday = 0.25f;
  constexpr int kCells = 24, kListed = 11;
  for (auto* t : {&m.WQ3D.a3d, &m.WQ3F.a3d}) t->Allocate(kCells, 10);
  for (auto* t : {&m.WQ3D.sed, &m.WQ3F.sed}) t->Allocate(2, 10);
  for (int c = 0; c < kCells; ++c) {
    for (int col = 1; col <= 10; ++col) {
      m.WQ3D.a3d(c, col) = 100.0f * static_cast<float>(c) + static_cast<float>(col);
      m.WQ3F.a3d(c, col) = 4.0f * static_cast<float>(c + 1) + 0.5f * static_cast<float>(col);
    }
  }
  const peluna::StateTable before = m.WQ3F.a3d;
  const std::vector<int> cells{23, 2, 17, 5, 0, 11, 8, 20, 3, 14, 9};
  ASSERT_EQ(cells.size(), std::size_t{kListed});
  ge::ChangesToValues(m, cells);
  for (int k = 0; k < kCells; ++k) {
    for (int col = 1; col <= 10; ++col) {
      const float change = before(k, col);
      const float expected =
          k < kListed && col >= 5 ? m.WQ3D.a3d(cells[static_cast<std::size_t>(k)], col) + 0.25f * change : change;
      EXPECT_EQ(m.WQ3F.a3d(k, col), expected) << "row " << k << " column " << col;
    }
  }
}

// The organic forms' record holds changes, as the state update reads it:
// the rates per day become the step's change (a new value there would be
// added to the old one), and what other processes moved into the settled
// forms stays in the record.
TEST(GeochemOrganicForms, RatesBecomeTheStepsChangeAndSettledChangesAreKept) {
  Configured s({"DIC", "Ca"}, {}, {"Ca"});
  ASSERT_FALSE(s.outcome.stopped);
  auto& m = s.m;
  m.cols.colDOCHM = {1};
  m.cols.colPOCHM = {2};
  m.cols.sedColumn = {1, 2};
  m.run.DTday = 0.25f;
  for (auto* t : {&m.WQ3D.a3d, &m.WQ3F.a3d}) t->Allocate(2, 2);
    for (auto* t : {&m.WQ3D.sed, &m.WQ3F.sed}) t->Allocate(2, 2);
  m.WQ3D.a3d(1, 1) = 8.0f;
  m.WQ3D.a3d(1, 2) = 4.0f;
  m.WQ3F.a3d(0, 1) = 4.0f;
  m.WQ3F.a3d(0, 2) = -4.0f;
  m.WQ3D.sed(0, 1) = 3.0f;
  m.WQ3F.sed(0, 1) = 7.0f;
  m.geochem.POXResus = {5.0f};
  const std::vector<int> cells{1};
  ge::PERFORMORGCHMTRANSFORMATN(m, cells);
  EXPECT_EQ(m.WQ3F.a3d(0, 1), 1.0f);
  EXPECT_EQ(m.WQ3F.a3d(0, 2), -1.0f);
  EXPECT_EQ(m.WQ3F.sed(0, 1), 7.0f);
  EXPECT_EQ(m.geochem.POXResus[0], 0.0f);
}

}  // namespace

namespace {

// Redox pairs on a hand-made column set: DO, labile DOC, then Fe(II),
// Fe(III), Mn(II), Mn(IV), H2S, SO4 at DICHM positions 1..6; one cell.
struct Redox {
  peluna::Model m;
  std::vector<int> cells{0};
  std::vector<float> T{20.0f};
  peluna::CellPhysics ph;
  enum { kDO = 1, kDOC, kFeII, kFeIII, kMnII, kMnIV, kH2S, kSO4, kDIC, kNum = kDIC };

  Redox() {
    auto& c = m.cols;
    c.colDO = kDO;
    c.colDOC = {kDOC};
    c.colDICHM = {kFeII, kFeIII, kMnII, kMnIV, kH2S, kSO4};
    auto& r = m.geochem.gc.redox;
    r.colFeII = 1, r.colFeIII = 2, r.colMnII = 3, r.colMnIV = 4, r.colH2S = 5, r.colSO4 = 6;
    m.ident.iden3D.resize(kNum);
    for (auto& id : m.ident.iden3D) id.MolWeight = 55.845f;
    m.WQ3D.a3d.Allocate(1, kNum);
    m.WQ3F.a3d.Allocate(1, kNum);
    m.run.DTday = 0.1f;
    ge::SizeGeochemWork(m);
    ph.temperature = T;
    auto& fe = m.constants.bacMetals.fe;
    fe.vFeR = 1.07f, fe.kFeR = 0.5f, fe.K_FeR = 1.0f, fe.kFeOb = 0.2f;
    Set(kDO, 8.0f), Set(kDOC, 5.0f), Set(kFeII, 1.0f), Set(kFeIII, 2.0f);
    Set(kMnII, 1.0f), Set(kMnIV, 1.0f), Set(kH2S, 0.5f), Set(kSO4, 3.0f), Set(kDIC, 2.0f);
  }
  // The previous state and the step's running value.
  void Set(int column, float v) { m.WQ3D.a3d(0, column) = m.WQ3F.a3d(0, column) = v; }
  float F(int column) const { return m.WQ3F.a3d(0, column); }
  void Run() { ge::PERFORMREDOXTRANSFORMATIONS(m, ph, cells); }
};

TEST(GeochemRedox, IronInTheDarkMovesIronAndConsumesOxygenAndCarbon) {
  Redox r;
  r.m.geochem.gc.redox.simFeRedox = true;
  r.Run();
  const float dtd = 0.1f;
  const float Rred = 0.5f * 1.0f / (1.0f + 8.0f) * 2.0f;  // T = 20: no temperature factor
  const float Rox = 0.2f * 1.0f * 8.0f;                   // no species: the bulk term alone
  EXPECT_NEAR(r.F(Redox::kFeII), 1.0f + (Rred - Rox) * dtd, 1e-6);
  EXPECT_NEAR(r.F(Redox::kFeII) + r.F(Redox::kFeIII), 3.0f, 1e-6);  // iron conserved
  EXPECT_NEAR(r.F(Redox::kDOC), 5.0f * (1.0f - 0.21505f * Rred * dtd), 1e-6);
  EXPECT_NEAR(r.F(Redox::kDO), 8.0f - 8.0f * Rox * 0.57278f * dtd, 1e-5);
  EXPECT_EQ(r.F(Redox::kMnII), 1.0f);  // the other pairs are off
}

TEST(GeochemRedox, IronLimitsAndTheOxygenFloor) {
  {  // a reduction larger than the Fe(III) there is, no oxidation: Fe(III) ends at 0
    Redox r;
    r.m.geochem.gc.redox.simFeRedox = true;
    r.m.constants.bacMetals.fe.kFeR = 1000.0f;
    r.m.constants.bacMetals.fe.kFeOb = 0.0f;
    r.Run();
    EXPECT_EQ(r.F(Redox::kFeIII), 0.0f);
    EXPECT_FLOAT_EQ(r.F(Redox::kFeII), 3.0f);
  }
  {  // an oxygen demand above the oxygen there is: oxygen ends at 0
    Redox r;
    r.m.geochem.gc.redox.simFeRedox = true;
    r.Set(Redox::kFeII, 50.0f);
    r.m.constants.bacMetals.fe.kFeOb = 5.0f;
    r.Run();
    EXPECT_EQ(r.F(Redox::kDO), 0.0f);
  }
}

// Where inorganic carbon is simulated the carbon that the iron reduction
// oxidises becomes inorganic carbon; the manganese transfers, like iron's,
// give no more than a form holds.
TEST(GeochemRedox, CarbonAndManganeseAreKept) {
  {
    Redox r;
    r.m.geochem.gc.redox.simFeRedox = true;
    r.m.sw.simInorganicC = true;
    r.m.cols.colDIC = Redox::kDIC;
    r.Run();
    EXPECT_LT(r.F(Redox::kDOC), 5.0f);
    EXPECT_FLOAT_EQ(r.F(Redox::kDOC) + r.F(Redox::kDIC), 7.0f);
  }
  struct Case {
    const char* name;
    float kR, kO;
    float MnII, MnIV;  // the running values: other processes moved them
  };
  for (const Case& c : {Case{"reduction beyond the Mn(IV)", 500.0f, 0.0f, 1.0f, 0.5f},
                        Case{"oxidation beyond the Mn(II)", 0.0f, 50.0f, 0.2f, 1.0f}}) {
    Redox r;
    r.m.geochem.gc.redox.simMnRedox = true;
    auto& mn = r.m.constants.bacMetals.mn;
    mn.vR = mn.vO = 1.0f, mn.K_R = mn.K_O = 0.5f, mn.kR = c.kR, mn.kO = c.kO;
    r.m.WQ3F.a3d(0, Redox::kMnII) = c.MnII;
    r.m.WQ3F.a3d(0, Redox::kMnIV) = c.MnIV;
    r.Run();
    EXPECT_GE(r.F(Redox::kMnII), 0.0f) << c.name;
    EXPECT_GE(r.F(Redox::kMnIV), 0.0f) << c.name;
    EXPECT_EQ(std::min(r.F(Redox::kMnII), r.F(Redox::kMnIV)), 0.0f) << c.name;
    EXPECT_FLOAT_EQ(r.F(Redox::kMnII) + r.F(Redox::kMnIV), c.MnII + c.MnIV) << c.name;
  }
}

TEST(GeochemRedox, ManganeseWithoutOxygenAndSulfurWithNegativeValues) {
  Redox r;
  auto& redox = r.m.geochem.gc.redox;
  redox.simMnRedox = redox.simSRedox = true;
  auto& mn = r.m.constants.bacMetals.mn;
  mn.vR = 1.1f, mn.kR = 0.3f, mn.K_R = 0.5f, mn.vO = 1.1f, mn.kO = 0.4f, mn.K_O = 0.5f;
  r.Set(Redox::kDO, 0.0f);
  r.Set(Redox::kSO4, -0.2f);
  r.T[0] = 25.0f;
  r.Run();
  // No oxygen: no oxidation, the reduction at its full rate.
  const float Rred = 0.3f * std::pow(1.1f, 5.0f) * 1.0f;
  EXPECT_NEAR(r.F(Redox::kMnII), 1.0f + Rred * 0.1f, 1e-6);
  EXPECT_NEAR(r.F(Redox::kMnIV), 1.0f - Rred * 0.1f, 1e-6);
  // The zero sulfur rates limited by a negative SO4 move it to H2S.
  EXPECT_NEAR(r.F(Redox::kSO4), 0.0f, 1e-7);
  EXPECT_NEAR(r.F(Redox::kH2S), 0.3f, 1e-6);
  EXPECT_EQ(r.F(Redox::kFeII), 1.0f);
  EXPECT_EQ(r.F(Redox::kDO), 0.0f);
}

}  // namespace

namespace {

TEST(GeochemStep, EquilibratesOnScheduleAndKeepsTheTotals) {
  Box b;
  auto& m = b.s.m;
  m.sw.simCANDI = true;  // the release comes from the diagenesis model
  m.config.DTgch = 1.0f;
  m.run.DT = 3600.0f;
  m.run.DTday = 1.0f / 24.0f;
  ge::SizeGeochemWork(m);
  peluna::CellPhysics ph;
  ph.temperature = b.T;
  ph.salinity = b.S;
  Capture([&] { pg::INITIALEQUILIBRATION(m, m.WQ3D.a3d, b.T, pg::kMassUnits); });
  auto stepOnce = [&](int step) {
    m.WQ3F.a3d.Clear();
    m.WQ3F.sed.Clear();
    auto o = Capture([&] { ge::DOGEOCHEMISTRY(m, ph, b.cells, b.cells, step, 12, {}); });
    EXPECT_FALSE(o.stopped) << o.stopMessage;
    const bool changed = m.WQ3F.a3d(0, 6) != m.WQ3D.a3d(0, 6);
    for (int c = 0; c < 3; ++c) {
      for (int col = 1; col <= 6; ++col) m.WQ3D.a3d(c, col) = m.WQ3F.a3d(c, col);
    }
    return changed;
  };
  EXPECT_FALSE(stepOnce(11));  // no equilibration: the values stay
  EXPECT_TRUE(stepOnce(12));   // calcite forms
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR((b.DIC(c) + b.Calcite(c)) / b.dicIn[static_cast<std::size_t>(c)], 1.0, 1e-5) << c;
    EXPECT_NEAR((b.Ca(c) + b.Calcite(c)) / b.caIn[static_cast<std::size_t>(c)], 1.0, 1e-5) << c;
  }
}

// The static release of the components on a hand-made column set: DO,
// NO3, then Fe(II), Fe(III), Zn, SO4 and CHGBAL at DICHM positions 1..5;
// two cells, cell 0 the bottom cell of the one sediment zone.
struct Release {
  peluna::Model m;
  std::vector<int> cells{0, 1};
  std::vector<float> T{20.0f, 20.0f}, DZ{1.0f, 1.0f}, area{10.0f, 10.0f};
  std::vector<int> bot2sed{0, -1}, sed2bot{0};
  peluna::CellPhysics ph;
  enum { kDO = 1, kNO3, kFeII, kFeIII, kZn, kSO4, kCHGBAL, kNum = kCHGBAL };

  Release() {
    auto& c = m.cols;
    c.colDO = kDO;
    c.colNO3 = kNO3;
    c.colDICHM = {kFeII, kFeIII, kZn, kSO4, kCHGBAL};
    auto& r = m.geochem.gc.redox;
    r.colFeII = 1, r.colFeIII = 2, r.colZn = 3, r.colSO4 = 4;
    m.geochem.gc.colCHGBAL = 5;
    m.WQ3D.a3d.Allocate(2, kNum);
    m.params.sediment.Thetased = 1.07f;
    auto& k = m.constants.sediment.staticRelease;
    k.SFe = 1.0f, k.KDOFe = 1.0f;
    k.SZn = 2.0f, k.KDOZn = 2.0f;
    k.SSu = 3.0f, k.KDOSu = 3.0f;
    k.SH = 4.0f, k.KDOH = 4.0f;
    k.SAl = 5.0f, k.KDOAl = 5.0f;  // no aluminium configured
    peluna_sediment::ConfigureStaticSediment(m.sediment, 1, kNum);
    ge::SizeGeochemWork(m);
    ph.temperature = T;
    ph.DZ = DZ;
    ph.planArea = ph.sedArea = area;
    ph.BOT2SED = bot2sed;
    ph.SED2BOT = sed2bot;
    // Oxygen 2 and nitrate 1 in the bottom cell; the cell above differs and
    // must not count.
    m.WQ3D.a3d(0, kDO) = 2.0f, m.WQ3D.a3d(0, kNO3) = 1.0f;
    m.WQ3D.a3d(1, kDO) = 9.0f, m.WQ3D.a3d(1, kNO3) = 9.0f;
  }
  float Rate(int column) const { return m.sediment.DissFlux(0, column); }
  void Run() { ge::PERFORMDISSSEDFLUX(m, ph, cells); }
};

TEST(GeochemStaticRelease, EachComponentWithItsOwnConstantsAndOxygenMeasure) {
  Release r;
  r.Run();
  // K / (K + O): oxygen alone for zinc and the acidity, oxygen and nitrate
  // for iron and sulfate.
  EXPECT_FLOAT_EQ(r.Rate(Release::kFeII), 1.0f * 1.0f / (1.0f + 3.0f));
  EXPECT_FLOAT_EQ(r.Rate(Release::kZn), 2.0f * 2.0f / (2.0f + 2.0f));
  EXPECT_FLOAT_EQ(r.Rate(Release::kSO4), 3.0f * 3.0f / (3.0f + 3.0f));
  EXPECT_FLOAT_EQ(r.Rate(Release::kCHGBAL), 4.0f * 4.0f / (4.0f + 2.0f));
  // Iron goes out as Fe(II) only; nothing else is touched.
  for (int col : {Release::kDO, Release::kNO3, Release::kFeIII}) EXPECT_EQ(r.Rate(col), 0.0f) << col;
  // Changing zinc's half saturation changes the zinc release alone.
  r.m.constants.sediment.staticRelease.KDOZn = 6.0f;
  r.Run();
  EXPECT_FLOAT_EQ(r.Rate(Release::kZn), 2.0f * 6.0f / (6.0f + 2.0f));
  EXPECT_FLOAT_EQ(r.Rate(Release::kFeII), 0.25f);
  // Anoxic water and 10 degC: the full rate times theta^(T - 20).
  r.m.WQ3D.a3d(0, Release::kDO) = r.m.WQ3D.a3d(0, Release::kNO3) = 0.0f;
  r.T[0] = 10.0f;
  r.Run();
  EXPECT_NEAR(r.Rate(Release::kSO4), 3.0f * std::pow(1.07f, -10.0f), 1e-6);
}

TEST(GeochemStaticRelease, TheListedCellsInAnyOrderGiveTheSameRates) {
  // The oxygen measure is taken for the listed cells only: a list without the
  // cell above, or in another order, releases the same from the bottom cell.
  Release all;
  all.Run();
  for (const std::vector<int>& list : {std::vector<int>{0}, std::vector<int>{1, 0}}) {
    Release r;
    r.cells = list;
    r.Run();
    for (int col : {Release::kFeII, Release::kZn, Release::kSO4, Release::kCHGBAL}) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(r.Rate(col)), std::bit_cast<std::uint32_t>(all.Rate(col)))
          << "column " << col << ", " << list.size() << " cells";
    }
  }
}

TEST(GeochemStaticRelease, AbsentComponentsAndMissingOxygenMeasures) {
  Release r;
  // Only Fe(III) of the iron pair: no iron release.
  r.m.geochem.gc.redox.colFeII = -999;
  // Without nutrients there is no oxygen or nitrate: the full rate.
  r.m.cols.colDO = r.m.cols.colNO3 = 0;
  r.Run();
  EXPECT_EQ(r.Rate(Release::kFeII), 0.0f);
  EXPECT_FLOAT_EQ(r.Rate(Release::kSO4), 3.0f);
  EXPECT_FLOAT_EQ(r.Rate(Release::kCHGBAL), 4.0f);
}

TEST(GeochemStaticRelease, TheStepReleasesOnlyWithoutTheDiagenesisModel) {
  for (const bool candi : {false, true}) {
    Release r;
    auto& m = r.m;
    m.sw.simGeochem = true;
    m.sw.simCANDI = candi;
    m.config.DTgch = 1.0f;
    m.run.DT = 3600.0f;
    m.run.DTday = 1.0f / 24.0f;
    m.WQ3F.a3d.Allocate(2, Release::kNum);
    m.cols.sedColumn.assign(Release::kNum, 0);
    std::iota(m.cols.sedColumn.begin(), m.cols.sedColumn.end(), 1);
    m.WQ3F.sed.Allocate(1, Release::kNum);
    m.WQ3D.sed.Allocate(1, Release::kNum);
    auto o = Capture([&] { ge::DOGEOCHEMISTRY(m, r.ph, r.cells, r.cells, 5, 0, {}); });
    ASSERT_FALSE(o.stopped) << o.stopMessage;
    EXPECT_EQ(r.Rate(Release::kZn) > 0.0f, !candi);
  }
}

}  // namespace

namespace {

TEST(GeochemSeriesRows, OneRowPerComponentWithItsExchanges) {
  Box b;
  auto& m = b.s.m;
  m.grid.DWQ.DZ.assign(3, 1.0f);
  m.run.DriverID = 0;
  ge::SizeGeochemWork(m);
  for (int c = 0; c < 3; ++c) {
    for (int col = 1; col <= 6; ++col) m.WQ3F.a3d(c, col) = static_cast<float>(col * 10 + c);
  }
  m.geochem.gchcv = {0.5f};
  std::vector<std::ostringstream> out(6);
  std::vector<std::ostream*> wc;
  for (auto& o : out) wc.push_back(&o);
  wc[3] = nullptr;  // a component without a file gets no row
  const std::vector<float> flux(6, 0.25f), prev(6, 1.5f);
  ge::GeochemSeries files{wc, {}, flux, {}, prev, {}, 2.5};
  peluna::CellPhysics ph;
  ph.tsPos = 1;
  ge::WRITEGEOCHEMTS(m, ph, b.cells, files);
  EXPECT_EQ(out[0].str(), "  0.25000E+01  0.1100E+02  0.2500E+00  0.1500E+01\n");
  EXPECT_EQ(out[3].str(), "");
  EXPECT_EQ(out[5].str(), "  0.25000E+01  0.6100E+02  0.5000E+00  0.1500E+01\n");
}

}  // namespace
