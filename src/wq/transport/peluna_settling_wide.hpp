// Eight cells at a time of the settling velocities on the lake grid, where
// the processor has the wide vector instructions (callers check that it
// has them). Each lane does the operations of the one-cell code in its
// order, with its choices as selects, so that every value is the same to
// the bit. Internal to the settling library.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
#define PELUNA_SETTLING_WIDE 1

#include <immintrin.h>

namespace peluna_settling_wide {

// The values of eight cells of one column of values by cell.
__attribute__((target("avx2"))) inline __m256 Gather8(const float* values, __m256i cells) {
  return _mm256_i32gather_ps(values, cells, 4);
}

// LimitOne of eight velocities: cut so that one step of DT carries them no
// farther up than up and no farther down than down; the downward test reads
// the velocity the upward cut left.
__attribute__((target("avx2"))) inline __m256 LimitOne8(__m256 w, __m256 up, __m256 down, __m256 DT) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 cutUp = _mm256_and_ps(_mm256_cmp_ps(w, zero, _CMP_GT_OQ),
                                     _mm256_cmp_ps(up, _mm256_mul_ps(w, DT), _CMP_LT_OQ));
  w = _mm256_blendv_ps(w, _mm256_div_ps(up, DT), cutUp);
  const __m256 minusW = _mm256_xor_ps(w, _mm256_set1_ps(-0.0f));
  const __m256 cutDown = _mm256_and_ps(_mm256_cmp_ps(w, zero, _CMP_LT_OQ),
                                       _mm256_cmp_ps(down, _mm256_mul_ps(minusW, DT), _CMP_LT_OQ));
  const __m256 minusDown = _mm256_xor_ps(down, _mm256_set1_ps(-0.0f));
  return _mm256_blendv_ps(w, _mm256_div_ps(minusDown, DT), cutDown);
}

}  // namespace peluna_settling_wide

#endif
