// The geochemistry text file: its walker, the element sections and their
// failures.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "tools/wqtext/pelunageochempreproc.hpp"

namespace {

using pelunaConfigPreproc::GeochemSectionsFound;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

const std::string kFixture = std::string(WQTEXT_TEST_DATA) + "/geochem.txt";

struct Read {
  pnlayout::Constants constants;
  GeochemSectionsFound found;
  testsupport::Outcome outcome;
};

Read ReadFile(const std::string& path) {
  Read r;
  r.outcome = Capture(
      [&] { EXPECT_TRUE(pelunaGeochemPreproc::readPelunaGeochem(path + "   ", r.constants, r.found, nullptr)); });
  return r;
}

Read ReadText(const std::string& text) {
  testsupport::TempDir dir;
  return ReadFile(dir.Write("geo.txt", text));
}

std::array<bool, 12> Flags(const GeochemSectionsFound& f) {
  return {f.tracer,  f.oxygen, f.bacteria,  f.cnp,  f.iron,     f.manganese,
          f.arsenic, f.sulfur, f.aluminium, f.zinc, f.database, f.organic};
}

TEST(GeochemFile, EverySectionOfTheFixture) {
  const Read r = ReadFile(kFixture);
  ASSERT_FALSE(r.outcome.stopped) << r.outcome.out;
  EXPECT_EQ(Flags(r.found),
            (std::array<bool, 12>{true, true, true, true, true, true, true, true, true, true, false, false}));
  // Each non-comment step echoes its first word; "EOF" ends the file.
  EXPECT_EQ(Lines(r.outcome.out),
            (Strings{"    TRACER", "    DISSOLVED", "    CNP", "    BACTERIA", "    IRON", "    MANGANESE",
                     "    ARSENIC", "    SULPHUR", "    ALUMINIUM", "    ZINC", "    EOF"}));
  const auto& m = r.constants.bacMetals;
  EXPECT_EQ(m.colour.TracerDecayRate, 0.05F);
  EXPECT_EQ(m.colour.TracerSetVel, 0.5F);
  EXPECT_EQ(m.bac.KDOB, 0.3F);
  EXPECT_EQ(m.bac.Tsta, 20.0F);
  EXPECT_EQ(m.bac.kOCBs, 0.17F);
  EXPECT_EQ(m.bac.PbPOC, (std::array<float, 2>{0.8F, 0.2F}));
  EXPECT_EQ(m.bac.PbDOC, (std::array<float, 2>{0.9F, 0.1F}));
  EXPECT_EQ(m.fe.kFeOb, 0.3F);
  EXPECT_EQ(m.fe.tcFe, 0.08F);
  EXPECT_EQ(m.mn.vR, 1.1F);
  EXPECT_EQ(m.as.K_O, 2.6F);
  EXPECT_EQ(m.su.tc, 3.7F);
  EXPECT_EQ(m.tcAl, 0.09F);
  EXPECT_EQ(m.tcZn, 0.11F);
  const auto& o = r.constants.oxygenNutrients;
  EXPECT_EQ(o.dissolvedOxygen.PCmax, 2.5F);
  EXPECT_EQ(o.dissolvedOxygen.prc, 0.1F);
  EXPECT_EQ(o.dissolvedOxygen.vON, 0.0F);  // no section fills it
  EXPECT_EQ(o.cnp.POCmax, (std::array<float, 2>{0.07F, 0.001F}));
  EXPECT_EQ(o.cnp.POMDiameter, (std::array<float, 2>{1.0e-5F, 2.0e-5F}));
  EXPECT_EQ(o.cnp.DONmax, (std::array<float, 2>{0.12F, 0.004F}));
  EXPECT_EQ(o.cnp.KeDOC, (std::array<float, 2>{0.05F, 0.06F}));
  EXPECT_EQ(o.cnp.kSWNP, 0.004F);
  EXPECT_EQ(o.cnp.Kad2PO4, 0.8F);
  EXPECT_EQ(o.cnp.Kad3PO4, 0.0F);
  EXPECT_EQ(o.cnp.YNH, 3.43F);
  EXPECT_EQ(o.cnp.alpPOM, (std::array<float, 2>{0.0F, 0.0F}));
}

TEST(GeochemFile, KeywordsSelectTheirSections) {
  struct Case {
    std::string text;
    float decay;              // the tracer's decay rate afterwards
    std::array<bool, 2> set;  // tracer, oxygen flags
  };
  const std::vector<Case> cases = {
      {"", 0.0F, {false, false}},
      {"! only a comment\n\n", 0.0F, {false, false}},
      // A blank first word matches no section.
      {",x\n", 0.0F, {false, false}},
      {",TRACER\n-\n1\n2\n", 0.0F, {false, false}},
      // A keyword alone takes its second word from the next line, and one more
      // line is passed over before the values.
      {"TRACER\nsecond word\nskipped\n7\n8\n", 7.0F, {true, false}},
      // A section read twice keeps its later values.
      {"TRACER x\n-\n1\n2\nTRACER x\n-\n3\n4\n", 3.0F, {true, false}},
      {"tracer x\n-\n1\n2\n", 0.0F, {false, false}},
      {"ENDFILE\nTRACER x\n-\n1\n2\n", 0.0F, {false, false}},
      {"DISSOLVED\nOXYGEN\n-\n1\n2\n3\n4\n5\n6\n7\n", 0.0F, {false, true}},
      {"DISSOLVED x\n-\n1\n", 0.0F, {false, false}},
      {"OXYGEN\n-\n-\n1\n2\n3\n4\n5\n6\n7\n", 0.0F, {false, true}},
      // A comment swallows the first word of the next line with it.
      {"!\nTRACER x\n-\n1\n2\n", 0.0F, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Read r = ReadText(c.text);
    EXPECT_FALSE(r.outcome.stopped) << r.outcome.out;
    EXPECT_EQ(r.constants.bacMetals.colour.TracerDecayRate, c.decay);
    EXPECT_EQ(r.found.tracer, c.set[0]);
    EXPECT_EQ(r.found.oxygen, c.set[1]);
  }
  // "CNP" with no second word (a slash ends the step's read) or with
  // "CYCLING" selects the section; with another word nothing.
  const Read other = ReadText("CNP PARAMETERS\n-\n-\n1\n");
  EXPECT_FALSE(other.outcome.stopped);
  EXPECT_FALSE(other.found.cnp);
  const Read alone = ReadText("CNP /\n-\n-\n");
  EXPECT_TRUE(alone.outcome.stopped);
  EXPECT_NE(alone.outcome.out.find("    Group: CNP\n"), std::string::npos) << alone.outcome.out;
}

TEST(GeochemFile, AValueThatCannotBeReadNamesGroupConstantFileAndLine) {
  testsupport::TempDir dir;
  struct Case {
    std::string text;
    Strings report;  // the lines after "Reading error encountered" and Category
  };
  const std::string iron = "IRON x\n-\n1\n2\n3\n";
  const std::vector<Case> cases = {
      {iron + "abc\n",
       {"    Group: Iron", "    Constant name: kFeRpr", "    File: FILE, line 6: 'abc' is not a valid real number"}},
      {iron + "4\n5\nx\n",
       {"    Group: Iron", "    Constant name: kFeO2", "    File: FILE, line 8: 'x' is not a valid real number"}},
      {"SULFUR x\n-\n1\n2\n3\n4\n5\n",
       {"    Group: Sulfur", "    Constant name: K_SuO", "    File: FILE ends after line 7"}},
      // Inside a section no line is a comment.
      {"ZINC x\n-\n# zinc\n",
       {"    Group: Zinc", "    Constant name: tcZn", "    File: FILE, line 3: '#' is not a valid real number"}},
      // The CNP section's headings may meet the end of the file; its next
      // value then fails.
      {"CNP CYCLING\n-\n", {"    Group: CNP", "    Constant name: POCmax", "    File: FILE ends after line 2"}},
      // Values that are no numbers, or that no lake can have.
      {"DISSOLVED OXYGEN\n-\n2.5\n-2.667\n",
       {"    Group: Dissolved Oxygen", "    Constant name: YOC",
        "    File: FILE, line 4: -2.667000E+00 cannot be used: it must not be negative"}},
      {"DISSOLVED OXYGEN\n-\nnan\n",
       {"    Group: Dissolved Oxygen", "    Constant name: PCmax",
        "    File: FILE, line 3: NaN cannot be used: it must be a finite number"}},
      {"BACTERIA x\n-\n-\n0.3\n0.4\n-\n0.5\n0.5\n-\n-\n0\n",
       {"    Group: Bacteria", "    Constant name: vT",
        "    File: FILE, line 11: 0.000000E+00 cannot be used: it must be positive"}},
      {"BACTERIA x\n-\n-\n0.3\n0.4\n-\n0.5\n0.5\n-\n-\n1.0\n-\n20\n-\n28\n-\n38\n",
       {"    Group: Bacteria", "    Constant name: vT",
        "    File: FILE, line 11: 1.000000E+00 cannot be used: the temperature function cannot be fitted to a base "
        "of 1 (give a base other than 1, or its coefficients directly with Tsta, Topt and Tmax all negative)"}},
      {iron + "-inf\n",
       {"    Group: Iron", "    Constant name: kFeRpr",
        "    File: FILE, line 6: -Infinity cannot be used: it must be a finite number"}},
      {"BACTERIA x\n-\n-\n0.3\n0.4\n-\n0.5\nlast\n",
       {"    Group: Bacteria", "    Constant name: fanBs",
        "    File: FILE, line 8: 'last' is not a valid real number"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = dir.Write("g.txt", c.text);
    Read r;
    r.outcome = Capture([&] { pelunaGeochemPreproc::readPelunaGeochem(path, r.constants, r.found, nullptr); });
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_EQ(r.outcome.exitStatus, zlt::kExitFailure);
    Strings expected{" Reading error encountered", "    Category: Peluna Constants"};
    for (std::string line : c.report) {
      if (const auto at = line.find("FILE"); at != std::string::npos) line.replace(at, 4, path);
      expected.push_back(line);
    }
    expected.insert(expected.end(), {"", " InputAndCheck:  error during read of constants/parameters input file",
                                     "                 input file name:  " + path, "",
                                     " Stop due to fatal read error of consts/params input file"});
    Strings lines = Lines(r.outcome.out);
    lines.erase(lines.begin());  // the echo of the keyword
    EXPECT_EQ(lines, expected);
  }
  // A heading of the bacteria section at the end of the file is a failure
  // no reader tests for.
  const Read skip = ReadText("BACTERIA x\n-\n");
  EXPECT_EQ(skip.outcome.exitStatus, zlt::kExitUntested);
}

TEST(GeochemFile, OpeningAndTheOtherSections) {
  const Read missing = ReadFile("/nonexistent/geo.txt");
  EXPECT_TRUE(missing.outcome.stopped);
  EXPECT_EQ(missing.outcome.stopMessage, "CheckFileIOStatus: fatal file operation error");
  EXPECT_NE(missing.outcome.out.find("open file '/nonexistent/geo.txt'"), std::string::npos) << missing.outcome.out;
  EXPECT_NE(missing.outcome.out.find("invoked by readPelunaGeochem."), std::string::npos);

  // The chemical database needs the caller's stores.
  const Read database = ReadText("GEOCHEMISTRY DATABASE\n-\n");
  EXPECT_TRUE(database.found.database);
  EXPECT_NE(database.outcome.stopMessage.find("no chemical database store is kept for the GEOCHEMISTRY section"),
            std::string::npos)
      << database.outcome.stopMessage;
  // "ORGANIC" needs "COMPONENTS" as its second word.
  const Read organic = ReadText("ORGANIC\n-\nORGANIC x\n");
  EXPECT_FALSE(organic.outcome.stopped);
  EXPECT_FALSE(organic.found.organic);
}

}  // namespace
