// Which of eight cells a temperature cache still answers for, in the
// processor's 256-bit vectors (callers check that it has them).
#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
#define PELUNA_TEMPERATURE_CACHE_WIDE 1

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include <immintrin.h>

namespace peluna_utilities {

// The eight cell numbers at `cells` into c, and into held bit j (j < 8) where
// cell j's temperature in T is the one the cache kept in lastT; false, with
// held unset, where a cell lies beyond the cache's `size` cells.
__attribute__((target("avx2"))) inline bool CellsHeld8(const int* cells, const float* T, const float* lastT,
                                                       std::size_t size, __m256i& c, unsigned& held) {
  c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
  const auto last = static_cast<int>(std::min<std::size_t>(size - 1, std::numeric_limits<std::int32_t>::max()));
  const __m256i outside =
      _mm256_or_si256(_mm256_cmpgt_epi32(c, _mm256_set1_epi32(last)), _mm256_cmpgt_epi32(_mm256_setzero_si256(), c));
  if (!_mm256_testz_si256(outside, outside)) return false;
  held = static_cast<unsigned>(_mm256_movemask_ps(
      _mm256_cmp_ps(_mm256_i32gather_ps(T, c, 4), _mm256_i32gather_ps(lastT, c, 4), _CMP_EQ_OQ)));
  return true;
}

}  // namespace peluna_utilities

#endif
