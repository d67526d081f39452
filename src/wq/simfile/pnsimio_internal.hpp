// Reading helpers shared by the readers of pnsimio. Each asks for the size of
// what it reads before it reads, so the library never writes more than the
// destination holds: an attribute or variable larger than its destination is
// refused with a line of its own, after which the reader returns false. A
// failed library call is reported through zltmethods::CheckNetCDFStatus under
// the reader's label and, where given, its entity.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pnsimio::detail {

using Entity = std::optional<std::string_view>;

// "    ": the blank of the output convention and three more.
inline constexpr std::string_view kIndent = "    ";

std::string CName(std::string_view name);

// True for status 0; otherwise the status is reported and the result is false.
bool Checked(int status, std::string_view label, Entity entity = std::nullopt);

// The variable's id by name (trailing blanks ignored); `varId` is unchanged
// when it is missing.
bool LookUp(int ncid, std::string_view name, std::string_view label, Entity entity, int& varId);

// The object an attribute belongs to, as the messages name it: the attribute
// name for a global one, else "variable:attribute".
std::string AttributeObject(int ncid, int varId, std::string_view attName);

// A numeric attribute of exactly one value into `value`; unchanged on failure.
bool ReadAttScalar(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity, int& value);
bool ReadAttScalar(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                   float& value);

// The values of a numeric attribute into the leading elements of `values`
// (the others unchanged); refused when it holds more. `count` receives the
// number of values read.
bool ReadAttValues(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                   std::span<int> values, std::size_t& count);
bool ReadAttValues(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                   std::span<float> values, std::size_t& count);

// The number of values of a numeric attribute, or a refusal when it is not
// `expected`; for checking counts against what the file holds.
bool AttLengthIs(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                 std::size_t expected);

// A text attribute into the first characters of `text`, which is first made
// `width` blanks (NULs read as blanks); refused when it is longer than `width`.
bool ReadAttText(int ncid, int varId, std::string_view attName, std::string_view label, Entity entity,
                 std::string& text, std::size_t width);

// The dimension lengths of a variable in netCDF order (slowest first) and the
// number of values it holds.
int VarShape(int ncid, int varId, std::span<std::size_t> lengths, int& rank, std::size_t& count);

// The line of a refused size: "<who>:  <object> holds <n> <unit>, <relation>".
void SizeLine(std::string_view who, std::string_view object, std::size_t held, std::string_view unit,
              std::string_view relation);

// The netCDF fill values of the types the constants use.
bool IsFill(float value);
bool IsFill(int value);
bool IsFill(char value);

}  // namespace pnsimio::detail
