// Bounds of a phytoplankton group's state at the start of its pass: the
// biomass is raised to the group's minimum in the water and in the settled
// store of every point with a bed; where it was below, the internal stores are first scaled with it
// (or set to the mid ratio where the biomass was negligible) and the density
// store reset to the water's density; then every store is kept between its
// minimum and maximum ratio to the biomass. Mass added or removed here is
// booked in no flux total: it goes into the floor ledger of the biomass and
// store columns (water cells by their volume, the settled store as the
// amount it holds). Where the step turns the settled store into sediment
// carbon and clears it, the conversion takes the floor instead.
#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__GNUC__) && defined(__x86_64__)
#define PELUNA_PHYTO_WIDE_BEDS 1
#include <immintrin.h>
#endif

#include "common/widevectors.hpp"
#include "wq/biology/peluna_3dbiology_phyto.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"

namespace peluna_3dbiology {

namespace {

// What a bound changed of one value, for the ledger: nothing where the value
// was not a number before or after.
double Change(float before, float after) {
  const double d = static_cast<double>(after) - before;
  return std::isfinite(d) ? d : 0.0;
}

// Applies `rule(B, S)` to every listed cell, then every sediment point with a
// bed, and books what it changed of S in the floor ledger of `column`.
template <class Rule>
void EachWaterAndSettled(peluna::Model& m, Cells cells, Cells bedPoints, int colB, int column, Rule rule) {
  auto& a3d = m.WQ3D.a3d;
  {
    peluna_utilities::ColumnFloorLedger ledger(m.WQ3D, m.grid.DWQ, m.run.DriverID, column);
    for (int c : cells) {
      float& S = a3d(c, column);
      const float before = S;
      rule(a3d(c, colB), S);
      if (S != before) ledger.Count(c, Change(before, S));
    }
    ledger.Close();
  }
  auto& sed = m.WQ3D.sed;
  const int sB = m.cols.SedColumnOf(colB);
  const int sS = m.cols.SedColumnOf(column);
  double settled = 0.0;
  for (int p : bedPoints) {
    // The rule works in the state's precision; the store keeps its own.
    float S = static_cast<float>(sed(p, sS));
    const float before = S;
    rule(static_cast<float>(sed(p, sB)), S);
    if (S != before) {
      settled += Change(before, S);
      sed(p, sS) += static_cast<double>(S) - before;
    }
  }
  peluna_utilities::CountSettledFloor(m.WQ3D, column, settled);
}

#ifdef PELUNA_PHYTO_WIDE_BEDS
// The points of [0, points) whose area lies above 0, in their order, into
// out; their count. Eight areas are tested at once, and a block without a
// bed (as most of the grid's points are) is passed over whole.
__attribute__((target("avx2"))) std::size_t BedPointsWide(const float* area, std::size_t points, int* out) {
  std::size_t n = 0, p = 0;
  for (; p + 8 <= points; p += 8) {
    auto beds = static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(area + p), _mm256_setzero_ps(), _CMP_GT_OQ)));
    while (beds != 0) {
      out[n++] = static_cast<int>(p) + std::countr_zero(beds);
      beds &= beds - 1;
    }
  }
  for (; p < points; ++p) {
    out[n] = static_cast<int>(p);
    n += area[p] > 0.0f ? 1 : 0;
  }
  return n;
}

// Whether none of the eight values at rows[0..8) of a column (from base, a
// row `stride` apart; every offset within int) lies below floor; a value of
// no number is not below it.
__attribute__((target("avx2"))) bool NoneBelowWide(const float* base, std::size_t stride, const int* rows,
                                                   float floor) {
  const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows));
  const __m256i offsets = _mm256_mullo_epi32(r, _mm256_set1_epi32(static_cast<int>(stride)));
  const __m256 v = _mm256_i32gather_ps(base, offsets, 4);
  return _mm256_movemask_ps(_mm256_cmp_ps(v, _mm256_set1_ps(floor), _CMP_LT_OQ)) == 0;
}

// The same of four values in double precision.
__attribute__((target("avx2"))) bool NoneBelowWide(const double* base, std::size_t stride, const int* rows,
                                                   double floor) {
  const __m256i r = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows)));
  const __m256i offsets = _mm256_mul_epu32(r, _mm256_set1_epi64x(static_cast<long long>(stride)));
  const __m256d v = _mm256_i64gather_pd(base, offsets, 8);
  return _mm256_movemask_pd(_mm256_cmp_pd(v, _mm256_set1_pd(floor), _CMP_LT_OQ)) == 0;
}
#endif

// floorRow(r) for every row r of `rows` in their order, except that a block
// of rows none of which holds a value below `floor` in `column` is passed
// over whole where the processor has the wide vector instructions: a block
// of one vector's width, eight rows of the state or four of the settled
// table. floorRow raises only a value below the floor, so the rows passed
// over are rows it would leave as they are.
template <class T, class FloorRow>
void FloorRows(const peluna::Table<T>& table, int column, Cells rows, T floor, FloorRow floorRow) {
  std::size_t k = 0;
#ifdef PELUNA_PHYTO_WIDE_BEDS
  constexpr std::size_t kBlock = 32 / sizeof(T);
  if (zlt::HasWideVectors() && static_cast<long long>(table.rows()) * table.cols() < (1LL << 31)) {
    const T* base = table.data() + (column - table.firstCol());
    const auto stride = static_cast<std::size_t>(table.cols());
    for (; k + kBlock <= rows.size(); k += kBlock) {
      if (NoneBelowWide(base, stride, &rows[k], floor)) continue;
      for (std::size_t j = k; j < k + kBlock; ++j) floorRow(rows[j]);
    }
  }
#else
  (void)table;
  (void)column;
  (void)floor;
#endif
  for (; k < rows.size(); ++k) floorRow(rows[k]);
}

}  // namespace

bool SettledFloorLeftToConversion(const peluna::Model& m, const PhytoGroup& grp, std::int64_t step) {
  return grp.IN == 0 && grp.IP == 0 && grp.IC == 0 && !m.sw.simOrgChm &&
         SettledConverts(m, m.run.phytoSurvivalSteps[grp.slot()], step);
}

Cells BedPoints(peluna::Model& m, const peluna::BioStepInputs& in) {
  // Where a point has no bed (above the lake's surface, most points of the
  // grid) no phytoplankton settles or lives: a floor there would be matter
  // from nowhere, which the bed's next reshaping hands on to the lake's bed
  // step after step. Points at the water's edge gain and lose their bed with
  // the lake's level, step after step: the list is made afresh.
  auto& list = m.phyto.work.bedPoints;
  const std::size_t points = std::min(static_cast<std::size_t>(std::max(m.WQ3D.sed.rows(), 0)), in.sedArea.size());
  if (list.size() < points) list.resize(points);  // a bed table larger than at set-up
  const float* const area = in.sedArea.data();
  int* const out = list.data();
#ifdef PELUNA_PHYTO_WIDE_BEDS
  if (zlt::HasWideVectors()) return Cells(list).first(BedPointsWide(area, points, out));
#endif
  // Every point written, the count moved on only past a bed: no branch.
  std::size_t n = 0;
#pragma GCC unroll 8
  for (std::size_t p = 0; p < points; ++p) {
    out[n] = static_cast<int>(p);
    n += area[p] > 0.0f ? 1 : 0;
  }
  return Cells(list).first(n);
}

void PHYTOLIMIT(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                std::int64_t step) {
  PHYTOLIMIT(m, in, cells, grp, step, BedPoints(m, in));
}

void PHYTOLIMIT(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                std::int64_t step, Cells bedPoints) {
  const std::size_t s = grp.slot();
  const auto& cols = m.cols;
  const auto& nut = m.params.nutrient;
  const auto& bc = m.params.biocon;
  const float f = m.phyto.phytoUnitFactor;
  const float minB = m.phyto.phytoMinBiomass[s];
  const float t = f * 1.0e-7f;  // negligible biomass
  const int colB = cols.colPhyto[static_cast<std::size_t>(grp.i)];
  const std::size_t nut_s = static_cast<std::size_t>(peluna_params::kNutSlotPhyto) + s;
  auto mid = [&](float lo, float hi) { return (lo + hi) / 2.0f * minB / f; };

  // 1-3: stores of biomass below the minimum.
  if (grp.IN != 0) {
    const float M = mid(nut.INmin[nut_s], nut.INmax[nut_s]);
    const int column = cols.colIN[static_cast<std::size_t>(grp.IN - 1)];
    EachWaterAndSettled(m, cells, bedPoints, colB, column, [&](float B, float& S) {
      if (B <= t) {
        S = M;
      } else if (B < minB) {
        S = (minB / B) * S;
      }
    });
  }
  if (grp.IP != 0) {
    const float M = mid(nut.IPmin[nut_s], nut.IPmax[nut_s]);
    const int column = cols.colIP[static_cast<std::size_t>(grp.IP - 1)];
    EachWaterAndSettled(m, cells, bedPoints, colB, column, [&](float B, float& S) {
      if (B < t) {
        S = M;
      } else if (B < minB) {
        S = (minB / B) * S;
      }
    });
  }
  if (grp.IC != 0) {
    const auto k = static_cast<std::size_t>(grp.IC - 1);
    const float M = mid(bc.ICmin[nut_s], bc.ICmax[nut_s]);
    const float cxFloor = bc.ICmax[nut_s] * minB / f;
    EachWaterAndSettled(m, cells, bedPoints, colB, cols.colIC[k], [&](float B, float& S) {
      if (B < t) {
        S = M;
      } else if (B < minB) {
        S = (minB / B) * S;
      }
    });
    EachWaterAndSettled(m, cells, bedPoints, colB, cols.colCX[k], [&](float B, float& S) {
      if (B < t) {
        if (S < cxFloor) S = M;
      } else if (B < minB && S < cxFloor) {
        S = (minB / B) * S;
      }
    });
  }
  // 4: density store of the water cells, with the biomass before the floor.
  auto& a3d = m.WQ3D.a3d;
  const int dnCol = grp.DN != 0 ? cols.colDN[static_cast<std::size_t>(grp.DN - 1)] : 0;
  if (dnCol != 0) {
    for (int c : cells) {
      const float B = a3d(c, colB);
      if (B < minB) a3d(c, dnCol) = in.density[static_cast<std::size_t>(c)] * B;
    }
  }

  // 5: the minimum biomass, what it adds booked in the ledger. Mostly no
  // cell lies below it.
  {
    peluna_utilities::ColumnFloorLedger ledger(m.WQ3D, m.grid.DWQ, m.run.DriverID, colB);
    FloorRows(a3d, colB, cells, minB, [&](int c) {
      float& B = a3d(c, colB);
      if (B < minB) {
        ledger.Count(c, Change(B, minB));
        B = minB;
      }
    });
    ledger.Close();
  }
  if (!SettledFloorLeftToConversion(m, grp, step)) {
    // Every sediment point with a bed, a row of the settled table apart: the
    // column is taken once and walked by its stride.
    auto& sed = m.WQ3D.sed;
    const int sedColumn = cols.SedColumnOf(colB);
    const peluna::SedView settledB = sed.Column(sedColumn);
    const double floor = minB;
    double settled = 0.0;
    FloorRows(sed, sedColumn, bedPoints, floor, [&](int p) {
      double& B = settledB[static_cast<std::size_t>(p)];
      if (B < floor) {
        settled += floor - B;
        B = floor;
      }
    });
    peluna_utilities::CountSettledFloor(m.WQ3D, colB, settled);
  }

  // 6: every store between its bounds; the upper bound wins.
  auto clampStore = [&](int column, float lo, float hi) {
    EachWaterAndSettled(m, cells, bedPoints, colB, column, [&](float B, float& S) {
      if (S < lo * B / f) S = lo * B / f;
      if (S > hi * B / f) S = hi * B / f;
    });
  };
  if (grp.IN != 0) clampStore(cols.colIN[static_cast<std::size_t>(grp.IN - 1)], nut.INmin[nut_s], nut.INmax[nut_s]);
  if (grp.IP != 0) clampStore(cols.colIP[static_cast<std::size_t>(grp.IP - 1)], nut.IPmin[nut_s], nut.IPmax[nut_s]);
  if (grp.IC != 0) {
    const auto k = static_cast<std::size_t>(grp.IC - 1);
    for (int column : {cols.colIC[k], cols.colCN[k], cols.colCX[k]}) clampStore(column, bc.ICmin[nut_s], bc.ICmax[nut_s]);
  }
  // The density store holds density x biomass, in the water only, bounded
  // without the unit factor.
  if (dnCol != 0) {
    const float lo = m.params.phyto.min_pd[s];
    const float hi = m.params.phyto.max_pd[s];
    for (int c : cells) {
      const float B = a3d(c, colB);
      float& S = a3d(c, dnCol);
      if (S < lo * B) S = lo * B;
      if (S > hi * B) S = hi * B;
    }
  }
}

}  // namespace peluna_3dbiology
