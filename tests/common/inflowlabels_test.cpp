/*
 * Checks the table of inflow symbols and the two lookups that fill in names for a caller. Symbols
 * go through getTovralInflowLabels, which returns a long name and a unit; forcing types go through
 * GetPNForcingFieldName, which returns a pair of field names. Results are compared at their full
 * width of 64 characters, padding included.
 */
#include "common/inflowlabels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "support/testsupport.hpp"

namespace {

using zltmethods::getTovralInflowLabels;
using zltmethods::GetPNForcingFieldName;

// Pads to the fixed width of the results. The text must not exceed 64 characters, or the unsigned
// subtraction would wrap to a huge count.
std::string Field(const std::string& text) { return text + std::string(64 - text.size(), ' '); }

TEST(InflowLabels, TableHoldsEachOf314SymbolsOnce) {
  const auto table = zltmethods::TovralInflowLabels();
  ASSERT_EQ(table.size(), 314u);
  std::set<std::string_view> seen;
  std::size_t longestSymbol = 0, longestName = 0, longestUnit = 0;
  for (const auto& row : table) {
    // insert reports false in second for a symbol already seen, so a duplicate fails here and is
    // named.
    EXPECT_TRUE(seen.insert(row.symbol).second) << row.symbol;
    longestSymbol = std::max(longestSymbol, row.symbol.size());
    longestName = std::max(longestName, row.longName.size());
    longestUnit = std::max(longestUnit, row.unit.size());
  }
  // The longest entries stay well below 64 characters, so each long name and unit fits its padded
  // field.
  EXPECT_EQ(longestSymbol, 12u);
  EXPECT_EQ(longestName, 33u);
  EXPECT_EQ(longestUnit, 17u);
}

TEST(InflowLabels, KnownSymbolsGetTheirRow) {
  struct Case {
    const char* symbol;
    const char* longName;
    const char* unit;
  };
  // "pH" and "PH" are separate symbols with the same labels, and "VOL   " shows that trailing
  // blanks do not affect the match.
  const Case cases[] = {
      {"WTR_TEMP", "Temperature", "celcius"},
      {"pH", "pH", "dimensionless"},
      {"PH", "pH", "dimensionless"},
      {"COL", "COL", "dimensionless"},
      {"IPb_3", "IPb_3", "mg L^-1"},
      {"DOMnR", "DOMnR", "mg L^-1"},
      {"Calcite", "Calcite", "mg L^-1"},
      {"Fe(OH)3(a)", "Fe(OH)3(a)", "mg L^-1"},
      {"ZOOCEX", "Zoop C Excretion", "mg C day^-1"},
      {"BACPUP", "Bac P Uptake", "mg P day^-1"},
      {"DENIT", "Denitrification", "mg N day^-1"},
      {"PATH2_DD", "Pathogen Group 2 (Inactivated)", "organisms/m3"},
      {"PPB", "Phyto Production per Biomass", "mg C day^-1 /mg C"},
      {"TPOC", "Total Particulate Organic Carbon", "mg C L^-1"},
      {"SSOL6", "Particle Size 6", "mg L^-1"},
      {"ZPR", "GZP / GPP", "-"},
      {"VOL   ", "Volume", "m^3"},
  };
  for (const Case& c : cases) {
    std::string longName, unit;
    const auto outcome = testsupport::Capture([&] {
      EXPECT_TRUE(getTovralInflowLabels(c.symbol, longName, unit));
    });
    EXPECT_EQ(outcome.out, "") << c.symbol;
    EXPECT_EQ(longName, Field(c.longName)) << c.symbol;
    EXPECT_EQ(unit, Field(c.unit)) << c.symbol;
  }
}

TEST(InflowLabels, UnknownSymbolIsReportedAndLabelledNotFatal) {
  struct Case {
    const char* symbol;
    const char* shown;
  };
  // Case matters and a leading blank is part of the symbol; the report drops
  // trailing blanks and then moves leading ones to the end.
  const Case cases[] = {
      {"Temp", "Temp"}, {"XYZ   ", "XYZ"}, {" VOL", "VOL "}, {"  ph  ", "ph  "}, {"", ""},
  };
  for (const Case& c : cases) {
    std::string longName, unit;
    bool ok = false;
    const auto outcome =
        testsupport::Capture([&] { ok = getTovralInflowLabels(c.symbol, longName, unit); });
    // An unknown symbol still counts as success: the caller gets placeholder labels and one
    // printed line, so the return value does not tell the two outcomes apart.
    EXPECT_TRUE(ok);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.out, std::string("    getTovralInflowLabels:  stream header label '") +
                               c.shown + "' not recognized.\n")
        << '"' << c.symbol << '"';
    EXPECT_EQ(longName, Field("Unrecognized"));
    EXPECT_EQ(unit, Field("Unknown"));
  }
}

TEST(InflowLabels, ForcingFieldNames) {
  std::string config, data;
  ASSERT_TRUE(GetPNForcingFieldName(1, config, data));
  EXPECT_EQ(config, Field("pelunaFConfig3D"));
  EXPECT_EQ(data, Field("pelunaFData3D"));
  ASSERT_TRUE(GetPNForcingFieldName(2, config, data));
  EXPECT_EQ(config, Field("pelunaFConfigBNDRY"));
  EXPECT_EQ(data, Field("pelunaFDataBNDRY"));
  // Only types 1 and 2 exist. For others the function returns false and leaves both strings as
  // they were.
  for (int type : {0, 3, -1}) {
    std::string c = "config", d = "data";
    EXPECT_FALSE(GetPNForcingFieldName(type, c, d)) << type;
    EXPECT_EQ(c, "config");
    EXPECT_EQ(d, "data");
  }
}

}  // namespace
