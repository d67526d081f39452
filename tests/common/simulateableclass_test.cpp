/*
 * Pins the table that pairs 1-based positions with symbols, and the shorter list of totals. Some
 * tests fix single positions and the sizes, others walk the whole table in both directions, check
 * that each total is also a table entry, or probe how lookups treat blanks and case. The last
 * three run ExtractTotalsWordSymbsUsed inside testsupport::Capture, so that the printed lines can
 * be compared along with the returned list. The tests share no state.
 */
#include "common/simulateableclass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace {

using simulateableclass::ExtractTotalsWordSymbsUsed;
using simulateableclass::IsInSimulateableClass;
using simulateableclass::IsInTotalsParamList_WordSymb;
using simulateableclass::NameToParam;
using simulateableclass::ParamToName;

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, and a plain char may be negative.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Enumeration values are stored in the netCDF files: these positions must
// never move.
TEST(SimulateableClass, EnumerationValuesOfStoredPositions) {
  struct Case {
    int param;
    const char* symbol;
  };
  // Neighbours such as "H+" at 322 and "H" at 323, or "e-" at 325 and "e" at 326, show that the
  // charge sign is part of the symbol.
  const Case cases[] = {
      {1, "SALINITY"},   {2, "TEMPTURE"},  {9, "DINOF"},       {15, "CRYPT"},
      {30, "IN_DIN"},    {31, "IN_NOD"},   {32, "IN_CYA"},     {58, "DN_DIN"},
      {59, "DN_CYA"},    {60, "DN_NOD"},   {65, "IZn_1"},      {141, "IMn_7"},
      {218, "POZnL"},    {261, "DOMnR"},   {274, "DO"},        {275, "O2"},
      {308, "CO3"},      {309, "CO3-2"},   {322, "H+"},        {323, "H"},
      {325, "e-"},       {326, "e"},       {328, "pH"},        {362, "Fe3(OH)4+5"},
      {421, "AsO43-"},   {422, "As3S4(HS)-2"}, {441, "Fe(OH)3_a"}, {451, "Rhodchros"},
      {456, "SI_PP1"},   {460, "SI_PP5"},  {461, "VOL"},
  };
  for (const Case& c : cases) {
    std::string name = "unchanged";
    ASSERT_TRUE(ParamToName(c.param, name)) << c.param;
    EXPECT_EQ(name, c.symbol) << c.param;
    int param = -1;
    EXPECT_TRUE(NameToParam(c.symbol, param)) << c.symbol;
    EXPECT_EQ(param, c.param) << c.symbol;
  }
}

TEST(SimulateableClass, TableSizesAndRoundTripOfEveryEntry) {
  // A wrong size ends the test here, before the loop, whose bound is the constant compared with
  // the same 461.
  ASSERT_EQ(simulateableclass::ParameterTable().size(), 461u);
  ASSERT_EQ(simulateableclass::TotalsList().size(), 142u);
  EXPECT_EQ(simulateableclass::kNumSimulateable, 461);
  EXPECT_EQ(simulateableclass::kNumTotals, 142);
  for (int p = 1; p <= simulateableclass::kNumSimulateable; ++p) {
    std::string name;
    ASSERT_TRUE(ParamToName(p, name));
    int back = 0;
    // A symbol held at two positions would fail here, since one name can give back only one of
    // them.
    ASSERT_TRUE(NameToParam(name, back)) << name;
    EXPECT_EQ(back, p) << name;
  }
}

TEST(SimulateableClass, ValuesOutsideTheTableLeaveTheOutputAlone) {
  // Positions run from 1 to 461, so 0 and 462 are the nearest misses on either side.
  for (int p : {0, -1, 462}) {
    std::string name = "keep me";
    EXPECT_FALSE(ParamToName(p, name)) << p;
    EXPECT_EQ(name, "keep me") << p;
  }
}

// Stricter than the lookup needs: it tells case apart, so two entries differing only in case could
// both be found, yet they are refused here.
TEST(SimulateableClass, NoTwoEntriesEqualIgnoringCase) {
  std::set<std::string> seen;
  for (std::string_view s : simulateableclass::ParameterTable()) {
    EXPECT_TRUE(seen.insert(Lower(s)).second) << s;
  }
}

TEST(SimulateableClass, EveryTotalIsAParameterAndListedOnce) {
  // The set keeps views, not copies, so the characters behind the list must stay alive for the
  // whole loop.
  std::set<std::string_view> seen;
  for (std::string_view s : simulateableclass::TotalsList()) {
    EXPECT_TRUE(IsInSimulateableClass(s)) << s;
    EXPECT_TRUE(IsInTotalsParamList_WordSymb(s)) << s;
    EXPECT_TRUE(seen.insert(s).second) << s;
  }
}

TEST(SimulateableClass, ComparisonIgnoresOuterBlanksButNotCase) {
  struct Case {
    const char* given;
    int param;  // 0: not an entry
  };
  const Case cases[] = {
      {"SALINITY", 1}, {"  SALINITY", 1}, {"SALINITY   ", 1}, {" \t", 0},
      {"pH", 328},     {"ph", 0},         {"Ph", 0},          {"PH", 0},
      {"", 0},         {"     ", 0},      {"SALINIT", 0},     {"SALINITYX", 0},
      {"SAL INITY", 0}, {"e", 326},       {"e-", 325},        {"H", 323},
  };
  for (const Case& c : cases) {
    // A miss writes 0 over the preset -1. ParamToName differs: on a miss it leaves its output as
    // it was.
    int param = -1;
    EXPECT_EQ(NameToParam(c.given, param), c.param != 0) << '"' << c.given << '"';
    EXPECT_EQ(param, c.param) << '"' << c.given << '"';
    int viaClass = -1;
    EXPECT_EQ(IsInSimulateableClass(c.given, &viaClass), c.param != 0);
    EXPECT_EQ(viaClass, c.param);
    EXPECT_EQ(IsInSimulateableClass(c.given), c.param != 0);
  }
}

TEST(SimulateableClass, TotalsMembership) {
  for (const char* s : {"GPP", "NH4+", "SI_PP5", " TCHLA  ", "AsS(OH)(HS)-"}) {
    EXPECT_TRUE(IsInTotalsParamList_WordSymb(s)) << s;
  }
  // SALINITY and DO are table entries (1 and 274) but not totals; "gpp" fails by its case and
  // "NH4" by its missing charge sign.
  for (const char* s : {"SALINITY", "gpp", "NH4", "", "DO"}) {
    EXPECT_FALSE(IsInTotalsParamList_WordSymb(s)) << s;
  }
}

TEST(SimulateableClass, ExtractKeepsSelectedTotalsInOrderWithRepeats) {
  // TEMPTURE and pH are table entries but not totals, so they drop out without a message.
  const std::vector<std::string> selected = {"TEMPTURE", "GPP", "NIR       ", "GPP", "pH"};
  std::vector<std::string> used;
  const auto outcome =
      testsupport::Capture([&] { used = ExtractTotalsWordSymbsUsed(selected); });
  ASSERT_FALSE(outcome.stopped);
  // Kept symbols are padded to 32 characters, here 3 letters and 29 blanks, whatever padding the
  // selection had: NIR came with 7 blanks, GPP with none.
  const std::string gpp = "GPP" + std::string(29, ' ');
  const std::string nir = "NIR" + std::string(29, ' ');
  EXPECT_EQ(used, (std::vector<std::string>{gpp, nir, gpp}));
  const std::vector<std::string> expected = {
      "     derived variable 'GPP' has been user-selected.",
      "     derived variable 'NIR' has been user-selected.",
      "     derived variable 'GPP' has been user-selected.",
      "     TotalsWordSymbsUsedV:",
      "     " + gpp,
      "     " + nir,
      "     " + gpp,
      "     LBOUND = 1   UBOUND = 3   SIZE = 3",
  };
  EXPECT_EQ(testsupport::Lines(outcome.out), expected);
}

TEST(SimulateableClass, ExtractWithoutTotalsGivesAnEmptyList) {
  for (const std::vector<std::string>& selected :
       {std::vector<std::string>{}, std::vector<std::string>{"SALINITY", "TEMPTURE", "gpp"}}) {
    // Starting from a filled list makes the empty result below prove that the call returned and
    // its list was assigned.
    std::vector<std::string> used = {"stale"};
    const auto outcome =
        testsupport::Capture([&] { used = ExtractTotalsWordSymbsUsed(selected); });
    EXPECT_TRUE(used.empty());
    EXPECT_EQ(testsupport::Lines(outcome.out),
              (std::vector<std::string>{"     TotalsWordSymbsUsedV:",
                                        "     LBOUND = 1   UBOUND = 0   SIZE = 0"}));
  }
}

TEST(SimulateableClass, ExtractKeepsMoreThan142RepeatedTotals) {
  // Repeats can make the result longer than the list of 142 totals, so that size is no upper bound
  // for it.
  const std::vector<std::string> selected(150, "TN");
  std::vector<std::string> used;
  const auto outcome =
      testsupport::Capture([&] { used = ExtractTotalsWordSymbsUsed(selected); });
  EXPECT_EQ(used.size(), 150u);
  EXPECT_EQ(testsupport::Lines(outcome.out).back(), "     LBOUND = 1   UBOUND = 150   SIZE = 150");
}

}  // namespace
