/*
 * Checks the parameter report of WRITEPARAMSFILE, first without any organism groups and then with
 * algae, zooplankton, fish, seagrass, invertebrates and bacteria. Each test configures a model,
 * changes parameters in it, and only then calls Report, which writes the file and reads it back as
 * lines. Headings reduces these to the order of the sections, while Find locates one heading from
 * which the following lines are checked by offset. Since offsets count from the heading, an added
 * or dropped line inside a block shifts the later ones and fails the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "support/wqconfig.hpp"
#include "wq/output/peluna_fileio_reports.hpp"

namespace {

// The directory must be that of the run which configured m, since the report is read back from
// there under its fixed name.
std::vector<std::string> Report(peluna::Model& m, const testsupport::TempDir& dir) {
  peluna_fileio::WRITEPARAMSFILE(m);
  return testsupport::Lines(testsupport::ReadFile(dir.file("peluna_param.out")));
}

// The headings of the sections, in file order.
std::vector<std::string> Headings(const std::vector<std::string>& lines) {
  std::vector<std::string> headings;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    // A heading is a non-empty line directly below a rule of 47 dashes. Lines starting with a
    // blank or an asterisk are values or banner text. The loop starts at 1 because it looks back
    // one line.
    if (lines[k - 1] == std::string(47, '-') && !lines[k].empty() && lines[k].front() != ' ' && lines[k].front() != '*') {
      headings.push_back(lines[k]);
    }
  }
  return headings;
}

// The iterator points into the vector passed in, so that vector must outlive it; a temporary would
// leave it dangling. Compare it with end() before indexing from it.
std::vector<std::string>::const_iterator Find(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line);
}

// A group heading: the name at its 50 characters.
std::string Group(const std::string& kind, const std::string& number, const std::string& name) {
  // The caller passes the number already padded to three characters. A name longer than 50 would
  // make the unsigned subtraction wrap, so it must not exceed that.
  return kind + " group " + number + " : " + name + std::string(50 - name.size(), ' ');
}

// These sections appear in both tests, in this order, after whatever group sections the
// configuration adds.
const std::vector<std::string> kFixed = {
    "DISSOLVED OXYGEN CONSTANTS",    "MICROBIAL DECOMPOSITION PARAMETERS", "DISSOLVED ORGANIC PARAMETERS",
    "ORGANIC PARTICLE PARAMETERS",   "DISSOLVED INORGANIC PARAMETERS",     "INORGANIC PARTICLE PARAMETERS",
    "SEDIMENT NUTRIENT FLUX PARAMETERS", "SEDIMENT COMPOSITION PARAMETERS"};

}  // namespace

TEST(ParameterReport, WithoutGroupsTheFixedSectionsFollowTheGeneralConstants) {
  auto config = wqconfig::Config();
  config.colf = true;
  wqconfig::Configured run(config);
  ASSERT_TRUE(run.ok()) << run.outcome.out;
  run.model.params.general.baseExtinction = {0.5f, 0.25f, 1.0f, 2.0f};
  run.model.params.sediment.resusKT = 0.05f;
  const auto lines = Report(run.model, run.dir);
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[0], "");
  // The top rule has 45 dashes and the one below the title 47, so only the latter can introduce a
  // heading in Headings.
  EXPECT_EQ(lines[1], std::string(45, '-'));
  EXPECT_EQ(lines[5], "*            Biogeochemical Parameters         *");
  EXPECT_EQ(lines[6], std::string(47, '-'));
  EXPECT_EQ(lines[12], "  Base NIR extinction =  0.500 /m");
  EXPECT_EQ(lines[13], "  Base PAR extinction =  0.250 /m");
  std::vector<std::string> expected = {"GENERAL CONSTANTS"};
  expected.insert(expected.end(), kFixed.begin(), kFixed.end());
  EXPECT_EQ(Headings(lines), expected);
  // Without bacteria the microbial section holds its first two lines; both
  // organic groups and six particle groups are always there.
  const auto microbial = Find(lines, "MICROBIAL DECOMPOSITION PARAMETERS");
  EXPECT_EQ(microbial[4], "");
  // Two organic groups and six particle groups make the eight matches; their densities were left
  // at zero.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "    Mean particle density              = 0.000E+00 kg/m^3"), 8);
  EXPECT_NE(Find(lines, "  GROUP 2: REFRACTORY DOM"), lines.end());
  EXPECT_EQ(Find(lines, "    Release rate of DOCR               =  0.000 g/m2/day"), lines.end());
  EXPECT_NE(Find(lines, "    pH dependence for DON release      =  0.000 -"), lines.end());
  ASSERT_GE(lines.size(), 3u);
  // 0.05 is written with a mantissa between 0.1 and 1, as 0.50E-01. That fills the field, so no
  // blank follows the equals sign.
  EXPECT_EQ(lines[lines.size() - 3], "    Half sat for resus dependence on mass =0.50E-01 g");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines.back(), "");
}

TEST(ParameterReport, GroupBlocksFollowTheirSettings) {
  auto config = wqconfig::Config();
  // The order is deliberately not ascending: the grazing lines further down have to follow this
  // list, with group 6 before group 2.
  wqconfig::Phyto(config, {6, 2});
  config.nzoo = 2;
  config.azoo = {1, 3};
  config.nfsh = 1;
  config.afsh = {1};
  config.bacf = true;
  wqconfig::Configured run(config);
  ASSERT_TRUE(run.ok()) << run.outcome.out;
  auto& m = run.model;
  auto& P = m.params;
  // In these three lists, group n is at index n - 1, so group 6 is the sixth entry and group 2 the
  // second.
  P.phyto.phsal = {0, 3, 0, 0, 0, 1, 0};   // group 2: no salinity lines; group 6 marine
  P.biocon.algt = {2, 1, 2, 2, 2, 3, 2};   // group 2: no light lines; group 6 photoinhibited
  P.phyto.phvel = {1, 5, 1, 1, 1, 0, 1};   // group 2: no settling lines; group 6 Stokes
  P.biocon.Ist[5] = 250.0f;
  // The prey comes first and the grazer second, both counted from zero: (5, 2) is group 6 eaten by
  // zooplankton 3.
  P.zoop.PzPHY(5, 2) = 0.75f;              // zooplankton 3 on group 6
  P.zoop.PzZOO(2, 2) = 0.125f;             // zooplankton 3 on itself
  // Seagrass and invertebrates as the report reads them: counts, lists and keywords.
  m.config.nsea = 1;
  m.config.asea = {1};
  m.config.ninv = 1;
  m.config.ainv = {2};
  m.ident.names2D = {"SEAGR     ", "INVE2     "};
  // Two-dimensional columns are numbered after the na3d three-dimensional ones, so na3d + 1
  // belongs to the first entry of names2D and na3d + 2 to the second. Names and columns are set by
  // hand here and have to agree.
  m.cols.colSeagrass = {m.cols.na3d + 1};
  m.cols.colInvert = {m.cols.na3d + 2};
  const auto lines = Report(m, run.dir);
  std::vector<std::string> expected = {"GENERAL CONSTANTS", "PHYTOPLANKTON CONSTANTS", "ZOOPLANKTON CONSTANTS",
                                       "FISH CONSTANTS", "SEAGRASS CONSTANTS", "INVERTEBRATE CONSTANTS"};
  expected.insert(expected.end(), kFixed.begin(), kFixed.end());
  EXPECT_EQ(Headings(lines), expected);

  const auto six = Find(lines, Group("Phytoplankton", "  6", "Algae 6: eg. marine diatoms"));
  ASSERT_NE(six, lines.end());
  EXPECT_EQ(six[1], "Phytoplankton group keyword = MDIAT     ");
  // Offset 12 is the first line after the part both algal groups share. Group 6 has its salinity
  // lines here, whereas group 2, which has none and no light lines either, is already at
  // phosphorus.
  EXPECT_EQ(six[12], "  Marine salinity limitation");
  EXPECT_EQ(six[15], "  Photoinhibited light limitation");
  EXPECT_EQ(six[16], "    Optimum light saturation =  250.0 uE/m^2/s");
  // Searched from the group heading onwards rather than by offset, so the exact place of these two
  // lines is not fixed by the test.
  EXPECT_NE(std::find(six, lines.end(), "  Constant internal silica concentration =  0.000 (units)"), lines.end());
  EXPECT_NE(std::find(six, lines.end(), "  Stokes settling velocity"), lines.end());
  // Group 2: after its temperatures straight on to phosphorus; no silica, no settling lines.
  const auto two = Find(lines, Group("Phytoplankton", "  2", "Algae 2: eg. f'water cyanobacteria"));
  ASSERT_NE(two, lines.end());
  EXPECT_EQ(two[12], "  Half saturation constant for phosphorus =  0.000 mg P/L");
  // Directly followed by the shear stress, which leaves no room for silica or settling lines in
  // between.
  EXPECT_EQ(two[14], "  Specific attenuation coefficient =  0.00000 ug Chla/L/m");
  EXPECT_EQ(two[15], "  Critical shear stress for resuspension =  0.000 N/m^2");

  // Zooplankton 3 prefers every configured prey, itself included; bacteria too.
  const auto z3 = Find(lines, Group("Zooplankton", "  3", "Zooplankton 3: eg. copepods : Gladioferens"));
  ASSERT_NE(z3, lines.end());
  EXPECT_EQ(z3[5], "  Grazing preferences");
  EXPECT_EQ(z3[6], "    On phytoplankton MDIAT   = 0.750");
  EXPECT_EQ(z3[7], "    On phytoplankton CYANO   = 0.000");
  // Offset 8 is zooplankton 1 and offset 9 is zooplankton 3 itself, following azoo = {1, 3}. The
  // 0.125 is the PzZOO(2, 2) set above.
  EXPECT_EQ(z3[9], "    On zooplankton ZOOP3   = 0.125");
  EXPECT_EQ(z3[10].substr(0, 20), "    On detritus POCL");
  EXPECT_EQ(z3[11].substr(0, 16), "    On bacteria ");

  // Fish: the heading and its empty line only.
  const auto fish = Find(lines, "FISH CONSTANTS");
  EXPECT_EQ(fish[1], "");
  // The rule of the next section follows at once, so the configured fish group adds no block of
  // its own.
  EXPECT_EQ(fish[2], std::string(47, '-'));
  // Benthic headings carry the benthic slot.
  EXPECT_NE(Find(lines, Group("Seagrass", "  5", "Macrophyte/Seagrass 1: eg. (Halophila ovalis)")), lines.end());
  // The number is not the one in the configuration: invertebrate 2 is shown as 7, and seagrass 1
  // above as 5.
  EXPECT_NE(Find(lines, Group("Invertebrate", "  7", "Invertebrates (polychetes)")), lines.end());
  EXPECT_NE(Find(lines, "Invertebrate group keyword = INVE2     "), lines.end());
  // Present because bacf is set; without it the microbial section ends after its first two lines,
  // as the other test checks.
  EXPECT_NE(Find(lines, "    Bacteria are also being simulated explicitly:"), lines.end());
}
