#include "tools/wqtext/slotsection.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include <cmath>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/saturatingint.hpp"
#include "common/stop.hpp"
#include "tools/wqtext/keywordfile.hpp"

namespace slotsection {

namespace {

// The slots of a bound number field; a table that names a slot beyond them
// is a fault of this program, not of the input.
template <class T>
T* SlotOf(std::span<T> slots, int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) {
    zlt::StopUntested("slotsection: a section table names slot " + std::to_string(slot) + " of a field of " +
                      std::to_string(slots.size()) + " slots");
  }
  return &slots[static_cast<std::size_t>(slot)];
}

listdirected::Target TargetOf(const ConstField& field, pnlayout::Constants& constants, int slot) {
  if (const auto* f = std::get_if<pnlayout::FloatSlots>(&field)) return SlotOf((*f)(constants), slot);
  if (const auto* i = std::get_if<pnlayout::IntSlots>(&field)) return SlotOf((*i)(constants), slot);
  zlt::StopUntested("slotsection: a section table reads a field that is not a number");
}

std::size_t ColumnCount(const Item& item) {
  const auto unbound = std::find_if(item.columns.begin(), item.columns.end(),
                                    [](const Column& c) { return std::holds_alternative<std::monostate>(c.field); });
  return static_cast<std::size_t>(unbound - item.columns.begin());
}

bool Skipped(keywordfile::SectionInput& in, const Skip& skip) {
  switch (skip.rule) {
    case SkipRule::Untested:
      in.Skip(skip.lines);
      return true;
    case SkipRule::Ignored:
      in.SkipIgnoringFailure(skip.lines);
      return true;
    case SkipRule::Tested:
      return in.SkipOrReport(skip.lines, skip.failureText);
  }
  return true;
}

// The fractions of the spawning days: the whole part of the count, or none;
// the record holds one slot per spawning day the model can describe, so a
// count beyond them is refused rather than cut.
bool ReadSpawnFractions(keywordfile::SectionInput& in, std::string_view group, const Item& item,
                        pnlayout::Constants& constants) {
  const std::span<float> fractions = std::get<pnlayout::FloatSlots>(item.columns[0].field)(constants);
  const float count = *SlotOf(std::get<pnlayout::FloatSlots>(item.columns[1].field)(constants), 0);
  std::fill(fractions.begin(), fractions.end(), 0.0F);
  const int days = std::max(zlt::SaturatingInt(count), 0);
  if (static_cast<std::size_t>(days) > fractions.size()) {
    zlt::Out() << " " << days << " spawning days given, but at most " << fractions.size()
               << " spawning fractions can be held\n";
    keywordfile::REPORTDATAREADERRORINFO(group, item.label);
    zlt::Out() << "    File: " << in.file().name() << ", line " << ffmt::I0(in.file().lineNumber()) << '\n';
    return false;
  }
  std::vector<listdirected::Target> targets;
  targets.reserve(static_cast<std::size_t>(days));
  for (int d = 0; d < days; ++d) targets.emplace_back(&fractions[static_cast<std::size_t>(d)]);
  return in.Values(item.label, targets);
}

// The group lists of the configuration, by kind.
bool Configured(const pnlayout::ConfigValues* config, Kind kind, int group) {
  if (kind == Kind::None) return true;
  if (config == nullptr) return false;
  const std::vector<int>* list = nullptr;
  switch (kind) {
    case Kind::None: return true;
    case Kind::Light: return UsesLight(*config);
    case Kind::Phyto: list = &config->aphy; break;
    case Kind::Jelly: list = &config->ajel; break;
    case Kind::Zoop: list = &config->azoo; break;
    case Kind::Fish: list = &config->afsh; break;
    case Kind::Macro: list = &config->amac; break;
    case Kind::Seagrass: list = &config->asea; break;
    case Kind::Clam: list = &config->aclm; break;
    case Kind::Invert: list = &config->ainv; break;
    case Kind::Path: list = &config->apth; break;
  }
  return std::find(list->begin(), list->end(), group) != list->end();
}

// The temperature slots of the biological constants: the base v of the
// v^(T-20) rise is fitted with divisions by ln v unless Tsta, Topt and Tmax
// are all negative (coefficients given directly), so v = 1 gives the fit
// nothing to work with and a flat factor results.
constexpr std::size_t kTemperatureSlots = 22;

struct Checks {
  const pnlayout::ConfigValues* config;
  std::string_view fileName;
  std::array<int, kTemperatureSlots> vTLine{};  // line of each slot's vT, 0 until read
};

// The iteration number of line k of `item`, kNoIteration when its lines
// are not numbered.
int NumberOf(const Item& item, int k) {
  return item.firstIteration == kNoIteration ? kNoIteration : item.firstIteration + k;
}

// `number`: the iteration (none when kNoIteration); `column`: the place of
// the value on its line when the line holds several.
bool Refused(const Checks& checks, std::string_view group, std::string_view label, int number, double value,
             std::string_view rule, int line, int column = 0) {
  auto& out = zlt::Out();
  out << " READPELUNACONSTANTS:  " << group << ' ' << label;
  if (number != kNoIteration) out << '(' << ffmt::I0(number) << ')';
  if (column > 0) out << ", value " << ffmt::I0(column) << " of the line,";
  out << " = " << ftext::TrimLeft(ffmt::ES(value, 14, 6)) << " cannot be used: " << rule << ".\n";
  out << "    line " << ffmt::I0(line) << " of " << checks.fileName << '\n';
  return false;
}

// Whether the values of line k of `item` (slot `slot`), read from line
// `line`, can be used.
bool Usable(Checks& checks, std::string_view group, const Item& item, std::size_t columns, int k, int slot,
            pnlayout::Constants& constants, int line) {
  const bool bounded = Configured(checks.config, item.kind, item.firstGroup + k);
  const int number = NumberOf(item, k);
  for (std::size_t c = 0; c < columns; ++c) {
    const auto* f = std::get_if<pnlayout::FloatSlots>(&item.columns[c].field);
    if (f == nullptr) continue;
    const int place = columns > 1 ? static_cast<int>(c) + 1 : 0;
    const int at = item.columns[c].offset + slot;
    const float v = *SlotOf((*f)(constants), at);
    if (!std::isfinite(v))
      return Refused(checks, group, item.label, number, v, "it must be a finite number", line, place);
    if (!bounded) continue;
    switch (item.bounds[c]) {
      case Bound::Any:
      case Bound::TemperatureTop:
        break;
      case Bound::NotNegative:
        if (v < 0.0F) return Refused(checks, group, item.label, number, v, "it must not be negative", line, place);
        break;
      case Bound::Positive:
        if (!(v > 0.0F)) return Refused(checks, group, item.label, number, v, "it must be positive", line, place);
        break;
      case Bound::Fraction:
        if (v < 0.0F || v > 1.0F) {
          return Refused(checks, group, item.label, number, v, "a fraction must lie in 0 to 1", line, place);
        }
        break;
      case Bound::TemperatureBase:
        if (!(v > 0.0F)) {
          return Refused(checks, group, item.label, number, v, "the base of the temperature rise must be positive",
                         line, place);
        }
        if (static_cast<std::size_t>(at) < kTemperatureSlots) checks.vTLine[static_cast<std::size_t>(at)] = line;
        break;
    }
  }
  return true;
}

// After the Tmax line of a configured group: a base of exactly 1 leaves the
// fit of its temperature function without a solution.
bool TemperatureFitPossible(const Checks& checks, std::string_view group, const Item& item, int k, int slot,
                            const pnlayout::Constants& constants) {
  const std::size_t s = static_cast<std::size_t>(item.columns[0].offset + slot);
  if (s >= kTemperatureSlots || checks.vTLine[s] == 0) return true;
  const auto& b = constants.benthicBioConPath.bioCon;
  if (b.vT[s] != 1.0F || (b.Tsta[s] < 0.0F && b.Topt[s] < 0.0F && b.Tmax[s] < 0.0F)) return true;
  const int number = NumberOf(item, k);
  return Refused(checks, group, "vT", number, b.vT[s],
                 "the temperature function cannot be fitted to a base of 1 (give a base other than 1, or its "
                 "coefficients directly with Tsta, Topt and Tmax all negative)",
                 checks.vTLine[s]);
}

}  // namespace

bool UsesLight(const pnlayout::ConfigValues& config) {
  return config.nphy > 0 || config.nmac > 0 || config.nsea > 0 || config.npath > 0;
}

bool ReadItems(listdirected::Input& file, std::string_view group, std::span<const Item> items,
               pnlayout::Constants& constants, const pnlayout::ConfigValues* config) {
  std::array<listdirected::Target, 3> targets{};
  Checks checks{config, file.name(), {}};
  for (const Item& item : items) {
    const std::string_view itemGroup = item.group.empty() ? group : item.group;
    keywordfile::SectionInput in(file, itemGroup);
    if (!Skipped(in, item.skip)) return false;
    if (item.spawnFractions) {
      if (!ReadSpawnFractions(in, itemGroup, item, constants)) return false;
      for (const float f : std::get<pnlayout::FloatSlots>(item.columns[0].field)(constants)) {
        if (!std::isfinite(f)) {
          return Refused(checks, itemGroup, item.label, kNoIteration, f, "it must be a finite number",
                         file.lineNumber());
        }
      }
      continue;
    }
    const std::size_t columns = ColumnCount(item);
    for (int k = 0; k < item.lines; ++k) {
      const int slot = (k / item.perRun) * item.runStep + (k % item.perRun) * item.lineStep;
      for (std::size_t c = 0; c < columns; ++c) {
        targets[c] = TargetOf(item.columns[c].field, constants, item.columns[c].offset + slot);
      }
      const std::optional<int> iteration =
          item.firstIteration == kNoIteration ? std::nullopt : std::optional<int>(item.firstIteration + k);
      if (!in.Values(item.label, std::span<const listdirected::Target>(targets.data(), columns), iteration)) {
        return false;
      }
      if (!Usable(checks, itemGroup, item, columns, k, slot, constants, file.lineNumber())) return false;
      if (item.bounds[0] == Bound::TemperatureTop && Configured(config, item.kind, item.firstGroup + k) &&
          !TemperatureFitPossible(checks, itemGroup, item, k, slot, constants)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace slotsection
