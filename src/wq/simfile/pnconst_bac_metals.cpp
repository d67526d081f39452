// Constant groups of the bacteria, colour and metal constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition. The geochemistry file fills them (its element sections), and
// without a geochemistry file they keep the library's fill values.
#include "wq/simfile/pnconstants.hpp"
#include "wq/simfile/pnconstslots.hpp"

namespace pnlayout {

namespace {

// The rows in this file are all stored as float, which matches the float members of their records.
// A constant of another type needs a different type here and a different member in the record.
constexpr NcType kFloat = NcType::Float;
constexpr Shape kScalar{Dim::ScalarSize};
constexpr Shape kBac{Dim::BacSize};
// Only PbPOC and PbDOC take this shape, because their members are std::array<float, 2>, while the
// kBac rows bind to a single float. The row and the record each state the size, so change both
// together.
constexpr Shape kBacPair{Dim::BacSize2};

// Turns a member path into a row's binding: PN_BIND(bac.KDOB) becomes a function returning
// Slots(c.bacMetals.bac.KDOB). The lambda captures nothing and gets the Constants object as its
// argument, so the tables hold no values and work for whichever object is passed in. A misspelt
// member fails to compile, but a wrong member of the same type does not, for example KDOB bound in
// the KDOBs row.
#define PN_BIND(field) [](Constants& c) { return Slots(c.bacMetals.field); }

// The first string of a row is "pelunaConst", the group name and the fourth entry joined together:
// Bac and krB give pelunaConstBackrB. Keep the two in step when adding or renaming a row. The
// array takes its length from its rows, so there is no count to update.
const ConstVariable kBacVariables[] = {
    {"pelunaConstBacKDOB", kFloat, kBac, "KDOB", "-", "Bacteria half saturation constant for DO", PN_BIND(bac.KDOB)},
    {"pelunaConstBacKDOBs", kFloat, kBac, "KDOBs", "-", "Bacteria half saturation constant for DO (sed)",
     PN_BIND(bac.KDOBs)},
    {"pelunaConstBacfanB", kFloat, kBac, "fanB", "-", "Anaerobic factor", PN_BIND(bac.fanB)},
    {"pelunaConstBacfanBs", kFloat, kBac, "fanBs", "-", "Anaerobic factor (sed)", PN_BIND(bac.fanBs)},
    {"pelunaConstBackrB", kFloat, kBac, "krB", "-", "Respiration Rate Const", PN_BIND(bac.krB)},
    {"pelunaConstBackrBs", kFloat, kBac, "krBs", "-", "Bacteria respiration coefficient (sed)", PN_BIND(bac.krBs)},
    {"pelunaConstBacPbPOC", kFloat, kBacPair, "PbPOC", "-", "Bacteria preference for POC", PN_BIND(bac.PbPOC)},
    {"pelunaConstBacPbDOC", kFloat, kBacPair, "PbDOC", "-", "Bacteria preference for DOC", PN_BIND(bac.PbDOC)},
    {"pelunaConstBackOCB", kFloat, kBac, "kOCB", "-", "Bacteria half saturation constant", PN_BIND(bac.kOCB)},
    {"pelunaConstBackOCBs", kFloat, kBac, "kOCBs", "-", "Bacteria half saturation constant (sed)", PN_BIND(bac.kOCBs)},
    {"pelunaConstBackexB", kFloat, kBac, "kexB", "-", "Bacteria excretion constant", PN_BIND(bac.kexB)},
    {"pelunaConstBackexBs", kFloat, kBac, "kexBs", "-", "Bacteria excretion constant (sed)", PN_BIND(bac.kexBs)},
    {"pelunaConstBacvT", kFloat, kBac, "vT", "-", "Bacteria vT constant ", PN_BIND(bac.vT)},
    {"pelunaConstBacTsta", kFloat, kBac, "Tsta", "-", "Bacteria Tsta constant ", PN_BIND(bac.Tsta)},
    {"pelunaConstBacTopt", kFloat, kBac, "Topt", "-", "Bacteria Topt constant ", PN_BIND(bac.Topt)},
    {"pelunaConstBacTmax", kFloat, kBac, "Tmax", "-", "Bacteria Tmax constant ", PN_BIND(bac.Tmax)},
};

const ConstVariable kColourVariables[] = {
    {"pelunaConstColourTracerDecayRate", kFloat, kScalar, "TracerDecayRate", "/day", "Decay rate",
     PN_BIND(colour.TracerDecayRate)},
    {"pelunaConstColourTracerSetVel", kFloat, kScalar, "TracerSetVel", "/day", "Decay rate",
     PN_BIND(colour.TracerSetVel)},
};

// Iron has its own record instead of the layout shared by Mn, As and Su, because it has a
// photo-reduction rate and separate biotic and abiotic oxidation constants. Note that kFeR is a
// rate and K_FeR a half saturation, with names that differ only in case and an underscore.
const ConstVariable kFeVariables[] = {
    {"pelunaConstFevFeR", kFloat, kScalar, "vFeR", "-", "Temperature multiplier for reduction", PN_BIND(fe.vFeR)},
    {"pelunaConstFekFeR", kFloat, kScalar, "kFeR", "/day", "Maximum reduction rate of Fe3+", PN_BIND(fe.kFeR)},
    {"pelunaConstFeK_FeR", kFloat, kScalar, "K_FeR", "mg O/L", "Half saturation for reduction", PN_BIND(fe.K_FeR)},
    {"pelunaConstFekFeRpr", kFloat, kScalar, "kFeRpr", "/day", "Photo reduction rate of Fe3+", PN_BIND(fe.kFeRpr)},
    {"pelunaConstFevFeO", kFloat, kScalar, "vFeO", "-", "Temperature multiplier for oxidation", PN_BIND(fe.vFeO)},
    {"pelunaConstFekFeOb", kFloat, kScalar, "kFeOb", "/day", "Maximum biotic oxidation rate of Fe2+",
     PN_BIND(fe.kFeOb)},
    {"pelunaConstFekFeOf", kFloat, kScalar, "kFeOf", "/day", "abiotic oxidation of Fe2+ adjustment", PN_BIND(fe.kFeOf)},
    {"pelunaConstFetcFe", kFloat, kScalar, "tcFe", "N/m^2", "Critical shear stress", PN_BIND(fe.tcFe)},
};

// Manganese, arsenic and sulfur share their units and long name.
constexpr std::string_view kRedoxUnits = "/day";
// This text goes into 21 rows, seven in each of the Mn, As and Su tables, so an edit here changes
// them all. A row that needs its own wording must take a literal instead.
constexpr std::string_view kRedoxLongName = "Maximum potential growth rate";

// The metal's name appears in the row's strings but not in the member: vMnR binds to mn.vR and
// tcMn to mn.tc. As mn, as and su have the same record type, a row copied between these tables
// still compiles with the old metal's binding.
const ConstVariable kMnVariables[] = {
    {"pelunaConstMnvMnR", kFloat, kScalar, "vMnR", kRedoxUnits, kRedoxLongName, PN_BIND(mn.vR)},
    {"pelunaConstMnkMnR", kFloat, kScalar, "kMnR", kRedoxUnits, kRedoxLongName, PN_BIND(mn.kR)},
    {"pelunaConstMnK_MnR", kFloat, kScalar, "K_MnR", kRedoxUnits, kRedoxLongName, PN_BIND(mn.K_R)},
    {"pelunaConstMnvMnO", kFloat, kScalar, "vMnO", kRedoxUnits, kRedoxLongName, PN_BIND(mn.vO)},
    {"pelunaConstMnkMnO", kFloat, kScalar, "kMnO", kRedoxUnits, kRedoxLongName, PN_BIND(mn.kO)},
    {"pelunaConstMnK_MnO", kFloat, kScalar, "K_MnO", kRedoxUnits, kRedoxLongName, PN_BIND(mn.K_O)},
    {"pelunaConstMntcMn", kFloat, kScalar, "tcMn", kRedoxUnits, kRedoxLongName, PN_BIND(mn.tc)},
};

const ConstVariable kAsVariables[] = {
    {"pelunaConstAsvAsR", kFloat, kScalar, "vAsR", kRedoxUnits, kRedoxLongName, PN_BIND(as.vR)},
    {"pelunaConstAskAsR", kFloat, kScalar, "kAsR", kRedoxUnits, kRedoxLongName, PN_BIND(as.kR)},
    {"pelunaConstAsK_AsR", kFloat, kScalar, "K_AsR", kRedoxUnits, kRedoxLongName, PN_BIND(as.K_R)},
    {"pelunaConstAsvAsO", kFloat, kScalar, "vAsO", kRedoxUnits, kRedoxLongName, PN_BIND(as.vO)},
    {"pelunaConstAskAsO", kFloat, kScalar, "kAsO", kRedoxUnits, kRedoxLongName, PN_BIND(as.kO)},
    {"pelunaConstAsK_AsO", kFloat, kScalar, "K_AsO", kRedoxUnits, kRedoxLongName, PN_BIND(as.K_O)},
    {"pelunaConstAstcAs", kFloat, kScalar, "tcAs", kRedoxUnits, kRedoxLongName, PN_BIND(as.tc)},
};

const ConstVariable kSuVariables[] = {
    {"pelunaConstSuvSuR", kFloat, kScalar, "vSuR", kRedoxUnits, kRedoxLongName, PN_BIND(su.vR)},
    {"pelunaConstSukSuR", kFloat, kScalar, "kSuR", kRedoxUnits, kRedoxLongName, PN_BIND(su.kR)},
    {"pelunaConstSuK_SuR", kFloat, kScalar, "K_SuR", kRedoxUnits, kRedoxLongName, PN_BIND(su.K_R)},
    {"pelunaConstSuvSuO", kFloat, kScalar, "vSuO", kRedoxUnits, kRedoxLongName, PN_BIND(su.vO)},
    {"pelunaConstSukSuO", kFloat, kScalar, "kSuO", kRedoxUnits, kRedoxLongName, PN_BIND(su.kO)},
    {"pelunaConstSuK_SuO", kFloat, kScalar, "K_SuO", kRedoxUnits, kRedoxLongName, PN_BIND(su.K_O)},
    {"pelunaConstSutcSu", kFloat, kScalar, "tcSu", kRedoxUnits, kRedoxLongName, PN_BIND(su.tc)},
};

// With only one constant, the group has no record of its own, and the binding goes straight to
// BacMetalsConsts as c.bacMetals.tcAl. It is still a table of one row, so the group is built like
// the others.
const ConstVariable kAlVariables[] = {
    {"pelunaConstAltcAl", kFloat, kScalar, "tcAl", "N/m^2", "Critical shear stress", PN_BIND(tcAl)},
};

const ConstVariable kZnVariables[] = {
    {"pelunaConstZntcZn", kFloat, kScalar, "tcZn", "N/m^2", "Critical shear stress", PN_BIND(tcZn)},
};

#undef PN_BIND

}  // namespace

// A const object at namespace scope is local to its source file unless an earlier declaration
// makes it extern, so other files can reach a group only through such a declaration. The tables
// stay private in the unnamed namespace. No read order follows the table here, unlike in the Path
// and Phyto groups.
const ConstGroup kBacGroup{
    "defPNConstBacVarID: Error defining PELUNA Bacteria constant fields in the netCDF file", {}, kBacVariables};

const ConstGroup kColourGroup{
    "defPNConstColourVarID: Error defining PELUNA Colour constant fields in the netCDF file", {}, kColourVariables};

const ConstGroup kFeGroup{
    "defPNConstFeVarID: Error defining PELUNA Iron constant fields in the netCDF file", {}, kFeVariables};

const ConstGroup kMnGroup{
    "defPNConstMnVarID: Error defining PELUNA Manganese constant fields in the netCDF file", {}, kMnVariables};

const ConstGroup kAsGroup{
    "defPNConstAsVarID: Error defining PELUNA Arsenic constant fields in the netCDF file", {}, kAsVariables};

const ConstGroup kSuGroup{
    "defPNConstSuVarID: Error defining PELUNA Sulfur constant fields in the netCDF file", {}, kSuVariables};

const ConstGroup kAlGroup{
    "defPNConstAlVarID: Error defining PELUNA Aluminium constant fields in the netCDF file", {}, kAlVariables};

const ConstGroup kZnGroup{
    "defPNConstZnVarID: Error defining PELUNA Zinc constant fields in the netCDF file", {}, kZnVariables};

}  // namespace pnlayout
