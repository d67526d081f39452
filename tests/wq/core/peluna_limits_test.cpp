#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_params.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

using testsupport::Capture;
namespace pp = peluna_params;
namespace pu = peluna_utilities;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every slot alike: theta 1.07, the pure exponential up to 24 degC, the
// high-temperature branch with a clear jump at Tsta, 0 above 33 degC.
pp::TemperatureParams Temperature() {
  pp::TemperatureParams p;
  p.vT.fill(1.07f);
  p.Tsta.fill(24.0f);
  p.Topt.fill(28.0f);
  p.Tmax.fill(33.0f);
  p.k.fill(4.0f);
  p.a.fill(30.0f);
  p.b.fill(0.5f);
  p.Tsta[pp::kTempSlotJellyfish] = 26.0f;
  p.c = 1.2425375f / p.vT[pp::kTempSlotSeagrass];
  return p;
}

double Exponential(double v, double T, double Tr) { return std::pow(v, T - Tr); }
double HighBranch(const pp::TemperatureParams& p, int g, double T, double Tr) {
  const double v = p.vT[g];
  return std::pow(v, T - Tr) - std::pow(v, static_cast<double>(p.k[g]) * (T - p.a[g])) + p.b[g];
}

pp::NutrientParams Nutrients() {
  pp::NutrientParams p;
  p.KN.fill(0.05f);
  p.No.fill(0.01f);
  p.INmin.fill(0.5f);
  p.INmax.fill(2.0f);
  p.KP.fill(0.002f);
  p.Po.fill(0.0f);
  p.IPmin.fill(0.1f);
  p.IPmax.fill(0.4f);
  p.KSi.fill(0.1f);
  p.Sio.fill(0.05f);
  return p;
}

// Evaluates a vector function over a column of inputs.
template <typename F>
std::vector<float> Over(std::size_t n, F fn) {
  std::vector<float> out(n, -1.0f);
  fn(std::span<float>(out));
  return out;
}

}  // namespace

TEST(TemperatureResponse, BranchesAndTheirEdges) {
  const auto p = Temperature();
  const int phyto = pp::kTempSlotPhyto, jelly = pp::kTempSlotJellyfish, grass = pp::kTempSlotSeagrass;
  const int alga = pp::kTempSlotMacroalgae;
  const double cv = static_cast<double>(p.c) * p.vT[grass];
  struct Case {
    int slot;
    float T;
    double expected;
  } cases[] = {
      {phyto, 20.0f, 1.0},                              // reference temperature, exactly 1
      {jelly, 25.0f, 1.0},                              // the jellyfish reference is 25 degC
      {jelly, 20.0f, Exponential(1.07, 20.0, 25.0)},
      {phyto, 23.9f, Exponential(1.07, 23.9f, 20.0)},   // above 1: not bounded
      {phyto, 24.0f, HighBranch(p, phyto, 24.0, 20.0)}, // Tsta takes the high-temperature branch
      {phyto, 33.0f, HighBranch(p, phyto, 33.0, 20.0)}, // Tmax still does
      {phyto, 33.01f, 0.0},                             // only above Tmax is it 0
      {jelly, 27.0f, HighBranch(p, jelly, 27.0, 25.0)}, // the branch keeps the jellyfish reference
      {alga, 25.0f, HighBranch(p, alga, 25.0, 20.0)},   // the first macroalga is ordinary
      {grass, 15.0f, std::pow(cv, -5.0)},               // seagrass below Topt, even below Tsta
      {grass, 26.0f, std::pow(cv, 6.0)},                // seagrass between Tsta and Topt
      {grass, 28.0f, HighBranch(p, grass, 28.0, 20.0)},
      {pp::kTempSlotBacteria, 10.0f, Exponential(1.07, 10.0, 20.0)},
  };
  // FTNKept each case twice: the second call takes the power the first (or
  // a case of another slot) left in its memo.
  for (const auto& c : cases) {
    const float T[] = {c.T};
    const auto fT = Over(1, [&](std::span<float> out) { pu::FTN(out, p, c.slot, T); });
    EXPECT_FLOAT_EQ(fT[0], static_cast<float>(c.expected)) << "slot " << c.slot << " T " << c.T;
    EXPECT_EQ(pu::FTN(p, c.slot, c.T), fT[0]);
    for (int twice = 0; twice < 2; ++twice) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(pu::FTNKept(p, c.slot, c.T)), std::bit_cast<std::uint32_t>(fT[0]))
          << "slot " << c.slot << " T " << c.T;
    }
  }
  EXPECT_EQ(pu::FTN(p, phyto, 20.0f), 1.0f);
  EXPECT_EQ(pu::FTN(p, jelly, 25.0f), 1.0f);
}

// FTNKept is FTN bit for bit whether its memo holds the power, lost it to
// a later pair of arguments on its place, or holds the same temperature for
// another theta: far more temperatures than the memo has places, in slots of
// six thetas (one of them 0, one negative), twice over.
TEST(TemperatureResponse, KeptPowersChangeNoValue) {
  auto p = Temperature();
  const float thetas[] = {1.06f, 1.07f, 1.08f, 0.5f, 0.0f, -2.0f};
  for (int g = 0; g < 6; ++g) p.vT[static_cast<std::size_t>(g)] = thetas[g];
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = -3000; i <= 3000; i += 7) {
      const float T = static_cast<float>(i) * 0.0137f;
      for (int g = 0; g < 6; ++g) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(pu::FTNKept(p, g, T)), std::bit_cast<std::uint32_t>(pu::FTN(p, g, T)))
            << "slot " << g << " T " << T;
      }
    }
  }
  EXPECT_TRUE(std::isnan(pu::FTNKept(p, 0, kNaN)));
  EXPECT_TRUE(std::isnan(pu::FTNKept(p, 0, kNaN)));
}

TEST(TemperatureResponse, NegativeBetweenBranchZeroAndTmax) {
  auto p = Temperature();
  p.b.fill(-1.0f);
  EXPECT_LT(pu::FTN(p, 0, 32.0f), 0.0f);
  EXPECT_EQ(pu::FTN(p, 0, 34.0f), 0.0f);
}

TEST(NitrogenLimitation, MonodAndStoreForms) {
  const auto p = Nutrients();
  // Monod form over ammonium + nitrate: (N - No) / (N - No + KN), not below 0.
  const std::vector<float> nh4 = {0.02f, 0.0f, 0.004f, 0.0f};
  const std::vector<float> no3 = {0.03f, 0.0f, 0.0f, 1.0e6f};
  const auto monod = Over(4, [&](std::span<float> out) { pu::FN(out, p, 0, std::nullopt, nh4, no3); });
  EXPECT_FLOAT_EQ(monod[0], 0.04f / 0.09f);
  EXPECT_EQ(monod[1], 0.0f);  // below the threshold
  EXPECT_EQ(monod[2], 0.0f);
  EXPECT_NEAR(monod[3], 1.0f, 1e-6f);

  // Store form: 0 for an empty store or one at or below its minimum, 1 at
  // the maximum, above 1 past it.
  const std::vector<float> IN = {0.0f, 0.3f, 0.5f, 2.0f, 4.0f, -1.0f};
  const auto store = Over(IN.size(), [&](std::span<float> out) { pu::FN(out, p, 3, IN); });
  EXPECT_EQ(store[0], 0.0f);
  EXPECT_EQ(store[1], 0.0f);
  EXPECT_EQ(store[2], 0.0f);
  EXPECT_FLOAT_EQ(store[3], 1.0f);
  EXPECT_FLOAT_EQ(store[4], (1.0f - 0.5f / 4.0f) * 2.0f / 1.5f);
  EXPECT_EQ(store[5], 0.0f);
}

TEST(NitrogenLimitation, PolesGiveZeroNotInfOrNaN) {
  auto p = Nutrients();
  p.KN[1] = 0.0f;          // N - No + KN = 0 at N = No
  p.INmax[2] = p.INmin[2];  // store form with equal bounds
  const std::vector<float> nh4 = {0.01f};
  const std::vector<float> no3 = {0.0f};
  EXPECT_EQ(Over(1, [&](std::span<float> out) { pu::FN(out, p, 1, std::nullopt, nh4, no3); })[0], 0.0f);
  const std::vector<float> IN = {0.5f, 1.0f};
  const auto store = Over(2, [&](std::span<float> out) { pu::FN(out, p, 2, IN); });
  EXPECT_EQ(store[0], 0.0f);
  EXPECT_EQ(store[1], 0.0f);
}

TEST(PhosphorusLimitation, MonodFormIsUnboundedButGuardedAtItsPole) {
  auto p = Nutrients();
  p.Po[4] = 0.5f;
  p.KP[4] = 0.25f;  // pole at PO4 = Po - KP = 0.25
  const std::vector<float> po4 = {0.0f, 1.0f, 0.25f, 0.2500001f, 0.1f};
  const auto fP = Over(po4.size(), [&](std::span<float> out) { pu::FP(out, p, 4, std::nullopt, po4); });
  EXPECT_EQ(fP[0], 0.0f);
  EXPECT_FLOAT_EQ(fP[1], 1.0f / 0.75f);  // above 1 when Po > KP
  EXPECT_EQ(fP[2], 0.0f);               // the pole itself
  EXPECT_TRUE(std::isfinite(fP[3]));
  EXPECT_GT(fP[3], 1.0e5f);
  EXPECT_LT(fP[4], 0.0f);  // below the pole: negative, not raised to 0
  for (float f : fP) EXPECT_FALSE(std::isnan(f) || std::isinf(f));

  // Without Po, the plain Monod form.
  EXPECT_FLOAT_EQ(Over(1, [&](std::span<float> out) { pu::FP(out, p, 0, std::nullopt, std::vector<float>{0.002f}); })[0],
                  0.5f);
}

TEST(PhosphorusLimitation, StoreForm) {
  const auto p = Nutrients();
  const std::vector<float> IP = {0.0f, 0.05f, 0.1f, 0.4f, 0.8f};
  const auto fP = Over(IP.size(), [&](std::span<float> out) { pu::FP(out, p, 8, IP); });
  EXPECT_EQ(fP[0], 0.0f);
  EXPECT_EQ(fP[1], 0.0f);
  EXPECT_EQ(fP[2], 0.0f);
  EXPECT_FLOAT_EQ(fP[3], 1.0f);
  EXPECT_GT(fP[4], 1.0f);
}

TEST(SilicaLimitation, OnlyDiatomsAreLimited) {
  auto p = Nutrients();
  const std::vector<float> si = {0.0f, 0.02f, 0.05f, 0.15f, 1.0f};
  for (int g = 0; g < pp::kFirstDiatomGroup; ++g) {
    for (float f : Over(si.size(), [&](std::span<float> out) { pu::FSI(out, p, g, si); })) EXPECT_EQ(f, 1.0f);
  }
  const auto fSi = Over(si.size(), [&](std::span<float> out) { pu::FSI(out, p, 6, si); });
  EXPECT_LT(fSi[1], 0.0f);  // between Sio - KSi and Sio: negative, unbounded
  EXPECT_EQ(fSi[2], 0.0f);
  EXPECT_FLOAT_EQ(fSi[3], 0.5f);
  p.KSi[5] = 0.0f;  // pole at Si = Sio
  EXPECT_EQ(Over(1, [&](std::span<float> out) { pu::FSI(out, p, 5, std::vector<float>{0.05f}); })[0], 0.0f);
}

TEST(StoreLimitation, BetweenPerCellBounds) {
  struct Case {
    float X, Xmin, Xmax, expected;
  } cases[] = {
      {2.0f, 1.0f, 3.0f, (1.0f - 0.5f) * 1.5f},  // between the bounds
      {5.0f, 1.0f, 3.0f, 1.0f},                  // above the upper bound
      {3.0f, 1.0f, 3.0f, 1.0f},
      {1.0f, 1.0f, 3.0f, 0.0f},                  // at the lower bound
      {0.5f, 1.0f, 3.0f, 0.0f},                  // below it
      {0.0f, 1.0f, 3.0f, 0.0f},                  // an empty store
      {2.0f, 2.0f, 2.0f, 0.0f},                  // equal bounds
      {5.0f, 2.0f, 2.0f, 0.0f},
  };
  std::vector<float> X, lo, hi;
  for (const auto& c : cases) {
    X.push_back(c.X);
    lo.push_back(c.Xmin);
    hi.push_back(c.Xmax);
  }
  const auto f = Over(X.size(), [&](std::span<float> out) { pu::FCHLA(out, X, lo, hi); });
  for (std::size_t i = 0; i < X.size(); ++i) EXPECT_FLOAT_EQ(f[i], cases[i].expected) << "case " << i;
}

TEST(AmmoniumPreference, Limits) {
  auto p = Nutrients();
  const std::vector<float> nh4 = {0.0f, 0.1f, 0.1f, 0.1f};
  const std::vector<float> no3 = {0.5f, 0.0f, 0.1f, 10.0f};
  const auto pn = Over(4, [&](std::span<float> out) { pu::PN(out, p, 2, nh4, no3); });
  EXPECT_EQ(pn[0], 0.0f);
  EXPECT_EQ(pn[1], 1.0f);
  const double K = 0.05, a = 0.1, b = 0.1;
  EXPECT_FLOAT_EQ(pn[2], static_cast<float>(a * b / ((a + K) * (b + K)) + a * K / ((a + b) * (b + K))));
  EXPECT_GT(pn[3], 0.0f);
  EXPECT_NEAR(pn[3], a / (a + K), 1e-2);  // plenty of nitrate: NH4 / (NH4 + K)
  // With no half-saturation constant and no nitrate, still only ammonium.
  p.KN[2] = 0.0f;
  EXPECT_EQ(Over(1, [&](std::span<float> out) { pu::PN(out, p, 2, std::vector<float>{0.1f}, std::vector<float>{0.0f}); })[0],
            1.0f);
}

TEST(ElementwiseMinimum, TiesNaNAndLength) {
  const std::vector<float> a = {1.0f, 2.0f, kNaN, 4.0f};
  const std::vector<float> b = {1.0f, kNaN, 0.5f, 3.0f, -100.0f};  // longer than the first: ignored beyond
  const std::vector<float> c = {0.5f, 2.5f, 0.25f, 3.0f};
  const std::vector<float> d = {0.75f, 1.0f, 0.1f, 2.0f};
  std::vector<float> out(a.size());
  pu::MIN2(out, a, b);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 2.0f);  // NaN never replaces
  EXPECT_TRUE(std::isnan(out[2]));  // nothing compares smaller than a NaN start
  EXPECT_EQ(out[3], 3.0f);
  pu::MIN3(out, c, a, b);
  EXPECT_EQ(out, (std::vector<float>{0.5f, 2.0f, 0.25f, 3.0f}));
  pu::MIN4(out, c, d, a, b);
  EXPECT_EQ(out, (std::vector<float>{0.5f, 1.0f, 0.1f, 2.0f}));
  // The result may be one of the inputs.
  std::vector<float> x = a;
  pu::MIN2(x, x, d);
  EXPECT_EQ(x[1], 1.0f);
  EXPECT_EQ(x[3], 2.0f);
}

TEST(LimitationArguments, FaultsOfTheCallerStop) {
  const auto t = Temperature();
  const auto p = Nutrients();
  const std::vector<float> two = {1.0f, 2.0f};
  std::vector<float> three(3);
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { pu::FTN(three, t, 0, two); }, "FTN:  argument holds 2 values, 3 needed"},
      {[&] { pu::FTN(three, t, 22, two); }, "FTN:  group slot 22 is outside 0..21"},
      {[&] { pu::FTN(t, -1, 20.0f); }, "FTN:  group slot -1 is outside 0..21"},
      {[&] { pu::FN(three, p, 12, two); }, "FN:  group slot 12 is outside 0..11"},
      {[&] { pu::FN(three, p, 0, std::nullopt); }, "FN:  argument IN is missing"},
      {[&] { pu::FN(three, p, 0, std::nullopt, two); }, "FN:  argument B is missing"},
      {[&] { pu::FP(three, p, 0, std::nullopt); }, "FP:  argument IP is missing"},
      {[&] { pu::FSI(three, p, 7, two); }, "FSI:  group slot 7 is outside 0..6"},
      {[&] { pu::MIN3(three, two, two, two); }, "MIN3:  argument holds 2 values, 3 needed"},
  };
  for (const auto& c : cases) {
    const auto o = Capture(c.call);
    EXPECT_TRUE(o.stopped) << c.message;
    EXPECT_NE(o.exitStatus, 0);
    EXPECT_EQ(o.stopMessage, c.message);
  }
}
