// The zooplankton step: each configured group respires, is eaten by fish and
// other zooplankton, grazes detritus, bacteria, phytoplankton and
// zooplankton, loses part of its food to messy feeding and faecal pellets,
// dies and excretes, and ends the step at its fixed nitrogen and phosphorus
// contents per unit carbon by excreting the surplus nutrient (or the carbon
// a short nutrient cannot hold). Carbon, nitrogen and phosphorus leave the
// prey and reach the organic pools, the sediment pellet buffer and the
// inorganic carbon in equal amounts, so that the step conserves them except
// at the minimum biomass.
//
// Rates into WQ3F are per day (the chemistry applies them over the step);
// the group's own column ends with the change of its biomass over the step.
//
// Loops over the listed cells whose bodies are a few loads, products and
// stores are unrolled by four: there the count and the test of the loop cost
// about as much as the body. The loops take the columns of the tables as
// strided views once per call and read each value of a cell once into a
// local: to the compiler a store into one float array may be a store into
// any other, after which every value would be loaded (and worked out) again.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <type_traits>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology_consumers.hpp"
#include "wq/biology/peluna_3dbiology_responses.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/biology/peluna_3dbiology_zoo.hpp"
#include "wq/biology/peluna_3dbiology_zooseries.hpp"
#include "wq/core/peluna_temperature_cache.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"

namespace peluna_3dbiology {

using stages::DebugText;
using stages::First;
using stages::StageLine;

namespace {

// Carbon per unit phosphorus and per unit nitrogen of grazed bacteria.
constexpr float kBacteriaCtoP = 17.41f;
constexpr float kBacteriaCtoN = 7.714f;
constexpr std::size_t kGroupNameWidth = 50;

// One group's pass: its position, number and the arrays of the pass.
struct Pass {
  int i = 0;    // position in azoo, 0-based
  int g = 1;    // group number
  int col = 0;  // state column
  std::size_t slot() const { return static_cast<std::size_t>(g - 1); }
};

void ClearZooTotals(peluna::StepFluxTotals& t) {
  t.zooPOCGrazCell = {0.0f, 0.0f};
  t.zooO2Cell = t.zooO2Mean = t.zooDICCell = t.zooDICMean = 0.0f;
  t.zooNCell = t.zooNMean = t.zooPCell = t.zooPMean = 0.0f;
  t.zooBacGrazCell = t.zooBacGrazMean = 0.0f;
  t.zooFaecalNCell = t.zooFaecalPCell = t.zooPOCCell = t.zooNSpareCell = 0.0f;
}

// Stage 1: respiration, with the oxygen it uses and the inorganic carbon it
// releases.
void Respiration(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  auto resp = First(w.respLoss, n), Z = First(w.Z, n);
  // As ZOOPRESPIRATION, kept per cell while its temperature stays, shared
  // down a run of cells at one temperature.
  const auto& z = m.params.zoop;
  const std::array<std::uint32_t, 2> key{std::bit_cast<std::uint32_t>(z.krz[p.slot()]),
                                         std::bit_cast<std::uint32_t>(z.vZ[p.slot()])};
  // A group near its minimum biomass respires nothing: no rate to take.
  const float minbio = m.hw.minbioZ;
  const double krz = z.krz[p.slot()];
  const peluna_utilities::ThetaPower vZ(z.vZ[p.slot()]);
  ListedResponses(resp, m.zoo.temperatureFactors.respiration[p.slot()], key, cells, in.temperature,
                  [krz, &vZ](float T) { return ZooRespirationRate(krz, vZ, T); },
                  [&](std::size_t k) { return Z[k] > 2.0f * minbio; });
  auto& F = m.WQ3F.a3d;
  const float YOC = m.params.oxygen.YOC;
  const bool dic = m.sw.simInorganicC;
  for (std::size_t k = 0; k < n; ++k) resp[k] = Z[k] > 2.0f * minbio ? resp[k] * Z[k] : 0.0f;
  // One pass over the cells: each touches the row of its own cell only.
  const peluna::StridedView toDO = F.Column(m.cols.colDO);
  if (dic) {
    const peluna::StridedView toDIC = F.Column(m.cols.colDIC);
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) {
      const float x = resp[k];
      toDO[k] -= x * YOC;
      toDIC[k] += x;
    }
  } else {
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) toDO[k] -= resp[k] * YOC;
  }
  const float dt = m.run.DTday;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (in.isPrintStep && ts < n) {
    // The respiration loss is already carbon per day: the totals take it
    // over the step, not once more times the biomass. Every group adds to
    // them, the one of the series or not.
    auto& flux = m.phyto.flux;
    const float x = resp[ts] * dt;
    flux.zooO2Cell -= x * YOC;
    flux.zooDICCell += x;
    if (m.config.itsf) {
      const float mean = zooseries::ListMean(m, resp, cells) * dt;
      flux.zooO2Mean -= mean * YOC;
      flux.zooDICMean += mean;
    }
  }
  auto& acc = m.phyto.acc;
  if (acc.respiration) {
    for (std::size_t k = 0; k < n; ++k) acc.CMR[static_cast<std::size_t>(cells[k])] += resp[k] * dt;
  }
  StageLine(m, "respiration/salinity and O2/CO2 increment OK");
}

// Stage 2: what fish and zooplankton eat of the group, by the grazing rates
// they had before the zooplankton step began.
void Predation(peluna::Model& m, Cells cells, const Pass& p) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  auto pred = First(w.predLoss, n), Z = First(w.Z, n);
  const float minZ = m.zoo.minPrey[peluna::kPreyZoop];
  std::fill(pred.begin(), pred.end(), 0.0f);
  const auto& F = m.WQ3F.a3d;
  for (std::size_t j = 0; j < m.cols.colFish.size(); ++j) {
    const float pref = m.params.fish.PfZOO(p.g - 1, m.config.afsh[j] - 1);
    for (std::size_t k = 0; k < n; ++k) {
      if (Z[k] > minZ) pred[k] = (Z[k] - minZ) * F(static_cast<int>(k), m.cols.colFish[j]) * pref + pred[k];
    }
  }
  for (std::size_t q = 0; q < m.cols.colZoop.size(); ++q) {
    const float pref = m.params.zoop.PzZOO(p.g - 1, m.config.azoo[q] - 1);
    const float* saved = w.savedPressure.data() + q * n;
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) {
      if (Z[k] > minZ) pred[k] = (Z[k] - minZ) * saved[k] * pref + pred[k];
    }
  }
  const float dt = m.run.DTday;
  const float IP = m.params.zoop.IPZcon[p.slot()], IN = m.params.zoop.INZcon[p.slot()];
  for (std::size_t k = 0; k < n; ++k) {
    w.zoopP[k] -= pred[k] * dt * IP;
    w.zoopN[k] -= pred[k] * dt * IN;
  }
  StageLine(m, "predation by fish and other zooplankton OK");
}

// Stage 3: grazing on the particulate organic pools and on bacteria, which
// no other process charges, with the nutrients of what is grazed.
void DetritalGrazing(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const auto& z = m.params.zoop;
  const float az = z.az[p.slot()];
  const float dt = m.run.DTday;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const bool print = in.isPrintStep && ts < n;
  auto s = First(w.s, n), dG = First(w.detritalGrazing, n);
  auto zoopP = First(w.zoopP, n), zoopN = First(w.zoopN, n), foodP = First(w.foodP, n), foodN = First(w.foodN, n);
  const peluna::StridedView rate = F.Column(p.col);
  std::fill(dG.begin(), dG.end(), 0.0f);
  const float minPOC = m.zoo.minPrey[peluna::kPreyPOC];
  for (std::size_t pool = 0; pool < cols.colPOC.size(); ++pool) {
    const int poc = cols.colPOC[pool];
    const float pref = z.PzPOC(static_cast<int>(pool), p.g - 1);
    const peluna::StridedView stock = a3d.Column(poc), change = F.Column(poc);
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) {
      const float grazed = std::max((stock[static_cast<std::size_t>(cells[k])] - minPOC) * rate[k] * pref, 0.0f);
      s[k] = grazed;
      change[k] -= grazed;
      dG[k] += grazed;
    }
    if (print) m.phyto.flux.zooPOCGrazCell[pool] -= dt * s[ts];
  }
  if (m.sw.simBacteria) {
    const float minBac = m.zoo.minPrey[peluna::kPreyBac];
    const float pref = z.PzBAC[p.slot()];
    const peluna::StridedView stock = a3d.Column(cols.colBAC), change = F.Column(cols.colBAC);
    for (std::size_t k = 0; k < n; ++k) {
      const float grazed = std::min(-((stock[static_cast<std::size_t>(cells[k])] - minBac) * rate[k] * pref), 0.0f);
      s[k] = grazed;
      change[k] += grazed;
      const float gainedP = grazed * dt / kBacteriaCtoP * az, gainedN = grazed * dt / kBacteriaCtoN * az;
      zoopP[k] -= gainedP;
      zoopN[k] -= gainedN;
      foodP[k] -= gainedP;
      foodN[k] -= gainedN;
    }
    if (print) {
      // The bacteria the group takes (negative), as a rate per day: the
      // bacteria's series print the grazing as a rate, unlike the
      // particulate carbon grazed over the step.
      auto& flux = m.phyto.flux;
      flux.zooBacGrazCell += s[ts];
      if (m.config.itsf) flux.zooBacGrazMean += zooseries::ListMean(m, s, cells);
    }
  }
  // Each particulate pool gives nutrients in proportion to its share of the
  // particulate nutrient, scaled by the carbon grazed from both pools.
  const bool refractory = m.sw.simRefractory && cols.colPOC.size() > peluna::kRefractory;
  // A pool's columns: labile, then refractory (the labile one again when
  // refractory matter is off, never read then).
  struct Pools {
    peluna::StridedView stock[2], change[2];
  };
  auto pools = [&](const std::vector<int>& c) {
    const int r = refractory ? c[peluna::kRefractory] : c[peluna::kLabile];
    return Pools{{a3d.Column(c[peluna::kLabile]), a3d.Column(r)}, {F.Column(c[peluna::kLabile]), F.Column(r)}};
  };
  const Pools poc = pools(cols.colPOC), pop = pools(cols.colPOP), pon = pools(cols.colPON);
  // Phosphorus and nitrogen in one pass over the cells, the pass written
  // out for either setting of the refractory pools.
  auto pass = [&](auto withRefractory) {
    constexpr bool both = decltype(withRefractory)::value;
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<std::size_t>(cells[k]);
      float pocSum = poc.stock[0][c];
      if constexpr (both) pocSum += poc.stock[1][c];
      if (!(pocSum > 0.0f)) continue;
      const float grazed = dG[k];
      auto nutrient = [&](const Pools& nut, std::span<float> zoop, std::span<float> food) {
        const float labile = nut.stock[0][c];
        float nutSum = labile;
        float refr = 0.0f;
        if constexpr (both) {
          refr = nut.stock[1][c];
          nutSum += refr;
        }
        const float gained = nutSum / pocSum * grazed * dt * az;
        zoop[k] += gained;
        nut.change[0][k] -= labile / pocSum * grazed;
        if constexpr (both) nut.change[1][k] -= refr / pocSum * grazed;
        food[k] += gained;
      };
      nutrient(pop, zoopP, foodP);
      nutrient(pon, zoopN, foodN);
    }
  };
  if (refractory) {
    pass(std::true_type{});
  } else {
    pass(std::false_type{});
  }
  StageLine(m, "detrital grazing OK");
}

// Stages 4 and 5: the nitrogen and phosphorus of grazed phytoplankton and
// zooplankton, whose carbon their own steps take away.
void PreyNutrients(peluna::Model& m, Cells cells, const Pass& p) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  auto& a3d = m.WQ3D.a3d;
  const auto& z = m.params.zoop;
  const auto& ph = m.params.phyto;
  const float az = z.az[p.slot()];
  const float dt = m.run.DTday;
  const float f = m.phyto.phytoUnitFactor;
  const float minPhy = m.zoo.minPrey[peluna::kPreyPhyto];
  auto zoopP = First(w.zoopP, n), zoopN = First(w.zoopN, n), foodP = First(w.foodP, n), foodN = First(w.foodN, n);
  const peluna::StridedView rate = m.WQ3F.a3d.Column(p.col);
  // What one cell gives of a nutrient: at the fixed content per biomass
  // without a store, at the cell's store ratio with one.
  struct Content {
    bool stored = false;
    peluna::StridedView store;
    float fixed = 0.0f;
  };
  auto contentOf = [&](int storeIdx, const std::vector<int>& storeCols, float fixed) {
    Content c;
    c.stored = storeIdx != 0;
    if (c.stored) c.store = a3d.Column(storeCols[static_cast<std::size_t>(storeIdx - 1)]);
    c.fixed = fixed;
    return c;
  };
  for (std::size_t q = 0; q < cols.colPhyto.size(); ++q) {
    const int pg = m.config.aphy[q];
    const auto ps = static_cast<std::size_t>(pg - 1);
    const float pref = z.PzPHY(pg - 1, p.g - 1);
    const peluna::StridedView biomass = a3d.Column(cols.colPhyto[q]);
    const Content P = contentOf(m.phyto.IP.of(pg), cols.colIP, ph.IPcon[ps]);
    const Content N = contentOf(m.phyto.IN.of(pg), cols.colIN, ph.INcon[ps]);
    // Phosphorus and nitrogen in one pass over the cells, written out apart
    // for a group without stores, whose contents are both fixed.
    auto pass = [&](auto fixedOnly) {
      for (std::size_t k = 0; k < n; ++k) {
        const auto c = static_cast<std::size_t>(cells[k]);
        const float B = biomass[c];
        const float W = rate[k];
        // The head of the fixed-content product, the same for both nutrients.
        const float head = dt * (B - minPhy) * W * pref;
        auto take = [&](const Content& content) {
          float taken;
          if (decltype(fixedOnly)::value || !content.stored) {
            taken = head * content.fixed / f;
          } else {
            const float store = content.store[c];
            taken = B != 0.0f ? pref * (B - minPhy) * W * (store / B) * dt : 0.0f;
          }
          return std::max(taken, 0.0f) * az;
        };
        const float takenP = take(P), takenN = take(N);
        zoopP[k] += takenP;
        foodP[k] += takenP;
        zoopN[k] += takenN;
        foodN[k] += takenN;
      }
    };
    if (!P.stored && !N.stored) {
      pass(std::true_type{});
    } else {
      pass(std::false_type{});
    }
  }
  StageLine(m, "phytoplankton grazing OK");
  const float minZ = m.zoo.minPrey[peluna::kPreyZoop];
  for (std::size_t q = 0; q < cols.colZoop.size(); ++q) {
    const int gq = m.config.azoo[q];
    const auto qs = static_cast<std::size_t>(gq - 1);
    const float pref = z.PzZOO(gq - 1, p.g - 1);
    const float IP = z.IPZcon[qs], IN = z.INZcon[qs];
    const peluna::StridedView prey = a3d.Column(cols.colZoop[q]);
    for (std::size_t k = 0; k < n; ++k) {
      const float W = rate[k];
      const float Zq = prey[static_cast<std::size_t>(cells[k])];
      const float takenP = std::max((Zq - minZ) * W * pref * IP * dt, 0.0f) * az;
      const float takenN = std::max((Zq - minZ) * W * pref * IN * dt, 0.0f) * az;
      zoopP[k] += takenP;
      foodP[k] += takenP;
      zoopN[k] += takenN;
      foodN[k] += takenN;
    }
  }
  StageLine(m, "zooplankton grazing OK");
}

// Stage 6: the total grazing rate, the assimilated growth and the nutrient
// to carbon ratios of the assimilated food.
void Production(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  ZOOPGRAZING(m, in, cells, p.i);
  const float az = m.params.zoop.az[p.slot()];
  const float dt = m.run.DTday;
  auto gg = First(w.grossGrowth, n);
  const peluna::StridedView rate = m.WQ3F.a3d.Column(p.col);
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) gg[k] = rate[k] * az;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (in.isPrintStep && ts < n) m.zoo.series.grossGrowth = gg[ts];
  auto foodP = First(w.foodP, n), foodN = First(w.foodN, n);
  for (std::size_t k = 0; k < n; ++k) {
    const float g = gg[k];
    if (g > 0.0f) {
      const float assimilated = g * dt;
      foodP[k] = foodP[k] / assimilated;
      foodN[k] = foodN[k] / assimilated;
    } else {
      foodP[k] = 0.0f;
      foodN[k] = 0.0f;
    }
  }
  StageLine(m, "production/grazing OK");
}

// Stages 7 and 8: the food that is never assimilated, and the faecal
// pellets, partly kept in the water and partly laid on the sediment.
void MessyFeedingAndPellets(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  auto& F = m.WQ3F.a3d;
  const auto& z = m.params.zoop;
  const float az = z.az[p.slot()];
  const float dt = m.run.DTday;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const bool print = in.isPrintStep && ts < n;
  const int poc = cols.colPOC[peluna::kLabile], pop = cols.colPOP[peluna::kLabile];
  const int pon = cols.colPON[peluna::kLabile];
  auto gg = First(w.grossGrowth, n), messy = First(w.messyLoss, n), faecal = First(w.faecalLoss, n);
  auto rP = First(w.foodP, n), rN = First(w.foodN, n);
  auto& flux = m.phyto.flux;

  const peluna::StridedView toPOC = F.Column(poc), toPOP = F.Column(pop), toPON = F.Column(pon);

  // Each pass over the cells touches the rows of its own cell only.
  for (std::size_t k = 0; k < n; ++k) messy[k] = (1.0f - az) * gg[k] / az;
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) {
    const float x = messy[k], P = rP[k], N = rN[k];
    toPOC[k] += x;
    toPOP[k] += x * P;
    toPON[k] += x * N;
  }
  if (print) flux.zooPOCCell += dt * messy[ts];
  StageLine(m, "messy feeding OK");

  const float fsed = z.PzBOD[p.slot()];  // share of the pellets laid on the sediment
  const float kfz = z.kfz[p.slot()];
  auto zoopP = First(w.zoopP, n), zoopN = First(w.zoopN, n);
  for (std::size_t k = 0; k < n; ++k) faecal[k] = kfz * gg[k];
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) {
    const float x = faecal[k], P = rP[k], N = rN[k];
    toPOC[k] += (1.0f - fsed) * x;
    toPOP[k] += x * P * (1.0f - fsed);
    toPON[k] += x * N * (1.0f - fsed);
    zoopP[k] -= x * dt * P;
    zoopN[k] -= x * dt * N;
  }
  if (print) flux.zooPOCCell += (1.0f - fsed) * faecal[ts] * dt;
  // Pellet buffer: carbon, nitrogen and phosphorus laid over the step, per
  // unit bed area of the sediment point (the sediment integrals take the
  // buffer times that area into the settled store).
  auto& buf = m.WQ3F.buf;
  const int nfsh = static_cast<int>(cols.colFish.size());
  const peluna::StridedView toC = buf.Column(nfsh + 1), toN = buf.Column(nfsh + 2), toP = buf.Column(nfsh + 3);
  for (std::size_t k = 0; k < n; ++k) {
    const auto c = static_cast<std::size_t>(cells[k]);
    const auto sp = static_cast<std::size_t>(in.bot2sed[c]);
    const float dz = in.DZ[c];
    const float x = faecal[k], P = rP[k], N = rN[k];
    const float perArea = consumers::PelletDepth(m, in, c, sp);
    if (perArea > 0.0f) {
      const float laid = fsed * x * dt * perArea;
      toC[sp] += laid;
      toN[sp] += laid * N;
      toP[sp] += laid * P;
    } else {
      // A point without bed takes nothing: the pellets stay in the water.
      toPOC[k] += fsed * x;
      toPOP[k] += fsed * x * P;
      toPON[k] += fsed * x * N;
    }
    if (print && k == ts) {
      const float d = dt * fsed * x * dz;
      flux.zooFaecalNCell += d * N;
      flux.zooFaecalPCell += d * P;
    }
  }
  StageLine(m, "zoop poopy-doop OK");
}

// Stages 9 and 10: mortality into the labile particulate pools at the
// group's fixed contents, and excretion of dissolved organic carbon.
void MortalityAndExcretion(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  auto& F = m.WQ3F.a3d;
  const auto& z = m.params.zoop;
  const auto s = p.slot();
  const float dt = m.run.DTday;
  auto Z = First(w.Z, n), T = First(w.T, n), fS = First(w.s, n), mort = First(w.mortLoss, n);
  ZOOPSALINITY(fS, m, p.g, First(w.S, n));
  const float minbio = m.hw.minbioZ;
  // vZ^(T-20) in single precision, kept per cell while its temperature stays.
  const float vZ = z.vZ[s];
  auto& power = m.zoo.temperatureFactors.mortality[s];
  power.Rekey(std::bit_cast<std::uint32_t>(vZ));
  const auto response = [vZ](float t) { return std::pow(vZ, t - 20.0f); };
  for (std::size_t k = 0; k < n; ++k) {
    mort[k] = Z[k] > 2.0f * minbio
                  ? static_cast<float>(power.At(static_cast<std::size_t>(cells[k]), T[k], response)) * z.kmz[s] *
                        Z[k] * fS[k]
                  : 0.0f;
  }
  const int poc = cols.colPOC[peluna::kLabile], pop = cols.colPOP[peluna::kLabile];
  const int pon = cols.colPON[peluna::kLabile];
  const float IP = z.IPZcon[s], IN = z.INZcon[s];
  const peluna::StridedView toPOC = F.Column(poc), toPOP = F.Column(pop), toPON = F.Column(pon);
  auto zoopP = First(w.zoopP, n), zoopN = First(w.zoopN, n);
  // One pass: each cell's terms touch the rows of that cell only.
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) {
    const float x = mort[k];
    toPOC[k] += x;
    toPOP[k] += x * IP;
    toPON[k] += x * IN;
    zoopP[k] -= x * dt * IP;
    zoopN[k] -= x * dt * IN;
  }
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (in.isPrintStep && ts < n) m.phyto.flux.zooPOCCell += mort[ts] * dt;
  StageLine(m, "zoop mortality & POM contribution OK");

  auto excr = First(w.excrLoss, n), gg = First(w.grossGrowth, n);
  const peluna::StridedView toDOC = F.Column(cols.colDOC[peluna::kLabile]);
  const float kez = z.kez[s];
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) {
    const float x = kez * gg[k];
    excr[k] = x;
    toDOC[k] += x;
  }
  StageLine(m, "zoop excretion & DOC contribution OK");
}

// Stages 11 and 12: the new biomass, then the excretion that keeps the
// group at its fixed nitrogen and phosphorus contents.
void BiomassAndNutrientExcretion(peluna::Model& m, Cells cells, const Pass& p) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  auto& F = m.WQ3F.a3d;
  const auto& z = m.params.zoop;
  const auto s = p.slot();
  const float dt = m.run.DTday;
  const float minbio = m.hw.minbioZ;
  auto Z = First(w.Z, n), Zn = First(w.Znew, n);
  // The biomass the step's gains and losses leave, before any floor.
  auto unfloored = [&](std::size_t k) {
    return Z[k] + (w.grossGrowth[k] - w.faecalLoss[k] - w.excrLoss[k] - w.respLoss[k] - w.mortLoss[k] -
                   w.predLoss[k]) * dt;
  };
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) Zn[k] = unfloored(k);
  auto& acc = m.zoo.acc;
  if (acc.production) {
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<std::size_t>(cells[k]);
      acc.GZP[c] += dt * w.grossGrowth[k];
      acc.NZP[c] += (w.grossGrowth[k] - w.faecalLoss[k] - w.excrLoss[k] - w.respLoss[k] - w.mortLoss[k]) * dt;
    }
  }
  // The minimum biomass stands for death by lack of oxygen too. The oxygen
  // column and the group's limit are taken once.
  const peluna::StridedView oxygen = m.WQ3D.a3d.Column(cols.colDO);
  const float DOmz = z.DOmz[s];
  auto floored = [&](std::size_t k) {
    return unfloored(k) < minbio || oxygen[static_cast<std::size_t>(cells[k])] <= DOmz;
  };
  for (std::size_t k = 0; k < n; ++k) {
    if (floored(k)) Zn[k] = minbio;
  }
  StageLine(m, "biomass change OK");

  const int don = cols.colDON[peluna::kLabile], dop = cols.colDOP[peluna::kLabile];
  const int doc = cols.colDOC[peluna::kLabile];
  const float IN = z.INZcon[s], IP = z.IPZcon[s];
  const consumers::FixedContents fixed{doc, don, dop, IN, IP, dt};
  const peluna::StridedView toDOC = F.Column(doc), toDON = F.Column(don), toDOP = F.Column(dop);
  // What the minimum adds or removes comes from and goes to no other pool:
  // it goes into the floor ledger of the group's column (the nitrogen and
  // phosphorus with it at the group's contents), the entry held over the loop.
  peluna_utilities::ColumnFloorLedger ledger(m.WQ3D, m.grid.DWQ, m.run.DriverID, p.col);
  // Each cell's rates are worked on in locals and stored once.
  for (std::size_t k = 0; k < n; ++k) {
    const float DON0 = toDON[k], DOP0 = toDOP[k], DOC0 = toDOC[k];
    float DON = DON0, DOP = DOP0, DOC = DOC0;
    const float heldN = w.zoopN[k], heldP = w.zoopP[k];
    if (Zn[k] > 2.0f * minbio) {
      float eN = 0.0f, eP = 0.0f, B = Zn[k];
      consumers::KeepFixedContents(DOC, DON, DOP, fixed, heldN, heldP, B, eN, eP);
      Zn[k] = B;
      w.excessN[k] = eN;
      w.excessP[k] = eP;
    } else {
      // A group at or near its minimum biomass keeps what its nitrogen and
      // phosphorus in hand can hold and hands the rest back; then the
      // minimum, where it applies, makes up the difference.
      const float kept = consumers::HandBackNearMinimum(DOC, DON, DOP, fixed, heldN, heldP, unfloored(k));
      const float ends = floored(k) || kept < minbio ? minbio : kept;
      if (ends != kept) ledger.Count(cells[k], ends - kept);
      Zn[k] = ends;
    }
    toDOC[k] = DOC;
    toDON[k] = DON;
    toDOP[k] = DOP;
    w.excretedN[k] = (DON - DON0) * dt;
    w.excretedP[k] = (DOP - DOP0) * dt;
    w.excretedC[k] = (DOC - DOC0) * dt + w.excrLoss[k] * dt;
  }
  ledger.Close();
  if (acc.excretion) {
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<std::size_t>(cells[k]);
      acc.ZOONEX[c] += w.excretedN[k];
      acc.ZOOPEX[c] += w.excretedP[k];
      acc.ZOOCEX[c] += w.excretedC[k];
    }
  }
  StageLine(m, "zoop nutrient excretion: IN and IP maintained OK");
}

}  // namespace

void SETUP_ZOOPLANKTON(peluna::Model& m) {
  const auto rows = static_cast<std::size_t>(std::max(m.WQ3D.a3d.rows(), 0));
  m.zoo.work.Resize(rows, m.cols.colZoop.size(), m.cols.colPhyto.size());
  m.zoo.temperatureFactors.Size(rows);
}

void ZOOPLANKTON(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  const std::size_t nzoo = m.cols.colZoop.size();
  if (w.Z.size() < n || w.savedPressure.size() < n * nzoo) {
    zlt::Stop("ZOOPLANKTON:  " + std::to_string(n) + " cells listed, work arrays set up for " +
              std::to_string(w.Z.size()));
  }
  DebugText(m, "Start zooplankton calculation");
  ClearZooTotals(m.phyto.flux);
  auto& F = m.WQ3F.a3d;
  for (std::size_t q = 0; q < nzoo; ++q) {
    const peluna::StridedView rate = F.Column(m.cols.colZoop[q]);
    float* const saved = w.savedPressure.data() + q * n;
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) saved[k] = rate[k];
  }
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) {
    const auto c = static_cast<std::size_t>(cells[k]);
    w.T[k] = in.temperature[c];
    w.S[k] = in.salinity[c];
  }
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const bool print = in.isPrintStep && ts < n;
  for (std::size_t i = 0; i < nzoo; ++i) {
    Pass p;
    p.i = static_cast<int>(i);
    p.g = m.config.azoo[i];
    p.col = m.cols.colZoop[i];
    const auto s = p.slot();
    for (auto* v : {&w.zoopP, &w.zoopN, &w.foodP, &w.foodN, &w.detritalGrazing, &w.grossGrowth, &w.messyLoss,
                    &w.faecalLoss, &w.mortLoss, &w.excrLoss, &w.excessN, &w.excessP, &w.excretedC, &w.excretedN,
                    &w.excretedP, &w.s}) {
      std::fill(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    }
    const auto& z = m.params.zoop;
    // The biomass column, the contents and the arrays taken once, each
    // cell's biomass read once.
    {
      const peluna::StridedView biomass = m.WQ3D.a3d.Column(p.col);
      const float IP = z.IPZcon[s], IN = z.INZcon[s];
      auto Z = First(w.Z, n), zoopP = First(w.zoopP, n), zoopN = First(w.zoopN, n);
#pragma GCC unroll 4
      for (std::size_t k = 0; k < n; ++k) {
        const float B = biomass[static_cast<std::size_t>(cells[k])];
        Z[k] = B;
        zoopP[k] = IP * B;
        zoopN[k] = IN * B;
      }
    }
    if (print && (m.zoo.zsDefaulted || p.g == m.config.zs)) {
      auto& flux = m.phyto.flux;
      const float Zts = w.Z[ts];
      flux.zooNCell += z.INZcon[s] * Zts;
      flux.zooPCell += z.IPZcon[s] * Zts;
      if (m.config.itsf) {
        auto content = First(w.a, n);
        for (std::size_t k = 0; k < n; ++k) content[k] = z.INZcon[s] * w.Z[k];
        flux.zooNMean += zooseries::ListMean(m, content, cells);
        for (std::size_t k = 0; k < n; ++k) content[k] = z.IPZcon[s] * w.Z[k];
        flux.zooPMean += zooseries::ListMean(m, content, cells);
      }
    }
    if (m.debug.file != nullptr && m.debug.currentStep > 0) {
      std::string_view name = m.zoo.groupNames[s];
      name = name.substr(0, std::min(name.size(), kGroupNameWidth));
      auto& out = *m.debug.file;
      out << "  start group " << ffmt::I(p.g, 2) << " : " << name;
      for (std::size_t k = name.size(); k < kGroupNameWidth; ++k) out << ' ';
      out << '\n';
    }
    Respiration(m, in, cells, p);
    Predation(m, cells, p);
    DetritalGrazing(m, in, cells, p);
    PreyNutrients(m, cells, p);
    Production(m, in, cells, p);
    MessyFeedingAndPellets(m, in, cells, p);
    MortalityAndExcretion(m, in, cells, p);
    BiomassAndNutrientExcretion(m, cells, p);
    zooseries::GroupRows(m, in, cells, i);
    // The step record takes the change of the biomass over the step.
    const peluna::StridedView change = F.Column(p.col);
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) change[k] = w.Znew[k] - w.Z[k];
  }
  zooseries::BiomassRow(m, in, cells);
  DebugText(m, "Zooplankton OK");
  DebugText(m, "");
}

}  // namespace peluna_3dbiology
