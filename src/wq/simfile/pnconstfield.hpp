// Binding a constant to its record field by the path of members that leads
// to it from the record of all constants:
//   Bind<&Constants::zoopFish, &ZoopFishConsts::zoop, &ZoopConsts::az>()
// gives the ConstField of a table row (pnlayout.hpp): a captureless function
// that hands out the field's slots (pnconstslots.hpp), FloatSlots for float
// fields, IntSlots for int fields and TextSlots for text fields.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "wq/simfile/pnconstants.hpp"
#include "wq/simfile/pnconstslots.hpp"

namespace pnlayout {

namespace fieldbinding {

template <auto... Path>
constexpr auto& Member(Constants& c) {
  return (c .* ... .* Path);
}

}  // namespace fieldbinding

template <auto... Path>
constexpr ConstField Bind() {
  constexpr auto slots = [](Constants& c) { return Slots(fieldbinding::Member<Path...>(c)); };
  using Element = typename decltype(slots(std::declval<Constants&>()))::element_type;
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
