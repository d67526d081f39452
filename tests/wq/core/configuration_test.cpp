#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "support/testsupport.hpp"
#include "support/wqconfig.hpp"
#include "wq/core/peluna_configuration.hpp"
#include "wq/core/peluna_utilities.hpp"

using testsupport::Capture;
using testsupport::Lines;
using wqconfig::Configured;

namespace {

bool HasLine(const std::string& text, const std::string& line) {
  const auto lines = Lines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::size_t Count(const std::string& text, const std::string& line) {
  const auto lines = Lines(text);
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

pnlayout::ConfigValues WithPhyto(std::vector<int> groups) {
  auto c = wqconfig::Config();
  wqconfig::Phyto(c, std::move(groups));
  return c;
}

}  // namespace

TEST(Configuration, ModuleSwitchesFromTheCounts) {
  struct Case {
    const char* what;
    void (*set)(pnlayout::ConfigValues&, pnlayout::HardwireValues&);
    bool peluna::Switches::*sw;
    bool on;
  } cases[] = {
      {"phytoplankton", [](auto& c, auto&) { wqconfig::Phyto(c, {1}); }, &peluna::Switches::simNutrients, true},
      {"jellyfish without phytoplankton", [](auto& c, auto&) { c.njel = 1; c.ajel = {1}; c.nsol = 2; },
       &peluna::Switches::simJellyfish, false},
      {"jellyfish", [](auto& c, auto&) { wqconfig::Phyto(c, {1}); c.njel = 1; c.ajel = {1}; },
       &peluna::Switches::simJellyfish, true},
      {"ten egg groups", [](auto& c, auto&) { c.negg = 10; c.nsol = 2; }, &peluna::Switches::simEggs, false},
      {"nine egg groups", [](auto& c, auto&) { c.negg = 9; }, &peluna::Switches::simEggs, true},
      {"eggs bring the substrate", [](auto& c, auto&) { c.negg = 1; }, &peluna::Switches::simSubstrate, true},
      {"bacteria without nutrients", [](auto& c, auto&) { c.bacf = true; c.reff = true; c.nsol = 2; },
       &peluna::Switches::simBacteria, false},
      {"refractory matter", [](auto& c, auto&) { wqconfig::Phyto(c, {1}); c.reff = true; },
       &peluna::Switches::simRefractory, true},
      {"inorganic carbon", [](auto& c, auto&) { wqconfig::Phyto(c, {1}); c.dicf = true; },
       &peluna::Switches::simInorganicC, true},
      {"acid sulfate soils", [](auto& c, auto& hw) { c.nsol = 2; hw.exrf = 10; }, &peluna::Switches::simASS, true},
      {"substrate of the experiment", [](auto& c, auto& hw) { c.nsol = 2; hw.exrf = 10; },
       &peluna::Switches::simSubstrate, true},
  };
  for (const auto& t : cases) {
    auto config = wqconfig::Config();
    pnlayout::HardwireValues hw;
    t.set(config, hw);
    Configured run(config, hw);
    ASSERT_TRUE(run.ok()) << t.what << ": " << run.outcome.stopMessage << run.outcome.out;
    EXPECT_EQ(run.model.sw.*t.sw, t.on) << t.what;
    EXPECT_TRUE(run.model.sw.simLight);
    EXPECT_FALSE(run.model.sw.simMetals);
  }
}

TEST(Configuration, CountsThatStopTheRun) {
  struct Case {
    void (*set)(pnlayout::ConfigValues&);
    std::vector<std::string> lines;
  } cases[] = {
      {[](auto& c) { c.nphy = -1; }, {" ERROR in configuration.", " Negative number of phytoplankton species."}},
      {[](auto& c) { c.nzoo = 2; c.azoo = {1, 2}; c.nsol = 1; },
       {" ERROR in configuration.", " Zooplankton species simulated but no phytoplankton."}},
      {[](auto& c) { c.nfsh = 1; c.afsh = {1}; },
       {" ERROR in configuration.", " Fish species simulated but no phytoplankton/zooplankton."}},
      {[](auto& c) { c.nsol = 1; },
       {"", " ERROR in configuration.", " Minimum simulatable SSOL groups is 2.",
        " Currently set to:            1"}},
      {[](auto& c) { c.npath = 4; c.apth = {1, 2, 3, 3}; c.nsol = 2; },
       {" ERROR in configuration.", " No more than 3 pathogens allowed"}},
  };
  for (const auto& t : cases) {
    auto config = wqconfig::Config();
    t.set(config);
    Configured run(config);
    ASSERT_TRUE(run.outcome.stopped);
    EXPECT_EQ(run.outcome.stopMessage, "Stop - Program terminated.");
    EXPECT_NE(run.outcome.exitStatus, 0);
    EXPECT_EQ(Lines(run.outcome.out), t.lines);
  }
}

TEST(Configuration, CountsCorrectedWithAMessage) {
  auto config = wqconfig::Config();
  config.nsol = 8;
  config.negg = -3;
  config.npath = 2;
  config.apth = {1, 2};
  Configured run(config);
  ASSERT_TRUE(run.ok()) << run.outcome.out << run.outcome.stopMessage;
  const auto& m = run.model;
  EXPECT_EQ(m.config.nsol, 6);
  EXPECT_EQ(m.config.negg, 0);
  EXPECT_FALSE(m.sw.simEggs);
  EXPECT_EQ(m.cols.colSSOL.size(), 6u);
  const auto& out = run.outcome.out;
  EXPECT_NE(out.find(" ERROR in configuration.\n Negative number of fish egg groups. Setting to zero.\n"),
            std::string::npos);
  EXPECT_NE(out.find("\n WARNING in configuration.\n Requested SSOL groups is > total available:            8\n"
                     " Set to:            6\n\n"),
            std::string::npos);
  // Pathogens attach to particles only when suspended solids are simulated.
  EXPECT_EQ(out.find("Pathogens attached to particles cannot"), std::string::npos);

  auto noParticles = wqconfig::Config();
  noParticles.npath = 2;
  noParticles.apth = {1, 2};
  Configured alone(noParticles);
  ASSERT_TRUE(alone.ok()) << alone.outcome.stopMessage;
  EXPECT_NE(alone.outcome.out.find("\n WARNING in configuration:\n  Pathogens attached to particles cannot\n"
                                   "  be simulated if SSOL's are not enabled.\n  -> Attached fraction being set to 0.0\n\n"),
            std::string::npos);
  EXPECT_EQ(alone.constants.pathSettAttached, (std::array<float, 3>{}));
  EXPECT_EQ(alone.constants.pathResusAttached, (std::array<float, 3>{}));
  EXPECT_EQ(alone.model.cols.na3d, 5);  // PATH1_VI PATH2_VI PATH1_DD PATH2_DD EXTC
}

TEST(Configuration, SummaryAndClosingLines) {
  auto config = WithPhyto({1, 6});
  config.nzoo = 1;
  config.azoo = {1};
  config.nsol = 2;
  Configured run(config);
  ASSERT_TRUE(run.ok()) << run.outcome.stopMessage;
  auto groups = [](int n) { return std::string(29, ' ') + ffmt::ListInt(n) + " groups\n"; };
  const std::string summary = "\n"
                              "    -----------------------------------------\n"
                              "    PELUNA module configuration:\n"
                              "       Light               :  T\n"
                              "       Pathogens           :  F\n"
                              "       Inorganic Particles :  T\n" +
                              groups(2) +
                              "       Nutrients           :  T\n"
                              "       Refractory Nutrients:  F\n"
                              "       Silica              :  T\n"
                              "       Inorganic Carbon    :  F\n"
                              "       Metals              : N/A\n"
                              "       Geochemistry        :  F\n"
                              "       Bacteria            :  F\n"
                              "       Phytoplankton       :  T\n" +
                              groups(2) + "       Zooplankton         :  T\n" + groups(1) +
                              "       Fish                :  F\n"
                              "       Eggs/Larvae         :  F\n"
                              "       Jellyfish           :  F\n"
                              "    ----------------------------------------\n"
                              "\n";
  const auto& out = run.outcome.out;
  EXPECT_NE(out.find(summary), std::string::npos) << out;
  EXPECT_NE(out.find("    Number of 3D variables being simulated: " + ffmt::ListInt(19) +
                     "\n    Number of 2D variables being simulated: " + ffmt::ListInt(0) + "\n\n"),
            std::string::npos);
  const std::string ending =
      "            PELUNA Configuration Successful \n"
      "------------------------oo0***0oo--------------------------\n\n";
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
  EXPECT_EQ(run.model.debug.currentStep, 0);
  // The grazing thresholds come from the zooplankton row of PzBOD.
  EXPECT_EQ(run.constants.grazingThresholds, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_TRUE(std::filesystem::exists(run.dir.file("peluna_confg.out")));
  EXPECT_FALSE(std::filesystem::exists(run.dir.file("peluna_debug.out")));
}

TEST(Configuration, NothingToTransport) {
  Configured run(wqconfig::Config());
  ASSERT_TRUE(run.outcome.stopped);
  const auto& m = run.model;
  EXPECT_EQ(m.cols.na3d, 1);
  EXPECT_EQ(m.cols.colEXTC, 1);
  EXPECT_EQ(m.cols.na2d, 0);
  const auto lines = Lines(run.outcome.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"****  ABORT(WQ_configuration) ****",
                                      "PELUNA invoked with no WQ variables set to be transported"}));
  EXPECT_TRUE(HasLine(run.outcome.out, "       Light               :  T"));
  EXPECT_TRUE(HasLine(run.outcome.out, "       Nutrients           :  F"));
}

TEST(Configuration, ColumnsOfNutrientsRefractoryMatterAndBacteria) {
  auto config = WithPhyto({4});
  config.reff = config.bacf = true;
  config.dicf = true;  // inorganic carbon adds no columns without geochemistry
  Configured run(config);
  ASSERT_TRUE(run.ok()) << run.outcome.stopMessage;
  const auto& m = run.model;
  const char* order[] = {"DOCL", "POCL", "DOPL", "POPL", "DONL", "PONL", "DOCR", "POCR", "DOPR",
                         "POPR", "DONR", "PONR", "BAC",  "DO",   "PO4",  "NH4",  "NO3",  "CHLOR", "EXTC"};
  for (int c = 1; c <= 19; ++c) EXPECT_EQ(peluna_utilities::GetPELUNAColNum(m, order[c - 1]), c) << order[c - 1];
  EXPECT_EQ(m.cols.na3d, 19);
  EXPECT_EQ(m.cols.colDOC, (std::vector<int>{1, 7}));
  EXPECT_EQ(m.cols.colPON, (std::vector<int>{6, 12}));
  EXPECT_EQ(m.cols.nDOM, 2);
  EXPECT_EQ(m.cols.colBAC, 13);
  EXPECT_EQ(m.cols.colNO3, 17);
  EXPECT_EQ(m.cols.colSiO2, 0);  // no diatoms
  EXPECT_EQ(m.cols.colDIC, 0);
  EXPECT_EQ(m.cols.colPH, 0);
  EXPECT_EQ(m.cols.sedColumn.size(), 19u);
  EXPECT_EQ(m.cols.SedColumnOf(13), 13);
  EXPECT_EQ(m.cols.nbufcols, 15);
  EXPECT_TRUE(m.cols.benthicBufCol.empty());
  EXPECT_FALSE(m.cols.IsSimulated(19));  // the extinction
  EXPECT_TRUE(m.cols.IsSimulated(18));
  EXPECT_EQ(m.cols.transportList.size(), 18u);
}

TEST(Configuration, SuspendedSolidsAloneAndLookups) {
  auto config = wqconfig::Config();
  config.nsol = 2;
  Configured run(config, {}, std::vector<std::string>{"TEMPTURE", "TN", "SSOL1", "GPP", "TN"});
  ASSERT_TRUE(run.ok()) << run.outcome.stopMessage;
  const auto& m = run.model;
  // The spare keywords "NULL" follow the three columns; the derived outputs
  // are numbered after the columns.
  struct Case {
    const char* keyword;
    int column;
  } cases[] = {{"SSOL1", 1}, {"SSOL2", 2},    {"EXTC", 3}, {"EXTC      ", 3}, {"PIP", 0},     {"NULL", 4},
               {"TN", 4},    {"GPP", 5},      {"tn", 0},   {"TEMPTURE", 0},   {" SSOL1", 0}};
  for (const auto& t : cases) EXPECT_EQ(peluna_utilities::GetPELUNAColNum(m, t.keyword), t.column) << t.keyword;
  EXPECT_EQ(m.derived.ntot, 3);
  EXPECT_EQ(m.derived.tot_lookup.size(), 3u);
}

TEST(Configuration, PhytoplanktonLightModesAndSilica) {
  wqconfig::Constants k;
  k.algt[5] = 30;  // group 6
  auto config = WithPhyto({7, 6, 2});
  pnlayout::HardwireValues hw;
  hw.minbioP = 0.05f;
  Configured run(config, hw, k);
  ASSERT_TRUE(run.ok()) << run.outcome.stopMessage;
  const auto& m = run.model;
  EXPECT_EQ(run.constants.algt[5], 3);
  EXPECT_EQ(m.phyto.lightOutsideMin, (peluna::PhytoGroupFlags{0, 0, 0, 0, 0, 1, 0}));
  const auto& out = run.outcome.out;
  EXPECT_EQ(Count(out, "    Phyto light limitation mode: f(I) outside min()"), 1u);
  EXPECT_EQ(Count(out, "    Diatoms are being simulated, Silica has been activated"), 2u);
  EXPECT_TRUE(HasLine(out, "    Phytoplankton in units of Chlorphyll-a (ug Chla/L)."));
  EXPECT_TRUE(m.sw.simSilica);
  EXPECT_EQ(m.cols.nDICHM, 5);
  EXPECT_EQ(peluna_utilities::GetPELUNAColNum(m, "SiO2"), 11);
  EXPECT_EQ(m.cols.colSiO2, 11);
  EXPECT_EQ(m.phyto.phytoUnitFactor, 1000.0f);
  EXPECT_EQ(m.phyto.phytoMinBiomass, (std::array<float, 7>{0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f}));
  EXPECT_EQ(run.constants.Ycc[0], 40.0f);  // chlorophyll units leave the ratios alone
}

TEST(Configuration, CarbonCurrency) {
  struct Case {
    int CorChla;
    std::vector<int> groups;
    float alpPy;  // 2 x the ratio taken
  } cases[] = {{2, {3, 1}, 2.0f * 10.0f}, {2, {5, 3}, 2.0f * 30.0f}, {3, {3, 1}, 2.0f}};
  for (const auto& t : cases) {
    wqconfig::Constants k;
    for (int g = 1; g <= 7; ++g) k.Ycc[static_cast<std::size_t>(g - 1)] = 10.0f * g;
    auto config = WithPhyto(t.groups);
    config.CorChla = t.CorChla;
    pnlayout::HardwireValues hw;
    hw.resuf = true;
    Configured run(config, hw, k);
    ASSERT_TRUE(run.ok()) << run.outcome.stopMessage;
    const auto& c = run.constants;
    EXPECT_TRUE(HasLine(run.outcome.out, "    Phytoplankton in simulated units of Carbon (mg C/L)."));
    EXPECT_EQ(run.model.phyto.phytoUnitFactor, 1.0f);
    for (float ycc : c.Ycc) EXPECT_EQ(ycc, 1.0f);
    EXPECT_EQ(run.model.phyto.carbonRatio[2], 30.0f);
    EXPECT_FLOAT_EQ(c.alpPy, t.alpPy) << t.CorChla;
    for (int g = 1; g <= 7; ++g) {
      const auto s = static_cast<std::size_t>(g - 1);
      const bool converted =
          t.CorChla == 2 && std::find(t.groups.begin(), t.groups.end(), g) != t.groups.end();
      for (const auto& constant : c.converted) EXPECT_FLOAT_EQ(constant[s], converted ? 8.0f / g : 80.0f) << g;
      EXPECT_FLOAT_EQ(c.KTPy[s], converted ? 0.5f * 10.0f * g : 0.5f) << g;
    }
  }
}

TEST(Configuration, CarbonCurrencyRefused) {
  pnlayout::HardwireValues internalCarbon;
  internalCarbon.ning = internalCarbon.nicg = 1;
  internalCarbon.pgin = internalCarbon.pgic = {2};
  wqconfig::Constants ambrose;
  ambrose.Ycc[1] = 0.0f;
  struct Case {
    pnlayout::HardwireValues hw;
    wqconfig::Constants k;
    std::vector<std::string> lines;
  } cases[] = {
      {internalCarbon, {},
       {"   ERROR in configuration.", "   Phytoplankton carbon currency cannot be used if internal",
        "   carbon stores are being simulated:", "   Either change to Chl-a mode or disable IC in the con file"}},
      {{}, ambrose,
       {"   ERROR in configuration.", "   Phytoplankton carbon currency cannot be used if ",
        "   the Ambrose C:Chla model is being simulated :",
        "   Either change to Chl-a mode or make Ycc +ve in the constants file"}},
  };
  for (const auto& t : cases) {
    auto config = WithPhyto({2});
    config.CorChla = 2;
    Configured run(config, t.hw, t.k);
    ASSERT_TRUE(run.outcome.stopped);
    auto lines = Lines(run.outcome.out);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), t.lines);
  }
}

TEST(Configuration, ParticlesAndResuspension) {
  for (bool resuf : {true, false}) {
    auto config = WithPhyto({1});
    pnlayout::HardwireValues hw;
    hw.resuf = resuf;
    Configured run(config, hw);
    ASSERT_TRUE(run.ok()) << run.outcome.stopMessage;
    const auto& k = run.constants;
    EXPECT_FLOAT_EQ(run.model.run.meanParticleDiameter, 3.0e-5f);  // (1 + 2 + 3 + 6) / 4 x 1e-5 m
    const float rate = resuf ? 0.3f : 0.0f;
    for (float r : k.ssResusRate) EXPECT_EQ(r, rate);
    for (float r : k.pomResusRate) EXPECT_EQ(r, rate);
    for (float s : k.ssCriticalStress) EXPECT_EQ(s, 0.05f);
    for (float s : k.pomCriticalStress) EXPECT_EQ(s, 0.05f);
    EXPECT_EQ(k.alpPy, resuf ? 2.0f : 0.0f);
    EXPECT_EQ(k.pathResusRate[2], resuf ? 0.7f : 0.0f);
  }
}

TEST(Configuration, BenthicGroupsAndGeochemistrySwitches) {
  // Benthic groups are configured: a clam group has its biomass and numbers columns.
  {
    auto benthic = wqconfig::Config();
    benthic.nsol = 2;
    benthic.nclm = 1;
    benthic.aclm = {1};
    Configured clams(benthic, pnlayout::HardwireValues{});
    ASSERT_TRUE(clams.ok()) << clams.outcome.stopMessage;
    EXPECT_EQ(clams.model.cols.colClam.size(), 1u);
    EXPECT_EQ(clams.model.cols.colNClam.size(), 1u);
  }
  // The geochemistry switches are decided before the geochemical system is
  // built (here without a chemical database, which stops the run).
  auto config = WithPhyto({1});
  config.metf = true;
  config.sednf = 2;
  pnlayout::HardwireValues hw;
  hw.osedm = true;
  Configured run(config, hw);
  EXPECT_TRUE(run.model.sw.simOrgChm);
  EXPECT_TRUE(run.model.sw.simCANDI);
  EXPECT_FALSE(run.model.hw.osedm);
  EXPECT_EQ(run.model.config.sednf, 1);

  // Under the lake's driver without the lake's simulation file: the banner,
  // then the binding of the input layer fails.
  peluna::Model m;
  auto o = Capture([&] { peluna_main::WQ_configuration(m, peluna::kDriverTOVRAL, {}, true); });
  EXPECT_EQ(o.stopMessage, "InitPN_IO:  Fatal error on attempt to initialise PELUNA abstract IO");
  const auto lines = Lines(o.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"", "------------------------oo0***0oo--------------------------",
                                      "     Starting PELUNA Configuration (WQ_configuration)", ""}));
  EXPECT_EQ(m.run.DriverID, 2);
  EXPECT_TRUE(m.run.bblMixing);
}

TEST(Configuration, PrintAndDebugSwitches) {
  auto config = WithPhyto({1});
  config.pmode = true;
  config.debug = true;
  Configured run(config);
  ASSERT_TRUE(run.ok()) << run.outcome.stopMessage;
  const auto& out = run.outcome.out;
  EXPECT_NE(out.find("     PELUNA v3 Configuration\n"), std::string::npos);  // the preview
  EXPECT_NE(out.find(" WQ_configuration\n    Selected wordSymbs:-----\n \n"), std::string::npos);
  EXPECT_NE(out.find("     ntot = 0\n"), std::string::npos);
  EXPECT_TRUE(HasLine(out, "    Check peluna_debug.out for more information"));
  EXPECT_EQ(Lines(run.report("peluna_debug.out")),
            (std::vector<std::string>{"Start configuration sequence...", "  group names set OK",
                                      "  configuration checks OK", "  phytoplankton groups in units of ug Chla/L",
                                      "  phytoplankton groups configured OK", "  benthic groups OK",
                                      "  identifier array allocation OK", "  sediment identifier allocation OK",
                                      "  benthic checking OK", "  transportable variables set OK",
                                      "  transport lots set OK", "  Configuraton completed OK"}));
}
