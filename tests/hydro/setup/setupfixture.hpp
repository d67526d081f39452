// Shared steps of the set-up tests: write a simulation file from a fixture
// description, open it and read it into the set-up records with the run log
// captured.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "common/console.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/simfile/trsimio.hpp"
#include "support/simfixture.hpp"
#include "support/testsupport.hpp"

namespace setupfixture {

struct Run {
  testsupport::TempDir dir;
  std::ostringstream log;
  zlt::RunLogScope logScope{log};
  trsimio::SimFile sim;
  trsetupdata::SetupData setup;
  pseudoconsts::PseudoConsts consts;
  testsupport::Outcome outcome;  // of the last step run through Step()

  std::string path() const { return dir.file("TRsim.nc"); }
  std::string logText() const { return log.str(); }

  // Runs a step with standard output captured; true when it did not stop.
  template <typename F>
  bool Step(F&& fn) {
    outcome = testsupport::Capture(std::forward<F>(fn));
    return !outcome.stopped;
  }
};

// Writes the file, opens it and reads the set-up (and, when asked, the
// model parameters). The outcome of the last step taken is in run.outcome.
inline std::unique_ptr<Run> Load(const simfixture::Spec& spec, bool withParams = false) {
  auto run = std::make_unique<Run>();
  simfixture::Write(run->path(), spec);
  if (!run->Step([&] {
        if (!trsimio::InitTrSimIO_OK(run->sim, run->path())) zlt::Stop("fixture: open failed");
      })) {
    return run;
  }
  if (!run->Step([&] { trsetupdata::InitForSetupData(run->setup, run->sim); })) return run;
  if (withParams) run->Step([&] { pseudoconsts::InitialisePseudoConsts(run->consts, run->sim, run->setup); });
  return run;
}

}  // namespace setupfixture
