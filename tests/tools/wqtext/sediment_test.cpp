// The sediment constants text file: its four sections, the substance blocks
// of the static sediment, the method code of the diagenesis and the reports
// of values that cannot be read.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "tools/wqtext/pelunasedimentpreproc.hpp"

namespace {

using pelunaConfigPreproc::SedSectionRead;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

const std::string kFixture = std::string(WQTEXT_TEST_DATA) + "/sediment.txt";

// What one read leaves behind. Each read starts from fresh constants and flags, so a value from
// one case cannot show up in the next.
struct Read {
  pnlayout::Constants constants;
  SedSectionRead found;
  testsupport::Outcome outcome;
};

// The reader fills the constants and flags through references while its output is captured. A read
// that stops gives no return value to check, so the expectation counts only for reads that finish;
// a stop shows in the outcome, which callers test themselves.
Read ReadFile(const std::string& path) {
  Read r;
  r.outcome = Capture([&] { EXPECT_TRUE(pelunaSedimentPreproc::ReadPelunaSedConstants(path, r.constants, r.found)); });
  return r;
}

// Puts the flags in a fixed order, inorganic, static, dynamic, acid, so that one comparison covers
// all four. The expected arrays below depend on this order.
std::array<bool, 4> Flags(const SedSectionRead& f) {
  return {f.inorganicParticles, f.staticSediment, f.dynamicSediment, f.acidSulfateSoils};
}

TEST(SedimentFile, EverySectionOfTheFixture) {
  const Read r = ReadFile(kFixture);
  // An assertion rather than an expectation: after a stop the later sections would be unread and
  // every check below would fail for the same reason.
  ASSERT_FALSE(r.outcome.stopped) << r.outcome.out;
  EXPECT_EQ(Flags(r.found), (std::array<bool, 4>{true, true, true, true}));
  // Each section found echoes the first word of its keyword pair, in file order, and the end of
  // the file adds ENDFILE.
  EXPECT_EQ(Lines(r.outcome.out), (Strings{"    INORGANIC", "    STATIC", "    DYNAMIC", "    ACID", "    ENDFILE"}));
  const auto& ss = r.constants.ssAss.ss;
  EXPECT_EQ(ss.des, (std::array<float, 6>{2650, 2600, 2500, 2400, 2300, 2200}));
  EXPECT_EQ(ss.diaSS[5], 3.2e-5F);
  EXPECT_EQ(ss.KeSS[0], 0.01F);
  EXPECT_EQ(ss.tcs[3], 0.4F);
  // The section fills des but leaves denSS at its initial zeros.
  EXPECT_EQ(ss.denSS, (std::array<float, 6>{}));

  const auto& s = r.constants.sediment.staticRelease;
  EXPECT_EQ(s.Thetased, 1.05F);
  EXPECT_EQ(s.rSOs, 0.5F);
  EXPECT_EQ(s.KSOs, 2.0F);
  EXPECT_EQ(s.Smppo4, 0.01F);
  EXPECT_EQ(s.KDOSpo4, 1.5F);
  EXPECT_EQ(s.SFe, 0.02F);  // "!---" "Fe" opens the iron block
  EXPECT_EQ(s.SMn, 0.0F);   // "--" "Mn" opens nothing
  EXPECT_EQ(s.SH, 0.03F);
  EXPECT_EQ(s.KDOH, 3.5F);
  EXPECT_EQ(s.SmpdocR, 0.05F);
  EXPECT_EQ(s.KDOSdoc, 1.0F);
  EXPECT_EQ(s.sedOrganicFrac, 0.1F);
  EXPECT_EQ(s.resusKT, 0.5F);

  const auto& d = r.constants.sediment.diagenesis;
  EXPECT_EQ(d.db0, 5.0F);
  EXPECT_EQ(d.imix, 2);
  EXPECT_EQ(d.torteq, 1);
  EXPECT_EQ(d.xl, 20.0F);
  EXPECT_EQ(d.maxnpts, 30);
  EXPECT_EQ(d.docl2dic, 0.5F);
  EXPECT_EQ(d.kapo4, 21.0F);
  EXPECT_EQ(d.ibc2, 1);
  EXPECT_EQ(d.POMVR, 0.2F);
  // The method code is held in five characters, so a four-letter code carries a trailing blank.
  EXPECT_EQ(d.OMImitMethod, "LI_I ");
  EXPECT_EQ(d.OM_top, 5.0F);
  EXPECT_EQ(d.OM_min, 2.0F);
  EXPECT_EQ(d.InitMinDepth, 20.0F);  // 50 is deeper than the sediment column (xl)

  const auto& a = r.constants.ssAss.ass;
  EXPECT_EQ(a.zASS, (std::array<float, 4>{1.1F, 1.2F, 1.3F, 1.4F}));
  EXPECT_EQ(a.flux_bf[3], 5.4F);
  EXPECT_EQ(a.flux_rn[1], 6.2F);
  EXPECT_EQ(a.flux_rn_max[1], 7.2F);
  EXPECT_EQ(a.flux_rw_a[3], 8.4F);
  EXPECT_EQ(a.flux_rw_d[3], 9.4F);
  EXPECT_EQ(a.stoich[0], 1.0F);
  // The last of 21 coefficients, so the whole array has been read and not just its start.
  EXPECT_EQ(a.stoich[20], 21.0F);
}

// The fixture's DYNAMIC SEDIMENT section with another method line and what
// follows it.
std::string Dynamic(const std::string& tail) {
  // The cut runs from the keyword up to the method code, so the tail supplies the code and all
  // that follows; the acid section behind it is dropped. The first LI_I of the fixture must
  // therefore stand after DYNAMIC SEDIMENT.
  const std::string text = testsupport::ReadFile(kFixture);
  const std::size_t from = text.find("DYNAMIC SEDIMENT");
  const std::size_t to = text.find("LI_I");
  return text.substr(from, to - from) + tail;
}

TEST(SedimentFile, KeywordsBlocksAndMethodCodes) {
  testsupport::TempDir dir;
  struct Case {
    std::string text;
    std::array<bool, 4> found;
  };
  // None of these may stop, whether or not a section is found. The second keyword must match in
  // full: PARTICLES opens nothing, while PARTICLE opens the section in the error cases below. The
  // last case is a static section without substance blocks: 1, 2 and 3 are the leading constants,
  // then !--- SEDIMENT leads straight to the closing values, where 0.5 is the porosity and must
  // lie in 0 to 1.
  const std::vector<Case> cases = {
      {"", {false, false, false, false}},
      {"no sections here\nEOF\nSTATIC SEDIMENT\n", {false, false, false, false}},
      {"INORGANIC PARTICLES\n", {false, false, false, false}},
      // A comment word alone swallows the first word of the next line.
      {"!\nSTATIC SEDIMENT\n", {false, false, false, false}},
      // The pair may stand on two lines.
      {"STATIC\nSEDIMENT\n-\n-\n1\n-\n2\n3\n-\n!--- SEDIMENT\n0.4\n0.5\n6\n7\n", {false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Read r = ReadFile(dir.Write("s.txt", c.text));
    EXPECT_FALSE(r.outcome.stopped) << r.outcome.out;
    EXPECT_EQ(Flags(r.found), c.found);
  }

  struct Method {
    std::string tail;
    std::string code;
    std::array<float, 4> om;  // OM_top, OM_min, OM_cf, InitMinDepth
  };
  // The code decides which values are read. CO_I takes the top value alone, EX_I adds OM_cf from
  // the same line, and LI_I adds OM_min and then a depth from the next line; 12 is kept because it
  // is less than the xl of 20. An unknown code is cut to five characters and the 4.0 after it is
  // left unread, without a stop.
  const std::vector<Method> methods = {
      {"CO_I\n4.0\n", "CO_I ", {4, 0, 0, 0}},
      {"EX_I\n4.0 0.3\n", "EX_I ", {4, 0, 0.3F, 0}},
      {"LI_I\n4.0 1.0\n12.0\n", "LI_I ", {4, 1, 0, 12}},
      {"NONE_OF_THEM\n4.0\n", "NONE_", {0, 0, 0, 0}},
  };
  for (const Method& m : methods) {
    SCOPED_TRACE(m.tail);
    const Read r = ReadFile(dir.Write("d.txt", Dynamic(m.tail)));
    EXPECT_FALSE(r.outcome.stopped) << r.outcome.out;
    const auto& d = r.constants.sediment.diagenesis;
    EXPECT_EQ(d.OMImitMethod, m.code);
    EXPECT_EQ((std::array<float, 4>{d.OM_top, d.OM_min, d.OM_cf, d.InitMinDepth}), m.om);
  }
  // Without a sediment file the method code keeps its NUL characters.
  EXPECT_EQ(pnlayout::DiagenesisConsts{}.OMImitMethod, std::string(5, '\0'));
}

TEST(SedimentFile, AValueThatCannotBeReadNamesGroupConstantPositionAndLine) {
  testsupport::TempDir dir;
  // The closing message prints the file name in a field of 512 characters, filled with blanks. The
  // name must be the s.txt that the loop below writes for each case.
  const std::string padded = [&] {
    std::string name = dir.file("s.txt");
    name.resize(512, ' ');
    return name;
  }();
  // FILE in a report line stands for the path, which is known only once the case has been written.
  // The iteration line appears for array constants only.
  struct Case {
    std::string text;
    Strings report;  // Group, Constant name, [Iteration], where
  };
  const std::vector<Case> cases = {
      {"INORGANIC PARTICLE\n-\n-\n2650\n2600\nabc\n",
       {"    Group: Suspended Solids", "    Constant name: des", "    Iteration:    3",
        "    File: FILE, line 6: 'abc' is not a valid real number"}},
      // A static section that never reaches "!--- SEDIMENT".
      {"STATIC SEDIMENT\n-\n-\n1\n-\n2\n3\n-\nPO4 x\n4\n5\n",
       {"    Group: Sediment", "    Constant name: sedOrganicFrac", "    File: FILE ends after line 11"}},
      {"STATIC SEDIMENT\n-\n-\n1\n-\n2\n3\n-\nH+ x\n4\nx\n",
       {"    Group: Sediment", "    Constant name: KDOH+", "    File: FILE, line 11: 'x' is not a valid real number"}},
      {"DYNAMIC SEDIMENT\n-\n-\n5.0\n2.5\n",
       {"    Group: Dynamic Diagenesis (CANDI)", "    Constant name: imix",
        "    File: FILE, line 5: '2.5' is not a valid integer"}},
      {"DYNAMIC SEDIMENT\n-\n",
       {"    Group: Dynamic Diagenesis (CANDI)", "    Constant name:  comment line ",
        "    File: FILE ends after line 2"}},
      // Values no sediment can have.
      {"STATIC SEDIMENT\n-\n-\nnan\n",
       {"    Group: Sediment", "    Constant name: Thetased",
        "    File: FILE, line 4: NaN cannot be used: it must be a finite number"}},
      {"STATIC SEDIMENT\n-\n-\n0\n",
       {"    Group: Sediment", "    Constant name: Thetased",
        "    File: FILE, line 4: 0.000000E+00 cannot be used: it must be positive"}},
      {"STATIC SEDIMENT\n-\n-\n1.05\n-\n-0.5\n",
       {"    Group: Sediment", "    Constant name: rSOs",
        "    File: FILE, line 6: -5.000000E-01 cannot be used: it must not be negative"}},
      {"STATIC SEDIMENT\n-\n-\n1.05\n-\n0.5\n1.5\n-\nPO4 x\ninf\n",
       {"    Group: Sediment", "    Constant name: Smppo4",
        "    File: FILE, line 10: Infinity cannot be used: it must be a finite number"}},
      {"STATIC SEDIMENT\n-\n-\n1.05\n-\n0.5\n1.5\n-\n!--- SEDIMENT\n0.05\n1.5\n",
       {"    Group: Sediment", "    Constant name: sedPorosity",
        "    File: FILE, line 11: 1.500000E+00 cannot be used: a fraction must lie in 0 to 1"}},
      {"STATIC SEDIMENT\n-\n-\n1.05\n-\n0.5\n1.5\n-\n!--- SEDIMENT\n0.05\nnan\n",
       {"    Group: Sediment", "    Constant name: sedPorosity",
        "    File: FILE, line 11: NaN cannot be used: it must be a finite number"}},
      {"ACID SULFATE\n-\n-\n1\n2\n3\n4\n-\n1\n2\n3\n4\n-\n1\n2\n3\n4\n-\n1\n2\n3\n4\n-\n1\n2\n3\n4\n-\n1 2\n1\n",
       {"    Group: Acid Sulfate Soils", "    Constant name: flux_rn", "    Iteration:    2",
        "    File: FILE ends after line 30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = dir.Write("s.txt", c.text);
    const Read r = ReadFile(path);
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_EQ(r.outcome.stopMessage, "Stop - Program terminated.");
    Strings expected{" Reading error encountered", "    Category: Peluna Constants"};
    // Taken by value, since the placeholder is replaced in the copy and the case table is const.
    for (std::string line : c.report) {
      if (const auto at = line.find("FILE"); at != std::string::npos) line.replace(at, 4, path);
      expected.push_back(line);
    }
    // These lines close the report whatever the constant was. The file name is padded here, but
    // not in the line that gives the position.
    expected.insert(expected.end(), {"", " InputAndCheck:  error during read of constants/parameters input file",
                                     "                 input file name:  " + padded, "",
                                     " Stop due to fatal read error of consts/params input file"});
    Strings lines = Lines(r.outcome.out);
    // Every case must open a section, so that the first line of output is an echo; otherwise this
    // would remove a line of the report itself.
    lines.erase(lines.begin());  // the echo of the keyword
    EXPECT_EQ(lines, expected);
  }
  // A heading of the particle section at the end of the file is a failure no
  // reader tests for.
  const Read heading = ReadFile(dir.Write("h.txt", "INORGANIC PARTICLE\n-\n"));
  EXPECT_EQ(heading.outcome.exitStatus, zlt::kExitUntested);
  // Nothing writes none.txt, so the read stops at opening the file, with a message of its own that
  // names the calling routine instead of a constant.
  const Read missing = ReadFile(dir.file("none.txt"));
  EXPECT_EQ(missing.outcome.stopMessage, "CheckFileIOStatus: fatal file operation error");
  EXPECT_NE(missing.outcome.out.find("invoked by ReadPelunaSedConstants."), std::string::npos);
}

}  // namespace
