// The stiff integrator of the diagenesis model: backward differentiation
// formulas with a banded Jacobian that the integrator forms itself by
// differences, a step limit per call and a stop at the end of the period
// (SUNDIALS CVODE with a band matrix and the band direct solver).
//
// Life cycle: created once for a problem size, then, for every column,
// re-initialised from the state and advanced to the end time; every call
// starts afresh (no step size or history passes from one column to the
// next). Nothing is allocated after construction.
#pragma once

#include <span>

namespace peluna_candi {

struct CandiModel;

class StiffIntegrator {
 public:
  // neq unknowns, half-bandwidths lower and upper, scalar tolerances and the
  // step limit of one call.
  StiffIntegrator(long neq, long lower, long upper, double relTol, double absTol, long maxSteps);
  ~StiffIntegrator();
  StiffIntegrator(const StiffIntegrator&) = delete;
  StiffIntegrator& operator=(const StiffIntegrator&) = delete;

  // The solution vector: the caller packs the initial state here before
  // Advance and reads the result from it afterwards.
  std::span<double> y();

  // Integrates from time 0 to tEnd without passing it, evaluating the
  // right-hand side FEX of the model. Returns 2 on success, otherwise the
  // failure state: -1 too much work (more steps than the limit), -2 too much
  // accuracy requested, -3 illegal input, -4 repeated error-test failures,
  // -5 repeated convergence failures (also a failing linear solve or
  // right-hand side). The integrator's own diagnostics go to the console.
  int Advance(CandiModel& model, double tEnd);

  // Steps taken by the last Advance.
  long StepsTaken() const;

 private:
  struct Handles;
  void Release() noexcept;
  Handles* h_;
};

}  // namespace peluna_candi
