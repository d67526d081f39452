// Constant groups of the zooplankton and fish constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition; a group whose table is still empty defines no variable.
#include "wq/simfile/pnconstants.hpp"

namespace pnlayout {

const ConstGroup kZoopGroup{
    "defPNConstZoopVarID: Error defining PELUNA Zooplankton constant fields in the netCDF file", {}, {}};

const ConstGroup kFishGroup{
    "defPNConstFishVarID: Error defining PELUNA Fish constant fields in the netCDF file", {}, {}};

}  // namespace pnlayout
