// Constant groups of the oxygen and nutrient-cycle constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition. The Nitro and Phos groups are defined in every file but no
// step writes them and the model does not read them: their rows bind no
// field, and neither does the CNP variable Ionic.
#include <algorithm>
#include <array>
#include <cstdint>

#include "wq/simfile/pnconstants.hpp"
#include "wq/simfile/pnconstslots.hpp"

namespace pnlayout {

namespace {

// Describes, as data, the netCDF variables of four constant groups and ties the DO and CNP ones,
// Ionic apart, to fields of the constants record. A row holds a variable's name, type, shape,
// title, units and long name, and PN_BIND adds an accessor that finds the field once a Constants
// object is handed to it. The ConstGroup objects at the end join a table to its error text and,
// for CNP, to a read order worked out at compile time. Row position matters: the read order's
// numbers refer to it.
constexpr NcType kFloat = NcType::Float;
constexpr Shape kScalar{Dim::ScalarSize};
// Belongs to the CNP fields declared as arrays of two floats; a field bound to a row of this shape
// needs exactly two slots.
constexpr Shape kPair{Dim::PocgSize};
// Used by the DO variable fres alone, whose field has 12 slots; dimension and array length have to
// change together.
constexpr Shape kPJM{Dim::PJMSize};

// The argument is pasted in as a member path, so PN_BIND(cnp.KN2) becomes a lambda returning
// Slots(c.oxygenNutrients.cnp.KN2). The lambda captures nothing and touches no record until it is
// called, so one constant table works for any Constants object. A misspelt member fails to
// compile, but a valid path to another field does not: compare title and path when adding a row.
#define PN_BIND(field) [](Constants& c) { return Slots(c.oxygenNutrients.field); }

// These rows stop after the long name, which leaves the binding at its default. Removing the rows
// instead would drop the variables from the file layout. The titles vN2, koN2 and KN2 come back in
// the CNP table, where they do have fields, so only the netCDF name with its group prefix tells
// them apart.
const ConstVariable kNitroVariables[] = {
    {"pelunaConstNitroINcon", kFloat, kScalar, "INcon", "mg N/mg Chla",
     "Constant internal nitrogen value for phytoplankton excretion"},
    {"pelunaConstNitroINZconF", kFloat, kScalar, "INZconF", "mg N/mg Chla", "INZcon for freshwater systems"},
    {"pelunaConstNitroINZconM", kFloat, kScalar, "INZconM", "mg N/mg Chla", "INZcon for marine systems"},
    {"pelunaConstNitroINZconE", kFloat, kScalar, "INZconE", "mg N/mg Chla", "INZcon for estuarine systems"},
    {"pelunaConstNitroINZcon", kFloat, kScalar, "INZcon", "mg N/mg Chla",
     "Constant internal nitrogen value for zooplankton excretion"},
    {"pelunaConstNitrovN2", kFloat, kScalar, "vN2", "-", "Temperature multiplier for denitirfication"},
    {"pelunaConstNitrokoN2", kFloat, kScalar, "koN2", "/day", "Denitrification rate"},
    {"pelunaConstNitroKN2", kFloat, kScalar, "KN2", "mg O/L", "Half saturation coefficient for denitrification"},
    {"pelunaConstNitrovM", kFloat, kScalar, "vM", "-", "Temperature multiplier for mineralisation"},
    {"pelunaConstNitroKMN", kFloat, kScalar, "KMN", "/day", "Aerobic organic minerlisation rate"},
    {"pelunaConstNitroKMAN", kFloat, kScalar, "KMAN", "/day", "Anaerobic organic mineralisation rate"},
    {"pelunaConstNitrokONm", kFloat, kScalar, "kONm", "mg O/L", "Half saturation coefficient for mineralisation"},
    {"pelunaConstNitroNset", kFloat, kScalar, "Nset", "m/s", "Settling velocity of particulate organics"},
    {"pelunaConstNitrotcn", kFloat, kScalar, "tcn", "N/m^2", "Critical shear stress"},
    {"pelunaConstNitroalpN", kFloat, kScalar, "alpN", "g N/m^2s", ""},
    {"pelunaConstNitroKTNr", kFloat, kScalar, "KTNr", "g/m^2", "Half saturation for resuspension"},
    {"pelunaConstNitroSmpn", kFloat, kScalar, "Smpn", "g N/m^2day", "Maximum potential sediment flux"},
};

// A field added for one of these constants stays unconnected until its row gets a PN_BIND as
// seventh entry, after the long name.
const ConstVariable kPhosVariables[] = {
    {"pelunaConstPhosIPcon", kFloat, kScalar, "IPcon", "mg P/mg Chla",
     "Constant internal phosphorus value for phytoplankton excretion"},
    {"pelunaConstPhosIPZcon", kFloat, kScalar, "IPZcon", "mg P/mg Chla",
     "Constant internal phosphorus value for zooplankton excretion"},
    {"pelunaConstPhosIPZconF", kFloat, kScalar, "IPZconF", "mg P/mg Chla", "IPZconF for freshwater systems"},
    {"pelunaConstPhosIPZconM", kFloat, kScalar, "IPZconM ", "mg P/mg Chla", "IPZconM for marine systems"},
    {"pelunaConstPhosIPZconE", kFloat, kScalar, "IPZconE", "mg P/mg Chla", "IPZconE for estuarine system"},
    {"pelunaConstPhosKOAP", kFloat, kScalar, "KOAP", "/day", "Anaerobic organic mineralisation rate"},
    {"pelunaConstPhosKOP", kFloat, kScalar, "KOP", "/day", "Aerobic organic mineralisation rate"},
    {"pelunaConstPhoskOPm", kFloat, kScalar, "kOPm", "mg O/L", "Half saturation coefficient for mineralisation"},
    {"pelunaConstPhosPset", kFloat, kScalar, "Pset", "m/s", "Settling velocity of particulate organics"},
    {"pelunaConstPhostcp", kFloat, kScalar, "tcp", "N/m^2", "Critical shear stress"},
    {"pelunaConstPhosalpP", kFloat, kScalar, "alpP", "g P/m^2s", "Resuspension rate"},
    {"pelunaConstPhosKTP", kFloat, kScalar, "KTP", "g/m^2", "Half saturation for resuspension"},
    {"pelunaConstPhosSmpp", kFloat, kScalar, "Smpp", "g P /m^2day", "Maximum potential sediment flux"},
};

// The rows follow the member order of DOConsts, but nothing enforces that: the path in PN_BIND
// alone picks the field. vON, koNH, YNH and KOn also exist in CNP as separate fields, so setting
// one here leaves its namesake unchanged.
const ConstVariable kDOVariables[] = {
    {"pelunaConstDOvON", kFloat, kScalar, "vON", "-", "Temperature multiplier for nitrification",
     PN_BIND(dissolvedOxygen.vON)},
    {"pelunaConstDOKSO", kFloat, kScalar, "KSO", "mg O/L", "Half saturation constant for sediment BOD uptake",
     PN_BIND(dissolvedOxygen.KSO)},
    {"pelunaConstDOPCmax", kFloat, kScalar, "PCmax", "g/m^2", "Maximum potential polychaete biomass",
     PN_BIND(dissolvedOxygen.PCmax)},
    {"pelunaConstDOYOZ", kFloat, kScalar, "YOZ", "mg zoo C/mg O",
     "Stiochiometric factor for conversion from zooplankton biomass to dissolved oxygen", PN_BIND(dissolvedOxygen.YOZ)},
    {"pelunaConstDOYOC", kFloat, kScalar, "YOC", "mg C/mg O", "Respiration stoichiometric ratio of C to oxygen",
     PN_BIND(dissolvedOxygen.YOC)},
    {"pelunaConstDOfres", kFloat, kPJM, "fres", "-", "Fraction of respiration relatice to total loss",
     PN_BIND(dissolvedOxygen.fres)},
    {"pelunaConstDOprc", kFloat, kScalar, "prc", "-", "Photo-respiration phytoplankton DO loss",
     PN_BIND(dissolvedOxygen.prc)},
    {"pelunaConstDOfox", kFloat, kScalar, "fox", "-", "Constant fraction of net photosynthetic oxygen production",
     PN_BIND(dissolvedOxygen.fox)},
    {"pelunaConstDOYSG", kFloat, kScalar, "YSG", "mg seag C/mg O",
     "Conversion factor for seagrass biomass to comparable oxygen production or utilisation",
     PN_BIND(dissolvedOxygen.YSG)},
    {"pelunaConstDOYOJ", kFloat, kScalar, "YOJ", "mg jel C/mg O",
     "Conversion factor for jellyfish biomass to comparable oxygen production or utilisation",
     PN_BIND(dissolvedOxygen.YOJ)},
    {"pelunaConstDOkoNH", kFloat, kScalar, "koNH", "/day", "nitrification rate", PN_BIND(dissolvedOxygen.koNH)},
    {"pelunaConstDOYNH", kFloat, kScalar, "YNH", "mg N/mg O",
     "Ratio for dissolved oxygen to nitrogen during nitrification", PN_BIND(dissolvedOxygen.YNH)},
    {"pelunaConstDOKOn", kFloat, kScalar, "KOn", "mg O/L", "Half saturation constant for nitrification",
     PN_BIND(dissolvedOxygen.KOn)},
    {"pelunaConstDODOs", kFloat, kScalar, "DOs", "cm^2/day", "Molecular diffusion of the sediments",
     PN_BIND(dissolvedOxygen.DOs)},
    {"pelunaConstDODOb", kFloat, kScalar, "DOb", "cm^2/day", "Diffusivity due to bioturbation",
     PN_BIND(dissolvedOxygen.DOb)},
    {"pelunaConstDOdoxmin", kFloat, kScalar, "doxmin", "m", "Minimum depth of oxic layer",
     PN_BIND(dissolvedOxygen.doxmin)},
    {"pelunaConstDOdoxmax", kFloat, kScalar, "doxmax", "m", "Maximum depth of the oxic layer",
     PN_BIND(dissolvedOxygen.doxmax)},
    {"pelunaConstDOoxmin", kFloat, kScalar, "oxmin", "mg O/L", "Minimum dissolved oxygen in the bottom layer",
     PN_BIND(dissolvedOxygen.oxmin)},
};

// Rows 0 to 12 are pairs, the remaining ones scalars. kCNPReadOrder addresses rows 9 to 12 by
// number, so a row inserted ahead of them means changing the numbers there: with one new row at
// the top, KePOC would sit at 10 and POMDiameter at 13. Rows appended at the end need no such
// change. Ionic, row 17, binds nothing but still counts.
const ConstVariable kCNPVariables[] = {
    {"pelunaConstCNPPOCmax", kFloat, kPair, "POCmax", "/day", "max POC->DOC transfer", PN_BIND(cnp.POCmax)},
    {"pelunaConstCNPPOPmax", kFloat, kPair, "POPmax", "/day", "max POP->DOP transfer", PN_BIND(cnp.POPmax)},
    {"pelunaConstCNPPONmax", kFloat, kPair, "PONmax", "/day", "max PON->DON transfer", PN_BIND(cnp.PONmax)},
    {"pelunaConstCNPDOCmax", kFloat, kPair, "DOCmax", "/day", "max DOC->CO2 transfer", PN_BIND(cnp.DOCmax)},
    {"pelunaConstCNPDOPmax", kFloat, kPair, "DOPmax", "/day", "max DOP->PO4 transfer", PN_BIND(cnp.DOPmax)},
    {"pelunaConstCNPDONmax", kFloat, kPair, "DONmax", "/day", "max DON->NH4 transfer", PN_BIND(cnp.DONmax)},
    {"pelunaConstCNPalpPOM", kFloat, kPair, "alpPOM", "", "rate of resus for POM", PN_BIND(cnp.alpPOM)},
    {"pelunaConstCNPKTPOM", kFloat, kPair, "KTPOM", "", "rate of resus for POM", PN_BIND(cnp.KTPOM)},
    {"pelunaConstCNPtcPOM", kFloat, kPair, "tcPOM", "", "rate of resus for POM", PN_BIND(cnp.tcPOM)},
    {"pelunaConstCNPKePOC", kFloat, kPair, "KePOC", "mg/L/m", "Specific attenuation coeff for POC", PN_BIND(cnp.KePOC)},
    {"pelunaConstCNPKeDOC", kFloat, kPair, "KeDOC", "mg/L/m", "Specific attenuation coeff for DOC", PN_BIND(cnp.KeDOC)},
    {"pelunaConstCNPPOMDensity", kFloat, kPair, "POMDensity", "", "POM Density", PN_BIND(cnp.POMDensity)},
    {"pelunaConstCNPPOMDiameter", kFloat, kPair, "POMDiameter", "", "POM Diameter", PN_BIND(cnp.POMDiameter)},
    {"pelunaConstCNPSmindoc", kFloat, kScalar, "Smindoc", "", "Salinity min for doc floc", PN_BIND(cnp.Smindoc)},
    {"pelunaConstCNPSmaxdoc", kFloat, kScalar, "Smaxdoc", "", "Salinity max for doc floc", PN_BIND(cnp.Smaxdoc)},
    {"pelunaConstCNPkfloc", kFloat, kScalar, "kfloc", "/day", "floc const for doc", PN_BIND(cnp.kfloc)},
    {"pelunaConstCNPkSWNP", kFloat, kScalar, "kSWNP", "/day", "photolytic decay const for doc", PN_BIND(cnp.kSWNP)},
    {"pelunaConstCNPIonic", kFloat, kScalar, "Ionic", "g/m3", "Ionic strength for DIC model"},
    {"pelunaConstCNPvN2", kFloat, kScalar, "vN2", "", "temp multiplier for denitrification", PN_BIND(cnp.vN2)},
    {"pelunaConstCNPkoN2", kFloat, kScalar, "koN2", "/day", "rate const for denitrification", PN_BIND(cnp.koN2)},
    {"pelunaConstCNPKN2", kFloat, kScalar, "KN2", "/day", "half sat for denitrification", PN_BIND(cnp.KN2)},
    {"pelunaConstCNPvON", kFloat, kScalar, "vON", "-", "temp multiplier for nitrification", PN_BIND(cnp.vON)},
    {"pelunaConstCNPkoNH", kFloat, kScalar, "koNH", "/day", "rate of nitrification", PN_BIND(cnp.koNH)},
    {"pelunaConstCNPKOn", kFloat, kScalar, "KOn", "/day", "half sat for nitrification", PN_BIND(cnp.KOn)},
    {"pelunaConstCNPYNH", kFloat, kScalar, "YNH", "mg O2/mg N", "ratio of O to N", PN_BIND(cnp.YNH)},
    {"pelunaConstCNPKad1NH4", kFloat, kScalar, "Kad1NH4", "-", "Adsorp/Desorp const for NH4, #1", PN_BIND(cnp.Kad1NH4)},
    {"pelunaConstCNPKad2NH4", kFloat, kScalar, "Kad2NH4", "-", "Adsorp/Desorp const for NH4, #2", PN_BIND(cnp.Kad2NH4)},
    {"pelunaConstCNPKad3NH4", kFloat, kScalar, "Kad3NH4", "-", "Adsorp/Desorp const for NH4, #3", PN_BIND(cnp.Kad3NH4)},
    {"pelunaConstCNPKad4NH4", kFloat, kScalar, "Kad4NH4", "-", "Adsorp/Desorp const for NH4, #4", PN_BIND(cnp.Kad4NH4)},
    {"pelunaConstCNPKad1PO4", kFloat, kScalar, "Kad1PO4", "-", "Adsorp/Desorp const for PO4, #1", PN_BIND(cnp.Kad1PO4)},
    {"pelunaConstCNPKad2PO4", kFloat, kScalar, "Kad2PO4", "-", "Adsorp/Desorp const for PO4, #2", PN_BIND(cnp.Kad2PO4)},
    {"pelunaConstCNPKad3PO4", kFloat, kScalar, "Kad3PO4", "-", "Adsorp/Desorp const for PO4, #3", PN_BIND(cnp.Kad3PO4)},
    {"pelunaConstCNPKad4PO4", kFloat, kScalar, "Kad4PO4", "-", "Adsorp/Desorp const for PO4, #4", PN_BIND(cnp.Kad4PO4)},
};

#undef PN_BIND

// The model takes the density and diameter (rows 11 and 12) before the two
// attenuations (rows 9 and 10); every other row in table order.
constexpr auto kCNPReadOrder = [] {
  // The length comes from the table's type, which sizeof can use in a constant expression although
  // the table itself is not constexpr. The 33 rows give 33 entries, and a new row lengthens the
  // order by itself.
  std::array<std::uint16_t, sizeof(kCNPVariables) / sizeof(kCNPVariables[0])> order{};
  // Start from the identity, entry k naming row k, so that rows outside the rotated range keep
  // their place and each row occurs exactly once.
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint16_t>(k);
  // Works on the half-open range 9 to 13 and brings entry 11 to its front, so 9, 10, 11, 12 turns
  // into 11, 12, 9, 10: density, diameter, POC attenuation, DOC attenuation. Entry 13, Smindoc, is
  // the end mark and stays. Both blocks are two rows long, which makes the permutation its own
  // inverse; blocks of unequal length would lose that.
  std::rotate(order.begin() + 9, order.begin() + 11, order.begin() + 13);
  return order;
}();

}  // namespace

// The empty braces say that the group brings no dimension of its own; its table uses only the
// common scalar one.
const ConstGroup kNitroGroup{
    "defPNConstNitroVarID: Error defining PELUNA Nitrogen constant fields in the netCDF file", {}, kNitroVariables};

const ConstGroup kPhosGroup{
    "defPNConstPhosVarID: Error defining PELUNA Phosphorus constant fields in the netCDF file", {}, kPhosVariables};

// No read order is passed, unlike for CNP, so the table's own order is the only one given.
const ConstGroup kDOGroup{
    "defPNConstDOVarID: Error defining PELUNA Dissolved oxygen constant fields in the netCDF file", {}, kDOVariables};

// The order holds positions in kCNPVariables, so it fits this table and no other. Definition still
// follows the table itself: KePOC is defined before POMDensity although it is read after it.
const ConstGroup kCNPGroup{
    "defPNConstCNPVarID: Error defining PELUNA CNP constant fields in the netCDF file", {}, kCNPVariables,
    kCNPReadOrder};

}  // namespace pnlayout
