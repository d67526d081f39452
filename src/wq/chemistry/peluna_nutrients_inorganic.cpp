// Inorganic phosphorus, nitrogen and silica: phosphate, ammonium and nitrate
// (sorption on suspended solids, denitrification, macroalgae exchange), the
// phosphorus and nitrogen adsorbed on suspended solids (resuspended with
// them) and dissolved silica.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/widevectors.hpp"
#include "wq/chemistry/peluna_nutrients.hpp"
#include "wq/chemistry/peluna_chemistry_wide.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_support.hpp"

#ifdef PELUNA_CHEMISTRY_WIDE
using peluna_chemistry_wide::FiniteOrZero4;
using peluna_chemistry_wide::CachedValues8;
#endif

namespace peluna_nutrients {

namespace {

using namespace detail;
using peluna_utilities::detail::FiniteOrZero;

// Carbon of labile DOC used per unit of nitrate denitrified.
constexpr float kDenitCarbon = 1.25f;
// Share of the carbon limit that denitrification may take in one step.
constexpr float kDenitCarbonShare = 0.8f;

// The columns of the denitrification walk: start values by cell number
// (startStride apart), the record's rows by list position (stride apart);
// DIC null without inorganic carbon.
struct DenitrificationColumns {
  const float *NO30, *DO0, *NH40;
  float *NO3, *NH4, *DOC, *DON, *DIC;
  std::size_t startStride, stride;
};

struct DenitrificationConstants {
  float koN2, KN2, dt;
  bool closeInWalk;
};

#if defined(__GNUC__) && defined(__x86_64__)
#define NUTRIENTS_WIDE_DENITRIFICATION 1

// CloseFloorBorrowingCell of eight cells.
__attribute__((target("avx2"))) inline void CloseFloorBorrowing8(__m256 x0, __m256 dt, __m256& v, __m256& donor) {
  const __m256 floor = _mm256_set1_ps(kFloor);
  v = _mm256_add_ps(x0, _mm256_mul_ps(dt, v));
  const __m256 low = _mm256_cmp_ps(v, floor, _CMP_LT_OQ);
  const __m256 deficit = _mm256_sub_ps(floor, v);
  donor = _mm256_blendv_ps(donor, _mm256_sub_ps(donor, deficit),
                           _mm256_and_ps(low, _mm256_cmp_ps(deficit, donor, _CMP_LT_OQ)));
  v = _mm256_blendv_ps(v, floor, low);
}

__attribute__((target("avx2"))) inline void Scatter8(float* row, std::size_t stride, __m256 v) {
  alignas(32) float out[8];
  _mm256_store_ps(out, v);
  for (std::size_t l = 0; l < 8; ++l) row[l * stride] = out[l];
}

// The denitrification of eight cells (list positions i .. i + 7, their
// temperature factors fT) in the wide vector instructions: the same
// operations on each cell, in the same order and precision, as the walk of
// CALCNH4ANDNO3, its choices made as masks; the columns gathered by index
// and written back one value at a time. The rates go to d.
__attribute__((target("avx2"))) void Denitrification8(const DenitrificationColumns& c,
                                                      const DenitrificationConstants& k, const int* cells,
                                                      std::size_t i, const double* fT, float* d) {
  const __m256i at = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)),
                                        _mm256_set1_epi32(static_cast<int>(c.startStride)));
  const __m256i rows =
      _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(c.stride)));
  const std::size_t row = i * c.stride;
  const __m256 nitrate = _mm256_i32gather_ps(c.NO30, at, 4);
  const __m256 oxygen = _mm256_i32gather_ps(c.DO0, at, 4);
  const __m256d koN2 = _mm256_set1_pd(static_cast<double>(k.koN2)), KN2 = _mm256_set1_pd(static_cast<double>(k.KN2));
  const __m256d sign = _mm256_set1_pd(-0.0);
  auto half = [&](__m128 no3, __m128 o2, const double* f) __attribute__((target("avx2"))) {
    const __m256d x = _mm256_mul_pd(
        _mm256_mul_pd(_mm256_mul_pd(_mm256_xor_pd(_mm256_loadu_pd(f), sign), koN2), _mm256_cvtps_pd(no3)), KN2);
    return FiniteOrZero4(_mm256_div_pd(x, _mm256_add_pd(KN2, _mm256_cvtps_pd(o2))));
  };
  const __m128 low = half(_mm256_castps256_ps128(nitrate), _mm256_castps256_ps128(oxygen), fT);
  const __m128 high = half(_mm256_extractf128_ps(nitrate, 1), _mm256_extractf128_ps(oxygen, 1), fT + 4);
  __m256 den = _mm256_set_m128(high, low);
  const __m256 dt = _mm256_set1_ps(k.dt), carbon = _mm256_set1_ps(kDenitCarbon);
  __m256 doc = _mm256_i32gather_ps(c.DOC + row, rows, 4);
  const __m256 carbonUsed = _mm256_mul_ps(_mm256_mul_ps(carbon, _mm256_xor_ps(den, _mm256_set1_ps(-0.0f))), dt);
  den = _mm256_blendv_ps(den, _mm256_div_ps(_mm256_mul_ps(_mm256_set1_ps(-kDenitCarbonShare), doc), dt),
                         _mm256_cmp_ps(carbonUsed, doc, _CMP_GT_OQ));
  __m256 NO3 = _mm256_add_ps(_mm256_i32gather_ps(c.NO3 + row, rows, 4), den);
  doc = _mm256_add_ps(doc, _mm256_mul_ps(_mm256_mul_ps(dt, den), carbon));
  Scatter8(c.DOC + row, c.stride, doc);
  if (c.DIC != nullptr) {
    Scatter8(c.DIC + row, c.stride,
             _mm256_sub_ps(_mm256_i32gather_ps(c.DIC + row, rows, 4), _mm256_mul_ps(den, carbon)));
  }
  _mm256_storeu_ps(d, den);
  if (k.closeInWalk) {
    __m256 NH4 = _mm256_i32gather_ps(c.NH4 + row, rows, 4);
    __m256 DON = _mm256_i32gather_ps(c.DON + row, rows, 4);
    CloseFloorBorrowing8(_mm256_i32gather_ps(c.NH40, at, 4), dt, NH4, DON);
    CloseFloorBorrowing8(nitrate, dt, NO3, DON);
    Scatter8(c.NH4 + row, c.stride, NH4);
    Scatter8(c.DON + row, c.stride, DON);
  }
  Scatter8(c.NO3 + row, c.stride, NO3);
}


// The derived denitrification by cell (null when off) and the cells'
// volumes under the lake model (thickness x area).
struct DenitrificationLedger {
  float* derived;
  const float *volumeDZ, *volumeArea;
};

// The derived outputs and the nitrogen lost by eight cells' denitrification
// d (the same operations on each cell, in the same order and precision as
// the walk), `lost` taken down cell after cell.
__attribute__((target("avx2"))) void Account8(const DenitrificationLedger& g, const int* cells, const float* d,
                                              float dt, double& lost) {
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
  const __m256 den = _mm256_loadu_ps(d);
  if (g.derived != nullptr) {
    alignas(32) float out[8];
    _mm256_store_ps(out, _mm256_sub_ps(_mm256_i32gather_ps(g.derived, c, 4), _mm256_mul_ps(den, _mm256_set1_ps(dt))));
    for (std::size_t l = 0; l < 8; ++l) g.derived[cells[l]] = out[l];
  }
  const __m256d dtD = _mm256_set1_pd(static_cast<double>(dt));
  alignas(32) double amount[8];
  for (int h = 0; h < 2; ++h) {
    const __m128i q = h == 0 ? _mm256_castsi256_si128(c) : _mm256_extracti128_si256(c, 1);
    const __m128 x = h == 0 ? _mm256_castps256_ps128(den) : _mm256_extractf128_ps(den, 1);
    const __m256d volume = _mm256_mul_pd(_mm256_cvtps_pd(_mm_i32gather_ps(g.volumeDZ, q, 4)),
                                         _mm256_cvtps_pd(_mm_i32gather_ps(g.volumeArea, q, 4)));
    _mm256_store_pd(amount + 4 * h, _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtps_pd(x), dtD), volume));
  }
  for (std::size_t l = 0; l < 8; ++l) lost -= amount[l];
}
#endif

// Volume fraction of suspended solids 1 and 2 (only these two sorb).
float SolidsFraction(const peluna::Model& m, int cell) {
  const auto& des = m.params.ss.des;
  const auto& ss = m.cols.colSSOL;
  return m.WQ3D.a3d(cell, ss[0]) / (des[0] * 1000.0f) + m.WQ3D.a3d(cell, ss[1]) / (des[1] * 1000.0f);
}

// Sorption exchange over the step: gained by the dissolved column, taken as a
// rate from the particulate column. Returns the amounts in `s`.
void Sorption(peluna::Model& m, std::span<const int> cells, int dissolved, int particulate, float Kad1, float Kad2,
              std::span<float> s) {
  const float dt = DtDays(m);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    s[i] = (Kad1 * m.WQ3D.a3d(cells[i], dissolved) - Kad2) * SolidsFraction(m, cells[i]);
    m.WQ3F.a3d(static_cast<int>(i), particulate) -= s[i] / dt;
  }
}

// The macroalgae buffer column `slot` (an amount per point) over the volume
// of the bottom cell of each sediment point, 0 elsewhere.
void MacroalgaeTerm(const peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells, int slot,
                    std::span<float> out) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int k = cells[i];
    out[i] = IsSedimentBottom(ph, k)
                 ? FiniteOrZero(static_cast<double>(m.WQ3D.buf(BufRow(m, k), slot)) /
                                (static_cast<double>(ContactArea(m, ph, k)) * ph.DZ[static_cast<std::size_t>(k)]))
                 : 0.0f;
  }
}

struct InorganicParticulate {
  int column;            // colPIP or colPIN
  peluna::TsValue& resus;
  std::string_view start, resusOK, updateOK;
};

// Closes PIP or PIN and adds what the bottom stress lifts with suspended
// solids 1 and 2, in proportion to its share of their settled amount.
void ParticulateInorganic(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                          std::span<const int> sedPoints, const InorganicParticulate& el) {
  auto& w = m.nutrients.work;
  const std::size_t n = cells.size();
  const std::size_t ns = sedPoints.size();
  auto RES3D = WorkSpan(w.cellsA, static_cast<std::size_t>(m.grid.ngrids));
  Debug(m, el.start);
  CloseColumn(m, cells, el.column);

  auto C = WorkSpan(w.pointsA, ns);
  auto F = WorkSpan(w.pointsB, ns);
  auto total = WorkSpan(w.e, ns);
  for (int g = 0; g < 2; ++g) {
    const int ssCol = m.cols.colSSOL[static_cast<std::size_t>(g)];
    const auto gg = static_cast<std::size_t>(g);
    const float frac = m.cols.sedFraction[static_cast<std::size_t>(ssCol - 1)];
    GatherSettled(m, sedPoints, ssCol, C);
    ResuspensionFlux(m, ph, sedPoints, C, m.resuspension.alpSS[gg] * frac, m.params.ss.tcs[gg],
                     m.resuspension.KTSS[gg] * frac, F);
    for (std::size_t j = 0; j < ns; ++j) total[j] += F[j];
  }
  const int sedCol = m.cols.SedColumnOf(el.column);
  const int ss1 = m.cols.SedColumnOf(m.cols.colSSOL[0]);
  const int ss2 = m.cols.SedColumnOf(m.cols.colSSOL[1]);
  for (std::size_t j = 0; j < ns; ++j) {
    const int p = sedPoints[j];
    const int b = ph.SED2BOT[static_cast<std::size_t>(p)];
    if (!HoldsWater(m, ph, b)) continue;  // nothing to lift into
    const float settled = m.WQ3D.sed(p, sedCol);
    const float solids = m.WQ3D.sed(p, ss1) + m.WQ3D.sed(p, ss2);
    float r = solids > 0.0f ? total[j] * settled / solids : 0.0f;
    // Never more than the settled amount of the point over the step.
    float lifted = SettledMassLifted(m, ph, p, r);
    if (lifted > settled) {
      lifted = settled;
      r = FiniteOrZero(static_cast<double>(settled) / (static_cast<double>(m.run.DT) * ph.sedArea[static_cast<std::size_t>(p)]));
    }
    m.WQ3F.sed(p, sedCol) -= lifted;
    RES3D[static_cast<std::size_t>(b)] = FluxToConcentration(m, ph, p, b, r);
  }
  auto added = WorkSpan(w.b, n);
  for (std::size_t i = 0; i < n; ++i) {
    added[i] = RES3D[static_cast<std::size_t>(cells[i])];
    m.WQ3F.a3d(static_cast<int>(i), el.column) += added[i];
  }
  if (ph.printStep) Record(el.resus, m, cells, added, ph.tsBotPos);
  Debug(m, el.resusOK);
  Debug(m, el.updateOK);
  Debug(m, "");
}

}  // namespace

void CALCPO4(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  auto& w = m.nutrients.work;
  auto& ts = m.nutrients.nut;
  const auto& cols = m.cols;
  const std::size_t n = cells.size();
  Debug(m, "Start PO4 updates");
  auto dPO4 = WorkSpan(w.c, n);
  if (m.sw.simSSOL) {
    Sorption(m, cells, cols.colPO4, cols.colPIP, m.params.cnp.Kad1PO4, m.params.cnp.Kad2PO4, dPO4);
    if (ph.printStep) Record(ts.PO4Sorp, m, cells, dPO4, ph.tsPos);
  }
  if (m.config.nmac >= 1) {
    // Buffer slot 3 holds the macroalgae's phosphate exchange as an amount.
    auto macro = WorkSpan(w.d, n);
    MacroalgaeTerm(m, ph, cells, kBufMacroPO4, macro);
    for (std::size_t i = 0; i < n; ++i) dPO4[i] += macro[i];
    if (ph.printStep) Record(ts.PO4Macro, m, cells, macro, ph.tsBotPos);
    Debug(m, "  macroalgae PO4 uptake/excr OK");
  } else {
    ts.PO4Macro = {};
  }
  CloseFloorBorrowing(m, cells, cols.colPO4, cols.colDOP[peluna::kLabile], dPO4);
  Debug(m, "PO4 update OK");
  Debug(m, "");
}

void CALCNH4ANDNO3(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  auto& w = m.nutrients.work;
  auto& ts = m.nutrients.nut;
  const auto& cols = m.cols;
  const auto& cnp = m.params.cnp;
  const std::size_t n = cells.size();
  const float dt = DtDays(m);
  const int DOC1 = cols.colDOC[peluna::kLabile];
  Debug(m, "Start NH4 & NO3 updates");

  auto s = WorkSpan(w.c, n);
  if (m.sw.simSSOL) {
    Sorption(m, cells, cols.colNH4, cols.colPIN, cnp.Kad1NH4, cnp.Kad2NH4, s);
    for (std::size_t i = 0; i < n; ++i) m.WQ3F.a3d(static_cast<int>(i), cols.colNH4) += s[i] / dt;
  }
  if (ph.printStep) Record(ts.NH4Sorp, m, cells, s, ph.tsPos);

  // Denitrification, inhibited by oxygen and limited by the labile DOC it
  // oxidises (1.25 units of carbon per unit of nitrogen). Without macroalgae
  // nothing else changes ammonium or nitrate before they are closed, so each
  // cell is closed (ammonium borrowing from labile DON before nitrate does)
  // as the walk comes to it: a cell's steps touch that cell alone.
  const bool closeInWalk = m.config.nmac < 1;
  const int DON1 = cols.colDON[peluna::kLabile];
  auto d = Unfilled(w.d, n);
  auto& derived = m.nutrients.derived;
  const bool inorganicC = m.sw.simInorganicC;
  const double vN2 = cnp.vN2;
  w.denitrificationT.Rekey(vN2);
  peluna_utilities::CacheLookup denitrificationT(w.denitrificationT);
  RunSharedResponse denitrificationRun{ThetaPower(vN2)};
  const peluna::StridedView startNO3 = m.WQ3D.a3d.Column(cols.colNO3), startDO = m.WQ3D.a3d.Column(cols.colDO),
                            startNH4 = m.WQ3D.a3d.Column(cols.colNH4);
  const peluna::StridedView NO3 = m.WQ3F.a3d.Column(cols.colNO3), NH4 = m.WQ3F.a3d.Column(cols.colNH4),
                            DOC = m.WQ3F.a3d.Column(DOC1), DON = m.WQ3F.a3d.Column(DON1);
  const peluna::StridedView DIC = inorganicC ? m.WQ3F.a3d.Column(cols.colDIC) : peluna::StridedView{};
  double lost = 0.0;  // g N, the step's denitrification
  std::size_t i = 0;
#ifdef NUTRIENTS_WIDE_DENITRIFICATION
  constexpr std::size_t kIndexLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  const auto& state = m.WQ3D.a3d;
  const auto& record = m.WQ3F.a3d;
  const std::array<int, 5> written{cols.colNO3, cols.colNH4, DOC1, DON1, inorganicC ? cols.colDIC : cols.colNO3};
  bool distinct = true;
  for (std::size_t a = 0; a < written.size(); ++a) {
    for (std::size_t b = a + 1; b < written.size(); ++b) {
      distinct &= written[a] != written[b] || (b == 4 && !inorganicC);  // no DIC: its slot repeats NO3
    }
  }
  if (n >= 8 && distinct && zlt::HasWideVectors() &&
      static_cast<std::size_t>(state.rows()) * static_cast<std::size_t>(state.cols()) < kIndexLimit &&
      (n + 8) * static_cast<std::size_t>(record.cols()) < kIndexLimit) {
    const DenitrificationColumns c{&startNO3[0], &startDO[0], &startNH4[0], &NO3[0], &NH4[0], &DOC[0], &DON[0],
                                   inorganicC ? &DIC[0] : nullptr, static_cast<std::size_t>(state.cols()),
                                   static_cast<std::size_t>(record.cols())};
    const DenitrificationConstants k{cnp.koN2, cnp.KN2, dt, closeInWalk};
    alignas(32) std::array<double, 8> fT{};
    const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
    const DenitrificationLedger ledger{derived.nutDerivedOn ? derived.DENIT.data() : nullptr,
                                       m.grid.DWQ.DZ.data(), m.grid.DWQ.AREA.data()};
    for (; i + 8 <= n; i += 8) {
      if (!(denitrificationT.size > 0 &&
            CachedValues8(cells.data() + i, ph.temperature.data(), denitrificationT.lastT, denitrificationT.value,
                          denitrificationT.size, fT.data()))) {
        for (std::size_t l = 0; l < 8; ++l) {
          const auto cell = static_cast<std::size_t>(cells[i + l]);
          fT[l] = denitrificationT.At(cell, ph.temperature[cell], [&](float T) { return denitrificationRun(T); });
        }
      }
      Denitrification8(c, k, cells.data(), i, fT.data(), d.data() + i);
      if (lake) {
        Account8(ledger, cells.data() + i, d.data() + i, dt, lost);
        continue;
      }
      for (std::size_t l = i; l < i + 8; ++l) {
        const float denitrified = d[l];
        if (derived.nutDerivedOn) derived.DENIT[static_cast<std::size_t>(cells[l])] -= denitrified * dt;
        lost -= static_cast<double>(denitrified) * dt *
                peluna_utilities::CellVolume(m.grid.DWQ, m.run.DriverID, cells[l]);
      }
    }
  }
#endif
  for (; i < n; ++i) {
    const auto cell = static_cast<std::size_t>(cells[i]);
    const double nitrate = startNO3[cell];
    const double DO = startDO[cell];
    const double fT =
        denitrificationT.At(cell, ph.temperature[cell], [&](float T) { return denitrificationRun(T); });
    float denitrified = FiniteOrZero(-fT * cnp.koN2 * nitrate * cnp.KN2 / (cnp.KN2 + DO));
    float& doc = DOC[i];
    if (kDenitCarbon * -denitrified * dt > doc) denitrified = -kDenitCarbonShare * doc / dt;
    NO3[i] += denitrified;
    doc += dt * denitrified * kDenitCarbon;
    if (inorganicC) DIC[i] -= denitrified * kDenitCarbon;
    if (derived.nutDerivedOn) derived.DENIT[cell] -= denitrified * dt;
    lost -= static_cast<double>(denitrified) * dt * peluna_utilities::CellVolume(m.grid.DWQ, m.run.DriverID, cells[i]);
    d[i] = denitrified;
    if (closeInWalk) {
      CloseFloorBorrowingCell(startNH4[cell], dt, NH4[i], DON[i]);
      CloseFloorBorrowingCell(startNO3[cell], dt, NO3[i], DON[i]);
    }
  }
  m.budget.Add(peluna::kTermDenitrification, peluna::kBudgetN, -lost);
  if (ph.printStep) {
    for (std::size_t i = 0; i < n; ++i) d[i] *= dt;
    Record(ts.Denit, m, cells, d, ph.tsPos);
  }
  Debug(m, "  denitrification OK");

  if (m.config.nmac >= 1) {
    // Buffer slots 4 and 5 hold the macroalgae's nitrate and ammonium
    // exchanges as rates per day.
    auto b4 = WorkSpan(w.c, n);
    auto b5 = WorkSpan(w.d, n);
    MacroalgaeTerm(m, ph, cells, kBufMacroNO3, b4);
    MacroalgaeTerm(m, ph, cells, kBufMacroNH4, b5);
    for (std::size_t i = 0; i < n; ++i) {
      m.WQ3F.a3d(static_cast<int>(i), cols.colNH4) += b5[i];
      m.WQ3F.a3d(static_cast<int>(i), cols.colNO3) += b4[i];
    }
    if (ph.printStep) {
      for (std::size_t i = 0; i < n; ++i) {
        b4[i] *= dt;
        b5[i] *= dt;
      }
      Record(ts.NO3Macro, m, cells, b4, ph.tsBotPos);
      Record(ts.NH4Macro, m, cells, b5, ph.tsBotPos);
    }
    Debug(m, "  macroalgae NH4 & NO3 uptake OK");
  } else {
    ts.NO3Macro = {};
    ts.NH4Macro = {};
  }

  if (!closeInWalk) {
    // Ammonium borrows from labile DON before nitrate does, cell by cell.
    CloseFloorBorrowing(m, cells, cols.colNH4, DON1, {});
    CloseFloorBorrowing(m, cells, cols.colNO3, DON1, {});
  }
  Debug(m, "NH4 & NO3 update OK");
  Debug(m, "");
}

void CALCPIP(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints) {
  ParticulateInorganic(m, ph, cells, sedPoints,
                       {m.cols.colPIP, m.nutrients.nut.PIPResus, "Start PIP updates", "    PIP resuspension OK",
                        "PIP update OK"});
}

void CALCPIN(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints) {
  ParticulateInorganic(m, ph, cells, sedPoints,
                       {m.cols.colPIN, m.nutrients.nut.PINResus, "Start PIN updates", "    PIN resuspension OK",
                        "PIN update OK"});
}

void SILICA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  SILICA(m, ph, cells, m.sw.simCANDI ? std::span<const float>{} : ReleaseOxidant(m, cells, false));
}

void SILICA(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
            std::span<const float> releaseOxygen) {
  const int col = m.cols.colSiO2;
  Debug(m, "Start silica calculation");
  // The release is only requested here (the sediment step applies it), so
  // the column is closed and floored in one walk.
  CloseColumnFloored(m, cells, col);
  if (!m.sw.simCANDI) {
    peluna::TsValue release{m.nutrients.nut.SiO2SedRel, 0.0f};
    StaticRelease(m, ph, cells, col, m.params.sediment.Smpsi, m.params.sediment.KDOSsi, releaseOxygen, release);
    m.nutrients.nut.SiO2SedRel = release.ts;
  }
  if (ph.printStep) {
    const std::array<float, 4> row{m.WQ3D.a3d(cells[static_cast<std::size_t>(ph.tsPos)], col), m.phyto.flux.phySiCell,
                                   m.nutrients.nut.SiO2SedRel, DriverChange(ph.tsPointChange, col)};
    WriteRow(m, ph.files.silicaWC, ph.modelTime, row);
  }
  Debug(m, "Silica OK");
  Debug(m, "");
}

}  // namespace peluna_nutrients
