// The carbon step and the heterotrophic bacteria: the bacteria gain what the
// organic carbon steps and the consumers entered, are resuspended, respire
// (releasing phosphate, ammonium and DIC and using oxygen) and excrete part
// of their net gain as labile DOC.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/widevectors.hpp"
#include "wq/chemistry/peluna_carbon.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"

namespace peluna_carbon {

using namespace peluna_nutrients::detail;

void DOCARBON(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
              std::span<const int> sedPoints) {
  // The bottom stresses and the sediment areas stand for the step: their
  // bound is taken once for the organic particles and the bacteria.
  const float stressBound = QuietStressBound(m, ph, sedPoints);
  // The bacteria's temperature factors are those the organic breakdowns
  // just used, where the memo keeps them: nothing in between changes it.
  const auto fT = OrganicCarbonKeepingFactors(m, ph, cells, sedPoints, stressBound);
  if (m.sw.simBacteria) HETEROTROPHICBACTERIA(m, ph, cells, sedPoints, stressBound, fT);
  if (m.sw.simInorganicC) CALCDIC(m, ph, cells, PCO2OfTheWater(m, ph, cells));
}

namespace {

// The bacteria rows of a print step: the new biomass at the time-series cell
// (the domain row: the mean at the start of the step) and the step's
// exchanges, their nitrogen and phosphorus by the bacterial ratios.
void BacteriaRows(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  const auto& ts = m.nutrients.carbon;
  const auto& f = m.phyto.flux;
  const int BAC = m.cols.colBAC;
  const float settled = m.settling.bacSettTS;
  const std::array<float, 14> point{
      m.WQ3F.a3d(ph.tsPos, BAC), ts.DOCBacUptake[0].ts, ts.DOCBacUptake[1].ts, ts.BacExcr.ts, ts.BacResp.ts,
      ts.DOCBacUptake[0].ts / kBacCN, ts.DOCBacUptake[0].ts / kBacCP, ts.BacExcrN.ts, ts.BacExcrP.ts, 0.0f,
      settled, ts.BacResus.ts, f.zooBacGrazCell, DriverChange(ph.tsPointChange, BAC)};
  WriteRow(m, ph.files.bacteriaWC, ph.modelTime, point);
  if (!m.config.itsf) return;
  auto start = WorkSpan(m.nutrients.work.e, cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) start[i] = m.WQ3D.a3d(cells[i], BAC);
  const std::array<float, 14> domain{
      DomainMean(m, cells, start), ts.DOCBacUptake[0].its, ts.DOCBacUptake[1].its, ts.BacExcr.its, ts.BacResp.its,
      ts.DOCBacUptake[0].its / kBacCN, ts.DOCBacUptake[0].its / kBacCP, ts.BacExcrN.its, ts.BacExcrP.its, 0.0f,
      settled, ts.BacResus.its, f.zooBacGrazMean, DriverChange(ph.tsDomainChange, BAC)};
  WriteRow(m, ph.files.bacteriaITS, ph.modelTime, domain);
}

// The columns of the bacteria's walk: the start biomass by cell number
// (startStride apart), the record's rows by list position (stride apart);
// DIC null without inorganic carbon.
struct BacteriaColumns {
  const float* start;
  float *B, *PO4, *NH4, *DOC1, *DO, *DIC;
  std::size_t startStride, stride;
};

struct BacteriaConstants {
  float dt, krB, kexB, YOC;
};

#if defined(__GNUC__) && defined(__x86_64__)
#define CARBON_WIDE_BACTERIA 1
__attribute__((target("avx2"))) inline void Scatter8(float* row, std::size_t stride, __m256 v) {
  alignas(32) float out[8];
  _mm256_store_ps(out, v);
  for (std::size_t l = 0; l < 8; ++l) row[l * stride] = out[l];
}

// The walk of HETEROTROPHICBACTERIA eight cells at a time in the wide vector
// instructions: the same operations on each cell, in the same order and
// precision, its choices made as masks; the columns gathered by index and
// written back one value at a time. Respiration and excretion go to R and E.
// Returns how many cells it did (the caller walks the rest cell by cell).
template <bool kQuiet, bool kInorganicC>
__attribute__((target("avx2"))) std::size_t BacteriaWide(const BacteriaColumns& c, const BacteriaConstants& k,
                                                         const int* cells, std::size_t n, const float* fT, float* R,
                                                         float* E) {
  const __m256 dt = _mm256_set1_ps(k.dt), krB = _mm256_set1_ps(k.krB), kexB = _mm256_set1_ps(k.kexB),
               YOC = _mm256_set1_ps(k.YOC), CP = _mm256_set1_ps(kBacCP), CN = _mm256_set1_ps(kBacCN),
               zero = _mm256_setzero_ps(), floor = _mm256_set1_ps(kFloor);
  const __m256i startStride = _mm256_set1_epi32(static_cast<int>(c.startStride));
  const __m256i rows =
      _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(c.stride)));
  const std::size_t s = c.stride;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i at = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), startStride);
    const std::size_t row = i * s;
    const __m256 BAC0 = _mm256_i32gather_ps(c.start, at, 4);
    __m256 B = _mm256_i32gather_ps(c.B + row, rows, 4);
    if constexpr (kQuiet) B = _mm256_add_ps(_mm256_add_ps(BAC0, _mm256_mul_ps(dt, B)), zero);
    const __m256 resp = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(krB, _mm256_loadu_ps(fT + i)), BAC0), dt);
    _mm256_storeu_ps(R + i, resp);
    B = _mm256_sub_ps(B, resp);
    __m256 PO4 = _mm256_add_ps(_mm256_i32gather_ps(c.PO4 + row, rows, 4), _mm256_div_ps(_mm256_div_ps(resp, CP), dt));
    __m256 NH4 = _mm256_add_ps(_mm256_i32gather_ps(c.NH4 + row, rows, 4), _mm256_div_ps(_mm256_div_ps(resp, CN), dt));
    if constexpr (kInorganicC) {
      Scatter8(c.DIC + row, s, _mm256_add_ps(_mm256_i32gather_ps(c.DIC + row, rows, 4), _mm256_div_ps(resp, dt)));
    }
    const __m256 DO = _mm256_i32gather_ps(c.DO + row, rows, 4);
    const __m256 used = _mm256_mul_ps(resp, YOC);
    Scatter8(c.DO + row, s, _mm256_blendv_ps(floor, _mm256_sub_ps(DO, used), _mm256_cmp_ps(used, DO, _CMP_LT_OQ)));
    __m256 gain = _mm256_div_ps(_mm256_sub_ps(B, BAC0), dt);
    gain = _mm256_blendv_ps(gain, zero, _mm256_cmp_ps(gain, zero, _CMP_LT_OQ));
    const __m256 excr = _mm256_mul_ps(_mm256_mul_ps(kexB, gain), dt);
    _mm256_storeu_ps(E + i, excr);
    B = _mm256_sub_ps(B, excr);
    Scatter8(c.DOC1 + row, s, _mm256_add_ps(_mm256_i32gather_ps(c.DOC1 + row, rows, 4), excr));
    PO4 = _mm256_add_ps(PO4, _mm256_div_ps(_mm256_div_ps(excr, CP), dt));
    NH4 = _mm256_add_ps(NH4, _mm256_div_ps(_mm256_div_ps(excr, CN), dt));
    Scatter8(c.PO4 + row, s, PO4);
    Scatter8(c.NH4 + row, s, NH4);
    Scatter8(c.B + row, s, _mm256_blendv_ps(B, floor, _mm256_cmp_ps(B, floor, _CMP_LT_OQ)));
  }
  return i;
}
#endif

}  // namespace

void HETEROTROPHICBACTERIA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                           std::span<const int> sedPoints) {
  HETEROTROPHICBACTERIA(m, ph, cells, sedPoints, QuietStressBound(m, ph, sedPoints));
}

void HETEROTROPHICBACTERIA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                           std::span<const int> sedPoints, float stressBound) {
  HETEROTROPHICBACTERIA(m, ph, cells, sedPoints, stressBound, {});
}

void HETEROTROPHICBACTERIA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                           std::span<const int> sedPoints, float stressBound, std::span<const float> keptFactors) {
  auto& w = m.nutrients.work;
  auto& ts = m.nutrients.carbon;
  auto& derived = m.nutrients.derived;
  const auto& cols = m.cols;
  const auto& bac = m.params.bac;
  const float YOC = m.params.oxygen.YOC;
  const std::size_t n = cells.size();
  const float dt = DtDays(m);
  const int BAC = cols.colBAC;
  Debug(m, "Start Bacteria update");
  // Resuspension with the labile organic particles. Below the critical
  // stress, as the bottom is most of the time, or without a rate, the bed
  // lifts nothing: each cell is then closed (CloseColumn) and gains the +0
  // that ResuspendSettled would add as the walk below comes to it.
  const float sc = m.params.cnp.tcPOM[peluna::kLabile];
  const float rate = m.resuspension.alpPOM[peluna::kLabile], half = m.resuspension.KTPOM[peluna::kLabile];
  const bool quiet = SettledStaysPut(m, BAC, rate, sc, half, stressBound);
  auto added = WorkSpan(w.d, n);
  if (!quiet) {
    CloseColumn(m, cells, BAC);
    ResuspendSettled(m, ph, cells, sedPoints, BAC, rate, sc, half, stressBound, added);
  }
  Debug(m, "    Bacteria resuspension OK");

  std::span<const float> fT = keptFactors;
  if (fT.size() != n) {
    const auto worked = Unfilled(w.a, n);
    BacterialTemperature(m, ph, cells, worked);
    fT = worked;
  }
  auto R = Unfilled(w.b, n);
  auto E = Unfilled(w.c, n);
  const bool inorganicC = m.sw.simInorganicC;
  const peluna::StridedView start = m.WQ3D.a3d.Column(BAC), record = m.WQ3F.a3d.Column(BAC);
  const peluna::StridedView PO4 = m.WQ3F.a3d.Column(cols.colPO4), NH4 = m.WQ3F.a3d.Column(cols.colNH4),
                            DOC1 = m.WQ3F.a3d.Column(cols.colDOC[peluna::kLabile]),
                            oxygen = m.WQ3F.a3d.Column(cols.colDO);
  const peluna::StridedView DIC = inorganicC ? m.WQ3F.a3d.Column(cols.colDIC) : peluna::StridedView{};
  auto& community = m.phyto.acc;
  std::size_t done = 0;
#ifdef CARBON_WIDE_BACTERIA
  constexpr std::size_t kIndexLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  const std::array<int, 6> written{BAC, cols.colPO4, cols.colNH4, cols.colDOC[peluna::kLabile], cols.colDO,
                                   inorganicC ? cols.colDIC : BAC};
  bool distinct = true;
  for (std::size_t a = 0; a < written.size(); ++a) {
    for (std::size_t b = a + 1; b < written.size(); ++b) {
      distinct &= written[a] != written[b] || (b == 5 && !inorganicC);  // no DIC: its slot repeats BAC
    }
  }
  const auto& state = m.WQ3D.a3d;
  const auto& table = m.WQ3F.a3d;
  if (n >= 8 && distinct && zlt::HasWideVectors() &&
      static_cast<std::size_t>(state.rows()) * static_cast<std::size_t>(state.cols()) < kIndexLimit &&
      (n + 8) * static_cast<std::size_t>(table.cols()) < kIndexLimit) {
    const BacteriaColumns c{&start[0], &record[0], &PO4[0], &NH4[0], &DOC1[0], &oxygen[0],
                            inorganicC ? &DIC[0] : nullptr, static_cast<std::size_t>(state.cols()),
                            static_cast<std::size_t>(table.cols())};
    const BacteriaConstants k{dt, bac.krB, bac.kexB, YOC};
    using Walk = std::size_t (*)(const BacteriaColumns&, const BacteriaConstants&, const int*, std::size_t,
                                 const float*, float*, float*);
    const Walk walk = quiet ? (inorganicC ? BacteriaWide<true, true> : BacteriaWide<true, false>)
                            : (inorganicC ? BacteriaWide<false, true> : BacteriaWide<false, false>);
    done = walk(c, k, cells.data(), n, fT.data(), R.data(), E.data());
    for (std::size_t i = 0; i < done; ++i) {
      const auto cell = static_cast<std::size_t>(cells[i]);
      const float resp = R[i], excr = E[i];
      if (derived.bacDerivedOn) {
        derived.BACNEX[cell] += (excr + resp) / kBacCN;
        derived.BACPEX[cell] += (excr + resp) / kBacCP;
        derived.BACCEX[cell] += excr;
      }
      if (community.respiration) community.CMR[cell] += resp;
    }
  }
#endif
  // A cell's steps touch that cell alone, the floor of the biomass last.
  for (std::size_t i = done; i < n; ++i) {
    const auto k = static_cast<std::size_t>(cells[i]);
    const float BAC0 = start[k];
    float& B = record[i];
    if (quiet) {
      B = BAC0 + dt * B;
      B += 0.0f;
    }
    const float resp = bac.krB * fT[i] * BAC0 * dt;
    R[i] = resp;
    B -= resp;
    PO4[i] += resp / kBacCP / dt;
    NH4[i] += resp / kBacCN / dt;
    if (inorganicC) DIC[i] += resp / dt;
    // The respiration goes on when oxygen runs short; oxygen stops at the floor.
    float& DO = oxygen[i];
    DO = resp * YOC < DO ? DO - resp * YOC : kFloor;

    const float gain = std::max((B - BAC0) / dt, 0.0f);
    const float excr = bac.kexB * gain * dt;
    E[i] = excr;
    B -= excr;
    DOC1[i] += excr;
    PO4[i] += excr / kBacCP / dt;
    NH4[i] += excr / kBacCN / dt;
    if (derived.bacDerivedOn) {
      derived.BACNEX[k] += (excr + resp) / kBacCN;
      derived.BACPEX[k] += (excr + resp) / kBacCP;
      derived.BACCEX[k] += excr;
    }
    // The community respiration is that of the algae, the zooplankton and the bacteria.
    if (community.respiration) community.CMR[k] += resp;
    if (B < kFloor) B = kFloor;
  }

  if (ph.printStep) {
    const auto t = static_cast<std::size_t>(ph.tsPos);
    const bool itsf = m.config.itsf;
    ts.BacResp.ts = -R[t];
    ts.CarbonO2Demand.ts += YOC * R[t];
    ts.BacExcr.ts = E[t];
    ts.BacExcrN.ts = E[t] / kBacCN;
    ts.BacExcrP.ts = E[t] / kBacCP;
    ts.BacResus.ts = added[static_cast<std::size_t>(ph.tsBotPos)];
    if (itsf) {
      const float resp = DomainMean(m, cells, R);
      const float excr = DomainMean(m, cells, E);
      ts.BacResp.its = -resp;
      ts.CarbonO2Demand.its += YOC * resp;
      ts.BacExcr.its = excr;
      // The domain values of N and P hold excretion and respiration.
      ts.BacExcrN.its = (excr + resp) / kBacCN;
      ts.BacExcrP.its = (excr + resp) / kBacCP;
      ts.BacResus.its = DomainMean(m, cells, added);
    }
  }
  if (ph.printStep) BacteriaRows(m, ph, cells);
  Debug(m, " Bacteria updated OK");
}

void UPDATEBEACHWRACK(peluna::Model& /*m*/) {}

}  // namespace peluna_carbon
