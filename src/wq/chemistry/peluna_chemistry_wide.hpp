// Eight- and four-lane helpers that the chemistry's wide paths share (the
// processor's 256-bit vectors; callers check that it has them). Internal to
// the chemistry library.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
#define PELUNA_CHEMISTRY_WIDE 1

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include <immintrin.h>

#include "wq/core/peluna_temperature_cache_wide.hpp"

namespace peluna_chemistry_wide {

// FiniteOrZero of four values: 0 where the value has no finite single
// precision form.
__attribute__((target("avx2"))) inline __m128 FiniteOrZero4(__m256d v) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
  const __m256d finite =
      _mm256_cmp_pd(magnitude, _mm256_set1_pd(static_cast<double>(std::numeric_limits<float>::max())), _CMP_LE_OQ);
  return _mm256_cvtpd_ps(_mm256_and_pd(finite, v));
}

// The cached responses of eight cells (temperatures from T and the cache's
// lastT and value, `size` cells) into out: false, with nothing written, where
// a cell lies beyond the cache or misses it.
__attribute__((target("avx2"))) inline bool CachedValues8(const int* cells, const float* T, const float* lastT,
                                                          const double* value, std::size_t size, double* out) {
  __m256i c;
  unsigned held = 0;
  if (!peluna_utilities::CellsHeld8(cells, T, lastT, size, c, held) || held != 0xFFu) return false;
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  _mm256_storeu_pd(out, _mm256_mask_i32gather_pd(_mm256_setzero_pd(), value, _mm256_castsi256_si128(c), all, 8));
  _mm256_storeu_pd(out + 4,
                   _mm256_mask_i32gather_pd(_mm256_setzero_pd(), value, _mm256_extracti128_si256(c, 1), all, 8));
  return true;
}

// The same in single precision (each value rounded as a cast rounds it).
__attribute__((target("avx2"))) inline bool CachedValues8(const int* cells, const float* T, const float* lastT,
                                                          const double* value, std::size_t size, float* out) {
  alignas(32) double held[8];
  if (!CachedValues8(cells, T, lastT, value, size, held)) return false;
  const __m128 low = _mm256_cvtpd_ps(_mm256_load_pd(held));
  const __m128 high = _mm256_cvtpd_ps(_mm256_load_pd(held + 4));
  _mm256_storeu_ps(out, _mm256_set_m128(high, low));
  return true;
}

}  // namespace peluna_chemistry_wide

#endif
