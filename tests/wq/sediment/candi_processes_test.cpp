// Reactions and transport terms of the diagenesis model at a given state.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "candi_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/sediment/peluna_candi.hpp"

using namespace candifixture;

namespace {

// A model whose porosity is 0.5 everywhere: pore water and solids have the
// same volume, so the reaction terms of all species share one unit.
pc::CandiModel HalfPorous(bool mnFe = false) {
  auto k = MakeConstants();
  k.p0 = k.p00 = 0.5f;
  k.bp = 0.0f;
  k.kmnox = k.kfeox = k.kmnfe = k.kmno2ts = k.kmnno3 = k.ktsfe3 = 3.0f;
  auto m = Configure(k, MakeColumns(false, mnFe));
  Initialise(m, std::vector<double>(38, 0.0), std::vector<double>(38, 0.0));
  return m;
}

void SetEverywhere(pc::CandiModel& m, int i, double v) {
  for (int j = 0; j < m.npts; ++j) m.C(i, j) = v;
}

double R(const pc::CandiModel& m, int i, int node) { return m.reac[static_cast<std::size_t>(node) * m.nspec + i]; }

}  // namespace

namespace {

// A model whose porosity is phi everywhere.
pc::CandiModel Porous(double phi, const Columns& c = MakeColumns()) {
  auto k = MakeConstants();
  k.p0 = k.p00 = static_cast<float>(phi);
  k.bp = 0.0f;
  auto m = Configure(k, c);
  const std::vector<double> zero(c.names.size(), 0.0);
  Initialise(m, zero, zero);
  return m;
}

}  // namespace

TEST(CandiReactions, CarbonNitrogenAndPhosphorusAreConserved) {
  // Equal mineralisation constants: the organic pools turn into inorganic
  // carbon, methane, ammonium, nitrate and phosphate without loss, per
  // volume of sediment: the solids count with their share 1 - phi of it,
  // the pore water with phi. At phi 0.5 the two shares are equal and a
  // conversion between them would go unnoticed.
  for (double phi : {0.5, 0.8, 0.95}) {
    for (bool anoxic : {false, true}) {
      auto m = Porous(phi);
      SetEverywhere(m, m.ixDO, anoxic ? 0.0 : 0.2);
      SetEverywhere(m, m.ixSO4, anoxic ? 0.0 : 0.4);
      SetEverywhere(m, m.ixDOCL, 1.5);
      SetEverywhere(m, m.ixDONL, 0.2);
      SetEverywhere(m, m.ixDOPL, 0.02);
      SetEverywhere(m, m.ixPOCL, 40.0);
      SetEverywhere(m, m.ixPONL, 5.0);
      SetEverywhere(m, m.ixPOPL, 0.4);
      m.k.knh4ox = m.k.ksox = m.k.kch4ox = m.k.kch4so4 = m.k.kno3ts = 0.0;  // no secondary redox
      pc::RATES(m);
      pc::REACTION(m);
      for (int j = 1; j < m.npts; ++j) {
        auto bulk = [&](int particulate, std::initializer_list<int> dissolved) {
          double sum = m.solidFrac[j] * R(m, particulate, j);
          for (int i : dissolved) sum += m.por[j] * R(m, i, j);
          return sum;
        };
        const double carbon = bulk(m.ixPOCL, {m.ixDOCL, m.ixDIC, m.ixCH4});
        const double phosphorus = bulk(m.ixPOPL, {m.ixDOPL, m.ixPO4});
        EXPECT_NEAR(carbon, 0.0, 1e-12) << phi << ' ' << j;
        EXPECT_NEAR(phosphorus, 0.0, 1e-12) << phi << ' ' << j;
        // The dissolved organic carbon is mineralised where it lies: the
        // pore water loses what its inorganic products gain.
        EXPECT_NEAR(R(m, m.ixDIC, j) + R(m, m.ixCH4, j), m.k.docl2dic * 1.5 * m.rates.fsum[j], 1e-12);
        if (anoxic) {  // no denitrification or nitrification: nitrogen is kept too
          const double nitrogen = bulk(m.ixPONL, {m.ixDONL, m.ixNH4, m.ixNO3});
          EXPECT_NEAR(nitrogen, 0.0, 1e-12) << phi << ' ' << j;
          EXPECT_NEAR(m.rates.fCH4[j], 1.0, 1e-15);  // all through methanogenesis
          EXPECT_NEAR(m.rates.fsum[j], 1.0, 1e-15);
        } else {
          EXPECT_LT(R(m, m.ixDO, j), 0.0);
        }
      }
    }
  }
}

// The organic forms of a biologically active component follow the labile
// carbon from the particulate to the dissolved form and into the component,
// which keeps its own terms.
TEST(CandiReactions, OrganicFormsOfAComponentMineraliseIntoIt) {
  const double phi = 0.8;
  auto c = MakeColumns();
  const pc::OrganicChain chain{kSolid, 17, kTracer};  // particulate, dissolved, inorganic
  auto k = MakeConstants();
  k.p0 = k.p00 = static_cast<float>(phi);
  k.bp = 0.0f;
  pc::CandiModel m;
  auto o = testsupport::Capture([&] {
    pc::configureCANDI(m, k, k.maxnpts, 38, c.names, c.kinds, c.elements, {&chain, 1});
  });
  ASSERT_FALSE(o.stopped) << o.out << o.stopMessage;
  std::vector<double> top(38, 0.0), sed(38, 0.0);
  sed[kSolid] = 3.0;
  sed[17] = 0.5;
  Initialise(m, top, sed);
  // Both forms start from the sediment value and decay with depth.
  for (int i : {kSolid, 17}) {
    EXPECT_EQ(m.C(i, 0), sed[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(m.C(i, 4), sed[static_cast<std::size_t>(i)] * std::exp(-m.k.OM_cf * m.depth[4]), 1e-12);
  }
  SetEverywhere(m, m.ixDO, 0.2);
  SetEverywhere(m, m.ixDOCL, 1.0);
  pc::RATES(m);
  pc::REACTION(m);
  for (int j = 1; j < m.npts; ++j) {
    const double bulk = m.solidFrac[j] * R(m, kSolid, j) + m.por[j] * (R(m, 17, j) + R(m, kTracer, j));
    EXPECT_NEAR(bulk, 0.0, 1e-12) << j;
    EXPECT_LT(R(m, kSolid, j), 0.0);
    EXPECT_GT(R(m, kTracer, j), 0.0);
  }
}

TEST(CandiReactions, ElectronsOfTheSecondaryRedoxReactionsBalance) {
  // Oxygen used by the re-oxidation of ammonium, sulfide and methane.
  auto m = HalfPorous();
  SetEverywhere(m, m.ixDO, 0.2);
  SetEverywhere(m, m.ixNH4, 0.1);
  SetEverywhere(m, m.ixH2S, 0.05);
  SetEverywhere(m, m.ixCH4, 0.03);
  m.k.docl2dic = 0.0;
  m.k.kch4so4 = m.k.kno3ts = 0.0;
  pc::RATES(m);
  pc::REACTION(m);
  for (int j = 1; j < m.npts; ++j) {
    EXPECT_NEAR(R(m, m.ixNH4, j), -R(m, m.ixNO3, j), 1e-12);
    EXPECT_NEAR(R(m, m.ixH2S, j), -R(m, m.ixSO4, j), 1e-12);
    EXPECT_NEAR(R(m, m.ixCH4, j), -R(m, m.ixDIC, j), 1e-12);
    EXPECT_NEAR(R(m, m.ixDO, j), 2.0 * (R(m, m.ixNH4, j) + R(m, m.ixH2S, j) + R(m, m.ixCH4, j)), 1e-12);
  }
  // Node 0 is a boundary value: no reaction.
  for (int i = 0; i < 38; ++i) EXPECT_EQ(R(m, i, 0), 0.0);
}

TEST(CandiReactions, StoichiometryFromTheLabilePools) {
  auto m = HalfPorous();
  SetEverywhere(m, m.ixDOCL, 2.0);
  SetEverywhere(m, m.ixDONL, 0.5);
  struct Case {
    double dopl, rcp, rnp;
  } cases[] = {{static_cast<double>(1.0e-8f), 106.0, 16.0},  // negligible phosphorus: Redfield
               {0.0, 106.0, 16.0},
               {0.1, 20.0, 5.0}};
  for (const auto& c : cases) {
    SetEverywhere(m, m.ixDOPL, c.dopl);
    pc::RATES(m);
    pc::REACTION(m);
    EXPECT_NEAR(m.RCP, c.rcp, 1e-12) << c.dopl;
    EXPECT_NEAR(m.RNP, c.rnp, 1e-12) << c.dopl;
    EXPECT_EQ(m.RPP, 1.0);
  }
  // Phosphorus without labile carbon: finite terms, phosphate from the
  // phosphorus pool itself.
  SetEverywhere(m, m.ixDOCL, 0.0);
  SetEverywhere(m, m.ixDOPL, 0.1);
  pc::RATES(m);
  pc::REACTION(m);
  for (double v : m.reac) ASSERT_TRUE(std::isfinite(v));
  EXPECT_NEAR(R(m, m.ixPO4, 3), m.k.docl2dic * 0.1 * m.rates.fsum[3], 1e-12);
}

TEST(CandiReactions, ManganeseAndIronOnlyWithTheirSpecies) {
  auto off = HalfPorous(false);
  auto on = HalfPorous(true);
  for (auto* m : {&off, &on}) {
    SetEverywhere(*m, m->ixDO, 0.1);
    SetEverywhere(*m, m->ixDOCL, 1.0);
    SetEverywhere(*m, 22, 2.0);  // MnIV or a filler
    SetEverywhere(*m, 23, 3.0);  // Fe(OH)3_a
    SetEverywhere(*m, 24, 0.2);  // MnII
    SetEverywhere(*m, 25, 0.3);  // FeII
    pc::RATES(*m);
    pc::REACTION(*m);
  }
  for (int j = 1; j < 10; ++j) {
    EXPECT_EQ(off.rates.fMnO2[j], 0.0);
    EXPECT_EQ(off.rates.RMNOX[j], 0.0);
    EXPECT_EQ(off.rates.fsum[j], off.rates.fO2[j] + off.rates.fNO3[j] + off.rates.fSO4[j] + off.rates.fCH4[j]);
    for (int i = 22; i <= 25; ++i) EXPECT_EQ(R(off, i, j), 0.0);
    EXPECT_GT(on.rates.fMnO2[j], 0.0);
    EXPECT_GT(on.rates.RMNOX[j], 0.0);
    EXPECT_EQ(on.rates.RFENO3[j], 0.0);
    EXPECT_NE(R(on, on.ixMnII, j), 0.0);
  }
}

TEST(CandiTransport, DiffusionCoefficientsAtTheReferenceState) {
  // At 25 deg C, S = 0 and P = 1 the viscosity ratio is 1.
  auto m = Configure(MakeConstants(), MakeColumns(false, true));
  pc::FreeDiffusion D0;
  double visc = 0.0;
  pc::DIFCOEF2(visc, D0, 0.0, 25.0, 1.0);
  pc::SETDIFCOEF(m, D0);
  const double year = 31536000.0;
  auto ionic = [](float m0, float m1) { return (m0 + m1 * 25.0) * static_cast<double>(1.0e-6f); };
  EXPECT_NEAR(m.diffCoef[m.ixNO3], ionic(9.50f, 0.388f) * year, 1e-9);
  EXPECT_NEAR(m.diffCoef[m.ixDIC], ionic(5.06f, 0.275f) * year, 1e-9);
  EXPECT_NEAR(m.diffCoef[m.ixMnII], ionic(3.18f, 0.155f) * year, 1e-9);
  EXPECT_NEAR(m.diffCoef[kTracer], ionic(9.60f, 0.438f) * year, 1e-9);  // default
  EXPECT_NEAR(m.diffCoef[kSolid], m.diffCoef[kTracer], 1e-9);
  // Oxygen by Wilke-Chang: about 2.4e-5 cm2/s at 25 deg C in fresh water.
  EXPECT_NEAR(m.diffCoef[m.ixDO] / year, 2.4e-5, 0.2e-5);
  // Colder and saltier water diffuses more slowly.
  pc::DIFCOEF2(visc, D0, 35.0, 5.0, 1.0);
  pc::SETDIFCOEF(m, D0);
  EXPECT_LT(m.diffCoef[m.ixNO3], ionic(9.50f, 0.388f) * year);
  EXPECT_GT(visc, pc::VISCO(0.0, 25.0, 1.0));
}

TEST(CandiTransport, SolidsUpwindWithoutMixing) {
  // Without mixing below node 1 a solid is carried down by burial along a
  // backward difference; node 1 always takes the central difference.
  auto k = MakeConstants();
  k.imix = 1;
  k.db0 = 0.0f;
  k.bp = 0.0f;
  auto m = Configure(k, MakeColumns());
  Initialise(m, std::vector<double>(38, 0.0), std::vector<double>(38, 0.0));
  for (int j = 0; j < m.npts; ++j) m.C(kSolid, j) = 1.0 + j * j;
  pc::SOLMOTION(m, kSolid, 0.0);
  const double w = m.wSolid[0];
  auto dcdt = [&](int j) { return m.dcdt[static_cast<std::size_t>(j) * m.nspec + kSolid]; };
  for (int j = 2; j < m.npts - 1; ++j) {
    EXPECT_NEAR(dcdt(j), -w * (m.C(kSolid, j) - m.C(kSolid, j - 1)) / m.dx[j], 1e-12) << j;
  }
  const double hm = m.dx[1], hp = m.dx[2];
  const double central = -hp / (hm * (hm + hp)) * 1.0 + (hp - hm) / (hm * hp) * 2.0 + hm / (hp * (hm + hp)) * 5.0;
  EXPECT_NEAR(dcdt(1), -w * central, 1e-12);
}

TEST(CandiDiagnostics, IrrigationAddsToTheInterfaceFlux) {
  auto k = MakeConstants();
  k.irrg = 1;
  k.alpha0 = 10.0f;
  k.xirrig = 3.0f;
  auto m = Configure(k, MakeColumns());
  std::vector<double> top(38, 0.0), sed(38, 0.0);
  top[kTracer] = 1.0;
  Initialise(m, top, sed);
  m.cSurface[kTracer] = 1.0;
  m.diffCoef[kTracer] = 300.0;
  const double withIrrigation = pc::DFLUXES(m, 1, kTracer);
  double irrigation = 0.5 * pc::FIRRIG(m, kTracer, 1) * m.dx[1] * m.por[1];
  for (int j = 2; j < m.npts - 1; ++j) irrigation += pc::FIRRIG(m, kTracer, j) * m.dx[j] * m.por[j];
  EXPECT_GT(irrigation, 0.0);
  m.k.irrg = 0;
  EXPECT_NEAR(withIrrigation, pc::DFLUXES(m, 1, kTracer) + irrigation, 1e-9);
  m.k.flux_scale = 2.0;
  EXPECT_NEAR(pc::DFLUXES(m, 1, kTracer), 2.0 * (withIrrigation - irrigation), 1e-9);
  // The bottom flux: the same for the three deepest levels, upwards positive.
  const int n = m.npts;
  EXPECT_EQ(pc::DFLUXES(m, n - 3, kTracer), pc::DFLUXES(m, n - 1, kTracer));
}
