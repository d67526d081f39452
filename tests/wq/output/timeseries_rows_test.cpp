/*
 * Compares the rows written by PRINTTS and PRINTSALDIVTS character by character with values worked
 * out by hand. Lake configures a model, sizes its tables for two layers and points a step at its
 * own vectors; a test then opens the series, fills columns, prints, and reads the files back after
 * a flush. The open has to come before the print, as the rows need open files to go to. Classes
 * extends Lake with salinity bounds and the grid maps that tie sediment points to layers, for the
 * rows of each salinity class.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "support/wqconfig.hpp"
#include "wq/output/peluna_timeseries.hpp"

namespace {

using peluna_fileio::Series;

// One dinoflagellate group with nutrients, two lake layers of volumes 2 and
// 3 m^3 holding the same concentrations, the location in the first.
struct Lake {
  // Declared before units, which takes its root folder from run in the initialiser list.
  wqconfig::Configured run;
  peluna_units::Units units;
  peluna_fileio::TimeSeriesFiles ts;
  peluna_fileio::SeriesStep step;
  // The step refers to these vectors and holds no copy: a value changed later, as Classes does
  // with temperature[0], shows in the next print. They must live as long as the step is used.
  std::vector<float> temperature{18.25f, 12.0f}, salinity{0.5f, 0.6f};
  // Area times thickness gives the volumes: 2 x 1 = 2 and 1 x 3 = 3 m^3. The zero vector serves as
  // DX and DY, so a volume taken from those would come out as 0.
  std::vector<float> DZ{1.0f, 3.0f}, area{2.0f, 1.0f}, none{0.0f, 0.0f};
  // The rows show light at a fifth of these values: 500 becomes 100 W/m^2 and 100 becomes 20.
  std::vector<float> extinction{0.35f, 0.5f}, light{500.0f, 100.0f};

  explicit Lake(pnlayout::ConfigValues config) : run(config), units(run.dir.path()) {
    auto& m = run.model;
    m.run.DriverID = peluna::kDriverTOVRAL;
    m.WQ3D.a3d.Allocate(2, m.cols.na3d);
    // The sediment table is wider than the water table, with na2d columns on top of the na3d ones;
    // SedColumnOf finds a variable's place in it.
    m.WQ3D.sed.Allocate(2, m.cols.na3d + m.cols.na2d);
    m.phyto.phytoUnitFactor = 1000.0f;
    // Phosphorus and nitrogen contents of the group, which enter the totals as biomass x content /
    // phytoUnitFactor: 2.5 x 4 / 1000 = 0.01 and 2.5 x 20 / 1000 = 0.05.
    m.params.phyto.IPcon[0] = 4.0f;
    m.params.phyto.INcon[0] = 20.0f;
    step.wqTime = 123.5;
    step.wqShortwave = 250.0f;
    step.temperature = temperature;
    step.salinity = salinity;
    step.DZ = DZ;
    step.layerArea = area;
    step.DX = step.DY = none;
    step.extinctionPAR = extinction;
    step.lightPAR = light;
    // Position of the shown group, counted from 1; 0 means that the selected group is not
    // configured, and its field is then 0.
    step.gsPos = 1;
  }
  void Set(int column, float value) {
    // Column 0 is taken as a variable without a column; writing there would overwrite whatever the
    // table keeps in its first column.
    if (column == 0) return;
    for (int n = 0; n < 2; ++n) run.model.WQ3D.a3d(n, column) = value;
  }
  void SetSed(int column, float p0, float p1) {
    const int sc = run.model.cols.SedColumnOf(column);
    run.model.WQ3D.sed(0, sc) = p0;
    run.model.WQ3D.sed(1, sc) = p1;
  }
  // Gives an empty string on success and the printed text after a stop, so a failing ASSERT_EQ
  // with "" shows the reason.
  std::string Open() {
    auto outcome = testsupport::Capture([&] { peluna_fileio::Open_ts_files(run.model, units, ts); });
    return outcome.stopped ? outcome.out : std::string();
  }
  testsupport::Outcome Print() {
    return testsupport::Capture([&] { peluna_fileio::PRINTTS(run.model, step, units, ts); });
  }
  std::string File(Series s) {
    // Rows may still sit in the buffer, so flush before reading. The file stays open and later
    // prints add to it.
    units.Flush(ts[s]);
    return testsupport::ReadFile(run.dir.file(std::string(peluna_fileio::SeriesName(s))));
  }
};

pnlayout::ConfigValues Dinoflagellates() {
  auto config = wqconfig::Config();
  wqconfig::Phyto(config, {1});
  return config;
}

// Both layers get the same value, so a mass is 5 m^3 times the concentration, and the variances of
// these variables are 0 in the class rows.
void FillNutrients(Lake& lake) {
  const auto& c = lake.run.model.cols;
  lake.Set(c.colPhyto[0], 2.5f);
  lake.Set(c.colDO, 8.0f);
  lake.Set(c.colPOC[0], 0.25f);
  lake.Set(c.colDOC[0], 1.5f);
  lake.Set(c.colDOP[0], 0.125f);
  lake.Set(c.colPOP[0], 0.25f);
  lake.Set(c.colPO4, 0.0625f);
  lake.Set(c.colDON[0], 0.5f);
  lake.Set(c.colPON[0], 0.25f);
  lake.Set(c.colNH4, 0.05f);
  lake.Set(c.colNO3, 0.2f);
}

}  // namespace

TEST(MainTimeSeriesRows, AllVariablesRowAtTheLocation) {
  Lake lake(Dinoflagellates());
  ASSERT_TRUE(lake.run.ok()) << lake.run.outcome.out << lake.run.outcome.stopMessage;
  ASSERT_EQ(lake.Open(), "");
  FillNutrients(lake);
  lake.Print();
  // TP = 0.125 + 0.25 + 0.0625 + 2.5 * 4 / 1000; TN = 0.5 + 0.25 + 0.05 + 0.2 + 2.5 * 20 / 1000;
  // no pH column: 7.0; PAR light in W/m^2.
  EXPECT_EQ(lake.File(Series::AllVariablesWC),
            " 0.1235E+03     2.5000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000"
            "     8.0000     0.2500     1.5000     0.0625     0.2000     0.0500     0.4475     1.0500"
            "     0.0000     7.0000     0.0000     0.3500   100.0000   250.0000    18.2500     0.5000\n");
}

// A point's benthos is the amount on its whole ring of bed (here 2e5 m^2):
// the row gives it per m^2, as the benthic series do, where the amount
// itself would overflow its field.
TEST(MainTimeSeriesRows, BenthicGroupsAsDensitiesOnTheLocationsBed) {
  auto config = Dinoflagellates();
  config.nmac = config.nsea = config.ninv = 1;
  config.amac = config.asea = config.ainv = {1};
  Lake lake(config);
  ASSERT_TRUE(lake.run.ok()) << lake.run.outcome.out << lake.run.outcome.stopMessage;
  std::vector<float> sedArea{2.0e5f, 1.0f};
  lake.step.sedArea = sedArea;
  lake.step.ms = lake.step.ss = lake.step.ivs = 1;
  ASSERT_EQ(lake.Open(), "");
  const auto& c = lake.run.model.cols;
  // Over 2.0e5 m^2 these give 20, 30 and 5 per m^2. Undivided, 4000000.0000 would need 12
  // characters in a field of 10.
  lake.SetSed(c.colMacro[0], 4.0e6f, 1.0f);
  lake.SetSed(c.colSeagrass[0], 6.0e6f, 1.0f);
  lake.SetSed(c.colInvert[0], 1.0e6f, 1.0f);
  lake.Print();
  const std::string row = lake.File(Series::AllVariablesWC);
  ASSERT_GE(row.size(), 88u);
  // The time and the four fields before the benthic ones take 5 x 11 = 55 characters; three fields
  // of 11 follow.
  EXPECT_EQ(row.substr(55, 33), "    20.0000    30.0000     5.0000");
  // A point without bed holds no benthos to show.
  lake.step.tsPoint = 1;
  // Reaches the step without a new assignment, since it refers to this vector. Dividing the amount
  // of 1 by this area would give infinity; the row has to show 0.
  sedArea[1] = 0.0f;
  lake.Print();
  EXPECT_EQ(testsupport::Lines(lake.File(Series::AllVariablesWC))[1].substr(55, 33),
            "     0.0000     0.0000     0.0000");
}

TEST(MainTimeSeriesRows, MassBalanceRowsOfWaterAndSediment) {
  Lake lake(Dinoflagellates());
  ASSERT_TRUE(lake.run.ok());
  ASSERT_EQ(lake.Open(), "");
  FillNutrients(lake);
  const auto& c = lake.run.model.cols;
  // Expected sums are 1 + 2 = 3, 0.5 + 0.25 = 0.75 and 3 + 1 = 4, with neither volume nor bed area
  // entering.
  lake.SetSed(c.colPhyto[0], 1.0f, 2.0f);
  lake.SetSed(c.colDO, 0.5f, 0.25f);
  lake.SetSed(c.colPON[0], 3.0f, 1.0f);
  lake.Print();
  // Volumes 2 and 3 m^3 (layer area times thickness): masses are 5 times the concentration.
  EXPECT_EQ(lake.File(Series::MassBalanceWC),
            " 0.1235E+03 0.1250E+02 0.0000E+00 0.4000E+02 0.1250E+01 0.0000E+00 0.7500E+01 0.0000E+00"
            " 0.0000E+00 0.0000E+00 0.0000E+00 0.3125E+00 0.0000E+00 -.9990E+02 -.9990E+02 0.2500E+00"
            " 0.1000E+01 0.0000E+00 -.9990E+02 -.9990E+02\n");
  // The sediment totals are plain sums over the points.
  EXPECT_EQ(lake.File(Series::MassBalanceSED),
            " 0.1235E+03 0.3000E+01 0.0000E+00 0.7500E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00"
            " 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00"
            " 0.0000E+00 0.0000E+00 0.4000E+01 0.0000E+00\n");
}

TEST(MainTimeSeriesRows, WithoutNutrientsTheirFieldsAreZeroAndNoSedimentRow) {
  auto config = wqconfig::Config();
  config.colf = true;
  config.dicf = true;  // without a pH column: the neutral value
  config.gs = 3;
  Lake lake(config);
  ASSERT_TRUE(lake.run.ok()) << lake.run.outcome.out;
  lake.step.gsPos = 0;  // a selection that is not configured
  ASSERT_EQ(lake.Open(), "");
  lake.Set(lake.run.model.cols.colCOL, 12.5f);
  // Progress lines are switched on, yet without nutrients none may be printed.
  lake.run.model.config.pmode = true;
  const auto outcome = lake.Print();
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(lake.File(Series::AllVariablesWC),
            " 0.1235E+03     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000"
            "     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000"
            "     0.0000     7.0000    12.5000     0.3500   100.0000   250.0000    18.2500     0.5000\n");
  EXPECT_EQ(lake.File(Series::MassBalanceWC),
            " 0.1235E+03 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00"
            " 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 -.9990E+02 -.9990E+02 0.0000E+00"
            " 0.0000E+00 0.0000E+00 -.9990E+02 -.9990E+02\n");
  // The file was created by Open along with the others and can be read; it just receives no row.
  EXPECT_EQ(lake.File(Series::MassBalanceSED), "");
}

TEST(MainTimeSeriesRows, OneRowPerCallAndAHeadingBeforeEveryTenthProgressLine) {
  auto config = Dinoflagellates();
  config.pmode = true;
  Lake lake(config);
  ASSERT_TRUE(lake.run.ok());
  ASSERT_EQ(lake.Open(), "");
  FillNutrients(lake);
  std::string out;
  // Nine progress lines, the heading, then lines ten and eleven make 12. The count behind the
  // heading therefore has to carry over from one call to the next.
  for (int call = 1; call <= 11; ++call) out += lake.Print().out;
  const auto lines = testsupport::Lines(out);
  ASSERT_EQ(lines.size(), 12u);
  // PO4 of 0.0625 is exact in binary and lies halfway between two printable values; it is rounded
  // to the even digit, 0.062.
  EXPECT_EQ(lines[0], "  123.500    2.500    0.000    8.000    0.250    0.062    0.200    0.050");
  EXPECT_EQ(lines[9], "   Time       P       Z      DO       POCL      PO4     NO3      NH4");
  EXPECT_EQ(lines[10], lines[0]);
  for (Series s : {Series::AllVariablesWC, Series::MassBalanceWC, Series::MassBalanceSED}) {
    EXPECT_EQ(testsupport::Lines(lake.File(s)).size(), 11u) << peluna_fileio::SeriesName(s);
  }
}

TEST(MainTimeSeriesRows, ValuesTooWideForTheirFieldsBecomeAsterisks) {
  Lake lake(Dinoflagellates());
  ASSERT_TRUE(lake.run.ok());
  ASSERT_EQ(lake.Open(), "");
  // With four decimals this needs 13 characters in a field of 10. The field is filled with
  // asterisks and keeps its leading blank, so the columns after it stay in place.
  lake.Set(lake.run.model.cols.colPhyto[0], 1.0e7f);
  lake.Print();
  const std::string row = lake.File(Series::AllVariablesWC);
  ASSERT_GE(row.size(), 22u);
  EXPECT_EQ(row.substr(11, 11), " **********");
}

namespace {

// A row of 10-character fields after its leading field, one blank between.
std::string Row(const std::string& head, std::initializer_list<const char*> fields, int repeatLast = 1) {
  std::string row = head;
  for (const char* f : fields) row += std::string(" ") + f;
  // repeatLast is the total number of times the last field appears, so 25 adds 24 copies. The list
  // must not be empty then.
  for (int i = 1; i < repeatLast; ++i) row += std::string(" ") + *(fields.end() - 1);
  return row + "\n";
}

// Two salinity classes over the two layers; the layers are their own
// sediment points while they hold water.
struct Classes : Lake {
  std::vector<int> wet{0, 1};
  std::vector<float> sedArea{2.0f, 1.0f};

  explicit Classes(std::vector<float> bounds) : Lake(Dinoflagellates()) {
    auto& m = run.model;
    // There is one bound more than classes: {0, 1, 2} makes 2. The size has to be taken before the
    // next line moves the bounds away, and nsdiv must stand before Open, which creates files for
    // each class.
    m.config.nsdiv = static_cast<int>(bounds.size()) - 1;
    m.configExtras.SAL_lower = std::move(bounds);
    m.grid.zn = 1;
    m.grid.ngrids = m.grid.bgrids = 2;
    m.grid.CELL2COL = {0, 1};
    // All entries start without a cell and only the bottom row is filled, so point q lies under
    // layer q. Setting those entries back to kNoCell leaves a class without sediment points.
    m.grid.colMap.assign(6, peluna::kNoCell);
    for (int q = 0; q < 2; ++q) m.grid.ColMap(m.grid.BottomRow(), q) = q;
    step.wqTime = 123.0;
    step.wetCells = wet;
    step.sedPoints = wet;
    step.sedArea = sedArea;
    temperature[0] = 18.5f;
  }
  void Print() {
    // Fills the columns again at each call, so a test cannot preset them. It hides the Print of
    // Lake and does not capture: a stop here is not turned into an outcome.
    FillNutrients(*this);
    Set(run.model.cols.colNO3, 0.25f);
    Set(run.model.cols.colNH4, 0.125f);
    peluna_fileio::PRINTSALDIVTS(run.model, step, units, ts);
  }
  std::string File(peluna_units::UnitId id) {
    units.Flush(id);
    return testsupport::ReadFile(run.dir.file(std::string(units.Name(id))));
  }
};

}  // namespace

TEST(SalinityClassRows, VolumeWeightedMomentsAndEmptyClasses) {
  Classes lake({0.0f, 1.0f, 2.0f});
  ASSERT_TRUE(lake.run.ok());
  ASSERT_EQ(lake.Open(), "");
  lake.Print();
  const auto& one = lake.ts.salinity[0];
  const auto& two = lake.ts.salinity[1];
  // Volumes 2 and 3 m^3: temperature (18.5, 12) has mean 14.6 and variance
  // 10.14, salinity (0.5, 0.6) 0.56 and 0.0024, light (100, 20 W/m^2) 52 and 1536.
  EXPECT_EQ(lake.File(one.means),
            Row("0.1230E+03", {" 0.250E+01", " 0.000E+00", " 0.000E+00", " 0.000E+00", " 0.000E+00", " 0.000E+00",
                               " 0.000E+00", " 0.800E+01", " 0.250E+00", "-0.100E+04", " 0.625E-01", " 0.250E+00",
                               " 0.125E+00", " 0.000E+00", " 0.000E+00", "-0.100E+04", " 0.700E+01", " 0.000E+00",
                               " 0.440E+00", " 0.520E+02", " 0.250E+03", " 0.146E+02", " 0.560E+00"}));
  // Extinction (0.35, 0.5) has mean (2 x 0.35 + 3 x 0.5) / 5 = 0.44 and variance (2 x 0.09^2 + 3 x
  // 0.06^2) / 5 = 0.0054: the squares are weighted by volume and divided by the total volume.
  EXPECT_EQ(lake.File(one.variances),
            Row(" 0.123E+03", {" 0.000E+00", " 0.000E+00", " 0.000E+00", " 0.000E+00", " 0.000E+00", " 0.000E+00",
                               " 0.000E+00", " 0.000E+00", " 0.000E+00", "-0.100E+04", " 0.000E+00", " 0.000E+00",
                               " 0.000E+00", " 0.000E+00", " 0.000E+00", "-0.100E+04", " 0.000E+00", " 0.000E+00",
                               " 0.540E-02", " 0.154E+04", " 0.000E+00", " 0.101E+02", " 0.240E-02"}));
  // Volume 2 + 3 = 5 m^3 and bed area 2 + 1 = 3 m^2.
  EXPECT_EQ(lake.File(one.volume), Row(" 0.123E+03", {" 0.500E+01", " 0.300E+01"}));
  // The upper bound of the last class belongs to no class: class 2 is empty.
  EXPECT_EQ(lake.File(two.means), Row("0.1230E+03", {"   nan    "}, 25));
  EXPECT_EQ(lake.File(two.variances), Row("0.1230E+03", {"   nan    "}, 24));
  // Volume and bed area are plain sums, so an empty class has 0 here where its means have no
  // value.
  EXPECT_EQ(lake.File(two.volume), Row(" 0.123E+03", {" 0.000E+00", " 0.000E+00"}));
  // PRINTSALDIVTS leaves the hydrodynamic series alone; the file is open but empty.
  EXPECT_EQ(lake.File(one.hydroMeans), "");
}

TEST(SalinityClassRows, ClassMembershipAtTheBounds) {
  // 0.5 is the lower bound of class 2; 0.6 the upper bound of class 2 and in no class.
  Classes lake({0.0f, 0.5f, 0.6f});
  ASSERT_TRUE(lake.run.ok());
  ASSERT_EQ(lake.Open(), "");
  lake.Print();
  // The layer with salinity 0.5 is not below the upper bound of class 1, and the other is saltier,
  // so nothing falls in it.
  EXPECT_EQ(lake.File(lake.ts.salinity[0].volume), Row(" 0.123E+03", {" 0.000E+00", " 0.000E+00"}));
  // Only the first layer counts, with volume 2 and bed area 2. The layer at 0.6 meets the last
  // bound exactly and is left out.
  EXPECT_EQ(lake.File(lake.ts.salinity[1].volume), Row(" 0.123E+03", {" 0.200E+01", " 0.200E+01"}));
}

TEST(SalinityClassRows, ClassWithoutSedimentPointsWritesNanInTheBenthicPlaces) {
  Classes lake({0.0f, 1.0f});
  ASSERT_TRUE(lake.run.ok());
  ASSERT_EQ(lake.Open(), "");
  auto& grid = lake.run.model.grid;
  // Cleared after Open and before the print: both layers keep their water, but no sediment point
  // leads to them.
  for (int q = 0; q < 2; ++q) grid.ColMap(grid.BottomRow(), q) = peluna::kNoCell;
  lake.Print();
  const auto& one = lake.ts.salinity[0];
  const std::string means = lake.File(one.means);
  // The time takes 10 characters and six fields 66; the 77th is the blank before the next field.
  // Only the three benthic places turn to nan, the water means remain.
  EXPECT_EQ(means.substr(0, 77), "0.1230E+03  0.250E+01  0.000E+00  0.000E+00    nan        nan        nan     ");
  EXPECT_EQ(testsupport::Lines(means)[0].size(), 10u + 23u * 11u);
  EXPECT_EQ(lake.File(one.variances).substr(0, 44), "0.1230E+03  0.000E+00  0.000E+00  0.000E+00 ");
  // The volume is still 5, while the bed area drops to 0 although sedArea is unchanged, because no
  // point is mapped to the class.
  EXPECT_EQ(lake.File(one.volume), Row(" 0.123E+03", {" 0.500E+01", " 0.000E+00"}));
}
