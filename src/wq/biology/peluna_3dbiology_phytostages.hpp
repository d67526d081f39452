// The stages of one group's pass through the phytoplankton step, in the
// order the step runs them; each reads the work arrays its predecessors left.
// The stages whose time goes into short per-cell loops are built also for
// the wide vector instructions (ZLT_WIDE_VECTORS at their definitions): the
// same operations on each cell, so the same values.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>

#if defined(__GNUC__) && defined(__x86_64__)
#define PELUNA_PHYTO_WIDE_GATHER 1
#include <immintrin.h>
#endif

#include "common/widevectors.hpp"
#include "wq/biology/peluna_3dbiology_phyto.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"

namespace peluna_3dbiology::stages {

#ifdef PELUNA_PHYTO_WIDE_GATHER
// out[k] = the value of row rows[k] of a column (from base, a row `stride`
// apart; every offset within int), k < n, eight at a time.
__attribute__((target("avx2"))) inline void GatherRowsWide(float* out, const float* base, std::size_t stride,
                                                           const int* rows, std::size_t n) {
  const __m256i step = _mm256_set1_epi32(static_cast<int>(stride));
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + k));
    _mm256_storeu_ps(out + k, _mm256_i32gather_ps(base, _mm256_mullo_epi32(r, step), 4));
  }
  for (; k < n; ++k) out[k] = base[static_cast<std::size_t>(rows[k]) * stride];
}

// Whether none of v[0..8) lies below floor (a value of no number is not).
__attribute__((target("avx2"))) inline bool NoneBelowEight(const float* v, float floor) {
  return _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(v), _mm256_set1_ps(floor), _CMP_LT_OQ)) == 0;
}

// out[k] = base[k * stride], k < n (every offset within int), eight at a
// time.
__attribute__((target("avx2"))) inline void GatherStridedWide(float* out, const float* base, std::size_t stride,
                                                              std::size_t n) {
  const __m256i step = _mm256_set1_epi32(static_cast<int>(stride));
  __m256i rows = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    _mm256_storeu_ps(out + k, _mm256_i32gather_ps(base, _mm256_mullo_epi32(rows, step), 4));
    rows = _mm256_add_epi32(rows, _mm256_set1_epi32(8));
  }
  for (; k < n; ++k) out[k] = base[k * stride];
}
#endif

// out[k] = column `column` of a table at row k, for the first out.size()
// rows (those of the step record by list position): a column of the
// row-major record made contiguous, eight rows at a time where the processor
// has the wide vector instructions.
inline void CopyColumnRows(std::span<float> out, peluna::Table<float>& table, int column) {
  const peluna::StridedView values = table.Column(column);  // checks the column
  const std::size_t n = out.size();
#ifdef PELUNA_PHYTO_WIDE_GATHER
  if (n >= 8 && n <= static_cast<std::size_t>(std::max(table.rows(), 0)) && zlt::HasWideVectors() &&
      static_cast<long long>(table.rows()) * table.cols() < (1LL << 31)) {
    GatherStridedWide(out.data(), table.data() + (column - table.firstCol()), static_cast<std::size_t>(table.cols()),
                      n);
    return;
  }
#endif
  for (std::size_t k = 0; k < n; ++k) out[k] = values[k];
}

// out[k] = column `column` of the state at cells[k]: the copy of a state
// column that a stage reads per listed cell, eight cells at a time where the
// processor has the wide vector instructions.
inline void GatherColumn(std::span<float> out, peluna::Table<float>& table, int column, Cells cells) {
  const peluna::StridedView values = table.Column(column);  // checks the column
  const std::size_t n = cells.size();
#ifdef PELUNA_PHYTO_WIDE_GATHER
  if (n >= 8 && zlt::HasWideVectors() && static_cast<long long>(table.rows()) * table.cols() < (1LL << 31)) {
    GatherRowsWide(out.data(), table.data() + (column - table.firstCol()), static_cast<std::size_t>(table.cols()),
                   cells.data(), n);
    return;
  }
#endif
  // A copy per cell is little work next to the count and the test of the
  // loop: unrolled by four.
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) out[k] = values[static_cast<std::size_t>(cells[k])];
}

// out[k] = byCell[cells[k]]: a value by cell number gathered down the list,
// eight cells at a time where the processor has the wide vector
// instructions.
inline void GatherCells(std::span<float> out, std::span<const float> byCell, Cells cells) {
  const std::size_t n = cells.size();
#ifdef PELUNA_PHYTO_WIDE_GATHER
  if (n >= 8 && zlt::HasWideVectors()) {
    GatherRowsWide(out.data(), byCell.data(), 1, cells.data(), n);
    return;
  }
#endif
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) out[k] = byCell[static_cast<std::size_t>(cells[k])];
}

// Temperature, Ycc, nutrient, silica, light or carbon and chemical
// limitation, the series capture and the growth rate.
void LimitationAndGrowth(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);

// Resuspension gain, respiration, salinity, production accumulators,
// inorganic carbon uptake and oxygen production.
void RespirationCarbonOxygen(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                             std::int64_t step);

// Organic carbon from the part of respiration that is not respired.
void OrganicCarbon(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);

// Losses to grazers as a specific rate, and the new biomass.
void PredationAndBiomass(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);

// The toxin or metabolite store of a group that carries one.
void Toxins(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);

// The ammonium preference, and nitrogen at the fixed ratio (with fixation)
// for a group without an internal nitrogen store.
void FixedNitrogen(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);
// Phosphorus at the fixed ratio, for a group without an internal store.
void FixedPhosphorus(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);
// Silica of the diatoms.
void Silica(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);

// The internal stores of nitrogen, phosphorus and carbon; each writes the
// change of its store into the step record.
void InternalNitrogen(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                      std::int64_t step);
void InternalPhosphorus(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                        std::int64_t step);
void InternalCarbon(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                    std::int64_t step);
// The group's store of biologically active component c (1..noch): uptake of
// the component's dissolved form, excretion into its dissolved and
// particulate organic forms, with the same bounds as the nutrient stores;
// sets the component's uptake and excretion series values on print steps.
void InternalComponent(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                       std::int64_t step, int c);

// On print steps: the row of a group's internal carbon store, and the
// water-column and integrated rows of a group (of the selected group, or of
// every group when none was selected).
void InternalCarbonRow(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);
void GroupRows(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp);

// A line of the debug report, written while it is open during a step; a
// stage's line is indented by four blanks. The test is made in line: the
// stages pass many such lines a step, and the report is mostly closed.
void WriteDebugLine(const peluna::Model& m, std::string_view indent, std::string_view text);
inline void DebugText(const peluna::Model& m, std::string_view text) {
  if (m.debug.file != nullptr && m.debug.currentStep > 0) WriteDebugLine(m, "", text);
}
inline void StageLine(const peluna::Model& m, std::string_view text) {
  if (m.debug.file != nullptr && m.debug.currentStep > 0) WriteDebugLine(m, "    ", text);
}

// The volume-weighted mean over the listed cells of value(k), k the position
// in the list.
template <class Value>
float ListMean(peluna::Model& m, Cells cells, Value value) {
  auto& v = m.phyto.work.mean;
  for (std::size_t k = 0; k < cells.size(); ++k) v[k] = value(k);
  return peluna_utilities::VINTEGRATE(std::span<const float>(v).first(cells.size()), m.grid.DWQ, m.run.DriverID,
                                      cells);
}

// The change of state column `column` (numbered from 1) that the
// water-quality step keeps; 0 where the step keeps none.
inline float ColumnChange(std::span<const float> changes, int column) {
  return column >= 1 && static_cast<std::size_t>(column) <= changes.size()
             ? changes[static_cast<std::size_t>(column - 1)]
             : 0.0f;
}

// The open series file at `index`, or null: no file, no row.
inline std::ostream* FileAt(std::span<std::ostream* const> files, std::size_t index) {
  return index < files.size() ? files[index] : nullptr;
}

// a where c holds, else b, chosen by the bits: the compiler otherwise turns
// the choice into a branch around the arithmetic that forms a (which might
// trap), and a loop with a branch keeps to one cell at a time. The value is
// that of c ? a : b.
inline float Pick(bool c, float a, float b) {
  const std::uint32_t keep = c ? 0xFFFFFFFFu : 0u;
  return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & keep) | (std::bit_cast<std::uint32_t>(b) & ~keep));
}

// The first n values of a work array.
inline std::span<float> First(std::vector<float>& v, std::size_t n) { return std::span<float>(v).first(n); }

}  // namespace peluna_3dbiology::stages
