/*
 * Checks how SetTimeSteps turns the step length in seconds and the configured intervals into whole
 * step counts, and how AllocateState shapes the state tables over the grid. The time-step tests
 * fill a fresh model's configuration, run the call inside Capture, and then compare both the
 * captured output and the values written back to the model. Settings that are too short are raised
 * in place, so config and params are results as well as inputs.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/testsupport.hpp"
#include "wq/core/peluna_main.hpp"

using testsupport::Capture;
namespace pm = peluna_main;

// DTtim is in minutes: a 900 s step lasts 15 minutes, so 10 is raised to 15 and the series prints
// at every step. DTgch is in days and is raised to the step without a warning, since the output
// must match the one expected warning exactly.
TEST(WaterQualityTimeSteps, IntervalsBelowOneStepAreRaisedWithWarnings) {
  peluna::Model m;
  m.config.DTprt = 1.0f;
  m.config.DTtim = 10.0f;
  m.config.DTgch = 0.0f;
  m.params.phyto.DTphy.fill(1.0f);
  // The process id in the name keeps test processes running at the same time from sharing a report
  // file.
  const auto report = std::filesystem::temp_directory_path() / ("timesteps_confg_" + std::to_string(::getpid()));
  m.reports.confg = std::make_unique<std::ofstream>(report);
  const auto out = Capture([&] { pm::SetTimeSteps(m, 900.0f, 2001001.0f, 53.9f); });
  ASSERT_FALSE(out.stopped);
  const std::string warning = "** WARNING **\nTime series print time step is less than 3D time step\n";
  EXPECT_EQ(out.out, warning);
  // Destroying the stream flushes and closes the report; read earlier, the file could still lack
  // the warning.
  m.reports.confg.reset();
  std::ifstream in(report);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), warning);
  std::filesystem::remove(report);
  EXPECT_FLOAT_EQ(m.config.DTtim, 15.0f);
  EXPECT_EQ(m.run.tsInterval, 1);
  EXPECT_FLOAT_EQ(m.config.DTprt, 1.0f);
  EXPECT_FLOAT_EQ(m.run.DTday, 900.0f / 86400.0f);
  EXPECT_FLOAT_EQ(m.config.DTgch, m.run.DTday);
  EXPECT_FLOAT_EQ(m.config.DTben, 1.0f);
  EXPECT_EQ(m.run.stepsToMidnight, 0);
  // A survival time of one day gives 86400 / 900 = 96 steps.
  EXPECT_EQ(m.run.phytoSurvivalSteps[0], 96);
  EXPECT_EQ(m.run.simTime, m.run.startTime);

  // A print interval shorter than a step too.
  peluna::Model p;
  // 0.01 day is 864 s, less than the 3600 s step, while DTtim equals the step exactly and so draws
  // no warning.
  p.config.DTprt = 0.01f;
  p.config.DTtim = 60.0f;
  p.params.phyto.DTphy.fill(1.0f);
  const auto out2 = Capture([&] { pm::SetTimeSteps(p, 3600.0f, 2001001.0f, 53.9f); });
  EXPECT_EQ(out2.out, "** WARNING **\nPrint time step is less than 3D time step\nSetting DTprt = DT\n");
  EXPECT_FLOAT_EQ(p.config.DTprt, 3600.0f / 86400.0f);
}

// The fraction of the start value is the part of the day already gone: from .25, 18 hours remain,
// or 18 steps of 3600 s. A start exactly at midnight gives 0, not a full day of steps.
TEST(WaterQualityTimeSteps, TimeSeriesStepsAndMidnight) {
  struct Case {
    float DT, DTtim, start;
    int tsInterval, stepsToMidnight;
  } cases[] = {
      {900.0f, 60.0f, 2001001.0f, 4, 0},
      {3600.0f, 60.0f, 2001001.5f, 1, 12},
      {3600.0f, 0.0f, 2001001.25f, 0, 18},  // no time series; 6 hours of the day gone
      {1.0f, 1.0e9f, 1.0f, INT_MAX, 0},     // saturates instead of overflowing
  };
  for (const auto& c : cases) {
    peluna::Model m;
    m.config.DTprt = 1.0f;
    m.config.DTtim = c.DTtim;
    m.params.phyto.DTphy.fill(1.0f);
    const auto out = Capture([&] { pm::SetTimeSteps(m, c.DT, c.start, 0.0f); });
    ASSERT_FALSE(out.stopped);
    EXPECT_EQ(m.run.tsInterval, c.tsInterval) << c.DT << ' ' << c.DTtim;
    EXPECT_EQ(m.run.stepsToMidnight, c.stepsToMidnight) << c.start;
  }
  // DTtim 60 with DT 900: the series prints at steps 4, 8, 12.
  std::string printed;
  for (int step = 1; step <= 12; ++step) {
    if (pm::IsTimeSeriesStep(step, 4)) printed += std::to_string(step) + ' ';
  }
  EXPECT_EQ(printed, "4 8 12 ");
  // Interval 0 means no time series, so no step may match it.
  for (int step = 1; step <= 3; ++step) EXPECT_FALSE(pm::IsTimeSeriesStep(step, 0));
}

TEST(WaterQualityTimeSteps, PhytoplanktonWithoutSurvivalTimeLivesInTheSediment) {
  peluna::Model m;
  m.config.DTprt = 1.0f;
  // Values are in days. The group number in the warning counts from 1, so group 2 is index 1 here.
  m.params.phyto.DTphy = {2.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  const auto out = Capture([&] { pm::SetTimeSteps(m, 60.0f, 2001001.0f, 0.0f); });
  ASSERT_FALSE(out.stopped);
  // Only the zero is reported; the negative value is taken silently.
  EXPECT_EQ(out.out, "    ** WARNING **\n    Phytoplankton survival time step = zero for group           2\n");
  EXPECT_EQ(m.run.phytoSurvivalSteps[0], 2880);
  EXPECT_EQ(m.run.phytoMPB[0], 0);
  for (int i : {1, 2}) {
    EXPECT_EQ(m.run.phytoMPB[i], 1);
    // Zero and negative times are both replaced by 3650000 days, which in practice never runs out.
    EXPECT_FLOAT_EQ(m.params.phyto.DTphy[i], 3650000.0f);
    // 3.1536e11 s over a minute: beyond int, held at its largest value.
    EXPECT_EQ(m.run.phytoSurvivalSteps[i], INT_MAX);
  }
}

TEST(WaterQualityTimeSteps, StepBelowOneSecondStops) {
  // 0.5 is positive yet still refused: the limit is one second, not zero.
  for (float DT : {0.0f, -900.0f, 0.5f}) {
    peluna::Model m;
    const auto out = Capture([&] { pm::SetTimeSteps(m, DT, 2001001.0f, 0.0f); });
    EXPECT_TRUE(out.stopped) << DT;
    EXPECT_NE(out.out.find("is below one second"), std::string::npos);
  }
}

TEST(WaterQualityState, ShapedOverTheGridAndKeptOnRestart) {
  peluna::Model m;
  m.grid.ngrids = 3;
  m.grid.sgrids = 3;
  m.grid.bgrids = 1;
  m.cols.na3d = 4;
  m.cols.na2d = 2;
  m.cols.nbufcols = 5;
  m.derived.ntot = 0;
  m.config.pmode = true;
  // A restarting driver filled a3d already; buf is always cleared.
  m.WQ3D.a3d.Allocate(3, 4);
  // The table already has the shape the grid asks for, and this marker shows that its contents
  // survive the call.
  m.WQ3D.a3d(2, 4) = 7.0f;
  m.WQ3D.buf.Allocate(1, 5);
  m.WQ3D.buf(0, 5) = 1.0f;
  const auto out = Capture([&] { pm::AllocateState(m); });
  EXPECT_EQ(out.out,
            "     WQ3D%a3d:\n"
            "        Row:  LBOUND = 1   UBOUND = 3\n"
            "        Col:  LBOUND = 1   UBOUND = 4\n"
            "     WQ3D%sed:\n"
            "        Row:  LBOUND = 1   UBOUND = 3\n"
            "        Col:  LBOUND = 1   UBOUND = 6\n"
            "     WQ3D%tot:\n"
            "        Row:  LBOUND = 1   UBOUND = 3\n"
            "        Col:  LBOUND = 1   UBOUND = 0\n");
  EXPECT_FLOAT_EQ(m.WQ3D.a3d(2, 4), 7.0f);
  EXPECT_FLOAT_EQ(m.WQ3D.buf(0, 5), 0.0f);
  // Derived columns are numbered after the na3d = 4 state columns, even when ntot is 0 and the
  // table has none.
  EXPECT_EQ(m.WQ3D.tot.firstCol(), 5);
  // The sediment table has na3d + na2d = 4 + 2 columns.
  EXPECT_EQ(m.WQ3D.sed.cols(), 6);
}
