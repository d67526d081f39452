// Constant groups of the light, phytoplankton and jellyfish constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition; a group whose table is still empty defines no variable.
#include "wq/simfile/pnconstants.hpp"

namespace pnlayout {

const ConstGroup kGeneralGroup{
    "defPNConstGeneralVarID: Error defining PELUNA General constant fields in the netCDF file", {}, {}};

const ConstGroup kPhytoGroup{
    "defPNConstPhytoVarID: Error defining PELUNA Phytoplankton constant fields in the netCDF file", {}, {}};

const ConstGroup kJFGroup{
    "defPNConstJFVarID: Error defining PELUNA JellyFish constant fields in the netCDF file", {}, {}};

}  // namespace pnlayout
