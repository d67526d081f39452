// The initialisation and step entry operations on a synthetic lake: a
// configuration built in the test from text inputs (createTRsim), laid onto
// a lake of one layer list, packed and re-initialised as the lake model
// does, then stepped; and the same entry operations under the other
// hydrodynamic drivers, on their small synthetic grids (createPNsim).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/ncfile.hpp"
#include "driven_lake.hpp"
#include "support/drivergrid.hpp"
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

std::uint64_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }
std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }


using drivenlake::kExamples;

// The switches of a configuration: a colour tracer, two suspended-solid
// groups and static sediment, optionally settling; with `phyto` also one
// phytoplankton group with the nutrients.
struct RunConfig {
  bool settling = false;
  bool phyto = false;
  bool twoGroups = false;  // with `phyto`, green algae (group 4) besides the cyanobacteria
  int gs = 0;  // the phytoplankton group of the series, 0 for all
  bool itsf = false;
  bool debug = false;
  bool clam = false;  // one clam group on the bed
  float DTtim = 60.0f;  // minutes
  float tracerVelocity = 0.0f;  // m/s at 20 degC, negative sinking
  bool riverInit = false;  // the second solids group given along a river
  int rows = 6;              // of the lake's list
  float rowThickness = 1.0f;  // m
};

std::string ConfigText(const RunConfig& s) {
  const char* yes = "T";
  const char* no = "F";
  std::string t;
  t += "Water quality of a synthetic lake\n1.0 ! version\n!---- io\nfiles and output\n";
  t += "pelunaConst.txt\npelunaGeochem.txt\npelunaSediment.txt\npelunaInit.txt\nNULL\nNULL\nF\n" + std::string(s.debug ? yes : no) + "\n";
  t += "60.0\n" + std::to_string(s.DTtim) + "\n1 1 1.0\n" + (s.itsf ? yes : no) + "\n";
  t += "!---- bio\ngroups of organisms\n-- phytoplankton --\n";
  t += s.phyto ? (s.twoGroups ? "2\n2 4\n" : "1\n2\n") : "0\n\n";
  t += "0\n0\n0\n0\n0\n0\n0.001\nF\nF\nF\n" + std::to_string(s.gs) + "\n";
  t += "-- zooplankton --\n0\n0.01\n0\n-- fish --\n0\n0\n0\n";
  t += std::string("-- other groups --\n0\n0\n0\n0\n") + (s.clam ? "1\n1\n" : "0\n") + "0\n0.0001\n";
  t += "!---- chem\nnutrients and chemistry\n2\nF\nF\n0\nF\nF\n60.0\n0\n0\n";
  t += "!---- misc\nmiscellaneous\n";
  t += std::string(s.settling ? yes : no) + "\nF\nT\n0\n0\nF\nF\n0\n0\n";
  return t;
}

std::string InitText(const RunConfig& s) {
  std::string t = "3D DATA\nCOL\nCO_I\n5.0\n0.0\nSSOL1\nCO_I\n2.0\n0.001\n";
  // One site per bank with a profile of 4 over the top 5 m.
  t += s.riverInit ? "SSOL2\nRI_I\n2 1 1 BOTH_B\n1\n0 5\n4 4\n1\n0 5\n4 4\n0.0005\n" : "SSOL2\nCO_I\n1.0\n0.0005\n";
  if (s.phyto) {
    t += "DO\nCO_I\n10.5\n10.5\nPO4\nCO_I\n0.010\n0.0\nNH4\nCO_I\n0.020\n0.0\nNO3\nCO_I\n0.30\n0.0\n";
    t += "CYANO\nCO_I\n0.5\n0.0\nDN_CYA\nCO_I\n510.0\n0.0\n";
    if (s.twoGroups) t += "CHLOR\nCO_I\n0.5\n0.0\nDN_CHL\nCO_I\n510.0\n0.0\n";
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

// The water-quality text inputs of a run in `dir`.
void WriteInputs(const std::filesystem::path& dir, const RunConfig& s) {
  for (const char* name : {"pelunaConst.txt", "pelunaGeochem.txt"}) {
    std::filesystem::copy_file(kExamples + "/wq-minimal/" + name, dir / name);
  }
  // The tracer's constants go before the end mark of the chemistry file.
  std::ifstream chemistry(dir / "pelunaGeochem.txt");
  std::string text, line;
  while (std::getline(chemistry, line)) {
    if (line == "ENDFILE") {
      text += "TRACER constants\n-----------------\n0.0      TracerDecayRate\n" + std::to_string(s.tracerVelocity) +
              "      TracerSetVel\n";
    }
    text += line + "\n";
  }
  chemistry.close();
  Write(dir / "pelunaGeochem.txt", text);
  std::filesystem::copy_file(kExamples + "/wq-full/pelunaSediment.txt", dir / "pelunaSediment.txt");
  if (s.clam) AddBenthicConstants(dir / "pelunaConst.txt");
  Write(dir / "pelunaConfig.txt", ConfigText(s));
  Write(dir / "pelunaInit.txt", InitText(s));
}

// A lake of one layer list with six rows of 1 m (or as the configuration
// lays them out), 15 degC at the top and a degree colder every row.
struct LakeRun : drivenlake::Lake {
  explicit LakeRun(const RunConfig& s, const std::vector<std::string>& symbols = {}, float DT = 3600.0f) {
    WriteInputs(dir.path(), s);
    zn = s.rows;
    thickness = s.rowThickness;
    winds = {3.0f};
    temperature = [](int row) { return 15.0f - static_cast<float>(row); };
    salinity = 0.1f;
    stepSeconds = DT;
    Start(2000100.0f, symbols);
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
  // The configuration report, written before the first step, sees the wet
  // cells: the tracer's initial mean over them.
  std::ifstream report(run.dir.path() / "peluna_confg.out");
  const std::regex tracer(R"(^ +)" + std::to_string(m.cols.colCOL) + R"( +COL +5\.00000 +Simulated variable$)");
  bool found = false;
  for (std::string line; std::getline(report, line);) found = found || std::regex_match(line, tracer);
  EXPECT_TRUE(found);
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
  const double tracer = run.Water(col);
  const int header = run.Rows("Files/AllVariables.WC"), integrated = run.Rows("Files/AllVariables.ITS");
  std::vector<std::pair<std::string, int>> sediment;
  for (const auto& e : std::filesystem::directory_iterator(run.dir.path() / "Files/Sediment")) {
    const std::string name = "Files/Sediment/" + e.path().filename().string();
    sediment.emplace_back(name, run.Rows(name));
  }
  ASSERT_FALSE(sediment.empty());
  // The bed at the time-series location holds twice the others'.
  const int ssol = run.m.cols.colSSOL[0];
  const int point = run.m.grid.ts.ts2D;
  ASSERT_NE(point, run.m.grid.sgrids - 1);
  run.m.WQ3D.sed(point, run.m.cols.SedColumnOf(ssol)) *= 2.0f;
  run.m.sediment.Data(point, 1, ssol) *= 2.0f;
  const auto out = run.Steps(1, 10);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  EXPECT_EQ(run.Rows("Files/AllVariables.WC"), header + 10 / 4);
  EXPECT_EQ(run.Rows("Files/AllVariables.ITS"), integrated + 10 / 4);
  for (const auto& [name, rows] : sediment) EXPECT_EQ(run.Rows(name), rows + 10 / 4) << name;
  // The rows describe the bed at the time-series location, not the lake's
  // last sediment point.
  {
    std::ifstream series(run.dir.path() / "Files/Sediment/SSOL1.SED");
    std::string line, last;
    while (std::getline(series, line)) last = line.empty() ? last : line;
    std::istringstream fields(last);
    double time = 0.0, stored = 0.0;
    ASSERT_TRUE(fields >> time >> stored) << last;
    EXPECT_NEAR(stored, run.m.sediment.Data(point, 1, ssol), 1e-3 * stored);  // four figures
  }
  EXPECT_NEAR(run.Water(col), tracer, 1.0e-5 * tracer);
  // Until the run's normal end the series folder says that the series are
  // unfinished (a killed run leaves it so); the close removes the marker
  // and leaves the series as plain tables.
  const auto marker = run.dir.path() / "Files/UNFINISHED.txt";
  EXPECT_TRUE(std::filesystem::exists(marker));
  peluna_main::CLOSE_TS_FILES(run.m);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(run.Rows("Files/AllVariables.WC"), header + 10 / 4);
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
    water.push_back(run.Water(col));
    settled.push_back(run.Settled(col));
  }
  const auto out = run.Steps(1, 24);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  for (std::size_t g = 0; g < water.size(); ++g) {
    const int col = run.m.cols.colSSOL[g];
    const double lost = water[g] - run.Water(col), gained = run.Settled(col) - settled[g];
    EXPECT_GT(lost, 0.01 * water[g]) << "group " << g + 1;
    // The store is single precision: its rounding bounds the agreement.
    EXPECT_NEAR(gained, lost, 1.0e-5 * water[g] + 1.0e-6 * settled[g]) << "group " << g + 1;
  }
}

// The views of the step follow the surface as it falls and rises, by day
// and by night: every cell's surface cell is the list's new surface cell,
// the wet mask stays the grid's, and the PAR at a cell's lower face, which
// the phytoplankton read, is the light model's light at its top attenuated
// over its thickness, bit for bit, a dry cell passing its light on.
// Every step's views are checked against the light step's fields: a lake
// of six rows, and one of twenty whose top rows fall dry and dark in whole
// blocks of cells, then take water and light again.
TEST(Frame, StepViewsFollowTheSurfaceAsItFallsAndRises) {
  struct Case {
    int rows;
    float thickness;
    std::vector<std::pair<int, float>> steps;  // dry rows and short wave of each step
  };
  const std::vector<Case> cases{
      {6, 1.0f, {{0, 250.0f}, {2, 250.0f}, {3, 0.0f}, {3, 300.0f}, {1, 0.0f}, {0, 0.0f}, {0, 120.0f}, {2, 120.0f}}},
      {20, 0.5f, {{17, 0.0f}, {17, 0.0f}, {17, 250.0f}, {17, 250.0f}, {3, 250.0f}, {17, 0.0f}, {17, 0.0f},
                  {9, 0.0f}, {9, 200.0f}, {17, 200.0f}, {0, 0.0f}, {0, 150.0f}}}};
  for (const auto& tc : cases) {
    SCOPED_TRACE("rows " + std::to_string(tc.rows));
    RunConfig config;
    config.phyto = true;
    config.rows = tc.rows;
    config.rowThickness = tc.thickness;
    LakeRun run(config);
    ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
    auto& m = run.m;
    ASSERT_TRUE(m.sw.simLight && m.sw.simPhyto);
    ASSERT_EQ(m.grid.ngrids, tc.rows);
    const auto& f = *m.frame;
    int step = 0, lit = 0;
    for (const auto& [dry, light] : tc.steps) {
      run.dry = dry;
      run.shortwave = light;
      ++step;
      const auto out = run.Steps(step, step);
      ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
      // The surface cell the surface map records for the list (none while
      // every row holds water).
      int surface = peluna::kNoCell;
      for (int p = 0; p < m.grid.bgrids; ++p) surface = std::max(surface, m.grid.ColMap(m.grid.SurfaceRow(), p));
      EXPECT_EQ(surface, dry > 0 ? dry : peluna::kNoCell);
      // The step's surface and bottom cells are the map's, whether the map
      // moved or stood since the step before.
      for (int p = 0; p < m.grid.bgrids; ++p) {
        const auto i = static_cast<std::size_t>(p);
        EXPECT_EQ(f.surfCellOfCol[i], m.grid.ColMap(m.grid.SurfaceRow(), p)) << "step " << step << ", point " << p;
        EXPECT_EQ(f.botCellOfCol[i], m.grid.ColMap(m.grid.BottomRow(), p)) << "step " << step << ", point " << p;
      }
      for (int c = 0; c < m.grid.ngrids; ++c) {
        const auto i = static_cast<std::size_t>(c);
        EXPECT_EQ(f.surfaceOfCell[i], surface) << "step " << step << ", cell " << c;
        EXPECT_EQ(f.wetOrNone[i], c);
        // The views hold the light step's light and extinction; the step
        // updates the extinction once more at its end, for the driver.
        const float top = m.light.Intensity(c, peluna::kBandPAR), K = f.parKd[i];
        const float dz = m.grid.DWQ.DZ[i];
        EXPECT_EQ(dz == 0.0f, c < dry);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(K),
                  std::bit_cast<std::uint32_t>(m.WQ3D.a3d(c, m.cols.colEXTC)))
            << "step " << step << ", cell " << c;
        const float bottom = dz == 0.0f ? top : top * std::exp(-K * dz);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f.parTop[i]), std::bit_cast<std::uint32_t>(top))
            << "step " << step << ", cell " << c;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f.parBot[i]), std::bit_cast<std::uint32_t>(bottom))
            << "step " << step << ", cell " << c;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f.uva[i]),
                  std::bit_cast<std::uint32_t>(m.light.Intensity(c, peluna::kBandUVA)));
      }
      lit += static_cast<int>(std::count_if(f.parBot.begin(), f.parBot.end(), [](float v) { return v > 0.0f; }));
    }
    EXPECT_GT(lit, 0);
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
  const double algae = run.Water(run.m.cols.colPhyto[0]);
  auto out = run.Steps(1, 24);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  const auto middle = DerivedMasses(run);
  out = run.Steps(25, 48);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  const auto end = DerivedMasses(run);
  EXPECT_NE(run.Water(run.m.cols.colPhyto[0]), algae);
  EXPECT_NEAR(middle[0], P, 1.0e-5 * P);
  EXPECT_NEAR(end[0], P, 1.0e-5 * P);
  EXPECT_GT(middle[2], 0.0);
  EXPECT_GT(end[2], 0.0);
  EXPECT_NEAR(middle[1] + middle[2], N, 1.0e-5 * N);
  EXPECT_NEAR(end[1] + middle[2] + end[2], N, 1.0e-5 * N);
}

// Each phytoplankton group has its series file. With no group selected for
// the series every group writes a row per output time; with one selected,
// that group alone.
TEST(Frame, EveryPhytoplanktonGroupWritesItsSeriesWhenNoneIsSelected) {
  struct Case {
    int gs;
    int cyanoRows, chlorRows;
  };
  for (const Case& c : {Case{0, 3, 3}, Case{4, 0, 3}}) {
    SCOPED_TRACE(c.gs);
    RunConfig config;
    config.phyto = true;
    config.twoGroups = true;
    config.gs = c.gs;
    LakeRun run(config);
    ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
    const auto rows = [&run](const char* name) {
      return std::filesystem::exists(run.dir.path() / name) ? run.Rows(name) : 0;
    };
    const int cyano = rows("Files/CYANO.WC"), chlor = rows("Files/CHLOR.WC");
    const auto out = run.Steps(1, 3);
    ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
    EXPECT_EQ(rows("Files/CYANO.WC") - cyano, c.cyanoRows);
    EXPECT_EQ(rows("Files/CHLOR.WC") - chlor, c.chlorRows);
  }
}

// The algae's rate outputs over two output times add up to what a run that
// outputs only at the second time reads: each output holds its own
// interval, neither nothing nor the running total, although the lake
// evaluates twice per output.
TEST(Frame, AlgalRateOutputsCoverTheIntervalSinceTheLastOutput) {
  RunConfig config;
  config.phyto = true;
  const std::vector<std::string> symbols{"NPP", "CMR", "PHYNEX", "PHYPEX"};
  LakeRun twice(config, symbols), once(config, symbols);
  ASSERT_FALSE(twice.out.stopped) << twice.out.stopMessage << twice.out.out;
  ASSERT_FALSE(once.out.stopped) << once.out.stopMessage << once.out.out;
  auto out = twice.Steps(1, 24);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  const auto first = DerivedMasses(twice);
  out = twice.Steps(25, 48);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  const auto second = DerivedMasses(twice);
  out = once.Steps(1, 48);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  const auto whole = DerivedMasses(once);
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    EXPECT_GT(std::abs(first[k]), 0.0) << symbols[k];
    EXPECT_GT(std::abs(second[k]), 0.0) << symbols[k];
    EXPECT_NEAR(first[k] + second[k], whole[k], 1.0e-5 * std::abs(whole[k])) << symbols[k];
  }
}

// The same lake with one clam group on the bed: the step runs the benthic
// groups once the state is updated. In fresh water these (estuarine) clams
// cannot feed, so their filtration takes nothing; made brackish, they eat
// algae and grow, and hand the algae's phosphorus back to the water: the
// lake keeps its phosphorus either way.
// Clams of a plausible estuary in place of the test file's tagged values.
void PlausibleClams(LakeRun& run) {
  auto& b = run.m.params.benthic;
  b.vB[8] = 1.05f;
  b.kb[8] = 0.01f;
  b.km[8] = 0.001f;
  b.ke[8] = 0.2f;
  b.IZ[8] = 0.5f;
  b.KIZ[8] = 1.0f;
  b.KDOi[8] = 1.0f;
  b.BDOi[8] = 0.5f;
  b.BSmin = 15.0f;
  b.BSmax = 35.0f;
}

TEST(Frame, ClamsRunInTheStep) {
  RunConfig config;
  config.phyto = true;
  config.clam = true;
  LakeRun run(config, {"TP"});
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  PlausibleClams(run);
  const int clam = run.m.cols.colClam.at(0);
  const double clams = run.Settled(clam);
  const double P = DerivedMasses(run)[0];
  auto out = run.Steps(1, 24);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  EXPECT_NEAR(DerivedMasses(run)[0], P, 1.0e-5 * P);
  const double fresh = run.Settled(clam);
  EXPECT_LT(fresh, clams);  // respiration and mortality only
  EXPECT_EQ(Lines(out.out).size(), 1u);  // the clams' notice, once
  run.salinity = 20.0f;
  out = run.Steps(25, 48);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  EXPECT_GT(run.Settled(clam), fresh);
  EXPECT_NEAR(DerivedMasses(run)[0], P, 1.0e-5 * P);
}

// Without benthic columns the state update leaves the step record empty,
// and the next step fills it again only when something wrote it since; with
// them (the clams) the benthic step reads the record after the update. Either
// way a record written between steps (a -0 included) gives the steps of a
// record left alone, bit for bit.
TEST(Frame, ARecordWrittenBetweenStepsIsClearedForTheStep) {
  auto bits = [](auto& t) {
    std::vector<std::uint64_t> b;
    for (int r = 0; r < t.rows(); ++r) {
      for (const auto v : t.Row(r)) b.push_back(Bits(v));
    }
    return b;
  };
  for (const bool clam : {false, true}) {
    RunConfig config;
    config.phyto = true;
    config.clam = clam;
    LakeRun quiet(config, {"TP"}), written(config, {"TP"});
    ASSERT_FALSE(quiet.out.stopped) << quiet.out.stopMessage << quiet.out.out;
    ASSERT_FALSE(written.out.stopped) << written.out.stopMessage << written.out.out;
    if (clam) {
      PlausibleClams(quiet);
      PlausibleClams(written);
    }
    auto& record = written.m.WQ3F.sed;
    const std::vector<std::uint64_t> empty(static_cast<std::size_t>(record.rows() * record.cols()), 0u);
    for (int step = 1; step <= 6; ++step) {
      record(step % record.rows(), 1 + step % record.cols()) = step % 2 == 0 ? -0.0f : 5.0f;
      written.m.WQ3F.a3d(step % 3, 1 + step % written.m.WQ3F.a3d.cols()) = step % 2 == 0 ? 5.0f : -0.0f;
      for (LakeRun* run : {&quiet, &written}) {
        const auto out = run->Steps(step, step);
        ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
      }
      if (!clam) {
        EXPECT_EQ(bits(quiet.m.WQ3F.sed), empty) << "step " << step;
        const auto rows = bits(quiet.m.WQ3F.a3d);
        EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](std::uint64_t b) { return b == 0u; })) << "step " << step;
      }
      EXPECT_EQ(bits(written.m.WQ3D.sed), bits(quiet.m.WQ3D.sed)) << "clams " << clam << ", step " << step;
      EXPECT_EQ(bits(written.m.WQ3D.a3d), bits(quiet.m.WQ3D.a3d)) << "clams " << clam << ", step " << step;
    }
  }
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

// As the surface falls and rises, the step's cells are the wet cells, found
// by layer list, and the step buffer after each step is the one a step that
// clears the whole buffer first leaves: the bottom stress written on the
// steps before an output step, at that step's points, is gone from the
// buffer on the next step, whichever points it then lists.
TEST(Frame, StepCellsAndStepBufferFollowTheSurface) {
  LakeRun lazy(RunConfig{}, {}, 900.0f), whole(RunConfig{}, {}, 900.0f);
  ASSERT_FALSE(lazy.out.stopped) << lazy.out.stopMessage << lazy.out.out;
  ASSERT_FALSE(whole.out.stopped) << whole.out.stopMessage << whole.out.out;
  ASSERT_TRUE(lazy.m.frame->cellsInOrder);
  lazy.winds = whole.winds = {20.0f};  // a gale stirs the bed of the shallow rows
  auto bits = [](auto& t) {
    std::vector<std::uint64_t> b;
    for (int r = 0; r < t.rows(); ++r) {
      for (const auto v : t.Row(r)) b.push_back(Bits(v));
    }
    return b;
  };
  const int slot = peluna::kNumStepBufSlots;
  int stressed = 0;
  const std::vector<int> dry{0, 2, 1, 3, 3, 0, 4, 1, 2, 0, 3, 1};
  for (std::size_t i = 0; i < dry.size(); ++i) {
    const int step = static_cast<int>(i) + 1;
    for (LakeRun* run : {&lazy, &whole}) {
      run->dry = dry[i];
      run->m.frame->stressRowsKnown = run == &whole ? false : run->m.frame->stressRowsKnown;
      const auto out = run->Steps(step, step);
      ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
    }
    std::vector<int> wet;
    for (int c = 0; c < lazy.m.grid.ngrids; ++c) {
      if (lazy.m.grid.DWQ.DZ[static_cast<std::size_t>(c)] > 0.0f) wet.push_back(c);
    }
    EXPECT_EQ(std::vector<int>(lazy.m.frame->vec.begin(), lazy.m.frame->vec.end()), wet) << "step " << step;
    EXPECT_EQ(bits(lazy.m.WQ3F.buf), bits(whole.m.WQ3F.buf)) << "step " << step;
    EXPECT_EQ(bits(lazy.m.WQ3D.a3d), bits(whole.m.WQ3D.a3d)) << "step " << step;
    EXPECT_EQ(bits(lazy.m.WQ3D.sed), bits(whole.m.WQ3D.sed)) << "step " << step;
    for (int p = 0; p < lazy.m.WQ3F.buf.rows(); ++p) stressed += lazy.m.WQ3F.buf(p, slot) != 0.0f ? 1 : 0;
  }
  EXPECT_GT(stressed, 0);  // some steps wrote the stress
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

// ---- the drivers other than the lake model ------------------------------------

namespace {

// A run of another hydrodynamic driver on a synthetic grid built as the
// driver would hand it over (support/drivergrid.hpp): the water-quality
// inputs in PELUNA.nc, configured, initialised with the driver's depth field
// and stepped.
template <class Lake>
struct DriverRun {
  testsupport::TempDir dir;
  Lake lake;
  peluna::Model& m = lake.m;
  testsupport::Outcome out;
  std::vector<float> ext, stress;

  template <class... Args>
  explicit DriverRun(const RunConfig& s, Args&&... args) : lake(std::forward<Args>(args)...) {
    WriteInputs(dir.path(), s);
    const auto made = testsupport::RunProgram("createPNsim", {"pelunaConfig.txt", "PELUNA.nc"}, dir.path());
    EXPECT_EQ(made.exitStatus, 0) << made.out << made.err;
    m.reports.dir = dir.path();
    out = Capture([&] { pm::WQ_configuration(m, m.run.DriverID, {}, false); });
    if (out.stopped) return;
    const int xn = m.grid.xn, yn = m.grid.yn, zn = m.grid.zn;
    pm::XZArray depth(xn, yn);
    for (int j = 0; j < yn; ++j) {
      for (int i = 0; i < xn; ++i) depth(i + 1, j + 1) = lake.depth[static_cast<std::size_t>(j * xn + i)];
    }
    out = Capture([&] {
      pm::WQ_initial(m, xn, yn, zn, 3600.0f, 2000100.0f, 53.9f, 10.0f, depth, {}, {}, {});
    });
  }

  testsupport::Outcome Steps(int first, int last) {
    const auto n = static_cast<std::size_t>(m.grid.ngrids);
    ext.assign(n, 0.0f);
    stress.assign(n, 0.0f);
    return Capture([&] {
      for (int step = first; step <= last; ++step) pm::WQ_do(m, step, 10.0f, ext, stress, stress);
    });
  }

  // The water a cell holds as its driver's settling counts it: the NAVRO
  // cell's own extents, the bed area of its column on the one-layer grids.
  double Volume(int c) const {
    const auto& d = m.grid.DWQ;
    const auto i = static_cast<std::size_t>(c);
    const double area = m.run.DriverID == peluna::kDriverNAVRO
                            ? static_cast<double>(d.DX[i]) * d.DY[i]
                            : d.SEDAREA[static_cast<std::size_t>(m.grid.BOT2SED[i])];
    return d.DZ[i] > 0.0f ? d.DZ[i] * area : 0.0;
  }
  double Water(int col) const {
    double mass = 0.0;
    for (int c = 0; c < m.grid.ngrids; ++c) mass += m.WQ3D.a3d(c, col) * Volume(c);
    return mass;
  }
  double Settled(int col) const {
    double mass = 0.0;
    for (int p = 0; p < m.grid.sgrids; ++p) mass += m.WQ3D.sed(p, m.cols.SedColumnOf(col));
    return mass;
  }
};

struct Counts {
  int ngrids, bgrids, wet;
  std::string mappedLine;
};

// Maps as the driver's grid says, fills the state of every wet cell, runs a
// day of hourly steps, and loses none of the sinking tracer: what leaves the
// water lies in the settled store. The PAR extinction of every cell comes
// back to the driver.
template <class Lake>
void MapsRunsAndKeepsTheTracer(DriverRun<Lake>& run, const Counts& want) {
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  const auto& m = run.m;
  const auto lines = Lines(run.out.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), want.mappedLine), lines.end()) << run.out.out;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "           PELUNA Initialization Successful "), lines.end());
  EXPECT_EQ(m.grid.ngrids, want.ngrids);
  EXPECT_EQ(m.grid.bgrids, want.bgrids);
  EXPECT_EQ(m.grid.sgrids, want.bgrids);
  EXPECT_EQ(m.WQ3D.a3d.rows(), want.ngrids);
  EXPECT_EQ(m.WQ3D.sed.rows(), want.bgrids);
  EXPECT_EQ(static_cast<int>(m.grid.vec.size()), want.wet);
  const int col = m.cols.colCOL;
  for (int c : m.grid.vec) {
    if (m.grid.DWQ.DZ[static_cast<std::size_t>(c)] > 0.0f) {
      EXPECT_FLOAT_EQ(m.WQ3D.a3d(c, col), 5.0f) << "cell " << c;
    }
  }

  std::vector<int> settling{col};
  settling.insert(settling.end(), m.cols.colSSOL.begin(), m.cols.colSSOL.end());
  std::vector<double> water, settled;
  for (int q : settling) {
    water.push_back(run.Water(q));
    settled.push_back(run.Settled(q));
  }
  const auto out = run.Steps(1, 24);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  for (std::size_t k = 0; k < settling.size(); ++k) {
    const int q = settling[k];
    const double lost = water[k] - run.Water(q), gained = run.Settled(q) - settled[k];
    EXPECT_GT(lost, 0.01 * water[k]) << "column " << q;
    EXPECT_NEAR(gained, lost, 1.0e-5 * water[k] + 1.0e-6 * settled[k]) << "column " << q;
  }
  for (int c : m.grid.vec) EXPECT_GT(run.ext[static_cast<std::size_t>(c)], 0.0f) << "cell " << c;
  EXPECT_EQ(m.debug.currentStep, 0);
}

RunConfig SinkingTracer() {
  RunConfig config;
  config.settling = true;
  config.tracerVelocity = -1.0e-5f;
  return config;
}

}  // namespace

// Four NAVRO columns of 3, 3, 3 and 2 levels with their ghost cells: 11
// cells are wet, but the driver's top level is its spare, so 7 hold water.
// The short wave at
// the surface is the mean over the columns; the surface fields reach the
// columns through the map of horizontal positions.
TEST(FrameDrivers, NavroGrid) {
  DriverRun<drivergrid::Navro> run(SinkingTracer(), 2, 2, 3, std::vector<int>{3, 3, 3, 2});
  for (std::size_t p = 0; p < run.lake.shortwave.size(); ++p) run.lake.shortwave[p] = 100.0f * static_cast<float>(p + 1);
  const std::vector<float> windU{1.0f, 2.0f, 3.0f, 4.0f}, windV{-1.0f, -2.0f, -3.0f, -4.0f};
  run.m.grid.source.windU = windU;
  run.m.grid.source.windV = windV;
  MapsRunsAndKeepsTheTracer(run, {15, 4, 11, "     NAVRO geometry mapped to PELUNA OK"});
  const auto& g = run.m.grid;
  EXPECT_FLOAT_EQ(run.m.frame->surfaceShortwave, 250.0f);
  for (std::size_t x = 0; x < windU.size(); ++x) {
    EXPECT_EQ(g.HYS.UWIND[static_cast<std::size_t>(g.FSMb[x])], windU[x]);
    EXPECT_EQ(g.HYS.VWIND[static_cast<std::size_t>(g.FSMb[x])], windV[x]);
  }
}

// A dense PONTA grid of 2 x 3 cells, one layer: every cell its own column.
TEST(FrameDrivers, PontaGrid) {
  DriverRun<drivergrid::OneLayer> run(SinkingTracer(), peluna::kDriverPONTA, 2, 3);
  MapsRunsAndKeepsTheTracer(run, {6, 6, 6, "     PONTA grid configuration mapped to PELUNA OK"});
}

// A SOVARK map of 3 x 2 positions of which 4 are wet, one layer.
TEST(FrameDrivers, SovarkGrid) {
  DriverRun<drivergrid::OneLayer> run(SinkingTracer(), peluna::kDriverSOVARK, 3, 2, std::vector<int>{1, 1, 0, 1, 0, 1});
  MapsRunsAndKeepsTheTracer(run, {4, 4, 4, "     SOVARK grid configuration mapped to PELUNA OK"});
}

// Solids given along a river on a PONTA grid of 4 x 3 cells: the
// along-river maps come out as plan views of the grid, a line per row.
TEST(FrameDrivers, AlongRiverInitialConditionsWriteTheirMaps) {
  RunConfig config;
  config.riverInit = true;
  DriverRun<drivergrid::OneLayer> run(config, peluna::kDriverPONTA, 4, 3);
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  for (const char* map : {"Files/river_index", "index_sur"}) {
    const auto lines = Lines(testsupport::ReadFile(run.dir.file(map)));
    EXPECT_EQ(lines.size(), 3u) << map;
  }
}
