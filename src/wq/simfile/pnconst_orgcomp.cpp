// Constant group of the organic compounds: up to five biologically active
// chemical components taken up by the phytoplankton groups.
//
// The names lie on a character-length dimension of their own
// (Dim::OrgCompNameLength, 12), defined right before the group's variables.
// In the matrices the slower dimension is the phytoplankton group slot and
// the faster the component, so that the five values of one group stand
// together.
#include <array>

#include "wq/simfile/pnconstants.hpp"

namespace pnlayout {

namespace {

using C = Constants;

constexpr std::array<Dim, 1> kOwnDimensions{Dim::OrgCompNameLength};

constexpr Shape kMatrix{Dim::PhygSize, Dim::ZoogSize};

constexpr std::array<ConstVariable, 8> kVariables{{
    {"pelunaConstOrgCompnoch", NcType::Int, {Dim::ScalarSize}, "noch", "-",
     "Number biologically active chm components",
     IntSlots{[](C& c) { return std::span<int>(&c.orgComp.noch, 1); }}},
    {"pelunaConstOrgCompaoch", NcType::Char, {Dim::ZoogSize, Dim::OrgCompNameLength}, "aoch", "-",
     "Elements being cycled", TextSlots{[](C& c) { return std::span<std::string>(c.orgComp.aoch); }}},
    {"pelunaConstOrgCompKX", NcType::Float, kMatrix, "KX", "-", "Half sat for X uptake",
     FloatSlots{[](C& c) { return std::span<float>(c.orgComp.KX); }}},
    {"pelunaConstOrgCompUXmax", NcType::Float, kMatrix, "UXmax", "-", "X uptake max",
     FloatSlots{[](C& c) { return std::span<float>(c.orgComp.UXmax); }}},
    {"pelunaConstOrgCompIXmax", NcType::Float, kMatrix, "IXmax", "-", "Max X conc",
     FloatSlots{[](C& c) { return std::span<float>(c.orgComp.IXmax); }}},
    {"pelunaConstOrgCompIXmin", NcType::Float, kMatrix, "IXmin", "-", "Min X conc",
     FloatSlots{[](C& c) { return std::span<float>(c.orgComp.IXmin); }}},
    {"pelunaConstOrgCompXo", NcType::Float, kMatrix, "Xo", "-", "Min X conc",
     FloatSlots{[](C& c) { return std::span<float>(c.orgComp.Xo); }}},
    {"pelunaConstOrgCompChmLimitationModel", NcType::Int, kMatrix, "ChmLimitationModel", "-", "X Toxicity type",
     IntSlots{[](C& c) { return std::span<int>(c.orgComp.ChmLimitationModel); }}},
}};

}  // namespace

const ConstGroup kOrgCompGroup{
    "defPNConstOrgChmVarID: Error defining PELUNA Org Chm constant fields in the netCDF file", kOwnDimensions,
    kVariables};

}  // namespace pnlayout
