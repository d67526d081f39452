// A temperature response kept per cell from one step to the next. Most cells
// keep exactly the temperature they had in the last step, and a response
// depends only on the temperature and its parameter, so such a cell reuses
// the value it got then: bit for bit what a new evaluation gives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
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
    if (!keyed || !(p == parameter)) {  // a changed parameter (or the first call) voids every value
      std::fill(T.begin(), T.end(), std::numeric_limits<float>::quiet_NaN());
      parameter = p;
      keyed = true;
    }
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

}  // namespace peluna_utilities
