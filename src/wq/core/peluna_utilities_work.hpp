// Per-step work arrays of the process routines. A routine keeps its work
// arrays in its state, sized once at set-up, and takes the part it needs at
// each step: the step then never allocates, and no value of one step leaks
// into the next.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

namespace peluna_utilities {

// The first n values of work array v, each set to fill. The array grows
// only when it holds fewer than n values (a work array sized at set-up
// never does) and never shrinks.
template <class T>
std::span<T> WorkSpan(std::vector<T>& v, std::size_t n, std::type_identity_t<T> fill = T{}) {
  if (v.size() < n) v.resize(n);
  std::fill_n(v.begin(), n, fill);
  return std::span<T>(v).first(n);
}

// The first n values of work array v as they stand (grown like WorkSpan):
// for a caller that sets every value it reads.
template <class T>
std::span<T> Unfilled(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return std::span<T>(v).first(n);
}

}  // namespace peluna_utilities
