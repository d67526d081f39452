// Readers of the constant variables, the generic reader of a constant group
// and the fill-value check of a group.
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <string>
#include <variant>

#include "common/fortranformat.hpp"
#include "wq/simfile/pnsimio.hpp"
#include "wq/simfile/pnsimio_internal.hpp"

namespace pnsimio {

namespace {

// Merges several lambdas into one visitor: the using-declaration puts their call operators in a
// single overload set, and std::visit picks by type. A variant alternative that no lambda accepts
// fails to compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// The pair lets ReadNumeric choose the netCDF call by the type of its destination pointer; the
// library converts from the numeric type stored in the file.
int GetVar(int ncid, int varId, float* values) { return nc_get_var_float(ncid, varId, values); }
int GetVar(int ncid, int varId, int* values) { return nc_get_var_int(ncid, varId, values); }

// Looks the variable up and asks how many values it holds; refuses one that
// holds more than `room`.
bool Prepare(const PnSimIO& io, std::string_view who, const std::string& name, std::size_t room,
             std::string_view unit, int& varId, std::size_t& count) {
  if (!detail::LookUp(io.ncid, name, "NF_INQ_VARID", name, varId)) return false;
  std::array<std::size_t, NC_MAX_VAR_DIMS> lengths{};
  int rank = 0;
  if (!detail::Checked(detail::VarShape(io.ncid, varId, lengths, rank, count), "NF_INQ_VAR", name)) return false;
  if (count <= room) return true;
  detail::SizeLine(who, name, count, unit, "more than the " + ffmt::I0(static_cast<long long>(room)) + " of its field");
  return false;
}

// A variable with fewer values than slots is accepted; it fills the leading slots and the
// remaining ones keep what they held.
template <class T>
bool ReadNumeric(const PnSimIO& io, std::string_view who, std::string_view name, std::string_view label,
                 std::span<T> slots) {
  const std::string var = detail::CName(name);
  int varId = kVoid;
  std::size_t count = 0;
  if (!Prepare(io, who, var, slots.size(), "values", varId, count)) return false;
  // The library writes `count` values, no more than the slots hold.
  if (count == 0) return true;
  return detail::Checked(GetVar(io.ncid, varId, slots.data()), label, var);
}

// The characters of a text variable's last dimension.
std::size_t TextWidth(const pnlayout::Shape& shape) {
  // A scalar text is one character wide. Otherwise the last dimension counts, so a shape of 4 by
  // 20 gives 20, and a length that is not positive gives 0.
  if (shape.rank == 0) return 1;
  const int length = pnlayout::DimensionLength(shape.dims[shape.rank - 1U]);
  return length > 0 ? static_cast<std::size_t>(length) : 0;
}

template <class T>
bool AnyFill(std::span<const T> values) {
  return std::any_of(values.begin(), values.end(), [](T v) { return detail::IsFill(v); });
}

}  // namespace

bool GETPNCONSTVAR_REAL(const PnSimIO& io, std::string_view name, std::span<float> slots) {
  return ReadNumeric(io, "GETPNCONSTVAR_REAL", name, "NF_GET_VAR_REAL", slots);
}

bool GETPNCONSTVAR_INTEGER(const PnSimIO& io, std::string_view name, std::span<int> slots) {
  return ReadNumeric(io, "GETPNCONSTVAR_INTEGER", name, "NF_GET_VAR_INT", slots);
}

bool GETPNCONSTVAR_CHAR(const PnSimIO& io, std::string_view name, std::span<std::string> texts, std::size_t width) {
  const std::string var = detail::CName(name);
  int varId = kVoid;
  std::size_t count = 0;
  // A width of zero makes the room zero, so only an empty variable passes and the divisions by
  // `width` below are not reached.
  if (!Prepare(io, "GETPNCONSTVAR_CHAR", var, texts.size() * width, "characters", varId, count)) return false;
  std::string chars(count, ' ');
  if (count > 0 && !detail::Checked(nc_get_var_text(io.ncid, varId, chars.data()), "NF_GET_VAR_TEXT", var)) {
    return false;
  }
  // Done only after the read has succeeded, so a failure leaves the texts alone. Resizing pads or
  // cuts each text to `width`, which the indexing below relies on.
  for (std::string& text : texts) text.resize(width, ' ');
  // Cuts the flat block into texts: with a width of 20, character 45 goes to text 2, position 5.
  // Positions past `count` keep their earlier characters or the padding.
  for (std::size_t k = 0; k < count; ++k) texts[k / width][k % width] = chars[k];
  return true;
}

// Reading stops at the first variable that fails, and those read before it stay in `constants`. A
// variable with no bound field counts as read without touching the file.
bool GETPNCONSTGROUP_OK(const PnSimIO& io, const pnlayout::ConstGroup& group, pnlayout::Constants& constants) {
  const auto read = [&](const pnlayout::ConstVariable& v) {
    return std::visit(Overloaded{
                          [](std::monostate) { return true; },
                          [&](pnlayout::FloatSlots slots) { return GETPNCONSTVAR_REAL(io, v.name, slots(constants)); },
                          [&](pnlayout::IntSlots slots) { return GETPNCONSTVAR_INTEGER(io, v.name, slots(constants)); },
                          [&](pnlayout::TextSlots slots) {
                            return GETPNCONSTVAR_CHAR(io, v.name, slots(constants), TextWidth(v.shape));
                          },
                      },
                      v.field);
  };
  if (group.readOrder.empty()) {
    return std::all_of(group.variables.begin(), group.variables.end(), read);
  }
  // Entries are zero-based positions in the group's variables. One past the end is skipped as a
  // success: with five variables, position 5 reads nothing.
  return std::all_of(group.readOrder.begin(), group.readOrder.end(), [&](std::uint16_t position) {
    return position >= group.variables.size() || read(group.variables[position]);
  });
}

// Returns a pointer into the group's own variables, or null when none is at fill. Unbound
// variables are passed over. `constants` is only inspected, but the slot functions hand out
// writable spans and so need it non-const.
const pnlayout::ConstVariable* FirstVariableAtFill(const pnlayout::ConstGroup& group, pnlayout::Constants& constants) {
  for (const pnlayout::ConstVariable& v : group.variables) {
    const bool atFill = std::visit(Overloaded{
                                       [](std::monostate) { return false; },
                                       [&](pnlayout::FloatSlots slots) { return AnyFill<float>(slots(constants)); },
                                       [&](pnlayout::IntSlots slots) { return AnyFill<int>(slots(constants)); },
                                       [&](pnlayout::TextSlots slots) {
                                         const std::span<std::string> texts = slots(constants);
                                         return std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
                                           // Texts are tested character by character, so a single
                                           // fill character marks the variable, while an empty
                                           // text does not.
                                           return AnyFill<char>(t);
                                         });
                                       },
                                   },
                                   v.field);
    if (atFill) return &v;
  }
  return nullptr;
}

}  // namespace pnsimio
