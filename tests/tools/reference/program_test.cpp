// createTRref run as a program: banner, command line, run sequence, exit
// status and the file it leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reftestutil.hpp"
#include "support/testsupport.hpp"

namespace {

using testsupport::Lines;
using testsupport::RunProgram;

// Runs createTRref as a separate program in a temporary folder and judges it by exit status,
// printed lines and the netCDF file it leaves. Workspace supplies a folder with a matching set of
// input files; a test changes the arguments or adds a faulty file, calls Run, and reads the result
// back with RefFile. The order of arguments matters throughout: four inputs, an optional
// destratification file, and the reference file last. Each run starts its output with the banner
// below, and a failed run ends it with the stop message, which is why many checks look at the last
// line.
const std::string kBanner = "       ======= createTRref V2.5.0-5 =======";

// The fixtures copied into a fresh folder (destrat dates aligned with the
// others) so that the program can be run on them there.
struct Workspace {
  // Removed fixtures cannot be shared between tests: each Workspace has its own folder, so files
  // written by one run are not seen by another test.
  testsupport::TempDir dir;
  Workspace() {
    for (const char* f : {"morph.txt", "met_hourly.txt", "inflow_two_streams.txt", "withdrawal.txt"}) {
      dir.Write(f, testsupport::ReadFile(reftest::DataFile(f)));
    }
    // Two days, 2005001 and 2005002, with one diffuser. The dates have to agree with those of the
    // copied fixtures for a run with six files to succeed.
    dir.Write("destrat.txt", "<#2>\nc\n1\nDIFFUSER 2.5 10\nDate D1\n2005001 0.5\n2005002 0.5\n");
  }
  // Puts the four inputs in the order the program requires and then the tail. A tail of one name
  // gives the call with five arguments, a tail of two the call with a destratification file.
  std::vector<std::string> Args(std::vector<std::string> tail) const {
    std::vector<std::string> a{"morph.txt", "met_hourly.txt", "inflow_two_streams.txt", "withdrawal.txt"};
    a.insert(a.end(), tail.begin(), tail.end());
    return a;
  }
  testsupport::RunResult Run(const std::vector<std::string>& args) const {
    // The folder is the working directory of the program, so bare file names work as arguments and
    // relative output lands there.
    return RunProgram("createTRref", args, dir.path());
  }
  bool Exists(const std::string& f) const { return std::filesystem::exists(dir.path() / f); }
};

TEST(CreateTRrefProgram, WrongArgumentCountsGiveTheUsageReport) {
  Workspace w;
  // None, four and seven arguments: four and seven lie just outside the accepted counts of five
  // and six.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"a", "b", "c", "d"}, {"a", "b", "c", "d", "e", "f", "g"}}) {
    auto r = w.Run(args);
    EXPECT_NE(r.exitStatus, 0);
    auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 8U) << r.out;
    EXPECT_EQ(lines[0], kBanner);
    // Only the start of the line is compared, since the rest depends on the netCDF library in use.
    EXPECT_EQ(lines[1].rfind("       netCDF library version:  ", 0), 0U);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3],
              " createTRref:  incorrect number of input file names passed to this program. The correct usage is");
    EXPECT_EQ(lines[4], "    createTRref  <morphmetry>  <meteorological>  <inflow>  <withdrawal>  [<destrat>]  <RefFile>");
    EXPECT_EQ(lines[5], "    NB: 1. File order is critical.");
    EXPECT_EQ(lines[6], "        2. The destrat file is optional.");
    EXPECT_EQ(lines[7], "createTRref:  wrong number of input files");
  }
}

TEST(CreateTRrefProgram, FiveFilesMakeAReferenceFileWithoutDestratification) {
  Workspace w;
  auto r = w.Run(w.Args({"ref.nc"}));
  EXPECT_EQ(r.exitStatus, 0) << r.out;
  auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 5U) << r.out;
  EXPECT_EQ(lines[0], kBanner);
  EXPECT_EQ(lines[3], "    ----- Successfully created the reference file ref.nc -----");
  EXPECT_EQ(lines[4], "");
  // The test itself does not run in the workspace folder, so it needs the full path where the
  // program was given the bare name.
  reftest::RefFile f((w.dir.path() / "ref.nc").string());
  // An empty variable name makes RefFile look among the global attributes.
  EXPECT_FALSE(f.HasAtt("", "destratNumOfDiffusers"));
  EXPECT_EQ(f.Text("", "TovralMorphFilename"), "morph.txt");
}

TEST(CreateTRrefProgram, SixFilesAddTheDestratificationGroup) {
  Workspace w;
  // A name with a blank inside is one argument.
  std::filesystem::rename(w.dir.path() / "destrat.txt", w.dir.path() / "my destrat.txt");
  auto r = w.Run(w.Args({"my destrat.txt", "ref file.nc"}));
  EXPECT_EQ(r.exitStatus, 0) << r.out;
  EXPECT_NE(r.out.find("    ----- Successfully created the reference file ref file.nc -----"), std::string::npos);
  reftest::RefFile f((w.dir.path() / "ref file.nc").string());
  EXPECT_EQ(f.Int("", "destratNumOfDiffusers"), 1);
  EXPECT_EQ(f.Text("", "TovralDestratFilename"), "my destrat.txt");
}

TEST(CreateTRrefProgram, FailedReadersStopTheRunInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string line;
    std::string stop;
    std::string notOpened;  // a later file whose reader must not have run
  };
  // The first case has two missing files; the run must stop at the first and not mention the
  // second. In the last case the withdrawal file is sound by itself but has one outlet where the
  // morphometry file has two, so the failure comes when the reference file is made, not while
  // reading.
  std::vector<Case> cases{
      {"morphometry file missing", {"none.txt", "met_missing.txt", "i", "w", "ref.nc"},
       " Error while attempting to open none.txt", "createTRref:  Error counting the length of the morphometry file",
       "met_missing.txt"},
      {"destratification reader fails after the four others", {"morph.txt", "met_hourly.txt", "inflow_two_streams.txt",
                                                               "withdrawal.txt", "bad_destrat.txt", "ref.nc"},
       " createTRref: Error in reading the destrat text file, bad_destrat.txt",
       "createTRref: Unable to create reference file due to error in reading the destrat text file.", ""},
      {"inflow header too short", {"morph.txt", "met_hourly.txt", "short_inflow.txt", "withdrawal.txt", "ref.nc"},
       " createTRref: Error in reading the inflow text file, short_inflow.txt",
       "createTRref: Unable to create reference file due to error in reading the inflow text file.", ""},
      {"outlets disagree", {"morph.txt", "met_hourly.txt", "inflow_two_streams.txt", "one_outlet.txt", "ref.nc"},
       " createTRref: Error in creating the reference file ref.nc", "createTRref: Unable to create reference file.",
       ""},
  };
  for (const auto& c : cases) {
    Workspace w;
    // The three faulty files are written for every case, needed or not. They have a device count
    // of 0, an inflow header with VOL but no TEMP or SAL, and a single outlet.
    w.dir.Write("bad_destrat.txt", "<#2>\nc\n0\n");
    w.dir.Write("short_inflow.txt", "c\n2\nNorth\nSouth\nDate Stream VOL\n2005001 1 1\n");
    w.dir.Write("one_outlet.txt", "c\n1\nDay Weir\n2005001 1\n2005002 1\n");
    auto r = w.Run(c.args);
    EXPECT_NE(r.exitStatus, 0) << c.what;
    auto lines = Lines(r.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.what << "\n" << r.out;
    if (!c.stop.empty()) {
      EXPECT_EQ(lines.back(), c.stop) << c.what;
    }
    if (!c.notOpened.empty()) {
      EXPECT_EQ(r.out.find(c.notOpened), std::string::npos) << c.what;
    }
    // A failed run must leave no reference file, even when the failure comes during its creation.
    EXPECT_FALSE(w.Exists("ref.nc")) << c.what;
  }
}

TEST(CreateTRrefProgram, OverLongFileNameIsRefusedNotCut) {
  Workspace w;
  const std::string longName(600, 'r');
  auto r = w.Run(w.Args({longName}));
  EXPECT_NE(r.exitStatus, 0);
  // The full length, 600, and the position, 5, must appear in the report.
  EXPECT_NE(r.out.find(" createTRref:  command-line argument 5 (the reference file name) has 600 characters;"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Lines(r.out).back(), "createTRref:  file name on the command line is too long");
}

TEST(CreateTRrefProgram, ArgumentsCountAsTheSystemGivesThem) {
  Workspace w;
  // An empty argument keeps its place and is refused by its position.
  auto r = w.Run({"morph.txt", "met.txt", "", "withdrawal.txt", "ref.nc"});
  EXPECT_NE(r.exitStatus, 0);
  // There is no met.txt in the workspace, so this message also shows that the empty argument is
  // found before a missing file can stop the run.
  EXPECT_EQ(Lines(r.out).back(), "createTRref: command-line argument 3 is empty; every argument must name a file.")
      << r.out;
  EXPECT_FALSE(w.Exists("ref.nc"));
  // Long names no longer overflow a rebuilt command line: five names of
  // about 480 characters each are taken whole (and then not found).
  const std::string dirs(480, 'd');
  // Each name has 481 characters, about 2400 in all. The stop comes from the morphometry reader,
  // which shows that the names passed the length check.
  r = w.Run({dirs + "1", dirs + "2", dirs + "3", dirs + "4", dirs + "5"});
  EXPECT_NE(r.exitStatus, 0);
  EXPECT_EQ(Lines(r.out).back(), "createTRref:  Error counting the length of the morphometry file") << r.out;
}

TEST(CreateTRrefProgram, ExistingTextFileIsNotOverwritten) {
  Workspace w;
  // The destratification file given last by mistake, with five arguments.
  const std::string before = testsupport::ReadFile((w.dir.path() / "destrat.txt").string());
  // With five arguments the fifth is the output, so destrat.txt stands where the reference file
  // belongs.
  auto r = w.Run(w.Args({"destrat.txt"}));
  EXPECT_NE(r.exitStatus, 0);
  EXPECT_NE(r.out.find(" createTRref:  The reference file destrat.txt exists and is not a netCDF file."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(testsupport::ReadFile((w.dir.path() / "destrat.txt").string()), before);
  // An existing reference file is replaced.
  EXPECT_EQ(w.Run(w.Args({"ref.nc"})).exitStatus, 0);
  // The second run finds the ref.nc of the first and must succeed, as that file is netCDF and the
  // text file above was not.
  auto again = w.Run(w.Args({"ref.nc"}));
  EXPECT_EQ(again.exitStatus, 0) << again.out;
}

}  // namespace

namespace {

TEST(CreateTRrefProgram, ExampleInputsMakeAReferenceFile) {
  const std::string ex = std::string(ZLT_TEST_DATA_DIR) + "/../examples/simple/";
  testsupport::TempDir dir;
  // Both passes write ref.nc in the same folder, so the second run replaces the file of the first
  // and must add the destratification attribute to it.
  for (const bool withDestrat : {false, true}) {
    std::vector<std::string> args{ex + "morphometry.txt", ex + "met_daily.txt", ex + "inflow.txt", ex + "withdrawal.txt"};
    if (withDestrat) args.push_back(ex + "destrat.txt");
    args.push_back("ref.nc");
    auto r = RunProgram("createTRref", args, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    reftest::RefFile f(dir.file("ref.nc"));
    // The whole of 2010, day by day, in every series.
    EXPECT_EQ(f.Double("", "min_JulDate"), 2455197.5);
    // The last day is 364 days after the first: 1 January plus 364 is 31 December, which makes the
    // 365 records checked next.
    EXPECT_EQ(f.Double("", "max_JulDate"), 2455197.5 + 364);
    EXPECT_EQ(f.Int("stream_DATE", "max_index"), 365);
    EXPECT_EQ(f.HasAtt("", "destratNumOfDiffusers"), withDestrat);
  }
}

}  // namespace
