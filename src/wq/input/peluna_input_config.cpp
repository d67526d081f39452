// The configuration reader: the 55 configuration items in their fixed order,
// group counts lowered to the model's capacities, group lists, default
// time-series groups and salinity classes.
#include <netcdf.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "wq/input/peluna_input_config.hpp"
#include "wq/input/peluna_input_params.hpp"

namespace peluna_input {

namespace {

using pnlayout::ConfigList;
using pnlayout::ConfigValues;
using CV = ConfigValues;
namespace pp = peluna_params;

// Which switch, if any, lets an item's failure write its first line.
enum class FirstLine { None, Debug, Pmode };

// The reader of one run: the file, the record being filled, and the item
// failures.
class ConfigReader {
 public:
  ConfigReader(const InputLayer& input, ConfigValues& config) : io_(input.io), config_(config) {}

  // A configuration attribute into its field; false when it cannot be read.
  bool Read(const pnlayout::ConfigField& field) const {
    for (const pnlayout::ConfigAttributeDef& att : pnlayout::ConfigAttributes()) {
      if (att.field == field) return pnsimio::ConfigAttribute_OK(io_, att, config_);
    }
    return false;  // every field read here has its attribute (checked by the tests)
  }

  // An item that stops the run when it cannot be read.
  void Item(const pnlayout::ConfigField& field, std::string_view label, FirstLine first) const {
    if (!Read(field)) Invalid(label, first);
  }

  // An interval: the file builders refuse one that is not a finite number
  // or is negative; a file of an older builder may still hold one, on which
  // the clocks would never or always fire.
  void Interval(float CV::*field, std::string_view label) const {
    Item(field, label, FirstLine::Debug);
    const float value = config_.*field;
    if (std::isfinite(value) && value >= 0.0f) return;
    zlt::Out() << "  Read_config_simFile : configuration " << label << " = " << ftext::TrimLeft(ffmt::ES(value, 14, 6))
               << " in the simulation file cannot be used: an interval must be a finite number, not negative.\n";
    zlt::Stop();
  }

  // A group count: lowered to the capacity (when there is one); its list is
  // then sized by the count and read, unless the count is 0 or negative.
  void Count(int CV::*count, std::string_view label, int capacity, ConfigList list) const {
    Item(count, label, FirstLine::Debug);
    Lower(count, capacity);
    ReadList(list);
  }

  void Lower(int CV::*count, int capacity) const {
    if (capacity > 0 && config_.*count > capacity) config_.*count = capacity;
  }

  void ReadList(ConfigList list) const {
    const pnlayout::ConfigListDef& def = pnlayout::ConfigListOf(list);
    const int n = config_.*def.count;
    if (n <= 0) return;
    std::visit([&](auto values) { (config_.*values).resize(static_cast<std::size_t>(n)); }, def.values);
    if (!pnsimio::ConfigList_OK(io_, def, config_)) Invalid(def.word, FirstLine::Debug);
  }

  // A zero time-series group of a kind that has groups becomes the kind's
  // first listed group.
  void DefaultGroup(int CV::*item, int CV::*count, std::vector<int> CV::*list, std::string_view kind) const {
    if (config_.*count <= 0 || config_.*item != 0) return;
    config_.*item = (config_.*list).front();
    if (!config_.pmode) return;
    auto& out = zlt::Out();
    out << "  Read_config_simFile : " << kind << " time series group is not defined.\n";
    out << "            Setting to group " << ffmt::I(config_.*item, 3) << "\n\n";
  }

  // The second failure line, after the first where its switch is on.
  void InvalidLines(std::string_view label, FirstLine first, std::string_view firstLabel = {}) const {
    auto& out = zlt::Out();
    const bool on = (first == FirstLine::Debug && config_.debug) || (first == FirstLine::Pmode && config_.pmode);
    if (on) {
      out << "  Read_config_simFile: Invalid configuration flag input  : "
          << (firstLabel.empty() ? label : firstLabel) << '\n';
    }
    out << "  Read_config_simFile : Invalid configuration flag input : " << label << '\n';
  }

  [[noreturn]] void Invalid(std::string_view label, FirstLine first, std::string_view firstLabel = {}) const {
    InvalidLines(label, first, firstLabel);
    zlt::Stop();
  }

 private:
  const pnsimio::PnSimIO& io_;
  ConfigValues& config_;
};

// The nsdiv + 1 bounds of the salinity classes into `bounds`, sized only
// once the file is known to hold that many.
bool ReadSalinityBounds(const pnsimio::PnSimIO& io, int nsdiv, std::vector<float>& bounds) {
  const std::string name(pnlayout::kSalLowerBoundsAttribute);
  const auto n = static_cast<std::size_t>(nsdiv) + 1;
  std::size_t held = 0;
  const int status = nc_inq_attlen(io.ncid, NC_GLOBAL, name.c_str(), &held);
  if (status != NC_NOERR) {
    zltmethods::CheckNetCDFStatus(status, "NF_GET_ATT_REAL", name);
    return false;
  }
  if (held < n) {
    zlt::Out() << " Read_config_simFile:  " << name << " holds " << ffmt::I0(static_cast<long long>(held))
               << " values, where nsdiv + 1 = " << ffmt::I0(static_cast<long long>(n)) << " are expected.\n";
    return false;
  }
  bounds.assign(n, 0.0f);
  return pnsimio::SALLOWERBOUNDS_OK(io, nsdiv + 1, bounds);
}

}  // namespace

void Read_config_simFile(const InputLayer& input, ConfigValues& config, ConfigExtras& extras) {
  const ConfigReader r(input, config);
  // Switches and modes; debug is off until it has been read itself.
  r.Item(&CV::tmode, "tmode", FirstLine::None);
  r.Item(&CV::obf, "obf", FirstLine::None);
  r.Item(&CV::sednf, "sednf", FirstLine::None);
  r.Item(&CV::colf, "colf", FirstLine::None);
  r.Item(&CV::metf, "metf", FirstLine::None);
  r.Item(&CV::nsol, "nsol", FirstLine::None);
  r.Item(&CV::reff, "reff", FirstLine::None);
  r.Item(&CV::dicf, "dicf", FirstLine::None);
  r.Item(&CV::itsf, "itsf", FirstLine::None);
  r.Item(&CV::CorChla, "CorChla", FirstLine::None);
  r.Item(&CV::bacf, "bacf", FirstLine::None);
  r.Item(&CV::pmode, "pmode", FirstLine::None);
  r.Item(&CV::debug, "debug", FirstLine::None);

  // File names, without the blanks that pad them in the file.
  const std::array<std::pair<std::string CV::*, std::string_view>, 5> names{{
      {&CV::init_name, "init_name"},
      {&CV::const_name, "cons_name"},
      {&CV::gchm_name, "gchm_name"},
      {&CV::bnd_name, "bnd_name"},
      {&CV::for_name, "for_name"},
  }};
  for (const auto& [field, label] : names) {
    r.Item(field, label, FirstLine::Debug);
    std::string& name = config.*field;
    name.resize(ftext::TrimRight(name).size());
  }

  r.Interval(&CV::DTprt, "DTprt");
  r.Interval(&CV::DTtim, "DTtim");
  r.Interval(&CV::DTben, "DTben");
  r.Interval(&CV::DTgch, "DTgch");

  // Group counts and lists; the chemistry lists have no capacity here.
  constexpr int kNoCapacity = 0;
  r.Count(&CV::ngch, "ngch", kNoCapacity, ConfigList::ChmComp);
  r.Count(&CV::npps, "npps", kNoCapacity, ConfigList::PPComp);
  r.Count(&CV::nphy, "nphy", pp::kNumPhytoGroups, ConfigList::Phyto);
  r.Count(&CV::nzoo, "nzoo", pp::kNumZooGroups, ConfigList::Zoop);
  r.Count(&CV::njel, "njel", pp::kNumJellyfishGroups, ConfigList::JF);
  r.Count(&CV::nfsh, "nfsh", pp::kNumFishGroups, ConfigList::Fish);
  r.Item(&CV::negg, "negg", FirstLine::Debug);
  r.Count(&CV::nsea, "nsea", pp::kNumSeagrassGroups, ConfigList::Seagrass);
  r.Count(&CV::nmac, "nmac", pp::kNumMacroalgaeGroups, ConfigList::Macroalgae);
  // The invertebrates are counted before the clams, but lowered and listed
  // after them.
  r.Item(&CV::ninv, "ninv", FirstLine::Debug);
  r.Count(&CV::nclm, "nclm", pp::kNumClamGroups, ConfigList::Clams);
  r.Lower(&CV::ninv, pp::kNumInvertGroups);
  r.ReadList(ConfigList::Invert);
  r.Count(&CV::npath, "npath", kNoCapacity, ConfigList::Paths);

  // Time-series location and groups.
  if (!r.Read(&CV::is) || !r.Read(&CV::js) || !r.Read(&CV::ks)) r.Invalid("is,js,ts_d", FirstLine::Debug, "is,ja,ts_d");
  extras.ts_d = config.ks;
  extras.ts_d_read = extras.ts_d;
  r.Item(&CV::gs, "gs", FirstLine::Pmode);
  r.Item(&CV::zs, "zs", FirstLine::Pmode);
  r.Item(&CV::jes, "jes", FirstLine::None);
  r.DefaultGroup(&CV::jes, &CV::njel, &CV::ajel, "Jellyfish");
  r.Item(&CV::fs, "fs", FirstLine::None);
  r.DefaultGroup(&CV::fs, &CV::nfsh, &CV::afsh, "Fish");
  r.Item(&CV::ss, "ss", FirstLine::None);
  r.DefaultGroup(&CV::ss, &CV::nsea, &CV::asea, "Seagrass");
  r.Item(&CV::ms, "ms", FirstLine::None);
  r.DefaultGroup(&CV::ms, &CV::nmac, &CV::amac, "Macroalgae");
  r.Item(&CV::ivs, "ivs", FirstLine::None);
  r.DefaultGroup(&CV::ivs, &CV::ninv, &CV::ainv, "Invertebrate");

  // Salinity classes: a number that cannot be read leaves none.
  if (!r.Read(&CV::nsdiv)) {
    r.InvalidLines("nsdiv", FirstLine::None);
  } else if (config.nsdiv < 0) {
    zlt::Out() << "   ABORT: nsdiv < 0 or invalid range!\n";
    zlt::Stop();
  } else if (config.nsdiv > 0 && !ReadSalinityBounds(input.io, config.nsdiv, extras.SAL_lower)) {
    zlt::Out() << "  Read_config_simFile :  Cannot get SAL_lower.\n";
    zlt::Stop("ABORT: Could not read SAL_lower");
  }
  zlt::Out() << "     End reading configuration fields from the simFile file\n";
}

}  // namespace peluna_input
