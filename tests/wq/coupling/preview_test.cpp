/*
 * Checks the text of the configuration preview. Each test fills in a configuration, a helper
 * copies it into a fresh model, captures what PREVIEWCONFIGURATION prints and splits it into
 * lines. The first test compares the complete report, and the second looks only at lines whose
 * numbers are as wide as their fields or wider.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "support/wqconfig.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/coupling/peluna_initial.hpp"

using testsupport::Capture;
using testsupport::Lines;

namespace {

std::vector<std::string> Preview(const pnlayout::ConfigValues& config) {
  peluna::Model m;
  m.config = config;
  return Lines(Capture([&] { peluna_initial::PREVIEWCONFIGURATION(m); }).out);
}

// Pads a name with blanks to 50 characters, as the report prints it. The name must not be longer
// than 50: the unsigned subtraction would wrap and the string constructor would throw.
std::string Name50(const std::string& name) { return name + std::string(50 - name.size(), ' '); }

}  // namespace

TEST(ConfigurationPreview, SwitchesFilesTimeStepsAndGroups) {
  auto c = wqconfig::Config();
  c.tmode = 1;
  c.sednf = 0;
  c.colf = true;
  c.nsol = 2;
  c.bacf = true;
  c.pmode = true;
  c.for_name = "forcing3d";
  c.is = 1;
  c.js = 1;
  // Printed without decimals but with its point, so -2.0 appears as "-2." in the location line.
  c.ks = -2.0f;
  c.DTprt = 1.0f;
  c.DTtim = 60.0f;
  c.DTgch = 0.0f;
  c.DTben = 1.0f;
  // The report numbers groups by position and names them by code, so code 6 is listed as group 1
  // and code 2 as group 2.
  wqconfig::Phyto(c, {6, 2});
  c.nsea = 1;
  c.asea = {1};
  c.ninv = 1;
  c.ainv = {3};
  c.npath = 1;
  // The expected line for this pathogen ends right after the colon, with no padded name.
  c.apth = {2};
  const std::vector<std::string> expected = {
      "",
      "     PELUNA v3 Configuration",
      "",
      "     ***********************************************",
      "       Transport mode flag = 1",
      "       Open boundary condition flag = 0",
      "       Method of calculating bottom fluxes = 0",
      "       Colour / tracer simulation flag = T",
      "       SSOL simulation flag =  2",
      "       Refrac Carbon simulation flag = F",
      "       Bacteria flag = T",
      "       Progress message flag = T",
      "       Debug file flag = F",
      "       Initialisation filename = " + Name50("wq_init"),
      "       3D forcing filename   = " + Name50("forcing3d"),
      "",
      "       Time series location = (  1,  1,  -2.)",
      "       Integrated time series output = F",
      "",
      "       Time steps",
      "       Print time step =    1. days",
      "       Time series print time step =     60. minutes",
      "       Geochemistry time step =    0. days",
      "       Seagrass / invertebrate time step =    1. days",
      "",
      "       Simulation groups",
      "       Phytoplankton groups : ",
      "         Group  1 : " + Name50("Algae 6: eg. marine diatoms"),
      "         Group  2 : " + Name50("Algae 2: eg. f'water cyanobacteria"),
      "       Zooplankton groups : ",
      "       Jellyfish groups : ",
      "       Fish groups : ",
      "       Seagrass groups : ",
      "         Group  1 : " + Name50("Macrophyte/Seagrass 1: eg. (Halophila ovalis)"),
      "       Macroalgae groups : ",
      "       Invertebrate groups : ",
      "         Group  1 : " + Name50("Invertebrates (grazers)"),
      "       Pathogen Groups : ",
      "         Group  1 : "};
  EXPECT_EQ(Preview(c), expected);
}

TEST(ConfigurationPreview, FieldsThatOverflow) {
  auto c = wqconfig::Config();
  // Two digits in a field one character wide print as a single asterisk; likewise 100 overflows
  // the two-character nsol field below.
  c.tmode = 10;
  c.nsol = 100;
  c.nzoo = 10;
  c.azoo.assign(10, 1);
  const auto lines = Preview(c);
  // Index 4 because a blank line, the title, another blank and the row of asterisks come first.
  EXPECT_EQ(lines[4], "       Transport mode flag = *");
  EXPECT_EQ(lines[8], "       SSOL simulation flag = **");
  const std::string tenth = "         Group 10 : " + Name50("Zooplankton 1: eg. microbial grazers");
  EXPECT_NE(std::find(lines.begin(), lines.end(), tenth), lines.end());
}
