// Constrained least-absolute-deviation (L1) solution of a linear system.
//
// Barrodale and Roberts' algorithm CL1 (ACM Algorithm 552, 1980): minimise
// the sum of the absolute residuals of k objective rows subject to l
// equality rows and m inequality rows (f - e.x >= 0), with optional sign
// restrictions on the variables and on the objective residuals. It is a
// two-stage simplex method on a condensed tableau: stage 1 minimises the
// infeasibilities (equality residuals, violated inequalities and sign
// restrictions), stage 2 the objective. Residuals and free variables may
// pass through zero within one ratio test ("bypassing" intermediate
// vertices), which is what makes the condensed tableau work.
//
// Tableau (stored by columns): rows 0..klm-1 hold the rows of the problem
// with their right-hand side in column n; row klm holds the marginal costs,
// row klm+1 the label of the non-basic variable of every column; column n+1
// holds the label of the basic variable of every row. Labels count from 1:
// 1..n name the variables, n+1+i the residual of row i; a negative label
// marks a variable or residual held with its sign reversed.
#include <algorithm>
#include <cmath>
#include <utility>

#include "wq/chemistry/peluna_gcsolver.hpp"

namespace peluna_gcsolver {

void SizeSimplexWork(SimplexWork& work, int maxVars, int maxRows) {
  const auto total = static_cast<std::size_t>(maxVars + maxRows);
  for (int s = 0; s < 2; ++s) {
    work.cost[s].assign(total, 0.0);
    work.excluded[s].assign(total, 0);
  }
  work.ratio.assign(static_cast<std::size_t>(maxRows), 0.0);
  work.ratioRow.assign(static_cast<std::size_t>(maxRows), 0);
  work.rowCost.assign(static_cast<std::size_t>(maxRows), 0.0);
  const auto n = static_cast<std::size_t>(std::max(maxVars, 0));
  work.square.assign(n * (n + 1), 0.0);
  work.columnMax.assign(n, 0.0);
}

namespace {

// Elimination for n known at run time (Size 0) or of a fixed Size, the
// common speciation steps, whose loops the compiler lays out in full.
template <int Size>
bool SolveSquare(int nRun, Tableau q, double* __restrict x, SimplexWork& work) {
  const int n = Size > 0 ? Size : nRun;
  // A pivot below this fraction of its column's largest entry means the
  // column is (nearly) a combination of the columns before it.
  constexpr double kRelativePivot = 1.0e-12;
  // The residual of a trusted solution, relative to the sizes of the terms.
  constexpr double kRelativeResidual = 1.0e-9;
  const int w = n + 1;  // row length: n coefficients and the right-hand side
  // A fixed size works on the stack, where the compiler may keep the rows in
  // registers; other sizes in the work arrays.
  double localRows[Size > 0 ? Size * (Size + 1) : 1];
  double localMax[Size > 0 ? Size : 1];
  double* a = Size > 0 ? localRows : work.square.data();
  double* colMax = Size > 0 ? localMax : work.columnMax.data();
#pragma GCC unroll 8
  for (int j = 0; j < n; ++j) colMax[j] = 0.0;
#pragma GCC unroll 8
  for (int i = 0; i < n; ++i) {
#pragma GCC unroll 8
    for (int j = 0; j <= n; ++j) {
      const double v = q(i, j);
      a[i * w + j] = v;
      if (j < n) colMax[j] = std::max(colMax[j], std::fabs(v));
    }
  }
#pragma GCC unroll 8
  for (int c = 0; c < n; ++c) {
    int p = c;
    double best = std::fabs(a[c * w + c]);
#pragma GCC unroll 8
    for (int r = c + 1; r < n; ++r) {
      const double v = std::fabs(a[r * w + c]);
      if (v > best) {
        best = v;
        p = r;
      }
    }
    if (!(best > kRelativePivot * colMax[c])) return false;  // also a zero or NaN column
    if (p != c) {
#pragma GCC unroll 8
      for (int j = c; j <= n; ++j) std::swap(a[c * w + j], a[p * w + j]);
    }
    const double* pivotRow = a + c * w;
#pragma GCC unroll 8
    for (int r = c + 1; r < n; ++r) {
      double* row = a + r * w;
      const double f = row[c] / pivotRow[c];
      if (f == 0.0) continue;
#pragma GCC unroll 8
      for (int j = c + 1; j <= n; ++j) row[j] -= f * pivotRow[j];
    }
  }
  // The solution takes the place of the right-hand sides (row r's in
  // a[r][n]) until it has passed the checks.
#pragma GCC unroll 8
  for (int r = n - 1; r >= 0; --r) {
    double* row = a + r * w;
    double s = row[n];
#pragma GCC unroll 8
    for (int j = r + 1; j < n; ++j) s -= row[j] * a[j * w + n];
    row[n] = s / row[r];
    if (!std::isfinite(row[n])) return false;
  }
  // Check against the system as given.
#pragma GCC unroll 8
  for (int i = 0; i < n; ++i) {
    double r = q(i, n);
    double size = std::fabs(r);
#pragma GCC unroll 8
    for (int j = 0; j < n; ++j) {
      const double t = q(i, j) * a[j * w + n];
      r -= t;
      size += std::fabs(t);
    }
    if (!(std::fabs(r) <= kRelativeResidual * size)) return false;
  }
#pragma GCC unroll 8
  for (int j = 0; j < n; ++j) x[j] = a[j * w + n];
  return true;
}

}  // namespace

bool SolveSquareSystem(int n, Tableau q, std::span<double> x, SimplexWork& work) {
  if (n <= 0 || static_cast<std::size_t>(n) > x.size() ||
      static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) > work.square.size()) {
    return false;
  }
  switch (n) {
    case 3:
      return SolveSquare<3>(n, q, x.data(), work);
    case 4:
      return SolveSquare<4>(n, q, x.data(), work);
    case 5:
      return SolveSquare<5>(n, q, x.data(), work);
    default:
      return SolveSquare<0>(n, q, x.data(), work);
  }
}

namespace {

// Every row takes the update and row `skip` gets its value back, so that the
// loop runs without a test per row.
inline void AddColumn(double* __restrict a, const double* __restrict b, double factor, int skip, int count) {
  const double kept = a[skip];
  for (int i = 0; i < count; ++i) a[i] += factor * b[i];
  a[skip] = kept;
}

}  // namespace

void COLVEC(double* __restrict a, const double* __restrict b, double factor, int skip, int count) {
  AddColumn(a, b, factor, skip, count);
}

namespace {

// The algorithm, for sizes known at run time (Square 0) or for a square
// problem of Square variables and rows without inequality rows, the shape of
// every speciation step: there the loops over rows and columns have a fixed
// length and are laid out in full. Both do the same arithmetic in the same
// order.
template <int Square>
void Simplex(int k, int l, int mRun, int nRun, Tableau q, int& kode, double toler, int& iter, std::span<double> x,
             std::span<double> res, double& error, SimplexWork& work) {
  const int n = Square > 0 ? Square : nRun;
  const int m = Square > 0 ? 0 : mRun;
  const int maxit = iter;
  const int rhs = n;            // column of the right-hand sides
  const int basicLabel = n + 1;  // column of the labels of the basic variables
  const int klm = Square > 0 ? Square : k + l + m;
  const int costRow = klm;       // marginal costs
  const int labelRow = klm + 1;  // labels of the non-basic variables
  const int nk = n + k;
  const int nkl = nk + l;
  const int nklm = n + klm;

  auto& cu = work.cost;
  auto& iu = work.excluded;
  auto label = [&](int row, int col) { return static_cast<int>(q(row, col)); };
  // Cost of a variable as it stands: its positive side for a positive label.
  auto costOf = [&](int lab) { return lab >= 0 ? cu[0][lab - 1] : cu[1][-lab - 1]; };
  auto swapRows = [&](int a, int b) {
    for (int j = 0; j <= basicLabel; ++j) std::swap(q(a, j), q(b, j));
  };

  bool kforce = true;  // stage 1 first lets only the variables x enter
  iter = 0;
  int js = 0;  // columns before js hold variables that may no longer enter
  int ia = 0;  // rows before ia hold basic variables that must leave first

  for (int j = 0; j < n; ++j) q(labelRow, j) = j + 1;
  for (int i = 0; i < klm; ++i) {
    q(i, basicLabel) = n + i + 1;
    if (q(i, rhs) < 0.0) {
      for (int j = 0; j <= basicLabel; ++j) q(i, j) = -q(i, j);
    }
  }

  // Stage-1 costs: the infeasibilities.
  int iphase = 2;
  for (int j = 0; j < nklm; ++j) {
    cu[0][j] = cu[1][j] = 0.0;
    iu[0][j] = iu[1][j] = 0;
  }
  if (l > 0) {
    for (int j = nk; j < nkl; ++j) {
      cu[0][j] = cu[1][j] = 1.0;
      iu[0][j] = iu[1][j] = 1;
    }
    iphase = 1;
  }
  for (int j = nkl; j < nklm; ++j) {
    cu[1][j] = 1.0;
    iu[1][j] = 1;
    if (q(j - n, basicLabel) < 0.0) iphase = 1;
  }
  if (kode != 0) {
    for (int j = 0; j < n; ++j) {
      if (x[j] < 0.0) {
        cu[0][j] = 1.0;
        iu[0][j] = 1;
      } else if (x[j] > 0.0) {
        cu[1][j] = 1.0;
        iu[1][j] = 1;
      }
    }
    for (int j = 0; j < k; ++j) {
      const int jpn = j + n;
      if (res[j] < 0.0) {
        cu[0][jpn] = 1.0;
        iu[0][jpn] = 1;
        if (q(j, basicLabel) > 0.0) iphase = 1;
      } else if (res[j] > 0.0) {
        cu[1][jpn] = 1.0;
        iu[1][jpn] = 1;
        if (q(j, basicLabel) < 0.0) iphase = 1;
      }
    }
  }

  // What stage 1 still has to remove, summed over the basic rows. The entry
  // the pivots keep in the cost row drifts by rounding to above a tolerance
  // of 1e-14 on problems of ordinary scale, which would report a feasible
  // problem as infeasible and skip stage 2; the sum itself is exact.
  auto infeasibility = [&] {
    double sum = 0.0;
    for (int i = 0; i < klm; ++i) sum += q(i, rhs) * costOf(label(i, basicLabel));
    return sum;
  };

  auto marginalCosts = [&] {
    // The cost of every row's basic variable, the same for every column.
    double* rowCost = work.rowCost.data();
    for (int i = 0; i < klm; ++i) rowCost[i] = costOf(label(i, basicLabel));
    for (int j = js; j <= rhs; ++j) {
      double sum = 0.0;
      for (int i = 0; i < klm; ++i) sum += q(i, j) * rowCost[i];
      q(costRow, j) = sum;
    }
    for (int j = js; j < n; ++j) q(costRow, j) -= costOf(label(labelRow, j));
  };

  // Stage-2 costs: the objective residuals. Basic variables that sit on an
  // excluded side (at zero once stage 1 has succeeded) are moved to the top
  // rows, to be pivoted out first.
  auto beginStage2 = [&] {
    iphase = 2;
    for (int j = 0; j < nklm; ++j) cu[0][j] = cu[1][j] = 0.0;
    for (int j = n; j < nk; ++j) cu[0][j] = cu[1][j] = 1.0;
    for (int i = 0; i < klm; ++i) {
      int ii = label(i, basicLabel);
      if (ii > 0) {
        if (iu[0][ii - 1] == 0) continue;
        cu[0][ii - 1] = 0.0;
      } else {
        ii = -ii;
        if (iu[1][ii - 1] == 0) continue;
        cu[1][ii - 1] = 0.0;
      }
      ++ia;
      swapRows(ia - 1, i);
    }
    marginalCosts();
  };

  if (iphase == 2) {
    beginStage2();
  } else {
    marginalCosts();
  }

  for (;;) {
    // Entering column: the largest marginal cost of a sign that may enter;
    // ties keep the first column.
    double xmax = 0.0;
    int in = -1;
    for (int j = js; j < n; ++j) {
      double zu = q(costRow, j);
      int ii = label(labelRow, j);
      double zv;
      if (ii > 0) {
        zv = -zu - cu[0][ii - 1] - cu[1][ii - 1];
      } else {
        ii = -ii;
        zv = zu;
        zu = -zu - cu[0][ii - 1] - cu[1][ii - 1];
      }
      if (kforce && ii > n) continue;
      if (iu[0][ii - 1] == 0 && zu > xmax) {
        xmax = zu;
        in = j;
      }
      if (iu[1][ii - 1] == 0 && zv > xmax) {
        xmax = zv;
        in = j;
      }
    }

    if (xmax <= toler) {
      // No column improves the current stage.
      if (kforce) {
        if (iphase == 1 && infeasibility() <= toler) {
          beginStage2();
        } else {
          kforce = false;
        }
        continue;
      }
      if (iphase == 1) {
        if (infeasibility() <= toler) {
          beginStage2();
          continue;
        }
        kode = kSimplexInfeasible;
      } else {
        kode = kSimplexOptimal;
      }
      break;
    }
    if (q(costRow, in) != xmax) {
      for (int i = 0; i <= labelRow; ++i) q(i, in) = -q(i, in);
      q(costRow, in) = xmax;
    }

    // Leaving row.
    int iout = -1;
    double pivot = 0.0;
    bool pivotFound = false;
    if (iphase != 1 && ia != 0) {
      double best = 0.0;
      for (int i = 0; i < ia; ++i) {
        const double z = std::fabs(q(i, in));
        if (z > best) {
          best = z;
          iout = i;
        }
      }
      if (best > toler) {
        swapRows(ia - 1, iout);
        iout = ia - 1;
        --ia;
        pivot = q(iout, in);
        pivotFound = true;
      }
    }
    if (!pivotFound) {
      int kk = 0;
      for (int i = 0; i < klm; ++i) {
        const double z = q(i, in);
        if (z <= toler) continue;
        work.ratio[kk] = q(i, rhs) / z;
        work.ratioRow[kk] = i;
        ++kk;
      }
      for (;;) {
        if (kk == 0) break;
        // Smallest ratio, the first on ties.
        double xmin = work.ratio[0];
        iout = work.ratioRow[0];
        int jsel = 0;
        for (int i = 1; i < kk; ++i) {
          if (work.ratio[i] >= xmin) continue;
          jsel = i;
          xmin = work.ratio[i];
          iout = work.ratioRow[i];
        }
        work.ratio[jsel] = work.ratio[kk - 1];
        work.ratioRow[jsel] = work.ratioRow[kk - 1];
        --kk;
        pivot = q(iout, in);
        int ii = label(iout, basicLabel);
        if (iphase != 1) {
          const bool otherSideExcluded = ii >= 0 ? iu[1][ii - 1] == 1 : iu[0][-ii - 1] == 1;
          if (otherSideExcluded) {
            pivotFound = true;
            break;
          }
        }
        ii = std::abs(ii);
        const double cuv = cu[0][ii - 1] + cu[1][ii - 1];
        if (q(costRow, in) - pivot * cuv <= toler) {
          pivotFound = true;
          break;
        }
        // The leaving variable passes through zero and stays basic with its
        // sign reversed; try the next ratio.
        for (int j = js; j <= rhs; ++j) {
          const double z = q(iout, j);
          q(costRow, j) -= z * cuv;
          q(iout, j) = -z;
        }
        q(iout, basicLabel) = -q(iout, basicLabel);
      }
      if (!pivotFound) {
        kode = kSimplexNoPivot;
        break;
      }
    }

    // Gauss-Jordan pivot on (iout, in).
    if (iter >= maxit) {
      kode = kSimplexIterationLimit;
      break;
    }
    ++iter;
    // The pivot row and column are divided whole: their crossing is set to
    // 1/pivot at the end, and no other entry reads what the divisions leave
    // there (COLVEC keeps row iout of every other column).
    for (int j = js; j <= rhs; ++j) q(iout, j) /= pivot;
    for (int j = js; j <= rhs; ++j) {
      if (j == in) continue;
      AddColumn(&q(0, j), &q(0, in), -q(iout, j), iout, klm + 1);
    }
    const double tpivot = -pivot;
    double* const pivotColumn = &q(0, in);
    for (int i = 0; i <= costRow; ++i) pivotColumn[i] /= tpivot;
    q(iout, in) = 1.0 / pivot;
    const double z = q(iout, basicLabel);
    q(iout, basicLabel) = q(labelRow, in);
    q(labelRow, in) = z;
    const int ii = std::abs(static_cast<int>(z));
    if (iu[0][ii - 1] == 1 && iu[1][ii - 1] == 1) {
      // A variable excluded on both sides never enters again: set its
      // column aside.
      for (int i = 0; i <= labelRow; ++i) std::swap(q(i, in), q(i, js));
      ++js;
    }
  }

  double sum = 0.0;
  for (int j = 0; j < n; ++j) x[j] = 0.0;
  for (int i = 0; i < klm; ++i) res[i] = 0.0;
  for (int i = 0; i < klm; ++i) {
    int ii = label(i, basicLabel);
    double sn = 1.0;
    if (ii <= 0) {
      ii = -ii;
      sn = -1.0;
    }
    if (ii <= n) {
      x[ii - 1] = sn * q(i, rhs);
    } else {
      res[ii - n - 1] = sn * q(i, rhs);
      if (ii <= nk) sum += q(i, rhs);
    }
  }
  error = sum;
}

}  // namespace

void SIMPLEXALGORITHM(int k, int l, int m, int n, Tableau q, int& kode, double toler, int& iter,
                      std::span<double> x, std::span<double> res, double& error, SimplexWork& work) {
  if (m == 0 && k + l == n) {
    switch (n) {
      case 2:
        return Simplex<2>(k, l, m, n, q, kode, toler, iter, x, res, error, work);
      case 3:
        return Simplex<3>(k, l, m, n, q, kode, toler, iter, x, res, error, work);
      case 4:
        return Simplex<4>(k, l, m, n, q, kode, toler, iter, x, res, error, work);
      case 5:
        return Simplex<5>(k, l, m, n, q, kode, toler, iter, x, res, error, work);
      case 6:
        return Simplex<6>(k, l, m, n, q, kode, toler, iter, x, res, error, work);
      default:
        break;
    }
  }
  Simplex<0>(k, l, m, n, q, kode, toler, iter, x, res, error, work);
}

}  // namespace peluna_gcsolver
