// Constant group of the organic compounds.
//
// Once filled, the group names its character-length dimension
// (Dim::OrgCompNameLength) in ownDimensions.
#include "wq/simfile/pnconstants.hpp"

namespace pnlayout {

const ConstGroup kOrgCompGroup{
    "defPNConstOrgChmVarID: Error defining PELUNA Org Chm constant fields in the netCDF file", {}, {}};

}  // namespace pnlayout
