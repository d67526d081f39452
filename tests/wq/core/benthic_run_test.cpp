// The benthic groups through the model's own set-up and step: a lake of one
// layer list configured from text inputs (the Lough Feeagh water-quality
// inputs with the benthic groups of a temperate lake switched on,
// tests/wq/core/data/benthic_constants.txt), laid out, packed and
// re-initialised as the lake model does, its top rows dry, then stepped by
// WQ_do. The lake is closed: no settling or resuspension, no release or
// oxygen demand of the static sediment, no wind (no exchange with the air),
// no denitrification; zooplankton and bacteria are off, so carbon, nitrogen
// and phosphorus only move between the water, the settled store and the
// benthos.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driven_lake.hpp"

namespace {

using drivenlake::kFeeagh;
using drivenlake::kWaterQuality;

struct Groups {
  int nsea = 0, nmac = 0, nclm = 0;
  std::vector<int> ainv;
  Groups() = default;
  Groups(int seagrass, int macroalgae, int clams, std::vector<int> invertebrates = {})
      : nsea(seagrass), nmac(macroalgae), nclm(clams), ainv(std::move(invertebrates)) {}
};

using drivenlake::Read;

void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sets the value in front of `name` on the line that holds the two.
std::string SetValue(const std::string& text, const std::string& name, const std::string& value) {
  std::string out;
  for (const auto& line : SplitLines(text)) {
    std::istringstream words(line);
    std::string first, second, rest;
    words >> first >> second;
    const bool named = second == name && !(words >> rest);
    out += (named ? value + " " + name : line) + "\n";
  }
  return out;
}

// The Feeagh configuration without zooplankton and bacteria, settling and
// resuspension, with the benthic groups.
std::string ConfigText(const Groups& g) {
  auto lines = SplitLines(Read(kWaterQuality + "pelunaConfig.txt"));
  std::string out;
  auto item = [](const std::string& value, const std::string& label) {
    return value + std::string(value.size() < 28 ? 28 - value.size() : 1, ' ') + "! " + label + "\n";
  };
  auto group = [&](int n, const std::string& list, const std::string& label) {
    return item(std::to_string(n), "n" + label) + (n > 0 ? item(list, "a" + label) : "");
  };
  std::string inv;
  for (int v : g.ainv) inv += (inv.empty() ? "" : " ") + std::to_string(v);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    auto is = [&](const std::string& label) { return l.ends_with("! " + label); };
    if (is("nzoo")) {
      out += item("0", "nzoo");
      ++i;  // the list of the zooplankton groups
    } else if (is("bacf")) {
      out += item("F", "bacf");
    } else if (is("settf")) {
      out += item("F", "settf");
    } else if (is("nsea")) {
      out += group(g.nsea, "1", "sea");
    } else if (is("nmac")) {
      out += group(g.nmac, "1", "mac");
    } else if (is("nclm")) {
      out += group(g.nclm, "1", "clm");
    } else if (is("ninv")) {
      out += group(static_cast<int>(g.ainv.size()), inv, "inv");
    } else {
      out += l + "\n";
    }
  }
  return out;
}

// The Feeagh initial water without zooplankton and bacteria, organic carbon
// in the sediment (fractions of its mass) and the benthic densities of a
// temperate lake: g C m^-2, the macroalgal stores g N and g P m^-2, clams
// per m^2.
std::string InitText(const Groups& g) {
  auto lines = SplitLines(Read(kWaterQuality + "pelunaInit.txt"));
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l == "ZOOP1" || l == "BAC") {
      i += 3;
      continue;
    }
    if (l == "EOF") break;
    out += l + "\n";
    if (l == "POCL" || l == "POCR") {
      out += lines[i + 1] + "\n" + lines[i + 2] + "\n" + (l == "POCL" ? "0.02" : "0.01") + "\n";
      i += 3;
    }
  }
  if (g.nmac + g.nsea > 0) {
    for (const char* v : {"SLOUGH", "IN_SLH", "IP_SLH"}) out += std::string(v) + "\nCO_I\n0.0\n0.0\n";
  }
  out += "2D DATA\n";
  auto value = [&](const std::string& id, double v) { out += id + "\nD2_I\n" + std::to_string(v) + "\n"; };
  if (g.nmac > 0) {
    value("MACA1", 20.0);
    value("IN_MC1", 1.2);
    value("IP_MC1", 0.16);
  }
  if (g.nsea > 0) value("SEAGR", 30.0);
  const double invert[] = {5.0, 3.0, 1.0};
  for (int v : g.ainv) value("INVE" + std::to_string(v), invert[v - 1]);
  if (g.nclm > 0) {
    value("CLAM1", 5.0);
    value("NCLM1", 200.0);
  }
  if (g.nmac + g.nsea + g.nclm > 0) value("SUBSTRATE", 0.0);
  return out + "EOF\n";
}

void WriteInputs(const std::filesystem::path& dir, const Groups& g) {
  std::string constants = Read(kWaterQuality + "pelunaConst.txt");
  constants.insert(constants.rfind("EOF"), Read(std::string(BENTHIC_TEST_DATA) + "/benthic_constants.txt"));
  Write(dir / "pelunaConst.txt", constants);
  // No denitrification; no photo-respiration of the algae, whose carbon the
  // algae's step does not take from the inorganic carbon.
  Write(dir / "pelunaGeochem.txt",
        SetValue(SetValue(Read(kWaterQuality + "pelunaGeochem.txt"), "koN2", "0.0"), "prc", "0.0"));
  std::string sediment = Read(kWaterQuality + "pelunaSediment.txt");
  for (const char* name : {"rSOs", "Smppo4", "Smpnh4", "SmpdocL", "SmpdocR"}) sediment = SetValue(sediment, name, "0.0");
  Write(dir / "pelunaSediment.txt", sediment);
  Write(dir / "pelunaConfig.txt", ConfigText(g));
  Write(dir / "pelunaInit.txt", InitText(g));
}

// A lake of eight rows of 1 m at 15 degC, its top two dry, under calm air;
// the areas shrink with depth, times `scale`.
struct BenthicLake : drivenlake::Lake {
  explicit BenthicLake(const Groups& g, float scale = 1.0f) {
    WriteInputs(dir.path(), g);
    zn = 8;
    dry = 2;
    topArea = scale * 1.0e4f;
    airTemp = 15.0f;
    vapPres = 12.0f;
    shortwave = 300.0f;
    Start(2005152.0f);
  }

  // Sum over the sediment points of a benthic (or settled) column.
  double Benthos(int col) const { return Settled(col); }
};

// Carbon, nitrogen, phosphorus and silicon of the water, the settled store,
// the benthos and what the benthic buffer holds for the water of the next
// step, with what the floors added set apart, in g.
struct Elements {
  double C = 0.0, N = 0.0, P = 0.0, Si = 0.0;
};

Elements Inventory(const peluna::Model& m) {
  Elements e;
  const auto& c = m.cols;
  const auto& g = m.grid;
  auto add = [&](int col, double perC, double perN, double perP, double perSi = 0.0) {
    if (col <= 0) return;
    double amount = 0.0;
    for (int k = 0; k < g.ngrids && col <= c.na3d; ++k) {
      const auto i = static_cast<std::size_t>(k);
      amount += static_cast<double>(m.WQ3D.a3d(k, col)) * g.DWQ.DZ[i] * g.DWQ.AREA[i];
    }
    for (int p = 0; p < m.WQ3D.sed.rows(); ++p) amount += m.WQ3D.sed(p, c.SedColumnOf(col));
    amount -= m.WQ3D.floorAdded[static_cast<std::size_t>(col - 1)];
    e.C += perC * amount;
    e.N += perN * amount;
    e.P += perP * amount;
    e.Si += perSi * amount;
  };
  for (int col : c.colDOC) add(col, 1, 0, 0);
  for (int col : c.colPOC) add(col, 1, 0, 0);
  for (int col : c.colDON) add(col, 0, 1, 0);
  for (int col : c.colPON) add(col, 0, 1, 0);
  for (int col : c.colDOP) add(col, 0, 0, 1);
  for (int col : c.colPOP) add(col, 0, 0, 1);
  add(c.colDIC, 1, 0, 0);
  add(c.colNH4, 0, 1, 0);
  add(c.colNO3, 0, 1, 0);
  add(c.colPO4, 0, 0, 1);
  add(c.colSiO2, 0, 0, 0, 1);
  add(c.colPIN, 0, 1, 0);
  add(c.colPIP, 0, 0, 1);
  add(c.colSLOUGH, 1, 0, 0);
  add(c.colINSLH, 0, 1, 0);
  add(c.colIPSLH, 0, 0, 1);
  const double f = m.phyto.phytoUnitFactor;
  for (std::size_t j = 0; j < c.colPhyto.size(); ++j) {
    const auto s = static_cast<std::size_t>(m.config.aphy[j] - 1);
    // The diatoms (groups 6 and 7) hold silica.
    add(c.colPhyto[j], m.params.biocon.Ycc[s] / f, m.params.phyto.INcon[s] / f, m.params.phyto.IPcon[s] / f,
        s >= 5 ? m.params.phyto.Sicon[s] / f : 0.0);
  }
  for (const auto* list : {&c.colMacro, &c.colSeagrass, &c.colInvert, &c.colClam}) {
    for (int col : *list) add(col, 1, 0, 0);
  }
  for (int col : c.colINMac) add(col, 0, 1, 0);
  for (int col : c.colIPMac) add(col, 0, 0, 1);
  // The exchanges the benthos left for the water of the next step:
  // phosphate over the step, ammonium and nitrate per day, the animals'
  // carbon for the particulate organic carbon per day; and the net
  // production the inorganic carbon will give: the oxygen of the benthic
  // exchange over YOC and the seagrass's carbon, per day.
  const double dt = m.run.DTday;
  for (int p = 0; p < m.WQ3D.buf.rows(); ++p) {
    const auto& b = m.WQ3D.buf;
    e.P += b(p, peluna::kBufMacPO4);
    e.N += dt * (static_cast<double>(b(p, peluna::kBufMacNO3)) + b(p, peluna::kBufMacNH4));
    e.C += dt * (b(p, peluna::kBufBivLossDO) + static_cast<double>(b(p, peluna::kBufBivLoss)) -
                 b(p, peluna::kBufMacO2) / m.params.oxygen.YOC - b(p, peluna::kBufSgO2));
  }
  return e;
}

double BenthicCarbon(const BenthicLake& lake) {
  double sum = 0.0;
  for (const auto* list : {&lake.m.cols.colMacro, &lake.m.cols.colSeagrass, &lake.m.cols.colInvert,
                           &lake.m.cols.colClam}) {
    for (int col : *list) sum += lake.Benthos(col);
  }
  return sum;
}

}  // namespace

// The initial benthos is the configured density over the bed the lake's
// rings give: the rows above the water hold none, so nothing is swept into
// the top layers when the run starts.
TEST(BenthicRun, InitialBenthosLiesOnTheLakesBed) {
  BenthicLake lake(Groups(0, 0, 1, {1}));
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  const auto& m = lake.m;
  double bed = 0.0;
  for (float a : m.grid.DWQ.SEDAREA) bed += a;
  // The rings of the wet rows: the top wet row's area.
  EXPECT_NEAR(bed, lake.Area(lake.dry), 1e-3 * bed);
  EXPECT_NEAR(lake.Benthos(m.cols.colClam[0]), 5.0 * bed, 1e-5 * 5.0 * bed);
  EXPECT_NEAR(lake.Benthos(m.cols.colNClam[0]), 200.0 * bed, 1e-5 * 200.0 * bed);
  EXPECT_NEAR(lake.Benthos(m.cols.colInvert[0]), 5.0 * bed, 1e-5 * 5.0 * bed);
  for (int k = 0; k < lake.dry; ++k) EXPECT_EQ(m.WQ3D.sed(k, m.cols.SedColumnOf(m.cols.colClam[0])), 0.0f);
}

// The bivalves' growth is a rate per unit of their biomass: a lake of the
// same shape with a hundred times the area (and bed) holds a hundred times
// the bivalves, which grow by the same share of their biomass.
TEST(BenthicRun, BivalveGrowthDoesNotScaleWithTheBedArea) {
  const Groups g(0, 0, 0, {1});
  BenthicLake small(g), large(g, 100.0f);
  ASSERT_FALSE(small.out.stopped) << small.out.stopMessage << small.out.out;
  ASSERT_FALSE(large.out.stopped) << large.out.stopMessage << large.out.out;
  const int col = small.m.cols.colInvert[0];
  const double small0 = small.Benthos(col), large0 = large.Benthos(col);
  EXPECT_NEAR(large0, 100.0 * small0, 1e-5 * large0);
  for (BenthicLake* lake : {&small, &large}) {
    const auto out = lake->Steps(1, 24);
    ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
    EXPECT_EQ(lake->Unsound(), "");
  }
  const double smallGrowth = small.Benthos(col) / small0 - 1.0;
  const double largeGrowth = large.Benthos(col) / large0 - 1.0;
  EXPECT_NEAR(largeGrowth, smallGrowth, 1e-4 * std::fabs(smallGrowth) + 1e-7);
  // They fed: a day's growth at their feeding rate over their respiration,
  // far from the blow-up of an intake multiplied by the bed area.
  EXPECT_GT(smallGrowth, 0.0);
  EXPECT_LT(smallGrowth, 0.15);
}

// One day of each family in the closed lake, and all of them together:
// carbon (with the inorganic carbon), nitrogen, phosphorus and silicon of
// water, settled store and benthos stay what they were, while the benthos
// moves. The filter feeders eat the diatoms: their frustules settle once.
TEST(BenthicRun, ClosedLakeKeepsCarbonNitrogenAndPhosphorus) {
  struct Case {
    const char* name;
    Groups groups;
  } cases[] = {
      {"no benthos", Groups()},
      {"macroalgae", Groups(0, 1, 0)},
      {"seagrass", Groups(1, 0, 0)},
      {"invertebrates", Groups(0, 0, 0, {1, 2, 3})},
      {"clams", Groups(0, 0, 1)},
      {"all together", Groups(1, 1, 1, {1, 2, 3})},
  };
  for (const auto& c : cases) {
    BenthicLake lake(c.groups);
    ASSERT_FALSE(lake.out.stopped) << c.name << ": " << lake.out.stopMessage << lake.out.out;
    ASSERT_TRUE(lake.m.sw.simInorganicC) << c.name;
    const Elements start = Inventory(lake.m);
    const double benthos = BenthicCarbon(lake);
    const auto out = lake.Steps(1, 24);
    ASSERT_FALSE(out.stopped) << c.name << ": " << out.stopMessage << out.out;
    const Elements end = Inventory(lake.m);
    EXPECT_EQ(lake.Unsound(), "") << c.name;
    EXPECT_NEAR(end.C, start.C, 2e-6 * start.C) << c.name;
    EXPECT_NEAR(end.N, start.N, 2e-6 * start.N) << c.name;
    EXPECT_NEAR(end.P, start.P, 2e-6 * start.P) << c.name;
    EXPECT_NEAR(end.Si, start.Si, 2e-6 * start.Si) << c.name;
    if (benthos > 0.0) {
      // The benthos exchanged far more than the tolerance with the water.
      EXPECT_GT(std::fabs(BenthicCarbon(lake) - benthos), 100 * 2e-6 * start.C) << c.name;
    }
  }
}


// A macroalgal bed that could fix far more carbon than its bottom cells hold
// takes what they hold and no more: the inorganic carbon stays above zero
// and carbon is kept. The algae do not grow, so that the bed alone draws
// the inorganic carbon.
TEST(BenthicRun, MacroalgaeTakeNoMoreInorganicCarbonThanTheWaterHolds) {
  BenthicLake lake(Groups(0, 1, 0));
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  auto& m = lake.m;
  m.params.benthic.Vmax[0] = 500.0f;  // per day
  m.params.phyto.Pmax.fill(0.0f);     // the bed alone draws the inorganic carbon
  const Elements start = Inventory(m);
  const auto out = lake.Steps(1, 6);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  EXPECT_EQ(lake.Unsound(), "");
  // The bottom cells of the bed have given up their inorganic carbon.
  double left = 0.0, before = 0.0;
  for (int k = lake.dry; k < lake.zn; ++k) left += m.WQ3D.a3d(k, m.cols.colDIC);
  before = 1.9 * (lake.zn - lake.dry);
  EXPECT_LT(left, 0.5 * before);
  EXPECT_NEAR(Inventory(m).C, start.C, 2e-6 * start.C);
}

// The benthic columns of the time series (Files/AllVariables.WC, fields 6
// to 8) show the first listed group of each kind at the time-series point,
// as a density on its bed, whatever that group's number: the polychaetes
// alone (group 2), the grazers listed before the bivalves, a seagrass, a
// macroalga. The initialisation keeps that group's initial density.
TEST(BenthicRun, SeriesShowTheFirstListedGroupOfEachBenthicKind) {
  struct Case {
    const char* name;
    Groups groups;
    int field;       // of the row, 1 the time
    float initial;   // g C m^-2, as the initialisation text gives it
  } cases[] = {
      {"polychaetes", Groups(0, 0, 0, {2}), 8, 3.0f},
      {"grazers, bivalves", Groups(0, 0, 0, {3, 1}), 8, 1.0f},
      {"seagrass", Groups(1, 0, 0), 7, 30.0f},
      {"macroalga", Groups(0, 1, 0), 6, 20.0f},
  };
  for (const auto& c : cases) {
    BenthicLake lake(c.groups);
    ASSERT_FALSE(lake.out.stopped) << c.name << ": " << lake.out.stopMessage << lake.out.out;
    const auto& m = lake.m;
    const auto& cols = m.cols;
    const int column = c.field == 8 ? cols.colInvert[0] : c.field == 7 ? cols.colSeagrass[0] : cols.colMacro[0];
    const float reference = c.field == 8   ? m.benthic.tsInvBiomass
                            : c.field == 7 ? m.benthic.tsSeaBiomass
                                           : m.benthic.tsMacBiomass;
    EXPECT_EQ(c.field == 8 ? m.config.ivs : c.field == 7 ? m.config.ss : m.config.ms, 1) << c.name;
    EXPECT_FLOAT_EQ(reference, c.initial) << c.name;
    // A day of hourly steps ends on the first print of the series.
    ASSERT_EQ(m.run.tsInterval, 24) << c.name;
    const auto out = lake.Steps(1, 24);
    ASSERT_FALSE(out.stopped) << c.name << ": " << out.stopMessage << out.out;
    const int p = m.grid.ts.ts2D;
    ASSERT_GE(p, 0) << c.name;
    const float area = m.grid.DWQ.SEDAREA[static_cast<std::size_t>(p)];
    ASSERT_GT(area, 0.0f) << c.name;
    const double density = m.WQ3D.sed(p, cols.SedColumnOf(column)) / area;
    peluna_main::CLOSE_TS_FILES(lake.m);
    const auto rows = SplitLines(Read(lake.dir.file("Files/AllVariables.WC")));
    ASSERT_FALSE(rows.empty()) << c.name;
    std::istringstream row(rows.back());
    std::vector<double> fields;
    for (double v; row >> v;) fields.push_back(v);
    ASSERT_EQ(fields.size(), 24u) << c.name << ": a row of 24 fields";
    // The group grew or shrank a little over the day; the row has four decimals.
    EXPECT_NEAR(fields[static_cast<std::size_t>(c.field - 1)], density, 0.02 * density + 1e-4) << c.name;
    EXPECT_NEAR(fields[static_cast<std::size_t>(c.field - 1)], c.initial, 0.5 * c.initial) << c.name;
    for (int other : {6, 7, 8}) {
      if (other != c.field) {
        EXPECT_EQ(fields[static_cast<std::size_t>(other - 1)], 0.0) << c.name << " " << other;
      }
    }
  }
}
