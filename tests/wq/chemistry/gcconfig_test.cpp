/*
 * Runs ConfigureGeochem on a small chemical database and checks the GeochemSystem and name lists
 * it builds, or the message with which it refuses. Configure wraps the call in Capture, so that a
 * stop becomes an Outcome a test can examine, next to the system and the lists. The Find helpers
 * then look entries up by name, because positions shift with the requested components and phases.
 * Later tests damage a copy of the database, or build a minimal one, to reach a single rule at a
 * time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "testchemdb.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"

using testsupport::Capture;
using testsupport::Lines;
namespace pg = peluna_gcsolver;

namespace {

using Names = std::vector<std::string>;

// The lists are assigned only when ConfigureGeochem returns, so after a stop they are still empty.
// Tests that expect success therefore assert on the outcome before they read the other two fields.
struct Configured {
  pg::GeochemSystem gc;
  pg::GeochemVariableLists lists;
  testsupport::Outcome outcome;
};

// With the default switches the dissolved list begins with the nutrients and silica, even when geo
// names none of them. Tests that count columns depend on this.
Configured Configure(const pg::ChemDatabase& db, Names geo, Names pp, bool nutrients = true, bool silica = true) {
  Configured c;
  pg::GeochemConfigInput in{std::move(geo), std::move(pp), nutrients, silica};
  c.outcome = Capture([&] { c.lists = pg::ConfigureGeochem(c.gc, db, in); });
  return c;
}

// Matches the element name, so the acidity record is found as "pH" although its CompName is
// "CHARGEBAL". The pointer refers into gc.allComponents: it is null for an unknown name and must
// not outlive gc or a resize of that vector.
const pg::GeochemComponent* FindComp(const pg::GeochemSystem& gc, const std::string& elt) {
  for (const auto& c : gc.allComponents) {
    if (c.EltName == elt) return &c;
  }
  return nullptr;
}

const pg::AqueousSpecies* FindSpecies(const pg::GeochemSystem& gc, const std::string& name) {
  for (const auto& s : gc.allSpecies) {
    if (s.Name == name) return &s;
  }
  return nullptr;
}

// Keeps the order of allSpecies, so a comparison with this list checks the order as well as the
// selection.
Names SpeciesNames(const pg::GeochemSystem& gc) {
  Names n;
  for (const auto& s : gc.allSpecies) n.push_back(s.Name);
  return n;
}

}  // namespace

TEST(GeochemConfiguration, DissolvedVariablesFollowTheNutrientDefaults) {
  auto c = Configure(chemtest::TestDatabase(), {"DIC", "PO4", "FeII", "FeIII"}, {});
  ASSERT_FALSE(c.outcome.stopped) << c.outcome.stopMessage;
  // PO4 is both requested and a default, and appears once, at its default place. The other three
  // follow the five defaults in request order, and pH, pe and CHGBAL close the list.
  EXPECT_EQ(c.lists.dichmNames,
            (Names{"DO", "PO4", "NH4", "NO3", "SiO2", "DIC", "FeII", "FeIII", "pH", "pe", "CHGBAL"}));
  // Column numbers count from 1, so CHGBAL, the last of 11 names, is column 11. The initial count
  // of 5 covers the defaults DO to SiO2, which makes DIC, the first name after them, column 6.
  EXPECT_EQ(c.gc.colCHGBAL, 11);
  EXPECT_EQ(c.gc.initialDICHMCount, 5);
  EXPECT_TRUE(c.lists.simInorganicC);
  EXPECT_TRUE(c.lists.pichmNames.empty());
  EXPECT_EQ(FindComp(c.gc, "PO4")->wqIndex, 2);
  EXPECT_EQ(FindComp(c.gc, "DIC")->wqIndex, 6);
  EXPECT_EQ(FindComp(c.gc, "pH")->wqIndex, 9);
  EXPECT_EQ(FindComp(c.gc, "pe")->wqIndex, 10);
  EXPECT_EQ(c.gc.redox.colFeII, 7);
  EXPECT_EQ(c.gc.redox.colFeIII, 8);
  EXPECT_TRUE(c.gc.redox.simFeRedox);
  EXPECT_FALSE(c.gc.redox.simMnRedox);

  auto lines = Lines(c.outcome.out);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "   DICHM Names:           1 DO        ");
  EXPECT_EQ(lines[10], "   DICHM Names:          11 CHGBAL    ");

  // Components, the five fixed records renamed after their equations, no phase.
  ASSERT_EQ(c.gc.numAllComponents, 9);
  // Four requested components plus five fixed records make nine. The requested ones keep their
  // request order at indices 0 to 3, and the fixed ones take 4 to 8. Unlike the column numbers,
  // CompIndex counts from 0.
  const char* compNames[] = {"CO3-2", "PO4-3", "Fe+2", "Fe+3", "IONSTNGTH", "ACTIVYH2O", "CHARGEBAL", "MASSHYDGN",
                             "MASSOXYGN"};
  const int types[] = {2, 2, 2, 2, 3, 5, 4, 7, 6};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(c.gc.allComponents[i].CompName, compNames[i]);
    EXPECT_EQ(c.gc.allComponents[i].CompType, types[i]);
    EXPECT_EQ(c.gc.allComponents[i].CompIndex, i);
  }
  EXPECT_EQ(c.gc.allComponents.back().EltName, "MASSOXYGN");
  EXPECT_DOUBLE_EQ(c.gc.allComponents[0].MolWeight, 12.011);
  EXPECT_EQ(c.gc.allComponents[0].Charge, -2);
  // The expected value is a float literal widened to double. The double literal 0.018016 differs
  // from it by more than EXPECT_DOUBLE_EQ tolerates.
  EXPECT_DOUBLE_EQ(c.gc.waterMolarMass, static_cast<double>(0.018016f));
}

TEST(GeochemConfiguration, WithoutNutrientsTheListHoldsOnlyTheGeochemistry) {
  auto c = Configure(chemtest::TestDatabase(), {"PO4", "Ca"}, {}, false, true);
  ASSERT_FALSE(c.outcome.stopped) << c.outcome.stopMessage;
  EXPECT_EQ(c.lists.dichmNames, (Names{"PO4", "Ca", "pH", "pe", "CHGBAL"}));
  EXPECT_EQ(c.gc.colCHGBAL, 5);
  EXPECT_FALSE(c.lists.simInorganicC);

  // Nutrients without silica: "SiO2" is not a default; only the first 10
  // characters of a name count.
  auto n = Configure(chemtest::TestDatabase(), {"DIC"}, {}, true, false);
  ASSERT_FALSE(n.outcome.stopped) << n.outcome.stopMessage;
  EXPECT_EQ(n.lists.dichmNames, (Names{"DO", "PO4", "NH4", "NO3", "DIC", "pH", "pe", "CHGBAL"}));
  // The count is updated by the lookup. "SiO2" is not among the 8 names, so it gets the next
  // number, 9, and the count rises to 9; "NO3" is already column 4 and leaves the count alone.
  int count = 8;
  EXPECT_EQ(pg::getDICHMColNum(n.gc, "SiO2", count), 9);
  EXPECT_EQ(pg::getDICHMColNum(n.gc, "NO3       trailing", count), 4);
  EXPECT_EQ(count, 9);
}

TEST(GeochemConfiguration, SpeciesAreThoseTheConfiguredComponentsForm) {
  // The nutrient defaults are on here and put PO4 in the dissolved list, yet no phosphate species
  // is expected: species follow the requested components, not the default columns.
  auto c = Configure(chemtest::TestDatabase(), {"Ca"}, {});
  ASSERT_FALSE(c.outcome.stopped) << c.outcome.stopMessage;
  // No carbonate without DIC; water species always.
  EXPECT_EQ(SpeciesNames(c.gc), (Names{"H2O", "H+", "e-", "OH-", "O2", "H2", "Ca+2", "CaOH+"}));

  auto full = Configure(chemtest::TestDatabase(), {"DIC", "Ca", "PO4", "FeIII"}, {});
  ASSERT_FALSE(full.outcome.stopped) << full.outcome.stopMessage;
  // A species name beyond 16 characters is found and kept whole.
  const auto* complex = FindSpecies(full.gc, "Fe(H2PO4)+2_complex");
  ASSERT_NE(complex, nullptr);
  EXPECT_EQ(complex->Gflag, pg::kGflagCharged);
  const auto* hco3 = FindSpecies(full.gc, "HCO3-");
  ASSERT_NE(hco3, nullptr);
  const int dic = FindComp(full.gc, "DIC")->CompIndex;
  // The coefficient of H+ sits in the slot of the charge balance component, the one named "pH".
  // HCO3- is CO3-2 plus H+, hence 1 in the DIC slot and 1 in this one.
  const int h = full.gc.chargeBalanceComp;
  EXPECT_EQ(hco3->Stoich[dic], 1.0f);
  EXPECT_EQ(hco3->Stoich[h], 1.0f);
  EXPECT_EQ(hco3->HStoich, 1.0);
  EXPECT_EQ(hco3->H2OStoich, 0.0);
  EXPECT_DOUBLE_EQ(hco3->logK, 10.329);
  const auto* oh = FindSpecies(full.gc, "OH-");
  // OH- is H2O minus H+, so its water coefficient is 1 and its proton coefficient is -1.
  EXPECT_EQ(oh->H2OStoich, 1.0);
  EXPECT_EQ(oh->HStoich, -1.0);
  // Activity classes and the master species of every activity unknown.
  EXPECT_EQ(FindSpecies(full.gc, "H+")->Gflag, pg::kGflagProton);
  EXPECT_EQ(FindSpecies(full.gc, "H2O")->Gflag, pg::kGflagSolvent);
  EXPECT_EQ(FindSpecies(full.gc, "e-")->Gflag, pg::kGflagSolvent);
  EXPECT_EQ(FindSpecies(full.gc, "CaCO3")->Gflag, pg::kGflagNeutral);
  // masterSpecies is an index into allSpecies. The lambda must not be used for ionic strength or
  // the oxygen balance, whose index is kNone, as the last two checks show.
  auto masterName = [&](int comp) { return full.gc.allSpecies[full.gc.allComponents[comp].masterSpecies].Name; };
  EXPECT_EQ(masterName(dic), "CO3-2");
  EXPECT_EQ(masterName(full.gc.waterActivityComp), "H2O");
  EXPECT_EQ(masterName(h), "H+");
  // The hydrogen balance record is the one named "pe", which is why the electron is its master
  // species.
  EXPECT_EQ(masterName(full.gc.hydrogenMassComp), "e-");
  EXPECT_EQ(full.gc.allComponents[full.gc.ionicStrengthComp].masterSpecies, pg::kNone);
  EXPECT_EQ(full.gc.allComponents[full.gc.oxygenMassComp].masterSpecies, pg::kNone);
}

TEST(GeochemConfiguration, PurePhasesAreMappedOntoTheComponents) {
  // The phases are requested with FeOH3 first, and the checks below expect that order in the list,
  // the column numbers and the component indices.
  auto c = Configure(chemtest::TestDatabase(), {"DIC", "Ca", "FeIII"}, {"FeOH3", "Calcite"});
  ASSERT_FALSE(c.outcome.stopped) << c.outcome.stopMessage;
  EXPECT_EQ(c.lists.pichmNames, (Names{"FeOH3", "Calcite"}));
  auto lines = Lines(c.outcome.out);
  EXPECT_EQ(lines.back(), "   PICHM Names:           2 Calcite   ");

  const auto& fe = *FindComp(c.gc, "FeOH3");
  const auto& cal = *FindComp(c.gc, "Calcite");
  // Phase columns are numbered from 1 in their own list, apart from the dissolved ones. CompIndex
  // runs on instead: three components and five fixed records use 0 to 7, so the phases get 8 and
  // 9.
  EXPECT_EQ(fe.wqIndex, 1);
  EXPECT_EQ(cal.wqIndex, 2);
  EXPECT_EQ(fe.CompType, pg::kPurePhase);
  EXPECT_EQ(fe.CompIndex, 8);
  EXPECT_EQ(cal.CompIndex, 9);
  EXPECT_EQ(cal.CompName, "CaCO3");
  // PPData is optional, and reading through it when empty is undefined, so the test has to end
  // here if it is missing.
  ASSERT_TRUE(cal.PPData.has_value());
  EXPECT_DOUBLE_EQ(cal.PPData->SettlingVel, 1.0e-5);
  // Configuration supplies the constants of a phase but no amount; moles still holds the void
  // marker.
  EXPECT_EQ(cal.PPData->moles, pg::kVoidReal);
  EXPECT_DOUBLE_EQ(cal.PPData->logK, -8.48);

  const int dic = FindComp(c.gc, "DIC")->CompIndex;
  const int ca = FindComp(c.gc, "Ca")->CompIndex;
  const int fe3 = FindComp(c.gc, "FeIII")->CompIndex;
  EXPECT_EQ(cal.PPData->Stoich[ca], 1.0f);
  EXPECT_EQ(cal.PPData->Stoich[dic], 1.0f);
  // Water and H+ of a phase also enter the oxygen and hydrogen balances.
  EXPECT_EQ(fe.PPData->Stoich[fe3], 1.0f);
  // Fe(OH)3 is Fe+3 plus 3 H2O minus 3 H+. The 3 appears for water activity and oxygen, the -3 for
  // charge balance and hydrogen.
  EXPECT_EQ(fe.PPData->Stoich[c.gc.waterActivityComp], 3.0f);
  EXPECT_EQ(fe.PPData->Stoich[c.gc.oxygenMassComp], 3.0f);
  EXPECT_EQ(fe.PPData->Stoich[c.gc.chargeBalanceComp], -3.0f);
  EXPECT_EQ(fe.PPData->Stoich[c.gc.hydrogenMassComp], -3.0f);
  // The phases enter the mass balances through the master species.
  EXPECT_EQ(FindSpecies(c.gc, "Ca+2")->Stoich[cal.CompIndex], 1.0f);
  EXPECT_EQ(FindSpecies(c.gc, "CO3-2")->Stoich[cal.CompIndex], 1.0f);
  EXPECT_EQ(FindSpecies(c.gc, "H2O")->Stoich[fe.CompIndex], 3.0f);
  // HCO3- contains carbonate but is not the master species of DIC, so its coefficient for calcite
  // stays 0; CO3-2 alone carries the carbonate of the phase.
  EXPECT_EQ(FindSpecies(c.gc, "HCO3-")->Stoich[cal.CompIndex], 0.0f);
}

TEST(GeochemConfiguration, RedoxPairsAndMetalsAreFoundByElementName) {
  // The value -999 marks a metal that is not configured. In the last case five defaults precede
  // MNII, MNVII and MNIV in columns 6 to 8, so ZN is 9 and Cd is 10. Order matters for iron, while
  // the arsenic pair is found with AsV first.
  struct Case {
    Names elements;
    bool fe, mn, s, as;
    int colZn, colCd;
  } cases[] = {
      {{"FeII", "FeIII"}, true, false, false, false, -999, -999},
      {{"FeIII", "FeII"}, false, false, false, false, -999, -999},  // the scan ends at the oxidised form
      {{"FEII", "FEIII", "MnII", "MnIV"}, true, true, false, false, -999, -999},
      {{"feii", "feiii"}, false, false, false, false, -999, -999},  // case counts
      {{"H2S", "SO4", "AsV", "ASIII"}, false, false, true, true, -999, -999},
      {{"MNII", "MNVII", "MNIV", "ZN", "Cd"}, false, false, false, false, 9, 10},
  };
  for (const auto& cs : cases) {
    pg::ChemDatabase db;
    chemtest::AddComponent(db, "H2O", "H2O", 18.016, 0);
    chemtest::AddComponent(db, "H", "H+", 1.008, 1);
    chemtest::AddComponent(db, "e", "e-", 0.0, -1);
    // Each element gets a component and, further down, a species of the same ion name with
    // coefficient 1. That species serves as its master; without it the configuration would stop.
    for (const auto& e : cs.elements) chemtest::AddComponent(db, e, e + "_ion", 1.0, 0);
    chemtest::AddSpecies(db, "H2O", 0, 0.0, 0.0, {{"H2O", 1.0f}});
    chemtest::AddSpecies(db, "H+", 1, 0.0, 0.0, {{"H+", 1.0f}});
    chemtest::AddSpecies(db, "e-", -1, 0.0, 0.0, {{"e-", 1.0f}});
    for (const auto& e : cs.elements) {
      const std::string ion = e + "_ion";
      chemtest::AddSpecies(db, ion, 0, 0.0, 0.0, {{ion.c_str(), 1.0f}});
    }
    auto c = Configure(db, cs.elements, {});
    ASSERT_FALSE(c.outcome.stopped) << c.outcome.stopMessage;
    std::string label = cs.elements.front() + "," + cs.elements.back();
    EXPECT_EQ(c.gc.redox.simFeRedox, cs.fe) << label;
    EXPECT_EQ(c.gc.redox.simMnRedox, cs.mn) << label;
    EXPECT_EQ(c.gc.redox.simSRedox, cs.s) << label;
    EXPECT_EQ(c.gc.redox.simAsRedox, cs.as) << label;
    EXPECT_EQ(c.gc.redox.colZn, cs.colZn) << label;
    EXPECT_EQ(c.gc.redox.colCd, cs.colCd) << label;
  }
}

TEST(GeochemConfiguration, RefusedConfigurations) {
  // Messages are compared in full, so spacing counts, including the missing space in "forCO3-2".
  // "CalciumIons" has 11 characters, one above the limit.
  struct Case {
    Names geo, pp;
    std::string stopMessage;
    std::string printed;  // a line the refusal prints, or empty
  } cases[] = {
      {{"DIC", "Zinc"}, {}, "GetCompInfo_EltNameKey:  component to read does not exist in data store.",
       " GetCompInfo_EltNameKey:  Chemical Component element name 'Zinc' does not exist in"},
      {{"DIC", "Ca"}, {"Gypsum"}, "GetPhaseInfo_NameKey:  phase to read does not exist in data store.",
       " GetPhaseInfo_EltNameKey:  phase name 'Gypsum' does not exist in the species data store."},
      {{"DIC"}, {"Calcite"}, "ConfigureGeochem:  phase 'Calcite' contains the component 'Ca+2', which is not configured",
       ""},
      {{"DIC", "DIC"}, {}, "Stop - Program terminated.", "   Free species conc forCO3-2"},
      {{"DIC", "CalciumIons"}, {}, "ConfigureGeochem:  component name 'CalciumIons' is longer than 10 characters", ""},
      {{"DIC"}, {"Cal/cite"},
       "ConfigureGeochem:  phase name 'Cal/cite' holds characters other than letters, digits and ()+-_", ""},
      {{" DIC"}, {}, "ConfigureGeochem:  component name ' DIC' holds characters other than letters, digits and ()+-_",
       ""},
  };
  for (const auto& cs : cases) {
    auto c = Configure(chemtest::TestDatabase(), cs.geo, cs.pp);
    EXPECT_TRUE(c.outcome.stopped) << cs.stopMessage;
    EXPECT_NE(c.outcome.exitStatus, 0);
    EXPECT_EQ(c.outcome.stopMessage, cs.stopMessage);
    // The text must equal a whole printed line, leading blanks included; its position in the
    // output is free.
    if (!cs.printed.empty()) {
      auto lines = Lines(c.outcome.out);
      EXPECT_NE(std::find(lines.begin(), lines.end(), cs.printed), lines.end()) << c.outcome.out;
    }
  }
}

TEST(GeochemConfiguration, ComponentWithoutMasterSpeciesIsReported) {
  auto db = chemtest::TestDatabase();
  // Erasing by position relies on the species order of the test database. The component Ca stays,
  // so only its master species is missing.
  db.species.erase(db.species.begin() + 9);  // "Ca+2"
  auto c = Configure(db, {"DIC", "Ca"}, {});
  ASSERT_TRUE(c.outcome.stopped);
  auto lines = Lines(c.outcome.out);
  std::vector<std::string> tail(lines.end() - 6, lines.end());
  EXPECT_EQ(tail, (Names{" createSpeciesSubSetforSim", "   Free species conc forCa+2",
                         "     is not associated with its component", "",
                         "   Check it has not been requested twice in the con file", "   STOPPING"}));

  // Without "H+" the solver could not carry pH.
  auto noProton = chemtest::TestDatabase();
  noProton.species.erase(noProton.species.begin() + 1);
  auto d = Configure(noProton, {"Ca"}, {});
  ASSERT_TRUE(d.outcome.stopped);
  EXPECT_NE(d.outcome.out.find("   The chemical database has no species H+, which the solver needs"),
            std::string::npos);
}

TEST(GeochemConfiguration, InconsistentDatabaseIsRefused) {
  auto db = chemtest::TestDatabase();
  // Every species needs one coefficient per component; dropping one of the nine from OH- breaks
  // that.
  db.species[3].Stoich.pop_back();
  auto c = Configure(db, {"DIC"}, {});
  EXPECT_TRUE(c.outcome.stopped);
  EXPECT_EQ(c.outcome.stopMessage, "ChemDatabase:  species 'OH-' has 8 stoichiometric coefficients for 9 components");

  db = chemtest::TestDatabase();
  // A zero molar mass is refused for a requested component, whereas the electron in the redox test
  // has 0.0 and is accepted.
  db.components[4].MolWeight = 0.0;  // Ca
  c = Configure(db, {"DIC", "Ca"}, {});
  EXPECT_TRUE(c.outcome.stopped);
  EXPECT_EQ(c.outcome.stopMessage,
            "ConfigureGeochem:  component 'Ca' has no positive molar mass in the chemical database");
}
