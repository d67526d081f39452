// Constant groups of the light, phytoplankton and jellyfish constants: one
// row per variable, in the order of definition, bound to its field of
// LightPhytoJFConsts.
#include <array>

#include "wq/simfile/pnbiofields.hpp"

namespace pnlayout {

namespace {

using bio::General;
using bio::JF;
using bio::Phyto;
constexpr NcType Float = NcType::Float;
// Used for phsal and phvel only, which hold a type and flags instead of quantities. The other rows
// in this file are Float.
constexpr NcType Int = NcType::Int;

// The four extinction rows and the four fraction rows cover the same bands in a different order,
// so they cannot be paired by position. NIR comes first among the extinctions and last among the
// fractions, which makes base_NIRext row 0 and frac_SWThatIsNIR row 7, while PAR is in rows 1 and
// 6. Match them by name.
constexpr std::array<ConstVariable, 8> kGeneralVariables{{
    {"pelunaConstGeneralbase_NIRext", Float, {Dim::ScalarSize}, "base_NIRext", "-",
     "Base extinction coefficient for NIR", General<&GeneralConsts::base_NIRext>},
    {"pelunaConstGeneralbase_PARext", Float, {Dim::ScalarSize}, "base_PARext", "-", "Base extinction coefficient",
     General<&GeneralConsts::base_PARext>},
    {"pelunaConstGeneralbase_UVAext", Float, {Dim::ScalarSize}, "base_UVAext", "-", "Base UV-A extinction coefficient",
     General<&GeneralConsts::base_UVAext>},
    {"pelunaConstGeneralbase_UVBext", Float, {Dim::ScalarSize}, "base_UVBext", "-", "Base UV-B extinction coefficient",
     General<&GeneralConsts::base_UVBext>},
    {"pelunaConstGeneralfrac_SWThatIsUVA", Float, {Dim::ScalarSize}, "frac_SWThatIsUVA", "-",
     "Fraction of Incoming Shortwave that is UV-A", General<&GeneralConsts::frac_SWThatIsUVA>},
    {"pelunaConstGeneralfrac_SWThatIsUVB", Float, {Dim::ScalarSize}, "frac_SWThatIsUVB", "-",
     "Fraction of Incoming Shortwave that is UV-B", General<&GeneralConsts::frac_SWThatIsUVB>},
    {"pelunaConstGeneralfrac_SWThatIsPAR", Float, {Dim::ScalarSize}, "frac_SWThatIsPAR", "-",
     "Fraction of Incoming Shortwave that is Visible/PAR", General<&GeneralConsts::frac_SWThatIsPAR>},
    {"pelunaConstGeneralfrac_SWThatIsNIR", Float, {Dim::ScalarSize}, "frac_SWThatIsNIR", "-",
     "Fraction of Incoming Shortwave that is Near InfraRed", General<&GeneralConsts::frac_SWThatIsNIR>},
}};

// Nearly all rows have one value per phytoplankton group, but pw20 and alpPy are scalars that
// apply to the groups together. In the units an underscore stands for a negative exponent, so ms_1
// is metres per second. Velocities do not share one unit: c4 and c5 are per hour and ws is per
// second, so 3.6 in c4 is the same speed as 0.001 in ws. The table is constexpr because the read
// order below is computed from it, and the length of 38 must follow the number of rows.
constexpr std::array<ConstVariable, 38> kPhytoVariables{{
    {"pelunaConstPhytoPmax", Float, {Dim::PhygSize}, "Pmax", "/day", "Maximum potential growth rate",
     Phyto<&PhytoConsts::Pmax>},
    {"pelunaConstPhytoKep", Float, {Dim::PhygSize}, "Kep", "ug chla L_1 m_1", "Specific attenuation coefficient",
     Phyto<&PhytoConsts::Kep>},
    {"pelunaConstPhytoSicon", Float, {Dim::PhygSize}, "Sicon", "mg Si/mg Chla", "Internal silica concentration",
     Phyto<&PhytoConsts::Sicon>},
    {"pelunaConstPhytoKSi", Float, {Dim::PhygSize}, "KSi", "mg Si L_1", "Half Saturation constant for silica",
     Phyto<&PhytoConsts::KSi>},
    {"pelunaConstPhytoSio", Float, {Dim::PhygSize}, "Sio", "mg Si L_1",
     "Low concentration of silica at which uptake ceases - not currently used", Phyto<&PhytoConsts::Sio>},
    {"pelunaConstPhytoKCa", Float, {Dim::PhygSize}, "KCa", "mg C L_1", "Half saturation constant for carbon",
     Phyto<&PhytoConsts::KCa>},
    {"pelunaConstPhytoIPcon", Float, {Dim::PhygSize}, "IPcon", "mg P/mg Chla", "Phyto const P:Chla ratio",
     Phyto<&PhytoConsts::IPcon>},
    {"pelunaConstPhytoINcon", Float, {Dim::PhygSize}, "INcon", "mg N/mg Chla", "Phyto const N:Chla ratio",
     Phyto<&PhytoConsts::INcon>},
    {"pelunaConstPhytoUNmax", Float, {Dim::PhygSize}, "UNmax", "mg N/mg Chla", "Max N uptake rate",
     Phyto<&PhytoConsts::UNmax>},
    {"pelunaConstPhytoUPmax", Float, {Dim::PhygSize}, "UPmax", "mg P/mg Chla", "Max P uptake rate",
     Phyto<&PhytoConsts::UPmax>},
    {"pelunaConstPhytofres", Float, {Dim::PhygSize}, "fres", "-", "Fraction of respiration that is respiration",
     Phyto<&PhytoConsts::fres>},
    {"pelunaConstPhytofdom", Float, {Dim::PhygSize}, "fdom", "-", "Fraction of excretion that goes to DOM",
     Phyto<&PhytoConsts::fdom>},
    {"pelunaConstPhytokr", Float, {Dim::PhygSize}, "kr", "day_1", "Respiration rate coefficient",
     Phyto<&PhytoConsts::kr>},
    {"pelunaConstPhytovR", Float, {Dim::PhygSize}, "vR", "", "Temperature multiplier for respiration",
     Phyto<&PhytoConsts::vR>},
    {"pelunaConstPhytokrp", Float, {Dim::PhygSize}, "krp", "day_1", "Respiration rate coefficient",
     Phyto<&PhytoConsts::krp>},
    {"pelunaConstPhytomaxSP", Float, {Dim::PhygSize}, "maxSP", "pss", "Maximum potential salinity",
     Phyto<&PhytoConsts::maxSP>},
    {"pelunaConstPhytoc1", Float, {Dim::PhygSize}, "c1", "kgm_3min_1",
     "Rate coefficient for decrease in density with time", Phyto<&PhytoConsts::c1>},
    {"pelunaConstPhytoc3", Float, {Dim::PhygSize}, "c3", "kgm_3min_1", "Minimum rate of density increase",
     Phyto<&PhytoConsts::c3>},
    {"pelunaConstPhytoc4", Float, {Dim::PhygSize}, "c4", "m hr_1",
     "Rate coefficient for light dependent migration velocity", Phyto<&PhytoConsts::c4>},
    {"pelunaConstPhytoc5", Float, {Dim::PhygSize}, "c5", "m hr_1",
     "Rate coefficient for nutrient dependent migration velocity", Phyto<&PhytoConsts::c5>},
    {"pelunaConstPhytoIKm", Float, {Dim::PhygSize}, "IKm", "uEm_2s_1",
     "Half saturation constant for increase in density with time", Phyto<&PhytoConsts::IKm>},
    {"pelunaConstPhytopw20", Float, {Dim::ScalarSize}, "pw20", "kgm_3", "Density of water at 20C",
     Phyto<&PhytoConsts::pw20>},
    {"pelunaConstPhytodia", Float, {Dim::PhygSize}, "dia", "m", "Diameter of phytoplankton",
     Phyto<&PhytoConsts::dia>},
    {"pelunaConstPhytows", Float, {Dim::PhygSize}, "ws", "ms_1", "Settling velocities for non-motile pyhtoplankton",
     Phyto<&PhytoConsts::ws>},
    {"pelunaConstPhytotcpy", Float, {Dim::PhygSize}, "tcpy", "Nm_2", "Critical shear stress for resuspension",
     Phyto<&PhytoConsts::tcpy>},
    {"pelunaConstPhytoalpPy", Float, {Dim::ScalarSize}, "alpPy", "mg m_2 s_1", "Resuspension rate",
     Phyto<&PhytoConsts::alpPy>},
    {"pelunaConstPhytoKTPy", Float, {Dim::PhygSize}, "KTPy", "mg m_2", "Half saturation for resuspension",
     Phyto<&PhytoConsts::KTPy>},
    {"pelunaConstPhytophsal", Int, {Dim::PhygSize}, "phsal", "", "Type of water environment",
     Phyto<&PhytoConsts::phsal>},
    {"pelunaConstPhytophvel", Int, {Dim::PhygSize}, "phvel", "", "Phytoplankton vertical velocity flags",
     Phyto<&PhytoConsts::phvel>},
    {"pelunaConstPhytoDTphy", Float, {Dim::PhygSize}, "DTphy", "days", "Phytoplankton sediment survival time (days)",
     Phyto<&PhytoConsts::DTphy>},
    {"pelunaConstPhytoIXmin", Float, {Dim::PhygSize}, "IXmin", "mg/L", "Phytoplankton min metabolite conc",
     Phyto<&PhytoConsts::IXmin>},
    {"pelunaConstPhytoIXmax", Float, {Dim::PhygSize}, "IXmax", "mg/L", "Phytoplankton max metabolite conc",
     Phyto<&PhytoConsts::IXmax>},
    {"pelunaConstPhytomX", Float, {Dim::PhygSize}, "mX", "", "Temp dependence for metabolite breakdown",
     Phyto<&PhytoConsts::mX>},
    {"pelunaConstPhytoNFixationRate", Float, {Dim::PhygSize}, "NFixationRate", "", "Max N Fixation RAte",
     Phyto<&PhytoConsts::NFixationRate>},
    {"pelunaConstPhytogthRedNFix", Float, {Dim::PhygSize}, "gthRedNFix", "", "Growth rate reduction during N Fixation",
     Phyto<&PhytoConsts::gthRedNFix>},
    {"pelunaConstPhytooth", Float, {Dim::PhygSize}, "oth", "mgL_1",
     "DO threshold which motile phytos will not migrate below", Phyto<&PhytoConsts::oth>},
    {"pelunaConstPhytomin_pd", Float, {Dim::PhygSize}, "min_pd", "kgm_3", "Minimum phytoplankton density",
     Phyto<&PhytoConsts::min_pd>},
    {"pelunaConstPhytomax_pd", Float, {Dim::PhygSize}, "max_pd", "kgm_3", "Maximum phytoplankton density",
     Phyto<&PhytoConsts::max_pd>},
}};

// Some short names are used in other groups too, such as fres in Phyto and ke in Benthic. The full
// names stay distinct through the group part, as in pelunaConstJFfres and pelunaConstPhytofres.
// Upward swimming and settling are two separate rows, vuk and vdk, both in m/s. The length of 8
// has to change with the rows.
constexpr std::array<ConstVariable, 8> kJFVariables{{
    {"pelunaConstJFJmax", Float, {Dim::JelgSize}, "Jmax", "/day", "Maximum potential growth rate",
     JF<&JFConsts::Jmax>},
    {"pelunaConstJFYcj", Float, {Dim::JelgSize}, "Ycj", "mg C/ml medusae", "Average ratio of carbon a for Jellyfish",
     JF<&JFConsts::Ycj>},
    {"pelunaConstJFkrj", Float, {Dim::JelgSize}, "krj", "/day", "Respiration rate coefficient",
     JF<&JFConsts::krj>},
    {"pelunaConstJFfres", Float, {Dim::JelgSize}, "fres", "-", "Respiration fraction",
     JF<&JFConsts::fres>},
    {"pelunaConstJFke", Float, {Dim::JelgSize}, "ke", "/day", "Excretion/mortality rate coefficient",
     JF<&JFConsts::ke>},
    {"pelunaConstJFKBODj", Float, {Dim::JelgSize}, "KBODj", "mgBOD/L",
     "Half saturation for nutrition derived from organics", JF<&JFConsts::KBODj>},
    {"pelunaConstJFvuk", Float, {Dim::JelgSize}, "vuk", "m/s", "Upward swimming velocity",
     JF<&JFConsts::vuk>},
    {"pelunaConstJFvdk", Float, {Dim::JelgSize}, "vdk", "m/s", "Settling velocity",
     JF<&JFConsts::vdk>},
}};

// The model's reader takes the rows in the order of the phytoplankton record.
constexpr auto kPhytoReadOrder =
    ReadOrderWithMoves(kPhytoVariables, "Phyto",
                       {{"INcon", "IPcon"}, {"phsal", "c1"}, {"phvel", "c1"}, {"min_pd", "pw20"}, {"max_pd", "pw20"},
                        {"oth", "tcpy"}});

}  // namespace

// The eight rows are scalars and no read order is given, so the row order of kGeneralVariables is
// the only order this group states.
const ConstGroup kGeneralGroup{
    "defPNConstGeneralVarID: Error defining PELUNA General constant fields in the netCDF file", {},
    kGeneralVariables};

// The fourth entry gives the reader an order of its own, while the table keeps the order of
// definition. In each pair of the moves the first row is taken ahead of the second: INcon already
// follows IPcon in the table, so that pair has an effect only in this sense. The reader thus meets
// phsal and phvel before c1, min_pd and max_pd before pw20, and oth before tcpy. Renaming any of
// these rows means changing the moves as well.
const ConstGroup kPhytoGroup{
    "defPNConstPhytoVarID: Error defining PELUNA Phytoplankton constant fields in the netCDF file", {},
    kPhytoVariables, kPhytoReadOrder};

// Like the General group, this one passes only its table, so a different order for the reader
// would need a read order of its own, built as for Phyto.
const ConstGroup kJFGroup{
    "defPNConstJFVarID: Error defining PELUNA JellyFish constant fields in the netCDF file", {},
    kJFVariables};

}  // namespace pnlayout
