// Losses and gains of a phytoplankton group's carbon in one step: the
// resuspension of settled cells, respiration with its photorespiration and
// salinity terms, the net carbon fixed, the inorganic carbon it takes from
// the water (never more than the cell holds) and the oxygen it produces.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>

#include "common/widevectors.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/biology/peluna_3dbiology_phytoresponses.hpp"
#include "wq/biology/peluna_3dbiology_responses.hpp"
#include "wq/chemistry/peluna_nutrients_theta.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/core/peluna_temperature_cache.hpp"
#include "wq/core/peluna_utilities_resuspension.hpp"

namespace peluna_3dbiology {

using stages::First;
using stages::ListMean;
using stages::DebugText;

namespace {

constexpr int kFreshwaterClass = 0;
constexpr int kMarineClass = 1;
constexpr int kEstuarineClass = 2;
constexpr float kExhaustedCarbon = 1.0e-10f;  // mg C/L fixed where inorganic carbon runs out
constexpr int kFirstDiatom = 6;  // groups 6 and 7 hold silica

// Limitation rising from B at zero salinity to 1 at the optimum Sop.
float RisingToOptimum(float S, float Sop, float Bep) {
  return (Bep - 1.0f) * S * S / (Sop * Sop) - 2.0f * (Bep - 1.0f) * S / Sop + Bep;
}

#ifdef PELUNA_PHYTO_WIDE_GATHER
// The inorganic carbon's column of the step record (by list position) and
// of the state (by cell), each from its first row, a row `stride` apart.
struct CarbonColumns {
  float* rate;
  std::size_t rateStride;
  const float* stock;
  std::size_t stockStride;
};

// The rates of the listed cells k .. k + 7 less the carbon P they fix, into
// left; false, with nothing written, where one of them would run out of
// inorganic carbon within the step (its stock below -left dt).
__attribute__((target("avx2"))) bool CarbonLeftEight(const CarbonColumns& c, std::size_t k, const float* P,
                                                     const int* cells, float dt, float* left) {
  const __m256i rows =
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(k)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256 before =
      _mm256_i32gather_ps(c.rate, _mm256_mullo_epi32(rows, _mm256_set1_epi32(static_cast<int>(c.rateStride))), 4);
  const __m256 r = _mm256_sub_ps(before, _mm256_loadu_ps(P + k));
  const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + k));
  const __m256 stock =
      _mm256_i32gather_ps(c.stock, _mm256_mullo_epi32(at, _mm256_set1_epi32(static_cast<int>(c.stockStride))), 4);
  const __m256 needed = _mm256_mul_ps(_mm256_xor_ps(r, _mm256_set1_ps(-0.0f)), _mm256_set1_ps(dt));
  if (_mm256_movemask_ps(_mm256_cmp_ps(stock, needed, _CMP_LT_OQ)) != 0) return false;
  _mm256_store_ps(left, r);
  return true;
}
#endif

// Respiration rate kr vR^(T-20) [1/day].
double RespirationRate(double kr, const peluna_utilities::ThetaPower& vR, float T) { return kr * vR(T); }

// In one pass over n cells (each cell's terms touch that cell alone; the
// arrays do not overlap): the respiration resp with photorespiration in
// proportion to growth where krp > 0, none at or below the minimum biomass
// minB, times the salinity limitation sal; then the net carbon fixed per day
// P = (growth - fres resp) Ycc B / f.
ZLT_WIDE_VECTORS
void RespirationAndFixedCarbon(float* __restrict resp, float* __restrict P, const float* __restrict growth,
                               const float* __restrict B, const float* __restrict sal, std::size_t n, float krp,
                               float minB, float fres, float Ycc, float f) {
  const bool photo = krp > 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    float r = resp[k];
    r = stages::Pick(photo && growth[k] > 0.0f, growth[k] * krp + r, r);
    r = stages::Pick(B[k] <= minB, 0.0f, r);
    r = r * sal[k];
    resp[k] = r;
    P[k] = (growth[k] - fres * r) * Ycc * B[k] / f;
  }
}

}  // namespace

RespirationCacheType& RespirationCache(peluna::Model& m, int i) {
  const auto& ph = m.params.phyto;
  auto slot = [&](int j) { return static_cast<std::size_t>(m.config.aphy[static_cast<std::size_t>(j)] - 1); };
  auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
  const std::size_t s = slot(i);
  for (int j = 0; j < i; ++j) {
    const std::size_t e = slot(j);
    if (bits(ph.kr[e]) == bits(ph.kr[s]) && bits(ph.vR[e]) == bits(ph.vR[s])) {
      return m.phyto.temperatureFactors.respiration[e];
    }
  }
  return m.phyto.temperatureFactors.respiration[s];
}

void PHYTORESPIRATION(std::span<float> out, const peluna::Model& m, int g, std::span<const float> T) {
  const auto s = static_cast<std::size_t>(g - 1);
  const double kr = m.params.phyto.kr[s];
  const peluna_utilities::ThetaPower vR(m.params.phyto.vR[s]);
  for (std::size_t i = 0; i < T.size(); ++i) out[i] = static_cast<float>(RespirationRate(kr, vR, T[i]));
}

ZLT_WIDE_VECTORS
void PHYTOSALINITY(std::span<float> out, peluna::Model& m, int g, std::span<const float> S, int tsPos) {
  const auto s = static_cast<std::size_t>(g - 1);
  const auto& bc = m.params.biocon;
  const float Sop = bc.Sop[peluna_params::kSalSlotPhyto + s];
  const float Bep = bc.Bep[peluna_params::kSalSlotPhyto + s];
  const float mx = m.params.phyto.maxSP[s];
  const int phsal = m.params.phyto.phsal[s];
  const std::size_t n = S.size();
  if (phsal == kFreshwaterClass) {
    // Beyond the optimum the factor falls along a parabola over the
    // tolerated range; a range of no width gives the factor at its end. The
    // parabola's coefficients hold for the step, and without a division in
    // the sweep the choice is a plain select, four cells at a time.
    const float w = (mx - Sop) * (mx - Sop);
    const bool narrow = w == 0.0f;
    const float a = narrow ? 0.0f : (Bep - 1.0f) / w;
    const float b = narrow ? 0.0f : 2.0f * (Bep - 1.0f) * Sop / w;
    const float c = narrow ? 0.0f : (Bep - 1.0f) * Sop * Sop / w + 1.0f;
    const float* const x = S.data();
    float* const r = out.data();
    if (narrow) {
      for (std::size_t i = 0; i < n; ++i) r[i] = x[i] > Sop ? Bep : 1.0f;
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const float beyond = a * x[i] * x[i] - b * x[i] + c;
        r[i] = stages::Pick(x[i] > Sop, beyond, 1.0f);
      }
    }
  }
  for (std::size_t i = 0; i < n && phsal != kFreshwaterClass; ++i) {
    const float x = S[i];
    float r = 1.0f;
    if (phsal == kMarineClass) {
      if (x < Sop) r = RisingToOptimum(x, Sop, Bep);
    } else if (phsal == kEstuarineClass) {
      if (x < Sop) r = RisingToOptimum(x, Sop, Bep);
      if (mx < x && x < mx + Sop) r = RisingToOptimum(mx + Sop - x, Sop, Bep);
      if (Sop <= x && x <= mx) r = 1.0f;
      if (x >= mx + Sop) r = Bep;
    }
    out[i] = r;
  }
  auto& series = m.phyto.series;
  if (tsPos >= 0 && static_cast<std::size_t>(tsPos) < n) series.salLimTS[s] = out[static_cast<std::size_t>(tsPos)];
  if (m.config.itsf) {
    float mean = 0.0f;
    for (std::size_t i = 0; i < n; ++i) mean += out[i] / static_cast<float>(n);
    series.salLimMean[s] = mean;
  }
}

bool SettledConverts(const peluna::Model& m, std::int64_t survivalSteps, std::int64_t step) {
  const std::int64_t period = std::max<std::int64_t>(survivalSteps, 1);
  const std::int64_t sinceDayStart = ((step - m.run.stepsToMidnight) % period + period) % period;
  return step != 0 && sinceDayStart == 0;
}

bool PHYTORESUSPENSION(std::span<float> out, peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                       std::int64_t step, const SettledStore& store) {
  const std::size_t n = cells.size();
  auto& w = m.phyto.work;
  auto& sed = m.WQ3D.sed;
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  DebugText(m, "  start algal resuspension");
  auto isBottom = [&](std::size_t k, int& point) {
    point = in.bot2sed[static_cast<std::size_t>(cells[k])];
    return point >= 0 && in.sed2bot[static_cast<std::size_t>(point)] == cells[k];
  };

  // The settled store is read as the step found it; what the step takes from
  // it goes into the step record's settled entry, as every change of a
  // settled store does, and reaches the store with the update of the state.
  if (SettledConverts(m, store.survivalSteps, step)) {
    const float toCarbon =
        store.g ? m.params.biocon.Ycc[static_cast<std::size_t>(*store.g - 1)] / m.phyto.phytoUnitFactor : 1.0f;
    // The columns as strided views: the stores into the step record would
    // otherwise make each be loaded again.
    const peluna::SedView settled = sed.Column(store.sedColumn);
    const peluna::SedView taken = m.WQ3F.sed.Column(store.sedColumn);
    const std::size_t rows = std::min(settled.size(), taken.size());
    if (store.bookConversion) {
      // The settled store and the step record's settled entries both hold
      // amounts: the whole store of every point with a bed, whether its
      // cell is listed in this step or not, goes over as carbon (and as what
      // the biomass holds at fixed ratios). A point without a bed holds only
      // what a floor put there.
      const peluna::SedView converted = m.WQ3F.sed.Column(store.pocSedColumn);
      std::array<peluna::SedView, 3> contents{};
      std::array<float, 3> perBiomass{};
      std::size_t ncontents = 0;
      for (const auto& c : store.contents) {
        if (c.sedColumn <= 0) continue;
        contents[ncontents] = m.WQ3F.sed.Column(c.sedColumn);
        perBiomass[ncontents++] = c.perBiomass;
      }
      // Without a floor the lowest float leaves every value as it is.
      const float floor = store.floor.value_or(-std::numeric_limits<float>::infinity());
      const std::size_t points = std::min(rows, in.sedArea.size());
      for (std::size_t q = 0; q < points; ++q) {
        if (!(in.sedArea[q] > 0.0f)) continue;
        double x = settled[q];
        if (x < floor) x = floor;
        converted[q] += toCarbon * x;
        for (std::size_t j = 0; j < ncontents; ++j) contents[j][q] += perBiomass[j] * x;
      }
    }
    // The whole store leaves every point. One entry per sediment point, a
    // row apart: unrolled, the count and the test of the loop no longer cost
    // more than the stores.
#pragma GCC unroll 4
    for (std::size_t p = 0; p < rows; ++p) taken[p] -= settled[p];
    DebugText(m, "    biomass converted to sediment mass OK");
  } else if (m.hw.resuf) {
    const int tauColumn = std::max(m.config.nfsh, 0) + 4;
    auto settled = First(w.settled, n), stress = First(w.stress, n), area = First(w.area, n);
    for (std::size_t k = 0; k < n; ++k) {
      const auto p = in.bot2sed[static_cast<std::size_t>(cells[k])];
      settled[k] = p >= 0 ? static_cast<float>(sed(p, store.sedColumn)) : 0.0f;
      stress[k] = p >= 0 ? m.WQ3F.buf(p, tauColumn) : 0.0f;
      area[k] = p >= 0 ? in.sedArea[static_cast<std::size_t>(p)] : 0.0f;
    }
    peluna_utilities::RESUSPENSION(out.first(n), settled, stress, area, store.alp, store.tc, store.KT, m.run.DT,
                                   m.debug);
    const float dtDays = m.run.DTday;
    for (std::size_t k = 0; k < n; ++k) {
      int p = 0;
      if (!isBottom(k, p)) {
        out[k] = 0.0f;
        continue;
      }
      const auto cell = static_cast<std::size_t>(cells[k]);
      const float r = out[k];
      // The lake model's layer differs in area from the sediment below it:
      // the water gains what the settled store loses, spread over the layer.
      const float rLayer = m.run.DriverID == peluna::kDriverTOVRAL ? r * area[k] / in.layerArea[cell] : r;
      out[k] = m.run.DT * rLayer / (dtDays * in.DZ[cell]);
      m.WQ3F.sed(p, store.sedColumn) -= r * m.run.DT * area[k];
    }
    DebugText(m, "  phytoplankton resuspension OK");
    return true;
  }
  DebugText(m, "  phytoplankton resuspension OK");
  return false;
}

ZLT_WIDE_VECTORS
void stages::RespirationCarbonOxygen(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                                     const PhytoGroup& grp, std::int64_t step) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& cols = m.cols;
  const auto& ph = m.params.phyto;
  const float f = m.phyto.phytoUnitFactor;
  const float minB = m.phyto.phytoMinBiomass[s];
  const float dt = m.run.DTday;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  auto growth = First(w.growthRate, n), gain = First(w.gainRate, n), resp = First(w.respRate, n);
  auto B = First(w.B, n), a = First(w.a, n), P = First(w.d, n);
  auto& series = m.phyto.series;

  // Stage 11: resuspension of settled cells, per unit biomass.
  std::fill(gain.begin(), gain.end(), 0.0f);
  const int colB = cols.colPhyto[static_cast<std::size_t>(grp.i)];
  SettledStore settled;
  settled.sedColumn = cols.SedColumnOf(colB);
  settled.pocSedColumn = cols.SedColumnOf(cols.colPOC[peluna::kLabile]);
  settled.survivalSteps = m.run.phytoSurvivalSteps[s];
  settled.alp = ph.alpPy;
  settled.KT = ph.KTPy[s];
  settled.tc = ph.tcpy[s];
  settled.g = grp.g;
  // The nitrogen and phosphorus of a group without an internal store, and
  // the silica of a diatom, go with the converted biomass into the
  // sediment's labile organic matter and its silica (where the silica its
  // respiration frees settles too); the stores' own conversions carry the
  // rest.
  auto content = [&](int column, float perBiomass) {
    return SettledStore::Content{column > 0 ? cols.SedColumnOf(column) : 0, perBiomass / f};
  };
  const auto labile = [](const std::vector<int>& pair) { return pair.empty() ? 0 : pair[peluna::kLabile]; };
  if (grp.IN == 0) settled.contents[0] = content(labile(cols.colPON), ph.INcon[s]);
  if (grp.IP == 0) settled.contents[1] = content(labile(cols.colPOP), ph.IPcon[s]);
  if (grp.g >= kFirstDiatom) settled.contents[2] = content(cols.colSiO2, ph.Sicon[s]);
  if (SettledFloorLeftToConversion(m, grp, step)) settled.floor = minB;
  // Without a rate the gain stays 0: 0 / B is 0 for every positive B.
  if (PHYTORESUSPENSION(a, m, in, cells, step, settled)) {
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) {
      if (B[k] > 0.0f) gain[k] = a[k] / B[k];
    }
  }
  if (ts < n) series.resuspension = gain[ts];
  if (m.config.itsf) series.resuspensionMean = ListMean(m, cells, [&](std::size_t k) { return gain[k]; });
  for (std::size_t k = 0; k < n; ++k) gain[k] = gain[k] + growth[k];
  StageLine(m, "resuspension OK");

  // Stage 12: respiration, with photorespiration in proportion to growth;
  // none at or below the minimum biomass.
  // As PHYTORESPIRATION, kept per cell while its temperature stays, shared
  // down a run of cells at one temperature.
  const double kr = ph.kr[s];
  const peluna_utilities::ThetaPower power(ph.vR[s]);
  const std::array<std::uint32_t, 2> respKey{std::bit_cast<std::uint32_t>(ph.kr[s]),
                                             std::bit_cast<std::uint32_t>(ph.vR[s])};
  // A cell at or below the minimum biomass respires nothing: no rate to take.
  const auto needed = [&](std::size_t k) { return !(B[k] <= minB); };
#ifdef PELUNA_PHYTO_WIDE_RESPONSES
  const auto neededEight = [&](std::size_t k) { return AboveMask8(&B[k], minB); };
#else
  const auto neededEight = [&](std::size_t k) {
    unsigned mask = 0;
    for (std::size_t j = 0; j < 8; ++j) mask |= needed(k + j) ? 1u << j : 0u;
    return mask;
  };
#endif
  ListedResponsesByEight(
      resp, RespirationCache(m, grp.i), respKey, cells, in.temperature,
      [kr, &power](float T) { return RespirationRate(kr, power, T); }, needed, neededEight);
  StageLine(m, "respiration OK");

  // Stage 13: salinity, of the cells' salinity gathered for the step.
  // A short body next to the count and the test of the loop: the oxygen
  // update below is unrolled by four.
  PHYTOSALINITY(a, m, grp.g, First(w.salinity, n), in.tsPos);
  StageLine(m, "salinity limitation OK");

  // Stage 14: net carbon fixed per day, P = (growth - fres resp) Ycc B / f:
  // the carbon the biomass gains by its whole growth, less what its
  // respiration returns as CO2, comes out of the inorganic carbon. The
  // photorespiration share prc of growth lowers only the oxygen given off
  // (stage 15); taken from the inorganic carbon as well, it would leave the
  // biomass with carbon that came from nowhere. The respiration is completed
  // (photorespiration, minimum biomass, salinity) in the same pass.
  const float prc = m.params.oxygen.prc;
  const float Ycc = m.params.biocon.Ycc[s];
  const float fres = ph.fres[s];
  RespirationAndFixedCarbon(resp.data(), P.data(), growth.data(), B.data(), a.data(), n, ph.krp[s], minB, fres, Ycc,
                            f);
  auto& acc = m.phyto.acc;
  if (acc.production) {
    for (std::size_t k = 0; k < n; ++k) acc.NPP[static_cast<std::size_t>(cells[k])] -= resp[k] * B[k] * Ycc / f;
  }
  if (acc.respiration) {
    for (std::size_t k = 0; k < n; ++k) acc.CMR[static_cast<std::size_t>(cells[k])] += resp[k] * B[k] * dt * Ycc / f;
  }
  auto& F = m.WQ3F.a3d;
  auto& flux = m.phyto.flux;
  if (m.sw.simInorganicC) {
    // Where the inorganic carbon would run out within the step, the group
    // grows by a trace of carbon only. That growth, not the one its
    // limitations allowed, is what its biomass, nutrients, stores and oxygen
    // see; the inorganic carbon gives up the trace less what the group's
    // respiration returns, and keeps what the other groups and processes
    // took and gave before. What the group resuspended it keeps.
    const peluna::StridedView rate = F.Column(cols.colDIC), stock = m.WQ3D.a3d.Column(cols.colDIC);
    const auto one = [&](std::size_t k) {
      const float before = rate[k];
      const float r = before - P[k];
      rate[k] = r;
      if (stock[static_cast<std::size_t>(cells[k])] < -r * dt) {
        const float fixedPerRate = Ycc * B[k];
        const float trace = fixedPerRate > 0.0f ? kExhaustedCarbon * f / fixedPerRate : 0.0f;
        if (acc.production) {
          const float lost = (growth[k] - trace) * B[k] * Ycc / f;
          acc.NPP[static_cast<std::size_t>(cells[k])] -= lost;
          acc.GPP[static_cast<std::size_t>(cells[k])] -= lost;
        }
        gain[k] = gain[k] - growth[k] + trace;
        growth[k] = trace;
        P[k] = (growth[k] - fres * resp[k]) * Ycc * B[k] / f;
        rate[k] = before - P[k];
      }
    };
    std::size_t k = 0;
#ifdef PELUNA_PHYTO_WIDE_GATHER
    // Mostly no cell runs out: eight cells of which none does take their
    // rates at once where the processor has the wide vector instructions.
    auto& state = m.WQ3D.a3d;
    if (n >= 8 && zlt::HasWideVectors() && static_cast<std::size_t>(std::max(F.rows(), 0)) >= n &&
        static_cast<long long>(F.rows()) * F.cols() < (1LL << 31) &&
        static_cast<long long>(state.rows()) * state.cols() < (1LL << 31)) {
      const CarbonColumns carbon{F.data() + (cols.colDIC - F.firstCol()), static_cast<std::size_t>(F.cols()),
                                 state.data() + (cols.colDIC - state.firstCol()),
                                 static_cast<std::size_t>(state.cols())};
      alignas(32) float left[8];
      for (; k + 8 <= n; k += 8) {
        if (CarbonLeftEight(carbon, k, P.data(), cells.data(), dt, left)) {
          for (std::size_t j = 0; j < 8; ++j) rate[k + j] = left[j];
        } else {
          for (std::size_t j = k; j < k + 8; ++j) one(j);
        }
      }
    }
#endif
    for (; k < n; ++k) one(k);
    if (in.isPrintStep && ts < n) {
      flux.phyDICCell -= P[ts] * dt;
      if (m.config.itsf) flux.phyDICMean += dt * ListMean(m, cells, [&](std::size_t k) { return -P[k]; });
    }
    StageLine(m, "carbon dioxide consumption OK");
  }

  // Stage 15: oxygen, from the carbon fixed less the photorespiration share
  // of growth.
  const float YOC = m.params.oxygen.YOC;
  const peluna::StridedView toDO = F.Column(cols.colDO);
  for (std::size_t k = 0; k < n; ++k) P[k] = ((1.0f - prc) * growth[k] - fres * resp[k]) * Ycc * B[k] / f;
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) toDO[k] += P[k] * YOC;
  if (in.isPrintStep && ts < n) {
    flux.phyO2Cell += P[ts] * YOC * dt;
    if (m.config.itsf) flux.phyO2Mean += ListMean(m, cells, [&](std::size_t k) { return P[k] * YOC * dt; });
  }
  StageLine(m, "oxygen production OK");
}

}  // namespace peluna_3dbiology
