// Whether a stretch of values is empty (+0 throughout, bit for bit), and
// how far from its start it is: the step record's check before it is filled
// again, the settled store's rows and the dry rows of the lake's area arrays
// in the bed walk. A -0 or a NaN is not empty. Both sweep four vectors of
// lanes at a time, so that a long stretch costs few operations per value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include <emmintrin.h>

namespace peluna_utilities {

namespace detail {
// Whether every value is +0, for float or double: four vectors of lanes at a
// time (+0 is all bits clear in either), the values after the last of them
// one by one up to the first that is not.
template <class T, class Bits>
inline bool AllPositiveZeroOf(std::span<const T> values) {
  static_assert(sizeof(T) == sizeof(Bits));
  constexpr std::size_t kLanes = sizeof(__m128i) / sizeof(T), kStretch = 4 * kLanes;
  const T* const v = values.data();
  const std::size_t n = values.size();
  std::size_t i = 0;
  if (n >= kStretch) {
    __m128i lanes[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    for (; i + kStretch <= n; i += kStretch) {
      for (std::size_t l = 0; l < 4; ++l) {
        lanes[l] = _mm_or_si128(lanes[l], _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + l * kLanes)));
      }
    }
    const __m128i all = _mm_or_si128(_mm_or_si128(lanes[0], lanes[1]), _mm_or_si128(lanes[2], lanes[3]));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(all, _mm_setzero_si128())) != 0xFFFF) return false;
  }
  for (; i < n; ++i) {
    if (std::bit_cast<Bits>(v[i]) != 0) return false;
  }
  return true;
}
}  // namespace detail

// Whether every value is +0: the step record, a row of the settled store.
inline bool AllPositiveZero(std::span<const float> values) {
  return detail::AllPositiveZeroOf<float, std::uint32_t>(values);
}
inline bool AllPositiveZero(std::span<const double> values) {
  return detail::AllPositiveZeroOf<double, std::uint64_t>(values);
}

// How many values from the first on are +0: stretches are passed over while
// they hold +0 throughout, and the values after the last of them one by one.
inline std::size_t LeadingPositiveZeros(std::span<const float> values) {
  constexpr std::size_t kLanes = sizeof(__m128i) / sizeof(float), kStretch = 4 * kLanes;
  const float* const v = values.data();
  const std::size_t n = values.size();
  std::size_t i = 0;
  for (; i + kStretch <= n; i += kStretch) {
    __m128i any = _mm_setzero_si128();
    for (std::size_t l = 0; l < 4; ++l) {
      any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + l * kLanes)));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) != 0xFFFF) break;
  }
  while (i < n && std::bit_cast<std::uint32_t>(v[i]) == 0) ++i;
  return i;
}

}  // namespace peluna_utilities
