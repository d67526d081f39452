// Constant groups of the bacteria, colour and metal constants.
//
// Each group lists its variables in a table of its own, in their order of
// definition; a group whose table is still empty defines no variable.
#include "wq/simfile/pnconstants.hpp"

namespace pnlayout {

const ConstGroup kBacGroup{
    "defPNConstBacVarID: Error defining PELUNA Bacteria constant fields in the netCDF file", {}, {}};

const ConstGroup kColourGroup{
    "defPNConstColourVarID: Error defining PELUNA Colour constant fields in the netCDF file", {}, {}};

const ConstGroup kFeGroup{
    "defPNConstFeVarID: Error defining PELUNA Iron constant fields in the netCDF file", {}, {}};

const ConstGroup kMnGroup{
    "defPNConstMnVarID: Error defining PELUNA Manganese constant fields in the netCDF file", {}, {}};

const ConstGroup kAsGroup{
    "defPNConstAsVarID: Error defining PELUNA Arsenic constant fields in the netCDF file", {}, {}};

const ConstGroup kSuGroup{
    "defPNConstSuVarID: Error defining PELUNA Sulfur constant fields in the netCDF file", {}, {}};

const ConstGroup kAlGroup{
    "defPNConstAlVarID: Error defining PELUNA Aluminium constant fields in the netCDF file", {}, {}};

const ConstGroup kZnGroup{
    "defPNConstZnVarID: Error defining PELUNA Zinc constant fields in the netCDF file", {}, {}};

}  // namespace pnlayout
