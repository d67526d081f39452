// Field bindings of the biological constant groups (General, Phyto, JF, Zoop,
// Fish, Benthic, BioCon, Path): Phyto<&PhytoConsts::Pmax>() binds a row of a
// group table, or an item of a constants text section, to its record field.
#pragma once

#include "wq/simfile/pnconstfield.hpp"

namespace pnlayout::bio {

template <auto M>
constexpr ConstField General() {
  return Bind<&Constants::lightPhytoJF, &LightPhytoJFConsts::general, M>();
}
template <auto M>
constexpr ConstField Phyto() {
  return Bind<&Constants::lightPhytoJF, &LightPhytoJFConsts::phyto, M>();
}
template <auto M>
constexpr ConstField JF() {
  return Bind<&Constants::lightPhytoJF, &LightPhytoJFConsts::jf, M>();
}
template <auto M>
constexpr ConstField Zoop() {
  return Bind<&Constants::zoopFish, &ZoopFishConsts::zoop, M>();
}
template <auto M>
constexpr ConstField Fish() {
  return Bind<&Constants::zoopFish, &ZoopFishConsts::fish, M>();
}
template <auto M>
constexpr ConstField Benthic() {
  return Bind<&Constants::benthicBioConPath, &BenthicBioConPathConsts::benthic, M>();
}
template <auto M>
constexpr ConstField BioCon() {
  return Bind<&Constants::benthicBioConPath, &BenthicBioConPathConsts::bioCon, M>();
}
template <auto M>
constexpr ConstField Path() {
  return Bind<&Constants::benthicBioConPath, &BenthicBioConPathConsts::path, M>();
}

}  // namespace pnlayout::bio
