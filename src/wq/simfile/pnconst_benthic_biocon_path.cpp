// Constant groups of the benthic, composite biological and pathogen constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition; a group whose table is still empty defines no variable.
#include "wq/simfile/pnconstants.hpp"

namespace pnlayout {

const ConstGroup kBenthicGroup{
    "defPNConstBenthicVarID: Error defining PELUNA Benthic constant fields in the netCDF file", {}, {}};

const ConstGroup kBioConGroup{
    "defPNConstBioConVarID: Error defining PELUNA Biological Constants constant fields in the netCDF file", {}, {}};

const ConstGroup kPathGroup{
    "defPNConstPathVarID: Error defining PELUNA Pathogens Constants constant fields in the netCDF file", {}, {}};

}  // namespace pnlayout
