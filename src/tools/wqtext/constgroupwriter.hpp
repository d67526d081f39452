// Writing a constant group of the water-quality layout (pnlayout.hpp) from
// the record of all constants: every variable the group table binds to a
// record field is looked up by its name and put whole, in the table's order,
// from the field's slots (first index fastest). Numbers go as INT or FLOAT
// after the variable's type; a text field's entries are padded with blanks to
// the variable's character length. Variables that no field carries are left
// to the file's fill value.
#pragma once

#include "wq/simfile/pnconstants.hpp"

namespace constgroupwriter {

// False at the first variable that cannot be written, after the report of
// the failed netCDF call ("NF_INQ_VARID ", "NF_PUT_VAR_INT ",
// "NF_PUT_VAR_REAL " or "NF_PUT_VAR_TEXT " and the variable's name) through
// CheckNetCDFStatus; the variables before it stay written.
bool WriteConstGroup(int ncid, const pnlayout::ConstGroup& group, const pnlayout::Constants& constants);

}  // namespace constgroupwriter
