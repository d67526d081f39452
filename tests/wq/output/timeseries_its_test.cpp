#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "support/wqconfig.hpp"
#include "wq/output/peluna_timeseries.hpp"

namespace {

using peluna_fileio::Series;

// Three lake layers: the top one empty (no processing cell), below it two
// layers of volumes 1 and 3 m^3, each its own sediment point.
struct Basin {
  wqconfig::Configured run;
  peluna_units::Units units;
  peluna_fileio::TimeSeriesFiles ts;
  peluna_fileio::SeriesStep step;
  std::vector<float> temperature{20.0f, 10.0f, 14.0f}, salinity{0.0f, 0.5f, 0.5f};
  std::vector<float> DZ{0.0f, 1.0f, 1.0f}, LZ{0.0f, 0.0f, 1.0f}, area{5.0f, 1.0f, 3.0f};
  std::vector<float> sedArea{0.0f, 0.5f, 1.5f}, light{0.0f, 100.0f, 300.0f};
  std::vector<int> bot2sed{0, 1, 2}, cells{1, 2};

  explicit Basin(pnlayout::ConfigValues config) : run(config), units(run.dir.path()) {
    auto& m = run.model;
    m.run.DriverID = peluna::kDriverTOVRAL;
    m.WQ3D.a3d.Allocate(3, m.cols.na3d);
    m.WQ3D.sed.Allocate(3, m.cols.na3d + m.cols.na2d);
    step.wqTime = 123.46;
    step.wqShortwave = 250.0f;
    step.temperature = temperature;
    step.salinity = salinity;
    step.DZ = DZ;
    step.LZ = LZ;
    step.layerArea = area;
    step.sedArea = sedArea;
    step.BOT2SED = bot2sed;
    step.lightPAR = light;
  }
  bool Open() {
    return !testsupport::Capture([&] { peluna_fileio::Open_ts_files(run.model, units, ts); }).stopped;
  }
  void Set(int column, float top, float middle, float bottom) {
    const float v[] = {top, middle, bottom};
    for (int n = 0; n < 3; ++n) run.model.WQ3D.a3d(n, column) = v[n];
  }
  void Print() { peluna_fileio::PRINTITS(run.model, step, cells, cells, units, ts); }
  std::string File(Series s) {
    units.Flush(ts[s]);
    return testsupport::ReadFile(run.dir.file(std::string(peluna_fileio::SeriesName(s))));
  }
};

pnlayout::ConfigValues Integrated(std::vector<int> phyto) {
  auto config = wqconfig::Config();
  config.itsf = true;
  if (!phyto.empty()) wqconfig::Phyto(config, std::move(phyto));
  return config;
}

// A row of a time field and 23 E10.3 fields (right-aligned in 10); the
// means row puts a blank before every field, the variance row between
// fields only.
std::string Row(const std::string& time, const std::vector<std::string>& fields, bool variances = false) {
  std::string row = time;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    row += (variances && i == 0 ? "" : " ") + std::string(10 - fields[i].size(), ' ') + fields[i];
  }
  return row + "\n";
}

}  // namespace

TEST(IntegratedSeries, VolumeWeightedMomentsOverTheProcessingCells) {
  Basin basin(Integrated({1}));
  ASSERT_TRUE(basin.run.ok()) << basin.run.outcome.out;
  ASSERT_TRUE(basin.Open());
  const auto& c = basin.run.model.cols;
  basin.step.gsPos = 1;
  // The empty top layer holds values that must not count.
  basin.Set(c.colPhyto[0], 100.0f, 2.0f, 6.0f);
  basin.Set(c.colDO, 100.0f, 8.0f, 8.0f);
  basin.Set(c.colPO4, 0.0f, 0.25f, 0.25f);
  basin.Set(c.colDOP[0], 0.0f, 0.5f, 0.5f);
  basin.Set(c.colNO3, 0.0f, 1.0f, 3.0f);
  basin.Set(c.colEXTC, 9.0f, 0.5f, 0.5f);
  basin.Print();
  // Volumes 1 and 3: phytoplankton (2, 6) mean 5 and variance 3; nitrate
  // (1, 3) 2.5 and 0.75; temperature (10, 14) 13 and 3; PAR (20, 60 W/m^2)
  // 50 and 300. Oxygen, total P and total N have no variance (-9999).
  EXPECT_EQ(basin.File(Series::AllVariablesITS),
            Row(" 0.1235E+03", {"0.500E+01", "0.000E+00", "0.000E+00", "0.000E+00", "0.000E+00", "0.000E+00",
                                "0.000E+00", "0.800E+01", "0.000E+00", "0.000E+00", "0.250E+00", "0.250E+01",
                                "0.000E+00", "0.750E+00", "0.250E+01", "-0.100E+04", "0.700E+01", "0.000E+00",
                                "0.500E+00", "0.500E+02", "0.250E+03", "0.130E+02", "0.500E+00"}));
  EXPECT_EQ(basin.File(Series::AllVariablesVAR),
            Row(" 0.1235E+03", {"0.300E+01", "0.000E+00", "0.000E+00", "0.000E+00", "0.000E+00", "0.000E+00",
                                "0.000E+00", "-0.100E+05", "0.000E+00", "0.000E+00", "0.000E+00", "0.750E+00",
                                "0.000E+00", "-0.100E+05", "-0.100E+05", "-0.100E+04", "0.000E+00", "0.000E+00",
                                "0.000E+00", "0.300E+03", "0.000E+00", "0.300E+01", "0.000E+00"},
                true));
  // Total volume 4 m^3, bed area 2 m^2, deepest top 1 m; the time keeps its fourth digit.
  EXPECT_EQ(basin.File(Series::VolAndAreaWC), " 0.1235E+03  0.400E+01  0.200E+01  0.100E+01\n");
}

TEST(IntegratedSeries, FishFromTheWaterColumnAndBenthicGroupsByBedArea) {
  auto config = Integrated({1});
  config.nfsh = 1;
  config.afsh = {1};
  Basin basin(config);
  ASSERT_TRUE(basin.run.ok()) << basin.run.outcome.out;
  ASSERT_TRUE(basin.Open());
  auto& m = basin.run.model;
  // One macroalga, its store borrowed from the settled phytoplankton (the
  // configuration does not take benthic groups yet).
  m.config.nmac = 1;
  m.cols.colMacro = {m.cols.colPhyto[0]};
  basin.step.fsPos = 1;
  basin.step.ms = 1;
  basin.Set(m.cols.colFish[0], 50.0f, 1.0f, 5.0f);
  const int macro = m.cols.SedColumnOf(m.cols.colMacro[0]);
  m.WQ3D.sed(0, macro) = 50.0f;
  m.WQ3D.sed(1, macro) = 4.0f;
  m.WQ3D.sed(2, macro) = 8.0f;
  basin.Print();
  // Fish (1, 5) over volumes 1 and 3: mean 4, variance 3; macroalgae (4, 8)
  // over bed areas 0.5 and 1.5: mean 7, variance 3.
  const auto field = [](const std::string& row, int k) { return row.substr(11 + 11 * (k - 2), 11); };
  const std::string means = basin.File(Series::AllVariablesITS);
  EXPECT_EQ(field(means, 5), "  0.400E+01");
  EXPECT_EQ(field(means, 6), "  0.700E+01");
  const std::string variances = basin.File(Series::AllVariablesVAR);
  EXPECT_EQ(variances.substr(11 + 3 * 11, 21), " 0.300E+01  0.300E+01");
}

TEST(IntegratedSeries, WithoutWaterOrNutrientsTheRowsHoldTheOffValues) {
  auto config = Integrated({});
  config.colf = true;
  Basin basin(config);
  ASSERT_TRUE(basin.run.ok()) << basin.run.outcome.out;
  ASSERT_TRUE(basin.Open());
  basin.Set(basin.run.model.cols.colCOL, 3.0f, 3.0f, 3.0f);
  basin.cells.clear();
  basin.Print();
  // No processing cell: no weight, so means and variances are 0; suspended
  // solids -999.9, pH 7.0 without inorganic carbon, the short-wave value as given.
  std::vector<std::string> means(23, "0.000E+00");
  means[15] = "-0.100E+04";
  means[16] = "0.700E+01";
  means[20] = "0.250E+03";
  EXPECT_EQ(basin.File(Series::AllVariablesITS), Row(" 0.1235E+03", means));
  std::vector<std::string> variances(23, "0.000E+00");
  variances[15] = "-0.100E+04";
  EXPECT_EQ(basin.File(Series::AllVariablesVAR), Row(" 0.1235E+03", variances, true));
  EXPECT_EQ(basin.File(Series::VolAndAreaWC), " 0.1235E+03  0.000E+00  0.000E+00 -0.340E+39\n");
}
