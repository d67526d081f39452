// The organic components section of the geochemistry file read into the
// organic-compound constants: the tables matched to the listed groups, the
// edge counts, and the values refused or stopped on.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "outputlines.hpp"
#include "support/testsupport.hpp"
#include "tools/wqtext/geochemsections.hpp"

namespace {

using pnlayout::OrgCompConsts;
using pnlayout::OrgCompSlot;
using testsupport::Capture;
using wqtexttest::HasLine;
using Strings = std::vector<std::string>;

const std::string kOrgCompFile = std::string(WQTEXT_TEST_DATA) + "/geochem_orgcomp.txt";

struct Read {
  bool ok = false;
  testsupport::Outcome outcome;
  std::string next;  // the line after the section
};

// Reads the section of a file whose keyword line and the line after it are
// passed over first, as the geochemistry file's walker does.
Read ReadFile(const std::string& path, OrgCompConsts& oc) {
  listdirected::Input file;
  EXPECT_EQ(file.Open(path), 0);
  file.Skip(2);
  Read r;
  r.outcome = Capture([&] { r.ok = geochemsections::READORGANICCOMPONENTS(file, oc); });
  if (!r.outcome.stopped) file.ReadLine(r.next);
  return r;
}

Read ReadText(const std::string& text, OrgCompConsts& oc) {
  testsupport::TempDir dir;
  return ReadFile(dir.Write("g.txt", text), oc);
}

// A section with 2 components: their names, the group count and list, the
// two tables and the header (the names by default).
std::string Section(const std::string& names, const std::string& groups, const std::string& limits,
                    const std::string& params, const std::string& header = "") {
  return "ORGANIC COMPONENTS\n---\nheading\n2\n" + names + "\n" + groups + "\nheading\nGroup " +
         (header.empty() ? names : header) + "\n" + limits + "heading\n" + params;
}

std::string Block(int group, float base) {
  std::string b = std::to_string(group) + "\n";
  for (int k = 0; k < 5; ++k) {
    const float v = base + static_cast<float>(k);
    b += std::to_string(v) + " " + std::to_string(v + 0.5F) + "\n";
  }
  return b;
}

TEST(OrganicComponents, TablesFollowTheListedGroups) {
  OrgCompConsts oc;
  oc.KX.fill(7.0F);  // cleared by the section
  const Read r = ReadFile(kOrgCompFile, oc);
  ASSERT_TRUE(r.ok) << r.outcome.out;
  EXPECT_EQ(r.outcome.out, " Given algal line is not a simulated algal group of interest:            3\n");
  EXPECT_EQ(r.next, "TRACER");
  EXPECT_EQ(oc.noch, 2);
  const std::string blank12(12, ' ');
  EXPECT_EQ(oc.aoch[0], "Fe" + std::string(10, ' '));
  EXPECT_EQ(oc.aoch[1], "Mn" + std::string(10, ' '));
  EXPECT_EQ(oc.aoch[4], blank12);

  OrgCompConsts expected;
  expected.noch = 2;
  expected.aoch = oc.aoch;
  // Line m of a block (KX, UXmax, IXmax, IXmin, Xo) holds m + 0.1 c for group
  // 1 and 10 + m + 0.1 c for group 3, component c.
  const std::array<std::array<float, 35>*, 5> matrices{&expected.KX, &expected.UXmax, &expected.IXmax,
                                                        &expected.IXmin, &expected.Xo};
  for (std::size_t m = 0; m < matrices.size(); ++m) {
    for (int c = 1; c <= 2; ++c) {
      const float v = static_cast<float>(m) + 0.1F * static_cast<float>(c);
      (*matrices[m])[OrgCompSlot(c, 1)] = v;
      (*matrices[m])[OrgCompSlot(c, 3)] = 10.0F + v;
    }
  }
  expected.ChmLimitationModel[OrgCompSlot(1, 1)] = 1;
  expected.ChmLimitationModel[OrgCompSlot(2, 1)] = 2;
  expected.ChmLimitationModel[OrgCompSlot(1, 3)] = 4;
  expected.ChmLimitationModel[OrgCompSlot(2, 3)] = 5;
  const std::array<const std::array<float, 35>*, 5> got{&oc.KX, &oc.UXmax, &oc.IXmax, &oc.IXmin, &oc.Xo};
  for (std::size_t m = 0; m < got.size(); ++m) {
    for (std::size_t k = 0; k < 35; ++k) EXPECT_FLOAT_EQ((*got[m])[k], (*matrices[m])[k]) << m << " " << k;
  }
  EXPECT_EQ(oc.ChmLimitationModel, expected.ChmLimitationModel);

  // A second occurrence with one component replaces the names and tables.
  const Read again = ReadText("ORGANIC COMPONENTS\n---\nheading\n1\nZn\n1\n2\nheading\nGroup Zn\n2 9\nheading\n2\n1\n2\n3\n4\n5\n", oc);
  ASSERT_TRUE(again.ok) << again.outcome.out;
  EXPECT_EQ(oc.noch, 1);
  EXPECT_EQ(oc.aoch[0], "Zn" + std::string(10, ' '));
  EXPECT_EQ(oc.aoch[1], blank12);
  EXPECT_EQ(oc.KX[OrgCompSlot(1, 1)], 0.0F);
  EXPECT_EQ(oc.KX[OrgCompSlot(1, 2)], 1.0F);
  EXPECT_EQ(oc.Xo[OrgCompSlot(1, 2)], 5.0F);
  EXPECT_EQ(oc.ChmLimitationModel[OrgCompSlot(1, 2)], 9);
  EXPECT_EQ(oc.ChmLimitationModel[OrgCompSlot(1, 3)], 0);
}

TEST(OrganicComponents, TablesInAnotherOrderAndEdgeCounts) {
  // Groups 2 and 5; the parameter table lists 5 first, which is skipped, and
  // then expects 5 after 2.
  OrgCompConsts oc;
  Read r = ReadText(Section("Fe Mn", "2\n2 5", "2 1 1\n5 2 2\n", Block(5, 50) + Block(2, 20) + Block(5, 60)), oc);
  ASSERT_TRUE(r.ok) << r.outcome.out;
  EXPECT_EQ(r.outcome.out, "");
  EXPECT_EQ(oc.KX[OrgCompSlot(1, 2)], 20.0F);
  EXPECT_EQ(oc.Xo[OrgCompSlot(2, 2)], 24.5F);
  EXPECT_EQ(oc.KX[OrgCompSlot(1, 5)], 60.0F);
  EXPECT_EQ(oc.ChmLimitationModel[OrgCompSlot(2, 5)], 2);
  EXPECT_EQ(oc.ChmLimitationModel[OrgCompSlot(3, 5)], 0);  // beyond the count

  // A count of 0 reads only its line: everything else keeps its values.
  oc.aoch[0] = "kept";
  r = ReadText("ORGANIC COMPONENTS\n---\nheading\n0 components\nnext line\n", oc);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.next, "next line");
  EXPECT_EQ(oc.noch, 0);
  EXPECT_EQ(oc.aoch[0], "kept");
  EXPECT_EQ(oc.KX[OrgCompSlot(1, 2)], 20.0F);

  // No group of interest: the count becomes 0, the tables are cleared.
  r = ReadText("ORGANIC COMPONENTS\n---\nheading\n2\nFe Mn\n0\n\nheading\nGroup\nheading\nnext line\n", oc);
  ASSERT_TRUE(r.ok) << r.outcome.out;
  EXPECT_EQ(oc.noch, 0);
  EXPECT_EQ(oc.aoch[1], "Mn" + std::string(10, ' '));
  EXPECT_EQ(oc.KX, (std::array<float, 35>{}));
  EXPECT_EQ(oc.ChmLimitationModel, (std::array<int, 35>{}));
  EXPECT_EQ(r.next, "next line");
}

TEST(OrganicComponents, RefusalsAndStops) {
  struct Case {
    std::string text;
    bool stopped;
    std::string stop;   // the stop message when stopped
    Strings lines;      // lines the output holds
  };
  const std::string limits = "1 1 1\n";
  const std::string params = Block(1, 1);
  const std::vector<Case> cases = {
      {"ORGANIC COMPONENTS\n---\nheading\n6\n", true, "Stop - Program terminated.",
       {" Current input for OrgChm is limited to 5 inputs, please extend"}},
      {Section("Fe Mn", "1\n1", limits, params, "Fe Zn"), true, "STOPPING", {" Given org chm cmp is not matching"}},
      {Section("Fe Mn", "1\n1", limits, params, "fe Mn"), true, "STOPPING", {" Given org chm cmp is not matching"}},
      {"ORGANIC COMPONENTS\n---\nheading\ntwo\n", false, "", {"    Group: Organic Component", "    Constant name: noch"}},
      {"ORGANIC COMPONENTS\n---\nheading\n", false, "", {"    Constant name: noch"}},
      // Names become parts of identifiers and file names: refused, not cut.
      {Section("Fe Manganese12345", "1\n1", limits, params), false, "",
       {" READORGANICCOMPONENTS:  the organic component name 'Manganese12345' has 14 characters; at most 12 are "
        "allowed."}},
      {Section("Fe 'M/n'", "1\n1", limits, params), false, "",
       {" READORGANICCOMPONENTS:  the organic component name 'M/n' may hold only letters, digits and the characters "
        "()+-_"}},
      // Group numbers index the tables.
      {Section("Fe Mn", "1\n8", limits, params), false, "",
       {" READORGANICCOMPONENTS:  phytoplankton group 8 is not a group number (1 to 7)."}},
      {Section("Fe Mn", "8\n1 2 3 4 5 6 7 1", limits, params), false, "",
       {" READORGANICCOMPONENTS:  at most 7 phytoplankton groups can be listed; 8 are given."}},
      // A table line that cannot be read is reported, not passed over.
      {Section("Fe Mn", "1\n1", "1 1 x\n", params), false, "",
       {"    Constant name: ChmLimitationModel", "    Iteration:    1"}},
      {Section("Fe Mn", "1\n1", limits, "1\n0.1 0.2\n0.1 bad\n"), false, "", {"    Constant name: UXmax"}},
  };
  for (const Case& c : cases) {
    OrgCompConsts oc;
    const Read r = ReadText(c.text, oc);
    EXPECT_EQ(r.outcome.stopped, c.stopped) << c.text << "\n" << r.outcome.out;
    EXPECT_FALSE(r.ok) << c.text;
    if (c.stopped) {
      EXPECT_EQ(r.outcome.stopMessage, c.stop);
      EXPECT_NE(r.outcome.exitStatus, 0);
    }
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(r.outcome.out, line)) << c.text << "\n" << r.outcome.out;
  }
}

}  // namespace
