// The hard-wired settings reader and its report: the attributes of pelunaHW
// in their fixed order, each taken as stored.
#include <array>
#include <new>
#include <string>
#include <type_traits>
#include <variant>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/input/peluna_input_config.hpp"

namespace peluna_input {

namespace {

using pnlayout::HardwireList;
using pnlayout::HardwireValues;
using HW = HardwireValues;

// One setting: the field it fills and the line of its failure (for a list
// also the line of a failed allocation).
struct HardwireStep {
  // What the step fills, as a pointer to a HardwireValues member or, for a list, a HardwireList
  // pairing the count's member with the vector's. No instance is bound, so the table works for
  // whatever object is passed in.
  pnlayout::HardwireField field;
  std::string_view failure;
  // Empty for scalar steps, which allocate nothing here and so do not reach the line that prints
  // it.
  std::string_view allocationFailure{};
};

// The settings in their order of reading; pelunaHW's attribute intef is not
// among them.
const std::array<HardwireStep, 33> kSteps{{
    {&HW::ning,
     "Read_Hardwire_simFile: error whilst obtaining Number of  phytoplankton groups with internal nitrogen stores"},
    {HardwireList{&HW::ning, &HW::pgin},
     "Read_Hardwire_simFile: error getting phytoplankton groups  with internal nitrogen stores",
     "Read_Hardwire_simFile: allocation error for pgin"},
    {&HW::nipg,
     "Read_Hardwire_simFile: error whilst obtaining Number of  phytoplankton groups with internal phosphorus stores"},
    {HardwireList{&HW::nipg, &HW::pgip},
     "Read_Hardwire_simFile: error whilst obtaining phytoplankton  groups with internal phosphorus stores",
     "Read_Hardwire_simFile: allocation error for pgip"},
    {&HW::nicg,
     "Read_Hardwire_simFile: error whilst obtaining Number of  phytoplankton groups with internal carbon stores"},
    {HardwireList{&HW::nicg, &HW::pgic},
     "Read_Hardwire_simFile: error whilst obtaining phytoplankton  groups with internal carbon stores",
     "Read_Hardwire_simFile: allocation error for pgic"},
    {&HW::nixg,
     "Read_Hardwire_simFile: error whilst obtaining Number of  phytoplankton groups with algal toxins/metabolites"},
    {HardwireList{&HW::nixg, &HW::pgix},
     "Read_Hardwire_simFile: error whilst obtaining phytoplankton  groups with toxins/metabolites",
     "Read_Hardwire_simFile: allocation error for pgix"},
    {&HW::nnfx,
     "Read_Hardwire_simFile: error whilst obtaining Number of  phytoplankton groups with nitrogen fixation ability"},
    {HardwireList{&HW::nnfx, &HW::pgnf},
     "Read_Hardwire_simFile: error whilst obtaining phytoplankton  groups with nitrogen fixation ability",
     "Read_Hardwire_simFile: allocation error for pgnf"},
    {&HW::nern,
     "Read_Hardwire_simFile: error whilst obtaining Number of  3D forcing variables subject to error analysis"},
    {HardwireList{&HW::nern, &HW::nera},
     "Read_Hardwire_simFile: error whilst obtaining 3D forcing  variables subject to error analysis",
     "Read_Hardwire_simFile: allocation error for nera"},
    {&HW::minbioP, "Read_Hardwire_simFile: error whilst obtaining minimum allowable  biomass for phytoplankton"},
    {&HW::minbioZ, "Read_Hardwire_simFile: error whilst obtaining minimum allowable  biomass for zooplankton"},
    {&HW::minbioO, "Read_Hardwire_simFile: error whilst obtaining minimum allowable  biomass for all other species"},
    {&HW::wmode, "Read_Hardwire_simFile: error whilst obtaining type of water  system for simulation"},
    {&HW::exrf, "Read_Hardwire_simFile: error whilst obtaining experimental  configuration flag"},
    {&HW::osedm, "Read_Hardwire_simFile: error whilst obtaining type of sediment  oxygen flux model"},
    {&HW::omode, "Read_Hardwire_simFile: error whilst obtaining output method  for sediment oxygen"},
    {&HW::resuf, "Read_Hardwire_simFile: error whilst obtaining type of flag  for simulate resuspension"},
    {&HW::inflag, "Read_Hardwire_simFile: error whilst obtaining sparse location  where inflows are written"},
    {&HW::mtranf, "Read_Hardwire_simFile: error whilst obtaining direction of  advection of motile phytoplankton"},
    {&HW::settf, "Read_Hardwire_simFile: error whilst obtaining flag for  simulate settling"},
    {&HW::stoke_sed, "Read_Hardwire_simFile: error whilst obtaining flag for  stokes settling into sediment"},
    {&HW::motil_sed, "Read_Hardwire_simFile: error whilst obtaining flag for  motile settling into sediment"},
    {&HW::for3df, "Read_Hardwire_simFile: error whilst obtaining forcing  domain for 3D forcing"},
    {&HW::phynf, "Read_Hardwire_simFile: error whilst obtaining pool for  phytoplankton excretion"},
    {&HW::start_lo, "Read_Hardwire_simFile: error whilst obtaining start sparse  coordinate for the lower bank"},
    {&HW::start_up, "Read_Hardwire_simFile: error whilst obtaining start sparse  coordinate for the upper bank"},
    {&HW::search_dir_s, "Read_Hardwire_simFile: error whilst obtaining initial search  direction for start edge"},
    {&HW::end_lo, "Read_Hardwire_simFile: error whilst obtaining end sparse  coordinate for the lower bank"},
    {&HW::end_up, "Read_Hardwire_simFile: error whilst obtaining end sparse  coordinate for the upper bank"},
    {&HW::search_dir_e, "Read_Hardwire_simFile: error whilst obtaining initial search  direction for end edge"},
}};

// Whether two bindings name the same setting.
bool SameSetting(const pnlayout::HardwireField& a, const pnlayout::HardwireField& b) {
  // The alternatives must match first: std::get below throws std::bad_variant_access if b holds
  // another type than the one visited in a.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, HardwireList>) {
          // A list is identified by its vector alone; the count's member plays no part in the
          // match.
          return x.values == y.values;
        } else {
          // Pointers to members compare equal when they name the same member, so no stored values
          // are looked at.
          return x == y;
        }
      },
      a);
}

// The layout's attribute of a setting (every setting read here has one,
// checked by the tests).
const pnlayout::HardwireAttributeDef* AttributeOf(const pnlayout::HardwireField& field) {
  // Linear search by member, so the layout's order of attributes need not follow kSteps. The first
  // match is returned, and null when there is none.
  for (const pnlayout::HardwireAttributeDef& att : pnlayout::HardwireAttributes()) {
    if (SameSetting(att.field, field)) return &att;
  }
  return nullptr;
}

// The text goes to the console here and zlt::Stop is called without one, unlike the readers of the
// other input texts, which pass their message to the stop as well.
[[noreturn]] void Failure(std::string_view text) {
  zlt::Out() << "  " << text << '\n';
  zlt::Stop();
}

}  // namespace

// Fills hardwire one setting at a time in the order of kSteps. A failure at any step stops the
// run, so a normal return means each step was either read or was a list skipped for its count.
void Read_Hardwire_simFile(InputLayer& input, HardwireValues& hardwire) {
  // The hardwire ID has to be obtained before the attributes, which are then read through the same
  // input.io.
  if (!pnsimio::GETPNHARDWIREID(input.io)) Failure("Read_Hardwire_simFile: error whilst obtaining hardwire ID");
  // Order matters: a count has to come before its list, because the list is sized from the value
  // just stored in hardwire. Moving pgin ahead of ning would size it from whatever ning held
  // before.
  for (const HardwireStep& step : kSteps) {
    if (const auto* list = std::get_if<HardwireList>(&step.field)) {
      // A list is sized by its count and read only when the count is above 0.
      const int count = hardwire.*list->count;
      // The list's attribute is not asked for in this case, and the vector keeps its earlier
      // contents; code that uses the values has to go by the count.
      if (count <= 0) continue;
      // The vector gets its full length, filled with zeros, before the attribute is read: ning = 3
      // makes pgin {0, 0, 0}. A std::bad_alloc is turned into the step's own message.
      try {
        (hardwire.*list->values).assign(static_cast<std::size_t>(count), 0);
      } catch (const std::bad_alloc&) {
        Failure(step.allocationFailure);
      }
    }
    const pnlayout::HardwireAttributeDef* att = AttributeOf(step.field);
    // A setting without an attribute in the layout ends the same way as a failed read. The null
    // test has to come first because att is dereferenced in the second operand.
    if (att == nullptr || !pnsimio::HardwireAttribute_OK(input.io, *att, hardwire)) Failure(step.failure);
  }
}

// Labels and order are written out here and do not follow kSteps, so a new setting has to be added
// in both places to be read and reported.
void OUTPUT_READ_HARDWIRE_NETCDF(const HardwireValues& hardwire) {
  auto& out = zlt::Out();
  // A count of 2 with the list {1, 4} gives two lines, the count and then both values together; a
  // count of 0 gives the count line alone.
  const auto countAndList = [&](std::string_view countLabel, int count, std::string_view listLabel,
                                const std::vector<int>& list) {
    out << ' ' << countLabel << ffmt::ListInt(count) << '\n';
    // The vector can still hold earlier contents when the count is 0 or below, so it is left out
    // of the report.
    if (count <= 0) return;
    out << ' ' << listLabel;
    // The loop runs over the vector's own length, which Read_Hardwire_simFile made equal to the
    // count.
    for (int value : list) out << ffmt::ListInt(value);
    out << '\n';
  };
  countAndList("ning: ", hardwire.ning, "pgin: ", hardwire.pgin);
  countAndList("nipg: ", hardwire.nipg, "pgip: ", hardwire.pgip);
  countAndList("nicg: ", hardwire.nicg, "pgic: ", hardwire.pgic);
  countAndList("nixg: ", hardwire.nixg, "pgix: ", hardwire.pgix);
  countAndList("nern: ", hardwire.nern, "nera: ", hardwire.nera);
  // One lambda per value type, so that a setting goes through the formatter of its kind; a bool
  // passed to integer would convert silently and print as a number.
  const auto real = [&](std::string_view label, float value) { out << ' ' << label << ffmt::ListReal(value) << '\n'; };
  const auto integer = [&](std::string_view label, int value) { out << ' ' << label << ffmt::ListInt(value) << '\n'; };
  const auto logical = [&](std::string_view label, bool value) {
    out << ' ' << label << ffmt::ListLogical(value) << '\n';
  };
  // From here on the labels are 13 characters wide, so the formatted values start in one column; a
  // new label should be padded to the same width.
  real("minbioP    : ", hardwire.minbioP);
  real("minbioZ    : ", hardwire.minbioZ);
  real("minbioO    : ", hardwire.minbioO);
  integer("wmode      : ", hardwire.wmode);
  integer("exrf       : ", hardwire.exrf);
  logical("osedm      : ", hardwire.osedm);
  logical("omode      : ", hardwire.omode);
  logical("resuf      : ", hardwire.resuf);
  logical("inflag     : ", hardwire.inflag);
  logical("mtranf     : ", hardwire.mtranf);
  logical("settf      : ", hardwire.settf);
  logical("stoke_sed  : ", hardwire.stoke_sed);
  logical("motil_sed  : ", hardwire.motil_sed);
  logical("for3df     : ", hardwire.for3df);
  logical("phynf      : ", hardwire.phynf);
  integer("start_lo   : ", hardwire.start_lo);
  integer("start_up   : ", hardwire.start_up);
  // This name with its colon already fills the 13 characters, so there is no blank after the
  // colon.
  integer("search_dir_s:", hardwire.search_dir_s);
  integer("end_lo     : ", hardwire.end_lo);
  integer("end_up     : ", hardwire.end_up);
  integer("search_dir_e:", hardwire.search_dir_e);
}

}  // namespace peluna_input
