// Temperature responses of the plankton steps down the listed cells.
//
// The per-cell cache serves a cell whose temperature stayed since the last
// step. Where it changed, the cells of a freshly mixed layer above or below
// mostly share one temperature, bit for bit; a response depends on the
// temperature and its parameter alone, so such a cell takes the value the
// cell before it in the list just got, without a new evaluation.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "wq/core/peluna_temperature_cache.hpp"

namespace peluna_3dbiology {

// As peluna_utilities::CachedResponses: out[k] is the response at cells[k]
// (T by cell number) with parameter p, the cache holding every listed cell's
// temperature and value afterwards.
// Only where needed(k): a cell whose response its caller discards gets 0
// and leaves its cache entry as it was.
template <class Key, class Response, class Needed>
void ListedResponses(std::span<float> out, peluna_utilities::ResponseCache<Key>& cache, const Key& p,
                     std::span<const int> cells, std::span<const float> T, Response response, Needed needed) {
  cache.Rekey(p);
  // Every entry of the cache holds the response at exactly the temperature
  // it keeps; `last` is the temperature, as bits, of the value the previous
  // cell got (the first cell has none to go by). The cache's arrays are held
  // as pointers while its size stays: the stores into `out` might otherwise
  // make each be looked up again.
  std::size_t size = cache.T.size();
  float* cachedT = cache.T.data();
  double* cachedValue = cache.value.data();
  bool have = false;
  std::uint32_t last = 0;
  double lastValue = 0.0;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (!needed(k)) {
      out[k] = 0.0f;
      continue;
    }
    const auto cell = static_cast<std::size_t>(cells[k]);
    const float t = T[cell];
    const bool kept = cell < size;
    double v;
    if (kept && t == cachedT[cell]) {
      v = cachedValue[cell];
      last = std::bit_cast<std::uint32_t>(cachedT[cell]);
    } else if (kept && have && std::bit_cast<std::uint32_t>(t) == last) {
      v = lastValue;
      cachedT[cell] = t;
      cachedValue[cell] = v;
    } else {
      v = cache.At(cell, t, response);
      last = std::bit_cast<std::uint32_t>(t);
      if (!kept) {
        // The cache grew to take the cell.
        size = cache.T.size();
        cachedT = cache.T.data();
        cachedValue = cache.value.data();
      }
    }
    out[k] = static_cast<float>(v);
    have = true;
    lastValue = v;
  }
}

template <class Key, class Response>
void ListedResponses(std::span<float> out, peluna_utilities::ResponseCache<Key>& cache, const Key& p,
                     std::span<const int> cells, std::span<const float> T, Response response) {
  ListedResponses(out, cache, p, cells, T, response, [](std::size_t) { return true; });
}

}  // namespace peluna_3dbiology
