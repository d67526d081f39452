// Constant groups of the sediment and diagenesis constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition. The sediment file fills them; without a sediment file they
// keep the library's fill values. The diagenesis group defines its method
// code's character-length dimension (Dim::OMImitMethodLength) right before
// its variables.
#include <algorithm>
#include <array>
#include <cstdint>

#include "wq/simfile/pnconstants.hpp"
#include "wq/simfile/pnconstslots.hpp"

namespace pnlayout {

namespace {

// Lays out the netCDF variables of the sediment and diagenesis constants as two tables whose rows
// each bind a field below the sediment record. The static release rows are spelled out; the
// diagenesis rows, which differ only in type and parameter name, come from a macro, save for one
// text row. One ConstGroup joins the first table to a read order that swaps two blocks of rows,
// the other joins the second table to the character-length dimension its text row depends on. Rows
// cannot be moved freely, since their positions set the order of definition and are what the read
// order counts by.
constexpr NcType kFloat = NcType::Float;
constexpr NcType kInt = NcType::Int;
constexpr NcType kChar = NcType::Char;
// Shape of every row in both tables except the method code.
constexpr Shape kScalar{Dim::ScalarSize};
// With the text length as its only dimension, the variable holds a single string, not a list of
// strings.
constexpr Shape kMethodText{Dim::OMImitMethodLength};

// Reaches fields below c.sediment, so the argument begins with staticRelease or diagenesis:
// PN_BIND(staticRelease.SFe) yields a lambda that returns Slots(c.sediment.staticRelease.SFe). The
// macro has to stay defined until the diagenesis table ends, because PN_DIAGENESIS expands it at
// each use and not where it is itself defined.
#define PN_BIND(field) [](Constants& c) { return Slots(c.sediment.field); }

// A flux or release rate is followed by the oxygen half saturation that goes with it. DOC, DON and
// DOP have two rates ahead of one shared half saturation, hence blocks of three rows: DOC starts
// at row 0, DON at 3, DOP at 6. kSedimentReadOrder relies on these numbers, so a row inserted
// before KDOSdop means adjusting the rotation there, while rows added after it do not. The last
// five rows have no such partner.
const ConstVariable kSedimentVariables[] = {
    {"pelunaConstSedimentSmpdocL", kFloat, kScalar, "SmpdocL", "g/m^2/day", "Sediment DOCL release rate",
     PN_BIND(staticRelease.SmpdocL)},
    {"pelunaConstSedimentSmpdocR", kFloat, kScalar, "SmpdocR", "g/m^2/day", "Sediment DOCR release rate",
     PN_BIND(staticRelease.SmpdocR)},
    {"pelunaConstSedimentKDOSdoc", kFloat, kScalar, "KDOSdoc", "g/m^3",
     "1/2 sat for O2 effect on sediment DOC release rate", PN_BIND(staticRelease.KDOSdoc)},
    {"pelunaConstSedimentSmpdonL", kFloat, kScalar, "SmpdonL", "g/m^2/day", "Sediment DONL release rate",
     PN_BIND(staticRelease.SmpdonL)},
    {"pelunaConstSedimentSmpdonR", kFloat, kScalar, "SmpdonR", "g/m^2/day", "Sediment DONR release rate",
     PN_BIND(staticRelease.SmpdonR)},
    {"pelunaConstSedimentKDOSdon", kFloat, kScalar, "KDOSdon", "g/m^3",
     "1/2 sat for O2 effect on sediment DON release rate", PN_BIND(staticRelease.KDOSdon)},
    {"pelunaConstSedimentSmpdopL", kFloat, kScalar, "SmpdopL", "g/m^2/day", "Sediment DOPL release rate",
     PN_BIND(staticRelease.SmpdopL)},
    {"pelunaConstSedimentSmpdopR", kFloat, kScalar, "SmpdopR", "g/m^2/day", "Sediment DOPR release rate",
     PN_BIND(staticRelease.SmpdopR)},
    {"pelunaConstSedimentKDOSdop", kFloat, kScalar, "KDOSdop", "g/m^3",
     "1/2 sat for O2 effect on sediment DOP release rate", PN_BIND(staticRelease.KDOSdop)},
    {"pelunaConstSedimentSmpsi", kFloat, kScalar, "Smpsi", "g/m^2/day", "Sediment Si release rate",
     PN_BIND(staticRelease.Smpsi)},
    {"pelunaConstSedimentKDOSsi", kFloat, kScalar, "KDOSsi", "g/m^3",
     "1/2 sat for O2 effect on sediment Si release rate", PN_BIND(staticRelease.KDOSsi)},
    {"pelunaConstSedimentSmpnh4", kFloat, kScalar, "Smpnh4", "g/m^2/day", "Sediment NH4 release rate",
     PN_BIND(staticRelease.Smpnh4)},
    {"pelunaConstSedimentKDOSnh4", kFloat, kScalar, "KDOSnh4", "g/m^3",
     "1/2 sat for O2 effect on sediment NH4 release rate", PN_BIND(staticRelease.KDOSnh4)},
    {"pelunaConstSedimentSmpno3", kFloat, kScalar, "Smpno3", "g/m^2/day", "Sediment NO3 release rate",
     PN_BIND(staticRelease.Smpno3)},
    {"pelunaConstSedimentKDOSno3", kFloat, kScalar, "KDOSno3", "g/m^3",
     "1/2 sat for O2 effect on sediment NO3 release rate", PN_BIND(staticRelease.KDOSno3)},
    {"pelunaConstSedimentSmppo4", kFloat, kScalar, "Smppo4", "g/m^2/day", "Sediment PO4 release rate",
     PN_BIND(staticRelease.Smppo4)},
    {"pelunaConstSedimentKDOSpo4", kFloat, kScalar, "KDOSpo4", "g/m^3",
     "1/2 sat for O2 effect on sediment PO4 release rate", PN_BIND(staticRelease.KDOSpo4)},
    {"pelunaConstSedimentrSOs", kFloat, kScalar, "rSOs", "g/m^2/day", "Sediment DO flux", PN_BIND(staticRelease.rSOs)},
    {"pelunaConstSedimentKSOs", kFloat, kScalar, "KSOs", "g/m^3", "1/2 sat for O2 effect on sediment DO flux",
     PN_BIND(staticRelease.KSOs)},
    {"pelunaConstSedimentSFe", kFloat, kScalar, "SFe", "g/m^2/day", "Sediment Fe release rate",
     PN_BIND(staticRelease.SFe)},
    {"pelunaConstSedimentKDOFe", kFloat, kScalar, "KDOFe", "g/m^3", "1/2 sat for O2 effect on sediment Fe release rate",
     PN_BIND(staticRelease.KDOFe)},
    {"pelunaConstSedimentSMn", kFloat, kScalar, "SMn", "g/m^2/day", "Sediment Mn release rate",
     PN_BIND(staticRelease.SMn)},
    {"pelunaConstSedimentKDOMn", kFloat, kScalar, "KDOMn", "g/m^3", "1/2 sat for O2 efMnct on sediment Mn release rate",
     PN_BIND(staticRelease.KDOMn)},
    {"pelunaConstSedimentSSu", kFloat, kScalar, "SSu", "g/m^2/day", "Sediment Su release rate",
     PN_BIND(staticRelease.SSu)},
    {"pelunaConstSedimentKDOSu", kFloat, kScalar, "KDOSu", "g/m^3", "1/2 sat for O2 efSuct on sediment Su release rate",
     PN_BIND(staticRelease.KDOSu)},
    {"pelunaConstSedimentSAl", kFloat, kScalar, "SAl", "g/m^2/day", "Sediment Al release rate",
     PN_BIND(staticRelease.SAl)},
    {"pelunaConstSedimentKDOAl", kFloat, kScalar, "KDOAl", "g/m^3", "1/2 sat for O2 efAlct on sediment Al release rate",
     PN_BIND(staticRelease.KDOAl)},
    {"pelunaConstSedimentSZn", kFloat, kScalar, "SZn", "g/m^2/day", "Sediment Zn release rate",
     PN_BIND(staticRelease.SZn)},
    {"pelunaConstSedimentKDOZn", kFloat, kScalar, "KDOZn", "g/m^3", "1/2 sat for O2 efZnct on sediment Zn release rate",
     PN_BIND(staticRelease.KDOZn)},
    {"pelunaConstSedimentSAs", kFloat, kScalar, "SAs", "g/m^2/day", "Sediment As release rate",
     PN_BIND(staticRelease.SAs)},
    {"pelunaConstSedimentKDOAs", kFloat, kScalar, "KDOAs", "g/m^3", "1/2 sat for O2 efAsct on sediment As release rate",
     PN_BIND(staticRelease.KDOAs)},
    {"pelunaConstSedimentSH", kFloat, kScalar, "SH", "g/m^2/day", "Sediment H release rate", PN_BIND(staticRelease.SH)},
    {"pelunaConstSedimentKDOH", kFloat, kScalar, "KDOH", "g/m^3", "1/2 sat for O2 efHct on sediment H release rate",
     PN_BIND(staticRelease.KDOH)},
    {"pelunaConstSedimentSNi", kFloat, kScalar, "SNi", "g/m^2/day", "Sediment Ni release rate",
     PN_BIND(staticRelease.SNi)},
    {"pelunaConstSedimentKDONi", kFloat, kScalar, "KDONi", "g/m^3", "1/2 sat for O2 efNict on sediment Ni release rate",
     PN_BIND(staticRelease.KDONi)},
    {"pelunaConstSedimentSCd", kFloat, kScalar, "SCd", "g/m^2/day", "Sediment Cd release rate",
     PN_BIND(staticRelease.SCd)},
    {"pelunaConstSedimentKDOCd", kFloat, kScalar, "KDOCd", "g/m^3", "1/2 sat for O2 efCdct on sediment Cd release rate",
     PN_BIND(staticRelease.KDOCd)},
    {"pelunaConstSedimentSPb", kFloat, kScalar, "SPb", "g/m^2/day", "Sediment Pb release rate",
     PN_BIND(staticRelease.SPb)},
    {"pelunaConstSedimentKDOPb", kFloat, kScalar, "KDOPb", "g/m^3", "1/2 sat for O2 efPbct on sediment Pb release rate",
     PN_BIND(staticRelease.KDOPb)},
    {"pelunaConstSedimentThetased", kFloat, kScalar, "Thetased", "-", "Temp multiplier for sediment release rates",
     PN_BIND(staticRelease.Thetased)},
    {"pelunaConstSedimentsedOrganicFrac", kFloat, kScalar, "sedOrganicFrac", "-", "Sediment Organic Fraction",
     PN_BIND(staticRelease.sedOrganicFrac)},
    {"pelunaConstSedimentsedPorosity", kFloat, kScalar, "sedPorosity", "-", "Sediment Porosity",
     PN_BIND(staticRelease.sedPorosity)},
    {"pelunaConstSedimentresusRate", kFloat, kScalar, "resusRate", "-", "Master resuspension rate",
     PN_BIND(staticRelease.resusRate)},
    {"pelunaConstSedimentresusKT", kFloat, kScalar, "resusKT", "-", "Master resuspension const",
     PN_BIND(staticRelease.resusKT)},
};

// Every diagenesis constant is titled by its parameter, with blank units and
// long name.
#define PN_DIAGENESIS(type, param) \
  { "pelunaConstDiagenesis" #param, type, kScalar, #param, " ", " ", PN_BIND(diagenesis.param) }

// The macro builds three things from the bare parameter name: PN_DIAGENESIS(kInt, imix) gives the
// netCDF name pelunaConstDiagenesisimix, the title imix and the field diagenesis.imix. Renaming a
// field here therefore renames the variable in the file too. The type is stated per row and not
// derived from the field, so a field changed from float to int needs its row changed as well.
// OMImitMethod is written out because the macro fixes the shape to a scalar.
const ConstVariable kDiagenesisVariables[] = {
    PN_DIAGENESIS(kFloat, db0),
    PN_DIAGENESIS(kInt, imix),
    PN_DIAGENESIS(kFloat, xs),
    PN_DIAGENESIS(kFloat, x1),
    PN_DIAGENESIS(kFloat, x2),
    PN_DIAGENESIS(kInt, irrg),
    PN_DIAGENESIS(kFloat, alpha0),
    PN_DIAGENESIS(kFloat, xirrig),
    PN_DIAGENESIS(kFloat, ventflow),
    PN_DIAGENESIS(kFloat, w00),
    PN_DIAGENESIS(kFloat, p0),
    PN_DIAGENESIS(kFloat, p00),
    PN_DIAGENESIS(kFloat, bp),
    PN_DIAGENESIS(kInt, torteq),
    PN_DIAGENESIS(kFloat, an),
    PN_DIAGENESIS(kFloat, aa),
    PN_DIAGENESIS(kFloat, ab),
    PN_DIAGENESIS(kFloat, xl),
    PN_DIAGENESIS(kInt, maxnpts),
    PN_DIAGENESIS(kFloat, docl2dic),
    PN_DIAGENESIS(kFloat, donl2din),
    PN_DIAGENESIS(kFloat, dopl2dip),
    PN_DIAGENESIS(kFloat, pocl2docl),
    PN_DIAGENESIS(kFloat, ponl2donl),
    PN_DIAGENESIS(kFloat, popl2dopl),
    PN_DIAGENESIS(kFloat, docr2docl),
    PN_DIAGENESIS(kFloat, donr2donl),
    PN_DIAGENESIS(kFloat, dopr2dopl),
    PN_DIAGENESIS(kFloat, pocr2docr),
    PN_DIAGENESIS(kFloat, ponr2donr),
    PN_DIAGENESIS(kFloat, popr2dopr),
    PN_DIAGENESIS(kFloat, pocvr2docr),
    PN_DIAGENESIS(kFloat, ponvr2donr),
    PN_DIAGENESIS(kFloat, popvr2dopr),
    PN_DIAGENESIS(kFloat, knh4ox),
    PN_DIAGENESIS(kFloat, kno3ts),
    PN_DIAGENESIS(kFloat, ksox),
    PN_DIAGENESIS(kFloat, kmnox),
    PN_DIAGENESIS(kFloat, kmnno3),
    PN_DIAGENESIS(kFloat, kfeox),
    PN_DIAGENESIS(kFloat, kfesox),
    PN_DIAGENESIS(kFloat, kfe1ox),
    PN_DIAGENESIS(kFloat, kfe2ox),
    PN_DIAGENESIS(kFloat, kfe1no3),
    PN_DIAGENESIS(kFloat, kfe2no3),
    PN_DIAGENESIS(kFloat, kfesmn4),
    PN_DIAGENESIS(kFloat, kfesfe3),
    PN_DIAGENESIS(kFloat, kfesppt),
    PN_DIAGENESIS(kFloat, ktsfe3),
    PN_DIAGENESIS(kFloat, kpyrit),
    PN_DIAGENESIS(kFloat, kmnfe),
    PN_DIAGENESIS(kFloat, kmno2ts),
    PN_DIAGENESIS(kFloat, kch4ox),
    PN_DIAGENESIS(kFloat, kch4so4),
    PN_DIAGENESIS(kFloat, ko2),
    PN_DIAGENESIS(kFloat, kno3),
    PN_DIAGENESIS(kFloat, kmn),
    PN_DIAGENESIS(kFloat, kfe),
    PN_DIAGENESIS(kFloat, kso4),
    PN_DIAGENESIS(kFloat, kanh4),
    PN_DIAGENESIS(kFloat, kapo4),
    PN_DIAGENESIS(kInt, ibc2),
    PN_DIAGENESIS(kInt, startSteady),
    PN_DIAGENESIS(kFloat, flux_scale),
    PN_DIAGENESIS(kFloat, POMVR),
    PN_DIAGENESIS(kFloat, OM_top),
    PN_DIAGENESIS(kFloat, OM_min),
    PN_DIAGENESIS(kFloat, OM_cf),
    PN_DIAGENESIS(kFloat, InitMinDepth),
    {"pelunaConstDiagenesisOMImitMethod", kChar, kMethodText, "OMImitMethod", " ", " ",
     PN_BIND(diagenesis.OMImitMethod)},
};

#undef PN_DIAGENESIS
#undef PN_BIND

// netCDF needs the id of a dimension when a variable on it is defined, so this one must exist
// before OMImitMethod. Any further dimension that belongs to this group alone has to be listed
// here as well.
constexpr Dim kDiagenesisDimensions[] = {Dim::OMImitMethodLength};

// The model takes the phosphorus releases (rows 6 to 8) before the nitrogen
// ones (rows 3 to 5); every other row in table order.
constexpr auto kSedimentReadOrder = [] {
  // Sized from the table, 44 rows now, so a row added there gets its entry without a change here.
  std::array<std::uint16_t, sizeof(kSedimentVariables) / sizeof(kSedimentVariables[0])> order{};
  // Each entry first names its own row; the rotation then only permutes entries, so no row can go
  // missing or come twice.
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint16_t>(k);
  // Rotates the half-open range 3 to 9 so that entry 6 comes first: 3, 4, 5, 6, 7, 8 becomes 6, 7,
  // 8, 3, 4, 5. The read sequence is then DOC, DOP, DON, each half saturation still behind its two
  // rates. Entry 9, Smpsi, is the end mark and does not move. As this is evaluated at compile
  // time, a table too short for these positions would stop the build.
  std::rotate(order.begin() + 3, order.begin() + 6, order.begin() + 9);
  // The result permutes row numbers, not rows; kSedimentVariables itself stays in its order of
  // definition.
  return order;
}();

}  // namespace

// Two orders stand side by side here: variables are defined by the table and read by
// kSedimentReadOrder. SmpdonL, row 3, is thus the fourth variable defined but the seventh read.
// The empty braces, for no dimension of its own, have to stay because the arguments go by
// position.
const ConstGroup kSedimentGroup{
    "defPNConstSedimentVarID: Error defining PELUNA Sediment constant fields in the netCDF file",
    {},
    kSedimentVariables,
    kSedimentReadOrder};

// Passes its dimension list where the sediment group has empty braces, and no read order, so the
// table's own order is the only one given.
const ConstGroup kDiagenesisGroup{
    "defPNConstDiagenesisVarID: Error defining PELUNA Diagenesis constant fields in the netCDF file",
    kDiagenesisDimensions, kDiagenesisVariables};

}  // namespace pnlayout
