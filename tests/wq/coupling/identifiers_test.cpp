/*
 * Turns small biogeochemical configurations into numbered state columns and checks the name, kind
 * flag and molar mass each column receives. Configurations reach the identifiers either through
 * wqconfig::Configured, or through Named, which calls the switch, numbering and naming steps
 * itself so that a test can choose its own chemistry lists and component masses. Column numbers
 * count from 1 while the identifier vectors count from 0, hence the recurring "column - 1". Names
 * are stored padded with blanks, so expected words are compared after trimming.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "support/testsupport.hpp"
#include "support/wqconfig.hpp"
#include "wq/core/peluna_configrules.hpp"
#include "wq/core/peluna_numbering.hpp"
#include "wq/core/peluna_utilities.hpp"
#include "wq/coupling/peluna_initial.hpp"

using testsupport::Capture;
namespace pi = peluna_initial;

namespace {

std::vector<std::string> Trimmed(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.emplace_back(ftext::TrimRight(n));
  return out;
}

// One group list serves both the IN_ and the IP_ stores. The counts are taken before the list is
// moved from; the chained assignment then moves it into pgip and copies it from there into pgin.
pnlayout::HardwireValues InternalNP(std::vector<int> groups) {
  pnlayout::HardwireValues hw;
  hw.ning = hw.nipg = static_cast<int>(groups.size());
  hw.pgin = hw.pgip = std::move(groups);
  return hw;
}

// The columns of a configuration numbered and named without the rest of the
// configuration (benthic groups, chemistry lists of the test's choosing).
peluna::Model Named(pnlayout::ConfigValues config, const peluna::ChemistryLists& chem = {},
                    std::span<const pi::ComponentMass> components = {}) {
  peluna::Model m;
  m.config = std::move(config);
  // The order matters: the switches feed the numbering, and both naming calls work on the columns
  // numbered here.
  peluna_main::DecideSwitches(m.config, m.hw, m.sw);
  peluna_main::NumberColumns(m.cols, m.sw, m.config, chem, m.phyto);
  pi::SET3DIDENTIFIERS(m, chem, components);
  pi::SET2DIDENTIFIERS(m);
  return m;
}

}  // namespace

TEST(StateIdentifiers, NutrientsTwoAlgaeWithStoresAndOneZooplankton) {
  auto config = wqconfig::Config();
  wqconfig::Phyto(config, {1, 6});
  config.nzoo = 1;
  config.azoo = {1};
  wqconfig::Configured run(config, InternalNP({1, 6}));
  ASSERT_TRUE(run.ok()) << run.outcome.out << run.outcome.stopMessage;
  const auto& ident = run.model.ident;
  EXPECT_EQ(Trimmed(ident.names3D),
            (std::vector<std::string>{"DOCL",   "POCL",   "DOPL",   "POPL",   "DONL",   "PONL",  "DO",
                                      "PO4",    "NH4",    "NO3",    "SiO2",   "DINOF",  "MDIAT", "IN_DIN",
                                      "IN_MDI", "IP_DIN", "IP_MDI", "ZOOP1",  "EXTC",   "NULL",  "NULL",
                                      "NULL",   "NULL"}));
  // The stored name is 10 characters wide: "DOCL" and six blanks.
  EXPECT_EQ(ident.names3D[0], "DOCL      ");
  // iden3D covers the 19 columns up to EXTC, whereas names3D runs on with four "NULL" entries to
  // 23.
  ASSERT_EQ(ident.iden3D.size(), 19u);
  struct Expect {
    int column;
    int kind;
    float molWeight;
  } expects[] = {{1, 0, 12.0f}, {2, 1, 12.0f}, {3, 0, 30.97f}, {6, 1, 14.0f},  {7, 0, 32.0f},
                 {8, 0, 31.0f}, {9, 0, 14.0f}, {10, 0, 14.0f}, {11, 0, 0.0f},  {12, 1, 12.0f},
                 {14, 1, 14.0f}, {16, 1, 30.97f}, {18, 1, 12.0f}, {19, 0, 0.0f}};
  for (const auto& e : expects) {
    // Column 12 is index 11, DINOF. The internal stores carry the mass of their element, not of
    // carbon: column 14 (IN_DIN) has 14, column 16 (IP_DIN) has 30.97.
    const auto& id = ident.iden3D[static_cast<std::size_t>(e.column - 1)];
    EXPECT_EQ(id.kindFlag, e.kind) << id.name;
    EXPECT_EQ(id.MolWeight, e.molWeight) << id.name;
  }
}

TEST(StateIdentifiers, GroupsNamedByTheirNumbersInListOrder) {
  auto config = wqconfig::Config();
  // The algae are listed as 6, 1 but their stores as 1, 6. The expected names follow the algae
  // list in both places: MDIAT before DINOF, and IN_MDI before IN_DIN.
  wqconfig::Phyto(config, {6, 1});
  config.nzoo = 2;
  config.azoo = {2, 5};
  config.nfsh = 1;
  config.afsh = {3};
  config.negg = 2;
  config.npath = 2;
  config.apth = {1, 3};
  config.nsol = 2;
  config.colf = true;
  config.njel = 1;
  config.ajel = {1};
  wqconfig::Configured run(config, InternalNP({1, 6}));
  ASSERT_TRUE(run.ok()) << run.outcome.out << run.outcome.stopMessage;
  auto names = Trimmed(run.model.ident.names3D);
  // Cuts off the entries beyond the numbered columns, so that EXTC must be the last name.
  names.resize(static_cast<std::size_t>(run.model.cols.na3d));
  EXPECT_EQ(names, (std::vector<std::string>{
                       "DOCL",     "POCL",     "DOPL",     "POPL",     "DONL",     "PONL",    "DO",      "PO4",
                       "NH4",      "NO3",      "SiO2",     "PIP",      "PIN",      "SSOL1",   "SSOL2",   "COL",
                       "MDIAT",    "DINOF",    "IN_MDI",   "IN_DIN",   "IP_MDI",   "IP_DIN",  "JELY1",   "ZOOP2",
                       "ZOOP5",    "FISH3",    "NFSH3",    "EGG1",     "EGG2",     "YOLK1",   "YOLK2",   "LARVAE1",
                       "LARVAE2",  "PATH1_VI", "PATH3_VI", "PATH1_DD", "PATH3_DD", "EXTC"}));
}

TEST(StateIdentifiers, ChemistryNamesAndTheirMasses) {
  auto config = wqconfig::Config();
  wqconfig::Phyto(config, {2});
  config.dicf = true;
  peluna::ChemistryLists chem;
  chem.DICHM = {"DO", "PO4", "NH4", "NO3", "DIC", "pH", "MnIV", "Fe+2"};
  chem.PICHM = {"MnO2"};
  // Listed out of column order on purpose of the lookup by name. Only the Fe+2 mass survives into
  // its column; those of pH, DIC and DO are overridden.
  const pi::ComponentMass components[] = {{"pH", 99.0}, {"DIC", 44.0}, {"Fe+2", 55.845}, {"DO", 16.0}};
  auto m = Named(config, chem, components);
  const auto& c = m.cols;
  auto id = [&](int column) { return m.ident.iden3D[static_cast<std::size_t>(column - 1)]; };
  EXPECT_EQ(ftext::TrimRight(id(c.colDIC).name), "DIC");
  EXPECT_EQ(id(c.colDIC).MolWeight, 12.0f);  // whatever the database holds
  EXPECT_EQ(ftext::TrimRight(id(c.colPH).name), "PH");
  EXPECT_EQ(id(c.colPH).MolWeight, 0.0f);
  EXPECT_EQ(id(c.colDO).MolWeight, 32.0f);  // the nutrient masses replace the database's
  // Kind does not follow from the list alone: MnIV stands in DICHM, at index 6, yet counts as
  // particulate.
  EXPECT_EQ(id(c.colDICHM[6]).kindFlag, peluna::kParticulate);  // MnIV
  EXPECT_EQ(id(c.colDICHM[7]).MolWeight, 55.845f);
  EXPECT_EQ(id(c.colDICHM[7]).kindFlag, peluna::kDissolved);
  EXPECT_EQ(id(c.colPICHM[0]).kindFlag, peluna::kParticulate);
  // MnO2 has no entry among the components, so its mass falls back to 1.
  EXPECT_EQ(id(c.colPICHM[0]).MolWeight, 1.0f);
  // Inorganic carbon without a DIC component numbers no column of its own.
  peluna::ChemistryLists nutrients;
  nutrients.DICHM = {"DO", "PO4", "NH4", "NO3"};
  auto plain = Named(config, nutrients);
  EXPECT_EQ(plain.cols.colDIC, 0);
  EXPECT_EQ(plain.cols.colPH, 0);
  // Six organic columns, the four listed chemicals, one alga and EXTC: 12 in all.
  EXPECT_EQ(plain.cols.na3d, 6 + 4 + 1 + 1);

  // Pointers to members let one loop put the unknown name into a different list each time.
  struct Bad {
    std::vector<std::string> peluna::ChemistryLists::*list;
    const char* line;
  } bad[] = {{&peluna::ChemistryLists::DICHM, " Geochem Name is not recognized as a valid keyword (DICHM): Bogus"},
             {&peluna::ChemistryLists::PICHM, " Geochem Name is not recognized as a valid keyword (PICHM): Bogus"},
             {&peluna::ChemistryLists::DOCHM, " Geochem Name is not recognized as a valid keyword (DOCHM): Bogus"}};
  for (const auto& b : bad) {
    peluna::ChemistryLists lists;
    lists.DICHM = {"DO"};
    (lists.*b.list).push_back("Bogus");
    if (b.list == &peluna::ChemistryLists::DOCHM) lists.POCHM = {"DOC"};
    auto o = Capture([&] { Named(config, lists); });
    EXPECT_TRUE(o.stopped);
    // An exact match, so nothing else may be printed before the stop.
    EXPECT_EQ(o.out, std::string(b.line) + "\n");
    EXPECT_EQ(o.stopMessage, "Stop - Program terminated.");
  }
}

TEST(StateIdentifiers, BenthicNamesAndTheirLookup) {
  auto config = wqconfig::Config();
  config.nmac = 2;
  config.amac = {2, 4};
  config.nsea = 1;
  config.asea = {1};
  config.nclm = 1;
  config.aclm = {3};
  auto m = Named(config);
  ASSERT_TRUE(m.sw.simSubstrate);
  EXPECT_EQ(Trimmed(m.ident.names2D), (std::vector<std::string>{"MACA2", "MACA4", "SEAGR", "IN_MC2", "IN_MC4", "IP_MC2",
                                                                 "IP_MC4", "CLAM3", "NCLM3", "SUBSTRATE"}));
  // Benthic columns are returned as negative numbers, which tells them from water columns: SEAGR
  // is third in names2D, hence -3.
  EXPECT_EQ(peluna_utilities::GetPELUNAColNum(m, "SEAGR"), -3);
  EXPECT_EQ(peluna_utilities::GetPELUNAColNum(m, "SUBSTRATE"), -10);

  config.asea = {2};  // no keyword for seagrass 2
  config.nclm = 0;
  config.aclm.clear();
  // Index 2 is still the seagrass place, after the two macroalgae; an unknown group keeps its
  // column but is named "NULL".
  EXPECT_EQ(ftext::TrimRight(Named(config).ident.names2D[2]), "NULL");
}

TEST(StateIdentifiers, TableOfEveryKeyword) {
  const auto all = pi::SET_ALLIDEN();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(pi::kNumAllIden));
  EXPECT_EQ(all.front(), "DINOF     ");
  EXPECT_EQ(all.back(), "VOL       ");
  auto has = [&](const std::string& word) {
    for (const auto& a : all) {
      if (ftext::EqualPadded(a, word)) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("As3S4(HS)-"));  // cut to 10 characters
  EXPECT_FALSE(has("As3S4(HS)-2"));
  EXPECT_TRUE(has("pH"));
  // The match is case-sensitive, so "PH" is absent although a column bears that name. SEAGR, JELY1
  // and SUBSTRATE are column names too, so this table cannot serve to check those.
  for (const char* absent : {"PH", "CN_DIN", "SEAGR", "JELY1", "SUBSTRATE", "TEMPTURE"}) EXPECT_FALSE(has(absent)) << absent;
}

TEST(GroupNames, ByGroupNumber) {
  EXPECT_EQ(pi::AlgaeName(2), "Algae 2: eg. f'water cyanobacteria");
  EXPECT_EQ(pi::ZooName(5), "Zooplankton 5: eg. copepods : Acartiura");
  // Benthic groups share one number range, in which macrophyte 1 comes after four others, at 5.
  EXPECT_EQ(pi::BenthicName(1 + 4), "Macrophyte/Seagrass 1: eg. (Halophila ovalis)");
  EXPECT_EQ(pi::BenthicName(12), "sediments organic memory");
  EXPECT_EQ(pi::FishName(3), "Fish size/age group 3");
  // A number without a group gives an empty name, not a stop.
  EXPECT_EQ(pi::AlgaeName(8), "");
  EXPECT_EQ(pi::PhytoKeyword(7), "FDIAT");
  EXPECT_EQ(pi::PhytoAbbreviation(3), "NOD");
}
