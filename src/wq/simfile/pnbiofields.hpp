// Field bindings of the biological constant groups (General, Phyto, JF, Zoop,
// Fish, Benthic, BioCon, Path): Phyto<&PhytoConsts::Pmax> binds a row of a
// group table, or an item of a constants text section, to its record field.
#pragma once

#include "wq/simfile/pnconstfield.hpp"

namespace pnlayout::bio {

template <auto M>
inline constexpr ConstField General = Bind<&Constants::lightPhytoJF, &LightPhytoJFConsts::general, M>();
template <auto M>
inline constexpr ConstField Phyto = Bind<&Constants::lightPhytoJF, &LightPhytoJFConsts::phyto, M>();
template <auto M>
inline constexpr ConstField JF = Bind<&Constants::lightPhytoJF, &LightPhytoJFConsts::jf, M>();
template <auto M>
inline constexpr ConstField Zoop = Bind<&Constants::zoopFish, &ZoopFishConsts::zoop, M>();
template <auto M>
inline constexpr ConstField Fish = Bind<&Constants::zoopFish, &ZoopFishConsts::fish, M>();
template <auto M>
inline constexpr ConstField Benthic = Bind<&Constants::benthicBioConPath, &BenthicBioConPathConsts::benthic, M>();
template <auto M>
inline constexpr ConstField BioCon = Bind<&Constants::benthicBioConPath, &BenthicBioConPathConsts::bioCon, M>();
template <auto M>
inline constexpr ConstField Path = Bind<&Constants::benthicBioConPath, &BenthicBioConPathConsts::path, M>();

}  // namespace pnlayout::bio
