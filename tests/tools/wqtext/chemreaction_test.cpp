// Reactions and chemical names of the database section: well-formed
// reactions and the coefficients they give, malformed ones and the stop that
// names what is wrong, and the charges carried by names.
#include "tools/wqtext/chemreaction.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outputlines.hpp"
#include "support/testsupport.hpp"

namespace {

using geochemsections::DatabaseStores;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

const Strings kComponents = {"Ca+2", "HCO3-", "H2O", "H+", "OH-", "A", "B"};

DatabaseStores StoresWith(const Strings& names) {
  DatabaseStores stores;
  pelunaGeochemData::CreateCompStore(stores);
  for (const std::string& n : names) {
    pelunaGeochemData::ChemComponent c;
    c.EltName = n;
    c.CompName = n;
    c.Charge = 0;
    c.MolWeight = 1.0;
    pelunaGeochemData::AddComp(stores, c);
  }
  return stores;
}

struct Parsed {
  testsupport::Outcome outcome;
  std::vector<float> stoich;
};

Parsed Parse(const std::string& reaction) {
  static const DatabaseStores stores = StoresWith(kComponents);
  Parsed p;
  p.stoich.assign(kComponents.size(), 0.0F);
  p.outcome = Capture([&] { pelunaGeochemPreproc::ParseChemReaction("Owner", reaction, stores, p.stoich); });
  return p;
}

using wqtexttest::HasLine;

TEST(ChemReaction, WellFormedReactionsGiveTheirCoefficients) {
  struct Case {
    std::string reaction;
    std::vector<float> stoich;  // Ca+2, HCO3-, H2O, H+, OH-, A, B
  };
  const std::vector<Case> cases = {
      {"[ CaHCO3+ = Ca+2 + HCO3- ]", {1, 1, 0, 0, 0, 0, 0}},
      {"[ CaOH+ = Ca+2 + H2O - H+ ]", {1, 0, 1, -1, 0, 0, 0}},
      // Only the first right-hand term may carry its sign attached.
      {"[ X = -H+ + OH- ]", {0, 0, 0, -1, 1, 0, 0}},
      {"[ X = - H+ + OH- ]", {0, 0, 0, -1, 1, 0, 0}},
      {"[ X = +A ]", {0, 0, 0, 0, 0, 1, 0}},
      // A component named twice accumulates.
      {"[ X = A + A ]", {0, 0, 0, 0, 0, 2, 0}},
      {"[ X = A + B + A ]", {0, 0, 0, 0, 0, 2, 1}},
      {"[ X = A - A ]", {0, 0, 0, 0, 0, 0, 0}},
      // Coefficients stand in front of their names; the left-hand side is
      // checked but not stored.
      {"[ 2X = 2H+ - 3OH- + 10A ]", {0, 0, 0, 2, -3, 10, 0}},
      {"   [   X   =   A    ]   ", {0, 0, 0, 0, 0, 1, 0}},
      {"[\tX\t=\tA\t+\tB ]", {0, 0, 0, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.reaction);
    EXPECT_FALSE(p.outcome.stopped) << c.reaction << "\n" << p.outcome.out << p.outcome.stopMessage;
    EXPECT_EQ(p.stoich, c.stoich) << c.reaction;
    EXPECT_EQ(p.outcome.out, "") << c.reaction;
  }
}

TEST(ChemReaction, MalformedReactionsStopNamingTheFault) {
  const std::string kIOStop = "CheckFileIOStatus: fatal file operation error";
  const std::string kAssert = "ASSERT:  Fatal assertion failure - program terminated";
  struct Case {
    std::string reaction;
    std::string stop;
    Strings lines;  // lines the report holds
  };
  const std::vector<Case> cases = {
      // No blank after the bracket: the first symbol is "[X".
      {"[X = A ]",
       "Expect: expected token /= actual token read",
       {" Expect:  read token does not match expected token", "    expected token = [", "        token read = [X"}},
      {"[ X A ]", "Expect: expected token /= actual token read", {"    expected token = =", "        token read = A"}},
      // No blank before the bracket: the term "A]" ends in an illegal character.
      {"[ X = A]",
       "ExtractChargeAndChemName:  illegal character at end of chem. comp. name",
       {"    comp. name = 'A]'", "    End character of chem. comp. name = ']'"}},
      // A coefficient set apart from its name leaves a term of digits only.
      {"[ X = 2 H+ ]",
       "ReadChemComp:  leading character of chemical component name must be a letter.",
       {" ReadChemComp:  a letter of the alphabet was expected as the 1st character of ",
        "    name by a space. This is not allowed.", "    character read = ' '"}},
      {"[ X = 0.5H+ ]",
       "ReadChemComp:  leading character of chemical component name must be a letter.",
       {"    character read = '.'"}},
      {"[ X = 2(OH) ]",
       "ReadChemComp:  leading character of chemical component name must be a letter.",
       {"    character read = '('"}},
      // The lookup is exact and case-sensitive.
      {"[ X = CA+2 ]", kAssert, {"     compIndex /= NOT_FOUND", "    CA+2 not found in component store."}},
      {"[ X = Ca++ ]",
       "ExtractChargeAndChemName:  error on read of charge from compName",
       {"    compName = Ca++", " compName(3:4) = '++'"}},
      {"[ X = Fe+2+ ]", "ExtractChargeAndChemName:  error on read of charge from compName", {" compName(3:5) = '+2+'"}},
      {"[ X = * A ]",
       "ParseChemReaction:  syntax error in reactionStr",
       {" ParseChemReaction:  error parsing reactionStr for Owner.", "    char read = *",
        "    Expected a sign or alphanumeric character."}},
      {"[ X = A * B ]", "ParseChemReaction:  syntax error in reactionStr", {"    Expected one of the following:  +, -, ]"}},
      {"[ X = A + ]", "DetermineStoichCoeff:  alpha-numeric character expected.", {}},
      {"[ X = A + (OH)2 ]", "DetermineStoichCoeff:  alpha-numeric character expected.", {}},
      // The text ends before "]", or is empty.
      {"[ X = A + B", kIOStop, {"       This procedure (CheckFileIOStatus) was invoked by GetNextSymbol."}},
      {"", kIOStop, {"       Unexpected end of data encountered."}},
      // A coefficient too large for an integer.
      {"[ X = 99999999999A ]", kIOStop, {"       This procedure (CheckFileIOStatus) was invoked by DetermineStoichCoeff."}},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.reaction);
    EXPECT_TRUE(p.outcome.stopped) << c.reaction;
    EXPECT_EQ(p.outcome.stopMessage, c.stop) << c.reaction << "\n" << p.outcome.out;
    EXPECT_NE(p.outcome.exitStatus, 0) << c.reaction;
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(HasLine(p.outcome.out, line)) << c.reaction << ": " << line << "\n" << p.outcome.out;
    }
  }
  // The rest of the reaction is shown at a width of 512 characters.
  const Parsed p = Parse("[ X = * A ]");
  const std::string shown = "    reactionStr = '" + std::string("* A ]").append(507, ' ') + "'";
  EXPECT_TRUE(HasLine(p.outcome.out, shown));
}

TEST(ChemNames, ChargesAndNamesProper) {
  struct Case {
    std::string name;
    std::string proper;
    int charge;
  };
  const std::vector<Case> cases = {
      {"Ca+2", "Ca", 2},         {"SO4-2", "SO4", -2}, {"Na+", "Na", 1},           {"Cl-", "Cl", -1},
      {"H2O", "H2O", 0},         {"CaCO3(s)", "CaCO3(s)", 0}, {"Fe(OH)2+", "Fe(OH)2", 1}, {"Fe2+", "Fe2", 1},
      {"H", "H", 0},             {"2H+", "2H", 1},     {"Al(OH)4-", "Al(OH)4", -1},
  };
  for (const Case& c : cases) {
    std::string proper;
    int charge = -99;
    const auto out = Capture([&] { pelunaGeochemPreproc::ExtractChargeAndChemName(c.name, proper, charge); });
    EXPECT_FALSE(out.stopped) << c.name << "\n" << out.out;
    EXPECT_EQ(proper, c.proper) << c.name;
    EXPECT_EQ(charge, c.charge) << c.name;
    EXPECT_EQ(pelunaGeochemPreproc::CHARGEFROMNAME(c.name), c.charge) << c.name;
  }

  struct Bad {
    std::string name;
    std::string stop;
    std::string line;
  };
  const std::vector<Bad> bad = {
      {"+Ca", "ExtractChargeAndChemName:  chem comp. must start with alphanum char", "    chem. name = '+Ca'"},
      {"Ca#", "ExtractChargeAndChemName:  illegal character at end of chem. comp. name",
       "    End character of chem. comp. name = '#'"},
      {"Ca+x", "ExtractChargeAndChemName:  error on read of charge from compName", " compName(3:4) = '+x'"},
      // A slash is no end of the charge here: it would leave the charge unread.
      {"Ca/2", "ExtractChargeAndChemName:  error on read of charge from compName", " compName(3:4) = '/2'"},
  };
  for (const Bad& b : bad) {
    const auto out = Capture([&] { pelunaGeochemPreproc::CHARGEFROMNAME(b.name); });
    EXPECT_EQ(out.stopMessage, b.stop) << b.name;
    EXPECT_TRUE(HasLine(out.out, b.line)) << b.name << "\n" << out.out;
  }
}

TEST(ChemReaction, SymbolsAreBlankDelimitedFields) {
  std::string_view text = "  2H+,x  =  rest  ";
  std::string symbol;
  Capture([&] { symbol = pelunaGeochemPreproc::GetNextSymbol(text); });
  EXPECT_EQ(symbol, "2H+");  // a comma ends the value, the whole field goes
  EXPECT_EQ(text, "=  rest  ");
}

}  // namespace
