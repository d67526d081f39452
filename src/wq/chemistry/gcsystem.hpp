// The geochemical system of a run and the state of its equilibrium solver.
//
// One GeochemSystem per run holds what the configuration builds from the
// chemical database (components, aqueous species, pure phases and their
// stoichiometry) and what the solver carries from one cell to the next
// (activities, amounts, the mass of water). Its work arrays are sized once at
// configuration, so equilibrating a cell allocates nothing.
//
// Indexing: positions in `allComponents` and `allSpecies`, equation rows and
// unknown columns count from 0. Positions in the lists of dissolved (DICHM)
// and pure-phase (PICHM) chemistry variables are the model's position numbers
// and count from 1, 0 meaning "no variable"; the redox columns are -999 when
// absent.
//
// The order of `allComponents` is the order of the solver's unknowns:
// the configured dissolved components, the five fixed records (ionic
// strength, activity of water, charge balance with pH, mass of hydrogen
// with pe, mass of oxygen), then the configured pure phases.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace peluna_gcsolver {

inline constexpr int kVoidInt = -9999;
inline constexpr double kVoidReal = -9999.0;
inline constexpr int kNone = -1;            // no species, no equation
inline constexpr int kAbsentColumn = -999;  // redox or metal variable not configured

// Kinds of solver unknowns (CompType), with their labels in the solver's messages.
inline constexpr int kPurePhase = 1;  // PUREPHASE: moles of a phase; saturation equation
inline constexpr int kMassBalance = 2;  // MB: free activity of a dissolved component
inline constexpr int kIonicStrength = 3;  // MU
inline constexpr int kChargeBalance = 4;  // CB: activity of H+ (pH)
inline constexpr int kWaterActivity = 5;  // AH2O
inline constexpr int kWaterMass = 6;      // MH20: mass of water; oxygen balance
inline constexpr int kHydrogenMass = 7;   // MH: activity of e- (pe); hydrogen balance

// Activity classes of the species (Gflag).
inline constexpr int kGflagNeutral = 0;
inline constexpr int kGflagCharged = 1;   // Davies equation
inline constexpr int kGflagProton = 2;    // extended Debye-Hueckel equation
inline constexpr int kGflagSolvent = 3;   // "H2O" and "e-": activity coefficient 1

// Species the sums of the solver treat apart; found by name at configuration.
enum class SpeciesRole { Ordinary, Water, Electron };

struct PurePhaseData {
  double logKat25 = kVoidReal;  // log10 K of the dissolution reaction at 25 degC
  double logK = kVoidReal;      // at the cell temperature
  double deltaH = kVoidReal;    // kJ mol-1
  double moles = kVoidReal;     // moles of the phase present
  double SettlingVel = kVoidReal;  // m s-1
  std::vector<float> Stoich;    // coefficient of each component of allComponents
};

struct AqueousSpecies {
  std::string Name = "V";
  int SpeciesIndex = kVoidInt;  // position in allSpecies
  double Moles = kVoidReal;
  int Charge = kVoidInt;
  double logKat25 = kVoidReal;  // formation reaction from the components, 25 degC
  double logK = kVoidReal;      // at the cell temperature
  double deltaH = kVoidReal;    // kJ mol-1
  int Gflag = kVoidInt;
  double logAct = kVoidReal;    // log10 activity
  double loggamma = kVoidReal;  // log10 activity coefficient
  double delgamma = kVoidReal;  // Moles x d(ln gamma)/dI
  double H2OStoich = kVoidReal;  // coefficient of the component "H2O"
  double HStoich = kVoidReal;    // coefficient of the component "H+"
  std::vector<float> Stoich;     // coefficient of each component of allComponents
  SpeciesRole role = SpeciesRole::Ordinary;
};

struct GeochemComponent {
  std::string EltName = "V";   // name under which it is configured and listed
  std::string CompName = "V";  // master species formula; the equation's name for the fixed records
  int CompType = kVoidInt;
  int CompIndex = kVoidInt;    // position in allComponents
  double MolWeight = kVoidReal;  // g mol-1
  int Charge = kVoidInt;
  int wqIndex = kVoidInt;      // DICHM position (phases: PICHM position), 0 for none
  int eqIndex = kNone;         // row of its equation in the current set, kNone outside
  double Value = kVoidReal;    // left-hand side of its equation
  double Total = kVoidReal;    // right-hand side (mass-balance total, ln K of a phase, ...)
  double delta = kVoidReal;    // last change of Total caused by the phases
  int masterSpecies = kNone;   // species carrying its free concentration
  std::optional<PurePhaseData> PPData;  // pure phases only
};

// DICHM positions of the redox and metal variables (kAbsentColumn when absent)
// and the redox pairs that are complete.
struct RedoxConfiguration {
  int colFeII = kAbsentColumn, colFeIII = kAbsentColumn;
  int colMnII = kAbsentColumn, colMnIV = kAbsentColumn, colMnVII = kAbsentColumn;
  int colH2S = kAbsentColumn, colSO4 = kAbsentColumn;
  int colAl = kAbsentColumn, colZn = kAbsentColumn, colCd = kAbsentColumn, colPb = kAbsentColumn;
  int colNi = kAbsentColumn;
  int colAsIII = kAbsentColumn, colAsV = kAbsentColumn;
  bool simFeRedox = false, simMnRedox = false, simSRedox = false, simAsRedox = false;
};

// Work arrays of the simplex step, sized for the largest problem of the run.
struct SimplexWork {
  std::vector<double> cost[2];   // costs of the two signs of every variable and residual
  std::vector<char> excluded[2];  // 1 where that sign may not enter the basis
  std::vector<double> ratio;     // candidates of the leaving row
  std::vector<int> ratioRow;
  std::vector<double> rowCost;   // cost of the basic variable of every row
  std::vector<double> square;    // a square system under elimination, by rows
  std::vector<double> columnMax; // its largest entry of every column, before elimination
};

// One linear program handed to the simplex step: the tableau is stored by
// columns, `ld` rows per column (at least k+l+m+2), n+2 columns.
struct Tableau {
  double* q = nullptr;
  int ld = 0;
  double& operator()(int row, int col) const { return q[static_cast<std::size_t>(col) * ld + row]; }
};

// Debye-Hueckel constants A and B of water at one temperature.
struct DebyeHuckel {
  double A = 0.0;
  double B = 0.0;
};

// A component's activity in the amount of a species: nu x log10 activity of
// the component's master species.
struct ActivityTerm {
  float nu = 0.0f;
  int masterSpecies = kNone;
};

// A species in the mass balance of a component: its coefficient there.
struct BalanceTerm {
  float nu = 0.0f;
  int species = kNone;
};

// One term of a sum over the species in an entry of the Jacobian.
struct JacobianTerm {
  double factor = 0.0;
  int species = 0;
};

// How one entry of the Jacobian is formed from the species at every Newton
// iteration; omega is the species' coefficient in the entry's row, nu its
// coefficient of the entry's column component, m its moles.
enum class JacobianForm : unsigned char {
  Constant,                // a stoichiometric coefficient of a phase, or 0
  OmegaNuM,                // sum omega nu m
  OmegaNuMNoWater,         // the same without the species H2O
  MinusOmegaDg,            // -sum omega delgamma
  MinusOmegaDgLessWater,   // the same less the mass of water (ionic-strength row)
  MinusWaterActivity,      // -a(H2O) x mass of water
  IonicLessOmegaM,         // I - sum omega m
  OmegaMNoWaterLessWater,  // sum omega m without H2O - (a(H2O) - 1) x mass of water
  AllM,                    // sum m
  OmegaM,                  // sum omega m
};

// One entry of the Jacobian as the finite sums form it: its form, its listed
// terms begin up to end, its place in the tableau and, for a constant entry,
// its value.
struct JacobianOp {
  JacobianForm form = JacobianForm::Constant;
  int begin = 0;
  int end = 0;
  int place = 0;  // column x leading dimension + row
  double constant = 0.0;
};

// The parts of the Jacobian of one equation set that stay the same from one
// Newton iteration and one cell to the next: the form of every entry and the
// species' coefficients of every row and column. It is made again whenever
// buildJacobian meets an equation set other than the one it was made for.
struct JacobianPlan {
  // The equation set it was made for.
  int numEquations = -1;
  int numRows = -1;
  int fixedPH = -1;
  std::vector<int> columnComponent;  // component of each column
  std::vector<int> columnRow;        // row of that component's equation
  // Entry (row r, column j) at j x numEquations + r.
  std::vector<JacobianForm> form;
  std::vector<double> constant;  // value of the Constant entries
  // omega of row r and nu of column j, numAllSpecies per row or column.
  std::vector<double> omega;
  std::vector<double> nu;
  // The species whose nu is not 0, numAllSpecies places per column, and
  // their count in each column.
  std::vector<int> nuSpecies;
  std::vector<int> nuCount;
  // The terms of every summed entry that can be other than 0: the factor
  // (omega nu, or omega) and the species, in the order of the species;
  // entry e has terms termStart[e] up to termStart[e + 1]. Used while every
  // amount and delgamma is finite, when a term with a factor of 0 adds 0.
  std::vector<JacobianTerm> terms;
  std::vector<int> termStart;
  // Every entry in the order buildJacobian forms them, column by column.
  std::vector<JacobianOp> ops;
  int numOps = 0;
  int numAmountOps = 0;    // the first ops: sums of amounts alone
  int numDelgammaOps = 0;  // the next: minus sums of delgammas alone
  // The amounts and then the delgammas of the species, gathered for the
  // finite sums: numAllSpecies places each.
  std::vector<double> gathered;
  // The same finite sums as dense tables, for the wide vector instructions:
  // the amount ops, then the delgamma ops, each in chunks of kDenseChunk
  // ops; a chunk holds, species after species, the factor of each of its
  // ops (0 where the op lists no term of the species, which adds 0 to a sum
  // of finite terms and so leaves it as it is). denseChunks: the chunks of
  // either group; denseReady: the tables fit the plan's ops.
  static constexpr int kDenseChunk = 16;
  std::vector<double> dense;
  std::vector<double> denseSums;  // one sum per op of both groups, chunk by chunk
  std::vector<int> densePlace;    // the place of each op of both groups in the tableau
  int denseChunks[2] = {0, 0};
  bool denseReady = false;
};

struct GeochemSystem {
  // ---- built by the configuration ----
  std::vector<GeochemComponent> allComponents;
  std::vector<AqueousSpecies> allSpecies;
  int numAllComponents = 0;
  int numAllSpecies = 0;
  int numGeoComponents = 0;
  int numPurePhases = 0;
  // Positions of the five fixed records in allComponents.
  int ionicStrengthComp = kNone;
  int waterActivityComp = kNone;
  int chargeBalanceComp = kNone;
  int hydrogenMassComp = kNone;
  int oxygenMassComp = kNone;
  int initialDICHMCount = 0;  // default nutrient variables ahead of the geochemistry
  int colCHGBAL = 0;          // DICHM position of the charge imbalance "CHGBAL"
  RedoxConfiguration redox;
  // The activity terms of the amount of every ordinary species, in the order
  // of allComponents: species s has terms activityStart[s] up to
  // activityStart[s + 1].
  std::vector<ActivityTerm> activityTerms;
  std::vector<int> activityStart;
  // The species with a coefficient in the mass balance of every component, in
  // the order of allSpecies: component c (its CompIndex) has terms
  // balanceStart[c] up to balanceStart[c + 1].
  std::vector<BalanceTerm> balanceTerms;
  std::vector<int> balanceStart;

  // ---- solver state, carried from cell to cell ----
  double waterMass = 1.0;                              // kg
  double waterMolarMass = static_cast<double>(0.018016f);  // kg mol-1
  double cellTemperature = 20.0;                       // degC
  double cellSalinity = 0.0;
  int fixedPH = 0;     // 1: pH held at its input value (initial equilibration)
  int batchStage = 0;  // 1: pure phases take part
  int nOPTEqs = 0;     // rows minimised in the L1 sense
  int nEQLEqs = 0;     // rows that must hold exactly
  int nINEQEqs = 0;    // rows limiting the pure phases
  int numEquations = 0;
  std::vector<int> equationList;  // component of each unknown column

  // ---- work arrays, sized once at configuration ----
  std::vector<double> inequalityArray;  // simplex tableau
  int tableauRows = 0;                  // its leading dimension
  std::vector<double> stepDelta;        // sign restrictions in, Newton step out
  std::vector<double> stepRes;          // residual restrictions in, residuals out
  std::vector<double> columnScale;
  std::vector<double> residual;         // last residual of each equation row
  SimplexWork simplex;
  double simplexError = 0.0;
  // The Debye-Hueckel constants of the temperature they were last computed
  // for: a cell's iterations all use the cell's temperature.
  double dhTemperature = std::numeric_limits<double>::quiet_NaN();  // degC
  DebyeHuckel dh;
  // The temperature the log K of the species and phases were last computed
  // for: the database's constants do not change during a run, so the same
  // temperature gives the same values again.
  double logKTemperature = std::numeric_limits<double>::quiet_NaN();  // degC
  // The speciation set (its fixedPH) that eqIndex and equationList hold,
  // kNone after any other set: consecutive speciations keep their set.
  int speciationSet = kNone;
  JacobianPlan jacobian;
  // The activity of water for the log activity it was last computed for:
  // the step sets it and the next Jacobian needs it again.
  double waterLogActivity = std::numeric_limits<double>::quiet_NaN();
  double waterActivity = std::numeric_limits<double>::quiet_NaN();

  // A speciation started from a cell's last solution: the solver reports
  // nothing and gives up after warmIterationCap iterations, the start from
  // the totals then deciding the cell's outcome.
  bool warmAttempt = false;
  // ---- the last accepted speciation of every cell, sized at set-up ----
  // Per cell the log10 master activity of every component (by position in
  // allComponents) and then the ionic strength; warmKnown marks the cells
  // that have one. Empty when not sized.
  std::vector<double> warmStart;
  std::vector<unsigned char> warmKnown;
  // What a start from the totals finds of the previous cell (every
  // species' log activity and amount), put back after a failed start from
  // the last solution.
  std::vector<double> warmSaved;
};

// Iterations a start from a cell's last solution may take.
inline constexpr int kWarmIterationCap = 30;

}  // namespace peluna_gcsolver
