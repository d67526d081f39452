// Grazing of the zooplankton groups. A group's grazing rate saturates with
// its unweighted available food F (every prey with a positive preference,
// counted whole, twice above a preference of 1 ...), and is shared among the
// prey by the preference-weighted food F2: between the grazing and the
// zooplankton step the group's column of WQ3F holds G / F2, so that
// (G / F2) x preference x available prey is what the group takes from that
// prey, and the parts add up to G. Phytoplankton count as carbon (biomass x
// Ycc / phytoUnitFactor); only the part of a prey above its threshold is
// available.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <span>
#include <string>

#include "common/stop.hpp"
#include "common/widevectors.hpp"

#include "wq/biology/peluna_3dbiology_consumers.hpp"
#include "wq/biology/peluna_3dbiology_phytoresponses.hpp"
#include "wq/biology/peluna_3dbiology_responses.hpp"
#include "wq/biology/peluna_3dbiology_zoo.hpp"
#include "wq/biology/peluna_3dbiology_zoowide.hpp"
#include "wq/biology/peluna_3dbiology_zooseries.hpp"
#include "wq/core/peluna_temperature_cache.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace peluna_3dbiology {

namespace {

// Counts a prey N times in the unweighted food, N the smallest integer not
// below its preference.
float Unweighted(float pref) { return std::ceil(pref); }
float Weighted(float pref) { return pref; }

// Sums over the prey of group zg at every listed cell, in the fixed prey
// order (phytoplankton, zooplankton, bacteria, organic pools),
// weight(preference) x available amount; phytoplankton amounts are turned
// into carbon after the weighting. out[j][k] is the sum at cells[k] under
// weight[j]: one sweep over the prey serves every weighting.
template <std::size_t N>
void Food(std::array<std::span<float>, N> out, peluna::Model& m, int zg, Cells cells,
          std::array<float (*)(float), N> weight) {
  // Each prey's column taken once: the table's look-up would otherwise work
  // out each row's place anew.
  auto& a3d = m.WQ3D.a3d;
  const auto& cols = m.cols;
  const auto& z = m.params.zoop;
  const auto& minPrey = m.zoo.minPrey;
  const int zs = zg - 1;
  const std::size_t n = cells.size();
  for (auto o : out) std::fill(o.begin(), o.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  auto weights = [&](float pref) {
    std::array<float, N> w{};
    for (std::size_t j = 0; j < N; ++j) w[j] = weight[j](pref);
    return w;
  };
  // One prey over every cell: each sum takes its terms in the prey order.
  // The loops over the cells are unrolled by four: their bodies are short
  // next to the count and the test of the loop.
  auto add = [&](int column, float threshold, const std::array<float, N>& w) {
    const peluna::StridedView prey = a3d.Column(column);
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) {
      const float a = prey[static_cast<std::size_t>(cells[k])] - threshold;
      if (a > 0.0f) {
        for (std::size_t j = 0; j < N; ++j) out[j][k] += w[j] * a;
      }
    }
  };
  for (std::size_t p = 0; p < cols.colPhyto.size(); ++p) {
    const int pg = m.config.aphy[p];
    const auto w = weights(z.PzPHY(pg - 1, zs));
    const float Ycc = m.params.biocon.Ycc[static_cast<std::size_t>(pg - 1)];
    const float f = m.phyto.phytoUnitFactor;
    const peluna::StridedView prey = a3d.Column(cols.colPhyto[p]);
    const float threshold = minPrey[peluna::kPreyPhyto];
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) {
      const float a = prey[static_cast<std::size_t>(cells[k])] - threshold;
      if (a > 0.0f) {
        for (std::size_t j = 0; j < N; ++j) out[j][k] += w[j] * a * Ycc / f;
      }
    }
  }
  for (std::size_t q = 0; q < cols.colZoop.size(); ++q) {
    add(cols.colZoop[q], minPrey[peluna::kPreyZoop], weights(z.PzZOO(m.config.azoo[q] - 1, zs)));
  }
  if (m.sw.simBacteria) add(cols.colBAC, minPrey[peluna::kPreyBac], weights(z.PzBAC[static_cast<std::size_t>(zs)]));
  for (std::size_t pool = 0; pool < cols.colPOC.size(); ++pool) {
    add(cols.colPOC[pool], minPrey[peluna::kPreyPOC], weights(z.PzPOC(static_cast<int>(pool), zs)));
  }
}

using consumers::Saturation;

// A block of prey lanes and its lane mask.
typedef float Lanes __attribute__((vector_size(sizeof(float) * peluna::ZooWork::kGrazingBlock)));
typedef std::int32_t LaneMask __attribute__((vector_size(sizeof(float) * peluna::ZooWork::kGrazingBlock)));

// A preference of a group number that names no group (a selection left
// at 0) is 0.
float PreferenceFor(int preyGroup, int group, int preyCount, auto table) {
  if (group < 1 || group > static_cast<int>(peluna::kNumZooGroupNumbers) || preyGroup < 1 || preyGroup > preyCount) {
    return 0.0f;
  }
  return table(preyGroup - 1, group - 1);
}

// The diet of the selected group at the time-series cell (shares of the
// weighted food D of the last listed group) and the specific rate of every
// group on the selected phytoplankton group, one row of ZoopGrazing.WC.
void WriteDiet(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, float D) {
  auto& files = m.zoo.files;
  if (files.grazingWC == nullptr) return;
  const auto& cols = m.cols;
  const auto& z = m.params.zoop;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const int c = cells[ts];
  const int zs = m.config.zs;
  auto& v = m.zoo.work.shares;
  std::size_t n = 0;
  auto PzPHY = [&](int r, int col) { return z.PzPHY(r, col); };
  auto PzZOO = [&](int r, int col) { return z.PzZOO(r, col); };
  for (std::size_t p = 0; p < cols.colPhyto.size(); ++p) {
    const int pg = m.config.aphy[p];
    v[n++] = m.WQ3D.a3d(c, cols.colPhyto[p]) * PreferenceFor(pg, zs, 7, PzPHY) *
             m.params.biocon.Ycc[static_cast<std::size_t>(pg - 1)] / m.phyto.phytoUnitFactor;
  }
  for (std::size_t q = 0; q < cols.colZoop.size(); ++q) {
    v[n++] = m.WQ3D.a3d(c, cols.colZoop[q]) * PreferenceFor(m.config.azoo[q], zs, 5, PzZOO);
  }
  const bool zsValid = zs >= 1 && zs <= static_cast<int>(peluna::kNumZooGroupNumbers);
  v[n++] = m.sw.simBacteria && zsValid ? m.WQ3D.a3d(c, cols.colBAC) * z.PzBAC[static_cast<std::size_t>(zs - 1)] : 0.0f;
  for (std::size_t k = 0; k < n; ++k) v[k] = D == 0.0f ? 0.0f : v[k] / D;
  m.zoo.series.tsBacShare = v[n - 1];
  files.line.clear();
  ffmt::FormatWriter row(files.row, files.line);
  row << in.modelTime << m.zoo.series.tsFoodSat;
  for (std::size_t k = 0; k < n; ++k) row << v[k];
  for (std::size_t q = 0; q < cols.colZoop.size(); ++q) {
    row << m.WQ3F.a3d(static_cast<int>(ts), cols.colZoop[q]) * PreferenceFor(m.config.gs, m.config.azoo[q], 7, PzPHY);
  }
  row.End();
  *files.grazingWC << files.line;
}

// The prey of group zg (position i of the configured groups) in the fixed
// prey order (phytoplankton, zooplankton, bacteria, organic pools), with
// their weights in the unweighted and weighted food sums and in the carbon
// flux; the refractory pool and bacteria rows of the flux stay 0 when they
// are not simulated. Returns the number of phytoplankton, which lead.
std::size_t ListPrey(peluna::Model& m, std::size_t i, int zg) {
  const auto& cols = m.cols;
  const auto& z = m.params.zoop;
  const auto& minPrey = m.zoo.minPrey;
  const int zs = zg - 1;
  const std::size_t nzoo = cols.colZoop.size(), nphy = cols.colPhyto.size();
  const auto first = static_cast<std::size_t>(m.WQ3D.a3d.firstCol());
  auto& prey = m.zoo.work.grazingPrey;
  prey.clear();
  auto& w = m.zoo.work;
  const std::size_t lanes = nphy + nzoo + 1 + cols.colPOC.size();
  if (lanes > w.grazingFlux.size()) {
    const std::size_t padded = (lanes + w.kGrazingBlock - 1) / w.kGrazingBlock * w.kGrazingBlock;
    for (auto* v : {&w.grazingAvail, &w.grazingFluxWeight, &w.grazingFlux}) v->resize(padded);
  }
  for (auto* v : {&w.grazingAvail, &w.grazingFluxWeight, &w.grazingFlux}) std::fill(v->begin(), v->end(), 0.0f);
  auto add = [&](int column, float threshold, float pref, float fluxWeight, std::size_t row, float Ycc = 0.0f) {
    peluna::ZooGrazingPrey p;
    p.Ycc = Ycc;
    p.at = static_cast<std::size_t>(column) - first;
    p.threshold = threshold;
    p.unweighted = Unweighted(pref);
    p.weighted = Weighted(pref);
    p.fluxRow = i + nzoo * row;
    w.grazingFluxWeight[prey.size()] = fluxWeight;
    prey.push_back(p);
  };
  for (std::size_t p = 0; p < nphy; ++p) {
    const int pg = m.config.aphy[p];
    const float pref = z.PzPHY(pg - 1, zs);
    const float Ycc = m.params.biocon.Ycc[static_cast<std::size_t>(pg - 1)];
    add(cols.colPhyto[p], minPrey[peluna::kPreyPhyto], pref, pref * Ycc / m.phyto.phytoUnitFactor, p, Ycc);
  }
  for (std::size_t q = 0; q < nzoo; ++q) {
    const float pref = z.PzZOO(m.config.azoo[q] - 1, zs);
    add(cols.colZoop[q], minPrey[peluna::kPreyZoop], pref, pref, nphy + q);
  }
  if (m.sw.simBacteria) {
    const float pref = z.PzBAC[static_cast<std::size_t>(zs)];
    add(cols.colBAC, minPrey[peluna::kPreyBac], pref, pref, nphy + nzoo + 2);
  }
  for (std::size_t pool = 0; pool < cols.colPOC.size(); ++pool) {
    const float pref = z.PzPOC(static_cast<int>(pool), zs);
    add(cols.colPOC[pool], minPrey[peluna::kPreyPOC], pref, pref, nphy + nzoo + pool);
  }
  return nphy;
}


#ifdef PELUNA_ZOO_WIDE
// What one group's cell loop needs: the state at the listed cells (rowIndex),
// the prey of the pass and the group's constants; out: the food sums, the
// rate per weighted food, and what is available of each prey by cell.
struct GrazingBlockArgs {
  const float* state;
  const std::int32_t* rowIndex;
  const peluna::ZooGrazingPrey* prey;
  std::size_t nphy, nprey, n;
  std::size_t zAt;
  const float* fT;
  float ki, Kj, unitFactor;
  float* food;
  float* weightedFood;
  float* rate;
  float* availByCell;  // prey p at cell k: availByCell[p * stride + k]
  std::size_t stride;
  // With the carbon flux: the cells, their thickness and the prey's flux
  // weights; availByCell then ends with what the group takes of each prey
  // at each cell, 0 where nothing is available.
  const int* cells;
  const float* DZ;
  const float* fluxWeight;
};

// The cell loop of a group eight cells at a time, each cell's sums taken in
// the prey order and its arithmetic in the order of the one-cell loop, so
// that every value is the same; a prey with nothing available is passed
// over by a select.
__attribute__((target("avx2"))) void GrazingCellsWide(const GrazingBlockArgs& g) {
  using peluna_zoo_wide::kWide;
  const __m256 zero = _mm256_setzero_ps();
  const __m256 unitFactor = _mm256_set1_ps(g.unitFactor);
  const __m256 ki = _mm256_set1_ps(g.ki), Kj = _mm256_set1_ps(g.Kj);
  for (std::size_t k = 0; k < g.n; k += kWide) {
    const bool whole = k + kWide <= g.n;
    const __m256i mask = whole ? _mm256_set1_epi32(-1) : peluna_zoo_wide::TailMask(g.n);
    const __m256i at = _mm256_maskload_epi32(g.rowIndex + k, mask);
    const auto gather = [&](std::size_t column) __attribute__((target("avx2"))) {
      return _mm256_mask_i32gather_ps(zero, g.state + column, at, _mm256_castsi256_ps(mask), 4);
    };
    __m256 unweighted = zero, weighted = zero;
    for (std::size_t p = 0; p < g.nprey; ++p) {
      const peluna::ZooGrazingPrey& q = g.prey[p];
      const __m256 a = _mm256_sub_ps(gather(q.at), _mm256_set1_ps(q.threshold));
      _mm256_storeu_ps(g.availByCell + p * g.stride + k, a);
      const __m256 some = _mm256_cmp_ps(a, zero, _CMP_GT_OQ);
      __m256 u = _mm256_mul_ps(_mm256_set1_ps(q.unweighted), a);
      __m256 v = _mm256_mul_ps(_mm256_set1_ps(q.weighted), a);
      if (p < g.nphy) {
        // Phytoplankton count as carbon, turned so after the weighting.
        const __m256 Ycc = _mm256_set1_ps(q.Ycc);
        u = _mm256_div_ps(_mm256_mul_ps(u, Ycc), unitFactor);
        v = _mm256_div_ps(_mm256_mul_ps(v, Ycc), unitFactor);
      }
      unweighted = _mm256_blendv_ps(unweighted, _mm256_add_ps(unweighted, u), some);
      weighted = _mm256_blendv_ps(weighted, _mm256_add_ps(weighted, v), some);
    }
    _mm256_storeu_ps(g.food + k, unweighted);
    _mm256_storeu_ps(g.weightedFood + k, weighted);
    // Saturation(unweighted, Kj), then the rate per weighted food.
    const __m256 KF = _mm256_add_ps(Kj, unweighted);
    const __m256 saturation =
        _mm256_and_ps(_mm256_cmp_ps(KF, zero, _CMP_NEQ_UQ), _mm256_div_ps(unweighted, KF));
    const __m256 G = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(ki, gather(g.zAt)), _mm256_loadu_ps(g.fT + k)),
                                   saturation);
    const __m256 r = _mm256_and_ps(_mm256_cmp_ps(weighted, zero, _CMP_NEQ_UQ), _mm256_div_ps(G, weighted));
    _mm256_storeu_ps(g.rate + k, r);
    if (g.fluxWeight != nullptr) {
      const __m256i cell = _mm256_maskload_epi32(g.cells + k, mask);
      const __m256 dz = _mm256_mask_i32gather_ps(zero, g.DZ, cell, _mm256_castsi256_ps(mask), 4);
      for (std::size_t p = 0; p < g.nprey; ++p) {
        float* const at = g.availByCell + p * g.stride + k;
        const __m256 a = _mm256_loadu_ps(at);
        const __m256 term = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(a, r), _mm256_set1_ps(g.fluxWeight[p])), dz);
        _mm256_storeu_ps(at, _mm256_and_ps(_mm256_cmp_ps(a, zero, _CMP_GT_OQ), term));
      }
    }
  }
}

// totals[p] += taken[p * stride + k] for k = 0, 1, ... n - 1 in turn, for
// every prey p < nprey (at most eight, offsets within int): each prey's sum
// in its lane, so each is taken in the cells' order as one by one.
__attribute__((target("avx2"))) void AddTakenWide(float* totals, const float* taken, std::size_t stride,
                                                  std::size_t nprey, std::size_t n) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(nprey)), lane);
  const __m256i at = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(stride)));
  const __m256 zero = _mm256_setzero_ps();
  __m256 total = _mm256_maskload_ps(totals, mask);
  for (std::size_t k = 0; k < n; ++k) {
    total = _mm256_add_ps(total, _mm256_mask_i32gather_ps(zero, taken + k, at, _mm256_castsi256_ps(mask), 4));
  }
  _mm256_maskstore_ps(totals, mask, total);
}
#endif
}  // namespace

void ZOOPGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, std::optional<int> j) {
  const auto& cols = m.cols;
  const int nzoo = static_cast<int>(cols.colZoop.size());
  if (nzoo == 0 || !m.sw.simPhyto || !m.sw.simNutrients) return;
  auto& F = m.WQ3F.a3d;
  const std::size_t n = cells.size();
  if (m.zoo.work.T.size() < n || m.zoo.work.rowAt.size() < n) {
    zlt::Stop("ZOOPGRAZING:  " + std::to_string(n) + " cells listed, work arrays set up for " +
              std::to_string(m.zoo.work.T.size()));
  }

  const auto food = std::span<float>(m.zoo.work.food).first(n);
  if (j) {
    const int zg = m.config.azoo[static_cast<std::size_t>(*j)];
    const int cZ = cols.colZoop[static_cast<std::size_t>(*j)];
    Food<1>({food}, m, zg, cells, {Weighted});
    const peluna::StridedView rate = F.Column(cZ);
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) rate[k] *= food[k];
    return;
  }

  // Group by group, cell by cell: one sweep over the cell's row of the state
  // sums the unweighted food, which saturates the grazing rate, and the
  // weighted food, which shares it out; the rate then gives what the group
  // takes from each prey, summed over the cells for the carbon flux file.
  // The sums read the state alone, so no group's pass changes another's.
  auto& w = m.zoo.work;
  auto fT = std::span<float>(w.a).first(n), sat = std::span<float>(w.b).first(n);
  const auto weightedFood = std::span<float>(w.c).first(n);  // of the last listed group, kept for inspection
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const auto& z = m.params.zoop;
  const bool flux = m.zoo.files.carbonFluxWC != nullptr;
  if (flux) std::fill(w.carbonFlux.begin(), w.carbonFlux.end(), 0.0f);
  const float* const state = m.WQ3D.a3d.data();
  const auto rowLength = static_cast<std::size_t>(m.WQ3D.a3d.cols());
  const float unitFactor = m.phyto.phytoUnitFactor;
  const auto DZ = in.DZ;
  // Eight cells at a time where the processor can, on the listed cells'
  // places in the state: set up by the zooplankton step for its own gathers.
  [[maybe_unused]] const bool wide = ListRows(m, cells);
  float D = 0.0f;  // weighted food of the last listed group at the time-series cell
  for (int i = 0; i < nzoo; ++i) {
    const int zg = m.config.azoo[static_cast<std::size_t>(i)];
    const auto s = static_cast<std::size_t>(zg - 1);
    const int cZ = cols.colZoop[static_cast<std::size_t>(i)];
    const std::size_t nphy = ListPrey(m, static_cast<std::size_t>(i), zg);
    peluna::ZooGrazingPrey* const prey = w.grazingPrey.data();
    const std::size_t nprey = w.grazingPrey.size();
    float* const avail = w.grazingAvail.data();
    const float* const fluxWeight = w.grazingFluxWeight.data();
    float* const fluxTotal = w.grazingFlux.data();
    const std::size_t blocks = (nprey + w.kGrazingBlock - 1) / w.kGrazingBlock * w.kGrazingBlock;
    // Kept per cell while its temperature stays, shared down a run of
    // cells at one temperature; theta^(T - 20) of a changed temperature
    // is left for the phytoplankton groups of the step that share the
    // theta.
    const auto& tp = m.params.temperature;
    const int tSlot = peluna_params::kTempSlotZoo + zg - 1;
    ListedResponsesByEight(fT, m.zoo.temperatureFactors.grazing[s], peluna_utilities::TemperatureKeyOf(tp, tSlot),
                           cells, in.temperature, [&](float t) { return peluna_utilities::FTNKept(tp, tSlot, t); });
    // The total grazing rate G, left as the rate per unit of weighted food.
    // The group's constants and columns are taken once: a store into the
    // step record could otherwise be, to the compiler, a store into them.
    const float ki = z.ki[s], Kj = z.Kj[s];
    const std::size_t zAt = static_cast<std::size_t>(cZ - m.WQ3D.a3d.firstCol());
    const peluna::StridedView rate = F.Column(cZ);
#ifdef PELUNA_ZOO_WIDE
    if (wide && w.grazingAvailByCell.size() >= nprey * w.laneStride) {
      const GrazingBlockArgs args{state,
                                  w.rowIndex.data(),
                                  prey,
                                  nphy,
                                  nprey,
                                  n,
                                  zAt,
                                  fT.data(),
                                  ki,
                                  Kj,
                                  unitFactor,
                                  food.data(),
                                  weightedFood.data(),
                                  w.grazingRate.data(),
                                  w.grazingAvailByCell.data(),
                                  w.laneStride,
                                  cells.data(),
                                  DZ.data(),
                                  flux ? fluxWeight : nullptr};
      GrazingCellsWide(args);
      const float* const r = w.grazingRate.data();
      peluna_zoo_wide::ScatterStrided(F.data() + (cZ - F.firstCol()), static_cast<std::size_t>(F.cols()), r, n);
      if (ts < n) D = weightedFood[ts];
      // What the group takes from each prey, summed over the cells in their
      // order: each prey's total is its own sum, so a prey at a time gives
      // the same totals as a cell at a time (a prey with nothing available
      // adds 0, which leaves a total begun at +0 as it was).
      if (flux && nprey <= peluna_zoo_wide::kWide) {
        AddTakenWide(fluxTotal, w.grazingAvailByCell.data(), w.laneStride, nprey, n);
      } else if (flux) {
        for (std::size_t p = 0; p < nprey; ++p) {
          const float* const taken = w.grazingAvailByCell.data() + p * w.laneStride;
          float total = fluxTotal[p];
#pragma GCC unroll 8
          for (std::size_t k = 0; k < n; ++k) total += taken[k];
          fluxTotal[p] = total;
        }
      }
    } else
#endif
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<std::size_t>(cells[k]);
      const float* const row = state + c * rowLength;
      // Phytoplankton count as carbon, turned so after the weighting.
      float unweighted = 0.0f, weighted = 0.0f;
      for (std::size_t p = 0; p < nphy; ++p) {
        const float a = row[prey[p].at] - prey[p].threshold;
        avail[p] = a;
        if (a > 0.0f) {
          const float Ycc = prey[p].Ycc;
          unweighted += prey[p].unweighted * a * Ycc / unitFactor;
          weighted += prey[p].weighted * a * Ycc / unitFactor;
        }
      }
      for (std::size_t p = nphy; p < nprey; ++p) {
        const float a = row[prey[p].at] - prey[p].threshold;
        avail[p] = a;
        if (a > 0.0f) {
          unweighted += prey[p].unweighted * a;
          weighted += prey[p].weighted * a;
        }
      }
      food[k] = unweighted;
      weightedFood[k] = weighted;
      const float Z = row[zAt];
      const float G = ki * Z * fT[k] * Saturation(unweighted, Kj);
      const float r = weighted != 0.0f ? G / weighted : 0.0f;
      rate[k] = r;
      if (k == ts) D = weighted;
      // What the group takes from each prey, a block of prey at a time:
      // a prey with nothing available adds 0, which leaves its total as it
      // was (a total begun at +0 never becomes -0).
      if (flux) {
        const float dz = DZ[c];
        for (std::size_t p = 0; p < blocks; p += w.kGrazingBlock) {
          Lanes a, weight, total;
          std::memcpy(&a, avail + p, sizeof a);
          std::memcpy(&weight, fluxWeight + p, sizeof weight);
          std::memcpy(&total, fluxTotal + p, sizeof total);
          const LaneMask taken = a > 0.0f;
          const Lanes term = a * r * weight * dz;
          total += std::bit_cast<Lanes>(std::bit_cast<LaneMask>(term) & taken);
          std::memcpy(fluxTotal + p, &total, sizeof total);
        }
      }
    }
    if (flux) {
      for (std::size_t p = 0; p < nprey; ++p) w.carbonFlux[prey[p].fluxRow] = fluxTotal[p];
    }
    // The food saturation on print steps.
    if (in.isPrintStep && ts < n) {
      const float saturation = Saturation(food[ts], z.Kj[s]);
      if (zg == m.config.zs) m.zoo.series.tsFoodSat = saturation;
      m.zoo.series.foodSatTS[s] = saturation;
    }
    if (in.isPrintStep && m.config.itsf) {
      for (std::size_t k = 0; k < n; ++k) sat[k] = Saturation(food[k], z.Kj[s]);
      m.zoo.series.foodSatMean[s] = zooseries::ListMean(m, sat, cells);
    }
  }
  if (in.isPrintStep && ts < n) WriteDiet(m, in, cells, D);
  if (flux) consumers::WriteRow(*m.zoo.files.carbonFluxWC, m.zoo.files.row, m.zoo.files.line, in.modelTime, w.carbonFlux);
}

}  // namespace peluna_3dbiology
