// Constant groups of the oxygen and nutrient-cycle constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition; a group whose table is still empty defines no variable.
#include "wq/simfile/pnconstants.hpp"

namespace pnlayout {

const ConstGroup kNitroGroup{
    "defPNConstNitroVarID: Error defining PELUNA Nitrogen constant fields in the netCDF file", {}, {}};

const ConstGroup kPhosGroup{
    "defPNConstPhosVarID: Error defining PELUNA Phosphorus constant fields in the netCDF file", {}, {}};

const ConstGroup kDOGroup{
    "defPNConstDOVarID: Error defining PELUNA Dissolved oxygen constant fields in the netCDF file", {}, {}};

const ConstGroup kCNPGroup{
    "defPNConstCNPVarID: Error defining PELUNA CNP constant fields in the netCDF file", {}, {}};

}  // namespace pnlayout
