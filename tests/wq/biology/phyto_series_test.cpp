#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "phyto_fixture.hpp"

using namespace phytotest;

namespace {

// Two cells of one lake column under the time-series cell 0, the lower one
// three times the volume: groups 1 and 3 (3 selected for the series), group
// 3 with 10 and 30 in the two cells; the settling series and the changes
// the water-quality step keeps are set by hand.
struct SeriesFixture : Fixture {
  std::ostringstream wc[2], its[2], ic;
  std::ostream* wcFiles[2] = {&wc[0], &wc[1]};
  std::ostream* itsFiles[2] = {&its[0], &its[1]};
  std::ostream* icFiles[1] = {&ic};
  std::vector<float> cellChange, domainChange;

  SeriesFixture() : Fixture({1, 3}, 2) {
    auto& grid = m.grid;
    grid.zn = 2;
    grid.CELL2COL = {0, 0};
    grid.KM1 = {1, 1};
    grid.colMap.assign(static_cast<std::size_t>(2 * grid.mapRows()), peluna::kNoCell);
    grid.ColMap(grid.SurfaceRow(), 0) = 0;
    grid.ColMap(grid.BottomRow(), 0) = 1;
    area[1] = 3.0e4f;
    Set(0, kFirstGroup + 1, 10.0f);
    Set(1, kFirstGroup + 1, 30.0f);
    m.config.gs = 3;
    m.phyto.gsDefaulted = false;
    m.config.itsf = true;
    auto& st = m.settling;
    st.phySettRate[2] = 0.125f;
    st.phySettMean[2] = 0.25f;
    st.phytoVelTS[2] = -1.5e-5f;
    st.phytoVelMean[2] = -2.5e-5f;
    st.phytoDensTS[2] = 1050.0f;
    st.phytoDensMean[2] = 1040.0f;
    cellChange.assign(static_cast<std::size_t>(m.cols.na3d), 0.0f);
    domainChange = cellChange;
    cellChange[kFirstGroup] = 0.5f;  // column kFirstGroup + 1
    domainChange[kFirstGroup] = 0.75f;
    in.phytoWC = wcFiles;
    in.phytoITS = itsFiles;
    in.internalCarbonWC = icFiles;
    in.tsCellChange = cellChange;
    in.tsDomainChange = domainChange;
    in.modelTime = 15.5;
  }
};

// Field k of a row: the time in 13 characters, then fields of `width`.
double Field(const std::string& row, std::size_t k, std::size_t width) {
  return k == 0 ? std::stod(row.substr(0, 13)) : std::stod(row.substr(13 + (k - 1) * width, width));
}

}  // namespace

// The selected group writes its water-column and integrated rows; the
// biomass, its column integral, column maximum and domain values come from
// the state, the settling values and changes from where their owners left
// them, the rates from the series values.
TEST(PhytoSeriesRows, SelectedGroupWritesItsTwoRows) {
  SeriesFixture fx;
  fx.Step();
  EXPECT_EQ(fx.wc[0].str(), "");
  EXPECT_EQ(fx.its[0].str(), "");
  const std::string wc = fx.wc[1].str(), its = fx.its[1].str();
  ASSERT_EQ(wc.size(), 13u + 18u * 12u + 13u + 1u);
  ASSERT_EQ(its.size(), wc.size());
  // Time, biomass at the cell, vertical integral (10 + 30 over 1 m each),
  // column maximum above the bottom cell.
  EXPECT_EQ(wc.substr(0, 49), "  0.15500E+02  0.1000E+02  0.4000E+02  0.1000E+02");
  EXPECT_EQ(wc.substr(wc.size() - 14), "  0.10500E+04\n");
  const auto& s = fx.m.phyto.series;
  const auto& w = fx.m.phyto.work;
  const double wcExpected[] = {15.5,        10.0,   40.0,  10.0,   s.growth,        s.zooLoss, s.clamLoss,
                               w.respRate[0], 0.125, 0.5,   s.resuspension, s.fLight, s.fP,      s.fN,
                               s.fSi,       s.fT,   s.salLimTS[2], -1.5e-5, 40.0};
  for (std::size_t k = 0; k < std::size(wcExpected); ++k) {
    EXPECT_NEAR(Field(wc, k, 12), wcExpected[k], 1e-3 * std::max(1.0, std::abs(wcExpected[k]))) << k;
  }
  // Volume-weighted biomass (10 + 3 x 30) / 4, largest listed biomass.
  EXPECT_EQ(its.substr(0, 49), "  0.15500E+02  0.2500E+02  0.4000E+02  0.3000E+02");
  EXPECT_EQ(its.substr(its.size() - 14), "  0.10400E+04\n");
  const double itsExpected[] = {15.5,  25.0,  40.0,  30.0,  s.growthMean, s.zooLossMean, s.clamLossMean,
                                (w.respRate[0] + 3.0 * w.respRate[1]) / 4.0, 0.25, 0.75, s.resuspensionMean,
                                s.fLightMean, s.fPMean, s.fNMean, s.fSiMean, s.fTMean, s.salLimMean[2], -2.5e-5, 40.0};
  for (std::size_t k = 0; k < std::size(itsExpected); ++k) {
    EXPECT_NEAR(Field(its, k, 12), itsExpected[k], 1e-3 * std::max(1.0, std::abs(itsExpected[k]))) << k;
  }
}

// Every group writes when none was selected; the integrated row needs the
// integrated series; steps that are not print steps write nothing.
TEST(PhytoSeriesRows, WhoWritesWhen) {
  struct Case {
    const char* name;
    bool every, itsf, print;
    std::size_t wcRows0, itsRows0, wcRows1, itsRows1;
  };
  const Case cases[] = {
      {"every group", true, true, true, 1, 1, 1, 1},
      {"without the integrated series", false, false, true, 0, 0, 1, 0},
      {"not a print step", true, true, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SeriesFixture fx;
    fx.m.phyto.gsDefaulted = c.every;
    fx.m.config.itsf = c.itsf;
    fx.in.isPrintStep = c.print;
    fx.Step();
    auto rows = [](const std::ostringstream& o) {
      const std::string text = o.str();
      return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    EXPECT_EQ(rows(fx.wc[0]), c.wcRows0);
    EXPECT_EQ(rows(fx.its[0]), c.itsRows0);
    EXPECT_EQ(rows(fx.wc[1]), c.wcRows1);
    EXPECT_EQ(rows(fx.its[1]), c.itsRows1);
  }
}

// A group with an internal carbon store writes the store's row: the store
// and its ratio to the biomass, its column integral, the settling value and
// the kept change of its column, then the bounds' values and the stores CN
// and CX at the cell.
TEST(PhytoSeriesRows, InternalCarbonRow) {
  SeriesFixture fx;
  fx.GiveStore(&peluna::PhytoState::IC, &peluna::Columns::colIC, kIC);
  fx.m.cols.colCN = {kCN};
  fx.m.cols.colCX = {kCX};
  fx.biocon().UCmax[0] = 50.0f;
  for (int c = 0; c < 2; ++c) {
    fx.Set(c, kIC, 0.3f);
    fx.Set(c, kCN, 0.3f);
    fx.Set(c, kCX, 0.6f);
  }
  fx.m.settling.icSettTS[0] = 0.0625f;
  fx.m.config.gs = 1;  // the store's group: its limitation values and bounds reach the row
  fx.cellChange[kIC - 1] = 0.02f;
  fx.Step();
  const std::string row = fx.ic.str();
  ASSERT_EQ(row.size(), 13u + 16u * 11u + 1u);
  // Store 0.3 at 10 of biomass in chlorophyll units: ratio 30; 0.6 over the column.
  EXPECT_EQ(row.substr(0, 46), "  0.15500E+02  0.300E+00  0.300E+02  0.600E+00");
  const auto& s = fx.m.phyto.series;
  const float dt = fx.m.run.DTday;
  const double expected[] = {15.5, 0.3, 30.0, 0.6, s.carbonUptake, dt * fx.m.phyto.work.respRate[0] * 0.3, 0.0,
                             0.0625, 0.02, s.fIC, s.fLightIC, s.fT, 0.0, 0.0, 0.0, 0.3, 0.6};
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    EXPECT_NEAR(Field(row, k, 11), expected[k], 2e-3 * std::max(1.0, std::abs(expected[k]))) << k;
  }
}

// The internal nitrogen and phosphorus stores write their rows: the store,
// its new value and ratio, the uptake of the step (the uptake the step
// totals hold), the room below the maximum ratio, the saturation, and the
// group's settling values (five for nitrogen, the velocity for phosphorus).
TEST(PhytoSeriesRows, InternalNutrientStoreRows) {
  Fixture fx;
  fx.GiveStore(&peluna::PhytoState::IN, &peluna::Columns::colIN, kIN);
  fx.GiveStore(&peluna::PhytoState::IP, &peluna::Columns::colIP, kIP);
  fx.biocon().UNmax[3] = 1.0f;
  fx.biocon().UPmax[3] = 0.2f;
  fx.Set(0, kIN, 6.0f * 10.0f / 1000.0f);
  fx.Set(0, kIP, 0.6f * 10.0f / 1000.0f);
  auto& st = fx.m.settling;
  st.phytoVelTS[3] = 1.0f;
  st.phytoLightLayerTS[3] = 2.0f;
  st.phytoLightUrgeTS[3] = 3.0f;
  st.phytoNutUrgeTS[3] = 4.0f;
  st.phytoNutLayerTS[3] = 5.0f;
  std::ostringstream in, ip;
  std::ostream* inFiles[] = {&in};
  std::ostream* ipFiles[] = {&ip};
  fx.in.internalNitrogenWC = inFiles;
  fx.in.internalPhosphorusWC = ipFiles;
  fx.in.modelTime = 15.5;
  fx.Step();
  const auto& flux = fx.m.phyto.flux;
  const float fT = fx.m.phyto.series.fT;
  const std::string n = in.str(), p = ip.str();
  ASSERT_EQ(n.size(), 13u + 17u * 11u + 1u);
  ASSERT_EQ(p.size(), 13u + 13u * 11u + 1u);
  EXPECT_EQ(n.substr(0, 24), "  0.15500E+02  0.600E-01");
  EXPECT_EQ(n.substr(n.size() - 56), "  0.100E+01  0.200E+01  0.300E+01  0.400E+01  0.500E+01\n");
  EXPECT_EQ(p.substr(p.size() - 12), "  0.100E+01\n");
  // Room (10 - 6) / (10 - 2) and (1 - 0.6) / (1 - 0.2); saturations of
  // 0.5 N over KN 0.05 and 0.05 P over KP 0.005.
  const double nExpected[] = {15.5, 0.06, 0.06 + fx.Rate(0, kIN), 6.0, flux.phyNO3Cell + flux.phyNH4Cell};
  const double pExpected[] = {15.5, 0.006, 0.006 + fx.Rate(0, kIP), 0.6, flux.phyPO4Cell};
  for (std::size_t k = 0; k < std::size(nExpected); ++k) {
    EXPECT_NEAR(Field(n, k, 11), nExpected[k], 5e-3 * std::abs(nExpected[k])) << k;
    EXPECT_NEAR(Field(p, k, 11), pExpected[k], 5e-3 * std::abs(pExpected[k])) << k;
  }
  EXPECT_NEAR(Field(n, 10, 11), 0.5, 1e-3);
  EXPECT_NEAR(Field(n, 11, 11), 0.5 / 0.55, 1e-3);
  EXPECT_NEAR(Field(p, 10, 11), 0.5, 1e-3);
  EXPECT_NEAR(Field(p, 11, 11), 0.05 / 0.055, 1e-3);
  EXPECT_NEAR(Field(n, 12, 11), fT, 1e-3);
  EXPECT_NEAR(Field(p, 12, 11), fT, 1e-3);

  in.str("");
  ip.str("");
  fx.in.isPrintStep = false;
  fx.Step();
  EXPECT_EQ(in.str() + ip.str(), "");
}
