// The static sediment: release rates from temperature and oxygen, and the
// exchange of the release with the bottom water, which conserves mass
// between the water and the sediment store.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numeric>
#include <vector>

#include "common/stop.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/output/peluna_units.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace {

// A column of `n` cells under the lake model, cell 0 at the bottom; every
// cell is a sediment point of its own (as under the lake model), so every
// cell is the bottom cell of its zone. Column 1 is oxygen, 2 ammonium,
// 3 nitrate, 4 a particulate column.
struct StaticSediment {
  peluna::Model m;
  std::vector<int> cells;
  std::vector<float> T, DZ, area, sedArea, O;
  std::vector<int> bot2sed, sed2bot;
  peluna::CellPhysics ph;

  explicit StaticSediment(int n = 2) {
    m.cols.na3d = 4;
    m.cols.colDO = 1;
    m.cols.colNH4 = 2;
    m.cols.colNO3 = 3;
    m.cols.sedColumn = {1, 2, 3, 4};
    m.ident.iden3D.resize(4);
    for (auto& id : m.ident.iden3D) id.MolWeight = 1.0f;
    m.ident.iden3D[3].kindFlag = peluna::kParticulate;
    m.run.DriverID = peluna::kDriverTOVRAL;
    m.run.DT = 86400.0f;
    m.run.DTday = 1.0f;
    m.params.sediment.Thetased = 1.08f;
    m.WQ3D.sed.Allocate(n, 4);
    m.WQ3F.a3d.Allocate(n, 4);
    m.WQ3F.sed.Allocate(n, 4);
    peluna_sediment::ConfigureStaticSediment(m.sediment, n, 4);

    cells.resize(static_cast<std::size_t>(n));
    std::iota(cells.begin(), cells.end(), 0);
    bot2sed = sed2bot = cells;
    T.assign(cells.size(), 20.0f);
    DZ.assign(cells.size(), 2.0f);
    area.assign(cells.size(), 100.0f);
    sedArea = area;
    O.assign(cells.size(), 0.0f);
    ph.temperature = T;
    ph.DZ = DZ;
    ph.planArea = area;
    ph.sedArea = sedArea;
    ph.BOT2SED = bot2sed;
    ph.SED2BOT = sed2bot;
  }

  float Rate(int col, float rate, float K, int zone = 0) {
    peluna_sediment::GETSTATICSEDFLUX2(m, ph, col, cells, rate, O, K);
    return m.sediment.DissFlux(zone, col);
  }
  void Exchange(int v) {
    peluna_sediment::UPDATEBOTTOMWATERCONCS(m, ph, v, m.WQ3F.a3d.Column(v), cells);
  }
};

TEST(StaticRelease, FollowsTemperatureAndOxygen) {
  struct Case {
    float T, O, K, factor;
  };
  const Case cases[] = {
      {20.0f, 0.0f, 2.0f, 1.0f},          // anoxic: the full rate
      {20.0f, 2.0f, 2.0f, 0.5f},          // O = K: half
      {10.0f, 0.0f, 2.0f, 0.46319349f},   // 1.08^-10
      {20.0f, 0.0f, 0.0f, 1.0f},          // K + O = 0 is anoxic water
      {20.0f, 6.0f, 0.0f, 0.0f},          // no half-saturation: oxygen stops it
  };
  for (const auto& c : cases) {
    StaticSediment s;
    s.T[0] = c.T;
    s.O[0] = c.O;
    EXPECT_NEAR(s.Rate(2, 3.0f, c.K), 3.0f * c.factor, 1e-5f) << "T " << c.T << " O " << c.O << " K " << c.K;
  }
  StaticSediment s;
  EXPECT_FLOAT_EQ(s.Rate(2, -0.7f, 1.0f), -0.7f);  // uptake stays negative
}

TEST(StaticRelease, NitrateAddsTheAmmoniumTermAsOxygenRises) {
  StaticSediment s;
  s.m.params.sediment.Smpno3 = 0.2f;
  s.m.params.sediment.Smpnh4 = 0.4f;
  s.O[0] = 1.5f;
  EXPECT_NEAR(s.Rate(3, 0.2f, 1.5f), 1.5f * 0.2f, 1e-6f);
  // The same constants for another column add nothing.
  EXPECT_NEAR(s.Rate(2, 0.2f, 1.5f), 0.1f, 1e-6f);
}

TEST(StaticRelease, ZonesWithoutSedimentOrOutsideTheListReleaseNothing) {
  StaticSediment s(3);
  s.sedArea[1] = 0.0f;
  s.m.sediment.DissFlux(2, 2) = 9.0f;  // stale rate of a previous step
  const std::vector<int> listed = {0, 1};
  peluna_sediment::GETSTATICSEDFLUX2(s.m, s.ph, 2, listed, 1.0f, s.O, 1.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.DissFlux(0, 2), 1.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.DissFlux(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.DissFlux(2, 2), 0.0f);
}

TEST(StaticRelease, KeptTemperatureResponsesGiveAFreshReleaseToTheBit) {
  // The cache sized for two cells: the third grows it on its first call.
  StaticSediment s(3);
  s.m.sediment.releaseT.Size(2);
  s.O = {0.5f, 1.0f, 3.0f};
  const std::vector<std::vector<float>> steps = {{20.0f, 20.0f, 20.0f}, {12.5f, 20.0f, 31.0f}, {12.5f, 7.0f, 31.0f}};
  for (std::size_t k = 0; k < steps.size(); ++k) {
    s.T = steps[k];
    s.ph.temperature = s.T;
    s.ph.modelTime = static_cast<double>(k);  // every step has its own time
    for (int col : {1, 2}) {  // twice a step, as the columns share the responses
      peluna_sediment::GETSTATICSEDFLUX2(s.m, s.ph, col, s.cells, 0.7f, s.O, 2.0f);
      for (int z = 0; z < 3; ++z) {
        const auto i = static_cast<std::size_t>(z);
        const float f = std::pow(1.08f, s.T[i] - 20.0f);
        const float expected = f * 0.7f * (2.0f / (2.0f + s.O[i]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.m.sediment.DissFlux(z, col)), std::bit_cast<std::uint32_t>(expected))
            << "step " << k << " column " << col << " zone " << z;
      }
    }
  }
}

TEST(StaticRelease, OnlyTheBottomCellOfAZoneReleases) {
  // Two cells over one zone whose bottom cell is cell 0.
  StaticSediment s(2);
  s.bot2sed = {0, 0};
  s.sed2bot = {0, 0};
  s.ph.BOT2SED = s.bot2sed;
  s.ph.SED2BOT = s.sed2bot;
  s.O[1] = 1.0e6f;  // the upper cell's oxygen must not count
  EXPECT_FLOAT_EQ(s.Rate(2, 1.0f, 1.0f), 1.0f);
}

// The lake lists its layers in a few stretches of cells over zones of their
// own; such a list takes its rates along the stretches, any other list cell
// by cell. Both must give every zone's rate to the bit, whatever the cell's
// temperature, oxygen and sediment, as the responses go stale and are kept.
TEST(StaticRelease, CellsInStretchesGiveTheCellWalksRatesToTheBit) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Cell {
    const char* what;
    float T, O, sedArea;
  };
  const Cell cells[] = {
      {"anoxic water", 20.0f, 0.0f, 100.0f},
      {"oxygen", 12.5f, 3.0f, 100.0f},
      {"K + O of 0 with K = 2", 25.0f, -2.0f, 100.0f},
      {"no sediment", 20.0f, 1.0f, 0.0f},
      {"a negative sediment area", 20.0f, 1.0f, -5.0f},
      {"a sediment area that is not a number", 20.0f, 1.0f, kNaN},
      {"a temperature that is not a number", kNaN, 1.0f, 100.0f},
      {"oxygen that is not a number", 20.0f, kNaN, 100.0f},
      {"oxygen of -0", 7.0f, -0.0f, 100.0f},
      {"cold water over part of the layer", 2.0f, 0.5f, 50.0f},
      {"warm water", 30.0f, 8.0f, 50.0f},
      {"the least sediment area", 15.0f, 1.0f, 1e-45f},
  };
  constexpr int n = static_cast<int>(std::size(cells));
  // Per step, column (ammonium, nitrate) and K, every zone's rate.
  auto run = [&](const std::vector<int>& order) {
    StaticSediment s(n);
    s.m.sediment.releaseT.Size(n);
    s.m.params.sediment.Smpnh4 = 0.4f;
    s.cells = order;
    for (int c = 0; c < n; ++c) {
      const auto i = static_cast<std::size_t>(c);
      s.T[i] = cells[c].T;
      s.O[i] = cells[c].O;
      s.sedArea[i] = cells[c].sedArea;
      for (int col : {2, 3}) s.m.sediment.DissFlux(c, col) = 9.0f;  // stale rates of a previous step
    }
    std::vector<std::uint32_t> bits;
    for (int step = 0; step < 2; ++step) {
      if (step == 1) {
        for (std::size_t i = 0; i < s.T.size(); i += 3) s.T[i] += 1.5f;
      }
      s.ph.modelTime = step;
      for (const float K : {2.0f, 0.0f}) {
        for (int col : {2, 3}) {
          peluna_sediment::GETSTATICSEDFLUX2(s.m, s.ph, col, s.cells, 0.7f, s.O, K);
          for (int z = 0; z < n; ++z) bits.push_back(std::bit_cast<std::uint32_t>(s.m.sediment.DissFlux(z, col)));
        }
      }
    }
    return bits;
  };
  // Two stretches with cells 5 and 6 left out; the same cells listed
  // backwards, one stretch a cell, too many to be taken as stretches.
  const std::vector<int> inStretches = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11};
  const std::vector<int> backwards(inStretches.rbegin(), inStretches.rend());
  const auto a = run(inStretches), b = run(backwards);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    const auto call = k / n;
    EXPECT_EQ(a[k], b[k]) << cells[k % n].what << ", step " << call / 4 << ", K " << (call / 2 % 2 == 0 ? 2 : 0)
                          << ", column " << 2 + call % 2;
  }
  // The cells left out release nothing.
  for (int col : {2, 3}) {
    StaticSediment s(n);
    s.m.sediment.releaseT.Size(n);
    s.cells = inStretches;
    s.m.sediment.DissFlux(5, col) = 9.0f;
    peluna_sediment::GETSTATICSEDFLUX2(s.m, s.ph, col, s.cells, 0.7f, s.O, 2.0f);
    EXPECT_EQ(s.m.sediment.DissFlux(5, col), 0.0f);
    EXPECT_EQ(s.m.sediment.DissFlux(6, col), 0.0f);
    EXPECT_FLOAT_EQ(s.m.sediment.DissFlux(7, col), 0.7f);
  }
}

// The releases of a step share its stretches and temperature responses;
// the sediment step ends that step, and a change of the cells' temperature
// or of the bottom cells is then seen even by a driver whose clock stood
// still, as it is seen within a step when the time moves.
TEST(StaticRelease, ANewStepSeesChangedTemperaturesAndBottomCells) {
  StaticSediment s(3);
  s.m.sediment.releaseT.Size(3);
  s.O = {0.5f, 1.0f, 3.0f};
  auto expected = [&](int z) {
    const auto i = static_cast<std::size_t>(z);
    return std::pow(1.08f, s.T[i] - 20.0f) * 0.7f * (2.0f / (2.0f + s.O[i]));
  };
  auto release = [&](const char* what) {
    for (int col : {1, 2}) {
      peluna_sediment::GETSTATICSEDFLUX2(s.m, s.ph, col, s.cells, 0.7f, s.O, 2.0f);
      for (int z = 0; z < 3; ++z) {
        const bool bottom = s.sed2bot[static_cast<std::size_t>(z)] == z;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.m.sediment.DissFlux(z, col)),
                  std::bit_cast<std::uint32_t>(bottom ? expected(z) : 0.0f))
            << what << ", column " << col << ", zone " << z;
      }
    }
  };
  release("first step");
  peluna_sediment::DOSEDIMENT(s.m, s.ph, s.cells, s.cells, 2);
  s.T[1] = 9.0f;  // in place: the same arrays, the same time
  release("a new temperature after the sediment step");
  peluna_sediment::DOSEDIMENT(s.m, s.ph, s.cells, s.cells, 3);
  s.sed2bot[1] = 0;  // cell 1 no longer the bottom cell of zone 1
  release("a cell that is no longer a bottom cell after the sediment step");
  s.T[2] = 26.0f;
  s.ph.modelTime = 1.0;
  release("a new temperature at a new time");
}

// Water and sediment together keep the mass the exchange moves.
float Total(StaticSediment& s, int v) {
  float total = 0.0f;
  for (int c : s.cells) {
    total += s.m.WQ3F.a3d(c, v) * s.DZ[static_cast<std::size_t>(c)] * s.area[static_cast<std::size_t>(c)];
    total += s.m.sediment.Data(c, 1, v);
  }
  return total;
}

TEST(BottomExchange, MovesTheReleaseFromTheStoreIntoTheWater) {
  struct Case {
    float store, rate, water;  // store per m^2 of layer area; rate per day
    float gain;                // expected change of the water
  };
  const Case cases[] = {
      {10.0f, 0.5f, 1.0f, 0.25f},   // dz 2 m: 0.5 / 2
      {0.1f, 0.5f, 1.0f, 0.05f},    // the store holds less than the release
      {0.0f, -4.0f, 1.0f, -1.0f},   // uptake beyond the water: cut at what it holds
      {0.0f, -0.5f, 1.0f, -0.25f},  // uptake into an empty store
  };
  for (const auto& c : cases) {
    StaticSediment s(1);
    s.m.sediment.Data(0, 1, 2) = c.store * s.area[0];
    s.m.sediment.DissFlux(0, 2) = c.rate;
    s.m.WQ3F.a3d(0, 2) = c.water;
    const float before = Total(s, 2);
    s.Exchange(2);
    EXPECT_NEAR(s.m.WQ3F.a3d(0, 2), c.water + c.gain, 1e-6f) << c.store << " " << c.rate;
    EXPECT_GE(s.m.sediment.Data(0, 1, 2), 0.0f);
    EXPECT_NEAR(Total(s, 2), before, 1e-4f * before);
  }
}

// A store that rounding left a little below zero has nothing to give, and
// the water never pays for it: in a boundary-layer cell that holds almost no
// water (a volume of 1e-18 m^3 under a full bed), the store's -1e-9 g once
// became a concentration of -5e8 mg/L that the bacteria and the chemistry
// then took up.
TEST(BottomExchange, AStoreBelowZeroGivesNothing) {
  for (const float rate : {0.5f, 0.0f}) {
    StaticSediment s(1);
    s.area[0] = 2e-18f;
    s.sedArea[0] = 2e-18f;
    s.DZ[0] = 0.9f;
    s.m.sediment.Data(0, 1, 2) = -1e-9;
    s.m.sediment.DissFlux(0, 2) = rate;
    s.m.WQ3F.a3d(0, 2) = 0.012f;
    s.Exchange(2);
    EXPECT_FLOAT_EQ(s.m.WQ3F.a3d(0, 2), 0.012f) << rate;
    EXPECT_GE(s.m.sediment.Data(0, 1, 2), 0.0) << rate;
  }
}

TEST(BottomExchange, SedimentCoveringPartOfTheLayerReleasesInProportion) {
  StaticSediment s(1);
  s.sedArea[0] = 25.0f;
  s.m.sediment.Data(0, 1, 2) = 1000.0f;
  s.m.sediment.DissFlux(0, 2) = 0.5f;
  s.Exchange(2);
  EXPECT_NEAR(s.m.WQ3F.a3d(0, 2), 0.0625f, 1e-7f);  // 25/100 x 0.5 / 2
  EXPECT_NEAR(s.m.sediment.Data(0, 1, 2), 1000.0f - 0.0625f * 200.0f, 1e-3f);
}

TEST(BottomExchange, ColumnsWithoutMolarMassOrCellsWithoutWaterAreLeftAlone) {
  StaticSediment s(1);
  s.m.ident.iden3D[1].MolWeight = 0.0f;
  s.m.sediment.Data(0, 1, 2) = 100.0f;
  s.m.sediment.DissFlux(0, 2) = 0.5f;
  s.Exchange(2);
  EXPECT_FLOAT_EQ(s.m.WQ3F.a3d(0, 2), 0.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.Data(0, 1, 2), 100.0f);

  s.m.ident.iden3D[1].MolWeight = 1.0f;
  s.DZ[0] = 0.0f;
  s.Exchange(2);
  EXPECT_FLOAT_EQ(s.m.WQ3F.a3d(0, 2), 0.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.Data(0, 1, 2), 100.0f);
}

// A column released at +0 in every zone moves nothing, to the bit as a
// column whose other zones release: each value takes +0 added and each
// store stays at or above 0.
TEST(BottomExchange, AColumnReleasedAtZeroEverywhereChangesWhatAnyRateChanges) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float value;
    double store;
  };
  const Case cases[] = {
      {"water of -0", -0.0f, 5.0},         {"a store below 0", 0.3f, -1e-9}, {"a store of -0", 0.3f, -0.0},
      {"water that is not a number", kNaN, 1.0}, {"a store that is not a number", 1.0f, static_cast<double>(kNaN)},
      {"plain water and store", 0.25f, 7.0},
  };
  for (const auto& c : cases) {
    StaticSediment s(2);
    // Column 2 releases +0 from both zones; column 1 takes up from zone 1.
    s.m.sediment.DissFlux(1, 1) = -0.2f;
    for (int v : {1, 2}) {
      s.m.WQ3F.a3d(0, v) = c.value;
      s.m.WQ3F.a3d(1, v) = 1.0f;
      s.m.sediment.Data(0, 1, v) = c.store;
      s.m.sediment.Data(1, 1, v) = 1000.0;
      s.Exchange(v);
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s.m.WQ3F.a3d(0, 2)), std::bit_cast<std::uint32_t>(s.m.WQ3F.a3d(0, 1)))
        << c.what;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(s.m.sediment.Data(0, 1, 2)),
              std::bit_cast<std::uint64_t>(s.m.sediment.Data(0, 1, 1)))
        << c.what;
    EXPECT_LT(s.m.WQ3F.a3d(1, 1), 1.0f) << c.what;  // the taking column did exchange
  }
}

TEST(BottomExchange, EachListedBottomCellExchangesWithItsOwnZoneForEveryColumn) {
  // The cells listed in another order than their zones; zone 1 lies under a
  // deeper layer and covers a quarter of it. Ammonium is released into both,
  // oxygen taken up from cell 1 only.
  StaticSediment s(2);
  s.cells = {1, 0};
  s.DZ[1] = 4.0f;
  s.sedArea[1] = 25.0f;
  for (int z = 0; z < 2; ++z) {
    for (int c = 1; c <= 4; ++c) s.m.WQ3D.sed(z, c) = 1000.0f;  // the stores, as the step finds them
  }
  // The release rates of the step, as the owners of the columns set them
  // before the sediment step.
  for (int z = 0; z < 2; ++z) s.m.sediment.DissFlux(z, 2) = 0.5f;
  s.m.sediment.DissFlux(1, 1) = -0.2f;
  for (int i = 0; i < 2; ++i) s.m.WQ3F.a3d(i, 1) = 1.0f;
  peluna_sediment::DOSEDIMENT(s.m, s.ph, s.cells, s.cells, 2);
  // Row 0 is cell 1, row 1 cell 0.
  EXPECT_NEAR(s.m.WQ3F.a3d(0, 2), 0.25f * 0.5f / 4.0f, 1e-7f);
  EXPECT_NEAR(s.m.WQ3F.a3d(1, 2), 0.5f / 2.0f, 1e-7f);
  EXPECT_NEAR(s.m.WQ3F.a3d(0, 1), 1.0f - 0.25f * 0.2f / 4.0f, 1e-7f);
  EXPECT_FLOAT_EQ(s.m.WQ3F.a3d(1, 1), 1.0f);
  // Each store gave what its water gained (layer volume 100 m^2 x dz).
  EXPECT_NEAR(s.m.sediment.Data(1, 1, 2), 1000.0f - 0.03125f * 400.0f, 1e-3f);
  EXPECT_NEAR(s.m.sediment.Data(0, 1, 2), 1000.0f - 0.25f * 200.0f, 1e-3f);
  EXPECT_NEAR(s.m.sediment.Data(1, 1, 1), 1000.0f + 0.0125f * 400.0f, 1e-3f);
  EXPECT_FLOAT_EQ(s.m.sediment.Data(0, 1, 1), 1000.0f);
}

// One bottom cell's exchange as the general formula gives it, for the cells
// and releases the exchange takes a shorter way with.
void GeneralExchange(float& value, double& store, float flux, float dz, float area, float fracDt,
                     bool chargeBalance = false) {
  float d = dz > 0.0f ? fracDt * flux / dz : 0.0f;
  if (d < 0.0f && value < -d) d = -value;
  if (chargeBalance && d > 1.0f) d = 1.0f;
  double a = static_cast<double>(d) * dz * area;
  if (store < a) a = store > 0.0 ? store : 0.0;
  d = (area > 0.0f && dz > 0.0f) ? static_cast<float>(a / (static_cast<double>(area) * dz)) : 0.0f;
  value += d;
  store = std::max(store - static_cast<double>(d) * area * dz, 0.0);
}

TEST(BottomExchange, AReleaseOfZeroGivesTheGeneralResultToTheBit) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float flux, value, store, dz, planArea, sedArea;
    float dt = 1.0f;  // the step, days
  };
  const Case cases[] = {
      {"a store and water of their own", 0.0f, 1.5f, 10.0f, 2.0f, 100.0f, 100.0f},
      {"water of -0 takes +0", 0.0f, -0.0f, 10.0f, 2.0f, 100.0f, 100.0f},
      {"a negative store takes nothing from the water", 0.0f, 1.0f, -3.0f, 2.0f, 100.0f, 100.0f},
      {"a store of -0", 0.0f, 1.0f, -0.0f, 2.0f, 100.0f, 100.0f},
      {"a store that is not a number", 0.0f, 1.0f, kNaN, 2.0f, 100.0f, 100.0f},
      {"water that is not a number", 0.0f, kNaN, 1.0f, 2.0f, 100.0f, 100.0f},
      {"a release of -0", -0.0f, -0.0f, 10.0f, 2.0f, 100.0f, 100.0f},
      {"a layer without thickness", 0.0f, -0.0f, 10.0f, 0.0f, 100.0f, 100.0f},
      {"a layer of negative thickness", 0.0f, -0.0f, -0.0f, -1.0f, 100.0f, 100.0f},
      {"thickness times area below the smallest float", 0.0f, -0.0f, 10.0f, 1e-30f, 1e-20f, 1e-20f},
      {"bed infinitely larger than the layer", 0.0f, -0.0f, 10.0f, 2.0f, 1e-38f, 1e10f},
      {"an infinite layer", 0.0f, 1.0f, 10.0f, kInf, 100.0f, 100.0f},
      {"no bed", 0.0f, -0.0f, 10.0f, 2.0f, 100.0f, 0.0f},
      {"a release of its own", 0.25f, -0.0f, 10.0f, 2.0f, 100.0f, 50.0f},
      {"the least thickness above 0", 0.0f, 1.0f, 10.0f, 1e-45f, 100.0f, 100.0f},
      {"a thickness that is not a number", 0.0f, 1.0f, 10.0f, kNaN, 100.0f, 100.0f},
      {"a layer area that is not a number", 0.0f, 1.0f, 10.0f, 2.0f, kNaN, 100.0f},
      {"a negative layer area", 0.0f, 1.0f, 10.0f, 2.0f, -100.0f, 100.0f},
      {"the largest layer area", 0.0f, 1.0f, 10.0f, 2.0f, std::numeric_limits<float>::max(), 100.0f},
      {"a step of -0", 0.0f, 1.0f, 10.0f, 2.0f, 100.0f, 100.0f, -0.0f},
      {"an infinite step", 0.0f, 1.0f, 10.0f, 2.0f, 100.0f, 100.0f, kInf},
  };
  for (const auto& c : cases) {
    StaticSediment s(1);
    s.m.run.DTday = c.dt;
    s.DZ[0] = c.dz;
    s.area[0] = c.planArea;
    s.sedArea[0] = c.sedArea;
    s.m.sediment.Data(0, 1, 2) = c.store;
    s.m.sediment.DissFlux(0, 2) = c.flux;
    s.m.WQ3F.a3d(0, 2) = c.value;
    s.Exchange(2);

    float value = c.value;
    double store = c.store;
    const float share = c.planArea > 0.0f ? c.sedArea / c.planArea : 0.0f;
    const float frac = share > 0.0f ? share : 0.0f;
    GeneralExchange(value, store, c.flux, c.dz, c.planArea, frac * s.m.run.DTday);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s.m.WQ3F.a3d(0, 2)), std::bit_cast<std::uint32_t>(value)) << c.what;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(s.m.sediment.Data(0, 1, 2)), std::bit_cast<std::uint64_t>(store)) << c.what;
  }
}

TEST(SedimentDataArray, TheStepTakesTheStoreOfEachVariablesOwnColumn) {
  // The settled store keeps its columns in the order of the 3-D state (its
  // rows then follow each other as the zones' stores do), or in another.
  // Every other cell is listed: the zones of the cells left out are taken
  // as well as those the release works on.
  constexpr int kZones = 70;
  for (const bool reversed : {false, true}) {
    StaticSediment s(kZones);
    if (reversed) s.m.cols.sedColumn = {4, 3, 2, 1};
    for (int p = 0; p < kZones; ++p)
      for (int c = 1; c <= 4; ++c) s.m.WQ3D.sed(p, c) = 10.0f * static_cast<float>(p) + static_cast<float>(c);
    std::vector<int> listed;
    for (int c = 0; c < kZones; c += 2) listed.push_back(c);
    peluna_sediment::DOSEDIMENT(s.m, s.ph, listed, listed, 2);
    for (int p = 0; p < kZones; ++p)
      for (int v = 1; v <= 4; ++v)
        EXPECT_FLOAT_EQ(s.m.sediment.Data(p, 1, v), 10.0f * static_cast<float>(p) + static_cast<float>(reversed ? 5 - v : v))
            << reversed << " " << p << " " << v;
  }
}

TEST(SedimentDataArray, EachZoneKeepsToItsOwnRowBesideABenthicColumn) {
  // Two zones; the settled store holds a benthic column (5) after the four
  // sediment variables.
  StaticSediment s(2);
  s.m.cols.sedColumn = {1, 2, 3, 4, 5};
  s.m.WQ3D.sed.Allocate(2, 5);
  s.m.WQ3F.sed.Allocate(2, 5);
  for (int p = 0; p < 2; ++p)
    for (int c = 1; c <= 5; ++c) s.m.WQ3D.sed(p, c) = 10.0f * static_cast<float>(p) + static_cast<float>(c);

  // A step adds each zone's own changes and hands its stores back; the
  // benthic column's change is not the sediment's.
  for (int p = 0; p < 2; ++p)
    for (int c = 1; c <= 5; ++c) s.m.WQ3F.sed(p, c) = -2.5f * static_cast<float>(p + 1);
  peluna_sediment::DOSEDIMENT(s.m, s.ph, s.cells, s.cells, 2);
  for (int p = 0; p < 2; ++p) {
    for (int v = 1; v <= 4; ++v) {
      const float settled = 10.0f * static_cast<float>(p) + v;
      const float expected = std::max(settled - 2.5f * static_cast<float>(p + 1), 0.0f);
      EXPECT_FLOAT_EQ(s.m.sediment.Data(p, 1, v), expected) << p << " " << v;
      EXPECT_FLOAT_EQ(s.m.WQ3F.sed(p, v), expected - settled) << p << " " << v;
    }
    EXPECT_FLOAT_EQ(s.m.WQ3F.sed(p, 5), -2.5f * static_cast<float>(p + 1));
  }
}

// Two cells over one zone (cell 0 at the bottom), ammonium released at 0.5
// per day from a full store, particulate column 4 resuspended.
struct StepFixture : StaticSediment {
  StepFixture() : StaticSediment(2) {
    bot2sed = {0, 0};
    sed2bot = {0, 0};
    ph.BOT2SED = bot2sed;
    ph.SED2BOT = sed2bot;
    m.sediment.nSedZones = 1;  // one zone under both cells
    m.sediment.SubstrateType.resize(1);
    m.sediment.DissFluxRates.resize(4);
    m.sediment.SedimentData.resize(4);
    m.config.itsf = true;
    for (int c = 1; c <= 4; ++c) {
      m.WQ3D.sed(0, c) = 50.0f * static_cast<float>(c);
      m.sediment.Data(0, 1, c) = m.WQ3D.sed(0, c);
      for (int k = 0; k < 2; ++k) m.WQ3F.a3d(k, c) = 1.0f;
    }
    m.sediment.DissFlux(0, 2) = 0.5f;
  }
  void Step(int step = 2) { peluna_sediment::DOSEDIMENT(m, ph, cells, cells, step); }
  // The state's settled store once the step record is applied.
  float Settled(int c) { return m.WQ3D.sed(0, c) + m.WQ3F.sed(0, c); }
};

TEST(SedimentStep, ReleaseKeepsTheMassOfWaterAndSediment) {
  StepFixture s;
  const float water = s.m.WQ3F.a3d(0, 2) * 200.0f + s.m.WQ3F.a3d(1, 2) * 200.0f;
  const float before = water + s.Settled(2);
  s.Step();
  EXPECT_NEAR(s.m.WQ3F.a3d(0, 2), 1.25f, 1e-6f);  // the bottom cell gains 0.5 / 2
  EXPECT_FLOAT_EQ(s.m.WQ3F.a3d(1, 2), 1.0f);
  const float after = (s.m.WQ3F.a3d(0, 2) + s.m.WQ3F.a3d(1, 2)) * 200.0f + s.Settled(2);
  EXPECT_NEAR(after, before, 1e-5f * before);
  EXPECT_NEAR(s.Settled(2), 100.0f - 50.0f, 1e-4f);
  // The exchange at the time-series cell (cell 0) and as a volume mean.
  EXPECT_NEAR(s.m.sediment.XFlux(2), 0.25f, 1e-6f);
  EXPECT_NEAR(s.m.sediment.XFluxi(2), 0.125f, 1e-6f);
  EXPECT_FLOAT_EQ(s.m.sediment.XFlux(4), 0.0f);  // particulate: not exchanged
}

TEST(SedimentStep, SettledChangesAreAddedOnceAndDebitsDepleteTheStore) {
  StepFixture s;
  s.m.WQ3F.sed(0, 1) = 30.0f;    // settled in the step
  s.m.WQ3F.sed(0, 4) = -80.0f;   // resuspended
  s.m.WQ3F.sed(0, 3) = -500.0f;  // more than the store holds
  s.Step();
  EXPECT_FLOAT_EQ(s.Settled(1), 80.0f);
  EXPECT_FLOAT_EQ(s.Settled(4), 120.0f);
  EXPECT_FLOAT_EQ(s.Settled(3), 0.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.Data(0, 1, 4), 120.0f);
  // A second step without change leaves the stores as they are.
  for (int c = 1; c <= 4; ++c) {
    s.m.WQ3D.sed(0, c) = s.Settled(c);
    s.m.WQ3F.sed(0, c) = 0.0f;
  }
  s.m.sediment.DissFlux(0, 2) = 0.0f;
  s.Step(3);
  for (int c = 1; c <= 4; ++c) EXPECT_FLOAT_EQ(s.m.WQ3F.sed(0, c), 0.0f) << c;
}

// With fish eggs the other columns' changes still reach their stores: a
// resuspension debit dropped there would leave the lifted matter in the
// water and on the bed at once.
TEST(SedimentStep, WithEggsEveryColumnTakesItsChange) {
  StepFixture s;
  s.m.sw.simEggs = true;
  s.m.cols.colEgg = {4};
  s.m.WQ3F.sed(0, 1) = -30.0f;
  s.m.WQ3F.sed(0, 4) = 30.0f;
  s.Step();
  EXPECT_FLOAT_EQ(s.Settled(1), 20.0f);
  EXPECT_FLOAT_EQ(s.Settled(4), 230.0f);
}

// The stores are the state's settled store as the step finds it, not as the
// last settling left it: the lake's bed walk moves the settled matter with
// the rings between the two (here all of zone 0's onto zone 1, as when the
// surface falls below zone 0). The release and a debit take from where the
// matter lies now, and the step hands back only its own changes.
TEST(SedimentStep, TheStoresFollowTheSettledStoreAsTheStepFindsIt) {
  StaticSediment s(2);
  for (int c = 1; c <= 4; ++c) {
    s.m.WQ3D.sed(0, c) = 100.0f;  // as the last settling left it
  }
  peluna_sediment::UPDATESEDIMENTDATAARRAY(s.m);
  for (int c = 1; c <= 4; ++c) {  // the bed walk
    s.m.WQ3D.sed(1, c) = s.m.WQ3D.sed(0, c);
    s.m.WQ3D.sed(0, c) = 0.0f;
  }
  s.m.WQ3F.sed(1, 4) = -60.0f;  // resuspended from the moved store
  s.m.WQ3F.sed(0, 4) = 0.0f;
  for (int z = 0; z < 2; ++z) s.m.sediment.DissFlux(z, 2) = 0.5f;  // dz 2 m, 100 m^2: 100 a day
  for (int i = 0; i < 2; ++i) s.m.WQ3F.a3d(i, 2) = 1.0f;
  peluna_sediment::DOSEDIMENT(s.m, s.ph, s.cells, s.cells, 2);
  auto settled = [&](int z, int c) { return s.m.WQ3D.sed(z, c) + s.m.WQ3F.sed(z, c); };
  EXPECT_FLOAT_EQ(settled(1, 4), 40.0f);
  EXPECT_FLOAT_EQ(settled(0, 4), 0.0f);
  EXPECT_FLOAT_EQ(settled(1, 1), 100.0f);  // no change: the walk's move stands
  EXPECT_FLOAT_EQ(settled(0, 1), 0.0f);
  // Zone 1 released what it holds; zone 0, now empty, nothing.
  EXPECT_NEAR(s.m.WQ3F.a3d(1, 2), 1.25f, 1e-6f);
  EXPECT_FLOAT_EQ(s.m.WQ3F.a3d(0, 2), 1.0f);
  EXPECT_NEAR(settled(1, 2), 50.0f, 1e-4f);
  EXPECT_FLOAT_EQ(settled(0, 2), 0.0f);
  for (int z = 0; z < 2; ++z) {
    for (int c = 1; c <= 4; ++c) EXPECT_FLOAT_EQ(s.m.sediment.Data(z, 1, c), settled(z, c)) << z << " " << c;
  }
}

// Only the zones of the step's bottom cells are taken before the release;
// a zone whose cell is listed in one step and not in the next starts the
// next from the settled store as it then lies, not from what it kept.
TEST(SedimentStep, AZoneLeftOutOfTheNextStepFollowsTheSettledStore) {
  StaticSediment s(3);
  for (int z = 0; z < 3; ++z) {
    for (int c = 1; c <= 4; ++c) s.m.WQ3D.sed(z, c) = 100.0f;
  }
  for (int z = 0; z < 3; ++z) s.m.sediment.DissFlux(z, 2) = 1.0f;  // 100 a day from each bed: all it holds
  peluna_sediment::DOSEDIMENT(s.m, s.ph, s.cells, s.cells, 2);
  EXPECT_NEAR(s.m.sediment.Data(0, 1, 2), 0.0, 1e-9);
  // The state takes the step; the bed walk then moves zone 0's matter onto
  // zone 2, and only cells 1 and 2 are listed.
  for (int z = 0; z < 3; ++z) {
    for (int c = 1; c <= 4; ++c) {
      s.m.WQ3D.sed(z, c) += s.m.WQ3F.sed(z, c);
      s.m.WQ3F.sed(z, c) = 0.0;
    }
  }
  for (int c = 1; c <= 4; ++c) {
    s.m.WQ3D.sed(2, c) += 40.0f;
    s.m.WQ3D.sed(0, c) = 40.0f;
  }
  const std::vector<int> listed = {1, 2};
  s.m.WQ3F.sed(0, 4) = -15.0f;
  peluna_sediment::DOSEDIMENT(s.m, s.ph, listed, listed, 3);
  for (int z = 0; z < 3; ++z) {
    for (int c = 1; c <= 4; ++c) {
      EXPECT_DOUBLE_EQ(s.m.sediment.Data(z, 1, c), s.m.WQ3D.sed(z, c) + s.m.WQ3F.sed(z, c)) << z << " " << c;
    }
  }
  EXPECT_DOUBLE_EQ(s.m.sediment.Data(0, 1, 2), 40.0);  // not listed: nothing released
  EXPECT_DOUBLE_EQ(s.m.sediment.Data(0, 1, 4), 25.0);
  EXPECT_DOUBLE_EQ(s.m.WQ3F.sed(0, 2), 0.0);
  EXPECT_NEAR(s.m.sediment.Data(2, 1, 2), 0.0, 1e-9);  // 40 to give, 100 asked
}

// The zones left out of the step (the points under dry cells) hand back
// what the rule gives whatever they hold: the store max(settled + change, 0)
// and the change store - settled, bit for bit. Where a stretch of them is
// reported to stay under the state update, the update would indeed leave
// it as it is.
TEST(SedimentStep, ZonesLeftOutHandBackByTheRuleWhateverTheyHold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    int zone;                         // a zone left out, given `held` and `written`
    std::vector<double> held;         // its settled values, columns 1-4
    std::vector<double> written;      // its record
  };
  const std::vector<Case> cases{
      {"clean stores", 3, {0.0, 2.5, 1.0e-300, 1.0e300}, {0.0, 0.0, 0.0, 0.0}},
      {"an infinite store", 3, {0.0, 2.5, inf, 1.0}, {0.0, 0.0, 0.0, 0.0}},
      {"a negative store", 4, {3.0, -1.0e-3, 0.0, 7.0}, {0.0, 0.0, 0.0, 0.0}},
      {"a store of -0", 2, {-0.0, 1.0, 1.0, 1.0}, {0.0, 0.0, 0.0, 0.0}},
      {"a store that is not a number", 5, {1.0, nan, 1.0, 1.0}, {0.0, 0.0, 0.0, 0.0}},
      {"a record of -0", 3, {1.0, 1.0, 1.0, 1.0}, {0.0, -0.0, 0.0, 0.0}},
      {"a written record", 6, {1.0, 1.0, 1.0, 1.0}, {0.0, 0.0, -4.0, 0.5}},
  };
  for (const auto& c : cases) {
    StaticSediment s(8);
    for (int z = 0; z < 8; ++z) {
      for (int col = 1; col <= 4; ++col) s.m.WQ3D.sed(z, col) = 10.0 * z + col;
    }
    for (int col = 1; col <= 4; ++col) {
      s.m.WQ3D.sed(c.zone, col) = c.held[static_cast<std::size_t>(col - 1)];
      s.m.WQ3F.sed(c.zone, col) = c.written[static_cast<std::size_t>(col - 1)];
    }
    std::vector<double> settled(s.m.WQ3D.sed.data(), s.m.WQ3D.sed.data() + 32);
    std::vector<double> change(s.m.WQ3F.sed.data(), s.m.WQ3F.sed.data() + 32);
    const std::vector<int> listed = {0, 1};
    peluna_sediment::DOSEDIMENT(s.m, s.ph, listed, listed, 2);
    for (int z = 2; z < 8; ++z) {
      for (int col = 1; col <= 4; ++col) {
        const auto i = static_cast<std::size_t>(z * 4 + col - 1);
        const double sum = settled[i] + change[i];
        const double store = sum > 0.0 ? sum : 0.0;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(s.m.sediment.Data(z, 1, col)), std::bit_cast<std::uint64_t>(store))
            << c.name << ", zone " << z << ", column " << col;
        const double handed = store - settled[i];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(s.m.WQ3F.sed(z, col)), std::bit_cast<std::uint64_t>(handed))
            << c.name << ", zone " << z << ", column " << col;
      }
    }
    const auto& F = s.m.WQ3F;
    for (int k = 0; k < F.settledStaysCount; ++k) {
      for (int z = F.settledStays[k].from; z < F.settledStays[k].to; ++z) {
        for (int col = 1; col <= 4; ++col) {
          const double was = s.m.WQ3D.sed(z, col);
          const double now = std::max(was + F.sed(z, col), 0.0);
          EXPECT_EQ(std::bit_cast<std::uint64_t>(now), std::bit_cast<std::uint64_t>(was))
              << c.name << ": zone " << z << " is said to stay, column " << col;
        }
      }
    }
  }
}

// The stores of zones left out that the step finds empty, under an empty
// bed, are not written again while they stay so; a zone taken in between,
// matter laid on an empty bed or a record written for it brings its store
// back to the rule.
TEST(SedimentStep, AnEmptyZoneLeftOutFollowsItsBedOnceTakenOrFilled) {
  StaticSediment s(8);
  auto step = [&](const std::vector<int>& listed, int n) {
    peluna_sediment::DOSEDIMENT(s.m, s.ph, listed, listed, n);
    // The state takes the step's changes; the record starts the next empty.
    for (int z = 0; z < 8; ++z) {
      for (int col = 1; col <= 4; ++col) {
        s.m.WQ3D.sed(z, col) += s.m.WQ3F.sed(z, col);
        s.m.WQ3F.sed(z, col) = 0.0;
      }
    }
  };
  auto store = [&](int z, int col) { return std::bit_cast<std::uint64_t>(s.m.sediment.Data(z, 1, col)); };
  const std::vector<int> low = {0, 1}, withZone3 = {0, 1, 3};
  for (int z = 0; z < 2; ++z) {
    for (int col = 1; col <= 4; ++col) s.m.WQ3D.sed(z, col) = 100.0;
  }
  step(low, 2);
  step(low, 3);
  for (int z = 2; z < 8; ++z) {
    for (int col = 1; col <= 4; ++col) EXPECT_EQ(store(z, col), 0u) << z << " " << col;
  }
  // Zone 3 taken with matter on its bed, then emptied by the bed walk.
  for (int col = 1; col <= 4; ++col) s.m.WQ3D.sed(3, col) = 50.0;
  step(withZone3, 4);
  EXPECT_DOUBLE_EQ(s.m.sediment.Data(3, 1, 4), 50.0);
  for (int col = 1; col <= 4; ++col) s.m.WQ3D.sed(3, col) = 0.0;
  step(low, 5);
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(store(3, col), 0u) << col;
  // Matter on an empty bed, and matter settled in the step.
  s.m.WQ3D.sed(6, 4) = 7.0;
  s.m.WQ3F.sed(5, 1) = 2.0;
  peluna_sediment::DOSEDIMENT(s.m, s.ph, low, low, 6);
  EXPECT_DOUBLE_EQ(s.m.sediment.Data(6, 1, 4), 7.0);
  EXPECT_DOUBLE_EQ(s.m.sediment.Data(5, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(s.m.WQ3F.sed(5, 1), 2.0);
  for (int k = 0; k < s.m.WQ3F.settledStaysCount; ++k) {
    const auto& known = s.m.WQ3F.settledStays[k];
    EXPECT_FALSE(known.from <= 5 && 5 < known.to) << "zone 5 is said to stay";
  }
}

TEST(SedimentStep, TheSettledStoreInAnotherColumnOrderGivesTheSameStep) {
  const float change[4] = {30.0f, -500.0f, 7.0f, -80.0f};  // per variable
  for (const bool eggs : {false, true}) {
    StepFixture own, reversed;
    reversed.m.cols.sedColumn = {4, 3, 2, 1};
    for (auto* s : {&own, &reversed}) {
      s->m.sw.simEggs = eggs;
      s->m.cols.colEgg = {4};
      for (int v = 1; v <= 4; ++v) {
        const int sc = s->m.cols.SedColumnOf(v);
        s->m.WQ3D.sed(0, sc) = 50.0f * static_cast<float>(v);
        s->m.WQ3F.sed(0, sc) = change[v - 1];
      }
      s->Step();
    }
    for (int v = 1; v <= 4; ++v) {
      EXPECT_EQ(reversed.m.sediment.Data(0, 1, v), own.m.sediment.Data(0, 1, v)) << eggs << " " << v;
      EXPECT_EQ(reversed.m.WQ3F.sed(0, 5 - v), own.m.WQ3F.sed(0, v)) << eggs << " " << v;
    }
  }
}

// The geochemistry closes its minerals' settled store itself: their entries
// of the step record hold the store's new value, which the store takes
// (kept at or above 0) and hands back as it is, as the state takes it; the
// other columns' entries stay changes.
TEST(SedimentStep, MineralsConfiguredWithTheGeochemistryHandTheirNewValueBack) {
  testsupport::TempDir dir;
  peluna_units::Units units(dir.path());
  ASSERT_EQ(units.CreateOutputFolders(), 0);
  StaticSediment s(2);
  s.m.grid.sgrids = 2;
  s.m.grid.ngrids = 2;
  const char* names[] = {"DO", "NH4", "NO3", "Calcite"};
  for (int c = 0; c < 4; ++c) s.m.ident.iden3D[static_cast<std::size_t>(c)].name = names[c];
  s.m.sw.simGeochem = true;
  s.m.cols.colPICHM = {4};
  const auto out = testsupport::Capture([&] { peluna_sediment::ConfigureSediment(s.m, units); });
  ASSERT_FALSE(out.stopped) << out.stopMessage;
  for (int z = 0; z < 2; ++z) {
    for (int c = 1; c <= 4; ++c) s.m.WQ3D.sed(z, c) = 50.0f;
  }
  s.m.WQ3F.sed(0, 4) = 70.0f;
  s.m.WQ3F.sed(1, 4) = -5.0f;
  s.m.WQ3F.sed(0, 3) = 7.0f;
  peluna_sediment::DOSEDIMENT(s.m, s.ph, s.cells, s.cells, 2);
  EXPECT_FLOAT_EQ(s.m.sediment.Data(0, 1, 4), 70.0f);
  EXPECT_FLOAT_EQ(s.m.WQ3F.sed(0, 4), 70.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.Data(1, 1, 4), 0.0f);
  EXPECT_FLOAT_EQ(s.m.WQ3F.sed(1, 4), 0.0f);
  EXPECT_FLOAT_EQ(s.m.sediment.Data(0, 1, 3), 57.0f);
  EXPECT_FLOAT_EQ(s.m.WQ3F.sed(0, 3), 7.0f);
  EXPECT_FLOAT_EQ(s.m.WQ3F.sed(1, 3), 0.0f);
}

TEST(SedimentStep, FirstStepSetsTheSubstrate) {
  StepFixture s;
  s.m.sw.simSubstrate = true;
  s.m.cols.colSUBSTRATE = 3;
  s.m.WQ3D.sed(0, 3) = 2.9f;
  s.Step(2);
  EXPECT_EQ(s.m.sediment.SubstrateType[0], 1);
  s.Step(1);
  EXPECT_EQ(s.m.sediment.SubstrateType[0], 2);
  s.m.WQ3D.sed(0, 3) = -0.5f;
  peluna_sediment::DEFINESEDIMENTSUBSTRATE(s.m);
  EXPECT_EQ(s.m.sediment.SubstrateType[0], 0);
}

TEST(SedimentStep, AcidSulfateSoilsWithoutTheChargeBalanceAreRefusedAtSetUp) {
  peluna::Model m;
  m.sw.simCANDI = true;
  EXPECT_NO_THROW(peluna_sediment::CheckSedimentServices(m));
  m.sw.simASS = true;
  EXPECT_THROW(peluna_sediment::CheckSedimentServices(m), zlt::StopError);
  m.sw.simGeochem = true;
  m.geochem.gc.colCHGBAL = 2;
  m.cols.colDICHM = {7, 9};
  EXPECT_NO_THROW(peluna_sediment::CheckSedimentServices(m));
  EXPECT_EQ(peluna_sediment::ChargeBalanceColumn(m), 9);
}

// Many layers exchange in one pass along the lake, several at a time where
// the processor allows: each layer, whatever its neighbours hold, must come
// out as the general formula gives it alone, to the bit, for releases of
// 0, releases and uptakes that the store or the water limit, and the cap
// of the charge balance.
TEST(BottomExchange, LayersSideBySideEachGiveTheGeneralResultToTheBit) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float flux, value;
    double store;
    float dz, planArea, sedArea;
  };
  const Case cases[] = {
      {0.0f, 1.5f, 10.0f, 2.0f, 100.0f, 100.0f},   {0.0f, -0.0f, 10.0f, 2.0f, 100.0f, 100.0f},
      {0.0f, 1.0f, -3.0f, 2.0f, 100.0f, 100.0f},   {0.0f, 1.0f, -0.0f, 2.0f, 100.0f, 100.0f},
      {0.0f, 1.0f, kNaN, 2.0f, 100.0f, 100.0f},    {0.0f, kNaN, 1.0f, 2.0f, 100.0f, 100.0f},
      {-0.0f, -0.0f, 10.0f, 2.0f, 100.0f, 100.0f}, {0.0f, -0.0f, 10.0f, 0.0f, 100.0f, 100.0f},
      {0.0f, -0.0f, -0.0f, -1.0f, 100.0f, 100.0f}, {0.0f, -0.0f, 10.0f, 1e-30f, 1e-20f, 1e-20f},
      {0.0f, 1.0f, 10.0f, kInf, 100.0f, 100.0f},   {0.0f, -0.0f, 10.0f, 2.0f, 100.0f, 0.0f},
      {0.0f, 1.0f, 10.0f, 2.0f, kNaN, 100.0f},     {0.0f, 1.0f, 10.0f, 2.0f, -100.0f, 100.0f},
      {0.25f, -0.0f, 10.0f, 2.0f, 100.0f, 50.0f},  // a release the store covers
      {3.0f, 0.2f, 0.7f, 2.0f, 100.0f, 100.0f},    // a release beyond the store
      {0.9f, 0.2f, 40.0f, 1.5f, 30.0f, 20.0f},     // rounding of a plain release
      {5.0f, 0.0f, 1e6f, 2.0f, 100.0f, 100.0f},    // above 1 a step: the charge balance's cap
      {-0.3f, 1.0f, 10.0f, 2.0f, 100.0f, 100.0f},  // an uptake from the water
      {-5.0f, 0.5f, 10.0f, 2.0f, 100.0f, 100.0f},  // an uptake beyond what the water holds
      {-5.0f, -0.5f, 10.0f, 2.0f, 100.0f, 100.0f}, // water below 0
      {-1.0f, kNaN, 10.0f, 2.0f, 100.0f, 100.0f},  // water that is not a number
      {0.7f, 2.0f, 1e-300, 2.0f, 100.0f, 100.0f}, // a store rounded to almost nothing
  };
  const int n = static_cast<int>(std::size(cases));
  for (const bool chargeBalance : {false, true}) {
    StaticSediment s(n);
    if (chargeBalance) s.m.sediment.colCHGBAL = 2;
    for (int i = 0; i < n; ++i) {
      const Case& c = cases[i];
      s.DZ[i] = c.dz;
      s.area[i] = c.planArea;
      s.sedArea[i] = c.sedArea;
      s.m.sediment.Data(i, 1, 2) = c.store;
      s.m.sediment.DissFlux(i, 2) = c.flux;
      s.m.WQ3F.a3d(i, 2) = c.value;
    }
    s.Exchange(2);
    for (int i = 0; i < n; ++i) {
      const Case& c = cases[i];
      float value = c.value;
      double store = c.store;
      const float share = c.planArea > 0.0f ? c.sedArea / c.planArea : 0.0f;
      GeneralExchange(value, store, c.flux, c.dz, c.planArea, share > 0.0f ? share : 0.0f, chargeBalance);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(s.m.WQ3F.a3d(i, 2)), std::bit_cast<std::uint32_t>(value))
          << "layer " << i << (chargeBalance ? ", charge balance" : "");
      EXPECT_EQ(std::bit_cast<std::uint64_t>(s.m.sediment.Data(i, 1, 2)), std::bit_cast<std::uint64_t>(store))
          << "layer " << i << (chargeBalance ? ", charge balance" : "");
    }
  }
}

// A lake's layers released at +0 are looked at several at a time before
// anything is written: one layer whose water is -0 or not a number, or whose
// store lies below 0, must still come out as the general formula gives it,
// wherever it lies along the lake, and its neighbours unchanged.
TEST(BottomExchange, OneLayerOfManyAtZeroReleaseThatChangesIsFoundWhereverItLies) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Odd {
    const char* what;
    float value;
    double store;
  };
  const Odd odds[] = {{"water of -0", -0.0f, 10.0}, {"water that is not a number", kNaN, 10.0},
                      {"a store below 0", 1.0f, -1e-9}};
  constexpr int n = 13;  // more layers than one look takes, and some over
  for (const Odd& odd : odds) {
    for (int at = 0; at < n; ++at) {
      StaticSediment s(n);
      for (int i = 0; i < n; ++i) {
        s.DZ[i] = 2.0f;
        s.area[i] = 100.0f;
        s.sedArea[i] = 100.0f;
        s.m.sediment.Data(i, 1, 2) = i == at ? odd.store : 10.0 + i;
        s.m.WQ3F.a3d(i, 2) = i == at ? odd.value : 0.5f + static_cast<float>(i);
      }
      s.Exchange(2);
      for (int i = 0; i < n; ++i) {
        float value = i == at ? odd.value : 0.5f + static_cast<float>(i);
        double store = i == at ? odd.store : 10.0 + i;
        GeneralExchange(value, store, 0.0f, 2.0f, 100.0f, 1.0f);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.m.WQ3F.a3d(i, 2)), std::bit_cast<std::uint32_t>(value))
            << odd.what << " at layer " << at << ", layer " << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(s.m.sediment.Data(i, 1, 2)), std::bit_cast<std::uint64_t>(store))
            << odd.what << " at layer " << at << ", layer " << i;
      }
    }
  }
}

}  // namespace
