// The component, species and phase stores of the chemical database: their
// capacities, keys, positions, and the stops of a broken precondition.
#include "tools/wqtext/chemdatabase.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outputlines.hpp"
#include "support/testsupport.hpp"

namespace {

using geochemsections::DatabaseStores;
using pelunaGeochemData::ChemComponent;
using pelunaGeochemData::ChemSpecies;
using testsupport::Capture;
using testsupport::Lines;
namespace gd = pelunaGeochemData;

// CompName is the key of the component store, not EltName: a second component may share an
// element, but a repeated name stops the run. Index is left alone here, since a component gets its
// position when it is added.
ChemComponent Component(const std::string& element, const std::string& name) {
  ChemComponent c;
  c.EltName = element;
  c.CompName = name;
  c.Charge = 0;
  c.MolWeight = 1.0;
  return c;
}

// stoich needs one coefficient per component already in the store; AddSpecies stops on any other
// length.
ChemSpecies Species(const std::string& name, std::vector<float> stoich) {
  ChemSpecies s;
  s.Name = name;
  s.Charge = 0;
  s.Stoich = std::move(stoich);
  return s;
}

// A phase travels in a ChemComponent with its name in EltName and its formula in CompName, so here
// the key is EltName. PPData is optional and has to be emplaced before its Stoich can be assigned.
ChemComponent Phase(const std::string& name, const std::string& formula, std::vector<float> stoich) {
  ChemComponent p = Component(name, formula);
  p.PPData.emplace();
  p.PPData->Stoich = std::move(stoich);
  return p;
}

using wqtexttest::HasLine;

TEST(ChemDatabaseStores, CapacitiesAndFullStores) {
  DatabaseStores s;
  gd::CreateCompStore(s);
  // Every name is new, C1 to C200, while the element stays "E", so nothing but the capacity can
  // refuse a component.
  for (int k = 1; k <= gd::kMaxComponents; ++k) gd::AddComp(s, Component("E", "C" + std::to_string(k)));
  // The literal 200 pins the limit itself; comparing with kMaxComponents would let a changed
  // constant pass.
  EXPECT_EQ(gd::NumOfComps(s), 200);
  // Capture hands back the stop message and the printed text, so the test carries on after a call
  // that stops.
  auto out = Capture([&] { gd::AddComp(s, Component("E", "C201")); });
  EXPECT_EQ(out.stopMessage, "AddComp:  data store for chem components is full.");
  EXPECT_EQ(Lines(out.out), (std::vector<std::string>{" AddComp:  chem components data store is full.",
                                                      "    maximum number allowed = 200"}));

  // Fresh stores with a single component keep the coefficient vectors at length 1; with the 200
  // components above, each species and phase would need 200 values.
  DatabaseStores t;
  gd::CreateCompStore(t);
  gd::AddComp(t, Component("A", "A"));
  gd::CreateSpeciesStore(t);
  gd::CreatePhasesStore(t);
  for (int k = 1; k <= gd::kMaxSpecies; ++k) {
    gd::AddSpecies(t, Species("S" + std::to_string(k), {1.0F}));
    // All 500 phases share the formula "A", which shows that formulas may repeat.
    gd::AddPhase(t, Phase("P" + std::to_string(k), "A", {1.0F}));
  }
  EXPECT_EQ(gd::NumOfSpecies(t), 500);
  EXPECT_EQ(gd::NumOfPhases(t), 500);
  // S501 is a new name with a vector of the right length, leaving the full store as the sole
  // reason to stop.
  out = Capture([&] { gd::AddSpecies(t, Species("S501", {1.0F})); });
  EXPECT_EQ(out.stopMessage, "AddSpecies:  data store for chem  is full.");
  EXPECT_TRUE(HasLine(out.out, " AddSpecies:  chem species data store is full.")) << out.out;
  out = Capture([&] { gd::AddPhase(t, Phase("P501", "A", {1.0F})); });
  EXPECT_EQ(out.stopMessage, "AddPhase:  data store for chem  is full.");
  EXPECT_TRUE(HasLine(out.out, " AddPhase:  chem pure phase data store is full.")) << out.out;
}

TEST(ChemDatabaseStores, KeysPositionsAndCopies) {
  DatabaseStores s;
  EXPECT_EQ(gd::NumOfComps(s), 0);
  EXPECT_EQ(gd::NumOfPhases(s), 0);  // never created
  gd::CreateCompStore(s);
  gd::AddComp(s, Component("Fe", "Fe"));
  gd::AddComp(s, Component("Fe", "FE"));  // same element, another component: no duplicate
  gd::AddComp(s, Component("Ca", "Ca+2"));
  // Positions count from 1 in the order of adding: Fe is 1, FE is 2, Ca+2 is 3.
  EXPECT_EQ(gd::GetCompInfo_IndexKey(s, 3).Index, 3);
  EXPECT_EQ(gd::GetCompIndex(s, "Ca+2"), 3);
  EXPECT_EQ(gd::GetCompIndex(s, "Ca+2   "), 3);  // trailing blanks do not count
  EXPECT_EQ(gd::GetCompIndex(s, " Ca+2"), gd::kNotFound);
  EXPECT_EQ(gd::GetCompIndex(s, "Mg+2"), -666);

  // The element differs and the name carries two trailing blanks, yet it matches the stored "Fe";
  // the report prints the name trimmed.
  auto out = Capture([&] { gd::AddComp(s, Component("Iron", "Fe  ")); });
  EXPECT_EQ(out.stopMessage, "AddComp:  component to add is already in data store.");
  EXPECT_EQ(Lines(out.out), (std::vector<std::string>{" AddComp:  component named 'Fe' already in components data store.",
                                                      "    Check that you have not multiply defined this component",
                                                      "    in your chemical data input file."}));

  gd::CreateSpeciesStore(s);
  // One coefficient each for Fe, FE and Ca+2; the refused duplicate added no component.
  std::vector<float> stoich{1.0F, 0.0F, 2.0F};
  ChemSpecies sp = Species("CaFe", stoich);
  gd::AddSpecies(s, sp);
  sp.Stoich[0] = 99.0F;  // the store keeps its own copy
  EXPECT_EQ(gd::GetSpeciesInfo_IndexKey(s, 1).Stoich, stoich);
  out = Capture([&] { gd::AddSpecies(s, Species("CaFe", stoich)); });
  EXPECT_EQ(out.stopMessage, "AddSpecies:  species to add is already in data store.");
  EXPECT_TRUE(HasLine(out.out, " AddSpecies:  species named 'CaFe' already in  data store.")) << out.out;
  // The name is new, so the stop comes from two coefficients standing against three components.
  out = Capture([&] { gd::AddSpecies(s, Species("Short", {1.0F, 2.0F})); });
  EXPECT_EQ(out.stopMessage, "ASSERT:  Fatal assertion failure - program terminated");
  EXPECT_TRUE(HasLine(out.out, "    Programming error: mismatch in lengths of stoich vectors.")) << out.out;

  // A phase store never created: its count is 0 and a lookup stops.
  out = Capture([&] { gd::Locn_Phase(s, "Calcite"); });
  EXPECT_TRUE(HasLine(out.out, "    Locn_Phase:  phases data store does not exist.")) << out.out;
  gd::CreatePhasesStore(s);
  gd::AddPhase(s, Phase("Calcite", "CaCO3", {1.0F, 0.0F, 0.0F}));
  // A different formula does not make a new phase: the name Calcite alone decides.
  out = Capture([&] { gd::AddPhase(s, Phase("Calcite", "CaCO3(s)", {1.0F, 0.0F, 0.0F})); });
  EXPECT_EQ(out.stopMessage, "AddPhase:  phase to add is already in data store.");
  // Species and phase names are looked up in separate stores, so a phase is not found as a
  // species.
  EXPECT_TRUE(gd::FoundPhaseName(s, "Calcite"));
  EXPECT_FALSE(gd::FoundSpeciesName(s, "Calcite"));
  out = Capture([&] { gd::AddPhase(s, Phase("Gypsum", "CaSO4", {1.0F})); });
  EXPECT_TRUE(HasLine(out.out, "    Programming error: mismatch in lengths of stoich vectors for phase.")) << out.out;
}

TEST(ChemDatabaseStores, BrokenPreconditionsStop) {
  DatabaseStores s;
  auto out = Capture([&] { gd::AddComp(s, Component("Ca", "Ca+2")); });
  EXPECT_TRUE(HasLine(out.out, "    AddComp:  components data store does not exist.")) << out.out;
  gd::CreateCompStore(s);
  out = Capture([&] { gd::CreateCompStore(s); });  // a second database section
  EXPECT_EQ(out.stopMessage, "ASSERT:  Fatal assertion failure - program terminated");
  EXPECT_EQ(Lines(out.out), (std::vector<std::string>{" *** ASSERT:  The following boolean expression is FALSE:",
                                                      "     .NOT. compList%Exists",
                                                      "    CreateCompStore:  components data store already exists."}));
  gd::AddComp(s, Component("Ca", "Ca+2"));
  // With one component stored, 1 is the sole valid index; the loop tries the values on either side
  // of it and a negative one.
  for (int index : {0, 2, -1}) {
    out = Capture([&] { gd::GetCompInfo_IndexKey(s, index); });
    EXPECT_EQ(out.stopMessage, "GetCompInfo_IndexKey:  component index is out of valid range.");
    EXPECT_EQ(out.out, "    component index value = " + std::to_string(index) + "   last index = 1\n");
  }
  // The store now exists but is empty, so its last index is 0 and even index 1 is refused.
  gd::CreatePhasesStore(s);
  out = Capture([&] { gd::GetPhaseInfo_IndexKey(s, 1); });
  EXPECT_EQ(out.stopMessage, "GetphaseInfo_IndexKey:  phase index is out of valid range.");
  EXPECT_EQ(out.out, "    phase index value = 1   last index = 0\n");
}

}  // namespace
