// The configuration text file, and rewriting the configuration of an
// existing simulation file from it.
#include "tools/simfile/simconfig.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/hlnetcdfops.hpp"
#include "common/simulateableclass.hpp"
#include "common/ncfile.hpp"
#include "ncread.hpp"
#include "support/testsupport.hpp"
#include "tools/simfile/addtovraldata.hpp"
#include "tools/simfile/simgroups.hpp"

namespace {

using testsupport::Capture;
using testsupport::Lines;
using tovralConfigPreproc::ConfigRecord;

const std::string kData = SIMFILE_TEST_DATA;

// Line indexes of the fixture's items.
enum Item {
  kVersionLine,
  kComment,
  kStart,
  kLength,
  kWQ,
  kInterval,
  kExtinction,
  kMinThick,
  kMaxThick,
  kStep,
  kCount,
  kNames,
  kDestrat,
  kNeutral
};

std::vector<std::string> FixtureLines() { return Lines(testsupport::ReadFile(kData + "/config.txt")); }

// Every line gets a newline, the last one included, so a file cut short by a test ends after a
// complete line and not in the middle of one.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Swaps one line of the otherwise accepted fixture, so that a refusal or a changed value can only
// come from that line. The at() call throws if the fixture has fewer lines than the enum expects.
std::string With(Item item, const std::string& line) {
  auto lines = FixtureLines();
  lines.at(item) = line;
  return Join(lines);
}

// The record starts from its defaults, which lets a test see what the reader left alone. When the
// reader ends the program, the assignment to ok is never reached and it stays false;
// outcome.stopped tells the two kinds of failure apart.
struct ReadResult {
  bool ok = false;
  ConfigRecord config;
  testsupport::Outcome outcome;
};

// Runs the reader on the text through a real file. The name cfg.txt matters: the refusal tests
// look for it in the reports when they strip the folder.
ReadResult Read(const std::string& text) {
  testsupport::TempDir dir;
  ReadResult r;
  const std::string path = dir.Write("cfg.txt", text);
  r.outcome = Capture([&] { r.ok = tovralConfigPreproc::ReadTovralConfig(path, r.config); });
  return r;
}

TEST(ConfigFile, ReadsTheFixture) {
  const ReadResult r = Read(Join(FixtureLines()));
  ASSERT_TRUE(r.ok) << r.outcome.out;
  EXPECT_EQ(r.outcome.out, "");
  const ConfigRecord& c = r.config;
  // 29 February is day 60 of the year (31 + 29), and day 1 is midnight of 1 January at 2451544.5,
  // so the offset is 59.
  EXPECT_EQ(c.startDate, 2451544.5 + 59.0);  // 29 February 2000, midnight
  EXPECT_EQ(c.numModelDays, 30);
  EXPECT_FALSE(c.doWaterQuality);
  EXPECT_EQ(c.outputTimeStep, 1);
  EXPECT_EQ(c.absorpCoeff, 0.25F);
  EXPECT_EQ(c.minLayerThickness, 0.5F);
  EXPECT_EQ(c.maxLayerThickness, 1.5F);
  EXPECT_EQ(c.simulationTimeStep, 3600);
  EXPECT_EQ(c.numOutputSelections, 3);
  EXPECT_EQ(c.outputSelections, (std::vector<int>{2, 1, 3}));  // TEMPTURE SALINITY DENSITY
  EXPECT_TRUE(c.doDestrat);
  EXPECT_EQ(c.opPeriod, "CONTINUOUS_OP");
  EXPECT_TRUE(c.doNonNeutralAtmosCalc);
  EXPECT_EQ(c.displayParam, 8);
  // Untouched by the reader.
  EXPECT_EQ(c.windMult, 1.0F);
  EXPECT_EQ(c.baseWindSpeed, -9999.0F);
  EXPECT_EQ(c.title, "");
}

// Checks only that the shipped example is read without a report and gives a run of at least one
// day; its other values can change without touching this test.
TEST(ConfigFile, ExampleConfigurationIsAccepted) {
  ConfigRecord config;
  auto r = Capture([&] {
    EXPECT_TRUE(tovralConfigPreproc::ReadTovralConfig(std::string(ZLT_EXAMPLES_DIR) + "/simple/config.txt", config));
  });
  EXPECT_EQ(r.out, "");
  EXPECT_GE(config.numModelDays, 1);
}

TEST(ConfigFile, AcceptedVariants) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void(const ConfigRecord&)> check;
  };
  auto lines = FixtureLines();
  std::vector<std::string> threeLines = lines;
  threeLines[kNames] = "TEMPTURE";
  // The two added lines push the destratifier line down by two, so the reader has to find it by
  // counting the names it has read and not by a fixed line number.
  threeLines.insert(threeLines.begin() + kNames + 1, {"SALINITY", "DENSITY"});
  // "F" (fluoride) is a word symbol as well as a false switch.
  std::vector<std::string> fluoride = lines;
  // The announced count stays 3, so with two names here the lone "F" on the next line has to be
  // taken as the third selection. Read as the switch instead, it would turn destratification off;
  // the check on doDestrat below catches that.
  fluoride[kNames] = "TEMPTURE SALINITY";
  fluoride.insert(fluoride.begin() + kNames + 1, "F");
  // Dates are written as year * 1000 + day of the year. 1900001 is 1 January 1900, which lies
  // 36524 days before 1 January 2000 (100 * 365 + 24 leap days, 1900 not being one): 2451544.5 -
  // 36524 = 2415020.5. 2000366 is day 366, 365 days after day 1.
  const std::vector<Case> cases = {
      {"first day of 1900", With(kStart, "1900001"), [](const ConfigRecord& c) { EXPECT_EQ(c.startDate, 2415020.5); }},
      {"leap day 366", With(kStart, "2000366"), [](const ConfigRecord& c) { EXPECT_EQ(c.startDate, 2451544.5 + 365); }},
      {"one-day run", With(kLength, "1"), [](const ConfigRecord& c) { EXPECT_EQ(c.numModelDays, 1); }},
      {"no light extinction", With(kExtinction, "0.0"), [](const ConfigRecord& c) { EXPECT_EQ(c.absorpCoeff, 0.0F); }},
      {"maximum exactly twice the minimum", With(kMaxThick, "1.0"),
       [](const ConfigRecord& c) { EXPECT_EQ(c.maxLayerThickness, 1.0F); }},
      {"selections on three lines", Join(threeLines),
       [](const ConfigRecord& c) {
         EXPECT_EQ(c.outputSelections, (std::vector<int>{2, 1, 3}));
       }},
      {"fluoride on a line of its own", Join(fluoride),
       [](const ConfigRecord& c) {
         // The code for "F" is looked up and not written out, so the case keeps holding if the
         // parameter numbering changes. The lookup is asserted first because a failed one would
         // leave nothing useful to compare with.
         int f = 0;
         ASSERT_TRUE(simulateableclass::NameToParam("F", f));
         EXPECT_EQ(c.outputSelections, (std::vector<int>{2, 1, f}));
         EXPECT_TRUE(c.doDestrat);
       }},
      {"a remark after the names", With(kNames, "TEMPTURE SALINITY DENSITY   ! profiles"),
       [](const ConfigRecord& c) { EXPECT_EQ(c.outputSelections, (std::vector<int>{2, 1, 3})); }},
      {"selections separated by commas", With(kNames, "TEMPTURE,SALINITY, DENSITY"),
       [](const ConfigRecord& c) {
         EXPECT_EQ(c.outputSelections, (std::vector<int>{2, 1, 3}));
       }},
      {"destratification off", With(kDestrat, "  F  whatever follows"),
       [](const ConfigRecord& c) {
         EXPECT_FALSE(c.doDestrat);
         // With the switch off, the rest of the line is not checked as a period: "whatever
         // follows" is no valid name, yet the file is accepted and the period is stored as "NULL".
         EXPECT_EQ(c.opPeriod, "NULL");
       }},
      {"daytime operation", With(kDestrat, "T, DAYTIME_OP"),
       [](const ConfigRecord& c) { EXPECT_EQ(c.opPeriod, "DAYTIME_OP"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult r = Read(c.text);
    EXPECT_TRUE(r.ok) << r.outcome.out;
    EXPECT_EQ(r.outcome.out, "");
    c.check(r.config);
  }
}

TEST(ConfigFile, RefusedFiles) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  auto lines = FixtureLines();
  const std::string cfg = "cfg.txt";
  // Builds the three lines of a read-status report. A positive status means a malformed value,
  // otherwise the end of the file was met. The second line stops before the file name, because the
  // comparison loop cuts the reported line at the same place.
  auto statusLines = [](int status, const std::string& label) {
    return std::vector<std::string>{" VerifyReadStatus:   readStatus = " + std::to_string(status),
                                    status > 0 ? "    Error during read of file " : "    End of file during read of ",
                                    "    Problem occurred whilst trying to read " + label};
  };
  // Each text breaks one rule, often just past its limit. "2000" alone splits into year 2 and day
  // 0, so the year is reported. 2001366 fails against 365 days where 2000366 is accepted. The
  // maximum 0.999 is below 2 * 0.5, though the report rounds it to 1.00. Announcing 4 names fails
  // because the destratifier line is reached after 3; announcing 2 fails because a third name is
  // still there.
  std::vector<Case> cases = {
      {"wrong version",
       With(kVersionLine, "  <#4>  "),
       {" ReadTovralConfig:  ZLT common library version is V4.0.0-35",
        " ReadTovralConfig:  configuration file version string read:  <#4>",
        "    ***  Wrong config (text) file version. Expected version string:  <#5>",
        "    You will need to update the configuration text file before continuing."}},
      {"year before 1900",
       With(kStart, "1899365"),
       {" Tovral start date = 1899365.000", " The year start date must be in the range  [1900,2400].", "    line 3 of cfg.txt"}},
      {"year alone",
       With(kStart, "2000"),
       {" Tovral start date =    2000.000", " The year start date must be in the range  [1900,2400].", "    line 3 of cfg.txt"}},
      {"year after 2400",
       With(kStart, "2401001"),
       {" Tovral start date = 2401001.000", " The year start date must be in the range  [1900,2400].", "    line 3 of cfg.txt"}},
      {"day 366 of a common year",
       With(kStart, "2001366"),
       {" Tovral start date = 2001366.000", " The day of the year of the start date must be in the range  [1,365].", "    line 3 of cfg.txt"}},
      {"day 0",
       With(kStart, "2000000"),
       {" Tovral start date = 2000000.000", " The day of the year of the start date must be in the range  [1,366].", "    line 3 of cfg.txt"}},
      {"zero length",
       With(kLength, "0"),
       {" Tovral simulation length = 0 day(s)", " The simulation length must >= 1 day", "    line 4 of cfg.txt"}},
      {"bad water-quality switch", With(kWQ, "X"), statusLines(5010, "Do Water Quality")},
      {"negative extinction",
       With(kExtinction, "-0.1"),
       {" Light Extinction Coefficient = -0.10 m^-1", " The Light Extinction Coefficient must be >= 0 m^-1", "    line 7 of cfg.txt"}},
      {"zero minimum thickness",
       With(kMinThick, "0"),
       {" Minimum Layer Thickness =  0.00 m", " The Minimum Layer Thickness must be > 0 m", "    line 8 of cfg.txt"}},
      {"maximum below twice the minimum",
       With(kMaxThick, "0.999"),
       {" Maximum Layer Thickness =  1.00 m", " The Maximum Layer Thickness must be >= 2 * min. thickness", "    line 9 of cfg.txt"}},
      {"no selections",
       With(kCount, "0"),
       {" Number of Output Selections = 0", " Must select at least one output parameter.", "    line 11 of cfg.txt"}},
      {"more selections than the file holds",
       With(kCount, "101"),
       {" Number of Output Selections = 101", " At most 100 output parameters can be selected.", "    line 11 of cfg.txt"}},
      {"lower-case selection",
       With(kNames, "TEMPTURE tempture DENSITY"),
       {" The output parameter, tempture, is not in the selection"}},
      {"lower-case period",
       With(kDestrat, "T continuous_op"),
       {" Invalid value:  tovralConfig%OpPeriod = " + ftext::Pad("continuous_op", 64)}},
      {"malformed time step", With(kStep, "1h"), statusLines(5010, "Simulation Time Step")},
      {"infinite maximum thickness",
       With(kMaxThick, "inf"),
       {" ReadTovralConfig:  Maximum Layer Thickness = Infinity cannot be used: it must be a finite number.",
        "    line 9 of cfg.txt"}},
      {"infinite extinction",
       With(kExtinction, "Infinity"),
       {" ReadTovralConfig:  Light Extinction Coefficient = Infinity cannot be used: it must be a finite number.",
        "    line 7 of cfg.txt"}},
      {"more selections announced than listed",
       With(kCount, "4"),
       {" Number of Output Selections = 4",
        "    line 11 of cfg.txt announces 4 output selections, but 3 are listed before the destratifier line (line "
        "13)."}},
      {"fewer selections announced than listed",
       With(kCount, "2"),
       {" Number of Output Selections = 2",
        "    line 11 of cfg.txt announces 2 output selections, but more are listed (line 12)."}},
  };
  // Keeps the first count lines. As the enum counts from 0, passing an item ends the file just
  // before it: cut(kNames) keeps 11 lines, the last being the selection count.
  auto cut = [&](std::size_t count) { return Join(std::vector<std::string>(lines.begin(), lines.begin() + count)); };
  cases.push_back({"ends after the selection count", cut(kNames), statusLines(-1, "Output Selections")});
  // The destratifier line is first fetched as a whole and only then taken apart, so a missing line
  // gives one report of its own ahead of the usual three. The lambda is called on the spot to put
  // that line in front.
  cases.push_back({"ends before the destratifier line", cut(kDestrat), [&] {
                     auto l = statusLines(-1, "Destratifier Switch & Op Period");
                     l.insert(l.begin(), " Error on attempt to read destrat switch line into internal file.");
                     return l;
                   }()});
  cases.push_back({"ends before the neutral flag", cut(kNeutral), statusLines(-1, "Neutral atmosphere flag")});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult r = Read(c.text);
    EXPECT_FALSE(r.ok);
    // A refusal returns false to the caller; it must not end the program as an unreadable
    // destratifier switch does.
    EXPECT_FALSE(r.outcome.stopped) << r.outcome.stopMessage;
    auto out = Lines(r.outcome.out);
    // The file name in the read-status lines depends on the folder.
    for (auto& l : out) {
      for (const char* prefix : {"    Error during read of file ", "    End of file during read of "}) {
        // rfind with position 0 tests whether the line starts with the prefix. Cutting it there
        // drops the path, which is different on each run.
        if (l.rfind(prefix, 0) == 0) l = prefix;
      }
      if (auto end = l.find("/cfg.txt"); end != std::string::npos) l.erase(l.rfind(' ', end) + 1, end - l.rfind(' ', end));
    }
    EXPECT_EQ(out, c.lines) << r.outcome.out;
    // A refused file leaves the caller's record as it was.
    EXPECT_EQ(r.config.numOutputSelections, -9999);
  }
}

TEST(ConfigFile, UnreadableDestratifierSwitchEndsTheProgram) {
  // "maybe" is no logical value, and "T" lacks the operating period that has to follow a true
  // switch. Both end the program with status 2, unlike the bad water-quality switch above, which
  // is only refused.
  for (const char* line : {"maybe", "T"}) {
    SCOPED_TRACE(line);
    const ReadResult r = Read(With(kDestrat, line));
    EXPECT_TRUE(r.outcome.stopped);
    EXPECT_EQ(r.outcome.exitStatus, 2);
  }
}

// Trailing blanks are ignored, as in blank-padded text, but a leading blank or another case makes
// the name invalid. "NULL", which the reader stores when destratification is off, does not count
// as a period the user may give.
TEST(ConfigFile, OperatingPeriods) {
  EXPECT_TRUE(tovralConfigPreproc::VALIDVALUE_OPPERIOD("CONTINUOUS_OP"));
  EXPECT_TRUE(tovralConfigPreproc::VALIDVALUE_OPPERIOD("NIGHTTIME_OP   "));
  EXPECT_TRUE(tovralConfigPreproc::VALIDVALUE_OPPERIOD("DAYTIME_OP"));
  EXPECT_FALSE(tovralConfigPreproc::VALIDVALUE_OPPERIOD(" DAYTIME_OP"));
  EXPECT_FALSE(tovralConfigPreproc::VALIDVALUE_OPPERIOD("Daytime_op"));
  EXPECT_FALSE(tovralConfigPreproc::VALIDVALUE_OPPERIOD("NULL"));
}

// ---- rewriting an existing simulation file --------------------------------

// A simulation file as createTRsim leaves it, from the fixtures.
std::string MakeSimulationFile(const testsupport::TempDir& dir) {
  const std::string path = dir.file("TRsim.nc");
  // The assertions sit in a lambda without a return value because ASSERT_ macros return from the
  // enclosing function with nothing, which a function returning a string cannot do. A failed one
  // leaves only the lambda.
  auto r = Capture([&] {
    const auto inputs = addtovraldata::READINPUTTEXTFILES_TRDATA(kData + "/profile.txt", kData + "/params.txt");
    nc::File file;
    ASSERT_EQ(file.Create(path), NC_NOERR);
    addtovraldata::WriteNCfile_TRdata(file.id(), path, inputs);
    ASSERT_EQ(file.Close(), NC_NOERR);
  });
  EXPECT_FALSE(r.stopped) << r.out << r.stopMessage;
  return path;
}

// The configuration step of the extraction program.
bool Rewrite(const std::string& path, const ConfigRecord& config, std::string& out) {
  bool ok = false;
  auto r = Capture([&] {
    nc::File file;
    ASSERT_EQ(file.Open(path, true), NC_NOERR);
    // The order matters: attributes are changed in define mode, where a text may grow, and
    // variable data are written only after define mode has ended.
    hlnetcdfops::ReDefineNCfile(file.id());
    ok = tovralCreateNetCDF::REINITTR_NCCONFIGATTS(file.id(), config);
    hlnetcdfops::EndNCdefMode(file.id());
    // The variable data are skipped when the attributes failed, so the captured output then ends
    // with the attribute reports.
    ok = ok && tovralConfigPreproc::WRITETRCONFIGNCFIELDS(file.id(), config);
    ASSERT_EQ(file.Close(), NC_NOERR);
  });
  out = r.out;
  // A stop inside the lambda may come after ok was set to true, so the stop flag is checked as
  // well.
  return ok && !r.stopped;
}

TEST(ConfigRewrite, WritesTheConfigurationIntoAnExistingFile) {
  testsupport::TempDir dir;
  const std::string path = MakeSimulationFile(dir);
  ReadResult r = Read(Join(FixtureLines()));
  ASSERT_TRUE(r.ok);
  std::string out;
  ASSERT_TRUE(Rewrite(path, r.config, out)) << out;
  EXPECT_EQ(out, "");

  ncread::Reader nc(path);
  ASSERT_TRUE(nc.ok());
  EXPECT_EQ(nc.Double("configStartDate"), 2451603.5);
  EXPECT_EQ(nc.Int("configNumModelDays"), 30);
  EXPECT_EQ(nc.Int("configDoWaterQuality"), 0);
  EXPECT_EQ(nc.Int("configOutputTimeStep"), 1);
  EXPECT_EQ(nc.Float("configAbsorpCoeffs"), 0.25F);
  EXPECT_EQ(nc.Float("configMinLayerThickness"), 0.5F);
  EXPECT_EQ(nc.Float("configMaxLayerThickness"), 1.5F);
  EXPECT_EQ(nc.Int("tovralSimulationTimeStep"), 3600);
  EXPECT_EQ(nc.Int("configNumOutputSelections"), 3);
  EXPECT_EQ(nc.Int("configDoDestrat"), 1);
  EXPECT_EQ(nc.Text("destratOpPeriod"), "CONTINUOUS_OP");  // grew from "NULL"
  EXPECT_EQ(nc.Int("configDoNonNeutralAtmosCalc"), 1);
  EXPECT_EQ(nc.Int("tovralDisplayParam"), 8);
  EXPECT_EQ(nc.Float("configWindMult"), 1.0F);
  EXPECT_FALSE(nc.HasAtt("pelunaAbstractInput"));
  std::vector<int> selections = nc.Ints("configOutputSelections");
  EXPECT_EQ(std::vector<int>(selections.begin(), selections.begin() + 3), (std::vector<int>{2, 1, 3}));
  // Only the announced selections are written. The remaining entries still read as the netCDF fill
  // value, so a reader of the file has to go by configNumOutputSelections and not by the length of
  // the array.
  EXPECT_TRUE(std::all_of(selections.begin() + 3, selections.end(), [](int v) { return v == NC_FILL_INT; }));
  // The rest of the file is as it was.
  EXPECT_EQ(nc.Int("OutputTime"), 43200);
  // These two values come from the parameter and profile files used to build the simulation file,
  // and rewriting the configuration must leave them alone.
  EXPECT_EQ(nc.DimLen("initprofNumProfilePoints"), 3U);
}

TEST(ConfigRewrite, WaterQualityAddsTheAbstractInputSwitchLast) {
  testsupport::TempDir dir;
  const std::string path = MakeSimulationFile(dir);
  ReadResult r = Read(With(kWQ, "T"));
  ASSERT_TRUE(r.ok);
  std::string out;
  ASSERT_TRUE(Rewrite(path, r.config, out)) << out;
  ncread::Reader nc(path);
  EXPECT_EQ(nc.Int("configDoWaterQuality"), 1);
  EXPECT_EQ(nc.Int("pelunaAbstractInput"), 1);
  // The switch is new to this file, since without water quality it is not written at all. A new
  // attribute goes behind the existing ones, hence the last place.
  EXPECT_EQ(nc.GlobalNames().back(), "pelunaAbstractInput");
}

TEST(ConfigRewrite, TooManySelectionsFailTheWrite) {
  testsupport::TempDir dir;
  const std::string path = MakeSimulationFile(dir);
  ConfigRecord config;
  // The record is filled by hand because the text reader already refuses 101 selections. Here the
  // write itself has to fail, as the 101st value lies beyond the end of the variable.
  config.numOutputSelections = 101;
  config.outputSelections.assign(101, 2);
  config.displayParam = 8;
  std::string out;
  EXPECT_FALSE(Rewrite(path, config, out));
  const auto lines = Lines(out);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(lines[0], " CheckNetCDFStatus:  A netCDF access error has occurred.");
  EXPECT_EQ(lines[1], "    netCDF entity:  configOutputSelections");
  EXPECT_EQ(lines[2], "    Reported by:  NF_PUT_VARA_INT");
}

TEST(ConfigRewrite, OutsideDefineModeAGrowingTextCannotBeStored) {
  // Why the rewrite needs define mode: "NULL" cannot grow in data mode.
  testsupport::TempDir dir;
  const std::string path = MakeSimulationFile(dir);
  ReadResult r = Read(Join(FixtureLines()));
  ASSERT_TRUE(r.ok);
  // Starts as true so that the false expected below can only come from the call.
  bool ok = true;
  auto o = Capture([&] {
    nc::File file;
    // The file is open for writing but stays in data mode, as there is no call to ReDefineNCfile.
    // Existing attributes can then be replaced only by values that need no more room: "NULL" has 4
    // characters, "CONTINUOUS_OP" has 13.
    ASSERT_EQ(file.Open(path, true), NC_NOERR);
    ok = tovralCreateNetCDF::REINITTR_NCCONFIGATTS(file.id(), r.config);
  });
  EXPECT_FALSE(ok);
  const auto lines = Lines(o.out);
  ASSERT_GE(lines.size(), 7U);
  // The first report names the operating period, so the attributes stored before it went through.
  // The last two lines come from the callers, outermost last.
  EXPECT_EQ(lines[0], " CheckNetCDFStatus:  A netCDF access error has occurred.");
  EXPECT_EQ(lines[1], "    netCDF entity:  Global attribute:OpPeriod");
  EXPECT_EQ(lines[2], "    Reported by:  NF_PUT_ATT_TEXT");
  EXPECT_EQ(lines[lines.size() - 2],
            " initTR_ncConfigAtts:  Unable to store the destrat operating period as a GLOBAL attribute");
  EXPECT_EQ(lines.back(), " Uable to define all of the configuration global  attributes in the simulation file.");
}

}  // namespace
