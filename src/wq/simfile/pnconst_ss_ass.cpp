// Constant groups of the suspended-solid and acid-sulfate-soil constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition; a group whose table is still empty defines no variable.
#include "wq/simfile/pnconstants.hpp"

namespace pnlayout {

const ConstGroup kSSGroup{
    "defPNConstSSVarID: Error defining PELUNA Suspended Solids constant fields in the netCDF file", {}, {}};

const ConstGroup kASSGroup{
    "defPNConstASSVarID: Error defining PELUNA ASS constant fields in the netCDF file", {}, {}};

}  // namespace pnlayout
