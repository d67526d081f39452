/*
 * Checks which files the opening of the time-series catalogue creates under Files/, in which mode,
 * and what it reports when a file cannot be opened. Each test builds a configuration and hands it
 * to Opened, whose constructor runs it in a folder of its own. Changes to the model and files
 * planted in that folder have to come between the construction and Open. Afterwards the directory
 * listing shows what exists on disk, while the ids in ts and the unit table show what each series
 * is called and whether it is open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "support/wqconfig.hpp"
#include "wq/output/peluna_timeseries.hpp"

namespace {

namespace fs = std::filesystem;
using peluna_fileio::Series;

// The series under Files/ after opening the catalogue, sorted (without the
// marker of an unfinished run).
std::vector<std::string> FilesIn(const testsupport::TempDir& dir) {
  std::vector<std::string> names;
  // Lists one level only, so files in subfolders do not appear. The iterator throws when Files/ is
  // missing, so this is for use after an open that succeeded. Its order is unspecified, hence the
  // sort.
  for (const auto& e : fs::directory_iterator(dir.path() / "Files")) {
    if (e.path().filename() == "UNFINISHED.txt") continue;
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A configuration without nutrients: a colour tracer alone.
pnlayout::ConfigValues TracerOnly() {
  auto config = wqconfig::Config();
  config.colf = true;
  return config;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The order of the members matters: units takes its root from run in the initialiser list, so run
// must be built first, and it is then also destroyed after the units that write into its folder.
struct Opened {
  wqconfig::Configured run;
  peluna_units::Units units;
  peluna_fileio::TimeSeriesFiles ts;
  testsupport::Outcome outcome;

  explicit Opened(const pnlayout::ConfigValues& config, const pnlayout::HardwireValues& hw = {})
      : run(config, hw), units(run.dir.path()) {}
  void Open() {
    // Captured, so that a stop ends up in outcome and the test can still look at the units and ids
    // as the stop left them.
    outcome = testsupport::Capture([&] { peluna_fileio::Open_ts_files(run.model, units, ts); });
  }
  std::vector<std::string> files() const { return FilesIn(run.dir); }
};

}  // namespace

TEST(TimeSeriesFiles, SalinityClassesTakeFiveFilesEachInClassOrder) {
  Opened o(TracerOnly());
  ASSERT_TRUE(o.run.ok()) << o.run.outcome.out;
  // Set on the model after the configuration has run; Open reads the number of classes from here.
  o.run.model.config.nsdiv = 2;
  o.Open();
  ASSERT_FALSE(o.outcome.stopped) << o.outcome.out;
  const std::vector<std::string> expected = {"ALLSALser1", "ALLSALser2", "ALLSVser1", "ALLSVser2", "HYSALser1",
                                             "HYSALser2",  "HYSVser1",   "HYSVser2",  "SVOLser1",  "SVOLser2"};
  const auto files = o.files();
  for (const auto& name : expected) EXPECT_TRUE(Has(files, name)) << name;
  // 2 classes x 5 files = 10. The count would also catch a surplus file, which the name checks
  // above cannot.
  EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.find("ser") != std::string::npos; }), 10);
  ASSERT_EQ(o.ts.salinity.size(), 2u);
  // The vector counts from 0 and the file names from 1, so element 1 is class 2.
  EXPECT_EQ(o.units.Name(o.ts.salinity[1].means), "Files/ALLSALser2");
  EXPECT_EQ(o.units.Name(o.ts.salinity[0].volume), "Files/SVOLser1");
}

TEST(TimeSeriesFiles, ManySalinityClassesAndComponentsKeepTheirOwnFiles) {
  // Class 10 onwards and every chemistry component get a file of their own.
  Opened o(TracerOnly());
  ASSERT_TRUE(o.run.ok());
  o.run.model.config.nsdiv = 16;
  o.Open();
  ASSERT_FALSE(o.outcome.stopped) << o.outcome.out;
  const auto files = o.files();
  EXPECT_TRUE(Has(files, "ALLSALser10"));
  EXPECT_TRUE(Has(files, "SVOLser16"));
  EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.find("ser") != std::string::npos; }), 80);
  std::vector<peluna_units::UnitId> ids;
  for (const auto& c : o.ts.salinity) ids.insert(ids.end(), {c.means, c.variances, c.hydroMeans, c.hydroVariances, c.volume});
  // Compares each pair of the 16 x 5 = 80 ids; two equal ones would send the rows of two series
  // into one file.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);
  }
}

TEST(TimeSeriesFiles, WhichFilesExistForAConfiguration) {
  // The lists are samples and not the full catalogue: a file named in neither is not checked.
  // AllVariables.VAR is expected even with the integrated series off, and a group that is not
  // configured gets no .ITS file even with them on.
  struct Case {
    std::string what;
    bool phyto;  // phytoplankton, so nutrients
    bool itsf;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"integrated series off", true, false,
       {"AllVariables.WC", "MassBalance.WC", "MassBalance.SED", "AllVariables.VAR", "VolAndArea.WC", "3Derror.dat",
        "Hydrodynamics.WC", "Hydrodynamics.VAR", "Oxygen.WC", "Nitrogen.SED", "Carbon_Org.SED", "Phytoplankton.WC",
        "DINOF.WC", "MassLedger.WC"},
       {"AllVariables.ITS", "Hydrodynamics.ITS", "Oxygen.ITS", "DINOF.ITS", "Bacteria.WC", "Silica.WC"}},
      {"integrated series on", true, true,
       {"AllVariables.ITS", "Hydrodynamics.ITS", "Oxygen.ITS", "Nitrogen.ITS", "Phosphorus.ITS", "Carbon_Org.ITS",
        "DINOF.ITS"},
       {"Bacteria.ITS"}},
      {"no nutrients", false, true, {"MassBalance.WC", "MassBalance.SED", "AllVariables.ITS"},
       {"Oxygen.WC", "Oxygen.SED", "Nitrogen.WC", "Phosphorus.WC", "Carbon_Org.WC", "Phytoplankton.WC",
        "MassLedger.WC"}},
  };
  for (const auto& c : cases) {
    auto config = TracerOnly();
    if (c.phyto) wqconfig::Phyto(config, {1});
    config.itsf = c.itsf;
    // A new run per case, so files left by the case before cannot satisfy or spoil the checks.
    Opened o(config);
    ASSERT_TRUE(o.run.ok()) << c.what << o.run.outcome.out << o.run.outcome.stopMessage;
    o.Open();
    ASSERT_FALSE(o.outcome.stopped) << c.what << o.outcome.out;
    const auto files = o.files();
    for (const auto& f : c.present) EXPECT_TRUE(Has(files, f)) << c.what << ": " << f;
    for (const auto& f : c.absent) EXPECT_FALSE(Has(files, f)) << c.what << ": " << f;
  }
}

TEST(TimeSeriesFiles, ReplaceModeEmptiesAndKeepModeKeepsUntilTheFirstRow) {
  auto config = wqconfig::Config();
  wqconfig::Phyto(config, {1});
  Opened o(config);
  ASSERT_TRUE(o.run.ok());
  // The old contents must be in place before Open, which is what empties or keeps them.
  fs::create_directories(o.run.dir.path() / "Files");
  o.run.dir.Write("Files/Oxygen.SED", "old\n");
  o.run.dir.Write("Files/Phytoplankton.WC", "old 1\nold 2\n");
  o.run.dir.Write("Files/AllVariables.VAR", "old\n");
  o.Open();
  ASSERT_FALSE(o.outcome.stopped) << o.outcome.out;
  // No row is written in between, so the first two files were emptied by the open alone, and the
  // third comes through open and close untouched.
  o.units.CloseAll();
  EXPECT_EQ(testsupport::ReadFile(o.run.dir.file("Files/Oxygen.SED")), "");
  EXPECT_EQ(testsupport::ReadFile(o.run.dir.file("Files/AllVariables.VAR")), "");
  EXPECT_EQ(testsupport::ReadFile(o.run.dir.file("Files/Phytoplankton.WC")), "old 1\nold 2\n");
}

TEST(TimeSeriesFiles, GroupSelectionOpensOneFileButNamesEveryMember) {
  // 0 selects no single group and opens all three files; 2 is a group number, found at index 1 of
  // {1, 2, 4}.
  for (int gs : {0, 2}) {
    auto config = wqconfig::Config();
    wqconfig::Phyto(config, {1, 2, 4});
    config.gs = gs;
    Opened o(config);
    ASSERT_TRUE(o.run.ok()) << o.run.outcome.out << o.run.outcome.stopMessage;
    o.run.model.config.gs = gs;  // as it stands before the initialisation fills it in
    o.Open();
    ASSERT_FALSE(o.outcome.stopped) << o.outcome.out;
    const auto files = o.files();
    std::vector<std::string> names;
    for (auto id : o.ts.phyWC) names.emplace_back(o.units.Name(id));
    // The ids are filled for all three groups even when one file is opened, so the name of a group
    // can be asked for without its file.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "Files/CYANO.WC");
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Drops the six characters of "Files/", since the listing holds bare names.
      const std::string file = names[i].substr(6);
      EXPECT_EQ(Has(files, file), gs == 0 || i == 1) << gs << " " << file;
      EXPECT_EQ(o.units.IsOpen(o.ts.phyWC[i]), gs == 0 || i == 1);
    }
  }
}

TEST(TimeSeriesFiles, ClosingLeavesTheLaterFilesOpen) {
  auto config = wqconfig::Config();
  wqconfig::Phyto(config, {1});
  config.itsf = true;
  Opened o(config);
  ASSERT_TRUE(o.run.ok());
  o.Open();
  ASSERT_FALSE(o.outcome.stopped);
  peluna_fileio::CLOSE_TS_FILES(o.run.model, o.units, o.ts);
  for (Series s : {Series::AllVariablesWC, Series::AllVariablesITS, Series::OxygenWC, Series::Phytoplankton,
                   Series::HydrodynamicsWC, Series::VolAndAreaWC}) {
    EXPECT_FALSE(o.units.IsOpen(o.ts[s])) << peluna_fileio::SeriesName(s);
  }
  // These outlive the call, as does the integrated series of the group below, although the group's
  // water-column file is closed. CLOSE_TS_FILES is therefore no replacement for closing all units.
  for (Series s : {Series::MassBalanceWC, Series::MassBalanceSED, Series::Error3D}) {
    EXPECT_TRUE(o.units.IsOpen(o.ts[s])) << peluna_fileio::SeriesName(s);
  }
  EXPECT_TRUE(o.units.IsOpen(o.ts.phyITS[0]));
  peluna_fileio::CLOSE_TS_FILES(o.run.model, o.units, o.ts);  // a second close does nothing
}

TEST(TimeSeriesFiles, FirstFileThatCannotBeOpenedStopsWithTheFolderHint) {
  Opened o(TracerOnly());
  ASSERT_TRUE(o.run.ok());
  // A plain file in the place of the folder makes the very first open fail.
  o.run.dir.Write("Files", "not a folder");
  o.Open();
  EXPECT_TRUE(o.outcome.stopped);
  // The stop carries only the plain text; the hint goes to the printed output, so both are
  // checked.
  EXPECT_EQ(o.outcome.stopMessage, zlt::kPlainStopText);
  EXPECT_EQ(o.outcome.out,
            " Open_ts_files(): Error on attempt to open 1st ts file:\n"
            "       Ensure you have created a \"Files/\" subdirectory\n"
            "       for PELUNA to write the time series output.\n");
}

TEST(TimeSeriesFiles, ALaterReportedFailureNamesItsFile) {
  auto config = wqconfig::Config();
  wqconfig::Phyto(config, {1});
  Opened o(config);
  ASSERT_TRUE(o.run.ok());
  // Files/ itself is usable here, so earlier series open and the failure gets the message with the
  // file name, not the folder hint.
  fs::create_directories(o.run.dir.path() / "Files" / "Oxygen.WC");  // a folder where the file should be
  o.Open();
  EXPECT_TRUE(o.outcome.stopped);
  EXPECT_EQ(o.outcome.out, " Open_ts_files(): Error on attempt to open Oxygen.WC\n");
}
