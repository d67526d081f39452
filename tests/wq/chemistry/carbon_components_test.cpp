// The organic chemistry components in the carbon step: the particulate form
// decomposes into the dissolved one, which mineralises into its inorganic
// component, both at the labile pool's rates and factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chemistry_fixture.hpp"

namespace {

using chemtest::Column;
using chemtest::Options;
namespace carbon = peluna_carbon;

// One component, its inorganic form the second of two inorganic columns,
// appended after the fixture's columns; the oxygen factor is 0.75 at the
// starting oxygen of 1 and there are no bacteria, so the labile factor is
// 0.75 wherever the oxygen stays at 1.
struct Components {
  Column col;
  int DIX = 0, POX = 0, DOX = 0;

  explicit Components(const Options& o) : col(o) {
    auto& m = col.m;
    auto& c = m.cols;
    const int first = c.na3d;
    c.colDICHM = {c.colDO, first + 1};
    DIX = first + 1;
    POX = first + 2;
    DOX = first + 3;
    c.colPOCHM = {POX};
    c.colDOCHM = {DOX};
    c.na3d = first + 3;
    c.sedColumn.resize(static_cast<std::size_t>(c.na3d));
    c.sedFraction.resize(static_cast<std::size_t>(c.na3d), 0.0f);
    const int n = m.grid.ngrids;
    for (auto* t : {&m.WQ3D.a3d, &m.WQ3F.a3d}) t->Allocate(n, c.na3d);
    for (auto* t : {&m.WQ3D.sed, &m.WQ3F.sed}) t->Allocate(n, c.na3d);
    m.sw.simGeochem = m.sw.simOrgChm = true;
    m.geochem.OrgChm = {2};
    m.geochem.POXDecomp.assign(1, 0.0f);
    m.geochem.POXMinlzn.assign(1, 0.0f);
    m.geochem.POXDecompi.assign(1, 0.0f);
    m.geochem.POXMinlzni.assign(1, 0.0f);
    m.config.itsf = true;
    m.run.DTday = 0.25f;
    auto& bac = m.params.bac;
    bac.fanB = 0.5f;
    bac.KDOB = 1.0f;
    col.Fill(c.colDO, 1.0f);
  }

  // One carbon pass over the organic pools, then the components closed from
  // their rates as the geochemistry closes them, and the state advanced.
  void Step() {
    auto& m = col.m;
    for (int r = 0; r < m.grid.ngrids; ++r) {
      for (int k = 1; k <= m.cols.na3d; ++k) m.WQ3F.a3d(r, k) = 0.0f;
      m.WQ3F.a3d(r, m.cols.colDO) = m.WQ3D.a3d(r, m.cols.colDO);
    }
    carbon::CALCPOC(m, col.ph, col.cells, col.points);
    carbon::CALCDOC(m, col.ph, col.cells);
    for (int r = 0; r < m.grid.ngrids; ++r) {
      for (const int k : {DIX, POX, DOX}) m.WQ3D.a3d(r, k) += m.run.DTday * m.WQ3F.a3d(r, k);
    }
  }
  double Total() const {
    double sum = 0.0;
    for (int r = 0; r < col.m.grid.ngrids; ++r) {
      for (const int k : {DIX, POX, DOX}) sum += col.m.WQ3D.a3d(r, k);
    }
    return sum;
  }
};

// Worked rates: decomposition POCmax x fT x L x POX0 and mineralisation
// DOCmax x fT x L x DOX0, as rates per day, each limited to the start-of-step
// concentration; the refractory pool, when there is one, leaves the
// components alone. The series take the amounts of the step.
TEST(CarbonComponents, RatesFollowTheLabilePool) {
  struct Case {
    const char* name;
    bool refractory;
    float POCmax, DOCmax, decomp, minlzn;
  };
  const std::vector<Case> cases{
      {"worked", false, 0.2f, 0.5f, 0.2f * 0.75f * 4.0f, 0.5f * 0.75f * 2.0f},
      {"limited to the start", false, 10.0f, 10.0f, 4.0f, 2.0f},
      {"refractory pools", true, 0.2f, 0.5f, 0.2f * 0.75f * 4.0f, 0.5f * 0.75f * 2.0f},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Components s(Options{.layers = 1, .refractory = t.refractory});
    auto& m = s.col.m;
    m.params.cnp.POCmax = {t.POCmax, 7.0f};
    m.params.cnp.DOCmax = {t.DOCmax, 9.0f};
    s.col.ph.printStep = true;
    s.col.state(0, s.POX) = 4.0f;
    s.col.state(0, s.DOX) = 2.0f;
    s.col.state(0, s.DIX) = 1.0f;
    s.col.step(0, m.cols.colDO) = 1.0f;
    carbon::CALCPOC(m, s.col.ph, s.col.cells, s.col.points);
    carbon::CALCDOC(m, s.col.ph, s.col.cells);
    EXPECT_NEAR(s.col.step(0, s.POX), -t.decomp, 1e-5);
    EXPECT_NEAR(s.col.step(0, s.DOX), t.decomp - t.minlzn, 1e-5);
    EXPECT_NEAR(s.col.step(0, s.DIX), t.minlzn, 1e-5);
    EXPECT_NEAR(m.geochem.POXDecomp[0], 0.25f * t.decomp, 1e-6);
    EXPECT_NEAR(m.geochem.POXMinlzn[0], 0.25f * t.minlzn, 1e-6);
    EXPECT_NEAR(m.geochem.POXDecompi[0], 0.25f * t.decomp, 1e-6);
    EXPECT_NEAR(m.geochem.POXMinlzni[0], 0.25f * t.minlzn, 1e-6);
  }
}

// Over many steps in a column of cells that start unlike each other, the
// component moves from the particulate to the dissolved to the inorganic
// form and its total stays what it was; the domain series are the means of
// the amounts over the cells.
TEST(CarbonComponents, MassMovesThroughTheFormsAndIsConserved) {
  Components s(Options{.layers = 3, .bacteria = true});
  auto& m = s.col.m;
  m.run.DTday = 1.0f;
  m.params.cnp.POCmax = {0.5f, 0.0f};
  m.params.cnp.DOCmax = {0.5f, 0.0f};
  m.params.bac.PbPOC = {1.0f, 1.0f};
  m.params.bac.PbDOC = {1.0f, 1.0f};
  m.params.bac.kOCB = 1.0f;
  const std::vector<float> POX{5.0f, 0.5f, 0.0f}, DOX{0.0f, 1.5f, 3.0f}, BAC{0.2f, 1.0f, 5.0f};
  for (int r = 0; r < 3; ++r) {
    s.col.state(r, s.POX) = POX[static_cast<std::size_t>(r)];
    s.col.state(r, s.DOX) = DOX[static_cast<std::size_t>(r)];
    s.col.state(r, s.DIX) = 0.1f;
    s.col.state(r, m.cols.colBAC) = BAC[static_cast<std::size_t>(r)];
  }
  const double start = s.Total();
  s.col.ph.printStep = true;
  s.Step();
  // Equal cells: the domain value is the plain mean of the amounts.
  double decomp = 0.0;
  for (int r = 0; r < 3; ++r) {
    const float L = std::min(0.75f, BAC[static_cast<std::size_t>(r)] / (1.0f + BAC[static_cast<std::size_t>(r)]));
    decomp += 0.5 * L * POX[static_cast<std::size_t>(r)];
  }
  EXPECT_NEAR(m.geochem.POXDecompi[0], decomp / 3.0, 1e-6);
  s.col.ph.printStep = false;
  for (int step = 1; step < 60; ++step) s.Step();
  EXPECT_NEAR(s.Total(), start, 1e-6 * start);
  double particulate = 0.0, inorganic = 0.0;
  for (int r = 0; r < 3; ++r) {
    particulate += s.col.state(r, s.POX);
    inorganic += s.col.state(r, s.DIX);
  }
  EXPECT_LT(particulate, 0.01 * 5.5);
  EXPECT_GT(inorganic, 0.5 * start);
}

// Without the components switched on, the carbon routines leave every
// component column untouched.
TEST(CarbonComponents, OffLeavesTheColumnsAlone) {
  Components s(Options{.layers = 1});
  s.col.m.sw.simOrgChm = false;
  s.col.m.params.cnp.POCmax = {1.0f, 0.0f};
  s.col.m.params.cnp.DOCmax = {1.0f, 0.0f};
  s.col.state(0, s.POX) = 4.0f;
  s.col.state(0, s.DOX) = 2.0f;
  carbon::CALCPOC(s.col.m, s.col.ph, s.col.cells, s.col.points);
  carbon::CALCDOC(s.col.m, s.col.ph, s.col.cells);
  for (const int k : {s.DIX, s.POX, s.DOX}) EXPECT_EQ(s.col.step(0, k), 0.0f);
}

}  // namespace
