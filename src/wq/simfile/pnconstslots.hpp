// The slots of one record field as a span, for the field bindings of the
// constant-group tables (pnlayout.hpp): a single value gives one slot, an
// array all of its slots, first index fastest.
//   [](Constants& c) { return Slots(c.bacMetals.bac.PbPOC); }
// And how many values a variable's shape holds, which its bound slots must
// fill exactly (a text binds one string per row of its last dimension).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "wq/simfile/pnlayout.hpp"

namespace pnlayout {

// The length of a dimension that is not sized by stored data;
// kLengthFromData for those.
int LengthOf(Dim dim);
// The number of values a shape holds (characters included for a text).
long long ValueCount(const Shape& shape);

inline std::span<float> Slots(float& value) { return {&value, 1}; }
inline std::span<int> Slots(int& value) { return {&value, 1}; }
inline std::span<std::string> Slots(std::string& value) { return {&value, 1}; }
template <class T, std::size_t N>
std::span<T> Slots(std::array<T, N>& values) {
  return values;
}

}  // namespace pnlayout
