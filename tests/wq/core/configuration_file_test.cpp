// The configuration entry operation on a simulation file made by the file
// writer: the load of the inputs, the constants the configuration reads and
// changes in the parameter store, and the refusals of the load.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "common/listdirected.hpp"
#include "support/testsupport.hpp"
#include "tools/wqtext/chemdatabasewriter.hpp"
#include "tools/wqtext/geochemsections.hpp"
#include "wq/core/peluna_configuration.hpp"
#include "wq/input/input_fixture.hpp"
#include "wq/output/peluna_fileio.hpp"

using testsupport::Capture;
using testsupport::Lines;

namespace {

// Two suspended-solid groups with resuspension: the columns SSOL1, SSOL2
// and EXTC, the solids transported.
pelunaConfigPreproc::ConfigStore SolidsStore() {
  auto store = inputtest::NamedStore();
  store.config.nsol = 2;
  store.hardwire.resuf = true;
  return store;
}

pnlayout::Constants SolidsConstants() {
  pnlayout::Constants k;
  k.sediment.staticRelease.resusRate = 0.25f;
  k.sediment.staticRelease.resusKT = 4.0f;
  k.oxygenNutrients.cnp.POMDiameter = {1.0e-5f, 3.0e-5f};
  k.ssAss.ss.diaSS = {2.0e-5f, 6.0e-5f, 1.0f, 1.0f, 1.0f, 1.0f};
  return k;
}

// The chemical database of the text file `database` (by default the text
// tools' test data) added to the file at `path`, as the geochemistry writer
// stores it.
void AddDatabase(const std::string& path,
                 const std::string& database = std::string(WQTEXT_TEST_DATA) + "/geochem_database.txt") {
  geochemsections::DatabaseStores stores;
  listdirected::Input input;
  ASSERT_EQ(input.Open(database), 0);
  input.Skip(2);
  auto out = Capture([&] { geochemsections::ReadChemicalDatabase(input, stores); });
  ASSERT_FALSE(out.stopped) << out.out;
  nc::File file;
  ASSERT_EQ(file.Open(path, true), NC_NOERR);
  pelunaConfigPreproc::GeochemSectionsFound found;
  found.database = true;
  out = Capture([&] { pelunaGeochemPreproc::writePNGeochemNCFields(file.id(), found, stores); });
  ASSERT_FALSE(out.stopped) << out.out << out.stopMessage;
  ASSERT_EQ(file.Close(), NC_NOERR);
}

// A model in its own folder, configured under the lake's driver from the
// file `path` (or under `driver`, which opens PELUNA.nc in the folder).
struct WQRun {
  testsupport::TempDir dir;
  peluna::Model model;
  nc::File file;
  testsupport::Outcome outcome;

  // The file `name` in the folder, written with the suspended-solid
  // constants and the configuration of `store`.
  std::string Write(const pelunaConfigPreproc::ConfigStore& store = SolidsStore(),
                    const std::string& name = "sim.nc") {
    auto constants = SolidsConstants();
    const std::string path = dir.file(name);
    inputtest::WriteWQFile(path, store, constants);
    return path;
  }

  void Configure(const std::string& path, int driver = peluna::kDriverTOVRAL,
                 const std::vector<std::string>& symbols = {}) {
    model.reports.dir = dir.path();
    if (driver == peluna::kDriverTOVRAL) {
      file = pnsimiotest::Open(path);
      model.run.driverSimFileId = file.id();
    }
    outcome = Capture([&] { peluna_main::WQ_configuration(model, driver, symbols, true); });
  }
};

}  // namespace

TEST(ConfigurationFromFile, LoadsAndConfigures) {
  WQRun run;
  run.Configure(run.Write(), peluna::kDriverTOVRAL, {"TEMPTURE", "TN"});
  ASSERT_FALSE(run.outcome.stopped) << run.outcome.stopMessage << run.outcome.out;
  const auto& m = run.model;
  EXPECT_EQ(m.run.DriverID, peluna::kDriverTOVRAL);
  EXPECT_TRUE(m.run.bblMixing);
  EXPECT_TRUE(m.input.AbstractIOFlag);
  EXPECT_EQ(m.config.nsol, 2);
  EXPECT_TRUE(m.hw.resuf);
  // The constants, loaded into the parameter store and applied.
  EXPECT_FLOAT_EQ(m.params.sediment.resusRate, 0.25f);
  EXPECT_FLOAT_EQ(m.run.meanParticleDiameter, (1.0e-5f + 3.0e-5f + 2.0e-5f + 6.0e-5f) * 0.25f);
  for (float r : m.resuspension.alpSS) EXPECT_FLOAT_EQ(r, 0.25f);
  for (float r : m.resuspension.alpPOM) EXPECT_FLOAT_EQ(r, 0.25f);
  for (float k : m.resuspension.KTSS) EXPECT_FLOAT_EQ(k, 4.0f);
  for (float k : m.resuspension.KTPOM) EXPECT_FLOAT_EQ(k, 4.0f);
  // Without zooplankton the prey thresholds keep their values.
  EXPECT_FLOAT_EQ(m.zoo.minPrey[peluna::kPreyPhyto], 1.0f);
  EXPECT_FLOAT_EQ(m.zoo.minPrey[peluna::kPreyBac], 0.01f);
  // Columns, identifiers and the derived output.
  EXPECT_EQ(m.cols.na3d, 3);
  EXPECT_EQ(m.cols.colEXTC, 3);
  EXPECT_EQ(m.cols.transportList, (std::vector<int>{1, 2}));
  EXPECT_EQ(m.derived.ntot, 1);
  EXPECT_EQ(m.debug.currentStep, 0);
  // The load writes to standard output before the reports are opened.
  const std::string& out = run.outcome.out;
  EXPECT_NE(out.find("InitPNSimIO_OK:  NetCDF file ID, ncid = "), std::string::npos);
  EXPECT_LT(out.find("Starting PELUNA Configuration"), out.find("InitPNSimIO_OK"));
  EXPECT_NE(out.find("            PELUNA Configuration Successful "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(run.dir.path() / "peluna_confg.out"));
}

TEST(ConfigurationFromFile, ResuspensionOffClearsTheRates) {
  WQRun run;
  auto store = SolidsStore();
  store.hardwire.resuf = false;
  run.Configure(run.Write(store));
  ASSERT_FALSE(run.outcome.stopped) << run.outcome.stopMessage;
  for (float r : run.model.resuspension.alpSS) EXPECT_EQ(r, 0.0f);
  for (float k : run.model.resuspension.KTPOM) EXPECT_FLOAT_EQ(k, 4.0f);
}

TEST(ConfigurationFromFile, TextInputModeIsRefused) {
  WQRun run;
  auto constants = SolidsConstants();
  const std::string path = run.dir.file("sim.nc");
  inputtest::WriteWQFile(path, SolidsStore(), constants, [](int ncid) {
    const int zero = 0;
    ASSERT_EQ(nc_put_att_int(ncid, NC_GLOBAL, "pelunaAbstractInput", NC_INT, 1, &zero), NC_NOERR);
  });
  run.Configure(path);
  EXPECT_TRUE(run.outcome.stopped);
  EXPECT_NE(run.outcome.exitStatus, 0);
  EXPECT_EQ(run.outcome.stopMessage, "Stop - Program terminated.");
  const auto lines = Lines(run.outcome.out);
  ASSERT_GE(lines.size(), 5u);
  const std::vector<std::string> last(lines.end() - 5, lines.end());
  EXPECT_EQ(last, (std::vector<std::string>{" ****  ABORT(WQ_initial)  ****", "", " LoadAndReadNetCDF:-",
                                            "   Interactive mode not supported !!",
                                            "   All configuration done via SimFiles (eg. PELUNA.nc)"}));
  // Nothing of the configuration was read, and no report opened.
  EXPECT_EQ(run.model.config.nsol, 0);
  EXPECT_FALSE(std::filesystem::exists(run.dir.path() / "peluna_confg.out"));
}

TEST(ConfigurationFromFile, GeochemistryIsLoadedAndConfigured) {
  WQRun run;
  // The carbonate system of calcium with the solvent's components and the
  // electron.
  const std::string database = run.dir.file("database.txt");
  std::ofstream(database) << "GEOCHEMISTRY DATABASE\n"
                             "----\n"
                             "COMPONENTS\n"
                             "  Ca     Ca+2     2   40.08\n"
                             "  CO3    CO3-2   -2   60.01\n"
                             "  H      H+       1    1.008\n"
                             "  H2O    H2O      0   18.015\n"
                             "  e      e-      -1    0.0\n"
                             "SPECIES\n"
                             "Ca+2      [ Ca+2 = Ca+2 ]              0.0       0.0\n"
                             "CO3-2     [ CO3-2 = CO3-2 ]            0.0       0.0\n"
                             "H+        [ H+ = H+ ]                  0.0       0.0\n"
                             "H2O       [ H2O = H2O ]                0.0       0.0\n"
                             "e-        [ e- = e- ]                  0.0       0.0\n"
                             "HCO3-     [ HCO3- = H+ + CO3-2 ]      10.329   -14.6\n"
                             "OH-       [ OH- = H2O - H+ ]         -14.0      55.9\n"
                             "PHASES\n"
                             "Calcite   [ CaCO3 = Ca+2 + CO3-2 ]    -8.48    -8.0     1.0e-5\n"
                             "ENDFILE\n";
  auto store = SolidsStore();
  store.config.metf = true;
  store.config.ngch = 2;
  store.config.agch = {"Ca", "CO3"};
  store.config.npps = 1;
  store.config.apps = {"Calcite"};
  const std::string path = run.Write(store);
  AddDatabase(path, database);
  run.Configure(path);
  ASSERT_FALSE(run.outcome.stopped) << run.outcome.stopMessage << run.outcome.out;
  const auto& m = run.model;
  // The chemical database is read between the configuration and the constants.
  const std::string& out = run.outcome.out;
  EXPECT_NE(out.find(" InitGeochemRdr:  Output from netCDF variable COMP_EltName ."), std::string::npos);
  EXPECT_FLOAT_EQ(m.params.sediment.resusRate, 0.25f);
  // The components, pH, pe and the charge balance; the phase; each its
  // identifier; the sediment applies the charge balance's release.
  ASSERT_EQ(m.cols.colDICHM.size(), 5u);
  ASSERT_EQ(m.cols.colPICHM.size(), 1u);
  auto name = [&](int col) {
    return std::string(ftext::TrimRight(m.ident.iden3D[static_cast<std::size_t>(col - 1)].name));
  };
  std::vector<std::string> names;
  for (int col : m.cols.colDICHM) names.push_back(name(col));
  names.push_back(name(m.cols.colPICHM[0]));
  EXPECT_EQ(names, (std::vector<std::string>{"Ca", "CO3", "pH", "pe", "CHGBAL", "Calcite"}));
  // The components carry the molar masses of the database (the sediment's
  // exchange and the diagenesis convert with them); pH, pe and the charge
  // balance none, the phase 1.
  std::vector<float> masses;
  for (int col : m.cols.colDICHM) masses.push_back(m.ident.iden3D[static_cast<std::size_t>(col - 1)].MolWeight);
  masses.push_back(m.ident.iden3D[static_cast<std::size_t>(m.cols.colPICHM[0] - 1)].MolWeight);
  EXPECT_EQ(masses, (std::vector<float>{40.08f, 60.01f, 0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(m.sediment.colCHGBAL, m.cols.colDICHM[4]);
  EXPECT_EQ(m.cols.colPH, m.cols.colDICHM[2]);
}

TEST(ConfigurationFromFile, OtherDriversReadPelunaNc) {
  WQRun run;
  run.Write(SolidsStore(), "PELUNA.nc");
  run.Configure("", peluna::kDriverNAVRO);
  ASSERT_FALSE(run.outcome.stopped) << run.outcome.stopMessage << run.outcome.out;
  EXPECT_EQ(run.model.cols.na3d, 3);
  EXPECT_NE(run.model.pelunaSimFile.ncid, pelunaio::kVoid);
  Capture([&] { peluna_fileio::NOWEXITNETCDF(run.model, peluna::kDriverNAVRO); });
  EXPECT_EQ(run.model.pelunaSimFile.ncid, pelunaio::kVoid);
  // The lake's driver closes nothing here.
  auto o = Capture([&] { peluna_fileio::NOWEXITNETCDF(run.model, peluna::kDriverTOVRAL); });
  EXPECT_FALSE(o.stopped);
}

TEST(ConfigurationFromFile, MissingPelunaNcStops) {
  WQRun run;
  run.Configure("", peluna::kDriverPONTA);
  EXPECT_TRUE(run.outcome.stopped);
  EXPECT_NE(run.outcome.exitStatus, 0);
  EXPECT_EQ(Lines(run.outcome.out).back(), " Could not open PELUNA.nc");
}

namespace {

// The simulation file that createTRsim builds from the Feeagh lake and an
// example's water-quality inputs, in the run's folder.
std::string ExampleFile(const WQRun& run, const std::string& example) {
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(ZLT_EXAMPLES_DIR) / example)) {
    std::filesystem::copy_file(e.path(), run.dir.path() / e.path().filename());
  }
  const std::string feeagh = std::string(ZLT_EXAMPLES_DIR) + "/feeagh/";
  const auto made = testsupport::RunProgram(
      "createTRsim", {feeagh + "profile.txt", feeagh + "params.txt", "pelunaConfig.txt", "TRsim.nc"}, run.dir.path());
  EXPECT_EQ(made.exitStatus, 0) << made.out << made.err;
  return run.dir.file("TRsim.nc");
}

}  // namespace

// The examples give every constants group their configurations use.
TEST(ConfigurationFromFile, MinimalExample) {
  WQRun run;
  run.Configure(ExampleFile(run, "wq-minimal"));
  ASSERT_FALSE(run.outcome.stopped) << run.outcome.stopMessage << run.outcome.out;
  const auto& m = run.model;
  EXPECT_EQ(m.config.aphy, (std::vector<int>{2}));
  EXPECT_TRUE(m.sw.simPhyto);
  EXPECT_TRUE(m.sw.simNutrients);
  EXPECT_FALSE(m.sw.simGeochem);
  ASSERT_EQ(m.cols.colPhyto.size(), 1u);
  EXPECT_GT(m.cols.colDO, 0);
  EXPECT_EQ(m.cols.colEXTC, m.cols.na3d);
  // The configuration summary on standard output.
  const auto lines = Lines(run.outcome.out);
  const auto summary = std::find(lines.begin(), lines.end(), "    PELUNA module configuration:");
  ASSERT_NE(summary, lines.end()) << run.outcome.out;
  const std::vector<std::string> labels = {"       Light               : ", "       Pathogens           : ",
                                           "       Inorganic Particles : ", "       Nutrients           : "};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    ASSERT_LT(summary + 1 + static_cast<std::ptrdiff_t>(i), lines.end());
    EXPECT_EQ(summary[1 + static_cast<std::ptrdiff_t>(i)].rfind(labels[i], 0), 0u) << summary[1 + i];
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "            PELUNA Configuration Successful "), lines.end());
}

// The full example's chemical database names its components as the
// configuration does (DIC, Ca) and holds the master species of H+, H2O and
// e-: the geochemistry configures with inorganic carbon, and its columns
// follow the nutrients.
TEST(ConfigurationFromFile, FullExampleConfiguresItsGeochemistry) {
  WQRun run;
  run.Configure(ExampleFile(run, "wq-full"));
  ASSERT_FALSE(run.outcome.stopped) << run.outcome.stopMessage << run.outcome.out;
  const auto& m = run.model;
  EXPECT_TRUE(m.sw.simGeochem);
  EXPECT_TRUE(m.sw.simInorganicC);
  EXPECT_FALSE(m.sw.simCANDI);
  ASSERT_EQ(m.cols.colDICHM.size(), 10u);  // DO, PO4, NH4, NO3, SiO2, DIC, Ca, pH, pe, CHGBAL
  EXPECT_EQ(m.cols.colDICHM[0], m.cols.colDO);
  EXPECT_EQ(m.cols.colDICHM[5], m.cols.colDIC);
  EXPECT_EQ(m.cols.colDICHM[7], m.cols.colPH);
  EXPECT_EQ(m.cols.colPICHM.size(), 1u);  // calcite
  const auto lines = Lines(run.outcome.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "            PELUNA Configuration Successful "), lines.end());
}
