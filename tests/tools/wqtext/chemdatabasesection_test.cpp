// The chemical database section of the geochemistry file read into the
// stores: a whole section, the blocks' edges and the stops of malformed
// lines, each naming the file and the line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "outputlines.hpp"
#include "support/testsupport.hpp"
#include "tools/wqtext/chemdatabase.hpp"
#include "tools/wqtext/geochemsections.hpp"

namespace {

using geochemsections::DatabaseStores;
using testsupport::Capture;
using testsupport::Lines;
namespace gd = pelunaGeochemData;

const std::string kDatabaseFile = std::string(WQTEXT_TEST_DATA) + "/geochem_database.txt";

struct Section {
  DatabaseStores stores;
  std::string ending;
  testsupport::Outcome outcome;
  std::string next;  // the line after the section
};

// Reads the section of an open file whose keyword line and the line after it
// have been passed over, as the geochemistry file's walker leaves it.
void ReadSection(listdirected::Input& file, Section& s) {
  file.Skip(2);
  s.outcome = Capture([&] { s.ending = geochemsections::ReadChemicalDatabase(file, s.stores); });
  if (!s.outcome.stopped) file.ReadLine(s.next);
}

Section ReadText(const testsupport::TempDir& dir, const std::string& text) {
  listdirected::Input file;
  EXPECT_EQ(file.Open(dir.Write("g.txt", text)), 0);
  Section s;
  ReadSection(file, s);
  return s;
}

using wqtexttest::HasLine;

TEST(ChemDatabaseSection, ComponentsSpeciesAndPhasesInFileOrder) {
  listdirected::Input file;
  ASSERT_EQ(file.Open(kDatabaseFile), 0);
  Section s;
  ReadSection(file, s);
  ASSERT_FALSE(s.outcome.stopped) << s.outcome.out << s.outcome.stopMessage;
  EXPECT_EQ(s.outcome.out, "");
  EXPECT_EQ(s.ending, "PHASES");
  EXPECT_EQ(s.next, "TRACER words");  // reading goes on after ENDFILE
  ASSERT_EQ(gd::NumOfComps(s.stores), 5);
  ASSERT_EQ(gd::NumOfSpecies(s.stores), 7);
  ASSERT_EQ(gd::NumOfPhases(s.stores), 2);

  const gd::ChemComponent& co3 = gd::GetCompInfo_IndexKey(s.stores, 3);
  EXPECT_EQ(co3.EltName, "CO3");
  EXPECT_EQ(co3.CompName, "CO3-2");
  EXPECT_EQ(co3.Charge, -2);
  EXPECT_DOUBLE_EQ(co3.MolWeight, 60.01);
  EXPECT_EQ(co3.Index, 3);
  EXPECT_FALSE(co3.PPData.has_value());

  // Components Ca, Mg, CO3, H, H2O: species 4 (HCO3-) has its CO3 in column 3.
  const gd::ChemSpecies& hco3 = gd::GetSpeciesInfo_IndexKey(s.stores, 4);
  EXPECT_EQ(hco3.Name, "HCO3-");
  EXPECT_EQ(hco3.Stoich, (std::vector<float>{0, 0, 1, 1, 0}));
  const gd::ChemSpecies& caoh = gd::GetSpeciesInfo_IndexKey(s.stores, 5);
  EXPECT_EQ(caoh.Charge, 1);
  EXPECT_DOUBLE_EQ(caoh.logKat25, -12.78);
  EXPECT_DOUBLE_EQ(caoh.deltaH, 64.11);
  EXPECT_EQ(caoh.Stoich, (std::vector<float>{1, 0, 0, -1, 1}));
  EXPECT_EQ(gd::GetSpeciesInfo_IndexKey(s.stores, 7).Stoich, (std::vector<float>{0, 0, 1, 2, 0}));

  const gd::ChemComponent& dolomite = gd::GetPhaseInfo_IndexKey(s.stores, 2);
  EXPECT_EQ(dolomite.EltName, "Dolomite");
  EXPECT_EQ(dolomite.CompName, "CaMg(CO3)2");  // the formula: the left-hand side
  EXPECT_EQ(dolomite.Charge, 0);
  EXPECT_EQ(dolomite.Index, 2);
  ASSERT_TRUE(dolomite.PPData.has_value());
  EXPECT_DOUBLE_EQ(dolomite.PPData->logKat25, -17.09);
  EXPECT_DOUBLE_EQ(dolomite.PPData->deltaH, -39.5);
  EXPECT_DOUBLE_EQ(dolomite.PPData->SettlingVel, 2.0e-5);
  EXPECT_EQ(dolomite.PPData->Stoich, (std::vector<float>{1, 1, 2, 0, 0}));
}

TEST(ChemDatabaseSection, BlockEdges) {
  testsupport::TempDir dir;
  // Species ending at ENDFILE: no phase store, and the reading of the file ends.
  Section s = ReadText(dir, "K\nskip\nCOMPONENTS\nA A 0 1\nSPECIES\nX [ X = A ] 1 2\nENDFILE\n");
  ASSERT_FALSE(s.outcome.stopped) << s.outcome.out;
  EXPECT_EQ(s.ending, "ENDFILE");
  EXPECT_FALSE(s.stores.phaseList.Exists);
  EXPECT_EQ(gd::NumOfPhases(s.stores), 0);

  // A phases block without phases.
  s = ReadText(dir, "K\nskip\n\n  # note\nCOMPONENTS\nA A 0 1\nSPECIES\nX [ X = A ] 1 2\nPHASES\nENDFILE\n");
  ASSERT_FALSE(s.outcome.stopped) << s.outcome.out;
  EXPECT_EQ(s.ending, "PHASES");
  EXPECT_TRUE(s.stores.phaseList.Exists);
  EXPECT_EQ(gd::NumOfPhases(s.stores), 0);

  // No components, or no species: refused at the line that closes the block.
  for (const auto& [text, where] :
       {std::pair{std::string("K\nskip\n\n  # note\nCOMPONENTS\nSPECIES\nPHASES\nENDFILE\n"), 6},
        std::pair{std::string("K\nskip\nCOMPONENTS\nA A 0 1\nSPECIES\n\nPHASES\nENDFILE\n"), 7}}) {
    s = ReadText(dir, text);
    EXPECT_TRUE(s.outcome.stopped) << text;
    EXPECT_NE(s.outcome.out.find(", line " + std::to_string(where) + ": '"), std::string::npos) << s.outcome.out;
  }

  // A name of 32 characters is kept whole.
  const std::string name32 = "A" + std::string(30, 'b') + "+";
  s = ReadText(dir, "K\nskip\nCOMPONENTS\nA A 0 1\nSPECIES\n" + name32 + " [ X = A ] 1 2\nENDFILE\n");
  ASSERT_FALSE(s.outcome.stopped) << s.outcome.out;
  EXPECT_EQ(gd::GetSpeciesInfo_IndexKey(s.stores, 1).Name, name32);
}

TEST(ChemDatabaseSection, MalformedLinesStopNamingFileAndLine) {
  const std::string head = "K\nskip\nCOMPONENTS\n Ca Ca+2 2 40.08\n A A 0 1\nSPECIES\n";  // species on line 7
  const std::string kIOStop = "CheckFileIOStatus: fatal file operation error";
  const std::string kAssert = "ASSERT:  Fatal assertion failure - program terminated";
  struct Case {
    std::string text;
    std::string stop;
    std::string line;  // a line of the report
    int lineNumber;    // the line named, 0 for none
  };
  const std::vector<Case> cases = {
      {head + "X  X = A ] 1 2\nENDFILE\n", "ProcessSpeciesRecord:  no chem. reaction start symbol.", "", 7},
      {head + "X [ X = A 1 2\nENDFILE\n", "ProcessSpeciesRecord:  no chem. reaction end symbol.", "", 7},
      // Closed before it opens: the reaction is empty.
      {head + "X ] [ X = A ] 1 2\nENDFILE\n", kIOStop, "       Unexpected end of data encountered.", 7},
      {head + "X [ X = A ] 1\nENDFILE\n", "ReadDataTrailingChemReaction:  error on read of logKat25 and deltaH", "", 7},
      // A slash or an empty field would leave a value of the line before.
      {head + "X [ X = A ] 1 /\nENDFILE\n", "ReadDataTrailingChemReaction:  error on read of logKat25 and deltaH", "", 7},
      {head + "X [ X = A ] 1,,2\nENDFILE\n", "ReadDataTrailingChemReaction:  error on read of logKat25 and deltaH", "", 7},
      {head + "X [ X = A ] nan 2\nENDFILE\n", "ReadDataTrailingChemReaction:  error on read of logKat25 and deltaH", "", 7},
      {head + "X [ X = Mg+2 ] 1 2\nENDFILE\n", kAssert, "    Mg+2 not found in component store.", 7},
      {head + "X [ X = A ] 1 2\n\nX [ X = A ] 3 4\nENDFILE\n", "AddSpecies:  species to add is already in data store.",
       " AddSpecies:  species named 'X' already in  data store.", 9},
      {head + "#X [ X = A ] 1 2\n+X [ X = A ] 1 2\nENDFILE\n",
       "ExtractChargeAndChemName:  chem comp. must start with alphanum char", "    chem. name = '+X'", 8},
      {head + "X [ X = A ] 1 2\nPHASES\nP [ A = A ] 1 2\nENDFILE\n",
       "ReadDataTrailingChemReaction:  error on read of logKat25, deltaH and settlingVel", "", 9},
      {head + "X [ X = A ] 1 2\nPHASES\nP  A = A ] 1 2 3\nENDFILE\n", "ProcessPhaseRecord:  no chem. reaction start symbol.", "", 9},
      {head + "X [ X = A ] 1 2\nPHASES\nP [ A = A  1 2 3\nENDFILE\n", "ProcessPhaseRecord:  no chem. reaction end symbol.", "", 9},
      {head + "X [ X = A ] 1 2\nPHASES\nP [ A = A ] 1 2 3\nP [ A = A ] 1 2 3\nENDFILE\n",
       "AddPhase:  phase to add is already in data store.", " AddPhase:  phase named 'P' already in  data store.", 10},
      // Names longer than 32 characters are refused, not cut.
      {head + std::string(33, 'X') + " [ X = A ] 1 2\nENDFILE\n", "ProcessSpeciesRecord:  chemical name longer than 32 characters.",
       " ProcessSpeciesRecord:  the species name '" + std::string(33, 'X') + "' has 33 characters; at most 32 are allowed.", 7},
      {head + "X [ X = A ] 1 2\nPHASES\nP [ " + std::string(33, 'A') + " = A ] 1 2 3\nENDFILE\n",
       "ProcessPhaseRecord:  chemical name longer than 32 characters.", "", 9},
      {"K\nskip\nCOMPONENTS\n" + std::string(33, 'E') + " Ca 2 40\nSPECIES\nENDFILE\n",
       "ProcessComponentsRecord:  chemical name longer than 32 characters.", "", 4},
      // Component lines: four values, the charge an integer; "!" is no comment here.
      {"K\nskip\nCOMPONENTS\nCa Ca+2 two 40.08\nSPECIES\nENDFILE\n", kIOStop,
       "       This procedure (CheckFileIOStatus) was invoked by ProcessComponentsRecord.", 4},
      {"K\nskip\nCOMPONENTS\n! comment\nSPECIES\nENDFILE\n", kIOStop, "       Unexpected end of data encountered.", 4},
      {"K\nskip\nCOMPONENTS\nCa Ca 2 40\nCa Ca 2 40\nSPECIES\nENDFILE\n",
       "AddComp:  component to add is already in data store.",
       " AddComp:  component named 'Ca' already in components data store.", 5},
      // The file ends inside the section.
      {head + "X [ X = A ] 1 2\n", kIOStop, "       This procedure (CheckFileIOStatus) was invoked by GetNextSignificantLine.", 0},
      {"K\nskip\n# no components line\n", kIOStop, "       Unexpected end of data encountered.", 0},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    const Section s = ReadText(dir, c.text);
    EXPECT_TRUE(s.outcome.stopped) << c.text;
    EXPECT_EQ(s.outcome.stopMessage, c.stop) << c.text << "\n" << s.outcome.out;
    EXPECT_NE(s.outcome.exitStatus, 0);
    if (!c.line.empty()) {
      EXPECT_TRUE(HasLine(s.outcome.out, c.line)) << c.text << "\n" << s.outcome.out;
    }
    const std::string where = "    File: " + dir.file("g.txt") + ", line " + std::to_string(c.lineNumber);
    if (c.lineNumber > 0) {
      EXPECT_EQ(Lines(s.outcome.out).back(), where) << c.text << "\n" << s.outcome.out;
    } else {
      EXPECT_EQ(s.outcome.out.find("    File: "), std::string::npos) << s.outcome.out;
    }
  }

  // A second database section: the component store exists already.
  const std::string database = "K\nskip\nCOMPONENTS\nA A 0 1\nSPECIES\nX [ X = A ] 1 2\nENDFILE\n";
  Section s = ReadText(dir, database);
  ASSERT_FALSE(s.outcome.stopped);
  listdirected::Input file;
  ASSERT_EQ(file.Open(dir.Write("g2.txt", database)), 0);
  file.Skip(2);
  const auto again = Capture([&] { geochemsections::ReadChemicalDatabase(file, s.stores); });
  EXPECT_EQ(again.stopMessage, kAssert);
  EXPECT_TRUE(HasLine(again.out, "    CreateCompStore:  components data store already exists.")) << again.out;
}

}  // namespace
