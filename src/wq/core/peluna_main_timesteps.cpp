#include <cmath>
#include <ostream>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/saturatingint.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_reports.hpp"

namespace peluna_main {

namespace {

constexpr float kSecondsPerDay = 86400.0f;
// Days a group without a survival time lives in the sediment: for ever.
constexpr float kForever = 3650000.0f;

// Both the console and the configuration report get the warning.
void Warn(peluna::Model& m, std::string_view lines) {
  zlt::Out() << lines;
  peluna::ConfigReport(m.reports) << lines;
}

}  // namespace

void SetTimeSteps(peluna::Model& m, float DT, float start, float latitude) {
  auto& run = m.run;
  auto& cfg = m.config;
  // The steps to midnight divide a day by the whole seconds of a step.
  if (!(DT >= 1.0f)) {
    zlt::Out() << "****  ABORT(WQ_initial)  ****\n"
               << "  The time step DT = " << ffmt::ListReal(DT) << " s is below one second\n";
    zlt::Stop();
  }
  run.DT = DT;
  run.startTime = static_cast<double>(start);
  run.simTime = run.startTime;
  run.latitude = latitude;
  cfg.DTben = 1.0f;
  run.DTday = DT / kSecondsPerDay;

  if (cfg.DTprt * kSecondsPerDay < DT) {
    Warn(m, "** WARNING **\nPrint time step is less than 3D time step\nSetting DTprt = DT\n");
    cfg.DTprt = DT / kSecondsPerDay;
  }
  // A time-series interval of exactly 0 asks for no time series.
  if (cfg.DTtim != 0.0f && cfg.DTtim * 60.0f < DT) {
    Warn(m, "** WARNING **\nTime series print time step is less than 3D time step\n");
    cfg.DTtim = DT / 60.0f;
  }
  run.tsInterval = zlt::SaturatingInt(cfg.DTtim * 60.0f / DT);

  auto& DTphy = m.params.phyto.DTphy;
  for (int g = 1; g <= 7; ++g) {
    const auto i = static_cast<std::size_t>(g - 1);
    if (DTphy[i] == 0.0f) {
      zlt::Out() << "    ** WARNING **\n    Phytoplankton survival time step = zero for group" << ffmt::ListInt(g)
                 << '\n';
      peluna::ConfigReport(m.reports) << "** WARNING **\nPhytoplankton survival time step = zero for group"
                                      << ffmt::ListInt(g) << '\n';
    }
    if (DTphy[i] <= 0.0f) {
      DTphy[i] = kForever;
      run.phytoMPB[i] = 1;
    } else {
      run.phytoMPB[i] = 0;
    }
    run.phytoSurvivalSteps[i] = zlt::SaturatingInt(DTphy[i] * kSecondsPerDay / DT);
  }

  const float f = static_cast<float>(run.startTime - std::trunc(run.startTime)) * kSecondsPerDay / DT;
  run.stepsToMidnight = f != 0.0f ? static_cast<int>(kSecondsPerDay) / zlt::SaturatingInt(DT) - zlt::SaturatingInt(f) : 0;

  if (cfg.DTgch < run.DTday) cfg.DTgch = run.DTday;
  peluna::DebugLine(m.debug, "  timesteps OK");
}

}  // namespace peluna_main
