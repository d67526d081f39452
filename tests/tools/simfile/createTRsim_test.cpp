// The createTRsim program, run as a separate process.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "ncread.hpp"
#include "support/testsupport.hpp"

namespace {

// An existing simulation file, the only kind of file the program replaces:
// an empty netCDF file at `path`; its bytes.
std::string EmptyNetCDF(const std::string& path) {
  nc::File file;
  EXPECT_EQ(file.Create(path), NC_NOERR);
  // Closing comes before reading, so that the bytes returned are those of the finished file on
  // disk.
  EXPECT_EQ(file.Close(), NC_NOERR);
  return testsupport::ReadFile(path);
}

namespace fs = std::filesystem;
using testsupport::Lines;

const std::string kData = SIMFILE_TEST_DATA;
const std::string kExamples = ZLT_EXAMPLES_DIR;

std::string Fixture(const std::string& name) { return testsupport::ReadFile(kData + "/" + name); }

// The three lines that open the output, in refused runs too. The library version is asked for at
// run time, so the expectation follows whichever netCDF library the test is built with.
std::vector<std::string> BannerLines() {
  return {"       ======= createTRsim V3.0.0-02 =======",
          "       netCDF library version:  " + std::string(ftext::TrimRight(nc::LibraryVersion())), ""};
}

// A directory is listed in no fixed order, so the names go into a set that can be compared
// directly. Subfolders count by name and are not entered.
std::set<std::string> FolderEntries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(CreateTRsim, BuildsTheSimulationFileLayout) {
  testsupport::TempDir dir;
  dir.Write("profile.txt", Fixture("profile.txt"));
  dir.Write("params.txt", Fixture("params.txt"));
  // The program runs with the temporary folder as its working directory, so the bare file names
  // resolve there and the success message repeats the name exactly as it was given.
  const auto run = testsupport::RunProgram("createTRsim", {"profile.txt", "params.txt", "TRsim.nc"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  std::vector<std::string> expected = BannerLines();
  for (const char* line : {" Creating netCDF file for TOVRAL only run.", "",
                           "    ----- Successfully created the simulation file TRsim.nc -----", ""}) {
    expected.emplace_back(line);
  }
  // The whole output is compared, so an additional line fails the test just as a missing one does.
  EXPECT_EQ(Lines(run.out), expected);
  // Exactly the two inputs and the result may remain; a leftover working file would show up here.
  EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"TRsim.nc", "params.txt", "profile.txt"}));

  ncread::Reader nc(dir.file("TRsim.nc"));
  ASSERT_TRUE(nc.ok());
  // The start value is no netCDF format, so a query that sets nothing fails the comparison below.
  int format = -1;
  nc_inq_format(nc.id(), &format);
  EXPECT_EQ(format, NC_FORMAT_CLASSIC);

  // Profile group: three float variables without attributes over the points.
  EXPECT_EQ(nc.DimLen("initprofNumProfilePoints"), 3U);
  for (const char* v : {"initprofHeight", "initprofTemperature", "initprofSalinity"}) {
    EXPECT_EQ(nc.VarType(v), NC_FLOAT) << v;
    EXPECT_EQ(nc.VarDims(v), std::vector<std::string>{"initprofNumProfilePoints"}) << v;
    EXPECT_EQ(nc.VarNatts(v), 0) << v;
  }
  // Vectors are compared without tolerance: a number such as 0.1 in the text file must come back
  // as the same float that the literal 0.1F yields.
  EXPECT_EQ(nc.Floats("initprofHeight"), (std::vector<float>{0.0F, 5.5F, 12.0F}));
  EXPECT_EQ(nc.Floats("initprofTemperature"), (std::vector<float>{4.0F, 6.5F, 15.25F}));
  EXPECT_EQ(nc.Floats("initprofSalinity"), (std::vector<float>{0.1F, 0.2F, 0.3F}));

  // Output-selection list: 100 entries, never written, so all fill values.
  EXPECT_EQ(nc.DimLen("configOutputSelectionsSize"), 100U);
  EXPECT_EQ(nc.VarType("configOutputSelections"), NC_INT);
  EXPECT_EQ(nc.VarNatts("configOutputSelections"), 0);
  const std::vector<int> selections = nc.Ints("configOutputSelections");
  // all_of is also true for an empty list; the check for 100 entries above keeps this one
  // meaningful. NC_FILL_INT is what the library returns for integer entries that were never
  // written.
  EXPECT_TRUE(std::all_of(selections.begin(), selections.end(), [](int v) { return v == NC_FILL_INT; }));

  // Global attributes in definition order, no pelunaAbstractInput.
  const std::vector<std::string> order = {"tovralAeroMmtTranspCoeff",
                                          "tovralMeanAlbedoOfWater",
                                          "tovralEmissivityOfWater",
                                          "tovralCriticalWindSpeed",
                                          "OutputTime",
                                          "tovralBubPlumeEntrainCoeff",
                                          "tovralBuoyantPlumeEntrainCoeff",
                                          "tovralShearProdEffic",
                                          "tovralPotEnMixingEffic",
                                          "tovralWindStirringEffic",
                                          "tovralEffectiveSurfAreaCoeff",
                                          "tovralBBLDissipationCoeff",
                                          "tovralVerticalMixCoeff",
                                          "configTitle",
                                          "configProject",
                                          "configOrganisation",
                                          "configInvestigators",
                                          "configGeneral",
                                          "configStartDate",
                                          "configNumModelDays",
                                          "configDoWaterQuality",
                                          "configOutputTimeStep",
                                          "configAbsorpCoeffs",
                                          "configMinLayerThickness",
                                          "configMaxLayerThickness",
                                          "tovralSimulationTimeStep",
                                          "configNumOutputSelections",
                                          "configDoDestrat",
                                          "destratOpPeriod",
                                          "configDoNonNeutralAtmosCalc",
                                          "tovralDisplayParam",
                                          "configWindMult",
                                          "configBaseWindSpeed",
                                          "configHighWindStartTime",
                                          "configHighWindStopTime",
                                          "tovralOutputAttempted",
                                          "numProfsWritten"};
  // GlobalNames lists attributes by their number in the file, so this one comparison catches a
  // missing, an additional and a misplaced attribute.
  EXPECT_EQ(nc.GlobalNames(), order);

  // Parameters with their types and values.
  EXPECT_EQ(nc.AttType("OutputTime"), NC_INT);
  EXPECT_EQ(nc.Int("OutputTime"), 43200);
  EXPECT_EQ(nc.AttType("tovralAeroMmtTranspCoeff"), NC_FLOAT);
  // The float checks here allow a few units in the last place, unlike the exact comparisons of the
  // defaults further down.
  EXPECT_FLOAT_EQ(nc.Float("tovralAeroMmtTranspCoeff"), 0.0013F);
  EXPECT_FLOAT_EQ(nc.Float("tovralEffectiveSurfAreaCoeff"), 1.0e7F);
  EXPECT_FLOAT_EQ(nc.Float("tovralVerticalMixCoeff"), 200.0F);

  // Configuration defaults, which the simulation program refuses.
  for (const char* t : {"configTitle", "configProject", "configOrganisation", "configInvestigators", "configGeneral"}) {
    EXPECT_EQ(nc.AttType(t), NC_CHAR) << t;
    // The type is checked along with the length because AttLen also gives 0 for an attribute that
    // does not exist.
    EXPECT_EQ(nc.AttLen(t), 0U) << t;
  }
  EXPECT_EQ(nc.AttType("configStartDate"), NC_DOUBLE);
  // The number -9999 has an exact form in int, float and double, so the defaults can be compared
  // for equality in each of these types.
  EXPECT_EQ(nc.Double("configStartDate"), -9999.0);
  for (const char* i : {"configNumModelDays", "configOutputTimeStep", "tovralSimulationTimeStep",
                        "configNumOutputSelections", "tovralDisplayParam"}) {
    EXPECT_EQ(nc.AttType(i), NC_INT) << i;
    EXPECT_EQ(nc.Int(i), -9999) << i;
  }
  for (const char* i :
       {"configDoWaterQuality", "configDoDestrat", "configDoNonNeutralAtmosCalc", "configHighWindStartTime",
        "configHighWindStopTime", "tovralOutputAttempted", "numProfsWritten"}) {
    EXPECT_EQ(nc.AttType(i), NC_INT) << i;
    // These start at 0 rather than -9999, so the two groups of integers must stay apart when an
    // attribute is added.
    EXPECT_EQ(nc.Int(i), 0) << i;
  }
  for (const char* f :
       {"configAbsorpCoeffs", "configMinLayerThickness", "configMaxLayerThickness", "configBaseWindSpeed"}) {
    EXPECT_EQ(nc.AttType(f), NC_FLOAT) << f;
    EXPECT_EQ(nc.Float(f), -9999.0F) << f;
  }
  EXPECT_EQ(nc.Float("configWindMult"), 1.0F);
  // The default is the four-letter word NULL stored as text, not an attribute of length zero like
  // the titles above.
  EXPECT_EQ(nc.Text("destratOpPeriod"), "NULL");
}

// One refused run: what the files hold, the lines expected in the output,
// and the exit status. A previous simulation file must survive every one.
struct BadRun {
  const char* what;
  // An empty text means that profile.txt is not written at all.
  std::string profile;
  std::string params;
  // What follows the program name on the command line; relative names refer to the temporary
  // folder of the case.
  std::vector<std::string> args;
  // The block may stand anywhere in the output, but its lines must match in full and follow one
  // another without a gap.
  std::vector<std::string> expectedLines;  // consecutive lines of standard output
  int exitStatus;
};

// Replaces one line, counted from 0, to spoil a good fixture in a single place. An index past the
// end throws through at(), so a fixture that became too short cannot slip by as an unchanged text.
std::string WithLine(const std::string& text, std::size_t index, const std::string& line) {
  std::vector<std::string> lines = Lines(text);
  lines.at(index) = line;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Cuts a fixture short to imitate a truncated file. A count larger than the text returns all of
// its lines.
std::string FirstLines(const std::string& text, std::size_t count) {
  std::vector<std::string> lines = Lines(text);
  std::string out;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

TEST(CreateTRsim, RefusedRunsLeaveThePreviousFileUntouched) {
  // Both fixtures are valid as they stand. A case then spoils one of them or the argument list, so
  // that the refusal can be traced to a single cause.
  const std::string profile = Fixture("profile.txt");
  const std::string params = Fixture("params.txt");
  const std::vector<std::string> three = {"profile.txt", "params.txt", "TRsim.nc"};
  // The closing message of a refused profile. It is expected directly after the line naming the
  // file, which ties the detailed report to the final stop.
  const std::string profileStop =
      "WriteNCfile_TRdata: Unable to create simulation file due to error in reading the TOVRAL initial profile text "
      "file.";
  const std::string paramStop =
      "WriteNCfile_TRdata: Unable to create simulation file due to error in reading the TOVRAL parameter text file.";
  // In the profile fixture index 1 holds the number of points and indexes 3 to 5 hold the points.
  // Keeping five lines therefore leaves 2 points against the announced 3, and a height of 5.0 at
  // index 5 falls below the 5.5 before it. The malformed parameter 3.O ends in the letter O, not
  // in a zero. The over-long name has 513 characters, one more than the accepted 512.
  const std::vector<BadRun> cases = {
      {"wrong parameter version",
       profile,
       WithLine(params, 0, "<#6>"),
       three,
       {" readTovralParam:  parameter file version string read:  " + ftext::Pad("<#6>", 80),
        "    ***  Wrong parameter text file version. Expected version string:  <#7>",
        "    You will need to update the parameter text file before continuing.",
        "readTovralParam:  wrong parameter file version"},
       1},
      {"malformed parameter",
       profile,
       WithLine(params, 4, "3.O"),
       three,
       {" VerifyReadStatus:   readStatus = 5010", "    Error during read of file params.txt",
        "    Problem occurred whilst trying to read Emissivity of water", "VerifyReadStatus:  error during input"},
       1},
      {"truncated parameter file",
       profile,
       FirstLines(params, 12),
       three,
       {"    Problem occurred whilst trying to read Vertical mixing coefficient",
        " readTovralParam:  the parameter file ends before all 13 parameters have been read.",
        " WriteNCfile_TRdata: Error in reading the TOVRAL parameter text file, params.txt", paramStop},
       1},
      {"too few profile lines",
       FirstLines(profile, 5),
       params,
       three,
       {" *** Error:  countedNumOfPts < listedNumOfPts", "    countedNumOfPts = 2   listedNumOfPts = 3",
        " readTovralInitProf:  line 2 of profile.txt announces 3 profile points, but the file lists 2 point lines "
        "after the headings.",
        " WriteNCfile_TRdata: Error in reading the TOVRAL initial profile text file, profile.txt", profileStop},
       1},
      {"profile without points",
       WithLine(profile, 1, "0"),
       params,
       three,
       {" readTovralInitProf:  the initial profile must hold at least one point.", "    listedNumOfPts = 0"},
       1},
      {"falling heights",
       WithLine(profile, 5, "5.0 15.25 0.3"),
       params,
       three,
       {" readTovralInitProf:  the heights of the profile points must strictly ascend."},
       1},
      {"missing profile file",
       "",
       params,
       {"absent.txt", "params.txt", "TRsim.nc"},
       {" *** readTovralInitProf:  Error while attempting to open absent.txt", "    IOSTAT = 2"},
       1},
      {"no arguments",
       profile,
       params,
       {},
       {" createTRsim: incorrect number of command-line arguments.",
        "    Usage:  createTRsim  <tovral-profile>  <tovral-params>  <SimFile>", "         OR",
        "    Usage: createTRsim  <tovral-profile>  <tovral-params>  <peluna-config>  <SimFile>", ""},
       1},
      {"two arguments",
       profile,
       params,
       {"profile.txt", "params.txt"},
       {" createTRsim: incorrect number of command-line arguments."},
       1},
      {"five arguments",
       profile,
       params,
       {"profile.txt", "params.txt", "a", "b", "TRsim.nc"},
       {" createTRsim: incorrect number of command-line arguments."},
       1},
      // The water-quality files are read before anything is created.
      {"water-quality form without its configuration",
       profile,
       params,
       {"profile.txt", "params.txt", "wq.txt", "TRsim.nc"},
       {" ReadInputTextFiles_PNdata  [01]: Error in reading the PELUNA configuration text file, wq.txt",
        "ReadInputTextFiles_PNdata: Unable to create simulation file due to error in reading the PELUNA "
        "configuration text file."},
       1},
      {"an empty argument",
       profile,
       params,
       {"profile.txt", "", "TRsim.nc"},
       {"createTRsim: command-line argument 2 is empty; every argument must name a file."},
       1},
      {"over-long argument",
       profile,
       params,
       {"profile.txt", std::string(513, 'p'), "TRsim.nc"},
       {"createTRsim: command-line argument 2 (parameter file) has 513 characters; at most 512 are accepted."},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a folder of its own, so files from one refused run cannot influence the
    // next.
    testsupport::TempDir dir;
    // Skipping the file lets the case with absent.txt run in a folder that holds no profile
    // whatever.
    if (!c.profile.empty()) dir.Write("profile.txt", c.profile);
    dir.Write("params.txt", c.params);
    // The previous result has to be a real netCDF file, and its bytes are kept for the comparison
    // after the run.
    const std::string previous = EmptyNetCDF(dir.file("TRsim.nc"));
    // The listing is taken after the inputs and the previous file are in place, so any difference
    // later comes from the program.
    const auto before = FolderEntries(dir.path());

    const auto run = testsupport::RunProgram("createTRsim", c.args, dir.path());
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.out << run.err;
    const auto lines = Lines(run.out);
    // The next check takes the first three lines by iterator; stopping here on shorter output
    // keeps it from reaching past the end.
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), BannerLines());
    // search returns the end iterator when the block of lines does not occur, which is the failure
    // tested next.
    auto at = std::search(lines.begin(), lines.end(), c.expectedLines.begin(), c.expectedLines.end());
    EXPECT_NE(at, lines.end()) << run.out;
    // Comparing the bytes, not just the existence, shows that the old file was neither rewritten
    // nor emptied. The folder listing then rules out partial files left beside it.
    EXPECT_EQ(testsupport::ReadFile(dir.file("TRsim.nc")), previous);
    EXPECT_EQ(FolderEntries(dir.path()), before);
  }
}

// This failure takes another way out than the refused runs above: exit status 2 instead of 1, with
// the message on standard error. Index 4 is the second point line, and the word six stands where a
// number is expected, so the message must name point 2 as well as the file.
TEST(CreateTRsim, UntestedReadFailureEndsWithADiagnostic) {
  testsupport::TempDir dir;
  dir.Write("profile.txt", WithLine(Fixture("profile.txt"), 4, "5.5 six 0.2"));
  dir.Write("params.txt", Fixture("params.txt"));
  const auto run = testsupport::RunProgram("createTRsim", {"profile.txt", "params.txt", "TRsim.nc"}, dir.path());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("profile.txt"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("initial-profile point 2"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.file("TRsim.nc")));
  // Only the two input files may be there, so nothing half-made is left behind under another name
  // either.
  EXPECT_EQ(FolderEntries(dir.path()).size(), 2U);
}

TEST(CreateTRsim, ReplacesAnExistingFileNamedWithBlanks) {
  testsupport::TempDir dir;
  // The folder must exist before the target file can be placed in it.
  fs::create_directory(dir.path() / "my runs");
  dir.Write("my profile.txt", Fixture("profile.txt"));
  dir.Write("params.txt", Fixture("params.txt"));
  const std::string target = "my runs/lake sim.nc";
  // The returned bytes are not needed, because this file is meant to be replaced and not kept.
  EmptyNetCDF(dir.file(target));
  const auto run = testsupport::RunProgram("createTRsim", {"my profile.txt", "params.txt", target}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_NE(run.out.find("    ----- Successfully created the simulation file my runs/lake sim.nc -----"),
            std::string::npos);
  ncread::Reader nc(dir.file(target));
  ASSERT_TRUE(nc.ok());
  // The earlier file had no dimensions, so finding three points proves that its content was really
  // exchanged.
  EXPECT_EQ(nc.DimLen("initprofNumProfilePoints"), 3U);
  EXPECT_EQ(FolderEntries(dir.path() / "my runs"), std::set<std::string>{"lake sim.nc"});
}

// The inputs are good and only the target folder is absent, so the run gets as far as creating the
// file and fails there with status 1.
TEST(CreateTRsim, UnwritableFolderIsACreateFailure) {
  testsupport::TempDir dir;
  dir.Write("profile.txt", Fixture("profile.txt"));
  dir.Write("params.txt", Fixture("params.txt"));
  const auto run =
      testsupport::RunProgram("createTRsim", {"profile.txt", "params.txt", "no/such/folder/TRsim.nc"}, dir.path());
  EXPECT_EQ(run.exitStatus, 1);
  const auto lines = Lines(run.out);
  const std::vector<std::string> expected = {" CheckNetCDFStatus:  A netCDF access error has occurred.",
                                             "    netCDF entity:  no/such/folder/TRsim.nc",
                                             "    Reported by:  NF_CREATE"};
  // The three report lines are searched for as a block, and the two closing lines are checked by
  // position. Whatever is printed between them stays open.
  EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end()) << run.out;
  // The size is unsigned, so with a single line size() - 2 would wrap round to a huge index. This
  // check stops the test first.
  ASSERT_GE(lines.size(), 2U);
  EXPECT_EQ(lines[lines.size() - 2],
            " createTRsim: Error in creating the netCDF TOVRAL only simulation file, no/such/folder/TRsim.nc");
  EXPECT_EQ(lines.back(), "createTRsim: Unable to create the netCDF TOVRAL simulation file.");
}

// The example files are read from their own folder by full name while the result goes to the
// temporary one. The test asks for at least 2 points and not an exact number, so the example can
// change without breaking it.
TEST(CreateTRsim, RunsOnTheExampleInputs) {
  testsupport::TempDir dir;
  const auto run = testsupport::RunProgram(
      "createTRsim", {kExamples + "/simple/profile.txt", kExamples + "/simple/params.txt", "TRsim.nc"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  ncread::Reader nc(dir.file("TRsim.nc"));
  ASSERT_TRUE(nc.ok());
  EXPECT_GE(nc.DimLen("initprofNumProfilePoints"), 2U);
}

}  // namespace
