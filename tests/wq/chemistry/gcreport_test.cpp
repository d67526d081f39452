/*
 * Compares the text that the configuration report and the component dump print for small systems.
 * Configured builds a system from the test database without nutrient defaults, and Report returns
 * the report as a string. The expected texts fix column widths, number formats and blank lines, so
 * a change of layout in the solver must be matched here.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "testchemdb.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"

using testsupport::Capture;
using testsupport::Lines;
namespace pg = peluna_gcsolver;

namespace {

// Uses EXPECT because the ASSERT macros return without a value and cannot be used in a function
// that returns one. After a refused configuration the caller still receives the incomplete system.
pg::GeochemSystem Configured(std::vector<std::string> geo, std::vector<std::string> pp) {
  pg::GeochemSystem gc;
  auto o = Capture([&] { pg::ConfigureGeochem(gc, chemtest::TestDatabase(), {std::move(geo), std::move(pp), false, false}); });
  EXPECT_FALSE(o.stopped) << o.stopMessage;
  return gc;
}

std::string Report(const pg::GeochemSystem& gc, float DTgch) {
  std::ostringstream out;
  pg::REPORTGEOCHEMCONFIG(gc, DTgch, out);
  return out.str();
}

}  // namespace

TEST(GeochemReport, ConfigurationBlock) {
  auto gc = Configured({"DIC", "Ca"}, {"Calcite"});
  // Numbering runs on through the three component lists: 2 principal, 5 compulsory, then the phase
  // as 8, while species restart at 1. The settling velocity of calcite, 1.0e-5 m/s, prints as
  // 0.000 because the field has three decimals.
  const std::string expected =
      "\n"
      "-----------------------------------------------\n"
      "GEOCHEMISTRY CONFIGURATION\n"
      "\n"
      " Geochemistry module time step (0=default) =   0.5000 (days)\n"
      "\n"
      " Prinicipal components being simulated:\n"
      "                    Name        Charge  MolWeight(g/mol)\n"
      "     #  1:          DIC (CO3-2)      -2    12.011\n"
      "     #  2:           Ca ( Ca+2)       2    40.078\n"
      "\n"
      " Compulsory components being simulated:\n"
      "                    Name\n"
      "     #  3:    IONSTNGTH ( IONSTNGTH)\n"
      "     #  4:    ACTIVYH2O ( ACTIVYH2O)\n"
      "     #  5:           pH ( CHARGEBAL)\n"
      "     #  6:           pe ( MASSHYDGN)\n"
      "     #  7:    MASSOXYGN ( MASSOXYGN)\n"
      "\n"
      " Pure phases being simulated:\n"
      "                    Name             logK(25C) deltaH(kj/mol) settlingVel(m/s)\n"
      "     #  8:      Calcite (     CaCO3)       -8.480     -9.610      0.000\n"
      "\n"
      " Aqueous species being simulated (dynamically \n"
      "      determined from available components): \n"
      "                  Name Charge  logK(25C)  deltaH(kj/mol)\n"
      "     #  1:         H2O       0   0.000     0.000\n"
      "     #  2:          H+       1   0.000     0.000\n"
      "     #  3:          e-      -1   0.000     0.000\n"
      "     #  4:         OH-      -1 -14.000    55.810\n"
      "     #  5:          O2       0 -86.080   559.543\n"
      "     #  6:          H2       0  -3.150    -4.184\n"
      "     #  7:       CO3-2      -2   0.000     0.000\n"
      "     #  8:       HCO3-      -1  10.329   -14.899\n"
      "     #  9:       H2CO3       0  16.681   -23.760\n"
      "     # 10:        Ca+2       2   0.000     0.000\n"
      "     # 11:       CaCO3       0   3.224    16.000\n"
      "     # 12:     CaHCO3+       1  11.435    -0.870\n"
      "     # 13:       CaOH+       1 -12.780    64.110\n";
  EXPECT_EQ(Report(gc, 0.5f), expected);
}

TEST(GeochemReport, NamesCutToTheirFieldsAndNoPhases) {
  auto gc = Configured({"PO4", "FeIII"}, {});
  auto lines = Lines(Report(gc, 0.0f));
  // A component name beyond 5 characters is cut in the principal list only;
  // a species name beyond 10 characters is cut to its first 10.
  EXPECT_EQ(lines[8], "     #  1:          PO4 (PO4-3)      -3    30.974");
  // The compulsory list has a wider field, so the nine characters of IONSTNGTH survive.
  EXPECT_EQ(lines[13], "     #  3:    IONSTNGTH ( IONSTNGTH)");
  // Without phases the heading has no leading blank, unlike the heading in the full block above,
  // and "None" replaces the column titles.
  const std::vector<std::string> none = {"", "Pure phases being simulated:", "     None"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 18, lines.begin() + 21), none);
  // The cut drops the charge digit from the name, leaving "Fe(H2PO4)+"; the charge column still
  // shows 2.
  EXPECT_EQ(lines.back(), "     # 12:  Fe(H2PO4)+       2  24.980     0.000");
  EXPECT_EQ(lines[4], " Geochemistry module time step (0=default) =   0.0000 (days)");
}

TEST(GeochemReport, ComponentDump) {
  // One requested component, five fixed records and one phase give seven entries, with the phase
  // last.
  auto gc = Configured({"FeIII"}, {"FeOH3"});
  auto o = Capture([&] { pg::OUTPUTCOMPONENTDATA(gc.allComponents); });
  auto lines = Lines(o.out);
  // Ten lines per component, three more for a pure phase.
  ASSERT_EQ(lines.size(), 7u * 11u + 3u);
  EXPECT_EQ(lines[0], " ----> :                1");
  EXPECT_EQ(lines[1], "  CompName:   Fe+3");
  EXPECT_EQ(lines[2], "  EltName:    FeIII");
  EXPECT_EQ(lines[3], "  CompType:             2");
  EXPECT_EQ(lines[10], "   --<");
  EXPECT_EQ(lines[66], " ----> :                7");
  EXPECT_EQ(lines[67], "  CompName:   Fe(OH)3");
  // The three phase lines take 76 to 78 and push the closing mark to 79. Only the 17 characters of
  // the label are compared, not the number after it.
  EXPECT_EQ(lines[76].substr(0, 17), "  ppData%logK  : ");
  EXPECT_EQ(lines[78].substr(0, 17), "  ppData%stoich: ");
  EXPECT_EQ(lines.back(), "   --<");
}
