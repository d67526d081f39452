// The zooplankton's time-series rows: which groups write on which steps,
// the rates per unit biomass at the time-series cell, the means over the
// listed cells, and the nutrient totals of the selected groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "zoo_fixture.hpp"

namespace {

namespace pb = peluna_3dbiology;
using zootest::ZooFixture;

// The values of a row of fixed-width fields: the first `first` characters
// wide, the others `width`.
std::vector<double> Fields(const std::string& line, std::size_t first, std::size_t width) {
  std::vector<double> v{std::stod(line.substr(0, first))};
  for (std::size_t at = first; at + width <= line.size(); at += width) v.push_back(std::stod(line.substr(at, width)));
  return v;
}

int Rows(const std::ostringstream& s) {
  const std::string text = s.str();
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Equal to the three digits of an E11.3 field.
void ExpectPrinted(double printed, double want, const char* what) {
  EXPECT_NEAR(printed, want, 5e-3 * std::abs(want) + 1e-12) << what;
}

// Group 3 over two cells at 25 degC: the time-series cell at salinity 2.5
// (salinity factor 1.25) with 0.2 mg C/L, the other at 10 with 0.4.
struct SeriesFixture : ZooFixture {
  std::ostringstream wc, its;
  std::vector<float> cellChange, domainChange;
  SeriesFixture() : ZooFixture({3}, {4}, 2) {
    auto& z = m.params.zoop;
    z.Smnz[2] = 5.0f;
    z.Bez[2] = 2.0f;
    T[0] = T[1] = 25.0f;
    S[0] = 2.5f;
    S[1] = 10.0f;
    Set(1, Zoo(0), 0.4f);
    m.config.itsf = true;
    m.zoo.files.groupWC = {&wc};
    m.zoo.files.groupITS = {&its};
    cellChange.assign(static_cast<std::size_t>(m.cols.na3d), 0.0f);
    domainChange = cellChange;
    cellChange[static_cast<std::size_t>(Zoo(0) - 1)] = 0.125f;
    domainChange[static_cast<std::size_t>(Zoo(0) - 1)] = 0.0625f;
    in.tsCellChange = cellChange;
    in.tsDomainChange = domainChange;
    in.modelTime = 3.5;
  }
  void Run() {
    m.WQ3F.a3d.Clear();
    pb::ZOOPGRAZING(m, in, cells);
    pb::ZOOPLANKTON(m, in, cells);
  }
};

TEST(ZooSeries, GroupRowsAtTheCellAndOverTheList) {
  SeriesFixture fx;
  fx.Run();
  const auto& z = fx.m.params.zoop;
  const std::string wcLine = fx.wc.str();
  ASSERT_EQ(wcLine.size(), 13u + 14u * 11u + 1u) << wcLine;
  const auto v = Fields(wcLine.substr(0, wcLine.size() - 1), 13, 11);
  ASSERT_EQ(v.size(), 15u);
  const double warm = std::pow(1.05, 5.0);  // vZ over 5 degrees
  const float fT = peluna_utilities::FTN(fx.m.params.temperature, peluna_params::kTempSlotZoo + 2, 25.0f);
  ExpectPrinted(v[0], 3.5, "time");
  ExpectPrinted(v[1], 0.2, "biomass");
  EXPECT_GT(v[2], 0.0);
  // The group grazes on itself at preference 0.2, at the rate it had before the step.
  ExpectPrinted(v[3], (0.2 - 0.01) * fx.m.zoo.work.savedPressure[0] * 0.2 / 0.2, "predation per biomass");
  ExpectPrinted(v[4], z.krz[2] * warm, "respiration per biomass");
  ExpectPrinted(v[5], z.kfz[2] * v[2], "faecal pellets per biomass");
  ExpectPrinted(v[6], z.kmz[2] * warm * 1.25, "mortality per biomass, salinity-limited");
  ExpectPrinted(v[7], z.kez[2] * v[2], "excretion per biomass");
  ExpectPrinted(v[8], 0.125, "change at the cell");
  ExpectPrinted(v[9], fT, "temperature factor of the group's slot");
  ExpectPrinted(v[10], fx.m.zoo.series.foodSatTS[2], "food saturation");
  ExpectPrinted(v[11], 1.25, "salinity factor");
  // The excreted amounts hold the nutrient excretion of the same step: the
  // only dissolved organic matter of this step is the group's.
  const float dt = fx.m.run.DTday;
  using namespace phytotest;
  ExpectPrinted(v[12], fx.Rate(0, kDOC) * dt, "excreted carbon");
  ExpectPrinted(v[13], fx.Rate(0, kDON) * dt, "excreted nitrogen");
  ExpectPrinted(v[14], fx.Rate(0, kDOP) * dt, "excreted phosphorus");

  // Means over two cells of equal volume; the food saturation is the mean
  // of F / (Kj + F), F being 9 ug Chla/L at Ycc 40, the group above its
  // threshold and POC above its own.
  const std::string itsLine = fx.its.str();
  ASSERT_EQ(itsLine.size(), 13u + 14u * 11u + 1u) << itsLine;
  const auto mean = Fields(itsLine.substr(0, itsLine.size() - 1), 13, 11);
  auto sat = [&](double Z) {
    const double F = 0.36 + (Z - 0.01) + 0.99;
    return F / (z.Kj[2] + F);
  };
  auto both = [&](int col) { return 0.5 * (fx.Rate(0, col) + fx.Rate(1, col)) * dt; };
  ExpectPrinted(mean[1], 0.3, "mean biomass");
  ExpectPrinted(mean[4], z.krz[2] * warm * 0.3, "mean respiration, not per biomass");
  ExpectPrinted(mean[6], z.kmz[2] * warm * (0.2 * 1.25 + 0.4) / 2.0, "mean mortality");
  ExpectPrinted(mean[8], 0.0625, "change of the domain integral");
  ExpectPrinted(mean[9], fT, "mean temperature factor");
  ExpectPrinted(mean[10], (sat(0.2) + sat(0.4)) / 2.0, "mean food saturation");
  ExpectPrinted(mean[11], 1.125, "mean salinity factor");
  ExpectPrinted(mean[12], both(kDOC), "mean excreted carbon");
  ExpectPrinted(mean[13], both(kDON), "mean excreted nitrogen");
}

// Without biomass at the time-series cell the rates per biomass are 0, not
// a division by zero.
TEST(ZooSeries, NoBiomassAtTheCellGivesZeroRates) {
  SeriesFixture fx;
  fx.Set(0, fx.Zoo(0), 0.0f);
  fx.Run();
  const std::string line = fx.wc.str();
  const auto v = Fields(line.substr(0, line.size() - 1), 13, 11);
  for (double x : v) EXPECT_TRUE(std::isfinite(x)) << line;
  EXPECT_EQ(v[1], 0.0);
  for (std::size_t k = 3; k <= 7; ++k) EXPECT_EQ(v[k], 0.0) << "value " << k + 1;
}

// Two groups (numbers 1 and 2) of 0.2 mg C/L in one cell: which files get
// rows, and which groups' nitrogen the step's totals take.
TEST(ZooSeries, SelectionOfTheGroupsAndSteps) {
  struct Case {
    const char* name;
    bool defaulted;
    int zs;
    bool itsf, print;
    int wc1, wc2, its1, its2, summary;
    float NCell;  // INZcon x biomass of each selected group
  };
  const Case cases[] = {
      {"every group", true, 1, true, true, 1, 1, 1, 1, 1, 0.06f},
      {"group 2 selected", false, 2, true, true, 0, 1, 0, 1, 1, 0.03f},
      {"a group not configured", false, 3, true, true, 0, 0, 0, 0, 1, 0.0f},
      {"integrated series off", true, 1, false, true, 1, 1, 0, 0, 1, 0.06f},
      {"not a print step", true, 1, true, false, 0, 0, 0, 0, 0, 0.0f},
  };
  for (const auto& c : cases) {
    ZooFixture fx({1, 2});
    std::ostringstream wc1, wc2, its1, its2, summary;
    fx.m.zoo.files.groupWC = {&wc1, &wc2};
    fx.m.zoo.files.groupITS = {&its1, &its2};
    fx.m.zoo.files.zooplanktonWC = &summary;
    fx.m.zoo.zsDefaulted = c.defaulted;
    fx.m.config.zs = c.zs;
    fx.m.config.itsf = c.itsf;
    fx.in.isPrintStep = c.print;
    fx.ZooStep();
    EXPECT_EQ((std::vector<int>{Rows(wc1), Rows(wc2), Rows(its1), Rows(its2), Rows(summary)}),
              (std::vector<int>{c.wc1, c.wc2, c.its1, c.its2, c.summary}))
        << c.name;
    const auto& flux = fx.m.phyto.flux;
    EXPECT_FLOAT_EQ(flux.zooNCell, c.NCell) << c.name;
    EXPECT_FLOAT_EQ(flux.zooPCell, c.NCell / 15.0f) << c.name;
    EXPECT_FLOAT_EQ(flux.zooNMean, c.itsf ? c.NCell : 0.0f) << c.name;
    EXPECT_FLOAT_EQ(flux.zooPMean, c.itsf ? c.NCell / 15.0f : 0.0f) << c.name;
  }
}

}  // namespace
