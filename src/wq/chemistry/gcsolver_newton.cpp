// Newton-Raphson iteration for the chemical equilibrium of one cell.
//
// Unknowns (by component type): the natural log of the free activity of
// every dissolved component (mass balances), the ionic strength, the natural
// logs of the activities of H+ (charge balance), water and e- (hydrogen
// balance), the natural log of the mass of water (oxygen balance) and the
// moles of every pure phase (saturation equations; a positive step
// dissolves). Each linearised step is solved by the constrained L1 simplex
// (gcsolver_simplex.cpp): the saturation equations are its objective rows,
// the balances its equality rows, and one inequality row per phase keeps a
// phase from dissolving more than is present; sign restrictions keep an
// absent phase from dissolving and a phase from ending supersaturated. The
// step is then limited (at most 2 log units up and 2.6 down for an activity,
// a factor 10 up and 4 down for the mass of water) and applied.
//
// Species amounts are 10^(log K - log gamma + sum of nu x log a) divided by
// the mass of water.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/widevectors.hpp"
#include "wq/chemistry/gcsolver_internal.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"

#if defined(__GNUC__) && defined(__x86_64__)
#define PELUNA_GCSOLVER_WIDE 1
#include <immintrin.h>
#else
#define PELUNA_GCSOLVER_WIDE 0
#endif

namespace peluna_gcsolver {

namespace {

constexpr double kWaterActivitySlope = 0.017000000923871994;  // kg mol-1: 1 - a(H2O) per molality
constexpr double kResidualTolerance = Widened(1.0e-12f);
constexpr double kUndersaturatedTolerance = Widened(1.0e-8f);
constexpr double kSimplexTolerance = Widened(1.0e-14f);
constexpr int kSimplexMaxPivots = 80;
constexpr double kTraceMoles = Widened(1.0e-20f);

// Limits of one step of an unknown, upwards and downwards.
constexpr double kLn100 = 4.605170249938965;
constexpr double kActivityDown = 5.986721105329025;   // 2.6 ln 10
constexpr double kLn10Single = 2.3025851249694824;
constexpr double kElectronDown = 2.9933605526645124;  // 1.3 ln 10
constexpr double kLn4 = 1.3862943649291992;

constexpr double kMinStepIonicStrength = Widened(1.0e-7f);  // mol kg-1
constexpr double kMinWaterMass_kg = Widened(1.0e-10f);
constexpr double kMaxPhaseStep = Widened(100.0f);           // moles

// The sums over the species that entries of the Jacobian need, for a row
// weighting every species by omega (its coefficient in the row's equation).
// An entry needs only one of them, so only that one is summed.
enum class SpeciesSum {
  OmegaNuM,         // sum omega nu(col) m
  OmegaNuMNoWater,  // the same without the species H2O
  OmegaDg,          // sum omega delgamma
  OmegaM,           // sum omega m
  OmegaMNoWater,    // the same without the species H2O
  AllM,             // sum m
};

double Omega(const AqueousSpecies& s, const GeochemComponent& row) {
  switch (row.CompType) {
    case kMassBalance:
      return s.Stoich[static_cast<std::size_t>(row.CompIndex)];
    case kIonicStrength:
      return 0.5 * s.Charge * s.Charge;
    case kWaterActivity:
      return -kWaterActivitySlope;
    case kChargeBalance:
      return s.Charge;
    case kHydrogenMass:
      return s.HStoich;
    case kWaterMass:
      return s.H2OStoich;
    default:
      return 0.0;
  }
}

double SumOver(const GeochemSystem& gc, const GeochemComponent& row, const GeochemComponent& col, SpeciesSum what) {
  const auto ci = static_cast<std::size_t>(col.CompIndex);
  double sum = 0.0;
  switch (what) {
    case SpeciesSum::OmegaNuM:
      for (const auto& s : gc.allSpecies) sum += Omega(s, row) * s.Stoich[ci] * s.Moles;
      break;
    case SpeciesSum::OmegaNuMNoWater:
      for (const auto& s : gc.allSpecies) {
        if (s.role != SpeciesRole::Water) sum += Omega(s, row) * s.Stoich[ci] * s.Moles;
      }
      break;
    case SpeciesSum::OmegaDg:
      for (const auto& s : gc.allSpecies) sum += Omega(s, row) * s.delgamma;
      break;
    case SpeciesSum::OmegaM:
      for (const auto& s : gc.allSpecies) sum += Omega(s, row) * s.Moles;
      break;
    case SpeciesSum::OmegaMNoWater:
      for (const auto& s : gc.allSpecies) {
        if (s.role != SpeciesRole::Water) sum += Omega(s, row) * s.Moles;
      }
      break;
    case SpeciesSum::AllM:
      for (const auto& s : gc.allSpecies) sum += s.Moles;
      break;
  }
  return sum;
}

}  // namespace

double JacobianEntry(const GeochemSystem& gc, const GeochemComponent& row, const GeochemComponent& col) {
  const int rt = row.CompType;
  const int ct = col.CompType;
  if (rt == kPurePhase) {
    if (ct == kMassBalance || ct == kChargeBalance || ct == kWaterActivity) {
      return row.PPData->Stoich[static_cast<std::size_t>(col.CompIndex)];
    }
    return 0.0;
  }
  if (ct == kPurePhase) {
    // A phase that dissolves adds to the totals of its components.
    if (rt == kMassBalance || rt == kHydrogenMass || rt == kWaterMass) {
      return -col.PPData->Stoich[static_cast<std::size_t>(row.CompIndex)];
    }
    return 0.0;
  }
  const double W = gc.waterMass;
  auto sum = [&](SpeciesSum what) { return SumOver(gc, row, col, what); };
  switch (ct) {
    case kMassBalance:
    case kChargeBalance:
      return sum(SpeciesSum::OmegaNuM);
    case kIonicStrength:
      return -sum(SpeciesSum::OmegaDg) - (rt == kIonicStrength ? W : 0.0);
    case kWaterActivity:
      if (rt == kWaterActivity) return -Antilog10(MasterLogAct(gc, gc.waterActivityComp)) * W;
      if ((rt == kMassBalance || rt == kIonicStrength) && gc.fixedPH == 1) return 0.0;
      if (rt == kWaterMass) return sum(SpeciesSum::OmegaNuMNoWater);
      return sum(SpeciesSum::OmegaNuM);
    case kWaterMass:
      if (rt == kIonicStrength) return IonicStrength(gc) - sum(SpeciesSum::OmegaM);
      if (rt == kWaterActivity) {
        return sum(SpeciesSum::OmegaMNoWater) - (Antilog10(MasterLogAct(gc, gc.waterActivityComp)) - 1.0) * W;
      }
      if (rt == kWaterMass) return sum(SpeciesSum::AllM);
      return sum(SpeciesSum::OmegaM);
    case kHydrogenMass:
      if (rt == kIonicStrength || rt == kChargeBalance) return 0.0;
      return sum(SpeciesSum::OmegaNuM);
    default:
      return 0.0;
  }
}

namespace {

// The form of entry (row, col); JacobianEntry computes the same value in one
// piece.
JacobianForm FormOf(const GeochemSystem& gc, const GeochemComponent& row, const GeochemComponent& col) {
  const int rt = row.CompType;
  const int ct = col.CompType;
  if (rt == kPurePhase || ct == kPurePhase) return JacobianForm::Constant;
  switch (ct) {
    case kMassBalance:
    case kChargeBalance:
      return JacobianForm::OmegaNuM;
    case kIonicStrength:
      return rt == kIonicStrength ? JacobianForm::MinusOmegaDgLessWater : JacobianForm::MinusOmegaDg;
    case kWaterActivity:
      if (rt == kWaterActivity) return JacobianForm::MinusWaterActivity;
      if ((rt == kMassBalance || rt == kIonicStrength) && gc.fixedPH == 1) return JacobianForm::Constant;
      if (rt == kWaterMass) return JacobianForm::OmegaNuMNoWater;
      return JacobianForm::OmegaNuM;
    case kWaterMass:
      if (rt == kIonicStrength) return JacobianForm::IonicLessOmegaM;
      if (rt == kWaterActivity) return JacobianForm::OmegaMNoWaterLessWater;
      if (rt == kWaterMass) return JacobianForm::AllM;
      return JacobianForm::OmegaM;
    case kHydrogenMass:
      if (rt == kIonicStrength || rt == kChargeBalance) return JacobianForm::Constant;
      return JacobianForm::OmegaNuM;
    default:
      return JacobianForm::Constant;
  }
}

bool PlanFits(const GeochemSystem& gc) {
  const JacobianPlan& plan = gc.jacobian;
  if (plan.numEquations != gc.numEquations || plan.numRows != gc.nOPTEqs + gc.nEQLEqs || plan.fixedPH != gc.fixedPH) {
    return false;
  }
  for (int p = 0; p < gc.numEquations; ++p) {
    const auto pos = static_cast<std::size_t>(p);
    if (plan.columnComponent[pos] != gc.equationList[pos] || plan.columnRow[pos] != Member(gc, p).eqIndex) return false;
  }
  return true;
}

// Residual T - V of a member into its row.
double Residual(const GeochemComponent& c) { return c.Total - c.Value; }

[[noreturn]] void StopOnRowCount(const GeochemSystem& gc, Tableau q, int rowCounter) {
  auto& out = zlt::Out();
  const int rows = gc.nOPTEqs + gc.nEQLEqs;
  out << " rowCounter /= nOPTEqs+nEQLEqs after A&B matrix built in buildJacobian\n";
  out << " rowCounter = " << ffmt::ListInt(rowCounter) << '\n';
  out << " nOPTEqs+nEQLEqs = " << ffmt::ListInt(rows) << '\n';
  out << " jacobian:\n";
  for (int i = 0; i < rows; ++i) {
    out << " -> ";
    for (int j = 0; j < gc.numEquations; ++j) out << ffmt::ListDouble(q(i, j));
    out << '\n';
  }
  zlt::Stop();
}

}  // namespace

void UPDATESPECIESMOLES(GeochemSystem& gc) {
  // Taken once: the stores into the amounts could otherwise alias them.
  const ActivityTerm* terms = gc.activityTerms.data();
  const int* start = gc.activityStart.data();
  AqueousSpecies* species = gc.allSpecies.data();
  const std::size_t count = gc.allSpecies.size();
  const double waterMass = gc.waterMass;
  for (std::size_t k = 0; k < count; ++k) {
    AqueousSpecies& s = species[k];
    if (s.role != SpeciesRole::Ordinary) continue;
    double lm = s.logK - s.loggamma;
    for (int t = start[k]; t < start[k + 1]; ++t) {
      lm += terms[t].nu * species[terms[t].masterSpecies].logAct;
    }
    s.Moles = Antilog10(lm) / waterMass;
  }
}

void MOLEBALANCESUMS(GeochemSystem& gc) {
  // The sums of the fixed records in one pass over the species, each taken
  // species by species in their order as UPDATEIONICSTRENGTH and the
  // records' own sums take them.
  double zzm = 0.0, charge = 0.0, ordinary = 0.0, oxygen = 0.0, hydrogen = 0.0;
  // Finite exactly when every amount is finite (or, harmlessly, not when a
  // sum of finite amounts overflows).
  double anyAmount = 0.0;
  for (const auto& s : gc.allSpecies) {
    anyAmount += s.Moles;
    if (s.role != SpeciesRole::Electron) zzm += static_cast<double>(s.Charge) * s.Charge * s.Moles;
    charge += s.Charge * s.Moles;
    if (s.role == SpeciesRole::Ordinary) ordinary += s.Moles;
    oxygen += s.H2OStoich * s.Moles;
    hydrogen += s.HStoich * s.Moles;
  }
  for (auto& c : gc.allComponents) {
    double v = 0.0;
    switch (c.CompType) {
      case kPurePhase: {
        for (const auto& x : gc.allComponents) {
          if (x.CompType != kMassBalance && x.CompType != kChargeBalance && x.CompType != kWaterActivity) continue;
          const float nu = c.PPData->Stoich[static_cast<std::size_t>(x.CompIndex)];
          if (nu != 0.0f) v += nu * gc.allSpecies[static_cast<std::size_t>(x.masterSpecies)].logAct;
        }
        v *= kLn10;
        break;
      }
      case kMassBalance: {
        // A species without a coefficient adds 0 x its amount, nothing while
        // the amount is finite; a non-finite amount keeps its full sum.
        const auto ci = static_cast<std::size_t>(c.CompIndex);
        if (std::isfinite(anyAmount)) {
          const BalanceTerm* terms = gc.balanceTerms.data();
          const AqueousSpecies* species = gc.allSpecies.data();
          for (int t = gc.balanceStart[ci]; t < gc.balanceStart[ci + 1]; ++t) {
            v += terms[t].nu * species[terms[t].species].Moles;
          }
        } else {
          for (const auto& s : gc.allSpecies) v += s.Stoich[ci] * s.Moles;
        }
        break;
      }
      case kIonicStrength:
        v = IonicStrengthOfSum(gc, zzm);
        break;
      case kChargeBalance:
        v = charge;
        break;
      case kWaterActivity:
        v = ordinary * -kWaterActivitySlope;
        break;
      case kWaterMass:
        v = oxygen;
        break;
      case kHydrogenMass:
        v = hydrogen;
        break;
      default:
        break;
    }
    c.Value = v;
  }
}

namespace {

// The dense tables of the amount and delgamma ops of the plan (its terms
// and ops made), when they fit the room made at configuration.
void PlanDenseSums(JacobianPlan& plan, std::size_t nS) {
  constexpr int kChunk = JacobianPlan::kDenseChunk;
  const int counts[2] = {plan.numAmountOps, plan.numDelgammaOps};
  const int chunks[2] = {(counts[0] + kChunk - 1) / kChunk, (counts[1] + kChunk - 1) / kChunk};
  const std::size_t all = static_cast<std::size_t>(chunks[0] + chunks[1]);
  plan.denseReady = all * kChunk * nS <= plan.dense.size() && all * kChunk <= plan.denseSums.size() &&
                    static_cast<std::size_t>(counts[0] + counts[1]) <= plan.densePlace.size();
  if (!plan.denseReady) return;
  for (int o = 0; o < counts[0] + counts[1]; ++o) {
    plan.densePlace[static_cast<std::size_t>(o)] = plan.ops[static_cast<std::size_t>(o)].place;
  }
  double* table = plan.dense.data();
  int first = 0;
  for (int g = 0; g < 2; ++g) {
    plan.denseChunks[g] = chunks[g];
    for (int c = 0; c < chunks[g]; ++c) {
      for (std::size_t s = 0; s < nS; ++s) {
        for (int l = 0; l < kChunk; ++l) {
          const int o = c * kChunk + l;
          double factor = 0.0;
          if (o < counts[g]) {
            const JacobianOp& op = plan.ops[static_cast<std::size_t>(first + o)];
            for (int t = op.begin; t < op.end; ++t) {
              const JacobianTerm& term = plan.terms[static_cast<std::size_t>(t)];
              if (static_cast<std::size_t>(term.species) == s) factor = term.factor;
            }
          }
          *table++ = factor;
        }
      }
    }
    first += counts[g];
  }
}

#if PELUNA_GCSOLVER_WIDE
// The sums of `chunks` chunks of a dense table over the nS values x, in the
// wide vector instructions: for each op, factor x value added species after
// species, as the listed terms add them.
template <int Vectors>
__attribute__((target("avx2"))) inline void DenseChunk(const double* table, std::size_t nS, const double* x,
                                                       double* out) {
  constexpr int kChunk = JacobianPlan::kDenseChunk;
  __m256d sum[Vectors];
  for (int v = 0; v < Vectors; ++v) sum[v] = _mm256_setzero_pd();
  for (std::size_t s = 0; s < nS; ++s) {
    const __m256d value = _mm256_set1_pd(x[s]);
    for (int v = 0; v < Vectors; ++v) {
      sum[v] = _mm256_add_pd(sum[v], _mm256_mul_pd(_mm256_loadu_pd(table + 4 * v), value));
    }
    table += kChunk;
  }
  for (int v = 0; v < Vectors; ++v) _mm256_storeu_pd(out + 4 * v, sum[v]);
}

__attribute__((target("avx2"))) void DenseSums(const double* table, int chunks, int count, std::size_t nS,
                                               const double* x, double* out) {
  constexpr int kChunk = JacobianPlan::kDenseChunk;
  for (int c = 0; c < chunks; ++c) {
    // Only the vectors that hold ops of the chunk.
    switch (std::min(count - c * kChunk, kChunk)) {
      case 1: case 2: case 3: case 4:
        DenseChunk<1>(table, nS, x, out);
        break;
      case 5: case 6: case 7: case 8:
        DenseChunk<2>(table, nS, x, out);
        break;
      case 9: case 10: case 11: case 12:
        DenseChunk<3>(table, nS, x, out);
        break;
      default:
        DenseChunk<4>(table, nS, x, out);
        break;
    }
    table += static_cast<std::size_t>(kChunk) * nS;
    out += kChunk;
  }
}
#endif

// Makes gc.jacobian for the current equation set, checking that its rows
// come in the order of the sections.
void PlanJacobian(GeochemSystem& gc) {
  JacobianPlan& plan = gc.jacobian;
  plan.numEquations = -1;  // unusable until complete
  const int n = gc.numEquations;
  const std::size_t nS = gc.allSpecies.size();
  // Row sections in the order of the equation rows of both sets.
  constexpr int kSections[] = {kPurePhase,   kMassBalance,  kIonicStrength, kWaterActivity,
                               kChargeBalance, kHydrogenMass, kWaterMass};
  int rowCounter = 0;
  for (int type : kSections) {
    for (int p = 0; p < n; ++p) {
      const GeochemComponent& row = Member(gc, p);
      if (row.CompType != type) continue;
      if (rowCounter != row.eqIndex) {
        zlt::Out() << " rowCounter /= comps(rowCompIndex)%eqIndex\n";
        zlt::Out() << " rowCounter:" << ffmt::ListInt(rowCounter + 1) << " eqIndex:" << ffmt::ListInt(row.eqIndex + 1)
                   << '\n';
        zlt::Stop();
      }
      double* omega = plan.omega.data() + static_cast<std::size_t>(rowCounter) * nS;
      for (std::size_t s = 0; s < nS; ++s) omega[s] = Omega(gc.allSpecies[s], row);
      for (int j = 0; j < n; ++j) {
        const GeochemComponent& col = Member(gc, j);
        const auto e = static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(rowCounter);
        plan.form[e] = FormOf(gc, row, col);
        plan.constant[e] = plan.form[e] == JacobianForm::Constant ? JacobianEntry(gc, row, col) : 0.0;
      }
      ++rowCounter;
    }
  }
  if (rowCounter != gc.nOPTEqs + gc.nEQLEqs) {
    Tableau q = TableauOf(gc);
    for (int p = 0; p < n; ++p) {
      const GeochemComponent& row = Member(gc, p);
      if (row.eqIndex < 0 || row.eqIndex >= rowCounter) continue;
      for (int j = 0; j < n; ++j) q(row.eqIndex, j) = JacobianEntry(gc, row, Member(gc, j));
    }
    StopOnRowCount(gc, q, rowCounter);
  }
  for (int j = 0; j < n; ++j) {
    const GeochemComponent& col = Member(gc, j);
    const auto ci = static_cast<std::size_t>(col.CompIndex);
    double* nu = plan.nu.data() + static_cast<std::size_t>(j) * nS;
    int* listed = plan.nuSpecies.data() + static_cast<std::size_t>(j) * nS;
    int count = 0;
    for (std::size_t s = 0; s < nS; ++s) {
      nu[s] = gc.allSpecies[s].Stoich[ci];
      if (nu[s] != 0.0) listed[count++] = static_cast<int>(s);
    }
    plan.nuCount[static_cast<std::size_t>(j)] = count;
    plan.columnComponent[static_cast<std::size_t>(j)] = gc.equationList[static_cast<std::size_t>(j)];
    plan.columnRow[static_cast<std::size_t>(j)] = col.eqIndex;
  }
  // The terms of the summed entries, entry by entry in the order
  // buildJacobian forms them.
  int t = 0;
  for (int j = 0; j < n; ++j) {
    const double* nu = plan.nu.data() + static_cast<std::size_t>(j) * nS;
    const int* listed = plan.nuSpecies.data() + static_cast<std::size_t>(j) * nS;
    for (int r = 0; r < rowCounter; ++r) {
      const auto e = static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(r);
      const double* omega = plan.omega.data() + static_cast<std::size_t>(r) * nS;
      plan.termStart[e] = t;
      auto add = [&](double factor, std::size_t s) {
        if (factor != 0.0) plan.terms[static_cast<std::size_t>(t++)] = {factor, static_cast<int>(s)};
      };
      const JacobianForm form = plan.form[e];
      const bool noWater = form == JacobianForm::OmegaNuMNoWater || form == JacobianForm::OmegaMNoWaterLessWater;
      switch (form) {
        case JacobianForm::OmegaNuM:
        case JacobianForm::OmegaNuMNoWater:
          for (int k = 0; k < plan.nuCount[static_cast<std::size_t>(j)]; ++k) {
            const auto s = static_cast<std::size_t>(listed[k]);
            if (noWater && gc.allSpecies[s].role == SpeciesRole::Water) continue;
            add(omega[s] * nu[s], s);
          }
          break;
        case JacobianForm::MinusOmegaDg:
        case JacobianForm::MinusOmegaDgLessWater:
        case JacobianForm::IonicLessOmegaM:
        case JacobianForm::OmegaMNoWaterLessWater:
        case JacobianForm::OmegaM:
          for (std::size_t s = 0; s < nS; ++s) {
            if (noWater && gc.allSpecies[s].role == SpeciesRole::Water) continue;
            add(omega[s], s);
          }
          break;
        default:
          break;
      }
    }
  }
  plan.termStart[static_cast<std::size_t>(n) * static_cast<std::size_t>(n)] = t;
  // Every entry has a place of its own, so the entries may be formed in any
  // order: first those that sum amounts, then those that sum delgammas, then
  // the rest, each group in the order of the entries.
  auto isAmountSum = [](JacobianForm f) {
    return f == JacobianForm::OmegaNuM || f == JacobianForm::OmegaNuMNoWater || f == JacobianForm::OmegaM;
  };
  auto isDelgammaSum = [](JacobianForm f) { return f == JacobianForm::MinusOmegaDg; };
  int op = 0;
  for (int group = 0; group < 3; ++group) {
    for (int j = 0; j < n; ++j) {
      for (int r = 0; r < rowCounter; ++r) {
        const auto e = static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(r);
        const JacobianForm f = plan.form[e];
        const int g = isAmountSum(f) ? 0 : isDelgammaSum(f) ? 1 : 2;
        if (g != group) continue;
        plan.ops[static_cast<std::size_t>(op++)] = {f, plan.termStart[e], plan.termStart[e + 1],
                                                    j * gc.tableauRows + r, plan.constant[e]};
      }
    }
    if (group == 0) plan.numAmountOps = op;
    if (group == 1) plan.numDelgammaOps = op - plan.numAmountOps;
  }
  plan.numOps = op;
  PlanDenseSums(plan, nS);
  plan.numRows = rowCounter;
  plan.fixedPH = gc.fixedPH;
  plan.numEquations = n;
}

// Which sum of amounts an entry's form takes.
enum class AmountSum { OmegaNu, OmegaNuNoWater, Omega, OmegaNoWater };

// The value of a Jacobian entry of the given form, from its sums: amounts(kind)
// the sum of amounts the form names, delgammas() the sum of omega delgamma.
template <class Amounts, class Delgammas>
double EntryValue(GeochemSystem& gc, JacobianForm form, double constant, double W, Amounts amounts,
                  Delgammas delgammas) {
  switch (form) {
    case JacobianForm::Constant:
      return constant;
    case JacobianForm::OmegaNuM:
      return amounts(AmountSum::OmegaNu);
    case JacobianForm::OmegaNuMNoWater:
      return amounts(AmountSum::OmegaNuNoWater);
    case JacobianForm::OmegaM:
      return amounts(AmountSum::Omega);
    case JacobianForm::MinusOmegaDg:
      return -delgammas();
    case JacobianForm::MinusOmegaDgLessWater:
      return -delgammas() - W;
    case JacobianForm::MinusWaterActivity:
      return -WaterActivity(gc) * W;
    case JacobianForm::IonicLessOmegaM:
      return IonicStrength(gc) - amounts(AmountSum::Omega);
    case JacobianForm::OmegaMNoWaterLessWater:
      return amounts(AmountSum::OmegaNoWater) - (WaterActivity(gc) - 1.0) * W;
    case JacobianForm::AllM: {
      double v = 0.0;
      for (const auto& s : gc.allSpecies) v += s.Moles;
      return v;
    }
  }
  return 0.0;
}

// buildJacobian while every amount and delgamma is finite: the sums over
// the listed terms only, each term the same product as in the full sums,
// entry by entry in the plan's order.
// The amounts and delgammas are gathered in the plan already.
void FormFiniteJacobian(GeochemSystem& gc) {
  JacobianPlan& plan = gc.jacobian;
  const std::size_t nS = gc.allSpecies.size();
  const double* amounts = plan.gathered.data();
  const double* delgammas = amounts + nS;
  const double W = gc.waterMass;
  const JacobianTerm* terms = plan.terms.data();
  double* q = gc.inequalityArray.data();
  const JacobianOp* const ops = plan.ops.data();
  auto sumOf = [&](const JacobianOp& op, const double* x) {
    double v = 0.0;
    for (int t = op.begin; t < op.end; ++t) v += terms[t].factor * x[terms[t].species];
    return v;
  };
  const int amountEnd = plan.numAmountOps;
  const int delgammaEnd = amountEnd + plan.numDelgammaOps;
#if PELUNA_GCSOLVER_WIDE
  if (plan.denseReady && zlt::HasWideVectors()) {
    constexpr int kChunk = JacobianPlan::kDenseChunk;
    double* sums = plan.denseSums.data();
    const double* table = plan.dense.data();
    const int* place = plan.densePlace.data();
    DenseSums(table, plan.denseChunks[0], amountEnd, nS, amounts, sums);
    for (int o = 0; o < amountEnd; ++o) q[place[o]] = sums[o];
    table += static_cast<std::size_t>(plan.denseChunks[0]) * kChunk * nS;
    sums += static_cast<std::size_t>(plan.denseChunks[0]) * kChunk - static_cast<std::size_t>(amountEnd);
    DenseSums(table, plan.denseChunks[1], delgammaEnd - amountEnd, nS, delgammas, sums + amountEnd);
    for (int o = amountEnd; o < delgammaEnd; ++o) q[place[o]] = -sums[o];
  } else
#endif
  {
    for (int o = 0; o < amountEnd; ++o) q[ops[o].place] = sumOf(ops[o], amounts);
    for (int o = amountEnd; o < delgammaEnd; ++o) q[ops[o].place] = -sumOf(ops[o], delgammas);
  }
  for (int o = delgammaEnd; o < plan.numOps; ++o) {
    const JacobianOp& op = ops[o];
    // The listed terms already leave out what a form without water omits.
    auto sum = [&](const double* x) {
      double v = 0.0;
      for (int t = op.begin; t < op.end; ++t) v += terms[t].factor * x[terms[t].species];
      return v;
    };
    double v = 0.0;
    switch (op.form) {
      case JacobianForm::Constant:
        v = op.constant;
        break;
      case JacobianForm::OmegaNuM:
      case JacobianForm::OmegaNuMNoWater:
      case JacobianForm::OmegaM:
        v = sum(amounts);
        break;
      case JacobianForm::MinusOmegaDg:
        v = -sum(delgammas);
        break;
      case JacobianForm::MinusOmegaDgLessWater:
        v = -sum(delgammas) - W;
        break;
      case JacobianForm::MinusWaterActivity:
        v = -WaterActivity(gc) * W;
        break;
      case JacobianForm::IonicLessOmegaM:
        v = IonicStrength(gc) - sum(amounts);
        break;
      case JacobianForm::OmegaMNoWaterLessWater:
        v = sum(amounts) - (WaterActivity(gc) - 1.0) * W;
        break;
      case JacobianForm::AllM:
        for (std::size_t s = 0; s < nS; ++s) v += amounts[s];
        break;
    }
    q[op.place] = v;
  }
}

// buildJacobian with a plan that fits the current equation set.
void FormJacobian(GeochemSystem& gc) {
  JacobianPlan& plan = gc.jacobian;
  const std::vector<AqueousSpecies>& species = gc.allSpecies;
  const std::size_t nS = species.size();
  const int n = gc.numEquations;
  const double W = gc.waterMass;
  Tableau q = TableauOf(gc);

  // A term whose nu is 0 adds 0 or -0, which leaves the sum as it is (a sum
  // that starts at +0 never becomes -0), as long as the amount is finite;
  // otherwise it makes the sum NaN. The same holds for omega and delgamma.
  // The amounts and delgammas are gathered for the sums of the listed terms
  // while they are checked.
  // x - x is 0 for a finite x and NaN otherwise: the sum of them is 0
  // exactly when every amount and delgamma is finite.
  double probe = 0.0;
  {
    double* amounts = plan.gathered.data();
    double* delgammas = amounts + nS;
    for (std::size_t s = 0; s < nS; ++s) {
      const double m = species[s].Moles;
      const double dg = species[s].delgamma;
      amounts[s] = m;
      delgammas[s] = dg;
      probe += (m - m) + (dg - dg);
    }
  }
  if (probe == 0.0) {
    FormFiniteJacobian(gc);
    return;
  }
  bool amountsFinite = true;
  for (std::size_t s = 0; s < nS; ++s) {
    if (!std::isfinite(species[s].Moles)) amountsFinite = false;
  }

  // The sums of JacobianEntry, term by term in the same order.
  auto omegaNuM = [&](const double* omega, const double* nu, int j, bool noWater) {
    double sum = 0.0;
    if (amountsFinite) {
      const int* listed = plan.nuSpecies.data() + static_cast<std::size_t>(j) * nS;
      for (int t = 0; t < plan.nuCount[static_cast<std::size_t>(j)]; ++t) {
        const auto s = static_cast<std::size_t>(listed[t]);
        if (noWater && species[s].role == SpeciesRole::Water) continue;
        sum += omega[s] * nu[s] * species[s].Moles;
      }
      return sum;
    }
    for (std::size_t s = 0; s < nS; ++s) {
      if (noWater && species[s].role == SpeciesRole::Water) continue;
      sum += omega[s] * nu[s] * species[s].Moles;
    }
    return sum;
  };
  auto omegaM = [&](const double* omega, bool noWater) {
    double sum = 0.0;
    for (std::size_t s = 0; s < nS; ++s) {
      if (noWater && species[s].role == SpeciesRole::Water) continue;
      sum += omega[s] * species[s].Moles;
    }
    return sum;
  };
  auto omegaDg = [&](const double* omega) {
    double sum = 0.0;
    for (std::size_t s = 0; s < nS; ++s) sum += omega[s] * species[s].delgamma;
    return sum;
  };

  for (int j = 0; j < n; ++j) {
    const double* nu = plan.nu.data() + static_cast<std::size_t>(j) * nS;
    for (int r = 0; r < plan.numRows; ++r) {
      const auto e = static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(r);
      const double* omega = plan.omega.data() + static_cast<std::size_t>(r) * nS;
      const double v = EntryValue(
          gc, plan.form[e], plan.constant[e], W,
          [&](AmountSum sum) {
            switch (sum) {
              case AmountSum::OmegaNu:
                return omegaNuM(omega, nu, j, false);
              case AmountSum::OmegaNuNoWater:
                return omegaNuM(omega, nu, j, true);
              case AmountSum::Omega:
                return omegaM(omega, false);
              case AmountSum::OmegaNoWater:
                return omegaM(omega, true);
            }
            return 0.0;
          },
          [&] { return omegaDg(omega); });
      q(r, j) = v;
    }
  }
}

}  // namespace

void buildJacobian(GeochemSystem& gc) {
  if (!PlanFits(gc)) PlanJacobian(gc);
  FormJacobian(gc);
}

void UPDATEUNKNOWNSWITHDX(GeochemSystem& gc) {
  std::vector<double>& d = gc.stepDelta;
  const int nEq = gc.numEquations;

  if (gc.batchStage == 1) {
    // A phase may not dissolve more than is present, nor dissolve while
    // absent; very large steps are scaled down.
    double f = 1.0;
    for (int j = 0; j < nEq; ++j) {
      const GeochemComponent& x = Member(gc, j);
      if (x.CompType != kPurePhase) continue;
      const double m = x.PPData->moles;
      if (m > 0.0 && d[j] > m) f = std::max(f, d[j] / m);
      if (d[j] > 0.0 && m <= 0.0) d[j] = 0.0;
      if (m > 0.0 && d[j] < -kMaxPhaseStep) f = std::max(f, -d[j] / kMaxPhaseStep);
    }
    // What the phases release or take up.
    for (int j = 0; j < nEq; ++j) {
      GeochemComponent& x = Member(gc, j);
      x.delta = 0.0;
      if (x.CompType != kMassBalance && x.CompType != kWaterMass && x.CompType != kHydrogenMass) continue;
      for (int p = 0; p < nEq; ++p) {
        const GeochemComponent& phase = Member(gc, p);
        if (phase.CompType != kPurePhase) continue;
        x.delta += phase.PPData->Stoich[static_cast<std::size_t>(x.CompIndex)] * d[p];
      }
    }
    for (int j = 0; j < nEq; ++j) {
      GeochemComponent& x = Member(gc, j);
      x.delta /= f;
      if (x.CompType == kPurePhase) d[j] /= f;
    }
  }

  double F = 1.0;
  for (int j = 0; j < nEq; ++j) {
    const GeochemComponent& x = Member(gc, j);
    double up = kLn100;
    double down = kLn100;
    switch (x.CompType) {
      case kMassBalance:
      case kChargeBalance:
        down = kActivityDown;
        break;
      case kIonicStrength:
        up = 100.0 * IonicStrength(gc);
        down = IonicStrength(gc);
        break;
      case kHydrogenMass:
        up = kLn10Single;
        down = kElectronDown;
        break;
      case kWaterMass:
        up = kLn10Single;
        down = kLn4;
        break;
      default:
        break;
    }
    F = std::max(F, d[j] > 0.0 ? d[j] / up : d[j] / -down);
  }
  // Each unknown's step is scaled just before it is applied: applying a step
  // reads no other unknown's step.
  for (int j = 0; j < nEq; ++j) {
    GeochemComponent& x = Member(gc, j);
    if (x.CompType != kPurePhase) d[j] /= F;
    switch (x.CompType) {
      case kPurePhase:
        x.PPData->moles -= d[j];
        break;
      case kIonicStrength: {
        double mu = x.Total;
        double t = mu + d[j];
        if (t < kMinStepIonicStrength) {
          const double v = 0.5 * x.Value / gc.waterMass;
          t = std::sqrt(v * mu);
          d[j] = t - mu;
        }
        x.Total = t;
        if (x.Total <= kIonicStrengthFloor) x.Total = kIonicStrengthFloor;
        break;
      }
      case kMassBalance:
      case kChargeBalance:
      case kHydrogenMass:
        gc.allSpecies[static_cast<std::size_t>(x.masterSpecies)].logAct += d[j] / kLn10;
        break;
      case kWaterActivity: {
        double& la = gc.allSpecies[static_cast<std::size_t>(x.masterSpecies)].logAct;
        la = std::max(la + d[j] / kLn10, -1.0);
        x.Total = (WaterActivity(gc) - 1.0) * gc.waterMass;
        break;
      }
      case kWaterMass: {
        gc.waterMass *= std::exp(d[j]);
        const GeochemComponent& water = gc.allComponents[static_cast<std::size_t>(gc.waterActivityComp)];
        gc.allSpecies[static_cast<std::size_t>(water.masterSpecies)].Moles = gc.waterMass / gc.waterMolarMass;
        if (gc.waterMass < kMinWaterMass_kg) {
          zlt::Out() << " Mass of water is less than 1e-10 kilogram, STOPPING\n";
          zlt::Stop();
        }
        break;
      }
      default:
        break;
    }
  }

  if (gc.batchStage == 1) {
    for (int j = 0; j < nEq; ++j) {
      GeochemComponent& x = Member(gc, j);
      if (x.CompType == kMassBalance || x.CompType == kChargeBalance || x.CompType == kWaterMass ||
          x.CompType == kHydrogenMass) {
        x.Total += x.delta;
      }
    }
  }
}

int solveEquilibriumReactions(GeochemSystem& gc) {
  const int itmax = gc.warmAttempt ? kWarmIterationCap : gc.numPurePhases > 1 ? 500 : 150;
  const int nEq = gc.numEquations;
  const int nRows = gc.nOPTEqs + gc.nEQLEqs + gc.nINEQEqs;
  const int rhs = nEq;
  Tableau q = TableauOf(gc);
  std::vector<double>& delta = gc.stepDelta;
  std::vector<double>& res = gc.stepRes;

  // The equation set stays the same over the iterations: the Jacobian's
  // plan is checked once.
  if (!PlanFits(gc)) PlanJacobian(gc);

  // Without phases every step is a square system with no sign restrictions,
  // whose L1 optimum is its exact solution: elimination solves it, and only
  // what elimination cannot trust is left to the simplex.
  const bool square = gc.nINEQEqs == 0 && gc.nOPTEqs + gc.nEQLEqs == nEq;
  // Columns 0..nEq+1, rows 0..nRows+1 in one fill: the rows between that
  // and the leading dimension belong to no row of this set.
  const auto used = static_cast<std::size_t>(nEq + 1) * static_cast<std::size_t>(q.ld) + static_cast<std::size_t>(nRows + 2);
  // A square step writes its whole block (the Jacobian and the residuals)
  // and elimination reads nothing else; the rest of the tableau is cleared
  // only for a step left to the simplex, to what the fill would leave.
  auto clearOutsideBlock = [&] {
    for (int j = 0; j <= nEq; ++j) std::fill(&q(nEq, j), &q(0, j) + q.ld, 0.0);
    std::fill_n(&q(0, nEq + 1), nRows + 2, 0.0);
  };

  // Whether a residual stands in the way of convergence at the start of a
  // step.
  auto unsettled = [](const GeochemComponent& x, double r) {
    if (std::fabs(r) <= kResidualTolerance) return false;
    // An absent phase that is undersaturated may keep its residual.
    if (x.CompType == kPurePhase && x.PPData->moles <= 0.0) return !(r > kUndersaturatedTolerance);
    return true;
  };
  // After a step solved by elimination the residuals its end left are still
  // in the tableau's right-hand sides, and their verdict is kept.
  bool residualsKept = false;
  bool keptConverged = true;

  int counter = 0;
  while (counter < itmax) {
    if (!square) std::fill_n(q.q, used, 0.0);
    std::fill(delta.begin(), delta.begin() + nEq + 2, 0.0);
    std::fill(res.begin(), res.begin() + nRows, 0.0);

    bool converged = keptConverged;
    if (!residualsKept) {
      converged = true;
      for (int j = 0; j < nEq; ++j) {
        const GeochemComponent& x = Member(gc, j);
        const double r = Residual(x);
        q(x.eqIndex, rhs) = r;
        gc.residual[static_cast<std::size_t>(x.eqIndex)] = r;
        if (unsettled(x, r)) converged = false;
      }
    }

    FormJacobian(gc);

    if (gc.nINEQEqs > 0) {
      int row = gc.nOPTEqs + gc.nEQLEqs;
      for (int j = 0; j < nEq; ++j) {
        const GeochemComponent& x = Member(gc, j);
        if (x.CompType != kPurePhase) continue;
        const double moles = x.PPData->moles;
        const double r = gc.residual[static_cast<std::size_t>(x.eqIndex)];
        if (moles > 0.0) {
          // The dissolution step may not exceed the amount present.
          q(row, j) = 1.0;
          q(row, rhs) = moles;
        } else {
          delta[j] = -1.0;  // an absent phase may only precipitate
        }
        if (moles > 0.0 || r <= kUndersaturatedTolerance) {
          res[x.eqIndex] = 1.0;  // the phase may not end supersaturated
        } else {
          q(row, rhs) = 0.0;
          res[x.eqIndex] = 0.0;
        }
        ++row;
      }
    }

    // Column scaling of very small columns.
    bool scaled = false;
    for (int j = 0; j < nEq; ++j) {
      gc.columnScale[j] = 1.0;
      const GeochemComponent& x = Member(gc, j);
      double m = 0.0;
      if (x.CompType == kMassBalance) {
        for (int i = 0; i < nEq; ++i) m = std::max(m, std::fabs(q(i, j)));
        if (m == 0.0) {
          q(x.eqIndex, j) = Widened(1.0e-5f) * x.Total;
          m = q(x.eqIndex, j);
        }
      } else if (x.CompType == kHydrogenMass) {
        double& e = q(x.eqIndex, j);
        e += Widened(1.0e-25f);
        if (std::fabs(e) < Widened(1.0e-25f)) e = Widened(1.0e-25f);
        for (int p = 0; p < nEq; ++p) {
          const GeochemComponent& y = Member(gc, p);
          if (y.CompType == kMassBalance || y.CompType == kWaterMass || y.CompType == kHydrogenMass) {
            m = std::max(m, std::fabs(q(y.eqIndex, j)));
          }
        }
      }
      if (m > 0.0 && m < Widened(1.0e-10f)) {
        const double f = Widened(1.0e-10f) / m;
        for (int i = 0; i < nEq; ++i) q(i, j) *= f;
        gc.columnScale[j] = f;
        scaled = true;
      }
    }

    // An absent, undersaturated phase cannot take part in this step.
    if (gc.numPurePhases > 0) {
      for (int j = 0; j < nEq; ++j) {
        const GeochemComponent& x = Member(gc, j);
        if (x.CompType != kPurePhase || x.PPData->moles > 0.0) continue;
        if (gc.residual[static_cast<std::size_t>(x.eqIndex)] > kUndersaturatedTolerance) {
          for (int i = 0; i < nRows; ++i) q(i, j) = 0.0;
        }
      }
    }

    const std::span<double> step(delta.data(), static_cast<std::size_t>(nEq + 2));
    bool eliminated = false;
    if (square && SolveSquareSystem(nEq, q, step, gc.simplex)) {
      gc.simplexError = 0.0;
      eliminated = true;
    } else {
      if (square) clearOutsideBlock();
      int kode = 1;
      int iter = kSimplexMaxPivots;
      SIMPLEXALGORITHM(gc.nOPTEqs, gc.nEQLEqs, gc.nINEQEqs, nEq, q, kode, kSimplexTolerance, iter, step,
                       std::span<double>(res.data(), static_cast<std::size_t>(nRows)), gc.simplexError, gc.simplex);
    }
    // A scale of 1 leaves the step as it is.
    if (scaled) {
      for (int j = 0; j < nEq; ++j) delta[j] *= gc.columnScale[j];
    }

    UPDATEUNKNOWNSWITHDX(gc);
    UPDATEGAMMAS(gc, IonicStrength(gc));
    UPDATESPECIESMOLES(gc);
    MOLEBALANCESUMS(gc);

    // The simplex works on the tableau in place; elimination leaves it, and
    // the next step's start finds its right-hand sides here.
    residualsKept = eliminated;
    keptConverged = true;
    for (int j = 0; j < nEq; ++j) {
      const GeochemComponent& x = Member(gc, j);
      const double r = Residual(x);
      gc.residual[static_cast<std::size_t>(x.eqIndex)] = r;
      if (x.CompType != kPurePhase && std::fabs(r) > kResidualTolerance) converged = false;
      if (eliminated) {
        q(x.eqIndex, rhs) = r;
        if (unsettled(x, r)) keptConverged = false;
      }
    }
    ++counter;
    if (converged) break;
  }

  int solveFailed = 0;
  // A start from the last solution that does not converge is left to the
  // start from the totals, which reports.
  if (counter == itmax && gc.warmAttempt) return 1;
  if (counter == itmax) {
    auto& out = zlt::Out();
    out << " Non-convergence by ITMAX: " << ffmt::ListInt(counter) << '\n';
    OUTPUTCOMPONENTDATA(gc.allComponents);
    for (int j = 0; j < nEq; ++j) {
      const GeochemComponent& x = Member(gc, j);
      if (!(std::fabs(gc.residual[static_cast<std::size_t>(x.eqIndex)]) > kResidualTolerance)) continue;
      out << " Component Type & Name: " << ffmt::ListInt(x.CompType) << ' ' << x.CompName << '\n';
      switch (x.CompType) {
        case kPurePhase:
          out << " PurePhase non-convergence after " << ffmt::ListInt(counter) << " steps\n";
          if (x.PPData->moles < kTraceMoles) {
            out << "  # moles <1e-20, so proceeding\n";
          } else {
            out << "  # moles >1e-20, covnvergence = FAILED\n";
            solveFailed = 1;
          }
          break;
        case kHydrogenMass:
          out << " just MASSHYDGN, dont worry so much " << ffmt::ListInt(counter) << '\n';
          break;
        case kWaterActivity:
          out << " just ACTIVYH2O, dont worry so much " << ffmt::ListInt(counter) << '\n';
          break;
        case kWaterMass:
          out << " just MASSOXYGN, dont worry so much " << ffmt::ListInt(counter) << '\n';
          break;
        default:
          out << " Convergence failure " << ffmt::ListInt(counter) << '\n';
          solveFailed = 1;
          break;
      }
    }
  }
  return solveFailed;
}

}  // namespace peluna_gcsolver
