// Writing the configuration store into a simulation file: the configuration
// attributes and group lists, then the hard-wired settings as attributes of
// pelunaHW. Every netCDF call is reported through CheckNetCDFStatus under the
// call and the object's name; the first failure ends the writer with false.
#include <netcdf.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "tools/wqtext/pelunaconfigpreproc.hpp"

namespace pelunaConfigPreproc {

namespace {

using pnlayout::ConfigList;
using pnlayout::ConfigValues;
using pnlayout::HardwireValues;

constexpr std::size_t kListCapacity = pnlayout::kListCapacity;
constexpr std::size_t kNameWidth = pnlayout::kNameWidth;

// Successful statuses go to CheckNetCDFStatus too, so callers test just the returned bool; entity
// stays empty where the object's name is already part of reporter.
bool Checked(int status, std::string_view reporter, std::optional<std::string_view> entity = std::nullopt) {
  zltmethods::CheckNetCDFStatus(status, reporter, entity);
  return status == NC_NOERR;
}

// The netCDF calls take NUL-terminated names, which a string_view does not promise. The copy is a
// temporary that lives until the end of the calling expression, so its c_str() must not be kept
// beyond the call.
std::string Str(std::string_view s) { return std::string(s); }

// The attribute gets the length of the span: a one-element array makes a single value, a list's
// vector one element per entry.
int PutInts(int ncid, int varId, std::string_view name, std::span<const int> values) {
  return nc_put_att_int(ncid, varId, Str(name).c_str(), NC_INT, values.size(), values.data());
}

int PutFloat(int ncid, int varId, std::string_view name, float value) {
  return nc_put_att_float(ncid, varId, Str(name).c_str(), NC_FLOAT, 1, &value);
}

int PutText(int ncid, int varId, std::string_view name, std::string_view value) {
  // The attribute is as long as the text without its trailing blanks: "AB  " is stored as 2
  // characters. The length is passed explicitly because the view has no terminator.
  const std::string_view text = ftext::TrimRight(value);
  return nc_put_att_text(ncid, varId, Str(name).c_str(), text.size(), text.data());
}

// One configuration attribute: its netCDF status and the call that put it.
int PutConfigAttribute(int ncid, int varId, const pnlayout::ConfigAttributeDef& att, const ConfigValues& config,
                       std::string& call) {
  // att.field holds a pointer to member and get_if returns a pointer to that, hence the two stars:
  // one fetches the member pointer, the other applies it to config. Each branch also sets call,
  // with a trailing blank so that the caller can append the attribute's name.
  if (const auto* i = std::get_if<int ConfigValues::*>(&att.field)) {
    call = "NF_PUT_ATT_INT ";
    return PutInts(ncid, varId, att.name, std::array{config.**i});
  }
  if (const auto* b = std::get_if<bool ConfigValues::*>(&att.field)) {
    call = "NF_PUT_ATT_INT ";
    return PutInts(ncid, varId, att.name, std::array{zltmethods::LOGICAL2INTEGER(config.**b)});
  }
  if (const auto* r = std::get_if<float ConfigValues::*>(&att.field)) {
    call = "NF_PUT_ATT_REAL ";
    return PutFloat(ncid, varId, att.name, config.**r);
  }
  // Text is the alternative left over; std::get throws if the variant ever holds a further type
  // that has no branch above.
  call = "NF_PUT_ATT_TEXT ";
  return PutText(ncid, varId, att.name, config.*std::get<std::string ConfigValues::*>(att.field));
}

// An integer list: 64 zeros, then its entries from the first slot on.
bool WriteIntList(int ncid, int varId, int count, const std::vector<int>& values) {
  // nc_put_var_int takes the number of elements from the variable's definition in the file, not
  // from this array, so the variable must not be larger than kListCapacity or the call reads past
  // the zeros.
  const std::array<int, kListCapacity> zeros{};
  if (!Checked(nc_put_var_int(ncid, varId, zeros.data()), "NF_PUT_VAR_INT")) return false;
  if (count <= 0) return true;
  const std::size_t start = 0;
  // The count decides only whether entries are written; the extent is the vector's size. Three
  // entries overwrite slots 0 to 2 and leave slots 3 to 63 at zero.
  const std::size_t n = values.size();
  return Checked(nc_put_vara_int(ncid, varId, &start, &n, values.data()), "NF_PUT_VARA_INT");
}

// A name list: 64 blank names, then its names from the first row on, each
// blank-padded to 64 characters.
bool WriteNameList(int ncid, int varId, int count, const std::vector<std::string>& names) {
  const std::string blanks(kListCapacity * kNameWidth, ' ');
  if (!Checked(nc_put_var_text(ncid, varId, blanks.data()), "NF_PUT_VAR_TEXT")) return false;
  if (count <= 0) return true;
  std::string rows;
  rows.reserve(names.size() * kNameWidth);
  // Row k has to start at character k * kNameWidth, because the library cuts the buffer up by
  // counts alone: 3 names make 192 characters, written as 3 rows of 64.
  for (const std::string& name : names) rows += ftext::Pad(name, kNameWidth);
  const std::array<std::size_t, 2> start{0, 0};
  const std::array<std::size_t, 2> counts{names.size(), kNameWidth};
  return Checked(nc_put_vara_text(ncid, varId, start.data(), counts.data(), rows.data()), "NF_PUT_VARA_TEXT");
}

bool IsNameList(const pnlayout::ConfigListDef& def) {
  return std::holds_alternative<std::vector<std::string> ConfigValues::*>(def.values);
}

}  // namespace

bool writePNConfigNCFields(int ncid, const ConfigStore& store) {
  const ConfigValues& config = store.config;
  const auto lists = pnlayout::ConfigLists();
  // The integer lists first, then the name lists: the order of look-up and
  // of writing.
  std::vector<const pnlayout::ConfigListDef*> order;
  for (const auto& def : lists) {
    if (!IsNameList(def)) order.push_back(&def);
  }
  for (const auto& def : lists) {
    if (IsNameList(def)) order.push_back(&def);
  }
  // Indexed by the list's enumerator, not by its place in order, so that the attribute loop and
  // the writing loop find the same id; the enumerators must stay within 0 to 10.
  std::array<int, 11> varIds{};
  for (const pnlayout::ConfigListDef* def : order) {
    int& id = varIds[static_cast<std::size_t>(def->list)];
    // The ids are all looked up before the first change, so a missing variable ends the writer
    // with the file's contents untouched.
    if (!Checked(nc_inq_varid(ncid, Str(def->variable).c_str(), &id), "NF_INQ_VARID " + Str(def->variable))) {
      return false;
    }
  }

  // New attributes need define mode and the list values below need data mode. The file must
  // therefore arrive in data mode: nc_redef fails on a file that is already being defined.
  if (!Checked(nc_redef(ncid), " NF_REDEF")) return false;
  for (const pnlayout::ConfigAttributeDef& att : pnlayout::ConfigAttributes()) {
    // An attribute tied to no list becomes a global attribute of the file.
    const int varId = att.on ? varIds[static_cast<std::size_t>(*att.on)] : NC_GLOBAL;
    std::string call;
    const int status = PutConfigAttribute(ncid, varId, att, config, call);
    // For this attribute the reporter is fixed and the name travels separately as the entity; a
    // failure also prints a plain explanation.
    if (att.name == pnlayout::kNsdivAttribute) {
      if (!Checked(status, "NF_PUT_ATT_INT", att.name)) {
        zlt::Out() << " writePNConfigNCFields: Unable to set the number of salinity divisions for time series output "
                      "(nsdiv).\n";
        return false;
      }
    } else if (!Checked(status, call + Str(att.name))) {
      return false;
    }
  }
  if (!Checked(nc_enddef(ncid), "NF_ENDDEF")) return false;

  for (const pnlayout::ConfigListDef* def : order) {
    const int varId = varIds[static_cast<std::size_t>(def->list)];
    const int count = config.*def->count;
    // The get indices follow the order of the alternatives in def->values, 0 for integers and 1
    // for names, and have to change with it.
    const bool ok = IsNameList(*def)
                        ? WriteNameList(ncid, varId, count, config.*std::get<1>(def->values))
                        : WriteIntList(ncid, varId, count, config.*std::get<0>(def->values));
    if (!ok) return false;
  }

  // Comes after the lists because it enters define mode itself and so needs the file back in data
  // mode. Its failure leads to zlt::Stop, not to a false result as above.
  if (!WRITEPNHWNCFIELDS(ncid, store.hardwire)) {
    zlt::Out() << " writePNConfigNCFields: Error in writing PELUNA hardwire info to the SimFile.\n";
    zlt::Stop("createTRsim: Unable to create the simulation file due to error in writing PELUNA hardwire info.");
  }
  return true;
}

bool WRITEPNHWNCFIELDS(int ncid, const HardwireValues& hardwire) {
  int varId = -1;
  if (!Checked(nc_inq_varid(ncid, Str(pnlayout::kHardwireVariable).c_str(), &varId),
               "NF_INQ_VARID " + Str(pnlayout::kHardwireVariable))) {
    return false;
  }
  if (!Checked(nc_redef(ncid), "NF_REDEF")) return false;
  for (const pnlayout::HardwireAttributeDef& att : pnlayout::HardwireAttributes()) {
    int status = NC_NOERR;
    // This label serves integers, flags and lists; only the float branch replaces it.
    std::string call = " NF_PUT_ATT_INT ";
    if (const auto* i = std::get_if<int HardwireValues::*>(&att.field)) {
      status = PutInts(ncid, varId, att.name, std::array{hardwire.**i});
    } else if (const auto* b = std::get_if<bool HardwireValues::*>(&att.field)) {
      status = PutInts(ncid, varId, att.name, std::array{zltmethods::LOGICAL2INTEGER(hardwire.**b)});
    } else if (const auto* r = std::get_if<float HardwireValues::*>(&att.field)) {
      call = " NF_PUT_ATT_REAL ";
      status = PutFloat(ncid, varId, att.name, hardwire.**r);
    } else {
      const pnlayout::HardwireList& list = std::get<pnlayout::HardwireList>(att.field);
      const std::vector<int>& values = hardwire.*list.values;
      // A list whose count is 0 or less is written as the single value 0, so the attribute is
      // present either way; otherwise the whole vector goes out.
      status = hardwire.*list.count > 0 ? PutInts(ncid, varId, att.name, values)
                                        : PutInts(ncid, varId, att.name, std::array{0});
    }
    if (!Checked(status, call + Str(att.name))) return false;
  }
  return Checked(nc_enddef(ncid), "NF_ENDDEF");
}

void ReportHardwireValues(const HardwireValues& hardwire) {
  auto& out = zlt::Out();
  out << " ReportHardwireValues:  Contents of hardwire values data structure:\n";
  for (const pnlayout::HardwireAttributeDef& att : pnlayout::HardwireAttributes()) {
    if (const auto* list = std::get_if<pnlayout::HardwireList>(&att.field)) {
      // A list follows its count, five values to a line.
      if (hardwire.*list->count <= 0) continue;
      out << ' ' << att.name << ":\n";
      const std::vector<int>& values = hardwire.*list->values;
      for (std::size_t k = 0; k < values.size(); ++k) {
        out << ' ' << ffmt::I0(values[k]);
        // The line ends after each fifth value and after the last one. Seven values give lines of
        // 5 and 2; with ten, both conditions meet at k = 9 and still end the line once.
        if (k % 5 == 4 || k + 1 == values.size()) out << '\n';
      }
      continue;
    }
    out << '\n' << ' ' << att.name << ":  ";
    if (const auto* i = std::get_if<int HardwireValues::*>(&att.field)) {
      out << ffmt::I0(hardwire.**i);
    } else if (const auto* b = std::get_if<bool HardwireValues::*>(&att.field)) {
      out << (hardwire.**b ? 'T' : 'F');
    } else {
      out << ffmt::ES(hardwire.*std::get<float HardwireValues::*>(att.field), 14, 6);
    }
    out << '\n';
  }
}

}  // namespace pelunaConfigPreproc
