// Readers of the configuration attributes, the group lists and the
// hard-wired settings, each driven by its row of the configuration layout.
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <string>
#include <variant>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/zltmethods.hpp"
#include "wq/simfile/pnsimio.hpp"
#include "wq/simfile/pnsimio_internal.hpp"

namespace pnsimio {

namespace {

using pnlayout::ConfigValues;
using pnlayout::HardwireValues;

// This bounds both the stack buffer of integer entries and the block of names, so a count or a
// variable is measured against it before its entries are used.
constexpr std::size_t kListCapacity = pnlayout::kListCapacity;
constexpr std::string_view kAttributePrefix = "peluna_";

std::string Str(std::string_view s) { return std::string(s); }

// The list whose entries a count attribute gives, if any.
const pnlayout::ConfigListDef* ListCountedBy(int ConfigValues::*field) {
  // The match is on the pointer to member, not on the attribute's name, so a count is recognised
  // whatever it is called. Null means the integer sizes no list and has no upper limit here.
  for (const pnlayout::ConfigListDef& list : pnlayout::ConfigLists()) {
    if (list.count == field) return &list;
  }
  return nullptr;
}

const pnlayout::HardwireAttributeDef* HardwireListCountedBy(int HardwireValues::*field) {
  for (const pnlayout::HardwireAttributeDef& att : pnlayout::HardwireAttributes()) {
    // Rows holding a plain integer, logical or real give null from get_if and are passed over;
    // only a row that holds a list can name a count.
    const auto* list = std::get_if<pnlayout::HardwireList>(&att.field);
    if (list != nullptr && list->count == field) return &att;
  }
  return nullptr;
}

// Where a configuration attribute is read from and how its reports name it.
struct AttributeSite {
  // An attribute not tied to a list stays global; Site replaces this with the variable's id only
  // when the attribute's row names a list.
  int varId = NC_GLOBAL;
  std::string label;  // the object of the call label: "peluna_tmode", "pelunaConfigPhyto:peluna_nphy"
  detail::Entity entity;
};

// Must succeed before Label is called, since Label reads the site's label. If the variable is not
// found the result is false, and the label still holds the bare attribute name.
bool Site(const PnSimIO& io, const pnlayout::ConfigAttributeDef& att, AttributeSite& site) {
  site.label = Str(att.name);
  if (att.on) {
    const std::string var = Str(pnlayout::ConfigListOf(*att.on).variable);
    if (!detail::LookUp(io.ncid, var, "NF_INQ_VARID " + var, std::nullopt, site.varId)) return false;
    site.label = var + ":" + site.label;
  }
  return true;
}

// The call label of a configuration attribute: the call and the object,
// except for the number of salinity divisions, which names the attribute as
// the entity of the report.
std::string Label(const pnlayout::ConfigAttributeDef& att, const AttributeSite& site, std::string_view call,
                  detail::Entity& entity) {
  if (att.name == pnlayout::kNsdivAttribute) {
    entity = att.name;
    return Str(call);
  }
  entity = std::nullopt;
  return Str(call) + " " + site.label;
}

// An integer attribute; a count that sizes a group list must fit the list.
bool ReadConfigInt(const PnSimIO& io, const pnlayout::ConfigAttributeDef& att, int ConfigValues::*field, int& value) {
  AttributeSite site;
  if (!Site(io, att, site)) return false;
  detail::Entity entity;
  const std::string label = Label(att, site, "NF_GET_ATT_INT", entity);
  int scratch = 0;
  if (!detail::ReadAttScalar(io.ncid, site.varId, att.name, label, entity, scratch)) return false;
  // With a capacity of 64, a count of 64 passes and 65 is refused. Only the upper side is tested:
  // a negative count is accepted here, and the list readers turn it into zero entries.
  if (const pnlayout::ConfigListDef* list = ListCountedBy(field);
      list != nullptr && scratch > static_cast<int>(kListCapacity)) {
    zlt::Out() << " ConfigAttribute_OK:  " << site.label << " = " << ffmt::I0(scratch) << " is more than the "
               << ffmt::I0(static_cast<long long>(kListCapacity)) << " entries of " << list->variable << ".\n";
    return false;
  }
  value = scratch;
  return true;
}

// The count-failure line of a list reader.
void CountFailureLine(const pnlayout::ConfigListDef& list) {
  // Drops the seven characters of the prefix, so "peluna_nphy" is reported as "nphy_OK". A count
  // attribute shorter than the prefix would make substr throw.
  const std::string_view countName = pnlayout::CountAttributeOf(list).name.substr(kAttributePrefix.size());
  zlt::Out() << ' ' << list.word << "_OK:  function err val for " << countName << "_OK is TRUE\n";
}

// Works in a fixed order: ask the size, check it against the buffer, read the whole variable, read
// the count, then copy. `entries` changes only in the last step, so each failure leaves it
// untouched.
bool ReadIntList(const PnSimIO& io, const pnlayout::ConfigListDef& list, int varId, std::vector<int>& entries) {
  const std::string var = Str(list.variable);
  const std::string label = "NF_GET_VAR_INT " + var;
  std::array<std::size_t, NC_MAX_VAR_DIMS> lengths{};
  int rank = 0;
  std::size_t held = 0;
  if (!detail::Checked(detail::VarShape(io.ncid, varId, lengths, rank, held), label)) return false;
  // nc_get_var_int takes no length and writes the entire variable, so this test has to come before
  // the read; without it a longer variable would run past the end of the buffer.
  if (held > kListCapacity) {
    detail::SizeLine("ConfigList_OK", var, held, "entries",
                     "more than the " + ffmt::I0(static_cast<long long>(kListCapacity)) + " of a list");
    return false;
  }
  std::array<int, kListCapacity> buffer{};
  if (!detail::Checked(nc_get_var_int(io.ncid, varId, buffer.data()), label)) return false;
  int count = 0;
  // The count is read from the file again instead of being taken from the configuration, so a list
  // can be read whether or not its count attribute has been read yet. The configuration's own
  // count is not set here.
  if (!ReadConfigInt(io, pnlayout::CountAttributeOf(list), list.count, count)) {
    CountFailureLine(list);
    return false;
  }
  // A variable of 5 entries with a count of 6 is refused, because the sixth would be only the
  // buffer's initial zero. A count below the number held is fine, and the surplus is ignored.
  if (count > static_cast<int>(held)) {
    zlt::Out() << " ConfigList_OK:  " << var << " holds " << ffmt::I0(static_cast<long long>(held))
               << " entries, fewer than its count " << ffmt::I0(count) << ".\n";
    return false;
  }
  // The vector is never resized, so the caller must size it beforehand. A count of 3 with 64
  // entries overwrites the first three and keeps the rest; a negative count copies nothing, and
  // entries beyond the vector's size are dropped without a report.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), entries.size());
  std::copy_n(buffer.begin(), n, entries.begin());
  return true;
}

bool ReadNameList(const PnSimIO& io, const pnlayout::ConfigListDef& list, int varId, std::vector<std::string>& names) {
  const std::string var = Str(list.variable);
  int count = 0;
  // The outcome is only remembered here and acted on after the text read. If both fail, the text
  // failure ends the function first and the count-failure line is not printed.
  const bool counted = ReadConfigInt(io, pnlayout::CountAttributeOf(list), list.count, count);
  // A block of 64 names of 64 characters; a smaller variable fails the read.
  std::string buffer(kListCapacity * kNameWidth, ' ');
  const std::array<std::size_t, 2> start{0, 0};
  const std::array<std::size_t, 2> edges{kListCapacity, kNameWidth};
  if (!detail::Checked(nc_get_vara_text(io.ncid, varId, start.data(), edges.data(), buffer.data()),
                       "NF_GET_VARA_TEXT " + var)) {
    return false;
  }
  if (!counted) {
    CountFailureLine(list);
    return false;
  }
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), names.size());
  // Names lie end to end in fixed-width pieces: with a width of 64, name 2 starts at character
  // 128.
  for (std::size_t k = 0; k < n; ++k) names[k] = ftext::FromNetCDF(buffer.data() + k * kNameWidth, kNameWidth);
  return true;
}

}  // namespace

// The type of member pointer in the row decides both the netCDF call and the destination. Integers
// go through ReadConfigInt so that list counts are checked; the other kinds find their site here.
bool ConfigAttribute_OK(const PnSimIO& io, const pnlayout::ConfigAttributeDef& att, ConfigValues& config) {
  if (const auto* i = std::get_if<int ConfigValues::*>(&att.field)) {
    return ReadConfigInt(io, att, *i, config.**i);
  }
  // Blanking comes before the variable lookup, so a failed lookup leaves a name of blanks at full
  // width and not the value of an earlier read.
  if (const auto* s = std::get_if<std::string ConfigValues::*>(&att.field)) {
    (config.**s).assign(kNameWidth, ' ');
  }
  AttributeSite site;
  if (!Site(io, att, site)) return false;
  detail::Entity entity;
  // Logicals are stored in the file as integers. The temporary keeps the configuration's flag
  // unchanged when the read fails.
  if (const auto* b = std::get_if<bool ConfigValues::*>(&att.field)) {
    int value = 0;
    if (!detail::ReadAttScalar(io.ncid, site.varId, att.name, Label(att, site, "NF_GET_ATT_INT", entity), entity,
                               value)) {
      return false;
    }
    config.**b = zltmethods::Integer2Logical(value);
    return true;
  }
  if (const auto* r = std::get_if<float ConfigValues::*>(&att.field)) {
    return detail::ReadAttScalar(io.ncid, site.varId, att.name, Label(att, site, "NF_GET_ATT_REAL", entity), entity,
                                 config.**r);
  }
  // Text is the one kind left at this point. A new alternative in the row's variant needs its own
  // branch above, or std::get throws here.
  std::string& name = config.*std::get<std::string ConfigValues::*>(att.field);
  return detail::ReadAttText(io.ncid, site.varId, att.name, Label(att, site, "NF_GET_ATT_TEXT", entity), entity,
                             name, kNameWidth);
}

// Finds the list's variable once and hands its id to the reader that matches the type of the
// destination vector. The vectors must already have their size, as neither reader enlarges them.
bool ConfigList_OK(const PnSimIO& io, const pnlayout::ConfigListDef& list, ConfigValues& config) {
  const std::string var = Str(list.variable);
  int varId = NC_GLOBAL;
  if (!detail::LookUp(io.ncid, var, "NF_INQ_VARID " + var, std::nullopt, varId)) return false;
  if (const auto* ints = std::get_if<std::vector<int> ConfigValues::*>(&list.values)) {
    return ReadIntList(io, list, varId, config.**ints);
  }
  return ReadNameList(io, list, varId, config.*std::get<std::vector<std::string> ConfigValues::*>(list.values));
}

// Demands exactly `n` values in the global attribute, with a negative `n` taken as zero. A
// destination longer than `n` is allowed, and its tail is not written.
bool SALLOWERBOUNDS_OK(const PnSimIO& io, int n, std::span<float> bounds) {
  constexpr std::string_view kName = pnlayout::kSalLowerBoundsAttribute;
  const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
  if (bounds.size() < count) {
    detail::SizeLine("SALLOWERBOUNDS_OK", "the destination", bounds.size(), "entries",
                     "fewer than the " + ffmt::I0(n) + " bounds");
    return false;
  }
  // The attribute's length is asked for first, so the temporary is sized by
  // what the file holds.
  if (!detail::AttLengthIs(io.ncid, NC_GLOBAL, kName, "NF_GET_ATT_REAL", kName, count)) return false;
  // Values land here first, so that a failed read does not leave the caller's bounds half
  // replaced.
  std::vector<float> scratch(count);
  std::size_t read = 0;
  if (!detail::ReadAttValues(io.ncid, NC_GLOBAL, kName, "NF_GET_ATT_REAL", kName, std::span<float>(scratch), read)) {
    return false;
  }
  std::copy(scratch.begin(), scratch.end(), bounds.begin());
  return true;
}

// Has to run before HardwireAttribute_OK, which takes the variable id from `io`; this is why `io`
// is not const here.
bool GETPNHARDWIREID(PnSimIO& io) {
  const std::string var = Str(pnlayout::kHardwireVariable);
  return detail::LookUp(io.ncid, var, "NF_INQ_VARID " + var, std::nullopt, io.hardwireVarId);
}

// Integers and logicals are read into temporaries and stored only on success, while reals and
// lists are read directly into the settings.
bool HardwireAttribute_OK(const PnSimIO& io, const pnlayout::HardwireAttributeDef& att, HardwireValues& hardwire) {
  const int ncid = io.ncid;
  const int varId = io.hardwireVarId;
  const std::string intLabel = " NF_GET_ATT_INT " + Str(att.name) + " ";
  if (const auto* i = std::get_if<int HardwireValues::*>(&att.field)) {
    int value = 0;
    if (!detail::ReadAttScalar(ncid, varId, att.name, intLabel, std::nullopt, value)) return false;
    // A positive count must agree with the number of values of its list.
    if (const pnlayout::HardwireAttributeDef* list = HardwireListCountedBy(*i); list != nullptr && value > 0) {
      const std::string listLabel = " NF_GET_ATT_INT " + Str(list->name) + " ";
      if (!detail::AttLengthIs(ncid, varId, list->name, listLabel, std::nullopt, static_cast<std::size_t>(value))) {
        zlt::Out() << " HardwireAttribute_OK:  " << att.name << " = " << ffmt::I0(value) << " does not match "
                   << list->name << ".\n";
        return false;
      }
    }
    hardwire.**i = value;
    return true;
  }
  if (const auto* b = std::get_if<bool HardwireValues::*>(&att.field)) {
    int value = 0;
    if (!detail::ReadAttScalar(ncid, varId, att.name, intLabel, std::nullopt, value)) return false;
    hardwire.**b = zltmethods::Integer2Logical(value);
    return true;
  }
  if (const auto* r = std::get_if<float HardwireValues::*>(&att.field)) {
    return detail::ReadAttScalar(ncid, varId, att.name, " NF_GET_ATT_REAL " + Str(att.name) + " ", std::nullopt,
                                 hardwire.**r);
  }
  const pnlayout::HardwireList& list = std::get<pnlayout::HardwireList>(att.field);
  std::size_t read = 0;
  // The destination is the whole list member, not just the counted part. The number of values read
  // is discarded, since the count is held by an attribute of its own.
  return detail::ReadAttValues(ncid, varId, att.name, intLabel, std::nullopt, std::span<int>(hardwire.*list.values),
                               read);
}

}  // namespace pnsimio
