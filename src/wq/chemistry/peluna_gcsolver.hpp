// Equilibrium chemistry of the water-quality model: the geochemical system
// built from the chemical database, its report, and the solver that
// equilibrates one cell at a time.
//
// Life cycle: ConfigureGeochem once per run; REPORTGEOCHEMCONFIG once the
// run's reports are open; then, for every cell to equilibrate, the caller
// gathers the cell's dissolved (D) and pure-phase (P) chemistry variables
// into double vectors, in DICHM and PICHM order, and calls
// EquilibrateInitialCell or EquilibrateCell. The solver is not reentrant:
// each cell starts from the activities the previous one left.
//
// Files: gcsystem_config.cpp builds the system, gcsystem_report.cpp writes
// it, gcsolver_activity.cpp holds log K(T), activity coefficients and ionic
// strength, gcsolver_simplex.cpp the constrained L1 linear program,
// gcsolver_newton.cpp the Newton-Raphson iteration and gcsolver_cell.cpp the
// per-cell sequence (totals, first guesses, speciation, batch reaction).
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wq/chemistry/gcdatabase.hpp"
#include "wq/chemistry/gcsystem.hpp"

namespace peluna_gcsolver {

// ---- configuration -------------------------------------------------------

// What the water-quality framework hands to the configuration.
struct GeochemConfigInput {
  std::vector<std::string> geoNames;  // configured dissolved components, in order
  std::vector<std::string> ppNames;   // configured pure phases, in order
  bool simNutrients = false;          // "DO", "PO4", "NH4", "NO3" head the dissolved list
  bool simSilica = false;             // with nutrients, "SiO2" follows them
};

// What it returns: the names of the chemistry variables, in position order.
struct GeochemVariableLists {
  std::vector<std::string> dichmNames;  // dissolved: defaults, components, "pH", "pe", "CHGBAL"
  std::vector<std::string> pichmNames;  // pure phases
  bool simInorganicC = false;           // a configured component is "DIC"
};

// Width of a chemistry variable's name (the model's identifier width).
inline constexpr std::size_t kVariableNameWidth = 10;

// Builds the system from the database. Configured names are refused when they
// are longer than a variable name or hold characters other than letters,
// digits and "()+-_" (they become file names). Writes the two name lists to
// standard output. Stops on a name missing from the database and on a
// component that no species carries.
GeochemVariableLists ConfigureGeochem(GeochemSystem& gc, const ChemDatabase& db, const GeochemConfigInput& in);

// DICHM position of a variable: a default nutrient variable keeps its place,
// any other name takes the next position (count is advanced). The first 10
// characters count, trailing blanks aside, case kept.
int getDICHMColNum(const GeochemSystem& gc, std::string_view name, int& count);

// ---- report --------------------------------------------------------------

// The configured system as a block of the configuration report. DTgch is the
// equilibration interval in days.
void REPORTGEOCHEMCONFIG(const GeochemSystem& gc, float DTgch, std::ostream& out);

// Every component record, to standard output (when the solver gives up).
void OUTPUTCOMPONENTDATA(const std::vector<GeochemComponent>& comps);

// ---- log K, activity coefficients, ionic strength ------------------------

// The Debye-Hueckel constants of water at a temperature in degC.
DebyeHuckel DebyeHuckelConstants(double temperature);

// log K of every species and pure phase at a temperature in degC.
void UPDATELOGK(GeochemSystem& gc, double temperature);
// Activity coefficients of every species at the ionic strength I, at the
// cell temperature.
void UPDATEGAMMAS(GeochemSystem& gc, double I);
double GAMMADAVIES(int z, double I, double A);
double DELGAMMADAVIES(int z, double I, double A);
double GAMMAWATEQDH(int z, double I, double A, double B);
double DELGAMMAWATEQDH(int z, double I, double A, double B);
// Ionic strength from the species amounts, never below 1e-8.
double UPDATEIONICSTRENGTH(const GeochemSystem& gc);
// Ionic strength estimated from the component totals, never below 1e-8.
double INITIALIONICSTRENGTH(const GeochemSystem& gc);

// ---- constrained L1 linear program ---------------------------------------

// Result codes of SIMPLEXALGORITHM.
inline constexpr int kSimplexOptimal = 0;
inline constexpr int kSimplexInfeasible = 1;
inline constexpr int kSimplexNoPivot = 2;
inline constexpr int kSimplexIterationLimit = 3;

// Sizes the simplex work arrays for up to maxVars variables and maxRows rows.
void SizeSimplexWork(SimplexWork& work, int maxVars, int maxRows);

// Minimises the sum of |residuals| of k objective rows subject to l equality
// and m inequality rows over n variables; rows are held in q in that order,
// right-hand sides in column n. With kode 1 on entry the signs of x (and of
// the first k entries of res) restrict the variables (and residuals): negative
// means <= 0, positive >= 0, zero free. On exit kode holds the result code,
// iter the pivots done, x the solution, res the residuals of all rows and
// error the sum of the absolute objective residuals.
void SIMPLEXALGORITHM(int k, int l, int m, int n, Tableau q, int& kode, double toler, int& iter,
                      std::span<double> x, std::span<double> res, double& error, SimplexWork& work);

// The solution of the n x n system held in the first n rows and columns of q
// (right-hand sides in column n), by Gaussian elimination with partial
// pivoting, into x[0..n). Returns false, with q and x untouched,
// where the matrix is singular or so ill-conditioned that the solution
// cannot be trusted: a pivot smaller than 1e-12 of the largest entry of its
// column, a non-finite solution or a residual above round-off. For a square
// problem without sign restrictions this is the simplex's own optimum (zero
// residuals); the caller falls back to the simplex where it returns false.
bool SolveSquareSystem(int n, Tableau q, std::span<double> x, SimplexWork& work);

// a(i) += factor * b(i) for every i < count except skip (0 <= skip < count);
// a and b do not overlap.
void COLVEC(double* __restrict a, const double* __restrict b, double factor, int skip, int count);

// ---- Newton-Raphson iteration --------------------------------------------

// Amounts of every species from the activities of the components.
void UPDATESPECIESMOLES(GeochemSystem& gc);
// Left-hand side (Value) of every component's equation.
void MOLEBALANCESUMS(GeochemSystem& gc);
// The Jacobian of the current equation set, into the tableau; the parts
// that stay the same between iterations come from gc.jacobian, made again
// when the equation set changes.
void buildJacobian(GeochemSystem& gc);
// Entry (row, col) of the Jacobian computed from its definition, on its own.
double JacobianEntry(const GeochemSystem& gc, const GeochemComponent& row, const GeochemComponent& col);
// Limits the step in gc.stepDelta and applies it to the unknowns.
void UPDATEUNKNOWNSWITHDX(GeochemSystem& gc);
// Iterates the current equation set; returns 1 when the result must be
// rejected, else 0.
int solveEquilibriumReactions(GeochemSystem& gc);

// ---- one cell ------------------------------------------------------------

// Units of the dissolved variables of a cell.
inline constexpr int kMolarUnits = 0;  // mmol L-1 (mol m-3)
inline constexpr int kMassUnits = 1;   // mg L-1 (g m-3), divided by the molar mass

void SETEQINDICIESFORSPECIATION(GeochemSystem& gc);
void SETEQINDICIESFORBATCHRXN(GeochemSystem& gc);
void SETCOMPONENTTOTALCONC(GeochemSystem& gc, std::span<const double> D, std::span<const double> P, int unitFlag);
void UPDATEWQARRAY(const GeochemSystem& gc, std::span<double> D, std::span<double> P, int unitFlag);

// Adjusts the first guesses of the free activities until the mass balances
// are roughly met; stops the run, naming the cell, when that does not settle.
void SetFirstGuesses(GeochemSystem& gc, int cell);
inline constexpr int kMaxSetIterations = 200;

// Start-up equilibration of one cell: speciation with pH and pe held; the
// charge imbalance that results is written to the CHGBAL position of D.
// Returns false, with D and P unchanged, when the solve fails.
bool EquilibrateInitialCell(GeochemSystem& gc, std::span<double> D, std::span<double> P, double temperature,
                            int unitFlag, int cell);

// Equilibration of one cell during the run: speciation holding the stored
// charge imbalance (pH solved for), then, with pure phases, the batch
// reaction. Returns false, with D and P unchanged, when the solve fails.
bool EquilibrateCell(GeochemSystem& gc, std::span<double> D, std::span<double> P, double temperature,
                     double salinity, int unitFlag, int cell);

// Speciation of one cell as its water stands, for what is derived from it:
// the stage EquilibrateCell begins with (the stored charge imbalance held,
// pH solved for), no pure phase reacting and nothing written back; the
// species amounts are the cell's afterwards. Returns false when the solve
// fails.
bool SpeciateCell(GeochemSystem& gc, std::span<const double> D, std::span<const double> P, double temperature,
                  double salinity, int unitFlag, int cell);

// Keeps the last accepted speciation of every cell 1..cells, from which the
// cell's next speciation starts; without it every speciation starts from
// the cell's totals.
void SizeWarmStarts(GeochemSystem& gc, int cells);

// Saturation index of the pure phase with equation row n (1-based), -999
// when no phase has it.
double CALCSIFORPP(const GeochemSystem& gc, int n);

}  // namespace peluna_gcsolver
