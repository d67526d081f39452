// Whether a stretch of values is finite throughout: the step's closing check
// of the state. A value is not finite when all its exponent bits are set
// (an infinity or a NaN). The test is on the bits, a vector of lanes at a
// time, so that it costs a few integer operations per vector whatever the
// optimisation level, and no floating-point comparison is made.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include <emmintrin.h>

namespace peluna_utilities {

inline bool AllFinite(std::span<const float> values) {
  constexpr std::uint32_t kExponent = 0x7f800000u;
  constexpr std::size_t kLanes = sizeof(__m128i) / sizeof(float);
  const float* const v = values.data();
  const std::size_t n = values.size();
  const __m128i exponent = _mm_set1_epi32(static_cast<int>(kExponent));
  __m128i bad = _mm_setzero_si128();
  std::size_t i = 0;
  // Four vectors at a time, then one.
  for (; i + 4 * kLanes <= n; i += 4 * kLanes) {
    for (std::size_t l = 0; l < 4; ++l) {
      const __m128i bits =
          _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + l * kLanes)), exponent);
      bad = _mm_or_si128(bad, _mm_cmpeq_epi32(bits, exponent));
    }
  }
  for (; i + kLanes <= n; i += kLanes) {
    const __m128i bits = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), exponent);
    bad = _mm_or_si128(bad, _mm_cmpeq_epi32(bits, exponent));
  }
  bool finite = _mm_movemask_epi8(bad) == 0;
  for (; i < n; ++i) finite &= (std::bit_cast<std::uint32_t>(v[i]) & kExponent) != kExponent;
  return finite;
}

// The same for double-precision values (the settled store). The exponent
// lies in the upper half of each value: the lanes compared are the upper
// 32 bits of each.
inline bool AllFinite(std::span<const double> values) {
  constexpr std::uint64_t kExponent = 0x7ff0000000000000u;
  constexpr std::size_t kLanes = sizeof(__m128i) / sizeof(double);
  const double* const v = values.data();
  const std::size_t n = values.size();
  const __m128i exponent = _mm_set1_epi64x(static_cast<long long>(kExponent));
  __m128i bad = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 4 * kLanes <= n; i += 4 * kLanes) {
    for (std::size_t l = 0; l < 4; ++l) {
      const __m128i bits =
          _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + l * kLanes)), exponent);
      bad = _mm_or_si128(bad, _mm_cmpeq_epi32(bits, exponent));
    }
  }
  for (; i + kLanes <= n; i += kLanes) {
    const __m128i bits = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), exponent);
    bad = _mm_or_si128(bad, _mm_cmpeq_epi32(bits, exponent));
  }
  // Bytes 4-7 and 12-15: the upper halves.
  bool finite = (_mm_movemask_epi8(bad) & 0xF0F0) == 0;
  for (; i < n; ++i) finite &= (std::bit_cast<std::uint64_t>(v[i]) & kExponent) != kExponent;
  return finite;
}

}  // namespace peluna_utilities
