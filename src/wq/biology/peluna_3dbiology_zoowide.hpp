// Gathers of the zooplankton steps eight cells at a time with the
// processor's 256-bit vectors (callers check zlt::HasWideVectors()): a
// column of a row-major table at the listed cells into contiguous values.
// Internal to the zooplankton steps.
#pragma once

#include <span>

#include "wq/core/peluna_model.hpp"

namespace peluna_3dbiology {

// Where each listed cell's row of the state begins: as a 32-bit index in
// ZooWork::rowIndex where the zooplankton steps gather eight cells at a time
// (the processor has wide vectors and the tables are small enough for such
// an index), else as an offset in ZooWork::rowAt. Returns whether they do
// (also noted in ZooWork::wideGathers).
bool ListRows(peluna::Model& m, std::span<const int> cells);

}  // namespace peluna_3dbiology

#if defined(__GNUC__) && defined(__x86_64__)
#define PELUNA_ZOO_WIDE 1

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

namespace peluna_zoo_wide {

constexpr std::size_t kWide = 8;

// The lanes of the last block of n values that lie before n (all bits set).
__attribute__((target("avx2"))) inline __m256i TailMask(std::size_t n) {
  const auto left = static_cast<int>(n % kWide);
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// index[k] = cells[k] x rowLength for k < n (the caller has checked that
// every product fits).
__attribute__((target("avx2"))) inline void RowIndex(std::int32_t* index, const int* cells, std::int32_t rowLength,
                                                     std::size_t n) {
  const __m256i length = _mm256_set1_epi32(rowLength);
  std::size_t k = 0;
  for (; k + kWide <= n; k += kWide) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + k), _mm256_mullo_epi32(c, length));
  }
  for (; k < n; ++k) index[k] = cells[k] * rowLength;
}

// out[k] = base[index[k]] for k < n; the lanes of the last block past n
// take 0 (out holds whole blocks of eight).
__attribute__((target("avx2"))) inline void GatherIndexed(float* out, const float* base, const std::int32_t* index,
                                                          std::size_t n) {
  std::size_t k = 0;
  for (; k + kWide <= n; k += kWide) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + k));
    _mm256_storeu_ps(out + k, _mm256_i32gather_ps(base, at, 4));
  }
  if (k < n) {
    const __m256i mask = TailMask(n);
    const __m256i at = _mm256_maskload_epi32(index + k, mask);
    _mm256_storeu_ps(out + k,
                     _mm256_mask_i32gather_ps(_mm256_setzero_ps(), base, at, _mm256_castsi256_ps(mask), 4));
  }
}

// out[k] = base[k * stride] for k < n; the lanes of the last block past n
// take 0.
__attribute__((target("avx2"))) inline void GatherStrided(float* out, const float* base, std::int32_t stride,
                                                          std::size_t n) {
  const __m256i step = _mm256_set1_epi32(stride * static_cast<std::int32_t>(kWide));
  __m256i at = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(stride));
  std::size_t k = 0;
  for (; k + kWide <= n; k += kWide) {
    _mm256_storeu_ps(out + k, _mm256_i32gather_ps(base, at, 4));
    at = _mm256_add_epi32(at, step);
  }
  if (k < n) {
    const __m256 mask = _mm256_castsi256_ps(TailMask(n));
    _mm256_storeu_ps(out + k, _mm256_mask_i32gather_ps(_mm256_setzero_ps(), base, at, mask, 4));
  }
}

// base[k * stride] = in[k] for k < n, eight values taken at once and
// stored one by one in the order of k.
__attribute__((target("avx2"))) inline void ScatterStrided(float* base, std::size_t stride, const float* in,
                                                           std::size_t n) {
  const auto put = [](float* at, __m128 v, auto lane) __attribute__((target("avx2"))) {
    const int bits = _mm_extract_ps(v, decltype(lane)::value);
    std::memcpy(at, &bits, sizeof bits);
  };
  std::size_t k = 0;
  for (; k + kWide <= n; k += kWide) {
    const __m256 v = _mm256_loadu_ps(in + k);
    const __m128 low = _mm256_castps256_ps128(v), high = _mm256_extractf128_ps(v, 1);
    float* const at = base + k * stride;
    _mm_store_ss(at, low);
    put(at + stride, low, std::integral_constant<int, 1>{});
    put(at + 2 * stride, low, std::integral_constant<int, 2>{});
    put(at + 3 * stride, low, std::integral_constant<int, 3>{});
    _mm_store_ss(at + 4 * stride, high);
    put(at + 5 * stride, high, std::integral_constant<int, 1>{});
    put(at + 6 * stride, high, std::integral_constant<int, 2>{});
    put(at + 7 * stride, high, std::integral_constant<int, 3>{});
  }
  for (; k < n; ++k) base[k * stride] = in[k];
}

}  // namespace peluna_zoo_wide

#endif
