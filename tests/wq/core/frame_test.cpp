// The initialisation and step entry operations on a synthetic lake: a
// configuration built in the test from text inputs (createTRsim), laid onto
// a lake of one layer list, packed and re-initialised as the lake model
// does, then stepped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/ncfile.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_derived.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_main_frame.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/simfile/pnsimio_fixture.hpp"

using testsupport::Capture;
using testsupport::Lines;
namespace pm = peluna_main;

namespace {

const std::string kExamples = ZLT_EXAMPLES_DIR;

// The switches of a configuration: a colour tracer, two suspended-solid
// groups and static sediment, optionally settling; with `phyto` also one
// phytoplankton group with the nutrients.
struct RunConfig {
  bool settling = false;
  bool phyto = false;
  bool itsf = false;
  bool debug = false;
  bool clam = false;  // one clam group on the bed
  float DTtim = 60.0f;  // minutes
};

std::string ConfigText(const RunConfig& s) {
  const char* yes = "T";
  const char* no = "F";
  std::string t;
  t += "Water quality of a synthetic lake\n1.0 ! version\n!---- io\nfiles and output\n";
  t += "pelunaConst.txt\npelunaGeochem.txt\npelunaSediment.txt\npelunaInit.txt\nNULL\nNULL\nF\n" + std::string(s.debug ? yes : no) + "\n";
  t += "60.0\n" + std::to_string(s.DTtim) + "\n1 1 1.0\n" + (s.itsf ? yes : no) + "\n";
  t += "!---- bio\ngroups of organisms\n-- phytoplankton --\n";
  t += s.phyto ? "1\n2\n" : "0\n\n";
  t += "0\n0\n0\n0\n0\n0\n0.001\nF\nF\nF\n0\n-- zooplankton --\n0\n0.01\n0\n-- fish --\n0\n0\n0\n";
  t += std::string("-- other groups --\n0\n0\n0\n0\n") + (s.clam ? "1\n1\n" : "0\n") + "0\n0.0001\n";
  t += "!---- chem\nnutrients and chemistry\n2\nF\nF\n0\nF\nF\n60.0\n0\n0\n";
  t += "!---- misc\nmiscellaneous\n";
  t += std::string(s.settling ? yes : no) + "\nF\nT\n0\n0\nF\nF\n0\n0\n";
  return t;
}

std::string InitText(const RunConfig& s) {
  std::string t = "3D DATA\nCOL\nCO_I\n5.0\n0.0\nSSOL1\nCO_I\n2.0\n0.001\nSSOL2\nCO_I\n1.0\n0.0005\n";
  if (s.phyto) {
    t += "DO\nCO_I\n10.5\n10.5\nPO4\nCO_I\n0.010\n0.0\nNH4\nCO_I\n0.020\n0.0\nNO3\nCO_I\n0.30\n0.0\n";
    t += "CYANO\nCO_I\n0.5\n0.0\nDN_CYA\nCO_I\n510.0\n0.0\n";
    for (const char* organic : {"DOCL", "POCL", "DONL", "PONL", "DOPL", "POPL", "PIP", "PIN"}) {
      t += std::string(organic) + "\nCO_I\n0.05\n0.0\n";
    }
  }
  if (s.clam) t += "2D DATA\nCLAM1\nD2_I\n2.0\nNCLM1\nD2_I\n100.0\nSUBSTRATE\nD2_I\n0.0\n";
  return t + "EOF\n";
}

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

// The benthic constants of the preprocessor's test file put before the end
// mark of the lake's constants.
void AddBenthicConstants(const std::filesystem::path& path) {
  std::ifstream source(std::string(WQTEXT_TEST_DATA) + "/bioconstants.txt");
  std::string benthic, line;
  bool in = false;
  while (std::getline(source, line)) {
    if (line.starts_with("BENTHIC section")) in = true;
    if (line.starts_with("PATHOGEN section")) break;
    if (in) benthic += line + "\n";
  }
  std::ifstream lake(path);
  std::string text;
  while (std::getline(lake, line)) text += (line == "EOF" ? benthic : "") + line + "\n";
  lake.close();
  Write(path, text);
}

// A lake of one layer list with zn rows of 1 m, areas shrinking with depth.
struct LakeRun {
  testsupport::TempDir dir;
  peluna::Model m;
  nc::File file;
  int zn = 6;
  float airTemp = 12.0f, vapPres = 9.0f, shortwave = 250.0f, salinity = 0.1f;
  std::vector<float> thick, area, temp, sal, winds{3.0f}, depths;
  testsupport::Outcome out;

  float Area(int k) const { return 1.0e4f * static_cast<float>(zn - k) / static_cast<float>(zn); }

  // Configures, initialises, packs and re-initialises as the lake model does.
  explicit LakeRun(const RunConfig& s, const std::vector<std::string>& symbols = {}, float DT = 3600.0f) {
    for (const char* name : {"pelunaConst.txt", "pelunaGeochem.txt"}) {
      std::filesystem::copy_file(kExamples + "/wq-minimal/" + name, dir.path() / name);
    }
    std::ofstream(dir.path() / "pelunaGeochem.txt", std::ios::app)
        << "TRACER constants\n-----------------\n0.0      TracerDecayRate\n0.0      TracerSetVel\n";
    std::filesystem::copy_file(kExamples + "/wq-full/pelunaSediment.txt", dir.path() / "pelunaSediment.txt");
    if (s.clam) AddBenthicConstants(dir.path() / "pelunaConst.txt");
    Write(dir.path() / "pelunaConfig.txt", ConfigText(s));
    Write(dir.path() / "pelunaInit.txt", InitText(s));
    const std::string feeagh = kExamples + "/feeagh/";
    const auto made = testsupport::RunProgram(
        "createTRsim", {feeagh + "profile.txt", feeagh + "params.txt", "pelunaConfig.txt", "TRsim.nc"}, dir.path());
    EXPECT_EQ(made.exitStatus, 0) << made.out << made.err;
    file = pnsimiotest::Open(dir.file("TRsim.nc"));
    m.run.driverSimFileId = file.id();
    m.reports.dir = dir.path();
    out = Capture([&] { pm::WQ_configuration(m, peluna::kDriverTOVRAL, symbols, false); });
    if (out.stopped) return;
    m.grid.airTempSrc = &airTemp;
    m.grid.vapPresSrc = &vapPres;
    m.grid.shortwaveSrc = &shortwave;
    pm::XZArray geometry(1, zn), fetch(1, zn), areas(1, zn), DZ(1, zn, 1.0f);
    for (int k = 0; k < zn; ++k) {
      geometry(1, k + 1) = static_cast<float>(k) + 0.5f;
      areas(1, k + 1) = Area(k);
      fetch(1, k + 1) = 2.0f * std::sqrt(Area(k) / 3.1415927f);
      depths.push_back(geometry(1, k + 1));
    }
    out = Capture([&] {
      pm::WQ_initial(m, 1, 1, zn, DT, 2000100.0f, 53.9f, 10.0f, geometry, fetch, areas, DZ);
      Pack();
      peluna_initial::REINITIALISEPELUNA(m, depths);
    });
  }

  // The lake's per-slot values with its spare slot.
  void Pack() {
    thick.assign(static_cast<std::size_t>(zn + 1), 0.0f);
    area = temp = sal = thick;
    for (int k = 0; k < zn; ++k) {
      const auto i = static_cast<std::size_t>(k);
      thick[i] = 1.0f;
      area[i] = Area(k);
      temp[i] = 15.0f - static_cast<float>(k);
      sal[i] = salinity;
    }
    auto view = [&](const std::vector<float>& v) { return peluna_physical::LakeLayerValues{v, 1, zn + 1}; };
    peluna_physical::Pack_TOVRAL(m, view(temp), view(sal), view(thick), view(area), winds);
  }

  std::vector<float> ext;  // the PAR extinction the last step returned

  testsupport::Outcome Steps(int first, int last) {
    ext.assign(static_cast<std::size_t>(zn), 0.0f);
    std::vector<float> stress(static_cast<std::size_t>(zn), 0.0f);
    return Capture([&] {
      for (int step = first; step <= last; ++step) {
        Pack();
        pm::WQ_do(m, step, 10.0f, ext, stress, stress);
      }
    });
  }

  // Water-column mass of a column: concentration x layer volume.
  double WaterMass(int col) const {
    double mass = 0.0;
    for (int c = 0; c < m.grid.ngrids; ++c) {
      mass += static_cast<double>(m.WQ3D.a3d(c, col)) * m.grid.DWQ.DZ[static_cast<std::size_t>(c)] *
              m.grid.DWQ.AREA[static_cast<std::size_t>(c)];
    }
    return mass;
  }
  double SettledMass(int col) const {
    double mass = 0.0;
    for (int p = 0; p < m.grid.sgrids; ++p) mass += m.WQ3D.sed(p, m.cols.SedColumnOf(col));
    return mass;
  }
  int Rows(const std::string& series) {
    auto& units = m.frame->units;
    units.Flush(units.Id(series));
    std::ifstream in(dir.path() / series);
    int rows = 0;
    for (std::string line; std::getline(in, line);) rows += line.empty() ? 0 : 1;
    return rows;
  }
};

}  // namespace

TEST(Frame, TracerAndSolidsInitialiseOnTheLake) {
  LakeRun run(RunConfig{});
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  const auto& m = run.m;
  EXPECT_EQ(m.grid.ngrids, run.zn);
  EXPECT_EQ(m.WQ3D.a3d.rows(), run.zn);
  for (int c = 0; c < m.grid.ngrids; ++c) {
    EXPECT_FLOAT_EQ(m.WQ3D.a3d(c, m.cols.colCOL), 5.0f);
    EXPECT_FLOAT_EQ(m.WQ3D.a3d(c, m.cols.colSSOL[1]), 1.0f);
  }
  const auto lines = Lines(run.out.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "           PELUNA Initialization Successful "), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  Reinitialisation OK"), lines.end());
  EXPECT_TRUE(std::filesystem::exists(run.dir.path() / "peluna_confg.out"));
  EXPECT_TRUE(std::filesystem::exists(run.dir.path() / "peluna_param.out"));
  EXPECT_EQ(m.debug.currentStep, 0);
}

// DT 900 s and series every 60 minutes: a row every fourth step, so a run of
// n steps adds floor(n / 4) rows to every series; the tracer, neither
// settling nor decaying, keeps its mass in the closed lake.
// The lake's absorption coefficients come back as the PAR extinction of
// every cell.
TEST(Frame, StepsWriteARowEveryIntervalAndKeepTheTracer) {
  RunConfig config;
  config.itsf = true;
  LakeRun run(config, {}, 900.0f);
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  EXPECT_EQ(run.m.run.tsInterval, 4);
  const int col = run.m.cols.colCOL;
  const double tracer = run.WaterMass(col);
  const int header = run.Rows("Files/AllVariables.WC"), integrated = run.Rows("Files/AllVariables.ITS");
  std::vector<std::pair<std::string, int>> sediment;
  for (const auto& e : std::filesystem::directory_iterator(run.dir.path() / "Files/Sediment")) {
    const std::string name = "Files/Sediment/" + e.path().filename().string();
    sediment.emplace_back(name, run.Rows(name));
  }
  ASSERT_FALSE(sediment.empty());
  const auto out = run.Steps(1, 10);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  EXPECT_EQ(run.Rows("Files/AllVariables.WC"), header + 10 / 4);
  EXPECT_EQ(run.Rows("Files/AllVariables.ITS"), integrated + 10 / 4);
  for (const auto& [name, rows] : sediment) EXPECT_EQ(run.Rows(name), rows + 10 / 4) << name;
  EXPECT_NEAR(run.WaterMass(col), tracer, 1.0e-5 * tracer);
  EXPECT_EQ(run.m.debug.currentStep, 0);
  for (int c = 0; c < run.zn; ++c) {
    EXPECT_GT(run.ext[static_cast<std::size_t>(c)], 0.0f);
    EXPECT_FLOAT_EQ(run.ext[static_cast<std::size_t>(c)], run.m.WQ3D.a3d(c, run.m.cols.colEXTC));
  }
}

// A time-series interval of 0 minutes means no time series; the debug
// switch frames every step with its tables.
TEST(Frame, NoIntervalWritesNoSeriesAndDebuggingWritesTheTables) {
  RunConfig config;
  config.DTtim = 0.0f;
  config.debug = true;
  LakeRun run(config);
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  EXPECT_EQ(run.m.run.tsInterval, 0);
  const int header = run.Rows("Files/AllVariables.WC");
  const auto out = run.Steps(1, 3);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  EXPECT_EQ(run.Rows("Files/AllVariables.WC"), header);
  EXPECT_TRUE(std::filesystem::exists(run.dir.path() / "peluna_debug.out"));
  EXPECT_GT(std::filesystem::file_size(run.dir.path() / "peluna_debug.out"), 0u);
}

// With settling the solids leave the water for the settled store: what the
// water loses, the store gains.
TEST(Frame, SettlingMovesSolidsIntoTheStoreWithoutLoss) {
  RunConfig config;
  config.settling = true;
  LakeRun run(config);
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  std::vector<double> water, settled;
  for (const int col : run.m.cols.colSSOL) {
    water.push_back(run.WaterMass(col));
    settled.push_back(run.SettledMass(col));
  }
  const auto out = run.Steps(1, 24);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  for (std::size_t g = 0; g < water.size(); ++g) {
    const int col = run.m.cols.colSSOL[g];
    const double lost = water[g] - run.WaterMass(col), gained = run.SettledMass(col) - settled[g];
    EXPECT_GT(lost, 0.01 * water[g]) << "group " << g + 1;
    // The store is single precision: its rounding bounds the agreement.
    EXPECT_NEAR(gained, lost, 1.0e-5 * water[g] + 1.0e-6 * settled[g]) << "group " << g + 1;
  }
}

namespace {

// The lake-wide amounts (value x layer volume) of every derived output,
// evaluated twice as the lake does before it writes profiles: the second
// evaluation must give the first's values.
std::vector<double> DerivedMasses(LakeRun& run) {
  std::vector<double> first;
  for (int pass = 0; pass < 2; ++pass) {
    peluna_derived::CALCDERIVEDVALUES(run.m);
    const auto& g = run.m.grid;
    std::vector<double> mass(static_cast<std::size_t>(run.m.derived.ntot), 0.0);
    for (int k = 1; k <= run.m.derived.ntot; ++k) {
      for (int c = 0; c < g.ngrids; ++c) {
        mass[static_cast<std::size_t>(k - 1)] += static_cast<double>(run.m.WQ3D.tot(c, run.m.cols.na3d + k)) *
                                                 g.DWQ.DZ[static_cast<std::size_t>(c)] *
                                                 g.DWQ.AREA[static_cast<std::size_t>(c)];
      }
    }
    if (pass == 0) first = mass;
    EXPECT_EQ(mass, first);
  }
  return first;
}

}  // namespace

// A closed lake with one phytoplankton group and the nutrients, no settling
// and no sediment release: phosphorus moves between the algae and the water
// but its total stays; nitrogen leaves only by denitrification, whose
// accumulated output at each of two output times covers the interval since
// the one before.
TEST(Frame, PhytoplanktonAndNutrientsKeepTotalPhosphorusAndNitrogen) {
  RunConfig config;
  config.phyto = true;
  LakeRun run(config, {"TP", "TN", "DENIT"});
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  const auto start = DerivedMasses(run);
  const double P = start[0], N = start[1];
  ASSERT_GT(P, 0.0);
  const double algae = run.WaterMass(run.m.cols.colPhyto[0]);
  auto out = run.Steps(1, 24);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  const auto middle = DerivedMasses(run);
  out = run.Steps(25, 48);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  const auto end = DerivedMasses(run);
  EXPECT_NE(run.WaterMass(run.m.cols.colPhyto[0]), algae);
  EXPECT_NEAR(middle[0], P, 1.0e-5 * P);
  EXPECT_NEAR(end[0], P, 1.0e-5 * P);
  EXPECT_GT(middle[2], 0.0);
  EXPECT_GT(end[2], 0.0);
  EXPECT_NEAR(middle[1] + middle[2], N, 1.0e-5 * N);
  EXPECT_NEAR(end[1] + middle[2] + end[2], N, 1.0e-5 * N);
}

// The same lake with one clam group on the bed, brackish so that the clams
// feed: the step runs the benthic groups once the state is updated, so the
// clams' biomass moves and the filtration takes food from the water.
TEST(Frame, ClamsRunInTheStep) {
  RunConfig config;
  config.phyto = true;
  config.clam = true;
  LakeRun run(config);
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  run.salinity = 20.0f;  // clams feed only in brackish water
  const int clam = run.m.cols.colClam.at(0);
  const double clams = run.SettledMass(clam);
  const auto out = run.Steps(1, 24);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  EXPECT_NE(run.SettledMass(clam), clams);
}

// The wave hindcast of the bottom stress runs only on steps whose stress is
// read. The hydrodynamic series print, on their step, the stress of the step
// before: they are the same as with a reader that has it computed on every
// step.
TEST(Frame, SeriesPrintTheSameStressWhenOnlyTheStepBeforeComputesIt) {
  LakeRun lazy(RunConfig{}, {}, 900.0f), every(RunConfig{}, {}, 900.0f);
  ASSERT_FALSE(lazy.out.stopped) << lazy.out.stopMessage << lazy.out.out;
  ASSERT_FALSE(every.out.stopped) << every.out.stopMessage << every.out.out;
  every.m.hw.resuf = true;  // with zero rates a reader that lifts nothing
  for (LakeRun* run : {&lazy, &every}) {
    const auto out = run->Steps(1, 11);
    ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  }
  const auto& a = lazy.m.tracers;
  const auto& b = every.m.tracers;
  for (const auto& [x, y] : {std::pair{a.tsFetch, b.tsFetch}, {a.tsBottomStress, b.tsBottomStress},
                             {a.tsWaveHeight, b.tsWaveHeight},
                             {a.tsWavePeriod, b.tsWavePeriod}, {a.tsOrbitalVelocity, b.tsOrbitalVelocity}}) {
    EXPECT_EQ(x, y);
  }
  auto text = [](LakeRun& run) {
    auto& units = run.m.frame->units;
    units.Flush(units.Id("Files/Hydrodynamics.WC"));
    std::ifstream in(run.dir.path() / "Files/Hydrodynamics.WC");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string rows = text(lazy);
  EXPECT_GE(std::count(rows.begin(), rows.end(), '\n'), 2);  // the rows of steps 4 and 8
  EXPECT_EQ(rows, text(every));
}

// Bottom stresses shorter than the cells are refused with a message, not read
// past their end.
TEST(Frame, ShortBottomStressesAreRefused) {
  LakeRun run(RunConfig{});
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  std::vector<float> ext(static_cast<std::size_t>(run.zn)), stress(2, 0.0f);
  const auto out = Capture([&] { pm::WQ_do(run.m, 1, 10.0f, ext, stress, stress); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, "WQ_do:  the bottom stresses hold 2 values for 6 cells");
}
