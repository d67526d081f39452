/*
 * Checks the helpers that spell out symbols such as "NH4+" without special characters, and those
 * that find fields separated by blanks. AlphaNumString returns a fixed width of 512 characters, so
 * the expected texts are padded to match. Input that cannot be handled ends in a stop;
 * testsupport::Capture turns that into an outcome holding the stop message, the exit status and
 * the printed lines.
 */
#include "common/stringops.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace {

using stringops::AlphaNumString;
using stringops::IsHorizWhiteSpace;
using stringops::LastLocnOfField;
using stringops::NumberOfFields;

// The text must not exceed 512 characters: the subtraction is unsigned and would wrap round to a
// huge count.
std::string Width512(const std::string& text) { return text + std::string(512 - text.size(), ' '); }

TEST(StringOps, AlphaNumStringSpellsOutSpecialCharacters) {
  struct Case {
    const char* given;
    const char* expected;
  };
  // Each special character becomes two: "(" gives _X, ")" gives _Y, "+" gives _p and "-" gives _m.
  // Outer blanks go, but a blank between characters stays, as in "a b-c d".
  const Case cases[] = {
      {"Fe(OH)3", "Fe_XOH_Y3"},
      {"NH4+", "NH4_p"},
      {"H2PO4-", "H2PO4_m"},
      {"N+III", "N_pIII"},
      {"Fe2(OH)2+4", "Fe2_XOH_Y2_p4"},
      {"AsS(OH)(HS)-", "AsS_XOH_Y_XHS_Y_m"},
      {"CO2(g)", "CO2_Xg_Y"},
      {"e-", "e_m"},
      {"SALINITY", "SALINITY"},
      {"  SALINITY", "SALINITY"},
      {"  NH4+  ", "NH4_p"},
      {"a b-c d", "a b_mc d"},
      {"", ""},
      {"     ", ""},
  };
  for (const Case& c : cases) {
    const std::string result = AlphaNumString(c.given);
    EXPECT_EQ(result, Width512(c.expected)) << '"' << c.given << '"';
  }
}

TEST(StringOps, AlphaNumStringFillsTheWidthExactly) {
  // 256 "(" spell out to exactly 512 characters; one more does not fit.
  EXPECT_EQ(AlphaNumString(std::string(256, '(')), [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += "_X";
    return s;
  }());

  // The input of 257 characters is short enough in itself; it is the spelled-out text of 514 that
  // does not fit. Hence the stop marked [2], not the [1] for an input that is too long.
  const auto outcome = testsupport::Capture([] { AlphaNumString(std::string(257, '(')); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, "AlphaNumString: string variable too small for holding result. [2]");
  EXPECT_NE(outcome.exitStatus, 0);
  EXPECT_EQ(testsupport::Lines(outcome.out),
            (std::vector<std::string>{
                " AlphaNumString: modified string too large for string variable. An adjustment to this",
                "    procedure is required to increase the length of the result string."}));
}

TEST(StringOps, AlphaNumStringRefusesTextsLongerThanItsWidth) {
  // Trailing blanks do not count; leading blanks do.
  EXPECT_EQ(AlphaNumString(std::string(512, 'x') + "   "), std::string(512, 'x'));
  // Both texts end at character 513. The second would fit without its leading blank, so its
  // refusal shows that the length is checked before leading blanks are dropped.
  for (const std::string& given : {std::string(513, 'x'), " " + std::string(512, 'x')}) {
    const auto outcome = testsupport::Capture([&] { AlphaNumString(given); });
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.stopMessage,
              "AlphaNumString:  string variable too small for holding result. [1]");
    EXPECT_EQ(testsupport::Lines(outcome.out),
              (std::vector<std::string>{
                  " AlphaNumString: input string is longer than can be handled.",
                  "    A programming change is required in this procedure to increase the length of",
                  "    the result string."}));
  }
}

TEST(StringOps, LastLocnOfField) {
  // Positions count from 1: "Ca" lies at 3 to 4 and "2.0" at 6 to 8. The result is the field's
  // last position, whether a blank or the end of the text follows, and a start already on that
  // position returns itself.
  const std::string line = "  Ca 2.0";
  ASSERT_EQ(line.size(), 8u);
  EXPECT_EQ(LastLocnOfField(line, 3), 4);
  EXPECT_EQ(LastLocnOfField(line, 6), 8);
  EXPECT_EQ(LastLocnOfField(line, 8), 8);
  // A tab belongs to the field.
  EXPECT_EQ(LastLocnOfField("ab\tcd e", 1), 5);
}

TEST(StringOps, LastLocnOfFieldStopsOutsideTheText) {
  const std::string line = "  Ca 2.0";
  struct Case {
    int start;
    std::vector<std::string> lines;
    const char* stop;
  };
  // Starts 9 and 0 lie just outside the valid range of 1 to 8. The first report gives the length
  // as well as the start, the other only the start.
  const Case cases[] = {
      {9,
       {"    LastLocnOfField:  given start location > string length", "      strLen = 8   startLocn = 9"},
       "LastLocnOfField:  start locn > str len"},
      {0, {"    LastLocnOfField:  given start location <= 0", "      startLocn = 0"},
       "LastLocnOfField:  start locn <= 0"},
      {-3, {"    LastLocnOfField:  given start location <= 0", "      startLocn = -3"},
       "LastLocnOfField:  start locn <= 0"},
  };
  for (const Case& c : cases) {
    const auto outcome = testsupport::Capture([&] { LastLocnOfField(line, c.start); });
    EXPECT_TRUE(outcome.stopped) << c.start;
    EXPECT_EQ(outcome.stopMessage, c.stop);
    EXPECT_NE(outcome.exitStatus, 0);
    EXPECT_EQ(testsupport::Lines(outcome.out), c.lines);
  }
  // An empty text has no start position at all.
  const auto empty = testsupport::Capture([] { LastLocnOfField("", 1); });
  // Start 1 already exceeds the length 0, so the upper limit is the one that stops the call.
  EXPECT_EQ(empty.stopMessage, "LastLocnOfField:  start locn > str len");
}

TEST(StringOps, NumberOfFieldsSplitsOnBlanksOnly) {
  // A run of blanks separates once, and outer blanks add no field. Tab and comma stay inside a
  // field, so "Ca,2.0 x" splits only at its blank.
  EXPECT_EQ(NumberOfFields("  Ca 2.0"), 2);
  EXPECT_EQ(NumberOfFields("     Ca      2.0    "), 2);
  EXPECT_EQ(NumberOfFields("Ca\t2.0"), 1);
  EXPECT_EQ(NumberOfFields("Ca,2.0 x"), 2);
  EXPECT_EQ(NumberOfFields(""), 0);
  EXPECT_EQ(NumberOfFields("    "), 0);
}

TEST(StringOps, OnlyTheBlankIsHorizontalWhiteSpace) {
  EXPECT_TRUE(IsHorizWhiteSpace(' '));
  EXPECT_FALSE(IsHorizWhiteSpace('\t'));
  EXPECT_FALSE(IsHorizWhiteSpace('\0'));
  EXPECT_FALSE(IsHorizWhiteSpace(','));
}

}  // namespace
