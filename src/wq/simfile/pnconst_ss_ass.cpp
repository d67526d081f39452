// Constant groups of the suspended-solid and acid-sulfate-soil constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition. The sediment file fills them; without a sediment file they
// keep the library's fill values.
#include "wq/simfile/pnconstants.hpp"
#include "wq/simfile/pnconstslots.hpp"

namespace pnlayout {

namespace {

constexpr NcType kFloat = NcType::Float;
// The shapes have to agree with the arrays of SSConsts and ASSConsts: the dimension table in
// pnlayout.cpp gives SolgSize 6, AssgSize 4 and AsssgSize 21, so a new length there needs the same
// new std::array size in the record.
constexpr Shape kSolids{Dim::SolgSize};
constexpr Shape kAss{Dim::AssgSize};
constexpr Shape kStoich{Dim::AsssgSize};
constexpr std::string_view kAssLongName = "ASS parameter";

// The lambda captures nothing and takes the record as its argument, so one table row serves
// whichever Constants object it is given. The span it returns points into that object and is
// usable only while the object lives. The argument is a member path below ssAss, such as ss.des.
#define PN_BIND(field) [](Constants& c) { return Slots(c.ssAss.field); }

const ConstVariable kSSVariables[] = {
    {"pelunaConstSSdenSS", kFloat, kSolids, "denSS", "g/m^3", "Mean density in the sediment", PN_BIND(ss.denSS)},
    {"pelunaConstSSdes", kFloat, kSolids, "des", "kg/m^3", "Density of water column particles", PN_BIND(ss.des)},
    {"pelunaConstSSdiaSS", kFloat, kSolids, "diaSS", "m", "Diameter of particles", PN_BIND(ss.diaSS)},
    {"pelunaConstSStcs", kFloat, kSolids, "tcs", "N/m^2", "Critical shear stress", PN_BIND(ss.tcs)},
    {"pelunaConstSSKeSS", kFloat, kSolids, "KeSS", "mg^-1Lm^-1", "Specific attenuation coefficient",
     PN_BIND(ss.KeSS)},
};

// Nine rows of four slots and one of 21 bind 57 values in total. The long name is the same in
// every row, so only names and units tell the parameters apart.
const ConstVariable kASSVariables[] = {
    {"pelunaConstASSzASS", kFloat, kAss, "zASS", "m", kAssLongName, PN_BIND(ass.zASS)},
    {"pelunaConstASSKASS", kFloat, kAss, "KASS", "-", kAssLongName, PN_BIND(ass.KASS)},
    {"pelunaConstASSsedDensity", kFloat, kAss, "sedDensity", "-", kAssLongName, PN_BIND(ass.sedDensity)},
    {"pelunaConstASSAcidProdRate", kFloat, kAss, "AcidProdRate", "mol/kg", kAssLongName, PN_BIND(ass.AcidProdRate)},
    {"pelunaConstASSflux_bf", kFloat, kAss, "flux_bf", "/day", kAssLongName, PN_BIND(ass.flux_bf)},
    {"pelunaConstASSflux_rn", kFloat, kAss, "flux_rn", "/day", kAssLongName, PN_BIND(ass.flux_rn)},
    {"pelunaConstASSflux_rn_max", kFloat, kAss, "flux_rn_max", "mm", kAssLongName, PN_BIND(ass.flux_rn_max)},
    {"pelunaConstASSflux_rw_a", kFloat, kAss, "flux_rw_a", "-", kAssLongName, PN_BIND(ass.flux_rw_a)},
    {"pelunaConstASSflux_rw_d", kFloat, kAss, "flux_rw_d", "/day", kAssLongName, PN_BIND(ass.flux_rw_d)},
    {"pelunaConstASSstoich", kFloat, kStoich, "stoich", "-", kAssLongName, PN_BIND(ass.stoich)},
};

#undef PN_BIND

}  // namespace

// A const at namespace scope is local to its source file unless declared extern beforehand; the
// declaration that comes in through the header lets kConstantGroups in pnlayout.cpp take this
// address.
const ConstGroup kSSGroup{
    "defPNConstSSVarID: Error defining PELUNA Suspended Solids constant fields in the netCDF file", {}, kSSVariables};

const ConstGroup kASSGroup{
    "defPNConstASSVarID: Error defining PELUNA ASS constant fields in the netCDF file", {}, kASSVariables};

}  // namespace pnlayout
