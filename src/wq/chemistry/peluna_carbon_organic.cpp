// Organic carbon: particulate carbon decomposes into dissolved carbon, is
// resuspended and takes in the benthic buffers; dissolved carbon feeds the
// bacteria (labile pool, with bacteria) or is mineralised with oxygen into
// DIC, and refractory DOC turns labile under UVA light.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/widevectors.hpp"
#include "wq/chemistry/peluna_carbon.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_carbon {

namespace {

using namespace peluna_nutrients::detail;
using peluna_utilities::detail::FiniteOrZero;

// Adds the faecal pellets, the invertebrates' POC and half the macroalgae's
// organic carbon to the bottom cells (the other half goes to labile DOC).
void BenthicBuffers(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells, std::size_t pool) {
  const auto& cfg = m.config;
  const float dt = DtDays(m);
  const bool animals = cfg.ninv >= 1 || cfg.nclm >= 1;
  const int POC = m.cols.colPOC[pool];
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int b = cells[i];
    if (!IsSedimentBottom(ph, b)) continue;
    const int r = static_cast<int>(i);
    const int q = ph.BOT2SED[static_cast<std::size_t>(b)];
    double B = 0.0;
    if (animals) {
      // The animals leave carbon per point and day; the buffer keeps what
      // the step adds to the cell's concentration. Without a refractory
      // pool the bivalves' extra loss under low oxygen joins the labile one.
      const double volume = static_cast<double>(ph.DZ[static_cast<std::size_t>(b)]) * ContactArea(m, ph, b);
      auto take = [&](int slot) {
        float& buf = m.WQ3D.buf(q, slot);
        buf = FiniteOrZero(static_cast<double>(dt) * buf / volume);
        return static_cast<double>(buf);
      };
      B = take(pool == peluna::kLabile ? kBufFaecesPOC : kBufInvertPOC);
      if (pool == peluna::kLabile && m.cols.nPOM < 2) B += take(kBufInvertPOC);
    }
    if (pool == peluna::kLabile && cfg.nmac >= 1) {
      const double M = m.WQ3D.buf(BufRow(m, b), kBufMacroOrgC);
      const double AR = ContactArea(m, ph, b);
      B += FiniteOrZero(0.5 * dt * M / AR);
      m.WQ3F.a3d(r, m.cols.colDOC[peluna::kLabile]) += FiniteOrZero(0.5 * M / AR);
    }
    m.WQ3F.a3d(r, POC) += static_cast<float>(B);
  }
  Debug(m, "     benthic biological POC buffers update OK");
}

// Moves each organic chemistry component from its column `from(k)` into
// `to(k)` at the breakdown rate of labile carbon (rates per day, limited to
// the component's start-of-step concentration), with the labile pool's
// temperature and limiting factors; on print steps the amounts of the step
// go to `ts` and, with the domain series, their domain means to `its`.
template <typename From, typename To>
void TransformComponents(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells, float rate,
                         std::span<const float> fT, std::span<const float> fLim, From from, To to,
                         std::vector<float>& ts, std::vector<float>& its) {
  const std::size_t n = cells.size();
  const float dt = DtDays(m);
  auto amount = WorkSpan(m.nutrients.work.e, n);
  const std::size_t noch = m.geochem.OrgChm.size();
  for (std::size_t k = 0; k < noch; ++k) {
    const int X = from(k);
    const int Y = to(k);
    for (std::size_t i = 0; i < n; ++i) {
      const int r = static_cast<int>(i);
      const float X0 = m.WQ3D.a3d(cells[i], X);
      float R = rate * fT[i] * fLim[i] * X0;
      if (R > X0) R = X0;
      m.WQ3F.a3d(r, X) -= R;
      m.WQ3F.a3d(r, Y) += R;
      amount[i] = dt * R;
    }
    if (!ph.printStep) continue;
    ts[k] = amount[static_cast<std::size_t>(ph.tsPos)];
    if (m.config.itsf) its[k] = DomainMean(m, cells, amount);
  }
}

void ParticulateCarbon(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                       std::span<const int> sedPoints, const OrganicFactors& organic, float stressBound) {
  auto& w = m.nutrients.work;
  auto& ts = m.nutrients.carbon;
  const std::size_t n = cells.size();
  Debug(m, "Start POC updates");
  for (int p = 0; p < m.cols.nPOM; ++p) {
    const auto pool = static_cast<std::size_t>(p);
    const int POC = m.cols.colPOC[pool];
    const int DOC = m.cols.colDOC[pool];
    const float sc = m.params.cnp.tcPOM[pool];
    const float rate = m.resuspension.alpPOM[pool], half = m.resuspension.KTPOM[pool];
    // Below the critical stress (or without a rate) the bed lifts nothing
    // and the breakdown adds its +0.
    const bool quiet = SettledStaysPut(m, POC, rate, sc, half, stressBound);
    auto D = Unfilled(w.c, n);  // every entry set by the breakdown
    const auto factors = organic.Particulate(pool);
    // With a quiet bed and no benthic buffers nothing else changes POC
    // before its floor: the breakdown's walk floors it.
    const bool buffers = m.cols.na2d >= 1;
    Breakdown(m, cells, POC, DOC, m.params.cnp.POCmax[pool], factors, quiet, D, quiet && !buffers);
    if (pool == peluna::kLabile && m.sw.simOrgChm) {
      // The particulate components decompose into their dissolved
      // counterparts with the factors the labile breakdown just used.
      const auto& c = m.cols;
      TransformComponents(
          m, ph, cells, m.params.cnp.POCmax[pool], factors.fT, factors.fLim,
          [&c](std::size_t k) { return c.colPOCHM[k]; }, [&c](std::size_t k) { return c.colDOCHM[k]; },
          m.geochem.POXDecomp, m.geochem.POXDecompi);
    }
    if (ph.printStep) {
      for (std::size_t i = 0; i < n; ++i) D[i] = -D[i];
      Record(ts.POCDecomp[pool], m, cells, D, ph.tsPos);
    }
    Debug(m, "     bacteria mediated POC consumption OK");

    auto added = Unfilled(w.d, n);
    if (!quiet) {
      ResuspendSettled(m, ph, cells, sedPoints, POC, rate, sc, half, stressBound, added);
    } else if (ph.printStep) {
      std::fill(added.begin(), added.end(), 0.0f);  // the quiet bed lifts nothing
    }
    if (ph.printStep) Record(ts.POCResus[pool], m, cells, added, ph.tsBotPos);
    Debug(m, "    POC resuspension OK");

    if (buffers) BenthicBuffers(m, ph, cells, pool);
    if (!quiet || buffers) Floor(m, n, POC);
  }
  Debug(m, "    POC update OK");
}

// The organic carbon rows of a print step: the new DOC and POC at the
// time-series cell and what this step's carbon routines, the biology, the
// settling and the sediment left for the series. Without refractory pools
// every pool-2 and photolysis value is written as 0.0.
void OrganicCarbonRows(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  const auto& c = m.cols;
  const auto& ts = m.nutrients.carbon;
  const auto& f = m.phyto.flux;
  const auto& st = m.settling;
  const bool refr = m.sw.simRefractory && c.nDOM > 1;
  auto pool = [refr](float v, std::size_t p) { return p == 0 || refr ? v : 0.0f; };
  auto column = [refr](const std::vector<int>& pair, std::size_t p) {
    return p < pair.size() && (p == 0 || refr) ? pair[p] : 0;
  };
  const std::array<int, 2> DOC{column(c.colDOC, 0), column(c.colDOC, 1)};
  const std::array<int, 2> POC{column(c.colPOC, 0), column(c.colPOC, 1)};
  auto fresh = [&](int col) { return col > 0 ? m.WQ3F.a3d(ph.tsPos, col) : 0.0f; };
  const std::array<float, 38> point{
      fresh(DOC[0]), fresh(DOC[1]), ts.DOCMin[0].ts, pool(ts.DOCMin[1].ts, 1), pool(ts.DOCPhotolysis.ts, 1),
      f.phyDOCCell, ts.CarbonO2Demand.ts, ts.DOCSedRel[0].ts, pool(ts.DOCSedRel[1].ts, 1), ts.BacExcr.ts,
      ts.DOCBacUptake[0].ts, pool(ts.DOCBacUptake[1].ts, 1), DriverChange(ph.tsPointChange, DOC[0]),
      DriverChange(ph.tsPointChange, DOC[1]), fresh(POC[0]), fresh(POC[1]), ts.POCDecomp[0].ts,
      pool(ts.POCDecomp[1].ts, 1), f.phyPOCCell, ts.POCResus[0].ts, pool(ts.POCResus[1].ts, 1), st.pomVelTS[0],
      pool(st.pomVelTS[1], 1), st.pocSettTS[0], pool(st.pocSettTS[1], 1), f.zooPOCGrazCell[0],
      pool(f.zooPOCGrazCell[1], 1), f.zooPOCCell, ph.invertPOC[0], pool(ph.invertPOC[1], 1), ph.bivalvePOC[0],
      pool(ph.bivalvePOC[1], 1), ph.macroalgaeC[0], ph.macroalgaeC[1], f.jellyPOCCell,
      pool(f.jellyCarbonCell, 1), DriverChange(ph.tsPointChange, POC[0]), DriverChange(ph.tsPointChange, POC[1])};
  WriteRow(m, ph.files.carbonOrgWC, ph.modelTime, point);
  if (!m.config.itsf) return;

  // Domain means of the new concentrations.
  std::array<float, 4> mean{};
  const std::array<int, 4> fresh4{DOC[0], DOC[1], POC[0], POC[1]};
  auto v = WorkSpan(m.nutrients.work.h, cells.size());
  for (std::size_t j = 0; j < fresh4.size(); ++j) {
    if (fresh4[j] <= 0) continue;
    for (std::size_t i = 0; i < cells.size(); ++i) v[i] = m.WQ3F.a3d(static_cast<int>(i), fresh4[j]);
    mean[j] = DomainMean(m, cells, v);
  }
  const std::array<float, 24> domain{
      mean[0], mean[1], ts.DOCMin[0].its, pool(ts.DOCMin[1].its, 1), pool(ts.DOCPhotolysis.its, 1), f.phyDOCMean,
      ts.DOCBacUptake[0].its, pool(ts.DOCBacUptake[1].its, 1), ts.CarbonO2Demand.its, ts.DOCSedRel[0].its,
      pool(ts.DOCSedRel[1].its, 1), DriverChange(ph.tsDomainChange, DOC[0]), DriverChange(ph.tsDomainChange, DOC[1]),
      mean[2], mean[3], ts.POCDecomp[0].its, pool(ts.POCDecomp[1].its, 1), f.phyPOCMean, ts.POCResus[0].its,
      pool(ts.POCResus[1].its, 1), st.pocSettMean[0], pool(st.pocSettMean[1], 1),
      DriverChange(ph.tsDomainChange, POC[0]), DriverChange(ph.tsDomainChange, POC[1])};
  WriteRow(m, ph.files.carbonOrgITS, ph.modelTime, domain);
}

// The columns of the dissolved carbon walk: start values by cell number
// (startStride apart), the record's rows by list position (stride apart).
// The bacteria's walk reads the nutrients they take; the mineralisation's
// walk the oxygen and DIC (dic null without inorganic carbon).
struct DissolvedColumns {
  const float* start;
  float* closed;
  const float *DOP0, *PO40, *DON0, *NH40, *NO30;
  float *BAC, *DOP, *PO4, *DON, *NH4, *NO3;
  float *DO, *DIC;
  std::size_t startStride, stride;
};

// Whether the wide walks below can take the columns: offsets that fit an
// index of 32 bits, and record columns that differ (each entry is gathered
// before any is written back).
bool WideDissolvable(const peluna::Model& m, std::size_t n, std::initializer_list<int> recordColumns) {
  constexpr std::size_t kIndexLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  const auto& state = m.WQ3D.a3d;
  const auto& record = m.WQ3F.a3d;
  if (static_cast<std::size_t>(state.rows()) * static_cast<std::size_t>(state.cols()) >= kIndexLimit) return false;
  if ((n + 8) * static_cast<std::size_t>(record.cols()) >= kIndexLimit) return false;
  for (auto a = recordColumns.begin(); a != recordColumns.end(); ++a) {
    for (auto b = a + 1; b != recordColumns.end(); ++b) {
      if (*a == *b) return false;
    }
  }
  return true;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define CARBON_WIDE_DISSOLVED 1
// The walks of DissolvedCarbon eight cells at a time in the wide vector
// instructions: the same operations on each cell, in the same order and
// precision, its choices made as masks; the columns gathered by index and
// written back one value at a time. They return how many cells they did
// (the caller walks the rest cell by cell).
// Offsets of the record's rows of eight cells in a row, stride apart.
__attribute__((target("avx2"))) inline __m256i LaneRows(std::size_t stride) {
  return _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(stride)));
}

__attribute__((target("avx2"))) inline void Scatter8(float* row, std::size_t stride, __m256 v) {
  alignas(32) float out[8];
  _mm256_store_ps(out, v);
  for (std::size_t l = 0; l < 8; ++l) row[l * stride] = out[l];
}

// The closed DOC of eight cells and what their breakdown may take.
__attribute__((target("avx2"))) inline __m256 Mineralisable8(const DissolvedColumns& c, __m256i at, std::size_t row,
                                                             __m256i rows, __m256 dtV, __m256 rateV, const float* fT,
                                                             const float* fLim, __m256& closed) {
  const __m256 x0 = _mm256_i32gather_ps(c.start, at, 4);
  closed = _mm256_add_ps(x0, _mm256_mul_ps(dtV, _mm256_i32gather_ps(c.closed + row, rows, 4)));
  const __m256 taken = _mm256_mul_ps(
      _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(rateV, _mm256_loadu_ps(fT)), _mm256_loadu_ps(fLim)), x0), dtV);
  return _mm256_blendv_ps(taken, closed, _mm256_cmp_ps(taken, closed, _CMP_GT_OQ));
}

__attribute__((target("avx2"))) std::size_t BacterialUptakeWide(const DissolvedColumns& c, const int* cells,
                                                                std::size_t n, float dt, float rate, const float* fT,
                                                                const float* fLim, float* M) {
  const __m256 dtV = _mm256_set1_ps(dt), rateV = _mm256_set1_ps(rate);
  const __m256 CP = _mm256_set1_ps(kBacCP), CN = _mm256_set1_ps(kBacCN);
  const __m256i startStride = _mm256_set1_epi32(static_cast<int>(c.startStride));
  const __m256i rows = LaneRows(c.stride);
  const std::size_t s = c.stride;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i at = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), startStride);
    const std::size_t row = i * s;
    __m256 closed;
    __m256 taken = Mineralisable8(c, at, row, rows, dtV, rateV, fT + i, fLim + i, closed);
    const __m256 DOP0 = _mm256_i32gather_ps(c.DOP0, at, 4), PO40 = _mm256_i32gather_ps(c.PO40, at, 4);
    const __m256 DON0 = _mm256_i32gather_ps(c.DON0, at, 4), NH40 = _mm256_i32gather_ps(c.NH40, at, 4),
                 NO30 = _mm256_i32gather_ps(c.NO30, at, 4);
    const __m256 P0 = _mm256_add_ps(DOP0, PO40);
    taken = _mm256_blendv_ps(taken, _mm256_mul_ps(P0, CP), _mm256_cmp_ps(_mm256_div_ps(taken, CP), P0, _CMP_GT_OQ));
    const __m256 N0 = _mm256_add_ps(_mm256_add_ps(DON0, NH40), NO30);
    taken = _mm256_blendv_ps(taken, _mm256_mul_ps(N0, CN), _mm256_cmp_ps(_mm256_div_ps(taken, CN), N0, _CMP_GT_OQ));
    const __m256 P = _mm256_div_ps(taken, CP);
    const __m256 fromDOP = _mm256_cmp_ps(P, DOP0, _CMP_LE_OQ);
    const __m256 N = _mm256_div_ps(taken, CN);
    const __m256 fromDON = _mm256_cmp_ps(N, DON0, _CMP_LE_OQ);
    const __m256 fromNH4 = _mm256_cmp_ps(N, _mm256_add_ps(DON0, NH40), _CMP_LE_OQ);
    const __m256 BAC = _mm256_add_ps(_mm256_i32gather_ps(c.BAC + row, rows, 4), _mm256_div_ps(taken, dtV));
    const __m256 DOPg = _mm256_i32gather_ps(c.DOP + row, rows, 4);
    const __m256 DOP = _mm256_sub_ps(DOPg, _mm256_div_ps(_mm256_blendv_ps(DOP0, P, fromDOP), dtV));
    const __m256 PO4g = _mm256_i32gather_ps(c.PO4 + row, rows, 4);
    const __m256 PO4 = _mm256_blendv_ps(_mm256_sub_ps(PO4g, _mm256_div_ps(_mm256_sub_ps(P, DOP0), dtV)), PO4g, fromDOP);
    const __m256 DONg = _mm256_i32gather_ps(c.DON + row, rows, 4);
    const __m256 DON = _mm256_sub_ps(DONg, _mm256_div_ps(_mm256_blendv_ps(DON0, N, fromDON), dtV));
    const __m256 NH4g = _mm256_i32gather_ps(c.NH4 + row, rows, 4);
    const __m256 NH4 = _mm256_blendv_ps(
        _mm256_sub_ps(NH4g, _mm256_div_ps(_mm256_blendv_ps(NH40, _mm256_sub_ps(N, DON0), fromNH4), dtV)), NH4g,
        fromDON);
    const __m256 NO3g = _mm256_i32gather_ps(c.NO3 + row, rows, 4);
    const __m256 NO3 = _mm256_blendv_ps(
        _mm256_sub_ps(NO3g, _mm256_div_ps(_mm256_sub_ps(_mm256_sub_ps(N, DON0), NH40), dtV)), NO3g,
        _mm256_or_ps(fromDON, fromNH4));
    _mm256_storeu_ps(M + i, taken);
    Scatter8(c.closed + row, s, _mm256_sub_ps(closed, taken));
    Scatter8(c.BAC + row, s, BAC);
    Scatter8(c.DOP + row, s, DOP);
    Scatter8(c.PO4 + row, s, PO4);
    Scatter8(c.DON + row, s, DON);
    Scatter8(c.NH4 + row, s, NH4);
    Scatter8(c.NO3 + row, s, NO3);
  }
  return i;
}

template <bool kInorganicC>
__attribute__((target("avx2"))) std::size_t MineralisationWide(const DissolvedColumns& c, const int* cells,
                                                               std::size_t n, float dt, float rate, float YOC,
                                                               const float* fT, const float* fLim, float* M) {
  const __m256 dtV = _mm256_set1_ps(dt), rateV = _mm256_set1_ps(rate), YOCV = _mm256_set1_ps(YOC),
               floor = _mm256_set1_ps(kFloor);
  const __m256i startStride = _mm256_set1_epi32(static_cast<int>(c.startStride));
  const __m256i rows = LaneRows(c.stride);
  const std::size_t s = c.stride;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i at = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), startStride);
    const std::size_t row = i * s;
    __m256 closed;
    const __m256 mineralised = Mineralisable8(c, at, row, rows, dtV, rateV, fT + i, fLim + i, closed);
    const __m256 DOg = _mm256_i32gather_ps(c.DO + row, rows, 4);
    const __m256 used = _mm256_mul_ps(mineralised, YOCV);
    Scatter8(c.DO + row, s, _mm256_blendv_ps(floor, _mm256_sub_ps(DOg, used), _mm256_cmp_ps(used, DOg, _CMP_LT_OQ)));
    if constexpr (kInorganicC) {
      Scatter8(c.DIC + row, s,
               _mm256_add_ps(_mm256_i32gather_ps(c.DIC + row, rows, 4), _mm256_div_ps(mineralised, dtV)));
    }
    _mm256_storeu_ps(M + i, mineralised);
    Scatter8(c.closed + row, s, _mm256_sub_ps(closed, mineralised));
  }
  return i;
}

// The photolysis walk of DissolvedCarbon eight cells at a time (the same
// operations on each cell, in the same order and precision; the floors as
// masks): the record's labile and refractory DOC (`stride` apart) gathered
// by list position, the light by cell number. Returns how many cells it did.
template <bool kFloored>
__attribute__((target("avx2"))) std::size_t PhotolysisWide(float* labileCol, float* refractoryCol, std::size_t stride,
                                                           const float* uva, const int* cells, std::size_t n,
                                                           float kSWNP, float dt, float* L) {
  const __m256 minusK = _mm256_set1_ps(-kSWNP), dtV = _mm256_set1_ps(dt), floor = _mm256_set1_ps(kFloor);
  const __m256i rows = LaneRows(stride);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::size_t row = i * stride;
    __m256 labile = _mm256_i32gather_ps(labileCol + row, rows, 4);
    __m256 refractory = _mm256_i32gather_ps(refractoryCol + row, rows, 4);
    const __m256 light =
        _mm256_i32gather_ps(uva, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), 4);
    const __m256 l = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(minusK, light), refractory), dtV);
    _mm256_storeu_ps(L + i, l);
    refractory = _mm256_add_ps(refractory, l);
    labile = _mm256_sub_ps(labile, l);
    if constexpr (kFloored) {
      labile = _mm256_blendv_ps(labile, floor, _mm256_cmp_ps(labile, floor, _CMP_LT_OQ));
      refractory = _mm256_blendv_ps(refractory, floor, _mm256_cmp_ps(refractory, floor, _CMP_LT_OQ));
    }
    Scatter8(labileCol + row, stride, labile);
    Scatter8(refractoryCol + row, stride, refractory);
  }
  return i;
}
#endif

void DissolvedCarbon(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                     const OrganicFactors& organic) {
  auto& w = m.nutrients.work;
  auto& ts = m.nutrients.carbon;
  auto& derived = m.nutrients.derived;
  const auto& cols = m.cols;
  const float YOC = m.params.oxygen.YOC;
  const std::size_t n = cells.size();
  const float dt = DtDays(m);
  if (ph.printStep) ts.CarbonO2Demand = {};
  Debug(m, "Start DOC updates");
  // The static releases of both pools are held back by the same
  // start-of-step oxygen: taken once.
  const std::span<const float> releaseOxygen =
      m.sw.simCANDI ? std::span<const float>{} : ReleaseOxidant(m, cells, false);
  for (int p = 0; p < cols.nDOM; ++p) {
    const auto pool = static_cast<std::size_t>(p);
    const int DOC = cols.colDOC[pool];
    const auto [fT, fLim] = organic.Dissolved(pool);
    auto M = Unfilled(w.c, n);
    // Each cell's DOC is closed (CloseColumn), broken down and debited in one
    // walk: a cell's steps read and change that cell alone, and what the
    // pools do in between neither reads nor changes another pool's DOC.
    const peluna::StridedView start = m.WQ3D.a3d.Column(DOC), closedDOC = m.WQ3F.a3d.Column(DOC);
    const float rate = m.params.cnp.DOCmax[pool];
    auto mineralisable = [&](std::size_t i) {
      const float x0 = start[static_cast<std::size_t>(cells[i])];
      float& closed = closedDOC[i];
      closed = x0 + dt * closed;
      float mineralised = rate * fT[i] * fLim[i] * x0 * dt;
      if (mineralised > closed) mineralised = closed;
      return mineralised;
    };

    if (m.sw.simBacteria && pool == peluna::kLabile) {
      // The bacteria take the carbon with the nitrogen and phosphorus they
      // need, from the organic pools first, then the inorganic ones.
      const int DOP = cols.colDOP[peluna::kLabile];
      const int DON = cols.colDON[peluna::kLabile];
      const peluna::StridedView DOPs = m.WQ3D.a3d.Column(DOP), PO4s = m.WQ3D.a3d.Column(cols.colPO4),
                                DONs = m.WQ3D.a3d.Column(DON), NH4s = m.WQ3D.a3d.Column(cols.colNH4),
                                NO3s = m.WQ3D.a3d.Column(cols.colNO3);
      const peluna::StridedView BACr = m.WQ3F.a3d.Column(cols.colBAC), DOPr = m.WQ3F.a3d.Column(DOP),
                                PO4r = m.WQ3F.a3d.Column(cols.colPO4), DONr = m.WQ3F.a3d.Column(DON),
                                NH4r = m.WQ3F.a3d.Column(cols.colNH4), NO3r = m.WQ3F.a3d.Column(cols.colNO3);
      std::size_t done = 0;
#ifdef CARBON_WIDE_DISSOLVED
      if (n >= 8 && zlt::HasWideVectors() &&
          WideDissolvable(m, n, {DOC, cols.colBAC, DOP, cols.colPO4, DON, cols.colNH4, cols.colNO3})) {
        const DissolvedColumns c{&start[0], &closedDOC[0], &DOPs[0], &PO4s[0], &DONs[0], &NH4s[0], &NO3s[0],
                                 &BACr[0],  &DOPr[0],      &PO4r[0], &DONr[0], &NH4r[0], &NO3r[0], nullptr,
                                 nullptr,   static_cast<std::size_t>(m.WQ3D.a3d.cols()),
                                 static_cast<std::size_t>(m.WQ3F.a3d.cols())};
        done = BacterialUptakeWide(c, cells.data(), n, dt, rate, fT.data(), fLim.data(), M.data());
        if (derived.bacUptakeDerivedOn) {
          for (std::size_t i = 0; i < done; ++i) {
            const auto k = static_cast<std::size_t>(cells[i]);
            const float taken = M[i];
            derived.BACCUP[k] += taken;
            derived.BACNUP[k] += taken / kBacCN;
            derived.BACPUP[k] += taken / kBacCP;
          }
        }
      }
#endif
      for (std::size_t i = done; i < n; ++i) {
        const auto k = static_cast<std::size_t>(cells[i]);
        float taken = mineralisable(i);
        const float DOP0 = DOPs[k], PO40 = PO4s[k];
        const float DON0 = DONs[k], NH40 = NH4s[k], NO30 = NO3s[k];
        if (taken / kBacCP > DOP0 + PO40) taken = (DOP0 + PO40) * kBacCP;
        if (taken / kBacCN > DON0 + NH40 + NO30) taken = (DON0 + NH40 + NO30) * kBacCN;
        BACr[i] += taken / dt;
        const float P = taken / kBacCP;
        if (P <= DOP0) {
          DOPr[i] -= P / dt;
        } else {
          DOPr[i] -= DOP0 / dt;
          PO4r[i] -= (P - DOP0) / dt;
        }
        const float N = taken / kBacCN;
        if (N <= DON0) {
          DONr[i] -= N / dt;
        } else if (N <= DON0 + NH40) {
          DONr[i] -= DON0 / dt;
          NH4r[i] -= (N - DON0) / dt;
        } else {
          DONr[i] -= DON0 / dt;
          NH4r[i] -= NH40 / dt;
          NO3r[i] -= (N - DON0 - NH40) / dt;
        }
        if (derived.bacUptakeDerivedOn) {
          derived.BACCUP[k] += taken;
          derived.BACNUP[k] += taken / kBacCN;
          derived.BACPUP[k] += taken / kBacCP;
        }
        M[i] = taken;
        closedDOC[i] -= taken;
      }
      if (ph.printStep) {
        Record(ts.DOCBacUptake[pool], m, cells, M, ph.tsPos);
        ts.DOCMin[pool] = {};
      }
    } else {
      const bool inorganicC = m.sw.simInorganicC;
      const peluna::StridedView DOr = m.WQ3F.a3d.Column(cols.colDO);
      const peluna::StridedView DICr = inorganicC ? m.WQ3F.a3d.Column(cols.colDIC) : peluna::StridedView{};
      std::size_t done = 0;
#ifdef CARBON_WIDE_DISSOLVED
      if (n >= 8 && zlt::HasWideVectors() &&
          (inorganicC ? WideDissolvable(m, n, {DOC, cols.colDO, cols.colDIC})
                      : WideDissolvable(m, n, {DOC, cols.colDO}))) {
        DissolvedColumns c{};
        c.start = &start[0];
        c.closed = &closedDOC[0];
        c.DO = &DOr[0];
        c.DIC = inorganicC ? &DICr[0] : nullptr;
        c.startStride = static_cast<std::size_t>(m.WQ3D.a3d.cols());
        c.stride = static_cast<std::size_t>(m.WQ3F.a3d.cols());
        const auto walk = inorganicC ? MineralisationWide<true> : MineralisationWide<false>;
        done = walk(c, cells.data(), n, dt, rate, YOC, fT.data(), fLim.data(), M.data());
      }
#endif
      for (std::size_t i = done; i < n; ++i) {
        const float mineralised = mineralisable(i);
        float& DO = DOr[i];
        // The carbon is mineralised in full; the oxygen it lacks is not taken.
        DO = mineralised * YOC < DO ? DO - mineralised * YOC : kFloor;
        if (inorganicC) DICr[i] += mineralised / dt;
        M[i] = mineralised;
        closedDOC[i] -= mineralised;
      }
      if (ph.printStep) {
        ts.DOCBacUptake[pool] = {};
        Record(ts.DOCMin[pool], m, cells, M, ph.tsPos);
        ts.CarbonO2Demand.ts += YOC * ts.DOCMin[pool].ts;
        if (m.config.itsf) ts.CarbonO2Demand.its += YOC * ts.DOCMin[pool].its;
      }
    }
    if (pool == peluna::kLabile && m.sw.simOrgChm) {
      // The dissolved components mineralise into their inorganic forms.
      const auto& g = m.geochem;
      TransformComponents(
          m, ph, cells, m.params.cnp.DOCmax[pool], fT, fLim, [&cols](std::size_t k) { return cols.colDOCHM[k]; },
          [&cols, &g](std::size_t k) { return cols.colDICHM[static_cast<std::size_t>(g.OrgChm[k] - 1)]; },
          m.geochem.POXMinlzn, m.geochem.POXMinlzni);
    }
    Debug(m, p == 0 ? "     bacterial DOC & O2 consumption OK:            1"
                    : "     bacterial DOC & O2 consumption OK:            2");
    if (!m.sw.simCANDI) {
      Debug(m, "  DOC sediment release");
      const auto& sp = m.params.sediment;
      StaticRelease(m, ph, cells, DOC, p == 0 ? sp.SmpdocL : sp.SmpdocR, sp.KDOSdoc, releaseOxygen,
                    ts.DOCSedRel[pool]);
      Debug(m, "  DOC sediment flux calculated OK");
    }
  }

  // With both pools each cell's DOC is floored as the photolysis leaves it.
  bool floored = false;
  if (m.sw.simRefractory) {
    // Photolysis: refractory DOC turns labile under UVA light.
    const peluna::StridedView DOC1 = m.WQ3F.a3d.Column(cols.colDOC[peluna::kLabile]);
    const peluna::StridedView DOC2 = m.WQ3F.a3d.Column(cols.colDOC[peluna::kRefractory]);
    const float kSWNP = m.params.cnp.kSWNP;
    floored = cols.nDOM == 2;
    auto L = WorkSpan(w.a, n);
    std::size_t done = 0;
#ifdef CARBON_WIDE_DISSOLVED
    if (n >= 8 && zlt::HasWideVectors() &&
        WideDissolvable(m, n, {cols.colDOC[peluna::kLabile], cols.colDOC[peluna::kRefractory]})) {
      const auto stride = static_cast<std::size_t>(m.WQ3F.a3d.cols());
      const auto walk = floored ? PhotolysisWide<true> : PhotolysisWide<false>;
      done = walk(&DOC1[0], &DOC2[0], stride, ph.uvaLight.data(), cells.data(), n, kSWNP, dt, L.data());
    }
#endif
    for (std::size_t i = done; i < n; ++i) {
      float& labile = DOC1[i];
      float& refractory = DOC2[i];
      L[i] = -kSWNP * ph.uvaLight[static_cast<std::size_t>(cells[i])] * refractory * dt;
      refractory += L[i];
      labile -= L[i];
      if (floored) {
        if (labile < kFloor) labile = kFloor;
        if (refractory < kFloor) refractory = kFloor;
      }
    }
    if (ph.printStep) Record(ts.DOCPhotolysis, m, cells, L, ph.tsPos);
  }
  if (!floored) {
    for (int p = 0; p < cols.nDOM; ++p) Floor(m, n, cols.colDOC[static_cast<std::size_t>(p)]);
  }
  if (ph.printStep) OrganicCarbonRows(m, ph, cells);
  Debug(m, "DOC update OK");
  Debug(m, "");
}

}  // namespace

void CALCPOC(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints) {
  ParticulateCarbon(m, ph, cells, sedPoints, OrganicBreakdownFactors(m, ph, cells),
                    QuietStressBound(m, ph, sedPoints));
}

void CALCDOC(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  DissolvedCarbon(m, ph, cells, OrganicBreakdownFactors(m, ph, cells));
}

void OrganicCarbon(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                   std::span<const int> sedPoints) {
  OrganicCarbon(m, ph, cells, sedPoints, QuietStressBound(m, ph, sedPoints));
}

void OrganicCarbon(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                   std::span<const int> sedPoints, float stressBound) {
  OrganicCarbonKeepingFactors(m, ph, cells, sedPoints, stressBound);
}

std::span<const float> OrganicCarbonKeepingFactors(peluna::Model& m, const peluna::CellPhysics& ph,
                                                   std::span<const int> cells, std::span<const int> sedPoints,
                                                   float stressBound) {
  const auto factors = OrganicBreakdownFactors(m, ph, cells);
  ParticulateCarbon(m, ph, cells, sedPoints, factors, stressBound);
  DissolvedCarbon(m, ph, cells, factors);
  return OrganicFactorsKept(m, cells) ? factors.fT : std::span<const float>{};
}

}  // namespace peluna_carbon
