#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/testsupport.hpp"
#include "testchemdb.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"

namespace pg = peluna_gcsolver;

namespace {

pg::GeochemSystem Configured() {
  pg::GeochemSystem gc;
  auto o = testsupport::Capture(
      [&] { pg::ConfigureGeochem(gc, chemtest::TestDatabase(), {{"DIC", "Ca", "FeIII"}, {"Calcite"}, false, false}); });
  EXPECT_FALSE(o.stopped) << o.stopMessage;
  return gc;
}

pg::AqueousSpecies& Species(pg::GeochemSystem& gc, const std::string& name) {
  for (auto& s : gc.allSpecies) {
    if (s.Name == name) return s;
  }
  throw std::runtime_error("no species " + name);
}

}  // namespace

TEST(GeochemActivity, EquilibriumConstantsFollowTemperature) {
  auto gc = Configured();
  // At 25 degC within what the single-precision 1/298.15 leaves.
  pg::UPDATELOGK(gc, 25.0);
  for (const auto& s : gc.allSpecies) EXPECT_NEAR(s.logK, s.logKat25, 3e-9 * std::fabs(s.deltaH)) << s.Name;

  // van't Hoff with R = 8.314462618e-3 kJ mol-1 K-1.
  pg::UPDATELOGK(gc, 10.0);
  auto vantHoff = [](double logK25, double dH, double T) {
    return logK25 + dH / (std::log(10.0) * 8.314462618e-3) * (1.0 / 298.15 - 1.0 / (T + 273.15));
  };
  const auto& oh = Species(gc, "OH-");
  EXPECT_NEAR(oh.logK, vantHoff(-14.0, 55.81, 10.0), 3e-5);
  EXPECT_LT(oh.logK, -14.0);  // water dissociates less in the cold
  EXPECT_EQ(Species(gc, "CO3-2").logK, 0.0);  // deltaH 0
  const auto& calcite = *gc.allComponents.back().PPData;
  EXPECT_NEAR(calcite.logK, vantHoff(-8.48, -9.61, 10.0), 3e-5);
  EXPECT_GT(calcite.logK, -8.48);  // calcite is more soluble in the cold
}

TEST(GeochemActivity, DebyeHuckelConstantsOfWater) {
  auto a25 = pg::DebyeHuckelConstants(25.0);
  EXPECT_NEAR(a25.A, 0.5093, 1e-4);
  EXPECT_NEAR(a25.B, 0.3283, 1e-4);
  EXPECT_NEAR(pg::DebyeHuckelConstants(0.0).A, 0.4911, 1e-4);
  // 100 degC already takes the high-temperature dielectric constant.
  EXPECT_NEAR(pg::DebyeHuckelConstants(100.0).A, 0.6023, 1e-4);
  EXPECT_NEAR(pg::DebyeHuckelConstants(99.9999).A, 0.6007, 1e-4);
}

TEST(GeochemActivity, ActivityCoefficients) {
  auto gc = Configured();
  gc.cellTemperature = 25.0;
  for (auto& s : gc.allSpecies) s.Moles = 1.0e-3;
  pg::UPDATEGAMMAS(gc, 0.5);
  EXPECT_NEAR(Species(gc, "CaCO3").loggamma, 0.05, 1e-9);
  EXPECT_NEAR(Species(gc, "CaCO3").delgamma, 0.1 * std::log(10.0) * 1.0e-3, 1e-10);
  for (const char* n : {"H2O", "e-"}) {
    EXPECT_EQ(Species(gc, n).loggamma, 0.0);
    EXPECT_EQ(Species(gc, n).delgamma, 0.0);
  }
  const double A = pg::DebyeHuckelConstants(25.0).A;
  const double B = pg::DebyeHuckelConstants(25.0).B;
  EXPECT_NEAR(Species(gc, "Ca+2").loggamma, -4.0 * A * (std::sqrt(0.5) / (1.0 + std::sqrt(0.5)) - 0.3 * 0.5), 1e-7);
  EXPECT_NEAR(Species(gc, "H+").loggamma, -A * std::sqrt(0.5) / (1.0 + 9.0 * B * std::sqrt(0.5)) + 0.05, 1e-7);

  pg::UPDATEGAMMAS(gc, 1.0e-8);
  EXPECT_NEAR(Species(gc, "Ca+2").loggamma, -4.0 * A * 1.0e-4, 4.0 * A * 2.0e-8);

  // delgamma is moles times d(ln gamma)/dI: compare with differences.
  for (int z : {1, 2, 3}) {
    for (double I : {1.0e-4, 0.01, 0.3}) {
      const double h = I * 1e-6;
      const double dDavies = std::log(10.0) * (pg::GAMMADAVIES(z, I + h, A) - pg::GAMMADAVIES(z, I - h, A)) / (2 * h);
      EXPECT_NEAR(pg::DELGAMMADAVIES(z, I, A), dDavies, 1e-6 * (1.0 + std::fabs(dDavies)));
      const double dDH =
          std::log(10.0) * (pg::GAMMAWATEQDH(z, I + h, A, B) - pg::GAMMAWATEQDH(z, I - h, A, B)) / (2 * h);
      EXPECT_NEAR(pg::DELGAMMAWATEQDH(z, I, A, B), dDH, 1e-6 * (1.0 + std::fabs(dDH)));
    }
  }
}

// The Davies factors that depend on the ionic strength alone are taken once
// per call: every charged species still gets what the equation gives it.
TEST(GeochemActivity, ChargedSpeciesTakeTheDaviesEquationToTheBit) {
  auto gc = Configured();
  gc.cellTemperature = 12.0;
  double moles = 1.0e-3;
  for (auto& s : gc.allSpecies) s.Moles = (moles *= 1.7);
  const double A = pg::DebyeHuckelConstants(12.0).A;
  for (double I : {0.5, 2.0e-3, 1.0e-8}) {
    pg::UPDATEGAMMAS(gc, I);
    int charged = 0;
    for (const auto& s : gc.allSpecies) {
      if (s.Gflag != pg::kGflagCharged) continue;
      ++charged;
      EXPECT_EQ(s.loggamma, pg::GAMMADAVIES(s.Charge, I, A)) << s.Name << " I " << I;
      EXPECT_EQ(s.delgamma, s.Moles * pg::DELGAMMADAVIES(s.Charge, I, A)) << s.Name << " I " << I;
    }
    EXPECT_GT(charged, 1);
  }
}

TEST(GeochemActivity, IonicStrength) {
  auto gc = Configured();
  for (auto& s : gc.allSpecies) s.Moles = 0.0;
  EXPECT_NEAR(pg::UPDATEIONICSTRENGTH(gc), 1.0e-8, 1e-15);  // nothing charged
  Species(gc, "Ca+2").Moles = 1.0e-3;
  Species(gc, "HCO3-").Moles = 2.0e-3;
  Species(gc, "e-").Moles = 1.0;  // never counts
  Species(gc, "H2O").Moles = 55.5;
  EXPECT_NEAR(pg::UPDATEIONICSTRENGTH(gc), 0.5 * (4.0e-3 + 2.0e-3), 1e-15);
  gc.waterMass = 0.5;
  EXPECT_NEAR(pg::UPDATEIONICSTRENGTH(gc), 6.0e-3, 1e-15);

  // From the totals of the mass-balance and charge-balance components.
  gc.waterMass = 1.0;
  for (auto& c : gc.allComponents) c.Total = 0.0;
  gc.allComponents[0].Total = 2.0e-3;  // DIC, carried by CO3-2
  gc.allComponents[1].Total = 1.0e-3;  // Ca+2
  gc.allComponents[gc.chargeBalanceComp].Total = 1.0e-7;  // H+
  gc.allComponents[gc.oxygenMassComp].Total = 55.5;       // not a charged total
  EXPECT_NEAR(pg::INITIALIONICSTRENGTH(gc), 0.5 * (4 * 2.0e-3 + 4 * 1.0e-3 + 1.0e-7), 1e-15);
}

// The coefficients follow the cell temperature when it changes between calls,
// and come out the same as in a system that never saw the other temperature.
TEST(GeochemActivity, ActivityCoefficientsFollowTheCellTemperature) {
  auto warm = Configured();
  auto cold = Configured();
  for (auto* gc : {&warm, &cold}) {
    for (auto& s : gc->allSpecies) s.Moles = 1.0e-3;
  }
  cold.cellTemperature = 4.0;
  pg::UPDATEGAMMAS(cold, 0.01);
  warm.cellTemperature = 25.0;
  pg::UPDATEGAMMAS(warm, 0.01);
  const double warmCa = Species(warm, "Ca+2").loggamma;
  warm.cellTemperature = 4.0;
  pg::UPDATEGAMMAS(warm, 0.01);
  EXPECT_NE(Species(warm, "Ca+2").loggamma, warmCa);
  for (const char* n : {"Ca+2", "H+", "CO3-2"}) {
    EXPECT_EQ(Species(warm, n).loggamma, Species(cold, n).loggamma) << n;
    EXPECT_EQ(Species(warm, n).delgamma, Species(cold, n).delgamma) << n;
  }
}
