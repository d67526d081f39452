// Water transfer between layers: mass-weighted temperature and salinity,
// volume-weighted water quality, and conservation over any sequence of
// transfers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "hydro/lake/layerclass.hpp"
#include "hydro/setup/trutilities.hpp"
#include "lakefixtures.hpp"
#include "support/testsupport.hpp"

using namespace layerclass;
using lakefixtures::RunLogCapture;
using lakefixtures::Scratch;
using testsupport::Capture;
using testsupport::Lines;

namespace {

// The two totals are numbered straight after the four constituents, so Value(layer, 5) reads
// TotsAttrib[0]. The water quality test below relies on this.
const WQShape kWQ{true, 4, 2, 4};        // columns 1..4, extinction in 4
const std::vector<int> kVolConc = {1, 3};  // columns the lake advects

}  // namespace

TEST(TransferWater, OneCubicMetreAtTenDegreesIntoATonneAtTwenty) {
  // Scratch takes pairs of attribute number and value: 502 is temperature, 503 salinity, 507
  // density, 510 volume and 511 mass. One cubic metre at density 1000 carries 1000 kg, so the mix
  // is (1000 x 10 + 1000 x 20) / 2000 = 15 degrees.
  Layer source = Scratch({{502, 10.0f}, {507, 1000.0f}, {510, 1.0f}, {511, 1000.0f}});
  Layer target = Scratch({{502, 20.0f}, {511, 1000.0f}, {510, 1.0f}});
  TransferWater(source, target, {}, 1.0f);
  EXPECT_FLOAT_EQ(LAYERMASS(target), 2000.0f);
  EXPECT_FLOAT_EQ(LAYERTEMPTURE(target), 15.0f);
  const float density = trutilities::Density(0.0f, 15.0f, 0.0f);
  EXPECT_FLOAT_EQ(LAYERDENSITY(target), density);
  EXPECT_FLOAT_EQ(Value(target, 508), density - 1000.0f);
  // The target's volume is worked out again as mass over the new density. It is not the sum of the
  // two volumes, so it need not come to exactly 2.
  EXPECT_FLOAT_EQ(LAYERVOLUME(target), 2000.0f / density);
  EXPECT_EQ(LAYERVOLUME(source), 0.0f);
  EXPECT_EQ(LAYERMASS(source), 0.0f);
  EXPECT_EQ(LAYERTEMPTURE(source), 10.0f);  // what is left keeps its state
}

TEST(TransferWater, CentreOfMassPressureSetsTheTargetDensity) {
  // Both layers share one temperature and salinity, so mixing changes neither and only the
  // pressure in 513 can move the density. The transfer carries 2 x 1024 = 2048 kg, the mass added
  // in the last check.
  Layer source = Scratch({{502, 4.0f}, {503, 0.03f}, {507, 1024.0f}, {510, 5.0f}, {511, 5120.0f}});
  Layer target = Scratch({{502, 4.0f}, {503, 0.03f}, {511, 1.0e4f}, {513, 2.0e6f}});
  TransferWater(source, target, {}, 2.0f);
  const float atDepth = trutilities::Density(0.03f, 4.0f, 2.0e6f);
  EXPECT_FLOAT_EQ(LAYERDENSITY(target), atDepth);
  // Shows that the pressure term matters at this depth. Without it, the density check above would
  // also pass for a transfer that ignored 513.
  EXPECT_GT(atDepth, trutilities::Density(0.03f, 4.0f));
  EXPECT_FLOAT_EQ(LAYERVOLUME(target), (1.0e4f + 2048.0f) / atDepth);
}

TEST(TransferWater, EdgeVolumes) {
  // Nothing moves with a zero volume, even into an empty layer.
  Layer source = Scratch({{502, 10.0f}, {507, 1000.0f}, {510, 3.0f}, {511, 3000.0f}});
  // A combined mass of 0 stops the mixing, as the failure test below shows, so a zero transfer
  // into an empty layer has to return before any mixing is tried.
  Layer empty = Scratch({});
  TransferWater(source, empty, {}, 0.0f);
  EXPECT_EQ(LAYERMASS(empty), 0.0f);
  EXPECT_EQ(LAYERVOLUME(source), 3.0f);

  // Without a volume the source empties; a source lighter than density x
  // volume gives up only its mass.
  Layer light = Scratch({{502, 8.0f}, {503, 0.002f}, {507, 1000.0f}, {510, 2.0f}, {511, 1500.0f}});
  Layer target = Scratch({});
  // The mass asked for is density x volume = 1000 x 2 = 2000 kg, but only 1500 kg is held. The
  // lesser amount moves, so the source's mass ends at exactly 0 and never below it.
  TransferWater(light, target, {});
  EXPECT_EQ(LAYERVOLUME(light), 0.0f);
  EXPECT_EQ(LAYERMASS(light), 0.0f);
  EXPECT_EQ(LAYERMASS(target), 1500.0f);
  EXPECT_EQ(LAYERTEMPTURE(target), 8.0f);  // an empty target takes the source's state exactly
  EXPECT_EQ(LAYERSALINITY(target), 0.002f);

  // The opposite case: 2500 kg is held and 1000 x 2 = 2000 kg moves, so 500 kg stays behind
  // although the whole volume was asked for.
  Layer heavy = Scratch({{502, 8.0f}, {507, 1000.0f}, {510, 2.0f}, {511, 2500.0f}});
  Layer other = Scratch({});
  TransferWater(heavy, other, {});
  EXPECT_EQ(LAYERMASS(heavy), 500.0f);
}

TEST(TransferWater, FailuresStopWithTheirLines) {
  RunLogCapture log;
  Layer source = Scratch({{507, 1000.0f}, {510, 1.0f}, {511, 1000.0f}});
  Layer target = Scratch({});
  // Capture turns the stop into a value, so the test can go on to check both the stop message and
  // the lines written to the log.
  auto outcome = Capture([&] { TransferWater(source, target, {}, 1.5f); });
  EXPECT_EQ(outcome.stopMessage, "TransferWater:  xferVol < 0  OR  xferVol > origSourceVol");
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{
                " ***! FATAL ERROR:  TransferWater:  source volume =   1.000000E+00   xferVol =   1.500000E+00",
                "     transfer volume < 0  OR  transfer volume > source volume"}));
  EXPECT_TRUE(Capture([&] { TransferWater(source, target, {}, -0.1f); }).stopped);

  // The log accumulates across calls, so it is emptied before the next exact comparison of its
  // lines.
  log.clear();
  // The volume passes the range check, since 0.5 is within 1, but the source has no mass and
  // neither has the target. The stop therefore comes from the mixing step, with a combined mass of
  // 0.
  Layer massless = Scratch({{507, 1000.0f}, {510, 1.0f}});
  outcome = Capture([&] { TransferWater(massless, target, {}, 0.5f); });
  EXPECT_EQ(outcome.stopMessage, "CalcMixedTempAndSalinity: combinedMass is non-positive");
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{" CalcMixedTempAndSalinity:  combinedMass =   0.000000E+00",
                                                         "    combinedMass must be positive."}));
}

TEST(TransferWater, WaterQualityMixesByVolumeAndTotalsOnRequest) {
  Layer source = Scratch({{502, 10.0f}, {507, 1000.0f}, {510, 2.0f}, {511, 2000.0f}}, kWQ);
  Layer target = Scratch({}, kWQ);
  for (int j = 1; j <= 4; ++j) Set(source, j, 10.0f * static_cast<float>(j));
  source.TotsAttrib[0] = 7.0f;
  // The list names columns 1 and 3 only, and the last argument asks for the totals to be mixed as
  // well.
  TransferWater(source, target, kVolConc, 1.0f, true);
  // The new volume is the 1000 kg moved divided by the density at 10 degrees, not exactly 1, so
  // the expected concentrations are amounts divided by it.
  const float newVol = LAYERVOLUME(target);
  EXPECT_FLOAT_EQ(Value(target, 1), 1.0f * 10.0f / newVol);
  EXPECT_FLOAT_EQ(Value(target, 3), 1.0f * 30.0f / newVol);
  EXPECT_EQ(Value(target, 2), 0.0f);  // not advected
  EXPECT_EQ(Value(target, 4), 0.0f);  // the extinction column is not in the list
  EXPECT_FLOAT_EQ(Value(target, 5), 7.0f / newVol);
  // Giving water away lowers the source's volume but not its concentration, so the second transfer
  // below can start from the same values.
  EXPECT_EQ(Value(source, 1), 10.0f);

  Layer noTotals = Scratch({}, kWQ);
  TransferWater(source, noTotals, kVolConc, 0.5f);
  EXPECT_EQ(Value(noTotals, 5), 0.0f);
}

TEST(MixingRules, CombineAndSplit) {
  Layer a = Scratch({{502, 10.0f}, {503, 0.01f}, {511, 300.0f}}, kWQ);
  Layer b = Scratch({{502, 20.0f}, {503, 0.02f}, {511, 100.0f}}, kWQ);
  float t = 0.0f;
  float s = 0.0f;
  // Weighted by mass: (300 x 10 + 100 x 20) / 400 = 12.5 degrees, and (300 x 0.01 + 100 x 0.02) /
  // 400 = 0.0125 salinity.
  CalcMixedTempAndSalinity(a, b, t, s);
  EXPECT_FLOAT_EQ(t, 12.5f);
  EXPECT_FLOAT_EQ(s, 0.0125f);

  Set(a, 1, 4.0f);
  Set(b, 1, 8.0f);
  Set(b, 2, 5.0f);
  // The arguments are the combined volume, then each layer after its own volume; the result goes
  // into the second layer. A combined volume of 0 cannot be divided by, hence the separate rule.
  COMBINEWQATTRIBS(0.0f, 1.0f, a, 1.0f, b, kVolConc);
  EXPECT_EQ(Value(b, 1), 4.0f);  // no combined volume: layer1's concentration
  Set(b, 1, 8.0f);
  // (1 x 4 + 3 x 8) / 4 = 7. Column 2 is not in the list, so b keeps its 5 there.
  COMBINEWQATTRIBS(4.0f, 1.0f, a, 3.0f, b, kVolConc);
  EXPECT_FLOAT_EQ(Value(b, 1), 7.0f);
  EXPECT_EQ(Value(b, 2), 5.0f);

  Set(a, 510, 2.0f);
  Set(b, 510, 3.0f);
  // The two volumes passed are those before the split; those after it are read from the layers
  // (510). Here they are equal, so the concentrations do not change.
  SPLITWQATTRIBS(2.0f, 3.0f, a, b, kVolConc);
  EXPECT_EQ(Value(a, 1), 4.0f);
  // Layer a goes from 1 to 2 cubic metres, so 4 becomes 4 x 1 / 2 = 2; b goes from 6 to 3, so 7
  // becomes 7 x 6 / 3 = 14.
  SPLITWQATTRIBS(1.0f, 6.0f, a, b, kVolConc);
  EXPECT_FLOAT_EQ(Value(a, 1) * 2.0f, 4.0f * 1.0f);  // amount kept
  EXPECT_FLOAT_EQ(Value(b, 1) * 3.0f, 7.0f * 6.0f);
  EXPECT_EQ(Value(b, 2), 5.0f);
  Set(a, 510, 0.0f);
  SPLITWQATTRIBS(1.0f, 1.0f, a, b, kVolConc);  // an empty layer keeps its values
  EXPECT_FLOAT_EQ(Value(a, 1), 2.0f);
}

TEST(TransferWater, AnySequenceOfTransfersKeepsMassHeatSaltAndConstituents) {
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  constexpr int kLayers = 6;
  std::vector<Layer> layers;
  for (int i = 0; i < kLayers; ++i) {
    const float temp = 2.0f + 25.0f * unit(rng);
    const float sal = 0.035f * unit(rng);
    const float vol = 1.0f + 50.0f * unit(rng);
    const float density = trutilities::Density(sal, temp);
    layers.push_back(Scratch({{502, temp}, {503, sal}, {507, density}, {510, vol}, {511, vol * density},
                              {513, 1.0e5f * unit(rng)}},
                             kWQ));
    for (int j = 1; j <= 4; ++j) Set(layers.back(), j, 10.0f * unit(rng));
  }
  // Sums are kept in double so that rounding in the adding up does not hide or imitate a loss.
  // Volume is not among them: it is derived again from mass and density at each mix, so it is not
  // conserved.
  struct Totals {
    double mass = 0, heat = 0, salt = 0;
    std::array<double, 2> amount{};
  };
  auto totals = [&] {
    Totals t;
    for (const Layer& l : layers) {
      t.mass += LAYERMASS(l);
      t.heat += static_cast<double>(LAYERMASS(l)) * LAYERTEMPTURE(l);
      t.salt += static_cast<double>(LAYERMASS(l)) * LAYERSALINITY(l);
      for (std::size_t c = 0; c < kVolConc.size(); ++c) {
        t.amount[c] += static_cast<double>(LAYERVOLUME(l)) * Value(l, kVolConc[c]);
      }
    }
    return t;
  };
  const Totals before = totals();
  for (int step = 0; step < 400; ++step) {
    const int from = static_cast<int>(unit(rng) * kLayers) % kLayers;
    // With a draw below 1 the offset from the source is 1 to 5, so a layer is not paired with
    // itself: from 5, the largest offset gives 10 % 6 = 4.
    const int to = (from + 1 + static_cast<int>(unit(rng) * (kLayers - 1))) % kLayers;
    Layer& source = layers[static_cast<std::size_t>(from)];
    // Whole-layer transfers leave layers with no mass. Drawing from one into another empty layer
    // would stop the run with a non-positive combined mass.
    if (LAYERMASS(source) <= 0.0f) continue;
    const float share = unit(rng);
    // Shares below 0.1 take the whole layer instead, so the sequence also covers emptied sources
    // and, later, empty targets.
    if (share < 0.1f) {
      TransferWater(source, layers[static_cast<std::size_t>(to)], kVolConc);
    } else {
      TransferWater(source, layers[static_cast<std::size_t>(to)], kVolConc, share * LAYERVOLUME(source));
    }
  }
  const Totals after = totals();
  EXPECT_NEAR(after.mass, before.mass, 1e-5 * before.mass);
  EXPECT_NEAR(after.heat, before.heat, 1e-5 * before.heat);
  EXPECT_NEAR(after.salt, before.salt, 1e-5 * before.salt);
  for (std::size_t c = 0; c < kVolConc.size(); ++c) {
    EXPECT_NEAR(after.amount[c], before.amount[c], 1e-4 * before.amount[c]);
  }
}

TEST(VolConcColumns, RunsOfConsecutiveColumnsInListOrder) {
  auto runs = [](std::vector<int> cols) {
    std::vector<std::pair<int, int>> out;
    for (const ColumnRun& r : ColumnRuns(cols)) out.emplace_back(r.first, r.count);
    return out;
  };
  using Runs = std::vector<std::pair<int, int>>;
  EXPECT_EQ(runs({}), Runs{});
  EXPECT_EQ(runs({1, 2, 3, 4, 5}), (Runs{{1, 5}}));
  EXPECT_EQ(runs({1, 2, 4, 5, 9}), (Runs{{1, 2}, {4, 2}, {9, 1}}));
  // Only the previous number plus one extends a run. The second 3 is not 4, so it opens a new run,
  // which 4 then extends; 2 opens the last.
  EXPECT_EQ(runs({3, 3, 4, 2}), (Runs{{3, 1}, {3, 2}, {2, 1}}));  // repeats and descents start a new run
}

// Every operation on the columns mixed by volume gives, bit for bit, with
// the list cut into runs what it gives working the list column by column,
// whatever the list holds: gaps, repeats, and numbers the layers lack.
TEST(VolConcColumns, RunsWorkEveryOperationAsTheListColumnByColumn) {
  const WQShape wq{true, 20, 2, 20};
  const std::vector<std::vector<int>> lists = {
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
      {2, 3, 4, 7, 8, 9, 10, 11, 15},
      {5, 5, 6, 7, 3},
      {-1, 0, 1, 2, 18, 19, 20, 21, 22, 40},
      {},
      // One run: the usual list, and single runs that start before the
      // first column or end past the last.
      {1, 2, 3},
      {-1, 0, 1, 2},
      {18, 19, 20, 21, 22},
  };
  auto filled = [&](float seed) {
    Layer l = Scratch({{502, 6.0f + seed}, {503, 0.001f * seed}, {507, 1000.5f}, {510, 3.0f + seed},
                       {511, 1000.5f * (3.0f + seed)}, {513, 2.0e4f}},
                      wq);
    // Most of these values have no exact binary form, so a change in the order of the arithmetic
    // can show in the last bits.
    for (int j = 1; j <= 20; ++j) l.WQAttrib[j - 1] = 0.37f * seed + 1.1f * static_cast<float>(j) / 7.0f;
    for (int k = 0; k < 2; ++k) l.TotsAttrib[k] = seed + static_cast<float>(k);
    return l;
  };
  auto bits = [](const Layer& l) {
    // The totals lie directly after the constituents in memory, so one stretch of numWQ + numTots
    // floats covers both.
    std::vector<float> v(l.WQAttrib, l.WQAttrib + l.numWQ + l.numTots);
    v.insert(v.end(), l.PhysAttrib, l.PhysAttrib + kNumPhysAttribs);
    return v;
  };
  // The same operations, once with each form of the list.
  auto work = [&](const VolConcCols& cols) {
    Layer a = filled(1.0f);
    Layer b = filled(2.0f);
    Layer c = filled(3.0f);
    AddValue(a, kVolConcWQ, 0.3f, cols);
    MultiplyValue(b, kVolConcWQ, 1.0f / 3.0f, cols);
    COMBINEWQATTRIBS(4.7f, 1.3f, a, 3.1f, b, cols, true);
    // A combined volume of 0 takes the branch that copies the first layer's concentrations, so
    // that path is compared too.
    COMBINEWQATTRIBS(0.0f, 1.3f, b, 3.1f, c, cols);
    // The split divides by the volume stored in the layer, so it must be set first: a's listed
    // values are scaled by 1.7 / 2.9. It also leaves enough water for the transfer of 1.1 below.
    Set(a, kVolume, 2.9f);
    SPLITWQATTRIBS(1.7f, 2.3f, a, b, cols);
    TransferWater(a, c, cols, 1.1f, true);
    return std::vector<std::vector<float>>{bits(a), bits(b), bits(c)};
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(testing::PrintToString(list));
    const auto runs = ColumnRuns(list);
    const auto byColumn = work(VolConcCols(list));
    const auto byRun = work(VolConcCols(list, runs));
    for (std::size_t i = 0; i < byColumn.size(); ++i) {
      ASSERT_EQ(byRun[i].size(), byColumn[i].size());
      for (std::size_t k = 0; k < byRun[i].size(); ++k) {
        // Comparing bit patterns tells 0 from -0 and lets identical NaNs match, neither of which
        // == on floats does.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(byRun[i][k]), std::bit_cast<std::uint32_t>(byColumn[i][k]))
            << "layer " << i << " value " << k;
      }
    }
  }
}

TEST(ExchangeThroughParcels, AnswersAsFourTransfersThroughEmptiedWorkLayers) {
  RunLogCapture log;
  trutilities::DensityMemo memo;
  memo.Allocate();
  struct Case {
    float tA, sA, rhoA, vA, mA, pA;
    float tB, sB, rhoB, vB, mB, pB;
    float volume;
  };
  // In the last case 3.9 cubic metres at density 1000 asks for 3900 kg from layers holding 3000
  // and 3500, so each gives all its mass.
  const Case cases[] = {
      // A warm layer over a cold, saltier one at depth.
      {4.1f, 0.0002f, 1000.1f, 7.3f, 7300.7f, 3.0e5f, 17.9f, 0.0001f, 998.6f, 5.1f, 5092.9f, 2.0e5f, 0.37f},
      // Nothing to exchange; and the whole of the smaller layer.
      {6.0f, 0.0f, 999.9f, 2.0f, 1999.8f, 1.0e5f, 9.0f, 0.0f, 999.8f, 3.0f, 2999.4f, 5.0e4f, 0.0f},
      {6.0f, 0.0f, 999.9f, 2.0f, 1999.8f, 1.0e5f, 9.0f, 0.0f, 999.8f, 3.0f, 2999.4f, 5.0e4f, 2.0f},
      // Layers lighter than their densities say give up no more than they hold.
      {12.5f, 0.0003f, 1000.0f, 4.0f, 3000.0f, 0.0f, 3.5f, 0.0f, 1000.0f, 4.0f, 3500.0f, 8.0e4f, 3.9f},
  };
  for (const Case& c : cases) {
    auto layers = [&] {
      return std::array<Layer, 2>{
          Scratch({{502, c.tA}, {503, c.sA}, {507, c.rhoA}, {510, c.vA}, {511, c.mA}, {513, c.pA}}),
          Scratch({{502, c.tB}, {503, c.sB}, {507, c.rhoB}, {510, c.vB}, {511, c.mB}, {513, c.pB}})};
    };
    auto plain = layers();
    Layer lower = Scratch({});
    Layer upper = Scratch({});
    // Both withdrawals must come before either return. Otherwise the second parcel would be drawn
    // from water already mixed with the first, and the exchange would depend on its order.
    TransferWater(memo, plain[0], lower, {}, c.volume);
    TransferWater(memo, plain[1], upper, {}, c.volume);
    // With no volume given, each work layer is emptied into the opposite layer.
    TransferWater(memo, upper, plain[0], {});
    TransferWater(memo, lower, plain[1], {});
    auto parcels = layers();
    ExchangeThroughParcels(memo, parcels[0], parcels[1], c.volume);
    for (int l = 0; l < 2; ++l) {
      for (int k = 0; k < kNumPhysAttribs; ++k) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(parcels[l].PhysAttrib[k]),
                  std::bit_cast<std::uint32_t>(plain[l].PhysAttrib[k]))
            << "volume " << c.volume << " layer " << l << " value " << k;
      }
    }
  }
  // With water quality the work layers carry the constituents: each layer's
  // values, constituents and totals included, are the transfers' to the bit,
  // and so are the work layers' constituents, whatever they held before.
  const VolConcCols volConc(kVolConc);
  for (const Case& c : cases) {
    auto layers = [&] {
      std::array<Layer, 2> pair{
          Scratch({{502, c.tA}, {503, c.sA}, {507, c.rhoA}, {510, c.vA}, {511, c.mA}, {513, c.pA}}, kWQ),
          Scratch({{502, c.tB}, {503, c.sB}, {507, c.rhoB}, {510, c.vB}, {511, c.mB}, {513, c.pB}}, kWQ)};
      for (int k = 0; k < 4; ++k) {
        pair[0].WQAttrib[k] = 1.7f + 3.1f * static_cast<float>(k);
        pair[1].WQAttrib[k] = 0.013f * static_cast<float>(k + 1);
      }
      // Neither route is asked to mix totals, so this non-zero value must come through unchanged.
      pair[0].TotsAttrib[1] = 5.0f;
      return pair;
    };
    auto plain = layers();
    Layer lower = Scratch({}, kWQ);
    Layer upper = Scratch({}, kWQ);
    TransferWater(memo, plain[0], lower, volConc, c.volume);
    TransferWater(memo, plain[1], upper, volConc, c.volume);
    TransferWater(memo, upper, plain[0], volConc);
    TransferWater(memo, lower, plain[1], volConc);
    auto parcels = layers();
    Layer workA = Scratch({{502, 30.0f}, {510, 9.0f}}, kWQ);
    Layer workB = Scratch({}, kWQ);
    // Leftovers that would show if reused: a NaN spreads through any sum it enters. Columns 2 and
    // 4 are not in the list, yet must end as in the fresh work layers, so overwriting the listed
    // columns alone is not enough.
    std::fill_n(workA.WQAttrib, 4, -2.5f);
    std::fill_n(workB.WQAttrib, 4, std::numeric_limits<float>::quiet_NaN());
    ExchangeThroughParcels(memo, parcels[0], parcels[1], c.volume, volConc, workA, workB);
    const auto same = [&](const float* got, const float* want, int count, const char* what) {
      for (int k = 0; k < count; ++k) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(want[k]))
            << "volume " << c.volume << " " << what << " value " << k;
      }
    };
    for (int l = 0; l < 2; ++l) {
      same(parcels[l].PhysAttrib, plain[l].PhysAttrib, kNumPhysAttribs, l == 0 ? "a" : "b");
      same(parcels[l].WQAttrib, plain[l].WQAttrib, 4, l == 0 ? "a's constituents" : "b's constituents");
      same(parcels[l].TotsAttrib, plain[l].TotsAttrib, 2, l == 0 ? "a's totals" : "b's totals");
    }
    same(workA.WQAttrib, lower.WQAttrib, 4, "lower work layer's constituents");
    same(workB.WQAttrib, upper.WQAttrib, 4, "upper work layer's constituents");
  }
  // A volume the layer does not hold stops as the transfer does.
  auto plain = Scratch({{507, 1000.0f}, {510, 1.0f}, {511, 1000.0f}});
  Layer empty = Scratch({});
  const auto expected = Capture([&] { TransferWater(memo, plain, empty, {}, 1.5f); });
  // The plain transfer has just written the same report, which would otherwise be counted with the
  // exchange's own.
  log.clear();
  auto a = Scratch({{507, 1000.0f}, {510, 1.0f}, {511, 1000.0f}});
  auto b = Scratch({{507, 1000.0f}, {510, 2.0f}, {511, 2000.0f}});
  // Layer b could supply 1.5 but a holds only 1, so the report names a's volume, and it appears
  // once.
  const auto outcome = Capture([&] { ExchangeThroughParcels(memo, a, b, 1.5f); });
  EXPECT_EQ(outcome.stopMessage, expected.stopMessage);
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{
                " ***! FATAL ERROR:  TransferWater:  source volume =   1.000000E+00   xferVol =   1.500000E+00",
                "     transfer volume < 0  OR  transfer volume > source volume"}));
}
