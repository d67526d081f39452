// The createPNsim program and createTRsim's water-quality form, run as
// separate processes on the two water-quality examples.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "support/testsupport.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::Lines;
using Strings = std::vector<std::string>;

const std::string kExamples = ZLT_EXAMPLES_DIR;
const std::string kData = WQSIMFILE_TEST_DATA;

Strings BannerLines() {
  return {"       ======= createPNsim V1.0.0-01 =======",
          "       netCDF library version:  " + std::string(ftext::TrimRight(nc::LibraryVersion())), ""};
}

std::set<std::string> FolderEntries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// An example's files copied into the folder (their names are relative to
// the folder the programs run in).
void CopyExample(const std::string& example, const fs::path& to) {
  for (const auto& e : fs::directory_iterator(fs::path(kExamples) / example)) {
    fs::copy_file(e.path(), to / e.path().filename());
  }
}

// The structure of a netCDF file as ncdump -h shows it: dimensions with
// their lengths, variables with their types and dimensions, and the names
// of the attributes (values left out), one per line, in file order.
Strings Structure(const std::string& path) {
  const std::regex dimension(R"(^\t(\w+) = (\w+) ;.*)");
  const std::regex variable(R"(^\t(\w+ \w+(\(.*\))?) ;$)");
  const std::regex attribute(R"(^\t\t(\w*:\w+) = .*)");
  Strings out;
  bool inDims = false;
  for (const std::string& line : Lines(testsupport::Shell("ncdump -h '" + path + "'"))) {
    std::smatch m;
    if (line == "dimensions:") inDims = true;
    if (line == "variables:" || line == "// global attributes:") inDims = false;
    if (inDims && std::regex_match(line, m, dimension)) {
      out.push_back(m[1].str() + " = " + m[2].str());
    } else if (std::regex_match(line, m, attribute)) {
      out.push_back(m[1].str());
    } else if (!inDims && std::regex_match(line, m, variable)) {
      out.push_back(m[1].str());
    }
  }
  return out;
}

TEST(CreatePNsim, WrongArgumentCountsCreateNothing) {
  for (const Strings& args : {Strings{}, Strings{"pelunaConfig.txt"}, Strings{"a", "b", "c"}}) {
    SCOPED_TRACE(args.size());
    testsupport::TempDir dir;
    const auto run = testsupport::RunProgram("createPNsim", args, dir.path());
    EXPECT_NE(run.exitStatus, 0);
    Strings expected = BannerLines();
    for (const char* line : {" createPNsim: incorrect number of command-line arguments.",
                             "    Usage:  createPNsim  <peluna-config>  <SimFile>", ""}) {
      expected.emplace_back(line);
    }
    EXPECT_EQ(Lines(run.out), expected);
    EXPECT_TRUE(FolderEntries(dir.path()).empty());
  }
}

TEST(CreatePNsim, MinimalExample) {
  testsupport::TempDir dir;
  CopyExample("wq-minimal", dir.path());
  const auto run = testsupport::RunProgram("createPNsim", {"pelunaConfig.txt", "wq.nc"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const Strings lines = Lines(run.out);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(Strings(lines.end() - 3, lines.end()),
            (Strings{"    ----- Successfully created the simulation file wq.nc -----", "", ""}));

  nc::File file;
  ASSERT_EQ(file.Open(dir.file("wq.nc"), false), NC_NOERR);
  const int id = file.id();
  int value = -1;
  EXPECT_EQ(nc_get_att_int(id, NC_GLOBAL, "pelunaAbstractInput", &value), NC_NOERR);
  EXPECT_EQ(value, 1);
  int var = -1;
  ASSERT_EQ(nc_inq_varid(id, "pelunaConfigPhyto", &var), NC_NOERR);
  std::vector<int> phyto(64, -1);
  ASSERT_EQ(nc_get_var_int(id, var, phyto.data()), NC_NOERR);
  std::vector<int> expected(64, 0);
  expected[0] = 2;
  EXPECT_EQ(phyto, expected);
  EXPECT_EQ(nc_get_att_int(id, var, "peluna_nphy", &value), NC_NOERR);
  EXPECT_EQ(value, 1);

  ASSERT_EQ(nc_inq_varid(id, "pelunaINIT", &var), NC_NOERR);
  EXPECT_EQ(nc_get_att_int(id, var, "NumOfFileInput", &value), NC_NOERR);
  EXPECT_EQ(value, 0);
  const auto initLines = Lines(testsupport::ReadFile(dir.file("pelunaInit.txt")));
  EXPECT_EQ(nc_get_att_int(id, var, "NumOfLines", &value), NC_NOERR);
  EXPECT_EQ(value, static_cast<int>(initLines.size()));
}

// Both examples with both programs: createPNsim gives the water-quality
// layout alone, createTRsim's four-argument form the hydrodynamic groups
// followed by the same layout.
TEST(CreatePNsim, ExamplesBuildWithBothPrograms) {
  const std::string feeagh = kExamples + "/feeagh/";
  for (const std::string example : {"wq-minimal", "wq-full"}) {
    SCOPED_TRACE(example);
    testsupport::TempDir dir;
    CopyExample(example, dir.path());
    auto run = testsupport::RunProgram("createPNsim", {"pelunaConfig.txt", "wq.nc"}, dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    run = testsupport::RunProgram(
        "createTRsim", {feeagh + "profile.txt", feeagh + "params.txt", "pelunaConfig.txt", "TRsim.nc"}, dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;

    const Strings wq = Structure(dir.file("wq.nc"));
    EXPECT_EQ(wq, Lines(testsupport::ReadFile(kData + "/" + example + ".structure")));
    // The hydrodynamic file minus its own objects is the same layout.
    const Strings hydroOnly = [&] {
      testsupport::TempDir h;
      testsupport::RunProgram("createTRsim", {feeagh + "profile.txt", feeagh + "params.txt", "TRsim.nc"}, h.path());
      return Structure(h.file("TRsim.nc"));
    }();
    Strings both = Structure(dir.file("TRsim.nc"));
    Strings rest;
    for (const std::string& line : both) {
      if (std::find(hydroOnly.begin(), hydroOnly.end(), line) == hydroOnly.end()) rest.push_back(line);
    }
    EXPECT_EQ(rest, wq);
    EXPECT_EQ(FolderEntries(dir.path()).count("TRsim.nc"), 1U);
  }
}

TEST(CreatePNsim, FailedBuildLeavesThePreviousFile) {
  testsupport::TempDir dir;
  CopyExample("wq-minimal", dir.path());
  // A simulation file of an earlier build: only a netCDF file may be replaced.
  ASSERT_EQ(testsupport::RunProgram("createPNsim", {"pelunaConfig.txt", "wq.nc"}, dir.path()).exitStatus, 0);
  fs::remove(dir.path() / "pelunaInit.txt");
  const std::string previous = testsupport::ReadFile(dir.file("wq.nc"));
  const auto before = FolderEntries(dir.path());
  const auto run = testsupport::RunProgram("createPNsim", {"pelunaConfig.txt", "wq.nc"}, dir.path());
  EXPECT_EQ(run.exitStatus, 1) << run.out;
  const Strings lines = Lines(run.out);
  ASSERT_GE(lines.size(), 2U);
  EXPECT_EQ(Strings(lines.end() - 2, lines.end()),
            (Strings{" ReadInputTextFiles_PNdata  [04]: Error in reading the PELUNA initialisation text file, "
                     "pelunaInit.txt",
                     "ReadInputTextFiles_PNdata: Unable to create simulation file due to error in reading the PELUNA "
                     "initialisation text file."}));
  EXPECT_EQ(testsupport::ReadFile(dir.file("wq.nc")), previous);
  EXPECT_EQ(FolderEntries(dir.path()), before);
}

// Geochemistry and sediment files that cannot be what the configuration
// needs, each one edit of an example: both programs refuse them with the
// file named, before anything is written, and leave the target as it was.
// An edit replaces the first match of the pattern in the file; "@name" as the
// replacement stands for the whole of that other file (a swapped file).
TEST(CreatePNsim, FilesThatCannotBeWhatTheConfigurationNeedsAreRefused) {
  struct Row {
    const char* example;
    const char* file;
    const char* pattern;
    std::string replacement;
    std::string expected;  // a line of the report
    std::string where = {};  // the line after it, when given
  };
  const std::string noGeochem =
      " It holds none of the sections of a geochemistry file (TRACER, DISSOLVED OXYGEN, BACTERIA, CNP CYCLING, IRON, "
      "MANGANESE, ARSENIC, SULFUR, ALUMINIUM, ZINC, ORGANIC COMPONENTS, GEOCHEMISTRY).";
  const std::string noSediment =
      " It holds none of the sections of a sediment file (INORGANIC PARTICLE, STATIC SEDIMENT, DYNAMIC SEDIMENT, "
      "ACID SULFATE).";
  const std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe\x90\x91\n\x03\x04\xe9\xc3\x28\0\x01", 23);
  const std::string anything = R"([\s\S]*)";
  const Row rows[] = {
      {"wq-full", "pelunaGeochem.txt", anything.c_str(), "", noGeochem},
      {"wq-full", "pelunaGeochem.txt", anything.c_str(), ",x\n", noGeochem},
      {"wq-full", "pelunaGeochem.txt", anything.c_str(), binary, noGeochem},
      {"wq-full", "pelunaGeochem.txt", anything.c_str(), "@pelunaSediment.txt", noGeochem},
      {"wq-minimal", "pelunaGeochem.txt", anything.c_str(), "@pelunaSediment.txt", noGeochem},
      {"wq-full", "pelunaGeochem.txt", "GEOCHEMISTRY DATABASE", "EOF",
       " Geochemistry Module is enabled but the GEOCHEMISTRY DATABASE was not found"},
      {"wq-full", "pelunaGeochem.txt", R"(  DIC    CO3-2[\s\S]*?(?=SPECIES))", "",
       " PROCESSCOMPONENTSBLOCK:  the COMPONENTS block of the chemical database holds no component.",
       "    File: pelunaGeochem.txt, line 142: 'SPECIES' ends the block"},
      {"wq-full", "pelunaGeochem.txt", R"(H\+        \[[\s\S]*?(?=PHASES))", "",
       " ProcessSpeciesBlock:  the SPECIES block of the chemical database holds no species.",
       "    File: pelunaGeochem.txt, line 152: 'PHASES' ends the block"},
      {"wq-full", "pelunaSediment.txt", anything.c_str(), "", noSediment, "    File: pelunaSediment.txt ends after line 0"},
      {"wq-minimal", "pelunaSediment.txt", anything.c_str(), "", noSediment},
      {"wq-full", "pelunaSediment.txt", anything.c_str(), binary, noSediment},
      {"wq-full", "pelunaSediment.txt", anything.c_str(), "@pelunaGeochem.txt", noSediment},
      {"wq-minimal", "pelunaSediment.txt", anything.c_str(), "@pelunaGeochem.txt", noSediment},
      {"wq-full", "pelunaSediment.txt", "INORGANIC PARTICLE", "INORGANIC",
       " Suspended solids are enabled but the INORGANIC PARTICLES parameters were not found"},
      {"wq-full", "pelunaSediment.txt", "STATIC SEDIMENT", "STATIC",
       " The nutrient cycles are enabled but the STATIC SEDIMENT parameters were not found"},
  };
  const std::string feeagh = kExamples + "/feeagh/";
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.example) + " " + row.file + " " + row.pattern + " -> " + row.replacement);
    testsupport::TempDir dir;
    CopyExample(row.example, dir.path());
    // The simulation files of an earlier build, from the example as it is:
    // only a netCDF file may be replaced, and a refusal leaves it as it was.
    ASSERT_EQ(testsupport::RunProgram("createPNsim", {"pelunaConfig.txt", "wq.nc"}, dir.path()).exitStatus, 0);
    fs::copy_file(dir.path() / "wq.nc", dir.path() / "TRsim.nc");
    const std::string previous = testsupport::ReadFile(dir.file("wq.nc"));
    const std::string original = testsupport::ReadFile(dir.file(row.file));
    const std::string replacement = row.replacement.starts_with('@')
                                        ? testsupport::ReadFile(dir.file(row.replacement.substr(1)))
                                        : row.replacement;
    const std::regex pattern(row.pattern);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(original, m, pattern));
    dir.Write(row.file, m.prefix().str() + replacement + m.suffix().str());

    const auto before = FolderEntries(dir.path());
    const std::array runs{
        testsupport::RunProgram("createPNsim", {"pelunaConfig.txt", "wq.nc"}, dir.path()),
        testsupport::RunProgram(
            "createTRsim", {feeagh + "profile.txt", feeagh + "params.txt", "pelunaConfig.txt", "TRsim.nc"},
            dir.path()),
    };
    for (const auto& run : runs) {
      EXPECT_NE(run.exitStatus, 0) << run.out;
      const Strings lines = Lines(run.out);
      const auto at = std::find(lines.begin(), lines.end(), row.expected);
      ASSERT_NE(at, lines.end()) << run.out;
      if (!row.where.empty()) {
        ASSERT_NE(at + 1, lines.end());
        EXPECT_EQ(*(at + 1), row.where);
      }
      EXPECT_EQ(run.out.find("Internal error"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("Successfully created"), std::string::npos) << run.out;
    }
    EXPECT_EQ(testsupport::ReadFile(dir.file("wq.nc")), previous);
    EXPECT_EQ(testsupport::ReadFile(dir.file("TRsim.nc")), previous);
    EXPECT_EQ(FolderEntries(dir.path()), before);
  }
}

// The dynamic sediment's constants are needed where the model loads them,
// with the geochemistry and the diagenesis model, not with every sediment
// flux method.
TEST(CreatePNsim, DynamicSedimentSectionNeededByTheDiagenesisModelAlone) {
  struct Case {
    const char* sednf;
    const char* osedm;
    bool refused;
  };
  for (const Case& c : {Case{"1", "F", false}, Case{"0", "T", true}}) {
    SCOPED_TRACE(std::string("sednf ") + c.sednf + ", osedm " + c.osedm);
    testsupport::TempDir dir;
    CopyExample("wq-full", dir.path());
    std::string config = testsupport::ReadFile(dir.file("pelunaConfig.txt"));
    config.replace(config.find("0                           ! sednf"), 1, c.sednf);
    config.replace(config.find("F                           ! osedm"), 1, c.osedm);
    dir.Write("pelunaConfig.txt", config);
    std::string sediment = testsupport::ReadFile(dir.file("pelunaSediment.txt"));
    sediment.replace(sediment.find("DYNAMIC SEDIMENT"), 16, "DYNAMIC");
    dir.Write("pelunaSediment.txt", sediment);
    const auto run = testsupport::RunProgram("createPNsim", {"pelunaConfig.txt", "wq.nc"}, dir.path());
    EXPECT_EQ(run.exitStatus != 0, c.refused) << run.out;
    EXPECT_EQ(run.out.find(" The sediment diagenesis is enabled but the DYNAMIC SEDIMENT parameters were not found") !=
                  std::string::npos,
              c.refused)
        << run.out;
  }
}

// A file name in the place of the simulation file that names an existing
// file other than a netCDF file (an input named last, or twice) is refused
// before anything is read, and the file is left as it was; a simulation
// file in a missing folder is refused with the system's reason.
TEST(CreatePNsim, TextFilesAreNotReplacedAndMissingFoldersNamed) {
  const std::string feeagh = kExamples + "/feeagh/";
  struct Case {
    const char* program;
    Strings args;
    const char* target;  // the file that must stay as it was
    Strings said;        // lines the run prints, in this order
  };
  const Strings order = {"    It is not overwritten. Check the order and the number of the file names on the command line."};
  const Case cases[] = {
      {"createPNsim",
       {"pelunaConfig.txt", "pelunaConfig.txt"},
       "pelunaConfig.txt",
       {" createPNsim:  The simulation file pelunaConfig.txt exists and is not a netCDF file.", order[0],
        "createPNsim:  simulation file name names an existing file that is not a netCDF file"}},
      {"createTRsim",
       {feeagh + "profile.txt", feeagh + "params.txt", "pelunaConfig.txt", "pelunaConfig.txt"},
       "pelunaConfig.txt",
       {" createTRsim:  The simulation file pelunaConfig.txt exists and is not a netCDF file.", order[0],
        "createTRsim:  simulation file name names an existing file that is not a netCDF file"}},
      {"createTRsim",
       {feeagh + "profile.txt", feeagh + "params.txt", "pelunaConst.txt"},
       "pelunaConst.txt",
       {" createTRsim:  The simulation file pelunaConst.txt exists and is not a netCDF file.", order[0],
        "createTRsim:  simulation file name names an existing file that is not a netCDF file"}},
      {"createTRsim",
       {feeagh + "profile.txt", feeagh + "params.txt", "empty.nc"},
       "empty.nc",
       {" createTRsim:  The simulation file empty.nc exists and is not a netCDF file.", order[0]}},
      {"createPNsim",
       {"pelunaConfig.txt", "missing/wq.nc"},
       "pelunaConfig.txt",
       {"    No such file or directory",
        " createPNsim: Error in creating the netCDF PELUNA simulation file, missing/wq.nc"}},
      {"createTRsim",
       {feeagh + "profile.txt", feeagh + "params.txt", "pelunaConfig.txt", "missing/TRsim.nc"},
       "pelunaConfig.txt",
       {"    No such file or directory",
        " createTRsim: Error in creating the netCDF TOVRAL-PELUNA simulation file, missing/TRsim.nc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args.back());
    testsupport::TempDir dir;
    CopyExample("wq-minimal", dir.path());
    dir.Write("empty.nc", "");
    const std::string before = testsupport::ReadFile(dir.file(c.target));
    const auto entries = FolderEntries(dir.path());
    const auto run = testsupport::RunProgram(c.program, c.args, dir.path());
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    const Strings lines = Lines(run.out);
    auto at = lines.begin();
    for (const std::string& line : c.said) {
      at = std::find_if(at, lines.end(), [&](const std::string& l) { return ftext::TrimRight(l) == line; });
      EXPECT_NE(at, lines.end()) << line << "\n" << run.out;
    }
    EXPECT_EQ(run.out.find("Successfully"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(dir.file(c.target)), before);
    EXPECT_EQ(FolderEntries(dir.path()), entries);
  }
}

// A reader that echoes the text it could not read does not pass the bytes
// of a binary file on to the terminal: control bytes and bytes of no UTF-8
// character are shown as \xNN.
TEST(CreatePNsim, EchoedBinaryTextReachesTheTerminalEscaped) {
  testsupport::TempDir dir;
  CopyExample("wq-minimal", dir.path());
  std::string sediment = testsupport::ReadFile(dir.file("pelunaSediment.txt"));
  const std::string value = "1.05     Thetased";
  ASSERT_NE(sediment.find(value), std::string::npos);
  sediment.replace(sediment.find(value), value.size(), "\x1b[2J\x1b]0;t\x07\r\xff     Thetased");
  dir.Write("pelunaSediment.txt", sediment);
  const auto run = testsupport::RunProgram("createPNsim", {"pelunaConfig.txt", "wq.nc"}, dir.path());
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.out.find("    File: pelunaSediment.txt, line 5: '\\x1b[2J\\x1b]0;t\\x07"), std::string::npos) << run.out;
  for (const std::string* text : {&run.out, &run.err}) {
    EXPECT_TRUE(std::none_of(text->begin(), text->end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return (b < 0x20 && c != '\n' && c != '\t') || b == 0x7f || b >= 0x80;
    })) << *text;
  }
  EXPECT_FALSE(fs::exists(dir.file("wq.nc")));
}

}  // namespace
