// The phosphorus and nitrogen rows of a print step, byte for byte, on a
// column of two cells with the time-series cell on top.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "series_rows.hpp"

namespace {

using chemtest::ExpectedRow;
using chemtest::Options;
using chemtest::RowsColumn;
namespace nut = peluna_nutrients;

// Each input gets a value of its own, so a figure printed in the wrong column of a row, or taken
// from the wrong pool, breaks the string comparison.
TEST(NutrientRows, PhosphorusRowsWithRefractoryPoolsWithoutSolids) {
  RowsColumn col(Options{.layers = 2, .refractory = true});
  auto& m = col.m;
  const auto& k = m.cols;
  col.ph.files.phosphorusWC = &col.wc;
  col.ph.files.phosphorusSED = &col.sed;
  col.ph.files.phosphorusITS = &col.its;
  // Cell 1 is the top one, so the water row prints its 0.5, while the domain row prints the mean
  // of both cells, (1.5 + 0.5) / 2 = 1. The other pools are uniform, which makes phosphate the
  // only source of the difference between the two cells' totals; their mean 7.375 prints as
  // 0.738E+01.
  col.state(0, k.colPO4) = 1.5f;
  col.state(1, k.colPO4) = 0.5f;
  col.Fill(k.colDOP[0], 0.25f);
  col.Fill(k.colDOP[1], 0.125f);
  col.Fill(k.colPOP[0], 2.0f);
  col.Fill(k.colPOP[1], 4.0f);
  m.WQ3D.sed(1, k.SedColumnOf(k.colPOP[1])) = 7.0f;
  m.phyto.flux.phyPO4Cell = -0.01f;
  // The first number of the pair belongs to the point row (column 15) and the second to the domain
  // row (column 14). Index 1 is the second DOP pool; the first pool's entry is not set here.
  m.nutrients.nut.DOPMin[1] = {0.003f, 0.002f};
  m.nutrients.nut.PO4SedRel.its = 0.2f;
  // The TS values go to the water row and the Mean values to the domain row, both in columns 24
  // and 25.
  m.settling.popSettTS = {0.1f, 0.2f};
  m.settling.popSettMean = {0.01f, 0.02f};
  m.settling.pipSettTS = m.settling.pipSettMean = 9.0f;  // no solids: written as 0
  col.ph.sedIntegralP = 3.0f;
  col.change(col.pointChange, k.colPOP[1]) = 0.5f;
  // The domain balance in column 34 uses this change: release 0.2 plus change 0.05 less settling
  // 0.01 + 0.02 gives 0.22. The point change of 0.5 set above shows only in column 31 of the water
  // row.
  col.change(col.domainChange, k.colPOP[0]) = 0.05f;
  col.BindChanges();
  nut::PHOSPHORUSROWS(m, col.ph, col.cells);

  const std::string t = "  0.25000E+01";
  // Columns are numbered from 1 after the time. Those not set here must hold the row's default, so
  // the 9 given to the solids' settling would show up as a mismatch.
  EXPECT_EQ(col.wc.str(), ExpectedRow(t, 32)
                              .set(1, "  0.500E+00")
                              .set(2, "  0.250E+00")
                              .set(3, "  0.125E+00")
                              .set(4, "  0.200E+01")
                              .set(5, "  0.400E+01")
                              .set(7, " -0.100E-01")
                              .set(15, "  0.300E-02")
                              .set(24, "  0.100E+00")
                              .set(25, "  0.200E+00")
                              .set(31, "  0.500E+00")
                              .str());
  // Column 5 is the bed store of the second POP pool under point 1, and column 10 the sediment
  // integral handed in through the physics struct.
  EXPECT_EQ(col.sed.str(), ExpectedRow(t, 21).set(5, "  0.700E+01").set(10, "  0.300E+01").str());
  // Total phosphorus 7.875 and 6.875; the balance is the release and the
  // driver's change less what settled.
  EXPECT_EQ(col.its.str(), ExpectedRow(t, 34)
                               .set(1, "  0.100E+01")
                               .set(2, "  0.250E+00")
                               .set(3, "  0.125E+00")
                               .set(4, "  0.200E+01")
                               .set(5, "  0.400E+01")
                               .set(14, "  0.200E-02")
                               .set(18, "  0.200E+00")
                               .set(24, "  0.100E-01")
                               .set(25, "  0.200E-01")
                               .set(30, "  0.500E-01")
                               .set(33, "  0.738E+01")
                               .set(34, "  0.220E+00")
                               .str());
}

// Only cell 1, the top one, is given nitrogen, so the water row must read that cell and not cell
// 0.
TEST(NutrientRows, NitrogenRowsWithSolidsWithoutRefractoryPools) {
  RowsColumn col(Options{.layers = 2, .solids = true});
  auto& m = col.m;
  const auto& k = m.cols;
  // The domain stream is still attached below, so its staying empty at the end shows that this
  // switch alone holds the row back.
  m.config.itsf = false;  // no domain row
  col.ph.files.nitrogenWC = &col.wc;
  col.ph.files.nitrogenSED = &col.sed;
  col.ph.files.nitrogenITS = &col.its;
  col.state(1, k.colNO3) = 0.5f;
  col.state(1, k.colNH4) = 0.25f;
  col.state(1, k.colPIN) = 0.125f;
  m.WQ3D.sed(1, k.SedColumnOf(k.colPIN)) = 6.0f;
  m.phyto.flux.nitrifiedNCell = 0.004f;
  m.phyto.flux.phyNFixCell = 0.002f;
  m.nutrients.nut.Denit.ts = -0.003f;
  m.nutrients.nut.PONResusMass = {0.5f, 0.75f};  // pool 2 never set without refractory pools
  m.settling.ponSettTS = {0.1f, 0.2f};           // pool 2 written as 0
  m.settling.pinSettTS = 0.3f;
  col.ph.sedIntegralN = 5.0f;
  col.change(col.pointChange, k.colNH4) = 0.01f;  // the point row lists ammonium first
  col.change(col.pointChange, k.colNO3) = 0.02f;
  col.BindChanges();
  nut::NITROGENROWS(m, col.ph, col.cells);

  const std::string t = "  0.25000E+01";
  // The state columns list nitrate before ammonium (0.5, 0.25), but the change columns 35 and 36
  // run the other way (0.01, 0.02). Column 33, between the settling of PON and PIN, stays unset
  // because the second PON pool is off, although its input is 0.2.
  EXPECT_EQ(col.wc.str(), ExpectedRow(t, 42)
                              .set(1, "  0.500E+00")
                              .set(2, "  0.250E+00")
                              .set(7, "  0.125E+00")
                              .set(23, "  0.400E-02")
                              .set(24, " -0.300E-02")
                              .set(32, "  0.100E+00")
                              .set(34, "  0.300E+00")
                              .set(35, "  0.100E-01")
                              .set(36, "  0.200E-01")
                              .set(42, "  0.200E-02")
                              .str());
  // Unlike the settling, the resuspended mass of the second pool is printed as it stands, 0.75,
  // even with refractory pools off.
  EXPECT_EQ(col.sed.str(), ExpectedRow(t, 25)
                               .set(7, "  0.600E+01")
                               .set(13, "  0.500E+01")
                               .set(22, "  0.500E+00")
                               .set(23, "  0.750E+00")
                               .str());
  EXPECT_EQ(col.its.str(), "");
}

}  // namespace
