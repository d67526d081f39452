// The biological constants file: its sections read into the record of all
// constants, the reports of values and lines that cannot be read, and the
// sections the configured groups cannot do without.
//
// The fixture bioconstants.txt holds every section; each value says where it
// belongs (group * 10000 + variable * 100 + slot, see its header), and each
// value line ends with a note naming its field and slot, by which the tests
// below find the lines they change.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "tools/wqtext/pelunabioconstpreproc.hpp"

namespace {

using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

const std::string kFixture = std::string(WQTEXT_TEST_DATA) + "/bioconstants.txt";

// The lines of the fixture's section `keyword`, from its keyword line to the
// line before the next section (or before "EOF").
Strings SectionOf(const std::string& keyword) {
  const Strings lines = Lines(testsupport::ReadFile(kFixture));
  auto isKeywordLine = [](const std::string& line) {
    return line.find(" section") != std::string::npos && line.rfind("--", 0) != 0;
  };
  auto start = std::find(lines.begin(), lines.end(), keyword + " section");
  EXPECT_NE(start, lines.end()) << keyword;
  auto end = std::find_if(start + 1, lines.end(), [&](const std::string& l) { return isKeywordLine(l) || l == "EOF"; });
  return {start, end};
}

std::string Text(const Strings& lines) {
  std::string text;
  for (const std::string& l : lines) text.append(l).append("\n");
  return text;
}

// The line whose note ends with `note` replaced by `line`.
Strings Replaced(Strings lines, const std::string& note, const std::string& line) {
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.size() >= note.size() && l.compare(l.size() - note.size(), note.size(), note) == 0;
  });
  EXPECT_NE(it, lines.end()) << note;
  if (it != lines.end()) *it = line;
  return lines;
}

Strings Joined(std::initializer_list<Strings> parts) {
  Strings all;
  for (const Strings& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Read {
  std::string path;
  pnlayout::Constants constants;
  testsupport::Outcome outcome;
  bool ok = false;
};

// Reads `text` as a constants file for `config`.
std::unique_ptr<Read> ReadText(const std::string& text, const pnlayout::ConfigValues& config = {}) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("consts.txt", text);
  auto r = std::make_unique<Read>();
  r->path = path;
  r->outcome = Capture([&] { r->ok = pelunaBioConstPreproc::READPELUNACONSTANTS(path, config, r->constants); });
  return r;
}

// The lines written after the section echoes, up to the InputAndCheck report.
Strings Report(const testsupport::Outcome& outcome) {
  Strings lines = Lines(outcome.out);
  const auto first =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("    ", 0) != 0; });
  const auto last = std::find(first, lines.end(), "");
  return {first, last};
}

TEST(BioConstSections, EveryValueLandsInItsSlot) {
  // Spot checks of each item kind; the whole file is checked slot by slot
  // through a simulation file in the writer's test.
  const auto r = ReadText(testsupport::ReadFile(kFixture));
  ASSERT_TRUE(r->ok) << r->outcome.out;
  ASSERT_FALSE(r->outcome.stopped) << r->outcome.out;
  const auto& lp = r->constants.lightPhytoJF;
  const auto& zf = r->constants.zoopFish;
  const auto& bbp = r->constants.benthicBioConPath;
  EXPECT_EQ(lp.general.frac_SWThatIsUVB, 10601.0F);           // a pair of single values
  EXPECT_EQ(lp.phyto.krp[6], 21507.0F);                       // the second value of a pair line
  EXPECT_EQ(bbp.bioCon.algt[3], 70304);                       // an integer
  EXPECT_EQ(zf.zoop.PzPHY[1 + 7 * 2], 41516.0F);              // zooplankton 3 on phytoplankton 2
  EXPECT_EQ(zf.zoop.PzBOD[1 + 2 * 3], 41808.0F);              // minres of zooplankton 4
  EXPECT_EQ(zf.fish.PfMAC[3 + 4 * 2], 51812.0F);              // fish 3 on macroalgae 4
  EXPECT_EQ(bbp.bioCon.vT[7], 71708.0F);                      // jellyfish slot
  EXPECT_EQ(bbp.benthic.IZ[8], 61209.0F);                     // clam 1
  EXPECT_EQ(bbp.path.PathLightInvRate[1 + 3 * 2], 81708.0F);  // pathogen 2, PAR
  EXPECT_EQ(zf.fish.fSpawn[8], 53509.0F);
  EXPECT_EQ(zf.fish.LarvalMigMax, 55201.0F);
  // Slots no section fills.
  EXPECT_EQ(bbp.bioCon.INmin[7], 0.0F);
  EXPECT_EQ(bbp.bioCon.Sop[8], 0.0F);
  EXPECT_EQ(bbp.benthic.Vmax[5], 0.0F);
}

TEST(BioConstSections, ValuesAndLinesThatCannotBeRead) {
  struct Case {
    std::string what;
    Strings file;
    Strings report;     // the lines before the InputAndCheck report, then
    std::string where;  // the file and where it ended or the text found
  };
  const std::string light = "LIGHT x\nskipped\nheading\n";
  const Strings phyto = SectionOf("PHYTOPLANKTON");
  const Strings fish = SectionOf("FISH");
  const Strings benthic = SectionOf("BENTHIC");
  auto failure = [](const std::string& group, const std::string& name, const std::string& iteration = "") {
    Strings lines{" Reading error encountered", "    Category: Peluna Constants", "    Group: " + group,
                  "    Constant name: " + name};
    if (!iteration.empty()) lines.push_back("    Iteration: " + iteration);
    return lines;
  };
  const std::vector<Case> cases = {
      // A band's fraction taken from the next line shifts the later bands.
      {"light line with one value", Lines(light + "0.1\n0.5 0.2\n0.3 0.4\n0.6 0.7\n"),
       failure("General", "base_UVBext"), " ends after line 7"},
      {"tested skip at the end of the file",
       {phyto.begin(), phyto.begin() + 3 + 7 + 1 + 7 + 2},
       {" Error while skipping blank input lines after reading Phytoplankton Ycc"},
       " ends after line 20"},
      // A parameter given for five groups: the heading after it is read as a value.
      {"phytoplankton parameter for five groups",
       Joined({{phyto.begin(), phyto.begin() + 3 + 5}, {phyto.begin() + 3 + 7, phyto.end()}}),
       failure("Phytoplankton", "Pmax", "   6"), ", line 9: '--' is not a valid real number"},
      {"non-integer algorithm type", Replaced(phyto, "algt(3)", "2.5"), failure("Phytoplankton", "algt", "   3"),
       ", line 24: '2.5' is not a valid integer"},
      {"jellyfish", Replaced(SectionOf("JELLYFISH"), "ke(1)", "none"), failure("Jellyfish", "ke", "   1"),
       ", line 48: 'none' is not a valid real number"},
      {"zooplankton preference", Replaced(SectionOf("ZOOPLANKTON"), "PzPHY(30)", "x"),
       failure("Zooplankton", "PzPHY", "  10"), ", line 128: 'x' is not a valid real number"},
      {"zooplankton minres", Replaced(SectionOf("ZOOPLANKTON"), "PzBOD(4)", "x"),
       failure("Zooplankton", "minres", "   7"), ", line 211: 'x' is not a valid real number"},
      {"fish minres", Replaced(fish, "PfAUX(4)", "x"), failure("Fish", "minres", "   5"),
       ", line 182: 'x' is not a valid real number"},
      {"fish section ends early",
       {fish.begin(), fish.end() - 1},
       failure("Fish", "LarvalMigMin"),
       " ends after line 229"},
      {"seagrass", Replaced(benthic, "Yes(1)", "x"), failure("Seagrass", "Yes"),
       ", line 7: 'x' is not a valid real number"},
      {"macroalgae", Replaced(benthic, "Vmax(3)", "x"), failure("Macroalgae", "Vmax", "   3"),
       ", line 46: 'x' is not a valid real number"},
      {"clams", Replaced(benthic, "IZ(9)", "x"), failure("Benthic", "IZ", "   4"),
       ", line 199: 'x' is not a valid real number"},
      {"benthic temperature label", Replaced(benthic, "Tsta(17)", "x"), failure("Benthic", "Tsts", "   1"),
       ", line 140: 'x' is not a valid real number"},
      // Two values where three belong: the third comes from the next line,
      // and the third group's line meets a heading.
      {"pathogen line with two values",
       Replaced(SectionOf("PATHOGEN"), "Path.PathMortSalConst, Path.PathMortAlpha and Path.PathMortBeta group 1",
                "1 2"),
       failure("Pathogens", "PathMortSalConst"), ", line 37: '--' is not a valid real number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = ReadText(Text(c.file));
    EXPECT_TRUE(r->outcome.stopped) << r->outcome.out;
    Strings report = c.report;
    report.push_back("    File: " + r->path + c.where);
    EXPECT_EQ(Report(r->outcome), report) << r->outcome.out;
    const Strings lines = Lines(r->outcome.out);
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(lines[lines.size() - 3], "                 input file name:  " + r->path);
    EXPECT_EQ(lines.back(), " Stop due to fatal read error of consts/params input file");
  }
}

TEST(BioConstSections, LinesTheReaderPassesOverOrShifts) {
  // Blank lines are counted by the skips (the two after the keyword line) and
  // passed over by the value reads; comment text after a value is ignored.
  const Strings light = Lines("LIGHT x\n\n\n\n0.1 0.5 NIR band\n\n0.2 0.6\n0.3 0.7\n0.4 0.8 / end\n");
  auto r = ReadText(Text(light));
  ASSERT_TRUE(r->ok) << r->outcome.out;
  const auto& g = r->constants.lightPhytoJF.general;
  EXPECT_EQ((std::vector<float>{g.base_NIRext, g.frac_SWThatIsNIR, g.base_UVBext, g.frac_SWThatIsUVB}),
            (std::vector<float>{0.1F, 0.5F, 0.4F, 0.8F}));

  // A kr line with one value takes krp from the next line, and every later
  // line shifts: the last group's line meets the heading after them.
  r = ReadText(Text(Replaced(SectionOf("PHYTOPLANKTON"), "kr(1) krp(1)", "21301")));
  EXPECT_EQ(r->constants.lightPhytoJF.phyto.krp[0], 21302.0F);
  EXPECT_EQ(r->constants.lightPhytoJF.phyto.kr[1], 21303.0F);
  EXPECT_TRUE(r->outcome.stopped);
  EXPECT_EQ(Report(r->outcome),
            (Strings{" Reading error encountered", "    Category: Peluna Constants", "    Group: Phytoplankton",
                     "    Constant name: kr", "    Iteration:    7",
                     "    File: " + r->path + ", line 267: '--' is not a valid real number"}));
}

TEST(BioConstSections, SpawningFractions) {
  const Strings fish = SectionOf("FISH");
  struct Case {
    std::string nspawn;
    int filled;  // fractions read from the fraction line
  };
  for (const Case& c : {Case{"3.7", 3}, Case{"0", 0}, Case{"-2", 0}, Case{"9", 9}}) {
    SCOPED_TRACE(c.nspawn);
    const auto r = ReadText(Text(Replaced(fish, "Nspawn(1)", c.nspawn)));
    ASSERT_TRUE(r->ok && !r->outcome.stopped) << r->outcome.out;
    const auto& f = r->constants.zoopFish.fish;
    for (int d = 0; d < 9; ++d) EXPECT_EQ(f.fSpawn[d], d < c.filled ? 53501.0F + d : 0.0F) << d;
    EXPECT_EQ(f.EggStickyTime, 53601.0F);  // the fraction line is used up in every case
  }

  // A section read twice starts its fractions again.
  const auto twice = ReadText(Text(Joined({fish, Replaced(fish, "Nspawn(1)", "2")})));
  ASSERT_TRUE(twice->ok);
  EXPECT_EQ(twice->constants.zoopFish.fish.fSpawn[1], 53502.0F);
  EXPECT_EQ(twice->constants.zoopFish.fish.fSpawn[2], 0.0F);

  // More spawning days than fractions can be held: refused, not cut.
  const auto many = ReadText(Text(Replaced(fish, "Nspawn(1)", "12")));
  EXPECT_TRUE(many->outcome.stopped);
  EXPECT_EQ(Report(many->outcome), (Strings{" 12 spawning days given, but at most 9 spawning fractions can be held",
                                            " Reading error encountered", "    Category: Peluna Constants",
                                            "    Group: Fish", "    Constant name: fSpawn",
                                            "    File: " + many->path + ", line 212"}));
}

// The fixture's lines with a LIGHT section a lake can have (the fixture's
// own values are no fractions), as a configuration with light-using groups
// needs.
Strings WithPhysicalLight(Strings lines) {
  for (const char* band : {"NIR", "PAR", "UVA", "UVB"}) {
    lines = Replaced(lines, std::string(band) + " band", "0.5  0.25    " + std::string(band) + " band");
  }
  return lines;
}

TEST(BioConstSections, SectionsTheConfiguredGroupsNeed) {
  const Strings light = WithPhysicalLight(SectionOf("LIGHT"));
  pnlayout::ConfigValues none;
  pnlayout::ConfigValues all;
  all.nphy = 2;
  all.njel = 1;
  all.nzoo = 1;
  all.nfsh = 1;
  all.ninv = 3;
  all.npath = 1;
  auto with = [](auto set) {
    pnlayout::ConfigValues c;
    set(c);
    return c;
  };
  struct Case {
    std::string what;
    Strings file;
    pnlayout::ConfigValues config;
    Strings missing;  // keywords named, in order
  };
  const std::string quotedPathogen = "'PATHOGEN/MICROBIAL' section";
  Strings longPathogen = SectionOf("PATHOGEN");
  longPathogen.front() = quotedPathogen;
  const std::vector<Case> cases = {
      {"light only, no groups", light, none, {}},
      {"light only, phytoplankton", light, with([](auto& c) { c.nphy = 1; }), {"PHYTOPLANKTON"}},
      {"light only, eggs", light, with([](auto& c) { c.negg = 2; }), {"FISH"}},
      {"light only, clams", light, with([](auto& c) { c.nclm = 1; }), {"BENTHIC"}},
      {"a negative count", light, with([](auto& c) { c.nzoo = -1; }), {}},
      {"light only, every group",
       light,
       all,
       {"PHYTOPLANKTON", "JELLYFISH", "ZOOPLANKTON", "FISH", "BENTHIC", "PATHOGEN"}},
      {"the long pathogen keyword", Joined({light, longPathogen}), with([](auto& c) { c.npath = 3; }), {}},
      {"every section", WithPhysicalLight(Lines(testsupport::ReadFile(kFixture))), all, {}},
      {"no light, phytoplankton", SectionOf("PHYTOPLANKTON"), with([](auto& c) { c.nphy = 1; }), {"LIGHT"}},
      {"no light, macroalgae", Strings{}, with([](auto& c) { c.nmac = 1; }), {"LIGHT", "BENTHIC"}},
      {"no light, seagrass", Strings{}, with([](auto& c) { c.nsea = 1; }), {"LIGHT", "BENTHIC"}},
      {"no light, pathogens", Strings{}, with([](auto& c) { c.npath = 1; }), {"LIGHT", "PATHOGEN"}},
      {"no light, zooplankton only", SectionOf("ZOOPLANKTON"), with([](auto& c) { c.nzoo = 1; }), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = ReadText(Text(c.file), c.config);
    EXPECT_EQ(r->outcome.stopped, !c.missing.empty()) << r->outcome.out;
    Strings named;
    for (const std::string& line : Lines(r->outcome.out)) {
      if (line.rfind(" READPELUNACONSTANTS:", 0) == 0) named.push_back(line.substr(line.rfind(" has no ") + 8));
    }
    Strings expected;
    for (const std::string& k : c.missing) expected.push_back(k + " section");
    EXPECT_EQ(named, expected);
    if (!c.missing.empty()) {
      EXPECT_EQ(r->outcome.stopMessage, "Stop due to missing sections of the physiological parameters text file");
    }
  }
  const auto r = ReadText(Text(light), with([](auto& c) { c.nphy = 1; }));
  EXPECT_NE(r->outcome.out.find(" READPELUNACONSTANTS: the configuration simulates phytoplankton groups, but the "
                                "physiological parameters file "),
            std::string::npos);
}

// The example lake's constants for its own groups (phytoplankton 4 and 7,
// zooplankton 1), each row one edit of one line: a value that is not a
// number, or one no lake can have for a simulated group, stops the reading
// with the file, the line and the value; the same value for a group the
// configuration does not simulate is left alone unless it is not finite.
TEST(BioConstValues, ValuesThatCannotBeUsedAreRefusedWithFileLineAndValue) {
  const Strings example = Lines(testsupport::ReadFile(std::string(ZLT_EXAMPLES_DIR) + "/wq-full/pelunaConst.txt"));
  pnlayout::ConfigValues config;
  config.nphy = 2;
  config.aphy = {4, 7};
  config.nzoo = 1;
  config.azoo = {1};
  struct Case {
    int line;                 // 1-based line of the example file
    std::string text;         // its new text
    std::string refusal;      // expected start of the refusal, empty: accepted
  };
  const std::vector<Case> cases = {
      {15, "nan        Pmax(4)", "Phytoplankton Pmax(4) = NaN cannot be used: it must be a finite number."},
      {13, "inf        Pmax(2)", "Phytoplankton Pmax(2) = Infinity cannot be used: it must be a finite number."},
      {13, "-1.2       Pmax(2)", ""},
      {15, "-1.2       Pmax(4)", "Phytoplankton Pmax(4) = -1.200000E+00 cannot be used: it must not be negative."},
      {67, "-0.005     KP(4)", "Phytoplankton KP(4) = -5.000000E-03 cannot be used: it must not be negative."},
      {271, "0.08  -1e-3  kr(4) krp(4)",
       "Phytoplankton kr(4), value 2 of the line, = -1.000000E-03 cannot be used: it must not be negative."},
      {287, "1.5        fres(4)",
       "Phytoplankton fres(4) = 1.500000E+00 cannot be used: a fraction must lie in 0 to 1."},
      {6, "0.25     1.45     PAR",
       "General base_PARext, value 2 of the line, = 1.450000E+00 cannot be used: a fraction must lie in 0 to 1."},
      {6, "-0.25    0.45     PAR",
       "General base_PARext, value 1 of the line, = -2.500000E-01 cannot be used: it must not be negative."},
      {237, "0.0        vT(4)", "Phytoplankton vT(4) = 0.000000E+00 cannot be used: the base of the temperature rise"},
      {237, "1.0        vT(4)", "Phytoplankton vT(4) = 1.000000E+00 cannot be used: the temperature function cannot"},
      {235, "1.0        vT(2)", ""},
      {279, "-1.05      vR(4)", "Phytoplankton vR(4) = -1.050000E+00 cannot be used: it must be positive."},
      {277, "-1.05      vR(2)", ""},
      {387, "0.0        IKm(4)", "Phytoplankton IKm(4) = 0.000000E+00 cannot be used: it must be positive."},
      {500, "-0.05      krz(1)", "Zooplankton krz(1) = -5.000000E-02 cannot be used: it must not be negative."},
      {501, "-0.05      krz(2)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.text);
    Strings lines = example;
    ASSERT_LT(static_cast<std::size_t>(c.line - 1), lines.size());
    lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    const auto r = ReadText(Text(lines), config);
    if (c.refusal.empty()) {
      EXPECT_FALSE(r->outcome.stopped) << r->outcome.out;
      continue;
    }
    EXPECT_TRUE(r->outcome.stopped);
    const std::string head = " READPELUNACONSTANTS:  " + c.refusal;
    const auto at = r->outcome.out.find(head);
    ASSERT_NE(at, std::string::npos) << r->outcome.out;
    const std::string where = "    line " + std::to_string(c.line) + " of " + r->path + "\n";
    EXPECT_NE(r->outcome.out.find(where, at), std::string::npos) << r->outcome.out;
    EXPECT_NE(r->outcome.out.find("InputAndCheck:  error during read of constants/parameters input file"),
              std::string::npos);
  }
  // A base of 1 with the coefficients given directly has nothing to fit.
  Strings direct = example;
  direct[236] = "1.0        vT(4)";
  direct[244] = "-1.0       Tsta(4)";
  direct[252] = "-20.0      Topt(4)";
  direct[260] = "-0.5       Tmax(4)";
  EXPECT_FALSE(ReadText(Text(direct), config)->outcome.stopped);
}

TEST(BioConstFile, OpenAndComments) {
  testsupport::TempDir dir;
  pnlayout::Constants constants;
  bool ok = true;
  auto out = Capture([&] { ok = pelunaBioConstPreproc::READPELUNACONSTANTS(dir.file("none.txt"), {}, constants); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out.out), (Strings{" Error while attempting to open " + dir.file("none.txt"), "    IOSTAT =     2"}));

  const std::string comments = dir.Write("c.txt", "! constants of the example lake\n!\nLIGHT\n  lower case: light\n");
  out = Capture([&] { ok = pelunaBioConstPreproc::READPELUNACONSTANTS(comments, {}, constants); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(Lines(out.out), (Strings{"    lower", "    "}));  // "!" alone swallowed LIGHT
}

TEST(BioConstFile, ReportOfTheInputValues) {
  pnlayout::Constants constants;
  constants.lightPhytoJF.phyto.Pmax[1] = 2.0F;
  const auto out = Capture([&] { pelunaBioConstPreproc::REPORTINPUTVALUES(constants); });
  const Strings lines = Lines(out.out);
  Strings headings;
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k] == " " + std::string(24, '-')) headings.push_back(lines[k + 1]);
  }
  EXPECT_EQ(headings, (Strings{" GENERAL CONSTANTS:", " PHYTOPLANKTON", " JELLYFISH", " ZOOPLANKTON", " BENTHIC",
                               " BIOLOGICAL CONSTANTS"}));
  const auto pmax =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(" Pmax:", 0) == 0; });
  ASSERT_NE(pmax, lines.end()) << out.out;
  std::istringstream values(pmax->substr(6));
  std::vector<float> v;
  for (float x = 0.0F; values >> x;) v.push_back(x);
  EXPECT_EQ(v, (std::vector<float>{0.0F, 2.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}));
}

}  // namespace
