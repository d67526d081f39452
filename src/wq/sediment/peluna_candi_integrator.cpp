// The stiff integrator over SUNDIALS CVODE (BDF, band matrix, band direct
// solver, difference-quotient Jacobian). CVODE's failure flags are mapped
// onto the failure states that the diagenesis model reports.
#include "wq/sediment/peluna_candi_integrator.hpp"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_band.h>
#include <sunmatrix/sunmatrix_band.h>

#include <new>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "wq/sediment/peluna_candi.hpp"

namespace peluna_candi {

// Owns the CVODE objects. All pointers start as null so that Release can clear a set that was only
// partly created.
struct StiffIntegrator::Handles {
  SUNContext ctx = nullptr;
  N_Vector y = nullptr;
  SUNMatrix A = nullptr;
  SUNLinearSolver LS = nullptr;
  void* mem = nullptr;
  long neq = 0;
  long steps = 0;
};

namespace {

// CVODE hands back the model pointer that Advance registered. FEX reports no status, so the
// evaluation always counts as successful.
int Rhs(sunrealtype /*t*/, N_Vector y, N_Vector ydot, void* userData) {
  FEX(*static_cast<CandiModel*>(userData), N_VGetArrayPointer(y), N_VGetArrayPointer(ydot));
  return 0;
}

// The integrator's own diagnostics, on the console ahead of the model's
// failure report.
void Diagnostic(int errorCode, const char* module, const char* function, char* msg, void* /*data*/) {
  zlt::Out() << ' ' << module << (errorCode == CV_WARNING ? " warning in " : " error in ") << function << ": "
             << msg << '\n';
}

// CVODE marks errors by negative flags. Creators that return a pointer are tested for null
// instead.
void CheckSetUp(int flag, const char* what) {
  if (flag < 0) {
    zlt::Stop("StiffIntegrator:  set-up of the stiff integrator failed in " + std::string(what) +
              ", flag = " + std::to_string(flag));
  }
}

// Failure states of the diagenesis model for CVODE's flags. A zero error
// weight cannot arise with a positive scalar absolute tolerance; CVODE would
// report it as illegal input.
int FailureState(int flag) {
  switch (flag) {
    case CV_TOO_MUCH_WORK:
      return -1;
    case CV_TOO_MUCH_ACC:
      return -2;
    case CV_ERR_FAILURE:
      return -4;
    case CV_CONV_FAILURE:
    case CV_LINIT_FAIL:
    case CV_LSETUP_FAIL:
    case CV_LSOLVE_FAIL:
    case CV_RHSFUNC_FAIL:
    case CV_FIRST_RHSFUNC_ERR:
    case CV_REPTD_RHSFUNC_ERR:
    case CV_UNREC_RHSFUNC_ERR:
    case CV_NLS_INIT_FAIL:
    case CV_NLS_SETUP_FAIL:
    case CV_NLS_FAIL:
      return -5;
    // Everything else counts as illegal input, including CV_ILL_INPUT. State -6 is never produced.
    default:
      return -3;
  }
}

}  // namespace

StiffIntegrator::StiffIntegrator(long neq, long lower, long upper, double relTol, double absTol, long maxSteps)
    : h_(new Handles) {
  h_->neq = neq;
  try {
    CheckSetUp(SUNContext_Create(nullptr, &h_->ctx), "SUNContext_Create");
    h_->y = N_VNew_Serial(neq, h_->ctx);
    // SUNBandMatrix takes the upper width first, the reverse of this constructor. Couplings
    // outside the band are not represented: with both widths 20, row 45 reaches columns 25 to 65,
    // so y must be ordered to keep coupled unknowns that close.
    h_->A = SUNBandMatrix(neq, upper, lower, h_->ctx);
    if (h_->y == nullptr || h_->A == nullptr) throw std::bad_alloc();
    N_VConst(0.0, h_->y);
    h_->LS = SUNLinSol_Band(h_->y, h_->A, h_->ctx);
    h_->mem = CVodeCreate(CV_BDF, h_->ctx);
    if (h_->LS == nullptr || h_->mem == nullptr) throw std::bad_alloc();
    // Installed ahead of the remaining calls so that their messages reach the console too.
    CheckSetUp(CVodeSetErrHandlerFn(h_->mem, Diagnostic, nullptr), "CVodeSetErrHandlerFn");
    CheckSetUp(CVodeInit(h_->mem, Rhs, 0.0, h_->y), "CVodeInit");
    CheckSetUp(CVodeSStolerances(h_->mem, relTol, absTol), "CVodeSStolerances");
    CheckSetUp(CVodeSetLinearSolver(h_->mem, h_->LS, h_->A), "CVodeSetLinearSolver");
    CheckSetUp(CVodeSetMaxNumSteps(h_->mem, maxSteps), "CVodeSetMaxNumSteps");
  } catch (...) {
    // A constructor that throws gets no destructor call, so what exists so far is freed here.
    Release();
    throw;
  }
}

StiffIntegrator::~StiffIntegrator() { Release(); }

// Frees the integrator before the solver, matrix and vector it refers to, and the context last,
// since the others were created in it. Clearing h_ makes a second call harmless.
void StiffIntegrator::Release() noexcept {
  if (h_ == nullptr) return;
  if (h_->mem != nullptr) CVodeFree(&h_->mem);
  if (h_->LS != nullptr) SUNLinSolFree(h_->LS);
  if (h_->A != nullptr) SUNMatDestroy(h_->A);
  if (h_->y != nullptr) N_VDestroy(h_->y);
  if (h_->ctx != nullptr) SUNContext_Free(&h_->ctx);
  delete h_;
  h_ = nullptr;
}

// A view into the vector owned here, valid until destruction.
std::span<double> StiffIntegrator::y() {
  return {N_VGetArrayPointer(h_->y), static_cast<std::size_t>(h_->neq)};
}

int StiffIntegrator::Advance(CandiModel& model, double tEnd) {
  h_->steps = 0;
  // Takes y as the state at time 0 and drops the step history. y is also the output, so a caller
  // that does not repack it continues from the previous result.
  int flag = CVodeReInit(h_->mem, 0.0, h_->y);
  if (flag == CV_SUCCESS) flag = CVodeSetUserData(h_->mem, &model);
  // Has to follow the re-initialisation: CVODE compares the stop time with its current time, which
  // would still be the end of the previous call. Without a stop time CV_NORMAL may step past tEnd
  // and interpolate back.
  if (flag == CV_SUCCESS) flag = CVodeSetStopTime(h_->mem, tEnd);
  if (flag != CV_SUCCESS) return FailureState(flag);
  sunrealtype t = 0.0;
  flag = CVode(h_->mem, tEnd, h_->y, &t, CV_NORMAL);
  // Read before the flag is judged, so a failed call also reports its steps.
  CVodeGetNumSteps(h_->mem, &h_->steps);
  // Reaching the stop time returns the positive CV_TSTOP_RETURN, which is a success as well.
  return flag >= 0 ? 2 : FailureState(flag);
}

long StiffIntegrator::StepsTaken() const { return h_->steps; }

}  // namespace peluna_candi
