/*
 * Reads the water-quality configuration by walking the table kSteps from its first entry to its
 * last. An entry gives the kind of read, the member of the store to fill, held as a member
 * pointer, and what is checked or done afterwards; ReadStep picks the reader and AfterStep acts on
 * values already stored. The readers share one Input, whose position carries over from step to
 * step, so the table order is the file format. The first failure is reported where it is found and
 * passed up as false. CHECKPELUNACONFIG stands apart and needs the results of the other files.
 */
#include "tools/wqtext/pelunaconfigpreproc.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "tools/wqtext/sectionreading.hpp"

namespace pelunaConfigPreproc {

namespace {

using listdirected::Input;
using listdirected::ReadResult;
using listdirected::Target;
using pnlayout::ConfigValues;
using pnlayout::HardwireValues;
using CV = ConfigValues;
using HW = HardwireValues;

// The longest name accepted, counted after trimming; it is also the width to which the missing
// geochemistry name is padded in its error message.
constexpr std::size_t kNameWidth = pnlayout::kNameWidth;
constexpr int kMaxListLength = pnlayout::kListCapacity;

// ---- the 69 steps ----------------------------------------------------------

enum class Kind : std::uint8_t { Skip, Value, Group, HardwireList, HardwireValue };
// What AfterStep does once a step has succeeded. The two name actions print the name just stored,
// and GeochemCheck compares two settings read by different steps.
enum class After : std::uint8_t { None, GeochemName, SedimentName, GeochemCheck };
// A text field is a file name; the names of a list are chemical names.
using Field = std::variant<std::monostate, int CV::*, float CV::*, bool CV::*, std::string CV::*>;
using ListField = std::variant<std::monostate, std::vector<int> CV::*, std::vector<std::string> CV::*>;
using HardwireField = std::variant<std::monostate, int HW::*, float HW::*, bool HW::*>;

// One entry of the table. Only the members that belong to its kind are set; the others keep their
// defaults, so a reader must not touch members of another kind. The member pointers name a place
// in the store without tying the table to one store, which lets kSteps be constant.
struct Step {
  Kind kind = Kind::Skip;
  // Names the value in the failure reports only; it is not compared with the text of the file.
  std::string_view label{};
  std::array<Field, 3> fields{};  // a value step: one read of up to three values
  int CV::*count = nullptr;       // a group: its count and list
  ListField list{};
  // Used when the list of a group fails, so that the report tells the list from its count, which
  // is reported under label.
  std::string_view listLabel{};
  // Holds the count first and the list second, and both are filled by CreatedGroupAndRead.
  pnlayout::HardwireList hardwireList{nullptr, nullptr};
  HardwireField hardwireField{};
  After after = After::None;
  bool nonNegative = false;  // an interval or a count: a negative value is refused
};

// A line with nothing to store. It still has to be a step, because reading it moves the file on to
// the next line.
Step Skip(std::string_view label) { return Step{.kind = Kind::Skip, .label = label}; }

// Fills the first of the three field slots and leaves the others empty, which ReadValueStep takes
// as the end of the values.
Step Value(std::string_view label, Field field, After after = After::None) {
  return Step{.kind = Kind::Value, .label = label, .fields = {field, {}, {}}, .after = after};
}

// An interval or a count: a value step that refuses a negative value.
Step NonNegative(std::string_view label, Field field) {
  return Step{.kind = Kind::Value, .label = label, .fields = {field, {}, {}}, .nonNegative = true};
}

// The type of the list member decides how the list is read: a vector of int takes group numbers, a
// vector of strings takes chemical names, which are also checked for their characters.
Step Group(std::string_view label, std::string_view listLabel, int CV::*count, ListField list) {
  return Step{.kind = Kind::Group, .label = label, .count = count, .list = list, .listLabel = listLabel};
}

// Count and list share one label here, as CreatedGroupAndRead words its reports differently for
// the length and for the values.
Step HardwireGroup(std::string_view label, int HW::*count, std::vector<int> HW::*list) {
  return Step{.kind = Kind::HardwireList, .label = label, .hardwireList = {count, list}};
}

// The type of the member selects the reader, so changing an HW member from int to float also
// changes the checks made on it.
Step Hardwire(std::string_view label, HardwireField field) {
  return Step{.kind = Kind::HardwireValue, .label = label, .hardwireField = field};
}

// The order is the order of the lines in the file; adding, removing or moving an entry shifts the
// meaning of the lines after it. A count step takes one line when its count is 0 and goes on to
// the list otherwise, so nphy = 0 is followed directly by CorChla. The metf step must stay behind
// the gchm_name step, since its check looks at both.
const std::array<Step, 69> kSteps{{
    Skip("1st line of file"),
    Value("configuration Version", &CV::version),
    Skip("\"I/O Configuration\" section header line"),
    Skip("\"I/O Configuration\" section label"),
    Value("configuration const_name", &CV::const_name),
    Value("configuration gchm_name", &CV::gchm_name, After::GeochemName),
    Value("configuration sedf_name", &CV::sedf_name, After::SedimentName),
    Value("configuration init_name", &CV::init_name),
    Value("configuration bnd_name", &CV::bnd_name),
    Value("configuration for_name", &CV::for_name),
    Value("configuration pmode", &CV::pmode),
    Value("configuration debug", &CV::debug),
    NonNegative("configuration DTprt", &CV::DTprt),
    NonNegative("configuration DTtim", &CV::DTtim),
    Step{.kind = Kind::Value, .label = "configuration is, js, ks", .fields = {&CV::is, &CV::js, &CV::ks}},
    Value("configuration itsf", &CV::itsf),
    Skip("\"Biological Configuration\" section header line"),
    Skip("\"Biological Configuration\" section label"),
    Skip("\"Biological Configuration\" paragraph label"),
    Group("configuration nphy", "configuration aphy", &CV::nphy, &CV::aphy),
    Value("configuration CorChla", &CV::CorChla),
    HardwireGroup("pgin  (phytoplankton groups with internal nitrogen stores)", &HW::ning, &HW::pgin),
    HardwireGroup("pgip  (phytoplankton groups with internal phosphorus stores)", &HW::nipg, &HW::pgip),
    HardwireGroup("pgic  (phytoplankton groups with internal carbon stores)", &HW::nicg, &HW::pgic),
    HardwireGroup("pgix  (phytoplankton groups with algal metabolites)", &HW::nixg, &HW::pgix),
    HardwireGroup("pgnf  (phytoplankton groups with nitrogen fixation ability)", &HW::nnfx, &HW::pgnf),
    Hardwire("Min. allowable biomass (phytoplankton)", &HW::minbioP),
    Hardwire("Direction of advection of motile phytoplankton", &HW::mtranf),
    Hardwire("Stokes settling into the sediment", &HW::stoke_sed),
    Hardwire("Motile settling into the sediment", &HW::motil_sed),
    Value("configuration gs", &CV::gs),
    Skip("\"Biological Configuration\" paragraph label"),
    Group("configuration nzoo", "configuration azoo", &CV::nzoo, &CV::azoo),
    Hardwire("Min. allowable biomass (zooplankton)", &HW::minbioZ),
    Value("configuration zs", &CV::zs),
    Skip("\"Biological Configuration\" paragraph label"),
    Group("configuration nfsh", "configuration afsh", &CV::nfsh, &CV::afsh),
    Value("configuration fs", &CV::fs),
    NonNegative("configuration negg", &CV::negg),
    Skip("\"Biological Configuration\" paragraph label"),
    Group("configuration npath", "configuration apth", &CV::npath, &CV::apth),
    Group("configuration njel", "configuration ajel", &CV::njel, &CV::ajel),
    Group("configuration nsea", "configuration asea", &CV::nsea, &CV::asea),
    Group("configuration nmac", "configuration amac", &CV::nmac, &CV::amac),
    Group("configuration nclm", "configuration aclm", &CV::nclm, &CV::aclm),
    Group("configuration ninv", "configuration ainv", &CV::ninv, &CV::ainv),
    Hardwire("Min. allowable biomass (others)", &HW::minbioO),
    Skip("\"Nutrient/Chemistry Configuration\" section header line"),
    Skip("\"Nutrient/Chemistry Configuration\" section label"),
    NonNegative("configuration nsol", &CV::nsol),
    Value("configuration reff", &CV::reff),
    Value("configuration bacf", &CV::bacf),
    Value("configuration sednf", &CV::sednf),
    Hardwire("Type of sediment oxygen flux model", &HW::osedm),
    Value("configuration metf", &CV::metf, After::GeochemCheck),
    NonNegative("configuration DTgch", &CV::DTgch),
    Group("configuration ngch", "configuration agch", &CV::ngch, &CV::agch),
    Group("configuration npps", "configuration apps", &CV::npps, &CV::apps),
    Skip("\"Misc Configuration\" section header line"),
    Skip("\"Misc Configuration\" section label"),
    Hardwire("Simulate settling", &HW::settf),
    Hardwire("Simulate resuspension", &HW::resuf),
    Value("configuration colf", &CV::colf),
    Hardwire("Experimental congfiguration flag", &HW::exrf),
    HardwireGroup("nera  (3D forcing data subject to error analysis)", &HW::nern, &HW::nera),
    Hardwire("Area for 3D forcing", &HW::for3df),
    Hardwire("Sparse location where inflows are written", &HW::inflag),
    Value("configuration obf", &CV::obf),
    Hardwire("Type of water environment", &HW::wmode),
}};

// ---- names -----------------------------------------------------------------

bool IsChemicalNameCharacter(char c) {
  // The ranges are spelled out so that the answer does not depend on the locale, as isalnum would.
  // Fe(OH)3 passes, while a name with a dot, a slash or an inner blank does not.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '(' || c == ')' ||
         c == '+' || c == '-' || c == '_';
}

// A name as read, without leading and trailing blanks, into `name`. A name
// longer than a name field, or a chemical name with a character that cannot
// stand in a file name built from it, is refused rather than cut or changed.
bool AcceptName(std::string_view text, bool chemical, std::string_view label, const Input& file, int line,
                std::string& name) {
  // Trimming comes first, so surrounding blanks count neither towards the length nor as forbidden
  // characters. A name of exactly kNameWidth characters is still accepted.
  const std::string_view n = ftext::AdjustLTrim(text);
  auto& out = zlt::Out();
  if (n.size() > kNameWidth) {
    out << " ReadPelunaConfig:  the name given for " << label << " has " << ffmt::I0(static_cast<long long>(n.size()))
        << " characters; at most " << ffmt::I0(static_cast<long long>(kNameWidth)) << " are allowed.\n";
  } else if (chemical && !std::all_of(n.begin(), n.end(), IsChemicalNameCharacter)) {
    out << " ReadPelunaConfig:  the chemical name given for " << label
        << " may hold only letters, digits and the characters ()+-_\n";
  } else {
    name.assign(n);
    return true;
  }
  // Reached by both refusals, while an accepted name has already returned; name is left unchanged
  // here.
  out << "    File: " << file.name() << ", line " << ffmt::I0(line) << '\n';
  out << "    Name: " << n << '\n';
  return false;
}

// Where a value that was read but cannot be used stands.
void ReportLine(const Input& file, int line) {
  zlt::Out() << "    File: " << file.name() << ", line " << ffmt::I0(line) << '\n';
}

// "<routine>:  <label> = <value> cannot be used: <rule>." and its line.
template <class T>
bool RefuseValue(std::string_view routine, std::string_view label, T value, std::string_view rule, const Input& file,
                 int line) {
  auto& out = zlt::Out();
  out << ' ' << routine << ":  " << label << " = ";
  // A real is formatted in a fixed width and loses its leading blanks, so -0.5 appears as
  // -5.000000E-01 right after the equals sign. The branch is chosen at compile time because the
  // integer format has no use for a real.
  if constexpr (std::is_floating_point_v<T>) {
    out << ftext::TrimLeft(ffmt::ES(value, 14, 6));
  } else {
    out << ffmt::I0(value);
  }
  out << " cannot be used: " << rule << ".\n";
  ReportLine(file, line);
  // The result is false in every case, which lets a caller report and leave with a single return
  // statement.
  return false;
}

// A real that the model cannot use (not finite; negative where the step
// holds an interval or a count).
template <class T>
bool Usable(std::string_view routine, std::string_view label, T value, bool nonNegative, const Input& file,
            int line) {
  // This test has to precede the sign test: NaN < 0 is false, so a NaN would pass the check below,
  // and so would positive infinity.
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return RefuseValue(routine, label, value, "it must be a finite number", file, line);
  }
  if (nonNegative && value < 0) return RefuseValue(routine, label, value, "it must not be negative", file, line);
  return true;
}

// An unquoted name that a slash cut short: the reader would go on with the
// part before the slash (a folder, for "./name.txt").
bool RefuseCutName(std::string_view label, const Input& file, const ReadResult& result) {
  zlt::Out() << " ReadPelunaConfig:  the name given for " << label
             << " holds a slash; a name holding a slash or a blank must be quoted.\n";
  ReportLine(file, result.line);
  zlt::Out() << "    Name: " << result.cutWord << '\n';
  return false;
}

// A failed read: the shared report, then where the file ended or the text
// that stood where a value was expected.
bool ReadFailed(const Input& file, const ReadResult& result, std::string_view label) {
  // Only the report is wanted from this call; the failure itself is already known from the result.
  zltmethods::VerifyReadStatus(result.status, label, file.name());
  sectionreading::ReportWhere(file, result);
  return false;
}

// A count whose list could not be stored in a simulation file.
bool RefuseCount(std::string_view routine, std::string_view label, int count, const Input& file) {
  auto& out = zlt::Out();
  out << ' ' << routine << ":  " << label << " = " << ffmt::I0(count) << " is more than the "
      << ffmt::I0(kMaxListLength) << " entries a list can hold.\n";
  out << "    File: " << file.name() << ", line " << ffmt::I0(file.lineNumber()) << '\n';
  return false;
}

// ---- kinds of step -----------------------------------------------------------

bool ReadValueStep(Input& file, const Step& step, CV& config) {
  // Text is read into this scratch array and reaches the configuration only through AcceptName.
  // The targets are pointers into it, so it must stay in place until the read is done.
  std::array<std::string, 3> texts;
  std::array<Target, 3> targets{};
  std::size_t n = 0;
  for (const Field& field : step.fields) {
    // The first empty slot ends the values, so the fields of a step must be filled from the front
    // without gaps.
    if (std::holds_alternative<std::monostate>(field)) break;
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::string CV::*>) {
            texts[n] = config.*member;  // a slash leaves it as it was
            targets[n] = &texts[n];
          } else if constexpr (!std::is_same_v<M, std::monostate>) {
            // Numbers and switches are read straight into the store, unlike text. A number that is
            // refused further down therefore remains there, and the store must not be used after a
            // false result.
            targets[n] = &(config.*member);
          }
        },
        field);
    ++n;
  }
  // Only the first n targets are passed on. For the step with is, js and ks n is 3 and one read
  // fetches all three; for the other value steps it is 1.
  const ReadResult result = file.Read(std::span<const Target>(targets.data(), n));
  if (!result.ok()) return ReadFailed(file, result, step.label);
  // Tested before the names are stored, because such a read counts as successful although it
  // delivered only part of the name.
  if (!result.cutWord.empty()) return RefuseCutName(step.label, file, result);
  for (std::size_t k = 0; k < n; ++k) {
    // The pointer from get_if leads to a member pointer, hence the two stars: the first fetches
    // the member pointer, the second applies it to config. A bool matches none of the three cases
    // and needs no range check.
    if (const auto* name = std::get_if<std::string CV::*>(&step.fields[k])) {
      if (!AcceptName(texts[k], false, step.label, file, result.line, config.**name)) return false;
    } else if (const auto* real = std::get_if<float CV::*>(&step.fields[k])) {
      if (!Usable("ReadPelunaConfig", step.label, config.**real, step.nonNegative, file, result.line)) return false;
    } else if (const auto* integer = std::get_if<int CV::*>(&step.fields[k])) {
      if (!Usable("ReadPelunaConfig", step.label, config.**integer, step.nonNegative, file, result.line)) {
        return false;
      }
    }
  }
  return true;
}

bool ReadGroupStep(Input& file, const Step& step, CV& config) {
  // A reference into the store, so the count is stored before it is checked.
  int& count = config.*step.count;
  ReadResult result = file.Read({&count});
  if (!result.ok()) return ReadFailed(file, result, step.label);
  // A negative count would leave the model a group list that says nothing.
  if (!Usable("ReadPelunaConfig", step.label, count, true, file, result.line)) return false;
  // Checked before the list is sized, so a mistyped count such as 2000000000 is refused without
  // reserving memory for it. A count equal to kMaxListLength is allowed.
  if (count > kMaxListLength) return RefuseCount("ReadPelunaConfig", step.label, count, file);
  const std::size_t length = count > 0 ? static_cast<std::size_t>(count) : 0;
  if (auto* ints = std::get_if<std::vector<int> CV::*>(&step.list)) {
    std::vector<int>& list = config.**ints;
    // Drops what an earlier read left and gives the list its final length, because the targets are
    // made from its elements. It happens before the return for 0, so an empty group also ends with
    // an empty list.
    list.assign(length, 0);
    if (count == 0) return true;
    result = file.Read(listdirected::TargetsFor(list));
  } else {
    // Throws if the step holds no list at all, so a Group entry in the table must name one.
    std::vector<std::string>& list = config.*std::get<std::vector<std::string> CV::*>(step.list);
    list.assign(length, std::string());
    if (count == 0) return true;
    result = file.Read(listdirected::TargetsFor(list));
    if (result.ok() && !result.cutWord.empty()) return RefuseCutName(step.listLabel, file, result);
    for (std::string& name : list) {
      // AcceptName writes the trimmed name back into the same entry. After a failed read the names
      // are not examined, and the loop falls through to the common report below.
      if (result.ok() && !AcceptName(name, true, step.listLabel, file, result.line, name)) return false;
    }
  }
  if (!result.ok()) return ReadFailed(file, result, step.listLabel);
  return true;
}

// Tries int, then float, and takes bool as what remains. A HardwireValue entry without a field
// would make std::get throw.
bool ReadHardwireValueStep(Input& file, const Step& step, HW& hardwire) {
  if (const auto* i = std::get_if<int HW::*>(&step.hardwireField)) {
    return GotHardwireScalar_Integer(file, hardwire.**i, step.label);
  }
  if (const auto* r = std::get_if<float HW::*>(&step.hardwireField)) {
    return GotHardwireScalar_Real(file, hardwire.**r, step.label);
  }
  return GotHardwireScalar_Logical(file, hardwire.*std::get<bool HW::*>(step.hardwireField), step.label);
}

// Sends a step to the reader of its kind, handing over only the half of the store that the kind
// fills: config for values and groups, hardwire for the hard-wired ones.
bool ReadStep(Input& file, const Step& step, ConfigStore& store) {
  switch (step.kind) {
    case Kind::Skip: {
      // A read without targets; it can still fail, for instance when the file has ended, and then
      // the label tells which heading was expected.
      const ReadResult result = file.Read({});
      return result.ok() || ReadFailed(file, result, step.label);
    }
    case Kind::Value:
      return ReadValueStep(file, step, store.config);
    case Kind::Group:
      return ReadGroupStep(file, step, store.config);
    case Kind::HardwireList:
      // The dot binds tighter than the member-pointer operator, so this applies
      // hardwireList.values to store.hardwire. The list goes first in this call, the reverse of
      // the order in the table.
      return CreatedGroupAndRead(file, store.hardwire.*step.hardwireList.values,
                                 store.hardwire.*step.hardwireList.count, step.label);
    case Kind::HardwireValue:
      return ReadHardwireValueStep(file, step, store.hardwire);
  }
  return false;
}

// Geochemistry switched on without a geochemistry file.
[[noreturn]] void StopWithoutGeochemistryFile(const CV& config) {
  auto& out = zlt::Out();
  out << " ******* ERROR *******\n";
  out << " Read Config File Error:\n";
  out << " Simulate Geochem has been selected, but no chem database file\n";
  out << " name has been provided.\n";
  out << " Chem database file: " << ftext::Pad(config.gchm_name, kNameWidth) << '\n';
  out << " ******* ERROR *******\n";
  out << '\n';
  // Must not return, as the function is declared noreturn and AfterStep relies on that.
  zlt::Stop();
}

// Runs only after its step has succeeded, so the names it prints have been trimmed and checked.
void AfterStep(After after, const CV& config) {
  switch (after) {
    case After::None:
      return;
    case After::GeochemName:
      zlt::Out() << " readPelunaConfig:  geochemFile = '" << config.gchm_name << "'\n";
      return;
    case After::SedimentName:
      zlt::Out() << " readPelunaConfig:  sedimentFile = '" << config.sedf_name << "'\n";
      return;
    case After::GeochemCheck:
      // Only the exact text NULL, in capitals, marks an absent file; blanks around it were removed
      // when the name was stored.
      if (config.metf && config.gchm_name == "NULL") StopWithoutGeochemistryFile(config);
      return;
  }
}

// One hard-wired value of any kind, with its routine's failure report.
// The hard-wired reals are the smallest biomasses a group may keep: finite
// and not negative.
template <class T>
bool GotHardwireScalar(Input& file, T& value, std::string_view routine, std::string_view label) {
  // The target type follows T, so one body serves the three public readers, and routine puts the
  // name of the caller into the reports.
  const ReadResult result = file.Read({&value});
  if (result.ok()) {
    // Only reals are checked: 0 passes, a negative or non-finite biomass is refused. Integers and
    // switches are taken as read.
    if constexpr (std::is_same_v<T, float>) return Usable(routine, label, value, true, file, result.line);
    return true;
  }
  auto& out = zlt::Out();
  out << ' ' << routine << ":  error whilst trying to read hardwire scalar value from hardwire input file\n";
  out << "    Scalar:  " << label << '\n';
  sectionreading::ReportWhere(file, result);
  return false;
}

}  // namespace

// On false the store may be partly filled, up to and including the failing step, while names is
// left as it was.
bool ReadPelunaConfig(const std::string& fileName, ConfigStore& store, ConfigFileNames& names) {
  Input file;
  const int status = file.Open(fileName);
  if (status != 0) {
    auto& out = zlt::Out();
    out << " ReadPelunaConfig:  Error while attempting to open " << fileName << '\n';
    out << "    IOSTAT = " << ffmt::I0(status) << '\n';
    return false;
  }
  for (const Step& step : kSteps) {
    if (!ReadStep(file, step, store)) return false;
    // Has to follow the read of the same step, since it looks at the value that step stored.
    AfterStep(step.after, store.config);
  }
  file.Close();
  const CV& c = store.config;
  // The values are matched by position, and their order differs from that in the file:
  // initialisation and 3-D forcing come before boundary forcing and geochemistry. All six are
  // strings, so a swapped pair would still compile.
  names = ConfigFileNames{c.const_name, c.init_name, c.for_name, c.bnd_name, c.gchm_name, c.sedf_name};
  return true;
}

// Does for hard-wired lists what ReadGroupStep does for groups, with its own wording and the read
// status in the reports. On success count equals the length of list; after a refused count the
// list still has its old content.
bool CreatedGroupAndRead(Input& file, std::vector<int>& list, int& count, std::string_view label) {
  auto& out = zlt::Out();
  ReadResult result = file.Read({&count});
  if (!result.ok()) {
    out << " CreatedGroupAndRead:  error whilst trying to read length of vector " << label << '\n';
    out << "    readSTATUS = " << ffmt::I0(result.status) << '\n';
    sectionreading::ReportWhere(file, result);
    return false;
  }
  if (count < 0) {
    out << " CreatedGroupAndRead:  negative value error for " << label << '\n';
    ReportLine(file, result.line);
    return false;
  }
  if (count > kMaxListLength) return RefuseCount("CreatedGroupAndRead", label, count, file);
  list.assign(static_cast<std::size_t>(count), 0);
  // No line follows a count of 0, and reading one here would swallow the line of the next step.
  if (count == 0) return true;
  result = file.Read(listdirected::TargetsFor(list));
  if (!result.ok()) {
    out << " CreatedGroupAndRead:  error whilst trying to read in values of vector " << label << '\n';
    out << "    readSTATUS = " << ffmt::I0(result.status) << '\n';
    sectionreading::ReportWhere(file, result);
    return false;
  }
  return true;
}

// The three readers differ only in the type read and in the routine name shown in reports; the
// common work is in GotHardwireScalar.
bool GotHardwireScalar_Integer(Input& file, int& value, std::string_view label) {
  return GotHardwireScalar(file, value, "GotHardwireScalar_Integer", label);
}

// The one reader of the three that can refuse a value after a successful read, when it is negative
// or not finite.
bool GotHardwireScalar_Real(Input& file, float& value, std::string_view label) {
  return GotHardwireScalar(file, value, "GotHardwireScalar_Real", label);
}

bool GotHardwireScalar_Logical(Input& file, bool& value, std::string_view label) {
  return GotHardwireScalar(file, value, "GotHardwireScalar_Logical", label);
}

// The tests form one chain, so the first that applies hides the later ones. With metf on and no
// database found, missing particle parameters go unmentioned even if nsol is 2. The two sediment
// tests exclude each other, as sednf is compared with 0 and with 1; other values give no sediment
// warning.
void CHECKPELUNACONFIG(const ConfigValues& config, const GeochemSectionsFound& geochem,
                       const SedSectionRead& sediment) {
  auto& out = zlt::Out();
  if (config.metf && !geochem.database) {
    out << "  WARNING:  \n";
    out << "  Geochemistry Module is enabled but the GEOCHEMISTRY DATABASE was not found \n";
  } else if (config.nsol > 0 && !sediment.inorganicParticles) {
    out << "  Suspended solids are enabled but the INORGANIC PARTICLES parameters were not found \n";
  } else if (config.sednf == 0 && !sediment.staticSediment) {
    out << "  The static diagenesis module is enabled but the STATIC SEDIMENT parameters were not found \n";
  } else if (config.sednf == 1 && !sediment.dynamicSediment) {
    out << "  The dynamic diagenesis module is enabled but the DYNAMIC SEDIMENT parameters were not found \n";
  }
}

}  // namespace pelunaConfigPreproc
