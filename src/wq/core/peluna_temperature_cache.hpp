// A temperature response kept per cell from one step to the next. Most cells
// keep exactly the temperature they had in the last step, and a response
// depends only on the temperature and its parameter, so such a cell reuses
// the value it got then: bit for bit what a new evaluation gives.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace peluna_utilities {

// Key is whatever the response's parameters are (one value, or an array of
// them); a key that differs from the last call's voids every value.
template <class Key>
struct ResponseCache {
  std::vector<float> T;          // per cell, degC; NaN: not yet computed
  std::vector<double> value;     // per cell
  Key parameter{};               // what the values were computed with
  bool keyed = false;            // false until the first call

  // Sized once at set-up; every value computed anew at its first use.
  void Size(std::size_t cells) {
    T.assign(cells, std::numeric_limits<float>::quiet_NaN());
    value.assign(cells, 0.0);
    keyed = false;
  }

  // The response of cell `cell` at temperature `t` with parameter `p`:
  // response(t) computed only when the cell's temperature or the parameter
  // changed. A cell beyond the set-up size grows the cache (never in a run
  // sized at set-up).
  template <class Response>
  double Get(std::size_t cell, float t, const Key& p, Response response) {
    Rekey(p);
    return At(cell, t, response);
  }

  // The parameter of the calls to At that follow: a changed parameter (or
  // the first call) voids every value. A caller that looks up many cells
  // with one parameter keys the cache once and then calls At per cell.
  void Rekey(const Key& p) {
    if (!keyed || !(p == parameter)) {
      std::fill(T.begin(), T.end(), std::numeric_limits<float>::quiet_NaN());
      parameter = p;
      keyed = true;
    }
  }

  // The response of cell `cell` at temperature `t` with the parameter of the
  // last Rekey (or Get).
  template <class Response>
  double At(std::size_t cell, float t, Response response) {
    if (cell >= T.size()) {
      T.resize(cell + 1, std::numeric_limits<float>::quiet_NaN());
      value.resize(cell + 1, 0.0);
    }
    // A NaN never compares equal, so an unset entry is always computed.
    if (!(t == T[cell])) {
      T[cell] = t;
      value[cell] = static_cast<double>(response(t));
    }
    return value[cell];
  }
};

using TemperatureResponseCache = ResponseCache<double>;

// At's look-up for a run of calls with the cache's arrays taken once: they
// move only when a cell beyond the set-up size grows them. Made after Rekey,
// for a loop in which nothing else touches the cache.
template <class Key>
struct CacheLookup {
  ResponseCache<Key>& cache;
  std::size_t size = 0;
  float* lastT = nullptr;
  double* value = nullptr;

  explicit CacheLookup(ResponseCache<Key>& c) : cache(c) { Take(); }

  template <class Response>
  double At(std::size_t cell, float t, Response response) {
    if (cell >= size) {
      const double v = cache.At(cell, t, response);
      Take();
      return v;
    }
    if (!(t == lastT[cell])) {
      lastT[cell] = t;
      value[cell] = static_cast<double>(response(t));
    }
    return value[cell];
  }

  // The cache's arrays as they stand.
  void Take() {
    size = cache.T.size();
    lastT = cache.T.data();
    value = cache.value.data();
  }
};

// The response of every listed cell (cells are numbers of the grid, T is by
// cell number), out[k] for cells[k], through the cache with parameter p.
template <class Key, class Response>
void CachedResponses(std::span<float> out, ResponseCache<Key>& cache, const Key& p, std::span<const int> cells,
                     std::span<const float> T, Response response) {
  cache.Rekey(p);
  CacheLookup<Key> lookup(cache);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const auto cell = static_cast<std::size_t>(cells[k]);
    out[k] = static_cast<float>(lookup.At(cell, T[cell], response));
  }
}

// The parameters of temperature-response slot g (what FTN reads) as bit
// patterns, with the slot: a key that tells every change apart, a NaN
// parameter or the sign of a zero included.
using TemperatureKey = std::array<std::uint32_t, 9>;
template <class Params>
TemperatureKey TemperatureKeyOf(const Params& p, int g) {
  const auto s = static_cast<std::size_t>(g);
  return {std::bit_cast<std::uint32_t>(p.vT[s]), std::bit_cast<std::uint32_t>(p.Tsta[s]),
          std::bit_cast<std::uint32_t>(p.Topt[s]), std::bit_cast<std::uint32_t>(p.Tmax[s]),
          std::bit_cast<std::uint32_t>(p.k[s]), std::bit_cast<std::uint32_t>(p.a[s]),
          std::bit_cast<std::uint32_t>(p.b[s]), std::bit_cast<std::uint32_t>(p.c),
          static_cast<std::uint32_t>(g)};
}

}  // namespace peluna_utilities
