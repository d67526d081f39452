// Small pieces shared by the readers of createTRref (not part of their
// interface).
#pragma once

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/freeform.hpp"
#include "common/stop.hpp"

namespace createTRref {
// The readers take run-time lists of values with the common free-form rules.
using freeform::ParseItems;
using freeform::ReadItems;
}  // namespace createTRref

namespace createTRref::detail {

// Sizes `v` to max(n, 0) elements of `init`; a failed allocation stops the
// program with `stopText`.
template <class T>
void Allocate(std::vector<T>& v, long long n, const T& init, std::string_view stopText) {
  try {
    v.assign(static_cast<std::size_t>(std::max(n, 0LL)), init);
  } catch (const std::bad_alloc&) {
    zlt::Stop(stopText);
  } catch (const std::length_error&) {
    zlt::Stop(stopText);
  }
}

// Reads the next line as a text of `width` characters (cut or blank-filled).
inline int ReadTextLine(freeform::TextFile& file, std::size_t width, std::string& text) {
  std::string line;
  int status = file.ReadLine(line);
  line.resize(width, ' ');
  text = std::move(line);
  return status;
}

// The file name as reported: without trailing blanks.
inline std::string ReportName(std::string_view fileName) { return std::string(ftext::TrimRight(fileName)); }

// Smallest and largest of a series, scanning from its first element: a
// later element replaces the current value only when strictly smaller or
// larger, so a NaN never takes the place of a number.
template <class T, class Get>
void Extremes(int count, Get get, T& lo, T& hi) {
  lo = std::numeric_limits<T>::max();
  hi = -std::numeric_limits<T>::max();
  for (int i = 0; i < count; ++i) {
    const T v = get(i);
    if (i == 0) {
      lo = v;
      hi = v;
      continue;
    }
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
}

}  // namespace createTRref::detail
