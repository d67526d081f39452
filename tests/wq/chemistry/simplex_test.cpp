#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "wq/chemistry/peluna_gcsolver.hpp"

namespace pg = peluna_gcsolver;

namespace {

constexpr double kToler = static_cast<double>(1.0e-14f);

// A linear program: rows (objective, equality, inequality) of n coefficients
// and a right-hand side each.
struct Problem {
  int k = 0, l = 0, m = 0, n = 0;
  std::vector<std::vector<double>> rows;  // n coefficients then the right-hand side
};

struct Solution {
  int kode = 0;
  int iter = 0;
  std::vector<double> x;
  std::vector<double> res;
  double error = 0.0;
  std::vector<double> tableau;
  int ld = 0;
  double q(int i, int j) const { return tableau[static_cast<std::size_t>(j) * ld + i]; }
};

Solution Solve(const Problem& p, int kode, std::vector<double> xSigns, std::vector<double> resSigns, int iterLimit = 80) {
  const int klm = p.k + p.l + p.m;
  Solution s;
  s.ld = klm + 2;
  s.tableau.assign(static_cast<std::size_t>(s.ld) * (p.n + 2), 0.0);
  pg::Tableau q{s.tableau.data(), s.ld};
  for (int i = 0; i < klm; ++i) {
    for (int j = 0; j <= p.n; ++j) q(i, j) = p.rows[i][j];
  }
  s.x = xSigns;
  s.x.resize(p.n + 2, 0.0);
  s.res = resSigns;
  s.res.resize(klm, 0.0);
  pg::SimplexWork work;
  pg::SizeSimplexWork(work, p.n, klm);
  s.kode = kode;
  s.iter = iterLimit;
  pg::SIMPLEXALGORITHM(p.k, p.l, p.m, p.n, q, s.kode, kToler, s.iter, s.x, s.res, s.error, work);
  return s;
}

// Gaussian elimination with partial pivoting: the oracle.
std::vector<double> LUSolve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    }
    std::swap(a[c], a[p]);
    std::swap(b[c], b[p]);
    for (int r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int j = c; j < n; ++j) a[r][j] -= f * a[c][j];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(n);
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int j = r + 1; j < n; ++j) s -= a[r][j] * x[j];
    x[r] = s / a[r][r];
  }
  return x;
}

}  // namespace

TEST(Simplex, SquareConsistentSystemEqualsTheLUSolution) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // n unknowns split between objective and equality rows, as the solver's
  // speciation (one objective row) and fully objective or fully equality.
  struct Split {
    int n, k;
  } splits[] = {{1, 1}, {3, 1}, {3, 3}, {4, 0}, {6, 1}, {8, 2}, {12, 1}};
  for (const auto& sp : splits) {
    for (int trial = 0; trial < 5; ++trial) {
      std::vector<std::vector<double>> a(sp.n, std::vector<double>(sp.n));
      for (int i = 0; i < sp.n; ++i) {
        for (int j = 0; j < sp.n; ++j) a[i][j] = u(rng) + (i == j ? 3.0 : 0.0);
      }
      std::vector<double> xTrue(sp.n);
      for (auto& v : xTrue) v = u(rng) * 10.0;
      Problem p;
      p.n = sp.n;
      p.k = sp.k;
      p.l = sp.n - sp.k;
      std::vector<double> b(sp.n, 0.0);
      for (int i = 0; i < sp.n; ++i) {
        for (int j = 0; j < sp.n; ++j) b[i] += a[i][j] * xTrue[j];
        auto row = a[i];
        row.push_back(b[i]);
        p.rows.push_back(row);
      }
      const auto oracle = LUSolve(a, b);
      // Sign restrictions that the solution meets: alternately restrict
      // variables to their own sign and leave them free.
      std::vector<double> signs(sp.n, 0.0);
      for (int j = 0; j < sp.n; j += 2) signs[j] = oracle[j] > 0.0 ? 1.0 : -1.0;
      for (int kode : {0, 1}) {
        auto s = Solve(p, kode, kode == 1 ? signs : std::vector<double>{}, {});
        ASSERT_EQ(s.kode, pg::kSimplexOptimal) << "n=" << sp.n << " k=" << sp.k;
        for (int j = 0; j < sp.n; ++j) EXPECT_NEAR(s.x[j], oracle[j], 1e-10 * (1.0 + std::fabs(oracle[j])));
        EXPECT_NEAR(s.error, 0.0, 1e-10);
        for (int i = 0; i < sp.n; ++i) EXPECT_NEAR(s.res[i], 0.0, 1e-10);
      }
    }
  }
}

TEST(Simplex, LeastAbsoluteDeviationFit) {
  // A constant fitted to 1, 2, 3, 10: any value between the middle two, with
  // the sum of absolute residuals 10.
  Problem p;
  p.n = 1;
  p.k = 4;
  for (double v : {1.0, 2.0, 3.0, 10.0}) p.rows.push_back({1.0, v});
  auto s = Solve(p, 0, {}, {});
  ASSERT_EQ(s.kode, pg::kSimplexOptimal);
  EXPECT_NEAR(s.error, 10.0, 1e-12);
  EXPECT_GE(s.x[0], 2.0 - 1e-12);
  EXPECT_LE(s.x[0], 3.0 + 1e-12);
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(s.res[i], p.rows[i][1] - s.x[0], 1e-12);
    sum += std::fabs(s.res[i]);
  }
  EXPECT_NEAR(sum, s.error, 1e-12);
}

TEST(Simplex, ConstraintsAndSignRestrictions) {
  // minimise |x - 5| subject to 3 - x >= 0: x = 3.
  Problem ineq;
  ineq.n = 1;
  ineq.k = 1;
  ineq.m = 1;
  ineq.rows = {{1.0, 5.0}, {1.0, 3.0}};
  auto s = Solve(ineq, 0, {}, {});
  ASSERT_EQ(s.kode, pg::kSimplexOptimal);
  EXPECT_NEAR(s.x[0], 3.0, 1e-12);
  EXPECT_NEAR(s.error, 2.0, 1e-12);
  EXPECT_NEAR(s.res[1], 0.0, 1e-12);

  // minimise |x - 1| with x restricted to x <= 0: x = 0, never positive.
  Problem single;
  single.n = 1;
  single.k = 1;
  single.rows = {{1.0, 1.0}};
  s = Solve(single, 1, {-1.0}, {});
  ASSERT_EQ(s.kode, pg::kSimplexOptimal);
  EXPECT_LE(s.x[0], 0.0);
  EXPECT_NEAR(s.error, 1.0, 1e-12);

  // A residual restricted to be non-negative: minimise |1 - x| + |3 - x|
  // with 1 - x >= 0 gives x <= 1, and the optimum x = 1.
  Problem two;
  two.n = 1;
  two.k = 2;
  two.rows = {{1.0, 1.0}, {1.0, 3.0}};
  s = Solve(two, 1, {}, {1.0, 0.0});
  ASSERT_EQ(s.kode, pg::kSimplexOptimal);
  EXPECT_NEAR(s.x[0], 1.0, 1e-12);
  EXPECT_GE(s.res[0], -1e-12);
  EXPECT_NEAR(s.error, 2.0, 1e-12);
}

TEST(Simplex, ResultCodes) {
  // Inconsistent equality rows: x = 1 and x = 2.
  Problem bad;
  bad.n = 1;
  bad.l = 2;
  bad.rows = {{1.0, 1.0}, {1.0, 2.0}};
  EXPECT_EQ(Solve(bad, 0, {}, {}).kode, pg::kSimplexInfeasible);

  // One pivot needed, none allowed.
  Problem one;
  one.n = 1;
  one.l = 1;
  one.rows = {{2.0, 4.0}};
  auto s = Solve(one, 0, {}, {}, 0);
  EXPECT_EQ(s.kode, pg::kSimplexIterationLimit);
  EXPECT_EQ(s.iter, 0);
  s = Solve(one, 0, {}, {}, 80);
  EXPECT_EQ(s.kode, pg::kSimplexOptimal);
  EXPECT_EQ(s.iter, 1);
  EXPECT_NEAR(s.x[0], 2.0, 1e-15);
}

TEST(Simplex, EqualRatiosPickTheFirstRow) {
  // minimise |5 - x| with 2 - 2x >= 0 and 1 - x >= 0: both limits give
  // x = 1; the first of the two rows leaves the basis and carries x.
  Problem p;
  p.n = 1;
  p.k = 1;
  p.m = 2;
  p.rows = {{1.0, 5.0}, {2.0, 2.0}, {1.0, 1.0}};
  auto s = Solve(p, 0, {}, {});
  ASSERT_EQ(s.kode, pg::kSimplexOptimal);
  EXPECT_NEAR(s.x[0], 1.0, 1e-12);
  const int basicLabel = p.n + 1;
  EXPECT_EQ(s.q(1, basicLabel), 1.0);  // x is basic in the first inequality row
  EXPECT_EQ(s.q(2, basicLabel), 4.0);  // the residual of the second stays basic
}

TEST(Simplex, Colvec) {
  std::vector<double> a = {1.0, 2.0, 3.0, 4.0};
  const std::vector<double> b = {10.0, 20.0, 30.0, 40.0};
  pg::COLVEC(a.data(), b.data(), 0.5, 1, 3);
  EXPECT_EQ(a, (std::vector<double>{6.0, 2.0, 18.0, 4.0}));
}

TEST(Simplex, ColvecKeepsTheSkippedRowWhateverTheColumnHoldsThere) {
  // The pivot hands COLVEC its own column, whose entry in the pivot row may
  // be anything by then: the skipped row keeps its bits, -0 included.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int skip : {0, 2}) {
    for (const double there : {inf, -inf, nan}) {
      std::vector<double> a = {-0.0, 1.0, -0.0};
      std::vector<double> b = {2.0, 4.0, 8.0};
      b[static_cast<std::size_t>(skip)] = there;
      pg::COLVEC(a.data(), b.data(), -0.25, skip, 3);
      for (int i = 0; i < 3; ++i) {
        const double before = i == 1 ? 1.0 : -0.0;
        const double want = i == skip ? before : before + -0.25 * b[static_cast<std::size_t>(i)];
        EXPECT_EQ(std::signbit(a[static_cast<std::size_t>(i)]), std::signbit(want)) << skip << ' ' << i;
        EXPECT_EQ(a[static_cast<std::size_t>(i)], want) << skip << ' ' << i;
      }
    }
  }
}

namespace {

// Solves p's square system by elimination on a tableau laid out as the
// simplex's; returns whether it trusted the result, and whether the tableau
// and x came back untouched otherwise.
struct Eliminated {
  bool solved = false;
  bool untouched = true;
  std::vector<double> x;
};

Eliminated Eliminate(const Problem& p) {
  const int ld = p.n + 2;
  std::vector<double> tableau(static_cast<std::size_t>(ld) * (p.n + 2), 0.0);
  pg::Tableau q{tableau.data(), ld};
  for (int i = 0; i < p.n; ++i) {
    for (int j = 0; j <= p.n; ++j) q(i, j) = p.rows[i][j];
  }
  const auto before = tableau;
  pg::SimplexWork work;
  pg::SizeSimplexWork(work, p.n, p.n);
  Eliminated e;
  e.x.assign(static_cast<std::size_t>(p.n + 2), 7.0);
  e.solved = pg::SolveSquareSystem(p.n, q, e.x, work);
  // Bit for bit, NaN entries included.
  e.untouched = std::memcmp(tableau.data(), before.data(), tableau.size() * sizeof(double)) == 0;
  if (!e.solved) {
    for (double v : e.x) e.untouched = e.untouched && v == 7.0;
  }
  return e;
}

}  // namespace

TEST(SquareSystem, EliminationEqualsTheSimplexOnTheSameSystems) {
  // Square systems of the speciation steps' sizes and beyond, with the
  // columns as unevenly scaled as the solver's Jacobians (1e-10 to 1e2).
  std::mt19937 rng(7031);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n : {1, 2, 3, 4, 5, 6, 9}) {
    for (int trial = 0; trial < 8; ++trial) {
      Problem p;
      p.n = n;
      p.l = n;
      std::vector<double> scale(static_cast<std::size_t>(n));
      for (auto& s : scale) s = std::pow(10.0, -10.0 + 12.0 * (u(rng) + 1.0) / 2.0);
      for (int i = 0; i < n; ++i) {
        std::vector<double> row(static_cast<std::size_t>(n + 1));
        for (int j = 0; j < n; ++j) row[j] = (u(rng) + (i == j ? 2.0 : 0.0)) * scale[j];
        row[n] = u(rng);
        p.rows.push_back(row);
      }
      const auto e = Eliminate(p);
      ASSERT_TRUE(e.solved) << "n=" << n << " trial " << trial;
      EXPECT_TRUE(e.untouched);
      const auto s = Solve(p, 1, {}, {});
      ASSERT_EQ(s.kode, pg::kSimplexOptimal);
      for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(e.x[j], s.x[j], 1e-9 * std::fabs(s.x[j]) + 1e-12) << "n=" << n << " j=" << j;
      }
    }
  }
}

TEST(SquareSystem, SingularOrIllConditionedIsLeftToTheSimplex) {
  struct Case {
    const char* what;
    Problem p;
  };
  auto square = [](std::vector<std::vector<double>> rows) {
    Problem p;
    p.n = static_cast<int>(rows.size());
    p.l = p.n;
    p.rows = std::move(rows);
    return p;
  };
  const Case cases[] = {
      {"zero column", square({{1.0, 0.0, 0.0, 2.0}, {3.0, 0.0, 1.0, 1.0}, {0.0, 0.0, 1.0, 1.0}})},
      {"dependent rows", square({{1.0, 2.0, 1.0}, {2.0, 4.0, 2.0}})},
      {"nearly dependent columns", square({{1.0, 1.0 + 1e-14, 1.0}, {2.0, 2.0, 3.0}})},
      {"non-finite entry", square({{1.0, std::numeric_limits<double>::quiet_NaN(), 1.0}, {0.0, 1.0, 1.0}})},
  };
  for (const auto& c : cases) {
    const auto e = Eliminate(c.p);
    EXPECT_FALSE(e.solved) << c.what;
    EXPECT_TRUE(e.untouched) << c.what;
  }
  // The simplex still answers the consistent singular system: x2 is free of
  // x1's column, and the rows hold.
  const auto s = Solve(cases[1].p, 1, {}, {});
  ASSERT_EQ(s.kode, pg::kSimplexOptimal);
  EXPECT_NEAR(s.x[0] + 2.0 * s.x[1], 1.0, 1e-12);
}
