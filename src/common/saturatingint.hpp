// Conversion of a real to an integer the way INT() truncates, without the
// undefined behaviour of a plain cast when the value lies outside the range
// of int: the result saturates at the range's ends, and NaN gives 0.
#pragma once

#include <climits>
#include <cmath>

namespace zlt {

constexpr int SaturatingInt(double x) {
  if (!(x == x)) return 0;  // NaN
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);  // truncates toward zero
}

}  // namespace zlt
