/*
 * Checks the debug log that WRITESTARTOFDEBUG opens and WRITEENDOFDEBUG completes and closes for
 * each step, with process lines written between the two calls. DebugRun supplies three lake layers
 * whose top one is too thin to be active, and its extreme values sit in that layer, so a range
 * that wrongly included it would show. The tests cover a normal pair of steps, a grid without
 * active cells, and the stop on an overflow. Start has to come before End, and the log is read
 * from disk afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "support/wqconfig.hpp"
#include "wq/output/lake_grid.hpp"
#include "wq/output/peluna_fileio_reports.hpp"

namespace {

using peluna::kNoCell;

// Text wider than the field comes back unchanged; without the comparison the unsigned subtraction
// would wrap to a huge length.
std::string Right(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Three lake layers, the top one thinner than the active limit; every layer
// its own sediment point.
struct DebugRun : lakegrid::LakeGrid {
  wqconfig::Configured run;
  std::vector<float> DX{100.0f, 100.0f, 200.0f}, DY{1.0f, 1.0f, 1.0f}, sedArea{5.0f, 10.0f, 20.0f};
  std::vector<float> temperature{30.0f, 18.0f, 12.0f}, salinity{0.1f, 0.2f, 0.3f};
  std::vector<float> density{990.0f, 998.5f, 999.5f}, windU{3.0f, 3.0f, 3.0f}, windV{4.0f, 4.0f, 0.0f};
  peluna_fileio::StepPhysics ph;

  // The comma expression switches debug on in the by-value copy before run is built from it, so
  // each test gets the debug log without setting the flag itself.
  explicit DebugRun(pnlayout::ConfigValues config)
      : LakeGrid({1.0e-5f, 1.0f, 2.0f}, {0.0f, 0.0f, 1.0f}), run((config.debug = true, config)) {
    auto& m = run.model;
    m.run.DT = 3600.0f;
    m.run.startTime = 2020001.0;
    // Half a day after startTime. The timing lines depend on this difference: with equal times
    // they are left out.
    m.run.simTime = 2020001.5;
    Size(m);
    g.DX = DX;
    g.DY = DY;
    g.sedArea = sedArea;
    ph = {temperature, salinity, density, windU, windV};
  }
  // Runs under Capture because the start call can stop the run on an overflow; the outcome then
  // holds the stop message and the printed lines.
  testsupport::Outcome Start(int step) {
    return testsupport::Capture([&] { peluna_fileio::WRITESTARTOFDEBUG(run.model, g, ph, step); });
  }
  void End() { peluna_fileio::WRITEENDOFDEBUG(run.model, g, ph); }
  std::vector<std::string> Log() { return testsupport::Lines(run.report("peluna_debug.out")); }
};

pnlayout::ConfigValues OneAlga() {
  auto config = wqconfig::Config();
  wqconfig::Phyto(config, {1});
  return config;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(DebugTables, StartAndEndTablesFrameTheStepOverTheActiveCells) {
  DebugRun d(OneAlga());
  ASSERT_TRUE(d.run.ok()) << d.run.outcome.out;
  auto& m = d.run.model;
  m.reports.force = peluna::OpenReport(m.reports, peluna::kForceReportName);
  const int dinof = m.cols.colPhyto[0];
  const int store = m.cols.SedColumnOf(dinof);
  // The thin top layer does not count in the water-column range; the
  // sediment range covers every point.
  for (int n = 0; n < 3; ++n) m.WQ3D.a3d(n, dinof) = n == 0 ? 1000.0f : 1.5f + n;
  // Sediment point 0 belongs to the thin layer, yet its 4.0 has to appear as the maximum. In the
  // water, cell 0 with 1000 is left out, and cells 1 and 2 with 2.5 and 3.5 give the range.
  m.WQ3D.sed(0, store) = 4.0f;
  m.debug.currentStep = 7;
  ASSERT_FALSE(d.Start(7).stopped);
  // Written between Start and End, while the log is open; End leaves both file pointers null.
  peluna::DebugLine(m.debug, "      a line of a process");
  d.End();
  EXPECT_EQ(m.reports.debug, nullptr);
  EXPECT_EQ(m.debug.file, nullptr);
  const auto log = d.Log();
  ASSERT_GT(log.size(), 4u);
  EXPECT_EQ(log[0], "Debug : iint =      7, time =2020001.500");
  EXPECT_EQ(log[1], "");
  EXPECT_EQ(log[2], " Array location     Identifier  Minimum value  Maximum value    Minimum Sediment    Maximum Sediment");
  const std::string row = Right(std::to_string(dinof), 15) + "     DINOF              2.5000         3.5000         0.0000         4.0000";
  EXPECT_TRUE(Has(log, "3D: " + row));
  EXPECT_TRUE(Has(log, row));  // the end table, without the prefix
  EXPECT_TRUE(Has(log, "                            LZ         0.0000         1.0000"));
  // The 30 degrees of the thin layer are left out, so the maximum is 18.
  EXPECT_TRUE(Has(log, "                          TEMP        12.0000        18.0000"));
  // Speed is the length of the (U, V) vector: (3, 4) gives 5 in cell 1 and (3, 0) gives 3 in cell
  // 2.
  EXPECT_TRUE(Has(log, "                     WINDSPEED         3.0000         5.0000"));
  // Unlike the sediment concentrations, the bed area is ranged over active cells only: the 5 of
  // the thin layer is absent.
  EXPECT_TRUE(Has(log, "                      SED AREA     0.1000E+02     0.2000E+02"));
  // The first step has no earlier step: no time is spent outside the model.
  EXPECT_TRUE(Has(log, "PELUNA iteration time =    0.000 (sec)"));
  EXPECT_TRUE(Has(log, "Driver iteration time =    0.000 (sec)"));
  EXPECT_TRUE(Has(log, "  Sediment module           =   0.0000 sec (  0.0%)"));
  EXPECT_TRUE(Has(log, "      a line of a process"));
  EXPECT_EQ(log[log.size() - 3], "Debug data written OK");
  EXPECT_EQ(log.back(), "Iteration successful");

  // The next step writes the log again from its start; the forcing log keeps a line per step.
  ASSERT_FALSE(d.Start(8).stopped);
  EXPECT_GT(m.debug.stepEndClock, 0.0);
  d.End();
  // The step number follows the argument of Start. The time is unchanged because the test does not
  // advance simTime.
  EXPECT_EQ(d.Log()[0], "Debug : iint =      8, time =2020001.500");
  EXPECT_FALSE(Has(d.Log(), "      a line of a process"));
  // The forcing log stays open across steps, so it has to be flushed before it is read back; the
  // debug log was closed by End.
  m.reports.force->flush();
  EXPECT_EQ(testsupport::ReadFile(d.run.dir.file("peluna_force.out")),
            "Forcing data : iint =      7, time =2020001.500\n\nForcing data : iint =      8, time =2020001.500\n\n");
}

TEST(DebugTables, WithoutActiveCellsTheRangesAreThoseOfAnEmptySet) {
  DebugRun d(OneAlga());
  ASSERT_TRUE(d.run.ok());
  d.DZ.assign(3, 0.0f);
  d.run.model.run.simTime = d.run.model.run.startTime;  // no step cost at the start date
  ASSERT_FALSE(d.Start(1).stopped);
  d.End();
  const auto log = d.Log();
  // The range of an empty set starts at the largest float for the minimum and its negative for the
  // maximum. Neither fits the fixed-point fields, so both 15-character fields fill with asterisks,
  // 30 in all. The exponent form used for DX can show them.
  EXPECT_TRUE(Has(log, std::string(26, ' ') + "TEMP" + std::string(30, '*')));
  EXPECT_TRUE(Has(log, "                            DX     0.3403E+39    -0.3403E+39"));
  // The search is case-sensitive: it looks for the timing lines, and a closing "Iteration
  // successful" would not match.
  EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("iteration") != std::string::npos; }));
}

TEST(DebugTables, OverflowAtAnActiveCellStopsUnderflowAnywhereWarns) {
  DebugRun d(OneAlga());
  ASSERT_TRUE(d.run.ok());
  auto& m = d.run.model;
  const auto& c = m.cols;
  m.WQ3D.a3d(0, c.colDO) = 1.0e-35f;  // tiny, in the thin layer
  m.WQ3D.a3d(0, c.colPO4) = 5.0e30f;  // huge, in the thin layer: not seen
  // Negative on purpose of the check: the size of the value counts, not its sign.
  m.WQ3D.a3d(2, c.colNH4) = -2.0e30f;
  m.WQ3D.a3d(2, c.colNO3) = 3.0e30f;
  const auto outcome = d.Start(3);
  ASSERT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, zlt::kPlainStopText);
  const auto out = testsupport::Lines(outcome.out);
  // Five lines are one report, so the run stops at NH4 and never gets to report NO3, which is just
  // as far out of range in the same cell.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_NE(out[0].find("nb: overflow in"), std::string::npos);
  EXPECT_NE(out[0].find("NH4"), std::string::npos);
  EXPECT_NE(out[1].find("maxloc ="), std::string::npos);
  // Cell 0 is inactive, so cell 2 is the second in the count of active cells, while the next line
  // numbers it among all columns.
  EXPECT_EQ(out[1].back(), '2');  // the second active cell
  EXPECT_EQ(out[2].back(), '3');  // its column, numbered from 1
  EXPECT_EQ(out[3].back(), '1');  // that column's surface cell
  EXPECT_EQ(out[4], " nb: STOPPING!");
  // End is not called after a stop, yet the log must already hold the warning and the error.
  const auto log = d.Log();
  EXPECT_TRUE(Has(log, "WARNING : underflows detected in WQ%a3d, keyword DO     "));
  EXPECT_TRUE(Has(log, "ERROR : overflows detected in WQ%a3d, keyword NH4    "));
  EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("NO3") != std::string::npos && l.find("overflow") != std::string::npos; }));
}
