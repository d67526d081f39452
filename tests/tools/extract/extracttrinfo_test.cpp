// extractTRinfo: the set-up of the period copy, and the program run on
// simulation files made by createTRsim with reference files written by a
// fixture, each failure checked for its lines, its non-zero exit and an
// unchanged simulation file.
#include "tools/extract/extracttrinfo.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reffixture.hpp"
#include "support/testsupport.hpp"
#include "tools/extract/tovralrefextract.hpp"

namespace {

using testsupport::Lines;

// Midnight, 1 January 2010 (ordinal date 2010001).
constexpr double kJan1st2010 = 2455197.5;

const std::string kExamples = std::string(ZLT_TEST_DATA_DIR) + "/../examples/simple";

// The text is laid out by line position, as the program reads it: start day third, length fourth,
// the water-quality switch fifth, then the run settings, the number of output selections with
// their names, the destratification line and a last flag. Tests that edit the text search for
// pieces of it, so a change here must keep those pieces.
std::string Config(const std::string& startDay, int days, const std::string& destratLine = "F") {
  return "<#5>\nTest configuration\n" + startDay + "\n" + std::to_string(days) +
         "\nF\n1\n1.0\n0.5\n1.5\n3600\n3\nTEMPTURE SALINITY DENSITY\n" + destratLine + "\nF\n";
}

// The configuration with water quality switched on (its first switch).
std::string WaterQualityOn(std::string config) {
  // The first line holding only F is the water-quality switch, because it stands ahead of the
  // destratification line and the last flag, which may also be F. If no such line existed, replace
  // would throw instead of changing the wrong place.
  const auto at = config.find("\nF\n");
  config.replace(at, 3, "\nT\n");
  return config;
}

// The banner and version lines every run begins with.
void ExpectBanner(const std::vector<std::string>& lines) {
  // This ASSERT guards the three index accesses below, but it leaves only this function;
  // AfterBanner therefore checks the size again before it cuts the vector.
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(lines[0], "       ======= extractTRinfo V1.4.0-3 =======");
  // Only the start of the line is compared, because the rest depends on the netCDF library
  // installed.
  EXPECT_EQ(lines[1].rfind("       netCDF library version:  ", 0), 0U) << lines[1];
  EXPECT_EQ(lines[2], "");
}

// The lines of a run after the banner.
std::vector<std::string> AfterBanner(const std::string& out) {
  auto lines = Lines(out);
  ExpectBanner(lines);
  return lines.size() > 3 ? std::vector<std::string>(lines.begin() + 3, lines.end()) : std::vector<std::string>{};
}

class ExtractTRinfoTest : public ::testing::Test {
 protected:
  // The set-up and copy functions of tovralRefExtract share open files between calls, and several
  // tests call them in this process. Dropping those files before and after each test keeps one
  // test's state out of the next, even when an ASSERT ended it early.
  void SetUp() override { tovralRefExtract::AbandonFiles(); }
  void TearDown() override { tovralRefExtract::AbandonFiles(); }

  // A new simulation file from the example profile and parameters.
  void MakeSimFile() {
    auto r = testsupport::RunProgram("createTRsim", {kExamples + "/profile.txt", kExamples + "/params.txt", "TRsim.nc"},
                                     dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  }

  // Ten daily days from 1 January 2010 in every series.
  void MakeRefFile(bool destrat = false, bool impellersOnly = false) {
    reffixture::RefLayout layout;
    // One first day for all series makes the period they have in common run from 2455197.5 to
    // 2455206.5, the limits that the range tests rely on.
    layout.metFirstDay = layout.inflowFirstDay = layout.wdrFirstDay = layout.destratFirstDay = kJan1st2010;
    layout.destrat = destrat;
    // Leaves the destratification group with no diffuser and two impellers, in data columns 1 and
    // 2.
    if (impellersOnly) {
      layout.diffuserColNums = {};
      layout.impellerColNums = {1, 2};
    }
    reffixture::WriteReference(ref, layout);
  }

  testsupport::RunResult Run(const std::vector<std::string>& args) {
    return testsupport::RunProgram("extractTRinfo", args, dir.path());
  }

  // Nothing but the files the test made: no working copy left behind.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // A directory is listed in no fixed order, so the names are sorted. The order is by character
    // code, which puts TRsim.nc ahead of config.txt.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must come before ref and sim, which are initialised from it.
  testsupport::TempDir dir;
  std::string ref = dir.file("ref.nc");
  std::string sim = dir.file("TRsim.nc");
};

// ---- the set-up of the period copy --------------------------------------

TEST_F(ExtractTRinfoTest, SetUpAcceptsExactlyThePeriodsInsideTheCommonPeriod) {
  MakeRefFile();
  struct Case {
    double start;
    int days;
    bool passes;
  };
  // The last day is start + days - 1 and may be at most 9 days after 1 January. The first case
  // gives 0 + 10 - 1 = 9 and passes; the fourth gives 1 + 10 - 1 = 10 and fails; the last gives 3
  // + 0 - 1 = 2, which is inside.
  const Case cases[] = {
      {kJan1st2010, 10, true},       // equal to the common period
      {kJan1st2010 + 9, 1, true},    // one day, the last
      {kJan1st2010 - 1, 3, false},   // starts one day early
      {kJan1st2010 + 1, 10, false},  // ends one day late
      {kJan1st2010 + 3, 0, true},    // no day at all passes here; the met copy refuses it
  };
  for (const Case& c : cases) {
    reffixture::WriteSimulation(sim, c.start, c.days);
    bool ok = false;
    auto out = testsupport::Capture([&] { ok = tovralRefExtract::SETUPTOCOPYREF2SIM(ref, sim); });
    EXPECT_EQ(ok, c.passes) << c.start << " " << c.days << "\n" << out.out;
    // Output must be empty exactly when the period is accepted: a refusal without a message fails
    // the test, and so does an acceptance with one.
    EXPECT_EQ(out.out.empty(), c.passes);
    // Lets go of both files before the next pass writes the simulation file again under the same
    // name.
    tovralRefExtract::AbandonFiles();
  }
}

TEST_F(ExtractTRinfoTest, UnconfiguredSimulationFileFailsTheSetUpWithTheRangeReport) {
  MakeRefFile();
  // -9999 stands for a start date and length that were never set. No separate message exists for
  // this state; the values simply fall outside the common period.
  reffixture::WriteSimulation(sim, -9999.0, -9999);
  bool ok = true;
  auto out = testsupport::Capture([&] { ok = tovralRefExtract::SETUPTOCOPYREF2SIM(ref, sim); });
  EXPECT_FALSE(ok);
  // The limits are the first and the tenth day of the reference data: 2455197.5 + 9 = 2455206.5,
  // which is the ordinal date 2010010.
  EXPECT_EQ(Lines(out.out), (std::vector<std::string>{
                                " setupToCopy2SimFile: The simulation start date and/or end date is out of range.",
                                " Simulation must be within the time common to the whole of the input data set.",
                                "    The simulation start date and end date must be within Julian day numbers",
                                "    2455197.500 and 2455206.500 , inclusive.",
                                "    (That is, between the ordinal dates of 2010001.000 and 2010010.000 .)",
                            }));
}

TEST_F(ExtractTRinfoTest, CopiesAndFinishWithoutSetUp) {
  // Starts as the opposite of the expected result, so the value tested must have come from the
  // call.
  bool ok = true;
  auto out = testsupport::Capture([&] { ok = tovralRefExtract::extractMetCopy2Sim(); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out.out, " extractMetCopy2Sim: Setup of the reference and simulation netCDF files not complete.\n");
  // Finishing with nothing open counts as success and prints nothing, unlike a copy, which needs
  // the set-up first. The flag is still false from the call above, so true can only come from this
  // one.
  out = testsupport::Capture([&] { ok = tovralRefExtract::finishCopyRef2Sim(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out.out, "");
  // -9999 is the file number reported while no reference file is open.
  EXPECT_EQ(tovralRefExtract::REFFILEID(), -9999);
}

TEST_F(ExtractTRinfoTest, MissingReferenceFileIsReportedAtTheSetUp) {
  reffixture::WriteSimulation(sim, kJan1st2010, 3);
  bool ok = true;
  auto out = testsupport::Capture([&] { ok = tovralRefExtract::SETUPTOCOPYREF2SIM(dir.file("none.nc"), sim); });
  EXPECT_FALSE(ok);
  auto lines = Lines(out.out);
  // Only the first and the last line are compared; what is printed between them is left open.
  EXPECT_EQ(lines.front(), " CheckNetCDFStatus:  A netCDF access error has occurred.");
  EXPECT_EQ(lines.back(), " setupToCopy2SimFile: Error in opening the netCDF reference file for reading from:  " +
                              dir.file("none.nc"));
}

// ---- the program ------------------------------------------------------------

TEST_F(ExtractTRinfoTest, WrongArgumentCountsShowTheUsage) {
  // The program takes two or three arguments, so the counts tried are none, one too few and one
  // too many.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"a"}, {"a", "b", "c", "d"}}) {
    auto r = Run(args);
    EXPECT_NE(r.exitStatus, 0);
    EXPECT_EQ(
        AfterBanner(r.out),
        (std::vector<std::string>{
            " extractTRinfo:  incorrect number of program arguments.   numOfArgs = " + std::to_string(args.size()),
            "",
            " Usage : extractTRinfo  <tovral-RefFile>  <tovral-SimFile>  [<tovral-config-file>]",
            "extractTRinfo:  incorrect number of program arguments.",
        }));
  }
}

TEST_F(ExtractTRinfoTest, OverLongArgumentIsRefusedNotCut) {
  MakeSimFile();
  MakeRefFile();
  const std::string before = testsupport::ReadFile(sim);
  // Six characters over the limit of 64 that the message states.
  const std::string longName(70, 'x');
  // The first 64 characters name an existing file: cutting would open it.
  std::filesystem::copy_file(sim, dir.file(longName.substr(0, 64)));
  // Had the name been cut to 64 characters, it would have matched the copy made above, a valid
  // simulation file, and the run could have gone on with a file the user did not name.
  auto r = Run({"ref.nc", longName});
  EXPECT_NE(r.exitStatus, 0);
  EXPECT_EQ(Lines(r.out).back(),
            "extractTRinfo: command-line argument 2 (simulation file) has 70 characters; at most 64 are accepted.");
  EXPECT_EQ(testsupport::ReadFile(sim), before);
}

TEST_F(ExtractTRinfoTest, ConfigureAndCopyBuildsTheFourGroups) {
  MakeSimFile();
  MakeRefFile();
  // Five days from day 3, that is days 3 to 7 of the ten in the reference file, so a copy that
  // began at the first row or ran on to the last would show.
  dir.Write("config.txt", Config("2010003", 5));
  auto r = Run({"ref.nc", "TRsim.nc", "config.txt"});
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  auto lines = AfterBanner(r.out);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"    ----- Successfully configured the simulation file TRsim.nc -----", ""}));
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "configStartDate"), std::vector<double>{kJan1st2010 + 2});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "configNumModelDays"), std::vector<double>{5});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "tovralDisplayParam"), std::vector<double>{8});
  // The fixture's numbers carry the day: 103 is day 3 of this series, as are 2203 and 13 in the
  // two below. A wrong row or a wrong series can be told from the value alone.
  EXPECT_EQ(reffixture::ReadFloats(sim, "met_SW"), (std::vector<float>{103, 104, 105, 106, 107}));
  EXPECT_EQ(reffixture::ReadFloats(sim, "stream_2_TEMP"), (std::vector<float>{2203, 2204, 2205, 2206, 2207}));
  EXPECT_EQ(reffixture::ReadFloats(sim, "withdrawal_Outlet1"), (std::vector<float>{13, 14, 15, 16, 17}));
  EXPECT_EQ(reffixture::DimLength(sim, "morphNumStg"), 3);
  EXPECT_FALSE(reffixture::HasVar(sim, "destrat_DATE"));
  // The profile that createTRsim wrote is still there.
  EXPECT_EQ(reffixture::ReadFloats(sim, "initprofTemperature").size(), 8U);
  // The run may leave only the simulation file and its two inputs, so a temporary copy that was
  // not removed fails here.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"TRsim.nc", "config.txt", "ref.nc"}));
}

TEST_F(ExtractTRinfoTest, TwoArgumentRunCopiesThePeriodOfAnEarlierConfiguration) {
  MakeSimFile();
  MakeRefFile();
  // A one-day period is a valid run; a missing destratification switch is off.
  reffixture::WriteSimulation(sim, kJan1st2010 + 9, 1, -1);
  // Without a configuration file the period comes from the simulation file itself, here day 10
  // alone. The rain value 610 and the single withdrawal date both belong to that day.
  auto r = Run({"ref.nc", "TRsim.nc"});
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_EQ(reffixture::ReadFloats(sim, "met_RAIN"), std::vector<float>{610});
  EXPECT_EQ(reffixture::ReadDoubles(sim, "withdrawal_DATE"), std::vector<double>{kJan1st2010 + 9});
}

TEST_F(ExtractTRinfoTest, DestratificationGroupFollowsTheSwitchAndTheData) {
  struct Case {
    bool refHasDestrat;
    bool impellersOnly;  // destratNumOfDiffusers = 0 still counts as data
    std::string destratLine;
    bool copied;
  };
  // Data are present in all three cases, so the last one shows that the switch alone can keep the
  // group out. The opposite, a switch that is on without data, is an error and is tested among the
  // failures.
  const Case cases[] = {
      {true, false, "T CONTINUOUS_OP", true},
      {true, true, "T NIGHTTIME_OP", true},
      {true, false, "F", false},
  };
  for (const Case& c : cases) {
    // A new file for each case, because a simulation file that has been configured and filled is
    // refused a second time.
    MakeSimFile();
    MakeRefFile(c.refHasDestrat, c.impellersOnly);
    dir.Write("config.txt", Config("2010002", 4, c.destratLine));
    auto r = Run({"ref.nc", "TRsim.nc", "config.txt"});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_EQ(reffixture::HasVar(sim, "destrat_Diff1"), c.copied) << c.destratLine;
    // The heading printed while the group is written must appear exactly when the group is copied.
    EXPECT_EQ(r.out.find(" writeTRncDestratFields: ------------------") != std::string::npos, c.copied);
    if (c.copied) {
      // For days 2 to 5 the fixture's first impeller holds the day plus one, hence 3 to 6.
      EXPECT_EQ(reffixture::ReadFloats(sim, "destrat_Imp1"), (std::vector<float>{3, 4, 5, 6}));
    }
  }
}

// Every failure stops with its lines, exits non-zero and leaves the
// simulation file exactly as it was.
struct FailureCase {
  std::string name;
  std::vector<std::string> args;
  // Left empty for two cases: a run without a configuration argument, and a run that names a file
  // which does not exist.
  std::string config;             // written as config.txt when not empty
  std::vector<std::string> tail;  // the last lines of the output, the stop line last
};

TEST_F(ExtractTRinfoTest, FailuresLeaveTheSimulationFileUnchanged) {
  // These pieces recur in several cases. The set-up message is printed on two lines, so it takes
  // two entries, and the case with a different file name spells out its own.
  const std::string setUp1 = " extractTRinfo: Error when setting up the reference file, ref.nc, and ";
  const std::string setUp2 = " the simulation file, TRsim.nc";
  const std::string copyStop =
      "extractTRinfo: Unable to extract the reference file data set to copy to the simulation file.";
  // Each tail lists only the closing lines, so earlier output may vary. The period case starts on
  // day 365 of 2009, one day before the reference data. The case of a file that is not netCDF
  // passes the configuration text as the simulation file, and so needs that text written although
  // only two arguments are given.
  const std::vector<FailureCase> cases = {
      {"never configured", {"ref.nc", "TRsim.nc"}, "", {setUp1, setUp2, copyStop}},
      {"period outside the common period",
       {"ref.nc", "TRsim.nc", "config.txt"},
       Config("2009365", 3),
       {"    (That is, between the ordinal dates of 2010001.000 and 2010010.000 .)", setUp1, setUp2, copyStop}},
      {"destratification on without data",
       {"ref.nc", "TRsim.nc", "config.txt"},
       Config("2010002", 3, "T DAYTIME_OP"),
       {" transferDestratInfo:  contradiction error.",
        "    Destrat switch is set to ON but there is no destrat file in the RefFile.",
        "transferDestratInfo:  destrat switched ON but no destrat file."}},
      {"wrong version line",
       {"ref.nc", "TRsim.nc", "config.txt"},
       "<#4>\nold\n",
       {" tovralConfigRdWr: Error in reading the TOVRAL configuration text file, config.txt",
        " extractTRinfo: Error when reading the configuration text file, and",
        " writing the data to the simulation file, TRsim.nc.", "extractTRinfo: Cannot configure the simulation file."}},
      {"missing configuration file",
       {"ref.nc", "TRsim.nc", "none.txt"},
       "",
       {" tovralConfigRdWr: Error in reading the TOVRAL configuration text file, none.txt",
        " extractTRinfo: Error when reading the configuration text file, and",
        " writing the data to the simulation file, TRsim.nc.", "extractTRinfo: Cannot configure the simulation file."}},
      {"missing simulation file",
       {"ref.nc", "none.nc", "config.txt"},
       Config("2010002", 3),
       {" tovralConfigRdWr: Error in opening the netCDF simulation file, none.nc",
        " extractTRinfo: The simulation file, none.nc, cannot be opened for writing: it does not exist.",
        "extractTRinfo: Cannot configure the simulation file."}},
      {"simulation file that is a folder",
       {"ref.nc", ".", "config.txt"},
       Config("2010002", 3),
       {" extractTRinfo: The simulation file, ., cannot be opened for writing: it is a folder.",
        "extractTRinfo: Cannot configure the simulation file."}},
      {"simulation file that is not netCDF",
       {"ref.nc", "config.txt"},
       Config("2010002", 3),
       {" setupToCopy2SimFile: Error in opening the netCDF simulation file for writing to:  config.txt",
        " extractTRinfo: The simulation file, config.txt, cannot be opened for writing: it is not a netCDF file "
        "(NetCDF: Unknown file format).",
        " extractTRinfo: Error when setting up the reference file, ref.nc, and ", " the simulation file, config.txt",
        copyStop}},
      {"empty argument",
       {"ref.nc", "TRsim.nc", ""},
       Config("2010002", 3),
       {"extractTRinfo: command-line argument 3 is empty; every argument must name a file."}},
      {"water quality on for a file without a water-quality input set",
       {"ref.nc", "TRsim.nc", "config.txt"},
       WaterQualityOn(Config("2010002", 3)),
       {" extractTRinfo: Water quality is switched on in the configuration file, config.txt,",
        " but the simulation file, TRsim.nc, holds no water-quality input set (no variable pelunaINIT).",
        "    Create the simulation file with the water-quality configuration (createTRsim with four file",
        "    names), or switch water quality off in the configuration file.",
        "extractTRinfo: Cannot configure the simulation file."}},
      {"missing reference file",
       {"none.nc", "TRsim.nc", "config.txt"},
       Config("2010002", 3),
       {" extractTRinfo: Error when setting up the reference file, none.nc, and ", setUp2, copyStop}},
  };
  for (const FailureCase& c : cases) {
    // Each case starts from new files, and a config.txt left by the case before is removed, so the
    // outcome does not depend on the order of the table.
    std::filesystem::remove(sim);
    MakeSimFile();
    MakeRefFile();
    std::filesystem::remove(dir.file("config.txt"));
    if (!c.config.empty()) dir.Write("config.txt", c.config);
    const std::string before = testsupport::ReadFile(sim);
    // Listed after the inputs are in place. The comparison at the end then also catches a run that
    // creates the file it was told is missing, such as none.nc.
    auto entries = FolderEntries();
    auto r = Run(c.args);
    EXPECT_NE(r.exitStatus, 0) << c.name;
    auto lines = Lines(r.out);
    // Without this check a short output would move the start of the range below in front of the
    // first line. Being an ASSERT, it also ends the whole loop.
    ASSERT_GE(lines.size(), c.tail.size()) << c.name;
    // The size is unsigned and is made signed before it is subtracted from the iterator.
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.tail.size()), lines.end()), c.tail)
        << c.name << "\n"
        << r.out;
    EXPECT_EQ(testsupport::ReadFile(sim), before) << c.name;
    EXPECT_EQ(FolderEntries(), entries) << c.name;
  }
}

TEST_F(ExtractTRinfoTest, ReadOnlySimulationFileIsNamedWithTheReason) {
  // The superuser could open the file for writing in spite of its permissions, and the refusal
  // expected below would not come.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write a file whatever its permissions say";
  MakeSimFile();
  MakeRefFile();
  dir.Write("config.txt", Config("2010002", 3));
  // Replaces all permission bits, leaving the owner only the right to read; the call after the run
  // gives back the right to write.
  std::filesystem::permissions(sim, std::filesystem::perms::owner_read);
  auto r = Run({"ref.nc", "TRsim.nc", "config.txt"});
  std::filesystem::permissions(sim, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_NE(r.exitStatus, 0);
  auto lines = Lines(r.out);
  ASSERT_GE(lines.size(), 2U);
  // The reason is the last line but one, because the stop line follows it.
  EXPECT_EQ(lines[lines.size() - 2],
            " extractTRinfo: The simulation file, TRsim.nc, cannot be opened for writing: it is read-only (Permission "
            "denied).");
}

TEST_F(ExtractTRinfoTest, OutletNameTheModelCannotRunIsRefused) {
  // With TEMPTURE, SALINITY and DENSITY selected the model runs outlet names
  // of up to 41 characters ("withdrawal_" + name + "TEMPTURE_Var" in 64).
  for (const std::size_t length : {41U, 42U}) {
    // Names the length in the report of a failure, as both passes run the same checks.
    SCOPED_TRACE(length);
    // The pass with 41 characters leaves a configured file, which the program would refuse on the
    // next pass for another reason than the one tested.
    std::filesystem::remove(sim);
    MakeSimFile();
    reffixture::RefLayout layout;
    layout.metFirstDay = layout.inflowFirstDay = layout.wdrFirstDay = kJan1st2010;
    layout.outlets = {std::string(length, 'o')};
    reffixture::WriteReference(ref, layout);
    dir.Write("config.txt", Config("2010002", 3));
    const std::string before = testsupport::ReadFile(sim);
    auto r = Run({"ref.nc", "TRsim.nc", "config.txt"});
    // "withdrawal_" has 11 characters and "TEMPTURE_Var" has 12, so 11 + 41 + 12 = 64 just fits,
    // while a name of 42 characters gives 65 and must be refused.
    if (length == 41U) {
      EXPECT_EQ(r.exitStatus, 0) << r.out;
      continue;
    }
    EXPECT_NE(r.exitStatus, 0);
    const std::vector<std::string> expected = {
        " extractTRinfo: The name of outlet 1, " + std::string(42, 'o') + ", has 42 characters;",
        "    with the output TEMPTURE the lake model runs outlet names of at most 41 characters.",
        " extractTRinfo: Error when extracting the withdrawal data from the reference "};
    auto lines = Lines(r.out);
    // Looks for the three lines in a row anywhere in the output, since more lines follow them.
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end()) << r.out;
    EXPECT_EQ(testsupport::ReadFile(sim), before);
  }
}

TEST_F(ExtractTRinfoTest, SwitchOtherThanZeroOrOneStopsInTheEnquiry) {
  MakeRefFile();
  // The last argument is the destratification switch, set to 2; the period itself is valid, so
  // nothing else can end the run.
  reffixture::WriteSimulation(sim, kJan1st2010 + 1, 3, 2);
  const std::string before = testsupport::ReadFile(sim);
  auto r = Run({"ref.nc", "TRsim.nc"});
  EXPECT_NE(r.exitStatus, 0);
  EXPECT_EQ(Lines(r.out).back(), "Integer2Logical:  invalid integer value");
  EXPECT_EQ(testsupport::ReadFile(sim), before);
}

TEST_F(ExtractTRinfoTest, ConfigurationStepRewritesAnEarlierConfiguration) {
  MakeSimFile();
  dir.Write("first.txt", Config("2010003", 5));
  // Day 20 lies outside the ten reference days, which does not matter here: this step is given
  // only the configuration and the simulation file and never looks at the reference data.
  std::string second = Config("2010020", 2);
  const std::string selections3 = "3\nTEMPTURE SALINITY DENSITY";
  // Replaces the count and the names together, as the two lines must agree. If the text in Config
  // changed, find would return npos and replace would throw.
  second.replace(second.find(selections3), selections3.size(), "1\nDENSITY");
  dir.Write("second.txt", second);
  for (const char* cfg : {"first.txt", "second.txt"}) {
    // Calls the step directly and not through the program, which refuses a file that is already
    // configured and filled. Both passes write to the same file, the second over the first.
    auto out = testsupport::Capture([&] { EXPECT_TRUE(extractTRinfo::tovralConfigRdWr(dir.file(cfg), sim)); });
    EXPECT_EQ(out.out, "") << cfg;
  }
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "configNumModelDays"), std::vector<double>{2});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "configNumOutputSelections"), std::vector<double>{1});
  // DENSITY (3) replaces TEMPTURE (2); SALINITY (1) and DENSITY stay behind it.
  auto selections = reffixture::ReadDoubles(sim, "configOutputSelections");
  ASSERT_GE(selections.size(), 3U);
  // The first pass stores 2, 1, 3. The second writes only its one selection, 3, into the first
  // place, so the list reads 3, 1, 3. Only as many entries as configNumOutputSelections says are
  // valid, now one; a reader must go by that count and not by the length.
  EXPECT_EQ(std::vector<double>(selections.begin(), selections.begin() + 3), (std::vector<double>{3, 1, 3}));
}

TEST_F(ExtractTRinfoTest, FailureAfterGroupsWereStoredLeavesTheFileUnchanged) {
  MakeSimFile();
  MakeRefFile();
  dir.Write("config.txt", Config("2010002", 3));
  // A simulation file that already holds a variable of the met group: the
  // morphometry group is stored, then the met definition fails.
  int id = -1;
  ASSERT_EQ(nc_open(sim.c_str(), NC_WRITE, &id), NC_NOERR);
  // The file was closed after it was created, so it has to be put back into define mode before a
  // variable can be added; nc_close ends that mode and writes the change.
  ASSERT_EQ(nc_redef(id), NC_NOERR);
  int var = -1;
  // A variable without dimensions is enough, because netCDF refuses a second variable of the same
  // name whatever its shape.
  ASSERT_EQ(nc_def_var(id, "met_DATE", NC_INT, 0, nullptr, &var), NC_NOERR);
  ASSERT_EQ(nc_close(id), NC_NOERR);
  // Taken after the variable was added, so the planted variable is part of the state that must
  // survive.
  const std::string before = testsupport::ReadFile(sim);
  auto r = Run({"ref.nc", "TRsim.nc", "config.txt"});
  EXPECT_NE(r.exitStatus, 0);
  auto lines = Lines(r.out);
  ASSERT_GE(lines.size(), 4U);
  // Indices count back from the end; the stop line itself, the last one, is not compared.
  EXPECT_EQ(lines[lines.size() - 4],
            " extractMetCopy2Sim: Error occurred when creating the meteorological fields in the simulation file.");
  EXPECT_EQ(lines[lines.size() - 3],
            " extractTRinfo: Error when extracting the meteorological data  from the reference ");
  EXPECT_EQ(lines[lines.size() - 2], " file, ref.nc,and copying it to the simulation file, TRsim.nc");
  EXPECT_EQ(testsupport::ReadFile(sim), before);
  // The morphometry group was stored before the failure, yet it must not be found in the user's
  // file: a run that fails part of the way leaves none of its groups behind.
  EXPECT_FALSE(reffixture::HasVar(sim, "morph_AREA"));
}

TEST_F(ExtractTRinfoTest, SecondCopyIntoTheSameFileIsRefused) {
  MakeSimFile();
  MakeRefFile();
  dir.Write("config.txt", Config("2010002", 3));
  // This run has to succeed, since it brings the file into the state that the cases below are
  // refused for.
  ASSERT_EQ(Run({"ref.nc", "TRsim.nc", "config.txt"}).exitStatus, 0);
  const std::string configured = " TRsim.nc is already configured: build it again with createTRsim to configure it anew\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* resultDim;  // added to the file first when given
    std::string out;
  };
  // The cases share one file and their order matters. The third adds a dimension that marks the
  // results of a run and is not taken out again, so it must stay last. The file is then both
  // configured and holds results, and the message about the results is the one expected.
  const Case cases[] = {
      {"copy only", {"ref.nc", "TRsim.nc"}, nullptr,
       configured + "extractTRinfo: Unable to extract the reference file data set to copy to the simulation file.\n"},
      {"configure and copy", {"ref.nc", "TRsim.nc", "config.txt"}, nullptr,
       configured + "extractTRinfo: Cannot configure the simulation file.\n"},
      {"a file with results", {"ref.nc", "TRsim.nc", "config.txt"}, "tovralTotNumOfProfiles",
       " TRsim.nc already holds the results of a run: build it again with createTRsim and extractTRinfo\n"
       "extractTRinfo: Cannot configure the simulation file.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.resultDim != nullptr) {
      int id = -1;
      int dim = -1;
      // Define mode is needed here too, for adding a dimension to an existing file.
      ASSERT_EQ(nc_open(sim.c_str(), NC_WRITE, &id), NC_NOERR);
      ASSERT_EQ(nc_redef(id), NC_NOERR);
      ASSERT_EQ(nc_def_dim(id, c.resultDim, 3, &dim), NC_NOERR);
      ASSERT_EQ(nc_close(id), NC_NOERR);
    }
    // Taken inside the loop, after the dimension may have been added, so only changes made by the
    // run itself count.
    const std::string before = testsupport::ReadFile(sim);
    const auto r = Run(c.args);
    EXPECT_NE(r.exitStatus, 0);
    // The expected text joins the reason and the stop line, so it also checks that nothing is
    // printed between them.
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_EQ(testsupport::ReadFile(sim), before);
  }
}

}  // namespace
