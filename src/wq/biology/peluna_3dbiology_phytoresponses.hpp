// The phytoplankton's temperature responses down the listed cells, eight
// cells at a time where every one of them that needs a response kept its
// temperature since the last step (as most cells below the mixed layer do)
// and the processor has the wide vector instructions: their values come
// straight from the cache, the others get 0.
// Every other block of eight takes the cell-by-cell walk, seeded by the
// cell before it, so that a run of cells at one temperature still shares
// its value. A response depends on the temperature and its parameter alone:
// the values and the cache are, bit for bit, those of the walk down the
// whole list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "common/widevectors.hpp"
#include "wq/biology/peluna_3dbiology_responses.hpp"
#include "wq/core/peluna_temperature_cache.hpp"

#if defined(__GNUC__) && defined(__x86_64__)
#define PELUNA_PHYTO_WIDE_RESPONSES 1
#include <immintrin.h>

#include "wq/core/peluna_temperature_cache_wide.hpp"
#endif

namespace peluna_3dbiology {

#ifdef PELUNA_PHYTO_WIDE_RESPONSES
// The cached responses of eight cells (temperatures T by cell number, the
// cache's temperatures lastT and values, `size` cells) rounded to single
// precision into out, 0 for a cell whose bit in `needed` is clear; false,
// with nothing written, where a cell lies beyond the cache or a needed
// cell's temperature changed.
__attribute__((target("avx2"))) inline bool CachedEight(const int* cells, const float* T, const float* lastT,
                                                        const double* value, std::size_t size, unsigned needed,
                                                        float* out) {
  __m256i c;
  unsigned held = 0;
  if (!peluna_utilities::CellsHeld8(cells, T, lastT, size, c, held) || (held | ~needed | ~0xFFu) != ~0u) return false;
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const __m128 low = _mm256_cvtpd_ps(
      _mm256_mask_i32gather_pd(_mm256_setzero_pd(), value, _mm256_castsi256_si128(c), all, 8));
  const __m128 high = _mm256_cvtpd_ps(
      _mm256_mask_i32gather_pd(_mm256_setzero_pd(), value, _mm256_extracti128_si256(c, 1), all, 8));
  __m256 values = _mm256_set_m128(high, low);
  if ((needed & 0xFFu) != 0xFFu) {
    // The lanes of the needed cells, as masks of all bits.
    const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i keep = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(needed)), bit), bit);
    values = _mm256_and_ps(values, _mm256_castsi256_ps(keep));
  }
  _mm256_storeu_ps(out, values);
  return true;
}

// Bit j set where !(B[j] <= floor), j < 8: the cells above a floor (or of
// no number), which need their responses.
__attribute__((target("avx2"))) inline unsigned AboveMask8(const float* B, float floor) {
  return static_cast<unsigned>(
      _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(B), _mm256_set1_ps(floor), _CMP_NLE_UQ)));
}
#endif

// As ListedResponses (out[k] the response at cells[k], 0 where !needed(k));
// neededEight(k): the bits of needed(k + j), j < 8.
template <class Key, class Response, class Needed, class NeededEight>
void ListedResponsesByEight(std::span<float> out, peluna_utilities::ResponseCache<Key>& cache, const Key& p,
                            std::span<const int> cells, std::span<const float> T, Response response,
                            Needed needed, NeededEight neededEight) {
  const std::size_t n = cells.size();
#ifdef PELUNA_PHYTO_WIDE_RESPONSES
  if (n >= 8 && zlt::HasWideVectors()) {
    cache.Rekey(p);
    std::size_t k = 0;
    while (k < n) {
      // The short block at the end is tested as the last eight cells of the
      // list: those before it that are done hit the cache too, whose values
      // they already got.
      const std::size_t at = std::min(k, n - 8);
      if (!cache.T.empty()) {
        // A cell whose response is discarded gets 0 and leaves its entry
        // as it is: it does not take part in the test.
        const unsigned mask = neededEight(at);
        if (CachedEight(&cells[at], T.data(), cache.T.data(), cache.value.data(), cache.T.size(), mask, &out[at])) {
          k = at + 8;
          continue;
        }
      }
      const std::size_t from = k > 0 ? k - 1 : 0;
      const std::size_t to = std::min(n, k + 8);
      ListedResponses(out.subspan(from, to - from), cache, p, cells.subspan(from, to - from), T, response,
                      [&](std::size_t j) { return needed(from + j); });
      k = to;
    }
    return;
  }
#endif
  ListedResponses(out, cache, p, cells, T, response, needed);
}

template <class Key, class Response>
void ListedResponsesByEight(std::span<float> out, peluna_utilities::ResponseCache<Key>& cache, const Key& p,
                            std::span<const int> cells, std::span<const float> T, Response response) {
  ListedResponsesByEight(
      out, cache, p, cells, T, response, [](std::size_t) { return true; }, [](std::size_t) { return 0xFFu; });
}

}  // namespace peluna_3dbiology
