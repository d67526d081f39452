/*
 * Copies constants from a record into netCDF variables that already exist in an open file. A
 * layout entry gives each variable its name, its shape and a binding that yields the record's
 * slots as floats, integers or texts. The slots are checked against the shape and go out in a
 * single put, and the first failure ends both the group and the sequence of groups.
 */
#include "tools/wqtext/constgroupwriter.hpp"

#include <netcdf.h>

#include <array>
#include <string>
#include <variant>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/zltmethods.hpp"
#include "tools/wqtext/keywordfile.hpp"
#include "wq/simfile/pnconstslots.hpp"

namespace constgroupwriter {

namespace {

using pnlayout::Constants;
using pnlayout::ConstVariable;

// Hands the outcome back as well as reporting it, so a caller can leave at the first failure. The
// name is appended directly, which is why the call labels end in a blank.
bool Checked(int status, std::string_view call, std::string_view name) {
  zltmethods::CheckNetCDFStatus(status, std::string(call) + std::string(name));
  return status == NC_NOERR;
}

// The values of one variable: the whole extent of its shape, from the first
// position. NC_EEDGE when the bound slots do not fill the shape exactly or the
// variable in the file is smaller than the shape, so no write reads past a
// record field.
int PutValues(int ncid, int varId, const ConstVariable& v, Constants& constants, std::string_view& call) {
  const long long count = pnlayout::ValueCount(v.shape);
  const std::array<std::size_t, 3> start{};
  // Three places, so a shape's rank must not exceed 3.
  std::array<std::size_t, 3> extent{};
  for (std::size_t k = 0; k < v.shape.rank; ++k)
    extent[k] = static_cast<std::size_t>(pnlayout::LengthOf(v.shape.dims[k]));
  if (const auto* floats = std::get_if<pnlayout::FloatSlots>(&v.field)) {
    // Set before the size check, so that a mismatch is reported under the right label too.
    call = "NF_PUT_VAR_REAL ";
    const std::span<float> slots = (*floats)(constants);
    if (static_cast<long long>(slots.size()) != count) return NC_EEDGE;
    return nc_put_vara_float(ncid, varId, start.data(), extent.data(), slots.data());
  }
  if (const auto* ints = std::get_if<pnlayout::IntSlots>(&v.field)) {
    call = "NF_PUT_VAR_INT ";
    const std::span<int> slots = (*ints)(constants);
    if (static_cast<long long>(slots.size()) != count) return NC_EEDGE;
    return nc_put_vara_int(ncid, varId, start.data(), extent.data(), slots.data());
  }
  call = "NF_PUT_VAR_TEXT ";
  // Anything neither float nor integer is taken as text. std::get would throw on the empty
  // alternative, which WriteConstGroup skips beforehand.
  const std::span<std::string> texts = std::get<pnlayout::TextSlots>(v.field)(constants);
  const long long width = v.shape.rank == 0 ? 0 : static_cast<long long>(extent[v.shape.rank - 1]);
  // The last dimension is the width of a text: a shape of 3 by 20 has a count of 60 and needs
  // exactly 3 texts, joined below into one run of characters.
  if (width <= 0 || static_cast<long long>(texts.size()) * width != count) return NC_EEDGE;
  std::string chars;
  chars.reserve(static_cast<std::size_t>(count));
  for (const std::string& text : texts) chars += ftext::Pad(text, static_cast<std::size_t>(width));
  return nc_put_vara_text(ncid, varId, start.data(), extent.data(), chars.data());
}

}  // namespace

bool WriteConstGroup(int ncid, const pnlayout::ConstGroup& group, const Constants& constants) {
  // The bindings hand out mutable slots; writing only reads them.
  Constants& record = const_cast<Constants&>(constants);
  for (const ConstVariable& v : group.variables) {
    if (std::holds_alternative<std::monostate>(v.field)) continue;
    const std::string name(v.name);
    int varId = -1;
    if (!Checked(nc_inq_varid(ncid, name.c_str(), &varId), "NF_INQ_VARID ", name)) return false;
    std::string_view call;
    const int status = PutValues(ncid, varId, v, record, call);
    if (!Checked(status, call, name)) return false;
  }
  return true;
}

bool WriteConstGroups(int ncid, std::span<const GroupToWrite> groups, const Constants& constants) {
  for (const GroupToWrite& g : groups) {
    if (keywordfile::WriteAndCheck(WriteConstGroup(ncid, *g.group, constants))) continue;
    zlt::Out() << " writePNConstNCFields: Unable to write the " << g.word
               << " constants/parameters to the simulation file.\n";
    return false;
  }
  return true;
}

}  // namespace constgroupwriter
