// Constant groups of the benthic, composite biological and pathogen
// constants: one row per variable, in the order of definition, bound to its
// field of BenthicBioConPathConsts. The pathogen light constants have the
// light band as their slower dimension.
#include <array>

#include "wq/simfile/pnbiofields.hpp"

namespace pnlayout {

namespace {

using bio::Benthic;
using bio::BioCon;
using bio::Path;
constexpr NcType Float = NcType::Float;
// Only algt uses this type in this file, and its member is the one std::array<int, 12> among float
// arrays. The type in the row and the element type of the member must agree, so changing one means
// changing the other.
constexpr NcType Int = NcType::Int;

// The length is written out, so it has to follow the rows: a twentieth row under a length of 19
// fails to compile, while a removed row leaves a last element initialised from empty braces, with
// no complaint about the count. The dimension decides how a slot is read. In the BengSize rows
// seagrass is slot 4, so its growth rate is Vmax[4], but in the SeagSize rows it is the only slot,
// as in cTn[0]. Macroalgae have slots 0 to 3 in both the BengSize and the MacgSize rows.
constexpr std::array<ConstVariable, 19> kBenthicVariables{{
    {"pelunaConstBenthicVmax", Float, {Dim::BengSize}, "Vmax", "/day", "Maximum potential growth rate",
     Benthic<&BenthicConsts::Vmax>},
    {"pelunaConstBenthicvB", Float, {Dim::BengSize}, "vB", "-", "Temperature multiplier for respiration",
     Benthic<&BenthicConsts::vB>},
    {"pelunaConstBenthickb", Float, {Dim::BengSize}, "kb", "/day", "Respiration rate coefficient",
     Benthic<&BenthicConsts::kb>},
    {"pelunaConstBenthiccTn", Float, {Dim::SeagSize}, "cTn", "-", "Seagrass temperature function constant",
     Benthic<&BenthicConsts::cTn>},
    {"pelunaConstBenthicYes", Float, {Dim::SeagSize}, "Yes", "-", "Ratio of epiphyte carbon to seagrass carbon",
     Benthic<&BenthicConsts::Yes>},
    {"pelunaConstBenthicHmac", Float, {Dim::MacgSize}, "Hmac", "m/(gm^2)", "Ratio of macroalgae biomass to bed height",
     Benthic<&BenthicConsts::Hmac>},
    {"pelunaConstBenthicKmac", Float, {Dim::MacgSize}, "Kmac", "g C/m^2/m", "Specific attenuation coefficient",
     Benthic<&BenthicConsts::Kmac>},
    {"pelunaConstBenthicPcm", Float, {Dim::MacgSize}, "Pcm", "-", "Preference of crustaceans grazing on macroalgae",
     Benthic<&BenthicConsts::Pcm>},
    {"pelunaConstBenthicUNmax", Float, {Dim::MacgSize}, "UNmax", "-", "Max uptake of N",
     Benthic<&BenthicConsts::UNmax>},
    {"pelunaConstBenthicUPmax", Float, {Dim::MacgSize}, "UPmax", "-", "Max uptake of P",
     Benthic<&BenthicConsts::UPmax>},
    {"pelunaConstBenthicfresm", Float, {Dim::MacgSize}, "fresm", "-", "frac of resp",
     Benthic<&BenthicConsts::fresm>},
    {"pelunaConstBenthicIZ", Float, {Dim::BengSize}, "IZ", "(g C consumed/(g invert. C)/day)",
     "Maximum consumption rate", Benthic<&BenthicConsts::IZ>},
    {"pelunaConstBenthicKIZ", Float, {Dim::BengSize}, "KIZ", "g C/m^2", "Half saturation rate grazing",
     Benthic<&BenthicConsts::KIZ>},
    {"pelunaConstBenthicKDOi", Float, {Dim::BengSize}, "KDOi", "mg O/L",
     "Half saturation constant for dissolved oxygen limitation", Benthic<&BenthicConsts::KDOi>},
    {"pelunaConstBenthicBDOi", Float, {Dim::BengSize}, "BDOi", "-",
     "Maximum fractional increase in basal respiration rate as O2 decreases", Benthic<&BenthicConsts::BDOi>},
    {"pelunaConstBenthicBSmin", Float, {Dim::ScalarSize}, "BSmin", "pss", "Minimum salinity tolerance",
     Benthic<&BenthicConsts::BSmin>},
    {"pelunaConstBenthicBSmax", Float, {Dim::ScalarSize}, "BSmax", "pss", "Maximum salinity tolerance",
     Benthic<&BenthicConsts::BSmax>},
    {"pelunaConstBenthickm", Float, {Dim::BengSize}, "km", "-", "mortality rate coefficient",
     Benthic<&BenthicConsts::km>},
    {"pelunaConstBenthicke", Float, {Dim::BengSize}, "ke", "-", "egestion rate coefficient",
     Benthic<&BenthicConsts::ke>},
}};

// An index is valid only within one dimension, because each composite dimension leaves out
// different organisms. The first macroalgae group is slot 8 in KP, 7 in Ycc, 16 in vT and 13 in
// Sop. The lengths are sums of the group counts: vT has 7 + 1 + 5 + 3 + 4 + 1 + 1 = 22 slots. The
// three salinity rows belong together: with Sop at 18 pss, Aep is the limitation value at 18 pss
// and Bep the value at 0 and at 36 pss.
constexpr std::array<ConstVariable, 24> kBioConVariables{{
    {"pelunaConstBioConIK", Float, {Dim::PJMSSize}, "IK", "microE/m^2/s",
     "Initial slope of photosynthesis-irradiance curve", BioCon<&BioConConsts::IK>},
    {"pelunaConstBioConIst", Float, {Dim::PJMSSize}, "Ist", "microE/m^2/s",
     "Light saturation value at which production is maximal", BioCon<&BioConConsts::Ist>},
    {"pelunaConstBioConalgt", Int, {Dim::PJMSize}, "algt", "-", "Type of light limitation algorithm",
     BioCon<&BioConConsts::algt>},
    {"pelunaConstBioConKP", Float, {Dim::PJMSize}, "KP", "mg P/L", "Half saturation constant for phosphorus",
     BioCon<&BioConConsts::KP>},
    {"pelunaConstBioConPo", Float, {Dim::PJMSize}, "Po", "mg P/L",
     "Low concentrations of phosphorus at which uptake ceases (not currently used)", BioCon<&BioConConsts::Po>},
    {"pelunaConstBioConKN", Float, {Dim::PJMSize}, "KN", "mg N/L", "Half saturation constant for nitrogen",
     BioCon<&BioConConsts::KN>},
    {"pelunaConstBioConNo", Float, {Dim::PJMSize}, "No", "mg N/L",
     "Low concentations of nitorgen at which uptake ceases (not currently used)", BioCon<&BioConConsts::No>},
    {"pelunaConstBioConINmin", Float, {Dim::PJMSize}, "INmin", "mg N/mg chla", "Minimum internal nitrogen ratio",
     BioCon<&BioConConsts::INmin>},
    {"pelunaConstBioConINmax", Float, {Dim::PJMSize}, "INmax", "mg N/mg chla", "Maximum internal nitrogen ratio",
     BioCon<&BioConConsts::INmax>},
    {"pelunaConstBioConIPmin", Float, {Dim::PJMSize}, "IPmin", "mg P/mg chla", "Minimum internal phosphorus ratio",
     BioCon<&BioConConsts::IPmin>},
    {"pelunaConstBioConIPmax", Float, {Dim::PJMSize}, "IPmax", "mg P/mg chla", "Maximum internal phosphorus ratio",
     BioCon<&BioConConsts::IPmax>},
    {"pelunaConstBioConICmin", Float, {Dim::PJMSize}, "ICmin", "mg C/mg chla", "Minimum internal carbon ratio",
     BioCon<&BioConConsts::ICmin>},
    {"pelunaConstBioConICmax", Float, {Dim::PJMSize}, "ICmax", "mg C/mg chla", "Maximum internal carbon ratio",
     BioCon<&BioConConsts::ICmax>},
    {"pelunaConstBioConUNmax", Float, {Dim::PJMSize}, "UNmax", "mg N/mg chla/day", "Maximum rate of nitrogen uptake",
     BioCon<&BioConConsts::UNmax>},
    {"pelunaConstBioConUPmax", Float, {Dim::PJMSize}, "UPmax", "mg P/mg chla/day", "Maximum rate of phosphorus uptake",
     BioCon<&BioConConsts::UPmax>},
    {"pelunaConstBioConUCmax", Float, {Dim::PJMSize}, "UCmax", "mg C/mg chla/day", "Maximum rate of carbon uptake",
     BioCon<&BioConConsts::UCmax>},
    {"pelunaConstBioConvT", Float, {Dim::PJZFMSBSize}, "vT", "-", "Temperature multiplier for production",
     BioCon<&BioConConsts::vT>},
    {"pelunaConstBioConTsta", Float, {Dim::PJZFMSBSize}, "Tsta", "degrees celcius",
     "Standard temperature for temperature limitation", BioCon<&BioConConsts::Tsta>},
    {"pelunaConstBioConTopt", Float, {Dim::PJZFMSBSize}, "Topt", "degrees celcius", "optimum temperature for growth",
     BioCon<&BioConConsts::Topt>},
    {"pelunaConstBioConTmax", Float, {Dim::PJZFMSBSize}, "Tmax", "degrees celcius", "Maximum temperature for growth",
     BioCon<&BioConConsts::Tmax>},
    {"pelunaConstBioConSop", Float, {Dim::PJZMSICSize}, "Sop", "pss", "Optimum salinity",
     BioCon<&BioConConsts::Sop>},
    {"pelunaConstBioConBep", Float, {Dim::PJZMSICSize}, "Bep", "-", "Salinity limitation value at S=0 and S=2XSop",
     BioCon<&BioConConsts::Bep>},
    {"pelunaConstBioConAep", Float, {Dim::PJZMSICSize}, "Aep", "-", "Salinity limitation value at S=Sop",
     BioCon<&BioConConsts::Aep>},
    {"pelunaConstBioConYcc", Float, {Dim::PMSize}, "Ycc", "micro g C/micro g chla",
     "Average ratio of carbon to chlorophyll a for phytoplankton and macroalgae", BioCon<&BioConConsts::Ycc>},
}};

// The table must be constexpr because kPathReadOrder is computed from it at compile time. Names
// such as pelunaConstPathPathMortBeta repeat "Path" because both the group name and the constant's
// own name contain it. The six light rows list the band first and the pathogen group second, and
// the last dimension varies fastest, so a value sits at slot band * 3 + group, counted from 0. The
// second pathogen group in the PAR band is therefore 2 * 3 + 1 = slot 7 of 9.
constexpr std::array<ConstVariable, 30> kPathVariables{{
    {"pelunaConstPathPathGthMaxRate", Float, {Dim::PathSize}, "PathGthMaxRate", "/day", "Max growth rate @ 20C",
     Path<&PathConsts::PathGthMaxRate>},
    {"pelunaConstPathPathGthTempc1", Float, {Dim::PathSize}, "PathGthTempc1", "-", "Temp function constant",
     Path<&PathConsts::PathGthTempc1>},
    {"pelunaConstPathPathGthTempc2", Float, {Dim::PathSize}, "PathGthTempc2", "-", "Temp function constant",
     Path<&PathConsts::PathGthTempc2>},
    {"pelunaConstPathPathGthTempMin", Float, {Dim::PathSize}, "PathGthTempMin", "-", "Temp function constant",
     Path<&PathConsts::PathGthTempMin>},
    {"pelunaConstPathPathGthTempMax", Float, {Dim::PathSize}, "PathGthTempMax", "-", "Temp function constant",
     Path<&PathConsts::PathGthTempMax>},
    {"pelunaConstPathPathGthDOCLHalfSat", Float, {Dim::PathSize}, "PathGthDOCLHalfSat", "-",
     "Nutrient function constant", Path<&PathConsts::PathGthDOCLHalfSat>},
    {"pelunaConstPathPathGthCellsToC", Float, {Dim::PathSize}, "PathGthCellsToC", "-", "Cells to C constant",
     Path<&PathConsts::PathGthCellsToC>},
    {"pelunaConstPathPathMortAt20C", Float, {Dim::PathSize}, "PathMortAt20C", "/day", "Mortality rate @ 20C",
     Path<&PathConsts::PathMortAt20C>},
    {"pelunaConstPathPathMortTempMult", Float, {Dim::PathSize}, "PathMortTempMult", "-",
     "Mortality rate temp dependence", Path<&PathConsts::PathMortTempMult>},
    {"pelunaConstPathPathMortSalConst", Float, {Dim::PathSize}, "PathMortSalConst", "-",
     "Mortality rate salt dependence", Path<&PathConsts::PathMortSalConst>},
    {"pelunaConstPathPathMortAlpha", Float, {Dim::PathSize}, "PathMortAlpha", "-", "Mortality rate salt dependence",
     Path<&PathConsts::PathMortAlpha>},
    {"pelunaConstPathPathMortBeta", Float, {Dim::PathSize}, "PathMortBeta", "-", "Mortality rate salt dependence",
     Path<&PathConsts::PathMortBeta>},
    {"pelunaConstPathPathMortPHConst", Float, {Dim::PathSize}, "PathMortPHConst", "-", "Mortality rate pH dependence",
     Path<&PathConsts::PathMortPHConst>},
    {"pelunaConstPathPathMortDelta", Float, {Dim::PathSize}, "PathMortDelta", "-", "Mortality rate pH dependence",
     Path<&PathConsts::PathMortDelta>},
    {"pelunaConstPathPathMortPHHalfSat", Float, {Dim::PathSize}, "PathMortPHHalfSat", "-",
     "Mortality rate pH dependence", Path<&PathConsts::PathMortPHHalfSat>},
    {"pelunaConstPathPathMortDOCLFrac", Float, {Dim::PathSize}, "PathMortDOCLFrac", "-", "Mortality rate pH dependence",
     Path<&PathConsts::PathMortDOCLFrac>},
    {"pelunaConstPathPathLightInvRate", Float, {Dim::PathLightSize, Dim::PathSize}, "PathLightInvRate", "-",
     "Inactivation due to light", Path<&PathConsts::PathLightInvRate>},
    {"pelunaConstPathPathLightPHConst", Float, {Dim::PathLightSize, Dim::PathSize}, "PathLightPHConst", "-",
     "Light inactivation pH cpnsatnt ", Path<&PathConsts::PathLightPHConst>},
    {"pelunaConstPathPathLightPHHalfSat", Float, {Dim::PathLightSize, Dim::PathSize}, "PathLightPHHalfSat", "-",
     "Light inactivation pH constant", Path<&PathConsts::PathLightPHHalfSat>},
    {"pelunaConstPathPathLightDelta", Float, {Dim::PathLightSize, Dim::PathSize}, "PathLightDelta", "-",
     "Light inactivation pH constant", Path<&PathConsts::PathLightDelta>},
    {"pelunaConstPathPathLightSalConst", Float, {Dim::PathLightSize, Dim::PathSize}, "PathLightSalConst", "-",
     "Light inactivation salt dependence", Path<&PathConsts::PathLightSalConst>},
    {"pelunaConstPathPathLightDOHalfSat", Float, {Dim::PathLightSize, Dim::PathSize}, "PathLightDOHalfSat", "-",
     "Light inactivation DO dependence", Path<&PathConsts::PathLightDOHalfSat>},
    {"pelunaConstPathPathPredRateAt20C", Float, {Dim::PathSize}, "PathPredRateAt20C", "-", "Grazing Loss Rate",
     Path<&PathConsts::PathPredRateAt20C>},
    {"pelunaConstPathPathPredTempMult", Float, {Dim::PathSize}, "PathPredTempMult", "-", "Grazing Loss Rate",
     Path<&PathConsts::PathPredTempMult>},
    {"pelunaConstPathPathSettAt20C", Float, {Dim::PathSize}, "PathSettAt20C", "-", "Settling Rate at 20C",
     Path<&PathConsts::PathSettAt20C>},
    {"pelunaConstPathPathSettAttachedFrac", Float, {Dim::PathSize}, "PathSettAttachedFrac", "-",
     "Settling attached fraction", Path<&PathConsts::PathSettAttachedFrac>},
    {"pelunaConstPathPathResusAttachedFrac", Float, {Dim::PathSize}, "PathResusAttachedFrac", "-",
     "Sediment attached fraction", Path<&PathConsts::PathResusAttachedFrac>},
    {"pelunaConstPathPathResusRate", Float, {Dim::PathSize}, "PathResusRate", "-", "Pathogen resuspension rate",
     Path<&PathConsts::PathResusRate>},
    {"pelunaConstPathPathResusCritStress", Float, {Dim::PathSize}, "PathResusCritStress", "-",
     "Pathogen critical shear stress", Path<&PathConsts::PathResusCritStress>},
    {"pelunaConstPathPathResusHalfSat", Float, {Dim::PathSize}, "PathResusHalfSat", "-", "Pathogen resus half sat",
     Path<&PathConsts::PathResusHalfSat>},
}};

// The model's reader takes the pathogen rows in the order of its record,
// except that the resuspension rate comes before the critical stress.
constexpr auto kPathReadOrder =
    ReadOrderWithMoves(kPathVariables, "Path",
                       {{"PathMortTempMult", "PathMortAt20C"},
                        {"PathLightSalConst", "PathLightPHConst"},
                        {"PathLightDOHalfSat", "PathLightPHHalfSat"},
                        {"PathSettAt20C", "PathPredRateAt20C"},
                        {"PathSettAttachedFrac", "PathPredRateAt20C"},
                        {"PathResusRate", "PathPredRateAt20C"},
                        {"PathResusCritStress", "PathPredRateAt20C"},
                        {"PathResusHalfSat", "PathPredRateAt20C"},
                        {"PathResusAttachedFrac", "PathPredRateAt20C"}});

}  // namespace

// The table is passed without a read order, so the order of its rows is the only one this group
// states. Moving a row therefore changes more than the layout of the source. The table has static
// storage duration, so it exists for the whole run of the program, as does the group.
const ConstGroup kBenthicGroup{
    "defPNConstBenthicVarID: Error defining PELUNA Benthic constant fields in the netCDF file", {},
    kBenthicVariables};

// UNmax and UPmax also occur in the Benthic and Phyto groups, with other units and dimensions.
// Only the group part of the full name tells them apart, as in pelunaConstBioConUNmax and
// pelunaConstBenthicUNmax, so keep that part when copying rows between tables. This group gives no
// read order either.
const ConstGroup kBioConGroup{
    "defPNConstBioConVarID: Error defining PELUNA Biological Constants constant fields in the netCDF file", {},
    kBioConVariables};

// Two orders are kept here: kPathVariables gives the order of definition and kPathReadOrder the
// order of reading, so a change for the reader belongs in the list of moves and not in the table.
// The moves refer to rows by name, and a renamed row must be renamed there too. Six of the pairs
// share the anchor PathPredRateAt20C, which brings the settling and resuspension rows next to it.
// Among them PathResusRate is listed ahead of PathResusCritStress, so keep the sequence of the
// pairs as well as their contents.
const ConstGroup kPathGroup{
    "defPNConstPathVarID: Error defining PELUNA Pathogens Constants constant fields in the netCDF file", {},
    kPathVariables, kPathReadOrder};

}  // namespace pnlayout
