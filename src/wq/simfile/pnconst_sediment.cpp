// Constant groups of the sediment and diagenesis constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition; a group whose table is still empty defines no variable. Once
// filled, the diagenesis group names its character-length
// dimension (Dim::OMImitMethodLength) in ownDimensions.
#include "wq/simfile/pnconstants.hpp"

namespace pnlayout {

const ConstGroup kSedimentGroup{
    "defPNConstSedimentVarID: Error defining PELUNA Sediment constant fields in the netCDF file", {}, {}};

const ConstGroup kDiagenesisGroup{
    "defPNConstDiagenesisVarID: Error defining PELUNA Diagenesis constant fields in the netCDF file", {}, {}};

}  // namespace pnlayout
