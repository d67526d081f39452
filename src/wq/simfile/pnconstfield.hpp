// Binding a constant to its record field by the path of members that leads
// to it from the record of all constants:
//   Bind<&Constants::zoopFish, &ZoopFishConsts::zoop, &ZoopConsts::az>()
// gives the ConstField of a table row (pnlayout.hpp): a captureless function
// that hands out the field's slots as a span, FloatSlots for float fields,
// IntSlots for int fields and TextSlots for text fields. A field is a single
// value (one slot) or a std::array of the variable's slots, first index
// fastest.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>

#include "wq/simfile/pnconstants.hpp"

namespace pnlayout {

namespace fieldbinding {

template <auto... Path>
constexpr auto& Member(Constants& c) {
  return (c.*....*Path);
}

template <class T>
struct Slots {
  using Element = T;
  static std::span<T> Of(T& value) { return std::span<T>(&value, 1); }
};

template <class T, std::size_t N>
struct Slots<std::array<T, N>> {
  using Element = T;
  static std::span<T> Of(std::array<T, N>& values) { return std::span<T>(values); }
};

}  // namespace fieldbinding

template <auto... Path>
constexpr ConstField Bind() {
  using Field = std::remove_reference_t<decltype(fieldbinding::Member<Path...>(std::declval<Constants&>()))>;
  using Slots = fieldbinding::Slots<Field>;
  using Element = typename Slots::Element;
  constexpr auto slots = [](Constants& c) { return Slots::Of(fieldbinding::Member<Path...>(c)); };
  if constexpr (std::is_same_v<Element, float>) {
    return ConstField{FloatSlots{slots}};
  } else if constexpr (std::is_same_v<Element, int>) {
    return ConstField{IntSlots{slots}};
  } else {
    static_assert(std::is_same_v<Element, std::string>, "a constant is float, int or text");
    return ConstField{TextSlots{slots}};
  }
}

}  // namespace pnlayout
