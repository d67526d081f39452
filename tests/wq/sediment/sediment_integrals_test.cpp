// Fecal pellets on the sediment: the step's deposit per unit bed area joins
// the labile particulate pools of the settled store.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "wq/core/peluna_model.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace {

// Three sediment points under the lake model; columns 1 .. 6 are POCL, POCR,
// PONL, PONR, POPL, POPR; one fish group, so the pellet slots are 2 (C),
// 3 (N) and 4 (P).
struct Pellets {
  peluna::Model m;
  std::vector<float> sedArea{10.0f, 0.0f, 4.0f};
  peluna::CellPhysics ph;

  Pellets() {
    m.run.DriverID = peluna::kDriverTOVRAL;
    m.cols.na3d = 6;
    m.cols.colPOC = {1, 2};
    m.cols.colPON = {3, 4};
    m.cols.colPOP = {5, 6};
    m.cols.colFish = {7};
    m.cols.sedColumn = {1, 2, 3, 4, 5, 6};
    m.WQ3D.sed.Allocate(3, 6);
    m.WQ3F.buf.Allocate(3, 5);
    peluna_sediment::ConfigureStaticSediment(m.sediment, 3, 6);
    for (int p = 0; p < 3; ++p) {
      for (int c = 1; c <= 6; ++c) m.WQ3D.sed(p, c) = 100.0f;
      m.WQ3F.buf(p, 2) = 1.0f;  // carbon
      m.WQ3F.buf(p, 3) = 0.5f;  // nitrogen
      m.WQ3F.buf(p, 4) = 0.1f;  // phosphorus
    }
    ph.sedArea = sedArea;
    ph.tsSedPoint = 2;
  }
  void Run() { peluna_sediment::SEDINTEGRALS(m, ph, {}); }
};

TEST(FecalPellets, JoinTheLabilePoolsByBedArea) {
  Pellets s;
  s.Run();
  const float expected[3][6] = {
      {110.0f, 100.0f, 105.0f, 100.0f, 101.0f, 100.0f},  // 10 m2 of bed
      {100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f},  // no bed: nothing
      {104.0f, 100.0f, 102.0f, 100.0f, 100.4f, 100.0f},
  };
  for (int p = 0; p < 3; ++p) {
    for (int c = 1; c <= 6; ++c) {
      EXPECT_FLOAT_EQ(s.m.WQ3D.sed(p, c), expected[p][c - 1]) << p << " " << c;
    }
  }
}

TEST(FecalPellets, ThreePoolsInOneWalkGiveEachPoolsOwnWalkToTheBit) {
  // With all three pools the points are walked once; without phosphorus,
  // pool by pool. Carbon and nitrogen must come out the same to the bit.
  Pellets one, each;
  each.m.cols.colPOP.clear();
  for (auto* s : {&one, &each}) {
    for (int p = 0; p < 3; ++p) {
      for (int c = 1; c <= 6; ++c) s->m.WQ3D.sed(p, c) = 100.0f / static_cast<float>(3 * p + c);
      for (int slot = 2; slot <= 4; ++slot) s->m.WQ3F.buf(p, slot) = 0.1f * static_cast<float>(slot) + 0.37f / static_cast<float>(p + 3);
    }
    s->Run();
  }
  for (int p = 0; p < 3; ++p) {
    for (int c = 1; c <= 4; ++c) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(one.m.WQ3D.sed(p, c)), std::bit_cast<std::uint64_t>(each.m.WQ3D.sed(p, c)))
          << p << " " << c;
    }
  }
  EXPECT_NE(one.m.WQ3D.sed(0, 5), each.m.WQ3D.sed(0, 5));  // phosphorus only where its pool is
}

// The zones' stores are the sediment step's to take from the settled store
// when it begins, with settling or without.
TEST(FecalPellets, TheStoresWaitForTheSedimentStep) {
  for (const bool settling : {false, true}) {
    Pellets s;
    s.m.hw.settf = settling;
    s.Run();
    EXPECT_FLOAT_EQ(s.m.WQ3D.sed(0, 1), 110.0f) << settling;
    EXPECT_FLOAT_EQ(s.m.sediment.Data(0, 1, 1), 0.0f) << settling;  // as configured
  }
}

TEST(FecalPellets, TimeSeriesValuesChangeOnlyOnPrintSteps) {
  Pellets s;
  s.m.config.itsf = true;
  s.Run();
  EXPECT_FLOAT_EQ(s.m.sediment.fecalSedP, 0.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.fecalSedNi, 0.0f);
  s.ph.printStep = true;
  s.Run();
  EXPECT_FLOAT_EQ(s.m.sediment.fecalSedP, 0.4f);
  EXPECT_FLOAT_EQ(s.m.sediment.fecalSedN, 2.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.fecalSedPi, -99.9f);
  EXPECT_FLOAT_EQ(s.m.sediment.fecalSedNi, -99.9f);
}

TEST(FecalPellets, OtherDriversDepositOnlyAtTheListedPoints) {
  Pellets s;
  s.m.run.DriverID = peluna::kDriverNAVRO;
  const int listed[] = {2};
  peluna_sediment::SEDINTEGRALS(s.m, s.ph, listed);
  EXPECT_FLOAT_EQ(s.m.WQ3D.sed(0, 1), 100.0f);
  EXPECT_FLOAT_EQ(s.m.WQ3D.sed(2, 1), 104.0f);
}

}  // namespace
