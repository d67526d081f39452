/*
 * Checks the text that WRITEWQCONFIG produces for a one-column lake with three algal groups.
 * LakeReport configures a model and sets up its grid in the constructor; a test then changes
 * single settings, calls Write once and compares the returned lines, mostly as whole lines with
 * their padding. Settings have to be changed before Write, because the report reflects the model
 * as it stands at that call. The first test covers the grid, driver and variable tables, the
 * second the settings that add, replace or drop lines.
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

// One lake layer list of three layers, 1, 2 and 3 m thick from the top.
struct LakeReport : lakegrid::LakeGrid {
  // Has to stay declared before units: members are built in declaration order, and units takes its
  // path from run.dir.
  wqconfig::Configured run;
  peluna_units::Units units;
  std::vector<float> depthMap{6.0f};
  peluna_fileio::ConfigReportInputs in;

  explicit LakeReport(const pnlayout::ConfigValues& config, const pnlayout::HardwireValues& hw = {})
      : LakeGrid({1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 3.0f}), run(config, hw), units(run.dir.path()) {
    auto& m = run.model;
    m.run.DriverID = peluna::kDriverTOVRAL;
    m.run.DT = 3600.0f;
    Size(m);
    in.depthMap = depthMap;
    (void)units.CreateOutputFolders();
  }
  std::vector<std::string> Write() {
    peluna_fileio::WRITEWQCONFIG(run.model, g, in, units);
    auto lines = testsupport::Lines(run.report("peluna_confg.out"));
    // The report block starts at its banner.
    const auto banner = std::find(lines.begin(), lines.end(), "*                   PELUNA                    *");
    // Two lines stand above the banner, an empty one and a rule, so they become lines[0] and
    // lines[1]. A missing banner gives an empty result instead of the last two lines of some other
    // text.
    return {banner == lines.end() ? lines.end() : banner - 2, lines.end()};
  }
};

// Compares whole lines, so a wrong column width or a missing trailing blank fails as well as a
// wrong value.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The gap at 3 separates a group's number from its place in the list: group 4 is the third entry
// here, but its parameters are at index 3.
pnlayout::ConfigValues ThreeAlgae() {
  auto config = wqconfig::Config();
  wqconfig::Phyto(config, {1, 2, 4});
  return config;
}

}  // namespace

TEST(ConfigurationReport, LakeModelGridDriverAndVariables) {
  LakeReport r(ThreeAlgae());
  ASSERT_TRUE(r.run.ok()) << r.run.outcome.out;
  auto& m = r.run.model;
  // Southern latitudes are negative: -35.3 has to come out as 35.3 followed by S.
  r.run.model.run.latitude = -35.3f;
  // The mean initial value is taken over the wet cells; a dry cell does not count.
  std::vector<int> wpm{0, 1, kNoCell};
  r.g.WPM = wpm;
  // Cells 0 and 1 hold 2.5 and the dry cell 2 holds 100, so the expected mean is 2.5; counting all
  // three would give 35.
  for (int n = 0; n < 3; ++n) m.WQ3D.a3d(n, m.cols.colPhyto[0]) = n == 2 ? 100.0f : 2.5f;
  const auto lines = r.Write();
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], std::string(47, '-'));
  EXPECT_TRUE(Has(lines, "Latitude of the simulation =  35.3 S"));
  EXPECT_TRUE(Has(lines, "Wind speed sensor height   =  10.0 m"));
  EXPECT_TRUE(Has(lines, "Grid dimensions            =   1 x  1 x  3"));
  EXPECT_TRUE(Has(lines, "Total wet points in the 3D grid =        3 (100%)"));
  EXPECT_TRUE(Has(lines, "Total sediment points =        3 (100%)"));
  EXPECT_TRUE(Has(lines, "Total wet points in the 2D grid =     3 (**%)"));  // 100 does not fit I2
  EXPECT_TRUE(Has(lines, "Hydrodynamic driver type : TOVRAL"));
  EXPECT_TRUE(Has(lines, "Time step =   3600.0 (sec)"));
  // With gs 0 every listed group is shown under the heading.
  const auto ts = std::find(lines.begin(), lines.end(), "    Phytoplankton : ");
  ASSERT_NE(ts, lines.end());
  EXPECT_EQ(ts[1], "                      1 : Algae 1: eg. dinoflagellates                      ");
  // ts[1] to ts[3] are groups 1, 2 and 4. The first 51 characters end with the name, so the
  // padding behind it is not compared.
  EXPECT_EQ(ts[3].substr(0, 51), "                      4 : Algae 4: eg. chlorophytes");
  // The extinction is not transported: no mean, "Not simulated".
  const int extc = m.cols.colEXTC;
  // The column number is right-aligned in 15 characters, whatever its number of digits.
  EXPECT_TRUE(Has(lines, std::string(15 - std::to_string(extc).size(), ' ') + std::to_string(extc) +
                             "     EXTC                                 Not simulated"));
  EXPECT_TRUE(Has(lines, "             11     DINOF             2.50000            Simulated variable"));
  // Level depths of the deepest column: the tops of its three layers.
  const auto level = std::find(lines.begin(), lines.end(), "LEVEL DEPTHS");
  ASSERT_NE(level, lines.end());
  EXPECT_EQ(level[1], "   0.00000000       1.00000000       3.00000000    ");
  // The three layers add up to 1 + 2 + 3 = 6 m.
  EXPECT_EQ(level[3], "Maximum depth =     6.00 (m) at (  1,  1)");
  EXPECT_EQ(level[4], "Maximum depth used =     6.00 (m)");
  EXPECT_EQ(level[5], "Minimum depth used =     1.00 (m)");
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(lines[lines.size() - 3], " Array location     Identifier            Tag");
  // The depth map goes to Files/Topography.
  r.units.CloseAll();
  EXPECT_EQ(testsupport::ReadFile(r.run.dir.file("Files/Topography")), "   6.000\n");
}

TEST(ConfigurationReport, SelectionsSettingsAndFilesDecideTheirLines) {
  auto config = ThreeAlgae();
  // With one group selected, its number and name stand on the heading line itself, and the bare
  // heading used with gs 0 must be absent.
  config.gs = 2;
  config.const_name = "DEFAULT_WRITE";
  config.for_name = "forcing3D";
  pnlayout::HardwireValues hw;
  hw.exrf = 4;
  hw.wmode = 1;
  LakeReport r(config, hw);
  ASSERT_TRUE(r.run.ok()) << r.run.outcome.out;
  r.run.model.run.DriverID = peluna::kDriverSOVARK;
  // Indexed by group number minus one. Groups 1 and 4 have 0 and 2 here and are listed with Bep[0]
  // and Bep[3], although gs selects only group 2. Group 3 also has 2 but is not configured, so it
  // must not appear.
  r.run.model.params.phyto.phsal = {0, 1, 2, 2, 0, 0, 0};  // groups 1 and 4 are not marine
  r.run.model.params.biocon.Bep[0] = 0.5f;
  r.run.model.params.biocon.Bep[3] = 0.25f;
  const auto lines = r.Write();
  EXPECT_TRUE(Has(lines, "    Phytoplankton :   2 : Algae 2: eg. f'water cyanobacteria                "));
  EXPECT_FALSE(Has(lines, "    Phytoplankton : "));
  EXPECT_TRUE(Has(lines, "Water quality parameters set in WQ_cons"));
  EXPECT_TRUE(Has(lines, "3D forcing data file : forcing3D                     "));
  // The one match is the forcing file; the constants name set above shows up as the WQ_cons line
  // instead.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("data file") != std::string::npos; }), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Hydrodynamic driver") != std::string::npos; }), 0);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("exrf") != std::string::npos; }), 0);
  const auto marine = std::find(lines.begin(), lines.end(), "Non-marine species to be simulated as marine : ");
  ASSERT_NE(marine, lines.end());
  EXPECT_EQ(marine[1], "  Group   1 : Algae 1: eg. dinoflagellates                       : Bep =   0.50");
  EXPECT_EQ(marine[2], "  Group   4 : Algae 4: eg. chlorophytes                          : Bep =   0.25");
  // This line directly after group 4 shows that the list ended with two groups.
  EXPECT_EQ(marine[3], "No upstream advection condition on open boundaries");
}
