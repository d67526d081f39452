// Writing constant groups into a simulation file whose water-quality layout
// is defined and in data mode: every variable of a group that binds a record
// field (wq/simfile/pnlayout.hpp) is found by its name and written whole from
// the record; a variable that binds no field is not written and keeps the
// library's fill value. The writers of the constants, geochemistry and
// sediment files each hand over their groups in their own order.
#pragma once

#include <span>
#include <string_view>

#include "wq/simfile/pnconstants.hpp"

namespace constgroupwriter {

// A group and the word that names it in its failure line.
struct GroupToWrite {
  const pnlayout::ConstGroup* group;
  std::string_view word;
};

// Writes the bound variables of one group in table order. At the first
// netCDF call that fails (its report through CheckNetCDFStatus, under
// "NF_INQ_VARID ", "NF_PUT_VAR_REAL ", "NF_PUT_VAR_INT " or "NF_PUT_VAR_TEXT "
// and the variable's name) returns false; what was written stays. A text is
// written blank-padded to the length of its last dimension.
bool WriteConstGroup(int ncid, const pnlayout::ConstGroup& group, const pnlayout::Constants& constants);

// Writes the groups in order. When one fails: the write-check lines
// (keywordfile::WriteAndCheck), then " writePNConstNCFields: Unable to write
// the <word> constants/parameters to the simulation file.", and false; the
// groups after it are not written.
bool WriteConstGroups(int ncid, std::span<const GroupToWrite> groups, const pnlayout::Constants& constants);

}  // namespace constgroupwriter
