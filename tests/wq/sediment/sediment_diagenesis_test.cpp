// The sediment in the diagenesis mode: every zone carries a diagenesis
// column whose interface takes the bottom water and whose interface flux
// becomes the zone's release into the bottom water.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "candi_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_budget.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace {

using namespace candifixture;
using testsupport::Capture;

constexpr float kMolP = 30.97f;  // molar mass of the phosphorus columns

// Two layers under the lake model, each its own sediment zone: cell 0 on top
// (2 m thick, 40 m2 of bed), cell 1 below (3 m, 60 m2). The columns are the
// diagenesis fixture's 38; the phosphorus columns carry their molar mass,
// the others 1. One diagenesis run every 24 hourly steps.
struct Coupled {
  peluna::Model m;
  std::vector<int> cells{0, 1};
  std::vector<float> DZ{2.0f, 3.0f}, planArea{100.0f, 60.0f}, sedArea{40.0f, 60.0f};
  peluna::CellPhysics ph;

  explicit Coupled(const pc::DiagenesisConstants& k = MakeConstants(), const Columns& c = MakeColumns()) {
    const int n = static_cast<int>(c.names.size());
    m.run.DriverID = peluna::kDriverTOVRAL;
    m.run.DT = 3600.0f;
    m.run.DTday = 1.0f / 24.0f;
    m.config.DTgch = 1.0f;
    m.sw.simCANDI = true;
    m.cols.na3d = n;
    m.cols.sedColumn.resize(static_cast<std::size_t>(n));
    std::iota(m.cols.sedColumn.begin(), m.cols.sedColumn.end(), 1);
    m.cols.colDO = 1;
    m.cols.colNO3 = 2;
    m.cols.colPO4 = 4;
    m.cols.colNH4 = 5;
    m.cols.colCH4 = 6;
    m.cols.colDIC = 8;
    m.cols.colDOC = {9};
    m.cols.colDON = {10};
    m.cols.colDOP = {11};
    m.cols.colPOC = {12};
    m.cols.colPON = {13};
    m.cols.colPOP = {14};
    m.ident.iden3D.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
      auto& id = m.ident.iden3D[static_cast<std::size_t>(j)];
      id.name = c.names[static_cast<std::size_t>(j)];
      id.kindFlag = c.kinds[static_cast<std::size_t>(j)];
      id.MolWeight = 1.0f;
    }
    for (int j : {4, 11, 14}) m.ident.iden3D[static_cast<std::size_t>(j - 1)].MolWeight = kMolP;  // PO4 DOPL POPL
    auto& g = m.grid;
    g.ngrids = g.sgrids = 2;
    g.SED2BOT = g.BOT2SED = cells;
    g.DWQ.LZ = {0.0f, 2.0f};
    g.DWQ.DZ = DZ;
    g.DWQ.SEDAREA = sedArea;
    g.HYS.TEMP = {15.0f, 10.0f};
    g.HYS.SAL = {0.0f, 0.0f};
    m.constants.sediment.diagenesis = k;
    m.WQ3D.a3d.Allocate(2, n);
    m.WQ3D.sed.Allocate(2, n);
    m.WQ3F.a3d.Allocate(2, n);
    m.WQ3F.sed.Allocate(2, n);
    const auto o = Capture([&] { peluna_sediment::ConfigureDiagenesisSediment(m); });
    EXPECT_FALSE(o.stopped) << o.out << o.stopMessage;
    peluna_budget::SetUpBudget(m);
    ph.DZ = DZ;
    ph.planArea = planArea;
    ph.sedArea = sedArea;
    ph.BOT2SED = ph.SED2BOT = cells;
  }
  void Initialise() {
    const auto o = Capture([&] { peluna_sediment::InitialDiagenesisSediment(m); });
    ASSERT_FALSE(o.stopped) << o.out << o.stopMessage;
  }
  // One water-quality step in which nothing but the sediment acts: the step
  // record starts from the state and is applied to it afterwards.
  void Step(int step) {
    for (int cell = 0; cell < 2; ++cell)
      for (int j = 1; j <= m.cols.na3d; ++j) m.WQ3F.a3d(cell, j) = m.WQ3D.a3d(cell, j);
    m.WQ3F.sed.Clear();
    const auto o = Capture([&] { peluna_sediment::DOSEDIMENT(m, ph, cells, cells, step); });
    ASSERT_FALSE(o.stopped) << o.out << o.stopMessage;
    for (int cell = 0; cell < 2; ++cell)
      for (int j = 1; j <= m.cols.na3d; ++j) m.WQ3D.a3d(cell, j) = m.WQ3F.a3d(cell, j);
  }
  // Amount of column j in the water (concentration x volume), in double.
  double Water(int j) const {
    double sum = 0.0;
    for (int cell = 0; cell < 2; ++cell) {
      sum += static_cast<double>(m.WQ3D.a3d(cell, j)) * DZ[static_cast<std::size_t>(cell)] *
             planArea[static_cast<std::size_t>(cell)];
    }
    return sum;
  }
  float Rate(int zone, int j) const { return m.sediment.DissFlux(zone, j); }
  // What the water holds of a budget element (g), and what crossed the bed.
  double Held(peluna::BudgetElement e) const {
    double sum = 0.0;
    for (int j = 1; j <= m.cols.na3d; ++j) sum += m.budget.content[static_cast<std::size_t>(j - 1)][e] * Water(j);
    return sum;
  }
  double Crossed(peluna::BudgetElement e) const { return m.budget.crossed[peluna::kTermSediment][e]; }
};

constexpr int kTracerColumn = kTracer + 1;
constexpr int kSolidColumn = kSolid + 1;

TEST(DiagenesisSediment, SetUpMapsEverySpeciesOntoItsColumn) {
  Coupled s;
  const auto& sed = s.m.sediment;
  EXPECT_EQ(sed.nSedZones, 2);
  EXPECT_EQ(sed.nSedLayers, 10);
  EXPECT_EQ(sed.sedVarFirst, 0);
  EXPECT_EQ(sed.sedVarLast, 37);
  for (int v = 0; v <= 37; ++v) EXPECT_EQ(sed.ColumnOf(v), v + 1);
}

TEST(DiagenesisSediment, InitialProfilesAreMolarAndTheSettledStoreIsKept) {
  Coupled s(Inert());
  s.m.WQ3D.a3d(1, 4) = 2.0f * kMolP;  // phosphate over zone 1
  s.m.WQ3D.sed(1, 4) = 0.5f * kMolP;
  s.m.WQ3D.a3d(1, kTracerColumn) = 3.0f;  // molar mass 1: as it is
  s.m.WQ3D.sed(1, kTracerColumn) = 1.5f;
  s.Initialise();
  const auto& sed = s.m.sediment;
  EXPECT_NEAR(sed.Data(1, 1, 3), 2.0f, 1e-6f);
  EXPECT_NEAR(sed.Data(1, 5, 3), 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(sed.Data(1, 1, kTracer), 3.0f);
  EXPECT_FLOAT_EQ(sed.Data(1, 10, kTracer), 1.5f);
  EXPECT_FLOAT_EQ(sed.Data(0, 1, kTracer), 0.0f);
  EXPECT_EQ(sed.candi.stepCounter, 0);
  // The settled store is the state's, whatever the profiles hold.
  peluna_sediment::UPDATESEDIMENTDATAARRAY(s.m);
  EXPECT_NEAR(sed.Data(1, 1, 3), 2.0f, 1e-6f);
}

// The water-column amount changes by exactly what the release rates put
// through the bed, and the rates are the interface flux of the column.
TEST(DiagenesisSediment, ReleaseMovesWhatTheInterfaceFluxCarries) {
  Coupled s(Inert());
  for (int cell = 0; cell < 2; ++cell) {
    s.m.WQ3D.a3d(cell, kTracerColumn) = 2.0f;
    s.m.WQ3D.sed(cell, kTracerColumn) = 0.5f;
    s.m.WQ3D.a3d(cell, 4) = 1.0f * kMolP;
    s.m.WQ3D.sed(cell, 4) = 3.0f * kMolP;
  }
  s.Initialise();
  const double tracerBefore = s.Water(kTracerColumn), phosphateBefore = s.Water(4);
  // Step 24 is a run step (phase 0): every zone's column is integrated once.
  s.Step(24);
  EXPECT_EQ(s.m.sediment.candi.stepCounter, 0);
  double tracerReleased = 0.0, phosphateReleased = 0.0;
  for (int z = 0; z < 2; ++z) {
    const double bed = s.sedArea[static_cast<std::size_t>(z)] * static_cast<double>(s.m.run.DTday);
    tracerReleased += bed * s.Rate(z, kTracerColumn);
    phosphateReleased += bed * s.Rate(z, 4);
    EXPECT_LT(s.Rate(z, kTracerColumn), 0.0f) << z;  // into the poorer pore water
    EXPECT_GT(s.Rate(z, 4), 0.0f) << z;              // out of the richer one
    EXPECT_EQ(s.Rate(z, kSolidColumn), 0.0f);        // solids never cross
  }
  // To the resolution of the single-precision state.
  const double eps = 4.0 * std::numeric_limits<float>::epsilon();
  EXPECT_NEAR(s.Water(kTracerColumn) - tracerBefore, tracerReleased, eps * tracerBefore);
  EXPECT_NEAR(s.Water(4) - phosphateBefore, phosphateReleased, eps * phosphateBefore);
  // The last zone's rate is its interface flux (umol/cm2/yr) as mass per m2
  // per day.
  const float factor = 1.0e-6f * 100.0f * 100.0f / 365.25f;
  EXPECT_NEAR(s.Rate(1, 4), -pc::DFLUXES(s.m.candi, 1, 3) * kMolP * factor, 1e-6 * std::fabs(s.Rate(1, 4)));
  // The settled store is left to the state: no change is handed back.
  EXPECT_EQ(s.m.WQ3F.sed(1, 4), 0.0f);
  EXPECT_EQ(s.m.WQ3D.sed(1, 4), 3.0f * kMolP);
}

TEST(DiagenesisSediment, BetweenRunsOnlyTheCounterMoves) {
  Coupled s(Inert());
  for (int cell = 0; cell < 2; ++cell) s.m.WQ3D.a3d(cell, kTracerColumn) = 2.0f;
  s.Initialise();
  s.Step(24);
  const auto rates = s.m.sediment.DissFluxRates;
  const auto data = s.m.sediment.SedimentData;
  for (int step = 25; step < 30; ++step) s.Step(step);
  EXPECT_EQ(s.m.sediment.candi.stepCounter, 5);
  EXPECT_EQ(s.m.sediment.DissFluxRates, rates);
  EXPECT_EQ(s.m.sediment.SedimentData, data);
  // The phase is taken modulo the interval: phase 29 runs at step 29.
  const auto o = Capture([&] { peluna_sediment::GETCANDISEDFLUXES(s.m, 29, 24 + 5, nullptr); });
  ASSERT_FALSE(o.stopped);
  EXPECT_EQ(s.m.sediment.candi.stepCounter, 0);
  EXPECT_NEAR(s.m.candi.fg0, 1.0e-6 / 6.0, 1e-12);
}

TEST(DiagenesisSediment, InterfaceTakesTheBottomWater) {
  pc::DiagenesisConstants k = Inert();
  Coupled s(k);
  s.Initialise();
  s.m.WQ3D.a3d(0, 4) = 2.0f * kMolP;         // divided by the molar mass
  s.m.WQ3D.a3d(0, kTracerColumn) = -1.0f;    // negative: none
  s.m.WQ3D.a3d(0, 12) = 7.0f;                // POCL, molar mass 1
  s.m.sediment.SubstrateType[1] = 0;         // no active sediment under cell 1
  s.m.sediment.DissFlux(1, 4) = 5.0f;
  s.Step(24);
  const auto& sed = s.m.sediment;
  EXPECT_NEAR(sed.Data(0, 1, 3), 2.0f, 1e-6f);
  EXPECT_EQ(sed.Data(0, 1, kTracer), 0.0f);
  EXPECT_EQ(sed.Data(0, 1, 11), 7.0f);
  for (int j = 1; j <= 38; ++j) EXPECT_EQ(s.Rate(1, j), 0.0f) << j;

  // ibc2 1: the organic pools return to the values of the set-up.
  Coupled b([&] {
    auto k1 = k;
    k1.ibc2 = 1;
    return k1;
  }());
  b.m.WQ3D.sed(0, 12) = 4.0f;  // the organic pools start from the settled value
  b.Initialise();
  b.m.WQ3D.a3d(0, 12) = 9.0f;
  b.Step(24);
  EXPECT_EQ(b.m.sediment.Data(0, 1, 11), 4.0f);
}

TEST(DiagenesisSediment, ZonesWithoutBedKeepTheirColumn) {
  Coupled s(Inert());
  for (int cell = 0; cell < 2; ++cell) s.m.WQ3D.a3d(cell, kTracerColumn) = 2.0f;
  s.Initialise();
  s.m.grid.DWQ.SEDAREA = {0.0f, 60.0f};
  s.m.sediment.DissFlux(0, kTracerColumn) = 3.0f;
  const auto before = s.m.sediment.Data(0, 1, kTracer);
  s.Step(24);
  EXPECT_EQ(s.Rate(0, kTracerColumn), 0.0f);
  EXPECT_EQ(s.m.sediment.Data(0, 1, kTracer), before);
  EXPECT_NE(s.Rate(1, kTracerColumn), 0.0f);
}

// What the diagenesis columns release into the water or take from it is
// the budget's sediment term: the water's change of every element, also
// where an uptake is cut at what the water holds.
TEST(DiagenesisSediment, ExchangeIsTheSedimentTermOfTheBudget) {
  Coupled s;
  for (int cell = 0; cell < 2; ++cell) {
    s.m.WQ3D.a3d(cell, 1) = 0.3f;               // oxygen
    s.m.WQ3D.a3d(cell, 2) = 0.05f;              // nitrate
    s.m.WQ3D.a3d(cell, 4) = 0.01f * kMolP;      // phosphate
    s.m.WQ3D.a3d(cell, 8) = 0.2f;               // DIC
    s.m.WQ3D.sed(cell, 5) = 0.5f;               // ammonium in the pore water
    s.m.WQ3D.sed(cell, 4) = 0.05f * kMolP;
    s.m.WQ3D.sed(cell, 9) = 1.0f;               // labile organic matter
    s.m.WQ3D.sed(cell, 10) = 0.15f;
    s.m.WQ3D.sed(cell, 11) = 0.01f * kMolP;
    s.m.WQ3D.sed(cell, 12) = 20.0f;
    s.m.WQ3D.sed(cell, 13) = 3.0f;
    s.m.WQ3D.sed(cell, 14) = 0.2f * kMolP;
  }
  s.Initialise();
  using peluna::kBudgetC, peluna::kBudgetN, peluna::kBudgetP;
  const double before[] = {s.Held(kBudgetC), s.Held(kBudgetN), s.Held(kBudgetP)};
  for (int step = 1; step <= 30; ++step) s.Step(step);  // a run at step 24
  int e = 0;
  for (auto element : {kBudgetC, kBudgetN, kBudgetP}) {
    const double change = s.Held(element) - before[e++];
    EXPECT_NE(change, 0.0) << element;
    EXPECT_NEAR(s.Crossed(element), change, 1e-6 * std::fabs(change) + 1e-9) << element;
  }
  // An uptake beyond what the water holds takes what there is, and the term
  // is what was taken.
  s.m.WQ3D.a3d(0, 2) = 0.5f;
  s.m.sediment.DissFlux(0, 2) = -1.0e6f;
  const double heldN = s.Held(kBudgetN), crossedN = s.Crossed(kBudgetN);
  s.Step(31);
  EXPECT_EQ(s.m.WQ3D.a3d(0, 2), 0.0f);
  const double change = s.Held(kBudgetN) - heldN;
  EXPECT_LT(change, -0.49 * s.DZ[0] * s.planArea[0]);
  EXPECT_NEAR(s.Crossed(kBudgetN) - crossedN, change, 1e-6 * std::fabs(change));
}

// The columns advance over the lake's time since their last run: two days
// between runs take the sediment twice as far as one, and the same day in
// steps of another length gives the same column.
TEST(DiagenesisSediment, ColumnsKeepPaceWithTheLake) {
  auto run = [](float DT, float DTgch, int steps) {
    auto k = Inert();
    k.xl = 10.0f;  // deep enough for the tracer to be still on its way down
    auto s = std::make_unique<Coupled>(k);
    s->m.run.DT = DT;
    s->m.run.DTday = DT / 86400.0f;
    s->m.config.DTgch = DTgch;
    for (int cell = 0; cell < 2; ++cell) s->m.WQ3D.a3d(cell, kTracerColumn) = 2.0f;
    s->Initialise();
    for (int step = 1; step <= steps; ++step) s->Step(step);
    return s;
  };
  const auto day = run(3600.0f, 1.0f, 24);
  const auto halfHours = run(1800.0f, 1.0f, 48);
  const auto twoDays = run(3600.0f, 2.0f, 48);
  for (int l = 3; l <= 6; ++l) {
    const float oneDay = day->m.sediment.Data(1, l, kTracer);
    EXPECT_GT(oneDay, 0.0f) << l;  // the tracer diffuses in
    EXPECT_NEAR(halfHours->m.sediment.Data(1, l, kTracer), oneDay, 1e-6f * oneDay) << l;
    EXPECT_GT(twoDays->m.sediment.Data(1, l, kTracer), oneDay * 1.15f) << l;
  }
}

// The solids are buried at the configured velocity in every run.
TEST(DiagenesisSediment, BurialAtTheConfiguredVelocity) {
  auto k = Inert();
  k.w00 = 0.5f;
  Coupled s(k);
  s.Initialise();
  for (int step = 1; step <= 24; ++step) s.Step(step);
  const auto& cm = s.m.candi;
  for (int node = 0; node < cm.npts; ++node) {
    EXPECT_DOUBLE_EQ(cm.wSolid[static_cast<std::size_t>(node)],
                     (1.0 - cm.k.p00) * static_cast<double>(0.5f) / cm.solidFrac[static_cast<std::size_t>(node)]);
  }
}

// The sediment series of a diagenesis zone: each file holds its own
// variable's profile, node by node from the interface down, in the mass unit
// of its column; the depth row holds the nodes' depths. Every column holds
// values of its own, so a row read across the variables shows at once.
TEST(DiagenesisSediment, SeriesRowsAreTheProfilesOfTheirVariable) {
  testsupport::TempDir dir;
  peluna_units::Units units(dir.path());
  ASSERT_EQ(units.CreateOutputFolders(), 0);
  Coupled s;
  for (int cell = 0; cell < 2; ++cell) {
    for (int j = 1; j <= s.m.cols.na3d; ++j) {
      const float M = s.m.ident.iden3D[static_cast<std::size_t>(j - 1)].MolWeight;
      s.m.WQ3D.a3d(cell, j) = 0.01f * static_cast<float>(j) * M;
      s.m.WQ3D.sed(cell, j) = 0.1f * static_cast<float>(j) * M;
    }
  }
  peluna_sediment::SETUPSEDIMENTTSFILES(s.m, units);
  s.Initialise();
  // Set up: the interface holds the bottom water, the deeper nodes the
  // sediment, the labile particulate carbon decays with depth.
  const auto& cm = s.m.candi;
  const int n = cm.npts;
  std::vector<std::vector<double>> initial(static_cast<std::size_t>(cm.nspec));
  for (int v = 0; v < cm.nspec; ++v) {
    for (int l = 0; l < n; ++l) initial[static_cast<std::size_t>(v)].push_back(cm.C(v, l));
  }
  EXPECT_NEAR(initial[kTracer][0], 0.01 * kTracerColumn, 1e-6);
  EXPECT_NEAR(initial[kTracer][static_cast<std::size_t>(n - 1)], 0.1 * kTracerColumn, 1e-6);
  EXPECT_NEAR(initial[11][static_cast<std::size_t>(n - 1)], 1.2 * std::exp(-cm.k.OM_cf * cm.depth.back()), 1e-6);
  peluna_sediment::OUTPUTSEDIMENTTSFILES(s.m, units, 1, 0.0);
  for (int step = 1; step <= 24; ++step) s.Step(step);
  // The model's column is the last zone's after its run.
  peluna_sediment::OUTPUTSEDIMENTTSFILES(s.m, units, 1, 1.0);
  units.CloseAll();
  auto numbers = [](const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    double x = 0.0;
    while (in >> x) v.push_back(x);
    return v;
  };
  for (int v = 0; v < cm.nspec; ++v) {
    const std::string name = s.m.ident.iden3D[static_cast<std::size_t>(v)].name;
    std::ifstream in(dir.file("Files/Sediment/" + name + ".SED"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << name;
    const auto depths = numbers(lines[3]);
    ASSERT_EQ(depths.size(), static_cast<std::size_t>(n + 1)) << name;
    for (int l = 0; l < n; ++l) EXPECT_NEAR(depths[static_cast<std::size_t>(l + 1)], cm.depth[l], 1e-3 * cm.depth[l]);
    const double M = s.m.ident.iden3D[static_cast<std::size_t>(v)].MolWeight;
    for (int row = 0; row < 2; ++row) {
      const auto values = numbers(lines[static_cast<std::size_t>(4 + row)]);
      ASSERT_EQ(values.size(), static_cast<std::size_t>(n + 1)) << name;
      EXPECT_EQ(values[0], row == 0 ? 0.0 : 1.0);
      for (int l = 0; l < n; ++l) {
        const double expected = (row == 0 ? initial[static_cast<std::size_t>(v)][static_cast<std::size_t>(l)] : cm.C(v, l)) * M;
        EXPECT_NEAR(values[static_cast<std::size_t>(l + 1)], expected, 1e-3 * std::fabs(expected) + 1e-30)
            << name << " row " << row << " node " << l;
      }
    }
  }
}

// Nothing moves matter between columns by their position: columns that
// happen to sit where a fixed chain once took them (positions 31, 37 and 38:
// here two groups of zooplankton and the light extinction) behave as the
// inert columns of their kind, and the column below receives nothing.
TEST(DiagenesisSediment, ColumnsAtAnyPositionKeepTheirMatter) {
  auto c = MakeColumns();
  c.names[30] = "EXTC";
  c.names[36] = "ZOOP";
  c.kinds[36] = 1;
  c.names[37] = "ZOOD";
  Coupled s(MakeConstants(), c);
  for (int cell = 0; cell < 2; ++cell) {
    s.m.WQ3D.a3d(cell, 1) = 0.3f;  // oxygen
    s.m.WQ3D.sed(cell, 9) = 1.0f;  // labile organic matter: the reactions run
    s.m.WQ3D.sed(cell, 12) = 20.0f;
    for (int j : {kSolidColumn, 37}) s.m.WQ3D.sed(cell, j) = 4.0f;
    for (int j : {kTracerColumn, 38}) {
      s.m.WQ3D.a3d(cell, j) = 2.0f;
      s.m.WQ3D.sed(cell, j) = 0.5f;
    }
  }
  s.Initialise();
  const double before = s.Water(38);
  for (int step = 1; step <= 48; ++step) s.Step(step);
  const auto& sed = s.m.sediment;
  for (int z = 0; z < 2; ++z) {
    for (int l = 1; l <= sed.nSedLayers; ++l) {
      EXPECT_EQ(sed.Data(z, l, 30), 0.0) << z << ' ' << l;
      const double solid = sed.Data(z, l, kSolid), dissolved = sed.Data(z, l, kTracer);
      if (l > 1) {
        EXPECT_GT(solid, 0.0);
      }
      EXPECT_NEAR(sed.Data(z, l, 36), solid, 1e-6 * solid) << z << ' ' << l;
      EXPECT_NEAR(sed.Data(z, l, 37), dissolved, 1e-6 * dissolved) << z << ' ' << l;
    }
    EXPECT_EQ(s.m.WQ3D.a3d(z, 31), 0.0f);
    EXPECT_EQ(s.m.WQ3D.a3d(z, 37), 0.0f);  // solids never cross
  }
  EXPECT_NE(s.Water(38), before);
  EXPECT_NEAR(s.Water(38), s.Water(kTracerColumn), 1e-6 * before);
}

// A configuration needs the named species only: with fewer columns than
// any fixed position it is set up, runs, and its exchange is the budget's
// sediment term.
TEST(DiagenesisSediment, FewColumnsAreEnough) {
  auto c = MakeColumns();
  c.names.resize(16);
  c.kinds.resize(16);
  Coupled s(MakeConstants(), c);
  ASSERT_EQ(s.m.sediment.nSedVars, 16);
  for (int cell = 0; cell < 2; ++cell) {
    s.m.WQ3D.a3d(cell, 1) = 0.3f;
    s.m.WQ3D.a3d(cell, 2) = 0.05f;
    s.m.WQ3D.sed(cell, 5) = 0.5f;
    s.m.WQ3D.sed(cell, 4) = 0.05f * kMolP;
    s.m.WQ3D.sed(cell, 9) = 1.0f;
    s.m.WQ3D.sed(cell, 12) = 20.0f;
    s.m.WQ3D.sed(cell, 13) = 3.0f;
    s.m.WQ3D.sed(cell, 14) = 0.2f * kMolP;
    s.m.WQ3D.a3d(cell, kTracerColumn) = 2.0f;
  }
  s.Initialise();
  using peluna::kBudgetC, peluna::kBudgetN, peluna::kBudgetP;
  const double before[] = {s.Held(kBudgetC), s.Held(kBudgetN), s.Held(kBudgetP)};
  for (int step = 1; step <= 48; ++step) s.Step(step);
  int e = 0;
  for (auto element : {kBudgetC, kBudgetN, kBudgetP}) {
    const double change = s.Held(element) - before[e++];
    EXPECT_NE(change, 0.0) << element;
    EXPECT_NEAR(s.Crossed(element), change, 1e-6 * std::fabs(change) + 1e-9) << element;
  }
  for (const double x : s.m.sediment.SedimentData) {
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_GE(x, 0.0);
  }
  for (const float r : s.m.sediment.DissFluxRates) EXPECT_TRUE(std::isfinite(r));
}

}  // namespace
