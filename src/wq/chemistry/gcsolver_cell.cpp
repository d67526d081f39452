// Equilibration of one cell: the cell's chemistry variables become component
// totals and first guesses, the equation set of the stage is built, the
// Newton-Raphson solver runs, and an accepted solution goes back into the
// cell's variables.
//
// Two stages: speciation (aqueous species only; pH either held or solved
// from the charge balance) and, when pure phases are configured, the batch
// reaction in which the phases dissolve or precipitate and pe and the mass
// of water are solved for as well. Dissolved variables are in mg L-1 (unit
// flag 1, divided by the molar mass) or mmol L-1 (unit flag 0); pure phases
// in moles. A cell starts from the activities the previous cell left.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/chemistry/gcsolver_internal.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"

namespace peluna_gcsolver {

namespace {

constexpr double kNoActivityLog = -30.0;   // log10 activity of an absent component
constexpr double kLitre_per_m3 = 1000.0;   // mg L-1 = g m-3 -> mol: divide by 1000 x g mol-1
constexpr double kNegligibleTotal = Widened(1.0e-30f);  // mol
constexpr double kSetIterationRange = Widened(1.5f);    // sums within this factor of the total settle
constexpr double kSetIterationLow = Widened(1.0e-5f);
constexpr double kSetIterationDamping = Widened(0.3f);
constexpr int kRelaxAfterSetIterations = 10;

GeochemComponent& Comp(GeochemSystem& gc, int position) { return gc.allComponents[static_cast<std::size_t>(position)]; }

AqueousSpecies& MasterOf(GeochemSystem& gc, const GeochemComponent& c) {
  return gc.allSpecies[static_cast<std::size_t>(c.masterSpecies)];
}

double At(std::span<const double> v, int position) { return v[static_cast<std::size_t>(position - 1)]; }
double& At(std::span<double> v, int position) { return v[static_cast<std::size_t>(position - 1)]; }

double Divisor(const GeochemComponent& c, int unitFlag) {
  return unitFlag == kMolarUnits ? kLitre_per_m3 : c.MolWeight * kLitre_per_m3;
}

// Everything an accepted solution would write back is a finite number.
bool SolutionIsFinite(const GeochemSystem& gc) {
  for (const auto& c : gc.allComponents) {
    if (c.wqIndex == 0) continue;
    double v = 0.0;
    switch (c.CompType) {
      case kPurePhase:
        v = c.PPData->moles;
        break;
      case kMassBalance:
        v = c.Total;
        break;
      case kChargeBalance:
        v = MasterLogAct(gc, c.CompIndex) + c.Value;
        break;
      case kHydrogenMass:
        v = MasterLogAct(gc, c.CompIndex);
        break;
      default:
        break;
    }
    if (!std::isfinite(v)) return false;
  }
  return true;
}

void SpeciationStage(GeochemSystem& gc, int fixedPH) {
  gc.batchStage = 0;
  gc.fixedPH = fixedPH;
  gc.numEquations = gc.numGeoComponents + (fixedPH == 1 ? 2 : 3);
  if (gc.speciationSet != fixedPH) SETEQINDICIESFORSPECIATION(gc);
  gc.nEQLEqs = gc.numEquations - 1;
  gc.nOPTEqs = 1;
  gc.nINEQEqs = 0;
}

void ReportFailedCell(int cell, std::string_view consequence) {
  zlt::Out() << " Convergence failure, in cell: " << ffmt::ListInt(cell) << '\n';
  zlt::Out() << ' ' << consequence << '\n';
}

}  // namespace

void SETEQINDICIESFORSPECIATION(GeochemSystem& gc) {
  for (auto& c : gc.allComponents) c.eqIndex = kNone;
  int k = 0;
  auto add = [&](GeochemComponent& c) {
    c.eqIndex = k;
    gc.equationList[static_cast<std::size_t>(k)] = c.CompIndex;
    ++k;
  };
  for (auto& c : gc.allComponents) {
    if (c.CompType == kMassBalance) add(c);
  }
  add(Comp(gc, gc.ionicStrengthComp));
  add(Comp(gc, gc.waterActivityComp));
  if (gc.fixedPH == 0) add(Comp(gc, gc.chargeBalanceComp));
  if (k != gc.numEquations) {
    zlt::Out() << " Problem setting eqIndex for Speciation:" << ffmt::ListInt(k) << ffmt::ListInt(gc.numEquations)
               << '\n';
    zlt::Stop();
  }
  gc.speciationSet = gc.fixedPH;
}

void SETEQINDICIESFORBATCHRXN(GeochemSystem& gc) {
  gc.speciationSet = kNone;
  for (auto& c : gc.allComponents) c.eqIndex = kNone;
  const int fixed[] = {gc.ionicStrengthComp, gc.waterActivityComp, gc.chargeBalanceComp, gc.hydrogenMassComp,
                       gc.oxygenMassComp};
  // Rows: the saturation equations first (the objective rows), then the
  // balances.
  int row = 0;
  for (auto& c : gc.allComponents) {
    if (c.CompType == kPurePhase) c.eqIndex = row++;
  }
  for (auto& c : gc.allComponents) {
    if (c.CompType == kMassBalance) c.eqIndex = row++;
  }
  for (int f : fixed) Comp(gc, f).eqIndex = row++;
  // Columns: the dissolved components, the fixed records, the phases.
  int col = 0;
  for (const auto& c : gc.allComponents) {
    if (c.CompType == kMassBalance) gc.equationList[static_cast<std::size_t>(col++)] = c.CompIndex;
  }
  for (int f : fixed) gc.equationList[static_cast<std::size_t>(col++)] = f;
  for (const auto& c : gc.allComponents) {
    if (c.CompType == kPurePhase) gc.equationList[static_cast<std::size_t>(col++)] = c.CompIndex;
  }
  if (row != gc.numEquations || col != gc.numEquations) {
    zlt::Out() << " Problem setting eqIndex for Batch Rxn:" << ffmt::ListInt(row) << ffmt::ListInt(gc.numEquations)
               << ffmt::ListInt(col) << '\n';
    zlt::Stop();
  }
}

namespace {

// The totals of the cell's water. With guesses, the free activity of every
// dissolved component present starts at its total, and H+ at the cell's pH
// makes the charge balance's total; a start from the cell's last solution
// sets those activities itself and holds the stored charge imbalance.
void ComponentTotals(GeochemSystem& gc, std::span<const double> D, std::span<const double> P, int unitFlag,
                     bool guesses) {
  for (auto& c : gc.allComponents) {
    switch (c.CompType) {
      case kPurePhase: {
        const double p = At(P, c.wqIndex);
        c.PPData->moles = p < 0.0 ? 0.0 : p;
        c.Total = kLn10 * c.PPData->logK;
        break;
      }
      case kMassBalance: {
        const double t = At(D, c.wqIndex) / Divisor(c, unitFlag);
        c.Total = t < 0.0 ? 0.0 : t;
        if (c.Total > 0.0) {
          if (guesses) MasterOf(gc, c).logAct = std::log10(c.Total);
        } else {
          MasterOf(gc, c).logAct = kNoActivityLog;
        }
        break;
      }
      case kChargeBalance: {
        AqueousSpecies& h = MasterOf(gc, c);
        h.logAct = -At(D, c.wqIndex);
        // The amount of H+ is a first guess's: a start from the last
        // solution takes the stored charge imbalance as the total and
        // computes every amount from its own activities.
        if (guesses) {
          h.Moles = Antilog10(h.logAct);
          c.Total = h.Moles;
        }
        break;
      }
      case kHydrogenMass:
        MasterOf(gc, c).logAct = -At(D, c.wqIndex);
        break;
      case kWaterMass:
        c.Total = gc.waterMass / gc.waterMolarMass;
        break;
      case kWaterActivity:
        c.Total = 0.0;
        MasterOf(gc, c).Moles = gc.waterMass / gc.waterMolarMass;
        break;
      default:
        break;
    }
  }
}

}  // namespace

void SETCOMPONENTTOTALCONC(GeochemSystem& gc, std::span<const double> D, std::span<const double> P, int unitFlag) {
  ComponentTotals(gc, D, P, unitFlag, true);
}

void UPDATEWQARRAY(const GeochemSystem& gc, std::span<double> D, std::span<double> P, int unitFlag) {
  for (const auto& c : gc.allComponents) {
    if (c.wqIndex == 0) continue;
    switch (c.CompType) {
      case kPurePhase:
        At(P, c.wqIndex) = c.PPData->moles;
        break;
      case kMassBalance:
        At(D, c.wqIndex) = c.Total * Divisor(c, unitFlag);
        break;
      case kChargeBalance:
      case kHydrogenMass:
        At(D, c.wqIndex) = -MasterLogAct(gc, c.CompIndex);
        break;
      default:
        break;
    }
  }
}

void SetFirstGuesses(GeochemSystem& gc, int cell) {
  int iteration = 0;
  bool repeat = true;
  bool relaxed = false;
  while (repeat) {
    ++iteration;
    if (iteration == kRelaxAfterSetIterations) {
      zlt::Out() << " Did not converge in set iteration" << ffmt::ListInt(iteration) << '\n';
      relaxed = true;
    }
    if (iteration > kMaxSetIterations) {
      zlt::Stop("Set iterations did not converge in " + ffmt::I0(kMaxSetIterations) +
                " passes, in cell: " + ffmt::I0(cell));
    }
    UPDATESPECIESMOLES(gc);
    MOLEBALANCESUMS(gc);
    repeat = false;
    for (int p = 0; p < gc.numEquations; ++p) {
      GeochemComponent& c = Member(gc, p);
      if (c.CompType != kMassBalance) continue;
      double t = c.Total;
      const double v = c.Value;
      const double f = std::fabs(v);
      double& la = MasterOf(gc, c).logAct;
      if (std::fabs(t) < kNegligibleTotal) c.Total = t = 0.0;
      if (f == 0.0) {
        if (t == 0.0) {
          la = kNoActivityLog;
        } else {
          la += 5.0;
          repeat = true;
        }
      } else if (relaxed && f < kSetIterationRange * std::fabs(t)) {
        // close enough once the criterion is relaxed
      } else if (f > kSetIterationRange * std::fabs(t) || f < kSetIterationLow * std::fabs(t)) {
        const double weight = f < kSetIterationLow * std::fabs(t) ? kSetIterationDamping : 1.0;
        if (t > 0.0) {
          la += weight * std::log10(std::fabs(t / v));
          repeat = true;
        } else {
          la = kNoActivityLog;
        }
      }
    }
  }
}

bool EquilibrateInitialCell(GeochemSystem& gc, std::span<double> D, std::span<double> P, double temperature,
                            int unitFlag, int cell) {
  gc.cellTemperature = temperature;
  SpeciationStage(gc, 1);
  GeochemComponent& ionic = Comp(gc, gc.ionicStrengthComp);
  SETCOMPONENTTOTALCONC(gc, D, P, unitFlag);
  ionic.Total = INITIALIONICSTRENGTH(gc);
  UPDATELOGK(gc, gc.cellTemperature);
  UPDATEGAMMAS(gc, ionic.Total);
  SetFirstGuesses(gc, cell);
  ionic.Total = UPDATEIONICSTRENGTH(gc);
  UPDATEGAMMAS(gc, ionic.Total);
  const int failed = solveEquilibriumReactions(gc);
  // A solution that failed to converge would seed the run with a wrong
  // charge imbalance: the cell keeps its initial values.
  if (failed != 0 || !SolutionIsFinite(gc)) {
    ReportFailedCell(cell, "The cell keeps its initial values.");
    return false;
  }
  UPDATEWQARRAY(gc, D, P, unitFlag);
  At(D, gc.colCHGBAL) = Comp(gc, gc.chargeBalanceComp).Value;
  return true;
}

void SizeWarmStarts(GeochemSystem& gc, int cells) {
  const auto n = static_cast<std::size_t>(std::max(cells, 0));
  gc.warmStart.assign(n * (gc.allComponents.size() + 1), 0.0);
  gc.warmKnown.assign(n, 0);
  gc.warmSaved.assign(2 * gc.allSpecies.size(), 0.0);
}

namespace {

// The stored solution of cell (1-based), or null when none can be kept.
double* WarmStartOf(GeochemSystem& gc, int cell) {
  if (cell < 1 || static_cast<std::size_t>(cell) > gc.warmKnown.size()) return nullptr;
  return gc.warmStart.data() + static_cast<std::size_t>(cell - 1) * (gc.allComponents.size() + 1);
}

// The unknowns of the speciation, the pH, the activity of water, the ionic
// strength and the free activities of the dissolved components, from the
// cell's last solution; a component whose total is 0 keeps its guess from
// the totals. Returns false when the last solution does not fit the
// cell's water (a component then absent or present).
bool StartFromLastSolution(GeochemSystem& gc, const double* last) {
  for (const auto& c : gc.allComponents) {
    const double la = last[static_cast<std::size_t>(c.CompIndex)];
    switch (c.CompType) {
      case kMassBalance:
        if ((c.Total > 0.0) != (la > kNoActivityLog)) return false;
        if (c.Total > 0.0) MasterOf(gc, c).logAct = la;
        break;
      case kChargeBalance:
      case kWaterActivity:
        MasterOf(gc, c).logAct = la;
        break;
      default:
        break;
    }
  }
  Comp(gc, gc.ionicStrengthComp).Total = last[gc.allComponents.size()];
  // The water-activity equation's total follows its unknown, as a step of
  // the solver leaves it.
  Comp(gc, gc.waterActivityComp).Total = (WaterActivity(gc) - 1.0) * gc.waterMass;
  return true;
}

void KeepSolution(GeochemSystem& gc, double* last) {
  for (const auto& c : gc.allComponents) {
    last[static_cast<std::size_t>(c.CompIndex)] = c.masterSpecies == kNone ? 0.0 : MasterOf(gc, c).logAct;
  }
  last[gc.allComponents.size()] = IonicStrength(gc);
}

// The totals of the speciation stage: the cell's totals and stored charge
// imbalance held, pH solved for. With guesses, the first guesses from the
// totals as well (the free activities and the ionic strength), which a start
// from the last solution sets itself.
void SpeciationTotals(GeochemSystem& gc, std::span<const double> D, std::span<const double> P, int unitFlag,
                      bool guesses) {
  SpeciationStage(gc, 0);
  ComponentTotals(gc, D, P, unitFlag, guesses);
  if (guesses) Comp(gc, gc.ionicStrengthComp).Total = INITIALIONICSTRENGTH(gc);
  Comp(gc, gc.chargeBalanceComp).Total = At(D, gc.colCHGBAL);
  UPDATELOGK(gc, gc.cellTemperature);
}

// The speciation stage started from the cell's last solution: silent, and
// true only for an accepted solution.
bool SpeciateFromLastSolution(GeochemSystem& gc, std::span<const double> D, std::span<const double> P,
                              int unitFlag, const double* last) {
  SpeciationTotals(gc, D, P, unitFlag, false);
  if (!StartFromLastSolution(gc, last)) return false;
  UPDATEGAMMAS(gc, IonicStrength(gc));
  UPDATESPECIESMOLES(gc);
  MOLEBALANCESUMS(gc);
  // The ionic strength is still the one the coefficients were taken at; the
  // delgammas follow the new amounts.
  UpdateDelgammas(gc, IonicStrength(gc));
  gc.warmAttempt = true;
  const int failed = solveEquilibriumReactions(gc);
  gc.warmAttempt = false;
  return failed == 0 && SolutionIsFinite(gc);
}

// The speciation stage of a run's equilibration: the cell's totals and
// stored charge imbalance held, pH solved for; from the cell's last
// solution when it has one that leads to an accepted solution, otherwise
// from the totals. Returns the solver's result (1: rejected); accepted
// tells whether the result is a converged, finite solution.
int SpeciateHoldingChargeBalance(GeochemSystem& gc, std::span<const double> D, std::span<const double> P,
                                 double temperature, double salinity, int unitFlag, int cell, bool& accepted) {
  gc.cellTemperature = temperature;
  gc.cellSalinity = salinity;
  double* last = WarmStartOf(gc, cell);
  const bool known = last != nullptr && gc.warmKnown[static_cast<std::size_t>(cell - 1)] != 0;
  if (known) {
    const std::size_t nS = gc.allSpecies.size();
    for (std::size_t s = 0; s < nS; ++s) {
      gc.warmSaved[s] = gc.allSpecies[s].logAct;
      gc.warmSaved[nS + s] = gc.allSpecies[s].Moles;
    }
    if (SpeciateFromLastSolution(gc, D, P, unitFlag, last)) {
      KeepSolution(gc, last);
      accepted = true;
      return 0;
    }
    // The start from the totals as it would have been without this attempt.
    for (std::size_t s = 0; s < nS; ++s) {
      gc.allSpecies[s].logAct = gc.warmSaved[s];
      gc.allSpecies[s].Moles = gc.warmSaved[nS + s];
    }
  }
  SpeciationTotals(gc, D, P, unitFlag, true);
  GeochemComponent& ionic = Comp(gc, gc.ionicStrengthComp);
  UPDATEGAMMAS(gc, ionic.Total);
  SetFirstGuesses(gc, cell);
  ionic.Total = UPDATEIONICSTRENGTH(gc);
  UPDATEGAMMAS(gc, ionic.Total);
  const int failed = solveEquilibriumReactions(gc);
  accepted = failed == 0 && SolutionIsFinite(gc);
  if (last != nullptr) {
    gc.warmKnown[static_cast<std::size_t>(cell - 1)] = accepted ? 1 : 0;
    if (accepted) KeepSolution(gc, last);
  }
  return failed;
}

}  // namespace

bool SpeciateCell(GeochemSystem& gc, std::span<const double> D, std::span<const double> P, double temperature,
                  double salinity, int unitFlag, int cell) {
  bool accepted = false;
  SpeciateHoldingChargeBalance(gc, D, P, temperature, salinity, unitFlag, cell, accepted);
  return accepted;
}

bool EquilibrateCell(GeochemSystem& gc, std::span<double> D, std::span<double> P, double temperature,
                     double salinity, int unitFlag, int cell) {
  bool accepted = false;
  int failed = SpeciateHoldingChargeBalance(gc, D, P, temperature, salinity, unitFlag, cell, accepted);
  GeochemComponent& ionic = Comp(gc, gc.ionicStrengthComp);
  GeochemComponent& charge = Comp(gc, gc.chargeBalanceComp);

  if (gc.numPurePhases > 0) {
    gc.nEQLEqs = gc.numGeoComponents + 5;
    gc.fixedPH = 0;
    gc.batchStage = 1;
    gc.numEquations = gc.numPurePhases + gc.numGeoComponents + 5;
    gc.nINEQEqs = gc.numPurePhases;
    gc.nOPTEqs = gc.numPurePhases;
    SETEQINDICIESFORBATCHRXN(gc);
    GeochemComponent& water = Comp(gc, gc.waterActivityComp);
    GeochemComponent& oxygen = Comp(gc, gc.oxygenMassComp);
    GeochemComponent& hydrogen = Comp(gc, gc.hydrogenMassComp);
    water.Total = WaterActivity(gc) - 1.0;
    oxygen.Total = oxygen.Value;
    charge.Total = charge.Value;
    gc.waterMolarMass = 1.0 / oxygen.Total;
    ionic.Total = UPDATEIONICSTRENGTH(gc);
    double sumH = 0.0;
    double sumW = 0.0;
    for (const auto& s : gc.allSpecies) {
      sumH += s.HStoich * s.Moles;
      sumW += s.H2OStoich * s.Moles;
    }
    hydrogen.Total = sumH + 2.0 * oxygen.Total - 2.0 * sumW;
    failed = solveEquilibriumReactions(gc);
    accepted = failed == 0 && SolutionIsFinite(gc);
  }

  if (!accepted) {
    ReportFailedCell(cell, "Cell molalities are being set to the previous time step.");
    return false;
  }
  UPDATEWQARRAY(gc, D, P, unitFlag);
  return true;
}

double CALCSIFORPP(const GeochemSystem& gc, int n) {
  double si = -999.0;
  for (const auto& c : gc.allComponents) {
    if (c.CompType == kPurePhase && c.eqIndex + 1 == n) si = (c.Value - c.Total) / kLn10;
  }
  return si;
}

}  // namespace peluna_gcsolver
