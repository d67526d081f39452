// The derived biological outputs: which symbols create which accumulators,
// emptying on output, the ratios and the cells without water.
#include <gtest/gtest.h>

#include "phyto_fixture.hpp"
#include "wq/biology/peluna_3dbiology_zoo.hpp"

namespace {

namespace pb = peluna_3dbiology;
using pb::BioAccumulator;

struct Derived : phytotest::Fixture {
  Derived() : Fixture({4, 6}, 3) {
    m.grid.DWQ.DZ = {1.0f, 0.5f, 0.0f};  // the last cell holds no water
  }
  std::vector<float> out = std::vector<float>(3, -1.0f);
};

TEST(ZooDerived, SymbolsRaiseTheirFlagsExactly) {
  Derived fx;
  const std::vector<std::string> codes{"ZPR", "gpp", " CMR", "ZOOCEX                          "};
  pb::setup3DbiolDerivedVars(fx.m, codes, 3);
  EXPECT_TRUE(fx.m.phyto.acc.production);
  EXPECT_TRUE(fx.m.zoo.acc.production);
  EXPECT_TRUE(fx.m.zoo.acc.excretion);
  EXPECT_FALSE(fx.m.phyto.acc.respiration);
  EXPECT_FALSE(fx.m.phyto.acc.uptake);
  EXPECT_EQ(fx.m.phyto.acc.NPP.size(), 3u);
  EXPECT_EQ(fx.m.zoo.acc.ZOOPEX.size(), 3u);
  EXPECT_TRUE(fx.m.phyto.acc.CMR.empty());

  Derived none;
  pb::setup3DbiolDerivedVars(none.m, {}, 3);
  EXPECT_FALSE(none.m.phyto.acc.production || none.m.zoo.acc.production || none.m.zoo.acc.larvae);
}

TEST(ZooDerived, AccumulatorsAreEmptiedAndMaskedByWater) {
  Derived fx;
  pb::setup3DbiolDerivedVars(fx.m, std::vector<std::string>{"GZP", "PHYCUP", "LARVMN"}, 3);
  fx.m.zoo.acc.GZP = {1.0f, 2.0f, 3.0f};
  fx.m.zoo.acc.LARVMN = {4.0f, 5.0f, 6.0f};
  pb::RETURNACCUMULATED(fx.out, fx.m, BioAccumulator::GZP);
  EXPECT_EQ(fx.out, (std::vector<float>{1.0f, 2.0f, 0.0f}));
  EXPECT_EQ(fx.m.zoo.acc.GZP, (std::vector<float>{0.0f, 0.0f, 0.0f}));
  pb::RETURNACCUMULATED(fx.out, fx.m, BioAccumulator::PHYCUP);
  EXPECT_EQ(fx.out, (std::vector<float>{0.0f, 0.0f, 0.0f}));
  for (int twice = 0; twice < 2; ++twice) {
    pb::RETURNMATUREDLARVAE(fx.out, fx.m);
    EXPECT_EQ(fx.out, (std::vector<float>{4.0f, 5.0f, 0.0f}));
  }
}

TEST(ZooDerived, ChlorophyllCarbonAndRatios) {
  Derived fx;
  pb::setup3DbiolDerivedVars(fx.m, std::vector<std::string>{"PPB", "ZPR"}, 3);
  // Two groups of 10 ug Chla/L with Ycc 40: 20 ug Chla/L, 0.8 mg C/L.
  pb::RETURNTOTALCHLOROPHYLLA(fx.out, fx.m);
  EXPECT_EQ(fx.out, (std::vector<float>{20.0f, 20.0f, 0.0f}));
  pb::RETURNTOTALALGALCARBON(fx.out, fx.m);
  EXPECT_FLOAT_EQ(fx.out[0], 0.8f);
  EXPECT_EQ(fx.out[2], 0.0f);
  fx.m.phyto.acc.NPP = {0.4f, 0.0f, 1.0f};
  pb::RETURNPHYTOPRODBIORATIO(fx.out, fx.m);
  EXPECT_FLOAT_EQ(fx.out[0], 0.5f);
  EXPECT_EQ(fx.out[2], 0.0f);
  EXPECT_FLOAT_EQ(fx.m.phyto.acc.NPP[0], 0.4f);  // not emptied
  fx.m.phyto.acc.GPP = {2.0f, 0.0f, 2.0f};
  fx.m.zoo.acc.GZP = {1.0f, 1.0f, 1.0f};
  pb::RETURNGZPPERGPP(fx.out, fx.m);
  EXPECT_EQ(fx.out, (std::vector<float>{0.5f, 0.0f, 0.0f}));
  pb::RETURNZOOPPRODBIORATIO(fx.out, fx.m);  // no zooplankton configured
  EXPECT_EQ(fx.out, (std::vector<float>{0.0f, 0.0f, 0.0f}));

  // In carbon units chlorophyll comes from the ratio as read; a group
  // without a positive one adds nothing.
  fx.m.config.CorChla = 2;
  fx.m.phyto.carbonRatio[3] = 40.0f;
  pb::RETURNTOTALCHLOROPHYLLA(fx.out, fx.m);
  EXPECT_FLOAT_EQ(fx.out[0], 0.25f);
}

}  // namespace
