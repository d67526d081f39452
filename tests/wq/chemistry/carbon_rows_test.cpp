// The silica, bacteria and carbon rows of a print step, byte for byte, on a
// column of two cells with the time-series cell on top; rate constants of 0
// leave the state as it was, so the rows show where each value goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "series_rows.hpp"

namespace {

using chemtest::ExpectedRow;
using chemtest::Options;
using chemtest::RowsColumn;

const std::string kTime = "  0.25000E+01";

TEST(SilicaRows, StateBiologyAndDriver) {
  RowsColumn col(Options{.layers = 2, .silica = true});
  auto& m = col.m;
  const int Si = m.cols.colSiO2;
  col.ph.files.silicaWC = &col.wc;
  col.state(1, Si) = 2.0f;
  m.phyto.flux.phySiCell = -0.5f;
  col.change(col.pointChange, Si) = 0.25f;
  col.BindChanges();
  peluna_nutrients::SILICA(m, col.ph, col.cells);
  EXPECT_EQ(col.wc.str(), kTime + "  0.200E+01 -0.500E+00  0.000E+00  0.250E+00\n");
  col.ph.printStep = false;
  peluna_nutrients::SILICA(m, col.ph, col.cells);
  EXPECT_EQ(col.wc.str(), kTime + "  0.200E+01 -0.500E+00  0.000E+00  0.250E+00\n");
}

TEST(BacteriaRows, PointAndDomainRows) {
  RowsColumn col(Options{.layers = 2, .bacteria = true});
  auto& m = col.m;
  const int BAC = m.cols.colBAC;
  col.ph.files.bacteriaWC = &col.wc;
  col.ph.files.bacteriaITS = &col.its;
  col.state(0, BAC) = 0.5f;
  col.state(1, BAC) = 1.5f;
  m.nutrients.carbon.DOCBacUptake[0] = {7.714f, 17.41f};
  m.settling.bacSettTS = -0.125f;
  m.phyto.flux.zooBacGrazCell = 0.375f;
  col.change(col.domainChange, BAC) = 0.0625f;
  col.BindChanges();
  peluna_carbon::HETEROTROPHICBACTERIA(m, col.ph, col.cells, col.points);
  // No respiration: minus a zero, written with its sign.
  EXPECT_EQ(col.wc.str(), ExpectedRow(kTime, 14)
                              .set(1, "  0.150E+01")
                              .set(2, "  0.771E+01")
                              .set(5, " -0.000E+00")
                              .set(6, "  0.100E+01")
                              .set(7, "  0.443E+00")
                              .set(11, " -0.125E+00")
                              .set(13, "  0.375E+00")
                              .str());
  EXPECT_EQ(col.its.str(), ExpectedRow(kTime, 14)
                               .set(1, "  0.100E+01")
                               .set(2, "  0.174E+02")
                               .set(5, " -0.000E+00")
                               .set(6, "  0.226E+01")
                               .set(7, "  0.100E+01")
                               .set(11, " -0.125E+00")
                               .set(14, "  0.625E-01")
                               .str());
}

// Without refractory pools every pool-2 value is written as 0.0, whatever
// its producer holds; the second macroalgae value is written all the same.
TEST(OrganicCarbonRows, PoolTwoIsZeroWithoutRefractoryPools) {
  RowsColumn col(Options{.layers = 2});
  auto& m = col.m;
  const auto& k = m.cols;
  col.ph.files.carbonOrgWC = &col.wc;
  col.ph.files.carbonOrgITS = &col.its;
  col.Fill(k.colDOC[0], 3.0f);
  col.state(1, k.colDOC[0]) = 5.0f;
  m.settling.pocSettTS = {0.25f, 9.0f};
  m.settling.pocSettMean = {0.125f, 9.0f};
  m.phyto.flux.zooPOCGrazCell = {0.5f, 9.0f};
  col.ph.macroalgaeC = {1.5f, 2.5f};
  col.change(col.pointChange, k.colPOC[0]) = -0.75f;
  col.BindChanges();
  peluna_carbon::CALCDOC(m, col.ph, col.cells);
  EXPECT_EQ(col.wc.str(), ExpectedRow(kTime, 38)
                              .set(1, "  0.500E+01")
                              .set(24, "  0.250E+00")
                              .set(26, "  0.500E+00")
                              .set(33, "  0.150E+01")
                              .set(34, "  0.250E+01")
                              .set(37, " -0.750E+00")
                              .str());
  // The mean of the new DOC of the two cells; the POC routine has not run.
  EXPECT_EQ(col.its.str(), ExpectedRow(kTime, 24).set(1, "  0.400E+01").set(21, "  0.125E+00").str());
}

TEST(InorganicCarbonRows, StepRecordEntriesAndExchanges) {
  RowsColumn col(Options{.layers = 2, .inorganicC = true});
  auto& m = col.m;
  const auto& k = m.cols;
  col.ph.files.carbonInorgWC = &col.wc;
  col.ph.files.carbonInorgITS = &col.its;
  col.step(0, k.colDIC) = 1.0f;  // rates gathered so far
  col.step(1, k.colDIC) = 3.0f;
  col.step(1, k.colPH) = 0.5f;
  m.phyto.flux.phyDICCell = -0.25f;
  m.nutrients.carbon.BacResp = {-0.125f, -0.0625f};
  m.nutrients.carbon.SedDIC = {0.375f, 0.1875f};
  col.change(col.pointChange, k.colDIC) = 0.75f;
  col.BindChanges();
  const std::vector<float> pCO2{0.00035f, 0.002f};  // calm air exchanges nothing
  peluna_carbon::CALCDIC(m, col.ph, col.cells, pCO2);
  EXPECT_EQ(col.wc.str(), ExpectedRow(kTime, 12)
                              .set(1, "  0.300E+01")
                              .set(2, "  0.500E+00")
                              .set(3, " -0.250E+00")
                              .set(6, "  0.125E+00")
                              .set(7, " -0.000E+00")  // no exchange in calm air
                              .set(8, " -0.000E+00")
                              .set(10, "  0.375E+00")
                              .set(11, "  0.200E-02")
                              .set(12, "  0.750E+00")
                              .str());
  EXPECT_EQ(col.its.str(), ExpectedRow(kTime, 11)
                               .set(1, "  0.200E+01")
                               .set(2, "  0.250E+00")
                               .set(6, "  0.625E-01")
                               .set(10, "  0.188E+00")
                               .str());
}

}  // namespace
